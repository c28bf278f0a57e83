/*
 * Adapts the generic explorer to InterBase and Firebird: captions, collections, node rights,
 * stored settings and the dropping of databases. A TIFExplorerObject carries a node's kind, name
 * and parent; FindMetaObject leads from it to the model object through GetAnyCollection and
 * GetSubObjectCollection, while ExpandExplorerNode goes the other way and makes child nodes from
 * model collections. The registered hosts and databases are reached through gRepository, so
 * SetupRepository has to run before those lookups can answer. The conversions at the end link
 * model types, node kinds, object groups and statement kinds.
 */
#include "servers/IFServer.h"
#include "servers/AliasesFile.h"

#include "foundation/charsets/Charsets.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBCollations.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBDomains.h"
#include "ibmodel/IBExternalItems.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBJournals.h"
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBObjectLookup.h"
#include "ibmodel/IBPackages.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBReports.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "ibmodel/IBViews.h"
#include "metamodel/core/RefreshableCollection.h"
#include "metamodel/core/SingletonRegister.h"
#include "metamodel/servers/SSHFwd.h"
#include "metamodel/servers/TolvServerIdent.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibQueryCache.h"
#include "platform/Registry.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibErrors.h"
#include "settings/IBOptions.h"
#include "settings/Templates.h"

#include <QCoreApplication>
#include <QHash>
#include <QMetaProperty>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <utility>

