/*
 * Models registered databases and the list that holds them. A base database keeps credentials,
 * alias, connection state and table and report collections; a derived one adds tool settings,
 * version control fields, connection listeners and a cross-process use count. Connecting and
 * disconnecting enter through non-virtual methods, with virtual steps beside them for subclasses
 * to override. Alias changes pass through one private setter that also tells the owning
 * collection, because that collection finds items through a case-insensitive index. A worker's
 * database copy is given up by handing over its unique_ptr.
 */
#pragma once

#include "metamodel/core/MetaEnums.h"
#include "metamodel/core/MetaGenerics.h"
#include "metamodel/core/MetaObjects.h"
#include "platform/UseCounter.h"

#include <QByteArray>
#include <QByteArrayList>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <mutex>

namespace harlock {

// Declared ahead because the listener interface and the login callback take TMetaDatabase pointers
// before the class is defined.
class TMetaDatabase;
class TMetaDatabases;
class TMetaHost;
class THost;

// Font character sets of a database's text.
QByteArray GetFontCharsetName(TDatabaseFontCharset value);
QByteArray GetFontCharsetDescription(TDatabaseFontCharset value);
TDatabaseFontCharset FontCharsetFromName(const QByteArray& text);
TDatabaseFontCharset FontCharsetFromDescription(const QByteArray& text);
// GetFontCharset of TManagerDatabase returns this number for the stored enum value, so the enum
// stays the setting and the Windows number is derived on each call.
int32_t FontCharsetToWindows(TDatabaseFontCharset value);
void ListFontCharsetNames(QStringList& list);

// Followed by windows that show a database.
class IDatabaseConnectionListener {
public:
    virtual ~IDatabaseConnectionListener() = default;
    virtual void DatabaseConnected(TMetaDatabase* database) = 0;
    virtual void DatabaseDisconnecting(TMetaDatabase* database) = 0;
    virtual void DatabaseDestroying(TMetaDatabase* database) = 0;
    // The one question among the listener's methods: the others return nothing, so an objection to
    // disconnecting can be expressed only here.
    virtual bool CanDisconnectDatabase(TMetaDatabase* database) = 0;
};

// Login callback of the application: asked with the database (or host); it
// answers whether the login was confirmed, having set login and password.
using TDatabaseLoginCallback = std::function<bool(TMetaDatabase* database)>;
void SetDatabaseLoginCallback(TDatabaseLoginCallback callback);
// Returns a copy, so a caller that has fetched the callback keeps it even if another is set
// meanwhile. The copy may be empty, and calling an empty std::function throws, so test it first.
TDatabaseLoginCallback DatabaseLoginCallback();

// A database with that alias is registered already.
class EDuplicateAlias : public Exception {
public:
    using Exception::Exception;
};

// A registered database: its registration settings, its object collections
// and the point where connecting and disconnecting happen.
class TMetaDatabase : public TMetaObject {
    Q_OBJECT
    Q_PROPERTY(QByteArray EncryptedPassword READ GetEncryptedPassword WRITE SetEncryptedPassword)
public:
    using TNotifyEvent = std::function<void(QObject* sender)>;

    explicit TMetaDatabase(TCollection* collection = nullptr);
    ~TMetaDatabase() override;

    // A new database object of this object's own class, in no collection (each class
    // of database makes its own).
    virtual TMetaDatabase* NewOfSameClass() const { return CreateMetaObject<TMetaDatabase>(nullptr); }

    void InitMetaObject(TCollection* collection) override;
    void Assign(TPersistent* source) override;
    bool IsModified() const override;
    void ClearModifications(bool keep) override;
    void Invalidate() override;
    void CreateSubCollections() override;
    void FreeSubCollections() override;

