/*
 * Shows one query's select list as editable rows and turns each edit, drop or menu command into a
 * signal or a direct model change. The rows hold only texts, so a row finds its model column again
 * by source qualifier and output name. The usual path is: change the cell or row, raise the signal
 * so that a listener updates the parser, then reload, which deletes the rows and builds them anew.
 * A node pointer is therefore worthless after a reload. Grid and panel share one parser pointer,
 * and the last row is kept as the empty one, which much of the code relies on without checking.
 */
#include "querybuilder/QBSelectPanel.h"

#include "foundation/util/Exception.h"
#include "querybuilder/QBFloatPanel.h"
#include "settings/QBStyles.h"
#include "sqlparse/qb/QBClasses.h"
#include "sqlparse/qb/QBParser.h"
#include "widgets/core/DragRegistry.h"

#include <QApplication>
#include <QCheckBox>
#include <QDrag>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>

#include <algorithm>

namespace harlock {

namespace {

// Both the text shown and the value tested: a row counts as grouped only if its cell equals this
// exactly.
const QString kYes = QStringLiteral("Yes");

// The lowest byte is red and the third is blue, so 0xFF8000 gives red 0, green 128, blue 255.
// Higher bits are ignored.
QColor ColorOf(TColor color)
{
    return QColor(int(color & 0xFF), int((color >> 8) & 0xFF), int((color >> 16) & 0xFF));
}

// An alias of blanks counts as none, and no table gives an empty string, which LoadField reads as
// "no prefix".
QString AliasOrName(const TQBTableDef* table)
{
    if (!table)
        return QString();
    return (table->Alias.trimmed().isEmpty() ? table->Name : table->Alias).trimmed();
}

} // namespace

// ---------------------------------------------------------------------------
// The grid

TQBSelectGrid::TQBSelectGrid(QWidget* parent) : TcxTreeList(parent, QStringLiteral("SelectGrid")), FMenu(new QMenu(this))
{
    if (!parent)
        throw Exception(QStringLiteral("Invalid parent for selection grid"));
    setRootIsDecorated(false);
    setFrameShape(QFrame::NoFrame);
    SetMultiSelect(true);
    SetEditing(true);
    setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed
                    | QAbstractItemView::SelectedClicked);
    TcxTreeListColumn* source = CreateColumn(tr("Source field name"));
    source->Properties.Kind = ekComboBox;
    source->Properties.DropDownListStyle = false;
    CreateColumn(tr("Name of output field"));
    TcxTreeListColumn* aggregate = CreateColumn(tr("Aggregate"));
    aggregate->Properties.Kind = ekComboBox;
    aggregate->Properties.DropDownListStyle = false;
    TcxTreeListColumn* grouping = CreateColumn(tr("Grouping"));
    grouping->Properties.Kind = ekComboBox;
    grouping->Properties.Items = {QString(), kYes};
    header()->setDefaultAlignment(Qt::AlignCenter);
    header()->setSectionResizeMode(colSource, QHeaderView::Stretch);
    header()->setSectionResizeMode(colAlias, QHeaderView::Stretch);
    header()->setSectionResizeMode(colAggregate, QHeaderView::Fixed);
    header()->setSectionResizeMode(colGrouping, QHeaderView::Fixed);
    // Otherwise the header would stretch the Grouping column to fill the view, whatever its fixed
    // width.
    header()->setStretchLastSection(false);
    // 50 pixels, or what the caption needs in this font.
    for (int column : {colAggregate, colGrouping})
        header()->resizeSection(
            column, std::max(50, header()->fontMetrics().horizontalAdvance(Columns(column)->Caption()) + 12));
    setDragEnabled(true);
    setDragDropMode(QAbstractItemView::DragDrop);

