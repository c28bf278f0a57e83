#pragma once

#include "foundation/util/Exception.h"
#include "foundation/util/SysErrors.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

namespace harlock {

class TCollection;
class TCollectionItem;

// Assign raises EConvertError (foundation/util/SysErrors.h) when the source cannot be
// copied into the destination.

// Raised by collections for an index outside the items.
class EListError : public Exception {
public:
    using Exception::Exception;
};

// An object whose published properties (Q_PROPERTY) can be stored and assigned.
class TPersistent : public QObject {
    Q_OBJECT
public:
    explicit TPersistent(QObject* parent = nullptr) : QObject(parent) {}
    ~TPersistent() override = default;

    // Copies the source into this object; the default asks the source (AssignTo)
    // and raises EConvertError when neither side knows how.
    virtual void Assign(TPersistent* source);

protected:
    virtual void AssignTo(TPersistent* dest);
};

// An object with an owner (the QObject parent); the owner frees its components.
class TComponent : public TPersistent {
    Q_OBJECT
public:
    explicit TComponent(QObject* owner = nullptr) : TPersistent(owner) {}
    QObject* Owner() const { return parent(); }
};

// How a collection makes its items: the item's meta-object and a factory that
// creates an item inside the given collection.
struct TCollectionItemClass {
    const QMetaObject* MetaObject = nullptr;
    std::function<TCollectionItem*(TCollection*)> Create;

    explicit operator bool() const { return MetaObject && Create; }
    bool InheritsFrom(const QMetaObject* meta) const
    {
        for (const QMetaObject* m = MetaObject; m; m = m->superClass())
            if (m == meta)
                return true;
        return false;
    }
};

// The item class of T, which must have a constructor T(TCollection*).
template <class T> TCollectionItemClass ItemClassOf()
{
    return TCollectionItemClass{&T::staticMetaObject,
                                [](TCollection* c) -> TCollectionItem* { return new T(c); }};
}

enum class TCollectionNotification { cnAdded, cnExtracting, cnDeleting };

// One entry of a TCollection. An item belongs to at most one collection; freeing
// the item takes it out of its collection.
class TCollectionItem : public TPersistent {
    Q_OBJECT
public:
    // Attaches the item to the collection (when given) at the end of its items.
    explicit TCollectionItem(TCollection* collection = nullptr);
    ~TCollectionItem() override;

    TCollection* Collection() const { return FCollection; }
    // Moves the item to another collection (or out of any when nullptr).
    virtual void SetCollection(TCollection* value);
    int32_t ID() const { return FID; }
    int32_t Index() const;
    virtual void SetIndex(int32_t value);
    virtual QString DisplayName() const;

protected:
    // Reports a change of this item, or of the whole collection when allItems.
    void Changed(bool allItems);

private:
    friend class TCollection;
    TCollection* FCollection = nullptr;
    int32_t FID = 0;
};

// An owned, ordered list of items made by the item class.
class TCollection : public TPersistent {
    Q_OBJECT
public:
    explicit TCollection(TCollectionItemClass itemClass, QObject* owner = nullptr);
    ~TCollection() override;

    const TCollectionItemClass& ItemClass() const { return FItemClass; }
    // The object that holds the collection: the QObject parent, or the owner given to a
    // collection made for adoption on another thread than the owner's until Adopt parents it.
    QObject* Owner() const { return FPendingOwner ? FPendingOwner : parent(); }
    // Parents a collection made for adoption (now on the owner's thread) to its owner.
    void Adopt();
    // While one lives, collections this thread makes for an owner of another thread keep
    // that owner for Adopt (a QObject parent must live on the thread that makes the child).
    class TAdoptionScope {
    public:
        TAdoptionScope();
        ~TAdoptionScope();
        TAdoptionScope(const TAdoptionScope&) = delete;
        TAdoptionScope& operator=(const TAdoptionScope&) = delete;

    private:
        bool FOuter;
    };

    virtual int32_t Count() const;
    virtual TCollectionItem* GetItem(int32_t index) const;
    TCollectionItem* Items(int32_t index) const { return GetItem(index); }
    TCollectionItem* Add();
    TCollectionItem* Insert(int32_t index);
    void Delete(int32_t index);
    virtual void Clear();
    TCollectionItem* FindItemID(int32_t id) const;
    int32_t IndexOf(const TCollectionItem* item) const;

    virtual void BeginUpdate();
    virtual void EndUpdate();
    int32_t UpdateCount() const { return FUpdateCount; }

    void Assign(TPersistent* source) override;

protected:
    // Runs when the content changed; item is nullptr for a change of the whole list.
    virtual void Update(TCollectionItem* item);
    virtual void Notify(TCollectionItem* item, TCollectionNotification action);
    void Changed();

    // Clears the collection and adds a copy of each item of other, in one update; nothing
    // when other is this collection.
    void CopyItemsOf(const TCollection* other);

    // The raw item list for descendants that reorder items.
    std::vector<TCollectionItem*>& ItemList() { return FItems; }
    const std::vector<TCollectionItem*>& ItemList() const { return FItems; }

private:
    friend class TCollectionItem;
    void InsertItem(TCollectionItem* item);
    void RemoveItem(TCollectionItem* item);

    TCollectionItemClass FItemClass;
    std::vector<TCollectionItem*> FItems;
    int32_t FUpdateCount = 0;
    int32_t FNextID = 0;
    QObject* FPendingOwner = nullptr;
};

// A collection of one item class, with the typed Add and GetItem.
template <class T> class TTypedCollection : public TCollection {
public:
    explicit TTypedCollection(QObject* owner = nullptr) : TCollection(ItemClassOf<T>(), owner) {}
    T* Add() { return static_cast<T*>(TCollection::Add()); }
    T* GetItem(int32_t index) const override
    {
        return static_cast<T*>(TCollection::GetItem(index));
    }
};

} // namespace harlock
