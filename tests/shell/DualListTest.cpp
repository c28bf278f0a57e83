/*
 * Exercises a two-list control in which items move between an available and a selected list by
 * calls, buttons, keys and double clicks. Each test starts from a fresh control whose available
 * list holds Item0 to Item3, with image 4 and home positions 0 to 3. The tests move items and
 * compare the lists by text or by home position, a number that stays with an item when it changes
 * lists. Handlers set on the control log, rename or refuse moves. Since a move shifts rows, a row
 * index holds only until the next move.
 */
#include "shell/controls/dnDualList.h"

#include "widgets/treelist/TreeList.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// GoogleTest finds this overload by argument-dependent lookup, so it has to stand in the global
// namespace, where QString lives, and not inside harlock.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace harlock {
namespace {

QStringList Texts(const TcxTreeList* list)
{
    QStringList texts;
    for (int i = 0; i < list->Count(); ++i)
        texts.append(list->Items(i)->Texts(0));
    return texts;
}

// Reads back the third argument of AddSourceItem, which tells two items with the same text apart
// and shows the order at once.
QList<int> Data(const TcxTreeList* list)
{
    QList<int> data;
    for (int i = 0; i < list->Count(); ++i)
        data.append(TExtraDualList::ItemData(list->Items(i)));
    return data;
}

class DualListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Dual = std::make_unique<TExtraDualList>(nullptr, QStringLiteral("dlTest"));
        for (int i = 0; i < 4; ++i)
            Dual->AddSourceItem(QStringLiteral("Item%1").arg(i), 4, i);
    }
    // Replaces the old selection instead of adding to it. The rows are marked in the order given,
    // so {3, 1} marks row 3 before row 1, and each must exist at the time of the call.
    void Select(TcxTreeList* list, std::initializer_list<int> rows)
    {
        list->ClearSelection();
        for (int row : rows)
            list->Items(row)->SetSelected(true);
    }
    // Created without a parent widget, so this pointer is the sole owner and each test gets its
    // own control.
    std::unique_ptr<TExtraDualList> Dual;
};

TEST_F(DualListTest, RemovedItemsGoBackToTheirHomePositions)
{
    // The items go over out of order on purpose: the selected list keeps 2, 0, 3 as they came, so
    // the later return to 0, 1, 2, 3 can only come from the home positions.
    for (const QString& text :
         {QStringLiteral("Item2"), QStringLiteral("Item0"), QStringLiteral("Item3")})
        ASSERT_TRUE(Dual->IncludeItem(text));
    EXPECT_EQ(Texts(Dual->AvailableList()), QStringList{QStringLiteral("Item1")});
    EXPECT_EQ(Data(Dual->SelectedList()), (QList<int>{2, 0, 3}));
    Dual->RemoveItems(true);
    EXPECT_EQ(Data(Dual->AvailableList()), (QList<int>{0, 1, 2, 3}));
    EXPECT_EQ(Dual->SelectedList()->Count(), 0);

    // Remove-selected finds the first available item with a greater home position.
    Dual->AddItems(true);
    EXPECT_EQ(Data(Dual->SelectedList()), (QList<int>{0, 1, 2, 3}));
    // Items 3 and 1 return to an empty list. Whichever goes first, the result has to be 1, 3.
    Select(Dual->SelectedList(), {3, 1});
    Dual->RemoveItems(false);
    EXPECT_EQ(Data(Dual->AvailableList()), (QList<int>{1, 3}));
    EXPECT_EQ(Data(Dual->SelectedList()), (QList<int>{0, 2}));
    // Row 1 is now item 2. The first available item with a greater home position is item 3, so
    // item 2 goes in before it, at row 1.
    Select(Dual->SelectedList(), {1});
    Dual->RemoveItems(false);
    EXPECT_EQ(Data(Dual->AvailableList()), (QList<int>{1, 2, 3}));
    // The node now at the removed one's place (or the last) is focused.
    EXPECT_EQ(Dual->SelectedList()->FocusedNode(), Dual->SelectedList()->Items(0));
    EXPECT_EQ(Dual->AvailableList()->FocusedNode(), Dual->AvailableList()->Items(1));
}

