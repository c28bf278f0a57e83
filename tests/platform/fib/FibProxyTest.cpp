// A server behind the test proxy: delayed round trips, a network that goes silent
// mid-statement, and the dropped connection that ends the wait.
#include "platform/Quit.h"
#include "platform/db/FIBDataSet.h"
#include "platform/fib/FibPerformance.h"
#include "tests/platform/fib/FibTestDb.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/TcpProxy.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <thread>

namespace harlock {
namespace {

using test::FibTestDb;
using test::TTcpProxy;

template <typename Pred> bool waitUntil(Pred pred, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < ms)
        QThread::msleep(5);
    return pred();
}

// Like waitUntil, running the thread's events meanwhile (timers and queued calls).
template <typename Pred> bool pumpUntil(Pred pred, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return pred();
}

struct TProxied {
    TTcpProxy proxy;
    TpFIBDatabase db;
    TFIBTransaction tr;

    explicit TProxied(const FibTestDb& target)
    {
        EXPECT_NE(proxy.Start(), 0);
        db.SetName(QStringLiteral("ProxiedDB"));
        db.SetDBName(QString::fromStdString(proxy.Through(target.path.toStdString())));
        db.SetSQLDialect(3);
        db.SetDBParams(FibTestDb::connectParams(true, QStringLiteral("UTF8")));
        tr.SetDefaultDatabase(&db);
        tr.SetTRParams({QStringLiteral("write"), QStringLiteral("nowait"),
                        QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    }
};

int readValue(FibTestDb& t)
{
    t.tr->StartTransaction();
    auto q = t.query(QStringLiteral("select v from t where id = 1"));
    q->ExecQuery();
    const int value = q->Fields(0).AsInteger();
    q->Close();
    t.tr->Commit();
    return value;
}

TEST(FibProxy, RoundTripsTakeTheProxysDelay)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("proxy_delay"));
    TProxied p(t);
    p.db.Open();
    ASSERT_GT(p.proxy.Accepted(), 0);
    p.proxy.SetDelay(std::chrono::milliseconds(25));
    p.tr.StartTransaction();
    TFIBQuery q;
    q.SetDatabase(&p.db);
    q.SetTransaction(&p.tr);
    q.SetSQLText(QStringLiteral("select 1 from rdb$database"));
    QElapsedTimer timer;
    timer.start();
    q.ExecQuery();
    EXPECT_EQ(q.Fields(0).AsInteger(), 1);
    q.Close();
    // At least one round trip of two delayed ways went by.
    EXPECT_GE(timer.elapsed(), 50);
    p.tr.Commit();
    p.db.Close();
    EXPECT_TRUE(waitUntil([&] { return p.proxy.Open() == 0; }, 60000)) << "connection kept open";
}

TEST(FibProxy, StatisticsFinishedByTheRunAreReadWithoutAskingTheServer)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("proxy_stats"));
    TProxied p(t);
    p.db.Open();
    p.tr.StartTransaction();
    for (const bool finished : {true, false}) {
        TpFIBDataSet ds;
        ds.SetDatabase(&p.db);
        ds.SetTransaction(&p.tr);
        ds.SetSelectSQLText(QStringLiteral("select rdb$relation_id from rdb$relations"));
        ds.SetStatistics(true);
        ds.Open();
        ds.FetchMore(5);
        if (finished)
            ds.FinishMeasuring();
        const int64_t sent = p.proxy.BytesUp();
        const TFIBPerformance& perf = ds.Performance();
        EXPECT_TRUE(perf.Available);
        EXPECT_GT(perf.Reads + perf.Fetches, 0);
        if (finished)
            EXPECT_EQ(p.proxy.BytesUp(), sent) << "the figures were read again";
        else
            EXPECT_GT(p.proxy.BytesUp(), sent) << "an unfinished measurement reads them now";
        ds.Close();
    }
    p.tr.Commit();
    p.db.Close();
}

