/*
 * Drives the tree list widget the way an application does, through node calls, event handlers and
 * real key presses, then checks node state, event order and drawn pixels. Each test builds its own
 * tree, so the tests share no state, only the two drawing helpers. Handlers are lambdas that write
 * into locals of the test, and the checks read those locals afterwards. Node pointers stay usable
 * only until the node is deleted or its parent refilled, so tests fetch nodes again by index after
 * such a step.
 */
#include "widgets/core/ImageLists.h"
#include "widgets/editors/Editors.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace harlock;

namespace {

// A folder with 12 children drawn bold with "(12)" after its caption in blue.
void DrawFolderCount(TcxTreeList*, QPainter*, TcxTreeListCustomDrawInfo& info)
{
    // Childless nodes and the other columns keep their look, which is what lets a childless node
    // serve as the baseline in the test.
    if (info.Node->Count() > 0 && info.Column->ItemIndex() == 0) {
        info.Font.setBold(true);
        info.ExtraText = QStringLiteral(" (%1)").arg(info.Node->Count());
        info.ExtraColor = QColor(0, 0, 255);
    }
}

// Both loops run to the bound itself because QRect::bottom() and right() name the last row and
// column inside the rectangle. An empty rectangle has its bottom above its top, so the result is
// 0.
int CountPixels(const QImage& image, const QRect& area, const std::function<bool(QColor)>& test)
{
    int n = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (test(image.pixelColor(x, y)))
                ++n;
    return n;
}

} // namespace

TEST(TreeList, CustomDrawFolderBoldWithBlueCount)
{
    TcxTreeList tree(nullptr, QStringLiteral("tlObjects"));
    tree.CreateColumn(QStringLiteral("Name"))->SetWidth(260);
    tree.resize(300, 200);
    TcxTreeListNode* folder = tree.Add();
    folder->SetTexts(0, QStringLiteral("Tables"));
    for (int i = 0; i < 12; ++i)
        folder->AddChild()->SetTexts(0, QStringLiteral("T%1").arg(i));
    TcxTreeListNode* plain = tree.Add();
    // Same caption as the folder but no children, so any difference in ink between the two rows
    // comes from the handler and not from the text.
    plain->SetTexts(0, QStringLiteral("Tables"));
    tree.show();

    const QRect folderRect = tree.visualItemRect(folder);
    const QRect plainRect = tree.visualItemRect(plain);
    // Only nearly pure blue passes. Pixels where the text edge blends into a white background have
    // higher red and green and are left out, so the count is a low estimate.
    const auto isBlue = [](QColor c) { return c.blue() > 200 && c.red() < 80 && c.green() < 80; };
    // Pure blue has an HSL lightness of about 127, above the limit of 90, so the blue count text
    // does not add to the dark ink and cannot pass for bold.
    const auto isDark = [](QColor c) { return c.lightness() < 90; };
    // Taken while no handler is set: it proves that blue comes from the handler alone and gives
    // the ink of the plain caption.
    QImage before = tree.viewport()->grab().toImage();
    EXPECT_EQ(CountPixels(before, folderRect, isBlue), 0);
    const int plainInk = CountPixels(before, plainRect, isDark);

    tree.OnCustomDrawCell = DrawFolderCount;
    tree.viewport()->repaint();
    QImage after = tree.viewport()->grab().toImage();
    EXPECT_GT(CountPixels(after, folderRect, isBlue), 10);
    // Bold: the same caption takes more ink than the plain node's.
    EXPECT_GT(CountPixels(after, folderRect, isDark), plainInk + 5);
    EXPECT_EQ(CountPixels(after, plainRect, isBlue), 0);
}

