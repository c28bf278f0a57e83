#pragma once

#include "platform/fib/FibClientLibrary.h"
#include "platform/fib/FibProtocol.h"

#include <QByteArray>
#include <QIODevice>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

#include <ibase.h>

namespace harlock {


// Builds a service parameter buffer (version 2).
class TFIBSpbBuilder {
public:
    void AddByte(int tag) { FData.append(char(tag)); }
    void AddString(int tag, const QByteArray& value);      // 2-byte length
    void AddShortString(int tag, const QByteArray& value); // 1-byte length (attach items)
    void AddInteger(int tag, uint32_t value);              // 4 bytes, little-endian
    void AddByteValue(int tag, int value);                 // 1 byte
    const QByteArray& Data() const { return FData; }

private:
    QByteArray FData;
};

// Base of the service-manager components: attach and detach "service_mgr",
// start a service and read its output.
class TFIBCustomService : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
    Q_PROPERTY(QString ServerName READ ServerName WRITE SetServerName)
    Q_PROPERTY(int Protocol READ Protocol WRITE SetProtocol)
    Q_PROPERTY(QString LibraryName READ LibraryName WRITE SetLibraryName)
    Q_PROPERTY(QString Root READ Root WRITE SetRoot)
    Q_PROPERTY(QStringList Params READ Params WRITE SetParams)
    Q_PROPERTY(bool LoginPrompt READ LoginPrompt WRITE SetLoginPrompt)
    Q_PROPERTY(bool Active READ Active WRITE SetActive)
public:
    explicit TFIBCustomService(QObject* owner = nullptr);
    ~TFIBCustomService() override;

    QString Name() const { return objectName(); }
    void SetName(const QString& name) { setObjectName(name); }
    const QString& ServerName() const { return FServerName; }
    void SetServerName(const QString& name) { FServerName = name; }
    int Protocol() const { return FProtocol; }
    void SetProtocol(int protocol) { FProtocol = protocol; }
    const QString& LibraryName() const { return FLibraryName; }
    void SetLibraryName(const QString& name) { FLibraryName = name; }
    const QString& Root() const { return FRoot; }
    void SetRoot(const QString& root) { FRoot = root; }
    // "user_name=", "password=", "sql_role_name=", "sep=" lines.
    const QStringList& Params() const { return FParams; }
    void SetParams(const QStringList& params) { FParams = params; }
    bool LoginPrompt() const { return false; }
    void SetLoginPrompt(bool) {}
    bool Active() const { return FHandle != 0; }
    void SetActive(bool value) { value ? Attach() : Detach(); }
    const QString& Title() const { return FTitle; }
    void SetTitle(const QString& title) { FTitle = title; }

    void Attach();
    void Detach();
    // The connection string of the service manager for the protocol.
    QString ServiceName() const;
    // isc_info_svc_running.
    bool IsServiceRunning();
    // Answers true when the caller wants the read loop to give up.
    using TAbortQuestion = std::function<bool()>;
    // Reads the started job's output in blocks of up to 64 KB (the server waits
    // at most a second for each) until the job ends; lines are put together
    // across blocks and each goes to OnTextNotify. Between blocks, and every
    // 100 ms while the output has ended but the job still runs, aborted is
    // asked: on yes the loop returns false and the job may still run on the
    // server. Feeds StdinSource to the job when the server asks for input, and
    // only then: the server drops input it has not asked for.
    bool ReadOutput(const TAbortQuestion& aborted = {});
    // Data the job reads as its standard input (a restore from "stdin"); not owned.
    QIODevice* StdinSource = nullptr;
    // Bytes fed from StdinSource so far.
    qint64 StdinFed() const { return FStdinFed; }
    // Text that monitor records add after the service's own line.
    virtual QString SupplementaryText() const { return {}; }

    std::function<void(TFIBCustomService* sender, const QString& line)> OnTextNotify;

    TFIBClientLibrary* Client();
    isc_svc_handle* Handle() { return &FHandle; }

protected:
    void CheckActive();
    void Start(const QByteArray& request);
    // One query; returns the answer buffer.
    QByteArray Query(const QByteArray& items, int bufferSize = 16384);
    [[noreturn]] void RaiseStatus(const ISC_STATUS* status);
    void CheckStatus(const ISC_STATUS* status);

private:
    QString FServerName;
    int FProtocol = TCP;
    QString FLibraryName;
    QString FRoot;
    QStringList FParams;
    QString FTitle;
    isc_svc_handle FHandle = 0;
    TFIBClientLibrary* FClient = nullptr;
    qint64 FStdinFed = 0;
};

// A service that works on one database.
class TFIBDatabaseService : public TFIBCustomService {
    Q_OBJECT
    Q_PROPERTY(QString DatabaseName READ DatabaseName WRITE SetDatabaseName)
public:
    using TFIBCustomService::TFIBCustomService;
    const QString& DatabaseName() const { return FDatabaseName; }
    void SetDatabaseName(const QString& name) { FDatabaseName = name; }

private:
    QString FDatabaseName;
};

// One user of the security database.
struct TUserInfo {
    QString UserName;
    QString FirstName;
    QString MiddleName;
    QString LastName;
    int UserID = 0;
    int GroupID = 0;
    int Admin = 0;
};

class TpFIBSecurityService : public TFIBCustomService {
    Q_OBJECT
public:
    using TFIBCustomService::TFIBCustomService;

    QString UserName;
    QString FirstName;
    QString MiddleName;
    QString LastName;
    QString Password;
    int Admin = 0; // isc_spb_sec_admin
    // Passes the RDB$ADMIN role switch (Firebird 2.5 and later).
    bool UseAdminRole = true;

