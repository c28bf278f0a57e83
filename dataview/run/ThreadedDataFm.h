#pragma once

#include "dataview/grid/BaseDataFm.h"
#include "foundation/util/Exception.h"
#include "foundation/util/SafeThread.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace harlock {

class TDataSet;
class TBaseAsyncRunThread;
class TWaitingFrame;

// What one run of a data frame works on, owned jointly by the frame and the run
// thread. A frame destroyed mid-run detaches its handlers and hands over the
// objects it owned for the run (Adopt); the run frees them when it ends, so the
// worker never reaches a freed frame, dataset or lock.
class TRunState {
public:
    // Called on the main thread at the end of the run (thread, dataset, error, extra).
    using TDoneHandler = std::function<void(TBaseAsyncRunThread* thread, TDataSet* dataSet,
                                            const QString& errorText, const QString& extraText)>;

    TRunState(TDataSet* dataSet, std::shared_ptr<std::mutex> frameLock);
    ~TRunState();
    TRunState(const TRunState&) = delete;
    TRunState& operator=(const TRunState&) = delete;

    TDataSet* DataSet() const { return FDataSet; }
    // The frame's critical section, held by every run of the frame.
    std::mutex& FrameLock() const { return *FFrameLock; }

    // Main thread only.
    TDoneHandler DoneHandler;
    // Takes a share of objects the frame owned for the run; they are freed
    // when the last run holding them ends.
    void Adopt(std::shared_ptr<void> objects) { FAdopted.push_back(std::move(objects)); }
    // The frame lets go: no handler of it is called any more.
    void Detach();
    bool Detached() const { return FDetached; }

    // The statement of the call in progress (0 when none); any thread.
    uint32_t StatementHandle() const { return FStatement.load(); }
    void SetStatementHandle(uint32_t handle) { FStatement.store(handle); }
    // The user asked to stop the run. With a statement published, send asks the
    // server (under the state's lock, so the statement cannot be let go in
    // between); without one the request stays for the worker, and counts as
    // accepted when keptWithoutStatement. True when the run may count as stopped.
    bool RequestCancel(bool keptWithoutStatement, const std::function<bool()>& send);
    bool CancelRequested() const { return FCancelRequested.load(); }
    // Worker: publishes the statement (0: none any more); true when a cancel
    // was asked before and is to be sent for it now.
    bool PublishStatement(uint32_t handle);
    // Set by the worker when Run has returned.
    bool Finished() const { return FFinished.load(); }
    void SetFinished() { FFinished.store(true); }
    // The run's call ended with the server's cancel error.
    bool CancelledByServer() const { return FCancelledByServer.load(); }
    void SetCancelledByServer() { FCancelledByServer.store(true); }

private:
    TDataSet* FDataSet;
    std::shared_ptr<std::mutex> FFrameLock;
    std::vector<std::shared_ptr<void>> FAdopted;
    bool FDetached = false;
    std::atomic<uint32_t> FStatement{0};
    std::atomic<bool> FFinished{false};
    std::atomic<bool> FCancelledByServer{false};
    std::atomic<bool> FCancelRequested{false};
    std::mutex FCancelLock;
};

// The worker of one run: created suspended, frees itself when done. Execute runs
// Run in the worker; the done notification reaches the main thread by a queued
// call (controls re-enabled, then the done handler unless detached). The
// worker never waits for the main thread.
class TBaseAsyncRunThread : public TSafeThread {
    Q_OBJECT
    friend class TAsyncRunList;

public:
    // mode: 0 opens the dataset, 1 executes its statement.
    TBaseAsyncRunThread(std::shared_ptr<TRunState> state, int mode);
    ~TBaseAsyncRunThread() override;

    const std::shared_ptr<TRunState>& State() const { return FState; }
    TDataSet* DataSet() const { return FState->DataSet(); }
    int Mode() const { return FMode; }
    bool Finished() const { return FState->Finished(); }
    uint32_t StatementHandle() const { return FState->StatementHandle(); }
    // Set on the worker before the done notification; read them in the handler.
    const QString& ErrorText() const { return FErrorText; }
    const QString& ExtraText() const { return FExtraText; }

protected:
    bool event(QEvent* event) override;
    void Execute() override;
    // Main thread, before the done handler / at construction.
    virtual void RestoreControls();
    virtual void PrepareControls();
    virtual bool CanRun() { return true; }
    virtual void RunFinished() {}
    virtual void Run(QString& errorText, QString& extraText) = 0;
    // Sends a cancel asked before its statement was published (see RequestCancel).
    virtual bool HonoursCancelRequest() const { return false; }
    // The base Execute; a subclass may wrap it.
    void ExecuteRun();
    // Queues fn onto the main thread; it is dropped when the state was detached.
    void PostToMain(std::function<void()> fn);

private:
    void DoTerminate() override;

