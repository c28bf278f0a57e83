/*
 * Presents a flat table model as rows of group headers, records and optional group footers.
 * Rebuild scans the source's records and cuts them into nested runs of equal column texts, kept in
 * FGroups; Flatten then turns these and their expanded marks into FRows, the list of rows on show.
 * Expanding or collapsing needs only Flatten, while changed records or group columns need Rebuild.
 * The lookup and model methods decode the numbers in FRows, and record rows are passed on to the
 * source model. Both steps must run inside a model reset, because they replace the rows as a
 * whole.
 */
#include "widgets/grid/GridGroups.h"

#include <QTimer>

namespace harlock {

TGridGroupModel::TGridGroupModel(TDataSetTableModel* source, QObject* parent)
    : QAbstractTableModel(parent), FSource(source)
{
    // Gathers a burst of inserts into one Rebuild when control returns to the event loop. The flag
    // is tested again in the timer because a source reset may have rebuilt in the meantime, and
    // Rebuild clears it.
    auto later = [this] {
        if (FRebuildPending)
            return;
        FRebuildPending = true;
        QTimer::singleShot(0, this, [this] {
            if (FRebuildPending)
                Rebuild();
        });
    };
    connect(source, &QAbstractItemModel::modelReset, this, [this] { Rebuild(); });
    // Inserts that arrive while Paused are not queued; they show up with the next Rebuild. A
    // source reset rebuilds even then.
    connect(source, &QAbstractItemModel::rowsInserted, this, [this, later] {
        if (!Paused)
            later();
    });
    connect(source, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& a, const QModelIndex& b) {
                const int ra = RowOfRecord(a.row()), rb = RowOfRecord(b.row());
                if (ra >= 0 && rb >= 0)
                    emit dataChanged(index(ra, a.column()), index(rb, b.column()));
            });
}

void TGridGroupModel::SetGroupColumns(const std::vector<int>& columns)
{
    FGroupColumns = columns;
    Rebuild();
}

void TGridGroupModel::Rebuild()
{
    FRebuildPending = false;
    beginResetModel();
    FGroups.clear();
    TDataSet* ds = FSource ? FSource->DataSet() : nullptr;
    const int records = FSource ? FSource->rowCount() : 0;
    // When any of these fails, FGroups stays empty and Flatten lists the records one to one.
    if (ds && ds->Active() && records > 0 && !FGroupColumns.empty()) {
        const size_t levels = FGroupColumns.size();
        std::vector<TField*> fields;
        for (int c : FGroupColumns)
            fields.push_back(FSource->ColumnField(c));
        std::vector<QString> current(levels);
        // For each level, the index in FGroups of the group now being extended, or -1 before the
        // first record.
        std::vector<int> open(levels, -1);
        for (int r = 0; r < records; ++r) {
            std::vector<QString> values(levels);
            {
                // The fields give the values of record r only within this scope, so the texts are
                // copied out before it ends. A NULL and an empty text both become an empty string
                // and share a group.
                TDataSet::TReadScope scope(*ds, r);
                for (size_t l = 0; l < levels; ++l)
                    values[l] = !fields[l] ? QString()
                                : fields[l]->IsNull() ? QString()
                                                      : fields[l]->DisplayText();
            }
            // The outermost level whose text differs from the record before. Only neighbours are
            // compared, so equal values that are not adjacent form separate groups.
            size_t changed = levels;
            for (size_t l = 0; l < levels; ++l)
                if (open[l] < 0 || values[l] != current[l]) {
                    changed = l;
                    break;
                }
            // A change restarts the deeper levels too, even where their text is the same. With two
            // levels and records (A,1), (A,2), (B,2), the second record opens only a new inner
            // group, and the third closes both levels at Last = 1 and opens two groups. Going
            // outermost first, open[l - 1] is already the right parent, and a parent always
            // precedes its children in FGroups.
            for (size_t l = changed; l < levels; ++l) {
                if (open[l] >= 0)
                    FGroups[size_t(open[l])].Last = r - 1;
                TGroup g;
                g.Level = int(l);
                g.First = r;
                g.Last = r;
                g.Text = values[l];
                g.Parent = l > 0 ? open[l - 1] : -1;
                FGroups.push_back(g);
                open[l] = int(FGroups.size()) - 1;
                current[l] = values[l];
            }
        }
        // No later record closes the groups still open, so they end at the last one.
        for (size_t l = 0; l < levels; ++l)
            if (open[l] >= 0)
                FGroups[size_t(open[l])].Last = records - 1;
        // The hooks are called only now because they need the final Last of each group.
        if (GroupSuffix)
            for (TGroup& g : FGroups)
                g.Suffix = GroupSuffix(g.Level, g.First, g.Last);
        if (GroupFooters && GroupFooterText)
            for (TGroup& g : FGroups)
                for (int c = 0; c < FSource->columnCount(); ++c)
                    g.FooterTexts << GroupFooterText(g.Level, g.First, g.Last, c);
    }
    Flatten();
    endResetModel();
}