    // Returns the base collection type, so a subclass can override this to supply its own kind of
    // table collection without changing the callers.
    virtual TMetaTables* CreateTablesCollection();
    virtual void AssignToHost(THost* host);
    virtual TMetaReports* CreateReportsCollection();
    virtual TToDoItems* CreateToDoItems();
    // Reports the stored flag and does not probe the server, so a dropped connection shows only
    // once something updates the flag.
    virtual bool GetConnected() const { return FConnected; }
    virtual QByteArray GetHost() const { return FHost; }
    virtual void SetHost(const QByteArray& value);
    virtual QByteArray GetLogin() const { return FLogin; }
    virtual QByteArray GetPassword() const { return FPassword; }
    virtual bool DoConnect();
    virtual void AfterConnect();
    virtual bool DoDisconnect();
    virtual bool GetLoginPrompt() const { return FLoginPrompt; }
    virtual void SetLoginPrompt(bool value);
    virtual void SetLogin(const QByteArray& value);
    virtual void SetPassword(const QByteArray& value);
    // The base pattern is the bare placeholder, so text formatted with it comes out unchanged:
    // orders stays orders. A subclass that needs quotes puts them around the %s.
    virtual QByteArray GetQuoteFormat() const { return QByteArrayLiteral("%s"); }
    virtual QByteArray GetPort() const { return {}; }
    // The base discards the value, and GetPort answers empty, so a port set here cannot be read
    // back. A subclass with a port has to override both.
    virtual void SetPort(const QByteArray&) {}
    virtual void DoConnected() {}
    virtual QByteArray GetAlias() const { return FAlias; }
    virtual bool IsSlow() const { return FIsSlow; }
    // With a count of 0, no index is valid for GetSubCollection in the base. A subclass that
    // raises the count must override GetSubCollection too, so that each index below the count has
    // an answer.
    virtual int32_t GetSubCollectionCount() const { return 0; }
    virtual TRefreshableMetaCollection* GetSubCollection(int32_t index) const;
    virtual bool HasConnectionError() const { return false; }
    // Three digits means milliseconds: a time ending in .123 keeps its whole fraction, while
    // .123456 has more digits than this allows.
    virtual int32_t GetTimeFractionDigits() const { return 3; }
    virtual void SetAlias(const QByteArray& value);
    virtual void AfterLoad();
    virtual void AssignSettings(TMetaDatabase* database);
    virtual void AssignRegistration(TMetaDatabase* database);
    virtual void AssignVersionControlState(TMetaDatabase*) {}
    virtual void PrepareHost(THost* host);
    // Gives the same flag as GetLoginPrompt here, but as a separate virtual: a subclass can change
    // the answer of one while the other still tells the stored setting.
    virtual bool GetLoginPromptSetting() const { return FLoginPrompt; }
    virtual void SetRefreshedAll(bool flag);
    virtual void SetOfflineMode(bool flag);
    // The results come back through the last two references, the name first and the prefix second.
    // Both are QByteArray, so swapped arguments compile without complaint.
    virtual void SplitQualifiedName(const QByteArray& full, const QByteArray& separator,
                                    QByteArray& name, QByteArray& prefix) const;
    // Whether items record their name-space changes (kind 13); no database of
    // the model does.
    virtual bool RecordsNameSpaceChanges() const { return false; }
    virtual bool UsesNameSpaces() const { return false; }

    // Connect and Disconnect are not virtual. Subclasses change behaviour in DoConnect,
    // AfterConnect and DoDisconnect, as TManagerDatabase does with the last two.
    bool Connect();
    bool Disconnect();
    // Returns nothing, so a caller that must know whether the change succeeded should use Connect
    // or Disconnect, or read GetConnected afterwards.
    void SetConnected(bool value);
    bool IsConnecting() const { return FConnecting; }
    bool IsDisconnecting() const { return FDisconnecting; }

    // This pair backs the EncryptedPassword property, so code that walks the Qt properties meets
    // the password in this form; the plain GetPassword is not a property.
    QByteArray GetEncryptedPassword() const;
    void SetEncryptedPassword(const QByteArray& value);
    QByteArray DeferredPassword() const { return FDeferredPassword; }

