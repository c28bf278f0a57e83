// The modal report preview: pages prepared by the caller are shown as they are, a report
// without them is prepared once; a nil report opens nothing.
#include "reports/BaseReportToolF.h"
#include "reports/BaseReportViewerF.h"
#include "reports/engine/frxDocument.h"
#include "tests/reports/PdfText.h"
#include "widgets/print/PrintPreview.h"

#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// The memo holds an expression, so only a real preparation can turn its text into "Fresh 2"; the
// unprepared document still reads "Fresh [1+1]".
const char* const TitleReport = R"(<TfrxReport><TfrxReportPage Name="Page1">
  <TfrxReportTitle Name="RT" Height="20"><TfrxMemoView Name="T" Width="300" Height="20" Text="Fresh [1+1]"/></TfrxReportTitle>
</TfrxReportPage></TfrxReport>)";

// The report's own preview settings are the same after the window as before it.
TEST(ReportViewer, TheReportLeavesThePreviewAsItCame)
{
    TfrxReport report;
    report.LoadFromBytes(R"(<TfrxReport PreviewOptions.Buttons="4095" PreviewOptions.Zoom="1.5"
      PreviewOptions.Maximized="True" PreviewOptions.Modal="True" PreviewOptions.AllowEdit="True">
      <TfrxReportPage Name="Page1"><TfrxReportTitle Name="RT" Height="20">
      <TfrxMemoView Name="T" Width="300" Height="20" Text="Kept"/></TfrxReportTitle></TfrxReportPage></TfrxReport>)");
    // The saved bytes serve as the snapshot of all settings. The check below proves that the
    // preview options are part of them, as otherwise equal bytes would say nothing about the
    // preview.
    const QByteArray before = report.SaveToBytes();
    ASSERT_TRUE(before.contains("PreviewOptions.Buttons=\"4095\""));
    // The runner takes the place of the modal loop: ShowReportViewer hands it the window and
    // returns once it is done.
    ReportViewerRunner = [](TfmBaseReportViewer* window) {
        ASSERT_TRUE(window->ShowReport());
        window->close();
    };
    ShowReportViewer(&report);
    ReportViewerRunner = nullptr;
    EXPECT_EQ(report.SaveToBytes(), before);
}

TEST(ReportViewer, PreparedPagesAreShownWithoutASecondPreparation)
{
    // The page is built by hand with a text that TitleReport cannot produce, so seeing it proves
    // which pages are shown.
    TfrxPreviewPages given;
    TfrxPreparedPage page;
    page.Size = QSizeF(794, 1123);
    TfrxPreparedObject text;
    text.Rect = QRectF(10, 10, 200, 20);
    text.Text = QStringLiteral("given page");
    page.Objects.push_back(text);
    given.Pages.push_back(page);

    // Both cases use the same report. With given pages the count of preparations stays 0 and the
    // text is the caller's; with nullptr it becomes 1 and [1+1] reads 2.
    struct {
        const char* Case;
        const TfrxPreviewPages* Prepared;
        QStringList Texts;
        int Preparations;
    } const cases[] = {
        {"prepared by the caller", &given, {"given page"}, 0},
        {"prepared on showing", nullptr, {"Fresh 2"}, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Case);
        TfrxReport report;
        report.LoadFromBytes(TitleReport);
        report.FileName = QStringLiteral("/tmp/Title.fr3");
        int runs = 0;
        ReportViewerRunner = [&](TfmBaseReportViewer* window) {
            // Counted before any ASSERT, because a failed ASSERT leaves only the lambda; the check
            // after ShowReportViewer then still tells whether the window opened at all.
            ++runs;
            EXPECT_EQ(window->windowTitle(), QStringLiteral("Report Viewer - [/tmp/Title.fr3]"));
            EXPECT_EQ(window->GetObjectKind(), 174);
            ASSERT_TRUE(window->ShowReport());
            EXPECT_EQ(window->Preparations(), c.Preparations);
            ASSERT_EQ(window->ShownPages().Count(), 1);
            EXPECT_EQ(window->ShownPages().PageTexts(0), c.Texts);
            EXPECT_EQ(window->Preview()->PageCount(), 1);
            EXPECT_NE(window->Preview()->Document(), nullptr);
        };
        ShowReportViewer(&report, c.Prepared);
        EXPECT_EQ(runs, 1);
    }
    // With a nil report the given pages alone must not open a window, so the runner is never
    // called and the count stays 0.
    int runs = 0;
    ReportViewerRunner = [&](TfmBaseReportViewer*) { ++runs; };
    ShowReportViewer(nullptr, &given);
    EXPECT_EQ(runs, 0);
    // The runner captured locals of this test by reference, so it is cleared before they go out of
    // scope.
    ReportViewerRunner = nullptr;
}

} // namespace

// Save as PDF writes the pages on their own paper: a landscape report gives landscape
// pages of its size with its texts, not a portrait sheet with the page shrunk onto it.
TEST(ReportViewer, SaveAsPdfKeepsThePagesPaperAndOrientation)
{
    TfrxReport report;
    report.LoadFromBytes(
        R"(<TfrxReport><TfrxReportPage Name="Page1" PaperSize="256" PaperWidth="250" PaperHeight="120" Orientation="poLandscape">
      <TfrxReportTitle Name="RT" Height="20"><TfrxMemoView Name="T" Width="300" Height="20" Text="Wide [2*3]"/></TfrxReportTitle>
      </TfrxReportPage></TfrxReport>)");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("wide.pdf"));
    // Set only when the chooser was asked with the viewer window as its parent, so the assertion
    // below covers both the call and its argument.
    bool answered = false;
    ReportViewerRunner = [&](TfmBaseReportViewer* window) {
        ASSERT_TRUE(window->ShowReport());
        // Installed before the click, since the button asks for the file name through it; the
        // returned path makes the save run without a dialog.
        ReportPdfFileChooser = [&](QWidget* parent) {
            answered = parent == window;
            return pdf;
        };
        window->buPdf->click();
        window->close();
    };
    ShowReportViewer(&report);
    ReportViewerRunner = nullptr;
    ReportPdfFileChooser = nullptr;
    ASSERT_TRUE(answered);
    const QStringList pages = test::PdfPages(pdf);
    ASSERT_EQ(pages.size(), 1);
    EXPECT_TRUE(pages[0].contains(QLatin1String("Wide 6"))) << pages[0].toStdString();
    // The paper size is read from the finished file by the external pdfinfo tool, independently of
    // the code that wrote it; without the tool the wait fails and so does the test.
    QProcess info;
    info.start(QStringLiteral("pdfinfo"), {pdf});
    ASSERT_TRUE(info.waitForFinished(30000));
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral(R"re(Page size:\s+([\d.]+) x ([\d.]+) pts)re"))
            .match(QString::fromUtf8(info.readAllStandardOutput()));
    ASSERT_TRUE(size.hasMatch());
    // pdfinfo reports points, 72 to the inch of 25.4 mm: a width of 250 mm appears as about 708.66
    // pts, and 708.66 * 25.4 / 72 gives 250 again. Half a millimetre is allowed for rounding.
    // Width before height also proves the landscape orientation.
    EXPECT_NEAR(size.captured(1).toDouble() * 25.4 / 72, 250, 0.5);
    EXPECT_NEAR(size.captured(2).toDouble() * 25.4 / 72, 120, 0.5);
}
