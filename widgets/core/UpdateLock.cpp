#include "widgets/core/UpdateLock.h"

#include <QHash>
#include <QTimer>
#include <QVariant>

namespace harlock {

void TUpdateCounter::BeginUpdate()
{
    if (FCount++ == 0 && FWidget) {
        // Only the widget's own switch counts: an ancestor that is locked for a moment must not
        // leave this widget switched off for good once both brackets end.
        FWasEnabled = !FWidget->testAttribute(Qt::WA_ForceUpdatesDisabled);
        FWidget->setUpdatesEnabled(false);
    }
}

void TUpdateCounter::EndUpdate()
{
    if (FCount == 0)
        return;
    if (--FCount > 0)
        return;
    if (FWidget && FWasEnabled)
        FWidget->setUpdatesEnabled(true);
    if (OnUpdated)
        OnUpdated();
}

void PostOnce(QObject* context, bool& posted, std::function<void()> call)
{
    if (posted)
        return;
    posted = true;
    QTimer::singleShot(0, context, [&posted, call = std::move(call)] {
        posted = false;
        call();
    });
}

namespace {

// Nested locks of one widget share a count, so inner brackets never repaint early.
QHash<QWidget*, int>& lockCounts()
{
    static QHash<QWidget*, int> counts;
    return counts;
}

} // namespace

TWidgetUpdateLock::TWidgetUpdateLock(QWidget* widget) : FWidget(widget)
{
    if (!widget)
        return;
    if (lockCounts()[widget]++ == 0)
        widget->setUpdatesEnabled(false);
    if (!widget->property("harlockLockWatched").toBool()) {
        widget->setProperty("harlockLockWatched", true);
        QObject::connect(widget, &QObject::destroyed, [widget] { lockCounts().remove(widget); });
    }
}

TWidgetUpdateLock::~TWidgetUpdateLock()
{
    QWidget* widget = FWidget.data();
    if (!widget)
        return;
    auto it = lockCounts().find(widget);
    if (it == lockCounts().end())
        return;
    if (--*it == 0) {
        lockCounts().erase(it);
        widget->setUpdatesEnabled(true);
    }
}

} // namespace harlock
