#pragma once

// The hit codes of the objects on the query builder's work area: what HitTest answers for
// a point of a box or a join line, the cursor the work area shows over it and whether a
// left drag there moves or resizes the object.
//
//   0  nothing                  default cursor
//   1  left edge                horizontal sizing    drag moves the left edge
//   2  top edge                 vertical sizing      drag moves the top edge
//   3  right edge               horizontal sizing    drag sets the width
//   4  bottom edge              vertical sizing      drag sets the height
//   5  top-left corner          diagonal NW-SE       top and left edges
//   6  bottom-left corner       diagonal NE-SW       height and left edge
//   7  top-right corner         diagonal NE-SW       width and top edge
//   8  bottom-right corner      diagonal NW-SE       width and height
//   9  caption                  default              moves the box
//  10  a field row              default              drags the field (join creation)
//  11  box specific             up arrow             -
//  12  box specific             size-all             -
//  13  a caption button         default              -
//  14  a field's check mark     default              -
//
// Codes 1 to 9 start a drag of the object itself; moving and resizing apply to boxes only.

#include <QPoint>
#include <QRect>
#include <Qt>

namespace harlock {

enum TQBHitCode : int {
    qhcNone = 0,
    qhcLeft = 1,
    qhcTop = 2,
    qhcRight = 3,
    qhcBottom = 4,
    qhcTopLeft = 5,
    qhcBottomLeft = 6,
    qhcTopRight = 7,
    qhcBottomRight = 8,
    qhcCaption = 9,
    qhcField = 10,
    qhcUpArrow = 11,
    qhcSizeAll = 12,
    qhcButton = 13,
    qhcCheck = 14,
};

// The corner or edge of r within edge pixels of p, corners first; qhcNone further in. p lies
// in r.
inline int EdgeHitCode(const QRect& r, const QPoint& p, int edge)
{
    const bool left = p.x() < r.left() + edge;
    const bool right = p.x() > r.right() - edge;
    const bool top = p.y() < r.top() + edge;
    const bool bottom = p.y() > r.bottom() - edge;
    if (left)
        return top ? qhcTopLeft : bottom ? qhcBottomLeft : qhcLeft;
    if (right)
        return top ? qhcTopRight : bottom ? qhcBottomRight : qhcRight;
    return top ? qhcTop : bottom ? qhcBottom : qhcNone;
}

// Codes 1 to 9.
constexpr bool IsDragHitCode(int code) { return code >= qhcLeft && code <= qhcCaption; }
// Codes that move the left, top, right or bottom edge.
constexpr bool HitMovesLeft(int code) { return code == qhcLeft || code == qhcTopLeft || code == qhcBottomLeft; }
constexpr bool HitMovesTop(int code) { return code == qhcTop || code == qhcTopLeft || code == qhcTopRight; }
constexpr bool HitSetsWidth(int code) { return code == qhcRight || code == qhcTopRight || code == qhcBottomRight; }
constexpr bool HitSetsHeight(int code)
{
    return code == qhcBottom || code == qhcBottomLeft || code == qhcBottomRight;
}

constexpr Qt::CursorShape HitCodeCursor(int code)
{
    switch (code) {
    case qhcLeft:
    case qhcRight:
        return Qt::SizeHorCursor;
    case qhcTop:
    case qhcBottom:
        return Qt::SizeVerCursor;
    case qhcTopLeft:
    case qhcBottomRight:
        return Qt::SizeFDiagCursor;
    case qhcBottomLeft:
    case qhcTopRight:
        return Qt::SizeBDiagCursor;
    case qhcUpArrow:
        return Qt::UpArrowCursor;
    case qhcSizeAll:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace harlock
