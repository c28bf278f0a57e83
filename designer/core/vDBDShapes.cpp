/*
 * Draws the designer's rectangles, resize handles, ellipses, polylines and polygons, and tells
 * where they lie for repainting and for the mouse. Shapes keep their geometry in logical units
 * relative to a base point; painting and region methods first make it absolute, then pass it
 * through TvDBDScalingSystem to get device pixels. PaintLayer is the way in for drawing: it picks
 * the visible objects of one layer that meet the region and calls their Paint. HitTest works the
 * other way, in logical units, and returns a hit kind with the object hit. Setters that change
 * geometry do so between BeginUpdate and EndUpdate or through StoreChange, and CalcObjRect derives
 * the bounding box that the region and hit tests rely on.
 */
#include "designer/core/vDBDShapes.h"

#include "widgets/core/Controls.h"

#include <QPainter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace harlock {

namespace {

// The pen patterns of one-pixel lines: a pixel is drawn where the pattern holds true.
const std::vector<bool>& StipplePattern(Qt::PenStyle style)
{
    // A solid line is a pattern of one true entry, so the phase wraps to 0 at each pixel and
    // callers need no special case for it. The dashed patterns all add up to 16 pixels, for
    // instance 6 + 4 + 2 + 4 for dash-dot.
    static const std::vector<bool> solid{true};
    static const std::vector<bool> dash = [] {
        std::vector<bool> p(16, false);
        std::fill(p.begin(), p.begin() + 8, true);
        return p;
    }();
    static const std::vector<bool> dot = [] {
        std::vector<bool> p;
        for (int i = 0; i < 4; ++i)
            p.insert(p.end(), {true, true, false, false});
        return p;
    }();
    static const std::vector<bool> dashDot = [] {
        std::vector<bool> p;
        p.insert(p.end(), 6, true);
        p.insert(p.end(), 4, false);
        p.insert(p.end(), 2, true);
        p.insert(p.end(), 4, false);
        return p;
    }();
    static const std::vector<bool> dashDotDot = [] {
        std::vector<bool> p;
        p.insert(p.end(), 6, true);
        p.insert(p.end(), 2, false);
        for (int i = 0; i < 2; ++i) {
            p.insert(p.end(), 2, true);
            p.insert(p.end(), 2, false);
        }
        return p;
    }();
    // Styles without a pattern of their own, Qt::NoPen among them, come out as solid, so a caller
    // must sort out an invisible pen beforehand.
    switch (style) {
    case Qt::DashLine:
        return dash;
    case Qt::DotLine:
        return dot;
    case Qt::DashDotLine:
        return dashDot;
    case Qt::DashDotDotLine:
        return dashDotDot;
    default:
        return solid;
    }
}

// The pixels of a line from a to b, b excluded (Bresenham).
// The pixels of the line from a to b, b left out, one call of pixel each.
template <typename F> void LinePixels(const QPoint& a, const QPoint& b, F&& pixel)
{
    // From (0,0) to (3,1) this yields (0,0), (1,0) and (2,1): as many pixels as the longer axis
    // has steps. Equal end points yield none. DrawStippledPolyline counts on that number when it
    // skips a segment without walking it.
    int x = a.x(), y = a.y();
    const int dx = std::abs(b.x() - x), dy = -std::abs(b.y() - y);
    const int sx = x < b.x() ? 1 : -1, sy = y < b.y() ? 1 : -1;
    int err = dx + dy;
    while (x != b.x() || y != b.y()) {
        pixel(QPoint(x, y));
        // Taken once, before either step, so that both tests judge the same error; a pixel that
        // passes both moves diagonally.
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y += sy;
        }
    }
}

// The box of a line's segment from a to b, h pixels around it.
TvDBDRect SegmentBox(const QPoint& a, const QPoint& b, int32_t h)
{
    // The extra 1 on the right and bottom is there because those edges lie outside the box. From
    // (2,5) to (10,5) with h = 1 the box is 1, 4, 12, 7, which covers x 1 to 11 and y 4 to 6.
    return {std::min(a.x(), b.x()) - h, std::min(a.y(), b.y()) - h, std::max(a.x(), b.x()) + h + 1,
            std::max(a.y(), b.y()) + h + 1};
}

// The start value for gathering bounds: the first point folded in by minimum and maximum replaces
// all four edges. Left as it is, it counts as empty.
TvDBDRect InvertedRect()
{
    return {INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
}

QRect DeviceRect(const TvDBDRect& r)
{
    return r.ToQRect();
}

} // namespace

// ---------------------------------------------------------------------------
// Point lists

void InsertPoint(TvDBDPoints& points, int index, const QPoint& p)
{
    // The index must lie between 0 and the number of points, the latter appending; it is not
    // checked here, whereas DeletePoint ignores an index out of range.
    points.insert(points.begin() + index, p);
}

int AppendPoint(TvDBDPoints& points, const QPoint& p)
{
    points.push_back(p);
    return int(points.size()) - 1;
}

void DeletePoint(TvDBDPoints& points, int index)
{
    if (index >= 0 && index < int(points.size()))
        points.erase(points.begin() + index);
}

void CopyPoints(const TvDBDPoints& source, TvDBDPoints& dest)
{
    dest = source;
}

int Sign(int32_t value)
{
    return value > 0 ? 1 : (value < 0 ? -1 : 0);
}