namespace harlock {

namespace {

// Set by SetupRepository. As a QPointer it turns null when the repository is destroyed, so the
// static lookups then answer nullptr instead of a stale pointer.
QPointer<TIFRepository> gRepository;
// Atomic, so that one thread can set it while AfterRepositoryLoaded tests it in its ping loop on
// another.
std::atomic<bool> gShuttingDown{false};

TIBDBExplorerOptions* ExplorerOptions()
{
    return AppDBExplorerOptions();
}

bool DetectErroneous()
{
    // Without an options object the detection counts as off.
    TIBDBExplorerOptions* options = ExplorerOptions();
    return options && options->DetectErroneousObjects;
}

// A null id means that the kind has no caption of its own in that number; the caption getters then
// fall back to the general "Object" or "Objects".
struct TKindCaption {
    const char* SingularId;
    const char* Singular;
    const char* PluralId;
    const char* Plural;
};

// The InterBase/Firebird captions of the kinds the base leaves unnamed.
const QHash<int32_t, TKindCaption>& KindCaptions()
{
    // Built once, on the first call, and kept for the life of the program. Inserting a kind twice
    // would keep the later caption, so each kind should stand in one add call.
    static const QHash<int32_t, TKindCaption> table = [] {
        QHash<int32_t, TKindCaption> t;
        auto add = [&](std::initializer_list<int32_t> kinds, TKindCaption caption) {
            for (int32_t kind : kinds)
                t.insert(kind, caption);
        };
        // These kinds have a plural only; their singular comes from the fallback in
        // GetKindCaption.
        add({nkDatabasePayload, nkHost, nkHostSSH, nkHostDisconnected, nkHostHTTP, nkHostFailed,
             nkSQLScript, nkConnectedProject, nkProject},
            {nullptr, nullptr, "sObjects", "Objects"});
        add({nkUDF, nkUDFsFolder}, {"sUDF", "External Function", "sUDFs", "External Functions"});
        add({nkPrimaryKey, nkPrimaryKeysFolder},
            {"sPrimaryKey", "Primary Key", "sPrimaryKeys", "Primary Keys"});
        add({nkUserFolder}, {"sObject", "Object", nullptr, nullptr});
        add({nkMiscellaneous, nkMiscellaneousFolder},
            {"sObject", "Object", "sMiscellaneous", "Miscellaneous"});
        add({nkUser, nkUsersFolder}, {"sUser", "User", "sUsers", "Users"});
        add({nkGrants}, {"sObject", "Object", "sIBGrants", "Grants"});
        add({nkConstraint}, {"sConstraint", "Constraint", nullptr, nullptr});
        add({nkUnique, nkUniquesFolder}, {"sUnique", "Unique", "sUniques", "Uniques"});
        add({nkProcedure, nkProceduresFolder, nkProcedureInactive},
            {"sProc", "Procedure", "sProcs", "Procedures"});
        add({nkFunction, nkFunctionsFolder},
            {"sSQLFunctionA", "SQL Function", "sSQLFunctions", "SQL functions"});
        add({nkView, nkViewsFolder}, {"sView", "View", "sViews", "Views"});
        add({nkRole, nkRolesFolder}, {"sRole", "Role", "sRoles", "Roles"});
        add({nkGenerator, nkGeneratorsFolder},
            {"sGenerator", "Generator", "sGenerators", "Generators"});
        add({nkTrigger, nkTriggersFolder, nkTriggerInactive},
            {"sTrigger", "Trigger", "sTriggers", "Triggers"});
        add({nkUDFArgument, nkUDFArgumentsFolder, nkFunctionArgument, nkFunctionArgumentsFolder},
            {"sArgument", "Argument", "sArguments", "Arguments"});
        add({nkCheck, nkChecksFolder}, {"sCheck", "Check", "sChecks", "Checks"});
        add({nkDomain, nkDomainsFolder}, {"sDomain", "Domain", "sDomains", "Domains"});
        add({nkException, nkExceptionsFolder},
            {"sException", "Exception", "sExceptions", "Exceptions"});
        add({nkBlobFilter, nkBlobFiltersFolder},
            {"sBlobFilter", "BLOB Filter", "sBlobFilters", "BLOB Filters"});
        add({nkDBTrigger, nkDBTriggersFolder, nkDBTriggerInactive},
            {"sDDLTrigger", "Database Trigger", "sDDLTriggers", "Database Triggers"});
        add({nkInputParametersFolder, nkInputParameter},
            {"sInputParam", "Input Parameter", "sInputParams", "Input Parameters"});
        add({nkOutputParameter, nkOutputParametersFolder},
            {"sOutputParam", "Output Parameter", "sOutputParams", "Output Parameters"});
        add({nkIndexInactive}, {"sIndex", "Index", "sIndices", "Indices"});
        add({nkFunctionResult, nkFunctionResultFolder},
            {"sReturns", "Returns", "sReturns", "Returns"});
        add({nkVariable, nkVariablesFolder}, {"sVariable", "Variable", "sVariables", "Variables"});
        add({nkPackage, nkPackagesFolder}, {"sPackage", "Package", "sPackages", "Packages"});
        add({nkJournal, nkJournalsFolder, nkJournalsFolderEmpty},
            {"sJournals", "Journal", "sJournals", "Journal"});
        add({nkFavoriteQueries, nkSQLKeywords, nkSQLFunctions, nkDatabasesFolder,
             nkLocalScriptsFolder, nkLocalScript, nkSharedScriptsFolder, nkReadOnlySharedScript},
            {"sObject", "Object", nullptr, nullptr});
        add({nkEmbeddedUser, nkEmbeddedUsersFolder, nkEmbeddedUsersFolderDisabled,
             nkEmbeddedUserInactive},
            {"sEmbeddedUser", "Embedded User", "sEmbeddedUsers", "Embedded Users"});
        add({nkCursor, nkCursors}, {"sCursor", "Cursor", "sCursors", "Cursors"});
        add({nkCollation, nkCollationsFolder},
            {"sCollation", "Collation", "sCollations", "Collations"});
        return t;
    }();
    return table;
}

bool In(int32_t kind, std::initializer_list<int32_t> kinds)
{
    for (int32_t k : kinds)
        if (k == kind)
            return true;
    return false;
}

[[noreturn]] void RaiseInternal(const char* routine)
{
    // Does not return. The conversion functions below rely on that: they dereference their
    // iterator right after the check that calls this.
    throw Exception(GetLocalizedText(QStringLiteral("idsInternalError"),
                                     QStringLiteral("Internal error in %s"))
                        .replace(QStringLiteral("%s"), QString::fromLatin1(routine)));
}

// Searches a full collection or a light list by name and, for a positive itemType, by type. An
// itemType of 0 or less is passed on to the collection's own search and its answer stands, found
// or not. The result may be a light entry, so callers that need the model object must still ask it
// for GetObject.
TMetaNamedItem* FindIn(TRefreshableMetaCollection* collection, const QString& name,
                       int32_t itemType)
{
    if (!collection)
        return nullptr;
    const QByteArray n = name.toUtf8();
    TMetaNamedItem* found = nullptr;
    auto* items = qobject_cast<TMetaItemsCollection*>(collection);
    auto* list = qobject_cast<TIFList*>(collection);
    if (items)
        found = items->FindByName(n, itemType);
    else if (list)
        found = list->FindItem(n, {}, itemType);
    // A typed search that misses gets a second chance below, but only for constraints.
    if (found || itemType <= 0)
        return found;
    // Constraints share one collection; their type tells them apart.
    TMetaNamedItem* any = items ? items->FindByName(n, -1) : list ? list->FindItem(n, {}, -1) : nullptr;
    // The second search ignores the type, so the type is compared here: asking for a foreign key
    // under the name of a primary key answers nullptr, not the primary key.
    if (auto* constraint = qobject_cast<TIFConstraint*>(any))
        return int32_t(constraint->GetConstraintType()) == itemType ? any : nullptr;
    if (auto* entry = qobject_cast<TIFConstraintItem*>(any))
        return int32_t(entry->GetConstraintType()) == itemType ? any : nullptr;
    // A name match that is no constraint is refused, since its type could not be confirmed.
    return nullptr;
}

// qobject_cast passes null through, so callers may hand in a null database and test only the
// result.
TIFDatabase* AsIF(TMetaDatabase* database) { return qobject_cast<TIFDatabase*>(database); }

} // namespace

// ---------------------------------------------------------------- TIFExplorerObject

void TIFExplorerObject::InitForNode(TMetaDatabase* database, int32_t kind, const QString& name,
                                    const QString& parentName, const QString& ownerName,
                                    const QString& parentOwnerName, const QString& suffix,
                                    int32_t parentKind)
{
    // The base fills the common fields first; the lines below then override some of them, so the
    // order matters.
    TExplorerObject::InitForNode(database, kind, name, parentName, ownerName, parentOwnerName,
                                 suffix, parentKind);
    // Whatever owner name the base stored is dropped, and InitFromObject does the same. ItemType
    // is the code FindIn later compares. Primary keys and cursors may both use 1 because they are
    // searched in different collections; a variable gets 0 to stay apart from a cursor. Kinds not
    // named here keep the value the base left.
    OwnerName.clear();
    if (kind == nkPrimaryKey || kind == nkCursor)
        ItemType = 1;
    else if (kind == nkForeignKey)
        ItemType = 2;
    else if (kind == nkCheck)
        ItemType = 3;
    else if (kind == nkUnique)
        ItemType = 4;
    else if (kind == nkVariable)
        ItemType = 0;
    // Only the kind and names are known here, so the node starts as an active user object;
    // InitFromObject reads the real state from the object.
    SystemObject = false;
    Active = true;
}

void TIFExplorerObject::InitFromObject(QObject* object)
{
    // Handles two sorts of object after the base has run: a light list entry, which returns early
    // with its table and parent kind, and a full model item, whose state is read by class further
    // down. An object of neither sort keeps the base values, an empty owner name and the active
    // state.
    TExplorerObject::InitFromObject(object);
    if (!object)
        return;
    OwnerName.clear();
    Active = true;
    const bool detect = DetectErroneous();
    if (auto* entry = qobject_cast<TIFListItem*>(object)) {
        ParentName = QString::fromUtf8(entry->GetTableName());
        SetDatabase(AsManagerDatabase(entry->GetDatabase()));
        SystemObject = entry->System;
        if (auto* trigger = qobject_cast<TIFTriggerItem*>(entry)) {
            // A light entry is no model object, so the base left the kind open.
            Kind = trigger->Inactive ? 88 : 60;
            // The parent codes match those of SplitCaption: 2 for a table, 28 for a view.
            ParentKind = trigger->OnTable ? 2 : 28;
            Active = !trigger->Inactive;
            // The full object behind the entry is asked for only when error detection is on.
            if (detect)
                if (auto* psql = qobject_cast<TIFExecutiveMetaItem*>(trigger->GetObject())) {
                    // ConnectionState carries the error state for these nodes; IsErroneousPayload
                    // compares it with 1.
                    ConnectionState = uint8_t(psql->GetErroneous());
                    ErrorText = psql->PrecompilerError().ErrorText;
                    ErrorPosition = psql->PrecompilerError().Column;
                    ErrorLine = psql->PrecompilerError().Line;
                }
        } else if (auto* field = qobject_cast<TIFFieldItem*>(entry)) {
            ParentKind = field->OnTable ? 2 : 28;
        } else if (qobject_cast<TIFParameterItem*>(entry)) {
            ParentKind = 26;
        } else {
            ParentKind = 2;
        }
        return;
    }
    auto* item = qobject_cast<TMetaItem*>(object);
    if (!item)
        return;
    // From here on the object is a full model item, so the system flag can be read from it
    // directly.
    SystemObject = item->GetSystem();
    if (auto* executive = qobject_cast<TIFExecutiveMetaItem*>(item)) {
        if (detect) {
            ConnectionState = uint8_t(executive->GetErroneous());
            ErrorText = executive->PrecompilerError().ErrorText;
            ErrorPosition = executive->PrecompilerError().Column;
            ErrorLine = executive->PrecompilerError().Line;
        }
        // Not each executive item can be inactive, so the state is read only after a second cast;
        // the others stay active.
        if (auto* context = qobject_cast<TIFContextMetaItem*>(item))
            Active = !context->GetInactive();
    } else if (auto* index = qobject_cast<TIFIndex*>(item)) {
        Active = !index->Inactive();
    } else if (auto* constraint = qobject_cast<TIFConstraint*>(item)) {
        // An unknown constraint type leaves ItemType as the base set it, so a later lookup is not
        // narrowed to a type that matches nothing.
        if (constraint->GetConstraintType() != ibctUnknown)
            ItemType = int32_t(constraint->GetConstraintType());
    } else if (auto* variable = qobject_cast<TIFContextVariable*>(item)) {
        // The same codes as in InitForNode: 1 for a cursor, 0 for a variable.
        ItemType = variable->IsCursor() ? 1 : 0;
    } else if (auto* user = qobject_cast<TIFUser*>(item)) {
        // A server user belongs to a host, not to a database. Host name and port go into the
        // parent name and the caption suffix, and FindPayloadHost searches by a name and a suffix.
        if (TIFHost* host = user->GetHost()) {
            ParentName = QString::fromUtf8(host->GetName());
            CaptionSuffix = QString::fromUtf8(host->GetPort());
        }
    }
}

TManagerDatabase* TIFExplorerObject::AsManagerDatabase(QObject* object) const
{
    // The exact class is compared, so an object of a class derived from TIFProject goes to the
    // base. For a project the node gets the source database, which is null when the project has
    // none.
    if (object && object->metaObject() == &TIFProject::staticMetaObject)
        return static_cast<TIFProject*>(object)->Source();
    return TExplorerObject::AsManagerDatabase(object);
}

void TIFExplorerObject::Assign(const TExplorerObject* other)
{
    if (!other)
        return;
    TExplorerObject::Assign(other);
    // The system and active flags exist only in this class; when the other payload is of another
    // class, the current values stay. The error fields below belong to the base payload and are
    // copied in either case.
    if (auto* own = dynamic_cast<const TIFExplorerObject*>(other)) {
        SystemObject = own->SystemObject;
        Active = own->Active;
    }
    ConnectionState = other->ConnectionState;
    ErrorText = other->ErrorText;
    ErrorPosition = other->ErrorPosition;
    ErrorLine = other->ErrorLine;
}

// ---------------------------------------------------------------- TIFServer

TIFServer::TIFServer() = default;
TIFServer::~TIFServer() = default;

std::unique_ptr<TExplorerObject> TIFServer::NewExplorerObject() const
{
    // The factory decides the payload class, so nodes made through it carry the system and active
    // flags that OwnerAllowsChange and IsErroneousPayload read.
    return std::make_unique<TIFExplorerObject>();
}

QString TIFServer::GetKindCaption(int32_t kind) const
{
    // The search goes from the base caption to the table of this server and ends with the general
    // word, so the answer is not empty for an unknown kind.
    QString caption = TBaseServer::GetKindCaption(kind);
    if (!caption.isEmpty())
        return caption;
    const auto it = KindCaptions().constFind(kind);
    if (it != KindCaptions().constEnd() && it->SingularId)
        return Loc(it->SingularId, it->Singular);
    return Loc("sObject", "Object");
}

QString TIFServer::GetKindPluralCaption(int32_t kind) const
{
    QString caption = TBaseServer::GetKindPluralCaption(kind);
    if (!caption.isEmpty())
        return caption;
    const auto it = KindCaptions().constFind(kind);
    // A kind with only a singular, such as nkConstraint, ends in "Objects" here.
    if (it != KindCaptions().constEnd() && it->PluralId)
        return Loc(it->PluralId, it->Plural);
    return Loc("sObjects", "Objects");
}

QString TIFServer::GetActionCaption(int32_t action, int32_t kind, const QString& objectName,
                                    const QString& caption) const
{
    // Only the grants action has captions of its own here; the other actions go to the base.
    if (action != oaGrants)
        return TBaseServer::GetActionCaption(action, kind, objectName, caption);
    QString format;
    if (kind == nkTable)
        format = Loc("sGrantsForTable", "Grants for Table '%s'");
    else if (kind == nkProcedure || kind == nkProcedureInactive)
        format = Loc("sGrantsForProc", "Grants for procedure %s...");
    else if (kind == nkView)
        format = Loc("sGrantsForView", "Grants for view %s...");
    else
        return Loc("sGrants", "Grants...");
    // For the table EMPLOYEE this gives "Grants for Table 'EMPLOYEE'". The kinds without a format
    // have already returned.
    return format.replace(QStringLiteral("%s"), objectName);
}

QString TIFServer::BuildCaption(int32_t kind, int32_t parentKind, const QString& name,
                                const QString& suffix, const QString& parentName,
                                const QString& ownerName, const QString& parentOwnerName) const
{
    // A server user shows no port; a sub-object without any parent part no separator.
    if (kind == nkUser)
        return name;
    // This test comes after the one for users and before the base, which would otherwise join the
    // name to an empty parent.
    if (IsSubObjectKind(kind) && ownerName.isEmpty() && parentOwnerName.isEmpty() &&
        parentName.isEmpty() && suffix.isEmpty())
        return name;
    return TBaseServer::BuildCaption(kind, parentKind, name, suffix, parentName, ownerName,
                                     parentOwnerName);
}

TBaseServer::TCaptionParts TIFServer::SplitCaption(TMetaDatabase* database, int32_t kind,
                                                   const QString& caption, bool keepWhole) const
{
    Q_UNUSED(keepWhole);
    // Splits a caption back into name and parent. Sub-objects are cut at the caption separator,
    // functions at a dot, and other captions become the name as a whole. An empty caption gives
    // empty parts.
    TCaptionParts parts;
    if (caption.isEmpty())
        return parts;
    if (IsSubObjectKind(kind)) {
        const bool relationKind = In(kind, {nkField, nkTrigger, nkTriggerInactive});
        // A field or trigger may belong to a table or a view, so its parent kind starts at 0 and
        // is settled below; other sub-objects get 2 at once. It stays 0 when the database holds
        // neither a table nor a view of that name.
        parts.ParentKind = relationKind ? 0 : 2;
        int32_t position = -1, length = 0;
        // Without a separator the whole caption is the name and the parent name stays empty.
        if (!FindCaptionSeparator(caption, position, length)) {
            parts.Name = caption;
            return parts;
        }
        // In "TRG_A on ORDERS" a separator found at 5 with a length of 4 gives the name "TRG_A"
        // from the first five characters and the parent "ORDERS" from position 9 on.
        parts.Name = caption.left(position).trimmed();
        if (position + length < caption.size())
            parts.ParentName = caption.mid(position + length).trimmed();
        if (relationKind) {
            TIFDatabase* db = AsIF(database);
            const QByteArray parent = parts.ParentName.toUtf8();
            if (!db) {
                // Without a database the parent kind cannot be told: a table.
                parts.ParentKind = 2;
            } else if (IFFindHeldObject(db, ifobTable, parent)) {
                // Held names only: a caption is split on the window's thread, never waiting
                // for a names read.
                parts.ParentKind = 2;
            } else if (IFFindHeldObject(db, ifobView, parent)) {
                parts.ParentKind = 28;
            }
        }
        return parts;
    }
    if (kind == nkFunction) {
        // The last dot counts: "A.B" gives the parent "A" and the name "B", while "A.B.C" gives
        // the parent "A.B" and the name "C". A function without a dot falls through to the plain
        // name.
        const qsizetype dot = caption.lastIndexOf(QLatin1Char('.'));
        if (dot >= 0) {
            parts.ParentName = caption.left(dot).trimmed();
            parts.Name = caption.mid(dot + 1).trimmed();
            parts.ParentKind = 140;
            return parts;
        }
    }
    parts.Name = caption;
    return parts;
}

void TIFServer::FillCharSetNames(QStringList& list) const
{
    // Adds to what the list already holds and skips captions that are there, so repeated calls add
    // nothing twice.
    for (const TCharsetCaptionItem& item : FillCharsetCaptionList(true))
        if (!list.contains(item.Caption))
            list << item.Caption;
}

bool TIFServer::IsServerObjectKind(int32_t kind) const
{
    return In(kind, {nkTable,
                     nkUDF,
                     nkProcedure,
                     nkFunction,
                     nkView,
                     nkRole,
                     nkGenerator,
                     nkTrigger,
                     nkDomain,
                     nkException,
                     nkTriggerInactive,
                     nkBlobFilter,
                     nkDBTrigger,
                     nkPackage,
                     nkJournal,
                     nkEmbeddedUser,
                     nkProcedureInactive,
                     nkDBTriggerInactive,
                     nkEmbeddedUserInactive,
                     nkCollation});
}

bool TIFServer::IsFolderNodeKind(int32_t kind) const
{
    // nkTriggersFolder stands here and in IsDetailKind, because triggers are listed for the whole
    // database and under a single relation. Code that must tell the two folders apart cannot do it
    // by kind alone.
    return In(kind, {nkFavoriteObjects,     nkTablesFolder,        nkViewsFolder,
                     nkProceduresFolder,    nkFunctionsFolder,     nkUDFsFolder,
                     nkReportsFolder,       nkGeneratorsFolder,    nkTriggersFolder,
                     nkDomainsFolder,       nkUsersFolder,         nkRolesFolder,
                     nkDBTriggersFolder,    nkExceptionsFolder,    nkBlobFiltersFolder,
                     nkPackagesFolder,      nkJournalsFolder,      nkFavoriteQueries,
                     nkEmbeddedUsersFolder, nkJournalsFolderEmpty, nkEmbeddedUsersFolderDisabled,
                     nkLocalScriptsFolder,  nkCollationsFolder});
}

bool TIFServer::IsDetailKind(int32_t kind) const
{
    return In(kind, {nkFieldsFolder, nkIndicesFolder, nkForeignKeysFolder, nkTriggersFolder,
                     nkUDFArgumentsFolder, nkChecksFolder, nkPrimaryKeysFolder,
                     nkInputParametersFolder, nkOutputParametersFolder, nkVariablesFolder,
                     nkFunctionArgumentsFolder, nkFunctionResultFolder});
}

bool TIFServer::IsSubObjectKind(int32_t kind) const
{
    // Decides whether captions are split at a parent and whether FindMetaObject looks for the
    // parent first. Triggers of relations belong here; database triggers do not, as they have no
    // relation. A kind added here also needs a branch in GetSubObjectCollection, or its objects
    // will not be found.
    return In(kind, {nkField, nkIndex, nkPrimaryKey, nkForeignKey, nkUnique, nkTrigger,
                     nkUDFArgument, nkCheck, nkTriggerInactive, nkInputParameter, nkOutputParameter,
                     nkIndexInactive, nkFunctionArgument, nkFunctionResult});
}

bool TIFServer::IsTableOrTriggerKind(int32_t kind) const
{
    return In(kind, {nkTable, nkGenerator, nkTrigger, nkTriggerInactive});
}

bool TIFServer::IsKindShownInTree(int32_t kind, bool current) const
{
    // With current false the answer is whether the kind can show sub-objects at all; with current
    // true it is whether the user's options show them now. A view with ShowViewSubobjs off answers
    // true to the first and false to the second.
    if (!current)
        return In(kind, {nkTable, nkUDF, nkProcedure, nkFunction, nkView, nkProcedureInactive});
    TIBDBExplorerOptions* options = ExplorerOptions();
    if (!options)
        return false;
    switch (kind) {
    case nkTable:
        return options->ShowTableSubobjs;
    case nkView:
        return options->ShowViewSubobjs;
    case nkProcedure:
    case nkProcedureInactive:
        return options->ShowProcedureSubobjs;
    case nkUDF:
    case nkFunction:
        return options->ShowUDFSubobjs;
    default:
        return false;
    }
}

bool TIFServer::HasDetails(int32_t kind) const
{
    // The base may already say yes, whatever the options are. ExpandExplorerNode does nothing for
    // kinds that answer false here.
    if (TBaseServer::HasDetails(kind))
        return true;
    TIBDBExplorerOptions* options = ExplorerOptions();
    if (!options)
        return false;
    const bool detect = options->DetectErroneousObjects;
    switch (kind) {
    case nkView:
        // Error detection alone is enough for views and procedures to count as having details,
        // even with their sub-objects hidden; for external and SQL functions only their own option
        // decides.
        return options->ShowViewSubobjs || detect;
    case nkProcedure:
        return options->ShowProcedureSubobjs || detect;
    case nkTrigger:
    case nkTriggerInactive:
    case nkDBTrigger:
    case nkDBTriggerInactive:
        return detect;
    case nkUDF:
    case nkFunction:
        return options->ShowUDFSubobjs;
    default:
        return false;
    }
}

bool TIFServer::CanEditWithOthers(int32_t kind) const
{
    return !In(kind, {nkField, nkPrimaryKey, nkForeignKey, nkUnique, nkCheck});
}

bool TIFServer::SupportsGrants(TMetaDatabase* database, int32_t kind) const
{
    // These kinds take part in grants whatever the server version, so they answer true even
    // without a database. The kinds further down need a connected model that reports Firebird 3.
    if (In(kind, {nkTable, nkUser, nkProcedure, nkView, nkRole, nkTrigger, nkTriggerInactive,
                  nkDBTrigger, nkProcedureInactive, nkDBTriggerInactive}))
        return true;
    // Firebird 3 grants USAGE on generators, exceptions, domains and collations, and
    // EXECUTE on stored functions.
    TIFDatabase* db = AsIF(database);
    return db && db->IsFirebird3Capable() &&
           In(kind, {nkGenerator, nkException, nkDomain, nkCollation, nkFunction});
}

bool TIFServer::IsTopLevelKind(int32_t kind) const
{
    // A kind is top level when its object group is that of the databases.
    return ObjectKindGroup(kind) == ogDatabases;
}

bool TIFServer::CanExportKindData(int32_t kind) const
{
    return In(kind, {nkTable, nkProcedure, nkView});
}

bool TIFServer::IsKindRenamable(TMetaDatabase* database, int32_t group) const
{
    Q_UNUSED(database);
    // The server renames domains and table columns (ALTER ... TO); reports live in a table
    // of the program. Every other object keeps its name.
    return In(group, {ogDomains, ogFields, ogReports});
}

QSet<int32_t> TIFServer::GetEditableKinds(int32_t mode) const
{
    Q_UNUSED(mode);
    return {1, 2, 4, 8, 9, 30, 33, 38, 39, 42, 48, 51, 77, 87, 118};
}

int32_t TIFServer::GetDependencyMode(int32_t group) const
{
    if (In(group, {ogUDFs, ogGenerators, ogExceptions, ogBlobFilters}))
        return 1;
    if (In(group, {ogTriggers, ogDBTriggers}))
        return 2;
    return 0;
}

bool TIFServer::IsServiceObjectName(const QString& name) const
{
    // The program's own tables, generators and triggers. A trigger is listed by its bare name and
    // in the form "name on table", because CanModifyNode compares the node's path.
    const QString table = QStringLiteral("TOLV_FAVORITES_STORAGE");
    const QStringList names = {QStringLiteral("WYB$REPORTS"),
                               QStringLiteral("WYB$REPORTS_ID_GEN"),
                               QStringLiteral("AI_WYB$REPORTS_ID"),
                               QStringLiteral("AI_WYB$REPORTS_ID on WYB$REPORTS"),
                               table,
                               table + QStringLiteral("_ID_GEN"),
                               table + QStringLiteral("_ID_TR"),
                               table + QStringLiteral("_ID_TR on ") + table};
    // Both sides are upper-cased first, so letter case does not matter.
    for (const QString& own : names)
        if (QString::localeAwareCompare(own.toUpper(), name.toUpper()) == 0)
            return true;
    return false;
}

int32_t TIFServer::GetClassKind(const QMetaObject* cls) const
{
    // The key is the exact meta-object, so a derived class that is not listed gives -1 even when
    // its base is. Light entry classes map to the same kinds as the full classes. The state of an
    // object plays no part here, in contrast to GetItemNodeKind.
    static const QHash<const QMetaObject*, int32_t> table = {
        {&TIFDomain::staticMetaObject, nkDomain},
        {&TIFTable::staticMetaObject, nkTable},
        {&TIFView::staticMetaObject, nkView},
        {&TIFPackage::staticMetaObject, nkPackage},
        {&TIFUDF::staticMetaObject, nkUDF},
        {&TIFFunction::staticMetaObject, nkFunction},
        {&TIFArgument::staticMetaObject, nkUDFArgument},
        {&TIFTrigger::staticMetaObject, nkTrigger},
        {&TIFTriggerItem::staticMetaObject, nkTrigger},
        {&TIFIndex::staticMetaObject, nkIndex},
        {&TIFIndexItem::staticMetaObject, nkIndex},
        {&TIFField::staticMetaObject, nkField},
        {&TIFFieldItem::staticMetaObject, nkField},
        {&TIFPrimary::staticMetaObject, nkPrimaryKey},
        {&TIFUnique::staticMetaObject, nkUnique},
        {&TIFForeign::staticMetaObject, nkForeignKey},
        {&TIFCheck::staticMetaObject, nkCheck},
        {&TIFConstraint::staticMetaObject, nkConstraint},
        {&TIFConstraintItem::staticMetaObject, nkConstraint},
        {&TIFGenerator::staticMetaObject, nkGenerator},
        {&TIFException::staticMetaObject, nkException},
        {&TIFProcedure::staticMetaObject, nkProcedure},
        {&TIFInputParameter::staticMetaObject, nkInputParameter},
        {&TIFOutputParameter::staticMetaObject, nkOutputParameter},
        {&TIFContextVariable::staticMetaObject, nkVariable},
        {&TIFBlobFilter::staticMetaObject, nkBlobFilter},
        {&TIFDBTrigger::staticMetaObject, nkDBTrigger},
        {&TIFEmbeddedUser::staticMetaObject, nkEmbeddedUser},
        {&TIFCollation::staticMetaObject, nkCollation},
        {&TIFRole::staticMetaObject, nkRole},
        {&TIBGrant::staticMetaObject, nkGrants},
        {&TIFReport::staticMetaObject, nkReport},
    };
    return table.value(cls, -1);
}

int32_t TIFServer::GetItemNodeKind(TMetaObject* object) const
{
    if (!object)
        return -1;
    // The casts also match derived classes, so a class has to be tested before any class it
    // derives from. Where an object can be inactive, its state picks the kind, which the tree uses
    // as the image. Classes not tested here, tables and fields among them, go to the base at the
    // end.
    if (qobject_cast<TIFView*>(object))
        return nkView;
    if (qobject_cast<TIFFunction*>(object))
        return nkFunction;
    if (auto* procedure = qobject_cast<TIFProcedure*>(object))
        return procedure->GetInactive() ? nkProcedureInactive : nkProcedure;
    if (qobject_cast<TIFRole*>(object))
        return nkRole;
    if (auto* trigger = qobject_cast<TIFTrigger*>(object))
        return trigger->GetInactive() ? nkTriggerInactive : nkTrigger;
    if (qobject_cast<TIFGenerator*>(object))
        return nkGenerator;
    if (qobject_cast<TIFException*>(object))
        return nkException;
    if (qobject_cast<TIFBlobFilter*>(object))
        return nkBlobFilter;
    if (qobject_cast<TIFPrimary*>(object))
        return nkPrimaryKey;
    if (qobject_cast<TIFUnique*>(object))
        return nkUnique;
    if (qobject_cast<TIFForeign*>(object))
        return nkForeignKey;
    if (qobject_cast<TIFCheck*>(object))
        return nkCheck;
    if (qobject_cast<TIFInputParameter*>(object))
        return nkInputParameter;
    if (qobject_cast<TIFOutputParameter*>(object))
        return nkOutputParameter;
    if (auto* variable = qobject_cast<TIFContextVariable*>(object))
        return variable->IsCursor() ? nkCursor : nkVariable;
    // Input arguments and return values are objects of one class; the input flag separates them.
    if (auto* argument = qobject_cast<TIFArgument*>(object))
        return argument->GetIsInput() ? nkFunctionArgument : nkFunctionResult;
    if (qobject_cast<TIFDomain*>(object))
        return nkDomain;
    if (qobject_cast<TIBJournal*>(object))
        return nkJournal;
    if (qobject_cast<TIFUser*>(object))
        return nkUser;
    if (auto* index = qobject_cast<TIFIndex*>(object))
        return index->Inactive() ? nkIndexInactive : nkIndex;
    if (auto* dbTrigger = qobject_cast<TIFDBTrigger*>(object))
        return dbTrigger->GetInactive() ? nkDBTriggerInactive : nkDBTrigger;
    if (auto* embedded = qobject_cast<TIFEmbeddedUser*>(object))
        return embedded->GetActive() ? nkEmbeddedUser : nkEmbeddedUserInactive;
    // The connection type of a host is itself used as its node kind.
    if (auto* host = qobject_cast<TIFHost*>(object))
        return int32_t(host->GetConnectionType());
    if (qobject_cast<TIFCollation*>(object))
        return nkCollation;
    if (qobject_cast<TIFPackage*>(object))
        return nkPackage;
    return TBaseServer::GetItemNodeKind(object);
}

int32_t TIFServer::GetNodeKindCountOf(TMetaDatabase* database) const
{
    TIFDatabase* db = AsIF(database);
    if (!db)
        return 0;
    // Each number is the length of the list that GetNodeKindOf picks for the same server: 12, 11,
    // 14, 12 and 10. A change to one of those lists has to be made here too. The tests stand in
    // the same order in both methods, with the later version of each server first, so that it is
    // not answered by the test for the earlier one.
    if (db->IsInterBase8OrLater())
        return 12;
    if (db->IsInterBase75OrLater())
        return 11;
    if (db->IsFirebird3Capable())
        return 14;
    if (db->IsFirebird21Capable())
        return 12;
    return 10;
}

int32_t TIFServer::GetNodeKindOf(TMetaDatabase* database, int32_t index) const
{
    TIFDatabase* db = AsIF(database);
    if (!db)
        return nkConstraint;
    // The position in a list is the index that callers count through, so the order of the entries
    // is the order of the kinds.
    static const QList<int32_t> ib8 = {nkDomain,     nkTable,   nkView,         nkProcedure,
                                       nkUDF,        nkTrigger, nkException,    nkGenerator,
                                       nkBlobFilter, nkRole,    nkEmbeddedUser, nkJournal};
    static const QList<int32_t> ib75 = {nkDomain,     nkTable,   nkView,        nkProcedure,
                                        nkUDF,        nkTrigger, nkException,   nkGenerator,
                                        nkBlobFilter, nkRole,    nkEmbeddedUser};
    static const QList<int32_t> fb3 = {
        nkDomain,    nkTable,     nkView,       nkProcedure, nkUDF,       nkFunction,  nkTrigger,
        nkException, nkGenerator, nkBlobFilter, nkRole,      nkDBTrigger, nkCollation, nkPackage};
    static const QList<int32_t> fb21 = {nkDomain,     nkTable,   nkView,      nkProcedure,
                                        nkUDF,        nkTrigger, nkException, nkGenerator,
                                        nkBlobFilter, nkRole,    nkDBTrigger, nkCollation};
    static const QList<int32_t> plain = {nkDomain,  nkTable,     nkView,      nkProcedure,  nkUDF,
                                         nkTrigger, nkException, nkGenerator, nkBlobFilter, nkRole};
    const QList<int32_t>* kinds = &plain;
    if (db->IsInterBase8OrLater())
        kinds = &ib8;
    else if (db->IsInterBase75OrLater())
        kinds = &ib75;
    else if (db->IsFirebird3Capable())
        kinds = &fb3;
    else if (db->IsFirebird21Capable())
        kinds = &fb21;
    // An index outside the chosen list answers nkConstraint, the same as a null database.
    return index >= 0 && index < kinds->size() ? kinds->at(index) : nkConstraint;
}

QString TIFServer::GetProperTerms() const
{
    return TBaseServer::GetProperTerms() + QStringLiteral(",UDF");
}

QString TIFServer::GetWelcomeText(bool caption) const
{
    if (caption)
        return Loc("sWelcomCapt", "Welcome to Dunmere for InterBase and Firebird");
    return Loc("sWelcomToProg", "Welcome to Dunmere for InterBase and Firebird - an excellent "
                                "tool to administer your database!");
}

QString TIFServer::GetReportDatabaseName() const
{
    TIBAppSettings* settings = GetAppSettings();
    int32_t number = 0;
    if (settings)
        number = settings->ReportDababaseCounter++;
    return QStringLiteral("RuvkDatabase_%1").arg(number);
}

QString TIFServer::GetReportQueryName() const
{
    TIBAppSettings* settings = GetAppSettings();
    int32_t number = 0;
    if (settings)
        number = settings->ReportQueryCounter++;
    return QStringLiteral("RuvkQuery_%1").arg(number);
}

QString TIFServer::MakeNameFromTemplate(const QString& templateText, const QString& name) const
{
    Q_UNUSED(templateText);
    // The pattern comes from the settings (sub-item name 0), not from the caller's text; without
    // settings the pattern is empty.
    TIBAppSettings* settings = GetAppSettings();
    QString text = settings ? QString::fromUtf8(settings->GetTableSubItemName(0)) : QString();
    return ReplaceOwnerName(text, name);
}

int32_t TIFServer::MapHostProtocol(int32_t protocol) const
{
    // The protocol is the position in the table: 0 gives 3, 1 gives 1, 2 gives 4 and 3 gives 2.
    // Values outside 0 to 3 give 0.
    static const int32_t mapped[] = {3, 1, 4, 2};
    return protocol >= 0 && protocol < 4 ? mapped[protocol] : 0;
}

bool TIFServer::IsProject(TMetaDatabase* database) const
{
    auto* project = qobject_cast<TIFProject*>(database);
    // A project that has a source database does not count as one here.
    return project && !project->Source();
}

QString TIFServer::NormalizeNameForVersion(const QString& name, TMetaDatabase* database) const
{
    TIFDatabase* db = AsIF(database);
    if (!db)
        return name;
    // At least three characters are asked for, so a pair of quotes with nothing between them is
    // not taken as a quoted name.
    const bool quoted = name.size() >= 3 && name.startsWith(QLatin1Char('"')) &&
                        name.endsWith(QLatin1Char('"'));
    // In dialect 3 quotes make a name case-sensitive: "Foo" stays as it is, quotes included, while
    // foo becomes FOO. In the other dialects the quotes are cut off and "Foo" becomes FOO too.
    if (db->GetSQLDialect() == 3)
        return quoted ? name : name.toUpper();
    return (quoted ? name.mid(1, name.size() - 2) : name).toUpper();
}

QString TIFServer::AdjustNameCase(const QString& name, TMetaDatabase* currentDatabase) const
{
    TIFDatabase* db = AsIF(currentDatabase);
    // Only a database that is set to capitalize names changes the text; a null database leaves it
    // alone.
    return db && db->CapitalizeNames() ? name.toUpper() : name;
}

TMetaRepository* TIFServer::CreateRepository(QObject* owner) const
{
    return new TIFRepository(owner);
}

TMetaDatabase* TIFServer::CreateDatabase() const
{
    return CreateMetaObject<TIFDatabase>(nullptr);
}

void TIFServer::SetupRepository(TMetaRepository* repository) const
{
    auto* ifRepository = qobject_cast<TIFRepository*>(repository);
    if (!ifRepository)
        return;
    // The handlers are installed before the repository is published in gRepository. A copy set up
    // through SetupRepositoryCopy alone is not published, so the static lookups keep answering
    // from the main one.
    SetupRepositoryCopy(ifRepository);
    gRepository = ifRepository;
    // The question is fetched when a passphrase is needed, not now, so the user interface may
    // install it later. With none installed the answer is an empty text.
    SetSSHPassphraseHook([](ISSHTunnel*) {
        const auto& ask = ServerUIHooks().AskPassphrase;
        return ask ? ask(Loc("sSSHKeyFilePassPhrase", "Please enter the passphrase for the key"))
                   : QString();
    });
}

void TIFServer::SetupRepositoryCopy(TMetaRepository* repository) const
{
    auto* ifRepository = qobject_cast<TIFRepository*>(repository);
    if (!ifRepository)
        return;
    // The repository's own storing rules stay: the server object's filter adds
    // its refusals on top; while reading, the registrations take the current
    // grid settings before their stored values.
    auto save = ifRepository->OnSaveProperty();
    // The earlier handler runs first, and the filter is asked only while accept is still true, so
    // this step can refuse a property but not bring back one that was refused. The handler
    // captures this, so the server object has to live as long as the repository calls it. Each
    // further call for the same repository would wrap the handler once more.
    ifRepository->OnSaveProperty() = [this, save](QObject* object, const QByteArray& name,
                                                  bool& accept) {
        if (save)
            save(object, name, accept);
        if (accept)
            accept = FilterStoredProperty(object, name);
    };
    // Refreshed collections drop the cached hyperlink answers of their database.
    auto refreshed = ifRepository->OnCollectionRefresh;
    // Here too the earlier handler is kept and runs first.
    ifRepository->OnCollectionRefresh = [this, refreshed](TRefreshableMetaCollection* sender,
                                                          bool firstLoad, bool namesOnly) {
        if (refreshed)
            refreshed(sender, firstLoad, namesOnly);
        CollectionRefreshed(sender, true);
    };
    ifRepository->OnBeforeReadDatabaseProperty = [](QObject* object, const QByteArray& name) {
        auto* database = qobject_cast<TIFDatabase*>(object);
        TIBAppSettings* settings = GetAppSettings();
        TIBGridOptions* grid = settings ? settings->GetGridOptions() : nullptr;
        // Only database registrations take the grid settings; hosts and other objects are left
        // alone.
        if (!database || !grid)
            return;
        // The two properties by class and name, found once: a lookup by name reads the names
        // of every property of the class, and this runs for each setting of each registration.
        struct TSettingProperties {
            QMetaProperty Grid;
            QMetaProperty Database;
        };
        using TClasses = std::pair<const QMetaObject*, const QMetaObject*>;
        // Each thread has its own cache, so no lock is needed. Both classes are part of the key,
        // because a property index found for one class means nothing for another.
        thread_local QHash<std::pair<TClasses, QByteArray>, TSettingProperties> found;
        const auto key = std::make_pair(TClasses(grid->metaObject(), database->metaObject()), name);
        auto it = found.constFind(key);
        if (it == found.cend()) {
            const QMetaObject* gridClass = grid->metaObject();
            const QMetaObject* databaseClass = database->metaObject();
            const int gridIndex = gridClass->indexOfProperty(name.constData());
            const int databaseIndex = databaseClass->indexOfProperty(name.constData());
            // A property that a class lacks is stored as an invalid QMetaProperty, so a failed
            // lookup is remembered as well and not repeated.
            it = found.insert(key, {gridIndex >= 0 ? gridClass->property(gridIndex) : QMetaProperty(),
                                    databaseIndex >= 0 ? databaseClass->property(databaseIndex)
                                                       : QMetaProperty()});
        }
        // Without a declared property the lookup by name can still find a dynamic one. If there is
        // none either, the value is invalid and the database keeps its own.
        const QVariant value = it->Grid.isValid() ? it->Grid.read(grid) : grid->property(name.constData());
        if (!value.isValid())
            return;
        // setProperty covers names that the class does not declare; Qt then keeps the value as a
        // dynamic property.
        if (it->Database.isValid())
            it->Database.write(database, value);
        else
            database->setProperty(name.constData(), value);
    };
}

namespace {
// A clear "Password" that an old store left beside a registration is taken
// over when the registration has none; the next save leaves it out.
void TakeOldClearPasswords(TIFRepository* repository, const QString& key)
{
    // One registry object serves the whole walk: the open key is closed before the next one is
    // opened, first for each folder and then for each entry in it. A folder or entry that cannot
    // be opened is passed over.
    TRegistry registry;
    for (const char* folder : {"Databases", "Hosts"}) {
        const QString base = key + QLatin1Char('\\') + QLatin1String(folder);
        registry.CloseKey();
        if (!registry.OpenKeyReadOnly(base))
            continue;
        // Only the entries that hold one are opened: a store without any costs one query.
        const QStringList entries = registry.GetKeyNamesWithValue(QStringLiteral("Password"));
        for (const QString& entry : entries) {
            registry.CloseKey();
            if (!registry.OpenKeyReadOnly(base + QLatin1Char('\\') + entry) ||
                !registry.ValueExists(QStringLiteral("Password")))
                continue;
            const QByteArray password = registry.ReadString(QStringLiteral("Password"));
            // The first letter tells the two folder names apart: D for Databases, otherwise Hosts.
            if (folder[0] == 'D') {
                TIFDatabase* database =
                    repository->GetDatabases()->FindByAlias(registry.ReadString(QStringLiteral("Alias")));
                // A password that the registration already has stays. Databases are matched by
                // alias.
                if (database && database->GetPassword().isEmpty())
                    database->SetPassword(password);
            } else {
                TIFHosts* hosts = repository->GetIFHosts();
                const QByteArray name = registry.ReadString(QStringLiteral("Name"));
                // Hosts are matched by name alone, so each host of that name without a password
                // takes the value.
                for (int32_t i = 0; hosts && i < hosts->Count(); ++i)
                    if (TIFHost* host = hosts->GetItem(i);
                        host->GetName() == name && host->GetPassword().isEmpty())
                        host->SetPassword(QString::fromUtf8(password));
            }
        }
    }
}
} // namespace

void TIFServer::AfterRepositoryLoaded(TMetaRepository* repository) const
{
    // Done before the base handler, the SSH engine and the pings, so that those already find the
    // passwords in place. The repository's own registry key is used when it has one, else the
    // server's default key.
    if (auto* ifRepository = qobject_cast<TIFRepository*>(repository))
        TakeOldClearPasswords(ifRepository, repository->GetRegistryKey().isEmpty()
                                                ? GetRepositoryKey()
                                                : repository->GetRegistryKey());
    TBaseServer::AfterRepositoryLoaded(repository);
    SSHInitEngine(QStringLiteral("HKEY_CURRENT_USER"), GetSSHKey());
    auto* ifRepository = qobject_cast<TIFRepository*>(repository);
    if (!ifRepository)
        return;
    TIFHosts* hosts = ifRepository->GetIFHosts();
    // A null host list ends the loop before its first step.
    for (int32_t i = 0; hosts && i < hosts->Count(); ++i) {
        // Tested before each host, so no further ping is started once the program is closing.
        if (gShuttingDown || QCoreApplication::closingDown())
            break;
        hosts->GetItem(i)->StartPing();
    }
}

bool TIFServer::FilterStoredProperty(QObject* object, const QByteArray& propertyName) const
{
    // Answers whether a property may be stored. Names are compared without regard to case.
    auto same = [&](const char* name) { return qstricmp(propertyName.constData(), name) == 0; };
    // For a repository object these four properties are refused and the rest are stored; the
    // password rules below do not apply to it.
    if (qobject_cast<TMetaRepository*>(object))
        return !(same("Name") || same("Tag") || same("Keywords") || same("Functions"));
    TIFRepository* repository = gRepository.data();
    // While the registered repository is being read, properties pass, so values in an old store
    // can still come in. The state of gRepository counts, even when the object belongs to another
    // repository.
    if (repository && repository->IsLoading())
        return true;
    // The clear forms are not written; only the encrypted ones can be, depending on the
    // registration's choice.
    if (same("Password") || same("SSHPassword"))
        return false;
    if (same("EncryptedPassword") || same("EncryptedSSHPassword")) {
        // An object that is neither a database nor a host goes on to the general yes below.
        if (auto* database = qobject_cast<TIFDatabase*>(object))
            return database->StorePasswords();
        if (auto* host = qobject_cast<TIFHost*>(object))
            return host->StorePasswords;
    }
    return true;
}

TServerTypes::TServerType TIFServer::ServerTypeOf(int32_t serverKind, double v)
{
    using T = TServerTypes;
    // The limits are tested from low to high, so the first match wins and reordering them would
    // change the answer. Version 6.5 passes 6.0 and stops at 6.6, 7.1 stops at 7.2 and 7.5 at 7.6;
    // anything above 7.6 counts as the type for version 8.
    if (serverKind == skInterBase) {
        if (v <= 6.0)
            return T::sqlInterbase6;
        if (v <= 6.6)
            return T::sqlInterbase65;
        if (v <= 7.0)
            return T::sqlInterbase7;
        if (v <= 7.2)
            return T::sqlInterbase71;
        if (v <= 7.6)
            return T::sqlInterbase75;
        return T::sqlInterbase8;
    }
    if (serverKind == skFirebird) {
        if (v < 1)
            return T::sqlInterbase6;
        // Only exactly 1 gives sqlFirebird1. Version 1.5 stops at 1.6, 2.0 lies below 2.1, and 2.1
        // and later versions, 2.5 and 3 included, share the last type.
        if (v == 1)
            return T::sqlFirebird1;
        if (v <= 1.6)
            return T::sqlFirebird15;
        if (v < 2.1)
            return T::sqlFirebird2;
        return T::sqlFirebird21;
    }
    // A server of another kind is treated like the oldest InterBase type, as is a null database in
    // GetServerVersionKind.
    return T::sqlInterbase6;
}

int32_t TIFServer::GetServerVersionKind(TMetaDatabase* database) const
{
    TIFDatabase* db = AsIF(database);
    if (!db)
        return TServerTypes::sqlInterbase6;
    return ServerTypeOf(db->GetServerKind(), db->GetServerVersion());
}

int32_t TIFServer::GetSQLDialect(TMetaDatabase* database) const
{
    TIFDatabase* db = AsIF(database);
    return db ? db->GetSQLDialect() : 0;
}

void TIFServer::DropDatabase(TManagerDatabase* database, bool ask, int32_t unregisterMode) const
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (!db)
        return;
    // Runs in a fixed order: the question, the search for the alias line, disconnecting through
    // the user interface, a connection for the drop, then the drop, the alias line and the
    // registration. A failure on the way skips the steps after it.
    const TServerUIHooks& ui = ServerUIHooks();
    if (ask) {
        // Nobody to ask: nothing is dropped.
        if (!ui.ConfirmOkCancel)
            return;
        const QString text = Loc("sSureToDropDB", "Are you sure you want to drop the database \"%s\"?")
                                 .replace(QStringLiteral("%s"), QString::fromUtf8(db->GetAlias()));
        if (!ui.ConfirmOkCancel(text))
            return;
    }
    // The alias line is found while the registration is still there.
    const TDatabaseAliasLine aliasLine = FindDatabaseAliasLine(db);
    try {
        if (ui.DisconnectDatabase)
            ui.DisconnectDatabase(db);
        // The drop works through an attachment, so one is opened again after the disconnect. When
        // that fails, nothing is dropped and both the alias line and the registration stay.
        if (!db->GetConnected() && !db->Connect())
            return;
        // The cached statements of the attachment go before the file does.
        if (TFIBQuery* query = db->Query())
            query->FreeHandle();
        db->GetFIBDatabase()->QueryCache().Clear();
        db->GetFIBDatabase()->DropDatabase();
        db->SetConnected(false);
        // Reached only after the drop went through, because an exception leaves the block before
        // this line.
        DeleteDatabaseAliasLine(aliasLine);
        // Mode 0 keeps the registration; mode 1 passes true to the hook and any other mode passes
        // false.
        if (unregisterMode != 0 && ui.UnregisterDatabase)
            ui.UnregisterDatabase(db, unregisterMode == 1);
    } catch (const std::exception& error) {
        // The program's own exceptions carry their text in Message; for other standard exceptions
        // what() is read as UTF-8. Neither is passed on to the caller.
        const auto* own = dynamic_cast<const Exception*>(&error);
        if (ui.ErrorMessage)
            ui.ErrorMessage(own ? own->Message() : QString::fromUtf8(error.what()), {});
    }
}

