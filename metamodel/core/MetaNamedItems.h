#pragma once

#include "foundation/storing/StoringClasses.h"
#include "foundation/util/BaseTools.h"

#include <QByteArray>
#include <QByteArrayList>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace harlock {

class TMetaNamedItemCollection;
class TFullNameHashTable;

// The item class of a named-item collection: how items are made and the
// lookup-table parameters of the class.
struct TMetaNamedItemClass : TCollectionItemClass {
    int32_t HashTableSize = 4093;
    int32_t HashMultiplier1 = 3037;
    int32_t HashMultiplier2 = 8741;
};

// The item class of T, with the table parameters T declares (T::HashTableSize()…).
template <class T> TMetaNamedItemClass NamedItemClassOf()
{
    TMetaNamedItemClass c;
    static_cast<TCollectionItemClass&>(c) = ItemClassOf<T>();
    c.HashTableSize = T::HashTableSize();
    c.HashMultiplier1 = T::HashMultiplier1();
    c.HashMultiplier2 = T::HashMultiplier2();
    return c;
}

// A collection item with a name, an optional name space and an item type; it
// keeps its collection's lookup table right whenever a part of its key changes.
class TMetaNamedItem : public TCollectionItem, public IDLListItemAdapter {
    Q_OBJECT
    Q_PROPERTY(QByteArray Name READ GetName WRITE SetName)
    Q_PROPERTY(QByteArray NameSpace READ NameSpace WRITE SetNameSpace)
public:
    explicit TMetaNamedItem(TCollection* collection = nullptr);
    ~TMetaNamedItem() override;

    void Assign(TPersistent* source) override;
    void SetCollection(TCollection* value) override;

    // IDLListItemAdapter: the link node for list kind 1.
    TDLListItem* GetTDLListItem(int32_t listKind) override;
    // Runs each time the item is attached to a collection.
    virtual void SetCollectionOwner(TCollection* collection);

    virtual QByteArray GetName() const;
    virtual void SetName(const QByteArray& name);
    QByteArray NameSpace() const { return FNameSpace; }
    virtual void SetNameSpace(const QByteArray& nameSpace);
    virtual void SetNameSpaceAndName(const QByteArray& nameSpace, const QByteArray& name);
    virtual void SetNameAndSpace(const QByteArray& name, const QByteArray& nameSpace,
                                 int32_t itemType);

    // Hash text of a key: name space + "." + item type text + name.
    virtual QByteArray HashText(const QByteArray& nameSpace, const QByteArray& name,
                                int32_t itemType) const;
    static QByteArray BaseHashText(const QByteArray& nameSpace, const QByteArray& name,
                                   int32_t itemType);
    // Empty for a negative type, else two (or more) upper-case hex digits.
    static QByteArray ItemTypeText(int32_t itemType);
    static int32_t HashTableSize() { return 4093; }
    static int32_t HashMultiplier1() { return 3037; }
    static int32_t HashMultiplier2() { return 8741; }

    // Text appended to the name by GetQualifiedName; empty here.
    virtual QByteArray GetNameSuffix(bool quoted) const;
    QByteArray GetQualifiedName(bool quoted, bool withSuffix) const;
    QByteArray GetNameWithSuffix() const { return GetName() + GetNameSuffix(false); }

    uint8_t GetItemType() const { return static_cast<uint8_t>(FItemType & 0xFF); }
    int32_t RawItemType() const { return FItemType; }
    void SetItemType(int32_t value);
    void SetItemType7(int32_t value);

    TMetaNamedItemCollection* GetNamedCollection() const;

    // Whether the item is a system object of its database; no here.
    virtual bool IsSystemObject() const;
    // Name of the metadata object that owns the item, empty when none.
    virtual QByteArray OwnerObjectName() const;

protected:
    void ChangeKey(const QByteArray& oldNameSpace, const QByteArray& oldName, int32_t oldType,
                   const QByteArray& newNameSpace, const QByteArray& newName, int32_t newType);

private:
    friend class TFullNameHashTraits;
    friend class TMetaNamedItemCollection;
    TFullNameHashTable* TableOf(TMetaNamedItemCollection* collection, bool create) const;
    void Link(TFullNameHashTable* table);
    void Unlink(TFullNameHashTable* table);

    QByteArray FName;
    QByteArray FNameSpace;
    std::unique_ptr<TDLListItem> FLink;
    int32_t FItemType = -1;
    bool FInTable = false;
    int32_t FBucket = 0;
};

// The key of a lookup.
struct TFullNameHashSource {
    QByteArray Name;
    QByteArray NameSpace;
    int32_t TableSize = 0;
    int32_t Multiplier1 = 0;
    int32_t Multiplier2 = 0;
    int32_t ItemType = -1;
};