// Returns the index of the first segment's start point within tolerance of the target, or -1.
// Where two segments meet, the earlier one wins. Fewer than two points give -1.
int FindSegment(const TvDBDPoints& points, const QPoint& target, double tolerance)
{
    for (int i = 0; i + 1 < int(points.size()); ++i) {
        const QPoint a = points[size_t(i)], b = points[size_t(i) + 1];
        // Upright segments come first, and a segment of two equal points falls in here too. The
        // slanted branch below can therefore divide by t1 - t0, which is not zero there. The
        // target must lie between the ends; tolerance applies across the segment, not beyond it.
        if (a.x() == b.x()) {
            if (target.y() >= std::min(a.y(), b.y()) && target.y() <= std::max(a.y(), b.y()) &&
                std::abs(a.x() - target.x()) <= tolerance)
                return i;
        } else if (a.y() == b.y()) {
            if (target.x() >= std::min(a.x(), b.x()) && target.x() <= std::max(a.x(), b.x()) &&
                std::abs(a.y() - target.y()) <= tolerance)
                return i;
        } else {
            // Along the longer axis, the probe nearest the target in Manhattan distance.
            const bool alongX = std::abs(b.x() - a.x()) >= std::abs(b.y() - a.y());
            // From here t runs along the longer axis and c across it, so one loop serves flat and
            // steep segments alike.
            const int t0 = alongX ? a.x() : a.y(), t1 = alongX ? b.x() : b.y();
            const int c0 = alongX ? a.y() : a.x(), c1 = alongX ? b.y() : b.x();
            const int tt = alongX ? target.x() : target.y();
            const int tc = alongX ? target.y() : target.x();
            const double slope = double(c1 - c0) / double(t1 - t0);
            const int lo = std::min(t0, t1), hi = std::max(t0, t1);
            // Probes farther than this along the axis already exceed the tolerance by that
            // distance alone. For (0,0) to (10,5), target (4,4) and tolerance 2, t runs from 2 to
            // 6; at t = 4 the line is at 2, the distance is 0 + 2, and the segment is hit.
            const int reach = int(std::ceil(tolerance));
            for (int t = std::max(lo, tt - reach); t <= std::min(hi, tt + reach); ++t) {
                const int across = vDBDRound(c0 + slope * (t - t0));
                if (std::abs(t - tt) + std::abs(across - tc) <= tolerance)
                    return i;
            }
        }
    }
    return -1;
}

int PaintLayer(const std::vector<TvDBDFloatObject*>& list, QPainter& canvas, const QRegion& region,
               QImage* bitmap, int32_t layer, bool onScreen, const TvDBDScalingSystem& scaling)
{
    // Stands for "nothing excluded"; it is built on the first call and shared by the later ones.
    static const TvDBDObjectList none(1);
    return PaintLayer(list, canvas, region, bitmap, layer, onScreen, scaling, none);
}

int PaintLayer(const std::vector<TvDBDFloatObject*>& list, QPainter& canvas, const QRegion& region,
               QImage* bitmap, int32_t layer, bool onScreen, const TvDBDScalingSystem& scaling,
               const TvDBDObjectList& excluded)
{
    if (region.isEmpty())
        return 0;
    int painted = 0;
    // Runs from the back of the list to the front, so the first object in the list is painted last
    // and covers the others of its layer.
    for (int i = int(list.size()) - 1; i >= 0; --i) {
        TvDBDFloatObject* obj = list[size_t(i)];
        if (!obj->Visible() || obj->Layer != layer || excluded.Contains(obj) ||
            !obj->IntersectsRegion(region, scaling))
            continue;
        // The canvas is handed on without save or restore, so each object has to apply its own
        // look before it draws.
        obj->Paint(canvas, region, bitmap, onScreen, scaling);
        ++painted;
    }
    return painted;
}

int vDBDTextAlignment(uint32_t textFlags)
{
    // Left and top are the defaults, and a flag for another side has to clear them first, or two
    // alignments of one axis would be set together. Centre wins over right, and bottom over
    // vertical centre, when both are given.
    int align = Qt::AlignLeft | Qt::AlignTop;
    if (textFlags & vDBDTextCenter)
        align = (align & ~Qt::AlignLeft) | Qt::AlignHCenter;
    else if (textFlags & vDBDTextRight)
        align = (align & ~Qt::AlignLeft) | Qt::AlignRight;
    if (textFlags & vDBDTextBottom)
        align = (align & ~Qt::AlignTop) | Qt::AlignBottom;
    else if (textFlags & vDBDTextVCenter)
        align = (align & ~Qt::AlignTop) | Qt::AlignVCenter;
    if (textFlags & vDBDTextBreak)
        align |= Qt::TextWordWrap;
    return align;
}

void DrawTextL(QPainter& canvas, const QString& text, const TvDBDRect& rectL, int32_t zoom,
               QImage* bitmap, bool onScreen, int textFlags, const TvDBDScalingSystem& scaling)
{
    Q_UNUSED(zoom); // the look cache's font already follows the zoom, and is kept
    // The rectangle arrives in absolute logical units and is scaled once here; text is then laid
    // out in device pixels with the font the canvas already has.
    const TvDBDRect r = scaling.LtoDRect(rectL);
    Q_UNUSED(bitmap); // a view paints straight to the screen's backing store
    if (onScreen && canvas.font().pixelSize() < 3) {
        // Too small to read: every row becomes a checker of the text colour.
        if (r.Left < r.Right) {
            // The text colour is read from the pen, where the caller must have put it. In a box 4
            // wide and 2 high the dots fall at x 0 and 2 in the first row and at 1 and 3 in the
            // second.
            const QColor color = canvas.pen().color();
            std::vector<QPoint> dots;
            for (int y = r.Top; y < r.Bottom; ++y)
                for (int x = r.Left + ((y - r.Top) & 1); x < r.Right; x += 2)
                    dots.emplace_back(x, y);
            canvas.save();
            canvas.setPen(QPen(color, 0));
            canvas.drawPoints(dots.data(), int(dots.size()));
            canvas.restore();
        }
        return;
    }
    canvas.setBackgroundMode(Qt::TransparentMode);
    // The flags go to Qt as they are, so they must be Qt alignment and text flags, such as
    // vDBDTextAlignment returns.
    canvas.drawText(DeviceRect(r), textFlags, text);
}

