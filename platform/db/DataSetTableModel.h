#pragma once

#include "platform/db/DataSet.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace harlock {

// A table model over a dataset for QTableView: one column per visible field, one
// row per visible record. Rows arrive in chunks through canFetchMore/fetchMore;
// with asynchronous fetching (the default) a worker thread fetches each chunk and
// the rows are taken in on the model's thread, so the GUI thread never waits for
// the server. setData edits the row through Edit and the field's text; posting
// is left to the caller (TDataSet::Post).
class TDataSetTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    enum Role {
        NullRole = Qt::UserRole + 1, // bool: the value is NULL
        ValueRole,                   // the field's Value
        StatusRole,                  // the row's TUpdateStatus
    };

    explicit TDataSetTableModel(TDataSet* dataSet, QObject* parent = nullptr);
    ~TDataSetTableModel() override;

    TDataSet* DataSet() const { return FDataSet; }
    int ChunkSize() const { return FChunkSize; }
    void SetChunkSize(int rows) { FChunkSize = rows > 0 ? rows : 1; }
    bool AsyncFetch() const { return FAsync; }
    void SetAsyncFetch(bool value) { FAsync = value; }
    bool IsFetching() const { return FFetching; }
    // The field shown in a column.
    TField* ColumnField(int column) const;
    // The last error of setData or of a fetch.
    QString LastError() const { return FLastError; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    // Local sort of the dataset by the column's field (all records are fetched).
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;
    bool canFetchMore(const QModelIndex& parent = QModelIndex()) const override;
    void fetchMore(const QModelIndex& parent = QModelIndex()) override;

protected:
    bool event(QEvent* event) override;

signals:
    // A chunk was taken in (rows added) or a fetch failed (error text).
    void fetchFinished(int rows);
    void fetchFailed(const QString& error);

private:
    void Rebuild();
    void WorkerDone(int fetched, const QString& error);
    void JoinWorker();

    QPointer<TDataSet> FDataSet;
    std::vector<TField*> FColumns;
    int FRows = 0;
    int FChunkSize = 200;
    bool FAsync = true;
    bool FFetching = false;
    QString FLastError;
    std::thread FWorker;
    // What the worker hands over, under a lock of ours: Qt's event queue locks with futexes
    // that ThreadSanitizer does not see.
    std::mutex FDoneLock;
    int FDoneRows = 0;
    QString FDoneError;
};

} // namespace harlock
