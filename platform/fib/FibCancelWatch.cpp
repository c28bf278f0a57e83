#include "platform/fib/FibCancelWatch.h"

#include "platform/fib/FibDatabase.h"

#include <ibase.h>

namespace harlock {

TFIBCancelWatch::TFIBCancelWatch(TpFIBDatabase* database, std::function<bool()> stopRequested,
                                 std::chrono::milliseconds poll)
    : FDatabase(database), FStopRequested(std::move(stopRequested)), FPoll(poll)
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

void TFIBCancelWatch::Watch()
{
    std::unique_lock<std::mutex> guard(FLock);
    while (!FQuit) {
        FWake.wait_for(guard, FPoll);
        if (FQuit || !FArmed || FSent || !FDatabase)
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
