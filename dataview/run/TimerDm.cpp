/*
 * Keeps a list of object-and-method handlers and calls them in order from a one-second QTimer.
 * Subscribing and unsubscribing change the list and finish in UpdateTimer, which keeps the QTimer
 * running exactly while the list has entries. TimerTimer walks the list by index because a handler
 * may change it during its own call. dmTimer hands out one shared instance.
 */
#include "dataview/run/TimerDm.h"

#include "foundation/util/Exception.h"

#include <QCoreApplication>
#include <QTimer>

namespace harlock {

TdmTimer::TdmTimer(QObject* owner) : QObject(owner), FTimer(new QTimer(this))
{
    FTimer->setInterval(1000);
    connect(FTimer, &QTimer::timeout, this, &TdmTimer::TimerTimer);
}

TdmTimer::~TdmTimer()
{
    DataModuleDestroy();
}

void TdmTimer::DoSubscribe(QObject* object, const QByteArray& method, std::function<void()> call)
{
    for (const THandler& h : FHandlers)
        if (h.Identity == object && h.Method == method)
            return UpdateTimer();
    FHandlers.push_back({QPointer<QObject>(object), object, method, std::move(call)});
    UpdateTimer();
}

void TdmTimer::DoUnsubscribe(const QObject* object, const QByteArray& method)
{
    for (auto it = FHandlers.begin(); it != FHandlers.end(); ++it)
        if (it->Identity == object && it->Method == method) {
            FHandlers.erase(it);
            break;
        }
    UpdateTimer();
}

void TdmTimer::UnsubscribeAll(const QObject* object)
{
    std::erase_if(FHandlers, [object](const THandler& h) { return h.Identity == object; });
    UpdateTimer();
}

bool TdmTimer::IsSubscribed(const QObject* object) const
{
    for (const THandler& h : FHandlers)
        if (h.Identity == object)
            return true;
    return false;
}

void TdmTimer::UpdateTimer()
{
    // A timer that is already running is left alone, since start() would begin the interval anew
    // and delay the pending tick.
    if (FHandlers.empty())
        FTimer->stop();
    else if (!FTimer->isActive())
        FTimer->start();
}

void TdmTimer::TimerTimer()
{
    size_t i = 0;
    while (i < FHandlers.size()) {
        if (!FHandlers[i].Object) {
            FHandlers.erase(FHandlers.begin() + std::ptrdiff_t(i));
            continue;
        }
        // A handler may subscribe or unsubscribe; call a copy and find it again.
        const std::function<void()> call = FHandlers[i].Call;
        const QObject* identity = FHandlers[i].Identity;
        const QByteArray method = FHandlers[i].Method;
        bool failed = false;
        try {
            call();
        } catch (const Exception&) {
            failed = true;
        }
        // If the entry has moved or gone, i stays put so that whatever slid into the slot runs
        // next: with A, B, C, an A that unsubscribes itself leaves B at 0.
        if (i < FHandlers.size() && FHandlers[i].Identity == identity &&
            FHandlers[i].Method == method) {
            if (failed)
                FHandlers.erase(FHandlers.begin() + std::ptrdiff_t(i));
            else
                ++i;
        } else if (failed) {
            DoUnsubscribe(identity, method);
        }
    }
    UpdateTimer();
}

void TdmTimer::DataModuleDestroy()
{
    FHandlers.clear();
    FTimer->stop();
}

TdmTimer* dmTimer()
{
    // The QPointer turns null when the application deletes the timer, so a later call makes a new
    // one.
    static QPointer<TdmTimer> instance;
    if (!instance)
        instance = new TdmTimer(QCoreApplication::instance());
    return instance;
}

} // namespace harlock
