#include "platform/DeferredDeleteHold.h"

#include "platform/Thread.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>

#include <algorithm>
#include <vector>

namespace harlock {

namespace {

// Main thread only.
int gDepth = 0;

// A held deletion asked for again: not a DeferredDelete, which Qt drops as a repeat while the
// object has other events posted (its first deletion marked it).
QEvent::Type HeldDeleteType()
{
    static const auto type = QEvent::Type(QEvent::registerEventType());
    return type;
}

std::vector<QPointer<QObject>>& HeldObjects()
{
    static std::vector<QPointer<QObject>> held;
    return held;
}

// Sees every event of the main thread's objects before they do (the application's filters
// are asked for those only).
class TDeferredDeleteFilter : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if ((event->type() != QEvent::DeferredDelete && event->type() != HeldDeleteType()) ||
            watched == QCoreApplication::instance())
            return false;
        if (gDepth > 0) {
            HeldObjects().emplace_back(watched);
            return true;
        }
        // As QObject::event would, inside a hold of its own.
        const TDeferredDeleteHold hold;
        delete watched;
        return true;
    }
};

QPointer<TDeferredDeleteFilter>& Filter()
{
    static QPointer<TDeferredDeleteFilter> filter;
    return filter;
}

void InstallFilter()
{
    TDeferredDeleteHold::Install();
}

} // namespace

// With every application object, whether or not a hold is ever opened.
Q_COREAPP_STARTUP_FUNCTION(InstallFilter)

void TDeferredDeleteHold::Install()
{
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || Filter() || QThread::currentThread() != app->thread())
        return;
    Filter() = new TDeferredDeleteFilter(app);
    app->installEventFilter(Filter());
}

TDeferredDeleteHold::TDeferredDeleteHold() : FActive(IsMainThread())
{
    if (!FActive)
        return;
    Install();
    ++gDepth;
}

TDeferredDeleteHold::~TDeferredDeleteHold()
{
    if (!FActive || --gDepth > 0)
        return;
    std::vector<QPointer<QObject>> held;
    held.swap(HeldObjects());
    std::vector<QObject*> asked;
    for (const QPointer<QObject>& object : held) {
        if (!object || std::find(asked.begin(), asked.end(), object.data()) != asked.end())
            continue;
        asked.push_back(object.data());
        // An object whose destruction is under way takes this event along with it.
        QCoreApplication::postEvent(object.data(), new QEvent(HeldDeleteType()));
    }
}

bool TDeferredDeleteHold::Holding()
{
    return gDepth > 0;
}

} // namespace harlock
