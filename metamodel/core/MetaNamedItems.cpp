/*
 * Gives collection items a key of name, name space and item type, and finds them by it through a
 * hash table that belongs to the collection. Key setters funnel into ChangeKey, which takes the
 * item out of its bucket, stores the new values and links it again. SetCollection and the
 * destructor do the same work when an item moves or dies. Lookups build a key and hash it with the
 * item class's table size and multipliers, so key and item must hash alike. On top of the lookup
 * sit sorted insertion, name listing and the search for a free name. The table is made on first
 * need and dropped before the items when the collection is destroyed.
 */
#include "metamodel/core/MetaNamedItems.h"

#include "foundation/storing/AnsiText.h"
#include "foundation/util/UpdateGuard.h"

#include <map>

#include <algorithm>
#include <set>

namespace harlock {

// ---------------------------------------------------------------------------
// Named item

TMetaNamedItem::TMetaNamedItem(TCollection* collection)
    : TCollectionItem(nullptr), FLink(std::make_unique<TDLListItem>(this))
{
    FItemType = -1;
    // The base gets nullptr and attaching waits until here, because FLink must exist and a call
    // from the base constructor would not reach this class's SetCollection. A new item has neither
    // name nor name space, so it stays out of the table until its key first changes.
    if (collection)
        SetCollection(collection);
}

TMetaNamedItem::~TMetaNamedItem()
{
    // The lookup passes create as false: an item that is going away must not cause a table to be
    // built. If the collection has already dropped its table, only the flag is cleared.
    if (FInTable) {
        if (TFullNameHashTable* table = TableOf(GetNamedCollection(), false))
            Unlink(table);
        FInTable = false;
    }
    // Out of the collection while the link node still exists.
    TCollectionItem::SetCollection(nullptr);
}

TFullNameHashTable* TMetaNamedItem::TableOf(TMetaNamedItemCollection* collection, bool create) const
{
    if (!collection)
        return nullptr;
    // May return null when create is false, so callers that unlink have to check. Linking asks
    // with true, which makes the first keyed item build the table.
    return create ? collection->GetHashTable() : collection->FHashTable.get();
}

// The item's bucket is kept from its insertion, so that it leaves the right
// bucket whatever its hash text gives at that time (also while it is destroyed).
void TMetaNamedItem::Link(TFullNameHashTable* table)
{
    // The hash reads the item's collection and key fields, so both must hold their final values
    // before this call.
    FBucket = table->Traits()->HashOfObject(this);
    table->Buckets().InsertAt(FBucket, FLink.get());
    FInTable = true;
}

void TMetaNamedItem::Unlink(TFullNameHashTable* table)
{
    table->Buckets().RemoveAt(FBucket, FLink.get());
    FInTable = false;
}

// The order matters: unlinking needs the old collection, which GetNamedCollection can give only
// before the base call, and linking needs the new one, which it gives only afterwards.
void TMetaNamedItem::SetCollection(TCollection* value)
{
    if (value == Collection())
        return;
    // The item leaves the old lookup table and enters the new one with its key.
    const bool keyed = FInTable;
    if (FInTable) {
        if (TFullNameHashTable* table = TableOf(GetNamedCollection(), false))
            Unlink(table);
        FInTable = false;
    }
    TCollectionItem::SetCollection(value);
    // A keyed item keeps its key in the new collection, also one that was out of any
    // collection meanwhile.
    if (value && (keyed || !FName.isEmpty() || !FNameSpace.isEmpty())) {
        // Stays null when the new collection is not a TMetaNamedItemCollection; the item then
        // keeps its key but is in no table.
        if (TFullNameHashTable* table = TableOf(GetNamedCollection(), true)) {
            Link(table);
        }
    }
    if (value)
        SetCollectionOwner(value);
}

void TMetaNamedItem::Assign(TPersistent* source)
{
    if (auto* named = qobject_cast<TMetaNamedItem*>(source)) {
        // All three key parts go over in one call, so the item is hashed again once and is not
        // findable under a half-changed key. The base Assign is not run for a named source.
        SetNameAndSpace(named->GetName(), named->NameSpace(), named->FItemType);
        return;
    }
    TCollectionItem::Assign(source);
}

TDLListItem* TMetaNamedItem::GetTDLListItem(int32_t listKind)
{
    // Kind 1 is the number TFullNameHashTable hands to its base class, so the two must change
    // together.
    return listKind == 1 ? FLink.get() : nullptr;
}

void TMetaNamedItem::SetCollectionOwner(TCollection*) {}

QByteArray TMetaNamedItem::GetName() const
{
    return FName;
}

void TMetaNamedItem::SetName(const QByteArray& name)
{
    ChangeKey(FNameSpace, FName, FItemType, FNameSpace, name, FItemType);
}

void TMetaNamedItem::SetNameSpace(const QByteArray& nameSpace)
{
    ChangeKey(FNameSpace, FName, FItemType, nameSpace, FName, FItemType);
}

void TMetaNamedItem::SetNameSpaceAndName(const QByteArray& nameSpace, const QByteArray& name)
{
    ChangeKey(FNameSpace, FName, FItemType, nameSpace, name, FItemType);
}

void TMetaNamedItem::SetNameAndSpace(const QByteArray& name, const QByteArray& nameSpace,
                                     int32_t itemType)
{
    ChangeKey(FNameSpace, FName, FItemType, nameSpace, name, itemType);
}

void TMetaNamedItem::SetItemType(int32_t value)
{
    ChangeKey(FNameSpace, FName, FItemType, FNameSpace, FName, value);
}

void TMetaNamedItem::SetItemType7(int32_t value)
{
    // Keeps the low seven bits, so the result lies in 0 to 127: 0x85 becomes 5, and -1 becomes 127
    // rather than staying untyped.
    SetItemType(value & 0x7F);
}

// The one place that changes the key fields. Without a named collection there is no table and the
// values are just stored; SetCollection links the item later.
void TMetaNamedItem::ChangeKey(const QByteArray& oldNameSpace, const QByteArray& oldName,
                               int32_t oldType, const QByteArray& newNameSpace,
                               const QByteArray& newName, int32_t newType)
{
    TMetaNamedItemCollection* collection = GetNamedCollection();
    const bool nameChanged = oldName != newName;
    const bool typeChanged = oldType != newType;
    const bool spaceChanged = oldNameSpace != newNameSpace;
    // In a collection without name spaces, a change of the name space alone ends here and is not
    // stored. A detached item counts it, since its later collection may use name spaces.
    const bool spaceCounts = !collection || collection->UsesNameSpaces();
    if (!nameChanged && !typeChanged && !(spaceChanged && spaceCounts))
        return;
    TFullNameHashTable* table = TableOf(collection, true);
    if (table && FInTable) {
        Unlink(table);
        FInTable = false;
    }
    // Copies first: the arguments may refer to the fields.
    const QByteArray name = newName;
    const QByteArray space = newNameSpace;
    if (nameChanged)
        FName = name;
    if (spaceChanged)
        FNameSpace = space;
    if (typeChanged)
        FItemType = newType;
    // Also links an item that was not in the table before, which is how a new item enters it. An
    // item whose name is changed to an empty one stays linked.
    if (table) {
        Link(table);
    }
}

QByteArray TMetaNamedItem::ItemTypeText(int32_t itemType)
{
    if (itemType < 0)
        return {};
    QByteArray text = QByteArray::number(itemType, 16).toUpper();
    // Pads to two digits: 5 gives "05", 26 gives "1A" and 300 gives "12C".
    if (text.size() < 2)
        text.prepend('0');
    return text;
}

QByteArray TMetaNamedItem::BaseHashText(const QByteArray& nameSpace, const QByteArray& name,
                                        int32_t itemType)
{
    // Name space "S", type 5 and name "T" give "S.05T"; no name space, type -1 and "T" give ".T".
    // Different keys can share a text, as type -1 with "05T" and type 5 with "T" do. That costs
    // only a shared bucket, because Equals compares the fields one by one.
    return nameSpace + '.' + ItemTypeText(itemType) + name;
}

QByteArray TMetaNamedItem::HashText(const QByteArray& nameSpace, const QByteArray& name,
                                    int32_t itemType) const
{
    return BaseHashText(nameSpace, name, itemType);
}

QByteArray TMetaNamedItem::GetNameSuffix(bool) const
{
    return {};
}

QByteArray TMetaNamedItem::GetQualifiedName(bool quoted, bool withSuffix) const
{
    TMetaNamedItemCollection* collection = GetNamedCollection();
    QByteArray result;
    // The name space is shown only if the collection uses name spaces. Each part is formatted on
    // its own, so the separator stays outside the quotes. Without a collection no format is known
    // and the name comes back plain even when quoted is set.
    if (!FNameSpace.isEmpty() && collection && collection->UsesNameSpaces()) {
        result = quoted ? collection->FormatName(FNameSpace) + collection->NameSpaceSeparator() +
                              collection->FormatName(GetName())
                        : FNameSpace + collection->NameSpaceSeparator() + GetName();
    } else {
        result = quoted && collection ? collection->FormatName(GetName()) : GetName();
    }
    if (withSuffix)
        result += GetNameSuffix(quoted);
    return result;
}

TMetaNamedItemCollection* TMetaNamedItem::GetNamedCollection() const
{
    return qobject_cast<TMetaNamedItemCollection*>(Collection());
}

bool TMetaNamedItem::IsSystemObject() const
{
    return false;
}

QByteArray TMetaNamedItem::OwnerObjectName() const
{
    return {};
}

// ---------------------------------------------------------------------------
// Lookup table

uint32_t FullNameHashValue(const QByteArray& text, uint32_t multiplier1, uint32_t multiplier2,
                           uint32_t tableSize)
{
    // Reads the text in groups of four bytes, lowest byte first, and mixes them in turn into two
    // sums, d and e. A short last group is filled up with zero bits. Unsigned arithmetic wraps,
    // which is harmless here.
    uint32_t d = 0;
    uint32_t e = 0;
    bool toD = true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text.constData());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; i += 4) {
        uint32_t word = 0;
        for (qsizetype k = 0; k < 4 && i + k < size; ++k)
            word |= static_cast<uint32_t>(bytes[i + k]) << (8 * k);
        uint32_t& acc = toD ? d : e;
        acc = word ^ (acc * 33u + (acc >> 27));
        toD = !toD;
    }
    // For ".T" the only word is 0x542E, or 21550, so d is 21550 and e is 0. With multiplier 3037
    // and table size 4093 the bucket is 65447350 % 4093 = 280. A table size of 0 gives 0 instead
    // of a division by zero.
    return tableSize ? (multiplier1 * d + multiplier2 * e) % tableSize : 0;
}

