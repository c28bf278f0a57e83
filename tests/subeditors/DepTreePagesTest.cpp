// The page math of printing a dependency diagram.
#include "subeditors/DepTreePages.h"

#include <gtest/gtest.h>

#include <set>

using namespace harlock;

namespace {

// A 1000 x 800 pixel page at screen resolution without margins: 998 x 798 printable.
TDepTreePrintInput Page()
{
    // Printer and screen resolution are equal, so a printer pixel is a screen pixel and the
    // expected numbers can be checked by hand. One pixel is kept free on each side, which turns
    // 1000 x 800 into 998 x 798. The cases change just the fields they are about.
    TDepTreePrintInput in;
    in.ScreenDpiX = in.ScreenDpiY = 96;
    in.PrinterDpiX = in.PrinterDpiY = 96;
    in.PrinterWidth = 1000;
    in.PrinterHeight = 800;
    in.LeftMargin = in.RightMargin = in.TopMargin = in.BottomMargin = 0;
    in.TextHeight = 13;
    return in;
}

} // namespace

TEST(DepTreePages, PaginationTable)
{
    // The expected values are the pages across and down, the left and top of the printable area,
    // and its width and height, all in screen pixels.
    struct Case {
        const char* name;
        std::function<void(TDepTreePrintInput&)> setup;
        int nx, ny, left, top, pw, ph;
    };
    const std::vector<Case> cases = {
        {"one page", [](TDepTreePrintInput& in) { in.Diagram = QSize(500, 300); }, 1, 1, 1, 1, 998, 798},
        {"2.5 x 1.2 printable areas", [](TDepTreePrintInput& in) { in.Diagram = QSize(2495, 958); }, 3, 2, 1, 1, 998,
         798},
        {"a header lowers the printable height",
         [](TDepTreePrintInput& in) {
             // 790 pixels would fit the full 798, but a header takes the text height of 13 plus 2.
             // The top moves from 1 to 16 and 783 pixels remain, so a second row of pages is
             // needed.
             in.Diagram = QSize(500, 790);
             in.Header = true;
         },
         1, 2, 1, 16, 998, 783},
        {"a footer too", [](TDepTreePrintInput& in) {
             // A footer takes the same 15 pixels from the height but leaves the top at 1.
             in.Diagram = QSize(500, 300);
             in.Footer = true;
         }, 1, 1, 1, 1, 998, 783},
        {"margins raised to the unprintable border",
         [](TDepTreePrintInput& in) {
             in.Diagram = QSize(500, 300);
             // The border replaces the smaller margin on both sides: the left edge becomes 50 + 1
             // = 51 and the width 1000 - 2 * 51 = 898.
             in.PhysicalOffsetX = 50;
             in.PhysicalOffsetY = 20;
         },
         1, 1, 51, 21, 898, 758},
        {"10 mm on an A4 page at 600 dpi",
         [](TDepTreePrintInput& in) {
             // Scaled to 96 dpi, 4960 printer pixels become 793 and 10 mm become 37, both cut to
             // whole pixels. With the free pixel the left edge is 38 and the width 793 - 76 = 717,
             // so a 1500 wide diagram takes three pages across.
             in.PrinterDpiX = in.PrinterDpiY = 600;
             in.PrinterWidth = 4960;
             in.PrinterHeight = 7016;
             in.LeftMargin = in.RightMargin = in.TopMargin = in.BottomMargin = 10;
             in.Diagram = QSize(1500, 1500);
         },
         3, 2, 38, 38, 717, 1046},
        {"an empty diagram has no pages", [](TDepTreePrintInput&) {}, 0, 0, 1, 1, 998, 798},
        {"margins wider than the page", [](TDepTreePrintInput& in) {
             // 200 mm on each side is more than the page has. The width is held at 1 instead of
             // turning negative, which keeps the page division valid: 10 pixels of diagram make 10
             // pages.
             in.LeftMargin = in.RightMargin = 200;
             in.Diagram = QSize(10, 10);
         }, 10, 1, 756, 1, 1, 798},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TDepTreePrintInput in = Page();
        c.setup(in);
        const TDepTreePageLayout p = ComputeDepTreePages(in);
        EXPECT_EQ(p.NX, c.nx);
        EXPECT_EQ(p.NY, c.ny);
        EXPECT_EQ(p.Left, c.left);
        EXPECT_EQ(p.Top, c.top);
        EXPECT_EQ(p.PW, c.pw);
        EXPECT_EQ(p.PH, c.ph);
    }
    // Six pages row by row: the diagram origin of each.
    TDepTreePrintInput in = Page();
    in.Diagram = QSize(2495, 958);
    const TDepTreePageLayout p = ComputeDepTreePages(in);
    EXPECT_EQ(p.PageCount(), 6);
    // Pages are numbered from 1. An origin is the diagram point at the paper's corner, so it lies
    // before the printable area by the left and top margin: page 3 starts at 2 * 998 - 1 = 1995,
    // and page 4 begins the second row at 798 - 1 = 797.
    EXPECT_EQ(p.Origin(1), QPoint(-1, -1));
    EXPECT_EQ(p.Origin(2), QPoint(997, -1));
    EXPECT_EQ(p.Origin(3), QPoint(1995, -1));
    EXPECT_EQ(p.Origin(4), QPoint(-1, 797));
    EXPECT_EQ(p.Origin(6), QPoint(1995, 797));
}

