#pragma once

#include <QHash>
#include <QList>
#include <QPointer>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

namespace harlock {

class TMetaDatabase;

// A string list whose IndexOf on unsorted lists is answered from a hash index
// of keys (the text, or its upper-case form when the list ignores case).
class THashStringList {
public:
    using TCompare = std::function<int(const THashStringList& list, int left, int right)>;

    THashStringList();

    int Count() const { return int(FItems.size()); }
    const QString& Strings(int index) const { return FItems.at(index).Text; }
    intptr_t Objects(int index) const { return FItems.at(index).Object; }
    void SetObject(int index, intptr_t object) { FItems[index].Object = object; }

    bool Sorted() const { return FSorted; }
    void SetSorted(bool value);
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value);

    // Appends (or, on sorted lists, inserts in order) and gives the position.
    int Add(const QString& text, intptr_t object = 0);
    void InsertItem(int index, const QString& text, intptr_t object = 0);
    void Delete(int index);
    void Exchange(int left, int right);
    void CustomSort(const TCompare& compare);
    void Clear();

    // Position of the text or -1; for duplicate keys the last of them.
    int IndexOf(const QString& text) const;
    // Binary search on sorted lists, IndexOf otherwise.
    bool Find(const QString& text, int& index) const;

    bool IndexValid() const { return FIndexValid; }

private:
    struct TItem {
        QString Text;
        intptr_t Object = 0;
    };
    QString KeyOf(const QString& text) const;
    int CompareTexts(const QString& left, const QString& right) const;
    void RebuildIndex() const;
    void Sort();

    QList<TItem> FItems;
    bool FSorted = false;
    bool FCaseSensitive = false;
    mutable QHash<QString, int> FIndex;
    mutable bool FIndexValid = true;
    mutable bool FIndexCaseSensitive = false;
};

// The cached link answers of one database.
class TEditorLinkCacheItem {
public:
    explicit TEditorLinkCacheItem(TMetaDatabase* owner);

    TMetaDatabase* Owner() const { return FOwnerKey; }
    uint32_t CreatedTick() const { return FCreatedTick; }
    uint32_t ConfirmedTick() const { return FConfirmedTick; }
    int NameCount() const;

    void AddName(const QString& name, bool isTarget);
    // True with a trusted answer; untrusted names are dropped.
    bool Lookup(const QString& name, bool& isTarget);

private:
    bool IsTrusted(uint32_t now) const;

    uint32_t FCreatedTick = 0;
    uint32_t FConfirmedTick = 0;
    TMetaDatabase* FOwnerKey = nullptr;
    QPointer<TMetaDatabase> FOwner;
    THashStringList FNames;
    mutable std::mutex FLock;
};

using TEditorLinkCacheItemRef = std::shared_ptr<TEditorLinkCacheItem>;

// Per database, the answers to "does this name link to an object": trusted on
// the main thread while present, elsewhere while recently confirmed or while
// the database's collections are unchanged. Items are shared: one that is
// removed stays alive for a thread still holding it.
class TEditorLinkCache {
public:
    TEditorLinkCache() = default;
    TEditorLinkCache(const TEditorLinkCache&) = delete;
    TEditorLinkCache& operator=(const TEditorLinkCache&) = delete;

    // The database's item, created when missing; used beyond the fourth place
    // it moves to the front.
    TEditorLinkCacheItemRef GetItem(TMetaDatabase* database);
    bool Lookup(TMetaDatabase* database, const QString& name, bool& isTarget);
    void AddName(TMetaDatabase* database, const QString& name, bool isTarget);
    void RemoveItem(TMetaDatabase* database);

    int Count() const;
    TMetaDatabase* OwnerAt(int index) const;

private:
    QList<TEditorLinkCacheItemRef> FItems;
    mutable std::mutex FLock;
};

} // namespace harlock
