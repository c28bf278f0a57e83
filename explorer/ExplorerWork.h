#pragma once

// The explorer's server work off the GUI thread: one worker per piece of work while the
// GUI thread waits in an event loop behind the waiting frame.

#include <atomic>
#include <exception>
#include <functional>
#include <memory>

class QObject;

namespace harlock {

class IExplorerWait;

// One piece of server work: Cancel asks the server to stop and returns at once, the
// worker's end cleans up.
struct TWorkerJob {
    std::atomic<bool> Cancelled{false};
    std::atomic<bool> Done{false};
    std::exception_ptr Error;
    bool Result = false;
};

// Runs work on the model of `lockObject` in a worker (holding its lock) while the GUI
// thread shows the waiting frame. False when the user cancelled (onCancel ran; the worker
// finishes alone, then `cleanup` runs on the GUI thread); an exception of the work is
// raised again here.
bool RunExplorerWork(QObject* context, const QObject* lockObject, std::unique_ptr<IExplorerWait>& wait,
                     const std::shared_ptr<TWorkerJob>& job, std::function<bool()> work,
                     std::function<void()> onCancel, std::function<void()> cleanup);

} // namespace harlock