    // A missing column becomes -1, which BeginEdit refuses.
    OnEditing = [this](TcxTreeList*, TcxTreeListNode* node, TcxTreeListColumn* column, bool& allow) {
        allow = BeginEdit(node, column ? column->ItemIndex() : -1);
    };
    OnEdited = [this](TcxTreeList*, TcxTreeListNode* node, TcxTreeListColumn* column, const QString& oldText,
                      const QString&) {
        // Ends after the editor is gone: the reload deletes the edited row.
        QMetaObject::invokeMethod(
            this, [this, node, index = column->ItemIndex(), oldText] {
                // The rows may have been rebuilt before this queued call runs. The captured
                // pointer is only compared until it is found among the current rows; if it is not
                // there, the edit is dropped.
                for (int i = 0; i < Count(); ++i)
                    if (Items(i) == node) {
                        EndEdit(node, index, oldText);
                        return;
                    }
            },
            Qt::QueuedConnection);
    };
    OnCustomDrawCell = [this](TcxTreeList*, QPainter* painter, TcxTreeListCustomDrawInfo& info) {
        DrawCell(painter, info);
    };
    // The callback is tested because the grid can exist, and change focus, before the panel has
    // set it.
    OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode*) {
        if (OnRowsChanged)
            OnRowsChanged();
    };

    FMenu->addAction(tr("Delete selected rows"), this, [this] { DeleteSelectedRows(); });
    FMenu->addAction(tr("Insert query"), this, [this] { InsertQuery(); });
    FMenu->addAction(tr("Insert CASE"), this, [this] { InsertCase(); });
    setContextMenuPolicy(Qt::CustomContextMenu);
    connect(this, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& at) { FMenu->popup(viewport()->mapToGlobal(at)); });

    FDragTarget = new TDragTarget(viewport());
    FDragTarget->OnDragOver = [this](QObject*, QObject* source, const QPoint& pos, TDragState, bool& accept) {
        DragOver(source, pos, accept);
    };
    FDragTarget->OnDragDrop = [this](QObject*, QObject* source, const QPoint& pos) { DragDrop(source, pos); };
    // LoadField, DropField and InsertQuery take Items(Count() - 1) unchecked, so the grid must
    // have a row from the start.
    AppendEmpty();
}

// Null for an index outside the rows. The text getters turn that into an empty string or false, so
// their callers need no range check.
TcxTreeListNode* TQBSelectGrid::Row(int row) const
{
    return row >= 0 && row < Count() ? Items(row) : nullptr;
}

QString TQBSelectGrid::Source(int row) const
{
    TcxTreeListNode* node = Row(row);
    return node ? node->Texts(colSource) : QString();
}

QString TQBSelectGrid::OutputName(int row) const
{
    TcxTreeListNode* node = Row(row);
    return node ? node->Texts(colAlias) : QString();
}

QString TQBSelectGrid::Aggregate(int row) const
{
    TcxTreeListNode* node = Row(row);
    return node ? node->Texts(colAggregate) : QString();
}

bool TQBSelectGrid::Grouped(int row) const
{
    TcxTreeListNode* node = Row(row);
    return node && node->Texts(colGrouping) == kYes;
}

// The row gets the edit and drag flags at once because the same node later becomes a real row when
// LoadField or DropField fills it. While it is last, startDrag refuses it.
TcxTreeListNode* TQBSelectGrid::AppendEmpty()
{
    TcxTreeListNode* node = Add();
    node->setFlags(node->flags() | Qt::ItemIsEditable | Qt::ItemIsDragEnabled);
    for (int c = colSource; c <= colGrouping; ++c)
        node->SetTexts(c, QString());
    return node;
}

// Goes by position, not by content: a last row that has been typed into still counts as the empty
// one until another is appended.
bool TQBSelectGrid::IsLastEmpty(const TcxTreeListNode* node) const
{
    return node && Count() > 0 && node == Items(Count() - 1);
}

// Leaves no row at all, not even the empty one. AppendEmpty has to follow before a column is
// loaded or dropped.
void TQBSelectGrid::ClearRows()
{
    BeginUpdate();
    Clear();
    EndUpdate();
}

