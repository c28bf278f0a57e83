/*
 * Keeps an ordered list of owned items and reports changes to it. Items enter through InsertItem
 * and leave through RemoveItem, which their constructor, destructor and SetCollection call, so
 * deleting an item also unlists it. While the update count is above zero, Update calls are held
 * back. Assignment that the target cannot handle is passed to the source's AssignTo, which raises
 * by default.
 */
#include "foundation/util/Classes.h"

#include "foundation/util/UpdateGuard.h"

#include <QThread>

#include <algorithm>

namespace harlock {

void TPersistent::Assign(TPersistent* source)
{
    if (source) {
        source->AssignTo(this);
        return;
    }
    AssignTo(nullptr);
}

void TPersistent::AssignTo(TPersistent* dest)
{
    const QString from = QString::fromLatin1(metaObject()->className());
    const QString to =
        dest ? QString::fromLatin1(dest->metaObject()->className()) : QStringLiteral("nil");
    throw EConvertError(QStringLiteral("Cannot assign a %1 to a %2").arg(from, to));
}

// ---------------------------------------------------------------------------

TCollectionItem::TCollectionItem(TCollection* collection)
{
    // Runs during base construction, so Notify and Update meet an item whose derived part does not
    // exist yet.
    if (collection)
        collection->InsertItem(this);
}

TCollectionItem::~TCollectionItem()
{
    // The derived part is already destroyed here, so Notify may use only the base part.
    if (FCollection)
        FCollection->RemoveItem(this);
}

// Moving to another collection gives the item a new ID from that collection.
void TCollectionItem::SetCollection(TCollection* value)
{
    if (FCollection == value)
        return;
    if (FCollection)
        FCollection->RemoveItem(this);
    if (value)
        value->InsertItem(this);
}

int32_t TCollectionItem::Index() const
{
    return FCollection ? FCollection->IndexOf(this) : -1;
}

// value is the final position: moving A to 2 in A B C D erases it, giving B C D, then inserts it,
// giving B C A D.
void TCollectionItem::SetIndex(int32_t value)
{
    const int32_t cur = Index();
    if (cur < 0 || cur == value)
        return;
    auto& items = FCollection->FItems;
    if (value < 0 || value >= static_cast<int32_t>(items.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(value));
    TCollectionItem* self = items[cur];
    items.erase(items.begin() + cur);
    items.insert(items.begin() + value, self);
    Changed(true);
}

QString TCollectionItem::DisplayName() const
{
    return QString::fromLatin1(metaObject()->className());
}

// Update receives null when the whole list is affected, otherwise the single item.
void TCollectionItem::Changed(bool allItems)
{
    if (FCollection && FCollection->FUpdateCount == 0)
        FCollection->Update(allItems ? nullptr : this);
}

// ---------------------------------------------------------------------------

namespace {

thread_local bool tAdopting = false;

// An owner the collection keeps for Adopt instead of its QObject parent.
bool AdoptedOwner(const QObject* owner)
{
    // A QObject cannot have a parent living in another thread, so such an owner is set aside until
    // Adopt.
    return tAdopting && owner && owner->thread() != QThread::currentThread();
}

} // namespace

// Remembers the outer value so that nested scopes restore it.
TCollection::TAdoptionScope::TAdoptionScope() : FOuter(tAdopting)
{
    tAdopting = true;
}

TCollection::TAdoptionScope::~TAdoptionScope()
{
    tAdopting = FOuter;
}

TCollection::TCollection(TCollectionItemClass itemClass, QObject* owner)
    : TPersistent(AdoptedOwner(owner) ? nullptr : owner), FItemClass(std::move(itemClass)),
      FPendingOwner(AdoptedOwner(owner) ? owner : nullptr)
{
}

// The collection must live in its owner's thread by now, since setParent requires that. A second
// call does nothing.
void TCollection::Adopt()
{
    if (!FPendingOwner)
        return;
    setParent(FPendingOwner);
    FPendingOwner = nullptr;
}

TCollection::~TCollection()
{
    // Suppresses Update during destruction; Notify still runs. Each deleted item removes itself
    // from FItems, which ends the loop.
    FUpdateCount = 1;
    while (!FItems.empty())
        delete FItems.back();
}

int32_t TCollection::Count() const
{
    return static_cast<int32_t>(FItems.size());
}

TCollectionItem* TCollection::GetItem(int32_t index) const
{
    if (index < 0 || index >= static_cast<int32_t>(FItems.size()))
        throw EListError(QStringLiteral("List index out of bounds (%1)").arg(index));
    return FItems[static_cast<size_t>(index)];
}

TCollectionItem* TCollection::Add()
{
    if (!FItemClass)
        throw EConvertError(QStringLiteral("Collection %1 has no item class")
                                .arg(QString::fromLatin1(metaObject()->className())));
    TCollectionItem* item = FItemClass.Create(this);
    // The item's constructor may already have joined this collection; joining again is skipped.
    if (item->Collection() != this)
        item->SetCollection(this);
    return item;
}

TCollectionItem* TCollection::Insert(int32_t index)
{
    // Add appends the item and SetIndex then moves it, two changes under one guard.
    const TUpdateGuard update(this);
    TCollectionItem* item = Add();
    item->SetIndex(index);
    return item;
}

void TCollection::Delete(int32_t index)
{
    TCollectionItem* item = GetItem(index);
    // Sent while the item is still whole; its destructor then causes cnExtracting. Clear sends
    // only the latter.
    Notify(item, TCollectionNotification::cnDeleting);
    delete item;
}

void TCollection::Clear()
{
    if (FItems.empty())
        return;
    const TUpdateGuard update(this);
    while (!FItems.empty())
        delete FItems.back();
}

TCollectionItem* TCollection::FindItemID(int32_t id) const
{
    for (TCollectionItem* item : FItems)
        if (item->FID == id)
            return item;
    return nullptr;
}

int32_t TCollection::IndexOf(const TCollectionItem* item) const
{
    auto it = std::find(FItems.begin(), FItems.end(), item);
    return it == FItems.end() ? -1 : static_cast<int32_t>(it - FItems.begin());
}

void TCollection::BeginUpdate()
{
    ++FUpdateCount;
}

void TCollection::EndUpdate()
{
    // With nested updates only the outermost call reaches zero and triggers Update, even if
    // nothing changed.
    --FUpdateCount;
    Changed();
}

void TCollection::Assign(TPersistent* source)
{
    auto* other = qobject_cast<TCollection*>(source);
    // A null source also lands here and raises.
    if (!other) {
        TPersistent::Assign(source);
        return;
    }
    CopyItemsOf(other);
}

void TCollection::CopyItemsOf(const TCollection* other)
{
    // Copying onto itself would clear the items before they were read.
    if (other == this)
        return;
    const TUpdateGuard update(this);
    Clear();
    for (int32_t i = 0; i < other->Count(); ++i)
        Add()->Assign(other->GetItem(i));
}

void TCollection::Update(TCollectionItem*) {}

void TCollection::Notify(TCollectionItem*, TCollectionNotification) {}

void TCollection::Changed()
{
    if (FUpdateCount == 0)
        Update(nullptr);
}

// The item is listed, linked and numbered before Notify sees it. IDs count upwards and are not
// reused after a removal.
void TCollection::InsertItem(TCollectionItem* item)
{
    FItems.push_back(item);
    item->FCollection = this;
    item->FID = FNextID++;
    Notify(item, TCollectionNotification::cnAdded);
    Changed();
}

void TCollection::RemoveItem(TCollectionItem* item)
{
    // Comes before the erase, so the item still has its index and collection.
    Notify(item, TCollectionNotification::cnExtracting);
    // Searched from the end: clearing removes the last item first.
    auto it = std::find(FItems.rbegin(), FItems.rend(), item);
    // A reverse iterator's base lies one element further on, so stepping once gives the found
    // item: for the last one, end() - 1.
    if (it != FItems.rend())
        FItems.erase(std::next(it).base());
    item->FCollection = nullptr;
    Changed();
}

} // namespace harlock
