#pragma once

// The explorer's side of the favourite queries: the store's view of the explorer trees, the
// SQL editor's favourites over the store, and adding a favourite query node.

#include "servers/BaseFavorites.h"
#include "sqleditor/EditorQueries.h"

#include <QString>

#include <cstdint>

namespace harlock {

class TcxTreeListNode;
class TfmDBExplorer;
class TMetaDatabase;

// The store's view of the trees of the global explorer.
class TExplorerFavoritesTree : public IFavoritesTree {
public:
    TcxTreeListNode* FindFavoritesNode(TMetaDatabase* database, bool load) override;
    TcxTreeListNode* GetMainTreeNode(TcxTreeListNode* node) override;
    TExplorerObject* Payload(const TcxTreeListNode* node) override;
    TcxTreeListNode* AddFolder(TcxTreeListNode* parent, const QString& caption, int32_t id,
                               TMetaDatabase* database) override;
    TcxTreeListNode* AddFavoriteQuery(TcxTreeListNode* folder, const QString& caption, int32_t id,
                                      TMetaDatabase* database, const QString& text,
                                      const QString& path) override;
    void RebuildNodeInViews(TcxTreeListNode* node) override;
    void RepaintNode(TcxTreeListNode* node) override;
    void FavoriteMoved(TMetaDatabase* database, const QString& name, int32_t kind,
                       const QString& oldPath, const QString& newPath) override;
    void FavoriteRenamed(TMetaDatabase* database, const QString& oldName, int32_t oldKind,
                         const QString& path, const QString& newName, int32_t newKind) override;
    void FavoriteDeleted(TMetaDatabase* database, const QString& name, int32_t kind,
                         const QString& path) override;
};

// The SQL editor's favourites: the favourite query nodes of the explorer and their stores.
class TExplorerEditorFavorites : public IEditorFavorites {
public:
    bool FindFavorite(TMetaDatabase* database, const QString& name, const QString& path,
                      int32_t kind, QString* text) override;
    bool EditFavorite(TMetaDatabase* database, const QString& name, const QString& path,
                      int32_t kind, const QString& text) override;
    bool AddFavorite(TMetaDatabase* database, const QString& name, const QString& path,
                     int32_t kind, const QString& text) override;
    bool HasFavorites(TMetaDatabase* database) override;
    bool DescribeFavorite(QObject* node, QString* name, int32_t* kind, QString* path,
                          QString* text) override;
    bool RenameFavorite(TMetaDatabase* database, const QString& oldName, const QString& path,
                        int32_t kind, QString* newName) override;
};

// The favourites store of the server kind with the explorer's trees bound; nullptr without.
TBaseFavorites* ExplorerFavoritesStore();

// True when the moved node (or a caption not yet a node) goes before this child: folders
// first, then captions in case-sensitive order.
bool SortsBefore(const TcxTreeListNode* child, const TcxTreeListNode* moved);
bool SortsBeforeName(const TcxTreeListNode* child, const QString& caption, bool folder);
// The child of the folder with the moved node's kind and path, nullptr when none.
TcxTreeListNode* FindDuplicateChild(TcxTreeListNode* folder, const TcxTreeListNode* moved);

// Adds a favourite query node to the folder (the database's Favorite Queries folder when
// nullptr) at its sorted place with a unique caption. With ask the favourite editor asks
// for name, storage and text first (nullptr back when cancelled). Identifier -1 keeps it in
// the registry; 0 (or 100) writes it into the database's table. Nothing is saved.
TcxTreeListNode* AddFavoriteQuery(TcxTreeListNode* folder, const QString& caption,
                                  const QString& text, TMetaDatabase* database, int32_t id,
                                  bool ask);
// AddFavoriteQuery, then the registry store saved.
TcxTreeListNode* AddAndSaveFavoriteQuery(TcxTreeListNode* folder, const QString& caption,
                                         const QString& text, TMetaDatabase* database,
                                         int32_t id, bool ask);
// Appends a line break and the text to a favourite query and stores it.
void AppendToFavoriteQuery(TcxTreeListNode* node, const QString& text);

// Binds the store to the explorer's trees, and installs the SQL editor's favourites, the
// text frames' Add to Favorites and the favourite editor dialog (app/ at start-up).
void InstallExplorerFavorites();
void RemoveExplorerFavorites();

} // namespace harlock