QObject* TIFServer::CreateExplorerWindow(QObject* parent) const
{
    // Windows are reached through a table of named creators. Until the library with the window has
    // registered one, the answer is nullptr and the caller has no window.
    const TFormCreator* creator = FindFormCreator(creators::kCreateExplorerWindow);
    return creator ? (*creator)(parent) : nullptr;
}

void TIFServer::NewTableCommand(TMetaDatabase* database) const
{
    if (const TFormCreator* creator = FindFormCreator(creators::kOpenNewTable))
        (*creator)(database);
}

bool TIFServer::HasNewTableCommand() const
{
    return FindFormCreator(QStringLiteral("OpenNewTable")) != nullptr;
}

bool TIFServer::HasOptionsDialog() const
{
    return FindFormCreator(creators::kShowOptionsDialog) != nullptr;
}

bool TIFServer::ShowOptionsDialog(int32_t kind) const
{
    const TFormCreator* creator = FindFormCreator(creators::kShowOptionsDialog);
    if (!creator)
        return false;
    // A temporary object carries the page number in a dynamic property. It is destroyed on return,
    // so a creator may read it during the call but must not keep the pointer.
    QObject page;
    page.setProperty("Page", kind);
    return (*creator)(&page) != nullptr;
}

void TIFServer::FillObjectDefinition(QStringList& lines, TExplorerObject* payload,
                                     bool refresh) const
{
    Q_UNUSED(refresh);
    TIFDatabase* db = payload ? qobject_cast<TIFDatabase*>(payload->Database) : nullptr;
    // A missing or lost connection leaves the lines as they were.
    if (!db || db->IsConnectionLost())
        return;
    db->PushDefinitionOptions();
    // The destructor restores the options on each way out, an exception included, so the settings
    // made below last only for this definition. It is declared right after the push so that
    // nothing can leave between the two.
    struct TPop {
        TIFDatabase* Db;
        ~TPop() { Db->PopDefinitionOptions(); }
    } pop{db};
    TIBToolOptions* tools = AppIBToolOptions();
    // Without tool options the database's current definition options apply, apart from the
    // generator option set below.
    if (tools) {
        TIBObjEditorsOptions* editors = tools->GetObjEditors();
        db->SetDefinitionOption(odoShowPrivileges, editors->ShowObjectPrivilegies);
        db->SetDefinitionOption(odoShowDescriptions, editors->ShowObjectDescriptions);
        db->SetDefinitionOption(odoShowComments, editors->ShowCommentsInScript);
        db->SetDefinitionOption(odoShowTriggerMessages, editors->StoredProc.ShowTriggerMessages);
        if (TIBTableEditorOptions* table = editors->GetTableEditor())
            db->SetDefinitionOption(odoShowAutoincs, table->ShowAutoincObjects);
    }
    db->SetDefinitionOption(odoSetGenerators, true);
    // The base is told not to refresh, whatever the caller passed.
    TBaseServer::FillObjectDefinition(lines, payload, false);
}

