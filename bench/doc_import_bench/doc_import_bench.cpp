// doc_import_bench [--strict] [--rows SMALL BIG]: importing a generated table of 6 columns
// (numbers, dates, 20 repeated strings) of 10,000 and 100,000 rows (or SMALL and BIG) as
// an ODT table through TSorrel3ODT, a DOCX table through TSorrel3Docx and an HTML table
// through TSorrel3HTML, with a column map per column into a counting handler; beside it a
// bare libxml2 parse of the same part (the part read from the package, xmlReadMemory or
// htmlReadMemory with the readers' options, the tree freed; the heap is trimmed after
// either run). Each figure is the median of three runs, each in a child process of its
// own, with its peak memory. Goals, per format: the import within 2 x the bare parse at
// each size, time per row at BIG within 1.25 x that at SMALL. With --strict a missed goal
// exits 1.
//   doc_import_bench --child FORMAT MODE ROWS FILE   (MODE import or bare; prints
//   "ms peak-kB count")
#include "bench/common/BenchTiming.h"
#include "bench/common/BenchZip.h"
#include "foundation/util/XmlCheck.h"
#include "importkit/readers/Sorrel3Docx.h"
#include "importkit/readers/Sorrel3HTML.h"
#include "importkit/readers/Sorrel3ODT.h"
#include "importkit/readers/Sorrel3ZipMcpt.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <libxml/HTMLparser.h>
#include <libxml/parser.h>
#include <malloc.h>
#include <minizip/zip.h>
#include <sys/resource.h>

#include <cstdio>
#include <functional>

using namespace harlock;
using namespace harlock::bench;
using namespace harlock::sorrel;

namespace {

constexpr double kBareGoal = 2.0;
constexpr double kRowGoal = 1.25;
constexpr int kSmallRows = 10000;
constexpr int kBigRows = 100000;
constexpr int kRuns = 3;
constexpr int kCols = 6;
constexpr int kStrings = 20;

const char* const kOdtPart = "content.xml";
const char* const kDocxPart = "word/document.xml";

// The text of a cell: two columns of repeated strings, one of dates, the rest numbers.
QByteArray CellValue(int row, int col)
{
    if (col == 1 || col == 4)
        return "city " + QByteArray::number((row + col) % kStrings);
    if (col == 2)
        return "2009-" + QByteArray::number(1 + row % 12) + "-" + QByteArray::number(1 + row % 28);
    return QByteArray::number(row * 0.25 + col);
}

void WriteRows(int rows, const TZipPut& put, const QByteArray& rowOpen, const QByteArray& rowClose,
               const QByteArray& cellOpen, const QByteArray& cellClose)
{
    QByteArray block;
    for (int r = 1; r <= rows; ++r) {
        block += rowOpen;
        for (int c = 0; c < kCols; ++c)
            block += cellOpen + CellValue(r, c) + cellClose;
        block += rowClose;
        if (block.size() > (1 << 20)) {
            put(block);
            block.clear();
        }
    }
    put(block);
}

void OdtContent(int rows, const TZipPut& put)
{
    put("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
        "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
        "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
        "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>"
        "<table:table table:name=\"T\"><table:table-column table:number-columns-repeated=\"" +
        QByteArray::number(kCols) + "\"/>");
    WriteRows(rows, put, "<table:table-row>", "</table:table-row>",
              "<table:table-cell office:value-type=\"string\"><text:p>",
              "</text:p></table:table-cell>");
    put("</table:table></office:text></office:body></office:document-content>");
}

void DocxDocument(int rows, const TZipPut& put)
{
    QByteArray grid;
    for (int c = 0; c < kCols; ++c)
        grid += "<w:gridCol/>";
    put("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n<w:document "
        "xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\"><w:body>"
        "<w:tbl><w:tblGrid>" +
        grid + "</w:tblGrid>");
    WriteRows(rows, put, "<w:tr>", "</w:tr>", "<w:tc><w:p><w:r><w:t>", "</w:t></w:r></w:p></w:tc>");
    put("</w:tbl><w:p/></w:body></w:document>");
}

void HtmlPage(int rows, const TZipPut& put)
{
    put("<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>T</title></head><body>"
        "<table>\n");
    WriteRows(rows, put, "<tr>", "</tr>\n", "<td>", "</td>");
    put("</table></body></html>\n");
}

bool WriteFile(const QString& format, int rows, const QString& path)
{
    if (format == QLatin1String("html")) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly))
            return false;
        bool ok = true;
        HtmlPage(rows,
                 [&](const QByteArray& bytes) { ok = ok && file.write(bytes) == bytes.size(); });
        return ok;
    }
    const QByteArray name = QFile::encodeName(path);
    zipFile zip = zipOpen64(name.constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    if (format == QLatin1String("odt")) {
        ok = addZipPart(zip, "mimetype",
                        [](const TZipPut& put) { put("application/vnd.oasis.opendocument.text"); });
        ok = ok && addZipPart(zip, kOdtPart, [rows](const TZipPut& put) { OdtContent(rows, put); });
    } else {
        ok = addZipPart(zip, "[Content_Types].xml", [](const TZipPut& put) { put("<Types/>"); });
        ok = ok &&
             addZipPart(zip, kDocxPart, [rows](const TZipPut& put) { DocxDocument(rows, put); });
    }
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

// The bare parse: the part's bytes and their tree, with the options the reader uses; the
// bytes parsed, -1 when nothing parsed.
int64_t BareParse(const QString& format, const QString& path)
{
    QByteArray bytes;
    if (format == QLatin1String("html")) {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return -1;
        bytes = file.readAll();
        htmlDocPtr doc = htmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                                        HTML_PARSE_NONET | HTML_PARSE_RECOVER | HTML_PARSE_NOERROR |
                                            HTML_PARSE_NOWARNING | HTML_PARSE_NOIMPLIED);
        if (!doc)
            return -1;
        xmlFreeDoc(doc);
        return bytes.size();
    }
    const TPackage package(path);
    bytes =
        package.Open(QString::fromLatin1(format == QLatin1String("odt") ? kOdtPart : kDocxPart))
            ->ReadAll();
    xmlDocPtr doc = xmlReadMemory(bytes.constData(), int(bytes.size()), nullptr, nullptr,
                                  XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING);
    if (!doc)
        return -1;
    xmlFreeDoc(doc);
    return bytes.size();
}

