/*
 * Connects the explorer's nodes with two separate places of storage: favourite queries belong to
 * the TBaseFavorites store, favourite objects to one registry key per database. The store reaches
 * the trees through one static adapter, and the SQL editor reaches the store through another. A
 * change to a query typically goes from the focused node to its main-tree node, is made there, is
 * shown in the other trees by the mirror and is then saved. The payload's ParentKind steers that
 * saving: -1 marks a local query written by SaveFavorites, 0 or more a stored one.
 */
#include "explorer/ExplorerFavorites.h"

#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerOpeners.h"
#include "explorer/FavoriteEditorF.h"
#include "shell/dialogs/dnDialogs.h"
#include "foundation/locale/LanguageSource.h"
#include "platform/Registry.h"
#include "servers/BaseServer.h"
#include "settings/IBOptions.h"
#include "settings/Templates.h"
#include "shell/CommonFunx.h"
#include "shell/GlobalDm.h"
#include "sqleditor/BaseSQLEditorF.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/FavoriteObserver.h"
#include "widgets/treelist/TreeList.h"

#include <QPointer>
#include <QRegularExpression>

namespace harlock {

namespace {

TfmDBExplorer* Explorer()
{
    return dynamic_cast<TfmDBExplorer*>(GetExplorerWindow());
}

// Built on first use and alive until the program ends, since the store keeps its address.
// RemoveExplorerFavorites compares that address to see whether the adapter is still in use.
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
    // The children are expected in sorted order, so the first hit is the place. nullptr means that
    // no child belongs after the new one, and is also the answer for a null folder.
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

// Gives the store its tree adapter on the first call that finds it without one; an adapter set
// elsewhere is left alone. Functions that work on nodes fetch the store through here, so they do
// not depend on InstallExplorerFavorites having run first.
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
    // True when the new entry belongs in front of child. Folders come first whatever the captions;
    // otherwise child 'Beta' against a new 'Alpha' compares above 0 and gives true. Case counts:
    // capitals have lower codes, so 'Beta' stands before 'alpha'. Equal captions give false, which
    // puts the new entry behind the existing one.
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

// Kind and path text both have to match, so a folder and a query may share a caption. The moved
// node is skipped; otherwise a move within its own folder would report it as its own duplicate.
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
    // Asking again for the same folder under one parent gives the existing node back, with its id
    // unchanged.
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
    // The qualification is needed, because inside this member the plain name finds the member
    // itself. ask is false, so the store can add nodes without the editor opening.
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
    // The database is looked for in a fixed order: the one given, the folder's own, the focused
    // one, then the current one of dmGlobal. A missing folder is looked up only after that, since
    // FindFavoritesNode needs the database.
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
        // The id passed in is dropped when the user is asked: the editor starts from -2, and the
        // id left afterwards decides between a local and a stored query. An empty name after the
        // editor ends the call with nothing added.
        id = -2;
        TBaseFavorites::ShowFavoriteEditor(database, name, body, id);
        if (name.isEmpty())
            return nullptr;
    }
    const int32_t kind = id == -1 ? nkFavoriteQuery : nkStoredFavoriteQuery;
    // The caption is made unique before the payload is built, so that node and payload carry the
    // same name.
    name = explorer->Tree().MakeUniqueCaption(folder, name, kind, 0);
    const QString path = store->GetFavoritePath(folder);
    auto payload = TExplorerObject::CreateFavorite(database, name, path, id);
    payload->SourceText = body;
    TcxTreeListNode* node =
        InsertExplorerNode(folder->TreeList(), folder, InsertionPoint(folder, name, false), name,
                           kind, std::move(payload));
    explorer->Mirror().MirrorNewNode(node);
    // Ids 0 and 100 hand the node to the store as a new favourite. With another id, such as 17, it
    // is only shown as a stored query; with -1 it is local and the caller has to save it, as
    // AddAndSaveFavoriteQuery does.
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

// Two steps lead to the real node: from a mirrored tree to the main tree, then, for a copy in the
// favourite objects, to the query the store finds by database, caption, folder path and kind. The
// second step can yield nullptr.
TcxTreeListNode* GetRealFavoriteQueryNode(TcxTreeListNode* node)
{
    TfmDBExplorer* explorer = Explorer();
    if (!node || !explorer)
        return node;
    TcxTreeListNode* main = explorer->Mirror().GetMainTreeNode(node);
    if (!main)
        main = node;
    TExplorerObject* payload = NodePayload(main);
    TBaseFavorites* store = ExplorerFavoritesStore();
    if (!payload || !store || !FavoriteObjectsRoot(main))
        return main;
    return store->FindFavorite(payload->Database, main->Texts(0), payload->ParentName,
                               NodeKind(main));
}

// Takes the query out of the trees, changes caption, text and storage on node and payload, shows
// it again and only then tells the store. With useGiven false the name, text and id arguments are
// ignored and the editor supplies them.
void EditFavoriteQuery(TcxTreeListNode* node, const QString& name, const QString& text,
                       int32_t id, bool useGiven)
{
    TfmDBExplorer* explorer = Explorer();
    TBaseFavorites* store = ExplorerFavoritesStore();
    node = GetRealFavoriteQueryNode(node);
    TExplorerObject* payload = NodePayload(node);
    if (!explorer || !store || !payload || !IsFavoriteQueryKind(NodeKind(node)))
        return;
    TManagerDatabase* database = payload->Database;
    const QString oldCaption = node->Texts(0);
    const int32_t oldKind = NodeKind(node);
    const QString oldText = payload->SourceText;
    // Reduces an id to its storage, -1 for local and 0 for stored. A ParentKind of 42 edited to id
    // 0 gives 0 on both sides, so storageChanged stays false and the payload keeps 42.
    const int32_t oldStorage = payload->ParentKind < 0 ? -1 : 0;
    TExplorerMirror& mirror = explorer->Mirror();
    // node and its parent are still used below, so this call has to leave the node itself alive.
    // Both returns from here on come after MirrorNewNode, without which the other trees would no
    // longer show the query.
    mirror.DeleteNodeEverywhere(node, false);

    QString newName = useGiven ? name : oldCaption;
    QString newText = useGiven ? text : oldText;
    int32_t newId = useGiven ? id : payload->ParentKind;
    if (!useGiven)
        TBaseFavorites::ShowFavoriteEditor(database, newName, newText, newId);
    // A blank name counts as a cancelled edit: the node goes back with its caption, text and
    // storage untouched.
    if (newName.trimmed().isEmpty()) {
        mirror.MirrorNewNode(node);
        return;
    }
    // An unchanged name skips the uniqueness step and keeps its caption. The caption is set before
    // AssignName, which reads it back from the node.
    if (newName != oldCaption) {
        const QString unique =
            explorer->Tree().MakeUniqueCaption(node->Parent(), newName, oldKind, 0);
        node->SetTexts(0, unique);
    }
    payload->AssignName(node->Texts(0));
    const bool textChanged = newText != oldText;
    payload->SourceText = newText;
    const int32_t newStorage = newId < 0 ? -1 : 0;
    const bool storageChanged = newStorage != oldStorage;
    if (storageChanged) {
        const int32_t kind = newStorage < 0 ? nkFavoriteQuery : nkStoredFavoriteQuery;
        SetNodeKind(node, kind);
        payload->Kind = kind;
    }
    mirror.MirrorNewNode(node);
    if (storageChanged) {
        // From stored to local. The TBaseFavorites:: prefix turns off virtual dispatch, so the
        // base class's AddFavorite runs even when store is of a derived class. ParentKind is set
        // to -1 only once DeleteFavorite is through with the node.
        if (newStorage < 0) {
            // Binds the store to the node's database before the row goes.
            store->TBaseFavorites::AddFavorite(node);
            store->DeleteFavorite(node);
            payload->ParentKind = -1;
        } else {
            payload->ParentKind = 0;
            // A favourite the table refuses stays local (the store says why).
            store->AddFavorite(node);
            // AddFavorite reports a refusal through ParentKind: below 0 the query is local again,
            // and its folder is rebuilt because the trees were already given the node as stored.
            if (payload->ParentKind < 0)
                mirror.RebuildNodeInViews(node->Parent());
        }
    }
    // Needed when the query is local now or was before: in the first case so that it is saved with
    // the local ones, in the second so that it no longer is. A query that stays stored skips this.
    if (NodeKind(node) == nkFavoriteQuery || oldKind == nkFavoriteQuery)
        store->SaveFavorites(node, database);
    // The old caption and kind are passed along because the node already carries the new ones. The
    // call is made even when just the text changed.
    store->RenameFavorite(node, oldCaption, textChanged, oldKind);
    explorer->RefreshActions();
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
// Favourite objects

namespace {

const QString kNumForDup = QStringLiteral("[num_for_dup]");

// Kinds written as keys: user folders and what stands for a folder.
bool IsFavoriteFolderKind(int32_t kind)
{
    return kind == 0 || kind == 1 || kind == nkUserFolder || kind == nkFavoriteObjects ||
           kind == 330;
}

bool IsScriptKind(int32_t kind)
{
    return kind == nkLocalScript || kind == nkSharedScript || kind == nkReadOnlySharedScript;
}

// Folders become subkeys and objects become integer values, with the caption as name and the kind
// as data. Nothing else about an object is written, so reading has to rebuild its payload from
// these two.
void WriteFavoriteNode(TRegistry& registry, TcxTreeListNode* node)
{
    const QString caption = node->Texts(0);
    // With a current path of at most one character no key below the root is open, and nothing is
    // written there. A blank caption would give no usable key or value name.
    if (registry.CurrentPath().size() <= 1 || caption.trimmed().isEmpty())
        return;
    const int32_t kind = NodeKind(node);
    if (!IsFavoriteFolderKind(kind)) {
        registry.WriteInteger(caption, kind);
        return;
    }
    // Key names are relative to the open key, so the position is kept and restored; without that
    // the next sibling would end up inside this folder's key.
    const TRegistry::TKeyPosition here = registry.Position();
    if (registry.KeyExists(caption))
        registry.DeleteKey(caption);
    if (!registry.OpenKey(caption, true))
        throw ERegistryException(QStringLiteral("Cannot create key: %1").arg(caption));
    for (int i = 0; i < node->Count(); ++i)
        WriteFavoriteNode(registry, node->Items(i));
    registry.RestorePosition(here);
}

TcxTreeListNode* AddFavoriteObjectNode(TcxTreeListNode* folder, const QString& caption,
                                       int32_t kind, TMetaDatabase* database)
{
    std::unique_ptr<TExplorerObject> payload;
    if (IsScriptKind(kind)) {
        // For a script the caption is a path, and the part after the last slash or backslash
        // becomes the short name: 'Reports\Daily\sales.sql' gives 'sales.sql'. The node itself
        // keeps the full caption, which WriteFavoriteNode later uses as the value name.
        const QString shown = caption.section(QRegularExpression(QStringLiteral("[\\\\/]")), -1);
        payload = TExplorerObject::CreateScript(database, kind, shown, caption);
    } else if (IsFavoriteQueryKind(kind)) {
        // Id and folder path are not in the registry, so the copy gets an empty path and just -1
        // or 0 for local or stored.
        payload = TExplorerObject::CreateFavorite(database, caption, {},
                                                  kind == nkFavoriteQuery ? -1 : 0);
    } else {
        payload = TExplorerObject::CreateNamed(database, caption, kind);
    }
    TcxTreeListNode* node =
        AddExplorerNode(folder->TreeList(), folder, caption, kind, std::move(payload));
    // Shows the expander although no children have been read yet, so the user can open the node
    // and have them loaded.
    if (TBaseServer* server = GetBaseServer(); server && server->IsKindShownInTree(kind, true))
        ExplorerNode(node)->SetHasChildren(true);
    return node;
}

TcxTreeListNode* AddFavoriteFolderNode(TcxTreeListNode* parent, const QString& name,
                                       TMetaDatabase* database)
{
    return AddExplorerNode(parent->TreeList(), parent, name, nkUserFolder,
                           TExplorerObject::CreateForNode(database, nkUserFolder, name));
}

void ReadFavoriteFolder(TRegistry& registry, TcxTreeListNode* parent, TMetaDatabase* database)
{
    // Counterpart of WriteFavoriteNode: subkeys turn into folders first, values into objects after
    // them, so folders stand above objects. After each subfolder the position returns to this key,
    // because the listed names are relative to it.
    const TRegistry::TKeyPosition here = registry.Position();
    for (const QString& name : registry.GetKeyNames()) {
        // A key gone between listing and reading is skipped.
        if (!registry.OpenKeyReadOnly(name))
            continue;
        ReadFavoriteFolder(registry, AddFavoriteFolderNode(parent, name, database), database);
        registry.RestorePosition(here);
    }
    for (const QString& name : registry.GetValueNames()) {
        // Entries are written with WriteInteger, which makes a REG_DWORD, so a value of another
        // type is not one of them and is skipped.
        if (registry.GetRegType(name) != REG_DWORD)
            continue;
        AddFavoriteObjectNode(parent, name, registry.ReadInteger(name), database);
    }
}

} // namespace

bool IsCaptionUnique(TcxTreeListNode* node, const QString& name)
{
    for (int i = 0; node && i < node->Count(); ++i)
        if (CompareCaptions(node->Items(i)->Texts(0), name, false) == 0)
            return false;
    return true;
}

// The marker is first filled with 1: 'Folder[num_for_dup]' gives 'Folder1', and if that is taken
// the loop moves on to 'Folder2'. A template without a marker is tried as it is and then gets the
// number at its end: 'New', 'New1', 'New2'. An empty template gives an empty name, and the search
// stops at 10000.
QString MakeUniqueName(const QString& templateText, TcxTreeListNode* node,
                       const TUniqueNameTest& isUnique)
{
    if (templateText.isEmpty())
        return {};
    QString pattern = templateText;
    QString name = pattern;
    name.replace(kNumForDup, QStringLiteral("1"), Qt::CaseInsensitive);
    if (isUnique(node, name))
        return name;
    if (!pattern.contains(kNumForDup, Qt::CaseInsensitive))
        pattern += kNumForDup;
    for (int number = 1; number <= 10000; ++number) {
        name = pattern;
        name.replace(kNumForDup, QString::number(number), Qt::CaseInsensitive);
        if (isUnique(node, name))
            break;
    }
    return name;
}

// Without settings, or for a group other than these two, the template stays empty and so does the
// resulting name.
QString GetFolderDefaultName(int32_t group, TcxTreeListNode* node)
{
    TIBAppSettings* settings = GetAppSettings();
    QString templateText;
    if (settings && group == 111)
        templateText = QString::fromUtf8(settings->GetObjTemplates()->GetFavorites()->GetName());
    else if (settings && group == nkFavoriteObjects)
        templateText =
            QString::fromUtf8(settings->GetObjTemplates()->GetFavoriteObjects()->GetName());
    return MakeUniqueName(templateText, node, IsCaptionUnique);
}

// An empty result means that the server or the database is missing; writing and loading then do
// nothing. The alias is encoded because a backslash in it would otherwise open a further key
// level.
QString FavoriteObjectsKey(TMetaDatabase* database)
{
    TBaseServer* server = GetBaseServer();
    if (!server || !database)
        return {};
    return server->GetProjectsKey() + QLatin1Char('\\') +
           EncodeRegistryKeyName(QString::fromUtf8(database->GetAlias()));
}

void WriteFavoriteObjects(TMetaDatabase* database, TcxTreeListNode* folder)
{
    const QString key = FavoriteObjectsKey(database);
    if (!folder || key.isEmpty())
        return;
    TRegistry registry;
    TRegistryUpdate update(registry);
    // The key is deleted and written anew, which is how entries removed from the tree leave the
    // registry. folder must therefore hold its loaded children: an unread one would be written as
    // an empty key. Commit comes last, so an exception on the way leaves the function before it.
    if (registry.KeyExists(key))
        registry.DeleteKey(key);
    if (!registry.OpenKey(key, true))
        throw ERegistryException(QStringLiteral("Cannot create key: %1").arg(key));
    for (int i = 0; i < folder->Count(); ++i)
        WriteFavoriteNode(registry, folder->Items(i));
    registry.CloseKey();
    update.Commit();
}

void LoadFavoriteObjects(TMetaDatabase* database, TcxTreeListNode* folder)
{
    const QString key = FavoriteObjectsKey(database);
    if (!folder || key.isEmpty())
        return;
    // Clears the old children first, so loading again brings no duplicates. If the key does not
    // exist the folder stays empty, and the views are rebuilt all the same.
    folder->DeleteChildren();
    TRegistry registry;
    TRegistryRead read(registry);
    if (registry.OpenKeyReadOnly(key))
        ReadFavoriteFolder(registry, folder, database);
    if (TfmDBExplorer* explorer = Explorer())
        explorer->Mirror().RebuildNodeInViews(folder);
}

void StoreFavoriteObjects(TMetaDatabase* database)
{
    TfmDBExplorer* explorer = Explorer();
    // A database that is not connected is skipped. This matters because WriteFavoriteObjects
    // replaces the whole key with what the tree holds at that moment.
    if (!explorer || !database || !database->GetConnected())
        return;
    TcxTreeListNode* node = nullptr;
    try {
        node = explorer->Tree().FindDatabaseNode(database);
    } catch (const EExplorerError&) {
        return;
    }
    if (TcxTreeListNode* folder =
            node ? explorer->Tree().FindChildNode(node, nkFavoriteObjects, {}) : nullptr)
        WriteFavoriteObjects(database, folder);
}

TcxTreeListNode* FavoriteObjectsRoot(TcxTreeListNode* node)
{
    // The walk starts at node itself, so the Favorite Objects folder is its own root. nullptr
    // means that the node lies elsewhere, which is how callers tell a real node from a copy.
    for (TcxTreeListNode* n = node; n; n = n->Parent())
        if (NodeKind(n) == nkFavoriteObjects)
            return n;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Removing favourites and new folders

namespace {

QString FormatOne(QString text, const QString& argument)
{
    // Fills the first %s by position and does not scan the result again, so a caption that itself
    // contains %s or %1 is inserted as it is.
    const qsizetype at = text.indexOf(QLatin1String("%s"));
    if (at >= 0)
        text.replace(at, 2, argument);
    return text;
}

bool ConfirmRemoval(const QString& text)
{
    // With no AskYesNo handler set, the removal goes ahead without a question.
    return !ExplorerDialogs().AskYesNo || ExplorerDialogs().AskYesNo(text);
}

TcxTreeList* ActiveTree(TfmDBExplorer* explorer)
{
    auto* tree = qobject_cast<TcxTreeList*>(explorer->GetActiveTree());
    return tree ? tree : explorer->MainTree();
}

} // namespace

void RemoveFavorites(TfmDBExplorer* explorer, bool queries)
{
    TcxTreeList* tree = explorer ? ActiveTree(explorer) : nullptr;
    TcxTreeListNode* focused = tree ? tree->FocusedNode() : nullptr;
    TExplorerObject* focusedPayload = NodePayload(focused);
    if (!focused || !focusedPayload)
        return;
    // Read before anything is deleted, because the focused node and its payload may be gone when
    // the result is saved at the end.
    TManagerDatabase* database = focusedPayload->Database;
    TExplorerMirror& mirror = explorer->Mirror();
    const TExplorerTree shape(tree);
    const bool inObjects = shape.GetNodeCategory(focused) == nkFavoriteObjects;
    // True when entries of the Favorite Objects folder are to go and StoreFavoriteObjects saves
    // the result. With queries set and a query copy focused there it is false, and the favourite
    // queries are saved instead.
    const bool objectsMode = inObjects && !(queries && IsFavoriteQueryKind(NodeKind(focused)));
    TBaseFavorites* store = ExplorerFavoritesStore();

    // A favourite query's copy in the favourite objects stands for the store's node.
    auto realQuery = [&](TcxTreeListNode* node) -> TcxTreeListNode* {
        TcxTreeListNode* main = mirror.GetMainTreeNode(node);
        if (!main)
            main = node;
        if (!inObjects || !store)
            return main;
        TExplorerObject* payload = NodePayload(main);
        return payload ? store->FindFavorite(payload->Database, main->Texts(0), payload->ParentName,
                                             NodeKind(main))
                       : nullptr;
    };
    auto removeQuery = [&](TcxTreeListNode* node) {
        if (inObjects)
            mirror.DeleteNodeEverywhere(node, true);
        TcxTreeListNode* real = realQuery(node);
        if (!real)
            return;
        if (store)
            store->DeleteFavoriteNode(real);
        mirror.DeleteNodeEverywhere(real, true);
    };

    const QList<TcxTreeListNode*> selection = tree->Selections();
    if (selection.size() >= 2) {
        const QString question =
            objectsMode ? Loc("sDeleteFavoriteObjects",
                              "Are you sure to remove %d selected objects from the Favorite Objects?")
                        : Loc("sDeleteFavoriteItems", "Are you sure you wish to remove %d selected "
                                                      "objects from the Favorite Queries?");
        if (!ConfirmRemoval(QString(question).replace(QLatin1String("%d"),
                                                      QString::number(selection.size()))))
            return;
        // A QPointer turns null when its QObject is destroyed. Plain node pointers would dangle
        // once an earlier pass of the loop had deleted a selected folder together with its
        // selected children.
        QList<QPointer<TExplorerNodeData>> nodes;
        for (TcxTreeListNode* node : selection)
            nodes << ExplorerNode(node);
        tree->BeginUpdate();
        for (const QPointer<TExplorerNodeData>& data : nodes) {
            // A folder deleted before takes its selected children along.
            if (!data)
                continue;
            TcxTreeListNode* node = data->Node();
            // When queries are to be removed from within the Favorite Objects, other selected
            // entries are left in place.
            if (inObjects && queries && !IsFavoriteQueryKind(NodeKind(node)))
                continue;
            if (objectsMode)
                mirror.DeleteNodeEverywhere(node, true);
            else
                removeQuery(node);
        }
        tree->EndUpdate();
    } else if (NodeKind(focused) == nkUserFolder) {
        const QString question =
            objectsMode
                ? Loc("sDeleteFavoriteObjectsFolder", "Are you sure to delete folder '%s'?")
                : Loc("sDeleteFavoriteFolder", "Are you sure you wish to delete folder '%s'?");
        if (!ConfirmRemoval(FormatOne(question, focused->Texts(0))))
            return;
        TcxTreeListNode* main = mirror.GetMainTreeNode(focused);
        if (!main)
            main = focused;
        if (!objectsMode && store)
            store->DeleteFavoriteNode(main);
        mirror.DeleteNodeEverywhere(main, true);
    } else {
        const QString question =
            objectsMode
                ? Loc("sAskRemoveFromFavObj", "Are you sure to remove '%s' from the Favorite Objects?")
                : Loc("sRemoveFavoriteObject",
                      "Are you sure you wish to remove object '%s' from Favorite Queries?");
        if (!ConfirmRemoval(FormatOne(question, focused->Texts(0))))
            return;
        if (objectsMode)
            mirror.DeleteNodeEverywhere(focused, true);
        else
            removeQuery(focused);
    }
    if (objectsMode) {
        StoreFavoriteObjects(database);
    } else if (store) {
        if (TcxTreeListNode* favorites = store->FindFavoritesNode(database, false))
            store->SaveFavorites(favorites, database);
    }
    explorer->RefreshActions();
}

void CreateFavoriteAtFocus(TfmDBExplorer* explorer)
{
    TcxTreeList* tree = explorer ? ActiveTree(explorer) : nullptr;
    TcxTreeListNode* focused = tree ? tree->FocusedNode() : nullptr;
    if (!focused)
        return;
    TcxTreeListNode* folder = explorer->Mirror().GetMainTreeNode(focused);
    if (!folder)
        folder = focused;
    TBaseFavorites* store = ExplorerFavoritesStore();
    TManagerDatabase* database = explorer->Tree().NodeDatabase(folder);
    // Chooses the folder for the new query: from the Favorite Objects it goes to the database's
    // favourite queries, from a query to that query's own folder; otherwise the focused node
    // itself serves as the folder.
    if (FavoriteObjectsRoot(folder))
        folder = store ? store->FindFavoritesNode(database, true) : nullptr;
    else if (IsFavoriteQueryKind(NodeKind(folder)))
        folder = folder->Parent();
    if (!folder)
        return;
    AddAndSaveFavoriteQuery(folder, {}, {}, database, -1, true);
}

void EditFavoriteAtFocus(TfmDBExplorer* explorer)
{
    TcxTreeList* tree = explorer ? ActiveTree(explorer) : nullptr;
    if (TcxTreeListNode* focused = tree ? tree->FocusedNode() : nullptr)
        EditFavoriteQuery(focused, {}, {}, -1, false);
}

void OpenFavoriteAtFocus(TfmDBExplorer* explorer)
{
    TcxTreeList* tree = explorer ? ActiveTree(explorer) : nullptr;
    // Goes to the store's node first, because a copy read from the registry is built without the
    // query's text.
    TcxTreeListNode* node = GetRealFavoriteQueryNode(tree ? tree->FocusedNode() : nullptr);
    TExplorerObject* payload = NodePayload(node);
    if (!payload || !IsFavoriteQueryKind(NodeKind(node)))
        return;
    OpenFavoriteInSQLEditor(payload->Database, node->Texts(0), NodeKind(node), payload->ParentName,
                            payload->SourceText);
}

// Holds a replacement for the name dialog of NewFavoriteFolder: it gets the proposed name, may
// change it, and returns false to cancel. While it is empty, InputQueryText asks instead.
std::function<bool(QString& name)>& FavoriteFolderNameAsker()
{
    static std::function<bool(QString& name)> asker;
    return asker;
}

TcxTreeListNode* NewFavoriteFolder(TfmDBExplorer* explorer, bool atRoot)
{
    TcxTreeList* tree = explorer ? ActiveTree(explorer) : nullptr;
    if (!tree)
        return nullptr;
    const TExplorerTree shape(tree);
    TcxTreeListNode* focused = tree->FocusedNode();
    TMetaDatabase* database = nullptr;
    if (TExplorerObject* payload = NodePayload(focused))
        database = payload->Database;
    if (!database)
        database = explorer->FocusedDatabase();
    if (!database && dmGlobal())
        database = dmGlobal()->GetCurrentDatabase();
    int32_t group = nkFavoriteObjects;
    if (focused && shape.GetNodeCategory(focused) == nkFavoriteQuery)
        group = 111;
    TcxTreeListNode* parent = focused;
    // At the root, or without focus, the folder goes straight into the database's favourite
    // queries or objects. A database that is not found leaves databaseNode null and ends the call.
    if (atRoot || !focused) {
        TcxTreeListNode* databaseNode = nullptr;
        try {
            databaseNode = explorer->Tree().FindDatabaseNode(database);
        } catch (const EExplorerError&) {
        }
        parent = databaseNode ? explorer->Tree().FindChildNode(
                                    databaseNode, group == 111 ? nkFavoriteQueries : nkFavoriteObjects, {})
                              : nullptr;
        if (!parent)
            return nullptr;
    }
    // An object's folder goes beside it; only folders take new folders.
    const int32_t parentClass = TExplorerTree(parent->TreeList()).GetNodeClass(parent);
    TcxTreeListNode* under = parentClass == ncObject ? parent->Parent() : parent;
    if (!under || (parentClass != ncFolder && parentClass != ncObject && parentClass != ncUserFolder))
        return nullptr;
    const QString proposed =
        group == nkFavoriteObjects
            ? GetFolderDefaultName(nkFavoriteObjects, under)
            : MakeUniqueName(QStringLiteral("Folder[num_for_dup]"), under, IsCaptionUnique);
    QString answer = proposed;
    const bool ok = FavoriteFolderNameAsker()
                        ? FavoriteFolderNameAsker()(answer)
                        : InputQueryText(Loc("sprjNewFolder", "New Folder"),
                                         Loc("sNewFolderName", "New folder name"), answer);
    if (!ok)
        return nullptr;
    answer = answer.trimmed();
    // A blank answer falls back to the proposed name; cancelling is told by ok alone.
    QString name = answer.isEmpty() ? proposed : answer;
    const QString base = name;
    // Looks at user folders alone, unlike IsCaptionUnique, so a folder may carry the caption of an
    // object beside it.
    auto folderTaken = [under](const QString& caption) {
        for (int i = 0; i < under->Count(); ++i)
            if (NodeKind(under->Items(i)) == nkUserFolder &&
                CompareCaptions(under->Items(i)->Texts(0), caption, false) == 0)
                return true;
        return false;
    };
    // The number is added to the unchanged base: with 'Reports' and 'Reports1' taken the result is
    // 'Reports2', not 'Reports12'.
    for (int number = 1; folderTaken(name); ++number)
        name = base + QString::number(number);
    // Before the first user folder sorting after the name, or before the first object: the
    // folders come first, as they are read back.
    TcxTreeListNode* before = nullptr;
    for (int i = 0; i < under->Count() && !before; ++i)
        if (NodeKind(under->Items(i)) != nkUserFolder ||
            CompareCaptions(under->Items(i)->Texts(0), name, false) > 0)
            before = under->Items(i);
    if (NodePayload(under))
        under->SetExpanded(true);
    auto payload = TExplorerObject::CreateForNode(database, nkUserFolder, name);
    if (group == 111)
        payload->ParentKind = 0;
    TcxTreeList* target = under->TreeList();
    TcxTreeListNode* node =
        InsertExplorerNode(target, under, before, name, nkUserFolder, std::move(payload));
    target->SetFocusedNode(node);
    explorer->Mirror().MirrorNewNode(node);
    // The place of the new node decides where it is saved: the registry for the Favorite Objects,
    // the store for queries.
    if (FavoriteObjectsRoot(node))
        StoreFavoriteObjects(database);
    else if (TBaseFavorites* store = ExplorerFavoritesStore())
        store->SaveFavorites(node, database);
    target->setFocus();
    return node;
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
    // The text goes into the payload first, since both ways of saving are handed the node and not
    // the text. A local query reports success once saved; for a stored one the store's own result
    // is returned.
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
    // The path arrives as text and is turned into folders, created where missing. If that gives no
    // folder, the query goes straight under the favourites node.
    TcxTreeListNode* folder = store->FindOrCreateFolder(favorites, store->TextToPath(path));
    return AddAndSaveFavoriteQuery(folder ? folder : favorites, name, text, database,
                                   kind == nkStoredFavoriteQuery ? 0 : -1, false) != nullptr;
}

bool TExplorerEditorFavorites::HasFavorites(TMetaDatabase* database)
{
    TBaseFavorites* store = ExplorerFavoritesStore();
    // Tells whether the favourites node exists, not whether it holds queries; the node is not
    // loaded for this.
    return database && store && store->FindFavoritesNode(database, false);
}

bool TExplorerEditorFavorites::DescribeFavorite(QObject* node, QString* name, int32_t* kind,
                                                QString* path, QString* text)
{
    // qobject_cast gives nullptr for an object of another class, so foreign objects are answered
    // with false. Each output pointer may be null if its value is not wanted.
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
    // An unchanged name is kept as it is. Otherwise the unique form is written back through
    // newName, so the caller learns the name really given, which can differ from the one it asked
    // for.
    const QString unique =
        *newName == oldName ? oldName
                            : explorer->Tree().MakeUniqueCaption(node->Parent(), *newName, kind, 0);
    *newName = unique;
    explorer->Mirror().RenameNodeEverywhere(node, unique, oldName);
    NodePayload(node)->AssignName(unique);
    // Trees and payload carry the new name before this point, because both ways of saving work
    // from the node.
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
    // Neither folder nor caption is given, so AddFavoriteQuery takes the database's favourites
    // node and the editor asks for the name. The result is the node's QObject, the form that
    // DescribeFavorite accepts.
    EditFrameHooks().AddFavoriteQuery = [](TMetaDatabase* database, const QString& text) -> QObject* {
        TcxTreeListNode* node = AddAndSaveFavoriteQuery(nullptr, {}, text, database, -1, true);
        return node ? ExplorerNode(node) : nullptr;
    };
}

void RemoveExplorerFavorites()
{
    // An editor or tree adapter set by other code in the meantime stays in place; the two hooks
    // below are cleared without such a test.
    if (GetEditorFavorites() == &EditorAdapter())
        SetEditorFavorites(nullptr);
    FavoriteEditorRunner() = nullptr;
    EditFrameHooks().AddFavoriteQuery = nullptr;
    if (TBaseFavorites* store = FavoritesStore(); store->Tree() == &TreeAdapter())
        store->SetTree(nullptr);
}

} // namespace harlock