// ---------------------------------------------------------------- collections and lookups

TRefreshableMetaCollection* TIFServer::GetAnyCollection(int32_t group, TMetaDatabase* database,
                                                        bool refresh) const
{
    TIFDatabase* db = AsIF(database);
    if (!db)
        return nullptr;
    TRefreshableMetaCollection* result = nullptr;
    switch (group) {
    case ogUsers:
        // Returned at once, so the refresh flag at the end has no effect on users.
        return db->GetUsers(true);
    case ogReports:
        result = db->GetReports();
        break;
    case ogTriggers:
        // Triggers and checks come as light lists, whose entries stand for objects of many tables.
        // Callers that need the model object go through the entry's GetObject, as FindMetaObject
        // does.
        result = IFLightList(db, ifobTrigger);
        break;
    case ogChecks:
        result = IFLightList(db, ifobCheck);
        break;
    case ogTables:
    case ogUDFs:
    case ogProcedures:
    case ogFunctions:
    case ogViews:
    case ogRoles:
    case ogGenerators:
    case ogDomains:
    case ogExceptions:
    case ogBlobFilters:
    case ogDBTriggers:
    case ogPackages:
    case ogJournals:
    case ogEmbeddedUsers:
    case ogCollations:
        result = IFObjectCollection(db, KtOTypeToIFDBObj(group));
        break;
    default:
        // Groups whose objects live inside a parent, such as ogFields and ogIndices, have no list
        // here. GetSubObjectCollection serves those once the parent is known.
        return nullptr;
    }
    if (result && refresh)
        result->CheckRefresh();
    return result;
}

