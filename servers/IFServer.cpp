#include "servers/IFServer.h"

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
#include "platform/Registry.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibErrors.h"
#include "settings/IBOptions.h"
#include "settings/Templates.h"

#include <QCoreApplication>
#include <QHash>
#include <QPointer>
#include <QThread>

#include <atomic>

namespace harlock {

namespace {

QString Loc(const char* id, const char* text)
{
    return LocalizeMessage(QString::fromLatin1(id), QString::fromUtf8(text));
}

QPointer<TIFRepository> gRepository;
std::atomic<bool> gShuttingDown{false};

TIBDBExplorerOptions* ExplorerOptions()
{
    TIBAppSettings* settings = GetAppSettings();
    return settings ? settings->GetDBExplorerOptions() : nullptr;
}

bool DetectErroneous()
{
    TIBDBExplorerOptions* options = ExplorerOptions();
    return options && options->DetectErroneousObjects;
}

struct TKindCaption {
    const char* SingularId;
    const char* Singular;
    const char* PluralId;
    const char* Plural;
};

// The InterBase/Firebird captions of the kinds the base leaves unnamed.
const QHash<int32_t, TKindCaption>& KindCaptions()
{
    static const QHash<int32_t, TKindCaption> table = [] {
        QHash<int32_t, TKindCaption> t;
        auto add = [&](std::initializer_list<int32_t> kinds, TKindCaption caption) {
            for (int32_t kind : kinds)
                t.insert(kind, caption);
        };
        add({1000, 11, 25, 121, 215, 329, 16, 398, 399},
            {nullptr, nullptr, "sObjects", "Objects"});
        add({3, 40}, {"sUDF", "External Function", "sUDFs", "External Functions"});
        add({6, 116}, {"sPrimaryKey", "Primary Key", "sPrimaryKeys", "Primary Keys"});
        add({8}, {"sObject", "Object", nullptr, nullptr});
        add({9, 176}, {"sObject", "Object", "sMiscellaneous", "Miscellaneous"});
        add({10, 83}, {"sUser", "User", "sUsers", "Users"});
        add({15}, {"sObject", "Object", "sIBGrants", "Grants"});
        add({19}, {"sConstraint", "Constraint", nullptr, nullptr});
        add({22, 122}, {"sUnique", "Unique", "sUniques", "Uniques"});
        add({26, 38, 262}, {"sProc", "Procedure", "sProcs", "Procedures"});
        add({27, 39}, {"sSQLFunctionA", "SQL Function", "sSQLFunctions", "SQL functions"});
        add({28, 37}, {"sView", "View", "sViews", "Views"});
        add({54, 84}, {"sRole", "Role", "sRoles", "Roles"});
        add({59, 73}, {"sGenerator", "Generator", "sGenerators", "Generators"});
        add({60, 74, 88}, {"sTrigger", "Trigger", "sTriggers", "Triggers"});
        add({61, 75, 126, 132}, {"sArgument", "Argument", "sArguments", "Arguments"});
        add({62, 76}, {"sCheck", "Check", "sChecks", "Checks"});
        add({64, 78}, {"sDomain", "Domain", "sDomains", "Domains"});
        add({87, 115}, {"sException", "Exception", "sExceptions", "Exceptions"});
        add({89, 117}, {"sBlobFilter", "BLOB Filter", "sBlobFilters", "BLOB Filters"});
        add({108, 112, 263},
            {"sDDLTrigger", "Database Trigger", "sDDLTriggers", "Database Triggers"});
        add({118, 123}, {"sInputParam", "Input Parameter", "sInputParams", "Input Parameters"});
        add({124, 129},
            {"sOutputParam", "Output Parameter", "sOutputParams", "Output Parameters"});
        add({125}, {"sIndex", "Index", "sIndices", "Indices"});
        add({127, 133}, {"sReturns", "Returns", "sReturns", "Returns"});
        add({128, 130}, {"sVariable", "Variable", "sVariables", "Variables"});
        add({140, 159}, {"sPackage", "Package", "sPackages", "Packages"});
        add({144, 163, 294}, {"sJournals", "Journal", "sJournals", "Journal"});
        add({186, 200, 202, 226, 374, 375, 376, 393}, {"sObject", "Object", nullptr, nullptr});
        add({194, 201, 366, 367},
            {"sEmbeddedUser", "Embedded User", "sEmbeddedUsers", "Embedded Users"});
        add({235, 236}, {"sCursor", "Cursor", "sCursors", "Cursors"});
        add({396, 397}, {"sCollation", "Collation", "sCollations", "Collations"});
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
    throw Exception(GetLocalizedText(QStringLiteral("idsInternalError"),
                                     QStringLiteral("Internal error in %s"))
                        .replace(QStringLiteral("%s"), QString::fromLatin1(routine)));
}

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
    if (found || itemType <= 0)
        return found;
    // Constraints share one collection; their type tells them apart.
    TMetaNamedItem* any = items ? items->FindByName(n, -1) : list ? list->FindItem(n, {}, -1) : nullptr;
    if (auto* constraint = qobject_cast<TIFConstraint*>(any))
        return int32_t(constraint->GetConstraintType()) == itemType ? any : nullptr;
    if (auto* entry = qobject_cast<TIFConstraintItem*>(any))
        return int32_t(entry->GetConstraintType()) == itemType ? any : nullptr;
    return nullptr;
}

TIFDatabase* AsIF(TMetaDatabase* database) { return qobject_cast<TIFDatabase*>(database); }

} // namespace

// ---------------------------------------------------------------- TIFExplorerObject

void TIFExplorerObject::InitForNode(TMetaDatabase* database, int32_t kind, const QString& name,
                                    const QString& parentName, const QString& ownerName,
                                    const QString& parentOwnerName, const QString& suffix,
                                    int32_t parentKind)
{
    TExplorerObject::InitForNode(database, kind, name, parentName, ownerName, parentOwnerName,
                                 suffix, parentKind);
    OwnerName.clear();
    if (kind == 6 || kind == 235)
        ItemType = 1;
    else if (kind == 7)
        ItemType = 2;
    else if (kind == 62)
        ItemType = 3;
    else if (kind == 22)
        ItemType = 4;
    else if (kind == 128)
        ItemType = 0;
    SystemObject = false;
    Active = true;
}

void TIFExplorerObject::InitFromObject(QObject* object)
{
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
            ParentKind = trigger->OnTable ? 2 : 28;
            Active = !trigger->Inactive;
            if (detect)
                if (auto* psql = qobject_cast<TIFExecutiveMetaItem*>(trigger->GetObject())) {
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
    SystemObject = item->GetSystem();
    if (auto* executive = qobject_cast<TIFExecutiveMetaItem*>(item)) {
        if (detect) {
            ConnectionState = uint8_t(executive->GetErroneous());
            ErrorText = executive->PrecompilerError().ErrorText;
            ErrorPosition = executive->PrecompilerError().Column;
            ErrorLine = executive->PrecompilerError().Line;
        }
        if (auto* context = qobject_cast<TIFContextMetaItem*>(item))
            Active = !context->GetInactive();
    } else if (auto* index = qobject_cast<TIFIndex*>(item)) {
        Active = !index->Inactive();
    } else if (auto* constraint = qobject_cast<TIFConstraint*>(item)) {
        if (constraint->GetConstraintType() != ibctUnknown)
            ItemType = int32_t(constraint->GetConstraintType());
    } else if (auto* variable = qobject_cast<TIFContextVariable*>(item)) {
        ItemType = variable->IsCursor() ? 1 : 0;
    } else if (auto* user = qobject_cast<TIFUser*>(item)) {
        if (TIFHost* host = user->GetHost()) {
            ParentName = QString::fromUtf8(host->GetName());
            CaptionSuffix = QString::fromUtf8(host->GetPort());
        }
    }
}

TManagerDatabase* TIFExplorerObject::AsManagerDatabase(QObject* object) const
{
    if (object && object->metaObject() == &TIFProject::staticMetaObject)
        return static_cast<TIFProject*>(object)->Source();
    return TExplorerObject::AsManagerDatabase(object);
}

void TIFExplorerObject::Assign(const TExplorerObject* other)
{
    if (!other)
        return;
    TExplorerObject::Assign(other);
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
    return std::make_unique<TIFExplorerObject>();
}

QString TIFServer::GetKindCaption(int32_t kind) const
{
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
    if (it != KindCaptions().constEnd() && it->PluralId)
        return Loc(it->PluralId, it->Plural);
    return Loc("sObjects", "Objects");
}

QString TIFServer::GetActionCaption(int32_t action, int32_t kind, const QString& objectName,
                                    const QString& caption) const
{
    if (action != 6)
        return TBaseServer::GetActionCaption(action, kind, objectName, caption);
    QString format;
    if (kind == 2)
        format = Loc("sGrantsForTable", "Grants for Table '%s'");
    else if (kind == 26 || kind == 262)
        format = Loc("sGrantsForProc", "Grants for procedure %s...");
    else if (kind == 28)
        format = Loc("sGrantsForView", "Grants for view %s...");
    else
        return Loc("sGrants", "Grants...");
    return format.replace(QStringLiteral("%s"), objectName);
}

QString TIFServer::BuildCaption(int32_t kind, int32_t parentKind, const QString& name,
                                const QString& suffix, const QString& parentName,
                                const QString& ownerName, const QString& parentOwnerName) const
{
    // A server user shows no port; a sub-object without any parent part no separator.
    if (kind == 10)
        return name;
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
    TCaptionParts parts;
    if (caption.isEmpty())
        return parts;
    if (IsSubObjectKind(kind)) {
        const bool relationKind = In(kind, {4, 60, 88});
        parts.ParentKind = relationKind ? 0 : 2;
        const QString localized = Loc("sTableDlm", " on ");
        qsizetype position = localized.isEmpty() ? -1 : caption.lastIndexOf(localized);
        qsizetype length = localized.size();
        if (position < 0) {
            position = caption.indexOf(QStringLiteral(" on "));
            length = 4;
        }
        if (position < 0) {
            parts.Name = caption;
            return parts;
        }
        parts.Name = caption.left(position).trimmed();
        if (position + length < caption.size())
            parts.ParentName = caption.mid(position + length).trimmed();
        if (relationKind) {
            TIFDatabase* db = AsIF(database);
            const QByteArray parent = parts.ParentName.toUtf8();
            if (!db) {
                // Without a database the parent kind cannot be told: a table.
                parts.ParentKind = 2;
            } else if (IFFindObject(db, ifobTable, parent, true)) {
                parts.ParentKind = 2;
            } else if (IFFindObject(db, ifobView, parent, true)) {
                parts.ParentKind = 28;
            }
        }
        return parts;
    }
    if (kind == 27) {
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

bool TIFServer::IsServerObjectKind(int32_t kind) const
{
    return In(kind, {2, 3, 26, 27, 28, 54, 59, 60, 64, 87, 88, 89, 108, 140, 144, 194, 262, 263,
                     367, 396});
}

bool TIFServer::IsFolderNodeKind(int32_t kind) const
{
    return In(kind, {29, 36, 37, 38, 39, 40, 41, 73, 74, 78, 83, 84, 112, 115, 117, 159, 163, 186,
                     201, 294, 366, 374, 397});
}

bool TIFServer::IsDetailKind(int32_t kind) const
{
    return In(kind, {43, 44, 45, 74, 75, 76, 116, 118, 129, 130, 132, 133});
}

bool TIFServer::IsSubObjectKind(int32_t kind) const
{
    return In(kind, {4, 5, 6, 7, 22, 60, 61, 62, 88, 123, 124, 125, 126, 127});
}

bool TIFServer::IsTableOrTriggerKind(int32_t kind) const { return In(kind, {2, 59, 60, 88}); }

bool TIFServer::IsKindShownInTree(int32_t kind, bool current) const
{
    if (!current)
        return In(kind, {2, 3, 26, 27, 28, 262});
    TIBDBExplorerOptions* options = ExplorerOptions();
    if (!options)
        return false;
    switch (kind) {
    case 2:
        return options->ShowTableSubobjs;
    case 28:
        return options->ShowViewSubobjs;
    case 26:
    case 262:
        return options->ShowProcedureSubobjs;
    case 3:
    case 27:
        return options->ShowUDFSubobjs;
    default:
        return false;
    }
}

bool TIFServer::HasDetails(int32_t kind) const
{
    if (TBaseServer::HasDetails(kind))
        return true;
    TIBDBExplorerOptions* options = ExplorerOptions();
    if (!options)
        return false;
    const bool detect = options->DetectErroneousObjects;
    switch (kind) {
    case 28:
        return options->ShowViewSubobjs || detect;
    case 26:
        return options->ShowProcedureSubobjs || detect;
    case 60:
    case 88:
    case 108:
    case 263:
        return detect;
    case 3:
    case 27:
        return options->ShowUDFSubobjs;
    default:
        return false;
    }
}

bool TIFServer::CanEditWithOthers(int32_t kind) const { return !In(kind, {4, 6, 7, 22, 62}); }

bool TIFServer::SupportsGrants(TMetaDatabase* database, int32_t kind) const
{
    Q_UNUSED(database);
    return In(kind, {2, 10, 26, 28, 54, 60, 88, 108, 262, 263});
}

bool TIFServer::IsTopLevelKind(int32_t kind) const { return ObjectKindGroup(kind) == 0; }

bool TIFServer::CanExportKindData(int32_t kind) const { return In(kind, {2, 26, 28}); }

bool TIFServer::IsKindRenamable(TMetaDatabase* database, int32_t group) const
{
    Q_UNUSED(database);
    return !In(group, {33, 38, 40, 52});
}

QSet<int32_t> TIFServer::GetEditableKinds(int32_t mode) const
{
    Q_UNUSED(mode);
    return {1, 2, 4, 8, 9, 30, 33, 38, 39, 42, 48, 51, 77, 87, 118};
}

int32_t TIFServer::GetDependencyMode(int32_t group) const
{
    if (In(group, {2, 38, 48, 51}))
        return 1;
    if (In(group, {39, 77}))
        return 2;
    return 0;
}

bool TIFServer::IsServiceObjectName(const QString& name) const
{
    const QString table = QStringLiteral("TOLV_FAVORITES_STORAGE");
    const QStringList names = {QStringLiteral("WYB$REPORTS"),
                               QStringLiteral("WYB$REPORTS_ID_GEN"),
                               QStringLiteral("AI_WYB$REPORTS_ID"),
                               QStringLiteral("AI_WYB$REPORTS_ID on WYB$REPORTS"),
                               table,
                               table + QStringLiteral("_ID_GEN"),
                               table + QStringLiteral("_ID_TR"),
                               table + QStringLiteral("_ID_TR on ") + table};
    for (const QString& own : names)
        if (QString::localeAwareCompare(own.toUpper(), name.toUpper()) == 0)
            return true;
    return false;
}

int32_t TIFServer::GetClassKind(const QMetaObject* cls) const
{
    static const QHash<const QMetaObject*, int32_t> table = {
        {&TIFDomain::staticMetaObject, 64},
        {&TIFTable::staticMetaObject, 2},
        {&TIFView::staticMetaObject, 28},
        {&TIFPackage::staticMetaObject, 140},
        {&TIFUDF::staticMetaObject, 3},
        {&TIFFunction::staticMetaObject, 27},
        {&TIFArgument::staticMetaObject, 61},
        {&TIFTrigger::staticMetaObject, 60},
        {&TIFTriggerItem::staticMetaObject, 60},
        {&TIFIndex::staticMetaObject, 5},
        {&TIFIndexItem::staticMetaObject, 5},
        {&TIFField::staticMetaObject, 4},
        {&TIFFieldItem::staticMetaObject, 4},
        {&TIFPrimary::staticMetaObject, 6},
        {&TIFUnique::staticMetaObject, 22},
        {&TIFForeign::staticMetaObject, 7},
        {&TIFCheck::staticMetaObject, 62},
        {&TIFConstraint::staticMetaObject, 19},
        {&TIFConstraintItem::staticMetaObject, 19},
        {&TIFGenerator::staticMetaObject, 59},
        {&TIFException::staticMetaObject, 87},
        {&TIFProcedure::staticMetaObject, 26},
        {&TIFInputParameter::staticMetaObject, 123},
        {&TIFOutputParameter::staticMetaObject, 124},
        {&TIFContextVariable::staticMetaObject, 128},
        {&TIFBlobFilter::staticMetaObject, 89},
        {&TIFDBTrigger::staticMetaObject, 108},
        {&TIFEmbeddedUser::staticMetaObject, 194},
        {&TIFCollation::staticMetaObject, 396},
        {&TIFRole::staticMetaObject, 54},
        {&TIBGrant::staticMetaObject, 15},
        {&TIFReport::staticMetaObject, 32},
    };
    return table.value(cls, -1);
}

int32_t TIFServer::GetItemNodeKind(TMetaObject* object) const
{
    if (!object)
        return -1;
    if (qobject_cast<TIFView*>(object))
        return 28;
    if (qobject_cast<TIFFunction*>(object))
        return 27;
    if (auto* procedure = qobject_cast<TIFProcedure*>(object))
        return procedure->GetInactive() ? 262 : 26;
    if (qobject_cast<TIFRole*>(object))
        return 54;
    if (auto* trigger = qobject_cast<TIFTrigger*>(object))
        return trigger->GetInactive() ? 88 : 60;
    if (qobject_cast<TIFGenerator*>(object))
        return 59;
    if (qobject_cast<TIFException*>(object))
        return 87;
    if (qobject_cast<TIFBlobFilter*>(object))
        return 89;
    if (qobject_cast<TIFPrimary*>(object))
        return 6;
    if (qobject_cast<TIFUnique*>(object))
        return 22;
    if (qobject_cast<TIFForeign*>(object))
        return 7;
    if (qobject_cast<TIFCheck*>(object))
        return 62;
    if (qobject_cast<TIFInputParameter*>(object))
        return 123;
    if (qobject_cast<TIFOutputParameter*>(object))
        return 124;
    if (auto* variable = qobject_cast<TIFContextVariable*>(object))
        return variable->IsCursor() ? 235 : 128;
    if (auto* argument = qobject_cast<TIFArgument*>(object))
        return argument->GetIsInput() ? 126 : 127;
    if (qobject_cast<TIFDomain*>(object))
        return 64;
    if (qobject_cast<TIBJournal*>(object))
        return 144;
    if (qobject_cast<TIFUser*>(object))
        return 10;
    if (auto* index = qobject_cast<TIFIndex*>(object))
        return index->Inactive() ? 125 : 5;
    if (auto* dbTrigger = qobject_cast<TIFDBTrigger*>(object))
        return dbTrigger->GetInactive() ? 263 : 108;
    if (auto* embedded = qobject_cast<TIFEmbeddedUser*>(object))
        return embedded->GetActive() ? 194 : 367;
    if (auto* host = qobject_cast<TIFHost*>(object))
        return int32_t(host->GetConnectionType());
    if (qobject_cast<TIFCollation*>(object))
        return 396;
    if (qobject_cast<TIFPackage*>(object))
        return 140;
    return TBaseServer::GetItemNodeKind(object);
}

int32_t TIFServer::GetNodeKindCountOf(TMetaDatabase* database) const
{
    TIFDatabase* db = AsIF(database);
    if (!db)
        return 0;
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
        return 19;
    static const QList<int32_t> ib8 = {64, 2, 28, 26, 3, 60, 87, 59, 89, 54, 194, 144};
    static const QList<int32_t> ib75 = {64, 2, 28, 26, 3, 60, 87, 59, 89, 54, 194};
    static const QList<int32_t> fb3 = {64, 2, 28, 26, 3, 27, 60, 87, 59, 89, 54, 108, 396, 140};
    static const QList<int32_t> fb21 = {64, 2, 28, 26, 3, 60, 87, 59, 89, 54, 108, 396};
    static const QList<int32_t> plain = {64, 2, 28, 26, 3, 60, 87, 59, 89, 54};
    const QList<int32_t>* kinds = &plain;
    if (db->IsInterBase8OrLater())
        kinds = &ib8;
    else if (db->IsInterBase75OrLater())
        kinds = &ib75;
    else if (db->IsFirebird3Capable())
        kinds = &fb3;
    else if (db->IsFirebird21Capable())
        kinds = &fb21;
    return index >= 0 && index < kinds->size() ? kinds->at(index) : 19;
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
    TIBAppSettings* settings = GetAppSettings();
    QString text = settings ? QString::fromUtf8(settings->GetTableSubItemName(0)) : QString();
    const qsizetype at = text.indexOf(QStringLiteral("[OwnerName]"), 0, Qt::CaseInsensitive);
    if (at >= 0)
        text.replace(at, 11, name);
    return text;
}

int32_t TIFServer::MapHostProtocol(int32_t protocol) const
{
    static const int32_t mapped[] = {3, 1, 4, 2};
    return protocol >= 0 && protocol < 4 ? mapped[protocol] : 0;
}

bool TIFServer::IsProject(TMetaDatabase* database) const
{
    auto* project = qobject_cast<TIFProject*>(database);
    return project && !project->Source();
}

QString TIFServer::NormalizeNameForVersion(const QString& name, TMetaDatabase* database) const
{
    TIFDatabase* db = AsIF(database);
    if (!db)
        return name;
    const bool quoted = name.size() >= 3 && name.startsWith(QLatin1Char('"')) &&
                        name.endsWith(QLatin1Char('"'));
    if (db->GetSQLDialect() == 3)
        return quoted ? name : name.toUpper();
    return (quoted ? name.mid(1, name.size() - 2) : name).toUpper();
}

QString TIFServer::AdjustNameCase(const QString& name, TMetaDatabase* currentDatabase) const
{
    TIFDatabase* db = AsIF(currentDatabase);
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
    // The repository's own storing rules stay: the server object's filter adds
    // its refusals on top; while reading, the registrations take the current
    // grid settings before their stored values.
    auto save = ifRepository->OnSaveProperty();
    ifRepository->OnSaveProperty() = [this, save](QObject* object, const QByteArray& name,
                                                  bool& accept) {
        if (save)
            save(object, name, accept);
        if (accept)
            accept = FilterStoredProperty(object, name);
    };
    // Refreshed collections drop the cached hyperlink answers of their database.
    auto refreshed = ifRepository->OnCollectionRefresh;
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
        if (!database || !grid)
            return;
        const QVariant value = grid->property(name.constData());
        if (value.isValid())
            database->setProperty(name.constData(), value);
    };
    gRepository = ifRepository;
    SetSSHPassphraseHook([](ISSHTunnel*) {
        const auto& ask = ServerUIHooks().AskPassphrase;
        return ask ? ask(Loc("sSSHKeyFilePassPhrase", "Please enter the passphrase for the key"))
                   : QString();
    });
}

namespace {
// A clear "Password" that an old store left beside a registration is taken
// over when the registration has none; the next save leaves it out.
void TakeOldClearPasswords(TIFRepository* repository, const QString& key)
{
    TRegistry registry;
    for (const char* folder : {"Databases", "Hosts"}) {
        const QString base = key + QLatin1Char('\\') + QLatin1String(folder);
        registry.CloseKey();
        if (!registry.OpenKeyReadOnly(base))
            continue;
        const QStringList entries = registry.GetKeyNames();
        for (const QString& entry : entries) {
            registry.CloseKey();
            if (!registry.OpenKeyReadOnly(base + QLatin1Char('\\') + entry) ||
                !registry.ValueExists(QStringLiteral("Password")))
                continue;
            const QByteArray password = registry.ReadString(QStringLiteral("Password"));
            if (folder[0] == 'D') {
                TIFDatabase* database =
                    repository->GetDatabases()->FindByAlias(registry.ReadString(QStringLiteral("Alias")));
                if (database && database->GetPassword().isEmpty())
                    database->SetPassword(password);
            } else {
                TIFHosts* hosts = repository->GetIFHosts();
                const QByteArray name = registry.ReadString(QStringLiteral("Name"));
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
    for (int32_t i = 0; hosts && i < hosts->Count(); ++i) {
        if (gShuttingDown || QCoreApplication::closingDown())
            break;
        hosts->GetItem(i)->StartPing();
    }
}

bool TIFServer::FilterStoredProperty(QObject* object, const QByteArray& propertyName) const
{
    auto same = [&](const char* name) { return qstricmp(propertyName.constData(), name) == 0; };
    if (qobject_cast<TMetaRepository*>(object))
        return !(same("Name") || same("Tag") || same("Keywords") || same("Functions"));
    TIFRepository* repository = gRepository.data();
    if (repository && repository->IsLoading())
        return true;
    if (same("Password") || same("SSHPassword"))
        return false;
    if (same("EncryptedPassword") || same("EncryptedSSHPassword")) {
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
        if (v == 1)
            return T::sqlFirebird1;
        if (v <= 1.6)
            return T::sqlFirebird15;
        if (v < 2.1)
            return T::sqlFirebird2;
        return T::sqlFirebird21;
    }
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
    const TServerUIHooks& ui = ServerUIHooks();
    if (ask) {
        const QString text = Loc("sSureToDropDB", "Are you sure you want to drop the database \"%s\"?")
                                 .replace(QStringLiteral("%s"), QString::fromUtf8(db->GetAlias()));
        if (ui.ConfirmOkCancel && !ui.ConfirmOkCancel(text))
            return;
    }
    try {
        if (ui.DisconnectDatabase)
            ui.DisconnectDatabase(db);
        if (!db->GetConnected() && !db->Connect())
            return;
        db->GetFIBDatabase()->DropDatabase();
        db->SetConnected(false);
        if (unregisterMode != 0 && ui.UnregisterDatabase)
            ui.UnregisterDatabase(db, unregisterMode == 1);
    } catch (const std::exception& error) {
        const auto* own = dynamic_cast<const Exception*>(&error);
        if (ui.ErrorMessage)
            ui.ErrorMessage(own ? own->Message() : QString::fromUtf8(error.what()), {});
    }
}

QObject* TIFServer::CreateExplorerWindow(QObject* parent) const
{
    const TFormCreator* creator = FindFormCreator(QStringLiteral("CreateExplorerWindow"));
    return creator ? (*creator)(parent) : nullptr;
}

void TIFServer::NewTableCommand(TMetaDatabase* database) const
{
    if (const TFormCreator* creator = FindFormCreator(QStringLiteral("OpenNewTable")))
        (*creator)(database);
}

bool TIFServer::HasNewTableCommand() const
{
    return FindFormCreator(QStringLiteral("OpenNewTable")) != nullptr;
}

bool TIFServer::HasOptionsDialog() const
{
    return FindFormCreator(QStringLiteral("ShowOptionsDialog")) != nullptr;
}

bool TIFServer::ShowOptionsDialog(int32_t kind) const
{
    const TFormCreator* creator = FindFormCreator(QStringLiteral("ShowOptionsDialog"));
    if (!creator)
        return false;
    QObject page;
    page.setProperty("Page", kind);
    return (*creator)(&page) != nullptr;
}

void TIFServer::FillObjectDefinition(QStringList& lines, TExplorerObject* payload,
                                     bool refresh) const
{
    Q_UNUSED(refresh);
    TIFDatabase* db = payload ? qobject_cast<TIFDatabase*>(payload->Database) : nullptr;
    if (!db || db->IsConnectionLost())
        return;
    db->PushDefinitionOptions();
    struct TPop {
        TIFDatabase* Db;
        ~TPop() { Db->PopDefinitionOptions(); }
    } pop{db};
    TIBAppSettings* settings = GetAppSettings();
    TIBToolOptions* tools = settings ? settings->GetToolOptions() : nullptr;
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
    case 5:
        return db->GetUsers(true);
    case 31:
        result = db->GetReports();
        break;
    case 39:
        result = IFLightList(db, ifobTrigger);
        break;
    case 40:
        result = IFLightList(db, ifobCheck);
        break;
    case 1:
    case 2:
    case 8:
    case 9:
    case 30:
    case 33:
    case 38:
    case 42:
    case 48:
    case 51:
    case 77:
    case 87:
    case 91:
    case 118:
    case 175:
        result = IFObjectCollection(db, KtOTypeToIFDBObj(group));
        break;
    default:
        return nullptr;
    }
    if (result && refresh)
        result->CheckRefresh();
    return result;
}

TMetaItemsCollection* TIFServer::GetCollection(int32_t group, TMetaDatabase* database,
                                               bool refresh) const
{
    return qobject_cast<TMetaItemsCollection*>(GetAnyCollection(group, database, refresh));
}

TMetaItemsCollection* TIFServer::GetSubItems(TMetaItem* item, int32_t group) const
{
    if (qobject_cast<TIFTable*>(item)) {
        try {
            return IFSubCollection(item, KtOTypeToIFDBObj(group));
        } catch (const Exception&) {
            return nullptr;
        }
    }
    if (qobject_cast<TIFView*>(item)) {
        if (group == 4)
            return IFSubCollection(item, ifobField);
        if (group == 39)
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
    if (qobject_cast<TIFContextMetaItem*>(item) && (kind == 128 || kind == 235))
        result = IFSubCollection(item, ifobVariable);
    else if (qobject_cast<TIFProcedure*>(item))
        result = kind == 123   ? IFSubCollection(item, ifobInParameter)
                 : kind == 124 ? IFSubCollection(item, ifobOutParameter)
                               : nullptr;
    else if (qobject_cast<TIFUDF*>(item))
        result = In(kind, {61, 126, 127}) ? IFSubCollection(item, ifobArgument) : nullptr;
    else if (auto* metaItem = qobject_cast<TMetaItem*>(item))
        result = GetSubItems(metaItem, ObjectKindGroup(kind));
    if (result)
        result->CheckRefreshNames();
    return result;
}

TMetaItemsCollection* TIFServer::GetReportsCollection(TMetaDatabase* database,
                                                      const QString& tableName) const
{
    TIFDatabase* db = AsIF(database);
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
    const auto type = TDBConnectionType(payload->GetParentKindCode() & 0x7F);
    TIFHost* host = hosts->FindHost(name, payload->GetCaptionSuffix().toUtf8(), type);
    if (!host && retryService &&
        payload->GetCaptionSuffix().compare(QLatin1String("3050"), Qt::CaseInsensitive) == 0)
        host = hosts->FindHost(name, QByteArrayLiteral("gds_db"), type);
    return host;
}

TMetaObject* TIFServer::FindMetaObject(TExplorerObject* payload, TMetaDatabase* database) const
{
    if (!payload)
        return nullptr;
    if (!database)
        database = payload->Database;
    if (!database) {
        TIFHost* host = FindPayloadHost(payload, true);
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
        if (!parent && payload->ParentKind == 2) {
            TRefreshableMetaCollection* views = GetAnyCollection(30, database, false);
            if (views) {
                views->CheckRefreshNames();
                parent = qobject_cast<TMetaObject*>(FindIn(views, payload->ParentName, -1));
            }
        }
        if (!parent) {
            if (payload->Kind != 60 && payload->Kind != 88)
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
        if (!item) {
            items->RefreshNames();
            item = FindIn(items, payload->Name, payload->ItemType);
        }
        if (auto* entry = qobject_cast<TIFListItem*>(item))
            return entry->GetObject();
        return qobject_cast<TMetaObject*>(item);
    }
    if (payload->ParentKind == 140) {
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
    if (!item && payload->Kind == 2) {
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
    if (!node || !HasDetails(node->GetImageIndex()) || !node->GetPayload())
        return;
    TExplorerObject* payload = node->GetPayload();
    if (!object)
        object = FindMetaObject(payload, nullptr);
    auto* item = qobject_cast<TMetaItem*>(object);
    if (!item)
        return;
    if (!item->IsRefreshed() && !item->IsNew())
        item->CheckRefresh();
    // The sub-object kinds of the item's class, in model-kind order.
    static const std::pair<TIFDBObject, int32_t> subKinds[] = {
        {ifobField, 43},     {ifobPrimary, 116},     {ifobForeign, 45},
        {ifobUnique, 122},   {ifobCheck, 76},        {ifobIndex, 44},
        {ifobInParameter, 118}, {ifobOutParameter, 129}, {ifobTrigger, 74},
        {ifobVariable, 130}, {ifobArgument, 132},
    };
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
            if (folderKind != folder->GetImageIndex())
                continue;
            if (TRefreshableMetaCollection* collection = subCollection(type)) {
                if (TExplorerObject* own = folder->GetPayload()) {
                    own->AssignName({});
                    own->ParentName = payload->Name;
                    own->OwnerName = payload->OwnerName;
                    own->CaptionSuffix = payload->CaptionSuffix;
                    own->ParentKind = payload->Kind;
                }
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
    collection->CheckRefreshNames();
    for (int32_t i = 0; i < collection->Count(); ++i)
        AddItemNode(folder, collection->GetItem(i), kind);
}

void TIFServer::AddItemNode(IExplorerNode* folder, QObject* item, int32_t kind) const
{
    if (auto* constraint = qobject_cast<TIFConstraint*>(item)) {
        static const QHash<int32_t, int32_t> folders = {
            {ibctPrimary, 116}, {ibctForeign, 45}, {ibctCheck, 76}, {ibctUnique, 122}};
        if (folders.value(int32_t(constraint->GetConstraintType()), -1) != folder->GetImageIndex())
            return;
        kind = ObjectTypeToNodeKind(
            constraint->GetConstraintType() == ibctPrimary   ? ifobPrimary
            : constraint->GetConstraintType() == ibctForeign ? ifobForeign
            : constraint->GetConstraintType() == ibctCheck   ? ifobCheck
                                                             : ifobUnique);
    }
    if (!IsEntryVisible(item))
        return;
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
    if (!payload->Database && folder->GetPayload())
        payload->SetDatabase(folder->GetPayload()->Database);
    child->SetPayload(std::move(payload));
}

namespace {
TExplorerObject* NodePayload(IExplorerNode* node) { return node ? node->GetPayload() : nullptr; }

bool EUAEnabled(TManagerDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    return db && db->GetEUAStatus() == TIFDatabase::ifeuaEnabled;
}

bool SystemOwner(QObject* owner)
{
    auto* item = qobject_cast<TMetaItem*>(owner);
    return item && item->GetSystem();
}

bool EditsSystemTables(TManagerDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    return db && db->property("EditTrSystemTables").toBool();
}
} // namespace

bool TIFServer::OwnerAllowsChange(TExplorerObject* payload) const
{
    QObject* owner = GetNodeOwnerObject(payload);
    const bool system = SystemOwner(owner);
    if (payload->Kind == 4)
        return !system && !qobject_cast<TIFView*>(owner);
    auto* own = dynamic_cast<TIFExplorerObject*>(payload);
    if (system || (own && own->SystemObject))
        return EditsSystemTables(payload->Database);
    return true;
}

bool TIFServer::CanModifyNode(IExplorerNode* node) const
{
    TExplorerObject* payload = NodePayload(node);
    if (!payload || !payload->Database)
        return true;
    const int32_t kind = payload->Kind;
    if (IsTableOrTriggerKind(kind) && IsServiceObjectName(payload->GetPath()))
        return false;
    if (In(kind, {61, 123, 124, 126, 127}))
        return false;
    if (kind == 144 || kind == 163)
        return true;
    if (In(kind, {194, 201, 366, 367}))
        return EUAEnabled(payload->Database);
    return OwnerAllowsChange(payload);
}

bool TIFServer::CanCreateInNode(IExplorerNode* node) const
{
    TExplorerObject* payload = NodePayload(node);
    if (!payload || !payload->Database)
        return true;
    const int32_t kind = payload->Kind;
    if (In(kind, {61, 123, 124, 126, 127}))
        return false;
    if (In(kind, {194, 201, 366, 367}))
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
        result = payload->Kind != 144 && CanModifyNode(node);
    } else if (payload->Kind == 10) {
        TIFHost* host = FindPayloadHost(payload, false);
        TIFUser* user = nullptr;
        if (host && host->Users())
            user = host->Users()->FindByName(payload->Name.toUtf8());
        result = user && !user->IsDirectoryUser() && payload->Name != QLatin1String("PUBLIC");
    } else {
        result = false;
    }
    if (result && In(node->GetImageIndex(), {194, 201, 366, 367}))
        result = payload->Database && EUAEnabled(payload->Database);
    return result;
}

TIFHosts* TIFServer::RegisteredHosts()
{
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
    switch (type) {
    case ifobDomain: return 64;
    case ifobTable: return 2;
    case ifobView: return 28;
    case ifobField:
    case ifobComputedField: return 4;
    case ifobPrimary: return 6;
    case ifobForeign: return 7;
    case ifobUnique: return 22;
    case ifobCheck: return 62;
    case ifobIndex:
    case ifobExpressionIndex: return 5;
    case ifobProcedure: return 26;
    case ifobInParameter: return 123;
    case ifobOutParameter: return 124;
    case ifobTrigger: return 60;
    case ifobDBTrigger: return 108;
    case ifobVariable: return 128;
    case ifobGenerator: return 59;
    case ifobException: return 87;
    case ifobCollation: return 396;
    case ifobUDF: return 3;
    case ifobFunction: return 27;
    case ifobArgument: return 61;
    case ifobBlobFilter: return 89;
    case ifobUser: return 10;
    case ifobEmbeddedUser: return 194;
    case ifobRole: return 54;
    case ifobJournal: return 144;
    case ifobReport: return 32;
    case ifobDatabase: return 0;
    case ifobPackage: return 140;
    default: return -1;
    }
}

TIFDBObject ImageIndexToIFDBObj(int32_t kind)
{
    static const QHash<int32_t, TIFDBObject> table = {
        {0, ifobDatabase},    {1, ifobDatabase},     {330, ifobDatabase},   {2, ifobTable},
        {3, ifobUDF},         {4, ifobField},        {5, ifobIndex},        {125, ifobIndex},
        {6, ifobPrimary},     {7, ifobForeign},      {10, ifobUser},        {22, ifobUnique},
        {26, ifobProcedure},  {262, ifobProcedure},  {27, ifobFunction},    {28, ifobView},
        {30, ifobReport},     {31, ifobReport},      {32, ifobReport},      {54, ifobRole},
        {59, ifobGenerator},  {60, ifobTrigger},     {88, ifobTrigger},     {61, ifobArgument},
        {126, ifobArgument},  {127, ifobArgument},   {62, ifobCheck},       {64, ifobDomain},
        {87, ifobException},  {89, ifobBlobFilter},  {108, ifobDBTrigger},  {263, ifobDBTrigger},
        {123, ifobInParameter}, {124, ifobOutParameter}, {128, ifobVariable}, {140, ifobPackage},
        {144, ifobJournal},   {194, ifobEmbeddedUser}, {367, ifobEmbeddedUser},
        {396, ifobCollation},
    };
    const auto it = table.constFind(kind);
    if (it == table.constEnd())
        RaiseInternal("ImageIndexToIFDBObj");
    return *it;
}

TIFDBObject KtOTypeToIFDBObj(int32_t group)
{
    static const QHash<int32_t, TIFDBObject> table = {
        {0, ifobDatabase},   {1, ifobTable},       {2, ifobUDF},       {3, ifobIndex},
        {4, ifobField},      {5, ifobUser},        {7, ifobForeign},   {8, ifobProcedure},
        {9, ifobFunction},   {30, ifobView},       {31, ifobReport},   {33, ifobRole},
        {38, ifobGenerator}, {39, ifobTrigger},    {40, ifobCheck},    {42, ifobDomain},
        {48, ifobException}, {50, ifobPrimary},    {51, ifobBlobFilter}, {52, ifobArgument},
        {77, ifobDBTrigger}, {81, ifobUnique},     {87, ifobPackage},  {91, ifobJournal},
        {118, ifobEmbeddedUser}, {175, ifobCollation},
    };
    const auto it = table.constFind(group);
    if (it == table.constEnd())
        RaiseInternal("KtOTypeToIFDBObj");
    return *it;
}

int32_t NodeKindToDDLObject(int32_t kind)
{
    static const QHash<int32_t, int32_t> table = {{2, 13},  {28, 14}, {26, 15}, {3, 16},
                                                  {27, 17}, {140, 18}, {59, 19}, {64, 20},
                                                  {87, 21}, {54, 22}, {396, 24}, {89, 25}};
    return table.value(kind, 0);
}

void ListHostNodeKinds(TIFHost* host, QList<int32_t>& list)
{
    Q_UNUSED(host);
    list.append(10);
}

int32_t StatementKindToGroup(int32_t k)
{
    struct TRange {
        int32_t Low, High, Group;
    };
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
        {0, 0},   {1, 64},  {2, 2},   {3, 5},    {4, 28},   {5, 26},  {8, 60},  {9, 108},
        {10, 87}, {18, 396}, {11, 59}, {6, 3},   {7, 27},   {19, 140}, {12, 89}, {16, 144},
        {13, 54}, {14, 10}, {17, 194}, {20, 9},  {15, 235}, {21, 19},
    };
    return table.value(group, 9);
}

int32_t StatementKindToNodeKind(int32_t k)
{
    if ((k >= 27 && k <= 38) || k == 44)
        return 4;
    if (k >= 39 && k <= 40)
        return 6;
    if (k >= 101 && k <= 102)
        return 61;
    if (k >= 145 && k <= 148)
        return 32;
    if (k == 179)
        return 217;
    const int32_t kind = StatementGroupToNodeKind(StatementKindToGroup(k));
    if (kind != 9)
        return kind;
    if (k >= 142 && k <= 144)
        return 15;
    if ((k >= 150 && k <= 152) || k == 154 || k == 155 || k == 177 || k == 178)
        return 2;
    if ((k >= 160 && k <= 167) || (k >= 172 && k <= 174) || k == 176)
        return 18;
    return 9;
}

int32_t StatementKindToObjectGroup(int32_t k)
{
    static const QHash<int32_t, int32_t> groups = {
        {0, 0},   {1, 42},  {2, 1},   {3, 3},   {4, 30},  {5, 8},   {8, 39},
        {9, 77},  {10, 48}, {18, 175}, {11, 38}, {6, 2},   {7, 9},   {19, 87},
        {12, 51}, {16, 91}, {13, 33}, {14, 5},  {17, 118},
    };
    if (k >= 150)
        return -1;
    if (k >= 145 && k <= 148)
        return 31;
    return groups.value(StatementKindToGroup(k), -1);
}

bool IsErroneousPayload(const TIFExplorerObject* payload)
{
    return payload && In(payload->Kind, {26, 28, 60, 88, 108, 262, 263}) &&
           !payload->SystemObject && payload->ConnectionState == 1;
}

TMetaItemsCollection* GetHostCollection(int32_t group, TIFHost* host)
{
    return host && group == 5 ? host->Users() : nullptr;
}

} // namespace harlock