TEST_F(DualListTest, AddSelectedMovesInSelectionOrderAndFocusesTheNextItem)
{
    Dual->AvailableList()->Items(1)->SetFocused(true);
    // Taking out Item1 and Item2 leaves Item0 and Item3, so the focus passes to Item3, the item
    // that followed the moved ones. In the selected list the focus lands on Item1, the first to
    // arrive.
    Select(Dual->AvailableList(), {1, 2});
    Dual->AddItems(false);
    EXPECT_EQ(Texts(Dual->SelectedList()),
              (QStringList{QStringLiteral("Item1"), QStringLiteral("Item2")}));
    EXPECT_EQ(Dual->AvailableList()->FocusedNode()->Texts(0), QStringLiteral("Item3"));
    EXPECT_EQ(Dual->SelectedList()->FocusedNode()->Texts(0), QStringLiteral("Item1"));
    EXPECT_EQ(Dual->SelectedList()->Items(0)->ImageIndex(), 4);
    // Text and image must both match: the same text with image 5 does not count.
    EXPECT_TRUE(Dual->ContainsItem(QStringLiteral("Item1"), 4));
    EXPECT_FALSE(Dual->ContainsItem(QStringLiteral("Item1"), 5));
}

TEST_F(DualListTest, IncludeTakesTheFirstMatchOnly)
{
    // A second Item1, told apart by image 7 and home position 4. IncludeItem searches by text,
    // meets the one at position 1 first and leaves this one where it is.
    Dual->AddSourceItem(QStringLiteral("Item1"), 7, 4);
    EXPECT_TRUE(Dual->IncludeItem(QStringLiteral("Item1")));
    EXPECT_EQ(Data(Dual->SelectedList()), QList<int>{1});
    EXPECT_EQ(Data(Dual->AvailableList()), (QList<int>{0, 2, 3, 4}));
    EXPECT_FALSE(Dual->IncludeItem(QStringLiteral("Missing")));
    EXPECT_EQ(Dual->AvailableList()->Count(), 4);
    EXPECT_TRUE(Dual->ExcludeItem(QStringLiteral("Item1")));
    // The second call fails although an Item1 is still in the available list, because only the
    // selected list is searched.
    EXPECT_FALSE(Dual->ExcludeItem(QStringLiteral("Item1")));
    EXPECT_EQ(Data(Dual->AvailableList()), (QList<int>{0, 1, 2, 3, 4}));
}

TEST_F(DualListTest, RefusedItemStaysAvailable)
{
    // The handler decides item by item, so one refusal does not stop the rest: Item0, Item1 and
    // Item3 still move.
    Dual->OnAddItemEx = [](TExtraDualList*, QString& text, bool& accept) {
        accept = text != QStringLiteral("Item2");
    };
    Dual->AddItems(true);
    EXPECT_EQ(Texts(Dual->AvailableList()), QStringList{QStringLiteral("Item2")});
    EXPECT_EQ(Data(Dual->SelectedList()), (QList<int>{0, 1, 3}));
    // Item2 is the only one left, at row 0. Moving just the selection asks the same handler and is
    // refused too.
    Select(Dual->AvailableList(), {0});
    Dual->AddItems(false);
    EXPECT_EQ(Texts(Dual->AvailableList()), QStringList{QStringLiteral("Item2")});
}

TEST_F(DualListTest, EventsFireWithTheirTexts)
{
    QStringList log;
    // The text arrives by reference. Writing to it after logging shows which calls use the changed
    // value and which keep the item's own text.
    Dual->OnAddItem = [&](TExtraDualList*, QString& text) {
        log << QStringLiteral("add ") + text;
        text = QStringLiteral("renamed");
    };
    // Accept and image are also passed by reference, so the handler can both refuse an item and
    // give it another image on its way back.
    Dual->OnRemoveItem = [&](TExtraDualList*, QString& text, bool& accept, int& image) {
        log << QStringLiteral("remove ") + text;
        accept = text != QStringLiteral("Item3");
        image = 9;
    };
    Dual->OnItemAdded = [&](TExtraDualList*) { log << QStringLiteral("added"); };
    Dual->AfterItemAdded = [&](TExtraDualList*) { log << QStringLiteral("after added"); };
    Dual->OnItemRemoved = [&](TExtraDualList*) { log << QStringLiteral("removed"); };
    Dual->AfterItemRemoved = [&](TExtraDualList*) { log << QStringLiteral("after removed"); };

    // A text changed by OnAddItem is taken by AddSelectedItem, not by a move.
    Dual->AddSelectedItem(QStringLiteral("Direct"), 1, 10);
    EXPECT_EQ(Dual->SelectedList()->Items(0)->Texts(0), QStringLiteral("renamed"));
    Dual->IncludeItem(QStringLiteral("Item3"));
    EXPECT_EQ(Dual->SelectedList()->Items(1)->Texts(0), QStringLiteral("Item3"));
    // A refused removal still leaves the selected list.
    Dual->ExcludeItem(QStringLiteral("Item3"));
    EXPECT_FALSE(Dual->ContainsItem(QStringLiteral("Item3"), 4));
    Dual->ExcludeItem(QStringLiteral("renamed"));
    // The image written by the OnRemoveItem handler replaces the one the item had before.
    EXPECT_EQ(Dual->AvailableList()->Items(3)->ImageIndex(), 9);
    // Nothing selected: nothing moves, the notice still comes.
    Dual->SelectedList()->ClearSelection();
    Dual->RemoveItems(false);
    // The direct add logs only its OnAddItem call, while IncludeItem adds the two notices after
    // it. The last two entries come from the removal with nothing selected, which reports no item.
    EXPECT_EQ((QStringList{QStringLiteral("add Direct"), QStringLiteral("add Item3"),
                           QStringLiteral("added"), QStringLiteral("after added"),
                           QStringLiteral("remove Item3"), QStringLiteral("removed"),
                           QStringLiteral("after removed"), QStringLiteral("remove renamed"),
                           QStringLiteral("removed"), QStringLiteral("after removed"),
                           QStringLiteral("removed"), QStringLiteral("after removed")}),
              log);
}

