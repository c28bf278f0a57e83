/*
 * Draws strings through a borrowed QPainter, measured with that painter's own font and device.
 * SetHandle has to bind an active painter first, because the font, brush, pen, measuring and
 * drawing calls all go through Require, which throws otherwise. WideTextOut splits long text,
 * steps x by each piece's measured width and leaves the pen at the end, while WideTextRect draws
 * one piece inside a clip and does not touch the pen.
 */
#include "dataio/controls/Sorrel3WideStringCanvas.h"

#include "foundation/util/Exception.h"

#include <QFontMetrics>
#include <QPainter>

namespace harlock {

void TTolvWideStringCanvas::SetHandle(QPainter* painter, bool rightToLeft)
{
    FPainter = painter;
    FRightToLeft = rightToLeft;
    if (FPainter)
        FPainter->setLayoutDirection(rightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
}

QPainter& TTolvWideStringCanvas::Require() const
{
    // The pointer alone is not enough: a painter outside begin and end has no device to measure
    // for or draw on.
    if (!FPainter || !FPainter->isActive())
        throw Exception(QStringLiteral("Canvas does not allow drawing"));
    return *FPainter;
}

void TTolvWideStringCanvas::SetFont(const QFont& font) { Require().setFont(font); }
QFont TTolvWideStringCanvas::Font() const { return Require().font(); }
void TTolvWideStringCanvas::SetBrush(const QBrush& brush) { Require().setBrush(brush); }
QBrush TTolvWideStringCanvas::Brush() const { return Require().brush(); }
void TTolvWideStringCanvas::SetPen(const QPen& pen) { Require().setPen(pen); }
QPen TTolvWideStringCanvas::Pen() const { return Require().pen(); }

QSize TTolvWideStringCanvas::WideTextExtent(const QString& text) const
{
    const QFontMetrics metrics(Require().font(), Require().device());
    return QSize(metrics.horizontalAdvance(text), metrics.height());
}

int TTolvWideStringCanvas::WideTextWidth(const QString& text) const
{
    return WideTextExtent(text).width();
}

int TTolvWideStringCanvas::WideTextHeight(const QString& text) const
{
    return WideTextExtent(text).height();
}

void TTolvWideStringCanvas::Draw(int x, int y, const QString& chunk, int width)
{
    QPainter& painter = Require();
    const int ascent = QFontMetrics(painter.font(), painter.device()).ascent();
    // Right to left, x is the chunk's right edge.
    const int left = FRightToLeft ? x - width : x;
    // drawText takes the baseline at this point, so the ascent turns the caller's top y into it.
    painter.drawText(QPoint(left, y + ascent), chunk);
}

void TTolvWideStringCanvas::WideTextOut(int x, int y, const QString& text)
{
    Require();
    QString rest = text;
    if (!FRightToLeft) {
        while (rest.size() > ChunkUnits) {
            const QString chunk = rest.left(ChunkUnits);
            rest.remove(0, ChunkUnits);
            const int width = WideTextWidth(chunk);
            Draw(x, y, chunk, width);
            x += width;
        }
        const int width = WideTextWidth(rest);
        Draw(x, y, rest, width);
        x += width;
    } else {
        // x starts as the left edge here. For text 100 wide at x 10, whole is 101, drawing starts
        // from right edge 111 and works back to 11, and the pen ends at 112.
        const int whole = WideTextWidth(text) + 1;
        x += whole;
        while (rest.size() > ChunkUnits) {
            const QString chunk = rest.right(ChunkUnits);
            rest.chop(ChunkUnits);
            const int width = WideTextWidth(chunk);
            Draw(x, y, chunk, width);
            x -= width;
        }
        const int width = WideTextWidth(rest);
        Draw(x, y, rest, width);
        x -= width;
        x += whole;
    }
    FPenPos = QPoint(x, y);
}

void TTolvWideStringCanvas::WideTextRect(const QRect& rect, int x, int y, const QString& text)
{
    QPainter& painter = Require();
    const int width = WideTextWidth(text);
    if (FRightToLeft)
        x += width + 1;
    // save and restore keep the clip from confining later drawing, and IntersectClip narrows a
    // clip already set instead of replacing it.
    painter.save();
    if (painter.brush().style() != Qt::NoBrush)
        painter.fillRect(rect, painter.brush());
    painter.setClipRect(rect, Qt::IntersectClip);
    Draw(x, y, text, width);
    painter.restore();
}

} // namespace harlock