void DrawStippledPolyline(QPainter& canvas, const TvDBDPoints& devicePoints, const QColor& color,
                          Qt::PenStyle style, const QRect& clip)
{
    // A single point draws nothing, and the code below may rely on there being a last point and a
    // segment before it.
    if (devicePoints.size() < 2)
        return;
    const std::vector<bool>& pattern = StipplePattern(style);
    // Runs of drawn pixels along a straight stretch go out as lines, the rest as points. The
    // pixels are walked once, without a list of them: a run grows while the pattern holds and
    // the pixels step on by one in the run's direction.
    thread_local std::vector<QLine> runs;
    thread_local std::vector<QPoint> dots;
    // The two lists keep their capacity from call to call, and each thread has its own, so
    // repeated painting seldom allocates. They must be emptied here, or the last line's pixels
    // would be drawn again.
    runs.clear();
    dots.clear();
    // The phase carries on from segment to segment, so dashes run round corners instead of
    // starting afresh at each vertex. Every pixel passed over, drawn or not, has to move it on by
    // one.
    size_t phase = 0; // the pixel's place in the pattern
    bool open = false;
    QPoint start, last, step;
    bool stepped = false;
    // The pixels that may show: the clip and one more around it.
    const QRect shown = clip.adjusted(-1, -1, 1, 1);
    // Ends the open run: one of at least two pixels becomes a line, a lone pixel becomes a dot. It
    // must be called only while a run is open, since start is otherwise stale.
    auto close = [&] {
        if (stepped)
            runs.emplace_back(start, last);
        else
            dots.push_back(start);
        open = false;
    };
    // Takes the next pixel of the path. It must be called in path order, as it uses up one place
    // of the pattern each time.
    auto pixel = [&](const QPoint& p) {
        const bool on = pattern[phase];
        if (++phase == pattern.size())
            phase = 0;
        if (open) {
            const QPoint d = p - last;
            // A run grows only by a level or upright neighbour, and in the direction its first
            // step set. For a solid (0,0), (1,0), (2,1) the first two form a run; the third is a
            // diagonal step, Manhattan length 2, so the run is closed and a new one starts.
            if (on && d.manhattanLength() == 1 && (!stepped || d == step)) {
                step = d;
                stepped = true;
                last = p;
                return;
            }
            close();
        }
        if (on) {
            open = true;
            stepped = false;
            start = last = p;
        }
    };
    for (size_t i = 0; i + 1 < devicePoints.size(); ++i) {
        const QPoint a = devicePoints[i], b = devicePoints[i + 1];
        // A segment outside the clip only moves the pattern on by its pixels, one a column or
        // a row whichever is more; the run along it ends, as nothing of it would show.
        if (!clip.intersects(QRect(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                                   QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y()))))) {
            // Matches the pixel count of the walk, with b left to the next segment. With phase 14
            // in a 16-pixel pattern, a skipped segment of 5 pixels leaves phase 19 % 16 = 3, just
            // as if it had been walked.
            const int pixels = std::max(std::abs(b.x() - a.x()), std::abs(b.y() - a.y()));
            phase = (phase + size_t(pixels)) % pattern.size();
            if (open)
                close();
            continue;
        }
        if (a.x() != b.x() && a.y() != b.y()) {
            LinePixels(a, b, pixel);
            continue;
        }
        // A level or upright segment goes by stretches of one pattern value: the first pixel of
        // each stretch as any pixel, the others continue it (a run along the segment, or none).
        // Its pixels 0 .. length - 1 outside the clip only move the pattern on, and end the run.
        const int length = std::abs(b.x() - a.x()) + std::abs(b.y() - a.y());
        const QPoint unit(Sign(b.x() - a.x()), Sign(b.y() - a.y()));
        const bool level = unit.x() != 0;
        const int from = level ? a.x() : a.y(), forward = level ? unit.x() : unit.y();
        const int low = level ? shown.left() : shown.top(),
                  high = level ? shown.right() : shown.bottom();
        // The pixels first to end - 1 are those within shown. Starting at 10 and going right over
        // 100 pixels, with 50 to 80 shown, first is 40 and end is 71. Starting at 110 and going
        // left, they are 30 and 61. The clamps keep both within the segment when it lies wholly
        // inside or outside.
        const int first = std::clamp(forward > 0 ? low - from : from - high, 0, length);
        const int end = std::clamp(forward > 0 ? high - from + 1 : from - low + 1, first, length);
        if (first > 0) {
            phase = (phase + size_t(first)) % pattern.size();
            if (open)
                close();
        }
        int at = first; // the pixels before it are walked
        // The first pixel goes alone because it may still belong to the run of the segment before.
        // If the stretch below began with it, that run would be drawn on round the corner as one
        // slanted line.
        if (first < end) {
            pixel(a + unit * first);
            ++at;
        }
        while (at < end) {
            const bool on = pattern[phase];
            int stretch = 1;
            size_t next = phase + 1 == pattern.size() ? 0 : phase + 1;
            // The stretch is bounded by the segment's length, not by end, so it may reach past the
            // shown part; the painter's clipping has to deal with the surplus. The pattern is
            // still consumed exactly.
            while (at + stretch < length && pattern[next] == on) {
                ++stretch;
                next = next + 1 == pattern.size() ? 0 : next + 1;
            }
            // Lets the ordinary rules decide whether this pixel joins the open run, starts one or
            // ends one; the rest of the stretch then follows without further tests.
            pixel(a + unit * at);
            if (on && stretch > 1) {
                // Moves the run's end over the whole stretch. With 8 on and 8 off, at = 1 and
                // phase 1, the stretch is 7 pixels long, so the run ends at pixel 7 and the next
                // stretch begins at 8 with the gap.
                last = a + unit * (at + stretch - 1);
                step = unit;
                stepped = true;
            }
            // Overrides the single step that the call of pixel made, as next already stands behind
            // the whole stretch.
            phase = next;
            at += stretch;
        }
        // Whatever lies beyond the shown part still uses up the pattern, so that the next segment
        // starts in the right place.
        if (at < length) {
            phase = (phase + size_t(length - at)) % pattern.size();
            if (open)
                close();
        }
    }
    // Each segment leaves its end point to the one after it; the last point has none, so it is
    // added here.
    pixel(devicePoints.back());
    if (open)
        close();
    canvas.save();
    // Antialiasing would spread one-pixel lines over their neighbours and blur the pattern. Pen
    // width 0 is Qt's one-pixel pen whatever the transformation.
    canvas.setRenderHint(QPainter::Antialiasing, false);
    canvas.setPen(QPen(color, 0));
    canvas.drawLines(runs.data(), int(runs.size()));
    canvas.drawPoints(dots.data(), int(dots.size()));
    canvas.restore();
}

