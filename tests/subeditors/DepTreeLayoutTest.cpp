// The dependency tree geometry without a window, and the item store of the view.
#include "subeditors/DepTreeView.h"
#include "subeditors/ImgObjDepTreeView.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <vector>

using namespace harlock;

namespace {

// A small graph of named items; the layout measures 6 pixels per letter, 13 high.
struct Graph {
    // Checks the rectangles, flags and connectors that TDepTreeLayout computes, then the item
    // store and hash of the object view. A test gives its graph as caption pairs, Link turns them
    // into owned items, and MakeLayout supplies a fixed text measure, so the expected pixels do
    // not depend on fonts. Build lays the graph out from the root, and the nodes are compared by
    // index, so their order (root, right side depth first, then left side) is part of the
    // expectation. The view tests check that a new root or style rebuilds the layout and that a
    // failed lookup leaves it alone.
    std::map<QString, std::unique_ptr<TDepItem>> items;
    // The map owns the items, while links and nodes hold raw pointers to them. The unique_ptr
    // keeps an item's address fixed as more captions are added, so the graph must outlive the
    // layout or view that uses it.
    TDepItem* operator[](const QString& name)
    {
        // The first use of a caption creates the item and later uses return the same one, so links
        // can be listed in any order and a caption may occur in several of them.
        auto& slot = items[name];
        if (!slot) {
            slot = std::make_unique<TDepItem>();
            slot->Caption = name;
        }
        return slot.get();
    }
    // "A>B": A depends on B.
    void Link(const QString& from, const QString& to) { (*this)[from]->AddDependency((*this)[to]); }
};

TDepTreeLayout MakeLayout()
{
    TDepTreeLayout layout;
    // One letter counts 6 pixels in either text style, as the second argument is ignored. "A" is 6
    // wide and falls under the minimum node width, while the 15 letters of LONG_TABLE_NAME give
    // 90.
    layout.MeasureText = [](const TDepItem* item, bool) { return QSize(6 * int(item->Caption.size()), 13); };
    return layout;
}

// Plain copy of the node fields under test, with the parent's index replaced by its caption so
// that a table row can be written by hand.
struct ShownNode {
    QString Caption;
    QRect Rect;
    bool Cycle = false, Repeated = false, Root = false;
    QString Parent; // caption of the parent node, empty for the root
};

std::vector<ShownNode> Shown(const TDepTreeLayout& layout)
{
    std::vector<ShownNode> shown;
    // The parent is an index into the same node list and is negative for the root, hence the test
    // before it is used.
    for (const TDepNode& n : layout.Nodes())
        shown.push_back({n.Item->Caption, n.Rect, n.IsCycle, n.IsRepeated, n.IsRootItem,
                         n.Parent >= 0 ? layout.Nodes()[size_t(n.Parent)].Item->Caption : QString()});
    return shown;
}

// One graph, the sides to show and the nodes expected, in the order Build stores them. A link pair
// reads like Link: the first caption depends on the second.
struct LayoutCase {
    const char* name;
    std::vector<std::pair<const char*, const char*>> links;
    TDependencyType style;
    std::vector<ShownNode> expected;
};

} // namespace

