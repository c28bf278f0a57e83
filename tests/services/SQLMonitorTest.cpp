// The SQL monitor's formatter: the block of every trace kind as the data-access hook writes
// it, the settings, the listeners and the log; and the window's batched appends.
#include "services/IBSQLMonF.h"
#include "services/IBSQLMonitor.h"

#include "metamodel/core/SingletonRegister.h"
#include "metamodel/monitor/TolvFIBMonitor.h"
#include "platform/SharedMapping.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibSQLMonitor.h"
#include "platform/fib/FibServices.h"
#include "platform/fib/FibTransaction.h"
#include "tests/support/Eventually.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "widgets/core/Actions.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QScopeGuard>
#include <QTest>
#include <QScrollBar>
#include <QUuid>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace harlock {
namespace {

// The marker line that opens a record and names the application. The formatter takes the name from
// it for its "-- Application:" line.
const QString kPrefix = QStringLiteral("\r\n-- [Application: harlock]\r\n");

// Catches what the hook writes instead of sending it anywhere.
class TCatchingHook : public TFIBSQLMonitorHook {
public:
    // Puts the marker line in front itself, because this override is handed just the text after
    // it. The stored records can then go to FormatRecord as they are.
    void WriteSQLData(const QString& text, int flag) override { Records.append({kPrefix + text, flag}); }
    // Every kind is wanted, so no call in the table is filtered out before it is written.
    bool IsFlagWanted(int) const override { return true; }
    QList<std::pair<QString, int>> Records;
};

class TFakeService : public TFIBCustomService {
public:
    TFakeService() { SetName(QStringLiteral("svc")); }
};

// A fixed afternoon time, so the expected header is constant: 13:05:09 must come out as 1:05:09
// PM, with month and day first and without leading zeros.
QDateTime At() { return QDateTime(QDate(2026, 3, 4), QTime(13, 5, 9)); }
const QString kTime = QStringLiteral("-- [3/4/2026 1:05:09 PM]---------------");

// Builds the expected block with the time line switched on: an empty line, time, application,
// operation, then an empty line and the body. Kinds whose details follow the operation directly,
// such as the transaction ones, pass gap as false.
QStringList Block(const QString& operation, const QStringList& body, bool gap = true)
{
    QStringList lines{QString(), kTime, QStringLiteral("-- Application: harlock"),
                      QStringLiteral("-- Operation: ") + operation};
    if (gap)
        lines << QString();
    return lines + body;
}

// Runs real hook calls through the formatter, so the texts the hook writes and the texts the
// formatter looks for are checked against each other. Nothing is connected: the objects just carry
// names, and the transaction ID therefore reads 0.
TEST(SQLMonitorFormatter, EveryKindFromTheHook)
{
    TCatchingHook hook;
    TpFIBDatabase db;
    db.SetName(QStringLiteral("dbMain"));
    db.SetDBName(QStringLiteral("host:/data/a.fdb"));
    TFIBTransaction tr;
    tr.SetName(QStringLiteral("trMain"));
    TFakeService service;

    struct TCase {
        // The calls capture the local objects by reference, so the table can only be used inside
        // this test.
        std::function<void()> Emit;
        QStringList Expected;
    };
    // A kind without details still expects one empty body line after the gap. The two database
    // kinds that create and drop add the database name to the operation, while the others show the
    // operation alone.
    const QList<TCase> cases = {
        {[&] { hook.DBConnect(db); }, Block(QStringLiteral("Connect"), {QString()})},
        {[&] { hook.DBCreate(db, QStringLiteral("CREATE DATABASE 'x'")); },
         Block(QStringLiteral("Create database host:/data/a.fdb"),
               {QStringLiteral("CREATE DATABASE 'x'")})},
        {[&] { hook.DBDrop(db); },
         Block(QStringLiteral("Drop database host:/data/a.fdb"), {QString()})},
        {[&] { hook.DBDialect(db, 3); },
         Block(QStringLiteral("Set SQL dialect"), {QStringLiteral("3")}, false)},
        {[&] { hook.DBDisconnect(db); }, Block(QStringLiteral("Disconnect"), {QString()})},
        {[&] { hook.TRStart(tr); }, Block(QStringLiteral("Start transaction"),
                                          {QStringLiteral("-- Transaction ID (0) ")}, false)},
        {[&] { hook.TRCommitRetaining(tr); },
         Block(QStringLiteral("Commit retaining (Soft commit)"),
               {QStringLiteral("-- Transaction ID (0) ")}, false)},
        {[&] { hook.TRCommit(tr); }, Block(QStringLiteral("Commit (Hard commit)"),
                                           {QStringLiteral("-- Transaction ID (0) ")}, false)},
        {[&] { hook.TRRollbackRetaining(tr); },
         Block(QStringLiteral("Rollback retaining (Soft rollback)"),
               {QStringLiteral("-- Transaction ID (0) ")}, false)},
        {[&] { hook.TRRollback(tr); }, Block(QStringLiteral("Rollback  (Hard rollback)"),
                                             {QStringLiteral("-- Transaction ID (0) ")}, false)},
        {[&] { hook.TRSavePoint(tr, QStringLiteral("SP1"), spSet); },
         Block(QString(), {QStringLiteral("\"SP1\")]")})},
        {[&] { hook.RecordCountRequest(42, 7); },
         Block(QStringLiteral("Records count request"),
               {QStringLiteral("-- Records count = 42"),
                QStringLiteral("-- Execution tick count = 7")},
               false)},
        {[&] { hook.ServiceAttach(service); },
         Block(QStringLiteral("Service attach"), {QString()})},
        {[&] { hook.ServiceQuery(service); }, Block(QStringLiteral("Service query"), {QString()})},
        {[&] { hook.ServiceStart(service); }, Block(QStringLiteral("Service start"), {QString()})},
        {[&] { hook.ServiceDetach(service); },
         Block(QStringLiteral("Service detach"), {QString()})},
        {[&] {
             // The exception's text is expected inside a comment, so the block remains valid as
             // SQL. The service messages after this case share its operation title: the text
             // behind the bracketed marker becomes the body, and a bare "[Finish]" leaves an empty
             // line.
             hook.SQLError(&service, QString(), tfServiceMessage,
                           Exception(QStringLiteral("no luck")));
         },
         Block(QStringLiteral("Service error"), {QStringLiteral("/*no luck*/")})},
        {[&] { hook.ServiceMessage(QStringLiteral("-- Sweep: [Attach] Sweep \"a\" started")); },
         Block(QStringLiteral("Service error"), {QStringLiteral("Sweep \"a\" started")})},
        {[&] { hook.ServiceMessage(QStringLiteral("-- Restore from online dump: [Finish]")); },
         Block(QStringLiteral("Service error"), {QString()})},
    };
    for (const TCase& c : cases) {
        // Emptied before each call, so the size check below proves that one call writes exactly
        // one record. It also makes front() valid.
        hook.Records.clear();
        c.Emit();
        ASSERT_EQ(hook.Records.size(), 1);
        // The flag the hook wrote is passed on unchanged, because the formatter looks for the
        // marker that belongs to that kind.
        const auto& [text, flag] = hook.Records.front();
        EXPECT_EQ(TIBSQLMonitor::FormatRecord(text, flag, At(), true), c.Expected) << text.toStdString();
    }
}

// The statement kinds need a prepared query; their records are as the hook's texts build them.
TEST(SQLMonitorFormatter, StatementKindsAndMarkers)
{
    struct TCase {
        QString Text;
        int Kind;
        QStringList Expected;
    };
    // The marker in brackets and the kind number must agree: 11 goes with Prepare, 12 with Execute
    // and 13 with Fetch. The text after the marker is split at its line ends, and the trailing
    // line end of the Fetch record adds no empty line. Kind 0x80 reads as 0, which is Connect.
    const QList<TCase> cases = {
        {QStringLiteral("-- qry: [Prepare] select 1 from rdb$database\r\n--  Plan: PLAN (RDB$DATABASE NATURAL)"), 11,
         Block(QStringLiteral("Prepare"),
               {QStringLiteral("select 1 from rdb$database"), QStringLiteral("--  Plan: PLAN (RDB$DATABASE NATURAL)")})},
        {QStringLiteral("-- qry: [Execute] update t set a = ?\r\n-- A = 5\r\n-- Rows Affected:  1\r\n-- Execute tick "
                        "count 3"),
         12,
         Block(QStringLiteral("Execute"), {QStringLiteral("update t set a = ?"), QStringLiteral("-- A = 5"),
                                           QStringLiteral("-- Rows Affected:  1"),
                                           QStringLiteral("-- Execute tick count 3")})},
        {QStringLiteral("-- qry: [Fetch] select a from t\r\n-- A = 1\r\n"), 13,
         Block(QStringLiteral("Fetch"), {QStringLiteral("select a from t"), QStringLiteral("-- A = 1")})},
        // The kind byte's high bit does not count.
        {QStringLiteral("-- dbMain: [Connect]"), 0x80, Block(QStringLiteral("Connect"), {QString()})},
        // The record of another kind's text shows nothing.
        {QStringLiteral("-- dbMain: [Connect]"), 12, {}},
        {QStringLiteral("-- dbMain: [Disconnect]"), 21, {}},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TIBSQLMonitor::FormatRecord(kPrefix + c.Text, c.Kind, At(), true), c.Expected)
            << c.Text.toStdString();
}

// Passing false as the last argument leaves out the time line, so the first block starts with the
// empty line and the application. The number in "(7)" is taken out of the operation title and gets
// its own transaction line.
TEST(SQLMonitorFormatter, PrefixesTimeAndPasswords)
{
    // Without the application marker the name is empty; without ": [" the whole text is searched.
    EXPECT_EQ(TIBSQLMonitor::FormatRecord(QStringLiteral("x [Start transaction (7)]"), 5, At(), false),
              (QStringList{QString(), QStringLiteral("-- Application: "), QStringLiteral("-- Operation: Start transaction"),
                           QStringLiteral("-- Transaction ID (7) ")}));
    // The password is replaced in the formatted lines themselves, so whoever receives them never
    // sees it.
    const QStringList masked = TIBSQLMonitor::FormatRecord(
        kPrefix + QStringLiteral("-- q: [Execute] CREATE USER bob PASSWORD 'topsecret'"), 12, At(), true);
    // Guards the call of last() below, which needs at least one line.
    ASSERT_FALSE(masked.isEmpty());
    EXPECT_FALSE(masked.join(QLatin1Char('\n')).contains(QStringLiteral("topsecret")));
    EXPECT_TRUE(masked.last().contains(QStringLiteral("*****")));
}

// A record may carry two more marker lines, for the process and the database. The process number
// joins the application line, while the database gets a line of its own between application and
// operation.
TEST(SQLMonitorFormatter, TheProcessAndTheDatabaseOfARecordAreNamed)
{
    const QString text = QStringLiteral(
        "\r\n-- [Application: harlock]\r\n-- [Process: 4711]\r\n-- [Database: host:/data/a.fdb]\r\n"
        "-- qry: [Execute] select 1 from rdb$database");
    EXPECT_EQ(TIBSQLMonitor::RecordProcessId(text), 4711);
    // A record without a process marker yields 0.
    EXPECT_EQ(TIBSQLMonitor::RecordProcessId(kPrefix + QStringLiteral("-- qry: [Execute] select 1")), 0);
    EXPECT_EQ(TIBSQLMonitor::FormatRecord(text, 12, At(), false),
              (QStringList{QString(), QStringLiteral("-- Application: harlock, process 4711"),
                           QStringLiteral("-- Database: host:/data/a.fdb"), QStringLiteral("-- Operation: Execute"),
                           QString(), QStringLiteral("select 1 from rdb$database")}));
    // The hook names the database of the transaction's or its own connection.
    struct TNamingHook : TCatchingHook {
        // Notes the database and then passes the rest to the two-argument version. The class name
        // is needed in that call, because this override hides the shorter one.
        void WriteSQLData(const QString& text, int flag, const QString& database) override
        {
            Databases << database;
            TCatchingHook::WriteSQLData(text, flag);
        }
        QStringList Databases;
    } naming;
    TpFIBDatabase db;
    db.SetName(QStringLiteral("dbMain"));
    db.SetDBName(QStringLiteral("host:/data/a.fdb"));
    TFIBTransaction tr;
    // The transaction has no path of its own; the name reported for its start and commit has to
    // come from this database.
    tr.SetDefaultDatabase(&db);
    naming.DBConnect(db);
    naming.TRStart(tr);
    naming.TRCommit(tr);
    // One name each for the connect, the start and the commit, all three the same path.
    EXPECT_EQ(naming.Databases, QStringList(3, QStringLiteral("host:/data/a.fdb")));
}

// A kind's number is its bit in the mask: starting a transaction is kind 5 and gives 1 << 5. The
// service option covers five kinds at once, since 0xF8000 is bits 15 to 19. The option sqlmShow
// selects no kind.
TEST(SQLMonitorFormatter, TraceMaskAddsTheAlwaysTracedKinds)
{
    using O = TSQLMonitorOptions;
    EXPECT_EQ(TIBSQLMonitor::TraceMask(O::sqlmServiceOperations), 0xF8000u);
    EXPECT_EQ(TIBSQLMonitor::TraceMask(O::sqlmShow), 0u);
    EXPECT_EQ(TIBSQLMonitor::TraceMask(O::sqlmBegin | O::sqlmSavePoint | O::sqlmGetRecCount),
              (1u << 5) | (1u << 10) | (1u << 14));

    TIBSQLMonitor monitor;
    TSQLMonitorOptions options;
    options.SQLMonitorOperations = O::sqlmExecute;
    options.LogSQLEvents = false;
    monitor.ApplySettings(options);
    // Applying the settings adds bits 1, 2 and 3 to what was chosen. Execute alone is bit 12, so
    // the mask in force is 0x100E. The static TraceMask above does not add them.
    EXPECT_EQ(monitor.TraceMaskInForce(), (1u << 1) | (1u << 2) | (1u << 3) | (1u << 12));
    // Nobody watches and nothing is logged: no tracing.
    EXPECT_FALSE(monitor.MonitoringOn());
    // A connected listener is enough to switch tracing on, and removing the last one switches it
    // off again. Below, logging alone does the same without a listener.
    TEventConnectionInfo* info = monitor.Connect([](TEventObject&) {});
    EXPECT_TRUE(monitor.MonitoringOn());
    monitor.Disconnect(info);
    EXPECT_FALSE(monitor.MonitoringOn());
    options.LogSQLEvents = true;
    monitor.ApplySettings(options);
    EXPECT_TRUE(monitor.MonitoringOn());
}

// The last listener connected is called first, and each can end the round, either by failing or by
// setting Handled.
TEST(SQLMonitorFormatter, ListenersNewestFirstUntilHandled)
{
    TIBSQLMonitor monitor;
    QStringList order;
    TEventConnectionInfo* first = monitor.Connect([&](TEventObject&) { order << QStringLiteral("first"); });
    // Connected between the other two, so its exception must come after "third" and keep "first"
    // from being called. TraceRecord has to swallow it, or the test would end here.
    TEventConnectionInfo* second = monitor.Connect([&](TEventObject& e) {
        order << QStringLiteral("second");
        throw std::runtime_error("a listener fails");
    });
    TEventConnectionInfo* third = monitor.Connect([&](TEventObject& e) {
        order << QStringLiteral("third");
        // A Connect block with its time line has six lines: empty, time, application, operation,
        // the gap and the empty body.
        EXPECT_EQ(static_cast<TSQLMonitorEventObject&>(e).Lines.size(), 6);
    });
    monitor.TraceRecord(kPrefix + QStringLiteral("-- d: [Connect]"), 0, At());
    // The failing listener stops the dispatch, and nothing of it leaves the formatter.
    EXPECT_EQ(order, (QStringList{QStringLiteral("third"), QStringLiteral("second")}));
    order.clear();
    // The failing listener is removed first, so that Handled is the one thing that can stop the
    // next round.
    monitor.Disconnect(second);
    // As the newest listener it runs first, and by setting Handled it keeps both "third" and
    // "first" from being called.
    TEventConnectionInfo* stopper = monitor.Connect([&](TEventObject& e) {
        order << QStringLiteral("stopper");
        e.Handled = true;
    });
    monitor.TraceRecord(kPrefix + QStringLiteral("-- d: [Connect]"), 0, At());
    EXPECT_EQ(order, QStringList{QStringLiteral("stopper")});
    // A record without its marker reaches nobody.
    order.clear();
    monitor.TraceRecord(kPrefix + QStringLiteral("-- d: [Connect]"), 4, At());
    EXPECT_TRUE(order.isEmpty());
    // The connection returned by Connect is the handle for removing a listener. The second one was
    // already given back above, so these three bring the count to zero.
    for (TEventConnectionInfo* info : {first, third, stopper})
        monitor.Disconnect(info);
    EXPECT_EQ(monitor.ListenerCount(), 0);
}

TEST(SQLMonitorFormatter, LogIsPrivateMaskedAndCut)
{
    QTemporaryDir dir;
    const QString log = dir.filePath(QStringLiteral("sql.log"));
    // Held by pointer so that the test can choose when the monitor is destroyed, since that is
    // when the log is complete on disk.
    auto monitor = std::make_unique<TIBSQLMonitor>();
    TSQLMonitorOptions options;
    options.SQLMonitorOperations = TSQLMonitorOptions::sqlmExecute;
    options.LogSQLEvents = true;
    options.SQLLogFile = log.toUtf8();
    options.ClearSQLLog = true;
    // The limit is given in kilobytes: 2 becomes 2048 bytes.
    options.SQLLogLimit = 2;
    monitor->ApplySettings(options);
    EXPECT_EQ(monitor->LogLimit(), 2048);
    monitor->TraceRecord(kPrefix + QStringLiteral("-- q: [Execute] CREATE USER bob PASSWORD 'topsecret'"), 12, At());
    // Nothing of another kind's marker is logged.
    monitor->TraceRecord(kPrefix + QStringLiteral("-- q: [Execute] select 1"), 13, At());
    monitor.reset(); // the log is written out when it closes
    QFile file(log);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    QByteArray text = file.readAll();
    // Closed here because the same object opens the log again after the second monitor has written
    // to it.
    file.close();
    EXPECT_TRUE(text.contains("CREATE USER bob PASSWORD '*****'\r\n"));
    EXPECT_FALSE(text.contains("topsecret"));
    EXPECT_FALSE(text.contains("select 1"));
    // The log holds the formatted block, which begins with the empty line and the time line.
    EXPECT_TRUE(text.startsWith("\r\n-- ["));
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(log).constData(), &st), 0);
    // Masking with 0777 drops the file type bits and leaves the permissions: read and write for
    // the owner, nothing for group and others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    monitor = std::make_unique<TIBSQLMonitor>();
    monitor->ApplySettings(options);
    // The statement lines alone come to about 2,700 bytes, which is over the limit of 2048 before
    // any header is counted, so the log has to be cut.
    for (int i = 0; i < 100; ++i)
        monitor->TraceRecord(kPrefix + QStringLiteral("-- q: [Execute] select %1 from rdb$database").arg(i), 12, At());
    monitor.reset();
    EXPECT_LE(QFileInfo(log).size(), 2048);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    text = file.readAll();
    // The cut takes the oldest entries: the last statement is still there and the first one is
    // gone.
    EXPECT_TRUE(text.contains("select 99 from rdb$database"));
    EXPECT_FALSE(text.contains("select 0 from"));
}