// Draws level and upright segments as 8 pixels on and 8 off, the phase running on across corners.
// A slanted segment is drawn whole and leaves the phase alone. The pen must be solid already, or
// it would break up the dashes again.
void DrawPrintedDashes(QPainter& canvas, const TvDBDPoints& devicePoints)
{
    int phase = 0; // position within the 16-pixel period
    for (size_t i = 0; i + 1 < devicePoints.size(); ++i) {
        const QPoint a = devicePoints[i], b = devicePoints[i + 1];
        if (a.x() != b.x() && a.y() != b.y()) {
            canvas.drawLine(a, b);
            continue;
        }
        const int length = std::abs(b.x() - a.x()) + std::abs(b.y() - a.y());
        const QPoint step(Sign(b.x() - a.x()), Sign(b.y() - a.y()));
        int at = 0;
        while (at < length) {
            // Goes to the end of the current dash or gap, or of the segment if that comes first.
            // At phase 5 with 20 pixels left, the runs are 3 drawn, 8 blank, 8 drawn and 1 blank,
            // leaving phase 9.
            const int run = std::min(length - at, (phase < 8 ? 8 : 16) - phase);
            if (phase < 8) {
                const QPoint from = a + step * at, to = a + step * (at + run - 1);
                canvas.drawLine(from, to);
            }
            at += run;
            phase = (phase + run) % 16;
        }
    }
}

// ---------------------------------------------------------------------------
// TvDBDRectObject

TvDBDRectObject::TvDBDRectObject(TvDBDCustomModelPage* page, TvDBDComplexFloatObject* parent)
    : TvDBDFloatObject(page, parent)
{
    SetText(QString());
}

void TvDBDRectObject::SetAutoSize(bool value)
{
    StoreChange(FAutoSize, value);
}

void TvDBDRectObject::SetBorderWidth(int32_t value)
{
    // Negative widths become 0, which the region methods read as no border.
    value = std::max(0, value);
    StoreChange(FBorderWidth, value);
}

void TvDBDRectObject::SetRoundWidth(int32_t value)
{
    // The inner maximum keeps the upper bound from falling below 0 when the height is negative, as
    // std::clamp needs its bounds in order.
    value = std::clamp(value, 0, std::max(0, HeightL()));
    StoreChange(FRoundWidth, value);
}

void TvDBDRectObject::SetRoundHeight(int32_t value)
{
    value = std::clamp(value, 0, std::max(0, WidthL()));
    StoreChange(FRoundHeight, value);
}

void TvDBDRectObject::SetRectL(const TvDBDRect& r)
{
    // Setting the same rectangle again reports no change, so callers need not compare first.
    if (r == FRectL)
        return;
    BeginUpdate();
    FRectL = r;
    // The bounding box has to follow the rectangle before Changed tells others, or they would work
    // with the old box.
    CalcObjRect();
    Changed();
    EndUpdate();
}

void TvDBDRectObject::SetWordWrap(bool value)
{
    // The flag is Qt's own because Paint hands TextFlags on to drawText unconverted.
    if (value)
        TextFlags |= Qt::TextWordWrap;
    else
        TextFlags &= ~Qt::TextWordWrap;
}

void TvDBDRectObject::GetRect(TvDBDRect& r) const
{
    RectToAbsolute(FRectL, r);
}

TvDBDRect TvDBDRectObject::GetRect() const
{
    TvDBDRect r;
    GetRect(r);
    return r;
}

void TvDBDRectObject::CalcObjRect()
{
    // The box is the bare rectangle, without border or pen; GetRegion and IntersectsRegion add
    // those themselves.
    FObjRectL = FRectL;
}

void TvDBDRectObject::SetWidthL(int32_t w)
{
    if (w != WidthL())
        SetSpanL(&TvDBDRect::Left, &TvDBDRect::Right, w);
}

void TvDBDRectObject::SetHeightL(int32_t h)
{
    if (h != HeightL())
        SetSpanL(&TvDBDRect::Top, &TvDBDRect::Bottom, h);
}

// Serves both width and height through pointers to the edges: the near edge stays and the far one
// moves. The text's far edge is set to the same value, so 10 to 50 with a span of 60 puts both at
// 70.
void TvDBDRectObject::SetSpanL(int32_t TvDBDRect::*nearEdge, int32_t TvDBDRect::*farEdge,
                               int32_t span)
{
    TvDBDRect r = FRectL;
    r.*farEdge = r.*nearEdge + span;
    SetRectL(r);
    TvDBDRect t = TextRectL();
    t.*farEdge = r.*farEdge;
    SetTextRectL(t);
    CalcObjRect();
}

void TvDBDRectObject::DoChanged(TvDBDChangeFlags flags, bool& parentChanged)
{
    // The base class goes first; the size is then fitted to the content as the change left it.
    TvDBDFloatObject::DoChanged(flags, parentChanged);
    if (FAutoSize)
        DoAutoSize();
}

void TvDBDRectObject::GetContentExtent(QSize& size)
{
    GetTextExtent(size);
    size.setHeight(size.height() + TextTop);
    QSize p;
    GetPictureSize(p);
    // A picture of width 0 counts as none. Text of 40 by 12 with TextTop 1 and a 16 by 16 picture
    // needs 58 by 16; without the picture it needs 43 by 13, the 3 being the shift that Paint
    // gives such text.
    if (p.width() != 0) {
        size.setWidth(size.width() + p.width() + 2);
        size.setHeight(std::max(size.height(), p.height()));
    } else {
        size.setWidth(size.width() + 3);
    }
}

void TvDBDRectObject::DoAutoSize()
{
    BeginUpdate();
    // All sizes are worked out before anything is set. The text rectangle has to be set last,
    // because SetWidthL and SetHeightL drag its right and bottom edges along.
    const TAutoSize size = AutoSizeOf();
    SetWidthL(size.Width);
    SetHeightL(size.Height);
    SetPictureRectL(size.Picture);
    SetTextRectL(size.Text);
    EndUpdate();
}

