// Copies of object nodes in a database's Favorite Objects folder: found by name and kind group,
// read again with the object, removed with it, and resolved to the node they stand for.

#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerFavorites.h"
#include "explorer/ExplorerMirror.h"
#include "explorer/ExplorerTree.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/BaseServer.h"
#include "widgets/treelist/TreeList.h"

namespace harlock {

namespace {

bool NamesObject(const TExplorerObject* payload, const QString& name)
{
    return payload && (payload->Name == name || payload->GetPath() == name);
}

// User folders are searched to any depth, but children of other nodes are not looked at. An opened
// copy's sub-objects are therefore not reported, and no node in the result lies below another,
// which lets callers delete or rebuild them one after the other.
void CollectCopies(TcxTreeListNode* folder, int32_t group, const QString& name, QList<TcxTreeListNode*>& copies)
{
    for (int i = 0; i < folder->Count(); ++i) {
        TcxTreeListNode* child = folder->Items(i);
        const int32_t kind = NodeKind(child);
        if (kind == nkUserFolder) {
            CollectCopies(child, group, name, copies);
            continue;
        }
        // A negative group matches nothing; without that test two kinds that both answer, say, -1
        // would pass as the same group.
        if (group >= 0 && GetObjectKindGroup(kind) == group && NamesObject(NodePayload(child), name))
            copies << child;
    }
}

TcxTreeListNode* FavoriteObjectsFolder(const TExplorerTree& tree, TMetaDatabase* database)
{
    TcxTreeListNode* node = nullptr;
    try {
        node = tree.FindDatabaseNode(database);
    } catch (const EExplorerError&) {
        return nullptr;
    }
    return node ? tree.FindChildNode(node, nkFavoriteObjects, {}) : nullptr;
}

TcxTreeListNode* ChildNamed(TcxTreeListNode* folder, const QString& name)
{
    for (int i = 0; folder && i < folder->Count(); ++i)
        if (const TExplorerObject* payload = NodePayload(folder->Items(i)); payload && payload->Name == name)
            return folder->Items(i);
    return nullptr;
}

bool IsScriptCopyKind(int32_t kind)
{
    return kind == nkLocalScript || kind == nkSharedScript || kind == nkReadOnlySharedScript;
}

// Searches depth first, testing a child before going below it. A null folder gives nullptr, so the
// caller can pass on a lookup that found nothing.
TcxTreeListNode* FindScriptBelow(TcxTreeListNode* folder, int32_t kind, const QString& path)
{
    for (int i = 0; folder && i < folder->Count(); ++i) {
        TcxTreeListNode* child = folder->Items(i);
        const TExplorerObject* payload = NodePayload(child);
        if (NodeKind(child) == kind && payload && payload->Name == path)
            return child;
        if (TcxTreeListNode* found = FindScriptBelow(child, kind, path))
            return found;
    }
    return nullptr;
}

} // namespace

QList<TcxTreeListNode*> TfmDBExplorer::FindFavoriteCopies(TMetaDatabase* database, const QString& name,
                                                          int32_t kind)
{
    QList<TcxTreeListNode*> copies;
    if (!database)
        return copies;
    if (TcxTreeListNode* folder = FavoriteObjectsFolder(FTree, database))
        CollectCopies(folder, GetObjectKindGroup(kind), name, copies);
    return copies;
}

void TfmDBExplorer::RefreshFavoriteCopies(const TExplorerObject& payload)
{
    TBaseServer* server = GetBaseServer();
    if (!server)
        return;
    // Reading sub-objects again needs a live connection and a kind that shows them. The same
    // IsKindShownInTree test decides whether a copy gets its expander when it is created.
    if (!payload.Database || !payload.Database->GetConnected() || !server->IsKindShownInTree(payload.Kind, true))
        return;
    for (TcxTreeListNode* copy : FindFavoriteCopies(payload.Database, payload.Name, payload.Kind)) {
        // A copy not opened yet reads its sub-objects when it opens.
        if (copy->Count() == 0)
            continue;
        // The old children go before the server reads again, or the expansion would add to them.
        // The views are rebuilt last, once the new children are in the copy.
        copy->DeleteChildren();
        server->ExpandExplorerNode(ExplorerNode(copy), nullptr);
        FMirror.RebuildNodeInViews(copy);
    }
}

bool TfmDBExplorer::RemoveFavoriteCopies(TMetaDatabase* database, const QString& name, int32_t kind)
{
    const QList<TcxTreeListNode*> copies = FindFavoriteCopies(database, name, kind);
    // With no copies nothing is stored; otherwise one write after the loop covers all the removed
    // copies.
    if (copies.isEmpty())
        return false;
    for (TcxTreeListNode* copy : copies)
        FMirror.DeleteNodeEverywhere(copy, true);
    StoreFavoriteObjects(database);
    return true;
}

// Unlike GetRealScriptNode, which falls back to the copy, this gives nullptr when the real object
// is not found, so callers have to test the result.
TcxTreeListNode* TfmDBExplorer::ResolveFavoriteObject(TcxTreeListNode* node)
{
    const TExplorerObject* payload = NodePayload(node);
    if (!payload || !payload->Database || !FavoriteObjectsRoot(node))
        return node;
    const TExplorerTree& tree = FTree;
    // No parent name, or a negative parent kind, marks a top-level object, which is looked up
    // directly in the folder of its kind group and owner.
    if (payload->ParentName.isEmpty() || payload->ParentKind < 0) {
        TcxTreeListNode* folder =
            tree.FindObjectNode(payload->Database, GetObjectKindGroup(payload->Kind), payload->OwnerName);
        return ChildNamed(folder, payload->Name);
    }
    // A sub-object: its owner in the owner's folder, then the sub-folder of its kind.
    TcxTreeListNode* ownerFolder =
        tree.FindObjectNode(payload->Database, GetObjectKindGroup(payload->ParentKind), payload->OwnerName);
    TcxTreeListNode* owner = ChildNamed(ownerFolder, payload->ParentName);
    if (!owner)
        return nullptr;
    // The real items lie two levels down: owner, sub-folder, item. The kind is compared exactly
    // here, not by group, so an item of the same name in another kind's sub-folder is not taken.
    for (int i = 0; i < owner->Count(); ++i) {
        TcxTreeListNode* sub = owner->Items(i);
        for (int c = 0; c < sub->Count(); ++c) {
            TcxTreeListNode* item = sub->Items(c);
            const TExplorerObject* itemPayload = NodePayload(item);
            if (NodeKind(item) == payload->Kind && itemPayload && itemPayload->Name == payload->Name)
                return item;
        }
    }
    return nullptr;
}

TcxTreeListNode* TfmDBExplorer::GetRealScriptNode(TcxTreeListNode* node)
{
    const TExplorerObject* payload = NodePayload(node);
    if (!payload || !IsScriptCopyKind(NodeKind(node)) || !FavoriteObjectsRoot(node))
        return node;
    TcxTreeListNode* databaseNode = nullptr;
    // A database without a node in the tree ends in the same answer as a script that is not found:
    // the copy itself.
    try {
        databaseNode = FTree.FindDatabaseNode(payload->Database);
    } catch (const EExplorerError&) {
        return node;
    }
    // Both shared kinds, read-only or not, are looked for in the shared scripts folder. The search
    // below still asks for the exact kind, so a read-only copy does not resolve to a script of the
    // other shared kind.
    const int32_t rootKind = NodeKind(node) == nkLocalScript ? nkLocalScriptsFolder : nkSharedScriptsFolder;
    TcxTreeListNode* root = FTree.FindChildNode(databaseNode, rootKind, {});
    TcxTreeListNode* real = FindScriptBelow(root, NodeKind(node), payload->Name);
    return real ? real : node;
}

} // namespace harlock