    TMetaTables* GetTables(bool refresh);
    TMetaReports* GetReports(bool refresh);
    // Tables and Reports hand out the stored pointers as they are, without creating or refreshing
    // anything, so the result is null as long as no collection has been made. GetTables and
    // GetReports take a refresh choice instead.
    TMetaTables* Tables() const { return FTables; }
    TMetaReports* Reports() const { return FReports; }
    TMetaTable* FindTable(const QByteArray& name, bool refresh);
    TMetaFields* FindFieldCollection(const QByteArray& tableName, bool refresh);
    TMetaIndices* FindIndexCollection(const QByteArray& tableName, bool refresh);
    // The table name comes first, then the field or index name. Both have the same type, so a
    // swapped pair compiles and simply looks up the wrong thing.
    TMetaField* FindField(const QByteArray& tableName, const QByteArray& fieldName, bool refresh);
    TMetaIndex* FindIndex(const QByteArray& tableName, const QByteArray& indexName, bool refresh);
    TMetaReport* FindReport(const QByteArray& name, int32_t kind, bool refresh);
    // The tick must come from the same counter as the values given to SetLastChangeStamp, which
    // passes them on to SetRefreshStamp and keeps no separate change stamp here.
    bool IsChangedSince(uint32_t tick) const;
    QByteArray ExtractObjectName(const QByteArray& qualifiedName,
                                 const QByteArray& separator) const;
    QByteArray ExtractNamePrefix(const QByteArray& qualifiedName,
                                 const QByteArray& separator) const;
    // Stamps the database as changed now (a commit under it).
    void SetLastChangeStamp(uint32_t tick) { SetRefreshStamp(tick); }

    bool Cached = false;
    // This flag and the next are plain fields here; they become Qt properties only in
    // TManagerDatabase.
    bool RefreshOnConnect = true;
    bool AskedNotToRefreshOnConnect = false;
    bool ClearOnDisconnect = true;
    // Any of these events may be empty, and calling an empty std::function throws, so test before
    // calling. The sender arrives as QObject and needs a cast to reach database members.
    TNotifyEvent OnAfterConnect;
    TNotifyEvent OnBeforeConnect;
    TNotifyEvent OnBeforeDisconnect;
    TNotifyEvent OnObjectRenamed;
    // What long refreshes and walks of the database's objects signal, each may
    // be empty: a start with a value (a number of steps, or the code of the
    // operation), a step whose flag asks to stop, and the notification of an
    // item reached (none for entries that are no objects), which may ask to stop.
    std::function<void(TMetaDatabase* sender, int32_t value)> OnProgressStart;
    // The flag is passed by reference and a handler may leave it untouched, so the caller has to
    // set it to false before each call.
    std::function<void(TMetaDatabase* sender, bool& stop)> OnProgressStep;
    std::function<void(TMetaDatabase* sender, QObject* item, bool& stop)> OnItemNotification;

protected:
    void SetIsSlow(bool value) { FIsSlow = value; }
    // Changes the flag alone: it opens or closes nothing, runs no event and leaves the
    // collection's ConnectedCount as it was. Subclasses need it because FConnected is private.
    void SetConnectedMark(bool value) { FConnected = value; }
    TMetaDatabases* OwnerDatabases() const;
    // Skips the virtual SetAlias, and with it whatever a subclass adds there, but still goes
    // through StoreAlias so that the alias index learns of the change.
    void SetAliasDirect(const QByteArray& value) { StoreAlias(value); }
    // Pending modifications and identities of the object itself.
    void DiscardOwnModifications();

private:
    // Sets the alias and tells the owning collection's alias index.
    void StoreAlias(const QByteArray& value);

