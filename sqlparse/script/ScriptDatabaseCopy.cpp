#include "sqlparse/script/ScriptDatabaseCopy.h"

#include <algorithm>

namespace harlock {

namespace {

TScriptConnectionValues WithoutSecrets(TScriptConnectionValues values)
{
    values.Password.clear();
    values.SSHPassword.clear();
    values.PassPhrase.clear();
    return values;
}

} // namespace

TScriptDatabaseCopy::TScriptDatabaseCopy(const TScriptDatabase& source, TScriptRepository* repository)
    : FAlias(source.Alias()), FConnection(source.ConnectionString()),
      FConnectionType(source.ConnectionType()), FConnected(source.Connected()),
      FDialect(source.SQLDialect()), FFirebird3(source.IsFirebird3Capable()),
      FValues(WithoutSecrets(source.GetConnectionValues())), FRepository(repository)
{
    // The login the session has, even where the connection values leave it out.
    if (FValues.Login.isEmpty())
        FValues.Login = source.Login();
}

TScriptDatabaseCopy::TScriptDatabaseCopy(const QString& connection, TScriptRepository* repository)
    : FConnection(connection), FRepository(repository)
{
}

void TScriptDatabaseCopy::SetConnectionValues(const TScriptConnectionValues& values)
{
    FValues = WithoutSecrets(values);
}

TScriptDatabase* TScriptRepositoryCopy::FindDatabaseByAlias(const QString& alias) const
{
    if (alias.isEmpty())
        return nullptr;
    for (const auto& db : FDatabases)
        if (db->Alias().compare(alias, Qt::CaseInsensitive) == 0)
            return db.get();
    return nullptr;
}

TScriptDatabase* TScriptRepositoryCopy::FindDatabaseByConnectionString(const QString& connection) const
{
    const QString wanted = connection.trimmed();
    if (wanted.isEmpty())
        return nullptr;
    for (const auto& db : FDatabases)
        if (db->ConnectionString().trimmed().compare(wanted, Qt::CaseInsensitive) == 0)
            return db.get();
    return nullptr;
}

bool TScriptRepositoryCopy::HostRegistered(const QString& name, int32_t port) const
{
    return std::any_of(FHosts.begin(), FHosts.end(), [&](const auto& host) {
        return host.first.compare(name, Qt::CaseInsensitive) == 0 && host.second == port;
    });
}

void TScriptRepositoryCopy::AddHost(const TScriptHostSettings& host)
{
    if (!HostRegistered(host.Name, host.Port))
        FHosts.emplace_back(host.Name, host.Port);
}

TScriptDatabase* TScriptRepositoryCopy::AddDatabase(const QString& path, const QString& host,
                                                    int32_t port)
{
    QString connection = path;
    if (!host.isEmpty())
        connection = (port > 0 ? QStringLiteral("%1/%2").arg(host).arg(port) : host) +
                     QLatin1Char(':') + path;
    FDatabases.push_back(std::make_unique<TScriptDatabaseCopy>(connection, this));
    return FDatabases.back().get();
}

void TScriptRepositoryCopy::RemoveDatabase(TScriptDatabase* database)
{
    FDatabases.erase(std::remove_if(FDatabases.begin(), FDatabases.end(),
                                    [database](const auto& db) { return db.get() == database; }),
                     FDatabases.end());
}

TScriptDatabase* TScriptRepositoryCopy::PrepareCopy(TScriptDatabase* source)
{
    if (!source)
        return nullptr;
    if (TScriptDatabase* existing = FindDatabaseByAlias(source->Alias()))
        return existing;
    FDatabases.push_back(std::make_unique<TScriptDatabaseCopy>(*source, this));
    return FDatabases.back().get();
}

} // namespace harlock
