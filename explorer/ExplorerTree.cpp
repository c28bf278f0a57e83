/*
 * Builds the explorer's tree of hosts, databases and objects, and answers questions about where a
 * node stands and what it is. A node's image index doubles as its kind, while its payload, held in
 * a data object attached to the node, carries the name, database and connection state. The top
 * level holds either hosts or databases, and the first top node decides which, so levels, lookups
 * and paths all adjust to that shape. Fill creates the host and database nodes; deeper nodes may
 * be loaded later, and a node that claims children but has none counts as unloaded. Kind rules
 * come from the installed server object, so classification depends on one being present. Lookups
 * by caption rely on the collation order used for sorting, with a plain scan behind it.
 */
#include "explorer/ExplorerTree.h"

#include "metamodel/core/MetaDatabases.h"
#include "ibmodel/IBHostMeta.h"
#include "metamodel/core/MetaRepository.h"
#include "servers/IFServer.h"
#include "shell/CommonFunx.h"
#include "shell/frames/ObjectKindImages.h"
#include "widgets/treelist/TreeList.h"

#include <QCollator>
#include <QLocale>
#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace harlock {

namespace {

TBaseServer* Server()
{
    return GetBaseServer();
}

// A kind rule of the server object; false while none is installed.
template <bool (TBaseServer::*Rule)(int32_t) const> bool ServerRule(int32_t kind)
{
    TBaseServer* server = Server();
    return server && (server->*Rule)(kind);
}

// Without an installed server this and the three rules below answer false for every kind.
// GetFolderKind then finds no folder and returns -1, and BuildNodePath clears no captions.
bool IsFolderKind(int32_t kind)
{
    return ServerRule<&TBaseServer::IsFolderNodeKind>(kind);
}
bool IsDetail(int32_t kind)
{
    return ServerRule<&TBaseServer::IsDetailKind>(kind);
}
bool IsSubObject(int32_t kind)
{
    return ServerRule<&TBaseServer::IsSubObjectKind>(kind);
}
bool IsContainer(int32_t kind)
{
    return ServerRule<&TBaseServer::IsContainerKind>(kind);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Node data

IExplorerNode* TExplorerNodeData::AddChild(const QString& text, int32_t imageIndex)
{
    // The kind is passed as the image index and set through SetNodeKind. The data object that is
    // returned does not exist until ExplorerNode makes it on this first request.
    TcxTreeListNode* child = FNode->AddChild();
    child->SetTexts(0, text);
    SetNodeKind(child, imageIndex);
    return ExplorerNode(child);
}

QString TExplorerNodeData::GetText() const
{
    return FNode->Texts(0);
}

int32_t TExplorerNodeData::GetImageIndex() const
{
    return FNode->ImageIndex();
}

// The former payload is destroyed here. A raw pointer obtained earlier from NodePayload must not
// be used after this call.
void TExplorerNodeData::SetPayload(std::unique_ptr<TExplorerObject> payload)
{
    FPayload = std::move(payload);
}

int32_t TExplorerNodeData::GetChildCount() const
{
    return FNode->Count();
}

IExplorerNode* TExplorerNodeData::GetChild(int32_t index) const
{
    TcxTreeListNode* child = FNode->Items(index);
    return child ? ExplorerNode(child) : nullptr;
}

// Setting this to true on a node with no children makes IsNodeUnloaded answer true, which is how
// NavigateToPath knows that it has to call the loader.
void TExplorerNodeData::SetHasChildren(bool value)
{
    FNode->SetHasChildren(value);
}

void TExplorerNodeData::DeleteChildren()
{
    FNode->DeleteChildren();
}

// Gets the data object or makes one, so for a real node the result is never null. Use NodePayload
// for mere reading: it attaches nothing to the node.
TExplorerNodeData* ExplorerNode(TcxTreeListNode* node)
{
    if (!node)
        return nullptr;
    if (auto* data = qobject_cast<TExplorerNodeData*>(node->Data()))
        return data;
    auto* data = new TExplorerNodeData(node);
    node->SetData(data);
    return data;
}

// The pointer is borrowed from the node's data object and lives only until the payload is replaced
// or destroyed. Null covers three cases: no node, no data object, or a data object without a
// payload.
TExplorerObject* NodePayload(const TcxTreeListNode* node)
{
    if (!node)
        return nullptr;
    auto* data = qobject_cast<TExplorerNodeData*>(node->Data());
    return data ? data->GetPayload() : nullptr;
}

// A null node gives -1. A real node can have -1 too, as the placeholder test in GetNodeClass
// shows, so -1 does not prove that the node is missing.
int32_t NodeKind(const TcxTreeListNode* node)
{
    return node ? node->ImageIndex() : -1;
}

void SetNodeKind(TcxTreeListNode* node, int32_t kind)
{
    if (!node)
        return;
    // Both indices must be equal, otherwise the icon would change when the node is selected while
    // its kind, read from the first one, stayed the same.
    node->SetImageIndex(kind);
    node->SetSelectedIndex(kind);
}

// The node gets its caption, kind and payload before it enters the tree, so whatever reacts to the
// insertion sees it complete. The tree owns the node afterwards and the node's data object owns
// the payload.
TcxTreeListNode* InsertExplorerNode(TcxTreeList* tree, TcxTreeListNode* parent,
                                    TcxTreeListNode* before, const QString& caption, int32_t kind,
                                    std::unique_ptr<TExplorerObject> payload)
{
    auto* node = new TcxTreeListNode;
    node->SetTexts(0, caption);
    SetNodeKind(node, kind);
    // A node without a payload gets no data object at all, and NodePayload returns null for it
    // until one is set.
    if (payload)
        ExplorerNode(node)->SetPayload(std::move(payload));
    if (parent) {
        // The reference node counts only when it is a child of this very parent. With three
        // children and the second as reference the index is 1 and the old second child moves to 2;
        // with no usable reference the index is 3, the end.
        const int index = before && before->parent() == parent ? parent->indexOfChild(before)
                                                               : parent->childCount();
        parent->insertChild(index, node);
    } else {
        const int index = before && !before->parent() ? tree->indexOfTopLevelItem(before)
                                                      : tree->topLevelItemCount();
        tree->insertTopLevelItem(index, node);
    }
    return node;
}

TcxTreeListNode* AddExplorerNode(TcxTreeList* tree, TcxTreeListNode* parent, const QString& caption,
                                 int32_t kind, std::unique_ptr<TExplorerObject> payload)
{
    return InsertExplorerNode(tree, parent, nullptr, caption, kind, std::move(payload));
}

// A null parent stands for the top level, here and in ChildAt, so callers can walk hosts' children
// and top nodes with the same loop.
int ChildCount(TcxTreeList* tree, TcxTreeListNode* parent)
{
    return parent ? parent->Count() : tree->Count();
}

TcxTreeListNode* ChildAt(TcxTreeList* tree, TcxTreeListNode* parent, int index)
{
    // The range is checked first, so an index below zero or past the end gives null for both
    // levels.
    if (index < 0 || index >= ChildCount(tree, parent))
        return nullptr;
    return parent ? parent->Items(index) : tree->Items(index);
}

// ---------------------------------------------------------------------------------------
// Kinds

TIFHost* FindRegisteredHost(const QString& name, const QString& port, int32_t tunnel)
{
    // Only the low seven bits of the tunnel choose the connection type: 0x81 is looked up as 1.
    // Null is returned both when there is no host list and when no host matches.
    TIFHosts* hosts = TIFServer::RegisteredHosts();
    return hosts ? hosts->FindHost(name.toUtf8(), port.toUtf8(), TDBConnectionType(tunnel & 0x7F))
                 : nullptr;
}

TIFHost* FindNodeHost(const TcxTreeListNode* node)
{
    const TExplorerObject* payload = NodePayload(node);
    if (!payload || !IsHostNodeKind(NodeKind(node)))
        return nullptr;
    // In a host's payload the port is read from CaptionSuffix and the tunnel from the parent kind
    // code, so these two fields mean something else here than their names suggest.
    return FindRegisteredHost(payload->Name, payload->CaptionSuffix, payload->GetParentKindCode());
}

// The order of the tests matters: a connection error wins over everything else, so a host that
// reports both an error and a connection is shown as failed.
int32_t GetHostNodeKind(TIFHost* host)
{
    if (!host)
        return nkHostDisconnected;
    if (host->HasConnectionError())
        return nkHostFailed;
    // An embedded host is treated as connected even when it does not report a connection.
    if (host->GetConnected() || host->IsEmbedded()) {
        TBaseServer* server = Server();
        const int32_t tunnel = int32_t(host->GetConnectionType());
        return server ? server->GetHostNodeKind(tunnel) : nkHost;
    }
    return nkHostDisconnected;
}

void UpdateHostNodeState(TcxTreeListNode* node, TIFHost* host)
{
    TExplorerObject* payload = NodePayload(node);
    // A null host leaves the node as it is. EnsureHostNode relies on this: a host that is not
    // registered keeps the kind it was created with.
    if (!payload || !host)
        return;
    const int32_t kind = GetHostNodeKind(host);
    SetNodeKind(node, kind);
    // The codes are 0 for connected, 1 for failed and 2 for disconnected, the same as
    // UpdateDatabaseNodeState writes for databases.
    payload->ConnectionState = kind == nkHostFailed ? 1 : kind == nkHostDisconnected ? 2 : 0;
}

bool IsHostNodeKind(int32_t kind)
{
    return kind == nkHostOther || GetObjectKindGroup(kind) == ogHosts;
}

bool IsDatabaseNodeKind(int32_t kind)
{
    return kind == nkConnectedDatabase || kind == nkDatabase || kind == nkFailedDatabase;
}

// As with hosts, an error is tested before the connection and wins over it. No database at all
// counts as disconnected.
int32_t GetDatabaseNodeKind(TMetaDatabase* database)
{
    if (!database)
        return nkDatabase;
    if (database->HasConnectionError())
        return nkFailedDatabase;
    return database->GetConnected() ? nkConnectedDatabase : nkDatabase;
}

bool IsDisconnectedNodeKind(int32_t kind)
{
    return kind == nkDatabase || kind == nkFailedDatabase || kind == nkProject;
}

bool IsNodeUnloaded(const TcxTreeListNode* node)
{
    // Both parts are needed: a node with the flag off is known to have no children, and a node
    // with children has been loaded already.
    return node && node->HasChildren() && node->Count() == 0;
}

namespace {

// The user's locale comparison, made again when the default locale changed.
const QCollator& CaptionCollator(bool caseSensitive)
{
    struct TCollators {
        QLocale Locale;
        QCollator Sensitive, Insensitive;
        explicit TCollators(const QLocale& locale) : Locale(locale), Sensitive(locale), Insensitive(locale)
        {
            Sensitive.setCaseSensitivity(Qt::CaseSensitive);
            Insensitive.setCaseSensitivity(Qt::CaseInsensitive);
        }
    };
    // Each thread keeps its own pair, so no lock is needed. The returned reference is good until a
    // later call on the same thread finds another default locale and rebuilds the pair, so it
    // should not be stored.
    thread_local std::unique_ptr<TCollators> collators;
    // A QLocale constructed without arguments is the current default locale, which makes this
    // comparison notice a change.
    if (const QLocale locale; !collators || collators->Locale != locale)
        collators = std::make_unique<TCollators>(locale);
    return caseSensitive ? collators->Sensitive : collators->Insensitive;
}

} // namespace

// Zero means equal for sorting, not identical: a case-insensitive comparison returns 0 for "Item"
// and "ITEM". Callers that need the exact name have to compare the strings as well.
int CompareCaptions(const QString& a, const QString& b, bool caseSensitive)
{
    return CaptionCollator(caseSensitive).compare(a, b);
}

// The place in this array is the rank that SubFolderPosition returns, from 0 for the fields folder
// to 6 for the triggers folder and 7 for the last entry. Moving an entry changes the order shown
// in the tree.
std::span<const int32_t> SubFolderOrder()
{
    static constexpr int32_t order[] = {nkFieldsFolder,       nkPrimaryKeysFolder, nkForeignKeysFolder,
                                        nkUniquesFolder,      nkChecksFolder,      nkIndicesFolder,
                                        nkTriggersFolder,     82};
    return order;
}

namespace {

// The schemas folder and the two parameter folders belong here although the order array does not
// list them. MainTreeCompare places the schemas folder itself.
bool IsSubFolderKind(int32_t kind)
{
    const std::span<const int32_t> order = SubFolderOrder();
    return kind == nkSchemasFolder || std::find(order.begin(), order.end(), kind) != order.end() ||
           kind == nkInputParametersFolder || kind == nkOutputParametersFolder;
}

// The parameter folders get -1, so they sort ahead of the ranked folders. Between the two of them
// the difference is 0, and the stable sort leaves them as they stood.
int SubFolderPosition(int32_t kind)
{
    const std::span<const int32_t> order = SubFolderOrder();
    const auto at = std::find(order.begin(), order.end(), kind);
    return at == order.end() ? -1 : int(at - order.begin());
}

} // namespace

namespace {

// The kind group of the objects an object-kind folder holds; -1 for other nodes.
int32_t FolderMemberGroup(int32_t folderKind)
{
    if (folderKind == nkFavoriteObjects)
        return ogFavoriteObjects;
    if (!IsFolderKind(folderKind))
        return -1;
    // The folder's image index is first turned into the kind of its members, and the group is
    // taken from that. Folders of different kinds whose members share a group therefore get the
    // same position.
    const int32_t member = GetObjectKindByImageIndex(folderKind);
    return member >= 0 ? GetObjectKindGroup(member) : -1;
}

// The position is that of the first entry with the same group, not the same kind. A group that the
// order does not mention gives -1 and sorts before the entries it does mention.
int FolderPosition(int32_t folderKind, std::span<const int32_t> order)
{
    const int32_t group = FolderMemberGroup(folderKind);
    for (size_t i = 0; i < order.size(); ++i)
        if (GetObjectKindGroup(order[i]) == group)
            return int(i);
    return -1;
}

} // namespace

// Compares in steps: database folders by the caller's order, then sub-folders by the fixed order,
// then the rest by caption or by present position. The folder steps apply only when both nodes are
// of that sort. The result is negative, zero or positive, and zero leaves the order to the stable
// sort.
int MainTreeCompare(const TcxTreeListNode* a, const TcxTreeListNode* b, bool byCaption,
                    std::span<const int32_t> folderOrder)
{
    const int32_t kindA = NodeKind(a), kindB = NodeKind(b);
    // Sub-folders are excluded because their order is fixed and must not follow the caller's
    // order. The schemas folder is a sub-folder kind too, but is let in so that it can be placed
    // first among the database folders.
    const auto databaseFolder = [](int32_t kind) {
        return kind == nkSchemasFolder || (FolderMemberGroup(kind) >= 0 && !IsSubFolderKind(kind));
    };
    if (!folderOrder.empty() && databaseFolder(kindA) && databaseFolder(kindB)) {
        if (kindA == kindB)
            return 0;
        // Equal kinds have returned already, so exactly one of the two is the schemas folder, and
        // that one comes first.
        if (kindA == nkSchemasFolder || kindB == nkSchemasFolder)
            return kindA == nkSchemasFolder ? -1 : 1;
        return FolderPosition(kindA, folderOrder) - FolderPosition(kindB, folderOrder);
    }
    if (IsSubFolderKind(kindA) && IsSubFolderKind(kindB)) {
        if (kindA == kindB)
            return 0;
        if (kindA == nkSchemasFolder || kindB == nkSchemasFolder)
            return kindA == nkSchemasFolder ? -1 : 1;
        return SubFolderPosition(kindA) - SubFolderPosition(kindB);
    }
    if (byCaption)
        return CompareCaptions(a->Texts(0), b->Texts(0), true);
    // Comparing present positions keeps the nodes in the order they have, so without caption
    // sorting only the folders can change places.
    return a->Index() - b->Index();
}

void SortChildren(TcxTreeListNode* node, bool byCaption, std::span<const int32_t> folderOrder)
{
    if (!node || node->childCount() < 2)
        return;
    QList<TcxTreeListNode*> children;
    for (int i = 0; i < node->Count(); ++i)
        children << node->Items(i);
    QList<TcxTreeListNode*> sorted = children;
    // The tree is not touched while sorting: only the copied list changes, so the positions that
    // MainTreeCompare reads stay constant throughout.
    std::stable_sort(sorted.begin(), sorted.end(), [byCaption, folderOrder](TcxTreeListNode* x, TcxTreeListNode* y) {
        return MainTreeCompare(x, y, byCaption, folderOrder) < 0;
    });
    // The usual case of children already in order ends here, without taking any node out of the
    // tree.
    if (sorted == children)
        return;
    // Only the nodes out of place move; what was expanded below them stays expanded.
    for (int i = 0; i < int(sorted.size()); ++i) {
        // After step i the places 0 to i are final. For B, A, C with the wanted order A, B, C the
        // first step moves A from 1 to 0, and the next two steps find B and C in place, so one
        // move is enough.
        TcxTreeListNode* wanted = sorted[i];
        const int at = node->indexOfChild(wanted);
        if (at == i)
            continue;
        // QTreeWidget forgets the expanded state of an item and of what lies below it when the
        // item is taken out, so the expanded items of the whole branch are noted first.
        QList<QTreeWidgetItem*> expanded;
        const std::function<void(QTreeWidgetItem*)> note = [&](QTreeWidgetItem* item) {
            if (item->isExpanded())
                expanded << item;
            for (int c = 0; c < item->childCount(); ++c)
                note(item->child(c));
        };
        note(wanted);
        const bool selected = wanted->isSelected();
        // The node is always taken from a place after i, since the places before i are filled
        // already. Its removal therefore does not shift the target index.
        node->insertChild(i, node->takeChild(at));
        for (QTreeWidgetItem* item : expanded)
            item->setExpanded(true);
        wanted->setSelected(selected);
    }
}

// Reorders the list in place without touching a tree. Field nodes keep the order they came in;
// only the first node is tested for this, so one list must not mix fields with other kinds.
void SortNodesByCaption(QList<QTreeWidgetItem*>& nodes)
{
    if (nodes.size() < 2 || NodeKind(static_cast<TcxTreeListNode*>(nodes.first())) == nkField)
        return;
    // This is the case-sensitive collator that the first binary search in FindChildNode uses.
    // Another order here would make that search miss and fall back to slower ones.
    const QCollator& collator = CaptionCollator(true);
    // A sort key is computed once for each node, and comparing two keys is much cheaper than
    // collating two captions again at each step of the sort.
    std::vector<std::pair<QCollatorSortKey, QTreeWidgetItem*>> keyed;
    keyed.reserve(nodes.size());
    for (QTreeWidgetItem* node : nodes)
        keyed.emplace_back(collator.sortKey(node->text(0)), node);
    std::stable_sort(keyed.begin(), keyed.end(),
                     [](const auto& x, const auto& y) { return x.first.compare(y.first) < 0; });
    for (size_t i = 0; i < keyed.size(); ++i)
        nodes[qsizetype(i)] = keyed[i].second;
}

// ---------------------------------------------------------------------------------------
// Shape

void TExplorerTree::Fill(const QList<TManagerDatabase*>& databases,
                         const TExplorerTreeOptions& options, const QList<TMetaHost*>& hosts)
{
    // Updates are held back from here to EndUpdate, so the view does not follow each single
    // insertion.
    FTree->BeginUpdate();
    FTree->Clear();
    // Hosts are added ahead of the databases so that one without databases appears as well. When
    // disconnected databases are hidden this step is left out, and host nodes arise only from the
    // connected databases added below.
    if (options.ShowHosts && !options.HideDisconnected)
        for (TMetaHost* host : hosts)
            EnsureHostNode(QString::fromUtf8(host->GetName()), QString::fromUtf8(host->GetPort()),
                           int32_t(host->GetConnectionType()));
    for (TManagerDatabase* database : databases) {
        if (options.HideDisconnected && !database->GetConnected())
            continue;
        AddDatabaseNode(database, options);
    }
    // AddDatabaseNode has already placed the databases by alias, but host nodes were added in the
    // order they came, and this last pass sorts them too.
    if (options.SortByAliases)
        SortByAliases();
    FTree->EndUpdate();
}

// Finds or makes the host node, chooses the place among its children, and inserts an empty
// database node that SetupDatabaseNode then fills. It can be called for a single database on a
// filled tree and keeps the order of the options it is given.
TcxTreeListNode* TExplorerTree::AddDatabaseNode(TManagerDatabase* database,
                                                const TExplorerTreeOptions& options)
{
    TcxTreeListNode* parent = nullptr;
    if (options.ShowHosts) {
        // The display name is compared with the captions of the host nodes first. Only when none
        // fits is a host node made from the database's own host, port and connection type.
        const QString caption = GetDatabaseDisplayName(database);
        for (int i = 0; i < FTree->Count() && !parent; ++i)
            if (IsHostNodeKind(NodeKind(FTree->Items(i))) && FTree->Items(i)->Texts(0) == caption)
                parent = FTree->Items(i);
        if (!parent)
            parent = EnsureHostNode(QString::fromUtf8(database->GetHost()), QString::fromUtf8(database->GetPort()),
                                    int32_t(database->DBConnectionType));
    }
    TcxTreeListNode* before = nullptr;
    if (options.SortByAliases) {
        const QString alias = QString::fromUtf8(database->GetAlias());
        for (int i = 0; i < ChildCount(FTree, parent) && !before; ++i) {
            TcxTreeListNode* child = ChildAt(FTree, parent, i);
            // The strict comparison puts an alias equal to an existing one behind it. With Alpha
            // and Gamma present, Beta stops at Gamma and goes before it. Children that are not
            // databases are passed over.
            if (IsDatabaseNodeKind(NodeKind(child)) &&
                CompareCaptions(child->Texts(0), alias, false) > 0)
                before = child;
        }
    }
    // Databases come before the host's Users folder: the folders follow the databases, so the
    // first of them is found from the end (a walk from the start made filling quadratic).
    if (parent && !before)
        for (int i = ChildCount(FTree, parent) - 1; i >= 0; --i) {
            // For Db1, Db2, Users the walk notes Users at index 2 and stops at Db2, so the new
            // node goes to index 2. When the last child is a database nothing is noted and the
            // node is appended.
            TcxTreeListNode* child = ChildAt(FTree, parent, i);
            if (IsDatabaseNodeKind(NodeKind(child)))
                break;
            before = child;
        }
    TcxTreeListNode* node = InsertExplorerNode(FTree, parent, before, {}, nkDatabase);
    SetupDatabaseNode(node, database);
    return node;
}

// A host is recognised by its formatted caption, so repeated calls with the same name, port and
// tunnel return the same node. Two hosts that FormatHostName shows alike share one node.
TcxTreeListNode* TExplorerTree::EnsureHostNode(const QString& name, const QString& port, int32_t tunnel)
{
    const QString caption = FormatHostName(name, port, tunnel);
    for (int i = 0; i < FTree->Count(); ++i)
        if (IsHostNodeKind(NodeKind(FTree->Items(i))) && FTree->Items(i)->Texts(0) == caption)
            return FTree->Items(i);
    TBaseServer* server = Server();
    TcxTreeListNode* node =
        AddExplorerNode(FTree, nullptr, caption, server ? server->GetHostNodeKind(tunnel) : 11,
                        TExplorerObject::CreateHost(name, port, tunnel));
    // The node starts with the server's kind for this tunnel. The real connection state replaces
    // it only if the host is registered.
    UpdateHostNodeState(node, FindRegisteredHost(name, port, tunnel));
    return node;
}

bool TExplorerTree::IsNodeOfHost(TcxTreeListNode* node, const QList<TMetaHost*>& hosts)
{
    if (!node || !IsHostNodeKind(NodeKind(node)))
        return false;
    // Hosts are matched by formatted caption, as in EnsureHostNode, so both places must go on
    // using FormatHostName.
    for (TMetaHost* host : hosts)
        if (node->Texts(0) == FormatHostName(QString::fromUtf8(host->GetName()), QString::fromUtf8(host->GetPort()),
                                             int32_t(host->GetConnectionType())))
            return true;
    return false;
}

void TExplorerTree::SetupDatabaseNode(TcxTreeListNode* node, TManagerDatabase* database)
{
    const QString alias = QString::fromUtf8(database->GetAlias());
    // The payload is made once. Calling this again for the same node refreshes the caption and
    // state but leaves pointers to the existing payload valid.
    if (!NodePayload(node))
        ExplorerNode(node)->SetPayload(TExplorerObject::CreateForNode(database, pkDatabase, alias));
    node->SetTexts(0, alias);
    UpdateDatabaseNodeState(node, database);
}

// A null database is accepted and shown as disconnected, with kind nkDatabase and state 2.
void TExplorerTree::UpdateDatabaseNodeState(TcxTreeListNode* node, TMetaDatabase* database)
{
    if (!node)
        return;
    const int32_t kind = GetDatabaseNodeKind(database);
    SetNodeKind(node, kind);
    if (TExplorerObject* payload = NodePayload(node))
        payload->ConnectionState = kind == nkFailedDatabase      ? 1
                                   : kind == nkConnectedDatabase ? 0
                                                                 : 2;
}

// Removes the nodes of unconnected databases and then the hosts that are left empty. The last loop
// runs backwards because each deletion shifts the nodes behind it.
void TExplorerTree::RemoveDisconnected(const QList<TManagerDatabase*>& databases)
{
    for (TManagerDatabase* database : databases) {
        if (database->GetConnected())
            continue;
        TcxTreeListNode* node = FindDatabaseNode(database);
        if (!node)
            continue;
        TcxTreeListNode* parent = node->Parent();
        // Deleting the host takes its only child with it. A host that still has a second child,
        // such as another database or a users folder, stays and loses just this database.
        if (parent && IsHostNodeKind(NodeKind(parent)) && parent->Count() == 1)
            parent->Delete();
        else
            node->Delete();
    }
    // Hosts left without children go as well.
    for (int i = FTree->Count() - 1; i >= 0; --i)
        if (IsHostNodeKind(NodeKind(FTree->Items(i))) && FTree->Items(i)->Count() == 0)
            FTree->Items(i)->Delete();
}

void TExplorerTree::SortByAliases()
{
    // The list is taken by value and handed back sorted, so the same code serves the top level and
    // the children of a host.
    auto sortLevel = [](QList<QTreeWidgetItem*> items) {
        std::stable_sort(items.begin(), items.end(), [](QTreeWidgetItem* a, QTreeWidgetItem* b) {
            // Folders (such as a host's users) come after the databases.
            const bool fa = IsFolderKind(static_cast<TcxTreeListNode*>(a)->ImageIndex());
            const bool fb = IsFolderKind(static_cast<TcxTreeListNode*>(b)->ImageIndex());
            if (fa != fb)
                return fb;
            // Case is ignored here as it is in AddDatabaseNode. The two must agree, or a database
            // added later would land in the wrong place of a sorted list.
            return CompareCaptions(a->text(0), b->text(0), false) < 0;
        });
        return items;
    };
    FTree->BeginUpdate();
    QList<QTreeWidgetItem*> tops;
    // Taken items belong to nobody until addTopLevelItems gives them back to the tree, so nothing
    // between the two may leave early.
    while (FTree->topLevelItemCount() > 0)
        tops << FTree->takeTopLevelItem(0);
    tops = sortLevel(tops);
    FTree->addTopLevelItems(tops);
    for (QTreeWidgetItem* top : tops) {
        auto* node = static_cast<TcxTreeListNode*>(top);
        if (!IsHostNodeKind(node->ImageIndex()))
            continue;
        const bool expanded = node->isExpanded();
        QList<QTreeWidgetItem*> children = node->takeChildren();
        node->addChildren(sortLevel(children));
        node->setExpanded(expanded);
    }
    FTree->EndUpdate();
}

// ---------------------------------------------------------------------------------------
// Classification

bool TExplorerTree::FirstTopIsHost() const
{
    // The first top node speaks for the whole tree, so hosts and databases must not be mixed at
    // the top level. An empty tree counts as one without hosts.
    return FTree->Count() > 0 && IsHostNodeKind(NodeKind(FTree->Items(0)));
}

// A database is at level 0 in either shape. Below a host its depth is 1 and one is taken off; in a
// tree without hosts its depth is 0 already. A host itself gets -1, the same value as a null node.
int32_t TExplorerTree::GetNodeLevel(const TcxTreeListNode* node) const
{
    if (!node)
        return -1;
    int32_t depth = 0;
    for (const TcxTreeListNode* p = node->Parent(); p; p = p->Parent())
        ++depth;
    return FirstTopIsHost() ? depth - 1 : depth;
}

int32_t TExplorerTree::GetParentKind(const TcxTreeListNode* node) const
{
    if (!node || !node->Parent())
        return -1;
    return NodeKind(node->Parent());
}

// Climbs from the node itself and returns the member kind of the first folder that counts. For a
// column in a table's fields folder that folder is passed over when its members are sub-objects,
// since its parent is a table, and the climb goes on to the folder holding the table. Directly
// below a host, database or schema a folder always counts.
int32_t TExplorerTree::GetFolderKind(const TcxTreeListNode* node) const
{
    for (const TcxTreeListNode* n = node; n; n = n->Parent()) {
        const int32_t kind = NodeKind(n);
        if (!IsFolderKind(kind))
            continue;
        const int32_t parentKind = GetParentKind(n);
        const int32_t itemKind = GetObjectKindByImageIndex(kind);
        if (IsHostNodeKind(parentKind) || GetObjectKindGroup(parentKind) == ogDatabases ||
            IsDatabaseNodeKind(parentKind) || parentKind == nkSchema || !IsSubObject(itemKind))
            return itemKind;
    }
    return -1;
}

int32_t TExplorerTree::GetNodeCategory(const TcxTreeListNode* node) const
{
    if (!node)
        return -1;
    // Schemas are settled before the climb. The schemas folder and a schema inside it give
    // nkSchema, while a schema found anywhere else is taken for a favorite.
    const int32_t kind = NodeKind(node);
    if (kind == nkSchema || kind == nkSchemasFolder)
        return kind == nkSchemasFolder || GetParentKind(node) == nkSchemasFolder
                   ? nkSchema
                   : nkFavoriteObjects;
    return GetFolderKind(node);
}

int32_t TExplorerTree::GetRootNodeClass(const TcxTreeListNode* node, bool flag) const
{
    const int32_t kind = NodeKind(node);
    // With the flag set the database test is skipped, so a database node is classed only as folder
    // or object.
    if (flag)
        return IsContainer(kind) ? ncFolder : ncObject;
    if (IsDatabaseNodeKind(kind) || GetObjectKindGroup(kind) == ogDatabases)
        return ncDatabase;
    return IsContainer(kind) ? ncFolder : ncObject;
}

// The class is settled by the first test that applies: the window list, the placeholder, favorites
// and scripts, projects, and last the level. Moving a test changes the result for nodes that fit
// more than one.
int32_t TExplorerTree::GetNodeClass(const TcxTreeListNode* node) const
{
    if (!node)
        return ncNone;
    if (WindowListActive)
        return ncWindowList;
    const int32_t kind = NodeKind(node);
    const TExplorerObject* payload = NodePayload(node);
    if (kind == -1 && payload && payload->Kind == pkTabPlaceholder)
        return ncUserFolder;
    const int32_t group = GetNodeCategory(node);
    const int32_t parentKind = GetParentKind(node);
    TBaseServer* server = Server();
    // Favorites and scripts can be nested in folders to any depth, so their level says nothing.
    // They are classed by their own kind and that of their parent.
    if (group == nkFavoriteObjects || group == nkFavoriteQuery || group == nkLocalScript ||
        group == nkSharedScript || group == nkReadOnlySharedScript) {
        if (kind == nkUserFolder)
            return ncUserFolder;
        if (kind == nkFavoriteObjects || kind == nkFavoriteQueries ||
            kind == nkLocalScriptsFolder || kind == nkSharedScriptsFolder)
            return ncFolder;
        if (IsDetail(kind))
            return ncDetail;
        if (!IsSubObject(kind))
            return ncObject;
        // A sub-object kind counts as a sub-object only below a detail folder; placed directly
        // among the favorites it is an object of its own.
        return IsDetail(parentKind) ? ncSubObject : ncObject;
    }
    if (group == nkConnectedProject || group == nkProject)
        return ncProject;
    if (kind == nkConnectedProject || kind == nkProject)
        return ncProject;
    // For a plain table the levels run: database 0, its folder 1, the table 2, the table's detail
    // folders 3. A host has level -1 and falls to the default, ncNone.
    switch (GetNodeLevel(node)) { // the depth below the tree's root
    case 0:
    case 1:
        return GetRootNodeClass(node, false);
    case 2:
        return ncObject;
    case 3:
        // Below a schema everything sits deeper than directly below a database, so level 3 has two
        // meanings and the parent's kind tells them apart.
        if (parentKind == nkSchema)
            return ncSchemaObject;
        return IsSubObject(kind) ? ncSubObject : ncDetail;
    case 4:
        // Level 4 can hold the contents of a detail folder or the objects of a schema's folder.
        // Sub-objects are told apart only if the server shows the kind in the tree; without a
        // server the node is an object.
        if (server && server->IsKindShownInTree(group, true))
            return IsSubObject(kind) ? ncSubObject : ncObject;
        return ncObject;
    case 5:
        return IsDetail(kind) ? ncDetail : ncSubObject;
    case 6:
        return ncSubObject;
    case 7:
    case 8:
        return ncDeepNode;
    default:
        return ncNone;
    }
}

// Climbs to the nearest payload that names a database, so folders and nodes without a payload of
// their own answer for the database they are under. A host node gives null unless its payload has
// one.
TManagerDatabase* TExplorerTree::NodeDatabase(const TcxTreeListNode* node) const
{
    for (const TcxTreeListNode* n = node; n; n = n->Parent())
        if (TExplorerObject* payload = NodePayload(n); payload && payload->Database)
            return payload->Database;
    return nullptr;
}

// The node itself is tested first. Levels are those of GetNodeLevel, so 0 finds the database
// whether or not the tree shows hosts.
TcxTreeListNode* TExplorerTree::GetAncestorAtLevel(TcxTreeListNode* node, int32_t level) const
{
    for (TcxTreeListNode* n = node; n; n = n->Parent())
        if (GetNodeLevel(n) == level)
            return n;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Lookups

TcxTreeListNode* TExplorerTree::FindDatabaseHostNode(TMetaDatabase* database) const
{
    // The cast gives null for a null database as well as for one that is not a TManagerDatabase,
    // and both end the search here.
    auto* managed = qobject_cast<TManagerDatabase*>(database);
    if (!managed || !FirstTopIsHost())
        return nullptr;
    const QString caption = GetDatabaseDisplayName(managed);
    for (int i = 0; i < FTree->Count(); ++i) {
        TcxTreeListNode* top = FTree->Items(i);
        if (IsHostNodeKind(NodeKind(top)) && top->Texts(0) == caption)
            return top;
    }
    return nullptr;
}

// Searches one level from the given first node on and goes down into hosts only. The result is
// null if the database is absent; a node that does not belong on such a level raises
// EExplorerError.
TcxTreeListNode* TExplorerTree::SearchDatabaseIn(TcxTreeListNode* first, TcxTreeListNode* parent,
                                                 TMetaDatabase* database) const
{
    const QString alias = QString::fromUtf8(database->GetAlias());
    const int count = ChildCount(FTree, parent);
    const int start =
        first ? (parent ? parent->indexOfChild(first) : FTree->indexOfTopLevelItem(first)) : 0;
    // A first node that is not on this level has index -1, which max turns into a search from the
    // start.
    for (int i = std::max(start, 0); i < count; ++i) {
        TcxTreeListNode* node = ChildAt(FTree, parent, i);
        TExplorerObject* payload = NodePayload(node);
        const int32_t kind = NodeKind(node);
        if (payload && payload->Kind == pkKindFolder)
            continue;
        if (IsHostNodeKind(kind)) {
            if (TcxTreeListNode* hit = SearchDatabaseIn(nullptr, node, database))
                return hit;
            continue;
        }
        if (!IsDatabaseNodeKind(kind) && kind != nkConnectedProject && kind != nkProject) {
            // Folders of a host (its users) sit beside the databases.
            if (IsFolderKind(kind))
                continue;
            const int32_t dataKind = payload ? payload->Kind : -1;
            // A placeholder ends the search of this level instead of being skipped, so nodes
            // behind it are not looked at.
            if (dataKind == pkTabPlaceholder)
                return nullptr;
            throw EExplorerError(
                QStringLiteral("Unknown object type in the '%1' node%2: %3")
                    .arg(node->Texts(0), FTree->objectName() == QLatin1String("MainTree")
                                             ? QString()
                                             : QStringLiteral(" (tab)"))
                    .arg(dataKind));
        }
        // Either the alias or the same database object is enough. A database of another host with
        // an equal alias would match too, which is why FindDatabaseNode tries the right host
        // first.
        if (payload && (payload->Name == alias || payload->Database == database))
            return node;
    }
    return nullptr;
}

TcxTreeListNode* TExplorerTree::FindDatabaseNode(TMetaDatabase* database) const
{
    if (!database || FTree->Count() == 0)
        return nullptr;
    // The host's own branch is searched first so that equal aliases on different hosts are told
    // apart. The search of the whole tree follows when there is no host node or the database is
    // not under it.
    if (TcxTreeListNode* host = FindDatabaseHostNode(database))
        if (TcxTreeListNode* hit = SearchDatabaseIn(nullptr, host, database))
            return hit;
    return SearchDatabaseIn(nullptr, nullptr, database);
}

// Finds the folder for a kind group, not an object in it. The way is database, then folder, or for
// kinds qualified by an owner: database, schemas folder, owner, folder. Each part must be loaded
// already, as nothing is loaded here.
TcxTreeListNode* TExplorerTree::FindObjectNode(TMetaDatabase* database, int32_t group,
                                               const QString& ownerName) const
{
    if (!database || FTree->Count() == 0)
        return nullptr;
    TcxTreeListNode* node = FindDatabaseNode(database);
    if (!node)
        return nullptr;
    const int32_t itemKind = GetObjectKindImage(group);
    const int32_t folderKind = GetObjectImageIndex(itemKind);
    TBaseServer* server = Server();
    if (server && server->IsQualifiedKind(database, itemKind, false)) {
        // Without an owner there is no telling which schema's folder is meant, so the answer is
        // null rather than the first one found.
        if (ownerName.isEmpty())
            return nullptr;
        node = FindChildNode(node, nkSchemasFolder, {});
        // A kind of -1 makes FindChildNode search by caption, here the owner's name.
        node = node ? FindChildNode(node, -1, ownerName) : nullptr;
        if (!node)
            return nullptr;
    }
    return FindChildNode(node, folderKind, {});
}

// A kind of zero or more selects the search by kind, and the caption is then ignored. Only a
// negative kind searches by caption. In both cases direct children alone are looked at.
TcxTreeListNode* TExplorerTree::FindChildNode(TcxTreeListNode* node, int32_t kind,
                                              const QString& caption) const
{
    if (!node)
        return nullptr;
    TBaseServer* server = Server();
    if (kind >= 0) {
        for (int i = 0; i < node->Count(); ++i) {
            const int32_t childKind = NodeKind(node->Items(i));
            if (server ? server->IsSameKind(childKind, kind) : childKind == kind)
                return node->Items(i);
        }
        return nullptr;
    }
    // Halves the range on the assumption that the children are sorted by caption. On unsorted
    // children it may miss a caption that is there, so a null from it is not final.
    auto binary = [&](bool caseSensitive) -> TcxTreeListNode* {
        int low = 0, high = node->Count() - 1;
        while (low <= high) {
            const int middle = (low + high) / 2;
            const int order =
                CompareCaptions(caption, node->Items(middle)->Texts(0), caseSensitive);
            if (order == 0)
                return node->Items(middle);
            if (high - low <= 0)
                return nullptr;
            if (order < 0)
                high = middle - 1;
            else
                low = middle + 1;
        }
        return nullptr;
    };
    const bool sensitive = true; // names are case-sensitive
    // The hit is compared again as plain text because the collator can call different strings
    // equal. If it is not the exact name, the next search gets its turn.
    if (TcxTreeListNode* hit = binary(sensitive))
        if (hit->Texts(0) == caption)
            return hit;
    if (TcxTreeListNode* hit = binary(!sensitive))
        if (hit->Texts(0) == caption)
            return hit;
    // The full scan catches children that are not in caption order, such as fields, which
    // SortNodesByCaption leaves alone.
    for (int i = 0; i < node->Count(); ++i)
        if (node->Items(i)->Texts(0) == caption)
            return node->Items(i);
    return nullptr;
}

// Returns the child before which a caption belongs, or null when it belongs at the end. With A, C,
// D a search for B gives C, and one for E gives null. An exact match is returned itself.
TcxTreeListNode* TExplorerTree::FindCaptionPosition(TcxTreeListNode* node,
                                                    const QString& caption) const
{
    if (!node)
        return nullptr;
    auto captionOf = [](TcxTreeListNode* child) {
        TExplorerObject* payload = NodePayload(child);
        return payload ? payload->GetCaption() : child->Texts(0);
    };
    // Goes through all children even after a place is found, because the place is worth something
    // only if the whole list is in order. The first pair out of order sets the flag and ends the
    // walk.
    auto walk = [&](bool caseSensitive, bool& disordered) -> TcxTreeListNode* {
        TcxTreeListNode* found = nullptr;
        QString previous;
        disordered = false;
        for (int i = 0; i < node->Count(); ++i) {
            TcxTreeListNode* child = node->Items(i);
            const QString text = captionOf(child);
            if (i > 0) {
                // The case-sensitive pass compares by character codes and the other by the user's
                // locale, so each pass tests the order with the same comparison it uses to find
                // the place.
                const bool outOfOrder =
                    caseSensitive ? previous > text : CompareCaptions(previous, text, false) > 0;
                if (outOfOrder) {
                    disordered = true;
                    return nullptr;
                }
            }
            previous = text;
            if (found) {
                // When case is ignored the first hit may differ from the wanted caption in case;
                // an exact match further on then replaces it.
                if (text == caption)
                    found = child;
                continue;
            }
            const int order = caseSensitive ? QString::compare(text, caption)
                                            : CompareCaptions(text, caption, false);
            if (order >= 0)
                found = child;
        }
        return found;
    };
    bool disordered = false;
    TcxTreeListNode* result = walk(true, disordered);
    if (disordered)
        result = walk(false, disordered);
    if (disordered) {
        // Neither order holds: the exact caption when present, else the end.
        for (int i = 0; i < node->Count(); ++i)
            if (captionOf(node->Items(i)) == caption)
                return node->Items(i);
        return nullptr;
    }
    return result;
}

// Goes depth first through the loaded nodes below the given one, which is not tested itself. It
// compares the payload's name, not the caption, and returns the first hit.
TcxTreeListNode* TExplorerTree::FindNodeByName(TcxTreeListNode* node, const QString& name) const
{
    if (!node)
        return nullptr;
    for (int i = 0; i < node->Count(); ++i) {
        TcxTreeListNode* child = node->Items(i);
        if (TExplorerObject* payload = NodePayload(child); payload && payload->Name == name)
            return child;
        if (TcxTreeListNode* hit = FindNodeByName(child, name))
            return hit;
    }
    return nullptr;
}

// Must be called while the node is still in the tree, since its neighbours are read from it. The
// next sibling is preferred, then the previous one, then the parent; the only top node gives null.
TcxTreeListNode* TExplorerTree::GetNodeAfterDelete(TcxTreeListNode* node) const
{
    if (!node)
        return nullptr;
    if (TcxTreeListNode* next = node->GetNextSibling())
        return next;
    if (TcxTreeListNode* previous = node->GetPrevSibling())
        return previous;
    return node->Parent();
}

// ---------------------------------------------------------------------------------------
// Paths

TNodePath TExplorerTree::BuildNodePath(const TcxTreeListNode* node, bool tabForm) const
{
    TNodePath path;
    for (const TcxTreeListNode* n = node; n; n = n->Parent()) {
        TNodePathElement element{n->Texts(0), NodeKind(n)};
        // Folder captions are emptied in this form, and NavigateToPath lets an empty caption match
        // any text, so only the kind has to agree.
        if (tabForm && IsFolderKind(element.Kind)) {
            element.Caption.clear();
            if (IsDetail(element.Kind))
                element.Kind = GetObjectKindByImageIndex(element.Kind);
        }
        // The disconnected and failed kinds are folded into one number, 0 for databases and 11 for
        // hosts, so that these states do not get into the path. NavigateToPath folds the same
        // kinds and must be changed along with this.
        if (element.Kind == nkDatabase || element.Kind == nkFailedDatabase)
            element.Kind = 0;
        else if (element.Kind == nkHostDisconnected || element.Kind == nkHostOther ||
                 element.Kind == nkHostFailed)
            element.Kind = 11;
        // The climb runs from the node to the root, and prepending turns it round, so element 0 is
        // the top node.
        path.prepend(element);
    }
    return path;
}

// Null has two meanings that the flag separates: with loadingNeeded false the path does not exist,
// with it true the walk met an unloaded node. The flag also stays true after the loader was called
// and the walk went on.
TcxTreeListNode*
TExplorerTree::NavigateToPath(const TNodePath& path, bool load, bool& loadingNeeded,
                              const std::function<void(TcxTreeListNode*)>& loader) const
{
    loadingNeeded = false;
    if (path.isEmpty() || FTree->Count() == 0)
        return nullptr;
    auto pathKind = [](int32_t kind) {
        if (kind == nkDatabase || kind == nkFailedDatabase)
            return 0;
        if (kind == nkHostDisconnected || kind == nkHostOther || kind == nkHostFailed)
            return 11;
        return kind;
    };
    const bool treeHosts = FirstTopIsHost();
    const bool pathHost = IsHostNodeKind(path[0].Kind);
    TcxTreeListNode* node = nullptr;
    // This is the index of the first path element still to be matched below the starting node.
    int next = 1;
    // Looks through the top level first and then through the children of hosts. Other nodes are
    // not entered, so only database nodes on these two levels are found.
    auto databaseByAlias = [&](const QString& alias) -> TcxTreeListNode* {
        QList<TcxTreeListNode*> stack;
        for (int i = 0; i < FTree->Count(); ++i)
            stack << FTree->Items(i);
        while (!stack.isEmpty()) {
            TcxTreeListNode* n = stack.takeFirst();
            if (IsDatabaseNodeKind(NodeKind(n)) && n->Texts(0) == alias)
                return n;
            if (IsHostNodeKind(NodeKind(n)))
                for (int i = 0; i < n->Count(); ++i)
                    stack << n->Items(i);
        }
        return nullptr;
    };
    // Path and tree may differ in whether they start with a host. Here the path starts with a
    // database but the tree has hosts, so the database is looked up by alias under all of them.
    if (treeHosts && !pathHost) {
        node = databaseByAlias(path[0].Caption);
    } else if (treeHosts == pathHost) {
        for (int i = 0; i < FTree->Count() && !node; ++i)
            if (FTree->Items(i)->Texts(0) == path[0].Caption)
                node = FTree->Items(i);
    } else {
        // The path names a host that this tree does not show. Element 0 is skipped: for host,
        // database, folder the search starts at the database in element 1 and goes on with element
        // 2. A path of just the host has no node here.
        if (path.size() < 2)
            return nullptr;
        node = databaseByAlias(path[1].Caption);
        next = 2;
    }
    for (int i = next; node && i < path.size(); ++i) {
        if (IsNodeUnloaded(node)) {
            loadingNeeded = true;
            if (!load || !loader)
                return nullptr;
            // The children are read right after this call, so the loader has to fill the node
            // before it returns.
            loader(node);
        }
        TcxTreeListNode* child = nullptr;
        for (int c = 0; c < node->Count() && !child; ++c) {
            TcxTreeListNode* candidate = node->Items(c);
            if (pathKind(NodeKind(candidate)) == pathKind(path[i].Kind) &&
                (path[i].Caption.isEmpty() || candidate->Texts(0) == path[i].Caption))
                child = candidate;
        }
        // A missing child makes the node null, which ends the loop and becomes the result; the
        // last node reached is not returned in its place.
        node = child;
    }
    return node;
}

// ---------------------------------------------------------------------------------------
// Helpers

QString TExplorerTree::MakeUniqueCaption(TcxTreeListNode* parent, const QString& caption,
                                         int32_t kind, int32_t number) const
{
    // A number of zero or less tries the bare caption first: if "Query" is taken, 0 goes on to
    // "Query_1" and then "Query_2". A number of 1 or more starts with the suffix at once. The loop
    // ends because the parent has a finite number of children.
    for (;; ++number) {
        const QString candidate =
            number <= 0 ? caption : caption + QLatin1Char('_') + QString::number(number);
        bool used = false;
        for (int i = 0; i < ChildCount(FTree, parent) && !used; ++i) {
            TcxTreeListNode* child = ChildAt(FTree, parent, i);
            // Only a node of the same kind blocks a caption, so a folder and an object may share
            // one.
            used = child->Texts(0) == candidate && NodeKind(child) == kind;
        }
        if (!used)
            return candidate;
    }
}

bool MatchesSearch(const QString& caption, const QString& pattern, const TSearchOptions& options)
{
    // Every string contains the empty one, so without this test an empty pattern would match each
    // node.
    if (pattern.isEmpty())
        return false;
    const QString text = options.CaseSensitive ? caption : caption.toUpper();
    const QString wanted = options.CaseSensitive ? pattern : pattern.toUpper();
    return options.StartWith ? text.startsWith(wanted) : text.contains(wanted);
}

// Lists the candidates first and then goes once round them from the start node. A search by
// category is limited to the start node's siblings; without a start node it covers the whole tree
// after all.
TcxTreeListNode* TExplorerTree::SearchNode(TcxTreeListNode* start, const QString& text,
                                           TSearchDirection direction,
                                           const TSearchOptions& options) const
{
    if (text.isEmpty())
        return nullptr;
    QList<TcxTreeListNode*> order;
    if (options.ByCategory && start) {
        TcxTreeListNode* parent = start->Parent();
        for (int i = 0; i < ChildCount(FTree, parent); ++i)
            order << ChildAt(FTree, parent, i);
    } else {
        // Every node in depth-first order, collapsed children included.
        for (TcxTreeListNode* n = FTree->Items(0); n; n = n->GetNext())
            order << n;
    }
    if (order.isEmpty())
        return nullptr;
    const qsizetype n = order.size();
    // A start node that is not among the candidates gives -1 and is treated as no start.
    qsizetype at = start ? order.indexOf(start) : -1;
    bool inclusive = direction == sdFirst;
    if (at < 0) {
        // Without a start the walk begins at the first (or, backwards, the last) node.
        at = direction == sdPrevious ? n - 1 : 0;
        inclusive = true;
    }
    const bool forward = direction != sdPrevious;
    // Once round the candidates, wrapping at the end.
    for (qsizetype step = inclusive ? 0 : 1; step < n + (inclusive ? 0 : 1); ++step) {
        // With four candidates and a start at 2, a search for the next one tests 3, 0, 1 and last
        // 2, the start itself, so a sole match is found again. An inclusive search tests 2 first
        // and stops after 1.
        qsizetype index = forward ? at + step : at - step;
        // The remainder of a negative number is negative in C++, so n is added before the second
        // one: going back from 0 among four gives -1, then 3.
        index = ((index % n) + n) % n;
        if (MatchesSearch(order[index]->Texts(0), text, options))
            return order[index];
    }
    return nullptr;
}

TcxTreeListNode* TExplorerTree::SearchTree(TcxTreeListNode* start, const QString& text,
                                           bool forward, bool caseSensitive, bool byCategory) const
{
    // This never asks for the inclusive search, so the start node is the last candidate and
    // repeated calls move on from match to match.
    return SearchNode(start, text, forward ? sdNext : sdPrevious, {caseSensitive, false, byCategory});
}

TcxTreeListNode* TExplorerTree::FindNodeByCaption(const QString& caption) const
{
    // Only the node's text is trimmed, so the caption passed in must have no blanks around it.
    // Case counts, and the first match in depth-first order wins.
    for (TcxTreeListNode* n = FTree->Items(0); n; n = n->GetNext())
        if (n->Texts(0).trimmed() == caption)
            return n;
    return nullptr;
}

// Decides whether two kinds can stand for the same place in the tree although their numbers
// differ. The order of the arguments makes no difference.
bool TExplorerTree::KindsCompatible(int32_t a, int32_t b)
{
    const int32_t imageA = GetObjectImageIndex(a), imageB = GetObjectImageIndex(b);
    // The lower bound keeps two kinds without an image from being taken for equal.
    if (imageA >= 0 && imageA == imageB)
        return true;
    const int32_t groupA = GetObjectKindGroup(a), groupB = GetObjectKindGroup(b);
    // Databases and hosts change kind with their connection state, so belonging to the same group
    // is enough for them.
    if (groupA == groupB && (groupA == ogDatabases || groupA == ogHosts))
        return true;
    // A detail folder is compatible with the kind of its members, whose image index equals the
    // folder's kind. The last line makes the same test with the sides exchanged.
    if (IsDetail(a) && a == imageB)
        return true;
    return IsDetail(b) && b == imageA;
}

// An empty caption accepts any text, and the first direct child with a compatible kind is
// returned.
TcxTreeListNode* TExplorerTree::FindCompatibleChild(TcxTreeListNode* node, const QString& caption,
                                                    int32_t kind)
{
    if (!node)
        return nullptr;
    for (int i = 0; i < node->Count(); ++i) {
        TcxTreeListNode* child = node->Items(i);
        if ((caption.isEmpty() || child->Texts(0) == caption) &&
            KindsCompatible(NodeKind(child), kind))
            return child;
    }
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Script folders

void FillScriptsFolder(TcxTreeList* tree, const QString& directory, TcxTreeListNode* node,
                       int32_t groupKind, TManagerDatabase* database)
{
    if (directory.isEmpty() || !node)
        return;
    QDir dir(directory);
    // Sorting is left to the code below, so the directory is read unsorted. A directory that does
    // not exist gives an empty list and the node stays without children.
    QFileInfoList entries =
        dir.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::System, QDir::NoSort);
    // Names that start with a dot are dropped explicitly, because such files are not hidden by
    // themselves on Windows and QDir would list them there.
    entries.erase(std::remove_if(entries.begin(), entries.end(),
                                 [](const QFileInfo& info) {
                                     return info.fileName().startsWith(QLatin1Char('.'));
                                 }),
                  entries.end());
    std::sort(entries.begin(), entries.end(), [](const QFileInfo& a, const QFileInfo& b) {
        return a.fileName().compare(b.fileName(), Qt::CaseInsensitive) < 0;
    });
    // The group kind goes unchanged into each nested call, so a whole branch is either local or
    // shared.
    const bool local = groupKind == ogLocalScripts;
    QString base = directory;
    if (!base.endsWith(QLatin1Char('/')))
        base += QLatin1Char('/');
    // The path of a directory gets a closing slash and that of a file does not: below "/s/" a
    // folder "sql" becomes "/s/sql/". The nested call receives the same path.
    auto add = [&](const QFileInfo& info, int32_t kind) {
        return AddExplorerNode(
            tree, node, info.fileName(), kind,
            TExplorerObject::CreateScript(database, kind, info.fileName(),
                                          base + info.fileName() +
                                              (info.isDir() ? QStringLiteral("/") : QString())));
    };
    // Folders are added in a first pass and files in a second, so folders come first while both
    // keep the order by name.
    for (const QFileInfo& info : entries) {
        if (!info.isDir())
            continue;
        TcxTreeListNode* folder = add(info, local ? nkLocalScriptsFolder : nkSharedScriptsFolder);
        FillScriptsFolder(tree, base + info.fileName() + QLatin1Char('/'), folder, groupKind,
                          database);
    }
    for (const QFileInfo& info : entries) {
        if (info.isDir())
            continue;
        // Local scripts have this one kind whatever their permissions; the write bit is looked at
        // for shared scripts alone.
        int32_t kind = nkLocalScript;
        if (!local)
            // Read-only by its attribute (the owner's write bit), as the file system keeps it.
            kind = info.exists() && (info.permissions() & QFileDevice::WriteOwner)
                       ? nkSharedScript
                       : nkReadOnlySharedScript;
        add(info, kind);
    }
}

} // namespace harlock
