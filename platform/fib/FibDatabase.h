#pragma once

#include "platform/fib/FibClientLibrary.h"
#include "platform/fib/FibSQLMonitor.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QRecursiveMutex>
#include <QString>
#include <QStringList>

#include <chrono>
#include <cstdint>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

#include <ibase.h>

class QTimer;

namespace harlock {

class TFIBTransaction;
class TFIBQuery;
class TFIBQueryCache;
class TFIBTableInfoCache;
class TFIBPerformance;

// What to do when the connection is lost.
enum TOnLostConnectAction : int {
    laTerminateApp = 0,
    laCloseConnect = 1,
    laIgnore = 2,
    laWaitRestore = 3,
};

// Builds a database parameter buffer from "name=value" lines.
class TFIBDpbBuilder {
public:
    // Raises EFIBClientError for an unknown name and for a non-empty value of a
    // parameter the client cannot pass (InterBase-only).
    static QByteArray Build(const QStringList& lines, int sqlDialect = 0);
};

// Per-table counts of the information items, keyed by relation id.
struct TFIBTableCounts {
    int RelationId = 0;
    int64_t ReadSeq = 0, ReadIdx = 0, Insert = 0, Update = 0, Delete = 0;
};

// One attachment to a database over the client library. ISC calls on the
// attachment, its transactions and statements are serialised by Lock(),
// except CancelOperation and event callbacks.
class TpFIBDatabase : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString LibraryName READ LibraryName WRITE SetLibraryName)
    Q_PROPERTY(QString DBName READ DBName WRITE SetDBName)
    Q_PROPERTY(int SQLDialect READ SQLDialect WRITE SetSQLDialect)
    Q_PROPERTY(QStringList DBParams READ DBParams WRITE SetDBParams)
    Q_PROPERTY(bool UseLoginPrompt READ UseLoginPrompt WRITE SetUseLoginPrompt)
    Q_PROPERTY(int SQLMonitorSupport READ SQLMonitorSupport WRITE SetSQLMonitorSupport)
    Q_PROPERTY(int WaitForRestoreConnect READ WaitForRestoreConnect WRITE SetWaitForRestoreConnect)
    Q_PROPERTY(QString Root READ Root WRITE SetRoot)
    Q_PROPERTY(bool Connected READ Connected WRITE SetConnected)
