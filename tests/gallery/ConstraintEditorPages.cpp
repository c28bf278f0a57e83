// Gallery pages of the constraint editor: one new constraint of each kind over an offline
// ORDERS table, the DDL page of a new primary key, and an existing foreign key.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "metamodel/servers/NodeKinds.h"
#include "shell/controls/cxTreeListComboBox.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/FieldsAddFm.h"
#include "sqleditor/EditFm.h"
#include "subeditors/CheckFm.h"
#include "subeditors/ConstrF.h"
#include "subeditors/ForeignFm.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QCoreApplication>

using namespace harlock;

namespace {

// Builds a table by hand, as if it had been read from a server. Each column becomes an ibftInteger
// field, with positions counted from 0 in list order: CUSTOMER_ID in ORDERS gets 1. Names, types
// and positions are set while mstRefreshing is on, and the flag is cleared again on each object
// before the next one is made.
TIFTable* AddTable(TIFDatabase* db, const char* name, std::initializer_list<const char*> columns)
{
    TIFTable* table = db->GetTables()->Add();
    table->SetStateFlag(mstRefreshing, true);
    table->SetName(name);
    table->SetStateFlag(mstRefreshing, false);
    int position = 0;
    for (const char* column : columns) {
        TIFField* field = table->GetFields()->Add();
        field->SetStandaloneDatabase(db);
        field->SetStandaloneOwnerName(name);
        field->SetStateFlag(mstRefreshing, true);
        field->SetName(column);
        field->FieldType()->SetDataType(ibftInteger);
        field->SetPos(position++);
        field->SetStateFlag(mstRefreshing, false);
    }
    // Marks the table as loaded, since the database is offline and has no server to read it from.
    table->SetRefreshed(true);
    return table;
}

// T has to be the class that belongs to type, because the static_cast does not check it. The
// constraint comes back with mstRefreshing still set, so that the caller can fill in key fields
// and rules under the flag; the caller must then clear it.
template <class T>
T* AddConstraint(TIFTable* table, TIFConstraintType type, const char* name)
{
    auto* constraint = static_cast<T*>(table->GetConstraints()->AddConstraint(type));
    constraint->SetStateFlag(mstRefreshing, true);
    constraint->SetName(name);
    return constraint;
}

// An offline Firebird 3 database: CUSTOMERS with its primary key, ORDERS with a foreign
// key to it.
TIFDatabase* OrdersDatabase()
{
    // Built on the first call and shared by every page of the editor, so a change made to it by
    // one page would be seen by the next. CUSTOMERS and its key come first, as the foreign key of
    // ORDERS refers to them by name.
    static TIFDatabase* db = [] {
        TIFDatabase* made = CreateMetaObject<TIFDatabase>(nullptr);
        made->SetAlias("Orders");
        made->SetOffline(true);
        made->SetServerIdentity(skFirebird, 3.0);
        TIFTable* customers = AddTable(made, "CUSTOMERS", {"ID", "REGION"});
        auto* key = AddConstraint<TIFPrimary>(customers, ibctPrimary, "PK_CUSTOMERS");
        key->SetKeyFields({"ID"});
        key->SetStateFlag(mstRefreshing, false);
        TIFTable* orders = AddTable(made, "ORDERS", {"ORDER_NO", "CUSTOMER_ID", "AMOUNT", "NOTE"});
        // The existing-foreign-key page opens this constraint by its name, so the two strings must
        // stay equal.
        auto* foreign = AddConstraint<TIFForeign>(orders, ibctForeign, "FK_ORDERS_CUSTOMER");
        foreign->SetKeyFields({"CUSTOMER_ID"});
        foreign->SetRefTableName("CUSTOMERS");
        foreign->SetRefFields({"ID"});
        foreign->SetDeleteRule(ibriCascade);
        foreign->SetUpdateRule(ibriSetNull);
        foreign->SetStateFlag(mstRefreshing, false);
        // Comes last, when all tables and constraints are in place, so that building them does not
        // count as an edit.
        made->ClearModifications(false);
        return made;
    }();
    return db;
}

// Second step of the pages below. It gets only the widget, so the page to open is read from the
// GalleryPage property that the first step stored. It returns once the refresh timer has stopped,
// which keeps a half-filled page, such as DDL not yet written, out of the picture.
void Show(QWidget* widget)
{
    auto* form = static_cast<TfmConstraint*>(widget);
    form->SelectPage(form->pcPages->PageByName(form->property("GalleryPage").toString()));
    // The page refresh runs on its timer.
    gallery::WaitFor([form] { return !form->RefreshTimer()->isActive(); }, "the page's refresh");
}

// A new constraint of the kind on ORDERS; fill sets its controls.
QWidget* NewConstraintOn(int kind, const char* name, const char* page,
                         const std::function<void(TfmConstraint*)>& fill)
{
    auto* form = CreateForm<TfmConstraint>(kind, nullptr);
    form->OwnerName = QStringLiteral("ORDERS");
    // The owner's name is set before this call and fill runs after it, so fill works on a form and
    // kind frame that are already prepared for the new constraint.
    form->PrepareNewObject(QString::fromLatin1(name), OrdersDatabase());
    fill(form);
    form->setProperty("GalleryPage", QString::fromLatin1(page));
    return form;
}

// Moves the columns into the key in the order given. The form's frame must be a TKeyEditFrame, as
// with primary, unique and foreign keys; for a check the cast gives null, so that page must not
// call this.
void IncludeKey(TfmConstraint* form, std::initializer_list<const char*> columns)
{
    auto* frame = qobject_cast<TKeyEditFrame*>(form->KindFrame());
    for (const char* column : columns)
        frame->frmFields->dlFieldsList->IncludeItem(QString::fromLatin1(column));
}

} // namespace