TEST_F(DualListTest, ReadOnlyIgnoresEveryWayIn)
{
    // Must come before read-only mode, which would refuse it. It leaves 3 available and 1
    // selected, so moves in both directions would show in the final counts.
    Dual->IncludeItem(QStringLiteral("Item0"));
    Dual->SetReadOnly(true);
    EXPECT_EQ(Dual->AddSourceItem(QStringLiteral("X"), 0, 9), nullptr);
    EXPECT_EQ(Dual->AddSelectedItem(QStringLiteral("X"), 0, 9), nullptr);
    EXPECT_FALSE(Dual->IncludeItem(QStringLiteral("Item1")));
    for (int i = 0; i < 4; ++i)
        EXPECT_FALSE(Dual->GetButton(i)->isEnabled());
    EXPECT_EQ(Dual->GetButton(4), nullptr);
    Dual->GetButton(0)->click();
    // Gives the key press and the double click an item they could move. Both go straight to the
    // list, so the disabled buttons are not what stops them.
    Select(Dual->AvailableList(), {0});
    Dual->AvailableList()->Items(0)->SetFocused(true);
    QTest::keyClick(Dual->AvailableList(), Qt::Key_Space);
    const QRect row = Dual->AvailableList()->visualItemRect(Dual->AvailableList()->Items(0));
    QTest::mouseDClick(Dual->AvailableList()->viewport(), Qt::LeftButton, {}, row.center());
    Dual->AddItems(true);
    Dual->RemoveItems(true);
    EXPECT_EQ(Dual->AvailableList()->Count(), 3);
    EXPECT_EQ(Dual->SelectedList()->Count(), 1);

    Dual->SetReadOnly(false);
    EXPECT_TRUE(Dual->GetButton(0)->isEnabled());
    // With the whole control disabled, leaving read-only mode must not enable the buttons again.
    Dual->setEnabled(false);
    Dual->SetReadOnly(false);
    EXPECT_FALSE(Dual->GetButton(0)->isEnabled());
}

