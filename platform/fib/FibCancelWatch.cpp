#include "platform/fib/FibCancelWatch.h"

#include "platform/fib/FibDatabase.h"

#include <ibase.h>

namespace harlock {

TFIBCancelWatch::TFIBCancelWatch(TpFIBDatabase* database, std::function<bool()> stopRequested,
                                 std::chrono::milliseconds poll, std::chrono::milliseconds dropAfter)
    : FDatabase(database), FStopRequested(std::move(stopRequested)), FPoll(poll), FDropAfter(dropAfter)
{
    FThread = std::thread([this] { Watch(); });
}

TFIBCancelWatch::~TFIBCancelWatch()
{
    Disarm();
    {
        std::lock_guard<std::mutex> guard(FLock);
        FQuit = true;
    }
    FWake.notify_all();
    FThread.join();
}

void TFIBCancelWatch::Arm()
{
    std::lock_guard<std::mutex> guard(FLock);
    FArmed = true;
    FArmedAt = std::chrono::steady_clock::now();
}

void TFIBCancelWatch::Disarm()
{
    std::lock_guard<std::mutex> guard(FLock);
    FArmed = false;
    if (!FPending)
        return;
    FPending = false;
    // Turning cancel off and on drops a request that found no call in progress.
    if (FDatabase) {
        FDatabase->SendCancel(fb_cancel_disable);
        FDatabase->SendCancel(fb_cancel_enable);
    }
}

bool TFIBCancelWatch::Cancelled() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FSent;
}

bool TFIBCancelWatch::Dropped() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FDropped;
}

void TFIBCancelWatch::Watch()
{
    std::unique_lock<std::mutex> guard(FLock);
    while (!FQuit) {
        FWake.wait_for(guard, FPoll);
        if (FQuit || !FDatabase)
            continue;
        if (FDropAfter.count() > 0 && FStopRequested && FStopRequested()) {
            const auto now = std::chrono::steady_clock::now();
            if (!FStopSeen) {
                FStopSeen = true;
                FStopSeenAt = now;
            } else if (FDropped || now - FStopSeenAt >= FDropAfter) {
                // Once dropped, every later call of the attachment (a rollback, the detach)
                // is ended too instead of waiting for the silent network.
                if (FDatabase->DropConnection())
                    FDropped = true;
            }
        }
        if (!FArmed || FSent)
            continue;
        if (std::chrono::steady_clock::now() - FArmedAt < TpFIBDatabase::MinCancelAge)
            continue;
        if (!FStopRequested || !FStopRequested())
            continue;
        if (FDatabase->SendCancel(fb_cancel_raise)) {
            FSent = true;
            FPending = true;
        }
    }
}

} // namespace harlock