HARLOCK_GALLERY_PAGE("ConstraintEditor", "primary-key", [] {
    return NewConstraintOn(ogPrimaryKeys, "PK_ORDERS", "tsObject",
                           [](TfmConstraint* form) { IncludeKey(form, {"ORDER_NO"}); });
}, Show);
HARLOCK_GALLERY_PAGE("ConstraintEditor", "primary-key-ddl", [] {
    return NewConstraintOn(ogPrimaryKeys, "PK_ORDERS", "tsDDL",
                           [](TfmConstraint* form) { IncludeKey(form, {"ORDER_NO"}); });
}, Show);
HARLOCK_GALLERY_PAGE("ConstraintEditor", "unique-descending", [] {
    return NewConstraintOn(ogUniqueKeys, "UQ_ORDERS", "tsObject", [](TfmConstraint* form) {
        form->cbOrder->setCurrentIndex(1);
        IncludeKey(form, {"CUSTOMER_ID", "NOTE"});
    });
}, Show);
HARLOCK_GALLERY_PAGE("ConstraintEditor", "foreign-key", [] {
    return NewConstraintOn(ogForeignKeys, "FK_ORDERS", "tsObject", [](TfmConstraint* form) {
        auto* frame = qobject_cast<TForeignFrame*>(form->KindFrame());
        IncludeKey(form, {"CUSTOMER_ID"});
        TcxTreeList* tree = frame->tlcTables->Tree();
        // The table is looked up by its text, not by position, so adding tables to
        // OrdersDatabase() does not change the choice. Without a match no node is selected.
        for (int i = 0; i < tree->Count(); ++i)
            if (tree->Items(i)->Texts(0) == QLatin1String("CUSTOMERS"))
                frame->tlcTables->SelectNode(tree->Items(i));
        frame->cbDelete->setCurrentText(QStringLiteral("CASCADE"));
    });
}, Show);
HARLOCK_GALLERY_PAGE("ConstraintEditor", "check", [] {
    return NewConstraintOn(ogChecks, "CHK_ORDERS", "tsObject", [](TfmConstraint* form) {
        // A check has its own frame with a source editor in place of the key lists. The condition
        // uses two columns that ORDERS has.
        qobject_cast<TCheckFrame*>(form->KindFrame())
            ->frmSource->SetText(QStringLiteral("AMOUNT >= 0 AND NOTE <> ''"));
    });
}, Show);
HARLOCK_GALLERY_PAGE("ConstraintEditor", "existing-foreign-key", [] {
    auto* form = CreateForm<TfmConstraint>(int(ogForeignKeys), nullptr);
    form->OwnerName = QStringLiteral("ORDERS");
    // Nothing is filled in by hand here: the controls show what the model holds, which is
    // CUSTOMER_ID referring to ID of CUSTOMERS, cascade on delete and set null on update.
    form->PrepareEditObject(QStringLiteral("FK_ORDERS_CUSTOMER"), OrdersDatabase());
    form->setProperty("GalleryPage", QStringLiteral("tsObject"));
    return form;
}, Show);
