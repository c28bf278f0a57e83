/*
 * Shows a zoomable logical canvas through a viewport and leaves the drawing, the selection and the
 * hints to callbacks. The scroll bars hold the offset in device pixels, and Scale turns pixels
 * into logical units, so the coordinate conversions, painting and mouse handling all rest on those
 * two values. A press starts either a drag or a rubber band, moves feed whichever is active, and
 * the release ends it. With neither active, moves restart the timer that leads to ShowHint.
 */
#include "widgets/canvas/CanvasScrollArea.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRubberBand>
#include <QScrollBar>
#include <QToolTip>

#include <cmath>

namespace harlock {

TCanvasScrollArea::TCanvasScrollArea(QWidget* parent, const QString& name) : QAbstractScrollArea(parent)
{
    setObjectName(name);
    viewport()->setMouseTracking(true);
    FHintTimer.setSingleShot(true);
    FHintTimer.setInterval(HoverHintPause);
    connect(&FHintTimer, &QTimer::timeout, this, &TCanvasScrollArea::ShowHint);
    UpdateScrollBars();
}

void TCanvasScrollArea::SetLogicalSize(const QSizeF& size)
{
    FLogicalSize = size;
    UpdateScrollBars();
    viewport()->update();
}

bool TCanvasScrollArea::SetZoom(int percent)
{
    const int clamped = std::clamp(percent, int(MinZoom), int(MaxZoom));
    // The centre must be read before FZoom changes, since DeviceToLogical uses the current scale.
    const QPointF centre = DeviceToLogical(viewport()->rect().center());
    FZoom = clamped;
    // The new ranges must be in place before scrolling, because a scroll bar clamps its value to
    // its range. Going from 100 to 200 % on a 1000 × 1000 canvas in a 400 × 300 viewport at offset
    // 0, the centre (199, 149) less (100, 75) gives the top left (99, 74), so the bars move to 198
    // and 148.
    UpdateScrollBars();
    const QSize half = viewport()->size() / 2;
    ScrollToLogical(centre - QPointF(half.width() / Scale(), half.height() / Scale()));
    viewport()->update();
    return clamped == percent;
}

QPointF TCanvasScrollArea::DeviceToLogical(const QPoint& p) const
{
    return QPointF((p.x() + horizontalScrollBar()->value()) / Scale(), (p.y() + verticalScrollBar()->value()) / Scale());
}

QPoint TCanvasScrollArea::LogicalToDevice(const QPointF& l) const
{
    return QPoint(int(std::lround(l.x() * Scale())) - horizontalScrollBar()->value(),
                  int(std::lround(l.y() * Scale())) - verticalScrollBar()->value());
}

QRectF TCanvasScrollArea::VisibleLogicalRect() const
{
    return QRectF(DeviceToLogical(QPoint(0, 0)), QSizeF(viewport()->width() / Scale(), viewport()->height() / Scale()));
}

void TCanvasScrollArea::ScrollToLogical(const QPointF& topLeft)
{
    horizontalScrollBar()->setValue(int(std::lround(topLeft.x() * Scale())));
    verticalScrollBar()->setValue(int(std::lround(topLeft.y() * Scale())));
}

void TCanvasScrollArea::UpdateScrollBars()
{
    // Rounding up keeps the last partly covered pixel reachable: 101 units at 33 % make 33.33, so
    // 34 pixels.
    const QSize device(int(std::ceil(FLogicalSize.width() * Scale())), int(std::ceil(FLogicalSize.height() * Scale())));
    horizontalScrollBar()->setRange(0, std::max(0, device.width() - viewport()->width()));
    verticalScrollBar()->setRange(0, std::max(0, device.height() - viewport()->height()));
    horizontalScrollBar()->setPageStep(viewport()->width());
    verticalScrollBar()->setPageStep(viewport()->height());
    horizontalScrollBar()->setSingleStep(20);
    verticalScrollBar()->setSingleStep(20);
}

void TCanvasScrollArea::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Range and page step both depend on the viewport size.
    UpdateScrollBars();
}

