#pragma once

// The database explorer window: the tree of registered hosts and databases with their
// object folders, the toolbar and search panel, the assistant panel, connecting in a
// worker behind a cancellable wait, disconnecting, registering and unregistering, and
// the relay of object changes to the other windows.

#include "explorer/ExplorerMirror.h"
#include "explorer/ExplorerTree.h"
#include "metamodel/core/MetaDatabases.h"
#include "shell/GlobalDm.h"
#include "widgets/navbar/NavBar.h"

#include <QHash>
#include <QPointer>
#include <QSet>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QKeyEvent;
class QLineEdit;
class QMenu;
class QSplitter;
class QTextBrowser;
class QToolBar;

namespace harlock {

class TcxTreeList;
class TcxTreeListNode;
class TBaseDDLFrame;
class TExplorerCommandTable;
class TExplorerDragDrop;
class TExplorerRenamer;
struct TcxTreeListCustomDrawInfo;
class TFormStorage;
class TManagerDatabase;
class TMetaItemsCollection;
class TMetaObject;
struct TNodeFacts;
class TRefreshableMetaCollection;
class TExplorerAssistant;
struct TDatabaseInfoFacts;
struct THostInfoFacts;
class TExplorerTabs;
class TIFHost;
class TIFDatabase;
class TMetaHost;

// The questions and boxes the explorer shows; tests replace them.
struct TExplorerDialogs {
    std::function<bool(const QString& text)> AskYesNo;
    std::function<void(const QString& text)> Information;
    std::function<void(const QString& text)> Error;
    // A warning answered Yes or No, with a check box whose state comes back in checked.
    std::function<bool(const QString& text, const QString& checkText, bool& checked)>
        WarnYesNoWithCheck;
};
TExplorerDialogs& ExplorerDialogs();

// The waiting frame of long work: a text, a Cancel button; SetText from posted progress.
class IExplorerWait {
public:
    virtual ~IExplorerWait() = default;
    virtual void SetText(const QString& text) = 0;
    // Set once the user pressed Cancel.
    std::function<void()> OnCancel;
};
// Shows the waiting frame over owner until the object goes.
std::unique_ptr<IExplorerWait> StartExplorerWait(QWidget* owner, const QString& text);
// The wait shown over owner becomes the owner's current one while it lasts (the newest of
// several); the wait given back stands for it.
std::unique_ptr<IExplorerWait> TrackExplorerWait(QWidget* owner, std::unique_ptr<IExplorerWait> wait);
// The owner's current wait, nullptr while none shows.
IExplorerWait* CurrentExplorerWait(const QWidget* owner);
// Makes the waiting frames instead of the built-in one when set.
using ExplorerWaitMaker =
    std::function<std::unique_ptr<IExplorerWait>(QWidget* owner, const QString& text)>;
ExplorerWaitMaker& ExplorerWaitFactory();
// What the connect worker runs to attach (the database's Connect when not set).
std::function<bool(TManagerDatabase* database)>& ExplorerConnector();

class EFIBError;

// Raised without a text: a registration change disconnected the database; the connect
// command connects it again.
class EErrorNeedReconnect : public Exception {
public:
    EErrorNeedReconnect() = default;
};

// One object change as the relay keeps it.
struct TObjectChange {
    QString Name;
    int32_t Group = -1;
    int32_t SubGroup = -1;
    QString SubName;
    QPointer<QObject> Sender;
    QPointer<TMetaDatabase> Database;
    QString PreviousName;
};

class TfmDBExplorer;

// An explorer command: an action of parent with the object name the localizer and the
// stored shortcuts use, run in receiver's context.
QAction* NewExplorerAction(QObject* parent, QObject* receiver, const char* name,
                           const QString& caption, std::function<void()> run);

// The explorer's face towards the databases it connected.
class TExplorerDatabaseListener : public IDatabaseConnectionListener {
public:
    explicit TExplorerDatabaseListener(TfmDBExplorer* explorer) : FExplorer(explorer) {}
    void DatabaseConnected(TMetaDatabase*) override {}
    // A disconnect that another window made: the node follows later.
    void DatabaseDisconnecting(TMetaDatabase* database) override;
    void DatabaseDestroying(TMetaDatabase*) override {}
    bool CanDisconnectDatabase(TMetaDatabase*) override { return true; }

private:
    TfmDBExplorer* FExplorer;
};

class TfmDBExplorer : public QWidget, public IExplorerWindow {
    Q_OBJECT
public:
    explicit TfmDBExplorer(QWidget* owner = nullptr);
    ~TfmDBExplorer() override;