    std::shared_ptr<TRunState> FState;
    int FMode;
    QString FErrorText;
    QString FExtraText;
    // Hand-off events made on the main thread: the done notification's and
    // one for PostToMain; posted (and then owned by Qt) at most once.
    QEvent* FDoneEvent = nullptr;
    QEvent* FSpareEvent = nullptr;
};

// The run threads a frame started and that have not handed back yet.
class TAsyncRunList {
public:
    // How the frame asks the server to stop one run; failed reports an error.
    using TCancelStatement = std::function<bool(TBaseAsyncRunThread* thread, bool& failed)>;

    ~TAsyncRunList();

    // Appends the thread and starts it.
    void Start(TBaseAsyncRunThread* thread);
    // The done handler removes its thread.
    void Remove(TBaseAsyncRunThread* thread);
    bool IsEmpty() const { return FThreads.isEmpty(); }
    int Count() const { return int(FThreads.size()); }
    const QList<TBaseAsyncRunThread*>& Threads() const { return FThreads; }

    // Asks the server to stop the running threads (last first, until one
    // counts as cancelled), then waits up to waitCount × waitMs for their done
    // notifications. True when no run is left.
    // Sends the cancels and waits waitCount rounds of waitMs for the runs to end;
    // runs still going then are given to escalate (a connection dropped) and
    // waited for as long again.
    bool Cancel(const TCancelStatement& cancelStatement, int waitCount = 5, int waitMs = 100,
                const std::function<bool(TBaseAsyncRunThread*)>& escalate = {});
    // Delivers the done notifications of the runs that have finished.
    void DeliverFinished();
    // Lets go of every run left: their handlers are detached and the given
    // objects of the frame are freed (last first) when the last of them ends,
    // at once when none is left.
    void DetachAll(std::vector<std::unique_ptr<QObject>> handOver = {});

private:
    QList<TBaseAsyncRunThread*> FThreads;
};

// One statement of a batch run as the worker hands it back.
struct TBatchStatementResult {
    int64_t RowsAffected = -1;
    qint64 ElapsedMs = 0;
    // The statement did not complete: it failed (ErrorText) or the run was cancelled
    // before or during it. It is the last one handed back.
    bool Stopped = false;
    QString ErrorText;
};
// Main thread; the results follow the statements' order across calls.
using TBatchResults = std::function<void(const std::vector<TBatchStatementResult>& results)>;

// A second run asked for while one goes on.
class EAsyncRunInProgress : public Exception {
public:
    using Exception::Exception;
};

// The grid frame that runs its statement in a worker: the waiting panel with
// the elapsed time and Cancel covers the grid while a run goes on, and the
// result is handed back on the main thread. A descendant makes the run thread
// and says whether runs are asynchronous at all; when they are not, every
// operation runs synchronously through the base frame.
class TThreadedDataFrame : public TBaseDataFrame {
    Q_OBJECT

public:
    // (cancelled, error text, extra text)
    using TCompletion = std::function<void(bool cancelled, const QString& errorText,
                                           const QString& extraText)>;
    // The elapsed run time in days.
    using TProgressTick = std::function<void(double elapsed)>;
    using TOpened = std::function<void(TThreadedDataFrame* frame)>;

    explicit TThreadedDataFrame(QWidget* owner = nullptr);
    ~TThreadedDataFrame() override;

