#pragma once

#include "platform/Exception.h"

#include <QThread>

#include <exception>
#include <functional>

namespace harlock {

// Worker thread base in the manner the program's threads expect: an
// overridable Execute, a termination request, an OnTerminate notification
// delivered on the main thread, Synchronize, WaitFor and self-freeing.
//
// Synchronize blocks the worker until the main thread has run the call. The
// main thread runs such calls from its event loop, and also while it waits in
// WaitFor, so a worker that synchronizes never deadlocks a main thread that
// waits for it.
// Raised in a worker whose Synchronize the ending program will not run.
// Whether the caller runs on the application's thread. Without an application object (a
// tool, or a test before its application) the answer is withoutApplication.
bool IsMainThread(bool withoutApplication = false);

class ESynchronizeEnded : public EQuietException {
public:
    ESynchronizeEnded() : EQuietException(QStringLiteral("The program ends: the call was not run")) {}
};

class TThread : public QThread {
    Q_OBJECT
public:
    explicit TThread(bool createSuspended = true, QObject* parent = nullptr);
    ~TThread() override;

    // Starts a thread created suspended (Qt threads always start explicitly).
    void Start();
    void Terminate();
    bool Terminated() const { return FTerminated.loadAcquire() != 0; }
    // Waits for the end of the thread; on the main thread, synchronized calls
    // of workers keep running meanwhile. Answers ReturnValue.
    int WaitFor();

    bool FreeOnTerminate = false;
    int ReturnValue = 0;
    // Called on the main thread after Execute has returned.
    std::function<void(TThread*)> OnTerminate;
    // The exception that escaped Execute, if any.
    std::exception_ptr FatalException() const { return FFatalException; }

    // Runs fn on the main thread and waits for it. An exception fn raises is
    // raised again in the calling thread.
    static void Synchronize(const std::function<void()>& fn);
    // Runs the synchronized calls that are waiting; main thread only.
    static bool CheckSynchronize();
    // The main thread runs no more synchronized calls (the program ends): those
    // waiting and all later ones raise ESynchronizeEnded in their worker.
    static void EndSynchronize();

protected:
    virtual void Execute() = 0;
    // Runs after Execute in the worker thread; delivers OnTerminate.
    virtual void DoTerminate();
    void run() final;

private:
    QAtomicInt FTerminated;
    std::exception_ptr FFatalException;
};

} // namespace harlock