// Needs the empty last row to exist. A plain column price of a table with alias o shows as
// "o.price"; SUM(price) shows the same source with SUM in the aggregate cell.
void TQBSelectGrid::LoadField(TQBFieldDef* field)
{
    // Written back to the model, not just shown, because FieldOfNode and ExpressionField later
    // look the column up by this alias.
    if (field->Alias.isEmpty())
        field->Alias = field->GetName();
    const TQBTableDef* table = field->Table();
    const QString prefix = AliasOrName(table).isEmpty() ? QString() : AliasOrName(table) + u'.';
    QString source;
    QString aggregate;
    if (field->IsSubQuery) {
        source = FlattenSQL(field->TQBFunctionDef::GetText());
    } else if (field->Kind == qikFunction && FParser && FParser->IsAggregateName(field->Text)) {
        aggregate = field->Text;
        // The first argument that is no function, depth first.
        std::function<bool(TQBFunctionDefs*)> first = [&](TQBFunctionDefs* arguments) {
            for (int a = 0; a < arguments->Count(); ++a) {
                TQBFunctionDef* argument = arguments->Items(a);
                // A nested function is entered rather than shown. If nothing inside it serves as a
                // source, the search goes on with the next argument.
                if (argument->Kind == qikFunction) {
                    if (first(argument->Arguments))
                        return true;
                    continue;
                }
                // The star is tested first so that COUNT(*) shows "*" and never "o.*".
                source = argument->Text == QLatin1String("*") ? argument->Text
                         : argument->IsPlainColumn()          ? prefix + argument->Text
                                                              : FlattenSQL(argument->GetText());
                return true;
            }
            return false;
        };
        first(field->Arguments);
    } else if (field->IsPlainColumn()) {
        source = prefix + field->GetName();
    } else {
        source = FlattenSQL(field->ExpressionText());
    }
    bool grouped = false;
    if (FParser) {
        // A GROUP BY entry may name the column in any of these forms, so one match in any letter
        // case is enough. Empty forms are skipped, or an empty entry would mark the row.
        const QStringList forms = {field->GetName(), field->ExpressionText(), field->Alias, source};
        for (const QString& entry : *FParser->GroupBy)
            for (const QString& form : forms)
                grouped = grouped || (!form.isEmpty() && entry.compare(form, Qt::CaseInsensitive) == 0);
    }
    // Fills the row that was empty and then appends a new one, so columns appear in call order and
    // the last row stays empty.
    TcxTreeListNode* node = Items(Count() - 1);
    node->SetTexts(colSource, source);
    node->SetTexts(colAlias, field->Alias);
    node->SetTexts(colAggregate, aggregate);
    node->SetTexts(colGrouping, grouped ? kYes : QString());
    AppendEmpty();
}

// Works in two passes, since an aggregate in the last column also marks the rows before it: with
// o.city and SUM of o.price, the city row gets "Yes". Sub-queries are left out. Without any
// aggregate, the marks set by LoadField stay as they are. Only the cells change, not the model's
// GROUP BY.
void TQBSelectGrid::MarkGrouping()
{
    auto hasAggregate = [this](const TcxTreeListNode* node) {
        return !node->Texts(colAggregate).isEmpty() || ContainsAggregate(node->Texts(colSource), Aggregates);
    };
    bool any = false;
    for (int i = 0; i + 1 < Count(); ++i)
        any = any || hasAggregate(Items(i));
    if (!any)
        return;
    for (int i = 0; i + 1 < Count(); ++i) {
        TcxTreeListNode* node = Items(i);
        const TQBFieldDef* field = FieldOfNode(node);
        if (!hasAggregate(node) && !(field && field->IsSubQuery))
            node->SetTexts(colGrouping, kYes);
    }
}

void TQBSelectGrid::RenameQualifier(const QString& newName, const QString& oldName)
{
    if (newName == oldName)
        return;
    const QString from = oldName + u'.';
    const QString to = newName + u'.';
    for (int i = 0; i < Count(); ++i) {
        QString text = Items(i)->Texts(colSource);
        // The search resumes behind the inserted text. Renaming t to at turns "t.id" into "at.id"
        // and goes on from position 3; starting again at 0 would find "t." inside "at." without
        // end.
        for (qsizetype at = text.indexOf(from); at >= 0; at = text.indexOf(from, at + to.size()))
            text.replace(at, from.size(), to);
        Items(i)->SetTexts(colSource, text);
    }
    viewport()->update();
}

// Changes the cell only and raises no AliasChanged; without a focused row no text changes.
void TQBSelectGrid::SetFocusedAlias(const QString& text)
{
    if (TcxTreeListNode* node = FocusedNode())
        node->SetTexts(colAlias, text);
    viewport()->update();
}