// The rows the counting handler was given; -1 when they held no text.
int64_t ImportPass(const QString& format, const QString& path)
{
    std::unique_ptr<TSorrel3> reader;
    if (format == QLatin1String("odt")) {
        auto odt = std::make_unique<TSorrel3ODT>();
        odt->SetSheetName(QStringLiteral("T"));
        reader = std::move(odt);
    } else if (format == QLatin1String("docx")) {
        auto docx = std::make_unique<TSorrel3Docx>();
        docx->SetTableNumber(1);
        reader = std::move(docx);
    } else {
        auto html = std::make_unique<TSorrel3HTML>();
        html->SetTableNumber(1);
        reader = std::move(html);
    }
    reader->SetFileName(path);
    QStringList map;
    for (int c = 0; c < kCols; ++c)
        map << QStringLiteral("F%1=%2").arg(c).arg(c + 1);
    reader->SetMap(map);
    reader->SetImportDestination(qidUserDefined);
    int64_t rows = 0, chars = 0;
    reader->OnUserDefinedImport = [&](TSorrel3&, TSorrelRow& row) {
        ++rows;
        for (int i = 0; i < row.Count(); ++i)
            chars += row.Items(i).Value.size();
    };
    reader->Execute();
    return chars > 0 ? rows : -1;
}

int Child(const QString& format, const QString& mode, int rows, const QString& path)
{
    const bool bare = mode == QLatin1String("bare");
    QElapsedTimer t;
    t.start();
    const int64_t count = bare ? BareParse(format, path) : ImportPass(format, path);
    // The allocator settles the freed tree at its next request; both runs pay that here.
    malloc_trim(0);
    const double elapsed = ms(t);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%.3f %ld %lld\n", elapsed, usage.ru_maxrss, static_cast<long long>(count));
    return (bare ? count > 0 : count == rows) ? 0 : 2;
}

