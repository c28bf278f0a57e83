// script_bench DB ROWS [MB]: a ROWS-row INSERT script into EXEC_BENCH (exec_bench's
// table and literals), the table recreated before each run. Prints, best of three,
// rows/s of `isql-fb -i` on the file and of the script executor from the file and
// over the parsed text, fast path on and off, and the ratios to isql. With MB, the
// peak resident size of from-file runs of MB and MB/10 megabytes (a temporary table,
// COMMIT every 10,000 rows), each run in a child process.
// Goals: fast path at least 10x isql from file and from text, path off at least
// 1.5x isql, the larger run within 32 MB of the smaller; with --strict (first
// argument) a missed goal exits 1.
#include "bench/common/BenchDb.h"
#include "bench/common/ScriptBenchData.h"
#include "script/IBScript.h"
#include "script/ScriptRunRepository.h"
#include "script/ScriptThreads.h"
#include "sqlparse/script/IBParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace harlock;

namespace {

using bench::CountRows;
using bench::InsertLine;
using bench::RecreateTable;
using bench::ScriptRunSettings;
using bench::WriteScript;

// A script of about mb megabytes into the temporary table, COMMIT every 10,000 rows.
void WriteBigScript(const QString& path, long mb)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the script");
    const qint64 limit = qint64(mb) * 1024 * 1024;
    QByteArray chunk;
    for (long i = 0; f.size() + chunk.size() < limit; ++i) {
        chunk += InsertLine(i, "SCRIPT_BENCH_TMP");
        if (i % 10000 == 9999)
            chunk += "commit;\n";
        if (chunk.size() > (1 << 20)) {
            bench::WriteAll(f, chunk);
            chunk.clear();
        }
    }
    bench::WriteAll(f, chunk);
    bench::WriteAll(f, "commit;\n");
    bench::CloseScript(f);
}

// One executor run; from the file, or over the text parsed in another thread.
double RunExecutor(const QString& dbName, const QString& file, bool fromFile, bool fast,
                   QString* failure)
{
    TScriptRunRepository repository;
    TScriptRunDatabase* database = repository.AddRegisteredDatabase(ScriptRunSettings(dbName));
    TIBScript script;
    script.OwnRepository = &repository;
    script.FastPath = fast;
    script.Options = bsoAutostart | bsoAutoConnect;
    script.SetDatabase(database);
    script.OnError = [failure](TBaseScript*, TBaseStatement*, bool& stop, const Exception& e) {
        if (failure && failure->isEmpty())
            *failure = e.Message();
        stop = true;
    };
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read the script");
    QElapsedTimer timer;
    timer.start();
    if (fromFile) {
        script.Run(&f, nullptr);
    } else {
        const QString text = QString::fromUtf8(f.readAll());
        timer.restart();
        // The parse thread publishes statements while the executor runs them.
        TParserThread parse(nullptr);
        parse.ProgressMessages = false;
        parse.StartParse(text);
        script.Parser = parse.Parser();
        script.RunParsed(-1, 0, TBaseScript::rmAll, nullptr);
        parse.Finish();
    }
    return double(timer.nsecsElapsed()) / 1e9;
}

double RunIsql(const QString& dbName, const QString& file)
{
    QProcess isql;
    isql.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    QElapsedTimer timer;
    timer.start();
    // The login reaches isql through ISC_USER and ISC_PASSWORD in its environment.
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-ch"),
                                           QStringLiteral("UTF8"), QStringLiteral("-i"), file,
                                           dbName});
    if (!isql.waitForFinished(-1) || isql.exitCode() != 0)
        throw std::runtime_error("isql-fb failed: " + isql.readAllStandardOutput().toStdString());
    return double(timer.nsecsElapsed()) / 1e9;
}

long PeakKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// The peak resident size (MB) of a child that runs the file; the child reports its own.
double ChildPeak(const QString& self, const QString& dbName, const QString& file)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(self, {QStringLiteral("--file"), dbName, file});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        throw std::runtime_error("the child run failed");
    const QList<QByteArray> lines = child.readAllStandardOutput().trimmed().split('\n');
    for (const QByteArray& line : lines)
        if (line.startsWith("peak-kb "))
            return line.mid(8).toDouble() / 1024.0;
    throw std::runtime_error("the child reported no peak");
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc == 4 && QByteArray(argv[1]) == "--file") {
        QString failure;
        const QString file = QString::fromLocal8Bit(argv[3]);
        const double seconds =
            RunExecutor(QString::fromLocal8Bit(argv[2]), file, true, true, &failure);
        if (!failure.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(failure));
            return 1;
        }
        std::fprintf(stderr, "  %s: %.1f MB/s\n", qPrintable(QFileInfo(file).fileName()),
                     double(QFileInfo(file).size()) / 1048576.0 / seconds);
        std::printf("peak-kb %ld\n", PeakKb());
        return 0;
    }
    bool strict = false;
    if (argc > 1 && QByteArray(argv[1]) == "--strict") {
        strict = true;
        --argc;
        ++argv;
    }
    if (argc < 3) {
        std::fprintf(stderr, "usage: script_bench [--strict] DB ROWS [MB]\n");
        return 2;
    }
    const QString dbName = QString::fromLocal8Bit(argv[1]);
    const long rows = std::atol(argv[2]);
    const long mb = argc > 3 ? std::atol(argv[3]) : 0;
    bool met = true;
    try {
        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("inserts.sql"));
        WriteScript(script, rows);
        auto best = [&](const char* what, const std::function<double()>& run) {
            double fastest = 1e30;
            for (int i = 0; i < 3; ++i) {
                RecreateTable(dbName);
                fastest = std::min(fastest, run());
                if (CountRows(dbName) != rows)
                    throw std::runtime_error(std::string(what) + ": wrong row count");
            }
            std::printf("%s rows/s: %.0f\n", what, double(rows) / fastest);
            std::fflush(stdout);
            return fastest;
        };
        auto executor = [&](bool fromFile, bool fast) {
            return [&, fromFile, fast] {
                QString failure;
                const double t = RunExecutor(dbName, script, fromFile, fast, &failure);
                if (!failure.isEmpty())
                    throw std::runtime_error(failure.toStdString());
                return t;
            };
        };
        std::printf("rows: %ld\n", rows);
        const double isql = best("isql-fb -i", [&] { return RunIsql(dbName, script); });
        const double file = best("executor from file", executor(true, true));
        const double text = best("executor over text", executor(false, true));
        const double fileOff = best("executor from file, path off", executor(true, false));
        const double textOff = best("executor over text, path off", executor(false, false));
        std::printf("ratio from file: %.2f\nratio over text: %.2f\n", isql / file, isql / text);
        std::printf("ratio path off from file: %.2f\nratio path off over text: %.2f\n",
                    isql / fileOff, isql / textOff);
        met = isql / file >= 10 && isql / text >= 10 && isql / fileOff >= 1.5 &&
              isql / textOff >= 1.5;
        if (mb > 0) {
            const QString small = dir.filePath(QStringLiteral("small.sql"));
            const QString large = dir.filePath(QStringLiteral("large.sql"));
            WriteBigScript(small, std::max(1L, mb / 10));
            WriteBigScript(large, mb);
            const QString self = QCoreApplication::applicationFilePath();
            const double smallPeak = ChildPeak(self, dbName, small);
            QFile::remove(small);
            const double largePeak = ChildPeak(self, dbName, large);
            QFile::remove(large);
            std::printf("peak RSS %ld MB file: %.1f MB\npeak RSS %ld MB file: %.1f MB\n",
                        std::max(1L, mb / 10), smallPeak, mb, largePeak);
            std::printf("peak RSS growth: %.1f MB\n", largePeak - smallPeak);
            met = met && largePeak - smallPeak <= 32;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    std::printf("goals: %s\n", met ? "met" : "missed");
    return met || !strict ? 0 : 1;
}