// Only computes and sets nothing, so that DoAutoSize and ApplyAutoSize can share the result.
// Border 1, TextTop 1, text 40 by 12 and a centred 16 by 8 picture give heights 13 and 9, hence 60
// by 15, with the picture at 0, 2, 16, 11 and the text at 18, 1, 58, 13.
TvDBDRectObject::TAutoSize TvDBDRectObject::AutoSizeOf()
{
    QSize t, p;
    GetTextExtent(t);
    t.setHeight(t.height() + TextTop);
    GetPictureSize(p);
    p.setHeight(p.height() + TextTop);
    const int32_t b = FBorderWidth;
    TAutoSize size;
    if (p.width() != 0) {
        size.Width = p.width() + t.width() + 2 * b + 2;
        size.Height = std::max(p.height(), t.height()) + 2 * b;
        // Centring applies only to a picture lower than the text; otherwise the gap would be nil
        // or negative, and the picture starts at TextTop.
        if (p.height() < t.height() && CenterPicture) {
            const int32_t g = (t.height() - p.height()) / 2;
            size.Picture = TvDBDRect(0, g, p.width(), p.height() + g);
        } else {
            size.Picture = TvDBDRect(0, TextTop, p.width(), p.height());
        }
        size.Text = TvDBDRect(p.width() + 2, TextTop, p.width() + t.width() + 2,
                              std::max(p.height(), t.height()));
    } else {
        size.Width = 2 * b + t.width();
        size.Height = 2 * b + t.height();
        size.Text = TvDBDRect(b + 8, b + TextTop, b + t.width() + 8, b + t.height());
    }
    return size;
}

void TvDBDRectObject::ApplyAutoSize(const TAutoSize& size, int32_t width)
{
    // The three setters in turn: each compares with the object's rectangle as the one before
    // left it, and moves the text's right edge along only when it sets.
    TvDBDRect r = FRectL, o = ObjRectL();
    // The first two steps below leave this alone: in DoAutoSize the text rectangle is set after
    // them and replaces the edges they moved. Only the final width comes later and so shifts the
    // right edge.
    TvDBDRect text = size.Text;
    bool sized = false;
    auto set = [&] {
        o = r;
        sized = true;
    };
    if (size.Width != o.Width()) {
        r.Right = r.Left + size.Width;
        set();
    }
    if (size.Height != o.Height()) {
        r.Bottom = r.Top + size.Height;
        set();
    }
    // The given width overrides the fitted one. With Left 10, a fitted width of 60 and width 80,
    // Right goes to 70 and then 90, and the text's right edge to 90 as well.
    if (width != o.Width()) {
        r.Right = r.Left + width;
        text.Right = r.Right;
        set();
    }
    // The steps above touched only local copies, so the object gets its final rectangle in one go.
    BeginUpdate();
    SetRectL(r);
    SetPictureRectL(size.Picture);
    SetTextRectL(text);
    if (sized)
        CalcObjRect();
    EndUpdate();
}

int32_t TvDBDRectObject::TextZoom() const
{
    // The zoom is that of the page's last window; without a page, window or scaling it falls back
    // to 100 %.
    if (Page() && Page()->LastWindow)
        if (const TvDBDScalingSystem* s = Page()->LastWindow->WindowScaling())
            return s->Zoom;
    return 100;
}

void TvDBDRectObject::DrawFrame(QPainter& canvas, bool onScreen, QImage* bitmap,
                                const TvDBDScalingSystem& scaling)
{
    // With neither a fill nor a visible pen there is nothing to draw. Any one of zero width, no
    // style or no colour makes the pen invisible.
    if (LookCash().Brush().style() == Qt::NoBrush &&
        (Pen().width() == 0 || Pen().style() == Qt::NoPen || GetPenColor() == clNone))
        return;
    // The outline runs from Left to Right inclusive: one pixel past the rectangle's right and
    // bottom edges.
    const TvDBDRect r = scaling.LtoDRect(GetRect());
    const QRect q(r.Left, r.Top, r.Width(), r.Height());
    // Both values must be set for rounded corners. They are full corner widths and heights, while
    // Qt takes radii, hence the halving: 10 at zoom 50 % is 5 pixels, a radius of 2.5.
    if (FRoundWidth != 0 && FRoundHeight != 0)
        canvas.drawRoundedRect(q, std::max(scaling.LtoD(FRoundWidth), 1) / 2.0,
                               std::max(scaling.LtoD(FRoundHeight), 1) / 2.0);
    else
        canvas.drawRect(q);
}

void TvDBDRectObject::Paint(QPainter& canvas, const QRegion& region, QImage* bitmap, bool onScreen,
                            const TvDBDScalingSystem& scaling)
{
    // An object without a parent is left out once it is 4 pixels high or less: a height of 20
    // vanishes at zoom 20 % and shows at 25 %.
    if (!Parent() && scaling.LtoD(HeightL()) <= 4)
        return;
    ApplyLook(canvas, lpPen | lpBrush, scaling);
    DrawFrame(canvas, onScreen, bitmap, scaling);
    TvDBDRect text;
    GetTextRect(text);
    // The shift is in logical units, as scaling happens later in DrawTextL, so it grows with the
    // zoom.
    text = text.Offset(3, 0);
    if (const QImage* picture = Picture()) {
        TvDBDRect pr;
        GetPictureRect(pr);
        const TvDBDRect d = scaling.LtoDRect(pr);
        // A picture of at most 5 pixels both ways is left out, and the text then keeps its shift.
        // Beside a drawn picture the text rectangle is read anew, which drops the shift.
        if (d.Width() > 5 || d.Height() > 5) {
            canvas.drawImage(d.ToQRect(), *picture);
            GetTextRect(text);
        }
    }
    if (!Text().isEmpty()) {
        // The font part leaves the text colour in the pen.
        ApplyLook(canvas, lpFont, scaling);
        DrawTextL(canvas, Text(), text, TextZoom(), bitmap, onScreen, TextFlags, scaling);
    }
}

QRegion TvDBDRectObject::GetRegion(const TvDBDScalingSystem& scaling)
{
    TvDBDRect r = scaling.LtoDRect(GetObjRect());
    if (FBorderWidth != 0) {
        // Half the border lies outside the rectangle, so the region grows by that half, but by at
        // least a pixel at small zooms.
        const int32_t a = std::max(scaling.LtoD(FBorderWidth) / 2, 1);
        r = r.Inflate(a, a);
    }
    return QRegion(r.ToQRect());
}

