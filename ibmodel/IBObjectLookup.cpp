/*
 * Finds collections and named objects of a database through functions installed at run time in one
 * shared TIFObjectLookup. Database lookups use the installed function if there is one and the
 * database's own collection otherwise. Name searches build on these lookups and differ in when
 * they refresh the names.
 */
#include "ibmodel/IBObjectLookup.h"

#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "metamodel/core/MetaObjects.h"

namespace harlock {

// Returned by reference so that installers can assign its members; later lookups see the change at
// once.
TIFObjectLookup& IFObjectLookup()
{
    static TIFObjectLookup lookup;
    return lookup;
}

namespace {

// The installed lookup's answer, else the database's own collection of the kind as a T.
template <class T, class Lookup>
T* LookedUp(TIFDatabase* database, TIFDBObject kind, const Lookup& lookup)
{
    if (!database)
        return nullptr;
    // An installed lookup has the last word: if it answers null, the database's own collection is
    // not tried.
    if (lookup)
        return lookup(database, kind);
    return qobject_cast<T*>(database->GetObjectCollection(kind));
}

} // namespace

TMetaItemsCollection* IFObjectCollection(TIFDatabase* database, TIFDBObject kind)
{
    return LookedUp<TMetaItemsCollection>(database, kind, IFObjectLookup().Collection);
}

TIFList* IFLightList(TIFDatabase* database, TIFDBObject kind)
{
    return LookedUp<TIFList>(database, kind, IFObjectLookup().LightList);
}

TMetaItemsCollection* IFSubCollection(TMetaObject* owner, TIFDBObject kind)
{
    if (!owner)
        return nullptr;
    // The owner's own answer comes first. It needs the kind's class to be registered; otherwise
    // the table and installed lookups below take over.
    if (auto* item = qobject_cast<TMetaItem*>(owner))
        if (const QMetaObject* cls = ObjectTypeToClass(kind, false))
            if (TMetaItemsCollection* c = item->GetSubCollection(cls))
                return c;
    if (auto* table = qobject_cast<TIFTable*>(owner)) {
        switch (kind) {
        case ifobField:
        case ifobComputedField:
            return table->GetFields();
        case ifobIndex:
        case ifobExpressionIndex:
            return table->GetIndices();
        case ifobPrimary:
        case ifobForeign:
        case ifobUnique:
        case ifobCheck:
            return table->GetConstraints();
        case ifobTrigger:
            return table->GetTriggerCollection();
        default:
            break;
        }
    }
    const TIFObjectLookup& lookup = IFObjectLookup();
    return lookup.SubCollection ? lookup.SubCollection(owner, kind) : nullptr;
}

TMetaObject* IFFindInCollection(TMetaItemsCollection* collection, const QByteArray& name,
                                bool checkNames, int32_t itemType)
{
    if (!collection || name.isEmpty())
        return nullptr;
    if (checkNames)
        collection->CheckRefreshNames();
    auto* found = qobject_cast<TMetaObject*>(collection->FindByName(name, itemType));
    // With checkNames a miss is final, since the names were checked beforehand.
    if (!found && !checkNames) {
        collection->RefreshNames();
        found = qobject_cast<TMetaObject*>(collection->FindByName(name, itemType));
    }
    return found;
}

TMetaObject* IFFindObject(TIFDatabase* database, TIFDBObject kind, const QByteArray& name,
                          bool checkNames)
{
    return IFFindInCollection(IFObjectCollection(database, kind), name, checkNames);
}

// Does not use IFFindInCollection, which would refresh the names after a miss.
TMetaObject* IFFindHeldObject(TIFDatabase* database, TIFDBObject kind, const QByteArray& name)
{
    TMetaItemsCollection* collection = IFObjectCollection(database, kind);
    if (!collection || name.isEmpty())
        return nullptr;
    return qobject_cast<TMetaObject*>(collection->FindByName(name, -1));
}

} // namespace harlock
