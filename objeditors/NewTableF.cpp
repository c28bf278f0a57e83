/*
 * The code builds the New Table tool: a frame where a table's name, type, comment and columns are
 * entered, and a window and a modal dialog that host it. Each grid row carries a TNewTableRow with
 * its own column object; the grid's last row is an empty placeholder without data. For column
 * editing, the DDL page and creation, BuildTable turns the rows into a short-lived table inside a
 * project copied from the database, and ApplyTable runs its statements on the real database. Hosts
 * call PlaceFrame in the derived constructor, then SetDatabase, then set the name. The entry
 * points at the end propose a name and register the creators.
 */
#include "objeditors/NewTableF.h"
#include "objeditors/NewViewModalF.h"
#include "objeditors/ObjFromTableTexts.h"
#include "objeditors/SmallObjectEditors.h"

#include "dataview/editors/MemoEditFm.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/PropRoutines.h"
#include "foundation/util/ShortCuts.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBDataTypes.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBScriptStatements.h"
#include "ibmodel/IBTables.h"
#include "metamodel/core/RefreshableCollection.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/db/DBTypes.h"
#include "servers/BaseServer.h"
#include "servers/IFEditorHelpers.h"
#include "servers/IFObjectPaths.h"
#include "settings/IBOptions.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "shell/ImagesDm.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/BaseDDLFm.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "sqlparse/script/IbLexer.h"
#include "widgets/core/Actions.h"
#include "widgets/core/Controls.h"
#include "widgets/core/FormStorage.h"
#include "widgets/core/ImageLists.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <algorithm>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QScopedValueRollback>
#include <QVBoxLayout>

namespace harlock {

namespace {

// A null database, or one that is not a TIFDatabase, counts as not capitalizing, so names then
// stay as typed.
bool IsCapitalizing(TMetaDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    return db && db->IsCapitalizingNames();
}

// The real database behind a project.
TIFDatabase* SourceOf(TMetaDatabase* database)
{
    // A plain database comes back unchanged and null gives null, so callers can pass whatever
    // GetDatabase() returns, be it the project or the database itself. Connection checks, explorer
    // refreshes and the compile run need this real database, not the project.
    auto* project = qobject_cast<TIFProject*>(database);
    if (project && project->Source())
        return project->Source();
    return qobject_cast<TIFDatabase*>(database);
}

// The key image of the shared menu images.
constexpr int kKeyImage = 164;

// Gives a null pixmap when the shared images are not there; the cell drawing tests for that and
// then draws just the number.
QPixmap KeyPicture()
{
    TdmImages* images = dmImages();
    return images && images->MenuImages ? images->MenuImages->Pixmap(kKeyImage) : QPixmap();
}

} // namespace

// The row data owns its column object, so freeing a row's data frees the column. The rows must
// therefore be cleared while the collection that holds the columns still exists.
TNewTableRow::~TNewTableRow()
{
    delete Field.data();
}

// ---- The frame

TfrmBaseCreateTable::TfrmBaseCreateTable(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("frmBaseCreateTable"));
    auto* box = Unpadded(new QVBoxLayout(this));
    pcTableInfo = new TPageControl(this, QStringLiteral("pcTableInfo"));
    box->addWidget(pcTableInfo, 1);

    tsTable = pcTableInfo->AddPage(QStringLiteral("tsTable"), Loc("sTablePage", "Table"));
    QVBoxLayout* table = PageColumn(tsTable);
    paProps = Named("paProps", new QWidget(tsTable));
    auto* props = Unpadded(new QVBoxLayout(paProps));
    laTable = Named("laTable", new QLabel(Loc("sTableName", "Table name"), paProps));
    edTable = Named("edTable", new QLineEdit(paProps));
    edTable->setMaxLength(128);
    props->addWidget(laTable);
    props->addWidget(edTable);
    table->addWidget(paProps);
    laDesc = Named("laDesc", new QLabel(Loc("sDescription", " Description"), tsTable));
    table->addWidget(laDesc);
    mmDesc = Named("mmDesc", new TMemoEditFrame(tsTable));
    table->addWidget(mmDesc, 1);

    tsFields = pcTableInfo->AddPage(QStringLiteral("tsFields"), Loc("sFieldsPage", "Fields"));
    tlField = new TcxTreeList(tsFields, QStringLiteral("tlField"));
    tlField->setRootIsDecorated(false);
    tlField->SetEditing(true);
    tlField->setSortingEnabled(false);
    tlField->header()->setSectionsMovable(false);
    tlField->setEditTriggers(QAbstractItemView::AnyKeyPressed | QAbstractItemView::EditKeyPressed |
                             QAbstractItemView::SelectedClicked);
    PageColumn(tsFields)->addWidget(tlField);
    auto column = [this](const char* name, const char* id, const char* caption, int width) {
        TcxTreeListColumn* c = tlField->CreateColumn(Loc(id, caption), QString::fromLatin1(name));
        c->SetWidth(width);
        return c;
    };
    // The key cell's text holds the column's zero-based position in the primary key, or nothing
    // for a column outside it. It is read-only because positions have to stay without gaps; clicks
    // and the space bar change it through KeyCellClicked.
    tlFieldPrimary = column("tlFieldPrimary", "sKeyColumn", "Key", 37);
    tlFieldPrimary->Properties.ReadOnly = true;
    tlFieldPrimary->FMinWidth = 37;
    tlField->header()->setSectionResizeMode(0, QHeaderView::Fixed);
    tlFieldName = column("tlFieldName", "sColumnName", "Column Name", 131);
    tlFieldName->Properties.MaxLength = 63;
    tlFieldType = column("tlFieldType", "sDataType", "Data Type", 100);
    tlFieldType->Properties.Kind = ekComboBox;
    tlFieldType->Properties.DropDownRows = 20;
    tlFieldType->Properties.ImmediatePost = true;
    tlFieldSize = column("tlFieldSize", "sSize", "Size", 55);
    tlFieldSize->Properties.Kind = ekSpin;
    tlFieldPrec = column("tlFieldPrec", "sPrecision", "Precision", 55);
    tlFieldPrec->Properties.Kind = ekSpin;
    tlFieldNotNull = column("tlFieldNotNull", "sNotNull", "Not Null", 50);
    tlFieldNotNull->Properties.Kind = ekCheckBox;
    tlFieldNotNull->Properties.ImmediatePost = true;
    tlFieldDefault = column("tlFieldDefault", "sDefaultValue", "Default Value", 162);

    tsDDL = pcTableInfo->AddPage(QStringLiteral("tsDDL"), Loc("sDDLPage", "DDL"));
    paDDL = Named("paDDL", new QWidget(tsDDL));
    PageColumn(tsDDL)->addWidget(paDDL);
    DDLFrame = Named("DDLFrame", new TBaseDDLFrame(paDDL));
    auto* ddl = Unpadded(new QVBoxLayout(paDDL));
    ddl->addWidget(DDLFrame);

    FrameActions = new TActionList(this, QStringLiteral("FrameActions"));
    aNewField = FrameActions->Add(QStringLiteral("aNewField"), Loc("sNewFieldAction", "New Field..."), scNone, 148);
    aInsertField = FrameActions->Add(QStringLiteral("aInsertField"), Loc("sInsertFieldAction", "Insert Field..."),
                                     TextToShortCut(QStringLiteral("Ctrl+Ins")));
    aEditField = FrameActions->Add(QStringLiteral("aEditField"), Loc("sEditFieldAction", "Edit Field..."),
                                   TextToShortCut(QStringLiteral("Ctrl+Return")), 149);
    aDeleteField = FrameActions->Add(QStringLiteral("aDeleteField"), Loc("sDeleteFieldAction", "Delete Field"),
                                     TextToShortCut(QStringLiteral("Ctrl+Del")), 150);
    aMoveUp = FrameActions->Add(QStringLiteral("aMoveUp"), Loc("sMoveUp", "Move Up"), scNone, 54);
    aMoveDown = FrameActions->Add(QStringLiteral("aMoveDown"), Loc("sMoveDown", "Move Down"), scNone, 55);
    // The actions belong to the tree and use a widget-with-children context, so Ctrl+Ins,
    // Ctrl+Return and Ctrl+Del work while the tree or a cell editor inside it has the focus, and
    // leave the name and description edits alone.
    for (TAction* a : FrameActions->Actions()) {
        a->SetCategory(QStringLiteral("Fields"));
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        tlField->addAction(a);
    }
    aNewField->OnExecute = [this](TAction*) { InsertRow(Placeholder()); };
    aInsertField->OnExecute = [this](TAction*) {
        TcxTreeListNode* focused = tlField->FocusedNode();
        InsertRow(focused ? focused : Placeholder());
    };
    aEditField->OnExecute = [this](TAction*) {
        if (FocusedRowHasField())
            EditRowField(tlField->FocusedNode());
    };
    aDeleteField->OnExecute = [this](TAction*) { DeleteFocusedRow(); };
    aMoveUp->OnExecute = [this](TAction*) { MoveFocusedRow(-1); };
    aMoveDown->OnExecute = [this](TAction*) { MoveFocusedRow(1); };
    FrameActions->OnUpdate = [this](QAction*, bool& handled) {
        FrameActionsUpdate();
        handled = true;
    };