bool TvDBDRectObject::IntersectsRegion(const QRegion& region, const TvDBDScalingSystem& scaling)
{
    TvDBDRect r = scaling.LtoDRect(GetObjRect());
    if (GetPenWidth() != 0) {
        // Grows by the full pen width rather than half, so this test errs towards repainting.
        const int32_t a = scaling.LtoD(GetPenWidth());
        r = r.Inflate(a, a);
    }
    return region.intersects(r.ToQRect());
}

QRegion TvDBDRectObject::GetInnerRegion(const TvDBDScalingSystem& scaling)
{
    TvDBDRect r = scaling.LtoDRect(GetObjRect());
    if (FBorderWidth != 0) {
        const int32_t a = std::max(scaling.LtoD(FBorderWidth), 1);
        r = r.Inflate(-a, -a);
    }
    // A border thicker than the object inverts the box; that yields an empty region here, before
    // the corner sizes are taken from it.
    if (r.IsEmpty())
        return QRegion();
    if (FRoundWidth != 0 && FRoundHeight != 0) {
        // The rounded corners: the rectangle less the parts outside the corner ellipses.
        const int w = std::min(std::max(scaling.LtoD(FRoundWidth), 1), r.Width());
        const int h = std::min(std::max(scaling.LtoD(FRoundHeight), 1), r.Height());
        const QRect q = r.ToQRect();
        // Two crossing bands cover all but the corners, and four ellipses fill those in. Corner
        // sizes are capped at the box, so neither band is turned inside out.
        QRegion region(q.adjusted(w / 2, 0, -(w / 2), 0));
        region += QRegion(q.adjusted(0, h / 2, 0, -(h / 2)));
        region += QRegion(QRect(q.left(), q.top(), w, h), QRegion::Ellipse);
        // QRect's right() and bottom() name the last pixel inside, hence the + 1: for left 0,
        // width 20 and w = 6 the corner starts at 19 - 6 + 1 = 14.
        region += QRegion(QRect(q.right() - w + 1, q.top(), w, h), QRegion::Ellipse);
        region += QRegion(QRect(q.left(), q.bottom() - h + 1, w, h), QRegion::Ellipse);
        region += QRegion(QRect(q.right() - w + 1, q.bottom() - h + 1, w, h), QRegion::Ellipse);
        return region;
    }
    return QRegion(r.ToQRect());
}

int32_t TvDBDRectObject::HitTest(IvDBDWindow* window, const QPoint& pointL, TvDBDFloatObject*& obj)
{
    obj = nullptr;
    // The test uses the bounding box in absolute logical units; its right and bottom edges do not
    // count as inside.
    if (!GetObjRect().Contains(pointL))
        return hkNone;
    obj = this;
    return hkBody;
}

TvDBDObjectAttr* TvDBDRectObject::GetObjectAttr() const
{
    // Null for an object without a page, so callers must check.
    return Page() ? Page()->Options()->ObjectAttr(vdbdField) : nullptr;
}

// ---------------------------------------------------------------------------
// TvDBDResizeRectObject

TvDBDRect TvDBDResizeRectObject::HandleRect(const TvDBDRect& r, int32_t a, int index)
{
    // The handles lie inside r, and the middle ones are centred on its sides: for 0 to 100 and a =
    // 6 the top one runs from 47 to 53. Units do not matter, so HitHandle passes logical and Paint
    // device values.
    const int32_t midX = r.Left + (r.Right - r.Left) / 2 - a / 2;
    const int32_t midY = r.Top + (r.Bottom - r.Top) / 2 - a / 2;
    switch (index) {
    case rhTopLeft:
        return {r.Left, r.Top, r.Left + a, r.Top + a};
    case rhTop:
        return {midX, r.Top, midX + a, r.Top + a};
    case rhTopRight:
        return {r.Right - a, r.Top, r.Right, r.Top + a};
    case rhRight:
        return {r.Right - a, midY, r.Right, midY + a};
    case rhBottomRight:
        return {r.Right - a, r.Bottom - a, r.Right, r.Bottom};
    case rhBottom:
        return {midX, r.Bottom - a, midX + a, r.Bottom};
    case rhBottomLeft:
        return {r.Left, r.Bottom - a, r.Left + a, r.Bottom};
    case rhLeft:
        return {r.Left, midY, r.Left + a, midY + a};
    default:
        return {};
    }
}

int32_t TvDBDResizeRectObject::HandleHitKind(int handle)
{
    switch (handle) {
    case rhTopLeft:
    case rhBottomRight:
        return hkSizeFalling;
    case rhTop:
    case rhBottom:
        return hkSizeVert;
    case rhTopRight:
    case rhBottomLeft:
        return hkSizeRising;
    case rhRight:
    case rhLeft:
        return hkSizeHorz;
    // Also takes the -1 that HitHandle returns for a miss, which lets HitTest pass it on
    // unchecked.
    default:
        return hkNone;
    }
}

int TvDBDResizeRectObject::HitHandle(const QPoint& pointL) const
{
    const TvDBDRect r = GetRect();
    // The border width serves as the handles' size. On a small object handles overlap, and the
    // lowest index wins.
    for (int i = 0; i < 8; ++i)
        if (HandleRect(r, BorderWidth(), i).Contains(pointL))
            return i;
    return -1;
}

int32_t TvDBDResizeRectObject::HitTest(IvDBDWindow* window, const QPoint& pointL,
                                       TvDBDFloatObject*& obj, int& handle)
{
    handle = HitHandle(pointL);
    // The hit is reported for the parent, the object being resized, and not for the handles' own
    // object.
    obj = handle >= 0 ? Parent() : nullptr;
    return HandleHitKind(handle);
}

int32_t TvDBDResizeRectObject::HitTest(IvDBDWindow* window, const QPoint& pointL,
                                       TvDBDFloatObject*& obj)
{
    int handle = -1;
    return HitTest(window, pointL, obj, handle);
}