// References to the monitor share one counted instance. The scopes matter: each local reference
// must be released before the final count is taken.
TEST(SQLMonitorFormatter, SharedInstanceCounts)
{
    {
        TSingletonRef<TIBSQLMonitor> a;
        TSingletonRef<TIBSQLMonitor> b;
        EXPECT_EQ(a.get(), b.get());
        TSingletonRegister reg;
        // A lower bound, because the program may already hold a reference besides the two taken
        // here.
        EXPECT_GE(reg.FindByObject(typeid(TIBSQLMonitor))->RefCount(), 2);
    }
    // The program keeps its own reference: listeners connect to the same one.
    TEventConnectionInfo* info = ConnectSQLMonitorListener([](TEventObject&) {});
    {
        TSingletonRef<TIBSQLMonitor> a;
        // Finding the listener through a fresh reference proves that it was connected to the
        // shared instance. The count of one also needs earlier tests to have removed their
        // listeners.
        EXPECT_EQ(a->ListenerCount(), 1);
    }
    DisconnectSQLMonitorListener(info);
    TSingletonRegister reg;
    // Removing the listener does not release the monitor: the program's own reference remains, and
    // it is the only one left. The check for null protects the next line.
    ASSERT_NE(reg.FindByObject(typeid(TIBSQLMonitor)), nullptr);
    EXPECT_EQ(reg.FindByObject(typeid(TIBSQLMonitor))->RefCount(), 1);
}

