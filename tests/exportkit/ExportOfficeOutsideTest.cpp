// XLSX workbooks and DOCX documents read by outside readers: openpyxl and python-docx
// (Debian's python3, one process per test), LibreOffice converting to CSV and PDF (one
// batch per test), pdftotext and pdftoppm on the PDF.
#include "ExportFixtures.h"
#include "PackageTestReader.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4Docx.h"
#include "exportkit/Halvane4ODS.h"
#include "exportkit/Halvane4ODT.h"
#include "exportkit/Halvane4Xlsx.h"
#include "platform/db/FibCursor.h"
#include "tests/platform/fib/FibTestDb.h"
#include "tests/support/SofficeConvert.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::exporttest;
using namespace harlock::packagetest;
using namespace harlock::testsupport;

namespace {

// Prints one JSON object keyed by the path as given, so the C++ side looks a workbook up by the
// same string it passed in. A cell becomes [data_type, value, is_date]. json cannot serialise
// Python's date and time objects, hence isoformat: a timestamp cell arrives as
// "2023-12-24T15:30:05". An exception while reading a workbook is stored under that path as
// "error", and the loop goes on to the next file.
const char kXlsxReader[] = R"PY(
import json, sys, datetime
import openpyxl
out = {}
for path in sys.argv[1:]:
    item = {}
    try:
        wb = openpyxl.load_workbook(path)
        ws = wb.active
        item["title"] = ws.title
        rows = []
        for row in ws.iter_rows():
            cells = []
            for c in row:
                v = c.value
                if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
                    v = v.isoformat()
                cells.append([c.data_type, v, c.is_date])
            rows.append(cells)
        item["rows"] = rows
    except Exception as e:
        item["error"] = repr(e)
    out[path] = item
print(json.dumps(out))
)PY";

// The text comes back nested as tables, rows, cells. Picture sizes are python-docx lengths, which
// are English Metric Units, 914400 to the inch. A document that cannot be read gets an "error"
// entry, as in the workbook reader.
const char kDocxReader[] = R"PY(
import json, sys
import docx
out = {}
for path in sys.argv[1:]:
    item = {}
    try:
        d = docx.Document(path)
        item["tables"] = [[[c.text for c in row.cells] for row in t.rows] for t in d.tables]
        item["pictures"] = [[s.width, s.height] for s in d.inline_shapes]
        item["landscape"] = d.sections[0].orientation == docx.enum.section.WD_ORIENT.LANDSCAPE
    except Exception as e:
        item["error"] = repr(e)
    out[path] = item
print(json.dumps(out))
)PY";

// Runs the script through python3 -c, so the file paths arrive as sys.argv[1:] without a shell
// splitting them. An empty object means a timeout, a non-zero exit or output that is not a JSON
// object; error is set in the first two cases, to whatever Python wrote to stderr. Failures on one
// file do not end up here, because the scripts catch them and report them inside the object.
QJsonObject RunPython(const char* script, const QStringList& files, QString& error)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + files);
    // The order matters: the exit code means something only once the process has finished. The
    // wait blocks the test for up to 300000 ms, five minutes, for the whole list of files.
    if (!python.waitForFinished(300000) || python.exitCode() != 0) {
        error = QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// A failed import ends the interpreter with a non-zero code, so one import statement is the whole
// probe. A missing python3 also gives false, since the process then never finishes successfully.
bool PythonHas(const char* module)
{
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import ") + QLatin1String(module)});
    return probe.waitForFinished(60000) && probe.exitCode() == 0;
}

// One column per kind of value. The tests address cells by column number, so a column inserted in
// the middle shifts their expectations: NAME is 1, AMOUNT 3, BORN 6 and NOTE 9.
const char* const kKindsTable =
    "create table KINDS (ID integer, NAME varchar(30), BIG bigint, AMOUNT double precision, "
    "PRICE numeric(15,2), FLAG boolean, BORN date, AT_ time, STAMP timestamp, NOTE blob sub_type 1)";
// Row 1 carries characters that XML must escape, row 2 quotes, a semicolon, negative numbers and a
// CR LF inside the memo, and row 3 is NULL in every column but ID. The big integer 1234567890123
// lies below 2^53, so a double still holds it exactly and the office formats can keep it as a
// number.
const char* const kKindsRows[] = {
    "insert into KINDS values (1, 'Plain & <simple>', 1234567890123, 1234.5, 1234.50, true, '2023-12-24', "
    "'15:30:05', '2023-12-24 15:30:05', 'memo text')",
    "insert into KINDS values (2, 'Say \"hi\"; then', -5, -0.25, -0.01, false, '1999-01-02', "
    "'00:00:01', '1999-01-02 23:59:59', 'line1' || ascii_char(13) || ascii_char(10) || 'line2')",
    "insert into KINDS values (3, null, null, null, null, null, null, null, null, null)",
};

// The office exports and the CSV export they are compared with must both go through here: the
// comparison is on displayed text, so 1234.5 has to read 1234.50 on both sides. In the time
// patterns nn is the minutes, mm being taken by the month.
void SetFormats(THalvaneFormats& f)
{
    f.SetIntegerFormat(QStringLiteral("0"));
    f.SetFloatFormat(QStringLiteral("0.00"));
    f.SetDateFormat(QStringLiteral("dd.mm.yyyy"));
    f.SetTimeFormat(QStringLiteral("hh:nn:ss"));
    f.SetDateTimeFormat(QStringLiteral("dd.mm.yyyy hh:nn:ss"));
    f.SetBooleanTrue(QStringLiteral("TRUE"));
    f.SetBooleanFalse(QStringLiteral("FALSE"));
    // NULL becomes empty text. A test that wants a visible NULL string sets it after calling this
    // function, or it would be overwritten.
    f.SetNULLString(QString());
}

// The cursor holds raw pointers to the database and transaction owned by Db. Members are destroyed
// in reverse order of declaration, so Cursor must stay declared after Db to be gone first.
struct TLiveTable {
    std::unique_ptr<test::FibTestDb> Db;
    std::unique_ptr<TFibCursor> Cursor;

    // False means that no test server is configured, and the callers turn it into a skip. The
    // order inside is fixed: the table is created and filled, then the transaction starts, and
    // then Reopen attaches a cursor to it.
    bool Open(const QString& stem)
    {
        if (!test::FbTestEnv::get().available())
            return false;
        Db = std::make_unique<test::FibTestDb>(stem);
        Db->exec(QString::fromUtf8(kKindsTable));
        for (const char* row : kKindsRows)
            Db->exec(QString::fromUtf8(row));
        // Started once here; Reopen starts none itself, and the cursors it makes all share this
        // transaction.
        Db->tr->StartTransaction();
        Reopen();
        return true;
    }
    // Gives the next export a fresh cursor on the first row, since the previous one has been read
    // through. The old cursor is destroyed, so a pointer taken earlier from Cursor.get() dangles
    // afterwards; an exporter that was given it must be finished. The order by clause matters as
    // well, because rows are compared by position.
    void Reopen()
    {
        Cursor = std::make_unique<TFibCursor>();
        Cursor->SetDatabase(Db->db.get());
        Cursor->SetTransaction(Db->tr.get());
        Cursor->SetSQL({QStringLiteral("select * from KINDS order by ID")});
        Cursor->Open();
    }
};

// No header line is set, so row 0 of the sheet holds the captions and the rows line up one to one
// with the CSV export.
void ExportXlsx(TDataSet* source, const QString& fileName)
{
    THalvane4Xlsx c;
    c.SetDataSet(source);
    SetFormats(*c.Formats());
    c.SetAutoCalcColWidth(true);
    // The ampersand makes the sheet name a value that needs escaping in the workbook's XML.
    c.SetSheetName(QStringLiteral("Kinds & more"));
    c.SetFileName(fileName);
    c.Execute();
}

} // namespace

