/*
 * Checks a combo box whose drop-down is a tree of nodes: what can be chosen, by which route, and
 * what the box shows afterwards. The fixture fills the tree reached through Box->Properties(), and
 * the tests then choose by click, key, path, text or direct call and read the result back with
 * ItemNode(). The node pointers belong to the tree, so a pointer is dead once its node, an
 * ancestor or the whole tree is deleted.
 */
#include "shell/controls/cxTreeListComboBox.h"

#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>
#include <ostream>

// Googletest finds this overload by argument-dependent lookup, so it stands in the global
// namespace, where QString lives; a failed comparison then prints quoted text.
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace harlock {
namespace {

// EMPLOYEE (database) > Tables > COUNTRY, JOB; EMPLOYEE > Views > PHONE_LIST; a second
// database node of the same name as the first holds its own tables.
class TreeListComboTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Box = std::make_unique<TcxTreeListComboBox>(nullptr, QStringLiteral("cbObject"));
        Box->resize(200, 24);
        TcxTreeList* tree = Box->Properties()->TreeList();
        Database = tree->Add();
        Database->SetTexts(0, QStringLiteral("EMPLOYEE"));
        Tables = Database->AddChild();
        Tables->SetTexts(0, QStringLiteral("Tables"));
        Country = Tables->AddChild();
        Country->SetTexts(0, QStringLiteral("COUNTRY"));
        Country->SetImageIndex(2);
        Job = Tables->AddChild();
        Job->SetTexts(0, QStringLiteral("JOB"));
        TcxTreeListNode* views = Database->AddChild();
        views->SetTexts(0, QStringLiteral("Views"));
        Phone = views->AddChild();
        Phone->SetTexts(0, QStringLiteral("PHONE_LIST"));
        // Lookups by name meet two top-level matches: a path settles on this second one, a text on
        // the first.
        Other = tree->Add();
        Other->SetTexts(0, QStringLiteral("EMPLOYEE"));
        OtherTables = Other->AddChild();
        OtherTables->SetTexts(0, QStringLiteral("Tables"));
        OtherJob = OtherTables->AddChild();
        OtherJob->SetTexts(0, QStringLiteral("JOB"));
        // A row under a collapsed parent has an empty visualItemRect, so a click could not reach
        // it.
        tree->FullExpand();
    }

    // The ASSERT leaves only this helper, not the calling test. It may be called with the popup
    // still open, as after a refused click.
    void ClickInPopup(TcxTreeListNode* node)
    {
        Box->showPopup();
        TcxTreeList* tree = Box->Tree();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Box->PopupWindow()));
        node->MakeVisible();
        // Measured after MakeVisible, since scrolling moves the rows within the viewport.
        const QRect row = tree->visualItemRect(node);
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, row.center());
    }

    std::unique_ptr<TcxTreeListComboBox> Box;
    TcxTreeListNode *Database, *Tables, *Country, *Job, *Phone, *Other, *OtherTables, *OtherJob;
};

TEST_F(TreeListComboTest, ChildrenOnlyChoosesTheDeepestLevel)
{
    Box->Properties()->SetSelectChildrenOnly(true);
    EXPECT_FALSE(Box->CanSelectNode(Database));
    EXPECT_FALSE(Box->CanSelectNode(Tables));
    EXPECT_TRUE(Box->CanSelectNode(Job));

    // A node with children is refused and the popup stays open; a valid click sets the node and
    // closes it.
    ClickInPopup(Tables);
    EXPECT_EQ(Box->ItemNode(), nullptr);
    EXPECT_TRUE(Box->PopupVisible());
    ClickInPopup(Job);
    EXPECT_EQ(Box->ItemNode(), Job);
    EXPECT_FALSE(Box->PopupVisible());
    EXPECT_EQ(
        Box->Properties()->SelectedPath(),
        (QStringList{QStringLiteral("EMPLOYEE"), QStringLiteral("Tables"), QStringLiteral("JOB")}));
    EXPECT_EQ(Box->Text(), QStringLiteral("JOB"));

    // Without the rule any node can be chosen; the event may still refuse.
    Box->Properties()->SetSelectChildrenOnly(false);
    EXPECT_TRUE(Box->CanSelectNode(Tables));
    Box->Properties()->OnCanSelectNode = [](TcxTreeListComboBoxProperties*, TcxTreeListNode* node,
                                            bool& can) {
        can = node->Texts(0) != QStringLiteral("Views");
    };
    // The handler refuses Views even though SelectChildrenOnly is off. The parent of PHONE_LIST is
    // that node, for which the fixture keeps no pointer.
    EXPECT_FALSE(Box->CanSelectNode(Phone->Parent()));
}