// Hash value of a text: bucket in 0 … tableSize - 1.
uint32_t FullNameHashValue(const QByteArray& text, uint32_t multiplier1, uint32_t multiplier2,
                           uint32_t tableSize);

class TFullNameHashTraits : public THashTraitsBase {
public:
    bool Equals(const TFullNameHashSource& key, TMetaNamedItem* item) const;
    int32_t HashOfKey(const TFullNameHashSource& key) const;
    int32_t HashOfItem(TMetaNamedItem* item) const;

    bool Equal(const void* key, IDLListItemAdapter* object) override;
    int32_t HashOfKey(const void* key) override;
    int32_t HashOfObject(IDLListItemAdapter* object) override;
};

class TFullNameHashTable : public THashTableBase {
public:
    explicit TFullNameHashTable(int32_t bucketCount)
        : THashTableBase(bucketCount, true, 1, new TFullNameHashTraits)
    {
    }
};

// A movable collection of named items with a constant-time lookup by
// (name, name space, item type).
class TMetaNamedItemCollection : public TMovableCollection {
    Q_OBJECT
public:
    using TForEachCallback = std::function<void(void* data, TMetaNamedItem* item, int32_t index,
                                                void* reserved, bool& stop)>;

    explicit TMetaNamedItemCollection(TMetaNamedItemClass itemClass, QObject* owner = nullptr);
    ~TMetaNamedItemCollection() override;

    void Assign(TPersistent* source) override;

    virtual void AssignItems(TCollection* source);
    virtual bool IsModified() const;
    virtual void ClearModifications(bool keep);
    virtual QByteArray NameSpaceSeparator() const;
    virtual QByteArray NameFormat() const;
    virtual bool IsCaseSensitive() const;
    virtual bool IsDirty() const;
    virtual void FillNames(QByteArrayList& strings, bool clear, QByteArrayList* nonSystemStrings,
                           const QByteArray& nameSpaceFilter);
    virtual TMetaNamedItem* FindItem(const QByteArray& name, const QByteArray& nameSpace,
                                     int32_t itemType);
    virtual TMetaNamedItem* Resort(TMetaNamedItem* item);
    virtual bool UsesNameSpaces() const;
    virtual bool NameSpaceInKey() const;
    virtual void AddCopies(TCollection* source);
    void Clear() override;
    virtual void ForEach(const TForEachCallback& callback, void* data);
    virtual void ResetDirty();

    const TMetaNamedItemClass& NamedItemClass() const { return FNamedItemClass; }
    TMetaNamedItem* GetItem(int32_t index) const override;
    int32_t IndexOfItem(const QByteArray& name, const QByteArray& nameSpace, int32_t itemType);
    TMetaNamedItem* FindByName(const QByteArray& text, int32_t itemType);
    int32_t IndexOfName(const QByteArray& text, int32_t itemType);
    // The item with the given item's key; a missing name or name space stands
    // for the item's own, type -1 for its own type.
    TMetaNamedItem* FindLike(TMetaNamedItem* item, const std::optional<QByteArray>& name,
                             const std::optional<QByteArray>& nameSpace, int32_t itemType);
    // A new, still unnamed item at its sorted place.
    TMetaNamedItem* AddNamed(const QByteArray& name, const QByteArray& nameSpace);
    int32_t FindInsertPosition(const QByteArray& name, const QByteArray& nameSpace) const;
    TFullNameHashTable* GetHashTable();
    bool HasHashTable() const { return FHashTable != nullptr; }

    int32_t NewItemCount() const { return FNewItemCount; }
    void SetNewItemCount(int32_t value) { FNewItemCount = value; }

    // A name like baseName that no other item of the collection has
    // ("NEW_TABLE", "NEW_TABLE1", …).
    static QByteArray GenerateUniqueName(TMetaNamedItemCollection* collection,
                                         const QByteArray& baseName, int32_t startNumber,
                                         bool splitNameSpace, bool ignoreCase, int32_t itemType,
                                         TMetaNamedItem* item, bool matchType);

    // NameFormat applied to a name.
    QByteArray FormatName(const QByteArray& name) const;
    // True when text is enclosed in the quoting characters of NameFormat.
    bool IsQuotedByFormat(const QByteArray& text) const;

private:
    friend class TMetaNamedItem;
    TMetaNamedItemClass FNamedItemClass;
    int32_t FNewItemCount = 0;
    std::unique_ptr<TFullNameHashTable> FHashTable;
};

// Encloses every part of a dotted name in the quote characters; a text that
// is empty or begins with the open character comes back unchanged.
QByteArray QuoteQualifiedName(const QByteArray& text, char openChar, char closeChar);
QByteArray QuoteQualifiedName(const QByteArray& text, char quoteChar);

} // namespace harlock