TEST(FibProxy, ASilentNetworkHoldsTheCallUntilTheConnectionIsDroppedAndNothingIsCommitted)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("proxy_silent"));
    t.tr->StartTransaction();
    t.exec(QStringLiteral("create table t (id integer primary key, v integer)"));
    t.tr->Commit();
    t.tr->StartTransaction();
    t.exec(QStringLiteral("insert into t values (1, 10)"));
    t.tr->Commit();

    TProxied p(t);
    p.db.Open();
    p.tr.StartTransaction();
    {
        TFIBQuery update;
        update.SetDatabase(&p.db);
        update.SetTransaction(&p.tr);
        update.SetSQLText(QStringLiteral("update t set v = 20 where id = 1"));
        update.ExecQuery();
    }
    p.proxy.SetForwarding(false);
    std::atomic<bool> done{false};
    int errorCode = 0;
    std::thread worker([&] {
        TFIBQuery q;
        q.SetDatabase(&p.db);
        q.SetTransaction(&p.tr);
        q.SetSQLText(QStringLiteral("select count(*) from rdb$fields"));
        try {
            q.ExecQuery();
        } catch (const EFIBError& e) {
            errorCode = e.IBErrorCode();
        }
        done = true;
    });
    // The server never hears of the call: it waits, and a cancel cannot reach it.
    EXPECT_FALSE(waitUntil([&] { return done.load(); }, 500));
    p.db.CancelOperation();
    EXPECT_FALSE(waitUntil([&] { return done.load(); }, 300));
    EXPECT_EQ(p.proxy.Open(), 1) << "the proxy keeps the socket open";

    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(p.db.DropConnection());
    // The call ends with the drop (it waited before it), within the cancel bound.
    EXPECT_TRUE(waitUntil([&] { return done.load(); }, 60000)) << "the drop did not end the call";
    EXPECT_LT(timer.elapsed(), test::ProcessEndBoundMs(2000));
    worker.join();
    EXPECT_TRUE(TpFIBDatabase::IsLostConnectionCode(errorCode)) << errorCode;
    // The server rolls the dropped attachment's change back once it notices.
    p.proxy.SetForwarding(true);
    p.proxy.DropConnections();
    EXPECT_EQ(readValue(t), 10);
    p.db.ForceClose();
}

// Answers "select 1" read in a transaction of its own on the proxied attachment.
int SelectOne(TProxied& p)
{
    TFIBQuery q;
    q.SetDatabase(&p.db);
    q.SetTransaction(&p.tr);
    q.SetSQLText(QStringLiteral("select 1 from rdb$database"));
    p.tr.StartTransaction();
    q.ExecQuery();
    const int value = q.Fields(0).AsInteger();
    q.Close();
    p.tr.Commit();
    return value;
}

// The connection is lost and the proxy goes silent: the restore attempt waits on the server
// in a worker, one at a time, while this thread keeps running its events; once the server
// answers again the next attempt restores the connection.
TEST(FibProxy, TheRestoreAttemptWaitsOnASilentServerInAWorker)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("proxy_restore"));
    TProxied p(t);
    p.db.Open();
    p.db.SetWaitForRestoreConnect(20);
    int lost = 0;
    int restored = 0;
    p.db.OnLostConnect = [&](TpFIBDatabase&, TOnLostConnectAction& action) {
        ++lost;
        action = laWaitRestore;
    };
    p.db.AfterRestoreConnect = [&](TpFIBDatabase&) { ++restored; };

    p.proxy.SetForwarding(false);
    p.proxy.DropConnections();
    ASSERT_TRUE(waitUntil([&] { return p.proxy.Open() == 0; }, 60000));
    const int accepted = p.proxy.Accepted();
    EXPECT_THROW(p.tr.StartTransaction(), EFIBError);
    ASSERT_EQ(lost, 1);
    ASSERT_TRUE(p.db.RestoreTimerActive());

    ASSERT_TRUE(pumpUntil([&] { return p.proxy.Accepted() > accepted; }, 5000))
        << "no restore attempt";
    // Many timer ticks later the one attempt still waits; no second one is started.
    int ticks = 0;
    QTimer counter;
    QObject::connect(&counter, &QTimer::timeout, [&] { ++ticks; });
    counter.start(5);
    EXPECT_FALSE(pumpUntil([&] { return restored > 0; }, 300));
    EXPECT_GT(ticks, 5) << "this thread did not run its events";
    EXPECT_EQ(p.proxy.Accepted(), accepted + 1);
    EXPECT_TRUE(p.db.RestoreTimerActive());
    EXPECT_FALSE(p.db.Connected());

    // The server answers again: the waiting attempt ends with the connection restored.
    p.proxy.SetForwarding(true);
    ASSERT_TRUE(pumpUntil([&] { return restored == 1; }, 10000));
    EXPECT_TRUE(p.db.Connected());
    EXPECT_FALSE(p.db.RestoreTimerActive());
    EXPECT_EQ(SelectOne(p), 1);
    p.db.Close();
}

