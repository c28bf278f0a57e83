/*
 * Tests the page layout, macros, page navigation, page selection and PDF output of the print
 * preview against a diagram made of rectangles. The fixture ties the preview to a fake diagram, to
 * options and to fixed printer metrics that a test can change. Changes to these take effect
 * through UpdatePageControls, so the tests call it again before they read the layout. Sizes in the
 * expectations are screen pixels at 96 dpi unless they describe the printer itself.
 */
#include "querybuilder/BaseQBPrintPreviewF.h"

#include "shell/dialogs/BasePrintOptionsF.h"

#include <QFile>
#include <QPainter>
#include <QPrinter>
#include <QProcess>
#include <QSpinBox>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// A diagram of rectangles; parts report whether a rectangle lies in them.
class TFakeDiagram : public TQBDiagramSource {
public:
    QSize Extent{500, 500};
    QList<QRect> Boxes;
    QFont BoxFont() const override { return QFont(QStringLiteral("DejaVu Sans"), 9); }
    QSize GetDiagramExtent() override { return Extent; }
    bool DrawDiagramPart(QPainter& painter, int x, int y, int w, int h) override
    {
        bool hit = false;
        for (const QRect& box : Boxes) {
            // Drawing is relative to the part's corner, while the hit test below stays in diagram
            // coordinates. Boxes outside the part are drawn too but do not count as a hit.
            painter.drawRect(box.translated(-x, -y));
            hit = hit || box.intersects(QRect(x, y, w, h));
        }
        return hit;
    }
};

// A 600 dpi printer with an 8 x 11 inch printable area; the screen has 96 dpi.
TQBPrinterMetrics Metrics600() { return {QSize(4800, 6600), QSize(600, 600), QPoint(0, 0)}; }

struct PreviewTest : ::testing::Test {
    void SetUp() override
    {
        preview.Query = &diagram;
        preview.Options = &options;
        // The function reads the member when it is called, so a test can alter metrics after SetUp
        // and see it at the next update.
        preview.Metrics = [this] { return metrics; };
        preview.ScreenDpi = QSize(96, 96);
        preview.OnError = [this](const QString& text) { errors << text; };
        options.FooterText.clear();
    }
    // The diagram that fills exactly the pages across and down, with boxes on the pages listed.
    void Pages(int across, int down, const QList<int>& filled)
    {
        // The page size has to be known before the extent can be a multiple of it; the second
        // update then counts the pages for that extent.
        preview.UpdatePageControls();
        const QSize page = preview.PageSize;
        diagram.Extent = QSize(across * page.width(), down * page.height());
        diagram.Boxes.clear();
        for (int n : filled) {
            // Pages are numbered from 1, row by row: with 2 across, page 4 gives column 3 % 2 = 1
            // and row 3 / 2 = 1. The inset of 20 keeps the box clear of the neighbouring pages.
            const int column = (n - 1) % across;
            const int row = (n - 1) / across;
            diagram.Boxes << QRect(column * page.width() + 20, row * page.height() + 20, 50, 40);
        }
        preview.UpdatePageControls();
    }

    // Members are destroyed in reverse order, so the preview goes before the diagram and options
    // it points to.
    TFakeDiagram diagram;
    TPrintOptions options;
    TQBPrinterMetrics metrics = Metrics600();
    TfmBaseQBPrintPreview preview;
    QStringList errors;
};

} // namespace

