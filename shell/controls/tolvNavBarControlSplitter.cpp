/*
 * Turns mouse input on a thin strip into a height change or a collapse of a navigation-bar group.
 * A press records the start point and the parent as the control to size; moving far enough
 * switches to dragging, and later moves go through ApplyHeight to the group and that control. A
 * release without a drag collapses the group. Apart from that, an event filter on the parent keeps
 * the strip at its bottom edge.
 */
#include "shell/controls/tolvNavBarControlSplitter.h"

#include "widgets/navbar/NavBar.h"

#include <QEvent>
#include <QMouseEvent>
#include <QPainter>

#include <climits>

namespace harlock {

namespace {
// Reset value for the last drag position; no real cursor position equals it, so the first move of
// a drag is not dropped as a repeat.
const QPoint kNoPoint(INT_MIN, INT_MIN);
} // namespace

TtolvNavBarControlSplitter::TtolvNavBarControlSplitter(QWidget* parent, TNavBarGroup* group)
    : QWidget(parent), FGroup(group)
{
    setObjectName(QStringLiteral("NavBarControlSplitter"));
    setCursor(Qt::SplitVCursor);
    setFixedHeight(8);
    FDark = palette().color(QPalette::Dark);
    FLight = palette().color(QPalette::Base);
    if (parent)
        parent->installEventFilter(this);
    PlaceAtBottom();
}

bool TtolvNavBarControlSplitter::event(QEvent* event)
{
    if (event->type() == QEvent::ParentChange && parentWidget())
        PlaceAtBottom();
    return QWidget::event(event);
}

bool TtolvNavBarControlSplitter::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        PlaceAtBottom();
    return QWidget::eventFilter(watched, event);
}

void TtolvNavBarControlSplitter::PlaceAtBottom()
{
    if (QWidget* p = parentWidget())
        setGeometry(0, p->height() - height(), p->width(), height());
    raise();
}

void TtolvNavBarControlSplitter::mousePressEvent(QMouseEvent* event)
{
    if (event->buttons() != Qt::LeftButton)
        return;
    FDownPoint = event->position().toPoint();
    FLastScreenPoint = kNoPoint;
    FGroupControl = parentWidget();
    FState = dsPressed;
    update();
}

void TtolvNavBarControlSplitter::mouseMoveEvent(QMouseEvent* event)
{
    if (!(event->buttons() & Qt::LeftButton) || !FGroupControl || FState == dsIdle)
        return;
    const QPoint pos = event->position().toPoint();
    if (FState == dsPressed) {
        if (qAbs(pos.x() - FDownPoint.x()) + qAbs(pos.y() - FDownPoint.y()) > 4)
            FState = dsDragging;
        else
            return;
    }
    // Compared in screen coordinates because the strip itself moves with the control's edge, which
    // changes the local position even when the mouse rests.
    const QPoint screen = mapToGlobal(pos);
    if (screen == FLastScreenPoint)
        return;
    FLastScreenPoint = screen;
    // Half the strip is added so that its middle stays under the cursor: at y 100 in the control
    // and strip height 8 the control becomes 104 high and the strip covers 96 to 104.
    const int height = FGroupControl->mapFromGlobal(screen).y() + this->height() / 2;
    // A height under the minimum is ignored, not clamped, so the control keeps the last height
    // accepted.
    if (height < FMinGroupHeight)
        return;
    ApplyHeight(height);
}

void TtolvNavBarControlSplitter::ApplyHeight(int height)
{
    if (FGroup)
        FGroup->SetControlHeight(height);
    if (FGroupControl) {
        FGroupControl->setFixedHeight(height);
        PlaceAtBottom();
    }
}

void TtolvNavBarControlSplitter::mouseReleaseEvent(QMouseEvent*)
{
    // Still pressed means the 4-pixel threshold was never passed, so this was a click; after a
    // drag the state is dsDragging and the group stays open.
    if (FState == dsPressed && FGroup && FGroup->Expandable())
        FGroup->SetExpanded(false);
    FState = dsIdle;
    update();
}

void TtolvNavBarControlSplitter::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), palette().window());
    QRect grip = rect();
    if (grip.width() > 15) {
        // Only the middle third carries dots: a width of 90 leaves pixels 30 to 59.
        const int third = grip.width() / 3;
        grip.adjust(third, 0, -third, 0);
    }
    const bool down = FState != dsIdle;
    // Two staggered rows, the second 3 pixels further right. Each dot is two overlapping squares
    // one pixel apart, and swapping their colours and order makes the grip look pressed.
    for (int row = 0; row < 2; ++row) {
        const int y = grip.top() + (row == 0 ? 1 : 5);
        for (int x = grip.left() + 3 + (row == 0 ? 0 : 3); x + 2 <= grip.right() - 3 + 1; x += 5) {
            if (down) {
                p.fillRect(x, y, 2, 2, FLight);
                p.fillRect(x + 1, y + 1, 2, 2, FDark);
            } else {
                p.fillRect(x + 1, y + 1, 2, 2, FLight);
                p.fillRect(x, y, 2, 2, FDark);
            }
        }
    }
}

} // namespace harlock
