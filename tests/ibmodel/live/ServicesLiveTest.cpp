// Service operations against the live server, through the services API and
// the local utilities.
#include "foundation/util/ZipFile.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/services/IFBackupServices.h"
#include "ibmodel/services/IFMaintenanceServices.h"
#include "ibmodel/services/IFServices.h"
#include "platform/fib/FibSQLMonitor.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "tests/support/Eventually.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>

#include <iostream>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace harlock {
namespace {

using test::FbTestEnv;
using test::IscTestDb;

// Compares as std::string so that a failure prints both texts readably.
#define EXPECT_QEQ(a, b) EXPECT_EQ(QString(a).toStdString(), QString(b).toStdString())

// Gives 500 customers and 500 orders with IDs 0 to 499, each order pointing at the customer of the
// same ID; the customer goes in first because the foreign key demands it. The trigger does nothing
// and exists so that the purge has one to switch off and on. The foreign key names no delete rule,
// so the server records RESTRICT, which the purge test expects to find again.
const char* const kSchema[] = {
    "create table CUSTOMERS (ID integer not null primary key, NAME varchar(40), NOTE blob sub_type 1)",
    "create index IX_CUSTOMERS_NAME on CUSTOMERS (NAME)",
    "create table ORDERS (ID integer not null primary key, CUSTOMER_ID integer, "
    "constraint FK_ORDERS_CUSTOMERS foreign key (CUSTOMER_ID) references CUSTOMERS (ID))",
    "create trigger CUSTOMERS_BD for CUSTOMERS before delete as begin end",
    "execute block as declare i integer = 0; begin while (i < 500) do begin "
    "insert into CUSTOMERS values (:i, 'name ' || :i, 'note ' || :i); "
    "insert into ORDERS values (:i, :i); i = i + 1; end end",
};

// An empty result means that the utilities are not installed. The presence of gbak decides for
// nbackup as well.
QString UtilityFolder()
{
    return QFileInfo::exists(QStringLiteral("/usr/bin/gbak")) ? QStringLiteral("/usr/bin") : QString();
}

struct Log {
    // Lines are stored as "kind:text", so a search such as "0:Backup complete" checks the message
    // kind together with its wording, while a search without the number accepts any kind.
    QStringList lines;
    bool Has(const QString& text) const
    {
        for (const QString& line : lines)
            if (line.contains(text))
                return true;
        return false;
    }
    std::string Text() const { return lines.join('\n').toStdString(); }
};

struct ServicesLive : test::LiveDatabaseTest {
    ServicesLive() : LiveDatabaseTest("svc", "Shop", kSchema) {}