TEST_F(DualListTest, ButtonsKeysAndDoubleClicksMoveItems)
{
    Dual->GetButton(0)->click();
    EXPECT_EQ(Dual->SelectedList()->Count(), 4);
    Dual->GetButton(3)->click();
    EXPECT_EQ(Dual->AvailableList()->Count(), 4);

    // The items are back in home order after the two clicks, so row 2 is Item2 again.
    Dual->AvailableList()->Items(2)->SetFocused(true);
    Select(Dual->AvailableList(), {2});
    QTest::keyClick(Dual->AvailableList(), Qt::Key_Space);
    EXPECT_EQ(Texts(Dual->SelectedList()), QStringList{QStringLiteral("Item2")});

    Dual->resize(300, 200);
    Dual->show();
    // The double click is aimed at the middle of a row, so the window has to be laid out before
    // the row's rectangle is read.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Dual.get()));
    TcxTreeList* selected = Dual->SelectedList();
    const QRect row = selected->visualItemRect(selected->Items(0));
    QTest::mouseDClick(selected->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(Dual->AvailableList()->Count(), 4);
}

TEST_F(DualListTest, ReorderMovesTheFocusedSelectedItem)
{
    Dual->AddItems(true);
    TcxTreeList* list = Dual->SelectedList();
    list->Items(1)->SetFocused(true);
    // Holds only the modifiers, Ctrl and Alt, and so serves the Down key as well.
    const auto up = Qt::ControlModifier | Qt::AltModifier;
    QTest::keyClick(list, Qt::Key_Up, up); // not enabled: nothing
    EXPECT_EQ(Data(list), (QList<int>{0, 1, 2, 3}));
    Dual->SetReorderEnabled(true);
    list->Items(1)->SetFocused(true);
    QTest::keyClick(list, Qt::Key_Up, up);
    EXPECT_EQ(Data(list), (QList<int>{1, 0, 2, 3}));
    // The focus follows the moved item, so pressing the key again acts on the same item, now in
    // the first row.
    EXPECT_EQ(list->FocusedNode(), list->Items(0));
    QTest::keyClick(list, Qt::Key_Up, up); // the first stays
    EXPECT_EQ(Data(list), (QList<int>{1, 0, 2, 3}));
    // Item 3 in the last row cannot go down. The Up key then swaps it with item 2, giving 1, 0, 3,
    // 2.
    list->Items(3)->SetFocused(true);
    QTest::keyClick(list, Qt::Key_Down, up); // the last stays
    QTest::keyClick(list, Qt::Key_Up, up);
    EXPECT_EQ(Data(list), (QList<int>{1, 0, 3, 2}));
    EXPECT_EQ(list->Items(2)->ImageIndex(), 4);
}

TEST_F(DualListTest, LayoutAndButtonCaptions)
{
    Dual->resize(200, 200);
    Dual->show();
    // The widths come from 200 - 23 for the button - 2 * 4 for the gaps = 169, halved and rounded
    // down to 84. The button starts at 84 + 4 = 88 and the second list at 88 + 23 + 4 = 115, which
    // leaves one pixel over at the right.
    EXPECT_EQ(Dual->AvailableList()->geometry(), QRect(0, 0, 84, 200));
    EXPECT_EQ(Dual->GetButton(0)->geometry(), QRect(88, 0, 23, 23));
    EXPECT_EQ(Dual->GetButton(1)->y(), 25);
    // The gap between the add and remove pairs is 30, against 2 within a pair, which gives 78 here
    // and 103 for the last button.
    EXPECT_EQ(Dual->GetButton(2)->y(), 25 + 23 + 30);
    EXPECT_EQ(Dual->GetButton(3)->y(), 78 + 23 + 2);
    EXPECT_EQ(Dual->SelectedList()->geometry(), QRect(115, 0, 84, 200));

    // Hidden buttons take no room in the centred column: two buttons at 27 each need 54, so they
    // start at (200 - 54) / 2 = 73 and 100.
    Dual->SetVisibleBtns(TExtraDualList::btAddSelected | TExtraDualList::btRemoveSelected);
    Dual->SetCenterAlign(true);
    EXPECT_TRUE(Dual->GetButton(0)->isHidden());
    EXPECT_EQ(Dual->GetButton(1)->y(), (200 - 2 * 27) / 2);
    EXPECT_EQ(Dual->GetButton(2)->y(), (200 - 2 * 27) / 2 + 27);

    EXPECT_TRUE(Dual->GetButton(1)->text().isEmpty());
    // Only two captions for four buttons: button 1 takes the second one, and button 2, which has
    // none, falls back to its default text.
    Dual->SetButtonCaptions({QStringLiteral(">>"), QStringLiteral(">")});
    Dual->SetBtnOptions(TExtraDualList::boText);
    EXPECT_EQ(Dual->GetButton(1)->text(), QStringLiteral(">"));
    EXPECT_EQ(Dual->GetButton(2)->text(), QStringLiteral("Remove selected"));
    EXPECT_EQ(Dual->GetButton(2)->toolTip(), QStringLiteral("Remove selected"));

    Dual->SetLeftCaption(QStringLiteral("Available Fields"));
    EXPECT_EQ(Dual->LeftCaption(), QStringLiteral("Available Fields"));
}

TEST_F(DualListTest, FreedImageListIsForgotten)
{
    auto* images = new TImageList(nullptr, QSize(16, 16));
    Dual->SetImages(images);
    EXPECT_EQ(Dual->SelectedList()->Images(), images);
    // The image list has no parent and both tree lists still refer to it, so its deletion has to
    // clear the pointer in all three places.
    delete images;
    EXPECT_EQ(Dual->Images(), nullptr);
    EXPECT_EQ(Dual->AvailableList()->Images(), nullptr);
    EXPECT_EQ(Dual->SelectedList()->Images(), nullptr);
    Dual->show();
    // Unlike update(), repaint() paints at once, so a leftover pointer to the deleted images would
    // be used within the test.
    Dual->AvailableList()->viewport()->repaint();
}

} // namespace
} // namespace harlock
