#pragma once

#include "foundation/util/ADClasses.h"
#include "ibmodel/IBMetaItems.h"
#include "metamodel/core/MetaRepository.h"
#include "metamodel/servers/SSHFwd.h"
#include "metamodel/servers/TolvServerIdent.h"
#include "platform/fib/FibProtocol.h"
#include "platform/fib/FibServices.h"

#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace harlock {

class TIFDatabase;
class TIFHost;
class TIFRoles;
class TpFIBSecurityService;

// A user operation the host cannot run (Windows authentication).
class EIFUserError : public Exception {
public:
    using Exception::Exception;
};

// The message of every server-user operation on a host with Windows authentication.
QString WindowsAuthenticationMessage();

// What users and the security service share of a user account.
class TIFAbstractUser : public TIFMetaItem {
    Q_OBJECT
    Q_PROPERTY(QString FirstName READ GetFirstName WRITE SetFirstName)
    Q_PROPERTY(QByteArray MiddleName READ GetMiddleName WRITE SetMiddleName)
    Q_PROPERTY(QString LastName READ GetLastName WRITE SetLastName)
public:
    explicit TIFAbstractUser(TCollection* collection = nullptr) : TIFMetaItem(collection) {}

    QString GetFirstName() const { return FFirstName; }
    void SetFirstName(const QString& value);
    QByteArray GetMiddleName() const { return FMiddleName; }
    void SetMiddleName(const QByteArray& value);
    QString GetLastName() const { return FLastName; }
    void SetLastName(const QString& value);
    // Held only for the next create or alter; emptied by every load.
    QByteArray GetPassword() const { return FPassword; }
    void SetPassword(const QByteArray& value);

    void SetComment(const QString& text) override;
    bool IsCommentSupported() const override { return false; }
    bool IsRenamed() const override { return false; }
    void Invalidate() override;
    void LoadFrom(TMetaObject* source) override;

    // Role membership through the role's alteration script; the database's
    // roles are given by the caller.
    void GrantRole(const QByteArray& roleName, TIFRoles* roles);
    void RevokeRole(const QByteArray& roleName, TIFRoles* roles);

protected:
    // Refreshing or assigning: value changes record nothing.
    bool Settling() const { return IsUpdating() || AssignMode() != amNone; }
    void SetNamesDirect(const QString& first, const QByteArray& middle, const QString& last)
    {
        FFirstName = first;
        FMiddleName = middle;
        FLastName = last;
    }
    void ForgetPassword() { FPassword.clear(); }

private:
    QString FFirstName;
    QByteArray FMiddleName;
    QString FLastName;
    QByteArray FPassword;
};

// An account of a server's security database.
class TIFUser : public TIFAbstractUser {
    Q_OBJECT
    Q_PROPERTY(bool Admin READ GetAdmin WRITE SetAdmin)
public:
    explicit TIFUser(TCollection* collection = nullptr) : TIFAbstractUser(collection) {}

    bool GetAdmin() const { return FAdmin; }
    void SetAdmin(bool value);
    bool IsDirectoryUser() const { return FDirectoryUser; }
    TIFHost* GetHost() const;

    void LoadFrom(TMetaObject* source) override;
    void DoRefresh() override;
    // Applies the pending creation, alteration or drop through the services API.
    void Commit() override;
    // Commit with the server call handed to run, which may run it in a worker: the call is
    // set up here, attaches a service (or the security database) of its own and uses
    // nothing of the user or the host, so it may outlive both. When run answers false (the
    // call left to end by itself) the pending change is dropped as after a failure and
    // false is answered.
    bool CommitThrough(const std::function<bool(const std::function<void()>& call)>& run);
    void Rollback() override { GetCompileSequence()->Clear(); }
    // Takes a user record of the security service.
    void LoadFromUserInfo(const TUserInfo& info);
    // Takes a row of the security database's USERS table (user_name, sys_user_name,
    // group_name, first_name, middle_name, last_name, comment).
    void LoadFromUsersRow(const QStringList& row);
    // A user of the directory, "DOMAIN\ACCOUNT".
    void LoadFromDirectory(const QString& domain, const TADUser& account);

    // Statements on the security database's USERS table; values stand between
    // single quotes and the password is stored as the table's hash.
    void GetCreateSQL(QString& text) override;
    void GetAlterSQL(QString& text) override;
    void GetDropSQLFor(const QByteArray& name, QString& text) override;

private:
    bool UsesSecurityDatabase() const;
    bool FAdmin = false;
    bool FDirectoryUser = false;
};

