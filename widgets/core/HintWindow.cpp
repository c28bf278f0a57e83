/*
 * Shows a tool-tip style label near a point and, separately, decides when a hover hint should
 * appear and vanish. THintWindow hides itself with its own timer, while THintSchedule has no timer
 * and moves on only through Start, Cancel and Tick, reporting changes through OnShow and OnHide.
 */
#include "widgets/core/HintWindow.h"

#include <QGuiApplication>
#include <QScreen>

namespace harlock {

int NodeHintHideTime(int controlHidePause)
{
    return (controlHidePause > 0 ? controlHidePause : 3 * HintHidePause) + HintPause;
}

THintWindow::THintWindow(QWidget* parent) : QLabel(parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("HintWindow"));
    setMargin(3);
    setWordWrap(false);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    FHideTimer.setSingleShot(true);
    connect(&FHideTimer, &QTimer::timeout, this, &THintWindow::HideHint);
}

void THintWindow::ShowHint(const QString& text, const QPoint& globalPos, int hideAfter)
{
    QPalette p = palette();
    p.setColor(QPalette::Window, Color.isValid() ? Color : p.color(QPalette::ToolTipBase));
    p.setColor(QPalette::WindowText, p.color(QPalette::ToolTipText));
    setPalette(p);
    setText(text);
    setWordWrap(MaxWidth > 0 && fontMetrics().horizontalAdvance(text) + 8 > MaxWidth);
    if (MaxWidth > 0)
        setMaximumWidth(MaxWidth);
    // The size must be settled before the position, because the clamping below subtracts width and
    // height. A point on no screen is used unchanged.
    adjustSize();
    QPoint pos = globalPos;
    if (const QScreen* screen = QGuiApplication::screenAt(globalPos)) {
        const QRect area = screen->availableGeometry();
        pos.setX(qMin(pos.x(), area.right() - width()));
        pos.setY(qMin(pos.y(), area.bottom() - height()));
    }
    move(pos);
    show();
    // Starting replaces an earlier deadline, and stopping keeps the previous hint's timer from
    // hiding this one.
    if (hideAfter > 0)
        FHideTimer.start(hideAfter);
    else
        FHideTimer.stop();
}

void THintWindow::HideHint()
{
    FHideTimer.stop();
    hide();
}

void THintSchedule::Start(int64_t now, int pause, int hideTime)
{
    FStart = now;
    FPause = pause;
    FHideTime = hideTime;
    if (FShowing) {
        // Cleared before the callback, so a Cancel made inside OnHide does not call it again.
        FShowing = false;
        if (OnHide)
            OnHide();
    }
}

void THintSchedule::Cancel()
{
    FStart = -1;
    if (FShowing) {
        FShowing = false;
        if (OnHide)
            OnHide();
    }
}

bool THintSchedule::Tick(int64_t now)
{
    if (FStart < 0)
        return false;
    const int64_t elapsed = now - FStart;
    // With a pause of 500 and a hide time of 2500, the hint shows from 500 ms and hides at 3000.
    // If the first tick comes at 3000 or later, it is never shown.
    if (!FShowing && elapsed >= FPause && elapsed < int64_t(FPause) + FHideTime) {
        FShowing = true;
        if (OnShow)
            OnShow();
    } else if (FShowing && elapsed >= int64_t(FPause) + FHideTime) {
        FShowing = false;
        FStart = -1;
        if (OnHide)
            OnHide();
    }
    return FShowing;
}

} // namespace harlock
