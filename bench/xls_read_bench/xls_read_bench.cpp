// xls_read_bench FILE | --create ROWS [--strict]: loading a workbook, median of three runs.
// The load reads the whole workbook and every cell's text; a bare pass beside it reads
// the file, takes the Workbook stream out of the compound document and reads its records
// one by one without building cells. Goals: the load within 3 times the bare pass; with --create
// (soffice turns a CSV of 10 columns into "MS Excel 97"), also at 8,000 rows, and the time
// per row at ROWS within 1.25 times that at 8,000.
// With --strict a missed goal exits 1.
// Memory given back stays with the process for both passes alike: left to the allocator's
// own thresholds, the bare pass's file and stream came back as fresh pages on every run
// while the load found its memory in the heap, which flattered the load by a third.
#include "bench/common/BenchTiming.h"
#include "importkit/xls/XlsFile.h"
#include "importkit/xls/XlsStorage.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <cstdio>
#include <malloc.h>
#include <vector>

using namespace harlock;
using namespace harlock::bench;
using namespace harlock::sorrel;

namespace {

constexpr double kBareGoal = 3.0;
constexpr double kRowGoal = 1.25;
constexpr int kSmallRows = 8000;
constexpr int kRuns = 3;
constexpr int kKeptBlock = 32 * 1024 * 1024;
constexpr int kKeptHeap = 1024 * 1024 * 1024;

QString createBook(const QTemporaryDir& dir, int rows)
{
    const QString csv = dir.filePath(QStringLiteral("rows%1.csv").arg(rows));
    QFile f(csv);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return QString();
    QByteArray block;
    for (int r = 1; r <= rows; ++r) {
        block += QByteArray::number(r) + ",name " + QByteArray::number(r) + "," + QByteArray::number(r * 0.25) +
                 ",2026-03-" + QByteArray::number(r % 28 + 1).rightJustified(2, '0') + "," +
                 QByteArray::number(r % 7) + ",city " + QByteArray::number(r % 100) + "," +
                 QByteArray::number(r * 3) + "," + QByteArray::number(-r) + ",x" + QByteArray::number(r % 13) +
                 "," + QByteArray::number(r * 1.5) + "\n";
        if (block.size() > (1 << 20)) {
            f.write(block);
            block.clear();
        }
    }
    f.write(block);
    f.close();
    QProcess soffice;
    soffice.start(QStringLiteral("soffice"),
                  {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
                   QStringLiteral("--headless"), QStringLiteral("--convert-to"), QStringLiteral("xls:MS Excel 97"),
                   QStringLiteral("--outdir"), dir.path(), csv});
    if (!soffice.waitForFinished(600000))
        return QString();
    const QString out = dir.filePath(QStringLiteral("rows%1.xls").arg(rows));
    return QFile::exists(out) ? out : QString();
}

// Reads the file and walks the stream's records through the record reader, each record
// dropped once read; the number of records.
int64_t barePass(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray bytes = f.readAll();
    TCompoundFileReader storage;
    QByteArray stream;
    bool damaged = false;
    if (storage.Open(bytes) != TCompoundFileReader::corOk ||
        !storage.ReadTopLevelStream(QStringLiteral("Workbook"), stream, damaged))
        stream = bytes;
    int64_t records = 0;
    const uchar* d = reinterpret_cast<const uchar*>(stream.constData());
    qsizetype p = 0;
    while (p + 4 <= stream.size()) {
        const uint16_t id = qFromLittleEndian<quint16>(d + p), size = qFromLittleEndian<quint16>(d + p + 2);
        p += 4;
        if (p + size > stream.size())
            break;
        try {
            ReadRecord(stream, p, id, size);
        } catch (const std::exception&) {
            // A STRING after a record that takes none: the stream goes on.
        }
        ++records;
    }
    return records;
}

// Loads the workbook and, with texts, reads every cell's text; the number of cells.
int64_t loadPass(const QString& path, bool texts = true)
{
    TxlsFile file;
    file.SetFileName(path);
    file.Load();
    if (!texts)
        return file.Workbook().WorkSheetCount();
    int64_t cells = 0, chars = 0;
    for (int i = 0; i < file.Workbook().WorkSheetCount(); ++i) {
        const TxlsWorkSheet& s = *file.Workbook().WorkSheets(i);
        for (int r = 0; r < s.RowCount(); ++r) {
            const TxlsRow& row = s.Rows(r);
            for (int c = 0; c < row.Count(); ++c) {
                chars += row.Cells(c)->GetAsString().size();
                ++cells;
            }
        }
    }
    return chars >= 0 ? cells : -1;
}

double medianMs(const std::function<int64_t()>& run, int64_t& count)
{
    std::vector<double> samples;
    for (int i = 0; i < kRuns; ++i) {
        QElapsedTimer t;
        t.start();
        count = run();
        samples.push_back(ms(t));
    }
    return median(samples);
}

struct TFigures {
    double Load = 0, Bare = 0, LoadOnly = 0;
    int64_t Cells = 0, Rows = 0;
};

TFigures measure(const QString& path)
{
    TFigures f;
    int64_t records = 0;
    // The first load of the process, before any arena block is kept for reuse.
    QElapsedTimer first;
    first.start();
    loadPass(path);
    const double firstLoad = ms(first);
    f.Bare = medianMs([&] { return barePass(path); }, records);
    int64_t sheets = 0;
    f.LoadOnly = medianMs([&] { return loadPass(path, false); }, sheets);
    f.Load = medianMs([&] { return loadPass(path); }, f.Cells);
    std::printf("%s: %lld records, bare pass %.1f ms; load alone %.1f ms; load and read %lld cells %.1f ms "
                "(%.2f x bare)\n",
                qPrintable(QDir::toNativeSeparators(path)), static_cast<long long>(records), f.Bare, f.LoadOnly,
                static_cast<long long>(f.Cells), f.Load, f.Bare > 0 ? f.Load / f.Bare : 0.0);
    std::printf("first load and read of the process %.1f ms (%.2f x bare)\n", firstLoad,
                f.Bare > 0 ? firstLoad / f.Bare : 0.0);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    // The largest threshold the allocator takes; files of more than that are mapped afresh
    // on both sides.
    mallopt(M_MMAP_THRESHOLD, kKeptBlock);
    mallopt(M_TRIM_THRESHOLD, kKeptHeap);
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    const bool strict = args.contains(QStringLiteral("--strict"));
    QTemporaryDir dir;
    bool ok = true;
    try {
        if (args.value(0) == QLatin1String("--create")) {
            const int rows = args.value(1).toInt();
            if (rows <= 0) {
                std::fprintf(stderr, "usage: xls_read_bench FILE | --create ROWS [--strict]\n");
                return 2;
            }
            const QString big = createBook(dir, rows);
            if (big.isEmpty()) {
                std::fprintf(stderr, "soffice wrote no workbook\n");
                return 2;
            }
            TFigures f = measure(big);
            f.Rows = rows;
            ok = f.Load <= kBareGoal * f.Bare;
            std::printf("goal load <= %.1f x bare pass at %d rows: %s\n", kBareGoal, rows, ok ? "met" : "missed");
            if (rows > kSmallRows) {
                const QString small = createBook(dir, kSmallRows);
                if (small.isEmpty()) {
                    std::fprintf(stderr, "soffice wrote no workbook\n");
                    return 2;
                }
                const TFigures s = measure(small);
                const double perBig = f.Load / rows, perSmall = s.Load / kSmallRows;
                const bool rowsOk = perBig <= kRowGoal * perSmall;
                std::printf("per row: %.2f us at %d rows, %.2f us at %d rows (%.2f x); goal <= %.2f x: %s\n",
                            perBig * 1000, rows, perSmall * 1000, kSmallRows, perSmall > 0 ? perBig / perSmall : 0.0,
                            kRowGoal, rowsOk ? "met" : "missed");
                ok = ok && rowsOk;
            }
        } else if (!args.isEmpty() && !args.value(0).startsWith(QLatin1String("--"))) {
            const TFigures f = measure(args.value(0));
            ok = f.Load <= kBareGoal * f.Bare;
            std::printf("goal load <= %.1f x bare pass: %s\n", kBareGoal, ok ? "met" : "missed");
        } else {
            std::fprintf(stderr, "usage: xls_read_bench FILE | --create ROWS [--strict]\n");
            return 2;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return strict && !ok ? 1 : 0;
}