// Exports the same in-memory rows to two workbooks that differ only in their NULL string, reads
// both in one Python run and compares type, value and date flag of chosen cells.
TEST(OfficeOutside, OpenpyxlReadsTypedCells)
{
    if (!PythonHas("openpyxl"))
        GTEST_SKIP() << "python3-openpyxl is not installed";
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString memory = dir.filePath(QStringLiteral("memory.xlsx"));
    const QString named = dir.filePath(QStringLiteral("named-null.xlsx"));
    // The data set is built anew for each workbook, so the second export does not start from one
    // the first has already read to its end.
    for (const QString& file : {memory, named}) {
        auto ds = MakeEveryKind();
        THalvane4Xlsx c;
        c.SetDataSet(ds.get());
        SetFormats(*c.Formats());
        // Has to follow SetFormats, which sets the NULL string to empty. The angle brackets and
        // the ampersand show that this text is escaped too.
        if (file == named)
            c.Formats()->SetNULLString(QStringLiteral("<none> & co"));
        // The header line takes sheet row 0, which moves the captions to row 1 and the data to
        // rows 2 to 4.
        c.SetHeader({QStringLiteral("Every kind")});
        c.SetFileName(file);
        c.Execute();
    }
    QString error;
    const QJsonObject read = RunPython(kXlsxReader, {memory, named}, error);
    ASSERT_FALSE(read.isEmpty()) << qPrintable(error);
    {
        // A Null string is a text cell in every column, numbers and booleans too.
        const QJsonObject item = read.value(named).toObject();
        ASSERT_FALSE(item.contains(QStringLiteral("error")))
            << qPrintable(item.value("error").toString());
        // Row 4 is the third record: header 0, captions 1, data 2, 3 and 4. Its ID is 3 and not
        // NULL, which is why the loop below begins at column 1.
        const QJsonArray nulls = item.value("rows").toArray().at(4).toArray();
        ASSERT_EQ(nulls.size(), 13);
        for (qsizetype col = 1; col < nulls.size(); ++col) {
            SCOPED_TRACE(testing::Message() << "column " << col);
            const QJsonArray cell = nulls[col].toArray();
            EXPECT_EQ(cell[0].toString(), QStringLiteral("s"));
            EXPECT_EQ(cell[1].toString(), QStringLiteral("<none> & co"));
        }
    }
    const QJsonObject item = read.value(memory).toObject();
    ASSERT_FALSE(item.contains(QStringLiteral("error"))) << qPrintable(item.value("error").toString());
    const QJsonArray rows = item.value("rows").toArray();
    ASSERT_EQ(rows.size(), 5); // header line, captions, three rows
    // Value is a QJsonValue so that one table can expect a number, a text or no value. A
    // default-made QJsonValue is JSON null, which is what Python's None turns into; the last two
    // cases use it to check that an empty cell still has its column's type, "s" for NAME and "n"
    // for AMOUNT.
    struct TCase {
        int Row, Col;
        const char* Type;
        QJsonValue Value;
        bool IsDate;
    };
    // Columns: ID NAME SMALL BIG AMOUNT PRICE CUR FLAG BORN AT STAMP WIDE NOTE.
    const TCase cases[] = {
        {0, 0, "s", QStringLiteral("Every kind"), false},
        {1, 1, "s", QStringLiteral("NAME"), false},
        {2, 0, "n", 1, false},
        {2, 1, "s", QStringLiteral("Plain"), false},
        // Beyond 2^53 a double would change the value: a text cell keeps it.
        {2, 3, "s", QStringLiteral("9007199254740993"), false},
        {2, 4, "n", 1234.5, false},
        {2, 5, "n", 1234.5, false},
        {2, 7, "s", QStringLiteral("TRUE"), false},
        {2, 8, "d", QStringLiteral("2023-12-24T00:00:00"), true},
        {2, 9, "d", QStringLiteral("15:30:05"), true},
        {2, 10, "d", QStringLiteral("2023-12-24T15:30:05"), true},
        {3, 1, "s", QStringLiteral("Say \"hi\"; then"), false},
        {3, 11, "s", QStringLiteral("Grüße žluť"), false},
        {3, 12, "s", QStringLiteral("line1\r\nline2"), false},
        {4, 0, "n", 3, false},
        {4, 1, "s", QJsonValue(), false},
        {4, 4, "n", QJsonValue(), false},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(testing::Message() << t.Row << "," << t.Col);
        const QJsonArray cell = rows[t.Row].toArray()[t.Col].toArray();
        ASSERT_EQ(cell.size(), 3);
        EXPECT_EQ(cell[0].toString(), QLatin1String(t.Type));
        // Numbers are compared as doubles, with the few units of rounding that EXPECT_DOUBLE_EQ
        // allows; an integer such as the expected 1 counts as a JSON double as well. Texts and
        // nulls go through QJsonValue equality, which also checks the kind: the text "TRUE" would
        // not equal a boolean true.
        if (t.Value.isDouble()) {
            EXPECT_DOUBLE_EQ(cell[1].toDouble(), t.Value.toDouble());
        } else {
            EXPECT_EQ(cell[1], t.Value);
        }
        EXPECT_EQ(cell[2].toBool(), t.IsDate);
    }
}

