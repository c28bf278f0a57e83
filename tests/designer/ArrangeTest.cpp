// Automatic arrangement: the layout of connected groups and loose objects, on a page and against
// the step-by-step reference.
#include "designer/diagram/vDBDArrange.h"
#include "designer/diagram/vDBDModel.h"
#include "tests/designer/ArrangeDirect.h"
#include "tests/designer/TestObjects.h"

#include <gtest/gtest.h>

#include <random>

using namespace harlock;
using namespace harlock::testing;

namespace {

// Checks the automatic arrangement from two sides: small pages with hand-worked positions, and
// generated graphs whose result must equal that of TDirectArrange, the step-by-step reference,
// point for point. The page tests build boxes and connectors through the fixture, call Arrange on
// the page and read the base points back. The graph tests leave the page out and give the same
// sizes and links to TvKtArrange and to the reference. A link is a pair of indexes into the sizes,
// so both sides must get the two vectors in the same order.
struct Fixture {
    TvDBDModel model;
    TvDBDCustomModelPage* page;
    Fixture() : page(model.NewPage())
    {
        model.SetCurrentPage(page);
        // With snapping on, positions could be rounded to the grid and no longer match the bare
        // results in the tables.
        page->Options()->SetSnapToGrid(false);
    }
    TTestBox* Box(int w, int h, QPoint at = {1000, 1000})
    {
        return AddBox(page, at.x(), at.y(), w, h);
    }
    TvDBDConnector* Connect(TvDBDFloatObject* s, TvDBDFloatObject* d)
    {
        auto* c = TvDBDFloatObject::New<TvDBDConnector>(page, nullptr);
        // Cleared before the ends are set, so that the setters below have no callback to call.
        c->OnBeforeChange = nullptr;
        c->SetSource(s);
        c->SetDest(d);
        c->SetVisible(true);
        return c;
    }
};

} // namespace

