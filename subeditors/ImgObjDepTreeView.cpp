/*
 * Stores the items of a dependency graph in a hash table of 256 buckets and shows them through the
 * base tree view. An item enters the table in its constructor and leaves it in its destructor, so
 * deleting items is what empties the table. AddLink finds or makes both ends of a link, and
 * SetRootByName picks the item the tree starts from. Clear takes the root away before the items
 * are freed.
 */
#include "subeditors/ImgObjDepTreeView.h"

namespace harlock {

// ---------------------------------------------------------------- THashedDepItem

THashedDepItem::THashedDepItem(TDepItemHashTable* table, const QString& caption, int kind)
    : FTable(table), FNode(this)
{
    // Caption and kind must be set before Add, because HashOfObject computes the bucket from them.
    // Changing either while the item is in the table would make look-ups search another bucket.
    Caption = caption;
    ImageIndex = kind;
    FTable->Add(static_cast<IDLListItemAdapter*>(this));
    ++FTable->FCount;
}

THashedDepItem::~THashedDepItem()
{
    // Done in this destructor because the object still counts as a THashedDepItem here; in a base
    // destructor the traits' dynamic_cast would give null.
    FTable->Remove(static_cast<IDLListItemAdapter*>(this));
    --FTable->FCount;
}

// ---------------------------------------------------------------- traits

int32_t TDepItemHashTraits::Hash(const QString& caption, int kind)
{
    const QByteArray bytes = caption.toUtf8();
    // For "AB" and kind 3 the bytes 65 and 66 xor to 3, the length is even, and the bucket is 6.
    // For "A" the odd length turns 65 into 193, and the bucket is 196.
    int x = 0;
    for (char c : bytes)
        x ^= uint8_t(c);
    if (bytes.size() % 2)
        x |= 128;
    const int value = (kind + x) % BucketCount;
    // The remainder keeps the sign in C++, so a negative sum is shifted up: -5 becomes bucket 251.
    return value < 0 ? value + BucketCount : value;
}

bool TDepItemHashTraits::Equal(const void* key, IDLListItemAdapter* object)
{
    const auto* k = static_cast<const TDepItemKey*>(key);
    const auto* item = dynamic_cast<THashedDepItem*>(object);
    return item && item->ImageIndex == k->Kind && item->Caption == k->Caption;
}

int32_t TDepItemHashTraits::HashOfKey(const void* key)
{
    const auto* k = static_cast<const TDepItemKey*>(key);
    return Hash(k->Caption, k->Kind);
}

int32_t TDepItemHashTraits::HashOfObject(IDLListItemAdapter* object)
{
    const auto* item = dynamic_cast<THashedDepItem*>(object);
    return item ? Hash(item->Caption, item->ImageIndex) : 0;
}

// ---------------------------------------------------------------- table

TDepItemHashTable::TDepItemHashTable()
    : THashTableBase(TDepItemHashTraits::BucketCount, true, 0, new TDepItemHashTraits)
{
}

THashedDepItem* TDepItemHashTable::FindItem(const QString& caption, int kind)
{
    const TDepItemKey key{caption, kind};
    IDLListItemAdapter* object = nullptr;
    if (!Find(&key, object))
        return nullptr;
    return dynamic_cast<THashedDepItem*>(object);
}

void TDepItemHashTable::FreeAll()
{
    // Each delete unlinks the bucket's head, so the inner loop meets a new head until the bucket
    // is empty.
    for (int32_t i = 0; i < Buckets().Count(); ++i)
        while (TDLListItem* head = Buckets().Bucket(i))
            delete dynamic_cast<THashedDepItem*>(head->Object());
}

// ---------------------------------------------------------------- view

TImgObjDepTreeView::TImgObjDepTreeView(QWidget* parent, const QString& name)
    : TDepTreeView(parent, name), FTable(std::make_unique<TDepItemHashTable>())
{
}

TImgObjDepTreeView::~TImgObjDepTreeView()
{
    // Runs while the table still exists. The base destructor comes after FTable is gone and must
    // not be left with a root from it.
    Clear();
}

TDepItem* TImgObjDepTreeView::FindItem(const QString& caption, int kind)
{
    return FTable->FindItem(caption, kind);
}

TDepItem* TImgObjDepTreeView::NewItem(const QString& caption, int kind)
{
    // There is no look-up here; FindOrNew is the path that avoids a second item with the same key.
    // The table frees the item, not the caller.
    return new THashedDepItem(FTable.get(), caption, kind);
}

TDepItem* TImgObjDepTreeView::FindOrNew(const QString& caption, int kind)
{
    if (TDepItem* item = FindItem(caption, kind))
        return item;
    return NewItem(caption, kind);
}

void TImgObjDepTreeView::AddLink(const QString& caption1, int kind1, int kind2, const QString& caption2)
{
    TDepItem* first = FindOrNew(caption1, kind1);
    TDepItem* second = FindOrNew(caption2, kind2);
    second->AddDependency(first);
}

bool TImgObjDepTreeView::SetRootByName(const QString& caption, int kind)
{
    TDepItem* item = FindItem(caption, kind);
    if (!item)
        return false;
    SetRootItem(item);
    return true;
}

void TImgObjDepTreeView::Clear()
{
    SetRootItem(nullptr);
    FTable->FreeAll();
}

} // namespace harlock