void TCanvasScrollArea::paintEvent(QPaintEvent* event)
{
    QPainter p(viewport());
    p.fillRect(event->rect(), palette().color(QPalette::Base));
    if (!OnPaint)
        return;
    // The offset is in device pixels, so it must be applied before the scale; the other way round
    // it would be multiplied by the zoom.
    p.translate(-horizontalScrollBar()->value(), -verticalScrollBar()->value());
    p.scale(Scale(), Scale());
    const QRectF exposed(DeviceToLogical(event->rect().topLeft()),
                         QSizeF(event->rect().width() / Scale(), event->rect().height() / Scale()));
    OnPaint(p, exposed);
}

void TCanvasScrollArea::mousePressEvent(QMouseEvent* event)
{
    FHintTimer.stop();
    QToolTip::hideText();
    FPressPos = event->position().toPoint();
    // Moves are measured from this fixed starting point and not from the previous move, so
    // clamping at an edge adds no drift and returning the pointer restores the old offset.
    FPressScroll = QPoint(horizontalScrollBar()->value(), verticalScrollBar()->value());
    if (event->button() == Qt::MiddleButton || (event->button() == Qt::LeftButton && DragScroll)) {
        FDragging = true;
        viewport()->setCursor(Qt::ClosedHandCursor);
    } else if (event->button() == Qt::LeftButton && OnRubberBand) {
        if (!FBand)
            FBand = new QRubberBand(QRubberBand::Rectangle, viewport());
        FBand->setGeometry(QRect(FPressPos, QSize()));
        FBand->show();
    }
}

void TCanvasScrollArea::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    // Dragging and the rubber band return early, so no hint is scheduled during either.
    if (FDragging) {
        const QPoint delta = pos - FPressPos;
        horizontalScrollBar()->setValue(FPressScroll.x() - delta.x());
        verticalScrollBar()->setValue(FPressScroll.y() - delta.y());
        return;
    }
    // The band's visibility serves as the flag that a selection is in progress.
    if (FBand && FBand->isVisible()) {
        // Normalizing allows the band to be pulled up or to the left of the press point.
        FBand->setGeometry(QRect(FPressPos, pos).normalized());
        return;
    }
    viewport()->setCursor(DragScroll ? Qt::OpenHandCursor : Qt::ArrowCursor);
    // Repeated events at an unchanged position do not restart the pause.
    if (OnGetHint && pos != FHoverPos) {
        FHoverPos = pos;
        QToolTip::hideText();
        FHintTimer.start();
    }
}

void TCanvasScrollArea::mouseReleaseEvent(QMouseEvent* event)
{
    if (FDragging) {
        FDragging = false;
        viewport()->setCursor(DragScroll ? Qt::OpenHandCursor : Qt::ArrowCursor);
        return;
    }
    if (FBand && FBand->isVisible()) {
        FBand->hide();
        const QRectF r = QRectF(QPointF(FPressPos), event->position()).normalized();
        // A click without movement gets here too, so the callback must cope with an empty
        // rectangle.
        if (OnRubberBand)
            OnRubberBand(QRectF(DeviceToLogical(r.topLeft().toPoint()),
                                QSizeF(r.width() / Scale(), r.height() / Scale())));
    }
}

void TCanvasScrollArea::leaveEvent(QEvent* event)
{
    FHintTimer.stop();
    QAbstractScrollArea::leaveEvent(event);
}

void TCanvasScrollArea::ShowHint()
{
    if (!OnGetHint)
        return;
    // The point is converted when the timer fires, so the hint matches what lies under it even if
    // the canvas has scrolled during the pause.
    const QString hint = OnGetHint(DeviceToLogical(FHoverPos));
    if (!hint.isEmpty())
        QToolTip::showText(viewport()->mapToGlobal(FHoverPos + QPoint(10, 20)), hint, viewport());
}

} // namespace harlock