TEST(DepTreeLayout, PlacesNodesByTheTable)
{
    // Columns are 20 pixels apart and rows 10, starting at (10, 10). A 50 wide root puts the next
    // column at 10 + 50 + 20 = 80, and a 21 high node puts the next row at 10 + 21 + 10 = 41. A
    // parent is centred on its children: rows 10 and 41 place it at (10 + 41) / 2 = 25. With a
    // left side, the root itself moves to the second column.
    const std::vector<LayoutCase> cases = {
        {"lone root at (10, 10)", {}, dtBoth, {{"A", QRect(10, 10, 50, 21), false, false, true, ""}}},
        {"cycle A>B>A stops at the red node",
         {{"A", "B"}, {"B", "A"}},
         dtDependOn,
         {{"A", QRect(10, 10, 50, 21), false, false, true, ""},
          {"B", QRect(80, 10, 50, 21), false, false, false, "A"},
          {"A", QRect(150, 10, 50, 21), true, false, true, "B"}}},
        {"an item reached twice is expanded once",
         {{"A", "B"}, {"A", "C"}, {"B", "D"}, {"C", "D"}, {"D", "E"}},
         dtDependOn,
         {{"A", QRect(10, 25, 50, 21), false, false, true, ""},
          {"B", QRect(80, 10, 50, 21), false, false, false, "A"},
          {"D", QRect(150, 10, 50, 21), false, false, false, "B"},
          {"E", QRect(220, 10, 50, 21), false, false, false, "D"},
          {"C", QRect(80, 41, 50, 21), false, false, false, "A"},
          {"D", QRect(150, 41, 50, 21), false, true, false, "C"}}},
        {"dependents only: the left side",
         {{"B", "A"}, {"C", "A"}, {"A", "X"}},
         dtDependent,
         {{"A", QRect(80, 25, 50, 21), false, false, true, ""},
          {"B", QRect(10, 10, 50, 21), false, false, false, "A"},
          {"C", QRect(10, 41, 50, 21), false, false, false, "A"}}},
        {"both sides share one root node",
         {{"B", "A"}, {"A", "X"}, {"A", "Y"}},
         dtBoth,
         {{"A", QRect(80, 25, 50, 21), false, false, true, ""},
          {"X", QRect(150, 10, 50, 21), false, false, false, "A"},
          {"Y", QRect(150, 41, 50, 21), false, false, false, "A"},
          {"B", QRect(10, 25, 50, 21), false, false, false, "A"}}},
        {"a long caption widens its node",
         {{"A", "LONG_TABLE_NAME"}},
         dtDependOn,
         {{"A", QRect(10, 10, 50, 21), false, false, true, ""},
          {"LONG_TABLE_NAME", QRect(80, 10, 98, 21), false, false, false, "A"}}},
    };
    for (const LayoutCase& c : cases) {
        SCOPED_TRACE(c.name);
        Graph g;
        // Asking for "A" creates it, so the case without links still has a root.
        TDepItem* root = g["A"];
        for (const auto& [from, to] : c.links)
            g.Link(from, to);
        // Build is given the root item but the test sets the mark itself. A cycle's second node
        // for the same item is expected to carry the root flag too, because the flag follows the
        // item and not the position.
        root->IsRoot = true;
        TDepTreeLayout layout = MakeLayout();
        layout.Build(root, c.style);
        const std::vector<ShownNode> shown = Shown(layout);
        // Fatal on purpose: the loop below indexes the expected rows with the same counter.
        ASSERT_EQ(shown.size(), c.expected.size());
        for (size_t i = 0; i < shown.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(shown[i].Caption, QString(c.expected[i].Caption));
            EXPECT_EQ(shown[i].Rect, c.expected[i].Rect);
            EXPECT_EQ(shown[i].Cycle, c.expected[i].Cycle);
            EXPECT_EQ(shown[i].Repeated, c.expected[i].Repeated);
            EXPECT_EQ(shown[i].Root, c.expected[i].Root);
            EXPECT_EQ(shown[i].Parent, c.expected[i].Parent);
        }
        // No item keeps the walk's mark.
        for (auto& [name, item] : g.items)
            EXPECT_FALSE(item->Visiting);
    }
}

