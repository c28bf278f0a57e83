/*
 * Every taskbar operation here has an empty body, while the two helpers still compute real results
 * from their arguments alone.
 */
#include "shell/TaskbarList.h"

#include <QString>

namespace harlock {

bool HasTaskbarList()
{
    return false;
}

void SetTaskbarProgress(int64_t, int64_t)
{
}

void SetTaskbarProgressState(int32_t)
{
}

void SetThumbBarButtons(const QList<TAction*>&, TImageList*)
{
}

QString ThumbButtonTooltip(const QString& caption)
{
    QString text = caption;
    const int at = text.indexOf(QLatin1Char('&'));
    if (at >= 0)
        text.remove(at, 1);
    return text;
}

TTaskbarProgressState TaskbarStateOf(int32_t state)
{
    // Only 1 to 4 reach the cast; 7 or -1 gives tpsNoProgress.
    return state >= tpsIndeterminate && state <= tpsPaused ? TTaskbarProgressState(state) : tpsNoProgress;
}

} // namespace harlock
