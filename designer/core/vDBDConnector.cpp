/*
 * Routes a line of horizontal and vertical segments between two diagram objects and keeps it
 * attached while they change or a segment is dragged. Setting an end builds a fresh route in
 * Route, while an end that changes later is only marked, and DoChanged then bends the existing
 * route to follow it. A drag goes from MouseMove through MoveSegment, which edits a copy and
 * commits it only if IsValidRoute accepts it. Each path passes its points through Normalize before
 * handing them to FLine, which exists only after Created. The paths share the end rectangles,
 * sides, ratios and DragSegment, an index where -1 means no segment.
 */
#include "designer/core/vDBDConnector.h"

#include <algorithm>
#include <cstdlib>

namespace harlock {

namespace {

// Least length of the first and last segment in a dragged route of three or more points, and of
// the two stubs of a loop route.
constexpr int32_t MinEndSegment = 20;
// Two parallel segments joined by a piece shorter than this are merged during a drag.
constexpr int32_t MergeLength = 3;

int32_t Mid(int32_t sum)
{
    return sum / 2; // toward zero
}

// The position of v along [lo, hi]; a side without length gives its middle.
double Ratio(int32_t v, int32_t lo, int32_t hi)
{
    // The result lies in 0..1 only while v is between lo and hi: 125 along [100, 200] gives 0.25,
    // but 250 gives 1.5. MoveOneSegment therefore uses it only after an Inside check.
    return hi == lo ? 0.5 : double(v - lo) / double(hi - lo);
}

bool Inside(int32_t v, int32_t lo, int32_t hi)
{
    return v >= lo && v <= hi;
}

int32_t ManhattanLength(const QPoint& a, const QPoint& b)
{
    return std::abs(a.x() - b.x()) + std::abs(a.y() - b.y());
}

int64_t SquaredLength(const QPoint& a, const QPoint& b)
{
    // The products are formed in 64 bits, so long segments don't overflow when squared.
    const int64_t dx = a.x() - b.x(), dy = a.y() - b.y();
    return dx * dx + dy * dy;
}

// The axes of a segment being moved: c runs across it (an x for a vertical segment, a y for
// a horizontal one), its end points lie along the other axis.
struct TSegmentAxis {
    bool Vertical;

