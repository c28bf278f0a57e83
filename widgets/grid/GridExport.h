#pragma once
// A grid view as an export source: its shown columns in order, and its records
// (all, the selected ones, or the rows as the view shows them).

#include "platform/db/MemData.h"

#include <QPointer>

#include <vector>

class QAbstractItemView;

namespace harlock {

class TGridColumn;
class TGridView;

class TGridViewExportSource : public TExportViewSource {
public:
    explicit TGridViewExportSource(TGridView* view);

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
    const std::vector<int>& Records(TRowSet set) const;

    QPointer<TGridView> FView;
    std::vector<TGridColumn*> FColumns;
    mutable std::vector<int> FRecords[3];
    mutable bool FBuilt[3] = {false, false, false};
};

// The grid view an item view shows, or nullptr for other item views.
TGridView* GridViewOfItemView(const QAbstractItemView* view);

} // namespace harlock
