#pragma once

// A canvas whose text operations take UTF-16 strings: long texts are drawn in chunks and
// the pen is left after the text, right to left where the canvas reads that way.

#include <QBrush>
#include <QFont>
#include <QPen>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

class QPainter;

namespace harlock {

class TTolvWideStringCanvas {
public:
    // At most this many UTF-16 code units go to one draw call.
    static constexpr int ChunkUnits = 4094;

    TTolvWideStringCanvas() = default;
    TTolvWideStringCanvas(const TTolvWideStringCanvas&) = delete;
    TTolvWideStringCanvas& operator=(const TTolvWideStringCanvas&) = delete;

    // Binds the canvas to a painter (nullptr releases it); rightToLeft sets the reading order
    // and the orientation together.
    void SetHandle(QPainter* painter, bool rightToLeft = false);
    QPainter* Handle() const { return FPainter; }
    bool HandleAllocated() const { return FPainter != nullptr; }
    bool RightToLeft() const { return FRightToLeft; }
    // Held by the painter's user while it paints through the canvas.
    void Lock() { ++FLocks; }
    void Unlock() { --FLocks; }
    bool Locked() const { return FLocks > 0; }

    void SetFont(const QFont& font);
    QFont Font() const;
    void SetBrush(const QBrush& brush);
    QBrush Brush() const;
    void SetPen(const QPen& pen);
    QPen Pen() const;
    QPoint PenPos() const { return FPenPos; }
    void MoveTo(int x, int y) { FPenPos = QPoint(x, y); }

    QSize WideTextExtent(const QString& text) const;
    int WideTextWidth(const QString& text) const;
    int WideTextHeight(const QString& text) const;
    // (x, y) is the top-left corner of the text (its right edge reading right to left).
    void WideTextOut(int x, int y, const QString& text);
    // The text clipped to rect; the rect is filled with the brush unless it has none.
    void WideTextRect(const QRect& rect, int x, int y, const QString& text);

private:
    QPainter& Require() const;
    void Draw(int x, int y, const QString& chunk, int width);

    QPainter* FPainter = nullptr;
    bool FRightToLeft = false;
    int FLocks = 0;
    QPoint FPenPos;
};

} // namespace harlock