    bool FConnected = false;
    QByteArray FHost;
    QByteArray FLogin;
    QByteArray FPassword;
    TMetaTables* FTables = nullptr;
    TMetaReports* FReports = nullptr;
    bool FLoginPrompt = false;
    bool FDisconnecting = false;
    bool FConnecting = false;
    QByteArray FAlias;
    bool FIsSlow = false;
    QByteArray FDeferredPassword;
};

// A registered database of the running program, with the settings of the
// tools and the cross-process use count.
class TManagerDatabase : public TMetaDatabase {
    Q_OBJECT
    Q_PROPERTY(bool RefreshOnConnect MEMBER RefreshOnConnect)
    Q_PROPERTY(bool AskedNotToRefreshOnConnect MEMBER AskedNotToRefreshOnConnect)
    Q_PROPERTY(bool LoadAllRowsMode MEMBER LoadAllRowsMode)
    Q_PROPERTY(bool SharedConnection MEMBER SharedConnection)
    Q_PROPERTY(bool AsyncQueryExecution MEMBER AsyncQueryExecution)
    Q_PROPERTY(bool SQLFilter MEMBER SQLFilter)
    Q_PROPERTY(bool SQLSort MEMBER SQLSort)
    Q_PROPERTY(int StrFldsWidth MEMBER StrFldsWidth)
    Q_PROPERTY(int SwitchToGridModeRecs MEMBER SwitchToGridModeRecs)
    Q_PROPERTY(bool SelectAll MEMBER SelectAll)
    Q_PROPERTY(int LimitRecords MEMBER LimitRecords)
    Q_PROPERTY(bool StoreResult MEMBER StoreResult)
    Q_PROPERTY(bool _DontRestoreSorting MEMBER _DontRestoreSorting)
    Q_PROPERTY(bool SQLLogIsUnicode MEMBER SQLLogIsUnicode)
    Q_PROPERTY(bool MetaLogIsUnicode MEMBER MetaLogIsUnicode)
    Q_PROPERTY(bool Selected MEMBER Selected)
    Q_PROPERTY(QByteArray ScriptDir MEMBER ScriptDir)
    Q_PROPERTY(uint QuickQueryLatency MEMBER QuickQueryLatency)
    Q_PROPERTY(
        harlock::TMetaEnums::TGetRecordsCountMode GetRecordsCountMode MEMBER GetRecordsCountMode)
    Q_PROPERTY(bool AutoCommit READ GetAutoCommit WRITE SetAutoCommit)
    Q_PROPERTY(bool ForDBComparer MEMBER ForDBComparer)
public:
    explicit TManagerDatabase(TCollection* collection = nullptr);
    ~TManagerDatabase() override;

    // Each further subclass needs its own override; one that leaves it out inherits this and
    // produces a plain TManagerDatabase.
    TMetaDatabase* NewOfSameClass() const override { return CreateMetaObject<TManagerDatabase>(nullptr); }

    void InitMetaObject(TCollection* collection) override;
    void BeforeDestruction() override;
    void Assign(TPersistent* source) override;
    void AfterConnect() override;
    bool DoDisconnect() override;
    void AssignRegistration(TMetaDatabase* database) override;
    void AssignVersionControlState(TMetaDatabase* database) override;

    // The AutoCommit property reads and writes through this virtual pair, unlike the MEMBER
    // properties, so an override takes effect there too. Code that touches the public field
    // directly bypasses it.
    virtual bool GetAutoCommit() const { return AutoCommit; }
    virtual void SetAutoCommit(bool value) { AutoCommit = value; }
    // These getters return the public fields of the same name by default. Read through the getter,
    // since a subclass may answer differently from the field.
    virtual QByteArray GetMetaDir() const { return MetaDir; }
    virtual bool GetMetaLog() const { return MetaLog; }
    virtual QByteArray GetMetaLogFile() const { return MetaLogFile; }
    virtual QByteArray GetQuickSaveDirectory() const { return QuickSaveDirectory; }
    virtual bool GetSQLLog() const { return SQLLog; }
    virtual QByteArray GetSQLLogFile() const { return SQLLogFile; }
    virtual TToDoItems* GetToDoItems() const { return FToDoItems; }
    virtual QObject* CreateVersionControlObject() { return nullptr; }
    virtual bool IsCapitalizingNames() const { return false; }

    // Cross-process use count "Sync semaphore for <class> <alias>".
    bool AcquireSync();
    bool ReleaseSync();
    bool IsSyncShared();
    int32_t SyncUseCount() const;
    // The alias is part of the name, so processes share a count only if class and alias both
    // agree. Changing the alias changes the name, which matters while a use is still held.
    QString SyncName() const;

