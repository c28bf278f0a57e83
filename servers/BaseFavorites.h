#pragma once

// The favourite queries of the registered databases: the folder tree below a database's
// Favorite Queries node, kept in the user's registry (one key per database) and, for
// queries shared with colleagues, in a table of the database itself.

#include "foundation/util/Exception.h"

#include <QString>

#include <cstdint>
#include <functional>

namespace harlock {

class TcxTreeListNode;
class TExplorerObject;
class TMetaDatabase;
class TRegistry;

// What the store needs of the explorer's trees; the explorer implements it.
class IFavoritesTree {
public:
    virtual ~IFavoritesTree() = default;
    // The Favorite Queries node of the database in the main tree (its children loaded
    // first with load); nullptr when there is none.
    virtual TcxTreeListNode* FindFavoritesNode(TMetaDatabase* database, bool load) = 0;
    // The main-tree node a node of any tree stands for.
    virtual TcxTreeListNode* GetMainTreeNode(TcxTreeListNode* node) = 0;
    virtual TExplorerObject* Payload(const TcxTreeListNode* node) = 0;
    // A new user folder below parent (mirrored into the tabs).
    virtual TcxTreeListNode* AddFolder(TcxTreeListNode* parent, const QString& caption,
                                       int32_t id, TMetaDatabase* database) = 0;
    // A new favourite query node in the folder; kind 187 for id -1, else 224.
    virtual TcxTreeListNode* AddFavoriteQuery(TcxTreeListNode* folder, const QString& caption,
                                              int32_t id, TMetaDatabase* database,
                                              const QString& text, const QString& path) = 0;
    // The tab copies of a main-tree node get its children again.
    virtual void RebuildNodeInViews(TcxTreeListNode*) {}
    virtual void RepaintNode(TcxTreeListNode*) {}
    // The observer of the SQL editor tabs linked to favourites.
    virtual void FavoriteMoved(TMetaDatabase*, const QString& /*name*/, int32_t /*kind*/,
                               const QString& /*oldPath*/, const QString& /*newPath*/) {}
    virtual void FavoriteRenamed(TMetaDatabase*, const QString& /*oldName*/, int32_t /*oldKind*/,
                                 const QString& /*path*/, const QString& /*newName*/,
                                 int32_t /*newKind*/) {}
    virtual void FavoriteDeleted(TMetaDatabase*, const QString& /*name*/, int32_t /*kind*/,
                                 const QString& /*path*/) {}
};

// The favourite editor dialog: name, text and identifier in and out; an empty name back
// means cancelled. Installed by the explorer.
using TFavoriteEditorRunner =
    std::function<void(TMetaDatabase* database, QString& name, QString& text, int32_t& id)>;
TFavoriteEditorRunner& FavoriteEditorRunner();

class TBaseFavorites {
public:
    TBaseFavorites();
    virtual ~TBaseFavorites();
    TBaseFavorites(const TBaseFavorites&) = delete;
    TBaseFavorites& operator=(const TBaseFavorites&) = delete;

    // ---- The table store (the base has none)
    virtual bool CreateStorage() = 0;
    virtual bool StorageExists();
    // Writes a changed table favourite; an empty path text keeps the node's path.
    virtual bool UpdateFavorite(TcxTreeListNode* node, const QString& pathText) = 0;
    virtual void LoadStoredFavorites(TcxTreeListNode* favoritesNode) = 0;
    // Binds the store to the node's Favorite Queries folder and database.
    virtual bool AddFavorite(TcxTreeListNode* node);
    virtual QString GetStorageTableName() const { return {}; }
    virtual bool DeleteFavorite(TcxTreeListNode* node) = 0;

    // ---- Binding and the registry store
    void SetTree(IFavoritesTree* tree) { FTree = tree; }
    IFavoritesTree* Tree() const { return FTree; }
    TMetaDatabase* Database() const { return FDatabase; }
    TcxTreeListNode* FavoritesNode() const { return FFavoritesNode; }
    const QString& Separator() const { return FSeparator; }
    // The registry keys of the database's favourites (new layout and old one).
    QString DatabaseKey(TMetaDatabase* database) const;
    QString OldDatabaseKey(TMetaDatabase* database) const;

