#pragma once

#include "widgets/core/Controls.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>

#include <functional>

namespace harlock {

// The hide time of a node hint: the control's hint-hide pause (3 x the application's when
// not above zero) plus the application's hint pause.
int NodeHintHideTime(int controlHidePause);

// A hint window for canvases and trees: a tool-tip label placed at a point, at most
// MaxWidth wide, hidden after a time or on request.
class THintWindow : public QLabel {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "THintWindow")
public:
    explicit THintWindow(QWidget* parent = nullptr);
    // Shows text at a global position; hideAfter <= 0 keeps it until HideHint.
    void ShowHint(const QString& text, const QPoint& globalPos, int hideAfter = HintHidePause);
    void HideHint();
    bool IsShowing() const { return isVisible(); }
    int MaxWidth = 0; // 0: no limit
    QColor Color;     // the background; invalid: the palette's tool-tip colour

private:
    QTimer FHideTimer;
};

// When a hover hint shows and hides, driven by a clock the caller ticks (a timer in the
// program, the test's own times in tests): the hint shows once the pointer rested for the
// pause, and hides after the hide time.
class THintSchedule {
public:
    // The pointer came to rest on something with a hint at time now (ms).
    void Start(int64_t now, int pause, int hideTime);
    void Cancel();
    // Advances to now; answers whether the hint shows.
    bool Tick(int64_t now);
    bool Showing() const { return FShowing; }
    std::function<void()> OnShow;
    std::function<void()> OnHide;

private:
    int64_t FStart = -1;
    int FPause = 0;
    int FHideTime = 0;
    bool FShowing = false;
};

} // namespace harlock
