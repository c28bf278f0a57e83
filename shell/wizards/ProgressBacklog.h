#pragma once
// Progress events from a worker to a frame, posted with a bound on the events the frame
// has not taken yet: a worker that is ahead waits (until it is cancelled), so a long run
// never queues an event per row.
#include "platform/Messages.h"
#include "platform/Thread.h"

#include <QEvent>
#include <QObject>
#include <QString>
#include <QThread>

#include <atomic>
#include <cstdint>
#include <functional>

namespace harlock {

class TProgressBacklog {
public:
    static constexpr int MaxBacklog = 1000;

    // Posts message (code, value, text) to receiver; on another thread than the GUI's,
    // waits first while MaxBacklog events are still untaken.
    void Post(QObject* receiver, uint32_t message, int32_t code, intptr_t value, const QString& text,
              const std::function<bool()>& cancelled)
    {
        if (!IsMainThread()) {
            while (FCount.load() > MaxBacklog && !(cancelled && cancelled()))
                QThread::usleep(500);
        }
        FCount.fetch_add(1);
        PostMessageEvent(receiver, message, code, value, text);
    }

    // The posted event of message the receiver takes now, or null for another event.
    TMessageEvent* Take(QEvent* event, uint32_t message)
    {
        if (EventTypeMessage(event->type()) != message)
            return nullptr;
        FCount.fetch_sub(1);
        return static_cast<TMessageEvent*>(event);
    }

private:
    std::atomic<int> FCount{0};
};

} // namespace harlock
