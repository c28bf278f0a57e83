#pragma once

#include "foundation/storing/StoringClasses.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaObjects.h"
#include "platform/UseCounter.h"

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <exception>
#include <functional>
#include <memory>
#include <mutex>

namespace harlock {

class TRegistry;

// The registry key of the repository below HKEY_CURRENT_USER.
QString DefaultRepositoryKey();
// "TOLV_REGISTRY_LOCK_" + key with every "\" replaced by "_".
QString RepositoryMutexName(const QString& registryKey);

// A registered server host: Name is the host name, NameSpace the port text,
// the low seven bits of the item type its connection kind.
class TMetaHost : public TMetaObject {
    Q_OBJECT
public:
    explicit TMetaHost(TCollection* collection = nullptr);
    ~TMetaHost() override;

    void InitMetaObject(TCollection* collection) override;

    virtual bool GetConnected() const { return true; }
    virtual bool HasConnectionError() const { return false; }
    virtual void SetConnected(bool) {}
    virtual void SetConnectionType(TDBConnectionType value) { SetItemType(int32_t(value) & 0x7F); }
    virtual void SetPort(const QByteArray& text) { SetNameSpace(text); }
    // The repository's after-load step (the flavour applies kept passwords).
    virtual void AfterLoad() {}
    // Takes the registration of another host (name, port, connection kind and the
    // flavour's settings); the connection and its state stay.
    virtual void AssignSettings(TMetaHost* source);

    QByteArray GetPort() const { return NameSpace(); }
    TDBConnectionType GetConnectionType() const
    {
        return static_cast<TDBConnectionType>(GetItemType() & 0x7F);
    }

    // Cross-process use count "Sync semaphore for <class> <name>:<port>".
    bool AcquireSync();
    bool ReleaseSync();
    bool IsSyncShared();
    int32_t SyncUseCount() const;
    QString SyncName() const;

private:
    UseCountSync FSync;
};

class TMetaHosts : public TMetaCollection {
    Q_OBJECT
public:
    explicit TMetaHosts(QObject* owner,
                        TMetaNamedItemClass itemClass = MetaItemClassOf<TMetaHost>());

    bool UsesNameSpaces() const override { return true; }
    TMetaHost* Add() { return static_cast<TMetaHost*>(TMetaCollection::Add()); }
    // The host of that name and port, whatever its connection kind.
    TMetaHost* Find(const QByteArray& name, const QByteArray& port);
    TMetaHost* GetItem(int32_t index) const override
    {
        return static_cast<TMetaHost*>(TMetaCollection::GetItem(index));
    }
};

// Lists the databases a server offers (registration wizards).
class THost {
public:
    THost();
    virtual ~THost();

    virtual QByteArray GetUserName() const { return FUserName; }
    virtual QByteArray GetHostName() const { return FHostName; }
    virtual QByteArray GetPassword() const { return FPassword; }
    virtual bool GetLoginPrompt() const { return FLoginPrompt; }
    virtual void SetUserName(const QByteArray& value);
    virtual void SetHostName(const QByteArray& value);
    virtual void SetPassword(const QByteArray& value);
    virtual void SetLoginPrompt(bool value);
    virtual TCollection* CreateDatabaseList() = 0;
    virtual bool ListsWithoutAddress() = 0;
    virtual void AbstractHook() = 0;
    virtual void SetAddress(const QByteArray& text) = 0;
    virtual void SetServerText(const QByteArray& text) { FServerText = text; }
    virtual QByteArray GetAddress() const = 0;
    virtual void Assign(THost* host);
    virtual void AssignToDatabase(TMetaDatabase* database);
    virtual void RefreshDatabaseList();
    virtual bool Login();
    virtual void ClearDatabaseList();
    virtual void FillDatabaseList(QStringList& list);
    virtual bool TrueHook() { return true; }

