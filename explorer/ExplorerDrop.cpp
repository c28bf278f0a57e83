// Dropping objects from the explorer: the confirmation, the model's drop statements run on
// the database's attachment, the dropped items leaving their collections and their nodes
// leaving the tree, and the error of the first statement that failed.

#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerOpeners.h"
#include "explorer/ExplorerRules.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBEntityController.h"
#include "metamodel/servers/ModelUse.h"
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBMetaItems.h"
#include "ibmodel/IBTables.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "metamodel/core/RefreshableCollection.h"
#include "platform/fib/FibDatabase.h"
#include "platform/Thread.h"
#include "servers/IFObjectPaths.h"
#include "servers/IFServer.h"
#include "shell/CommonFunx.h"
#include "shell/BaseChildF.h"
#include "shell/frames/ObjectKindImages.h"
#include "widgets/treelist/TreeList.h"

#include <QPointer>

#include <mutex>

namespace harlock {

namespace {

// DropObjectsDirectly uses this to tell parts of a table from objects of their own: a part is
// announced as a change of its table and has no window to look for. The model path asks the
// server's own IsSubObjectKind instead.
bool IsSubObjectKind(int32_t kind)
{
    switch (kind) {
    case nkField:
    case nkIndex:
    case nkIndexInactive:
    case nkPrimaryKey:
    case nkForeignKey:
    case nkUnique:
    case nkCheck:
        return true;
    default:
        return false;
    }
}

// Active and inactive triggers have separate node kinds, so lookups and refreshes that concern
// triggers test for both here.
bool IsTriggerKind(int32_t kind)
{
    return kind == nkTrigger || kind == nkTriggerInactive;
}

} // namespace

// A negative kind in the payload means it carries none, and the kind of the tree node stands in. A
// node without a payload gives -1.
int32_t NodeObjectKind(const TcxTreeListNode* node)
{
    TExplorerObject* payload = NodePayload(node);
    if (!payload)
        return -1;
    return payload->Kind < 0 ? NodeKind(node) : payload->Kind;
}

// The caller owns the copy, which stays valid after the node is deleted; both drop paths rely on
// that when they notify and refresh afterwards. The kind is resolved here because the node it may
// come from will be gone by then. Null for a node without a payload.
std::unique_ptr<TExplorerObject> CopyNodeObject(const TcxTreeListNode* node)
{
    TExplorerObject* payload = NodePayload(node);
    if (!payload)
        return {};
    std::unique_ptr<TExplorerObject> copy = TExplorerObject::CreateCopy(payload);
    copy->Kind = NodeObjectKind(node);
    return copy;
}

// Cuts the text at semicolons outside quotes and leaves out the semicolons and blank pieces. For
// example DROP INDEX "A;B"; DROP TABLE T; gives two statements, DROP INDEX "A;B" and DROP TABLE T,
// because the first semicolon belongs to a quoted name.
QStringList SplitDropStatements(const QString& text)
{
    QStringList statements;
    QString current;
    // Null outside quotes, otherwise the character that opened them, so an apostrophe inside a
    // double-quoted name does not end it.
    QChar quote;
    for (const QChar c : text) {
        if (!quote.isNull()) {
            current += c;
            // A doubled quote, as in 'it''s', closes here and opens again on the next character,
            // so the literal still stays in one piece.
            if (c == quote)
                quote = QChar();
            continue;
        }
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            current += c;
        } else if (c == QLatin1Char(';')) {
            if (const QString statement = current.trimmed(); !statement.isEmpty())
                statements << statement;
            current.clear();
        } else {
            current += c;
        }
    }
    // The last statement needs no closing semicolon; whatever is left over counts if it is not
    // blank.
    if (const QString statement = current.trimmed(); !statement.isEmpty())
        statements << statement;
    return statements;
}