    tlField->OnEditing = [this](TcxTreeList*, TcxTreeListNode* row, TcxTreeListColumn* c, bool& allow) {
        FieldEditing(row, c, allow);
    };
    tlField->OnEdited = [this](TcxTreeList*, TcxTreeListNode* row, TcxTreeListColumn* c, const QString& before,
                               const QString& after) {
        FieldEdited(row, c, before, after);
        FrameActionsUpdate();
    };
    // A double click on the key column is left out because the itemClicked handler below already
    // toggles the key there. On a row with a column it opens the column editor; on the placeholder
    // it starts a new column in front of it.
    tlField->OnDblClick = [this](TcxTreeList*, const TcxTreeListHitTest& hit) {
        if (hit.Column == tlFieldPrimary)
            return;
        if (FocusedRowHasField())
            EditRowField(tlField->FocusedNode());
        else
            InsertRow(Placeholder());
    };
    tlField->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode*) { FrameActionsUpdate(); };
    // Draws the key picture with the position counted from one, so a stored 0 shows as 1. The
    // background is filled first and Done is set at the end, so the raw stored text does not show.
    // Rows outside the key return early and keep the normal drawing. In a cell 20 pixels high the
    // 16-pixel picture starts 2 below the top.
    tlField->OnCustomDrawCell = [this](TcxTreeList*, QPainter* painter, TcxTreeListCustomDrawInfo& info) {
        if (info.Column != tlFieldPrimary)
            return;
        const int position = KeyPosition(info.Node);
        if (position < 0)
            return;
        painter->fillRect(info.Bounds, info.Background.isValid() ? info.Background
                                                                 : tlField->palette().base().color());
        const QPixmap picture = KeyPicture();
        const QRect image(info.Bounds.left() + 2, info.Bounds.top() + (info.Bounds.height() - 16) / 2, 16, 16);
        if (!picture.isNull())
            painter->drawPixmap(image, picture);
        painter->setPen(tlField->palette().text().color());
        QFont font = info.Font;
        font.setPointSizeF(font.pointSizeF() * 0.8);
        painter->setFont(font);
        painter->drawText(QRect(image.right() + 1, info.Bounds.top(), info.Bounds.right() - image.right(),
                                info.Bounds.height() - 1),
                          Qt::AlignLeft | Qt::AlignBottom, QString::number(position + 1));
        info.Done = true;
    };
    connect(tlField, &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* item, int c) {
        if (c == tlFieldPrimary->ItemIndex())
            KeyCellClicked(static_cast<TcxTreeListNode*>(item));
    });
    tlField->installEventFilter(this);
    // Tab in a cell editor moves on as Enter does.
    tlField->OnTabFromEditor = [this](TcxTreeList*) { MoveToNextCell(); };
    // Connected after the pages are added, so adding them does not run pcTableInfoChange on a
    // half-built frame.
    connect(pcTableInfo, &QTabWidget::currentChanged, this, [this] { pcTableInfoChange(); });
    AppendPlaceholder();
    FrameActionsUpdate();
    StateChanged();
}

TfrmBaseCreateTable::~TfrmBaseCreateTable()
{
    // Clearing the tree can move the focus or end an edit, and these callbacks would then call
    // into a frame that is being destroyed. They are cut before Clear.
    tlField->OnFocusedNodeChanged = nullptr;
    tlField->OnEdited = nullptr;
    tlField->OnTabFromEditor = nullptr;
    tlField->Clear();
}

// The placeholder has no TNewTableRow, and RowData returning null is how the other methods tell it
// from a real row. FieldEditing turns it into a real row on the first edit and calls this again
// for a new one, so it stays last.
TcxTreeListNode* TfrmBaseCreateTable::AppendPlaceholder()
{
    TcxTreeListNode* row = tlField->Add();
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    row->SetValues(tlFieldNotNull->ItemIndex(), false);
    return row;
}

TcxTreeListNode* TfrmBaseCreateTable::Placeholder() const
{
    return tlField->Count() > 0 ? tlField->Items(tlField->Count() - 1) : nullptr;
}

TNewTableRow* TfrmBaseCreateTable::RowData(TcxTreeListNode* row) const
{
    return row ? qobject_cast<TNewTableRow*>(row->Data()) : nullptr;
}

// The placeholder is not counted: three columns mean four tree rows and a result of 3.
int TfrmBaseCreateTable::RowCount() const
{
    return tlField->Count() - 1;
}

bool TfrmBaseCreateTable::FocusedRowHasField() const
{
    TNewTableRow* data = RowData(tlField->FocusedNode());
    return data && data->Field;
}

// Returns -1 for a null row and for an empty key cell, because toInt fails on empty text. Callers
// test for a value of zero or more, since 0 is the first key column.
int TfrmBaseCreateTable::KeyPosition(TcxTreeListNode* row) const
{
    if (!row)
        return -1;
    bool ok = false;
    const int position = row->Texts(tlFieldPrimary->ItemIndex()).toInt(&ok);
    return ok ? position : -1;
}

void TfrmBaseCreateTable::SetRowField(TcxTreeListNode* row, TIFField* field)
{
    // The given column usually belongs to a temporary table, so its content is copied into the
    // row's own column instead of keeping the pointer. When both are the same object there is
    // nothing to copy.
    TNewTableRow* data = RowData(row);
    if (data && data->Field && data->Field != field)
        data->Field->Assign(field);
    row->SetTexts(tlFieldName->ItemIndex(), QString::fromUtf8(field->GetName()));
    ShowField(row, field);
}

// As key positions run from 0 without gaps, this count is also the next free position: with 0 and
// 1 taken it returns 2. Callers take it before they write the new row's cell.
int TfrmBaseCreateTable::GetKeyCount() const
{
    int count = 0;
    for (int i = 0; i < tlField->Count(); ++i)
        if (!tlField->Items(i)->Texts(tlFieldPrimary->ItemIndex()).isEmpty())
            ++count;
    return count;
}

// Closes the gap that the removed column leaves. With positions 0, 1 and 2, removing 1 empties
// that cell and turns 2 into 1. FillKeyFields stops at the first missing position, so a gap would
// cut the key short.
void TfrmBaseCreateTable::RemoveKeyPosition(int position)
{
    for (int i = 0; i < tlField->Count(); ++i) {
        TcxTreeListNode* row = tlField->Items(i);
        const int at = KeyPosition(row);
        if (at == position)
            row->SetTexts(tlFieldPrimary->ItemIndex(), QString());
        else if (at > position)
            row->SetTexts(tlFieldPrimary->ItemIndex(), QString::number(at - 1));
    }
    tlField->viewport()->update();
}

// Starts from the row count, placeholder included, and goes past the highest number found behind
// FIELD. With rows FIELD1, FIELD7 and the placeholder, n starts at 3, FIELD1 asks for 2, FIELD7
// asks for 8, and the result is FIELD8. A name such as FIELDX has no readable number and counts as
// 0.
QString TfrmBaseCreateTable::GetNewFieldName() const
{
    const QString base = QStringLiteral("FIELD");
    int n = tlField->Count();
    for (int i = 0; i < tlField->Count(); ++i) {
        const QString name = tlField->Items(i)->Texts(tlFieldName->ItemIndex());
        if (!name.startsWith(base, Qt::CaseInsensitive))
            continue;
        const int next = name.mid(base.size()).toInt() + 1;
        if (next >= n)
            n = next;
    }
    QString result = base + QString::number(n);
    return IsCapitalizing(GetDatabase()) ? result.toUpper() : result;
}

// Works on the focused row, so the caller has to focus the row first. Just the empty cells get
// defaults, but Not Null is always reset to false. Row data and column are created where they are
// missing, which makes a placeholder a real row.
void TfrmBaseCreateTable::InitNewRow()
{
    TcxTreeListNode* row = tlField->FocusedNode();
    if (!row)
        return;
    const QString type = GetDefaultTypeName();
    int length = 0;
    int scale = 0;
    GetTypeDefaults(type, length, scale);
    if (row->Texts(tlFieldName->ItemIndex()).isEmpty())
        row->SetTexts(tlFieldName->ItemIndex(), GetNewFieldName());
    if (row->Texts(tlFieldType->ItemIndex()).isEmpty())
        row->SetTexts(tlFieldType->ItemIndex(), type);
    if (row->Texts(tlFieldSize->ItemIndex()).isEmpty())
        row->SetTexts(tlFieldSize->ItemIndex(), QString::number(length));
    if (row->Texts(tlFieldPrec->ItemIndex()).isEmpty())
        row->SetTexts(tlFieldPrec->ItemIndex(), QString::number(scale));
    row->SetValues(tlFieldNotNull->ItemIndex(), false);
    if (!RowData(row)) {
        auto* data = new TNewTableRow;
        row->SetData(data);
    }
    if (TNewTableRow* data = RowData(row); !data->Field)
        data->Field = CreateField(nullptr);
}

// Brings the key cell in line with the table's primary key after the column editor has run. A
// column new to the key goes to its end; one that already has a position keeps it; one that has
// left the key gives its position up and the later ones move down.
void TfrmBaseCreateTable::UpdateKeyAfterEdit(TcxTreeListNode* row, TIFTable* table, TIFField* field)
{
    if (IsKeyField(table, field)) {
        row->SetValues(tlFieldNotNull->ItemIndex(), KeyColumnsNotNull());
        if (KeyPosition(row) < 0)
            row->SetTexts(tlFieldPrimary->ItemIndex(), QString::number(GetKeyCount()));
    } else if (const int position = KeyPosition(row); position >= 0) {
        RemoveKeyPosition(position);
    }
}

QString TfrmBaseCreateTable::GetTableName() const
{
    return edTable->text();
}

void TfrmBaseCreateTable::SetTableName(const QString& name)
{
    edTable->setText(name);
}

void TfrmBaseCreateTable::SetDatabase(TMetaDatabase* database)
{
    FDatabase = database;
}

// Lists the names in key order, not in row order: if ID holds position 1 and CODE holds position
// 0, the list is CODE, ID. The loop ends at the first position that no row holds, so without any
// key it returns an empty list.
void TfrmBaseCreateTable::FillKeyFields(QStringList& list) const
{
    list.clear();
    for (int position = 0;; ++position) {
        bool found = false;
        for (int i = 0; i < tlField->Count() && !found; ++i)
            if (KeyPosition(tlField->Items(i)) == position) {
                list << tlField->Items(i)->Texts(tlFieldName->ItemIndex()).trimmed();
                found = true;
            }
        if (!found)
            return;
    }
}