const char kXlsxReadOnlyReader[] = R"PY(
import json, sys, datetime, base64
import openpyxl
wb = openpyxl.load_workbook(sys.argv[1], read_only=True)
ws = wb.active
rows = []
for row in ws.iter_rows():
    cells = []
    for c in row:
        v = c.value
        if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
            v = v.isoformat()
        elif isinstance(v, float):
            v = repr(v)
        elif isinstance(v, int) and not isinstance(v, bool):
            v = repr(float(v))
        cells.append([c.data_type, v])
    rows.append(cells)
print(json.dumps({"dimension": ws.calculate_dimension(), "rows": rows}))
)PY";

// A table of the edge values read by openpyxl in read-only mode (it sizes the sheet by
// its dimension): every cell is the server's value, or the documented text form where the
// 1900 date system or a double cannot hold it.
TEST(OfficeOutside, OpenpyxlReadOnlySeesEveryEdgeValue)
{
    if (!PythonHas("openpyxl"))
        GTEST_SKIP() << "python3-openpyxl is not installed";
    if (!test::FbTestEnv::get().available())
        GTEST_SKIP() << "HARLOCK_TEST_FB_HOST/ISC_USER/ISC_PASSWORD not set: no live table";
    UseFixedFormatDefaults();
    test::FibTestDb db(QStringLiteral("xlsxedges"));
    db.exec(QStringLiteral(
        "create table EDGES (ID integer, D date, TS timestamp, DBL double precision, FL float, "
        "NUM numeric(18,4), BIG bigint, BIN blob sub_type 0, T time)"));
    // Record 1 holds the largest finite double and the largest bigint. The smallest bigint in
    // record 2 is written as a subtraction, because 9223372036854775808 without its sign is
    // already beyond bigint. Records 3 and 4 put dates before 1900 next to the last day of the
    // year 9999. The sheet row of a record equals its ID, as only the captions stand above.
    const char* const rows[] = {
        "insert into EDGES values (1, '1900-01-01', '1900-02-28 12:00:00', 1.7976931348623157e308, 1e38, "
        "99999999999999.9999, 9223372036854775807, x'00FF00FF', '23:59:59.9999')",
        "insert into EDGES values (2, '1900-03-01', '9999-12-31 23:59:59.9999', -1.7976931348623157e308, "
        "1e-30, -0.0001, -9223372036854775807 - 1, x'', '00:00:00')",
        "insert into EDGES values (3, '0001-01-01', '0001-01-01 00:00:00', 0.1, 0.5, 1.2345, 9007199254740992, "
        "x'41', '12:00:00')",
        "insert into EDGES values (4, '9999-12-31', '1899-12-31 23:00:00', 1e-300, -1, 0, -1, "
        "null, null)",
    };
    for (const char* row : rows)
        db.exec(QString::fromUtf8(row));
    db.tr->StartTransaction();
    TFibCursor cursor;
    cursor.SetDatabase(db.db.get());
    cursor.SetTransaction(db.tr.get());
    cursor.SetSQL({QStringLiteral("select * from EDGES order by ID")});
    cursor.Open();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString xlsx = dir.filePath(QStringLiteral("edges.xlsx"));
    {
        // The block ends the exporter's life before Python opens the file. SetFormats is not
        // called here: the checks below look at stored values, not at how they are displayed.
        THalvane4Xlsx c;
        c.SetDataSet(&cursor);
        c.SetFileName(xlsx);
        c.Execute();
    }
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QString::fromUtf8(kXlsxReadOnlyReader), xlsx});
    ASSERT_TRUE(python.waitForFinished(120000));
    ASSERT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    const QJsonObject read = QJsonDocument::fromJson(python.readAllStandardOutput()).object();
    // Nine columns run from A to I, and the captions plus four records make five rows. The
    // read-only reader relies on this range, so too small a one would lose cells.
    EXPECT_EQ(read.value("dimension").toString(), QStringLiteral("A1:I5"));
    const QJsonArray sheet = read.value("rows").toArray();
    ASSERT_EQ(sheet.size(), 5);
    // NUM shows where text takes over from numbers: 99999999999999.9999 has 18 significant digits,
    // more than a double keeps, and comes as "s", while 1.2345 and -0.0001 from the same column
    // stay "n". BIG does the same: 9007199254740992 is exactly 2^53 and stays a number,
    // 9223372036854775807 becomes text.
    struct TCell {
        int Row, Col;
        const char* Type;
        const char* Value;
    };
    // Numbers come as Python's repr of the double, dates as ISO text.
    const TCell cells[] = {
        {0, 8, "s", "T"},
        {1, 1, "d", "1900-01-01T00:00:00"},
        {1, 2, "d", "1900-02-28T12:00:00"},
        {1, 3, "n", "1.7976931348623157e+308"},
        // More digits than a double holds: the digits as text.
        {1, 5, "s", "99999999999999.9999"},
        // Beyond 2^53: the exact digits as text.
        {1, 6, "s", "9223372036854775807"},
        // A binary BLOB: Base64 of its bytes.
        {1, 7, "s", "AP8A/w=="},
        // The last half millisecond of a day stays in it.
        {1, 8, "d", "23:59:59.999000"},
        {3, 8, "d", "12:00:00"},
        {2, 1, "d", "1900-03-01T00:00:00"},
        // Readers count milliseconds: the last one of the last day, not the day after it.
        {2, 2, "d", "9999-12-31T23:59:59.999000"},
        {2, 3, "n", "-1.7976931348623157e+308"},
        {2, 5, "n", "-0.0001"},
        {2, 6, "s", "-9223372036854775808"},
        // Before 1900: the ISO text.
        {3, 1, "s", "0001-01-01"},
        {3, 2, "s", "0001-01-01 00:00:00.0000"},
        {3, 3, "n", "0.1"},
        {3, 4, "n", "0.5"},
        {3, 5, "n", "1.2345"},
        {3, 6, "n", "9007199254740992.0"},
        {3, 7, "s", "QQ=="},
        {4, 1, "d", "9999-12-31T00:00:00"},
        {4, 2, "s", "1899-12-31 23:00:00.0000"},
        {4, 3, "n", "1e-300"},
    };
    for (const TCell& t : cells) {
        SCOPED_TRACE(testing::Message() << t.Row << "," << t.Col);
        const QJsonArray row = sheet[t.Row].toArray();
        // Checked before the index below is used, because a row may come back shorter than the
        // sheet is wide.
        ASSERT_GT(row.size(), t.Col) << "the reader sees the row cut";
        const QJsonArray cell = row[t.Col].toArray();
        EXPECT_EQ(cell[0].toString(), QLatin1String(t.Type));
        EXPECT_EQ(cell[1].toString(), QString::fromUtf8(t.Value));
    }
}