    // ---- IExplorerWindow
    TMetaDatabase* SelectedDatabase() const override;
    int32_t SelectedNodeKind() const override;
    TMetaDatabase* FirstConnectedDatabase() const override;
    void PostRepositoryMessage(int wParam, QObject* object) override;
    QWidget* Widget() override { return this; }
    bool ConnectDatabase(TMetaDatabase* database, bool showErrors) override;
    bool DisconnectDatabase(TMetaDatabase* database) override;
    void RebuildDatabaseNode(TMetaDatabase* database, bool open) override;
    void DisconnectAll() override;
    // Drops the focused node's database on the server after asking, and unregisters it.
    void DropDatabase() override;
    QRect DefaultBounds(const QRect& mainWindow, const QRect& workArea) const override;
    void ShowToolbar(int index, bool visible) override;
    bool ToolbarVisible(int index) const override;
    QString SelectedHost() const override;
    // The main tree or the tree of the active tab.
    QWidget* GetActiveTree() const override;
    void ActivateWindowList() override;
    void RefillWindowList(int wParam) override;
    bool IsBusy() const override
    {
        return FRefreshing || !FBusy.isEmpty() || !FBusyHosts.isEmpty();
    }
    bool CancelWork() override;
    int AssistantHeight() const override;
    void SetAssistantHeight(int height) override;
    void SetScriptFolder(TMetaDatabase* database, const QString& folder) override;
    // The registered host whose display text (or, failing that, name) is host: its
    // databases with DisconnectWithHost on are disconnected, then the host.
    bool DisconnectHost(const QString& host) override;
    bool ConnectHost(const QString& name, const QString& port, int kind) override;
    void RebuildHostNode(const QString& host, bool flag) override;
    // The host's registration dialog; a new name, port or tunnel carries its node, its
    // databases' nodes and aliases and its tabs along.
    bool EditHostRegistrationAt(const QString& displayName, const TFoundOption& option) override;
    // The registration dialog of the database with that alias (or display text) at the
    // option; the tree and tabs follow a new alias or host.
    bool EditDatabaseRegistrationAt(const QString& displayName, const TFoundOption& option) override;
    void RegistrationChanged(TMetaDatabase* database, const QString& oldAlias,
                             const QString& oldHostText) override;
    void ResetToolbars() override;
    void AdaptAndShow(bool visible) override { setVisible(visible); }
    void RefreshActions() override { UpdateActions(); }
    void RefreshObjects(int32_t group, TMetaDatabase* database, bool hidePanel,
                        bool updateFavoriteCopies, bool reloadContents, bool force) override;
    bool OpenObjectByName(const QString& name, TMetaDatabase* database) override;
    void NewDatabase() override { CreateDatabase(); }
    bool CanCreateDatabase() const override { return CanCreateKind(0, -1); }

    // ---- Trees
    TcxTreeList* MainTree() const { return FMainTree; }
    // The navigation pane with the tabs, the Window List and the recent list.
    TExplorerTabs* Tabs() const { return FTabs; }
    TExplorerTree& Tree() { return FTree; }
    // The copies of the main tree's nodes in the tab trees.
    TExplorerMirror& Mirror() { return FMirror; }
    // Renaming nodes in place and what follows a rename.
    TExplorerRenamer& Renamer() { return *FRenamer; }
    // Drops of nodes and editor text on the trees.
    TExplorerDragDrop& DragDrop() { return *FDragDrop; }
    // The actions of the menus and the tool bar, the pop-up menus and the object commands.
    TExplorerCommandTable& Commands() { return *FCommands; }
    const TExplorerTree& Tree() const { return FTree; }
    QList<TManagerDatabase*> RegisteredDatabases() const;
    QList<TMetaHost*> RegisteredHosts() const;
    // A host node without children that no registered host keeps.
    bool IsEmptyHostNode(TcxTreeListNode* node) const;
    void RebuildTree();
    TExplorerTreeOptions TreeOptions() const;
    void SetHideDisconnected(bool value);
    bool HideDisconnected() const { return FOptions.HideDisconnected; }
    void SetShowHosts(bool value);
    void SelectNode(TcxTreeListNode* node);
    TManagerDatabase* FocusedDatabase() const;