bool TfrmBaseCreateTable::Validate(bool showMessages)
{
    if (edTable->text().trimmed().isEmpty()) {
        if (showMessages) {
            pcTableInfo->SetActivePage(tsTable);
            if (edTable->isVisible() && edTable->isEnabled())
                edTable->setFocus();
            ErrorMessage(Loc("sTableNameNotDefined", "Table name is not specified."));
        }
        return false;
    }
    // One row is the placeholder alone, so a table needs at least two rows in the tree to have a
    // column.
    if (tlField->Count() <= 1) {
        if (showMessages) {
            pcTableInfo->SetActivePage(tsFields);
            if (tlField->isVisible())
                tlField->setFocus();
            ErrorMessage(Loc("sTableFieldsNotSpec", "Table fields are not specified."));
        }
        return false;
    }
    return true;
}

void TfrmBaseCreateTable::ShowError(const std::exception& error)
{
    if (const IServerKind* kind = GetServerKind())
        kind->ShowDatabaseError(error, objectName());
    else
        ErrorMessage(QString::fromUtf8(error.what()));
}

// The page must be one of this frame's tab sheets, since it is cast without a check. The page is
// made active before the focus is set, because a control on a hidden page is not visible and would
// be passed over. Callers have no return after this call and count on RaiseInvalidFieldInput
// leaving by an exception.
void TfrmBaseCreateTable::FailAt(QWidget* page, QWidget* control, const QString& caption)
{
    pcTableInfo->SetActivePage(static_cast<TTabSheet*>(page));
    if (control && control->isVisible() && control->isEnabled())
        control->setFocus();
    RaiseInvalidFieldInput(caption);
}

bool TfrmBaseCreateTable::CreateTable()
{
    if (!Validate(true) || !GetDatabase())
        return false;
    // A cell editor that is still open holds text the row does not have yet. Moving the focus to
    // the tree closes the editor and posts its text before BuildTable reads the rows.
    if (QWidget* editor = QApplication::focusWidget(); editor && tlField->isAncestorOf(editor))
        tlField->setFocus();
    // The built table lives just for this call, whether it succeeds or not; the rows keep their
    // own columns, so the user can correct the input and try again. ETransactionRollback ends the
    // attempt without a message from here, while other exceptions show their text.
    std::unique_ptr<TIFTable> table;
    try {
        table.reset(BuildTable());
        if (!table)
            return false;
        ApplyTable(table.get());
        return true;
    } catch (const ETransactionRollback&) {
    } catch (const std::exception& error) {
        ErrorMessage(QString::fromUtf8(error.what()));
    }
    return false;
}

// Called by the hosts once the frame is placed; a second call does nothing, so the menu is
// connected once. The action states are refreshed before the popup, as the focused row may have
// changed.
void TfrmBaseCreateTable::AttachPopupMenu()
{
    if (pmFields)
        return;
    pmFields = Named("pmFields", new QMenu(this));
    pmFields->addActions({aNewField, aEditField, aInsertField, aDeleteField});
    pmFields->addSeparator();
    pmFields->addActions({aMoveUp, aMoveDown});
    tlField->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tlField, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        FrameActionsUpdate();
        pmFields->popup(tlField->viewport()->mapToGlobal(at));
    });
}

void TfrmBaseCreateTable::FrameActionsUpdate()
{
    TcxTreeListNode* focused = tlField->FocusedNode();
    const bool field = FocusedRowHasField();
    const int index = focused ? tlField->indexOfTopLevelItem(focused) : -1;
    aInsertField->setEnabled(focused != nullptr);
    aEditField->setEnabled(field);
    aDeleteField->setEnabled(field);
    // The last real column is at Count() - 2, in front of the placeholder. With three columns
    // Count() is 4, so the column at index 2 cannot move down, and the one at index 1 can.
    aMoveUp->setEnabled(field && index > 0);
    aMoveDown->setEnabled(field && index < tlField->Count() - 2);
}

bool TfrmBaseCreateTable::InsertRow(TcxTreeListNode* before)
{
    // The name is taken before the row is inserted, because the base naming starts from the row
    // count. With the placeholder alone it gives FIELD1; InitNewRow, running after the insert,
    // would arrive at FIELD2. The first name is therefore written over it below and passed on to
    // the column object.
    const QString name = GetNewFieldName();
    // Without a row to insert before, the new one goes to the placeholder's index, so the
    // placeholder is pushed down and stays last. max keeps the index from going negative in an
    // empty tree.
    const int at = before ? tlField->indexOfTopLevelItem(before) : tlField->Count() - 1;
    auto* row = new TcxTreeListNode;
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    tlField->insertTopLevelItem(std::max(0, at), row);
    tlField->SetFocusedNode(row);
    row->SetSelected(true);
    InitNewRow();
    row->SetTexts(tlFieldName->ItemIndex(), name);
    ReadRowIntoField(row);
    // The row has to exist while the editor runs, because BuildTable and EditField find the column
    // through it. If the editor is cancelled or cannot open, the row is removed again and the grid
    // is as it was.
    if (EditRowField(row))
        return true;
    row->Delete();
    FrameActionsUpdate();
    return false;
}

// Edits a column inside a temporary table built from all rows, then copies the outcome back into
// the row. Returns false for the placeholder, for a column that the table does not have, and when
// EditField gives -1; the row then keeps its content. InsertRow uses that result to drop a new
// row.
bool TfrmBaseCreateTable::EditRowField(TcxTreeListNode* row)
{
    if (!RowData(row))
        return false;
    if (QWidget* editor = QApplication::focusWidget(); editor && tlField->isAncestorOf(editor))
        tlField->setFocus();
    std::unique_ptr<TIFTable> table(BuildTable());
    TIFField* field = FindField(table.get(), row->Texts(tlFieldName->ItemIndex()).trimmed());
    if (!field)
        return false;
    const int result = EditField(table.get(), QString::fromUtf8(field->GetName()), 0, GetDatabase());
    if (result == -1)
        return false;
    // The edited column stands at the row's place (the editor may have renamed it).
    if (table && result >= 0 && result < table->GetFields()->Count())
        field = table->GetFields()->GetItem(result);
    tlField->BeginUpdate();
    // The row is filled while the temporary table still exists, since field points into it.
    // ShowField may already give the row a key position, so UpdateKeyAfterEdit adds one just where
    // it is missing.
    SetRowField(row, field);
    UpdateKeyAfterEdit(row, table.get(), field);
    tlField->EndUpdate();
    FrameActionsUpdate();
    return true;
}

void TfrmBaseCreateTable::DeleteFocusedRow()
{
    TcxTreeListNode* row = tlField->FocusedNode();
    if (!RowData(row))
        return;
    const int index = tlField->indexOfTopLevelItem(row);
    // The key position is given up before the row goes, so that the later key columns still move
    // down.
    if (const int position = KeyPosition(row); position >= 0)
        RemoveKeyPosition(position);
    row->Delete();
    // The focus stays at the same index, or goes to the last column when the deleted row was the
    // last. After deleting B from A, B and the placeholder, Count() is 2 and index 1 is the
    // placeholder, so index 0 is focused. When no column remains, the placeholder gets the focus.
    int next = index;
    if (next >= tlField->Count() - 1)
        next = tlField->Count() > 1 ? tlField->Count() - 2 : 0;
    if (TcxTreeListNode* focus = tlField->Items(next)) {
        tlField->SetFocusedNode(focus);
        focus->SetSelected(true);
    }
    FrameActionsUpdate();
}

void TfrmBaseCreateTable::MoveFocusedRow(int delta)
{
    TcxTreeListNode* row = tlField->FocusedNode();
    if (!RowData(row))
        return;
    const int index = tlField->indexOfTopLevelItem(row);
    // The target must be a column's place, never the placeholder's or beyond. Taking the row out
    // first makes the insert index right in both directions: moving A down in A, B, C leaves B, C,
    // and inserting at 1 gives B, A, C. The row takes its data and key position along, so the key
    // order does not change.
    const int target = index + delta;
    if (target < 0 || target >= tlField->Count() - 1)
        return;
    tlField->BeginUpdate();
    tlField->takeTopLevelItem(index);
    tlField->insertTopLevelItem(target, row);
    tlField->EndUpdate();
    tlField->SetFocusedNode(row);
    row->SetSelected(true);
    FrameActionsUpdate();
}

void TfrmBaseCreateTable::MoveToNextCell()
{
    TcxTreeListNode* row = tlField->FocusedNode();
    if (!row)
        return;
    const int index = tlField->indexOfTopLevelItem(row);
    // Goes through the columns in their logical order and skips the hidden ones. In the
    // InterBase/Firebird frame, Data Type is column 2 and Size and Precision (3 and 4) are hidden,
    // so Not Null (5) follows. After the last column comes the name cell of the next row; on the
    // last row the cursor stays.
    int column = tlField->currentColumn() + 1;
    while (column < tlField->ColumnCount() && !tlField->Columns(column)->Visible())
        ++column;
    if (column < tlField->ColumnCount()) {
        tlField->setCurrentItem(row, column);
        return;
    }
    if (index + 1 >= tlField->Count())
        return;
    TcxTreeListNode* next = tlField->Items(index + 1);
    tlField->setCurrentItem(next, tlFieldName->ItemIndex());
    next->SetSelected(true);
}

std::vector<int> TfrmBaseCreateTable::GetColumnWidths() const
{
    std::vector<int> widths;
    for (int i = 0; i < tlField->ColumnCount(); ++i)
        widths.push_back(tlField->Columns(i)->Width());
    return widths;
}

// Takes lists that are shorter or longer than the column set. A width of 0 means that nothing was
// stored and keeps the default; the key column keeps its fixed width.
void TfrmBaseCreateTable::SetColumnWidths(const std::vector<int>& widths)
{
    for (int i = 0; i < tlField->ColumnCount() && i < int(widths.size()); ++i)
        if (widths[size_t(i)] > 0 && tlField->Columns(i) != tlFieldPrimary)
            tlField->Columns(i)->SetWidth(widths[size_t(i)]);
}

