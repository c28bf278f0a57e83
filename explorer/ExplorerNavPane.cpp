// The explorer's navigation pane: its groups, switching between them, the tab trees'
// interaction, the Window List and the Recent drop-down.
#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerAssistant.h"
#include "explorer/ExplorerMirror.h"
#include "explorer/ExplorerRules.h"
#include "explorer/ExplorerTabs.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/core/MetaDatabases.h"
#include "platform/Messages.h"
#include "settings/IBOptions.h"
#include "shell/BaseChildF.h"
#include "shell/frames/ObjectKindImages.h"
#include "widgets/core/Controls.h"
#include "widgets/core/ImageLists.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QScopeGuard>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace harlock {

namespace {

TIBDBExplorerOptions* PaneOptions()
{
    return AppDBExplorerOptions();
}

int RecentCount()
{
    TIBDBExplorerOptions* options = PaneOptions();
    return options ? options->RecentCount : 10;
}

// Window nodes and "Background Processes" pass the database groups, then go before the
// first node not smaller; database groups go before the first node that is not a group or
// not smaller. Captions compare by character code.
TcxTreeListNode* SortedBefore(TcxTreeList* tree, TcxTreeListNode* parent, const QString& caption, bool group,
                              const QSet<const TcxTreeListNode*>& groups, const TcxTreeListNode* background)
{
    // With groups Alpha and Gamma at the top, a new group Beta passes Alpha and stops before
    // Gamma, while Zeta passes both and stops at the first node that is not a group. A window
    // caption skips the groups and the background node. Reaching the end gives nullptr, which
    // places the node last.
    for (int i = 0; i < ChildCount(tree, parent); ++i) {
        TcxTreeListNode* node = ChildAt(tree, parent, i);
        const bool isGroup = groups.contains(node);
        if (group) {
            if (!isGroup || node->Texts(0) >= caption)
                return node;
        } else if (!isGroup && node != background && node->Texts(0) >= caption) {
            return node;
        }
    }
    return nullptr;
}

} // namespace

// ---------------------------------------------------------------------------------------
// The explorer's side

void TfmDBExplorer::BuildNavigationPane()
{
    FTabs = new TExplorerTabs(this);
    // Renames, deletes and new nodes reach the tab trees through the mirroring.
    FMirror.Views = [this] {
        QList<TMirrorView> views;
        if (!FTabs)
            return views;
        // Tabs without a tree are left out, so a view's index need not be the tab's index in
        // Tabs(). The root is looked up on each call, and Path points into the tab itself, so a
        // rename writes straight into the stored path.
        for (TTabItem* tab : FTabs->Tabs())
            if (tab->TreeList())
                views << TMirrorView{tab->TreeList(), FTabs->FindTabRoot(tab), &tab->Path};
        return views;
    };
    FMirror.OnMainNodeDeleting = [this](TcxTreeListNode* node) {
        if (FTabs)
            FTabs->MainNodeDeleting(node);
    };
}

void TfmDBExplorer::LoadStoredTabs()
{
    // BuildNavigationPane must have run before, since FTabs is used here without a null test.
    FTabs->LoadTabs(FTabs->TabsKey());
    // Every tab large in the pane, when the option asks.
    TIBDBExplorerOptions* options = PaneOptions();
    TNavBar* pane = FTabs->NavBar();
    if (options && options->AutoExpandNavigationPane && pane && pane->GroupCount() > 2)
        pane->SetMaxVisibleGroups(pane->GroupCount());
}

void TfmDBExplorer::FreeNavigationPane()
{
    // The hooks go first because FTabs stays non-null while its destructor runs. The null tests
    // inside the hooks would not stop a call that reached the tabs halfway through their
    // destruction.
    FMirror.Views = nullptr;
    FMirror.OnMainNodeDeleting = nullptr;
    delete FTabs;
    FTabs = nullptr;
}

QWidget* TfmDBExplorer::GetActiveTree() const
{
    // Before the pane is built and after it is freed, the main tree counts as the active one.
    return FTabs ? FTabs->ActiveTree() : FMainTree;
}