    // Listeners are kept as raw pointers, so a listener must remove itself before it is destroyed,
    // or the list is left with a dangling pointer.
    void AddListener(IDatabaseConnectionListener* listener);
    void RemoveListener(IDatabaseConnectionListener* listener);
    bool CanDisconnectFor(IDatabaseConnectionListener* listener);
    int32_t ListenerCount() const { return static_cast<int32_t>(FListeners.size()); }
    void ResetVersionControl();
    int32_t GetFontCharset() const { return FontCharsetToWindows(DBFontCharSet); }
    QByteArray GetVCEncryptedPassword() const;
    void SetVCEncryptedPassword(const QByteArray& value);
    // The three option objects belong to this database through unique_ptr. Callers must not delete
    // them or keep the pointers beyond the database's life.
    TVCExecScriptOptions* VCSqlScriptOptions() const { return FVCSqlScriptOptions.get(); }
    TVCExecScriptOptions* VCSqlEditorOptions() const { return FVCSqlEditorOptions.get(); }
    TVCExecScriptOptions* VCSqlBuilderOptions() const { return FVCSqlBuilderOptions.get(); }
    // Gives the list itself, not a copy, so edits take effect at once and no setter runs. Removing
    // the entry "5", for example, also removes the mark that IsNodeKindHidden(5) looks for.
    QByteArrayList& Strings() { return FStrings; }
    // Whether the explorer hides the node kind (its code is in Strings as decimal text).
    bool IsNodeKindHidden(int32_t kind) const;

    // Only the fields named in the Q_PROPERTY list above can be reached by property name. SQLLog,
    // AutoConnect and MetaLog are not among them, so code that copies or stores settings by
    // property has to handle such fields itself.
    bool SQLLog = false;
    bool AutoConnect = false;
    bool MetaLog = false;
    TDatabaseFontCharset DBFontCharSet = dfcDEFAULT_CHARSET;
    QByteArray ImportDir, ExportDir, MetaLogFile, MetaDir, SQLLogFile;
    QByteArray ReportDir, ReportLastDir, HTMLDir, BackupDir, ScriptDir;
    QByteArray ExportLastDir, ImportLastDir, QuickSaveDirectory;
    TDBConnectionType DBConnectionType = dbctDirect;
    bool SharedConnection = false;
    bool SQLSort = false;
    bool LoadAllRowsMode = false;
    int StrFldsWidth = 20;
    bool SQLFilter = false;
    int SwitchToGridModeRecs = 1000;
    bool SelectAll = false;
    int LimitRecords = 0;
    bool StoreResult = false;
    bool _DontRestoreSorting = false;
    bool MetaLogIsUnicode = true;
    bool SQLLogIsUnicode = true;
    bool AsyncQueryExecution = true;
    bool Selected = false;
    bool TreeBySchemas = true;
    QByteArray CVSExecutablePath, SVNLibPath, VSSDbFilename, TFSWorkspace, TFSServer, VCUsername;
    QByteArray VCPassword;
    TSVCType VCProvider = svcCVS;
    QByteArray VCProject, VCWorkingFolder;
    bool VCEnabled = false;
    // The id starts at -1 and the open state is a separate flag, so code that changes one has to
    // keep the other in step.
    int32_t VCSessionId = -1;
    bool VCSessionOpen = false;
    QByteArray VCBranch;
    QByteArray CVSRoot;
    TGetRecordsCountMode GetRecordsCountMode = grcNever;
    bool Offline = false;
    uint QuickQueryLatency = 0;
    bool ForDBComparer = false;
    bool AutoCommit = false;

private:
    void NotifyDestroying();
    TToDoItems* FToDoItems = nullptr;
    QByteArrayList FStrings;
    UseCountSync FSync;
    std::unique_ptr<TVCExecScriptOptions> FVCSqlScriptOptions;
    std::unique_ptr<TVCExecScriptOptions> FVCSqlEditorOptions;
    std::unique_ptr<TVCExecScriptOptions> FVCSqlBuilderOptions;
    QList<IDatabaseConnectionListener*> FListeners;
    // Owned here, so the object must not also have a QObject parent that could delete it first; it
    // would then be deleted twice.
    std::unique_ptr<QObject> FVersionControlObject;
    bool FListenersNotified = false;
};

// The database collection of the repository.
class TMetaDatabases : public TMetaCollection {
    Q_OBJECT
public:
    explicit TMetaDatabases(QObject* owner,
                            TMetaNamedItemClass itemClass = MetaItemClassOf<TMetaDatabase>());