void TfrmBaseCreateTable::KeyCellClicked(TcxTreeListNode* row)
{
    TNewTableRow* data = RowData(row);
    if (!data || !data->Field)
        return;
    // A click on a key column takes it out of the key and leaves its Not Null value as it is. A
    // click on another column appends it to the key and sets Not Null from KeyColumnsNotNull().
    // The placeholder has no column and ignores the click.
    if (const int position = KeyPosition(row); position >= 0) {
        RemoveKeyPosition(position);
    } else {
        row->SetTexts(tlFieldPrimary->ItemIndex(), QString::number(GetKeyCount()));
        row->SetValues(tlFieldNotNull->ItemIndex(), KeyColumnsNotNull());
    }
    tlField->viewport()->update();
}

// Decides whether a cell may be edited and is also where the placeholder becomes a real column.
// InitNewRow needs the row focused and works before the next placeholder is added, so the row
// count behind the proposed name is still right. For real rows, columns not named here keep the
// incoming value of allow.
void TfrmBaseCreateTable::FieldEditing(TcxTreeListNode* row, TcxTreeListColumn* column, bool& allow)
{
    if (!row)
        return;
    TNewTableRow* data = RowData(row);
    if (!data) {
        if (tlField->currentItem() != row)
            tlField->SetFocusedNode(row);
        InitNewRow();
        AppendPlaceholder();
        allow = column != tlFieldPrimary;
        FrameActionsUpdate();
        return;
    }
    const QString type = row->Texts(tlFieldType->ItemIndex());
    if (column == tlFieldSize)
        allow = TypeHasLength(type) || TypeHasScale(type);
    else if (column == tlFieldPrec)
        allow = TypeHasScale(type);
    else if (column == tlFieldNotNull)
        allow = KeyPosition(row) < 0;
}

bool TfrmBaseCreateTable::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tlField && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->modifiers() == Qt::NoModifier && key->key() == Qt::Key_Space &&
            tlField->currentColumn() == tlFieldPrimary->ItemIndex()) {
            KeyCellClicked(tlField->FocusedNode());
            return true;
        }
        // Enter of a cell editor: the edit is posted, then the next cell follows.
        const QList<QWidget*> editors = tlField->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        // A visible direct child of the viewport is taken as an open cell editor. Without one,
        // Enter goes on to the normal handling.
        const bool editing = std::any_of(editors.begin(), editors.end(), [](QWidget* w) { return w->isVisible(); });
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && editing) {
            QMetaObject::invokeMethod(this, [this] { MoveToNextCell(); }, Qt::QueuedConnection);
            return true;
        }
    }
    return TLocalizedFrame::eventFilter(watched, event);
}

void TfrmBaseCreateTable::pcTableInfoChange()
{
    TTabSheet* page = pcTableInfo->ActivePage();
    if (page == tsFields) {
        tlField->setFocus();
    } else if (page == tsDDL) {
        // GetDatabase() may be the project, so the DDL frame is given the database behind it.
        DDLFrame->SetDatabase(SourceOf(GetDatabase()));
        QString text;
        // The preview builds a fresh table on each visit, so it shows the present rows. The
        // table's own SQL comes first, then each attached statement after a blank line and closed
        // with a semicolon. With incomplete input the page is empty.
        if (IsComplete()) {
            std::unique_ptr<TIFTable> table(BuildTable());
            if (table) {
                text = table->GetCreateSQL();
                if (TIFCompileSequence* queued = table->GetAttachedSequence())
                    for (int64_t i = 0; i < queued->Count(); ++i)
                        text += QStringLiteral("\r\n\r\n") + queued->GetStatement(i)->GetSQLText().trimmed() +
                                QLatin1Char(';');
                // The sequence belongs to the frame and outlives this table, so it is detached
                // before the table is freed.
                table->SetAttachedSequence(nullptr);
            }
        }
        DDLFrame->SetText(text);
        DDLFrame->setFocus();
    }
    StateChanged();
    if (OnPageChange)
        OnPageChange(this);
}

// ---- The InterBase/Firebird frame

TfrmIBCreateTable::TfrmIBCreateTable(QWidget* parent) : TfrmBaseCreateTable(parent)
{
    setObjectName(QStringLiteral("frmIBCreateTable"));
    gbType = Named("gbType", new QGroupBox(Loc("sTableType", " Table type "), paProps));
    auto* type = new QVBoxLayout(gbType);
    auto radio = [this, type](const char* name, const char* id, const char* caption) {
        auto* button = Named(name, new QRadioButton(Loc(id, caption), gbType));
        type->addWidget(button);
        return button;
    };
    rbPersistent = radio("rbPersistent", "sPersistentTable", "Persistent table");
    rbPersistent->setChecked(true);
    rbExternal = radio("rbExternal", "sExternalTable", "External table");
    rbTransaction = radio("rbTransaction", "sTransactionGTT", "Transaction GTT");
    rbConnection = radio("rbConnection", "sConnectionGTT", "Connection GTT");
    laExternal = Named("laExternal", new QLabel(Loc("sFileName", "File name"), gbType));
    edExternal = Named("edExternal", new QLineEdit(gbType));
    edExternal->setMaxLength(128);
    feExternal = Named("feExternal", new QLineEdit(gbType));
    type->addWidget(laExternal);
    type->addWidget(edExternal);
    type->addWidget(feExternal);
    feExternal->hide();
    static_cast<QVBoxLayout*>(paProps->layout())->addWidget(gbType);
    connect(rbExternal, &QRadioButton::toggled, this, [this] { rbExternalCheckChanged(); });
    rbExternalCheckChanged();
    // textEdited is emitted for the user's typing but not for setText, so the correction does not
    // call itself, and a name set by code is not changed here. setText moves the cursor to the
    // end, so its position is kept and restored; otherwise typing in the middle of a name would
    // jump.
    connect(edTable, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (!IsCapitalizing(GetIBDatabase()) || text == text.toUpper())
            return;
        const int at = edTable->cursorPosition();
        edTable->setText(text.toUpper());
        edTable->setCursorPosition(at);
    });

    // Types are chosen in the column editor; Size and Precision stay hidden.
    tlFieldType->Properties.DropDownListStyle = false;
    tlFieldType->SetWidth(212);
    tlFieldSize->SetVisible(false);
    tlFieldPrec->SetVisible(false);
    tlFieldDefault->SetWidth(150);
    tlFieldNotNull->SetWidth(51);
    QHeaderView* header = tlField->header();
    header->moveSection(header->visualIndex(tlFieldDefault->ItemIndex()), header->visualIndex(tlFieldNotNull->ItemIndex()));
    tlFieldCheck = tlField->CreateColumn(Loc("sCheckColumn", "Check"), QStringLiteral("tlFieldCheck"));
    tlFieldCheck->SetWidth(150);
    FSequence = std::make_unique<TIFCompileSequence>(nullptr);
    FProject = std::unique_ptr<TIFProject>(CreateMetaObject<TIFProject>(nullptr));
    FProject->FullKinds = 0;
    FProject->NameKinds = 0;
    pcTableInfo->SetActivePage(tsFields);
}

TfrmIBCreateTable::~TfrmIBCreateTable()
{
    // The rows free their columns before the collection goes.
    tlField->Clear();
}

void TfrmIBCreateTable::rbExternalCheckChanged()
{
    const bool external = rbExternal->isChecked();
    for (QWidget* w : {static_cast<QWidget*>(laExternal), static_cast<QWidget*>(edExternal),
                       static_cast<QWidget*>(feExternal)})
        w->setEnabled(external);
}

TIFDatabase* TfrmIBCreateTable::GetIBDatabase() const
{
    return qobject_cast<TIFDatabase*>(GetDatabase());
}

// Once the project has a source, the frame works on the project. New tables are then built and
// edited there without touching the real database; SourceOf leads back to it where statements have
// to run.
TMetaDatabase* TfrmIBCreateTable::GetDatabase() const
{
    if (FProject && FProject->Source())
        return FProject.get();
    return TfrmBaseCreateTable::GetDatabase();
}

void TfrmIBCreateTable::SetDatabase(TMetaDatabase* database)
{
    TfrmBaseCreateTable::SetDatabase(database);
    auto* db = qobject_cast<TIFDatabase*>(database);
    FProject->Clear();
    if (db)
        FProject->Assign(db);
    FProject->ClearModifications(false);
    if (!db)
        return;
    // The new table is built among the database's domains and tables, read now: a later
    // first read of them would replace the project's tables, the new one with them.
    if (db->GetConnected())
        RunModelWork(db, [&] { FProject->LoadObjects(1u << ifobDomain, 1u << ifobTable, 1); });
    FSequence = std::make_unique<TIFCompileSequence>(nullptr);
    // The rows' columns move into the new collection; the old one goes empty.
    auto fields = std::make_unique<TIFFields>(nullptr);
    // The rows' columns have to leave the old collection before FFields is replaced, because that
    // frees the old collection and what is still in it. This lets the database be changed after
    // columns have been entered.
    if (FFields)
        for (int i = 0; i < tlField->Count(); ++i)
            if (TNewTableRow* data = RowData(tlField->Items(i)); data && data->Field)
                data->Field->SetCollection(fields.get());
    FFields = std::move(fields);
    for (int i = 0; i < FFields->Count(); ++i)
        FFields->GetItem(i)->SetStandaloneDatabase(db);
    // The database is asked about relation types just when it is connected; otherwise both
    // temporary table choices stay hidden.
    const bool relationTypes = db->GetConnected() && db->HasRelationTypes();
    rbTransaction->setVisible(relationTypes);
    rbConnection->setVisible(relationTypes);
    // A local connection shows feExternal and a remote one edExternal. Validate and BuildTable
    // read both edits, so they need not know which one is visible.
    const bool local = db->IsLocalConnection();
    feExternal->setVisible(local);
    edExternal->setVisible(!local);
    laExternal->setBuddy(local ? feExternal : edExternal);
}

