// The XLS import component: maps over a workbook, run into a handler and into a table.
#include "foundation/storing/IniFiles.h"
#include "importkit/xls/Sorrel3XLS.h"
#include "platform/db/FIBDataSet.h"
#include "tests/importkit/XlsGolden.h"
#include "tests/importkit/XlsStreams.h"
#include "tests/platform/fib/FibTestDb.h"
#include "tests/support/IscTestDb.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using namespace xlstest;

// A1-A11: NAME, n1..n10; B1-B6: CITY, c1..c5; C2-C4 blank, C5 "x".
QString WriteBook(const QTemporaryDir& dir)
{
    // The workbook is made record by record, so this data does not depend on LibreOffice.
    TBiffWriter w;
    // The sheets' sections must follow in the order of these names.
    w.Globals({"Sheet1", "Other"});
    w.Bof(0x0010).Label(0, 0, "NAME").Label(0, 1, "CITY");
    for (int r = 1; r <= 10; ++r) {
        w.Label(uint16_t(r), 0, QStringLiteral("n%1").arg(r));
        if (r <= 5)
            w.Label(uint16_t(r), 1, QStringLiteral("c%1").arg(r));
    }
    // C3 has a blank record while C2 and C4 have no record at all, so both forms of an empty cell
    // get read. The spaces around x are there for the trimming case.
    w.Blank(2, 2).Label(4, 2, " x ");
    w.Eof().Bof(0x0010).Number(0, 0, 0, 2.5).Eof();
    const QString path = dir.filePath("book.xls");
    QFile f(path);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(BuildCompound({{QStringLiteral("Workbook"), w.Stream}}).Bytes);
    return path;
}

// What one run delivered: rows as cells joined by "|", the line number reported for each, and the
// message if it threw.
struct TRun {
    QStringList Rows;
    QStringList Lines;
    QString Error;
};

// The handler left in r refers to this call's local result, so r must not be executed again after
// the return except through another RunImport.
TRun RunImport(TSorrel3XLS& r)
{
    TRun out;
    r.SetImportDestination(qidUserDefined);
    r.OnUserDefinedImport = [&out](TSorrel3& s, TSorrelRow& row) {
        QStringList cells;
        for (int i = 0; i < row.Count(); ++i)
            cells << row.Items(i).Value;
        // The marker tells an empty row from a row whose texts merely join to nothing.
        out.Rows << (s.RowIsEmpty() ? QStringLiteral("<empty>") : cells.join('|'));
        out.Lines << QString::number(s.LineNumber());
    };
    // Rows delivered before an exception stay in the result beside the message.
    try {
        r.Execute();
    } catch (const std::exception& e) {
        out.Error = QString::fromUtf8(e.what());
    }
    return out;
}

// The error results LibreOffice wrote (#DIV/0!, #N/A) come as their texts, or as NULL with
// ErrorsAsNull; a number beside them stays either way.
TEST(XlsImport, ErrorValuesAsTextsOrNull)
{
    if (!GoldenBooks().Error.isEmpty())
        GTEST_SKIP() << GoldenBooks().Error.toStdString();
    for (const bool asNull : {false, true}) {
        SCOPED_TRACE(asNull);
        TSorrel3XLS r;
        r.SetFileName(GoldenBooks().Values);
        r.SetErrorsAsNull(asNull);
        // H1 holds 1/0, I1 NA() and J1 12.5.
        r.SetMap({"A=H1", "B=I1", "C=J1"});
        const TRun run = RunImport(r);
        EXPECT_EQ(run.Error, QString());
        // A NULL reaches the handler as an empty text, hence the two bars with nothing before
        // them.
        EXPECT_EQ(run.Rows, QStringList{asNull ? QStringLiteral("||12.5")
                                               : QStringLiteral("#DIV/0!|#N/A|12.5")});
    }
}