TEST(TreeList, InPlaceEditDeliversOldAndNewText)
{
    TcxTreeList tree;
    tree.CreateColumn(QStringLiteral("Name"));
    TcxTreeListColumn* flag = tree.CreateColumn(QStringLiteral("Active"));
    flag->Properties.Kind = ekCheckBox;
    // Adds the third, null state to the toggle cycle checked at the end of the test.
    flag->Properties.AllowGrayed = true;
    TcxTreeListColumn* locked = tree.CreateColumn(QStringLiteral("Owner"));
    locked->Properties.ReadOnly = true;
    tree.SetEditing(true);
    TcxTreeListNode* node = tree.Add();
    node->SetTexts(0, QStringLiteral("OLD_NAME"));
    node->SetValues(1, false);
    node->SetTexts(2, QStringLiteral("SYSDBA"));
    tree.show();

    QString oldText, newText;
    int edits = 0;
    // The handler stays attached for the whole test, so the texts hold the latest edit, whether it
    // came from the line editor or from a check box toggle.
    tree.OnEdited = [&](TcxTreeList*, TcxTreeListNode* n, TcxTreeListColumn* c, const QString& o, const QString& t) {
        EXPECT_EQ(n, node);
        oldText = o;
        newText = t;
        ++edits;
        Q_UNUSED(c);
    };
    tree.SetFocusedNode(node);
    tree.editItem(node, 0);
    // Item views create their editors as children of the viewport, so a null result here means
    // that no editor was opened.
    auto* editor = tree.viewport()->findChild<TcxTextEdit*>();
    ASSERT_NE(editor, nullptr);
    // With the old text selected, the typed text replaces it instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, "NEW_NAME");
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents(); // the delegate commits through a queued call
    EXPECT_EQ(edits, 1);
    EXPECT_EQ(oldText, QStringLiteral("OLD_NAME"));
    EXPECT_EQ(newText, QStringLiteral("NEW_NAME"));
    EXPECT_EQ(node->Texts(0), QStringLiteral("NEW_NAME"));

    // A veto keeps the editor closed; read-only columns never open one.
    tree.OnEditing = [](TcxTreeList*, TcxTreeListNode*, TcxTreeListColumn* c, bool& allow) {
        // Refuses column 0 only. For column 2 the handler answers true, so the editor that stays
        // shut there is the work of ReadOnly and not of this veto.
        allow = c->ItemIndex() != 0;
    };
    // F2 acts on the current cell, so the column has to be made current before the key is sent.
    const auto pressF2 = [&](int column) {
        tree.setCurrentItem(node, column);
        QTest::keyClick(&tree, Qt::Key_F2);
    };
    pressF2(0);
    EXPECT_FALSE(tree.IsEditing());
    pressF2(2);
    EXPECT_FALSE(tree.IsEditing());

    // The check box column toggles in place: unticked, ticked, grayed (NULL).
    tree.OnEditing = nullptr;
    // The value starts as false, and a single key press changes it at once. The edit event still
    // fires and carries the values as the texts False and True.
    pressF2(1);
    EXPECT_EQ(node->Values(1), QVariant(true));
    EXPECT_EQ(oldText, QStringLiteral("False"));
    EXPECT_EQ(newText, QStringLiteral("True"));
    pressF2(1);
    EXPECT_TRUE(node->Values(1).isNull());
    // The third press closes the cycle: false, true, null, then false again.
    pressF2(1);
    EXPECT_EQ(node->Values(1), QVariant(false));
}

TEST(TreeList, ColumnWidthsCommaTextSkipsBadNumbers)
{
    TcxTreeList tree;
    for (int i = 0; i < 4; ++i)
        tree.CreateColumn(QStringLiteral("C%1").arg(i))->SetWidth(50);
    tree.Columns(0)->SetWidth(120);
    tree.Columns(1)->SetWidth(80);
    // Two columns were given their own widths, the other two still have the 50 from the loop, and
    // the text lists them in column order.
    EXPECT_EQ(tree.ColumnWidthsText(), QStringLiteral("120,80,50,50"));

    // The cases build on each other: each one starts from the widths the one before it left. The
    // second, applied to 100,90,70,60, sets 101, keeps 90 because abc is no number, sets 71, and
    // keeps 60 because the text has no fourth entry. Reordering the cases changes the expected
    // texts.
    struct Case {
        const char* text;
        const char* expected;
    } cases[] = {
        {"100,90,70,60", "100,90,70,60"},
        {"101,abc,71", "101,90,71,60"},  // a bad number leaves its column
        {"-5,0,72,61,999", "101,90,72,61"}, // non-positive skipped, extra widths ignored
        {"", "101,90,72,61"},
    };
    for (const Case& c : cases) {
        tree.SetColumnWidthsText(QString::fromLatin1(c.text));
        // The input text is added to the failure message, since the loop alone would not tell
        // which case failed.
        EXPECT_EQ(tree.ColumnWidthsText(), QString::fromLatin1(c.expected)) << c.text;
    }
}

