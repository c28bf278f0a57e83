#pragma once

// A compile run: the statements of a compile sequence executed in order on one attachment,
// in a transaction of the run's own, without any window. Each statement's result is
// signalled as it comes and kept (ticked, run, failed, the error text and where in the
// statement the server points); the run then ends with Commit or Rollback, as its caller
// chooses. The compile dialog shows one; a wizard or the designer may use one alone.
//
//   TIFCompileRun run;
//   run.SetDatabase(database);               // a TIFDatabase, or none
//   run.SetConnection(database->GetFIBDatabase());
//   run.SetSequence(&statements);            // copied
//   if (run.Execute(TIFCompileRun::rmStopAtFailure))
//       run.Commit();                        // false: the error is on the last statement
//   else
//       run.Rollback();                      // also done when the run goes uncommitted
//
// The server work of each statement runs on a worker thread. Called on the application's
// thread, the run waits for it in an event loop (timers, queued calls and Cancel are served;
// input is not held back): a window that runs one sets ServerWork to wait behind its
// waiting frame (RunServerWork), as the compile dialog does. Called on another thread, the
// run works there directly. Cancel may come from any thread.

#include <QObject>
#include <QPointer>
#include <QString>

#include <atomic>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <vector>

namespace harlock {

class EFIBError;
class TFIBQuery;
class TFIBTransaction;
class TIFCompileBlobSequence;
class TIFCompileSequence;
class TIFCompileStatement;
class TIFCompressedBlobFile;
class TIFDatabase;
class TpFIBDatabase;

class TIFCompileRun : public QObject {
    Q_OBJECT
public:
    enum TRunMode {
        // The first failure (or Cancel) ends the run; the statements after it are left
        // unticked. Consecutive data rows run in one worker call.
        rmStopAtFailure,
        // Every ticked statement is tried, also after a failure; Cancel ends the run.
        rmTryAll
    };
    Q_ENUM(TRunMode)
    enum TStatementOutcome { soSucceeded, soFailed, soNotRun };
    Q_ENUM(TStatementOutcome)

    // What the run knows of one statement of its sequence.
    struct TStatementState {
        // Takes part in the next Execute.
        bool Ticked = true;
        // Ran in the last Execute, and failed there.
        bool Run = false;
        bool Failed = false;
        QString ErrorText;
        // Where the server's message points in the statement's text, lines and columns
        // from 0; -1 when it names no place.
        int32_t ErrorLine = -1;
        int32_t ErrorColumn = -1;
        // Its autogrants were appended (once per run object).
        bool GrantsAdded = false;
    };

    explicit TIFCompileRun(QObject* parent = nullptr);
    ~TIFCompileRun() override;

    // The model database: its metadata transaction parameters, autogrants and the copies of
    // array columns. Empties the sequence.
    void SetDatabase(TIFDatabase* database);
    // The attachment the transaction and the statements run on.
    void SetConnection(TpFIBDatabase* connection);
    TpFIBDatabase* Connection() const { return FConnection; }
    // Copies the caller's statements (the caller's stay as they are); all ticked.
    void SetSequence(TIFCompileSequence* sequence);

    TIFCompileBlobSequence* Sequence() const { return FSequence.get(); }
    // The statements that succeeded in the last Execute, in the order they ran.
    TIFCompileBlobSequence* Executed() const { return FExecuted.get(); }
    TFIBTransaction* Transaction() const { return FTransaction.get(); }
    int64_t Count() const;
    TStatementState State(int64_t index) const;
    void SetTicked(int64_t index, bool ticked);

    // Raises EQuietException when the start was cancelled.
    void StartTransaction();
    // Runs the ticked statements from the first (statements appended meanwhile, such as
    // autogrants, run too) in the transaction, started when it is not active. True when
    // every one that ran succeeded and no Cancel came. A statement's server error is its
    // result; any other exception ends the run and passes to the caller. False at once
    // while the run is running.
    bool Execute(TRunMode mode);
    // Asks the server to stop the running statement and ends the run after it (any thread).
    void Cancel();
    // False on a server error, which is then the last statement's (its state and text).
    bool Commit();
    void Rollback();

    bool IsRunning() const { return FRunning; }
    // The last Execute was cancelled.
    bool WasCancelled() const { return FCancelled; }

    // Where the server work of a statement, a commit or a rollback runs: work is to run on
    // a worker while this thread waits, cancel asks it to stop. False when the wait was
    // cancelled. Unset, the run waits without a window.
    std::function<bool(const std::function<void()>& work, const std::function<void()>& cancel)>
        ServerWork;

Q_SIGNALS:
    void started();
    void statementStarted(int64_t index);
    // One per statement of the sequence, in order, also for those left out (soNotRun).
    void statementFinished(int64_t index, harlock::TIFCompileRun::TStatementOutcome outcome,
                           const QString& errorText, int32_t errorLine, int32_t errorColumn);
    void finished(bool success, bool cancelled);

private:
    bool RunServerWork(const std::function<void()>& work, const std::function<void()>& cancel);
    // Asks the server to stop the attachment's call in progress (a transaction's start,
    // commit or rollback, a BLOB copy) and ends the run after it.
    void CancelCall();
    void ExecuteStatement(TIFCompileStatement* statement);
    void ExecuteOnServer(TIFCompileStatement* statement);
    // Runs the data rows [from, to) in one worker call until one fails (its error in
    // failure) or Cancel; answers the index of the first row not run successfully.
    int64_t ExecuteDataRows(int64_t from, int64_t to, std::exception_ptr& failure);
    bool ExecuteDataRow(TIFCompileStatement* statement, TFIBQuery& rows, QString& prepared);
    void ExecutePublished(TFIBQuery& query);
    void SetBlobFileName(const QString& name);
    void Succeeded(int64_t index);
    void Failed(int64_t index, const EFIBError& error);
    void NotRun(int64_t index, bool untick);
    // Records a server error on the statement and its state.
    void RecordError(int64_t index, const EFIBError& error);
    void AddAutoGrants(int64_t index);
    void SyncStates();

    std::unique_ptr<TIFCompileBlobSequence> FSequence;
    std::unique_ptr<TIFCompileBlobSequence> FExecuted;
    std::vector<TStatementState> FStates;
    QPointer<TIFDatabase> FDatabase;
    TpFIBDatabase* FConnection = nullptr;
    std::unique_ptr<TFIBTransaction> FTransaction;
    std::unique_ptr<TFIBQuery> FQuery;
    QString FBlobFileName;
    std::unique_ptr<TIFCompressedBlobFile> FBlobFile;
    bool FRunning = false;
    std::atomic<bool> FCancelled{false};
    std::atomic<bool> FCancelRequested{false};
    std::atomic<uint32_t> FRunningHandle{0};
};

} // namespace harlock