// LibreOffice opens the workbook and writes the text it displays as CSV; that must equal, cell for
// cell, what the ASCII exporter writes for the same rows with the same formats. This checks the
// number and date formats in the workbook, which the openpyxl tests do not compare.
TEST(OfficeOutside, LibreOfficeConvertsTheWorkbookToTheCsvExport)
{
    if (!TSofficeConvert::Available())
        GTEST_SKIP() << "soffice is not installed (libreoffice-calc-nogui)";
    UseFixedFormatDefaults();
    TLiveTable table;
    if (!table.Open(QStringLiteral("xlsxsoffice")))
        GTEST_SKIP() << "HARLOCK_TEST_FB_HOST/ISC_USER/ISC_PASSWORD not set: no live table";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString xlsx = dir.filePath(QStringLiteral("kinds.xlsx"));
    ExportXlsx(table.Cursor.get(), xlsx);
    // Without the lint tool this step is passed over and the rest of the test still runs. An empty
    // result means it had nothing to report.
    if (XmlLintPresent()) {
        EXPECT_EQ(LintPackages({xlsx}, dir.filePath(QStringLiteral("lint"))), QString());
    }
    // The workbook export has read the cursor to its end, so the CSV export needs one that starts
    // at the first row again.
    table.Reopen();
    const QString csv = dir.filePath(QStringLiteral("kinds.csv"));
    {
        THalvane4ASCII c;
        c.SetDataSet(table.Cursor.get());
        c.SetExportType(THalvane4ASCII::etCSV);
        c.SetCSVComma(QLatin1Char(','));
        SetFormats(*c.Formats());
        c.SetFileName(csv);
        c.Execute();
    }
    std::vector<TSofficeJob> jobs{{xlsx, QString(), QString()}};
    QString error;
    // The numbers in the filter string are the separator 44 (a comma), the text quote 34 (a double
    // quote), the character set 76 (UTF-8) and the first line to write, 1. The separator has to
    // agree with SetCSVComma above, since ReadCsvCells parses both files in the same way. Convert
    // fills in the Output of the job.
    ASSERT_TRUE(TSofficeConvert::Convert(jobs, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                                         dir.filePath(QStringLiteral("out")), error))
        << qPrintable(error);
    ASSERT_FALSE(jobs[0].Output.isEmpty());
    const std::vector<QStringList> sheet = ReadCsvCells(jobs[0].Output);
    std::vector<QStringList> expected = ReadCsvCells(csv);
    // The memo of record 2 contains CR LF, which the converted sheet gives back as a bare LF. Only
    // the expected side is changed, so a stray CR from LibreOffice would still show as a
    // difference.
    for (QStringList& row : expected)
        for (QString& cell : row)
            cell.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Fatal on purpose: the loop below uses one index for both lists.
    ASSERT_EQ(sheet.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE(r);
        // Joining the cells lets a failure print the whole row, and a missing or extra cell shows
        // up as a different number of bars.
        EXPECT_EQ(sheet[r].join(QLatin1Char('|')).toStdString(), expected[r].join(QLatin1Char('|')).toStdString());
    }
}