    // ---- Favourite-object copies (ExplorerFavoriteCopies.cpp): copies of object nodes in a
    // database's Favorite Objects folder kept in step with the real objects.
    // Every copy below the database's Favorite Objects folder (through user folders) whose
    // kind has the kind group of kind and whose payload names the object.
    QList<TcxTreeListNode*> FindFavoriteCopies(TMetaDatabase* database, const QString& name, int32_t kind);
    // The opened copies of a connected database's object with sub-objects are expanded again
    // by the server kind and shown again in every tree.
    void RefreshFavoriteCopies(const TExplorerObject& payload);
    // A dropped object's copies leave every tree and the database's favourite objects are
    // stored; false when it had none.
    bool RemoveFavoriteCopies(TMetaDatabase* database, const QString& name, int32_t kind);
    // The real node a copy stands for: outside the favourite objects the node itself; inside,
    // the object in its kind's folder (a sub-object in its owner's sub-folder), nullptr when a
    // step finds nothing (or the folder is not loaded).
    TcxTreeListNode* ResolveFavoriteObject(TcxTreeListNode* node);
    // For a script copy in the favourite objects, the database's script node of that kind and
    // path; any other node (or a script no longer listed) answers itself.
    TcxTreeListNode* GetRealScriptNode(TcxTreeListNode* node);

    // ---- Registrations (ExplorerRegistration.cpp)
    TManagerDatabase* DatabaseByDisplayName(const QString& name) const;
    // The registration dialog (at the option when given); afterwards the tree follows, a
    // database the change disconnected connects again and a connected one reloads when asked.
    bool EditRegistration(TManagerDatabase* database, const TFoundOption* option);
    // After a registration's alias or host text changed: tabs take the new alias and host
    // text, the node its caption (below the new host's node, expansion kept), and the
    // database's tabs are filled again.
    void UpdateAfterRegistrationChange(TManagerDatabase* database, const QString& oldHostText,
                                       const QString& oldAlias);
    void UpdateTabsAlias(const QString& oldAlias, const QString& oldHostText, TManagerDatabase* database);
    void ReloadTabsOfDatabase(const QString& oldHostText, TManagerDatabase* database);
    // What a registration was before a change; false for one that was not there.
    using TOldRegistration =
        std::function<bool(TManagerDatabase* database, QString& oldAlias, QString& oldHostText)>;
    // A host's new name, port or tunnel: its node (found before the change) is recaptioned,
    // or joins a node that shows the new host already; host tabs and databases follow.
    void FollowHostRename(TIFHost* host, TcxTreeListNode* hostNode, const QString& oldCaption,
                          const TOldRegistration& oldRegistration);

    // ---- Connecting and loading
    // Connects in a worker behind the waiting frame, then fills the node. False when it
    // failed or was cancelled (the node is left as it was). A registration changed for a
    // failed folder read (EErrorNeedReconnect) connects again.
    bool ConnectDatabase(TManagerDatabase* database, bool restoreWindows, bool showErrors);
    // Connects now, or once the explorer's background read of the database has ended.
    void ConnectWhenFree(TManagerDatabase* database);
    // True while a connect or refresh of the database runs: its commands are disabled.
    bool IsDatabaseBusy(TMetaDatabase* database) const { return FBusy.contains(database); }
    // True while any explorer's worker reads the database's objects: the model's
    // collections are changing then, and nothing else may read or refresh them.
    static bool IsReadInBackground(TMetaDatabase* database);
    void RefreshDatabaseNode(TManagerDatabase* database, bool reloadExtras, bool force,
                             bool tellEditors);
    // Fills (or only marks) the folder of a group; nothing without a node.
    void RefreshKindFolder(int32_t group, TManagerDatabase* database, bool force, bool fill);
    // Loads the children of a node that claims some.
    bool EnsureNodeLoaded(TcxTreeListNode* node);
    // Runs a read of the database's model in a worker behind the waiting frame (the
    // database busy meanwhile); false after a cancel or a failure, which is shown.
    bool ReadInWorker(TManagerDatabase* database, const QString& waitText, const std::function<void()>& read);
    // Refills a loaded object node's sub-folders from the model; the node as found afterwards.
    TcxTreeListNode* RefillSubFolders(TcxTreeListNode* node, const QString& name, int32_t group, TMetaDatabase* database);
    // The folder kinds the options open after a connect (ExpandBranches).
    void DatabaseNodeLoaded(TManagerDatabase* database);
    // The Refresh command on the focused node.
    void RefreshFocused();
    // A folder of the database (its plural caption) could not be read: a missing privilege
    // is shown; another error offers the registration dialog, for another charset. Raises
    // EErrorNeedReconnect when that dialog disconnected the database for its changes.
    void HandleRefreshError(TManagerDatabase* database, const EFIBError& error, const QString& folderCaption);
    // The connect command of a node (the focused one when null): a database is connected
    // again as long as EErrorNeedReconnect comes back, a host is connected.
    bool ConnectSelected(TcxTreeListNode* node = nullptr);
    // Builds one folder's object nodes from its collection (name order, one batch).
    void LoadFolderObjects(TcxTreeListNode* folder, TRefreshableMetaCollection* collection,
                           int32_t kind, bool withSubFolders);