struct TFigures {
    double Ms = 0;
    long PeakKb = 0;
    bool Ok = false;
};

// The median of three runs, each in a child process of its own.
TFigures RunChild(const QString& self, const QString& format, const QString& mode, int rows,
                  const QString& path)
{
    std::vector<double> times, peaks;
    for (int run = 0; run < kRuns; ++run) {
        QProcess child;
        child.start(self, {QStringLiteral("--child"), format, mode, QString::number(rows), path});
        if (!child.waitForFinished(-1) || child.exitStatus() != QProcess::NormalExit ||
            child.exitCode() != 0) {
            std::fprintf(stderr, "%s %s %d rows failed: %s%s\n", qPrintable(format),
                         qPrintable(mode), rows, child.readAllStandardOutput().constData(),
                         child.readAllStandardError().constData());
            return {};
        }
        const QList<QByteArray> parts = child.readAllStandardOutput().trimmed().split(' ');
        if (parts.size() < 2)
            return {};
        times.push_back(parts[0].toDouble());
        peaks.push_back(parts[1].toDouble());
    }
    TFigures f;
    f.Ms = median(times);
    f.PeakKb = long(median(peaks));
    f.Ok = true;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.value(0) == QLatin1String("--child"))
        return Child(args.value(1), args.value(2), args.value(3).toInt(), args.value(4));
    const bool strict = args.contains(QStringLiteral("--strict"));
    int sizes[2] = {kSmallRows, kBigRows};
    if (const qsizetype at = args.indexOf(QStringLiteral("--rows")); at >= 0) {
        sizes[0] = args.value(at + 1).toInt();
        sizes[1] = args.value(at + 2).toInt();
        if (sizes[0] <= 0 || sizes[1] <= 0) {
            std::fprintf(stderr, "usage: doc_import_bench [--strict] [--rows SMALL BIG]\n");
            return 2;
        }
    }
    QTemporaryDir dir;
    bool allMet = true;
    for (const QString& format :
         {QStringLiteral("odt"), QStringLiteral("docx"), QStringLiteral("html")}) {
        TFigures import[2], bare[2];
        for (int s = 0; s < 2; ++s) {
            const QString path = dir.filePath(QStringLiteral("t%1.%2").arg(s).arg(format));
            if (!WriteFile(format, sizes[s], path)) {
                std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
                return 2;
            }
            const QString self = app.applicationFilePath();
            bare[s] = RunChild(self, format, QStringLiteral("bare"), sizes[s], path);
            import[s] = RunChild(self, format, QStringLiteral("import"), sizes[s], path);
            if (!bare[s].Ok || !import[s].Ok)
                return 2;
            std::printf("%s %d rows: import %.1f ms (peak %ld kB), bare parse %.1f ms (peak %ld "
                        "kB), %.2f x; %.2f us per row\n",
                        qPrintable(format), sizes[s], import[s].Ms, import[s].PeakKb, bare[s].Ms,
                        bare[s].PeakKb, bare[s].Ms > 0 ? import[s].Ms / bare[s].Ms : 0.0,
                        1000.0 * import[s].Ms / sizes[s]);
            QFile::remove(path);
        }
        for (int s = 0; s < 2; ++s) {
            const bool bareOk = import[s].Ms <= kBareGoal * bare[s].Ms;
            std::printf("%s goal import <= %.1f x bare parse at %d rows: %s\n", qPrintable(format),
                        kBareGoal, sizes[s], bareOk ? "met" : "missed");
            allMet = allMet && bareOk;
        }
        const double perSmall = import[0].Ms / sizes[0], perBig = import[1].Ms / sizes[1];
        const bool rowOk = perBig <= kRowGoal * perSmall;
        std::printf("%s goal per row at %d <= %.2f x that at %d rows: %s (%.2f x)\n",
                    qPrintable(format), sizes[1], kRowGoal, sizes[0], rowOk ? "met" : "missed",
                    perSmall > 0 ? perBig / perSmall : 0.0);
        allMet = allMet && rowOk;
    }
    return strict && !allMet ? 1 : 0;
}
