// The XLSX import component: maps over a package written by the test, run into a handler
// (rows, sheets, skips, the end of data, the cells held meanwhile) and into a table.
#include "foundation/storing/IniFiles.h"
#include "importkit/xlsx/Sorrel3Xlsx.h"
#include "platform/db/FIBDataSet.h"
#include "tests/importkit/XlsxBook.h"
#include "tests/platform/fib/FibTestDb.h"
#include "tests/support/IscTestDb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using namespace xlsxtest;

// The text sits in the cell itself, so the package needs no shared strings part. xml:space keeps
// the blanks of " x ".
QByteArray InlineCell(const QByteArray& ref, const QByteArray& text)
{
    return "<c r=\"" + ref + "\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + text + "</t></is></c>";
}

// Data: A1 NAME, A2-A11 n1..n10; B1 CITY, B2-B6 c1..c5; C5 " x "; D2 3.5; dimension A1:D11.
// Other (rId5): A1 2.5, B1 "other". Hid (hidden, rId2): A1 "hidden".
QString WriteBook(const QTemporaryDir& dir)
{
    QByteArray rows;
    for (int r = 1; r <= 11; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\">" + InlineCell("A" + n, r == 1 ? "NAME" : "n" + QByteArray::number(r - 1));
        // CITY ends at row 6 while NAME goes on to row 11, which gives the cases below columns of
        // unequal length.
        if (r <= 6)
            rows += InlineCell("B" + n, r == 1 ? "CITY" : "c" + QByteArray::number(r - 1));
        if (r == 5)
            rows += InlineCell("C5", " x ");
        if (r == 2)
            rows += "<c r=\"D2\"><v>3.5</v></c>";
        rows += "</row>";
    }
    // The second sheet has rId5, so that its relation number differs from its position 2. The
    // targets mix the relative and the absolute form, and both have to resolve.
    const std::vector<TSheetEntry> sheets = {{"Data", "rId1", "", "worksheets/sheet1.xml"},
                                             {"Other", "rId5", "", "/xl/worksheets/sheet2.xml"},
                                             {"Hid", "rId2", "hidden", "worksheets/sheet3.xml"}};
    const QString path = dir.filePath(QStringLiteral("book.xlsx"));
    // EXPECT and not ASSERT, because ASSERT returns without a value and this function returns a
    // path. The row of the hidden sheet has no r attribute, so its place must come from the order
    // of rows or from the cell reference.
    EXPECT_TRUE(WritePackage(
        path, {{"xl/workbook.xml", WorkbookPart(sheets)},
               {"xl/_rels/workbook.xml.rels", RelsPart(sheets)},
               {"xl/worksheets/sheet1.xml", SheetPart(rows, {}, "A1:D11")},
               {"xl/worksheets/sheet2.xml",
                SheetPart("<row r=\"1\"><c r=\"A1\"><v>2.5</v></c>" + InlineCell("B1", "other") + "</row>")},
               {"xl/worksheets/sheet3.xml", SheetPart("<row>" + InlineCell("A1", "hidden") + "</row>")}}));
    return path;
}

// What one run left behind. MaxPending is the highest number of held cells seen at the moment a
// row was handed over.
struct TRun {
    QStringList Rows;
    QString Error;
    int Total = 0;
    qsizetype MaxPending = 0;
};

TRun RunImport(TSorrel3Xlsx& r)
{
    TRun out;
    // Sends the rows to the handler below, so the run needs no dataset.
    r.SetImportDestination(qidUserDefined);
    r.OnUserDefinedImport = [&out](TSorrel3& s, TSorrelRow& row) {
        QStringList cells;
        for (int i = 0; i < row.Count(); ++i)
            cells << row.Items(i).Value;
        // A row without values is written as a word, which tells it apart from a row that never
        // came.
        out.Rows << (s.RowIsEmpty() ? QStringLiteral("<empty>") : cells.join('|'));
        // The cast holds because the handler is set on r itself, a TSorrel3Xlsx.
        out.MaxPending = std::max(out.MaxPending, static_cast<TSorrel3Xlsx&>(s).PendingCells());
    };
    // A failed run becomes text in Error, so a test can compare the message, and the rows
    // delivered before the failure are kept.
    try {
        r.Execute();
    } catch (const std::exception& e) {
        out.Error = QString::fromUtf8(e.what());
    }
    out.Total = r.TotalRecCount();
    return out;
}