// Picks the lookup by kind: fields, indices and constraints are searched within their owner table,
// triggers first among those of their relation, and other kinds in the server's collection for the
// kind's group. Null when the object has no database of the expected class, no server exists or
// nothing matches.
TMetaObject* FindExplorerMetaObject(TExplorerObject* object)
{
    auto* db = object ? qobject_cast<TIFDatabase*>(object->Database) : nullptr;
    TIFServer* server = GetIFServer();
    if (!db || !server)
        return nullptr;
    const int32_t kind = object->Kind;
    const QByteArray parent = object->GetOwnerCaption().toUtf8();
    const QByteArray name = object->Name.toUtf8();
    if (kind == nkField)
        return db->FindTableField(parent, name, false);
    if (kind == nkIndex || kind == nkIndexInactive)
        return db->FindTableIndex(parent, name, false);
    if (kind == nkPrimaryKey || kind == nkForeignKey || kind == nkUnique || kind == nkCheck)
        return db->FindTableConstraint(parent, name, false,
                                       TIFConstraintType(ConstraintTypeOfNode(kind)));
    // A trigger not found under its relation is not given up: the search goes on in the general
    // collection below, where a trigger without an owner name goes straight away.
    if (IsTriggerKind(kind) && !parent.isEmpty())
        if (TMetaItemsCollection* triggers = db->GetRelationTriggers(parent, false))
            if (auto* item = qobject_cast<TMetaObject*>(triggers->FindByName(name, -1)))
                return item;
    TRefreshableMetaCollection* collection =
        server->GetAnyCollection(GetObjectKindGroup(kind), db, false);
    if (!collection)
        return nullptr;
    // The names are brought up to date here just off the main thread. On the main thread that read
    // would block the window, so ReadExplorerMetaObject runs it through ReadForOpen and then calls
    // this function from inside the worker.
    if (!IsMainThread())
        collection->CheckRefreshNames();
    return qobject_cast<TMetaObject*>(collection->FindByName(object->GetFullPath().toUtf8(), -1));
}

// Finds the object like FindExplorerMetaObject, but lets a names read that is due happen in a
// worker. Null has two meanings, not found and cancelled, and the optional flag tells them apart;
// callers stop silently on a cancel and report a missing object. Errors of the read may reach the
// caller, so both drop paths catch them.
TMetaObject* ReadExplorerMetaObject(QWidget* waitOn, TExplorerObject* object, bool* cancelled)
{
    if (cancelled)
        *cancelled = false;
    auto* db = object ? qobject_cast<TIFDatabase*>(object->Database) : nullptr;
    TIFServer* server = GetIFServer();
    // Without a connection there is nothing to read from, and off the main thread the plain lookup
    // refreshes the names itself, so these cases need no worker.
    if (!db || !server || !IsMainThread() || !db->GetConnected())
        return FindExplorerMetaObject(object);
    TRefreshableMetaCollection* collection = server->GetAnyCollection(GetObjectKindGroup(object->Kind), db, false);
    if (!collection || !collection->NamesReadDue())
        return FindExplorerMetaObject(object);
    TMetaObject* item = nullptr;
    // The lookup runs in the same worker call, after the refresh, so that it sees the names just
    // read.
    if (!ReadForOpen(waitOn, db, [&] {
            collection->CheckRefreshNames();
            item = FindExplorerMetaObject(object);
        })) {
        if (cancelled)
            *cancelled = true;
        return nullptr;
    }
    return item;
}

// Empty when the object is not found, since the casts of a null item all fail; DropObjectsDirectly
// takes an empty text as a reason to refuse the drop. The text may hold several statements, which
// SplitDropStatements separates.
QString ExplorerDropText(TExplorerObject* object)
{
    TMetaObject* item = FindExplorerMetaObject(object);
    QString text;
    if (auto* field = qobject_cast<TIFField*>(item))
        text = field->GetDropSQL();
    else if (auto* index = qobject_cast<TIFIndex*>(item))
        text = index->GetDropSQL();
    else if (auto* constraint = qobject_cast<TIFConstraint*>(item))
        text = constraint->GetDropSQL();
    else if (auto* metaItem = qobject_cast<TIFMetaItem*>(item))
        metaItem->GetDropSQLFor({}, text);
    return text;
}

