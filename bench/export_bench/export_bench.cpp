// export_bench [--strict] DB ROWS FORMAT...: exports ROWS rows of fetch_bench's
// 10-column table (FETCH_BENCH10) through the forward cursor as each FORMAT (csv, txt,
// dif, sylk, sql, dbf, pdf, html, rtf, xlsx, docx, ods, odt), and in the same run times the bare isc_dsql_fetch loop over the
// same rows. Prints rows/s of both, their ratio (the median of three runs, each beside a
// bare loop of its own), and each format's peak RSS at ROWS and ROWS/10 (each export runs
// in a child process of its own; the export reads rows ahead, as the export worker does).
// Goals at 1,000,000 rows: CSV at 0.7x the bare fetch or better, SQL, DBF, PDF, HTML (in
// page files of 10,000 rows) and RTF at 0.35x, each with its peak RSS within 16 MB of
// that at ROWS/10; PDF, HTML and RTF also within 32 MB of the CSV export's peak when CSV
// runs too. The Excel 97-2003 workbook (xls) is timed at 65,000 rows (one sheet), goal
// 0.35x; its peak RSS at ROWS is printed beside the size of its shared-string table, which
// grows with the distinct texts as the format requires. XLSX goal 0.175x; XLSX and DOCX
// each with its peak RSS within 16 MB of that at ROWS/10 and within 32 MB of the CSV
// export's peak, and no package folder left in the temporary folder. ODS goal 0.175x,
// DOCX 0.15x; ODS and ODT with the same RSS and folder goals as XLSX and DOCX. Each ratio
// is printed beside its goal. With --strict a missed goal fails the run.
#include "bench/common/BenchTiming.h"
#include "bench/common/FetchBench10.h"
#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4DBF.h"
#include "exportkit/Halvane4Docx.h"
#include "exportkit/Halvane4HTML.h"
#include "exportkit/Halvane4ODS.h"
#include "exportkit/Halvane4ODT.h"
#include "exportkit/Halvane4PDF.h"
#include "exportkit/Halvane4RTF.h"
#include "exportkit/Halvane4SQL.h"
#include "exportkit/Halvane4XLS.h"
#include "exportkit/Halvane4Xlsx.h"
#include "platform/db/FibCursor.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>

using namespace harlock;
using namespace harlock::bench;

