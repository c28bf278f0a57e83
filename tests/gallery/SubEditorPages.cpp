// Gallery pages of the sub-object editors: the index editor on its pages, over an offline
// table.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBFields.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/FieldsAddFm.h"
#include "sqleditor/EditFm.h"
#include "subeditors/BaseReorderColumnsF.h"
#include "subeditors/IFSubObjFm.h"
#include "subeditors/IndexF.h"
#include "subeditors/PrimaryFm.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QCoreApplication>

using namespace harlock;

namespace {

// An offline Firebird 3 database with EMPLOYEE (four columns) and its index IX_EMP_NAME.
TIFDatabase* EmployeeDatabase()
{
    // Made once, on first use, and then shared by the pages of this file. It is not deleted, and
    // whatever a page changes in it is there for the next page too.
    static TIFDatabase* db = [] {
        TIFDatabase* made = CreateMetaObject<TIFDatabase>(nullptr);
        made->SetAlias("Employee");
        made->SetOffline(true);
        made->SetServerIdentity(skFirebird, 3.0);
        TIFTable* table = made->GetTables()->Add();
        // The flag is raised around the setters and dropped after them, so that the values arrive
        // as a read would bring them. Fields and index below repeat the pattern; each raise needs
        // its matching drop.
        table->SetStateFlag(mstRefreshing, true);
        table->SetName("EMPLOYEE");
        table->SetStateFlag(mstRefreshing, false);
        int position = 0;
        for (const char* name : {"EMP_NO", "FIRST_NAME", "LAST_NAME", "HIRE_DATE"}) {
            TIFField* field = table->GetFields()->Add();
            // Database and owner are set by hand, before the name and the type, so the field knows
            // where it belongs while these are filled in.
            field->SetStandaloneDatabase(made);
            field->SetStandaloneOwnerName("EMPLOYEE");
            field->SetStateFlag(mstRefreshing, true);
            field->SetName(name);
            field->FieldType()->SetDataType(ibftInteger);
            // Positions count from 0 in list order: EMP_NO is 0, HIRE_DATE is 3.
            field->SetPos(position++);
            field->SetStateFlag(mstRefreshing, false);
        }
        TIFIndex* index = table->GetIndices()->Add();
        index->SetStandaloneDatabase(made);
        index->SetStandaloneOwnerName("EMPLOYEE");
        index->SetStateFlag(mstRefreshing, true);
        index->SetName("IX_EMP_NAME");
        // The order is that of the index key, not of the table, where FIRST_NAME comes before
        // LAST_NAME.
        index->SetFieldList({"LAST_NAME", "FIRST_NAME"});
        index->SetComment("Looks employees up by name");
        index->SetStateFlag(mstRefreshing, false);
        // Comes after the last setter, so the finished table starts out unmodified. The table is
        // then marked as refreshed, that is, as already read.
        made->ClearModifications(false);
        table->SetRefreshed(true);
        return made;
    }();
    return db;
}

// A new index of EMPLOYEE on the page named; two columns chosen.
QWidget* NewIndexOn(const char* page, bool expression = false)
{
    auto* form = CreateForm<TfmIndex>();
    // PrepareNewObject receives the index name and the database but no table, so the owner has to
    // be known before it is called.
    form->OwnerName = QStringLiteral("EMPLOYEE");
    form->PrepareNewObject(QStringLiteral("IDX_EMPLOYEE"), EmployeeDatabase());
    form->chUnique->setChecked(true);
    // Columns are chosen by name from the list, which must hold the table's columns by now; hence
    // the place after PrepareNewObject.
    for (const char* column : {"LAST_NAME", "HIRE_DATE"})
        form->KeyFrame()->frmFields->dlFieldsList->IncludeItem(QString::fromLatin1(column));
    if (expression) {
        // A click, and not just a checked state, so that the handlers of the button run too. Items
        // count from 0, so this is the second type. The expression is entered after the switch.
        form->rgIndexType->ItemButton(1)->click();
        form->frmExpressionValue->SetText(QStringLiteral("UPPER(LAST_NAME) || FIRST_NAME"));
    }
    // Building and showing are separate functions that share nothing but the widget, so the page
    // name travels with it as a dynamic property for ShowPage to read.
    form->setProperty("GalleryPage", QString::fromLatin1(page));
    return form;
}

// Second step of the index pages. It expects a TfmIndex whose GalleryPage property holds the name
// of one of its sheets, and it returns when the refresh timer has stopped, so the page is seen in
// its final state.
void ShowPage(QWidget* widget)
{
    auto* form = static_cast<TfmIndex*>(widget);
    TTabSheet* page = form->pcPages->PageByName(form->property("GalleryPage").toString());
    form->SelectPage(page);
    // The page refresh runs on its timer.
    gallery::WaitFor([form] { return !form->RefreshTimer()->isActive(); }, "the page's refresh");
}

// The indices of EMPLOYEE in a tab frame.
class TGalleryIndexFrame : public TIFSubObjFrame {
public:
    using TIFSubObjFrame::TIFSubObjFrame;
    int GetObjectKind() const override { return ogIndices; }
    TMetaItemsCollection* GetItemsCollection() const override
    {
        // Without a database, or without the table in it, the result is null, and LoadItems then
        // adds no nodes.
        TIFTable* table = GetDatabase() ? GetDatabase()->FindTable("EMPLOYEE", false) : nullptr;
        return table ? table->GetIndices() : nullptr;
    }
    void LoadItems(bool) override
    {
        // Adds one node per index in the order of the collection, regardless of the parameter.
        if (TMetaItemsCollection* items = GetItemsCollection())
            for (int32_t i = 0; i < items->Count(); ++i)
                AddItemNode(items->GetItem(i));
    }
};

class TGalleryReorder : public TfmBaseReorder {
public:
    // Deliberately does nothing: the new order stays in the dialog, and the shared table keeps its
    // columns in place for the other pages.
    void ApplyColumnOrder(TIFTable*, const QStringList&) override {}
    void GetColumnTypeText(TIFField* column, QString& text) override
    {
        // The text goes by the column's name and not by its type, since the offline table declares
        // all four columns as integers, HIRE_DATE included.
        text = column->GetName() == "HIRE_DATE" ? QStringLiteral("DATE") : QStringLiteral("INTEGER");
    }
};

} // namespace