    // ---- Hosts
    // The registered host a host node stands for; nullptr for other nodes.
    TIFHost* NodeHost(const TcxTreeListNode* node) const;
    TcxTreeListNode* FindHostNode(TMetaHost* host) const;
    // The Users folder below the host's node, nullptr when none.
    TcxTreeListNode* FindHostFolderNode(TMetaHost* host) const;
    // Connects the host in a worker behind the waiting frame (Cancel returns at once and
    // undoes a late attachment), then builds its Users folder.
    bool ConnectHostObject(TIFHost* host);
    bool DisconnectHostObject(TIFHost* host);
    // Asks before a host's SSH tunnel replaces another connected host's; after Yes the
    // conflicting hosts are disconnected.
    bool CheckSSHConflicts(TIFHost* host);
    // Reads the host's users in a worker (when not read yet or when forced) and fills its
    // Users folder after the databases; false after a cancel or a failure.
    bool RefreshHostFolders(TIFHost* host, bool force);
    // True while a connect or users read of the host runs.
    bool IsHostBusy(const TMetaHost* host) const;
    // The host most recently connected here, nullptr when none.
    TIFHost* CurrentHost() const;
    // What the connect worker runs to attach a host (AttachPrepared when not set).
    std::function<void(TIFHost* host)> HostConnector;

    // ---- Unregistering
    void UnregisterDatabase(TManagerDatabase* database, bool ask);
    // While set, unregistering leaves saving the registrations to the caller.
    void SetBatchUnregister(bool value) { FBatchUnregister = value; }
    void UnregisterHostDatabases(const QString& host, const QString& port, int32_t tunnel,
                                 bool ask);
    void UnregisterFocusedDatabase();
    void UnregisterFocusedHost();
    void RemoveDatabaseFromExplorer(TManagerDatabase* database);
    // Runs for a database being unregistered, before it goes (DeleteDatabaseAliasLine unless
    // replaced).
    std::function<void(TManagerDatabase* database)> OnDatabaseUnregistered;
    // Runs the register wizard through the creator table and rebuilds the tree.
    void Register(bool database);
    void JumpToDatabase(int index);
    // The Quick Jump menu: every registered database, alias and file, marked when connected.
    void FillQuickJumpMenu(QMenu* menu);
    // The node of a database that was disconnected elsewhere loses its folders.
    void DatabaseDisconnectedElsewhere(TMetaDatabase* database);
    // Saves the registrations (and tells the other running copies).
    void SaveRepository();
    int RepositorySaveCount() const { return FSaveCount; }

    // ---- Object changes
    // An object an editor created or renamed gets its node in a loaded folder (the folder
    // rebuilt from its collection, the node selected); a renamed or dropped one loses its
    // node; a changed one has its caption read again. Nothing for a folder never loaded.
    void AddObjectNode(const QString& name, int32_t group, TMetaDatabase* database);
    void RemoveObjectNode(const QString& name, int32_t group, TMetaDatabase* database);
    void RefreshObjectNode(const QString& name, int32_t group, TMetaDatabase* database);
    // Selects the node of an editor's object where its folder is loaded; reads nothing.
    bool SyncSelection(const QString& name, int32_t group, TMetaDatabase* database);
    void NotifyObjectChanged(const QString& name, int32_t group, int32_t subGroup,
                             const QString& subName, QObject* sender, TMetaDatabase* database,
                             const QString& previousName);
    virtual void BroadcastObjectChanged(const QString& name, int32_t group, int32_t subGroup,
                                        const QString& subName, QObject* sender,
                                        TMetaDatabase* database, const QString& previousName);
    const TObjectChange& PendingChange() const { return FPending; }
    void ChangeTimerTimer();
    // Broadcasts the change goes through; the window manager when not set.
    std::function<void(const TObjectChange& change)> OnBroadcast;

    // ---- Layout
    void SaveLayout();
    void RestoreLayout();
    QString GetBarsKey() const;
    QString LastSelectedDB() const { return FLastSelectedDB; }
    QToolBar* SearchPanel() const { return FSearchBar; }
    QTextBrowser* Assistant() const { return FAssistant; }
    // The assistant's list and memo of an object node.
    TExplorerAssistant* AssistantView() const { return FAssistantView; }
    // The DDL text frame the assistant shows for an object node, else nullptr.
    TBaseDDLFrame* AssistantFrame() const { return FAssistantFrame; }
    QSplitter* Splitter() const { return FSplitter; }
    void ApplyAssistantHeight(int height);

