// Excel 97-2003 workbooks read by outside readers: olefile takes the "Workbook" stream
// out of the compound file and xlrd reads the cells (Debian's python3, one process for
// every file), LibreOffice converts a workbook to CSV (one batch).
#include "ExportFixtures.h"
#include "XlsTestReader.h"

#include "exportkit/Halvane4ASCII.h"
#include "exportkit/Halvane4XLS.h"
#include "platform/db/FibCursor.h"
#include "tests/platform/fib/FibTestDb.h"
#include "tests/support/SofficeConvert.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::exporttest;
using namespace harlock::testsupport;
using namespace harlock::xlstest;

namespace {

// Per file: the Workbook stream written beside it (".stream"), and what xlrd reads.
const char kPythonReader[] = R"PY(
import json, sys
import olefile, xlrd
out = {}
for path in sys.argv[1:]:
    item = {}
    try:
        ole = olefile.OleFileIO(path)
        item["streams"] = ["/".join(s) for s in ole.listdir()]
        with open(path + ".stream", "wb") as f:
            f.write(ole.openstream("Workbook").read())
        ole.close()
        book = xlrd.open_workbook(path, formatting_info=True)
        sheets = []
        for sh in book.sheets():
            cells = []
            for r in range(min(sh.nrows, 12)):
                row = []
                for c in range(sh.ncols):
                    cell = sh.cell(r, c)
                    fmt = book.format_map[book.xf_list[cell.xf_index].format_key].format_str
                    value = cell.value
                    if cell.ctype == xlrd.XL_CELL_DATE:
                        value = list(xlrd.xldate_as_tuple(cell.value, book.datemode))
                    row.append([cell.ctype, value, fmt])
                cells.append(row)
            sheets.append({"name": sh.name, "rows": sh.nrows, "cols": sh.ncols, "cells": cells})
        item["sheets"] = sheets
    except Exception as e:
        item["error"] = repr(e)
    out[path] = item
print(json.dumps(out))
)PY";

// Every path goes to a single python3 process after "-c", so the script finds them in
// sys.argv[1:]. The result is keyed by those same path strings, so callers must look files up with
// exactly the string they passed. A workbook that a reader rejects doesn't fail the run: its entry
// gets an "error" text, which has to be checked per file. An empty object means that the run as a
// whole failed.
QJsonObject RunPython(const QStringList& files, QString& error)
{
    QProcess python;
    python.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), QString::fromUtf8(kPythonReader)} + files);
    // The limit is five minutes for all files together. A process that can't be started also ends
    // up here, and then the error text may be empty.
    if (!python.waitForFinished(300000) || python.exitCode() != 0) {
        error = QString::fromUtf8(python.readAllStandardError());
        return {};
    }
    // Output that isn't a JSON object also gives an empty result, with error left as it was.
    return QJsonDocument::fromJson(python.readAllStandardOutput()).object();
}

// Runs the same imports as the reader script, so a missing interpreter and a missing module both
// give false and the test can skip instead of failing.
bool PythonReadersPresent()
{
    QProcess probe;
    probe.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-c"), QStringLiteral("import olefile, xlrd")});
    return probe.waitForFinished(60000) && probe.exitCode() == 0;
}

// Every column kind, as a table and as a memory dataset with the same rows.
const char* const kKindsTable =
    "create table KINDS (ID integer, NAME varchar(30), SMALL smallint, BIG bigint, AMOUNT double precision, "
    "PRICE numeric(15,2), FLAG boolean, BORN date, AT_ time, STAMP timestamp, NOTE blob sub_type 1)";