TMetaItemsCollection* TIFServer::GetCollection(int32_t group, TMetaDatabase* database,
                                               bool refresh) const
{
    // A list that is not a TMetaItemsCollection becomes nullptr here; callers that can work with
    // light lists use GetAnyCollection.
    return qobject_cast<TMetaItemsCollection*>(GetAnyCollection(group, database, refresh));
}

TMetaItemsCollection* TIFServer::GetSubItems(TMetaItem* item, int32_t group) const
{
    if (qobject_cast<TIFTable*>(item)) {
        try {
            // KtOTypeToIFDBObj throws for a group it does not know; the catch turns that into "no
            // such sub-items".
            return IFSubCollection(item, KtOTypeToIFDBObj(group));
        } catch (const Exception&) {
            return nullptr;
        }
    }
    if (qobject_cast<TIFView*>(item)) {
        // For a view only fields and triggers are offered; other groups end in nullptr.
        if (group == ogFields)
            return IFSubCollection(item, ifobField);
        if (group == ogTriggers)
            return IFSubCollection(item, ifobTrigger);
    }
    return nullptr;
}

TRefreshableMetaCollection* TIFServer::GetSubObjectCollection(TMetaObject* item,
                                                              int32_t kind) const
{
    TRefreshableMetaCollection* result = nullptr;
    // The model fills an object's sub-collections when the object itself is read.
    if (item && !item->IsRefreshed() && !item->IsNew())
        item->CheckRefresh();
    // Tested before the procedure branch, so a procedure asked for its variables is served here,
    // and one asked for its parameters falls through. Variables and cursors share one collection;
    // the payload's ItemType tells them apart. The three argument kinds of a function share one
    // collection in the same way.
    if (qobject_cast<TIFContextMetaItem*>(item) && (kind == nkVariable || kind == nkCursor))
        result = IFSubCollection(item, ifobVariable);
    else if (qobject_cast<TIFProcedure*>(item))
        result = kind == nkInputParameter    ? IFSubCollection(item, ifobInParameter)
                 : kind == nkOutputParameter ? IFSubCollection(item, ifobOutParameter)
                                             : nullptr;
    else if (qobject_cast<TIFUDF*>(item))
        result = In(kind, {nkUDFArgument, nkFunctionArgument, nkFunctionResult})
                     ? IFSubCollection(item, ifobArgument)
                     : nullptr;
    else if (auto* metaItem = qobject_cast<TMetaItem*>(item))
        result = GetSubItems(metaItem, ObjectKindGroup(kind));
    // The names are brought up to date here, so callers can search the collection right away.
    if (result)
        result->CheckRefreshNames();
    return result;
}