public:
    explicit TpFIBDatabase(QObject* owner = nullptr);
    ~TpFIBDatabase() override;

    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    const QString& LibraryName() const { return FLibraryName; }
    void SetLibraryName(const QString& name);
    const QString& DBName() const { return FDBName; }
    void SetDBName(const QString& name);
    int SQLDialect() const { return FSQLDialect; }
    void SetSQLDialect(int dialect);
    const QStringList& DBParams() const { return FDBParams; }
    void SetDBParams(const QStringList& params) { FDBParams = params; }
    bool UseLoginPrompt() const { return false; }
    void SetUseLoginPrompt(bool) {}
    int SQLMonitorSupport() const { return FSQLMonitorSupport; }
    void SetSQLMonitorSupport(int mode) { FSQLMonitorSupport = mode; }
    int WaitForRestoreConnect() const { return FWaitForRestoreConnect; }
    void SetWaitForRestoreConnect(int ms) { FWaitForRestoreConnect = ms; }
    const QString& Root() const { return FRoot; }
    void SetRoot(const QString& root) { FRoot = root; }

    // ConnectParams over DBParams.
    QString DBParamByName(const QString& name) const;
    void SetDBParamByName(const QString& name, const QString& value);
    QString UserName() const { return DBParamByName(QStringLiteral("user_name")); }
    QString Password() const { return DBParamByName(QStringLiteral("password")); }
    QString RoleName() const { return DBParamByName(QStringLiteral("sql_role_name")); }
    QString CharSet() const { return DBParamByName(QStringLiteral("lc_ctype")); }

    bool Connected() const { return FHandle != 0; }
    void SetConnected(bool value) { value ? Open() : Close(); }
    void Open();
    void Close();
    // Forced close: detaches ignoring errors and marks every handle dead.
    void ForceClose();
    // "CREATE DATABASE '<DBName>' " and the DBParams lines; stays attached.
    void CreateDatabase();
    void DropDatabase();
    // Runs a statement on the transaction, or on one of its own that is committed at once.
    void ExecuteImmediate(const QString& sql, TFIBTransaction* transaction = nullptr);
    // Changes with every data-definition statement this attachment runs (execute-immediate
    // texts included, whatever they are), with the end of the transaction that ran it, and
    // with each attach: what was read of the metadata under another value is stale. Values
    // are unique in the process, so no two attachments (nor a later one at the same address)
    // share one. Definitions changed by other programs are not seen.
    uint64_t DefinitionSerial() const { return FDefinitionSerial.load(std::memory_order_acquire); }
    void NoteDefinitionChange();
    // Counts the definition changes of every attachment of the program (not the attaches).
    static uint64_t ProgramDefinitionSerial();

    // Cancels the statement running on the attachment (any thread).
    void CancelOperation();
    static void CancelOperation(TFIBClientLibrary* client, isc_db_handle handle);
    // Every attachment of the process: cancels the call each one runs, or with
    // drop closes its connection from the client side (the server rolls back its
    // transactions; the waiting call fails as a lost connection). Any thread;
    // answers how many attachments it reached.
    static int CancelAllOperations(bool drop);
    // Closes this attachment's connection from the client side, also while a call
    // waits for a server that does not answer: the call fails as a lost connection
    // and the server rolls back what was pending. False without an attachment.
    bool DropConnection();
    // Asks the server to stop the statement's call, only while that call is the
    // one in progress on the attachment (any thread); false when nothing was sent.
    // With remember, a request that finds no call of the statement in progress
    // is kept: the statement's next call then ends at once with the server's
    // cancel error, never reaching the server (true: stopped or kept). A call younger
    // than MinCancelAge is cancelled once it has run that long (the caller waits): the
    // server can lose the answer to a request whose cancel reaches it together with the
    // request, and the client then waits for ever. When it ends before, the statement's
    // call then in progress (a select's fetch after its execute) is cancelled instead, or,
    // with remember and none running, the request is kept.
    bool CancelStatement(isc_stmt_handle statement, bool remember = false);
    static constexpr std::chrono::milliseconds MinCancelAge{50};
    // Drops a kept request of the statement (its run has ended).
    void WithdrawCancel(isc_stmt_handle statement);
    // The statement whose execute or fetch runs on the attachment (0 when none).
    isc_stmt_handle CallInProgress() const;
    // Marks a statement's call in progress for its lifetime; taken under Lock().
    // status is the call's, read as the mark goes. A cancel that reached the attachment
    // while the call ended is withdrawn from it, so it never stops another statement's
    // call; when it was asked with remember and the call ended without the cancel error,
    // it is kept for the statement's next call instead of being lost.
    class TCallInProgress {
    public:
        TCallInProgress(TpFIBDatabase& db, isc_stmt_handle statement, const ISC_STATUS* status);
        ~TCallInProgress();
        TCallInProgress(const TCallInProgress&) = delete;
        TCallInProgress& operator=(const TCallInProgress&) = delete;
        // A kept cancel request took this call: the status holds the server's
        // cancel error and the call is not to be made.
        bool Withheld(ISC_STATUS* status) const;

    private:
        TpFIBDatabase& FDB;
        isc_stmt_handle FStatement;
        const ISC_STATUS* FStatus;
        bool FWithheld = false;
    };

    isc_db_handle* Handle() { return &FHandle; }
    isc_db_handle HandleValue() const { return FHandle; }
    TFIBClientLibrary* Client();
    bool SendCancel(int kind);
    const TFIBClientEntries& api() { return Client()->api(); }
    QRecursiveMutex& Lock() { return FLock; }

    // The attachment's character set (lc_ctype, NONE when not given).
    QString AttachmentCharSet() const;
    int AttachmentCharsetId() const { return FCharsetId; }
    bool IsUnicodeConnect() const;

    // Information items.
    QByteArray DatabaseInfo(const QByteArray& items);
    int64_t InfoInteger(char item);
    // Several integer items in one request: item -> value (items the server did not answer
    // are left out).
    QHash<char, int64_t> InfoIntegers(const QByteArray& items);
    int ODSMajor() { return int(InfoInteger(isc_info_ods_version)); }
    int ODSMinor() { return int(InfoInteger(isc_info_ods_minor_version)); }
    QStringList Versions();
    QString Version();
    QString FirebirdVersion();
    QList<int> Implementation();
    QString DBFileName();
    QString DBSiteName();
    int PageSize() { return int(InfoInteger(isc_info_page_size)); }
    int64_t Allocation() { return InfoInteger(isc_info_allocation); }
    int64_t CurrentMemory() { return InfoInteger(isc_info_current_memory); }
    int64_t MaxMemory() { return InfoInteger(isc_info_max_memory); }
    int64_t Marks() { return InfoInteger(isc_info_marks); }
    int64_t Fetches() { return InfoInteger(isc_info_fetches); }
    int64_t Reads() { return InfoInteger(isc_info_reads); }
    int64_t Writes() { return InfoInteger(isc_info_writes); }
    int DBSQLDialect() { return int(InfoInteger(isc_info_db_sql_dialect)); }
    int SweepInterval() { return int(InfoInteger(isc_info_sweep_interval)); }
    bool ForcedWrites() { return InfoInteger(isc_info_forced_writes) != 0; }
    bool NoReserve() { return InfoInteger(isc_info_no_reserve) != 0; }
    bool ReadOnly() { return InfoInteger(isc_info_db_read_only) != 0; }
    int NumBuffers() { return int(InfoInteger(isc_info_num_buffers)); }
    QStringList UserNames();
    // Per-table counts of the attachment (read_seq, read_idx, insert, update, delete).
    QList<TFIBTableCounts> TableCounts();
    // The relation name of an id (read from RDB$RELATIONS, cached).
    QString RelationName(int relationId);

    // Lost connection.
    bool ConnectionLost() const { return FConnectionLost; }
    // While set, the connection waits for its restore: a call that fails raises the loss.
    void SetConnectionLost(bool value) { FConnectionLost = value; }
    bool SuppressErrors() const { return FSuppressErrors; }
    void SetSuppressErrors(bool value) { FSuppressErrors = value; }
    std::function<void(TpFIBDatabase& db, TOnLostConnectAction& action)> OnLostConnect;
    std::function<void(TpFIBDatabase& db, const EFIBError& error, TOnLostConnectAction& action)>
        OnErrorRestoreConnect;
    std::function<void(TpFIBDatabase& db)> AfterRestoreConnect;
    // The error that signalled the connection's loss since it was last attached (for handlers
    // that want its code); without a code when none was lost.
    const EFIBError& LostConnectError() const { return FLostConnectError; }
    // Raises that a transaction or statement of this database has no active transaction:
    // the connection's loss, where it was lost since its last attach, which ended it.
    [[noreturn]] void RaiseTransactionNotActive(const QObject* sender) const;
    void StopRestoreTimer();
    bool RestoreTimerActive() const;
    // Takes the attachment of other (opened with the same client, other left unconnected) in
    // place of its own, which is detached in a worker: no server round trip here. Its
    // statements and transactions start anew on the new one. False when other has none.
    bool AdoptAttachment(TpFIBDatabase& other);
    static bool IsLostConnectionCode(int ibErrorCode);

    // Checks a status vector of a call made for `sender`: on failure builds the
    // error, handles a lost connection, calls the error handler and raises
    // unless the error is swallowed. Returns true when the call failed.
    bool CheckStatus(const ISC_STATUS* status, QObject* sender = nullptr);
    // Raises a client-side error through the error handler.
    void RaiseClientError(QObject* sender, const EFIBError& error);
    // "<Owner>.<Name>:" of a component.
    static QString ErrorPrefix(const QObject* sender);

    // Whether the component reports to the monitor hook.
    bool IsMonitored() const;
    TFIBSQLMonitorHook* Monitor() const { return IsMonitored() ? MonitorHook() : nullptr; }

    TFIBQueryCache& QueryCache();
    TFIBTableInfoCache& TableInfoCache();
    TFIBPerformance& Performance();
    // Queries handed out by GetQueryForUse are created with this database.
    TFIBQuery* GetQueryForUse(TFIBTransaction* transaction, const QString& sql);
    void FreeQueryForUse(TFIBQuery* query);

    // Components bound to the database (their handles die with the attachment).
    void AddTransaction(TFIBTransaction* transaction);
    void RemoveTransaction(TFIBTransaction* transaction);
    void AddQuery(TFIBQuery* query);
    void RemoveQuery(TFIBQuery* query);