TEST_F(TreeListComboTest, SelectedPathWalksTheTree)
{
    const struct {
        QStringList Path;
        TcxTreeListNode* Chosen;
    } cases[] = {
        // The last top-level match counts.
        {{QStringLiteral("EMPLOYEE"), QStringLiteral("Tables"), QStringLiteral("JOB")}, OtherJob},
        {{QStringLiteral("EMPLOYEE")}, Other},
        // A missing child chooses nothing: the previous node stays.
        {{QStringLiteral("EMPLOYEE"), QStringLiteral("Views")}, Other},
        {{QStringLiteral("Nowhere")}, Other},
    };
    // The rows run in order on one box, and the last two rely on Other being chosen by the second.
    // EMPLOYEE/Views exists under the first database, but the search has settled on the last one,
    // which has only Tables, and does not go back.
    for (const auto& c : cases) {
        Box->Properties()->SetSelectedPath(c.Path);
        EXPECT_EQ(Box->ItemNode(), c.Chosen) << c.Path.join(QLatin1Char('/')).toStdString();
    }
    // An empty path clears the choice, unlike a path that finds nothing.
    Box->Properties()->SetSelectedPath({});
    EXPECT_EQ(Box->ItemNode(), nullptr);
    EXPECT_TRUE(Box->Properties()->SelectedPath().isEmpty());
}

TEST_F(TreeListComboTest, SetItemNodeShowsTheTextAndReportsOneChange)
{
    int changes = 0, after = 0;
    Box->OnEditValueChanged = [&](TcxCustomTreeListComboBox*) { ++changes; };
    Box->Properties()->OnAfterSetItemNode = [&](TcxTreeListComboBoxProperties*) { ++after; };
    Box->SetItemNode(Country);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(after, 1);
    EXPECT_EQ(Box->ImageIndex(), 2);
    EXPECT_EQ(Box->Tree()->FocusedNode(), Country);

    Box->Properties()->OnGetDisplayText = [](TcxTreeListComboBoxProperties*,
                                             const QStringList& path,
                                             QString& text) { text = path.join(QLatin1Char('.')); };
    Box->SetItemNode(Phone);
    EXPECT_EQ(Box->Text(), QStringLiteral("EMPLOYEE.Views.PHONE_LIST"));
    Box->SetItemNode(nullptr);
    EXPECT_EQ(Box->ImageIndex(), -1);
    // COUNTRY, PHONE_LIST and null make three changes: clearing counts like any other choice.
    EXPECT_EQ(changes, 3);
}

TEST_F(TreeListComboTest, NodesOfAnotherTreeAndDeletedNodes)
{
    TcxTreeListComboBox other;
    TcxTreeListNode* foreign = other.Tree()->Add();
    foreign->SetTexts(0, QStringLiteral("X"));
    Box->SelectNode(Job);
    // A node from another box's tree is ignored and the earlier choice stays.
    Box->SelectNode(foreign);
    EXPECT_EQ(Box->ItemNode(), Job);

    delete Job;
    EXPECT_EQ(Box->ItemNode(), nullptr);
    Box->SelectNode(Country);
    // Takes COUNTRY with it, so the box must drop its pointer when an ancestor goes, not only the
    // node itself. OtherJob hangs under the second database and survives.
    delete Database; // the chosen node's ancestor
    EXPECT_EQ(Box->ItemNode(), nullptr);
    Box->SelectNode(OtherJob);
    Box->Tree()->Clear();
    EXPECT_EQ(Box->ItemNode(), nullptr);
}

TEST_F(TreeListComboTest, TextChoosesATopLevelNode)
{
    QStringList shown;
    Box->Properties()->OnSetDisplayText = [&](TcxTreeListComboBoxProperties*, const QString& text) {
        shown << text;
    };
    Box->SetText(QStringLiteral("EMPLOYEE"));
    EXPECT_EQ(Box->ItemNode(), Database);
    // Text that matches no top-level node is shown as it is and keeps the chosen node. Only this
    // text reaches OnSetDisplayText; the matching one does not.
    Box->SetText(QStringLiteral("free text"));
    EXPECT_EQ(Box->ItemNode(), Database);
    EXPECT_EQ(Box->Text(), QStringLiteral("free text"));
    EXPECT_EQ(shown, QStringList{QStringLiteral("free text")});
    QTest::keyClick(Box.get(), Qt::Key_Backspace);
    QTest::keyClick(Box.get(), Qt::Key_Delete);
    EXPECT_EQ(Box->Text(), QStringLiteral("free text"));
}

