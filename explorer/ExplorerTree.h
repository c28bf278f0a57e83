#pragma once

// The explorer's trees: what a node is (kind, caption, payload, lazy children), the shape
// of the tree of registrations, how a node is classified, and the lookups every explorer
// command uses. Nothing here connects or asks; the window does.

#include "foundation/util/Exception.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/BaseServer.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <span>
#include <memory>

class QTreeWidgetItem;

namespace harlock {

class TcxTreeList;
class TcxTreeListNode;
class TIFHost;
class TManagerDatabase;
class TMetaHost;
class TMetaDatabase;

class EExplorerError : public Exception {
public:
    using Exception::Exception;
};

// Payload kinds that occur only as node data.
enum : int32_t { pkDatabase = nkDatabasePayload, pkKindFolder = -100, pkTabPlaceholder = -101 };

// The data of a tree node: owns the payload and is the node's face towards the server
// object (IExplorerNode), so server routines fill explorer nodes directly.
class TExplorerNodeData : public QObject, public IExplorerNode {
    Q_OBJECT
public:
    explicit TExplorerNodeData(TcxTreeListNode* node) : FNode(node) {}
    TcxTreeListNode* Node() const { return FNode; }

    IExplorerNode* AddChild(const QString& text, int32_t imageIndex) override;
    QString GetText() const override;
    int32_t GetImageIndex() const override;
    TExplorerObject* GetPayload() const override { return FPayload.get(); }
    void SetPayload(std::unique_ptr<TExplorerObject> payload) override;
    int32_t GetChildCount() const override;
    IExplorerNode* GetChild(int32_t index) const override;
    void SetHasChildren(bool value) override;
    void DeleteChildren() override;

    std::unique_ptr<TExplorerObject> TakePayload() { return std::move(FPayload); }

private:
    TcxTreeListNode* FNode;
    std::unique_ptr<TExplorerObject> FPayload;
};

// The node's data, made on first use.
TExplorerNodeData* ExplorerNode(TcxTreeListNode* node);
TExplorerObject* NodePayload(const TcxTreeListNode* node);
// The node kind (its image index); -1 without a node.
int32_t NodeKind(const TcxTreeListNode* node);
// Sets the image and selected image.
void SetNodeKind(TcxTreeListNode* node, int32_t kind);
// A new last child of parent (a top node of tree when parent is nullptr).
TcxTreeListNode* AddExplorerNode(TcxTreeList* tree, TcxTreeListNode* parent, const QString& caption,
                                 int32_t kind, std::unique_ptr<TExplorerObject> payload = {});
// A new node before `before` (or last when nullptr) below parent.
TcxTreeListNode* InsertExplorerNode(TcxTreeList* tree, TcxTreeListNode* parent,
                                    TcxTreeListNode* before, const QString& caption, int32_t kind,
                                    std::unique_ptr<TExplorerObject> payload = {});
// The children of parent (the top nodes of tree for nullptr).
int ChildCount(TcxTreeList* tree, TcxTreeListNode* parent);
TcxTreeListNode* ChildAt(TcxTreeList* tree, TcxTreeListNode* parent, int index);

// The registered host of the three values, nullptr when none.
TIFHost* FindRegisteredHost(const QString& name, const QString& port, int32_t tunnel);
// The registered host of a host node's payload, nullptr when none.
TIFHost* FindNodeHost(const TcxTreeListNode* node);
// 329 after a failed attempt, the connected kind of the tunnel (11, 25, 215) when connected
// or embedded, else 121.
int32_t GetHostNodeKind(TIFHost* host);
// Kind and connection state of a host node from its host; nothing without either.
void UpdateHostNodeState(TcxTreeListNode* node, TIFHost* host);

// Kind groups.
bool IsHostNodeKind(int32_t kind);
bool IsDatabaseNodeKind(int32_t kind);
// 330 after a failed connection, 0 when connected, 1 otherwise (and without a database).
int32_t GetDatabaseNodeKind(TMetaDatabase* database);
bool IsDisconnectedNodeKind(int32_t kind);
// True when the node claims children but has none yet.
bool IsNodeUnloaded(const TcxTreeListNode* node);

// One element of a node path: caption and kind.
struct TNodePathElement {
    QString Caption;
    int32_t Kind = -1;
    bool operator==(const TNodePathElement&) const = default;
};
using TNodePath = QList<TNodePathElement>;

// The view options that shape the tree of registrations.
struct TExplorerTreeOptions {
    bool ShowHosts = true;
    bool SortByAliases = false;
    bool HideDisconnected = false;
};

// How the search panel matches captions.
struct TSearchOptions {
    bool CaseSensitive = false;
    bool StartWith = false;
    // Only among the siblings of the start node.
    bool ByCategory = false;
};
// sdFirst: the first match from the start node on; sdNext: after it; sdPrevious: before it.
enum TSearchDirection { sdPrevious = 0, sdFirst = 1, sdNext = 2 };
// The caption holds the pattern (at its start with StartWith), upper-cased unless case-sensitive.
bool MatchesSearch(const QString& caption, const QString& pattern, const TSearchOptions& options);

// What a node is to the commands, the assistant and the painting (GetNodeClass).
// The values are ordered as the rules compare them; no node has class 1 or 6.
enum TNodeClass : int32_t {
    ncNone = 0,         // no node, a host, or a node nine or more levels down
    ncDatabase = 2,     // a database, also the root of a tab rooted at one
    ncFolder = 3,       // a kind folder, or a favourites or scripts group's root folder
    ncObject = 4,       // an object, or an entry of a favourites or scripts group
    ncSchemaObject = 5, // an object under a schema
    ncDetail = 7,       // a detail folder
    ncSubObject = 8,
    ncUserFolder = 9,   // a user folder of a favourites or scripts group, or a tab's placeholder
    ncWindowList = 10,  // any node while the window list is shown
    ncDeepNode = 11,    // a node seven or eight levels down
    ncProject = 12,
};


// The classification and lookups of one explorer tree.
class TExplorerTree {
public:
    explicit TExplorerTree(TcxTreeList* tree) : FTree(tree) {}
    TcxTreeList* Tree() const { return FTree; }

