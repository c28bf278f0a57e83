/*
 * Presents a dataset's visible fields and rows as a Qt table model and turns the dataset's signals
 * into model notifications. More rows arrive through fetchMore, either directly on the calling
 * thread or through a worker that fills the dataset's pending queue and posts an event; event and
 * WorkerDone then merge the queue on the model's thread. FFetching is set for that whole round
 * trip and holds back sorting and further fetches. The worker hands over its result in FDoneRows
 * and FDoneError, both under FDoneLock.
 */
#include "platform/db/DataSetTableModel.h"

#include <QCoreApplication>
#include <QEvent>

#include <optional>

namespace harlock {

namespace {

// The worker's chunk has been fetched.
QEvent::Type FetchDoneEvent()
{
    static const int type = QEvent::registerEventType();
    return QEvent::Type(type);
}

} // namespace

TDataSetTableModel::TDataSetTableModel(TDataSet* dataSet, QObject* parent)
    : QAbstractTableModel(parent), FDataSet(dataSet)
{
    if (dataSet) {
        // FRows grows between beginInsertRows and endInsertRows because rowCount answers from it;
        // first 100 and last 149 add 50 rows.
        connect(dataSet, &TDataSet::rowsAboutToBeAppended, this, [this](int first, int last) {
            beginInsertRows(QModelIndex(), first, last);
            FRows += last - first + 1;
        });
        connect(dataSet, &TDataSet::rowsAppended, this, [this] { endInsertRows(); });
        connect(dataSet, &TDataSet::dataSetChanged, this, [this] { Rebuild(); });
        connect(dataSet, &TDataSet::rowChanged, this, [this](int row) {
            if (row >= 0 && row < FRows && !FColumns.empty())
                emit dataChanged(index(row, 0), index(row, int(FColumns.size()) - 1));
        });
        // QObject emits destroyed from its own destructor, when the TDataSet part is already gone,
        // so this only empties the model and doesn't call Rebuild, which would read the dataset.
        connect(dataSet, &QObject::destroyed, this, [this] {
            beginResetModel();
            FColumns.clear();
            FRows = 0;
            endResetModel();
        });
    }
    Rebuild();
}

TDataSetTableModel::~TDataSetTableModel()
{
    // The worker uses this model's lock and posts to it, and destroying a std::thread that is
    // still joinable ends the program.
    JoinWorker();
}

void TDataSetTableModel::JoinWorker()
{
    if (FWorker.joinable())
        FWorker.join();
}

void TDataSetTableModel::Rebuild()
{
    beginResetModel();
    FColumns.clear();
    FRows = 0;
    if (FDataSet && FDataSet->Active()) {
        // Columns count visible fields only: with A, B hidden and C, column 1 is C although its
        // place among the fields is 2.
        for (TField* f : FDataSet->Fields())
            if (f->Visible())
                FColumns.push_back(f);
        FRows = FDataSet->RowCount();
    }
    endResetModel();
}

TField* TDataSetTableModel::ColumnField(int column) const
{
    return column >= 0 && column < int(FColumns.size()) ? FColumns[size_t(column)] : nullptr;
}

int TDataSetTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : FRows;
}

int TDataSetTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(FColumns.size());
}

QVariant TDataSetTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !FDataSet || !FDataSet->Active())
        return QVariant();
    TField* f = ColumnField(index.column());
    const int row = index.row();
    // FRows already includes rows that are announced but not yet appended, so the bound is the
    // dataset's own count.
    if (!f || row >= FDataSet->RowCount())
        return QVariant();
    if (role == StatusRole)
        return int(FDataSet->RowStatus(row));
    // The row being edited shows its edited values (a record being inserted has no row yet).
    const bool editing = row == FDataSet->CurrentRow() && FDataSet->State() == dsEdit;
    // The optional keeps a conditionally opened scope alive until the return, so the field reads
    // this row without moving the current record.
    std::optional<TDataSet::TReadScope> scope;
    if (!editing)
        scope.emplace(*FDataSet, row);
    try {
        switch (role) {
        case Qt::DisplayRole:
            return f->DisplayText();
        case Qt::EditRole:
            return f->Text();
        case NullRole:
            return f->IsNull();
        case ValueRole:
            return f->Value();
        default:
            return QVariant();
        }
    } catch (const Exception&) {
        return QVariant();
    }
}

QVariant TDataSetTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole)
        return QVariant();
    if (orientation == Qt::Vertical)
        return section + 1;
    const TField* f = ColumnField(section);
    return f ? QVariant(f->DisplayLabel()) : QVariant();
}

Qt::ItemFlags TDataSetTableModel::flags(const QModelIndex& index) const
{
    Qt::ItemFlags fl = QAbstractTableModel::flags(index);
    const TField* f = ColumnField(index.column());
    if (index.isValid() && f && FDataSet && FDataSet->CanModify() && !f->ReadOnly())
        fl |= Qt::ItemIsEditable;
    return fl;
}

