// Events and lost connections against the live server.
#include "platform/fib/FibEventAlerter.h"
#include "tests/platform/fib/FibTestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace harlock {
namespace {

using test::FibTestDb;

// A second attachment to the same database.
std::unique_ptr<TpFIBDatabase> secondAttachment(const FibTestDb& t)
{
    // Builds a database object with its own attachment to the file that t uses. The caller owns
    // the result, and what runs on it stays apart from the transactions of t.db.
    auto db = std::make_unique<TpFIBDatabase>();
    db->SetName(QStringLiteral("Second"));
    db->SetDBName(t.db->DBName());
    db->SetDBParams(FibTestDb::connectParams(true, QStringLiteral("UTF8")));
    db->Open();
    return db;
}

// Runs one statement in a transaction of its own and commits it before returning. The commit
// matters for the events: Firebird delivers a post_event only when the posting transaction
// commits. If ExecQuery throws, the commit is skipped and the exception reaches the caller.
void execOn(TpFIBDatabase& db, const QString& sql)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    TFIBQuery q;
    q.SetDatabase(&db);
    q.SetTransaction(&tr);
    q.SetSQLText(sql);
    q.ExecQuery();
    tr.Commit();
}

// Polls pred and pumps the Qt event loop between the polls, because queued calls and timers of the
// main thread run only while it is pumped. A pred that holds at once returns without pumping. The
// last call of pred decides the result, so a condition met right at the deadline still counts;
// pred must therefore be cheap and repeatable.
template <typename Pred> bool waitFor(Pred pred, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
    return pred();
}

TEST(FibEvents, PostedEventArrivesOnTheMainThreadWithItsCount)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_events"));
    TSIBfibEventAlerter alerter;
    alerter.SetDatabase(t.db.get());
    QStringList many;
    // With these 20 names, E1 and E2 are the first and the last of 22. A Firebird event block
    // takes at most 15 names, so the two fall into different blocks and the test covers both.
    for (int i = 0; i < 20; ++i)
        many << QStringLiteral("X%1").arg(i);
    alerter.SetEvents(QStringList{QStringLiteral("E1")} + many + QStringList{QStringLiteral("E2")});
    QList<QPair<QString, int>> got;
    bool onMain = true;
    alerter.OnEventAlert = [&](TSIBfibEventAlerter*, const QString& name, int count) {
        // The &= keeps a single call on a wrong thread visible: later calls on the main thread
        // cannot set the flag back.
        onMain &= QThread::currentThread() == QCoreApplication::instance()->thread();
        got << qMakePair(name, count);
    };
    alerter.RegisterEvents();
    EXPECT_TRUE(alerter.Registered());
    QCoreApplication::processEvents(); // the priming answer reports nothing
    // The answer is produced outside this thread, so one that comes after the first pump gets 100
    // ms and a second pump. A report caught here would otherwise be taken for the E1 post below.
    QThread::msleep(100);
    QCoreApplication::processEvents();
    EXPECT_TRUE(got.isEmpty());

    auto other = secondAttachment(t);
    execOn(*other, QStringLiteral("execute block as begin post_event 'E1'; end"));
    ASSERT_TRUE(waitFor([&] { return !got.isEmpty(); }, 60000));
    EXPECT_EQ(got.first(), qMakePair(QStringLiteral("E1"), 1));
    EXPECT_TRUE(onMain);

    // Queued again: a second post of two events in the second block comes through too.
    got.clear();
    // Both posts belong to one transaction, so they come as one report with the count 2 and not as
    // two reports of 1.
    execOn(*other, QStringLiteral("execute block as begin post_event 'E2'; post_event 'E2'; end"));
    ASSERT_TRUE(waitFor([&] { return !got.isEmpty(); }, 60000));
    EXPECT_EQ(got.first(), qMakePair(QStringLiteral("E2"), 2));

    alerter.UnRegisterEvents();
    EXPECT_FALSE(alerter.Registered());
    got.clear();
    execOn(*other, QStringLiteral("execute block as begin post_event 'E1'; end"));
    // A check that nothing comes: the result is ignored, and when the test passes the full 300 ms
    // go by.
    waitFor([&] { return !got.isEmpty(); }, 300);
    EXPECT_TRUE(got.isEmpty());
}

