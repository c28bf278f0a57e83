#pragma once

#include "ibmodel/IBGlobal.h"

#include <QByteArray>

#include <functional>
#include <memory>

namespace harlock {

class TIFDatabase;
class TIFList;
class TMetaItemsCollection;
class TMetaObject;

// How model classes reach a database's object collections and an object's
// sub-collections. The database's kind table installs Collection; SubCollection
// serves owners whose classes do not answer GetSubCollection themselves. Both may
// be unset: lookups then answer none.
struct TIFObjectLookup {
    std::function<TMetaItemsCollection*(TIFDatabase* database, TIFDBObject kind)> Collection;
    std::function<TMetaItemsCollection*(TMetaObject* owner, TIFDBObject kind)> SubCollection;
    // The database's light list of a kind (triggers, parameters, columns,
    // indices, constraints).
    std::function<TIFList*(TIFDatabase* database, TIFDBObject kind)> LightList;
};

TIFObjectLookup& IFObjectLookup();

// The database's collection of a kind, or none.
TMetaItemsCollection* IFObjectCollection(TIFDatabase* database, TIFDBObject kind);
// The database's light list of a kind, or none.
TIFList* IFLightList(TIFDatabase* database, TIFDBObject kind);
// The database's light list of a kind, refreshed when outdated; without one, a list of the
// caller's own, read now and kept in own.
template <class List>
List* SharedOrOwnLightList(TIFDatabase* database, TIFDBObject kind, std::unique_ptr<List>& own)
{
    if (auto* shared = qobject_cast<List*>(IFLightList(database, kind))) {
        shared->CheckRefresh();
        return shared;
    }
    own = std::make_unique<List>(database);
    own->Refresh();
    return own.get();
}
// The owner's collection of a kind (a table's columns, indices, constraints and
// triggers, a procedure's parameters ...), or none.
TMetaItemsCollection* IFSubCollection(TMetaObject* owner, TIFDBObject kind);
// The object of that name in the database's collection of the kind. With
// checkNames the collection's names are refreshed when outdated first; a name
// still missing without checkNames gets one names refresh and a second look.
TMetaObject* IFFindObject(TIFDatabase* database, TIFDBObject kind, const QByteArray& name,
                          bool checkNames);
// The object of that name among the names the model holds now; never reads from the server,
// so it suits the window's thread.
TMetaObject* IFFindHeldObject(TIFDatabase* database, TIFDBObject kind, const QByteArray& name);
// The same in a collection.
TMetaObject* IFFindInCollection(TMetaItemsCollection* collection, const QByteArray& name,
                                bool checkNames, int32_t itemType = -1);

} // namespace harlock