namespace {

bool NameSpaceInKeyOf(const TMetaNamedItemCollection* collection)
{
    return !collection || collection->NameSpaceInKey();
}

} // namespace

bool TFullNameHashTraits::Equals(const TFullNameHashSource& key, TMetaNamedItem* item) const
{
    // The type must match exactly; -1 matches only untyped items and is no wildcard.
    if (item->FItemType != key.ItemType)
        return false;
    const TMetaNamedItemCollection* collection = item->GetNamedCollection();
    const bool withSpace = NameSpaceInKeyOf(collection);
    // An item without a collection is compared by exact case and with its name space.
    if (!collection || collection->IsCaseSensitive())
        return item->GetName() == key.Name && (!withSpace || item->FNameSpace == key.NameSpace);
    return AnsiSameText(item->GetName(), key.Name) &&
           (!withSpace || AnsiSameText(item->FNameSpace, key.NameSpace));
}

int32_t TFullNameHashTraits::HashOfKey(const TFullNameHashSource& key) const
{
    // Upper case is used whether or not the collection is case-sensitive. "Abc" and "ABC"
    // therefore share a bucket, and Equals decides if they are the same name.
    const QByteArray text = TMetaNamedItem::BaseHashText(AnsiUpperCase(key.NameSpace),
                                                         AnsiUpperCase(key.Name), key.ItemType);
    return static_cast<int32_t>(FullNameHashValue(text, static_cast<uint32_t>(key.Multiplier1),
                                                  static_cast<uint32_t>(key.Multiplier2),
                                                  static_cast<uint32_t>(key.TableSize)));
}

