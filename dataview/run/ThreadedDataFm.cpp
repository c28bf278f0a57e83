#include "dataview/run/ThreadedDataFm.h"

#include "dataview/run/TimerDm.h"
#include "platform/db/DataSet.h"
#include "shell/dialogs/WaitingFm.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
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

bool TRunState::RequestCancel(bool keptWithoutStatement, const std::function<bool()>& send)
{
    std::lock_guard<std::mutex> lock(FCancelLock);
    FCancelRequested.store(true);
    if (!FStatement.load())
        return keptWithoutStatement;
    return send();
}

bool TRunState::PublishStatement(uint32_t handle)
{
    std::lock_guard<std::mutex> lock(FCancelLock);
    FStatement.store(handle);
    return handle && FCancelRequested.load();
}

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
    for (qsizetype i = FThreads.size() - 1; i >= 0 && !cancelled; --i) {
        TBaseAsyncRunThread* thread = FThreads[i];
        const bool kept = thread->HonoursCancelRequest();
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
        QList<QPointer<TBaseAsyncRunThread>> threads;
        for (TBaseAsyncRunThread* thread : FThreads)
            threads << thread;
        for (const QPointer<TBaseAsyncRunThread>& thread : threads)
            if (thread)
                QCoreApplication::sendPostedEvents(thread, THandOffEvent::EventType());
    };
    for (int round = 0; round < waitCount; ++round) {
        deliver();
        if (FThreads.isEmpty())
            break;
        QThread::msleep(static_cast<unsigned long>(waitMs));
    }
    deliver();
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

// ---------------------------------------------------------------- the threaded frame

TThreadedDataFrame::TThreadedDataFrame(QWidget* owner)
    : TBaseDataFrame(owner), FFrameLock(std::make_shared<std::mutex>())
{
    frmWaiting = new TWaitingFrame(this);
    frmWaiting->SetCancelVisible(true);
    frmWaiting->OnCancel = [this](TWaitingFrame*) { buCancelClick(); };
    auto baseFinished = Grid()->OnLoadFinished;
    Grid()->OnLoadFinished = [this, baseFinished](TGridView& view, int count) {
        if (baseFinished)
            baseFinished(view, count);
        GridLoadFinished(view);
    };
}

TThreadedDataFrame::~TThreadedDataFrame()
{
    FDestroying = true;
    Grid()->StopLoading();
    Unsubscribe();
    if (!FRuns.IsEmpty())
        LetGoOfRuns({});
}

bool TThreadedDataFrame::LetGoOfRuns(std::vector<std::unique_ptr<QObject>> handOver)
{
    FDestroying = true;
    const bool running = !FRuns.IsEmpty();
    FRuns.DetachAll(std::move(handOver));
    return running;
}

bool TThreadedDataFrame::IsRunning() const
{
    return FStarting || !FRuns.IsEmpty();
}

bool TThreadedDataFrame::IsBusy() const
{
    return TBaseDataFrame::IsBusy() || IsRunning();
}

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
    if (FGridLocked)
        return;
    Grid()->BeginUpdate();
    FGridLocked = true;
}

