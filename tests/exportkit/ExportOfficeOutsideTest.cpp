// XLSX workbooks and DOCX documents read by outside readers: openpyxl and python-docx
// (Debian's python3, one process per test), LibreOffice converting to CSV and PDF (one
// batch per test), pdftotext and pdftoppm on the PDF.
#include "ExportFixtures.h"
#include "PackageTestReader.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4Xlsx.h"
#include "platform/db/FibCursor.h"
#include "tests/platform/fib/FibTestDb.h"
#include "tests/support/SofficeConvert.h"

#include <QFile>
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

QJsonObject RunPython(const char* script, const QStringList& files, QString& error)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + files);
    if (!python.waitForFinished(300000) || python.exitCode() != 0) {
        error = QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

bool PythonHas(const char* module)
{
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import ") + QLatin1String(module)});
    return probe.waitForFinished(60000) && probe.exitCode() == 0;
}

const char* const kKindsTable =
    "create table KINDS (ID integer, NAME varchar(30), BIG bigint, AMOUNT double precision, "
    "PRICE numeric(15,2), FLAG boolean, BORN date, AT_ time, STAMP timestamp, NOTE blob sub_type 1)";
const char* const kKindsRows[] = {
    "insert into KINDS values (1, 'Plain & <simple>', 1234567890123, 1234.5, 1234.50, true, '2023-12-24', "
    "'15:30:05', '2023-12-24 15:30:05', 'memo text')",
    "insert into KINDS values (2, 'Say \"hi\"; then', -5, -0.25, -0.01, false, '1999-01-02', "
    "'00:00:01', '1999-01-02 23:59:59', 'line1' || ascii_char(13) || ascii_char(10) || 'line2')",
    "insert into KINDS values (3, null, null, null, null, null, null, null, null, null)",
};

void SetFormats(THalvaneFormats& f)
{
    f.SetIntegerFormat(QStringLiteral("0"));
    f.SetFloatFormat(QStringLiteral("0.00"));
    f.SetDateFormat(QStringLiteral("dd.mm.yyyy"));
    f.SetTimeFormat(QStringLiteral("hh:nn:ss"));
    f.SetDateTimeFormat(QStringLiteral("dd.mm.yyyy hh:nn:ss"));
    f.SetBooleanTrue(QStringLiteral("TRUE"));
    f.SetBooleanFalse(QStringLiteral("FALSE"));
    f.SetNULLString(QString());
}

struct TLiveTable {
    std::unique_ptr<test::FibTestDb> Db;
    std::unique_ptr<TFibCursor> Cursor;

    bool Open(const QString& stem)
    {
        if (!test::FbTestEnv::get().available())
            return false;
        Db = std::make_unique<test::FibTestDb>(stem);
        Db->exec(QString::fromUtf8(kKindsTable));
        for (const char* row : kKindsRows)
            Db->exec(QString::fromUtf8(row));
        Db->tr->StartTransaction();
        Reopen();
        return true;
    }
    void Reopen()
    {
        Cursor = std::make_unique<TFibCursor>();
        Cursor->SetDatabase(Db->db.get());
        Cursor->SetTransaction(Db->tr.get());
        Cursor->SetSQL({QStringLiteral("select * from KINDS order by ID")});
        Cursor->Open();
    }
};

void ExportXlsx(TDataSet* source, const QString& fileName)
{
    THalvane4Xlsx c;
    c.SetDataSet(source);
    SetFormats(*c.Formats());
    c.SetAutoCalcColWidth(true);
    c.SetSheetName(QStringLiteral("Kinds & more"));
    c.SetFileName(fileName);
    c.Execute();
}

} // namespace

TEST(OfficeOutside, OpenpyxlReadsTypedCells)
{
    if (!PythonHas("openpyxl"))
        GTEST_SKIP() << "python3-openpyxl is not installed";
    UseFixedFormatDefaults();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString memory = dir.filePath(QStringLiteral("memory.xlsx"));
    {
        auto ds = MakeEveryKind();
        THalvane4Xlsx c;
        c.SetDataSet(ds.get());
        SetFormats(*c.Formats());
        c.SetHeader({QStringLiteral("Every kind")});
        c.SetFileName(memory);
        c.Execute();
    }
    QString error;
    const QJsonObject read = RunPython(kXlsxReader, {memory}, error);
    ASSERT_FALSE(read.isEmpty()) << qPrintable(error);
    const QJsonObject item = read.value(memory).toObject();
    ASSERT_FALSE(item.contains(QStringLiteral("error"))) << qPrintable(item.value("error").toString());
    const QJsonArray rows = item.value("rows").toArray();
    ASSERT_EQ(rows.size(), 5); // header line, captions, three rows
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
        {2, 3, "n", 9007199254740993.0, false},
        {2, 4, "n", 1234.5, false},
        {2, 5, "n", 1234.5, false},
        {2, 7, "s", QStringLiteral("TRUE"), false},
        {2, 8, "d", QStringLiteral("2023-12-24T00:00:00"), true},
        {2, 9, "d", QStringLiteral("15:30:05"), true},
        {2, 10, "d", QStringLiteral("2023-12-24T15:30:05"), true},
        {3, 1, "s", QStringLiteral("Say \"hi\"; then"), false},
        {3, 11, "s", QStringLiteral("Grüße žluť"), false},
        // XML readers normalise the line break.
        {3, 12, "s", QStringLiteral("line1\nline2"), false},
        {4, 0, "n", 3, false},
        {4, 1, "s", QJsonValue(), false},
        {4, 4, "n", QJsonValue(), false},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(testing::Message() << t.Row << "," << t.Col);
        const QJsonArray cell = rows[t.Row].toArray()[t.Col].toArray();
        ASSERT_EQ(cell.size(), 3);
        EXPECT_EQ(cell[0].toString(), QLatin1String(t.Type));
        if (t.Value.isDouble()) {
            EXPECT_DOUBLE_EQ(cell[1].toDouble(), t.Value.toDouble());
        } else {
            EXPECT_EQ(cell[1], t.Value);
        }
        EXPECT_EQ(cell[2].toBool(), t.IsDate);
    }
}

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
    if (XmlLintPresent()) {
        EXPECT_EQ(LintPackages({xlsx}, dir.filePath(QStringLiteral("lint"))), QString());
    }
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
    ASSERT_TRUE(TSofficeConvert::Convert(jobs, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                                         dir.filePath(QStringLiteral("out")), error))
        << qPrintable(error);
    ASSERT_FALSE(jobs[0].Output.isEmpty());
    const std::vector<QStringList> sheet = ReadCsvCells(jobs[0].Output);
    std::vector<QStringList> expected = ReadCsvCells(csv);
    for (QStringList& row : expected)
        for (QString& cell : row)
            cell.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    ASSERT_EQ(sheet.size(), expected.size());
    for (size_t r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE(r);
        EXPECT_EQ(sheet[r].join(QLatin1Char('|')).toStdString(), expected[r].join(QLatin1Char('|')).toStdString());
    }
}