// The connection is lost and waits for restore; the database is opened anew meanwhile, on
// this thread or in a worker (as the program connects). The wait ends with the new
// attachment: no restore tick takes it over later (a tick would replace it, and wait on
// this thread for a thread that holds it).
TEST(FibProxy, OpeningAnewDuringTheWaitForRestoreEndsTheWait)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("proxy_restore_anew"));
    TProxied p(t);
    p.db.Open();
    // No tick comes during the test: the wait itself is what a new attach must end.
    p.db.SetWaitForRestoreConnect(600000);
    p.db.OnLostConnect = [](TpFIBDatabase&, TOnLostConnectAction& action) {
        action = laWaitRestore;
    };
    for (const bool inWorker : {false, true}) {
        SCOPED_TRACE(inWorker ? "in a worker" : "on this thread");
        p.proxy.DropConnections();
        ASSERT_TRUE(waitUntil([&] { return p.proxy.Open() == 0; }, 60000));
        EXPECT_THROW(p.tr.StartTransaction(), EFIBError);
        ASSERT_TRUE(p.db.RestoreTimerActive());
        // The dead handle goes first, as a disconnect before the new connect does.
        p.db.ForceClose();
        if (inWorker)
            std::thread([&] { p.db.Open(); }).join();
        else
            p.db.Open();
        ASSERT_TRUE(p.db.Connected());
        EXPECT_TRUE(pumpUntil([&] { return !p.db.RestoreTimerActive(); }, 60000));
        EXPECT_EQ(SelectOne(p), 1);
    }
    p.db.Close();
}

// A database freed while its restore attempt waits: the worker ends later on its own and
// drops what it attached.
TEST(FibProxy, ADatabaseFreedDuringARestoreAttemptLeavesItsWorkerSafe)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("proxy_restore_freed"));
    TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    auto db = std::make_unique<TpFIBDatabase>();
    db->SetDBName(QString::fromStdString(proxy.Through(t.path.toStdString())));
    db->SetDBParams(FibTestDb::connectParams(true, QStringLiteral("UTF8")));
    db->Open();
    db->SetWaitForRestoreConnect(20);
    db->OnLostConnect = [](TpFIBDatabase&, TOnLostConnectAction& action) {
        action = laWaitRestore;
    };
    proxy.SetForwarding(false);
    proxy.DropConnections();
    ASSERT_TRUE(waitUntil([&] { return proxy.Open() == 0; }, 60000));
    const int accepted = proxy.Accepted();
    {
        TFIBTransaction tr;
        tr.SetDefaultDatabase(db.get());
        EXPECT_THROW(tr.StartTransaction(), EFIBError);
    }
    ASSERT_TRUE(pumpUntil([&] { return proxy.Accepted() > accepted; }, 5000));
    ASSERT_EQ(RunningWorkers(), 1);
    db.reset();
    proxy.SetForwarding(true);
    EXPECT_TRUE(pumpUntil([] { return RunningWorkers() == 0; }, 10000));
    // Whatever the worker attached once the server answered, it detached again.
    EXPECT_TRUE(waitUntil([&] { return proxy.Open() == 0; }, 60000));
}

// A statement's memory freed while its attachment is dead: detaching the dead attachment later
// must not write into it (the client zeroes the handles it was told to remember).
TEST(FibProxy, AQueryFreedAfterTheLossIsNotWrittenByTheLaterDetach)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("lost_freed_query"));
    TpFIBDatabase db;
    db.SetDBName(t.db->DBName());
    db.SetSQLDialect(3);
    db.SetDBParams(FibTestDb::connectParams(true, QStringLiteral("UTF8")));
    db.Open();
    db.SetWaitForRestoreConnect(600000);
    db.OnLostConnect = [](TpFIBDatabase&, TOnLostConnectAction& action) { action = laWaitRestore; };
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.SetTRParams({QStringLiteral("read"), QStringLiteral("read_committed"),
                    QStringLiteral("rec_version"), QStringLiteral("nowait")});

    alignas(TFIBQuery) unsigned char storage[sizeof(TFIBQuery)];
    auto* q = new (storage) TFIBQuery;
    q->SetDatabase(&db);
    q->SetTransaction(&tr);
    q->SetSQLText(QStringLiteral("select current_connection from rdb$database"));
    tr.StartTransaction();
    q->ExecQuery();
    const int64_t attachment = q->Fields(0).AsInt64();
    q->Close();
    tr.Commit();

    // Another attachment ends this one: the next call finds the connection lost.
    t.exec(QStringLiteral("delete from mon$attachments where mon$attachment_id = %1").arg(attachment));
    EXPECT_THROW(
        {
            tr.StartTransaction();
            q->ExecQuery();
        },
        EFIBError);
    ASSERT_TRUE(db.RestoreTimerActive());
    if (tr.Active())
        tr.Rollback();

    q->~TFIBQuery();
    std::memset(storage, 0xA5, sizeof storage);
    db.ForceClose();
    const bool untouched =
        std::all_of(std::begin(storage), std::end(storage), [](unsigned char c) { return c == 0xA5; });
    EXPECT_TRUE(untouched) << "the detach wrote into the freed query";
}