    void AddUser();
    void ModifyUser();
    void DeleteUser();
    // Reads UserName's record; false when there is no such user.
    bool DisplayUser(const QString& userName);
    QList<TUserInfo> DisplayUsers();
    const QList<TUserInfo>& UserInfo() const { return FUserInfo; }

private:
    void RunUserAction(int action, bool withDetails);
    QList<TUserInfo> ReadUsers(const QString& userName);
    QList<TUserInfo> FUserInfo;
};

// The option words of the services below: bit n stands for the option numbered n.
constexpr uint32_t OptionBit(int option)
{
    return 1u << option;
}

// Backup options.
enum TBackupOption : int {
    boIgnoreChecksums = 0,
    boIgnoreLimbo = 1,
    boMetadataOnly = 2,
    boNoGarbageCollection = 3,
    boOldMetadataDesc = 4,
    boNonTransportable = 5,
    boConvertExtTables = 6,
};

class TpFIBBackupService : public TFIBDatabaseService {
    Q_OBJECT
public:
    using TFIBDatabaseService::TFIBDatabaseService;
    QStringList BackupFile; // "file[=length]" lines
    uint32_t Options = 0;
    bool Verbose = false;
    // Starts the backup; returns once the server has the job (ReadOutput follows).
    void ServiceStart();
};

// Restore options.
enum TRestoreOption : int {
    roDeactivateIndexes = 0,
    roNoShadow = 1,
    roNoValidityCheck = 2,
    roOneRelationAtATime = 3,
    roReplace = 4,
    roCreateNewDB = 5,
    roUseAllSpace = 6,
    roValidationCheck = 7,
    roMetadataOnly = 8,
};

class TpFIBRestoreService : public TFIBCustomService {
    Q_OBJECT
public:
    using TFIBCustomService::TFIBCustomService;
    QStringList BackupFile;
    QStringList DatabaseName; // the first line is used
    uint32_t Options = 0;
    int PageSize = 0;
    bool Verbose = false;
    // Starts the restore; with StdinSource set the backup is read from it
    // instead of BackupFile. ReadOutput follows.
    void ServiceStart();
};

// A transaction in limbo, as the validation service lists it.
struct TLimboTransactionInfo {
    bool MultiDatabase = false;
    int64_t ID = 0;
    QString HostSite;
    QString RemoteSite;
    QString RemoteDatabasePath;
    int State = 0;  // isc_spb_tra_state_limbo, _commit, _rollback, _unknown
    int Advise = 0; // isc_spb_tra_advise_commit, _rollback, _unknown
};

// Validation options.
enum TValidateOption : int {
    voLimboTransactions = 0,
    voCheckDB = 1, // no update: check only
    voIgnoreChecksum = 2,
    voKillShadows = 3,
    voMendDB = 4,
    voSweepDB = 5,
    voValidateDB = 6,
    voValidateFull = 7,
};

// What becomes of the limbo transactions a validation lists.
enum TLimboGlobalAction : int {
    gaNone = 0,
    gaCommit = 1,
    gaRollback = 2,
    gaRecoverTwoPhase = 3,
};

class TpFIBValidationService : public TFIBDatabaseService {
    Q_OBJECT
public:
    using TFIBDatabaseService::TFIBDatabaseService;
    uint8_t Options = 0;
    // Applied to the limbo transactions that voLimboTransactions lists.
    TLimboGlobalAction GlobalAction = gaNone;
    // Starts the job (ReadOutput follows); a listing of limbo transactions with
    // its global action is done before it returns.
    void ServiceStart();
    // Lists the limbo transactions of the database.
    QList<TLimboTransactionInfo> FetchLimboTransactionInfo();
    // Applies GlobalAction to the listed limbo transactions.
    void FixLimboTransactionErrors();
    const QList<TLimboTransactionInfo>& LimboTransactions() const { return FLimbo; }

private:
    QList<TLimboTransactionInfo> FLimbo;
};

// Statistics options.
enum TStatOption : int {
    stoDataPages = 0,
    stoDbLog = 1,
    stoHeaderPages = 2,
    stoIndexPages = 3,
    stoSystemRelations = 4,
    stoRecordVersions = 5,
    stoStatTables = 6,
};

// How a shutdown treats the attachments and transactions.
enum TShutdownMode : uint8_t {
    smForced = 0,
    smDenyTransactions = 1,
    smDenyAttachments = 2,
};

class TpFIBStatisticalService : public TFIBDatabaseService {
    Q_OBJECT
public:
    using TFIBDatabaseService::TFIBDatabaseService;
    uint8_t Options = 0;
    // The tables that stoStatTables reports on.
    QStringList TableNames;
    // Starts the job (ReadOutput follows).
    void ServiceStart();
};

class TpFIBConfigService : public TFIBDatabaseService {
    Q_OBJECT
public:
    using TFIBDatabaseService::TFIBDatabaseService;
    void ShutdownDatabase(TShutdownMode mode, int waitSeconds);
    void BringDatabaseOnline();
    void ActivateShadow();
    void SetAsyncMode(bool value);
    void SetSQLDialect(int dialect);
    void SetPageBuffers(int buffers);
    void SetReadOnly(bool value);
    void SetReserveSpace(bool value);
    void SetSweepInterval(int interval);

private:
    void RunProperty(const std::function<void(TFIBSpbBuilder&)>& fill);
};

// Server information: version, implementation, security database, root.
class TpFIBServerProperties : public TFIBCustomService {
    Q_OBJECT
public:
    using TFIBCustomService::TFIBCustomService;
    QString ServerVersion;
    QString ServerImplementation;
    QString UserDatabasePath;
    QString ServerRoot;
    void Fetch();
};

} // namespace harlock