// What one read of a host's users brought, apart from any collection.
struct TIFUsersRead {
    bool FromSecurityDatabase = false;
    QList<QStringList> Rows;
    QList<TUserInfo> Infos;
};

// The users of one host, read through the services API.
class TIFUsers : public TIFTypedItemsCollection<TIFUser> {
    Q_OBJECT
public:
    explicit TIFUsers(QObject* owner) : TIFTypedItemsCollection(owner) {}

    TIFUser* FindByName(const QByteArray& name);
    TIFUser* InsertAt(int32_t index);
    TIFAuthType AuthType() const { return FAuthType; }
    void SetAuthType(TIFAuthType type) { FAuthType = type; }
    TIFHost* GetHost() const;

    void DoRefresh() override { LoadUsers(false); }
    void DoRefreshNames() override { LoadUsers(true); }
    // A read of the connected host's users, set up here on the host's thread: it attaches
    // a service (or the security database) of its own and needs neither the host nor the
    // collection, so a worker may run it and it may outlive both.
    std::function<TIFUsersRead()> DetachedReader() const;
    // The users of such a read, taken as a refresh reads them.
    void TakeRead(TIFUsersRead read);

    // Where the domain's users are looked up with mixed authentication: the
    // search runs only when both the directory URL and the domain are known
    // (the domain defaults to the workstation's).
    TADSearchSettings DirectorySettings;
    QString DirectoryDomain;

private:
    void LoadUsers(bool namesOnly);
    void LoadFromSecurityDatabase(bool namesOnly);
    void LoadFromServices(bool namesOnly);
    void TakeSecurityRows(const QList<QStringList>& rows);
    void TakeServiceUsers(const QList<TUserInfo>& users, bool namesOnly);
    void AddDirectoryUsers();
    TIFAuthType FAuthType = atNormal;
    std::optional<TIFUsersRead> FTakenRead;
};

// A user of an InterBase database with embedded user authentication (RDB$USERS).
class TIFEmbeddedUser : public TIFAbstractUser {
    Q_OBJECT
    Q_PROPERTY(bool Active READ GetActive WRITE SetActive)
    Q_PROPERTY(QByteArray DefaultRole READ GetDefaultRole WRITE SetDefaultRole)
    Q_PROPERTY(QString SystemUserName READ GetSystemUserName WRITE SetSystemUserName)
    Q_PROPERTY(QString GroupName READ GetGroupName WRITE SetGroupName)
    Q_PROPERTY(int UID READ GetUID WRITE SetUID)
    Q_PROPERTY(int GID READ GetGID WRITE SetGID)
public:
    static constexpr int sCreatingEmbUser = 139;
    static constexpr int sAlteringEmbUser = 140;

    explicit TIFEmbeddedUser(TCollection* collection = nullptr) : TIFAbstractUser(collection) {}

    bool GetActive() const { return FActive; }
    void SetActive(bool value);
    QByteArray GetDefaultRole() const { return FDefaultRole; }
    void SetDefaultRole(const QByteArray& value);
    QString GetSystemUserName() const { return FSystemUserName; }
    void SetSystemUserName(const QString& value);
    QString GetGroupName() const { return FGroupName; }
    void SetGroupName(const QString& value);
    int GetUID() const { return FUID; }
    void SetUID(int value);
    int GetGID() const { return FGID; }
    void SetGID(int value);
    // RDB$USER_PRIVILEGE = 1.
    bool IsPrivileged() const { return FPrivileged; }

    void Invalidate() override;
    void LoadFrom(TMetaObject* source) override;
    TIFMetaItem* LoadFromQuery(TFIBQuery& query, int mode) override;
    // The script text shows a held password as asterisks; the queued statement
    // carries it as the server expects.
    void GetCreateSQL(QString& text) override;
    void GetAlterSQL(QString& text) override;
    void GetDropSQLFor(const QByteArray& name, QString& text) override;
    // The SET clauses of CREATE USER and ALTER USER.
    QString ClauseList(bool maskPassword) const;

private:
    void Changed();
    bool FActive = true;
    QByteArray FDefaultRole;
    QString FSystemUserName, FGroupName;
    int FUID = -1, FGID = -1;
    bool FPrivileged = false;
};

// The embedded users of one database.
class TIFEmbeddedUsers : public TIFTypedItemsCollection<TIFEmbeddedUser> {
    Q_OBJECT
public:
    explicit TIFEmbeddedUsers(QObject* owner) : TIFTypedItemsCollection(owner) {}
    // Only databases with embedded user authentication have them.
    void DoRefresh() override;
    void DoRefreshNames() override;
    void GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                         TRefreshRequest& request) override;
    TIFMetaItem* CreateItemFromQuery(TFIBQuery& query, int mode) override;
};