    // ---- Commands
    QAction* aConnectToDb = nullptr;
    QAction* aDisconnectFromDB = nullptr;
    QAction* aRefresh = nullptr;
    QAction* aRegisterDB = nullptr;
    QAction* aRegisterHost = nullptr;
    QAction* aUnregisterDb = nullptr;
    QAction* aUnregisterHost = nullptr;
    QAction* aHideDisconnected = nullptr;
    QAction* aShowHosts = nullptr;
    QAction* aSortByAlias = nullptr;
    QAction* aSearchNext = nullptr;
    QAction* aSearchPrev = nullptr;
    // Check buttons of the search panel over the options SearchByCategory and SearchStartWith.
    QAction* bbSearchByCategory = nullptr;
    QAction* bbSearchStartWith = nullptr;
    // Stores and shows a changed search text and searches from the focused node on.
    void SetSearchText(const QString& text);
    QString SearchText() const { return FSearchText; }
    // Searches the main tree from the focused node and focuses the match; nullptr when none.
    TcxTreeListNode* SearchNode(TSearchDirection direction);
    TSearchOptions SearchOptions() const;
    // While a search's match is focused, the cell of the focused node shows the first
    // occurrence of the search text (compared upper-cased) inverted.
    void DrawSearchHighlight(const TcxTreeList* tree, TcxTreeListCustomDrawInfo& info) const;
    void UpdateActions();
    // Colours of a node: service objects greyed, erroneous objects and system objects in
    // the options' colours.
    static void DrawObjectCell(TcxTreeList* tree, TcxTreeListCustomDrawInfo& info);

    // ---- Object commands
    // Opens the object of a node by its kind; false when the object is gone.
    bool EditExplorerObject(TExplorerObject* object);
    // The object's database answers a request on its attachment.
    bool CanEditObject(TExplorerObject* object);
    bool IsAlive(TMetaDatabase* database);
    // Replaces the live request (tests).
    std::function<bool(TMetaDatabase* database)> LiveCheck;
    // An opener for the node kind is installed.
    bool CanOpenNodeKind(int32_t kind) const;
    bool CanCreateKind(int32_t kind, int32_t parentKind) const;
    // A double click or Enter on an object node: opens it, or removes a node whose object
    // was dropped and says so.
    void OpenNodeObject(TcxTreeListNode* node);
    void NewObject(TMetaDatabase* database, int32_t kind, int32_t subKind,
                   const QString& parentName, int32_t parentKind);
    // The New Object command at the focused node.
    void NewObjectAtFocus();
    void CreateDatabase();
    void ShowObjectProperties(TExplorerObject* object);
    void EditFocused();
    void DropFocused();
    // The duplicate wizard on the focused object.
    void DuplicateFocused();

    // ---- Tasks
    // Fills the Tasks sub-menu for the focused node.
    void FillTasksMenu(QMenu* menu);
    void RunTaskAction(const QString& action);
    QMenu* AddTasksMenu(QMenu* popup);

    // ---- Dropping
    // Drops the objects of the nodes (all of one database, else nothing); the number
    // dropped. With the compile executor the objects leave the model marked as dropped and
    // the database applies the drops together through it: a rollback there or a failure
    // leaves the tree as it was and reads the touched collections again. Without it each
    // drop runs on the attachment in turn and the first failure is shown and stops. The
    // nodes of dropped objects go (a table's or view's triggers with it).
    int DropObjects(const QList<TcxTreeListNode*>& nodes);
    int DropObjectsThroughModel(const QList<TcxTreeListNode*>& nodes);
    int DropObjectsDirectly(const QList<TcxTreeListNode*>& nodes);
    bool CanDropFocused(const TNodeFacts& facts) const;
    // Selects the node of a named object of the database (the current one without), loading
    // its folder; false when the explorer shows no such object.
    bool LocateObject(const QString& name, TMetaDatabase* database);