// The connection drops while a transaction is open and the program closes the dead
// attachment: what the user does next with the transaction says that the connection was
// lost, not only that no transaction is active; once attached again it is the plain error.
TEST(FibProxy, ATransactionEndedByALostConnectionSaysSo)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("proxy_lost_transaction"));
    TProxied p(t);
    p.db.OnLostConnect = [](TpFIBDatabase&, TOnLostConnectAction& action) { action = laCloseConnect; };
    const auto lostOrPlain = [&](const std::function<void()>& call) {
        try {
            call();
        } catch (const EFIBError& e) {
            return TpFIBDatabase::IsLostConnectionCode(e.IBErrorCode()) ? QStringLiteral("lost")
                   : e.Message().contains(QStringLiteral("Transaction is not active"))
                       ? QStringLiteral("not active")
                       : e.Message();
        }
        return QStringLiteral("no error");
    };
    TFIBQuery q;
    q.SetDatabase(&p.db);
    q.SetTransaction(&p.tr);
    q.SetSQLText(QStringLiteral("select 1 from rdb$database"));
    struct TCase {
        const char* Name;
        std::function<void()> Call;
    };
    const TCase cases[] = {
        {"commit", [&] { p.tr.Commit(); }},
        {"rollback", [&] { p.tr.Rollback(); }},
        {"savepoint", [&] { p.tr.SetSavePoint(QStringLiteral("S1")); }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        p.db.Open();
        p.tr.StartTransaction();
        q.ExecQuery();
        q.Close();
        p.proxy.DropConnections();
        EXPECT_EQ(lostOrPlain([&] { q.ExecQuery(); }), QStringLiteral("lost"));
        ASSERT_FALSE(p.db.Connected());
        ASSERT_FALSE(p.tr.Active());
        EXPECT_EQ(lostOrPlain(c.Call), QStringLiteral("lost"));
        // Attached again, a transaction that was never started is just not active.
        p.db.Open();
        EXPECT_EQ(lostOrPlain(c.Call), QStringLiteral("not active"));
        p.db.Close();
    }
}

// The program's handler marks the connection lost and waits for its restore: the call that
// met the loss, and every call after it until the restore, raise the loss (named as such,
// its server code kept) instead of ending as if they had succeeded, as a fetch that took the
// drop for the end of its rows did.
TEST(FibProxy, CallsOnALostConnectionRaiseTheLossWhileItWaitsForTheRestore)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("proxy_lost_raise"));
    TProxied p(t);
    p.db.SetWaitForRestoreConnect(600000);
    p.db.OnLostConnect = [](TpFIBDatabase& db, TOnLostConnectAction& action) {
        if (db.ConnectionLost()) {
            action = laIgnore;
            return;
        }
        db.SetConnectionLost(true);
        action = laWaitRestore;
    };
    const auto lost = [](const std::function<void()>& call) {
        try {
            call();
        } catch (const EFIBError& e) {
            if (!IsConnectionLostError(e))
                return QStringLiteral("other: ") + e.Message();
            return e.Message().contains(ConnectionLostText()) ? QStringLiteral("lost")
                                                              : QStringLiteral("unnamed: ") + e.Message();
        }
        return QStringLiteral("no error");
    };
    p.db.Open();
    p.tr.StartTransaction();
    TFIBQuery q;
    q.SetDatabase(&p.db);
    q.SetTransaction(&p.tr);
    q.SetSQLText(QStringLiteral("select a.rdb$relation_id from rdb$relations a, rdb$relations b"));
    q.ExecQuery();
    ASSERT_TRUE(q.Next());
    p.proxy.DropConnections();
    ASSERT_TRUE(waitUntil([&] { return p.proxy.Open() == 0; }, 60000));
    // The rows the client holds already come first; the fetch that needs the server fails.
    QString first = QStringLiteral("no error");
    int rows = 0;
    for (; first == QStringLiteral("no error") && rows < 1000000; ++rows) {
        bool more = true;
        first = lost([&] { more = q.Next(); });
        ASSERT_TRUE(more || first != QStringLiteral("no error")) << "the fetch ended as if the rows had";
    }
    EXPECT_EQ(first, QStringLiteral("lost"));
    EXPECT_TRUE(p.db.ConnectionLost());
    TFIBQuery other;
    other.SetDatabase(&p.db);
    other.SetTransaction(&p.tr);
    other.SetSQLText(QStringLiteral("select 1 from rdb$database"));
    struct TCase {
        const char* Name;
        std::function<void()> Call;
    };
    const TCase cases[] = {
        {"a new statement", [&] { other.ExecQuery(); }},
        {"the commit", [&] { p.tr.Commit(); }},
        {"a new transaction", [&] {
             p.tr.StartTransaction();
             other.ExecQuery();
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(lost(c.Call), QStringLiteral("lost"));
    }
    p.db.ForceClose();
}

} // namespace
} // namespace harlock