// Error cells (t="e") and error results come as their texts, or as NULL with ErrorsAsNull;
// a text cell of other words stays either way.
TEST(XlsxImport, ErrorValuesAsTextsOrNull)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("errors.xlsx"));
    // A1 is a plain error cell, B1 an error as formula result, and C1 ordinary text that merely
    // looks like an error.
    ASSERT_TRUE(WritePackage(
        path,
        {{"xl/workbook.xml", WorkbookPart({{"Data", "rId1", "", "worksheets/sheet1.xml"}})},
         {"xl/_rels/workbook.xml.rels", RelsPart({{"Data", "rId1", "", "worksheets/sheet1.xml"}})},
         {"xl/worksheets/sheet1.xml",
          SheetPart("<row r=\"1\"><c r=\"A1\" t=\"e\"><v>#DIV/0!</v></c>"
                    "<c r=\"B1\" t=\"e\"><f>NA()</f><v>#N/A</v></c>" +
                    InlineCell("C1", "#REF") + "<c r=\"D1\"><v>2</v></c></row>")}}));
    for (const bool asNull : {false, true}) {
        SCOPED_TRACE(asNull);
        TSorrel3Xlsx r;
        r.SetFileName(path);
        r.SetErrorsAsNull(asNull);
        r.SetMap({"A=A1", "B=B1", "C=C1", "D=D1"});
        const TRun run = RunImport(r);
        EXPECT_EQ(run.Error, QString());
        // NULL shows as an empty field, so with asNull the first two fields vanish and "||#REF|2"
        // is left.
        EXPECT_EQ(run.Rows, QStringList{asNull ? QStringLiteral("||#REF|2")
                                               : QStringLiteral("#DIV/0!|#N/A|#REF|2")});
    }
}

TEST(XlsxImport, RowsComeFromTheMapsCellByCell)
{
    QTemporaryDir dir;
    const QString book = WriteBook(dir);
    struct TCase {
        const char* Name;
        QStringList Map;
        int SkipRows;
        QString Sheet;
        bool Hidden;
        // The expected rows parted by blanks, with the fields of a row parted by "|".
        QString Rows;
        int Total;
        QString Error;
    };
    // A run lasts as long as its longest map: NAME has four cells and CITY five, so the fifth row
    // is "|c5". The total, however, is counted on the default sheet: 11 from the dimension A1:D11,
    // less the skipped rows, so 8 skipped leave 3. The number in [:5] matches rId5 and not the
    // sheet's position. B3-A3;A11-A10 is read in the order written, to the left and then upward,
    // giving c2, n2, n10, n9.
    const std::vector<TCase> cases = {
        {"two columns down", {"NAME=A2-A5", "CITY=B2-B6"}, 0, "", false, "n1|c1 n2|c2 n3|c3 n4|c4 |c5", 11, ""},
        {"lone columns run to the sheet's end",
         {"NAME=A", "CITY=b"},
         0,
         "",
         false,
         "NAME|CITY n1|c1 n2|c2 n3|c3 n4|c4 n5|c5 n6| n7| n8| n9| n10|",
         11,
         ""},
        {"first rows skipped", {"NAME=A1-A11"}, 8, "", false, "n8 n9 n10", 3, ""},
        {"number in the run's notation", {"V=D2"}, 0, "", false, "3,5", 11, ""},
        {"sheet by number and name", {"V=[:5]A1", "W=[Other]B1", "X=A1"}, 0, "Other", false, "2,5|other|2,5", 1, ""},
        {"hidden sheet", {"V=[Hid]A1"}, 0, "", true, "hidden", 11, ""},
        {"hidden sheet not read", {"V=[Hid]A1"}, 0, "", false, "", 11, ""},
        {"missing sheet keeps no run alive", {"V=[Nowhere]A1-A5", "W=A2-A3"}, 0, "", false, "|n1 |n2", 11, ""},
        {"horizontal and upward", {"V=B3-A3;A11-A10"}, 0, "", false, "c2 n2 n10 n9", 11, ""},
        {"map that does not parse", {"NAME=COLSTART-COLFINISH"}, 0, "", false, "", 0,
         "Map value COLSTART-COLFINISH is not valid"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TSorrel3Xlsx r;
        r.SetFileName(book);
        r.SetMap(c.Map);
        r.SetSkipFirstRows(c.SkipRows);
        r.SetSheetName(c.Sheet);
        r.SetLoadHiddenSheet(c.Hidden);
        r.SetImportEmptyRows(true);
        // With the comma, 3.5 in the file must arrive as "3,5".
        r.Formats().SetDecimalSeparator(',');
        const TRun got = RunImport(r);
        EXPECT_EQ(got.Error, c.Error);
        EXPECT_EQ(got.Rows.join(' '), c.Rows);
        // The total is compared for runs that are expected to succeed.
        if (c.Error.isEmpty()) {
            EXPECT_EQ(got.Total, c.Total);
        }
    }
}

TEST(XlsxImport, HostilePackageWritesNothing)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("evil.xlsx"));
    // The entry name leads out of the package's own folder. The run must end with an error before
    // a row is handed over.
    ASSERT_TRUE(ziptest::WriteZip(path, {ziptest::TZipItem{"../evil.xml", "<a/>"}}));
    TSorrel3Xlsx r;
    r.SetFileName(path);
    r.SetMap({"V=A1"});
    const TRun got = RunImport(r);
    EXPECT_TRUE(got.Error.contains(QLatin1String("is not a safe office document"))) << got.Error.toStdString();
    EXPECT_TRUE(got.Rows.isEmpty());
}

