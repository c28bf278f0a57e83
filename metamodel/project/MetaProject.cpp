/*
 * Keeps an offline project's record of dropped objects and its undo history, and loads the
 * project's collections from a source. Dropping an object adds a script item with its drop
 * statement and pushes a copy of the earlier state onto the history before the object leaves its
 * collection. Undo and redo both go through one step routine, which restores, removes or exchanges
 * state and keeps the script items in line. Applying gathers the drop statements and generated
 * changes, gives them to a runner shared by all projects, and empties the history on success.
 * Object kinds and collections come from hooks, so these must be set before use.
 */
#include "metamodel/project/MetaProject.h"

#include "foundation/util/StringHelpers.h"
#include "metamodel/core/IBXMLSerializer.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/core/RefreshableCollection.h"

#include <QIODevice>

#include <algorithm>

namespace harlock {

namespace {

// Kinds that live inside an owner: 3, 5 to 9 and 14. Kind 11, a procedure, is outside the range
// and stands alone, as does the -1 that KindOf gives without a hook.
bool IsSubObjectKind(int kind)
{
    return kind == pokField || (kind >= pokPrimaryKey && kind <= pokIndex) || kind == pokTrigger;
}

QString NameOf(const TMetaObject* object)
{
    return QString::fromUtf8(object->GetName());
}

// Copies make their items anew, which marks them created; a copy keeps the
// modification state of what it copies instead, sub-objects (matched by name
// in their attached collections) included.
void CopyModifications(TMetaObject* target, const TMetaObject* source)
{
    // Call this after Assign, since the sub-objects must already exist to be matched. Collections
    // pair up by position, as far as the shorter side reaches.
    target->ModifyList().AssignFrom(source->ModifyList());
    const int32_t count = std::min(target->GetAttachedCount(), source->GetAttachedCount());
    for (int32_t k = 0; k < count; ++k) {
        TRefreshableMetaCollection* to = target->GetAttached(k);
        TRefreshableMetaCollection* from = source->GetAttached(k);
        if (!to || !from)
            continue;
        for (int32_t i = 0; i < to->Count(); ++i) {
            auto* item = qobject_cast<TMetaObject*>(to->GetItem(i));
            if (!item)
                continue;
            // An item with no namesake in the source keeps the created mark it got when it was
            // made.
            auto* original = qobject_cast<TMetaObject*>(from->FindByName(item->GetName(), -1));
            if (original)
                CopyModifications(item, original);
        }
    }
}

} // namespace

// TIFProjectScriptItems

TIFProjectScriptItems::TIFProjectScriptItems(QObject* owner)
    : TCollection(ItemClassOf<TIFProjectScriptItem>(), owner)
{
}

TIFProjectScriptItem* TIFProjectScriptItems::Items(int32_t index) const
{
    return static_cast<TIFProjectScriptItem*>(GetItem(index));
}

TIFProjectScriptItem* TIFProjectScriptItems::AddItem()
{
    return static_cast<TIFProjectScriptItem*>(Add());
}

// A parentKind below 0 ignores the parent; 0 is a real kind, so it cannot serve as "none". If
// field ID was dropped from tables A and B in that order, Find(3, "ID") gives A's item, while
// Find(3, "ID", 1, "B") gives B's. Names compare case-sensitively.
int32_t TIFProjectScriptItems::Find(int kind, const QString& name, int parentKind,
                                    const QString& parentName) const
{
    for (int32_t i = 0; i < Count(); ++i) {
        const TIFProjectScriptItem* item = Items(i);
        if (item->ObjectType != kind || item->Name != name)
            continue;
        if (parentKind >= 0 &&
            (item->ParentObjectType != parentKind || item->ParentName != parentName))
            continue;
        return i;
    }
    return -1;
}

// TMetaProject

void TMetaProject::TCopyDeleter::operator()(TMetaObject* object) const
{
    if (object) {
        // Runs while the object is still whole: a virtual call made from a destructor would no
        // longer reach the derived classes.
        object->BeforeDestruction();
        delete object;
    }
}

TMetaProject::TMetaProject(QObject* owner)
    : FSerializer(std::make_unique<TIFXMLSerializer>()),
      FScriptList(new TIFProjectScriptItems(owner))
{
}

TMetaProject::~TMetaProject()
{
    FHistory.clear();
    // A list with a parent belongs to that parent and is left to it. The check reads the list, so
    // the parent must not have deleted it before this project goes.
    if (!FScriptList->parent())
        delete FScriptList;
}

TMetaProject::TRunner& TMetaProject::CompileSequenceRunner()
{
    // One runner for the whole process, built on first use. The reference lets the application
    // install its own by assignment.
    static TRunner runner;
    return runner;
}

int TMetaProject::KindOf(const TMetaObject* object) const
{
    return ObjectKind ? ObjectKind(object) : -1;
}

// Builds a detached object of the same item class, so an object outside a collection cannot be
// copied and gives an empty result. The modification state is copied last because Assign makes the
// sub-objects anew.
TMetaProject::TCopy TMetaProject::MakeCopy(TMetaObject* object) const
{
    const TMetaCollection* collection = object->GetCollection();
    TCollectionItem* made = nullptr;
    if (collection && collection->ItemClass())
        made = collection->ItemClass().Create(nullptr);
    auto* copy = qobject_cast<TMetaObject*>(made);
    if (!copy) {
        delete made;
        return TCopy();
    }
    TCopy result(copy);
    copy->InitMetaObject(nullptr);
    copy->Assign(object);
    CopyModifications(copy, object);
    return result;
}

QString TMetaProject::DropStatement(TMetaObject* object) const
{
    if (DropStatementOf)
        return DropStatementOf(object);
    QString text;
    object->GetDropSQL(0, text);
    return text;
}

// The drop statement and the history copy are taken first, while the object is untouched by the
// OnObjectDropped handler. The object stays in its collection; the caller removes it.
TIFProjectScriptItem* TMetaProject::AddScriptItem(TMetaObject* object, bool withHistory)
{
    TIFProjectScriptItem* item = FScriptList->AddItem();
    item->DropStatement = DropStatement(object);
    const int kind = KindOf(object);
    if (withHistory) {
        TMetaObject* owner = object->GetOwnerObject();
        // A sub-object's drop is recorded as a change of its owner: the copy holds the owner with
        // the sub-object still in it, so exchanging the two states brings it back.
        if (IsSubObjectKind(kind) && owner)
            AddHistory(owner, false);
        else
            AddHistory(object, true);
    }
    if (OnObjectDropped)
        OnObjectDropped(object);
    item->Name = NameOf(object);
    item->ObjectType = kind;
    item->ParentName.clear();
    if (object->GetCollection() && IsSubObjectKind(kind)) {
        if (TMetaObject* owner = object->GetOwnerObject()) {
            item->ParentName = NameOf(owner);
            item->ParentObjectType = KindOf(owner);
        }
    }
    return item;
}

void TMetaProject::DropObject(TMetaObject* object)
{
    AddScriptItem(object, true);
    if (TMetaCollection* collection = object->GetCollection())
        collection->DeleteItem(collection->IndexOfObject(object), false);
}

void TMetaProject::AddHistory(TMetaObject* object, bool drop)
{
    // A new step discards the steps that were undone: with 5 entries and position 2, entries 3 and
    // 4 go and the new one becomes entry 3. This happens even when no copy can be made, and the
    // position then stays.
    FHistory.resize(size_t(FHistoryPosition + 1));
    TCopy copy = MakeCopy(object);
    if (!copy)
        return;
    copy->SetDrop(drop);
    FHistory.push_back(std::move(copy));
    ++FHistoryPosition;
}

void TMetaProject::ClearHistory()
{
    FHistoryPosition = -1;
    FHistory.clear();
}

bool TMetaProject::CanUndo() const
{
    return !FHistory.empty() && FHistoryPosition >= 0;
}

bool TMetaProject::CanRedo() const
{
    // Position -1 with entries left means that all of them are undone and the first can be redone.
    return !FHistory.empty() && FHistoryPosition < HistoryCount() - 1;
}

TMetaObject* TMetaProject::FindObjectFor(const TMetaObject* copy) const
{
    const int kind = KindOf(copy);
    if (kind != pokTable && kind != pokView && kind != pokProcedure)
        return nullptr;
    TMetaCollection* collection = CollectionFor ? CollectionFor(kind, QString(), -1) : nullptr;
    if (!collection)
        return nullptr;
    for (int32_t i = 0; i < collection->Count(); ++i) {
        TMetaObject* object = collection->GetItem(i);
        // Both the exact class and the name must match.
        if (object->metaObject() == copy->metaObject() && object->GetName() == copy->GetName())
            return object;
    }
    return nullptr;
}

void TMetaProject::Undo()
{
    if (FHistoryPosition < 0)
        return;
    // The entry at the position is the latest step in effect, so it is undone before the position
    // moves back. Redo moves forward first and so works on the same entry.
    Step(true);
    --FHistoryPosition;
}

void TMetaProject::Redo()
{
    if (FHistoryPosition >= HistoryCount() - 1)
        return;
    ++FHistoryPosition;
    Step(false);
}

// Applies the history entry at the current position. A copy marked dropped restores a missing
// object or removes a present one; an unmarked copy trades states with the live object, which lets
// the same entry serve both directions.
void TMetaProject::Step(bool undo)
{
    TMetaObject* copy = FHistory.at(size_t(FHistoryPosition)).get();
    TMetaObject* object = FindObjectFor(copy);
    const int kind = KindOf(copy);
    if (!object && copy->GetDrop()) {
        TMetaCollection* collection = nullptr;
        const int32_t index = FScriptList->Find(kind, NameOf(copy));
        if (index >= 0) {
            const TIFProjectScriptItem* item = FScriptList->Items(index);
            // The item's parent finds the collection a sub-object goes back to, so it is read
            // before Delete destroys the item.
            if (CollectionFor)
                collection = CollectionFor(kind, item->ParentName, item->ParentObjectType);
            FScriptList->Delete(index);
        } else if (CollectionFor) {
            collection = CollectionFor(kind, QString(), -1);
        }
        if (!collection)
            return;
        TMetaObject* restored = collection->Add();
        restored->Assign(copy);
        CopyModifications(restored, copy);
        // The drop mark belongs to the history entry; the live object must not carry it.
        restored->SetDrop(false);
        if (OnObjectRestored)
            OnObjectRestored(copy);
        return;
    }
    if (object && object->GetCollection() && copy->GetDrop()) {
        if (undo) {
            if (OnObjectDropped)
                OnObjectDropped(object);
        } else {
            // Without history, because this step already has its entry and another would cut off
            // the steps still to be redone. AddScriptItem raises OnObjectDropped itself, so both
            // branches raise it once.
            AddScriptItem(object, false);
        }
        TMetaCollection* collection = object->GetCollection();
        collection->DeleteItem(collection->IndexOfObject(object), false);
        return;
    }
    if (!object)
        return;
    // Exchange the states of the object and its history copy.
    TCopy scratch = MakeCopy(object);
    // The scratch copy holds the current state while the object takes the old one, then passes it
    // to the history entry. For a table with fields A and B whose B was dropped, undo gives the
    // table A and B and leaves the entry with A alone; redo trades them back.
    if (!scratch)
        return;
    object->Assign(copy);
    CopyModifications(object, copy);
    // Must run between the two assignments' ends: the object already has its new state and scratch
    // still has the one it left.
    ReconcileSubCollections(scratch.get(), object);
    copy->Assign(scratch.get());
    CopyModifications(copy, scratch.get());
}

std::vector<TMetaCollection*> TMetaProject::SubCollections(TMetaObject* object) const
{
    if (SubCollectionsOf)
        return SubCollectionsOf(object);
    std::vector<TMetaCollection*> collections;
    // An attached collection of another class gives a null entry, kept so that positions still
    // match between two objects; the reconciling skips it.
    for (int32_t i = 0; i < object->GetAttachedCount(); ++i)
        collections.push_back(qobject_cast<TMetaCollection*>(object->GetAttached(i)));
    return collections;
}

// Compares sub-objects by name between the state left behind and the state now live, and adds or
// deletes script items for the difference.
void TMetaProject::ReconcileSubCollections(TMetaObject* before, TMetaObject* after)
{
    const std::vector<TMetaCollection*> old = SubCollections(before);
    const std::vector<TMetaCollection*> now = SubCollections(after);
    const QString ownerName = NameOf(before);
    const int ownerKind = KindOf(before);
    auto hasName = [](const TMetaCollection* collection, const QByteArray& name) {
        for (int32_t i = 0; i < collection->Count(); ++i)
            if (collection->GetItem(i)->GetName() == name)
                return true;
        return false;
    };
    for (size_t c = 0; c < std::min(old.size(), now.size()); ++c) {
        if (!old[c] || !now[c])
            continue;
        // Back again: no longer dropped.
        for (int32_t i = 0; i < now[c]->Count(); ++i) {
            TMetaObject* item = now[c]->GetItem(i);
            if (hasName(old[c], item->GetName()))
                continue;
            const int32_t index =
                FScriptList->Find(KindOf(item), NameOf(item), ownerKind, ownerName);
            if (index >= 0)
                FScriptList->Delete(index);
        }
        // Gone with this step: dropped, unless it never reached the source.
        for (int32_t i = 0; i < old[c]->Count(); ++i) {
            // IsNew is meaningful here because MakeCopy carried the modification state over;
            // freshly made items would all count as created and no drop would be recorded.
            TMetaObject* item = old[c]->GetItem(i);
            if (hasName(now[c], item->GetName()) || item->IsNew())
                continue;
            const int kind = KindOf(item);
            // Already recorded as dropped; a second item would repeat its statement in the change
            // script.
            if (FScriptList->Find(kind, NameOf(item), ownerKind, ownerName) >= 0)
                continue;
            TIFProjectScriptItem* added = FScriptList->AddItem();
            added->Name = NameOf(item);
            added->ObjectType = kind;
            added->ParentName = ownerName;
            added->ParentObjectType = ownerKind;
            added->DropStatement = DropStatement(item);
        }
    }
}

void TMetaProject::SetChangedKinds(uint32_t kinds)
{
    const uint32_t old = FChangedKinds;
    FChangedKinds = kinds;
    if (kinds == old || !OnKindsChanged)
        return;
    constexpr uint32_t grantBit = 1u << 27;
    // The new value is stored by now, but no event follows, even if other bits changed too. Going
    // from 0x2 to 0x8000002 is silent; going back to 0x2 raises the event.
    if ((kinds & grantBit) && !(old & grantBit))
        return;
    OnKindsChanged(this);
}

QStringList TMetaProject::ChangeStatements() const
{
    QStringList statements;
    for (int32_t i = 0; i < FScriptList->Count(); ++i) {
        const QString& statement = FScriptList->Items(i)->DropStatement;
        if (!statement.trimmed().isEmpty())
            statements << statement;
    }
    // The hook gets the list with the drops already in it, so what it appends runs after them.
    if (GenerateChanges)
        GenerateChanges(statements);
    return statements;
}

void TMetaProject::ApplyCompileSequence()
{
    const TRunner runner = CompileSequenceRunner();
    if (!runner)
        return;
    const QStringList statements = ChangeStatements();
    // A refusal leaves by exception before the history is cleared, so the steps can still be
    // undone.
    if (!runner(this, statements, FSource))
        throw ETransactionRollback(QString());
    // The source has the changes now: the steps before them are history of
    // states it no longer has.
    ClearHistory();
}

// Finds the live object a script item names, or null for kinds not listed. Constraints, fields and
// indexes are looked for under a table, whatever parent kind the item holds.
TMetaObject* TMetaProject::FindScriptObject(const TIFProjectScriptItem* item) const
{
    const int kind = item->ObjectType;
    TMetaCollection* collection = nullptr;
    if (!CollectionFor)
        return nullptr;
    switch (kind) {
    case pokDomain:
    case pokTable:
    case pokView:
    case pokProcedure:
        collection = CollectionFor(kind, QString(), -1);
        break;
    case pokField:
    case pokIndex:
    case pokPrimaryKey:
    case pokForeignKey:
    case pokUniqueConstraint:
    case pokCheckConstraint:
        collection = CollectionFor(kind, item->ParentName, pokTable);
        break;
    case pokTrigger:
        // A parent that is not a table is taken as a view.
        collection = CollectionFor(kind, item->ParentName,
                                   item->ParentObjectType == pokTable ? pokTable : pokView);
        break;
    default:
        return nullptr;
    }
    if (!collection)
        return nullptr;
    const QByteArray name = item->Name.toUtf8();
    for (int32_t i = 0; i < collection->Count(); ++i) {
        TMetaObject* object = collection->GetItem(i);
        // Constraints share a collection: the kind tells them apart.
        if (object->GetName() == name && KindOf(object) == kind)
            return object;
    }
    return nullptr;
}

// Objects are removed directly, not through DropObject, since their script items are already in
// the list and would be doubled.
void TMetaProject::LoadFromStream(QObject* project, QIODevice& stream, bool withHistory)
{
    if (!stream.isOpen())
        stream.open(QIODevice::ReadOnly);
    stream.seek(0);
    stream.read(2);
    // A stream of two bytes or fewer has no XML, so nothing is read into the project.
    if (stream.size() > 2)
        FSerializer->Deserialize(project, &stream);
    for (int32_t i = 0; i < FScriptList->Count(); ++i) {
        TIFProjectScriptItem* item = FScriptList->Items(i);
        TMetaObject* object = FindScriptObject(item);
        if (!object)
            continue;
        // The statement is not among the item's declared properties, so it is built from the
        // object, which must still be in its collection. The history copy needs that too.
        item->DropStatement = DropStatement(object);
        if (withHistory)
            AddHistory(object, true);
        TMetaCollection* collection = object->GetCollection();
        collection->DeleteItem(collection->IndexOfObject(object), false);
    }
}

namespace {

constexpr uint32_t LongLimit = 1800000;

bool FreshUnder(const TRefreshableMetaCollection* collection, uint32_t limit)
{
    // A limit of 0 means nothing counts as fresh, which forces a reload.
    if (!collection->IsRefreshed() || limit == 0)
        return false;
    return !IsStaleStamp(collection->RefreshStamp(), MetaTickCount(), limit);
}

// Names read (with or without the items) within the limit.
bool NamesFreshUnder(const TRefreshableMetaCollection* collection, uint32_t limit)
{
    if (!collection->IsNamesRefreshed() || limit == 0)
        return false;
    // A names stamp of 0 means none was set; the stamp of the full read then dates the names.
    const uint32_t stamp = collection->NamesRefreshStamp() != 0 ? collection->NamesRefreshStamp()
                                                                 : collection->RefreshStamp();
    return !IsStaleStamp(stamp, MetaTickCount(), limit);
}

} // namespace

// Goes through the kinds in ascending order and tries the cheapest way first: keep, copy from the
// source's collection, then read through the connection. One kind's failure does not stop the
// others.
void TMetaProject::LoadObjects(uint32_t fullKinds, uint32_t nameKinds, int mode)
{
    const uint32_t kinds = fullKinds | nameKinds;
    if (!FSource || kinds == 0 || !LoadHooks.ProjectCollection)
        return;
    // Limits only the project's own collections; the source is judged by LongLimit. In mode 1,
    // collections read 300,000 ms ago are stale in the project but still good enough in the source
    // to copy.
    const uint32_t limit = mode == 1 ? 120000 : mode == 2 ? LongLimit : 0;
    QString errors;
    const auto cancelled = [this] { return LoadHooks.Cancelled && LoadHooks.Cancelled(); };
    for (int kind = 0; kind < 32; ++kind) {
        if (cancelled())
            return;
        if (!(kinds & (1u << kind)) || kind == 30)
            continue;
        if (LoadHooks.SupportsKind && !LoadHooks.SupportsKind(kind))
            continue;
        try {
            TRefreshableMetaCollection* own = LoadHooks.ProjectCollection(kind);
            if (!own || FreshUnder(own, limit))
                continue;
            TRefreshableMetaCollection* source =
                LoadHooks.SourceCollection ? LoadHooks.SourceCollection(kind) : nullptr;
            auto* meta = qobject_cast<TMetaCollection*>(own);
            const bool namesOnly = (nameKinds & (1u << kind)) && meta;
            // Names alone may come from a source whose names are fresh.
            const bool namesWanted = namesOnly && !(fullKinds & (1u << kind));
            // A kind in both masks does not count as names alone, so the source's items must be
            // fresh as well. LoadFromServer skips the copy altogether.
            if (source && mode != LoadFromServer &&
                (FreshUnder(source, LongLimit) ||
                 (namesWanted && NamesFreshUnder(source, LongLimit)))) {
                if (namesOnly)
                    meta->AssignRenamed(source);
                else
                    own->Assign(source);
                continue;
            }
            if (LoadHooks.RefreshFromSource)
                LoadHooks.RefreshFromSource(own, kind, (fullKinds & (1u << kind)) != 0);
        } catch (const std::exception& e) {
            // The server's answer to a cancel is no failure.
            if (cancelled())
                return;
            errors += QString::fromUtf8(e.what()) + QStringLiteral("\r\n");
            // Leaves the loop over the kinds, yet the errors gathered so far are still raised
            // below.
            if (LoadHooks.ConnectionLost && LoadHooks.ConnectionLost())
                break;
        }
    }
    if (cancelled())
        return;
    if (!errors.isEmpty()) {
        // Removes the line break after the last message.
        errors.chop(2);
        throw Exception(errors);
    }
}

void TMetaProject::Clear()
{
    // Set directly, so that clearing does not raise OnKindsChanged.
    FChangedKinds = 0;
    ClearHistory();
    FScriptList->Clear();
}

} // namespace harlock