void TfmDBExplorer::ActivateWindowList()
{
    if (FTabs)
        FTabs->ActivateWindowList();
}

void TfmDBExplorer::RefillWindowList(int wParam)
{
    if (FTabs)
        FTabs->RefillWindowList(wParam);
}

void TfmDBExplorer::TabsFollowNode(TcxTreeListNode* node)
{
    if (!FTabs)
        return;
    // A given node has just its copies rebuilt. Without a node the change is not tied to one
    // branch, so all tabs are activated again.
    if (node) {
        FTabs->RebuildNodeInViews(node);
        return;
    }
    for (TTabItem* tab : FTabs->Tabs())
        FTabs->ActivateTab(tab);
}

void TfmDBExplorer::TabsFollowDatabase(TMetaDatabase* database)
{
    if (FTabs)
        FTabs->RefreshTabsOfDatabase(database);
}

void TfmDBExplorer::TabsNodeDeleting(TcxTreeListNode* node)
{
    if (FTabs)
        FTabs->MainNodeDeleting(node);
}

void TfmDBExplorer::TabsDatabaseRemoved(TMetaDatabase* database)
{
    if (FTabs)
        FTabs->DatabaseRemoved(database);
}

void TfmDBExplorer::BuildAssistantView()
{
    FAssistantView = new TExplorerAssistant(this, FAssistantPane, FAssistant);
}

bool TfmDBExplorer::ShowAssistantView(TcxTreeListNode* node)
{
    return FAssistantView && FAssistantView->Show(node);
}

void TfmDBExplorer::HideAssistantView()
{
    if (FAssistantView)
        FAssistantView->HideAll();
}

// ---------------------------------------------------------------------------------------
// Building

