#pragma once

// What the SQL editor window asks of its results grid while it runs statements; the
// data frames below the window implement it (the widget the results creator makes).

#include <QString>

#include <cstdint>

namespace harlock {

class IResultsGrid {
public:
    virtual ~IResultsGrid() = default;

    // Running a statement or otherwise unable to take a new one.
    virtual bool IsBusy() const = 0;
    // Releases the dataset and the prepared statement (the transaction stays).
    virtual void CloseData() = 0;
    // The statement to run and its title (the statement's position text).
    virtual void SetStatement(const QString& sql, const QString& title) = 0;
    // Prepares the statement; false when it cannot run. Database errors are raised.
    virtual bool PrepareStatement() = 0;
    // Opens the statement's rows.
    virtual void OpenRows() = 0;
    // Executes a statement that returns no rows.
    virtual void ExecuteStatement() = 0;
    // The statement gave rows (a dataset with fields is open).
    virtual bool HasData() const = 0;
    // -1 while the rows are not counted.
    virtual int RecordCount() = 0;
    virtual int FetchedCount() = 0;
    virtual int RowsAffected() = 0;
    // Time of the last run and its text.
    virtual int64_t ElapsedMs() const = 0;
    virtual QString ElapsedText() const = 0;
    // A status text of the grid's own (empty when none).
    virtual QString StatusText() const { return {}; }

    // ---- Transaction ----
    // Stops what the grid still runs on its own threads over the transaction (the server
    // asked, the run's end waited for); false when a run goes on.
    virtual bool StopRuns() { return true; }
    virtual bool IsDataActive() const = 0;
    virtual bool InTransaction() = 0;
    // Posts pending edits, asking first when ask is set; false when refused.
    virtual bool PostEdits(bool ask) = 0;
    virtual void CancelEdits() = 0;
    virtual void Commit() = 0;
    // Commits keeping the open rows and the current row; false when the grid cannot
    // (nothing was done then).
    virtual bool CommitKeepingData() { return false; }
    virtual void Rollback() = 0;
    // After the transaction ended: closes every dataset, or refreshes them.
    virtual void CloseAllData() = 0;
    virtual void RefreshData() = 0;
    // The window closes: the grid's server calls between BeginClosing and EndClosing, and
    // as it goes, share one cancel bound that starts at the first BeginClosing;
    // ForgetClosing (a refused close) lets a later close start its own.
    virtual void BeginClosing() {}
    virtual void EndClosing() {}
    virtual void ForgetClosing() {}
};

} // namespace harlock
