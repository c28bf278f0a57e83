// The tables of an OpenDocument text and their import: content written by the test
// (spans, repeats, nested tables, cell text, prefixes), a document written by LibreOffice
// compared cell by cell, and the import component's rows.
#include "foundation/storing/IniFiles.h"
#include "importkit/readers/Sorrel3ODT.h"
#include "tests/importkit/ZipBuild.h"
#include "tests/support/SofficeConvert.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using namespace sorrel;
using testsupport::TSofficeConvert;
using testsupport::TSofficeJob;

// The two prefixes are parameters while the namespace URIs stay fixed, so a document can bind
// other prefixes to the same namespaces. Table, Row, Cell and P write "table:" and "text:"
// literally, so their output fits only a Doc called with the default prefixes.
QByteArray Doc(const QByteArray& body, const QByteArray& table = "table",
               const QByteArray& text = "text")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document-content "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" xmlns:" +
           table + "=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" xmlns:" + text +
           "=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><office:body><office:text>" + body +
           "</office:text></office:body></office:document-content>";
}

// The name and the rows go in unescaped, so callers must pass well-formed XML. The column
// declaration stands for three columns whatever the rows hold; the expected sizes follow the cells
// instead, as in "T1 2x2".
QByteArray Table(const QByteArray& name, const QByteArray& rows)
{
    return "<table:table table:name=\"" + name +
           "\"><table:table-column table:number-columns-repeated=\"3\"/>" + rows + "</table:table>";
}

// The attributes are appended straight after the tag name, so a non-empty value must begin with a
// space. The same holds for Cell.
QByteArray Row(const QByteArray& cells, const QByteArray& attributes = "")
{
    return "<table:table-row" + attributes + ">" + cells + "</table:table-row>";
}

// The content is raw markup, so a cell can hold several paragraphs, a nested table or both. Empty
// content makes a cell without a paragraph, which the expected dumps leave out.
QByteArray Cell(const QByteArray& content, const QByteArray& attributes = "")
{
    return "<table:table-cell" + attributes + ">" + content + "</table:table-cell>";
}

// The text is not escaped, which lets the cases put text:s, text:tab and text:span elements inside
// a paragraph.
QByteArray P(const QByteArray& text)
{
    return "<text:p>" + text + "</text:p>";
}

// Every table as "name RxC[ complex]: row:col=text; ..." (CR and LF shown), tables joined
// by " | ", or the error raised.
std::string Dump(const QByteArray& content)
{
    TODTWorkbook book;
    // The reader reports a refused document by an exception. Turning it into a string lets the
    // failing cases stand in the same list as the successful ones and be compared the same way.
    try {
        book.ReadContent(content, QStringLiteral("t.odt"));
    } catch (const std::exception& e) {
        return std::string("error: ") + e.what();
    }
    QStringList tables;
    for (int i = 0; i < book.Sheets.Count(); ++i) {
        const TODTSpreadSheet& s = book.Sheets.Items(i);
        QStringList cells;
        // Cells are printed in the order in which the sheet holds them, without sorting, so an
        // expected string fixes the order as well as the values. A position without a stored cell
        // simply does not appear.
        for (const TODTCell& c : s.Cells) {
            QString v = c.Text;
            // Tabs are escaped too, so an expected string can tell a text:tab from the spaces made
            // by text:s.
            v.replace('\t', "\\t").replace('\r', "\\r").replace('\n', "\\n");
            cells << QString("%1:%2=%3").arg(c.RowNo).arg(c.ColNo).arg(v);
        }
        tables << QString("%1 %2x%3%4: %5")
                      .arg(s.Name)
                      .arg(s.RowCount)
                      .arg(s.ColCount)
                      .arg(s.IsComplex ? " complex" : "")
                      .arg(cells.join("; "));
    }
    return tables.join(" | ").toStdString();
}