// Must give the same bucket as HashOfKey for an equal key, or FindItem misses the item. An
// override of HashText has to keep to that as well.
int32_t TFullNameHashTraits::HashOfItem(TMetaNamedItem* item) const
{
    const TMetaNamedItemCollection* collection = item->GetNamedCollection();
    TMetaNamedItemClass params;
    if (collection)
        params = collection->NamedItemClass();
    // A name space that is not part of the key is hashed as empty, matching the empty one FindItem
    // leaves in its key.
    const QByteArray space = NameSpaceInKeyOf(collection) ? item->FNameSpace : QByteArray();
    const QByteArray text =
        item->HashText(AnsiUpperCase(space), AnsiUpperCase(item->GetName()), item->FItemType);
    return static_cast<int32_t>(FullNameHashValue(text,
                                                  static_cast<uint32_t>(params.HashMultiplier1),
                                                  static_cast<uint32_t>(params.HashMultiplier2),
                                                  static_cast<uint32_t>(params.HashTableSize)));
}

bool TFullNameHashTraits::Equal(const void* key, IDLListItemAdapter* object)
{
    // The key pointer must refer to a TFullNameHashSource. The object cast holds because Link puts
    // only TMetaNamedItem nodes into this table.
    return Equals(*static_cast<const TFullNameHashSource*>(key),
                  static_cast<TMetaNamedItem*>(object));
}

