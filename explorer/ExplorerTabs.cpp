/*
 * Keeps tabs as paths of captions and kinds from the top of the main tree, and fills each tab's
 * own tree with copies of the branch its path leads to. A tab holds no pointer into the main tree:
 * FindTabRoot resolves the path on each call, and GetMainTreeNode and FindNodeInTab match captions
 * and kinds step by step to get from a copy to its main node and back. Stored tabs come in through
 * ReadStoredTabs, become items in LoadTabs and are filled by ActivateTab. RebuildNodeInViews has
 * to run after a main node's children were replaced, MainNodeDeleting while the node is still in
 * the tree, as both look up its copies through it.
 */
#include "explorer/ExplorerTabs.h"
#include "explorer/DBExplorerF.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/core/MetaDatabases.h"
#include "platform/Registry.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QCollator>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSplitter>
#include <QTimer>

#include <algorithm>

namespace harlock {

namespace {

TIBDBExplorerOptions* Options()
{
    return AppDBExplorerOptions();
}

// The explorer option that shows a tab's root node above its branch.
bool ShowsTabRootNode()
{
    const TIBDBExplorerOptions* options = Options();
    // Without an options object the option counts as off, and tabs show just the children of their
    // root.
    return options && options->ShowExplTabRootNode;
}

// The captions from below root down to node; empty when node is not below root.
QStringList CaptionsBelow(const TcxTreeListNode* root, const TcxTreeListNode* node)
{
    QStringList captions;
    for (const TcxTreeListNode* n = node; n; n = n->Parent()) {
        // Root's own caption stays out: for A over B over C with root A, node C gives B, C and
        // node A gives an empty list.
        if (n == root)
            return captions;
        captions.prepend(n->Texts(0));
    }
    // The walk ran past the top. Without a root that is the wanted end, and the chain holds all
    // captions from the top node down.
    return root ? QStringList() : captions;
}

// The node below parent (the top nodes of tree without one) along the chain of captions.
TcxTreeListNode* FollowCaptions(TcxTreeList* tree, TcxTreeListNode* parent, const QStringList& captions)
{
    // An empty chain returns parent itself, so a search from the top then gives null.
    TcxTreeListNode* node = parent;
    for (const QString& caption : captions) {
        TcxTreeListNode* next = nullptr;
        // Captions alone decide here: among siblings with the same caption the first is taken,
        // whatever its kind.
        for (int i = 0; i < ChildCount(tree, node) && !next; ++i)
            if (ChildAt(tree, node, i)->Texts(0) == caption)
                next = ChildAt(tree, node, i);
        if (!next)
            return nullptr;
        node = next;
    }
    return node;
}

bool SameKind(int32_t a, int32_t b)
{
    // Kinds that differ can still match, so a copy is found again after its main node took a
    // compatible kind.
    return a == b || TExplorerTree::KindsCompatible(a, b);
}

// The child of parent (the top nodes of tree without one) with the caption and a kind
// that matches.
TcxTreeListNode* MatchingChild(TcxTreeList* tree, TcxTreeListNode* parent, const QString& caption, int32_t kind)
{
    for (int i = 0; i < ChildCount(tree, parent); ++i) {
        TcxTreeListNode* child = ChildAt(tree, parent, i);
        if (child->Texts(0) == caption && SameKind(NodeKind(child), kind))
            return child;
    }
    return nullptr;
}

bool IsBelow(const TcxTreeListNode* node, const TcxTreeListNode* ancestor)
{
    // Starts at the parent, so a node is not below itself; callers that also accept the node
    // compare for equality first.
    for (const TcxTreeListNode* n = node ? node->Parent() : nullptr; n; n = n->Parent())
        if (n == ancestor)
            return true;
    return false;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The registry form

QString TabPathText(const TNodePath& path)
{
    QString text;
    // The last line is ended too, which tells a path of one empty caption (a single CR LF) from an
    // empty path (no text).
    for (const TNodePathElement& element : path)
        text += element.Caption + QStringLiteral("\r\n");
    return text;
}

QString TabPathKinds(const TNodePath& path)
{
    // The order must be that of TabPathText, because ParseTabPath pairs the two values by
    // position. Kinds 11 and 0 give "11,0".
    QStringList kinds;
    for (const TNodePathElement& element : path)
        kinds << QString::number(element.Kind);
    return kinds.join(QLatin1Char(','));
}

bool ParseTabPath(const QString& pathText, const QString& kinds, TNodePath& path)
{
    QString text = pathText;
    // CR LF is folded before lone CRs; in the other order each CR LF would turn into two line
    // ends.
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (text.isEmpty())
        return false;
    QStringList lines = text.split(QLatin1Char('\n'));
    // A closing line end leaves an empty last piece that is no line: "A\nB\n" splits into "A", "B"
    // and "", and the last goes. A text without the closing line end keeps all its pieces.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    TNodePath parsed;
    QString rest = kinds;
    for (const QString& line : lines) {
        if (rest.isEmpty())
            return false;
        const qsizetype comma = rest.indexOf(QLatin1Char(','));
        const QString part = comma < 0 ? rest : rest.left(comma);
        rest = comma < 0 ? QString() : rest.mid(comma + 1);
        bool ok = false;
        // Blanks around a number are accepted. An empty part, as between two commas, fails the
        // conversion and with it the whole path.
        const int32_t kind = part.trimmed().toInt(&ok);
        if (!ok)
            return false;
        parsed.append({line, kind});
    }
    // Kinds left over do not belong to these lines. For two lines, "11,0,5" leaves "5" and is
    // refused.
    if (!rest.isEmpty())
        return false;
    // Written only on success, so the caller's path survives a failed parse.
    path = parsed;
    return true;
}

QStringList OrderTabKeys(QStringList names)
{
    // At most nine digits are taken, so the number cannot overflow; a longer one makes the name
    // sort as text.
    static const QRegularExpression numbered(QStringLiteral("^Tab(\\d{1,9})$"),
                                             QRegularExpression::CaseInsensitiveOption);
    auto number = [](const QString& name) {
        const QRegularExpressionMatch match = numbered.match(name);
        return match.hasMatch() ? match.captured(1).toLongLong() : -1LL;
    };
    // Numbers compare by value, so Tab2 comes before Tab10, which text order would reverse. The
    // stable sort keeps the incoming order of equal numbers such as Tab1 and Tab01.
    std::stable_sort(names.begin(), names.end(), [&](const QString& a, const QString& b) {
        const long long na = number(a), nb = number(b);
        if ((na < 0) != (nb < 0))
            return na >= 0;
        if (na >= 0)
            return na < nb;
        return a < b;
    });
    return names;
}

bool ReadStoredTabs(const QString& key, QList<TStoredTab>& tabs, int& maxVisible)
{
    // Cleared before the key is opened, so a missing key gives an empty list and leaves maxVisible
    // as it came in.
    tabs.clear();
    TRegistry reg;
    const TRegistryRead reading(reg);
    if (!reg.OpenKeyReadOnly(key))
        return false;
    // The group count is optional: when reading it throws, maxVisible keeps the caller's value and
    // the tabs still load.
    try {
        if (reg.ValueExists(QStringLiteral("NavigationPaneMaxVisibleGroups")))
            maxVisible = reg.ReadInteger(QStringLiteral("NavigationPaneMaxVisibleGroups"));
    } catch (const std::exception&) {
    }
    const QStringList names = OrderTabKeys(reg.GetKeyNames());
    for (const QString& name : names) {
        try {
            TRegistry tab;
            if (!tab.OpenKeyReadOnly(key + QLatin1Char('\\') + name))
                continue;
            TStoredTab stored;
            if (!ParseTabPath(tab.ReadWideString(QStringLiteral("PathStr")),
                              tab.ReadWideString(QStringLiteral("PathImgIdx")), stored.Path))
                continue;
            stored.Name = tab.ReadWideString(QStringLiteral("Name"));
            // An own handler, so that a Hidden value that cannot be read gives a visible tab; the
            // outer handler would drop the tab altogether.
            try {
                if (tab.ValueExists(QStringLiteral("Hidden")))
                    stored.Hidden = tab.ReadBool(QStringLiteral("Hidden"));
            } catch (const std::exception&) {
                stored.Hidden = false;
            }
            tabs.append(stored);
        } catch (const std::exception&) {
            // An unreadable tab is left out; the others load.
        }
    }
    return true;
}

void WriteStoredTabs(const QString& key, const QList<TStoredTab>& tabs, int maxVisible)
{
    TRegistry reg;
    TRegistryUpdate update(reg);
    // Tabs are numbered from 0 on each write, so the old key has to go first: after five tabs
    // shrink to three, Tab3 and Tab4 would otherwise be loaded again.
    if (reg.KeyExists(key))
        reg.DeleteKey(key);
    if (!reg.OpenKey(key, true))
        return;
    // Belongs before the loop, because OpenKey there moves reg on to the subkeys.
    reg.WriteInteger(QStringLiteral("NavigationPaneMaxVisibleGroups"), maxVisible);
    for (int i = 0; i < tabs.size(); ++i) {
        if (!reg.OpenKey(key + QStringLiteral("\\Tab%1").arg(i), true))
            continue;
        reg.WriteString(QStringLiteral("PathStr"), TabPathText(tabs[i].Path));
        reg.WriteString(QStringLiteral("PathImgIdx"), TabPathKinds(tabs[i].Path));
        reg.WriteString(QStringLiteral("Name"), tabs[i].Name);
        reg.WriteBool(QStringLiteral("Hidden"), tabs[i].Hidden);
    }
    // The early return above and any exception leave before this call, with the update
    // uncommitted.
    update.Commit();
}

bool IsTabHostKind(int32_t kind)
{
    switch (kind) {
    case nkHost:
    case nkHostSSH:
    case nkHostDisconnected:
    case nkHostOther:
    case nkHostHTTP:
    case nkHostFailed:
        return true;
    default:
        return false;
    }
}

bool IsTabDatabaseKind(int32_t kind)
{
    // Negative kinds are refused before the group lookup, so a node without a real kind does not
    // pass for a database.
    return kind >= 0 && GetObjectKindGroup(kind) == 0;
}

// ---------------------------------------------------------------------------------------
// Tab items

void TTabItem::SetName(const QString& name)
{
    FName = name;
    // The group pointer is null before a group is set and after the group was destroyed; the name
    // is kept either way.
    if (FGroup)
        FGroup->SetCaption(name);
}

int TTabItem::Level() const
{
    const int lines = int(Path.size());
    if (lines <= 0)
        return 0;
    // A host line adds a level: a database alone gives 1, a host with a database below it gives 3.
    return IsTabHostKind(Path[0].Kind) ? lines + 1 : lines;
}

QString TTabItem::DBAlias() const
{
    for (int i = 0; i < std::min<qsizetype>(3, Path.size()); ++i)
        if (IsTabDatabaseKind(Path[i].Kind))
            return Path[i].Caption;
    return {};
}

void TTabItem::SetDBAlias(const QString& alias)
{
    // Searches the same lines as DBAlias and stops at the first database, so the caption changed
    // is the one DBAlias reads back. A path without a database stays as it is.
    for (int i = 0; i < std::min<qsizetype>(3, Path.size()); ++i)
        if (IsTabDatabaseKind(Path[i].Kind)) {
            Path[i].Caption = alias;
            return;
        }
}

QString TTabItem::DBHost() const
{
    return !Path.isEmpty() && IsTabHostKind(Path[0].Kind) ? Path[0].Caption : QString();
}

void TTabItem::SetDBHost(const QString& host)
{
    if (!Path.isEmpty() && IsTabHostKind(Path[0].Kind))
        Path[0].Caption = host;
}

// ---------------------------------------------------------------------------------------
// Copies of main-tree branches

namespace {

// Copies of source's children, each with its own subtree, not yet in a tree.
QList<QTreeWidgetItem*> CopyChildren(TcxTreeListNode* source)
{
    // Built depth first and detached from any tree; the caller must hand the returned items to a
    // node or tree, which then owns them.
    QList<QTreeWidgetItem*> copies;
    copies.reserve(source->Count());
    for (int i = 0; i < source->Count(); ++i) {
        TcxTreeListNode* from = source->Items(i);
        auto* copy = new TcxTreeListNode;
        copy->SetTexts(0, from->Texts(0));
        SetNodeKind(copy, NodeKind(from));
        // Each copy gets a payload of its own, so clearing a tab tree leaves the main node's
        // payload alone.
        if (TExplorerObject* payload = NodePayload(from))
            ExplorerNode(copy)->SetPayload(TExplorerObject::CreateCopy(payload));
        copy->addChildren(CopyChildren(from));
        // Copied rather than derived from the child count, since a node whose children are not
        // read yet can have the flag and no child.
        copy->SetHasChildren(from->HasChildren());
        copies << copy;
    }
    return copies;
}

// Adds the copies of source's children below target (the top of tree without one).
void AppendCopies(TcxTreeList* tree, TcxTreeListNode* target, TcxTreeListNode* source)
{
    // The whole branch is finished before it is attached, so the tree takes it in one insertion
    // instead of one per node.
    const QList<QTreeWidgetItem*> copies = CopyChildren(source);
    if (target)
        target->addChildren(copies);
    else
        tree->addTopLevelItems(copies);
}

} // namespace

void CopyNodeTree(TcxTreeList* tree, TcxTreeListNode* target, TcxTreeListNode* source)
{
    if (!source)
        return;
    // Without a target only source's children are copied; source's own caption, kind and payload
    // appear nowhere in tree.
    if (!target) {
        AppendCopies(tree, nullptr, source);
        return;
    }
    // Remembered up front, because the children that the state applies to are deleted and replaced
    // below.
    const bool expanded = target->Expanded();
    target->DeleteChildren();
    target->SetTexts(0, source->Texts(0));
    SetNodeKind(target, NodeKind(source));
    TExplorerObject* payload = NodePayload(source);
    // A source without a payload clears the target's, so nothing from an earlier fill stays
    // behind.
    ExplorerNode(target)->SetPayload(payload ? TExplorerObject::CreateCopy(payload) : nullptr);
    AppendCopies(tree, target, source);
    target->SetHasChildren(source->HasChildren());
    if (expanded && target->Count() > 0)
        target->SetExpanded(true);
}

std::function<bool(const QString& caption, const QString& prompt, QString& value)>& TabNamePrompt()
{
    // The reference leads to this one static, so a replacement holds for all later prompts. An
    // empty function is allowed: NewTab and RenameActiveTab test for it and act as if the prompt
    // was cancelled.
    static std::function<bool(const QString&, const QString&, QString&)> prompt =
        [](const QString& caption, const QString& text, QString& value) {
            return InputQueryText(caption, text, value);
        };
    return prompt;
}

// ---------------------------------------------------------------------------------------
// The recent list

void TRecentList::AddRecentEntry(const QString& alias, const QString& caption, int32_t image, int recentCount)
{
    const TEntry entry{caption + QStringLiteral(" [") + alias + QLatin1Char(']'), image};
    // An equal entry only moves up; the list does not grow, so the trimming below is not needed.
    if (const qsizetype at = FEntries.indexOf(entry); at >= 0) {
        FEntries.move(at, 0);
        return;
    }
    FEntries.prepend(entry);
    // The list keeps a hundred times what the menu shows (10 shown, 1000 kept), which lets
    // TakeShown fall back on older entries when it drops some. A count of zero or less empties the
    // list, the new entry included.
    const qsizetype limit = std::max<qsizetype>(0, qsizetype(recentCount) * 100);
    while (FEntries.size() > limit)
        FEntries.removeLast();
}

void TRecentList::ClearRecentForDatabase(const QString& alias)
{
    if (alias.isEmpty()) {
        FEntries.clear();
        return;
    }
    // Runs backwards, so a removal shifts only entries already looked at.
    for (qsizetype i = FEntries.size() - 1; i >= 0; --i) {
        QString entryAlias, caption;
        SplitRecentEntry(FEntries[i].Text, entryAlias, caption);
        if (entryAlias == alias)
            FEntries.removeAt(i);
    }
}

QList<TRecentList::TEntry> TRecentList::TakeShown(int recentCount,
                                                  const std::function<bool(const QString& alias)>& usable)
{
    QList<TEntry> shown;
    // The index moves on only for a shown entry, as a removal slides the next one into its place.
    // With a count of 2 and entries A, B, C, D of which A and D are unusable, A is deleted, B and
    // C are returned, and D stays because the loop ends before it.
    for (qsizetype i = 0; i < FEntries.size() && shown.size() < recentCount;) {
        QString alias, caption;
        SplitRecentEntry(FEntries[i].Text, alias, caption);
        if (!usable(alias)) {
            FEntries.removeAt(i);
            continue;
        }
        shown << FEntries[i++];
    }
    return shown;
}

void SplitRecentEntry(const QString& text, QString& alias, QString& caption)
{
    alias.clear();
    caption = text;
    if (text.size() < 2 || !text.endsWith(QLatin1Char(']')))
        return;
    // Searches back from just before the closing bracket, so a caption may hold brackets itself:
    // "a[1] [DB]" has its opening bracket at 5 and gives alias "DB" and caption "a[1]".
    const qsizetype open = text.lastIndexOf(QLatin1Char('['), text.size() - 2);
    if (open < 0)
        return;
    alias = text.mid(open + 1, text.size() - open - 2);
    // The blank before the bracket is dropped too. A bracket at 0 needs the test, since left(-1)
    // would return the whole text.
    caption = open < 2 ? QString() : text.left(open - 1);
}

// ---------------------------------------------------------------------------------------
// Tabs

TExplorerTabs::TExplorerTabs(TfmDBExplorer* explorer) : QObject(explorer), FExplorer(explorer)
{
    BuildPane();
}

TExplorerTabs::~TExplorerTabs()
{
    // The pane goes with its tab trees and the main tree; their handlers go first.
    for (TTabItem* tab : FTabs)
        if (TcxTreeList* tree = tab->TreeList()) {
            // Cleared because tearing down the trees can still move the focus, and the handlers
            // would then run on a half-destroyed object.
            tree->OnFocusedNodeChanged = nullptr;
            tree->OnExpanding = nullptr;
            tree->OnDblClick = nullptr;
            tree->removeEventFilter(this);
        }
    if (TcxTreeList* windows = FWindowList ? FWindowList->TreeList() : nullptr)
        windows->OnDblClick = nullptr;
    // The main tree goes with the pane that holds it.
    delete FNavBar;
    qDeleteAll(FTabs);
    FTabs.clear();
}

TcxTreeList* TExplorerTabs::ActiveTree() const
{
    // The pointer turns null when its tree is destroyed, and the main tree takes over.
    return FActiveTree ? FActiveTree.data() : FExplorer->MainTree();
}

TcxTreeList* TExplorerTabs::GetTree(int index) const
{
    if (index == 0)
        return FExplorer->MainTree();
    // Tab i stands at index i + 1: with two tabs the valid indexes are 0 to 2. value() gives null
    // for an index out of range.
    TTabItem* tab = FTabs.value(index - 1);
    return tab ? tab->TreeList() : nullptr;
}

TTabItem* TExplorerTabs::FindTabByTree(const TcxTreeList* tree) const
{
    // A null tree is refused, as it would otherwise match a tab whose own tree is gone.
    for (TTabItem* tab : FTabs)
        if (tree && tab->TreeList() == tree)
            return tab;
    return nullptr;
}

TTabItem* TExplorerTabs::FindTabByGroup(const TNavBarGroup* group) const
{
    if (!group || group == FAllDB)
        return nullptr;
    for (TTabItem* tab : FTabs)
        if (tab->Group() == group)
            return tab;
    return nullptr;
}

QString TExplorerTabs::TabsKey() const
{
    IServerKind* kind = GetServerKind();
    return (kind ? kind->GetFormsKey() : QString()) + QStringLiteral("\\DBExplorer\\Tabs");
}

TTabItem* TExplorerTabs::NewTab(TcxTreeListNode* node, const QString& name)
{
    // The tab is rooted in the main tree even when node stands in another tab, because paths start
    // at the top of the main tree. A placeholder has no main node and makes no tab.
    TcxTreeListNode* main = GetMainTreeNode(node);
    if (!main)
        return nullptr;
    const TNodePath path = FExplorer->Tree().BuildNodePath(main, true);
    QString tabName = name;
    if (tabName.isEmpty()) {
        tabName = main->Texts(0);
        // An object below a database gets the alias added, so T1 in DB is suggested as "T1 (DB)";
        // a database node keeps its plain caption.
        if (TManagerDatabase* database = FExplorer->Tree().NodeDatabase(main);
            database && !IsDatabaseNodeKind(NodeKind(main)))
            tabName += QStringLiteral(" (") + QString::fromUtf8(database->GetAlias()) + QLatin1Char(')');
        if (!TabNamePrompt() ||
            !TabNamePrompt()(Loc("sNewTab", "New Tab"), Loc("sEnterNewTabName", "Enter new tab name"), tabName))
            return nullptr;
    }
    TTabItem* tab = AddTabItem(tabName, path);
    if (IsNodeUnloaded(main))
        ShowLoadPlaceholder(tab);
    else
        ActivateTab(tab);
    FNavBar->SetActiveGroup(tab->Group());
    SaveTabs();
    return tab;
}

void TExplorerTabs::DeleteTab(TTabItem* tab)
{
    if (!FTabs.contains(tab))
        return;
    // Worked out first, while the tab is still listed and the active tree unchanged.
    const bool active = tab->TreeList() && tab->TreeList() == ActiveTree();
    FTabs.removeOne(tab);
    if (active || FNavBar->ActiveGroup() == tab->Group())
        FNavBar->SetActiveGroup(FAllDB);
    if (active)
        SetActiveTree(FExplorer->MainTree());
    if (TcxTreeList* tree = tab->TreeList()) {
        // Hiding and deleting the tree can move its focus, and the handler would then act for a
        // tab that has already left FTabs.
        tree->OnFocusedNodeChanged = nullptr;
        tree->hide();
        tree->deleteLater();
    }
    if (TNavBarGroup* group = tab->Group())
        FNavBar->DeleteGroup(group);
    delete tab;
    SaveTabs();
}

void TExplorerTabs::RenameTab(TTabItem* tab, const QString& name)
{
    if (!tab || !FTabs.contains(tab))
        return;
    tab->SetName(name);
    FNavBar->Changed();
    SaveTabs();
}

void TExplorerTabs::RenameActiveTab()
{
    TTabItem* tab = ActiveTab();
    if (!tab || !TabNamePrompt())
        return;
    QString name = tab->Name();
    if (TabNamePrompt()(Loc("sRenameTab", "Rename Query"), Loc("sEnterNewNameOfTab", "Enter new name of the tab"), name))
        RenameTab(tab, name);
}

void TExplorerTabs::LoadTabs(const QString& key)
{
    QList<TStoredTab> stored;
    // Starts from the pane's current count, so a key without a stored count changes nothing.
    int maxVisible = FNavBar->MaxVisibleGroups();
    if (!ReadStoredTabs(key, stored, maxVisible))
        return;
    FNavBar->SetMaxVisibleGroups(maxVisible);
    for (const TStoredTab& one : stored) {
        TTabItem* tab = AddTabItem(one.Name, one.Path);
        if (one.Hidden)
            tab->Group()->SetVisible(false);
        ActivateTab(tab);
    }
}

void TExplorerTabs::WriteTabs(const QString& key) const
{
    QList<TStoredTab> stored;
    // A tab without a group is stored as visible.
    for (const TTabItem* tab : FTabs)
        stored.append({tab->Name(), tab->Path, tab->Group() && !tab->Group()->Visible()});
    try {
        WriteStoredTabs(key, stored, FNavBar->MaxVisibleGroups());
    } catch (const std::exception&) {
        // A locked store keeps the tabs it had.
    }
}

TcxTreeListNode* TExplorerTabs::FindTabRoot(const TTabItem* tab) const
{
    if (!tab || tab->Path.isEmpty())
        return nullptr;
    bool loading = false;
    // Resolved afresh instead of kept as a pointer, so a main tree rebuilt in between leaves no
    // stale root behind.
    return FExplorer->Tree().NavigateToPath(tab->Path, false, loading);
}

TcxTreeListNode* TExplorerTabs::GetMainTreeNode(TcxTreeListNode* node) const
{
    if (!node)
        return nullptr;
    TcxTreeList* tree = node->TreeList();
    if (tree == FExplorer->MainTree())
        return node;
    const TTabItem* tab = FindTabByTree(tree);
    TExplorerObject* payload = NodePayload(node);
    if (!tab || (payload && payload->Kind == pkTabPlaceholder))
        return nullptr;
    TcxTreeListNode* root = FindTabRoot(tab);
    QList<TcxTreeListNode*> chain;
    for (TcxTreeListNode* n = node; n; n = n->Parent())
        chain.prepend(n);
    // The number of leading chain entries that root already stands for: 0 when the top nodes of
    // the tab are root's children, 1 when the top node is root itself.
    int first = 0;
    if (!root) {
        // A host tab over a tree without hosts: its databases stand on their own.
        if (tab->Path.size() != 1 || !IsTabHostKind(tab->Path[0].Kind))
            return nullptr;
        // The top node is tied to the main tree by its payload's database here, as there is no
        // host node to search below.
        TExplorerObject* top = NodePayload(chain[0]);
        if (!top || !top->Database)
            return nullptr;
        try {
            root = FExplorer->Tree().FindDatabaseNode(top->Database);
        } catch (const std::exception&) {
            return nullptr;
        }
        first = 1;
    }
    // A shown root stands for the tab's root.
    if (tab->RootShown && first == 0)
        first = 1;
    TcxTreeListNode* main = root;
    // For a shown root T over F over X, the chain of X is T, F, X and first is 1: F is sought
    // below root, then X below F. A step without a match ends the loop with null.
    for (int i = first; main && i < chain.size(); ++i)
        main = MatchingChild(main->TreeList(), main, chain[i]->Texts(0), NodeKind(chain[i]));
    return main;
}

TcxTreeListNode* TExplorerTabs::FindNodeInTab(TcxTreeListNode* mainNode, const TTabItem* tab, bool& isRoot) const
{
    isRoot = false;
    if (!mainNode || mainNode->TreeList() != FExplorer->MainTree() || !tab || !tab->TreeList())
        return nullptr;
    TcxTreeListNode* root = FindTabRoot(tab);
    if (!root)
        return nullptr;
    // The root is reported through isRoot and not as a node, because the tab may show only its
    // children.
    if (root == mainNode) {
        isRoot = true;
        return nullptr;
    }
    if (!IsBelow(mainNode, root))
        return nullptr;
    QList<TcxTreeListNode*> chain;
    for (TcxTreeListNode* n = mainNode; n && n != root; n = n->Parent())
        chain.prepend(n);
    TcxTreeList* tree = tab->TreeList();
    TcxTreeListNode* copy = tab->RootShown ? tree->Items(0) : nullptr;
    // Must stop here: a null copy would make MatchingChild search the top nodes, which is right
    // only when the root is not shown.
    if (tab->RootShown && !copy)
        return nullptr;
    for (TcxTreeListNode* step : chain)
        if (!(copy = MatchingChild(tree, copy, step->Texts(0), NodeKind(step))))
            return nullptr;
    return copy;
}

void TExplorerTabs::ShowLoadPlaceholder(TTabItem* tab)
{
    TcxTreeList* tree = tab->TreeList();
    tree->Clear();
    TManagerDatabase* database = nullptr;
    for (TManagerDatabase* registered : FExplorer->RegisteredDatabases())
        if (QString::fromUtf8(registered->GetAlias()) == tab->DBAlias())
            database = registered;
    auto payload = TExplorerObject::CreateForNode(database, pkTabPlaceholder, QString());
    // GetMainTreeNode knows the placeholder by this kind and refuses to map it to a main node.
    payload->Kind = pkTabPlaceholder;
    payload->SetDatabase(database);
    AddExplorerNode(tree, nullptr, Loc("sDblClickToLoad", "Double click here to load objects"), -1,
                    std::move(payload));
}

void TExplorerTabs::FillHostTab(TTabItem* tab)
{
    TcxTreeList* tree = tab->TreeList();
    const QString host = tab->DBHost();
    TIBDBExplorerOptions* options = Options();
    const bool hide = FExplorer->HideDisconnected();
    QList<TManagerDatabase*> databases;
    for (TManagerDatabase* database : FExplorer->RegisteredDatabases()) {
        const QString name = QString::fromUtf8(database->GetHost());
        // The tab's host caption may go on after the name: "srv:1" and "SRV x" match the database
        // host "srv", while "srv2" does not, as a colon or a blank has to follow.
        const bool same = name.compare(host, Qt::CaseInsensitive) == 0 ||
                          host.startsWith(name + QLatin1Char(':'), Qt::CaseInsensitive) ||
                          host.startsWith(name + QLatin1Char(' '), Qt::CaseInsensitive);
        if (same && (!hide || database->GetConnected()))
            databases << database;
    }
    if (options && options->SortByAliases) {
        QCollator collator;
        std::stable_sort(databases.begin(), databases.end(), [&](TManagerDatabase* a, TManagerDatabase* b) {
            return collator.compare(QString::fromUtf8(a->GetAlias()), QString::fromUtf8(b->GetAlias())) < 0;
        });
    }
    TExplorerTree shape(tree);
    for (TManagerDatabase* database : databases) {
        TcxTreeListNode* main = nullptr;
        try {
            main = FExplorer->Tree().FindDatabaseNode(database);
        } catch (const std::exception&) {
        }
        // Added without a caption; the copy or SetupDatabaseNode below fills it in.
        TcxTreeListNode* node = AddExplorerNode(tree, nullptr, QString(), nkDatabase);
        if (main)
            CopyNodeTree(tree, node, main);
        else
            shape.SetupDatabaseNode(node, database);
    }
}

void TExplorerTabs::FillUnloadedTab(TTabItem* tab)
{
    if (tab->Path.isEmpty())
        return;
    TcxTreeList* tree = tab->TreeList();
    if (IsTabHostKind(tab->Path[0].Kind) && tab->Path.size() == 1) {
        FillHostTab(tab);
        return;
    }
    // A tree that already has nodes is left alone, so the database does not show twice.
    if (tree->Count() > 0)
        return;
    // A database that is not connected shows as its own node, ready to connect.
    for (TManagerDatabase* database : FExplorer->RegisteredDatabases())
        if (QString::fromUtf8(database->GetAlias()) == tab->DBAlias()) {
            TcxTreeListNode* node = AddExplorerNode(tree, nullptr, QString(), nkDatabase);
            TExplorerTree(tree).SetupDatabaseNode(node, database);
            return;
        }
}

void TExplorerTabs::ActivateTab(TTabItem* tab)
{
    if (!tab || !tab->TreeList())
        return;
    TcxTreeList* tree = tab->TreeList();
    // Kept as captions, because Clear destroys the focused node.
    const QStringList focus = CaptionsBelow(nullptr, tree->FocusedNode());
    tree->BeginUpdate();
    // Ends the update on each way out, exceptions included.
    const auto unlock = qScopeGuard([tree] { tree->EndUpdate(); });
    tree->Clear();
    // GetMainTreeNode and FindNodeInTab read this flag to tell whether the top node stands for the
    // root, so it has to match what the refill shows.
    tab->RootShown = false;
    TcxTreeListNode* root = FindTabRoot(tab);
    // True when the path ends at its database: one line, or two when the first is a host. Longer
    // paths whose root is not found get the placeholder instead.
    const bool databaseTab = tab->Path.size() == 1 + (IsTabHostKind(tab->Path[0].Kind) ? 1 : 0) &&
                             !tab->DBAlias().isEmpty();
    if (root && IsNodeUnloaded(root)) {
        ShowLoadPlaceholder(tab);
    } else if (root && ShowsTabRootNode()) {
        TcxTreeListNode* top = AddExplorerNode(tree, nullptr, root->Texts(0), NodeKind(root));
        CopyNodeTree(tree, top, root);
        top->SetExpanded(true);
        tab->RootShown = true;
    } else if (root) {
        CopyNodeTree(tree, nullptr, root);
        // A database root without children would leave the tab blank, so the database's own node
        // is shown.
        if (tree->Count() == 0 && NodeKind(root) == nkDatabase)
            FillUnloadedTab(tab);
    } else if (IsTabHostKind(tab->Path[0].Kind) && tab->Path.size() == 1) {
        FillHostTab(tab);
    } else if (databaseTab) {
        FillUnloadedTab(tab);
    } else if (!tab->DBAlias().isEmpty()) {
        // Below a database whose branch is not loaded (not connected, folder not read).
        ShowLoadPlaceholder(tab);
    }
    if (TcxTreeListNode* again = FollowCaptions(tree, nullptr, focus); again && !focus.isEmpty())
        tree->SetFocusedNode(again);
}

void TExplorerTabs::RefreshTabsOfDatabase(TMetaDatabase* database)
{
    if (!database)
        return;
    // A tab knows its database only through the captions of its path, so alias and host are
    // compared as text.
    const QString alias = QString::fromUtf8(database->GetAlias());
    const QString host = QString::fromUtf8(database->GetHost());
    for (qsizetype i = FTabs.size() - 1; i >= 0; --i) {
        TTabItem* tab = FTabs[i];
        if (tab->DBAlias() == alias ||
            (tab->Path.size() == 1 && tab->DBHost().compare(host, Qt::CaseInsensitive) == 0))
            ActivateTab(tab);
    }
}

QList<TExplorerTabs::TNodeView> TExplorerTabs::CollectNodeCopies(TcxTreeListNode* mainNode) const
{
    QList<TNodeView> views;
    if (!mainNode || mainNode->TreeList() != FExplorer->MainTree())
        return views;
    for (TTabItem* tab : FTabs) {
        bool isRoot = false;
        TcxTreeListNode* copy = FindNodeInTab(mainNode, tab, isRoot);
        // FindNodeInTab gives null both for a root below mainNode and for a node outside the tab,
        // so the root is looked up again to tell them apart.
        TcxTreeListNode* root = isRoot ? mainNode : FindTabRoot(tab);
        if (isRoot || (root && IsBelow(root, mainNode)))
            views.append({tab, nullptr});
        else if (copy)
            views.append({tab, copy});
    }
    return views;
}

void TExplorerTabs::RebuildNodeInViews(TcxTreeListNode* mainNode)
{
    // A tab has at most one entry in the list, so replacing the nodes of one tab leaves the copies
    // still to come valid.
    for (const TNodeView& view : CollectNodeCopies(mainNode)) {
        // A root found now at or below the node (loaded just now, perhaps) refills its tab.
        if (!view.Copy) {
            ActivateTab(view.Tab);
            continue;
        }
        TcxTreeList* tree = view.Tab->TreeList();
        TcxTreeListNode* copy = view.Copy;
        TcxTreeListNode* focused = tree->FocusedNode();
        const bool inside = focused && (focused == copy || IsBelow(focused, copy));
        const QStringList focus = inside ? CaptionsBelow(copy, focused) : QStringList();
        tree->BeginUpdate();
        // The focus moves to the copy, which stays, before the focused node below it is deleted.
        if (inside)
            tree->SetFocusedNode(copy);
        CopyNodeTree(tree, copy, mainNode);
        tree->EndUpdate();
        // With the focus on the copy itself the caption list is empty and FollowCaptions returns
        // the copy. When the old node is gone, the focus stays on the copy.
        if (inside)
            if (TcxTreeListNode* again = FollowCaptions(tree, copy, focus)) {
                tree->SetFocusedNode(again);
                again->SetSelected(true);
            }
    }
}

void TExplorerTabs::MainNodeDeleting(TcxTreeListNode* mainNode)
{
    // The list is complete before the first deletion, so DeleteTab may shorten FTabs inside the
    // loop.
    for (const TNodeView& view : CollectNodeCopies(mainNode)) {
        // A tab whose root goes goes with it.
        if (!view.Copy) {
            DeleteTab(view.Tab);
            continue;
        }
        TcxTreeList* tree = view.Tab->TreeList();
        TcxTreeListNode* focused = tree->FocusedNode();
        // The focus leaves the branch before it is freed; a copy at the top has no parent to take
        // it.
        if (focused && (focused == view.Copy || IsBelow(focused, view.Copy)) && view.Copy->Parent())
            tree->SetFocusedNode(view.Copy->Parent());
        delete view.Copy;
    }
}

void TExplorerTabs::DatabaseRemoved(TMetaDatabase* database)
{
    if (!database)
        return;
    const QString alias = QString::fromUtf8(database->GetAlias());
    // Loops over a copy of the list, because DeleteTab removes entries from FTabs.
    for (TTabItem* tab : QList<TTabItem*>(FTabs))
        if (tab->DBAlias() == alias)
            DeleteTab(tab);
    FRecent.ClearRecentForDatabase(alias);
}

} // namespace harlock
