#include "ibmodel/IBObjectLookup.h"

#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBTables.h"
#include "metamodel/core/MetaObjects.h"

namespace harlock {

TIFObjectLookup& IFObjectLookup()
{
    static TIFObjectLookup lookup;
    return lookup;
}

TMetaItemsCollection* IFObjectCollection(TIFDatabase* database, TIFDBObject kind)
{
    const TIFObjectLookup& lookup = IFObjectLookup();
    return database && lookup.Collection ? lookup.Collection(database, kind) : nullptr;
}

TIFList* IFLightList(TIFDatabase* database, TIFDBObject kind)
{
    const TIFObjectLookup& lookup = IFObjectLookup();
    return database && lookup.LightList ? lookup.LightList(database, kind) : nullptr;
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

} // namespace harlock