    // Set while the window-list group is active: every node is of class 10.
    bool WindowListActive = false;

    // ---- Shape
    // Refills the tree with the registered databases (their hosts first when shown), in
    // registration order or by alias. Registered hosts show when hosts are shown, also
    // while no database is registered under them.
    void Fill(const QList<TManagerDatabase*>& databases, const TExplorerTreeOptions& options,
              const QList<TMetaHost*>& hosts = {});
    // The top node of a host, made when missing.
    TcxTreeListNode* EnsureHostNode(const QString& name, const QString& port, int32_t tunnel);
    // Whether a top node is the node of one of the hosts.
    static bool IsNodeOfHost(TcxTreeListNode* node, const QList<TMetaHost*>& hosts);
    // The node of one database (with its host node when needed), at its place.
    TcxTreeListNode* AddDatabaseNode(TManagerDatabase* database,
                                     const TExplorerTreeOptions& options);
    // Caption, payload and kind of a database node from its database.
    void SetupDatabaseNode(TcxTreeListNode* node, TManagerDatabase* database);
    void UpdateDatabaseNodeState(TcxTreeListNode* node, TMetaDatabase* database);
    // Removes the nodes of disconnected databases (a host left empty goes too).
    void RemoveDisconnected(const QList<TManagerDatabase*>& databases);
    // Sorts the databases (and hosts) by caption.
    void SortByAliases();

    // ---- Classification
    int32_t GetNodeLevel(const TcxTreeListNode* node) const;
    int32_t GetNodeClass(const TcxTreeListNode* node) const;
    int32_t GetRootNodeClass(const TcxTreeListNode* node, bool flag) const;
    int32_t GetNodeCategory(const TcxTreeListNode* node) const;
    int32_t GetFolderKind(const TcxTreeListNode* node) const;
    int32_t GetParentKind(const TcxTreeListNode* node) const;
    // The database a node belongs to, from its own or an ancestor's payload.
    TManagerDatabase* NodeDatabase(const TcxTreeListNode* node) const;
    TcxTreeListNode* GetAncestorAtLevel(TcxTreeListNode* node, int32_t level) const;