void TThreadedDataFrame::UnlockGrid()
{
    if (!FGridLocked)
        return;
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

void TThreadedDataFrame::StartRunThread(TDataSet* dataSet, int mode, TRunKind kind)
{
    auto state = std::make_shared<TRunState>(dataSet, FFrameLock);
    state->DoneHandler = [this, kind](TBaseAsyncRunThread* thread, TDataSet* ds,
                                      const QString& errorText, const QString& extraText) {
        ThreadDone(kind, thread, ds, errorText, extraText);
    };
    TBaseAsyncRunThread* thread = CreateRunThread(std::move(state), mode);
    FRuns.Start(thread);
    Subscribe();
}

void TThreadedDataFrame::OpenQuery()
{
    FCancelled = FCancelRequested = FStarting = FCancelClicked = false;
    FVisibleRowsSwitch = false;
    TDataSet* ds = GetDataSet();
    if (!AsyncEnabled() || !ds) {
        try {
            TBaseDataFrame::OpenQuery();
        } catch (...) {
            AfterRun(false);
            throw;
        }
        AfterRun(true);
        return;
    }
    if (!FRuns.IsEmpty())
        throw EAsyncRunInProgress(tr("Asynchronous query execution is in progress"));
    if (ds->Active())
        ds->Close();
    LockGrid();
    FStarting = true;
    ShowExecuting();
    // The views let go of the dataset while the worker opens it (their models
    // would read it meanwhile); the run's end binds them again.
    FDetachedViews.clear();
    for (TGridView* v : Grid()->Views())
        if (v->DataSet() == ds) {
            FDetachedViews.push_back(v);
            v->SetDataSet(nullptr);
        }
    try {
        BeforeOpenQuery(ds);
        StartRunThread(ds, 0, rkQuery);
    } catch (...) {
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
    views.swap(FDetachedViews);
    for (const QPointer<TGridView>& v : views)
        if (v && dataSet)
            v->SetDataSet(dataSet);
}

void TThreadedDataFrame::OpenData()
{
    if (IsRunning() || TBaseDataFrame::IsBusy())
        throw EAsyncRunInProgress(tr("Asynchronous query execution is in progress"));
    FStarting = FCancelled = FCancelRequested = false;
    FFetched = -1;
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
        AfterRun(false);
        throw;
    }
    AfterRun(true);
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
    // The worker may be opening the dataset: it is stopped first.
    if (!FRuns.IsEmpty() && !CancelRun(false, false))
        throw EAsyncRunInProgress(tr("Asynchronous query execution is in progress"));
    TBaseDataFrame::CloseData(keepLayout);
}

bool TThreadedDataFrame::LoadAllHolds() const
{
    if (FVisibleRowsSwitch && StoredGridMode() == gmDefault)
        return false;
    return TBaseDataFrame::LoadAllHolds();
}

void TThreadedDataFrame::AfterOpen(TDataSet* dataSet)
{
    FVisibleRowsSwitch = false;
    if (const std::optional<int> limit = VisibleRowsSwitchLimit()) {
        const int total = TotalCount();
        FVisibleRowsSwitch = total < 0 || total > *limit;
    }
    TBaseDataFrame::AfterOpen(dataSet);
}

std::optional<int> TThreadedDataFrame::VisibleRowsSwitchLimit()
{
    if (AsyncEnabled() && IsGridAsync() && StoredGridMode() == gmDefault &&
        TBaseDataFrame::LoadAllHolds() && !HasGroupedColumns())
        return StaticOptions().SwitchToGridModeRecs;
    return std::nullopt;
}

void TThreadedDataFrame::ThreadDone(TRunKind kind, TBaseAsyncRunThread* thread,
                                    TDataSet* dataSet, const QString& errorText,
                                    const QString& extraText)
{
    FRuns.Remove(thread);
    if (FDestroying)
        return;
    FCancelled = thread->State()->CancelledByServer();
    SetOpenTime(ElapsedRunTime());
    try {
        if (kind == rkQuery)
            QueryRunDone(dataSet, errorText, extraText);
        else
            ExecuteRunDone(dataSet, errorText, extraText);
    } catch (const Exception& e) {
        if (FRuns.IsEmpty())
            frmWaiting->HideWaiting();
        HandleAsyncException(e.Message());
    }
}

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
        return;
    }
    FinishRun(success, errorText, extraText);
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
    Unsubscribe();
    AfterRun(success);
    UnlockGrid();
    frmWaiting->HideWaiting();
    TCompletion completion = std::move(FCompletion);
    FCompletion = nullptr;
    FProgressTick = nullptr;
    FOpened = nullptr;
    if (completion)
        completion(FCancelled, errorText, extraText);
    else if (!errorText.isEmpty())
        ShowError(errorText);
}

void TThreadedDataFrame::ExecuteRunDone(TDataSet*, QString errorText, const QString& extraText)
{
    FStarting = false;
    Unsubscribe();
    const bool success = !FCancelled && errorText.isEmpty();
    if (FCancelled && !KeepsErrorAfterCancel())
        errorText.clear();
    AfterRun(success);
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
}

bool TThreadedDataFrame::CancelRun(bool ask, bool destroying)
{
    if (!IsRunning()) {
        FCancelled = true;
        return true;
    }
    if (!CanCancel())
        return false;
    if (ask && OnAsk && OnAsk(tr("Cancel execution?"), {tr("&Yes"), tr("&No")}) != 0)
        return false;
    FCancelRequested = true;
    // A frame being destroyed takes no hand-back any more.
    if (destroying)
        FDestroying = true;
    return FRuns.Cancel(
        [this](TBaseAsyncRunThread* t, bool& failed) { return CancelRunStatement(t, failed); },
        destroying ? 0 : 70, 100);
}

void TThreadedDataFrame::buCancelClick()
{
    FCancelClicked = true;
    Grid()->StopLoading();
    if (IsRunning())
        CancelRun(false, false);
    if (FAwaitingGridLoad) {
        Grid()->StopLoading();
        FCancelled = true;
        FinishRun(false, {}, {});
    }
    AfterCancelClick();
}

void TThreadedDataFrame::TimerTick()
{
    if (!IsRunning() && !TBaseDataFrame::IsBusy() && !Grid()->Loading()) {
        Unsubscribe();
        return;
    }
    if (frmWaiting->IsShowing())
        ShowElapsedTime();
    if (FProgressTick) {
        try {
            FProgressTick(double(ElapsedRunTime()) / 1000.0 / 86400.0);
        } catch (...) {
        }
    }
}

} // namespace harlock