// Codes the rows as single numbers: a record as itself, the header of group i as -1 - i, its
// footer as kFooterBase - i. Group 2's header is therefore -3. Header codes must stay above
// kFooterBase, or GroupOfRow would take them for footers.
void TGridGroupModel::Flatten()
{
    FRows.clear();
    const int records = FSource ? FSource->rowCount() : 0;
    // Records inside collapsed groups keep this -1, which RowOfRecord reports as having no row.
    FRowOfRecord.assign(size_t(records), -1);
    if (FGroups.empty()) {
        for (int r = 0; r < records; ++r) {
            FRowOfRecord[size_t(r)] = int(FRows.size());
            FRows.push_back(r);
        }
        return;
    }
    const int innermost = int(FGroupColumns.size()) - 1;
    const bool footers = GroupFooters && GroupFooterText;
    // Shown expanded groups whose records have not all been placed yet, innermost last.
    std::vector<int> open;
    // Writes the footers of the groups that end before nextFirst, inner before outer. If group 0
    // covers records 0 to 1 and its child group 2 covers record 1, a next group starting at 2
    // gives footer 2 and then footer 0.
    auto closeUpTo = [&](int nextFirst) {
        while (!open.empty() && FGroups[size_t(open.back())].Last < nextFirst) {
            FRows.push_back(kFooterBase - open.back());
            open.pop_back();
        }
    };
    for (size_t gi = 0; gi < FGroups.size(); ++gi) {
        const TGroup& g = FGroups[gi];
        bool shown = true;
        // One collapsed ancestor at any level hides the group, so the whole parent chain is
        // checked.
        for (int p = g.Parent; p >= 0; p = FGroups[size_t(p)].Parent)
            shown = shown && FGroups[size_t(p)].Expanded;
        if (!shown)
            continue;
        if (footers)
            closeUpTo(g.First);
        FRows.push_back(-1 - int(gi));
        // A collapsed group is not put on the list and so shows its header without a footer.
        if (footers && g.Expanded)
            open.push_back(int(gi));
        if (g.Level == innermost && g.Expanded)
            for (int r = g.First; r <= g.Last; ++r) {
                FRowOfRecord[size_t(r)] = int(FRows.size());
                FRows.push_back(r);
            }
    }
    if (footers)
        closeUpTo(records);
}

const TGridGroupModel::TGroup* TGridGroupModel::GroupOfRow(int row, bool footer) const
{
    if (row < 0 || row >= int(FRows.size()))
        return nullptr;
    const int v = FRows[size_t(row)];
    if (footer)
        return v <= kFooterBase ? &FGroups[size_t(kFooterBase - v)] : nullptr;
    return v < 0 && v > kFooterBase ? &FGroups[size_t(-1 - v)] : nullptr;
}

bool TGridGroupModel::IsGroupFooterRow(int row) const
{
    return GroupOfRow(row, true) != nullptr;
}

int TGridGroupModel::GroupFooterLevel(int row) const
{
    const TGroup* g = GroupOfRow(row, true);
    return g ? g->Level : -1;
}

bool TGridGroupModel::IsGroupRow(int row) const
{
    return GroupOfRow(row, false) != nullptr;
}

int TGridGroupModel::GroupLevel(int row) const
{
    const TGroup* g = GroupOfRow(row, false);
    return g ? g->Level : -1;
}

int TGridGroupModel::RecordOfRow(int row) const
{
    // Header and footer codes are all negative, and max brings them to the single answer -1.
    return row >= 0 && row < int(FRows.size()) ? std::max(FRows[size_t(row)], -1) : -1;
}

