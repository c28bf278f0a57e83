#pragma once

// The explorer's navigation pane: the Databases group with the main tree, one group per
// tab (a branch of the main tree shown on its own, kept in the registry by the path from
// the top of the tree to its root), and the Window List of the open child windows grouped
// by database. Tab trees are copies of main-tree branches and are rebuilt from it.

#include "explorer/ExplorerTree.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>

class QAction;
class QMenu;
class QToolButton;

namespace harlock {

class TcxTreeList;
class TcxTreeListNode;
class TfmBaseChild;
class TfmDBExplorer;
class TImageList;
class TNavBar;
class TNavBarGroup;

// ---- The registry form of the tabs

// One tab as the registry keeps it.
struct TStoredTab {
    QString Name;
    TNodePath Path;
    bool Hidden = false;
    bool operator==(const TStoredTab&) const = default;
};

// "PathStr": the captions, each line ended by CR LF.
QString TabPathText(const TNodePath& path);
// "PathImgIdx": the kinds in decimal, comma-separated.
QString TabPathKinds(const TNodePath& path);
// The path of the two values; false when the text has no lines, or the kinds are not
// integers or do not match the lines one for one.
bool ParseTabPath(const QString& pathText, const QString& kinds, TNodePath& path);
// Subkey names in reading order: "Tab" + number by the number, other names after them as text.
QStringList OrderTabKeys(QStringList names);
// The tabs under key, in the order of OrderTabKeys; a tab that cannot be read is skipped.
// maxVisible takes "NavigationPaneMaxVisibleGroups" when it is stored. False when the key
// does not exist.
bool ReadStoredTabs(const QString& key, QList<TStoredTab>& tabs, int& maxVisible);
// Replaces the key with the tabs as Tab0, Tab1, ... and the pane's group count.
void WriteStoredTabs(const QString& key, const QList<TStoredTab>& tabs, int maxVisible);

// Host kinds (11, 25, 121, 185, 215, 329) and database kinds (object group 0) of tab paths.
bool IsTabHostKind(int32_t kind);
bool IsTabDatabaseKind(int32_t kind);

// ---- Tab items

class TTabItem : public QObject {
    Q_OBJECT
    Q_PROPERTY(QString Name READ Name WRITE SetName)
public:
    explicit TTabItem(QObject* parent = nullptr) : QObject(parent) {}
    QString Name() const { return FName; }
    // Recaptions the group too.
    void SetName(const QString& name);
    TNodePath Path;
    TNavBarGroup* Group() const { return FGroup; }
    void SetGroup(TNavBarGroup* group) { FGroup = group; }
    TcxTreeList* TreeList() const { return FTree; }
    void SetTreeList(TcxTreeList* tree) { FTree = tree; }
    // 0 for an empty path; the number of lines, one more when the first names a host.
    int Level() const;
    // The first of the first three lines that names a database; empty when none.
    QString DBAlias() const;
    void SetDBAlias(const QString& alias);
    // The first line when it names a host, else empty.
    QString DBHost() const;
    void SetDBHost(const QString& host);
    // The tab's tree shows its root node itself, its copy of the branch under it.
    bool RootShown = false;

private:
    QString FName;
    QPointer<TNavBarGroup> FGroup;
    QPointer<TcxTreeList> FTree;
};

// Copies source's subtree: into target (which takes the source's caption, kind, a copy of
// its payload and its has-children flag, and stays expanded when it was) or, without a
// target, as new top nodes of tree.
void CopyNodeTree(TcxTreeList* tree, TcxTreeListNode* target, TcxTreeListNode* source);

// The tab name prompt (caption, prompt, value in and out); tests replace it.
std::function<bool(const QString& caption, const QString& prompt, QString& value)>& TabNamePrompt();

// ---- The recent list

// Entries "caption [alias]" with the image of the object's kind, newest first.
class TRecentList {
public:
    struct TEntry {
        QString Text;
        int32_t Image = -1;
        bool operator==(const TEntry&) const = default;
    };
    // Moves an equal entry (text and image) to the top, else adds one there; at most
    // recentCount * 100 entries stay.
    void AddRecentEntry(const QString& alias, const QString& caption, int32_t image, int recentCount);
    // Every entry of the alias, or all without one.
    void ClearRecentForDatabase(const QString& alias);
    // The first recentCount entries whose database passes usable; the others met on the way
    // are deleted.
    QList<TEntry> TakeShown(int recentCount, const std::function<bool(const QString& alias)>& usable);
    const QList<TEntry>& Entries() const { return FEntries; }

private:
    QList<TEntry> FEntries;
};
// Alias and caption of "caption [alias]"; without the brackets the whole text is the caption.
void SplitRecentEntry(const QString& text, QString& alias, QString& caption);

// ---- The pane

// The explorer's tabs, in order.
using TTabColl = QList<TTabItem*>;

class TExplorerTabs : public QObject {
    Q_OBJECT
public:
    explicit TExplorerTabs(TfmDBExplorer* explorer);
    ~TExplorerTabs() override;

    TNavBar* NavBar() const { return FNavBar; }
    TNavBarGroup* DatabasesGroup() const { return FAllDB; }
    TNavBarGroup* WindowListGroup() const { return FWindowsGroup; }
    TNavBarGroup* ProjectsGroup() const { return FProjectsGroup; }
    const TTabColl& Tabs() const { return FTabs; }
    TTabItem* WindowList() const { return FWindowList.get(); }
    // The window of the window list's focused entry, nullptr when none.
    QWidget* FocusedWindow() const;