    QStringList Login() const
    {
        const FbTestEnv& env = FbTestEnv::get();
        return {QStringLiteral("user_name=") + env.user, QStringLiteral("password=") + env.password};
    }
    // Binds the operation to the fixture's database, with the local utilities when asked.
    void Bind(TIFBaseService& op, bool utility, Log& log)
    {
        op.SetDatabase(&db);
        op.SetParams(Login());
        // The folder is set for both ways; UseLocalUtility alone tells the operation which way is
        // asked for.
        op.SetBinDirectory(UtilityFolder());
        op.UseLocalUtility = utility;
        // The handler keeps a reference to the log, so the log must outlive the operation's runs.
        // The tests declare it before the operation for that reason.
        op.OnMessage = [&log](TCoreService*, const QString& text, int32_t kind) {
            log.lines << QString::number(kind) + QLatin1Char(':') + text;
        };
    }
    // Turns each row into one string with its columns joined by commas: a single row with the
    // columns 0 and 0 becomes "0,0".
    QStringList Rows(IscTestDb& server, const QString& sql)
    {
        QList<QStringList> rows;
        EXPECT_TRUE(server.query(sql, &rows)) << server.error().toStdString() << sql.toStdString();
        QStringList flat;
        for (const QStringList& row : rows)
            flat << row.join(QLatin1Char(','));
        return flat;
    }
    // What a backup and restore must keep: row counts and metadata.
    QStringList Fingerprint(IscTestDb& server)
    {
        // The summed length of the notes shows lost or cut blob contents that a row count would
        // miss. The name lists are sorted so that two databases compare equal whatever order the
        // server stores them in, and an index also carries its inactive flag.
        return Rows(server, "select (select count(*) from CUSTOMERS), (select count(*) from ORDERS), "
                            "(select sum(char_length(NOTE)) from CUSTOMERS) from rdb$database") +
               Rows(server, "select trim(rdb$relation_name) from rdb$relations where "
                            "rdb$system_flag = 0 order by 1") +
               Rows(server, "select trim(rdb$index_name), coalesce(rdb$index_inactive, 0) from "
                            "rdb$indices where rdb$system_flag = 0 order by 1") +
               Rows(server, "select trim(rdb$trigger_name) from rdb$triggers where "
                            "rdb$system_flag = 0 order by 1");
    }
    bool Utilities() const { return !UtilityFolder().isEmpty(); }
};

TEST_F(ServicesLive, BackupThenRestorePlainAndZippedThroughBothWays)
{
    // Taken from the source before any backup, and compared with each restored copy below.
    const QStringList expected = Fingerprint(admin);
    for (const bool utility : {false, true}) {
        if (utility && !Utilities())
            continue;
        for (const bool zipped : {false, true}) {
            SCOPED_TRACE(std::string(utility ? "utility" : "services API") + (zipped ? " zipped" : ""));
            // Both flags go into the name, so the combinations do not write to the same file.
            const QString backupFile = path + QStringLiteral(".%1%2.fbk").arg(utility).arg(zipped);
            Log log;
            TIFBackupService backup;
            Bind(backup, utility, log);
            backup.SetBackupFile({backupFile});
            backup.Compress = zipped;
            backup.Run();
            ASSERT_TRUE(backup.Success) << log.Text();
            EXPECT_TRUE(log.Has(QStringLiteral("0:Backup complete"))) << log.Text();
            EXPECT_TRUE(log.Has(QStringLiteral("gbak:")) || log.Has(QStringLiteral("writing"))) << log.Text();
            // The compression message must appear exactly when compression was asked for, so the
            // plain runs check that it is missing.
            EXPECT_EQ(log.Has(QStringLiteral("4:File compression completed")), zipped);
            // The intermediate file next to the backup, named with a trailing "~", must be gone
            // after the run.
            EXPECT_FALSE(QFile::exists(backupFile + QLatin1Char('~')));
            {
                QFile f(backupFile);
                ASSERT_TRUE(f.open(QIODevice::ReadOnly));
                // A zip archive begins with the letters PK; a plain gbak file does not. This
                // checks the file itself and not just the message.
                EXPECT_EQ(f.read(2) == "PK", zipped);
            }

            const QString target = FbTestEnv::get().newDatabasePath(QStringLiteral("svc_restored"));
            Log restoreLog;
            TIFRestoreService restore;
            Bind(restore, utility, restoreLog);
            restore.SetBackupFile({backupFile});
            restore.SetDatabaseName({target});
            // Reading the page size back from the copy shows that the option reached the restore
            // through both ways.
            restore.SetPageSize(16384);
            restore.Run();
            ASSERT_TRUE(restore.Success) << restoreLog.Text();
            EXPECT_TRUE(restoreLog.Has(QStringLiteral("0:Restore complete")));
            EXPECT_EQ(restoreLog.Has(QStringLiteral("File decompression completed")), zipped);
            EXPECT_FALSE(QFile::exists(backupFile + QLatin1Char('~')));
            IscTestDb copy;
            ASSERT_TRUE(copy.attach(FbTestEnv::get().remote(target))) << copy.error().toStdString();
            // The copy is compared through a connection of its own, so the result does not depend
            // on what the service reported.
            EXPECT_EQ(Fingerprint(copy), expected);
            EXPECT_EQ(Rows(copy, "select mon$page_size from mon$database"), QStringList{"16384"});
            copy.drop();
            QFile::remove(backupFile);
        }
    }
}

// A zip archive that holds no backup: the restore fails and its extracted copy goes.
TEST_F(ServicesLive, AFailedRestoreOfAnArchiveLeavesNoExtractedCopy)
{
    const QString text = path + QStringLiteral(".txt");
    {
        QFile f(text);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a backup\n");
    }
    const QString archive = path + QStringLiteral(".zipped.fbk");
    // The archive itself is valid and unpacks without error; the restore fails later, on the
    // contents.
    ZipSingleFile(text, archive);
    Log log;
    TIFRestoreService restore;
    Bind(restore, false, log);
    restore.SetBackupFile({archive});
    restore.SetDatabaseName({FbTestEnv::get().newDatabasePath(QStringLiteral("svc_never"))});
    restore.Run();
    EXPECT_FALSE(restore.Success) << log.Text();
    // Shows that the run got as far as unpacking, so the check for the "~" file below is about a
    // copy that did exist.
    EXPECT_TRUE(log.Has(QStringLiteral("4:File decompression completed"))) << log.Text();
    EXPECT_FALSE(QFile::exists(archive + QLatin1Char('~')));
    // The cleanup must take the extracted copy alone and leave the user's archive in place.
    EXPECT_TRUE(QFile::exists(archive));
    QFile::remove(archive);
    QFile::remove(text);
}

TEST_F(ServicesLive, ShutdownModesThenOnlineAndSettingsReadBack)
{
    // The fixture's own attachment would otherwise keep the shutdowns that wait for transactions
    // or attachments from succeeding with a wait of zero.
    admin.detach();
    for (const bool utility : {false, true}) {
        if (utility && !Utilities())
            continue;
        SCOPED_TRACE(utility ? "utility" : "services API");
        struct Mode {
            TShutdownMode mode;
        } modes[] = {{smForced}, {smDenyTransactions}, {smDenyAttachments}};
        for (const Mode& m : modes) {
            Log log;
            TIFConfigService shut;
            Bind(shut, utility, log);
            shut.SetOperation(TIFConfigService::coShutdown);
            shut.ShutdownMode = m.mode;
            shut.ShutdownWait = 0;
            shut.Run();
            ASSERT_TRUE(shut.Success) << int(m.mode) << log.Text();
            IscTestDb check;
            ASSERT_TRUE(check.attach(FbTestEnv::get().remote(path))) << check.error().toStdString();
            // Any value but 0 counts as shut down, so this does not tell the three modes apart.
            // The check after bringing the database online expects exactly 0.
            EXPECT_NE(Rows(check, "select mon$shutdown_mode from mon$database"), QStringList{"0"});
            // The checking attachment must go before the database is brought online and looked at
            // again through a new one.
            check.detach();
            TIFConfigService online;
            Bind(online, utility, log);
            online.SetOperation(TIFConfigService::coOnline);
            online.Run();
            ASSERT_TRUE(online.Success) << log.Text();
            ASSERT_TRUE(check.attach(FbTestEnv::get().remote(path))) << check.error().toStdString();
            EXPECT_EQ(Rows(check, "select mon$shutdown_mode from mon$database"), QStringList{"0"});
        }
        Log log;
        TIFConfigService sweep;
        Bind(sweep, utility, log);
        sweep.SetOperation(TIFConfigService::coSweepInterval);
        // The two ways write different values, 1234 and 2000 through the services API, then 4321
        // and 3000 through the utility. The second pass therefore cannot succeed on settings left
        // by the first.
        sweep.SweepInterval = utility ? 4321 : 1234;
        sweep.Run();
        ASSERT_TRUE(sweep.Success) << log.Text();
        TIFConfigService buffers;
        Bind(buffers, utility, log);
        buffers.SetOperation(TIFConfigService::coBuffers);
        buffers.PageBuffers = utility ? 3000 : 2000;
        buffers.Run();
        ASSERT_TRUE(buffers.Success) << log.Text();
        IscTestDb check;
        ASSERT_TRUE(check.attach(FbTestEnv::get().remote(path)));
        EXPECT_EQ(Rows(check, "select mon$sweep_interval, mon$page_buffers from mon$database"),
                  QStringList{utility ? "4321,3000" : "1234,2000"});
    }
    // Leaves the fixture's admin connection attached again, after all passes that needed it out of
    // the way.
    ASSERT_TRUE(admin.attach(FbTestEnv::get().remote(path)));
}

TEST_F(ServicesLive, ShutdownBeforeAndOnlineAfterFrameTheJobAndAFailingShutdownStopsIt)
{
    // The shutdown before the job is to run without the fixture's own attachment in the way.
    admin.detach();
    Log log;
    TIFStatisticalService stats;
    Bind(stats, false, log);
    stats.SetOptions(1u << 2);
    stats.ShutdownBefore = stats.BringOnlineAfter = true;
    stats.ShutdownMode = smForced;
    EXPECT_EQ(stats.GetProgressRange(), 5);
    stats.Run();
    ASSERT_TRUE(stats.Success) << log.Text();
    // indexOf gives -1 for a missing line. The first index must be at least 0 and each later one
    // greater than the one before, so the chain proves both that all six lines exist and that they
    // come in this order.
    const qsizetype shut = log.lines.indexOf(QStringLiteral("0:Shutdown database complete"));
    const qsizetype started = log.lines.indexOf(QStringLiteral("1:Operation started!"));
    // A regular expression has to match the whole list entry here, hence the ".*" at both ends
    // around the header text.
    const qsizetype header = log.lines.indexOf(QRegularExpression(QStringLiteral("4:.*header page.*")));
    const qsizetype done = log.lines.indexOf(QStringLiteral("0:Statistic collecting complete"));
    const qsizetype ended = log.lines.indexOf(QStringLiteral("1:End of operation!"));
    const qsizetype online = log.lines.indexOf(QStringLiteral("0:Bring online database complete"));
    EXPECT_TRUE(shut >= 0 && shut < started && started < header && header < done && done < ended &&
                ended < online)
        << log.Text();
    ASSERT_TRUE(admin.attach(FbTestEnv::get().remote(path)));
    EXPECT_EQ(Rows(admin, "select mon$shutdown_mode from mon$database"), QStringList{"0"});

    // Denying new attachments within no time fails while another attachment stays.
    Log failing;
    // The admin connection attached just above is the one that makes this shutdown fail.
    TIFBackupService backup;
    Bind(backup, false, failing);
    const QString file = path + QStringLiteral(".never.fbk");
    backup.SetBackupFile({file});
    backup.ShutdownBefore = true;
    backup.ShutdownMode = smDenyAttachments;
    backup.ShutdownWait = 0;
    backup.Run();
    EXPECT_FALSE(backup.Success);
    // A failed shutdown must end the run before the backup itself begins: no start message, a last
    // line of kind 3, and no backup file.
    EXPECT_FALSE(failing.Has(QStringLiteral("Operation started!"))) << failing.Text();
    EXPECT_FALSE(failing.Has(QStringLiteral("Shutdown database complete"))) << failing.Text();
    EXPECT_TRUE(failing.lines.last().startsWith(QStringLiteral("3:"))) << failing.Text();
    EXPECT_FALSE(QFile::exists(file));
}

TEST_F(ServicesLive, ValidationAndStatisticsThroughBothWays)
{
    // Validation needs the database to itself, so the fixture's connection is closed until the end
    // of the test.
    admin.detach();
    for (const bool utility : {false, true}) {
        if (utility && !Utilities())
            continue;
        SCOPED_TRACE(utility ? "utility" : "services API");
        Log log;
        TIFValidationService validation;
        Bind(validation, utility, log);
        validation.SetOptions((1u << 1) | (1u << 6)); // validate without repairing
        validation.Run();
        EXPECT_TRUE(validation.Success) << log.Text();
        EXPECT_TRUE(log.Has(QStringLiteral("0:Validate complete"))) << log.Text();

        // Firebird reports the header alone or the data, indices and system tables.
        for (const uint8_t options : {uint8_t(1u << 2), uint8_t(0x39)}) {
            Log stats;
            TIFStatisticalService statistics;
            Bind(statistics, utility, stats);
            statistics.SetOptions(options);
            statistics.Run();
            EXPECT_TRUE(statistics.Success) << stats.Text();
            EXPECT_TRUE(stats.Has(QStringLiteral("Database header page information"))) << stats.Text();
            // The table's entry may appear only with the wider option set. 0x39 has bits 0, 3, 4
            // and 5 but not bit 2, yet the header is expected in both reports.
            EXPECT_EQ(stats.Has(QStringLiteral("CUSTOMERS (")), options != (1u << 2)) << stats.Text();
        }
        // Firebird has no log pages.
        Log refused;
        TIFStatisticalService logPages;
        Bind(logPages, utility, refused);
        logPages.SetOptions(1u << 1);
        logPages.Run();
        // Asking for log pages must fail with an explanation through both ways, not succeed with
        // an empty report.
        EXPECT_FALSE(logPages.Success);
        EXPECT_TRUE(refused.Has(QStringLiteral("no log pages"))) << refused.Text();
    }
    ASSERT_TRUE(admin.attach(FbTestEnv::get().remote(path)));
}

TEST_F(ServicesLive, IndexRecomputeAndRebuild)
{
    Log log;
    TIBRebuildIndexService rebuild;
    Bind(rebuild, false, log);
    rebuild.Indices = {QStringLiteral("IX_CUSTOMERS_NAME")};
    // Adding 1000 moves the copied IDs to 1000 to 1499, clear of the existing 0 to 499. The
    // repeated name changes how selective the index is, while the stored statistic stays as it was
    // until it is recomputed.
    Exec("insert into CUSTOMERS (ID, NAME) select ID + 1000, 'same' from CUSTOMERS");
    const QStringList before =
        Rows(admin, "select rdb$statistics from rdb$indices where rdb$index_name = 'IX_CUSTOMERS_NAME'");
    // With neither Rebuild nor Deactivate set, the run recomputes the statistic.
    rebuild.Run();
    ASSERT_TRUE(rebuild.Success) << log.Text();
    EXPECT_TRUE(log.Has(QStringLiteral("0:Complete recomputing index IX_CUSTOMERS_NAME"))) << log.Text();
    // The new value is read through a fresh attachment, so it is the one the service committed.
    admin.detach();
    ASSERT_TRUE(admin.attach(FbTestEnv::get().remote(path)));
    EXPECT_NE(Rows(admin, "select rdb$statistics from rdb$indices where rdb$index_name = "
                          "'IX_CUSTOMERS_NAME'"),
              before);

    Log rebuildLog;
    TIBRebuildIndexService twice;
    Bind(twice, false, rebuildLog);
    twice.Indices = {QStringLiteral("IX_CUSTOMERS_NAME")};
    // Rebuild together with Deactivate leaves the index inactive, which the system table shows as
    // 1.
    twice.Rebuild = twice.Deactivate = true;
    twice.Run();
    ASSERT_TRUE(twice.Success) << rebuildLog.Text();
    EXPECT_EQ(Rows(admin, "select coalesce(rdb$index_inactive, 0) from rdb$indices where "
                          "rdb$index_name = 'IX_CUSTOMERS_NAME'"),
              QStringList{"1"});
    // The same object runs again with the flags turned round, so its earlier run must leave
    // nothing behind that hinders the next. A null flag means active too, hence the coalesce in
    // the queries.
    twice.Deactivate = false;
    twice.Activate = true;
    twice.Run();
    ASSERT_TRUE(twice.Success) << rebuildLog.Text();
    EXPECT_EQ(Rows(admin, "select coalesce(rdb$index_inactive, 0) from rdb$indices where "
                          "rdb$index_name = 'IX_CUSTOMERS_NAME'"),
              QStringList{"0"});
    EXPECT_TRUE(rebuildLog.Has(QStringLiteral("0:Complete activating index IX_CUSTOMERS_NAME")));
}

// The SQL monitor hears of an index run before and after its job.
struct ServiceLineRecorder : TFIBSQLMonitorHook {
    // Static because the factory hands the recorder over as a unique_ptr and the test keeps no
    // pointer to it.
    static inline QStringList lines;
    bool IsFlagWanted(int) const override { return true; }
    void WriteSQLData(const QString& text, int flag) override
    {
        // IsFlagWanted accepts all kinds of message, so the selection is made here: service
        // messages that begin with "--" are kept and the rest is dropped.
        if (flag == tfServiceMessage && text.startsWith(QLatin1String("--")))
            lines << text;
    }
};

TEST_F(ServicesLive, IndexRunWritesItsLinesToTheSqlMonitor)
{
    SetMonitorHookFactory([] { return std::make_unique<ServiceLineRecorder>(); });
    // The factory takes effect through this reset, which must come after it is set.
    ResetMonitorHook();
    // Restores the monitor from a destructor, so that it also happens when a failed ASSERT leaves
    // the test early. Otherwise the recorder would stay in place for later tests.
    struct TRestoreHook {
        ~TRestoreHook()
        {
            SetMonitorHookFactory({});
            ResetMonitorHook();
        }
    } restoreHook;
    // The list is static and would still hold lines from an earlier run in the same process.
    ServiceLineRecorder::lines.clear();
    Log log;
    TIBRebuildIndexService rebuild;
    Bind(rebuild, false, log);
    rebuild.Indices = {QStringLiteral("IX_CUSTOMERS_NAME")};
    rebuild.Run();
    ASSERT_TRUE(rebuild.Success) << log.Text();
    // Exactly two lines, one at each end of the run, both naming the database by its alias "Shop".
    EXPECT_EQ(ServiceLineRecorder::lines.join('\n').toStdString(),
              "-- Rebuild: [Attach] Starting rebuild indices for \"Shop\"\n"
              "-- Rebuild: [Detach] Rebuilding indices for \"Shop\" complete");
}

TEST_F(ServicesLive, PurgeEmptiesTablesAndPutsTriggersAndRulesBack)
{
    // The first query reads the trigger's inactive flag, the second the foreign key's delete rule:
    // the two things a purge changes for a while and must put back.
    const char* const state[] = {
        "select coalesce(rdb$trigger_inactive, 0) from rdb$triggers where rdb$trigger_name = "
        "'CUSTOMERS_BD'",
        "select trim(rdb$delete_rule) from rdb$ref_constraints where rdb$constraint_name = "
        "'FK_ORDERS_CUSTOMERS'",
    };
    // The deletion fails: the orders still refer to the customers.
    Log failing;
    TIBPurgeService purge;
    Bind(purge, false, failing);
    purge.Tables = {QStringLiteral("CUSTOMERS")};
    // The delete rule is left alone here, so the foreign key still refuses the deletion.
    purge.Flags = TIFTable::poDeactivateTriggers;
    purge.Run();
    EXPECT_FALSE(purge.Success);
    // Although the deletion failed, the trigger must be active again and all 500 customers still
    // there.
    EXPECT_EQ(Rows(admin, state[0]), QStringList{"0"});
    EXPECT_EQ(Rows(admin, "select count(*) from CUSTOMERS"), QStringList{"500"});

    for (const bool utility : {false, true}) {
        if (utility && !Utilities())
            continue;
        // The first pass empties the table, so this row gives the second pass something to delete.
        // ID -1 lies outside the schema's 0 to 499.
        Exec("insert into CUSTOMERS (ID) values (-1)");
        Log log;
        TIBPurgeService cascade;
        Bind(cascade, utility, log);
        // A table that does not exist must be passed over without failing the run or leaving a
        // line in the log.
        cascade.Tables = {QStringLiteral("CUSTOMERS"), QStringLiteral("NO_SUCH_TABLE")};
        cascade.Flags = TIFTable::poDeactivateTriggers | TIFTable::poChangeDeleteRule |
                        TIFTable::poRecomputeStatistics;
        cascade.FKAction = 3;
        cascade.SweepAfter = true;
        cascade.Run();
        ASSERT_TRUE(cascade.Success) << log.Text();
        EXPECT_TRUE(log.Has(QStringLiteral("0:Complete data deletion for table CUSTOMERS")));
        EXPECT_FALSE(log.Has(QStringLiteral("NO_SUCH_TABLE"))) << log.Text();
        EXPECT_TRUE(log.Has(QStringLiteral("0:Sweep complete"))) << log.Text();
        // Exactly one line follows the closing message when a sweep is asked for after the purge.
        EXPECT_QEQ(log.lines.at(log.lines.size() - 2), QStringLiteral("0:Purge complete"));
        // ORDERS was not in the list of tables; its rows go because the changed delete rule
        // carries the deletion over to them.
        EXPECT_EQ(Rows(admin, "select (select count(*) from CUSTOMERS), (select count(*) from "
                              "ORDERS) from rdb$database"),
                  QStringList{"0,0"});
        EXPECT_EQ(Rows(admin, state[0]), QStringList{"0"});
        // The rule changed for the deletion is back at what the schema created.
        EXPECT_EQ(Rows(admin, state[1]), QStringList{"RESTRICT"});
        // The operation must not leave the model's database connected behind it.
        EXPECT_FALSE(db.GetConnected());
    }

    // A Stop during the first table: no sweep and no closing message.
    Exec("insert into CUSTOMERS (ID) values (1)");
    Log stopped;
    TIBPurgeService halted;
    Bind(halted, false, stopped);
    halted.Tables = {QStringLiteral("ORDERS"), QStringLiteral("CUSTOMERS")};
    halted.SweepAfter = true;
    bool stopNow = false;
    // The operation asks this handler whether to go on; it answers yes until a message below sets
    // the flag.
    halted.OnCheckAbort = [&](TCoreService*, bool& abort) { abort = stopNow; };
    // Replaces the handler that Bind installed. It records the same lines and also raises the stop
    // flag at the first completed table, ORDERS, so the stop falls between the two tables.
    halted.OnMessage = [&](TCoreService*, const QString& text, int32_t kind) {
        stopped.lines << QString::number(kind) + QLatin1Char(':') + text;
        if (text.startsWith(QStringLiteral("Complete data deletion")))
            stopNow = true;
    };
    halted.Run();
    EXPECT_TRUE(stopped.Has(QStringLiteral("table ORDERS"))) << stopped.Text();
    EXPECT_FALSE(stopped.Has(QStringLiteral("table CUSTOMERS"))) << stopped.Text();
    EXPECT_FALSE(stopped.Has(QStringLiteral("Sweep complete"))) << stopped.Text();
    EXPECT_FALSE(stopped.Has(QStringLiteral("Purge complete"))) << stopped.Text();
    // The loop above left CUSTOMERS empty, so the one row is the one just inserted: the second
    // table was not touched.
    EXPECT_EQ(Rows(admin, "select count(*) from CUSTOMERS"), QStringList{"1"});
}

TEST_F(ServicesLive, NbackupLevelsThenTheChainRestore)
{
    if (!Utilities())
        GTEST_SKIP() << "no nbackup";
    const FbTestEnv& env = FbTestEnv::get();
    const QString level0 = path + QStringLiteral(".l0.nbk");
    const QString level1 = path + QStringLiteral(".l1.nbk");
    for (int level : {0, 1}) {
        // The extra row exists in level 1 but not in level 0. The restored copy has 501 customers
        // if both files were applied and 500 if the second was left out.
        if (level == 1)
            Exec("insert into CUSTOMERS (ID, NAME) values (9999, 'after level 0')");
        Log log;
        TFBIncrementalBackupService backup;
        backup.SetDatabase(&db);
        backup.SetBinDirectory(UtilityFolder());
        backup.UserName = env.user;
        backup.Password = env.password;
        backup.Level = level;
        backup.BackupFile = level == 0 ? level0 : level1;
        backup.OnMessage = [&](TCoreService*, const QString& text, int32_t kind) {
            log.lines << QString::number(kind) + QLatin1Char(':') + text;
        };
        backup.Run();
        ASSERT_TRUE(backup.Success) << log.Text();
        // The password is handed to the utility, and it must not show up in the messages the user
        // sees.
        EXPECT_FALSE(log.Text().find(env.password.toStdString()) != std::string::npos);
        EXPECT_TRUE(QFile::exists(backup.BackupFile));
    }
    // Taken after both levels, so it includes the row added between them.
    const QStringList expected = Fingerprint(admin);
    const QString target = env.newDatabasePath(QStringLiteral("svc_nbk"));
    Log log;
    TFBIncrementalRestoreService restore;
    restore.SetBinDirectory(UtilityFolder());
    // No database object is set here: the target path, the login and the list of files are all the
    // restore is given.
    restore.DatabasePath = target;
    restore.UserName = env.user;
    restore.Password = env.password;
    // The chain starts with the full level 0 file, followed by the level 1 file that builds on it.
    restore.BackupFiles = {level0, level1};
    restore.Run();
    ASSERT_TRUE(restore.Success) << log.Text();
    // nbackup wrote the file as this process's user: the server must open it.
    QFile::setPermissions(target, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                      QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                      QFileDevice::ReadOther | QFileDevice::WriteOther);
    IscTestDb copy;
    ASSERT_TRUE(copy.attach(env.remote(target))) << copy.error().toStdString();
    EXPECT_EQ(Fingerprint(copy), expected);
    copy.drop();
    QFile::remove(level0);
    QFile::remove(level1);
}

} // namespace
} // namespace harlock