QString TfrmIBCreateTable::GetNewFieldName() const
{
    if (!FFields)
        return TfrmBaseCreateTable::GetNewFieldName();
    QString name = MakeNewFieldName(GetTableName().trimmed(), nullptr);
    if (name.isEmpty())
        name = ReplaceOwnerName(QStringLiteral("[OwnerName]_FLD"), GetTableName().trimmed());
    if (IsCapitalizing(GetIBDatabase()))
        name = name.toUpper();
    // Unique among the rows' names (the column collection holds every row's column).
    QString candidate = name;
    for (int n = 1;; ++n) {
        bool taken = false;
        for (int i = 0; i < tlField->Count() && !taken; ++i)
            taken = tlField->Items(i)->Texts(tlFieldName->ItemIndex()).compare(candidate, Qt::CaseInsensitive) == 0;
        if (!taken)
            return candidate;
        candidate = name + QString::number(n);
    }
}

// The base method fills the cells; reading them back gives the new column object its name and type
// at once, as BuildTable and the column editor work from the column objects.
void TfrmIBCreateTable::InitNewRow()
{
    TfrmBaseCreateTable::InitNewRow();
    ReadRowIntoField(tlField->FocusedNode());
}

// With an owner the column goes into that table. Without one it is a row's column and goes into
// FFields, with the real database set because no table stands above it. Before a database is set
// there is no collection, and the column stands alone; SetDatabase moves it into one later.
TIFField* TfrmIBCreateTable::CreateField(TIFTable* owner)
{
    if (owner)
        return owner->GetFields()->Add();
    if (FFields) {
        TIFField* field = FFields->Add();
        field->SetStandaloneDatabase(SourceOf(GetDatabase()));
        return field;
    }
    return new TIFField(nullptr);
}

TIFField* TfrmIBCreateTable::FindField(TIFTable* owner, const QString& name) const
{
    if (owner)
        return owner->FindField(name.toUtf8());
    return FFields ? FFields->FindByName(name.toUtf8()) : nullptr;
}

bool TfrmIBCreateTable::TypeHasLength(const QString& type) const
{
    const TIFFieldType t = DataTypeFromName(type);
    return t == ibftChar || t == ibftVarchar || t == ibftNumeric || t == ibftDecimal || t == ibftCString;
}

bool TfrmIBCreateTable::TypeHasScale(const QString& type) const
{
    const TIFFieldType t = DataTypeFromName(type);
    return t == ibftNumeric || t == ibftDecimal;
}

void TfrmIBCreateTable::GetTypeDefaults(const QString& type, int& length, int& scale) const
{
    const TIFFieldType t = DataTypeFromName(type);
    length = DefaultDataTypeLength(t);
    scale = DefaultDataTypeScale(t);
}

void TfrmIBCreateTable::ShowField(TcxTreeListNode* row, TIFField* field)
{
    row->SetTexts(tlFieldName->ItemIndex(), QString::fromUtf8(field->GetName()));
    // The type cell shows the first of these that applies: the expression of a computed column,
    // the name of an explicitly chosen domain, or the written-out data type. A domain that
    // HasImplicitDomain() reports is not shown by name.
    QString type = field->ComputedBy();
    if (type.isEmpty())
        type = field->HasImplicitDomain() || field->Domain().isEmpty() ? field->FieldType()->GetTypeDefinition()
                                                                       : QString::fromUtf8(field->Domain());
    row->SetTexts(tlFieldType->ItemIndex(), type);
    row->SetValues(tlFieldNotNull->ItemIndex(), field->NotNull());
    row->SetTexts(tlFieldDefault->ItemIndex(), field->GetDefaultValue());
    row->SetTexts(tlFieldCheck->ItemIndex(), field->GetCheckSource());
    // Just a column inside a table has a table as its collection's owner. The row's own columns
    // lie in FFields, which has no owner, so the key test is skipped for them.
    auto* table = field->GetCollection() ? qobject_cast<TIFTable*>(field->GetCollection()->GetOwner()) : nullptr;
    if (table && IsKeyField(table, field) && KeyPosition(row) < 0)
        row->SetTexts(tlFieldPrimary->ItemIndex(), QString::number(GetKeyCount()));
    ReadRowIntoField(row);
}

// Copies the cells into the row's column and is called wherever cell text may have changed. Name,
// Not Null, default and check are overwritten each time.
void TfrmIBCreateTable::ReadRowIntoField(TcxTreeListNode* row)
{
    TNewTableRow* data = RowData(row);
    if (!data || !data->Field)
        return;
    TIFField* field = data->Field;
    QString name = row->Texts(tlFieldName->ItemIndex()).trimmed();
    if (IsCapitalizing(GetIBDatabase()))
        name = name.toUpper();
    field->SetName(name.toUtf8());
    // The type is read from the cell just while the column has none. Afterwards the cell may show
    // a domain name or an expression, and parsing that would overwrite the type chosen in the
    // column editor.
    if (field->FieldType()->DataType() == ibftUnknown)
        field->FieldType()->SetDataType(DataTypeFromName(row->Texts(tlFieldType->ItemIndex())));
    field->SetNotNull(row->Values(tlFieldNotNull->ItemIndex()).toBool());
    field->SetDefaultValue(row->Texts(tlFieldDefault->ItemIndex()));
    field->SetCheckSource(row->Texts(tlFieldCheck->ItemIndex()));
}

bool TfrmIBCreateTable::IsKeyField(TIFTable* table, TIFField* field) const
{
    TIFPrimary* key = table ? table->GetPrimaryKey() : nullptr;
    return key && field && key->KeyFields().contains(QString::fromUtf8(field->GetName()));
}

void TfrmIBCreateTable::SetPrimaryKey(TIFTable* table, const QStringList& fields)
{
    TIFConstraint* key = table->GetPrimaryKey();
    if (!key)
        key = table->GetConstraints()->AddConstraint(ibctPrimary);
    if (auto* primary = qobject_cast<TIFKey*>(key))
        primary->SetKeyFields(fields);
}

// Puts the quoted table name in place of the first lexeme after the keyword FOR and keeps the rest
// of the text as it is. Working with lexemes means that letters inside a longer name are not taken
// for the keyword. A text without FOR, or with nothing after it, comes back unchanged.
QString TfrmIBCreateTable::RenameTriggerTable(TIFDatabase* database, const QString& text, const QString& table)
{
    TIbLexer lexer;
    if (database)
        lexer.SetSQLDialect(database->GetSQLDialect());
    lexer.SetSource(text);
    const int32_t forCode = TIbLexer::KeywordCode(QStringLiteral("FOR"), 3);
    for (int32_t code = lexer.ReadLexeme(); code > 0; code = lexer.ReadLexeme()) {
        if (code != forCode)
            continue;
        do
            code = lexer.ReadLexeme();
        while (code == 32);
        if (code <= 0)
            break;
        // The lexer counts from 1 and its end lies just past the token, while QString counts from
        // 0. In "CREATE TRIGGER T FOR OLD ACTIVE", OLD begins at 22 and ends at 25 for the lexer,
        // so left(21) and mid(24) keep what stands around it.
        const int64_t start = lexer.TokenStart() - 1;
        const int64_t end = lexer.TokenEnd() - 1;
        return text.left(start) + QuoteName(database, table) + text.mid(end);
    }
    return text;
}

// Builds the table from the rows and returns it to the caller, who owns and frees it although it
// sits in the project's table collection. Returns null when there is no database or no table
// collection. It runs for each column edit, each DDL preview and each creation, so it must leave
// the rows ready for the next run.
TIFTable* TfrmIBCreateTable::BuildTable()
{
    auto* d = qobject_cast<TIFDatabase*>(GetDatabase());
    if (!d)
        return nullptr;
    auto* tables = qobject_cast<TIFTables*>(d->GetObjectCollection(ifobTable));
    if (!tables)
        return nullptr;
    TIFTable* t = tables->Add();
    try {
        QString name = edTable->text().trimmed();
        if (name.isEmpty())
            name = QStringLiteral("NEW_TABLE");
        if (d->IsCapitalizingNames())
            name = name.toUpper();
        t->SetName(name.toUtf8());
        t->AddModification(mkCreated);
        if (rbExternal->isChecked()) {
            t->SetTemporaryType(tttExternal);
            const QString file = edExternal->text().trimmed();
            t->SetExternalFile(file.isEmpty() ? feExternal->text().trimmed() : file);
        } else if (rbTransaction->isChecked()) {
            t->SetTemporaryType(tttDelete);
        } else if (rbConnection->isChecked()) {
            t->SetTemporaryType(tttPreserve);
        }
        t->SetComment(mmDesc->GetText().trimmed());
        for (int i = 0; i < tlField->Count(); ++i) {
            TNewTableRow* data = RowData(tlField->Items(i));
            if (!data || !data->Field)
                continue;
            // The cells are read into the row's column first, so the copy made in the next step
            // holds the latest cell text.
            ReadRowIntoField(tlField->Items(i));
            t->GetFields()->Add()->Assign(data->Field);
        }
        QStringList keys;
        FillKeyFields(keys);
        if (!keys.isEmpty())
            SetPrimaryKey(t, keys);
        // The sequence is shared by successive builds; without clearing it, the statements of
        // earlier builds would pile up.
        FSequence->Clear();
        const QString tableName = QString::fromUtf8(t->GetName());
        for (int i = 0; i < tlField->Count(); ++i) {
            TNewTableRow* data = RowData(tlField->Items(i));
            if (!data)
                continue;
            TExtendedFieldInfo& info = data->Info;
            // Just columns with autoincrement and both a generator and a trigger name add
            // statements. Their order matters: the generator is created, then set, then the
            // trigger and, if wanted, the procedure follow. A start value of 0 adds no SET
            // GENERATOR.
            if (!info.Autoincrement || info.GeneratorName.isEmpty() || info.TriggerName.isEmpty())
                continue;
            QString script;
            AddScriptStatement(script, FSequence.get(), 93, false, {}, true, false, info.GeneratorName,
                               QStringLiteral("CREATE GENERATOR %1").arg(QuoteName(d, info.GeneratorName)));
            if (info.StartValue != 0)
                AddScriptStatement(script, FSequence.get(), 94, false, {}, true, false, info.GeneratorName,
                                   QStringLiteral("SET GENERATOR %1 TO %2")
                                       .arg(QuoteName(d, info.GeneratorName))
                                       .arg(info.StartValue));
            // The trigger text names the table it was written for. If it was composed while the
            // table was NEW_TABLE and the name is now ORDERS, the text is rewritten once and the
            // new name remembered, so the next build with the same name leaves it alone.
            if (info.TriggerTableName != tableName) {
                info.TriggerText = RenameTriggerTable(d, info.TriggerText, tableName);
                info.TriggerTableName = tableName;
            }
            AddScriptStatement(script, FSequence.get(), 68, false, {}, true, false, info.TriggerName,
                               StatementWithoutTerminator(info.TriggerText));
            if (info.CreateProcedure && !info.ProcedureName.isEmpty())
                AddScriptStatement(script, FSequence.get(), 58, false, {}, true, false, info.ProcedureName,
                                   StatementWithoutTerminator(info.ProcedureText));
        }
        // The table gets a plain pointer to the frame's sequence. Whoever uses the table detaches
        // or clears it afterwards.
        t->SetAttachedSequence(FSequence.get());
    } catch (const std::exception& error) {
        ShowError(error);
    }
    return t;
}

