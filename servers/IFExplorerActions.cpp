/*
 * Carries out the database explorer's commands on tree nodes and works out which commands a node
 * offers. A node's payload is first resolved to its database and, through the active server, to
 * its metadata object; when that fails, commands answer false or an empty result. Changes are set
 * on the object and sent through ApplyOrReport, and after success the toggling commands tell the
 * tree through ExplorerActionHooks. The later functions change no metadata settings of their own:
 * they compute action masks, scripts and the task menu, for which TaskMenuContextOf gathers the
 * state that BuildTasksMenu reads.
 */
#include "servers/IFExplorerActions.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "metamodel/core/RefreshableCollection.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/IFEditorHelpers.h"
#include "servers/IFServer.h"
#include "sqlparse/script/IFCompileStatements.h"

#include <QMap>
#include <QSet>

#include <set>
#include <utility>

namespace harlock {

namespace {

// Null when the active server kind is of another family, so each use has to check it.
const TIFServer* IFServer() { return dynamic_cast<const TIFServer*>(GetServerKind()); }

// Null for a missing payload, a missing database or a database of another type. A non-null result
// therefore proves that the payload is set, which the callers rely on before they read its fields.
TIFDatabase* DatabaseOf(TExplorerObject* payload)
{
    return payload ? qobject_cast<TIFDatabase*>(payload->Database) : nullptr;
}

TMetaObject* ObjectOf(TExplorerObject* payload)
{
    const TIFServer* server = IFServer();
    return server && payload ? server->FindMetaObject(payload, payload->Database) : nullptr;
}

int32_t GroupOf(int32_t kind) { return TBaseServer::ObjectKindGroup(kind); }

// Applies the changes; a failure goes to the metadata-error handling and
// answers false.
bool ApplyOrReport(TMetaObject* object)
{
    try {
        object->ApplyChanges();
        return true;
    } catch (const std::exception& error) {
        // HandleMetaError frees the object when the error is a missing item, although free is
        // false here. After a false answer the callers must stop using the object.
        if (const TIFServer* server = IFServer())
            server->HandleMetaError(error, object, false, false);
        return false;
    }
}

void Notify(const QString& name, int32_t group, int32_t subGroup, TMetaDatabase* database)
{
    if (ExplorerActionHooks().NotifyObjectChanged)
        ExplorerActionHooks().NotifyObjectChanged(name, group, subGroup, database);
}

void ShowNode(const QString& name, int32_t kind, TMetaDatabase* database)
{
    if (ExplorerActionHooks().ShowObjectNode)
        ExplorerActionHooks().ShowObjectNode(name, kind, database);
}

TIFIndex* IndexOf(TExplorerObject* payload) { return qobject_cast<TIFIndex*>(ObjectOf(payload)); }

QString IndexTableName(TIFIndex* index, TExplorerObject* payload)
{
    return payload->ParentName.isEmpty() ? QString::fromUtf8(index->GetName())
                                         : payload->ParentName;
}

// An index's changes run with its table's.
bool ApplyIndex(TIFIndex* index, TExplorerObject* payload)
{
    // Without a database or a matching table the index is applied on its own.
    TIFDatabase* database = DatabaseOf(payload);
    TIFTable* table =
        database ? database->FindTable(IndexTableName(index, payload).toUtf8(), false) : nullptr;
    // The cast gives both branches a common type; a table pointer and an index pointer have none
    // the compiler would pick.
    return ApplyOrReport(table ? static_cast<TMetaObject*>(table) : index);
}
// Builds a mask from bit numbers, which must lie between 0 and 31: Bits({2, 3}) is 4 + 8 = 12.
uint32_t Bits(std::initializer_list<int> kinds)
{
    uint32_t mask = 0;
    for (int kind : kinds)
        mask |= 1u << kind;
    return mask;
}

} // namespace

// The static is created at the first call and shared by all callers. It is returned by reference,
// so that assigning its members installs the hooks.
TExplorerActionHooks& ExplorerActionHooks()
{
    static TExplorerActionHooks hooks;
    return hooks;
}

// Works in three passes: flip the state on all suitable objects, apply them one by one, then
// notify once per parent. The first failure ends the call before any notification, while objects
// applied earlier keep their change.
bool ToggleActiveState(const QList<TExplorerObject*>& selection)
{
    TIFDatabase* database = nullptr;
    int32_t nodeKind = -1;
    std::set<std::pair<QString, int32_t>> parents;
    QList<TMetaObject*> changed;
    QStringList names;
    for (TExplorerObject* payload : selection) {
        TMetaObject* object = ObjectOf(payload);
        if (!object)
            continue;
        // The last node resolved sets the database and kind used for the notifications, so a
        // selection should hold nodes of one database and one object group.
        database = DatabaseOf(payload);
        nodeKind = payload->Kind;
        // The set merges equal parents: three triggers of one table leave one entry and cause one
        // notification.
        parents.insert({payload->ParentName, payload->ParentKind});
        auto* psql = qobject_cast<TIFContextMetaItem*>(object);
        // Other objects are skipped without an error; if nothing else is selected, the list stays
        // empty and the answer is false.
        if (psql && (qobject_cast<TIFTrigger*>(object) || qobject_cast<TIFDBTrigger*>(object) ||
                     qobject_cast<TIFProcedure*>(object))) {
            psql->SetInactive(!psql->GetInactive());
            changed.append(object);
            names.append(QString::fromUtf8(object->GetName()));
        }
    }
    if (!database || changed.isEmpty())
        return false;
    for (TMetaObject* object : changed)
        if (!ApplyOrReport(object))
            return false;
    const int32_t subGroup = GroupOf(nodeKind);
    // Only table-level trigger nodes lead back to their parent node; procedures and database
    // triggers just refresh.
    const bool trigger = nodeKind == nkTrigger || nodeKind == nkTriggerInactive;
    for (const auto& [parentName, parentKind] : parents) {
        Notify(parentName, GroupOf(parentKind), subGroup, database);
        if (ExplorerActionHooks().RefreshObjects)
            ExplorerActionHooks().RefreshObjects(subGroup, database, names);
        if (trigger)
            ShowNode(parentName, parentKind, database);
    }
    return true;
}

bool ToggleIndexActive(TExplorerObject* payload)
{
    TIFIndex* index = IndexOf(payload);
    if (!index)
        return false;
    // The flip is made in memory first; the tree is told only after ApplyIndex has succeeded.
    index->SetInactive(!index->Inactive());
    if (!ApplyIndex(index, payload))
        return false;
    const QString table = IndexTableName(index, payload);
    Notify(table, 1, 3, payload->Database);
    ShowNode(table, 2, payload->Database);
    return true;
}

bool RecomputeIndexStatistics(TExplorerObject* payload)
{
    TIFIndex* index = IndexOf(payload);
    if (!index)
        return false;
    // The request alone is not the end of the work: ApplyIndex has to follow, and it applies the
    // whole table when one is found.
    index->RequestStatistics();
    return ApplyIndex(index, payload);
}

bool RecomputeTableIndices(TExplorerObject* payload)
{
    TIFDatabase* database = DatabaseOf(payload);
    if (!database)
        return false;
    // The command also works on nodes below a table, such as an index, where the table is the
    // parent.
    const QString tableName = payload->Kind == nkTable ? payload->Name : payload->ParentName;
    TIFTable* table = database->FindTable(tableName.toUtf8(), true);
    if (!table)
        return false;
    // The table is brought up to date before its indices are read, so that the recompute covers
    // the current ones.
    table->CheckRefresh();
    table->GetIndices()->RecomputeStatistics();
    return ApplyOrReport(table);
}

// Collects the tables first and applies them afterwards, so the walk over the collection is
// finished before the first change is sent. With a system table, a table without indices and a
// table with two, only the last is applied. A database with no suitable table answers true, as
// nothing failed.
bool RecomputeDatabaseIndices(TIFDatabase* database)
{
    if (!database)
        return false;
    TIFTables* tables = database->GetTables();
    if (!tables)
        return false;
    tables->CheckRefreshNames();
    QList<TIFTable*> list;
    for (int32_t i = 0; i < tables->Count(); ++i) {
        TIFTable* table = tables->GetItem(i);
        if (table->GetSystem())
            continue;
        TIFIndices* indices = database->GetTableIndices(table->GetName(), true);
        if (!indices || indices->Count() == 0)
            continue;
        indices->RecomputeStatistics();
        list.append(table);
    }
    for (TIFTable* table : list)
        if (!ApplyOrReport(table))
            return false;
    return true;
}

bool ToggleEua(TIFDatabase* database)
{
    if (!database)
        return false;
    // Only the two clear states can be switched. Any other status leaves the database alone and
    // answers false.
    switch (database->GetEUAStatus()) {
    case TIFDatabase::ifeuaEnabled:
        database->ApplyEUAStatus(TIFDatabase::ifeuaDisabled);
        return true;
    case TIFDatabase::ifeuaDisabled:
        database->ApplyEUAStatus(TIFDatabase::ifeuaEnabled);
        return true;
    default:
        return false;
    }
}

void GrantAutoPrivileges(TIFDatabase* database, TIFCompileSequence* sequence, int32_t group)
{
    // Just these four groups are handled; any other leaves the sequence as it was, without an
    // error.
    if (!database || !sequence ||
        (group != ogProcedures && group != ogViews && group != ogTriggers && group != ogDBTriggers))
        return;
    const TIFServer* server = IFServer();
    TMetaItemsCollection* collection = server ? server->GetCollection(group, database, false) : nullptr;
    if (!collection)
        return;
    // Collections that load their names on demand would look empty or incomplete here, so the
    // names are read once if that has not happened yet.
    if (auto* refreshable = qobject_cast<TRefreshableMetaCollection*>(collection))
        if (!refreshable->IsNamesRefreshed())
            refreshable->RefreshNames();
    QStringList names;
    for (int32_t i = 0; i < collection->Count(); ++i) {
        auto* item = qobject_cast<TMetaItem*>(collection->GetItem(i));
        // The server needs no check of its own: the collection can be non-null only when the
        // server is.
        if (item && server->IsItemVisible(item))
            names.append(QString::fromUtf8(item->GetName()));
    }
    // The grants are built from copied names after the walk, so the loop does not depend on the
    // collection staying unchanged meanwhile.
    for (const QString& name : names)
        BuildAutoGrants(database, sequence, name, group);
}

bool AutoGrantNode(TExplorerObject* payload)
{
    TIFDatabase* database = DatabaseOf(payload);
    if (!database)
        return false;
    // The sequence lives on the stack and the executor gets its address, so the executor must be
    // done with it when it returns.
    TIFCompileSequence sequence(nullptr);
    switch (payload->Kind) {
    case nkViewsFolder:
        GrantAutoPrivileges(database, &sequence, ogViews);
        break;
    case nkProceduresFolder:
        GrantAutoPrivileges(database, &sequence, ogProcedures);
        break;
    case nkTriggersFolder:
        GrantAutoPrivileges(database, &sequence, ogTriggers);
        break;
    case nkDBTriggersFolder:
        GrantAutoPrivileges(database, &sequence, ogDBTriggers);
        break;
    default:
        // Folder nodes cover their whole group; any other node stands for one object, named by its
        // full path.
        BuildAutoGrants(database, &sequence, payload->GetFullPath(), GroupOf(payload->Kind));
        break;
    }
    // With nothing to grant the executor is not called, and the answer is false just as for a
    // failed run.
    if (sequence.Count() == 0 || !CompileExecutorHook())
        return false;
    return CompileExecutorHook()(nullptr, &sequence, database, true, 0, 0, false);
}

bool GetDebugSource(TExplorerObject* payload, QString& source)
{
    source.clear();
    TIFDatabase* database = DatabaseOf(payload);
    static const QSet<int32_t> kinds{nkProcedure,        nkTrigger,       nkTriggerInactive,
                                     nkDBTrigger,        nkFavoriteQuery, nkStoredFavoriteQuery,
                                     nkDBTriggerInactive};
    // The database test comes first because a null payload also gives a null database, and only
    // then may the kind be read.
    if (!database || !kinds.contains(payload->Kind))
        return false;
    // Query nodes carry their SQL in the payload and have no metadata object to look up.
    if (payload->Kind == nkFavoriteQuery || payload->Kind == nkStoredFavoriteQuery) {
        source = payload->SourceText;
        return true;
    }
    TMetaObject* object = ObjectOf(payload);
    if (!object)
        return false;
    object->CheckRefresh();
    // The definition options belong to the database and are shared, so they are pushed before the
    // change and popped on both ways out. A missing pop would leave later definition texts in the
    // plain form.
    database->PushDefinitionOptions();
    try {
        database->SetPlainDefinitionOptions();
        object->GetDefinitionText(source);
    } catch (...) {
        database->PopDefinitionOptions();
        throw;
    }
    database->PopDefinitionOptions();
    return true;
}

TUserManagerTarget UserManagerTarget(TExplorerObject* payload, const QString& selectedHost)
{
    // The database of the node wins over the selected host. With neither, the target is returned
    // with its default values.
    if (TIFDatabase* database = DatabaseOf(payload))
        return {QString::fromUtf8(database->GetHost()), QString::fromUtf8(database->GetPort()),
                int32_t(database->DBConnectionType)};
    if (selectedHost.isEmpty())
        return {};
    return {ExtractHostName(selectedHost), ExtractHostPort(selectedHost),
            GetHostTunnelKind(selectedHost)};
}

// Returns a mask of allowed actions. Tables, views and unlisted groups start from the caller's
// base; the other groups ignore it and return a fixed mask.
uint32_t GetAllowedActions(TExplorerObject* payload, uint32_t base)
{
    if (!payload)
        return base;
    TIFDatabase* database = DatabaseOf(payload);
    const bool firebird2 = database && database->IsFirebird2OrLater();
    const uint32_t name = Bits({0}), create = Bits({8}), alter = Bits({9}), drop = Bits({10});
    switch (GroupOf(payload->Kind)) {
    case ogTables:
        // Bit 9 is taken out of the base and bits 2 and 3 are added. A base of 513 (bits 0 and 9)
        // becomes 1 + 12 = 13, or 32781 with bit 15 on Firebird 2 or later.
        return (base & ~alter) | Bits({2, 3}) | (firebird2 ? Bits({15}) : 0);
    case ogViews:
        return base | Bits({2, 3}) | (firebird2 ? Bits({15}) : 0);
    case ogIndices:
    case ogForeignKeys:
    case ogTriggers:
    case ogChecks:
    case ogExceptions:
    case ogPrimaryKeys:
    case ogBlobFilters:
    case ogDBTriggers:
    case ogUniqueKeys:
    case ogPackages:
    case ogEmbeddedUsers:
    case ogCollations:
        // These groups get bits 0, 8, 9 and 10, that is 1 + 256 + 512 + 1024 = 1793.
        return name | create | alter | drop;
    case ogFields:
        // Fields of anything but a table, for example of a view, cannot be created or dropped on
        // their own.
        return payload->ParentKind == nkTable ? name | create | drop : name;
    case ogRoles:
    case ogGenerators:
    case ogDomains:
        return name | create | drop;
    case ogUsers:
        return 0;
    case ogProcedures: {
        auto* procedure = qobject_cast<TIFProcedure*>(ObjectOf(payload));
        // The parameters are read right after this, so the procedure must be current or the count
        // could be stale.
        if (procedure)
            procedure->CheckRefresh();
        // Output parameters add bits 1, 2 and 3, the data actions that tables and views also get
        // in part: the mask is 6031 instead of 6017. A procedure that cannot be found gets the
        // smaller one.
        if (procedure && procedure->GetOutputParameters() &&
            procedure->GetOutputParameters()->Count() > 0)
            return Bits({0, 1, 2, 3, 7, 8, 9, 10, 12});
        return Bits({0, 7, 8, 9, 10, 12});
    }
    case ogUDFs:
    case ogFunctions:
        return Bits({0, 7, 8, 9, 10, 12});
    case ogJournals:
        return name;
    default:
        return base;
    }
}

QString GetAlterScript(TExplorerObject* payload)
{
    TIFDatabase* database = DatabaseOf(payload);
    if (!payload || !database)
        return {};
    // A database node has no separate metadata object to search for; the database itself plays
    // that role.
    TMetaObject* object = payload->Kind == nkDatabasePayload ? database : ObjectOf(payload);
    auto* item = qobject_cast<TIFMetaItem*>(object);
    if (!item)
        return {};
    const int32_t group = GroupOf(payload->Kind);
    static const QSet<int32_t> dropCreate{ogUDFs,        ogViews,    ogExceptions,    ogIndices,
                                          ogForeignKeys, ogChecks,   ogPrimaryKeys,   ogBlobFilters,
                                          ogUniqueKeys,  ogPackages, ogEmbeddedUsers, ogCollations};
    static const QSet<int32_t> definition{ogProcedures, ogFunctions, ogTriggers, ogDBTriggers};
    // The script for these groups is a drop followed by a create, with a blank line between them.
    // Groups in neither set, such as tables, domains, roles and generators, give an empty script.
    if (dropCreate.contains(group)) {
        if (group == ogUDFs || group == ogViews || group == ogExceptions)
            item->CheckRefresh();
        QString drop, create;
        item->GetDropSQLFor(item->GetName(), drop);
        item->GetCreateSQL(create);
        return drop + QStringLiteral("\r\n\r\n") + create;
    }
    if (definition.contains(group)) {
        item->CheckRefresh();
        // As in GetDebugSource, the shared options must be popped on the normal way and on a
        // throw.
        database->PushDefinitionOptions();
        QString text;
        try {
            // The three options are set explicitly, because the pushed state may come from a
            // user's choice and could otherwise leave out the body or the header.
            database->SetDefinitionOption(odoProcAlter, true);
            database->SetDefinitionOption(odoProcEmptyBody, false);
            database->SetDefinitionOption(odoProcBodyOnly, false);
            item->GetDefinitionText(text);
        } catch (...) {
            database->PopDefinitionOptions();
            throw;
        }
        database->PopDefinitionOptions();
        return text;
    }
    return {};
}

// Returns the creator of the form an action opens, or an empty name when it opens none;
// IsTaskActionVisible treats the empty name as visible.
QString TaskActionCreatorName(const QString& action, int32_t kind)
{
    // This must precede the table below, where the same action means a view made from a query.
    if (action == QLatin1String("aCreateView") && (kind == nkTable || kind == nkProcedure))
        return creators::kCreateViewFromObject;
    static const QMap<QString, QString> names{
        {QStringLiteral("aBackup"), creators::kBackupWizard},
        {QStringLiteral("aRestore"), creators::kRestoreWizard},
        {QStringLiteral("aDBValidation"), creators::kValidationWizard},
        {QStringLiteral("aDBStatistics"), creators::kStatisticsWizard},
        {QStringLiteral("aStartStopDB"), creators::kStartStopWizard},
        {QStringLiteral("aDBInfo"), creators::kDatabaseMonitor},
        {QStringLiteral("aTableChanges"), creators::kTableAlteringMonitor},
        {QStringLiteral("aRoleManager"), creators::kRoleManager},
        {QStringLiteral("aGrantManager"), creators::kGrantManager},
        {QStringLiteral("aGrants"), creators::kGrantManager},
        {QStringLiteral("aUserManager"), creators::kUserManager},
        {QStringLiteral("aEventsList"), creators::kEventMonitor},
        {QStringLiteral("aIBMessager"), creators::kServerMessagesEditor},
        {QStringLiteral("aExtractDB"), creators::kExtractMetadata},
        {QStringLiteral("aPrintMetadata"), creators::kPrintMetadata},
        {QStringLiteral("aHtmlReport"), creators::kHTMLReport},
        {QStringLiteral("aToDoList"), creators::kToDoList},
        {QStringLiteral("aPurgeDatabase"), creators::kPurge},
        {QStringLiteral("aTruncateTable"), creators::kTruncateTable},
        {QStringLiteral("aReorderFields"), creators::kReorderColumns},
        {QStringLiteral("aCreateSIUDProcs"), creators::kCreateSIUDProcedures},
        {QStringLiteral("aCreateView"), creators::kCreateViewFromQuery},
        {QStringLiteral("aCreateProcedure"), creators::kCreateProcedureFromQuery},
        {QStringLiteral("aDebug"), creators::kDebugWindow},
        {QStringLiteral("aDependencies"), creators::kDependencyTree},
        {QStringLiteral("aSearch"), creators::kMetadataSearch},
        {QStringLiteral("aSweepJournal"), creators::kSweepService},
    };
    return names.value(action);
}

bool IsTaskActionVisible(const QString& action, const TTaskMenuContext& context, int32_t kind)
{
    // A visibility function in the context has the last word, and the rules below are then not
    // consulted.
    if (context.IsVisible)
        return context.IsVisible(action);
    // Server properties and the server log exist but are never shown.
    if (action == QLatin1String("aServerProps") || action == QLatin1String("aServerLog"))
        return false;
    const QString creator = TaskActionCreatorName(action, kind);
    // An action with a form is shown only when its creator is registered. "aBackup" thus depends
    // on the backup wizard, while "aAutoGrants" has no entry and is always shown here.
    return creator.isEmpty() || HasFormCreator(creator);
}

QList<TTaskMenuItem> BuildTasksMenu(int32_t kind, const TTaskMenuContext& context)
{
    QList<TTaskMenuItem> items;
    // Every entry passes through this filter, so the cases below can list actions without testing
    // their visibility.
    auto add = [&](const char* action, bool group = false, const QString& caption = {},
                   bool enabled = true) {
        const QString name = QString::fromLatin1(action);
        if (IsTaskActionVisible(name, context, kind))
            items.append({name, group, caption, enabled});
    };
    // Inactive triggers are absent from this set, so they get no dependencies entry although they
    // share a case with the active ones.
    static const QSet<int32_t> dependencyKinds{
        nkTable,  nkUDF,       nkProcedure,  nkView,      nkRole,    nkGenerator, nkTrigger,
        nkDomain, nkException, nkBlobFilter, nkDBTrigger, nkPackage, nkJournal};
    static const QSet<int32_t> noSearchKinds{nkUser,      nkDatabaseReport, nkReport,
                                             nkRole,      nkTrigger,        nkTriggerInactive,
                                             nkDBTrigger, nkJournal,        nkDBTriggerInactive};
    auto commonTail = [&] {
        if (dependencyKinds.contains(kind))
            add("aDependencies", true);
        if (!noSearchKinds.contains(kind))
            add("aSearch");
    };
    switch (kind) {
    case nkConnectedDatabase:
    case nkDatabase:
    case nkDatabasePayload: {
        const bool connected = context.Connected;
        add("aBackup");
        add("aRestore");
        add("aDBValidation", true);
        add("aDBStatistics");
        add("aStartStopDB", true);
        // Without a connection this entry stays in the menu but is disabled.
        add("aRecomputeAllofBase", true, {}, connected);
        add("aPurgeDatabase");
        add("aExtractDB", true);
        add("aPrintMetadata");
        add("aHtmlReport");
        add("aToDoList", true);
        add("aRoleManager", true);
        add("aGrantManager", false, {}, connected);
        const bool monitor = context.Firebird21Capable || context.InterBase7OrLater;
        if (monitor)
            add("aDBInfo", true);
        // The entry opens the group itself only when the monitor entry above it was not offered.
        add("aTableChanges", !monitor);
        // State 2 offers disabling and state 3 enabling; other states, including the default
        // without a connection, add no entry.
        if (context.EuaState == 2)
            add("aEnableEUA", true, Loc("sDisableEUA", "Disable EUA"));
        else if (context.EuaState == 3)
            add("aEnableEUA", true, Loc("sEnableEUA", "Enable EUA"));
        break;
    }
    case nkTable:
        add("aReorderFields");
        add("aRecomputeAllofTable");
        add("aTruncateTable");
        add("aCreateSIUDProcs", true);
        add("aCreateView");
        add("aGrants", true);
        commonTail();
        break;
    case nkIndex:
    case nkIndexInactive:
        // The caption names the state the action leads to, not the present one.
        add("aActivateIndex", false,
            kind == nkIndex ? Loc("sSetIndexInactive", "Set Index Inactive")
                            : Loc("sSetIndexActive", "Set Index Active"));
        add("aRecompute", true);
        break;
    case nkHost:
    case nkHostSSH:
    case nkHostHTTP:
        add("aUserManager");
        add("aEventsList", true);
        add("aIBMessager");
        add("aServerProps", true);
        add("aServerLog");
        break;
    case nkProcedure:
        add("aGrants");
        add("aAutoGrants");
        add("aDebug", true);
        // A view can be built only on a procedure that returns rows, and TaskMenuContextOf sets
        // both flags.
        if (context.Firebird25Capable && context.SelectableProcedure)
            add("aCreateView", true);
        commonTail();
        break;
    case nkView:
        add("aGrants");
        add("aAutoGrants");
        commonTail();
        break;
    case nkTrigger:
    case nkTriggerInactive:
    case nkDBTrigger:
    case nkDBTriggerInactive:
        add("aActivateTrigger", false,
            (kind == nkTrigger || kind == nkDBTrigger)
                ? Loc("sSetTriggerInactive", "Set Trigger Inactive")
                : Loc("sSetTriggerActive", "Set Trigger Active"));
        add("aAutoGrants", true);
        add("aDebug", true);
        if (dependencyKinds.contains(kind))
            add("aDependencies", true);
        break;
    case nkJournal:
        if (context.Connected && context.HasJournal)
            add("aSweepJournal");
        break;
    case nkFavoriteQuery:
    case nkStoredFavoriteQuery:
        // The flags are separate bits and combine: a value of 3 offers the procedure and the
        // debugger, but not the view.
        if (context.StatementFlags & 2)
            add("aCreateProcedure");
        if (context.StatementFlags & 4)
            add("aCreateView");
        if (context.StatementFlags & 1)
            add("aDebug", true);
        break;
    default: {
        static const QSet<int32_t> autoGrantKinds{nkProcedure,        nkView,
                                                  nkViewsFolder,      nkProceduresFolder,
                                                  nkTrigger,          nkTriggersFolder,
                                                  nkTriggerInactive,  nkDBTrigger,
                                                  nkDBTriggersFolder, nkDBTriggerInactive};
        // Kinds without a case of their own end here. Object and group kinds are tested first, so
        // a folder that counts as one gets no grants entry from this branch.
        if (context.ObjectOrGroupKind) {
            if (dependencyKinds.contains(kind))
                add("aDependencies");
            if (!noSearchKinds.contains(kind))
                add("aSearch");
        } else if (autoGrantKinds.contains(kind)) {
            add("aAutoGrants");
        }
        break;
    }
    }
    return items;
}

TTaskMenuContext TaskMenuContextOf(TExplorerObject* payload)
{
    TTaskMenuContext context;
    TIFDatabase* database = DatabaseOf(payload);
    if (const TIFServer* server = IFServer(); server && payload)
        context.ObjectOrGroupKind = server->IsObjectOrGroupKind(payload->Kind);
    if (!database)
        return context;
    context.Connected = database->GetConnected();
    // These values are asked for only with an open connection; otherwise they keep their defaults
    // and the menu leaves out the entries that need them.
    if (context.Connected) {
        context.Firebird21Capable = database->IsFirebird21Capable();
        context.Firebird25Capable = database->IsFirebird25Capable();
        context.InterBase7OrLater = database->IsInterBase7OrLater();
        context.EuaState = database->GetEUAStatus();
        context.HasJournal = !database->JournalFileName().isEmpty();
    }
    // The payload needs no check here, since a non-null database implies it.
    if (payload->Kind == nkProcedure)
        if (auto* procedure = qobject_cast<TIFProcedure*>(ObjectOf(payload)))
            context.SelectableProcedure = procedure->GetHasSuspending();
    if ((payload->Kind == nkFavoriteQuery || payload->Kind == nkStoredFavoriteQuery) && IFServer())
        context.StatementFlags = IFServer()->GetStatementFlags(payload->SourceText, database);
    return context;
}

} // namespace harlock
