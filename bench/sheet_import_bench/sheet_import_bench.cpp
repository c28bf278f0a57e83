// sheet_import_bench [--strict]: importing a generated sheet of 10 columns (numbers,
// dates, 20 repeated strings) at 100,000 and 1,000,000 rows, each size in a child process,
// as XLSX through TSorrel3Xlsx and as ODS through TSorrel3ODS, with a column map per
// column into a counting handler, median of three runs; beside it a bare xmlTextReader
// pass over the same sheet part as it inflates. Goals at 1,000,000 rows, per format: the
// import within 3 x the bare pass, peak memory within 1.2 x that at 100,000 rows, time per
// row within 1.25 x that at 100,000 rows. With --strict a missed goal exits 1.
//   sheet_import_bench --child FORMAT ROWS FILE   (one size: prints "import bare peak-kB")
#include "bench/common/BenchTiming.h"
#include "bench/common/BenchZip.h"
#include "importkit/readers/Sorrel3ODS.h"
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
// Also the modulus for the string cells, so an index written into a cell stays below the size of
// the shared string table.
constexpr int kStrings = 20;

// Writes the smallest workbook this benchmark needs, one zip part after another. Once a part
// fails, the ok && chain skips the remaining ones, and the result is false.
bool WriteBook(const QString& path, int rows)
{
    const QByteArray file = QFile::encodeName(path);
    zipFile zip = zipOpen64(file.constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = addZipPart(zip, "xl/workbook.xml", [](const auto& put) {
        put("<workbook xmlns:r=\"r\"><sheets><sheet name=\"S\" sheetId=\"1\" "
            "r:id=\"rId1\"/></sheets></workbook>");
    });
    // The Id here has to match the r:id of the sheet in workbook.xml, since that pair leads from
    // the sheet name to the sheet part.
    ok = ok && addZipPart(zip, "xl/_rels/workbook.xml.rels", [](const auto& put) {
             put("<Relationships><Relationship Id=\"rId1\" "
                 "Target=\"worksheets/sheet1.xml\"/></Relationships>");
         });
    // Cells pick a format by its zero-based place in cellXfs: s="1" on column D selects the second
    // entry, the built-in date format 14, while cells without s use the first.
    ok = ok && addZipPart(zip, "xl/styles.xml", [](const auto& put) {
             put("<styleSheet><cellXfs><xf numFmtId=\"0\"/><xf "
                 "numFmtId=\"14\"/></cellXfs></styleSheet>");
         });
    ok = ok && addZipPart(zip, "xl/sharedStrings.xml", [](const auto& put) {
             QByteArray x = "<sst>";
             for (int i = 0; i < kStrings; ++i)
                 x += "<si><t>city " + QByteArray::number(i) + "</t></si>";
             put(x + "</sst>");
         });
    ok = ok && addZipPart(zip, "xl/worksheets/sheet1.xml", [rows](const auto& put) {
             put("<worksheet><dimension ref=\"A1:J" + QByteArray::number(rows) + "\"/><sheetData>");
             QByteArray block;
             for (int r = 1; r <= rows; ++r) {
                 const QByteArray n = QByteArray::number(r);
                 block += "<row r=\"" + n + "\">";
                 for (int c = 0; c < 10; ++c) {
                     const QByteArray ref = QByteArray(1, char('A' + c)) + n;
                     // Columns C and H hold an index into the shared strings, not text: in row 1,
                     // C gets (1 + 2) % 20 = 3, which is "city 3", and H gets 8. Column D holds
                     // date serials from 40000 to 42999, and the other columns hold r * 0.25 + c,
                     // so C to J differ in kind but not in cell count.
                     if (c == 2 || c == 7)
                         block += "<c r=\"" + ref + "\" t=\"s\"><v>" +
                                  QByteArray::number((r + c) % kStrings) + "</v></c>";
                     else if (c == 3)
                         block += "<c r=\"" + ref + "\" s=\"1\"><v>" +
                                  QByteArray::number(40000 + r % 3000) + "</v></c>";
                     else
                         block += "<c r=\"" + ref + "\"><v>" + QByteArray::number(r * 0.25 + c) +
                                  "</v></c>";
                 }
                 block += "</row>";
                 // Passing the text on at about 1 MiB keeps this buffer from growing with the row
                 // count. The writing runs in the same process whose peak memory is reported, so a
                 // whole sheet held here would distort that figure.
                 if (block.size() > (1 << 20)) {
                     put(block);
                     block.clear();
                 }
             }
             put(block + "</sheetData></worksheet>");
         });
    // zipClose stands first so that the archive is closed even when a part has failed.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// The same sheet as an OpenDocument spreadsheet (every row written out, one cell each).
bool WriteOds(const QString& path, int rows)
{
    const QByteArray file = QFile::encodeName(path);
    zipFile zip = zipOpen64(file.constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = addZipPart(zip, "mimetype", [](const auto& put) {
        put("application/vnd.oasis.opendocument.spreadsheet");
    });
    ok = ok && addZipPart(zip, "content.xml", [rows](const auto& put) {
             put("<office:document-content "
                 "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
                 "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
                 "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><"
                 "office:spreadsheet>"
                 "<table:table table:name=\"S\"><table:table-column "
                 "table:number-columns-repeated=\"10\"/>");
             QByteArray block;
             for (int r = 1; r <= rows; ++r) {
                 block += "<table:table-row>";
                 for (int c = 0; c < 10; ++c) {
                     QByteArray v;
                     // Strings are written out in each cell, as there is no shared table here.
                     // Dates are text without zero padding: row 13 gives 2009-2-14. The day stays
                     // within 1 to 28, which is valid in every month.
                     if (c == 2 || c == 7)
                         v = "city " + QByteArray::number((r + c) % kStrings);
                     else if (c == 3)
                         v = "2009-" + QByteArray::number(1 + r % 12) + "-" +
                             QByteArray::number(1 + r % 28);
                     else
                         v = QByteArray::number(r * 0.25 + c);
                     block += "<table:table-cell office:value-type=\"string\"><text:p>" + v +
                              "</text:p></table:table-cell>";
                 }
                 block += "</table:table-row>";
                 if (block.size() > (1 << 20)) {
                     put(block);
                     block.clear();
                 }
             }
             // Ends the table with 1000 repeated rows of 1024 empty cells. They must not reach the
             // import handler as rows, because Child compares the imported count with the rows
             // written above.
             put(block + "<table:table-row table:number-rows-repeated=\"1000\"><table:table-cell "
                         "table:number-columns-repeated=\"1024\"/></table:table-row></"
                         "table:table></office:spreadsheet>"
                         "</office:body></office:document-content>");
         });
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// Read callback for libxml2, which expects the number of bytes, 0 at the end and -1 on failure.
// The exception is turned into -1 because it must not unwind through the C library's frames.
int ReadPart(void* context, char* buffer, int length)
{
    try {
        return int(static_cast<TPackagePart*>(context)->Read(buffer, length));
    } catch (const std::exception&) {
        return -1;
    }
}

// Nothing to release: the part belongs to the local handle in BarePass, which outlives the reader.
int ClosePart(void*)
{
    return 0;
}

// Every node of the sheet part through xmlTextReader, nothing kept; the node count.
int64_t BarePass(const QString& path, bool ods)
{
    const TPackage package(path);
    auto part = package.Open(ods ? QStringLiteral("content.xml")
                                 : QStringLiteral("xl/worksheets/sheet1.xml"));
    // The reader gets only a raw pointer to the part, so it has to be freed before part and
    // package go out of scope.
    xmlTextReaderPtr reader =
        xmlReaderForIO(ReadPart, ClosePart, part.get(), nullptr, nullptr, XML_PARSE_NONET);
    int64_t nodes = 0;
    // xmlTextReaderRead returns 1 for each node, 0 at the end and a negative value on an error, so
    // the loop stops on either of the last two.
    while (reader && xmlTextReaderRead(reader) == 1)
        ++nodes;
    if (reader)
        xmlFreeTextReader(reader);
    return nodes;
}

// Sets up either kind of reader through the common base class and runs it once. The handler
// captures locals by reference and stays assigned to r afterwards, so r must not be executed again
// once this returns; Child makes a new reader for each run.
int64_t ImportPass(TSorrel3& r, const QString& path)
{
    r.SetFileName(path);
    QStringList map;
    // Gives "F0=A" to "F9=J", one entry for each generated column.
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
    // Rows that arrived without any text count as a failure: -1 never equals the expected row
    // count in Child.
    return chars > 0 ? rows : -1;
}

// Times each run separately. The count is overwritten each time, so the caller sees the result of
// the last run.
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

// Measures one format at one size: the file is written first, outside the timings, then come the
// bare runs and the import runs. Exit code 2 means that writing failed or the row count was wrong.
int Child(const QString& format, int rows, const QString& path)
{
    const bool ods = format == QLatin1String("ods");
    if (!(ods ? WriteOds(path, rows) : WriteBook(path, rows))) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return 2;
    }
    int64_t nodes = 0, imported = 0;
    const double bare = MedianMs([&] { return BarePass(path, ods); }, nodes);
    // The reader is created and destroyed inside the timed function, so its setup and cleanup are
    // part of the import time.
    const double import = MedianMs(
        [&]() -> int64_t {
            if (ods) {
                TSorrel3ODS r;
                r.SetSheetName(QStringLiteral("S"));
                return ImportPass(r, path);
            }
            TSorrel3Xlsx r;
            return ImportPass(r, path);
        },
        imported);
    rusage usage{};
    // ru_maxrss is the highest value over the life of the process, in kB on Linux, and never falls
    // again. A second size measured in the same process would inherit the peak of the first.
    getrusage(RUSAGE_SELF, &usage);
    // RunChild reads these fields by position, so their order matters and nothing else may go to
    // standard output. The fourth field, the row count, is not read there.
    std::printf("%.3f %.3f %ld %lld\n", import, bare, usage.ru_maxrss,
                static_cast<long long>(imported));
    return imported == rows ? 0 : 2;
}

struct TFigures {
    double Import = 0, Bare = 0;
    long PeakKb = 0;
    bool Ok = false;
};

// Starts this same program in child mode and parses its line. Ok stays false on every early
// return, which main takes as a failed measurement.
TFigures RunChild(const QString& self, const QString& format, int rows, const QString& path)
{
    TFigures f;
    QProcess child;
    child.start(self, {QStringLiteral("--child"), format, QString::number(rows), path});
    // -1 waits without a time limit, as the large size may run longer than the default of 30
    // seconds.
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
    std::printf("%s %d rows: import %.1f ms, bare pass %.1f ms (%.2f x), peak %ld kB\n",
                qPrintable(format), rows, f.Import, f.Bare, f.Bare > 0 ? f.Import / f.Bare : 0.0,
                f.PeakKb);
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    // Child mode is handled before anything else, so a child neither creates a temporary folder
    // nor starts children of its own.
    if (args.value(0) == QLatin1String("--child"))
        return Child(args.value(1), args.value(2).toInt(), args.value(3));
    const bool strict = args.contains(QStringLiteral("--strict"));
    // Holds the generated files of both formats and removes them when main returns.
    QTemporaryDir dir;
    bool allMet = true;
    for (const QString& format : {QStringLiteral("xlsx"), QStringLiteral("ods")}) {
        const TFigures small = RunChild(app.applicationFilePath(), format, kSmallRows,
                                        dir.filePath("small." + format));
        const TFigures big =
            RunChild(app.applicationFilePath(), format, kBigRows, dir.filePath("big." + format));
        // Without both sizes there is nothing to compare, so this exits with 2 even without
        // --strict, distinct from the 1 for a missed goal.
        if (!small.Ok || !big.Ok)
            return 2;
        const bool bareOk = big.Import <= kBareGoal * big.Bare;
        const bool memoryOk = big.PeakKb <= kMemoryGoal * small.PeakKb;
        const double perBig = big.Import / kBigRows, perSmall = small.Import / kSmallRows;
        // For example, 400 ms for 100,000 rows is 0.004 ms per row, so the large import may take
        // up to 0.005 ms per row, or 5000 ms.
        const bool rowOk = perBig <= kRowGoal * perSmall;
        std::printf("%s goal import <= %.1f x bare pass at %d rows: %s\n", qPrintable(format),
                    kBareGoal, kBigRows, bareOk ? "met" : "missed");
        std::printf("%s goal peak <= %.1f x that at %d rows: %s (%.2f x)\n", qPrintable(format),
                    kMemoryGoal, kSmallRows, memoryOk ? "met" : "missed",
                    small.PeakKb > 0 ? double(big.PeakKb) / small.PeakKb : 0.0);
        std::printf("%s goal per row <= %.2f x that at %d rows: %s (%.2f x)\n", qPrintable(format),
                    kRowGoal, kSmallRows, rowOk ? "met" : "missed",
                    perSmall > 0 ? perBig / perSmall : 0.0);
        allMet = allMet && bareOk && memoryOk && rowOk;
    }
    return strict && !allMet ? 1 : 0;
}