// A registered InterBase/Firebird server.
class TIFHost : public TMetaHost, public TSSHTunnelSettings {
    Q_OBJECT
    Q_PROPERTY(bool AutoConnect MEMBER AutoConnect)
    Q_PROPERTY(QString BinDirectory MEMBER BinDirectory)
    Q_PROPERTY(bool ConnectWithDatabase MEMBER ConnectWithDatabase)
    Q_PROPERTY(bool LoginPrompt MEMBER LoginPrompt)
    Q_PROPERTY(bool LibraryWarnings READ GetLibraryWarnings WRITE SetLibraryWarnings)
    Q_PROPERTY(harlock::TMetaEnums::TDBConnectionType ConnectionType READ GetConnectionType WRITE
                   SetConnectionType)
    Q_PROPERTY(QString DBName READ GetDBName WRITE SetDBName)
    Q_PROPERTY(QString Login READ GetLogin WRITE SetLogin)
    Q_PROPERTY(bool StorePasswords MEMBER StorePasswords)
    Q_PROPERTY(QByteArray EncryptedPassword READ GetEncryptedPassword WRITE SetEncryptedPassword)
    Q_PROPERTY(QString LibraryName READ GetLibraryName WRITE SetLibraryName)
    Q_PROPERTY(harlock::TFibEnums::TProtocol Protocol READ GetProtocol WRITE SetProtocol)
    Q_PROPERTY(QString Role READ GetRole WRITE SetRole)
    Q_PROPERTY(QByteArray Port READ GetPort WRITE SetPort)
    Q_PROPERTY(harlock::TServerIdentEnums::TIFAuthType AuthType READ GetAuthType WRITE SetAuthType)
    Q_PROPERTY(QString ClientString READ GetClientString WRITE SetClientString)
    Q_PROPERTY(QString Root READ GetRoot WRITE SetRoot)
    Q_PROPERTY(QString SSHLogin READ GetSSHLogin WRITE SetSSHLogin)
    Q_PROPERTY(bool SSHLoginPrompt MEMBER SSHLoginPrompt)
    Q_PROPERTY(int SSHPort READ GetSSHPort WRITE SetSSHPort)
    Q_PROPERTY(QString SSHHost READ GetSSHHost WRITE SetSSHHost)
    Q_PROPERTY(QString SSHKeyFile READ GetSSHKeyFile WRITE SetSSHKeyFile)
    Q_PROPERTY(bool SSHUseKeyFile READ GetSSHUseKeyFile WRITE SetSSHUseKeyFile)
    Q_PROPERTY(QByteArray EncryptedSSHPassword READ GetEncryptedSSHPassword WRITE
                   SetEncryptedSSHPassword)
    Q_PROPERTY(bool IsSecurityAllowed READ GetIsSecurityAllowed WRITE SetIsSecurityAllowed)
    Q_PROPERTY(bool IsServiceAllowed READ GetIsServiceAllowed WRITE SetIsServiceAllowed)
    Q_PROPERTY(bool IsTCPAllowed READ GetIsTCPAllowed WRITE SetIsTCPAllowed)
    Q_PROPERTY(QString ServerString READ GetServerString WRITE SetServerString)
public:
    explicit TIFHost(TCollection* collection = nullptr);
    ~TIFHost() override;

    bool AutoConnect = false;
    QString BinDirectory;
    bool ConnectWithDatabase = false;
    bool LoginPrompt = false;
    bool StorePasswords = false;
    bool SSHLoginPrompt = false;
    // On from creation: the client-library warning is given only where the
    // explorer turns it off around a connection it starts.
    bool WarningMute = true;

