/*
 * Models registered databases and the collections that hold them, along with the table of font
 * character sets. Connect and Disconnect wrap DoConnect and DoDisconnect with the event handlers,
 * the connected state and the owner's ConnectedCount, and the Find methods search the tables and
 * reports, refreshing them when asked. TManagerDatabase adds listeners that hear of connecting,
 * disconnecting and destruction, a sync count and the registration settings. TMetaDatabases keeps
 * an alias index that follows both item notifications and alias changes, so an alias has to be
 * changed through SetAlias or StoreAlias.
 */
#include "metamodel/core/MetaDatabases.h"

#include "foundation/crypto/StoredPasswords.h"
#include "foundation/storing/AnsiText.h"
#include "foundation/util/NewValue.h"
#include "metamodel/core/MetaRepository.h"
#include "metamodel/servers/ModelUse.h"
#include "platform/DeferredDeleteHold.h"
#include "platform/Thread.h"
#include "platform/UseCounter.h"

#include <QCoreApplication>
#include <QThread>

#include <algorithm>

namespace harlock {

// ---------------------------------------------------------------------------
// Font character sets

namespace {

struct TFontCharsetInfo {
    const char* Name;
    const char* Description;
    int32_t Windows;
};

// TDatabaseFontCharset values are used as indexes into this table, so its rows have to keep the
// order of the enumeration, and kFontCharsetCount has to equal their number.
const TFontCharsetInfo kFontCharsets[] = {
    {"DEFAULT_CHARSET", "", 1},
    {"ANSI_CHARSET", "ANSI characters", 0},
    {"SYMBOL_CHARSET", "Standard symbol set", 2},
    {"MAC_CHARSET", "Macintosh characters", 77},
    {"SHIFTJIS_CHARSET", "Japanese shift-JIS characters", 128},
    {"HANGEUL_CHARSET", "Korean characters (Wansung)", 129},
    {"JOHAB_CHARSET", "Korean characters (Johab)", 130},
    {"GB2312_CHARSET", "Simplified Chinese characters", 134},
    {"CHINESEBIG5_CHARSET", "Traditional Chinese characters", 136},
    {"GREEK_CHARSET", "Greek characters", 161},
    {"TURKISH_CHARSET", "Turkish characters", 162},
    {"VIETNAMESE_CHARSET", "Vietnamese characters", 163},
    {"HEBREW_CHARSET", "Hebrew characters", 177},
    {"ARABIC_CHARSET", "Arabic characters", 178},
    {"BALTIC_CHARSET", "Baltic characters", 186},
    {"RUSSIAN_CHARSET", "Cyrillic characters", 204},
    {"THAI_CHARSET", "Thai characters", 222},
    {"EASTEUROPE_CHARSET", "Includes diacritical marks", 238},
    {"OEM_CHARSET", "Depends on the codepage of the OS", 255},
};
constexpr int kFontCharsetCount = 19;

bool ValidCharset(TDatabaseFontCharset value)
{
    return static_cast<int>(value) >= 0 && static_cast<int>(value) < kFontCharsetCount;
}

TDatabaseLoginCallback gDatabaseLogin;

} // namespace

QByteArray GetFontCharsetName(TDatabaseFontCharset value)
{
    return ValidCharset(value) ? QByteArray(kFontCharsets[value].Name) : QByteArray();
}

// Builds the name followed by the text in brackets: row 15 gives "RUSSIAN_CHARSET (Cyrillic
// characters)". DEFAULT_CHARSET has an empty text and gives the name alone.
// FontCharsetFromDescription compares with this very string, so a change of the format changes
// what it recognises.
QByteArray GetFontCharsetDescription(TDatabaseFontCharset value)
{
    if (!ValidCharset(value))
        return {};
    QByteArray text = kFontCharsets[value].Name;
    if (*kFontCharsets[value].Description)
        text += QByteArray(" (") + kFontCharsets[value].Description + ')';
    return text;
}

TDatabaseFontCharset FontCharsetFromName(const QByteArray& text)
{
    for (int i = 0; i < kFontCharsetCount; ++i)
        if (AnsiSameText(kFontCharsets[i].Name, text))
            return static_cast<TDatabaseFontCharset>(i);
    return dfcDEFAULT_CHARSET;
}

TDatabaseFontCharset FontCharsetFromDescription(const QByteArray& text)
{
    for (int i = 0; i < kFontCharsetCount; ++i)
        if (AnsiSameText(GetFontCharsetDescription(static_cast<TDatabaseFontCharset>(i)), text))
            return static_cast<TDatabaseFontCharset>(i);
    return dfcDEFAULT_CHARSET;
}

// An invalid value maps to 1, the number of DEFAULT_CHARSET; row 15 gives 204.
int32_t FontCharsetToWindows(TDatabaseFontCharset value)
{
    return ValidCharset(value) ? kFontCharsets[value].Windows : 1;
}

void ListFontCharsetNames(QStringList& list)
{
    list.clear();
    for (int i = 0; i < kFontCharsetCount; ++i)
        list << QString::fromLatin1(kFontCharsets[i].Name);
}

// Takes ownership. The object is handed to deleteLater even when the disconnect fails, so it goes
// once control is back in the event loop, and calls already under way on it can finish first.
void DisconnectAndDeleteLater(std::unique_ptr<TMetaDatabase> database)
{
    if (!database)
        return;
    try {
        if (database->GetConnected())
            database->Disconnect();
    } catch (const std::exception&) {
    }
    database.release()->deleteLater();
}

void SetDatabaseLoginCallback(TDatabaseLoginCallback callback)
{
    gDatabaseLogin = std::move(callback);
}

TDatabaseLoginCallback DatabaseLoginCallback()
{
    return gDatabaseLogin;
}

// ---------------------------------------------------------------------------
// Database

TMetaDatabase::TMetaDatabase(TCollection* collection) : TMetaObject(collection) {}

// When this body runs the derived part is already gone, so a subclass that needs its own
// BeforeDestruction has to call it from its own destructor, as TManagerDatabase does.
TMetaDatabase::~TMetaDatabase()
{
    BeforeDestruction();
    FreeSubCollections();
}

void TMetaDatabase::InitMetaObject(TCollection* collection)
{
    ClearOnDisconnect = true;
    RefreshOnConnect = true;
    TMetaObject::InitMetaObject(collection);
}

TMetaTables* TMetaDatabase::CreateTablesCollection()
{
    return new TMetaTables(this);
}

TMetaReports* TMetaDatabase::CreateReportsCollection()
{
    return new TMetaReports(this);
}

TToDoItems* TMetaDatabase::CreateToDoItems()
{
    return new TToDoItems(this);
}

void TMetaDatabase::CreateSubCollections()
{
    TMetaObject::CreateSubCollections();
    FTables = CreateTablesCollection();
    FReports = CreateReportsCollection();
    AddAttached(FTables);
}

// The pointers are nulled after the delete, so a second call deletes nothing here, and the methods
// that test them find no stale object.
void TMetaDatabase::FreeSubCollections()
{
    TMetaObject::FreeSubCollections();
    delete FTables;
    FTables = nullptr;
    delete FReports;
    FReports = nullptr;
}

bool TMetaDatabase::IsModified() const
{
    return TMetaObject::IsModified() || (FTables && FTables->IsModified()) ||
           (FReports && FReports->IsModified());
}

void TMetaDatabase::ClearModifications(bool keep)
{
    TMetaObject::ClearModifications(keep);
    if (FTables)
        FTables->ClearModifications(false);
    if (FReports)
        FReports->ClearModifications(false);
}

void TMetaDatabase::Invalidate()
{
    TMetaObject::Invalidate();
    if (FTables)
        FTables->Clear();
    if (FReports)
        FReports->Clear();
}

void TMetaDatabase::DiscardOwnModifications()
{
    ModifyList().Clear();
    ClearDroppedIdentities();
}

TMetaDatabases* TMetaDatabase::OwnerDatabases() const
{
    return qobject_cast<TMetaDatabases*>(Collection());
}

void TMetaDatabase::SetHost(const QByteArray& value)
{
    if (value != FHost)
        FHost = value;
}

void TMetaDatabase::SetLogin(const QByteArray& value)
{
    if (TakeNewValue(FLogin, value))
        AddModification(mkAltered);
}

void TMetaDatabase::SetPassword(const QByteArray& value)
{
    if (TakeNewValue(FPassword, value))
        AddModification(mkAltered);
}

// Turning the prompt on also drops a password held back during a load, so AfterLoad does not bring
// it back.
void TMetaDatabase::SetLoginPrompt(bool value)
{
    FLoginPrompt = value;
    if (value)
        FDeferredPassword.clear();
}

// Refuses an alias that another database of the collection has in exactly the same case; "Prod"
// beside "PROD" is allowed. An unchanged alias returns early, since the lookup would otherwise
// find this database itself and throw.
void TMetaDatabase::SetAlias(const QByteArray& value)
{
    if (value == FAlias)
        return;
    if (TMetaDatabases* databases = OwnerDatabases())
        if (databases->FindByAlias(value, true))
            throw EDuplicateAlias(
                QStringLiteral("Database with alias '%1' already exists").arg(AnsiToWide(value)));
    StoreAlias(value);
}

// Sets the alias without the duplicate check. FAlias has to change first, because AliasChanged
// reads it to build the new key.
void TMetaDatabase::StoreAlias(const QByteArray& value)
{
    FAlias = value;
    if (TMetaDatabases* databases = OwnerDatabases())
        databases->AliasChanged(this);
}

QByteArray TMetaDatabase::GetEncryptedPassword() const
{
    return GetLoginPrompt() ? QByteArray() : EncryptStoredPassword(GetPassword());
}

// While the repository is loading, the password is parked in FDeferredPassword and AfterLoad sets
// it. A prompt set before this call makes it ignore the value, and a prompt set after it clears
// the parked one, so during a load the order of the two properties does not matter.
void TMetaDatabase::SetEncryptedPassword(const QByteArray& value)
{
    if (GetLoginPrompt())
        return;
    const QByteArray password = DecryptStoredPassword(value);
    TMetaRepository* repository = GetRepository();
    if (repository && repository->IsLoading())
        FDeferredPassword = password;
    else
        SetPassword(password);
}

void TMetaDatabase::AfterLoad()
{
    if (!FDeferredPassword.isEmpty()) {
        const QByteArray password = FDeferredPassword;
        FDeferredPassword.clear();
        SetPassword(password);
    }
}

// The count is raised after the handlers, and only if GetConnected still holds, because a handler
// may have disconnected again. Marks put on the database during the attempt, for example by a
// login callback that sets the password, are discarded whether the attempt succeeds, is refused or
// throws.
bool TMetaDatabase::Connect()
{
    FConnecting = true;
    bool result = false;
    try {
        if (OnBeforeConnect)
            OnBeforeConnect(this);
        result = DoConnect();
        if (result) {
            FConnected = true;
            DoConnected();
            AfterConnect();
            if (GetConnected())
                if (TMetaDatabases* databases = OwnerDatabases())
                    ++databases->ConnectedCount;
        }
    } catch (...) {
        FConnecting = false;
        DiscardOwnModifications();
        throw;
    }
    FConnecting = false;
    DiscardOwnModifications();
    return result;
}

// Settles the login alone: without a prompt it agrees at once, with one the callback decides.
bool TMetaDatabase::DoConnect()
{
    if (!GetLoginPrompt())
        return true;
    if (gDatabaseLogin)
        return gDatabaseLogin(this);
    // No login dialog in the model: without a callback the login is not confirmed.
    return false;
}

void TMetaDatabase::AfterConnect()
{
    if (OnAfterConnect)
        OnAfterConnect(this);
}

namespace {

// The model's lock, taken once the workers that read the model have let it go. On the GUI
// thread the events keep flowing meanwhile (a worker may wait for one); user input waits.
void LockModelForDisconnect(std::recursive_mutex& lock)
{
    const bool gui = IsMainThread();
    // A disconnect in a destructor: no deferred deletion runs meanwhile.
    const TDeferredDeleteHold hold;
    // Trying instead of blocking leaves room for events between the tries. The mutex is recursive,
    // so a thread that already holds it passes at once.
    while (!lock.try_lock()) {
        if (gui)
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        QThread::msleep(2);
    }
}

} // namespace

// The lock is held until the return, so OnBeforeDisconnect and DoDisconnect run under it too. A
// DoDisconnect that answers false leaves FConnected as it was, and the count goes down only once
// GetConnected is false. FDisconnecting is reset on both ways out, the normal one and the
// exception.
bool TMetaDatabase::Disconnect()
{
    // No worker reads the objects while the attachment goes and the model is cleared.
    std::recursive_mutex& model = ModelLock(this);
    LockModelForDisconnect(model);
    // The mutex is already locked by the call above; the guard just takes over the unlocking, also
    // when an exception leaves.
    const std::lock_guard<std::recursive_mutex> held(model, std::adopt_lock);
    FDisconnecting = true;
    bool result = false;
    try {
        if (OnBeforeDisconnect)
            OnBeforeDisconnect(this);
        result = DoDisconnect();
        if (result)
            FConnected = false;
        TMetaDatabases* databases = OwnerDatabases();
        // The test for a positive count keeps ConnectedCount from going below zero.
        if (!GetConnected() && databases && databases->ConnectedCount > 0)
            --databases->ConnectedCount;
    } catch (...) {
        FDisconnecting = false;
        throw;
    }
    FDisconnecting = false;
    return result;
}

bool TMetaDatabase::DoDisconnect()
{
    DiscardOwnModifications();
    if (ClearOnDisconnect) {
        if (FTables) {
            FTables->Clear();
            // An emptied collection is marked as not refreshed, so that it does not pass for the
            // list of a database without tables.
            FTables->SetRefreshed(false);
        }
        if (FReports) {
            FReports->Clear();
            FReports->SetRefreshed(false);
        }
    }
    return true;
}

// The early return keeps a repeated call from running the handlers and moving ConnectedCount a
// second time.
void TMetaDatabase::SetConnected(bool value)
{
    if (value == GetConnected())
        return;
    if (value)
        Connect();
    else
        Disconnect();
}

// This level has no numbered sub-collections, so any index is out of range; a subclass that
// reports a count has to answer for its indexes here.
TRefreshableMetaCollection* TMetaDatabase::GetSubCollection(int32_t) const
{
    throw EListError(QStringLiteral("List index is out of bounds"));
}

TMetaTables* TMetaDatabase::GetTables(bool refresh)
{
    if (refresh && FTables)
        FTables->CheckRefresh();
    return FTables;
}

TMetaReports* TMetaDatabase::GetReports(bool refresh)
{
    if (refresh && FReports)
        FReports->CheckRefresh();
    return FReports;
}

// A miss on a connected database reads the names again and searches once more, which finds a table
// created since the last refresh but makes each miss cost a refresh. Without a connection the
// first search decides. The refresh flag concerns the found table, not the list.
TMetaTable* TMetaDatabase::FindTable(const QByteArray& name, bool refresh)
{
    if (!FTables)
        return nullptr;
    auto* table = static_cast<TMetaTable*>(FTables->FindByName(name));
    if (!table && GetConnected()) {
        FTables->RefreshNames();
        table = static_cast<TMetaTable*>(FTables->FindByName(name));
    }
    if (table && refresh)
        table->CheckRefresh();
    return table;
}

namespace {

// A sub-collection of the table (none without the table), refreshed first when asked.
template <typename TPart>
TPart* TablePart(TMetaTable* table, TPart* (TMetaTable::*part)() const, bool refresh)
{
    // The accessor comes in as a member pointer, so fields and indices share the null test and the
    // refresh. Refresh is called outright here, unlike the CheckRefresh of GetTables.
    TPart* collection = table ? (table->*part)() : nullptr;
    if (collection && refresh)
        collection->Refresh();
    return collection;
}

} // namespace

// The table is looked up without a refresh of its own; the flag goes to the field collection
// alone.
TMetaFields* TMetaDatabase::FindFieldCollection(const QByteArray& tableName, bool refresh)
{
    return TablePart(FindTable(tableName, false), &TMetaTable::Fields, refresh);
}

TMetaIndices* TMetaDatabase::FindIndexCollection(const QByteArray& tableName, bool refresh)
{
    return TablePart(FindTable(tableName, false), &TMetaTable::Indices, refresh);
}

TMetaField* TMetaDatabase::FindField(const QByteArray& tableName, const QByteArray& fieldName,
                                     bool refresh)
{
    TMetaFields* fields = FindFieldCollection(tableName, refresh);
    return fields ? fields->FindByName(fieldName) : nullptr;
}

TMetaIndex* TMetaDatabase::FindIndex(const QByteArray& tableName, const QByteArray& indexName,
                                     bool refresh)
{
    TMetaIndices* indices = FindIndexCollection(tableName, refresh);
    return indices ? indices->FindByName(indexName) : nullptr;
}

// The name alone is not enough: a report has to match in RawItemType too, so the list is walked
// here and the first match in its order is returned. A report with the right name but another kind
// is passed over.
TMetaReport* TMetaDatabase::FindReport(const QByteArray& name, int32_t kind, bool refresh)
{
    if (!FReports)
        return nullptr;
    const bool caseSensitive = FReports->IsCaseSensitive();
    for (int32_t i = 0; i < FReports->Count(); ++i) {
        TMetaReport* report = FReports->GetItem(i);
        const bool same = caseSensitive ? AnsiToWide(report->GetName()) == AnsiToWide(name)
                                        : AnsiSameText(report->GetName(), name);
        if (same && report->RawItemType() == kind) {
            if (refresh)
                report->RefreshIfOutdated();
            return report;
        }
    }
    return nullptr;
}

namespace {

// A stamp of 0 counts as unchanged. Otherwise a stamp at or after tick counts as changed: with
// tick 1000, stamp 1500 does and 900 does not. A stamp more than 86400000 behind counts as changed
// too, which covers a 32-bit counter that has wrapped: tick 4294967000 and stamp 500 differ by
// 4294966500.
bool StampChanged(uint32_t stamp, uint32_t tick)
{
    return stamp != 0 && (stamp >= tick || tick - stamp > 86400000u);
}

} // namespace

bool TMetaDatabase::IsChangedSince(uint32_t tick) const
{
    if (StampChanged(RefreshStamp(), tick))
        return true;
    for (int32_t i = 0; i < GetSubCollectionCount(); ++i) {
        TRefreshableMetaCollection* collection = GetSubCollection(i);
        if (collection && (StampChanged(collection->RefreshStamp(), tick) ||
                           StampChanged(collection->NamesRefreshStamp(), tick)))
            return true;
    }
    return false;
}

// Cuts at the first separator: "A.B.C" with "." gives prefix "A" and name "B.C". Without a
// separator, or with nothing after it as in "ORDERS." (position 6, 6 + 1 >= 7), the whole text is
// the name and the prefix is empty. An empty separator is treated as not found, because indexOf
// would report it at position 0.
void TMetaDatabase::SplitQualifiedName(const QByteArray& full, const QByteArray& separator,
                                       QByteArray& name, QByteArray& prefix) const
{
    const qsizetype pos = separator.isEmpty() ? -1 : full.indexOf(separator);
    if (pos < 0 || pos + separator.size() >= full.size()) {
        name = full;
        prefix.clear();
        return;
    }
    name = full.mid(pos + separator.size());
    prefix = full.left(pos);
}

QByteArray TMetaDatabase::ExtractObjectName(const QByteArray& qualifiedName,
                                            const QByteArray& separator) const
{
    QByteArray name;
    QByteArray prefix;
    SplitQualifiedName(qualifiedName, separator, name, prefix);
    return name;
}

QByteArray TMetaDatabase::ExtractNamePrefix(const QByteArray& qualifiedName,
                                            const QByteArray& separator) const
{
    QByteArray name;
    QByteArray prefix;
    SplitQualifiedName(qualifiedName, separator, name, prefix);
    return prefix;
}

void TMetaDatabase::AssignSettings(TMetaDatabase* database)
{
    if (!database)
        return;
    SetName(database->GetName());
    AssignRegistration(database);
}

// The alias goes through StoreAlias, since SetAlias would throw when source and copy stand in one
// collection. Login and password go through their setters and can leave modification marks.
void TMetaDatabase::AssignRegistration(TMetaDatabase* database)
{
    if (!database)
        return;
    StoreAlias(database->GetAlias());
    SetHost(database->GetHost());
    SetPort(database->GetPort());
    SetLogin(database->GetLogin());
    SetPassword(database->GetPassword());
    SetLoginPrompt(database->GetLoginPrompt());
    RefreshOnConnect = database->RefreshOnConnect;
}

// Tables and reports are copied only where both sides have them; a source that is no TMetaDatabase
// gets no further than the base.
void TMetaDatabase::Assign(TPersistent* source)
{
    TMetaObject::Assign(source);
    if (auto* other = qobject_cast<TMetaDatabase*>(source)) {
        if (FTables && other->FTables)
            FTables->Assign(other->FTables);
        if (FReports && other->FReports)
            FReports->Assign(other->FReports);
        AssignRegistration(other);
    }
}

void TMetaDatabase::AssignToHost(THost* host)
{
    if (!host)
        return;
    host->SetHostName(GetHost());
    host->SetUserName(GetLogin());
    host->SetPassword(GetPassword());
}

// Login is called even when the preparation fails, and the exception then goes on to the caller.
// On the normal path the host already has this database's address and login by then.
void TMetaDatabase::PrepareHost(THost* host)
{
    if (!host)
        return;
    try {
        if (host->ListsWithoutAddress())
            host->ClearDatabaseList();
        AssignToHost(host);
    } catch (...) {
        host->Login();
        throw;
    }
    host->Login();
}

void TMetaDatabase::SetRefreshedAll(bool flag)
{
    for (int32_t i = 0; i < GetSubCollectionCount(); ++i)
        if (TRefreshableMetaCollection* collection = GetSubCollection(i))
            collection->SetRefreshed(flag);
    if (FTables)
        FTables->SetRefreshed(flag);
    if (FReports)
        FReports->SetRefreshed(flag);
    SetRefreshed(flag);
}

namespace {

// Walks down through the collection, its items and the collections attached to them, so the flag
// reaches the levels below as well. Items that are not TMetaObject are passed over, and items
// added later are not touched by this call.
void SuspendRefresh(TRefreshableMetaCollection* collection, bool flag)
{
    if (!collection)
        return;
    collection->SetRefreshSuspended(flag);
    for (int32_t i = 0; i < collection->Count(); ++i)
        if (auto* object = qobject_cast<TMetaObject*>(collection->GetItem(i)))
            for (int32_t k = 0; k < object->GetAttachedCount(); ++k)
                SuspendRefresh(object->GetAttached(k), flag);
}

} // namespace

void TMetaDatabase::SetOfflineMode(bool flag)
{
    for (int32_t i = 0; i < GetSubCollectionCount(); ++i)
        SuspendRefresh(GetSubCollection(i), flag);
    SuspendRefresh(FTables, flag);
    SuspendRefresh(FReports, flag);
}

// ---------------------------------------------------------------------------
// Manager database

TManagerDatabase::TManagerDatabase(TCollection* collection) : TMetaDatabase(collection)
{
    // AssignRegistration dereferences all three without a test, so they have to exist from
    // construction on.
    FVCSqlScriptOptions = std::make_unique<TVCExecScriptOptions>(true, true);
    FVCSqlEditorOptions = std::make_unique<TVCExecScriptOptions>(true, false);
    FVCSqlBuilderOptions = std::make_unique<TVCExecScriptOptions>(true, false);
}

// The listeners are told here, while the members of this class still exist; the base destructor no
// longer reaches them.
TManagerDatabase::~TManagerDatabase()
{
    BeforeDestruction();
    FSync.Reset();
}

void TManagerDatabase::InitMetaObject(TCollection* collection)
{
    TMetaDatabase::InitMetaObject(collection);
    // Existing items are kept on a repeated initialisation, while the version control object below
    // is replaced.
    if (!FToDoItems)
        FToDoItems = CreateToDoItems();
    FVersionControlObject.reset(CreateVersionControlObject());
}

// Tells the listeners once, however often it is called: the flag is set before the loop, so a
// callback that leads back here returns at once. The loop runs backwards over a copy, the last
// added first, so a listener can remove itself without disturbing it.
void TManagerDatabase::NotifyDestroying()
{
    if (FListenersNotified)
        return;
    FListenersNotified = true;
    const QList<IDatabaseConnectionListener*> listeners = FListeners;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        (*it)->DatabaseDestroying(this);
    FListeners.clear();
}

void TManagerDatabase::BeforeDestruction()
{
    NotifyDestroying();
    TMetaDatabase::BeforeDestruction();
}

void TManagerDatabase::Assign(TPersistent* source)
{
    TMetaDatabase::Assign(source);
    if (auto* other = qobject_cast<TManagerDatabase*>(source))
        if (FToDoItems && other->FToDoItems)
            FToDoItems->Assign(other->FToDoItems);
}

// The listeners are told before the base fires OnAfterConnect, and not at all if the connection is
// already gone.
void TManagerDatabase::AfterConnect()
{
    if (GetConnected()) {
        const QList<IDatabaseConnectionListener*> listeners = FListeners;
        for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
            (*it)->DatabaseConnected(this);
    }
    TMetaDatabase::AfterConnect();
}

// The listeners hear of the disconnect before the base clears the tables and reports, so they can
// still use the objects while letting them go.
bool TManagerDatabase::DoDisconnect()
{
    const QList<IDatabaseConnectionListener*> listeners = FListeners;
    for (auto it = listeners.rbegin(); it != listeners.rend(); ++it)
        (*it)->DatabaseDisconnecting(this);
    const bool result = TMetaDatabase::DoDisconnect();
    if (result) {
        // The counts above one go back to the use counter.
        FSync.KeepOne();
    }
    return result;
}

// A source that is a plain TMetaDatabase hands over just the base settings. VCSessionId and
// VCSessionOpen are not copied here; AssignVersionControlState carries them.
void TManagerDatabase::AssignRegistration(TMetaDatabase* database)
{
    if (auto* other = qobject_cast<TManagerDatabase*>(database)) {
        SQLLog = other->GetSQLLog();
        AutoConnect = other->AutoConnect;
        MetaLog = other->GetMetaLog();
        ImportDir = other->ImportDir;
        ExportDir = other->ExportDir;
        MetaLogFile = other->GetMetaLogFile();
        MetaDir = other->GetMetaDir();
        ExportLastDir = other->ExportLastDir;
        ImportLastDir = other->ImportLastDir;
        SQLLogFile = other->GetSQLLogFile();
        HTMLDir = other->HTMLDir;
        BackupDir = other->BackupDir;
        ScriptDir = other->ScriptDir;
        ReportDir = other->ReportDir;
        ReportLastDir = other->ReportLastDir;
        QuickSaveDirectory = other->GetQuickSaveDirectory();
        DBFontCharSet = other->DBFontCharSet;
        FStrings = other->FStrings;
        TreeBySchemas = other->TreeBySchemas;
        AskedNotToRefreshOnConnect = other->AskedNotToRefreshOnConnect;
        DBConnectionType = other->DBConnectionType;
        SharedConnection = other->SharedConnection;
        SQLSort = other->SQLSort;
        LoadAllRowsMode = other->LoadAllRowsMode;
        StrFldsWidth = other->StrFldsWidth;
        SQLFilter = other->SQLFilter;
        SwitchToGridModeRecs = other->SwitchToGridModeRecs;
        SelectAll = other->SelectAll;
        LimitRecords = other->LimitRecords;
        StoreResult = other->StoreResult;
        _DontRestoreSorting = other->_DontRestoreSorting;
        AsyncQueryExecution = other->AsyncQueryExecution;
        MetaLogIsUnicode = other->MetaLogIsUnicode;
        SQLLogIsUnicode = other->SQLLogIsUnicode;
        CVSExecutablePath = other->CVSExecutablePath;
        CVSRoot = other->CVSRoot;
        SVNLibPath = other->SVNLibPath;
        VSSDbFilename = other->VSSDbFilename;
        TFSWorkspace = other->TFSWorkspace;
        TFSServer = other->TFSServer;
        VCUsername = other->VCUsername;
        VCPassword = other->VCPassword;
        VCProvider = other->VCProvider;
        VCProject = other->VCProject;
        VCWorkingFolder = other->VCWorkingFolder;
        VCEnabled = other->VCEnabled;
        VCBranch = other->VCBranch;
        FVCSqlScriptOptions->Assign(other->FVCSqlScriptOptions.get());
        FVCSqlEditorOptions->Assign(other->FVCSqlEditorOptions.get());
        FVCSqlBuilderOptions->Assign(other->FVCSqlBuilderOptions.get());
        QuickQueryLatency = other->QuickQueryLatency;
        GetRecordsCountMode = other->GetRecordsCountMode;
        SetAutoCommit(other->GetAutoCommit());
        Offline = other->Offline;
        // Copied only when both sides hold an object that is a TPersistent; the target keeps its
        // own object and takes over the contents.
        if (FVersionControlObject && other->FVersionControlObject)
            if (auto* mine = qobject_cast<TPersistent*>(FVersionControlObject.get()))
                if (auto* theirs = qobject_cast<TPersistent*>(other->FVersionControlObject.get()))
                    mine->Assign(theirs);
    }
    TMetaDatabase::AssignRegistration(database);
}

void TManagerDatabase::AssignVersionControlState(TMetaDatabase* database)
{
    if (auto* other = qobject_cast<TManagerDatabase*>(database)) {
        VCSessionId = other->VCSessionId;
        VCSessionOpen = other->VCSessionOpen;
    }
}

// The class name loses its namespace and backslashes become underscores: a TManagerDatabase with
// the alias "SRV\PROD" gives "Sync semaphore for TManagerDatabase SRV_PROD". Two databases of the
// same class and alias get the same name.
QString TManagerDatabase::SyncName() const
{
    QString name = QStringLiteral("Sync semaphore for ") +
                   QString::fromLatin1(metaObject()->className()).section(QLatin1String("::"), -1) +
                   QLatin1Char(' ') + AnsiToWide(GetAlias());
    name.replace(QLatin1Char('\\'), QLatin1Char('_'));
    return name;
}

bool TManagerDatabase::AcquireSync()
{
    return FSync.Acquire([this] { return SyncName(); });
}

bool TManagerDatabase::ReleaseSync()
{
    return FSync.Release();
}

bool TManagerDatabase::IsSyncShared()
{
    return FSync.IsShared();
}

int32_t TManagerDatabase::SyncUseCount() const
{
    return FSync.Count();
}

// Null and a listener already on the list are ignored, so a listener is called once per event
// however often it was added.
void TManagerDatabase::AddListener(IDatabaseConnectionListener* listener)
{
    if (listener && !FListeners.contains(listener))
        FListeners.append(listener);
}

void TManagerDatabase::RemoveListener(IDatabaseConnectionListener* listener)
{
    FListeners.removeAll(listener);
}

// Asks the others on behalf of the listener that wants to disconnect; the first refusal settles
// it.
bool TManagerDatabase::CanDisconnectFor(IDatabaseConnectionListener* listener)
{
    const QList<IDatabaseConnectionListener*> listeners = FListeners;
    for (IDatabaseConnectionListener* other : listeners)
        if (other != listener && !other->CanDisconnectDatabase(this))
            return false;
    return true;
}

// Clears the account, project and session; the provider and the server settings stay.
void TManagerDatabase::ResetVersionControl()
{
    VCUsername.clear();
    VCPassword.clear();
    VCProject.clear();
    VCWorkingFolder.clear();
    VCBranch.clear();
    VCEnabled = false;
    VCSessionOpen = false;
    VCSessionId = -1;
}

// FStrings holds the hidden kinds as decimal text: kind 12 matches " 12 " but not "012".
bool TManagerDatabase::IsNodeKindHidden(int32_t kind) const
{
    const QByteArray code = QByteArray::number(kind);
    for (const QByteArray& entry : FStrings)
        if (entry.trimmed() == code)
            return true;
    return false;
}

QByteArray TManagerDatabase::GetVCEncryptedPassword() const
{
    return EncryptStoredPassword(VCPassword);
}

void TManagerDatabase::SetVCEncryptedPassword(const QByteArray& value)
{
    VCPassword = DecryptStoredPassword(value);
}

// ---------------------------------------------------------------------------
// Database collections

TMetaDatabases::TMetaDatabases(QObject* owner, TMetaNamedItemClass itemClass)
    : TMetaCollection(owner, true, std::move(itemClass))
{
}

void TMetaDatabases::Assign(TPersistent* source)
{
    auto* other = qobject_cast<TMetaDatabases*>(source);
    if (!other) {
        TMetaCollection::Assign(source);
        return;
    }
    CopyItemsOf(other);
}

int32_t TMetaDatabases::IndexOfAlias(const QByteArray& alias, bool exact) const
{
    // The first item with exactly that alias; without one, unless exact, the last whose
    // alias differs only in case.
    const auto found = FAliasIndex.constFind(AnsiUpperCase(alias));
    if (found == FAliasIndex.constEnd())
        return -1;
    int32_t firstEqual = -1;
    int32_t lastSame = -1;
    // With "Prod" at 0 and "PROD" at 1, both stand under the key "PROD": asking for "Prod" gives
    // 0, "prod" gives 1, and "prod" with exact gives -1. The list is in the order of indexing, not
    // of the collection, so the positions are compared.
    for (TCollectionItem* item : *found) {
        const int32_t index = TCollection::IndexOf(item);
        if (index < 0)
            continue;
        const QByteArray own = static_cast<TMetaDatabase*>(item)->GetAlias();
        if (own == alias) {
            if (firstEqual < 0 || index < firstEqual)
                firstEqual = index;
        } else if (!exact && AnsiSameText(own, alias)) {
            lastSame = std::max(lastSame, index);
        }
    }
    return firstEqual >= 0 ? firstEqual : lastSame;
}

void TMetaDatabases::Notify(TCollectionItem* item, TCollectionNotification action)
{
    TMetaCollection::Notify(item, action);
    // UnindexItem uses the pointer as a key and does not read the item, so this also works for one
    // that is being destroyed.
    if (action != TCollectionNotification::cnAdded) {
        UnindexItem(item);
        return;
    }
    // An item attached while it is still being constructed is no database yet and has no alias.
    auto* database = qobject_cast<TMetaDatabase*>(item);
    // The empty key still registers the item, and AliasChanged moves it once an alias is stored.
    IndexItem(item, database ? AnsiUpperCase(database->GetAlias()) : QByteArray());
}

void TMetaDatabases::AliasChanged(TMetaDatabase* database)
{
    UnindexItem(database);
    IndexItem(database, AnsiUpperCase(database->GetAlias()));
}

void TMetaDatabases::IndexItem(TCollectionItem* item, const QByteArray& key)
{
    FAliasIndex[key].append(item);
    FAliasKeys.insert(item, key);
}

// The old key comes from FAliasKeys, as the item's alias has already changed when AliasChanged
// calls this. An emptied list is erased, so the index keeps no dead keys.
void TMetaDatabases::UnindexItem(const TCollectionItem* item)
{
    const auto key = FAliasKeys.constFind(item);
    if (key == FAliasKeys.constEnd())
        return;
    const auto list = FAliasIndex.find(*key);
    if (list != FAliasIndex.end()) {
        list->removeOne(const_cast<TCollectionItem*>(item));
        if (list->isEmpty())
            FAliasIndex.erase(list);
    }
    // Erased last, because key points into FAliasKeys and is read above.
    FAliasKeys.erase(key);
}

TMetaDatabase* TMetaDatabases::FindByAlias(const QByteArray& alias, bool exact)
{
    const int32_t index = IndexOfAlias(alias, exact);
    return index < 0 ? nullptr : GetItem(index);
}

// Lists a host once, in the order of first appearance; an empty host is listed like any other.
void TMetaDatabases::GetHostNames(QByteArrayList& list) const
{
    list.clear();
    for (int32_t i = 0; i < Count(); ++i) {
        const QByteArray host = GetItem(i)->GetHost();
        if (!list.contains(host))
            list << host;
    }
}

// Recounts from the items' own state, independent of the steps made by Connect and Disconnect.
void TMetaDatabases::UpdateConnectedCount()
{
    ConnectedCount = 0;
    for (int32_t i = 0; i < Count(); ++i)
        if (GetItem(i)->GetConnected())
            ++ConnectedCount;
}

bool TMetaDatabases::HasConnected() const
{
    for (int32_t i = 0; i < Count(); ++i)
        if (GetItem(i)->GetConnected())
            return true;
    return false;
}

void TManagerDatabases::DoRefresh()
{
    for (int32_t i = 0; i < Count(); ++i) {
        TMetaDatabase* database = GetItem(i);
        // A database that is being updated or is already refreshing is passed over, so a refresh
        // is not started inside another.
        if (!database->IsUpdating() && !(database->State() & mstRefreshing))
            database->Refresh();
    }
}

} // namespace harlock
