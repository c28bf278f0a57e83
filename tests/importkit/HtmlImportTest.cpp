// The tables of an HTML page and their import: pages written by the test (nested tables,
// rendered cell text, scripts, encodings, leading no-break spaces), a page written by
// LibreOffice Calc compared cell by cell, and the import component's rows.
#include "foundation/charsets/Charsets.h"
#include "foundation/storing/IniFiles.h"
#include "importkit/readers/Sorrel3HTML.h"
#include "tests/importkit/ZipBuild.h"
#include "tests/support/SofficeConvert.h"

#include <QDir>
#include <QStringEncoder>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using namespace sorrel;
using testsupport::TSofficeConvert;
using testsupport::TSofficeJob;

// Tables as "cell|cell; row" parted by " || " (tab, CR and LF shown).
std::string Dump(THTMLFile& file)
{
    QStringList tables;
    for (const THTMLTable& t : file.Tables()) {
        QStringList rows;
        for (const THTMLRow& r : t.Rows) {
            QStringList cells;
            for (const THTMLCell& c : r.Cells) {
                // Works on a copy, so the replacements that make control characters visible leave
                // the table itself unchanged.
                QString v = c.Text;
                v.replace('\t', "\\t").replace('\r', "\\r").replace('\n', "\\n");
                cells << v;
            }
            rows << cells.join('|');
        }
        tables << rows.join("; ");
    }
    return tables.join(" || ").toStdString();
}

// Loads the page from memory, so its encoding has to be found from the bytes themselves: a
// byte-order mark, a declared charset or neither.
std::string DumpBytes(const QByteArray& page)
{
    THTMLFile file;
    file.LoadFromBytes(page);
    return Dump(file);
}

// Whether QStringEncoder knows windows-1251 depends on how Qt was built, hence the check and the
// mapping by hand behind it.
QByteArray Cp1251(const QString& text)
{
    QStringEncoder encoder("windows-1251");
    if (encoder.isValid())
        return encoder.encode(text);
    // Only the letters the cases use.
    QByteArray out;
    // The letters U+0410 to U+044F lie in one unbroken run at 0xC0 to 0xFF in windows-1251: U+0418
    // becomes 0xC0 + 8 = 0xC8. Other characters are cut to one byte, which is right for ASCII.
    for (QChar c : text)
        out += c.unicode() >= 0x0410 && c.unicode() <= 0x044F ? char(0xC0 + (c.unicode() - 0x0410))
                                                              : char(c.unicode());
    return out;
}

TEST(HtmlReader, TablesAndCellText)
{
    const QString ivan = QString::fromUtf8("Иван");
    struct Case {
        const char* name;
        QByteArray page;
        const char* want;
    };
    // A nested table appears twice: as text in the outer cell, with tabs between cells and LF
    // between rows, and again as a table after the outer one. The ANSI case works because the
    // bytes C8 E2 E0 ED of the name are not valid UTF-8: C8 must be followed by a continuation
    // byte and E2 is none.
    const Case cases[] = {
        {"nested tables follow their outer one, whose cell holds their text",
         "<table><tr><td>a</td><td><table><tr><td>n1</td><td>n2</td></tr><tr><td>n3</td></tr></"
         "table></td></tr>"
         "<tr><td>b</td></tr></table><table><tr><th>last</th></tr></table>",
         "a|n1\\tn2\\nn3; b || n1|n2; n3 || last"},
        {"rows in head, body and foot",
         "<table><thead><tr><th>h</th></tr></thead><tbody><tr><td>b</td></tr></"
         "tbody><tfoot><tr><td>f</td></tr></tfoot>"
         "</table>",
         "h; b; f"},
        {"white space collapses, breaks and blocks end lines with LF, as ODT and DOCX paragraphs",
         "<table><tr><td>  a \n\t b  </td><td>x<br>y<br><br>z</td><td><p>p1</p><p>p2</p>tail</td>"
         "<td><b>bo</b><i>ld</i> <span>s</span></td></tr></table>",
         "a b|x\\ny\\n\\nz|p1\\np2\\ntail|bold s"},
        {"preformatted text as it is: its CR LF, LF, tabs and blanks",
         "<table><tr><td><pre>a\r\n b\n\tc  d</pre></td><td>x<pre>p</pre>y</td></tr></table>",
         "a\\r\\n b\\n\\tc  d|x\\np\\ny"},
        {"scripts, styles and templates are no text",
         "<html><head><script>var t = '<table><tr><td>no</td></tr></table>';</script></head>"
         "<body "
         "onload=\"x()\"><table><tr><td>a<script>document.write('s')</script><style>p{}</style>"
         "<noscript>n</noscript><template>t</template>b</td></tr></table></body></html>",
         "ab"},
        {"a page without charset in UTF-8",
         "<table><tr><td>" + ivan.toUtf8() + "</td></tr></table>", "Иван"},
        {"a page without charset in the ANSI page",
         "<table><tr><td>" + Cp1251(ivan) + "</td></tr></table>", "Иван"},
        {"a page declaring its charset",
         "<html><head><meta charset=\"windows-1251\"></head><body><table><tr><td>" + Cp1251(ivan) +
             "</td></tr></table></body></html>",
         "Иван"},
        {"a page with a byte-order mark",
         QByteArray("\xFF\xFE", 2) +
             [&] {
                 const QString page = "<table><tr><td>" + ivan + "</td></tr></table>";
                 // The size is given in bytes, two for each UTF-16 unit, and QByteArray copies
                 // them before the local string goes away. utf16() has the byte order of the
                 // machine, so the FF FE mark in front fits a little-endian one.
                 return QByteArray(reinterpret_cast<const char*>(page.utf16()), page.size() * 2);
             }(),
         "Иван"},
        {"no tables", "<p>text</p>", ""},
    };
    // The case without a charset is read with the system code page, so the page is fixed at 1251
    // for the loop and put back afterwards. A failed EXPECT does not leave the loop, so the
    // restoring line is still reached.
    const int page = GetSystemCodePage();
    SetSystemCodePage(1251);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(DumpBytes(c.page), std::string(c.want));
    }
    SetSystemCodePage(page);
}

