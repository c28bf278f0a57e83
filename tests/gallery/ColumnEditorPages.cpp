// Gallery pages of the column editor and its dimension dialog, over an offline table.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBDomains.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBTriggers.h"
#include "ibmodel/IBTables.h"
#include "settings/IBOptions.h"
#include "shell/controls/cxTreeListComboBox.h"
#include "sqleditor/EditFm.h"
#include "subeditors/AddColumnF.h"
#include "subeditors/DimensionEditF.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

using namespace harlock;

namespace {

// An offline Firebird 3 database with ORDERS (two columns) and the domain D_AMOUNT.
TIFDatabase* OrdersDatabase()
{
    // Built on the first call and handed to each later caller, so a change that one page makes to
    // it is seen by the pages built after it.
    static TIFDatabase* db = [] {
        TIFDatabase* made = CreateMetaObject<TIFDatabase>(nullptr);
        made->SetAlias("Orders");
        made->SetOffline(true);
        made->SetOfflineSQLDialect(3);
        made->SetServerIdentity(skFirebird, 3.0);
        made->SetIsArgOfColumnSupported(true);
        made->SetIsParamOfColumnSupported(true);
        made->SetIsParamDefaultSupported(true);
        TIFTable* table = made->GetTables()->Add();
        // The name is set with the refreshing flag raised, as if it were being read from a server.
        // The fields and the domain below follow the same pattern, so a setter added here belongs
        // between the two flag calls.
        table->SetStateFlag(mstRefreshing, true);
        table->SetName("ORDERS");
        table->SetStateFlag(mstRefreshing, false);
        int position = 0;
        for (const char* name : {"ORDER_NO", "PLACED"}) {
            TIFField* field = table->GetFields()->Add();
            field->SetStandaloneDatabase(made);
            field->SetStandaloneOwnerName("ORDERS");
            field->SetStateFlag(mstRefreshing, true);
            field->SetName(name);
            // The type is chosen before position moves on: ORDER_NO has position 0 and becomes an
            // integer, PLACED has position 1 and becomes a timestamp.
            field->FieldType()->SetDataType(position == 0 ? ibftInteger : ibftTimeStamp);
            field->SetPos(position++);
            field->SetStateFlag(mstRefreshing, false);
        }
        // If the cast fails, the database is simply left without D_AMOUNT; the field-domain page
        // allows for that by testing the count of the tree.
        if (auto* domains = qobject_cast<TMetaItemsCollection*>(made->GetObjectCollection(ifobDomain))) {
            auto* domain = qobject_cast<TIFDataMetaItem*>(domains->Add());
            domain->SetStateFlag(mstRefreshing, true);
            domain->SetName("D_AMOUNT");
            domain->GetDataType()->SetDataType(ibftNumeric);
            domain->GetDataType()->SetPrecision(15);
            // Firebird keeps the scale as a negative number: precision 15 with scale -2 is
            // NUMERIC(15, 2), two digits after the point.
            domain->GetDataType()->SetScale(-2);
            domain->SetStateFlag(mstRefreshing, false);
        }
        // Comes after the last object is added, so that building the database does not count as
        // changing it.
        made->ClearModifications(false);
        made->SetRefreshedAll(true);
        return made;
    }();
    return db;
}

// The page refresh runs on its timer.
void Settle(TfmIBModalEditor* form)
{
    // The condition also holds when the timer was never started, and then there is nothing to wait
    // for.
    gallery::WaitFor([form] { return !form->RefreshTimer()->isActive(); }, "the page's refresh");
}

// A new column of ORDERS, set up by edit, shown on the page named.
QWidget* NewColumnOn(const char* page, const std::function<void(TfmAddColumn*)>& edit)
{
    // The autoincrement texts come from the settings' templates.
    if (!GetAppSettings())
        CreateAppSettings();
    auto* form = CreateForm<TfmAddColumn>();
    form->OwnerName = QStringLiteral("ORDERS");
    form->PrepareNewObject(QStringLiteral("ORDERS_FLD"), OrdersDatabase());
    if (edit)
        edit(form);
    // The show step receives only the widget, so the page name travels to ShowPage as a dynamic
    // property of the form.
    form->setProperty("GalleryPage", QString::fromLatin1(page));
    return form;
}

// The gallery entries pass this next to their builder, and it works on the widget that the builder
// returned. The cast is unchecked, so it may only be paired with builders that return a
// TfmAddColumn.
void ShowPage(QWidget* widget)
{
    auto* form = static_cast<TfmAddColumn*>(widget);
    TTabSheet* page = form->pcPages->PageByName(form->property("GalleryPage").toString());
    // The tree node is focused if the page has one; the page itself is selected in either case.
    if (TcxTreeListNode* node = form->FindPageNode(form->pcPages->IndexOfPage(page)))
        node->SetFocused(true);
    form->SelectPage(page);
    Settle(form);
}

// The text must match an entry of the combo. For an unknown one findText gives -1, and
// setCurrentIndex(-1) leaves the combo with no type selected.
void Type(TfmAddColumn* form, const char* type)
{
    form->cbType->setCurrentIndex(form->cbType->findText(QString::fromLatin1(type)));
}

// The autoincrement of ID as the templates propose it, without reading names.
void Autoincrement(TfmAddColumn* form)
{
    form->edName->setText(QStringLiteral("ID"));
    Type(form, "BIGINT");
    {
        // Keeps the check box from announcing the change, so its handlers do not run and the texts
        // are filled in by hand below. The inner braces end the block, and later changes are
        // signalled again.
        const QSignalBlocker block(form->chAutoincrement);
        form->chAutoincrement->setChecked(true);
    }
    form->edGenName->setText(QStringLiteral("ORDERS_ID_GEN"));
    // A value beyond 32 bits, which fits the BIGINT chosen above.
    form->edGenValue->setText(QStringLiteral("5000000000"));
    // The generator name passed here and to the procedure text must agree with the one in
    // edGenName, or the pages would describe different generators.
    form->frmTriggerBody->SetText(
        AutoincTriggerText(OrdersDatabase(), "BI_ORDERS_ID", "ORDERS", "ID", "ORDERS_ID_GEN"));
    form->frmProcedureBody->SetText(
        AutoincProcedureText(OrdersDatabase(), "ORDERS_ID_AUTOINC", "ORDERS_ID_GEN"));
    form->chProcedure->setChecked(true);
    // Needed because the check box changed without its signal; it runs last, when the fields are
    // filled.
    form->UpdateControls();
}

// ORDER_NO of ORDERS fed by a generator through a trigger and a wrapper procedure, with
// "Autoincrement" unchecked: the Disable page offers the three drops.
QWidget* DisableAutoincrement()
{
    if (!GetAppSettings())
        CreateAppSettings();
    auto* form = CreateForm<TfmAddColumn>();
    // Free objects owned by the page: the shared database stays as the other pages know it.
    auto* generator = new TIFGenerator;
    auto* trigger = new TIFTrigger;
    auto* procedure = new TIFProcedure;
    generator->setParent(form);
    trigger->setParent(form);
    procedure->setParent(form);
    generator->SetName("ORDERS_ORDER_NO_GEN");
    trigger->SetName("BI_ORDERS_ORDER_NO");
    trigger->SetRelationName(QStringLiteral("ORDERS"));
    procedure->SetName("ORDERS_ORDER_NO_AUTOINC");
    form->OwnerName = QStringLiteral("ORDERS");
    // ORDER_NO must be a column that OrdersDatabase adds, since this edits an existing column and
    // does not start a new one.
    form->PrepareEditObject(QStringLiteral("ORDER_NO"), OrdersDatabase());
    form->SetAutoincObjects(generator, trigger, procedure);
    // Signals are not blocked here, unlike in Autoincrement. The three objects are handed over
    // first, so they are known by the time the unchecking is handled.
    form->chAutoincrement->setChecked(false);
    // This builder does not go through NewColumnOn, so it must set the property that ShowPage
    // reads itself.
    form->setProperty("GalleryPage", QStringLiteral("tsAutoincrementDisable"));
    return form;
}

} // namespace

