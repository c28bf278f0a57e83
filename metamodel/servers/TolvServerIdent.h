#pragma once

#include "metamodel/servers/SSHFwd.h"
#include "platform/Thread.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibProtocol.h"

#include <ibase.h>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>

namespace harlock {

class TFIBClientLibrary;
class THostPingThread;

// Authentication kinds of a server; their value names are stored.
struct TServerIdentEnums {
    Q_GADGET
public:
    enum TIFAuthType : int { atNormal, atWin32, atMixed };
    Q_ENUM(TIFAuthType)
};
using TIFAuthType = TServerIdentEnums::TIFAuthType;
using enum TServerIdentEnums::TIFAuthType;

enum TServerPlatform : int { spUnknown, spLinux, spWindows };

// Server kinds read from version texts. The grid's summary kinds have an skNone
// too: this one is spelt server_kinds::skNone, so that a unit may see both.
namespace server_kinds {
constexpr uint8_t skNone = 0, skInterBase = 1, skFirebird = 2, skYaffil = 3;
}
using server_kinds::skFirebird;
using server_kinds::skInterBase;
using server_kinds::skYaffil;

// The last failure of an identification.
struct TConnectionError {
    uint8_t ApiError = 0;
    QString Message;
    int32_t SQLCode = -1;
    bool SSHFailure = false;
    bool OtherFailure = false;
    int32_t ErrorCode = -1;
};

// Raised by a host when its connection check fails.
class EPingException : public Exception {
public:
    EPingException() = default;
};

void ParseConnectionString(const QString& text, QString& host, QString& port, TProtocol& protocol,
                           QString& path);
QString ExtractDatabasePath(const QString& text);
QString BuildConnectionString(const QString& path, const QString& host, const QString& port,
                              bool quote, TProtocol protocol);

uint8_t GetServerKindFromName(const QString& versionText);
// The version as a number (2.5.0.26074 reads as 2.5026074); -1 when unreadable.
double ParseServerVersionNumber(const QString& versionText, uint8_t kind);
double ParseFirebirdVersionName(const QString& versionText);
// Whether the server is of a later release (major and first minor digit) than the client.
bool ServerMoreRecentThanClient(double serverVersion, double clientVersion);
TServerPlatform GetServerPlatform(const QString& versionText);

// A version as its numeric components ("LI-V3.0.11.33637" gives 3, 0, 11, 33637).
struct TServerVersion {
    QList<int> Parts;
    static TServerVersion FromText(const QString& versionText);
    static TServerVersion Of(std::initializer_list<int> parts);
    bool IsValid() const { return !Parts.isEmpty(); }
};
// Compares component by component (2.10 is above 2.9); missing components count as 0.
int CompareServerVersions(const TServerVersion& a, const TServerVersion& b);

// localhost (whole word, any case), ::1, any 127.x.x.x, this machine's own
// name or one of its addresses.
bool IsLocalHost(const QString& hostName);

void ClearPingResult(TConnectionError& error);
// 0 no error, 1 server not reached or login refused, 2 client library, 3 database file or object,
// 4 SSH, 5 other failure, 6 other server error.
int GetPingStatus(const TConnectionError& error);
void SetConnectionError(TConnectionError& error, const EFIBError& e);

// Connects to a server in a short-lived attachment and finds out how it can
// be reached and what it is.
class TIFServerIdent : public ISSHTunnel {
public:
    explicit TIFServerIdent(THostPingThread* ownerThread = nullptr);
    ~TIFServerIdent() override;
    TIFServerIdent(const TIFServerIdent&) = delete;
    TIFServerIdent& operator=(const TIFServerIdent&) = delete;

    TIFAuthType AuthType = atNormal;
    QString Host;
    QString Port = QStringLiteral("3050");
    TProtocol Protocol = TCP;
    bool TunnelRequested = false;
    QString DBName;
    QString ImplementationString;
    QString Root;
    QString ServerString;
    QString Login;
    QString Password;
    bool DatabaseAttached = false;
    QString ClientString;
    TConnectionError LastError;
    bool IsServiceAllowed = true;
    bool IsTCPAllowed = true;
    bool IsSecurityAllowed = false;
    bool DefaultLibrary = false;
    QString Target;
    bool TrustedAuthPossible = false;
    bool TunnelOpened = false;
    // Client libraries found by FindClientLibrary, best match first; none is
    // loaded until the user picks one.
    QStringList SuggestedLibraries;
    // Folders searched for client libraries besides the program's and the system's.
    QStringList LibraryFolders;

