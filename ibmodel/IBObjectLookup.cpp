#include "ibmodel/IBObjectLookup.h"

#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "metamodel/core/MetaObjects.h"

namespace harlock {

TIFObjectLookup& IFObjectLookup()
{
    static TIFObjectLookup lookup;
    return lookup;
}

TMetaItemsCollection* IFObjectCollection(TIFDatabase* database, TIFDBObject kind)
{
    if (!database)
        return nullptr;
    const TIFObjectLookup& lookup = IFObjectLookup();
    if (lookup.Collection)
        return lookup.Collection(database, kind);
    return qobject_cast<TMetaItemsCollection*>(database->GetObjectCollection(kind));
}

TIFList* IFLightList(TIFDatabase* database, TIFDBObject kind)
{
    if (!database)
        return nullptr;
    const TIFObjectLookup& lookup = IFObjectLookup();
    if (lookup.LightList)
        return lookup.LightList(database, kind);
    return qobject_cast<TIFList*>(database->GetObjectCollection(kind));
}

TMetaItemsCollection* IFSubCollection(TMetaObject* owner, TIFDBObject kind)
{
    if (!owner)
        return nullptr;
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

TMetaObject* IFFindHeldObject(TIFDatabase* database, TIFDBObject kind, const QByteArray& name)
{
    TMetaItemsCollection* collection = IFObjectCollection(database, kind);
    if (!collection || name.isEmpty())
        return nullptr;
    return qobject_cast<TMetaObject*>(collection->FindByName(name, -1));
}

} // namespace harlock