    void Assign(TPersistent* source) override;
    // Refreshing does nothing in the base list, so the registered items stay as they are.
    // TManagerDatabases overrides DoRefresh but keeps the empty DoRefreshNames.
    void DoRefresh() override {}
    void DoRefreshNames() override {}

    // The cast is unchecked and holds only if the item class given to the constructor makes
    // TMetaDatabase objects or descendants of it.
    TMetaDatabase* Add() { return static_cast<TMetaDatabase*>(TMetaCollection::Add()); }
    TMetaDatabase* GetItem(int32_t index) const override
    {
        return static_cast<TMetaDatabase*>(TMetaCollection::GetItem(index));
    }
    // The index key ignores case, so Sales and SALES fall under the same key. An exact search
    // therefore still has to compare the real alias of the items found there.
    TMetaDatabase* FindByAlias(const QByteArray& alias, bool exact);
    int32_t IndexOfAlias(const QByteArray& alias, bool exact) const;
    int32_t IndexOf(const TMetaDatabase* database) const { return IndexOfObject(database); }
    int32_t GetCount() const { return Count(); }
    void GetHostNames(QByteArrayList& list) const;
    void UpdateConnectedCount();
    bool HasConnected() const;

    // A stored number, not one computed on reading, so it is only as current as its last update.
    int32_t ConnectedCount = 0;

protected:
    // Receives the collection's notifications about its items. An alias change is no such event
    // and arrives through AliasChanged instead.
    void Notify(TCollectionItem* item, TCollectionNotification action) override;

private:
    // Lets TMetaDatabase report an alias change through the private AliasChanged, while the index
    // stays closed to other classes.
    friend class TMetaDatabase;
    void AliasChanged(TMetaDatabase* database);
    void IndexItem(TCollectionItem* item, const QByteArray& key);
    void UnindexItem(const TCollectionItem* item);

    // The items by their alias in upper case (the equality of AnsiSameText), kept up to date
    // as items come, go and change their alias, so that a lookup reads no other item.
    QHash<QByteArray, QList<TCollectionItem*>> FAliasIndex;
    // The key each item is currently filed under. After a rename from Sales to Stock the item no
    // longer knows its old alias, so UnindexItem, which gets only the item, needs SALES from here
    // to find the old entry before the item is filed under STOCK. Both maps must change together,
    // or a stale pointer stays in the index.
    QHash<const TCollectionItem*, QByteArray> FAliasKeys;
};

// The same list, typed for TManagerDatabase. The casts rely on the item class producing that type,
// so a class passed to the constructor must derive from it. Add and FindByAlias hide the base
// versions, so through a TMetaDatabases pointer they return the base type; GetItem is a true
// override with a narrower return type.
class TManagerDatabases : public TMetaDatabases {
    Q_OBJECT
public:
    explicit TManagerDatabases(QObject* owner,
                               TMetaNamedItemClass itemClass = MetaItemClassOf<TManagerDatabase>())
        : TMetaDatabases(owner, std::move(itemClass))
    {
    }
    void DoRefresh() override;

    TManagerDatabase* Add() { return static_cast<TManagerDatabase*>(TMetaDatabases::Add()); }
    TManagerDatabase* GetItem(int32_t index) const override
    {
        return static_cast<TManagerDatabase*>(TMetaDatabases::GetItem(index));
    }
    TManagerDatabase* FindByAlias(const QByteArray& alias, bool exact)
    {
        return static_cast<TManagerDatabase*>(TMetaDatabases::FindByAlias(alias, exact));
    }
};

// A database copy a worker leaves behind: disconnected on the calling thread (its errors
// dropped), then deleted on the thread it belongs to, where its timers and signals live.
void DisconnectAndDeleteLater(std::unique_ptr<TMetaDatabase> database);

} // namespace harlock
