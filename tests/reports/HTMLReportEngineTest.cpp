/*
 * Drives the HTML report engine without a database and checks its text helpers, element writer,
 * file naming, style sheet, page frames, run control and DDL highlighting. A fake report overrides
 * WriteReport with a main index, a Tables index and one page per name, so Execute goes through a
 * full run on a plain list of strings. Larger outputs are compared with golden files, while the
 * cases that matter singly are spelled out as expectations. Pages are written into temporary
 * folders that go when the test ends.
 */
#include "reports/HTMLReport.h"
#include "shell/HTMLReportCSS.h"
#include "tests/reports/ReportTestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <stdexcept>

using namespace harlock;
using harlock::test::ExpectGolden;
using harlock::test::ReadAll;

namespace {

using E = THTMLReportEnums;

// A report of fixed pages: a main index, one section of the given names.
class FakeReport : public THTMLReport {
public:
    // One page is written per entry, in list order; FailAt is an index into this list.
    QStringList Names;
    // The loop index never equals -1, so by default no failure is raised.
    int FailAt = -1;
    using THTMLReport::GetObjectFileName;
    using THTMLReport::WriteDDL;
    using THTMLReport::WritePage;

protected:
    // Names are registered before any page is written, because the Tables index passes the first
    // object's page as a link before its body runs, and GetObjectPage gives an empty string for a
    // name that is not registered.
    void WriteReport() override
    {
        for (const QString& name : Names)
            GetObjectFileName(E::moTable, name);
        WritePage(GetFolder() + "Index.html", "Main", "HTMLReport.css", "Main", "Index.html",
                  "Index.html", "Tables/Index.html", "Images/",
                  [](THTMLWriter& w, int) { w.WriteSectionEntry(1, "Tables", "Tables"); }, -1);
        // The section's folder has to exist before its index and object pages are written into it.
        QDir().mkpath(GetFolder() + "Tables");
        // Links are relative to Tables/, hence the "../" on the style sheet, the main index and
        // the images. Names.value(0) yields an empty string for an empty list, where Names[0]
        // would be out of range.
        WritePage(GetFolder() + "Tables/Index.html", "Tables", "../HTMLReport.css", "Tables",
                  "../Index.html", "../Index.html", GetObjectPage(E::moTable, Names.value(0)),
                  "../Images/",
                  [this](THTMLWriter& w, int) {
                      // Object pages are written from inside the section page's body, so the
                      // section page is still unfinished during the whole loop. An exception here
                      // therefore cuts short the section page as well.
                      for (int i = 0; i < Names.size(); ++i) {
                          // The throw comes before DoProgress: with FailAt 1 and names A, B, C,
                          // only A has been reported.
                          if (i == FailAt)
                              throw std::runtime_error("model failure");
                          DoProgress(Names[i]);
                          WritePage(GetFolder() + "Tables/" + GetObjectPage(E::moTable, Names[i]),
                                    Names[i], "../HTMLReport.css", Names[i], "Index.html",
                                    "../Index.html", "Index.html", "../Images/", {}, i);
                          // The link follows the object's own page, so the section never links to
                          // a page that was not reached.
                          w.WriteLinkCell(GetObjectPage(E::moTable, Names[i]), Names[i]);
                      }
                  },
                  -1);
    }
};

} // namespace

