/*
 * Finds the collection in a database that corresponds to a given one, and uses that match to fill
 * a project's collections and objects from the project's source database. Matching climbs the
 * owner chain to a database, finds the counterpart there by class, then descends again by owner
 * name. Mirroring refreshes the live counterpart first and then copies its entries. Both mirror
 * functions return false when the collection is not a project's, and true without copying when the
 * project has no connected source or no separate counterpart.
 */
#include "ibmodel/IBMatchingCollection.h"

#include "foundation/util/StringHelpers.h"
#include "foundation/util/TolvCommonFunx.h"
#include "foundation/util/UpdateGuard.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBMetaItems.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBRefreshRunner.h"

namespace harlock {

// The returned reference is writable, so a lookup can be installed through it. While it is empty,
// GetMatchingCollection scans the database's own collections instead.
TDatabaseCollectionLookup& DatabaseCollectionLookup()
{
    static TDatabaseCollectionLookup lookup;
    return lookup;
}

TIFDatabase* ResolveProjectDatabase(TIFDatabase* database)
{
    if (auto* project = qobject_cast<TIFProject*>(database))
        if (project->Source())
            return project->Source();
    return database;
}

namespace {

// Compares the qualified class name as text, so renaming such a class without changing the string
// makes the test silently false.
bool InheritsName(const QObject* object, const char* className)
{
    return object && object->inherits(className);
}

// Collections that only exist under an owner object.
bool IsOwnedKind(const TMetaItemsCollection* collection)
{
    return qobject_cast<const TIFConstraints*>(collection) ||
           qobject_cast<const TIFIndices*>(collection) ||
           qobject_cast<const TIFFields*>(collection) ||
           InheritsName(collection, "harlock::TIFTriggers") ||
           InheritsName(collection, "harlock::TIFParameters");
}

// Arguments and fields of an owner that is not found keep their own collection.
bool KeepsItselfWithoutOwner(const TMetaItemsCollection* collection)
{
    return qobject_cast<const TIFFields*>(collection) ||
           InheritsName(collection, "harlock::TIFArguments");
}

} // namespace

// Recursive: for the fields of a table it first matches the collection holding the table, finds
// the table there by name, then takes that table's fields. Getting the argument itself back means
// there was nothing to match against.
TMetaItemsCollection* GetMatchingCollection(TMetaItemsCollection* collection, TMetaObject* database)
{
    if (!collection)
        return nullptr;
    auto* ifDatabase = qobject_cast<TIFDatabase*>(database);
    if (!ifDatabase)
        return collection;
    ifDatabase = ResolveProjectDatabase(ifDatabase);
    QObject* owner = collection->GetOwner();
    if (qobject_cast<TMetaDatabase*>(owner)) {
        if (IsOwnedKind(collection))
            throw ETIFAppropriateCollectionDoesntExists(
                QStringLiteral("No collection of class %1 belongs to a database.")
                    .arg(QString::fromLatin1(collection->metaObject()->className())));
        const TDatabaseCollectionLookup& lookup = DatabaseCollectionLookup();
        // An installed lookup decides alone, and its null result is final. The scan below accepts
        // only the exact class, not a derived one.
        if (lookup)
            return lookup(ifDatabase, collection->metaObject());
        // The database's own collection of that class.
        for (int kind = 0; kind <= ifobPackage; ++kind)
            if (auto* own =
                    qobject_cast<TMetaItemsCollection*>(ifDatabase->GetObjectCollection(kind));
                own && own->metaObject() == collection->metaObject())
                return own;
        return nullptr;
    }
    auto* ownerItem = qobject_cast<TMetaItem*>(owner);
    auto* ownerCollection =
        ownerItem ? qobject_cast<TMetaItemsCollection*>(ownerItem->GetCollection()) : nullptr;
    // An owner outside any collection cannot be found by name on the other side, so the collection
    // stands for itself.
    if (!ownerItem || !ownerCollection)
        return collection;
    TMetaItemsCollection* matchingOwners = GetMatchingCollection(ownerCollection, ifDatabase);
    TMetaItem* matchingOwner =
        matchingOwners
            ? qobject_cast<TMetaItem*>(matchingOwners->FindByName(ownerItem->GetName(), -1))
            : nullptr;
    if (!matchingOwner)
        return KeepsItselfWithoutOwner(collection) ? collection : nullptr;
    TMetaItemsCollection* sub =
        matchingOwner->GetSubCollection(collection->NamedItemClass().MetaObject);
    // The class must be identical. Otherwise the owner's children are searched by class and object
    // name, and failing that the sub-collection of the other class, or null, is returned.
    if (sub && sub->metaObject() == collection->metaObject())
        return sub;
    // Parameters: the owner's collection of the same direction.
    for (QObject* child : matchingOwner->children())
        if (child->metaObject() == collection->metaObject() &&
            child->objectName() == collection->objectName())
            return static_cast<TMetaItemsCollection*>(child);
    return sub;
}

namespace {

// Whether the collection is a project's; live is then the matching collection of the
// project's connected source, nullptr when there is none to read.
bool FindLiveCollection(TIFMetaItemsCollection* collection, TMetaItemsCollection*& live)
{
    live = nullptr;
    auto* project = collection ? qobject_cast<TIFProject*>(collection->GetIFDatabase()) : nullptr;
    if (!project)
        return false;
    TIFDatabase* source = project->Source();
    // True with a null live collection tells the callers that this is a project's collection with
    // nothing to read.
    if (!source || !source->GetConnected())
        return true;
    try {
        TMetaItemsCollection* matching = GetMatchingCollection(collection, project);
        // A collection matched to itself must not count as live, since mirroring would then clear
        // or rearrange the very entries it copies from.
        live = matching == collection ? nullptr : matching;
    } catch (const ETIFAppropriateCollectionDoesntExists&) {
    }
    return true;
}

// With names set, plain is ignored. Clearing again after the copy keeps the assigned values from
// counting as modifications of the target.
void TakeLiveData(TMetaObject* target, TMetaObject* live, bool names, bool plain)
{
    target->ClearModifications(false);
    if (names)
        target->AssignRenamed(live);
    else if (plain)
        target->Assign(live);
    else
        target->AssignReloaded(live);
    target->ClearModifications(false);
}

} // namespace

// Mode 0 empties the collection and rebuilds it, mode 1 merges names only, and any other mode
// merges full data into the existing objects.
bool MirrorProjectCollection(TIFMetaItemsCollection* collection, int mode)
{
    TMetaItemsCollection* live = nullptr;
    if (!FindLiveCollection(collection, live))
        return false;
    if (!live)
        return true;
    const bool plain = collection->GetSubObjectKinds() == 0;
    if (mode == 0)
        collection->Clear();
    // An empty collection needs no name searches; every live entry is inserted as new.
    const bool addAll = collection->Count() == 0;
    const bool names = mode == 1;
    if (names)
        live->RefreshNames();
    else
        live->Refresh();
    // A cancelled read leaves the copy as it is.
    if (RefreshCancelRequested())
        return true;
    {
        // The enclosing block ends the update before the dirty and refreshed flags are set below.
        const TUpdateGuard update(collection);
        // Entries before this position already match the live order. With A, B, C here and A, C, D
        // live: A stays, C moves to 1, D is inserted at 2, and B ends up at 3 and is deleted.
        int32_t position = 0;
        for (int32_t i = 0; i < live->Count(); ++i) {
            TMetaObject* source = live->GetItem(i);
            TMetaObject* target = nullptr;
            if (!addAll) {
                // The old name comes first, so a renamed object is still matched by the name it
                // had before.
                QByteArray name = source->GetOldName();
                if (name.isEmpty())
                    name = source->GetName();
                // Found at the running position without a search when the order holds.
                TMetaNamedItem* found = collection->FindByName(name, -1);
                const int32_t index = !found ? -1
                                      : position < collection->Count() && collection->GetItem(position) == found
                                          ? position
                                          : found->Index();
                if (index >= 0) {
                    target = collection->GetItem(index);
                    if (index != position)
                        target->SetIndex(position);
                }
            }
            if (!target)
                target = collection->InsertAt(position);
            TakeLiveData(target, source, names, plain);
            ++position;
        }
        // Whatever was pushed past the last live entry no longer exists there. Going backwards
        // keeps the remaining indexes valid during deletion.
        for (int32_t i = collection->Count() - 1; i >= position; --i)
            collection->DeleteItem(i, false);
    }
    collection->ResetDirty();
    collection->SetRefreshed(true);
    return true;
}

// Reloads a single object from its live counterpart, leaving the rest of the project's collection
// alone.
bool MirrorProjectItem(TIFMetaItem* object)
{
    TIFMetaItemsCollection* collection = object ? object->GetIFCollection() : nullptr;
    TMetaItemsCollection* live = nullptr;
    if (!FindLiveCollection(collection, live))
        return false;
    if (!live)
        return true;
    auto find = [&] {
        QByteArray name = object->GetOldName();
        if (name.isEmpty())
            name = object->GetName();
        const int32_t index = live->IndexOfName(name, -1);
        return index >= 0 ? live->GetItem(index) : nullptr;
    };
    TMetaObject* source = find();
    // Names are read at most once, and only if they have not been read yet; a name still missing
    // afterwards raises ENoItem.
    if (!source && !live->IsNamesRefreshed()) {
        live->RefreshNames();
        source = find();
    }
    if (!source)
        throw ENoItem(CommonLocalizeFormat(QStringLiteral("sItemNotFound"),
                                           QStringLiteral("Item '%s' is not found in collection."),
                                           {QString::fromUtf8(object->GetName())}));
    // The live object is reloaded before the copy, so the project does not take over outdated
    // values.
    source->Refresh();
    TakeLiveData(object, source, false, collection->GetSubObjectKinds() == 0);
    return true;
}

} // namespace harlock
