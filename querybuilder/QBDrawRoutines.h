#pragma once

// Drawing helpers of the query builder: masked copies of glyphs, hit tests on link
// polylines and the average character size that dialog units are measured in.

#include <QImage>
#include <QList>
#include <QPoint>
#include <QSize>

class QFontMetrics;
class QPainter;
class QPixmap;

namespace harlock {

// Copies the width x height rectangle of source at (sourceX, sourceY) to (x, y): the
// source pixel where the mask (at maskX, maskY) is black, the destination's where it
// is white. Always true.
bool TransparentBlit(QPainter* destination, int x, int y, int width, int height,
                     const QPixmap& source, int sourceX, int sourceY, const QImage& mask,
                     int maskX, int maskY);

// The index of the first segment points[i]..points[i + 1] that passes within tolerance
// of the point; -1 when none does or there are fewer than two points.
int FindPolylineSegment(const QList<QPoint>& points, const QPoint& point, double tolerance);

// Width: the extent of A-Z followed by a-z divided by 52; height: the font's height.
QSize AverageCharSize(const QFontMetrics& metrics);

} // namespace harlock