TEST(HTMLReportText, HelpersGolden)
{
    // The names bring doubled and leading blanks, characters Windows forbids in file names, line
    // breaks, markup, link-sensitive signs, names made only of dots or stars, and non-ASCII
    // letters.
    const QStringList inputs = {
        "ORDERS",        "MY  TABLE",   " LEADING",     "a\"b*c/d:e<f>g?h[i\\j]k", "__x",
        "it's|piped",    "line\r\nfeed", "hash#tag",     "<b>&amp; \"q\"",          "100%",
        "..",            "***",          "tab\there",    "Ünïcödé name"};
    QByteArray out;
    // Brackets around input and output make leading and trailing blanks visible in the golden
    // file.
    for (const QString& s : inputs) {
        out += "input [" + s.toUtf8() + "]\n";
        out += "  MakeFileName [" + MakeFileName(s).toUtf8() + "]\n";
        out += "  MakePathPart [" + MakePathPart(s).toUtf8() + "]\n";
        out += "  EscapeText   [" + EscapeText(s).toUtf8() + "]\n";
        out += "  EscapeHash   [" + EscapeHash(s).toUtf8() + "]\n";
        out += "  MakeHref     [" + MakeHref(s).toUtf8() + "]\n";
        out += "  Comment      [" + CommentToHTML(s).toUtf8() + "]\n";
    }
    ExpectGolden("helpers.txt", out);
    // The cases that must never change, spelled out.
    EXPECT_EQ(MakeFileName("MY  TABLE"), "MY_TABLE");
    // A leading blank is dropped, while the run of two inside "MY  TABLE" becomes a single
    // underscore.
    EXPECT_EQ(MakeFileName(" LEADING"), "LEADING");
    // Slashes turn into underscores but dots stay, so the result is one file name and no longer
    // climbs a folder.
    EXPECT_EQ(MakeFileName("a/../b"), "a_.._b");
    // Unlike MakeFileName, this helper keeps blanks and puts one in place of the quote and the
    // bar.
    EXPECT_EQ(MakePathPart("it's|piped"), "it s piped");
    // A bare "#" in a link would start the fragment and cut the file name there.
    EXPECT_EQ(EscapeHash("a#b"), "a%23b");
    EXPECT_EQ(EscapeText("<a b>"), "&lt;a&nbsp;b&gt;");
}

TEST(HTMLReportText, ObjectTypeNamesRoundTrip)
{
    EXPECT_EQ(HTMLReportObjectTypeCount, 111);
    // These pinned ordinals break the test when an enumerator is inserted before one of them or
    // moved.
    const std::pair<THTMLReportObjectType, int> ordinals[] = {
        {E::moDomain, 0},    {E::moRole, 11},       {E::moDDLTrigger, 23}, {E::moBlobFilter, 28},
        {E::moUnknown, 31},  {E::moPackage, 32},    {E::moEmbUser, 105},   {E::moCollation, 106},
        {E::moSqlFunction, 107}};
    for (const auto& [kind, ordinal] : ordinals) {
        EXPECT_EQ(int(kind), ordinal);
        // Starting from moUnknown exposes a lookup that reports success without setting its
        // result, for every listed kind but moUnknown itself.
        THTMLReportObjectType back = E::moUnknown;
        ASSERT_TRUE(HTMLReportObjectTypeFromName(HTMLReportObjectTypeName(kind), back));
        EXPECT_EQ(back, kind);
    }
    THTMLReportObjectType kind;
    EXPECT_FALSE(HTMLReportObjectTypeFromName("moNothing", kind));
}