// Columns that belong to no real table are looked for in the table entries with an empty name. The
// first one with this alias wins, and an empty alias finds nothing.
TQBFieldDef* TQBSelectGrid::ExpressionField(const QString& alias) const
{
    if (!FParser || alias.isEmpty())
        return nullptr;
    TQBTableDefs* tables = FParser->Tables;
    for (int t = 0; t < tables->Count(); ++t)
        if (tables->Items(t)->Name.isEmpty())
            if (TQBFieldDef* field = tables->Items(t)->Fields->FindByAlias(alias))
                return field;
    return nullptr;
}

// Tries the table named by the source's qualifier first, then the expression columns, then all
// tables. The order matters when two tables have a column with output name id: the source "o.id"
// must lead to the one in o.
TQBFieldDef* TQBSelectGrid::FieldOfNode(const TcxTreeListNode* node) const
{
    if (!FParser || !node)
        return nullptr;
    const QString source = node->Texts(colSource);
    const QString alias = node->Texts(colAlias);
    TQBTableDefs* tables = FParser->Tables;
    const QChar quote = FParser->Scanner->IdentQuoteChar();
    const QString qualifier = ExtractQualifier(source, quote, quote);
    if (!IsExpression(source) && !qualifier.isEmpty())
        if (TQBTableDef* table = tables->FindTable(qualifier)) {
            if (TQBFieldDef* field = table->Fields->FindByAlias(alias))
                return field;
        }
    if (TQBFieldDef* field = ExpressionField(alias))
        return field;
    for (int t = 0; t < tables->Count(); ++t)
        if (TQBFieldDef* field = tables->Items(t)->Fields->FindByAlias(alias))
            return field;
    return nullptr;
}

TQBFieldDef* TQBSelectGrid::FieldOfRow(int row) const
{
    return FieldOfNode(Row(row));
}

// True if another row shows the same source without an aggregate. Callers negate it for the
// signals' check argument, so check is false while such a row remains.
bool TQBSelectGrid::SharedSource(const TcxTreeListNode* node) const
{
    const QString source = node->Texts(colSource);
    for (int i = 0; i < Count(); ++i)
        if (Items(i) != node && Items(i)->Texts(colSource) == source && Items(i)->Texts(colAggregate).isEmpty())
            return true;
    return false;
}

// Aggregate, output name and grouping are read from the row as it stands now. Only the source is
// passed separately, so that EndEdit can report the removal of the former one.
void TQBSelectGrid::Raise(TFieldSignal signal, const TcxTreeListNode* node, const QString& source,
                          bool check, bool fromSubquery)
{
    emit(this->*signal)(source, node->Texts(colAggregate), node->Texts(colAlias), QString(), check,
                        fromSubquery, node->Texts(colGrouping) == kYes);
}

// In the panel this rebuilds all rows, so callers make it their last step and touch no node
// afterwards.
void TQBSelectGrid::Reload()
{
    if (OnReload)
        OnReload();
}

bool TQBSelectGrid::BeginEdit(TcxTreeListNode* node, int column)
{
    // A right press belongs to the context menu and must not open an editor. The flag is used up
    // here, so the next attempt is judged normally.
    if (FRightPressed) {
        FRightPressed = false;
        return false;
    }
    if (!node || column < 0)
        return false;
    // The drop-down lists are filled at each opening, since both name lists can be replaced while
    // the grid lives.
    if (column == colAggregate)
        Columns(colAggregate)->Properties.Items = Aggregates;
    else if (column == colSource)
        Columns(colSource)->Properties.Items = FieldNames;
    // The output name stays editable as plain text even for CASE and sub-query columns; the checks
    // below concern the other cells.
    if (column != colAlias) {
        const QString source = node->Texts(colSource);
        const QString alias = node->Texts(colAlias);
        if (IsExpression(source) || (source.isEmpty() && !alias.isEmpty())
            || source.contains(QLatin1String("SELECT")) || source.contains(QLatin1String("CASE"))) {
            if (TQBFieldDef* field = ExpressionField(alias)) {
                // Only the source cell leads to the CASE dialog; the aggregate and grouping cells
                // of a CASE column open as usual. The reload deletes the node, and returning false
                // keeps the view from opening an editor on it.
                if (field->IsCase && column == colSource) {
                    if (OnEditCase)
                        OnEditCase(field);
                    Reload();
                    return false;
                }
                // A sub-query column refuses an editor in all cells but the output name, and only
                // its source cell shows the query.
                if (field->IsSubQuery) {
                    if (column == colSource && OnShowQuery && field->SubQuery) {
                        try {
                            OnShowQuery(field->SubQuery);
                        } catch (const std::exception&) {
                        }
                    }
                    return false;
                }
            }
        }
    }
    return true;
}