// Covers the window's life as a listener: a second show returns the same window, records are
// collected into few updates, a hidden window takes nothing, and closing removes the listener.
TEST(SQLMonitorWindow, BlocksBatchedWhileShownOnly)
{
    TfmIBSQLMonitor* window = ShowSQLMonitor();
    ASSERT_TRUE(window);
    EXPECT_EQ(ShowSQLMonitor(), window);
    TSingletonRef<TIBSQLMonitor> monitor;
    for (int i = 0; i < 200; ++i)
        monitor->TraceRecord(kPrefix + QStringLiteral("-- q: [Execute] select %1").arg(i), 12, At());
    // The text is appended later and not inside TraceRecord, so the test waits for the last of the
    // 200 records.
    EXPECT_EVENTUALLY(window->Text().contains(QStringLiteral("select 199")), 60000);
    // 200 records in at most three updates shows that they were appended together and not one by
    // one.
    EXPECT_LE(window->UpdateCount(), 3);
    window->ClearContents();
    window->hide();
    monitor->TraceRecord(kPrefix + QStringLiteral("-- q: [Execute] select hidden"), 12, At());
    // Flushing would bring out anything still queued. The text staying empty of it shows that the
    // record was dropped while the window was hidden, not kept for later.
    window->FlushPending();
    EXPECT_FALSE(window->Text().contains(QStringLiteral("hidden")));
    CloseSQLMonitor();
    EXPECT_EQ(CurrentSQLMonitor(), nullptr);
    // The monitor itself lives on through the local reference, so the count can still be read
    // after the window is gone.
    EXPECT_EQ(monitor->ListenerCount(), 0);
}