TEST(HTMLWriter, ElementWritersGolden)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    THTMLWriter w(&buffer);
    // The calls run in this order on one writer, so the cells land inside the open table and row.
    // In the last entry the "e" is a separate literal, because "\x9fe" would be read as one hex
    // escape.
    const std::vector<std::pair<const char*, std::function<void()>>> calls = {
        {"BeginTable 90%", [&] { w.BeginTable("90%"); }},
        {"BeginTable", [&] { w.BeginTable(); }},
        {"WriteHeaderCell", [&] { w.WriteHeaderCell("10%", "Name <x>"); }},
        {"WriteHeaderCell no width", [&] { w.WriteHeaderCell({}, "Type"); }},
        {"BeginRow", [&] { w.BeginRow(); }},
        {"WriteTextCell", [&] { w.WriteTextCell("a & <b>"); }},
        {"WriteTextCell empty", [&] { w.WriteTextCell({}); }},
        {"WriteTextCell NUL", [&] { w.WriteTextCell(QString(QChar(0))); }},
        {"WriteTextCell right", [&] { w.WriteTextCell("7", "right"); }},
        {"WriteCommentCell", [&] { w.WriteCommentCell("one\r\ntwo <script>"); }},
        {"WriteCheckCell on", [&] { w.WriteCheckCell(true, "../"); }},
        {"WriteCheckCell off", [&] { w.WriteCheckCell(false, "../"); }},
        {"WriteLinkCell", [&] { w.WriteLinkCell("A#1.html", "A #1"); }},
        {"WriteLinkCell no page", [&] { w.WriteLinkCell({}, "GONE"); }},
        {"WriteFolderLinkCell", [&] { w.WriteFolderLinkCell("../Tables", "it's.html", "it's"); }},
        {"WriteFolderLinkCell slash", [&] { w.WriteFolderLinkCell("../Tables/", "T&C.html", "T&C"); }},
        {"EndRow", [&] { w.EndRow(); }},
        {"EndTable", [&] { w.EndTable(); }},
        {"WriteLink", [&] { w.WriteLink("a\\b#c%d.html", "<i>x</i>"); }},
        {"BeginParagraph", [&] { w.BeginParagraph("Base"); }},
        {"WriteSpace", [&] { w.WriteSpace(); }},
        {"EndParagraph", [&] { w.EndParagraph(); }},
        {"WriteNewLine", [&] { w.WriteNewLine(); }},
        {"WriteImage", [&] { w.WriteImage("../Images/PK.bmp"); }},
        {"WriteHeading", [&] { w.WriteHeading("Fields & <keys>"); }},
        {"WriteEmptyParagraph", [&] { w.WriteEmptyParagraph(); }},
        {"WriteBaseParagraph", [&] { w.WriteBaseParagraph("There are no triggers for table \"T\""); }},
        {"WriteSectionEntry 0", [&] { w.WriteSectionEntry(0, "Roles", "Roles"); }},
        {"WriteSectionEntry 3", [&] { w.WriteSectionEntry(3, "Foreign Keys", "Foreign Keys"); }},
        {"WriteText UTF-8", [&] { w.WriteText(QString::fromUtf8("Größe")); }},
        {"WriteNarrowText", [&] { w.WriteNarrowText(QByteArray("Gr\xc3\xb6\xc3\x9f") + "e"); }},
    };
    for (const auto& [label, call] : calls) {
        // The label goes through the same writer, which keeps it in step with the output of its
        // call.
        w.WriteText(QStringLiteral("\n== %1\n").arg(QLatin1String(label)));
        call();
    }
    ExpectGolden("writers.html", buffer.data());
}

TEST(HTMLReportNames, DuplicatesAndFoldedNames)
{
    FakeReport report;
    // Each row gives a kind and name, then the expected file name. One report serves all rows, so
    // order matters: "Orders" is taken first, "ORDERS" differs only in case and gets 1, "orders"
    // gets 2.
    const std::pair<THTMLReportObjectType, const char*> cases[][2] = {
        {{E::moTable, "Orders"}, {E::moTable, "Orders"}},
        {{E::moTable, "ORDERS"}, {E::moTable, "ORDERS1"}},
        {{E::moTable, "orders"}, {E::moTable, "orders2"}},
        {{E::moTable, "Orders"}, {E::moTable, "Orders"}}, // registered once
        {{E::moView, "ORDERS"}, {E::moView, "ORDERS"}},   // another kind, another folder
        {{E::moTable, "A'B"}, {E::moTable, "A B"}},
        {{E::moTable, "A|B"}, {E::moTable, "A B1"}},      // the same page name after MakePathPart
        {{E::moTable, "A B"}, {E::moTable, "A_B"}},
        {{E::moTable, "***"}, {E::moTable, "_"}},
        {{E::moTable, "../../etc/passwd"}, {E::moTable, "___.._etc_passwd"}},
        {{E::moTable, ".."}, {E::moTable, "__"}},
    };
    QByteArray out;
    for (const auto& c : cases) {
        const QString file = report.GetObjectFileName(c[0].first, QString::fromUtf8(c[0].second));
        out += QByteArray(c[0].second) + " -> " + file.toUtf8() + "\n";
        EXPECT_EQ(file, QString::fromUtf8(c[1].second)) << c[0].second;
    }
    ExpectGolden("names.txt", out);
    EXPECT_EQ(report.GetObjectPage(E::moTable, "ORDERS"), "ORDERS1.html");
    // Looking up a page does not register the name, so the count below is not affected.
    EXPECT_EQ(report.GetObjectPage(E::moTable, "never"), QString());
    // Eleven rows with "Orders" as a table given twice leave ten entries.
    EXPECT_EQ(report.ObjectFiles.Count(), 10);
}