TEST(TreeList, LazyChildrenDataOwnershipAndDeletion)
{
    TcxTreeList tree;
    tree.CreateColumn(QStringLiteral("Name"));
    tree.show();
    TcxTreeListNode* tables = tree.Add();
    tables->SetTexts(0, QStringLiteral("Tables"));
    // Marks the node as having children before any exist, so it can be expanded and the expanding
    // event gets its chance to create them.
    tables->SetHasChildren(true);
    TcxTreeListNode* empty = tree.Add();
    empty->SetTexts(0, QStringLiteral("Views"));
    empty->SetHasChildren(true);
    int loads = 0;
    // Counts the call before deciding anything, so refused expansions count too. The check for an
    // empty node keeps a second expansion from adding the same children again.
    tree.OnExpanding = [&](TcxTreeList*, TcxTreeListNode* node, bool& allow) {
        ++loads;
        if (node == tables && node->Count() == 0)
            for (int i = 0; i < 3; ++i) {
                TcxTreeListNode* child = node->AddChild();
                child->SetTexts(0, QStringLiteral("T%1").arg(i));
                // The node owns this object from here on: nothing in the test deletes it, and
                // deleting the node is expected to destroy it.
                child->SetData(new QObject);
            }
        allow = node == tables;
    };
    EXPECT_TRUE(tables->HasChildren());
    tables->SetExpanded(true);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(tables->Count(), 3);
    EXPECT_TRUE(tables->Expanded());
    empty->SetExpanded(true);
    EXPECT_FALSE(empty->Expanded()); // vetoed

    // Full expand runs no expansion events.
    tree.FullCollapse();
    tree.FullExpand();
    // Still the two calls from the SetExpanded lines above, one allowed and one refused.
    EXPECT_EQ(loads, 2);

    // A QPointer becomes null when its object is destroyed, so it can show, after the node has
    // gone, that the data went with it.
    QPointer<QObject> data = tables->Items(1)->Data();
    ASSERT_TRUE(data);
    QStringList deleted;
    // Reading the caption inside the handler requires the node to be still intact when the event
    // fires, so the event has to come before the teardown.
    tree.OnDeletion = [&](TcxTreeList*, TcxTreeListNode* n) { deleted << n->Texts(0); };
    tables->Items(1)->Delete();
    EXPECT_FALSE(data);
    EXPECT_EQ(deleted, QStringList{QStringLiteral("T1")});
    tables->DeleteChildren();
    // T1 was reported by its own deletion. DeleteChildren then reports the two that remain, in
    // their order, one event for each.
    EXPECT_EQ(deleted, (QStringList{QStringLiteral("T1"), QStringLiteral("T0"), QStringLiteral("T2")}));
    EXPECT_EQ(tables->Count(), 0);

    // MoveTo within the tree; a node never moves into its own subtree.
    TcxTreeListNode* a = tables->AddChild();
    a->SetTexts(0, QStringLiteral("A"));
    // tlamAddChild puts the node under the target. Top nodes have level 0, so a child of one has
    // level 1.
    a->MoveTo(empty, tlamAddChild);
    EXPECT_EQ(a->Parent(), empty);
    EXPECT_EQ(a->Level(), 1);
    // By now a is a child of empty, so this move would make a loop. It is refused without an error
    // and empty stays a top node.
    empty->MoveTo(a, tlamAddChild);
    EXPECT_EQ(empty->Parent(), nullptr);
    // tlamInsert places the node before the target as its sibling. The target is the first top
    // node, so the moved one takes index 0 and has no parent.
    a->MoveTo(tables, tlamInsert);
    EXPECT_EQ(a->Parent(), nullptr);
    EXPECT_EQ(a->Index(), 0);
    // The three are a, tables and empty; the children loaded earlier are gone.
    EXPECT_EQ(tree.AbsoluteCount(), 3);
}

