// InterBase/Firebird run threads against the live server: cancel, errors, a frame let go.
#include "dataview/run/IBDataFm.h"
#include "tests/dataview/run/PumpUntil.h"

#include "platform/db/FIBDataSet.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibTransaction.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QRegularExpression>
#include <QThread>

namespace harlock {
namespace {

// Background tests here hand a dataset and its done handler to a run thread through a TRunState,
// then pump the main thread's events until the handler has filled the result. Handlers also take
// the thread out of its run list. Cancels name a statement handle, so on an attachment shared by
// several statements a request concerns just one of them. LongBlock is the statement to interrupt:
// it counts to 4000000000 on the server, and its variables are bigint because that bound lies past
// the 32-bit limit of 2147483647.
const QString LongBlock = QStringLiteral(
    "execute block returns (n bigint) as declare i bigint = 0; "
    "begin while (i < 4000000000) do i = i + 1; n = i; end");

using test::pumpUntil;

struct IBRunLive : test::LiveDatabaseTest {
    IBRunLive() : LiveDatabaseTest("ib_runs", "RUNS") {}

    std::unique_ptr<TFIBTransaction> tr;
    // Plays the lock of one frame, shared by the runs that start makes; a test with a second frame
    // gives that one a mutex of its own.
    std::shared_ptr<std::mutex> frameLock = std::make_shared<std::mutex>();
    TAsyncRunList runs;
    struct TResult {
        bool done = false;
        QString error, extra;
        bool cancelledByServer = false;
    };