    void LoadFavorites(TcxTreeListNode* favoritesNode, TMetaDatabase* database);
    void SaveFavorites(TcxTreeListNode* node, TMetaDatabase* database);
    void ReloadFavorites(TcxTreeListNode* node, TMetaDatabase* database);
    TcxTreeListNode* FindFavoritesNode(TMetaDatabase* database, bool load);

    // ---- The folder tree
    QString GetFavoritePath(TcxTreeListNode* node);
    QString GetNodeFavoritePath(TcxTreeListNode* node);
    TcxTreeListNode* FindOrCreateFolder(TcxTreeListNode* node, const QString& path);
    TcxTreeListNode* FindFolder(TcxTreeListNode* node, const QString& path);
    TcxTreeListNode* FindFavorite(TMetaDatabase* database, const QString& caption,
                                  const QString& pathText, int32_t kind);
    TcxTreeListNode* FindFavoriteInFolder(TcxTreeListNode* folder, const QString& caption,
                                          const QString& pathText, int32_t kind);

    // ---- Keeping the stores in step after the tree changed
    void DeleteFavoriteNode(TcxTreeListNode* node);
    void MoveNode(TcxTreeListNode* node, TcxTreeListNode* targetFolder);
    void RenameFavorite(TcxTreeListNode* node, const QString& newName, bool textChanged,
                        int32_t kind);
    void RefreshFavoriteText(TMetaDatabase* database, const QString& name);

    // ---- Texts
    static void ShowFavoriteEditor(TMetaDatabase* database, QString& name, QString& text,
                                   int32_t& id);
    static QString EncodeHexText(const QString& text);
    static QString DecodeHexText(const QString& text);
    QString PathToText(const QString& path) const;
    QString TextToPath(const QString& text) const;

    // Messages (refusals, errors of the table store); the server's error box when unset.
    std::function<void(const QString& text)> OnMessage;

protected:
    void Bind(TcxTreeListNode* node, TMetaDatabase* database);
    TExplorerObject* Payload(const TcxTreeListNode* node) const;
    // Binds the node to its payload's database (the favourites' own when it has none).
    void BindToOwnDatabase(TcxTreeListNode* node);
    // The user folder of the name directly below parent, or none.
    TcxTreeListNode* ChildFolder(TcxTreeListNode* parent, const QString& name) const;
    void Message(const QString& text) const;
    // Every favourite below a folder: paths stored anew, or (with remove) deleted.
    void WalkFolder(TcxTreeListNode* folder, bool remove);

    TMetaDatabase* FDatabase = nullptr;
    TcxTreeListNode* FFavoritesNode = nullptr;
    QString FSeparator;

private:
    void ReadRegistry();
    void ReadRegistryFolder(TRegistry& registry, TcxTreeListNode* parent, bool oldFormat);
    void WriteRegistry();
    void WriteRegistryNode(TRegistry& registry, TcxTreeListNode* node);

    IFavoritesTree* FTree = nullptr;
};

// The program's favourites store (an InterBase/Firebird store, made on first use).
TBaseFavorites* FavoritesStore();

// The longest texts the favourites table keeps.
constexpr int kMaxStoredFavoriteText = 999;
constexpr int kMaxStoredFavoriteName = 100;

// The InterBase/Firebird favourites: the table TOLV_FAVORITES_STORAGE in the database.
class TIFFavorites : public TBaseFavorites {
public:
    bool CreateStorage() override;
    bool StorageExists() override;
    bool UpdateFavorite(TcxTreeListNode* node, const QString& pathText) override;
    void LoadStoredFavorites(TcxTreeListNode* favoritesNode) override;
    bool AddFavorite(TcxTreeListNode* node) override;
    QString GetStorageTableName() const override
    {
        return QStringLiteral("TOLV_FAVORITES_STORAGE");
    }
    bool DeleteFavorite(TcxTreeListNode* node) override;

    // The refusal text when the favourite does not fit the table; empty when it fits.
    static QString CheckStorableFavorite(const QString& name, const QString& path,
                                         const QString& text);
};

} // namespace harlock
