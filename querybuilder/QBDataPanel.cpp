/*
 * Shows the fields a statement writes as pairs of source and value, with a link below to the query
 * that may supply the data. Reload fills the grid from the parser's fields without raising events.
 * User edits, drops and deletions go through the grid's own methods, which report them by
 * callbacks and do not write to the parser. The grid keeps one row with an empty source at its end
 * for the next entry, and loading and dropping rely on that row. The link works on the parser's
 * Values directly, attaching, opening or removing the subquery.
 */
#include "querybuilder/QBDataPanel.h"

#include "foundation/util/Exception.h"
#include "querybuilder/QBDialogs.h"
#include "querybuilder/QBFloatPanel.h"
#include "sqlparse/qb/QBParser.h"
#include "widgets/core/Controls.h"
#include "widgets/core/DragRegistry.h"
#include "widgets/treelist/TreeList.h"

#include <QComboBox>
#include <QHeaderView>
#include <QMenu>
#include <QMouseEvent>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace harlock {

namespace {

constexpr int kSourceColumn = 0;
constexpr int kValueColumn = 1;
// The source a row had when its edit began.
constexpr int kRememberedRole = Qt::UserRole + 1;

// The drop-down of target fields in the first column.
class TSourceDelegate : public QStyledItemDelegate {
public:
    // The grid is also the parent object, so Qt deletes the delegate with it and FGrid stays valid
    // for the delegate's life.
    TSourceDelegate(TQBDataGrid* grid) : QStyledItemDelegate(grid), FGrid(grid) {}
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        if (index.column() != kSourceColumn)
            return QStyledItemDelegate::createEditor(parent, option, index);
        auto* combo = new QComboBox(parent);
        // The empty entry lets a source be cleared, which makes SetSource drop the row.
        combo->addItem(QString());
        combo->addItems(FGrid->FieldNames);
        return combo;
    }
    void setEditorData(QWidget* editor, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor))
            combo->setCurrentText(index.data().toString());
        else
            QStyledItemDelegate::setEditorData(editor, index);
    }
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override
    {
        if (auto* combo = qobject_cast<QComboBox*>(editor)) {
            // The edit goes to the grid rather than to the model, so that duplicates are refused
            // and the callbacks run. SetSource may delete the row, so the index is read before the
            // call and not used after it.
            const int row = index.row();
            FGrid->SetSource(row, combo->currentText());
            return;
        }
        // An editor that is not a line edit has no text to read here, so the cell's present text
        // is written back.
        FGrid->SetValue(index.row(), qobject_cast<QLineEdit*>(editor) ? qobject_cast<QLineEdit*>(editor)->text()
                                                                      : index.data().toString());
        (void)model;
    }

private:
    TQBDataGrid* FGrid;
};

} // namespace

// ---------------------------------------------------------------------------
// The link

TQBQueryLabel::TQBQueryLabel(QWidget* parent) : QLabel(parent), FMenu(new QMenu(this))
{
    QFont font(QStringLiteral("Arial"));
    font.setBold(true);
    font.setUnderline(true);
    setFont(font);
    QPalette pal = palette();
    pal.setColor(QPalette::WindowText, QColor(0, 0, 128));
    setPalette(pal);
    setCursor(Qt::PointingHandCursor);
    SetFullText(QString());
}

QString TQBQueryLabel::Displayed(const QString& text)
{
    // The label is sized to its text, so an empty one is padded with 64 spaces to leave something
    // to click.
    if (text.isEmpty())
        return QString(64, u' ');
    QString shown = text;
    // Each line break character becomes one space, so the length does not change before the cut. A
    // text of 75 characters ends as 60 plus three dots, 63 in all; one of exactly 60 is left
    // whole.
    shown.replace(u'\r', u' ').replace(u'\n', u' ');
    if (shown.size() > 60)
        shown = shown.left(60) + QStringLiteral("...");
    return shown;
}

void TQBQueryLabel::SetFullText(const QString& text)
{
    // The uncut text is kept apart from what the label shows. The size is adjusted by hand because
    // the panel places the label with move and not through a layout.
    FFullText = text;
    setText(Displayed(text));
    adjustSize();
}

void TQBQueryLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && OnLeftClick) {
        OnLeftClick();
    } else if (event->button() == Qt::RightButton) {
        // The menu is rebuilt on each right click, so its entries fit the current state. If the
        // handler adds none, nothing pops up.
        FMenu->clear();
        if (OnFillMenu)
            OnFillMenu(FMenu);
        if (!FMenu->isEmpty())
            FMenu->popup(event->globalPosition().toPoint());
    }
}