namespace {

// A picture of w x h pixels: a coloured frame around a white field with a diagonal.
QByteArray Picture(int w, int h, QColor color, const char* format)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    // The pen is 6 pixels wide and centred on its path, so the rectangle is drawn 3 pixels inside
    // the edge to keep the full width visible. For w = 100 the left side is at 3 and the right
    // side at 3 + 93 = 96. The thick strong colour is what the page test later counts after the
    // picture has been scaled down.
    p.setPen(QPen(color, 6));
    p.drawRect(3, 3, w - 7, h - 7);
    p.drawLine(0, 0, w, h);
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Builds a document whose table has six rows: header, captions, three records and footer. The PIC
// column mixes a PNG, a JPEG and bytes that are no image, so the exporter has to decide cell by
// cell whether to draw a picture or write text.
void ExportPictures(const QString& fileName, THalvanePageOrientation orientation)
{
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("ID"), ftInteger);
    ds->AddField(QStringLiteral("NAME"), ftString, 40);
    ds->AddField(QStringLiteral("PIC"), ftBlob);
    ds->Open();
    // The value list is one longer than the fields added above: the empty QVariant in front
    // precedes ID, so ID is the second entry.
    ds->AppendRecord({QVariant(), 1, QStringLiteral("Red & <square>"), Picture(100, 50, Qt::red, "PNG")});
    ds->AppendRecord({QVariant(), 2, QStringLiteral("Blue Grüße"), Picture(60, 60, Qt::blue, "JPEG")});
    ds->AppendRecord({QVariant(), 3, QStringLiteral("No picture"), QByteArray("plain bytes")});
    // Moves back to the first record after the appends, so the export covers all three.
    ds->First();
    THalvane4Docx c;
    c.SetDataSet(ds.get());
    c.SetHeader({QStringLiteral("Pictures in cells")});
    c.SetFooter({QStringLiteral("The end")});
    c.DocxOptions().UseBorder = true;
    c.DocxOptions().CaptionRowStyle.Font.Bold = true;
    c.DocxOptions().CaptionRowStyle.UseBackground = true;
    // A grey with equal parts of red, green and blue, so it reads the same whichever order the
    // bytes are taken in.
    c.DocxOptions().CaptionRowStyle.BackgroundColor = 0xC0C0C0;
    c.DocxOptions().PageOrientation = orientation;
    c.SetFileName(fileName);
    c.Execute();
}

} // namespace

// Reads two documents that differ only in page orientation. The cells and pictures are checked on
// the portrait one; the landscape one serves for the orientation flag alone.
TEST(OfficeOutside, PythonDocxReadsTheTable)
{
    if (!PythonHas("docx"))
        GTEST_SKIP() << "python3-docx is not installed";
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    const QString portrait = dir.filePath(QStringLiteral("portrait.docx"));
    const QString landscape = dir.filePath(QStringLiteral("landscape.docx"));
    ExportPictures(portrait, poPortrait);
    ExportPictures(landscape, poLandscape);
    QString error;
    const QJsonObject read = RunPython(kDocxReader, {portrait, landscape}, error);
    ASSERT_FALSE(read.isEmpty()) << qPrintable(error);
    const QJsonObject item = read.value(portrait).toObject();
    ASSERT_FALSE(item.contains(QStringLiteral("error"))) << qPrintable(item.value("error").toString());
    const QJsonArray tables = item.value("tables").toArray();
    ASSERT_EQ(tables.size(), 1);
    const QJsonArray rows = tables[0].toArray();
    // Header and footer are rows of the table itself: 0 is the header, 1 the captions, 2 to 4 the
    // records and 5 the footer.
    ASSERT_EQ(rows.size(), 6);
    // One-cell header and footer rows read as the first cell of their row.
    EXPECT_EQ(rows[0].toArray()[0].toString(), "Pictures in cells");
    EXPECT_EQ(rows[1].toArray(), (QJsonArray{"ID", "NAME", "PIC"}));
    EXPECT_EQ(rows[2].toArray()[1].toString(), "Red & <square>");
    EXPECT_EQ(rows[3].toArray()[1].toString(), "Blue Grüße");
    // These bytes are not an image, so the cell holds their Base64 text instead of a picture.
    EXPECT_EQ(rows[4].toArray()[2].toString(), QString::fromLatin1(Base64EncodeString("plain bytes")));
    EXPECT_EQ(rows[5].toArray()[0].toString(), "The end");
    // At 96 pixels to the inch one pixel is 914400 / 96 = 9525 units. The 100 x 50 picture thus
    // becomes 952500 x 476250 and the 60 x 60 one 571500 x 571500. Comparing the whole array also
    // proves that the third record added no picture.
    EXPECT_EQ(item.value("pictures").toArray(), (QJsonArray{QJsonArray{952500, 476250}, QJsonArray{571500, 571500}}));
    EXPECT_FALSE(item.value("landscape").toBool());
    EXPECT_TRUE(read.value(landscape).toObject().value("landscape").toBool());
}