    // ---- Lookups
    TcxTreeListNode* FindDatabaseHostNode(TMetaDatabase* database) const;
    // Raises EExplorerError for a node of unknown kind among the databases.
    TcxTreeListNode* FindDatabaseNode(TMetaDatabase* database) const;
    // The folder of the objects of a group below the database's node.
    TcxTreeListNode* FindObjectNode(TMetaDatabase* database, int32_t group,
                                    const QString& ownerName = {}) const;
    // With kind >= 0 the first child of that kind; with -1 by caption (sorted search in
    // both letter cases, then a linear scan).
    TcxTreeListNode* FindChildNode(TcxTreeListNode* node, int32_t kind,
                                   const QString& caption) const;
    // The child with that caption, or the first whose caption sorts after it (nullptr: the end).
    TcxTreeListNode* FindCaptionPosition(TcxTreeListNode* node, const QString& caption) const;
    // The first node below node (depth first) whose payload has that name.
    TcxTreeListNode* FindNodeByName(TcxTreeListNode* node, const QString& name) const;
    // The node that takes the focus when node goes: next sibling, previous, else parent.
    TcxTreeListNode* GetNodeAfterDelete(TcxTreeListNode* node) const;

    // ---- Paths
    // From the top node down; database kinds 1 and 330 stored as 0, host kinds as 11; in
    // tab form folders have empty captions.
    TNodePath BuildNodePath(const TcxTreeListNode* node, bool tabForm) const;
    // Walks a path; an unloaded node on the way sets loadingNeeded and is loaded with
    // `load` (through loader), else the walk stops there.
    TcxTreeListNode* NavigateToPath(const TNodePath& path, bool load, bool& loadingNeeded,
                                    const std::function<void(TcxTreeListNode*)>& loader = {}) const;

    // ---- Helpers
    QString MakeUniqueCaption(TcxTreeListNode* parent, const QString& caption, int32_t kind,
                              int32_t number) const;
    // The first node after (or before) start whose caption contains text, wrapping once;
    // within start's siblings when byCategory.
    TcxTreeListNode* SearchTree(TcxTreeListNode* start, const QString& text, bool forward,
                                bool caseSensitive, bool byCategory) const;
    // The search panel's walk: every node depth first (or the start's siblings), wrapping
    // once; nullptr when nothing matches. Without start it begins at the first (last) node.
    TcxTreeListNode* SearchNode(TcxTreeListNode* start, const QString& text,
                                TSearchDirection direction, const TSearchOptions& options) const;
    // The first node, depth first, whose trimmed caption equals caption.
    TcxTreeListNode* FindNodeByCaption(const QString& caption) const;

    static bool KindsCompatible(int32_t a, int32_t b);
    static TcxTreeListNode* FindCompatibleChild(TcxTreeListNode* node, const QString& caption,
                                                int32_t kind);

private:
    TcxTreeListNode* SearchDatabaseIn(TcxTreeListNode* first, TcxTreeListNode* parent,
                                      TMetaDatabase* database) const;
    bool FirstTopIsHost() const;

    TcxTreeList* FTree;
};

// Locale comparison of captions.
int CompareCaptions(const QString& a, const QString& b, bool caseSensitive);

// The designed order of an object's sub-object folders: fields, primary key, foreign keys,
// uniques, checks, indices, triggers, then the input parameters.
std::span<const int32_t> SubFolderOrder();
// The order of two sibling nodes of a tree (negative, zero or positive): sub-object folders
// by SubFolderOrder (a kind not in it first, the schemas folder before all); other nodes
// by caption with byCaption (case-sensitive, the user's locale), else as inserted (columns
// keep their field order).
// With folderOrder (a database's node kinds, extras included) two object-kind folders follow
// the positions of their members' kind groups in it: the schemas folder first, then a kind
// not in the list, then the list's order.
int MainTreeCompare(const TcxTreeListNode* a, const TcxTreeListNode* b, bool byCaption,
                    std::span<const int32_t> folderOrder = {});
// Puts the children of a node in MainTreeCompare's order (a stable sort).
void SortChildren(TcxTreeListNode* node, bool byCaption, std::span<const int32_t> folderOrder = {});
// Sorts sibling object nodes by caption as MainTreeCompare does (case-sensitive, the user's
// locale) in one pass of sort keys; columns keep the given order.
void SortNodesByCaption(QList<QTreeWidgetItem*>& nodes);

// Fills a scripts folder from a directory: folders first, then files, names ignoring
// case, hidden entries left out; groupKind 170 (local) or 177 (shared).
void FillScriptsFolder(TcxTreeList* tree, const QString& directory, TcxTreeListNode* node,
                       int32_t groupKind, TManagerDatabase* database);

} // namespace harlock