void TExplorerTabs::BuildPane()
{
    TcxTreeList* main = FExplorer->MainTree();
    QSplitter* splitter = FExplorer->Splitter();
    FNavBar = new TNavBar(splitter, QStringLiteral("NavBar"));
    FNavBar->SetViewStyle(TNavBar::vsNavigationPane);
    if (main->Images())
        FNavBar->SetImages(main->Images());
    FAllDB = FNavBar->AddGroup(QStringLiteral("nbgAllDB"), Loc("sDatabases", "Databases"));
    FAllDB->SetSmallImageIndex(0);
    // The pane sizes its group controls freely; the tree inside keeps its minimum height.
    auto* holder = Named("paMainTree", new QWidget(FNavBar));
    auto* holderLayout = Unpadded(new QVBoxLayout(holder));
    holderLayout->addWidget(main);
    FAllDB->SetControl(holder);
    FWindowsGroup = FNavBar->AddGroup(QStringLiteral("nbgWindowsList"), Loc("sWindowList", "Window List"));
    FWindowsGroup->SetSmallImageIndex(215);
    // The Window List has its own images because FillWindowList empties and refills them with the
    // icons of the open windows, which must not touch the main tree's list.
    FTempList = new TImageList(this, QSize(16, 16), QStringLiteral("TempList"));
    FWindowList = std::make_unique<TTabItem>();
    FWindowList->SetName(FWindowsGroup->Caption());
    FWindowList->SetGroup(FWindowsGroup);
    auto* windows = new TcxTreeList(FNavBar, QStringLiteral("tlWindowList"));
    windows->CreateColumn(QString(), QStringLiteral("clName"));
    windows->SetShowHeader(false);
    windows->header()->setStretchLastSection(false);
    windows->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    windows->SetDefaultRowHeight(main->DefaultRowHeight());
    windows->SetImages(FTempList);
    windows->setExpandsOnDoubleClick(false);
    // Database groups and the Background Processes node have no entry in FWindowNodes, so the
    // lookup gives null and a double-click on them does nothing.
    windows->OnDblClick = [this](TcxTreeList*, const TcxTreeListHitTest& hit) {
        if (hit.Node)
            if (auto* window = qobject_cast<TfmBaseChild*>(FWindowNodes.value(hit.Node).data()))
                if (TWindowsManager* manager = WindowsManager())
                    manager->SetActiveWindow(window);
    };
    windows->hide();
    FWindowList->SetTreeList(windows);
    FWindowsGroup->SetControl(windows);
    // Projects: a fixed group this program keeps hidden.
    FProjectsGroup = FNavBar->AddGroup(QStringLiteral("nbgProjects"), Loc("sProjects", "Projects"));
    FProjectsGroup->SetVisible(false);
    splitter->insertWidget(0, FNavBar);
    splitter->setStretchFactor(0, 1);
    FActiveTree = main;
    // Attached after the fixed groups and the active tree are set up, so that adding groups above
    // cannot run the switching code on a half-built pane.
    FNavBar->OnActiveGroupChanged = [this](TNavBar*) { NavBarActiveGroupChanged(); };
    FExplorer->SetNavigationPane(FNavBar);

    auto action = [this](const char* name, const QString& caption, std::function<void()> run) {
        return NewExplorerAction(FExplorer, this, name, caption, std::move(run));
    };
    aNewTab = action("aNewTab", Loc("sNewTabFromHere", "New Tab from Here..."), [this] { NewTabFromFocus(); });
    aRenameTab = action("aRenameTab", Loc("sRenameCurrentTab", "Rename Current Tab..."), [this] { RenameActiveTab(); });
    aDeleteTab = action("aDeleteTab", Loc("sDeleteCurrentTab", "Delete Current Tab"), [this] {
        // The tab goes once the command has returned.
        QPointer<TTabItem> tab(ActiveTab());
        // The QPointer turns null if the tab is destroyed before the timer fires, and the context
        // object cancels the call if this object goes first.
        QTimer::singleShot(0, this, [this, tab] {
            if (tab)
                DeleteTab(tab);
        });
    });

    FRecentMenu = Named("bsiRecent", new QMenu(FExplorer));
    // Filled on each opening, so that the entries reflect which databases are connected at that
    // moment.
    connect(FRecentMenu, &QMenu::aboutToShow, this, [this] { FillRecentMenu(); });
    FRecentButton = Named("bbRecent", new QToolButton(FExplorer));
    FRecentButton->setText(Loc("sRecent", "Recent"));
    FRecentButton->setMenu(FRecentMenu);
    FRecentButton->setPopupMode(QToolButton::InstantPopup);
    FRecentButton->setToolButtonStyle(Qt::ToolButtonTextOnly);
    FExplorer->FToolBar->addSeparator();
    FExplorer->FToolBar->addWidget(FRecentButton);

    connect(FExplorer, &TfmDBExplorer::WindowListChanged, this, [this](int change) {
        // The window is registered and captioned once the notice has been handled.
        QTimer::singleShot(0, this, [this] { RecordOpenWindows(); });
        // Called directly, since RefillWindowList defers its own fill and merges repeated notices.
        RefillWindowList(change);
    });
}