int32_t TFullNameHashTraits::HashOfKey(const void* key)
{
    return HashOfKey(*static_cast<const TFullNameHashSource*>(key));
}

int32_t TFullNameHashTraits::HashOfObject(IDLListItemAdapter* object)
{
    return HashOfItem(static_cast<TMetaNamedItem*>(object));
}

// ---------------------------------------------------------------------------
// Collection

TMetaNamedItemCollection::TMetaNamedItemCollection(TMetaNamedItemClass itemClass, QObject* owner)
    : TMovableCollection(itemClass, owner), FNamedItemClass(std::move(itemClass))
{
}

TMetaNamedItemCollection::~TMetaNamedItemCollection()
{
    // With the table gone first, items that leave during Clear find no table and skip unlinking.
    // Clearing has to happen here, while this object still counts as a TMetaNamedItemCollection
    // and its members exist.
    FHashTable.reset();
    TCollection::Clear();
}

TFullNameHashTable* TMetaNamedItemCollection::GetHashTable()
{
    // The bucket count comes from the same HashTableSize that HashOfItem and FindItem use as
    // modulus, so each computed bucket lies inside the table.
    if (!FHashTable)
        FHashTable = std::make_unique<TFullNameHashTable>(FNamedItemClass.HashTableSize);
    return FHashTable.get();
}

void TMetaNamedItemCollection::Assign(TPersistent* source)
{
    {
        // The inner block ends the guard before ResetDirty runs, so anything counted as new up to
        // the end of the update is cleared too.
        const TUpdateGuard update(this);
        if (auto* other = qobject_cast<TCollection*>(source))
            AssignItems(other);
        else
            TMovableCollection::Assign(source);
    }
    ResetDirty();
}

void TMetaNamedItemCollection::AssignItems(TCollection* source)
{
    TMovableCollection::Assign(source);
}

bool TMetaNamedItemCollection::IsModified() const
{
    return IsDirty();
}

void TMetaNamedItemCollection::ClearModifications(bool keep)
{
    // With keep set, the call leaves the new-item count as it is.
    if (!keep)
        ResetDirty();
}

QByteArray TMetaNamedItemCollection::NameSpaceSeparator() const
{
    return QByteArrayLiteral(".");
}

QByteArray TMetaNamedItemCollection::NameFormat() const
{
    return QByteArrayLiteral("%s");
}

bool TMetaNamedItemCollection::IsCaseSensitive() const
{
    return true;
}

bool TMetaNamedItemCollection::IsDirty() const
{
    return FNewItemCount > 0;
}

bool TMetaNamedItemCollection::UsesNameSpaces() const
{
    return false;
}

// The answer enters the bucket computation, so an override must not change it while items are
// linked; they would stay in buckets where lookups no longer search.
bool TMetaNamedItemCollection::NameSpaceInKey() const
{
    return UsesNameSpaces();
}

void TMetaNamedItemCollection::ResetDirty()
{
    FNewItemCount = 0;
}