// Returns how many objects were dropped. One node without a payload or from another database
// refuses the whole list with 0, before anything has been changed.
int TfmDBExplorer::DropObjects(const QList<TcxTreeListNode*>& nodes)
{
    // Objects of different databases are never dropped together.
    TExplorerObject* first = nodes.isEmpty() ? nullptr : NodePayload(nodes.first());
    for (TcxTreeListNode* node : nodes) {
        TExplorerObject* payload = NodePayload(node);
        if (!first || !payload || payload->Database != first->Database)
            return 0;
    }
    // With a compile executor installed the model applies its own pending changes; otherwise the
    // statements go straight to the attachment, object by object.
    if (CompileExecutorHook())
        return DropObjectsThroughModel(nodes);
    return DropObjectsDirectly(nodes);
}

// Expects a non-empty list whose first node has a payload, as DropFocused passes it. The work goes
// in stages: find the items, mark and apply the drops under the model lock, then update windows
// and tree. The tree is touched only after the changes went through, so a failed run leaves the
// nodes in place and returns 0.
int TfmDBExplorer::DropObjectsThroughModel(const QList<TcxTreeListNode*>& nodes)
{
    auto* db = qobject_cast<TIFDatabase*>(NodePayload(nodes.first())->Database);
    TBaseServer* server = GetBaseServer();
    if (!db || !db->GetConnected() || !server)
        return 0;
    // What the tree stage needs for one marked drop. Node is valid until it is deleted there; the
    // copied Object serves the steps after that.
    struct TDropped {
        TcxTreeListNode* Node;
        std::unique_ptr<TExplorerObject> Object;
        bool Sub;
    };
    std::vector<TDropped> dropped;
    // Applying changes or rereading names can destroy model objects, so collections and owners are
    // held by guarded pointers and tested before use.
    QList<QPointer<TMetaCollection>> touched;
    QList<QPointer<TMetaObject>> owners;
    // After a failed run the touched collections read their names again, in a worker.
    auto reload = [&] {
        ReadForOpen(this, db, [&] {
            for (const QPointer<TMetaCollection>& collection : touched)
                if (collection) {
                    // An error in one collection is swallowed so that the remaining ones are still
                    // read again.
                    try {
                        collection->RefreshNames();
                    } catch (const std::exception&) {
                    }
                }
        });
    };
    // Where the focus goes: the node after the first dropped one; a sub-object folder is
    // found again below its owner, whose folders are rebuilt.
    TcxTreeListNode* focus = nullptr;
    // The nearest sibling that is not being dropped itself is taken, following ones first, then
    // preceding ones, then the parent. With siblings A, B, C and D, dropping B and C leads to D,
    // while dropping C and D leads to B.
    for (TcxTreeListNode* next = nodes.first()->GetNextSibling(); next && !focus; next = next->GetNextSibling())
        if (!nodes.contains(next))
            focus = next;
    for (TcxTreeListNode* previous = nodes.first()->GetPrevSibling(); previous && !focus;
         previous = previous->GetPrevSibling())
        if (!nodes.contains(previous))
            focus = previous;
    if (!focus)
        focus = nodes.first()->Parent();
    int32_t focusFolderKind = -1;
    if (focus && FTree.GetNodeCategory(focus) == 7 && focus->Parent()) {
        focusFolderKind = NodeKind(focus);
        focus = focus->Parent();
    }
    // Sub-object folders are rebuilt below: the node is found again by its path.
    const TNodePath focusPath = focus ? FTree.BuildNodePath(focus, false) : TNodePath();
    // The objects are found first: a names read that is due waits in a worker.
    std::vector<std::pair<std::unique_ptr<TExplorerObject>, QPointer<TMetaObject>>> found;
    // Runs before anything is marked, so a cancel or a read error can leave without undoing
    // changes. The entries keep the order of the nodes, and the marking loop below pairs them by
    // index.
    try {
        for (TcxTreeListNode* node : nodes) {
            std::unique_ptr<TExplorerObject> object = CopyNodeObject(node);
            bool cancelled = false;
            TMetaObject* item = ReadExplorerMetaObject(this, object.get(), &cancelled);
            if (cancelled)
                return 0;
            found.emplace_back(std::move(object), item);
        }
    } catch (const std::exception& error) {
        ExplorerDialogs().Error(QString::fromUtf8(error.what()));
        UpdateActions();
        return 0;
    }
    QString failure;
    bool failed = false;
    {
        // Held from the first mark to the last applied change. The block ends before the failure
        // handling, so the lock is released by the time reload starts its worker.
        const std::lock_guard<std::recursive_mutex> model(ModelLock(db));
        try {
            for (qsizetype at = 0; at < nodes.size(); ++at) {
                TcxTreeListNode* node = nodes[at];
                std::unique_ptr<TExplorerObject> object = std::move(found[size_t(at)].first);
                TMetaObject* item = found[size_t(at)].second;
                TMetaCollection* collection = item ? item->GetCollection() : nullptr;
                // An object the model no longer knows, or one without a collection, is passed over
                // and does not count as dropped.
                if (!collection)
                    continue;
                const bool sub = server->IsSubObjectKind(object->Kind);
                // An open window of the object has to close before the drop is marked. If it
                // refuses, that object is left out and the others go on.
                if (!sub)
                    if (TfmBaseChild* window =
                            FindObjectWindow(object->GetPath(), GetObjectKindGroup(object->Kind), db, false))
                        if (!window->close())
                            continue;
                TMetaObject* owner = item->GetOwnerObject();
                // Owners below the database hold pending changes of their own, which the
                // database's ApplyChanges call does not stand in for here. Several fields of one
                // table enter it once.
                if (owner && owner != db && !owners.contains(owner))
                    owners << owner;
                if (!touched.contains(collection))
                    touched << collection;
                // A table's sub-object waits among the table's pending statements.
                if (auto* table = qobject_cast<TIFTable*>(collection->GetOwner())) {
                    table->DropSubObject(item);
                } else {
                    collection->DeleteItem(collection->IndexOfObject(item), true);
                }
                dropped.push_back({node, std::move(object), sub});
            }
            // Nothing was marked, so there is nothing to apply, reload or announce.
            if (dropped.empty())
                return 0;
            // The marked drops run together: the database's and each owner's changes.
            if (db->IsModified())
                db->ApplyChanges();
            for (const QPointer<TMetaObject>& owner : owners)
                if (owner && owner->IsModified())
                    owner->ApplyChanges();
        } catch (const ETransactionRollback&) {
            // A rollback ends the run as a failure with no message, so the names are reloaded but
            // no error box appears.
            failed = true;
        } catch (const std::exception& error) {
            failed = true;
            failure = QString::fromUtf8(error.what());
        }
    }
    if (failed) {
        reload();
        if (!failure.isEmpty())
            ExplorerDialogs().Error(failure);
        UpdateActions();
        return 0;
    }

    // The tree and the other windows follow: one change per owner of dropped sub-objects,
    // one for the top-level objects.
    QStringList ownerKeys;
    // The single message for top-level objects carries the path and kind group of the first one in
    // the list.
    bool notified = false;
    FMainTree->BeginUpdate();
    for (TDropped& entry : dropped) {
        TExplorerObject& object = *entry.Object;
        if (entry.Sub) {
            const QString owner = object.GetOwnerCaption();
            // Owner name and parent kind together identify the owner: name T with parent kind 5
            // gives T5. Three dropped fields of that owner share the key and lead to one broadcast
            // here and one node refresh below.
            const QString key = owner + QString::number(object.ParentKind);
            if (!ownerKeys.contains(key)) {
                ownerKeys << key;
                BroadcastObjectChanged(owner, GetObjectKindGroup(object.ParentKind),
                                       GetObjectKindGroup(object.Kind), {}, this, db, {});
            }
        } else if (!notified) {
            notified = true;
            BroadcastObjectChanged(object.GetPath(), GetObjectKindGroup(object.Kind), -1, {}, this,
                                   db, {});
        }
        // The node must not be used from here on; the loops that follow work with the copied
        // object alone.
        FMirror.DeleteNodeEverywhere(entry.Node, true);
    }
    // Their copies in the favourite objects go too.
    for (const TDropped& entry : dropped)
        if (!entry.Sub)
            RemoveFavoriteCopies(db, entry.Object->Name, entry.Object->Kind);
    FMainTree->EndUpdate();
    // Comes after the deletions because refreshing an owner rebuilds its folders, and nodes still
    // waiting to be deleted could be among them. The first entry with the key supplies the owner's
    // name and kind.
    for (const QString& key : ownerKeys)
        for (const TDropped& entry : dropped)
            if (entry.Sub && entry.Object->GetOwnerCaption() + QString::number(entry.Object->ParentKind) == key) {
                RefreshObjectNode(entry.Object->GetOwnerCaption(),
                                  GetObjectKindGroup(entry.Object->ParentKind), db);
                break;
            }
    // A table's or view's triggers leave with it.
    for (const TDropped& entry : dropped)
        if (entry.Object->Kind == nkTable || entry.Object->Kind == nkView) {
            RefreshKindFolder(GetObjectKindGroup(nkTrigger), db, true, true);
            break;
        }
    // The refreshes above may have replaced the node found at the start, so its pointer is
    // discarded and the saved path is resolved again.
    focus = nullptr;
    if (!focusPath.isEmpty()) {
        bool loadingNeeded = false;
        focus = FTree.NavigateToPath(focusPath, false, loadingNeeded);
        // A node with a different path is not the one wanted, and the selection is then left as it
        // is.
        if (focus && FTree.BuildNodePath(focus, false) != focusPath)
            focus = nullptr;
    }
    if (focus) {
        FMainTree->ClearSelection();
        // The owner itself is selected when no folder was remembered or when the rebuilt owner no
        // longer has a folder of that kind, for instance after its last item was dropped.
        TcxTreeListNode* target = focus;
        for (int i = 0; focusFolderKind >= 0 && i < focus->Count(); ++i)
            if (NodeKind(focus->Items(i)) == focusFolderKind)
                target = focus->Items(i);
        SelectNode(target);
    }
    UpdateActions();
    return int(dropped.size());
}