TEST(DepTreeLayout, ConnectorsOfCyclesBackToTheRoot)
{
    // The cycle's closing connector differs by side: among the dependents it has an arrow but no
    // line of its own, among the dependencies a line but no arrow.
    struct Case {
        TDependencyType style;
        bool line, arrow;
    };
    for (const Case& c : {Case{dtDependent, false, true}, Case{dtDependOn, true, false}}) {
        SCOPED_TRACE(int(c.style));
        Graph g;
        g.Link("A", "B");
        g.Link("B", "A");
        g["A"]->IsRoot = true;
        TDepTreeLayout layout = MakeLayout();
        layout.Build(g["A"], c.style);
        // The nodes are A, B and the A that closes the cycle. Each node except the root has one
        // connector, so connector 1 belongs to node 2.
        ASSERT_EQ(layout.Nodes().size(), 3u);
        ASSERT_EQ(layout.Connectors().size(), 2u);
        const TDepConnector& toB = layout.Connectors()[0];
        EXPECT_TRUE(toB.Line);
        EXPECT_TRUE(toB.Arrow);
        EXPECT_FALSE(toB.Stub);
        const TDepConnector& back = layout.Connectors()[1];
        EXPECT_EQ(back.Line, c.line);
        EXPECT_EQ(back.Arrow, c.arrow);
        // The cycle node's stub on its outer side, 5 pixels long.
        EXPECT_TRUE(back.Stub);
        // The sums below use left + width because QRect::right() is one less than the outer edge:
        // a node at 10 with width 50 has right() 59, but its connector starts at 60.
        const QRect r = layout.Nodes()[2].Rect;
        if (c.style == dtDependent) {
            EXPECT_EQ(back.StubStart, QPoint(r.left(), r.top() + r.height() / 2));
            EXPECT_EQ(back.StubEnd, QPoint(r.left() - 5, r.top() + r.height() / 2));
        } else {
            EXPECT_EQ(back.StubStart, QPoint(r.left() + r.width(), r.top() + r.height() / 2));
            EXPECT_EQ(back.StubEnd, QPoint(r.left() + r.width() + 5, r.top() + r.height() / 2));
        }
    }
    // The elbow of a right-side node: from the parent's right edge to the node's left edge.
    Graph g;
    g.Link("A", "B");
    g["A"]->IsRoot = true;
    TDepTreeLayout layout = MakeLayout();
    layout.Build(g["A"], dtBoth);
    ASSERT_EQ(layout.Connectors().size(), 1u);
    // A spans x 10 to 60 and B starts at 80, so the elbow bends halfway at 70. The height is 10 +
    // 21 / 2 = 20 in whole pixels.
    EXPECT_EQ(layout.Connectors()[0].Start, QPoint(60, 20));
    EXPECT_EQ(layout.Connectors()[0].End, QPoint(80, 20));
    EXPECT_EQ(layout.Connectors()[0].MiddleX, 70);
    // The content ends one 10 pixel border after the last node: 80 + 50 + 10 = 140 wide and 10 +
    // 21 + 10 = 41 high.
    EXPECT_EQ(layout.ContentSize(), QSize(140, 41));
}

TEST(DepTreeLayout, NodeSizeRule)
{
    struct Case {
        QSize text;
        bool image;
        QSize expected;
    };
    const QSize image(16, 16);
    // A node is its text plus 8 pixels each way, at least 50 wide and 20 high. Text of 80 x 13
    // gives 88 x 21, and a 16 pixel image adds 16 + 4 to the width, which makes 108. Text 9 high
    // would give 17 and is raised to 20.
    for (const Case& c : {Case{QSize(10, 13), false, QSize(50, 21)}, Case{QSize(80, 13), false, QSize(88, 21)},
                          Case{QSize(80, 13), true, QSize(108, 21)}, Case{QSize(80, 9), true, QSize(108, 20)},
                          Case{QSize(80, 8), false, QSize(88, 20)}}) {
        EXPECT_EQ(TDepTreeLayout::NodeSize(c.text, c.image, image), c.expected);
    }
    // A larger image also drives the height: 24 + 4 = 28 exceeds the text's 13 + 8 = 21. The width
    // is 40 + 8 + 24 + 4 = 76.
    EXPECT_EQ(TDepTreeLayout::NodeSize(QSize(40, 13), true, QSize(24, 24)), QSize(76, 28));
}