void TMetaNamedItemCollection::Clear()
{
    TMovableCollection::Clear();
}

TMetaNamedItem* TMetaNamedItemCollection::GetItem(int32_t index) const
{
    return static_cast<TMetaNamedItem*>(TMovableCollection::GetItem(index));
}

void TMetaNamedItemCollection::AddCopies(TCollection* source)
{
    if (!source)
        return;
    const TUpdateGuard update(this);
    for (int32_t i = 0; i < source->Count(); ++i)
        Add()->Assign(source->GetItem(i));
}

void TMetaNamedItemCollection::ForEach(const TForEachCallback& callback, void* data)
{
    // The callback ends the walk by setting stop, which takes effect after the current item. Its
    // fourth argument is always null.
    auto enumerator = GetEnumerator();
    bool stop = false;
    while (!stop && enumerator->MoveNext())
        callback(data, static_cast<TMetaNamedItem*>(enumerator->Current()),
                 enumerator->CurrentIndex(), nullptr, stop);
}

TMetaNamedItem* TMetaNamedItemCollection::FindItem(const QByteArray& name,
                                                   const QByteArray& nameSpace, int32_t itemType)
{
    TFullNameHashSource key;
    key.Name = name;
    // A collection without name spaces ignores the one passed in, so callers need not clear it
    // first.
    if (UsesNameSpaces() && NameSpaceInKey())
        key.NameSpace = nameSpace;
    key.TableSize = FNamedItemClass.HashTableSize;
    key.Multiplier1 = FNamedItemClass.HashMultiplier1;
    key.Multiplier2 = FNamedItemClass.HashMultiplier2;
    key.ItemType = itemType;
    IDLListItemAdapter* found = nullptr;
    // Builds an empty table if there is none yet. No keyed item is missing from it, because
    // linking the first one would already have created the table.
    if (!GetHashTable()->Find(&key, found))
        return nullptr;
    return static_cast<TMetaNamedItem*>(found);
}

int32_t TMetaNamedItemCollection::IndexOfItem(const QByteArray& name, const QByteArray& nameSpace,
                                              int32_t itemType)
{
    TMetaNamedItem* item = FindItem(name, nameSpace, itemType);
    return item ? item->Index() : -1;
}

TMetaNamedItem* TMetaNamedItemCollection::FindByName(const QByteArray& text, int32_t itemType)
{
    if (!UsesNameSpaces())
        return FindItem(text, {}, itemType);
    const QByteArray separator = NameSpaceSeparator();
    const qsizetype pos = text.indexOf(separator);
    // Without a separator, or with nothing after it as in "A.", the whole text is taken as a name
    // with no name space.
    if (pos < 0 || pos + separator.size() >= text.size())
        return FindItem(text, {}, itemType);
    QByteArray space = text.left(pos);
    QByteArray name = text.mid(pos + separator.size());
    TMetaNamedItem* found = FindItem(name, space, itemType);
    // Either part may hold dots itself, so the split moves right until something is found. "A.B.C"
    // is tried as name space "A" with name "B.C", then as "A.B" with "C". Each round shortens the
    // name, so the loop ends.
    while (!found && name.contains(separator)) {
        const qsizetype dot = name.indexOf('.');
        if (dot < 0)
            break;
        space += '.' + name.left(dot);
        name = name.mid(dot + 1);
        found = FindItem(name, space, itemType);
    }
    return found;
}

int32_t TMetaNamedItemCollection::IndexOfName(const QByteArray& text, int32_t itemType)
{
    TMetaNamedItem* item = FindByName(text, itemType);
    return item ? item->Index() : -1;
}

TMetaNamedItem* TMetaNamedItemCollection::FindLike(TMetaNamedItem* item,
                                                   const std::optional<QByteArray>& name,
                                                   const std::optional<QByteArray>& nameSpace,
                                                   int32_t itemType)
{
    if (!item)
        return nullptr;
    // The optionals tell "not given" from "given but empty": an empty name space asks for an item
    // without one. The search runs in this collection, while the item may belong to another.
    return FindItem(name ? *name : item->GetName(), nameSpace ? *nameSpace : item->NameSpace(),
                    itemType == -1 ? item->RawItemType() : itemType);
}