// Deleting the focused node moves the focus: the handler sees whole nodes, the one that goes
// among them, and the selection it reads holds nodes only.
TEST(TreeList, DeletingTheFocusedNodeReportsWholeNodes)
{
    TcxTreeList tree;
    tree.CreateColumn(QStringLiteral("Name"));
    for (const char* name : {"A", "B"})
        tree.Add()->SetTexts(0, QString::fromLatin1(name));
    TcxTreeListNode* child = tree.Items(0)->AddChild();
    child->SetTexts(0, QStringLiteral("A1"));
    tree.show();
    // The child has to go first: deleting its parent would delete it too and leave the pointer
    // dangling for the other pass.
    for (const bool top : {false, true}) {
        SCOPED_TRACE(top ? "a top node" : "a child");
        TcxTreeListNode* gone = top ? tree.Items(0) : child;
        tree.SetFocusedNode(gone);
        QStringList changes;
        tree.OnFocusedNodeChanged = [&](TcxTreeList* list, TcxTreeListNode* previous, TcxTreeListNode* current) {
            QStringList selected;
            for (TcxTreeListNode* node : list->Selections())
                selected << node->Texts(0);
            // Writes one change as previous>current[selection], with a dash for no node. A move
            // from A1 to A with A selected reads A1>A[A].
            changes << (previous ? previous->Texts(0) : QStringLiteral("-")) + QLatin1Char('>') +
                           (current ? current->Texts(0) : QStringLiteral("-")) + QLatin1Char('[') +
                           selected.join(QLatin1Char(',')) + QLatin1Char(']');
        };
        // Copied beforehand because the node no longer exists once Delete returns.
        const QString name = gone->Texts(0);
        gone->Delete();
        // The handler refers to a list that lives for one pass of the loop. Detaching it here
        // keeps later focus changes, and the end of the tree, from writing to a list that is gone.
        tree.OnFocusedNodeChanged = nullptr;
        ASSERT_FALSE(changes.isEmpty());
        // The first report must name the deleted node as the previous one, which works only if its
        // text can still be read at that moment.
        EXPECT_TRUE(changes.first().startsWith(name + QLatin1Char('>'))) << changes.join(' ').toStdString();
        // The tree starts with A, A1 and B. The first pass leaves two nodes, and the second, which
        // removes A, leaves one.
        EXPECT_EQ(tree.AbsoluteCount(), top ? 1 : 2);
    }
    EXPECT_EQ(tree.Items(0)->Texts(0), QStringLiteral("B"));
}

TEST(TreeList, IncrementalSearchAndFind)
{
    TcxTreeList tree;
    tree.CreateColumn(QStringLiteral("Name"));
    tree.SetIncSearch(true);
    const QStringList names = {QStringLiteral("CUSTOMER"), QStringLiteral("COUNTRY"), QStringLiteral("DEPARTMENT"),
                               QStringLiteral("EMPLOYEE"), QStringLiteral("EMPLOYEE_PROJECT")};
    for (const QString& n : names)
        tree.Add()->SetTexts(0, n);
    // Sits under DEPARTMENT, ahead of EMPLOYEE in tree order, so a search that looked into
    // collapsed nodes would stop here first.
    TcxTreeListNode* hidden = tree.Items(2)->AddChild();
    hidden->SetTexts(0, QStringLiteral("EMP_INSIDE"));
    tree.show();
    tree.setFocus();
    tree.SetFocusedNode(tree.Items(0));

    // The typed letters are matched without regard to case. CUSTOMER fits the first letter but not
    // both, so the focus ends on COUNTRY.
    QTest::keyClicks(&tree, "co");
    EXPECT_EQ(tree.FocusedNode(), tree.Items(1));
    EXPECT_EQ(tree.SearchText(), QStringLiteral("co"));
    // Escape ends the search, so the next letters start a new text instead of being added to the
    // old one.
    QTest::keyClick(&tree, Qt::Key_Escape);
    EXPECT_TRUE(tree.SearchText().isEmpty());
    QTest::keyClicks(&tree, "emp");
    EXPECT_EQ(tree.FocusedNode(), tree.Items(3)); // collapsed children are skipped
    // The new letters extend the running text. With the underscore EMPLOYEE no longer fits, and
    // the focus moves on to EMPLOYEE_PROJECT.
    QTest::keyClicks(&tree, "loyee_");
    EXPECT_EQ(tree.FocusedNode(), tree.Items(4));
    QTest::keyClicks(&tree, "zz"); // no match: the text and the node stay
    EXPECT_EQ(tree.SearchText(), QStringLiteral("employee_"));
    EXPECT_EQ(tree.FocusedNode(), tree.Items(4));
    QTest::keyClick(&tree, Qt::Key_Backspace);
    EXPECT_EQ(tree.SearchText(), QStringLiteral("employee"));

    // Unlike typing, this search finds a node under a collapsed parent. The next call, with its
    // last argument true, does not.
    EXPECT_EQ(tree.FindNodeByText(QStringLiteral("emp_inside"), 0), hidden);
    EXPECT_EQ(tree.FindNodeByText(QStringLiteral("emp_inside"), 0, nullptr, false, true), nullptr);
    // The search begins after the given node: COUNTRY also starts with the letter but is not
    // returned, and the search carries on from the top to CUSTOMER.
    EXPECT_EQ(tree.FindNodeByText(QStringLiteral("c"), 0, tree.Items(1), true), tree.Items(0)); // wraps
}