// The tests depend on these values: quotes, a semicolon and a CR LF pair for text handling,
// negative numbers, and a third row that is null except for its ID. The sums are checked too: ID
// gives 1 + 2 + 3 = 6, AMOUNT gives 1234.5 - 0.25 = 1234.25.
const char* const kKindsRows[] = {
    "insert into KINDS values (1, 'Plain', 7, 1234567890123, 1234.5, 1234.50, true, '2023-12-24', "
    "'15:30:05', '2023-12-24 15:30:05', 'memo text')",
    "insert into KINDS values (2, 'Say \"hi\"; then', -3, -5, -0.25, -0.01, false, '1999-01-02', "
    "'00:00:01', '1999-01-02 23:59:59', 'line1' || ascii_char(13) || ascii_char(10) || 'line2')",
    "insert into KINDS values (3, null, null, null, null, null, null, null, null, null, null)",
};

// Both the workbook and the CSV export use these settings, which is what makes their texts
// comparable cell by cell.
void SetFormats(THalvaneFormats& f)
{
    f.SetIntegerFormat(QStringLiteral("#,##0"));
    f.SetFloatFormat(QStringLiteral("#,##0.00"));
    f.SetDateFormat(QStringLiteral("dd.mm.yyyy"));
    // Minutes are written "nn" here, while the workbook is expected to carry them as "mm": xlrd
    // must report "hh:mm:ss".
    f.SetTimeFormat(QStringLiteral("hh:nn:ss"));
    f.SetDateTimeFormat(QStringLiteral("dd.mm.yyyy hh:nn:ss"));
    f.SetBooleanTrue(QStringLiteral("TRUE"));
    f.SetBooleanFalse(QStringLiteral("FALSE"));
    f.SetNULLString(QString());
}

// The cursor works on raw pointers into Db. Members are destroyed in reverse order, so Cursor must
// stay declared after Db to go first.
struct TLiveTable {
    std::unique_ptr<test::FibTestDb> Db;
    std::unique_ptr<TFibCursor> Cursor;

    // Returns false when no test server is available. Db and Cursor are then still null, so
    // callers must check the result before using the cursor.
    bool Open(const QString& stem)
    {
        if (!test::FbTestEnv::get().available())
            return false;
        Db = std::make_unique<test::FibTestDb>(stem);
        Db->exec(QString::fromUtf8(kKindsTable));
        for (const char* row : kKindsRows)
            Db->exec(QString::fromUtf8(row));
        // Started before Reopen, because the cursor opened there is given this transaction.
        Db->tr->StartTransaction();
        Reopen();
        return true;
    }
    // Replaces the cursor with a newly opened one, so a second export reads from the first row
    // again. Pointers taken earlier from Cursor.get() are invalid afterwards. The order by ID
    // fixes the row positions that the tests compare.
    void Reopen()
    {
        Cursor = std::make_unique<TFibCursor>();
        Cursor->SetDatabase(Db->db.get());
        Cursor->SetTransaction(Db->tr.get());
        Cursor->SetSQL({QStringLiteral("select * from KINDS order by ID")});
        Cursor->Open();
    }
};

// Writes the source to one workbook with the shared formats, plus sums for ID and AMOUNT. These
// add a totals row below the data, so the three table rows become five sheet rows with the
// captions.
void ExportKinds(TDataSet* source, const QString& fileName)
{
    THalvane4XLS c;
    c.SetDataSet(source);
    SetFormats(*c.Formats());
    for (const char* name : {"ID", "AMOUNT"}) {
        TxlsFieldFormat& sum = c.FieldFormats().Add();
        sum.FieldName = QString::fromLatin1(name);
        sum.Aggregate = aggSum;
    }
    c.SetFileName(fileName);
    c.Execute();
}

} // namespace

