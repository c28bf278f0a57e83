#pragma once

#include "foundation/util/Classes.h"

#include <functional>
#include <memory>

namespace harlock {

class TMovableCollection;

// Walks a movable collection by index; starts before the first item.
class TMovableCollectionEnumerator {
public:
    explicit TMovableCollectionEnumerator(TMovableCollection* collection)
        : FCollection(collection)
    {
    }
    virtual ~TMovableCollectionEnumerator() = default;

    bool MoveNext();
    TCollectionItem* Current() const;
    int32_t CurrentIndex() const { return FIndex; }

private:
    int32_t FIndex = -1;
    TMovableCollection* FCollection;
};

using TMovableCollectionEnumeratorClass =
    std::function<TMovableCollectionEnumerator*(TMovableCollection*)>;

// A collection whose items can be moved to another place.
class TMovableCollection : public TCollection {
    Q_OBJECT
public:
    explicit TMovableCollection(TCollectionItemClass itemClass, QObject* owner = nullptr)
        : TCollection(std::move(itemClass), owner)
    {
    }

    // A new enumerator of the class GetEnumeratorClass gives, before the first item.
    std::unique_ptr<TMovableCollectionEnumerator> GetEnumerator();
    virtual TMovableCollectionEnumeratorClass GetEnumeratorClass() const;
    // Takes the item at curIndex out and puts it at newIndex; nothing when
    // curIndex is negative or equal to newIndex.
    virtual void MoveItem(int32_t curIndex, int32_t newIndex);
};

// Adds an item at the end and moves it to index when that lies before the end.
TCollectionItem* InsertCollectionItem(TMovableCollection* collection, int32_t index);

} // namespace harlock
