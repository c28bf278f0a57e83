// The explorer's object commands: opening a node's object by its kind, opening a named
// object, creating objects and databases, the properties command and the live check.

#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerOpeners.h"
#include "explorer/ExplorerRules.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/RefreshableCollection.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/fib/FibDatabase.h"
#include "servers/IFObjectPaths.h"
#include "servers/IFServer.h"
#include "shell/BaseChildF.h"
#include "shell/CommonFunx.h"
#include "shell/frames/ObjectKindImages.h"
#include "widgets/treelist/TreeList.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <ibase.h>

namespace harlock {

namespace {

QString Loc(const char* id, const char* text)
{
    return LocalizeMessage(QString::fromLatin1(id), QString::fromUtf8(text));
}

QVariant AsVariant(TMetaDatabase* database)
{
    return QVariant::fromValue(static_cast<QObject*>(database));
}

// Looks a name up in a collection; the names are read again first, so that an object
// dropped elsewhere is not taken for present.
bool CollectionHolds(TRefreshableMetaCollection* collection, const QString& name, bool reread)
{
    if (!collection)
        return false;
    if (reread)
        collection->RefreshNames();
    return collection->FindByName(name.toUtf8(), -1) != nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Openers

bool HasOpener(const QString& name)
{
    return !name.isEmpty() && FindFormCreator(name) != nullptr;
}

bool CallOpener(const QString& name, const QVariantMap& arguments, bool* changed)
{
    const TFormCreator* creator = name.isEmpty() ? nullptr : FindFormCreator(name);
    if (!creator || !*creator)
        return false;
    QObject request;
    for (auto it = arguments.begin(); it != arguments.end(); ++it)
        request.setProperty(it.key().toUtf8().constData(), it.value());
    (*creator)(&request);
    if (changed)
        *changed = request.property("Changed").toBool();
    return true;
}

int32_t ConstraintTypeOfNode(int32_t kind)
{
    switch (kind) {
    case 6:
        return ibctPrimary;
    case 7:
        return ibctForeign;
    case 22:
        return ibctUnique;
    case 62:
        return ibctCheck;
    default:
        return ibctUnknown;
    }
}

bool IsFavoriteQueryKind(int32_t kind)
{
    return kind == 187 || kind == 224;
}

bool IsScriptKind(int32_t kind)
{
    return kind == nkLocalScript || kind == nkSharedScript || kind == nkReadOnlySharedScript;
}

QString EditOpenerName(int32_t kind)
{
    if (IsFavoriteQueryKind(kind))
        return QStringLiteral("OpenFavoriteQuery");
    if (IsScriptKind(kind))
        return QStringLiteral("OpenSQLScriptWindow");
    if (kind >= 0 && GetObjectKindGroup(kind) == 31)
        return QStringLiteral("OpenReportViewer");
    switch (kind) {
    case 2:
        return QStringLiteral("EditTable");
    case 3:
        return QStringLiteral("EditUDF");
    case 26:
    case 262:
        return QStringLiteral("EditProcedure");
    case 27:
        return QStringLiteral("EditSQLFunction");
    case 28:
        return QStringLiteral("EditView");
    case 59:
        return QStringLiteral("EditGenerator");
    case 64:
        return QStringLiteral("EditDomain");
    case 87:
        return QStringLiteral("EditException");
    case 89:
        return QStringLiteral("EditBlobFilter");
    case 108:
    case 263:
        return QStringLiteral("EditDBTrigger");
    case 140:
        return QStringLiteral("EditPackage");
    case 194:
    case 367:
        return QStringLiteral("EditEmbeddedUser");
    case 396:
        return QStringLiteral("EditCollation");
    case 54:
        return QStringLiteral("ShowRoleManager");
    case 4:
        return QStringLiteral("EditColumn");
    case 5:
    case 125:
        return QStringLiteral("EditIndex");
    case 6:
    case 7:
    case 22:
    case 62:
        return QStringLiteral("EditConstraint");
    case 60:
    case 88:
        return QStringLiteral("EditTrigger");
    default:
        return {};
    }
}

QString NewOpenerName(int32_t kind, int32_t parentKind, bool hasJournal)
{
    switch (kind) {
    case 0:
    case 1:
    case 330:
        return QStringLiteral("CreateDatabaseWizard");
    case 2:
        return QStringLiteral("NewTable");
    case 3:
    case 126:
    case 127:
        return QStringLiteral("NewUDF");
    case 4:
        return parentKind == 2 ? QStringLiteral("NewColumn") : QStringLiteral("NewView");
    case 5:
    case 125:
        return QStringLiteral("NewIndex");
    case 6:
    case 7:
    case 22:
    case 62:
        return QStringLiteral("NewConstraint");
    case 26:
    case 123:
    case 124:
    case 262:
        return QStringLiteral("NewProcedure");
    case 27:
        return QStringLiteral("NewSQLFunction");
    case 28:
        return QStringLiteral("NewView");
    case 54:
        return QStringLiteral("NewRole");
    case 59:
        return QStringLiteral("NewGenerator");
    case 60:
    case 88:
        return QStringLiteral("NewTrigger");
    case 64:
        return QStringLiteral("NewDomain");
    case 87:
        return QStringLiteral("NewException");
    case 89:
        return QStringLiteral("NewBlobFilter");
    case 108:
    case 263:
        return QStringLiteral("NewDBTrigger");
    case 140:
        return QStringLiteral("NewPackage");
    case 144:
        return hasJournal ? QStringLiteral("ShowDatabaseBackupWizard")
                          : QStringLiteral("NewJournal");
    case 194:
    case 367:
        return QStringLiteral("NewEmbeddedUser");
    case 396:
        return QStringLiteral("NewCollation");
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------
// Editing

bool TfmDBExplorer::IsAlive(TMetaDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (!db || !db->GetConnected())
        return false;
    if (LiveCheck)
        return LiveCheck(database);
    TpFIBDatabase* fib = db->GetFIBDatabase();
    if (!fib || !fib->Connected())
        return false;
    try {
        const char items[] = {char(isc_info_ods_version), char(isc_info_end)};
        return !fib->DatabaseInfo(QByteArray(items, int(sizeof items))).isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}

bool TfmDBExplorer::CanEditObject(TExplorerObject* object)
{
    if (!object)
        return false;
    if (object->Database)
        return IsAlive(object->Database);
    return true;
}

bool TfmDBExplorer::CanOpenNodeKind(int32_t kind) const
{
    return HasOpener(EditOpenerName(kind));
}

bool TfmDBExplorer::EditExplorerObject(TExplorerObject* object)
{
    if (!object || !CanEditObject(object))
        return false;
    auto* db = qobject_cast<TIFDatabase*>(object->Database);
    TIFServer* server = GetIFServer();
    if (!db || !server)
        return false;
    const int32_t kind = object->Kind;
    const QString opener = EditOpenerName(kind);
    // Openers of windows not built in this program: nothing opens, the node stays.
    auto open = [&](const QVariantMap& arguments, bool* changed = nullptr) {
        if (!CallOpener(opener, arguments, changed))
            FMissingOpener = true;
        return true;
    };
    FMissingOpener = false;
    const QVariant database = AsVariant(db);
    switch (kind) {
    case 54:
        return open({{QStringLiteral("Database"), database}});
    case 2:
    case 3:
    case 26:
    case 262:
    case 27:
    case 28:
    case 59:
    case 64:
    case 87:
    case 89:
    case 108:
    case 263:
    case 140:
    case 194:
    case 367:
    case 396: {
        const QString full = object->GetFullPath();
        if (!CollectionHolds(server->GetAnyCollection(GetObjectKindGroup(kind), db, false), full,
                             true))
            return false;
        const bool byName = kind == 108 || kind == 263 || kind == 194 || kind == 367;
        return open({{QStringLiteral("Name"), byName ? object->Name : object->GetPath()},
                     {QStringLiteral("Database"), database}});
    }
    default:
        break;
    }

    // Sub-objects are looked up within their table (or view).
    const QByteArray parent = object->GetOwnerCaption().toUtf8();
    const QByteArray name = object->Name.toUtf8();
    const QString table = QString::fromUtf8(parent);
    bool changed = false;
    switch (kind) {
    case 4: {
        TIFFields* fields = db->GetTableFields(parent, false);
        auto* refreshable =
            qobject_cast<TRefreshableMetaCollection*>(static_cast<QObject*>(fields));
        if (refreshable)
            refreshable->CheckRefreshNames();
        if (!fields || !db->FindTableField(parent, name, false))
            return false;
        open({{QStringLiteral("TableName"), table},
              {QStringLiteral("Name"), object->Name},
              {QStringLiteral("Database"), database},
              {QStringLiteral("Flag"), true}},
             &changed);
        if (changed)
            NotifyObjectChanged(table, 1, 4, {}, this, db, {});
        return true;
    }
    case 5:
    case 125: {
        auto* indices = qobject_cast<TRefreshableMetaCollection*>(
            static_cast<QObject*>(db->GetTableIndices(parent, false)));
        if (indices)
            indices->CheckRefreshNames();
        if (!indices || !db->FindTableIndex(parent, name, false))
            return false;
        open({{QStringLiteral("TableName"), table},
              {QStringLiteral("Name"), object->Name},
              {QStringLiteral("Database"), database},
              {QStringLiteral("Flag"), true}},
             &changed);
        if (changed)
            NotifyObjectChanged(table, 1, GetObjectKindGroup(kind), {}, this, db, {});
        return true;
    }
    case 6:
    case 7:
    case 22:
    case 62: {
        auto* constraints = qobject_cast<TRefreshableMetaCollection*>(
            static_cast<QObject*>(db->GetTableConstraints(parent, false)));
        if (constraints)
            constraints->CheckRefreshNames();
        if (!constraints ||
            !db->FindTableConstraint(parent, name, false,
                                     TIFConstraintType(ConstraintTypeOfNode(kind))))
            return false;
        open({{QStringLiteral("Name"), object->GetPath()},
              {QStringLiteral("Database"), database},
              {QStringLiteral("Kind"), GetObjectKindGroup(kind)},
              {QStringLiteral("Flag"), true}},
             &changed);
        if (changed)
            NotifyObjectChanged(table, 1, GetObjectKindGroup(kind), {}, this, db, {});
        return true;
    }
    case 60:
    case 88: {
        TMetaItemsCollection* triggers = db->GetRelationTriggers(parent, false);
        if (auto* refreshable = qobject_cast<TRefreshableMetaCollection*>(triggers))
            refreshable->CheckRefreshNames();
        if (!triggers || !triggers->FindByName(name, -1))
            return false;
        return open({{QStringLiteral("Name"), object->GetPath()},
                     {QStringLiteral("Database"), database}});
    }
    default:
        return false;
    }
}

bool TfmDBExplorer::OpenObjectByName(const QString& name, TMetaDatabase* database)
{
    if (!database)
        database = dmGlobal() ? dmGlobal()->GetCurrentDatabase() : nullptr;
    auto* db = qobject_cast<TIFDatabase*>(database);
    TIFServer* server = GetIFServer();
    if (!db || !server)
        return false;
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString own = dot >= 0 ? name.mid(dot + 1) : name;
    // Tables, views, procedures, functions, packages, roles, triggers, domains,
    // generators, exceptions, external functions, BLOB filters, database triggers,
    // journals, embedded users.
    static const int32_t kinds[] = {2, 28, 26, 27, 140, 54, 60, 64, 59, 87, 3, 89, 108, 144, 194};
    for (const int32_t kind : kinds) {
        TRefreshableMetaCollection* collection =
            server->GetAnyCollection(GetObjectKindGroup(kind), db, false);
        if (!collection)
            continue;
        collection->CheckRefreshNames();
        auto* item = qobject_cast<TMetaObject*>(collection->FindByName(own.toUtf8(), -1));
        if (!item)
            continue;
        std::unique_ptr<TExplorerObject> object = TExplorerObject::Create(item);
        if (!object)
            continue;
        if (!object->Database)
            object->SetDatabase(db);
        EditExplorerObject(object.get());
        return true;
    }
    return false;
}

void TfmDBExplorer::OpenNodeObject(TcxTreeListNode* node)
{
    if (!node)
        return;
    FTypeAhead.clear();
    TExplorerObject* payload = NodePayload(node);
    const int32_t cls = FTree.GetNodeClass(node);
    if (!payload || !(cls == 4 || cls == 6 || cls == 8 || cls == 12))
        return;
    std::unique_ptr<TExplorerObject> object = TExplorerObject::CreateCopy(payload);
    // Without an opener for the kind nothing opens and the node stays.
    if (!CanOpenNodeKind(object->Kind))
        return;
    const QString opener = EditOpenerName(object->Kind);
    if (!object->Database) {
        // A host-level object: the host is that of the nearest host node above.
        TcxTreeListNode* host = node->Parent();
        while (host && !IsHostNodeKind(NodeKind(host)))
            host = host->Parent();
        if (TExplorerObject* hostObject = NodePayload(host))
            CallOpener(opener, {{QStringLiteral("Name"), object->Name},
                                {QStringLiteral("Kind"), object->Kind},
                                {QStringLiteral("HostName"), hostObject->Name},
                                {QStringLiteral("Port"), hostObject->CaptionSuffix},
                                {QStringLiteral("Flag"), hostObject->ParentKind}});
        return;
    }
    const QVariant databaseArgument = AsVariant(object->Database);
    if (IsFavoriteQueryKind(object->Kind)) {
        CallOpener(opener, {{QStringLiteral("Name"), object->Name},
                            {QStringLiteral("Text"), object->SourceText},
                            {QStringLiteral("Database"), databaseArgument}});
        return;
    }
    if (IsScriptKind(object->Kind)) {
        CallOpener(opener, {{QStringLiteral("Name"), object->Name},
                            {QStringLiteral("Database"), databaseArgument},
                            {QStringLiteral("Flag"), true}});
        return;
    }
    if (GetObjectKindGroup(object->Kind) == 31) {
        auto* db = qobject_cast<TIFDatabase*>(object->Database);
        TRefreshableMetaCollection* reports = db ? db->GetObjectCollection(ifobReport) : nullptr;
        if (reports)
            reports->CheckRefreshNames();
        if (reports && reports->FindByName(object->Name.toUtf8(), -1)) {
            CallOpener(opener, {{QStringLiteral("Name"), object->Name},
                                {QStringLiteral("Database"), databaseArgument}});
            return;
        }
    } else if (EditExplorerObject(object.get())) {
        return;
    }
    if (!object->Database->GetConnected()) {
        FChangeTimer.stop();
        return;
    }
    const QString path = object->GetPath();
    TBaseServer* server = GetBaseServer();
    const QString caption = server ? server->GetKindCaption(object->Kind) : QString();
    TManagerDatabase* database = object->Database;
    const int32_t group = GetObjectKindGroup(object->Kind);
    FMainTree->BeginUpdate();
    delete node;
    FMainTree->EndUpdate();
    QString text = Loc("sObjectUnavailable",
                       "%s '%s' is unavailable in the database.\r\nPossibly the object was "
                       "dropped or it's broken or you don't have permissions for it.\r\nPush "
                       "the Refresh button or F5 key to refresh the database tree.");
    for (const QString& part : {caption, path})
        if (const qsizetype at = text.indexOf(QStringLiteral("%s")); at >= 0)
            text.replace(at, 2, part);
    ExplorerDialogs().Information(text);
    if (TfmBaseChild* window = FindObjectWindow(path, group, database, false))
        window->close();
}

// ---------------------------------------------------------------------------------------
// Creating

void TfmDBExplorer::NewObject(TMetaDatabase* database, int32_t kind, int32_t subKind,
                              const QString& parentName, int32_t parentKind)
{
    FMainTree->BeginUpdate();
    struct TEnd {
        TcxTreeList* Tree;
        ~TEnd() { Tree->EndUpdate(); }
    } end{FMainTree};
    const int32_t effective = subKind >= 0 ? subKind : kind;
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (effective == 0 || effective == 1 || effective == 330) {
        CreateDatabase();
        return;
    }
    bool hasJournal = false;
    if (effective == 144 && db)
        if (TRefreshableMetaCollection* journals =
                GetIFServer() ? GetIFServer()->GetAnyCollection(GetObjectKindGroup(144), db, false)
                           : nullptr)
            hasJournal = journals->Count() > 0;
    const QString opener = NewOpenerName(effective, parentKind, hasJournal);
    QVariantMap arguments{{QStringLiteral("Database"), AsVariant(db)}};
    switch (effective) {
    case 4:
        if (parentKind == 2) {
            arguments.insert(QStringLiteral("TableName"), parentName);
            arguments.insert(QStringLiteral("Flag"), true);
        }
        break;
    case 5:
    case 125:
        arguments.insert(QStringLiteral("TableName"), parentName);
        arguments.insert(QStringLiteral("Flag"), true);
        break;
    case 6:
    case 7:
    case 22:
    case 62:
        arguments.insert(QStringLiteral("TableName"), parentName);
        arguments.insert(QStringLiteral("Kind"), GetObjectKindGroup(effective));
        arguments.insert(QStringLiteral("Flag"), true);
        break;
    case 60:
    case 88:
        arguments.insert(QStringLiteral("TableName"), parentName);
        break;
    case 144:
        if (hasJournal)
            arguments.insert(QStringLiteral("Kind"), 2);
        break;
    default:
        break;
    }
    bool created = false;
    if (!CallOpener(opener, arguments, &created))
        return;
    if (effective == 54 && created && db)
        NotifyObjectChanged({}, 33, -1, {}, this, db, {});
}

bool TfmDBExplorer::CanCreateKind(int32_t kind, int32_t parentKind) const
{
    if (kind == 0 || kind == 1 || kind == 330)
        return HasOpener(QStringLiteral("CreateDatabaseWizard"));
    if (kind == 144)
        return HasOpener(QStringLiteral("NewJournal")) ||
               HasOpener(QStringLiteral("ShowDatabaseBackupWizard"));
    return HasOpener(NewOpenerName(kind, parentKind));
}

void TfmDBExplorer::NewObjectAtFocus()
{
    TcxTreeListNode* node = FMainTree->FocusedNode();
    if (!node)
        return;
    const int32_t cls = FTree.GetNodeClass(node);
    if (cls == 9)
        return;
    if (cls <= 2) {
        CreateDatabase();
        return;
    }
    TExplorerObject* object = NodePayload(node);
    TBaseServer* server = GetBaseServer();
    if (!object || !server)
        return;
    int32_t kind = object->Kind < 0 ? NodeKind(node) : object->Kind;
    if (server->IsContainerKind(kind)) {
        const int32_t item = GetObjectKindByImageIndex(kind);
        if (item >= 0)
            kind = item;
    }
    int32_t subKind = -1;
    QString parentName = object->ParentName;
    int32_t parentKind = object->ParentKind;
    if (server->IsSubObjectKind(kind)) {
        subKind = kind;
        kind = object->ParentKind;
        parentName = object->GetOwnerCaption();
    }
    if (object->Database)
        NewObject(object->Database, kind, subKind, parentName, parentKind);
}

void TfmDBExplorer::CreateDatabase()
{
    QVariantMap arguments;
    TcxTreeListNode* node = FMainTree->FocusedNode();
    for (TcxTreeListNode* n = node; n; n = n->Parent())
        if (IsHostNodeKind(NodeKind(n))) {
            if (TExplorerObject* host = NodePayload(n))
                arguments.insert(QStringLiteral("HostName"), host->Name);
            break;
        }
    bool registered = false;
    if (CallOpener(QStringLiteral("CreateDatabaseWizard"), arguments, &registered) && registered)
        RebuildTree();
}

void TfmDBExplorer::ShowObjectProperties(TExplorerObject* object)
{
    if (!object || !object->Database)
        return;
    if (object->Kind == 2)
        CallOpener(QStringLiteral("EditTable"),
                   {{QStringLiteral("Name"), object->GetFullPath()},
                    {QStringLiteral("Database"), AsVariant(object->Database)}});
    else if (object->Kind == pkDatabase)
        CallOpener(QStringLiteral("ShowDatabaseProperties"),
                   {{QStringLiteral("Database"), AsVariant(object->Database)}});
}

} // namespace harlock
