// Connectors: fresh routes, following the ends, segment moves, route cleaning and checks.
#include "designer/core/vDBDConnector.h"
#include "tests/designer/TestObjects.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace harlock;
using namespace harlock::testing;

namespace {

// Checks how a connector lays its route between two boxes and keeps it right while boxes move,
// segments are dragged and ends are freed. The fixture puts a page on a model and shows it in a
// recording window; boxes and connectors are then made on that page, and setting both ends yields
// a route to compare point by point. Besides the points, the tests watch what the route carries
// along: the side and the ratio at each end, and the index of the dragged segment, which must stay
// in step with the points.
struct Fixture {
    TvDBDCustomModel model;
    TvDBDCustomModelPage* page;
    TRecordingWindow window;
    explicit Fixture(bool snap = false, int gx = 10, int gy = 10) : page(model.NewPage())
    {
        page->Options()->SetSnapToGrid(snap);
        page->Options()->SetGridXSize(gx);
        page->Options()->SetGridYSize(gy);
        model.AddWindow(&window);
        window.SetPage(page);
    }
    // Members are destroyed in reverse order, the window before the model, so the model must let
    // go of the window's address first.
    ~Fixture() { model.RemoveWindow(&window); }

    TTestBox* Box(const TvDBDRect& r) { return AddBox(page, r.Left, r.Top, r.Width(), r.Height()); }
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

using Route = TvDBDPoints;

} // namespace

TEST(Connectors, FreshRoutes)
{
    // A route starts and ends at the middle of a side, and a Z bends halfway: between x 100 and
    // 300 at 200. Where both directions are free the larger gap wins, so 200 across beats 150
    // down, and 250 down beats 50 across. Overlapping boxes get a loop that stands 20 off: from
    // bottom 50 to y 70, from right 150 to x 170.
    const struct {
        const char* name;
        TvDBDRect source, dest;
        // Snapping moves the loop outwards: on a grid of 10 by 25, y 40 + 20 = 60 goes up to 75
        // and x 155 + 20 = 175 up to 180, while the end's middle, y 40, becomes 50. A grid of 0
        // leaves 60, 175 and 40 as they are.
        bool snap;
        int gx, gy;
        int sideFrom, sideTo;
        Route route;
    } cases[] = {
        {"Z across",
         {0, 0, 100, 50},
         {300, 20, 400, 80},
         false,
         10,
         10,
         sdRight,
         sdLeft,
         {{100, 25}, {200, 25}, {200, 50}, {300, 50}}},
        {"Z across leftwards",
         {300, 20, 400, 80},
         {0, 0, 100, 50},
         false,
         10,
         10,
         sdLeft,
         sdRight,
         {{300, 50}, {200, 50}, {200, 25}, {100, 25}}},
        {"Z down",
         {0, 0, 100, 50},
         {20, 200, 120, 260},
         false,
         10,
         10,
         sdBottom,
         sdTop,
         {{50, 50}, {50, 125}, {70, 125}, {70, 200}}},
        {"loop",
         {0, 0, 100, 50},
         {50, 20, 150, 80},
         false,
         10,
         10,
         sdBottom,
         sdRight,
         {{50, 50}, {50, 70}, {170, 70}, {170, 50}, {150, 50}}},
        {"loop snapped",
         {0, 0, 100, 40},
         {50, 10, 155, 70},
         true,
         10,
         25,
         sdBottom,
         sdRight,
         {{50, 40}, {50, 75}, {180, 75}, {180, 50}, {155, 50}}},
        {"loop, grid 0",
         {0, 0, 100, 40},
         {50, 10, 155, 70},
         true,
         0,
         0,
         sdBottom,
         sdRight,
         {{50, 40}, {50, 60}, {175, 60}, {175, 40}, {155, 40}}},
        {"far: across wins",
         {0, 0, 100, 50},
         {300, 200, 400, 250},
         false,
         10,
         10,
         sdRight,
         sdLeft,
         {{100, 25}, {200, 25}, {200, 225}, {300, 225}}},
        {"far: down wins",
         {0, 0, 100, 50},
         {150, 300, 250, 350},
         false,
         10,
         10,
         sdBottom,
         sdTop,
         {{50, 50}, {50, 175}, {200, 175}, {200, 300}}},
        {"in line: one segment",
         {0, 0, 100, 50},
         {300, 0, 400, 50},
         false,
         10,
         10,
         sdRight,
         sdLeft,
         {{100, 25}, {300, 25}}},
    };
    for (const auto& c : cases) {
        Fixture f(c.snap, c.gx, c.gy);
        TvDBDConnector* link = f.Connect(f.Box(c.source), f.Box(c.dest));
        EXPECT_EQ(link->Points(), c.route) << c.name;
        EXPECT_EQ(link->SideFrom, c.sideFrom) << c.name;
        EXPECT_EQ(link->SideTo, c.sideTo) << c.name;
        // A straight route has two points and no bend; the check is kept for routes with at least
        // one.
        if (link->PointCount() >= 3) {
            EXPECT_TRUE(link->IsValidRoute(link->Points())) << c.name;
        }
    }
}

TEST(Connectors, RoutesFollowTheirEnds)
{
    const struct {
        const char* name;
        TvDBDRect source, dest;
        // An offset of (0, 0) means that this box is not moved at all. A moved end drags along
        // just the coordinate it shares with its neighbour point: the bend at x 200 stays, the y
        // of the end segment follows. A single straight segment cannot follow, so it gets a bend
        // halfway, again at x 200.
        QPoint sourceMove, destMove;
        Route route;
    } cases[] = {
        {"source right: point 1 stays",
         {0, 0, 100, 50},
         {300, 20, 400, 80},
         {10, 0},
         {0, 0},
         {{110, 25}, {200, 25}, {200, 50}, {300, 50}}},
        {"source down: point 1 follows in y",
         {0, 0, 100, 50},
         {300, 20, 400, 80},
         {0, 10},
         {0, 0},
         {{100, 35}, {200, 35}, {200, 50}, {300, 50}}},
        {"dest down",
         {0, 0, 100, 50},
         {300, 20, 400, 80},
         {0, 0},
         {0, 20},
         {{100, 25}, {200, 25}, {200, 70}, {300, 70}}},
        {"one segment becomes a Z at the source",
         {0, 0, 100, 50},
         {300, 0, 400, 50},
         {0, 10},
         {0, 0},
         {{100, 35}, {200, 35}, {200, 25}, {300, 25}}},
        {"one segment becomes a Z at the destination",
         {0, 0, 100, 50},
         {300, 0, 400, 50},
         {0, 0},
         {0, 10},
         {{100, 25}, {200, 25}, {200, 35}, {300, 35}}},
    };
    for (const auto& c : cases) {
        Fixture f;
        TTestBox* s = f.Box(c.source);
        TTestBox* d = f.Box(c.dest);
        TvDBDConnector* link = f.Connect(s, d);
        if (!c.sourceMove.isNull())
            s->MoveTo(s->GetBasePoint() + c.sourceMove);
        if (!c.destMove.isNull())
            d->MoveTo(d->GetBasePoint() + c.destMove);
        EXPECT_EQ(link->Points(), c.route) << c.name;
        // Both flags must be down again once the route has caught up with the move.
        EXPECT_FALSE(link->SourceChanged || link->DestChanged) << c.name;
    }
}

TEST(Connectors, EndsLetGoBothWays)
{
    Fixture f;
    TTestBox* s = f.Box({0, 0, 100, 50});
    TTestBox* d = f.Box({300, 20, 400, 80});
    TvDBDConnector* link = f.Connect(s, d);
    EXPECT_EQ(s->OutConnectors().size(), 1u);
    EXPECT_EQ(d->InConnectors().size(), 1u);
    // Freeing a box clears the connector's pointer to it and leaves the other end attached.
    s->Free();
    EXPECT_EQ(link->Source(), nullptr);
    EXPECT_EQ(link->Dest(), d);
    // The other way round: a freed connector must vanish from the lists of the box, or the box
    // would call it at the next move.
    link->Free();
    EXPECT_TRUE(d->InConnectors().empty());
    EXPECT_TRUE(d->Connectors().empty());
    d->MoveTo(QPoint(10, 10)); // no connector left to call
}

TEST(Connectors, MovingSegments)
{
    Fixture f;
    TTestBox* s = f.Box({0, 0, 100, 50});
    const struct {
        const char* name;
        TvDBDRect dest;
        // The moves run in order, and an index counts in the route that the moves before it left.
        // In the second case segment 0 starts vertical at x 50; moved to 150 it leaves the source,
        // the route turns onto the right side, and the vertical piece at x 150 is then segment 1.
        std::vector<std::pair<int, int32_t>> moves; // segment, coordinate
        // The refused move to x 110 would leave an end segment of 10 from the side at x 100, under
        // the minimum of 20. In the last case x 52 comes so near the segment at x 50 that the two
        // join, and the points between them go.
        Route route;
        int sideFrom, sideTo;
        // The place of the start along its side, as a share of the side's length: x 40 on a width
        // of 100 gives 0.4.
        double ratioFrom;
    } cases[] = {
        {"turn onto the right side",
         {20, 200, 120, 260},
         {{0, 150}},
         {{100, 25}, {150, 25}, {150, 125}, {70, 125}, {70, 200}},
         sdRight,
         sdTop,
         0.5},
        {"and back onto the bottom",
         {20, 200, 120, 260},
         {{0, 150}, {1, 40}},
         {{40, 50}, {40, 125}, {70, 125}, {70, 200}},
         sdBottom,
         sdTop,
         0.4},
        {"end segment too short: refused",
         {300, 20, 400, 80},
         {{1, 110}},
         {{100, 25}, {200, 25}, {200, 50}, {300, 50}},
         sdRight,
         sdLeft,
         0.5},
        {"grown to six points",
         {400, 200, 500, 260},
         {{0, 100}, {3, 300}},
         {{50, 50}, {50, 100}, {250, 100}, {250, 300}, {450, 300}, {450, 260}},
         sdBottom,
         sdBottom,
         0.5},
        {"at six points the turn is refused",
         {400, 200, 500, 260},
         {{0, 100}, {3, 300}, {0, 150}},
         {{50, 50}, {50, 100}, {250, 100}, {250, 300}, {450, 300}, {450, 260}},
         sdBottom,
         sdBottom,
         0.5},
        {"three parallel segments merge",
         {400, 200, 500, 260},
         {{0, 100}, {3, 300}, {2, 52}},
         {{52, 50}, {52, 300}, {450, 300}, {450, 260}},
         sdBottom,
         sdBottom,
         0.52},
    };
    for (const auto& c : cases) {
        TTestBox* d = f.Box(c.dest);
        TvDBDConnector* link = f.Connect(s, d);
        for (const auto& [segment, value] : c.moves)
            link->MoveSegment(segment, value);
        EXPECT_EQ(link->Points(), c.route) << c.name;
        EXPECT_EQ(link->SideFrom, c.sideFrom) << c.name;
        EXPECT_EQ(link->SideTo, c.sideTo) << c.name;
        EXPECT_DOUBLE_EQ(link->RatioFrom, c.ratioFrom) << c.name;
        // The source serves all cases, so the connector and the other box are freed before the
        // next one.
        link->Free();
        d->Free();
    }
}

TEST(Connectors, ZeroSizedEndGivesTheMiddleRatio)
{
    Fixture f;
    // The source is 0 wide, so a ratio along its bottom would be 0 / 0.
    TvDBDConnector* link = f.Connect(f.Box({100, 0, 100, 50}), f.Box({100, 200, 200, 260}));
    ASSERT_EQ(link->Points(), (Route{{100, 50}, {100, 125}, {150, 125}, {150, 200}}));
    // A value other than 0.5, so that the check below shows the ratio was worked out anew by the
    // move, even though segment 0 is already at x 100.
    link->RatioFrom = 0.3;
    link->MoveSegment(0, 100);
    EXPECT_FALSE(std::isnan(link->RatioFrom));
    EXPECT_DOUBLE_EQ(link->RatioFrom, 0.5);
}

TEST(Connectors, NormalizeCases)
{
    Fixture f;
    auto* link = TvDBDFloatObject::New<TvDBDConnector>(f.page, nullptr);
    // The connector has no ends here; the two rectangles are all that Normalize gets to know of
    // them.
    link->SourceRectL = {0, 0, 100, 50};
    link->DestRectL = {250, 0, 350, 50};
    const struct {
        const char* name;
        Route in;
        // The index of the dragged segment goes in and comes out renumbered. When the first point
        // is dropped, 2 becomes 1; when the segment itself is dropped or merged away, it becomes
        // -1.
        int drag;
        Route out;
        // The sides go in as right and left and change just where an end is cut back to its box.
        // In the second case the point (80, 25) lies in the source, so the route starts at the
        // bottom, (80, 50), with ratio 80 / 100.
        int dragAfter, sideFrom, sideTo;
        double ratioFrom;
    } cases[] = {
        {"zero-length middle segment",
         {{100, 25}, {200, 25}, {200, 25}, {250, 25}},
         1,
         {{100, 25}, {250, 25}},
         -1,
         sdRight,
         sdLeft,
         0.5},
        {"point 1 inside the source",
         {{50, 25}, {80, 25}, {80, 100}, {300, 100}, {300, 50}},
         2,
         {{80, 50}, {80, 100}, {300, 100}, {300, 50}},
         1,
         sdBottom,
         sdLeft,
         0.8},
        {"last but one inside the destination",
         {{50, 50}, {50, 100}, {260, 100}, {260, 25}, {300, 25}},
         3,
         {{50, 50}, {50, 100}, {260, 100}, {260, 50}},
         -1,
         sdRight,
         sdBottom,
         0.5},
        {"end segments clipped",
         {{50, 25}, {50, 100}, {300, 100}, {300, 25}},
         1,
         {{50, 50}, {50, 100}, {300, 100}, {300, 50}},
         1,
         sdBottom,
         sdBottom,
         0.5},
    };
    for (const auto& c : cases) {
        Route points = c.in;
        int32_t sideFrom = sdRight, sideTo = sdLeft, drag = c.drag;
        double ratioFrom = 0.5, ratioTo = 0.5;
        // The ratio of the destination stands before that of the source. Both are doubles, so
        // swapping them would still compile.
        link->Normalize(points, sideFrom, ratioTo, ratioFrom, drag, sideTo);
        EXPECT_EQ(points, c.out) << c.name;
        EXPECT_EQ(drag, c.dragAfter) << c.name;
        EXPECT_EQ(sideFrom, c.sideFrom) << c.name;
        EXPECT_EQ(sideTo, c.sideTo) << c.name;
        EXPECT_DOUBLE_EQ(ratioFrom, c.ratioFrom) << c.name;
    }
}

TEST(Connectors, ValidRoutes)
{
    Fixture f;
    TTestBox* box = f.Box({0, 0, 100, 50});
    TTestBox* other = f.Box({300, 0, 400, 50});
    TvDBDConnector* link = f.Connect(box, other);
    // With a bend, both end segments must be at least 20 long: 20 passes, 19 fails at either end.
    // A straight route may be shorter, and a single point is no route. A connector from a box to
    // itself needs more than three points, however long its segments are.
    const struct {
        Route points;
        bool self, valid;
    } cases[] = {
        {{{0, 0}}, false, false},
        {{{0, 0}, {5, 0}}, false, true},
        {{{0, 0}, {20, 0}, {20, 40}}, false, true},
        {{{0, 0}, {19, 0}, {19, 40}}, false, false},
        {{{0, 0}, {20, 0}, {20, 19}}, false, false},
        {{{0, 0}, {30, 0}, {30, 40}}, true, false},
        {{{0, 0}, {30, 0}, {30, 40}, {0, 40}}, true, true},
    };
    for (const auto& c : cases) {
        link->SetDest(c.self ? static_cast<TvDBDFloatObject*>(box) : other);
        EXPECT_EQ(link->IsValidRoute(c.points), c.valid) << c.points.size() << " " << c.self;
    }
}

TEST(Connectors, HitAndDrag)
{
    Fixture f(true, 10, 25);
    TvDBDConnector* link = f.Connect(f.Box({0, 0, 100, 50}), f.Box({300, 20, 400, 80}));
    // Snapped anchors: (100, 25) and (300, 50); the middle at 200.
    ASSERT_EQ(link->Points(), (Route{{100, 25}, {200, 25}, {200, 50}, {300, 50}}));
    TvDBDFloatObject* obj = nullptr;
    // The pointer is 2 beside the vertical segment at x 200 and still hits it. A vertical segment
    // moves sideways, hence the horizontal size kind; for the horizontal one at y 25 it is the
    // other way round.
    EXPECT_EQ(link->HitTest(&f.window, QPoint(202, 40), obj), hkSizeHorz);
    EXPECT_EQ(obj, link);
    EXPECT_EQ(link->HitSegment, 1);
    EXPECT_EQ(link->HitTest(&f.window, QPoint(150, 27), obj), hkSizeVert);
    EXPECT_EQ(link->HitTest(&f.window, QPoint(150, 40), obj), hkNone);
    EXPECT_EQ(obj, nullptr);

    // The last hit test missed, so the segment has to be hit again before the mouse is captured.
    link->HitTest(&f.window, QPoint(200, 40), obj);
    link->CaptureMouse();
    EXPECT_EQ(link->DragSegment, 1);
    // The drag snaps: x 233 becomes 230 on the grid of 10.
    link->MouseMove(&f.window, Qt::LeftButton, Qt::NoModifier, QPoint(233, 40), QPoint(233, 40),
                    hkSizeHorz);
    EXPECT_EQ(link->Points(), (Route{{100, 25}, {230, 25}, {230, 50}, {300, 50}}));
    // From here on each move aims at x 260 and must be ignored, first because the window is
    // read-only, then because no button is held, and last because the mouse was released. The
    // segment staying at 230 shows it.
    f.window.ReadOnly = true;
    link->MouseMove(&f.window, Qt::LeftButton, Qt::NoModifier, QPoint(260, 40), QPoint(260, 40),
                    hkSizeHorz);
    f.window.ReadOnly = false;
    link->MouseMove(&f.window, Qt::NoButton, Qt::NoModifier, QPoint(260, 40), QPoint(260, 40),
                    hkSizeHorz);
    EXPECT_EQ(link->PointL(1).x(), 230);
    link->ReleaseMouse();
    link->MouseMove(&f.window, Qt::LeftButton, Qt::NoModifier, QPoint(260, 40), QPoint(260, 40),
                    hkSizeHorz);
    EXPECT_EQ(link->PointL(1).x(), 230);
}