namespace harlock {
namespace {

// One large database for the Stop tests, made once.
struct ServicesStopLive : ::testing::Test {
    // Both paths are shared by the whole suite. An empty BigPath means the database was not set
    // up, and an empty BigBackup that no test has needed the backup yet.
    static inline QString BigPath;
    static inline QString BigBackup;

    static void SetUpTestSuite()
    {
        // Leaves BigPath empty, so the suite's teardown has nothing to remove, and SetUp then
        // skips each test.
        if (!FbTestEnv::get().available())
            return;
        IscTestDb server;
        BigPath = FbTestEnv::get().newDatabasePath(QStringLiteral("svc_big"));
        if (!server.create(FbTestEnv::get().remote(BigPath)))
            return;
        server.exec("create table BIG (ID integer not null, TXT varchar(2000))");
        // Random text that neither the database nor the backup compresses, as
        // one expression per row (a growing PSQL variable would hold every
        // intermediate text until the block ends), in batches of their own.
        QStringList parts;
        // A UUID as text has 36 characters, so 50 of them joined give 1800, which fits the 2000 of
        // the column.
        for (int j = 0; j < 50; ++j)
            parts << QStringLiteral("uuid_to_char(gen_uuid())");
        const QString text = parts.join(QStringLiteral(" || "));
        // Eight batches of 5000 make 40000 rows with IDs 0 to 39999, since batch * 5000 is added
        // to the counter. At 1800 characters each that is about 72 million characters, enough for
        // a job to be still running when the stop comes.
        for (int batch = 0; batch < 8; ++batch)
            server.exec(QStringLiteral("execute block as declare i integer = 0; begin while (i < "
                                       "5000) do begin insert into BIG values (%1 + :i, %2); "
                                       "i = i + 1; end end")
                            .arg(batch * 5000)
                            .arg(text));
        server.detach();
    }
    static void TearDownTestSuite()
    {
        if (BigPath.isEmpty())
            return;
        IscTestDb server;
        if (server.attach(FbTestEnv::get().remote(BigPath)))
            server.drop();
        if (!BigBackup.isEmpty())
            QFile::remove(BigBackup);
    }

    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        ASSERT_FALSE(BigPath.isEmpty());
        const FbTestEnv& env = FbTestEnv::get();
        db->SetAlias("Big");
        db->SetHost(env.host.toUtf8());
        db->SetName(BigPath.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->ClearModifications(false);
        // A second attachment of the same login must survive every Stop.
        ASSERT_TRUE(other.attach(env.remote(BigPath))) << other.error().toStdString();
    }

    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    IscTestDb other;

