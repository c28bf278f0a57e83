/*
 * Manages database server hosts: who may log in to them, how they are identified and attached, and
 * how their users are read, edited and written back. A host identifies its server lazily through a
 * TIFServerIdent or on a ping thread, and the result decides whether users travel as SQL on the
 * security database or through the services API. User items gather edits and CommitThrough turns
 * them into a self-contained call, while DetachedReader and TakeRead split a read of the users in
 * the same way, so slow work can leave the host's thread. A login lent on a thread overrides the
 * host's own login for work set up there. Users kept inside a database take another path: they are
 * loaded by query and produce CREATE, ALTER and DROP USER statements.
 */
#include "ibmodel/IBHostMeta.h"

#include "foundation/crypto/StoredPasswords.h"
#include "foundation/crypto/UnxCrypt.h"
#include "foundation/util/NewValue.h"
#include "foundation/util/StringHelpers.h"
#include "foundation/util/TolvCommonFunx.h"
#include "foundation/util/UpdateGuard.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBHooks.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "ibmodel/IBQueryBrackets.h"
#include "ibmodel/IBRefreshRunner.h"
#include "ibmodel/IBServerHelpers.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBSourceUtils.h"
#include "metamodel/core/ItemValues.h"
#include "platform/Thread.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibServices.h"

#include <QScopeGuard>

#include <memory>
#include <utility>

namespace harlock {

namespace {

// Where and as whom the host's security database is attached: the host's login or the one
// lent to it.
struct TSecurityDatabaseLogin {
    // Plain copies, so a lambda can hold this struct and use it with no access to the host any
    // more.
    QByteArray Host, Port, Name, Login, Password, Role, Library;
    TProtocol Protocol = TCP;
};

// Reads the host and the lent logins of the calling thread, so call it where the host may be
// touched and while the lent login is still in scope. A lent login replaces only name and
// password; role, library and protocol stay the host's.
TSecurityDatabaseLogin SecurityDatabaseLogin(TIFHost* host)
{
    const TIFHostLentLogin* lent = TIFHostLentLogin::For(host);
    // The order must follow the field declarations: seven neighbouring fields have the same type,
    // so a swap would compile and send, say, the role as the password.
    return {host->GetName(),
            host->GetPort(),
            host->GetDBName().toUtf8(),
            (lent ? lent->Login : host->GetLogin()).toUtf8(),
            (lent ? lent->Password : host->GetPassword()).toUtf8(),
            host->GetRole().toUtf8(),
            host->GetLibraryName().toUtf8(),
            host->GetProtocol()};
}

// Returns a connected database that belongs to no collection, or throws with the text of the
// connection error. The caller owns it and disconnects it when done.
std::unique_ptr<TIFDatabase> OpenSecurityDatabase(const TSecurityDatabaseLogin& login)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetHost(login.Host);
    db->SetPort(login.Port);
    db->SetName(login.Name);
    db->SetLogin(login.Login);
    db->SetPassword(login.Password);
    db->SetRole(login.Role);
    db->SetLibraryName(login.Library);
    db->SetProtocol(login.Protocol);
    // The settings just made are no edits to be saved, so the change list is emptied before the
    // connection is opened.
    db->ClearModifications(false);
    if (!db->Connect())
        throw EIFUserError(db->ConnectionError().Message);
    return db;
}

// The rows of the USERS table, all or the one of a name.
QList<QStringList> ReadSecurityUsers(const TSecurityDatabaseLogin& login, const QString& name)
{
    std::unique_ptr<TIFDatabase> db = OpenSecurityDatabase(login);
    // The column order is a contract with the readers of the rows: TakeSecurityRows takes the name
    // from 0, LoadFromUsersRow takes 3, 4 and 5 as the names and 6 as the comment. A new column
    // belongs at the end, and the loop bound below must grow with it.
    QString sql = QStringLiteral("select user_name, sys_user_name, group_name, first_name, "
                                 "middle_name, last_name, comment from users ");
    // A given name is bound as a parameter and needs no quoting. The full list is sorted, and the
    // collection then receives its items in that order.
    sql += name.isEmpty() ? QStringLiteral(" order by user_name")
                          : QStringLiteral(" where user_name = :P0 ");
    QList<QStringList> rows;
    WithInternalQuery(db.get(), TBracketsFailure::Rollback, [&](TFIBQuery& query) {
        query.SetSQLText(sql);
        query.Prepare();
        if (!name.isEmpty())
            query.Params(0).SetAsString(name);
        // The loop below tests Eof and reads fields before its first Next, so the query has to
        // stand on the first record after execution.
        query.SetGoToFirstRecordOnExecute(true);
        query.ExecQuery();
        while (!query.Eof()) {
            QStringList row;
            // A NULL column becomes an empty string, so each row has seven entries whatever the
            // table holds.
            for (int i = 0; i < 7; ++i)
                row << (query.Fields(i).IsNull() ? QString() : query.Fields(i).AsString());
            rows.append(row);
            query.Next();
        }
        query.Close();
    });
    db->Disconnect();
    return rows;
}

QList<QStringList> ReadSecurityUsers(TIFHost* host, const QString& name)
{
    return ReadSecurityUsers(SecurityDatabaseLogin(host), name);
}

// Runs statements on the security database in one transaction.
void ExecuteOnSecurityDatabase(const TSecurityDatabaseLogin& login, const QStringList& statements)
{
    std::unique_ptr<TIFDatabase> db = OpenSecurityDatabase(login);
    // The statements share one transaction: if one throws, those before it are rolled back as
    // well.
    InDatabaseBrackets(db.get(), TBracketsFailure::Rollback, [&] {
        for (const QString& sql : statements) {
            TFIBQuery query;
            UseInternalTransaction(query, db.get());
            query.SetSQLText(sql);
            query.ExecQuery();
            query.Close();
        }
    });
    db->Disconnect();
}

// The SQL generators end their text with a semicolon for scripts, while the text run on the
// security database goes without it. One trailing character at most is removed: "DELETE ...;"
// becomes "DELETE ...", and text without a semicolon is returned as it is.
QString WithoutTerminator(const QString& sql)
{
    return sql.endsWith(QLatin1Char(';')) ? sql.chopped(1) : sql;
}

} // namespace

QString WindowsAuthenticationMessage()
{
    return QStringLiteral("Windows authentication is not available on this system: give the host "
                          "a login and password (normal or mixed authentication).");
}

// ---- TIFAbstractUser

void TIFAbstractUser::SetFirstName(const QString& value)
{
    // The last argument is false while the item is settling, the same condition under which
    // SetComment below skips its modification, so loading values does not count as editing them.
    SetAltered(*this, FFirstName, value, !Settling());
}

void TIFAbstractUser::SetMiddleName(const QByteArray& value)
{
    SetAltered(*this, FMiddleName, value, !Settling());
}