// Returns the edited column's index in the table, or -1 for a cancelled edit or a missing row,
// table or database. The row is found by its trimmed name, which has to match exactly, and its
// place and extra settings go to the column editor.
int TfrmIBCreateTable::EditField(TIFTable* table, const QString& fieldName, int, TMetaDatabase* database)
{
    TcxTreeListNode* row = nullptr;
    for (int i = 0; i < tlField->Count() && !row; ++i)
        if (tlField->Items(i)->Texts(tlFieldName->ItemIndex()).trimmed() == fieldName)
            row = tlField->Items(i);
    TNewTableRow* data = RowData(row);
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (!data || !table || !db)
        return -1;
    // The key list goes in with the present key columns and comes back as the editor left it. It
    // is then written to the table's key, or the key is deleted when the list is empty;
    // UpdateKeyAfterEdit reads the result from the table.
    FillKeyFields(data->Info.PrimaryKeyFields);
    const int position = tlField->indexOfTopLevelItem(row);
    table->SetAttachedSequence(nullptr);
    const int result = EditNewTableColumn(table, fieldName, db, position, &data->Info, FTypedType);
    if (result == -1)
        return -1;
    if (!data->Info.PrimaryKeyFields.isEmpty()) {
        SetPrimaryKey(table, data->Info.PrimaryKeyFields);
    } else if (TIFPrimary* key = table->GetPrimaryKey()) {
        delete key;
    }
    return result;
}

void TfrmIBCreateTable::ApplyTable(TIFTable* table)
{
    // The destructor runs on every way out, also when ETransactionRollback is thrown. It detaches
    // the frame's sequence before the caller frees the table and leaves both sequences empty, so a
    // failed attempt leaves no statements for the next.
    struct TEmpty {
        TIFTable* Table;
        TIFCompileSequence* Sequence;
        ~TEmpty()
        {
            Table->SetAttachedSequence(nullptr);
            Table->GetCompileSequence()->Clear();
            Sequence->Clear();
        }
    } empty{table, FSequence.get()};
    TIFDatabase* source = SourceOf(GetDatabase());
    const TCompileExecutorHook& runner = CompileExecutorHook();
    if (!runner || !source)
        throw ETransactionRollback();
    // Called for its effect on the table's compile sequence, which the runner takes next; the
    // returned value is not used. The runner works on the source database, as the project is just
    // a model. A refused or failed run becomes ETransactionRollback, which CreateTable turns into
    // false without a message.
    table->GetChangesSQL();
    if (!runner(nullptr, table->GetCompileSequence(), source, SuccessCompileSetting(), 0, 0, true))
        throw ETransactionRollback();
}

// Lists the generators of the autoincrement columns and returns their number. AfterTableCreated
// uses the number to decide whether the explorer's generators need a refresh.
int TfrmIBCreateTable::GetGeneratorNames(QStringList& list) const
{
    list.clear();
    for (int i = 0; i < tlField->Count(); ++i)
        if (TNewTableRow* data = RowData(tlField->Items(i));
            data && data->Info.Autoincrement && !data->Info.GeneratorName.isEmpty())
            list << data->Info.GeneratorName;
    return int(list.size());
}

int TfrmIBCreateTable::GetProcedureNames(QStringList& list) const
{
    list.clear();
    for (int i = 0; i < tlField->Count(); ++i)
        if (TNewTableRow* data = RowData(tlField->Items(i)); data && data->Info.Autoincrement &&
                                                             data->Info.CreateProcedure &&
                                                             !data->Info.ProcedureName.isEmpty())
            list << data->Info.ProcedureName;
    return int(list.size());
}

void TfrmIBCreateTable::KeyCellClicked(TcxTreeListNode* row)
{
    const QString type = row ? row->Texts(tlFieldType->ItemIndex()) : QString();
    // Array and BLOB columns cannot be part of a primary key, so a click on their key cell does
    // nothing. The test reads the type cell's text, where a bracket marks an array.
    if (type.contains(QLatin1Char('[')) || type.contains(QStringLiteral("BLOB"), Qt::CaseInsensitive))
        return;
    TfrmBaseCreateTable::KeyCellClicked(row);
}

void TfrmIBCreateTable::FieldEditing(TcxTreeListNode* row, TcxTreeListColumn* column, bool& allow)
{
    TfrmBaseCreateTable::FieldEditing(row, column, allow);
    if (column == tlFieldType) {
        // Types are chosen in the column editor: editing the cell opens it on the row.
        allow = false;
        // The base call above has already turned a placeholder into a real row, so the type cell
        // of the placeholder opens the column editor too.
        if (row && RowData(row))
            QueueTypeEditor(row);
    }
    // Kept for FieldEdited, which puts this name back when the new one is empty or refused.
    if (column == tlFieldName && allow && row)
        FOldFieldName = row->Texts(tlFieldName->ItemIndex());
}

void TfrmIBCreateTable::QueueTypeEditor(TcxTreeListNode* row)
{
    if (FTypeEditorQueued)
        return;
    // One editor may be waiting or open at a time; requests that come meanwhile are dropped. The
    // flag is cleared after EditRowField returns, together with the typed text, so the next edit
    // starts with none.
    FTypeEditorQueued = true;
    // The row is remembered by its index and not by pointer, because it may be gone when the
    // queued call runs; topLevelItem then gives null or the row now at that place.
    const int index = tlField->indexOfTopLevelItem(row);
    QMetaObject::invokeMethod(
        this,
        [this, index] {
            auto* target = static_cast<TcxTreeListNode*>(tlField->topLevelItem(index));
            if (target && RowData(target))
                EditRowField(target);
            FTypeEditorQueued = false;
            FTypedType.clear();
        },
        Qt::QueuedConnection);
}

bool TfrmIBCreateTable::eventFilter(QObject* watched, QEvent* event)
{
    // Text typed on a Data Type cell opens the column editor and goes on into its type
    // list, also the keys that come before the editor shows.
    if (watched == tlField && event->type() == QEvent::KeyPress && !tlField->IsEditing() &&
        tlField->currentColumn() == tlFieldType->ItemIndex()) {
        auto* key = static_cast<QKeyEvent*>(event);
        const QString text = key->text();
        const bool typed =
            !text.isEmpty() && text.at(0).isPrint() && !text.at(0).isSpace() &&
            !(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier));
        // The keys are collected and the editor is asked for once: typing "va" quickly gives one
        // editor and the text "va". On the placeholder the key goes to the base class, where the
        // normal start of an edit makes the row real first.
        if (typed && RowData(tlField->FocusedNode())) {
            FTypedType += text;
            QueueTypeEditor(tlField->FocusedNode());
            return true;
        }
    }
    return TfrmBaseCreateTable::eventFilter(watched, event);
}

void TfrmIBCreateTable::FieldEdited(TcxTreeListNode* row, TcxTreeListColumn* column, const QString&,
                                    const QString& newText)
{
    TNewTableRow* data = RowData(row);
    if (!data || !data->Field)
        return;
    if (column == tlFieldName) {
        QString name = newText.trimmed();
        if (IsCapitalizing(GetIBDatabase()))
            name = name.toUpper();
        bool accepted = !name.isEmpty();
        if (accepted) {
            // Unique among the other rows; the user is asked before a generated name is taken.
            auto takenByOther = [&](const QString& candidate) {
                for (int i = 0; i < tlField->Count(); ++i)
                    if (tlField->Items(i) != row &&
                        tlField->Items(i)->Texts(tlFieldName->ItemIndex()).trimmed() == candidate)
                        return true;
                return false;
            };
            // If another row has the name, the first free numbered one is offered: renaming a
            // column to ID next to an existing ID proposes ID1. When no question handler is set,
            // the proposal is taken without asking; when the user declines, the old name returns.
            if (takenByOther(name)) {
                QString unique = name;
                for (int n = 1; takenByOther(unique); ++n)
                    unique = name + QString::number(n);
                const auto& ask = NewObjectNameQuestion();
                QString text = Loc("sParamNameExists",
                                   "%s named %s already exists.\r\nGenerate the unique name automatically?");
                // Each pass replaces the first %s still in the text, so the kind fills the first
                // and the name the second.
                for (const QString& part : {Loc("sColumnKind", "Column"), name})
                    if (const qsizetype at = text.indexOf(QStringLiteral("%s")); at >= 0)
                        text.replace(at, 2, part);
                accepted = !ask || ask(text);
                name = unique;
            }
        }
        row->SetTexts(tlFieldName->ItemIndex(), accepted ? name : FOldFieldName);
    }
    ReadRowIntoField(row);
}