TEST(SQLMonitorWindow, TextAndFileHoldEveryLineOfABlockAndFindWrapsAround)
{
    TfmIBSQLMonitor* window = ShowSQLMonitor();
    ASSERT_TRUE(window);
    window->ClearContents();
    // With no text there is nothing to search, so Find is off until the first block arrives.
    EXPECT_FALSE(window->aFind->isEnabled());
    TSingletonRef<TIBSQLMonitor> monitor;
    // The line break inside the statement is the point of this record: it must come back as two
    // lines in the text, the file and the search.
    monitor->TraceRecord(kPrefix + QStringLiteral("-- q: [Execute] select 1\r\nfrom rdb$database"), 12, At());
    monitor->TraceRecord(kPrefix + QStringLiteral("-- q: [Execute] select 2 from rdb$database"), 12, At());
    // Appends the waiting blocks at once, so the checks below need no waiting.
    window->FlushPending();
    // Lines come back as lines, whatever holds them together in the view.
    const QStringList lines = window->Text().split(QLatin1Char('\n'));
    EXPECT_TRUE(lines.contains(QStringLiteral("-- Operation: Execute"))) << window->Text().toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("select 1"))) << window->Text().toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("from rdb$database")));
    EXPECT_FALSE(window->Text().contains(QChar::LineSeparator));
    // The statement is highlighted as SQL: its keyword takes the keyword style once painted.
    TSQLUniMemo* memo = window->frmEdit->smmEdit();
    const qsizetype select = window->Text().indexOf(QStringLiteral("select 1"));
    // Without this check a missing text would give -1, and the style would be read at a
    // meaningless position.
    ASSERT_GE(select, 0);
    memo->repaint();
    // Styling follows painting and may come later, so the style is polled and not read once.
    EXPECT_EVENTUALLY(memo->StyleAt(select) == memo->SQLStyle(ssSQLKeyword), 60000);
    // "select " is seven characters long, so this position is the digit 1.
    EXPECT_NE(memo->StyleAt(select + 7), memo->SQLStyle(ssSQLKeyword)) << "the number is no keyword";
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("monitor.txt"));
    ASSERT_TRUE(window->SaveToFile(file));
    QFile saved(file);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    const QByteArray bytes = saved.readAll();
    // The file uses CRLF line ends. The empty line after the operation is the gap, and the one
    // after the statement separates this block from the next.
    EXPECT_TRUE(bytes.contains("-- Operation: Execute\r\n\r\nselect 1\r\nfrom rdb$database\r\n\r\n")) << bytes.toStdString();

    // Find, then Search Again to the second place, then around to the first.
    EXPECT_TRUE(window->aFind->isEnabled());
    // Replaces the prompt for the search text. The word occurs once in each of the two blocks, so
    // there are exactly two places to find.
    window->OnAskFindText = [](const QString&) { return QStringLiteral("rdb$database"); };
    window->aFind->Execute();
    const int64_t first = window->frmEdit->smmEdit()->SelStart();
    EXPECT_EQ(window->frmEdit->smmEdit()->SelText(), QStringLiteral("rdb$database"));
    ASSERT_TRUE(window->aSearchAgain->isEnabled());
    window->aSearchAgain->Execute();
    const int64_t second = window->frmEdit->smmEdit()->SelStart();
    EXPECT_GT(second, first);
    // There is no third place, so the search starts over from the top and lands on the first one
    // again.
    window->aSearchAgain->Execute();
    EXPECT_EQ(window->frmEdit->smmEdit()->SelStart(), first);
    window->OnAskFindText = [](const QString&) { return QStringLiteral("no such text"); };
    window->aFind->Execute();
    EXPECT_EQ(window->frmEdit->smmEdit()->SelStart(), first) << "a failed find keeps the place";
    CloseSQLMonitor();
}

