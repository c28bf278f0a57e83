#include "ibmodel/IBHostMeta.h"

#include "foundation/crypto/PasswordCipher.h"
#include "foundation/util/StringHelpers.h"
#include "foundation/util/TolvCommonFunx.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBServerHelpers.h"
#include "ibmodel/IBSmallObjects.h"
#include "platform/fib/FibServices.h"

namespace harlock {

namespace {



} // namespace

// ---- TIFAbstractUser

void TIFAbstractUser::SetFirstName(const QString& value)
{
    if (value == FFirstName)
        return;
    FFirstName = value;
    if (!Settling())
        AddModification(mkAltered);
}

void TIFAbstractUser::SetMiddleName(const QByteArray& value)
{
    if (value == FMiddleName)
        return;
    FMiddleName = value;
    if (!Settling())
        AddModification(mkAltered);
}

void TIFAbstractUser::SetLastName(const QString& value)
{
    if (value == FLastName)
        return;
    FLastName = value;
    if (!Settling())
        AddModification(mkAltered);
}

void TIFAbstractUser::SetPassword(const QByteArray& value)
{
    if (value == FPassword)
        return;
    FPassword = value;
    if (!Settling())
        AddModification(mkAltered);
}

void TIFAbstractUser::SetComment(const QString& text)
{
    if (text == GetCommentText())
        return;
    SetCommentDirect(text);
    if (!Settling())
        AddModification(mkAltered);
}

void TIFAbstractUser::Invalidate()
{
    TIFMetaItem::Invalidate();
    FPassword.clear();
}

void TIFAbstractUser::LoadFrom(TMetaObject* source)
{
    if (auto* user = qobject_cast<TIFAbstractUser*>(source)) {
        if (IsAssigningChanged()) {
            SetPassword(user->FPassword);
            SetFirstName(user->FFirstName);
            SetMiddleName(user->FMiddleName);
            SetLastName(user->FLastName);
        } else {
            FPassword = user->FPassword;
            SetNamesDirect(user->FFirstName, user->FMiddleName, user->FLastName);
        }
    }
    TIFMetaItem::LoadFrom(source);
}

void TIFAbstractUser::GrantRole(const QByteArray& roleName, TIFRoles* roles)
{
    TIFRole* role = roles ? roles->FindByName(roleName) : nullptr;
    if (!role)
        return;
    role->ClearModifications(true);
    QStringList members = role->GetRoleMembers();
    members.append(QString::fromUtf8(GetName()));
    role->SetRoleMembers(members);
}

void TIFAbstractUser::RevokeRole(const QByteArray& roleName, TIFRoles* roles)
{
    TIFRole* role = roles ? roles->FindByName(roleName) : nullptr;
    if (!role)
        return;
    QStringList members = role->GetRoleMembers();
    const int index = members.indexOf(QString::fromUtf8(GetName()));
    if (index < 0)
        return;
    role->ClearModifications(true);
    members.removeAt(index);
    role->SetRoleMembers(members);
}

// ---- TIFUser

TIFHost* TIFUser::GetHost() const
{
    auto* users = qobject_cast<TIFUsers*>(GetCollection());
    return users ? users->GetHost() : nullptr;
}

void TIFUser::SetAdmin(bool value)
{
    if (value == FAdmin)
        return;
    FAdmin = value;
    if (!Settling())
        AddModification(mkAltered);
}

void TIFUser::LoadFrom(TMetaObject* source)
{
    if (auto* user = qobject_cast<TIFUser*>(source)) {
        if (IsAssigningChanged())
            SetAdmin(user->FAdmin);
        else
            FAdmin = user->FAdmin;
    }
    TIFAbstractUser::LoadFrom(source);
}

void TIFUser::LoadFromUserInfo(const TUserInfo& info)
{
    SetNamesDirect(info.FirstName.trimmed(), info.MiddleName.trimmed().toUtf8(),
                   info.LastName.trimmed());
    FAdmin = info.Admin > 0;
    FDirectoryUser = false;
    SetCommentDirect(QString());
    ForgetPassword();
    ClearModifications(false);
}

void TIFUser::DoRefresh()
{
    TIFHost* host = GetHost();
    if (!host || host->IsEmbedded())
        return;
    TpFIBSecurityService service;
    host->ConfigureSecurityService(service);
    service.Attach();
    bool found = false;
    try {
        found = service.DisplayUser(QString::fromUtf8(GetName()));
        if (found) {
            TUserInfo info;
            info.UserName = service.UserName;
            info.FirstName = service.FirstName;
            info.MiddleName = service.MiddleName;
            info.LastName = service.LastName;
            info.Admin = service.Admin;
            LoadFromUserInfo(info);
        }
    } catch (...) {
        service.Detach();
        throw;
    }
    service.Detach();
    if (!found)
        throw ENoItem(CommonLocalizeFormat(QStringLiteral("sItemNotFound"),
                                           QStringLiteral("Item '%s' is not found in collection."),
                                           {QString::fromUtf8(GetName())}));
}

void TIFUser::Commit()
{
    TIFHost* host = GetHost();
    if (!host) {
        TIFMetaItem::Commit();
        return;
    }
    auto service = std::make_unique<TpFIBSecurityService>();
    host->ConfigureSecurityService(*service);
    service->UseAdminRole =
        host->IsFirebird25OrLater() && !host->IsEmbedded() && host->GetAuthType() != atNormal;
    try {
        service->Attach();
        service->UserName = QString::fromUtf8(GetName());
        auto setValues = [&] {
            service->FirstName = GetFirstName();
            service->MiddleName = QString::fromUtf8(GetMiddleName());
            service->LastName = GetLastName();
            service->Password = QString::fromUtf8(GetPassword());
            service->Admin = FAdmin ? 1 : 0;
        };
        if (IsNew()) {
            setValues();
            service->AddUser();
        } else if (IsDropPending()) {
            service->DeleteUser();
        } else if (ModifyList().HasKind(mkAltered)) {
            setValues();
            service->ModifyUser();
        }
    } catch (...) {
        service->Password.clear();
        service->Detach();
        GetCompileSequence()->Clear();
        throw;
    }
    service->Password.clear();
    service->Detach();
    GetCompileSequence()->Clear();
    ForgetPassword();
    TIFMetaItem::Commit();
}

// ---- TIFUsers

TIFHost* TIFUsers::GetHost() const
{
    return qobject_cast<TIFHost*>(parent());
}

TIFUser* TIFUsers::FindByName(const QByteArray& name)
{
    for (int32_t i = 0; i < Count(); ++i)
        if (GetItem(i)->GetName().compare(name, Qt::CaseInsensitive) == 0)
            return GetItem(i);
    return nullptr;
}

TIFUser* TIFUsers::InsertAt(int32_t index)
{
    return qobject_cast<TIFUser*>(TMetaItemsCollection::InsertAt(index));
}

void TIFUsers::LoadUsers(bool namesOnly)
{
    TIFHost* host = GetHost();
    if (!host || host->IsEmbedded())
        return;
    const bool wasConnected = host->GetConnected();
    if (!wasConnected)
        host->Connect();
    QList<TUserInfo> users;
    try {
        users = host->SecurityService()->DisplayUsers();
    } catch (...) {
        if (!wasConnected)
            host->Disconnect();
        throw;
    }
    if (!wasConnected)
        host->Disconnect();

    int32_t position = 0;
    BeginUpdate();
    try {
        if (!namesOnly)
            Clear();
        for (const TUserInfo& info : users) {
            auto* user = qobject_cast<TIFUser*>(
                ReuseOrAddItem(this, position, info.UserName.trimmed().toUtf8(), -1));
            if (user && !namesOnly)
                user->LoadFromUserInfo(info);
        }
        if (namesOnly)
            for (int32_t i = Count() - 1; i >= position; --i)
                DeleteItem(i, false);
        if (!FindByName("PUBLIC")) {
            TIFUser* user = InsertAt(0);
            user->SetName("PUBLIC");
            user->ClearModifications(false);
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// ---- TIFHost

TIFHost::TIFHost(TCollection* collection) : TMetaHost(collection)
{
    FCompileSequence = std::make_unique<TIFCompileSequence>(nullptr);
    FUsers = new TIFUsers(this);
    FSecurityService = std::make_unique<TpFIBSecurityService>();
    SetNameSpace("gds_db");
}

TIFHost::~TIFHost()
{
    StopPing();
}

void TIFHost::ResetCache()
{
    if (TMetaRepository* repository = GetRepository(); repository && repository->IsLoading())
        return;
    ClearPingResult(FLastError);
    FServerString.clear();
    FClientString.clear();
}

void TIFHost::SetName(const QByteArray& name)
{
    if (name == GetName())
        return;
    TMetaHost::SetName(name);
    ResetCache();
}

void TIFHost::SetPort(const QByteArray& text)
{
    if (text == GetPort())
        return;
    TMetaHost::SetPort(text);
    ResetCache();
}

void TIFHost::SetDBName(const QString& value)
{
    if (value == FDBName)
        return;
    FDBName = value;
    if (FProtocol != Embedded)
        ResetCache();
}

void TIFHost::SetLogin(const QString& value)
{
    if (value == FLogin)
        return;
    FLogin = value;
    ResetCache();
}

void TIFHost::SetLibraryName(const QString& value)
{
    if (value == FLibraryName)
        return;
    FLibraryName = value;
    ResetCache();
}

void TIFHost::SetRole(const QString& value)
{
    if (value == FRole)
        return;
    FRole = value;
    ResetCache();
}

void TIFHost::SetRoot(const QString& value)
{
    if (value == FRoot)
        return;
    FRoot = value;
    ResetCache();
}

void TIFHost::SetAuthType(TIFAuthType value)
{
    if (value == FAuthType)
        return;
    FAuthType = value;
    FUsers->SetAuthType(value);
    if (value == atWin32) {
        FLogin.clear();
        FPassword.clear();
    }
    ResetCache();
}

QByteArray TIFHost::GetEncryptedPassword() const
{
    return StorePasswords ? EncryptPassword(FPassword.toUtf8()) : QByteArray();
}

void TIFHost::SetEncryptedPassword(const QByteArray& value)
{
    const QByteArray plain = DecryptPassword(value);
    if (TMetaRepository* r = GetRepository(); r && r->IsLoading()) {
        FPendingPassword = plain;
        FHasPendingPassword = true;
    } else {
        SetPassword(QString::fromUtf8(plain));
    }
}

QByteArray TIFHost::GetEncryptedSSHPassword() const
{
    return StorePasswords ? EncryptPassword(FSSHPassword.toUtf8()) : QByteArray();
}

void TIFHost::SetEncryptedSSHPassword(const QByteArray& value)
{
    const QByteArray plain = DecryptPassword(value);
    if (TMetaRepository* r = GetRepository(); r && r->IsLoading()) {
        FPendingSSHPassword = plain;
        FHasPendingSSHPassword = true;
    } else {
        FSSHPassword = QString::fromUtf8(plain);
    }
}

void TIFHost::AfterLoad()
{
    if (FHasPendingPassword)
        SetPassword(QString::fromUtf8(FPendingPassword));
    if (FHasPendingSSHPassword)
        FSSHPassword = QString::fromUtf8(FPendingSSHPassword);
    FPendingPassword.clear();
    FPendingSSHPassword.clear();
    FHasPendingPassword = FHasPendingSSHPassword = false;
}

void TIFHost::SetUseSSH(bool value)
{
    if (value)
        SetConnectionType(dbctSSH);
    else if (GetConnectionType() == dbctSSH)
        SetConnectionType(dbctDirect);
}

QString TIFHost::IdentifiedText(const QString& value)
{
    if (value.isEmpty() && !IsIdentified())
        Identify(3);
    return value;
}

bool TIFHost::GetIsSecurityAllowed()
{
    Identify(3);
    return FIsSecurityAllowed;
}

bool TIFHost::GetIsServiceAllowed()
{
    Identify(3);
    return FIsServiceAllowed;
}

bool TIFHost::GetIsTCPAllowed()
{
    Identify(3);
    return FIsTCPAllowed;
}

double TIFHost::GetServerVersion()
{
    const QString text = GetServerString();
    return ParseServerVersionNumber(text, GetServerKindFromName(text));
}

double TIFHost::GetClientVersion()
{
    const QString text = GetClientString();
    return ParseServerVersionNumber(text, GetServerKindFromName(text));
}

bool TIFHost::IsKind(int kind, double version)
{
    return GetServerKind() == kind && GetServerVersion() >= version - 1e-9;
}

bool TIFHost::SupportsServices()
{
    const int kind = GetServerKind();
    return (kind == skInterBase && GetServerVersion() >= 6.0) || kind == skFirebird ||
           kind == skYaffil;
}

bool TIFHost::IsLocalServer() const
{
    if (FProtocol == Local || FProtocol == Embedded)
        return true;
    if (FProtocol == TCP)
        return IsLocalHost(QString::fromUtf8(GetName()));
    return false;
}

bool TIFHost::IsLoginPromptNeeded() const
{
    if ((!LoginPrompt && !FPassword.isEmpty()) || FProtocol == Embedded || FAuthType == atWin32)
        return false;
    return true;
}

bool TIFHost::IsLoginRequired() const
{
    return IsLoginPromptNeeded() && FAuthType != atWin32 &&
           (FAuthType != atMixed || !FLogin.isEmpty());
}

bool TIFHost::IsIdentified() const
{
    if (FSecurityService->Active())
        return true;
    if (TMetaRepository* r = GetRepository(); r && r->IsLoading())
        return true;
    return (!FServerString.isEmpty() && !FClientString.isEmpty()) || HasConnectionError();
}

bool TIFHost::HasConnectionError() const
{
    return GetPingStatus(FLastError) != 0;
}

void TIFHost::FillIdent(TIFServerIdent& ident, bool full)
{
    ident.Host = QString::fromUtf8(GetName());
    ident.Port = QString::fromUtf8(GetPort());
    ident.Protocol = FProtocol;
    ident.SetLibraryName(FLibraryName);
    ident.SetRoot(FRoot);
    ident.Login = FLogin;
    ident.Password = FPassword;
    ident.DBName = FDBName;
    ident.TunnelRequested = IsSSHConnection();
    ident.SSHHost = GetSSHHost();
    ident.SSHPort = GetSSHPort();
    ident.SSHLogin = FSSHLogin;
    ident.SSHPassword = FSSHPassword;
    ident.SSHUseKeyFile = FSSHUseKeyFile;
    ident.SSHKeyFile = FSSHKeyFile;
    if (full) {
        ident.AuthType = FAuthType;
        ident.IsTCPAllowed = FIsTCPAllowed;
        ident.IsSecurityAllowed = FIsSecurityAllowed;
        ident.IsServiceAllowed = FIsServiceAllowed;
    }
}

void TIFHost::TakeIdent(const TIFServerIdent& ident)
{
    FClientString = ident.ClientString;
    FIsServiceAllowed = ident.IsServiceAllowed;
    FIsTCPAllowed = ident.IsTCPAllowed;
    if (!ident.DBName.isEmpty())
        FDBName = ident.DBName;
    if (!ident.Root.isEmpty())
        FRoot = ident.Root;
    FServerString = ident.ServerString;
    FImplementation = ident.ImplementationString;
    FIsSecurityAllowed = ident.IsSecurityAllowed;
}

void TIFHost::Identify(int mode)
{
    if (mode != 0 && mode != 2 && mode != 3)
        return;
    if (IsPinging())
        return;
    if (mode != 0 && IsIdentified())
        return;
    TIFServerIdent ident;
    FillIdent(ident, mode != 0);
    if (mode == 0)
        ident.Identify(false);
    else if (mode == 2)
        ident.FindClientLibrary();
    else
        ident.CheckConnection(true);
    FLastError = ident.LastError;
    if (!ident.HasError() && mode != 2)
        TakeIdent(ident);
}

void TIFHost::StopPing()
{
    if (!FPingThread)
        return;
    THostPingThread* thread = FPingThread;
    FPingThread = nullptr;
    thread->OnTerminate = nullptr;
    thread->Terminate();
    thread->WaitFor();
    delete thread;
}

void TIFHost::StartPing()
{
    if (IsPinging())
        return;
    StopPing();
    auto* thread = new THostPingThread();
    thread->Mode = 3;
    FillIdent(*thread->Ident(), true);
    thread->OnTerminate = [this](TThread* t) { PingFinished(t); };
    FPingThread = thread;
    FPingFinished = false;
    thread->Start();
}

void TIFHost::PingFinished(TThread* t)
{
    auto* thread = static_cast<THostPingThread*>(t);
    FLastError = thread->Ident()->LastError;
    if (thread->Succeeded() && thread->Mode != 2)
        TakeIdent(*thread->Ident());
    FPingFinished = true;
}

bool TIFHost::IsPinging() const
{
    return FPingThread && !FPingFinished;
}

void TIFHost::WaitForPing()
{
    if (FPingThread)
        FPingThread->WaitFor();
}

void TIFHost::ConfigureSecurityService(TpFIBSecurityService& service)
{
    QString host = QString::fromUtf8(GetName());
    QString port = QString::fromUtf8(GetPort());
    if (IsSSHConnection()) {
        host = QStringLiteral("localhost");
        port = QString::number(FSSHLocalPort);
    }
    if (IsDefaultPort(port))
        port.clear();
    TProtocol protocol = FProtocol;
    service.SetServerName(MakeServerAddress(host, port, protocol, !FIsTCPAllowed));
    service.SetProtocol(protocol);
    service.SetLibraryName(FLibraryName);
    service.SetRoot(FProtocol == Embedded ? FRoot : QString());
    QStringList params{QStringLiteral("user_name=") + FLogin,
                       QStringLiteral("password=") + FPassword};
    if (!FRole.isEmpty())
        params << QStringLiteral("sql_role_name=") + FRole;
    service.SetParams(params);
}

bool TIFHost::GetConnected() const
{
    return FSecurityService->Active();
}

void TIFHost::SetConnected(bool value)
{
    if (value == GetConnected())
        return;
    if (value) {
        ConfigureSecurityService(*FSecurityService);
        FSecurityService->Attach();
    } else {
        FSecurityService->Detach();
    }
}

void TIFHost::DoRefresh()
{
    FUsers->RefreshNames();
}

void TIFHost::Rollback()
{
    FCompileSequence->Clear();
    TMetaHost::Rollback();
}

// ---- TIFHosts

TIFHost* TIFHosts::FindHost(const QByteArray& name, const QByteArray& port,
                            TDBConnectionType connectionType)
{
    return qobject_cast<TIFHost*>(FindItem(name, port, int32_t(connectionType) & 0x7F));
}

} // namespace harlock