TEST(XlsOutside, OlefileAndXlrdReadTheWorkbooks)
{
    if (!PythonReadersPresent())
        GTEST_SKIP() << "python3-olefile or python3-xlrd is not installed";
    UseFixedFormatDefaults();
    // The reader script writes its ".stream" files beside the workbooks, so they land here as well
    // and are removed with the directory.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString layout = dir.filePath(QStringLiteral("layout.xls"));
    const QString big = dir.filePath(QStringLiteral("big.xls"));
    const QString live = dir.filePath(QStringLiteral("live.xls"));

    // Two cells placed by explicit aggregates on an empty source, and an untouched sheet.
    auto empty = std::make_unique<TdxMemData>();
    empty->AddField(QStringLiteral("ID"), ftInteger);
    empty->Open();
    {
        THalvane4XLS c;
        for (int i = 0; i < 2; ++i) {
            TxlsSheet& sheet = c.Sheets().Add();
            sheet.DataSet = empty.get();
            // With no captions and no rows, the dataset contributes no cells, so only the explicit
            // aggregates can widen a sheet's used range.
            sheet.AllowCaptions = false;
        }
        TXLSAggregateItem& a = c.Sheets().Items(0).Aggregates.Add();
        // The first two numbers are column and row, counted from zero: this cell is column 2, row
        // 4, and the next one column 7, row 10. Together they give the range checked below, rows 4
        // to 10 and columns 2 to 7.
        a = {2, 4, 0, 0, 0, 0, aggSum};
        TXLSAggregateItem& b = c.Sheets().Items(0).Aggregates.Add();
        b = {7, 10, 0, 0, 0, 0, aggCount};
        c.SetFileName(layout);
        c.Execute();
    }
    ASSERT_LT(QFileInfo(layout).size(), 4096 * 4);

    // A sheet holds 65,536 rows, one of them the captions, which leaves 65,535 for data. Three
    // full sheets take 196,605 rows and the remaining 3,395 go to a fourth.
    auto rows = MakeNumbered(200000);
    {
        THalvane4XLS c;
        c.SetDataSet(rows.get());
        c.SetFileName(big);
        c.Execute();
    }

    TLiveTable table;
    // Without a server the other two workbooks are still written and checked; the skip comes only
    // after them.
    const bool haveLive = table.Open(QStringLiteral("xlsproof"));
    if (haveLive)
        ExportKinds(table.Cursor.get(), live);

    QString error;
    const QJsonObject read = RunPython(haveLive ? QStringList{layout, big, live} : QStringList{layout, big}, error);
    ASSERT_FALSE(read.isEmpty()) << qPrintable(error);

    // The layout file: the stream olefile extracted, parsed here.
    {
        const QJsonObject item = read.value(layout).toObject();
        ASSERT_FALSE(item.contains(QStringLiteral("error"))) << qPrintable(item.value("error").toString());
        EXPECT_EQ(item.value("streams").toArray().first().toString(), "Workbook");
        QFile f(layout + QStringLiteral(".stream"));
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        const QByteArray stream = f.readAll();
        EXPECT_LT(stream.size(), 4096); // the small stream lives in the mini stream
        const TWorkbook wb = ParseWorkbook(stream);
        ASSERT_EQ(wb.Sheets.size(), 2u);
        // The first sheet must start right where the workbook globals end, with no gap.
        EXPECT_EQ(qsizetype(wb.Sheets[0].Offset), wb.GlobalsSize());
        const int* d0 = wb.Sheets[0].Dimensions;
        // The order is first row, last row plus one, first column, last column plus one.
        EXPECT_EQ((std::vector<int>{d0[0], d0[1], d0[2], d0[3]}), (std::vector<int>{4, 11, 2, 8}));
        const int* d1 = wb.Sheets[1].Dimensions;
        // A sheet without cells reports an all-zero range.
        EXPECT_EQ((std::vector<int>{d1[0], d1[1], d1[2], d1[3]}), (std::vector<int>{0, 0, 0, 0}));
        EXPECT_EQ(wb.Sheets[0].Records.front().Number, biffBOF);
        EXPECT_EQ(wb.Sheets[1].Records.back().Number, biffEOF);
        const QJsonArray sheets = item.value("sheets").toArray();
        ASSERT_EQ(sheets.size(), 2);
        // xlrd counts from row and column zero, so the last cell at row 10, column 7 gives 11 rows
        // and 8 columns.
        EXPECT_EQ(sheets[0].toObject().value("rows").toInt(), 11);
        EXPECT_EQ(sheets[0].toObject().value("cols").toInt(), 8);
    }
    // 200,000 rows: four sheets.
    {
        const QJsonObject item = read.value(big).toObject();
        ASSERT_FALSE(item.contains(QStringLiteral("error"))) << qPrintable(item.value("error").toString());
        const QJsonArray sheets = item.value("sheets").toArray();
        ASSERT_EQ(sheets.size(), 4);
        // Every sheet repeats the caption row, hence the minus one. The script returns at most 12
        // rows of cells per sheet, so the count has to come from "rows".
        int data = 0;
        for (const QJsonValue& s : sheets)
            data += s.toObject().value("rows").toInt() - 1;
        EXPECT_EQ(data, 200000);
        EXPECT_EQ(sheets[0].toObject().value("rows").toInt(), 65536);
        EXPECT_EQ(sheets[3].toObject().value("name").toString(), "Sheet 4");
    }
    if (!haveLive)
        GTEST_SKIP() << "HARLOCK_TEST_FB_HOST/ISC_USER/ISC_PASSWORD not set: no live table";

    // The live table: types, values and number formats as xlrd reads them.
    const QJsonObject item = read.value(live).toObject();
    ASSERT_FALSE(item.contains(QStringLiteral("error"))) << qPrintable(item.value("error").toString());
    const QJsonArray sheets = item.value("sheets").toArray();
    ASSERT_EQ(sheets.size(), 1);
    const QJsonArray cells = sheets[0].toObject().value("cells").toArray();
    ASSERT_EQ(cells.size(), 5); // captions, three rows, totals
    // The order matches xlrd's numeric cell types, from 0 for empty to 6 for blank. A blank cell
    // has a format but no value; xlrd reports it because the script opens the book with
    // formatting_info.
    enum { xlEmpty, xlText, xlNumber, xlDate, xlBool, xlError, xlBlank };
    struct TCase {
        int Row, Col;
        int Type;
        QJsonValue Value;
        QString Format;
    };
    // Rows and columns count from zero, with the captions as row 0. The time 15:30:05 is stored as
    // 55805 / 86400, about 0.6459 of a day, and as no whole day is present xlrd gives zeros for
    // the date part. Null fields are expected as blank cells that keep their column's format, and
    // the CR LF of the memo as a single LF.
    const TCase cases[] = {
        {0, 0, xlText, QStringLiteral("ID"), QStringLiteral("General")},
        {1, 0, xlNumber, 1, QStringLiteral("#,##0")},
        {1, 1, xlText, QStringLiteral("Plain"), QStringLiteral("General")},
        {1, 2, xlNumber, 7, QStringLiteral("#,##0")},
        {1, 3, xlNumber, 1234567890123.0, QStringLiteral("#,##0")},
        {1, 4, xlNumber, 1234.5, QStringLiteral("#,##0.00")},
        {1, 5, xlNumber, 1234.5, QStringLiteral("#,##0.00")},
        {1, 6, xlBool, 1, QStringLiteral("General")},
        {1, 7, xlDate, QJsonArray{2023, 12, 24, 0, 0, 0}, QStringLiteral("dd.mm.yyyy")},
        {1, 8, xlDate, QJsonArray{0, 0, 0, 15, 30, 5},
         QStringLiteral("hh:mm:ss")}, // a day fraction
        {1, 9, xlDate, QJsonArray{2023, 12, 24, 15, 30, 5}, QStringLiteral("dd.mm.yyyy hh:mm:ss")},
        {1, 10, xlText, QStringLiteral("memo text"), QStringLiteral("General")},
        {2, 1, xlText, QStringLiteral("Say \"hi\"; then"), QStringLiteral("General")},
        {2, 5, xlNumber, -0.01, QStringLiteral("#,##0.00")},
        {2, 6, xlBool, 0, QStringLiteral("General")},
        {2, 10, xlText, QStringLiteral("line1\nline2"), QStringLiteral("General")},
        {3, 0, xlNumber, 3, QStringLiteral("#,##0")},
        {3, 1, xlBlank, QStringLiteral(""), QStringLiteral("General")},
        {3, 4, xlBlank, QStringLiteral(""), QStringLiteral("#,##0.00")},
        {4, 0, xlNumber, 0,
         QStringLiteral("#,##0")}, // a formula: its result waits for a recalculation
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(testing::Message() << t.Row << "," << t.Col);
        const QJsonArray cell = cells[t.Row].toArray()[t.Col].toArray();
        ASSERT_EQ(cell.size(), 3);
        EXPECT_EQ(cell[0].toInt(), t.Type);
        // Numbers, including booleans as 1 or 0, are compared with a small floating-point
        // tolerance; texts and date arrays must match exactly.
        if (t.Value.isDouble()) {
            EXPECT_DOUBLE_EQ(cell[1].toDouble(), t.Value.toDouble());
        } else {
            EXPECT_EQ(cell[1], t.Value);
        }
        EXPECT_EQ(cell[2].toString(), t.Format);
    }
}

