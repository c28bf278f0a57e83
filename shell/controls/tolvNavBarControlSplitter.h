#pragma once

// A thin grip at the bottom of a navigation-bar group's own control: dragging it sets the
// height of the group's content, a plain click collapses the group.

#include "widgets/navbar/NavBar.h"

#include <QPoint>
#include <QPointer>
#include <QWidget>

namespace harlock {

class TNavBarGroup;

class TtolvNavBarControlSplitter : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int MinGroupHeight READ MinGroupHeight WRITE SetMinGroupHeight)
public:
    enum TDragState { dsIdle = 0, dsDragging = 1, dsPressed = 2 };

    // parent: the group's control; group: the group it sizes and collapses.
    explicit TtolvNavBarControlSplitter(QWidget* parent = nullptr, TNavBarGroup* group = nullptr);

    int MinGroupHeight() const { return FMinGroupHeight; }
    void SetMinGroupHeight(int value) { FMinGroupHeight = value; }
    TNavBarGroup* Group() const { return FGroup; }
    void SetGroup(TNavBarGroup* group) { FGroup = group; }
    TDragState DragState() const { return FState; }
    QColor DarkDotColor() const { return FDark; }
    QColor LightDotColor() const { return FLight; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceAtBottom();
    void ApplyHeight(int height);

    int FMinGroupHeight = 30;
    TDragState FState = dsIdle;
    QPoint FDownPoint;
    QPoint FLastScreenPoint;
    QPointer<QWidget> FGroupControl;
    QPointer<TNavBarGroup> FGroup;
    QColor FDark;
    QColor FLight;
};

} // namespace harlock