TEST(HTMLReportStyleSheet, DefaultSheetWritten)
{
    QStringList sheet;
    // If the fill appended instead of replacing, this line would remain in the list.
    sheet << "stale";
    FillDefaultReportStyleSheet(sheet);
    QStringList again = sheet;
    FillDefaultReportStyleSheet(again);
    EXPECT_EQ(again, sheet); // cleared first
    EXPECT_EQ(sheet.first(), "body");
    EXPECT_EQ(sheet.last(), "        }");
    // The last rule takes four lines, from its selector to the closing brace.
    EXPECT_EQ(sheet[sheet.size() - 4], "a:hover");
    const QString text = sheet.join('\n');
    EXPECT_EQ(text.count('{'), text.count('}')) << "every rule is closed";
    ExpectGolden("HTMLReport.css", sheet.join("\r\n").toUtf8());

    QTemporaryDir dir;
    FakeReport report;
    report.Folder = dir.path() + "/deep/er/report"; // missing parents, no delimiter
    // With no names the run still writes both index pages, the style sheet and the images.
    report.Execute();
    // Execute itself adds the missing delimiter, which the string concatenations below rely on.
    EXPECT_TRUE(report.Folder.endsWith('/'));
    EXPECT_EQ(ReadAll(report.Folder + "HTMLReport.css"), sheet.join("\r\n").toUtf8());
    // "BM" is the signature at the start of a Windows bitmap file.
    for (const char* image : {"GoPrev.bmp", "GoIndex.bmp", "GoNext.bmp", "Yes.bmp", "PK.bmp", "FK.bmp"})
        EXPECT_TRUE(ReadAll(report.Folder + "Images/" + image).startsWith("BM")) << image;
}

TEST(HTMLReportFrame, PagesGolden)
{
    QTemporaryDir dir;
    FakeReport report;
    report.Folder = dir.path();
    // Header and footer both carry markup, and the golden pages record how each of them comes out.
    report.Header = "Head <script>x</script> & co";
    report.Footer = "<b>Footer</b> markup";
    report.Names = {"CUSTOMER", "Or\"ders #1"};
    report.Execute();
    EXPECT_FALSE(report.Aborted);
    ExpectGolden("frame-section.html", ReadAll(report.GetFolder() + "Tables/Index.html"));
    // The quote and "#" make the file name differ from the object name, so the page is found
    // through GetObjectPage.
    ExpectGolden("frame-object.html",
                 ReadAll(report.GetFolder() + "Tables/" +
                         report.GetObjectPage(E::moTable, "Or\"ders #1")));
}

TEST(HTMLReportFrame, PageWithoutDelimiterGetsItsName)
{
    QTemporaryDir dir;
    FakeReport report;
    report.Folder = dir.path();
    report.Execute();
    // The current directory belongs to the whole process, so it is put back right after the one
    // call that needs it.
    const QString keep = QDir::currentPath();
    QDir::setCurrent(dir.path());
    // A page name without a folder is resolved against the current directory, and its colon
    // becomes a blank.
    report.WritePage("Loose:Page.html", "t", "s", "h", "p", "i", "n", "", {}, 0);
    QDir::setCurrent(keep);
    EXPECT_TRUE(QFile::exists(dir.path() + "/Loose Page.html"));
}