TEST(FibEvents, DeliveryDoesNotWaitForAStatementOnTheSharedAttachment)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_events_busy"));
    TSIBfibEventAlerter alerter;
    alerter.SetDatabase(t.db.get());
    alerter.SetEvents({QStringLiteral("BUSY")});
    int got = 0;
    alerter.OnEventAlert = [&](TSIBfibEventAlerter*, const QString&, int count) { got += count; };
    alerter.RegisterEvents();
    waitFor([] { return false; }, 100); // the priming answer

    auto other = secondAttachment(t);
    auto longQuery =
        // Long enough to outlast the delivery wait on a loaded machine; cancelled below.
        t.query(QStringLiteral(
            "select count(*) from rdb$fields a, rdb$fields b, rdb$fields c, rdb$fields d"));
    // Prepared here, so that the worker has nothing left to do but execute.
    longQuery->Prepare();
    std::atomic<bool> done{false};
    // The cancel below is expected to end ExecQuery with an exception. It is caught here because
    // an exception that leaves a thread function terminates the process; done is set on both ways
    // out.
    std::thread worker([&] {
        try {
            longQuery->ExecQuery();
        } catch (const EFIBError&) {
        }
        done = true;
    });
    QThread::msleep(100);
    execOn(*other, QStringLiteral("execute block as begin post_event 'BUSY'; end"));
    QElapsedTimer timer;
    timer.start();
    const bool delivered = waitFor([&] { return got == 1; }, 3000);
    // Read before CancelOperation, since the cancelled statement sets done as well and the check
    // would then fail for the wrong reason.
    const bool whileBusy = !done.load();
    t.db->CancelOperation();
    // Joined before the checks and before anything the worker refers to (longQuery, done) goes out
    // of scope.
    worker.join();
    EXPECT_TRUE(delivered);
    EXPECT_TRUE(whileBusy) << "the statement ended before the event came; the check proves nothing";
    // The alerter queued again once the attachment was free.
    got = 0;
    execOn(*other, QStringLiteral("execute block as begin post_event 'BUSY'; end"));
    EXPECT_TRUE(waitFor([&] { return got == 1; }, 60000));
}

// Returns the server's number for this attachment, the value that mon$attachment_id holds. It uses
// its own transaction and so leaves the test's transaction alone.
int64_t attachmentId(TpFIBDatabase& db)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    TFIBQuery q;
    q.SetDatabase(&db);
    q.SetTransaction(&tr);
    q.SetSQLText(QStringLiteral("select current_connection from rdb$database"));
    q.ExecQuery();
    const int64_t id = q.Fields(0).AsInt64();
    q.Close();
    tr.Commit();
    return id;
}

// The delete runs on another attachment, so the victim's client side learns of the loss when it
// makes its next call.
void killAttachment(TpFIBDatabase& killer, int64_t id)
{
    execOn(killer,
           QStringLiteral("delete from mon$attachments where mon$attachment_id = %1").arg(id));
}