// The silent mode answers from the edits and the row count alone, so it can run on each keystroke
// to enable OK. With messages it also refreshes the table names from the server and checks the new
// name against them. FailAt leaves by an exception, which the handler below shows before returning
// false.
bool TfrmIBCreateTable::Validate(bool showMessages)
{
    try {
        QString name = edTable->text().trimmed();
        if (name.isEmpty()) {
            if (!showMessages)
                return false;
            FailAt(tsTable, edTable, laTable->text());
        }
        if (showMessages) {
            TIFDatabase* source = SourceOf(GetDatabase());
            auto* tables = source ? qobject_cast<TMetaItemsCollection*>(source->GetObjectCollection(ifobTable))
                                  : nullptr;
            // Behind the waiting panel over the frame, with Cancel: a silent server holds
            // neither the dialog nor its buttons.
            if (source && tables && source->GetConnected() &&
                !RunCancellableModelWork(
                    source, [&] { tables->RefreshNames(); }, this, 300))
                return false;
            const bool accepted = CheckNewObjectName(name, ifobTable, tables, nullptr, true);
            if (!accepted)
                FailAt(tsTable, edTable, laTable->text());
            // Puts the trimmed name back into the edit, so that what BuildTable reads is what was
            // checked.
            edTable->setText(name);
        }
        if (rbExternal->isChecked() && edExternal->text().trimmed().isEmpty() &&
            feExternal->text().trimmed().isEmpty()) {
            if (!showMessages)
                return false;
            // The focus has to go to the file edit that is visible for this kind of connection.
            FailAt(tsTable, edExternal->isVisible() ? edExternal : feExternal, laExternal->text());
        }
        if (tlField->Count() < 2) {
            if (!showMessages)
                return false;
            FailAt(tsFields, tlField, tsFields->Caption());
        }
        return true;
    } catch (const std::exception& error) {
        ShowError(error);
        return false;
    }
}

// ---- The window

TfmBaseNewTable::TfmBaseNewTable(QWidget* parent) : TfmBaseDBDependTool(parent)
{
    setObjectName(QStringLiteral("fmNewTable"));
    resize(596, 450);
    setMinimumSize(366, 376);
    ngFields = NavBar()->AddGroup(QStringLiteral("ngFields"), Loc("sFieldsGroup", "Fields"));
    aNewField = ObjectActions()->Add(QStringLiteral("aNewField"), Loc("sNewField", "New field"), scNone, 66);
    aEditField = ObjectActions()->Add(QStringLiteral("aEditField"), Loc("sEditField", "Edit field"), scNone, 67);
    aDeleteField = ObjectActions()->Add(QStringLiteral("aDeleteField"), Loc("sDeleteField", "Delete field"), scNone, 68);
    const std::pair<const char*, TAction*> items[] = {
        {"nbiAdd", aNewField}, {"nbiEdit", aEditField}, {"nbiDelete", aDeleteField}};
    for (const auto& [name, action] : items) {
        action->SetCategory(QStringLiteral("Fields"));
        TNavBarItem* item = NavBar()->AddItem(QString::fromLatin1(name), action->Caption());
        SetNavBarItemAction(item, action);
        ngFields->AddLink(item);
    }
    // The window's actions pass on to the frame's actions of the same name, so both ways run the
    // same code. The frame is placed after this constructor, hence the test for it.
    aNewField->OnExecute = [this](TAction*) {
        if (FFrame)
            FFrame->aNewField->trigger();
    };
    aEditField->OnExecute = [this](TAction*) {
        if (FFrame)
            FFrame->aEditField->trigger();
    };
    aDeleteField->OnExecute = [this](TAction*) {
        if (FFrame)
            FFrame->aDeleteField->trigger();
    };
    CompileAction()->OnExecute = [this](TAction*) {
        if (!HasVisualState(vsClosing))
            aCompileExecute();
    };
}

TfmBaseNewTable::~TfmBaseNewTable()
{
    // The callback holds this window. The frame, as a child widget, is destroyed later than this
    // part of the window, and a page change at that point would call UpdateFieldsGroup on an
    // object already gone.
    if (FFrame)
        FFrame->OnPageChange = nullptr;
}

// Must be called from the constructor of the class that overrides CreateFrame: during the base
// constructor the call would not reach the override.
void TfmBaseNewTable::PlaceFrame()
{
    FFrame = CreateFrame();
    auto* box = Unpadded(new QVBoxLayout(ClientPanel()));
    box->addWidget(FFrame);
    FFrame->pcTableInfo->SetActivePage(FFrame->tsTable);
    FFrame->AttachPopupMenu();
    FFrame->OnPageChange = [this](TfrmBaseCreateTable*) { UpdateFieldsGroup(); };
    FFrame->ApplyAppearance();
    UpdateFieldsGroup();
    SetObjectName(Loc("sNewTableCapt", "New Table"));
    UpdateCaption();
}

QString TfmBaseNewTable::ColumnWidthsKey() const
{
    const QString root = GetStorageRoot();
    const QString section = GetStorageSection(0);
    if (root.isEmpty() || section.isEmpty())
        return {};
    return root + QLatin1Char('\\') + section + QStringLiteral("\\ListView");
}

void TfmBaseNewTable::RestoreColumnWidths()
{
    const QString key = ColumnWidthsKey();
    // Widths are restored once. SetDatabase calls this each time, so if the frame or the key is
    // not ready it is tried again, but a later change of database does not undo widths the user
    // has set since.
    if (FWidthsRestored || !FFrame || key.isEmpty())
        return;
    FWidthsRestored = true;
    // Starts with zeros, which SetColumnWidths skips, so a missing registry value leaves the
    // default widths. The number passed along is the last index: 7 for the eight columns of the
    // InterBase/Firebird frame.
    std::vector<int32_t> widths(size_t(FFrame->tlField->ColumnCount()), 0);
    ReadIntArrayFromRegistry(widths, int32_t(widths.size()) - 1, HKEY_CURRENT_USER, ',', QStringLiteral("ColWidths"),
                             key);
    FFrame->SetColumnWidths(std::vector<int>(widths.begin(), widths.end()));
}

void TfmBaseNewTable::FormDestroy()
{
    const QString key = ColumnWidthsKey();
    if (FFrame && !key.isEmpty()) {
        const std::vector<int> widths = FFrame->GetColumnWidths();
        WriteIntArrayToRegistry(std::vector<int32_t>(widths.begin(), widths.end()), int32_t(widths.size()) - 1,
                                HKEY_CURRENT_USER, ',', QStringLiteral("ColWidths"), key);
    }
    TfmBaseDBDependTool::FormDestroy();
    TMetaDatabase* database = SourceOf(GetDatabase());
    // The table editor opens once this window is going away, and just when a table was created,
    // the caller asked for the editor and the connection still stands. The name is read from the
    // frame, which has to exist until then.
    if (FOpenEditor && FCreated && database && database->GetConnected() && FFrame) {
        TObjectRequest request;
        request.Database = database;
        request.Name = FFrame->GetTableName().trimmed();
        CallCreator(creators::kEditTable, request);
    }
}

void TfmBaseNewTable::UpdateCaption()
{
    setWindowTitle(CaptionWithAlias(Loc("sNewTableCapt", "New Table"), GetDatabase()));
    TfmBaseDBDependTool::UpdateCaption();
}

QString TfmBaseNewTable::GetObjectName() const
{
    return Loc("sNewTableCapt", "New Table");
}

QString TfmBaseNewTable::GetWindowText() const
{
    return Loc("sNewTableCapt", "New Table");
}

void TfmBaseNewTable::SetDatabase(TMetaDatabase* database)
{
    // Null is ignored, so the window keeps the database it has.
    if (!database)
        return;
    TfmBaseDBDependTool::SetDatabase(database);
    if (FFrame)
        FFrame->SetDatabase(database);
    RestoreColumnWidths();
    UpdateCaption();
}

bool TfmBaseNewTable::GetModifiedState() const
{
    return FFrame && !FCreated && FFrame->IsComplete();
}

void TfmBaseNewTable::UpdateFieldsGroup()
{
    ngFields->SetVisible(FFrame && FFrame->pcTableInfo->ActivePage() == FFrame->tsFields);
}

void TfmBaseNewTable::ObjectActionsUpdate()
{
    TfmBaseDBDependTool::ObjectActionsUpdate();
    aNewField->setEnabled(FFrame != nullptr);
    const bool field = FFrame && FFrame->FocusedRowHasField();
    aEditField->setEnabled(field);
    aDeleteField->setEnabled(field);
}

bool TfmBaseNewTable::Compile()
{
    // Reset first, so that a failed attempt does not leave an earlier success standing. FCreated
    // decides whether closing asks to save and whether the editor opens afterwards.
    FCreated = false;
    try {
        FCreated = FFrame && FFrame->CreateTable();
    } catch (const std::exception& error) {
        ErrorMessage(QString::fromUtf8(error.what()));
    }
    return FCreated;
}

bool TfmBaseNewTable::aCompileExecute()
{
    if (!FFrame || !FFrame->Validate(true) || !Compile())
        return false;
    TMetaDatabase* database = SourceOf(GetDatabase());
    if (database && database->GetConnected()) {
        AfterTableCreated();
        // The close is queued so that the window does not close inside its own action handler. As
        // FCreated is set by then, FormCloseQuery lets it pass without asking.
        QMetaObject::invokeMethod(this, [this] { close(); }, Qt::QueuedConnection);
    }
    return true;
}

void TfmBaseNewTable::AfterTableCreated()
{
    if (IExplorerWindow* explorer = GetExplorerWindow())
        explorer->RefreshObjects(ogTables, SourceOf(GetDatabase()), false, false, true, false);
}

void TfmBaseNewTable::SetNewTableName(const QString& name, bool openEditor)
{
    FOpenEditor = openEditor;
    if (FFrame)
        FFrame->SetObjectName(name);
}

bool TfmBaseNewTable::FormCloseQuery()
{
    if (!TfmBaseDBDependTool::FormCloseQuery())
        return false;
    // A table already created, or input not complete enough to create one, closes without a
    // question. With Yes the window closes just when the table was created; otherwise it stays
    // open with the input, as it does with Cancel.
    if (FCreated || !FFrame || !FFrame->IsComplete())
        return true;
    switch (ConfirmYesNoCancel(Loc("sSaveChanges", "Save changes?"))) {
    case mrYes:
        return aCompileExecute();
    case mrNo:
        return true;
    default:
        return false;
    }
}