TEST(TreeList, MultiSelectRulesHitTestAndRefill)
{
    TcxTreeList tree;
    tree.CreateColumn(QStringLiteral("Name"))->SetWidth(150);
    tree.CreateColumn(QStringLiteral("Kind"))->SetWidth(100);
    tree.SetMultiSelect(true);
    tree.resize(300, 200);
    TcxTreeListNode* folder = tree.Add();
    folder->SetTexts(0, QStringLiteral("Tables"));
    for (int i = 0; i < 1000; ++i)
        folder->AddChild()->SetTexts(0, QStringLiteral("T%1").arg(i, 4, 10, QChar(u'0')));
    TcxTreeListNode* other = tree.Add();
    other->SetTexts(0, QStringLiteral("Views"));
    tree.show();
    // The handler narrows a mixed selection: folders cannot join a selection of objects.
    tree.OnCanSelectNode = [](TcxTreeList* t, TcxTreeListNode* n, bool& allow) {
        // A node that is the only one selected is allowed at any level; otherwise it must lie
        // below the top level. Two objects are selected when Views is tried, and its level is 0,
        // so it is refused and the count stays at 2.
        allow = t->SelectionCount() == 1 || n->Level() > 0;
    };
    // This has to come before the folder is expanded: two collapsed rows leave the bottom of the
    // viewport empty, while a thousand children would fill it.
    EXPECT_EQ(tree.HitTest(QPoint(5, tree.viewport()->height() - 2)).Node, nullptr);
    folder->SetExpanded(true);
    folder->Items(3)->SetSelected(true);
    folder->Items(4)->SetSelected(true);
    other->SetSelected(true);
    EXPECT_EQ(tree.SelectionCount(), 2);
    EXPECT_FALSE(other->Selected());

    // Hit test: the expand button left of the folder's caption, the cell of another column.
    const QRect r0 = tree.visualRect(tree.indexFromItem(folder, 0));
    // The item rectangle of the first column begins after the indentation, so half an indentation
    // to its left falls on the button.
    const TcxTreeListHitTest onButton = tree.HitTest(QPoint(r0.left() - tree.indentation() / 2, r0.center().y()));
    EXPECT_EQ(onButton.Node, folder);
    EXPECT_TRUE(onButton.HitAtButton);
    const QRect r1 = tree.visualRect(tree.indexFromItem(folder->Items(2), 1));
    const TcxTreeListHitTest inCell = tree.HitTest(r1.center());
    EXPECT_EQ(inCell.Node, folder->Items(2));
    EXPECT_EQ(inCell.Column, tree.Columns(1));
    EXPECT_FALSE(inCell.HitAtButton);

    // Refill keeps expansion, selection, focus and scroll.
    folder->Items(10)->AddChild()->SetTexts(0, QStringLiteral("ID"));
    folder->Items(10)->SetExpanded(true);
    tree.SetFocusedNode(folder->Items(500));
    folder->Items(501)->SetSelected(true);
    // Set last, because focusing a node can scroll the view and would overwrite the position.
    tree.verticalScrollBar()->setValue(400);
    // The callback builds a complete new set of children, including the one below T0010, without
    // which there would be nothing to expand again. Pointers to the old children are dead
    // afterwards, so the checks go through Items().
    tree.RefillChildren(folder, [](TcxTreeListNode* parent) {
        for (int i = 0; i < 1000; ++i) {
            TcxTreeListNode* n = parent->AddChild();
            n->SetTexts(0, QStringLiteral("T%1").arg(i, 4, 10, QChar(u'0')));
            if (i == 10)
                n->AddChild()->SetTexts(0, QStringLiteral("ID"));
        }
    });
    EXPECT_EQ(folder->Count(), 1000);
    EXPECT_TRUE(folder->Expanded());
    EXPECT_TRUE(folder->Items(10)->Expanded());
    EXPECT_EQ(tree.FocusedNode(), folder->Items(500));
    EXPECT_TRUE(folder->Items(501)->Selected());
    EXPECT_EQ(tree.verticalScrollBar()->value(), 400);
}