void TQBSelectGrid::EndEdit(TcxTreeListNode* node, int column, const QString& oldText)
{
    // The destructor reloads on every way out, also for a blank or unchanged row. It runs after
    // the signals, so the rows are rebuilt from the model that the listeners have updated.
    struct TReload {
        TQBSelectGrid* Grid;
        ~TReload() { Grid->Reload(); }
    } reload{this};
    bool blank = true;
    for (int c = colSource; c <= colGrouping; ++c)
        blank = blank && node->Texts(c).isEmpty();
    // A row emptied by hand raises nothing. If it stood for a model column, the reload brings that
    // column back.
    if (blank)
        return;
    // A column is either aggregated or grouped. The mark must go before Raise reads it for the
    // signals.
    if (!node->Texts(colAggregate).isEmpty())
        node->SetTexts(colGrouping, QString());
    if (column == colAlias) {
        const QString alias = node->Texts(colAlias);
        if (alias != oldText)
            emit AliasChanged(node->Texts(colSource), oldText, alias);
        return;
    }
    const QString source = node->Texts(colSource);
    if (column == colSource && source == oldText)
        return;
    // A change is reported as a removal followed by an addition: editing "o.id" to "o.code"
    // removes o.id, then adds o.code. For an aggregate or grouping edit both carry the same
    // source. A new row has no former source and only adds; a cleared source only removes.
    const QString former = column == colSource ? oldText : source;
    if (!former.isEmpty())
        Raise(&TQBSelectGrid::FieldRemoved, node, former, !SharedSource(node),
              source.contains(QLatin1String("SELECT")));
    if (!source.isEmpty())
        Raise(&TQBSelectGrid::FieldAdded, node, source, true, false);
    if (column == colAggregate && FParser)
        FParser->GroupBy->GetClauseText();
}

// True means that the editor was allowed, not that the model changed. EndEdit reloads, so the node
// is not used after it.
bool TQBSelectGrid::EditCell(int row, int column, const QString& text)
{
    TcxTreeListNode* node = Row(row);
    if (!node || !BeginEdit(node, column))
        return false;
    const QString old = node->Texts(column);
    node->SetTexts(column, text);
    EndEdit(node, column, old);
    return true;
}

void TQBSelectGrid::DeleteSelectedRows()
{
    struct TRow {
        QString Source, Aggregate, Alias;
        bool Grouping, Check;
    };
    // The texts are copied before the first signal, because a listener may rebuild the grid and
    // delete the selected nodes.
    QList<TRow> rows;
    for (TcxTreeListNode* node : Selections())
        if (!IsLastEmpty(node))
            rows.append({node->Texts(colSource), node->Texts(colAggregate), node->Texts(colAlias),
                         node->Texts(colGrouping) == kYes, !SharedSource(node)});
    for (const TRow& row : rows)
        emit FieldDeleted(row.Source, row.Aggregate, row.Alias, QString(), row.Check, false,
                          row.Grouping);
    Reload();
}

// Commits before closing, or the typed text would be lost. Without an open editor nothing happens.
void TQBSelectGrid::CloseEditor()
{
    if (QWidget* editor = IsEditing() ? indexWidget(currentIndex()) : nullptr) {
        commitData(editor);
        closeEditor(editor, QAbstractItemDelegate::NoHint);
    }
}

