/*
 * Puts one detail row into a record table and fills it with the child views of the expanded
 * record. The model counts in two ways, records of the source and rows of the view, and
 * RecordOfRow and RowOfRecord translate between them; FExpanded is the state on which both depend.
 * The host borrows the sites of the child views for its tabs and gives them back when it is
 * destroyed. LinkDetailRecords narrows a child's dataset to the records that belong to one master
 * record.
 */
#include "widgets/grid/GridDetails.h"

#include "widgets/grid/Grid.h"

#include <QStackedWidget>
#include <QTabBar>
#include <QVBoxLayout>

namespace harlock {

TGridDetailModel::TGridDetailModel(TDataSetTableModel* source, QObject* parent)
    : QAbstractTableModel(parent), FSource(source)
{
    connect(source, &QAbstractItemModel::modelAboutToBeReset, this, [this] { beginResetModel(); });
    connect(source, &QAbstractItemModel::modelReset, this, [this] {
        FExpanded = -1; // expanded rows collapse when the rows change as a whole
        endResetModel();
    });
    connect(source, &QAbstractItemModel::rowsAboutToBeInserted, this,
            [this](const QModelIndex&, int first, int last) {
                const int at = RowOfRecord(first - 1) + 1 + (first - 1 == FExpanded ? 1 : 0);
                beginInsertRows(QModelIndex(), std::max(at, 0), std::max(at, 0) + last - first);
            });
    connect(source, &QAbstractItemModel::rowsInserted, this, [this] { endInsertRows(); });
    connect(source, &QAbstractItemModel::dataChanged, this, [this](const QModelIndex& a, const QModelIndex& b) {
        // Source rows become view rows, so the range may take in the detail row: with record 2
        // expanded, records 1 to 4 are announced as rows 1 to 5.
        emit dataChanged(index(RowOfRecord(a.row()), a.column()), index(RowOfRecord(b.row()), b.column()));
    });
}

void TGridDetailModel::SetExpandedRecord(int record)
{
    // A record past the end counts as none, so such a call just collapses the open one.
    if (!FSource || record >= FSource->rowCount())
        record = -1;
    if (record == FExpanded)
        return;
    // The old detail row goes before the new one comes, so that record + 1 is a correct view row
    // in the second step. Going from record 2 to record 5 removes row 3 and then inserts row 6.
    // FExpanded changes between the begin and end calls because rowCount() depends on it.
    if (FExpanded >= 0) {
        beginRemoveRows(QModelIndex(), FExpanded + 1, FExpanded + 1);
        FExpanded = -1;
        endRemoveRows();
    }
    if (record >= 0) {
        beginInsertRows(QModelIndex(), record + 1, record + 1);
        FExpanded = record;
        endInsertRows();
    }
}

// With record 2 expanded, rows 0 to 2 are records 0 to 2, row 3 is the detail row and gives -1,
// and row 4 is record 3. Rows out of range give -1 too, so callers that must tell the two apart
// need DetailRowRole or DetailRow().
int TGridDetailModel::RecordOfRow(int row) const
{
    if (row < 0 || row >= rowCount())
        return -1;
    if (FExpanded < 0 || row <= FExpanded)
        return row;
    if (row == FExpanded + 1)
        return -1;
    return row - 1;
}

// The inverse of RecordOfRow. The expanded record keeps its own row, and those after it move down
// by one: with record 2 expanded, record 3 is row 4.
int TGridDetailModel::RowOfRecord(int record) const
{
    if (!FSource || record < 0 || record >= FSource->rowCount())
        return -1;
    return FExpanded >= 0 && record > FExpanded ? record + 1 : record;
}

int TGridDetailModel::rowCount(const QModelIndex& parent) const
{
    // The table is flat: a valid parent is a cell, and cells have no rows below them.
    if (parent.isValid() || !FSource)
        return 0;
    return FSource->rowCount() + (FExpanded >= 0 ? 1 : 0);
}

int TGridDetailModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() || !FSource ? 0 : FSource->columnCount();
}

QVariant TGridDetailModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !FSource)
        return QVariant();
    const int r = RecordOfRow(index.row());
    // The detail row answers DetailRowRole and is empty for other roles, so no text is painted
    // beneath the host.
    if (r < 0)
        return role == DetailRowRole ? QVariant(true) : QVariant();
    if (role == DetailRowRole)
        return false;
    return FSource->data(FSource->index(r, index.column()), role);
}

QVariant TGridDetailModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Vertical sections are view rows, which stop matching record numbers below the detail row, so
    // they are not passed to the source.
    if (orientation == Qt::Horizontal && FSource)
        return FSource->headerData(section, orientation, role);
    return QVariant();
}

Qt::ItemFlags TGridDetailModel::flags(const QModelIndex& index) const
{
    const int r = index.isValid() ? RecordOfRow(index.row()) : -1;
    // The detail row is enabled, so that the widget in it can be used, but it can be neither
    // selected nor edited.
    if (r < 0 || !FSource)
        return Qt::ItemIsEnabled;
    return FSource->flags(FSource->index(r, index.column()));
}

// Emits no dataChanged itself; the connection made in the constructor passes on what the source
// emits. The detail row refuses values.
bool TGridDetailModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int r = index.isValid() ? RecordOfRow(index.row()) : -1;
    return r >= 0 && FSource && FSource->setData(FSource->index(r, index.column()), value, role);
}

bool TGridDetailModel::canFetchMore(const QModelIndex& parent) const
{
    return FSource && FSource->canFetchMore(parent);
}