namespace {

// Ordinal byte order of (name, name space).
bool SortsAfter(const QByteArray& name, const QByteArray& space, const QByteArray& otherName,
                const QByteArray& otherSpace)
{
    // The name decides first and the name space only breaks ties. Bytes are compared, so
    // upper-case ASCII letters sort before lower-case ones even where lookups ignore case.
    const int c = name.compare(otherName);
    return c > 0 || (c == 0 && space.compare(otherSpace) > 0);
}

} // namespace

// Expects the items to be in sorted order. It returns the first position whose item sorts strictly
// after the key, so equals stay in front: among A, C, C, D a new C gets 3. An empty collection
// gives 0.
int32_t TMetaNamedItemCollection::FindInsertPosition(const QByteArray& name,
                                                     const QByteArray& nameSpace) const
{
    const int32_t count = Count();
    for (int32_t i = 0; i < count; ++i) {
        TMetaNamedItem* item = GetItem(i);
        if (SortsAfter(item->GetName(), item->NameSpace(), name, nameSpace))
            return i;
    }
    return count;
}

TMetaNamedItem* TMetaNamedItemCollection::AddNamed(const QByteArray& name,
                                                   const QByteArray& nameSpace)
{
    // The arguments only choose the place. The caller must then set the same name and name space,
    // or the order no longer holds.
    return static_cast<TMetaNamedItem*>(
        InsertCollectionItem(this, FindInsertPosition(name, nameSpace)));
}

// Moves an item by making a copy at the right place and deleting the old one. Callers must go on
// with the returned pointer, since the one passed in may be gone.
TMetaNamedItem* TMetaNamedItemCollection::Resort(TMetaNamedItem* item)
{
    const int32_t count = Count();
    int32_t target = -1;
    for (int32_t i = 0; i < count; ++i) {
        TMetaNamedItem* other = GetItem(i);
        if (other != item &&
            SortsAfter(other->GetName(), other->NameSpace(), item->GetName(), item->NameSpace())) {
            target = i;
            break;
        }
    }
    // An item that sorts after all others belongs at the end.
    if (target < 0)
        target = count;
    // The item already stands directly before its target, so it stays. In A, B, C the target of B
    // is 2 and its index is 1. In A, D, B the target of D is 3 and its index 1, so it is replaced
    // by a copy at the end.
    if (target == item->Index() + 1)
        return item;
    auto* fresh = static_cast<TMetaNamedItem*>(InsertCollectionItem(this, target));
    fresh->Assign(item);
    delete item;
    return fresh;
}

void TMetaNamedItemCollection::FillNames(QByteArrayList& strings, bool clear,
                                         QByteArrayList* nonSystemStrings,
                                         const QByteArray& nameSpaceFilter)
{
    // Names already given out, by their upper case.
    std::multimap<QByteArray, QByteArray> listed;
    const bool caseSensitive = IsCaseSensitive();
    auto isListed = [&](const QByteArray& text) {
        // Repeats are filtered only in case-sensitive collections. The upper-case key merely
        // narrows the candidates; the exact text decides.
        if (!caseSensitive)
            return false;
        auto range = listed.equal_range(AnsiUpperCase(text));
        for (auto it = range.first; it != range.second; ++it)
            if (it->second == text)
                return true;
        return false;
    };
    // This list is emptied on each call, whereas strings is emptied only on request, so names of
    // several collections can be gathered in it. Names it already holds are not checked for
    // repeats.
    if (nonSystemStrings)
        nonSystemStrings->clear();
    if (clear)
        strings.clear();
    for (int32_t i = 0; i < Count(); ++i) {
        TMetaNamedItem* item = GetItem(i);
        const QByteArray qualified = item->GetQualifiedName(false, false);
        if (isListed(qualified))
            continue;
        if (nameSpaceFilter.isEmpty()) {
            listed.emplace(AnsiUpperCase(qualified), qualified);
            if (nonSystemStrings && !item->IsSystemObject())
                nonSystemStrings->append(qualified);
            strings.append(qualified);
        } else {
            if (item->NameSpace() != nameSpaceFilter)
                continue;
            const QByteArray plain = item->GetName();
            listed.emplace(AnsiUpperCase(plain), plain);
            strings.append(plain);
            if (nonSystemStrings && !item->IsSystemObject())
                nonSystemStrings->append(qualified);
        }
    }
}