TEST(SQLMonitorWindow, TheLogKeepsItsPlaceWhileTheUserHasScrolledUp)
{
    TfmIBSQLMonitor* window = ShowSQLMonitor();
    ASSERT_TRUE(window);
    window->ClearContents();
    // A small window, so that the first 100 blocks are sure to overflow it and there is something
    // to scroll.
    window->resize(600, 300);
    TSingletonRef<TIBSQLMonitor> monitor;
    // Writes count numbered statements starting at from and appends them at once, so the scroll
    // position can be checked right after the call.
    const auto trace = [&](int from, int count) {
        for (int i = from; i < from + count; ++i)
            monitor->TraceRecord(kPrefix + QStringLiteral("-- q: [Execute] select %1").arg(i), 12, At());
        window->FlushPending();
    };
    trace(0, 100);
    QScrollBar* bar = window->frmEdit->smmEdit()->verticalScrollBar();
    TSQLUniMemo* memo = window->frmEdit->smmEdit();
    // Following the end: the last line shows at the bottom of the view, the view filled.
    const auto endLine = [memo] {
        return memo->lines() - int(memo->SendScintilla(QsciScintillaBase::SCI_LINESONSCREEN));
    };
    ASSERT_GT(bar->maximum(), 0);
    ASSERT_GT(endLine(), 0);
    EXPECT_EQ(memo->firstVisibleLine(), endLine()) << "at the end the view follows the end";
    // The user scrolls up with the scroll bar.
    bar->triggerAction(QAbstractSlider::SliderToMinimum);
    // One page down from the top, so the position is neither the start nor the end, and a jump
    // either way would show.
    bar->triggerAction(QAbstractSlider::SliderPageStepAdd);
    const int reading = bar->value();
    ASSERT_LT(reading, bar->maximum());
    trace(100, 100);
    // The text has about doubled, but the scroll position must be the one the user left.
    EXPECT_EQ(bar->value(), reading);
    // Back at the end, the view follows again.
    bar->triggerAction(QAbstractSlider::SliderToMaximum);
    trace(200, 10);
    EXPECT_EQ(memo->firstVisibleLine(), endLine());
    CloseSQLMonitor();
}

