/*
 * Answers the time, durations and process id that the program shows, from process-wide atomics
 * when pinned and from Qt otherwise. While the clock is pinned, shown durations are 0, but
 * MonotonicMs keeps running. The two pins are independent values, so relaxed loads and stores are
 * enough.
 */
#include "platform/Clock.h"

#include <QCoreApplication>

#include <atomic>
#include <limits>

namespace harlock {

namespace {

// Marks a running clock; 0 could not, as it is a valid pin (the epoch itself).
constexpr qint64 kRunning = std::numeric_limits<qint64>::min();
std::atomic<qint64> gFixedMSecs{kRunning};
std::atomic<qint64> gShownPid{0};

} // namespace

QDateTime CurrentDateTime()
{
    const qint64 fixed = gFixedMSecs.load(std::memory_order_relaxed);
    // The pin keeps only the instant, so one set in UTC comes back in local time.
    return fixed == kRunning ? QDateTime::currentDateTime() : QDateTime::fromMSecsSinceEpoch(fixed);
}

QDate CurrentDate()
{
    return CurrentDateTime().date();
}

QTime CurrentTime()
{
    return CurrentDateTime().time();
}

void SetFixedClock(const QDateTime& at)
{
    gFixedMSecs.store(at.isValid() ? at.toMSecsSinceEpoch() : kRunning, std::memory_order_relaxed);
}

qint64 ShownElapsed(const QElapsedTimer& timer)
{
    if (!timer.isValid() || gFixedMSecs.load(std::memory_order_relaxed) != kRunning)
        return 0;
    return timer.elapsed();
}

qint64 ShownDuration(qint64 ms)
{
    return gFixedMSecs.load(std::memory_order_relaxed) != kRunning ? 0 : ms;
}

double ShownDuration(double ms)
{
    return gFixedMSecs.load(std::memory_order_relaxed) != kRunning ? 0.0 : ms;
}

qint64 MonotonicMs()
{
    // Started once by the first caller; threads arriving meanwhile wait for the initialization,
    // and afterwards the timer is only read.
    static const QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

qint64 ShownProcessId()
{
    const qint64 pinned = gShownPid.load(std::memory_order_relaxed);
    return pinned != 0 ? pinned : QCoreApplication::applicationPid();
}

void SetShownProcessId(qint64 pid)
{
    gShownPid.store(pid, std::memory_order_relaxed);
}

} // namespace harlock
