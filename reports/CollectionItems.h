#pragma once

#include "metamodel/core/MetaObjects.h"

#include <QList>

#include <cstddef>

namespace harlock {

// The items of a collection that are of the class T (none without a collection).
template <class T> QList<T*> CollectionItems(TMetaItemsCollection* collection)
{
    QList<T*> items;
    if (!collection)
        return items;
    for (int32_t i = 0; i < collection->Count(); ++i)
        if (auto* item = qobject_cast<T*>(collection->GetItem(i)))
            items << item;
    return items;
}

// The Kind of each entry of a table, in the table's order.
template <class Entry, std::size_t N> QList<int> KindsOf(const Entry (&table)[N])
{
    QList<int> kinds;
    for (const Entry& entry : table)
        kinds << entry.Kind;
    return kinds;
}

} // namespace harlock
