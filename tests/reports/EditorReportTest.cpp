/*
 * Drives the editor report from a text to PDF pages, highlighted HTML and a preview window, and
 * checks how stored report lines are rewritten. Each EditorReport test builds its own TdmFRCommon;
 * where a text matters, SetEditor comes before CreateReport, EditorHtml or Preview. PDF results
 * are read back from disk as one string per page. ReportPreviewRunner lives outside the module, so
 * the test that sets it also clears it. The StoredReportLine test needs no module and only passes
 * strings through ConvertStoredReportLine.
 */
#include "reports/BaseReportToolF.h"
#include "reports/FRCommon.h"
#include "reports/IBViewReportF.h"
#include "reports/ReportLayout.h"
#include "tests/reports/PdfText.h"

#include "widgets/print/PrintPreview.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::PdfPages;

namespace {

QString LongText(int lines)
{
    QStringList out;
    for (int i = 1; i <= lines; ++i)
        out << QStringLiteral("select %1 from RDB$DATABASE; -- line %1").arg(i);
    return out.join(QLatin1Char('\n'));
}

// Lines that fill about three A4 pages at the report's font.
constexpr int ThreePagesOfLines = 150;

TEST(EditorReport, ThreePagesCountTheirFootersAndKeepTheQuotedCaption)
{
    QTemporaryDir dir;
    TdmFRCommon module;
    module.SetCaption(QStringLiteral("Content of O'Brien's editor"));
    // The variable holds a quoted literal, with the inner quotes doubled. The printed page must
    // show the plain caption again, which is checked on the first page below.
    EXPECT_EQ(module.Variable(QStringLiteral("vSQLContentCapt")), QStringLiteral("'Content of O''Brien''s editor'"));
    module.SetEditor(LongText(ThreePagesOfLines));
    std::unique_ptr<TReportDocument> report = module.CreateReport(0);
    const QString file = dir.filePath(QStringLiteral("editor.pdf"));
    const int pages = report->WritePdf(file);
    const QStringList text = PdfPages(file);
    ASSERT_EQ(pages, 3);
    // An ASSERT, because the loop below indexes text[0] to text[2] and must not run on a shorter
    // list.
    ASSERT_EQ(text.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(text[i].contains(QStringLiteral("Page %1").arg(i + 1))) << text[i].toStdString();
        EXPECT_TRUE(text[i].contains(QStringLiteral("Date / Time:")));
        EXPECT_TRUE(text[i].contains(QStringLiteral("Database:")));
    }
    EXPECT_TRUE(text[0].contains(QStringLiteral("Content of O'Brien's editor")));
    EXPECT_TRUE(text[0].contains(QStringLiteral("line 1")));
    EXPECT_TRUE(text[2].contains(QStringLiteral("line %1").arg(ThreePagesOfLines)));

    // A second run of the same report numbers from 1 again.
    report->WritePdf(file);
    EXPECT_TRUE(PdfPages(file).value(0).contains(QStringLiteral("Page 1")));
    EXPECT_FALSE(PdfPages(file).value(0).contains(QStringLiteral("Page 4")));
}

TEST(EditorReport, PaperFollowsThePaperSizeOption)
{
    TdmFRCommon module;
    module.SetEditor(QStringLiteral("select 1 from RDB$DATABASE"));
    EXPECT_EQ(module.CreateReport(1)->Paper, QPageSize::Letter);
    EXPECT_EQ(module.CreateReport(1)->Name, QStringLiteral("frxEditorLetter"));
    EXPECT_EQ(module.CreateReport(0)->Paper, QPageSize::A4);
    // An option without a paper of its own, here 9, falls back to A4.
    EXPECT_EQ(module.CreateReport(9)->Name, QStringLiteral("frxEditorA4"));
}

TEST(EditorReport, ValuesWithoutADatabaseAndTheCountingPageNumber)
{
    TdmFRCommon module;
    EXPECT_EQ(module.GetValue(QStringLiteral("DATABASE_NAME")).toString(), QString());
    EXPECT_EQ(module.GetValue(QStringLiteral("PAGE_NUMBER")).toInt(), 1);
    // Reading PAGE_NUMBER advances it: the first read gives 1 and the next 2, so an extra read
    // before these lines would shift both values.
    EXPECT_EQ(module.GetValue(QStringLiteral("PAGE_NUMBER")).toInt(), 2);
    EXPECT_TRUE(module.GetValue(QStringLiteral("DATE_TIME")).toDateTime().isValid());
}

TEST(EditorReport, TheSameTextKeepsItsHighlightedViewAnotherRefillsIt)
{
    TdmFRCommon module;
    module.SetEditor(QStringLiteral("select 1 from RDB$DATABASE"));
    const QString first = module.EditorHtml();
    EXPECT_TRUE(first.contains(QStringLiteral("<span class=")));
    module.SetEditor(QStringLiteral("select 1 from RDB$DATABASE"));
    module.EditorHtml();
    // Two EditorHtml calls with equal text in between count as one export; only the changed text
    // below raises the count to 2.
    EXPECT_EQ(module.HtmlExports(), 1);
    module.SetEditor(QStringLiteral("select 2 from RDB$DATABASE"));
    EXPECT_TRUE(module.EditorHtml().contains(QStringLiteral("2")));
    EXPECT_EQ(module.HtmlExports(), 2);
}

TEST(EditorReport, PreviewOfABlankTextShowsNothing)
{
    int shown = 0;
    // Takes the place of showing the window, so the test can count previews and look at the pages
    // without a user.
    ReportPreviewRunner = [&](TfmBaseReportTool* window) {
        ++shown;
        EXPECT_GE(window->Preview()->PageCount(), 1);
    };
    TdmFRCommon module;
    module.SetEditor(QStringLiteral("  \n "));
    module.Preview(0, nullptr);
    EXPECT_EQ(shown, 0);
    module.SetEditor(QStringLiteral("select 1 from RDB$DATABASE"));
    module.Preview(0, nullptr);
    EXPECT_EQ(shown, 1);
    // The lambda refers to the local counter, so it must not stay installed after this test
    // returns.
    ReportPreviewRunner = nullptr;
}

// In a rebuilt element Name is written twice, the second time as UserName, SQL.text moves to
// ecSQL, and Propdata becomes PropData. A missing attribute leaves its key with nothing after the
// equals sign, not even quotes.
TEST(StoredReportLine, QueryElementsAreRebuilt)
{
    struct Case {
        const char* In;
        const char* Out;
    };
    const Case cases[] = {
        // No query element: unchanged.
        {R"(<TfrxMemoView Name="Memo1" Text="x"/>)", R"(<TfrxMemoView Name="Memo1" Text="x"/>)"},
        {"", ""},
        // A full element.
        {R"(<TfrxFIBQuery Name="Q1" SQL.text="select * from T" Database="DB1" Propdata="0102"/>)",
         R"(<TfrxFIBQuery Tag="5" Name="Q1" UserName="Q1" CloseDataSource="True" ecSQL="select * from T" Database="DB1" PropData="0102"/>)"},
        // Other attributes are dropped, missing ones are empty.
        {R"(<TfrxFIBQuery Left="8" Name="Q2" Top="4"/>)",
         R"(<TfrxFIBQuery Tag="5" Name="Q2" UserName="Q2" CloseDataSource="True" ecSQL= Database= PropData=/>)"},
        // Text around the element is lost.
        {R"(  <Page><TfrxFIBQuery Name="Q3" Database="D"/> tail)",
         R"(<TfrxFIBQuery Tag="5" Name="Q3" UserName="Q3" CloseDataSource="True" ecSQL= Database="D" PropData=/>)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ConvertStoredReportLine(QString::fromUtf8(c.In)).toStdString(), c.Out) << c.In;
}

} // namespace
