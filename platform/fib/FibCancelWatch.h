#pragma once

// Stops the call that runs on an attachment when a stop question says so. While the watch
// is armed, a thread of its own asks the question and sends the server's cancel once; the
// worker that runs the statements never has to look up from its call. With a drop bound,
// a stop that lasts that long, armed or not, ends the attachment from the client side
// (a server that does not answer the cancel, a silent network), and so every call it makes
// afterwards while the watch lives.

#include <QByteArray>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace harlock {

class TFIBClientLibrary;
class TpFIBDatabase;

// How long a stop waits for the server before the attachment is ended from the client side.
constexpr int CancelBoundMs = 2000;

// Asks the server of an attachment for a new one, on a second connection beside it: a
// server that answers is live, however long the attachment's own call takes. Each Start
// runs on a thread of its own, which detaches what it got and ends when the server
// answers (never while the network is silent: it is left behind then).
class TFIBServerProbe {
public:
    // Takes the attachment's name and parameters (the owner's thread).
    explicit TFIBServerProbe(TpFIBDatabase* database);
    // True once the server has answered that start (attached, or refused the login).
    std::shared_ptr<std::atomic<bool>> Start() const;

private:
    TFIBClientLibrary* FClient = nullptr;
    QByteArray FName;
    QByteArray FDpb;
};

class TFIBCancelWatch {
public:
    // stopRequested is asked from the watch's thread. With probeBeforeDrop the server is
    // asked on a second connection once a stop has lasted a quarter of the drop bound: a
    // server that answered by the bound is slow, not silent, and the stop gets another
    // bound (an attachment that other windows share is not ended while its server works).
    TFIBCancelWatch(TpFIBDatabase* database, std::function<bool()> stopRequested,
                    std::chrono::milliseconds poll = std::chrono::milliseconds(10),
                    std::chrono::milliseconds dropAfter = std::chrono::milliseconds(0),
                    bool probeBeforeDrop = false);
    ~TFIBCancelWatch();
    TFIBCancelWatch(const TFIBCancelWatch&) = delete;
    TFIBCancelWatch& operator=(const TFIBCancelWatch&) = delete;

    // From now on a stop cancels the running call; a call younger than the attachment's
    // least cancel age is cancelled once it is that old.
    void Arm();
    // After it returns no cancel of the watch reaches the attachment: one that arrived
    // between calls is dropped, so it cannot stop the next call.
    void Disarm();
    // Whether a cancel was sent.
    bool Cancelled() const;
    // Whether the attachment was dropped after the stop outlasted the drop bound.
    bool Dropped() const;
    // Whether a probe found the server answering.
    bool ServerAnswered() const;

private:
    void Watch();

    TpFIBDatabase* FDatabase;
    std::function<bool()> FStopRequested;
    std::chrono::milliseconds FPoll;
    std::chrono::milliseconds FDropAfter;
    std::chrono::steady_clock::time_point FStopSeenAt;
    bool FStopSeen = false;
    bool FDropped = false;
    std::unique_ptr<TFIBServerProbe> FProbe;
    std::shared_ptr<std::atomic<bool>> FProbeAnswered;
    bool FServerAnswered = false;
    mutable std::mutex FLock;
    std::condition_variable FWake;
    std::chrono::steady_clock::time_point FArmedAt;
    bool FArmed = false;
    bool FSent = false;
    bool FPending = false;
    bool FQuit = false;
    std::thread FThread;
};

// Arms a watch for its lifetime.
class TFIBCancelWindow {
public:
    explicit TFIBCancelWindow(TFIBCancelWatch* watch) : FWatch(watch)
    {
        if (FWatch)
            FWatch->Arm();
    }
    ~TFIBCancelWindow()
    {
        if (FWatch)
            FWatch->Disarm();
    }
    TFIBCancelWindow(const TFIBCancelWindow&) = delete;
    TFIBCancelWindow& operator=(const TFIBCancelWindow&) = delete;

private:
    TFIBCancelWatch* FWatch;
};

} // namespace harlock
