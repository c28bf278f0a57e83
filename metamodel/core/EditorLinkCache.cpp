/*
 * Caches, per database, whether a name links to a target, and decides when such answers may still
 * be used. TEditorLinkCache finds or creates the database's item, which keeps its names in a
 * THashStringList and checks their age on each lookup. The cache's lock guards only the list of
 * items, and each item locks its own names; GetItem releases the first lock before the second is
 * taken. The string list has no lock of its own.
 */
#include "metamodel/core/EditorLinkCache.h"

#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/RefreshableCollection.h"
#include "platform/Thread.h"

#include <QLocale>

#include <algorithm>

namespace harlock {

namespace {

constexpr int HashBuckets = 1024;
constexpr uint32_t RecentlyConfirmedMs = 1000;
constexpr uint32_t UnownedTrustMs = 10000;
constexpr int KeptPlaces = 4;


// Less than `limit` ms since `tick`, the counter not having gone back.
bool Within(uint32_t tick, uint32_t now, uint32_t limit)
{
    // With a limit of 1000, tick 500 still counts at 1499 but no longer at 1500. A counter below
    // the tick gives false, which also keeps the unsigned subtraction from wrapping.
    return now >= tick && now - tick < limit;
}

} // namespace

// THashStringList

THashStringList::THashStringList()
{
    FIndex.reserve(HashBuckets);
    FIndexCaseSensitive = FCaseSensitive;
}

QString THashStringList::KeyOf(const QString& text) const
{
    return FCaseSensitive ? text : QLocale().toUpper(text);
}

int THashStringList::CompareTexts(const QString& left, const QString& right) const
{
    return QString::compare(left, right, FCaseSensitive ? Qt::CaseSensitive : Qt::CaseInsensitive);
}

void THashStringList::SetSorted(bool value)
{
    if (FSorted == value)
        return;
    FSorted = value;
    if (FSorted)
        Sort();
}

void THashStringList::SetCaseSensitive(bool value)
{
    if (FCaseSensitive == value)
        return;
    // An unsorted list needs no work here: IndexOf sees that the index was built for the other
    // setting and rebuilds it.
    FCaseSensitive = value;
    if (FSorted)
        Sort();
}

void THashStringList::Sort()
{
    if (FItems.size() > 1) {
        // Stable, so texts that compare equal keep their relative order.
        std::stable_sort(FItems.begin(), FItems.end(), [this](const TItem& a, const TItem& b) {
            return CompareTexts(a.Text, b.Text) < 0;
        });
        FIndexValid = false;
    }
}

int THashStringList::Add(const QString& text, intptr_t object)
{
    int index = Count();
    if (FSorted) {
        int found = 0;
        // Find gives the first position not below the text, so a duplicate goes in front of its
        // equals.
        Find(text, found);
        index = found;
    }
    InsertItem(index, text, object);
    return index;
}

void THashStringList::InsertItem(int index, const QString& text, intptr_t object)
{
    const bool atEnd = index == Count();
    // An empty list is cheap to index, and doing so makes the index valid again after deletions or
    // a change of case setting, so that appending can keep it up to date.
    if (atEnd && FItems.isEmpty())
        RebuildIndex();
    FItems.insert(index, TItem{text, object});
    // Inserting before the end shifts later positions, which makes the stored ones wrong;
    // appending only needs one new entry.
    if (!atEnd)
        FIndexValid = false;
    else if (FIndexValid && FIndexCaseSensitive == FCaseSensitive)
        FIndex.insert(KeyOf(text), index);
}

void THashStringList::Delete(int index)
{
    FItems.removeAt(index);
    FIndexValid = false;
}

void THashStringList::Exchange(int left, int right)
{
    FItems.swapItemsAt(left, right);
    FIndexValid = false;
}

void THashStringList::CustomSort(const TCompare& compare)
{
    // A sorted list keeps its own order, so the call has no effect there.
    if (FSorted || FItems.size() <= 1 || !compare)
        return;
    // Sort positions, then lay the items out in that order.
    QList<int> order(FItems.size());
    for (int i = 0; i < order.size(); ++i)
        order[i] = i;
    // The comparer receives positions in the list, so the items must stay in place until sorting
    // ends. An order of 2, 0, 1 then puts the third item first.
    std::stable_sort(order.begin(), order.end(),
                     [&](int a, int b) { return compare(*this, a, b) < 0; });
    QList<TItem> sorted;
    sorted.reserve(FItems.size());
    for (int i : order)
        sorted.append(FItems.at(i));
    FItems = std::move(sorted);
    FIndexValid = false;
}

void THashStringList::Clear()
{
    FItems.clear();
    RebuildIndex();
}

// Changes the index even though it is const, so concurrent IndexOf calls on one list need a lock
// around them. A later duplicate replaces the earlier position under the same key.
void THashStringList::RebuildIndex() const
{
    FIndex.clear();
    for (int i = 0; i < FItems.size(); ++i)
        FIndex.insert(KeyOf(FItems.at(i).Text), i);
    FIndexCaseSensitive = FCaseSensitive;
    FIndexValid = true;
}

int THashStringList::IndexOf(const QString& text) const
{
    if (FSorted) {
        int index = 0;
        return Find(text, index) ? index : -1;
    }
    if (!FIndexValid || FIndexCaseSensitive != FCaseSensitive)
        RebuildIndex();
    return FIndex.value(KeyOf(text), -1);
}

bool THashStringList::Find(const QString& text, int& index) const
{
    if (!FSorted) {
        index = IndexOf(text);
        return index >= 0;
    }
    int low = 0;
    int high = Count() - 1;
    bool found = false;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int c = CompareTexts(FItems.at(middle).Text, text);
        if (c < 0) {
            low = middle + 1;
        } else {
            // The search goes on to the left after a match, so low ends at the first of several
            // equal texts, or at the insertion position when there is none.
            high = middle - 1;
            if (c == 0)
                found = true;
        }
    }
    index = low;
    return found;
}

