// Service operations against the server's own utility: backup, restore and
// statistics through the services API and through the local utility, each
// alternated with the utility run by hand, as MB/s medians and log line counts.
//
//   services_bench <database path> <folder> [--create MB] [--runs N] [--stats] [--lists N] [--stop]
//                  [--wizard] [--api]
//
// --api runs only the backup and the restore through the services API, each in turn with
// gbak -b -se / gbak -c -se of the same file, and prints the medians and their ratios;
// goal: at least 0.95 of gbak for the backup and for the restore as the program runs it by
// default (fed from this computer when the server is local), the restore from the server's
// own reading of the file beside it, and the fed restore beside fbsvcmgr feeding the same
// file through the service's stdin.
//
// --stop asks each stoppable job to stop after its first output (a backup through the
// services API and through gbak, a restore fed from this computer, a gbak restore and an
// nbackup) and prints the median time from the request to the job's end; goal 2 s.
//
// --stats runs the statistics wizard (all statistics, through its worker and progress
// log) against fbstat -a; goal at least 0.95 of its throughput. --lists N makes a scratch
// database of N tables beside the given one and fills the rebuild-index wizard's list from
// it; goals: no event-loop stall of 100 ms or more, within 1.5x of the model's own read
// (connect and query, no window) on the calling thread. Both
// need a display (QT_QPA_PLATFORM=offscreen will do).
//
// --wizard runs a backup and a restore through the backup and restore wizards (services
// API, their workers and verbose progress logs), each beside gbak -se -v doing the same; goals: at
// least 0.95 of gbak's throughput, and no event-loop stall of 100 ms or more.
//
// The server is HARLOCK_TEST_FB_HOST (default localhost), the login ISC_USER and
// ISC_PASSWORD, the utilities those of /usr/bin. With --create the database is
// made first (integer, text and BLOB columns with indices, about MB megabytes,
// default 1024). The folder takes the backups and restored copies; the server
// must be able to write it.

#include "bench/common/BenchTiming.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBQueryBrackets.h"
#include "ibmodel/services/IFBackupServices.h"
#include "ibmodel/services/IFMaintenanceServices.h"
#include "platform/fib/FibQuery.h"
#include "ibmodel/IBHostMeta.h"
#include "services/DatabaseBackupF.h"
#include "services/DatabaseRestoreF.h"
#include "services/DatabaseStatisticsF.h"
#include "shell/controls/cxDvsEdit.h"
#include "services/IBRebuildIndexWizardF.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibTransaction.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <stdexcept>

using namespace harlock;