TMetaItemsCollection* TIFServer::GetReportsCollection(TMetaDatabase* database,
                                                      const QString& tableName) const
{
    TIFDatabase* db = AsIF(database);
    // The name is compared exactly, letter case included, and other tables have no report
    // collection.
    if (!db || tableName != QLatin1String("WYB$REPORTS"))
        return nullptr;
    return db->GetReports();
}

TIFHost* TIFServer::FindPayloadHost(TExplorerObject* payload, bool retryService) const
{
    TIFHosts* hosts = RegisteredHosts();
    if (!hosts)
        return nullptr;
    const QByteArray name = payload->GetHostOrParentName().toUtf8();
    // The code is cut to its low seven bits before it is used as a connection type, so a value of
    // 128 or more loses its higher bits.
    const auto type = TDBConnectionType(payload->GetParentKindCode() & 0x7F);
    TIFHost* host = hosts->FindHost(name, payload->GetCaptionSuffix().toUtf8(), type);
    // Port 3050 is also known by the service name gds_db, and a host may be registered under
    // either. The second search runs only for callers that ask for it; CanDeleteNode does not.
    if (!host && retryService &&
        payload->GetCaptionSuffix().compare(QLatin1String("3050"), Qt::CaseInsensitive) == 0)
        host = hosts->FindHost(name, QByteArrayLiteral("gds_db"), type);
    return host;
}

TMetaObject* TIFServer::FindMetaObject(TExplorerObject* payload, TMetaDatabase* database) const
{
    // Finds the object behind a node in one of four ways: a user of a host when there is no
    // database, a sub-object through its parent, the package of a routine, or an object in the
    // database's own list. Light entries are turned into the model object before they are
    // returned.
    if (!payload)
        return nullptr;
    if (!database)
        database = payload->Database;
    if (!database) {
        TIFHost* host = FindPayloadHost(payload, true);
        // Only the user group has a collection on a host, so other kinds without a database answer
        // nullptr.
        TMetaItemsCollection* users =
            host ? GetHostCollection(ObjectKindGroup(payload->Kind), host) : nullptr;
        if (!users)
            return nullptr;
        users->CheckRefreshNames();
        return qobject_cast<TMetaObject*>(
            static_cast<TMetaItemsCollection*>(users)->FindByName(payload->Name.toUtf8(), -1));
    }
    if (IsSubObjectKind(payload->Kind)) {
        TRefreshableMetaCollection* parents =
            GetAnyCollection(ObjectKindGroup(payload->ParentKind), database, false);
        TMetaObject* parent = nullptr;
        TMetaObject* found = nullptr;
        if (parents) {
            parents->CheckRefreshNames();
            parent = qobject_cast<TMetaObject*>(FindIn(parents, payload->ParentName, payload->Mark));
        }
        // A caption split without a database names a table as the parent even when it is a view,
        // so a table that is not found is searched among the views as well.
        if (!parent && payload->ParentKind == nkTable) {
            TRefreshableMetaCollection* views = GetAnyCollection(30, database, false);
            if (views) {
                views->CheckRefreshNames();
                parent = qobject_cast<TMetaObject*>(FindIn(views, payload->ParentName, -1));
            }
        }
        // When the parent cannot be found, a trigger can still be reached by its own name through
        // the database's trigger list. Other sub-objects need their parent and answer nullptr.
        if (!parent) {
            if (payload->Kind != nkTrigger && payload->Kind != nkTriggerInactive)
                return nullptr;
            TRefreshableMetaCollection* triggers = GetAnyCollection(39, database, false);
            if (!triggers)
                return nullptr;
            triggers->CheckRefreshNames();
            if (auto* entry = qobject_cast<TIFListItem*>(FindIn(triggers, payload->Name, -1)))
                found = entry->GetObject();
            return found;
        }
        TRefreshableMetaCollection* items = GetSubObjectCollection(parent, payload->Kind);
        if (!items)
            return found;
        TMetaNamedItem* item = FindIn(items, payload->Name, payload->ItemType);
        // The names may be older than the object, so they are read again once before the search
        // gives up.
        if (!item) {
            items->RefreshNames();
            item = FindIn(items, payload->Name, payload->ItemType);
        }
        if (auto* entry = qobject_cast<TIFListItem*>(item))
            return entry->GetObject();
        return qobject_cast<TMetaObject*>(item);
    }
    if (payload->ParentKind == nkPackage) {
        // A package routine answers its package.
        TRefreshableMetaCollection* packages = GetAnyCollection(87, database, false);
        if (!packages)
            return nullptr;
        packages->CheckRefreshNames();
        return qobject_cast<TMetaObject*>(FindIn(packages, payload->ParentName, -1));
    }
    TRefreshableMetaCollection* collection =
        GetAnyCollection(ObjectKindGroup(payload->Kind), database, false);
    if (!collection)
        return nullptr;
    collection->CheckRefreshNames();
    TMetaNamedItem* item = FindIn(collection, payload->Name, payload->ItemType);
    // Like the parent above, an object named as a table may be a view.
    if (!item && payload->Kind == nkTable) {
        if (TRefreshableMetaCollection* views = GetAnyCollection(30, database, false)) {
            views->CheckRefreshNames();
            item = FindIn(views, payload->Name, -1);
        }
    }
    if (auto* entry = qobject_cast<TIFListItem*>(item))
        return entry->GetObject();
    return qobject_cast<TMetaObject*>(item);
}

TMetaObject* TIFServer::FindItemByPath(int32_t group, TMetaDatabase* database,
                                       const QString& name, const QString& parentName,
                                       const QString& ownerName,
                                       const QString& parentOwnerName) const
{
    return TBaseServer::FindItemByPath(group, database, name, parentName, ownerName,
                                       parentOwnerName);
}

TMetaObject* TIFServer::FindItemByNameEx(int32_t group, TMetaDatabase* database,
                                         const QString& caption) const
{
    return TBaseServer::FindItemByNameEx(group, database, caption);
}

QObject* TIFServer::GetNodeOwnerObject(TExplorerObject* payload) const
{
    if (!payload || !payload->Database)
        return nullptr;
    // The parent of the kind's own collection is taken as the owner if it is something other than
    // the database. Otherwise the owner is searched by the payload's parent name.
    // OwnerAllowsChange tests the result for system objects and views.
    if (TRefreshableMetaCollection* own =
            GetAnyCollection(ObjectKindGroup(payload->Kind), payload->Database, false))
        if (QObject* owner = own->parent(); owner && owner != payload->Database)
            return owner;
    TRefreshableMetaCollection* parents =
        GetAnyCollection(ObjectKindGroup(payload->ParentKind), payload->Database, false);
    if (!parents)
        return nullptr;
    parents->CheckRefreshNames();
    return FindIn(parents, payload->ParentName, payload->Mark);
}

bool TIFServer::IsEntryVisible(QObject* item) const
{
    TIFDatabase* db = nullptr;
    bool system = false;
    TSystemObjectOption option = sooUnknown;
    // Works for light entries and full items. User objects are visible; system roles are too;
    // other system objects need the matching option of their database. An object of another class,
    // or null, is not visible.
    if (auto* entry = qobject_cast<TIFListItem*>(item)) {
        db = entry->GetDatabase();
        system = entry->System;
        if (qobject_cast<TIFTriggerItem*>(entry))
            option = sooTriggers;
        else if (qobject_cast<TIFIndexItem*>(entry))
            option = sooIndices;
        else if (qobject_cast<TIFConstraintItem*>(entry))
            option = sooConstraints;
        else if (qobject_cast<TIFFieldItem*>(entry))
            option = sooTables;
    } else if (auto* metaItem = qobject_cast<TMetaItem*>(item)) {
        db = AsIF(metaItem->GetDatabase());
        system = metaItem->GetSystem();
        // Some classes may have no filter group, and the conversions report that with an
        // exception; the option then stays sooUnknown.
        try {
            option = ObjectTypeToFilterGroup(ObjectClassToKtOType(metaItem->metaObject()));
        } catch (const Exception&) {
            option = sooUnknown;
        }
    } else {
        return false;
    }
    if (!system)
        return true;
    if (option == sooRoles)
        return true;
    return db && db->SystemObjectOptions().testFlag(option);
}

