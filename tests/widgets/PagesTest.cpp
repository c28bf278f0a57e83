/*
 * Drives the paged control and the bare tab strip with simulated mouse and key input as well as
 * direct calls. Each test builds its own control on the stack, and several record what the
 * callbacks report in locals captured by reference, then compare the active page, the order and
 * the event counts. Page indexes count hidden tabs too, so a sheet keeps its place in the order
 * while its tab is out of sight. The widgets need a QApplication to exist before the tests run.
 */
#include "widgets/core/ImageLists.h"
#include "widgets/pages/PageControl.h"

#include <QTest>

#include <gtest/gtest.h>

#include <vector>

using namespace harlock;

TEST(PageControl, ChangeVetoByMouseKeysAndCode)
{
    TPageControl pages(nullptr, QStringLiteral("Pages"));
    TTabSheet* grid = pages.AddPage(QStringLiteral("tsGrid"), QStringLiteral("Grid"));
    TTabSheet* form = pages.AddPage(QStringLiteral("tsForm"), QStringLiteral("Form"));
    TTabSheet* blob = pages.AddPage(QStringLiteral("tsBlob"), QStringLiteral("BLOB"));
    pages.resize(400, 300);
    pages.show();
    int changes = 0;
    bool allow = false;
    TTabSheet* asked = nullptr;
    pages.OnChange = [&](TPageControl*) { ++changes; };
    // The answer goes back through the bool reference. Keeping the target as well proves that the
    // handler was asked about the clicked page, not just that nothing moved.
    pages.OnPageChanging = [&](TPageControl*, TTabSheet* target, bool& ok) {
        asked = target;
        ok = allow;
    };
    QTabBar* bar = pages.tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(asked, form);
    EXPECT_EQ(pages.ActivePage(), grid);
    // The key press goes to the tab bar itself. Right would move from tab 0 to tab 1, so this
    // takes the keyboard path to the same veto.
    bar->setFocus();
    QTest::keyClick(bar, Qt::Key_Right);
    EXPECT_EQ(pages.ActivePage(), grid);
    EXPECT_FALSE(pages.SetActivePage(blob));
    EXPECT_EQ(pages.ActivePage(), grid);
    EXPECT_EQ(changes, 0);

    allow = true;
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(1).center());
    EXPECT_EQ(pages.ActivePage(), form);
    EXPECT_EQ(changes, 1);
    // Code sets the page without the change event unless asked.
    EXPECT_TRUE(pages.SetActivePage(blob));
    EXPECT_EQ(pages.ActivePageIndex(), 2);
    EXPECT_EQ(changes, 1);
    // The second argument asks for the change event, so the count goes from 1 to 2.
    EXPECT_TRUE(pages.SetActivePage(grid, true));
    EXPECT_EQ(changes, 2);
}

TEST(PageControl, HiddenTabsPageOrderAndImages)
{
    TPageControl pages;
    TTabSheet* a = pages.AddPage(QStringLiteral("tsA"), QStringLiteral("A"));
    TTabSheet* b = pages.AddPage(QStringLiteral("tsB"), QStringLiteral("B"));
    TTabSheet* c = pages.AddPage(QStringLiteral("tsC"), QStringLiteral("C"));
    pages.show();
    a->SetTabVisible(false);
    EXPECT_TRUE(pages.SelectFirstVisiblePage());
    EXPECT_EQ(pages.ActivePage(), b);
    // Stepping forward from b (1) reaches c (2). The next step wraps to index 0, finds a hidden
    // and ends on b again.
    EXPECT_TRUE(pages.SelectNextPage(true));
    EXPECT_EQ(pages.ActivePage(), c);
    EXPECT_TRUE(pages.SelectNextPage(true)); // wraps past the hidden tab
    EXPECT_EQ(pages.ActivePage(), b);
    // Moving c from 2 to 0 pushes the others right, which gives C, A, B. The hidden A is still
    // listed, and the active page follows the sheet b, now at index 2, rather than the old index.
    c->SetPageIndex(0);
    EXPECT_EQ(pages.TabCaptions(), QStringList({"C", "A", "B"}));
    EXPECT_EQ(pages.ActivePage(), b);
    EXPECT_EQ(pages.PageByName(QStringLiteral("TSA")), a);

    pages.SetHideTabs(true);
    EXPECT_FALSE(pages.tabBar()->isVisible());
    EXPECT_TRUE(pages.SetActivePage(a)); // hidden tabs: pages still switch by code

    TImageList images(nullptr, QSize(16, 16));
    images.Add(QPixmap(16, 16));
    pages.SetImages(&images);
    b->SetImageIndex(0);
    EXPECT_FALSE(pages.tabIcon(2).isNull());
    // Removing a page does not destroy its sheet, so the test has to delete b itself.
    pages.RemovePage(b);
    EXPECT_EQ(pages.PageCount(), 2);
    delete b;
}

TEST(PageControl, VisiblePagesByTag)
{
    // Tags and Visible run in parallel, one entry for each page, and must have the same length.
    // Expected holds page indexes, not tags.
    struct Case {
        const char* What;
        std::vector<int> Tags;
        std::vector<bool> Visible;
        QList<int> Expected;
    };
    // With tags 30, 10, 20 the pages come out by rising tag as 1, 2, 0. With 20, 10, 20 page 1
    // comes first, then page 0, and page 2 is dropped as a duplicate. Only visible pages compete
    // for a tag, so hiding page 0 lets page 2 take its place.
    const Case cases[] = {
        {"ascending tags, not page order", {30, 10, 20}, {true, true, true}, {1, 2, 0}},
        {"hidden tabs left out", {10, 20, 30}, {true, false, true}, {0, 2}},
        {"a shared tag keeps the first page", {20, 10, 20}, {true, true, true}, {1, 0}},
        {"a shared tag of a hidden first page", {20, 10, 20}, {false, true, true}, {1, 2}},
        {"tags from 0; negative ones left out", {0, -5, 3}, {true, true, true}, {0, 2}},
        {"no visible page", {1, 2}, {false, false}, {}},
    };
    for (const Case& c : cases) {
        TPageControl pages;
        for (size_t i = 0; i < c.Tags.size(); ++i) {
            TTabSheet* sheet = pages.AddPage(QStringLiteral("ts%1").arg(i), QString::number(i));
            sheet->SetTag(c.Tags[i]);
            sheet->SetTabVisible(c.Visible[i]);
        }
        EXPECT_EQ(pages.VisiblePagesByTag(), c.Expected) << c.What;
    }
}

