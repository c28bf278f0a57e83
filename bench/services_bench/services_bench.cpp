// Service operations against the server's own utility: backup, restore and
// statistics through the services API and through the local utility, each
// alternated with the utility run by hand, as MB/s medians and log line counts.
//
//   services_bench <database path> <folder> [--create MB] [--runs N]
//
// The server is HARLOCK_TEST_FB_HOST (default localhost), the login ISC_USER and
// ISC_PASSWORD, the utilities those of /usr/bin. With --create the database is
// made first (integer, text and BLOB columns with indices, about MB megabytes,
// default 1024). The folder takes the backups and restored copies; the server
// must be able to write it.

#include "bench/common/BenchTiming.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/services/IFBackupServices.h"
#include "ibmodel/services/IFMaintenanceServices.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibTransaction.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>
#include <functional>
#include <map>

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

TSample RunTool(const QString& program, const QStringList& args)
{
    TSample s;
    QProcess p;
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

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: services_bench <database path> <folder> [--create MB] [--runs N]\n");
        return 2;
    }
    const QString path = QString::fromLocal8Bit(argv[1]);
    const QString folder = QString::fromLocal8Bit(argv[2]);
    int create = 0;
    int runs = 3;
    for (int i = 3; i < argc; ++i) {
        const QByteArray a = argv[i];
        if (a == "--create")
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
    return 0;
}
