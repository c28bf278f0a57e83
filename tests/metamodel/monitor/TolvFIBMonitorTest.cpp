/*
 * Tests the SQL monitor channel from the hook that writes trace records into shared memory to the
 * monitors that emit them as SQLText, in this process and in a helper process. The fixture gives
 * each test its own channel, named through an environment variable before the hook is installed.
 * Records arrive some time after they are written, so the tests run the Qt event loop until a
 * condition holds or a deadline passes. The writer's queue is tested at the end on its own,
 * without a channel.
 */
#include "metamodel/monitor/TolvFIBMonitor.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

#include <signal.h>

namespace harlock {
namespace {

struct Received {
    QList<std::pair<int, QString>> records;
};

class MonitorChannelTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fresh name keeps the counters of other runs and of earlier tests out of this one.
        channel = QStringLiteral("harlock-test-") + QUuid::createUuid().toString(QUuid::Id128);
        qputenv("HARLOCK_SQL_MONITOR_CHANNEL", channel.toUtf8());
        // Drops the hook of an earlier test first, so that the one installed next belongs to the
        // new channel.
        ResetMonitorHook();
        InstallTolvMonitorHook();
    }
    void TearDown() override
    {
        // The hook goes before the names are removed. POSIX shared memory outlives its process
        // until it is unlinked; the names are the channel, the user id and the part, joined by
        // dots.
        ResetMonitorHook();
        for (const char* part : {".SharedMem", ".Sync"})
            SharedMapping::Unlink(channel + QStringLiteral(".") + QString::number(::getuid()) + QLatin1String(part));
    }
    // Gives null if the installed hook is of another type.
    TTolvFIBSQLMonitorHook* hook() { return dynamic_cast<TTolvFIBSQLMonitorHook*>(MonitorHook()); }

    // The list is captured by reference, so it must outlive the monitor; the tests declare it
    // first for that reason.
    static void collect(TTolvSQLMonitor& monitor, Received& into)
    {
        QObject::connect(&monitor, &TFIBCustomSQLMonitor::SQLText,
                         [&into](const QString& text, int flag, const QDateTime&) { into.records.append({flag, text}); });
    }
    // Runs pending events between checks and sleeps briefly to avoid a busy loop. The condition is
    // evaluated once more at the end, so one that comes true just at the deadline still counts.
    static bool waitFor(const std::function<bool()>& done, int ms = 10000)
    {
        QDeadlineTimer deadline(ms);
        while (!done() && !deadline.hasExpired()) {
            QCoreApplication::processEvents();
            QThread::msleep(2);
        }
        return done();
    }

    QString channel;
};

TEST_F(MonitorChannelTest, NothingIsQueuedWithoutMonitors)
{
    ASSERT_NE(hook(), nullptr);
    // With no monitor attached the message is dropped early: not even the writer is started.
    hook()->ServiceMessage(QStringLiteral("nobody listens"));
    EXPECT_FALSE(hook()->HasWriter());
    EXPECT_FALSE(hook()->IsFlagWanted(tfServiceMessage));
}

TEST_F(MonitorChannelTest, LongRecordsArriveInChunksWithTheSameFlag)
{
    Received got;
    TTolvSQLMonitor monitor(nullptr, 1u << tfServiceMessage);
    collect(monitor, got);
    const QString prefix = hook()->ApplicationPrefix();
    // Prefix and body make 20000 characters, or 40000 bytes in UTF-16, which arrive as 16282 +
    // 16282 + 7436.
    const QString body(20000 - prefix.size(), QLatin1Char('x'));
    hook()->ServiceMessage(body);
    ASSERT_TRUE(waitFor([&] { return got.records.size() >= 3; }));
    // One more round of events, so that a surplus fourth record would be noticed.
    QCoreApplication::processEvents();
    ASSERT_EQ(got.records.size(), 3);
    EXPECT_EQ(got.records[0].second.size() * 2, 16282);
    EXPECT_EQ(got.records[1].second.size() * 2, 16282);
    EXPECT_EQ(got.records[2].second.size() * 2, 7436);
    for (const auto& r : got.records)
        EXPECT_EQ(r.first, int(tfServiceMessage));
    // The prefix opens the first chunk and is not repeated in the following ones.
    EXPECT_TRUE(got.records[0].second.startsWith(prefix));
    EXPECT_FALSE(got.records[1].second.contains(QStringLiteral("[Application:")));
}