// TEditorLinkCacheItem

TEditorLinkCacheItem::TEditorLinkCacheItem(TMetaDatabase* owner) : FOwnerKey(owner), FOwner(owner)
{
    // Names that differ only in letter case keep separate answers.
    FNames.SetCaseSensitive(true);
}

int TEditorLinkCacheItem::NameCount() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FNames.Count();
}

void TEditorLinkCacheItem::AddName(const QString& name, bool isTarget)
{
    std::lock_guard<std::mutex> lock(FLock);
    if (FNames.Count() == 0) {
        // Only the first name sets the creation tick, so the whole set is judged by its oldest
        // answer. If names arrive at 5000 and 9000, the owner is asked about changes since 5000.
        FCreatedTick = MetaTickCount();
        FConfirmedTick = FCreatedTick;
    }
    FNames.Add(name, isTarget ? 1 : 0);
}

// The caller must hold FLock. The cheap checks come first, and the owner is asked only off the
// main thread, once the last confirmation is 1000 ms old or more.
bool TEditorLinkCacheItem::IsTrusted(uint32_t now) const
{
    if (FNames.Count() == 0)
        return false;
    if (IsMainThread())
        return true;
    if (Within(FConfirmedTick, now, RecentlyConfirmedMs))
        return true;
    // The raw key still tells that there was an owner after the guarded pointer has become null.
    if (FOwnerKey) {
        // A database that went away trusts nothing it once answered.
        const TMetaDatabase* owner = FOwner.data();
        return owner && !owner->IsChangedSince(FCreatedTick);
    }
    return Within(FConfirmedTick, now, UnownedTrustMs);
}

bool TEditorLinkCacheItem::Lookup(const QString& name, bool& isTarget)
{
    std::lock_guard<std::mutex> lock(FLock);
    const uint32_t now = MetaTickCount();
    if (!IsTrusted(now)) {
        // All names go at once, so the next AddName starts a new set with fresh ticks.
        FNames.Clear();
        return false;
    }
    // Renewed even when the name turns out to be missing, so trusted lookups less than a second
    // apart keep extending the trust.
    FConfirmedTick = now;
    const int index = FNames.IndexOf(name);
    if (index < 0)
        return false;
    isTarget = FNames.Objects(index) == 1;
    return true;
}

// TEditorLinkCache

TEditorLinkCacheItemRef TEditorLinkCache::GetItem(TMetaDatabase* database)
{
    std::lock_guard<std::mutex> lock(FLock);
    for (int i = 0; i < FItems.size(); ++i) {
        if (FItems.at(i)->Owner() == database) {
            TEditorLinkCacheItemRef item = FItems.at(i);
            // Items in the first four places stay put, which avoids reshuffling on every use. One
            // found at index 4 moves to 0, and those before it shift back by one.
            if (i >= KeptPlaces)
                FItems.move(i, 0);
            return item;
        }
    }
    FItems.append(std::make_shared<TEditorLinkCacheItem>(database));
    return FItems.last();
}

bool TEditorLinkCache::Lookup(TMetaDatabase* database, const QString& name, bool& isTarget)
{
    return GetItem(database)->Lookup(name, isTarget);
}

void TEditorLinkCache::AddName(TMetaDatabase* database, const QString& name, bool isTarget)
{
    GetItem(database)->AddName(name, isTarget);
}

void TEditorLinkCache::RemoveItem(TMetaDatabase* database)
{
    // Declared before the lock, so it is destroyed after the unlock: if this is the last
    // reference, the item is freed outside the lock.
    TEditorLinkCacheItemRef removed;
    std::lock_guard<std::mutex> lock(FLock);
    for (int i = 0; i < FItems.size(); ++i) {
        if (FItems.at(i)->Owner() == database) {
            removed = FItems.takeAt(i);
            break;
        }
    }
}

int TEditorLinkCache::Count() const
{
    std::lock_guard<std::mutex> lock(FLock);
    return int(FItems.size());
}

// The index must be valid when the lock is taken; another thread may have removed an item since
// Count was read.
TMetaDatabase* TEditorLinkCache::OwnerAt(int index) const
{
    std::lock_guard<std::mutex> lock(FLock);
    return FItems.at(index)->Owner();
}

} // namespace harlock
