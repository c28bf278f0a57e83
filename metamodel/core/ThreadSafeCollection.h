#pragma once

#include "foundation/util/Classes.h"

#include <QRecursiveMutex>

#include <memory>

namespace harlock {

// A collection shared between threads: every structural change and every
// indexed read goes under the collection's re-entrant lock, and an update
// (BeginUpdate … EndUpdate) holds the lock from its outermost level to its end.
class TThreadSafeCollection : public TCollection {
    Q_OBJECT
public:
    explicit TThreadSafeCollection(TCollectionItemClass itemClass, QObject* owner = nullptr);
    ~TThreadSafeCollection() override;

    void BeginUpdate() override;
    void EndUpdate() override;
    TCollectionItem* GetItem(int32_t index) const override;
    int32_t Count() const override;

    void Lock() const { FLock->lock(); }
    void Unlock() const { FLock->unlock(); }
    // Shared with the items, so that an item never outlives the lock it uses.
    const std::shared_ptr<QRecursiveMutex>& LockObject() const { return FLock; }

protected:
    void Notify(TCollectionItem* item, TCollectionNotification action) override;

private:
    std::shared_ptr<QRecursiveMutex> FLock;
};

// An item of a TThreadSafeCollection; it uses the lock of the collection it was
// created in (none when created without one).
class TThreadSafeCollectionItem : public TCollectionItem {
    Q_OBJECT
public:
    explicit TThreadSafeCollectionItem(TCollection* collection = nullptr);
    ~TThreadSafeCollectionItem() override;

    void Lock() const;
    void Unlock() const;
    void SetCollection(TCollection* value) override;
    void SetIndex(int32_t value) override;

private:
    std::shared_ptr<QRecursiveMutex> FLock;
};

// Holds a collection's lock for a scope.
class TCollectionLocker {
public:
    explicit TCollectionLocker(const TThreadSafeCollection* collection) : FCollection(collection)
    {
        FCollection->Lock();
    }
    ~TCollectionLocker() { FCollection->Unlock(); }
    TCollectionLocker(const TCollectionLocker&) = delete;
    TCollectionLocker& operator=(const TCollectionLocker&) = delete;

private:
    const TThreadSafeCollection* FCollection;
};

} // namespace harlock