bool TIFServer::IsItemVisible(TMetaItem* item) const { return IsEntryVisible(item); }

void TIFServer::ExpandExplorerNode(IExplorerNode* node, TMetaObject* object) const
{
    // Fills a node's folders from the object's sub-collections. A node without children gets new
    // folders; one that has them keeps its folders and gets their contents replaced. Kinds for
    // which HasDetails answers false are left untouched.
    if (!node || !HasDetails(node->GetImageIndex()) || !node->GetPayload())
        return;
    TExplorerObject* payload = node->GetPayload();
    if (!object)
        object = FindMetaObject(payload, nullptr);
    auto* item = qobject_cast<TMetaItem*>(object);
    if (!item)
        return;
    // The sub-collections are filled when the item itself is read, so this comes before any of
    // them is asked for. A new object has nothing on the server to read.
    if (!item->IsRefreshed() && !item->IsNew())
        item->CheckRefresh();
    // The sub-object kinds of the item's class, in model-kind order.
    static const std::pair<TIFDBObject, int32_t> subKinds[] = {
        {ifobField, 43},     {ifobPrimary, 116},     {ifobForeign, 45},
        {ifobUnique, 122},   {ifobCheck, 76},        {ifobIndex, 44},
        {ifobInParameter, 118}, {ifobOutParameter, 129}, {ifobTrigger, 74},
        {ifobVariable, 130}, {ifobArgument, 132},
    };
    // Answers nullptr for types the item cannot have, which the loops below skip. A view has only
    // fields and triggers, a table no parameters, variables or arguments; for other classes
    // IFSubCollection may throw, and that is taken as "none".
    auto subCollection = [&](TIFDBObject type) -> TRefreshableMetaCollection* {
        if (qobject_cast<TIFView*>(item) && type != ifobField && type != ifobTrigger)
            return nullptr;
        if (qobject_cast<TIFTable*>(item) && (type == ifobVariable || type == ifobArgument ||
                                              type == ifobInParameter || type == ifobOutParameter))
            return nullptr;
        try {
            return IFSubCollection(item, type);
        } catch (const Exception&) {
            return nullptr;
        }
    };
    if (node->GetChildCount() == 0) {
        for (const auto& [type, folderKind] : subKinds) {
            TRefreshableMetaCollection* collection = subCollection(type);
            if (!collection)
                continue;
            const int32_t kind = ObjectTypeToNodeKind(type);
            IExplorerNode* folder = node->AddChild(GetKindPluralCaption(kind), folderKind);
            // The folder's payload has an empty name and carries the node as its parent, so code
            // that works on a folder knows which object it belongs to.
            folder->SetPayload(TExplorerObject::CreateForNode(
                payload->Database, kind, {}, payload->Name, payload->OwnerName,
                payload->GetOwnerName(), payload->CaptionSuffix, payload->Kind));
            FillFolder(folder, collection, kind);
        }
        return;
    }
    for (int32_t i = 0; i < node->GetChildCount(); ++i) {
        IExplorerNode* folder = node->GetChild(i);
        for (const auto& [type, folderKind] : subKinds) {
            // An existing folder is recognized by its image index, the second number of each pair;
            // children with another image stay as they are.
            if (folderKind != folder->GetImageIndex())
                continue;
            if (TRefreshableMetaCollection* collection = subCollection(type)) {
                if (TExplorerObject* own = folder->GetPayload()) {
                    // The folder may have been filled for another object before, so its parent
                    // data is set again before the new children are added.
                    own->AssignName({});
                    own->ParentName = payload->Name;
                    own->OwnerName = payload->OwnerName;
                    own->CaptionSuffix = payload->CaptionSuffix;
                    own->ParentKind = payload->Kind;
                }
                // The old children go first, otherwise each expansion would add the same items
                // again.
                folder->DeleteChildren();
                FillFolder(folder, collection, ObjectTypeToNodeKind(type));
            }
        }
    }
}

void TIFServer::FillFolder(IExplorerNode* folder, TRefreshableMetaCollection* collection,
                           int32_t kind) const
{
    if (!folder || !collection)
        return;
    // Names only: the nodes need no more than that to be listed.
    collection->CheckRefreshNames();
    for (int32_t i = 0; i < collection->Count(); ++i)
        AddItemNode(folder, collection->GetItem(i), kind);
}

void TIFServer::AddItemNode(IExplorerNode* folder, QObject* item, int32_t kind) const
{
    // The constraint collection can hold all types at once, so each item goes only into the folder
    // for its own type: a foreign key offered to folder 116 maps to 45 and is skipped.
    if (auto* constraint = qobject_cast<TIFConstraint*>(item)) {
        static const QHash<int32_t, int32_t> folders = {
            {ibctPrimary, 116}, {ibctForeign, 45}, {ibctCheck, 76}, {ibctUnique, 122}};
        if (folders.value(int32_t(constraint->GetConstraintType()), -1) != folder->GetImageIndex())
            return;
        // The passed kind is replaced by the one of the constraint's real type.
        kind = ObjectTypeToNodeKind(
            constraint->GetConstraintType() == ibctPrimary   ? ifobPrimary
            : constraint->GetConstraintType() == ibctForeign ? ifobForeign
            : constraint->GetConstraintType() == ibctCheck   ? ifobCheck
                                                             : ifobUnique);
    }
    // System objects that the database's options hide get no node.
    if (!IsEntryVisible(item))
        return;
    // From here the state of the item replaces the folder's kind: an inactive trigger or index
    // gets its own image, and an argument is shown as input or result.
    if (auto* trigger = qobject_cast<TIFTrigger*>(item); trigger && trigger->GetInactive())
        kind = 88;
    if (auto* index = qobject_cast<TIFIndex*>(item); index && index->Inactive())
        kind = 125;
    if (auto* argument = qobject_cast<TIFArgument*>(item))
        kind = argument->GetIsInput() ? 126 : 127;
    auto* named = qobject_cast<TMetaNamedItem*>(item);
    IExplorerNode* child =
        folder->AddChild(named ? QString::fromUtf8(named->GetName()) : QString(), kind);
    auto payload = TExplorerObject::Create(item);
    // An item that leads to no database takes the one of its folder, since the rights checks treat
    // a node without a database differently.
    if (!payload->Database && folder->GetPayload())
        payload->SetDatabase(folder->GetPayload()->Database);
    child->SetPayload(std::move(payload));
}

namespace {
TExplorerObject* NodePayload(IExplorerNode* node) { return node ? node->GetPayload() : nullptr; }

bool EUAEnabled(TManagerDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    // Only the enabled state counts; a server without embedded users or with them switched off
    // answers false.
    return db && db->GetEUAStatus() == TIFDatabase::ifeuaEnabled;
}

bool SystemOwner(QObject* owner)
{
    auto* item = qobject_cast<TMetaItem*>(owner);
    // No owner, or an owner that is no meta item, does not count as a system object.
    return item && item->GetSystem();
}

bool EditsSystemTables(TManagerDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    // An absent property gives an invalid QVariant, which reads as false.
    return db && db->property("EditTrSystemTables").toBool();
}
} // namespace

bool TIFServer::OwnerAllowsChange(TExplorerObject* payload) const
{
    // The rule that CanModifyNode and CanCreateInNode share. Both have already made sure that the
    // payload and its database exist, because the payload is used here without a test.
    QObject* owner = GetNodeOwnerObject(payload);
    const bool system = SystemOwner(owner);
    // Fields follow a stricter rule: a column of a system table or of a view cannot be changed,
    // whatever the setting for system tables says.
    if (payload->Kind == nkField)
        return !system && !qobject_cast<TIFView*>(owner);
    auto* own = dynamic_cast<TIFExplorerObject*>(payload);
    // Other objects are held back when they or their owner are system objects, unless the database
    // allows editing system tables.
    if (system || (own && own->SystemObject))
        return EditsSystemTables(payload->Database);
    return true;
}

bool TIFServer::CanModifyNode(IExplorerNode* node) const
{
    TExplorerObject* payload = NodePayload(node);
    // Nodes outside a database, hosts for example, are not restricted here.
    if (!payload || !payload->Database)
        return true;
    const int32_t kind = payload->Kind;
    // The program's own service objects are refused, but the name is compared only for tables,
    // generators and relation triggers; a domain with such a name is not held back.
    if (IsTableOrTriggerKind(kind) && IsServiceObjectName(payload->GetPath()))
        return false;
    if (In(kind, {nkUDFArgument, nkInputParameter, nkOutputParameter, nkFunctionArgument,
                  nkFunctionResult}))
        return false;
    // Journals are allowed before the owner is looked at.
    if (kind == nkJournal || kind == nkJournalsFolder)
        return true;
    if (In(kind, {nkEmbeddedUser, nkEmbeddedUsersFolder, nkEmbeddedUsersFolderDisabled,
                  nkEmbeddedUserInactive}))
        return EUAEnabled(payload->Database);
    return OwnerAllowsChange(payload);
}

bool TIFServer::CanCreateInNode(IExplorerNode* node) const
{
    TExplorerObject* payload = NodePayload(node);
    if (!payload || !payload->Database)
        return true;
    // Differs from CanModifyNode in two points: service object names are not tested, and journals
    // have no exception of their own, so they go through the owner rule.
    const int32_t kind = payload->Kind;
    if (In(kind, {nkUDFArgument, nkInputParameter, nkOutputParameter, nkFunctionArgument,
                  nkFunctionResult}))
        return false;
    if (In(kind, {nkEmbeddedUser, nkEmbeddedUsersFolder, nkEmbeddedUsersFolderDisabled,
                  nkEmbeddedUserInactive}))
        return EUAEnabled(payload->Database);
    return OwnerAllowsChange(payload);
}

bool TIFServer::CanDeleteNode(IExplorerNode* node) const
{
    TExplorerObject* payload = NodePayload(node);
    if (!payload)
        return false;
    bool result;
    if (payload->Database) {
        // Journals can be modified but not deleted, so they are refused before the general rule is
        // asked.
        result = payload->Kind != nkJournal && CanModifyNode(node);
    } else if (payload->Kind == nkUser) {
        TIFHost* host = FindPayloadHost(payload, false);
        TIFUser* user = nullptr;
        if (host && host->Users())
            user = host->Users()->FindByName(payload->Name.toUtf8());
        // A server user can be deleted when it is known to the host, does not come from a
        // directory and is not PUBLIC. An unknown host or user answers false.
        result = user && !user->IsDirectoryUser() && payload->Name != QLatin1String("PUBLIC");
    } else {
        result = false;
    }
    // The node's image is tested here, which may differ from the payload's kind. The node is not
    // null at this point, because result can be true only when it gave a payload.
    if (result &&
        In(node->GetImageIndex(), {nkEmbeddedUser, nkEmbeddedUsersFolder,
                                   nkEmbeddedUsersFolderDisabled, nkEmbeddedUserInactive}))
        result = payload->Database && EUAEnabled(payload->Database);
    return result;
}

TIFHosts* TIFServer::RegisteredHosts()
{
    // Null until SetupRepository has run and again after the repository is gone, so callers have
    // to test it.
    return gRepository ? gRepository->GetIFHosts() : nullptr;
}

TIFDatabases* TIFServer::RegisteredDatabases()
{
    return gRepository ? gRepository->GetDatabases() : nullptr;
}

TIFRepository* TIFServer::Repository() { return gRepository.data(); }

void TIFServer::SetShuttingDown(bool value) { gShuttingDown = value; }