TEST(HtmlReader, ScriptsNeverRun)
{
    QTemporaryDir dir;
    // The page refers to this path from its onload handler, a script, an image and a frame. The
    // test expects the table to be read as usual and no file to appear under the path.
    const QString marker = dir.filePath("ran");
    const QString url = QUrl::fromLocalFile(marker).toString();
    const QString page = dir.filePath("p.html");
    ASSERT_TRUE(ziptest::WriteBytes(
        page, ("<html><body onload=\"fetch('" + url + "')\"><script>var f = new File([''], '" +
               marker + "'); location = '" + url + "';</script><img src=\"" + url +
               "\"><table><tr><td>x</td></tr></table>"
               "<iframe src=\"" +
               url + "\"></iframe></body></html>")
                  .toUtf8()));
    THTMLFile file;
    file.FileName = page;
    file.Load();
    EXPECT_EQ(Dump(file), "x");
    EXPECT_FALSE(QFileInfo::exists(marker));
}

TEST(HtmlReader, LeadingNoBreakSpaces)
{
    struct Case {
        QString in, want;
    };
    // The UTF-8 form of a no-break space is C2 A0, which read as windows-1251 gives the Cyrillic
    // letter В and a no-break space. That pair is dropped at the start as well as a plain no-break
    // space, so two pairs before "x" leave "x". A В without the space behind it is a real letter
    // and stays, as in "Владимир"; trailing spaces stay too.
    const Case cases[] = {
        {QString::fromUtf8("Владимир"), QString::fromUtf8("Владимир")},
        {QString::fromUtf8("В"), QString::fromUtf8("В")},
        {QString::fromUtf8("\u00a0\u00a0x"), "x"},
        {QString::fromUtf8("В\u00a0В\u00a0x"), "x"},
        {QString::fromUtf8("Вx"), QString::fromUtf8("Вx")},
        {QString::fromUtf8("a\u00a0"), QString::fromUtf8("a\u00a0")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(StripLeadingNoBreakSpaces(c.in), c.want) << c.in.toStdString();
}

// Rows collects what the handler was given, and Error holds the text of an exception that ended
// the import, or stays empty.
struct TRun {
    QStringList Rows;
    QString Error;
};

// Expects a reader with file, table and map already set. The user-defined destination sends the
// rows to the handler below, which joins their values in item order.
TRun RunImport(TSorrel3HTML& r)
{
    TRun out;
    r.SetImportDestination(qidUserDefined);
    r.OnUserDefinedImport = [&out](TSorrel3& s, TSorrelRow& row) {
        QStringList cells;
        for (int i = 0; i < row.Count(); ++i)
            cells << row.Items(i).Value;
        out.Rows << (s.RowIsEmpty() ? QStringLiteral("<empty>") : cells.join('|'));
    };
    try {
        r.Execute();
    } catch (const std::exception& e) {
        out.Error = QString::fromUtf8(e.what());
    }
    return out;
}

TEST(HtmlImport, RowsOfTheNumberedTable)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("p.html");
    // The third row of text checks the stripping within an import: "&nbsp;Владимир" becomes
    // "Владимир" and "В&nbsp;b" becomes "b". The last row lacks the second cell.
    ASSERT_TRUE(ziptest::WriteBytes(
        path, QString::fromUtf8("<table><tr><td>x</td></tr></table><table>"
                                "<tr><td>A</td><td>B</td></tr>"
                                "<tr><td>&nbsp;Владимир</td><td>В&nbsp;b</td></tr>"
                                "<tr><td>c</td></tr></table>")
                  .toUtf8()));
    struct Case {
        const char* name;
        int table;
        int skip;
        QStringList map;
        QStringList want;
        QString error;
    };
    // Numbers count from one, so table 3 is reported as index 2 and cell 0 as -1. Skipping two of
    // the three rows leaves "c|", whose missing second cell is an empty value.
    const Case cases[] = {
        {"every row", 2, 0, {"A=1", "B=2"}, {"A|B", QString::fromUtf8("Владимир|b"), "c|"}, ""},
        {"a skipped row", 2, 2, {"A=1", "B=2"}, {"c|"}, ""},
        {"no table chosen", 0, 0, {"A=1"}, {}, ""},
        {"a table that is not there", 3, 0, {"A=1"}, {}, "List index out of bounds (2)"},
        {"a cell number below one", 1, 0, {"A=0"}, {}, "List index out of bounds (-1)"},
        {"a cell number that is no number", 1, 0, {"A=x"}, {}, "'x' is not a valid integer value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TSorrel3HTML r;
        r.SetFileName(path);
        r.SetTableNumber(c.table);
        r.SetSkipFirstRows(c.skip);
        r.SetMap(c.map);
        const TRun run = RunImport(r);
        EXPECT_EQ(run.Error, c.error);
        EXPECT_EQ(run.Rows, c.want);
    }
    TSorrel3HTML r;
    r.SetSkipFirstRows(4);
    TMemIniFile ini(dir.filePath("h.ini"));
    r.SaveConfiguration(ini);
    // The default of -1 makes a missing key fail the test. Section and key are spelled out because
    // stored configurations depend on these names.
    EXPECT_EQ(ini.ReadInteger("HTML_OPTIONS", "SkipLines", -1), 4);
}

// Calc's HTML export of a sheet.
TEST(HtmlSoffice, PageWrittenByCalcReadsCellByCell)
{
    if (!TSofficeConvert::Available())
        GTEST_SKIP() << "soffice is not on PATH";
    QTemporaryDir dir;
    const QString csv = dir.filePath("sheet.csv");
    // The sheet holds what HTML could lose: two blanks in a row, an empty first cell and a line
    // break within a quoted cell.
    ASSERT_TRUE(
        ziptest::WriteBytes(csv, QString::fromUtf8("a,\"b  c\",Иван\n,2,\"x\ny\"\n").toUtf8()));
    // The import filter is named together with its options, because a CSV file does not state its
    // own format. 44 and 34 are the character codes of the comma and the double quote used in the
    // text above.
    std::vector<TSofficeJob> jobs{
        {csv, QStringLiteral("Text - txt - csv (StarCalc):44,34,76,1"), QString()}};
    QString error;
    ASSERT_TRUE(TSofficeConvert::Convert(jobs, "html:HTML (StarCalc)", dir.filePath("out"), error))
        << error.toStdString();
    // Checked before loading, so a conversion without a result stops here and not as a confusing
    // read error.
    ASSERT_FALSE(jobs[0].Output.isEmpty());
    THTMLFile file;
    file.FileName = jobs[0].Output;
    file.Load();
    // The two blanks in "b  c" have collapsed to one, as they do in rendered HTML, while the empty
    // cell keeps its place and the line break comes back as LF.
    EXPECT_EQ(Dump(file), "a|b c|Иван; |2|x\\ny");
}

} // namespace
} // namespace harlock