// The same rows take two routes to CSV: through the workbook and LibreOffice, and directly through
// the ASCII export. Any difference beyond the ones evened out below is a failure.
TEST(XlsOutside, LibreOfficeComputesTheSameCellsAsTheCsvExport)
{
    if (!TSofficeConvert::Available())
        GTEST_SKIP() << "soffice is not installed (libreoffice-calc-nogui)";
    UseFixedFormatDefaults();
    TLiveTable table;
    if (!table.Open(QStringLiteral("xlssoffice")))
        GTEST_SKIP() << "HARLOCK_TEST_FB_HOST/ISC_USER/ISC_PASSWORD not set: no live table";
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString xls = dir.filePath(QStringLiteral("kinds.xls"));
    ExportKinds(table.Cursor.get(), xls);
    // The workbook export has already read through the cursor, so the CSV export gets a fresh one.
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
    std::vector<TSofficeJob> jobs{{xls, QString(), QString()}};
    QString error;
    // The 44 and 34 are the character codes of the comma and the double quote. The separator must
    // stay the same as the one given to the CSV export, since both files go through ReadCsvCells.
    ASSERT_TRUE(TSofficeConvert::Convert(jobs, QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1"),
                                         dir.filePath(QStringLiteral("out")), error))
        << qPrintable(error);
    ASSERT_FALSE(jobs[0].Output.isEmpty());
    const std::vector<QStringList> sheet = ReadCsvCells(jobs[0].Output);
    std::vector<QStringList> expected = ReadCsvCells(csv);
    constexpr int kFlag = 6;
    // Evens out the known differences on the expected side: line breaks inside cells, and the FLAG
    // column. Row 0 is left out there, as its caption would otherwise turn into "0", and a null
    // flag stays empty.
    for (size_t r = 0; r < expected.size(); ++r) {
        for (QString& cell : expected[r])
            cell.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        // LibreOffice writes a boolean cell of the General format as 1 or 0 (xlrd above
        // reads the cell type).
        if (r > 0 && expected[r].size() > kFlag && !expected[r][kFlag].isEmpty())
            expected[r][kFlag] = expected[r][kFlag] == QLatin1String("TRUE") ? QStringLiteral("1") : QStringLiteral("0");
    }
    // The CSV has the captions and three rows, so 4 lines; the sheet has 5.
    ASSERT_EQ(sheet.size(), expected.size() + 1); // and the totals
    for (size_t r = 0; r < expected.size(); ++r) {
        SCOPED_TRACE(r);
        // Joining the cells shows the whole row when one of them differs.
        EXPECT_EQ(sheet[r].join(QLatin1Char('|')).toStdString(), expected[r].join(QLatin1Char('|')).toStdString());
    }
    // The sums, computed on load, in the columns' formats.
    ASSERT_GE(sheet.back().size(), 5);
    // xlrd saw 0 in this cell because the file holds only the formula's uncalculated result; here
    // LibreOffice has worked it out.
    EXPECT_EQ(sheet.back()[0], "6");
    EXPECT_EQ(sheet.back()[4], "1,234.25");
}