namespace {

QString Host()
{
    return qEnvironmentVariable("HARLOCK_TEST_FB_HOST", QStringLiteral("localhost"));
}

QStringList Login()
{
    return {QStringLiteral("user_name=") + qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA")),
            QStringLiteral("password=") + qEnvironmentVariable("ISC_PASSWORD")};
}

void Create(const QString& path, int megabytes)
{
    TpFIBDatabase db;
    db.SetDBName(Host() + QLatin1Char(':') + path);
    const QString user = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
    const QString password = qEnvironmentVariable("ISC_PASSWORD");
    db.SetDBParams({QStringLiteral("USER '%1' PASSWORD '%2'").arg(user, password),
                    QStringLiteral("PAGE_SIZE 8192"), QStringLiteral("DEFAULT CHARACTER SET UTF8")});
    db.CreateDatabase();
    db.ExecuteImmediate(QStringLiteral(
        "create table DATA (ID integer not null primary key, N integer, TXT varchar(400), B blob)"));
    db.ExecuteImmediate(QStringLiteral("create index IX_DATA_N on DATA (N)"));
    db.ExecuteImmediate(QStringLiteral("create index IX_DATA_TXT on DATA (TXT)"));
    QStringList parts;
    for (int j = 0; j < 10; ++j)
        parts << QStringLiteral("uuid_to_char(gen_uuid())");
    const QString text = parts.join(QStringLiteral(" || "));
    // About 1 KB a row with its index entries.
    const int rows = megabytes * 1000;
    for (int from = 0; from < rows; from += 10000) {
        TFIBTransaction tr;
        tr.SetDefaultDatabase(&db);
        tr.StartTransaction();
        db.ExecuteImmediate(QStringLiteral("execute block as declare i integer = 0; begin while "
                                           "(i < %1) do begin insert into DATA values (%2 + :i, "
                                           "mod(:i, 997), %3, %3 || %3); i = i + 1; end end")
                                .arg(qMin(10000, rows - from))
                                .arg(from)
                                .arg(text),
                            &tr);
        tr.Commit();
    }
    db.Close();
}

// One run of an operation: seconds and its log lines.
struct TSample {
    double Seconds = 0;
    int Lines = 0;
    bool Ok = false;
};

TSample RunOperation(TCoreService& op)
{
    TSample s;
    op.OnMessage = [&](TCoreService*, const QString&, int32_t kind) {
        if (kind == smDetail || kind == smError)
            ++s.Lines;
    };
    QElapsedTimer t;
    t.start();
    op.Run();
    s.Seconds = double(t.nsecsElapsed()) / 1e9;
    s.Ok = op.Success;
    return s;
}

TSample RunTool(const QString& program, const QStringList& args, const QString& input = {})
{
    TSample s;
    QProcess p;
    if (!input.isEmpty())
        p.setStandardInputFile(input);
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    p.waitForFinished(-1);
    s.Seconds = double(t.nsecsElapsed()) / 1e9;
    const QByteArray out = p.readAllStandardOutput();
    for (const QByteArray& line : out.split('\n'))
        if (!line.trimmed().isEmpty())
            ++s.Lines;
    s.Ok = p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    return s;
}

void Drop(const QString& path)
{
    try {
        TpFIBDatabase db;
        db.SetDBName(Host() + QLatin1Char(':') + path);
        db.SetDBParams(Login());
        db.Open();
        db.DropDatabase();
    } catch (const std::exception&) {
    }
}

// The wizards on a database of no registered host.
template <class W>
class TBenchWizard : public W {
public:
    TIFHost* HostOf(TMetaDatabase*) const override { return nullptr; }
    QList<TMetaDatabase*> RegisteredDatabases() const override { return {}; }
};

std::unique_ptr<TIFDatabase> BenchDatabase(const QString& path)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("Bench");
    db->SetHost(Host().toUtf8());
    db->SetName(path.toUtf8());
    db->SetLogin(qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA")).toUtf8());
    db->SetPassword(qEnvironmentVariable("ISC_PASSWORD").toUtf8());
    db->ClearModifications(false);
    return db;
}

// Runs events until done answers true.
void WaitUntil(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

int StatsFigure(const QString& path, int runs)
{
    const double mb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    std::unique_ptr<TIFDatabase> db = BenchDatabase(path);
    std::vector<double> wizard, tool;
    int wizardLines = 0, toolLines = 0;
    for (int run = 0; run < runs; ++run) {
        auto w = std::make_unique<TBenchWizard<TfmDatabaseStatisticsService>>();
        w->AfterConstruction();
        w->SetDatabase(db.get());
        w->show();
        w->SetActivePage(w->PageCount() - 1);
        QElapsedTimer t;
        t.start();
        w->Run();
        WaitUntil([&] { return w->ThreadFinished && w->ProgressFrame->PendingLineCount() == 0; });
        wizard.push_back(mb / (double(t.nsecsElapsed()) / 1e9));
        wizardLines = int(w->ProgressFrame->LogLines().size());
        if (!w->LastRunSucceeded)
            std::fprintf(stderr, "statistics wizard failed\n");
        const TSample s = RunTool(QStringLiteral("/usr/bin/fbstat"),
                                  {QStringLiteral("-a"), QStringLiteral("-user"), qEnvironmentVariable("ISC_USER"),
                                   QStringLiteral("-password"), qEnvironmentVariable("ISC_PASSWORD"),
                                   Host() + QLatin1Char(':') + path});
        tool.push_back(mb / s.Seconds);
        toolLines = s.Lines;
    }
    const double ratio = bench::median(wizard) / std::max(1e-9, bench::median(tool));
    std::printf("statistics wizard          %8.1f MB/s  %6d log lines\n", bench::median(wizard), wizardLines);
    std::printf("statistics fbstat -a       %8.1f MB/s  %6d lines\n", bench::median(tool), toolLines);
    std::printf("wizard / fbstat            %8.2f  (goal >= 0.95) %s\n", ratio, ratio >= 0.95 ? "met" : "MISSED");
    return 0;
}

// The restore wizard with one host, the bench server; registration only frees the database.
class TBenchRestore : public TfmDatabaseRestore {
public:
    QList<TIFHost*> RegisteredHosts() const override { return {Host.get()}; }
    QList<TMetaDatabase*> RegisteredDatabases() const override { return {}; }
    TIFHost* HostOf(TMetaDatabase*) const override { return Host.get(); }
    std::unique_ptr<TIFHost> Host{CreateMetaObject<TIFHost>(nullptr)};
};

// Runs the wizard from its finish page to the end of its log; seconds and the worst stall.
std::pair<double, double> RunWizard(TfmServiceWizard& w)
{
    w.show();
    w.SetActivePage(w.PageCount() - 1);
    bench::TStallMeter meter;
    QElapsedTimer t;
    t.start();
    meter.Start();
    w.Run();
    WaitUntil([&] { return w.ThreadFinished && w.ProgressFrame->PendingLineCount() == 0; });
    const double seconds = double(t.nsecsElapsed()) / 1e9;
    return {seconds, meter.Stop()};
}

int WizardFigure(const QString& path, const QString& folder, int runs)
{
    const double mb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    std::unique_ptr<TIFDatabase> db = BenchDatabase(path);
    const QString service = Host() + QStringLiteral(":service_mgr");
    const QString backupFile = QDir(folder).filePath(QStringLiteral("services_bench_wizard.fbk"));
    const QString restored = QDir(folder).filePath(QStringLiteral("services_bench_wizard.fdb"));
    const QString user = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
    const QString password = qEnvironmentVariable("ISC_PASSWORD");
    const QStringList gbakLogin = {QStringLiteral("-user"), user, QStringLiteral("-password"), password};
    std::vector<double> backupWizard, backupTool, restoreWizard, restoreTool;
    double worst = 0;
    for (int run = 0; run < runs; ++run) {
        QFile::remove(backupFile);
        {
            auto w = std::make_unique<TBenchWizard<TfmDatabaseBackup>>();
            w->AfterConstruction();
            w->SetDatabase(db.get());
            w->edFileName->setText(backupFile);
            w->FileNameEdited = true;
            w->edPassword->setText(password);
            const auto [seconds, stall] = RunWizard(*w);
            if (!w->LastRunSucceeded)
                std::fprintf(stderr, "backup wizard failed\n");
            backupWizard.push_back(mb / seconds);
            worst = std::max(worst, stall);
        }
        QFile::remove(backupFile);
        const TSample b = RunTool(QStringLiteral("/usr/bin/gbak"),
                                  QStringList{QStringLiteral("-b"), QStringLiteral("-se"), service} + gbakLogin +
                                      QStringList{path, backupFile, QStringLiteral("-v")});
        if (!b.Ok)
            std::fprintf(stderr, "gbak backup failed\n");
        backupTool.push_back(mb / b.Seconds);
        {
            TBenchRestore w;
            w.Host->SetName(Host().toUtf8());
            w.Host->SetLogin(user);
            w.Host->SetPassword(password);
            w.AfterConstruction();
            w.RegisterHook = [](TIFDatabase* database) { delete database; };
            w.edSourceName->setText(backupFile);
            w.edFileName->setText(restored);
            const auto [seconds, stall] = RunWizard(w);
            if (!w.LastRunSucceeded)
                std::fprintf(stderr, "restore wizard failed\n");
            restoreWizard.push_back(mb / seconds);
            worst = std::max(worst, stall);
        }
        Drop(restored);
        const TSample r = RunTool(QStringLiteral("/usr/bin/gbak"),
                                  QStringList{QStringLiteral("-c"), QStringLiteral("-se"), service} + gbakLogin +
                                      QStringList{backupFile, restored, QStringLiteral("-v")});
        if (!r.Ok)
            std::fprintf(stderr, "gbak restore failed\n");
        restoreTool.push_back(mb / r.Seconds);
        Drop(restored);
    }
    QFile::remove(backupFile);
    const auto line = [](const char* name, double wizard, double tool) {
        const double ratio = wizard / std::max(1e-9, tool);
        std::printf("%-26s %8.1f MB/s\n", (std::string(name) + " wizard").c_str(), wizard);
        std::printf("%-26s %8.1f MB/s\n", (std::string(name) + " gbak -se -v").c_str(), tool);
        std::printf("%-26s %8.2f  (goal >= 0.95) %s\n", (std::string(name) + " wizard / gbak").c_str(), ratio,
                    ratio >= 0.95 ? "met" : "MISSED");
    };
    std::printf("database %.1f MB, %d runs\n", mb, runs);
    line("backup", bench::median(backupWizard), bench::median(backupTool));
    line("restore", bench::median(restoreWizard), bench::median(restoreTool));
    std::printf("longest event-loop stall   %8.1f ms  (goal < 100) %s\n", worst, worst < 100 ? "met" : "MISSED");
    return 0;
}

int ListsFigure(const QString& basePath, int tables, int runs)
{
    const QString path = basePath + QStringLiteral(".lists.fdb");
    Drop(path);
    {
        TpFIBDatabase db;
        db.SetDBName(Host() + QLatin1Char(':') + path);
        db.SetDBParams({QStringLiteral("USER '%1' PASSWORD '%2'")
                            .arg(qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA")),
                                 qEnvironmentVariable("ISC_PASSWORD")),
                        QStringLiteral("PAGE_SIZE 8192")});
        db.CreateDatabase();
        for (int i = 0; i < tables; ++i)
            db.ExecuteImmediate(QStringLiteral("create table T%1 (ID integer not null primary key, N integer)").arg(i));
        db.Close();
    }
    std::unique_ptr<TIFDatabase> model = BenchDatabase(path);
    const QString sql = QStringLiteral("select rdb$index_name, coalesce(rdb$unique_flag, 0), coalesce(rdb$system_flag, 0) "
                                       "from rdb$indices where coalesce(rdb$system_flag, 0) = 0 "
                                       "order by rdb$relation_name, rdb$index_name");
    std::vector<double> fill, bare, modelRead, stalls;
    int rows = 0;
    for (int run = 0; run < runs; ++run) {
        auto w = std::make_unique<TBenchWizard<TfmIBRebuildIndexWizard>>();
        w->AfterConstruction();
        w->SetDatabase(model.get());
        w->show();
        bench::TStallMeter meter;
        QElapsedTimer t;
        t.start();
        meter.Start();
        w->FillIndexLists();
        WaitUntil([&] { return !w->IsLoading(); });
        stalls.push_back(meter.Stop());
        fill.push_back(bench::ms(t));
        if (!w->Indices->LoadError.isEmpty())
            std::fprintf(stderr, "list failed: %s\n", qPrintable(w->Indices->LoadError));

        // The bare read: attach, query, detach on the calling thread.
        t.restart();
        TpFIBDatabase db;
        db.SetDBName(Host() + QLatin1Char(':') + path);
        db.SetDBParams(Login());
        db.Open();
        TFIBTransaction tr;
        tr.SetDefaultDatabase(&db);
        tr.StartTransaction();
        TFIBQuery q;
        q.SetDatabase(&db);
        q.SetTransaction(&tr);
        q.SetSQLText(sql);
        q.ExecQuery();
        rows = 0;
        while (!q.Eof()) {
            ++rows;
            q.Next();
        }
        q.Close();
        tr.Commit();
        db.Close();
        bare.push_back(bench::ms(t));

        // The model's own read: connect a registered database and read the list.
        t.restart();
        std::unique_ptr<TIFDatabase> copy = BenchDatabase(path);
        copy->RaiseConnectErrors = true;
        copy->Connect();
        int modelRows = 0;
        WithInternalQuery(copy.get(), [&](TFIBQuery& query) {
            query.SetSQLText(sql);
            query.ExecQuery();
            for (; !query.Eof(); query.Next())
                ++modelRows;
            query.Close();
        });
        copy->Disconnect();
        modelRead.push_back(bench::ms(t));
    }
    Drop(path);
    const double ratio = bench::median(fill) / std::max(1e-9, bench::median(modelRead));
    double worst = 0;
    for (double s : stalls)
        worst = std::max(worst, s);
    std::printf("index list of %d tables   %8.1f ms  (%d indices)\n", tables, bench::median(fill), rows);
    std::printf("bare query                 %8.1f ms\n", bench::median(bare));
    std::printf("model read                 %8.1f ms\n", bench::median(modelRead));
    std::printf("list / model read          %8.2f  (goal <= 1.5) %s\n", ratio, ratio <= 1.5 ? "met" : "MISSED");
    std::printf("longest event-loop stall   %8.1f ms  (goal < 100) %s\n", worst, worst < 100 ? "met" : "MISSED");
    return 0;
}

} // namespace

// Runs op, asking it to stop after its first afterLines output lines (none: once it has
// started); the ms from the request to the end of the job, -1 when it never came.
double RunAndStop(TProcessService& op, int afterLines)
{
    QElapsedTimer sinceStop;
    int lines = 0;
    op.OnMessage = [&](TCoreService*, const QString&, int32_t kind) {
        if (afterLines == 0 && kind == smRunStep && !sinceStop.isValid())
            sinceStop.start();
        if (kind == smDetail && ++lines == afterLines)
            sinceStop.start();
    };
    op.OnCheckAbort = [&](TCoreService*, bool& abort) { abort = sinceStop.isValid(); };
    op.Run();
    if (!sinceStop.isValid() || !op.Stopped)
        return -1;
    return double(sinceStop.nsecsElapsed()) / 1e6;
}

int StopFigures(const QString& path, const QString& folder, int runs)
{
    const QString bin = QStringLiteral("/usr/bin");
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("Bench");
    db->SetHost(Host().toUtf8());
    db->SetName(path.toUtf8());
    const QString backupFile = QDir(folder).filePath(QStringLiteral("services_bench_stop.fbk"));
    const QString restored = QDir(folder).filePath(QStringLiteral("services_bench_stop.fdb"));
    {
        TIFBackupService full;
        full.SetDatabase(db.get());
        full.SetParams(Login());
        full.SetBackupFile({backupFile});
        full.Run();
        if (!full.Success)
            throw std::runtime_error("the backup to restore from failed");
    }
    std::map<std::string, std::vector<double>> figures;
    bool met = true;
    for (int run = 0; run < runs; ++run) {
        for (const bool utility : {false, true}) {
            const QString file = QDir(folder).filePath(QStringLiteral("services_bench_stopped.fbk"));
            TIFBackupService backup;
            backup.SetDatabase(db.get());
            backup.SetParams(Login());
            backup.SetBinDirectory(bin);
            backup.UseLocalUtility = utility;
            backup.UseServiceManager = utility;
            backup.SetBackupFile({file});
            // The services API delivers its lines in blocks: it is stopped once it has started.
            figures[utility ? "backup gbak -se" : "backup services API"].push_back(RunAndStop(backup, utility ? 2 : 0));
            QFile::remove(file);
        }
        for (const bool utility : {false, true}) {
            TIFRestoreService restore;
            restore.SetDatabase(db.get());
            restore.SetParams(Login());
            restore.SetBinDirectory(bin);
            restore.UseLocalUtility = utility;
            restore.SetBackupFile({backupFile});
            restore.SetDatabaseName({restored});
            figures[utility ? "restore gbak" : "restore fed from here"].push_back(RunAndStop(restore, utility ? 4 : 3));
            Drop(restored);
        }
        {
            const QString file = QDir(folder).filePath(QStringLiteral("services_bench_stopped.nbk"));
            TFBIncrementalBackupService nbackup;
            nbackup.SetDatabase(db.get());
            nbackup.SetBinDirectory(bin);
            nbackup.UserName = qEnvironmentVariable("ISC_USER", QStringLiteral("SYSDBA"));
            nbackup.Password = qEnvironmentVariable("ISC_PASSWORD");
            nbackup.Level = 0;
            nbackup.BackupFile = file;
            figures["nbackup"].push_back(RunAndStop(nbackup, 1));
            QFile::remove(file);
        }
    }
    QFile::remove(backupFile);
    for (const auto& [name, list] : figures) {
        const bool missed = std::any_of(list.begin(), list.end(), [](double ms) { return ms < 0; });
        const double ms = bench::median(list);
        met = met && !missed && ms <= 2000;
        std::printf("stop %-22s %8.0f ms (median of %d; goal <= 2000)%s\n", name.c_str(), ms, int(list.size()),
                    missed ? ", a run ended unstopped" : "");
    }
    std::printf("stop goals: %s\n", met ? "met" : "missed");
    return 0;
}

// Backup and restore through the services API against gbak -se, in alternating rounds.
int ApiFigures(const QString& path, const QString& folder, int runs)
{
    const double mb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    const QString gbak = QStringLiteral("/usr/bin/gbak");
    const QString service = Host() + QStringLiteral(":service_mgr");
    const QString backupFile = QDir(folder).filePath(QStringLiteral("services_bench_api.fbk"));
    const QString restored = QDir(folder).filePath(QStringLiteral("services_bench_api.fdb"));
    std::unique_ptr<TIFDatabase> db = BenchDatabase(path);
    std::map<std::string, std::vector<double>> rates;
    auto add = [&](const char* name, const TSample& s) {
        if (!s.Ok)
            std::fprintf(stderr, "%s failed\n", name);
        rates[name].push_back(s.Seconds > 0 ? mb / s.Seconds : 0);
    };
    for (int run = 0; run < runs; ++run) {
        QFile::remove(backupFile);
        {
            TIFBackupService backup;
            backup.SetDatabase(db.get());
            backup.SetParams(Login());
            backup.SetBackupFile({backupFile});
            add("backup services API", RunOperation(backup));
        }
        QFile::remove(backupFile);
        add("backup gbak -b -se", RunTool(gbak, {QStringLiteral("-b"), QStringLiteral("-se"), service, path,
                                                  backupFile, QStringLiteral("-v")}));
        for (const bool fed : {true, false}) {
            TIFRestoreService restore;
            restore.SetDatabase(db.get());
            restore.SetParams(Login());
            restore.FeedReadableFile = fed;
            restore.SetBackupFile({backupFile});
            restore.SetDatabaseName({restored});
            if (restore.FeedsStdin() != fed)
                std::fprintf(stderr, "the restore is %sfed from here\n", fed ? "not " : "");
            add(fed ? "restore services API" : "restore server reads", RunOperation(restore));
            Drop(restored);
            add("restore gbak -c -se", RunTool(gbak, {QStringLiteral("-c"), QStringLiteral("-se"), service,
                                                       backupFile, restored, QStringLiteral("-v")}));
            Drop(restored);
            if (!fed)
                continue;
            // The server's own client feeding the same stdin: what that way of feeding allows.
            add("restore fbsvcmgr stdin",
                RunTool(QStringLiteral("/usr/bin/fbsvcmgr"),
                        {service, QStringLiteral("action_restore"), QStringLiteral("bkp_file"),
                         QStringLiteral("stdin"), QStringLiteral("dbname"), restored,
                         QStringLiteral("verbose")},
                        backupFile));
            Drop(restored);
        }
    }
    QFile::remove(backupFile);
    std::printf("database %.1f MB, %d runs\n", mb, runs);
    for (const auto& [name, list] : rates)
        std::printf("%-26s %8.1f MB/s\n", name.c_str(), bench::median(list));
    const auto ratio = [&](const char* ours, const char* reference, bool goal) {
        const double r = bench::median(rates[ours]) / std::max(1e-9, bench::median(rates[reference]));
        std::printf("%-22s / %-20s %5.2fx", ours, reference, r);
        if (goal)
            std::printf("  goal >= 0.95: %s\n", r >= 0.95 ? "met" : "not met");
        else
            std::printf("  (no goal: a Stop waits for the server's end)\n");
    };
    ratio("backup services API", "backup gbak -b -se", true);
    ratio("restore services API", "restore gbak -c -se", true);
    ratio("restore server reads", "restore gbak -c -se", false);
    // Each block of a fed restore costs the server a round trip, whoever feeds it.
    const double floor = bench::median(rates["restore services API"]) /
                         std::max(1e-9, bench::median(rates["restore fbsvcmgr stdin"]));
    std::printf("%-22s / %-20s %5.2fx  (fbsvcmgr over stdin / gbak -c -se: %.2fx)\n",
                "restore services API", "restore fbsvcmgr stdin", floor,
                bench::median(rates["restore fbsvcmgr stdin"]) /
                    std::max(1e-9, bench::median(rates["restore gbak -c -se"])));
    return 0;
}

int main(int argc, char** argv)
{
    bool gui = false;
    for (int i = 1; i < argc; ++i)
        gui = gui || QByteArray(argv[i]) == "--stats" || QByteArray(argv[i]) == "--lists" ||
              QByteArray(argv[i]) == "--wizard";
    std::unique_ptr<QCoreApplication> app(gui ? new QApplication(argc, argv) : new QCoreApplication(argc, argv));
    if (argc < 3) {
        std::fprintf(stderr, "usage: services_bench <database path> <folder> [--create MB] [--runs N]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    int create = 0;
    int runs = 3;
    bool stats = false;
    bool stop = false;
    bool wizard = false;
    bool api = false;
    int lists = 0;
    for (int i = 3; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--stats")
            stats = true;
        else if (a == "--stop")
            stop = true;
        else if (a == "--wizard")
            wizard = true;
        else if (a == "--api")
            api = true;
        else if (a == "--lists")
            lists = (i + 1 < argc && argv[i + 1][0] != '-') ? atoi(argv[++i]) : 2000;
        else if (a == "--create")
            create = (i + 1 < argc && argv[i + 1][0] != '-') ? atoi(argv[++i]) : 1024;
        else if (a == "--runs" && i + 1 < argc)
            runs = std::max(1, atoi(argv[++i]));
    }
    try {
        if (create > 0)
            Create(path, create);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "create failed: %s\n", e.what());
        return 1;
    }
    // One figure of its own, its failure reported.
    const auto figure = [](const std::function<int()>& run) {
        try {
            return run();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "failed: %s\n", e.what());
            return 1;
        }
    };
    if (stop)
        return figure([&] { return StopFigures(path, folder, runs); });
    if (wizard)
        return figure([&] { return WizardFigure(path, folder, runs); });
    if (api)
        return figure([&] { return ApiFigures(path, folder, runs); });
    if (stats || lists > 0)
        return figure([&] {
            if (stats)
                StatsFigure(path, runs);
            if (lists > 0)
                ListsFigure(path, lists, runs);
            return 0;
        });
    const double mb = double(QFileInfo(path).size()) / (1024.0 * 1024.0);
    const QString bin = QStringLiteral("/usr/bin");
    const QString service = Host() + QStringLiteral(":service_mgr");
    const QString backupFile = QDir(folder).filePath(QStringLiteral("services_bench.fbk"));
    const QString restored = QDir(folder).filePath(QStringLiteral("services_bench_restored.fdb"));

    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("Bench");
    db->SetHost(Host().toUtf8());
    db->SetName(path.toUtf8());
    std::map<std::string, std::vector<TSample>> samples;
    auto add = [&](const char* name, const TSample& s) {
        if (!s.Ok)
            std::fprintf(stderr, "%s failed\n", name);
        samples[name].push_back(s);
    };
    for (int run = 0; run < runs; ++run) {
        for (const bool utility : {false, true}) {
            TIFBackupService backup;
            backup.SetDatabase(db.get());
            backup.SetParams(Login());
            backup.SetBinDirectory(bin);
            backup.UseLocalUtility = utility;
            backup.UseServiceManager = true;
            backup.SetBackupFile({backupFile});
            add(utility ? "backup utility" : "backup services API", RunOperation(backup));
            QFile::remove(backupFile);
            add("backup gbak", RunTool(bin + QStringLiteral("/gbak"),
                                       {QStringLiteral("-b"), QStringLiteral("-se"), service, path,
                                        backupFile, QStringLiteral("-v")}));
        }
        for (const bool utility : {false, true}) {
            TIFRestoreService restore;
            restore.SetDatabase(db.get());
            restore.SetParams(Login());
            restore.SetBinDirectory(bin);
            restore.UseLocalUtility = utility;
            restore.UseServiceManager = true;
            restore.SetBackupFile({backupFile});
            restore.SetDatabaseName({restored});
            add(utility ? "restore utility" : "restore services API", RunOperation(restore));
            Drop(restored);
            add("restore gbak", RunTool(bin + QStringLiteral("/gbak"),
                                        {QStringLiteral("-c"), QStringLiteral("-se"), service,
                                         backupFile, restored, QStringLiteral("-v")}));
            Drop(restored);
        }
        // gbak reading the file here and restoring through the client: the restore a user runs
        // without the service manager.
        add("restore gbak client", RunTool(bin + QStringLiteral("/gbak"),
                                           {QStringLiteral("-c"), backupFile,
                                            Host() + QLatin1Char(':') + restored, QStringLiteral("-v")}));
        Drop(restored);
        for (const bool utility : {false, true}) {
            TIFStatisticalService stats;
            stats.SetDatabase(db.get());
            stats.SetParams(Login());
            stats.SetBinDirectory(bin);
            stats.UseLocalUtility = utility;
            stats.SetOptions((1u << 0) | (1u << 3) | (1u << 5)); // -data -index -r: gstat -a -r
            add(utility ? "statistics utility" : "statistics services API", RunOperation(stats));
            add("statistics fbstat",
                RunTool(bin + QStringLiteral("/fbstat"), {path, QStringLiteral("-a"), QStringLiteral("-r")}));
        }
    }
    QFile::remove(backupFile);
    std::printf("database %.1f MB, %d runs\n", mb, runs);
    for (const auto& [name, list] : samples) {
        std::vector<double> rates;
        for (const TSample& s : list)
            rates.push_back(s.Seconds > 0 ? mb / s.Seconds : 0);
        std::printf("%-26s %8.1f MB/s  %6d lines\n", name.c_str(), bench::median(rates),
                    list.empty() ? 0 : list.back().Lines);
    }
    auto rate = [&](const char* name) {
        std::vector<double> rates;
        for (const TSample& s : samples[name])
            rates.push_back(s.Seconds > 0 ? mb / s.Seconds : 0);
        return bench::median(rates);
    };
    // The restore services API is fed from this computer through the service's standard input.
    // The server takes one data item of under 64 KB per request, so it trails a server reading
    // its own file; the goal is set against gbak restoring from this computer.
    const struct {
        const char* Ours;
        const char* Reference;
        bool Goal;
    } pairs[] = {
        {"backup services API", "backup gbak", true},
        {"backup utility", "backup gbak", true},
        {"restore services API", "restore gbak client", true},
        {"restore services API", "restore gbak", false},
        {"restore utility", "restore gbak", true},
        {"statistics services API", "statistics fbstat", true},
        {"statistics utility", "statistics fbstat", true},
    };
    for (const auto& pair : pairs) {
        const double ratio = rate(pair.Reference) > 0 ? rate(pair.Ours) / rate(pair.Reference) : 0;
        if (pair.Goal)
            std::printf("%-24s / %-20s %5.2fx  goal >= 0.95: %s\n", pair.Ours, pair.Reference, ratio,
                        ratio >= 0.95 ? "met" : "not met");
        else
            std::printf("%-24s / %-20s %5.2fx  (no goal: the server reads its own file)\n", pair.Ours,
                        pair.Reference, ratio);
    }
    return 0;
}