    // ---- Interaction
    QString TypeAheadText() const { return FTypeAhead; }
    QLineEdit* SearchEdit() const { return FSearchEdit; }
    // The menu a node gets (built on first use).
    QMenu* ContextMenu(int menu);
    // The menu after its opening rules ran for the focused node; nullptr without the table.
    QMenu* PreparedContextMenu(int menu);
    QAction* aEditObject = nullptr;
    QAction* aDropObject = nullptr;
    QAction* aDuplicateObject = nullptr;
    // Rename Object... (Ctrl+R): asks for the name, then renames as an edit in place does.
    QAction* aRenameObject = nullptr;
    QAction* aNewObject = nullptr;
    QAction* aObjProps = nullptr;
    QAction* aRegisterDBManager = nullptr;
    QAction* aDeleteObject = nullptr;
    QAction* aAddObject = nullptr;
    QAction* aDeleteFavorite = nullptr;
    QAction* aNewSubFolder = nullptr;
    QAction* aNewRootFolder = nullptr;
    QAction* aCreateFavorite = nullptr;
    QAction* aEditFavorite = nullptr;
    QAction* aOpenFavInNewSqlEditor = nullptr;
    QAction* aQuickJump = nullptr;
    QAction* bbCreateObject = nullptr;
    int32_t CreateKind() const { return FCreateKind; }
    // The hint text of a node: a database's name, a favourite query's text.
    QString GetNodeInfoText(TcxTreeListNode* node) const;
    // The name prompt of Rename Object: the kind caption and the focused node's caption;
    // the answer upper-cased for a database that capitalizes names. False on Cancel.
    bool AskNewObjectName(const QString& kindCaption, QString& name);
    void RenameFocused();
    // Answers the name prompt instead of the input box (tests).
    std::function<bool(const QString& prompt, QString& name)> AskObjectName;
    // The node whose hint shows (nullptr when none); its timer hides it.
    TcxTreeListNode* HintNode() const { return FHintNode; }
    const QTimer& HintTimer() const { return FHintTimer; }
    // Brings the assistant up to date after a focus or object change.
    QTimer& ChangeTimer() { return FChangeTimer; }
    void ShowNodeHint(TcxTreeListNode* node);
    void HideNodeHint();
    // Drags the node's data (the payload's QObject*) to the SQL text frames.
    void StartNodeDrag(TcxTreeListNode* node);
    // The navigation pane whose groups Ctrl+Shift+N and Ctrl+Shift+P step through.
    void SetNavigationPane(TNavBar* pane) { FNavigationPane = pane; }

    // ---- Scripts (ExplorerScripts.cpp)
    // The database's scripts root folder path of the kind's group, ending with "/"; without
    // the folder a local script's is the registration's script directory, others "".
    QString GetScriptFolderPath(TMetaDatabase* database, int32_t kind) const;
    // Points a script-folder node at a directory and fills it from there (local scripts for
    // kind 375, else shared); false for an empty path or a directory that does not exist.
    bool SetScriptFolder(TcxTreeListNode* node, const QString& path, int32_t kind);
    // The node New Script works at for an entry (0 the button, 1 Local, 2 Shared Script).
    TcxTreeListNode* ScriptCommandNode(int entry) const;
    // New Script and New Script Folder at a node; the new path ("" when cancelled).
    QString CreateScriptAt(TcxTreeListNode* node);
    QString CreateScriptFolderAt(TcxTreeListNode* node);
    // False when a window of the script keeps unsaved changes.
    bool DeleteScriptFile(TcxTreeListNode* node, bool removeNode);
    bool DeleteScriptFolder(TcxTreeListNode* node, bool removeNode, bool ask);
    // Removes the favourite-object copies of the scripts below a folder node.
    void RemoveScriptCopies(TcxTreeListNode* node);
    // Drop Script: the selected scripts (or the focused one) after one question.
    void DropScriptsAtFocus();
    QAction* aCreateScript = nullptr;
    QAction* aCreateLocalScript = nullptr;
    QAction* aCreateSharedScript = nullptr;
    QAction* aNewScriptFolder = nullptr;
    QAction* aDropScript = nullptr;
    QAction* aDropScriptFolder = nullptr;

