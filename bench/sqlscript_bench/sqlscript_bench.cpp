// sqlscript_bench [--strict] DB ROWS: exports ROWS rows of fetch_bench's 10-column table
// (FETCH_BENCH10) through the Export as SQL Script worker, without a window, as an
// InterBase/Firebird script, and in the same run times isql-fb writing the same rows to a
// file (OUTPUT, then SELECT). Prints rows/s of both, their ratio, and the export's peak RSS
// at ROWS and ROWS/10 (each export runs in a child process of its own). Goals at 1,000,000
// rows: at least 0.8x isql's rate, peak RSS within 32 MB of that at ROWS/10; with --strict a
// missed goal fails the run. The login comes from ISC_USER and ISC_PASSWORD.
#include "bench/common/BenchRegistration.h"
#include "bench/common/FetchBench10.h"
#include "ddl/TargetDialects.h"
#include "reports/sqlscript/ExportSQLScriptRun.h"
#include "shell/wizards/ProgressFm.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

using namespace harlock;
using namespace harlock::bench;

namespace {

constexpr double kGoalRatio = 0.8;
constexpr double kRssGoalMB = 32.0;
constexpr int kIsqlRuns = 3;

double peakRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// The child: one export, then "seconds rows rss" on stdout.
int runChild(const QString& connection, int64_t rows, const QString& file)
{
    std::unique_ptr<TIFDatabase> db = registration(connection);
    db->SetAlias("Bench");
    db->ClearModifications(false);
    TSQLScriptRunChoices c;
    c.Dialect = tdcInterBase;
    c.ScriptFileName = file;
    c.SourceTableName = kTable;
    c.SourcePath = kTable;
    c.DestName = kTable;
    c.SourceSQL = QStringLiteral("select first %1 * from FETCH_BENCH10").arg(rows);
    c.Charset = ctUtf8;
    c.ExtractBlobs = true;
    c.RecordsInBlock = 500;
    TExportSQLScriptRun run;
    QString failure;
    run.Post = [&failure](int32_t code, intptr_t, const QString& text) {
        if (code == pmError)
            failure = text;
    };
    QElapsedTimer timer;
    timer.start();
    const bool ended = run.Run(db.get(), nullptr, c);
    const double secs = double(timer.nsecsElapsed()) / 1e9;
    if (!ended) {
        std::fprintf(stderr, "%s\n", qPrintable(failure));
        return 1;
    }
    std::printf("%.6f %lld %.1f\n", secs, static_cast<long long>(run.RecordsWritten()), peakRssMB());
    return 0;
}

struct TChildResult {
    double Seconds = 0;
    int64_t Rows = 0;
    double RssMB = 0;
};

bool runExport(const QString& connection, int64_t rows, const QString& folder, TChildResult& result)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), connection, QString::number(rows),
                 QDir(folder).filePath(QStringLiteral("export.sql"))});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return false;
    const QStringList parts = QString::fromLocal8Bit(child.readAllStandardOutput()).simplified().split(' ');
    if (parts.size() != 3)
        return false;
    result.Seconds = parts[0].toDouble();
    result.Rows = parts[1].toLongLong();
    result.RssMB = parts[2].toDouble();
    return true;
}

// isql-fb writing the rows to a file; the fastest of a few runs in seconds (< 0 on failure).
double isqlSeconds(const QString& connection, int64_t rows, const QString& folder)
{
    const QString isql = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (isql.isEmpty())
        return -1;
    const QString input = QDir(folder).filePath(QStringLiteral("isql.in"));
    const QString output = QDir(folder).filePath(QStringLiteral("isql.out"));
    QFile in(input);
    if (!in.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return -1;
    in.write(QStringLiteral("OUTPUT %1;\nSELECT FIRST %2 * FROM FETCH_BENCH10;\nOUTPUT;\n")
                 .arg(output)
                 .arg(rows)
                 .toUtf8());
    in.close();
    double best = 1e300;
    for (int run = 0; run < kIsqlRuns; ++run) {
        QProcess process;
        QElapsedTimer timer;
        timer.start();
        process.start(isql, {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-i"),
                             input, connection});
        if (!process.waitForFinished(-1) || process.exitCode() != 0)
            return -1;
        best = std::min(best, double(timer.nsecsElapsed()) / 1e9);
    }
    return best;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 4 && args[0] == QLatin1String("--child")) {
        try {
            return runChild(args[1], args[2].toLongLong(), args[3]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    bool strict = false;
    if (!args.isEmpty() && args[0] == QLatin1String("--strict")) {
        strict = true;
        args.removeFirst();
    }
    if (args.size() != 2) {
        std::fprintf(stderr, "usage: sqlscript_bench [--strict] DB ROWS\n");
        return 2;
    }
    const QString connection = args[0];
    const int64_t rows = args[1].toLongLong();
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    bool met = true;
    try {
        {
            TpFIBDatabase db;
            openOrCreate(db, connection);
            prepareTable(db, rows);
            db.Close();
        }
        const double isql = isqlSeconds(connection, rows, folder.path());
        if (isql <= 0) {
            std::fprintf(stderr, "isql-fb failed\n");
            return 1;
        }
        TChildResult full, tenth;
        if (!runExport(connection, rows, folder.path(), full) ||
            !runExport(connection, std::max<int64_t>(1, rows / 10), folder.path(), tenth)) {
            std::fprintf(stderr, "the export failed\n");
            return 1;
        }
        const double isqlRate = double(rows) / isql;
        const double rate = double(full.Rows) / full.Seconds;
        const double ratio = rate / isqlRate;
        std::printf("rows: %lld\n", static_cast<long long>(full.Rows));
        std::printf("isql-fb rows/s: %.0f\n", isqlRate);
        std::printf("export rows/s: %.0f\n", rate);
        std::printf("ratio: %.3f\n", ratio);
        std::printf("peak RSS MB at %lld rows: %.1f\n", static_cast<long long>(rows), full.RssMB);
        std::printf("peak RSS MB at %lld rows: %.1f\n", static_cast<long long>(std::max<int64_t>(1, rows / 10)),
                    tenth.RssMB);
        const bool fast = ratio >= kGoalRatio;
        const bool flat = full.RssMB - tenth.RssMB <= kRssGoalMB;
        std::printf("goal %.1fx isql: %s\n", kGoalRatio, fast ? "met" : "missed");
        std::printf("goal RSS within %.0f MB: %s\n", kRssGoalMB, flat ? "met" : "missed");
        met = fast && flat;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return met || !strict ? 0 : 1;
}
