#pragma once

// The private copy of the registered hosts and databases that one script run
// works on: made on the GUI thread from the registrations, then used only by
// the run's worker, which connects its databases itself.

#include "sqlparse/script/ScriptDatabase.h"

#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace harlock {

class TpFIBDatabase;
class TFIBTransaction;

// What a run needs of one registered database (passwords included: the run
// connects with them; they stay in memory only).
struct TScriptRunSettings {
    QString Alias;
    QString Host;
    int32_t Port = 0;
    QString FileName;
    int32_t ConnectionType = 0;
    int32_t Dialect = 3;
    TScriptConnectionValues Values;
    bool StorePasswords = false;
};

// A registered host as a run sees it.
struct TScriptRunHost {
    QString Name;
    int32_t Port = 0;
    int32_t Protocol = 0;
    TScriptConnectionValues Values;
    bool Registered = false;
};

class TScriptRunRepository;

class TScriptRunDatabase : public TScriptDatabase {
public:
    TScriptRunDatabase(const TScriptRunSettings& settings, TScriptRunRepository* repository);
    ~TScriptRunDatabase() override;

    QString Alias() const override { return FSettings.Alias; }
    QString ConnectionString() const override;
    int32_t ConnectionType() const override { return FSettings.ConnectionType; }
    bool Connected() const override;
    int32_t SQLDialect() const override { return FSettings.Dialect; }
    bool IsFirebird3Capable() const override { return FOdsMajor >= 12; }
    QString Login() const override { return FSettings.Values.Login; }
    bool StoresPassword() const override { return FSettings.StorePasswords; }
    TScriptConnectionValues GetConnectionValues() const override { return FSettings.Values; }
    void SetConnectionValues(const TScriptConnectionValues& values) override;
    // The run's parser follows no CONNECT into this repository: the executor
    // is the one that changes it.
    TScriptRepository* Repository() const override { return nullptr; }
    TScriptRunRepository* RunRepository() const { return FRepository; }

    const TScriptRunSettings& Settings() const { return FSettings; }
    void SetAlias(const QString& alias) { FSettings.Alias = alias; }
    void SetFileName(const QString& name) { FSettings.FileName = name; }
    void SetHost(const QString& host, int32_t port)
    {
        FSettings.Host = host;
        FSettings.Port = port;
    }
    void SetDialect(int32_t dialect) { FSettings.Dialect = dialect; }
    void SetStorePasswords(bool value) { FSettings.StorePasswords = value; }
    void SetLoginPassword(const QString& login, const QString& password);

    // ODS 11.1 and later: DESCRIBE as COMMENT ON; 11.2 (2.5): TYPE OF COLUMN.
    bool IsFirebird21Capable() const { return FOdsMajor > 11 || (FOdsMajor == 11 && FOdsMinor >= 1); }
    bool IsFirebird25Capable() const { return FOdsMajor > 11 || (FOdsMajor == 11 && FOdsMinor >= 2); }

    // Connects in the calling thread (the run's worker).
    void AcquireConnection();
    // Ends the connection; open transactions are rolled back by the server.
    void ReleaseConnection();
    TpFIBDatabase* GetFIBDatabase();
    // Aborts the attachment on the server at once (any thread, under the repository's
    // connection lock): a call that waits on the server ends with the connection's loss.
    bool AbortConnection();
    // The metadata transaction scripts run their statements on.
    TFIBTransaction* GetInternalTransaction();
    // CREATE DATABASE with the clause lines; stays attached.
    void CreateDatabase(const QStringList& lines, int32_t dialect);
    // The character set new connections use.
    void SetDefaultCharset(const QString& name);

    // The statement that named it failed (not offered for registration).
    bool Failed = false;
    // A script created it (CREATE DATABASE) or connected to it unregistered.
    bool AddedByScript = false;

private:
    void ReadServerVersion();

    TScriptRunSettings FSettings;
    TScriptRunRepository* FRepository;
    std::unique_ptr<TpFIBDatabase> FConnection;
    std::unique_ptr<TFIBTransaction> FTransaction;
    int FOdsMajor = 0, FOdsMinor = 0;
};

class TScriptRunRepository : public TScriptRepository {
public:
    TScriptRunRepository();
    ~TScriptRunRepository() override;

    void AddRegisteredHost(const TScriptRunHost& host);
    TScriptRunDatabase* AddRegisteredDatabase(const TScriptRunSettings& settings);

    TScriptDatabase* FindDatabaseByAlias(const QString& alias) const override;
    TScriptDatabase* FindDatabaseByConnectionString(const QString& connection) const override;
    bool HostRegistered(const QString& name, int32_t port) const override;
    void AddHost(const TScriptHostSettings& host) override;
    TScriptDatabase* AddDatabase(const QString& path, const QString& host, int32_t port) override;
    void RemoveDatabase(TScriptDatabase* database) override;
    TScriptDatabase* PrepareCopy(TScriptDatabase* source) override;

    const TScriptRunHost* FindHost(const QString& name, int32_t port) const;
    // The default client library, or one that a registered host uses.
    bool ClientLibraryAllowed(const QString& library) const;
    // A database dropped by DROP DATABASE (in order).
    const QList<TScriptRunSettings>& Dropped() const { return FDropped; }
    void NoteDropped(TScriptRunDatabase* database);

    const std::vector<std::unique_ptr<TScriptRunDatabase>>& Databases() const { return FDatabases; }
    const std::vector<TScriptRunHost>& Hosts() const { return FHosts; }

    // Aborts every attachment of the run (any thread); answers how many were reached.
    int AbortConnections();
    // Held while the list of databases or a database's connection object changes, and while
    // another thread aborts them.
    std::mutex& ConnectionsLock() { return FConnectionsLock; }

private:
    std::mutex FConnectionsLock;
    std::vector<std::unique_ptr<TScriptRunDatabase>> FDatabases;
    std::vector<TScriptRunHost> FHosts;
    QList<TScriptRunSettings> FDropped;
};

} // namespace harlock