TEST_F(PreviewTest, PageLayout)
{
    preview.UpdatePageControls();
    // 10 mm at 600 dpi are 236 printer pixels, 37 screen pixels, plus one.
    EXPECT_EQ(preview.PaperSize, QSize(768, 1056));
    EXPECT_EQ(preview.PrinterRect, QRect(0, 0, 4800, 6600));
    EXPECT_EQ(preview.LeftEdge, 38);
    EXPECT_EQ(preview.RightEdge, 38);
    EXPECT_EQ(preview.TopEdge, 38);
    const QSize page = preview.PageSize;
    // The paper is 4800 * 96 / 600 = 768 by 6600 * 96 / 600 = 1056 pixels; less two edges of 38
    // each way, the page is 692 by 980.
    EXPECT_EQ(page, QSize(768 - 76, 1056 - 76));
    EXPECT_EQ(preview.GetPageCount(), 1);

    // Page counts round up: an extent of exactly one page takes one, while 2 * 692 + 1 = 1385
    // pixels take three across.
    struct Case {
        QSize extent;
        int across;
        int down;
    } cases[] = {
        {QSize(500, 500), 1, 1},
        {QSize(page.width(), page.height()), 1, 1},
        {QSize(2 * page.width() + 1, 10), 3, 1},
        {QSize(10, page.height() + 1), 1, 2},
    };
    for (const Case& c : cases) {
        diagram.Extent = c.extent;
        preview.UpdatePageControls();
        EXPECT_EQ(preview.PagesAcross, c.across) << c.extent.width();
        EXPECT_EQ(preview.PagesDown, c.down) << c.extent.height();
        EXPECT_EQ(preview.sePage->maximum(), c.across * c.down);
    }

    // A header and a footer take TextHeight + 2 each.
    options.HeaderText = QStringLiteral("Orders");
    options.FooterText = QStringLiteral("Page #PAGE");
    preview.UpdatePageControls();
    EXPECT_GT(preview.TextHeight, 0);
    EXPECT_EQ(preview.TopEdge, 38 + preview.TextHeight + 2);
    EXPECT_EQ(preview.BottomEdge, 38 + preview.TextHeight + 2);
    EXPECT_EQ(preview.PageSize.height(), page.height() - 2 * (preview.TextHeight + 2));

    // Margins below the printer's offset give way to it.
    options.HeaderText.clear();
    options.FooterText.clear();
    options.LeftMargin = 0;
    metrics.PhysicalOffset = QPoint(300, 120);
    preview.UpdatePageControls();
    // The offset of 300 printer pixels gives 48 + 1 = 49 against a margin of 0. The vertical
    // offset of 120 is less than the 236 of the top margin, so that edge stays at 38.
    EXPECT_EQ(preview.LeftEdge, 96 * 300 / 600 + 1);
    EXPECT_EQ(preview.TopEdge, 38);
}

TEST_F(PreviewTest, MacrosInAnyLetterCase)
{
    Pages(3, 2, {1});
    ASSERT_EQ(preview.GetPageCount(), 6);
    EXPECT_EQ(preview.ExpandMacros(QStringLiteral("Page #PAGE of #PCOUNT"), 2), QStringLiteral("Page 2 of 6"));
    EXPECT_EQ(preview.ExpandMacros(QStringLiteral("#page/#PCount/#Page"), 5), QStringLiteral("5/6/5"));
    const QString dated = preview.ExpandMacros(QStringLiteral("#date #time"), 1);
    // The date and time vary with the clock, so the test checks only that no macro sign is left.
    EXPECT_FALSE(dated.contains(QLatin1Char('#')));
}

TEST_F(PreviewTest, EmptyPagesAreSkippedBothWays)
{
    Pages(4, 1, {1, 3});
    struct Case {
        bool skip;
        int from;
        int next;
        int prev;
    } cases[] = {
        {false, 1, 2, 1}, {false, 3, 4, 2}, {true, 1, 3, 1}, {true, 3, 3, 1}, {true, 4, 4, 3}, {true, 2, 3, 1},
    };
    // Without a further page in the wanted direction the page stays the same: from 3 with
    // skipping, next is 3 because page 4 is empty. An empty page can still be the starting point,
    // as 4 and 2 show.
    for (const Case& c : cases) {
        options.SkipEmptyPages = c.skip;
        EXPECT_EQ(preview.GetNextPage(c.from), c.next) << c.skip << " " << c.from;
        EXPECT_EQ(preview.GetPrevPage(c.from), c.prev) << c.skip << " " << c.from;
    }
}

TEST_F(PreviewTest, PagesToPrint)
{
    Pages(2, 2, {1, 4});
    struct Case {
        bool all;
        int from;
        int to;
        bool skip;
        QList<int> pages;
    } cases[] = {
        {true, 0, 0, false, {1, 2, 3, 4}},
        {true, 0, 0, true, {1, 4}},
        {false, 3, 2, false, {}},
        {false, 2, 10, false, {2, 3, 4}},
        {false, -1, 2, true, {1}},
    };
    // An argument of 0 takes the pages from the options. The range is cut to the pages that exist,
    // so 2 to 10 gives 2, 3, 4, and a reversed range gives none. Of -1 to 2 only page 1 remains,
    // as page 2 is empty.
    for (const Case& c : cases) {
        options.AllPages = c.all;
        options.PageFrom = c.from;
        options.PageTo = c.to;
        options.SkipEmptyPages = c.skip;
        EXPECT_EQ(preview.PagesToPrint(0), c.pages) << c.from << "-" << c.to;
    }
    options.SkipEmptyPages = true;
    // A page number as argument overrides the range, which is still -1 to 2 here, yet page 4 is
    // returned. Skipping still applies, so the empty page 2 yields nothing.
    EXPECT_EQ(preview.PagesToPrint(2), QList<int>{});
    EXPECT_EQ(preview.PagesToPrint(4), QList<int>{4});
}

