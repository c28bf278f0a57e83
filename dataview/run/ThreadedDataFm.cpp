#include "dataview/run/ThreadedDataFm.h"

#include "platform/db/DataSet.h"

#include <QCoreApplication>
#include <QEvent>
#include <QThread>

namespace harlock {

namespace {

// A call handed from a worker to the main thread. Qt's event queue locks with
// futexes that ThreadSanitizer does not see, so the hand-off also passes
// through this mutex: the worker releases it after building the call, the
// main thread takes it before running it.
std::mutex HandOffLock;

class THandOffEvent : public QEvent {
public:
    static QEvent::Type EventType()
    {
        static const int type = QEvent::registerEventType();
        return QEvent::Type(type);
    }
    explicit THandOffEvent(std::function<void()> fn) : QEvent(EventType()), Fn(std::move(fn)) {}
    std::function<void()> Fn;
};

void PostHandOff(QObject* receiver, std::function<void()> fn)
{
    auto* event = new THandOffEvent(std::move(fn));
    {
        std::lock_guard<std::mutex> lock(HandOffLock);
    }
    QCoreApplication::postEvent(receiver, event);
}

// Objects handed over by a frame, freed last first.
struct THandedOver {
    std::vector<std::unique_ptr<QObject>> Objects;
    ~THandedOver()
    {
        while (!Objects.empty())
            Objects.pop_back();
    }
};

} // namespace

TRunState::TRunState(TDataSet* dataSet, std::shared_ptr<std::mutex> frameLock)
    : FDataSet(dataSet), FFrameLock(frameLock ? std::move(frameLock) : std::make_shared<std::mutex>())
{
}

TRunState::~TRunState() = default;

void TRunState::Detach()
{
    FDetached = true;
    DoneHandler = nullptr;
}

TBaseAsyncRunThread::TBaseAsyncRunThread(std::shared_ptr<TRunState> state, int mode)
    : TSafeThread(true), FState(std::move(state)), FMode(mode)
{
    FreeOnTerminate = true;
    FState->SetStatementHandle(0);
    PrepareControls();
}

TBaseAsyncRunThread::~TBaseAsyncRunThread()
{
    // Freed after its end was signalled; the last steps of the thread are done.
    wait();
}

bool TBaseAsyncRunThread::event(QEvent* event)
{
    {
        std::lock_guard<std::mutex> lock(HandOffLock);
    }
    if (event->type() != THandOffEvent::EventType())
        return TSafeThread::event(event);
    static_cast<THandOffEvent*>(event)->Fn();
    return true;
}

void TBaseAsyncRunThread::PrepareControls()
{
    if (TDataSet* ds = DataSet())
        ds->DisableControls();
}

void TBaseAsyncRunThread::RestoreControls()
{
    if (TDataSet* ds = DataSet())
        ds->EnableControls();
}

void TBaseAsyncRunThread::Execute()
{
    ExecuteRun();
}

void TBaseAsyncRunThread::ExecuteRun()
{
    FErrorText.clear();
    FExtraText.clear();
    if (!CanRun())
        return;
    try {
        Run(FErrorText, FExtraText);
    } catch (...) {
        FState->SetFinished();
        RunFinished();
        throw;
    }
    FState->SetFinished();
    RunFinished();
}

void TBaseAsyncRunThread::PostToMain(std::function<void()> fn)
{
    std::shared_ptr<TRunState> state = FState;
    PostHandOff(this, [state, fn = std::move(fn)] {
        if (!state->Detached())
            fn();
    });
}

void TBaseAsyncRunThread::DoTerminate()
{
    // Queued before the thread's end frees it, so it runs while the object lives.
    std::shared_ptr<TRunState> state = FState;
    PostHandOff(this, [this, state] {
        if (state->Detached())
            return;
        RestoreControls();
        if (state->DoneHandler)
            state->DoneHandler(this, state->DataSet(), FErrorText, FExtraText);
    });
}

TAsyncRunList::~TAsyncRunList()
{
    DetachAll();
}

void TAsyncRunList::Start(TBaseAsyncRunThread* thread)
{
    FThreads.append(thread);
    thread->Start();
}

void TAsyncRunList::Remove(TBaseAsyncRunThread* thread)
{
    FThreads.removeAll(thread);
}

bool TAsyncRunList::Cancel(const TCancelStatement& cancelStatement, int waitCount, int waitMs)
{
    bool failed = false;
    bool cancelled = false;
    for (qsizetype i = FThreads.size() - 1; i >= 0; --i) {
        TBaseAsyncRunThread* thread = FThreads[i];
        if (thread->Finished() || !thread->StatementHandle())
            continue;
        if (!cancelled) {
            bool itFailed = false;
            cancelled = cancelStatement(thread, itFailed);
            failed |= itFailed;
        }
    }
    if (failed || !cancelled)
        return false;
    for (int round = 0; round < waitCount; ++round) {
        // The done notifications of finished runs remove them from the list.
        QCoreApplication::sendPostedEvents();
        if (FThreads.isEmpty())
            break;
        QThread::msleep(static_cast<unsigned long>(waitMs));
    }
    QCoreApplication::sendPostedEvents();
    return FThreads.isEmpty();
}

void TAsyncRunList::DetachAll(std::vector<std::unique_ptr<QObject>> handOver)
{
    auto held = std::make_shared<THandedOver>();
    held->Objects = std::move(handOver);
    for (qsizetype i = FThreads.size() - 1; i >= 0; --i) {
        const std::shared_ptr<TRunState>& state = FThreads[i]->State();
        state->Detach();
        state->Adopt(held);
    }
    FThreads.clear();
}

} // namespace harlock