// Another running copy writes to the same channel: its records show only once "This Program
// Only" is switched off, and every entry names its process and database.
TEST(SQLMonitorWindow, AnotherProgramsStatementsShowOnlyWhenAskedFor)
{
    // Closes any window that is still open before the channel is changed under it.
    CloseSQLMonitor();
    // A random name keeps this run apart from other copies of the program and from other test runs
    // on the same machine.
    const QString channel = QStringLiteral("harlock-test-") + QUuid::createUuid().toString(QUuid::Id128);
    // Set before the hook is reset and installed again, so that the new hook starts on this
    // channel.
    qputenv("HARLOCK_SQL_MONITOR_CHANNEL", channel.toUtf8());
    ResetMonitorHook();
    InstallTolvMonitorHook();
    // Runs on every way out, including a failed ASSERT. The window and the hook are let go first,
    // and the shared memory names, which contain the user's id, are removed last.
    const auto cleanup = qScopeGuard([&] {
        CloseSQLMonitor();
        ResetMonitorHook();
        SetMonitorHookFactory({});
        qunsetenv("HARLOCK_SQL_MONITOR_CHANNEL");
        for (const char* part : {".SharedMem", ".Sync"})
            SharedMapping::Unlink(channel + QStringLiteral(".") + QString::number(::getuid()) + QLatin1String(part));
    });
    TSQLMonitorOptions options;
    options.SQLMonitorOperations = TSQLMonitorOptions::sqlmExecute;
    ApplySQLMonitorSettings(options);
    TfmIBSQLMonitor* window = ShowSQLMonitor();
    ASSERT_TRUE(window);
    window->ClearContents();
    EXPECT_TRUE(window->aOwnOnly->isChecked());
    // Checks that the hook in force is the one just installed. The test then writes records
    // through it directly, so it needs no server.
    auto* hook = dynamic_cast<TTolvFIBSQLMonitorHook*>(MonitorHook());
    ASSERT_NE(hook, nullptr);
    hook->WriteSQLData(QStringLiteral("-- qry: [Execute] select 'mine' from rdb$database"), tfExecute,
                       QStringLiteral("localhost:/data/mine.fdb"));
    // Runs a separate program that writes one record to the same channel. Waiting for it to end
    // fixes the order: its record is written before whatever the test does next.
    const auto other = [&](const char* statement) {
        QProcess writer;
        writer.start(QStringLiteral(HARLOCK_MONITOR_WRITER),
                     {channel, QString::fromLatin1(statement), QStringLiteral("otherhost:/data/theirs.fdb")});
        EXPECT_TRUE(writer.waitForFinished(20000));
        EXPECT_EQ(writer.exitCode(), 0);
    };
    other("select 'theirs' from rdb$database");
    ASSERT_EVENTUALLY(window->Text().contains(QStringLiteral("'mine'")), 60000);
    // The other copy's record has long arrived by now; it stays out.
    hook->WriteSQLData(QStringLiteral("-- qry: [Execute] select 'mine again' from rdb$database"), tfExecute,
                       QStringLiteral("localhost:/data/mine.fdb"));
    ASSERT_EVENTUALLY(window->Text().contains(QStringLiteral("'mine again'")), 60000);
    EXPECT_FALSE(window->Text().contains(QStringLiteral("'theirs'")));
    const QStringList lines = window->Text().split(QLatin1Char('\n'));
    // The application is named by its executable's file name, followed by the number of this very
    // process.
    EXPECT_TRUE(lines.contains(QStringLiteral("-- Application: %1, process %2")
                                   .arg(QFileInfo(QCoreApplication::applicationFilePath()).fileName())
                                   .arg(QCoreApplication::applicationPid())))
        << window->Text().toStdString();
    EXPECT_TRUE(lines.contains(QStringLiteral("-- Database: localhost:/data/mine.fdb")));

    // The action is checked at the start, so triggering it once switches the filter off.
    window->aOwnOnly->trigger();
    EXPECT_FALSE(window->OwnOnly());
    other("select 'theirs too' from rdb$database");
    ASSERT_EVENTUALLY(window->Text().contains(QStringLiteral("'theirs too'")), 60000);
    EXPECT_TRUE(window->Text().contains(QStringLiteral("-- Database: otherhost:/data/theirs.fdb")));
    // Switching the filter off does not bring back the record that was left out before. The
    // closing quote in the search text keeps 'theirs too' from matching.
    EXPECT_FALSE(window->Text().contains(QStringLiteral("'theirs' ")));
}

} // namespace
} // namespace harlock
