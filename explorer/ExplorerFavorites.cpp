#include "explorer/ExplorerFavorites.h"

#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerOpeners.h"
#include "explorer/FavoriteEditorF.h"
#include "foundation/locale/LanguageSource.h"
#include "servers/BaseServer.h"
#include "shell/GlobalDm.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/FavoriteObserver.h"
#include "widgets/treelist/TreeList.h"

namespace harlock {

namespace {

TfmDBExplorer* Explorer()
{
    return dynamic_cast<TfmDBExplorer*>(GetExplorerWindow());
}

TExplorerFavoritesTree& TreeAdapter()
{
    static TExplorerFavoritesTree tree;
    return tree;
}

TExplorerEditorFavorites& EditorAdapter()
{
    static TExplorerEditorFavorites favorites;
    return favorites;
}

// What names a node among its siblings: a favourite query or folder by its caption (its
// payload's path names its folder too), any other entry by its object's path.
QString NodePathText(const TcxTreeListNode* node)
{
    const int32_t kind = NodeKind(node);
    TExplorerObject* payload = NodePayload(node);
    if (!payload || kind == nkUserFolder || IsFavoriteQueryKind(kind))
        return node->Texts(0);
    return payload->GetPath();
}

// The place of a new child: before the first child it sorts before.
TcxTreeListNode* InsertionPoint(TcxTreeListNode* folder, const QString& caption, bool isFolder)
{
    for (int i = 0; folder && i < folder->Count(); ++i)
        if (SortsBeforeName(folder->Items(i), caption, isFolder))
            return folder->Items(i);
    return nullptr;
}

TcxTreeListNode* FindFolderChild(TcxTreeListNode* folder, const QString& caption)
{
    for (int i = 0; folder && i < folder->Count(); ++i)
        if (NodeKind(folder->Items(i)) == nkUserFolder && folder->Items(i)->Texts(0) == caption)
            return folder->Items(i);
    return nullptr;
}

} // namespace

TBaseFavorites* ExplorerFavoritesStore()
{
    TBaseFavorites* store = FavoritesStore();
    if (store && !store->Tree())
        store->SetTree(&TreeAdapter());
    return store;
}

// ---------------------------------------------------------------------------------------
// Sorting

bool SortsBeforeName(const TcxTreeListNode* child, const QString& caption, bool folder)
{
    const bool childFolder = NodeKind(child) == nkUserFolder;
    if (childFolder && !folder)
        return false;
    if (!childFolder && folder)
        return true;
    return QString::compare(child->Texts(0), caption, Qt::CaseSensitive) > 0;
}

bool SortsBefore(const TcxTreeListNode* child, const TcxTreeListNode* moved)
{
    return SortsBeforeName(child, NodePathText(moved), NodeKind(moved) == nkUserFolder);
}

TcxTreeListNode* FindDuplicateChild(TcxTreeListNode* folder, const TcxTreeListNode* moved)
{
    const QString path = NodePathText(moved);
    for (int i = 0; folder && i < folder->Count(); ++i) {
        TcxTreeListNode* child = folder->Items(i);
        if (child != moved && NodeKind(child) == NodeKind(moved) && NodePathText(child) == path)
            return child;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// The store's view of the trees

TcxTreeListNode* TExplorerFavoritesTree::FindFavoritesNode(TMetaDatabase* database, bool load)
{
    TfmDBExplorer* explorer = Explorer();
    if (!explorer || !database)
        return nullptr;
    TcxTreeListNode* node = nullptr;
    try {
        node = explorer->Tree().FindDatabaseNode(database);
    } catch (const EExplorerError&) {
        return nullptr;
    }
    TcxTreeListNode* favorites = node ? explorer->Tree().FindChildNode(node, nkFavoriteQueries, {})
                                      : nullptr;
    if (favorites && load)
        explorer->EnsureNodeLoaded(favorites);
    return favorites;
}

TcxTreeListNode* TExplorerFavoritesTree::GetMainTreeNode(TcxTreeListNode* node)
{
    TfmDBExplorer* explorer = Explorer();
    if (!explorer || !node)
        return node;
    TcxTreeListNode* main = explorer->Mirror().GetMainTreeNode(node);
    return main ? main : node;
}

TExplorerObject* TExplorerFavoritesTree::Payload(const TcxTreeListNode* node)
{
    return NodePayload(node);
}

TcxTreeListNode* TExplorerFavoritesTree::AddFolder(TcxTreeListNode* parent, const QString& caption,
                                                   int32_t id, TMetaDatabase* database)
{
    if (!parent)
        return nullptr;
    if (TcxTreeListNode* existing = FindFolderChild(parent, caption))
        return existing;
    auto payload = TExplorerObject::CreateForNode(database, nkUserFolder, caption);
    payload->ParentKind = id;
    TcxTreeListNode* node =
        InsertExplorerNode(parent->TreeList(), parent, InsertionPoint(parent, caption, true),
                           caption, nkUserFolder, std::move(payload));
    if (TfmDBExplorer* explorer = Explorer())
        explorer->Mirror().MirrorNewNode(node);
    return node;
}

TcxTreeListNode* TExplorerFavoritesTree::AddFavoriteQuery(TcxTreeListNode* folder,
                                                          const QString& caption, int32_t id,
                                                          TMetaDatabase* database,
                                                          const QString& text, const QString&)
{
    return harlock::AddFavoriteQuery(folder, caption, text, database, id, false);
}

void TExplorerFavoritesTree::RebuildNodeInViews(TcxTreeListNode* node)
{
    if (TfmDBExplorer* explorer = Explorer())
        explorer->Mirror().RebuildNodeInViews(node);
}

void TExplorerFavoritesTree::RepaintNode(TcxTreeListNode* node)
{
    if (TcxTreeList* tree = node ? node->TreeList() : nullptr)
        tree->viewport()->update();
}

void TExplorerFavoritesTree::FavoriteMoved(TMetaDatabase* database, const QString& name,
                                           int32_t kind, const QString& oldPath,
                                           const QString& newPath)
{
    FavoriteObserver()->FavoriteMoved(database, name, kind, oldPath, newPath);
}

void TExplorerFavoritesTree::FavoriteRenamed(TMetaDatabase* database, const QString& oldName,
                                             int32_t oldKind, const QString& path,
                                             const QString& newName, int32_t newKind)
{
    FavoriteObserver()->FavoriteRenamed(database, oldName, oldKind, path, newName, newKind);
}

void TExplorerFavoritesTree::FavoriteDeleted(TMetaDatabase* database, const QString& name,
                                             int32_t kind, const QString& path)
{
    FavoriteObserver()->FavoriteDeleted(database, name, kind, path);
}

// ---------------------------------------------------------------------------------------
// Adding favourite queries

TcxTreeListNode* AddFavoriteQuery(TcxTreeListNode* folder, const QString& caption,
                                  const QString& text, TMetaDatabase* database, int32_t id,
                                  bool ask)
{
    TfmDBExplorer* explorer = Explorer();
    TBaseFavorites* store = ExplorerFavoritesStore();
    if (!explorer || !store)
        return nullptr;
    if (!database && folder)
        database = explorer->Tree().NodeDatabase(folder);
    if (!database)
        database = explorer->FocusedDatabase();
    if (!database && dmGlobal())
        database = dmGlobal()->GetCurrentDatabase();
    if (!folder)
        folder = store->FindFavoritesNode(database, true);
    if (!folder || !database)
        return nullptr;
    QString name = caption;
    QString body = text;
    if (ask) {
        if (name.isEmpty())
            name = LocalizeString(QStringLiteral("sNewFavoriteQuery"), QStringLiteral("New Query"));
        id = -2;
        TBaseFavorites::ShowFavoriteEditor(database, name, body, id);
        if (name.isEmpty())
            return nullptr;
    }
    const int32_t kind = id == -1 ? nkFavoriteQuery : nkStoredFavoriteQuery;
    name = explorer->Tree().MakeUniqueCaption(folder, name, kind, 0);
    const QString path = store->GetFavoritePath(folder);
    auto payload = TExplorerObject::CreateFavorite(database, name, path, id);
    payload->SourceText = body;
    TcxTreeListNode* node =
        InsertExplorerNode(folder->TreeList(), folder, InsertionPoint(folder, name, false), name,
                           kind, std::move(payload));
    explorer->Mirror().MirrorNewNode(node);
    if (id == 0 || id == 100)
        store->AddFavorite(node);
    return node;
}

TcxTreeListNode* AddAndSaveFavoriteQuery(TcxTreeListNode* folder, const QString& caption,
                                         const QString& text, TMetaDatabase* database,
                                         int32_t id, bool ask)
{
    TcxTreeListNode* node = AddFavoriteQuery(folder, caption, text, database, id, ask);
    TExplorerObject* payload = NodePayload(node);
    if (payload && payload->ParentKind == -1)
        if (TBaseFavorites* store = ExplorerFavoritesStore())
            store->SaveFavorites(node, payload->Database);
    return node;
}

void AppendToFavoriteQuery(TcxTreeListNode* node, const QString& text)
{
    TExplorerObject* payload = NodePayload(node);
    TBaseFavorites* store = ExplorerFavoritesStore();
    if (!payload || !store)
        return;
    payload->SourceText += QStringLiteral("\r\n") + text;
    if (payload->ParentKind == -1)
        store->SaveFavorites(node, payload->Database);
    else
        store->RefreshFavoriteText(payload->Database, node->Texts(0));
}

void LoadExplorerFavorites(TcxTreeListNode* folder, TMetaDatabase* database)
{
    if (TBaseFavorites* store = ExplorerFavoritesStore())
        store->LoadFavorites(folder, database);
}

// ---------------------------------------------------------------------------------------
// The SQL editor's favourites

bool TExplorerEditorFavorites::FindFavorite(TMetaDatabase* database, const QString& name,
                                            const QString& path, int32_t kind, QString* text)
{
    TBaseFavorites* store = ExplorerFavoritesStore();
    TcxTreeListNode* node = store ? store->FindFavorite(database, name, path, kind) : nullptr;
    if (!node)
        return false;
    if (text)
        *text = NodePayload(node)->SourceText;
    return true;
}

bool TExplorerEditorFavorites::EditFavorite(TMetaDatabase* database, const QString& name,
                                            const QString& path, int32_t kind,
                                            const QString& text)
{
    TBaseFavorites* store = ExplorerFavoritesStore();
    TcxTreeListNode* node = store ? store->FindFavorite(database, name, path, kind) : nullptr;
    TExplorerObject* payload = NodePayload(node);
    if (!payload)
        return false;
    payload->SourceText = text;
    if (payload->ParentKind == -1) {
        store->SaveFavorites(node, database);
        return true;
    }
    return store->UpdateFavorite(node, {});
}

bool TExplorerEditorFavorites::AddFavorite(TMetaDatabase* database, const QString& name,
                                           const QString& path, int32_t kind, const QString& text)
{
    TBaseFavorites* store = ExplorerFavoritesStore();
    TcxTreeListNode* favorites = store ? store->FindFavoritesNode(database, true) : nullptr;
    if (!favorites)
        return false;
    TcxTreeListNode* folder = store->FindOrCreateFolder(favorites, store->TextToPath(path));
    return AddAndSaveFavoriteQuery(folder ? folder : favorites, name, text, database,
                                   kind == nkStoredFavoriteQuery ? 0 : -1, false) != nullptr;
}

bool TExplorerEditorFavorites::HasFavorites(TMetaDatabase* database)
{
    TBaseFavorites* store = ExplorerFavoritesStore();
    return database && store && store->FindFavoritesNode(database, false);
}

bool TExplorerEditorFavorites::DescribeFavorite(QObject* node, QString* name, int32_t* kind,
                                                QString* path, QString* text)
{
    auto* data = qobject_cast<TExplorerNodeData*>(node);
    TExplorerObject* payload = data ? data->GetPayload() : nullptr;
    if (!payload)
        return false;
    const int32_t nodeKind = NodeKind(data->Node());
    if (nodeKind != nkFavoriteQuery && nodeKind != nkStoredFavoriteQuery)
        return false;
    if (name)
        *name = data->Node()->Texts(0);
    if (kind)
        *kind = nodeKind;
    if (path)
        *path = payload->ParentName;
    if (text)
        *text = payload->SourceText;
    return true;
}

bool TExplorerEditorFavorites::RenameFavorite(TMetaDatabase* database, const QString& oldName,
                                              const QString& path, int32_t kind, QString* newName)
{
    TfmDBExplorer* explorer = Explorer();
    TBaseFavorites* store = ExplorerFavoritesStore();
    TcxTreeListNode* node =
        store && explorer ? store->FindFavorite(database, oldName, path, kind) : nullptr;
    if (!node || !newName)
        return false;
    const QString unique =
        *newName == oldName ? oldName
                            : explorer->Tree().MakeUniqueCaption(node->Parent(), *newName, kind, 0);
    *newName = unique;
    explorer->Mirror().RenameNodeEverywhere(node, unique, oldName);
    NodePayload(node)->AssignName(unique);
    if (kind == nkStoredFavoriteQuery)
        store->UpdateFavorite(node, {});
    else
        store->SaveFavorites(node, database);
    return true;
}

// ---------------------------------------------------------------------------------------
// Installation

void InstallExplorerFavorites()
{
    ExplorerFavoritesStore();
    SetEditorFavorites(&EditorAdapter());
    FavoriteEditorRunner() = ShowFavoriteEditorDialog;
    EditFrameHooks().AddFavoriteQuery = [](TMetaDatabase* database, const QString& text) -> QObject* {
        TcxTreeListNode* node = AddAndSaveFavoriteQuery(nullptr, {}, text, database, -1, true);
        return node ? ExplorerNode(node) : nullptr;
    };
}

void RemoveExplorerFavorites()
{
    if (GetEditorFavorites() == &EditorAdapter())
        SetEditorFavorites(nullptr);
    FavoriteEditorRunner() = nullptr;
    EditFrameHooks().AddFavoriteQuery = nullptr;
    if (TBaseFavorites* store = FavoritesStore(); store->Tree() == &TreeAdapter())
        store->SetTree(nullptr);
}

} // namespace harlock
