#pragma once

#include <QPoint>
#include <QRect>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace harlock {

// The one rounding of the designer: to the nearest integer, halves to even.
inline int32_t vDBDRound(double value)
{
    return static_cast<int32_t>(std::nearbyint(value));
}

// A rectangle by its edges; Right and Bottom lie just outside it.
struct TvDBDRect {
    int32_t Left = 0;
    int32_t Top = 0;
    int32_t Right = 0;
    int32_t Bottom = 0;

    constexpr TvDBDRect() = default;
    constexpr TvDBDRect(int32_t left, int32_t top, int32_t right, int32_t bottom)
        : Left(left), Top(top), Right(right), Bottom(bottom)
    {
    }
    int32_t Width() const { return Right - Left; }
    int32_t Height() const { return Bottom - Top; }
    bool IsEmpty() const { return Right <= Left || Bottom <= Top; }
    QPoint TopLeft() const { return {Left, Top}; }
    QPoint BottomRight() const { return {Right, Bottom}; }
    // Saturates, so that an inverted box (the bounds of nothing) stays inverted when moved.
    TvDBDRect Offset(int32_t dx, int32_t dy) const
    {
        auto add = [](int32_t v, int32_t d) {
            return int32_t(std::clamp<int64_t>(int64_t(v) + d, INT32_MIN, INT32_MAX));
        };
        return {add(Left, dx), add(Top, dy), add(Right, dx), add(Bottom, dy)};
    }
    TvDBDRect Inflate(int32_t dx, int32_t dy) const
    {
        return {Left - dx, Top - dy, Right + dx, Bottom + dy};
    }
    // The point lies inside, the right and bottom edges excluded.
    bool Contains(const QPoint& p) const
    {
        return p.x() >= Left && p.x() < Right && p.y() >= Top && p.y() < Bottom;
    }
    bool Intersects(const TvDBDRect& r) const
    {
        return !IsEmpty() && !r.IsEmpty() && Left < r.Right && r.Left < Right && Top < r.Bottom &&
               r.Top < Bottom;
    }
    // The union; an empty rectangle counts as nothing.
    TvDBDRect United(const TvDBDRect& r) const
    {
        if (IsEmpty())
            return r;
        if (r.IsEmpty())
            return *this;
        return {std::min(Left, r.Left), std::min(Top, r.Top), std::max(Right, r.Right),
                std::max(Bottom, r.Bottom)};
    }
    TvDBDRect Normalized() const
    {
        return {std::min(Left, Right), std::min(Top, Bottom), std::max(Left, Right),
                std::max(Top, Bottom)};
    }
    QRect ToQRect() const { return QRect(Left, Top, Width(), Height()); }
    static TvDBDRect FromQRect(const QRect& r)
    {
        return {r.left(), r.top(), r.left() + r.width(), r.top() + r.height()};
    }
    bool operator==(const TvDBDRect&) const = default;
};

// Maps logical units (one device pixel at zoom 100 %) to device pixels of a view port.
// The origin is the device-pixel scroll position.
class TvDBDScalingSystem {
public:
    TvDBDScalingSystem() = default;
    TvDBDScalingSystem(int32_t zoom, int32_t originX, int32_t originY)
        : Zoom(zoom), OriginX(originX), OriginY(originY)
    {
    }

    int32_t LtoD(int32_t v) const { return vDBDRound(double(int64_t(v) * Zoom) / 100.0); }
    int32_t DtoL(int32_t v) const
    {
        return Zoom == 0 ? 0 : vDBDRound(double(int64_t(v) * 100) / double(Zoom));
    }
    QPoint LtoDPoint(const QPoint& p) const
    {
        return {LtoD(p.x()) - OriginX, LtoD(p.y()) - OriginY};
    }
    TvDBDRect LtoDRect(const TvDBDRect& r) const
    {
        return {LtoD(r.Left) - OriginX, LtoD(r.Top) - OriginY, LtoD(r.Right) - OriginX,
                LtoD(r.Bottom) - OriginY};
    }
    void LtoDPoints(QPoint* points, int count) const
    {
        for (int i = 0; i < count; ++i)
            points[i] = LtoDPoint(points[i]);
    }
    QPoint DtoLPoint(const QPoint& p) const
    {
        return {DtoL(p.x() + OriginX), DtoL(p.y() + OriginY)};
    }
    TvDBDRect DtoLRect(const TvDBDRect& r) const
    {
        return {DtoL(r.Left + OriginX), DtoL(r.Top + OriginY), DtoL(r.Right + OriginX),
                DtoL(r.Bottom + OriginY)};
    }
    int32_t OriginXL() const { return DtoL(OriginX); }
    int32_t OriginYL() const { return DtoL(OriginY); }

    int32_t Zoom = 100;
    int32_t OriginX = 0;
    int32_t OriginY = 0;
};

} // namespace harlock
