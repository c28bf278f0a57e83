/*
 * Checks two drawing helpers without any window: the search for the polyline segment under a
 * point, and the copy of a pixmap through a mask.
 */
#include "querybuilder/QBDrawRoutines.h"

#include <QPainter>
#include <QPixmap>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

TEST(QBDrawRoutines, FindPolylineSegment)
{
    const QList<QPoint> corner = {{10, 10}, {50, 10}, {50, 60}};
    // Two segments that both pass near (30, 12) within tolerance 3: the earlier one wins.
    const QList<QPoint> twice = {{0, 10}, {60, 10}, {60, 14}, {0, 14}};
    const QList<QPoint> slanted = {{0, 0}, {40, 20}};
    const QList<QPoint> steep = {{0, 0}, {10, 40}};
    // The result is the index of the first segment within the tolerance, or -1. The point (30, 12)
    // lies 2 below segment 0 of corner, so tolerance 3 finds it and tolerance 1 does not. The
    // limit itself counts: (30, 15) is exactly 1 away from segment 2 of twice. A point 5 beyond an
    // end misses, even if it is in line with the segment.
    const struct {
        const char* what;
        QList<QPoint> points;
        QPoint point;
        double tolerance;
        int expected;
    } cases[] = {
        {"no points", {}, {0, 0}, 3, -1},
        {"one point", {{5, 5}}, {5, 5}, 3, -1},
        {"on the horizontal", corner, {30, 10}, 1, 0},
        {"2 beside, tolerance 3", corner, {30, 12}, 3, 0},
        {"2 beside, tolerance 1", corner, {30, 12}, 1, -1},
        {"2 above the vertical, tolerance 3", corner, {48, 40}, 3, 1},
        {"2 beside the vertical, tolerance 1", corner, {52, 40}, 1, -1},
        {"horizontal extension", corner, {5, 10}, 3, -1},
        {"vertical extension", corner, {50, 65}, 3, -1},
        {"shared corner belongs to the first", corner, {50, 10}, 0, 0},
        {"earlier of two", twice, {30, 12}, 3, 0},
        {"later only", twice, {30, 15}, 1, 2},
        {"slanted, on it", slanted, {20, 10}, 1, 0},
        {"slanted, beside", slanted, {20, 12}, 3, 0},
        {"slanted, too far", slanted, {20, 16}, 3, -1},
        {"slanted, beyond its end", slanted, {46, 23}, 3, -1},
        {"steep, on it", steep, {5, 20}, 1, 0},
        {"steep, too far", steep, {12, 20}, 3, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindPolylineSegment(c.points, c.point, c.tolerance), c.expected) << c.what;
}

TEST(QBDrawRoutines, TransparentBlitTakesSourceWhereTheMaskIsBlack)
{
    QPixmap source(4, 1);
    source.fill(Qt::red);
    QImage mask(4, 1, QImage::Format_Mono);
    // A mono image stores colour indexes, so these entries make index 0 black and index 1 white.
    mask.setColor(0, qRgb(0, 0, 0));
    mask.setColor(1, qRgb(255, 255, 255));
    for (int x = 0; x < 4; ++x)
        mask.setPixel(x, 0, x % 2); // black, white, black, white
    QImage target(6, 1, QImage::Format_RGB32);
    target.fill(Qt::blue);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&target);
        EXPECT_TRUE(TransparentBlit(&p, 1, 0, 4, 1, source, 0, 0, mask, 0, 0));
    }
    // The copy starts at target x = 1, so the black mask pixels 0 and 2 turn pixels 1 and 3 red.
    // Pixels 2 and 4 fall under white, 0 and 5 lie outside; all four stay blue.
    const QRgb expected[] = {qRgb(0, 0, 255), qRgb(255, 0, 0), qRgb(0, 0, 255),
                             qRgb(255, 0, 0), qRgb(0, 0, 255), qRgb(0, 0, 255)};
    for (int x = 0; x < 6; ++x)
        EXPECT_EQ(target.pixel(x, 0), expected[x]) << x;
}

} // namespace
