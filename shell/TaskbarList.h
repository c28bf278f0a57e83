#pragma once

// Progress and thumbnail buttons of the program's taskbar entry. The desktops this program
// runs on offer no such interface here, so every operation does nothing; callers use it as
// if one were there.

#include <QList>
#include <QString>

#include <cstdint>

namespace harlock {

class TAction;
class TImageList;

// Progress states: 0 (and any other value) none, 1 indeterminate, 2 normal, 3 error,
// 4 paused.
enum TTaskbarProgressState : int32_t {
    tpsNoProgress = 0,
    tpsIndeterminate = 1,
    tpsNormal = 2,
    tpsError = 3,
    tpsPaused = 4,
};

// Whether a taskbar interface is available (never here).
bool HasTaskbarList();
void SetTaskbarProgress(int64_t value, int64_t maximum);
// A state outside 1–4 clears the progress display.
void SetTaskbarProgressState(int32_t state);
// Thumbnail buttons from actions (at most seven).
void SetThumbBarButtons(const QList<TAction*>& actions, TImageList* images);
// The tooltip of a thumbnail button: the caption with its first "&" removed.
QString ThumbButtonTooltip(const QString& caption);
// The state the taskbar would show for an argument of SetTaskbarProgressState.
TTaskbarProgressState TaskbarStateOf(int32_t state);

} // namespace harlock
