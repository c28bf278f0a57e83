/*
 * Draws the ruler and turns drags of its three marker labels into paragraph indents. ShowIndents
 * places the markers, and the event filter on the labels drives BeginDrag, DragTo and EndDrag in
 * that order. EndDrag converts the dropped position back to points and reports it on top of
 * FShown, the indents last given. The ruler does not adopt the result itself: a handler that
 * accepts it has to call ShowIndents, otherwise the marker returns to its old place.
 */
#include "widgets/richedit/RichRuler.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace harlock {

namespace {

constexpr double PixelsPerPoint = 4.0 / 3.0;

int Trunc(double value)
{
    return int(value); // toward zero
}

QPixmap MarkerPicture(bool pointingDown)
{
    QPixmap picture(TRichRuler::MarkerWidth, TRichRuler::MarkerHeight);
    picture.fill(Qt::transparent);
    QPainter painter(&picture);
    painter.setPen(QColor(0x40, 0x40, 0x40));
    painter.setBrush(QColor(0xd8, 0xd8, 0xd8));
    // The outline covers its end coordinates too, so the last column of an 11 pixel picture is 10.
    const int w = TRichRuler::MarkerWidth - 1;
    const int h = TRichRuler::MarkerHeight - 1;
    QPolygon shape;
    if (pointingDown)
        shape << QPoint(0, 0) << QPoint(w, 0) << QPoint(w, h / 2) << QPoint(w / 2, h) << QPoint(0, h / 2);
    else
        shape << QPoint(w / 2, 0) << QPoint(w, h / 2) << QPoint(w, h) << QPoint(0, h) << QPoint(0, h / 2);
    painter.drawPolygon(shape);
    return picture;
}

} // namespace

TRichRuler::TRichRuler(QWidget* parent, const QString& name) : QWidget(parent)
{
    setObjectName(name);
    setFixedHeight(RulerHeight);
    FFirst = MakeMarker(QStringLiteral("FirstInd"), true);
    FLeft = MakeMarker(QStringLiteral("LeftInd"), false);
    FRight = MakeMarker(QStringLiteral("RightInd"), false);
    ShowIndents({});
}

QLabel* TRichRuler::MakeMarker(const QString& name, bool top)
{
    auto* marker = new QLabel(this);
    marker->setObjectName(name);
    marker->setPixmap(MarkerPicture(top));
    marker->setFixedSize(MarkerWidth, MarkerHeight);
    // The upper marker takes rows 1 to 10 and the lower ones 13 to 22; later moves change x alone.
    marker->move(0, top ? 1 : 13);
    marker->setCursor(Qt::SizeHorCursor);
    marker->installEventFilter(this);
    return marker;
}

TRichRuler::TMarks TRichRuler::MarkPositions(const TParagraphIndents& indents, int clientWidth)
{
    TMarks marks;
    // First 18, Left 18, Right 0 in a width of 400 give 24 + 2 = 26, 48 + 2 = 50 and 400 - 8 - 6 =
    // 386. The constants here pair with those of the three functions below, so change them
    // together.
    marks.First = Trunc(indents.First * PixelsPerPoint) + 2;
    marks.Left = Trunc((indents.Left + indents.First) * PixelsPerPoint) + 2;
    marks.Right = clientWidth - Trunc((indents.Right + 6) * PixelsPerPoint) - 6;
    return marks;
}

int TRichRuler::FirstIndentAt(int markerLeft, int offset)
{
    // With offset 5, marker 26 gives 25 pixels, or 18.75 points, cut to 18. The position is one
    // pixel more than the indent's own 24, which makes up for the earlier truncation, so indents
    // from 0 up survive the round trip.
    return Trunc((markerLeft + offset - 6) / PixelsPerPoint);
}

int TRichRuler::LeftIndentAt(int markerLeft, int offset, int firstIndent)
{
    return Trunc((markerLeft + offset - 6) / PixelsPerPoint) - firstIndent;
}

int TRichRuler::RightIndentAt(int markerLeft, int offset, int clientWidth)
{
    // Marker 386 in a width of 400 with offset 5 gives 17 pixels, or 12.75 points, cut to 12, and
    // so a right indent of 0.
    return Trunc((clientWidth + offset - markerLeft - 2) / PixelsPerPoint) - 12;
}

void TRichRuler::ShowIndents(const TParagraphIndents& indents)
{
    FShown = indents;
    // During a drag the indents are only remembered, so that the marker is not pulled away from
    // the mouse.
    if (FDragged)
        return;
    const TMarks marks = MarkPositions(indents, width());
    FFirst->move(marks.First, FFirst->y());
    FLeft->move(marks.Left, FLeft->y());
    FRight->move(marks.Right, FRight->y());
}

void TRichRuler::BeginDrag(QLabel* marker, int x)
{
    FDragged = marker;
    FOffset = marker->width() / 2;
    // x counts from the marker's own left edge, so adding marker->x() gives the ruler position.
    // Half the width is taken off to centre the marker under the mouse, wherever it was pressed.
    marker->move(x + marker->x() - FOffset, marker->y());
}

void TRichRuler::DragTo(int x)
{
    if (FDragged)
        FDragged->move(x + FDragged->x() - FOffset, FDragged->y());
}

void TRichRuler::EndDrag()
{
    QLabel* marker = FDragged;
    // Cleared before the handler runs, because ShowIndents moves no marker while a drag is on.
    FDragged = nullptr;
    if (!marker)
        return;
    // Only the dragged indent is replaced. Left is relative to First, so dropping the first-line
    // marker shifts the left indent along with it.
    TParagraphIndents indents = FShown;
    if (marker == FFirst)
        indents.First = FirstIndentAt(marker->x(), FOffset);
    else if (marker == FLeft)
        indents.Left = LeftIndentAt(marker->x(), FOffset, indents.First);
    else
        indents.Right = RightIndentAt(marker->x(), FOffset, width());
    if (OnIndentsChanged)
        OnIndentsChanged(indents);
    // FShown now holds what the handler passed to ShowIndents, or still the old indents, which
    // puts the marker back.
    ShowIndents(FShown);
}

bool TRichRuler::eventFilter(QObject* watched, QEvent* event)
{
    auto* marker = qobject_cast<QLabel*>(watched);
    if (marker && (marker == FFirst || marker == FLeft || marker == FRight)) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            if (static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
                BeginDrag(marker, int(static_cast<QMouseEvent*>(event)->position().x()));
                return true;
            }
            break;
        case QEvent::MouseMove:
            // Moves without a drag of this marker pass on to the base class.
            if (FDragged == marker) {
                DragTo(int(static_cast<QMouseEvent*>(event)->position().x()));
                return true;
            }
            break;
        case QEvent::MouseButtonRelease:
            if (FDragged == marker) {
                EndDrag();
                return true;
            }
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void TRichRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Button));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(0, 0, width(), 0);
    // The ruler line, 4 pixels in from both sides, with a tick at every default tab stop.
    painter.setPen(palette().color(QPalette::Dark));
    painter.drawLine(4, 12, width() - 4, 12);
    const int tab = 48; // half an inch
    for (int x = 4 + tab; x < width() - 4; x += tab)
        painter.drawLine(x, 9, x, 15);
}

void TRichRuler::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    // The right marker is measured from the right side, so a new width moves it.
    ShowIndents(FShown);
}

} // namespace harlock