TEST(OdtReader, TablesCellsAndNesting)
{
    // A table of two rows and two columns, "p q" over "r s", so that flattening it has to widen
    // the outer table in both directions.
    const QByteArray nested = "<table:table table:name=\"In\">" + Row(Cell(P("p")) + Cell(P("q"))) +
                              Row(Cell(P("r")) + Cell(P("s"))) + "</table:table>";
    struct Case {
        const char* name;
        QByteArray content;
        const char* want;
    };
    // In the flattening case the outer row is a, nested table, c. The nested table takes columns 1
    // and 2 of rows 0 and 1, so c moves to column 3 and the outer row with d and e becomes row 2,
    // giving 3x4. Covered cells only advance the column: m at 0, one covered cell, z at 2. Of the
    // two oversized tables, one repeats a row 2000000000 times, which still fits a signed 32-bit
    // integer, and the other asks for 16000 x 1000 = 16000000 cells.
    const Case cases[] = {
        {"plain rows and two tables",
         Doc(P("before") +
             Table("T1", Row(Cell(P("a")) + Cell(P("b"))) + Row(Cell("") + Cell(P("d")))) +
             Table("T2", Row(Cell(P("x"))))),
         "T1 2x2: 0:0=a; 0:1=b; 1:1=d | T2 1x1: 0:0=x"},
        {"paragraphs (joined by LF), spaces, tabs, line breaks and spans",
         Doc(Table("T", Row(Cell(P("a") + P("b")) +
                            Cell(P("c<text:s text:c=\"2\"/>d<text:tab/>e<text:line-break/>f "
                                   "<text:span>g</text:span>"))))),
         "T 1x2: 0:0=a\\nb; 0:1=c  d\\te\\nf g"},
        {"a column span keeps its value in its first cell and covered cells advance",
         Doc(Table("T", Row(Cell(P("m"), " table:number-columns-spanned=\"2\"") +
                            "<table:covered-table-cell/>" + Cell(P("z"))))),
         "T 1x3: 0:0=m; 0:2=z"},
        {"a row span: the next row element is the next row",
         Doc(Table("T", Row(Cell(P("m"), " table:number-rows-spanned=\"2\"") + Cell(P("b"))) +
                            Row("<table:covered-table-cell/>" + Cell(P("c"))) + Row(Cell(P("d"))))),
         "T 3x2: 0:0=m; 0:1=b; 1:1=c; 2:0=d"},
        {"repeated rows and cells",
         Doc(Table("T", Row(Cell(P("v"), " table:number-columns-repeated=\"2\""),
                            " table:number-rows-repeated=\"2\""))),
         "T 2x2: 0:0=v; 0:1=v; 1:0=v; 1:1=v"},
        {"a nested table is flattened into its cell",
         Doc(Table("T", Row(Cell(P("a")) + Cell(nested) + Cell(P("c"))) +
                            Row(Cell(P("d")) + Cell(P("e"))))),
         "T 3x4 complex: 0:0=a; 0:1=p; 0:2=q; 0:3=c; 1:1=r; 1:2=s; 2:0=d; 2:1=e"},
        {"the cell's text and the nested table's first cell are joined",
         Doc(Table("T", Row(Cell(P("head") + nested)))),
         "T 2x2 complex: 0:0=head\\np; 0:1=q; 1:0=r; 1:1=s"},
        {"the empty paragraph after a nested table is no text",
         Doc(Table("T", Row(Cell(P("x") + nested + P(""))))),
         "T 2x2 complex: 0:0=x\\np; 0:1=q; 1:0=r; 1:1=s"},
        {"other prefixes",
         Doc("<t:table t:name=\"T\"><t:table-row><t:table-cell><x:p>a<x:s/>b</x:p></t:table-cell>"
             "</t:table-row></t:table>",
             "t", "x"),
         "T 1x1: 0:0=a b"},
        {"no table", Doc(P("text only")), "error: No tables were found"},
        {"rows repeated past the largest table",
         Doc(Table("T", Row(Cell(P("a")), " table:number-rows-repeated=\"2000000000\""))),
         "error: The table T is larger than a document table can be"},
        {"cells repeated past the budget",
         Doc(Table("T", Row(Cell(P("a"), " table:number-columns-repeated=\"16000\""),
                            " table:number-rows-repeated=\"1000\""))),
         "error: The table T is larger than a document table can be"},
    };
    for (const Case& c : cases) {
        // All cases share one comparison, so the case name has to be attached here for a failure
        // to tell which document it came from.
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Dump(c.content), std::string(c.want));
    }
}

// The file lies in the caller's temporary directory, so the returned path is good only while that
// object lives. The check is an EXPECT because an ASSERT cannot be used in a function that returns
// a value.
QString WriteOdt(const QTemporaryDir& dir, const QByteArray& content)
{
    const QString path = dir.filePath("doc.odt");
    EXPECT_TRUE(ziptest::WriteZip(path, {{"mimetype", "application/vnd.oasis.opendocument.text", 0},
                                         {"content.xml", content}}));
    return path;
}