// ---------------------------------------------------------------- conversions

int32_t ObjectTypeToNodeKind(TIFDBObject type)
{
    // Several types share a node kind, so going back is not exact: ifobComputedField gives
    // nkField, and ImageIndexToIFDBObj turns that into ifobField. A type without a node gives -1.
    switch (type) {
    case ifobDomain:
        return nkDomain;
    case ifobTable:
        return nkTable;
    case ifobView:
        return nkView;
    case ifobField:
    case ifobComputedField:
        return nkField;
    case ifobPrimary:
        return nkPrimaryKey;
    case ifobForeign:
        return nkForeignKey;
    case ifobUnique:
        return nkUnique;
    case ifobCheck:
        return nkCheck;
    case ifobIndex:
    case ifobExpressionIndex:
        return nkIndex;
    case ifobProcedure:
        return nkProcedure;
    case ifobInParameter:
        return nkInputParameter;
    case ifobOutParameter:
        return nkOutputParameter;
    case ifobTrigger:
        return nkTrigger;
    case ifobDBTrigger:
        return nkDBTrigger;
    case ifobVariable:
        return nkVariable;
    case ifobGenerator:
        return nkGenerator;
    case ifobException:
        return nkException;
    case ifobCollation:
        return nkCollation;
    case ifobUDF:
        return nkUDF;
    case ifobFunction:
        return nkFunction;
    case ifobArgument:
        return nkUDFArgument;
    case ifobBlobFilter:
        return nkBlobFilter;
    case ifobUser:
        return nkUser;
    case ifobEmbeddedUser:
        return nkEmbeddedUser;
    case ifobRole:
        return nkRole;
    case ifobJournal:
        return nkJournal;
    case ifobReport:
        return nkReport;
    case ifobDatabase:
        return nkConnectedDatabase;
    case ifobPackage:
        return nkPackage;
    default: return -1;
    }
}

TIFDBObject ImageIndexToIFDBObj(int32_t kind)
{
    // Active and inactive forms of an object, and the three states of a database node, lead to one
    // model type.
    static const QHash<int32_t, TIFDBObject> table = {
        {nkConnectedDatabase, ifobDatabase},
        {nkDatabase, ifobDatabase},
        {nkFailedDatabase, ifobDatabase},
        {nkTable, ifobTable},
        {nkUDF, ifobUDF},
        {nkField, ifobField},
        {nkIndex, ifobIndex},
        {nkIndexInactive, ifobIndex},
        {nkPrimaryKey, ifobPrimary},
        {nkForeignKey, ifobForeign},
        {nkUser, ifobUser},
        {nkUnique, ifobUnique},
        {nkProcedure, ifobProcedure},
        {nkProcedureInactive, ifobProcedure},
        {nkFunction, ifobFunction},
        {nkView, ifobView},
        {nkReportAny, ifobReport},
        {nkDatabaseReport, ifobReport},
        {nkReport, ifobReport},
        {nkRole, ifobRole},
        {nkGenerator, ifobGenerator},
        {nkTrigger, ifobTrigger},
        {nkTriggerInactive, ifobTrigger},
        {nkUDFArgument, ifobArgument},
        {nkFunctionArgument, ifobArgument},
        {nkFunctionResult, ifobArgument},
        {nkCheck, ifobCheck},
        {nkDomain, ifobDomain},
        {nkException, ifobException},
        {nkBlobFilter, ifobBlobFilter},
        {nkDBTrigger, ifobDBTrigger},
        {nkDBTriggerInactive, ifobDBTrigger},
        {nkInputParameter, ifobInParameter},
        {nkOutputParameter, ifobOutParameter},
        {nkVariable, ifobVariable},
        {nkPackage, ifobPackage},
        {nkJournal, ifobJournal},
        {nkEmbeddedUser, ifobEmbeddedUser},
        {nkEmbeddedUserInactive, ifobEmbeddedUser},
        {nkCollation, ifobCollation},
    };
    const auto it = table.constFind(kind);
    // An unknown kind raises an exception here, while ObjectTypeToNodeKind answers -1; callers
    // that pass open-ended kinds have to be ready for it.
    if (it == table.constEnd())
        RaiseInternal("ImageIndexToIFDBObj");
    return *it;
}

TIFDBObject KtOTypeToIFDBObj(int32_t group)
{
    // Works on object groups, not on node kinds; the two number ranges differ and must not be
    // mixed.
    static const QHash<int32_t, TIFDBObject> table = {
        {ogDatabases, ifobDatabase},
        {ogTables, ifobTable},
        {ogUDFs, ifobUDF},
        {ogIndices, ifobIndex},
        {ogFields, ifobField},
        {ogUsers, ifobUser},
        {ogForeignKeys, ifobForeign},
        {ogProcedures, ifobProcedure},
        {ogFunctions, ifobFunction},
        {ogViews, ifobView},
        {ogReports, ifobReport},
        {ogRoles, ifobRole},
        {ogGenerators, ifobGenerator},
        {ogTriggers, ifobTrigger},
        {ogChecks, ifobCheck},
        {ogDomains, ifobDomain},
        {ogExceptions, ifobException},
        {ogPrimaryKeys, ifobPrimary},
        {ogBlobFilters, ifobBlobFilter},
        {ogArguments, ifobArgument},
        {ogDBTriggers, ifobDBTrigger},
        {ogUniqueKeys, ifobUnique},
        {ogPackages, ifobPackage},
        {ogJournals, ifobJournal},
        {ogEmbeddedUsers, ifobEmbeddedUser},
        {ogCollations, ifobCollation},
    };
    const auto it = table.constFind(group);
    // GetSubItems counts on this exception to recognize groups without a model type.
    if (it == table.constEnd())
        RaiseInternal("KtOTypeToIFDBObj");
    return *it;
}

int32_t NodeKindToDDLObject(int32_t kind)
{
    static const QHash<int32_t, int32_t> table = {
        {nkTable, 13},     {nkView, 14},    {nkProcedure, 15}, {nkUDF, 16},
        {nkFunction, 17},  {nkPackage, 18}, {nkGenerator, 19}, {nkDomain, 20},
        {nkException, 21}, {nkRole, 22},    {nkCollation, 24}, {nkBlobFilter, 25}};
    // Kinds outside the table give 0.
    return table.value(kind, 0);
}

void ListHostNodeKinds(TIFHost* host, QList<int32_t>& list)
{
    Q_UNUSED(host);
    // Appends to the caller's list without clearing it.
    list.append(nkUser);
}

int32_t StatementKindToGroup(int32_t k)
{
    struct TRange {
        int32_t Low, High, Group;
    };
    // The ranges include both ends, follow each other from 0 to 179 without a gap and do not
    // overlap, so their order does not affect the result. Single kinds are cut out where needed:
    // 152 gives 2, 153 gives 20 and 154 gives 2 again. Numbers outside give 20.
    static const TRange ranges[] = {
        {0, 10, 0},     {11, 22, 1},    {23, 44, 2},    {45, 49, 3},    {50, 57, 4},
        {58, 67, 5},    {68, 74, 8},    {75, 79, 9},    {80, 87, 10},   {88, 92, 18},
        {93, 97, 11},   {98, 103, 6},   {104, 109, 7},  {110, 119, 19}, {120, 123, 12},
        {124, 127, 16}, {128, 133, 13}, {134, 138, 14}, {139, 141, 17}, {142, 149, 20},
        {150, 152, 2},  {153, 153, 20}, {154, 155, 2},  {156, 167, 20}, {168, 171, 15},
        {172, 178, 20}, {179, 179, 21},
    };
    for (const TRange& range : ranges)
        if (k >= range.Low && k <= range.High)
            return range.Group;
    return 20;
}

int32_t StatementGroupToNodeKind(int32_t group)
{
    static const QHash<int32_t, int32_t> table = {
        {0, nkConnectedDatabase},
        {1, nkDomain},
        {2, nkTable},
        {3, nkIndex},
        {4, nkView},
        {5, nkProcedure},
        {8, nkTrigger},
        {9, nkDBTrigger},
        {10, nkException},
        {18, nkCollation},
        {11, nkGenerator},
        {6, nkUDF},
        {7, nkFunction},
        {19, nkPackage},
        {12, nkBlobFilter},
        {16, nkJournal},
        {13, nkRole},
        {14, nkUser},
        {17, nkEmbeddedUser},
        {20, nkMiscellaneous},
        {15, nkCursor},
        {21, nkConstraint},
    };
    // Group 20 and unknown groups both end in nkMiscellaneous, which StatementKindToNodeKind takes
    // as a sign to look closer.
    return table.value(group, nkMiscellaneous);
}

int32_t StatementKindToNodeKind(int32_t k)
{
    // The finer ranges have to come before the group: 30 lies in group 2 and would otherwise give
    // nkTable instead of nkField. In the same way 101 would give nkUDF, and 179 would give
    // nkConstraint.
    if ((k >= 27 && k <= 38) || k == 44)
        return nkField;
    if (k >= 39 && k <= 40)
        return nkPrimaryKey;
    if (k >= 101 && k <= 102)
        return nkUDFArgument;
    if (k >= 145 && k <= 148)
        return nkReport;
    if (k == 179)
        return nkConstraintStatement;
    const int32_t kind = StatementGroupToNodeKind(StatementKindToGroup(k));
    if (kind != nkMiscellaneous)
        return kind;
    // Reached only for kinds whose group says nothing more exact: 143 is in group 20 and becomes
    // nkGrants here.
    if (k >= 142 && k <= 144)
        return nkGrants;
    if ((k >= 150 && k <= 152) || k == 154 || k == 155 || k == 177 || k == 178)
        return nkTable;
    if ((k >= 160 && k <= 167) || (k >= 172 && k <= 174) || k == 176)
        return nkSQLEditor;
    return nkMiscellaneous;
}

int32_t StatementKindToObjectGroup(int32_t k)
{
    static const QHash<int32_t, int32_t> groups = {
        {0, ogDatabases},   {1, ogDomains},     {2, ogTables},         {3, ogIndices},
        {4, ogViews},       {5, ogProcedures},  {8, ogTriggers},       {9, ogDBTriggers},
        {10, ogExceptions}, {18, ogCollations}, {11, ogGenerators},    {6, ogUDFs},
        {7, ogFunctions},   {19, ogPackages},   {12, ogBlobFilters},   {16, ogJournals},
        {13, ogRoles},      {14, ogUsers},      {17, ogEmbeddedUsers},
    };
    // Tested before the group, so 151 gives -1 although its range belongs to group 2. Reports are
    // picked out next, because their numbers lie in group 20, which has no entry in the table.
    if (k >= 150)
        return -1;
    if (k >= 145 && k <= 148)
        return ogReports;
    return groups.value(StatementKindToGroup(k), -1);
}

bool IsErroneousPayload(const TIFExplorerObject* payload)
{
    // ConnectionState holds the error state only for kinds that can be compiled, so the kind is
    // tested as well. System objects are not reported as erroneous.
    return payload &&
           In(payload->Kind, {nkProcedure, nkView, nkTrigger, nkTriggerInactive, nkDBTrigger,
                              nkProcedureInactive, nkDBTriggerInactive}) &&
           !payload->SystemObject && payload->ConnectionState == 1;
}

TMetaItemsCollection* GetHostCollection(int32_t group, TIFHost* host)
{
    // Users are the one group kept on a host; a null host or another group gives nullptr.
    return host && group == ogUsers ? host->Users() : nullptr;
}

} // namespace harlock