TEST(DepTreePages, RangesAndSkippingEmptyPages)
{
    // A reversed range prints nothing, a range beyond either end is cut to the existing pages, and
    // with the first argument true the range is ignored.
    EXPECT_EQ(PagesToPrint(false, 5, 3, 6), QList<int>());
    EXPECT_EQ(PagesToPrint(false, 0, 2, 6), QList<int>({1, 2}));
    EXPECT_EQ(PagesToPrint(false, 5, 9, 6), QList<int>({5, 6}));
    EXPECT_EQ(PagesToPrint(true, 5, 3, 3), QList<int>({1, 2, 3}));

    // The content set names the pages that are not empty. When no suitable page follows in the
    // chosen direction, the current page is returned: from 2 of 4 with content on 1 and 2, the
    // next page is still 2.
    struct Case {
        std::set<int> content;
        int count, from;
        bool skip, next;
        int expected;
    };
    for (const Case& c : {Case{{1, 4, 6}, 6, 1, true, true, 4}, Case{{1, 4, 6}, 6, 4, true, true, 6},
                          Case{{1, 4, 6}, 6, 6, true, true, 6}, Case{{1, 2}, 4, 2, true, true, 2},
                          Case{{1, 4, 6}, 6, 1, false, true, 2}, Case{{1, 4, 6}, 6, 6, true, false, 4},
                          Case{{1, 4, 6}, 6, 4, true, false, 1}, Case{{3}, 4, 3, true, false, 3},
                          Case{{3}, 4, 1, true, false, 1}}) {
        SCOPED_TRACE(::testing::Message() << c.from << (c.next ? " next" : " previous"));
        auto has = [&c](int page) { return c.content.count(page) > 0; };
        // Going back needs no page count because page 1 is the lower end.
        EXPECT_EQ(c.next ? NextDepTreePage(c.from, c.count, c.skip, has) : PreviousDepTreePage(c.from, c.skip, has),
                  c.expected);
    }
}

TEST(DepTreePages, MacrosInAnyLetterCase)
{
    // The minute 30 occurs nowhere in the date, so finding it below shows that the time was
    // inserted. The exact date and time format is left open.
    const QDateTime now(QDate(2026, 12, 28), QTime(6, 30, 5));
    // #PAGE and #PCOUNT share their first letters, so both must be told apart, and the text around
    // them keeps its letter case.
    EXPECT_EQ(ReplacePageMacros("Page #PAGE of #PCOUNT", 2, 6, now), QString("Page 2 of 6"));
    EXPECT_EQ(ReplacePageMacros("page #page of #pcount", 2, 6, now), QString("page 2 of 6"));
    const QString dated = ReplacePageMacros("#Date #TIME", 1, 1, now);
    EXPECT_FALSE(dated.contains('#'));
    EXPECT_TRUE(dated.contains("30")) << dated.toStdString();
}
