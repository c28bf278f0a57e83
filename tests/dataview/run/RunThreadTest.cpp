// Run threads without a server: hand-back, cancel wait and a frame let go mid-run.
#include "dataview/run/ThreadedDataFm.h"
#include "tests/dataview/run/PumpUntil.h"

#include "platform/db/DataSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace harlock {
namespace {

// Runs until released; reports what it was given.
class TGateThread : public TBaseAsyncRunThread {
public:
    // The gate is held by reference and polled until the run ends, so it must outlive the worker.
    // The error text is copied in and handed back unchanged.
    TGateThread(std::shared_ptr<TRunState> state, std::atomic<bool>& gate, QString error = {})
        : TBaseAsyncRunThread(std::move(state), 0), FGate(gate), FError(std::move(error))
    {
    }
    // Outlives the thread, which frees itself.
    std::shared_ptr<std::atomic<bool>> runningOnWorker = std::make_shared<std::atomic<bool>>(false);

protected:
    void Run(QString& errorText, QString& extraText) override
    {
        *runningOnWorker = QThread::currentThread() != QCoreApplication::instance()->thread();
        // Any nonzero handle would do. Tests wait for 7 to know that the worker is inside Run, and
        // the 0 set after the loop says that no statement is left to cancel.
        State()->SetStatementHandle(7);
        while (!FGate.load())
            QThread::msleep(2);
        State()->SetStatementHandle(0);
        errorText = FError;
        extraText = QStringLiteral("extra");
    }

private:
    std::atomic<bool>& FGate;
    QString FError;
};

using test::pumpUntil;

TEST(RunThread, TheDoneHandlerRunsOnTheMainThreadWithTheTextsAndRestoresControls)
{
    TDataSet ds;
    std::atomic<bool> gate{false};
    // This run has no frame lock; the let-go test below passes a real mutex.
    auto state = std::make_shared<TRunState>(&ds, nullptr);
    TAsyncRunList runs;
    bool onMain = false;
    QString error, extra;
    bool controlsBack = false;
    state->DoneHandler = [&](TBaseAsyncRunThread* t, TDataSet* d, const QString& e,
                             const QString& x) {
        onMain = QThread::currentThread() == QCoreApplication::instance()->thread();
        error = e;
        extra = x;
        // Checked inside the handler, since the controls must be back before the frame hears of
        // the result.
        controlsBack = !d->ControlsDisabled();
        runs.Remove(t);
    };
    auto* thread = new TGateThread(state, gate, QStringLiteral("boom"));
    // Copied before the start, because the thread may already be freed when the flag is read.
    const auto onWorker = thread->runningOnWorker;
    QPointer<QObject> alive(thread);
    // Checked before Start: creating the state and thread is enough to switch the controls off.
    EXPECT_TRUE(ds.ControlsDisabled()) << "controls are off while the worker runs";
    runs.Start(thread);
    EXPECT_FALSE(runs.IsEmpty());
    gate = true;
    ASSERT_TRUE(pumpUntil([&] { return runs.IsEmpty(); }, 60000));
    EXPECT_TRUE(onWorker->load());
    EXPECT_TRUE(onMain);
    EXPECT_EQ(error, QStringLiteral("boom"));
    EXPECT_EQ(extra, QStringLiteral("extra"));
    EXPECT_TRUE(controlsBack);
    // The handler empties the list while the thread object still exists, so its deletion needs a
    // wait of its own.
    EXPECT_TRUE(pumpUntil([&] { return alive.isNull(); }, 60000)) << "the thread frees itself";
}

TEST(RunThread, CancelAsksTheLastRunningThreadAndWaitsForItsHandBack)
{
    std::atomic<bool> gate{false};
    TAsyncRunList runs;
    // Nothing running: no statement to stop.
    EXPECT_FALSE(runs.Cancel([](TBaseAsyncRunThread*, bool&) { return true; }));

    TDataSet ds;
    auto state = std::make_shared<TRunState>(&ds, nullptr);
    state->DoneHandler = [&](TBaseAsyncRunThread* t, TDataSet*, const QString&, const QString&) {
        runs.Remove(t);
    };
    auto* thread = new TGateThread(state, gate);
    runs.Start(thread);
    // Without this wait the cancel could arrive before the worker has published its handle.
    ASSERT_TRUE(pumpUntil([&] { return thread->StatementHandle() == 7; }, 60000));

    // A failed cancel leaves the run going.
    EXPECT_FALSE(runs.Cancel([](TBaseAsyncRunThread*, bool& failed) {
        failed = true;
        return false;
    }));
    // The gate is still closed, so the run must still be listed and can take the second cancel.
    EXPECT_EQ(runs.Count(), 1);
    int asked = 0;
    EXPECT_TRUE(runs.Cancel([&](TBaseAsyncRunThread* t, bool&) {
        ++asked;
        EXPECT_EQ(t->StatementHandle(), 7u);
        // Opened inside the callback because Cancel waits for the hand-back before it returns;
        // opened after the call, it would come too late for that wait.
        gate = true; // the server stops the statement
        return true;
    }));
    // One accepted request is enough: the wait that follows must not ask again.
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(runs.IsEmpty());
}

TEST(RunThread, AFrameLetGoMidRunLeavesTheRunToFreeWhatItHandedOver)
{
    std::atomic<bool> gate{false};
    auto* ds = new TDataSet;
    QPointer<QObject> dsAlive(ds);
    QPointer<QObject> threadAlive;
    bool handlerCalled = false;
    {
        // The frame: owns the dataset, keeps the run list.
        std::unique_ptr<TDataSet> owned(ds);
        TAsyncRunList runs;
        auto state = std::make_shared<TRunState>(ds, std::make_shared<std::mutex>());
        state->DoneHandler = [&](TBaseAsyncRunThread*, TDataSet*, const QString&, const QString&) {
            handlerCalled = true;
        };
        auto* thread = new TGateThread(state, gate);
        threadAlive = thread;
        runs.Start(thread);
        ASSERT_TRUE(pumpUntil([&] { return thread->StatementHandle() == 7; }, 60000));
        std::vector<std::unique_ptr<QObject>> handOver;
        // After this move the block no longer owns the dataset, so leaving it cannot free what the
        // worker uses.
        handOver.push_back(std::move(owned));
        runs.DetachAll(std::move(handOver));
        EXPECT_TRUE(runs.IsEmpty());
    }
    EXPECT_FALSE(dsAlive.isNull()) << "the worker still uses the dataset";
    // Opened only after the block has ended, so the run is certain to outlast its frame and its
    // list.
    gate = true;
    EXPECT_TRUE(pumpUntil([&] { return threadAlive.isNull(); }, 60000));
    // The dataset's deletion may still be queued when the thread is gone, so it is delivered here
    // before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(dsAlive.isNull()) << "the run freed the dataset when it ended";
    // The run ended normally, yet a detached run must not call back into a frame that no longer
    // exists.
    EXPECT_FALSE(handlerCalled);
}

TEST(RunThread, DetachingWithoutRunsFreesTheHandedObjectsAtOnce)
{
    auto* obj = new QObject;
    QPointer<QObject> alive(obj);
    TAsyncRunList runs;
    std::vector<std::unique_ptr<QObject>> handOver;
    handOver.emplace_back(obj);
    // With no run to take the objects over, DetachAll destroys them before it returns, so the
    // check needs no event pumping.
    runs.DetachAll(std::move(handOver));
    EXPECT_TRUE(alive.isNull());
}

} // namespace
} // namespace harlock
