/*
 * Runs a frame's statements in worker threads and brings their ends back to the main thread. A run
 * shares a state object with the frame. Its hand-offs are events posted to the thread object, and
 * the run list can deliver those events itself while it waits for a cancel. For the length of a
 * run the frame unbinds views, source and events from the dataset, and the done handler binds them
 * again before the results are judged. The end of a query or level run opens the next closed
 * detail level, so the levels open as a chain.
 */
#include "dataview/run/ThreadedDataFm.h"

#include "dataview/run/TimerDm.h"
#include "platform/Quit.h"
#include "platform/db/DataSet.h"
#include "shell/dialogs/WaitingFm.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QThread>

#include <algorithm>
#include <utility>

namespace harlock {

namespace {

// A call handed from a worker to the main thread. Qt's event queue locks with
// futexes that ThreadSanitizer does not see, so the hand-off also passes
// through this mutex: the worker releases it after building the call, the
// main thread takes it before running it.
std::mutex HandOffLock;

class THandOffEvent : public QEvent {
public:
    // The type is registered with Qt on the first call and stays the same afterwards; event() and
    // sendPostedEvents both select hand-offs by it.
    static QEvent::Type EventType()
    {
        static const int type = QEvent::registerEventType();
        return QEvent::Type(type);
    }
    explicit THandOffEvent(std::function<void()> fn) : QEvent(EventType()), Fn(std::move(fn)) {}
    std::function<void()> Fn;
};

// Posts fn in `prepared` (made on the main thread, so that the application's
// event filters read nothing a worker wrote) or, without one, in a new event.
void PostHandOff(QObject* receiver, QEvent* prepared, std::function<void()> fn)
{
    // The queue owns the event once it is posted, so a caller must give up its own pointer to a
    // prepared one; PostToMain and DoTerminate do so with std::exchange.
    auto* event = prepared ? static_cast<THandOffEvent*>(prepared) : new THandOffEvent(nullptr);
    {
        std::lock_guard<std::mutex> lock(HandOffLock);
        event->Fn = std::move(fn);
    }
    QCoreApplication::postEvent(receiver, event);
}

// Sets a flag for a scope.
class TStopping {
public:
    // The old value comes back at the end, not false, so scopes can nest: CancelRun called inside
    // StopLevelRuns leaves the flag set for the rest of the outer scope.
    explicit TStopping(bool& flag) : FFlag(flag), FOld(flag) { FFlag = true; }
    ~TStopping() { FFlag = FOld; }
    TStopping(const TStopping&) = delete;
    TStopping& operator=(const TStopping&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

// Objects handed over by a frame, freed last first.
struct THandedOver {
    std::vector<std::unique_ptr<QObject>> Objects;
    ~THandedOver()
    {
        // Popped one by one because the order in which a vector destroys its elements is not
        // something to build on, and later objects may be bound to earlier ones.
        while (!Objects.empty())
            Objects.pop_back();
    }
};

} // namespace

// A state made without a frame lock gets a mutex of its own, so the run can lock it without asking
// whether there is one.
TRunState::TRunState(TDataSet* dataSet, std::shared_ptr<std::mutex> frameLock)
    : FDataSet(dataSet), FFrameLock(frameLock ? std::move(frameLock) : std::make_shared<std::mutex>())
{
}

TRunState::~TRunState() = default;

// Recording the request and looking for a statement happen under the lock that PublishStatement
// takes too. Either the handle is already there and the cancel is sent, or the later publish finds
// the request and returns true, so no cancel falls between the two. Without a statement the result
// is keptWithoutStatement: whether the run will look at the request itself.
bool TRunState::RequestCancel(bool keptWithoutStatement, const std::function<bool()>& send)
{
    std::lock_guard<std::mutex> lock(FCancelLock);
    FCancelRequested.store(true);
    if (!FStatement.load())
        return keptWithoutStatement;
    // Sent with the lock still held, so PublishStatement cannot replace or clear the handle during
    // the send. The callback must not publish on this state, or it would wait for itself.
    return send();
}

bool TRunState::PublishStatement(uint32_t handle)
{
    std::lock_guard<std::mutex> lock(FCancelLock);
    FStatement.store(handle);
    // True tells the worker that a cancel came before this handle and has still to be sent.
    // Publishing 0, which withdraws the handle, gives false even after a request.
    return handle && FCancelRequested.load();
}

// Hand-offs already queued look at this flag when they are delivered and then do nothing. The
// handler is dropped as well, because it captures the frame.
void TRunState::Detach()
{
    FDetached = true;
    DoneHandler = nullptr;
}

TBaseAsyncRunThread::TBaseAsyncRunThread(std::shared_ptr<TRunState> state, int mode)
    : TSafeThread(true), FState(std::move(state)), FMode(mode)
{
    // The object frees itself after its end, so the run list holds plain pointers and does not
    // delete them.
    FreeOnTerminate = true;
    FState->SetStatementHandle(0);
    // Both events are made here, on the thread that builds the run, as PostHandOff expects: one
    // for the end, one for the first PostToMain call.
    FDoneEvent = new THandOffEvent(nullptr);
    FSpareEvent = new THandOffEvent(nullptr);
    // Disabled once here and enabled once in DoTerminate's hand-off; the two calls must stay in
    // balance.
    PrepareControls();
}

TBaseAsyncRunThread::~TBaseAsyncRunThread()
{
    // Freed after its end was signalled; the last steps of the thread are done.
    wait();
    // Null when the event was posted, as the queue has it then; what is deleted here was not used.
    delete FDoneEvent;
    delete FSpareEvent;
}

// The lock is taken and let go before the call is read, which orders this read after the worker's
// write. It is not held while the call runs, so a handler may post or deliver further hand-offs
// without blocking on it.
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
    // The end of the program waits for the run before what it uses goes.
    const TWorkerScope counted;
    ExecuteRun();
}

// A run that CanRun refuses leaves both texts empty and does not reach SetFinished or RunFinished
// here. Once Run has started, both follow in that order whether it returns or throws, and an
// exception then goes on to the caller.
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
    // The first call uses the spare event and later ones allocate theirs. The lambda holds the
    // state, not the frame, so it can still ask whether the frame has let go. Qt delivers events
    // of equal priority in posting order, so these calls run before the done notification.
    PostHandOff(this, std::exchange(FSpareEvent, nullptr), [state, fn = std::move(fn)] {
        if (!state->Detached())
            fn();
    });
}

void TBaseAsyncRunThread::DoTerminate()
{
    // Queued before the thread's end frees it, so it runs while the object lives.
    std::shared_ptr<TRunState> state = FState;
    PostHandOff(this, std::exchange(FDoneEvent, nullptr), [this, state] {
        if (state->Detached())
            return;
        // The controls come back before the handler runs, as the handler binds views to the
        // dataset again or closes it. A detached run returns above and does not touch the dataset.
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

// Goes from the newest run back and stops at the first that takes the cancel, then waits for the
// whole list to empty. True means that no run is left. A failed send, or no run that could take
// the cancel, gives false without waiting. With waitCount 0 the queued hand-offs are delivered
// once and nothing is escalated.
bool TAsyncRunList::Cancel(const TCancelStatement& cancelStatement, int waitCount, int waitMs,
                           const std::function<bool(TBaseAsyncRunThread*)>& escalate)
{
    bool failed = false;
    bool cancelled = false;
    for (qsizetype i = FThreads.size() - 1; i >= 0 && !cancelled; --i) {
        TBaseAsyncRunThread* thread = FThreads[i];
        const bool kept = thread->HonoursCancelRequest();
        // A run without a statement handle is passed over unless it honours a kept request; it
        // would have nothing to cancel.
        if (thread->Finished() || (!kept && !thread->StatementHandle()))
            continue;
        bool itFailed = false;
        cancelled = thread->State()->RequestCancel(
            kept, [&] { return cancelStatement(thread, itFailed); });
        failed |= itFailed;
    }
    if (failed || !cancelled)
        return false;
    // Only the runs' own hand-offs are delivered here (their done notifications
    // remove them from the list); Qt's other events wait for the event loop.
    auto deliver = [this] {
        // Guarded copies, because a delivered end removes its run from FThreads and its handler
        // may start another or free one.
        QList<QPointer<TBaseAsyncRunThread>> threads;
        for (TBaseAsyncRunThread* thread : FThreads)
            threads << thread;
        for (const QPointer<TBaseAsyncRunThread>& thread : threads)
            if (thread)
                QCoreApplication::sendPostedEvents(thread, THandOffEvent::EventType());
    };
    // With 5 rounds of 100 ms this lasts about half a second at most, and less when the list
    // empties earlier. The delivery after the loop takes in a run that ended during the last
    // sleep.
    const auto waitRounds = [&] {
        for (int round = 0; round < waitCount; ++round) {
            deliver();
            if (FThreads.isEmpty())
                break;
            QThread::msleep(static_cast<unsigned long>(waitMs));
        }
        deliver();
    };
    waitRounds();
    if (FThreads.isEmpty() || !escalate || waitCount == 0)
        return FThreads.isEmpty();
    // A second wait follows only when some run's connection was really dropped; otherwise nothing
    // has changed that could end the runs.
    bool escalated = false;
    const QList<TBaseAsyncRunThread*> remaining = FThreads;
    for (TBaseAsyncRunThread* thread : remaining)
        if (!thread->Finished())
            escalated |= escalate(thread);
    if (escalated)
        waitRounds();
    return FThreads.isEmpty();
}

// Hands back runs that have ended without waiting for the others. An end whose event is not queued
// yet is not delivered, so that run stays listed and callers look at the list again afterwards.
void TAsyncRunList::DeliverFinished()
{
    QList<QPointer<TBaseAsyncRunThread>> threads;
    for (TBaseAsyncRunThread* thread : FThreads)
        if (thread->Finished())
            threads << thread;
    for (const QPointer<TBaseAsyncRunThread>& thread : threads)
        if (thread)
            QCoreApplication::sendPostedEvents(thread, THandOffEvent::EventType());
}

// The handed-over objects become one shared bundle that the state of each listed run adopts, so
// they outlive the frame while a worker may still use them. With no run listed, the bundle is
// freed as this call returns.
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

// ---------------------------------------------------------------- the threaded frame

TThreadedDataFrame::TThreadedDataFrame(QWidget* owner)
    : TBaseDataFrame(owner), FFrameLock(std::make_shared<std::mutex>())
{
    frmWaiting = new TWaitingFrame(this);
    frmWaiting->SetCancelVisible(true);
    frmWaiting->OnCancel = [this](TWaitingFrame*) { buCancelClick(); };
    // Used as a retry: it stops itself on each tick, and ApplyGridMode starts it again while a run
    // still stands in the way. Exceptions are caught in the slot because Qt does not support
    // throwing out of one.
    SetGridModeTimer = new QTimer(this);
    SetGridModeTimer->setInterval(50);
    connect(SetGridModeTimer, &QTimer::timeout, this, [this] {
        SetGridModeTimer->stop();
        try {
            ApplyGridMode(FPendingGridMode);
        } catch (const Exception& e) {
            HandleAsyncException(e.Message());
        }
    });
    // After the base frame's own handlers (connected first).
    connect(Grid(), &TGridControl::loadFinished, this,
            [this](TGridView* view, int) { GridLoadFinished(*view); });
    // A fetch error ends the load and so the run that waits for it.
    connect(Grid(), &TGridControl::loadFailed, this, [this](TGridView* view, const QString& error) {
        // Failures of detail views, and of loads that no run waits for, are left alone here; only
        // the root view's load can hold back a completion.
        if (!FAwaitingGridLoad || view != RootView())
            return;
        FAwaitingGridLoad = false;
        FinishRun(false, error, {});
    });
}

TThreadedDataFrame::~TThreadedDataFrame()
{
    // Set first, so that whatever the following steps set off finds the frame closing and returns
    // early.
    FDestroying = true;
    Grid()->StopLoading();
    Unsubscribe();
    if (!FRuns.IsEmpty())
        LetGoOfRuns({});
}

bool TThreadedDataFrame::LetGoOfRuns(std::vector<std::unique_ptr<QObject>> handOver)
{
    FDestroying = true;
    // Read before DetachAll, which empties the list. False tells the caller that no worker was
    // left and the handed-over objects are already freed.
    const bool running = !FRuns.IsEmpty();
    FRuns.DetachAll(std::move(handOver));
    return running;
}

bool TThreadedDataFrame::IsRunning() const
{
    // FStarting covers the times when no thread is listed although an open is under way, such as
    // between the end of the describe stage and the start of the statement's own run.
    return FStarting || !FRuns.IsEmpty();
}

bool TThreadedDataFrame::IsBusy() const
{
    return TBaseDataFrame::IsBusy() || IsRunning();
}

void TThreadedDataFrame::UpdateActions()
{
    if (!IsRunning())
        TBaseDataFrame::UpdateActions();
}

// A call while the frame is busy is dropped and its callbacks are not called. Without background
// runs the callbacks are dropped too: the open is over when the call returns, and a failure comes
// as an exception.
void TThreadedDataFrame::OpenWithCallback(TProgressTick progressTick, TCompletion completion)
{
    if (IsRunning() || TBaseDataFrame::IsBusy())
        return;
    if (AsyncEnabled()) {
        FCompletion = std::move(completion);
        FProgressTick = std::move(progressTick);
    } else {
        FCompletion = nullptr;
        FProgressTick = nullptr;
    }
    OpenData();
}

void TThreadedDataFrame::OpenWithResultCallback(TProgressTick progressTick,
                                                TCompletion completion, TOpened opened)
{
    if (IsRunning() || TBaseDataFrame::IsBusy())
        return;
    if (AsyncEnabled()) {
        FCompletion = std::move(completion);
        FProgressTick = std::move(progressTick);
        // Kept only when the grid loads in the background, since that is when the opened dataset
        // and the finished load are separate moments. QueryRunDone calls it at the first,
        // FinishRun calls the completion at the second.
        FOpened = IsGridAsync() ? std::move(opened) : nullptr;
    } else {
        FCompletion = nullptr;
        FProgressTick = nullptr;
        FOpened = nullptr;
    }
    RefreshData();
}

void TThreadedDataFrame::ShowExecuting()
{
    QString text = tr("A query is being executed now.");
    if (CanCancel())
        text += QLatin1Char(' ') +
                tr("Press the %1 button to stop the query execution").arg(tr("Cancel"));
    frmWaiting->SetCancelVisible(CanCancel());
    frmWaiting->ShowWaiting(text);
}

void TThreadedDataFrame::LockGrid()
{
    // The flag allows one BeginUpdate however often this is called, so a single UnlockGrid
    // releases it.
    if (FGridLocked)
        return;
    Grid()->BeginUpdate();
    FGridLocked = true;
}

void TThreadedDataFrame::UnlockGrid()
{
    if (!FGridLocked)
        return;
    // Cleared before EndUpdate, so a call back into this method from the grid's update finds
    // nothing left to undo.
    FGridLocked = false;
    Grid()->EndUpdate();
}

void TThreadedDataFrame::Subscribe()
{
    dmTimer()->Subscribe(this, &TThreadedDataFrame::TimerTick);
}

void TThreadedDataFrame::Unsubscribe()
{
    dmTimer()->Unsubscribe(this, &TThreadedDataFrame::TimerTick);
}

void TThreadedDataFrame::LetGoForRun(TDataSet* dataSet)
{
    // What the worker does to the dataset reaches none of the frame's handlers, and the
    // frame changes nothing of the dataset while the worker has it (a frame destroyed
    // meanwhile included).
    SuspendDataSetEvents(dataSet);
    // Nor does the worker read the master's record, which the user may move meanwhile.
    if (dataSet)
        dataSet->HoldMasterRecord();
    if (dataSet && FDS->DataSet() == dataSet) {
        FDS->SetDataSet(nullptr);
        // Noted only when the source was really taken off, so TakeBackFromRun does not bind a
        // dataset that was not bound before.
        FSourceDetachedFrom.push_back(dataSet);
    }
}

// Undoes LetGoForRun on the main thread before the run's result is looked at. The events are
// resumed last, so binding the source again calls none of the suspended handlers.
void TThreadedDataFrame::TakeBackFromRun(TDataSet* dataSet)
{
    const auto it = std::find(FSourceDetachedFrom.begin(), FSourceDetachedFrom.end(), dataSet);
    if (it != FSourceDetachedFrom.end()) {
        FSourceDetachedFrom.erase(it);
        // Unless it was given another dataset meanwhile.
        if (dataSet && !FDS->DataSet())
            FDS->SetDataSet(dataSet);
    }
    if (dataSet)
        dataSet->ReleaseMasterRecord();
    ResumeDataSetEvents(dataSet);
}

// An open in mode 0 can have two stages: the describe run, whose end makes the fields, then the
// run of the statement. When CreateDescribeThread gives no thread, the statement runs directly.
// DescribeDone passes false for describe, otherwise the first stage would follow itself without
// end.
void TThreadedDataFrame::StartRunThread(TDataSet* dataSet, int mode, TRunKind kind, bool describe)
{
    auto state = std::make_shared<TRunState>(dataSet, FFrameLock);
    TBaseAsyncRunThread* thread = describe && mode == 0 ? CreateDescribeThread(state) : nullptr;
    if (thread) {
        state->DoneHandler = [this, kind](TBaseAsyncRunThread* t, TDataSet* ds,
                                          const QString& errorText, const QString& extraText) {
            TakeBackFromRun(ds);
            DescribeDone(kind, t, ds, errorText, extraText);
        };
    } else {
        // The handler is set before the thread is made because the state is moved into
        // CreateRunThread.
        state->DoneHandler = [this, kind](TBaseAsyncRunThread* t, TDataSet* ds,
                                          const QString& errorText, const QString& extraText) {
            TakeBackFromRun(ds);
            ThreadDone(kind, t, ds, errorText, extraText);
        };
        thread = CreateRunThread(std::move(state), mode);
    }
    // Must come before Start: from then on the worker may change the dataset at any moment, and a
    // source or handler still bound would read it from the main thread.
    LetGoForRun(dataSet);
    FRuns.Start(thread);
    Subscribe();
}

// Leads from the describe stage to the statement's run. An error or a cancel ends the open here
// through ThreadDone, with the same kind as the whole open, so the frame cleans up as after a
// failed run. Removing the thread there a second time does nothing.
void TThreadedDataFrame::DescribeDone(TRunKind kind, TBaseAsyncRunThread* thread,
                                      TDataSet* dataSet, const QString& errorText,
                                      const QString& extraText)
{
    FRuns.Remove(thread);
    if (FDestroying)
        return;
    const std::shared_ptr<TRunState>& state = thread->State();
    // A cancel that came after the worker's last look still stops the open.
    if (state->CancelRequested() || FCancelRequested)
        state->SetCancelledByServer();
    if (!errorText.isEmpty() || state->CancelledByServer()) {
        ThreadDone(kind, thread, dataSet, errorText, extraText);
        return;
    }
    try {
        DescribeRunDone(thread, dataSet);
        StartRunThread(dataSet, 0, kind, false);
    } catch (const Exception& e) {
        ThreadDone(kind, thread, dataSet, e.Message(), extraText);
    }
}

// Stops detail levels that are still opening, but refuses when the main dataset itself is in a
// run. In the background case it returns as soon as the worker has started, with the grid locked
// and the panel showing; QueryRunDone and FinishRun undo both. Without background runs it is
// finished on return.
void TThreadedDataFrame::OpenQuery()
{
    // A detail level still opening is stopped (a re-sorted table, say); the
    // levels open again after the query.
    bool levelsOnly = !FRuns.IsEmpty();
    for (TBaseAsyncRunThread* thread : FRuns.Threads())
        if (!thread->DataSet() || thread->DataSet() == GetDataSet())
            levelsOnly = false;
    if (levelsOnly) {
        TStopping stopping(FStoppingLevels);
        FRuns.DeliverFinished();
        if (!FRuns.IsEmpty())
            CancelRun(false, false);
    }
    if (!FRuns.IsEmpty())
        throw EAsyncRunInProgress(tr("Asynchronous query execution is in progress"));
    FCancelled = FCancelRequested = FStarting = FCancelClicked = false;
    FVisibleRowsSwitch = false;
    FLevelChainStopped = false;
    TDataSet* ds = GetDataSet();
    if (!AsyncEnabled() || !ds) {
        try {
            TBaseDataFrame::OpenQuery();
        } catch (...) {
            AfterRunDone(false);
            throw;
        }
        AfterRunDone(true);
        return;
    }
    if (ds->Active())
        ds->Close();
    LockGrid();
    FStarting = true;
    ShowExecuting();
    // The views let go of the dataset while the worker opens it (their models
    // would read it meanwhile); the run's end binds them again.
    FDetachedViews.clear();
    // The views are noted so that RebindViews can give back exactly these; those showing other
    // datasets are not touched.
    for (TGridView* v : Grid()->Views())
        if (v->DataSet() == ds) {
            FDetachedViews.push_back(v);
            v->SetDataSet(nullptr);
        }
    try {
        BeforeOpenQuery(ds);
        StartRunThread(ds, 0, rkQuery);
    } catch (...) {
        // If the run was listed before the exception, its own end will bind the views and release
        // the grid. Only when no run is listed is that done here.
        FStarting = !FRuns.IsEmpty();
        if (!FStarting) {
            RebindViews(ds);
            UnlockGrid();
            frmWaiting->HideWaiting();
        }
        throw;
    }
}

void TThreadedDataFrame::RebindViews(TDataSet* dataSet)
{
    std::vector<QPointer<TGridView>> views;
    // Taken out of the field first, so a second call has nothing to bind. With a null dataset the
    // views are just forgotten.
    views.swap(FDetachedViews);
    for (const QPointer<TGridView>& v : views)
        if (v && dataSet)
            v->SetDataSet(dataSet);
}

// Executes the statement (mode 1), where OpenQuery opens it. The views are not unbound and the
// grid is not locked here, so the clean-up after a failed start only hides the panel.
void TThreadedDataFrame::OpenData()
{
    if (IsRunning() || TBaseDataFrame::IsBusy())
        throw EAsyncRunInProgress(tr("Asynchronous query execution is in progress"));
    FStarting = FCancelled = FCancelRequested = false;
    FFetched = -1;
    FFetchLost = false;
    TDataSet* ds = GetDataSet();
    if (AsyncEnabled() && ds) {
        FStarting = true;
        try {
            BeforeOpenData(ds);
            ShowExecuting();
            StartRunThread(ds, 1, rkExecute);
        } catch (...) {
            FStarting = !FRuns.IsEmpty();
            if (!FStarting)
                frmWaiting->HideWaiting();
            throw;
        }
        return;
    }
    try {
        TBaseDataFrame::OpenData();
    } catch (...) {
        AfterRunDone(false);
        throw;
    }
    AfterRunDone(true);
}

// False means that nothing was started and the callbacks were not kept, so the caller has to run
// the statements another way. After true, the end comes through the completion, as for a single
// executed statement.
bool TThreadedDataFrame::ExecuteBatch(QStringList statements, TProgressTick progressTick,
                                      TBatchResults results, TCompletion completion)
{
    TDataSet* ds = GetDataSet();
    if (!SupportsBatchRuns() || !AsyncEnabled() || !ds || IsRunning() || TBaseDataFrame::IsBusy())
        return false;
    FStarting = FCancelled = FCancelRequested = false;
    FFetched = -1;
    FFetchLost = false;
    BeforeOpenData(ds);
    auto state = std::make_shared<TRunState>(ds, FFrameLock);
    state->DoneHandler = [this](TBaseAsyncRunThread* thread, TDataSet* dataSet,
                                const QString& errorText, const QString& extraText) {
        TakeBackFromRun(dataSet);
        ThreadDone(rkExecute, thread, dataSet, errorText, extraText);
    };
    TBaseAsyncRunThread* thread =
        CreateBatchRunThread(std::move(state), std::move(statements), std::move(results));
    if (!thread)
        return false;
    FCompletion = std::move(completion);
    FProgressTick = std::move(progressTick);
    FStarting = true;
    ShowExecuting();
    LetGoForRun(ds);
    FRuns.Start(thread);
    Subscribe();
    return true;
}

void TThreadedDataFrame::RefreshData()
{
    if (IsRunning() || TBaseDataFrame::IsBusy())
        return;
    Grid()->StopLoading();
    FVisibleRowsSwitch = false;
    try {
        TBaseDataFrame::RefreshData();
    } catch (...) {
        FStarting = !FRuns.IsEmpty();
        if (!FStarting) {
            UnlockGrid();
            frmWaiting->HideWaiting();
            // A failed refresh can leave the controls disabled, and the bound views would then
            // stop following the dataset. This is reached only with no run listed, because a run
            // enables them itself at its end.
            if (TDataSet* ds = GetDataSet(); ds && ds->ControlsDisabled())
                ds->EnableControls();
        }
        throw;
    }
}

void TThreadedDataFrame::ReopenTableData(bool selectAll)
{
    if (AsyncEnabled() && IsRunning())
        throw EAsyncRunInProgress(tr("Asynchronous query execution is in progress"));
    FCancelRequested = false;
    TBaseDataFrame::ReopenTableData(selectAll);
}

void TThreadedDataFrame::CloseData(bool keepLayout)
{
    // The worker may be opening the dataset: it is stopped first (a run that
    // has ended only hands back).
    FRuns.DeliverFinished();
    // Closing under a worker would take the dataset away while it is in use, so a run that does
    // not stop in time makes the close fail and leaves the data as it is.
    if (!FRuns.IsEmpty() && !CancelRun(false, false))
        throw EAsyncRunInProgress(tr("Asynchronous query execution is in progress"));
    TBaseDataFrame::CloseData(keepLayout);
}

// The transaction must not end under a worker that still reads on it. The exception keeps the
// caller from committing or rolling back until the runs are gone.
void TThreadedDataFrame::StopRunsBeforeTransactionEnds()
{
    FRuns.DeliverFinished();
    if (!FRuns.IsEmpty() && !CancelRun(false, false))
        throw EAsyncRunInProgress(tr("Asynchronous query execution is in progress"));
}

bool TThreadedDataFrame::LoadAllHolds() const
{
    // The switch made for a large result counts only while the grid mode is the default; a mode
    // chosen explicitly wins over it.
    if (FVisibleRowsSwitch && StoredGridMode() == gmDefault)
        return false;
    return TBaseDataFrame::LoadAllHolds();
}

void TThreadedDataFrame::ApplyGridMode(TGridMode mode)
{
    const bool loadAll =
        mode == gmLoadAllRows || (mode == gmDefault && StaticOptions().LoadAllRowsMode);
    // A change that would rebuild the columns waits until no run is left, tried again every 50 ms.
    // A newer call replaces the waiting mode, so the last one asked for is applied. A mode that
    // resolves to what already holds goes straight to the base.
    if (loadAll != LoadAllHolds() && RebuildsColumnsOnModeChange() && IsRunning()) {
        FPendingGridMode = mode;
        SetGridModeTimer->start();
        return;
    }
    TBaseDataFrame::ApplyGridMode(mode);
}

void TThreadedDataFrame::AfterOpen(TDataSet* dataSet)
{
    FVisibleRowsSwitch = false;
    if (const std::optional<int> limit = VisibleRowsSwitchLimit()) {
        const int total = TotalCount();
        // An unknown count is treated as too large. With a limit of 1000, a total of 1000 still
        // loads every row, while 1001 or -1 switches to visible rows. Set before the base's
        // AfterOpen, so LoadAllHolds already answers for this result.
        FVisibleRowsSwitch = total < 0 || total > *limit;
    }
    TBaseDataFrame::AfterOpen(dataSet);
}

std::optional<int> TThreadedDataFrame::VisibleRowsSwitchLimit()
{
    // Asks the base's LoadAllHolds, not this class's own, which would take an earlier switch into
    // account and hide the limit. Grouped columns rule the switch out, so no limit is given for
    // them.
    if (AsyncEnabled() && IsGridAsync() && StoredGridMode() == gmDefault &&
        TBaseDataFrame::LoadAllHolds() && !HasGroupedColumns())
        return StaticOptions().SwitchToGridModeRecs;
    return std::nullopt;
}

// The common end of query, execute and level runs. The thread leaves the list first, so that
// IsRunning is right for what follows. After a query or level run the next detail level is
// started, whose end comes back here, until none is left to open. An executed statement opens no
// levels.
void TThreadedDataFrame::ThreadDone(TRunKind kind, TBaseAsyncRunThread* thread,
                                    TDataSet* dataSet, const QString& errorText,
                                    const QString& extraText)
{
    FRuns.Remove(thread);
    if (FDestroying)
        return;
    // Taken from the run's state, not from the user's request: a cancel that came too late leaves
    // the run a success.
    FCancelled = thread->State()->CancelledByServer();
    if (kind != rkLevel)
        SetOpenTime(ElapsedRunTime());
    FDeleteLevelRequested = false;
    try {
        if (kind == rkQuery)
            QueryRunDone(dataSet, errorText, extraText);
        else if (kind == rkExecute)
            ExecuteRunDone(dataSet, errorText, extraText);
        else
            LevelRunDone(dataSet, errorText, extraText);
    } catch (const Exception& e) {
        if (FRuns.IsEmpty())
            frmWaiting->HideWaiting();
        HandleAsyncException(e.Message());
    }
    if (kind == rkExecute || FDestroying)
        return;
    try {
        // The level is deleted only now, when LevelRunDone has bound its views again and released
        // the grid.
        DeleteLevelIfRequested(dataSet);
        OpenNextDetailLevel();
    } catch (const Exception& e) {
        HandleAsyncException(e.Message());
    }
}

// Success depends on the dataset being open and the run not cancelled. CompleteOpenQuery runs on
// both paths, after a failure with the dataset closed. If it throws, its message is added to the
// run's own on a new line, and the open counts as failed.
void TThreadedDataFrame::QueryRunDone(TDataSet* dataSet, QString errorText,
                                      const QString& extraText)
{
    FStarting = false;
    RebindViews(dataSet);
    bool success = !FCancelled && dataSet && dataSet->Active();
    if (FCancelled && !KeepsErrorAfterCancel())
        errorText.clear();
    try {
        if (success) {
            CompleteOpenQuery(dataSet);
            if (IsGridAsync() && FOpened)
                FOpened(this);
        } else {
            if (dataSet && dataSet->Active())
                dataSet->Close();
            CompleteOpenQuery(dataSet);
        }
    } catch (const Exception& e) {
        if (!errorText.isEmpty())
            errorText += QStringLiteral("\r\n");
        errorText += e.Message();
        success = false;
    }
    if (success && IsGridAsync() && Grid()->Loading()) {
        // The completion follows once the grid holds every record.
        FAwaitingGridLoad = true;
        // The grid stays locked and the panel stays up until the load ends, which comes through
        // GridLoadFinished, a failed load or the Cancel button. Each of them calls FinishRun.
        return;
    }
    FinishRun(success, errorText, extraText);
}

void TThreadedDataFrame::AfterRunDone(bool success)
{
    AfterRun(success);
    if (success && !IsLevelFailed(GetDataSet()))
        emit PerformanceReady(this);
}

void TThreadedDataFrame::GridLoadFinished(TGridView& view)
{
    if (!FAwaitingGridLoad || &view != RootView())
        return;
    FAwaitingGridLoad = false;
    FinishRun(true, {}, {});
}

void TThreadedDataFrame::FinishRun(bool success, const QString& errorText,
                                   const QString& extraText)
{
    FAwaitingGridLoad = false;
    if (!IsRunning())
        Unsubscribe();
    AfterRunDone(success);
    UnlockGrid();
    // A level run started by the open keeps the panel.
    if (!IsRunning())
        frmWaiting->HideWaiting();
    // Moved out and cleared before the call, so a completion that starts another run can store its
    // own callbacks without losing them here.
    TCompletion completion = std::move(FCompletion);
    FCompletion = nullptr;
    FProgressTick = nullptr;
    FOpened = nullptr;
    // The error goes either to the completion or to the user, not to both.
    if (completion)
        completion(FCancelled, errorText, extraText);
    else if (!errorText.isEmpty())
        ShowError(errorText);
    emit RunEnded();
}

void TThreadedDataFrame::ExecuteRunDone(TDataSet*, QString errorText, const QString& extraText)
{
    FStarting = false;
    Unsubscribe();
    // Unlike a query, an executed statement need not leave an open dataset, so an empty error text
    // decides.
    const bool success = !FCancelled && errorText.isEmpty();
    if (FCancelled && !KeepsErrorAfterCancel())
        errorText.clear();
    AfterRunDone(success);
    frmWaiting->HideWaiting();
    TCompletion completion = std::move(FCompletion);
    FCompletion = nullptr;
    FProgressTick = nullptr;
    if (completion) {
        try {
            completion(FCancelled, errorText, extraText);
        } catch (const Exception&) {
        }
    } else if (!errorText.isEmpty()) {
        ShowError(errorText);
    }
    emit RunEnded();
}

// True means that no run is left. A refused question, a run that cannot be cancelled or one that
// outlasts the waits gives false, and callers must then leave the dataset alone. With nothing
// running, the frame is just marked cancelled.
bool TThreadedDataFrame::CancelRun(bool ask, bool destroying)
{
    if (!IsRunning()) {
        FCancelled = true;
        return true;
    }
    if (!CanCancel())
        return false;
    // Without a user the end of the program cancels without asking.
    if (ask && !QuittingWithoutUser() && OnAsk &&
        OnAsk(tr("Cancel execution?"), {tr("&Yes"), tr("&No")}) != 0)
        return false;
    FCancelRequested = true;
    // A frame being destroyed takes no hand-back any more.
    if (destroying)
        FDestroying = true;
    // No level starts opening while the runs are waited for.
    TStopping stopping(FStoppingLevels);
    // A live server ends a cancelled call at once; one that has not after the
    // first wait is out of reach, and its connection goes.
    return FRuns.Cancel(
        [this](TBaseAsyncRunThread* t, bool& failed) { return CancelRunStatement(t, failed); },
        destroying ? 0 : 5, 100, [this](TBaseAsyncRunThread* t) { return DropRunConnection(t); });
}

void TThreadedDataFrame::buCancelClick()
{
    FCancelClicked = true;
    Grid()->StopLoading();
    if (IsRunning()) {
        // A cancelled level also stops the chain, or the end of its run would open the next level
        // straight away. Opening a level by hand or a new query lets it go on.
        for (TBaseAsyncRunThread* thread : FRuns.Threads())
            if (thread->DataSet() && thread->DataSet() != GetDataSet())
                FLevelChainStopped = true;
        CancelRun(false, false);
    }
    // The statement itself may be done while the grid still loads its rows. No run would report
    // back then, so the waiting completion is called here as cancelled, without an error text.
    if (FAwaitingGridLoad) {
        Grid()->StopLoading();
        FCancelled = true;
        FinishRun(false, {}, {});
    }
    AfterCancelClick();
}

void TThreadedDataFrame::WhenAllRowsLoaded(TGridView* view, std::function<void()> then,
                                           std::function<void()> otherwise)
{
    TDataSet* ds = view->DataSet();
    // With nothing left to fetch, the base handles the call and no panel is shown.
    if (!ds || !ds->Active() || (ds->AllFetched() && !view->Loading())) {
        TBaseDataFrame::WhenAllRowsLoaded(view, std::move(then), std::move(otherwise));
        return;
    }
    frmWaiting->SetCancelVisible(true);
    frmWaiting->ShowWaiting(tr("Fetching the remaining records.") + QLatin1Char(' ') +
                            tr("Press the %1 button to stop").arg(tr("Cancel")));
    view->LoadAllThen(
        [this, then = std::move(then), otherwise = std::move(otherwise)](bool complete) {
            if (FDestroying)
                return;
            // The panel is shared: a run or an awaited load that began meanwhile still needs it.
            if (!IsRunning() && !FAwaitingGridLoad)
                frmWaiting->HideWaiting();
            if (complete)
                then();
            else if (otherwise)
                otherwise();
        });
}

// Keeps ticking while a run, the base's own work or a grid load goes on, then takes itself off the
// timer.
void TThreadedDataFrame::TimerTick()
{
    if (!IsRunning() && !TBaseDataFrame::IsBusy() && !Grid()->Loading()) {
        Unsubscribe();
        return;
    }
    // A level run leaves the main statement's times alone.
    if (frmWaiting->IsShowing() && !FLevelGridLocked)
        ShowElapsedTime();
    if (FProgressTick) {
        try {
            // Milliseconds to days: 43200000 ms are 43200 s, which makes 0.5.
            FProgressTick(double(ElapsedRunTime()) / 1000.0 / 86400.0);
        } catch (...) {
        }
    }
}

// ---------------------------------------------------------------- detail-level runs

namespace {
// One bit of the dataset's Tag, set with OR so the other bits stay: a Tag of 5 becomes 0x10005. A
// closed level that has it is skipped when the next level to open is looked for.
constexpr int LevelFailedTag = 0x10000;
} // namespace

void TThreadedDataFrame::MarkLevelFailed(TDataSet* dataSet)
{
    if (dataSet)
        dataSet->SetTag(dataSet->Tag() | LevelFailedTag);
}

bool TThreadedDataFrame::IsLevelFailed(const TDataSet* dataSet)
{
    return dataSet && (dataSet->Tag() & LevelFailedTag) != 0;
}

void TThreadedDataFrame::OpenDataSet(TDataSet* dataSet)
{
    // These cases open on the calling thread through the base, among them the main dataset and
    // levels in a grid that does not load every row, unless the level waits to be read again.
    if (!dataSet || dataSet == GetDataSet() || dataSet->Active() || TBaseDataFrame::IsBusy() ||
        (!LoadAllHolds() && !IsToReadAgain(dataSet)) || !AsyncEnabled()) {
        TBaseDataFrame::OpenDataSet(dataSet);
        return;
    }
    // Asked for by the user (a level added or re-queried): the levels open again.
    if (!FStoppingLevels)
        FLevelChainStopped = false;
    if (IsExecuting())
        return;
    FStarting = true;
    if (!FLevelGridLocked) {
        Grid()->BeginUpdate();
        FLevelGridLocked = true;
    }
    ShowExecuting();
    DetachLevel(dataSet);
    // Forgotten before the run starts. If the master moves during the run, ReadLevelAgain notes
    // the level anew, and LevelRunDone takes that note as the sign that the rows it got are out of
    // date.
    ForgetReadAgain(dataSet);
    try {
        StartRunThread(dataSet, 0, rkLevel);
    } catch (...) {
        FStarting = !FRuns.IsEmpty();
        ReattachLevel(dataSet);
        if (FLevelGridLocked) {
            FLevelGridLocked = false;
            Grid()->EndUpdate();
        }
        if (!FStarting && !FAwaitingGridLoad)
            frmWaiting->HideWaiting();
        throw;
    }
}

// The fields hold what was unbound for one level and are overwritten by the next call, so
// ReattachLevel has to come in between. The frame's main source is left to LetGoForRun.
void TThreadedDataFrame::DetachLevel(TDataSet* dataSet)
{
    FLevelDetachedViews.clear();
    FLevelDetachedSource = nullptr;
    for (TGridView* v : Grid()->Views())
        if (v->DataSet() == dataSet) {
            FLevelDetachedViews.push_back(v);
            v->SetDataSet(nullptr);
        }
    for (TLevelInfo& info : LevelInfos())
        if (info.DataSet == dataSet && info.Source && info.Source != FDS &&
            info.Source->DataSet() == dataSet) {
            FLevelDetachedSource = info.Source;
            info.Source->SetDataSet(nullptr);
        }
}

void TThreadedDataFrame::ReattachLevel(TDataSet* dataSet)
{
    std::vector<QPointer<TGridView>> views;
    views.swap(FLevelDetachedViews);
    TDataSource* source = std::exchange(FLevelDetachedSource, nullptr);
    if (!dataSet)
        return;
    for (const TLevelInfo& info : LevelInfos()) {
        if (info.DataSet != dataSet)
            continue;
        // The kept source is only compared until a level still lists it, so one whose level went
        // meanwhile is not used.
        if (source && info.Source == source)
            source->SetDataSet(dataSet);
        // The level's view may have been made anew meanwhile (switched to a card view).
        if (info.Level && info.Level->View())
            views.push_back(info.Level->View());
    }
    // A view can be in the list twice, as the unbound one and as the level's present one; the
    // comparison binds it once.
    for (const QPointer<TGridView>& v : views)
        if (v && v->DataSet() != dataSet)
            v->SetDataSet(dataSet);
}

// Shows the level's rows or closes it again. A superseded read loses its rows and its error text
// and stays noted, so the chain reads it once more for the present master record. While the main
// rows still load, the panel and the timer are left to that load.
void TThreadedDataFrame::LevelRunDone(TDataSet* dataSet, QString errorText,
                                      const QString& extraText)
{
    Q_UNUSED(extraText);
    FStarting = false;
    if (!FAwaitingGridLoad)
        Unsubscribe();
    // Rows read for a master record the master has left since are not shown: the level
    // stays closed for its next read.
    const bool superseded = IsToReadAgain(dataSet);
    const bool success = !FCancelled && !superseded && dataSet && dataSet->Active();
    if ((FCancelled && !KeepsErrorAfterCancel()) || superseded)
        errorText.clear();
    if (!success && dataSet && dataSet->Active())
        dataSet->Close();
    // A cancelled read is read again at the master's next move.
    if (FCancelled && dataSet && dataSet->DataSource() && !IsToReadAgain(dataSet))
        FLevelsToReadAgain.emplace_back(dataSet);
    ReattachLevel(dataSet);
    TGridView* view = nullptr;
    for (TGridView* v : Grid()->Views())
        if (dataSet && v->DataSet() == dataSet)
            view = v;
    try {
        if (success)
            FinishLevelOpen(dataSet);
    } catch (...) {
        if (FLevelGridLocked) {
            FLevelGridLocked = false;
            Grid()->EndUpdate();
        }
        throw;
    }
    if (FLevelGridLocked) {
        FLevelGridLocked = false;
        Grid()->EndUpdate();
    }
    if (!FAwaitingGridLoad)
        frmWaiting->HideWaiting();
    if (!FCancelled && !errorText.isEmpty()) {
        MarkLevelFailed(dataSet);
        AskDeleteFailedLevel(errorText, view, FDeleteLevelRequested);
    }
    emit RunEnded();
}

void TThreadedDataFrame::AskDeleteFailedLevel(const QString& errorText, TGridView* view,
                                              bool& deleteRequested)
{
    const QString caption = view && view->Level() ? view->Level()->Caption() : QString();
    // Both values go into one arg call, which replaces the markers in a single pass: a "%2" inside
    // the caption is not filled with the error text.
    const QString text =
        tr("Error on opening data of child level '%1':\r\n%2\r\nDelete the level?")
            .arg(caption, errorText);
    // Only notes the wish; DeleteLevelIfRequested acts on it later. Without a handler for
    // questions the level stays, marked as failed.
    if (OnAsk && OnAsk(text, {tr("OK"), tr("Cancel")}) == 0)
        deleteRequested = true;
}

void TThreadedDataFrame::DeleteLevelIfRequested(TDataSet* dataSet)
{
    if (!FDeleteLevelRequested)
        return;
    FDeleteLevelRequested = false;
    if (!dataSet)
        return;
    for (TGridView* v : Grid()->Views())
        if (v->DataSet() == dataSet && v->Level()) {
            DeleteLevel(v->Level());
            // Leaves at once, because deleting the level changes the views this loop goes through.
            return;
        }
}

// Starts at most one level per call; ThreadDone calls again when it ends. Levels to be read again
// come first, even in a grid that shows only visible rows, and the search for closed levels
// follows only when every row is loaded.
void TThreadedDataFrame::OpenNextDetailLevel()
{
    if (!AsyncEnabled() || IsExecuting() || FLevelChainStopped || FStoppingLevels || FDestroying)
        return;
    for (const QPointer<TDataSet>& ds : FLevelsToReadAgain)
        if (ds && !ds->Active() && !IsLevelFailed(ds) && IsMasterOpen(ds)) {
            OpenDataSet(ds);
            // Must return here: OpenDataSet takes the level out of the list this loop goes
            // through.
            return;
        }
    if (!LoadAllHolds())
        return;
    if (TDataSet* next = FindNextClosedDetail(Grid()->RootLevel()))
        OpenDataSet(next);
}

// False leaves the re-read to the caller; true means that it is handled here, including the cases
// where the level stays closed or is read later. Noting the level comes before the start, so a
// level already running is recognised as superseded when it ends.
bool TThreadedDataFrame::ReadLevelAgain(TDataSet* dataSet)
{
    if (!dataSet || dataSet == GetDataSet() || !AsyncEnabled() || FDestroying ||
        TBaseDataFrame::IsBusy())
        return false;
    const bool running = IsRunningLevel(dataSet);
    // A level closed for good (failed, or never opened) stays closed, as the dataset's own
    // re-read leaves it.
    if (!running && !dataSet->Active() && !IsToReadAgain(dataSet))
        return true;
    if (!running && dataSet->Active()) {
        // An edit of the level is posted first, as the dataset's re-read does.
        dataSet->CheckBrowseMode();
        // Its rows were fetched whole as it opened: the close asks nothing of the server.
        dataSet->Close();
    }
    if (!IsToReadAgain(dataSet))
        FLevelsToReadAgain.emplace_back(dataSet);
    // One under way hands back first; the next read follows from its end. A master that is
    // not open (closed, or opening in a worker) has the level read once it is.
    if (running || !IsMasterOpen(dataSet))
        return true;
    if (!FStoppingLevels)
        FLevelChainStopped = false;
    try {
        OpenNextDetailLevel();
    } catch (const Exception& e) {
        HandleAsyncException(e.Message());
    }
    return true;
}

// A dataset without a source, or with a source that has no dataset, counts as having no open
// master.
bool TThreadedDataFrame::IsMasterOpen(const TDataSet* dataSet)
{
    const TDataSource* source = dataSet->DataSource();
    const TDataSet* master = source ? source->DataSet() : nullptr;
    return master && master->Active();
}

bool TThreadedDataFrame::IsRunningLevel(const TDataSet* dataSet) const
{
    for (TBaseAsyncRunThread* thread : FRuns.Threads())
        if (thread->DataSet() == dataSet)
            return true;
    return false;
}

bool TThreadedDataFrame::IsToReadAgain(const TDataSet* dataSet) const
{
    return dataSet &&
           std::any_of(FLevelsToReadAgain.begin(), FLevelsToReadAgain.end(),
                       [dataSet](const QPointer<TDataSet>& ds) { return ds == dataSet; });
}

void TThreadedDataFrame::ForgetReadAgain(const TDataSet* dataSet)
{
    // Entries whose dataset has been destroyed have become null and are cleared out along the way.
    std::erase_if(FLevelsToReadAgain,
                  [dataSet](const QPointer<TDataSet>& ds) { return !ds || ds == dataSet; });
}

// Looks at a level's own children before going deeper. If A is open with a closed child A1 and its
// sibling B is closed, B is found first, then A1. Closed children of the root level are not
// returned, as the main query opens those, and nothing below a failed level is searched.
TDataSet* TThreadedDataFrame::FindNextClosedDetail(TGridLevel* level) const
{
    auto dataSetOf = [](TGridLevel* l) {
        return l && l->View() ? l->View()->DataSet() : nullptr;
    };
    if (level != Grid()->RootLevel())
        for (int i = 0; i < level->Count(); ++i)
            if (TDataSet* ds = dataSetOf(level->Item(i)); ds && !ds->Active() && !IsLevelFailed(ds))
                return ds;
    for (int i = 0; i < level->Count(); ++i) {
        TDataSet* ds = dataSetOf(level->Item(i));
        if (!ds || (!ds->Active() && IsLevelFailed(ds)))
            continue;
        if (TDataSet* found = FindNextClosedDetail(level->Item(i)))
            return found;
    }
    return nullptr;
}

// Climbs from the running dataset's level through its parents, so a run in a level nested deeper
// counts as well. The cast is there to call LevelInfos from a const method; the infos are only
// read.
bool TThreadedDataFrame::RunsInLevels(TGridLevel* level) const
{
    for (TBaseAsyncRunThread* thread : FRuns.Threads()) {
        TDataSet* ds = thread->DataSet();
        if (!ds || ds == GetDataSet())
            continue;
        for (const TLevelInfo& info : const_cast<TThreadedDataFrame*>(this)->LevelInfos()) {
            if (info.DataSet != ds)
                continue;
            for (TGridLevel* l = info.Level; l; l = l->ParentLevel())
                if (l == level)
                    return true;
        }
    }
    return false;
}

void TThreadedDataFrame::StopLevelRuns(TGridLevel* level)
{
    if (!level || !RunsInLevels(level))
        return;
    // The levels after it are not opened meanwhile; the next one follows once
    // the level is gone.
    {
        TStopping stopping(FStoppingLevels);
        FRuns.DeliverFinished();
        if (RunsInLevels(level) && !CancelRun(false, false))
            throw EAsyncRunInProgress(tr("Asynchronous query execution is in progress"));
    }
    // Queued, so it runs after the caller has finished removing the level and after
    // FStoppingLevels has its old value again. Qt drops the call if the frame is destroyed first.
    QMetaObject::invokeMethod(
        this,
        [this] {
            try {
                OpenNextDetailLevel();
            } catch (const Exception& e) {
                HandleAsyncException(e.Message());
            }
        },
        Qt::QueuedConnection);
}

// Cuts views, level infos and event hooks off the level datasets that workers still use, and
// returns those datasets so they can outlive the frame's levels. It reads the run list, so it has
// to be called before LetGoOfRuns empties that.
std::vector<TDataSet*> TThreadedDataFrame::TakeRunningLevelDataSets()
{
    std::vector<TDataSet*> taken;
    for (TBaseAsyncRunThread* thread : FRuns.Threads()) {
        TDataSet* ds = thread->DataSet();
        if (!ds || ds == GetDataSet())
            continue;
        for (TGridView* v : Grid()->Views())
            if (v->DataSet() == ds)
                v->SetDataSet(nullptr);
        for (TLevelInfo& info : LevelInfos())
            if (info.DataSet == ds)
                info.DataSet = nullptr;
        UnhookDataSetEvents(ds);
        taken.push_back(ds);
    }
    FLevelDetachedViews.clear();
    FLevelDetachedSource = nullptr;
    return taken;
}

} // namespace harlock