TcxTreeList* TExplorerTabs::CreateTabTree(TNavBarGroup* group)
{
    TcxTreeList* main = FExplorer->MainTree();
    // AddTabItem appends the tab before it asks for the tree, so the first tab's tree is named
    // tlTab1, not tlTab0.
    auto* tree = new TcxTreeList(FNavBar, QStringLiteral("tlTab%1").arg(FTabs.size()));
    tree->CreateColumn(QString(), QStringLiteral("clName"));
    tree->SetShowHeader(false);
    tree->header()->setStretchLastSection(false);
    tree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    tree->SetDefaultRowHeight(main->DefaultRowHeight());
    tree->SetImages(main->Images());
    tree->SetMultiSelect(true);
    // Double-clicks are left to TabTreeDblClick, which may load or open something first and
    // toggles the expansion itself where that applies.
    tree->setExpandsOnDoubleClick(false);
    tree->setFont(main->font());
    tree->hide();
    // The tab is looked up from the sending tree on each event instead of being captured, so a
    // tree that belongs to no tab is ignored.
    tree->OnExpanding = [this](TcxTreeList* sender, TcxTreeListNode* node, bool& allow) {
        if (TTabItem* tab = FindTabByTree(sender))
            TabTreeExpanding(tab, node, allow);
    };
    tree->OnDblClick = [this](TcxTreeList* sender, const TcxTreeListHitTest& hit) {
        if (hit.Node && !hit.HitAtButton)
            TabTreeDblClick(sender, hit.Node);
    };
    tree->OnFocusedNodeChanged = [this](TcxTreeList* sender, TcxTreeListNode*, TcxTreeListNode*) {
        TabFocusedNodeChanged(sender);
    };
    tree->OnCustomDrawCell = [this](TcxTreeList* sender, QPainter*, TcxTreeListCustomDrawInfo& info) {
        DescribeNodeCell(TExplorerTree(sender), info, sender->palette(), sender->hasFocus());
        TfmDBExplorer::DrawObjectCell(sender, info);
    };
    tree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree, &QWidget::customContextMenuRequested, this, [this, tree](const QPoint& pos) {
        // The menu is chosen from the main tree's focus and selection, so these must follow the
        // tab before the facts are read.
        TabFocusedNodeChanged(tree);
        TcxTreeList* mainTree = FExplorer->MainTree();
        const TNodeFacts facts = GetNodeFacts(FExplorer->Tree(), mainTree->FocusedNode(), mainTree->Selections());
        TExplorerMenu menu = ContextMenuFor(facts, IsMultiSelectionHomogeneous(mainTree->Selections()), false);
        // A right-click in a tab still gets a menu when the rules choose none.
        if (menu == emNone)
            menu = emOperations;
        FExplorer->UpdateActions();
        FExplorer->ContextMenu(menu)->popup(tree->viewport()->mapToGlobal(pos));
    });
    tree->installEventFilter(this);
    group->SetControl(tree);
    return tree;
}

TTabItem* TExplorerTabs::AddTabItem(const QString& name, const TNodePath& path)
{
    auto* tab = new TTabItem;
    tab->Path = path;
    // The tab's address in hexadecimal makes the group name unique among the living tabs, even
    // when two tabs share a caption.
    TNavBarGroup* group = FNavBar->AddGroup(QStringLiteral("nbgTab%1").arg(reinterpret_cast<quintptr>(tab), 0, 16),
                                            name);
    // Tabs stand between the Databases group and the Window List.
    FNavBar->MoveGroup(group, FWindowsGroup->Index());
    // The tab shows the image of its root's kind, which is the last path element. An empty path
    // has no such element and gives -1.
    group->SetSmallImageIndex(path.isEmpty() ? -1 : path.last().Kind);
    tab->SetGroup(group);
    tab->SetName(name);
    FTabs.append(tab);
    tab->SetTreeList(CreateTabTree(group));
    return tab;
}

void TExplorerTabs::AddTabActions(QMenu* popup)
{
    popup->addSeparator();
    popup->addActions({aNewTab, aRenameTab, aDeleteTab});
    // The three actions are shared by the menus passed in here, so their state is worked out again
    // each time one of those menus opens.
    connect(popup, &QMenu::aboutToShow, this, [this] {
        const bool tab = ActiveTab() != nullptr;
        aRenameTab->setEnabled(tab);
        aDeleteTab->setEnabled(tab);
        aNewTab->setEnabled(ActiveTree()->FocusedNode() != nullptr && !FExplorer->Tree().WindowListActive);
    });
}

void TExplorerTabs::NewTabFromFocus()
{
    // The actions' enabled state is refreshed only when a menu opens, so the Window List is ruled
    // out here as well.
    if (TcxTreeList* tree = ActiveTree(); tree && tree != FWindowList->TreeList())
        NewTab(tree->FocusedNode());
}

// ---------------------------------------------------------------------------------------
// Switching

void TExplorerTabs::SetActiveTree(TcxTreeList* tree)
{
    if (!tree || tree == ActiveTree())
        return;
    // Stored before the notifications below, because TabFocusedNodeChanged ignores a tree that is
    // not the active one.
    FActiveTree = tree;
    if (FindTabByTree(tree))
        TabFocusedNodeChanged(tree);
    else
        FExplorer->FocusedNodeChanged();
}

