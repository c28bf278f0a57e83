// Gallery pages of the New Table window and the modal New Table dialog over an offline
// database: a key column and an autoincrement column.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "objeditors/NewTableF.h"
#include "shell/TolvBaseF.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

using namespace harlock;

namespace {

// Fills the New Table frame through the grid and key handlers a user's input would reach, and
// shows the result in the window and in the modal dialog. The database is built on the first call
// and the same object serves all pages. Window and the modal page set it before passing their
// frame to FillRows, which enters the columns, marks the keys and describes the autoincrement. The
// tab to show is chosen after that.
TIFDatabase* OrdersDatabase()
{
    // The static initialiser runs once and nothing here deletes the object, so forms may keep the
    // pointer.
    static TIFDatabase* db = [] {
        TIFDatabase* made = CreateMetaObject<TIFDatabase>(nullptr);
        made->SetAlias("Orders");
        made->SetOffline(true);
        made->SetOfflineSQLDialect(3);
        made->SetServerIdentity(skFirebird, 3.0);
        made->ClearModifications(false);
        return made;
    }();
    return db;
}

// ORDERS with ID (key, autoincrement), CUSTOMER (second key column), NOTE and AMOUNT.
void FillRows(TfrmBaseCreateTable* frame)
{
    frame->SetTableName(QStringLiteral("ORDERS"));
    TcxTreeList* grid = frame->tlField;
    const struct {
        const char* Name;
        TIFFieldType Type;
        int Length;
    } rows[] = {{"ID", ibftInteger, 0}, {"CUSTOMER", ibftInteger, 0}, {"NOTE", ibftVarchar, 80}, {"AMOUNT", ibftDouble, 0}};
    for (const auto& r : rows) {
        // Works on the last row, so the grid must end in a blank row at the start of every pass,
        // including after a row has been filled.
        TcxTreeListNode* row = grid->Items(grid->Count() - 1);
        grid->setCurrentItem(row, frame->tlFieldName->ItemIndex());
        bool allow = false;
        // Calls the editing handler as the grid would when a cell is opened. The row's Field is
        // used right after without a check, so it must exist by then; the allow result is not
        // looked at.
        grid->OnEditing(grid, row, frame->tlFieldName, allow);
        TIFField* field = frame->RowData(row)->Field;
        field->SetName(r.Name);
        field->FieldType()->SetDataType(r.Type);
        // Zero means the type has no length; here just NOTE gets one, 80.
        if (r.Length)
            field->FieldType()->SetCharacterLen(r.Length);
        frame->ShowField(row, field);
    }
    // The order of the clicks matters: ID becomes the first key column and CUSTOMER the second.
    frame->KeyCellClicked(grid->Items(0));
    frame->KeyCellClicked(grid->Items(1));
    // Row 3 is AMOUNT; the default is written as cell text, not through the field object.
    grid->Items(3)->SetTexts(frame->tlFieldDefault->ItemIndex(), QStringLiteral("0"));
    // A reference into the row's data, so the assignments below take effect without being stored
    // back.
    TExtendedFieldInfo& info = frame->RowData(grid->Items(0))->Info;
    info.Autoincrement = true;
    info.GeneratorName = QStringLiteral("GEN_ORDERS_ID");
    info.TriggerName = QStringLiteral("BI_ORDERS_ID");
    info.TriggerTableName = QStringLiteral("ORDERS");
    info.StartValue = 100;
    // The text repeats the generator, trigger, table and column names set above as plain words, so
    // renaming one means editing it here too.
    info.TriggerText = QStringLiteral("CREATE TRIGGER BI_ORDERS_ID FOR ORDERS\r\nACTIVE BEFORE INSERT POSITION 0\r\n"
                                      "AS\r\nBEGIN\r\n  IF (NEW.ID IS NULL) THEN\r\n    NEW.ID = GEN_ID(GEN_ORDERS_ID, 1);\r\nEND");
    grid->setCurrentItem(grid->Items(2), frame->tlFieldName->ItemIndex());
}

TfmIBNewTable* Window()
{
    auto* window = CreateForm<TfmIBNewTable>(nullptr);
    // Set before the database is assigned, since that database is offline.
    window->SetSkipConnectCheck(true);
    window->SetDatabase(OrdersDatabase());
    FillRows(window->Frame());
    window->Frame()->pcTableInfo->SetActivePage(window->Frame()->tsFields);
    return window;
}

} // namespace

HARLOCK_GALLERY_PAGE("NewTable", "window-fields", [] { return Window(); });
HARLOCK_GALLERY_PAGE("NewTable", "window-table", [] {
    TfmIBNewTable* window = Window();
    window->Frame()->pcTableInfo->SetActivePage(window->Frame()->tsTable);
    return window;
});
HARLOCK_GALLERY_PAGE("NewTable", "window-ddl", [] {
    TfmIBNewTable* window = Window();
    window->Frame()->pcTableInfo->SetActivePage(window->Frame()->tsDDL);
    return window;
});
HARLOCK_GALLERY_PAGE("NewTable", "modal", [] {
    auto* dialog = CreateForm<TfmIBNewTableModal>(nullptr);
    dialog->SetDatabase(OrdersDatabase());
    dialog->UpdateCaption();
    FillRows(dialog->Frame());
    dialog->Frame()->pcTableInfo->SetActivePage(dialog->Frame()->tsFields);
    return dialog;
});