void TIFAbstractUser::SetLastName(const QString& value)
{
    SetAltered(*this, FLastName, value, !Settling());
}

void TIFAbstractUser::SetPassword(const QByteArray& value)
{
    SetAltered(*this, FPassword, value, !Settling());
}

void TIFAbstractUser::SetComment(const QString& text)
{
    // Unchanged text leaves early, otherwise setting the same comment again would mark the user as
    // altered.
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
        // When only changes are assigned, the setters run so that each difference is noted as an
        // edit. Otherwise the values are copied straight into the fields.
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

// Membership is kept by the role and not by the user, so the grant is an edit of the role's member
// list. An unknown role or a null collection is ignored.
void TIFAbstractUser::GrantRole(const QByteArray& roleName, TIFRoles* roles)
{
    TIFRole* role = roles ? roles->FindByName(roleName) : nullptr;
    if (!role)
        return;
    // Must stand before SetRoleMembers: clearing afterwards would also drop whatever that call
    // records.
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
    // The comparison is case-sensitive, unlike TIFUsers::FindByName. A user who is no member
    // leaves the role untouched, its pending modifications included.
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
    // Null when the user is not held by a TIFUsers collection. The methods below then skip the
    // server, and a commit stays local.
    auto* users = qobject_cast<TIFUsers*>(GetCollection());
    return users ? users->GetHost() : nullptr;
}

void TIFUser::SetAdmin(bool value)
{
    SetAltered(*this, FAdmin, value, !Settling());
}

void TIFUser::LoadFrom(TMetaObject* source)
{
    if (auto* user = qobject_cast<TIFUser*>(source)) {
        LoadValue(*this, &TIFUser::SetAdmin, FAdmin, user->FAdmin);
    }
    TIFAbstractUser::LoadFrom(source);
}

// Takes over what the services API returned. The direct setters and the final ClearModifications
// leave the item equal to the server's state, with no edit pending and no typed password left
// over.
void TIFUser::LoadFromUserInfo(const TUserInfo& info)
{
    SetNamesDirect(info.FirstName.trimmed(), info.MiddleName.trimmed().toUtf8(),
                   info.LastName.trimmed());
    // The service reports the admin flag as a number; only a value above zero counts, so a
    // negative one means no admin.
    FAdmin = info.Admin > 0;
    FDirectoryUser = false;
    SetCommentDirect(QString());
    ForgetPassword();
    ClearModifications(false);
}

// Expects the column order of ReadSecurityUsers. value() gives an empty string for a missing
// index, so a short row is harmless. FAdmin keeps its value, since the query has no column for it.
void TIFUser::LoadFromUsersRow(const QStringList& row)
{
    SetNamesDirect(row.value(3).trimmed(), row.value(4).trimmed().toUtf8(), row.value(5).trimmed());
    SetCommentDirect(UnescapeScriptString(row.value(6).trimmed()));
    FDirectoryUser = false;
    ForgetPassword();
    ClearModifications(false);
}

// A directory account has no first and last name here: the account name goes into the first name
// and the display name into the last. Clearing the modifications at the end keeps a freshly added
// account from looking like a user still to be created.
void TIFUser::LoadFromDirectory(const QString& domain, const TADUser& account)
{
    SetNamesDirect(account.AccountName, QByteArray(), account.Name);
    FAdmin = false;
    FDirectoryUser = true;
    SetCommentDirect(account.Description);
    ForgetPassword();
    ClearModifications(false);
}

// Can contact the server, because GetIsSecurityAllowed identifies the host first.
bool TIFUser::UsesSecurityDatabase() const
{
    TIFHost* host = GetHost();
    return host && host->GetIsSecurityAllowed();
}

// Writes the hash of the password into the statement and not its plain text. CommitThrough runs
// the returned text, and the controller, where there is one, gets the same text.
void TIFUser::GetCreateSQL(QString& text)
{
    // The values go into one arg call on purpose: it replaces all the markers in a single pass, so
    // a name that contains "%2" is not taken for a marker, as it would be with chained calls.
    text = QStringLiteral("INSERT INTO USERS (USER_NAME, PASSWD, FIRST_NAME, MIDDLE_NAME, "
                          "LAST_NAME) VALUES (%1, %2, %3, %4, %5);")
               .arg(SqlStringLiteral(QString::fromUtf8(GetName())),
                    SqlStringLiteral(QString::fromLatin1(SecurityPasswordHash(GetPassword()))),
                    SqlStringLiteral(GetFirstName()),
                    SqlStringLiteral(QString::fromUtf8(GetMiddleName())),
                    SqlStringLiteral(GetLastName()));
    if (TEntityController* c = GetItemController())
        c->AddStatement(this, 134, {}, {}, text);
}

// Leaves the text empty when nothing was altered, which CommitThrough takes as nothing to run.
void TIFUser::GetAlterSQL(QString& text)
{
    text.clear();
    if (!ModifyList().HasKind(mkAltered))
        return;
    // An empty password means that none was typed, so the PASSWD part is left out and the stored
    // one stays. The statement then starts with "UPDATE USERS SET FIRST_NAME = ".
    const QString password =
        GetPassword().isEmpty()
            ? QString()
            : QStringLiteral("PASSWD = %1, ")
                  .arg(SqlStringLiteral(QString::fromLatin1(SecurityPasswordHash(GetPassword()))));
    text =
        QStringLiteral("UPDATE USERS SET %1FIRST_NAME = %2,MIDDLE_NAME = %3, LAST_NAME = "
                       "%4WHERE USER_NAME = %5;")
            .arg(password, SqlStringLiteral(GetFirstName()),
                 SqlStringLiteral(QString::fromUtf8(GetMiddleName())),
                 SqlStringLiteral(GetLastName()), SqlStringLiteral(QString::fromUtf8(GetName())));
    if (TEntityController* c = GetItemController())
        c->AddStatement(this, 135, {}, {}, text);
}

// An empty name stands for the user's own current name; another one lets the caller drop the user
// under a different name. Unlike create and alter, nothing is passed to the controller here.
void TIFUser::GetDropSQLFor(const QByteArray& name, QString& text)
{
    text = QStringLiteral("DELETE FROM USERS WHERE USER_NAME = %1;")
               .arg(SqlStringLiteral(QString::fromUtf8(name.isEmpty() ? GetName() : name)));
}

// Reads this one user again, from the security database or through the services API. A user the
// server does not know raises ENoItem, and the item keeps its old values.
void TIFUser::DoRefresh()
{
    TIFHost* host = GetHost();
    if (!host || host->IsEmbedded())
        return;
    if (host->GetAuthType() == atWin32)
        throw EIFUserError(WindowsAuthenticationMessage());
    if (host->GetIsSecurityAllowed()) {
        const QList<QStringList> rows = ReadSecurityUsers(host, QString::fromUtf8(GetName()));
        if (rows.isEmpty())
            throw ENoItem(CommonLocalizeFormat(QStringLiteral("sItemNotFound"),
                                               QStringLiteral("Item '%s' is not found in "
                                                              "collection."),
                                               {QString::fromUtf8(GetName())}));
        LoadFromUsersRow(rows.first());
        return;
    }
    // A service of its own, so the refresh neither needs nor changes the host's shared connection.
    TpFIBSecurityService service;
    host->ConfigureSecurityService(service);
    service.Attach();
    // Declared outside the try so that the service is detached before the missing user is reported
    // below.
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

// Runs the server call at once on the calling thread. The runner returns true, so here a commit
// ends either done or with an exception.
void TIFUser::Commit()
{
    CommitThrough([](const std::function<void()>& call) {
        call();
        return true;
    });
}

// Builds the server call, hands it to run and finishes the commit only if run returns true. On
// false or an exception the edits and the typed password stay in the item, so the commit can be
// tried again. The host is read only while the call is being built, which lets run execute it on
// another thread.
bool TIFUser::CommitThrough(const std::function<bool(const std::function<void()>& call)>& run)
{
    TIFHost* host = GetHost();
    if (!host) {
        TIFMetaItem::Commit();
        return true;
    }
    // The statements gathered for this commit are dropped before the refusal, or they would still
    // be there for the next one.
    if (host->GetAuthType() == atWin32) {
        GetCompileSequence()->Clear();
        throw EIFUserError(WindowsAuthenticationMessage());
    }
    // The call is set up here and uses nothing of the user or the host from then on.
    std::function<void()> call;
    // Only servers with a reachable security database and older than InterBase 6.5 are changed by
    // SQL; others go through the services API. In both branches IsNew is tested before the pending
    // drop.
    if (host->GetIsSecurityAllowed() && !host->IsInterBase65OrLater()) {
        QString sql;
        if (IsNew())
            GetCreateSQL(sql);
        else if (IsDropPending())
            GetDropSQLFor({}, sql);
        else
            GetAlterSQL(sql);
        // With empty SQL the call stays unset; done then keeps its initial true and the item is
        // committed locally without contacting the server.
        if (!sql.isEmpty())
            call = [login = SecurityDatabaseLogin(host), sql = WithoutTerminator(sql)] {
                ExecuteOnSecurityDatabase(login, {sql});
            };
    } else {
        enum { Add, Delete, Modify, None } kind = None;
        if (IsNew())
            kind = Add;
        else if (IsDropPending())
            kind = Delete;
        else if (ModifyList().HasKind(mkAltered))
            kind = Modify;
        // Shared because std::function needs a copyable lambda; the service lives as long as the
        // last copy of the call.
        auto service = std::make_shared<TpFIBSecurityService>();
        host->ConfigureSecurityService(*service);
        // Asked for only on Firebird 2.5 or later, on a host that is not embedded and whose
        // authentication is not the normal one.
        service->UseAdminRole =
            host->IsFirebird25OrLater() && !host->IsEmbedded() && host->GetAuthType() != atNormal;
        service->UserName = QString::fromUtf8(GetName());
        // A delete needs only the user name, so names and password are not put into the service
        // for it.
        if (kind == Add || kind == Modify) {
            service->FirstName = GetFirstName();
            service->MiddleName = QString::fromUtf8(GetMiddleName());
            service->LastName = GetLastName();
            service->Password = QString::fromUtf8(GetPassword());
            service->Admin = FAdmin ? 1 : 0;
        }
        call = [service, kind] {
            try {
                service->Attach();
                if (kind == Add)
                    service->AddUser();
                else if (kind == Delete)
                    service->DeleteUser();
                else if (kind == Modify)
                    service->ModifyUser();
            } catch (...) {
                // The password is wiped on both ways out, since a kept copy of the call would keep
                // the service alive with it. The call therefore serves one run: a second one would
                // send an empty password.
                service->Password.clear();
                service->Detach();
                throw;
            }
            service->Password.clear();
            service->Detach();
        };
    }
    bool done = true;
    try {
        if (call)
            done = run(call);
    } catch (...) {
        // Only the gathered statements go; the modifications stay with the item.
        GetCompileSequence()->Clear();
        throw;
    }
    GetCompileSequence()->Clear();
    if (!done)
        return false;
    // Once the server has the password it is forgotten, so a later change of, say, the last name
    // does not send it again.
    ForgetPassword();
    TIFMetaItem::Commit();
    return true;
}

// ---- TIFUsers

TIFHost* TIFUsers::GetHost() const
{
    // The host creates its collection with itself as parent; with any other parent the result is
    // null and loading does nothing.
    return qobject_cast<TIFHost*>(parent());
}

// Compares without regard to case and returns the first match. AddDirectoryUsers relies on this,
// as it looks up names it has put in upper case.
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

// Fills the collection from the first source that applies: a read taken earlier by TakeRead, the
// security database, or the services API. An embedded host has no server users and keeps its list
// as it is.
void TIFUsers::LoadUsers(bool namesOnly)
{
    TIFHost* host = GetHost();
    if (!host || host->IsEmbedded())
        return;
    if (host->GetAuthType() == atWin32)
        throw EIFUserError(WindowsAuthenticationMessage());
    // The taken read comes first and brings its own origin, so neither the host's flags nor the
    // server are asked for it.
    if (FTakenRead && FTakenRead->FromSecurityDatabase)
        TakeSecurityRows(FTakenRead->Rows);
    else if (FTakenRead)
        TakeServiceUsers(FTakenRead->Infos, namesOnly);
    else if (host->GetIsSecurityAllowed())
        LoadFromSecurityDatabase(namesOnly);
    else
        LoadFromServices(namesOnly);
    // PUBLIC is the SQL grantee that stands for all users and may be missing from the server's
    // list. It is put in front, and its modifications are cleared so that it does not count as a
    // user to be created.
    if (!FindByName("PUBLIC")) {
        TIFUser* user = InsertAt(0);
        user->SetName("PUBLIC");
        user->ClearModifications(false);
    }
    // Has to follow the server's users, because loading those clears the list or cuts its tail.
    // FAuthType is the collection's own copy, set by TIFHost::SetAuthType.
    if (FAuthType == atWin32 || FAuthType == atMixed)
        AddDirectoryUsers();
}

void TIFUsers::LoadFromSecurityDatabase(bool namesOnly)
{
    // A names refresh reads the whole rows too.
    TakeSecurityRows(ReadSecurityUsers(GetHost(), {}));
}

// Walks the rows and the items side by side: ReuseOrAddItem moves position on, so afterwards it is
// the number of items that matched a row. With five items and three rows, position ends at 3 and
// items 4 and 3 are deleted.
void TIFUsers::TakeSecurityRows(const QList<QStringList>& rows)
{
    int32_t position = 0;
    const TUpdateGuard update(this);
    for (const QStringList& row : rows) {
        auto* user = qobject_cast<TIFUser*>(
            ReuseOrAddItem(this, position, row.value(0).trimmed().toUtf8(), -1));
        if (user)
            user->LoadFromUsersRow(row);
    }
    // Runs from the end, so a deletion does not shift the items still to be visited.
    for (int32_t i = Count() - 1; i >= position; --i)
        DeleteItem(i, false);
}

// Picks the attachment by the state of the host and the calling thread, then passes the users on.
// Every branch leaves the shared connection as it found it, also when the read throws.
void TIFUsers::LoadFromServices(bool namesOnly)
{
    TIFHost* host = GetHost();
    QList<TUserInfo> users;
    // An open connection is used and left open.
    if (host->GetConnected()) {
        users = host->SecurityService()->DisplayUsers();
    } else if (IsMainThread() && !TIFHostLentLogin::For(host)) {
        // The GUI's read connects the host for the read, its login prompt included.
        host->Connect();
        try {
            users = host->SecurityService()->DisplayUsers();
        } catch (...) {
            host->Disconnect();
            throw;
        }
        host->Disconnect();
    } else {
        // A worker's read, or one with a lent login, attaches privately: the shared host
        // is the GUI thread's, and a worker asks nobody for a login.
        TpFIBSecurityService service;
        host->ConfigureSecurityService(service);
        service.Attach();
        try {
            users = service.DisplayUsers();
        } catch (...) {
            service.Detach();
            throw;
        }
        service.Detach();
    }
    TakeServiceUsers(users, namesOnly);
}

// A full load starts from an empty list and fills in each user. A names refresh keeps the existing
// items with their loaded values, adds the new names and deletes those left behind position.
void TIFUsers::TakeServiceUsers(const QList<TUserInfo>& users, bool namesOnly)
{
    int32_t position = 0;
    const TUpdateGuard update(this);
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
}

// Returns a reader that holds no pointer to the host or this collection, so it can run on another
// thread; its result goes back through TakeRead. Create it on the host's thread: the host is read
// here, and finding out the kind of read can itself contact the server.
std::function<TIFUsersRead()> TIFUsers::DetachedReader() const
{
    TIFHost* host = GetHost();
    // These hosts give nothing to read, so the reader returns an empty result. LoadUsers tests the
    // same cases itself before it looks at a taken read.
    if (!host || host->IsEmbedded() || host->GetAuthType() == atWin32)
        return [] { return TIFUsersRead{}; };
    // Lent logins are kept per thread, so the login has to be fixed now. Looked up later on the
    // reader's thread, it would not be found.
    if (host->GetIsSecurityAllowed())
        return [login = SecurityDatabaseLogin(host)] {
            TIFUsersRead read;
            read.FromSecurityDatabase = true;
            read.Rows = ReadSecurityUsers(login, {});
            return read;
        };
    // Made and set up here; the read's thread uses it alone from then on.
    auto service = std::make_shared<TpFIBSecurityService>();
    host->ConfigureSecurityService(*service);
    return [service] {
        TIFUsersRead read;
        service->Attach();
        try {
            read.Infos = service->DisplayUsers();
        } catch (...) {
            service->Detach();
            throw;
        }
        service->Detach();
        return read;
    };
}

// Hands a finished read to the normal refresh, which finds it in FTakenRead. The guard clears it
// even if Refresh throws; otherwise the next refresh would show these old users instead of asking
// the server.
void TIFUsers::TakeRead(TIFUsersRead read)
{
    FTakenRead = std::move(read);
    const auto forget = qScopeGuard([this] { FTakenRead.reset(); });
    Refresh();
}

void TIFUsers::AddDirectoryUsers()
{
    // A domain set by hand has priority over the detected one. Without a domain or a directory
    // address no accounts are added, and that is no error.
    const QString domain =
        DirectoryDomain.isEmpty() ? TActiveDirectoryClass::GetDomainName() : DirectoryDomain;
    if (domain.isEmpty() || DirectorySettings.Url.isEmpty())
        return;
    TActiveDirectoryClass directory;
    directory.Settings = DirectorySettings;
    directory.Search();
    for (int i = 0; i < directory.Count(); ++i) {
        TADUser account;
        if (!directory.GetUser(i, account))
            continue;
        // Directory users carry the domain in their name: domain "corp" and account "jsmith" give
        // "CORP\JSMITH". This keeps them apart from a server user called JSMITH.
        const QByteArray name =
            (domain + QLatin1Char('\\') + account.AccountName).toUpper().toUtf8();
        TIFUser* user = FindByName(name);
        // An account already in the list is updated in place, so the same name is not added twice.
        if (!user) {
            user = Add();
            user->SetName(name);
        }
        user->LoadFromDirectory(domain, account);
    }
}

// ---- TIFHost

TIFHost::TIFHost(TCollection* collection) : TMetaHost(collection)
{
    // FUsers gets the host as its QObject parent, through which it finds the host again. The
    // service exists from here on, so GetConnected and IsIdentified use it without a null test.
    FCompileSequence = std::make_unique<TIFCompileSequence>(nullptr);
    FUsers = new TIFUsers(this);
    FSecurityService = std::make_unique<TpFIBSecurityService>();
    SetNameSpace("gds_db");
    SetConnectionType(dbctDirect);
}

TIFHost::~TIFHost()
{
    // The ping thread's handler points to this host, so the thread has to be finished before the
    // members go away.
    StopPing();
}

// Forgets what is known of the server, so the next getter identifies it again. During loading
// nothing is dropped, since the setters would wipe identification values that were just read.
void TIFHost::ResetCache()
{
    if (TMetaRepository* repository = GetRepository(); repository && repository->IsLoading())
        return;
    // The error must go too: IsIdentified counts a failed attempt as identified, so a remaining
    // error would block the new one.
    ClearPingResult(FLastError);
    FServerString.clear();
    FClientString.clear();
}

void TIFHost::SetName(const QByteArray& name)
{
    // Setting the same name again must not throw away a valid identification.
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
    // The value is taken in either case, but an embedded host keeps its identification when the
    // database name changes.
    if (TakeNewValue(FDBName, value) && FProtocol != Embedded)
        ResetCache();
}

void TIFHost::SetLogin(const QString& value)
{
    if (TakeNewValue(FLogin, value))
        ResetCache();
}

void TIFHost::SetLibraryName(const QString& value)
{
    if (TakeNewValue(FLibraryName, value))
        ResetCache();
}

void TIFHost::SetRole(const QString& value)
{
    if (TakeNewValue(FRole, value))
        ResetCache();
}

void TIFHost::SetRoot(const QString& value)
{
    if (TakeNewValue(FRoot, value))
        ResetCache();
}

void TIFHost::SetAuthType(TIFAuthType value)
{
    if (value == FAuthType)
        return;
    FAuthType = value;
    // The collection keeps its own copy and decides by it whether to add directory users.
    FUsers->SetAuthType(value);
    // Windows authentication uses no stored login, so an old one is removed here instead of
    // lingering in the host.
    if (value == atWin32) {
        FLogin.clear();
        FPassword.clear();
    }
    ResetCache();
}

// Gives an empty value when passwords are not to be stored, so the saved form then has none.
QByteArray TIFHost::GetEncryptedPassword() const
{
    return StorePasswords ? EncryptStoredPassword(FPassword.toUtf8()) : QByteArray();
}

void TIFHost::SetEncryptedPassword(const QByteArray& value)
{
    const QByteArray plain = DecryptStoredPassword(value);
    // While the repository loads, the password is only parked, and AfterLoad applies it once the
    // other settings are in place. The separate flag lets a loaded empty password count as given.
    if (TMetaRepository* r = GetRepository(); r && r->IsLoading()) {
        FPendingPassword = plain;
        FHasPendingPassword = true;
    } else {
        SetPassword(QString::fromUtf8(plain));
    }
}

QByteArray TIFHost::GetEncryptedSSHPassword() const
{
    return StorePasswords ? EncryptStoredPassword(FSSHPassword.toUtf8()) : QByteArray();
}

void TIFHost::SetEncryptedSSHPassword(const QByteArray& value)
{
    const QByteArray plain = DecryptStoredPassword(value);
    if (TMetaRepository* r = GetRepository(); r && r->IsLoading()) {
        FPendingSSHPassword = plain;
        FHasPendingSSHPassword = true;
    } else {
        FSSHPassword = QString::fromUtf8(plain);
    }
}

// Applies the parked passwords and wipes the parked copies. With no flag set, the current
// passwords are left alone.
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

void TIFHost::AssignSettings(TMetaHost* source)
{
    auto* other = qobject_cast<TIFHost*>(source);
    if (!other || other == this)
        return;
    // The setters drop the identification only when the connection settings change; the
    // fields are read directly, as a getter would identify the server.
    TMetaHost::AssignSettings(other);
    // Stands before login and password because switching to Windows authentication clears both.
    SetAuthType(other->FAuthType);
    SetDBName(other->FDBName);
    SetLogin(other->FLogin);
    FPassword = other->FPassword;
    SetLibraryName(other->FLibraryName);
    SetRole(other->FRole);
    SetRoot(other->FRoot);
    FProtocol = other->FProtocol;
    AutoConnect = other->AutoConnect;
    BinDirectory = other->BinDirectory;
    ConnectWithDatabase = other->ConnectWithDatabase;
    LoginPrompt = other->LoginPrompt;
    StorePasswords = other->StorePasswords;
    SSHLoginPrompt = other->SSHLoginPrompt;
    FLibraryWarnings = other->FLibraryWarnings;
    FSSHLogin = other->FSSHLogin;
    FSSHPassword = other->FSSHPassword;
    FSSHHost = other->FSSHHost;
    FSSHPort = other->FSSHPort;
    FSSHKeyFile = other->FSSHKeyFile;
    FSSHUseKeyFile = other->FSSHUseKeyFile;
    // Copied after the setters, which may have reset the cache and would wipe these strings again.
    // An empty string in the source means it was not identified, so what is known here is kept.
    if (!other->FServerString.isEmpty())
        FServerString = other->FServerString;
    if (!other->FClientString.isEmpty())
        FClientString = other->FClientString;
    FIsSecurityAllowed = other->FIsSecurityAllowed;
    FIsServiceAllowed = other->FIsServiceAllowed;
    FIsTCPAllowed = other->FIsTCPAllowed;
}

// Switching off only ends an SSH connection; a host with another connection type keeps it.
void TIFHost::SetUseSSH(bool value)
{
    if (value)
        SetConnectionType(dbctSSH);
    else if (GetConnectionType() == dbctSSH)
        SetConnectionType(dbctDirect);
}

// Identifies the server on first need. The parameter is a reference, so if the caller passes a
// field that Identify fills, the new content is returned.
QString TIFHost::IdentifiedText(const QString& value)
{
    if (value.isEmpty() && !IsIdentified())
        Identify(3);
    return value;
}

// Costs nothing once the host is identified. While a ping is running, Identify returns at once and
// the flag still has its earlier value.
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

// The small tolerance covers rounding in the parsed number: for a required 2.5, a value of
// 2.4999999995 still passes.
bool TIFHost::IsKind(int kind, double version)
{
    return GetServerKind() == kind && GetServerVersion() >= version - 1e-9;
}

// InterBase has services from version 6.0 on; Firebird and Yaffil count whatever their version.
bool TIFHost::SupportsServices()
{
    const int kind = GetServerKind();
    return (kind == skInterBase && GetServerVersion() >= 6.0) || kind == skFirebird ||
           kind == skYaffil;
}

// Only for TCP does the host name decide. Other network protocols count as remote even if the name
// is that of this machine.
bool TIFHost::IsLocalServer() const
{
    if (FProtocol == Local || FProtocol == Embedded)
        return true;
    if (FProtocol == TCP)
        return IsLocalHost(QString::fromUtf8(GetName()));
    return false;
}

// A prompt can be left out only when a password is known and LoginPrompt is off, or when the host
// takes no login at all. With LoginPrompt off but an empty password the answer is still true.
bool TIFHost::IsLoginPromptNeeded() const
{
    if ((!LoginPrompt && !FPassword.isEmpty()) || FProtocol == Embedded || FAuthType == atWin32)
        return false;
    return true;
}

// Stricter than the prompt: with mixed authentication and an empty login, no login is required.
bool TIFHost::IsLoginRequired() const
{
    return IsLoginPromptNeeded() && FAuthType != atWin32 &&
           (FAuthType != atMixed || !FLogin.isEmpty());
}

// True also means "do not ask now". During loading no getter may go to the network, and after a
// failed attempt the error counts as an answer, so an unreachable server is not contacted again by
// every getter. ResetCache or a successful attach clears that error.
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

// Copies the settings, so the ident can work on a ping thread without reading the host. Without
// full, the authentication type and the allowed flags stay at the ident's defaults.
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

// Writes the fields directly: SetRoot and SetDBName would reset the cache and so wipe the result
// being stored. Root and database name are replaced only if the ident has them; the strings and
// flags are replaced in any case.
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

// Mode 0 identifies anew even if the host is already identified, mode 2 only looks for the client
// library, and mode 3 checks the connection. Modes 2 and 3 do nothing on an identified host, and
// other values are ignored.
void TIFHost::Identify(int mode)
{
    if (mode != 0 && mode != 2 && mode != 3)
        return;
    // The running ping will deliver the result, so callers meanwhile see the values from before
    // it.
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
    // Stored on success too, which removes an earlier error. After a failure the old strings and
    // flags stay.
    FLastError = ident.LastError;
    if (!ident.HasError() && mode != 2)
        TakeIdent(ident);
}

void TIFHost::StopPing()
{
    if (!FPingThread)
        return;
    // The handler stays (the worker may be reading it); a ping that ends now finds
    // itself no longer the host's and is ignored.
    THostPingThread* thread = FPingThread;
    FPingThread = nullptr;
    // The wait can block until the worker returns from its network call, but the object must not
    // be deleted while the thread still runs.
    thread->Terminate();
    thread->WaitFor();
    delete thread;
}

// Does nothing while a ping is running. StopPing here removes the thread object of a finished
// ping, which is kept until then.
void TIFHost::StartPing()
{
    if (IsPinging())
        return;
    StopPing();
    auto* thread = new THostPingThread();
    thread->Mode = 3;
    FillIdent(*thread->Ident(), true);
    thread->OnTerminate = [this](TThread* t) { PingFinished(t); };
    // Everything is set before Start, since PingFinished ignores a thread that is not yet
    // FPingThread and a very short ping could otherwise be lost.
    FPingThread = thread;
    FPingFinished = false;
    thread->Start();
}

// Takes the result, then marks the ping as finished, and IsPinging turns false only when the
// values are in place. The thread object is left for StopPing.
void TIFHost::PingFinished(TThread* t)
{
    if (t != FPingThread)
        return;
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

// Only waits for the thread and keeps the object; the result is stored by PingFinished.
void TIFHost::WaitForPing()
{
    if (FPingThread)
        FPingThread->WaitFor();
}

// Sets up a service for this host without attaching it. It serves the shared service as well as
// the private ones of the refresh, read and commit paths, so a change here affects them all.
void TIFHost::ConfigureSecurityService(TpFIBSecurityService& service)
{
    QString host = QString::fromUtf8(GetName());
    QString port = QString::fromUtf8(GetPort());
    // Through a tunnel the client talks to the local end, so the real host name and port must not
    // reach the service.
    if (IsSSHConnection()) {
        host = QStringLiteral("localhost");
        port = QString::number(FSSHLocalPort);
    }
    if (IsDefaultPort(port))
        port.clear();
    // A local copy goes through MakeServerAddress and on to the service, so FProtocol keeps the
    // configured value whatever happens to the copy.
    TProtocol protocol = FProtocol;
    service.SetServerName(MakeServerAddress(host, port, protocol, !FIsTCPAllowed));
    service.SetProtocol(protocol);
    service.SetLibraryName(FLibraryName);
    service.SetRoot(FProtocol == Embedded ? FRoot : QString());
    // The login lent to this host on the calling thread comes before the stored one, which is how
    // a read can use credentials that are never written into the host.
    const TIFHostLentLogin* lent = TIFHostLentLogin::For(this);
    QStringList params{QStringLiteral("user_name=") + (lent ? lent->Login : FLogin),
                       QStringLiteral("password=") + (lent ? lent->Password : FPassword)};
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
        // A cancelled login ends in the quiet exception, before any attempt to attach.
        if (!PrepareConnect())
            throw EQuietException(QStringLiteral("Login cancelled"));
        AttachPrepared();
    } else {
        FSecurityService->Detach();
    }
}

// Holds the part that may ask the user, kept apart from AttachPrepared, which talks to the server.
// Without a HostLogin hook no question is asked and the connection goes on; a cancelled login
// returns before the library warning.
bool TIFHost::PrepareConnect()
{
    if (IFModelHooks().HostLogin && IsLoginPromptNeeded() && !IFModelHooks().HostLogin(this))
        return false;
    if (GetLibraryWarnings() && IFModelHooks().LibraryWarning)
        IFModelHooks().LibraryWarning(this);
    return true;
}

void TIFHost::AttachPrepared()
{
    if (GetConnected())
        return;
    // Configured anew for each attach, so a login just entered at the prompt or a changed setting
    // is used.
    ConfigureSecurityService(*FSecurityService);
    try {
        FSecurityService->Attach();
    } catch (const EFIBError& e) {
        SetConnectionError(FLastError, e);
        throw;
    } catch (const Exception& e) {
        // The error is built from an empty record, so codes of an earlier failure do not remain
        // beside the new message.
        FLastError = {};
        FLastError.Message = e.Message();
        FLastError.OtherFailure = true;
        throw;
    }
    ClearPingResult(FLastError);
    // A registration added in this run is no object still to create on the server: its
    // users read once it is attached.
    if (IsNew())
        ClearModifications(false);
}

void TIFHost::DoRefresh()
{
    // Refreshing a host reloads just the names of its users; their details are loaded separately.
    FUsers->RefreshNames();
}

void TIFHost::Rollback()
{
    FCompileSequence->Clear();
    TMetaHost::Rollback();
}

// ---- TIFHostLentLogin

namespace {
// Head of a per-thread stack of lent logins, linked through FOuter. Other threads do not see them.
thread_local const TIFHostLentLogin* tLentLogins = nullptr;
}

// Puts itself on top of the stack of the current thread. The address is kept there, so the object
// must stay where it is until its end.
TIFHostLentLogin::TIFHostLentLogin(const TIFHost* host, QString login, QString password)
    : Login(std::move(login)), Password(std::move(password)), FHost(host), FOuter(tLentLogins)
{
    tLentLogins = this;
}

TIFHostLentLogin::~TIFHostLentLogin()
{
    // Restores the previous top, which is right only if the objects end in reverse order on the
    // thread that made them, as local variables do.
    tLentLogins = FOuter;
}

// The innermost entry wins: if an outer scope lends login A and an inner one B to the same host, B
// applies until the inner scope ends. The pointer is valid only as long as that scope.
const TIFHostLentLogin* TIFHostLentLogin::For(const TIFHost* host)
{
    for (const TIFHostLentLogin* lent = tLentLogins; lent; lent = lent->FOuter)
        if (lent->FHost == host)
            return lent;
    return nullptr;
}

// ---- the explorer's connect commands

TIFHostWarningScope::TIFHostWarningScope(TIFHost* host) : FHost(host)
{
    if (FHost)
        FHost->WarningMute = false;
}

// Mutes the warnings again whatever the value was before the scope, so after an inner scope ends
// they are muted for the rest of an outer one too.
TIFHostWarningScope::~TIFHostWarningScope()
{
    if (FHost)
        FHost->WarningMute = true;
}

// Reports a failure through showError and the result instead of letting the exception pass. The
// return value is read from the host and not assumed.
bool ConnectHostFromExplorer(TIFHost* host, const std::function<void(const QString&)>& showError)
{
    if (!host)
        return false;
    TIFHostWarningScope scope(host);
    try {
        host->Connect();
    } catch (const Exception& e) {
        if (showError)
            showError(e.Message());
        // Brings the host back to the disconnected state after a failed attempt.
        host->Disconnect();
        return false;
    }
    return host->GetConnected();
}

bool ConnectDatabaseFromExplorer(TIFDatabase* database, TIFHost* host)
{
    if (!database)
        return false;
    // Without a given host the matching one is looked up. If there is none, the scope holds null
    // and does nothing.
    TIFHostWarningScope scope(host ? host : FindDatabaseHost(database));
    return database->Connect();
}

// There is no stored link from a database to its host: the match is made by name, port and
// connection type within the database's repository, so a change to one of these can change the
// result.
TIFHost* FindDatabaseHost(TIFDatabase* database)
{
    TMetaRepository* repository = database ? database->GetRepository() : nullptr;
    if (!repository)
        return nullptr;
    TServerAddress address;
    address.HostName = database->GetHost();
    address.Port = database->GetPort();
    address.ConnectionType = database->DBConnectionType;
    return qobject_cast<TIFHost*>(FindMatchingHost(repository->GetHosts(), address));
}

void GiveDatabaseLibraryWarning(TIFDatabase* database)
{
    if (!IFModelHooks().LibraryWarning)
        return;
    if (TIFHost* host = FindDatabaseHost(database); host && host->GetLibraryWarnings())
        IFModelHooks().LibraryWarning(host);
}

// ---- TIFHosts

TIFHost* TIFHosts::FindHost(const QByteArray& name, const QByteArray& port,
                            TDBConnectionType connectionType)
{
    // Only the low seven bits of the connection type take part in the search; a value of 129 would
    // be looked up as 1.
    return qobject_cast<TIFHost*>(FindItem(name, port, int32_t(connectionType) & 0x7F));
}

// ---- TIFEmbeddedUser

void TIFEmbeddedUser::Changed()
{
    // Values set while the item is settling are not edits, so no modification is noted for them.
    if (!Settling())
        AddModification(mkAltered);
}

void TIFEmbeddedUser::SetActive(bool value)
{
    if (TakeNewValue(FActive, value))
        Changed();
}

void TIFEmbeddedUser::SetDefaultRole(const QByteArray& value)
{
    if (TakeNewValue(FDefaultRole, value))
        Changed();
}

void TIFEmbeddedUser::SetSystemUserName(const QString& value)
{
    if (TakeNewValue(FSystemUserName, value))
        Changed();
}

void TIFEmbeddedUser::SetGroupName(const QString& value)
{
    if (TakeNewValue(FGroupName, value))
        Changed();
}

void TIFEmbeddedUser::SetUID(int value)
{
    if (TakeNewValue(FUID, value))
        Changed();
}

void TIFEmbeddedUser::SetGID(int value)
{
    if (TakeNewValue(FGID, value))
        Changed();
}

void TIFEmbeddedUser::Invalidate()
{
    TIFAbstractUser::Invalidate();
    FActive = true;
    FDefaultRole.clear();
    FSystemUserName.clear();
    FGroupName.clear();
    // -1 stands for "no id" because 0 is a real one; ClauseList writes "NO UID" for it.
    FUID = FGID = -1;
    FPrivileged = false;
}

void TIFEmbeddedUser::LoadFrom(TMetaObject* source)
{
    if (auto* user = qobject_cast<TIFEmbeddedUser*>(source)) {
        LoadValue(*this, &TIFEmbeddedUser::SetActive, FActive, user->FActive);
        LoadValue(*this, &TIFEmbeddedUser::SetDefaultRole, FDefaultRole, user->FDefaultRole);
        LoadValue(*this, &TIFEmbeddedUser::SetSystemUserName, FSystemUserName,
                  user->FSystemUserName);
        LoadValue(*this, &TIFEmbeddedUser::SetGroupName, FGroupName, user->FGroupName);
        LoadValue(*this, &TIFEmbeddedUser::SetUID, FUID, user->FUID);
        LoadValue(*this, &TIFEmbeddedUser::SetGID, FGID, user->FGID);
        // The privilege is copied directly, as it is only read from the server and has no clause
        // in the generated statements.
        FPrivileged = user->FPrivileged;
    }
    TIFAbstractUser::LoadFrom(source);
}

// Column numbers follow the select list in GetRefreshQuery. Mode 0 fills in the details; other
// modes leave them as they are. Column 6, the active flag, is handled by CreateItemFromQuery, and
// the password in column 5 is not read.
TIFMetaItem* TIFEmbeddedUser::LoadFromQuery(TFIBQuery& query, int mode)
{
    auto text = [&query](int column) {
        return query.Fields(column).IsNull() ? QString()
                                             : query.Fields(column).AsString().trimmed();
    };
    // NULL becomes -1, the value for no id, and so stays distinct from the id 0.
    auto number = [&query](int column) {
        return query.Fields(column).IsNull() ? -1 : query.Fields(column).AsInteger();
    };
    if (mode == 0) {
        FSystemUserName = text(1);
        FGroupName = text(2);
        FUID = number(3);
        FGID = number(4);
        FPrivileged = !query.Fields(7).IsNull() && query.Fields(7).AsInteger() == 1;
        SetCommentDirect(query.Fields(8).IsNull()
                             ? QString()
                             : UnescapeScriptString(ReadBlobText(query.Fields(8))));
        SetNamesDirect(text(9), text(10).toUtf8(), text(11));
        FDefaultRole = text(12).toUtf8();
    }
    ForgetPassword();
    return this;
}

// Builds the list shared by CREATE and ALTER USER. Every attribute but the password is written
// even when empty, so an emptied value is also removed on the server. With maskPassword the text
// is meant for display and has asterisks instead of the password.
QString TIFEmbeddedUser::ClauseList(bool maskPassword) const
{
    TIFDatabase* db = GetIFDatabase();
    const QString next = QStringLiteral(",\r\n");
    QString text;
    // An empty password means unchanged and leaves no clause at all, unlike the other attributes.
    if (!GetPassword().isEmpty())
        text += QStringLiteral("PASSWORD %1")
                    .arg(maskPassword ? QStringLiteral("'********'")
                                      : SqlStringLiteral(QString::fromUtf8(GetPassword()))) +
                next;
    // An empty value turns into the NO form: "GROUP NAME " with nothing gives "NO GROUP NAME",
    // with 'staff' it gives "GROUP NAME 'staff'". Each clause ends with a comma, which is correct
    // only because the active state always follows as the last entry.
    auto clause = [&](const QString& keyword, const QString& value) {
        text +=
            (value.isEmpty() ? QStringLiteral("NO ") + keyword.trimmed() : keyword + value) + next;
    };
    clause(QStringLiteral("DEFAULT ROLE "),
           FDefaultRole.isEmpty() ? QString() : QuoteName(db, QString::fromUtf8(FDefaultRole)));
    auto quotedOrEmpty = [](const QString& value) {
        return value.isEmpty() ? QString() : SqlStringLiteral(value);
    };
    clause(QStringLiteral("SYSTEM USER NAME "), quotedOrEmpty(FSystemUserName));
    clause(QStringLiteral("GROUP NAME "), quotedOrEmpty(FGroupName));
    clause(QStringLiteral("DESCRIPTION "), quotedOrEmpty(GetCommentText()));
    clause(QStringLiteral("FIRST NAME "), quotedOrEmpty(GetFirstName()));
    clause(QStringLiteral("MIDDLE NAME "), quotedOrEmpty(QString::fromUtf8(GetMiddleName())));
    clause(QStringLiteral("LAST NAME "), quotedOrEmpty(GetLastName()));
    clause(QStringLiteral("UID "), FUID < 0 ? QString() : QString::number(FUID));
    clause(QStringLiteral("GID "), FGID < 0 ? QString() : QString::number(FGID));
    text += FActive ? QStringLiteral("ACTIVE;") : QStringLiteral("INACTIVE;");
    return text;
}

void TIFEmbeddedUser::GetCreateSQL(QString& text)
{
    const QString name = QuoteName(GetIFDatabase(), QString::fromUtf8(GetName()));
    const QString create = QStringLiteral("CREATE USER %1 SET\r\n%2 ");
    // The returned text has the masked password, while the controller gets the statement with the
    // real one. Running the returned text would set the asterisks as password.
    text = create.arg(name, ClauseList(true));
    TEntityController* c = GetItemController();
    if (c)
        c->AddStatement(this, sCreatingEmbUser, {}, {}, create.arg(name, ClauseList(false)));
    // An inactive user gets a second statement after the CREATE that sets the state again, both in
    // the text and in the controller.
    if (!FActive) {
        const QString alter =
            QStringLiteral("ALTER USER %1 SET\r\n%2 ").arg(name, QStringLiteral("INACTIVE;"));
        text += QStringLiteral("\r\n") + alter;
        if (c)
            c->AddStatement(this, sAlteringEmbUser, {}, {}, alter);
    }
}

void TIFEmbeddedUser::GetAlterSQL(QString& text)
{
    // The text stays empty when neither kind of modification is present, and the controller then
    // gets no statement.
    text.clear();
    if (!ModifyList().HasKind(mkAltered) && !ModifyList().HasKind(5))
        return;
    const QString name = QuoteName(GetIFDatabase(), QString::fromUtf8(GetName()));
    const QString alter = QStringLiteral("ALTER USER %1 SET\r\n%2 ");
    text = alter.arg(name, ClauseList(true));
    if (TEntityController* c = GetItemController())
        c->AddStatement(this, sAlteringEmbUser, {}, QString::fromUtf8(GetName()),
                        alter.arg(name, ClauseList(false)));
}

void TIFEmbeddedUser::GetDropSQLFor(const QByteArray& name, QString& text)
{
    text =
        QStringLiteral("DROP USER %1;")
            .arg(QuoteName(GetIFDatabase(), QString::fromUtf8(name.isEmpty() ? GetName() : name)));
}

// ---- TIFEmbeddedUsers

namespace {
// True only for a connected use of a database whose server keeps users inside the database.
bool HasEmbeddedUsers(TIFDatabase* db)
{
    return db && !db->IsOffline() && db->SupportsEUA();
}
} // namespace

// Tells two reasons for not loading apart: offline, the list loaded earlier is kept; without a
// database, or where such users are not supported, it is emptied.
void TIFEmbeddedUsers::DoRefresh()
{
    if (HasEmbeddedUsers(GetIFDatabase()))
        TIFTypedItemsCollection::DoRefresh();
    else if (!GetIFDatabase() || !GetIFDatabase()->IsOffline())
        Clear();
}

void TIFEmbeddedUsers::DoRefreshNames()
{
    if (HasEmbeddedUsers(GetIFDatabase()))
        TIFTypedItemsCollection::DoRefreshNames();
    else if (!GetIFDatabase() || !GetIFDatabase()->IsOffline())
        Clear();
}

// Order and number of the columns are a contract with LoadFromQuery and CreateItemFromQuery, which
// read them by position. Inserting one in the middle would shift all fields behind it.
void TIFEmbeddedUsers::GetRefreshQuery(const QByteArray& name, const QByteArray& ownerName,
                                       TRefreshRequest& request)
{
    TIFMetaItemsCollection::GetRefreshQuery(name, ownerName, request);
    request.SQL = QStringLiteral(
        "select u.rdb$user_name, u.rdb$system_user_name, u.rdb$group_name, u.rdb$uid, "
        "u.rdb$gid, u.rdb$password, u.rdb$user_active, u.rdb$user_privilege, u.rdb$description, "
        "u.rdb$first_name, u.rdb$middle_name, u.rdb$last_name, u.rdb$default_role from "
        "rdb$users u ");
    // Parameters left by the base class belong to its own SQL and are removed before the name
    // filter adds the one for P0.
    request.Params.clear();
    request.SQL += NameFilterOrOrder(request, name, QStringLiteral("where u.rdb$user_name =:P0 "),
                                     QStringLiteral(" order by u.rdb$user_name"));
}

// The active flag is read here and not in LoadFromQuery, so it is set in every mode. Only "Y",
// after trimming and in either case, means active; NULL means inactive.
TIFMetaItem* TIFEmbeddedUsers::CreateItemFromQuery(TFIBQuery& query, int mode)
{
    TIFMetaItem* item = TIFMetaItemsCollection::CreateItemFromQuery(query, mode);
    if (auto* user = qobject_cast<TIFEmbeddedUser*>(item))
        user->SetActive(!query.Fields(6).IsNull() &&
                        query.Fields(6).AsString().trimmed().toUpper() == QLatin1String("Y"));
    return item;
}

// ---- role memberships of server users

QStringList RoleMembershipStatements(TIFRole* role)
{
    // Compares the edited member list with the loaded one. Loaded A and B with edited B and C
    // gives a GRANT for C, then a REVOKE for A, and nothing for B. The comparison is
    // case-sensitive, and the statements have no terminator.
    QStringList list;
    if (!role)
        return list;
    TIFDatabase* database = role->GetIFDatabase();
    const QString name = QuoteName(database, QString::fromUtf8(role->GetName()));
    const QStringList members = role->GetRoleMembers();
    const QStringList& loaded = role->LoadedMembers();
    for (const QString& member : members)
        if (!loaded.contains(member))
            list << QStringLiteral("GRANT %1 TO %2").arg(name, QuoteName(database, member));
    for (const QString& member : loaded)
        if (!members.contains(member))
            list << QStringLiteral("REVOKE %1 FROM %2").arg(name, QuoteName(database, member));
    return list;
}

// False means there was nothing to run or no database to run it on. The statements run one by one
// in their order, and an exception from one keeps the following ones from being run.
bool ExecuteRoleStatements(TIFDatabase* database, const QStringList& statements)
{
    if (statements.isEmpty() || !database)
        return false;
    TpFIBDatabase* fib = database->GetFIBDatabase();
    if (!fib)
        return false;
    for (const QString& sql : statements)
        fib->ExecuteImmediate(sql);
    return true;
}

} // namespace harlock