TEST(FibLostConnection, WaitRestoreAttachesAgainAndCloseConnectCloses)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_lost"));
    auto other = secondAttachment(t);
    TSIBfibEventAlerter alerter;
    alerter.SetDatabase(t.db.get());
    alerter.SetEvents({QStringLiteral("AFTER")});
    alerter.RegisterEvents();

    int lost = 0, restored = 0;
    t.db->SetWaitForRestoreConnect(100);
    t.db->OnLostConnect = [&](TpFIBDatabase&, TOnLostConnectAction& action) {
        ++lost;
        action = laWaitRestore;
    };
    t.db->AfterRestoreConnect = [&](TpFIBDatabase&) { ++restored; };

    t.tr->StartTransaction();
    killAttachment(*other, attachmentId(*t.db));
    auto q = t.query(QStringLiteral("select 1 from rdb$database"));
    // This first call after the kill finds the loss: it throws and also asks OnLostConnect, once.
    // The new attachment comes later, while waitFor pumps the event loop.
    EXPECT_THROW(q->ExecQuery(), EFIBError);
    EXPECT_EQ(lost, 1);
    EXPECT_TRUE(TpFIBDatabase::IsLostConnectionCode(t.db->LostConnectError().IBErrorCode()));
    EXPECT_FALSE(t.tr->Active()); // the transaction is gone with the attachment
    ASSERT_TRUE(waitFor([&] { return restored == 1; }, 60000));
    EXPECT_TRUE(t.db->Connected());
    EXPECT_FALSE(t.db->RestoreTimerActive());
    q->ExecQuery();
    EXPECT_EQ(q->Fields(0).AsInteger(), 1);
    q->Close();
    t.tr->Commit();

    // A failed restore asks what to do; closing ends the waiting.
    int restoreErrors = 0;
    t.db->OnErrorRestoreConnect = [&](TpFIBDatabase&, const EFIBError& e,
                                      TOnLostConnectAction& action) {
        ++restoreErrors;
        EXPECT_NE(e.IBErrorCode(), 0);
        // The first failure makes restoreErrors 1 and waits for another try; the second makes it 2
        // and closes, which ends the timer.
        action = restoreErrors < 2 ? laWaitRestore : laCloseConnect;
    };
    // Kept because the password is spoiled below and the reopening needs the right one.
    const QStringList goodParams = t.db->DBParams();
    t.tr->StartTransaction();
    killAttachment(*other, attachmentId(*t.db));
    EXPECT_THROW(t.tr->Commit(), EFIBError); // the attachment is gone
    EXPECT_FALSE(t.tr->Active());
    // Set before waitFor pumps the event loop, so the restore attempts meet the wrong password.
    t.db->SetDBParamByName(QStringLiteral("password"), QStringLiteral("wrong password"));
    ASSERT_TRUE(waitFor([&] { return restoreErrors == 2; }, 60000));
    EXPECT_FALSE(t.db->RestoreTimerActive());
    t.db->SetDBParams(goodParams);
    t.db->ForceClose();
    t.db->Open();
    alerter.RegisterEvents();

    // The events were registered again on the new attachment.
    EXPECT_TRUE(alerter.Registered());
    int events = 0;
    alerter.OnEventAlert = [&](TSIBfibEventAlerter*, const QString&, int) { ++events; };
    QThread::msleep(50);
    QCoreApplication::processEvents();
    execOn(*other, QStringLiteral("execute block as begin post_event 'AFTER'; end"));
    EXPECT_TRUE(waitFor([&] { return events == 1; }, 60000));

    // laCloseConnect: a forced close.
    t.db->OnLostConnect = [&](TpFIBDatabase&, TOnLostConnectAction& action) {
        action = laCloseConnect;
    };
    killAttachment(*other, attachmentId(*t.db));
    EXPECT_THROW(q->ExecQuery(), EFIBError);
    EXPECT_FALSE(t.db->Connected());
    EXPECT_FALSE(alerter.Registered());

    // While the lost state is set a call that fails raises the loss: it did not do its work.
    t.db->Open();
    t.db->OnLostConnect = {};
    killAttachment(*other, attachmentId(*t.db));
    t.db->SetConnectionLost(true);
    // A try block instead of EXPECT_THROW, because the kind and the text of the error are checked
    // too.
    try {
        q->ExecQuery();
        ADD_FAILURE() << "a call on the lost connection ended as if it had run";
    } catch (const EFIBError& e) {
        EXPECT_TRUE(IsConnectionLostError(e)) << e.Message().toStdString();
        EXPECT_TRUE(e.Message().contains(ConnectionLostText())) << e.Message().toStdString();
    }
    t.db->SetConnectionLost(false);
    t.db->ForceClose();
    EXPECT_FALSE(t.db->Connected());
}

} // namespace
} // namespace harlock