int TGridGroupModel::RowOfRecord(int record) const
{
    return record >= 0 && record < int(FRowOfRecord.size()) ? FRowOfRecord[size_t(record)] : -1;
}

std::pair<int, int> TGridGroupModel::GroupRange(int row) const
{
    if (!IsGroupRow(row))
        return {-1, -1};
    const TGroup& g = FGroups[size_t(-1 - FRows[size_t(row)])];
    return {g.First, g.Last};
}

bool TGridGroupModel::Expanded(int row) const
{
    return IsGroupRow(row) && FGroups[size_t(-1 - FRows[size_t(row)])].Expanded;
}

void TGridGroupModel::SetExpanded(int row, bool expanded)
{
    if (!IsGroupRow(row))
        return;
    // The reference stays valid through Flatten, which reads FGroups without changing it. Rows
    // below shift afterwards, so row numbers taken before the call must be looked up again.
    TGroup& g = FGroups[size_t(-1 - FRows[size_t(row)])];
    if (g.Expanded == expanded)
        return;
    beginResetModel();
    g.Expanded = expanded;
    Flatten();
    endResetModel();
}

void TGridGroupModel::ExpandAll(bool expanded)
{
    beginResetModel();
    for (TGroup& g : FGroups)
        g.Expanded = expanded;
    Flatten();
    endResetModel();
}

int TGridGroupModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FRows.size());
}

int TGridGroupModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !FSource ? 0 : FSource->columnCount();
}

QVariant TGridGroupModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !FSource || index.row() >= int(FRows.size()))
        return QVariant();
    const int v = FRows[size_t(index.row())];
    if (v >= 0) {
        if (role == GroupLevelRole || role == GroupFooterLevelRole)
            return -1;
        // Other roles go to the source with the record number as the row, since v is the source's
        // own row.
        return FSource->data(FSource->index(v, index.column()), role);
    }
    if (const TGroup* footer = GroupOfRow(index.row(), true)) {
        switch (role) {
        case GroupLevelRole:
            return -1;
        case GroupFooterLevelRole:
            return footer->Level;
        case Qt::DisplayRole:
            // Rebuild stores one text per source column; value() gives an empty string if there is
            // none.
            return footer->FooterTexts.value(index.column());
        case TDataSetTableModel::NullRole:
            return false;
        default:
            return QVariant();
        }
    }
    const TGroup& g = FGroups[size_t(-1 - v)];
    switch (role) {
    case GroupLevelRole:
        return g.Level;
    case GroupFooterLevelRole:
        return -1;
    case GroupExpandedRole:
        return g.Expanded;
    case Qt::DisplayRole: {
        if (index.column() != 0)
            return QString();
        const int column = FGroupColumns[size_t(g.Level)];
        // Column 0 carries the whole heading: a column titled "City" and the text "Oslo" give
        // "City : Oslo", then the suffix.
        QString text = FSource->headerData(column, Qt::Horizontal).toString() + QStringLiteral(" : ") + g.Text;
        return text + g.Suffix;
    }
    case TDataSetTableModel::NullRole:
        return false;
    default:
        return QVariant();
    }
}

QVariant TGridGroupModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && FSource)
        return FSource->headerData(section, orientation, role);
    // Vertical headers number the rows on show from 1, so group and footer rows count too.
    return role == Qt::DisplayRole ? QVariant(section + 1) : QVariant();
}

Qt::ItemFlags TGridGroupModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !FSource)
        return Qt::NoItemFlags;
    const int v = index.row() < int(FRows.size()) ? FRows[size_t(index.row())] : -1;
    // Footers are tested first, as their codes are negative too. They cannot be selected, headers
    // can, and neither is editable.
    if (v <= kFooterBase)
        return Qt::ItemIsEnabled;
    if (v < 0)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    return FSource->flags(FSource->index(v, index.column()));
}

bool TGridGroupModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    // Group and footer rows give -1 here, so an edit on them is refused with false before it
    // reaches the source.
    const int r = index.isValid() ? RecordOfRow(index.row()) : -1;
    return r >= 0 && FSource && FSource->setData(FSource->index(r, index.column()), value, role);
}

} // namespace harlock
