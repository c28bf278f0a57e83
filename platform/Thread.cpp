#include "platform/Thread.h"

#include "platform/SanitizerSync.h"

#include <QCoreApplication>
#include <QMutex>
#include <QPointer>
#include <QWaitCondition>

#include <deque>
#include <memory>

namespace harlock {

namespace {

struct SyncCall {
    std::function<void()> fn;
    std::exception_ptr error;
    bool done = false;
};

struct SyncQueue {
    QMutex mutex;
    QWaitCondition finished;
    std::deque<std::shared_ptr<SyncCall>> calls;
    bool ended = false; // the main thread runs no more calls
};

// Never destroyed: a worker may still synchronize while the process ends.
SyncQueue& syncQueue()
{
    static auto* q = new SyncQueue;
    return *q;
}

} // namespace

bool IsMainThread(bool withoutApplication)
{
    const QCoreApplication* app = QCoreApplication::instance();
    return app ? QThread::currentThread() == app->thread() : withoutApplication;
}

TThread::TThread(bool createSuspended, QObject* parent) : QThread(parent)
{
    connect(this, &QThread::finished, this, [this] {
        SanitizerAcquire(this);
        if (FreeOnTerminate)
            deleteLater();
    });
    if (!createSuspended)
        Start();
}

TThread::~TThread()
{
    if (isRunning()) {
        Terminate();
        WaitFor();
    }
    SanitizerAcquire(this);
}

void TThread::Start()
{
    start();
}

void TThread::Terminate()
{
    FTerminated.storeRelease(1);
}

int TThread::WaitFor()
{
    if (QThread::currentThread() == this)
        return ReturnValue;
    if (IsMainThread(true)) {
        while (!wait(QDeadlineTimer(5)))
            CheckSynchronize();
        CheckSynchronize();
    } else {
        wait();
    }
    SanitizerAcquire(this);
    return ReturnValue;
}

void TThread::run()
{
    try {
        Execute();
    } catch (...) {
        FFatalException = std::current_exception();
    }
    try {
        DoTerminate();
    } catch (const ESynchronizeEnded&) {
        // the program ends: nobody takes the notification
    }
    // Last: what the worker did happens before what follows a wait that sees its end.
    SanitizerRelease(this);
}

void TThread::DoTerminate()
{
    // The handler is set before the start and not changed while the thread runs.
    if (OnTerminate)
        Synchronize([this] {
            if (OnTerminate)
                OnTerminate(this);
        });
}

void TThread::Synchronize(const std::function<void()>& fn)
{
    SyncQueue& q = syncQueue();
    auto* app = QCoreApplication::instance();
    if (IsMainThread()) {
        fn();
        return;
    }
    auto call = std::make_shared<SyncCall>();
    call->fn = fn;
    {
        QMutexLocker lock(&q.mutex);
        // Without a main thread that runs calls the worker would wait for good.
        if (q.ended || !app)
            throw ESynchronizeEnded();
        q.calls.push_back(call);
        QMetaObject::invokeMethod(app, [] { CheckSynchronize(); }, Qt::QueuedConnection);
        while (!call->done && !q.ended)
            q.finished.wait(&q.mutex);
        if (!call->done)
            throw ESynchronizeEnded();
    }
    if (call->error)
        std::rethrow_exception(call->error);
}

void TThread::EndSynchronize()
{
    SyncQueue& q = syncQueue();
    QMutexLocker lock(&q.mutex);
    q.ended = true;
    q.calls.clear();
    q.finished.wakeAll();
}

bool TThread::CheckSynchronize()
{
    SyncQueue& q = syncQueue();
    bool ran = false;
    for (;;) {
        std::shared_ptr<SyncCall> call;
        {
            QMutexLocker lock(&q.mutex);
            if (q.calls.empty())
                break;
            call = q.calls.front();
            q.calls.pop_front();
        }
        try {
            call->fn();
        } catch (...) {
            call->error = std::current_exception();
        }
        ran = true;
        QMutexLocker lock(&q.mutex);
        call->done = true;
        q.finished.wakeAll();
    }
    return ran;
}

} // namespace harlock