namespace {

constexpr double kCsvGoalRatio = 0.7;
constexpr double kScriptGoalRatio = 0.35;
constexpr double kRssGoalMB = 16.0;
constexpr double kXlsGoalRatio = 0.35;
constexpr int64_t kXlsTimedRows = 65000;

bool isXls(const QString& name)
{
    return name.compare(QLatin1String("xls"), Qt::CaseInsensitive) == 0;
}

constexpr double kRssOverCsvGoalMB = 32.0;
constexpr double kXlsxGoalRatio = 0.175;
constexpr double kOdsGoalRatio = 0.175;
constexpr double kDocxGoalRatio = 0.15;

bool isPackage(const QString& name)
{
    for (const char* f : {"xlsx", "docx", "ods", "odt"})
        if (name.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The package folders (braced names) in the temporary folder.
int packageFolders()
{
    return int(QDir::temp().entryList({QStringLiteral("{*}")}, QDir::Dirs).size());
}
constexpr int kHtmlPageRows = 10000;

bool isDocument(const QString& name)
{
    for (const char* f : {"pdf", "html", "rtf"})
        if (name.compare(QLatin1String(f), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool isScriptOrTable(const QString& name)
{
    return name.compare(QLatin1String("sql"), Qt::CaseInsensitive) == 0 ||
           name.compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0 || isDocument(name);
}

// The goal ratio of a format; 0 when it has none.
double goalRatio(const QString& name)
{
    if (name.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
        return kCsvGoalRatio;
    if (isXls(name))
        return kXlsGoalRatio;
    if (name.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0)
        return kXlsxGoalRatio;
    if (name.compare(QLatin1String("ods"), Qt::CaseInsensitive) == 0)
        return kOdsGoalRatio;
    if (name.compare(QLatin1String("docx"), Qt::CaseInsensitive) == 0)
        return kDocxGoalRatio;
    return isScriptOrTable(name) ? kScriptGoalRatio : 0.0;
}

bool formatType(const QString& name, THalvane4ASCII::THalvaneASCIIType& type)
{
    static const std::map<QString, THalvane4ASCII::THalvaneASCIIType> kTypes{
        {QStringLiteral("txt"), THalvane4ASCII::etTXT},
        {QStringLiteral("csv"), THalvane4ASCII::etCSV},
        {QStringLiteral("dif"), THalvane4ASCII::etDIF},
        {QStringLiteral("sylk"), THalvane4ASCII::etSYLK}};
    const auto it = kTypes.find(name.toLower());
    if (it == kTypes.end())
        return false;
    type = it->second;
    return true;
}

double peakRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0; // kilobytes on Linux
}

// The child: one export (or, for "cursor", the forward cursor's rows alone), then
// "seconds rows rss" on stdout.
int runChild(const QString& dbName, int64_t rows, const QString& format, const QString& file)
{
    THalvane4ASCII::THalvaneASCIIType type{};
    const bool cursorOnly = format == QLatin1String("cursor");
    if (!cursorOnly && !isScriptOrTable(format) && !isXls(format) && !isPackage(format) && !formatType(format, type))
        return 2;
    const int foldersBefore = packageFolders();
    TpFIBDatabase db;
    openOrCreate(db, dbName);
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.SetTRParams({QStringLiteral("read"), QStringLiteral("concurrency")});
    tr.StartTransaction();
    TFibCursor cursor;
    cursor.SetDatabase(&db);
    cursor.SetTransaction(&tr);
    cursor.SetSQL({QStringLiteral("select first %1 * from FETCH_BENCH10").arg(rows)});
    // As the export worker reads: the next rows are fetched while these are written.
    cursor.SetReadAhead(!cursorOnly);
    std::unique_ptr<THalvane4Text> component;
    if (format.compare(QLatin1String("sql"), Qt::CaseInsensitive) == 0) {
        auto script = std::make_unique<THalvane4SQL>();
        script->SetCustomScriptType(THalvane4SQL::qstIB);
        script->SetTableName(QStringLiteral("FETCH_BENCH10"));
        script->SetCommitRecCount(10000);
        component = std::move(script);
    } else if (format.compare(QLatin1String("dbf"), Qt::CaseInsensitive) == 0) {
        component = std::make_unique<THalvane4DBF>();
    } else if (isXls(format)) {
        component = std::make_unique<THalvane4XLS>();
    } else if (format.compare(QLatin1String("xlsx"), Qt::CaseInsensitive) == 0) {
        component = std::make_unique<THalvane4Xlsx>();
    } else if (format.compare(QLatin1String("docx"), Qt::CaseInsensitive) == 0) {
        component = std::make_unique<THalvane4Docx>();
    } else if (format.compare(QLatin1String("ods"), Qt::CaseInsensitive) == 0) {
        component = std::make_unique<THalvane4ODS>();
    } else if (format.compare(QLatin1String("odt"), Qt::CaseInsensitive) == 0) {
        component = std::make_unique<THalvane4ODT>();
    } else if (format.compare(QLatin1String("pdf"), Qt::CaseInsensitive) == 0) {
        component = std::make_unique<THalvane4PDF>();
    } else if (format.compare(QLatin1String("html"), Qt::CaseInsensitive) == 0) {
        auto html = std::make_unique<THalvane4HTML>();
        html->SetMaxRecords(kHtmlPageRows);
        component = std::move(html);
    } else if (format.compare(QLatin1String("rtf"), Qt::CaseInsensitive) == 0) {
        component = std::make_unique<THalvane4RTF>();
    } else {
        auto text = std::make_unique<THalvane4ASCII>();
        text->SetExportType(type);
        text->SetAutoCalcColWidth(false);
        component = std::move(text);
    }
    component->SetDataSet(&cursor);
    component->SetFileName(file);
    int64_t exported = 0;
    component->OnExportedRecord = [&](THalvane4*, int) { ++exported; };
    QElapsedTimer timer;
    timer.start();
    cursor.Open();
    if (cursorOnly) {
        for (; !cursor.Eof(); cursor.Next())
            ++exported;
    } else {
        component->Execute();
    }
    const double secs = double(timer.nsecsElapsed()) / 1e9;
    cursor.Close();
    tr.Commit();
    db.Close();
    double sstMB = 0;
    if (auto* xls = qobject_cast<THalvane4XLS*>(component.get()))
        sstMB = double(xls->SharedStringMemory()) / (1024.0 * 1024.0);
    std::printf("%.6f %lld %.1f %.1f %d\n", secs, static_cast<long long>(exported), peakRssMB(), sstMB,
                packageFolders() - foldersBefore);
    return 0;
}

struct TChildResult {
    double Seconds = 0;
    int64_t Rows = 0;
    double RssMB = 0;
    double SharedStringsMB = 0;
    int FoldersLeft = 0;
};

bool runExport(const QString& dbName, int64_t rows, const QString& format, const QString& folder,
               TChildResult& result)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // A temporary folder of the child's own, so that only its package folders are counted.
    const QString tmp = QDir(folder).filePath(QStringLiteral("tmp"));
    QDir().mkpath(tmp);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("TMPDIR"), tmp);
    child.setProcessEnvironment(env);
    child.start(QCoreApplication::applicationFilePath(),
                {QStringLiteral("--child"), dbName, QString::number(rows), format,
                 QDir(folder).filePath(QStringLiteral("export.") + format)});
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        return false;
    const QStringList parts = QString::fromLocal8Bit(child.readAllStandardOutput()).simplified().split(' ');
    if (parts.size() != 5)
        return false;
    result.Seconds = parts[0].toDouble();
    result.Rows = parts[1].toLongLong();
    result.RssMB = parts[2].toDouble();
    result.SharedStringsMB = parts[3].toDouble();
    result.FoldersLeft = parts[4].toInt();
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Fonts measure the PDF and RTF columns and the workbook's widths; no display is needed.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    QStringList args = app.arguments().mid(1);
    if (args.size() == 5 && args[0] == QLatin1String("--child")) {
        try {
            return runChild(args[1], args[2].toLongLong(), args[3], args[4]);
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
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: export_bench [--strict] DB ROWS FORMAT...\n");
        return 2;
    }
    const QString dbName = args[0];
    const int64_t rows = args[1].toLongLong();
    const QStringList formats = args.mid(2);
    for (const QString& f : formats) {
        THalvane4ASCII::THalvaneASCIIType type{};
        if (!isScriptOrTable(f) && !isXls(f) && !isPackage(f) && !formatType(f, type)) {
            std::fprintf(stderr, "unknown format %s (csv, txt, dif, sylk, sql, dbf, xls, pdf, html, rtf, xlsx, docx, ods, odt)\n",
                         qPrintable(f));
            return 2;
        }
    }
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "no temporary folder\n");
        return 1;
    }
    bool met = true;
    try {
        TpFIBDatabase db;
        openOrCreate(db, dbName);
        prepareTable(db, rows);
        int64_t fetched = 0;
        viaBareLoop(db, rows, fetched); // warms the page cache
        // Each run is timed beside a bare loop of its own, and the median of those pairs'
        // ratios is taken: a shared machine's drift moves both sides of a pair alike.
        constexpr int kPairs = 3;
        std::vector<double> bareRates;
        auto pairedRatio = [&](const QString& kind, int64_t count, TChildResult& last) {
            std::vector<double> ratios;
            for (int run = 0; run < kPairs; ++run) {
                const double bare = viaBareLoop(db, rows, fetched);
                bareRates.push_back(double(fetched) / bare);
                if (!runExport(dbName, count, kind, folder.path(), last))
                    return -1.0;
                ratios.push_back(bare / last.Seconds * double(last.Rows) / double(fetched));
            }
            return median(ratios);
        };
        TChildResult alone;
        const double cursorRatio = pairedRatio(QStringLiteral("cursor"), rows, alone);
        std::printf("rows: %lld\n", static_cast<long long>(fetched));
        std::printf("isc_dsql_fetch rows/s: %.0f\n", median(bareRates));
        if (cursorRatio > 0)
            std::printf("TFibCursor rows/s: %.0f (ratio %.3f)\n", double(alone.Rows) / alone.Seconds,
                        cursorRatio);
        double csvRssMB = 0; // the documents' peak is held against it; CSV runs first
        for (const QString& format : formats) {
            TChildResult full, tenth, timed;
            const bool xls = isXls(format);
            const int64_t timedRows = xls ? std::min(rows, kXlsTimedRows) : rows;
            const double ratio = pairedRatio(format, timedRows, timed);
            if (ratio < 0 || (xls && !runExport(dbName, rows, format, folder.path(), full)) ||
                !runExport(dbName, std::max<int64_t>(1, rows / 10), format, folder.path(), tenth)) {
                std::fprintf(stderr, "%s export failed\n", qPrintable(format));
                return 1;
            }
            if (!xls)
                full = timed;
            const double rate = double(timed.Rows) / timed.Seconds;
            std::printf("%s rows/s at %lld rows: %.0f\n", qPrintable(format), static_cast<long long>(timedRows),
                        rate);
            if (format.compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0)
                csvRssMB = full.RssMB;
            const double goal = goalRatio(format);
            if (goal > 0)
                std::printf("%s ratio: %.3f (median of %d pairs), goal %.3f\n", qPrintable(format), ratio, kPairs,
                            goal);
            else
                std::printf("%s ratio: %.3f (median of %d pairs), no goal\n", qPrintable(format), ratio, kPairs);
            std::printf("%s peak RSS MB at %lld rows: %.1f\n", qPrintable(format),
                        static_cast<long long>(rows), full.RssMB);
            std::printf("%s peak RSS MB at %lld rows: %.1f\n", qPrintable(format),
                        static_cast<long long>(std::max<int64_t>(1, rows / 10)), tenth.RssMB);
            if (xls)
                std::printf("%s shared strings MB at %lld rows: %.1f\n", qPrintable(format),
                            static_cast<long long>(rows), full.SharedStringsMB);
            if (isPackage(format)) {
                bool fast = true;
                if (goal > 0) {
                    fast = ratio >= goal;
                    std::printf("%s goal %.3fx fetch: %s\n", qPrintable(format), goal, fast ? "met" : "missed");
                }
                bool flat = full.RssMB - tenth.RssMB <= kRssGoalMB;
                std::printf("%s goal RSS within %.0f MB: %s\n", qPrintable(format), kRssGoalMB, flat ? "met" : "missed");
                if (csvRssMB > 0) {
                    const bool nearCsv = full.RssMB - csvRssMB <= kRssOverCsvGoalMB;
                    std::printf("%s goal RSS within %.0f MB of CSV: %s\n", qPrintable(format), kRssOverCsvGoalMB,
                                nearCsv ? "met" : "missed");
                    flat = flat && nearCsv;
                }
                const bool clean = full.FoldersLeft == 0 && tenth.FoldersLeft == 0;
                std::printf("%s goal package folder removed: %s\n", qPrintable(format), clean ? "met" : "missed");
                met = met && fast && flat && clean;
            } else if (goal > 0 && xls) {
                const bool fast = ratio >= goal;
                std::printf("%s goal %.2fx fetch at %lld rows: %s\n", qPrintable(format), goal,
                            static_cast<long long>(timedRows), fast ? "met" : "missed");
                met = met && fast;
            } else if (goal > 0) {
                const bool fast = ratio >= goal;
                bool flat = full.RssMB - tenth.RssMB <= kRssGoalMB;
                if (isDocument(format) && csvRssMB > 0) {
                    const bool nearCsv = full.RssMB - csvRssMB <= kRssOverCsvGoalMB;
                    std::printf("%s goal RSS within %.0f MB of CSV: %s\n", qPrintable(format), kRssOverCsvGoalMB,
                                nearCsv ? "met" : "missed");
                    flat = flat && nearCsv;
                }
                std::printf("%s goal %.2fx fetch: %s\n", qPrintable(format), goal, fast ? "met" : "missed");
                std::printf("%s goal RSS within %.0f MB: %s\n", qPrintable(format), kRssGoalMB,
                            flat ? "met" : "missed");
                met = met && fast && flat;
            }
        }
        db.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return met || !strict ? 0 : 1;
}