TEST(HTMLReportRun, AbortFailureAndOpening)
{
    // AbortAt counts progress calls from 0 and FailAt counts names from 0, with -1 for neither.
    // Opened and Progress are the expected numbers of handler calls.
    struct Case {
        const char* Label;
        int AbortAt;
        int FailAt;
        bool Aborted;
        bool Throws;
        int Opened;
        int Progress;
    };
    // With AbortAt 1 the first call compares 0 and goes on, the second compares 1 and aborts, so
    // two calls are counted. FailAt 1 throws before B is reported, which leaves one.
    const Case cases[] = {
        {"complete", -1, -1, false, false, 1, 3},
        {"abort first object", 0, -1, true, false, 0, 1},
        {"abort in the middle", 1, -1, true, false, 0, 2},
        {"model failure", -1, 1, false, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Label);
        QTemporaryDir dir;
        FakeReport report;
        report.Folder = dir.path();
        report.Names = {"A", "B", "C"};
        report.OpenReport = true;
        report.FailAt = c.FailAt;
        int progress = 0, after = 0, opened = 0;
        // The comparison uses the count before it is raised, so the first call is number 0.
        report.OnProgress = [&](THTMLReport*, const QString&, bool& abort) {
            abort = progress++ == c.AbortAt;
        };
        report.OnAfterExecute = [&](THTMLReport*) { ++after; };
        report.OnOpenPage = [&](const QString& page) {
            ++opened;
            EXPECT_EQ(page, report.GetFolder() + "Index.html");
        };
        // A model failure leaves Execute as an exception, whereas an abort is absorbed there and
        // shows only in Aborted.
        if (c.Throws)
            EXPECT_THROW(report.Execute(), std::runtime_error);
        else
            EXPECT_NO_THROW(report.Execute());
        EXPECT_EQ(report.Aborted, c.Aborted);
        EXPECT_EQ(report.Failed(), c.Throws);
        EXPECT_EQ(opened, c.Opened);
        // The closing handler runs after an abort too, but not after a failure.
        EXPECT_EQ(after, c.Throws ? 0 : 1);
        EXPECT_EQ(progress, c.Progress);
        if (c.Aborted) {
            // The section page under way is cut short, without its footer.
            const QByteArray section = ReadAll(report.GetFolder() + "Tables/Index.html");
            EXPECT_FALSE(section.contains("</HTML>"));
            // A later page raises at once.
            EXPECT_THROW(report.WritePage(report.GetFolder() + "x.html", "", "", "", "", "", "",
                                          "", {}, 0),
                         HTMLReportException);
        }
    }
}

TEST(HTMLReportDDL, HighlightedDefinition)
{
    FakeReport report;
    report.DDLFontSize = 2;
    // The word "body" appears as a quoted name and as a tag inside a comment, so the checks can
    // tell kept text from markup.
    const QString html = report.HighlightDDL(
        "CREATE TABLE \"body\" (\r\n  ID INTEGER, -- <body> note\r\n  S VARCHAR(5) DEFAULT 'a&b'\r\n);");
    EXPECT_TRUE(html.startsWith("<STYLE"));
    EXPECT_FALSE(html.contains("font: "));
    // This holds only if the fragment has no body element of its own and the tag in the comment
    // was escaped.
    EXPECT_FALSE(html.contains("<body"));
    EXPECT_TRUE(html.contains("<span class=\"s0\">"));
    EXPECT_TRUE(html.endsWith("</span>"));
    EXPECT_TRUE(html.contains("&quot;body&quot;"));      // the word stays in the text
    EXPECT_TRUE(html.contains("&lt;body&gt; note"));     // escaped, not markup
    EXPECT_TRUE(html.contains("a&amp;b"));
    EXPECT_TRUE(html.contains("<span class=\"s3\">CREATE</span>")); // keyword style
    EXPECT_TRUE(html.contains("font-weight: bold"));

    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    THTMLWriter w(&buffer);
    report.WriteDDL(w, "SELECT 1 FROM RDB$DATABASE");
    ExpectGolden("ddl-block.html", buffer.data());
}