    void SetName(const QByteArray& name) override;
    void SetPort(const QByteArray& text) override;
    bool GetLibraryWarnings() const { return FLibraryWarnings && !WarningMute; }
    void SetLibraryWarnings(bool value) { FLibraryWarnings = value; }
    QString GetDBName() const { return FDBName; }
    void SetDBName(const QString& value);
    QString GetLogin() const { return FLogin; }
    void SetLogin(const QString& value);
    QString GetPassword() const { return FPassword; }
    void SetPassword(const QString& value) { FPassword = value; }
    // Empty unless passwords are stored.
    QByteArray GetEncryptedPassword() const;
    void SetEncryptedPassword(const QByteArray& value);
    QString GetLibraryName() const { return FLibraryName; }
    void SetLibraryName(const QString& value);
    TProtocol GetProtocol() const { return FProtocol; }
    void SetProtocol(TProtocol value) { FProtocol = value; }
    QString GetRole() const { return FRole; }
    void SetRole(const QString& value);
    TIFAuthType GetAuthType() const { return FAuthType; }
    void SetAuthType(TIFAuthType value);
    QString GetClientString() { return IdentifiedText(FClientString); }
    void SetClientString(const QString& value) { FClientString = value; }
    QString GetRoot() { return IdentifiedText(FRoot); }
    void SetRoot(const QString& value);
    QString GetServerString() { return IdentifiedText(FServerString); }
    void SetServerString(const QString& value) { FServerString = value; }
    bool GetIsSecurityAllowed();
    void SetIsSecurityAllowed(bool value) { FIsSecurityAllowed = value; }
    bool GetIsServiceAllowed();
    void SetIsServiceAllowed(bool value) { FIsServiceAllowed = value; }
    bool GetIsTCPAllowed();
    void SetIsTCPAllowed(bool value) { FIsTCPAllowed = value; }
    QByteArray GetEncryptedSSHPassword() const;
    void SetEncryptedSSHPassword(const QByteArray& value);
    // Passwords read while the repository loaded.
    void AfterLoad() override;
    // Every stored setting of another TIFHost and its passwords; asks no server.
    void AssignSettings(TMetaHost* source) override;

    // ISSHTunnel: an unset host is this computer, an unset port 22; in use with the SSH
    // connection type.
    QString GetSSHHost() const override
    {
        return FSSHHost.isEmpty() ? QStringLiteral("localhost") : FSSHHost;
    }
    int32_t GetSSHPort() const override { return FSSHPort == 0 ? 22 : FSSHPort; }
    bool GetTunnelInUse() const override { return IsSSHConnection(); }
    void SetTunnelInUse(bool value) override { SetUseSSH(value); }
    bool IsSSHConnection() const { return GetConnectionType() == dbctSSH; }
    void SetUseSSH(bool value);

    // Server facts (identifying the server first when needed).
    int GetServerKind() { return GetServerKindFromName(GetServerString()); }
    double GetServerVersion();
    TServerPlatform GetServerPlatform() { return harlock::GetServerPlatform(GetServerString()); }
    QString GetServerImplementation() const { return FImplementation; }
    int GetClientKind() { return GetServerKindFromName(GetClientString()); }
    double GetClientVersion();
    bool IsFirebird2OrLater() { return IsKind(skFirebird, 2.0); }
    bool IsFirebird21OrLater() { return IsKind(skFirebird, 2.1); }
    bool IsFirebird25OrLater() { return IsKind(skFirebird, 2.5); }
    bool IsInterBase65OrLater() { return IsKind(skInterBase, 6.5); }
    bool IsInterBase75OrLater() { return IsKind(skInterBase, 7.5); }
    bool IsInterBase11OrLater() { return IsKind(skInterBase, 11.0); }
    bool SupportsServices();
    bool IsLocalServer() const;
    bool IsEmbedded() const { return FProtocol == Embedded; }
    bool IsLoginPromptNeeded() const;
    bool IsLoginRequired() const;

    // Identification: 0 the server check, 2 the client library only, 3 the
    // library and the server version through the services API.
    void Identify(int mode);
    bool IsIdentified() const;
    void StartPing();
    bool IsPinging() const;
    // Waits for a running ping (tests and shutdown).
    void WaitForPing();
    const TConnectionError& LastError() const { return FLastError; }
    bool HasConnectionError() const override;

    // The security service set up for this host: address, library, root and login (the
    // login this thread lends to the host, where it lends one).
    void ConfigureSecurityService(TpFIBSecurityService& service);
    TpFIBSecurityService* SecurityService() const { return FSecurityService.get(); }
    bool GetConnected() const override;
    void SetConnected(bool value) override;
    // The GUI part of a connect: the login prompt (false when cancelled) and the
    // client-library warning.
    bool PrepareConnect();
    // Attaches the security service without asking anything (a worker may run it); a
    // failure is kept as the host's last error, a success clears it.
    void AttachPrepared();
    void Connect() { SetConnected(true); }
    void Disconnect() { SetConnected(false); }
    TIFUsers* Users() const { return FUsers; }
    TIFCompileSequence* CompileSequence() const { return FCompileSequence.get(); }
    void DoRefresh() override;
    void Rollback() override;

private:
    bool IsKind(int kind, double version);
    QString IdentifiedText(const QString& value);
    void ResetCache();
    void FillIdent(TIFServerIdent& ident, bool full);
    void TakeIdent(const TIFServerIdent& ident);
    void StopPing();
    void PingFinished(TThread* thread);

