// sheet_import_bench [--strict]: importing a generated XLSX sheet of 10 columns (numbers,
// dates, 20 repeated shared strings) at 100,000 and 1,000,000 rows, each size in a child
// process, through TSorrel3Xlsx with a column map per column into a counting handler,
// median of three runs; beside it a bare xmlTextReader pass over the same sheet part as
// it inflates. Goals at 1,000,000 rows: the import within 3 x the bare pass, peak memory
// within 1.2 x that at 100,000 rows, time per row within 1.25 x that at 100,000 rows.
// With --strict a missed goal exits 1.
//   sheet_import_bench --child ROWS FILE   (one size: prints "import bare peak-kB")
#include "bench/common/BenchTiming.h"
#include "importkit/readers/Sorrel3ZipMcpt.h"
#include "importkit/xlsx/Sorrel3Xlsx.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>

#include <libxml/xmlreader.h>
#include <minizip/zip.h>
#include <sys/resource.h>

#include <cstdio>

using namespace harlock;
using namespace harlock::bench;
using namespace harlock::sorrel;

namespace {

constexpr double kBareGoal = 3.0;
constexpr double kMemoryGoal = 1.2;
constexpr double kRowGoal = 1.25;
constexpr int kSmallRows = 100000;
constexpr int kBigRows = 1000000;
constexpr int kRuns = 3;
constexpr int kStrings = 20;

bool AddPart(zipFile zip, const char* name, const std::function<void(const std::function<void(const QByteArray&)>&)>& fill)
{
    zip_fileinfo info{};
    if (zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1, 1) != ZIP_OK)
        return false;
    bool ok = true;
    fill([&](const QByteArray& bytes) {
        ok = ok && zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK;
    });
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

bool WriteBook(const QString& path, int rows)
{
    const QByteArray file = QFile::encodeName(path);
    zipFile zip = zipOpen64(file.constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = AddPart(zip, "xl/workbook.xml", [](const auto& put) {
        put("<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    });
    ok = ok && AddPart(zip, "xl/_rels/workbook.xml.rels", [](const auto& put) {
        put("<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    });
    ok = ok && AddPart(zip, "xl/styles.xml", [](const auto& put) {
        put("<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs></styleSheet>");
    });
    ok = ok && AddPart(zip, "xl/sharedStrings.xml", [](const auto& put) {
        QByteArray x = "<sst>";
        for (int i = 0; i < kStrings; ++i)
            x += "<si><t>city " + QByteArray::number(i) + "</t></si>";
        put(x + "</sst>");
    });
    ok = ok && AddPart(zip, "xl/worksheets/sheet1.xml", [rows](const auto& put) {
        put("<worksheet><dimension ref=\"A1:J" + QByteArray::number(rows) + "\"/><sheetData>");
        QByteArray block;
        for (int r = 1; r <= rows; ++r) {
            const QByteArray n = QByteArray::number(r);
            block += "<row r=\"" + n + "\">";
            for (int c = 0; c < 10; ++c) {
                const QByteArray ref = QByteArray(1, char('A' + c)) + n;
                if (c == 2 || c == 7)
                    block += "<c r=\"" + ref + "\" t=\"s\"><v>" + QByteArray::number((r + c) % kStrings) + "</v></c>";
                else if (c == 3)
                    block += "<c r=\"" + ref + "\" s=\"1\"><v>" + QByteArray::number(40000 + r % 3000) + "</v></c>";
                else
                    block += "<c r=\"" + ref + "\"><v>" + QByteArray::number(r * 0.25 + c) + "</v></c>";
            }
            block += "</row>";
            if (block.size() > (1 << 20)) {
                put(block);
                block.clear();
            }
        }
        put(block + "</sheetData></worksheet>");
    });
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

int ReadPart(void* context, char* buffer, int length)
{
    try {
        return int(static_cast<TPackagePart*>(context)->Read(buffer, length));
    } catch (const std::exception&) {
        return -1;
    }
}

int ClosePart(void*)
{
    return 0;
}

// Every node of the sheet part through xmlTextReader, nothing kept; the node count.
int64_t BarePass(const QString& path)
{
    const TPackage package(path);
    auto part = package.Open(QStringLiteral("xl/worksheets/sheet1.xml"));
    xmlTextReaderPtr reader = xmlReaderForIO(ReadPart, ClosePart, part.get(), nullptr, nullptr, XML_PARSE_NONET);
    int64_t nodes = 0;
    while (reader && xmlTextReaderRead(reader) == 1)
        ++nodes;
    if (reader)
        xmlFreeTextReader(reader);
    return nodes;
}

int64_t ImportPass(const QString& path)
{
    TSorrel3Xlsx r;
    r.SetFileName(path);
    QStringList map;
    for (int c = 0; c < 10; ++c)
        map << QStringLiteral("F%1=%2").arg(c).arg(QChar(u'A' + c));
    r.SetMap(map);
    r.SetImportDestination(qidUserDefined);
    int64_t rows = 0, chars = 0;
    r.OnUserDefinedImport = [&](TSorrel3&, TSorrelRow& row) {
        ++rows;
        for (int i = 0; i < row.Count(); ++i)
            chars += row.Items(i).Value.size();
    };
    r.Execute();
    return chars > 0 ? rows : -1;
}

double MedianMs(const std::function<int64_t()>& run, int64_t& count)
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

int Child(int rows, const QString& path)
{
    if (!WriteBook(path, rows)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 2;
    }
    int64_t nodes = 0, imported = 0;
    const double bare = MedianMs([&] { return BarePass(path); }, nodes);
    const double import = MedianMs([&] { return ImportPass(path); }, imported);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.3f %.3f %ld %lld\n", import, bare, usage.ru_maxrss, static_cast<long long>(imported));
    return imported == rows ? 0 : 2;
}

struct TFigures {
    double Import = 0, Bare = 0;
    long PeakKb = 0;
    bool Ok = false;
};

TFigures RunChild(const QString& self, int rows, const QString& path)
{
    TFigures f;
    QProcess child;
    child.start(self, {QStringLiteral("--child"), QString::number(rows), path});
    if (!child.waitForFinished(-1) || child.exitCode() != 0) {
        std::fprintf(stderr, "%s", child.readAllStandardError().constData());
        return f;
    }
    const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
    if (parts.size() < 3)
        return f;
    f.Import = parts[0].toDouble();
    f.Bare = parts[1].toDouble();
    f.PeakKb = parts[2].toLong();
    f.Ok = true;
    std::printf("%d rows: import %.1f ms, bare pass %.1f ms (%.2f x), peak %ld kB\n", rows, f.Import, f.Bare,
                f.Bare > 0 ? f.Import / f.Bare : 0.0, f.PeakKb);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--child"))
        return Child(args.value(1).toInt(), args.value(2));
    const bool strict = args.contains(QStringLiteral("--strict"));
    QTemporaryDir dir;
    const TFigures small = RunChild(app.applicationFilePath(), kSmallRows, dir.filePath(QStringLiteral("small.xlsx")));
    const TFigures big = RunChild(app.applicationFilePath(), kBigRows, dir.filePath(QStringLiteral("big.xlsx")));
    if (!small.Ok || !big.Ok)
        return 2;
    const bool bareOk = big.Import <= kBareGoal * big.Bare;
    const bool memoryOk = big.PeakKb <= kMemoryGoal * small.PeakKb;
    const double perBig = big.Import / kBigRows, perSmall = small.Import / kSmallRows;
    const bool rowOk = perBig <= kRowGoal * perSmall;
    std::printf("goal import <= %.1f x bare pass at %d rows: %s\n", kBareGoal, kBigRows, bareOk ? "met" : "missed");
    std::printf("goal peak <= %.1f x that at %d rows: %s (%.2f x)\n", kMemoryGoal, kSmallRows, memoryOk ? "met" : "missed",
                small.PeakKb > 0 ? double(big.PeakKb) / small.PeakKb : 0.0);
    std::printf("goal per row <= %.2f x that at %d rows: %s (%.2f x)\n", kRowGoal, kSmallRows, rowOk ? "met" : "missed",
                perSmall > 0 ? perBig / perSmall : 0.0);
    return strict && !(bareOk && memoryOk && rowOk) ? 1 : 0;
}