void TQBSelectGrid::InsertQuery()
{
    CloseEditor();
    // Without a focused row the query goes to the empty last one.
    TcxTreeListNode* node = FocusedNode() ? FocusedNode() : Items(Count() - 1);
    emit FieldAdded(node->Texts(colSource), node->Texts(colAggregate), node->Texts(colAlias),
                    QString(), true, true, false);
    if (!node->Texts(colAlias).isEmpty() && IsLastEmpty(node))
        AppendEmpty();
}

void TQBSelectGrid::InsertCase()
{
    CloseEditor();
    if (OnEditCase)
        OnEditCase(nullptr);
    // The callback reports no result, so the rows are rebuilt whether or not a CASE was made.
    Reload();
}

void TQBSelectGrid::DropField(const QString& qualifier, const QString& field, TcxTreeListNode* target)
{
    const QString source = qualifier + u'.' + field;
    TcxTreeListNode* row = nullptr;
    // A field that is already listed under its own name is reused and only moved, so a second drop
    // adds no second row.
    for (int i = 0; i + 1 < Count() && !row; ++i)
        if (Items(i)->Texts(colAlias) == field && Items(i)->Texts(colSource) == source)
            row = Items(i);
    if (!row) {
        row = Items(Count() - 1);
        row->SetTexts(colSource, source);
        row->SetTexts(colAlias, field);
        row->SetTexts(colAggregate, QString());
        row->SetTexts(colGrouping, QString());
        AppendEmpty();
    }
    // A field dropped on the empty last row has just filled that row; target and row are then the
    // same and nothing moves.
    if (target && target != row && target->TreeList() == this) {
        const int from = row->Index();
        const int at = target->Index();
        // Taking the row out shifts those behind it, hence the minus one. In A B C D, dropping B
        // (1) on D (3) inserts at 2 and gives A C B D.
        insertTopLevelItem(at > from ? at - 1 : at, takeTopLevelItem(from));
    }
    SetFocusedNode(row);
    const int position = row->Index();
    // The signal comes before the lookup: the model gets the column through it, and only then can
    // FieldOfNode find it and give it its position.
    Raise(&TQBSelectGrid::FieldAdded, row, source, true, false);
    if (TQBFieldDef* def = FieldOfNode(row))
        def->MoveToNumber(position);
    Reload();
}

void TQBSelectGrid::DropRow(TcxTreeListNode* row, TcxTreeListNode* target)
{
    if (!row || IsLastEmpty(row) || row == target)
        return;
    if (!target)
        target = Items(Count() - 1);
    const int from = row->Index();
    int to = target->Index();
    // Row 1 dropped on row 3 ends at 2. Dropped on row 2 it stays at 1, since it already stands in
    // front of it.
    if (to > from)
        --to;
    insertTopLevelItem(to, takeTopLevelItem(from));
    if (TQBFieldDef* def = FieldOfNode(row))
        def->MoveToNumber(to);
    SetFocusedNode(row);
    Reload();
}

// Keeps the row among the real ones: with three columns and the empty row, row 2 cannot go down,
// as 3 is the empty row's place. The model column moves by the same step from its own number.
// There is no reload, so the focus is set again by hand.
void TQBSelectGrid::MoveRow(int row, int delta)
{
    TcxTreeListNode* node = Row(row);
    const int to = row + delta;
    if (!node || IsLastEmpty(node) || to < 0 || to >= Count() - 1)
        return;
    if (TQBFieldDef* def = FieldOfNode(node))
        def->MoveToNumber(def->Number + delta);
    insertTopLevelItem(to, takeTopLevelItem(row));
    SetFocusedNode(Items(to));
}

void TQBSelectGrid::DragOver(QObject* source, const QPoint&, bool& accept)
{
    if (source == this) {
        TcxTreeListNode* focused = FocusedNode();
        accept = focused && !IsLastEmpty(focused);
        return;
    }
    // From elsewhere only a field row dragged out of a work area is accepted; any other source
    // gives a null area and is refused.
    auto* area = qobject_cast<TQBWorkArea*>(source);
    accept = area && area->DraggedRow() && area->DraggedRow()->RowKind == qrkField;
}