TEST(XlsImport, RowsComeFromTheMapsCellByCell)
{
    QTemporaryDir dir;
    const QString book = WriteBook(dir);
    struct Case {
        const char* name;
        QStringList map;
        TSorrelRange range;
        int recCount, skipRows;
        bool emptyRows, trim;
        QString rows, lines, error;
    };
    // A2-A11 has ten cells and B2-B6 five: qirMax runs ten rows and leaves CITY empty from n6 on,
    // qirMin stops after five. With one row skipped the line numbers begin at 2, the row in the
    // sheet. Empty rows reach the handler in both settings of emptyRows. The untrimmed " x "
    // brings its own space after the one from the join. The missing sheet's name is in capitals
    // because the map parser raises it.
    const std::vector<Case> cases = {
        {"longest map", {"NAME=A2-A11", "CITY=B2-B6"}, qirMax, 0, 0, true, false,
         "n1|c1 n2|c2 n3|c3 n4|c4 n5|c5 n6| n7| n8| n9| n10|", "", ""},
        {"shortest map", {"NAME=A2-A11", "CITY=B2-B6"}, qirMin, 0, 0, true, false, "n1|c1 n2|c2 n3|c3 n4|c4 n5|c5", "", ""},
        {"record limit", {"NAME=A2-A11", "CITY=B2-B6"}, qirMax, 3, 0, true, false, "n1|c1 n2|c2 n3|c3", "", ""},
        {"first rows skipped", {"NAME=A1-A11"}, qirMax, 0, 1, true, false, "n1 n2 n3 n4 n5 n6 n7 n8 n9 n10",
         "2 3 4 5 6 7 8 9 10 11", ""},
        {"empty rows, trimmed", {"X=C2-C5"}, qirMax, 0, 0, false, true, "<empty> <empty> <empty> x", "", ""},
        {"empty rows", {"X=C2-C5"}, qirMax, 0, 0, true, false, "<empty> <empty> <empty>  x ", "", ""},
        {"second sheet, a number", {"V=[Other]A1", "W=[:1]B1"}, qirMax, 0, 0, true, false, "2,5|CITY", "", ""},
        {"sheet that is not there", {"NAME=[Nowhere]A1"}, qirMax, 0, 0, true, false, "", "",
         "Sheet with name NOWHERE is not found in the source file"},
        {"map that does not parse", {"NAME=A1-B2"}, qirMax, 0, 0, true, false, "", "",
         "Range A1-B2 is fail. It must be COL or ROW"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSorrel3XLS r;
        r.SetFileName(book);
        r.SetMap(c.map);
        r.SetImportRange(c.range);
        r.SetImportRecCount(c.recCount);
        r.SetSkipFirstRows(c.skipRows);
        r.SetImportEmptyRows(c.emptyRows);
        r.SetAutoTrimValue(c.trim);
        // Turns the stored 2.5 into the expected "2,5".
        r.Formats().SetDecimalSeparator(',');
        const TRun got = RunImport(r);
        EXPECT_EQ(got.Error, c.error);
        EXPECT_EQ(got.Rows.join(' '), c.rows);
        // An empty expectation means that the line numbers are not compared.
        if (!c.lines.isEmpty()) {
            EXPECT_EQ(got.Lines.join(' '), c.lines);
        }
    }
}

TEST(XlsImport, SkipsAreKeptInTheConfiguration)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("c.ini");
    {
        TSorrel3XLS r;
        r.SetSkipFirstRows(3);
        r.SetSkipFirstCols(2);
        TMemIniFile ini(path);
        r.SaveConfiguration(ini);
        ini.UpdateFile();
        // Loads from the same ini object, so the round trip goes through its memory and not
        // through the file.
        TSorrel3XLS back;
        back.LoadConfiguration(ini);
        EXPECT_EQ(back.SkipFirstRows(), 3);
        EXPECT_EQ(back.SkipFirstCols(), 2);
    }
    // An ini without these keys must leave the values alone: 4 and 5 stay and do not fall back to
    // 0.
    TMemIniFile bare(dir.filePath("bare.ini"));
    TSorrel3XLS r;
    r.SetSkipFirstRows(4);
    r.SetSkipFirstCols(5);
    r.LoadConfiguration(bare);
    EXPECT_EQ(r.SkipFirstRows(), 4);
    EXPECT_EQ(r.SkipFirstCols(), 5);
}

// Needs a Firebird server and LibreOffice, and is skipped when the conversion gave a reason.
TEST(XlsImport, LibreOfficeBookIntoATable)
{
    HARLOCK_REQUIRE_FB_SERVER();
    if (!GoldenBooks().Error.isEmpty())
        GTEST_SKIP() << GoldenBooks().Error.toStdString();
    test::FibTestDb t(QStringLiteral("import_xls"));
    t.exec("create table PEOPLE (NAME varchar(20) not null primary key, CITY varchar(20), BORN date, "
           "AMOUNT numeric(18,2), NOTE varchar(40))");
    t.tr->StartTransaction();
    TpFIBDataSet ds;
    ds.SetDatabase(t.db.get());
    ds.SetTransaction(t.tr.get());
    ds.SetSelectSQLText("select * from PEOPLE");
    // The select alone does not name the table that inserts go to.
    ds.AutoUpdateOptions().UpdateTableName = "PEOPLE";
    ds.Open();
    TSorrel3XLS r;
    r.SetFileName(GoldenBooks().Book);
    r.SetDataSet(&ds);
    // Row 1 of every sheet holds captions; the numbers come from the other sheet.
    r.SetSkipFirstRows(1);
    // The open ends stop at row 5 of People, and skipping row 1 leaves A2-A5. BORN loses its
    // caption the same way, while AMOUNT starts below the skipped row and keeps all four cells, 40
    // to 70. NOTE is a single cell, so Ann alone gets a note.
    r.SetMap({"NAME=[People]A-COLFINISH", "CITY=[People]B-COLFINISH", "BORN=[:2]C1-C5", "AMOUNT=[Data]A4-A7",
              "NOTE=[Data]A9"});
    // The longest map sets the number of records; by the shortest, NOTE would cut the import to
    // one.
    r.SetImportRange(qirMax);
    r.Formats().SetDecimalSeparator(',');
    r.Formats().SetShortDateFormat("dd.mm.yyyy");
    r.Formats().SetDateSeparator('.');
    // A retaining commit keeps the transaction going, so the open dataset can continue.
    r.OnNeedCommit = [&](TSorrel3&) { t.tr->CommitRetaining(); };
    r.Execute();
    EXPECT_EQ(r.ErrorRecs(), 0) << r.LastErrorMessage().toStdString();
    // The reader below is a separate connection and sees committed rows only.
    t.tr->Commit();
    test::IscTestDb reader;
    ASSERT_TRUE(reader.attach(test::FbTestEnv::get().remote(t.path))) << reader.error().toStdString();
    QList<QStringList> rows;
    // The coalesce calls give NULL a visible "-", so it can't be mistaken for an empty string.
    ASSERT_TRUE(reader.query("select NAME, coalesce(CITY, '-'), BORN, AMOUNT, coalesce(NOTE, '-') from PEOPLE order by NAME", &rows))
        << reader.error().toStdString();
    QStringList got;
    for (const QStringList& row : rows)
        got << row.join('|');
    EXPECT_EQ(got, QStringList({"Ann|Oslo|2000-01-01|40.00|merged", "Bob|Rome|2000-01-02|50.00|-",
                                "Cid|Lima|2000-01-03|60.00|-", "Dee|-|2000-01-04|70.00|-"}));
}

} // namespace
} // namespace harlock
