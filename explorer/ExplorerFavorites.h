#pragma once

// The explorer's side of the favourite queries: the store's view of the explorer trees, the
// SQL editor's favourites over the store, and adding a favourite query node.

#include "servers/BaseFavorites.h"
#include "sqleditor/EditorQueries.h"

#include <QString>

#include <cstdint>
#include <functional>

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
// The favourite query a node stands for: a copy in the favourite objects gives the store's
// node, any other node its main-tree node.
TcxTreeListNode* GetRealFavoriteQueryNode(TcxTreeListNode* node);
// Edits a favourite query: with useGiven name, text and identifier are the given ones, else
// the favourite editor asks for them. A new storage ("Local to database") turns the node
// 187 <-> 224, inserts or deletes its table row and rewrites the registry; a new name is made
// unique among the siblings; the SQL editor tabs showing it follow.
void EditFavoriteQuery(TcxTreeListNode* node, const QString& name, const QString& text,
                       int32_t id, bool useGiven);
// Appends a line break and the text to a favourite query and stores it.
void AppendToFavoriteQuery(TcxTreeListNode* node, const QString& text);

// ---------------------------------------------------------------------------------------
// Favourite objects: user folders (kind 8) and object copies below a database's Favorite
// Objects folder (kind 29), kept in the registry below the projects key, one key per
// database named by its encoded alias: a subkey per folder, an integer value per copy
// (its caption, holding its node kind).

// True when no child of the node has that caption (ignoring case in the user's locale).
bool IsCaptionUnique(TcxTreeListNode* node, const QString& name);
using TUniqueNameTest = std::function<bool(TcxTreeListNode* node, const QString& name)>;
// The template with "[num_for_dup]" (any case) replaced by 1; when that is taken, by the
// first free number up to 10000 (a template without the macro gets it appended first).
QString MakeUniqueName(const QString& templateText, TcxTreeListNode* node,
                       const TUniqueNameTest& isUnique);
// The settings' name template of the group (111 favourite queries, 29 favourite-object
// folders, else none) made unique among the node's children.
QString GetFolderDefaultName(int32_t group, TcxTreeListNode* node);

// The registry key of the database's favourite objects.
QString FavoriteObjectsKey(TMetaDatabase* database);
// Replaces the database's key by the folder's tree, in one registry update: a writer that
// fails or dies half-way leaves the old tree.
void WriteFavoriteObjects(TMetaDatabase* database, TcxTreeListNode* folder);
// LoadFavoriteObjects (DBExplorerF.h) rebuilds the folder from the database's key.
// Writes the Favorite Objects folder of a connected database in the main tree.
void StoreFavoriteObjects(TMetaDatabase* database);
// The Favorite Objects folder a node lies in, nullptr outside.
TcxTreeListNode* FavoriteObjectsRoot(TcxTreeListNode* node);

// Remove Object (queries off) and Delete Favorite (queries on) on the focused and selected
// nodes of the explorer's active tree, after an OK to the question; the database's
// favourite objects or queries are stored afterwards. Deleted favourite queries close
// their SQL editor tabs and leave the table store.
void RemoveFavorites(TfmDBExplorer* explorer, bool queries);
// New Root Folder... (atRoot) and New Sub Folder...: a user folder with an asked name (a
// taken one gets 1, 2, ... appended) at its sorted place; nullptr when none was made.
TcxTreeListNode* NewFavoriteFolder(TfmDBExplorer* explorer, bool atRoot);
// New Favorite Query, Edit Favorite Query and Open in SQL Editor at the explorer's focus.
void CreateFavoriteAtFocus(TfmDBExplorer* explorer);
void EditFavoriteAtFocus(TfmDBExplorer* explorer);
void OpenFavoriteAtFocus(TfmDBExplorer* explorer);
// Answers the folder name prompt instead of the input box (tests).
std::function<bool(QString& name)>& FavoriteFolderNameAsker();

// Binds the store to the explorer's trees, and installs the SQL editor's favourites, the
// text frames' Add to Favorites and the favourite editor dialog (app/ at start-up).
void InstallExplorerFavorites();
void RemoveExplorerFavorites();

} // namespace harlock
