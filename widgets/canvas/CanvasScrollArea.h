#pragma once
// The surface of custom-drawn views (diagrams, dependency trees, the designer): a logical
// canvas shown at a zoom of 5–1000 %, logical and device coordinates, drag-scrolling with
// the hand cursors, a rubber band, and a hint after the pointer rests.

#include <QAbstractScrollArea>
#include <QPointer>
#include <QTimer>

#include <functional>

class QRubberBand;

namespace harlock {

class TCanvasScrollArea : public QAbstractScrollArea {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TCanvasScrollArea")
    Q_PROPERTY(int Zoom READ Zoom WRITE SetZoom)

public:
    static constexpr int MinZoom = 5;
    static constexpr int MaxZoom = 1000;
    static constexpr int HoverHintPause = 500;

    explicit TCanvasScrollArea(QWidget* parent = nullptr, const QString& name = {});

    QSizeF LogicalSize() const { return FLogicalSize; }
    void SetLogicalSize(const QSizeF& size);
    int Zoom() const { return FZoom; }
    // Answers false when the zoom was out of range and clamped; keeps the centre in view.
    bool SetZoom(int percent);
    double Scale() const { return FZoom / 100.0; }

    QPointF DeviceToLogical(const QPoint& viewportPoint) const;
    QPoint LogicalToDevice(const QPointF& logical) const;
    QRectF VisibleLogicalRect() const;
    void ScrollToLogical(const QPointF& logicalTopLeft);

    // Drag-scroll with the left button (hand cursors) instead of the rubber band.
    bool DragScroll = false;

    // Paints the exposed part; the painter is already scaled and translated to logical units.
    std::function<void(QPainter&, const QRectF& exposed)> OnPaint;
    // A rubber band finished (logical rectangle).
    std::function<void(const QRectF&)> OnRubberBand;
    // The hint for a logical point after the pointer rests (empty: none).
    std::function<QString(const QPointF&)> OnGetHint;

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void UpdateScrollBars();
    void ShowHint();
    QSizeF FLogicalSize{100, 100};
    int FZoom = 100;
    QPoint FPressPos, FPressScroll, FHoverPos;
    bool FDragging = false;
    QRubberBand* FBand = nullptr;
    QTimer FHintTimer;
};

} // namespace harlock
