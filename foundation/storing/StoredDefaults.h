#pragma once

// Item defaults of stored collections: the registry storage leaves out item values equal to
// those of a free item with the values a new item starts with, and gives them back on load.
#include <functional>
#include <memory>

class QByteArray;
class QObject;
struct QMetaObject;

namespace harlock {

class TCollection;
class TCollectionItem;
class TRegistry;
namespace storing_detail {
struct TRegistryWalkOptions;
}

using TDefaultsItemMaker = std::function<std::unique_ptr<TCollectionItem>(const TCollection*)>;

// The item properties that are written whatever their value and never take the default's
// value on load (what a missing one means is decided elsewhere).
using TAlwaysStoredProperty = std::function<bool(const QByteArray& name)>;

// Collections of the class (and of classes below it) store their items against the item
// the maker gives (one in no collection), but for the properties alwaysStored names.
void RegisterDefaultsItem(const QMetaObject* collectionClass, TDefaultsItemMaker maker,
                          TAlwaysStoredProperty alwaysStored = {});
// The defaults item for the collection's items, or none: then every value is stored.
std::unique_ptr<TCollectionItem> NewDefaultsItem(const TCollection* collection);
// The always-stored properties of the collection's items; empty when none.
TAlwaysStoredProperty AlwaysStoredProperties(const TCollection* collection);

namespace storing_detail {

// As the calls of PropStorage.h (implemented there); values equal to those of defaults (an object of the same
// class) are not written, and removed unless freshKey says the key was just made. On load a
// value the key does not hold is that of defaults when given (else the object keeps its own).
void SaveObjectToKey(TRegistry& reg, QObject* object, const TRegistryWalkOptions& options,
                     bool pruneItems, const QObject* defaults, bool freshKey);
void LoadObjectFromKey(TRegistry& reg, QObject* object, const TRegistryWalkOptions& options,
                       const QObject* defaults);

} // namespace storing_detail

} // namespace harlock
