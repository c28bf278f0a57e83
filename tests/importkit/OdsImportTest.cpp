// The OpenDocument spreadsheet reader and import: content written by the test (repeats,
// spans, cell text, prefixes, oversized sheets), sheets written by LibreOffice compared
// cell by cell, and a sheet imported into a table.
#include "foundation/storing/IniFiles.h"
#include "importkit/readers/Sorrel3ODS.h"
#include "platform/db/FIBDataSet.h"
#include "tests/importkit/ZipBuild.h"
#include "tests/platform/fib/FibTestDb.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/SofficeConvert.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>

namespace harlock {
namespace {

using namespace sorrel;
using testsupport::TSofficeConvert;
using testsupport::TSofficeJob;

// A content part with the sheets given (each "name" and its rows), the namespaces bound
// to the prefixes given.
QByteArray Content(const std::vector<std::pair<QByteArray, QByteArray>>& sheets,
                   const QByteArray& table = "table", const QByteArray& text = "text",
                   const QByteArray& office = "office")
{
    // Name and rows go in as raw XML without escaping. A case can thus close the quote inside the
    // name and add attributes to the table element, as the sub-table case of the count test does.
    // The column element in front of the rows must not be taken for a row or a cell.
    QByteArray body;
    for (const auto& [name, rows] : sheets)
        body += "<" + table + ":table " + table + ":name=\"" + name + "\">" + "<" + table +
                ":table-column " + table + ":number-columns-repeated=\"4\"/>" + rows + "</" +
                table + ":table>";
    QByteArray doc = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<" + office +
                     ":document-content xmlns:" + office +
                     "=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" xmlns:" + table +
                     "=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" xmlns:" + text +
                     "=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\"><" + office + ":body><" +
                     office + ":spreadsheet>" + body + "</" + office + ":spreadsheet></" + office +
                     ":body></" + office + ":document-content>";
    return doc;
}

QByteArray Cell(const QByteArray& paragraphs, const QByteArray& attributes = "")
{
    // The attributes are appended directly after the value type, so they must begin with a space.
    // The prefixes are the usual ones; a test that binds others has to write its cells by hand.
    return "<table:table-cell office:value-type=\"string\"" + attributes + ">" + paragraphs +
           "</table:table-cell>";
}

QByteArray P(const QByteArray& text)
{
    // The text goes in as raw XML, which lets the cases put spans, tabs or entities inside the
    // paragraph. A plain ampersand has to be given as &amp;.
    return "<text:p>" + text + "</text:p>";
}

// Rows of the first sheet as "row:col=text" joined by "; " (tab, CR and LF shown as
// \t, \r and \n), or the error raised.
QString Dump(TODSContentStream& stream)
{
    QStringList out;
    try {
        QString name;
        if (!stream.NextSheet(name))
            return QStringLiteral("<no sheet>");
        // Rows and columns are counted from 0. Empty cells and rows add nothing to the text, so a
        // gap shows only in the numbers: "5:3=z" is a value after five empty rows and three empty
        // cells.
        int row = 0;
        std::vector<TODSCellValue> cells;
        while (stream.NextRow(row, cells))
            for (const TODSCellValue& cell : cells) {
                // Works on a copy, so the escaped characters do not change the cell that the
                // stream filled.
                QString v = cell.Value;
                v.replace('\t', "\\t").replace('\r', "\\r").replace('\n', "\\n");
                out << QString("%1:%2=%3").arg(row).arg(cell.Col).arg(v);
            }
    } catch (const std::exception& e) {
        // The error replaces the rows collected before it, so a case that expects an error does
        // not show how many rows came first.
        return QStringLiteral("error: ") + QString::fromUtf8(e.what());
    }
    return out.join("; ");
}

QString DumpRows(const QByteArray& rows, bool notExpand = true)
{
    // The sheet is named S here, and the expected error texts contain that name.
    TODSContentStream stream(Content({{"S", rows}}), notExpand);
    return Dump(stream);
}

// Covers where a value lands, what counts as its text and when a sheet is refused. A sheet may
// have 1048576 rows and 16384 columns. Only content or an expanded span past those limits is an
// error: 1048576 empty rows pass, and the filled row after them, at index 1048576, is refused.
TEST(OdsReader, RowsRepeatsSpansAndText)
{
    // A cell of two columns by two rows. The cases decide whether covered cells follow it, since a
    // file may leave them out.
    const QByteArray span =
        Cell(P("x"), " table:number-columns-spanned=\"2\" table:number-rows-spanned=\"2\"");
    struct Case {
        const char* name;
        QByteArray rows;
        // True keeps the text of a merged area in its first cell; false repeats it in every cell
        // of the area.
        bool notExpand;
        // The text as Dump returns it, so a refused sheet is compared by its error message.
        const char* want;
    };
    // When spans are expanded, a span from a row above wins over the cells of the row itself. In
    // the case merged by column, a covers column 0 and b columns 2 and 3 of both rows; in the
    // second row the text "own" is hidden by a, and y, which spans columns 1 to 3, is left with
    // column 1. Where a span comes without covered cells, the cells after it still take columns 1,
    // 2 and 3, so x hides c and d, and e stays in column 3.
    const Case cases[] = {
        {"a span keeps its value in its first cell",
         "<table:table-row>" + span + "<table:covered-table-cell/>" + Cell(P("c")) +
             "</table:table-row><table:table-row>"
             "<table:covered-table-cell table:number-columns-repeated=\"2\"/>" +
             Cell(P("d")) + "</table:table-row>",
         true, "0:0=x; 0:2=c; 1:2=d"},
        {"a span fills its area when merges are expanded",
         "<table:table-row>" + span + "<table:covered-table-cell/>" + Cell(P("c")) +
             "</table:table-row><table:table-row>"
             "<table:covered-table-cell table:number-columns-repeated=\"2\"/>" +
             Cell(P("d")) + "</table:table-row>",
         false, "0:0=x; 0:1=x; 0:2=c; 1:0=x; 1:1=x; 1:2=d"},
        {"a span fills rows that have nothing else",
         "<table:table-row>" + span +
             "</table:table-row><table:table-row><table:covered-table-cell "
             "table:number-columns-repeated=\"2\"/></table:table-row>",
         false, "0:0=x; 0:1=x; 1:0=x; 1:1=x"},
        {"covered cells show nothing of their own",
         "<table:table-row>" + span + "<table:covered-table-cell>" + P("hidden") +
             "</table:covered-table-cell></table:table-row>",
         true, "0:0=x"},
        {"a repeated row is handed out as often as it repeats",
         "<table:table-row table:number-rows-repeated=\"3\">" + Cell(P("a")) + Cell(P("b")) +
             "</table:table-row>",
         true, "0:0=a; 0:1=b; 1:0=a; 1:1=b; 2:0=a; 2:1=b"},
        {"a repeated cell",
         "<table:table-row>" + Cell(P("0"), " table:number-columns-repeated=\"4\"") +
             "</table:table-row>",
         true, "0:0=0; 0:1=0; 0:2=0; 0:3=0"},
        {"empty rows and cells in between are counted",
         "<table:table-row "
         "table:number-rows-repeated=\"5\"><table:table-cell/></table:table-row><table:table-row>"
         "<table:table-cell table:number-columns-repeated=\"3\"/>" +
             Cell(P("z")) + "</table:table-row>",
         true, "5:3=z"},
        {"a long empty tail is never expanded",
         "<table:table-row>" + Cell(P("a")) +
             "<table:table-cell table:number-columns-repeated=\"16383\"/></table:table-row>"
             "<table:table-row table:number-rows-repeated=\"1048575\"><table:table-cell "
             "table:number-columns-repeated=\"16384\"/></table:table-row>",
         true, "0:0=a"},
        {"rows inside row groups and header rows",
         "<table:table-header-rows><table:table-row>" + Cell(P("h")) +
             "</table:table-row></table:table-header-rows>"
             "<table:table-row-group><table:table-row>" +
             Cell(P("g")) + "</table:table-row></table:table-row-group>",
         true, "0:0=h; 1:0=g"},
        {"spaces, tabs and line breaks",
         "<table:table-row>" +
             Cell(P("a<text:s text:c=\"2\"/>b<text:tab/>c<text:line-break/>d<text:s/>")) +
             "</table:table-row>",
         true, "0:0=a  b\\tc\\nd "},
        {"a paragraph that begins with a space",
         "<table:table-row>" + Cell(P("<text:s/>lead")) + "</table:table-row>", true, "0:0= lead"},
        {"spans and links add their text in place",
         "<table:table-row>" +
             Cell(P("plain <text:span text:style-name=\"T1\">bold</text:span> and "
                    "<text:a>link</text:a>.")) +
             "</table:table-row>",
         true, "0:0=plain bold and link."},
        {"paragraphs are joined by LF",
         "<table:table-row>" + Cell(P("one") + P("") + P("three")) + "</table:table-row>", true,
         "0:0=one\\n\\nthree"},
        {"a comment is no part of the text",
         "<table:table-row>" +
             Cell("<office:annotation><text:p>note</text:p></office:annotation>" + P("v")) +
             "</table:table-row>",
         true, "0:0=v"},
        {"a row repeated two billion times with content is refused",
         "<table:table-row table:number-rows-repeated=\"2000000000\">" + Cell(P("a")) +
             "</table:table-row>",
         true, "error: The sheet S is larger than a spreadsheet can be"},
        {"a row past the last one a sheet has is refused",
         "<table:table-row table:number-rows-repeated=\"1048576\"/><table:table-row>" +
             Cell(P("a")) + "</table:table-row>",
         true, "error: The sheet S is larger than a spreadsheet can be"},
        {"a cell past the last column is refused",
         "<table:table-row><table:table-cell "
         "table:number-columns-repeated=\"16384\"/>" +
             Cell(P("a")) + "</table:table-row>",
         true, "error: The sheet S is larger than a spreadsheet can be"},
        {"a span without its covered cells: each column once, the span's text over it",
         "<table:table-row>" + Cell(P("x"), " table:number-columns-spanned=\"3\"") + Cell(P("c")) +
             Cell(P("d")) + Cell(P("e")) + "</table:table-row>",
         false, "0:0=x; 0:1=x; 0:2=x; 0:3=e"},
        {"the same span not expanded keeps every cell where it stands",
         "<table:table-row>" + Cell(P("x"), " table:number-columns-spanned=\"3\"") + Cell(P("c")) +
             "</table:table-row>",
         true, "0:0=x; 0:1=c"},
        {"spans of rows above and a span of the row itself, merged by column",
         "<table:table-row>" + Cell(P("a"), " table:number-rows-spanned=\"2\"") + "<table:table-cell/>" +
             Cell(P("b"), " table:number-rows-spanned=\"2\" table:number-columns-spanned=\"2\"") +
             "</table:table-row><table:table-row>" + Cell(P("own")) +
             Cell(P("y"), " table:number-columns-spanned=\"3\"") + "</table:table-row>",
         false, "0:0=a; 0:2=b; 0:3=b; 1:0=a; 1:1=y; 1:2=b; 1:3=b"},
        {"a span past the last row is refused when expanded",
         "<table:table-row>" + Cell(P("a"), " table:number-rows-spanned=\"2000000000\"") +
             "</table:table-row>",
         false, "error: The sheet S is larger than a spreadsheet can be"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray& rows = c.rows;
        // Compared as std::string so that a failure prints readable text.
        EXPECT_EQ(DumpRows(rows, c.notExpand).toStdString(), std::string(c.want));
    }
}

// A prefix is only a local name in XML and the file may choose it freely, so the reader has to go
// by the namespace bound to it.
TEST(OdsReader, NamesAreMatchedByNamespace)
{
    // Written by hand with t and x, because Cell and P use the usual prefixes.
    const QByteArray rows =
        "<t:table-row><t:table-cell t:number-columns-repeated=\"2\"><x:p>a<x:s x:c=\"2\"/>b</x:p>"
        "</t:table-cell></t:table-row>";
    TODSContentStream stream(Content({{"S", rows}}, "t", "x", "o"), true);
    EXPECT_EQ(Dump(stream), QStringLiteral("0:0=a  b; 0:1=a  b"));
    // The usual prefixes bound to other namespaces are not the sheet's.
    QByteArray foreign =
        Content({{"S", "<table:table-row>" + Cell(P("a")) + "</table:table-row>"}});
    // Changes the end of the namespace name and leaves the prefix alone: the elements are still
    // called table:table, but in a namespace the reader does not know, so it finds no sheet.
    foreign.replace("xmlns:table:1.0", "xmlns:other:1.0");
    TODSContentStream none(foreign, true);
    EXPECT_EQ(Dump(none), QStringLiteral("<no sheet>"));
}

TEST(OdsReader, SheetsOneAfterAnother)
{
    // A stream left in the middle of a sheet goes on with the next one.
    const QByteArray rows = "<table:table-row>" + Cell(P("a")) +
                            "</table:table-row><table:table-row>" + Cell(P("b")) +
                            "</table:table-row>";
    TODSContentStream stream(
        Content({{"One", rows}, {"Two", rows}, {"Three", "<table:table-row/>"}}), true);
    QString name;
    int row = 0;
    std::vector<TODSCellValue> cells;
    ASSERT_TRUE(stream.NextSheet(name));
    EXPECT_EQ(name, QStringLiteral("One"));
    // Reads row a and leaves row b, so the next NextSheet has to pass over the rest of this sheet
    // by itself.
    ASSERT_TRUE(stream.NextRow(row, cells));
    ASSERT_TRUE(stream.NextSheet(name));
    EXPECT_EQ(name, QStringLiteral("Two"));
    ASSERT_TRUE(stream.NextRow(row, cells));
    // The text a shows that the sheet starts at its own first row; a row left over from the sheet
    // before would give b.
    EXPECT_EQ(cells.at(0).Value, QStringLiteral("a"));
    ASSERT_TRUE(stream.NextRow(row, cells));
    // Row numbers start again with each sheet: the second row is 1, although three rows have been
    // read from the stream so far.
    EXPECT_EQ(row, 1);
    EXPECT_FALSE(stream.NextRow(row, cells));
    ASSERT_TRUE(stream.NextSheet(name));
    EXPECT_EQ(name, QStringLiteral("Three"));
    // The sheet consists of one empty row. Empty rows with no content after them are not handed
    // out, so the first call already reports the end.
    EXPECT_FALSE(stream.NextRow(row, cells));
    EXPECT_FALSE(stream.NextSheet(name));
}

// An ODS package holding the content part.
QString WriteOds(const QTemporaryDir& dir, const QByteArray& content,
                 const QString& name = "book.ods")
{
    const QString path = dir.filePath(name);
    // The mimetype entry is put first, where the OpenDocument package format wants it. EXPECT is
    // used because a fatal ASSERT may only stand in a function that returns nothing.
    EXPECT_TRUE(
        ziptest::WriteZip(path, {{"mimetype", "application/vnd.oasis.opendocument.spreadsheet", 0},
                                 {"content.xml", content}}));
    return path;
}

// A count as text: the rows, "none" when the quick count gives no answer, or the error.
QString CountText(const std::function<std::optional<int>()>& count)
{
    // Turns the three possible outcomes into one text, so a single comparison covers a count, a
    // missing answer and an exception.
    try {
        const std::optional<int> rows = count();
        return rows ? QString::number(*rows) : QStringLiteral("none");
    } catch (const std::exception& e) {
        return QStringLiteral("error: ") + QString::fromUtf8(e.what());
    }
}

// The quick count may decline to answer but must not give a different number. Each case is
// therefore counted in full, counted quickly and counted from a package on disk.
TEST(OdsReader, QuickCountAgreesWithTheFullCount)
{
    auto rows = [](const QByteArray& cells, const QByteArray& attributes = "") {
        return "<table:table-row" + attributes + ">" + cells + "</table:table-row>";
    };
    const QByteArray one = rows(Cell(P("a")));
    // Content writes a column element into every sheet, so the table written as one empty tag has
    // to be made by replacing the whole element. The replaced text must match the output of
    // Content byte for byte, or the case tests an ordinary sheet.
    QByteArray emptyFirst = Content({{"A", ""}, {"S", one}});
    emptyFirst.replace("<table:table table:name=\"A\"><table:table-column "
                       "table:number-columns-repeated=\"4\"/></table:table>",
                       "<table:table table:name=\"A\"/>");
    // With the table namespace gone there is no sheet S, and the count is -1, the same as for a
    // name that does not exist.
    QByteArray foreign = Content({{"S", one}});
    foreign.replace("xmlns:table:1.0", "xmlns:other:1.0");
    QByteArray dtd = Content({{"S", one}});
    // Puts the DOCTYPE straight after the declaration, the place where XML allows it.
    dtd.replace("?>\n", "?>\n<!DOCTYPE x [<!ENTITY e \"v\">]>");
    // The end tag is table-rows while the open element is table-row, so the parser has to fail in
    // the middle of the sheet.
    const QByteArray notWellFormed = Content({{"S", one + "<table:table-row></table:table-rows>"}});
    struct Case {
        const char* name;
        QByteArray content;
        const char* sheet;
        // False also for the inputs that end in an error: the quick count gives no answer there,
        // and the full count then raises the message.
        bool quick; // the quick count answers
        const char* want;
    };
    // The count runs up to the last row with text: five empty rows before a filled one give 6, a
    // long empty tail adds nothing, a sheet without text gives 0 and a missing sheet -1.
    // Paragraphs are joined by LF, so one empty paragraph is an empty text while two make a single
    // LF, which counts; with empty rows around that row the answer is 2. The sub-table is named
    // Data too, and taking it for the sheet would give 3 instead of 1.
    const Case cases[] = {
        {"repeats and a long empty tail",
         Content({{"S", rows(Cell(P("a")) + Cell(P("b")), " table:number-rows-repeated=\"3\"") +
                            rows("<table:table-cell table:number-columns-repeated=\"16384\"/>",
                                 " table:number-rows-repeated=\"1048000\"")}}),
         "S", true, "3"},
        {"empty rows before content are counted",
         Content({{"S", rows("<table:table-cell/>", " table:number-rows-repeated=\"5\"") +
                            rows("<table:table-cell table:number-columns-repeated=\"3\"/>" +
                                 Cell(P("z")))}}),
         "S", true, "6"},
        {"spans are not expanded and covered cells show nothing",
         Content({{"S", rows(Cell(P("x"), " table:number-rows-spanned=\"4\"")) +
                            rows("<table:covered-table-cell>" + P("hidden") +
                                 "</table:covered-table-cell>")}}),
         "S", true, "1"},
        {"two empty paragraphs are text, one is not",
         Content({{"S", rows(Cell(P(""))) + rows(Cell("<text:p/><text:p/>")) + rows(Cell(P("")))}}),
         "S", true, "2"},
        {"spaces, tabs, breaks and white space are text",
         Content({{"S", rows(Cell(P("<text:s/>"))) + rows(Cell(P("<text:tab/>"))) +
                            rows(Cell(P("<text:line-break/>"))) + rows(Cell(P(" ")))}}),
         "S", true, "4"},
        {"comments, notes, nested tables and loose text are no text",
         Content({{"S", rows(Cell("<office:annotation>" + P("c") + "</office:annotation>")) +
                            rows(Cell("loose")) +
                            rows(Cell(P("<text:note><text:note-body>" + P("n") +
                                        "</text:note-body></text:note>"))) +
                            rows(Cell("<table:table>" + rows(Cell(P("t"))) + "</table:table>"))}}),
         "S", true, "0"},
        {"a paragraph inside other elements, entities and CDATA are text",
         Content({{"S", rows(Cell("<text:list><text:list-item>" + P("i") +
                                  "</text:list-item></text:list>")) +
                            rows(Cell(P("&amp;"))) + rows(Cell(P("<![CDATA[x]]>")))}}),
         "S", true, "3"},
        {"an empty CDATA section", Content({{"S", one + rows(Cell(P("<![CDATA[]]>")))}}), "S", true,
         "1"},
        {"rows in groups; rows in other elements are passed over",
         Content({{"S", "<table:table-header-rows>" + one +
                            "</table:table-header-rows><table:table-row-group>" + one +
                            "</table:table-row-group><table:shapes>" + one + "</table:shapes>"}}),
         "S", true, "2"},
        {"other prefixes",
         Content({{"S", "<t:table-row t:number-rows-repeated=\"2\"><t:table-cell><x:p>a</x:p>"
                        "</t:table-cell></t:table-row>"}},
                 "t", "x", "o"),
         "S", true, "2"},
        {"the usual prefixes bound elsewhere", foreign, "S", true, "-1"},
        {"the named sheet after others, its name folded, a sub-table passed over",
         Content({{"One", one + one},
                  {"Data\" table:is-sub-table=\"true", one + one + one},
                  {"data", one}}),
         "DATA", true, "1"},
        {"a sheet that is not there", Content({{"S", one}}), "None", true, "-1"},
        {"a sheet written empty before the named one", emptyFirst, "S", false, "1"},
        {"a DTD", dtd, "S", false,
         "error: The file content is not a safe office document: the part content.xml declares "
         "a DTD"},
        {"not well-formed", notWellFormed, "S", false,
         "error: The part content.xml of the file content is not well-formed XML (line 2)"},
        {"an undeclared entity", Content({{"S", rows(Cell(P("&nbsp;")))}}), "S", false,
         "error: The part content.xml of the file content is not well-formed XML (line 2)"},
        {"a row repeated two billion times with content",
         Content({{"S", one + rows(Cell(P("a")), " table:number-rows-repeated=\"2000000000\"")}}),
         "S", false, "error: The sheet S is larger than a spreadsheet can be"},
        {"a cell past the last column",
         Content({{"S", rows("<table:table-cell table:number-columns-repeated=\"16384\"/>" +
                             Cell(P("a")))}}),
         "S", false, "error: The sheet S is larger than a spreadsheet can be"},
    };
    QTemporaryDir dir;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString sheet = QString::fromLatin1(c.sheet);
        // The last argument chooses the way of counting: false reads the rows as the import does,
        // true tries the quick count.
        const QString full =
            CountText([&] { return TODSWorkbook::CountContentRows(c.content, sheet, false); });
        EXPECT_EQ(full.toStdString(), std::string(c.want));
        const QString quick =
            CountText([&] { return TODSWorkbook::CountContentRows(c.content, sheet, true); });
        EXPECT_EQ(quick.toStdString(), c.quick ? std::string(c.want) : std::string("none"));
        // The package's count takes the quick answer or else the full one.
        const QString path = WriteOds(dir, c.content);
        QString packaged = CountText([&]() -> std::optional<int> {
            const TPackage package(path);
            return TODSWorkbook::CountRows(package, sheet);
        });
        // Errors from a package name its path, while those from bare bytes say "content".
        // Replacing the path lets one expected text serve both.
        packaged.replace(path, QStringLiteral("content"));
        EXPECT_EQ(packaged.toStdString(), std::string(c.want));
    }
}

// A count can be stopped through its callback, which returns false when it should end. The quick
// count must then hand back the same partial number as the full one, or the result would depend on
// which of them ran.
TEST(OdsReader, QuickCountStopsWhereTheFullCountStops)
{
    // Sheet S has nine rows in three row elements, the first repeated seven times; sheet T gives
    // the count a place to be stopped after the rows that matter.
    const QByteArray content = Content(
        {{"S", "<table:table-row table:number-rows-repeated=\"7\">" + Cell(P("a")) +
                   "</table:table-row>" + "<table:table-row>" + Cell(P("b")) +
                   "</table:table-row><table:table-row>" + Cell(P("c")) + "</table:table-row>"},
         {"T", "<table:table-row>" + Cell(P("d")) + "</table:table-row>"}});
    // Stopped before, between and after the rows of the sheet, and in the sheet after it.
    for (const int allowed : {0, 1, 2, 3, 5}) {
        SCOPED_TRACE(allowed);
        // Separate counters, so both counts get the same sequence of answers: true for the first
        // "allowed" questions, then false.
        int fullAsked = 0, quickAsked = 0;
        const std::optional<int> full = TODSWorkbook::CountContentRows(
            content, "S", false, [&] { return fullAsked++ < allowed; });
        const std::optional<int> quick = TODSWorkbook::CountContentRows(
            content, "S", true, [&] { return quickAsked++ < allowed; });
        // Both have to answer, also when stopped at the first question; the values are read only
        // after this check.
        ASSERT_TRUE(full && quick);
        EXPECT_EQ(*quick, *full);
    }
}

// Loading keeps the cells of the first rows only, but RowCount and ColCount describe the whole
// sheet. The checks hold the two apart.
TEST(OdsReader, FileLoadsEverySheetWithItsCells)
{
    QTemporaryDir dir;
    const QByteArray rows = "<table:table-row table:number-rows-repeated=\"3\">" + Cell(P("a")) +
                            Cell(P("b")) + "</table:table-row>";
    TODSFile file;
    // Past the kept rows a repeat is counted, not handed out row by row.
    const QByteArray many = "<table:table-row table:number-rows-repeated=\"1000000\">" + Cell(P("m")) +
                            "<table:table-cell/>" + Cell(P("n"), " table:number-columns-repeated=\"3\"") +
                            "</table:table-row>";
    file.SetFileName(WriteOds(dir, Content({{"One", rows}, {"Empty", ""}, {"Many", many}})));
    // Has to be set before Load, which is when the rows are kept or merely counted.
    file.SetRowLimit(2);
    file.Load();
    ASSERT_EQ(file.Workbook().Sheets.Count(), 3);
    // The sheet was written as "One"; the lookup ignores case.
    TODSSpreadSheet& one = *file.Workbook().Sheets.SheetByName("one");
    // All three rows are counted although only two are kept, which leaves 2 x 2 = 4 cells.
    EXPECT_EQ(one.RowCount, 3);
    EXPECT_EQ(one.ColCount, 2);
    EXPECT_EQ(one.Cells.size(), 4u); // two rows kept
    EXPECT_EQ(one.Grid().Cells(1, 1), QStringLiteral("b"));
    // The grid is built from the kept cells, so it has two rows where RowCount says three.
    EXPECT_EQ(one.Grid().RowCount(), 2);
    EXPECT_EQ(file.Workbook().Sheets.Items(1).RowCount, 0);
    const TODSSpreadSheet& m = file.Workbook().Sheets.Items(2);
    EXPECT_EQ(m.RowCount, 1000000);
    // One m, one empty cell and three times n make five columns. The empty cell is counted in the
    // width but not stored, so two kept rows hold 2 x 4 = 8 cells.
    EXPECT_EQ(m.ColCount, 5);
    EXPECT_EQ(m.Cells.size(), 8u);

    TODSFile none;
    // Well-formed XML without any spreadsheet in it, so the failure comes from the missing sheets
    // and not from the parser.
    none.SetFileName(WriteOds(dir, "<?xml version=\"1.0\"?><a/>", "none.ods"));
    try {
        none.Load();
        ADD_FAILURE() << "no exception";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "No spreadsheets were found");
    }
    // After a failed Load the file must not pass for a loaded one.
    EXPECT_FALSE(none.Loaded());
}

// What one import delivered. An exception is kept as text next to the rows, so a test can check
// which rows had arrived before it.
struct TRun {
    QStringList Rows;
    QString Error;
    // The importer's own total, which also counts empty rows that lie between filled ones.
    int Total = 0;
};

TRun RunImport(TSorrel3ODS& r)
{
    TRun out;
    r.SetImportDestination(qidUserDefined);
    // Writes into the local result by reference, so the handler must not be called after this
    // function has returned.
    r.OnUserDefinedImport = [&out](TSorrel3& s, TSorrelRow& row) {
        QStringList cells;
        for (int i = 0; i < row.Count(); ++i)
            cells << row.Items(i).Value;
        // The importer is asked whether the row is empty, because the joined cells alone would
        // show an empty row of two columns as "|", the same as a row of two empty texts.
        out.Rows << (s.RowIsEmpty() ? QStringLiteral("<empty>") : cells.join('|'));
    };
    try {
        r.Execute();
    } catch (const std::exception& e) {
        out.Error = QString::fromUtf8(e.what());
    }
    // Read after the try block, so the total is there for a failed run too.
    out.Total = r.TotalRecCount();
    return out;
}

TEST(OdsImport, RowsOfTheNamedSheet)
{
    QTemporaryDir dir;
    const QByteArray first = "<table:table-row>" + Cell(P("skip")) + "</table:table-row>";
    // Up to the last content there are five rows: the header, two equal rows, an empty one and the
    // row with "last". The million empty rows behind them are neither delivered nor counted.
    // Skipping one row lowers the total to 4.
    const QByteArray data = "<table:table-row>" + Cell(P("NAME")) + Cell(P("CITY")) +
                            "</table:table-row>"
                            "<table:table-row table:number-rows-repeated=\"2\">" +
                            Cell(P(" n ")) + Cell(P("c")) +
                            "</table:table-row><table:table-row/>"
                            "<table:table-row><table:table-cell/>" +
                            Cell(P("last")) +
                            "</table:table-row>"
                            "<table:table-row table:number-rows-repeated=\"1000000\"/>";
    const QString path = WriteOds(dir, Content({{"First", first}, {"Data", data}}));
    struct Case {
        const char* name;
        QString sheet;
        int skip;
        bool trim;
        QStringList want;
        int total;
    };
    // "data" finds the sheet Data, so case does not matter. An unknown sheet is not an error for
    // the import: it ends without rows and with a total of 0.
    const Case cases[] = {
        {"every row", "data", 0, false, {"NAME|CITY", " n |c", " n |c", "<empty>", "|last"}, 5},
        {"rows skipped, values trimmed", "Data", 1, true, {"n|c", "n|c", "<empty>", "|last"}, 4},
        {"a sheet that is not there", "None", 0, false, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSorrel3ODS r;
        r.SetFileName(path);
        r.SetSheetName(c.sheet);
        r.SetSkipFirstRows(c.skip);
        r.SetAutoTrimValue(c.trim);
        // Without this option the case could not expect the "<empty>" row. The option concerns
        // rows inside the content, not the tail.
        r.SetImportEmptyRows(true);
        // Spreadsheet columns are mapped by their letters, A being the first one.
        r.SetMap({"NAME=A", "CITY=B"});
        const TRun run = RunImport(r);
        EXPECT_EQ(run.Error, QString());
        EXPECT_EQ(run.Rows, c.want);
        EXPECT_EQ(run.Total, c.total);
    }
}

// Error values (what LibreOffice writes for a formula that fails, "Err:502", and Excel's
// "#DIV/0!") come as their texts, or as NULL with ErrorsAsNull; other texts stay either way.
TEST(OdsImport, ErrorValuesAsTextsOrNull)
{
    QTemporaryDir dir;
    // Three error values and two texts that merely look like them: "# 1" and "Err:x" are ordinary
    // texts and must survive ErrorsAsNull.
    const QByteArray data = "<table:table-row>" + Cell(P("#DIV/0!")) + Cell(P("Err:502")) +
                            Cell(P("#N/A")) + Cell(P("# 1")) + Cell(P("Err:x")) +
                            "</table:table-row>";
    const QString path = WriteOds(dir, Content({{"Data", data}}));
    for (const bool asNull : {false, true}) {
        SCOPED_TRACE(asNull);
        TSorrel3ODS r;
        r.SetFileName(path);
        r.SetSheetName(QStringLiteral("Data"));
        r.SetErrorsAsNull(asNull);
        r.SetMap({"A=A", "B=B", "C=C", "D=D", "E=E"});
        const TRun run = RunImport(r);
        EXPECT_EQ(run.Error, QString());
        // A NULL shows as an empty text here, so the three errors leave "|||" in front of the
        // fourth value.
        EXPECT_EQ(run.Rows, QStringList{asNull ? QStringLiteral("|||# 1|Err:x")
                                               : QStringLiteral("#DIV/0!|Err:502|#N/A|# 1|Err:x")});
    }
}

TEST(OdsImport, OversizedSheetIsRefusedBeforeAnyRow)
{
    QTemporaryDir dir;
    // The first row is a good one. It must not be delivered either, since a table would otherwise
    // keep part of a sheet that is refused as a whole.
    const QByteArray rows = "<table:table-row>" + Cell(P("first")) +
                            "</table:table-row>"
                            "<table:table-row table:number-rows-repeated=\"2000000000\">" +
                            Cell(P("a")) + "</table:table-row>";
    TSorrel3ODS r;
    r.SetFileName(WriteOds(dir, Content({{"S", rows}})));
    r.SetSheetName("S");
    r.SetMap({"A=A"});
    const TRun run = RunImport(r);
    EXPECT_EQ(run.Error, QStringLiteral("The sheet S is larger than a spreadsheet can be"));
    // The handler was not called at all: the sheet is measured before its first row is handed out.
    EXPECT_TRUE(run.Rows.isEmpty());
}

TEST(OdsImport, CancelStopsBetweenRows)
{
    QTemporaryDir dir;
    // One row element repeated fifty times, so the cancel has to work inside a repeat and not just
    // between two elements of the file.
    const QByteArray rows =
        "<table:table-row table:number-rows-repeated=\"50\">" + Cell(P("a")) + "</table:table-row>";
    TSorrel3ODS r;
    r.SetFileName(WriteOds(dir, Content({{"S", rows}})));
    r.SetSheetName("S");
    r.SetMap({"A=A"});
    r.SetImportDestination(qidUserDefined);
    int seen = 0;
    // The third call asks for the stop, and the row in hand is finished. A fourth call would raise
    // the number above the 3 expected below.
    r.OnUserDefinedImport = [&](TSorrel3& s, TSorrelRow&) {
        if (++seen == 3)
            s.Cancel();
    };
    r.Execute();
    EXPECT_EQ(seen, 3);
}

TEST(OdsImport, OptionsAreKeptInTheConfiguration)
{
    QTemporaryDir dir;
    TMemIniFile ini(dir.filePath("ods.ini"));
    TSorrel3ODS r;
    // The options are read back from the same ini object, so nothing has to be written to disk in
    // between.
    r.SetSkipFirstRows(2);
    r.SetSheetName("Sales");
    r.SetNotExpandMergedValue(false);
    r.SaveConfiguration(ini);
    // The flag is stored as a number. The default of -1 tells a key that was not written from a
    // stored 0.
    EXPECT_EQ(ini.ReadInteger("ODS_OPTIONS", "NotExpandMergedValue", -1), 0);
    TSorrel3ODS back;
    back.LoadConfiguration(ini);
    EXPECT_EQ(back.SkipFirstRows(), 2);
    EXPECT_EQ(back.SheetName(), QStringLiteral("Sales"));
    EXPECT_FALSE(back.NotExpandMergedValue());
}

// A flat sheet for LibreOffice: repeats, a span with covered cells, runs of spaces, bold
// spans, a three-paragraph cell and a long empty tail. (Calc drops tabs and line breaks
// inside a paragraph when it reads a sheet, so those are left to the hand-made cases.)
QByteArray FlatSheet()
{
    // A flat document is one XML file instead of a package, so it can be written as plain text and
    // left to LibreOffice to convert. The content ends after five rows: two repeated ones, the two
    // rows of the span and the row with the bold text. The 5000 empty rows behind them must not
    // show in the size. The prefixes have to be the usual ones because Cell and P write them.
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<office:document xmlns:office=\"urn:oasis:names:tc:opendocument:xmlns:office:1.0\" "
           "xmlns:table=\"urn:oasis:names:tc:opendocument:xmlns:table:1.0\" "
           "xmlns:text=\"urn:oasis:names:tc:opendocument:xmlns:text:1.0\" "
           "xmlns:style=\"urn:oasis:names:tc:opendocument:xmlns:style:1.0\" "
           "xmlns:fo=\"urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0\" "
           "office:version=\"1.2\" "
           "office:mimetype=\"application/vnd.oasis.opendocument.spreadsheet\">"
           "<office:automatic-styles><style:style style:name=\"T1\" style:family=\"text\">"
           "<style:text-properties "
           "fo:font-weight=\"bold\"/></style:style></office:automatic-styles>"
           "<office:body><office:spreadsheet><table:table table:name=\"Flat\">"
           "<table:table-row table:number-rows-repeated=\"2\">" +
           Cell(P("r"), " table:number-columns-repeated=\"2\"") + Cell(P("end")) +
           "</table:table-row><table:table-row>" +
           Cell(P("m"), " table:number-columns-spanned=\"2\" table:number-rows-spanned=\"2\"") +
           "<table:covered-table-cell/>" + Cell(P("a<text:s text:c=\"2\"/>b")) +
           "</table:table-row><table:table-row><table:covered-table-cell "
           "table:number-columns-repeated=\"2\"/>" +
           Cell(P("<text:s/>t<text:s text:c=\"3\"/>u")) + "</table:table-row><table:table-row>" +
           Cell(P("x <text:span text:style-name=\"T1\">bold</text:span> y")) +
           Cell(P("one") + P("two") + P("three")) +
           "</table:table-row><table:table-row "
           "table:number-rows-repeated=\"5000\"><table:table-cell "
           "table:number-columns-repeated=\"3\"/></table:table-row>"
           "</table:table></office:spreadsheet></office:body></office:document>\n";
}

QString DumpSheet(const QString& path, bool notExpand)
{
    TODSFile file;
    file.SetFileName(path);
    // The setting belongs to the workbook and must be in place before Load, which does the
    // expanding.
    file.Workbook().NotExpandMergedValue = notExpand;
    try {
        file.Load();
    } catch (const std::exception& e) {
        return QStringLiteral("error: ") + QString::fromUtf8(e.what());
    }
    QStringList out;
    // Only the first sheet is shown. Load raises an error for a file without sheets, so there is
    // one to take.
    TODSSpreadSheet& sheet = file.Workbook().Sheets.Items(0);
    // The size comes first, as rows x columns, so a tail that was counted by mistake shows even
    // though it has no cells.
    out << QString("%1 %2x%3").arg(sheet.Name).arg(sheet.RowCount).arg(sheet.ColCount);
    for (const TODSCell& cell : sheet.Cells) {
        QString v = cell.Text;
        v.replace('\t', "\\t").replace('\r', "\\r").replace('\n', "\\n");
        out << QString("%1:%2=%3").arg(cell.RowNo).arg(cell.ColNo).arg(v);
    }
    return out.join("; ");
}

// Sheets converted by LibreOffice: from the flat sheet and from CSV.
TEST(OdsSoffice, SheetsWrittenByLibreOfficeReadCellByCell)
{
    // LibreOffice is an outside program, so the test is skipped where it is not installed.
    if (!TSofficeConvert::Available())
        GTEST_SKIP() << "soffice is not on PATH";
    QTemporaryDir dir;
    const QString fods = dir.filePath("flat.fods");
    const QString csv = dir.filePath("plain.csv");
    ASSERT_TRUE(ziptest::WriteBytes(fods, FlatSheet()));
    // The second line begins with an empty field and the third has a line end inside quotes, so
    // the sheet gets a gap and a cell of two lines.
    ASSERT_TRUE(ziptest::WriteBytes(csv, "a,\"b c\"\n,2\n\"x\ny\",\n"));
    // In the filter options 44 and 34 are the character codes of the comma and the double quote,
    // which must match the CSV written above. The flat sheet needs no options.
    std::vector<TSofficeJob> jobs{
        {fods, QString(), QString()},
        {csv, QStringLiteral("Text - txt - csv (StarCalc):44,34,76,1"), QString()}};
    QString error;
    // Both files are converted in one call, and each job then carries the path of its result.
    // Without the results the cases below have nothing to open.
    ASSERT_TRUE(TSofficeConvert::Convert(jobs, "ods", dir.filePath("out"), error))
        << error.toStdString();
    ASSERT_FALSE(jobs[0].Output.isEmpty());
    ASSERT_FALSE(jobs[1].Output.isEmpty());
    struct Case {
        const char* name;
        QString path;
        bool notExpand;
        const char* want;
    };
    // The flat sheet is expected twice, and the two texts differ only in the area of m: filled, it
    // adds 2:1, 3:0 and 3:1. The sheet made from the CSV is named after its file, and its empty
    // fields appear as missing cells, so row 1 has only 1:1.
    const Case cases[] = {
        {"flat sheet, spans kept", jobs[0].Output, true,
         "Flat 5x3; 0:0=r; 0:1=r; 0:2=end; 1:0=r; 1:1=r; 1:2=end; 2:0=m; 2:2=a  b; 3:2= t   u; "
         "4:0=x bold y; 4:1=one\\ntwo\\nthree"},
        {"flat sheet, spans filled", jobs[0].Output, false,
         "Flat 5x3; 0:0=r; 0:1=r; 0:2=end; 1:0=r; 1:1=r; 1:2=end; 2:0=m; 2:1=m; 2:2=a  b; 3:0=m; "
         "3:1=m; "
         "3:2= t   u; 4:0=x bold y; 4:1=one\\ntwo\\nthree"},
        {"CSV", jobs[1].Output, true, "plain 3x2; 0:0=a; 0:1=b c; 1:1=2; 2:0=x\\ny"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DumpSheet(c.path, c.notExpand).toStdString(), std::string(c.want));
    }
}

TEST(OdsImport, SheetIntoATable)
{
    // Needs a running Firebird server, since the rows are written to and read back from a real
    // table.
    HARLOCK_REQUIRE_FB_SERVER();
    QTemporaryDir dir;
    // A header and two people. The row n2 is one cell over both columns, so its CITY depends on
    // how merged cells are treated.
    const QByteArray rows = "<table:table-row>" + Cell(P("NAME")) + Cell(P("CITY")) +
                            "</table:table-row>"
                            "<table:table-row>" +
                            Cell(P("n1")) + Cell(P("Line<text:line-break/>two")) +
                            "</table:table-row><table:table-row table:number-rows-repeated=\"1\">" +
                            Cell(P("n2"), " table:number-columns-spanned=\"2\"") +
                            "<table:covered-table-cell/></table:table-row>";
    const QString path = WriteOds(dir, Content({{"People", rows}}));
    test::FibTestDb t(QStringLiteral("import_ods"));
    t.exec("create table PEOPLE (NAME varchar(20) not null primary key, CITY varchar(20))");
    // The transaction has to be running before the dataset opens in it.
    t.tr->StartTransaction();
    TpFIBDataSet ds;
    ds.SetDatabase(t.db.get());
    ds.SetTransaction(t.tr.get());
    ds.SetSelectSQLText("select * from PEOPLE");
    // Names the table the dataset writes to; the select alone only says where the rows are read
    // from.
    ds.AutoUpdateOptions().UpdateTableName = "PEOPLE";
    ds.Open();
    TSorrel3ODS r;
    r.SetFileName(path);
    r.SetSheetName("People");
    r.SetSkipFirstRows(1);
    // Expanding copies n2 into the covered second column. If the span were kept, CITY would be
    // NULL and the query below would show "-".
    r.SetNotExpandMergedValue(false);
    r.SetDataSet(&ds);
    r.SetMap({"NAME=A", "CITY=B"});
    // A retaining commit saves the rows and keeps the transaction open, so the dataset can go on
    // taking rows.
    r.OnNeedCommit = [&](TSorrel3&) { t.tr->CommitRetaining(); };
    r.Execute();
    EXPECT_EQ(r.ErrorRecs(), 0) << r.LastErrorMessage().toStdString();
    // Ends the transaction, so that the second connection below can see the rows.
    t.tr->Commit();
    // Reads the table over a connection of its own, so the result is what the server has stored
    // and not what the dataset still holds in memory.
    test::IscTestDb reader;
    ASSERT_TRUE(reader.attach(test::FbTestEnv::get().remote(t.path)))
        << reader.error().toStdString();
    QList<QStringList> got;
    ASSERT_TRUE(reader.query("select NAME, coalesce(CITY, '-') from PEOPLE order by NAME", &got))
        << reader.error().toStdString();
    ASSERT_EQ(got.size(), 2);
    EXPECT_EQ(got[0], QStringList({"n1", "Line\ntwo"}));
    EXPECT_EQ(got[1], QStringList({"n2", "n2"}));
}

// A typed cell: its value attributes and the text it shows.
QByteArray Typed(const QByteArray& type, const QByteArray& value, const QByteArray& shown)
{
    // Each type keeps its value in an attribute of its own; float, percentage and currency share
    // office:value. The shown text is separate, so a test can let it disagree with the value.
    const QByteArray attribute = type == "date"      ? "office:date-value"
                                 : type == "time"    ? "office:time-value"
                                 : type == "boolean" ? "office:boolean-value"
                                                     : "office:value";
    return "<table:table-cell office:value-type=\"" + type + "\" " + attribute + "=\"" + value +
           "\">" + P(shown) + "</table:table-cell>";
}

// Each cell of the sheet as lxml reads its typed value: numbers as exact decimals, dates
// and times as the server writes them, booleans in upper case, texts with their
// paragraphs joined by LF, empty cells as <null>. One line per row, cells by tabs.
QStringList ValuesByLxml(const QString& path)
{
    // A second, independent reader supplies the expected values, so the import is not compared
    // with itself. The script does not expand repeated rows or cells and skips covered ones, so a
    // sheet given to it must write out every cell. Times must have the full form PT..H..M..S.
    // Seconds are printed with four decimals, 30.25 as 30.2500. An LF in a value is written as the
    // two characters \n, which keeps each row on one line; the caller turns it back.
    const char* script = R"(
import sys, zipfile, re
from decimal import Decimal
from lxml import etree
ns = {'table': 'urn:oasis:names:tc:opendocument:xmlns:table:1.0',
      'office': 'urn:oasis:names:tc:opendocument:xmlns:office:1.0',
      'text': 'urn:oasis:names:tc:opendocument:xmlns:text:1.0'}
O = '{%s}' % ns['office']
T = '{%s}' % ns['text']
def inline(e):
    out = e.text or ''
    for child in e:
        if child.tag == T + 'line-break':
            out += '\n'
        elif child.tag == T + 'tab':
            out += '\t'
        elif child.tag == T + 's':
            out += ' ' * int(child.get(T + 'c', '1'))
        else:
            out += inline(child)
        out += child.tail or ''
    return out
def text(cell):
    return '\n'.join(inline(p) for p in cell.findall('text:p', ns))
def seconds(h, m, s):
    return '%02d:%02d:%07.4f' % (h, m, s)
def value(cell):
    kind = cell.get(O + 'value-type')
    if kind in ('float', 'percentage', 'currency'):
        return format(Decimal(cell.get(O + 'value')), 'f')
    if kind == 'date':
        v = cell.get(O + 'date-value')
        if 'T' not in v:
            return v
        d, t = v.split('T')
        h, m, s = t.split(':')
        return d + ' ' + seconds(int(h), int(m), float(s))
    if kind == 'time':
        m = re.match(r'PT(\d+)H(\d+)M([\d.]+)S', cell.get(O + 'time-value'))
        return seconds(int(m.group(1)), int(m.group(2)), float(m.group(3)))
    if kind == 'boolean':
        return cell.get(O + 'boolean-value').upper()
    if kind is None:
        return '<null>'
    return text(cell)
root = etree.fromstring(zipfile.ZipFile(sys.argv[1]).read('content.xml'))
for row in root.iter('{%s}table-row' % ns['table']):
    cells = row.findall('table:table-cell', ns)
    print('\t'.join(value(c).replace('\n', '\\n') for c in cells))
)";
    QProcess python;
    // The script is passed on the command line and the path reaches it as sys.argv[1], so no
    // script file is needed.
    python.start(QStringLiteral("/usr/bin/python3"),
                 {QStringLiteral("-c"), QString::fromLatin1(script), path});
    // Gives the script 30 seconds; if it does not finish or fails, the checks report it and the
    // error output is shown with the exit code.
    EXPECT_TRUE(python.waitForFinished(30000));
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    // The output ends with a line end, which would otherwise add an empty row at the end of the
    // list.
    return QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
}

// Typed cells are read as their values, whatever they show, and arrive in the table as
// lxml reads them from office:value, office:date-value, office:time-value and
// office:boolean-value, times to the server's 1/10000 s; the page's decimal comma and date
// format do not change them.
TEST(OdsImport, TypedCellsArriveAsTheirValues)
{
    HARLOCK_REQUIRE_FB_SERVER();
    QTemporaryDir dir;
    const QByteArray empty = "<table:table-cell/>";
    // The shown texts are rounded or shortened on purpose of the format: 12345.6789 shows as
    // 12346, and the value with 20:30.5 shows only its date, so reading the shown text gives a
    // wrong result. Row 2 has the smallest 64-bit integer and 1899-12-30, day zero of the usual
    // spreadsheet date count, which must arrive as a date and not as NULL. Row 3 is empty but for
    // its ID, and its last cell, holding one empty paragraph, is NULL as well. Row 4 has times of
    // 0.0001 s, the smallest step the server keeps.
    const QByteArray rows =
        "<table:table-row>" + Typed("float", "1", "1") + Typed("float", "12345.6789", "12346") +
        Typed("float", "1.1754944E-38", "1.18E-38") + Typed("date", "1933-10-18", "10/18/33") +
        Typed("date", "2026-01-02T10:20:30.5", "01/02/26") +
        Typed("time", "PT10H20M30.25S", "10:20 AM") + Typed("boolean", "true", "TRUE") +
        Typed("float", "1.23456789012346E+018", "1.23E+18") + Cell(P("one") + P("two")) +
        "</table:table-row><table:table-row>" + Typed("float", "2", "2") +
        Typed("currency", "1234.5", "$1,234.50") + Typed("percentage", "0.125", "13%") +
        Typed("date", "1899-12-30", "12/30/99") + Typed("date", "1900-01-01T00:00:00", "1/1/00") +
        Typed("time", "PT23H59M59.999S", "23:59") + Typed("boolean", "false", "FALSE") +
        Typed("float", "-9223372036854775808", "-9.22E+18") + Cell(P("Line<text:line-break/>two")) +
        "</table:table-row><table:table-row>" + Typed("float", "3", "3") + empty + empty + empty +
        empty + empty + empty + empty +
        "<table:table-cell><text:p/></table:table-cell></table:table-row><table:table-row>" +
        Typed("float", "4", "4") + empty + empty + empty +
        Typed("date", "2199-12-31T23:59:59.0001", "12/31/99") +
        Typed("time", "PT00H00M00.0001S", "00:00") + empty + empty + empty + "</table:table-row>";
    QByteArray content = Content({{"Typed", rows}});
    content.replace("xmlns:office=", "xmlns:xlink=\"http://www.w3.org/1999/xlink\" xmlns:office=");
    const QString path = WriteOds(dir, content);
    test::FibTestDb t(QStringLiteral("import_ods_typed"));
    // One column for each kind of value, in the order of the sheet, so that the server does its
    // own conversion for each type.
    t.exec("create table TYPED (ID integer not null primary key, N numeric(18,4), D double "
           "precision, DT date, TS timestamp, T time, B boolean, BI bigint, S varchar(40))");
    t.tr->StartTransaction();
    TpFIBDataSet ds;
    ds.SetDatabase(t.db.get());
    ds.SetTransaction(t.tr.get());
    ds.SetSelectSQLText("select * from TYPED");
    ds.AutoUpdateOptions().UpdateTableName = "TYPED";
    ds.Open();
    TSorrel3ODS r;
    r.SetFileName(path);
    r.SetSheetName("Typed");
    r.SetDataSet(&ds);
    // The columns follow the sheet from A to I, and the select below lists them in the same order.
    // Both sides can therefore be compared by index.
    r.SetMap({"ID=A", "N=B", "D=C", "DT=D", "TS=E", "T=F", "B=G", "BI=H", "S=I"});
    // Formats that contradict the notation of the file: with the point as thousand separator, a
    // value of 1234.5 taken through these formats could turn into 12345. The typed values must not
    // pass through them.
    r.Formats().SetDecimalSeparator(',');
    r.Formats().SetThousandSeparator('.');
    r.Formats().SetShortDateFormat("dd.mm.yyyy");
    r.Formats().SetDateSeparator('.');
    r.Formats().SetLongTimeFormat("hh:nn:ss");
    r.OnNeedCommit = [&](TSorrel3&) { t.tr->CommitRetaining(); };
    r.Execute();
    // A value the server or the dataset refuses is counted as an error record and does not raise,
    // so the count has to be checked before the rows are compared.
    EXPECT_EQ(r.ErrorRecs(), 0) << r.LastErrorMessage().toStdString();
    t.tr->Commit();
    test::IscTestDb reader;
    ASSERT_TRUE(reader.attach(test::FbTestEnv::get().remote(t.path)))
        << reader.error().toStdString();
    QList<QStringList> got;
    // Ordered by ID, which rises from 1 to 4 in the sheet, so row n of the table belongs to row n
    // of the lxml output.
    ASSERT_TRUE(reader.query("select ID, N, D, DT, TS, T, B, BI, S from TYPED order by ID", &got))
        << reader.error().toStdString();
    const QStringList want = ValuesByLxml(path);
    // Both lists are indexed by row below, so they must have the same length.
    ASSERT_EQ(got.size(), want.size());
    for (int row = 0; row < got.size(); ++row) {
        const QStringList cells = want[row].split('\t');
        // The nine columns are read by index below, so a row with fewer cells ends the test here.
        ASSERT_EQ(cells.size(), 9) << want[row].toStdString();
        for (int col = 0; col < 9; ++col) {
            SCOPED_TRACE(testing::Message() << "row " << row + 1 << " column " << col + 1);
            const QString& server = got[row][col];
            QString expected = cells[col];
            // Undoes the escape the script uses to keep a row on one line.
            expected.replace("\\n", "\n");
            if (expected == "<null>") {
                // Checks for NULL itself; an empty text stored in the column would not pass.
                EXPECT_TRUE(server.isNull()) << server.toStdString();
            } else if (col == 1 || col == 2) {
                // Numbers as the server keeps them: NUMERIC(18,4) and DOUBLE PRECISION.
                const double want = expected.toDouble();
                // The tolerance is relative to the value. For 1.1754944E-38 a fixed tolerance
                // would also accept 0, and for an expected 0 this one would demand an exact 0.
                EXPECT_NEAR(server.toDouble(), want, std::abs(want) * 1e-15)
                    << server.toStdString() << " " << expected.toStdString();
            } else {
                // Everything else must match as text, including the four decimals of times and
                // timestamps and the upper case of TRUE and FALSE.
                EXPECT_EQ(server.toStdString(), expected.toStdString());
            }
        }
    }
}

} // namespace
} // namespace harlock
