// The end of the program: synchronized calls nobody runs any more, workers counted
// and waited for, signals turned into a call on the main thread.
#include "platform/Quit.h"
#include "platform/Thread.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <signal.h>

#include <atomic>
#include <cstdlib>
#include <thread>

namespace harlock {
namespace {

// A worker waiting in Synchronize while the main thread no longer runs the calls
// (the end of main) is let go when they end; later calls do not wait either.
void SynchronizeAfterTheEnd()
{
    std::atomic<int> outcome{0};
    std::thread worker([&] {
        try {
            TThread::Synchronize([] {});
            outcome = 1;
        } catch (const ESynchronizeEnded&) {
            outcome = 2;
        }
    });
    QThread::msleep(100); // the call waits: nothing runs the main thread's queue
    TThread::EndSynchronize();
    worker.join();
    bool laterRaised = false;
    std::thread([&] {
        try {
            TThread::Synchronize([] { std::abort(); });
        } catch (const ESynchronizeEnded&) {
            laterRaised = true;
        }
    }).join();
    std::exit(outcome == 2 && laterRaised ? 0 : 1);
}

TEST(QuitDeathTest, AWorkerWaitingInSynchronizeIsLetGoAtTheEnd)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(SynchronizeAfterTheEnd(), ::testing::ExitedWithCode(0), "");
}

TEST(Quit, WorkersAreWaitedForWhileTheirCallsRun)
{
    std::atomic<bool> release{false};
    std::atomic<bool> synchronized{false};
    std::thread worker([&] {
        const TWorkerScope counted;
        while (!release)
            QThread::msleep(1);
        TThread::Synchronize([&] { synchronized = true; });
    });
    QDeadlineTimer started(60000);
    while (RunningWorkers() == 0 && !started.hasExpired())
        QThread::msleep(1);
    EXPECT_EQ(RunningWorkers(), 1);
    EXPECT_FALSE(WaitForWorkers(50));
    release = true;
    // The worker's call to the main thread runs inside the wait.
    EXPECT_TRUE(WaitForWorkers(60000));
    worker.join();
    EXPECT_TRUE(synchronized);
    EXPECT_EQ(RunningWorkers(), 0);
}

TEST(Quit, TermHangUpAndInterruptReachTheMainThreadOnce)
{
    EXPECT_FALSE(QuitSignalsInstalled());
    {
        TQuitSignals quitSignals;
        EXPECT_TRUE(QuitSignalsInstalled());
        QList<int> got;
        quitSignals.OnSignal = [&](int signal) { got << signal; };
        ::raise(SIGTERM);
        ::raise(SIGHUP);
        ::raise(SIGINT);
        QElapsedTimer timer;
        timer.start();
        while (got.size() < 3 && timer.elapsed() < 60000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(got, (QList<int>{SIGTERM, SIGHUP, SIGINT}));
    }
    EXPECT_FALSE(QuitSignalsInstalled());
}

} // namespace
} // namespace harlock