TEST(TabControl, DragReorderEmptyStripAndVeto)
{
    TTabControl tabs(nullptr, QStringLiteral("tcHistory"));
    tabs.SetTabs({"&1", "&2", "&3", "&4"});
    tabs.SetTabsAtBottom(true);
    tabs.resize(500, 30);
    tabs.show();
    QList<std::pair<int, int>> moves;
    tabs.OnTabMoved = [&](TTabControl*, int from, int to) { moves.append({from, to}); };
    // The last tab goes to the front and the rest shift right by one, so the tab that was current
    // at index 0 ends at index 1. The handler is set beforehand so that this move is recorded.
    tabs.MoveTabTo(3, 0);
    EXPECT_EQ(tabs.Tabs(), QStringList({"&4", "&1", "&2", "&3"}));
    ASSERT_EQ(moves.size(), 1);
    EXPECT_EQ(moves[0], std::make_pair(3, 0));

    int empty = 0;
    tabs.OnEmptyDoubleClick = [&] { ++empty; };
    // A point 20 pixels past the last tab, at half height. The strip was made 500 wide so that
    // there is room left after the four short tabs.
    const QPoint beyond(tabs.tabRect(3).right() + 20, tabs.height() / 2);
    EXPECT_TRUE(tabs.IsEmptyStripAt(beyond));
    QTest::mouseDClick(&tabs, Qt::LeftButton, {}, beyond);
    EXPECT_EQ(empty, 1);
    EXPECT_FALSE(tabs.IsEmptyStripAt(tabs.tabRect(0).center()));

    // The current tab moved with its tab; a refused click keeps it.
    EXPECT_EQ(tabs.TabIndex(), 1);
    tabs.OnChanging = [](TTabControl*, int, bool& allow) { allow = false; };
    QTest::mouseClick(&tabs, Qt::LeftButton, {}, tabs.tabRect(2).center());
    EXPECT_EQ(tabs.TabIndex(), 1);
}

TEST(PageControl, ASheetFreedDirectlyLeavesThePages)
{
    TPageControl pages;
    pages.AddPage(QStringLiteral("tsA"), QStringLiteral("A"));
    TTabSheet* b = pages.AddPage(QStringLiteral("tsB"), QStringLiteral("B"));
    // The sheet is deleted without RemovePage first. Both the control's own page count and the tab
    // widget's count must drop.
    delete b;
    EXPECT_EQ(pages.PageCount(), 1);
    EXPECT_EQ(pages.count(), 1);
    // One page is left but two captions are given: the first renames that page, and the extra one
    // adds no page.
    pages.setProperty("Tabs", QStringList({"Grid", "ignored"}));
    EXPECT_EQ(pages.TabCaptions(), QStringList({"Grid"}));
}

TEST(PageControl, UnchangedTabValuesLeaveTheTabBarAlone)
{
    TPageControl pages;
    TTabSheet* a = pages.AddPage(QStringLiteral("tsA"), QStringLiteral("A"));
    TTabSheet* b = pages.AddPage(QStringLiteral("tsB"), QStringLiteral("B"));
    TImageList images(nullptr, QSize(16, 16));
    images.Add(QPixmap(16, 16));
    pages.SetImages(&images);
    b->SetImageIndex(0);
    pages.resize(400, 300);
    pages.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&pages));
    // Layout requests still pending from the setup and the first show are used up here, before the
    // counter is installed, so they cannot be counted.
    QCoreApplication::processEvents();
    // Each real change of a tab lays the tab bar out again (a layout request to the pages).
    struct TCounter : QObject {
        int Layouts = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            // The comparison adds 1 for a layout request and 0 for other events. Returning false
            // lets the event go on to the pages.
            Layouts += e->type() == QEvent::LayoutRequest;
            return false;
        }
    } counter;
    pages.installEventFilter(&counter);
    for (int i = 0; i < 3; ++i) {
        a->SetTabVisible(true);
        a->SetCaption(QStringLiteral("A"));
        b->SetImageIndex(0);
    }
    // Layout requests are posted rather than sent at once, so the queue must run before the count
    // means anything.
    QCoreApplication::processEvents();
    EXPECT_EQ(counter.Layouts, 0);
    b->SetCaption(QStringLiteral("Bee"));
    QCoreApplication::processEvents();
    EXPECT_GT(counter.Layouts, 0);
    EXPECT_EQ(pages.tabText(1), QStringLiteral("Bee"));
    EXPECT_FALSE(pages.tabIcon(1).isNull());
    // A page taken out and put back gets its icon again.
    pages.RemovePage(b);
    // b went out from index 1 and comes back at 0, so its icon is now looked up on tab 0. The
    // image index was not set again; the sheet kept it while it was out.
    pages.InsertPage(b, 0);
    EXPECT_FALSE(pages.tabIcon(0).isNull());
    b->SetImageIndex(-1);
    EXPECT_TRUE(pages.tabIcon(0).isNull());
}