    std::unique_ptr<TIFCompileSequence> FCompileSequence;
    TIFUsers* FUsers = nullptr;
    std::unique_ptr<TpFIBSecurityService> FSecurityService;
    bool FLibraryWarnings = true;
    QString FDBName, FLogin, FPassword, FRole, FRoot;
    QString FLibraryName = QStringLiteral("libfbclient.so.2");
    TProtocol FProtocol = TCP;
    TIFAuthType FAuthType = atNormal;
    QString FClientString, FServerString, FImplementation;
    bool FIsSecurityAllowed = false;
    bool FIsServiceAllowed = true;
    bool FIsTCPAllowed = true;
    QByteArray FPendingPassword, FPendingSSHPassword;
    bool FHasPendingPassword = false, FHasPendingSSHPassword = false;
    TConnectionError FLastError;
    THostPingThread* FPingThread = nullptr;
    bool FPingFinished = true;
};

// A login lent, for the life of the scope and on this thread only, to the reads of a host
// that is not connected (its users): they attach a private service or security database
// with it and leave the host, which the GUI thread shows, as it is.
class TIFHostLentLogin {
public:
    TIFHostLentLogin(const TIFHost* host, QString login, QString password);
    ~TIFHostLentLogin();
    TIFHostLentLogin(const TIFHostLentLogin&) = delete;
    TIFHostLentLogin& operator=(const TIFHostLentLogin&) = delete;
    // The innermost login this thread lends to the host, or null.
    static const TIFHostLentLogin* For(const TIFHost* host);

    const QString Login, Password;

private:
    const TIFHost* FHost;
    const TIFHostLentLogin* FOuter;
};

// Turns a host's client-library warning mute off for the life of the scope
// (the explorer's connect commands), and on again at every exit.
class TIFHostWarningScope {
public:
    explicit TIFHostWarningScope(TIFHost* host);
    ~TIFHostWarningScope();
    TIFHostWarningScope(const TIFHostWarningScope&) = delete;
    TIFHostWarningScope& operator=(const TIFHostWarningScope&) = delete;

private:
    QPointer<TIFHost> FHost;
};

// The explorer's host connect: warnings unmuted; a failure's message goes to
// showError and the host is disconnected. True when connected.
bool ConnectHostFromExplorer(TIFHost* host, const std::function<void(const QString&)>& showError);
// The explorer's database connect: the mute of the database's host (the given
// one, else its registered host) is off while the database connects.
bool ConnectDatabaseFromExplorer(TIFDatabase* database, TIFHost* host = nullptr);
// The registered host of the repository that a database's address names, or none.
TIFHost* FindDatabaseHost(TIFDatabase* database);
// Gives the client-library warning of the database's host when its warnings are
// on and the warning hook is installed (a database's connect calls it).
void GiveDatabaseLibraryWarning(TIFDatabase* database);

class TIFRole;

// The GRANT and REVOKE statements that take the role's members from those last read to
// those recorded, names quoted for the role's database.
QStringList RoleMembershipStatements(TIFRole* role);
// Runs each statement in a transaction of its own on the database's attachment; false when
// there is none to run. The first failure is raised.
bool ExecuteRoleStatements(TIFDatabase* database, const QStringList& statements);

// The registered hosts of a repository.
class TIFHosts : public TMetaHosts {
    Q_OBJECT
public:
    explicit TIFHosts(QObject* owner) : TMetaHosts(owner, MetaItemClassOf<TIFHost>()) {}
    TIFHost* Add() { return static_cast<TIFHost*>(TMetaHosts::Add()); }
    TIFHost* GetItem(int32_t index) const override
    {
        return static_cast<TIFHost*>(TMetaHosts::GetItem(index));
    }
    TIFHost* FindHost(const QByteArray& name, const QByteArray& port,
                      TDBConnectionType connectionType);
};

// The InterBase/Firebird database lister of the host windows: the server
// offers no database list, so nothing is listed, no address is tried and the
// login needs no question.
class TIBHost : public THost {
public:
    TCollection* CreateDatabaseList() override { return nullptr; }
    bool ListsWithoutAddress() override { return true; }
    void AbstractHook() override {}
    void SetAddress(const QByteArray&) override {}
    QByteArray GetAddress() const override { return {}; }
    bool Login() override { return true; }
    void ClearDatabaseList() override {}
    void FillDatabaseList(QStringList&) override {}
};

} // namespace harlock