TfmIBNewTable::TfmIBNewTable(QWidget* parent) : TfmBaseNewTable(parent)
{
    setObjectName(QStringLiteral("fmIBNewTable"));
    PlaceFrame();
}

TfrmBaseCreateTable* TfmIBNewTable::CreateFrame()
{
    return new TfrmIBCreateTable(nullptr);
}

void TfmIBNewTable::InitHelpContext()
{
    HelpContext = 5420;
}

void TfmIBNewTable::AfterTableCreated()
{
    IExplorerWindow* explorer = GetExplorerWindow();
    TMetaDatabase* database = SourceOf(GetDatabase());
    auto* frame = qobject_cast<TfrmIBCreateTable*>(FFrame);
    if (!explorer || !database || !frame)
        return;
    // Domains are refreshed along with the tables. Generators and procedures are read again just
    // when the rows asked for some, which spares needless refreshes.
    explorer->RefreshObjects(ogTables, database, false, false, true, false);
    explorer->RefreshObjects(ogDomains, database, false, false, true, false);
    QStringList names;
    if (frame->GetGeneratorNames(names) > 0)
        explorer->RefreshObjects(ogGenerators, database, false, false, true, false);
    if (frame->GetProcedureNames(names) > 0)
        explorer->RefreshObjects(ogProcedures, database, false, false, true, false);
}

// ---- The modal dialog

TfmBaseNewTableModal::TfmBaseNewTableModal(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmBaseNewTableModal"));
    setSizeGripEnabled(true);
    resize(524, 407);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(8, 8, 8, 8);
    OkCancelFrame = Named("OkCancelFrame", CreateForm<TOkCancelFrame>(this));
    OkCancelFrame->buOK->setText(Loc("sOkButton", "&OK"));
    // No button is the default, so Enter in an edit or a grid cell does not end the dialog. The
    // buttons take no focus either, which means a click on OK leaves a cell editor open;
    // CreateTable and EditRowField move the focus themselves to post its text.
    for (QPushButton* button : OkCancelFrame->findChildren<QPushButton*>()) {
        button->setAutoDefault(false);
        button->setDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
    }
    box->addWidget(OkCancelFrame);
    aReady = new TAction(this, QStringLiteral("aReady"));
    aReady->SetCaption(Loc("sOkButton", "&OK"));
    UpdateCaption();
}

TfmBaseNewTableModal::~TfmBaseNewTableModal()
{
    // Freeing the frame clears its rows, and the row and selection signals would call
    // BaseActionsUpdate on a dialog being destroyed. The connections are cut first, then the frame
    // is deleted here and not later with the other children.
    if (FFrame) {
        FFrame->tlField->OnSelectionChanged = nullptr;
        FFrame->tlField->model()->disconnect(this);
        FFrame->edTable->disconnect(this);
    }
    delete FFrame;
    FFrame = nullptr;
}

void TfmBaseNewTableModal::PlaceFrame()
{
    FFrame = CreateFrame();
    FFrame->setParent(this);
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, FFrame, 1);
    FFrame->AttachPopupMenu();
    FFrame->pcTableInfo->SetActivePage(FFrame->tsTable);
    // A typed name, a changed selection and rows added or removed can each change whether the
    // input is complete, so each of them updates the OK button.
    connect(FFrame->edTable, &QLineEdit::textChanged, this, [this] { BaseActionsUpdate(); });
    FFrame->tlField->OnSelectionChanged = [this](TcxTreeList*) { BaseActionsUpdate(); };
    connect(FFrame->tlField->model(), &QAbstractItemModel::rowsInserted, this, [this] { BaseActionsUpdate(); });
    connect(FFrame->tlField->model(), &QAbstractItemModel::rowsRemoved, this, [this] { BaseActionsUpdate(); });
    BaseActionsUpdate();
}

void TfmBaseNewTableModal::BaseActionsUpdate()
{
    aReady->setEnabled(FFrame && FFrame->Validate(false));
    OkCancelFrame->buOK->setEnabled(aReady->isEnabled());
}

QString TfmBaseNewTableModal::GetStorageSection(int) const
{
    return QStringLiteral("NewTableModalEditor");
}

void TfmBaseNewTableModal::SetDatabase(TMetaDatabase* database)
{
    if (FDatabase == database)
        return;
    FDatabase = database;
    if (FFrame)
        FFrame->SetDatabase(database);
}

void TfmBaseNewTableModal::UpdateCaption()
{
    setWindowTitle(CaptionWithAlias(Loc("sNewTableCapt", "New Table"), FDatabase));
}

bool TfmBaseNewTableModal::Execute(TMetaDatabase* database, QString& name)
{
    // The database has to be set before the name, and the frame must already be placed. The
    // caller's name is changed just when the dialog is accepted, to the trimmed name the table was
    // created with.
    SetDatabase(database);
    FFrame->SetObjectName(name);
    UpdateCaption();
    BaseActionsUpdate();
    if (exec() != QDialog::Accepted)
        return false;
    name = FFrame->GetTableName().trimmed();
    return true;
}

void TfmBaseNewTableModal::done(int result)
{
    if (!FFrame) {
        TfmDialog::done(result);
        return;
    }
    // An end asked for while one runs (its check waits for the server) is dropped.
    if (FEnding)
        return;
    // The flag goes back to false however the method is left, also by an exception, so a failed
    // attempt does not block the next one.
    const QScopedValueRollback<bool> ending(FEnding, true);
    // The table is created while the dialog is still open. If no result comes back, because the
    // input was refused or creation failed, the dialog stays open with its content; otherwise it
    // ends with the result returned.
    const std::optional<int> end = NewObjectDialogEnd(
        result, FFrame->Validate(false), [this] { return FFrame->Validate(true) && FFrame->CreateTable(); },
        [this] { return FFrame->CreateTable(); });
    if (end)
        TfmDialog::done(*end);
}

TfmIBNewTableModal::TfmIBNewTableModal(QWidget* parent) : TfmBaseNewTableModal(parent)
{
    setObjectName(QStringLiteral("fmIBNewTableModal"));
    PlaceFrame();
}

TfrmBaseCreateTable* TfmIBNewTableModal::CreateFrame()
{
    auto* frame = new TfrmIBCreateTable(nullptr);
    frame->ApplyAppearance();
    return frame;
}

// ---- Entry points

QString ProposeNewTableName(TMetaDatabase* database, const QString& given, bool upperCase)
{
    // An empty name falls back to the name template of the settings and then to NEW_TABLE.
    // Capitals are applied just when the caller asks for them and the database capitalizes names:
    // the window asks for them, the modal dialog does not.
    auto* db = SourceOf(database);
    QString name = given.trimmed();
    if (name.isEmpty()) {
        TIBAppSettings* settings = GetAppSettings();
        name = settings ? QString::fromUtf8(settings->GetObjectNameTemplate(ogTables)) : QString();
        if (name.isEmpty())
            name = QStringLiteral("NEW_TABLE");
    }
    if (upperCase && db && db->IsCapitalizingNames())
        name = name.toUpper();
    // Without a connection there are no names to compare with, so the proposal is returned
    // unchecked.
    if (!db || !db->GetConnected())
        return name;
    // With Cancel: a silent server leaves the name as proposed.
    if (auto* tables =
            qobject_cast<TMetaNamedItemCollection*>(db->GetObjectCollection(ifobTable))) {
        // The work runs on a copy that is taken over just after success. The names are refreshed
        // first, so that uniqueness is judged on the server's present tables.
        QString unique = name;
        if (RunCancellableModelWork(db, [&] {
                if (auto* refreshable = qobject_cast<TRefreshableMetaCollection*>(tables))
                    refreshable->RefreshNames();
                unique = MakeUniqueItemName(tables, unique);
            }))
            name = unique;
    }
    return name;
}

// Returns null for a database that is not a TIFDatabase, and when setting the database or the name
// throws; the window is then deleted before it is shown.
TfmBaseNewTable* ShowNewTable(TMetaDatabase* database, const QString& name, bool openEditor)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (!db)
        return nullptr;
    auto* window = CreateForm<TfmIBNewTable>(nullptr);
    try {
        window->SetDatabase(database);
        window->SetNewTableName(ProposeNewTableName(database, name, true), openEditor);
    } catch (...) {
        // Connecting was declined or failed.
        delete window;
        return nullptr;
    }
    ShowEditorWindow(window);
    return window;
}

TfmBaseNewTable* NewTable(TMetaDatabase* database)
{
    return ShowNewTable(database, QString(), true);
}

// The proposed name is stored in the caller's string before the dialog opens, so it stands there
// after a cancel too. The result is true just when the table was created.
bool NewTableModal(TMetaDatabase* database, QString& name)
{
    if (!qobject_cast<TIFDatabase*>(database))
        return false;
    name = ProposeNewTableName(database, name, false);
    std::unique_ptr<TfmIBNewTableModal> dialog(CreateForm<TfmIBNewTableModal>(GetMainForm()));
    return dialog->Execute(database, name);
}

void InstallNewTableEditors()
{
    // This creator takes a request and reports through Changed whether a window was opened; the
    // next one gets the bare database instead. RemoveNewTableEditors has to list the same three
    // names, so a creator added here must be added there.
    RegisterFormCreator(creators::kNewTable, [](TObjectRequest& request) -> QObject* {
        TfmBaseNewTable* window = NewTable(request.Database);
        request.Changed = window != nullptr;
        return window;
    });
    RegisterFormCreator(creators::kOpenNewTable,
                        [](QObject* database) -> QObject* { return NewTable(qobject_cast<TMetaDatabase*>(database)); });
    RegisterNewObjectModal(creators::kNewTableModal, NewTableModal);
}

void RemoveNewTableEditors()
{
    for (const QString* name : {&creators::kNewTable.Name, &creators::kOpenNewTable, &creators::kNewTableModal.Name})
        UnregisterFormCreator(*name);
}

} // namespace harlock