TEST_F(MonitorChannelTest, CountersFollowTheSelectedFlags)
{
    TMonitorSharedDataManager* shared = hook()->SharedData();
    {
        // Each flag has a shared counter of the monitors that want it, and one monitor adds at
        // most 1 to it.
        TTolvSQLMonitor a(nullptr, (1u << tfPrepare) | (1u << tfDialect));
        EXPECT_EQ(shared->Counter(tfPrepare), 1);
        a.SetTraceFlags((1u << tfPrepare) | (1u << tfDialect));
        EXPECT_EQ(shared->Counter(tfPrepare), 1); // selecting again changes nothing
        EXPECT_FALSE(hook()->IsFlagWanted(tfDialect)); // dialect goes by the create counter
        // This monitor does not select dialect, yet its create flag makes dialect wanted.
        TTolvSQLMonitor b(nullptr, (1u << tfPrepare) | (1u << tfCreate));
        EXPECT_EQ(shared->Counter(tfPrepare), 2);
        EXPECT_TRUE(hook()->IsFlagWanted(tfDialect));
    }
    // Both monitors are destroyed at the brace above and must take back their flags and their
    // place among the readers.
    EXPECT_EQ(shared->Counter(tfPrepare), 0);
    EXPECT_EQ(shared->Counter(tfCreate), 0);
    EXPECT_EQ(shared->Int(TMonitorSharedDataManager::OffAttachedReaders), 0);
}

TEST_F(MonitorChannelTest, PasswordsNeverLeaveInClear)
{
    Received got;
    TTolvSQLMonitor monitor(nullptr, 1u << tfServiceMessage);
    collect(monitor, got);
    // Covers a quoted password, one behind an equals sign and a bare lower-case one. The doubled
    // quote in the first belongs to the password: a mask ending at 'it' would leave the word
    // secret readable.
    hook()->ServiceMessage(QStringLiteral("CREATE DATABASE 'x.fdb' USER 'SYSDBA' PASSWORD 'it''s secret'\r\n"
                                          "-- PASSWORD = 'hunter2'\r\npassword=plain"));
    ASSERT_TRUE(waitFor([&] { return !got.records.isEmpty(); }));
    const QString text = got.records[0].second;
    EXPECT_FALSE(text.contains(QStringLiteral("secret")));
    EXPECT_FALSE(text.contains(QStringLiteral("hunter2")));
    EXPECT_FALSE(text.contains(QStringLiteral("plain")));
    EXPECT_TRUE(text.contains(QStringLiteral("PASSWORD '*****'")));
    // PASSWORD as part of a longer name is no password and stays unchanged.
    EXPECT_EQ(MaskPasswords(QStringLiteral("SELECT PASSWORD_HINT FROM T")), QStringLiteral("SELECT PASSWORD_HINT FROM T"));
}