// Column maps moving down in step hold one row's cells, however long the sheet.
TEST(XlsxImport, ColumnMapsHoldOneRow)
{
    QTemporaryDir dir;
    QByteArray rows;
    for (int r = 1; r <= 3000; ++r) {
        const QByteArray n = QByteArray::number(r);
        rows += "<row r=\"" + n + "\">";
        // Columns B and D are not mapped, so their cells must not be held either.
        for (const char* col : {"A", "B", "C", "D"})
            rows += "<c r=\"" + QByteArray(col) + n + "\"><v>" + n + "</v></c>";
        rows += "</row>";
    }
    const std::vector<TSheetEntry> sheets = {{"S", "rId1", "", "worksheets/sheet1.xml"}};
    const QString path = dir.filePath(QStringLiteral("long.xlsx"));
    ASSERT_TRUE(WritePackage(path, {{"xl/workbook.xml", WorkbookPart(sheets)},
                                    {"xl/_rels/workbook.xml.rels", RelsPart(sheets)},
                                    {"xl/worksheets/sheet1.xml", SheetPart(rows)}}));
    TSorrel3Xlsx r;
    r.SetFileName(path);
    r.SetMap({"X=A", "Y=C"});
    const TRun got = RunImport(r);
    ASSERT_EQ(got.Error, QString());
    // Without a dimension the total comes from a counting pass.
    EXPECT_EQ(got.Total, 3000);
    // ASSERT, because back() needs a list that is not empty.
    ASSERT_EQ(got.Rows.size(), 3000);
    EXPECT_EQ(got.Rows.back(), QStringLiteral("3000|3000"));
    // Two maps mean two cells for the current row. A reader that collected the sheet first would
    // reach thousands.
    EXPECT_LE(got.MaxPending, 2);
}

// A cancel that comes while a sheet is read far ahead is asked once, between stream rows.
TEST(XlsxImport, CancelIsReadBetweenStreamRows)
{
    QTemporaryDir dir;
    QByteArray rows;
    for (int r = 1; r <= 3000; ++r)
        rows += "<row r=\"" + QByteArray::number(r) + "\"><c r=\"A" + QByteArray::number(r) + "\"><v>" +
                QByteArray::number(r) + "</v></c></row>";
    const std::vector<TSheetEntry> sheets = {{"S", "rId1", "", "worksheets/sheet1.xml"}};
    const QString path = dir.filePath(QStringLiteral("far.xlsx"));
    ASSERT_TRUE(WritePackage(path, {{"xl/workbook.xml", WorkbookPart(sheets)},
                                    {"xl/_rels/workbook.xml.rels", RelsPart(sheets)},
                                    {"xl/worksheets/sheet1.xml", SheetPart(rows, {}, "A1:A3000")}}));
    for (bool goOn : {false, true}) {
        SCOPED_TRACE(goOn);
        TSorrel3Xlsx r;
        r.SetFileName(path);
        // The two cells are 2999 rows apart, so after the first row the reader has a long way to
        // go before it can deliver the second.
        r.SetMap({"X=A1;A3000"});
        int asked = 0;
        // Setting go to false ends the run; true lets it carry on as if nothing had been asked.
        r.OnImportCancel = [&](TSorrel3&, bool& go) {
            ++asked;
            go = goOn;
        };
        QStringList got;
        r.SetImportDestination(qidUserDefined);
        r.OnUserDefinedImport = [&](TSorrel3& s, TSorrelRow& row) {
            got << row.Items(0).Value;
            // Cancels inside the first row, so the question falls due while the reader looks for
            // A3000.
            if (got.size() == 1)
                s.Cancel();
        };
        r.Execute();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(got.join(' '), goOn ? QStringLiteral("1 3000") : QStringLiteral("1"));
        // A confirmed cancel must take effect before a second stream row is read: 1 row, against
        // all 3000 when the run goes on.
        EXPECT_EQ(r.StreamRowsRead(), goOn ? 3000 : 1);
    }
}