    // Fills list with the databases the host offers, trying the addresses in turn.
    void GetDatabaseList(QStringList* list, const QStringList& addresses);
    TCollection* DatabaseList();
    QByteArray ServerText() const { return FServerText; }
    bool ConnectionFlag() const { return FConnectionFlag; }
    bool SecondFlag() const { return FSecondFlag; }

protected:
    bool FListLoading = false;
    uint32_t FListStamp = 0;

private:
    QByteArray FHostName;
    std::unique_ptr<TCollection> FDatabaseList;
    bool FListMade = false;
    QByteArray FUserName;
    QByteArray FPassword;
    bool FLoginPrompt = false;
    bool FConnectionFlag = true;
    bool FSecondFlag = false;
    QByteArray FServerText;
};

using THostLoginCallback = std::function<bool(THost* host)>;
void SetHostLoginCallback(THostLoginCallback callback);

// The root of the model: the registered databases (and, in the flavour, the
// hosts), loaded from and saved to the registry under the shared mutex.
//
// Several running copies share the registry entries. A save first merges the
// entries that other copies wrote since this copy last loaded or saved (an
// entry this copy has never seen is taken in), so a save never drops a
// registration this copy did not remove itself.
class TMetaRepository : public TRegStoringComponent {
    Q_OBJECT
public:
    using TBeforeCommitEvent = std::function<void(QObject* sender, bool& accept)>;
    using TNotifyEvent = std::function<void(QObject* sender)>;
    using TCommitErrorEvent = std::function<void(QObject* sender, const std::exception& error)>;
    using TRefreshEvent =
        std::function<void(TRefreshableMetaCollection* sender, bool firstLoad, bool namesOnly)>;

    explicit TMetaRepository(QObject* owner = nullptr);
    ~TMetaRepository() override;

    void Assign(TPersistent* source) override;

    virtual TMetaDatabases* CreateDatabases();
    virtual TMetaDatabase* AddDatabase();
    // The host collection of the flavour; none here.
    virtual TMetaHosts* GetHosts() const { return nullptr; }

    // Made by CreateDatabases on first use (after construction, so that the
    // flavour's factory runs).
    TMetaDatabases* Databases() const;
    void SetDatabases(TMetaDatabases* collection);
    QStringList& KeyWords() { return FKeyWords; }
    QStringList& Functions() { return FFunctions; }
    void SetKeyWords(const QStringList& list) { FKeyWords = list; }
    void SetFunctions(const QStringList& list) { FFunctions = list; }
    // True while the registry is read into the model (a load, or the merge of
    // other copies' entries before a save).
    bool IsLoading() const { return Loading() || FMerging; }
    bool AddingEntry() const { return FAddingEntry; }
    void SetAddingEntry(bool value) { FAddingEntry = value; }

    // The property rules of the registry storing: the repository's own Name,
    // Tag, KeyWords and Functions are never stored; plain passwords are never
    // written; a registration's stored passwords are written only when its
    // StorePasswords is true (true when it has none).
    void FilterProperty(QObject* object, const QByteArray& name, bool saving, bool& accept) const;
    // Installs FilterProperty as the load and save property hooks.
    void InstallPropertyHooks();
    // After this copy took the registrations source read: the entries source saw in the
    // registry become the ones this copy has seen, so a save drops what was removed here
    // since and keeps what other copies removed gone.
    void TakeKnownEntries(const TMetaRepository& source) { FKnownEntries = source.FKnownEntries; }

    TNotifyEvent OnAfterCommit;
    TBeforeCommitEvent OnBeforeCommit;
    TCommitErrorEvent OnCommitError;
    TRefreshEvent OnCollectionRefresh;
    QString DefaultPort;
    QString DefaultService;
    TNotifyEvent ExplorerRepaint;
    bool ShowDefaultPort = false;
    // Called before a passed property of a database is read (application-wide
    // defaults of the data-grid settings).
    std::function<void(QObject* database, const QByteArray& name)> OnBeforeReadDatabaseProperty;

protected:
    bool DoLoad() override;
    bool DoSave() override;
    // The steps after a load: AfterLoad of every database and host.
    virtual void AfterLoadEntries();

private:
    // The registered collections that are stored under the repository key.
    struct TStoredCollection {
        QString Key;
        TMetaCollection* Collection = nullptr;
    };
    std::vector<TStoredCollection> StoredCollections() const;
    static QString EntryKey(const QObject* item);
    QString RegistryEntryKey(TRegistry& reg, const TMetaCollection* collection) const;
    void RememberEntries();
    void MergeForeignEntries();

    mutable TMetaDatabases* FDatabases = nullptr;
    QStringList FKeyWords;
    bool FAddingEntry = false;
    QStringList FFunctions;
    bool FMerging = false;
    // Per collection key: the entries this copy has seen in the registry.
    QHash<QString, QSet<QString>> FKnownEntries;
};

} // namespace harlock