// Handles the nodes one after another and stops at the first failure or cancel. Objects dropped
// before that stay dropped and are counted in the result, unlike in DropObjectsThroughModel, which
// returns 0 after a failure.
int TfmDBExplorer::DropObjectsDirectly(const QList<TcxTreeListNode*>& nodes)
{
    int dropped = 0;
    // A working copy, because dropping a table or view also deletes trigger nodes that may still
    // be waiting in the list.
    QList<TcxTreeListNode*> pending = nodes;
    while (!pending.isEmpty()) {
        TcxTreeListNode* node = pending.takeFirst();
        TExplorerObject* payload = NodePayload(node);
        if (!payload || !payload->Database)
            continue;
        std::unique_ptr<TExplorerObject> object = CopyNodeObject(node);
        auto* db = qobject_cast<TIFDatabase*>(object->Database);
        TpFIBDatabase* fib = db ? db->GetFIBDatabase() : nullptr;
        TBaseServer* server = GetBaseServer();
        const QString caption = server ? server->GetKindCaption(object->Kind) : QString();
        const QString path = object->GetPath();
        // Fills the two placeholders in turn, kind in lower case and then path, giving for
        // example: Can't drop table 'ORDERS'. A translation with fewer placeholders is left as it
        // is, and server details go on a second line.
        auto fail = [&](const QString& details) {
            QString text = Loc("sCantDropObject", "Can't drop %s '%s'.");
            for (const QString& part : {caption.toLower(), path})
                if (const qsizetype at = text.indexOf(QStringLiteral("%s")); at >= 0)
                    text.replace(at, 2, part);
            ExplorerDialogs().Error(details.isEmpty() ? text : text + QLatin1Char('\n') + details);
        };
        // The database object and its attachment must both be connected, since the lookup uses the
        // first and the statements run on the second.
        if (!db || !fib || !db->GetConnected() || !fib->Connected()) {
            fail({});
            break;
        }
        TMetaObject* item = nullptr;
        try {
            bool cancelled = false;
            item = ReadExplorerMetaObject(this, object.get(), &cancelled);
            if (cancelled)
                break;
        } catch (const std::exception& error) {
            fail(QString::fromUtf8(error.what()));
            break;
        }
        // The text is made while the item is still in its collection, because ExplorerDropText
        // looks it up again.
        const QStringList statements = SplitDropStatements(ExplorerDropText(object.get()));
        // A missing item is reported with that reason; an item that yields no statement gets the
        // general message alone.
        if (!item || statements.isEmpty()) {
            fail(item ? QString() : Loc("sObjectNotFound", "The object was not found in the database."));
            break;
        }
        db->CompileSequence()->Clear();
        // The statements run in a worker; Cancel asks the server to stop the one running.
        QString error;
        const bool ran = ReadForOpen(this, db, [&] {
            for (const QString& statement : statements) {
                try {
                    fib->ExecuteImmediate(statement);
                } catch (const std::exception& failure) {
                    // The error is carried out of the worker as text, and the object's remaining
                    // statements are not run.
                    error = QString::fromUtf8(failure.what());
                    return;
                }
            }
        });
        // A cancel without an error text ends the loop silently; a statement that failed is
        // reported first.
        if (!ran || !error.isEmpty()) {
            if (!error.isEmpty())
                fail(error);
            break;
        }
        ++dropped;

        // Read now because it needs the node, which is deleted further down.
        const bool service = IsServiceObjectNode(node);
        const int32_t kind = object->Kind;
        const int32_t group = GetObjectKindGroup(kind);
        const QString table = object->GetOwnerCaption();
        // The program's own service objects stay in their collection.
        if (!service)
            if (TMetaCollection* collection = item->GetCollection())
                collection->DeleteItem(collection->IndexOfObject(item), false);

        // A dropped table or view takes its triggers along.
        QList<TcxTreeListNode*> gone{node};
        // The trigger nodes are merely collected here. Deleting them inside the loop would shift
        // the indexes of those after them.
        if (kind == nkTable || kind == nkView)
            if (TcxTreeListNode* triggers = FTree.FindObjectNode(db, GetObjectKindGroup(60)))
                for (int i = 0; i < triggers->Count(); ++i)
                    if (TExplorerObject* trigger = NodePayload(triggers->Items(i));
                        trigger && trigger->ParentName == object->Name)
                        gone << triggers->Items(i);
        // Dropping a trigger on its own also leads here, so the trigger names are read again in
        // that case too.
        if (kind == nkTable || kind == nkView || IsTriggerKind(kind))
            if (TRefreshableMetaCollection* triggers = GetIFServer()->GetAnyCollection(
                    GetObjectKindGroup(60), db, false))
                ReadForOpen(this, db, [triggers] {
                    // The drop has already run, so trouble in reading the names does not turn it
                    // into a failure.
                    try {
                        triggers->RefreshNames();
                    } catch (const std::exception&) {
                    }
                });
        // The next focus is worked out while the nodes still exist, and the search moves on past
        // any that are about to be deleted with this one.
        TcxTreeListNode* focus = FTree.GetNodeAfterDelete(node);
        while (focus && gone.contains(focus))
            focus = FTree.GetNodeAfterDelete(focus);
        FMainTree->BeginUpdate();
        for (TcxTreeListNode* victim : gone) {
            // Keeps the outer loop from picking up a deleted node. If a table is selected ahead of
            // its own trigger, the table's turn removes both nodes and the count rises by one.
            pending.removeAll(victim);
            delete victim;
        }
        FMainTree->EndUpdate();
        if (focus)
            SelectNode(focus);

        // A part is announced under its table's name with its own group as the detail; other
        // objects are announced under their own path.
        if (IsSubObjectKind(kind))
            NotifyObjectChanged(table, 1, group, {}, this, db, {});
        else
            NotifyObjectChanged(path, group, -1, {}, this, db, {});
        // The object no longer exists at this point, so the window's answer to closing is not
        // asked for, whereas the model path closes it first and respects a refusal.
        if (!IsSubObjectKind(kind))
            if (TfmBaseChild* window = FindObjectWindow(path, group, db, false))
                window->close();
    }
    UpdateActions();
    return dropped;
}

