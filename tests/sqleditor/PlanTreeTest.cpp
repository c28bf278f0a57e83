/*
 * Checks layout, hit testing, captions, range limits and selection of the plan tree on small trees
 * built in code. Build turns a list of parent indexes into nodes within one update, and Places
 * reads their levels and rows back in creation order, so layouts can be compared as tables. The
 * mouse tests call the tree's mouse methods directly with viewport points, which is why picture
 * positions are first mapped from PaintBox to the viewport.
 */
#include "sqleditor/PlanTree.h"

#include <QScrollBar>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

struct TPlace {
    int Level, Row;
};

std::vector<TPlace> Places(const TCustomPlanTree& tree)
{
    std::vector<TPlace> out;
    for (int i = 0; i < tree.NodeCount(); ++i)
        out.push_back({tree.Nodes(i)->Level(), tree.Nodes(i)->Row()});
    return out;
}

// Nodes are listed by parent index (-1 for a root) in creation order.
void Build(TCustomPlanTree& tree, const std::vector<int>& parents)
{
    // A parent is looked up in made, so its index must be lower than the child's own: {-1, 0, 1}
    // is a root, its child and its grandchild.
    tree.BeginUpdate();
    std::vector<TPlanNode*> made;
    for (int p : parents)
        made.push_back(p < 0 ? tree.AddRoot() : made[size_t(p)]->AddChild());
    tree.EndUpdate();
}

} // namespace

TEST(PlanTree, LayoutTables)
{
    // In normal mode a second root starts below all rows of the first: after children on rows 0
    // and 1 it gets row 2. In compact mode a lone root moves up to row 1, which is free in column
    // 0. With a child it stays on row 2, since the child would meet the first root's child at
    // column 1, row 1. The last two cases repeat this one level deeper.
    struct TCase {
        const char* Name;
        std::vector<int> Parents;
        TPlanMode Mode;
        std::vector<TPlace> Expected;
    } cases[] = {
        {"root with three children", {-1, 0, 0, 0}, pmNormal, {{0, 0}, {1, 0}, {1, 1}, {1, 2}}},
        {"two roots, normal", {-1, 0, 0, -1}, pmNormal, {{0, 0}, {1, 0}, {1, 1}, {0, 2}}},
        {"two roots, compact", {-1, 0, 0, -1}, pmCompact, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
        {"second root with a child, normal", {-1, 0, 0, -1, 3}, pmNormal,
         {{0, 0}, {1, 0}, {1, 1}, {0, 2}, {1, 2}}},
        {"second root with a child, compact", {-1, 0, 0, -1, 3}, pmCompact,
         {{0, 0}, {1, 0}, {1, 1}, {0, 2}, {1, 2}}},
        {"leaf after a deep sibling moves up", {-1, 0, 1, 1, 0}, pmCompact,
         {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 1}}},
        {"subtree blocked by the column below stays", {-1, 0, 1, 1, 0, 4}, pmCompact,
         {{0, 0}, {1, 0}, {2, 0}, {2, 1}, {1, 2}, {2, 2}}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TPlanTree tree;
        tree.SetMode(c.Mode);
        Build(tree, c.Parents);
        const auto got = Places(tree);
        ASSERT_EQ(got.size(), c.Expected.size());
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_EQ(got[i].Level, c.Expected[i].Level) << "node " << i;
            EXPECT_EQ(got[i].Row, c.Expected[i].Row) << "node " << i;
        }
    }
}

TEST(PlanTree, GeometryAndHitTest)
{
    TPlanTree tree;
    Build(tree, {-1, 0, 0, 0});
    // 16 x 16 nodes, ranges 64 and 32.
    EXPECT_EQ(tree.NodePos(tree.Nodes(2)), QPoint(80 + 64, 48 + 32));
    // One step is node plus range: 16 + 64 = 80 across and 16 + 32 = 48 down. Two columns and
    // three rows plus one more range each way make 224 x 176.
    EXPECT_EQ(tree.PictureSize(), QSize(2 * 80 + 64, 3 * 48 + 32));
    EXPECT_EQ(tree.PaintBox()->size(), tree.PictureSize());
    EXPECT_EQ(tree.NodeAtPicture(QPoint(64 + 3, 32 + 3)), tree.Nodes(0));
    EXPECT_EQ(tree.NodeAtPicture(QPoint(144 + 15, 80 + 15)), tree.Nodes(2));
    EXPECT_EQ(tree.NodeAtPicture(QPoint(10, 10)), nullptr);
    EXPECT_EQ(tree.NodeAtPicture(QPoint(144 + 3, 32 + 3)), tree.Nodes(1));
    EXPECT_EQ(tree.NodeAtPicture(QPoint(64 + 3, 80 + 3)), nullptr); // nothing at column 0 row 1
    tree.Nodes(1)->SetText(QStringLiteral("Ab"));
    const QRect caption = tree.CaptionRect(tree.Nodes(1));
    EXPECT_EQ(caption.top(), 32 + 16 + 2);
    EXPECT_EQ(tree.NodeAtPicture(caption.center()), tree.Nodes(1));
}

