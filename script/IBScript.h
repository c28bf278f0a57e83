#pragma once

#include "sqlparse/script/BaseScript.h"
#include "sqlparse/script/InsertShape.h"

#include <ibase.h>

#include <QStringList>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <memory>
#include <thread>

namespace harlock {

class EFIBError;
class TFIBQuery;
class TpFIBDatabase;
class TFIBTransaction;
class TIFCompileStatement;
class TIFDatabaseStatement;
class TScriptRunDatabase;
class TScriptRunRepository;

enum TIBScriptOption : uint8_t {
    ibsoAutoDDL = 1 << 0,
    ibsoAutoCommitOpened = 1 << 1,
};
using TIBScriptOptions = uint8_t;

// A transaction open when a connection ends: empty name for the default one.
struct TScriptOpenTransaction {
    QString Name;
    TFIBTransaction* Transaction = nullptr;
};

// Executes the statements of an InterBase/Firebird script against the
// databases of a run's private repository (TScriptRunRepository). Runs in the
// batch thread; asks the GUI thread only through its callbacks, which the run
// makes through the thread's cancellable hand-over.
class TIBScript : public TBaseScript {
public:
    TIBScript();
    ~TIBScript() override;

    void SetDatabase(TScriptDatabase* database) override;
    void ResetState() override;
    void FinishRun(bool stopped) override;
    std::unique_ptr<TBaseParser> CreateParser() override;
    void ExecuteStatement(int64_t rangeEnd, int64_t rangeStart) override;
    TScriptDatabase* ConnectDatabase(TBaseStatement* statement, bool& created) override;
    void EndConnection(bool error) override;
    bool IsConnectStatement(int32_t kind) override;
    void CheckAllowed(TBaseStatement* statement) override;
    void Cancel() override;
    bool DeferStatement(TBaseStatement* statement, bool& stop) override;
    void FlushDeferred(bool& stop) override;
    void DropDeferred() override;

    TScriptRunDatabase* RunDatabase() const;
    TScriptRunRepository* RunRepository() const;
    // Used when no thread runs the script (tests without a repository thread).
    TScriptRunRepository* OwnRepository = nullptr;

    TIBScriptOptions AdvOptions = ibsoAutoDDL | ibsoAutoCommitOpened;
    // Literal INSERTs batched and statements without parameters executed at
    // once; off only for comparisons.
    bool FastPath = true;
    // Largest number of rows of one batch (the server allows 256 contexts per request).
    int MaxBatchRows = 256;
    // INPUT nesting limit.
    static constexpr int MaxInputDepth = 16;
    // A call is cancelled on the server only once it has run this long: the
    // server can lose the answer to a request whose cancel reaches it together
    // with the request, and the client then waits for ever. A shorter call ends
    // by itself and the run stops before the next one.
    static constexpr std::chrono::milliseconds MinCancelAge{50};

    // Called in the GUI thread when a connection ends with transactions open;
    // commit is to be set to true to commit them, false to roll them back.
    std::function<void(TIBScript* sender, const QList<TScriptOpenTransaction>& list,
                       bool errorOccurred, bool rollbackOnError, bool autoCommitOpened,
                       bool& commit)>
        OnEndTransactions;
    // Called in the GUI thread for CREATE DATABASE without USER and PASSWORD;
    // false cancels the statement.
    std::function<bool(TScriptRunDatabase* database, QString& login, QString& password)> OnAskLogin;
    // Called in the worker with a text for the result log (resolved INPUT files).
    std::function<void(const QString& text)> OnLogText;
    // Called in the worker after each commit of the run went through (hard or retaining, by
    // a statement, the automatic DDL commit or the end of a connection).
    std::function<void()> OnCommitted;

    // The file a run from a file reads: relative INPUT paths start at its folder.
    void SetScriptFile(const QString& file);