    QString LibraryName() const { return FLibraryName; }
    void SetLibraryName(const QString& name);
    void SetRoot(const QString& root) { Root = root; }
    TFIBClientLibrary* ClientLibrary() const { return FClientLibrary; }

    bool Identify(bool searchLibrary);
    bool CheckConnection(bool queryInfo);

    void Attach(bool searchLibrary);
    void Detach();
    enum TInfoItems { iiVersionOnly, iiFull };
    void QueryServerInfo(TInfoItems items);
    void FindClientLibrary();
    bool OpenTunnel();
    void CloseTunnel();

    uint8_t ServerKind() const { return GetServerKindFromName(ServerString); }
    double ServerVersion() const { return ParseServerVersionNumber(ServerString, ServerKind()); }
    uint8_t ClientKind() const { return GetServerKindFromName(ClientString); }
    double ClientVersion() const { return ParseServerVersionNumber(ClientString, ClientKind()); }
    bool IsLocalConnection() const;
    bool UsesProtocol4() const { return Protocol == Embedded; }
    bool HasError() const { return GetPingStatus(LastError) != 0; }
    bool Attached() const { return FHandle != 0; }

    // ISSHTunnel
    QString GetSSHLogin() const override { return SSHLogin; }
    void SetSSHLogin(const QString& v) override { SSHLogin = v; }
    QString GetSSHPassword() const override { return SSHPassword; }
    void SetSSHPassword(const QString& v) override { SSHPassword = v; }
    QString GetSSHHost() const override { return SSHHost; }
    void SetSSHHost(const QString& v) override { SSHHost = v; }
    int32_t GetSSHPort() const override { return SSHPort; }
    void SetSSHPort(int32_t v) override { SSHPort = v; }
    QString GetSSHKeyFile() const override { return SSHKeyFile; }
    void SetSSHKeyFile(const QString& v) override { SSHKeyFile = v; }
    QString GetSSHKeyPassphrase() const override { return SSHKeyPassphrase; }
    void SetSSHKeyPassphrase(const QString& v) override { SSHKeyPassphrase = v; }
    int32_t GetSSHLocalPort() const override { return SSHLocalPort; }
    void SetSSHLocalPort(int32_t v) override { SSHLocalPort = v; }
    bool GetTunnelInUse() const override { return TunnelRequested && Protocol == TCP; }
    void SetTunnelInUse(bool v) override { TunnelRequested = v; }
    bool GetSSHUseKeyFile() const override { return SSHUseKeyFile; }
    void SetSSHUseKeyFile(bool v) override { SSHUseKeyFile = v; }

    QString SSHHost, SSHKeyFile, SSHLogin, SSHKeyPassphrase, SSHPassword;
    int32_t SSHLocalPort = 0;
    int32_t SSHPort = 22;
    bool SSHUseKeyFile = false;
    THostPingThread* OwnerThread = nullptr;

private:
    QByteArray DatabaseBuffer() const;
    QByteArray ServiceBuffer() const;
    QString TargetFor(const QString& path) const;
    long AttachDatabase();
    long AttachService();
    long DetachDatabase();
    long DetachService();
    // The services manager when the login may use it, else the database; raises on failure.
    void AttachServer();
    [[noreturn]] void RaiseStatusError();
    void DetermineAccess();
    void TakeLibrary(bool useDefault);
    void RecordError(const std::exception_ptr& error);
    QString QueryServiceItem(uint8_t item);

    QString FLibraryName;
    TFIBClientLibrary* FClientLibrary = nullptr;
    FB_API_HANDLE FHandle = 0;
    bool FServiceAttached = false;
    ISC_STATUS FStatus[20] = {};
};

// Runs an identification or connection check in the background.
class THostPingThread : public TThread {
    Q_OBJECT
public:
    THostPingThread();
    ~THostPingThread() override;
    TIFServerIdent* Ident() { return FIdent.get(); }
    // 0 Identify(false), 1 Identify(true), 2 CheckConnection(false), 3 CheckConnection(true).
    uint8_t Mode = 3;
    bool Running() const { return FRunning.loadAcquire() != 0; }
    bool Succeeded() const { return FSucceeded; }

protected:
    void Execute() override;

private:
    std::unique_ptr<TIFServerIdent> FIdent;
    QAtomicInt FRunning;
    bool FSucceeded = false;
};

} // namespace harlock
