/*
 * Drives the life of database objects: it reads them from query rows, turns their pending changes
 * into SQL and statement sequences, and hands these to an installed executor. Reading keeps a
 * running position in the collection, so that rows arriving in order reuse the objects already
 * there, and a full refresh goes on to load the sub-collections of all owners with one query per
 * kind. For writing, CommitItem builds a change script, which fills the object's compile sequence
 * beside the readable text, and then runs that sequence. The merge methods at the end copy one
 * collection into another by name; they can be run ahead in single steps and finished in one go.
 * Text and sequence are built together, so a change to one of them must be matched in the other.
 */
#include "ibmodel/IBEntityController.h"

#include "foundation/util/StringHelpers.h"
#include "foundation/util/TolvCommonFunx.h"
#include "ibmodel/IBMatchingCollection.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBObjectCodes.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"

#include <QCoreApplication>
#include <QSet>
#include <QThread>

namespace harlock {

TCompileExecutorHook& CompileExecutorHook()
{
    // A local static is built on the first call, so the hook can be installed during start-up
    // regardless of initialization order. It is empty until something is assigned through the
    // returned reference, and CommitItem does nothing in that state.
    static TCompileExecutorHook hook;
    return hook;
}

bool& SuccessCompileSetting()
{
    // Starts as true; CommitItem passes the current value to the executor as its showDialog
    // argument.
    static bool value = true;
    return value;
}

namespace {

// Shared by the definition and the change script, so that a comment statement carries the same
// kind whichever of them queued it.
const int DescriptionStatementKind = 149;

void RaiseNoItem(const QByteArray& name)
{
    throw ENoItem(CommonLocalizeFormat(QStringLiteral("sItemNotFound"),
                                       QStringLiteral("Item '%s' is not found in collection."),
                                       {QString::fromUtf8(name)}));
}

void AppendSequence(TIFCompileSequence* target, TIFCompileSequence* source)
{
    // Null on either side is accepted because callers pass an attached sequence that may not
    // exist.
    if (target && source && source->Count() > 0)
        target->AddStatements(*source);
}

} // namespace

namespace {

// The item of that name and kind moved to the running position, or nullptr.
TMetaObject* ReuseItem(TMetaCollection* collection, int32_t& position, const QByteArray& name, int32_t kind)
{
    TMetaNamedItem* found = collection->FindByName(name, kind);
    if (!found)
        return nullptr;
    // The rows come mostly in the collection's order: the item stands at the running
    // position, found without a search through the list.
    const int32_t index = position >= 0 && position < collection->Count() && collection->GetItem(position) == found
                              ? position
                              : found->Index();
    if (index < 0)
        return nullptr;
    TMetaObject* item = collection->GetItem(index);
    // An item standing before the position leaves a gap that shifts the following ones down, so
    // the position drops first. With position 3 and the item at 1, the position becomes 2 and the
    // item moves to 2; the caller's increment then gives 3, and the first three places stay
    // filled. An item from behind the position, say at 5, simply moves to 3.
    if (index != position) {
        if (index < position)
            --position;
        item->SetIndex(position);
    }
    return item;
}

} // namespace

TMetaObject* ReuseOrAddItem(TMetaCollection* collection, int32_t& position, const QByteArray& name,
                            int32_t kind)
{
    TMetaObject* item = ReuseItem(collection, position, name, kind);
    if (!item) {
        // The item is created directly at the running position, unlike in ReuseOrAddTypedItem,
        // where it has to be moved there afterwards.
        item = collection->InsertTyped(position, name, kind);
        if (item) {
            item->SetName(name);
            // An item made for a row is no new object of the user's.
            item->ClearModifications(false);
        }
    }
    ++position;
    return item;
}

TMetaObject* ReuseOrAddTypedItem(TMetaCollection* collection, int32_t& position, const QByteArray& name,
                                 int32_t kind)
{
    TMetaObject* item = ReuseItem(collection, position, name, kind);
    if (!item) {
        // Add takes no position, so SetIndex moves the new item into place. The modifications are
        // cleared last, to drop whatever the setters before it recorded.
        item = collection->Add();
        item->SetName(name);
        item->SetItemType(kind);
        item->SetIndex(position);
        item->ClearModifications(false);
    }
    ++position;
    return item;
}

// ---- items

void TEntityController::AddStatement(TIFMetaItem* object, int kind, const QString& blobText,
                                     const QString& objectName, const QString& sql)
{
    if (!object)
        return;
    // The statement text goes to the executor while long texts travel separately in BlobTexts. An
    // empty objectName falls back to the object's present name; a rename passes the old name,
    // since that is what its drop statement acts on.
    auto statement = std::make_unique<TIFCompileBlobStatement>(object->GetCompileSequence());
    statement->Kind = uint8_t(kind);
    statement->SetSQLText(sql);
    const QString name = objectName.trimmed();
    statement->SetArgumentText(name.isEmpty() ? QString::fromUtf8(object->GetName()) : name);
    statement->BlobTexts.append(blobText);
    // The sequence takes ownership here, so the statement must be complete before this line.
    object->GetCompileSequence()->AddItem(std::move(statement));
    object->SetLastStatementKind(kind);
}

void TEntityController::GetDefinitionScript(TIFMetaItem* object, QString& text)
{
    text.clear();
    if (!object)
        return;
    // A definition replaces the statements of an earlier one; inside a change
    // script it adds to what the script queued so far.
    if (!FScripting.contains(object))
        object->GetCompileSequence()->Clear();
    // Cleared even inside a change script: GetChangesScript appends this sequence to the compile
    // sequence after the definition is built, and leftovers would be queued with it.
    object->GetDescriptionSequence()->Clear();
    object->GetCreateSQL(text);
    TIFDatabase* db = object->GetIFDatabase();
    if (!db)
        return;
    const TObjectDefinitionOptions options = db->DefinitionOptions();
    // The comment is produced twice: as a literal for the readable text, and as a statement whose
    // comment text is also put into BlobTexts. With ForDBComparer set, the statement takes the
    // literal form as well.
    if (options.testFlag(odoShowDescriptions) && object->CanComment()) {
        object->GetSubCommentsSQL(text);
        if (!object->GetCommentText().isEmpty()) {
            const QString literal = object->GetDescriptionSQL(false);
            if (!literal.isEmpty()) {
                text += QStringLiteral("\r\n\r\n") + literal;
                auto statement =
                    std::make_unique<TIFCompileBlobStatement>(object->GetDescriptionSequence());
                statement->Kind = DescriptionStatementKind;
                statement->SetSQLText(object->GetDescriptionSQL(!db->ForDBComparer));
                statement->SetArgumentText(QString::fromUtf8(object->GetName()));
                statement->BlobTexts.append(object->GetCommentText());
                object->GetDescriptionSequence()->AddItem(std::move(statement));
            }
        }
    }
    if (options.testFlag(odoShowPrivileges) && object->SupportsGrants())
        object->GetGrantsSQL(text);
}

void TEntityController::GetChangesScript(TIFMetaItem* object, QString& text)
{
    text.clear();
    if (!object)
        return;
    // Every call starts from an empty sequence, so the result describes the object's present state
    // and not an earlier request.
    object->GetCompileSequence()->Clear();
    TIFDatabase* db = object->GetIFDatabase();
    // The options are put back on both the normal and the exceptional way out, so nothing the
    // object's SQL methods set on the database outlives the call.
    const TObjectDefinitionOptions saved =
        db ? db->DefinitionOptions() : TObjectDefinitionOptions();
    // A nested call for the same object must leave the mark in place, because the outer call still
    // relies on it to keep its queued statements from being cleared.
    const bool nested = FScripting.contains(object);
    FScripting.insert(object);
    auto restore = [&] {
        if (!nested)
            FScripting.remove(object);
        if (db)
            db->SetDefinitionOptions(saved);
    };
    try {
        const int dropCode = GetDropOperationCode(object->metaObject());
        // The order of the cases matters: a new object yields just its creation, even when it is
        // also renamed or marked for dropping, since the later branches are not reached.
        if (object->IsNew()) {
            object->GetAddSQL(text);
            AppendSequence(object->GetCompileSequence(), object->GetDescriptionSequence());
        } else if (object->IsRenamed()) {
            // A rename is written as a drop under the old name followed by a creation. The drop is
            // queued before GetAddSQL runs, so that it precedes the statements the creation adds;
            // the comment statements come last.
            const QByteArray oldName = object->GetOldName();
            object->GetDropSQLFor(oldName, text);
            AddStatement(object, dropCode, {}, QString::fromUtf8(oldName), text);
            QString add;
            object->GetAddSQL(add);
            text += QStringLiteral("\r\n") + add;
            AppendSequence(object->GetCompileSequence(), object->GetDescriptionSequence());
        } else if (object->IsDropPending()) {
            object->GetDropSQLFor(QByteArray(), text);
            AddStatement(object, dropCode, {}, {}, text);
        } else {
            // A comment change is independent of the alteration: with no other change, the text
            // consists of the comment literal alone, without leading blank lines. The queued
            // statement uses a parameter unless the database is used for comparing.
            object->GetAlterSQL(text);
            if (object->HasPendingComment()) {
                const bool asParameter = !(db && db->ForDBComparer);
                const QString statement = object->GetDescriptionSQL(asParameter);
                if (!statement.isEmpty()) {
                    AddStatement(object, DescriptionStatementKind, object->GetCommentText(), {},
                                 statement);
                    const QString literal = object->GetDescriptionSQL(false);
                    text += (text.isEmpty() ? QString() : QStringLiteral("\r\n\r\n")) + literal;
                }
            }
        }
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

bool TEntityController::IsSameDefinition(TIFMetaItem* object, TIFMetaItem* other)
{
    // The comparison is an exact match of the two texts, so it depends on the definition options
    // of both databases. As a side effect, both objects' statement sequences are rebuilt.
    if (!object || !other)
        return false;
    QString a, b;
    GetDefinitionScript(object, a);
    GetDefinitionScript(other, b);
    return a == b;
}

void TEntityController::CommitItem(TIFMetaItem* object)
{
    const TCompileExecutorHook& hook = CompileExecutorHook();
    if (!hook || !object)
        return;
    TIFDatabase* target = object->GetIFDatabase();
    if (!target)
        return;
    // The script text is discarded; the call is made for the statements it leaves in the object's
    // compile sequence.
    QString text;
    GetChangesScript(object, text);
    // Attached statements run after the object's own ones. They are taken over before the sequence
    // is detached, and detaching keeps the next commit from running them again.
    if (TIFCompileSequence* attached = object->GetAttachedSequence()) {
        AppendSequence(object->GetCompileSequence(), attached);
        object->SetAttachedSequence(nullptr);
    }
    bool ok = false;
    auto run = [&] {
        ok =
            hook(object, object->GetCompileSequence(), target, SuccessCompileSetting(), 0, 0, true);
    };
    // The executor may show a dialog, so it runs in the application's thread. The call blocks
    // because the lambda refers to local variables, and the direct call is needed when already in
    // that thread, where a blocking queued call would deadlock.
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread())
        run();
    else
        QMetaObject::invokeMethod(app, run, Qt::BlockingQueuedConnection);
    // Also reached when the call could not be delivered to the other thread, since ok then keeps
    // its initial false.
    if (!ok)
        throw ETransactionRollback();
}

void TEntityController::RollbackItem(TIFMetaItem* object)
{
    if (!object)
        return;
    // Drops the pending statements first; a new object has no stored state to return to and ends
    // here.
    object->GetCompileSequence()->Clear();
    if (object->IsNew())
        return;
    // The old name and name space come back before the refresh, because RefreshItem looks the
    // object up in its collection by its current name.
    const QByteArray oldName = object->GetOldName();
    if (object->IsRenamed() && !oldName.isEmpty() && oldName != object->GetName())
        object->SetName(oldName);
    if (object->IsNameSpaceChanged())
        object->SetNameSpace(object->OldNameSpace());
    // An object of a project is not reloaded; for it the rollback ends with the restored names.
    if (!qobject_cast<TIFProject*>(object->GetIFDatabase()))
        RefreshItem(object);
}

void TEntityController::RefreshItem(TIFMetaItem* object)
{
    if (!object)
        return;
    TIFMetaItemsCollection* collection = object->GetIFCollection();
    if (!collection)
        return;
    // A true result means the object was served from a project, and no query is run.
    if (MirrorProjectItem(object))
        return;
    object->Invalidate();
    object->BeforeLoad();
    TRefreshRequest request;
    object->GetRefreshRequest(request);
    bool produced = false;
    // While the whole collection is being refreshed, the sub-objects are left out here, since
    // RefreshCollection loads them for all owners afterwards.
    const bool subObjects = !collection->IsRefreshing() && collection->GetSubObjectKinds();
    // Its load ends after the sub-objects when the collection holds it under its name.
    const int32_t index = collection->IndexOfName(object->GetName(), -1);
    // The position is checked against the object itself, because RefreshSubCollections finds its
    // owner by name: a different object under that name would be the one to receive the
    // sub-objects.
    object->SetSubObjectsPending(subObjects && index >= 0 && collection->IFItem(index) == object);
    try {
        // A row the object refuses does not count as produced, so a query giving only such rows
        // ends in the same error as one giving none.
        ExecuteRefreshQuery(*collection, request, rcmCountForProgress, [&](TFIBQuery& query) -> void* {
            if (!object->LoadFromQuery(query, 0))
                return nullptr;
            produced = true;
            return object;
        });
    } catch (...) {
        object->SetSubObjectsPending(false);
        throw;
    }
    object->SetSubObjectsPending(false);
    // A lost connection reads no row without an error: the object is not known to be gone.
    if (!produced) {
        if (TIFDatabase* db = object->GetIFDatabase(); db && db->IsConnectionLost()) {
            TpFIBDatabase* fib = db->GetFIBDatabase();
            throw EConnectionLost(fib ? fib->LostConnectError().Message() : QString());
        }
        RaiseNoItem(object->GetName());
    }
    // This reads the rows of this one owner and also gives it its AfterLoad once the last kind is
    // in.
    if (subObjects)
        RefreshSubCollections(collection, object->GetName(), collection->GetSubObjectKinds());
}

// ---- collections

TIFMetaItem* TEntityController::CreateItemFromQuery(TIFMetaItemsCollection* collection,
                                                    TFIBQuery& query, int mode)
{
    if (!collection)
        return nullptr;
    // The position is worked on as a copy, which the creating functions advance, and is stored
    // back before listeners are told of the item.
    int32_t position = collection->RunningPosition();
    TMetaObject* object = nullptr;
    const int32_t count = collection->Count();
    if (collection->HasRowHandler())
        object = collection->CreateItemFromRow(position, query);
    else
        object =
            ReuseOrAddItem(collection, position, query.Fields(0).AsString().trimmed().toUtf8(), -1);
    collection->SetRunningPosition(position);
    // A grown count tells a newly made item from a reused one, so reused items cause no
    // notification. The item has its name at this point but may not have loaded its row yet.
    if (object && collection->Count() > count && collection->Notifications().OnItemAdded)
        collection->Notifications().OnItemAdded(object);
    auto* item = qobject_cast<TIFMetaItem*>(object);
    if (!item)
        return nullptr;
    TIFDatabase* db = collection->GetIFDatabase();
    // A names refresh loads no further columns unless the database is cached; then each row is
    // read in full in that mode too.
    if (mode == 0 || (db && db->Cached)) {
        item->BeforeLoad();
        if (!item->LoadFromQuery(query, mode)) {
            // A refused row gives its place back. If the row was to fill index 4, the position had
            // grown to 5 and returns to 4, so the next row takes the same place. A reused item is
            // removed as well.
            collection->DeleteItem(collection->IndexOfObject(item), false);
            collection->SetRunningPosition(position - 1);
            return nullptr;
        }
    }
    return item;
}

void TEntityController::RefreshCollection(TIFMetaItemsCollection* collection, int mode)
{
    if (!collection)
        return;
    collection->ClearInterrupted();
    if (MirrorProjectCollection(collection, mode))
        return;
    const int32_t savedPosition = collection->RunningPosition();
    const bool savedNamesOnly = collection->NamesOnlyRefresh();
    collection->SetRunningPosition(0);
    collection->SetNamesOnlyRefresh(mode == 1);
    // A full refresh reads into an emptied collection; the objects it had are held aside
    // and freed once the read has not failed, or come back when it failed (a lost
    // connection midway leaves the objects the tree shows).
    std::vector<TMetaNamedItem*> held;
    collection->BeginUpdate();
    if (mode == 0) {
        held.reserve(size_t(collection->Count()));
        for (int32_t i = 0; i < collection->Count(); ++i)
            held.push_back(collection->GetItem(i));
        // Taking the items out from the end keeps the remaining ones from being shifted at each
        // step.
        for (auto it = held.rbegin(); it != held.rend(); ++it)
            (*it)->SetCollection(nullptr);
    }
    auto restore = [&] {
        collection->EndUpdate();
        collection->SetNamesOnlyRefresh(savedNamesOnly);
    };
    auto putBack = [&] {
        if (mode != 0)
            return;
        // What the failed read created is removed first, then the held objects return in their
        // former order.
        collection->Clear();
        for (TMetaNamedItem* item : held)
            item->SetCollection(collection);
        held.clear();
    };
    int result = 0;
    try {
        // The position runs on across the filters, so the rows of a later query follow those of an
        // earlier one.
        for (const QByteArray& filter : collection->RefreshFilters()) {
            TRefreshRequest request;
            collection->GetRefreshQuery(QByteArray(), filter, request);
            const int rows = ExecuteRefreshQuery(
                *collection, request, rcmCountForProgress, [&](TFIBQuery& query) -> void* {
                    return collection->CreateItemFromQuery(query, mode);
                });
            if (rows < 0) {
                result = -1;
                break;
            }
            result += rows;
            // Stopping is not a failure: what was read so far stays, and the objects held aside
            // are still freed below.
            if (collection->Interrupted())
                break;
        }
        // A names refresh removes what the server no longer has, but only after
        // a query that ran to its end (neither failed nor stopped).
        const bool complete = !collection->Interrupted();
        // Items from the running position on were met by no row. With five items and three
        // matching rows the position is 3, and indexes 4 and 3 are deleted, from the end so that
        // the indexes still to visit stay valid.
        if (complete && mode == 1 && result >= 0)
            for (int32_t i = collection->Count() - 1; i >= collection->RunningPosition(); --i)
                collection->DeleteItem(i, false);
        else if (complete && mode == 0 && collection->GetSubObjectKinds() &&
                 collection->Count() > 0)
            RefreshSubCollections(collection, QByteArray(), collection->GetSubObjectKinds());
    } catch (...) {
        // The objects return before EndUpdate, so the whole exchange lies within one update.
        putBack();
        restore();
        collection->SetRunningPosition(savedPosition);
        throw;
    }
    // A query that could not run (no connection) read nothing either.
    if (result < 0)
        putBack();
    // Empty after a put-back, so this frees the old objects just when the new ones replace them.
    for (TMetaNamedItem* item : held) {
        if (auto* object = qobject_cast<TMetaObject*>(item))
            object->BeforeDestruction();
        delete item;
    }
    restore();
}

void TEntityController::GetCollectionScript(TIFMetaItemsCollection* collection, QString& text)
{
    text.clear();
    if (!collection)
        return;
    TIFDatabase* db = collection->GetIFDatabase();
    for (int32_t i = 0; i < collection->Count(); ++i) {
        // Unchanged items are skipped before any script is built.
        if (collection->IsItemUnchanged(i))
            continue;
        TIFMetaItem* object = collection->IFItem(i);
        if (!object)
            continue;
        QString part;
        GetChangesScript(object, part);
        if (part.isEmpty())
            continue;
        if (!text.isEmpty())
            text += QStringLiteral("\r\n\r\n");
        text += part;
        if (db) {
            // The statements are gathered in the database's three sequences in the order of the
            // items, and the item's own sequences are then emptied so that they are not queued a
            // second time.
            AppendSequence(db->CompileSequence(), object->GetCompileSequence());
            AppendSequence(db->DescriptionSequence(), object->GetDescriptionSequence());
            AppendSequence(db->DeferredSequence(), object->GetAttachedSequence());
        }
        object->GetCompileSequence()->Clear();
        object->GetDescriptionSequence()->Clear();
        if (TIFCompileSequence* attached = object->GetAttachedSequence())
            attached->Clear();
    }
}

bool TEntityController::HaveSameDefinitions(TIFMetaItemsCollection* collection,
                                            TIFMetaItemsCollection* other)
{
    if (!collection || !other || collection->Count() != other->Count())
        return false;
    // Items are compared by position, so equal definitions in a different order count as
    // different.
    for (int32_t i = 0; i < collection->Count(); ++i) {
        TIFMetaItem* a = collection->IFItem(i);
        TIFMetaItem* b = other->IFItem(i);
        if (!a || !b || !IsSameDefinition(a, b))
            return false;
    }
    return true;
}

void TEntityController::RefreshSubCollections(TIFMetaItemsCollection* collection,
                                              const QByteArray& ownerName, uint32_t kinds,
                                              bool finishOwners)
{
    if (!collection || !kinds)
        return;
    // Ascending kinds; the constraint kinds in the order a constraints collection
    // reads them by itself (check, primary, foreign, unique), so that both loads
    // list a table's constraints alike.
    QList<int> order;
    // The four constraint kinds are added together when the loop meets ifobPrimary and skipped
    // otherwise. If just foreign and check are asked for, the order is check, then foreign.
    for (int kind = 0; kind < 32; ++kind) {
        if (kind >= ifobPrimary && kind <= ifobCheck) {
            if (kind == ifobPrimary)
                for (int k : {int(ifobCheck), int(ifobPrimary), int(ifobForeign), int(ifobUnique)})
                    if (kinds & (1u << k))
                        order.append(k);
            continue;
        }
        if (kinds & (1u << kind))
            order.append(kind);
    }
    // The owners whose sub-collections are rebuilt.
    QList<TIFMetaItem*> owners;
    if (!ownerName.isEmpty()) {
        // An owner missing from the collection leaves the list empty, and nothing is read.
        const int32_t index = collection->IndexOfName(ownerName, -1);
        if (TIFMetaItem* owner = index >= 0 ? collection->IFItem(index) : nullptr)
            owners.append(owner);
    } else {
        owners.reserve(collection->Count());
        for (int32_t i = 0; i < collection->Count(); ++i)
            if (TIFMetaItem* owner = collection->IFItem(i))
                owners.append(owner);
    }
    if (owners.isEmpty())
        return;
    // The sub-collections read all owners' rows while their owners' collection
    // counts as refreshing.
    const bool wasRefreshing = collection->IsRefreshing();
    if (ownerName.isEmpty())
        collection->SetStateFlag(mstRefreshing, true);
    // A destructor puts the flag back, so it also happens when a query throws.
    struct TRestore {
        TIFMetaItemsCollection* Collection;
        bool Flag;
        ~TRestore() { Collection->SetStateFlag(mstRefreshing, Flag); }
    } restoreFlag{collection, wasRefreshing};
    // Kinds that share one sub-collection (the four constraint kinds) empty it
    // only when the first of them is met.
    QSet<TMetaItemsCollection*> cleared;
    auto faceOf = [](TIFMetaItem* owner, const QMetaObject* itemClass) {
        return CollectionFace(owner->GetSubCollection(itemClass));
    };
    for (int kind : order) {
        const QMetaObject* itemClass = ObjectTypeToClass(TIFDBObject(kind), false);
        if (!itemClass)
            continue;
        IMetaCollectionInterface* first = nullptr;
        for (TIFMetaItem* owner : owners) {
            IMetaCollectionInterface* face = faceOf(owner, itemClass);
            if (!face)
                continue;
            // The first owner's sub-collection supplies the query for all owners, which is why the
            // rows have to be assigned to owners below.
            if (!first)
                first = face;
            TMetaItemsCollection* c = face->GetCollection();
            if (!cleared.contains(c)) {
                cleared.insert(c);
                c->Clear();
                face->SetPosition(0);
            }
        }
        if (!first)
            continue;
        const QByteArray filter = ConstraintObjectTypeToText(TIFDBObject(kind)).toUtf8();
        TRefreshRequest request;
        first->GetRefreshQuery(QByteArray(), filter, request);
        QByteArray currentOwner;
        IMetaCollectionInterface* sub = nullptr;
        bool firstRow = true;
        int ownerColumn = -2;
        // Moves the refreshing flag from one sub-collection to the next. The position is set to
        // the end, so later rows are appended: with two checks loaded, the first primary key row
        // goes to index 2.
        auto enter = [&](IMetaCollectionInterface* face) {
            if (sub)
                sub->GetCollection()->SetStateFlag(mstRefreshing, false);
            sub = face;
            if (sub) {
                sub->GetCollection()->SetStateFlag(mstRefreshing, true);
                sub->SetPosition(sub->GetCollection()->Count());
            }
        };
        try {
            ExecuteRefreshQuery(
                *first, request, rcmCountForProgress, [&](TFIBQuery& query) -> void* {
                    // The value -2 means not looked up yet, so the column is searched once per
                    // kind. Without such a column, rows are credited to the first owner.
                    if (ownerColumn == -2)
                        ownerColumn = query.FieldIndex(QStringLiteral("OWNER"));
                    const QByteArray rowOwner =
                        ownerColumn >= 0 ? query.Fields(ownerColumn).AsString().trimmed().toUtf8()
                                         : owners.first()->GetName();
                    if (!ownerName.isEmpty() && rowOwner != ownerName)
                        return nullptr; // a reload of one owner reads only its rows
                    // Lookups happen only when the owner changes between rows. The separate
                    // first-row flag is needed because currentOwner starts empty and could equal
                    // the first row's owner.
                    if (firstRow || rowOwner != currentOwner) {
                        firstRow = false;
                        currentOwner = rowOwner;
                        const int32_t index = collection->IndexOfName(rowOwner, -1);
                        TIFMetaItem* owner = index >= 0 ? collection->IFItem(index) : nullptr;
                        // Rows of an owner that is not in the collection leave sub null and are
                        // skipped.
                        enter(owner ? faceOf(owner, itemClass) : nullptr);
                    }
                    if (!sub)
                        return nullptr;
                    if (TMetaObject* item = sub->CreateItemFromQuery(query, 0)) {
                        if (auto* loaded = qobject_cast<TIFMetaItem*>(item))
                            loaded->AfterLoad(nullptr);
                        item->ClearModifications(false);
                        item->SetRefreshed(true);
                    }
                    return nullptr; // stamped here; the runner's bookkeeping is for the outer
                                    // target
                });
        } catch (...) {
            // Takes the refreshing flag off the sub-collection being filled, which would otherwise
            // keep it after the error.
            enter(nullptr);
            throw;
        }
        enter(nullptr);
        // Every owner's sub-collection counts as loaded, empty ones included.
        for (TIFMetaItem* owner : owners) {
            IMetaCollectionInterface* face = faceOf(owner, itemClass);
            if (!face)
                continue;
            face->GetCollection()->SetRefreshed(true);
            face->GetCollection()->ResetDirty();
        }
    }
    // The owners hear of the end of their load after the last kind.
    if (!finishOwners)
        return;
    for (TIFMetaItem* owner : owners) {
        owner->AfterLoad(nullptr);
        owner->SetRefreshed(true);
    }
}

bool TEntityController::PrepareAssign(TIFMetaItemsCollection* target, TMetaItemsCollection* source,
                                      TAssignPreparation& prepared)
{
    // With amChanged, new source objects replace existing ones instead of being assigned to them,
    // so that mode is left to AssignItems.
    if (!target || !source || !prepared.Staging || source->metaObject() != target->metaObject() ||
        target->AssignMode() == amChanged)
        return false;
    // Recognizes the first call by its untouched state. For three source items the calls prepare
    // 2, 1 and 0, and the fourth returns false.
    if (prepared.Next < 0 && prepared.Assigned.empty()) {
        prepared.Next = source->Count() - 1;
        prepared.Assigned.resize(size_t(source->Count()));
        prepared.Staged.resize(size_t(source->Count()));
        prepared.Staging->SetAssignMode(target->AssignMode());
    }
    if (prepared.Next < 0 || prepared.Next >= source->Count())
        return false;
    const int32_t i = prepared.Next--;
    TMetaObject* s = source->GetItem(i);
    // The old name comes first, so a renamed source object still finds the target object that
    // bears the earlier name.
    QByteArray name = s->GetOldName();
    if (name.isEmpty())
        name = s->GetName();
    const int32_t index = target->IndexOfName(name, -1);
    // If the target lacks source items 0 and 2, staging holds the copy of 2 before that of 0.
    // AssignItems asks for 0 first and so takes the last one.
    TMetaObject* t = index < 0 ? prepared.Staging->Add() : target->GetItem(index);
    t->ClearModifications(false);
    t->Assign(s);
    (index < 0 ? prepared.Staged : prepared.Assigned)[size_t(i)] = t;
    return true;
}

bool TEntityController::AssignItems(TIFMetaItemsCollection* target, TMetaItemsCollection* source,
                                    TAssignPreparation* prepared)
{
    if (!target || !source || source->metaObject() != target->metaObject())
        return false;
    const bool assignNew = target->AssignMode() == amChanged;
    // What the preparation did for a source item, where it still holds.
    auto staged = [prepared](int32_t i) -> TMetaObject* {
        if (!prepared || size_t(i) >= prepared->Staged.size())
            return nullptr;
        TMetaObject* copy = prepared->Staged[size_t(i)];
        // A copy is usable only while it still exists and lies in the staging collection;
        // otherwise the item is copied afresh.
        return copy && copy->Collection() == prepared->Staging.data() ? copy : nullptr;
    };
    auto assigned = [prepared](int32_t i, TMetaObject* t) {
        // Compares the object and not just the name, because the target may have changed since the
        // preparation.
        return prepared && size_t(i) < prepared->Assigned.size() &&
               prepared->Assigned[size_t(i)] == t;
    };
    // Invariant: the target items before p are finished and stand in source order.
    int32_t p = 0;
    for (int32_t i = 0; i < source->Count(); ++i) {
        TMetaObject* s = source->GetItem(i);
        QByteArray name = s->GetOldName();
        if (name.isEmpty())
            name = s->GetName();
        const int32_t index = target->IndexOfName(name, -1);
        if (index < 0) {
            if (TMetaObject* copy = staged(i)) {
                // The copy joins at the end of the target and is then moved to p.
                copy->SetCollection(target);
                target->MoveItem(target->Count() - 1, p);
            } else {
                TMetaObject* t = target->InsertAt(p);
                // Under amChanged a new source object keeps its mark as new in the target;
                // otherwise the inserted object starts without modifications.
                if (!(assignNew && s->IsNew()))
                    t->ClearModifications(false);
                t->Assign(s);
            }
        } else if (assignNew && s->IsNew()) {
            // A new source object replaces its namesake. The insertion shifts the old one when it
            // stood at or after p: with p 1 and index 3 it is now at 4, and is deleted from there.
            TMetaObject* t = target->InsertAt(p);
            t->Assign(s);
            const int32_t old =
                target->IndexOfObject(target->GetItem(index >= p ? index + 1 : index));
            target->DeleteItem(old, true);
            if (old < p)
                --p;
        } else {
            TMetaObject* t = target->GetItem(index);
            // For an object already placed, as when two source items match the same one, removal
            // shifts the rest down, so its place is p - 1 and p drops before the common increment.
            if (index != p)
                t->SetIndex(index < p ? p - 1 : p);
            if (!assigned(i, t)) {
                t->ClearModifications(false);
                t->Assign(s);
            }
            if (index < p)
                --p;
        }
        ++p;
    }
    // Whatever was not matched lies behind p and is removed, leaving the target with the source's
    // objects in the source's order.
    for (int32_t i = target->Count() - 1; i >= p; --i)
        target->DeleteItem(i, assignNew);
    return true;
}

} // namespace harlock