TEST(ImgObjDepTreeView, ItemsByCaptionAndKind)
{
    TImgObjDepTreeView view;
    // The arguments are the item depended on with its kind, then the kind and caption of the
    // dependent: V, of kind 28, depends on T.
    view.AddLink("T", 2, 28, "V");
    view.AddLink("T", 2, 26, "T"); // a procedure with the table's name
    view.AddLink("T", 2, 28, "V"); // again: nothing new
    // Items are keyed by caption and kind together, so T of kind 2, V of kind 28 and T of kind 26
    // are three items. The repeated link adds neither an item nor a second entry in the
    // dependents.
    EXPECT_EQ(view.ItemCount(), 3);
    TDepItem* table = view.FindItem("T", 2);
    TDepItem* proc = view.FindItem("T", 26);
    ASSERT_TRUE(table && proc);
    EXPECT_NE(table, proc);
    // The lookup is case-sensitive.
    EXPECT_EQ(view.FindItem("t", 2), nullptr);
    EXPECT_EQ(table->Dependents().size(), 2u);
    EXPECT_EQ(view.FindItem("V", 28)->DependsOn(), std::vector<TDepItem*>{table});

    ASSERT_TRUE(view.SetRootByName("T", 2));
    EXPECT_EQ(view.RootItem(), table);
    EXPECT_TRUE(table->IsRoot);
    const size_t shown = view.Layout().Nodes().size();
    EXPECT_EQ(shown, 3u);
    // A failed lookup must leave root and layout untouched. The second call uses a caption that
    // exists, but not with that kind.
    EXPECT_FALSE(view.SetRootByName("NOPE", 2));
    EXPECT_FALSE(view.SetRootByName("T", 28));
    EXPECT_EQ(view.RootItem(), table);
    EXPECT_EQ(view.Layout().Nodes().size(), shown);

    view.Clear();
    EXPECT_EQ(view.ItemCount(), 0);
    EXPECT_EQ(view.RootItem(), nullptr);
    EXPECT_TRUE(view.Layout().Nodes().empty());
    EXPECT_EQ(view.FindItem("T", 2), nullptr);
}

TEST(ImgObjDepTreeView, HashSpreadsByKindAndBytes)
{
    // Odd length sets bit 7; the kind shifts the bucket; the value stays in 0 … 255.
    EXPECT_EQ(TDepItemHashTraits::Hash("A", 0), (0x41 | 128) % 256);
    // The bytes are combined by exclusive or and the kind is added: 0x41 ^ 0x42 is 3, plus 2 gives
    // bucket 5. Below, 193 + 200 = 393 wraps to 137.
    EXPECT_EQ(TDepItemHashTraits::Hash("AB", 2), (0x41 ^ 0x42) + 2);
    EXPECT_EQ(TDepItemHashTraits::Hash("A", 200), ((0x41 | 128) + 200) % 256);
    // Here the sum is 3 - 10 = -7, and the C++ remainder of a negative number is not positive, so
    // the hash has to bring it back into the bucket range.
    const int negative = TDepItemHashTraits::Hash("AB", -10);
    EXPECT_GE(negative, 0);
    EXPECT_LT(negative, 256);
}

TEST(DepTreeView, ViewStyleAndRootFollowThroughTheView)
{
    Graph g;
    g.Link("A", "B");
    g.Link("C", "A");
    TDepTreeView view;
    // Setting the root marks the item and rebuilds the layout at once. With both sides shown, A
    // appears with B on the right and C on the left.
    view.SetRootItem(g["A"]);
    EXPECT_TRUE(g["A"]->IsRoot);
    EXPECT_EQ(view.Layout().Nodes().size(), 3u);
    view.SetViewStyle(dtDependOn);
    EXPECT_EQ(view.Layout().Nodes().size(), 2u);
    view.SetViewStyle(dtDependent);
    EXPECT_EQ(view.Layout().Nodes().size(), 2u);
    EXPECT_EQ(view.Layout().Nodes()[1].Item, g["C"]);
    // Changing the root must clear the mark on the previous item, or two items would count as
    // root. A null root clears it as well and empties the layout.
    view.SetRootItem(g["B"]);
    EXPECT_FALSE(g["A"]->IsRoot);
    EXPECT_TRUE(g["B"]->IsRoot);
    view.SetRootItem(nullptr);
    EXPECT_FALSE(g["B"]->IsRoot);
    EXPECT_TRUE(view.Layout().Nodes().empty());
}
