#pragma once

#include "metamodel/core/DBACoreServices.h"
#include "metamodel/servers/SSHFwd.h"
#include "platform/fib/FibServices.h"

#include <QString>
#include <QStringList>

#include <memory>

namespace harlock {

class TIFDatabase;
class TFIBServerProbe;
class TIFHost;
class TpFIBDatabase;

// Kinds of the messages a service operation emits.
enum TServiceMessageKind : int32_t {
    smStepDone = 0, // a finished step: status and one progress step
    smRunStep = 1,  // the run's own start and end messages
    smStatus = 2,   // status text only
    smError = 3,    // an error, logged and counted
    smDetail = 4,   // a line for the log only
};

// A failure of a service job.
class EServiceError : public Exception {
public:
    using Exception::Exception;
};

// The job was ended on request before it finished.
class EServiceStopped : public EServiceError {
public:
    using EServiceError::EServiceError;
};

// Splits text that arrives in pieces into whole lines; blank lines are dropped.
class TLineAssembler {
public:
    std::function<void(const QString& line)> OnLine;
    void Add(const QString& chunk);
    void Flush();

private:
    QString FPending;
};

// An operation that can run one of the server's console utilities.
class TProcessService : public TCoreService {
public:
    // The folder of the utilities, always with a trailing delimiter.
    QString BinDirectory() const;
    void SetBinDirectory(const QString& folder) { FBinDirectory = folder; }
    // Set when the job was ended on request.
    bool Stopped = false;

    // Whether the utility's exit code decides its outcome (otherwise any
    // error output is a failure).
    virtual bool ChecksExitCode() const { return false; }
    // The text reported with kind 0 after a successful job.
    virtual QString GetResultMessage() { return {}; }
    // The utility's arguments, one element each.
    virtual QStringList GetCommandLine() { return {}; }
    // The utility's file name.
    virtual QString GetUtilityName() const { return {}; }
    // The utility's file: the bin folder and the name (gstat is also found as fbstat).
    QString UtilityPath() const;
    virtual bool IsUtilityAvailable() const;
    virtual void RunUtility();

    void Execute() override { RunUtility(); }
    int32_t GetProgressRange() override { return 3; }

    // Fails with the scan's text when the complete output of a utility tells
    // of a failure; the texts are looked up through source.
    static void ScanUtilityOutput(const QString& output, const TCoreService& source);

protected:
    // Called before the utility starts and after it was stopped on request.
    virtual void BeforeUtilityStart() {}
    virtual void AfterUtilityStopped() {}
    // The message of a stopped job.
    QString StoppedText() const;
    [[noreturn]] void RaiseStopped();
    // Emits each line of text as a kind-4 message.
    void PostDetailLines(const QString& text);

private:
    QString FBinDirectory;
};

// An operation on a server: services API or local utility, tunnel, and the
// optional shutdown before and bring-online after the job.
class TIFBaseService : public TProcessService, public TSSHTunnelSettings {
public:
    // The tunnel's port is 22 until settings are copied.
    TIFBaseService() : TSSHTunnelSettings(22) {}
    ~TIFBaseService() override;
    TIFBaseService(const TIFBaseService&) = delete;
    TIFBaseService& operator=(const TIFBaseService&) = delete;

    bool BringOnlineAfter = false;
    bool ShutdownBefore = false;
    TShutdownMode ShutdownMode = smForced;
    int32_t ShutdownWait = 0;
    // With a local utility: work through the server's service manager.
    bool UseServiceManager = false;
    bool UseLocalUtility = false;

    bool Active() const { return FActive; }
    const QString& Title() const { return FTitle; }
    TIFHost* Host() const { return FHost; }
    const QString& LibraryName() const { return FLibraryName; }
    uint8_t Protocol() const { return FProtocol; }
    const QString& Root() const { return FRoot; }
    const QString& ServerName() const { return FServerName; }
    const QString& Port() const { return FPort; }

    virtual bool IsServiceRunning();
    virtual bool GetLoginPrompt() { return false; }
    virtual TFIBCustomService* GetServiceComponent() { return nullptr; }
    virtual QStringList GetParams() const { return FParams; }
    // The value of one parameter line ("user_name", "password", "sep" ...).
    QString ParamValue(const QString& name) const;
    // -user, -password and (withEncryption) -sep with their values.
    virtual QStringList BuildAuthArgs(bool withEncryption) const;
    virtual bool UsesLocalUtility() const;
    virtual void RunThroughServiceManager();
    virtual void StartService();
    virtual void SetActive(bool value);
    virtual void SetTitle(const QString& title);
    virtual void SetLibraryName(const QString& name);
    virtual void SetParams(const QStringList& lines);
    virtual void SetProtocol(uint8_t protocol);
    virtual void SetServerName(const QString& name);
    virtual void SetPort(const QString& port);
    virtual void SetRoot(const QString& root);

    void SetDatabase(TMetaDatabase* database) override;
    bool IsUtilityAvailable() const override;
    void DoBeforeExecute() override;
    void DoAfterExecute() override;
    void Execute() override;
    int32_t GetProgressRange() override;