TEST(PlanTree, CaptionsAreCutAndHinted)
{
    TPlanTree tree;
    Build(tree, {-1});
    TPlanNode* node = tree.Nodes(0);
    // Caption lines end at the first empty line, so "hidden" is left out.
    node->SetText(QStringLiteral("short\r\n\r\nhidden"));
    EXPECT_EQ(node->Lines(), QStringList({"short"}));
    EXPECT_TRUE(tree.CaptionFits(node));
    node->SetText(QString(60, QLatin1Char('W')));
    EXPECT_FALSE(tree.CaptionFits(node));
    const int room = 16 + 64 - 14;
    const QString shown = tree.FitLine(node->Lines()[0], room);
    EXPECT_TRUE(shown.endsWith(QStringLiteral("...")));
    EXPECT_LE(QFontMetrics(tree.font()).horizontalAdvance(shown), room);
    // With no room even for the dots the result is empty.
    EXPECT_EQ(tree.FitLine(QStringLiteral("abc"), 1), QString());

    tree.resize(300, 200);
    const QPoint over = tree.PaintBox()->mapTo(tree.viewport(), QPoint(64 + 8, 32 + 8));
    tree.MouseMove(over);
    EXPECT_EQ(tree.HintNode(), node);
    EXPECT_EQ(tree.CursorNumber(), TCustomPlanTree::crHandPoint);
    // The hint is only for captions that are cut; it goes once the text fits and the mouse moves
    // again.
    node->SetText(QStringLiteral("fits"));
    tree.MouseMove(over);
    EXPECT_EQ(tree.HintNode(), nullptr);
    tree.MouseMove(QPoint(2, 2));
    EXPECT_EQ(tree.CursorNumber(), TCustomPlanTree::crHandFree);
}

TEST(PlanTree, RangesAreChecked)
{
    TPlanTree tree;
    // The lower limits differ: 16 is accepted across and 8 down, one less raises. Each direction
    // has its own exception type, which the handlers check against the case.
    struct TCase {
        bool Horizontal;
        int Value;
        bool Raises;
    } cases[] = {{true, 15, true}, {true, 16, false}, {true, 1001, true},
                 {false, 7, true}, {false, 8, false}, {false, 1000, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Value);
        try {
            c.Horizontal ? tree.SetHorRange(c.Value) : tree.SetVertRange(c.Value);
            EXPECT_FALSE(c.Raises);
        } catch (const EPlanHorRange& e) {
            EXPECT_TRUE(c.Raises && c.Horizontal);
            EXPECT_EQ(e.Message(), QString("Illegal horizontal range between plan nodes (%1)").arg(c.Value));
        } catch (const EPlanVertRange& e) {
            EXPECT_TRUE(c.Raises && !c.Horizontal);
            EXPECT_EQ(e.Message(), QString("Illegal vertical range between plan nodes (%1)").arg(c.Value));
        }
    }
    EXPECT_THROW(tree.EndUpdate(), EPlanUpdate);
}

TEST(PlanTree, SelectionByClickDragAndQuery)
{
    TPlanTree tree;
    // Seven children need 7 * 48 + 32 = 368 pixels of height, more than the 120 of the widget, so
    // there is something to scroll.
    Build(tree, {-1, 0, 0, 0, 0, 0, 0, 0});
    tree.resize(120, 120);
    tree.show();
    std::vector<std::pair<TPlanNode*, bool>> events;
    tree.OnSelection = [&](TCustomPlanTree*, TPlanNode* node, bool on) { events.push_back({node, on}); };
    int queries = 0;
    bool allow = true;
    tree.OnSelectQuery = [&](TCustomPlanTree*, TPlanNode*, bool& can) {
        ++queries;
        can = allow;
    };
    // Gives the middle of a node in viewport coordinates, which depend on the scroll position at
    // the call. The long drag therefore takes its start point once, before anything scrolls.
    auto at = [&](TPlanNode* node) {
        return tree.PaintBox()->mapTo(tree.viewport(), tree.NodePos(node) + QPoint(8, 8));
    };
    // A drag under 3 pixels is a click.
    tree.MouseDown(at(tree.Nodes(0)));
    tree.MouseMove(at(tree.Nodes(0)) + QPoint(2, 0));
    tree.MouseUp(at(tree.Nodes(0)) + QPoint(2, 0));
    EXPECT_EQ(tree.Selected(), tree.Nodes(0));
    ASSERT_EQ(events.size(), 1u);

    // A longer drag scrolls and selects nothing.
    const QPoint start = at(tree.Nodes(1));
    tree.MouseDown(start);
    tree.MouseMove(start - QPoint(0, 40));
    EXPECT_EQ(tree.CursorNumber(), TCustomPlanTree::crHandGet);
    tree.MouseUp(start - QPoint(0, 40));
    EXPECT_EQ(tree.Selected(), tree.Nodes(0));
    EXPECT_GT(tree.verticalScrollBar()->value(), 0);
    tree.verticalScrollBar()->setValue(0);

    // A refused query keeps the selection and sends nothing.
    allow = false;
    tree.SetSelected(tree.Nodes(1));
    EXPECT_EQ(tree.Selected(), tree.Nodes(0));
    EXPECT_EQ(events.size(), 1u);

    // A click on empty space deselects without asking.
    const int asked = queries;
    // allow is still false here, so the deselection goes through only because no query is sent.
    tree.MouseDown(QPoint(1, 1));
    tree.MouseUp(QPoint(1, 1));
    EXPECT_EQ(tree.Selected(), nullptr);
    EXPECT_EQ(queries, asked);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[1].first, tree.Nodes(0));
    EXPECT_FALSE(events[1].second);

    TPlanTree other;
    Build(other, {-1});
    EXPECT_THROW(tree.SetSelected(other.Nodes(0)), EPlanSelection);
    tree.Clear();
    EXPECT_EQ(tree.NodeCount(), 0);
}
