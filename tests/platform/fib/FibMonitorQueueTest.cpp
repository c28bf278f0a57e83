// The monitor component's queue: records delivered from other threads arrive complete and
// in order, a long burst is handed on in slices with the event loop turning between them,
// a stream wakes the receiving thread at the delivery interval, and a receiver may free the
// monitor in the middle of a burst.
#include "platform/fib/FibSQLMonitor.h"

#include "tests/support/Eventually.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace harlock {
namespace {

constexpr TFIBTraceFlags kAll = ~TFIBTraceFlags(0);

TFIBTraceObject Record(int i, int flag = tfExecute)
{
    return TFIBTraceObject{QString::number(i), flag, QDateTime::currentDateTime()};
}

TEST(FibMonitorQueue, RecordsFromSeveralThreadsArriveCompleteAndInOrderPerThread)
{
    TFIBCustomSQLMonitor monitor(nullptr, kAll & ~(1u << tfPrepare));
    QStringList texts;
    QObject::connect(&monitor, &TFIBCustomSQLMonitor::SQLText,
                     [&](const QString& text, int, const QDateTime&) { texts << text; });
    constexpr int kThreads = 4, kEach = 500;
    QList<QThread*> threads;
    for (int t = 0; t < kThreads; ++t)
        threads << QThread::create([&monitor, t] {
            for (int i = 0; i < kEach; ++i)
                monitor.Deliver(Record(t * 100000 + i, i % 10 == 0 ? tfPrepare : tfExecute));
        });
    for (QThread* t : threads)
        t->start();
    for (QThread* t : threads) {
        t->wait();
        delete t;
    }
    // Every tenth record is of a kind the monitor does not want.
    ASSERT_TRUE(test::Eventually([&] { return texts.size() == kThreads * kEach * 9 / 10; }, 60000)) << texts.size();
    QList<int> last(kThreads, -1);
    for (const QString& text : texts) {
        const int n = text.toInt();
        const int t = n / 100000, i = n % 100000;
        ASSERT_GT(i, last[t]) << "thread " << t;
        EXPECT_NE(i % 10, 0);
        last[t] = i;
    }
}

TEST(FibMonitorQueue, ABurstLeavesTheEventLoopTurnsBetweenSlices)
{
    TFIBCustomSQLMonitor monitor(nullptr, kAll);
    constexpr int kRecords = 200;
    int received = 0;
    int receivedWhenTimerFired = -1;
    QObject::connect(&monitor, &TFIBCustomSQLMonitor::SQLText, [&](const QString&, int, const QDateTime&) {
        if (received++ == 0)
            QTimer::singleShot(0, [&] { receivedWhenTimerFired = received; });
        // A slow receiver: each record costs a millisecond.
        QThread::msleep(1);
    });
    for (int i = 0; i < kRecords; ++i)
        monitor.Deliver(Record(i));
    ASSERT_TRUE(test::Eventually([&] { return received == kRecords; }, 60000)) << received;
    EXPECT_GT(receivedWhenTimerFired, 0);
    EXPECT_LT(receivedWhenTimerFired, kRecords) << "the whole burst ran in one turn of the event loop";
}

TEST(FibMonitorQueue, AStreamWakesTheThreadAtTheIntervalNotPerRecord)
{
    TFIBCustomSQLMonitor monitor(nullptr, kAll);
    constexpr int kRecords = 2000;
    int received = 0, turns = 0;
    bool inTurn = false;
    QObject::connect(&monitor, &TFIBCustomSQLMonitor::SQLText, [&](const QString&, int, const QDateTime&) {
        ++received;
        if (inTurn)
            return;
        inTurn = true;
        ++turns;
        QTimer::singleShot(0, [&] { inTurn = false; });
    });
    QElapsedTimer stream;
    stream.start();
    std::atomic<qint64> streamMs{-1};
    // Records a little apart: an idle thread woken per record would take them one at a time.
    QThread* worker = QThread::create([&] {
        for (int i = 0; i < kRecords; ++i) {
            monitor.Deliver(Record(i));
            QThread::usleep(50);
        }
        streamMs = stream.elapsed();
    });
    worker->start();
    // The last record comes without another after it.
    ASSERT_TRUE(test::Eventually([&] { return received == kRecords; }, 60000)) << received;
    worker->wait();
    delete worker;
    // However slow the machine: one wake per interval the stream lasted, and the first.
    EXPECT_LE(turns, streamMs.load() / TFIBCustomSQLMonitor::DeliveryIntervalMs + 2)
        << turns << " turns in " << streamMs.load() << " ms";
}

TEST(FibMonitorQueue, AReceiverMayFreeTheMonitorInTheMiddleOfABurst)
{
    QPointer<TFIBCustomSQLMonitor> monitor = new TFIBCustomSQLMonitor(nullptr, kAll);
    int received = 0;
    QObject::connect(monitor.data(), &TFIBCustomSQLMonitor::SQLText, [&](const QString&, int, const QDateTime&) {
        if (++received == 3)
            delete monitor.data();
    });
    for (int i = 0; i < 10; ++i)
        monitor->Deliver(Record(i));
    EXPECT_TRUE(test::Eventually([&] { return monitor.isNull(); }, 60000));
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(received, 3);
}

} // namespace
} // namespace harlock