void TExplorerTabs::NavBarActiveGroupChanged()
{
    // Setting the active group further down can raise this notice again, and the flag drops the
    // nested call. The scope guard clears the flag on the early return too.
    if (FSwitching)
        return;
    FSwitching = true;
    const auto done = qScopeGuard([this] { FSwitching = false; });
    TNavBarGroup* group = FNavBar->ActiveGroup();
    // ActiveTree() is still the tree being left. Taking the focus from its cell editor ends the
    // editing before the other tree takes over.
    if (QWidget* editor = ActiveTree() ? ActiveTree()->focusWidget() : nullptr; editor && ActiveTree()->IsEditing())
        editor->clearFocus();
    FExplorer->Tree().WindowListActive = group == FWindowsGroup;
    if (group == FWindowsGroup) {
        FillWindowList();
        SetActiveTree(FWindowList->TreeList());
        FExplorer->UpdateActions();
    } else if (TTabItem* tab = FindTabByGroup(group)) {
        ActivateTab(tab);
        SetActiveTree(tab->TreeList());
    } else if (group && group != FAllDB) {
        if (ExplorerDialogs().AskYesNo(
                Loc("sTabRootNodeNotFound", "Root node of the tab '%s' is not found. Delete the tab?")
                    .replace(QStringLiteral("%s"), group->Caption()))) {
            // The pane moves away from the group before the group is deleted. The notice this
            // raises is dropped by FSwitching, so the main tree has to be made active by hand.
            FNavBar->SetActiveGroup(FAllDB);
            FNavBar->DeleteGroup(group);
            SetActiveTree(FExplorer->MainTree());
            return;
        }
        SetActiveTree(FExplorer->MainTree());
    } else {
        SetActiveTree(FExplorer->MainTree());
        FExplorer->UpdateActions();
    }
    TcxTreeList* tree = ActiveTree();
    // The commands work on a focused node, so a tree that has none starts with its first.
    if (tree && tree->Count() > 0 && !tree->FocusedNode())
        tree->SetFocusedNode(tree->Items(0));
}

// ---------------------------------------------------------------------------------------
// Tab trees

void TExplorerTabs::TabTreeExpanding(TTabItem* tab, TcxTreeListNode* node, bool& allow)
{
    // A loaded node already has its children, so the expansion goes ahead and allow keeps its
    // value.
    if (!IsNodeUnloaded(node))
        return;
    TcxTreeListNode* main = GetMainTreeNode(node);
    // Loading happens in the main tree, and the tab receives copies of the result. Without a
    // main-tree node, or when the load fails, the expansion is refused.
    if (!main || !FExplorer->EnsureNodeLoaded(main)) {
        allow = false;
        return;
    }
    // The load may have rebuilt the tab: the node is found again by its captions.
    if (!FTabs.contains(tab))
        return;
    main = GetMainTreeNode(node);
    if (main) {
        tab->TreeList()->BeginUpdate();
        CopyNodeTree(tab->TreeList(), node, main);
        tab->TreeList()->EndUpdate();
    }
    // If the load brought no children, there is nothing to open and the expansion is refused.
    allow = node->Count() > 0;
}

