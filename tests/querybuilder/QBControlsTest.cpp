/*
 * Checks two controls through the handlers they call: a combo box that reports when its list opens
 * and closes, and a page control that asks before it changes page. Each handler records its calls,
 * so the tests can tell how often it ran as well as what came of it.
 */
#include "querybuilder/QBControls.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

TEST(QBControls, ComboBoxIsAFixedListWithPopupEvents)
{
    TQBComboBox box;
    box.SetItems({"=", "<>", "LIKE"});
    EXPECT_FALSE(box.isEditable());
    EXPECT_EQ(box.GetItems(), QStringList({"=", "<>", "LIKE"}));
    box.setCurrentIndex(2);
    // Refilling keeps the chosen item when it is still there.
    box.SetItems({"LIKE", "="});
    EXPECT_EQ(box.currentText(), "LIKE");

    QStringList events;
    box.SetOnInitPopup([&](QObject* sender) {
        events << "init";
        EXPECT_EQ(sender, &box);
        // Replaces the two items with three from inside the handler, so the count after showPopup
        // tells whether the handler ran in time.
        static_cast<TQBComboBox*>(sender)->SetItems({"LIKE", "=", "IN"});
    });
    box.SetOnCloseUp([&](QObject*) { events << "close"; });
    box.show();
    box.showPopup();
    EXPECT_EQ(box.count(), 3) << "the list filled before it dropped down";
    box.hidePopup();
    box.hidePopup();
    // The second hidePopup finds the list closed already and must not report another close.
    EXPECT_EQ(events, QStringList({"init", "close"}));
    box.SetStyle(3);
    EXPECT_FALSE(box.isEditable());
}

TEST(QBControls, PageControlChangingCanRefuse)
{
    TQBPageControl pages;
    TTabSheet* first = pages.AddPage("tsFirst", "First");
    TTabSheet* second = pages.AddPage("tsSecond", "Second");
    pages.show();
    // The handler passes this on as its answer, so changing it switches the page control from
    // refusing to allowing.
    bool allow = false;
    int asked = 0;
    pages.OnChanging = [&](QObject* sender, bool& allowChange) {
        EXPECT_EQ(sender, &pages);
        ++asked;
        allowChange = allow;
    };
    ASSERT_EQ(pages.ActivePage(), first);
    EXPECT_FALSE(pages.SetActivePage(second));
    EXPECT_EQ(pages.ActivePage(), first);
    // The user's click asks too.
    QTest::mouseClick(pages.tabBar(), Qt::LeftButton, {}, pages.tabBar()->tabRect(1).center());
    EXPECT_EQ(pages.ActivePage(), first);
    // One question came from SetActivePage and one from the click on the second tab.
    EXPECT_EQ(asked, 2);
    allow = true;
    EXPECT_TRUE(pages.SetActivePage(second));
    EXPECT_EQ(pages.ActivePage(), second);
}

} // namespace