signals:
    void Connecting();
    void AfterConnect();
    void BeforeDisconnect();
    void AfterDisconnect();
    // After a lost connection came back.
    void Restored();

private:
    std::atomic<uint64_t> FDefinitionSerial;
    void Attach();
    void DetachHandlesDead();
    // Frees the statements and ends the transactions of a live attachment before it goes.
    void ReleaseBeforeDetach();
    void HandleLostConnection(const EFIBError& error);
    // Raises an error of the lost connection through the error handler.
    void RaiseLost(QObject* sender, const EFIBError& error);
    void StartRestoreTimer();
    // Each tick of the restore timer starts one attempt on a worker (a silent server keeps
    // it waiting, never the database's thread); FinishRestoreConnect takes its result there.
    void TryRestoreConnect();
    void FinishRestoreConnect();
    void AfterAttach();

    QString FLibraryName;
    QString FDBName;
    int FSQLDialect = 3;
    QStringList FDBParams;
    int FSQLMonitorSupport = msEnabled;
    int FWaitForRestoreConnect = 2000;
    QString FRoot;
    isc_db_handle FHandle = 0;
    int FCharsetId = 0;
    QRecursiveMutex FLock;
    mutable std::mutex FCallLock;
    isc_stmt_handle FCallStatement = 0;
    std::chrono::steady_clock::time_point FCallStart;
    uint64_t FCallSerial = 0;
    bool FCallCancelSent = false;
    bool FCallCancelKept = false;
    isc_stmt_handle FKeptCancel = 0;
    TFIBClientLibrary* FClient = nullptr;
    bool FConnectionLost = false;
    bool FSuppressErrors = false;
    bool FInLostHandling = false;
    QTimer* FRestoreTimer = nullptr;
    // Set while the lost attachment is waited for; a new attach ends the wait.
    std::atomic<bool> FWaitingRestore{false};
    struct TRestoreAttempt;
    std::shared_ptr<TRestoreAttempt> FRestore;
    EFIBError FLostConnectError;
    QList<TFIBTransaction*> FTransactions;
    QList<TFIBQuery*> FQueries;
    QMap<int, QString> FRelationNames;
    std::unique_ptr<TFIBQueryCache> FQueryCache;
    std::unique_ptr<TFIBTableInfoCache> FTableInfoCache;
    std::unique_ptr<TFIBPerformance> FPerformance;
};

using TFIBDatabase = TpFIBDatabase;

} // namespace harlock
