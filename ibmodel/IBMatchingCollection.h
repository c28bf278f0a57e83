#pragma once

#include <QMetaObject>

#include <functional>

namespace harlock {

class TIFDatabase;
class TIFMetaItem;
class TIFMetaItemsCollection;
class TMetaItemsCollection;
class TMetaObject;

// Replaces the lookup of the database's own collection of a collection class
// (by default the database's per-kind collection of that class, or nullptr).
using TDatabaseCollectionLookup =
    std::function<TMetaItemsCollection*(TIFDatabase* database, const QMetaObject* collectionClass)>;
TDatabaseCollectionLookup& DatabaseCollectionLookup();

// An offline project bound to a source database gives that database; anything
// else is returned unchanged.
TIFDatabase* ResolveProjectDatabase(TIFDatabase* database);

// The collection of the database (a project's source for a project) that matches
// a collection: a database-level collection of the same class, or an owned one
// looked up through its owner's name. Triggers, parameters, constraints, indices
// and fields owned by a database raise ETIFAppropriateCollectionDoesntExists.
TMetaItemsCollection* GetMatchingCollection(TMetaItemsCollection* collection,
                                            TMetaObject* database);

// A collection of a project is refreshed from the matching collection of the
// project's connected source, each object copied in; true when the collection
// belongs to a project (whether or not anything could be copied).
bool MirrorProjectCollection(TIFMetaItemsCollection* collection, int mode);
// An object of a project is reloaded from its counterpart in the connected
// source; true when the object belongs to a project.
bool MirrorProjectItem(TIFMetaItem* object);

} // namespace harlock