void TQBSelectGrid::DragDrop(QObject* source, const QPoint& pos)
{
    // The position is relative to the viewport, which is the drop target, and itemAt expects just
    // that. Below the rows it gives null, which the drop methods treat as "at the end".
    auto* target = static_cast<TcxTreeListNode*>(itemAt(pos));
    if (source == this) {
        DropRow(FocusedNode(), target);
        return;
    }
    auto* area = qobject_cast<TQBWorkArea*>(source);
    TQBListItem* row = area ? area->DraggedRow() : nullptr;
    if (row)
        DropField(row->Box()->Alias(), row->Name, target);
}

void TQBSelectGrid::startDrag(Qt::DropActions)
{
    // Rows move through the drag seam like the box fields that arrive here.
    TcxTreeListNode* focused = FocusedNode();
    if (!focused || IsLastEmpty(focused))
        return;
    // The base version is not called: after a move it would remove the dragged rows itself, while
    // here DropRow has already placed them.
    auto* drag = new QDrag(this);
    QMimeData* mime = TDragRegistry::MakeMimeData(this);
    drag->setMimeData(mime);
    // Returns only when the drag is over, so the source stays registered until the drop has been
    // handled.
    drag->exec(Qt::MoveAction);
    TDragRegistry::Release(mime);
}

void TQBSelectGrid::mousePressEvent(QMouseEvent* event)
{
    // Set before the base class sees the press, so that an editor it tries to open meets the flag
    // in BeginEdit.
    if (event->button() == Qt::RightButton)
        FRightPressed = true;
    TcxTreeList::mousePressEvent(event);
}

void TQBSelectGrid::mouseReleaseEvent(QMouseEvent* event)
{
    TcxTreeList::mouseReleaseEvent(event);
    FRightPressed = false;
}

void TQBSelectGrid::keyPressEvent(QKeyEvent* event)
{
    TcxTreeListNode* node = FocusedNode();
    // Plain Delete on a filled grouping cell clears the mark and goes through EndEdit like a typed
    // change. No editor is open, so this need not be queued; other keys go to the base class.
    if (event->key() == Qt::Key_Delete && !(event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier))
        && node && currentIndex().column() == colGrouping && !node->Texts(colGrouping).isEmpty() && !IsEditing()) {
        const QString old = node->Texts(colGrouping);
        node->SetTexts(colGrouping, QString());
        EndEdit(node, colGrouping, old);
        return;
    }
    TcxTreeList::keyPressEvent(event);
}

// Underlines the source of CASE and sub-query columns, the cells where BeginEdit opens something
// other than a text editor. Without a palette, fixed colours are used.
void TQBSelectGrid::DrawCell(QPainter*, TcxTreeListCustomDrawInfo& info)
{
    if (!info.Column || info.Column->ItemIndex() != colSource || !info.Node)
        return;
    const TQBFieldDef* field = ExpressionField(info.Node->Texts(colAlias));
    if (!field || !(field->IsCase || field->IsSubQuery))
        return;
    info.Font.setUnderline(true);
    if (info.Selected && hasFocus())
        info.TextColor = QColor(Qt::yellow);
    else if (FPalette)
        info.TextColor = ColorOf(field->IsSubQuery ? FPalette->GetSubQuery() : FPalette->GetField());
    else
        info.TextColor = field->IsSubQuery ? QColor(Qt::darkGreen) : QColor(Qt::blue);
}

// ---------------------------------------------------------------------------
// The panel

TQBSelectPanel::TQBSelectPanel(QWidget* parent) : QWidget(parent)
{
    if (!parent)
        throw Exception(QStringLiteral("Invalid parent for selection grid"));
    FBar = new QWidget(this);
    FBar->setFixedHeight(29);
    FDistinct = new QCheckBox(tr("Select only unique records"), FBar);
    FDistinct->move(4, 4);
    FUp = new QPushButton(tr("up"), FBar);
    FDown = new QPushButton(tr("down"), FBar);
    FUp->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
    FDown->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    for (QPushButton* button : {FUp, FDown}) {
        button->resize(70, 21);
        button->setEnabled(false);
    }
    FGrid = new TQBSelectGrid(this);
    // Closes the loop: an edit in the grid reloads the whole panel, which refills the grid.
    FGrid->OnReload = [this] { Reload(); };
    FGrid->OnRowsChanged = [this] { UpdateButtons(); };
    connect(FUp, &QPushButton::clicked, this, &TQBSelectPanel::MoveFieldUp);
    connect(FDown, &QPushButton::clicked, this, &TQBSelectPanel::MoveFieldDown);
    // Clicked comes from the user's action and not from setChecked, so Clear and Reload can set
    // the box without writing to the model.
    connect(FDistinct, &QCheckBox::clicked, this, [this](bool on) {
        if (FParser)
            FParser->Distinct = on;
    });
    resize(400, 200);
}