bool TDataSetTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || role != Qt::EditRole || !FDataSet || !FDataSet->Active())
        return false;
    TField* f = ColumnField(index.column());
    if (!f || index.row() >= FDataSet->RowCount())
        return false;
    try {
        // A further cell of the row being edited joins the same edit; nothing here posts it.
        if (FDataSet->CurrentRow() != index.row() ||
            (FDataSet->State() != dsEdit && FDataSet->State() != dsInsert)) {
            FDataSet->GotoRow(index.row());
            FDataSet->Edit();
        }
        // Null clears the field, a string goes through the field's text conversion, and other
        // types are set as values.
        if (!value.isValid() || value.isNull())
            f->Clear();
        else if (value.metaType().id() == QMetaType::QString)
            f->SetText(value.toString());
        else
            f->SetValue(value);
    } catch (const Exception& e) {
        FLastError = e.Message();
        return false;
    }
    emit dataChanged(index, index);
    return true;
}

void TDataSetTableModel::sort(int column, Qt::SortOrder order)
{
    TField* f = ColumnField(column);
    if (!f || !FDataSet || !FDataSet->Active() || FFetching)
        return;
    try {
        // DoSort wants field indexes, which differ from the column number once a hidden field
        // comes earlier.
        FDataSet->DoSort({f->Index()}, {order == Qt::AscendingOrder});
    } catch (const Exception& e) {
        FLastError = e.Message();
    }
}

bool TDataSetTableModel::canFetchMore(const QModelIndex& parent) const
{
    if (parent.isValid() || !FDataSet || !FDataSet->Active() || FFetching)
        return false;
    // Records can still wait in the queue after the source is exhausted, so they count as more to
    // fetch.
    return !FDataSet->AllFetched() || FDataSet->PendingCount() > 0;
}

void TDataSetTableModel::fetchMore(const QModelIndex& parent)
{
    if (!canFetchMore(parent))
        return;
    if (!FAsync) {
        try {
            const int n = FDataSet->FetchMore(FChunkSize);
            emit fetchFinished(n);
        } catch (const Exception& e) {
            FLastError = e.Message();
            emit fetchFailed(e.Message());
        }
        return;
    }
    if (FDataSet->PendingCount() > 0) {
        emit fetchFinished(FDataSet->MergePending());
        return;
    }
    // The last worker may have finished but is still joinable, and assigning a new thread over it
    // would end the program.
    JoinWorker();
    FFetching = true;
    TDataSet* ds = FDataSet;
    const int chunk = FChunkSize;
    // The shared pointer keeps the gate usable after the dataset is gone; the worker touches ds
    // only under Lock and after checking Alive.
    std::shared_ptr<TFetchGate> gate = ds->FetchGate();
    // Made here, so that the worker writes nothing the event queue reads.
    auto* done = new QEvent(FetchDoneEvent());
    FWorker = std::thread([ds, chunk, gate, done, this] {
        int n = 0;
        QString error;
        try {
            std::lock_guard lock(gate->Lock);
            if (gate->Alive)
                n = ds->FetchToPending(chunk);
        } catch (const Exception& e) {
            // An exception leaving the thread function would end the program, so it travels back
            // as text.
            error = e.Message();
        } catch (const std::exception& e) {
            error = QString::fromUtf8(e.what());
        }
        {
            // The result is stored before the event is posted, so the handler finds it complete.
            std::lock_guard lock(FDoneLock);
            FDoneRows = n;
            FDoneError = error;
        }
        // The model joins this thread before it goes, so `this` outlives the call.
        QCoreApplication::postEvent(this, done);
    });
}

bool TDataSetTableModel::event(QEvent* event)
{
    if (event->type() != FetchDoneEvent())
        return QAbstractTableModel::event(event);
    int rows = 0;
    QString error;
    {
        std::lock_guard lock(FDoneLock);
        rows = FDoneRows;
        error = std::move(FDoneError);
        FDoneError.clear();
    }
    WorkerDone(rows, error);
    return true;
}

// The count reported is what MergePending moved, not what the worker fetched. After an error
// nothing is merged here; records left in the queue are taken by the next fetchMore.
void TDataSetTableModel::WorkerDone(int fetched, const QString& error)
{
    Q_UNUSED(fetched);
    // Cleared before the signals, so that a slot may call fetchMore again at once.
    FFetching = false;
    if (!error.isEmpty()) {
        FLastError = error;
        emit fetchFailed(error);
        return;
    }
    const int merged = FDataSet ? FDataSet->MergePending() : 0;
    emit fetchFinished(merged);
}

} // namespace harlock
