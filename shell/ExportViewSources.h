#pragma once

#include "platform/db/MemData.h"

#include <QPersistentModelIndex>
#include <QPointer>

#include <vector>

class QAbstractItemModel;
class QAbstractItemView;
class QHeaderView;
class QTableView;
class QTreeView;

namespace harlock {

class TDataSetTableModel;

// A table view offered for export as a grid view. Its columns are the shown
// header sections in visual order; a view over a dataset model (directly or
// through proxy models) is bound to that dataset.
class TTableViewExportSource : public TExportViewSource {
public:
    explicit TTableViewExportSource(QTableView* view);

    TViewKind ViewKind() const override { return vkGridView; }
    int ColumnCount() const override { return int(FColumns.size()); }
    QString ColumnCaption(int column) const override;
    TDataSet* BoundDataSet() const override;
    QString ColumnFieldName(int column) const override;
    TFieldType ColumnValueType(int column) const override;
    bool GridMode() const override;
    bool HasViewInfo() const override;
    int RowCount(TRowSet set) const override;
    QVariant Value(TRowSet set, int row, int column) const override;
    QString Text(TRowSet set, int row, int column) const override;
    int ColumnPixelWidth(int column) const override;
    int CharPixelWidth() const override;

private:
    const std::vector<int>& Rows(TRowSet set) const;
    QModelIndex SourceIndex(int row, int column) const;

    QPointer<QTableView> FView;
    QAbstractItemModel* FModel = nullptr;
    TDataSetTableModel* FDataModel = nullptr;
    std::vector<int> FColumns;
    mutable std::vector<int> FRows[4];
    mutable bool FRowsBuilt[4] = {false, false, false, false};
};

// A tree view offered for export as a tree list: its shown columns, its nodes
// in tree order (all of them, expanded or not) or its top-level nodes.
class TTreeViewExportSource : public TExportViewSource {
public:
    explicit TTreeViewExportSource(QTreeView* view);

    TViewKind ViewKind() const override { return vkTreeList; }
    int ColumnCount() const override { return int(FColumns.size()); }
    QString ColumnCaption(int column) const override;
    int RowCount(TRowSet set) const override;
    QVariant Value(TRowSet set, int row, int column) const override;
    QString Text(TRowSet set, int row, int column) const override;
    int Level(TRowSet set, int row) const override;
    int ColumnPixelWidth(int column) const override;
    int CharPixelWidth() const override;

private:
    struct TNode {
        QPersistentModelIndex Index;
        int Level = 0;
    };
    const std::vector<TNode>& Nodes(TRowSet set) const;
    void AddNodes(const QModelIndex& parent, int level) const;

    QPointer<QTreeView> FView;
    QAbstractItemModel* FModel = nullptr;
    std::vector<int> FColumns;
    mutable std::vector<TNode> FAll;
    mutable std::vector<TNode> FTop;
    mutable bool FBuilt = false;
};

// MakeExportDataSet over a grid view (TGridViewExportSource), a table or a tree view;
// false for other views.
bool MakeExportDataSet(QAbstractItemView* view, bool requireSameFields, bool allNodes,
                       bool wideText, bool selectedOnly, TdxMemData*& out,
                       QObject* owner = nullptr);

// Shows the hourglass cursor while a conversion runs.
void InstallExportBusyCursor();

} // namespace harlock
