// record_import_bench [--strict]: the XML data-packet, XPath and Access imports into a
// counting handler at 10,000 and 100,000 rows, median of three runs, with "xmllint --xpath"
// and "mdb-export" over the same inputs to /dev/null timed in the same run.
// Goals: the time per row within 1.25 times between the sizes; the XPath import within
// 1.5 times xmllint and the Access import within 1.5 times mdb-export at the larger size.
// With --strict a missed goal exits 1.
#include "bench/common/BenchTiming.h"
#include "importkit/readers/Sorrel3XML.h"
#include "importkit/readers/Sorrel3Access.h"
#include "importkit/readers/Sorrel3XMLDoc.h"
#include "tests/support/JetWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <functional>
#include <vector>

using namespace harlock;

namespace {

// Generates input files, imports each several times and compares the time per row across two sizes
// and, for two of the sources, the total time with a command line program. main keeps a table of
// sources that pairs a writer with a function building a fresh reader for timeImport, and one loop
// drives them all. Missed goals gather in a single flag that affects the exit status only in
// strict mode. Failures to write, to run a program or to count the expected rows are thrown to the
// handler in main, which returns 2.
constexpr int kRuns = 3;
constexpr double kScaleGoal = 1.25;
constexpr double kXmllintGoal = 1.5;
constexpr double kMdbExportGoal = 1.5;
constexpr int kSizes[] = {10000, 100000};

// Writes head, then row(1) to row(rows), then tail, replacing an existing file. Row numbers start
// at 1, and the writers derive their values from them.
void writeFile(const QString& path, const std::function<QByteArray(int)>& row, const QByteArray& head,
               const QByteArray& tail, int rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the input");
    f.write(head);
    QByteArray block;
    for (int i = 1; i <= rows; ++i) {
        block += row(i);
        // Rows are collected and written once they pass 1 MiB, which bounds the memory at the
        // larger size. The remainder goes out together with the tail.
        if (block.size() > (1 << 20)) {
            f.write(block);
            block.clear();
        }
    }
    f.write(block + tail);
}

void writePacket(const QString& path, int rows)
{
    writeFile(
        path,
        [](int i) {
            // Row 12 gets the amount 12.25 and the day 2026-03-04, as 12 % 9 + 1 = 4. The day
            // stays between 1 and 9, so the fixed 0 before it always gives two digits. The
            // ampersand is written as an entity that the reader has to decode.
            return "<ROW ID=\"" + QByteArray::number(i) + "\" NAME=\"name " + QByteArray::number(i) +
                   " &amp; more\" AMOUNT=\"" + QByteArray::number(i % 1000) +
                   ".25\" DAY=\"2026-03-0" + QByteArray::number(i % 9 + 1) + "\"/>\n";
        },
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<DATAPACKET Version=\"2.0\"><METADATA><FIELDS>"
        "<FIELD attrname=\"ID\" fieldtype=\"i4\"/><FIELD attrname=\"NAME\" fieldtype=\"string\"/>"
        "<FIELD attrname=\"AMOUNT\" fieldtype=\"r8\"/><FIELD attrname=\"DAY\" fieldtype=\"date\"/>"
        "</FIELDS></METADATA><ROWDATA>\n",
        "</ROWDATA></DATAPACKET>\n", rows);
}

void writeDocument(const QString& path, int rows)
{
    writeFile(
        path,
        [](int i) {
            // The p prefix is bound in the head, on the items element. Only the item element
            // carries it; its name and amount children have none.
            return "<p:item id=\"" + QByteArray::number(i) + "\" day=\"2026-03-0" +
                   QByteArray::number(i % 9 + 1) + "\"><name>name " + QByteArray::number(i) +
                   "</name><amount>" + QByteArray::number(i % 1000) + ".25</amount></p:item>\n";
        },
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<items xmlns:p=\"urn:p\">\n", "</items>\n", rows);
}

void writeAccess(const QString& path, int rows)
{
    using testsupport::TJetColumn;
    testsupport::TJetTable t;
    t.Name = QStringLiteral("Items");
    // The longest name, "name 100000 & more", has 18 characters and fits the 40 given here.
    t.Columns = {{QStringLiteral("ID"), TJetColumn::Long, 0, true},
                 {QStringLiteral("Name"), TJetColumn::Text, 40},
                 {QStringLiteral("Amount"), TJetColumn::Double},
                 {QStringLiteral("Day"), TJetColumn::DateTime}};
    // The values follow the XML rows but are typed, and the day also has a time: row 75 is 75.25
    // on 4 March at 10:15.
    for (int i = 1; i <= rows; ++i)
        t.Rows.push_back({i, QStringLiteral("name %1 & more").arg(i), i % 1000 + 0.25,
                          QDateTime(QDate(2026, 3, i % 9 + 1), QTime(10, i % 60))});
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the Access file");
    f.write(testsupport::WriteJet4({t}));
}

// Seconds for a whole run of the program, its start included. Output goes to the null device, so
// no pipe has to be drained.
double timeProgram(const QString& program, const QStringList& args)
{
    QProcess p;
    p.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer t;
    t.start();
    p.start(program, args);
    // False also when the program could not be started or ran past ten minutes. A non-zero exit
    // throws as well, so a failed run never enters the median as a fast one.
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        throw std::runtime_error(program.toStdString() + " failed");
    return bench::ms(t) / 1000.0;
}

// Seconds of one import into a counting handler; the rows it counted in count.
double timeImport(TSorrel3& r, const QString& path, const QStringList& map, int& count)
{
    // Reset for each run, so the figure main checks belongs to the last run and not to the sum of
    // them.
    count = 0;
    r.SetFileName(path);
    r.SetImportDestination(qidUserDefined);
    r.SetMap(map);
    // The handler keeps a reference to the caller's count, so the reader must not run after that
    // variable is gone; the readers in main are local to one call. Rows without cells are not
    // counted.
    r.OnUserDefinedImport = [&count](TSorrel3&, TSorrelRow& row) {
        if (row.Count() > 0)
            ++count;
    };
    // The reader is fully set up by now; only Execute() is timed.
    QElapsedTimer t;
    t.start();
    r.Execute();
    return bench::ms(t) / 1000.0;
}


} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const bool strict = app.arguments().contains(QStringLiteral("--strict"));
    bool missed = false;
    try {
        // Removed with its contents when the try block is left, also through an exception.
        QTemporaryDir dir;
        const QStringList packetMap = {QStringLiteral("ID=ID"), QStringLiteral("NAME=NAME"),
                                       QStringLiteral("AMOUNT=AMOUNT"), QStringLiteral("DAY=DAY")};
        const QStringList docMap = {QStringLiteral("ID=3"), QStringLiteral("NAME=4"),
                                    QStringLiteral("AMOUNT=5")};
        const QString xpath = QStringLiteral("/items/p:item");
        const QStringList accessMap = {QStringLiteral("ID=ID"), QStringLiteral("NAME=Name"),
                                       QStringLiteral("AMOUNT=Amount"), QStringLiteral("DAY=Day")};
        // Set through the class rather than an object, so one call before the loop serves each
        // Access reader made later.
        sorrel::TMdbReaderRun::SetProgram(QStringLiteral(HARLOCK_MDBREAD_PATH));
        struct TSource {
            const char* Name;
            std::function<double(const QString&, int&)> Run;
            // A plain function pointer, because the loop below compares it with writeDocument and
            // writeAccess to choose the outside program; a std::function could not be compared
            // that way.
            void (*Write)(const QString&, int);
        };
        const std::vector<TSource> sources = {
            {"xml packet",
             [&](const QString& path, int& count) {
                 TSorrel3XML r;
                 return timeImport(r, path, packetMap, count);
             },
             writePacket},
            {"xml packet streamed",
             [&](const QString& path, int& count) {
                 TSorrel3XML r;
                 // The one setting that differs from the source above. The layout and the map are
                 // the same, so the two figures can be compared directly.
                 r.SetWriteOnFly(true);
                 return timeImport(r, path, packetMap, count);
             },
             writePacket},
            {"xpath",
             [&](const QString& path, int& count) {
                 TSorrel3XMLDoc r;
                 r.SetXPath(xpath);
                 r.SetDataLocation(sorrel::TReaderEnums::tlSubNodes);
                 // Even with this setting the loop below demands a count equal to the rows
                 // written.
                 r.SetSkipFirstRows(1);
                 return timeImport(r, path, docMap, count);
             },
             writeDocument},
            {"access",
             [&](const QString& path, int& count) {
                 TADO_Sorrel3Access r;
                 r.SetTableName(QStringLiteral("Items"));
                 return timeImport(r, path, accessMap, count);
             },
             writeAccess},
        };
        for (const TSource& source : sources) {
            double perRow[2] = {0, 0};
            double largest = 0;
            // The smaller size goes first, so after the loop largest holds the median seconds at
            // 100,000 rows, which the comparisons with the outside programs rely on.
            for (int s = 0; s < 2; ++s) {
                const int rows = kSizes[s];
                const QString path = dir.filePath(QStringLiteral("%1_%2.input").arg(source.Name).arg(rows));
                source.Write(path, rows);
                std::vector<double> times;
                int count = 0;
                for (int run = 0; run < kRuns; ++run)
                    times.push_back(source.Run(path, count));
                // Stops the run when the import lost or repeated rows, as its time would then say
                // nothing about the full input.
                if (count != rows)
                    throw std::runtime_error(std::string(source.Name) + ": counted " +
                                             std::to_string(count) + " rows");
                largest = bench::median(times);
                perRow[s] = largest / rows;
                std::printf("%s us/row at %d: %.3f\n", source.Name, rows, perRow[s] * 1e6);
            }
            // 1.0 means the time grows in step with the rows. 0.10 s at 10,000 is 10 us per row
            // and 1.20 s at 100,000 is 12 us, a scale of 1.2, which meets the goal.
            const double scale = perRow[1] / perRow[0];
            std::printf("%s scale: %.3f (goal <= %.2f)\n", source.Name, scale, kScaleGoal);
            missed |= scale > kScaleGoal;
            if (source.Write == writeDocument) {
                std::vector<double> lint;
                // Must be built just as in the loop above, since it names the file already written
                // there for the larger size.
                const QString path = dir.filePath(QStringLiteral("%1_%2.input").arg(source.Name).arg(kSizes[1]));
                // xmllint's --xpath option has no binding for the p prefix, so the expression
                // compares the full name as text instead of using the path given to the reader.
                for (int run = 0; run < kRuns; ++run)
                    lint.push_back(timeProgram(QStringLiteral("xmllint"),
                                               {QStringLiteral("--xpath"), QStringLiteral("/items/*[name()='p:item']"), path}));
                const double ratio = largest / bench::median(lint);
                std::printf("xpath s at %d: %.3f, xmllint s: %.3f, ratio %.3f (goal <= %.1f)\n", kSizes[1],
                            largest, bench::median(lint), ratio, kXmllintGoal);
                missed |= ratio > kXmllintGoal;
            }
            if (source.Write == writeAccess) {
                std::vector<double> exported;
                const QString path = dir.filePath(QStringLiteral("%1_%2.input").arg(source.Name).arg(kSizes[1]));
                // Exports the table that writeAccess named Items, the one the reader imports.
                for (int run = 0; run < kRuns; ++run)
                    exported.push_back(timeProgram(QStringLiteral("mdb-export"), {path, QStringLiteral("Items")}));
                const double ratio = largest / bench::median(exported);
                std::printf("access s at %d: %.3f, mdb-export s: %.3f, ratio %.3f (goal <= %.1f)\n", kSizes[1],
                            largest, bench::median(exported), ratio, kMdbExportGoal);
                missed |= ratio > kMdbExportGoal;
            }
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 2;
    }
    return strict && missed ? 1 : 0;
}
