/*
 * Offers Qt table and tree views to the dataset exporter as uniform sources of columns, rows,
 * values and texts. MakeExportDataSet picks the source class for a view and passes it to the
 * overload that takes a source. The constructors fix the list of shown columns, so a column number
 * given to a method is a position in FColumns and is translated to the model's own column there.
 * Row lists are built on first use and kept in mutable members, so a source goes on describing the
 * rows it first saw.
 */
#include "shell/ExportViewSources.h"

#include "platform/db/DataSetTableModel.h"
#include "platform/db/Fields.h"
#include "widgets/grid/GridExport.h"

#include <QAbstractProxyModel>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QTableView>
#include <QTreeView>

#include <algorithm>

namespace harlock {

namespace {

// The header's shown sections in visual order.
std::vector<int> ShownColumns(const QHeaderView* header, const QAbstractItemModel* model)
{
    // Sections dragged elsewhere come out where the user sees them: with sections 0, 1, 2, the
    // last one dragged to the front and 1 hidden, the result is 2, 0. Without a header the model's
    // own order is taken.
    std::vector<int> columns;
    if (!model)
        return columns;
    const int count = model->columnCount();
    for (int visual = 0; visual < count; ++visual) {
        const int logical = header ? header->logicalIndex(visual) : visual;
        // logicalIndex gives -1 for a position the header does not have, for instance when it
        // counts fewer sections than the model has columns.
        if (logical < 0 || (header && header->isSectionHidden(logical)))
            continue;
        columns.push_back(logical);
    }
    return columns;
}

// The dataset model under proxies that keep its columns.
TDataSetTableModel* FindDataModel(QAbstractItemModel* model)
{
    QAbstractItemModel* current = model;
    while (current) {
        // The view's column numbers are later used on the dataset model directly, so a differing
        // column count, such as 4 shown through a proxy over 5, leaves the view unbound.
        if (auto* data = qobject_cast<TDataSetTableModel*>(current))
            return data->columnCount() == model->columnCount() ? data : nullptr;
        auto* proxy = qobject_cast<QAbstractProxyModel*>(current);
        current = proxy ? proxy->sourceModel() : nullptr;
    }
    return nullptr;
}

TFieldType FieldTypeOf(const QVariant& value)
{
    // Types without a case of their own become text. Unsigned 32-bit values go to the 64-bit type
    // because 4294967295 does not fit a signed 32-bit integer.
    switch (value.metaType().id()) {
    case QMetaType::Bool:
        return ftBoolean;
    case QMetaType::Short:
    case QMetaType::SChar:
        return ftSmallint;
    case QMetaType::UShort:
    case QMetaType::UChar:
        return ftWord;
    case QMetaType::Int:
        return ftInteger;
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return ftLargeint;
    case QMetaType::Float:
    case QMetaType::Double:
        return ftFloat;
    case QMetaType::QDate:
    case QMetaType::QTime:
    case QMetaType::QDateTime:
        return ftDateTime;
    default:
        return ftString;
    }
}

QVariant ModelValue(const QModelIndex& index, bool dataModel)
{
    if (!index.isValid())
        return QVariant();
    if (dataModel) {
        // The null flag is asked first, so a null field yields an empty QVariant whatever the
        // value role holds; ColumnValueType relies on this to skip nulls.
        if (index.data(TDataSetTableModel::NullRole).toBool())
            return QVariant();
        return index.data(TDataSetTableModel::ValueRole);
    }
    // Other models are asked for the edit value, which can stay a number or a date where the
    // display role holds formatted text.
    const QVariant value = index.data(Qt::EditRole);
    return value.isValid() ? value : QVariant();
}

int SetSlot(TExportViewSource::TRowSet set)
{
    return int(set);
}

} // namespace

// TTableViewExportSource

TTableViewExportSource::TTableViewExportSource(QTableView* view)
    : FView(view), FModel(view ? view->model() : nullptr), FDataModel(FindDataModel(FModel))
{
    // Members are initialised in declaration order, FModel before FDataModel, which is computed
    // from it; swapping them in the class would hand FindDataModel an unset pointer.
    FColumns = ShownColumns(view ? view->horizontalHeader() : nullptr, FModel);
}

QString TTableViewExportSource::ColumnCaption(int column) const
{
    return FModel ? FModel->headerData(FColumns.at(size_t(column)), Qt::Horizontal).toString()
                  : QString();
}

int TTableViewExportSource::ColumnPixelWidth(int column) const
{
    // FView turns null when the view is destroyed; the base class's width then stands in.
    return FView ? FView->columnWidth(FColumns.at(size_t(column))) : TExportViewSource::ColumnPixelWidth(column);
}

int TTableViewExportSource::CharPixelWidth() const
{
    const int width = FView ? FView->fontMetrics().horizontalAdvance(QLatin1Char('X')) : 0;
    return width > 0 ? width : TExportViewSource::CharPixelWidth();
}

TDataSet* TTableViewExportSource::BoundDataSet() const
{
    return FDataModel ? FDataModel->DataSet() : nullptr;
}

QString TTableViewExportSource::ColumnFieldName(int column) const
{
    if (!FDataModel)
        return QString();
    TField* field = FDataModel->ColumnField(FColumns.at(size_t(column)));
    return field ? field->FieldName() : QString();
}

TFieldType TTableViewExportSource::ColumnValueType(int column) const
{
    // The first non-null value from the top decides: null, null, 12 gives ftInteger. An empty or
    // wholly null column counts as text.
    const std::vector<int>& rows = Rows(rsAll);
    for (int row = 0; row < int(rows.size()); ++row) {
        const QVariant value = Value(rsAll, row, column);
        if (!value.isNull())
            return FieldTypeOf(value);
    }
    return ftString;
}

bool TTableViewExportSource::GridMode() const
{
    // True while the dataset model still has rows to load, so that its row count covers just a
    // part of them.
    return FDataModel && FDataModel->canFetchMore();
}

bool TTableViewExportSource::HasViewInfo() const
{
    return FView && FView->testAttribute(Qt::WA_WState_Created);
}

const std::vector<int>& TTableViewExportSource::Rows(TRowSet set) const
{
    // A table has no levels, so its top-level rows are simply its rows, and both sets share one
    // cached list.
    if (set == rsTopLevel)
        set = rsAll;
    const int slot = SetSlot(set);
    std::vector<int>& rows = FRows[slot];
    // A later change in the selection, the row order or the model does not reach a list already
    // built. The flag is set before the model test, so a missing model is remembered as an empty
    // list.
    if (FRowsBuilt[slot])
        return rows;
    FRowsBuilt[slot] = true;
    if (!FModel)
        return rows;
    const int count = FModel->rowCount();
    const QHeaderView* header = FView ? FView->verticalHeader() : nullptr;
    const QItemSelectionModel* selection = FView ? FView->selectionModel() : nullptr;
    for (int i = 0; i < count; ++i) {
        // rsAll lists the model's rows in model order, hidden ones included.
        if (set == rsAll) {
            rows.push_back(i);
            continue;
        }
        // The other sets follow the vertical header's visual order and leave hidden rows out: rows
        // shown as 2, 0, 1 with 0 hidden give 2, 1.
        const int logical = header ? header->logicalIndex(i) : i;
        if (logical < 0 || (FView && FView->isRowHidden(logical)))
            continue;
        if (set == rsSelected) {
            bool selected = false;
            if (selection) {
                const QModelIndex parent;
                // One selected cell is enough to take the row. The whole-row test comes first and
                // can spare the cell loop.
                selected = selection->isRowSelected(logical, parent);
                for (int c = 0; !selected && c < FModel->columnCount(); ++c)
                    selected = selection->isSelected(FModel->index(logical, c));
            }
            if (!selected)
                continue;
        }
        rows.push_back(logical);
    }
    return rows;
}

QModelIndex TTableViewExportSource::SourceIndex(int row, int column) const
{
    return FModel ? FModel->index(row, FColumns.at(size_t(column))) : QModelIndex();
}

int TTableViewExportSource::RowCount(TRowSet set) const
{
    return int(Rows(set).size());
}

QVariant TTableViewExportSource::Value(TRowSet set, int row, int column) const
{
    // The position in the set becomes a model row through Rows, the column position a model column
    // in SourceIndex. A position outside either list makes at throw std::out_of_range.
    return ModelValue(SourceIndex(Rows(set).at(size_t(row)), column), FDataModel != nullptr);
}

QString TTableViewExportSource::Text(TRowSet set, int row, int column) const
{
    return SourceIndex(Rows(set).at(size_t(row)), column).data(Qt::DisplayRole).toString();
}

// TTreeViewExportSource

TTreeViewExportSource::TTreeViewExportSource(QTreeView* view)
    : FView(view), FModel(view ? view->model() : nullptr)
{
    FColumns = ShownColumns(view ? view->header() : nullptr, FModel);
}

QString TTreeViewExportSource::ColumnCaption(int column) const
{
    return FModel ? FModel->headerData(FColumns.at(size_t(column)), Qt::Horizontal).toString()
                  : QString();
}

int TTreeViewExportSource::ColumnPixelWidth(int column) const
{
    return FView ? FView->columnWidth(FColumns.at(size_t(column))) : TExportViewSource::ColumnPixelWidth(column);
}

int TTreeViewExportSource::CharPixelWidth() const
{
    const int width = FView ? FView->fontMetrics().horizontalAdvance(QLatin1Char('X')) : 0;
    return width > 0 ? width : TExportViewSource::CharPixelWidth();
}

// Recurses depth first, so a node is directly followed by its descendants: A with children A1 and
// A2, then B, gives FAll = A 0, A1 1, A2 1, B 0 and FTop = A, B. FModel must not be null; Nodes
// checks that before the first call.
void TTreeViewExportSource::AddNodes(const QModelIndex& parent, int level) const
{
    // The view's root index need not be the model's root: a view that shows one branch exports
    // that branch, with its first nodes at level 0.
    const QModelIndex root = FView ? FView->rootIndex() : QModelIndex();
    const int count = FModel->rowCount(parent);
    for (int row = 0; row < count; ++row) {
        const QModelIndex index = FModel->index(row, 0, parent);
        FAll.push_back(TNode{index, level});
        if (parent == root)
            FTop.push_back(TNode{index, level});
        AddNodes(index, level + 1);
    }
}

const std::vector<TTreeViewExportSource::TNode>& TTreeViewExportSource::Nodes(TRowSet set) const
{
    // One walk fills both lists. The nodes are held as persistent indexes, which Qt keeps up to
    // date when rows move.
    if (!FBuilt) {
        FBuilt = true;
        if (FModel)
            AddNodes(FView ? FView->rootIndex() : QModelIndex(), 0);
    }
    return set == rsTopLevel ? FTop : FAll;
}

int TTreeViewExportSource::RowCount(TRowSet set) const
{
    return int(Nodes(set).size());
}

QVariant TTreeViewExportSource::Value(TRowSet set, int row, int column) const
{
    const QModelIndex node = Nodes(set).at(size_t(row)).Index;
    // Nodes are stored by their column 0 index, so the cell is the sibling in the wanted column.
    // The false makes a tree use the edit role even over a dataset model.
    return ModelValue(node.siblingAtColumn(FColumns.at(size_t(column))), false);
}

QString TTreeViewExportSource::Text(TRowSet set, int row, int column) const
{
    const QModelIndex node = Nodes(set).at(size_t(row)).Index;
    return node.siblingAtColumn(FColumns.at(size_t(column))).data(Qt::DisplayRole).toString();
}

int TTreeViewExportSource::Level(TRowSet set, int row) const
{
    return Nodes(set).at(size_t(row)).Level;
}

bool MakeExportDataSet(QAbstractItemView* view, bool requireSameFields, bool allNodes,
                       bool wideText, bool selectedOnly, TdxMemData*& out, QObject* owner)
{
    // The grid test comes first, so a view belonging to a TGridView goes through its grid even if
    // it would also pass a cast below. The source lives on the stack and ends with the call.
    if (TGridView* grid = GridViewOfItemView(view)) {
        const TGridViewExportSource source(grid);
        return MakeExportDataSet(&source, requireSameFields, allNodes, wideText, selectedOnly, out,
                                 owner);
    }
    if (auto* tree = qobject_cast<QTreeView*>(view)) {
        const TTreeViewExportSource source(tree);
        return MakeExportDataSet(&source, requireSameFields, allNodes, wideText, selectedOnly, out,
                                 owner);
    }
    if (auto* table = qobject_cast<QTableView*>(view)) {
        const TTableViewExportSource source(table);
        return MakeExportDataSet(&source, requireSameFields, allNodes, wideText, selectedOnly, out,
                                 owner);
    }
    // For a view of another kind, out is left untouched.
    return false;
}

void InstallExportBusyCursor()
{
    SetExportBusyHook([](bool busy) {
        // Without a QApplication, as in a console run, there is no cursor to change. Override
        // cursors form a stack, so a call with true needs a matching call with false.
        if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
            return;
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    });
}

} // namespace harlock
