/*
 * Keeps an offline copy of a source database's objects, lets them be changed there, and later
 * applies the collected changes to the source. Assign, AssignObjects and LoadFromDatabase bind the
 * source first and then load through FProject, which works through the hooks set up in the
 * constructor. Drops gather in the script list and other changes in the objects themselves;
 * GenerateChanges turns both into one compile sequence, which ApplyCompileSequence hands to the
 * installed runner. Pending state is cleared only after the runner reports success. Questions
 * about server, dialect and connection go to the source, with a fallback when there is none.
 */
#include "ibmodel/IBProject.h"

#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBRefreshRunner.h"
#include "ibmodel/IBTables.h"

#include <QScopeGuard>

#include <optional>

namespace harlock {

namespace {

// The kinds of the sub-collections an object's state exchange reconciles, in
// the order they are matched.
QList<int> SubKindsOf(int kind)
{
    switch (kind) {
    case ifobTable:
        return {ifobPrimary, ifobTrigger, ifobField, ifobIndex};
    case ifobView:
        return {ifobField, ifobTrigger};
    case ifobProcedure:
        return {ifobInParameter, ifobOutParameter};
    default:
        return {};
    }
}

// Returns null when the object is null or no TMetaItem, the kind has no class, or the object has
// no such collection. Callers can therefore pass on the result of a failed lookup.
TMetaItemsCollection* SubCollectionOf(const TMetaObject* object, int kind)
{
    auto* item = qobject_cast<const TMetaItem*>(object);
    const QMetaObject* cls = ObjectTypeToClass(TIFDBObject(kind), false);
    return item && cls ? item->GetSubCollection(cls) : nullptr;
}

// The drop statement of an object of the model; sub-objects write theirs
// without the changes machinery.
QString DropStatementOf(TMetaObject* object)
{
    if (auto* field = qobject_cast<TIFField*>(object))
        return field->GetDropSQL();
    if (auto* index = qobject_cast<TIFIndex*>(object))
        return index->GetDropSQL();
    if (auto* constraint = qobject_cast<TIFConstraint*>(object))
        return constraint->GetDropSQL();
    // The empty name makes the object write the statement for its own name, as
    // TIFProcedure::GetDropSQLFor does.
    QString text;
    if (auto* item = qobject_cast<TIFMetaItem*>(object))
        item->GetDropSQLFor(QByteArray(), text);
    else
        object->GetDropSQL(0, text);
    return text;
}

} // namespace

// One value for the whole process, shared by all projects. It is returned by reference so that
// callers can change it, and ApplyCompileSequence passes it to the runner.
bool& TIFProject::CloseAfterSuccessSetting()
{
    static bool value = true;
    return value;
}

TIFProject::TIFProject(TCollection* collection) : TIFDatabase(collection)
{
    SetOffline(true);
    // A class without a kind code answers -1 instead of throwing. SubKindsOf has no case for -1,
    // so such an object simply has no sub-collections to reconcile.
    FProject.ObjectKind = [](const TMetaObject* object) {
        try {
            return int(ObjectClassToKtOType(object->metaObject()));
        } catch (const EIFObjectTypeError&) {
            return -1;
        }
    };
    FProject.CollectionFor = [this](int kind, const QString& parentName, int parentKind) {
        return CollectionFor(kind, parentName, parentKind);
    };
    // The entries follow the order of SubKindsOf, for a table primary keys, triggers, fields and
    // then indices. A kind the object has no collection for leaves a null entry in its place.
    FProject.SubCollectionsOf = [this](TMetaObject* object) {
        std::vector<TMetaCollection*> collections;
        for (int kind : SubKindsOf(FProject.ObjectKind(object)))
            collections.push_back(SubCollectionOf(object, kind));
        return collections;
    };
    FProject.DropStatementOf = DropStatementOf;

    TMetaProject::TLoadHooks& hooks = FProject.LoadHooks;
    hooks.ProjectCollection = [this](int kind) { return GetObjectCollection(kind); };
    // The hooks read FSource when they are called, not when they are set, so they follow a later
    // BindSource.
    hooks.SourceCollection = [this](int kind) {
        return FSource ? FSource->GetObjectCollection(kind) : nullptr;
    };
    // Names alone are read unless a full load is asked for; a TIFList is always refreshed in full.
    hooks.RefreshFromSource = [](TRefreshableMetaCollection* collection, int, bool full) {
        // The project's collections read through the source's connection.
        if (full || qobject_cast<TIFList*>(collection))
            collection->Refresh();
        else
            collection->RefreshNames();
    };
    // Embedded users need InterBase 7.5 and journals InterBase 8, so older sources are not queried
    // for them. Without a source no kind is supported.
    hooks.SupportsKind = [this](int kind) {
        if (!FSource)
            return false;
        if (kind == ifobEmbeddedUser)
            return FSource->IsInterBase75OrLater();
        if (kind == ifobJournal)
            return FSource->IsInterBase8OrLater();
        return true;
    };
    hooks.ConnectionLost = [this] { return FSource && FSource->IsConnectionLost(); };
    hooks.Cancelled = [] { return RefreshCancelRequested(); };
}

TIFProject::~TIFProject() = default;

void TIFProject::InitMetaObject(TCollection* collection)
{
    TIFDatabase::InitMetaObject(collection);
    // A project is no new registration: nothing of it is created on a server,
    // and its collections load from the source.
    ModifyList().Clear();
}

// Without a parent name the project's own collection of the kind is returned. With one, the parent
// is looked up among the views if parentKind says so and among the tables otherwise; an unknown
// parent gives null.
TMetaCollection* TIFProject::CollectionFor(int kind, const QString& parentName,
                                           int parentKind) const
{
    if (parentName.isEmpty())
        return qobject_cast<TMetaCollection*>(GetObjectCollection(kind));
    // A sub-object: the owner's collection of the kind.
    auto* owners = qobject_cast<TMetaCollection*>(
        GetObjectCollection(parentKind == ifobView ? ifobView : ifobTable));
    if (!owners)
        return nullptr;
    TMetaNamedItem* owner = owners->FindByName(parentName.toUtf8(), -1);
    return SubCollectionOf(qobject_cast<TMetaObject*>(owner), kind);
}

// Must run before a load, because the hooks and LoadObjects read FSource. The connected flag stays
// false until TakeSourceFlags sets it after loading.
void TIFProject::BindSource(TIFDatabase* source)
{
    FSource = source;
    FProject.SetSource(source);
    FSourceConnected = false;
}

void TIFProject::TakeSourceFlags(TIFDatabase* source)
{
    FSourceConnected = source && source->GetConnected();
    if (source)
        AsyncQueryExecution = source->AsyncQueryExecution;
}

// Makes the project a copy of another database: FullKinds are loaded completely, NameKinds by
// name. A source that is no database is left to the base class.
void TIFProject::Assign(TPersistent* source)
{
    auto* database = qobject_cast<TIFDatabase*>(source);
    if (!database) {
        TIFDatabase::Assign(source);
        return;
    }
    BindSource(database);
    LoadObjects(FullKinds, NameKinds, 0);
    // What was just loaded is the starting point and not a change, so the records are cleared
    // before the project can be edited.
    ClearModifications(false);
    TakeSourceFlags(database);
    // A project copied from another project also takes over which kinds were changed there. This
    // comes after the clearing above.
    if (auto* other = qobject_cast<TIFProject*>(database))
        FProject.SetChangedKinds(other->ChangedKinds());
}

void TIFProject::AssignObjects(TIFDatabase* source)
{
    BindSource(source);
    LoadObjects(0, FullKinds | NameKinds, 0);
    ClearModifications(false);
    TakeSourceFlags(source);
}

// Replaces the content by a fresh load of the given kinds, where 0 stands for DefaultNameKinds.
// The project is emptied before the source is checked, so without a connected source it ends up
// empty.
void TIFProject::LoadFromDatabase(uint32_t kinds)
{
    Clear();
    if (!FSource || !FSource->GetConnected())
        return;
    NameKinds = kinds != 0 ? kinds : DefaultNameKinds;
    Loading = true;
    // NameKinds is changed just for this load. The guard restores it and ends the Loading state
    // even if the load throws; otherwise ClearModifications would go on returning without effect.
    const auto done = qScopeGuard([this] {
        NameKinds = DefaultNameKinds;
        Loading = false;
    });
    AssignObjects(FSource.data());
}

// Both masks have one bit per kind, bit n for kind n. With no source or no bits set nothing is
// touched.
void TIFProject::LoadObjects(uint32_t fullKinds, uint32_t nameKinds, int mode)
{
    const uint32_t kinds = fullKinds | nameKinds;
    // The host is fetched only if users are among the kinds, since nothing else loaded here needs
    // its login.
    if (!FSource || kinds == 0)
        return;
    // Users live on the source's host. One that is not connected is read with its own login
    // or, where it has none, the database's, lent to this thread's reads of it: the host
    // itself, which the GUI thread shows, is neither connected nor changed, and nobody is
    // asked for a login.
    TIFHost* host = (kinds & (1u << ifobUser)) ? FSource->GetRegisteredHost() : nullptr;
    // Declared at function level because the lent login has to last through FProject.LoadObjects
    // at the end.
    std::optional<TIFHostLentLogin> lent;
    if (host && !host->GetConnected()) {
        // The host's login counts as its own only with both name and password. If one is missing,
        // both come from the database, so the two sources are never mixed.
        const bool own = !host->GetLogin().isEmpty() && !host->GetPassword().isEmpty();
        lent.emplace(host, own ? host->GetLogin() : QString::fromUtf8(FSource->GetLogin()),
                     own ? host->GetPassword() : QString::fromUtf8(FSource->GetPassword()));
    }
    // The update bracket: the objects record no modifications while they load.
    const bool wasRefreshing = State() & mstRefreshing;
    SetStateFlag(mstRefreshing, true);
    const auto restore =
        qScopeGuard([this, wasRefreshing] { SetStateFlag(mstRefreshing, wasRefreshing); });
    FProject.LoadObjects(fullKinds, nameKinds, mode);
}

// The script list counts by itself: a dropped object is gone from its collection and can no longer
// report a change. A running commit also counts as modified.
bool TIFProject::IsModified() const
{
    return (State() & mstCommiting) || TIFDatabase::IsModified() || ScriptList()->Count() > 0;
}

// With project set, the project's own record is replaced by a single altered entry, so it counts
// as changed while the objects and the script list are untouched. Without it, the pending changes
// and recorded drops are forgotten. During a load or commit the call does nothing.
void TIFProject::ClearModifications(bool project)
{
    if (Loading || (State() & mstCommiting))
        return;
    if (project) {
        ModifyList().Clear();
        ModifyList().AddModification(mkAltered, QStringLiteral("project"));
        return;
    }
    TIFDatabase::ClearModifications(false);
    ScriptList()->Clear();
}

// Keeps the records of dropped sub-objects and removes the rest. Going from the end keeps the
// indices still to be visited valid after a deletion.
void TIFProject::AfterChange()
{
    TModifyList& list = ModifyList();
    for (int32_t i = list.Count() - 1; i >= 0; --i)
        if (list.Item(i)->Kind != mkSubDropped)
            list.Delete(i);
}

void TIFProject::RevertChanges()
{
    if (State() & mstCommiting)
        return;
    TIFDatabase::RevertChanges();
}

void TIFProject::Commit()
{
    ApplyCompileSequence();
}

// Fills the compile sequence in two steps, drops first and then the changes of the objects. An
// object dropped and created again under the same name thus has its drop ahead of its creation.
void TIFProject::GenerateChanges()
{
    TIFCompileSequence* sequence = CompileSequence();
    // The drops recorded since the copies were taken.
    for (int32_t i = 0; i < ScriptList()->Count(); ++i) {
        const TIFProjectScriptItem* item = ScriptList()->Items(i);
        if (item->DropStatement.trimmed().isEmpty())
            continue;
        auto statement = std::make_unique<TIFCompileStatement>(sequence);
        const QMetaObject* cls = ObjectTypeToClass(TIFDBObject(item->ObjectType), false);
        // An object type without a class still gets its statement, marked skUnknown.
        statement->Kind = uint8_t(cls ? GetDropOperationCode(cls) : skUnknown);
        statement->SetSQLText(item->DropStatement);
        statement->SetArgumentText(item->Name);
        sequence->AddItem(std::move(statement));
    }
    // The pending changes of the objects, kind by kind; each collection hands
    // its objects' statements to the database's sequences.
    QList<TRefreshableMetaCollection*> seen;
    // The 32 kinds match the bits of the kind masks. Two kinds may share a collection, and the
    // seen list keeps its changes from being generated twice.
    for (int kind = 0; kind < 32; ++kind) {
        TRefreshableMetaCollection* collection = GetObjectCollection(kind);
        auto* items = qobject_cast<TIFMetaItemsCollection*>(collection);
        if (!items || seen.contains(collection))
            continue;
        seen.append(collection);
        // The text is thrown away: the call is made because it also hands the statements to the
        // sequences.
        QString text;
        items->GetChangesText(text);
    }
}

// Builds the sequence, runs it against the source and, on success, forgets the pending changes.
// The sequence is cleared on every way out, so a later attempt does not begin with old statements.
void TIFProject::ApplyCompileSequence()
{
    TIFCompileSequence* sequence = CompileSequence();
    const TCompileExecutorHook& runner = CompileExecutorHook();
    if (!runner || !FSource) {
        // Nothing reaches the source: the changes stay pending.
        sequence->Clear();
        throw ECommitNotPossible(!FSource ? QStringLiteral("The project has no source database.")
                                          : QStringLiteral("No compile executor is installed."));
    }
    bool applied = false;
    try {
        GenerateChanges();
        // Deferred statements are filled by GenerateChanges too, so they can be appended only
        // after it. They then run behind the statements of the main sequence.
        TIFCompileSequence* waiting = DeferredSequence();
        if (waiting->Count() > 0) {
            sequence->AddStatements(*waiting);
            waiting->Clear();
        }
        applied = runner(this, sequence, FSource.data(), SuccessCompileSetting(), CompileOption1,
                         CompileOption2, CloseAfterSuccessSetting());
    } catch (...) {
        sequence->Clear();
        throw;
    }
    sequence->Clear();
    // A run that was not applied leaves the script list and the objects' changes in place, so the
    // user can commit again.
    if (!applied)
        throw ETransactionRollback();
    // What reached the source is no longer pending: a second apply must not
    // run the same drops again, and no undo step may bring back a state the
    // source has left.
    ScriptList()->Clear();
    FProject.ClearHistory();
    TIFDatabase::ClearModifications(false);
}

// Drops the keys that use a column the table no longer has, and places each key's drop ahead of
// the column's. The server would refuse to drop a column that a key still depends on.
void TIFProject::DropKeysOfDroppedColumns(TIFTable* table)
{
    if (!table)
        return;
    TIFConstraints* constraints = table->GetConstraints();
    TIFProjectScriptItems* script = ScriptList();
    const QString owner = QString::fromUtf8(table->GetName());
    // Runs backwards because dropping a key can shorten the list. A table without a constraints
    // collection starts at -1 and skips the loop.
    for (int32_t i = constraints ? constraints->Count() - 1 : -1; i >= 0; --i) {
        auto* key = qobject_cast<TIFKey*>(constraints->GetItem(i));
        if (!key)
            continue;
        QString missing;
        for (const QString& column : key->KeyFields())
            if (!table->FindField(column.toUtf8())) {
                missing = column;
                break;
            }
        if (missing.isEmpty())
            continue;
        // Finds the recorded drop of the missing column by its name and its table; -1 means none
        // was recorded and the key's drop stays at the end.
        int32_t at = -1;
        for (int32_t j = 0; j < script->Count() && at < 0; ++j)
            if (script->Items(j)->Name == missing && script->Items(j)->ParentName == owner)
                at = j;
        const int32_t before = script->Count();
        DropObject(key);
        // DropObject appends its entry, which is then moved to the column's place. With drops T, C
        // and a key K over column C, at is 1, the list grows to T, C, K and ends as T, K, C. The
        // count is compared because the last entry is the key's only if one was added.
        if (at >= 0 && script->Count() > before)
            script->Items(script->Count() - 1)->SetIndex(at);
    }
}

void TIFProject::Clear()
{
    TIFDatabase::Clear();
    FProject.Clear();
}

void TIFProject::LoadFromStream(QIODevice& stream, bool withHistory)
{
    FProject.LoadFromStream(this, stream, withHistory);
}

// The project has no login of its own; without a source the answer is empty, and it does not fall
// back on the base class.
QByteArray TIFProject::GetLogin() const
{
    return FSource ? FSource->GetLogin() : QByteArray();
}

QByteArray TIFProject::GetPassword() const
{
    return FSource ? FSource->GetPassword() : QByteArray();
}

bool TIFProject::DoConnect()
{
    // The project opens no connection itself. Connecting it connects the source, and without a
    // source it reports failure.
    return FSource ? FSource->DoConnect() : false;
}

bool TIFProject::DoDisconnect()
{
    return FSource ? FSource->DoDisconnect() : false;
}

void TIFProject::OpenQuery(const QString& sql)
{
    if (FSource)
        FSource->OpenQuery(sql);
}

QByteArray TIFProject::GetAlias() const
{
    return FSource ? FSource->GetAlias() : TIFDatabase::GetAlias();
}

void TIFProject::SetAlias(const QByteArray& value)
{
    // With a source bound, the alias shown is the source's, so a new value is ignored and the
    // source is not renamed.
    if (!FSource)
        TIFDatabase::SetAlias(value);
}

QByteArray TIFProject::GetHost() const
{
    return FSource ? FSource->GetHost() : QByteArray();
}

IConnectionController* TIFProject::GetConnectionController() const
{
    return FSource ? FSource->GetConnectionController() : nullptr;
}

IConnectionInterface* TIFProject::GetConnectionInterface() const
{
    return FSource ? FSource->GetConnectionInterface() : nullptr;
}

bool TIFProject::IsCapitalizingNames() const
{
    // Without a source the answer is fixed at true, unlike CapitalizeNames below, which then uses
    // the project's own setting.
    return FSource ? FSource->IsCapitalizingNames() : true;
}

bool TIFProject::CapitalizeNames() const
{
    return FSource ? FSource->CapitalizeNames() : TIFDatabase::CapitalizeNames();
}

bool TIFProject::QuoteReserved() const
{
    return FSource ? FSource->QuoteReserved() : TIFDatabase::QuoteReserved();
}

QStringList TIFProject::GetCharsets() const
{
    return FSource ? FSource->GetCharsets() : TIFDatabase::GetCharsets();
}

int TIFProject::GetSQLDialect() const
{
    // The source decides the dialect as long as there is one, so statements built in the project
    // suit the database they will run on. The project's own value serves as the fallback; the
    // getters below follow the same pattern.
    return FSource ? FSource->GetSQLDialect() : TIFDatabase::GetSQLDialect();
}

QString TIFProject::GetServerVersionString()
{
    return FSource ? FSource->GetServerVersionString() : QString();
}

int TIFProject::GetServerKind()
{
    return FSource ? FSource->GetServerKind() : TIFDatabase::GetServerKind();
}

double TIFProject::GetServerVersion()
{
    return FSource ? FSource->GetServerVersion() : TIFDatabase::GetServerVersion();
}

TServerPlatform TIFProject::GetServerPlatform()
{
    return FSource ? FSource->GetServerPlatform() : TIFDatabase::GetServerPlatform();
}

bool TIFProject::HasSystemObjectOption(int option) const
{
    return FSource ? FSource->HasSystemObjectOption(option)
                   : TIFDatabase::HasSystemObjectOption(option);
}

int TIFProject::GetFieldTypeSize(TIFFieldType type) const
{
    return FSource ? FSource->GetFieldTypeSize(type) : TIFDatabase::GetFieldTypeSize(type);
}

bool TIFProject::GetIsParamCollationSupported() const
{
    return FSource ? FSource->GetIsParamCollationSupported()
                   : TIFDatabase::GetIsParamCollationSupported();
}

bool TIFProject::GetIsParamOfColumnSupported() const
{
    return FSource ? FSource->GetIsParamOfColumnSupported()
                   : TIFDatabase::GetIsParamOfColumnSupported();
}

bool TIFProject::GetIsParamDefaultSupported() const
{
    return FSource ? FSource->GetIsParamDefaultSupported()
                   : TIFDatabase::GetIsParamDefaultSupported();
}

bool TIFProject::GetIsArgOfColumnSupported() const
{
    return FSource ? FSource->GetIsArgOfColumnSupported()
                   : TIFDatabase::GetIsArgOfColumnSupported();
}

// Defines one forwarding test per name. Without a source each answers false, so version-dependent
// features count as missing. A test added to this list must also be declared in the class.
#define HARLOCK_PROJECT_TEST(name)                                                                 \
    bool TIFProject::name()                                                                        \
    {                                                                                              \
        return FSource && FSource->name();                                                         \
    }
HARLOCK_PROJECT_TEST(IsFirebird1OrLater)
HARLOCK_PROJECT_TEST(IsFirebird15OrLater)
HARLOCK_PROJECT_TEST(IsFirebird2OrLater)
HARLOCK_PROJECT_TEST(IsFirebird21Capable)
HARLOCK_PROJECT_TEST(IsFirebird25Capable)
HARLOCK_PROJECT_TEST(IsFirebird3Capable)
HARLOCK_PROJECT_TEST(IsInterBase7OrLater)
HARLOCK_PROJECT_TEST(IsInterBase75OrLater)
HARLOCK_PROJECT_TEST(IsInterBase8OrLater)
HARLOCK_PROJECT_TEST(IsInterBase81OrLater)
HARLOCK_PROJECT_TEST(IsInterBase9OrLater)
HARLOCK_PROJECT_TEST(IsInterBase10OrLater)
HARLOCK_PROJECT_TEST(IsInterBase11OrLater)
HARLOCK_PROJECT_TEST(HasRelationTypes)
HARLOCK_PROJECT_TEST(SupportsEUA)
#undef HARLOCK_PROJECT_TEST

double TIFProject::OnDiskStructureVersion()
{
    return FSource ? FSource->OnDiskStructureVersion() : 0.0;
}

bool TIFProject::SupportsDialects() const
{
    return FSource && FSource->SupportsDialects();
}

bool TIFProject::IsLocalConnection() const
{
    return FSource && FSource->IsLocalConnection();
}

// Stored in both places, so the project and its source write definitions in the same form. Setting
// options on the project therefore changes the source as well.
void TIFProject::SetDefinitionOptions(TObjectDefinitionOptions value)
{
    TIFDatabase::SetDefinitionOptions(value);
    if (FSource)
        FSource->SetDefinitionOptions(value);
}

void TIFProject::SetTerminator(const QString& value)
{
    // The project keeps its own copy, which remains in use when no source is bound.
    TIFDatabase::SetTerminator(value);
    if (FSource)
        FSource->SetTerminator(value);
}

} // namespace harlock
