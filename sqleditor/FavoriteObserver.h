#pragma once

// Keeps the query tabs linked to favourite queries in step with the favourites: a linked
// tab renamed in a window renames its favourite; a favourite renamed, moved or deleted in
// the explorer changes the matching tab of every SQL editor on its database and the
// matching query of that database's query store. The favourites store calls it.

#include <QList>
#include <QString>

#include <cstdint>
#include <memory>

namespace harlock {

class TEditorQueries;
class TEditorQuery;
class TfmBaseSQLEditor;
class TMetaDatabase;

class TFavoriteObserver {
public:
    TFavoriteObserver();
    ~TFavoriteObserver();

    // The SQL editor windows open on the database.
    QList<TfmBaseSQLEditor*> CollectEditors(TMetaDatabase* database) const;
    // The database's stored queries, loaded afresh; their count.
    int LoadStore(TMetaDatabase* database);
    TEditorQueries* Store() const { return FStore.get(); }

    // A linked tab of a window got the new name in query->Name (its RegName still the old
    // one): the favourite is renamed (made unique among its siblings) and every other tab
    // and the store follow. False when the favourite was not found.
    bool QueryRenamed(TEditorQuery* query, TMetaDatabase* database);
    // Before a favourite moves to another folder.
    void FavoriteMoved(TMetaDatabase* database, const QString& name, int32_t kind,
                       const QString& oldPath, const QString& newPath);
    // After a favourite was edited: its name (and kind) may have changed.
    void FavoriteRenamed(TMetaDatabase* database, const QString& oldName, int32_t oldKind,
                         const QString& path, const QString& newName, int32_t newKind);
    // Before a favourite is deleted: its tabs close and the store forgets it.
    void FavoriteDeleted(TMetaDatabase* database, const QString& name, int32_t kind,
                         const QString& path);

    static bool Busy();

private:
    // Changes the first stored query that matches and saves the store; only for stores
    // per database that hold queries.
    template <typename Change>
    void ChangeStore(TMetaDatabase* database, int32_t kind, const QString& name,
                     const QString& path, Change change);

    std::unique_ptr<TEditorQueries> FStore;
};

// The observer the favourites store uses (made on first use).
TFavoriteObserver* FavoriteObserver();

// Marks the observer busy for its lifetime: editors do not synchronise favourites and
// FavoriteRenamed does nothing meanwhile.
class TFavoriteObserverBusy {
public:
    TFavoriteObserverBusy();
    ~TFavoriteObserverBusy();
    TFavoriteObserverBusy(const TFavoriteObserverBusy&) = delete;
    TFavoriteObserverBusy& operator=(const TFavoriteObserverBusy&) = delete;
};

// The first query of the collection linked to that favourite, -1 when none.
int FindFavoriteQuery(const TEditorQueries& queries, int32_t kind, const QString& name,
                      const QString& path);

} // namespace harlock
