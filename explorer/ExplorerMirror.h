#pragma once

// The copies of the main tree's nodes in the tab trees: finding every copy of a node,
// renaming, deleting and adding a node in all trees at once, and the tab paths that follow
// a rename. A tab tree's top node stands for one main-tree node (the tab's root); below it
// a copy is found by caption and kind, level by level.

#include "explorer/ExplorerTree.h"

#include <QList>
#include <QString>

#include <functional>

namespace harlock {

class TcxTreeList;
class TcxTreeListNode;

// One tab tree as the mirroring sees it.
struct TMirrorView {
    TcxTreeList* Tree = nullptr;
    // The main-tree node the tab tree's top node stands for (nullptr: not built yet).
    TcxTreeListNode* Root = nullptr;
    // The tab's stored path (nullptr: the tab keeps none).
    TNodePath* Path = nullptr;
};

// One copy of a node.
struct TNodeCopy {
    TcxTreeList* Tree = nullptr;
    TcxTreeListNode* Node = nullptr;
    // Index into the views; -1 for the main tree.
    int View = -1;
    // Level of the main-tree node and of its database node (-1: not below a database).
    int MainDepth = 0;
    int DatabaseDepth = -1;
};

class TExplorerMirror {
public:
    explicit TExplorerMirror(TcxTreeList* mainTree = nullptr) : FMainTree(mainTree) {}
    void SetMainTree(TcxTreeList* tree) { FMainTree = tree; }
    TcxTreeList* MainTree() const { return FMainTree; }

    // The tab trees, installed by the tabs; none while unset.
    std::function<QList<TMirrorView>()> Views;
    // Runs before a main-tree node is deleted here, so that tabs rooted at or below it can
    // let their root go.
    std::function<void(TcxTreeListNode* mainNode)> OnMainNodeDeleting;

    QList<TMirrorView> CurrentViews() const { return Views ? Views() : QList<TMirrorView>{}; }
    // -1 for a node of the main tree, the view's index for a tab node, -2 otherwise.
    int ViewOf(const TcxTreeListNode* node) const;
    // The main-tree node a node of any tree stands for (itself in the main tree).
    TcxTreeListNode* GetMainTreeNode(TcxTreeListNode* node) const;
    // The copy of a main-tree node in a view; nullptr when the view does not show it.
    TcxTreeListNode* FindCopyInView(const TMirrorView& view, TcxTreeListNode* mainNode) const;
    // The main-tree node first, then the copies in the tab trees in view order.
    QList<TNodeCopy> CollectNodeCopies(TcxTreeListNode* node) const;

    // Gives every copy of the node the new caption and the node's object name, and renames
    // the element of a tab path that named the node.
    void RenameNodeEverywhere(TcxTreeListNode* node, const QString& newCaption,
                              const QString& oldCaption);
    // Deletes the node's copies in the tab trees and, with deleteNode, the node itself and
    // its main-tree node.
    void DeleteNodeEverywhere(TcxTreeListNode* node, bool deleteNode);
    // Puts a copy of a new node (with its children) into every other tree that shows its
    // loaded parent, at the same place among its siblings.
    void MirrorNewNode(TcxTreeListNode* node);
    // The copies of a main-tree node get its children again.
    void RebuildNodeInViews(TcxTreeListNode* mainNode);

private:
    TcxTreeListNode* FindCopyIn(TcxTreeListNode* top, TcxTreeListNode* root,
                                TcxTreeListNode* target) const;
    void MirrorInto(TcxTreeList* tree, TcxTreeListNode* parentCopy, TcxTreeListNode* source) const;

    TcxTreeList* FMainTree = nullptr;
};

// A new node of tree below parent, before `before` (last without), with the source's
// caption, kind, payload copy and children.
TcxTreeListNode* CopyNodeInto(TcxTreeList* tree, TcxTreeListNode* parent, TcxTreeListNode* before,
                              const TcxTreeListNode* source);
// The kind a node has in a node path (database kinds 0, host kinds 11).
int32_t NodePathKind(int32_t kind);

} // namespace harlock