void TGridDetailModel::fetchMore(const QModelIndex& parent)
{
    if (FSource)
        FSource->fetchMore(parent);
}

// ---------------------------------------------------------------- host

TGridDetailHost::TGridDetailHost(TGridLevel* masterLevel, QWidget* parent) : QWidget(parent), FLevel(masterLevel)
{
    setObjectName(QStringLiteral("DetailHost"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(24, 2, 2, 2);
    layout->setSpacing(0);
    FTabs = new QTabBar(this);
    FStack = new QStackedWidget(this);
    layout->addWidget(FTabs);
    layout->addWidget(FStack, 1);
    for (int i = 0; i < masterLevel->Count(); ++i) {
        TGridLevel* child = masterLevel->Item(i);
        // A level without a view gets neither tab nor page. ActiveView skips the same levels,
        // which keeps tab index, page index and view in step.
        if (!child->View())
            continue;
        FTabs->addTab(child->Caption().isEmpty() ? child->View()->Name() : child->Caption());
        QWidget* site = child->View()->Site();
        // Held as QPointer because a site can be destroyed by its owner while the host still shows
        // it.
        FSites.emplace_back(site);
        FStack->addWidget(site);
        site->show();
    }
    // Connected after filling: the first tab and the first page both become current on their own,
    // so the two start at index 0 together.
    connect(FTabs, &QTabBar::currentChanged, FStack, &QStackedWidget::setCurrentIndex);
    FTabs->setVisible(!(FHideForOne && FTabs->count() <= 1));
}

TGridDetailHost::~TGridDetailHost()
{
    // Has to run in this body, since the QWidget base destructor deletes FStack together with the
    // pages that are still its children.
    Release();
}

void TGridDetailHost::Release()
{
    // The child views own their sites: hand them back before this host goes.
    for (const QPointer<QWidget>& site : FSites)
        if (site) {
            // removeWidget takes the site out of the layout but leaves the stack as its parent. It
            // is setParent(nullptr) that saves the site from being deleted with the stack.
            FStack->removeWidget(site);
            site->hide();
            site->setParent(nullptr);
        }
    FSites.clear();
}

int TGridDetailHost::ActiveDetailIndex() const
{
    return FTabs->currentIndex();
}

void TGridDetailHost::SetActiveDetailIndex(int index)
{
    if (index >= 0 && index < FTabs->count())
        FTabs->setCurrentIndex(index);
}

// Counts the levels that have a view until the count reaches the current tab. With levels A (no
// view), B and C, tab 1 is C. Without tabs the current index is -1, which matches nothing and
// gives nullptr. Levels must not gain or lose views while the host lives, or the count drifts from
// the tabs.
TGridView* TGridDetailHost::ActiveView() const
{
    int seen = 0;
    for (int i = 0; i < FLevel->Count(); ++i)
        if (TGridView* v = FLevel->Item(i)->View()) {
            if (seen == FTabs->currentIndex())
                return v;
            ++seen;
        }
    return nullptr;
}

void TGridDetailHost::SetHideTabsForOne(bool value)
{
    FHideForOne = value;
    FTabs->setVisible(!(value && FTabs->count() <= 1));
}

// ---------------------------------------------------------------- load-all linking

void LinkDetailRecords(TGridView* master, int masterRecord, TGridView* detail)
{
    TDataSet* mds = master ? master->DataSet() : nullptr;
    TDataSet* dds = detail ? detail->DataSet() : nullptr;
    if (!mds || !dds || !dds->Active())
        return;
    // Names of fields that do not exist leave the detail unlinked.
    auto fields = [](TDataSet* ds, const QString& names) {
        std::vector<TField*> out;
        for (const QString& n : names.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            TField* f = ds->FindField(n.trimmed());
            // One unknown name discards the whole list, and the empty list then leads to the
            // unlinking branch below.
            if (!f)
                return std::vector<TField*>();
            out.push_back(f);
        }
        return out;
    };
    const std::vector<TField*> masterFields = fields(mds, detail->MasterKeyFieldNames);
    const std::vector<TField*> detailFields = fields(dds, detail->DetailKeyFieldNames);
    // Key lists of different length cannot be paired, so "A;B" against "X" also clears the link.
    if (masterRecord < 0 || masterFields.empty() || masterFields.size() != detailFields.size()) {
        dds->OnFilterRecord = nullptr;
        dds->Refilter();
        return;
    }
    QVariantList keys;
    {
        // The keys are copied as values while the scope stands on masterRecord. The filter below
        // works with these copies, so moving to another master record needs a new call.
        TDataSet::TReadScope scope(*mds, masterRecord);
        for (TField* f : masterFields)
            keys << f->Value();
    }
    // Runs for a detail record while the dataset filters, and holds the field pointers, so the
    // fields must exist as long as the hook is set. NULL on either side matches nothing, not even
    // another NULL. Values are compared as text: an integer 5 equals a string "5".
    dds->OnFilterRecord = [detailFields, keys](TDataSet&, bool& accept) {
        for (size_t i = 0; i < detailFields.size() && accept; ++i) {
            const QVariant v = detailFields[i]->Value();
            accept = !v.isNull() && !keys[int(i)].isNull() &&
                     v.toString() == keys[int(i)].toString();
        }
    };
    // A dataset that is already filtered keeps its filter text; the new hook takes effect through
    // Refilter().
    if (!dds->Filtered()) {
        dds->SetFilter(QString());
        dds->SetFiltered(true);
    }
    dds->Refilter();
}

} // namespace harlock