void TQBSelectPanel::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    FBar->setGeometry(0, 0, width(), 29);
    // At width 400, down starts at 325 and up at 250, while the check box gets 244 pixels from 4
    // and so ends at 248. The zero limits keep sizes from going negative in a narrow panel.
    FDown->move(width() - 5 - 70, 4);
    FUp->move(width() - 2 * (5 + 70), 4);
    FDistinct->resize(std::max(0, width() - 2 * 70 - 16), 21);
    FGrid->setGeometry(0, 29, width(), std::max(0, height() - 29));
}

// Does not refill the rows; until Reload they still show the former query.
void TQBSelectPanel::SetParser(TQBSelectParser* parser)
{
    if (parser == FParser)
        return;
    FParser = parser;
    FGrid->SetParser(parser);
    FGrid->Aggregates.clear();
    if (parser)
        FGrid->Aggregates = parser->Aggregates;
}

// Empties the view only; the parser keeps its columns and its DISTINCT setting.
void TQBSelectPanel::Clear()
{
    FGrid->ClearRows();
    FGrid->AppendEmpty();
    const QSignalBlocker block(FDistinct);
    FDistinct->setChecked(false);
    UpdateButtons();
}

void TQBSelectPanel::Reload()
{
    // Kept as an index because Clear deletes the node. If fewer rows come back, the focus is not
    // restored.
    const int focused = FGrid->FocusedNode() ? FGrid->FocusedNode()->Index() : -1;
    Clear();
    // Must precede MarkGrouping, which searches this list for aggregates in the sources.
    if (OnGetAggregates)
        FGrid->Aggregates = OnGetAggregates();
    if (!FParser)
        return;
    TQBTableDefs* tables = FParser->Tables;
    for (TQBFieldDef* field : tables->FieldsByNumber()) {
        if (!field)
            continue;
        // Parameters, nameless columns and the star get no row. A sub-query is let through before
        // these tests, so it shows even without a name.
        if (!field->IsSubQuery
            && (field->IsInputParameter() || field->GetName().trimmed().isEmpty()
                || field->GetName() == QLatin1String("*")))
            continue;
        FGrid->LoadField(field);
    }
    // Only after all columns are loaded, as one aggregate decides the marks of all rows.
    FGrid->MarkGrouping();
    {
        const QSignalBlocker block(FDistinct);
        FDistinct->setChecked(FParser->Distinct);
    }
    if (focused >= 0 && focused < FGrid->Count())
        FGrid->SetFocusedNode(FGrid->Items(focused));
    UpdateButtons();
    FGrid->viewport()->update();
}

void TQBSelectPanel::MoveFieldUp()
{
    if (TcxTreeListNode* node = FGrid->FocusedNode())
        FGrid->MoveRow(node->Index(), -1);
    UpdateButtons();
}

void TQBSelectPanel::MoveFieldDown()
{
    if (TcxTreeListNode* node = FGrid->FocusedNode())
        FGrid->MoveRow(node->Index(), +1);
    UpdateButtons();
}

// The empty last row does not count. With three columns the count is 4: row 0 can only go down,
// row 2 only up, and on row 3 or without focus both buttons are off.
void TQBSelectPanel::UpdateButtons()
{
    TcxTreeListNode* node = FGrid->FocusedNode();
    const int count = FGrid->Count();
    const int row = node ? node->Index() : -1;
    const bool onRow = row >= 0 && row < count - 1;
    FUp->setEnabled(onRow && row > 0);
    FDown->setEnabled(onRow && row + 1 < count - 1);
}

} // namespace harlock