// ---------------------------------------------------------------------------
// The grid

TQBDataGrid::TQBDataGrid(QWidget* parent) : QWidget(parent)
{
    if (!parent)
        throw Exception(QStringLiteral("Invalid parent for DataGrid"));
    auto* layout = Unpadded(new QVBoxLayout(this));
    FList = new TcxTreeList(this, QStringLiteral("DataGrid"));
    FList->setRootIsDecorated(false);
    FList->setFrameShape(QFrame::NoFrame);
    FList->CreateColumn(tr("Source field name"));
    FList->CreateColumn(tr("Value of field"));
    FList->header()->setDefaultAlignment(Qt::AlignCenter);
    FList->header()->setSectionResizeMode(QHeaderView::Stretch);
    FList->setItemDelegate(new TSourceDelegate(this));
    FList->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                           | QAbstractItemView::SelectedClicked);
    layout->addWidget(FList);
    // Sets up the empty last row from the start; LoadField and DropField take the last row without
    // checking that there is one.
    AppendEmpty();
    auto* menu = new QMenu(FList);
    menu->addAction(tr("Delete current row"), this, [this] {
        if (TcxTreeListNode* node = FList->FocusedNode())
            DeleteRow(node->Index());
    });
    // Attached to the viewport, so drop positions are in the coordinates that itemAt expects.
    FDragTarget = new TDragTarget(FList->viewport());
    FDragTarget->OnDragOver = [](QObject*, QObject* source, const QPoint&, TDragState state, bool& accept) {
        auto* area = qobject_cast<TQBWorkArea*>(source);
        // Accepts a drag just when it comes from a work area and carries a field row; leaving the
        // grid withdraws the acceptance.
        accept = state != dsDragLeave && area && area->DraggedRow() && area->DraggedRow()->RowKind == qrkField;
    };
    FDragTarget->OnDragDrop = [this](QObject*, QObject* source, const QPoint& pos) {
        auto* area = qobject_cast<TQBWorkArea*>(source);
        const TQBListItem* row = area ? area->DraggedRow() : nullptr;
        if (!row)
            return;
        const auto* node = static_cast<TcxTreeListNode*>(FList->itemAt(pos));
        // A drop below the last row finds no node and passes -1, which DropField treats as a new
        // entry.
        DropField(row->Box()->Alias(), row->Name, node ? node->Index() : -1);
    };
    FList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FList, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& at) { menu->popup(FList->viewport()->mapToGlobal(at)); });
}

int TQBDataGrid::RowCount() const
{
    return FList->Count();
}

TcxTreeListNode* TQBDataGrid::Row(int row) const
{
    // Null for an index out of range; Source and Value turn that into an empty string, and the
    // edit methods return without effect.
    return row >= 0 && row < FList->Count() ? FList->Items(row) : nullptr;
}

QString TQBDataGrid::Source(int row) const
{
    TcxTreeListNode* node = Row(row);
    return node ? node->Texts(kSourceColumn) : QString();
}

QString TQBDataGrid::Value(int row) const
{
    TcxTreeListNode* node = Row(row);
    return node ? node->Texts(kValueColumn) : QString();
}

TcxTreeListNode* TQBDataGrid::AppendEmpty()
{
    TcxTreeListNode* node = FList->Add();
    // Tree items are not editable by default, so without this flag no editor would open in the
    // row.
    node->setFlags(node->flags() | Qt::ItemIsEditable);
    node->SetTexts(kSourceColumn, QString());
    node->SetTexts(kValueColumn, QString());
    return node;
}