// Has LibreOffice lay the documents out as PDF, then checks the outcome three ways: the words on
// the page, the paper size and the colours of the drawn pictures.
TEST(OfficeOutside, LibreOfficePrintsTheDocument)
{
    if (!TSofficeConvert::Available())
        GTEST_SKIP() << "soffice is not installed (libreoffice-writer-nogui)";
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    const QString portrait = dir.filePath(QStringLiteral("portrait.docx"));
    const QString landscape = dir.filePath(QStringLiteral("landscape.docx"));
    ExportPictures(portrait, poPortrait);
    ExportPictures(landscape, poLandscape);
    // Both documents go into one batch, so soffice is asked only once. The order of the jobs
    // decides which output is portrait, index 0, and which is landscape, index 1.
    std::vector<TSofficeJob> jobs{{portrait, QString(), QString()}, {landscape, QString(), QString()}};
    QString error;
    const QString out = dir.filePath(QStringLiteral("out"));
    ASSERT_TRUE(TSofficeConvert::Convert(jobs, QStringLiteral("pdf"), out, error)) << qPrintable(error);
    ASSERT_FALSE(jobs[0].Output.isEmpty());
    ASSERT_FALSE(jobs[1].Output.isEmpty());
    // Text, page sizes and a picture of the first page, in one shell.
    const QString shot = qEnvironmentVariable("HARLOCK_DOCX_SHOT", out + QStringLiteral("/page"));
    QProcess sh;
    // The "sh" after the script becomes $0, and the three paths become $1, $2 and $3. Quoted
    // there, they survive spaces. The line @@ divides the page text from the two size lines. With
    // -singlefile pdftoppm adds no page number, so the picture is exactly $3 with .png appended.
    sh.start(QStringLiteral("sh"),
             {QStringLiteral("-c"),
              QStringLiteral("pdftotext -layout -enc UTF-8 \"$1\" -; echo @@; pdfinfo \"$1\" | grep 'Page size'; "
                             "pdfinfo \"$2\" | grep 'Page size'; pdftoppm -png -r 60 -f 1 -l 1 -singlefile \"$1\" \"$3\""),
              QStringLiteral("sh"), jobs[0].Output, jobs[1].Output, shot});
    ASSERT_TRUE(sh.waitForFinished(120000));
    const QString text = QString::fromUtf8(sh.readAllStandardOutput());
    for (const char* cell : {"Pictures in cells", "ID", "NAME", "PIC", "Red & <square>", "Blue Grüße", "The end"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(cell))) << cell << "\n" << text.toStdString();
    // Takes what follows the @@ mark. Trimming removes the line ends around it, which would
    // otherwise count as extra entries; what is left is one line for the portrait file and then
    // one for the landscape file.
    const QStringList sizes = text.section(QStringLiteral("@@"), 1).trimmed().split(QLatin1Char('\n'));
    ASSERT_EQ(sizes.size(), 2);
    // The landscape page must show the same two figures swapped: the paper itself is turned, not
    // just flagged as such. The comparison is with pdfinfo's own wording.
    EXPECT_TRUE(sizes[0].contains(QStringLiteral("595.304 x 841.89 pts (A4)"))) << sizes[0].toStdString();
    EXPECT_TRUE(sizes[1].contains(QStringLiteral("841.89 x 595.304 pts (A4)"))) << sizes[1].toStdString();
    // The pictures are drawn: the page holds red and blue pixels.
    QImage page(shot + QStringLiteral(".png"));
    ASSERT_FALSE(page.isNull());
    int red = 0, blue = 0;
    for (int y = 0; y < page.height(); ++y)
        for (int x = 0; x < page.width(); ++x) {
            const QColor c = page.pixelColor(x, y);
            // Each comparison adds 0 or 1. The limits accept slightly altered colours but not
            // blends with the white field: (255, 0, 0) counts as red, (255, 128, 128) does not.
            red += c.red() > 200 && c.green() < 80 && c.blue() < 80;
            blue += c.blue() > 200 && c.red() < 80 && c.green() < 80;
        }
    // A 60-pixel picture is 0.625 inch wide, about 37 pixels at 60 dots per inch, and its frame is
    // between three and four pixels thick there. A drawn frame therefore gives far more than 20
    // matching pixels, while a few stray ones do not pass.
    EXPECT_GT(red, 20);
    EXPECT_GT(blue, 20);
}

namespace {

// A cell becomes [value type, value, text]. The value is the first attribute present among date,
// time and plain value, and the empty string stands in for an attribute that is absent. The
// paragraphs of a cell are joined with a line feed, so a memo of two lines reads "line1\nline2".
const char kOdfReader[] = R"PY(
import json, sys
from odf.opendocument import load
from odf.table import Table, TableRow, TableCell
from odf import teletype
out = {}
for path in sys.argv[1:]:
    item = {}
    try:
        doc = load(path)
        item["mimetype"] = doc.mimetype
        tables = []
        for t in doc.getElementsByType(Table):
            rows = []
            for r in t.getElementsByType(TableRow):
                cells = []
                for c in r.getElementsByType(TableCell):
                    kind = c.getAttribute("valuetype") or ""
                    value = (c.getAttribute("datevalue") or c.getAttribute("timevalue")
                             or c.getAttribute("value") or "")
                    text = "\n".join(teletype.extractText(p) for p in c.childNodes)
                    cells.append([kind, value, text])
                rows.append(cells)
            tables.append({"name": t.getAttribute("name"), "rows": rows})
        item["tables"] = tables
    except Exception as e:
        item["error"] = repr(e)
    out[path] = item
print(json.dumps(out))
)PY";

// Like the workbook export it sets no header line, so that the sheet matches the CSV export row by
// row from the captions on.
void ExportOds(TDataSet* source, const QString& fileName)
{
    THalvane4ODS c;
    c.SetDataSet(source);
    SetFormats(*c.Formats());
    c.SetSheetName(QStringLiteral("Kinds & more"));
    c.SetFileName(fileName);
    c.Execute();
}

// The field list picks the columns, which keeps the table narrow enough for the page. Unlike in
// the DOCX export, header and footer do not become table rows here: the test finds four rows, the
// captions and three records.
void ExportOdt(TDataSet* source, const QString& fileName, const QStringList& fields)
{
    THalvane4ODT c;
    c.SetDataSet(source);
    c.SetExportedFields(fields);
    SetFormats(*c.Formats());
    c.SetHeader({QStringLiteral("Kinds of columns")});
    c.SetFooter({QStringLiteral("The end")});
    c.ODTOptions().CaptionRowStyle.Font.Bold = true;
    c.SetFileName(fileName);
    c.Execute();
}

// The live table as ODS and ODT and as the CSV export, in one folder.
struct TOdfFiles {
    // Paths inside the caller's temporary folder, so the files exist only as long as that
    // QTemporaryDir does.
    QString Ods, Odt, Csv;
};

// False means that there is no server; files is then left untouched. The three exports read the
// same table one after another, with a new cursor before the second and the third.
bool MakeOdfFiles(TLiveTable& table, const QTemporaryDir& dir, TOdfFiles& files)
{
    if (!table.Open(QStringLiteral("odfoutside")))
        return false;
    files.Ods = dir.filePath(QStringLiteral("kinds.ods"));
    files.Odt = dir.filePath(QStringLiteral("kinds.odt"));
    files.Csv = dir.filePath(QStringLiteral("kinds.csv"));
    ExportOds(table.Cursor.get(), files.Ods);
    table.Reopen();
    // Four columns, so that each cell's text stays on one line of the page.
    ExportOdt(table.Cursor.get(), files.Odt, {"ID", "NAME", "AMOUNT", "BORN"});
    table.Reopen();
    THalvane4ASCII c;
    c.SetDataSet(table.Cursor.get());
    c.SetExportType(THalvane4ASCII::etCSV);
    c.SetCSVComma(QLatin1Char(','));
    // The same formats as in the two exports above, which is what allows the sheet's displayed
    // text to be compared with this file.
    SetFormats(*c.Formats());
    c.SetFileName(files.Csv);
    c.Execute();
    return true;
}

} // namespace

