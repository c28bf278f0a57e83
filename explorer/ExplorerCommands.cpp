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
#include "platform/fib/FibErrors.h"
#include "servers/IFObjectPaths.h"
#include "servers/IFServer.h"
#include "shell/BaseChildF.h"
#include "shell/BaseDBDependF.h"
#include "shell/BaseMainF.h"
#include "shell/CommonFunx.h"
#include "shell/frames/ObjectKindImages.h"
#include "widgets/treelist/TreeList.h"

#include <QCoreApplication>
#include <QRegularExpression>

#include <ibase.h>

#include <functional>

namespace harlock {

namespace {

// Looks a name up in a collection; the names are read again first, so that an object
// dropped elsewhere is not taken for present.
bool CollectionHolds(TRefreshableMetaCollection* collection, const QString& name, bool reread)
{
    // A null collection counts as holding nothing, so the result of GetAnyCollection can be passed
    // in unchecked.
    if (!collection)
        return false;
    if (reread)
        collection->RefreshNames();
    return collection->FindByName(name.toUtf8(), -1) != nullptr;
}

} // namespace

// Runs a model read through RunModelWork, with the database's own cancel call as the way to break
// it off. A false result means the read gave no usable answer: the callers here return at once and
// do not look at the flags their work was to set.
bool ReadForOpen(QWidget* waitOn, TIFDatabase* db, const std::function<void()>& work)
{
    constexpr int kWaitDelayMs = 300;
    return RunModelWork(
        db, work,
        [db] {
            // The connection object is fetched when the cancel is asked for, not when the read
            // starts, hence the test for null at this point.
            if (TpFIBDatabase* fib = db->GetFIBDatabase())
                fib->CancelOperation();
        },
        waitOn, kWaitDelayMs);
}

// ---------------------------------------------------------------------------------------
// Openers

bool HasOpener(const QString& name)
{
    // EditOpenerName and NewOpenerName return an empty name for a kind without an opener, which
    // ends here as a plain no.
    return !name.isEmpty() && HasFormCreator(name);
}

// Calls the creator registered under a name with a request of the type that creator expects,
// whatever the caller holds. The caller's request is both input and output: fields the opener sets
// in the common part, such as Changed, are visible to the caller afterwards.
bool CallOpener(const QString& name, TObjectRequest& request)
{
    if (name.isEmpty())
        return false;
    // An opener that takes more than the object gets its own request with the object's part.
    const auto callAs = [&](auto&& typed) {
        // Only the TObjectRequest part is copied in, so the extra fields of the derived request
        // keep their defaults. After the call the same part is copied back; without that
        // EditExplorerObject and NewObject would not see Changed.
        static_cast<TObjectRequest&>(typed) = request;
        const bool called = CallCreator(name, typed);
        request = typed;
        return called;
    };
    // The types are compared exactly, not by inheritance. A request type that is not listed here
    // falls through to the plain call below, so a new derived request needs its own line.
    if (const std::type_info* type = CreatorRequestType(name)) {
        if (*type == typeid(TNewTriggerRequest))
            return callAs(TNewTriggerRequest{});
        if (*type == typeid(TNewConstraintRequest))
            return callAs(TNewConstraintRequest{});
        if (*type == typeid(TFromQueryRequest))
            return callAs(TFromQueryRequest{});
        if (*type == typeid(TDuplicateRequest))
            return callAs(TDuplicateRequest{});
        if (*type == typeid(TDataToolRequest))
            return callAs(TDataToolRequest{});
        if (*type == typeid(TDebugRequest))
            return callAs(TDebugRequest{});
    }
    return CallCreator(name, request);
}

bool OpenScriptFile(const QString& fileName, TMetaDatabase* database, bool matchDatabase)
{
    // A script window has its own request type, filled here directly instead of through
    // CallOpener. OpenNodeObject passes no database and no matching for a host-level script, and
    // the script's database with matching for one that belongs to a database.
    TScriptFileRequest request;
    request.FileName = fileName;
    request.Database = database;
    request.MatchDatabase = matchDatabase;
    return CallCreator(creators::kOpenSQLScriptWindow, request);
}

bool IsFavoriteQueryKind(int32_t kind)
{
    return kind == nkFavoriteQuery || kind == nkStoredFavoriteQuery;
}

bool IsScriptKind(int32_t kind)
{
    return kind == nkLocalScript || kind == nkSharedScript || kind == nkReadOnlySharedScript;
}

namespace {

// The openers of the node kinds: the one that edits a node and the one that creates an
// object of the kind (nullptr: none).
struct TKindOpeners {
    // The row holds addresses of the creators' names, not copies. The strings are read only at
    // lookup, so the table does not depend on them being initialised before it.
    TNodeKind Kind;
    const QString* Edit;
    const QString* New;
};
// Active and inactive kinds share their openers, and a part such as nkInputParameter has no editor
// but creates an object of its owner's kind. A column has no entry for creating because that
// depends on its parent, which NewOpenerName decides before it looks here.
const TKindOpeners kKindOpeners[] = {
    {nkTable, &creators::kEditTable.Name, &creators::kNewTable.Name},
    {nkUDF, &creators::kEditUDF.Name, &creators::kNewUDF.Name},
    {nkFunctionArgument, nullptr, &creators::kNewUDF.Name},
    {nkFunctionResult, nullptr, &creators::kNewUDF.Name},
    {nkProcedure, &creators::kEditProcedure.Name, &creators::kNewProcedure.Name},
    {nkProcedureInactive, &creators::kEditProcedure.Name, &creators::kNewProcedure.Name},
    {nkInputParameter, nullptr, &creators::kNewProcedure.Name},
    {nkOutputParameter, nullptr, &creators::kNewProcedure.Name},
    {nkFunction, &creators::kEditSQLFunction.Name, &creators::kNewSQLFunction.Name},
    {nkView, &creators::kEditView.Name, &creators::kNewView.Name},
    {nkGenerator, &creators::kEditGenerator.Name, &creators::kNewGenerator.Name},
    {nkDomain, &creators::kEditDomain.Name, &creators::kNewDomain.Name},
    {nkException, &creators::kEditException.Name, &creators::kNewException.Name},
    {nkBlobFilter, &creators::kEditBlobFilter.Name, &creators::kNewBlobFilter.Name},
    {nkDBTrigger, &creators::kEditDBTrigger.Name, &creators::kNewDBTrigger.Name},
    {nkDBTriggerInactive, &creators::kEditDBTrigger.Name, &creators::kNewDBTrigger.Name},
    {nkPackage, &creators::kEditPackage.Name, &creators::kNewPackage.Name},
    {nkEmbeddedUser, &creators::kEditEmbeddedUser.Name, &creators::kNewEmbeddedUser.Name},
    {nkEmbeddedUserInactive, &creators::kEditEmbeddedUser.Name, &creators::kNewEmbeddedUser.Name},
    {nkCollation, &creators::kEditCollation.Name, &creators::kNewCollation.Name},
    {nkRole, &creators::kRoleManager.Name, &creators::kNewRole.Name},
    {nkJournal, &creators::kEditJournal.Name, &creators::kNewJournal.Name},
    {nkField, &creators::kEditColumn.Name, nullptr},
    {nkIndex, &creators::kEditIndex.Name, &creators::kNewIndex.Name},
    {nkIndexInactive, &creators::kEditIndex.Name, &creators::kNewIndex.Name},
    {nkPrimaryKey, &creators::kEditConstraint.Name, &creators::kNewConstraint.Name},
    {nkForeignKey, &creators::kEditConstraint.Name, &creators::kNewConstraint.Name},
    {nkUnique, &creators::kEditConstraint.Name, &creators::kNewConstraint.Name},
    {nkCheck, &creators::kEditConstraint.Name, &creators::kNewConstraint.Name},
    {nkTrigger, &creators::kEditTrigger.Name, &creators::kNewTrigger.Name},
    {nkTriggerInactive, &creators::kEditTrigger.Name, &creators::kNewTrigger.Name},
    {nkConnectedDatabase, nullptr, &creators::kCreateDatabase.Name},
    {nkDatabase, nullptr, &creators::kCreateDatabase.Name},
    {nkFailedDatabase, nullptr, &creators::kCreateDatabase.Name},
};

// The backup wizard's kind of backup that archives a database's journal.
constexpr int32_t kArchiveBackup = 2;

// The first row of the kind wins, so a second row for the same kind would have no effect. Null
// means the kind is not in the table, and both callers test for it.
const TKindOpeners* FindKindOpeners(int32_t kind)
{
    for (const TKindOpeners& row : kKindOpeners)
        if (row.Kind == kind)
            return &row;
    return nullptr;
}

} // namespace

// The order matters: OpenObjectByName tries the kinds from first to last, so a name borne by both
// a table and a trigger opens the table. The array is static because the returned span does not
// own its elements.
std::span<const int32_t> NamedObjectKinds()
{
    static const int32_t kinds[] = {nkTable,     nkView,      nkProcedure,   nkFunction,
                                    nkPackage,   nkRole,      nkTrigger,     nkDomain,
                                    nkGenerator, nkException, nkUDF,         nkBlobFilter,
                                    nkDBTrigger, nkJournal,   nkEmbeddedUser};
    return kinds;
}

// Favourite queries, scripts and reports are decided by family before the table is asked; the
// other kinds get their row's editor. An empty result means that no opener exists for the kind.
QString EditOpenerName(int32_t kind)
{
    if (IsFavoriteQueryKind(kind))
        return creators::kOpenFavoriteQuery;
    if (IsScriptKind(kind))
        return creators::kOpenSQLScriptWindow;
    // The test for a negative kind comes first, so that GetObjectKindGroup is not asked about a
    // node without a kind.
    if (kind >= 0 && GetObjectKindGroup(kind) == ogReports)
        return creators::kOpenReportViewer;
    const TKindOpeners* openers = FindKindOpeners(kind);
    return openers && openers->Edit ? *openers->Edit : QString();
}

// Names the creator for a new object. The parent decides for columns: nkField under nkTable gives
// the column creator, while under a view it gives the view creator. For a journal the choice turns
// on whether the database has one already.
QString NewOpenerName(int32_t kind, int32_t parentKind, bool hasJournal)
{
    if (kind == nkField)
        return parentKind == nkTable ? creators::kNewColumn : creators::kNewView;
    if (kind == nkJournal)
        return hasJournal ? creators::kBackupWizard : creators::kNewJournal;
    if (GetObjectKindGroup(kind) == ogReports)
        return creators::kCreateReportWizard;
    const TKindOpeners* openers = FindKindOpeners(kind);
    return openers && openers->New ? *openers->New : QString();
}

// ---------------------------------------------------------------------------------------
// Editing

bool TfmDBExplorer::IsAlive(TMetaDatabase* database)
{
    // The tests run from cheap to costly: the recorded connection state first, then the hook or
    // the server itself. Another database class than TIFDatabase counts as not alive.
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (!db || !db->GetConnected())
        return false;
    // When the hook is set its answer is final, and the connection object is not consulted.
    if (LiveCheck)
        return LiveCheck(database);
    TpFIBDatabase* fib = db->GetFIBDatabase();
    if (!fib || !fib->Connected())
        return false;
    try {
        // The request is two bytes, one item and the end marker. Its content is not examined: a
        // non-empty reply shows that the server answered, and an exception on the way counts as a
        // dead connection.
        const char items[] = {char(isc_info_ods_version), char(isc_info_end)};
        return !fib->DatabaseInfo(QByteArray(items, int(sizeof items))).isEmpty();
    } catch (const std::exception&) {
        return false;
    }
}

// An object without a database has no connection to lose and may be edited; with one, the answer
// is that of IsAlive, which can cost a trip to the server.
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

// Opens the editor of an object after making sure that it still exists. True means the object was
// found and its opener was called, even if no window came of it; false means it was not found or
// could not be read. OpenNodeObject relies on this difference to decide whether to report the
// object as unavailable.
bool TfmDBExplorer::EditExplorerObject(TExplorerObject* object)
{
    if (!object)
        return false;
    auto* db = qobject_cast<TIFDatabase*>(object->Database);
    TIFServer* server = GetIFServer();
    if (!db || !server)
        return false;
    // The live check asks the server too.
    bool alive = false;
    // The flag is set inside the work and read only when ReadForOpen returned true, which is why
    // the two tests stand in this order.
    if (!ReadForOpen(this, db, [&] { alive = CanEditObject(object); }) || !alive)
        return false;
    const int32_t kind = object->Kind;
    const QString opener = EditOpenerName(kind);
    // Openers of windows not built in this program: nothing opens, the node stays.
    auto open = [&](TObjectRequest& request) {
        request.Database = db;
        // A failed call is recorded in the flag and the result stays true, since the object itself
        // does exist.
        if (!CallOpener(opener, request))
            FMissingOpener = true;
        return true;
    };
    // Cleared only once the checks above have passed; a call that returns earlier leaves the flag
    // as the previous one set it.
    FMissingOpener = false;
    TObjectRequest request;
    switch (kind) {
    // These two open on the database alone: no name is put into the request and no lookup is made
    // first.
    case nkRole:
    case nkJournal:
        return open(request);
    case nkTable:
    case nkUDF:
    case nkProcedure:
    case nkProcedureInactive:
    case nkFunction:
    case nkView:
    case nkGenerator:
    case nkDomain:
    case nkException:
    case nkBlobFilter:
    case nkDBTrigger:
    case nkDBTriggerInactive:
    case nkPackage:
    case nkEmbeddedUser:
    case nkEmbeddedUserInactive:
    case nkCollation: {
        // The lookup takes the full path and forces the names to be read again, so an object
        // dropped by another connection is noticed here and the call answers false.
        const QString full = object->GetFullPath();
        bool holds = false;
        const auto look = [&] {
            holds = CollectionHolds(server->GetAnyCollection(GetObjectKindGroup(kind), db, false),
                                    full, true);
        };
        if (!ReadForOpen(this, db, look) || !holds)
            return false;
        // Database triggers and embedded users are handed over by bare name, the other kinds of
        // this group by path. The lookup above uses the full path for both.
        const bool byName = kind == nkDBTrigger || kind == nkDBTriggerInactive ||
                            kind == nkEmbeddedUser || kind == nkEmbeddedUserInactive;
        request.Name = byName ? object->Name : object->GetPath();
        return open(request);
    }
    default:
        break;
    }

    // Sub-objects are looked up within their table (or view).
    const QByteArray parent = object->GetOwnerCaption().toUtf8();
    const QByteArray name = object->Name.toUtf8();
    // The owner's caption serves twice: as UTF-8 bytes for the model lookups and as text for the
    // requests and change notices.
    const QString table = QString::fromUtf8(parent);
    // A column or an index opens when its table's list holds it.
    auto openInTable = [&](const std::function<QObject*()>& listOf,
                           const std::function<bool()>& holds) {
        bool found = false;
        const auto look = [&] {
            // The list is fetched and its names refreshed before holds is called, so the search
            // runs on current names. A null list leaves found false and holds is not called at
            // all.
            QObject* list = listOf();
            if (auto* refreshable = qobject_cast<TRefreshableMetaCollection*>(list))
                refreshable->CheckRefreshNames();
            found = list && holds();
        };
        if (!ReadForOpen(this, db, look) || !found)
            return false;
        request.TableName = table;
        request.Name = object->Name;
        request.Standalone = true;
        open(request);
        // The notice names the table, not the column or index, because it is the table's
        // definition that changed. The flag comes back through the copy that CallOpener makes of
        // the request.
        if (request.Changed)
            NotifyObjectChanged(table, 1, GetObjectKindGroup(kind), {}, this, db, {});
        // The result of the opener is not passed on: the object was found, and that is what true
        // stands for.
        return true;
    };
    switch (kind) {
    case nkField:
        return openInTable([&] { return static_cast<QObject*>(db->GetTableFields(parent, false)); },
                           [&] { return db->FindTableField(parent, name, false) != nullptr; });
    case nkIndex:
    case nkIndexInactive:
        return openInTable(
            [&] { return static_cast<QObject*>(db->GetTableIndices(parent, false)); },
            [&] { return db->FindTableIndex(parent, name, false) != nullptr; });
    case nkPrimaryKey:
    case nkForeignKey:
    case nkUnique:
    case nkCheck: {
        bool found = false;
        const auto look = [&] {
            auto* constraints = qobject_cast<TRefreshableMetaCollection*>(
                static_cast<QObject*>(db->GetTableConstraints(parent, false)));
            // Without a list of constraints found stays false, and the object is treated like one
            // that has gone.
            if (!constraints)
                return;
            constraints->CheckRefreshNames();
            // The node kind is turned into a constraint type, so that the lookup goes by type as
            // well as by name and table.
            const auto type = TIFConstraintType(ConstraintTypeOfNode(kind));
            found = db->FindTableConstraint(parent, name, false, type) != nullptr;
        };
        if (!ReadForOpen(this, db, look) || !found)
            return false;
        // Unlike a column or an index, a constraint is passed by its path with its object group in
        // Kind, and TableName stays empty.
        request.Name = object->GetPath();
        request.Kind = GetObjectKindGroup(kind);
        request.Standalone = true;
        open(request);
        if (request.Changed)
            NotifyObjectChanged(table, 1, GetObjectKindGroup(kind), {}, this, db, {});
        return true;
    }
    case nkTrigger:
    case nkTriggerInactive: {
        bool found = false;
        const auto look = [&] {
            TMetaItemsCollection* triggers = db->GetRelationTriggers(parent, false);
            if (auto* refreshable = qobject_cast<TRefreshableMetaCollection*>(triggers))
                refreshable->CheckRefreshNames();
            found = triggers && triggers->FindByName(name, -1);
        };
        if (!ReadForOpen(this, db, look) || !found)
            return false;
        // The trigger goes by path without a table name, and no change notice is sent from here
        // when its editor returns.
        request.Name = object->GetPath();
        return open(request);
    }
    // Kinds with no branch above, for instance nkInputParameter, have no editor and end here.
    default:
        return false;
    }
}

// Finds an object by name among the kinds of NamedObjectKinds and opens its editor. True says that
// the name was found and handed to EditExplorerObject, not that a window appeared, as that
// method's result is not used.
bool TfmDBExplorer::OpenObjectByName(const QString& name, TMetaDatabase* database)
{
    if (!database)
        database = dmGlobal() ? dmGlobal()->GetCurrentDatabase() : nullptr;
    auto* db = qobject_cast<TIFDatabase*>(database);
    TIFServer* server = GetIFServer();
    if (!db || !server)
        return false;
    // Only what follows the first dot is searched for: "A.B" looks for "B", and "A.B.C" for "B.C".
    // The part before the dot takes no part in the search.
    const qsizetype dot = name.indexOf(QLatin1Char('.'));
    const QString own = dot >= 0 ? name.mid(dot + 1) : name;
    // The kinds' names are read in one worker, up to the first kind that holds the name.
    const std::span<const int32_t> kinds = NamedObjectKinds();
    // The position is kept outside the worker so that a further round goes on where the last one
    // stopped.
    size_t next = 0;
    while (next < kinds.size()) {
        TMetaObject* item = nullptr;
        const auto look = [&] {
            // The step to the next kind is taken even after a hit, before the condition ends the
            // loop. A hit at position 2 therefore leaves next at 3, and a retry does not meet the
            // same item again.
            for (; next < kinds.size() && !item; ++next) {
                TRefreshableMetaCollection* collection =
                    server->GetAnyCollection(GetObjectKindGroup(kinds[next]), db, false);
                if (!collection)
                    continue;
                collection->CheckRefreshNames();
                item = qobject_cast<TMetaObject*>(collection->FindByName(own.toUtf8(), -1));
            }
        };
        // No item means that the remaining kinds were all tried without a hit, or that the read
        // failed; either way the search is over.
        if (!ReadForOpen(this, db, look) || !item)
            return false;
        std::unique_ptr<TExplorerObject> object = TExplorerObject::Create(item);
        if (!object)
            continue;
        // EditExplorerObject refuses an object without a database, so one that came without gets
        // the database that was searched.
        if (!object->Database)
            object->SetDatabase(db);
        EditExplorerObject(object.get());
        return true;
    }
    // Reached when the last kinds held the name but Create gave no object for the item.
    return false;
}

// Opens whatever a tree node stands for. Host-level objects, favourite queries and scripts go
// straight to their openers; reports and the other objects are looked up first. When that lookup
// fails, the end of the method works out whether the connection or the object is to blame.
void TfmDBExplorer::OpenNodeObject(TcxTreeListNode* node)
{
    if (!node)
        return;
    FTypeAhead.clear();
    TExplorerObject* payload = NodePayload(node);
    const int32_t cls = FTree.GetNodeClass(node);
    if (!payload || !(cls == ncObject || cls == ncSubObject || cls == ncProject))
        return;
    // The copy belongs to this call, so name, kind and database stay readable whatever happens to
    // the node's payload during the reads and the openers.
    std::unique_ptr<TExplorerObject> object = TExplorerObject::CreateCopy(payload);
    // Without an opener for the kind nothing opens and the node stays.
    if (!CanOpenNodeKind(object->Kind))
        return;
    const QString opener = EditOpenerName(object->Kind);
    TObjectRequest request;
    request.Name = object->Name;
    request.Kind = object->Kind;
    request.Database = object->Database;
    if (!object->Database) {
        // A host-level object: the host is that of the nearest host node above.
        TcxTreeListNode* host = node->Parent();
        // The walk starts at the parent, so the node itself is not considered. If no host with a
        // payload turns up, nothing opens.
        while (host && !IsHostNodeKind(NodeKind(host)))
            host = host->Parent();
        TExplorerObject* hostObject = NodePayload(host);
        if (hostObject && IsScriptKind(object->Kind)) {
            OpenScriptFile(object->Name, nullptr, false);
        } else if (hostObject) {
            request.HostName = hostObject->Name;
            request.Port = hostObject->CaptionSuffix;
            request.HostKind = hostObject->ParentKind;
            CallOpener(opener, request);
        }
        return;
    }
    if (IsFavoriteQueryKind(object->Kind)) {
        // Kind and folder path link the tab to the favourite, so that it follows renames,
        // moves and deletes, and the tab the SQL editor made of it is found again.
        request.Text = object->SourceText;
        request.Path = object->ParentName;
        CallOpener(opener, request);
        return;
    }
    if (IsScriptKind(object->Kind)) {
        OpenScriptFile(object->Name, object->Database, true);
        return;
    }
    // A lost connection says so; the object is not taken for gone, its node stays.
    auto* ifDatabase = qobject_cast<TIFDatabase*>(object->Database);
    const auto lostConnection = [&] {
        FChangeTimer.stop();
        QString text = Loc("sObjectNotOpened", "%s.\r\n'%s' was not opened.");
        // Each pass replaces the first "%s" still in the text: the connection message goes into
        // the first, the object's path into the second. A translation with fewer placeholders just
        // loses the part, since a missing one is skipped.
        for (const QString& part : {ConnectionLostText(), object->GetPath()})
            if (const qsizetype at = text.indexOf(QStringLiteral("%s")); at >= 0)
                text.replace(at, 2, part);
        ExplorerDialogs().Error(text);
    };
    try {
        if (GetObjectKindGroup(object->Kind) == ogReports) {
            TRefreshableMetaCollection* reports =
                ifDatabase ? ifDatabase->GetObjectCollection(ifobReport) : nullptr;
            bool found = false;
            // A kind outside the range of report kinds is searched with -1 in place of a storage
            // kind, and the same value is passed on to the viewer.
            const int32_t storageKind =
                object->Kind >= nkDatabaseReport && object->Kind <= nkFileReport ? object->Kind : -1;
            const auto look = [&] {
                reports->CheckRefreshNames();
                found = reports->FindByName(object->Name.toUtf8(), storageKind) != nullptr;
            };
            // Without a collection the read is skipped and found stays false, which leads to the
            // checks at the end instead of into the null pointer used by the work.
            if (reports && !ReadForOpen(this, ifDatabase, look))
                return;
            if (found) {
                // Rows and files may share a name: the storage kind tells them apart.
                request.Kind = storageKind;
                CallOpener(opener, request);
                return;
            }
        } else if (EditExplorerObject(object.get())) {
            return;
        }
    } catch (const std::exception& error) {
        // Either sign is enough, the exception itself or the state of the database. An exception
        // with neither is not about the connection and goes on to the caller.
        if (!IsConnectionLostError(error) && !(ifDatabase && ifDatabase->IsConnectionLost()))
            throw;
        lostConnection();
        return;
    }
    // From here on the object was not opened, and the causes are told apart in order: a closed
    // database ends quietly, a lost connection shows its message, and only with both ruled out is
    // the object reported as unavailable.
    if (!object->Database->GetConnected()) {
        FChangeTimer.stop();
        return;
    }
    if (ifDatabase && ifDatabase->IsConnectionLost()) {
        lostConnection();
        return;
    }
    ReportObjectUnavailable(node);
}

// ---------------------------------------------------------------------------------------
// Creating

void TfmDBExplorer::NewObject(TMetaDatabase* database, int32_t kind, int32_t subKind,
                              const QString& parentName, int32_t parentKind)
{
    // The guard below calls EndUpdate in its destructor, so the update is closed on each early
    // return and also when an opener throws.
    FMainTree->BeginUpdate();
    struct TEnd {
        TcxTreeList* Tree;
        ~TEnd() { Tree->EndUpdate(); }
    } end{FMainTree};
    // A sub-kind that is not negative wins: kind nkTable with sub-kind nkIndex creates an index.
    // From here on only the effective kind counts.
    const int32_t effective = subKind >= 0 ? subKind : kind;
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (effective == nkConnectedDatabase || effective == nkDatabase ||
        effective == nkFailedDatabase) {
        CreateDatabase();
        return;
    }
    // Without a database, a server or a collection the answer stays false, and the creator for a
    // new journal is chosen.
    bool hasJournal = false;
    if (effective == nkJournal && db)
        if (TRefreshableMetaCollection* journals =
                GetIFServer()
                    ? GetIFServer()->GetAnyCollection(GetObjectKindGroup(nkJournal), db, false)
                    : nullptr)
            hasJournal = journals->Count() > 0;
    const QString opener = NewOpenerName(effective, parentKind, hasJournal);
    TObjectRequest request;
    request.Database = db;
    switch (effective) {
    case nkField:
        // A column under another parent, such as a view, gets no table name, because NewOpenerName
        // has picked the view creator for it.
        if (parentKind == nkTable) {
            request.TableName = parentName;
            request.Standalone = true;
        }
        break;
    case nkIndex:
    case nkIndexInactive:
        request.TableName = parentName;
        request.Standalone = true;
        break;
    case nkPrimaryKey:
    case nkForeignKey:
    case nkUnique:
    case nkCheck:
        request.TableName = parentName;
        request.Kind = GetObjectKindGroup(effective);
        request.Standalone = true;
        break;
    case nkTrigger:
    case nkTriggerInactive:
        // A trigger gets the table's name but is not marked as standalone, unlike the indexes and
        // constraints above.
        request.TableName = parentName;
        break;
    case nkJournal:
        // With a journal the backup wizard opens on an archive backup.
        if (hasJournal)
            request.Kind = kArchiveBackup;
        break;
    default:
        break;
    }
    // An empty opener name, from a kind that cannot be created, also ends here.
    if (!CallOpener(opener, request))
        return;
    const bool created = request.Changed;
    // Of the kinds handled here only a new role is announced, and only if its creator reported a
    // change.
    if (effective == nkRole && created && db)
        NotifyObjectChanged({}, 33, -1, {}, this, db, {});
}

bool TfmDBExplorer::CanCreateKind(int32_t kind, int32_t parentKind) const
{
    if (kind == nkConnectedDatabase || kind == nkDatabase || kind == nkFailedDatabase)
        return HasOpener(creators::kCreateDatabase);
    // Which of the two openers applies depends on whether the database has a journal. That is not
    // looked up here, so either of them is enough.
    if (kind == nkJournal)
        return HasOpener(creators::kNewJournal) || HasOpener(creators::kBackupWizard);
    return HasOpener(NewOpenerName(kind, parentKind));
}

// Works out from the focused node what kind to create and under which parent, then leaves the rest
// to NewObject.
void TfmDBExplorer::NewObjectAtFocus()
{
    TcxTreeListNode* node = FMainTree->FocusedNode();
    if (!node)
        return;
    const int32_t cls = FTree.GetNodeClass(node);
    if (cls == ncUserFolder)
        return;
    // Relies on the numeric order of the node classes: each class up to and including ncDatabase
    // leads to creating a database.
    if (cls <= ncDatabase) {
        CreateDatabase();
        return;
    }
    TExplorerObject* object = NodePayload(node);
    TBaseServer* server = GetBaseServer();
    if (!object || !server)
        return;
    // A payload with a negative kind says nothing about itself, so the node's own kind is used.
    int32_t kind = object->Kind < 0 ? NodeKind(node) : object->Kind;
    // On a container the kind of its items is meant. If the mapping gives a negative value, the
    // container's kind is kept.
    if (server->IsContainerKind(kind)) {
        const int32_t item = GetObjectKindByImageIndex(kind);
        if (item >= 0)
            kind = item;
    }
    int32_t subKind = -1;
    QString parentName = object->ParentName;
    int32_t parentKind = object->ParentKind;
    // On a sub-object the roles are shifted: its kind becomes the sub-kind and its parent's kind
    // the main one. For an index whose parent kind is nkTable, NewObject gets nkTable with
    // sub-kind nkIndex and the table's caption as parent name.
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
    TObjectRequest request;
    request.Owner = window();
    // The search for the host begins at the focused node itself and stops at the nearest host.
    // Without one the host name stays empty and the creator is called all the same.
    TcxTreeListNode* node = FMainTree->FocusedNode();
    for (TcxTreeListNode* n = node; n; n = n->Parent())
        if (IsHostNodeKind(NodeKind(n))) {
            if (TExplorerObject* host = NodePayload(n))
                request.HostName = host->Name;
            break;
        }
    // The tree is rebuilt only when the creator reports a change, so a cancelled dialog leaves it
    // alone.
    if (CallCreator(creators::kCreateDatabase, request) && request.Changed)
        RebuildTree();
}

// Only tables and databases do anything here; other kinds pass through both tests without effect.
void TfmDBExplorer::ShowObjectProperties(TExplorerObject* object)
{
    if (!object || !object->Database)
        return;
    if (object->Kind == nkTable) {
        TObjectRequest request;
        // The table's editor serves as its properties window and is called directly, without the
        // lookup that EditExplorerObject makes.
        request.Name = object->GetFullPath();
        request.Database = object->Database;
        CallCreator(creators::kEditTable, request);
    }
    if (object->Kind == pkDatabase) {
        TObjectRequest request = DatabaseRequest(window(), object->Database);
        RunCreator(creators::kDatabaseProperties, request);
    }
}

} // namespace harlock
