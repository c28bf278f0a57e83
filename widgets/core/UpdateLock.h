#pragma once

#include <QPointer>
#include <QWidget>

#include <functional>

namespace harlock {

// A counted BeginUpdate/EndUpdate pair: painting is off while the count is above zero,
// and the last EndUpdate turns it back on and runs the owner's refresh.
class TUpdateCounter {
public:
    explicit TUpdateCounter(QWidget* widget = nullptr) : FWidget(widget) {}
    void SetWidget(QWidget* widget) { FWidget = widget; }

    void BeginUpdate();
    void EndUpdate();
    bool IsUpdating() const { return FCount > 0; }
    int Count() const { return FCount; }

    // Runs when the last bracket ends.
    std::function<void()> OnUpdated;

private:
    QPointer<QWidget> FWidget;
    int FCount = 0;
    bool FWasEnabled = true;
};

// Calls call once from the event loop, however often it is posted before then; posted
// (a member of context) is true while the call waits. Nothing runs once context is gone.
void PostOnce(QObject* context, bool& posted, std::function<void()> call);

// A bracket for a scope: ends on leaving the scope, also when an exception leaves it.
template <typename T>
class TUpdateBracket {
public:
    explicit TUpdateBracket(T& target) : FTarget(target) { FTarget.BeginUpdate(); }
    ~TUpdateBracket() { FTarget.EndUpdate(); }
    TUpdateBracket(const TUpdateBracket&) = delete;
    TUpdateBracket& operator=(const TUpdateBracket&) = delete;

private:
    T& FTarget;
};

// The bracket for a plain widget (LockVisualChange, the redraw switch of a panel).
class TWidgetUpdateLock {
public:
    explicit TWidgetUpdateLock(QWidget* widget);
    ~TWidgetUpdateLock();
    TWidgetUpdateLock(const TWidgetUpdateLock&) = delete;
    TWidgetUpdateLock& operator=(const TWidgetUpdateLock&) = delete;

private:
    QPointer<QWidget> FWidget;
};

} // namespace harlock
