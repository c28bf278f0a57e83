#include "foundation/storing/StoringClasses.h"

namespace harlock {

bool TMovableCollectionEnumerator::MoveNext()
{
    if (!FCollection || FIndex >= FCollection->Count() - 1)
        return false;
    ++FIndex;
    return true;
}

TCollectionItem* TMovableCollectionEnumerator::Current() const
{
    return FCollection->GetItem(FIndex);
}

std::unique_ptr<TMovableCollectionEnumerator> TMovableCollection::GetEnumerator()
{
    return std::unique_ptr<TMovableCollectionEnumerator>(GetEnumeratorClass()(this));
}

TMovableCollectionEnumeratorClass TMovableCollection::GetEnumeratorClass() const
{
    return [](TMovableCollection* c) { return new TMovableCollectionEnumerator(c); };
}

void TMovableCollection::MoveItem(int32_t curIndex, int32_t newIndex)
{
    if (curIndex < 0 || curIndex == newIndex)
        return;
    auto& items = ItemList();
    const auto count = static_cast<int32_t>(items.size());
    if (curIndex >= count || newIndex < 0 || newIndex >= count)
        throw EListError(QStringLiteral("List index out of bounds (%1)")
                             .arg(curIndex >= count ? curIndex : newIndex));
    TCollectionItem* item = items[static_cast<size_t>(curIndex)];
    items.erase(items.begin() + curIndex);
    items.insert(items.begin() + newIndex, item);
    Changed();
}

TCollectionItem* InsertCollectionItem(TMovableCollection* collection, int32_t index)
{
    TCollectionItem* item = collection->Add();
    const int32_t last = collection->Count() - 1;
    if (index >= 0 && index < last)
        collection->MoveItem(last, index);
    return item;
}

} // namespace harlock