// Works on the selection, or on the focused node when nothing is selected, and ends silently when
// the rules forbid the drop.
void TfmDBExplorer::DropFocused()
{
    QList<TcxTreeListNode*> selection = FMainTree->Selections();
    if (selection.isEmpty() && FMainTree->FocusedNode())
        selection << FMainTree->FocusedNode();
    const TNodeFacts facts = GetNodeFacts(FTree, FMainTree->FocusedNode(), selection);
    if (selection.isEmpty() || !CanDropNodeRule(facts))
        return;
    TExplorerObject* first = NodePayload(selection.first());
    if (!first || !first->Database)
        return;
    // A database is dropped by the server object, which asks first.
    if (facts.Class == 2) {
        TObjectRequest request;
        request.Owner = window();
        request.Database = first->Database;
        CallCreator(creators::kDropDatabase, request);
        return;
    }
    // The same test as in DropObjects, made before the question so that the user is not asked to
    // confirm a drop that would then be refused.
    for (TcxTreeListNode* node : selection)
        if (TExplorerObject* payload = NodePayload(node); !payload || payload->Database != first->Database)
            return;
    if (!ConfirmDropObjects(first->Kind, selection.size() > 1, first->GetPath()))
        return;
    DropObjects(selection);
}

// Goes straight to the server object for the focused node's database, without the rule check and
// the registered opener that DropFocused uses.
void TfmDBExplorer::DropDatabase()
{
    TExplorerObject* payload = NodePayload(FMainTree->FocusedNode());
    if (payload && payload->Database)
        if (TIFServer* server = GetIFServer())
            server->DropDatabase(payload->Database, true, 1);
}