// The focus event stays quiet while the tree is rebuilt (the focused node goes with the old
// nodes) and reports only the node focused after it: the one fill returns, or the first node.
TEST(TreeList, RefillExpandedReportsOnlyTheFinalFocus)
{
    TcxTreeList tree;
    tree.CreateColumn(QStringLiteral("Name"));
    tree.Add()->SetTexts(0, QStringLiteral("Old"));
    tree.show();
    // Gives the tree a focused node to lose, so that a focus event raised while the old nodes are
    // removed would show up in the list.
    tree.SetFocusedNode(tree.Items(0));
    std::vector<QString> reported;
    tree.OnFocusedNodeChanged = [&](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode* focused) {
        reported.push_back(focused ? focused->Texts(0) : QStringLiteral("-"));
    };
    for (const bool focusChild : {true, false}) {
        reported.clear();
        // The callback returns the node to focus and hands back the node to scroll to through its
        // parameter. Both passes scroll to the child, so the second one also proves that the
        // scroll target does not become the focus when null is returned.
        tree.RefillExpanded([&](TcxTreeListNode*& scrollTo) {
            TcxTreeListNode* top = tree.Add();
            top->SetTexts(0, QStringLiteral("Top"));
            TcxTreeListNode* child = top->AddChild();
            child->SetTexts(0, QStringLiteral("Child"));
            scrollTo = child;
            return focusChild ? child : nullptr;
        });
        const QString expected = focusChild ? QStringLiteral("Child") : QStringLiteral("Top");
        // Comparing the whole list also checks that there was exactly one event, not just that the
        // last one was right.
        EXPECT_EQ(reported, std::vector<QString>({expected})) << focusChild;
        ASSERT_EQ(tree.Count(), 1);
        EXPECT_TRUE(tree.Items(0)->Expanded());
        ASSERT_NE(tree.FocusedNode(), nullptr);
        EXPECT_EQ(tree.FocusedNode()->Texts(0), expected);
        EXPECT_TRUE(tree.FocusedNode()->Selected());
    }
}

TEST(TreeList, NodePicturesAndExportViewIsATreeView)
{
    // Declared before the tree, which is given its address, so that it is destroyed after the
    // tree.
    TImageList images(nullptr, QSize(16, 16));
    for (int i = 0; i < 4; ++i)
        images.Add(GeneratedGlyph(QSize(16, 16), QString::number(i), i));
    TcxTreeList tree;
    tree.CreateColumn(QStringLiteral("Name"));
    tree.SetImages(&images);
    TcxTreeListNode* n = tree.Add();
    n->SetTexts(0, QStringLiteral("X"));
    // A picture list alone gives a node no icon; the node also needs an image index.
    EXPECT_TRUE(n->data(0, Qt::DecorationRole).value<QIcon>().isNull());
    n->SetImageIndex(1);
    EXPECT_FALSE(n->data(0, Qt::DecorationRole).value<QIcon>().isNull());
    n->SetStateIndex(3);
    const QImage overlay = n->data(0, Qt::DecorationRole).value<QIcon>().pixmap(16, 16).toImage();
    const QImage plain = images.Pixmap(1).toImage();
    // The state picture is drawn into the node's icon, so the result must differ from picture 1
    // alone.
    EXPECT_NE(overlay, plain);
    // Export sources adapt item views: the tree list is one.
    EXPECT_NE(qobject_cast<QTreeView*>(&tree), nullptr);
}