TEST(Arrange, PageCases)
{
    // The expected points show columns 200 apart for linked objects: a width of 183 leaves the
    // neighbour at 200, 184 moves it to 400, and 383 still gives 400. Loose objects are packed
    // with a gap of 20 instead, so below a box 50 high the next one starts at 70.
    struct Case {
        const char* what;
        std::vector<QPoint> sizes;
        std::vector<std::pair<int, int>> links;
        std::vector<QPoint> expected;
    };
    const Case cases[] = {
        {"one object stays", {{100, 50}}, {}, {{1000, 1000}}},
        {"two loose, the first wider: the second below",
         {{100, 50}, {80, 80}},
         {},
         {{0, 0}, {0, 70}}},
        {"two loose, the first taller: the second right",
         {{50, 100}, {80, 80}},
         {},
         {{0, 0}, {70, 0}}},
        {"A-B, A narrow", {{183, 50}, {100, 50}}, {{0, 1}}, {{0, 0}, {200, 0}}},
        {"A-B, A 184 wide", {{184, 50}, {100, 50}}, {{0, 1}}, {{0, 0}, {400, 0}}},
        {"A-B, A 383 wide", {{383, 50}, {100, 50}}, {{0, 1}}, {{0, 0}, {400, 0}}},
        {"a chain of three stays in a row",
         {{100, 50}, {100, 50}, {100, 50}},
         {{0, 1}, {1, 2}},
         {{0, 0}, {200, 0}, {400, 0}}},
        {"a wide object pushes its neighbours",
         {{100, 50}, {400, 50}, {100, 50}},
         {{0, 1}, {1, 2}},
         {{0, 0}, {200, 0}, {800, 0}}},
        {"groups before loose objects",
         {{50, 50}, {100, 50}, {100, 50}},
         {{1, 2}},
         {{0, 200}, {0, 0}, {200, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        std::vector<TvDBDFloatObject*> boxes;
        for (const QPoint& s : c.sizes)
            boxes.push_back(f.Box(s.x(), s.y()));
        for (const auto& [a, b] : c.links)
            f.Connect(boxes[size_t(a)], boxes[size_t(b)]);
        // An empty list stands for the whole page: no box is named here, yet the boxes are
        // expected to be moved and selected.
        f.page->Arrange({});
        std::vector<QPoint> got;
        for (TvDBDFloatObject* b : boxes)
            got.push_back(b->GetBasePoint());
        EXPECT_EQ(got, c.expected);
        TDirectArrange direct(c.sizes, c.links);
        // The reference is run from two objects up. A single object keeps its place at (1000,
        // 1000), which the reference cannot know, as it gets sizes and links without positions.
        if (c.sizes.size() >= 2) {
            EXPECT_EQ(direct.Run(), c.expected);
        }
        for (TvDBDFloatObject* b : boxes)
            EXPECT_TRUE(b->Selected());
    }
}

TEST(Arrange, ExtentAndNoObjects)
{
    // Odd start values, so that an extent left alone can be told from one set to zeros. With no
    // object or one object it must come back untouched.
    TvDBDRect extent(1, 2, 3, 4);
    TvKtArrange none(std::vector<QPoint>{}, {});
    none.Arrange(extent);
    EXPECT_EQ(extent, TvDBDRect(1, 2, 3, 4));
    TvKtArrange one(std::vector<QPoint>{{10, 10}}, {});
    one.Arrange(extent);
    EXPECT_EQ(extent, TvDBDRect(1, 2, 3, 4));
    TvKtArrange two(std::vector<QPoint>{{100, 50}, {80, 80}}, {});
    two.Arrange(extent);
    // The second box lies below the first at y 70, so the extent ends at 70 + 80 = 150, and its
    // width is the larger of 100 and 80.
    EXPECT_EQ(extent, TvDBDRect(0, 0, 100, 150));
}

TEST(Arrange, OnlyConnectorsAtTheGivenObjectsAreRouted)
{
    Fixture f;
    TTestBox* a = f.Box(100, 50, {0, 0});
    TTestBox* b = f.Box(100, 50, {500, 0});
    TTestBox* c = f.Box(100, 50, {0, 500});
    TTestBox* d = f.Box(100, 50, {500, 500});
    TvDBDConnector* ab = f.Connect(a, b);
    TvDBDConnector* cd = f.Connect(c, d);
    // A copy taken before the arrangement, to compare with the route afterwards.
    const TvDBDPoints cdRoute = cd->Points();
    f.page->Arrange({a, b});
    EXPECT_EQ(a->GetBasePoint(), QPoint(0, 0));
    EXPECT_EQ(b->GetBasePoint(), QPoint(200, 0));
    EXPECT_EQ(c->GetBasePoint(), QPoint(0, 500));
    EXPECT_EQ(cd->Points(), cdRoute);
    // Box b now spans x 200 to 300. A route that had not followed it would still end at its old
    // place, x 500.
    EXPECT_LT(ab->AbsPoint(ab->PointCount() - 1).x(), 300);
}

TEST(Arrange, SameAsTheStepByStepReferenceOnSeededGraphs)
{
    // The seed is fixed, so a failing graph comes back on the next run. Remainders of the raw
    // output are used because the std distributions may give other values with another library.
    std::mt19937 random(159);
    for (int graph = 0; graph < 50; ++graph) {
        const int n = 2 + int(random() % 299);
        std::vector<QPoint> sizes;
        for (int i = 0; i < n; ++i)
            sizes.push_back(QPoint(60 + int(random() % 400), 45 + int(random() % 300)));
        // From forests of small groups to one connected crowd, with doubled and dangling links.
        const int density = int(random() % 4);
        // The first five graphs get 0 to 5 links, so nearly everything is loose. Later ones grow
        // with the density: 300 objects at density 3 get 300 to 304 links, at density 0 at most 4.
        const int linkCount = graph < 5 ? int(random() % 6) : n * density / 3 + int(random() % 5);
        std::vector<std::pair<int, int>> links;
        for (int k = 0; k < linkCount; ++k) {
            const int a = int(random() % uint32_t(n));
            const int spread = 1 + int(random() % 8);
            // The second end lies 0 to 7 places after the first and is held to the last index. An
            // addend of 0 links an object to itself, which both sides must accept.
            const int b = std::min(n - 1, a + int(random() % uint32_t(spread)));
            links.emplace_back(a, b);
        }
        SCOPED_TRACE(::testing::Message()
                     << "graph " << graph << ", " << n << " objects, " << links.size() << " links");
        TvKtArrange fast(sizes, links);
        TvDBDRect extent;
        fast.Arrange(extent);
        TDirectArrange direct(sizes, links);
        const std::vector<QPoint> expected = direct.Run();
        // Stops at the first graph that differs; the trace above names it by number and size.
        ASSERT_EQ(fast.Positions(), expected);
        EXPECT_EQ(extent, TvDBDRect(0, 0, direct.Extent.x(), direct.Extent.y()));
    }
}

// Shapes whose forces cancel or sit near the step thresholds, so that some steps need the force
// summed in full; the result must still be the step-by-step one.
TEST(Arrange, SameAsTheStepByStepReferenceWhereForcesCancel)
{
    using TLinks = std::vector<std::pair<int, int>>;
    auto star = [](int n) {
        TLinks l;
        for (int i = 1; i < n; ++i)
            l.emplace_back(0, i);
        return l;
    };
    auto ring = [](int n) {
        TLinks l;
        // The remainder closes the ring: the last object links back to object 0.
        for (int i = 0; i < n; ++i)
            l.emplace_back(i, (i + 1) % n);
        return l;
    };
    auto complete = [](int n) {
        TLinks l;
        for (int i = 0; i < n; ++i)
            for (int j = i + 1; j < n; ++j)
                l.emplace_back(i, j);
        return l;
    };
    auto grid = [](int w, int h) {
        TLinks l;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                if (x + 1 < w)
                    l.emplace_back(y * w + x, y * w + x + 1);
                if (y + 1 < h)
                    l.emplace_back(y * w + x, (y + 1) * w + x);
            }
        return l;
    };
    auto binaryTree = [](int n) {
        TLinks l;
        // The parent of object i is (i - 1) / 2, so 1 and 2 hang on 0, and 3 and 4 on 1. With 127
        // objects the seven levels are full.
        for (int i = 1; i < n; ++i)
            l.emplace_back((i - 1) / 2, i);
        return l;
    };
    auto randomTree = [](int n, unsigned seed) {
        std::mt19937 random(seed);
        TLinks l;
        // Linking each object to an earlier one gives a connected graph without cycles. Starting
        // at 1 also keeps the divisor above zero.
        for (int i = 1; i < n; ++i)
            l.emplace_back(i, int(random() % uint32_t(i)));
        return l;
    };
    struct Case {
        const char* what;
        int n;
        TLinks links;
    };
    const Case cases[] = {
        {"a star of 40", 40, star(40)},
        {"a ring of 60", 60, ring(60)},
        {"all of 12 linked", 12, complete(12)},
        {"a grid of 10 by 10", 100, grid(10, 10)},
        {"a binary tree of 127", 127, binaryTree(127)},
        {"a random tree of 125", 125, randomTree(125, 500)},
    };
    // Summed over the shapes, as a single shape need not reach the full sum. If none did, the
    // comparison would pass without having tried that path.
    int64_t summedInFull = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::vector<QPoint> sizes(size_t(c.n), QPoint(120, 80));
        TvKtArrange fast(sizes, c.links);
        TvDBDRect extent;
        fast.Arrange(extent);
        TDirectArrange direct(sizes, c.links);
        EXPECT_EQ(fast.Positions(), direct.Run());
        EXPECT_EQ(extent, TvDBDRect(0, 0, direct.Extent.x(), direct.Extent.y()));
        EXPECT_LE(fast.Fallbacks(), fast.Decisions());
        summedInFull += fast.Fallbacks();
    }
    // The shapes reach steps that the quick sums leave open.
    EXPECT_GT(summedInFull, 0);
}