TEST_F(MonitorChannelTest, AnotherProcessReadsAndAKilledReaderDoesNotStallTheWriter)
{
    Received got;
    TTolvSQLMonitor monitor(nullptr, 1u << tfServiceMessage);
    collect(monitor, got);

    QProcess reader;
    reader.start(QStringLiteral(HARLOCK_MONITOR_READER), {channel});
    ASSERT_TRUE(reader.waitForStarted());
    // The helper prints ready once it listens; records written earlier could pass it by. The count
    // of 2 is this monitor plus the helper.
    ASSERT_TRUE(reader.waitForReadyRead(10000));
    ASSERT_EQ(reader.readLine().trimmed(), QByteArray("ready"));
    ASSERT_TRUE(waitFor([&] { return hook()->SharedData()->Int(TMonitorSharedDataManager::OffAttachedReaders) == 2; }));

    const QString prefix = hook()->ApplicationPrefix();
    hook()->ServiceMessage(QString(20000 - prefix.size(), QLatin1Char('y')));
    hook()->Flush(10000);
    QByteArray lines;
    // Output may come in pieces, so it is collected until three lines are complete.
    ASSERT_TRUE(waitFor([&] {
        lines += reader.readAll();
        reader.waitForReadyRead(10);
        return lines.count('\n') >= 3;
    }));
    // Each line is flag and byte count: the helper sees the same three chunks as a monitor in this
    // process.
    EXPECT_EQ(lines, QByteArray("19 16282\n19 16282\n19 7436\n"));

    // The other reader dies in the middle of a stream of records.
    for (int i = 0; i < 200; ++i)
        hook()->ServiceMessage(QStringLiteral("record %1").arg(i));
    // Lets the helper get into the stream before it is killed. SIGKILL leaves it no chance to
    // detach, so its entry among the readers stays behind for others to clear.
    QThread::msleep(20);
    ::kill(pid_t(reader.processId()), SIGKILL);
    reader.waitForFinished();
    for (int i = 200; i < 220; ++i)
        hook()->ServiceMessage(QStringLiteral("record %1").arg(i));
    hook()->Flush(20000);
    // The surviving monitor must still get the last of the 220 records, numbered 0 to 219.
    EXPECT_TRUE(waitFor([&] {
        return !got.records.isEmpty() && got.records.last().second.endsWith(QStringLiteral("record 219"));
    }, 20000));
    // The dead reader has been taken off the count, from 2 to 1.
    EXPECT_EQ(hook()->SharedData()->Int(TMonitorSharedDataManager::OffAttachedReaders), 1);
}

} // namespace
} // namespace harlock

namespace harlock {

// The writer's queue owns what it holds and hands it out in order; a stop
// request ends the wait with nothing.
TEST(MonitorEventList, QueuedObjectsComeOutInOrderUntilTheStop)
{
    // A second kind of queued object; its destructor sets a flag, which makes visible when the
    // queue or a taker frees it.
    struct TOther : TMonitorEventObjectBase {
        explicit TOther(bool* gone) : Gone(gone) {}
        ~TOther() override { *Gone = true; }
        bool* Gone;
    };
    const QDateTime before = QDateTime::currentDateTime();
    TTraceEvent made(QStringLiteral("made"), 12);
    // The event takes its time when it is built, not when it is queued.
    EXPECT_GE(made.Time, before);
    EXPECT_LE(made.Time, QDateTime::currentDateTime());

    bool otherGone = false;
    QAtomicInt stop;
    {
        TMonitorEventList queue;
        EXPECT_TRUE(queue.IsEmpty());
        queue.Add(std::move(made));
        queue.Add(std::make_unique<TOther>(&otherGone));
        queue.Add(TTraceEvent(QStringLiteral("last"), 7));
        queue.Add(std::make_unique<TOther>(&otherGone)); // freed with the queue
        std::unique_ptr<TMonitorEventObjectBase> first = queue.Take(stop);
        auto* trace = dynamic_cast<TTraceEvent*>(first.get());
        ASSERT_TRUE(trace);
        EXPECT_EQ(trace->Text, "made");
        EXPECT_EQ(trace->Flag, 12);
        // The pointer returned by Take is a temporary, so the object is freed at the end of this
        // statement and the flag is set.
        EXPECT_FALSE(dynamic_cast<TTraceEvent*>(queue.Take(stop).get()));
        EXPECT_TRUE(otherGone);
        // Reset to watch the second object of this kind, which stays in the queue.
        otherGone = false;
        trace = nullptr;
        std::unique_ptr<TMonitorEventObjectBase> third = queue.Take(stop);
        trace = dynamic_cast<TTraceEvent*>(third.get());
        ASSERT_TRUE(trace);
        EXPECT_EQ(trace->Text, "last");
        EXPECT_FALSE(queue.IsEmpty());
        stop.storeRelease(1);
        // The stop wins over waiting objects: the queue is not empty, yet nothing is handed out,
        // and the remaining object is freed with the queue.
        EXPECT_EQ(queue.Take(stop), nullptr);
        EXPECT_FALSE(otherGone);
    }
    EXPECT_TRUE(otherGone);
}

} // namespace harlock