TEST(TreeList, BandsSpanTheirColumnsInASecondHeaderRow)
{
    TcxTreeList tree;
    // The widths come out as 60, 70, 80 and 90, and the band rectangles below are sums of them.
    for (int i = 0; i < 4; ++i)
        tree.CreateColumn(QStringLiteral("C%1").arg(i))->SetWidth(60 + 10 * i);
    // The numbers are the first column and how many columns follow from it. Names covers 60 + 70 =
    // 130 pixels, and Sizes starts at 130 and covers 80 + 90 = 170.
    const int names = tree.CreateBand(QStringLiteral("Names"), 0, 2);
    const int sizes = tree.CreateBand(QStringLiteral("Sizes"), 2, 2);
    tree.resize(400, 200);
    tree.show();
    // Measured before the bands are shown, since their row makes the header twice as high.
    const int plainHeight = tree.header()->sizeHint().height();
    EXPECT_TRUE(tree.BandRect(names).isEmpty()); // bands hidden
    tree.SetBandsVisible(true);
    EXPECT_EQ(tree.header()->sizeHint().height(), 2 * plainHeight);
    EXPECT_EQ(tree.BandRect(names), QRect(0, 0, 130, plainHeight));
    EXPECT_EQ(tree.BandRect(sizes), QRect(130, 0, 170, plainHeight));
    tree.Columns(1)->SetVisible(false);
    // A hidden column adds nothing to its band, so only the 60 of column 0 remains.
    EXPECT_EQ(tree.BandRect(names).width(), 60);
    tree.Bands(sizes).Caption = QStringLiteral("Sizes and kinds");
    // Grabbing paints the header with the changed caption and yields its real size, which shows
    // that the header took the new height and did not merely ask for it.
    const QImage header = tree.header()->grab().toImage();
    EXPECT_EQ(header.height(), 2 * plainHeight);
}

// A column sized to its contents measures the same with kept size hints as without, through
// changes of the texts, pictures, overlays, fonts and the rows shown.
TEST(TreeList, KeptSizeHintsFollowTheNodes)
{
    TImageList images(nullptr, QSize(16, 16));
    for (int i = 0; i < 4; ++i)
        images.Add(GeneratedGlyph(QSize(16, 16), QString::number(i), i));
    // Both trees go through the same steps. The one without kept hints measures afresh and is the
    // reference for the other.
    TcxTreeList kept, measured;
    kept.SetCachedSizeHints(true);
    for (TcxTreeList* tree : {&kept, &measured}) {
        tree->CreateColumn(QStringLiteral("Name"));
        // The only column would otherwise stretch across the header, and its width would say
        // nothing about the contents.
        tree->header()->setStretchLastSection(false);
        tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
        tree->resize(400, 300);
        for (int i = 0; i < 5; ++i) {
            TcxTreeListNode* node = tree->Add();
            node->SetTexts(0, QStringLiteral("Database %1").arg(i));
            node->AddChild()->SetTexts(0, QStringLiteral("a child with a longer caption"));
        }
        tree->show();
    }
    struct TStep {
        const char* Name;
        std::function<void(TcxTreeList*)> Change;
    };
    // The steps add up, each starting from the state the last one left. The text first grows and
    // then shrinks, so a kept hint that is too large shows as well as one too small. The long
    // child captions do not count until their parent is expanded.
    const std::vector<TStep> steps = {
        {"shown", [](TcxTreeList*) {}},
        {"longer text", [](TcxTreeList* t) { t->Items(2)->SetTexts(0, QStringLiteral("Database 2 renamed far longer")); }},
        {"shorter text", [](TcxTreeList* t) { t->Items(2)->SetTexts(0, QStringLiteral("D")); }},
        {"pictures", [&images](TcxTreeList* t) { t->SetImages(&images); }},
        {"a picture", [](TcxTreeList* t) { t->Items(1)->SetImageIndex(2); }},
        {"an overlay", [](TcxTreeList* t) { t->Items(1)->SetStateIndex(3); }},
        {"a larger font", [](TcxTreeList* t) {
             QFont font = t->font();
             font.setPointSize(font.pointSize() + 6);
             t->setFont(font);
         }},
        {"a bold node", [](TcxTreeList* t) {
             QFont font = t->font();
             font.setBold(true);
             t->Items(3)->setFont(0, font);
         }},
        {"children shown", [](TcxTreeList* t) { t->Items(4)->SetExpanded(true); }},
        {"larger icons", [](TcxTreeList* t) { t->setIconSize(QSize(40, 40)); }},
    };
    for (const TStep& step : steps) {
        step.Change(&kept);
        step.Change(&measured);
        for (TcxTreeList* tree : {&kept, &measured}) {
            // The rows are laid out before the column is fitted, so that the fit sees the rows the
            // step has just changed or revealed.
            tree->doItemsLayout();
            tree->header()->resizeSections(QHeaderView::ResizeToContents);
        }
        EXPECT_EQ(kept.columnWidth(0), measured.columnWidth(0)) << step.Name;
    }
    // Two widths of 0 would be equal at every step, so this makes sure that something was really
    // measured.
    EXPECT_GT(measured.columnWidth(0), 0);
}