    // ---- Services other windows call
    // The focused node of the active tree, its payload, the payload's database and name (for
    // a script its path; empty without a payload).
    TcxTreeListNode* GetFocusedNode() const;
    TExplorerObject* GetFocusedExplorerObject() const;
    TManagerDatabase* GetFocusedObjectDatabase() const;
    QString GetFocusedItemName() const;
    // The selected database, else the global current one.
    TMetaDatabase* GetCurrentDatabase() const;
    // Reads a node kind's folder again in every connected database, in registration order;
    // onlyStale reloads only collections never fully read.
    void RefreshKindInAllDatabases(int32_t kind, bool onlyStale);
    // Reloads every connected database's node (its favourite objects stay).
    void ReloadConnectedDatabases();
    // Reloads a database's favourite queries (group 111) or local scripts (170); false for
    // other groups.
    bool RefreshExtraFolder(int32_t group, TManagerDatabase* database);
    // The folder of the kind's group of the database (below ownerName's object), or its child
    // whose payload has that name; nullptr when none.
    TcxTreeListNode* FindChildObjectNode(TMetaDatabase* database, int32_t kind, const QString& ownerName,
                                         const QString& name) const;
    // False only for a node that claims children it does not have yet.
    static bool IsNodeLoaded(const TcxTreeListNode* node);
    void LoadNodeIfNeeded(TcxTreeListNode* node);
    // The database's node shows the connected kind.
    bool IsDatabaseShownConnected(TMetaDatabase* database) const;
    void UpdateAllWindowMenus();
    void InvalidateActiveTree();
    // Only while a waiting frame shows: "Loading TEXT..." for a count below 0, else
    // "Loading TEXT... (COUNT)".
    void ShowLoadingMessage(const QString& text, int count);

signals:
    // The registrations changed: child windows refill their database lists.
    void DatabaseListChanged();
    // The window manager's notice: a window came, went or changed (its wParam).
    void WindowListChanged(int change);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    friend class TExplorerTabs;
    friend class TExplorerAssistant;
    // One connect; raises EErrorNeedReconnect after a registration change.
    bool ConnectDatabaseOnce(TManagerDatabase* database, bool restoreWindows, bool showErrors);
    void BuildWindow();
    // The expansion a rebuilt tree starts with.
    void ApplyRebuiltExpansion();
    // The navigation pane and the assistant's list (ExplorerNavPane.cpp).
    void BuildNavigationPane();
    void LoadStoredTabs();
    void FreeNavigationPane();
    void BuildAssistantView();
    bool ShowAssistantView(TcxTreeListNode* node);
    void HideAssistantView();
    // The tabs follow a rebuilt main-tree node (every tab for nullptr), a database's
    // refresh or disconnect, a node about to go, a database leaving the explorer.
    void TabsFollowNode(TcxTreeListNode* node);
    void TabsFollowDatabase(TMetaDatabase* database);
    void TabsNodeDeleting(TcxTreeListNode* node);
    void TabsDatabaseRemoved(TMetaDatabase* database);
    void BuildObjectActions();
    void BuildScriptActions();
    void UpdateScriptActions();
    void RemoveScriptFavoriteCopies(TMetaDatabase* database, const QString& path);
    // Runs a command; its failure goes to the error box.
    void RunScriptCommand(const std::function<void()>& command);
    void UpdateObjectActions();
    void MainTreeSelectionChanged();
    bool MainTreeKeyDown(QKeyEvent* event);
    void MainTreeContextPopup(const QPoint& viewportPos);
    void WatchDatabases();
    void MainTreeExpanding(TcxTreeListNode* node, bool& allow);
    void MainTreeDblClick(TcxTreeListNode* node);
    void PendingConnectTimer();
    void FocusedNodeChanged();
    void RefreshTimer();
    void RefreshSQLAssistant();
    bool ShowObjectFrame(TcxTreeListNode* node);
    // Reads the node's object again in a worker; the assistant's text follows when it is back.
    void RefreshAssistantObject(TcxTreeListNode* node);
    // The node goes, an information box says its object is unavailable and the object's
    // window closes.
    void ReportObjectUnavailable(TcxTreeListNode* node);
    void FreeObjectFrame();
    void AddSubFolders(TcxTreeListNode* objectNode, QObject* item);
    TcxTreeListNode* CreateObjectFolderNode(TManagerDatabase* database, int32_t group);
    // The database node's folders in the order of the database's node kinds.
    void SortDatabaseFolders(TcxTreeListNode* databaseNode, TManagerDatabase* database);
    // Removes the folder of a hidden extra kind (reports, scripts, favourites).
    void RemoveHiddenExtraFolder(TcxTreeListNode* databaseNode, int32_t kind);