    // Executes the statement (no result set); nothing while a run or an
    // operation goes on. The events are kept only for an asynchronous run.
    void OpenWithCallback(TProgressTick progressTick, TCompletion completion);
    // Opens the statement's rows the same way; opened is kept only when the
    // grid loads in the background.
    void OpenWithResultCallback(TProgressTick progressTick, TCompletion completion,
                                TOpened opened);
    // Executes statements without result sets one after another in one run of the
    // worker, on the frame's transaction; results gets them on the main thread in
    // statement order, in pieces while the run goes on and the rest before the
    // completion. The run ends at the first failure or at a cancel. False (and
    // nothing runs) when the frame has no batch runs or is busy.
    bool ExecuteBatch(QStringList statements, TProgressTick progressTick, TBatchResults results,
                      TCompletion completion);
    virtual bool SupportsBatchRuns() const { return false; }
    // Stops the runs (asking first when ask); true when nothing runs any more.
    virtual bool CancelRun(bool ask, bool destroying);
    virtual bool IsRunning() const;
    bool IsExecuting() const { return IsRunning(); }
    bool IsBusy() const override;
    // Not while a worker has the dataset: the actions read its state.
    void UpdateActions() override;
    virtual bool AsyncEnabled() const = 0;
    virtual bool CanCancel() const { return true; }
    virtual bool KeepsErrorAfterCancel() const { return false; }
    virtual bool IsGridAsync() const { return AsyncEnabled(); }
    // The last run ended by a cancel.
    bool Cancelled() const { return FCancelled; }
    // A level whose dataset could not be opened is marked so that it is not retried.
    static void MarkLevelFailed(TDataSet* dataSet);
    static bool IsLevelFailed(const TDataSet* dataSet);
    int RunCount() const { return FRuns.Count(); }

    void OpenQuery() override;
    void OpenData() override;
    void RefreshData() override;
    void ReopenTableData(bool selectAll) override;
    void CloseData(bool keepLayout = false) override;
    bool LoadAllHolds() const override;
    // A change between "Load All Rows" and grid mode that reloads the data waits
    // for the run going on (a detail level opening, say) to end.
    void ApplyGridMode(TGridMode mode) override;

    // The waiting panel's Cancel.
    void buCancelClick();
    // The shared timer's tick: elapsed time and the caller's progress event.
    void TimerTick();

    TWaitingFrame* frmWaiting;

signals:
    // A run of the frame ended (after its completion handler), whoever started it.
    void RunEnded();
    // A run's statement executed or its rows were fetched (the statement's execution
    // statistics are complete then).
    void PerformanceReady(harlock::TThreadedDataFrame* frame);

protected:
    // The run thread (created suspended) for mode 0 (open) or 1 (execute).
    virtual TBaseAsyncRunThread* CreateRunThread(std::shared_ptr<TRunState> state, int mode) = 0;
    // An open of a dataset whose fields are not made yet may run in two stages: this thread
    // (created suspended) describes the statement in the worker, DescribeRunDone makes the
    // fields from what it read on the main thread, and the open follows in a run of its own.
    // None (the default): the open runs at once. A describe that fails or is cancelled ends
    // the run as a failed or cancelled open does.
    virtual TBaseAsyncRunThread* CreateDescribeThread(const std::shared_ptr<TRunState>& /*state*/)
    {
        return nullptr;
    }
    virtual void DescribeRunDone(TBaseAsyncRunThread* /*thread*/, TDataSet* /*dataSet*/) {}
    // The run thread of ExecuteBatch (created suspended); none without batch runs.
    virtual TBaseAsyncRunThread* CreateBatchRunThread(std::shared_ptr<TRunState> /*state*/,
                                                      QStringList /*statements*/,
                                                      TBatchResults /*results*/)
    {
        return nullptr;
    }
    // Asks the server to stop the thread's statement; true when the run may
    // count as cancelled.
    virtual bool CancelRunStatement(TBaseAsyncRunThread* thread, bool& failed) = 0;
    // A run the server did not end on its cancel (a network that went silent):
    // its connection is dropped, the run fails as a lost connection.
    virtual bool DropRunConnection(TBaseAsyncRunThread* thread) { return false; }
    virtual void QueryRunDone(TDataSet* dataSet, QString errorText, const QString& extraText);
    virtual void ExecuteRunDone(TDataSet* dataSet, QString errorText, const QString& extraText);
    virtual void AfterRun(bool success) { Q_UNUSED(success); }
    virtual void AfterCancelClick() {}
    void AfterOpen(TDataSet* dataSet) override;
    // The load behind it shows the waiting panel, whose Cancel stops it.
    void WhenAllRowsLoaded(TGridView* view, std::function<void()> then,
                           std::function<void()> otherwise = {}) override;
    // "Default" loading all rows switches this open to Load Visible Rows when
    // the total is above this limit or unknown; none when no count decides it.
    std::optional<int> VisibleRowsSwitchLimit();
    // The critical section every run of the frame holds.
    const std::shared_ptr<std::mutex>& FrameLock() const { return FFrameLock; }
    // Before the frame's transaction ends or its connection goes: the runs, which use
    // them, are stopped (the server asked, their hand-back waited for); throws
    // EAsyncRunInProgress when one cannot be.
    void StopRunsBeforeTransactionEnds();
    // A descendant's destructor, after CancelRun(false, true) (which sends the
    // cancel without waiting): hands the objects the runs use over to them;
    // true when runs were left going.
    bool LetGoOfRuns(std::vector<std::unique_ptr<QObject>> handOver);