    QStringList Login() const
    {
        const FbTestEnv& env = FbTestEnv::get();
        return {QStringLiteral("user_name=") + env.user, QStringLiteral("password=") + env.password};
    }
    // Runs op, asking it to stop after its first output lines (none: once it
    // has started); the time the Stop took, in ms.
    qint64 RunAndStop(TCoreService& op, Log& log, int afterLines = 1)
    {
        // Serves as both flag and clock: it is invalid until the stop point is reached, and from
        // then on it measures the time to the end of the run.
        QElapsedTimer sinceStop;
        int lines = 0;
        op.OnMessage = [&](TCoreService*, const QString& text, int32_t kind) {
            log.lines << QString::number(kind) + QLatin1Char(':') + text;
            // Without a line to wait for, the first message of kind smRunStep is the stop point.
            // The isValid test keeps later ones from starting the clock again.
            if (afterLines == 0 && kind == smRunStep && !sinceStop.isValid())
                sinceStop.start();
            // Counts detail lines alone. The equality holds once, so with afterLines = 3 the clock
            // starts at the third line and is not restarted; with 0 it never holds.
            if (kind == smDetail && ++lines == afterLines)
                sinceStop.start();
        };
        // The stop is requested here by answer: the operation asks, and gets true as soon as the
        // clock runs.
        op.OnCheckAbort = [&](TCoreService*, bool& abort) { abort = sinceStop.isValid(); };
        op.Run();
        // -1 tells that the job ended before the stop point. Such a value would pass an upper time
        // limit, so look at Stopped as well.
        return sinceStop.isValid() ? sinceStop.elapsed() : -1;
    }
    // Attachments to the big database other than this test's own.
    int OtherAttachments()
    {
        // Leaves out the asking connection and the server's own system attachments, so 0 means
        // that the job's attachment is gone.
        QList<QStringList> rows;
        other.query("select count(*) from mon$attachments where mon$attachment_id <> "
                    "current_connection and mon$system_flag = 0",
                    &rows);
        // A failed query gives -1, which cannot be taken for "no attachments".
        return rows.isEmpty() ? -1 : rows[0][0].toInt();
    }
    void ExpectOtherSurvives()
    {
        // The witness connection must still answer a query, which shows that the stop ended the
        // job's attachment and not others of the same login.
        QList<QStringList> rows;
        EXPECT_TRUE(other.query("select count(*) from rdb$database", &rows)) << other.error().toStdString();
    }
    QString MakeBackup()
    {
        // The restore tests share one backup; the first that needs it makes it and the suite's
        // teardown deletes it.
        if (!BigBackup.isEmpty() && QFile::exists(BigBackup))
            return BigBackup;
        BigBackup = BigPath + QStringLiteral(".full.fbk");
        TIFBackupService backup;
        backup.SetDatabase(db.get());
        backup.SetParams(Login());
        backup.SetBackupFile({BigBackup});
        backup.Run();
        EXPECT_TRUE(backup.Success);
        return BigBackup;
    }
};

TEST_F(ServicesStopLive, StopEndsABackupOnTheServer)
{
    for (const bool utility : {false, true}) {
        for (const bool serviceManager : {false, true}) {
            // Leaves three combinations: the services API, gbak directly, and gbak through the
            // service manager. The service manager flag has no meaning without the utility, and
            // the utility runs are left out where gbak is not installed.
            if (utility ? UtilityFolder().isEmpty() : serviceManager)
                continue;
            SCOPED_TRACE(std::string(utility ? "gbak" : "services API") + (serviceManager ? " -se" : ""));
            const QString file = BigPath + QStringLiteral(".stop%1%2.fbk").arg(utility).arg(serviceManager);
            Log log;
            TIFBackupService backup;
            backup.SetDatabase(db.get());
            backup.SetParams(Login());
            backup.SetBinDirectory(UtilityFolder());
            backup.UseLocalUtility = utility;
            backup.UseServiceManager = serviceManager;
            backup.SetBackupFile({file});
            // The services API delivers its lines in blocks: stop it once it has started.
            const qint64 ms = RunAndStop(backup, log, utility ? 2 : 0);
            EXPECT_TRUE(backup.Stopped) << log.Text();
            EXPECT_FALSE(backup.Success);
            // RunAndStop gives -1 when the job never reached its stop point, and that would pass
            // the upper limit below unnoticed.
            EXPECT_GE(ms, 0);
            // A hang guard, not a speed goal.
            EXPECT_LT(ms, 10000) << log.Text();
            std::cout << "stop took " << ms << " ms\n";
            // The services API's job is ended through its attachment. gbak -se's job may end
            // by itself first (its gbak gone), before its attachment is looked for.
            if (!utility) {
                EXPECT_TRUE(log.Has(QStringLiteral("4:The job's attachment was ended"))) << log.Text();
            }
            // The server may take a while to let go of the attachment and delete the partial file,
            // so both conditions are waited for instead of tested once.
            EXPECT_EVENTUALLY(OtherAttachments() == 0, 60000);
            EXPECT_EVENTUALLY(!QFile::exists(file), 60000);
            ExpectOtherSurvives();
        }
    }
}

TEST_F(ServicesStopLive, StopEndsAStdinRestoreAndDropsTheNewDatabase)
{
    const QString source = MakeBackup();
    // The restore feeds the file itself when this process can read it, so this comes before the
    // FeedsStdin check.
    ASSERT_TRUE(QFileInfo(source).isReadable());
    const QString target = FbTestEnv::get().newDatabasePath(QStringLiteral("svc_stop_restore"));
    Log log;
    TIFRestoreService restore;
    restore.SetDatabase(db.get());
    restore.SetParams(Login());
    restore.SetBackupFile({source});
    restore.SetDatabaseName({target});
    // Makes sure the run takes the path this test is about; otherwise the server would read the
    // file itself.
    ASSERT_TRUE(restore.FeedsStdin());
    const qint64 ms = RunAndStop(restore, log, 3);
    EXPECT_TRUE(restore.Stopped) << log.Text();
    EXPECT_LT(ms, 10000) << log.Text();
    std::cout << "stop took " << ms << " ms\n";
    EXPECT_EVENTUALLY(!QFile::exists(target), 60000);
    IscTestDb gone;
    // Besides the missing file, the server must refuse to attach to the half-restored database.
    EXPECT_FALSE(gone.attach(FbTestEnv::get().remote(target)));
    ExpectOtherSurvives();
}

// Firebird 3 keeps the database a restore makes in full shutdown and goes on with a restore
// whose client has detached: a restore reading its own file runs to its end. The Stop says so
// and the run ends stopped, not done.
TEST_F(ServicesStopLive, AServerReadRestoreSaysTheServerCannotStopItAndEndsStopped)
{
    const QString source = MakeBackup();
    const QString target = FbTestEnv::get().newDatabasePath(QStringLiteral("svc_stop_server_read"));
    Log log;
    TIFRestoreService restore;
    restore.SetDatabase(db.get());
    restore.SetParams(Login());
    // The file is readable here too, so feeding it has to be switched off to make the server open
    // it.
    restore.FeedReadableFile = false;
    restore.SetBackupFile({source});
    restore.SetDatabaseName({target});
    ASSERT_FALSE(restore.FeedsStdin());
    // The time is not checked, because the server carries the restore through to its end.
    RunAndStop(restore, log, 3);
    EXPECT_TRUE(restore.Stopped) << log.Text();
    EXPECT_FALSE(restore.Success) << log.Text();
    EXPECT_TRUE(log.Has(QStringLiteral("4:The server cannot stop this job"))) << log.Text();
    EXPECT_FALSE(log.Has(QStringLiteral("Restore complete"))) << log.Text();
    IscTestDb copy;
    // The restore may have left a complete database behind, or one that cannot be attached. It is
    // dropped in the first case, and neither counts as a failure.
    if (copy.attach(FbTestEnv::get().remote(target)))
        copy.drop();
    ExpectOtherSurvives();
}

TEST_F(ServicesStopLive, StopEndsALocalGbakRestoreAndDropsTheNewDatabase)
{
    if (UtilityFolder().isEmpty())
        GTEST_SKIP() << "no gbak";
    const QString source = MakeBackup();
    const QString target = FbTestEnv::get().newDatabasePath(QStringLiteral("svc_stop_gbak"));
    Log log;
    TIFRestoreService restore;
    restore.SetDatabase(db.get());
    restore.SetParams(Login());
    restore.SetBinDirectory(UtilityFolder());
    restore.UseLocalUtility = true;
    restore.SetBackupFile({source});
    restore.SetDatabaseName({target});
    // Stops at the fourth line of gbak's output, when the restore is already under way.
    const qint64 ms = RunAndStop(restore, log, 4);
    EXPECT_TRUE(restore.Stopped) << log.Text();
    EXPECT_LT(ms, 10000) << log.Text();
    EXPECT_EVENTUALLY(!QFile::exists(target), 60000);
    ExpectOtherSurvives();
}

// The server cannot stop a validation that holds the database alone: the log
// says so and the job ends as stopped once the server has finished it.
TEST_F(ServicesStopLive, AnExclusiveValidationSaysItCannotStopAndEndsStopped)
{
    // The validation needs the database alone, so the witness connection steps aside and is
    // attached again at the end.
    other.detach();
    Log log;
    TIFValidationService validation;
    validation.SetDatabase(db.get());
    validation.SetParams(Login());
    validation.SetOptions((1u << 1) | (1u << 6));
    // Asks for the stop as soon as the job has started. The time is not checked, since the run
    // lasts until the server is done.
    RunAndStop(validation, log, 0);
    EXPECT_TRUE(validation.Stopped) << log.Text();
    EXPECT_TRUE(log.Has(QStringLiteral("4:The server cannot stop this job"))) << log.Text();
    EXPECT_FALSE(log.Has(QStringLiteral("Validate complete"))) << log.Text();
    ASSERT_TRUE(other.attach(FbTestEnv::get().remote(BigPath)));
}

TEST_F(ServicesStopLive, StopEndsAnNbackupAndEndsTheBackupLock)
{
    if (UtilityFolder().isEmpty())
        GTEST_SKIP() << "no nbackup";
    const FbTestEnv& env = FbTestEnv::get();
    const QString file = BigPath + QStringLiteral(".stop.nbk");
    Log log;
    TFBIncrementalBackupService backup;
    backup.SetDatabase(db.get());
    backup.SetBinDirectory(UtilityFolder());
    backup.UserName = env.user;
    backup.Password = env.password;
    backup.Level = 0;
    backup.BackupFile = file;
    const qint64 ms = RunAndStop(backup, log, 1);
    EXPECT_TRUE(backup.Stopped) << log.Text();
    EXPECT_LT(ms, 10000) << log.Text();
    // The partial file must be gone when Run returns, so this is tested once without waiting.
    EXPECT_FALSE(QFile::exists(file));
    QList<QStringList> rows;
    ASSERT_TRUE(other.query("select mon$backup_state from mon$database", &rows));
    // State 0 is the normal one. In a database left locked for backup the server would go on
    // writing changes to a separate difference file.
    EXPECT_EQ(rows.value(0).value(0), QStringLiteral("0"));
    EXPECT_EVENTUALLY(OtherAttachments() == 0, 60000);
    ExpectOtherSurvives();
}

} // namespace
} // namespace harlock