    void SetUp() override
    {
        LiveDatabaseTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db.Connect());
        tr = std::make_unique<TFIBTransaction>();
        tr->SetDefaultDatabase(db.GetFIBDatabase());
    }
    void TearDown() override
    {
        // A test that stopped at a failed ASSERT can leave a run in the list whose handler refers
        // to locals that are gone. Once detached, the run no longer calls it.
        runs.DetachAll();
        tr.reset();
        LiveDatabaseTest::TearDown();
    }
    // The caller owns the dataset, but it works through the fixture's single transaction by raw
    // pointer, so tr has to outlive it.
    std::unique_ptr<TpFIBDataSet> dataSet(const QString& sql)
    {
        auto ds = std::make_unique<TpFIBDataSet>();
        ds->SetDatabase(db.GetFIBDatabase());
        ds->SetTransaction(tr.get());
        ds->SetSelectSQLText(sql);
        return ds;
    }
    // Mode 1 goes with the execute block and mode 0 with the plain selects. The handler keeps a
    // reference to result, which must therefore live until the run is done or detached. The thread
    // frees itself, so the returned pointer is good only while the run is going.
    TIBAsyncRunThread* start(TDataSet* ds, int mode, TResult& result)
    {
        auto state = std::make_shared<TRunState>(ds, frameLock);
        state->DoneHandler = [this, &result](TBaseAsyncRunThread* t, TDataSet*, const QString& e,
                                             const QString& x) {
            runs.Remove(t);
            result.done = true;
            result.error = e;
            result.extra = x;
            // Read inside the handler, while the thread still exists.
            result.cancelledByServer = t->State()->CancelledByServer();
        };
        auto* thread = new TIBAsyncRunThread(state, mode);
        runs.Start(thread);
        return thread;
    }
    // The run's statement call is the one the attachment runs now.
    bool callInProgress(TBaseAsyncRunThread* thread)
    {
        return pumpUntil(
            [&] {
                // A handle of 0 means the run has not published its statement yet; without this
                // check, 0 on both sides would pass for a match.
                return thread->StatementHandle() != 0 &&
                       db.GetFIBDatabase()->CallInProgress() == thread->StatementHandle();
            },
            5000);
    }
    // Gives CancelOperation the shape that runs.Cancel calls. The second argument is left
    // untouched, so a refusal shows only in the return value.
    bool cancelByDatabase(TBaseAsyncRunThread* thread, bool&)
    {
        return db.CancelOperation(thread->StatementHandle());
    }
    // A full round trip on the fixture's attachment and transaction, used after a cancel to show
    // that both still work.
    int selectOne()
    {
        auto ds = dataSet(QStringLiteral("select 1 from rdb$database"));
        ds->Open();
        const int v = ds->Fields()[0]->AsInteger();
        ds->Close();
        return v;
    }
};

TEST_F(IBRunLive, CancelOfALongExecuteBlockEndsCancelledAndTheAttachmentAnswersAtOnce)
{
    auto ds = dataSet(LongBlock);
    TResult result;
    TIBAsyncRunThread* thread = start(ds.get(), 1, result);
    ASSERT_TRUE(callInProgress(thread));
    // Gives the run time to get past its short execute call and into the fetch where the loop
    // runs.
    QThread::msleep(200);
    EXPECT_FALSE(result.done);
    QElapsedTimer timer;
    // Started after the sleep, so the time measured is that of the cancel and the hand-back alone.
    timer.start();
    // Cancel returns after the hand-back, so the result can be checked right away without another
    // pumpUntil.
    EXPECT_TRUE(runs.Cancel(
        [this](TBaseAsyncRunThread* t, bool& failed) { return cancelByDatabase(t, failed); }));
    EXPECT_TRUE(result.done);
    EXPECT_TRUE(result.cancelledByServer);
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_EQ(selectOne(), 1);
}

TEST_F(IBRunLive, AFailedStatementHandsBackTheServerErrorText)
{
    auto ds = dataSet(QStringLiteral("select nonexistent_column from rdb$database"));
    TResult result;
    start(ds.get(), 0, result);
    ASSERT_TRUE(pumpUntil([&] { return result.done; }, 60000));
    // The server's text is followed by two lines, here "SQL Code: -206" and "IB Error Number:
    // 335544569", each after a CR LF. The first number may be negative, and the $ ties the pair to
    // the end of the text.
    const QRegularExpression shape(
        QStringLiteral("\\r\\nSQL Code: (-?\\d+)\\r\\nIB Error Number: (\\d+)$"));
    const auto m = shape.match(result.error);
    ASSERT_TRUE(m.hasMatch()) << result.error.toStdString();
    EXPECT_EQ(m.captured(1).toInt(), -206);
    EXPECT_EQ(m.captured(2).toInt(), 335544569); // isc_dsql_error
    // The server folds unquoted names to upper case, so the column comes back spelled differently
    // from the query.
    EXPECT_TRUE(result.error.contains(QStringLiteral("NONEXISTENT_COLUMN"), Qt::CaseInsensitive));
    EXPECT_FALSE(result.cancelledByServer);
    EXPECT_FALSE(ds->Active());
}

TEST_F(IBRunLive, AQueryRunOpensTheDatasetAndCountsFirstOnTheWorker)
{
    auto ds = dataSet(QStringLiteral("select rdb$relation_name from rdb$relations"));
    TResult result;
    // Below zero, so a count handler that is never called fails the check for a positive count.
    int64_t handed = -2;
    bool countOnMain = false;
    auto state = std::make_shared<TRunState>(ds.get(), frameLock);
    state->DoneHandler = [&](TBaseAsyncRunThread* t, TDataSet*, const QString& e, const QString&) {
        runs.Remove(t);
        result.done = true;
        result.error = e;
    };
    auto* thread = new TIBAsyncRunThread(state, 0);
    // Has to be set before the thread starts, which is why this test builds the run itself instead
    // of calling start. The worker does the counting, but the handler is expected on the main
    // thread.
    thread->RecordCountHandler = [&](int64_t count) {
        countOnMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        handed = count;
    };
    runs.Start(thread);
    ASSERT_TRUE(pumpUntil([&] { return result.done; }, 60000));
    EXPECT_TRUE(result.error.isEmpty()) << result.error.toStdString();
    EXPECT_TRUE(ds->Active());
    // The system tables are listed in rdb$relations too, so there are rows even without a user
    // table.
    EXPECT_GT(handed, 0);
    EXPECT_TRUE(countOnMain);
}

TEST_F(IBRunLive, AFrameLetGoMidRunLeavesNothingBehindAndTheConnectionRunsTheNextQuery)
{
    QPointer<QObject> dsAlive;
    {
        auto ds = dataSet(LongBlock);
        dsAlive = ds.get();
        TResult result;
        TIBAsyncRunThread* thread = start(ds.get(), 1, result);
        ASSERT_TRUE(callInProgress(thread));
        // Past the quick execute call: the cancel must meet the long fetch, not the
        // moment between the two calls (a cancel there is withdrawn).
        QThread::msleep(200);
        ASSERT_TRUE(callInProgress(thread));
        // The frame goes: its cancel is sent, but it does not wait; the run keeps the dataset.
        EXPECT_TRUE(db.CancelOperation(thread->StatementHandle()));
        std::vector<std::unique_ptr<QObject>> handOver;
        // The worker still uses the dataset, so ownership moves to the run; left in ds, it would
        // be destroyed at the end of this block.
        handOver.push_back(std::move(ds));
        runs.DetachAll(std::move(handOver));
        EXPECT_FALSE(result.done);
    }
    ASSERT_TRUE(pumpUntil(
        [&] {
            // Objects given to deleteLater go with a DeferredDelete event, which processEvents
            // outside a running event loop may hold back, so those events are sent explicitly.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return dsAlive.isNull();
        },
        10000));
    EXPECT_EQ(selectOne(), 1);
}

TEST_F(IBRunLive, ACancelOnASharedConnectionSparesAnotherFramesStatement)
{
    // Two frames on one connection: their own locks and run lists.
    TAsyncRunList otherRuns;
    auto otherDs = dataSet(QStringLiteral("select 5 from rdb$database"));
    // Prepared before the long block occupies the attachment, so that the statement already has a
    // handle for the cancel below to name.
    otherDs->Prepare();
    auto longDs = dataSet(LongBlock);
    TResult longResult;
    TIBAsyncRunThread* longRun = start(longDs.get(), 1, longResult);
    ASSERT_TRUE(callInProgress(longRun));
    TResult otherResult;
    auto state = std::make_shared<TRunState>(otherDs.get(), std::make_shared<std::mutex>());
    state->DoneHandler = [&](TBaseAsyncRunThread* t, TDataSet*, const QString& e, const QString&) {
        otherRuns.Remove(t);
        otherResult.done = true;
        otherResult.error = e;
    };
    auto* otherRun = new TIBAsyncRunThread(state, 0);
    otherRuns.Start(otherRun);
    // The other frame's statement waits for the attachment; its cancel sends nothing.
    QThread::msleep(100);
    EXPECT_FALSE(db.CancelOperation(*otherDs->SelectQuery()->Handle()));
    EXPECT_FALSE(otherRuns.Cancel(
        [this](TBaseAsyncRunThread* t, bool& failed) { return cancelByDatabase(t, failed); }, 3,
        100));
    QThread::msleep(300);
    EXPECT_FALSE(longResult.done) << "another frame's cancel stopped this statement";

    EXPECT_TRUE(runs.Cancel(
        [this](TBaseAsyncRunThread* t, bool& failed) { return cancelByDatabase(t, failed); }));
    EXPECT_TRUE(longResult.cancelledByServer);
    // Ending the long block frees the attachment, and the waiting select then runs to its own
    // answer, 5, untouched by either cancel.
    ASSERT_TRUE(pumpUntil([&] { return otherResult.done; }, 60000));
    EXPECT_TRUE(otherResult.error.isEmpty()) << otherResult.error.toStdString();
    EXPECT_TRUE(otherDs->Active());
    EXPECT_EQ(otherDs->Fields()[0]->AsInteger(), 5);
}

TEST_F(IBRunLive, ACancelBetweenTwoCallsOfARunStopsItsNextCallAndNoOtherStatement)
{
    // Between calls: nothing is in progress, so the request is kept for the statement.
    auto ds = dataSet(QStringLiteral("select rdb$relation_name from rdb$relations"));
    // Prepare yields the handle without running the statement, which is the state a run is in
    // between two calls.
    ds->Prepare();
    const uint32_t handle = *ds->SelectQuery()->Handle();
    auto other = dataSet(QStringLiteral("select 2 from rdb$database"));
    EXPECT_FALSE(db.CancelOperation(handle)) << "without remember nothing is sent";
    EXPECT_TRUE(db.CancelOperation(handle, true));
    // The kept request is tied to handle, so this call passes it by and leaves it waiting for ds.
    other->Open();
    EXPECT_EQ(other->Fields()[0]->AsInteger(), 2) << "another statement is spared";
    other->Close();
    try {
        ds->Open();
        ADD_FAILURE() << "the kept cancel did not stop the statement's next call";
    } catch (const EFIBError& e) {
        // This is isc_cancelled: the call ended because of the kept request and not through some
        // other error.
        EXPECT_EQ(e.IBErrorCode(), 335544794);
    }
    EXPECT_FALSE(ds->Active());
    ds->Open();
    EXPECT_TRUE(ds->Active()) << "the request is used up by the call it stopped";
    ds->Close();

    // Withdrawn when its run ends without another call.
    EXPECT_TRUE(db.CancelOperation(handle, true));
    // Without the withdrawal the kept request would stop the next Open, as it did above.
    db.GetFIBDatabase()->WithdrawCancel(handle);
    ds->Open();
    EXPECT_TRUE(ds->Active());
    ds->Close();
}

TEST_F(IBRunLive, ACancelAskedBeforeTheRunPublishedItsStatementStillStopsTheRun)
{
    auto ds = dataSet(LongBlock);
    TResult result;
    auto state = std::make_shared<TRunState>(ds.get(), frameLock);
    state->DoneHandler = [&](TBaseAsyncRunThread* t, TDataSet*, const QString& e,
                             const QString&) {
        runs.Remove(t);
        result.done = true;
        result.error = e;
        result.cancelledByServer = t->State()->CancelledByServer();
    };
    // The frame's lock is held: the run cannot start its statement yet.
    std::unique_lock<std::mutex> hold(*frameLock);
    auto* thread = new TIBAsyncRunThread(state, 1);
    runs.Start(thread);
    EXPECT_EQ(thread->StatementHandle(), 0u);
    // The callback would answer false, so acceptance does not depend on a cancel reaching the
    // server; the request is kept in the run's state.
    EXPECT_TRUE(state->RequestCancel(true, [] { return false; }))
        << "a request before the statement counts as accepted";
    // Only now can the worker go on to its statement, with the request already waiting for it.
    hold.unlock();
    ASSERT_TRUE(pumpUntil([&] { return result.done; }, 60000));
    EXPECT_TRUE(result.cancelledByServer) << result.error.toStdString();
    EXPECT_EQ(selectOne(), 1);
}

} // namespace
} // namespace harlock
