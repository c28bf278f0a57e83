#pragma once

// A private, self-contained copy of what the script parsers read of a registered
// database, for a parse in another thread: made on the owner's thread, it never
// refers back to the database it was copied from.

#include "sqlparse/script/ScriptDatabase.h"

#include <memory>
#include <vector>

namespace harlock {

class TScriptDatabaseCopy : public TScriptDatabase {
public:
    // The source's values; passwords and pass phrases are left out (a parse never connects).
    TScriptDatabaseCopy(const TScriptDatabase& source, TScriptRepository* repository);
    // An unregistered database at a connection string.
    TScriptDatabaseCopy(const QString& connection, TScriptRepository* repository);

    QString Alias() const override { return FAlias; }
    QString ConnectionString() const override { return FConnection; }
    int32_t ConnectionType() const override { return FConnectionType; }
    bool Connected() const override { return FConnected; }
    int32_t SQLDialect() const override { return FDialect; }
    bool IsFirebird3Capable() const override { return FFirebird3; }
    QString Login() const override { return FValues.Login; }
    bool StoresPassword() const override { return false; }
    TScriptConnectionValues GetConnectionValues() const override { return FValues; }
    void SetConnectionValues(const TScriptConnectionValues& values) override;
    TScriptRepository* Repository() const override { return FRepository; }

private:
    QString FAlias, FConnection;
    int32_t FConnectionType = 0;
    bool FConnected = false;
    int32_t FDialect = 3;
    bool FFirebird3 = false;
    TScriptConnectionValues FValues;
    TScriptRepository* FRepository;
};

// The repository of a parse thread: only the databases copied into it and those the
// script's own CONNECT and CREATE DATABASE statements add.
class TScriptRepositoryCopy : public TScriptRepository {
public:
    TScriptDatabase* FindDatabaseByAlias(const QString& alias) const override;
    TScriptDatabase* FindDatabaseByConnectionString(const QString& connection) const override;
    bool HostRegistered(const QString& name, int32_t port) const override;
    void AddHost(const TScriptHostSettings& host) override;
    TScriptDatabase* AddDatabase(const QString& path, const QString& host, int32_t port) override;
    void RemoveDatabase(TScriptDatabase* database) override;
    // A copy of the source (nullptr for none); a database of the same alias is reused.
    TScriptDatabase* PrepareCopy(TScriptDatabase* source) override;

private:
    std::vector<std::unique_ptr<TScriptDatabaseCopy>> FDatabases;
    std::vector<std::pair<QString, int32_t>> FHosts;
};

} // namespace harlock
