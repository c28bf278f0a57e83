/*
 * Keeps the registered databases and hosts in memory and exchanges them with the registry under
 * one named mutex per registry key. A load reads the stored collections, runs each entry's
 * AfterLoad and then remembers the entries' keys. A save first merges in entries that another
 * running copy stored meanwhile, telling them by those remembered keys, and only then writes.
 * Property hooks decide on the way what is stored, above all for passwords. THost stands apart
 * from this: it gathers login data, lists a server's databases and hands its settings to a
 * database entry.
 */
#include "metamodel/core/MetaRepository.h"

#include "platform/db/DBTypes.h"

#include "foundation/storing/AnsiText.h"
#include "foundation/storing/PropInfo.h"
#include "foundation/storing/PropStorage.h"
#include "foundation/storing/StoredDefaults.h"
#include "foundation/util/UpdateGuard.h"
#include "platform/NamedMutex.h"
#include "platform/Registry.h"
#include "platform/UseCounter.h"

#include <algorithm>
#include <string_view>

namespace harlock {

namespace {

THostLoginCallback gHostLogin;

// The names' lengths are known at compile time: a load compares every property's name.
bool SameName(const QByteArray& a, std::string_view b)
{
    // Comparing sizes first makes this a whole-name match that ignores case: "name" matches
    // "Name", while "NameSpace" does not.
    return a.size() == qsizetype(b.size()) && qstrnicmp(a.constData(), b.data(), a.size()) == 0;
}

bool StoresPasswords(const QObject* object)
{
    // An object without this property gives an invalid QVariant and counts as storing its
    // passwords; only an explicit false turns that off.
    const QVariant value = object->property("StorePasswords");
    return !value.isValid() || value.toBool();
}

// Settings of a database entry that start from the application-wide value.
bool IsGridSetting(const QByteArray& name)
{
    using namespace std::string_view_literals;
    static constexpr std::string_view names[] = {"LoadAllRowsMode"sv,
                                                 "SharedConnection"sv,
                                                 "AsyncQueryExecution"sv,
                                                 "SQLFilter"sv,
                                                 "SQLSort"sv,
                                                 "StrFldsWidth"sv,
                                                 "SwitchToGridModeRecs"sv,
                                                 "DetectErroneousObjects"sv,
                                                 "GetRecordsCountMode"sv,
                                                 "QuickQueryLatency"sv};
    return std::any_of(std::begin(names), std::end(names),
                       [&](std::string_view n) { return SameName(name, n); });
}

// Registrations store the values that differ from those of one made outside any repository
// and get them back on load. The grid settings are always stored: a missing one takes the
// current grid setting, which no fixed default can stand for.
[[maybe_unused]] const bool kDatabaseDefaultsRegistered = [] {
    RegisterDefaultsItem(
        &TMetaDatabases::staticMetaObject,
        [](const TCollection* collection) {
            return std::unique_ptr<TCollectionItem>(collection->ItemClass().Create(nullptr));
        },
        [](const QByteArray& name) { return IsGridSetting(name); });
    // The value itself is not needed; initialising a constant makes the registration run during
    // static initialisation, before any repository in main is made.
    return true;
}();

QString SyncNameOf(const QObject* object, const QString& tail)
{
    // Only the part after the last "::" of the class name is used, so a host "srv" on port "3051"
    // gives "Sync semaphore for TMetaHost srv:3051".
    QString name =
        QStringLiteral("Sync semaphore for ") +
        QString::fromLatin1(object->metaObject()->className()).section(QLatin1String("::"), -1) +
        QLatin1Char(' ') + tail;
    // Windows reserves the backslash in names of kernel objects for the namespace prefix, so one
    // inside a host name must not get through.
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name;
}

} // namespace

QString DefaultRepositoryKey()
{
    return QStringLiteral("\\Software\\Tolv\\Fenwold4\\Repository");
}

// Copies that work on the same registry key get the same mutex name and so wait for each other;
// other keys do not block. "\Software\X" becomes "TOLV_REGISTRY_LOCK__Software_X", with the
// leading backslash turned into the second underscore.
QString RepositoryMutexName(const QString& registryKey)
{
    QString key = registryKey;
    key.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return QStringLiteral("TOLV_REGISTRY_LOCK_") + key;
}

// ---------------------------------------------------------------------------
// Host

TMetaHost::TMetaHost(TCollection* collection) : TMetaObject(collection) {}

TMetaHost::~TMetaHost()
{
    // Called while the object is still a TMetaHost, since virtual calls from the base destructor
    // no longer reach this class. Collections also run it before they free an item, so it has to
    // bear a second call.
    BeforeDestruction();
    FSync.Reset();
}

void TMetaHost::InitMetaObject(TCollection* collection)
{
    TMetaObject::InitMetaObject(collection);
    // The type belongs to the key that Find looks up, so a new host is found as a direct
    // connection until its kind is changed.
    SetItemType(int32_t(dbctDirect));
}

void TMetaHost::AssignSettings(TMetaHost* source)
{
    if (!source || source == this)
        return;
    SetName(source->GetName());
    SetPort(source->GetPort());
    SetConnectionType(source->GetConnectionType());
}

// Built from the current name and port at each call, so renaming the host changes the result.
QString TMetaHost::SyncName() const
{
    return SyncNameOf(this, AnsiToWide(GetName()) + QLatin1Char(':') + AnsiToWide(GetPort()));
}

bool TMetaHost::AcquireSync()
{
    return FSync.Acquire([this] { return SyncName(); });
}

bool TMetaHost::ReleaseSync()
{
    return FSync.Release();
}

bool TMetaHost::IsSyncShared()
{
    return FSync.IsShared();
}

int32_t TMetaHost::SyncUseCount() const
{
    return FSync.Count();
}

TMetaHosts::TMetaHosts(QObject* owner, TMetaNamedItemClass itemClass)
    : TMetaCollection(owner, true, std::move(itemClass))
{
}

// Kinds are tried in a fixed order and the first hit wins: with a direct and an SSH host of the
// same name and port, the direct one is returned. The port is passed as the item's name space.
// Null means that no kind matched.
TMetaHost* TMetaHosts::Find(const QByteArray& name, const QByteArray& port)
{
    // The connection kind is part of the item's key.
    for (int32_t kind : {int32_t(dbctDirect), int32_t(dbctSSH), int32_t(dbctHTTP), -1})
        if (auto* host = static_cast<TMetaHost*>(FindItem(name, port, kind)))
            return host;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Database lister

void SetHostLoginCallback(THostLoginCallback callback)
{
    // Replaces the earlier callback for all THost objects; an empty one makes every login that
    // needs a prompt fail.
    gHostLogin = std::move(callback);
}

THost::THost() = default;
THost::~THost() = default;

void THost::SetUserName(const QByteArray& value)
{
    if (value != FUserName)
        FUserName = value;
}

void THost::SetHostName(const QByteArray& value)
{
    if (value != FHostName)
        FHostName = value;
}

void THost::SetPassword(const QByteArray& value)
{
    if (value != FPassword)
        FPassword = value;
}

void THost::SetLoginPrompt(bool value)
{
    FLoginPrompt = value;
}

TCollection* THost::DatabaseList()
{
    if (!FListMade) {
        // Set before the factory runs, so it is called only once. If it yields no list, later
        // calls return null instead of trying again, and callers have to allow for that.
        FListMade = true;
        FDatabaseList.reset(CreateDatabaseList());
    }
    return FDatabaseList.get();
}

// Copies the connection settings only; the database list, its stamp and its loading flag stay
// those of this object.
void THost::Assign(THost* host)
{
    if (!host)
        return;
    SetHostName(host->GetHostName());
    SetAddress(host->GetAddress());
    SetUserName(host->GetUserName());
    SetPassword(host->GetPassword());
    SetLoginPrompt(host->GetLoginPrompt());
    FConnectionFlag = host->FConnectionFlag;
    FSecondFlag = host->FSecondFlag;
    SetServerText(host->ServerText());
}

void THost::AssignToDatabase(TMetaDatabase* database)
{
    if (!database)
        return;
    database->SetHost(GetHostName());
    database->SetLogin(GetUserName());
    database->SetPassword(GetPassword());
}

void THost::RefreshDatabaseList()
{
    TCollection* list = DatabaseList();
    FListLoading = true;
    try {
        if (auto* refreshable = qobject_cast<TRefreshableMetaCollection*>(list))
            refreshable->Refresh();
        // Reached only when the refresh did not throw, so a failed one leaves the earlier stamp in
        // place.
        FListStamp = MetaTickCount();
    } catch (...) {
        // The loading flag must be dropped on this path too, or the list would count as loading
        // after the error.
        FListLoading = false;
        throw;
    }
    FListLoading = false;
}

// True when no prompt is wanted; otherwise the callback's answer decides.
bool THost::Login()
{
    if (!GetLoginPrompt())
        return true;
    if (gHostLogin)
        return gHostLogin(this);
    // No login dialog in the model: without a callback the login is not confirmed.
    return false;
}

void THost::ClearDatabaseList()
{
    if (TCollection* list = DatabaseList())
        list->Clear();
}

// The base class adds nothing; descendants supply the names for GetDatabaseList.
void THost::FillDatabaseList(QStringList&) {}

// Tries the addresses in order and stops at the first that yields names. The object keeps the last
// address tried, which after a success is the one that answered.
void THost::GetDatabaseList(QStringList* list, const QStringList& addresses)
{
    if (!list)
        return;
    list->clear();
    if (ListsWithoutAddress() || addresses.isEmpty()) {
        FillDatabaseList(*list);
        return;
    }
    bool answered = false;
    QString lastError;
    bool failed = false;
    for (const QString& address : addresses) {
        SetAddress(WideToAnsi(address));
        try {
            FillDatabaseList(*list);
            if (!list->isEmpty())
                return;
            // An empty answer still proves that the server was reached, so it suppresses the error
            // below.
            answered = true;
        } catch (const std::exception& error) {
            failed = true;
            if (auto* own = dynamic_cast<const Exception*>(&error))
                lastError = own->Message();
            else
                lastError = QString::fromUtf8(error.what());
        }
    }
    // Raised only when every address failed, with the text of the last failure. If the first
    // address throws and the second returns no names, the caller gets an empty list and no error.
    if (!answered && failed)
        throw EDatabaseError(lastError);
}

// ---------------------------------------------------------------------------
// Repository

TMetaRepository::TMetaRepository(QObject* owner) : TRegStoringComponent(owner)
{
    SetRootKey(HKEY_CURRENT_USER);
    SetRegistryKey(DefaultRepositoryKey());
    DefaultPort = QStringLiteral("3050");
    // The hooks capture this repository and must be in place before the first load or save, or the
    // password rules would not apply.
    InstallPropertyHooks();
}

TMetaRepository::~TMetaRepository()
{
    // The collection has this repository as owner, so it is freed here, while the repository's own
    // members still exist.
    delete FDatabases;
    FDatabases = nullptr;
}

TMetaDatabases* TMetaRepository::Databases() const
{
    // Made on first use, so even a const call may create the collection.
    if (!FDatabases)
        FDatabases = const_cast<TMetaRepository*>(this)->CreateDatabases();
    return FDatabases;
}

TMetaDatabases* TMetaRepository::CreateDatabases()
{
    return new TMetaDatabases(this, MetaItemClassOf<TMetaDatabase>());
}

TMetaDatabase* TMetaRepository::AddDatabase()
{
    // Marks the time in which Add runs; the scope restores the earlier value even when Add throws.
    const TScopedValue adding(FAddingEntry, true);
    return Databases()->Add();
}

void TMetaRepository::SetDatabases(TMetaDatabases* collection)
{
    // Copies the contents and leaves the passed collection with its caller; null and the
    // repository's own collection are ignored.
    if (collection && collection != Databases())
        Databases()->Assign(collection);
}

void TMetaRepository::Assign(TPersistent* source)
{
    if (auto* other = qobject_cast<TMetaRepository*>(source)) {
        if (other == this)
            return;
        Databases()->Assign(other->Databases());
        FFunctions = other->FFunctions;
        FKeyWords = other->FKeyWords;
        FAddingEntry = other->FAddingEntry;
        ShowDefaultPort = other->ShowDefaultPort;
        DefaultPort = other->DefaultPort;
        DefaultService = other->DefaultService;
    }
    TRegStoringComponent::Assign(source);
}

// Changes accept only where a rule applies, so the caller must set it beforehand. Nested objects
// are filtered on saving only; on loading they merely trigger the event for grid settings.
void TMetaRepository::FilterProperty(QObject* object, const QByteArray& name, bool saving,
                                     bool& accept) const
{
    if (object == this) {
        // These properties of the repository itself are skipped in both directions.
        if (SameName(name, "Name") || SameName(name, "Tag") || SameName(name, "KeyWords") ||
            SameName(name, "Functions"))
            accept = false;
        return;
    }
    if (!saving) {
        if (OnBeforeReadDatabaseProperty && qobject_cast<TMetaDatabase*>(object) &&
            IsGridSetting(name))
            OnBeforeReadDatabaseProperty(object, name);
        return;
    }
    // Plain passwords are not written, whatever StorePasswords says; the encrypted forms below
    // depend on that setting.
    if (SameName(name, "Password") || SameName(name, "SSHPassword")) {
        accept = false;
        return;
    }
    if (SameName(name, "EncryptedPassword") || SameName(name, "EncryptedSSHPassword") ||
        SameName(name, "VCEncryptedPassword") || SameName(name, "EncryptionEncryptedPassword"))
        accept = StoresPasswords(object);
}

void TMetaRepository::InstallPropertyHooks()
{
    OnSaveProperty() = [this](QObject* object, const QByteArray& name, bool& accept) {
        FilterProperty(object, name, true, accept);
    };
    OnLoadProperty() = [this](QObject* object, const QByteArray& name, bool& accept) {
        FilterProperty(object, name, false, accept);
    };
}

std::vector<TMetaRepository::TStoredCollection> TMetaRepository::StoredCollections() const
{
    std::vector<TStoredCollection> result;
    for (const TPropInfo& info : GetPropList(this)) {
        if (info.Kind != TPropKind::pkClass)
            continue;
        bool accept = true;
        // Asks with the saving rule, so a collection that is not written is not merged or
        // remembered either.
        FilterProperty(const_cast<TMetaRepository*>(this), info.Name, true, accept);
        if (!accept)
            continue;
        auto* collection = qobject_cast<TMetaCollection*>(GetObjectProp(this, info));
        if (collection)
            result.push_back({QString::fromLatin1(info.Name), collection});
    }
    return result;
}

// Gives the identity by which entries are compared across copies. It must be formed as in
// RegistryEntryKey, or a merge would take known entries for new ones. A database uses its alias,
// else its name; a host "srv" with port "3051" gives "srv:3051".
QString TMetaRepository::EntryKey(const QObject* item)
{
    if (auto* database = qobject_cast<const TMetaDatabase*>(item)) {
        const QByteArray alias = database->GetAlias();
        return AnsiToWide(alias.isEmpty() ? database->GetName() : alias);
    }
    if (auto* host = qobject_cast<const TMetaHost*>(item))
        return AnsiToWide(host->GetName()) + QLatin1Char(':') + AnsiToWide(host->GetPort());
    if (auto* named = qobject_cast<const TMetaNamedItem*>(item))
        return AnsiToWide(named->GetName());
    return {};
}

// Reads from the key that is open in reg, so the caller opens the entry's key first. A host's port
// is stored under "NameSpace".
QString TMetaRepository::RegistryEntryKey(TRegistry& reg, const TMetaCollection* collection) const
{
    const TMetaNamedItemClass& itemClass = collection->NamedItemClass();
    const QString name = QString::fromUtf8(reg.ReadString(QStringLiteral("Name")));
    if (itemClass.InheritsFrom(&TMetaDatabase::staticMetaObject)) {
        const QString alias = QString::fromUtf8(reg.ReadString(QStringLiteral("Alias")));
        return alias.isEmpty() ? name : alias;
    }
    if (itemClass.InheritsFrom(&TMetaHost::staticMetaObject))
        return name + QLatin1Char(':') +
               QString::fromUtf8(reg.ReadString(QStringLiteral("NameSpace")));
    return name;
}

// Takes the keys as they stand after a load or a successful save. The next merge uses them to tell
// an entry deleted here from one added elsewhere.
void TMetaRepository::RememberEntries()
{
    FKnownEntries.clear();
    for (const TStoredCollection& stored : StoredCollections()) {
        QSet<QString>& known = FKnownEntries[stored.Key];
        for (int32_t i = 0; i < stored.Collection->Count(); ++i)
            known.insert(EntryKey(stored.Collection->GetItem(i)));
    }
}

// Example: A and B were remembered, B was then deleted here, and the registry holds A, B and C. A
// is present, B is known and stays deleted, and only C is added.
void TMetaRepository::MergeForeignEntries()
{
    const std::vector<TStoredCollection> collections = StoredCollections();
    if (collections.empty())
        return;
    const QString file = Storage().RegistryFile;
    auto reg = file.isEmpty() ? std::make_unique<TRegistry>() : std::make_unique<TRegistry>(file);
    reg->SetRootKey(GetRootKey());
    storing_detail::TRegistryWalkOptions options;
    options.OnLoadString = &Storage().OnLoadString;
    options.OnLoadProperty = &Storage().OnLoadProperty;
    const TScopedValue merging(FMerging, true);
    for (const TStoredCollection& stored : collections) {
        const QString base = GetRegistryKey() + QLatin1Char('\\') + stored.Key;
        // Opened without creating it; a missing key means that nothing has been stored for this
        // collection yet.
        if (!reg->OpenKey(base, false))
            continue;
        QSet<QString> present;
        for (int32_t i = 0; i < stored.Collection->Count(); ++i)
            present.insert(EntryKey(stored.Collection->GetItem(i)));
        // With nothing remembered yet this set is empty, and every stored entry that is not
        // present counts as foreign.
        const QSet<QString>& known = FKnownEntries[stored.Key];
        const std::unique_ptr<TCollectionItem> defaults = NewDefaultsItem(stored.Collection);
        QStringList items;
        for (const QString& key : reg->GetKeyNames())
            if (key.startsWith(QLatin1String("Item")))
                items << key;
        // Sorts by the number after "Item", so "Item2" comes before "Item10", unlike in a text
        // sort. Keys without a valid number count as 100000 and, the sort being stable, keep their
        // order among themselves.
        std::stable_sort(items.begin(), items.end(), [](const QString& a, const QString& b) {
            bool okA = false;
            bool okB = false;
            const int na = a.mid(4).toInt(&okA);
            const int nb = b.mid(4).toInt(&okB);
            return (okA ? na : 100000) < (okB ? nb : 100000);
        });
        for (const QString& item : items) {
            if (!reg->OpenKey(base + QLatin1Char('\\') + item, false))
                continue;
            const QString key = RegistryEntryKey(*reg, stored.Collection);
            // A lone ":" is the key of a host with neither name nor port, the counterpart of an
            // empty key.
            if (key.isEmpty() || key == QLatin1String(":") || known.contains(key) ||
                present.contains(key))
                continue;
            // An entry another copy registered: taken in as it is stored.
            TMetaObject* entry = stored.Collection->Add();
            storing_detail::LoadObjectFromKey(*reg, entry, options, defaults.get());
            // Keeps a second stored entry with the same key from being added as well.
            present.insert(key);
            if (auto* database = qobject_cast<TMetaDatabase*>(entry))
                database->AfterLoad();
            else if (auto* host = qobject_cast<TMetaHost*>(entry))
                host->AfterLoad();
        }
    }
}

void TMetaRepository::AfterLoadEntries()
{
    for (int32_t i = 0; i < Databases()->Count(); ++i)
        Databases()->GetItem(i)->AfterLoad();
    // There may be no host collection, so it is checked for null.
    if (TMetaHosts* hosts = GetHosts())
        for (int32_t i = 0; i < hosts->Count(); ++i)
            hosts->GetItem(i)->AfterLoad();
}

bool TMetaRepository::DoLoad()
{
    NamedMutex mutex(RepositoryMutexName(GetRegistryKey()));
    // Held until the method returns, so no copy using the same mutex can write while this one
    // reads.
    NamedMutexLocker lock(mutex);
    const bool result = TRegStoringComponent::DoLoad();
    AfterLoadEntries();
    RememberEntries();
    return result;
}

bool TMetaRepository::DoSave()
{
    NamedMutex mutex(RepositoryMutexName(GetRegistryKey()));
    NamedMutexLocker lock(mutex);
    try {
        // Runs under the same lock as the write below; otherwise another copy could store an entry
        // between the two steps and lose it.
        MergeForeignEntries();
    } catch (const std::exception& error) {
        // Without the other copies' entries a save would drop them.
        SetLastError(QString::fromUtf8(error.what()));
        return false;
    }
    const bool result = TRegStoringComponent::DoSave();
    // After a failed save the old keys must stay. If B was deleted here and forgotten now, the
    // next merge would find B in the registry, take it for foreign and bring it back.
    if (result)
        RememberEntries();
    return result;
}

} // namespace harlock
