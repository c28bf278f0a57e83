#pragma once

#include <QString>

#include <cstdint>

namespace harlock {

// Connection values that scripts carry in CONNECT and CREATE DATABASE.
struct TScriptConnectionValues {
    QString ClientLibrary;
    QString Login;
    QString Password;
    QString Role;
    QString CharSet;
    QString SSHHost;
    int32_t SSHPort = 0;
    QString SSHUser;
    QString SSHPassword;
    QString SSHKeyFile;
    bool UseSSHKeyFile = false;
    QString PassPhrase;
};

class TScriptRepository;

// What the script parsers need of a registered database. The metadata model
// implements it on its databases; the parsers never see the model's classes.
class TScriptDatabase {
public:
    virtual ~TScriptDatabase() = default;

    virtual QString Alias() const = 0;
    virtual QString ConnectionString() const = 0;
    // 0 direct, 1 SSH, 2 HTTP.
    virtual int32_t ConnectionType() const = 0;
    virtual bool Connected() const = 0;
    virtual int32_t SQLDialect() const = 0;
    // Firebird 3 or later on the server (CURRENT USER, users without attributes).
    virtual bool IsFirebird3Capable() const { return false; }
    virtual QString Login() const = 0;
    // Whether the registration keeps its password.
    virtual bool StoresPassword() const = 0;
    virtual TScriptConnectionValues GetConnectionValues() const = 0;
    virtual void SetConnectionValues(const TScriptConnectionValues& values) = 0;
    // The repository that holds this database, or none.
    virtual TScriptRepository* Repository() const = 0;
};

// A host to register for a script's CONNECT or CREATE DATABASE.
struct TScriptHostSettings {
    QString Name;
    int32_t Port = 0;
    int32_t Protocol = 0;
    TScriptConnectionValues Values;
};

// The registered hosts and databases, as the script parsers see them.
class TScriptRepository {
public:
    virtual ~TScriptRepository() = default;

    virtual TScriptDatabase* FindDatabaseByAlias(const QString& alias) const = 0;
    virtual TScriptDatabase* FindDatabaseByConnectionString(const QString& connection) const = 0;
    virtual bool HostRegistered(const QString& name, int32_t port) const = 0;
    virtual void AddHost(const TScriptHostSettings& host) = 0;
    // Adds a database on a host, without a login prompt.
    virtual TScriptDatabase* AddDatabase(const QString& path, const QString& host,
                                         int32_t port) = 0;
    virtual void RemoveDatabase(TScriptDatabase* database) = 0;
    // The database of the source's alias, or a new one with the source's
    // settings, registration and version-control state (prompting for a login
    // only while the source is not connected); an empty new database for none.
    virtual TScriptDatabase* PrepareCopy(TScriptDatabase* source) = 0;
};

// Host, port, protocol (0 local, 1 TCP/IP, 2 named pipes) and path of a connection string.
struct TScriptConnectionParts {
    QString Host;
    int32_t Port = 0;
    int32_t Protocol = 0;
    QString Path;
};
TScriptConnectionParts ParseScriptConnectionString(const QString& connection);

} // namespace harlock
