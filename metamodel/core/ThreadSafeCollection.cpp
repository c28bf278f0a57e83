/*
 * Puts one recursive mutex around a collection and its items, so that threads can share both.
 * Collection methods lock, call the base class and unlock; items share ownership of the same mutex
 * and do likewise for their own moves. The mutex is recursive because locked calls nest, as when
 * Count runs inside an update.
 */
#include "metamodel/core/ThreadSafeCollection.h"

#include <QScopeGuard>

namespace harlock {

TThreadSafeCollection::TThreadSafeCollection(TCollectionItemClass itemClass, QObject* owner)
    : TCollection(std::move(itemClass), owner), FLock(std::make_shared<QRecursiveMutex>())
{
}

TThreadSafeCollection::~TThreadSafeCollection()
{
    // The items go while the lock still guards the list.
    FLock->lock();
    try {
        TCollection::Clear();
    } catch (...) {
    }
    FLock->unlock();
}

void TThreadSafeCollection::BeginUpdate()
{
    // Stays locked until the matching EndUpdate, which must run on the same thread, since only the
    // owner may unlock a QRecursiveMutex.
    FLock->lock();
    TCollection::BeginUpdate();
}

void TThreadSafeCollection::EndUpdate()
{
    const auto unlock = qScopeGuard([this] { FLock->unlock(); });
    TCollection::EndUpdate();
}

TCollectionItem* TThreadSafeCollection::GetItem(int32_t index) const
{
    TCollectionLocker lock(this);
    return TCollection::GetItem(index);
}

int32_t TThreadSafeCollection::Count() const
{
    TCollectionLocker lock(this);
    return TCollection::Count();
}

void TThreadSafeCollection::Notify(TCollectionItem* item, TCollectionNotification action)
{
    TCollectionLocker lock(this);
    TCollection::Notify(item, action);
}

// ---------------------------------------------------------------------------

TThreadSafeCollectionItem::TThreadSafeCollectionItem(TCollection* collection)
    : TCollectionItem(nullptr)
{
    // The base got nullptr, so joining the list waits until FLock is set. A plain TCollection
    // leaves it null, and Lock and Unlock then do nothing.
    if (auto* safe = qobject_cast<TThreadSafeCollection*>(collection))
        FLock = safe->LockObject();
    if (collection) {
        Lock();
        const auto unlock = qScopeGuard([this] { Unlock(); });
        TCollectionItem::SetCollection(collection);
    }
}

TThreadSafeCollectionItem::~TThreadSafeCollectionItem()
{
    Lock();
    // Detached here, because FLock no longer exists when the base destructor runs.
    TCollectionItem::SetCollection(nullptr);
    Unlock();
}

void TThreadSafeCollectionItem::Lock() const
{
    if (FLock)
        FLock->lock();
}

void TThreadSafeCollectionItem::Unlock() const
{
    if (FLock)
        FLock->unlock();
}

void TThreadSafeCollectionItem::SetCollection(TCollection* value)
{
    Lock();
    const auto unlock = qScopeGuard([this] { Unlock(); });
    TCollectionItem::SetCollection(value);
}

void TThreadSafeCollectionItem::SetIndex(int32_t value)
{
    Lock();
    const auto unlock = qScopeGuard([this] { Unlock(); });
    TCollectionItem::SetIndex(value);
}

} // namespace harlock