    // --- detail-level runs
    // In "Load All Rows" mode with asynchronous runs a level's dataset opens in
    // the worker, one level at a time: while another run goes on it stays
    // closed, and the end of each run opens the next closed level.
    void OpenDataSet(TDataSet* dataSet) override;
    virtual void OpenNextDetailLevel();
    // The master of a level moved to another record: the level reads its rows again through
    // its background fetch, in "Load Visible Rows" mode too. A fetch under way for it is
    // followed by another once it hands back, its rows never shown. False when the frame has
    // no background runs (the dataset reads again itself).
    bool ReadLevelAgain(TDataSet* dataSet);
    virtual void LevelRunDone(TDataSet* dataSet, QString errorText, const QString& extraText);
    // The question whether to delete a level that could not be opened.
    virtual void AskDeleteFailedLevel(const QString& errorText, TGridView* view,
                                      bool& deleteRequested);
    void StopLevelRuns(TGridLevel* level) override;
    // A descendant's destructor letting go of its runs: the level datasets that
    // runs still open, taken out of the levels for the descendant to hand over.
    std::vector<TDataSet*> TakeRunningLevelDataSets();

private:
    enum TRunKind { rkQuery, rkExecute, rkLevel };
    // describe: an open may start with the describe stage.
    void StartRunThread(TDataSet* dataSet, int mode, TRunKind kind, bool describe = true);
    // Around a run on the dataset (main thread): the frame's handlers and data source
    // let go of it, and come back at the hand-back.
    void LetGoForRun(TDataSet* dataSet);
    void TakeBackFromRun(TDataSet* dataSet);
    void DescribeDone(TRunKind kind, TBaseAsyncRunThread* thread, TDataSet* dataSet,
                      const QString& errorText, const QString& extraText);
    void ThreadDone(TRunKind kind, TBaseAsyncRunThread* thread, TDataSet* dataSet,
                    const QString& errorText, const QString& extraText);
    void FinishRun(bool success, const QString& errorText, const QString& extraText);
    // AfterRun, then the performance event of a successful run.
    void AfterRunDone(bool success);
    void ShowExecuting();
    void LockGrid();
    void UnlockGrid();
    void Subscribe();
    void Unsubscribe();
    void GridLoadFinished(TGridView& view);
    void RebindViews(TDataSet* dataSet);

    TAsyncRunList FRuns;
    std::shared_ptr<std::mutex> FFrameLock;
    TCompletion FCompletion;
    TProgressTick FProgressTick;
    TOpened FOpened;
    bool FStarting = false, FCancelled = false, FCancelRequested = false;
    bool FCancelClicked = false, FRunCancelled = false;
    bool FAwaitingGridLoad = false, FGridLocked = false;
    bool FVisibleRowsSwitch = false;
    bool FDestroying = false;
    std::vector<QPointer<TGridView>> FDetachedViews;
    // The datasets of runs going on that the frame's data source let go of.
    std::vector<const TDataSet*> FSourceDetachedFrom;

    // --- detail-level runs
    TDataSet* FindNextClosedDetail(TGridLevel* level) const;
    bool IsRunningLevel(const TDataSet* dataSet) const;
    static bool IsMasterOpen(const TDataSet* dataSet);
    bool IsToReadAgain(const TDataSet* dataSet) const;
    void ForgetReadAgain(const TDataSet* dataSet);
    void DeleteLevelIfRequested(TDataSet* dataSet);
    // The level's views and data source let go of its dataset during its run.
    void DetachLevel(TDataSet* dataSet);
    void ReattachLevel(TDataSet* dataSet);
    bool RunsInLevels(TGridLevel* level) const;
    QTimer* SetGridModeTimer = nullptr;
    TGridMode FPendingGridMode = gmDefault;
    bool FDeleteLevelRequested = false;
    bool FLevelGridLocked = false;
    // A user's cancel of a level run stops opening the levels after it.
    bool FLevelChainStopped = false;
    bool FStoppingLevels = false;
    std::vector<QPointer<TGridView>> FLevelDetachedViews;
    // The levels whose master moved since their rows were read (or while they were).
    std::vector<QPointer<TDataSet>> FLevelsToReadAgain;
    TDataSource* FLevelDetachedSource = nullptr;
};

} // namespace harlock