// A binary BLOB (a NUL, a byte that is no character) in the two word-processor documents:
// Base64 of its bytes, which odfpy and python-docx read whole.
TEST(OfficeOutside, BinaryBlobsAreBase64InTheDocuments)
{
    // Both readers are needed, since one pass of the test checks both documents.
    if (!PythonHas("odf") || !PythonHas("docx"))
        GTEST_SKIP() << "python3-odf or python3-docx is not installed";
    UseFixedFormatDefaults();
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("ID"), ftInteger);
    ds->AddField(QStringLiteral("DATA"), ftBlob);
    ds->Open();
    // Seven bytes, which fill two groups of three and leave one over, so the expected text ends in
    // padding: AP9B3q2+7w==. A reader or exporter that stopped at the leading 00 byte would yield
    // nothing.
    const QByteArray bytes = QByteArray::fromHex("00FF41DEADBEEF");
    ds->AppendRecord({QVariant(), 1, bytes});
    // A NULL blob next to a filled one: its cell has to read as empty text.
    ds->AppendRecord({QVariant(), 2, QVariant()});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString odt = dir.filePath(QStringLiteral("blob.odt"));
    const QString docx = dir.filePath(QStringLiteral("blob.docx"));
    {
        // Each exporter reads the data set to its end, so it is moved back to the first record
        // before both exports.
        ds->First();
        THalvane4ODT c;
        c.SetDataSet(ds.get());
        c.SetFileName(odt);
        c.Execute();
    }
    {
        ds->First();
        THalvane4Docx c;
        c.SetDataSet(ds.get());
        c.SetFileName(docx);
        c.Execute();
    }
    const QString base64 = QString::fromLatin1(bytes.toBase64());
    QString error;
    // When Python fails as a whole, the lookup by path gives an empty object, so the check after
    // it catches that case and prints stderr.
    const QJsonObject text = RunPython(kOdfReader, {odt}, error).value(odt).toObject();
    ASSERT_FALSE(text.isEmpty()) << qPrintable(error);
    ASSERT_FALSE(text.contains("error")) << qPrintable(text.value("error").toString());
    const QJsonArray rows = text.value("tables").toArray()[0].toObject().value("rows").toArray();
    ASSERT_EQ(rows.size(), 3);
    // The indexes are the record's row (0 is the captions), the DATA column and the third part of
    // the cell, its text. The DOCX reader below returns plain texts, so its lookup is one index
    // shorter.
    EXPECT_EQ(rows[1].toArray()[1].toArray()[2].toString(), base64);
    EXPECT_EQ(rows[2].toArray()[1].toArray()[2].toString(), QString());
    const QJsonObject word = RunPython(kDocxReader, {docx}, error).value(docx).toObject();
    ASSERT_FALSE(word.isEmpty()) << qPrintable(error);
    ASSERT_FALSE(word.contains("error")) << qPrintable(word.value("error").toString());
    const QJsonArray table = word.value("tables").toArray()[0].toArray();
    ASSERT_EQ(table.size(), 3);
    EXPECT_EQ(table[1].toArray()[1].toString(), base64);
    EXPECT_EQ(table[2].toArray()[1].toString(), QString());
}

