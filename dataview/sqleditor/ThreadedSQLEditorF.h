#pragma once

// The SQL editor whose statements run through the threaded results grid: a statement may
// run in the grid's worker while the window stays responsive, the elapsed time ticks in
// the status bar, the run can be cancelled, and each finished statement starts the next.

#include "dataview/run/ThreadedDataFm.h"
#include "sqleditor/BaseSQLEditorF.h"
#include "sqleditor/window/ResultsGrid.h"

#include <QPointer>

namespace harlock {


// The run interface of the window over a threaded data frame.
class TThreadedResultsGrid : public IResultsGrid {
public:
    explicit TThreadedResultsGrid(TThreadedDataFrame* frame) : Frame(frame) {}

    bool IsBusy() const override;
    void CloseData() override;
    void SetStatement(const QString& sql, const QString& title) override;
    bool PrepareStatement() override { return Frame != nullptr; }
    void OpenRows() override;
    void ExecuteStatement() override;
    bool HasData() const override;
    int RecordCount() override;
    int FetchedCount() override;
    int RowsAffected() override;
    int64_t ElapsedMs() const override;
    QString ElapsedText() const override;
    bool StopRuns() override;
    bool IsDataActive() const override;
    bool InTransaction() override;
    bool PostEdits(bool ask) override;
    void CancelEdits() override;
    void Commit() override;
    bool CommitKeepingData() override;
    void Rollback() override;
    void CloseAllData() override;
    void RefreshData() override;
    void BeginClosing() override;
    void EndClosing() override;
    void ForgetClosing() override;

    QPointer<TThreadedDataFrame> Frame;
};

class TfmThreadedSQLEditor : public TfmBaseSQLEditor {
    Q_OBJECT
public:
    explicit TfmThreadedSQLEditor(QWidget* parent = nullptr);
    ~TfmThreadedSQLEditor() override;

    IResultsGrid* ResultsGrid() const override;
    TThreadedDataFrame* DataFrame() const;
    void SetDatabase(TMetaDatabase* database) override;
    bool CanChangeDatabase() const override;
    bool FormCloseQuery() override;
    void ExecuteQuery(bool selectedOnly) override;
    void ExecuteStatement(int index, bool selectedOnly, bool& stop) override;
    void ExplainQuery(const QString& text) override;

    // Before a statement runs, when the grid's asynchronous mode is not the one it was
    // created with.
    virtual void ResultsGridModeChanged() {}
    // One statement finished (called by the grid on the main thread, or directly after a
    // synchronous run).
    virtual void ExecutionDone(bool cancelled, const QString& errorText, const QString& extra);
    void BeforeRun() override { FCancelPending = false; }
    // Elapsed time in days, written "hh:mm:ss" into status panel 5.
    void ShowElapsedTime(double elapsed);
    void CancelExecution();
    // The grid's rows of a row-returning statement arrived while the rest still loads.
    void FirstResultsArrived();

    bool RunIsAsync() const { return FAsyncRun; }
    int CurrentStatement() const { return FCurrentStatement; }
    bool StopTimeDisplay() const { return FStopTimeDisplay; }

    TAction* aCancel = nullptr;
    // After the run button and in the General group; both follow aCancel.
    TBarButton* bbCancel = nullptr;
    TNavBarItem* nbiCancel = nullptr;

    static constexpr int kElapsedPanel = 5;

protected:
    void FormCreate() override;
    void AfterBatchExecuted(bool failed) override;
    void UpdateEditorActions() override;
    void CreateResultsFrame() override;
    // Hands the statement to the grid (closing its data first) and starts it; database
    // errors roll back, hide the results and stop the run.
    void StartStatement(int index, const QString& text, bool returnsRows, bool& stop);
    // Called with the grid holding the statement, just before it starts.
    virtual void BeforeStatementStart(TThreadedDataFrame* frame) {}
    void ReportRunFailure(const QString& errorText);
    // The threaded part of ExecutionDone after a statement succeeded: results pane,
    // batch mode, the result text; true when the run paused in batch mode.
    bool ShowStatementDone();
    // Starts the next statement of an asynchronous run; false when none is left.
    bool StartNextStatement();
    void RestoreCharsetPanel();
    // The grid is freed (its transaction settled; a question only when edits are pending
    // outside auto-commit) and a new one made; nothing while the grid is busy.
    void RenewResultsFrame();
    // No statement before index runs (all empty or terminator changes).
    bool IsFirstStatementOfText(int index) const;
    // The statement (its text given) may run with others in one call of the grid's worker:
    // it needs no grid, parameters, plan or commit of its own (none by default).
    virtual bool RunsInBatch(int index, const QString& text) const
    {
        Q_UNUSED(index);
        Q_UNUSED(text);
        return false;
    }
    // Runs index and up to a thousand statements after it that RunsInBatch takes (empty
    // ones and terminator changes in between pass) in one worker call of an asynchronous
    // run; their messages and log lines follow in statement order as the results arrive,
    // and the run goes on after the batch. False when fewer than two statements qualify
    // or the grid runs no batches: the caller runs the statement alone.
    bool StartBatch(int index, bool& stop);

    bool FAllowParams = true;
    bool FAllowParamsChanged = false;
    int FCurrentStatement = -1;
    QString FRunTabCaption;
    bool FAsyncRun = false;
    bool FStopTimeDisplay = false;

private:
    void BuildCancelItems();
    void BatchResultsArrived(const std::vector<TBatchStatementResult>& results);

    // The statements of the batch under way and how many of them have reported.
    std::vector<int> FBatch;
    size_t FBatchReported = 0;
    bool FBatchRun = false;
    // Cancel asked for while one part of a run had ended and the next was not yet
    // started: the next part is not started.
    bool FCancelPending = false;

    mutable TThreadedResultsGrid FGrid{nullptr};
};

} // namespace harlock