namespace harlock {
namespace {

// Every line of a verbose restore arrives, whole, as gbak itself prints it.
TEST(ServicesLogLive, VerboseRestoreYieldsGbaksLines)
{
    HARLOCK_REQUIRE_FB_SERVER();
    if (UtilityFolder().isEmpty())
        GTEST_SKIP() << "no gbak";
    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb server;
    const QString path = env.newDatabasePath(QStringLiteral("svc_tables"));
    ASSERT_TRUE(server.create(env.remote(path))) << server.error().toStdString();
    // Makes the verbose output longer than 2000 lines, so it arrives in many pieces and lines cut
    // or lost at their borders would show.
    for (int i = 0; i < 2000; ++i)
        ASSERT_TRUE(server.exec(QStringLiteral("create table T%1 (ID integer, NAME varchar(20))").arg(i)))
            << server.error().toStdString();
    server.detach();
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    db->SetHost(env.host.toUtf8());
    db->SetName(path.toUtf8());
    const QStringList login{QStringLiteral("user_name=") + env.user,
                            QStringLiteral("password=") + env.password};
    const QString backupFile = path + QStringLiteral(".fbk");
    TIFBackupService backup;
    backup.SetDatabase(db.get());
    backup.SetParams(login);
    backup.SetBackupFile({backupFile});
    backup.Run();
    ASSERT_TRUE(backup.Success);

    // Takes off outer blanks and drops empty lines on both sides, so the comparison is about the
    // text alone.
    auto trimmed = [](const QStringList& lines) {
        QStringList out;
        for (const QString& line : lines)
            if (!line.trimmed().isEmpty())
                out << line.trimmed();
        return out;
    };
    // gbak's own lines, through the service manager.
    const QString reference = env.newDatabasePath(QStringLiteral("svc_tables_ref"));
    QProcess gbak;
    // The login travels in the environment and not among the arguments; starting from the system
    // environment keeps the other variables gbak may need.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("ISC_USER"), env.user);
    environment.insert(QStringLiteral("ISC_PASSWORD"), env.password);
    gbak.setProcessEnvironment(environment);
    gbak.start(UtilityFolder() + QStringLiteral("/gbak"),
               {QStringLiteral("-c"), QStringLiteral("-se"), env.host + QStringLiteral(":service_mgr"),
                backupFile, reference, QStringLiteral("-v")});
    // Allows two minutes, since the value is in milliseconds.
    ASSERT_TRUE(gbak.waitForFinished(120000));
    const QStringList gbakLines =
        trimmed(QString::fromUtf8(gbak.readAllStandardOutput()).split(QLatin1Char('\n')));
    // Guards against an empty or broken reference run, against which the comparison would mean
    // little.
    ASSERT_GT(gbakLines.size(), 2000);

    for (const bool stdinForm : {false, true}) {
        SCOPED_TRACE(stdinForm ? "stdin" : "server file");
        const QString target = env.newDatabasePath(QStringLiteral("svc_tables_restored"));
        QStringList lines;
        TIFRestoreService restore;
        restore.SetDatabase(db.get());
        restore.SetParams(login);
        restore.SetBackupFile({backupFile});
        restore.SetDatabaseName({target});
        restore.FeedReadableFile = stdinForm;
        // The backup is readable here, so the flag alone decides between the two forms.
        EXPECT_EQ(restore.FeedsStdin(), stdinForm);
        restore.OnMessage = [&](TCoreService*, const QString& text, int32_t kind) {
            // Collects gbak's output and errors; the operation's own progress messages are not
            // part of what gbak prints.
            if (kind == smDetail || kind == smError)
                lines << text;
        };
        restore.Run();
        ASSERT_TRUE(restore.Success) << lines.join('\n').toStdString();
        const QStringList got = trimmed(lines);
        // gbak names no file it reads from its standard input.
        QStringList expected = gbakLines;
        // The reference run opened the backup by name, so its "opened file" line has no
        // counterpart when the data comes through standard input.
        if (stdinForm)
            expected.removeIf([&](const QString& line) {
                return line == QStringLiteral("gbak:opened file ") + backupFile;
            });
        // Looks for the first line that differs before the sizes are compared. When a line is
        // lost, this names the place, where the size check would give two numbers and no hint.
        for (qsizetype i = 0; i < qMin(got.size(), expected.size()); ++i)
            if (got[i] != expected[i] && !got[i].contains(target)) {
                ADD_FAILURE() << i << " got " << got[i].toStdString() << " expected "
                              << expected[i].toStdString();
                // One report is enough: after a lost line all the following ones are shifted and
                // would differ as well.
                break;
            }
        ASSERT_EQ(got.size(), expected.size());
        for (qsizetype i = 0; i < got.size(); ++i) {
            // The restore's own file names differ.
            if (got[i].contains(target) || expected[i].contains(reference))
                continue;
            // Both lists have the same length by now, so the index is valid in each.
            ASSERT_EQ(got[i].toStdString(), expected[i].toStdString()) << i;
        }
        // Drops the restored copy before the next form; the reference copy and the source database
        // are dropped after the loop.
        IscTestDb copy;
        if (copy.attach(env.remote(target)))
            copy.drop();
    }
    IscTestDb copy;
    if (copy.attach(env.remote(reference)))
        copy.drop();
    if (server.attach(env.remote(path)))
        server.drop();
    QFile::remove(backupFile);
}

} // namespace
} // namespace harlock