    int32_t Lo(const TvDBDRect& r) const { return Vertical ? r.Left : r.Top; }
    int32_t Hi(const TvDBDRect& r) const { return Vertical ? r.Right : r.Bottom; }
    int32_t AlongLo(const TvDBDRect& r) const { return Vertical ? r.Top : r.Left; }
    int32_t AlongHi(const TvDBDRect& r) const { return Vertical ? r.Bottom : r.Right; }
    int32_t LoSide() const { return Vertical ? sdLeft : sdTop; }
    int32_t HiSide() const { return Vertical ? sdRight : sdBottom; }
    int32_t AlongLoSide() const { return Vertical ? sdTop : sdLeft; }
    int32_t AlongHiSide() const { return Vertical ? sdBottom : sdRight; }
    int32_t Along(const QPoint& p) const { return Vertical ? p.y() : p.x(); }
    // Swaps the coordinates back for a horizontal segment: across 5, along 9 is (5, 9) when
    // vertical and (9, 5) when horizontal.
    QPoint Point(int32_t across, int32_t along) const
    {
        return Vertical ? QPoint(across, along) : QPoint(along, across);
    }
};

void LowerSegment(int32_t& segment, int32_t by = 1)
{
    // -1 has to stay -1, and an index that would drop below 0 becomes -1 as well: 3 lowered by 2
    // is 1, 0 lowered by 1 is -1.
    if (segment != -1)
        segment = std::max(-1, segment - by);
}

} // namespace

TvDBDConnector::TvDBDConnector(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent)
    : TvDBDComplexFloatObject(page, parent)
{
    Movable = false;
    CanCapture = true;
    ShowDragFrame = false;
    Layer = lyBack;
}

TvDBDConnector::~TvDBDConnector()
{
    // Both ends hold this connector in their lists, so it must leave them before it goes away. A
    // loop on one object is in both the out and the in list, hence the two separate removals.
    if (FSource)
        FSource->RemoveOutConnector(this);
    if (FDest)
        FDest->RemoveInConnector(this);
    FSource = FDest = nullptr;
}

void TvDBDConnector::Created()
{
    FLine = New<TvDBDPolyLineFloatObject>(Page(), this);
    FLine->OnBeforeChange = nullptr;
    FLine->ApplyObjectAttr(GetObjectAttr());
    FLine->Layer = Layer;
    FLine->Movable = false;
    // Hits are answered by the connector's own HitTest, which asks the line for the segment.
    FLine->HitTarget = false;
    FLine->CanCapture = true;
    FLine->SetVisible(true);
    // Route returns early without FLine, so ends set before this point have only stored their
    // rectangles; the line gets its first points here.
    Route();
}

TvDBDObjectAttr* TvDBDConnector::GetObjectAttr() const
{
    return Page() ? Page()->Options()->ObjectAttr(vdbdRelation) : nullptr;
}

int32_t TvDBDConnector::SnapX(int32_t x) const
{
    return Page() ? Page()->SnapX(x) : x;
}

int32_t TvDBDConnector::SnapY(int32_t y) const
{
    return Page() ? Page()->SnapY(y) : y;
}

TvDBDRect TvDBDConnector::EndRectL(TvDBDFloatObject* obj) const
{
    TvDBDRect r;
    // The result is relative to the connector's base point, so a stored rectangle has to be
    // shifted whenever that base point changes, as Route does.
    RectToLocal(obj->GetObjRect(), r);
    return r;
}

void TvDBDConnector::SetSource(TvDBDFloatObject* obj)
{
    if (obj == FSource)
        return;
    BeginUpdate();
    // The old end is released before the new one is registered. A null obj just detaches: the
    // rectangle and the line's points stay as they were, and no new route is made.
    if (FSource)
        FSource->RemoveOutConnector(this);
    FSource = obj;
    if (FSource) {
        FSource->AddOutConnector(this);
        SourceRectL = EndRectL(FSource);
        Route();
    }
    Changed();
    EndUpdate();
}

void TvDBDConnector::SetDest(TvDBDFloatObject* obj)
{
    if (obj == FDest)
        return;
    BeginUpdate();
    if (FDest)
        FDest->RemoveInConnector(this);
    FDest = obj;
    if (FDest) {
        FDest->AddInConnector(this);
        DestRectL = EndRectL(FDest);
        Route();
    }
    Changed();
    EndUpdate();
}

void TvDBDConnector::ConnectedObjectFreed(TvDBDFloatObject* end)
{
    // The end removes this connector from its own lists.
    if (end == FSource)
        FSource = nullptr;
    // Not an else, because one object can be both ends of a loop and both pointers must then be
    // cleared. The line keeps its last points.
    if (end == FDest)
        FDest = nullptr;
}

void TvDBDConnector::EndObjectChanged(TvDBDFloatObject* obj)
{
    // Only marks the end; the route is adjusted in DoChanged. When both ends change before that
    // runs, they are handled together in one pass.
    if (obj == FSource)
        SourceChanged = true;
    if (obj == FDest)
        DestChanged = true;
    Changed();
}

QPoint TvDBDConnector::AnchorPoint(int32_t side, const TvDBDRect& r, double ratio) const
{
    // Weights the two ends of the side: ratio 0 gives a, 1 gives b, and 0.25 between 100 and 200
    // gives 125. Only this position along the side is snapped; the other coordinate stays exactly
    // on the edge of the rectangle.
    const auto along = [ratio](int32_t a, int32_t b) {
        return vDBDRound((1.0 - ratio) * a + ratio * b);
    };
    switch (side) {
    case sdLeft:
        return {r.Left, SnapY(along(r.Top, r.Bottom))};
    case sdTop:
        return {SnapX(along(r.Left, r.Right)), r.Top};
    case sdRight:
        return {r.Right, SnapY(along(r.Top, r.Bottom))};
    default:
        return {SnapX(along(r.Left, r.Right)), r.Bottom};
    }
}

void TvDBDConnector::Route()
{
    if (!FLine)
        return;
    BeginUpdate();
    FLine->BeginUpdate();
    const QPoint base = GetBasePoint();
    // The rectangles are relative to the current base point, so they are shifted by it before the
    // base point is reset. The new local base cancels the parent's, which leaves both rectangles
    // and the new points in one absolute frame. Resetting the base first would lose the offset
    // needed here.
    SourceRectL = SourceRectL.Offset(base.x(), base.y());
    DestRectL = DestRectL.Offset(base.x(), base.y());
    SetBasePointL(QPoint(0, 0) - (Parent() ? Parent()->GetBasePoint() : QPoint()));
    const TvDBDRect& s = SourceRectL;
    const TvDBDRect& d = DestRectL;

    enum { Across, Down, Loop } shape;
    // An end of the source's vertical extent within the destination's means the two stand side by
    // side, so the line runs across the gap between them. If there is no gap, the objects overlap
    // or touch and the line has to loop around.
    if (Inside(s.Top, d.Top, d.Bottom) || Inside(s.Bottom, d.Top, d.Bottom)) {
        if (s.Right < d.Left) {
            SideFrom = sdRight, SideTo = sdLeft, shape = Across;
        } else if (d.Right < s.Left) {
            SideFrom = sdLeft, SideTo = sdRight, shape = Across;
        } else {
            shape = Loop;
        }
    } else if (Inside(s.Left, d.Left, d.Right) || Inside(s.Right, d.Left, d.Right)) {
        if (s.Bottom < d.Top) {
            SideFrom = sdBottom, SideTo = sdTop, shape = Down;
        } else if (d.Bottom < s.Top) {
            SideFrom = sdTop, SideTo = sdBottom, shape = Down;
        } else {
            shape = Loop;
        }
    } else {
        // The objects are diagonal to each other here, so the larger distance between their
        // centres picks the direction: 300 in x against 100 in y gives Across. Equal distances
        // give Down.
        const int32_t dx = std::abs(Mid(s.Left + s.Right) - Mid(d.Left + d.Right));
        const int32_t dy = std::abs(Mid(s.Top + s.Bottom) - Mid(d.Top + d.Bottom));
        if (dy < dx) {
            if (d.Left > s.Right)
                SideFrom = sdRight, SideTo = sdLeft;
            else
                SideFrom = sdLeft, SideTo = sdRight;
            shape = Across;
        } else {
            if (d.Top > s.Bottom)
                SideFrom = sdBottom, SideTo = sdTop;
            else
                SideFrom = sdTop, SideTo = sdBottom;
            shape = Down;
        }
    }

    TvDBDPoints points;
    if (shape == Across) {
        QPoint a = SourceAnchor(), b = DestAnchor();
        a.setY(SnapY(a.y()));
        b.setY(SnapY(b.y()));
        // The bend lies halfway between the anchors: from (100, 50) to (200, 80) it is at x = 150
        // without snapping. With equal y values the middle segment has no length, and Normalize
        // reduces the four points to a straight line of two.
        const int32_t m = SnapX(Mid(a.x() + b.x()));
        points = {a, {m, a.y()}, {m, b.y()}, b};
    } else if (shape == Down) {
        QPoint a = SourceAnchor(), b = DestAnchor();
        a.setX(SnapX(a.x()));
        b.setX(SnapX(b.x()));
        const int32_t m = SnapY(Mid(a.y() + b.y()));
        points = {a, {a.x(), m}, {b.x(), m}, b};
    } else {
        // The loop leaves at the bottom, turns beyond the right side of the destination and enters
        // there from the right.
        SideFrom = sdBottom;
        SideTo = sdRight;
        QPoint a = SourceAnchor(), b = DestAnchor();
        a.setX(SnapX(a.x()));
        b.setY(SnapY(b.y()));
        const TvDBDCustomModelOptions* options = Page() ? Page()->Options() : nullptr;
        const bool snap = options && options->GetSnapToGrid();
        int32_t drop = MinEndSegment, reach = MinEndSegment;
        // Snapping can pull the stub back below the minimum: if a.y() + 20 snaps to only 17 past
        // a.y(), drop grows by one grid step and is tried again. The grid size must be above 0, or
        // drop would not grow and the loop could run forever.
        if (snap && options->GetGridYSize() > 0)
            while (SnapY(a.y() + drop) - a.y() < MinEndSegment)
                drop += options->GetGridYSize();
        if (snap && options->GetGridXSize() > 0)
            while (SnapX(b.x() + reach) - b.x() < MinEndSegment)
                reach += options->GetGridXSize();
        const int32_t y1 = SnapY(a.y() + drop), x2 = SnapX(b.x() + reach);
        points = {a, {a.x(), y1}, {x2, y1}, {x2, b.y()}, b};
    }
    Normalize(points, SideFrom, RatioTo, RatioFrom, DragSegment, SideTo);
    FLine->SetPoints(points);
    FLine->EndUpdate();
    RouteChanged();
    EndUpdate();
}

void TvDBDConnector::FollowSource(TvDBDPoints& points)
{
    SourceRectL = EndRectL(FSource);
    if (points.size() < 2)
        return;
    const QPoint a = SourceAnchor();
    const QPoint p0 = points[0], p1 = points[1];
    if (a == p0)
        return;
    // With a bend available, it takes over the anchor's shift across the first segment, which
    // keeps that segment straight while the next one changes length. For (10, 0) to (10, 40) and a
    // new anchor (15, 5), the bend moves to (15, 40).
    if (points.size() >= 3) {
        if (p0.x() == p1.x())
            points[1].rx() += a.x() - p0.x();
        else
            points[1].ry() += a.y() - p0.y();
    } else if (p0.x() == p1.x()) {
        // A single segment has no bend to shift, and its far end must stay on the destination, so
        // two bends are added halfway. Moving (10, 0) to (30, 0) with the far end at (10, 100)
        // gives (30, 0), (30, 50), (10, 50), (10, 100). Both inserts use index 1, so the later
        // bend goes in first.
        const int32_t m = Mid(a.y() + p1.y());
        InsertPoint(points, 1, {p1.x(), m});
        InsertPoint(points, 1, {a.x(), m});
    } else {
        const int32_t m = Mid(a.x() + p1.x());
        InsertPoint(points, 1, {m, p1.y()});
        InsertPoint(points, 1, {m, a.y()});
    }
    points[0] = a;
}

void TvDBDConnector::FollowDest(TvDBDPoints& points)
{
    // When both ends changed, the points have already been through FollowSource, so a straight
    // line may have four points by now. The count is read here for that reason.
    DestRectL = EndRectL(FDest);
    const size_t n = points.size();
    if (n < 2)
        return;
    const QPoint a = DestAnchor();
    const QPoint last = points[n - 1], prev = points[n - 2];
    if (a == last)
        return;
    // Mirrors FollowSource from the other end: the last bend takes the shift across the last
    // segment, and a single segment gets two bends.
    if (n >= 3) {
        if (last.x() == prev.x())
            points[n - 2].rx() += a.x() - last.x();
        else
            points[n - 2].ry() += a.y() - last.y();
    } else if (prev.x() == last.x()) {
        const int32_t m = Mid(prev.y() + a.y());
        InsertPoint(points, 1, {a.x(), m});
        InsertPoint(points, 1, {prev.x(), m});
    } else {
        const int32_t m = Mid(prev.x() + a.x());
        InsertPoint(points, 1, {m, a.y()});
        InsertPoint(points, 1, {m, prev.y()});
    }
    points.back() = a;
}

void TvDBDConnector::DoChanged(TvDBDChangeFlags flags, bool& parentChanged)
{
    TvDBDComplexFloatObject::DoChanged(flags, parentChanged);
    // A mark whose end has since been detached is dropped, as is any mark set before the line
    // exists; Route has then set or will set the points.
    if (!FLine || (!(SourceChanged && FSource) && !(DestChanged && FDest))) {
        SourceChanged = DestChanged = false;
        return;
    }
    TvDBDPoints points = FLine->Points();
    if (SourceChanged && FSource)
        FollowSource(points);
    if (DestChanged && FDest)
        FollowDest(points);
    // Cleared before the line is updated, so that a change raised from there doesn't find the ends
    // still marked.
    SourceChanged = DestChanged = false;
    Normalize(points, SideFrom, RatioTo, RatioFrom, DragSegment, SideTo);
    FLine->SetPoints(points);
    RouteChanged();
}

// Works on references instead of the members, so that MoveSegment can run it on its copy and still
// discard the result. The rectangles are read from the members and must be current before the
// call.
void TvDBDConnector::Normalize(TvDBDPoints& points, int32_t& sideFrom, double& ratioTo,
                               double& ratioFrom, int32_t& dragSegment, int32_t& sideTo) const
{
    const TvDBDRect& s = SourceRectL;
    const TvDBDRect& d = DestRectL;
    // Zero-length segments.
    if (points.size() > 2) {
        size_t i = 1;
        while (i < points.size() && points.size() >= 3) {
            if (points[i] != points[i - 1]) {
                ++i;
                continue;
            }
            const bool second = i == 1, last = i == points.size() - 1;
            DeletePoint(points, int(i));
            LowerSegment(dragSegment);
            // In the middle of the route the segments on both sides of a zero-length one run in
            // the same direction, so both equal points go and the two segments become one. At
            // either end only the duplicate goes, since the end point itself must remain. The scan
            // restarts because the join can leave a new pair of equal neighbours.
            if (!second && !last) {
                DeletePoint(points, int(i) - 1);
                LowerSegment(dragSegment);
                i = 1;
            }
        }
    }
    // Points inside the source.
    while (points.size() > 2 && s.Contains(points[1])) {
        DeletePoint(points, 0);
        QPoint& p0 = points[0];
        const QPoint& p1 = points[1];
        if (p0.x() == p1.x()) {
            sideFrom = s.Top < p1.y() ? sdBottom : sdTop;
            p0.setY(sideFrom == sdBottom ? s.Bottom : s.Top);
            ratioFrom = Ratio(p0.x(), s.Left, s.Right);
        } else {
            sideFrom = s.Left < p1.x() ? sdRight : sdLeft;
            p0.setX(sideFrom == sdRight ? s.Right : s.Left);
            ratioFrom = Ratio(p0.y(), s.Top, s.Bottom);
        }
        LowerSegment(dragSegment);
    }
    // Points inside the destination.
    while (points.size() > 2 && d.Contains(points[points.size() - 2])) {
        points.pop_back();
        if (dragSegment >= int32_t(points.size()) - 2)
            dragSegment = -1;
        QPoint& last = points.back();
        const QPoint& prev = points[points.size() - 2];
        if (last.x() == prev.x()) {
            sideTo = d.Top < prev.y() ? sdBottom : sdTop;
            last.setY(sideTo == sdBottom ? d.Bottom : d.Top);
            ratioTo = Ratio(last.x(), d.Left, d.Right);
        } else {
            sideTo = d.Left < prev.x() ? sdRight : sdLeft;
            last.setX(sideTo == sdRight ? d.Right : d.Left);
            ratioTo = Ratio(last.y(), d.Top, d.Bottom);
        }
    }
    // End segments clipped to the edges they cross.
    if (points.size() >= 2) {
        // Pulls an end that lies beyond an edge back onto it when the neighbouring point is
        // outside that edge. With Top at 100, a neighbour at y = 40 and an end at y = 130, the end
        // moves to y = 100 on sdTop. An end already on that edge is left alone.
        const auto clip = [](QPoint& end, const QPoint& next, const TvDBDRect& r, int32_t& side) {
            if (end.x() == next.x()) {
                if (next.y() < r.Top && end.y() > r.Top)
                    end.setY(r.Top), side = sdTop;
                else if (next.y() > r.Bottom && end.y() < r.Bottom)
                    end.setY(r.Bottom), side = sdBottom;
            } else {
                if (next.x() < r.Left && end.x() > r.Left)
                    end.setX(r.Left), side = sdLeft;
                else if (next.x() > r.Right && end.x() < r.Right)
                    end.setX(r.Right), side = sdRight;
            }
        };
        clip(points[0], points[1], s, sideFrom);
        clip(points.back(), points[points.size() - 2], d, sideTo);
    }
}

bool TvDBDConnector::IsValidRoute(const TvDBDPoints& points) const
{
    const size_t n = points.size();
    if (n < 2)
        return false;
    // A line from an object back to itself needs at least three segments to get around it.
    if (FSource && FSource == FDest && n < 4)
        return false;
    if (n >= 3) {
        const int64_t least = int64_t(MinEndSegment) * MinEndSegment;
        // Squares are compared to avoid a root: an end segment of 19 gives 361, below 400, and is
        // refused. A route of two points has no minimum length.
        if (SquaredLength(points[0], points[1]) < least ||
            SquaredLength(points[n - 2], points[n - 1]) < least)
            return false;
    }
    return true;
}

// Moves segment i to c and adds or removes an end segment as c leaves or enters the range of the
// object at that end. On return i is the segment's new index. A false result can leave w partly
// changed, so the caller must then discard it.
bool TvDBDConnector::MoveOneSegment(TRouteWork& w, int& i, int32_t c) const
{
    TvDBDPoints& p = w.Points;
    if (i < 0 || i + 1 >= int(p.size()))
        return false;
    const TvDBDRect& s = SourceRectL;
    const TvDBDRect& d = DestRectL;
    const int maxPoints = MaxPoints;
    const TSegmentAxis a{p[size_t(i)].x() == p[size_t(i) + 1].x()};
    const double g = Ratio(c, a.Lo(s), a.Hi(s)), h = Ratio(c, a.Lo(d), a.Hi(d));
    int32_t v0 = a.Along(p[size_t(i)]), v1 = a.Along(p[size_t(i) + 1]);
    // The middle of the side of r that faces c.
    const auto sidePoint = [&](const TvDBDRect& r) {
        const int32_t mid = Mid(a.AlongLo(r) + a.AlongHi(r));
        return a.Point(c < a.Lo(r) ? a.Lo(r) : a.Hi(r), a.Vertical ? SnapY(mid) : SnapX(mid));
    };
    // The first segment slides along the source's side while c is within its range. Beyond it, a
    // new first segment links the source to the moved one: for a source of 0..100 in x and c =
    // 130, it starts on the right side at x = 100, and the moved segment becomes number 1.
    if (i == 0) {
        if (!Inside(c, a.Lo(s), a.Hi(s))) {
            if (int(p.size()) >= maxPoints)
                return false;
            w.SideFrom = c < a.Lo(s) ? a.LoSide() : a.HiSide();
            const QPoint q = sidePoint(s);
            InsertPoint(p, 0, q);
            w.RatioFrom = 0.5;
            v0 = a.Along(q);
            if (w.DragSegment != -1)
                ++w.DragSegment;
            i = 1;
        } else {
            w.RatioFrom = g;
        }
    } else if (i == 1 && Inside(c, a.Lo(s), a.Hi(s))) {
        DeletePoint(p, 0);
        w.RatioFrom = g;
        if (v1 < a.AlongLo(s))
            w.SideFrom = a.AlongLoSide(), v0 = a.AlongLo(s);
        else
            w.SideFrom = a.AlongHiSide(), v0 = a.AlongHi(s);
        LowerSegment(w.DragSegment);
        i = 0;
    }
    // Tested separately from the source, with i already updated, because the only segment of a
    // straight line is both first and last. Moved outside both ranges, it gains a segment at each
    // end.
    if (int(p.size()) == i + 2) {
        if (!Inside(c, a.Lo(d), a.Hi(d))) {
            if (int(p.size()) >= maxPoints)
                return false;
            w.SideTo = c < a.Lo(d) ? a.LoSide() : a.HiSide();
            const QPoint q = sidePoint(d);
            AppendPoint(p, q);
            w.RatioTo = 0.5;
            v1 = a.Along(q);
        } else {
            w.RatioTo = h;
        }
    } else if (int(p.size()) == i + 3 && Inside(c, a.Lo(d), a.Hi(d))) {
        p.pop_back();
        w.RatioTo = h;
        if (v0 < a.AlongLo(d))
            w.SideTo = a.AlongLoSide(), v1 = a.AlongLo(d);
        else
            w.SideTo = a.AlongHiSide(), v1 = a.AlongHi(d);
    }
    // Written last, since the inserts and deletes above change both the index and the along
    // positions of the two points.
    p[size_t(i)] = a.Point(c, v0);
    p[size_t(i) + 1] = a.Point(c, v1);
    return true;
}

void TvDBDConnector::MoveSegment(int index, int32_t c)
{
    if (!FLine)
        return;
    // Everything up to the final check changes this copy only, so each early return leaves the
    // visible route and the members as they were.
    TRouteWork w{FLine->Points(), DragSegment, SideFrom, SideTo, RatioFrom, RatioTo};
    // c arrives as an absolute x or y; subtracting the base point from both coordinates gives the
    // local value for either direction, and the segment's orientation picks one.
    const QPoint local = QPoint(c, c) - GetBasePoint();
    int i = index;
    const bool vertical = i >= 0 && i + 1 < int(w.Points.size()) &&
                          w.Points[size_t(i)].x() == w.Points[size_t(i) + 1].x();
    const int32_t cl = vertical ? local.x() : local.y();
    if (!MoveOneSegment(w, i, cl))
        return;
    // Parallel neighbours brought into line merge with the moved segment.
    if (i > 1 && ManhattanLength(w.Points[size_t(i) - 1], w.Points[size_t(i)]) < MergeLength) {
        int before = i - 2;
        // The parallel segment two places back is moved to the same position, which puts the
        // joining points in line so that they can be deleted. With i = 3, segment 1 is moved,
        // points 2 and 3 go, and the dragged segment becomes 1. The index is taken from before
        // afterwards because the call can shift it.
        if (!MoveOneSegment(w, before, cl))
            return;
        const int at = before + 2;
        DeletePoint(w.Points, at);
        DeletePoint(w.Points, at - 1);
        LowerSegment(w.DragSegment, 2);
        i = before;
    }
    if (i >= 0 && i < int(w.Points.size()) - 3 &&
        ManhattanLength(w.Points[size_t(i) + 1], w.Points[size_t(i) + 2]) < MergeLength) {
        int after = i + 2;
        if (!MoveOneSegment(w, after, cl))
            return;
        // The higher index goes first so that the lower one stays valid. These points lie behind
        // the moved segment, so neither i nor DragSegment needs to change.
        DeletePoint(w.Points, i + 2);
        DeletePoint(w.Points, i + 1);
    }
    Normalize(w.Points, w.SideFrom, w.RatioTo, w.RatioFrom, w.DragSegment, w.SideTo);
    if (!IsValidRoute(w.Points))
        return;
    FLine->BeginUpdate();
    FLine->SetPoints(w.Points);
    DragSegment = w.DragSegment;
    SideFrom = w.SideFrom;
    SideTo = w.SideTo;
    RatioFrom = w.RatioFrom;
    RatioTo = w.RatioTo;
    FLine->Changed();
    FLine->EndUpdate();
    RouteChanged();
}

int32_t TvDBDConnector::HitTest(IvDBDWindow* window, const QPoint& pointL, TvDBDFloatObject*& obj)
{
    obj = nullptr;
    // The segment found is kept in HitSegment, with -1 when there is no line.
    HitSegment = FLine ? FLine->FindSegment(pointL, vDBDSegmentTolerance) : -1;
    if (HitSegment < 0)
        return hkNone;
    obj = this;
    const QPoint a = FLine->PointL(HitSegment), b = FLine->PointL(HitSegment + 1);
    // The kind names the direction of the drag, not of the segment: a vertical segment moves
    // horizontally.
    if (a.x() == b.x())
        return hkSizeHorz;
    if (a.y() == b.y())
        return hkSizeVert;
    return hkBody;
}

void TvDBDConnector::MouseMove(IvDBDWindow* window, Qt::MouseButtons buttons,
                               Qt::KeyboardModifiers modifiers, const QPoint& pointL,
                               const QPoint& point, int32_t hitKind)
{
    if (!window || window->IsReadOnly() || !(buttons & Qt::LeftButton) || DragSegment == -1 ||
        !FLine || DragSegment + 1 >= FLine->PointCount() || !Page())
        return;
    const TvDBDRect extent = Page()->Options()->ModelRect();
    // The end points are read afresh on each move, because MoveSegment can renumber DragSegment or
    // set it to -1.
    const QPoint a = FLine->AbsPoint(DragSegment), b = FLine->AbsPoint(DragSegment + 1);
    if (a.x() == b.x()) {
        // Comparing the snapped position means that mouse movement within one grid step doesn't
        // rebuild the route. Positions outside the model area are ignored, so the segment stays at
        // its last valid place.
        const int32_t x = SnapX(pointL.x());
        if (Inside(x, extent.Left, extent.Right) && x != a.x())
            MoveSegment(DragSegment, x);
    } else {
        const int32_t y = SnapY(pointL.y());
        if (Inside(y, extent.Top, extent.Bottom) && y != a.y())
            MoveSegment(DragSegment, y);
    }
}

} // namespace harlock