    TcxTreeList* FMainTree = nullptr;
    TExplorerTree FTree{nullptr};
    TExplorerMirror FMirror;
    // Children of the window, made by their own units.
    TExplorerRenamer* FRenamer = nullptr;
    TExplorerDragDrop* FDragDrop = nullptr;
    TExplorerCommandTable* FCommands = nullptr;
    TExplorerTreeOptions FOptions;
    QToolBar* FToolBar = nullptr;
    QToolBar* FSearchBar = nullptr;
    QLineEdit* FSearchEdit = nullptr;
    QSplitter* FSplitter = nullptr;
    QTextBrowser* FAssistant = nullptr;
    // Holds the text browser and, for an object node, the DDL text frame in its place.
    QWidget* FAssistantPane = nullptr;
    TBaseDDLFrame* FAssistantFrame = nullptr;
    TExplorerAssistant* FAssistantView = nullptr;
    QTimer FRefresh;
    QTimer FChangeTimer;
    QTimer FPendingConnectTimer;
    QPointer<TManagerDatabase> FPendingConnect;
    TObjectChange FPending;
    QSet<TMetaDatabase*> FBusy;
    QSet<QObject*> FWatched;
    TExplorerDatabaseListener FListener{this};
    bool FDisconnecting = false;
    bool FRefreshing = false;
    // A read of the refresh under way was cancelled: the refresh reads no other kind.
    bool FRefreshCancelled = false;
    // The plural caption of the folder RefreshKindFolder reads, for the reconnect offer.
    QString FLoadingCaption;
    bool FBatchUnregister = false;
    bool FDestroying = false;
    mutable QPointer<TMetaDatabase> FFirstConnected;
    QPointer<TIFHost> FCurrentHost;
    QSet<const QObject*> FBusyHosts;
    QString FLastSelectedDB;
    int FAssistantHeight = 0;
    int FSaveCount = 0;
    QString FTypeAhead;
    QString FSearchText;
    // Set by a search, cleared by a focus change the search did not make.
    bool FSearchHighlight = false;
    bool FSearchNavigating = false;
    bool FMissingOpener = false;
    bool FSelecting = false;
    int FLastSelectionCount = 0;
    int32_t FCreateKind = 0;
    TcxTreeListNode* FHintNode = nullptr;
    QTimer FHintTimer;
    QPoint FDragStart{-1, -1};
    QPointer<TNavBar> FNavigationPane;
    TExplorerTabs* FTabs = nullptr;
};

// The base's name; this class stands for it.
using TfmBaseDBExplorer = TfmDBExplorer;

// The kind of a node's object: its payload's, else (payloads of light entries carry -1)
// the node's own kind.
int32_t NodeObjectKind(const TcxTreeListNode* node);
// A copy of the node's payload with that kind.
std::unique_ptr<TExplorerObject> CopyNodeObject(const TcxTreeListNode* node);

// The caption of a task action ("Recompute Index").
QString TaskActionCaption(const QString& action);
// The action's work can be done here: its tool's creator is installed, or for a model
// change the compile executor that applies it.
bool CanRunTaskAction(const QString& action, int32_t kind = -1);

// The statements of a drop text, split at the semicolons outside quotes.
QStringList SplitDropStatements(const QString& text);
// The model object of a node's payload (nullptr when its database has none). Off the
// application's thread the kind's names are read first when due; on it only what the
// model holds is looked up, so a focus change never waits on the server.
TMetaObject* FindExplorerMetaObject(TExplorerObject* object);
// The same for a user's command on the application's thread: a names read that is due
// runs in a worker behind the waiting panel with Cancel over waitOn (the caller holds no
// model lock). The read's error is raised; nullptr with *cancelled set on Cancel.
TMetaObject* ReadExplorerMetaObject(QWidget* waitOn, TExplorerObject* object, bool* cancelled = nullptr);
// The model's drop text of the object ("" when it has none).
QString ExplorerDropText(TExplorerObject* object);
// The statement kinds the insert dialog offers for the object (bit n: kind n).
uint32_t ExplorerAllowedActions(TExplorerObject* payload);
// The create (8), alter (9) or drop (10) text of the object.
QString ExplorerObjectText(TExplorerObject* payload, int32_t type);
// The explorer's answers to the SQL text frames: object descriptions and texts, locating
// objects, the metadata search window; app/ installs them at start-up.
void InstallExplorerTextHooks();
void RemoveExplorerTextHooks();

// The renamer and the drop handler of an explorer window (its children), attached to a tree.
TExplorerRenamer* CreateExplorerRenamer(TfmDBExplorer* explorer, TcxTreeList* tree);
TExplorerDragDrop* CreateExplorerDragDrop(TfmDBExplorer* explorer, TcxTreeList* tree);
// The command table of an explorer window (its child).
TExplorerCommandTable* CreateExplorerCommandTable(TfmDBExplorer* explorer);
// Fills a database's Favorite Queries folder from the favourites stores.
void LoadExplorerFavorites(TcxTreeListNode* folder, TMetaDatabase* database);
// Rebuilds a database's Favorite Objects folder from its registry key.
void LoadFavoriteObjects(TMetaDatabase* database, TcxTreeListNode* folder);

// The facts of a database's and a host's information texts, from what the model holds (a host
// that is not identified shows only its name and library).
TDatabaseInfoFacts DatabaseInfoFacts(TIFDatabase* database);
THostInfoFacts HostInfoFacts(TIFHost* host);

// Registers the "ExplorerWindow" creator.
void InstallExplorerCreators();

} // namespace harlock
