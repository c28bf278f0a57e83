// The table model fetches in chunks on a worker and shows fields by role.
#include "platform/db/DataSetTableModel.h"
#include "platform/db/MemData.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include "tests/platform/db/QtPrinters.h"

#include <gtest/gtest.h>

#include <thread>

using namespace harlock;

namespace {

// N rows of (ID, NAME); each fetch checks it runs on the thread it expects.
class TSlowSource : public TDataSet {
public:
    explicit TSlowSource(int rows, int delayUs = 0) : FRows(rows), FDelayUs(delayUs) {}
    // Done here and not left to the base class: once this body ends the object is no longer a
    // TSlowSource, so a worker still reading could not reach the FetchNext override or its
    // counters.
    ~TSlowSource() override { BeginDestroy(); }
    // Atomic because the worker increments it while the test's own thread may read it.
    std::atomic<int> WorkerFetches{0};

protected:
    void OpenCursor() override
    {
        FNext = 0;
        FieldDefs().Clear();
        FieldDefs().Add("ID", ftInteger);
        FieldDefs().Add("NAME", ftString, 10);
    }
    bool FetchNext(TRecordBuilder& r) override
    {
        if (FNext >= FRows)
            return false;
        // thread() is the thread the QObject belongs to, so reads made by the owner, such as the
        // one in Open, are not counted.
        if (QThread::currentThread() != thread())
            ++WorkerFetches;
        if (FDelayUs)
            std::this_thread::sleep_for(std::chrono::microseconds(FDelayUs));
        ++FNext;
        r.SetInt(0, FNext);
        // Every third record leaves NAME unset and so NULL: ID 3, which is row 2 of the model, is
        // the first of them.
        if (FNext % 3 != 0)
            r.SetBytes(1, QByteArray("n") + QByteArray::number(FNext));
        return true;
    }

private:
    int FRows;
    int FDelayUs;
    int FNext = 0;
};

// Runs the event loop instead of sleeping, so that work queued to this thread can be delivered.
// The condition is checked again after the loop, so a timeout still reports the state as it is
// then.
bool waitFor(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

} // namespace

TEST(DataSetTableModel, FetchesChunksOnAWorker)
{
    TSlowSource ds(1000);
    ds.Open();
    TDataSetTableModel model(&ds);
    model.SetChunkSize(200);
    // Open has already read one record, and the model shows it before any chunk is asked for.
    EXPECT_EQ(model.rowCount(), 1);
    EXPECT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "NAME");
    ASSERT_TRUE(model.canFetchMore());
    int inserted = 0;
    QObject::connect(
        &model, &QAbstractItemModel::rowsInserted,
        [&](const QModelIndex&, int first, int last) { inserted += last - first + 1; });
    model.fetchMore();
    EXPECT_TRUE(model.IsFetching());
    EXPECT_FALSE(model.canFetchMore()); // one chunk at a time
    ASSERT_TRUE(waitFor([&] { return !model.IsFetching(); }));
    // One record from Open plus a chunk of 200. The worker's count below is 200 and not 201
    // because the first record was read by the owning thread.
    EXPECT_EQ(model.rowCount(), 201);
    EXPECT_EQ(inserted, 200);
    EXPECT_EQ(ds.WorkerFetches.load(), 200);
    EXPECT_EQ(model.data(model.index(200, 0)).toString(), "201");
    EXPECT_EQ(model.data(model.index(2, 1)).toString(), "");
    // Row 2 holds ID 3, whose NAME is NULL. Its text is empty like that of an empty string, so
    // NullRole is what tells the two apart.
    EXPECT_TRUE(model.data(model.index(2, 1), TDataSetTableModel::NullRole).toBool());
    EXPECT_FALSE(model.data(model.index(1, 1), TDataSetTableModel::NullRole).toBool());
    EXPECT_EQ(ds.RecNo(), 1); // reading rows does not move the dataset

    // The owning thread may read on while a chunk is on its way; order is kept.
    model.fetchMore();
    // Last needs all 1000 records, so the owner reads to the end while the second chunk is still
    // under way.
    ds.Last();
    EXPECT_EQ(ds.RecordCount(), 1000);
    ASSERT_TRUE(waitFor([&] { return !model.IsFetching(); }));
    EXPECT_EQ(model.rowCount(), 1000);
    EXPECT_FALSE(model.canFetchMore());
    // Row 400 is where a second chunk of 200 ends (201 + 200 = 401 rows), so a record lost,
    // doubled or swapped between worker and owner would show there or at the last row.
    for (int row : {0, 400, 999})
        EXPECT_EQ(model.data(model.index(row, 0)).toInt(), row + 1);
}

TEST(DataSetTableModel, EditsThroughFieldsAndFollowsTheDataSet)
{
    TdxMemData ds;
    ds.AddField("ID", ftInteger);
    ds.AddField("NAME", ftString, 10);
    ds.Open();
    ds.AppendRecord({QVariant(), 1, "a"});
    ds.AppendRecord({QVariant(), 2, "b"});
    TDataSetTableModel model(&ds);
    EXPECT_EQ(model.columnCount(), 2); // RecId is hidden
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_FALSE(model.canFetchMore());
    EXPECT_TRUE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);

    EXPECT_TRUE(model.setData(model.index(1, 1), "changed"));
    EXPECT_EQ(ds.State(), dsEdit); // posting is explicit
    EXPECT_EQ(model.data(model.index(1, 1)).toString(), "changed");
    // Text that does not convert is refused with false and a message, not an exception, and the
    // edit of NAME made before it is still there to be posted.
    EXPECT_FALSE(model.setData(model.index(1, 0), "not a number"));
    EXPECT_FALSE(model.LastError().isEmpty());
    ds.Post();
    EXPECT_EQ(model.data(model.index(1, 1), Qt::EditRole).toString(), "changed");

    ds.AppendRecord({QVariant(), 3, "c"});
    EXPECT_EQ(model.rowCount(), 3);
    ds.SetFilter("(ID >= 2)");
    ds.SetFiltered(true);
    EXPECT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.data(model.index(0, 0)).toInt(), 2);
    // "changed" sorts above "c" in descending order because the shorter text is its prefix.
    model.sort(1, Qt::DescendingOrder);
    EXPECT_EQ(model.data(model.index(0, 1)).toString(), "changed");
    ds.FieldByName("NAME")->SetVisible(false);
    EXPECT_EQ(model.columnCount(), 1); // the columns follow the fields
    ds.FieldByName("NAME")->SetVisible(true);
    EXPECT_EQ(model.columnCount(), 2);
    // These fields were made with AddField, so they outlive Close and the hidden column is still
    // hidden after the next Open.
    ds.FieldByName("NAME")->SetVisible(false);
    ds.Close();
    EXPECT_EQ(model.rowCount(), 0);
    ds.Open();
    EXPECT_EQ(model.columnCount(), 1);
}

TEST(DataSetTableModel, DataSetMayGoWhileAChunkIsFetched)
{
    auto ds = std::make_unique<TSlowSource>(100000, 50);
    ds->Open();
    TDataSetTableModel model(ds.get());
    model.SetChunkSize(1000);
    model.fetchMore();
    // A chunk of 1000 records at 50 microseconds each takes at least 50 ms, which leaves the
    // worker busy when the dataset is destroyed. The model outlives it and must then report no
    // rows or columns.
    ds.reset(); // waits for the worker's chunk, then goes
    ASSERT_TRUE(waitFor([&] { return !model.IsFetching(); }));
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(model.columnCount(), 0);
    EXPECT_FALSE(model.canFetchMore());
}