// The request is filled from a copy with the kind resolved, so a payload without a kind of its own
// still names one. The parent name travels as the table name.
void TfmDBExplorer::DuplicateFocused()
{
    const TNodeFacts facts = GetNodeFacts(FTree, FMainTree->FocusedNode(), FMainTree->Selections());
    if (!CanDuplicateNode(facts) || !facts.Object->Database)
        return;
    std::unique_ptr<TExplorerObject> object = CopyNodeObject(facts.Node);
    TDuplicateRequest request;
    request.Name = object->Name;
    request.Kind = object->Kind;
    request.TableName = object->ParentName;
    request.Database = object->Database;
    CallCreator(creators::kDuplicateObjectOf, request);
    UpdateActions();
}

// Stricter than the rule DropFocused applies. A database needs a registered opener but no
// connection, while the other classes accepted here need a connected database.
bool TfmDBExplorer::CanDropFocused(const TNodeFacts& facts) const
{
    if (!CanDropNodeRule(facts))
        return false;
    if (facts.Class == 2)
        return HasOpener(creators::kDropDatabase) && facts.Object && facts.Object->Database;
    return facts.Object && facts.Object->Database && facts.Object->Database->GetConnected() &&
           (facts.Class == 4 || facts.Class == 6 || facts.Class == 8);
}

} // namespace harlock