// Writes the live table as a sheet, a text document and a CSV file, then checks them in stages:
// typed values through odfpy, the sheet as LibreOffice displays it against the CSV, and the text
// document as a PDF page.
TEST(OfficeOutside, OpenDocumentReadByOdfpyAndLibreOffice)
{
    UseFixedFormatDefaults();
    TLiveTable table;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    TOdfFiles files;
    if (!MakeOdfFiles(table, dir, files))
        GTEST_SKIP() << "HARLOCK_TEST_FB_HOST/ISC_USER/ISC_PASSWORD not set: no live table";
    if (XmlLintPresent()) {
        EXPECT_EQ(LintPackages({files.Ods, files.Odt}, dir.filePath(QStringLiteral("lint")),
                               {QStringLiteral("Configurations2/accelerator/current.xml")})
                      .toStdString(),
                  "");
    }

    // python3-odf loads both and reads the typed values back.
    if (!PythonHas("odf")) {
        // A failure and not a skip, unlike in the other tests. It is recorded without ending the
        // test, so the LibreOffice stages still run.
        ADD_FAILURE() << "python3-odf is not installed (tools/packages-test.txt)";
    } else {
        QString error;
        const QJsonObject read = RunPython(kOdfReader, {files.Ods, files.Odt}, error);
        ASSERT_FALSE(read.isEmpty()) << qPrintable(error);
        const QJsonObject sheet = read.value(files.Ods).toObject();
        ASSERT_FALSE(sheet.contains("error")) << qPrintable(sheet.value("error").toString());
        EXPECT_EQ(sheet.value("mimetype").toString(), "application/vnd.oasis.opendocument.spreadsheet");
        const QJsonArray tables = sheet.value("tables").toArray();
        ASSERT_EQ(tables.size(), 1);
        EXPECT_EQ(tables[0].toObject().value("name").toString(), "Kinds & more");
        const QJsonArray rows = tables[0].toObject().value("rows").toArray();
        ASSERT_EQ(rows.size(), 4);
        // Value is what the cell stores and Text what it shows. The double AMOUNT stores 1234.5
        // and shows 1234.50, whereas PRICE, a numeric with two decimals, stores 1234.50 as well.
        // Times are stored as ISO 8601 durations: 15:30:05 is PT15H30M05S. The memo keeps its CR
        // LF in the stored value, but its text is made of separate paragraphs.
        struct TCell {
            int Row, Col;
            const char *Type, *Value, *Text;
        };
        // Columns: ID NAME BIG AMOUNT PRICE FLAG BORN AT_ STAMP NOTE.
        const TCell cells[] = {
            {0, 1, "string", "", "NAME"},
            {1, 0, "float", "1", "1"},
            {1, 1, "string", "Plain & <simple>", "Plain & <simple>"},
            {1, 2, "float", "1234567890123", "1234567890123"},
            {1, 3, "float", "1234.5", "1234.50"},
            {1, 4, "float", "1234.50", "1234.50"},
            {1, 6, "date", "2023-12-24", "24.12.2023"},
            {1, 7, "time", "PT15H30M05S", "15:30:05"},
            {1, 8, "date", "2023-12-24T15:30:05", "24.12.2023 15:30:05"},
            {2, 1, "string", "Say \"hi\"; then", "Say \"hi\"; then"},
            {2, 3, "float", "-0.25", "-0.25"},
            {2, 9, "string", "line1\r\nline2", "line1\nline2"},
            {3, 3, "", "", ""}, // NULL: a cell without a value type
        };
        for (const TCell& t : cells) {
            SCOPED_TRACE(testing::Message() << t.Row << "," << t.Col);
            const QJsonArray cell = rows[t.Row].toArray()[t.Col].toArray();
            ASSERT_EQ(cell.size(), 3);
            EXPECT_EQ(cell[0].toString().toStdString(), t.Type);
            // For the caption row only type and text are compared; the empty Value in its table
            // entry is a filler.
            if (t.Row > 0) {
                EXPECT_EQ(cell[1].toString().toStdString(), t.Value);
            }
            EXPECT_EQ(cell[2].toString().toStdString(), t.Text);
        }
        const QJsonObject text = read.value(files.Odt).toObject();
        ASSERT_FALSE(text.contains("error")) << qPrintable(text.value("error").toString());
        EXPECT_EQ(text.value("mimetype").toString(), "application/vnd.oasis.opendocument.text");
        const QJsonArray textRows = text.value("tables").toArray()[0].toObject().value("rows").toArray();
        ASSERT_EQ(textRows.size(), 4);
        EXPECT_EQ(textRows[0].toArray()[1].toArray()[2].toString(), "NAME");
        EXPECT_EQ(textRows[1].toArray()[1].toArray()[2].toString(), "Plain & <simple>");
        // The exported columns are ID, NAME, AMOUNT and BORN, so index 3 of record 2 is the birth
        // date 1999-01-02, shown with the day first.
        EXPECT_EQ(textRows[2].toArray()[3].toArray()[2].toString(), "02.01.1999");
    }

    // Comes after the odfpy stage, so those checks have run even where soffice is missing;
    // failures they recorded still make the test fail.
    if (!TSofficeConvert::Available())
        GTEST_SKIP() << "soffice is not installed (libreoffice-calc-nogui, libreoffice-writer-nogui)";
    // LibreOffice: the sheet as CSV equals the CSV export of the same rows.
    std::vector<TSofficeJob> sheetJobs{{files.Ods, QString(), QString()}};
    QString error;
    ASSERT_TRUE(TSofficeConvert::Convert(sheetJobs, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                                         dir.filePath(QStringLiteral("csv")), error))
        << qPrintable(error);
    ASSERT_FALSE(sheetJobs[0].Output.isEmpty());
    const std::vector<QStringList> sheet = ReadCsvCells(sheetJobs[0].Output);
    std::vector<QStringList> expected = ReadCsvCells(files.Csv);
    // Same adjustment as in the workbook test: the memo's CR LF comes back from LibreOffice as LF.
    for (QStringList& row : expected)
        for (QString& cell : row)
            cell.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ASSERT_EQ(sheet.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(sheet[r].join(QLatin1Char('|')).toStdString(), expected[r].join(QLatin1Char('|')).toStdString());
    }

    // The document as PDF: the table's cells in order, and a picture of the page.
    std::vector<TSofficeJob> textJobs{{files.Odt, QString(), QString()}};
    const QString out = dir.filePath(QStringLiteral("pdf"));
    ASSERT_TRUE(TSofficeConvert::Convert(textJobs, QStringLiteral("pdf"), out, error)) << qPrintable(error);
    ASSERT_FALSE(textJobs[0].Output.isEmpty());
    // A path without extension, since pdftoppm appends .png. With the variable set, the page
    // picture is written there and outlives the test; otherwise it disappears with the temporary
    // folder.
    const QString shot = qEnvironmentVariable("HARLOCK_ODT_SHOT", out + QStringLiteral("/page"));
    QProcess sh;
    // Arguments are passed as in the DOCX test: "sh" is $0, the PDF $1 and the picture's path $2.
    sh.start(QStringLiteral("sh"), {QStringLiteral("-c"),
                                    QStringLiteral("pdftotext -layout -enc UTF-8 \"$1\" -; pdftoppm -png -r 60 -f 1 -l 1 "
                                                   "-singlefile \"$1\" \"$2\""),
                                    QStringLiteral("sh"), textJobs[0].Output, shot});
    ASSERT_TRUE(sh.waitForFinished(120000));
    const QString pdfText = QString::fromUtf8(sh.readAllStandardOutput());
    // Cells are searched from the previous hit onwards, so a cell printed ahead of its predecessor
    // is reported as missing. After a miss the position stays where it was, and the remaining
    // cells are still looked for from the last hit.
    qsizetype at = 0;
    for (const char* cell : {"Kinds of columns", "ID", "NAME", "AMOUNT", "BORN", "1", "Plain & <simple>", "1234.50",
                             "24.12.2023", "2", "Say \"hi\"; then", "-0.25", "02.01.1999", "3", "The end"}) {
        const qsizetype next = pdfText.indexOf(QString::fromUtf8(cell), at);
        EXPECT_GE(next, 0) << cell << " after " << at << "\n" << pdfText.toStdString();
        if (next >= 0)
            at = next;
    }
    // Only asks that the first page was rendered to a picture that loads; its contents are not
    // examined.
    EXPECT_FALSE(QImage(shot + QStringLiteral(".png")).isNull());
}
