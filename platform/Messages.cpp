/*
 * Maps message numbers and registered names to Qt event types and delivers messages as
 * TMessageEvent objects. The first use of a number or name registers a type, and later uses find
 * it in tables under one shared lock. The event's constructor looks up its type this way, and
 * EventTypeMessage leads a receiver back to the number.
 */
#include "platform/Messages.h"

#include "platform/SanitizerSync.h"

#include <QHash>
#include <QMutex>
#include <QThread>

namespace harlock {

namespace {

struct TMessageTypes {
    QMutex Lock;
    QHash<uint32_t, int> ByNumber;
    QHash<int, uint32_t> ByType;
    QHash<QString, int> ByName;
};

TMessageTypes& Types()
{
    static TMessageTypes types;
    return types;
}

} // namespace

// Equal numbers share a type: WM_EXPORTPROGRESS and WM_IMPORTPROGRESS are both 0x401, so only the
// receiver tells them apart.
QEvent::Type MessageEventType(uint32_t message)
{
    TMessageTypes& types = Types();
    // Held from lookup to insert, so that two threads asking first for one number cannot register
    // two types.
    QMutexLocker lock(&types.Lock);
    auto it = types.ByNumber.constFind(message);
    if (it != types.ByNumber.constEnd())
        return static_cast<QEvent::Type>(*it);
    const int type = QEvent::registerEventType();
    types.ByNumber.insert(message, type);
    types.ByType.insert(type, message);
    return static_cast<QEvent::Type>(type);
}

QEvent::Type RegisteredMessageEventType(const QString& name)
{
    TMessageTypes& types = Types();
    QMutexLocker lock(&types.Lock);
    const QString key = name.toLower();
    auto it = types.ByName.constFind(key);
    if (it != types.ByName.constEnd())
        return static_cast<QEvent::Type>(*it);
    const int type = QEvent::registerEventType();
    types.ByName.insert(key, type);
    // Not entered in ByType, so EventTypeMessage answers 0 for a registered name.
    return static_cast<QEvent::Type>(type);
}

uint32_t EventTypeMessage(QEvent::Type type)
{
    // A receiver asks before it reads a posted message: what the poster wrote came through
    // Qt's event queue (the preloaded shim of the sanitizer runs releases the receiving
    // thread's address at each post).
    SanitizerAcquire(QThread::currentThread());
    TMessageTypes& types = Types();
    QMutexLocker lock(&types.Lock);
    return types.ByType.value(int(type), 0);
}

void PostMessageEvent(QObject* receiver, uint32_t message, intptr_t wParam, intptr_t lParam,
                      const QString& text)
{
    // Qt's queue takes ownership and deletes the event, so it must come from the heap.
    if (receiver)
        QCoreApplication::postEvent(receiver, new TMessageEvent(message, wParam, lParam, text));
}

intptr_t SendMessageEvent(QObject* receiver, uint32_t message, intptr_t wParam,
                          intptr_t lParam, const QString& text)
{
    if (!receiver)
        return 0;
    // sendEvent leaves ownership here, so Result can still be read after delivery; it stays 0 when
    // no receiver sets it.
    TMessageEvent event(message, wParam, lParam, text);
    QCoreApplication::sendEvent(receiver, &event);
    return event.Result;
}

} // namespace harlock
