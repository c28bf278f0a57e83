// Argument vectors of the service operations and the scan of utility output.
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/services/IFBackupServices.h"
#include "ibmodel/services/IFMaintenanceServices.h"
#include "ibmodel/services/IFServices.h"
#include "platform/fib/FibSQLMonitor.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Compares two texts, printing them readably.
#define EXPECT_QEQ(a, b) EXPECT_EQ(QString(a).toStdString(), QString(b).toStdString())

namespace harlock {
namespace {

// Login entries in the name=value form of service parameters. The expected lines show them turned
// into -user SYSDBA and -password secret, and the output scan test searches its messages for the
// word secret, so a changed password must be changed there too.
const QStringList kLogin{QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=secret")};

// A database model with a fixed alias, host and path, filled in without connecting. The alias
// turns up in the titles, the host and path in the arguments. The struct owns the model, and
// services are given the raw pointer.
struct Bound {
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    Bound(TProtocol protocol = TCP, const char* port = "")
    {
        db->SetAlias("Shop");
        db->SetHost("db.example");
        db->SetPort(port);
        db->SetName("/data/shop.fdb");
        db->SetProtocol(protocol);
    }
};

// The bar keeps argument boundaries visible in one comparable text: an argument with a space
// inside stays one piece, and an empty argument shows as two bars in a row, as in "-U||-B".
QString Joined(const QStringList& args)
{
    return args.join(QLatin1Char('|'));
}

TEST(ServiceArguments, BackupSwitchesInBitOrderThenCredentialsVerboseAndKey)
{
    Bound b;
    // 0x7F sets bits 0 to 6 and gives seven switches, -ignore up to -convert; 1u << 2 alone gives
    // the third of them, -meta_data. With the service manager, -se and the service_mgr address
    // come before the two file names, and the database path loses its host.
    struct Case {
        uint32_t options;
        bool sep;
        bool serviceManager;
        const char* expected;
    } cases[] = {
        {0, false, false, "-b|db.example:/data/shop.fdb|/tmp/shop.fbk|-user|SYSDBA|-password|secret|-verify"},
        {0x7F, true, false,
         "-b|db.example:/data/shop.fdb|/tmp/shop.fbk|-ignore|-limbo|-meta_data|-garbage_collect|"
         "-old_descriptions|-nt|-convert|-user|SYSDBA|-password|secret|-sep|key|-verify|-encrypt|"
         "BACKUPKEY"},
        {1u << 2, false, true,
         "-b|-se|db.example:service_mgr|/data/shop.fdb|/srv/shop.fbk|-meta_data|-user|SYSDBA|"
         "-password|secret|-verify"},
    };
    for (const Case& c : cases) {
        TIFBackupService backup;
        backup.SetDatabase(b.db.get());
        // A fresh copy for each case, so the sep entry of one does not reach the next. That entry
        // has two effects: "-sep|key" ahead of -verify and "-encrypt|BACKUPKEY" behind it.
        QStringList params = kLogin;
        if (c.sep)
            params << QStringLiteral("sep=key");
        backup.SetParams(params);
        backup.SetOptions(c.options);
        backup.UseServiceManager = c.serviceManager;
        // The local form carries a host prefix that the command line must drop:
        // "host:/tmp/shop.fbk" is expected as "/tmp/shop.fbk".
        backup.SetBackupFile({c.serviceManager ? QStringLiteral("/srv/shop.fbk")
                                               : QStringLiteral("host:/tmp/shop.fbk")});
        EXPECT_QEQ(Joined(backup.GetCommandLine()), QString::fromLatin1(c.expected));
    }
    TIFBackupService backup;
    backup.SetDatabase(b.db.get());
    EXPECT_QEQ(backup.Title(), QStringLiteral("Backup \"Shop\""));
    // The same object is asked before and after Compress is set, so the range has to follow the
    // field's current value; compression is one step more.
    EXPECT_EQ(backup.GetProgressRange(), 5);
    backup.Compress = true;
    EXPECT_EQ(backup.GetProgressRange(), 6);
}

TEST(ServiceArguments, FileArgumentFormsByProtocolAndServiceManager)
{
    // The -se form needs all three: TCP, UseServiceManager and the service being allowed. If the
    // flag is set but the service is not allowed, or the protocol is Local or Embedded, the bare
    // path is left without a host. TCP without the flag gives host/port:path.
    struct Case {
        TProtocol protocol;
        const char* port;
        bool serviceManager;
        bool serviceAllowed;
        const char* expected;
    } cases[] = {
        {TCP, "3051", true, true, "-se|db.example/3051:service_mgr|/data/shop.fdb|/srv/x.fbk"},
        {TCP, "", true, false, "/data/shop.fdb|/srv/x.fbk"},
        {TCP, "3051", false, true, "db.example/3051:/data/shop.fdb|/srv/x.fbk"},
        {Local, "", true, true, "/data/shop.fdb|/srv/x.fbk"},
        {Embedded, "", true, true, "/data/shop.fdb|/srv/x.fbk"},
    };
    for (const Case& c : cases) {
        Bound b(c.protocol, c.port);
        TIFBackupService backup;
        backup.SetDatabase(b.db.get());
        backup.UseServiceManager = c.serviceManager;
        backup.SetServiceAllowed(c.serviceAllowed);
        // Calling BuildFileArgs directly keeps the operation's switches and the login out of the
        // comparison, so only the form of the file arguments is tested.
        EXPECT_QEQ(Joined(backup.BuildFileArgs(QStringLiteral("/data/shop.fdb"),
                                              QStringLiteral("/srv/x.fbk"), true)),
                  QString::fromLatin1(c.expected))
            << c.protocol;
    }
}

TEST(ServiceArguments, RestoreCreatesUnlessToldToReplaceAndPassesThePageSize)
{
    Bound b;
    // Options 0 still gives -create_database, because a restore must either create or replace. Bit
    // 4 gives -replace_database instead, and 0x1FF, with bits 0 to 8 set, gives both. A page size
    // of 0 leaves the switch out, while 16384 adds the switch and its value as two arguments.
    struct Case {
        uint32_t options;
        int pageSize;
        const char* expected;
    } cases[] = {
        {0, 0,
         "/tmp/x.fbk|db.example:/data/new.fdb|-create_database|-user|SYSDBA|-password|secret|-verify"},
        {(1u << 4) | (1u << 0) | (1u << 8), 16384,
         "/tmp/x.fbk|db.example:/data/new.fdb|-inactive|-replace_database|-meta_data|-page_size|"
         "16384|-user|SYSDBA|-password|secret|-verify"},
        {0x1FF, 0,
         "/tmp/x.fbk|db.example:/data/new.fdb|-inactive|-kill|-no_validity|-one_at_a_time|"
         "-replace_database|-create_database|-use_all_space|-validate|-meta_data|-user|SYSDBA|"
         "-password|secret|-verify"},
    };
    for (const Case& c : cases) {
        TIFRestoreService restore;
        restore.SetDatabase(b.db.get());
        restore.SetParams(kLogin);
        restore.SetOptions(c.options);
        restore.SetPageSize(c.pageSize);
        restore.SetBackupFile({QStringLiteral("/tmp/x.fbk")});
        // The name is given without a host; the expected line puts the bound database's host
        // before it, giving db.example:/data/new.fdb. The bound database's own path,
        // /data/shop.fdb, does not appear.
        restore.SetDatabaseName({QStringLiteral("/data/new.fdb")});
        EXPECT_QEQ(Joined(restore.GetCommandLine()), QString::fromLatin1(c.expected));
    }
}

TEST(ServiceArguments, ConfigurationRows)
{
    Bound b;
    // The operation number picks both the title and the switch, and set fills in just the fields
    // that operation reads. Zero is a real value here: a wait of 0 gives "-tran|0" and a sweep
    // interval of 0 gives "-h|0", so neither may be treated as unset. Titles do not depend on the
    // value, which is why both asynchronous mode rows share one.
    struct Case {
        uint8_t operation;
        std::function<void(TIFConfigService&)> set;
        const char* title;
        const char* tail;
    } cases[] = {
        {0, [](TIFConfigService& s) { s.ShutdownMode = smForced, s.ShutdownWait = 10; }, "Shutdown \"Shop\"",
         "-shut|-force|10"},
        {0, [](TIFConfigService& s) { s.ShutdownMode = smDenyTransactions, s.ShutdownWait = 0; }, "Shutdown \"Shop\"",
         "-shut|-tran|0"},
        {0, [](TIFConfigService& s) { s.ShutdownMode = smDenyAttachments, s.ShutdownWait = 5; }, "Shutdown \"Shop\"",
         "-shut|-attach|5"},
        {1, {}, "Bring \"Shop\" online", "-online"},
        {2, {}, "Activate shadow for \"Shop\"", "-ac"},
        {3, [](TIFConfigService& s) { s.AsyncMode = true; }, "Set \"Shop\" asynchronous mode",
         "-w|async"},
        {3, [](TIFConfigService& s) { s.AsyncMode = false; }, "Set \"Shop\" asynchronous mode",
         "-w|sync"},
        {4, [](TIFConfigService& s) { s.SQLDialect = 1; }, "Set \"Shop\" SQL dialect", "-s|1"},
        {5, [](TIFConfigService& s) { s.PageBuffers = 2048; }, "Set \"Shop\" page buffer size",
         "-b|2048"},
        {6, [](TIFConfigService& s) { s.ReadOnly = true; }, "Set \"Shop\" read only mode",
         "-mo|read_only"},
        {6, [](TIFConfigService& s) { s.ReadOnly = false; }, "Set \"Shop\" read only mode",
         "-mo|read_write"},
        {7, [](TIFConfigService& s) { s.ReserveSpace = true; }, "Reserve space for \"Shop\"",
         "-use|reserve"},
        {7, [](TIFConfigService& s) { s.ReserveSpace = false; }, "Reserve space for \"Shop\"",
         "-use|full"},
        {8, [](TIFConfigService& s) { s.SweepInterval = 0; }, "Set \"Shop\" sweep interval", "-h|0"},
    };
    for (const Case& c : cases) {
        TIFConfigService config;
        config.SetDatabase(b.db.get());
        config.SetParams(kLogin);
        config.SetOperation(c.operation);
        // Operations 1 and 2 have no setting and leave set empty; calling an empty std::function
        // would throw std::bad_function_call.
        if (c.set)
            c.set(config);
        EXPECT_QEQ(config.Title(), QString::fromLatin1(c.title));
        // The database and login lead the line here and the switches follow, so the table needs to
        // hold only the tail.
        EXPECT_QEQ(Joined(config.GetCommandLine()),
                  QStringLiteral("db.example:/data/shop.fdb|-user|SYSDBA|-password|secret|") +
                      QString::fromLatin1(c.tail));
    }
}

TEST(ServiceArguments, ValidationStatisticsAndPurgeSweep)
{
    Bound b;
    // Bit 6 alone gives -validate; bit 1 adds -no_update and bit 7 adds -full. Bits 2, 3 and 4
    // together give -ignore, -kill and -mend with -validate in front, although bit 6 is not set.
    // Bits 0 and 5 give -list and -sweep without it.
    struct Case {
        uint8_t options;
        const char* expected;
    } validations[] = {
        {(1u << 1) | (1u << 6), "-validate|-no_update"},
        {(1u << 7) | (1u << 6), "-validate|-full"},
        {1u << 6, "-validate"},
        {(1u << 0) | (1u << 5), "-list|-sweep"},
        {(1u << 2) | (1u << 3) | (1u << 4), "-validate|-ignore|-kill|-mend"},
    };
    for (const Case& c : validations) {
        TIFValidationService validation;
        validation.SetDatabase(b.db.get());
        // The sep entry is there to be ignored: the expected line has no -sep, unlike a backup
        // given the same kind of entry.
        validation.SetParams(kLogin + QStringList{QStringLiteral("sep=x")});
        validation.SetOptions(c.options);
        EXPECT_QEQ(Joined(validation.GetCommandLine()),
                  QStringLiteral("db.example:/data/shop.fdb|") + QString::fromLatin1(c.expected) +
                      QStringLiteral("|-user|SYSDBA|-password|secret"));
    }
    // 0x7D is binary 1111101, every bit from 0 to 6 but bit 1, and gives six switches. The table
    // names are set in both cases but show up only behind -t, so the -header line has none.
    Case statistics[] = {
        {1u << 2, "-header"},
        {0x7D, "-data|-header|-index|-system|-r|-t|T1|T2"},
    };
    for (const Case& c : statistics) {
        TIFStatisticalService stats;
        stats.SetDatabase(b.db.get());
        stats.SetParams(kLogin);
        stats.SetOptions(c.options);
        stats.SetTableNames({QStringLiteral("T1"), QStringLiteral("T2")});
        // Statistics take the bare path: the host db.example is set on the database but must not
        // appear in front of it.
        EXPECT_QEQ(Joined(stats.GetCommandLine()),
                  QStringLiteral("/data/shop.fdb|") + QString::fromLatin1(c.expected) +
                      QStringLiteral("|-user|SYSDBA|-password|secret"));
        EXPECT_QEQ(stats.Title(), QStringLiteral("Statistics for \"Shop\""));
    }
    TIBPurgeService purge;
    purge.SetDatabase(b.db.get());
    purge.SetParams(kLogin);
    // The purge's command line is its sweep, with the switch ahead of the database and the login
    // last.
    EXPECT_QEQ(Joined(purge.GetCommandLine()),
              QStringLiteral("-sweep|db.example:/data/shop.fdb|-user|SYSDBA|-password|secret"));
    purge.Tables = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("GONE")};
    // Three table names give 5 steps, and the sweep afterwards makes 6. The range is worked out
    // from the fields alone, with no connection open.
    EXPECT_EQ(purge.GetProgressRange(), 5);
    purge.SweepAfter = true;
    EXPECT_EQ(purge.GetProgressRange(), 6);
}

TEST(ServiceArguments, IndexStatementsInOrderWithTheStepCount)
{
    Bound b;
    // Index names are quoted according to the SQL dialect, and an offline database takes it from
    // the value set here, so no server is needed. In dialect 3 IX_A can stay bare, while "ix b",
    // with its space and lower case, needs double quotes.
    b.db->SetOffline(true);
    b.db->SetOfflineSQLDialect(3);
    TIBRebuildIndexService rebuild;
    rebuild.SetDatabase(b.db.get());
    rebuild.Indices = {QStringLiteral("IX_A"), QStringLiteral("ix b")};
    rebuild.Rebuild = rebuild.Activate = rebuild.Deactivate = true;
    EXPECT_QEQ(Joined(rebuild.Statements()),
              QStringLiteral("ALTER INDEX IX_A INACTIVE|ALTER INDEX IX_A ACTIVE|"
                             "ALTER INDEX \"ix b\" INACTIVE|ALTER INDEX \"ix b\" ACTIVE"));
    // Two indices with two statements each make 4 steps; the shutdown before and the return online
    // after add one each, making 6.
    EXPECT_EQ(rebuild.GetProgressRange(), 4);
    rebuild.ShutdownBefore = rebuild.BringOnlineAfter = true;
    EXPECT_EQ(rebuild.GetProgressRange(), 6);
    // Activate and Deactivate are still true here, yet without Rebuild the statements become SET
    // STATISTICS, one for each index.
    rebuild.Rebuild = false;
    EXPECT_QEQ(Joined(rebuild.Statements()),
              QStringLiteral("SET STATISTICS INDEX IX_A|SET STATISTICS INDEX \"ix b\""));
}

TEST(ServiceArguments, NbackupWithAndWithoutUser)
{
    // With an empty user, -U is still passed with an empty argument after it, and the password is
    // dropped even though one is set. An empty password leaves out -P, and a file name of blanks
    // leaves out the file argument.
    struct Case {
        const char* user;
        const char* password;
        const char* file;
        const char* expected;
    } cases[] = {
        {"SYSDBA", "pw", "/b/shop.nbk", "-P|pw|-U|SYSDBA|-B|1|db.example:/data/shop.fdb|/b/shop.nbk"},
        {"", "pw", "/b/shop.nbk", "-U||-B|1|db.example:/data/shop.fdb|/b/shop.nbk"},
        {"SYSDBA", "", "  ", "-U|SYSDBA|-B|1|db.example:/data/shop.fdb"},
    };
    Bound b;
    for (const Case& c : cases) {
        TFBIncrementalBackupService backup;
        backup.SetDatabase(b.db.get());
        backup.UserName = QString::fromLatin1(c.user);
        backup.Password = QString::fromLatin1(c.password);
        backup.BackupFile = QString::fromLatin1(c.file);
        backup.Level = 1;
        EXPECT_QEQ(Joined(backup.GetCommandLine()), QString::fromLatin1(c.expected));
        EXPECT_EQ(backup.GetProgressRange(), 2);
    }
    TFBIncrementalRestoreService restore;
    restore.SetDatabase(b.db.get());
    // The blanks around the path must be trimmed, since each argument is passed whole and they
    // would become part of the file name.
    restore.DatabasePath = QStringLiteral(" /data/new.fdb ");
    restore.UserName = QStringLiteral("SYSDBA");
    // The files must keep their order, level 0 first, because each further level builds on the one
    // before it.
    restore.BackupFiles = {QStringLiteral("/b/l0.nbk"), QStringLiteral("/b/l1.nbk")};
    EXPECT_QEQ(Joined(restore.GetCommandLine()),
              QStringLiteral("-U|SYSDBA|-R|/data/new.fdb|/b/l0.nbk|/b/l1.nbk"));
}

TEST(ServiceArguments, InterBaseDumpArchiveRestoreAndSweepLines)
{
    Bound b;
    // The first parameter picks the leading switch. For a dump, old_overwrite adds -OV directly
    // behind it, while old_file moves to the end, between the login and -verify; without old_file
    // there is no path at all.
    struct Case {
        QStringList params;
        const char* expected;
    } dumps[] = {
        {{"archive_database=1"}, "-archive_database|db.example:/data/shop.fdb|-user|SYSDBA|-password|secret|-verify"},
        {{"archive_journals=1"}, "-archive_journals|db.example:/data/shop.fdb|-user|SYSDBA|-password|secret|-verify"},
        {{"online_dump=1", "old_file=/d/shop.dmp", "old_overwrite=1"},
         "-dump_database|-OV|db.example:/data/shop.fdb|-user|SYSDBA|-password|secret|/d/shop.dmp|-verify"},
        {{"online_dump=1"}, "-dump_database|db.example:/data/shop.fdb|-user|SYSDBA|-password|secret|-verify"},
    };
    for (const Case& c : dumps) {
        TIBIncrementalBackupService dump;
        dump.SetDatabase(b.db.get());
        dump.SetParams(kLogin + c.params);
        EXPECT_QEQ(Joined(dump.GetCommandLine()), QString::fromLatin1(c.expected));
    }
    TIBIncrementalRestoreService restore;
    restore.UserName = QStringLiteral("SYSDBA");
    restore.Password = QStringLiteral("pw");
    restore.SourceFile = QStringLiteral("/a/arch");
    restore.TargetDatabase = QStringLiteral("/d/new.ib");
    restore.Mode = 1;
    restore.Until = QStringLiteral("2026-01-01 10:00");
    restore.EncryptionPassword = QStringLiteral("sp");
    EXPECT_QEQ(Joined(restore.GetCommandLine()),
              QStringLiteral("-archive_recover|-user|SYSDBA|-pass|pw|-until|2026-01-01 10:00|/a/arch|"
                             "/d/new.ib|-sep|sp"));
    // Mode decides the utility and whether its exit code counts: mode 1 runs gbak and does not
    // check the code, mode 0 runs gfix and does.
    EXPECT_FALSE(restore.ChecksExitCode());
    EXPECT_EQ(restore.GetUtilityName(), QStringLiteral("gbak"));
    // The same object is switched over with TargetDatabase and Until still set; the mode 0 line
    // must leave both out and end with the source file.
    restore.Mode = 0;
    restore.EncryptionPassword.clear();
    EXPECT_QEQ(Joined(restore.GetCommandLine()),
              QStringLiteral("-mode|read_write|-user|SYSDBA|-pass|pw|/a/arch"));
    EXPECT_TRUE(restore.ChecksExitCode());
    EXPECT_EQ(restore.GetUtilityName(), QStringLiteral("gfix"));

    TIBSweepService sweep;
    sweep.SetDatabase(b.db.get());
    // archive_sweep passes its value on as an argument of its own, while force=1 becomes a bare
    // -force. The database closes this line, where the purge's sweep has it right behind the
    // switch.
    sweep.SetParams({QStringLiteral("user_name=SYSDBA"), QStringLiteral("password=pw"),
                     QStringLiteral("archive_sweep=42"), QStringLiteral("force=1")});
    EXPECT_QEQ(Joined(sweep.GetCommandLine()),
              QStringLiteral("-archive_sweep|42|-force|-user|SYSDBA|-password|pw|"
                             "db.example:/data/shop.fdb"));
}

// Fake utilities in a private bin folder: the scan of their output and exit codes.
struct FakeUtility {
    // The folder and the scripts in it are deleted with this object, so it has to outlive each run
    // that uses its path.
    QTemporaryDir dir;
    // Returns void because ASSERT_TRUE needs that. A failed assertion leaves only this function,
    // and the calling test goes on.
    void Write(const QString& name, const QByteArray& script)
    {
        QFile f(dir.path() + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\n" + script + "\n");
        // Closed before use: the content has to be on disk, and Linux refuses to execute a file
        // that is still open for writing.
        f.close();
        // Replaces the whole permission set, so reading and writing are listed again beside the
        // execute right that makes the script runnable.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
};

// Messages are kept as "kind:text". In these tests kind 0 marks completion, 3 a failure and 4 the
// command line.
struct RunResult {
    bool success = false;
    QStringList messages;
};

RunResult RunOperation(TCoreService& op)
{
    RunResult r;
    // The handler refers to the local r, so it is good only for the run below; another run goes
    // through this function again and gets a new handler.
    op.OnMessage = [&](TCoreService*, const QString& text, int32_t kind) {
        r.messages << QString::number(kind) + QLatin1Char(':') + text;
    };
    op.Run();
    // Run reports a failure through Success and a message, not by throwing, unlike RunUtility
    // further down.
    r.success = op.Success;
    return r;
}

TEST(ServiceArguments, UtilityOutputScanAndExitCodes)
{
    // The failure text starts at the first line beginning with Error or Failure and runs to the
    // end: "a line" is cut off, "more" is kept, and a later Error line does not restart it.
    // SQLCODE -901 is replaced by advice on the database version. The same warning on the error
    // stream, with exit code 0, fails gfix but not gbak.
    struct Case {
        const char* utility; // gfix: error output fails; gbak: the exit code decides
        const char* script;
        bool success;
        const char* lastMessage;
    } cases[] = {
        {"gfix", "echo 'gfix: ok'", true, "0:Sweep complete"},
        {"gfix", "echo 'a line'; echo 'Error: the file is gone'; echo 'more'", false,
         "3:Failed: Error: the file is gone\nmore"},
        {"gfix", "echo 'Failure: no rights'; echo 'Error: later'", false,
         "3:Failed: Failure: no rights\nError: later"},
        {"gfix", "echo 'Statement failed, SQLCODE:-901'", false,
         "3:Failed: Check the database version. If database was created on old version server, "
         "try backup and restore it"},
        {"gfix", "echo 'warning: slow' >&2", false, "3:Failed: warning: slow"},
        {"gbak", "echo 'warning: slow' >&2", true, "0:Backup complete"},
        {"gbak", "echo 'cannot open' >&2; exit 2", false, "3:Failed: cannot open"},
    };
    Bound b;
    for (const Case& c : cases) {
        FakeUtility fake;
        fake.Write(QString::fromLatin1(c.utility), c.script);
        std::unique_ptr<TIFBaseService> op;
        if (QLatin1String(c.utility) == QLatin1String("gbak")) {
            auto backup = std::make_unique<TIFBackupService>();
            backup->SetBackupFile({fake.dir.path() + QStringLiteral("/x.fbk")});
            op = std::move(backup);
        } else {
            // The purge's own sweep is the utility job.
            op = std::make_unique<TIBPurgeService>();
        }
        op->SetDatabase(b.db.get());
        op->SetBinDirectory(fake.dir.path());
        op->UseLocalUtility = true;
        op->SetParams(kLogin);
        // Stops here if the fake was not picked up, since the operation would otherwise not be
        // using the script under test.
        ASSERT_TRUE(op->UsesLocalUtility());
        RunResult r;
        // RunUtility is called directly instead of Run, so RunOperation cannot be used and the
        // messages are collected here in the same form.
        op->OnMessage = [&](TCoreService*, const QString& text, int32_t kind) {
            r.messages << QString::number(kind) + QLatin1Char(':') + text;
        };
        try {
            op->RunUtility();
            r.success = true;
        } catch (const EServiceError& e) {
            // RunUtility throws on failure, so the text is put into the form of a failure message
            // and one expected column serves both outcomes.
            r.messages << QStringLiteral("3:Failed: ") + e.Message();
        }
        EXPECT_EQ(r.success, c.success) << c.script;
        ASSERT_FALSE(r.messages.isEmpty());
        EXPECT_QEQ(r.messages.last(), QString::fromLatin1(c.lastMessage)) << c.script;
        // The command line comes first, its password masked.
        EXPECT_TRUE(r.messages.first().startsWith(QStringLiteral("4:"))) << c.script;
        // Searches all messages, not just the command line, so a password repeated in a later one
        // is caught too.
        EXPECT_FALSE(r.messages.join(' ').contains(QLatin1String("secret")));
    }
}

TEST(ServiceArguments, MissingUtilityFallsBackToTheServicesApiSilently)
{
    Bound b;
    QTemporaryDir empty;
    // Two ways for the utility to be missing: no folder given, and a folder that exists but is
    // empty. UseLocalUtility is only a wish; UsesLocalUtility also needs the program to be found.
    for (const QString& bin : {QString(), empty.path()}) {
        TIFValidationService validation;
        validation.SetDatabase(b.db.get());
        validation.SetBinDirectory(bin);
        validation.UseLocalUtility = true;
        EXPECT_FALSE(validation.UsesLocalUtility()) << bin.toStdString();
        // The closing slash is expected in both cases, so a program name can be appended to the
        // folder directly.
        EXPECT_TRUE(validation.BinDirectory().endsWith(QLatin1Char('/')));
    }
    // gstat is also found under Debian's name.
    FakeUtility fake;
    fake.Write(QStringLiteral("fbstat"), "exit 0");
    TIFStatisticalService stats;
    stats.SetDatabase(b.db.get());
    stats.SetBinDirectory(fake.dir.path());
    stats.UseLocalUtility = true;
    EXPECT_TRUE(stats.UsesLocalUtility());
    // The path has to name the file that was found, because only fbstat exists in this folder.
    EXPECT_TRUE(stats.UtilityPath().endsWith(QStringLiteral("/fbstat")));
}

TEST(ServiceArguments, SpxAndNamedPipesAreRefused)
{
    for (const TProtocol protocol : {SPX, NamedPipe}) {
        Bound b(protocol);
        TIFValidationService validation;
        validation.SetDatabase(b.db.get());
        // The refusal must come back through Run as a failed result. Its message has kind 3 but no
        // "Failed: " in front, unlike the errors raised while an operation is working.
        const RunResult r = RunOperation(validation);
        EXPECT_FALSE(r.success);
        ASSERT_FALSE(r.messages.isEmpty());
        EXPECT_QEQ(r.messages.last(),
                  QStringLiteral("3:The SPX and named pipe protocols are not supported"));
    }
}

TEST(ServiceArguments, InterBaseDumpThroughTheAttachmentAndTheRestoreRename)
{
    Bound b;
    TIBIncrementalBackupService dump;
    dump.SetDatabase(b.db.get());
    dump.SetParams(kLogin + QStringList{QStringLiteral("online_dump=1"),
                                        QStringLiteral("old_file=/d/x.dmp")});
    QString attached;
    QStringList params;
    // Takes the place of the attachment and records what it is handed: the database with its host
    // prefix, and the parameters that carry the dump request.
    dump.AttachHook = [&](const QString& database, const QStringList& p) {
        attached = database;
        params = p;
    };
    // A fake service manager is not needed: the operation has no component.
    RunResult r = RunOperation(dump);
    EXPECT_TRUE(r.success) << r.messages.join('\n').toStdString();
    EXPECT_QEQ(attached, QStringLiteral("db.example:/data/shop.fdb"));
    EXPECT_TRUE(params.contains(QStringLiteral("online_dump=1")));
    EXPECT_TRUE(r.messages.contains(QStringLiteral("0:Backup complete")));

    // Replaces the first hook. An EServiceError thrown inside it must be caught by Run and come
    // out as "3:Failed: " with its text.
    dump.AttachHook = [](const QString&, const QStringList&) {
        throw EServiceError(QStringLiteral("no such dump"));
    };
    r = RunOperation(dump);
    EXPECT_FALSE(r.success);
    // Looks for the message anywhere in the list, so the test does not fix its place among the
    // others.
    EXPECT_TRUE(r.messages.contains(QStringLiteral("3:Failed: no such dump")))
        << r.messages.join('\n').toStdString();

    FakeUtility fake;
    fake.Write(QStringLiteral("gfix"), "echo done");
    // An empty file will do as the dump, because the fake gfix only prints a line and never opens
    // it.
    QFile dumpFile(fake.dir.path() + QStringLiteral("/shop.dmp"));
    ASSERT_TRUE(dumpFile.open(QIODevice::WriteOnly));
    dumpFile.close();
    // Mode is left at its default and gfix is the only program in the folder, so this is the gfix
    // form of the restore. No database is bound; the paths come from the fields.
    TIBIncrementalRestoreService restore;
    restore.SetBinDirectory(fake.dir.path());
    restore.SourceFile = dumpFile.fileName();
    restore.RenameTo = fake.dir.path() + QStringLiteral("/shop.ib");
    restore.UserName = QStringLiteral("SYSDBA");
    restore.Password = QStringLiteral("pw");
    r = RunOperation(restore);
    EXPECT_TRUE(r.success) << r.messages.join('\n').toStdString();
    // Both checks are needed to show a rename: a copy would pass the first and fail the second.
    EXPECT_TRUE(QFile::exists(restore.RenameTo));
    EXPECT_FALSE(QFile::exists(dumpFile.fileName()));
}

// Records the service errors the SQL monitor is told of.
struct TErrorRecorder : TFIBSQLMonitorHook {
    // Static because the monitor is handed the recorder by the factory and the test keeps no
    // pointer to it. The list therefore outlives each recorder and has to be cleared before use.
    static inline QStringList errors;
    void SQLError(QObject* source, const QString& text, int flag,
                  const std::exception& error) override
    {
        // The pointer form of dynamic_cast gives null for an error of another type, and the last
        // field is then left empty instead of the cast throwing.
        const auto* e = dynamic_cast<const Exception*>(&error);
        // The arg call with several strings fills all places in one pass, so a percent sign inside
        // the text is not taken for a later place.
        errors << QStringLiteral("%1|%2|%3|%4")
                      .arg(QLatin1String(source ? "source" : "none"), text,
                           QLatin1String(flag == tfServiceMessage ? "service" : "other"),
                           e ? e->Message() : QString());
    }
};

// A failed operation reaches the SQL monitor as a service error of no source, with its text.
TEST(ServiceArguments, FailuresAreWrittenToTheSqlMonitor)
{
    // Undoes the setup in its destructor, so the recorder does not stay in place for later tests
    // even if the test ends early. It is declared before the factory is installed.
    struct TRestoreHook {
        ~TRestoreHook()
        {
            SetMonitorHookFactory({});
            ResetMonitorHook();
        }
    } restoreHook;
    SetMonitorHookFactory([] { return std::make_unique<TErrorRecorder>(); });
    ResetMonitorHook();
    TErrorRecorder::errors.clear();
    // Calls the reporting function directly, with no service run. The expected record has four
    // parts: no source object, the text unchanged, the service flag and the message of the
    // exception.
    WriteServiceErrorToMonitor(QStringLiteral("-- Sweep: [Service] Sweep \"Shop\""),
                               Exception(QStringLiteral("lost")));
    EXPECT_QEQ(TErrorRecorder::errors.join('\n'),
               "none|-- Sweep: [Service] Sweep \"Shop\"|service|lost");
}

// A service tunnels on port 22 until it takes the settings of the database it serves.
TEST(ServiceTunnel, SettingsComeFromTheDatabase)
{
    TIFBackupService backup;
    EXPECT_EQ(backup.GetSSHPort(), 22);
    EXPECT_FALSE(backup.GetTunnelInUse());
    Bound b;
    TIFDatabase& db = *b.db;
    // The database's own default is 0, so the 22 above is the service's. The 2222 set below
    // differs from both and can only reach the service through the assignment.
    EXPECT_EQ(db.GetSSHPort(), 0);
    db.SetSSHLogin(QStringLiteral("tunneler"));
    db.SetSSHPassword(QStringLiteral("pw"));
    db.SetSSHHost(QStringLiteral("gate"));
    db.SetSSHPort(2222);
    db.SetSSHKeyFile(QStringLiteral("/keys/id"));
    db.SetSSHKeyPassphrase(QStringLiteral("phrase"));
    db.SetSSHUseKeyFile(true);
    // Set so that the test can tell it was not taken over: the service must still report 0 after
    // the assignment.
    db.SetSSHLocalPort(4050);
    db.SetTunnelInUse(true);
    backup.AssignTunnelSettings(&db);
    EXPECT_QEQ(backup.GetSSHLogin(), "tunneler");
    EXPECT_QEQ(backup.GetSSHPassword(), "pw");
    EXPECT_QEQ(backup.GetSSHHost(), "gate");
    EXPECT_EQ(backup.GetSSHPort(), 2222);
    EXPECT_QEQ(backup.GetSSHKeyFile(), "/keys/id");
    EXPECT_QEQ(backup.GetSSHKeyPassphrase(), "phrase");
    EXPECT_TRUE(backup.GetSSHUseKeyFile());
    EXPECT_EQ(db.GetSSHLocalPort(), 4050);
    EXPECT_EQ(backup.GetSSHLocalPort(), 0); // its own tunnel's, none open
    // Compared with the database's getter and not with true, so the test asks only that the two
    // agree.
    EXPECT_EQ(backup.GetTunnelInUse(), db.GetTunnelInUse());
}

// A host without SSH host or port tunnels to this computer's port 22.
TEST(ServiceTunnel, AHostFillsInTheTunnelsHostAndPort)
{
    std::unique_ptr<TIFHost> host{CreateMetaObject<TIFHost>(nullptr)};
    // Read before any setter is called, so these are the host's defaults; the values set next must
    // win over them.
    EXPECT_QEQ(host->GetSSHHost(), "localhost");
    EXPECT_EQ(host->GetSSHPort(), 22);
    host->SetSSHHost(QStringLiteral("gate"));
    host->SetSSHPort(2222);
    host->SetSSHLogin(QStringLiteral("tunneler"));
    TIFBackupService backup;
    // The same call that took a database above takes a host here, and the service must end up with
    // the host's values.
    backup.AssignTunnelSettings(host.get());
    EXPECT_QEQ(backup.GetSSHHost(), "gate");
    EXPECT_EQ(backup.GetSSHPort(), 2222);
    EXPECT_QEQ(backup.GetSSHLogin(), "tunneler");
}

} // namespace
} // namespace harlock