HARLOCK_GALLERY_PAGE("ColumnEditor", "autoincrement-disable", [] { return DisableAutoincrement(); },
                     ShowPage);
HARLOCK_GALLERY_PAGE("ColumnEditor", "field-standard-type", [] {
    return NewColumnOn("tsObject", [](TfmAddColumn* form) {
        form->edName->setText(QStringLiteral("CUSTOMER"));
        Type(form, "VARCHAR");
        form->edLen->setValue(40);
        form->chNotNull->setChecked(true);
    });
}, ShowPage);
HARLOCK_GALLERY_PAGE("ColumnEditor", "field-domain", [] {
    return NewColumnOn("tsObject", [](TfmAddColumn* form) {
        form->edName->setText(QStringLiteral("AMOUNT"));
        // A click acts as the user would and emits the button's signals, so the form can switch to
        // the domain controls before a domain is picked.
        form->gbBasedOn->ItemButton(cboDomain)->click();
        if (form->tlcDomain->Tree()->Count() > 0)
            form->tlcDomain->SelectNode(form->tlcDomain->Tree()->Items(0));
    });
}, ShowPage);
HARLOCK_GALLERY_PAGE("ColumnEditor", "field-computed", [] {
    return NewColumnOn("tsObject", [](TfmAddColumn* form) {
        form->edName->setText(QStringLiteral("NEXT_NO"));
        form->gbBasedOn->ItemButton(cboComputed)->click();
        // The expression uses ORDER_NO, which the offline table really has.
        form->frmComputed->SetText(QStringLiteral("ORDER_NO + 1"));
    });
}, ShowPage);
HARLOCK_GALLERY_PAGE("ColumnEditor", "array-two-rows", [] {
    return NewColumnOn("tsArray", [](TfmAddColumn* form) {
        form->edName->setText(QStringLiteral("MATRIX"));
        Type(form, "INTEGER");
        // Each pair is a lower and an upper bound: 1 to 10 gives 10 elements and 0 to 5 gives 6,
        // so the array holds 60.
        form->SetArrayRows({{1, 10}, {0, 5}});
        form->UpdateControls();
    });
}, ShowPage);
HARLOCK_GALLERY_PAGE("ColumnEditor", "check", [] {
    return NewColumnOn("tsCheck", [](TfmAddColumn* form) {
        form->edName->setText(QStringLiteral("QUANTITY"));
        Type(form, "INTEGER");
        // The condition names the column itself, so it has to change together with the text of
        // edName.
        form->frmCheck->SetText(QStringLiteral("QUANTITY > 0"));
    });
}, ShowPage);
// Autoincrement already has the signature that NewColumnOn expects and is passed without a lambda.
// The three entries that use it build the same column and differ in the page they show.
HARLOCK_GALLERY_PAGE("ColumnEditor", "autoincrement-generator",
                     [] { return NewColumnOn("tsAutoincrementGenerator", Autoincrement); }, ShowPage);