void TExplorerTabs::TabTreeDblClick(TcxTreeList* tree, TcxTreeListNode* node)
{
    TTabItem* tab = FindTabByTree(tree);
    TExplorerObject* payload = NodePayload(node);
    if (!tab || !payload)
        return;
    if (payload->Kind == pkTabPlaceholder) {
        // The tab's branch is loaded in the main tree (its database connected first).
        TManagerDatabase* database = payload->Database;
        if (database && !database->GetConnected() && !FExplorer->ConnectDatabase(database, true, true))
            return;
        bool loading = false;
        FExplorer->Tree().NavigateToPath(tab->Path, true, loading,
                                         [this](TcxTreeListNode* n) { FExplorer->EnsureNodeLoaded(n); });
        // Navigation may reach the root without loading it, and the tab needs the root's children
        // to show its branch.
        if (TcxTreeListNode* root = FindTabRoot(tab); root && IsNodeUnloaded(root))
            FExplorer->EnsureNodeLoaded(root);
        ActivateTab(tab);
        return;
    }
    TcxTreeListNode* main = GetMainTreeNode(node);
    // A double-click on an unconnected database only tries to connect. After success the tab is
    // activated again; after failure or a cancelled connection it stays as it is.
    if (IsDatabaseNodeKind(NodeKind(node)) && payload->Database && !payload->Database->GetConnected()) {
        if (FExplorer->ConnectDatabase(payload->Database, true, true))
            ActivateTab(tab);
        return;
    }
    const int32_t cls = main ? FExplorer->Tree().GetNodeClass(main) : -1;
    if (main && (cls == 4 || cls == 6 || cls == 8)) {
        // The main tree's focus is moved to the counterpart first, then its own double-click
        // handling runs, so a tab node behaves like the main node it stands for.
        TabFocusedNodeChanged(tree);
        FExplorer->MainTreeDblClick(main);
        return;
    }
    // The remaining nodes toggle here because the tree's own expansion on double-click is switched
    // off in CreateTabTree.
    if (node->Count() > 0 || IsNodeUnloaded(node))
        node->setExpanded(!node->isExpanded());
}

void TExplorerTabs::TabFocusedNodeChanged(TcxTreeList* tree)
{
    if (tree != ActiveTree())
        return;
    // The explorer's commands and its assistant work on the main tree's focused node:
    // it follows the tab's.
    if (TcxTreeListNode* main = GetMainTreeNode(tree->FocusedNode())) {
        TcxTreeList* mainTree = FExplorer->MainTree();
        // Moving the main tree's focus clears the old selection first, so that commands do not
        // also act on nodes chosen earlier. If the focus is already there nothing moves, so the
        // explorer is told directly. A tab node without a counterpart leaves the main tree
        // untouched.
        if (mainTree->FocusedNode() != main) {
            mainTree->ClearSelection();
            mainTree->SetFocusedNode(main);
            main->SetSelected(true);
        } else {
            FExplorer->FocusedNodeChanged();
        }
    }
}