void TvDBDResizeRectObject::Paint(QPainter& canvas, const QRegion& region, QImage* bitmap,
                                  bool onScreen, const TvDBDScalingSystem& scaling)
{
    if (!Parent() && scaling.LtoD(HeightL()) <= 4)
        return;
    if (LookCash().Brush().style() == Qt::NoBrush &&
        (Pen().width() == 0 || Pen().style() == Qt::NoPen || GetPenColor() == clNone))
        return;
    ApplyLook(canvas, lpFont | lpBrush, scaling);
    // The pen comes after the font, since the font part leaves the text colour in the pen and the
    // outlines would take it.
    ApplyLook(canvas, lpPen, scaling);
    TvDBDRect r = scaling.LtoDRect(GetRect());
    // The frame's outline lies one pixel past the right and bottom edges; the handles are moved
    // out to cover it.
    r.Right += 1;
    r.Bottom += 1;
    const int32_t a = scaling.LtoD(BorderWidth());
    for (int i = 0; i < 8; ++i) {
        const TvDBDRect h = HandleRect(r, a, i);
        // drawRect's outline reaches one pixel past the given size, so one less fills exactly the
        // handle's box.
        canvas.drawRect(QRect(h.Left, h.Top, h.Width() - 1, h.Height() - 1));
    }
}

// ---------------------------------------------------------------------------
// TvDBDEllipseObject

void TvDBDEllipseObject::SetCenter(const QPoint& p)
{
    // Takes an absolute point and stores it relative to the base point, so the ellipse moves along
    // with its base.
    SetCenterL(p - GetBasePoint());
}

void TvDBDEllipseObject::SetCenterL(const QPoint& p)
{
    StoreChange(FCenterL, p);
}

QPoint TvDBDEllipseObject::GetCenter() const
{
    return FCenterL + GetBasePoint();
}

void TvDBDEllipseObject::SetRadiusX(int32_t value)
{
    StoreChange(FRadiusX, value);
}

void TvDBDEllipseObject::SetRadiusY(int32_t value)
{
    StoreChange(FRadiusY, value);
}

void TvDBDEllipseObject::CalcObjRect()
{
    // Centre (50,40) with radii 20 and 10 gives 30, 30, 70, 50.
    FObjRectL = {FCenterL.x() - FRadiusX, FCenterL.y() - FRadiusY, FCenterL.x() + FRadiusX,
                 FCenterL.y() + FRadiusY};
}

void TvDBDEllipseObject::Paint(QPainter& canvas, const QRegion& region, QImage* bitmap,
                               bool onScreen, const TvDBDScalingSystem& scaling)
{
    ApplyLook(canvas, lpPen | lpBrush, scaling);
    const TvDBDRect r = scaling.LtoDRect(GetObjRect());
    // One less each way keeps the outline, which Qt draws one pixel further, within the scaled
    // box.
    canvas.drawEllipse(QRect(r.Left, r.Top, r.Width() - 1, r.Height() - 1));
}

QRegion TvDBDEllipseObject::GetRegion(const TvDBDScalingSystem& scaling)
{
    const int32_t a = std::max(scaling.LtoD(1) / 2, 1);
    return QRegion(scaling.LtoDRect(GetObjRect()).Inflate(a, a).ToQRect());
}

bool TvDBDEllipseObject::IntersectsRegion(const QRegion& region, const TvDBDScalingSystem& scaling)
{
    return region.intersects(scaling.LtoDRect(GetObjRect()).ToQRect());
}

int32_t TvDBDEllipseObject::HitTest(IvDBDWindow* window, const QPoint& pointL,
                                    TvDBDFloatObject*& obj)
{
    obj = nullptr;
    // A flat ellipse cannot be hit, and the divisions below need radii other than zero.
    if (FRadiusX == 0 || FRadiusY == 0)
        return hkNone;
    const QPoint c = GetCenter();
    const double dx = double(pointL.x() - c.x()) / FRadiusX;
    const double dy = double(pointL.y() - c.y()) / FRadiusY;
    // Measured in radii, the ellipse is a unit circle. With radii 20 and 10, an offset of (10,5)
    // gives 0.5 and hits; (16,8) gives 1.28 and misses, though it lies in the bounding box.
    if (dx * dx + dy * dy > 1.0)
        return hkNone;
    obj = this;
    return hkBody;
}

// ---------------------------------------------------------------------------
// TvDBDPolyLineFloatObject

int TvDBDPolyLineFloatObject::AddPointL(const QPoint& p)
{
    BeginUpdate();
    const int i = AppendPoint(FPoints, p);
    Changed();
    EndUpdate();
    return i;
}

int TvDBDPolyLineFloatObject::AddPoint(const QPoint& p)
{
    return AddPointL(p - GetBasePoint());
}

void TvDBDPolyLineFloatObject::InsertPointL(int i, const QPoint& p)
{
    BeginUpdate();
    // Adds a place at the end, moves the points from i on up by one and writes p into the gap: A,
    // B, C with i = 1 becomes A, p, B, C. The index must lie between 0 and the old number of
    // points.
    FPoints.push_back(p);
    for (int k = int(FPoints.size()) - 1; k > i; --k)
        FPoints[size_t(k)] = FPoints[size_t(k) - 1];
    FPoints[size_t(i)] = p;
    Changed();
    EndUpdate();
}

void TvDBDPolyLineFloatObject::SetPointL(int i, const QPoint& p)
{
    // The index must name an existing point, as it is not checked; an unchanged point reports no
    // change.
    if (FPoints[size_t(i)] == p)
        return;
    BeginUpdate();
    FPoints[size_t(i)] = p;
    Changed();
    EndUpdate();
}

void TvDBDPolyLineFloatObject::SetPoints(const TvDBDPoints& points)
{
    StoreChange(FPoints, points);
}

void TvDBDPolyLineFloatObject::ClearPoints()
{
    BeginUpdate();
    FPoints.clear();
    Changed();
    EndUpdate();
}

int TvDBDPolyLineFloatObject::FindSegment(const QPoint& p, double tolerance) const
{
    return harlock::FindSegment(FPoints, p - GetBasePoint(), tolerance);
}

void TvDBDPolyLineFloatObject::CalcObjRect()
{
    // Right and Bottom end on the outermost points, not one past them, so a level or upright line
    // has an empty box. Without points the box stays inverted.
    TvDBDRect r = InvertedRect();
    for (const QPoint& p : FPoints) {
        r.Left = std::min(r.Left, p.x());
        r.Top = std::min(r.Top, p.y());
        r.Right = std::max(r.Right, p.x());
        r.Bottom = std::max(r.Bottom, p.y());
    }
    FObjRectL = r;
}