QByteArray TMetaNamedItemCollection::FormatName(const QByteArray& name) const
{
    QByteArray format = NameFormat();
    // Only the first "%s" is replaced: the format "[%s]" turns T into "[T]". A format without it
    // comes back unchanged, without the name.
    const qsizetype pos = format.indexOf("%s");
    if (pos < 0)
        return format;
    return format.replace(pos, 2, name);
}

bool TMetaNamedItemCollection::IsQuotedByFormat(const QByteArray& text) const
{
    const QByteArray format = NameFormat();
    // Only the outer characters are compared. The minimum length of two lets GenerateUniqueName
    // cut one character from each end.
    return text.size() >= 2 && format.size() > 1 && text.front() == format.front() &&
           text.back() == format.back();
}

namespace {

// The number a text of digits stands for: it must start with '1' to '9'.
int64_t SplitTrailingNumber(const QByteArray& text)
{
    if (text.isEmpty() || text[0] < '1' || text[0] > '9')
        return -1;
    bool ok = false;
    // Digits too large for an int make toInt fail and give -1, so the caller leaves them in the
    // name.
    const int number = text.toInt(&ok);
    return ok ? number : -1;
}

} // namespace

// Splits the base name into name space, name and trailing number, then looks for a free number, by
// table lookups where possible and otherwise by a pass over the items. A startNumber below 0
// allows the name without a number; -2 makes numbering begin at 1, other negative values at 0.
QByteArray TMetaNamedItemCollection::GenerateUniqueName(TMetaNamedItemCollection* collection,
                                                        const QByteArray& baseName,
                                                        int32_t startNumber, bool splitNameSpace,
                                                        bool ignoreCase, int32_t itemType,
                                                        TMetaNamedItem* item, bool matchType)
{
    if (!collection)
        return baseName;
    const bool ci = ignoreCase && !collection->IsCaseSensitive();
    const bool splitting = splitNameSpace || collection->UsesNameSpaces();
    auto same = [ci](const QByteArray& a, const QByteArray& b) {
        return ci ? AnsiSameText(a, b) : a == b;
    };
    auto startsWith = [ci](const QByteArray& text, const QByteArray& prefix) {
        if (text.size() < prefix.size())
            return false;
        return ci ? AnsiSameText(text.left(prefix.size()), prefix) : text.startsWith(prefix);
    };

    QByteArray space;
    QByteArray name = baseName;
    bool spaceFromOwner = false;
    if (splitting) {
        const qsizetype dot = baseName.indexOf('.');
        if (dot >= 0) {
            space = baseName.left(dot);
            name = baseName.mid(dot + 1);
        }
        // The owner's name serves only to narrow the comparison; the flag keeps it out of the
        // result.
        if (space.isEmpty() && item && !item->OwnerObjectName().isEmpty()) {
            space = item->OwnerObjectName();
            spaceFromOwner = true;
        }
        if (collection->IsQuotedByFormat(space))
            space = space.mid(1, space.size() - 2);
    }
    const bool quoted = collection->IsQuotedByFormat(name);
    if (quoted)
        name = name.mid(1, name.size() - 2);

    int64_t number = -1;
    {
        qsizetype start = name.size();
        // A zero ends the run of digits: "T12" splits into "T" and 12, "T105" into "T10" and 5,
        // and "T10" stays whole.
        while (start > 0 && name[start - 1] >= '1' && name[start - 1] <= '9')
            --start;
        if (start < name.size()) {
            number = SplitTrailingNumber(name.mid(start));
            if (number >= 0)
                name.truncate(start);
        }
    }
    const int32_t type = item ? item->RawItemType() : itemType;

    auto spaceOf = [&](TMetaNamedItem* x) {
        QByteArray s = x->NameSpace();
        if (s.isEmpty())
            s = x->OwnerObjectName();
        return s;
    };
    // Compares keys, not pointers, so the item being named does not block its own present name,
    // even when it is a copy outside the collection. A null item matches nothing.
    auto isSameItem = [&](TMetaNamedItem* a, TMetaNamedItem* b) {
        if (!a || !b || a->RawItemType() != b->RawItemType() || !same(a->GetName(), b->GetName()))
            return false;
        return !collection->UsesNameSpaces() || same(spaceOf(a), spaceOf(b));
    };

    // Puts back what was taken off: the quotes around the name, and the name space exactly as
    // written in baseName, with its own quotes.
    auto finish = [&](const QByteArray& result) {
        QByteArray text = quoted ? collection->FormatName(result) : result;
        if (!space.isEmpty() && !spaceFromOwner) {
            const qsizetype dot = baseName.indexOf('.');
            if (dot >= 0)
                text = baseName.left(dot) + '.' + text;
        }
        return text;
    };

    // The table answers only for an exact type and a known name space, and by the collection's own
    // case rule. Other requests need the full pass below.
    const bool fastPath = !ci && matchType && number == -1 &&
                          ((splitNameSpace && !space.isEmpty()) || !collection->UsesNameSpaces());
    if (fastPath) {
        int64_t n = startNumber;
        // With startNumber 0 or more a number is appended even if the bare name is free. If "T" is
        // taken, -1 leads to "T0" and -2 to "T1", provided those are free.
        if (startNumber < 0) {
            TMetaNamedItem* found = collection->FindItem(name, space, type);
            if (!found || isSameItem(found, item))
                return baseName;
            n = startNumber == -2 ? 1 : 0;
        }
        for (;; ++n) {
            const QByteArray candidate = name + QByteArray::number(n);
            TMetaNamedItem* found = collection->FindItem(candidate, space, type);
            if (!found || isSameItem(found, item))
                return finish(candidate);
        }
    }

    if (number < 0)
        number = startNumber;
    // FindFreeNumber: the numbers of the items that match the base name.
    std::set<int64_t> used;
    bool anyMatch = false;
    for (int32_t i = 0; i < collection->Count(); ++i) {
        TMetaNamedItem* other = collection->GetItem(i);
        if (isSameItem(other, item))
            continue;
        if (splitting && !space.isEmpty() && !same(other->NameSpace(), space))
            continue;
        // An item with a negative type blocks its name for all types.
        if (matchType && other->RawItemType() >= 0 && other->RawItemType() != type)
            continue;
        const QByteArray otherName = other->GetName();
        if (!startsWith(otherName, name))
            continue;
        if (otherName.size() == name.size()) {
            anyMatch = true;
            // -1 stands for the name without a number, which cannot clash with a parsed number.
            used.insert(-1);
            continue;
        }
        const QByteArray rest = otherName.mid(name.size());
        bool digits =
            std::all_of(rest.begin(), rest.end(), [](char c) { return c >= '0' && c <= '9'; });
        // "T01" is skipped because the numbers made here have no leading zeros and cannot equal
        // it; "T0" counts.
        if (!digits || (rest.size() > 1 && rest[0] == '0'))
            continue;
        bool ok = false;
        const int value = rest.toInt(&ok);
        if (!ok)
            continue;
        anyMatch = true;
        used.insert(value);
    }
    if (!anyMatch)
        return baseName;
    if (number < 0) {
        if (!used.count(-1))
            return finish(name);
        number = number == -2 ? 1 : 0;
    }
    // With base name "T3" and items T, T3 and T4, used holds -1, 3 and 4. The count starts at 3
    // and stops at 5, giving "T5".
    while (used.count(number))
        ++number;
    return finish(name + QByteArray::number(number));
}

// ---------------------------------------------------------------------------

QByteArray QuoteQualifiedName(const QByteArray& text, char openChar, char closeChar)
{
    if (text.isEmpty() || text.front() == openChar)
        return text;
    QByteArrayList parts;
    // Empty parts are dropped along with their dots: "a..b" with brackets becomes "[a].[b]".
    for (const QByteArray& part : text.split('.'))
        if (!part.isEmpty())
            parts << (openChar + part + closeChar);
    return parts.join('.');
}

QByteArray QuoteQualifiedName(const QByteArray& text, char quoteChar)
{
    return QuoteQualifiedName(text, quoteChar, quoteChar);
}

} // namespace harlock