// What one import delivered: the rows in the order of the callbacks, and the exception text, which
// stays empty when Execute returns normally.
struct TRun {
    QStringList Rows;
    QString Error;
    int Total = 0;
};

// The reader must already have its file, table and map; only the destination and the row handler
// are set here. The handler refers to a local of this function, so the reader must not be executed
// again with it after the return.
TRun RunImport(TSorrel3ODT& r)
{
    TRun out;
    r.SetImportDestination(qidUserDefined);
    // Sending rows to a callback instead of a dataset lets the import run without a database.
    r.OnUserDefinedImport = [&out](TSorrel3& s, TSorrelRow& row) {
        QStringList cells;
        // A mapped column without a cell in the row still contributes an empty piece, so a
        // one-cell row under a two-field map reads "title|". The "<empty>" mark keeps rows that
        // the reader itself calls empty apart from these.
        for (int i = 0; i < row.Count(); ++i)
            cells << row.Items(i).Value;
        out.Rows << (s.RowIsEmpty() ? QStringLiteral("<empty>") : cells.join('|'));
    };
    try {
        r.Execute();
    } catch (const std::exception& e) {
        out.Error = QString::fromUtf8(e.what());
    }
    out.Total = r.TotalRecCount();
    return out;
}

TEST(OdtImport, RowsOfTheNamedTable)
{
    QTemporaryDir dir;
    // With a single cell inside, the nested table flattens to one row and one column, so the case
    // that accepts nested tables expects just "p".
    const QByteArray nested =
        "<table:table table:name=\"In\">" + Row(Cell(P("p"))) + "</table:table>";
    // The rows differ in length on purpose: the title and n2 rows have one cell, so CITY must come
    // out empty for them. The spaces around n1 show that the import does not trim cell text.
    const QString path = WriteOdt(
        dir, Doc(Table("Plain", Row(Cell(P("title"))) + Row(Cell(P("NAME")) + Cell(P("CITY"))) +
                                    Row(Cell(P(" n1 ")) + Cell(P("c1"))) + Row(Cell(P("n2")))) +
                 Table("Nest", Row(Cell(nested)))));
    struct Case {
        const char* name;
        QString table;
        int skip;
        bool header;
        bool complex;
        // Entries have the form field=column with columns counted from 1, so "CITY=2" takes the
        // second cell of each row.
        QStringList map;
        QStringList want;
        QString error;
    };
    // With one skipped row and the header on, the title goes first and then NAME|CITY, leaving n1
    // and n2. The first case asks for "plain" and must find "Plain", so table names match without
    // regard to case. A table that is not found gives neither rows nor an error, whereas refused
    // nesting and a bad column number give an error and no rows.
    const Case cases[] = {
        {"every row",
         "plain",
         0,
         false,
         true,
         {"NAME=1", "CITY=2"},
         {"title|", "NAME|CITY", " n1 |c1", "n2|"},
         ""},
        {"a skipped row and the header",
         "Plain",
         1,
         true,
         true,
         {"NAME=1", "CITY=2"},
         {" n1 |c1", "n2|"},
         ""},
        {"a table that is not there", "None", 0, false, true, {"NAME=1"}, {}, ""},
        {"nested tables refused",
         "Nest",
         0,
         false,
         false,
         {"A=1"},
         {},
         "Trying to convert complex tables"},
        {"nested tables taken", "Nest", 0, false, true, {"A=1"}, {"p"}, ""},
        {"a column that is no number",
         "Plain",
         0,
         false,
         true,
         {"NAME=A"},
         {},
         "'A' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new reader, so no option, map or handler is carried over from the case
        // before.
        TSorrel3ODT r;
        r.SetFileName(path);
        r.SetSheetName(c.table);
        r.SetSkipFirstRows(c.skip);
        r.SetUseHeader(c.header);
        r.SetUseComplexTables(c.complex);
        r.SetMap(c.map);
        const TRun run = RunImport(r);
        EXPECT_EQ(run.Error, c.error);
        EXPECT_EQ(run.Rows, c.want);
    }
}

TEST(OdtImport, OptionsAreKeptInTheConfiguration)
{
    QTemporaryDir dir;
    // Saving and loading go through this one object, so the test covers the stored keys and
    // values, not the writing of the file to disk.
    TMemIniFile ini(dir.filePath("odt.ini"));
    TSorrel3ODT r;
    r.SetSkipFirstRows(2);
    r.SetSheetName("T");
    r.SetUseHeader(true);
    r.SetUseComplexTables(false);
    r.SaveConfiguration(ini);
    // The key is read directly because a round trip alone would not notice a renamed section or
    // key. The default of -1 tells a missing key from a stored 0.
    EXPECT_EQ(ini.ReadInteger("ODT_OPTIONS", "ComplexTable", -1), 0);
    // A second reader makes sure the values come from the configuration and not from what r still
    // holds.
    TSorrel3ODT back;
    back.LoadConfiguration(ini);
    EXPECT_EQ(back.SkipFirstRows(), 2);
    EXPECT_EQ(back.SheetName(), QStringLiteral("T"));
    EXPECT_TRUE(back.UseHeader());
    EXPECT_FALSE(back.UseComplexTables());
}

// A flat text for LibreOffice Writer: a column span, a row span, a nested table followed by
// the empty paragraph Writer keeps after it, and cell text.
QByteArray FlatText()
{
    const QByteArray nested =
        "<table:table table:name=\"In\"><table:table-column table:number-columns-repeated=\"2\"/>" +
        Row(Cell(P("n1")) + Cell(P("n2"))) + "</table:table>";
    // The covered cell in the third row lies under "tall". The nested table in that row's last
    // cell has two columns, so flattening it needs a fourth column, which the other rows do not
    // fill.
    const QByteArray rows =
        Row(Cell(P("wide"), " table:number-columns-spanned=\"2\"") + "<table:covered-table-cell/>" +
            Cell(P("c"))) +
        Row(Cell(P("tall"), " table:number-rows-spanned=\"2\"") + Cell(P("e")) + Cell(P("f"))) +
        Row("<table:covered-table-cell/>" + Cell(P("h")) + Cell(nested + P(""))) +
        Row(Cell(P("one<text:s/> two")) + Cell(P("")) + Cell(P("a") + P("b")));
    // The flat form keeps the whole document in one XML file, so it can be written as plain bytes
    // and needs no package; the conversion then makes the package that the reader opens.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<office:document "
           "xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" office:version=\"1.2\" "
           "office:mimetype=\"application/"
           "vnd.oasis.opendocument.text\"><office:body><office:text>" +
           Table("Grid", rows) + "<text:p/></office:text></office:body></office:document>\n";
}

TEST(OdtSoffice, DocumentWrittenByLibreOfficeReadsCellByCell)
{
    // The skip ends the test here, so a machine without LibreOffice reports it as skipped and not
    // as failed.
    if (!TSofficeConvert::Available())
        GTEST_SKIP() << "soffice is not on PATH";
    QTemporaryDir dir;
    const QString fodt = dir.filePath("flat.fodt");
    ASSERT_TRUE(ziptest::WriteBytes(fodt, FlatText()));
    std::vector<TSofficeJob> jobs{{fodt, QString(), QString()}};
    QString error;
    ASSERT_TRUE(TSofficeConvert::Convert(jobs, "odt:writer8", dir.filePath("out"), error))
        << error.toStdString();
    // The path of the converted document is read from the job after the conversion; without it
    // there is nothing to load, hence the ASSERT.
    ASSERT_FALSE(jobs[0].Output.isEmpty());
    TODTFile file;
    file.SetFileName(jobs[0].Output);
    file.Load();
    // This has to stop the test, since the next line takes the first sheet.
    ASSERT_GE(file.Workbook().Sheets.Count(), 1);
    const TODTSpreadSheet& s = file.Workbook().Sheets.Items(0);
    EXPECT_EQ(s.Name, QStringLiteral("Grid"));
    QStringList cells;
    for (const TODTCell& c : s.Cells)
        cells << QString("%1:%2=%3").arg(c.RowNo).arg(c.ColNo).arg(c.Text);
    // The texts are compared unescaped here, so the LF between the paragraphs a and b is a real
    // one. Nothing is listed at 2:0, covered by "tall", nor at 3:1, whose paragraph is empty. The
    // text:s and the plain space after "one" add up to two spaces.
    EXPECT_EQ(
        cells.join("; ").toStdString(),
        "0:0=wide; 0:2=c; 1:0=tall; 1:1=e; 1:2=f; 2:1=h; 2:2=n1; 2:3=n2; 3:0=one  two; 3:2=a\nb");
    EXPECT_TRUE(s.IsComplex);
}

} // namespace
} // namespace harlock