TvDBDPoints TvDBDPolyLineFloatObject::DevicePoints(const TvDBDScalingSystem& scaling) const
{
    const QPoint base = GetBasePoint();
    TvDBDPoints d;
    d.reserve(FPoints.size());
    for (const QPoint& p : FPoints)
        d.push_back(scaling.LtoDPoint(p + base));
    return d;
}

void TvDBDPolyLineFloatObject::Paint(QPainter& canvas, const QRegion& region, QImage* bitmap,
                                     bool onScreen, const TvDBDScalingSystem& scaling)
{
    if (FPoints.size() < 2)
        return;
    ApplyLook(canvas, lpPen, scaling);
    if (canvas.pen().style() == Qt::NoPen)
        return;
    TvDBDPoints d = DevicePoints(scaling);
    const Qt::PenStyle style = GetPenStyle();
    // One-pixel lines on screen go out pixel by pixel, with the end point included there, so they
    // must leave before the end is moved below.
    if (onScreen && GetPenWidth() == 1) {
        DrawStippledPolyline(canvas, d, canvas.pen().color(), style, region.boundingRect());
        return;
    }
    // Reach the end pixel: the painter leaves a line's last pixel out.
    QPoint& last = d.back();
    const QPoint& before = d[d.size() - 2];
    // Changes d in place, one step on in the direction of the last segment: (0,0) to (10,0) now
    // ends at (11,0). If the last two points are equal, nothing moves.
    last += QPoint(Sign(last.x() - before.x()), Sign(last.y() - before.y()));
    const bool dashed = style != Qt::SolidLine;
    if (dashed && !onScreen) {
        // The dashes are cut by hand, so the pen itself has to be solid. Wider dashed lines on
        // screen keep the pen's own style and go to drawPolyline.
        QPen pen = canvas.pen();
        pen.setStyle(Qt::SolidLine);
        canvas.setPen(pen);
        DrawPrintedDashes(canvas, d);
        return;
    }
    canvas.drawPolyline(d.data(), int(d.size()));
}

QRegion TvDBDPolyLineFloatObject::GetRegion(const TvDBDScalingSystem& scaling)
{
    if (FPoints.empty())
        return QRegion();
    // Half the scaled thickness of one unit, rounded up, and at least 1: at 100 % it is 1, at 300
    // % it is 2.
    const int32_t h = std::max((scaling.LtoD(1) + 1) / 2, 1);
    const TvDBDPoints d = DevicePoints(scaling);
    if (d.size() == 1)
        return QRegion(QRect(d[0].x() - h, d[0].y() - h, 2 * h, 2 * h));
    // One box for each segment, so the space enclosed by a bent line stays out of the region.
    QRegion region;
    for (size_t i = 0; i + 1 < d.size(); ++i)
        region += QRegion(SegmentBox(d[i], d[i + 1], h).ToQRect());
    return region;
}

bool TvDBDPolyLineFloatObject::IntersectsRegion(const QRegion& region,
                                                const TvDBDScalingSystem& scaling)
{
    if (FPoints.empty())
        return false;
    // The whole line's box is the cheap first test; the segments are scaled and tried only when it
    // meets the region.
    TvDBDRect r = scaling.LtoDRect(GetObjRect());
    if (GetPenWidth() != 0) {
        const int32_t a = scaling.LtoD(GetPenWidth());
        r = r.Inflate(a, a);
    }
    // A straight run has an empty box: give it one pixel.
    r.Right = std::max(r.Right, r.Left + 1);
    r.Bottom = std::max(r.Bottom, r.Top + 1);
    if (!region.intersects(r.ToQRect()))
        return false;
    // The region meets the line's region when it meets one of its segments' boxes: no region
    // is built.
    const int32_t h = std::max((scaling.LtoD(1) + 1) / 2, 1);
    const TvDBDPoints d = DevicePoints(scaling);
    if (d.size() == 1)
        return region.intersects(QRect(d[0].x() - h, d[0].y() - h, 2 * h, 2 * h));
    for (size_t i = 0; i + 1 < d.size(); ++i)
        if (region.intersects(SegmentBox(d[i], d[i + 1], h).ToQRect()))
            return true;
    return false;
}

int32_t TvDBDPolyLineFloatObject::HitTest(IvDBDWindow* window, const QPoint& pointL,
                                          TvDBDFloatObject*& obj)
{
    obj = nullptr;
    // The point and the tolerance are both in logical units, so the catching distance in pixels
    // grows with the zoom.
    if (FindSegment(pointL, vDBDSegmentTolerance) < 0)
        return hkNone;
    obj = this;
    return hkBody;
}

// ---------------------------------------------------------------------------
// TvDBDPolygonObject

void TvDBDPolygonObject::Paint(QPainter& canvas, const QRegion& region, QImage* bitmap,
                               bool onScreen, const TvDBDScalingSystem& scaling)
{
    if (FPoints.empty())
        return;
    ApplyLook(canvas, lpPen | lpBrush, scaling);
    const TvDBDPoints d = DevicePoints(scaling);
    // drawPolygon joins the last point to the first by itself, so the list need not repeat it.
    canvas.drawPolygon(d.data(), int(d.size()));
}

QRegion TvDBDPolygonObject::GetRegion(const TvDBDScalingSystem& scaling)
{
    if (FPoints.empty())
        return QRegion();
    const int32_t a = std::max(scaling.LtoD(1) / 2, 1);
    // Takes the box of all points, not the outline, grown by at least a pixel to take in the pen.
    return QRegion(scaling.LtoDRect(GetObjRect()).Inflate(a, a).ToQRect());
}

bool TvDBDPolygonObject::IntersectsRegion(const QRegion& region, const TvDBDScalingSystem& scaling)
{
    // Without points the box is inverted, so it must not reach the scaling below.
    if (FPoints.empty())
        return false;
    return region.intersects(scaling.LtoDRect(GetObjRect()).ToQRect());
}

int32_t TvDBDPolygonObject::HitTest(IvDBDWindow* window, const QPoint& pointL,
                                    TvDBDFloatObject*& obj)
{
    obj = nullptr;
    // The bounding box decides, so the corners of the box outside the polygon's edges count as
    // hits too.
    if (!GetObjRect().Contains(pointL))
        return hkNone;
    obj = this;
    return hkBody;
}

} // namespace harlock