TEST_F(TreeListComboTest, KeysInTheDropDown)
{
    Box->showPopup();
    Box->Tree()->SetFocusedNode(Phone);
    Box->SetReadOnly(true);
    QTest::keyClick(Box->Tree(), Qt::Key_Return);
    EXPECT_EQ(Box->ItemNode(), nullptr);
    Box->SetReadOnly(false);
    QTest::keyClick(Box->Tree(), Qt::Key_Return);
    EXPECT_EQ(Box->ItemNode(), Phone);
    EXPECT_FALSE(Box->PopupVisible());

    // Opening focuses the item; Escape closes without a change.
    Box->showPopup();
    EXPECT_EQ(Box->Tree()->FocusedNode(), Phone);
    Box->Tree()->SetFocusedNode(Country);
    QTest::keyClick(Box->Tree(), Qt::Key_Escape);
    EXPECT_FALSE(Box->PopupVisible());
    EXPECT_EQ(Box->ItemNode(), Phone);
}

TEST_F(TreeListComboTest, DoubleClickModeShowsTheClosePanel)
{
    Box->SetDblClickOnClose(true);
    ClickInPopup(Job);
    // In this mode one click chooses nothing and leaves the popup open, so the row can be measured
    // again for the double click.
    EXPECT_EQ(Box->ItemNode(), nullptr);
    EXPECT_FALSE(Box->PopupWindow()->ClosePanel()->isHidden());
    const QRect row = Box->Tree()->visualItemRect(Job);
    QTest::mouseDClick(Box->Tree()->viewport(), Qt::LeftButton, {}, row.center());
    EXPECT_EQ(Box->ItemNode(), Job);
    Box->showPopup();
    Box->PopupWindow()->CloseButton()->click();
    EXPECT_FALSE(Box->PopupVisible());
}

TEST_F(TreeListComboTest, DropDownSizeFollowsTheFontAndWidth)
{
    EXPECT_EQ(TcxTreeListComboBoxProperties::DropDownHeight(10, 13), 24 + 10 * 19);
    // The sign of the font size does not matter: 24 + 10 * 19 = 214 for both 13 and -13.
    EXPECT_EQ(TcxTreeListComboBoxProperties::DropDownHeight(10, -13), 214);
    QFont font = Box->Tree()->font();
    font.setPixelSize(13);
    Box->Tree()->setFont(font);
    EXPECT_EQ(Box->Properties()->PopupHeight(), 214);
    Box->Properties()->SetDropDownRows(4);
    EXPECT_EQ(Box->Properties()->PopupHeight(), 24 + 4 * 19);

    Box->showPopup();
    EXPECT_EQ(Box->PopupWindow()->width(), 250);
    Box->hidePopup();
    // A width of 0 follows the box, here 200; the 250 before it was used although it is wider than
    // the box.
    Box->Properties()->SetDropDownWidth(0);
    Box->showPopup();
    EXPECT_EQ(Box->PopupWindow()->width(), Box->width());
}

TEST_F(TreeListComboTest, CellValueImage)
{
    OtherTables->SetImageIndex(7);
    OtherJob->SetImageIndex(5);
    Job->SetImageIndex(3);
    // Both JOB nodes carry an image and the first in the tree wins: 3, not 5.
    EXPECT_EQ(Box->ImageIndexOfValue(QStringLiteral("JOB")), 3);
    Tables->SetImageIndex(6);
    EXPECT_EQ(Box->ImageIndexOfValue(QStringLiteral("Tables")), 6);
    Box->Properties()->SetSelectChildrenOnly(true);
    // Tables has children, so it can no longer be chosen and its image 6 is not reported.
    EXPECT_EQ(Box->ImageIndexOfValue(QStringLiteral("Tables")), -1);
    EXPECT_EQ(Box->ImageIndexOfValue(QStringLiteral("missing")), -1);
}

} // namespace
} // namespace harlock