    // ---- Tabs
    // A tab rooted at the node (of any tree); an empty name is asked. Nullptr when nothing
    // was made.
    TTabItem* NewTab(TcxTreeListNode* node, const QString& name = {});
    void DeleteTab(TTabItem* tab);
    // Asks for the new name of the active tab.
    void RenameActiveTab();
    void RenameTab(TTabItem* tab, const QString& name);
    // Refills a tab tree from the main tree along its path; the placeholder while its root is
    // not loaded, a connectable database node for a disconnected database.
    void ActivateTab(TTabItem* tab);
    // Activates again every tab of the database, or of its host for a host-only path.
    void RefreshTabsOfDatabase(TMetaDatabase* database);
    // The tab whose tree or group is given, nullptr when none (or for the Databases group).
    TTabItem* FindTabByTree(const TcxTreeList* tree) const;
    TTabItem* FindTabByGroup(const TNavBarGroup* group) const;
    // The main tree or one tab tree.
    TcxTreeList* ActiveTree() const;
    void SetActiveTree(TcxTreeList* tree);
    TTabItem* ActiveTab() const { return FindTabByTree(ActiveTree()); }
    int GetTreeCount() const { return int(FTabs.size()) + 1; }
    TcxTreeList* GetTree(int index) const;

    // ---- Storage (the explorer's layout key + "\Tabs")
    QString TabsKey() const;
    void LoadTabs(const QString& key);
    void WriteTabs(const QString& key) const;
    void SaveTabs() const { WriteTabs(TabsKey()); }

    // ---- The main tree and its copies
    // The main-tree node that a tab node shows; a main-tree node is its own.
    TcxTreeListNode* GetMainTreeNode(TcxTreeListNode* node) const;
    // The tab's root in the main tree, nullptr when it is not there (or not loaded).
    TcxTreeListNode* FindTabRoot(const TTabItem* tab) const;
    // The copy of a main-tree node inside a tab; isRoot tells that the node is the tab's root.
    TcxTreeListNode* FindNodeInTab(TcxTreeListNode* mainNode, const TTabItem* tab, bool& isRoot) const;
    // Where a main-tree node shows in the tabs: its copy, or (Copy nullptr) a tab rooted at
    // it or below it.
    struct TNodeView {
        TTabItem* Tab = nullptr;
        TcxTreeListNode* Copy = nullptr;
    };
    QList<TNodeView> CollectNodeCopies(TcxTreeListNode* mainNode) const;
    // After a main-tree node's children were rebuilt: tabs rooted at it are activated again,
    // its copies in the other tabs take a fresh copy of its subtree.
    void RebuildNodeInViews(TcxTreeListNode* mainNode);
    // Before a main-tree node goes: tabs rooted at it or below go, its copies are freed.
    void MainNodeDeleting(TcxTreeListNode* mainNode);
    // A database leaves the explorer: its tabs and recent entries go.
    void DatabaseRemoved(TMetaDatabase* database);

    // ---- Groups
    void NavBarActiveGroupChanged();
    // Shows the Window List group (Ctrl+Alt+0).
    void ActivateWindowList();
    // A window came, went or changed: the list refills while it is the active group.
    void RefillWindowList(int change);
    void FillWindowList();
    // Images of the window list: 0 database groups, 1 background processes, then one per window.
    TImageList* WindowListImages() const { return FTempList; }

    // ---- Commands
    QAction* aNewTab = nullptr;
    QAction* aRenameTab = nullptr;
    QAction* aDeleteTab = nullptr;
    // The tab commands at the end of an explorer pop-up menu.
    void AddTabActions(QMenu* popup);
    // A tab of the focused node of the active tree.
    void NewTabFromFocus();

    // ---- Recent
    TRecentList& Recent() { return FRecent; }
    // Every open window with an object adds its entry once.
    void RecordOpenWindows();
    // The toolbar's Recent drop-down; filled when it opens.
    QToolButton* RecentButton() const { return FRecentButton; }
    QMenu* RecentMenu() const { return FRecentMenu; }
    // The entries of connected registered databases (others are dropped), at most
    // RecentCount; false when none is left.
    bool FillRecentMenu();
    // Opens the object of an entry; false when its database is not registered.
    bool OpenRecent(const QString& text, int32_t image);

private:
    TTabItem* AddTabItem(const QString& name, const TNodePath& path);
    TcxTreeList* CreateTabTree(TNavBarGroup* group);
    void BuildPane();
    void ShowLoadPlaceholder(TTabItem* tab);
    void FillUnloadedTab(TTabItem* tab);
    void FillHostTab(TTabItem* tab);
    TcxTreeListNode* AddWindowListNode(TcxTreeList* tree, TfmBaseChild* window, int image,
                                       TcxTreeListNode* background);
    // Tab tree interaction: what happens at a tab node happens at its main-tree node.
    void TabTreeExpanding(TTabItem* tab, TcxTreeListNode* node, bool& allow);
    void TabTreeDblClick(TcxTreeList* tree, TcxTreeListNode* node);
    void TabFocusedNodeChanged(TcxTreeList* tree);
    bool eventFilter(QObject* watched, QEvent* event) override;

    TfmDBExplorer* FExplorer;
    TNavBar* FNavBar = nullptr;
    TNavBarGroup* FAllDB = nullptr;
    TNavBarGroup* FWindowsGroup = nullptr;
    TNavBarGroup* FProjectsGroup = nullptr;
    TTabColl FTabs;
    std::unique_ptr<TTabItem> FWindowList;
    TImageList* FTempList = nullptr;
    QPointer<TcxTreeList> FActiveTree;
    TRecentList FRecent;
    QToolButton* FRecentButton = nullptr;
    QMenu* FRecentMenu = nullptr;
    bool FFillPending = false;
    QHash<const TcxTreeListNode*, QPointer<QWidget>> FWindowNodes;
    QList<QPointer<QObject>> FRecorded;
    bool FSwitching = false;
};

} // namespace harlock
