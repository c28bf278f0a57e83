// The monitor windows: the SQL monitor with blocks, each database monitor page with rows as
// the server would give them, the event monitor's list and the table list with a marked row.
#include "tests/gallery/Gallery.h"

#include "ibmodel/IBLightLists.h"
#include "metamodel/core/SingletonRegister.h"
#include "services/AlertEventsF.h"
#include "services/DBInfoF.h"
#include "services/IBSQLMonF.h"
#include "services/IBSQLMonitor.h"
#include "services/TablesChangesF.h"
#include "shell/TolvBaseF.h"

#include <QCoreApplication>
#include <QTabWidget>
#include <QTableView>

namespace harlock {
namespace {

using namespace dbinfo;

// Fills the monitor windows with fixed records, rows and counts, so they look as they would
// against a live server. The SQL monitor page works in two steps: the window is created, then a
// second callback writes trace records to the monitor singleton and flushes the window. Database
// monitor pages get a window from Monitor, bound offline and paused, and push rows into it with
// ShowRows. The event page fills its list before the window is created, while the table list
// receives its rows afterwards.
const QString kPrefix = QStringLiteral("\r\n-- [Application: harlock]\r\n");

HARLOCK_GALLERY_PAGE(
    "SQLMonitor", "blocks", [] { return CreateForm<TfmIBSQLMonitor>(); },
    [](QWidget* w) {
        auto* window = static_cast<TfmIBSQLMonitor*>(w);
        TSingletonRef<TIBSQLMonitor> monitor;
        // One fixed time goes with all the records, so it does not change from run to run; the
        // process id in the prefix still does.
        const QDateTime at(QDate(2026, 3, 4), QTime(13, 5, 9));
        // Pairs of record text and kind code. The texts carry their own line breaks, so one record
        // can hold a statement, its plan and its tick count.
        const std::pair<const char*, int> records[] = {
            {"-- dbEmployee: [Connect]", 0},
            {"-- trRead: [Start transaction (118)]", 5},
            {"-- qryCustomers: [Prepare] select * from CUSTOMER where COUNTRY = ?\r\n--  Plan: PLAN (CUSTOMER INDEX "
             "(CUSTREGION))",
             11},
            {"-- qryCustomers: [Execute] select * from CUSTOMER where COUNTRY = ?\r\n-- COUNTRY = 'England'\r\n-- "
             "Execute tick count 2",
             12},
            {"-- : [Records count request]\r\n-- Records count = 4\r\n-- Execution tick count = 1", 14},
            {"-- trRead: [Commit (Hard commit) (118)]", 7},
        };
        // Records of this process on the employee database, as the program's hook writes them.
        const QString prefix = kPrefix + QStringLiteral("-- [Process: %1]\r\n").arg(QCoreApplication::applicationPid());
        const QString database = QStringLiteral("-- [Database: localhost:/srv/data/employee.fdb]\r\n");
        // Kind 14 goes out without a database line. The Connect record becomes the application
        // line, the process line, the database line and then its text; the records count request
        // goes from the process line straight to its text.
        for (const auto& [text, kind] : records)
            monitor->TraceRecord(prefix + (kind == 14 ? QString() : database) + QString::fromUtf8(text), kind, at);
        // Makes the window take in its pending records now, so the page is filled when this
        // callback returns.
        window->FlushPending();
    });

// Cells are matched to columns by place, so an inner list needs one value per column, in the same
// order.
TMonitorRows Rows(const QStringList& columns, const QList<QVariantList>& rows) { return {columns, rows}; }

// Creates a monitor window that works without a connection. Kind 2 is used for the pages with MON$
// columns and kind 1 for those with TMP$ columns. It is paused before any rows are shown.
TfmDBInfo* Monitor(int kind)
{
    auto* window = CreateForm<TfmDBInfo>();
    window->BindOffline(kind);
    window->SetPaused(true);
    window->setWindowTitle(QStringLiteral("Database monitor - [Employee]"));
    return window;
}

// The row sets describe one scene and have to be changed together: attachment 17 is SYSDBA and 19
// is EMP_APP both among the statements and among the users, with the same remote addresses, and
// the EMP_APP transaction, statement and procedure call share the time 13:06:44.
void FillFirebird(TfmDBInfo* w)
{
    // The counters agree with the transactions below: oldest active 118 is the first one listed,
    // and next 121 follows the last one, 120.
    w->ShowRows(pgDatabase,
                Rows({"MON$DATABASE_NAME", "MON$PAGE_SIZE", "MON$ODS_MAJOR", "MON$ODS_MINOR", "MON$OLDEST_TRANSACTION",
                      "MON$OLDEST_ACTIVE", "MON$NEXT_TRANSACTION", "MON$SQL_DIALECT", "MON$FORCED_WRITES",
                      "MON$SWEEP_INTERVAL", "MON$READ_ONLY"},
                     {{"/var/lib/firebird/data/employee.fdb", "8192", "12", "0", "112", "118", "121", "3", "1", "20000",
                       "0"}}));
    // The two transactions differ in isolation mode, lock timeout and read-only flag, so the page
    // shows two forms of each; a timeout of -1 means waiting without limit, 10 means ten seconds.
    w->ShowRows(pgTransactions,
                Rows({"MON$TRANSACTION_ID", "MON$USER", "MON$STATE", "MON$TIMESTAMP", "MON$REMOTE_PROTOCOL",
                      "MON$REMOTE_ADDRESS", "MON$ISOLATION_MODE", "MON$LOCK_TIMEOUT", "MON$READ_ONLY",
                      "MON$AUTO_COMMIT", "MON$AUTO_UNDO"},
                     {{"118", "SYSDBA", "1", "2026-03-04 13:05:09", "TCPv4", "127.0.0.1/40122", "2", "-1", "1", "0", "1"},
                      {"120", "EMP_APP", "1", "2026-03-04 13:06:44", "TCPv4", "10.0.0.7/51540", "1", "10", "0", "0",
                       "1"}}));
    w->ShowRows(pgStatements,
                Rows({"MON$STATEMENT_ID", "MON$ATTACHMENT_ID", "MON$USER", "MON$STATE", "MON$TIMESTAMP",
                      "MON$REMOTE_PROTOCOL", "MON$REMOTE_ADDRESS", "MON$SQL_TEXT"},
                     {{"51", "17", "SYSDBA", "1", "2026-03-04 13:05:09", "TCPv4", "127.0.0.1/40122",
                       "select * from CUSTOMER where COUNTRY = ?"},
                      {"52", "19", "EMP_APP", "0", "2026-03-04 13:06:44", "TCPv4", "10.0.0.7/51540",
                       "update EMPLOYEE set SALARY = SALARY * 1.05"}}));
    w->ShowRows(pgUsers, Rows({"MON$ATTACHMENT_ID", "MON$USER", "MON$ROLE", "MON$TIMESTAMP", "MON$SERVER_PID",
                               "MON$REMOTE_PID", "MON$STATE", "MON$REMOTE_PROTOCOL", "MON$REMOTE_ADDRESS"},
                              {{"17", "SYSDBA", "NONE", "2026-03-04 13:00:01", "2210", "5120", "1", "TCPv4", "127.0.0.1/40122"},
                               {"19", "EMP_APP", "NONE", "2026-03-04 13:02:31", "2210", "7713", "0", "TCPv4",
                                "10.0.0.7/51540"}}));
    // The empty caller id makes this a top-level call, not one made from another procedure.
    w->ShowRows(pgProcedures, Rows({"MON$CALL_ID", "MON$USER", "MON$CALLER_ID", "MON$OBJECT_NAME", "MON$OBJECT_TYPE",
                                    "MON$TIMESTAMP", "MON$SOURCE_LINE", "MON$SOURCE_COLUMN", "MON$SQL_TEXT"},
                                   {{"3", "EMP_APP", "", "ADD_EMP_PROJ", "5", "2026-03-04 13:06:44", "12", "5",
                                     "execute procedure ADD_EMP_PROJ(?, ?)"}}));
}

// Fills all five pages whichever one is asked for, so switching tabs in the open window still
// finds rows.
QWidget* FirebirdPage(int page)
{
    TfmDBInfo* w = Monitor(2);
    FillFirebird(w);
    w->SetActivePage(page);
    // These are the two row sets with a MON$SQL_TEXT column. Selecting row 0 relies on
    // FillFirebird having given both at least one row.
    if (page == pgStatements || page == pgProcedures)
        w->Views[page]->selectRow(0);
    return w;
}

HARLOCK_GALLERY_PAGE("DatabaseMonitor", "firebird-database", [] { return FirebirdPage(pgDatabase); });
HARLOCK_GALLERY_PAGE("DatabaseMonitor", "firebird-transactions", [] { return FirebirdPage(pgTransactions); });
HARLOCK_GALLERY_PAGE("DatabaseMonitor", "firebird-statements", [] { return FirebirdPage(pgStatements); });
HARLOCK_GALLERY_PAGE("DatabaseMonitor", "firebird-users", [] { return FirebirdPage(pgUsers); });
HARLOCK_GALLERY_PAGE("DatabaseMonitor", "firebird-callstack", [] { return FirebirdPage(pgProcedures); });

HARLOCK_GALLERY_PAGE("DatabaseMonitor", "interbase-memory", [] {
    TfmDBInfo* w = Monitor(1);
    w->SetActivePage(pgMemory);
    // The values are whole multiples of 1024, from 4194304 (4 x 1024 x 1024) down to 65536 (64 x
    // 1024), so scaling to larger units gives round numbers.
    w->ShowRows(pgMemory, Rows({"TMP$TYPE", "MEM"}, {{"CCH", "4194304"},
                                                     {"PRM", "1048576"},
                                                     {"REQ", "524288"},
                                                     {"SQL", "262144"},
                                                     {"TRA", "131072"},
                                                     {"XYZ", "65536"}}));
    return static_cast<QWidget*>(w);
});

// Unlike the Firebird pages, this window gets rows for the shown page alone; its other tabs
// receive none here.
HARLOCK_GALLERY_PAGE("DatabaseMonitor", "interbase-transactions", [] {
    TfmDBInfo* w = Monitor(1);
    w->SetActivePage(pgTransactions);
    w->ShowRows(pgTransactions,
                Rows({"TMP$TRANSACTION_ID", "TMP$USER", "TMP$STATE", "TMP$TIMESTAMP", "TMP$SNAPSHOT", "TMP$PAGE_READS"},
                     {{"2201", "SYSDBA", "ACTIVE", "2026-03-04 13:05:09", "1", "120"}}));
    return static_cast<QWidget*>(w);
});

HARLOCK_GALLERY_PAGE("EventMonitor", "events", [] {
    // The hold comes first because this page gives up its own reference with Free before TfmAlerts
    // is created; the entries have to survive that gap to be seen.
    HoldEventList();
    TIBEventList* list = TIBEventList::Create();
    // Drops entries left by an earlier use of the list in the same process, which would otherwise
    // mix with the ones below.
    list->Clear();
    // The same event is added twice with counts 1 and 3, and a second database adds another, so
    // the list shows both a repeat and more than one source.
    list->Add(QStringLiteral("[Employee]"), QStringLiteral("NEW_ORDER"), 1);
    list->Add(QStringLiteral("[Employee]"), QStringLiteral("NEW_ORDER"), 3);
    list->Add(QStringLiteral("[Stock]"), QStringLiteral("LOW_STOCK"), 2);
    list->Free();
    return static_cast<QWidget*>(CreateForm<TfmAlerts>());
});

HARLOCK_GALLERY_PAGE("TableAlteringMonitor", "highlighted", [] {
    auto* w = CreateForm<TfmTableChanges>();
    w->setWindowTitle(QStringLiteral("Table Altering Monitor - [Employee]"));
    // The two high counts are one apart, 251 and 250, while the others stay at 12 or below, so the
    // page shows how the window treats values on both sides of that step.
    w->AddRows({{QStringLiteral("COUNTRY"), 1},
                {QStringLiteral("CUSTOMER"), 4},
                {QStringLiteral("EMPLOYEE"), 251},
                {QStringLiteral("JOB"), 12},
                {QStringLiteral("PROJECT"), 250},
                {QStringLiteral("SALES"), 7}});
    return static_cast<QWidget*>(w);
});

} // namespace
} // namespace harlock