HARLOCK_GALLERY_PAGE("ColumnEditor", "autoincrement-trigger",
                     [] { return NewColumnOn("tsAutoincrementTrigger", Autoincrement); }, ShowPage);
HARLOCK_GALLERY_PAGE("ColumnEditor", "autoincrement-procedure",
                     [] { return NewColumnOn("tsAutoincrementProcedure", Autoincrement); }, ShowPage);
HARLOCK_GALLERY_PAGE("ColumnEditor", "ddl", [] {
    // The same column as on the field-standard-type page, here seen as a statement. The fields are
    // filled before ShowPage selects tsDDL, so the page is entered with the column complete.
    return NewColumnOn("tsDDL", [](TfmAddColumn* form) {
        form->edName->setText(QStringLiteral("CUSTOMER"));
        Type(form, "VARCHAR");
        form->edLen->setValue(40);
        form->chNotNull->setChecked(true);
    });
}, ShowPage);
HARLOCK_GALLERY_PAGE("DimensionEdit", "bounds", [] {
    // Stands alone: it needs neither the offline database nor ShowPage, and the bounds are entered
    // as text.
    auto* form = CreateForm<TfmDimensionEdit>();
    form->edLBound->setText(QStringLiteral("1"));
    form->edUBound->setText(QStringLiteral("10"));
    return form;
});