bool TExplorerTabs::eventFilter(QObject* watched, QEvent* event)
{
    auto* tree = qobject_cast<TcxTreeList*>(watched);
    if (!tree || event->type() != QEvent::KeyPress || !FindTabByTree(tree))
        return QObject::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    // Qt reports Enter on the numeric keypad with KeypadModifier. Masking to these three modifiers
    // lets that key pass the NoModifier test below.
    const Qt::KeyboardModifiers mods = key->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier);
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && mods == Qt::NoModifier && tree->FocusedNode()) {
        TabTreeDblClick(tree, tree->FocusedNode());
        return true;
    }
    if ((key->key() == Qt::Key_N || key->key() == Qt::Key_P) && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        // Ctrl+Shift+N passes true and Ctrl+Shift+P passes false, so the two keys cycle in
        // opposite directions.
        FNavBar->CycleGroups(key->key() == Qt::Key_N);
        return true;
    }
    if (key->key() == Qt::Key_F5 && mods == Qt::NoModifier) {
        // The refresh command works on the main tree's focused node, so that focus is matched to
        // the tab before the trigger.
        TabFocusedNodeChanged(tree);
        FExplorer->aRefresh->trigger();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// ---------------------------------------------------------------------------------------
// The Window List

void TExplorerTabs::ActivateWindowList()
{
    // Setting a group that is already active would bring no change notice, so the list is filled
    // directly. Otherwise NavBarActiveGroupChanged fills it after the switch.
    if (FNavBar->ActiveGroup() == FWindowsGroup)
        FillWindowList();
    else
        FNavBar->SetActiveGroup(FWindowsGroup);
}

void TExplorerTabs::RefillWindowList(int change)
{
    if (change != EXPLORER_WINDOW_REMOVED && change != EXPLORER_WINDOW_ADDED && change != 0x2400)
        return;
    // A hidden list needs no refill, since switching to it fills it anyway. While a fill is
    // pending further notices are dropped, so three in one turn cause one fill.
    if (FNavBar->ActiveGroup() != FWindowsGroup || FFillPending)
        return;
    // One fill after the notices of a turn: the window is in the manager's list by then.
    FFillPending = true;
    QTimer::singleShot(0, this, [this] {
        FFillPending = false;
        // Tested again because another group may have become active before the timer fired.
        if (FNavBar->ActiveGroup() == FWindowsGroup)
            FillWindowList();
    });
}

TcxTreeListNode* TExplorerTabs::AddWindowListNode(TcxTreeList* tree, TfmBaseChild* window, int image,
                                                  TcxTreeListNode* background)
{
    // Groups carry no mark of their own: a top node counts as one when it is neither the
    // background node nor a key in FWindowNodes.
    QSet<const TcxTreeListNode*> groups;
    for (int i = 0; i < tree->Count(); ++i)
        if (tree->Items(i) != background && !FWindowNodes.contains(tree->Items(i)))
            groups.insert(tree->Items(i));
    TWindowsManager* manager = WindowsManager();
    const QString caption = manager ? manager->GetWindowCaption(window, false) : window->GetWindowText();
    TcxTreeListNode* parent = nullptr;
    if (window->GetDatabase()) {
        const QString alias = QString::fromUtf8(window->GetDatabase()->GetAlias());
        for (const TcxTreeListNode* g : groups)
            if (g->Texts(0) == alias)
                parent = const_cast<TcxTreeListNode*>(g);
        // The first window of a database creates the group named after its alias, and later
        // windows find it by that caption.
        if (!parent) {
            TcxTreeListNode* before = SortedBefore(tree, nullptr, alias, true, groups, background);
            parent = InsertExplorerNode(tree, nullptr, before, alias, 0, std::make_unique<TExplorerObject>());
        }
    }
    // Inside a database group the siblings are windows, so the set is empty there. At the top
    // level the groups must be passed so that the window sorts behind them.
    TcxTreeListNode* before = SortedBefore(tree, parent, caption, false, parent ? QSet<const TcxTreeListNode*>() : groups,
                                           background);
    TcxTreeListNode* node = InsertExplorerNode(tree, parent, before, caption, image, std::make_unique<TExplorerObject>());
    // Without this entry, the next call would take a window node at the top level for a database
    // group.
    FWindowNodes.insert(node, window);
    if (parent)
        parent->SetExpanded(true);
    return node;
}

QWidget* TExplorerTabs::FocusedWindow() const
{
    TcxTreeListNode* node = FWindowList && FWindowList->TreeList() ? FWindowList->TreeList()->FocusedNode() : nullptr;
    // Null for a group or the background node, as well as when no node has the focus.
    return node ? FWindowNodes.value(node).data() : nullptr;
}

void TExplorerTabs::FillWindowList()
{
    TcxTreeList* tree = FWindowList->TreeList();
    TImageList* images = FExplorer->MainTree()->Images();
    tree->BeginUpdate();
    {
        // The inner block ends the update before the focus is set below, and does so on any way
        // out of the block.
        const auto unlock = qScopeGuard([tree] { tree->EndUpdate(); });
        tree->Clear();
        // The keys are node pointers, so the map must be emptied together with the tree. A stale
        // key could otherwise match a new node at the same address.
        FWindowNodes.clear();
        FTempList->Clear();
        // The order fixes the image numbers: database groups use 0 and the background node uses 1.
        // Window icons are added after these two, with the index that AddIcon returns.
        FTempList->Add(images ? images->Pixmap(0) : QPixmap());
        FTempList->Add(images ? images->Pixmap(215) : QPixmap());
        TcxTreeListNode* background = AddExplorerNode(
            tree, nullptr, Loc("sBackgroundProcesses", "Background Processes"), 1, std::make_unique<TExplorerObject>());
        if (TWindowsManager* manager = WindowsManager())
            for (int i = 0; i < manager->GetCount(); ++i) {
                TfmBaseChild* window = manager->GetWindow(i);
                if (!window)
                    continue;
                const int image = FTempList->AddIcon(WindowImageIcon(window));
                AddWindowListNode(tree, window, image, background);
            }
        background->Expand(true);
        for (int i = 0; i < tree->Count(); ++i)
            tree->Items(i)->Expand(true);
    }
    if (tree->Count() > 0) {
        // Each fill rebuilds the nodes, so the earlier focus is lost and returns to the first top
        // node, which the stored path then names.
        tree->SetFocusedNode(tree->Items(0));
        tree->Items(0)->SetSelected(true);
        FWindowList->Path = TNodePath{{tree->Items(0)->Texts(0), NodeKind(tree->Items(0))}};
    }
}

// ---------------------------------------------------------------------------------------
// Recent

void TExplorerTabs::RecordOpenWindows()
{
    TWindowsManager* manager = WindowsManager();
    if (!manager)
        return;
    // A destroyed window leaves a null QPointer behind. Dropping these entries keeps the list
    // limited to living windows.
    FRecorded.removeAll(QPointer<QObject>());
    for (int i = 0; i < manager->GetCount(); ++i) {
        TfmBaseChild* window = manager->GetWindow(i);
        // A window is recorded once while it lives. One that still lacks its database, name or
        // kind is not added to FRecorded, so a later notice tries it again.
        if (!window || FRecorded.contains(QPointer<QObject>(window)) || !window->GetDatabase() ||
            window->GetObjectName().isEmpty() || window->GetObjectKind() < 0)
            continue;
        FRecorded.append(window);
        FRecent.AddRecentEntry(QString::fromUtf8(window->GetDatabase()->GetAlias()), window->GetObjectName(),
                               GetObjectImageIndex(window->GetObjectKind()), RecentCount());
    }
}

bool TExplorerTabs::FillRecentMenu()
{
    // Clearing the menu also deletes the actions it owns, and with them the connections made by
    // the previous fill.
    FRecentMenu->clear();
    const QList<TManagerDatabase*> databases = FExplorer->RegisteredDatabases();
    auto find = [&databases](const QString& alias) -> TManagerDatabase* {
        for (TManagerDatabase* database : databases)
            if (QString::fromUtf8(database->GetAlias()) == alias)
                return database;
        return nullptr;
    };
    // The test answers false for an alias that is no longer registered as well as for a database
    // that is not connected.
    const QList<TRecentList::TEntry> shown = FRecent.TakeShown(RecentCount(), [&](const QString& alias) {
        TManagerDatabase* database = find(alias);
        return database && database->GetConnected();
    });
    TImageList* images = FExplorer->MainTree()->Images();
    for (int i = 0; i < shown.size(); ++i) {
        QAction* a = FRecentMenu->addAction(shown[i].Text);
        a->setObjectName(QStringLiteral("bbRecent%1").arg(i));
        if (images)
            a->setIcon(images->Icon(shown[i].Image));
        // The lambda runs after this method has returned and the local list is gone, so it holds
        // its own copy of the entry.
        const TRecentList::TEntry entry = shown[i];
        connect(a, &QAction::triggered, this, [this, entry] { OpenRecent(entry.Text, entry.Image); });
    }
    return !shown.isEmpty();
}

bool TExplorerTabs::OpenRecent(const QString& text, int32_t image)
{
    QString alias, caption;
    SplitRecentEntry(text, alias, caption);
    TManagerDatabase* database = nullptr;
    for (TManagerDatabase* registered : FExplorer->RegisteredDatabases())
        if (QString::fromUtf8(registered->GetAlias()) == alias)
            database = registered;
    if (!database)
        return false;
    // The recent entry stores an image number instead of a kind, so the number RecordOpenWindows
    // got from the kind is turned back into a kind here.
    std::unique_ptr<TExplorerObject> object =
        TExplorerObject::CreateNamed(database, caption, GetObjectKindByImageIndex(image));
    // The object is owned here and freed on return, so the editing call gets a borrowed pointer.
    // False also results when no object could be created.
    return object && FExplorer->EditExplorerObject(object.get());
}

} // namespace harlock