TEST(XlsxImport, OptionsAreKeptInTheConfiguration)
{
    QTemporaryDir dir;
    // Both components use this same object, so the values pass through its memory and need not be
    // written to disk.
    TMemIniFile ini(dir.filePath(QStringLiteral("c.ini")));
    TSorrel3Xlsx r;
    r.SetSkipFirstRows(3);
    r.SetSheetName(QStringLiteral("Sales"));
    r.SetLoadHiddenSheet(true);
    r.SetNeedFillMerge(true);
    r.SaveConfiguration(ini);
    // A fresh component, so the values checked below can come from the configuration alone.
    TSorrel3Xlsx back;
    back.LoadConfiguration(ini);
    EXPECT_EQ(back.SkipFirstRows(), 3);
    EXPECT_EQ(back.SheetName(), QStringLiteral("Sales"));
    EXPECT_TRUE(back.LoadHiddenSheet());
    EXPECT_TRUE(back.NeedFillMerge());
}

TEST(XlsxImport, TwoSheetsIntoATable)
{
    // This test needs a running Firebird server.
    HARLOCK_REQUIRE_FB_SERVER();
    QTemporaryDir dir;
    const QString book = WriteBook(dir);
    test::FibTestDb t(QStringLiteral("import_xlsx"));
    t.exec("create table PEOPLE (NAME varchar(20) not null primary key, CITY varchar(20), AMOUNT numeric(18,2))");
    // The dataset below is opened within this transaction, so it has to be started first.
    t.tr->StartTransaction();
    TpFIBDataSet ds;
    ds.SetDatabase(t.db.get());
    ds.SetTransaction(t.tr.get());
    ds.SetSelectSQLText("select * from PEOPLE");
    ds.AutoUpdateOptions().UpdateTableName = "PEOPLE";
    ds.Open();
    TSorrel3Xlsx r;
    r.SetFileName(book);
    r.SetDataSet(&ds);
    // The ranges of a map are joined end to end and the maps advance together. NAME gives n1, n2,
    // n3, other; CITY gives c1 to c4; AMOUNT has just 3.5 and 2.5, so the last two rows get no
    // amount.
    r.SetMap({"NAME=[Data]A2-A4;[Other]B1", "CITY=B2-B5", "AMOUNT=[Data]D2;[:5]A1"});
    // CommitRetaining keeps the transaction context, so the dataset stays open while the import
    // goes on.
    r.OnNeedCommit = [&](TSorrel3&) { t.tr->CommitRetaining(); };
    r.Execute();
    EXPECT_EQ(r.ErrorRecs(), 0) << r.LastErrorMessage().toStdString();
    // Without this commit the second connection below could not see what the import still held
    // uncommitted.
    t.tr->Commit();
    // Reads through a connection of its own, so the check rests on what is stored and not on the
    // dataset's buffers.
    test::IscTestDb reader;
    ASSERT_TRUE(reader.attach(test::FbTestEnv::get().remote(t.path))) << reader.error().toStdString();
    QList<QStringList> rows;
    // coalesce gives NULL a visible text, and the order by makes the comparison independent of the
    // order of insertion.
    ASSERT_TRUE(reader.query("select NAME, coalesce(CITY, '-'), coalesce(AMOUNT, 0) from PEOPLE order by NAME", &rows))
        << reader.error().toStdString();
    QStringList got;
    for (const QStringList& row : rows)
        got << row.join('|');
    EXPECT_EQ(got, QStringList({"n1|c1|3.50", "n2|c2|2.50", "n3|c3|0.00", "other|c4|0.00"}));
}

} // namespace
} // namespace harlock
