#pragma once
// Group rows of a table view: over the dataset's rows, sorted by the grouped
// columns, a group row opens each run of equal values (one level per grouped
// column); collapsed groups hide their rows.

#include "platform/db/DataSetTableModel.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <functional>
#include <vector>

namespace harlock {

class TGridGroupModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role {
        GroupLevelRole = Qt::UserRole + 50, // int: level of a group row, -1 for a record row
        GroupExpandedRole,                  // bool
        GroupFooterLevelRole,               // int: level of a group footer row, -1 for other rows
    };

    explicit TGridGroupModel(TDataSetTableModel* source, QObject* parent = nullptr);

    TDataSetTableModel* Source() const { return FSource; }
    // The model columns grouped on, outermost first.
    void SetGroupColumns(const std::vector<int>& columns);
    const std::vector<int>& GroupColumns() const { return FGroupColumns; }
    // Rows arriving meanwhile (a load in progress) wait for the next Rebuild.
    bool Paused = false;
    // The text after a group row's value (summaries); called per group with its
    // first and last record when the groups are built.
    std::function<QString(int level, int firstRecord, int lastRecord)> GroupSuffix;
    // Group footers: a row after the records of each expanded group, its cells the
    // texts of GroupFooterText (computed per group and column when the groups are built).
    bool GroupFooters = false;
    std::function<QString(int level, int firstRecord, int lastRecord, int column)> GroupFooterText;
    void Rebuild();

    bool IsGroupRow(int row) const;
    int GroupLevel(int row) const;
    bool IsGroupFooterRow(int row) const;
    // The level of a group footer row's group (-1 for other rows).
    int GroupFooterLevel(int row) const;
    // -1 for group rows and group footer rows.
    int RecordOfRow(int row) const;
    // -1 when the record's group is collapsed.
    int RowOfRecord(int record) const;
    int GroupCount() const { return int(FGroups.size()); }
    // The records of a group row's group.
    std::pair<int, int> GroupRange(int row) const;
    bool Expanded(int row) const;
    void SetExpanded(int row, bool expanded);
    void ExpandAll(bool expanded);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;

private:
    struct TGroup {
        int Level;
        int First, Last; // records
        QString Text;
        QString Suffix;
        QStringList FooterTexts;
        bool Expanded = true;
        int Parent = -1;
    };
    void Flatten();

    QPointer<TDataSetTableModel> FSource;
    std::vector<int> FGroupColumns;
    std::vector<TGroup> FGroups;
    // A view row: >= 0 a record, kFooterBase - g the footer of group g, else (< 0)
    // the group -1 - value.
    static constexpr int kFooterBase = -(1 << 29);
    const TGroup* GroupOfRow(int row, bool footer) const;
    std::vector<int> FRows;
    std::vector<int> FRowOfRecord;
    bool FRebuildPending = false;
};

} // namespace harlock