    const QString& CurrentTerminator() const { return FTerminator; }
    const QString& ScriptCharsetName() const { return FScriptCharset; }
    int32_t ScriptDialect() const { return FScriptDialect; }
    // Statements executed on the server by one call each (counting test hook); any
    // thread may read it while the run goes on.
    int64_t ServerCalls() const { return FServerCalls.load(std::memory_order_relaxed); }
    // Rows written by batches (statistics for tests and benches, any thread).
    int64_t BatchedRows() const { return FBatchedRows.load(std::memory_order_relaxed); }

private:
    struct THeld;

    TScriptRunDatabase* CurrentRunDatabase() const;
    void DispatchStatement();
    // The server ended a call because this run was cancelled.
    bool CancelledByUs(const EFIBError& error) const;
    void ReportCancel(bool& stop);
    void EnsureConnected();
    void StartIfNeeded(TFIBTransaction* transaction, bool named);
    TFIBTransaction* DefaultTransaction();
    TFIBTransaction* FindTransaction(const QString& name, bool raise);
    // A new transaction of that name on db, kept until its end.
    TFIBTransaction* AddNamedTransaction(const QString& name, TScriptRunDatabase* db);
    void RequireDatabase() const;
    void RunInMainThread(const std::function<void()>& call);
    // Sends the cancel of each call once it is old enough (see MinCancelAge).
    void CancelLoop();
    void StopCanceller();

    void GenericExecute(const QString& text);
    void ExecuteText(TFIBQuery& query, const QString& text, bool immediate);
    void DataStatement(TIFCompileStatement* statement);
    void TransactionStatement(TIFCompileStatement* statement);
    void DescribeStatement(TIFCompileStatement* statement);
    void UserStatement(TIFCompileStatement* statement);
    void CreateDatabaseStatement(TIFDatabaseStatement* statement);
    void AlterDatabaseStatement(TIFDatabaseStatement* statement);
    void DropDatabaseStatement(TIFDatabaseStatement* statement);
    void Reconnect();
    void InputStatement(TIFCompileStatement* statement);
    void RestorePreviousDatabase();
    QString StatementText(TBaseStatement* statement) const;
    // Executes a statement; under AutoDDL in a transaction of its own, committed at once.
    void ExecuteAutoDDL(const QString& text, bool immediate);
    // Seconds a change waits for a lock on its objects.
    static constexpr int DDLLockTimeout = 5;
    void SavepointStatement(TIFCompileStatement* statement);

    // Batches.
    TInsertShape* ShapeFor(const TLiteralInsert& insert);
    bool RunBlock(TInsertShape& shape, size_t from, size_t rows);
    void ResetShapes();
    void ReportHeld(THeld& held, bool failed);

    TIFDatabaseStatement* FStatementBeingConnected = nullptr;
    QString FScriptCharset;
    QString FTransactionName;
    bool FSwitched = false;
    int32_t FScriptDialect = 3;
    bool FEndError = false;
    TScriptRunDatabase* FPrevious = nullptr;
    std::unique_ptr<TFIBQuery> FQuery;
    std::vector<std::pair<QString, std::unique_ptr<TFIBTransaction>>> FNamed;
    QString FTerminator = QStringLiteral(";");
    // The statement whose call is under way, for Cancel from another thread; the
    // worker changes it, and frees nothing it names, only under FCallLock.
    class TCallMark;
    std::mutex FCallLock;
    TpFIBDatabase* FCallDatabase = nullptr;
    isc_stmt_handle FCallHandle = 0;
    // Which call is marked (counts up) and since when; the call last cancelled.
    uint64_t FCallSerial = 0;
    uint64_t FCancelledSerial = 0;
    std::chrono::steady_clock::time_point FCallStart;
    std::condition_variable FCallChanged;
    bool FCancelling = false;
    bool FCancellerStop = false;
    std::thread FCanceller;
    int FInputDepth = 0;
    QString FInputFolder;
    QStringList FInputStack;
    std::atomic<int64_t> FServerCalls{0};
    std::atomic<int64_t> FBatchedRows{0};

    TInsertShapes FShapes;
    TInsertShape* FHeldShape = nullptr;
    std::deque<THeld> FHeld;
};

} // namespace harlock
