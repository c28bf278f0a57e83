/*
 * Keeps the tab trees in step with the main tree by finding, for a node in one tree, the nodes
 * that stand for it in the others. No links between copies are stored: each lookup walks the live
 * trees by caption and path kind, so captions must still match while a lookup runs. A tab node is
 * first traced back to its main-tree node, and from there the copies in the views are found.
 * Renaming, deleting, adding and rebuilding all build on these lookups. The views come from a
 * callback and are fetched afresh for each operation.
 */
#include "explorer/ExplorerMirror.h"

#include "servers/BaseServer.h"
#include "widgets/treelist/TreeList.h"

namespace harlock {

namespace {

// A copy stands for a node when caption and path kind agree.
bool SameNode(const TcxTreeListNode* a, const TcxTreeListNode* b)
{
    // Comparing path kinds rather than raw kinds lets a node of kind nkFailedDatabase match its
    // copy of kind nkDatabase, since both map to 0.
    return a->Texts(0) == b->Texts(0) && NodePathKind(NodeKind(a)) == NodePathKind(NodeKind(b));
}

// The chain from top (excluded) down to node (included); empty when node is not below top.
QList<TcxTreeListNode*> ChainBelow(TcxTreeListNode* top, TcxTreeListNode* node)
{
    QList<TcxTreeListNode*> chain;
    for (TcxTreeListNode* n = node; n; n = n->Parent()) {
        if (n == top)
            return chain;
        chain.prepend(n);
    }
    // The walk passed the root without meeting top. An empty chain also results when node is top
    // itself, so a caller must test for that case first, as FindCopyIn does.
    return {};
}

// The first match in child order wins, so siblings that share both caption and path kind cannot be
// told apart here. A null parent gives nullptr.
TcxTreeListNode* MatchingChild(TcxTreeListNode* parent, const TcxTreeListNode* like)
{
    for (int i = 0; parent && i < parent->Count(); ++i)
        if (SameNode(parent->Items(i), like))
            return parent->Items(i);
    return nullptr;
}

// The walk starts at the node itself, so a database node yields its own level. The nearest
// database payload upwards decides, and -1 means there is none.
int DatabaseLevel(const TcxTreeListNode* node)
{
    for (const TcxTreeListNode* n = node; n; n = n->Parent())
        if (TExplorerObject* payload = NodePayload(n); payload && payload->Kind == pkDatabase)
            return n->Level();
    return -1;
}

TcxTreeListNode* TopOf(TcxTreeListNode* node)
{
    while (node && node->Parent())
        node = node->Parent();
    return node;
}

} // namespace

int32_t NodePathKind(int32_t kind)
{
    if (kind == nkDatabase || kind == nkFailedDatabase)
        return 0;
    if (IsHostNodeKind(kind))
        return nkHost;
    return kind;
}

// The payload is duplicated, so the two trees do not share one object. Children are copied
// recursively with no `before`, which appends them and keeps the source's order.
TcxTreeListNode* CopyNodeInto(TcxTreeList* tree, TcxTreeListNode* parent, TcxTreeListNode* before,
                              const TcxTreeListNode* source)
{
    TExplorerObject* payload = NodePayload(source);
    TcxTreeListNode* copy =
        InsertExplorerNode(tree, parent, before, source->Texts(0), NodeKind(source),
                           payload ? TExplorerObject::CreateCopy(payload) : nullptr);
    copy->SetSelectedIndex(source->SelectedIndex());
    copy->SetStateIndex(source->StateIndex());
    for (int i = 0; i < source->Count(); ++i)
        CopyNodeInto(tree, copy, nullptr, source->Items(i));
    // A source can report children while holding none yet. Taking over that flag keeps the copy
    // expandable although nothing was copied below it.
    copy->SetHasChildren(source->HasChildren() || source->Count() > 0);
    return copy;
}

int TExplorerMirror::ViewOf(const TcxTreeListNode* node) const
{
    if (!node)
        return -2;
    TcxTreeList* tree = node->TreeList();
    // The null test keeps a node without a tree from matching a main tree that is not set.
    if (tree && tree == FMainTree)
        return -1;
    const QList<TMirrorView> views = CurrentViews();
    for (int i = 0; i < views.size(); ++i)
        if (tree && views[i].Tree == tree)
            return i;
    return -2;
}

// Works in both directions: GetMainTreeNode walks the main tree along a tab's chain, and
// FindCopyInView walks a tab along a main-tree chain. A target two levels below root takes two
// matching steps from top, and a miss at either level gives nullptr.
TcxTreeListNode* TExplorerMirror::FindCopyIn(TcxTreeListNode* top, TcxTreeListNode* root,
                                             TcxTreeListNode* target) const
{
    // top stands for root; walk down the same captions below it.
    if (!top || !root || !target)
        return nullptr;
    if (root == target)
        return top;
    const QList<TcxTreeListNode*> chain = ChainBelow(root, target);
    if (chain.isEmpty())
        return nullptr;
    TcxTreeListNode* node = top;
    for (TcxTreeListNode* step : chain)
        if (!(node = MatchingChild(node, step)))
            return nullptr;
    return node;
}

TcxTreeListNode* TExplorerMirror::GetMainTreeNode(TcxTreeListNode* node) const
{
    const int view = ViewOf(node);
    if (view == -1)
        return node;
    if (view < 0)
        return nullptr;
    const TMirrorView v = CurrentViews().value(view);
    TcxTreeListNode* top = TopOf(node);
    return FindCopyIn(v.Root, top, node);
}

TcxTreeListNode* TExplorerMirror::FindCopyInView(const TMirrorView& view,
                                                 TcxTreeListNode* mainNode) const
{
    if (!view.Tree || !view.Root || !mainNode)
        return nullptr;
    for (int i = 0; i < view.Tree->Count(); ++i) {
        TcxTreeListNode* top = view.Tree->Items(i);
        if (!SameNode(top, view.Root))
            continue;
        // A top node may match the view's root and still lack the wanted branch, so the search
        // goes on with the next top node.
        if (TcxTreeListNode* copy = FindCopyIn(top, view.Root, mainNode))
            return copy;
    }
    return nullptr;
}

QList<TNodeCopy> TExplorerMirror::CollectNodeCopies(TcxTreeListNode* node) const
{
    QList<TNodeCopy> copies;
    TcxTreeListNode* main = GetMainTreeNode(node);
    if (!main)
        return copies;
    const int depth = main->Level();
    const int databaseDepth = DatabaseLevel(main);
    // The main-tree node has to stay first, because DeleteNodeEverywhere takes the first entry as
    // the main node. The depths are those of the main tree, also for the tab copies.
    copies << TNodeCopy{FMainTree, main, -1, depth, databaseDepth};
    const QList<TMirrorView> views = CurrentViews();
    for (int i = 0; i < views.size(); ++i)
        if (TcxTreeListNode* copy = FindCopyInView(views[i], main))
            copies << TNodeCopy{views[i].Tree, copy, i, depth, databaseDepth};
    return copies;
}

void TExplorerMirror::RenameNodeEverywhere(TcxTreeListNode* node, const QString& newCaption,
                                           const QString& oldCaption)
{
    if (!node)
        return;
    TcxTreeList* tree = node->TreeList();
    if (tree)
        tree->BeginUpdate();
    // The copies are found by the caption they still show.
    node->SetTexts(0, oldCaption);
    const QList<TNodeCopy> copies = CollectNodeCopies(node);
    TExplorerObject* payload = NodePayload(node);
    const int32_t kind = NodePathKind(NodeKind(node));
    TBaseServer* server = GetBaseServer();
    const bool detail = server && server->IsDetailKind(NodeKind(node));
    // The View numbers in copies index this list, which is fetched separately, so the callback
    // must return the same tabs in the same order both times.
    QList<TMirrorView> views = CurrentViews();
    QList<int> pathsDone;
    for (const TNodeCopy& copy : copies) {
        copy.Node->SetTexts(0, newCaption);
        // The name comes from the payload of the node passed in, which must therefore carry the
        // new name before this call.
        if (payload && copy.Node != node)
            if (TExplorerObject* other = NodePayload(copy.Node))
                other->AssignName(payload->Name);
        if (copy.View < 0 || pathsDone.contains(copy.View) || !views[copy.View].Path)
            continue;
        pathsDone << copy.View;
        TNodePath& path = *views[copy.View].Path;
        int databaseIndex = -1;
        for (int i = 0; i < path.size() && databaseIndex < 0; ++i)
            if (path[i].Kind == 0)
                databaseIndex = i;
        // A tab path may start deeper than the main tree, so the database element serves as the
        // anchor. With the database at path index 0 and level 1, a node at level 3 belongs to
        // index 0 + 3 - 1 = 2. Without a database on both sides the main level is the index.
        const int index = copy.DatabaseDepth >= 0 && databaseIndex >= 0
                              ? databaseIndex + copy.MainDepth - copy.DatabaseDepth
                              : copy.MainDepth;
        // The index may lie past the path's end when the node is below the tab's root. The old
        // caption must match too, so that a different branch at the same depth keeps its name.
        if (index >= 0 && index < path.size() && path[index].Caption == oldCaption &&
            (detail || path[index].Kind == kind))
            path[index].Caption = newCaption;
    }
    // If no main-tree node was found, the loop had no entries and the node still shows the old
    // caption set above.
    node->SetTexts(0, newCaption);
    if (tree)
        tree->EndUpdate();
}

void TExplorerMirror::DeleteNodeEverywhere(TcxTreeListNode* node, bool deleteNode)
{
    if (!node)
        return;
    // Collected before anything is deleted, because the lookup needs the node and its ancestors
    // alive.
    const QList<TNodeCopy> copies = CollectNodeCopies(node);
    TcxTreeListNode* main = copies.isEmpty() ? nullptr : copies.first().Node;
    for (const TNodeCopy& copy : copies)
        if (copy.View >= 0 && copy.Node != node)
            delete copy.Node;
    if (!deleteNode)
        return;
    // The node came from a tab. The handler must run while the main node still exists, as it
    // receives the pointer.
    if (main && main != node) {
        if (OnMainNodeDeleting)
            OnMainNodeDeleting(main);
        delete main;
    }
    if (ViewOf(node) == -1 && OnMainNodeDeleting)
        OnMainNodeDeleting(node);
    delete node;
}

void TExplorerMirror::MirrorInto(TcxTreeList* tree, TcxTreeListNode* parentCopy,
                                 TcxTreeListNode* source) const
{
    // An unloaded parent is skipped, and a matching child already present makes the call a no-op,
    // so mirroring twice adds no duplicate.
    if (!parentCopy || IsNodeUnloaded(parentCopy) || MatchingChild(parentCopy, source))
        return;
    // Before the copy of the first later sibling that the other tree shows.
    TcxTreeListNode* before = nullptr;
    for (TcxTreeListNode* next = source->GetNextSibling(); next && !before;
         next = next->GetNextSibling())
        before = MatchingChild(parentCopy, next);
    CopyNodeInto(tree, parentCopy, before, source);
}

void TExplorerMirror::MirrorNewNode(TcxTreeListNode* node)
{
    if (!node || !node->Parent())
        return;
    const int origin = ViewOf(node);
    if (origin == -2)
        return;
    TcxTreeListNode* mainParent = GetMainTreeNode(node->Parent());
    if (!mainParent)
        return;
    // The origin tree already has the node, so a node created in a tab goes to the main tree first
    // and then to the other views.
    if (origin >= 0)
        MirrorInto(FMainTree, mainParent, node);
    const QList<TMirrorView> views = CurrentViews();
    for (int i = 0; i < views.size(); ++i)
        if (i != origin)
            MirrorInto(views[i].Tree, FindCopyInView(views[i], mainParent), node);
}

void TExplorerMirror::RebuildNodeInViews(TcxTreeListNode* mainNode)
{
    if (ViewOf(mainNode) != -1)
        return;
    const QList<TMirrorView> views = CurrentViews();
    for (const TMirrorView& view : views) {
        TcxTreeListNode* copy = FindCopyInView(view, mainNode);
        if (!copy)
            continue;
        view.Tree->BeginUpdate();
        // Pointers to nodes below the copy become invalid here; the copy itself survives.
        copy->DeleteChildren();
        for (int i = 0; i < mainNode->Count(); ++i)
            CopyNodeInto(view.Tree, copy, nullptr, mainNode->Items(i));
        copy->SetHasChildren(mainNode->HasChildren() || mainNode->Count() > 0);
        view.Tree->EndUpdate();
    }
}

} // namespace harlock