TEST_F(PreviewTest, OptionsThatLeaveNoPageAreaAreRefused)
{
    // This first update succeeds and gives the preview margins to fall back on.
    preview.UpdatePageControls();
    // Together 240 mm, more than the 8 inches (203.2 mm) of paper width.
    options.LeftMargin = 120;
    options.RightMargin = 120;
    preview.UpdatePageControls();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(options.LeftMargin, 10);
    EXPECT_EQ(options.RightMargin, 10);
    EXPECT_GT(preview.PageSize.width(), 0);

    // Options that never fitted leave one empty page.
    TfmBaseQBPrintPreview fresh;
    TPrintOptions wide;
    // Together 300 mm against 11 inches (279.4 mm) of height, on a preview that has had no valid
    // layout before.
    wide.TopMargin = 150;
    wide.BottomMargin = 150;
    fresh.Query = &diagram;
    fresh.Options = &wide;
    fresh.Metrics = [this] { return metrics; };
    fresh.ScreenDpi = QSize(96, 96);
    fresh.OnError = [this](const QString& text) { errors << text; };
    diagram.Extent = QSize(3000, 3000);
    fresh.UpdatePageControls();
    EXPECT_EQ(errors.size(), 2);
    EXPECT_EQ(fresh.GetPageCount(), 1);
}

TEST_F(PreviewTest, OnePrintJobToPdfHoldsEveryPrintedPage)
{
    QTemporaryDir dir;
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    preview.Printer = &printer;
    // Without the fixed metrics the page size depends on the printer, so the extent and boxes
    // below are built from the size the preview reports.
    preview.Metrics = nullptr;
    preview.UpdatePageControls();
    const QSize page = preview.PageSize;
    diagram.Extent = QSize(3 * page.width(), 2 * page.height());
    // The second box is in column 2 of row 1, which is page 1 * 3 + 2 + 1 = 6; pages 2 to 5 stay
    // empty.
    diagram.Boxes = {QRect(10, 10, 60, 40), QRect(2 * page.width() + 10, page.height() + 10, 60, 40)};
    preview.UpdatePageControls();
    ASSERT_EQ(preview.GetPageCount(), 6);

    // Counts pages with the external pdfinfo program, which must be on the path. Without a
    // "Pages:" line, as when it cannot start, the result is -1 and matches no expected count.
    auto pdfPages = [](const QString& file) {
        QProcess info;
        info.start(QStringLiteral("pdfinfo"), {file});
        info.waitForFinished(20000);
        for (const QString& line : QString::fromUtf8(info.readAllStandardOutput()).split(QLatin1Char('\n')))
            if (line.startsWith(QStringLiteral("Pages:")))
                return line.mid(6).trimmed().toInt();
        return -1;
    };
    struct Case {
        const char* file;
        bool skip;
        int printed;
    } cases[] = {{"all.pdf", false, 6}, {"skipped.pdf", true, 2}};
    for (const Case& c : cases) {
        const QString file = dir.filePath(QString::fromLatin1(c.file));
        printer.setOutputFileName(file);
        options.SkipEmptyPages = c.skip;
        preview.PrintPages(0);
        EXPECT_EQ(preview.PrintedPages(), c.printed);
        EXPECT_EQ(pdfPages(file), c.printed) << c.file;
    }
    const QString none = dir.filePath(QStringLiteral("none.pdf"));
    printer.setOutputFileName(none);
    // From 3 to 2 selects nothing, and a job without pages must not even create the output file.
    options.AllPages = false;
    options.PageFrom = 3;
    options.PageTo = 2;
    preview.PrintPages(0);
    EXPECT_EQ(preview.PrintedPages(), 0);
    EXPECT_FALSE(QFile::exists(none));
}
