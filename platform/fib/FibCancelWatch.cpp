#include "platform/fib/FibCancelWatch.h"

#include "platform/Quit.h"
#include "platform/fib/FibClientLibrary.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibErrors.h"

#include <ibase.h>

namespace harlock {

TFIBServerProbe::TFIBServerProbe(TpFIBDatabase* database)
{
    if (!database)
        return;
    FClient = database->Client();
    FName = database->DBName().toUtf8();
    FDpb = TFIBDpbBuilder::Build(database->DBParams(), database->SQLDialect());
}

std::shared_ptr<std::atomic<bool>> TFIBServerProbe::Start() const
{
    auto answered = std::make_shared<std::atomic<bool>>(false);
    if (!FClient)
        return answered;
    std::thread([client = FClient, name = FName, dpb = FDpb, answered] {
        const TWorkerScope counted;
        const TFIBClientEntries& api = client->api();
        ISC_STATUS_ARRAY status{};
        isc_db_handle handle = 0;
        api.isc_attach_database(status, short(name.size()), name.constData(), &handle,
                                short(dpb.size()), dpb.constData());
        // A refusal is an answer too; a lost or unreachable network is none.
        if (!StatusFailed(status) || !IsLostConnectionCode(int(status[1])))
            answered->store(true);
        if (handle) {
            ISC_STATUS_ARRAY detach{};
            api.isc_detach_database(detach, &handle);
        }
    }).detach();
    return answered;
}

TFIBCancelWatch::TFIBCancelWatch(TpFIBDatabase* database, std::function<bool()> stopRequested,
                                 std::chrono::milliseconds poll, std::chrono::milliseconds dropAfter,
                                 bool probeBeforeDrop)
    : FDatabase(database), FStopRequested(std::move(stopRequested)), FPoll(poll), FDropAfter(dropAfter)
{
    if (probeBeforeDrop && database && dropAfter.count() > 0)
        FProbe = std::make_unique<TFIBServerProbe>(database);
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

bool TFIBCancelWatch::ServerAnswered() const
{
    std::lock_guard<std::mutex> guard(FLock);
    return FServerAnswered;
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
            } else if (!FDropped && now - FStopSeenAt >= FDropAfter && FProbeAnswered && *FProbeAnswered) {
                // The server answered beside the call: it works on it, so the call gets
                // another bound (and another probe).
                FServerAnswered = true;
                FStopSeenAt = now;
                FProbeAnswered.reset();
            } else if (!FDropped && FProbe && !FProbeAnswered && now - FStopSeenAt >= FDropAfter / 4) {
                // Only a call that has waited a quarter of the bound costs the server a
                // second attachment; a live one answers it in the rest, on a loaded machine too.
                FProbeAnswered = FProbe->Start();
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
