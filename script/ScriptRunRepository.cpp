/*
 * Holds the databases and hosts that one script run works on, and opens, creates, aborts and
 * closes their connections. The repository owns the database objects and hands out raw pointers to
 * them. Each database keeps its settings, a connection object made on first use and one
 * transaction bound to it; changed settings reach the connection when it is next opened. The
 * database list and the connection pointers change under one mutex, so another thread can abort
 * attachments while the run waits on the server.
 */
#include "script/ScriptRunRepository.h"

#include "ibmodel/IBServerHelpers.h"
#include "platform/fib/FibClientLibrary.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibTransaction.h"

#include <QFileInfo>

#include <algorithm>

namespace harlock {

namespace {

QStringList ConnectParams(const TScriptConnectionValues& values)
{
    // An empty login, password or role adds no line at all, while lc_ctype is written in every
    // case, with UTF8 for an empty character set.
    QStringList params;
    if (!values.Login.isEmpty())
        params << QStringLiteral("user_name=") + values.Login;
    if (!values.Password.isEmpty())
        params << QStringLiteral("password=") + values.Password;
    if (!values.Role.isEmpty())
        params << QStringLiteral("sql_role_name=") + values.Role;
    params << QStringLiteral("lc_ctype=") +
                  (values.CharSet.isEmpty() ? QStringLiteral("UTF8") : values.CharSet);
    return params;
}

bool SameHost(const QString& a, const QString& b)
{
    // Two empty names are equal too, so databases without a host match each other.
    return a.compare(b, Qt::CaseInsensitive) == 0;
}

} // namespace

TScriptRunDatabase::TScriptRunDatabase(const TScriptRunSettings& settings,
                                       TScriptRunRepository* repository)
    : FSettings(settings), FRepository(repository)
{
}

TScriptRunDatabase::~TScriptRunDatabase()
{
    // An exception that left the destructor would end the program, so a failed rollback or close
    // is swallowed here. FTransaction is declared after FConnection and is therefore destroyed
    // before it.
    try {
        ReleaseConnection();
    } catch (...) {
    }
}

QString TScriptRunDatabase::ConnectionString() const
{
    // Host srv, port 3050 and file /db/a.fdb give srv/3050:/db/a.fdb; port 0 gives srv:/db/a.fdb.
    // Without a host the port is ignored and the bare file name is the answer.
    if (FSettings.Host.isEmpty())
        return FSettings.FileName;
    const QString host = FSettings.Port > 0
                             ? FSettings.Host + QLatin1Char('/') + QString::number(FSettings.Port)
                             : FSettings.Host;
    return host + QLatin1Char(':') + FSettings.FileName;
}

bool TScriptRunDatabase::Connected() const
{
    return FConnection && FConnection->Connected();
}

void TScriptRunDatabase::SetConnectionValues(const TScriptConnectionValues& values)
{
    FSettings.Values = values;
}

void TScriptRunDatabase::SetLoginPassword(const QString& login, const QString& password)
{
    FSettings.Values.Login = login;
    FSettings.Values.Password = password;
}

void TScriptRunDatabase::SetDefaultCharset(const QString& name)
{
    if (!name.isEmpty())
        FSettings.Values.CharSet = name;
}

TpFIBDatabase* TScriptRunDatabase::GetFIBDatabase()
{
    if (!FConnection) {
        auto connection = std::make_unique<TpFIBDatabase>();
        connection->SetName(QStringLiteral("ScriptDatabase"));
        // The guard stays empty when there is no repository. Otherwise it covers just the pointer
        // assignment, because AbortConnections reads FConnection from another thread. The mutex is
        // not recursive, so a caller must not hold ConnectionsLock here.
        std::unique_lock<std::mutex> guard;
        if (FRepository)
            guard = std::unique_lock<std::mutex>(FRepository->ConnectionsLock());
        FConnection = std::move(connection);
    }
    return FConnection.get();
}

bool TScriptRunDatabase::AbortConnection()
{
    return FConnection && FConnection->DropConnection();
}

TFIBTransaction* TScriptRunDatabase::GetInternalTransaction()
{
    if (!FTransaction) {
        FTransaction = std::make_unique<TFIBTransaction>();
        FTransaction->SetName(QStringLiteral("ScriptTransaction"));
        FTransaction->SetDefaultDatabase(GetFIBDatabase());
        FTransaction->SetTRParams(GetTransactionParamLines(tpReadCommited));
    }
    return FTransaction.get();
}

void TScriptRunDatabase::AcquireConnection()
{
    // An open connection is left as it is, so settings changed meanwhile wait until after a
    // ReleaseConnection.
    TpFIBDatabase* db = GetFIBDatabase();
    if (db->Connected())
        return;
    // Open works with the library, name, dialect and parameters set before it; ReadServerVersion
    // needs the open attachment.
    db->SetLibraryName(FSettings.Values.ClientLibrary);
    db->SetDBName(ConnectionString());
    db->SetSQLDialect(FSettings.Dialect);
    db->SetDBParams(ConnectParams(FSettings.Values));
    db->Open();
    ReadServerVersion();
    GetInternalTransaction();
}

void TScriptRunDatabase::ReadServerVersion()
{
    // Until these are read, FOdsMajor is 0 and the Firebird capability methods answer false.
    FOdsMajor = FConnection->ODSMajor();
    FOdsMinor = FConnection->ODSMinor();
    const int dialect = FConnection->DBSQLDialect();
    // Settings with dialect 3 on a database that reports 1 end with 1 in both the settings and the
    // connection. A value outside 1 to 3 is ignored.
    if (dialect >= 1 && dialect <= 3 && dialect != FConnection->SQLDialect()) {
        // The database's own dialect, as the registration would learn it.
        FSettings.Dialect = dialect;
        FConnection->SetSQLDialect(dialect);
    }
}

void TScriptRunDatabase::ReleaseConnection()
{
    // The rollback comes first, while the attachment still exists. Both objects are kept, and the
    // next AcquireConnection opens the same ones again.
    if (FTransaction && FTransaction->Active())
        FTransaction->Rollback();
    if (FConnection && FConnection->Connected())
        FConnection->Close();
}

void TScriptRunDatabase::CreateDatabase(const QStringList& lines, int32_t dialect)
{
    TpFIBDatabase* db = GetFIBDatabase();
    if (db->Connected())
        db->Close();
    db->SetLibraryName(FSettings.Values.ClientLibrary);
    db->SetDBName(ConnectionString());
    db->SetSQLDialect(dialect);
    db->SetDBParams(lines);
    db->CreateDatabase();
    FSettings.Dialect = dialect;
    // The clause lines served the creation alone; from here on the connection holds the ordinary
    // login parameters for a later reopening.
    db->SetDBParams(ConnectParams(FSettings.Values));
    ReadServerVersion();
    GetInternalTransaction();
}

TScriptRunRepository::TScriptRunRepository() = default;
TScriptRunRepository::~TScriptRunRepository() = default;

void TScriptRunRepository::AddRegisteredHost(const TScriptRunHost& host)
{
    TScriptRunHost registered = host;
    registered.Registered = true;
    FHosts.push_back(registered);
}

// The returned pointer is valid until RemoveDatabase or the end of the repository. Duplicates are
// not looked for.
TScriptRunDatabase* TScriptRunRepository::AddRegisteredDatabase(const TScriptRunSettings& settings)
{
    auto database = std::make_unique<TScriptRunDatabase>(settings, this);
    TScriptRunDatabase* added = database.get();
    std::lock_guard<std::mutex> guard(FConnectionsLock);
    FDatabases.push_back(std::move(database));
    return added;
}

TScriptDatabase* TScriptRunRepository::FindDatabaseByAlias(const QString& alias) const
{
    const QString wanted = alias.trimmed();
    // AddDatabase leaves the alias empty, so without this check a blank name would find such a
    // database.
    if (wanted.isEmpty())
        return nullptr;
    for (const auto& db : FDatabases)
        if (db->Alias().compare(wanted, Qt::CaseInsensitive) == 0)
            return db.get();
    return nullptr;
}

TScriptDatabase* TScriptRunRepository::FindDatabaseByConnectionString(const QString& connection) const
{
    const TScriptConnectionParts wanted = ParseScriptConnectionString(connection);
    if (wanted.Path.isEmpty())
        return nullptr;
    for (const auto& db : FDatabases) {
        const TScriptRunSettings& s = db->Settings();
        // The parts are compared, not the text: host without regard to case, port exactly, and the
        // paths made absolute, which needs no existing file.
        if (SameHost(s.Host, wanted.Host) && s.Port == wanted.Port &&
            QFileInfo(s.FileName).absoluteFilePath() == QFileInfo(wanted.Path).absoluteFilePath())
            return db.get();
    }
    return nullptr;
}

// The pointer leads into the FHosts vector, so adding a host can invalidate it.
const TScriptRunHost* TScriptRunRepository::FindHost(const QString& name, int32_t port) const
{
    for (const TScriptRunHost& host : FHosts)
        if (SameHost(host.Name, name) && host.Port == port)
            return &host;
    return nullptr;
}

bool TScriptRunRepository::HostRegistered(const QString& name, int32_t port) const
{
    return FindHost(name, port) != nullptr;
}

void TScriptRunRepository::AddHost(const TScriptHostSettings& host)
{
    // The first entry for a name and port wins, and its values are not updated. An added host
    // keeps Registered false, so ClientLibraryAllowed does not count its library.
    if (HostRegistered(host.Name, host.Port))
        return;
    TScriptRunHost added;
    added.Name = host.Name;
    added.Port = host.Port;
    added.Protocol = host.Protocol;
    added.Values = host.Values;
    FHosts.push_back(added);
}

TScriptDatabase* TScriptRunRepository::AddDatabase(const QString& path, const QString& host,
                                                   int32_t port)
{
    TScriptRunSettings settings;
    settings.FileName = path;
    settings.Host = host;
    settings.Port = port;
    // Login, password, character set and library come from the known host; for an unknown one they
    // stay at their defaults.
    if (const TScriptRunHost* known = FindHost(host, port))
        settings.Values = known->Values;
    auto* db = AddRegisteredDatabase(settings);
    db->AddedByScript = true;
    return db;
}

// A pointer that is not in the list changes nothing. After a removal it dangles, so NoteDropped
// has to run before this.
void TScriptRunRepository::RemoveDatabase(TScriptDatabase* database)
{
    // Freed outside the lock: its detach may wait on the server while an abort waits.
    std::vector<std::unique_ptr<TScriptRunDatabase>> removed;
    {
        std::lock_guard<std::mutex> guard(FConnectionsLock);
        for (auto it = FDatabases.begin(); it != FDatabases.end();) {
            if (it->get() == database) {
                removed.push_back(std::move(*it));
                it = FDatabases.erase(it);
            } else {
                ++it;
            }
        }
    }
}

int TScriptRunRepository::AbortConnections()
{
    // Held over the whole loop, so that no database is freed and no connection pointer replaced
    // while it is being aborted.
    std::lock_guard<std::mutex> guard(FConnectionsLock);
    int reached = 0;
    for (const auto& db : FDatabases)
        reached += db->AbortConnection() ? 1 : 0;
    return reached;
}

TScriptDatabase* TScriptRunRepository::PrepareCopy(TScriptDatabase* source)
{
    if (!source)
        return nullptr;
    // An existing entry is returned as it stands, without taking over the source's current
    // settings.
    if (TScriptDatabase* existing = FindDatabaseByAlias(source->Alias()))
        return existing;
    TScriptRunSettings settings;
    settings.Alias = source->Alias();
    const TScriptConnectionParts parts = ParseScriptConnectionString(source->ConnectionString());
    settings.Host = parts.Host;
    settings.Port = parts.Port;
    settings.FileName = parts.Path;
    settings.ConnectionType = source->ConnectionType();
    settings.Dialect = source->SQLDialect();
    settings.Values = source->GetConnectionValues();
    settings.StorePasswords = source->StoresPassword();
    return AddRegisteredDatabase(settings);
}

bool TScriptRunRepository::ClientLibraryAllowed(const QString& library) const
{
    const QString wanted = library.trimmed();
    if (wanted.isEmpty() || wanted == QLatin1String(TFIBClientLibrary::DefaultLibraryName))
        return true;
    const QString canonical = QFileInfo(wanted).canonicalFilePath();
    for (const TScriptRunHost& host : FHosts) {
        if (!host.Registered || host.Values.ClientLibrary.isEmpty())
            continue;
        if (host.Values.ClientLibrary == wanted)
            return true;
        // The canonical path lets a symbolic link or another spelling match. It is empty for a
        // missing file, so the check keeps two missing files from counting as equal.
        if (!canonical.isEmpty() &&
            QFileInfo(host.Values.ClientLibrary).canonicalFilePath() == canonical)
            return true;
    }
    return false;
}

void TScriptRunRepository::NoteDropped(TScriptRunDatabase* database)
{
    // Stores a copy of the settings, which outlives the database object.
    if (database)
        FDropped << database->Settings();
}

} // namespace harlock