HARLOCK_GALLERY_PAGE("SubObjFrame", "new-item-and-description", [] {
    TIFDatabase* db = EmployeeDatabase();
    TIFTable* table = db->FindTable("EMPLOYEE", false);
    // The database outlives the page, so the index may still be there from an earlier build;
    // without this check a second one of the same name would be added.
    if (!table->GetIndices()->FindByName("IX_EMP_HIRED")) {
        // Unlike IX_EMP_NAME, this index is made without the refreshing flag and nothing clears
        // its modifications afterwards. That keeps it a new item, which is what the page is there
        // to show.
        TIFIndex* added = table->NewIndex("IX_EMP_HIRED");
        added->SetFieldList({"HIRE_DATE"});
        added->SetComment(QStringLiteral("Not yet on the server:\r\ndrawn in bold"));
    }
    auto* window = new QWidget;
    window->resize(520, 360);
    auto* frame = CreateForm<TGalleryIndexFrame>(window);
    // The order matters: the frame is prepared with its window and database, then opened, and an
    // item can be selected only after its node exists.
    PrepareSubObjFrame(frame, window, nullptr, QStringLiteral("EMPLOYEE"), {}, db, window);
    OpenSubObjFrame(frame, false, QStringLiteral("EMPLOYEE"), db);
    frame->SelectItemByName(QStringLiteral("IX_EMP_HIRED"));
    return window;
});
// The second lambda starts from row 3, which is HIRE_DATE, the last of the four columns counted
// from 0.
HARLOCK_GALLERY_PAGE("ReorderColumns", "moved", [] {
    auto* dialog = CreateForm<TGalleryReorder>();
    dialog->TableName = QStringLiteral("EMPLOYEE");
    dialog->SetDatabase(EmployeeDatabase());
    return dialog;
}, [](QWidget* widget) { static_cast<TGalleryReorder*>(widget)->MoveRow(3, 1); });

HARLOCK_GALLERY_PAGE("IndexEditor", "object-page", [] { return NewIndexOn("tsObject"); }, ShowPage);
HARLOCK_GALLERY_PAGE("IndexEditor", "fields-page", [] { return NewIndexOn("tsFields"); }, ShowPage);
HARLOCK_GALLERY_PAGE("IndexEditor", "expression-page", [] { return NewIndexOn("tsExpression", true); },
                     ShowPage);
HARLOCK_GALLERY_PAGE("IndexEditor", "ddl-page", [] { return NewIndexOn("tsDDL"); }, ShowPage);
// The one index page that opens a stored object: PrepareEditObject looks IX_EMP_NAME up by name,
// and the description page shows the comment that EmployeeDatabase gave it.
HARLOCK_GALLERY_PAGE("IndexEditor", "existing-description", [] {
    auto* form = CreateForm<TfmIndex>();
    form->OwnerName = QStringLiteral("EMPLOYEE");
    form->PrepareEditObject(QStringLiteral("IX_EMP_NAME"), EmployeeDatabase());
    form->setProperty("GalleryPage", QStringLiteral("tsDescription"));
    return form;
}, ShowPage);
