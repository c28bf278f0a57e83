// The database monitor: display codes, the timer's rules, the remote-control statements
// (only integers reach them), and live: a long query of another attachment found on the
// Statements page and cancelled, the window's own attachment on the Users page.
#include "services/DBInfoF.h"

#include "platform/Exception.h"
#include "tests/services/LiveMonitorFixture.h"
#include "widgets/core/Actions.h"
#include "tests/support/Eventually.h"
#include "shell/BaseDBDependF.h"
#include "tests/support/SilentNetwork.h"
#include "tests/support/TcpProxy.h"

#include <QElapsedTimer>
#include <QItemSelectionModel>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTableView>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace harlock {
namespace {

using namespace dbinfo;

// The same code can mean different things on different pages: state 2 reads CANCELLED for a
// statement but stays 2 for a transaction. A code without a text is shown as it is, like isolation
// mode 4 or auto undo 7, and a null gives an empty text.
TEST(DBMonitorCodes, FirebirdDisplayTexts)
{
    struct TCase {
        int Page;
        const char* Column;
        QVariant Value;
        const char* Shown;
    };
    const TCase cases[] = {
        {pgTransactions, "MON$STATE", QStringLiteral("0"), "IDLE"},
        {pgUsers, "MON$STATE", QStringLiteral("1"), "ACTIVE"},
        {pgStatements, "MON$STATE", QStringLiteral("2"), "CANCELLED"},
        {pgTransactions, "MON$STATE", QStringLiteral("2"), "2"},
        {pgTransactions, "MON$ISOLATION_MODE", QStringLiteral("0"), "CONSISTENCY"},
        {pgTransactions, "MON$ISOLATION_MODE", QStringLiteral("1"), "CONCURRENCY"},
        {pgTransactions, "MON$ISOLATION_MODE", QStringLiteral("2"), "READ COMMITTED RECORD VERSION"},
        {pgTransactions, "MON$ISOLATION_MODE", QStringLiteral("3"), "READ COMMITTED NO RECORD VERSION"},
        {pgTransactions, "MON$ISOLATION_MODE", QStringLiteral("4"), "4"},
        {pgTransactions, "MON$LOCK_TIMEOUT", QStringLiteral("-1"), "INFINITE WAIT"},
        {pgTransactions, "MON$LOCK_TIMEOUT", QStringLiteral("0"), "NO WAIT"},
        {pgTransactions, "MON$LOCK_TIMEOUT", QStringLiteral("10"), "Timeout 10"},
        {pgTransactions, "MON$READ_ONLY", QStringLiteral("1"), "Y"},
        {pgTransactions, "MON$AUTO_COMMIT", QStringLiteral("0"), "N"},
        {pgTransactions, "MON$AUTO_UNDO", QStringLiteral("1"), "Y"},
        {pgTransactions, "MON$AUTO_UNDO", QStringLiteral("7"), "7"},
        {pgUsers, "MON$USER", QStringLiteral("SYSDBA"), "SYSDBA"},
        {pgUsers, "MON$STATE", QVariant(), ""},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(DisplayText(c.Page, QString::fromLatin1(c.Column), c.Value), QString::fromLatin1(c.Shown))
            << c.Column << " " << c.Value.toString().toStdString();
    // The text begins with a blank, which is part of the expected value. An unknown pool gives an
    // empty string.
    EXPECT_EQ(PoolDescription(QStringLiteral("CCH")), QStringLiteral(" Cache mgr/page buffers"));
    EXPECT_EQ(PoolDescription(QStringLiteral("XYZ")), QString());
}

// Identifiers arrive as variants read from rows, and their text goes into SQL, so whatever is not
// an integer has to be stopped here. The cancel list drops such values, while a single remote
// action puts -1 in their place.
TEST(DBMonitorCodes, OnlyIntegersReachTheStatements)
{
    // Of the four values two survive: 12, and 7 after its blanks are trimmed. The text with SQL in
    // it and the null are left out.
    EXPECT_EQ(CancelStatementSQL(2, {QStringLiteral("12"), QStringLiteral("0); delete from t; --"), QVariant(),
                                     QStringLiteral(" 7 ")}),
              QStringLiteral("delete from MON$STATEMENTS where MON$STATEMENT_ID IN ( 12, 7 )"));
    EXPECT_EQ(CancelStatementSQL(1, {QStringLiteral("3")}),
              QStringLiteral("update TMP$STATEMENTS set TMP$STATE = 'CANCEL' where TMP$STATEMENT_ID IN ( 3 )"));
    // With no integer left the result is an empty string, since an empty IN list would not be
    // valid SQL. Callers take it as nothing to send.
    EXPECT_EQ(CancelStatementSQL(2, {QStringLiteral("1 or 1=1"), QVariant()}), QString());
    EXPECT_EQ(CancelStatementSQL(2, {}), QString());
    struct TCase {
        TRemoteAction Action;
        QVariant Id;
        const char* Sql;
    };
    // The second argument may be null, empty or not a number; all three give -1, so the statement
    // stays well formed and carries none of the original text.
    const TCase cases[] = {
        {raCommit, QStringLiteral("42"), "update TMP$TRANSACTIONS set TMP$STATE = 'COMMIT' where TMP$TRANSACTION_ID = 42"},
        {raCommit, QVariant(), "update TMP$TRANSACTIONS set TMP$STATE = 'COMMIT' where TMP$TRANSACTION_ID = -1"},
        {raRollback, QStringLiteral("1 or 1=1"),
         "update TMP$TRANSACTIONS set TMP$STATE = 'ROLLBACK' where TMP$TRANSACTION_ID = -1"},
        {raShutdownUser, QStringLiteral("9"), "update TMP$ATTACHMENTS set TMP$STATE = 'SHUTDOWN' where TMP$ATTACHMENT_ID = 9"},
        {raCancelOperation, QStringLiteral(""), "update TMP$ATTACHMENTS set TMP$STATE = 'CANCEL' where TMP$ATTACHMENT_ID = -1"},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(RemoteActionSQL(c.Action, c.Id), QString::fromLatin1(c.Sql));
}

// A pause needs the Statements page and more than one selected row: two rows there pause, four
// rows on another page do not. A zero or negative interval means no refresh, yet the timer still
// comes back after 5000 ms and so notices a changed setting.
TEST(DBMonitorCodes, TimerRules)
{
    struct TCase {
        bool StatementsPage;
        int Selected;
        int Interval;
        bool Pause, Refresh;
        int NextMs;
    };
    const TCase cases[] = {
        {false, 0, 5, false, true, 5000}, {true, 1, 3, false, true, 3000}, {true, 2, 3, true, false, 0},
        {false, 4, 3, false, true, 3000}, {false, 0, 0, false, false, 5000}, {true, 0, -1, false, false, 5000},
    };
    for (const TCase& c : cases) {
        const TTick tick = DecideTick(c.StatementsPage, c.Selected, c.Interval);
        EXPECT_EQ(tick.Pause, c.Pause);
        EXPECT_EQ(tick.Refresh, c.Refresh);
        EXPECT_EQ(tick.NextMs, c.NextMs);
    }
}

// The first row has a usable identifier, the second a text that is not an integer and the third a
// null. Selecting all three must therefore send 12 alone.
TMonitorRows StatementRows()
{
    TMonitorRows rows;
    rows.Columns = {QStringLiteral("MON$STATEMENT_ID"), QStringLiteral("MON$STATE"), QStringLiteral("MON$SQL_TEXT")};
    rows.Rows = {{QStringLiteral("12"), QStringLiteral("1"), QStringLiteral("select 1 from rdb$database")},
                 {QStringLiteral("1) or (1=1"), QStringLiteral("0"), QStringLiteral("select 2 from rdb$database")},
                 {QVariant(), QStringLiteral("2"), QVariant()}};
    return rows;
}

struct DBMonitorWindow : ::testing::Test {
    // Made anew with each test's fixture object and owned by it; TearDown deletes it.
    TfmDBInfo* window = CreateForm<TfmDBInfo>();
    void TearDown() override { delete window; }
};

TEST_F(DBMonitorWindow, TimerPausesOnAMultipleSelection)
{
    // The argument is the server kind, 2 for Firebird. No connection is needed, because the test
    // puts the rows in itself.
    window->BindOffline(2);
    // The first tick is due after one second, before any setting has been read.
    EXPECT_EQ(window->NextInterval(), 1000);
    int interval = 0;
    // Captures the variable by reference, so assigning to interval later acts like a changed
    // setting at the next tick.
    window->RefreshIntervalSetting = [&] { return interval; };
    window->Tick();
    EXPECT_EQ(window->NextInterval(), 5000);
    interval = 7;
    window->Tick();
    EXPECT_EQ(window->NextInterval(), 7000);
    window->SetActivePage(pgStatements);
    window->ShowRows(pgStatements, StatementRows());
    // Selects three rows, which is more than one and so meets the rule for a pause.
    window->Views[pgStatements]->selectAll();
    window->Tick();
    EXPECT_TRUE(window->Paused());
    EXPECT_TRUE(window->aStart->isVisible());
    EXPECT_FALSE(window->aPause->isVisible());
    // A refresh keeps the selection and the focused row.
    window->Views[pgStatements]->setCurrentIndex(window->Models[pgStatements]->index(1, 0));
    // Making row 1 current narrows the selection to that row, so everything is selected again
    // before the refresh is tried.
    window->Views[pgStatements]->selectAll();
    window->ShowRows(pgStatements, StatementRows());
    EXPECT_EQ(window->Views[pgStatements]->selectionModel()->selectedRows().size(), 3);
    EXPECT_EQ(window->Views[pgStatements]->currentIndex().row(), 1);
    // The SQL box follows the focused row and not the selection: row 1 holds the second statement.
    EXPECT_EQ(window->edStatementSQL->toPlainText(), QStringLiteral("select 2 from rdb$database"));
}

TEST_F(DBMonitorWindow, CancelSendsOnlyNumericIdentifiers)
{
    window->BindOffline(2);
    QStringList run;
    // Takes the place of sending to a server, so the test sees the exact SQL that would have gone
    // out.
    window->StatementRunner = [&](const QString& sql) { run << sql; };
    window->SetActivePage(pgStatements);
    window->ShowRows(pgStatements, StatementRows());
    EXPECT_TRUE(window->aCancelStatement->isVisible());
    EXPECT_FALSE(window->aCommit->isVisible());
    window->Views[pgStatements]->selectAll();
    window->CancelStatements();
    EXPECT_EQ(run, QStringList{QStringLiteral("delete from MON$STATEMENTS where MON$STATEMENT_ID IN ( 12 )")});
    run.clear();
    window->Views[pgStatements]->clearSelection();
    // Row 1 alone has no usable identifier, so no statement is built and the runner must not be
    // called at all, not even with an empty text.
    window->Views[pgStatements]->selectRow(1);
    window->CancelStatements();
    EXPECT_TRUE(run.isEmpty());
    // Firebird has no remote commit.
    EXPECT_THROW(window->RunRemoteAction(raCommit), Exception);
}

TEST_F(DBMonitorWindow, InterBasePagesAndActions)
{
    // Kind 1 is InterBase, which brings the TMP$ tables, its own set of pages and the commit and
    // rollback actions.
    window->BindOffline(1);
    QStringList captions;
    for (int i = 0; i < window->pcMain->count(); ++i)
        captions << window->pcMain->tabText(i);
    EXPECT_EQ(captions, (QStringList{"Database", "Transactions", "Statements", "Users", "Procedures", "Relations",
                                     "Triggers", "Memory usage"}));
    QStringList run;
    window->StatementRunner = [&](const QString& sql) { run << sql; };
    TMonitorRows transactions;
    transactions.Columns = {QStringLiteral("TMP$TRANSACTION_ID"), QStringLiteral("TMP$USER")};
    transactions.Rows = {{QStringLiteral("5 or 1=1"), QStringLiteral("SYSDBA")}};
    window->SetActivePage(pgTransactions);
    window->ShowRows(pgTransactions, transactions);
    EXPECT_TRUE(window->aCommit->isVisible());
    // A remote action works on the current row, so one has to be set first.
    window->Views[pgTransactions]->setCurrentIndex(window->Models[pgTransactions]->index(0, 0));
    window->RunRemoteAction(raRollback);
    // The identifier of that row is not an integer, so -1 is sent. This differs from cancelling
    // statements, where nothing is sent in such a case.
    EXPECT_EQ(run, QStringList{QStringLiteral(
                       "update TMP$TRANSACTIONS set TMP$STATE = 'ROLLBACK' where TMP$TRANSACTION_ID = -1")});
}

// ---- live

struct DBMonitorLive : test::TLiveMonitorTest {
    void TearDown() override
    {
        // The window uses the fixture's database, so it goes before the base class takes that
        // down. Deleting a null pointer is harmless if the test closed it already.
        delete window.data();
        test::TLiveMonitorTest::TearDown();
    }
    void RefreshPage(int page)
    {
        // Read before the refresh is asked for, so that one which ends very quickly is still seen
        // as new.
        const int before = window->RefreshCount();
        // Choosing the page already shown refreshes nothing: the refresh is asked for then.
        if (window->ActivePage() == page)
            window->Refresh();
        else
            window->SetActivePage(page);
        ASSERT_TRUE(test::Eventually([&] { return window->RefreshCount() > before && !window->IsRefreshing(); }, 60000));
    }
    // Returns the first matching row, or -1 when there is none. The callers test for a result of
    // at least 0.
    int RowOf(int page, const QString& column, const std::function<bool(const QString&)>& match) const
    {
        const TMonitorRows& rows = window->Models[page]->Rows();
        for (int r = 0; r < rows.Rows.size(); ++r)
            if (match(rows.Value(r, column).toString()))
                return r;
        return -1;
    }

    // The database connected again through the proxy, and its monitor shown, paused, once
    // its first refresh has ended.
    void ShowThrough(test::TTcpProxy& proxy)
    {
        // A failed ASSERT leaves just this function and not the test, so callers wrap the call in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_NE(proxy.Start(), 0);
        ASSERT_TRUE(test::ConnectThrough(*db, proxy));
        window = ShowDatabaseMonitor(db.get());
        ASSERT_TRUE(window);
        // Paused so that timer refreshes do not mix with the ones a test asks for and counts.
        window->SetPaused(true);
        ASSERT_TRUE(test::Eventually(
            [&] { return window->RefreshCount() > 0 && !window->IsRefreshing(); }, 60000));
    }

    // Turns null when the window is destroyed, which is how the closing test learns that it has
    // gone.
    QPointer<TfmDBInfo> window;
};

TEST_F(DBMonitorLive, UsersPageShowsTheProgramsAttachment)
{
    // Asks the server for the number of the program's own attachment, so the Users page can be
    // searched for that exact row.
    const TMonitorRows own = ReadRows(*db->GetFIBDatabase(), QStringLiteral("select current_connection from rdb$database"));
    ASSERT_EQ(own.Rows.size(), 1);
    const QString id = own.Rows[0][0].toString();
    window = ShowDatabaseMonitor(db.get());
    ASSERT_TRUE(window);
    EXPECT_EQ(window->ServerKind(), 2);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Database monitor - [Watched]"));
    ASSERT_TRUE(test::Eventually([&] { return window->RefreshCount() > 0 && !window->IsRefreshing(); }, 60000));
    EXPECT_GT(window->Models[pgDatabase]->rowCount(), 5);
    // Pages not in view stay empty until shown; a page switch loads at once.
    EXPECT_EQ(window->Models[pgUsers]->rowCount(), 0);
    RefreshPage(pgUsers);
    EXPECT_GE(RowOf(pgUsers, QStringLiteral("MON$ATTACHMENT_ID"), [&](const QString& v) { return v == id; }), 0);
}

TEST_F(DBMonitorLive, CancelStatementEndsAnotherAttachmentsQuery)
{
    // A second attachment, independent of the monitored one, so that cancelling its query leaves
    // the monitor's own connection alone.
    test::IscTestDb other;
    ASSERT_TRUE(other.attach(test::FbTestEnv::get().remote(path))) << other.error().toStdString();
    QList<QStringList> own;
    ASSERT_TRUE(other.query(QStringLiteral("select current_connection from rdb$database"), &own));
    ASSERT_EQ(own.size(), 1);
    const QString otherId = own[0][0].trimmed();
    // Written by the worker and polled by the test's thread, hence atomic. The plain error string
    // is read after join, when the worker can no longer write it.
    std::atomic<bool> done{false};
    QString error;
    std::thread worker([&] {
        QList<QStringList> rows;
        // Joining rdb$types to itself four times gives a count long enough to be still running
        // when the monitor looks for it.
        if (!other.query(QStringLiteral("select count(*) from rdb$types a, rdb$types b, rdb$types c, rdb$types d"), &rows))
            error = other.error();
        done = true;
    });
    window = ShowDatabaseMonitor(db.get());
    ASSERT_TRUE(window);
    window->SetPaused(true);
    int row = -1;
    ASSERT_TRUE(test::Eventually(
        [&] {
            // While a refresh is under way this round does nothing. RefreshPage could otherwise
            // take the end of that older refresh for its own.
            if (!window->IsRefreshing()) {
                RefreshPage(pgStatements);
                // The last alias, rdb$types d, appears in the worker's query and serves to
                // recognise it among the other statements.
                row = RowOf(pgStatements, QStringLiteral("MON$SQL_TEXT"),
                            [](const QString& v) { return v.contains(QStringLiteral("rdb$types d")); });
            }
            return row >= 0;
        },
        10000));
    // Only the statement of the test's own second attachment is cancelled.
    ASSERT_EQ(window->Models[pgStatements]->Rows().Value(row, QStringLiteral("MON$ATTACHMENT_ID")).toString(), otherId);
    window->Views[pgStatements]->clearSelection();
    window->Views[pgStatements]->selectRow(row);
    window->CancelStatements();
    ASSERT_EQ(window->SentStatements.size(), 1);
    EXPECT_TRUE(window->SentStatements[0].startsWith(QStringLiteral("delete from MON$STATEMENTS where MON$STATEMENT_ID IN ( ")));
    const bool ended = test::Eventually([&] { return done.load(); }, 20000);
    // If the cancel had no effect, the admin connection ends the query. This has to come before
    // join, which would otherwise wait for the whole count.
    if (!ended)
        admin.exec(QStringLiteral("delete from MON$STATEMENTS where MON$ATTACHMENT_ID = ") + otherId);
    worker.join();
    EXPECT_TRUE(ended);
    // The query must have failed because of the cancel; had it simply finished, error would be
    // empty.
    EXPECT_TRUE(error.contains(QStringLiteral("cancel"), Qt::CaseInsensitive)) << error.toStdString();
    // Lets a refresh still running end before the window is deleted.
    window->WaitForRefresh();
}

// The monitor's connection drops: the refresh says that the connection was lost and keeps
// the rows it showed; the timer does not try again, the user's Refresh connects anew and the
// pages fill again.
TEST_F(DBMonitorLive, ADroppedConnectionIsNamedAndRefreshConnectsAgain)
{
    test::TTcpProxy proxy;
    ASSERT_NO_FATAL_FAILURE(ShowThrough(proxy));
    // Kept to compare with the count after the connection is lost.
    const int rows = window->Models[pgDatabase]->rowCount();
    ASSERT_GT(rows, 5);
    EXPECT_TRUE(window->RefreshMessage().isEmpty()) << window->RefreshMessage().toStdString();
    EXPECT_TRUE(window->laRefreshError->isHidden());

    proxy.DropConnections();
    // The drop has to be complete before the refresh is asked for, so that it surely meets a dead
    // connection.
    ASSERT_TRUE(test::Eventually([&] { return proxy.Open() == 0; }, 60000));
    RefreshPage(pgDatabase);
    EXPECT_TRUE(window->ConnectionLost());
    EXPECT_TRUE(window->RefreshMessage().startsWith(QStringLiteral("The connection to the server was lost")))
        << window->RefreshMessage().toStdString();
    EXPECT_FALSE(window->laRefreshError->isHidden());
    EXPECT_EQ(window->Models[pgDatabase]->rowCount(), rows) << "the rows shown went";
    // The timer's ticks leave the lost connection alone.
    const int accepted = proxy.Accepted();
    // The pause is lifted so that it cannot be the reason why the ticks do nothing.
    window->SetPaused(false);
    for (int i = 0; i < 3; ++i)
        window->Tick();
    window->SetPaused(true);
    EXPECT_FALSE(window->IsRefreshing());
    // An unchanged number of accepted connections shows that the ticks did not even try to
    // connect.
    EXPECT_EQ(proxy.Accepted(), accepted);

    // The user's Refresh connects again and reads the page.
    RefreshPage(pgDatabase);
    EXPECT_FALSE(window->ConnectionLost());
    EXPECT_TRUE(window->RefreshMessage().isEmpty()) << window->RefreshMessage().toStdString();
    EXPECT_TRUE(window->laRefreshError->isHidden());
    EXPECT_GT(window->Models[pgDatabase]->rowCount(), 5);
    // The count rose, so the rows came over a new connection made through the proxy.
    EXPECT_GT(proxy.Accepted(), accepted);
    window->WaitForRefresh();
}

// Closing the monitor while its refresh waits for a server that stopped answering: the
// window goes within the cancel bound, its private connection dropped.
TEST_F(DBMonitorLive, ClosingDuringARefreshOnASilentServerEndsWithinTheBound)
{
    test::TTcpProxy proxy;
    ASSERT_NO_FATAL_FAILURE(ShowThrough(proxy));
    // A guard against a hang: the network comes back after a minute.
    test::TSilenceRescue rescue(proxy);
    // Stops the data but leaves the connection open. The worker gets no error and simply waits,
    // unlike after DropConnections.
    proxy.SetForwarding(false);
    // The user shows another page: its rows are read in the worker, which waits.
    window->SetActivePage(pgUsers);
    ASSERT_TRUE(window->IsRefreshing());
    // Expected to time out: the refresh still running after 200 ms shows that the worker really is
    // waiting on the silent server.
    EXPECT_FALSE(test::Eventually([&] { return !window->IsRefreshing(); }, 200));
    QElapsedTimer closing;
    closing.start();
    window->close();
    const bool gone = test::Eventually([&] { return window.isNull(); }, 60000);
    // Read before forwarding is restored, so a late answer from the server cannot be what let the
    // window close in time.
    const qint64 took = closing.elapsed();
    rescue.End();
    proxy.SetForwarding(true);
    // The bound and a margin for a loaded machine.
    EXPECT_TRUE(gone);
    EXPECT_LT(took, CancelBoundMs + 3000);
}

// The monitor's own connection made while the server is silent, when the window opens and
// on the user's Refresh after a lost connection: the waiting frame's Cancel ends the wait
// within the cancel bound, no window opens on a connection that never came, and a
// refreshed window says the connection is lost.
TEST_F(DBMonitorLive, ConnectingOnASilentServerEndsWithinTheBoundOfItsCancel)
{
    // The first case has no monitor yet and opens one; the second has a monitor whose connection
    // is lost and uses its Refresh action.
    struct Case {
        const char* name;
        bool open;
    } cases[] = {{"opening the monitor", true}, {"Refresh after a lost connection", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has a proxy of its own, so its connection counts start afresh.
        test::TTcpProxy proxy;
        if (c.open) {
            ASSERT_NE(proxy.Start(), 0);
            ASSERT_TRUE(test::ConnectThrough(*db, proxy));
        } else {
            ASSERT_NO_FATAL_FAILURE(ShowThrough(proxy));
            proxy.DropConnections();
            ASSERT_TRUE(test::Eventually([&] { return proxy.Open() == 0; }, 60000));
            RefreshPage(pgDatabase);
            ASSERT_TRUE(window->ConnectionLost());
        }
        // The baseline for the check at the end: in the opening case the program's own connection
        // is still counted here, so zero cannot be expected.
        const int open = proxy.Open();
        const qint64 afterCancel = test::RunSilentAndCancel(proxy, {}, [&] {
            if (c.open)
                window = ShowDatabaseMonitor(db.get());
            else
                window->aRefresh->trigger();
        });
        // A negative result means that Cancel was never offered, so there is no time to compare
        // with the bound.
        ASSERT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
        EXPECT_LT(afterCancel, CancelBoundMs + 3000);
        if (c.open) {
            EXPECT_TRUE(window.isNull()) << "a monitor opened without its connection";
        } else {
            // Unlike the opening case, a failed Refresh must leave the existing window in place.
            ASSERT_FALSE(window.isNull());
            EXPECT_FALSE(window->IsRefreshing());
            EXPECT_TRUE(window->RefreshMessage().startsWith(
                QStringLiteral("The connection to the server was lost")))
                << window->RefreshMessage().toStdString();
        }
        // The connect left behind ends once the network answers again.
        EXPECT_TRUE(test::Eventually([&] { return proxy.Open() <= open; }, 60000));
        // The window and the database's connection are given up before the proxy they run through
        // is destroyed, and the next case can then connect through its own.
        delete window.data();
        if (db->GetConnected())
            db->Disconnect();
    }
}

} // namespace
} // namespace harlock