    // Binds to a registered server instead of a database.
    void SetHost(TIFHost* host);
    // The server part of the service manager's connection string; a local
    // server that allows TCP is reached through 127.0.0.1.
    QString BuildServerName();
    // Applies that switch to the protocol and server name (on activation).
    void SwitchLocalToTCP();
    // The service manager's connection string ("host/port:service_mgr").
    QString ServiceManagerName();
    // A database path as a connection string of the bound server.
    QString HostConnectionString(const QString& path) const;
    // gbak's database and file arguments; first is the database for a backup
    // and the backup file for a restore.
    QStringList BuildFileArgs(const QString& first, const QString& second,
                              bool firstIsDatabase) const;
    // The bound server is this computer.
    bool IsLocalServer() const;
    // The bound server allows the services API.
    bool ServiceAllowed() const { return FServiceAllowed; }
    void SetServiceAllowed(bool value) { FServiceAllowed = value; }
    void SetTCPAllowed(bool value) { FTCPAllowed = value; }

    // ISSHTunnel: the settings copied from the bound host or database.
    bool GetTunnelInUse() const override { return FTunnelInUse; }
    void SetTunnelInUse(bool v) override { FTunnelInUse = v; }
    // Copies the tunnel settings (and the bin folder) from a host, a database
    // or another operation.
    void AssignTunnelSettings(const ISSHTunnel* source);

protected:
    // Reads the job's output through the component until it ends; a Stop
    // meanwhile goes to StopServiceJob.
    void ReadServiceOutput();
    // Ends the job on the server after a Stop; the default cannot and waits.
    virtual void StopServiceJob();
    // Waits for the service's end, reading its output, for at most ms.
    bool WaitForServiceEnd(int ms);
    // The text-notify handler: "ERROR:" lines are errors, others details.
    void HandleServiceLine(const QString& line);
    // Runs the nested configuration job (0 shutdown, 1 online); a failure raises.
    void RunNestedConfig(uint8_t operation);
    // The login of the parameter lines.
    QString LoginUser() const { return ParamValue(QStringLiteral("user_name")); }

    bool FActive = false;
    QStringList FParams;

private:
    void CopyTunnelSettings(const ISSHTunnel* source);
    void OpenTunnel();
    void CloseTunnel();

    bool FTunnelInUse = false;
    bool FTunnelOpened = false;
    QString FTunnelTargetHost, FTunnelTargetPort;
    QString FTitle;
    TIFHost* FHost = nullptr;
    QString FLibraryName;
    uint8_t FProtocol = TCP;
    QString FRoot;
    QString FServerName;
    QString FPort;
    bool FServiceAllowed = true;
    bool FTCPAllowed = true;
};

// An operation on one database of the server.
class TIFDBBasedService : public TIFBaseService {
public:
    ~TIFDBBasedService() override;
    const QString& DatabaseName() const { return FDatabaseName; }
    virtual void SetDatabaseName(const QString& name);
    void SetDatabase(TMetaDatabase* database) override;
    // The database as a connection string of the bound server.
    QString BuildDatabaseArg() const;
    // A probe that asks the database's server for an attachment of the operation's login
    // on a connection of its own (whether the server answers while a job's call waits).
    std::unique_ptr<TFIBServerProbe> ServerProbe() const;

protected:
    // Stop for a job that does not hold the database alone: a private
    // attachment notes the last attachment before the start and, on Stop,
    // deletes the job's attachment that appeared after it.
    void MarkBeforeStart();
    void StopServiceJob() override;
    // Deletes the attachments of the job (after the mark, the operation's login,
    // no remote process); the number deleted.
    int KillJobAttachments();
    // A private attachment to the database with the operation's login.
    std::unique_ptr<TpFIBDatabase> PrivateAttachment() const;
    // Whether StopServiceJob may end the job by deleting its attachment.
    virtual bool JobHoldsDatabaseShared() const { return true; }

    std::unique_ptr<TpFIBDatabase> FWatcher;
    int64_t FMark = -1;

private:
    QString FDatabaseName;
};

// Shutdown, bring online and the other settings of a database.
class TIFConfigService : public TIFDBBasedService {
public:
    enum TOperation : uint8_t {
        coShutdown = 0,
        coOnline = 1,
        coShadow = 2,
        coWriteMode = 3,
        coDialect = 4,
        coBuffers = 5,
        coAccessMode = 6,
        coReserve = 7,
        coSweepInterval = 8,
    };
    TIFConfigService();

    bool AsyncMode = false;
    bool ReserveSpace = false;
    bool ReadOnly = false;
    int32_t SQLDialect = 3;
    int32_t PageBuffers = 0;
    int32_t SweepInterval = 0;

    uint8_t Operation() const { return FOperation; }
    void SetOperation(uint8_t operation);
    void SetDatabase(TMetaDatabase* database) override;

    TFIBCustomService* GetServiceComponent() override { return FComponent.get(); }
    void StartService() override;
    QStringList GetCommandLine() override;
    QString GetUtilityName() const override { return QStringLiteral("gfix"); }
    void DoError(const Exception& error) override;

private:
    void UpdateTitle();
    std::unique_ptr<TpFIBConfigService> FComponent;
    uint8_t FOperation = coShutdown;
};

// Writes the failure of an operation to the SQL monitor (service category).
void WriteServiceFailureToMonitor(TIFBaseService* service, const Exception& error);
// Writes a line of an operation to the SQL monitor when one is installed.
void WriteServiceMonitorLine(const QString& text);
// Writes the failure of an operation, told by text, to the SQL monitor when one is installed.
void WriteServiceErrorToMonitor(const QString& text, const Exception& error);
// The parameter lines of a database's login: user, password and role (empty ones left out).
QStringList DatabaseParamLines(TMetaDatabase* database);

} // namespace harlock