bool TQBDataGrid::HeldElsewhere(const QString& source, const TcxTreeListNode* except) const
{
    // The comparison ignores case, so T.A and t.a count as the same source. The row being edited
    // is passed as the exception, otherwise its own text would be found.
    for (int i = 0; i < FList->Count(); ++i)
        if (FList->Items(i) != except && FList->Items(i)->Texts(kSourceColumn).compare(source, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Runs after each edit that may empty or fill a source. The loop goes backwards so that deleting a
// row does not shift those still to be visited, and it starts before the last row, which may be
// empty. Sources A, empty, B become A, B and a new empty row.
void TQBDataGrid::KeepInvariant()
{
    // No row but the last has an empty source; the last row is empty.
    for (int i = FList->Count() - 2; i >= 0; --i)
        if (FList->Items(i)->Texts(kSourceColumn).trimmed().isEmpty())
            delete FList->Items(i);
    if (FList->Count() == 0 || !FList->Items(FList->Count() - 1)->Texts(kSourceColumn).trimmed().isEmpty())
        AppendEmpty();
}

void TQBDataGrid::SetSource(int row, const QString& source)
{
    TcxTreeListNode* node = Row(row);
    if (!node)
        return;
    // Both texts are read before the cell changes, since OnRemoveField needs the former source.
    const QString remembered = node->Texts(kSourceColumn);
    const QString value = node->Texts(kValueColumn);
    if (source == remembered && !remembered.isEmpty())
        return;
    if (!source.trimmed().isEmpty() && HeldElsewhere(source, node))
        return; // the cell keeps its former source
    node->SetTexts(kSourceColumn, source);
    // A change is reported as removal, then addition, then value. T.A to T.B with value 5 calls
    // OnRemoveField for T.A, OnAddField for T.B and OnValueChanged with 5. Clearing the source
    // reports just the removal.
    if (!remembered.trimmed().isEmpty() && OnRemoveField)
        OnRemoveField(remembered, value, true);
    if (!source.trimmed().isEmpty() && OnAddField)
        OnAddField(source, value, true);
    if (OnValueChanged && !source.trimmed().isEmpty())
        OnValueChanged(source, value);
    // Comes last because it may delete the node used above.
    KeepInvariant();
}

void TQBDataGrid::SetValue(int row, const QString& value)
{
    TcxTreeListNode* node = Row(row);
    if (!node)
        return;
    node->SetTexts(kValueColumn, value);
    const QString source = node->Texts(kSourceColumn);
    // A value typed before its source is chosen stays in the grid unreported; SetSource passes it
    // on once the row has a source.
    if (OnValueChanged && !source.trimmed().isEmpty())
        OnValueChanged(source, value);
    KeepInvariant();
}

void TQBDataGrid::DeleteRow(int row)
{
    TcxTreeListNode* node = Row(row);
    // The empty row at the end cannot be deleted, as it is the place for the next entry.
    if (!node || (row == FList->Count() - 1 && node->Texts(kSourceColumn).trimmed().isEmpty()))
        return;
    const QString source = node->Texts(kSourceColumn);
    const QString value = node->Texts(kValueColumn);
    // True when no other row has this source. It is worked out while the node still exists and
    // handed to OnDeleteField. Duplicates can occur, since LoadField and DropField do not look for
    // them.
    const bool check = !HeldElsewhere(source, node);
    delete node;
    if (OnDeleteField && !source.trimmed().isEmpty())
        OnDeleteField(source, value, check);
    KeepInvariant();
}

void TQBDataGrid::LoadField(const QString& source, const QString& value)
{
    // Fills the empty last row and adds a new one behind it, so the rule holds after each field.
    // No callback runs, because the data comes from the parser.
    TcxTreeListNode* last = FList->Items(FList->Count() - 1);
    last->SetTexts(kSourceColumn, source);
    last->SetTexts(kValueColumn, value);
    AppendEmpty();
}

void TQBDataGrid::DropField(const QString& qualifier, const QString& field, int row)
{
    TcxTreeListNode* node = Row(row);
    // A drop on the last row or outside the rows fills the empty last row and appends another. A
    // drop on any other row replaces its field, so the old one is reported as removed first.
    if (!node || node == FList->Items(FList->Count() - 1)) {
        node = FList->Items(FList->Count() - 1);
        AppendEmpty();
    } else if (OnRemoveField) {
        OnRemoveField(node->Texts(kSourceColumn), node->Texts(kValueColumn), true);
    }
    const QString source = qualifier + u'.' + field;
    node->SetTexts(kSourceColumn, source);
    // The new field starts without a value; the value of a replaced field is not carried over.
    node->SetTexts(kValueColumn, QString());
    FList->SetFocusedNode(node);
    if (OnAddField)
        OnAddField(source, QString(), true);
}

void TQBDataGrid::Clear()
{
    FList->Clear();
    // The list must not stay without rows, because LoadField reads the last one.
    AppendEmpty();
}

// ---------------------------------------------------------------------------
// The panel

TQBDataPanel::TQBDataPanel(QWidget* parent) : QWidget(parent)
{
    if (!parent)
        throw Exception(QStringLiteral("Invalid parent for DataPanel"));
    auto* layout = Unpadded(new QVBoxLayout(this));
    layout->setSpacing(0);
    FGrid = new TQBDataGrid(this);
    layout->addWidget(FGrid, 1);
    FBar = new QWidget(this);
    // The bar has no layout: caption and link sit at fixed positions within this height, the link
    // at 18 below the caption at 3.
    FBar->setFixedHeight(35);
    auto* caption = new QLabel(tr("Data from query"), FBar);
    caption->move(0, 3);
    FLink = new TQBQueryLabel(FBar);
    FLink->move(10, 18);
    FLink->OnLeftClick = [this] { LinkClicked(); };
    FLink->OnFillMenu = [this](QMenu* menu) { FillLinkMenu(menu); };
    layout->addWidget(FBar);
}

void TQBDataPanel::Clear()
{
    FGrid->Clear();
    FLink->SetFullText(QString());
}

void TQBDataPanel::Reload()
{
    // Comes before the parser test, so a panel without a parser ends up empty instead of showing
    // old data.
    Clear();
    if (!FParser)
        return;
    const TQBTableDefs* tables = FParser->Tables;
    for (TQBFieldDef* field : tables->FieldsByNumber()) {
        if (!field || field->IsInputParameter() || field->GetName().trimmed().isEmpty())
            continue;
        const TQBTableDef* table = field->Table();
        // A field in a table named T gets the prefix "T."; without a table or a table name the
        // source stays unqualified.
        const QString prefix = table && !table->Name.isEmpty() ? table->Name + u'.' : QString();
        QString source;
        // For an aggregate the source is its first argument that is not itself a function: SUM(A)
        // from table T gives "T.A", while COUNT(*) gives "*" without a prefix.
        if (field->Arguments->Count() > 0 && FParser->IsAggregateName(field->Text)) {
            for (int a = 0; a < field->Arguments->Count(); ++a) {
                TQBFunctionDef* argument = field->Arguments->Items(a);
                if (argument->Kind == qikFunction)
                    continue;
                source = argument->Text == QLatin1String("*") ? argument->Text
                         : argument->Kind == qikColumn      ? prefix + argument->Text
                                                            : argument->GetName();
                break;
            }
        } else if (field->IsPlainColumn()) {
            source = prefix + field->GetName();
        } else {
            // The qualified call takes the text of the function part, even if the field class has
            // a GetText of its own.
            source = field->TQBFunctionDef::GetText();
        }
        // Loading also writes to the model here: a field without an alias gets its own name as
        // one.
        if (field->Alias.isEmpty())
            field->Alias = field->GetName();
        FGrid->LoadField(source, field->ValueText);
    }
    TQBValuesItems* values = FParser->Values;
    if (values->IsSubQuery && values->SubQuery)
        FLink->SetFullText(FlattenSQL(values->SubQuery->GetSQL()));
}

void TQBDataPanel::SetSourceQueryHidden(bool hidden)
{
    FSourceQueryHidden = hidden;
    FBar->setVisible(!hidden);
}

void TQBDataPanel::LinkClicked()
{
    if (!FParser)
        return;
    TQBValuesItems* values = FParser->Values;
    // An existing subquery is opened and nothing else happens; a new one is requested just when
    // there is none.
    if (values->IsSubQuery && values->SubQuery) {
        if (OnShowQuery)
            OnShowQuery(values->SubQuery);
        return;
    }
    if (!OnAddQuery)
        return;
    TQBSelectParser* query = OnAddQuery();
    // If no query is delivered, Values and the link stay as they were.
    if (!query)
        return;
    // The link stays blank for the new query; its statement appears with the next Reload.
    FLink->SetFullText(QString());
    values->IsSubQuery = true;
    values->SubQuery = query;
}

void TQBDataPanel::FillLinkMenu(QMenu* menu)
{
    // Returning without entries leaves the menu empty, and the label then shows no popup.
    if (!FParser || !FParser->Values->IsSubQuery || !FParser->Values->SubQuery)
        return;
    menu->addAction(tr("Delete query"), this, [this] {
        const bool yes = OnConfirm ? OnConfirm(QStringLiteral("Are you sure you want to delete query?"))
                                   : ConfirmDialog(QStringLiteral("Are you sure you want to delete query?"));
        if (!yes)
            return;
        // The pointer is taken before Values lets go of it, and OnDeleteQuery is called last, when
        // neither Values nor the link refers to the query.
        TQBSelectParser* query = FParser->Values->SubQuery;
        FParser->Values->IsSubQuery = false;
        FParser->Values->SubQuery = nullptr;
        FLink->SetFullText(QString());
        if (OnDeleteQuery)
            OnDeleteQuery(query);
    });
}

} // namespace harlock
