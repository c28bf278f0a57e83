/*
 * Supplies the pixel and geometry arithmetic for the diagram and the dialogs: a masked picture
 * copy, a hit test of a point against a polyline, and an average character size. The functions
 * keep no state; the polyline test handles upright and level segments itself and leaves slanted
 * ones to a bisection.
 */
#include "querybuilder/QBDrawRoutines.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace harlock {

bool TransparentBlit(QPainter* destination, int x, int y, int width, int height,
                     const QPixmap& source, int sourceX, int sourceY, const QImage& mask,
                     int maskX, int maskY)
{
    // A missing painter or an empty rectangle is a successful copy of nothing.
    if (!destination || width <= 0 || height <= 0)
        return true;
    // The format with an alpha channel is needed because masked-out pixels are set to 0 below,
    // fully transparent, and drawImage then leaves the destination alone there.
    QImage part = source.copy(sourceX, sourceY, width, height)
                      .toImage()
                      .convertToFormat(QImage::Format_ARGB32);
    const QImage bits = mask.convertToFormat(QImage::Format_RGB32);
    for (int row = 0; row < part.height(); ++row) {
        auto* line = reinterpret_cast<QRgb*>(part.scanLine(row));
        const int my = maskY + row;
        for (int col = 0; col < part.width(); ++col) {
            const int mx = maskX + col;
            // Outside the mask counts as white: the destination stays.
            const bool take = my >= 0 && my < bits.height() && mx >= 0 && mx < bits.width()
                              && qGray(bits.pixel(mx, my)) < 128;
            if (!take)
                line[col] = 0;
        }
    }
    destination->drawImage(x, y, part);
    return true;
}

namespace {

// Whether the straight, slanted segment a..b passes within tolerance of p: a bisection
// along the major axis on the city-block distance to the rasterised segment.
bool HitsSlantedSegment(const QPoint& a, const QPoint& b, const QPoint& p, double tolerance)
{
    // Along the longer axis the slope is at most 1 in size. The caller has already dealt with
    // equal x or equal y, so the division cannot be by zero.
    const bool majorX = std::abs(a.x() - b.x()) >= std::abs(a.y() - b.y());
    const auto major = [majorX](const QPoint& q) { return majorX ? q.x() : q.y(); };
    const auto minor = [majorX](const QPoint& q) { return majorX ? q.y() : q.x(); };
    const double slope = double(minor(a) - minor(b)) / double(major(a) - major(b));
    const auto distance = [&](int k) {
        const double at = std::nearbyint(slope * (k - major(b)) + minor(b));
        return std::abs(double(k - major(p))) + std::abs(at - minor(p));
    };
    int lo = std::min(major(a), major(b));
    int hi = std::max(major(a), major(b));
    // Each round compares the distances at k and k + 1 and keeps the side where they fall. For
    // (0,0)-(10,5), point (2,1) and tolerance 0, k = 5 gives 4 and k = 6 gives 6, so hi becomes 5;
    // k = 2 then gives 0, a hit. The interval shrinks until half is 0.
    for (;;) {
        const int half = (hi - lo) / 2;
        const int k = lo + half;
        const double here = distance(k);
        if (here <= tolerance)
            return true;
        const double next = distance(k + 1);
        if (half == 0)
            return next <= tolerance;
        if (here <= next)
            hi = k;
        else
            lo = k;
    }
}

bool Between(int value, int a, int b)
{
    return value >= std::min(a, b) && value <= std::max(a, b);
}

} // namespace

int FindPolylineSegment(const QList<QPoint>& points, const QPoint& point, double tolerance)
{
    if (points.size() < 2)
        return -1;
    // Two equal points count as an upright segment of length zero. On upright and level segments
    // the tolerance applies only sideways, so a point beyond an end misses.
    for (qsizetype i = 0; i + 1 < points.size(); ++i) {
        const QPoint& a = points[i];
        const QPoint& b = points[i + 1];
        bool hit;
        if (a.x() == b.x())
            hit = Between(point.y(), a.y(), b.y()) && std::abs(point.x() - a.x()) <= tolerance;
        else if (a.y() == b.y())
            hit = Between(point.x(), a.x(), b.x()) && std::abs(point.y() - a.y()) <= tolerance;
        else
            hit = HitsSlantedSegment(a, b, point, tolerance);
        if (hit)
            return int(i);
    }
    return -1;
}

QSize AverageCharSize(const QFontMetrics& metrics)
{
    const QString letters = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    // The division drops the fraction: 339 pixels for the 52 letters give 6.
    return QSize(metrics.horizontalAdvance(letters) / 52, metrics.height());
}

} // namespace harlock
