/*
 * Runs the database explorer: a tree of registered hosts and databases with their object folders,
 * a search bar and an assistant pane. Slow reads go through RunExplorerWork, which works in a
 * thread under the model lock while this thread runs an event loop behind a waiting frame. FBusy
 * marks the databases being read, and connecting, loading and disconnecting stop or wait when they
 * meet it. A connected database gets its folders from RefreshKindFolder, which fills them through
 * LoadFolderObjects. Focus and data changes restart FChangeTimer, which then refreshes the
 * assistant. Nodes and objects can vanish during a wait, hence the guarded pointers and repeated
 * lookups.
 */
#include "explorer/DBExplorerF.h"
#include "explorer/AssistantReader.h"
#include "explorer/ExplorerRules.h"
#include "explorer/ExplorerWork.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/TolvCommonFunx.h"
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBServerHelpers.h"
#include "ibmodel/IBTriggers.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ModelUse.h"
#include "metamodel/core/RefreshableCollection.h"
#include "platform/DeferredDeleteHold.h"
#include "platform/Messages.h"
#include "platform/Quit.h"
#include "platform/Registry.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibErrors.h"
#include "metamodel/servers/TolvServerIdent.h"
#include "servers/AliasesFile.h"
#include "servers/IFObjectPaths.h"
#include "servers/IFServer.h"
#include "servers/IFServerHelpers.h"
#include "settings/IBOptions.h"
#include "shell/BaseChildF.h"
#include "shell/BaseMainF.h"
#include "shell/ChildWindowOptions.h"
#include "shell/CommonFunx.h"
#include "shell/ImagesDm.h"
#include "shell/dialogs/BgAnimate.h"
#include "shell/dialogs/WaitingFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/frames/ObjectKindImages.h"
#include "sqleditor/BaseDDLFm.h"
#include "sqleditor/ExplorerObjectHooks.h"
#include "widgets/core/Controls.h"
#include "widgets/core/FormStorage.h"
#include "widgets/core/ImageLists.h"
#include "widgets/treelist/TreeList.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QDir>
#include <QRegularExpression>
#include <QEventLoop>
#include <QHeaderView>
#include <QSignalBlocker>
#include <QScopeGuard>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QSplitter>
#include <QTextBrowser>
#include <QThread>
#include <QToolBar>
#include <QVBoxLayout>

#include <atomic>
#include <exception>

namespace harlock {

namespace {

// Used both when the splitter is first sized and when the assistant asks for more height.
constexpr int kMinTreeHeight = 150;

TIBDBExplorerOptions* ExplorerOptions()
{
    return AppDBExplorerOptions();
}

// Puts the parts in place of the %s and %d marks from left to right, both as plain text. "Loading
// %s... (%d / %d)" with Tables, 10 and 40 gives "Loading Tables... (10 / 40)". Parts left over are
// dropped, marks left over stay.
QString SPrintf(QString text, const QStringList& parts)
{
    for (const QString& part : parts) {
        const qsizetype at = text.indexOf(QRegularExpression(QStringLiteral("%[sd]")));
        if (at < 0)
            break;
        text.replace(at, 2, part);
    }
    return text;
}

QString AliasOf(TMetaDatabase* database)
{
    return database ? QString::fromUtf8(database->GetAlias()) : QString();
}

} // namespace

// ---------------------------------------------------------------------------------------
// Dialogs and the waiting frame

TExplorerDialogs& ExplorerDialogs()
{
    // Made on first use and returned by reference, so single message functions can be replaced by
    // assigning to its members.
    static TExplorerDialogs dialogs{
        [](const QString& text) { return ConfirmMessage(text); },
        [](const QString& text) { InformationMessage(text); },
        [](const QString& text) { ErrorMessage(text); },
        [](const QString& text, const QString& checkText, bool& checked) {
            return ShowMessageDialogWithCheck(text, mtWarning, MsgButton(mbYes) | MsgButton(mbNo),
                                              0, checkText, checked) == mrYes;
        },
    };
    return dialogs;
}

namespace {

// The warning before working with the connection character set NONE on a database whose
// own character set is another; false when the user answered No.
bool ConfirmNoneCharset(TIFDatabase* database)
{
    // Asks just when the answer can matter: the warning is on, the database is connected with a
    // password and character set NONE, and its own set is known and another. With a default of
    // UTF8 the question comes; with an empty default or NONE it does not.
    TIBConfirmations* confirmations = AppConfirmations();
    if (!confirmations || !confirmations->NONECharsetWarning || !database->GetConnected())
        return true;
    const QString defaultCharset = database->DefaultCharset().trimmed();
    if (database->GetCharSet().trimmed().toUpper() != "NONE" || database->GetPassword().isEmpty() ||
        defaultCharset.isEmpty() || defaultCharset.compare(QLatin1String("NONE"), Qt::CaseInsensitive) == 0)
        return true;
    const QString text = Loc("sNONECharsetWarning",
                             "You try connecting to database with connection character set NONE.\r\n"
                             "It may corrupt data or metadata of the database\r\nDo you want to continue?");
    bool doNotShow = false;
    // Without a dialog function the answer counts as yes.
    const bool yes = !ExplorerDialogs().WarnYesNoWithCheck ||
                     ExplorerDialogs().WarnYesNoWithCheck(
                         text, Loc("sDoNotShowDlg", "Do not show this dialog again"), doNotShow);
    // The tick is kept even when the answer was No, so the question stays away either way.
    if (doNotShow)
        confirmations->NONECharsetWarning = false;
    return yes;
}

// A server error of a folder read that the reconnect offer handles (a lost connection
// goes to the lost-connection handling instead).
const EFIBError* RefreshServerError(const std::exception& error, TManagerDatabase* database)
{
    // The pointer returned is the caught exception itself, so it is valid only inside the handler.
    // Null sends the caller on to its ordinary error message; turning off RefreshWarning leads
    // there too.
    const auto* fib = dynamic_cast<const EFIBError*>(&error);
    auto* db = qobject_cast<TIFDatabase*>(database);
    TIBConfirmations* confirmations = AppConfirmations();
    if (!fib || !db || !db->GetConnected() || db->IsConnectionLost() || !confirmations ||
        !confirmations->RefreshWarning)
        return nullptr;
    return fib;
}

// A read that ended on a lost connection (or quietly): the lost-connection handling asks
// the user, so no error box comes first.
bool EndedByLostConnection(const std::exception& error, TManagerDatabase* database)
{
    if (dynamic_cast<const EQuietException*>(&error))
        return true;
    auto* db = qobject_cast<TIFDatabase*>(database);
    return db && db->IsConnectionLost();
}

// The shell's waiting frame laid over the explorer, with Cancel.
class TFrameWait : public IExplorerWait {
public:
    // The frame is held by a guarded pointer because its owner may destroy it first. The cancel
    // handler looks up OnCancel at the moment of the click, so it can be set after the frame is
    // shown.
    TFrameWait(QWidget* owner, const QString& text) : FFrame(new TWaitingFrame(owner))
    {
        FFrame->setObjectName(QStringLiteral("frmWaiting"));
        FFrame->SetCancelVisible(true);
        FFrame->OnCancel = [this](TWaitingFrame*) {
            if (OnCancel)
                OnCancel();
        };
        FFrame->ShowWaiting(text);
    }
    ~TFrameWait() override
    {
        if (FFrame) {
            // The handler captures this object, so it is removed before the frame is hidden and
            // deleted.
            FFrame->OnCancel = nullptr;
            FFrame->HideWaiting();
            delete FFrame;
        }
    }
    void SetText(const QString& text) override
    {
        if (FFrame)
            FFrame->MessageLabel()->setText(text);
    }

private:
    QPointer<TWaitingFrame> FFrame;
};

} // namespace

// Empty by default. A maker put in here replaces the built-in frame in StartExplorerWait.
ExplorerWaitMaker& ExplorerWaitFactory()
{
    static ExplorerWaitMaker factory;
    return factory;
}

// When set, it is called in place of the database's own Connect. The call comes from the worker
// thread, so it must not touch widgets.
std::function<bool(TManagerDatabase* database)>& ExplorerConnector()
{
    static std::function<bool(TManagerDatabase * database)> connector;
    return connector;
}

std::unique_ptr<IExplorerWait> StartExplorerWait(QWidget* owner, const QString& text)
{
    std::unique_ptr<IExplorerWait> wait = ExplorerWaitFactory() ? ExplorerWaitFactory()(owner, text)
                                                                 : std::make_unique<TFrameWait>(owner, text);
    return wait ? TrackExplorerWait(owner, std::move(wait)) : nullptr;
}

// ---------------------------------------------------------------------------------------
// Creation

namespace {
QList<TfmDBExplorer*>& Explorers()
{
    // The constructor enters each explorer here and the destructor takes it out, which lets
    // IsReadInBackground ask the living ones.
    static QList<TfmDBExplorer*> explorers;
    return explorers;
}
} // namespace

bool TfmDBExplorer::IsReadInBackground(TMetaDatabase* database)
{
    return database && std::any_of(Explorers().begin(), Explorers().end(),
                                   [database](const TfmDBExplorer* e) { return e->IsDatabaseBusy(database); });
}

QAction* NewExplorerAction(QObject* parent, QObject* receiver, const char* name,
                           const QString& caption, std::function<void()> run)
{
    auto* a = Named(name, new QAction(caption, parent));
    // The receiver is the connection's context: once it is destroyed the action no longer runs the
    // function.
    QObject::connect(a, &QAction::triggered, receiver, std::move(run));
    return a;
}

TfmDBExplorer::TfmDBExplorer(QWidget* owner) : QWidget(owner)
{
    // The order matters: the widgets come before the timers and options that act on them, the
    // stored layout before the tree, and the tree before the node of the last selected database is
    // looked up.
    Explorers().append(this);
    setObjectName(QStringLiteral("fmDBExplorer"));
    setWindowTitle(Loc("sDBExplorer", "Database Explorer"));
    OnDatabaseUnregistered = [](TManagerDatabase* database) { DeleteDatabaseAliasLine(database); };
    BuildWindow();
    FRefresh.setSingleShot(true);
    // Single-shot, and restarted by NotifyObjectChanged, so a burst of notices ends in one
    // broadcast 100 ms after the last of them.
    FRefresh.setInterval(100);
    connect(&FRefresh, &QTimer::timeout, this, &TfmDBExplorer::RefreshTimer);
    // Repeats until PendingConnectTimer stops it, since one tick may still find the database busy.
    FPendingConnectTimer.setInterval(50);
    connect(&FPendingConnectTimer, &QTimer::timeout, this, &TfmDBExplorer::PendingConnectTimer);
    FChangeTimer.setSingleShot(true);
    // Restarted on each focus change, so walking quickly through the tree refreshes the assistant
    // once, 300 ms after the last step.
    FChangeTimer.setInterval(300);
    connect(&FChangeTimer, &QTimer::timeout, this, &TfmDBExplorer::ChangeTimerTimer);
    if (TIBDBExplorerOptions* options = ExplorerOptions()) {
        FOptions.ShowHosts = options->ShowHosts;
        FOptions.SortByAliases = options->SortByAliases;
    }
    aShowHosts->setChecked(FOptions.ShowHosts);
    aSortByAlias->setChecked(FOptions.SortByAliases);
    // Also reads FLastSelectedDB, which the search below needs.
    RestoreLayout();
    RebuildTree();
    LoadStoredTabs();
    // Databases are compared by alias. The loop does not stop at the first match, so of two with
    // the same alias the later one ends up focused.
    if (!FLastSelectedDB.isEmpty())
        for (TManagerDatabase* database : RegisteredDatabases())
            if (AliasOf(database) == FLastSelectedDB)
                SelectNode(FTree.FindDatabaseNode(database));
    UpdateActions();
    SetExplorerWindow(this);
}

TfmDBExplorer::~TfmDBExplorer()
{
    Explorers().removeAll(this);
    // Handlers that still run, such as the change timer's, test this flag and do nothing.
    FDestroying = true;
    FRefresh.stop();
    FChangeTimer.stop();
    // The listener is a member of this window, so no database may keep a pointer to it.
    for (TManagerDatabase* database : RegisteredDatabases())
        database->RemoveListener(&FListener);
    // An exception must not leave the destructor. The alias is taken while the tree still has its
    // focus, and before SaveLayout writes it.
    try {
        TManagerDatabase* database = FocusedDatabase();
        FLastSelectedDB = AliasOf(database);
    } catch (const std::exception&) {
    }
    SaveLayout();
    if (GetExplorerWindow() == this)
        SetExplorerWindow(nullptr);
    // The tree goes before the members its handlers use.
    FMainTree->OnFocusedNodeChanged = nullptr;
    FMainTree->OnExpanding = nullptr;
    FMainTree->OnDblClick = nullptr;
    FMainTree->OnSelectionChanged = nullptr;
    FMainTree->OnExpanded = nullptr;
    FMainTree->OnCustomDrawCell = nullptr;
    FMainTree->OnGetNodeHint = nullptr;
    FMainTree->removeEventFilter(this);
    FMainTree->viewport()->removeEventFilter(this);
    FreeNavigationPane();
    // Takes the tree and the assistant pane along, as they are its children. The tree pointer is
    // cleared because SelectedNodeKind tests it.
    delete FSplitter;
    FMainTree = nullptr;
}

// Builds from the inside out: actions first, then the bars that hold them, then the tree and the
// helpers that work on it. Object actions, navigation pane and command table come last, when the
// widgets they refer to exist.
void TfmDBExplorer::BuildWindow()
{
    auto* layout = Unpadded(new QVBoxLayout(this));
    layout->setSpacing(0);

    auto action = [this](const char* name, const QString& caption, std::function<void()> run) {
        return NewExplorerAction(this, this, name, caption, std::move(run));
    };
    aConnectToDb = action("aConnectToDb", Loc("sConnect", "Connect"), [this] { ConnectSelected(); });
    // Three cases in this order: a focused database is disconnected alone, a registered host by
    // its caption, and a host node without registration by disconnecting its databases one by one
    // after a question.
    aDisconnectFromDB = action("aDisconnectFromDB", Loc("sDisconnect", "Disconnect"), [this] {
        TcxTreeListNode* node = FMainTree->FocusedNode();
        if (TManagerDatabase* database = FocusedDatabase()) {
            DisconnectDatabase(database);
        } else if (TIFHost* registered = NodeHost(node)) {
            DisconnectHost(node->Texts(0));
            (void)registered;
        } else if (node && IsHostNodeKind(NodeKind(node))) {
            if (!ExplorerDialogs().AskYesNo(
                    Loc("sDisconnectAllOnHost",
                        "Do you wish to disconnect from all databases on this host?")))
                return;
            // A host node's payload keeps the port in CaptionSuffix and the connection type in
            // ParentKind. All three values must match, so two ports on the same machine count as
            // different hosts.
            TExplorerObject* host = NodePayload(node);
            for (TManagerDatabase* database : RegisteredDatabases())
                if (host && database->GetConnected() &&
                    QString::fromUtf8(database->GetHost()) == host->Name &&
                    QString::fromUtf8(database->GetPort()) == host->CaptionSuffix &&
                    int32_t(database->DBConnectionType) == host->ParentKind)
                    DisconnectDatabase(database);
        }
    });
    aRefresh = action("aRefresh", Loc("sRefresh", "Refresh"), [this] { RefreshFocused(); });
    aRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    aRegisterDB = action("aRegisterDB", Loc("sRegisterDB", "Register Database..."),
                         [this] { Register(true); });
    aRegisterHost = action("aRegisterHost", Loc("sRegisterHost", "Register Host..."),
                           [this] { Register(false); });
    // Sent as a message event, so the work is done in event(), where the same request from
    // elsewhere in the program arrives too.
    aUnregisterDb = action("aUnregisterDb", Loc("sUnregisterDB", "Unregister Database"), [this] {
        SendMessageEvent(this, WM_EXPLORERNOTIFY, kExplorerUnregisterDatabase);
    });
    aUnregisterHost =
        action("aUnregisterHost", Loc("sUnregisterHostAct", "Unregister Host"),
               [this] { SendMessageEvent(this, WM_EXPLORERNOTIFY, kExplorerUnregisterHost); });
    // Toggles the stored option and not the action's own state; SetHideDisconnected then sets the
    // check mark to match.
    aHideDisconnected =
        action("aHideDisconnected", Loc("sHideDisconnected", "Hide Disconnected Databases"),
               [this] { SetHideDisconnected(!FOptions.HideDisconnected); });
    aHideDisconnected->setCheckable(true);
    aShowHosts = action("aShowHosts", Loc("sShowHosts", "Show &Hosts"),
                        [this] { SetShowHosts(!FOptions.ShowHosts); });
    aShowHosts->setCheckable(true);
    aSortByAlias = action("aSortByAlias", Loc("sSortByAlias", "Sort by Alias"), [this] {
        // Qt has already switched the checkable action when this runs, so its state is the new
        // value.
        FOptions.SortByAliases = aSortByAlias->isChecked();
        if (TIBDBExplorerOptions* options = ExplorerOptions())
            options->SortByAliases = FOptions.SortByAliases;
        RebuildTree();
    });
    aSortByAlias->setCheckable(true);
    aSearchNext =
        action("aSearchNext", Loc("sSearchNext", "Search Next"), [this] { SearchNode(sdNext); });
    aSearchNext->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period));
    aSearchPrev = action("aSearchPrev", Loc("sSearchPrev", "Search Previous"),
                         [this] { SearchNode(sdPrevious); });
    aSearchPrev->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // The shortcuts work while the focus is inside the explorer. For that the actions must also
    // belong to this widget, which the addActions call below sees to.
    for (QAction* a : {aRefresh, aSearchNext, aSearchPrev})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addActions({aRefresh, aSearchNext, aSearchPrev});

    FToolBar = new QToolBar(Loc("sToolBar", "Tool Bar"), this);
    FToolBar->setObjectName(QStringLiteral("Tool Bar"));
    FToolBar->addActions({aConnectToDb, aDisconnectFromDB, aRefresh});
    FToolBar->addSeparator();
    FToolBar->addActions({aRegisterDB, aUnregisterDb, aHideDisconnected});
    layout->addWidget(FToolBar);

    FSearchBar = new QToolBar(Loc("sSearchPanel", "Search Panel"), this);
    FSearchBar->setObjectName(QStringLiteral("Search Panel"));
    FSearchEdit = Named("beSearch", new QLineEdit(FSearchBar));
    FSearchEdit->setClearButtonEnabled(true);
    FSearchBar->addWidget(FSearchEdit);
    FSearchBar->addActions({aSearchPrev, aSearchNext});
    bbSearchByCategory = FSearchBar->addAction(Loc("sSearchByCategory", "Search By Category"));
    bbSearchByCategory->setObjectName(QStringLiteral("bbSearchByCategory"));
    bbSearchStartWith = FSearchBar->addAction(Loc("sSearchStartWith", "Start-With Search"));
    bbSearchStartWith->setObjectName(QStringLiteral("bbSearchStartWith"));
    for (QAction* a : {bbSearchByCategory, bbSearchStartWith}) {
        a->setCheckable(true);
        // Writes a user's change straight to the options. RestoreLayout blocks these signals while
        // it sets the buttons from the same options.
        connect(a, &QAction::toggled, this, [this, a](bool on) {
            if (TIBDBExplorerOptions* options = ExplorerOptions())
                (a == bbSearchByCategory ? options->SearchByCategory : options->SearchStartWith) = on;
        });
    }
    connect(FSearchEdit, &QLineEdit::textEdited, this, [this](const QString& text) { SetSearchText(text); });
    // Enter searches again from the focused node, the text unchanged or not.
    connect(FSearchEdit, &QLineEdit::returnPressed, this, [this] {
        // SetSearchText ignores a text equal to the last one, so the last one is emptied first.
        FSearchText.clear();
        SetSearchText(FSearchEdit->text());
    });
    FSearchBar->setVisible(false);
    layout->addWidget(FSearchBar);

    FSplitter = Named("spBottom", new QSplitter(Qt::Vertical, this));
    FSplitter->setChildrenCollapsible(false);
    FMainTree = new TcxTreeList(FSplitter, QStringLiteral("MainTree"));
    FMainTree->CreateColumn(QString(), QStringLiteral("clName"));
    FMainTree->SetShowHeader(false);
    // A stretched last section would override the resize mode set next, because the single column
    // is also the last.
    FMainTree->header()->setStretchLastSection(false);
    FMainTree->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // Sized to its contents at each layout: each row is measured once, not at every layout.
    FMainTree->SetCachedSizeHints(true);
    FMainTree->SetDefaultRowHeight(std::max(FMainTree->DefaultRowHeight(), 18));
    FMainTree->setMinimumHeight(kMinTreeHeight);
    // FTree, the mirror, the renamer and the drag and drop helper all work on this one tree
    // widget, so it must exist by now.
    FTree = TExplorerTree(FMainTree);
    FMirror.SetMainTree(FMainTree);
    FRenamer = CreateExplorerRenamer(this, FMainTree);
    FDragDrop = CreateExplorerDragDrop(this, FMainTree);
    // Without the shared image list the tree gets a set of its own.
    if (TdmImages* images = dmImages(); images && images->ImageList)
        FMainTree->SetImages(images->ImageList);
    else
        FMainTree->SetImages(CreateNodeImages(this));
    // Runs before a node opens. This is where unread children are loaded, and where the opening
    // can be refused.
    FMainTree->OnExpanding = [this](TcxTreeList*, TcxTreeListNode* node, bool& allow) {
        MainTreeExpanding(node, allow);
    };
    FMainTree->OnDblClick = [this](TcxTreeList*, const TcxTreeListHitTest& hit) {
        // A double click on the expand button is left out, or the node would be toggled by the
        // button and again by the handler.
        if (hit.Node && !hit.HitAtButton)
            MainTreeDblClick(hit.Node);
    };
    FMainTree->OnFocusedNodeChanged = [this](TcxTreeList*, TcxTreeListNode*, TcxTreeListNode*) {
        FocusedNodeChanged();
    };
    FMainTree->OnCustomDrawCell = [](TcxTreeList* tree, QPainter*,
                                     TcxTreeListCustomDrawInfo& info) {
        DrawObjectCell(tree, info);
    };
    FAssistantPane = Named("paAssistant", new QWidget(FSplitter));
    auto* assistantLayout = Unpadded(new QVBoxLayout(FAssistantPane));
    FAssistant = Named("mmAssistant", new QTextBrowser(FAssistantPane));
    assistantLayout->addWidget(FAssistant);
    BuildAssistantView();
    // Both are already children of the splitter; adding them fixes the order. The height code
    // relies on the tree being part 0 and the assistant part 1.
    FSplitter->addWidget(FMainTree);
    FSplitter->addWidget(FAssistantPane);
    // Extra window height goes to the tree; the assistant keeps its own.
    FSplitter->setStretchFactor(0, 1);
    FSplitter->setStretchFactor(1, 0);
    connect(FSplitter, &QSplitter::splitterMoved, this, [this] {
        // Stores the height the user dragged to, after limiting it so that the tree keeps its
        // minimum.
        const QList<int> sizes = FSplitter->sizes();
        if (sizes.size() == 2)
            ApplyAssistantHeight(sizes[1]);
    });
    layout->addWidget(FSplitter, 1);
    BuildObjectActions();
    BuildNavigationPane();
    FCommands = CreateExplorerCommandTable(this);
}

// ---------------------------------------------------------------------------------------
// The shell's seam

TMetaDatabase* TfmDBExplorer::SelectedDatabase() const
{
    return FocusedDatabase();
}

int32_t TfmDBExplorer::SelectedNodeKind() const
{
    return FMainTree ? NodeObjectKind(FMainTree->FocusedNode()) : int32_t(nkNone);
}

TMetaDatabase* TfmDBExplorer::FirstConnectedDatabase() const
{
    // The remembered database is reused while it is still connected; otherwise the registrations
    // are searched in order and the first connected one is kept. Code that disconnects or
    // unregisters clears the memory.
    if (FFirstConnected && FFirstConnected->GetConnected())
        return FFirstConnected;
    FFirstConnected = nullptr;
    for (TManagerDatabase* database : RegisteredDatabases())
        if (database->GetConnected()) {
            FFirstConnected = database;
            break;
        }
    return FFirstConnected;
}

void TfmDBExplorer::PostRepositoryMessage(int wParam, QObject* object)
{
    // The object travels as a bare pointer and is cast back when the event is handled, so it must
    // live until then.
    PostMessageEvent(this, WM_EXPLORERNOTIFY, wParam, reinterpret_cast<intptr_t>(object));
}

bool TfmDBExplorer::event(QEvent* event)
{
    if (event->type() == MessageEventType(WM_EXPLORERNOTIFY)) {
        auto* message = static_cast<TMessageEvent*>(event);
        // The message is answered with true even for an unknown code, so it does not go on to
        // QWidget.
        switch (message->WParam) {
        case kExplorerUnregisterDatabase:
            UnregisterFocusedDatabase();
            break;
        case kExplorerUnregisterHost:
            UnregisterFocusedHost();
            break;
        case kExplorerReloadRegistrations:
            RebuildTree();
            break;
        case kExplorerRepaintObject:
            // A database gets its node's state updated. For another kind of object the repaint
            // below is enough.
            if (auto* database =
                    qobject_cast<TManagerDatabase*>(reinterpret_cast<QObject*>(message->LParam)))
                FTree.UpdateDatabaseNodeState(FTree.FindDatabaseNode(database), database);
            FMainTree->viewport()->update();
            break;
        default:
            break;
        }
        return true;
    }
    if (event->type() == MessageEventType(WM_EXPLORERWINDOWSCHANGED)) {
        emit WindowListChanged(int(static_cast<TMessageEvent*>(event)->WParam));
        return true;
    }
    return QWidget::event(event);
}

void TfmDBExplorer::closeEvent(QCloseEvent* event)
{
    // Closing the free window hides it; the main window owns it.
    event->ignore();
    hide();
}

bool TfmDBExplorer::ConnectDatabase(TMetaDatabase* database, bool showErrors)
{
    auto* managed = qobject_cast<TManagerDatabase*>(database);
    // The fixed true restores the database's windows after connecting. A database of another class
    // gives false without a message.
    return managed && ConnectDatabase(managed, true, showErrors);
}

void TfmDBExplorer::RebuildDatabaseNode(TMetaDatabase* database, bool open)
{
    auto* managed = qobject_cast<TManagerDatabase*>(database);
    if (!managed)
        return;
    // Updates the existing node in place and adds one just when the database has none yet.
    TcxTreeListNode* node = FTree.FindDatabaseNode(managed);
    if (!node)
        node = FTree.AddDatabaseNode(managed, FOptions);
    else
        FTree.SetupDatabaseNode(node, managed);
    if (open)
        SelectNode(node);
}

void TfmDBExplorer::DisconnectAll()
{
    // Works on a snapshot of the registrations. DisconnectDatabase refuses a busy database or one
    // whose windows stay open, and the loop goes on with the next.
    for (TManagerDatabase* database : RegisteredDatabases())
        if (database->GetConnected())
            DisconnectDatabase(database);
}

QRect TfmDBExplorer::DefaultBounds(const QRect& mainWindow, const QRect& workArea) const
{
    // Places the window below the main one, 275 pixels wide and down to the end of the work area.
    // With a main window at 0 of height 200 and a work area of height 1000 starting at 0, the top
    // is 201 and the height 798.
    const int top = mainWindow.top() + mainWindow.height() + 1;
    return QRect(mainWindow.left(), top, 275,
                 std::max(0, workArea.y() + workArea.height() - top - 1));
}

void TfmDBExplorer::ShowToolbar(int index, bool visible)
{
    // Index 0 is the tool bar, 1 the search bar and 2 the assistant pane; ToolbarVisible uses the
    // same numbers and other values are ignored.
    if (index == 0)
        FToolBar->setVisible(visible);
    else if (index == 1)
        FSearchBar->setVisible(visible);
    else if (index == 2)
        FAssistantPane->setVisible(visible);
}

bool TfmDBExplorer::ToolbarVisible(int index) const
{
    // Asks isHidden instead of isVisible, so the answer does not change while the explorer window
    // itself is hidden.
    if (index == 0)
        return !FToolBar->isHidden();
    if (index == 1)
        return !FSearchBar->isHidden();
    if (index == 2)
        return !FAssistantPane->isHidden();
    return false;
}

void TfmDBExplorer::ResetToolbars()
{
    FToolBar->setVisible(true);
    FSearchBar->setVisible(true);
    FAssistantPane->setVisible(true);
}

QString TfmDBExplorer::SelectedHost() const
{
    TcxTreeListNode* node = FMainTree->FocusedNode();
    // Climbs to the nearest host node. When the tree has none above the focus, the display name of
    // the focused database serves instead.
    for (TcxTreeListNode* n = node; n; n = n->Parent())
        if (IsHostNodeKind(NodeKind(n)))
            return n->Texts(0);
    if (TManagerDatabase* database = FocusedDatabase())
        return GetDatabaseDisplayName(database);
    return {};
}

int TfmDBExplorer::AssistantHeight() const
{
    return FAssistantHeight;
}

void TfmDBExplorer::SetAssistantHeight(int height)
{
    // Heights of 5 pixels or less count as not set; RestoreLayout uses the same limit.
    if (height > 5)
        ApplyAssistantHeight(height);
}

void TfmDBExplorer::ApplyAssistantHeight(int height)
{
    // The tree keeps at least 150 pixels.
    const int total = FSplitter->height();
    // With a total of 400 a wish for 300 would leave the tree 100, so the height becomes 250.
    // Before the first layout the total can be 0, and the wish is then stored as it is.
    if (total > 0 && total - height < kMinTreeHeight)
        height = std::max(0, total - kMinTreeHeight);
    FAssistantHeight = height;
    const QList<int> sizes = FSplitter->sizes();
    const int sum = sizes.size() == 2 ? sizes[0] + sizes[1] : 0;
    // Skips the resize when the parts have no size yet or the height is already right.
    if (sum > 0 && sizes[1] != height)
        FSplitter->setSizes({sum - height, height});
}

void TfmDBExplorer::SetScriptFolder(TMetaDatabase* database, const QString& folder)
{
    auto* managed = qobject_cast<TManagerDatabase*>(database);
    if (!managed)
        return;
    // The folder is kept in two places: with the registration, from which a refresh reads it, and
    // as the name in the folder node's payload.
    managed->ScriptDir = folder.toUtf8();
    TcxTreeListNode* node =
        FTree.FindChildNode(FTree.FindDatabaseNode(managed), nkLocalScriptsFolder, {});
    if (!node)
        return;
    // Emptied before it is filled, or the scripts of the old folder would stay beside the new
    // ones.
    node->DeleteChildren();
    if (TExplorerObject* payload = NodePayload(node))
        payload->Name = folder;
    FillScriptsFolder(FMainTree, folder, node, 170, managed);
}

// ---------------------------------------------------------------------------------------
// Trees

QList<TManagerDatabase*> TfmDBExplorer::RegisteredDatabases() const
{
    // Returns a new list in registration order. Callers can unregister or disconnect while they
    // walk it without disturbing the loop. The data module's collection stands in when the server
    // has none.
    QList<TManagerDatabase*> list;
    TMetaDatabases* databases = TIFServer::RegisteredDatabases();
    if (!databases && dmGlobal())
        databases = dmGlobal()->GetDatabases();
    for (int32_t i = 0; databases && i < databases->Count(); ++i)
        if (auto* database = qobject_cast<TManagerDatabase*>(databases->GetItem(i)))
            list << database;
    return list;
}

QList<TMetaHost*> TfmDBExplorer::RegisteredHosts() const
{
    QList<TMetaHost*> list;
    if (TIFHosts* hosts = TIFServer::RegisteredHosts())
        for (int32_t i = 0; i < hosts->Count(); ++i)
            list << hosts->GetItem(i);
    return list;
}

bool TfmDBExplorer::IsEmptyHostNode(TcxTreeListNode* node) const
{
    // A registered host keeps its node without databases; an unregistered one exists in the tree
    // only for the databases below it.
    return node && IsHostNodeKind(NodeKind(node)) && node->Count() == 0 &&
           !TExplorerTree::IsNodeOfHost(node, RegisteredHosts());
}

TExplorerTreeOptions TfmDBExplorer::TreeOptions() const
{
    return FOptions;
}

void TfmDBExplorer::WatchDatabases()
{
    // A registration that goes away takes its nodes with it, so no payload keeps a
    // pointer to a freed database.
    for (TManagerDatabase* database : RegisteredDatabases()) {
        if (FWatched.contains(database))
            continue;
        // Each database is connected once, however often the tree is rebuilt; the entry goes again
        // when the database is destroyed.
        FWatched.insert(database);
        // The key is taken while the database lives: in destroyed() it is a QObject only.
        TMetaDatabase* key = database;
        connect(database, &QObject::destroyed, this, [this, key](QObject* object) {
            FWatched.remove(object);
            FBusy.remove(key);
            if (FFirstConnected.isNull())
                FFirstConnected = nullptr;
            // The focus moving off a deleted node must not reach the commands while the
            // database node still stands for the object that is being freed.
            QItemSelectionModel* selection = FMainTree->selectionModel();
            // blockSignals returns the former state, which is put back after the deletions, so
            // blocks nest correctly.
            const bool quiet = selection && selection->blockSignals(true);
            for (TcxTreeListNode* node = FMainTree->Items(0); node;) {
                TExplorerObject* payload = NodePayload(node);
                if (payload && static_cast<QObject*>(payload->Database) == object) {
                    // The next node is found before the deletion. It must lie outside the subtree
                    // that goes: the next sibling, or else that of the nearest ancestor that has
                    // one.
                    TcxTreeListNode* next = node->GetNextSibling();
                    for (TcxTreeListNode* p = node->Parent(); !next && p; p = p->Parent())
                        next = p->GetNextSibling();
                    node->Delete();
                    node = next;
                    continue;
                }
                node = node->GetNext();
            }
            // From the end, because a deletion shifts the indexes of the nodes after it.
            for (int i = FMainTree->Count() - 1; i >= 0; --i)
                if (IsEmptyHostNode(FMainTree->Items(i)))
                    FMainTree->Items(i)->Delete();
            if (selection)
                selection->blockSignals(quiet);
            UpdateActions();
        });
    }
}

void TfmDBExplorer::RebuildTree()
{
    // Comes first, so that a newly registered database is watched before nodes refer to it.
    WatchDatabases();
    // The column is measured once, after the rebuild: measured per expand and collapse it
    // made the rebuild quadratic in the number of rows.
    QHeaderView* header = FMainTree->header();
    const QHeaderView::ResizeMode mode = header->sectionResizeMode(0);
    header->setSectionResizeMode(0, QHeaderView::Fixed);
    const auto restoreMode = qScopeGuard([header, mode] { header->setSectionResizeMode(0, mode); });
    // Builds the host and database nodes; the folders below connected ones are added by the loops
    // that follow. The scope guard above brings the column mode back even if one of them throws.
    FTree.Fill(RegisteredDatabases(), FOptions, RegisteredHosts());
    // Connected databases keep their folders, connected hosts their Users folder.
    for (TManagerDatabase* database : RegisteredDatabases())
        if (database->GetConnected())
            RefreshDatabaseNode(database, true, false, false);
    if (FOptions.ShowHosts)
        for (TMetaHost* host : RegisteredHosts())
            if (auto* ifHost = qobject_cast<TIFHost*>(host); ifHost && ifHost->GetConnected())
                RefreshHostFolders(ifHost, false);
    ApplyRebuiltExpansion();
    TabsFollowNode(nullptr);
}

void TfmDBExplorer::ApplyRebuiltExpansion()
{
    // Hosts show their databases, databases and their folders are closed, what lies deeper
    // stays open. The nodes are built closed: only those to open are touched (an expandAll
    // followed by collapses laid the whole tree out twice), without the expansion events,
    // as an expandAll has none.
    auto openBelow = [](auto& self, TcxTreeListNode* node) -> void {
        // The node passed in is left as it is; opening starts with its children. Those without
        // children are skipped, and the lambda gets itself as a parameter in order to recurse.
        for (int i = 0; i < node->Count(); ++i) {
            TcxTreeListNode* child = node->Items(i);
            if (child->Count() > 0) {
                child->SetExpanded(true);
                self(self, child);
            }
        }
    };
    // Closes the second level and the top nodes that are not hosts, before the second loop opens
    // what should be open.
    for (int i = 0; i < FMainTree->Count(); ++i) {
        TcxTreeListNode* top = FMainTree->Items(i);
        for (int c = 0; c < top->Count(); ++c)
            top->Items(c)->SetExpanded(false);
        if (!IsHostNodeKind(NodeKind(top)))
            top->SetExpanded(false);
    }
    const QSignalBlocker quiet(FMainTree);
    for (int i = 0; i < FMainTree->Count(); ++i) {
        TcxTreeListNode* top = FMainTree->Items(i);
        if (IsHostNodeKind(NodeKind(top)) && top->Count() > 0)
            top->SetExpanded(true);
        for (int c = 0; c < top->Count(); ++c)
            openBelow(openBelow, top->Items(c));
    }
}

void TfmDBExplorer::SetHideDisconnected(bool value)
{
    if (FOptions.HideDisconnected == value)
        return;
    FOptions.HideDisconnected = value;
    aHideDisconnected->setChecked(value);
    // Hiding can remove nodes in place. Showing them again needs a rebuild, since the removed
    // nodes no longer exist.
    if (value)
        FTree.RemoveDisconnected(RegisteredDatabases());
    else
        RebuildTree();
    FChangeTimer.start();
}

void TfmDBExplorer::SetShowHosts(bool value)
{
    FOptions.ShowHosts = value;
    aShowHosts->setChecked(value);
    if (TIBDBExplorerOptions* options = ExplorerOptions())
        options->ShowHosts = value;
    // Host nodes change the shape of the tree, so it is built anew instead of patched.
    RebuildTree();
}

void TfmDBExplorer::SelectNode(TcxTreeListNode* node)
{
    // Null is accepted, so callers can pass the result of a search straight in.
    if (!node)
        return;
    // The old selection is dropped first because moving the focus alone may leave earlier nodes
    // selected.
    FMainTree->ClearSelection();
    FMainTree->SetFocusedNode(node);
    node->SetSelected(true);
}

TManagerDatabase* TfmDBExplorer::FocusedDatabase() const
{
    return FTree.NodeDatabase(FMainTree->FocusedNode());
}

namespace {

bool IsSystemObjectKind(int32_t kind)
{
    return kind == nkTable || kind == nkGenerator || kind == nkTrigger;
}

bool IsServiceObject(const TExplorerObject* payload)
{
    // Kind and name must both fit. The result greys the node, keeps it closed and keeps a double
    // click from opening its editor.
    TBaseServer* server = GetBaseServer();
    return payload && server && IsSystemObjectKind(payload->Kind) &&
           server->IsServiceObjectName(payload->Name);
}

} // namespace

void TfmDBExplorer::DrawObjectCell(TcxTreeList* tree, TcxTreeListCustomDrawInfo& info)
{
    auto* payload = dynamic_cast<TIFExplorerObject*>(NodePayload(info.Node));
    if (!payload)
        return;
    // The order sets the precedence: the grey of a service object comes first, and the colour for
    // system objects replaces it when both apply.
    const QPalette palette = tree->palette();
    if (IsServiceObject(payload))
        info.TextColor = palette.color(QPalette::Disabled, QPalette::Text);
    TIBDBExplorerOptions* options = ExplorerOptions();
    if (!options)
        return;
    // Selected and focused rows keep their normal background, so the highlight stays visible.
    if (options->DetectErroneousObjects && IsErroneousPayload(payload) && !info.Selected &&
        !info.Focused)
        info.Background = ColorToQColor(options->ErroneousObjectsColor, &palette);
    const int32_t kind = payload->Kind;
    if (payload->SystemObject && (kind == nkTable || kind == nkRole || kind == nkGenerator ||
                                  kind == nkTrigger || kind == nkDomain))
        info.TextColor = ColorToQColor(options->SystemObjectsColor, &palette);
}

void TfmDBExplorer::MainTreeExpanding(TcxTreeListNode* node, bool& allow)
{
    // Loading may run a worker and show the waiting frame. When it fails or is cancelled, allow
    // becomes false and the node stays closed.
    if (IsNodeUnloaded(node))
        allow = EnsureNodeLoaded(node);
    // The program's own storage objects are not opened.
    if (IsServiceObject(NodePayload(node)))
        allow = false;
}

void TfmDBExplorer::MainTreeDblClick(TcxTreeListNode* node)
{
    if (!NodePayload(node))
        return;
    // Classes 4, 6 and 8 go to the editor unless the object is a service object or the server
    // forbids changes. Classes 2 and 12 connect a database node that is disconnected. What remains
    // is opened or closed.
    const int32_t cls = FTree.GetNodeClass(node);
    auto* server = dynamic_cast<TIFServer*>(GetBaseServer());
    if ((cls == 4 || cls == 6 || cls == 8) && !IsServiceObject(NodePayload(node)) &&
        (!server || server->CanModifyNode(ExplorerNode(node)))) {
        EditFocused();
        return;
    }
    if (cls == 2 || cls == 12) {
        TManagerDatabase* database = FTree.NodeDatabase(node);
        if (IsDatabaseNodeKind(NodeKind(node)) && database && !database->GetConnected()) {
            // While the database is being read the wish is kept by ConnectWhenFree; otherwise
            // connecting starts at once.
            if (FBusy.contains(database))
                ConnectWhenFree(database);
            else
                ConnectSelected(node);
            return;
        }
    }
    // An unloaded node has no children yet but must still open, because opening is what loads it.
    if (node->childCount() > 0 || IsNodeUnloaded(node))
        node->setExpanded(!node->isExpanded());
}

void TfmDBExplorer::FocusedNodeChanged()
{
    // A focus move made by the search keeps the highlight; one made by the user ends it.
    if (!FSearchNavigating)
        FSearchHighlight = false;
    FChangeTimer.start();
    UpdateActions();
}

// Recomputes the enabled state from the focused node, FBusy and FBusyHosts. It has to be called
// after each change of these, as the methods that mark a database busy do.
void TfmDBExplorer::UpdateActions()
{
    TcxTreeListNode* node = FMainTree->FocusedNode();
    TManagerDatabase* database = FocusedDatabase();
    const bool busy = database && FBusy.contains(database);
    // A host is considered only when the focus is not on or below a database.
    TIFHost* host = database ? nullptr : NodeHost(node);
    const bool hostBusy = host && FBusyHosts.contains(host);
    aConnectToDb->setEnabled((database && !database->GetConnected() && !busy) ||
                             (host && !hostBusy && !host->GetConnected() && !host->IsEmbedded()));
    // The last case is a host node without registration, for which the command disconnects the
    // databases below it.
    aDisconnectFromDB->setEnabled(
        !busy && !hostBusy &&
        ((database && database->GetConnected()) || (host && host->GetConnected()) ||
         (!host && !database && node && IsHostNodeKind(NodeKind(node)))));
    const bool hostNode = host != nullptr;
    aConnectToDb->setText(hostNode ? Loc("sConnectToHost", "Connect to Host") : Loc("sConnect", "Connect"));
    aDisconnectFromDB->setText(hostNode ? Loc("sDisconnectFromHost", "Disconnect from Host")
                                        : Loc("sDisconnect", "Disconnect"));
    aRefresh->setEnabled(node && !FRefreshing && !busy);
    aUnregisterDb->setEnabled(database && !busy);
    aUnregisterHost->setEnabled(node && !busy);
    // The wizards come from creators registered elsewhere; without one the command is disabled.
    aRegisterDB->setEnabled(HasCreator(creators::kRegisterDatabaseWizard));
    aRegisterHost->setEnabled(HasFormCreator(creators::kRegisterHostWizard));
    UpdateObjectActions();
}

TSearchOptions TfmDBExplorer::SearchOptions() const
{
    TIBDBExplorerOptions* options = ExplorerOptions();
    return {options && options->UseCaseSensitiveSearch, options && options->SearchStartWith,
            options && options->SearchByCategory};
}

void TfmDBExplorer::SetSearchText(const QString& text)
{
    // The same text again does not restart the search. Enter gets round this by clearing
    // FSearchText first.
    if (text == FSearchText)
        return;
    FSearchText = text;
    // Keeps the edit box in step when the text comes from code. setText does not emit textEdited,
    // so this does not call back.
    if (!text.isEmpty() && FSearchEdit->text() != text)
        FSearchEdit->setText(text);
    SearchNode(sdFirst);
}

TcxTreeListNode* TfmDBExplorer::SearchNode(TSearchDirection direction)
{
    // The edit box stands in when no search text was set. While a caption is being edited the
    // search does nothing, since moving the focus would end the editing.
    const QString text = FSearchText.isEmpty() ? FSearchEdit->text() : FSearchText;
    if (text.isEmpty() || FMainTree->IsEditing())
        return nullptr;
    TcxTreeListNode* found = FTree.SearchNode(FMainTree->FocusedNode(), text, direction, SearchOptions());
    FSearchHighlight = true;
    if (found && found != FMainTree->FocusedNode()) {
        // Tells FocusedNodeChanged that the move comes from the search. The scope guard resets it
        // even if a handler throws.
        FSearchNavigating = true;
        const auto navigated = qScopeGuard([this] { FSearchNavigating = false; });
        found->MakeVisible();
        SelectNode(found);
    }
    // Repaints even without a match, because the highlight flag changed.
    FMainTree->viewport()->update();
    return found;
}

// ---------------------------------------------------------------------------------------
// Connecting

namespace {

// The cancels of the explorer work whose waits run, innermost last.
std::vector<std::function<void()>*>& RunningExplorerWork()
{
    // Holds pointers to local functions of running RunExplorerWork calls. An entry is valid while
    // its call waits and is taken out before the call returns.
    static std::vector<std::function<void()>*> running;
    return running;
}

} // namespace

// Returns true when the work ended, with its answer in job->Result, and false when it was
// cancelled. An exception of the work is thrown again here. After a cancel the thread may go on
// running, so what the work captured must stay valid beyond this call.
bool RunExplorerWork(QObject* context, const QObject* database, std::unique_ptr<IExplorerWait>& wait,
                     const std::shared_ptr<TWorkerJob>& job, std::function<bool()> work,
                     std::function<void()> onCancel, std::function<void()> cleanup)
{
    // Made here, the collections the work reads are the database's children from the start.
    if (const auto* db = qobject_cast<const TIFDatabase*>(database))
        db->PrepareCollections();
    QThread* worker = QThread::create([job, database, work = std::move(work)] {
        const TWorkerScope counted;
        try {
            // Held for the whole work, so code on this thread that takes the same lock waits until
            // the read is over.
            const std::lock_guard<std::recursive_mutex> model(ModelLock(database));
            job->Result = work();
        } catch (...) {
            // An exception must not leave the thread function; it is carried over to the calling
            // thread.
            job->Error = std::current_exception();
        }
        // Set last, so whoever sees it set finds the result or the error in place.
        job->Done = true;
    });
    QEventLoop loop;
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    // A second cancel does nothing. The first one marks the job, stops the running operation and
    // ends the wait without waiting for the thread.
    std::function<void()> cancel = [&loop, job, onCancel] {
        if (job->Cancelled)
            return;
        job->Cancelled = true;
        if (onCancel)
            onCancel();
        loop.quit();
    };
    if (wait)
        wait->OnCancel = cancel;
    // Makes this wait reachable for CancelWork, also when one wait runs inside another.
    RunningExplorerWork().push_back(&cancel);
    worker->start();
    // The finished signal comes from the other thread and is queued, so it ends the loop even if
    // the thread finishes just before exec starts. A thread that has ended already needs no loop.
    if (!job->Done || worker->isRunning()) {
        const TDeferredDeleteHold hold;
        loop.exec();
    }
    std::erase(RunningExplorerWork(), &cancel);
    if (wait)
        wait->OnCancel = nullptr;
    if (job->Cancelled) {
        // The thread goes when it ends, whether or not the context is still there; the
        // cleanup runs once, with the context.
        QObject::connect(worker, &QThread::finished, worker, &QObject::deleteLater);
        auto cleaned = std::make_shared<bool>(false);
        // Both the finished signal and the direct call below can get here; the shared flag lets
        // the first one through.
        auto cleanOnce = [cleanup, cleaned] {
            if (std::exchange(*cleaned, true) || !cleanup)
                return;
            cleanup();
        };
        QObject::connect(worker, &QThread::finished, context, cleanOnce);
        // The thread may have ended before the connections above were made, and its signal would
        // then not come any more.
        if (worker->isFinished()) {
            worker->deleteLater();
            cleanOnce();
        }
        return false;
    }
    // The finished signal is sent shortly before the thread really ends, and a QThread must not be
    // deleted while it runs.
    worker->wait();
    delete worker;
    if (job->Error)
        std::rethrow_exception(job->Error);
    return true;
}

namespace {

uint32_t KindBit(int32_t nodeKind)
{
    // Gives the bit of an object type in a 32-bit mask: type 3 gives 8. A kind without a type, or
    // a type outside 0 to 31, gives 0 and so adds nothing to the mask.
    try {
        const int type = int(ImageIndexToIFDBObj(nodeKind));
        return type >= 0 && type < 32 ? 1u << type : 0;
    } catch (const std::exception&) {
        return 0;
    }
}

} // namespace

bool TfmDBExplorer::CancelWork()
{
    // Works on a copy and from the innermost wait outwards. A cancel just ends its loop; the
    // entries are removed later, as the waits return one after the other.
    const std::vector<std::function<void()>*> running = RunningExplorerWork();
    for (auto it = running.rbegin(); it != running.rend(); ++it)
        (**it)();
    return !running.empty();
}

void TfmDBExplorer::HandleRefreshError(TManagerDatabase* database, const EFIBError& error,
                                       const QString& folderCaption)
{
    const QString details = FormatServerError(error);
    // Missing privileges are reported without the offer, since connecting with another character
    // set would not change them.
    if (error.IBErrorCode() == 335544352) {
        ErrorMessage(SPrintf(Loc("sNoNecessaryPrivileges",
                                 "Can't refresh %s. You don't have enough privileges to perform this operation"),
                             {folderCaption}),
                     details);
        return;
    }
    bool doNotShow = false;
    const int answer = ShowMessageDialogWithCheck(
        SPrintf(Loc("sRefreshObjectErrorFmt",
                    "Can't refresh %s. Would you like to reconnect to the database with another charset?"),
                {folderCaption}),
        mtError, MsgButton(mbYes) | MsgButton(mbNo), 0, Loc("sDoNotShowDlg", "Do not show this dialog again"),
        doNotShow, details);
    // From then on RefreshServerError returns null, and the errors take the ordinary way.
    if (doNotShow)
        if (TIBConfirmations* confirmations = AppConfirmations())
            confirmations->RefreshWarning = false;
    if (answer != mrYes || !HasCreator(creators::kDatabaseRegistrationInfo))
        return;
    // The dialog disconnects the database when its changes need a reconnect; the connect
    // command makes that.
    const bool wasConnected = database->GetConnected();
    // The registration dialog may remove the database, so it is looked at again only through the
    // guard.
    QPointer<TManagerDatabase> guard(database);
    TRegistrationInfoRequest request;
    request.Owner = this;
    request.Database = database;
    request.ReconnectItself = false;
    RunCreator(creators::kDatabaseRegistrationInfo, request);
    // The exception is the signal to start over: ConnectDatabase catches it and connects with the
    // new settings, while ReadInWorker just ends the load.
    if (guard && wasConnected && !guard->GetConnected())
        throw EErrorNeedReconnect();
}

bool TfmDBExplorer::ConnectSelected(TcxTreeListNode* node)
{
    if (!node)
        node = FMainTree->FocusedNode();
    if (!node)
        return false;
    // ConnectDatabase connects again while EErrorNeedReconnect comes back.
    if (TManagerDatabase* database = FTree.NodeDatabase(node); database && IsDatabaseNodeKind(NodeKind(node)))
        return ConnectDatabase(database, true, true);
    // The database comes first, so a host is connected only from a node that is no database node.
    if (TIFHost* host = NodeHost(node))
        return ConnectHostObject(host);
    return false;
}

void TfmDBExplorer::ConnectWhenFree(TManagerDatabase* database)
{
    if (!database)
        return;
    // Free already: the timer and the kept wish are dropped, so the same wish is not carried out
    // twice.
    if (!FBusy.contains(database)) {
        FPendingConnectTimer.stop();
        FPendingConnect = nullptr;
        ConnectDatabase(database, true, true);
        return;
    }
    // A double click while the database's objects are read is kept, not dropped.
    FPendingConnect = database;
    // There is one place for a wish, so a double click on another database replaces the one
    // before.
    if (!FPendingConnectTimer.isActive())
        FPendingConnectTimer.start();
}

void TfmDBExplorer::PendingConnectTimer()
{
    // The guarded pointer is null once the database was destroyed, and the wish ends with it.
    if (!FPendingConnect) {
        FPendingConnectTimer.stop();
        return;
    }
    if (FBusy.contains(FPendingConnect.data()))
        return;
    // Timer and wish are cleared before connecting, because connecting runs an event loop in which
    // this slot could be called again.
    FPendingConnectTimer.stop();
    TManagerDatabase* database = FPendingConnect.data();
    FPendingConnect = nullptr;
    // The database may have been connected another way during the wait.
    if (!FDestroying && !database->GetConnected())
        ConnectDatabase(database, true, true);
}

bool TfmDBExplorer::ConnectDatabase(TManagerDatabase* database, bool restoreWindows,
                                    bool showErrors)
{
    // Leaves the loop with the first attempt that returns. Exceptions other than the reconnect
    // signal go on to the caller.
    for (;;) {
        try {
            return ConnectDatabaseOnce(database, restoreWindows, showErrors);
        } catch (const EErrorNeedReconnect&) {
            // The registration changed: connect with the new settings.
        }
    }
}

bool TfmDBExplorer::ConnectDatabaseOnce(TManagerDatabase* database, bool restoreWindows,
                                        bool showErrors)
{
    // Connects in a worker, optionally reads the objects there, and then fills the node on this
    // thread. Each way out that does not succeed takes the database out of FBusy and brings its
    // node's state up to date; after a cancel the cleanup does it once the worker ends.
    TcxTreeListNode* node = FTree.FindDatabaseNode(database);
    if (!node || FBusy.contains(database))
        return false;
    // A connected database whose node is still empty goes on, so that its folders get filled.
    if (database->GetConnected() && node->Count() > 0)
        return true;
    auto* ifDatabase = qobject_cast<TIFDatabase*>(database);
    TBaseServer* server = GetBaseServer();
    const bool refresh = database->RefreshOnConnect;
    // Marked before the event loop starts, so a second connect or a disconnect cannot begin during
    // the wait.
    FBusy.insert(database);
    UpdateActions();
    std::unique_ptr<IExplorerWait> wait =
        StartExplorerWait(this, SPrintf(Loc("sConnectingToDB", "Connecting to %s on %s..."),
                                        {AliasOf(database), GetDatabaseDisplayName(database)}));
    IExplorerWait* waitPtr = wait.get();
    QPointer<TfmDBExplorer> self(this);
    auto job = std::make_shared<TWorkerJob>();
    // Progress from the worker: the latest text, shown on the GUI thread.
    auto post = [self, job, waitPtr](const QString& text) {
        // The worker may not touch widgets, so the text is queued to this thread. By the time it
        // runs the wait may be over: the frame is used only while the job is neither done nor
        // cancelled, because it is freed after that.
        QMetaObject::invokeMethod(
            qApp,
            [self, job, waitPtr, text] {
                if (self && !job->Done && !job->Cancelled && self->FBusy.size() > 0)
                    waitPtr->SetText(text);
            },
            Qt::QueuedConnection);
    };
    QPointer<TManagerDatabase> guard(database);
    // The folder the worker reads, for the reconnect offer of a failed read.
    auto refreshCaption = std::make_shared<QString>();
    auto work = [database, ifDatabase, server, refresh, post, job, refreshCaption]() -> bool {
        const bool connected =
            ExplorerConnector() ? ExplorerConnector()(database) : database->Connect();
        // A connect that reports failure without an exception ends up as a false result, for which
        // no message is shown here.
        if (!connected)
            return false;
        // Without refresh on connect the work ends here, and folders are read when they are
        // opened.
        if (job->Cancelled || !refresh || !ifDatabase || !server)
            return true;
        if (database->IsSlow() && !database->AskedNotToRefreshOnConnect) {
            // A slow database asks once, on the GUI thread, whether to keep refreshing.
            QMetaObject::invokeMethod(
                qApp,
                [database, server] {
                    // The answer is whether to keep refreshing.
                    database->RefreshOnConnect = server->AskDisableRefreshOnConnect(database);
                    database->AskedNotToRefreshOnConnect = true;
                    StartWait();
                    if (dmGlobal())
                        dmGlobal()->SaveRepository();
                    StopWait();
                },
                Qt::BlockingQueuedConnection);
            // The worker was blocked until the user answered, so the value read here is the new
            // one.
            if (!database->RefreshOnConnect)
                return true;
        }
        // Splits the kinds into two masks: those with details are read in full, the others by
        // name. Types 0 and 2 together give 1 | 4, which is 5.
        QList<int32_t> kinds;
        server->ListNodeKinds(database, kinds, false);
        uint32_t full = 0, names = 0;
        for (int32_t kind : kinds)
            (server->HasDetails(kind) ? full : names) |= KindBit(kind);
        struct TProgress {
            QString Caption;
            int Total = 0, Count = 0, Step = 0;
        };
        // Shared by the three handlers, which must stay usable while the collections are read one
        // after another.
        auto progress = std::make_shared<TProgress>();
        TIFDatabase::TRefreshHandlers handlers;
        // Starts the count again for each collection. The caption is cleared because OnItemAdded
        // takes it from the first item.
        handlers.OnRefreshStart = [progress](TRefreshableMetaCollection*, int count) {
            progress->Total = count;
            progress->Count = 0;
            progress->Step = CalcProgressStep(count);
            progress->Caption.clear();
        };
        handlers.OnItemAdded = [progress, post, job, server](TRefreshableMetaCollection*,
                                                             QObject* item) {
            ++progress->Count;
            if (progress->Caption.isEmpty()) {
                const int32_t kind = server->GetItemNodeKind(qobject_cast<TMetaObject*>(item));
                progress->Caption = kind >= 0 ? server->GetKindPluralCaption(kind) : QString();
            }
            // The count goes on after a cancel, but no more text is sent.
            if (job->Cancelled)
                return;
            // Limits the messages to each Step-th item: a step of 10 reports at 10, 20, 30. A step
            // of 0 reports none and is tested first, as it may not be a divisor.
            if (progress->Step > 0 && progress->Count % progress->Step == 0)
                post(SPrintf(Loc("sLoadingObjects", "Loading %s... (%d / %d)"),
                             {progress->Caption, QString::number(progress->Count),
                              QString::number(progress->Total)}));
        };
        handlers.OnRefreshDone = [progress, post, job,
                                  server](TRefreshableMetaCollection* collection) {
            // The collection is complete: the objects the tree shows, out of themselves.
            auto* ifServer = dynamic_cast<TIFServer*>(server);
            if (job->Cancelled || !ifServer || !collection || progress->Caption.isEmpty())
                return;
            int visible = 0;
            // Counts again by what the tree shows: of 40 objects read with 30 visible, the last
            // text says 30 / 30.
            for (int32_t i = 0; i < collection->Count(); ++i)
                visible += ifServer->IsEntryVisible(collection->GetItem(i)) ? 1 : 0;
            if (visible > 0)
                post(SPrintf(
                    Loc("sLoadingObjects", "Loading %s... (%d / %d)"),
                    {progress->Caption, QString::number(visible), QString::number(visible)}));
        };
        // Kind by kind, so that Cancel ends the work after the statement it stopped.
        for (int type = 0; type < 32 && !job->Cancelled; ++type) {
            // One bit per pass: type 5 gives 32. Types that are in neither mask are skipped.
            const uint32_t bit = 1u << type;
            if ((full | names) & bit) {
                *refreshCaption = server->GetKindPluralCaption(ObjectTypeToNodeKind(TIFDBObject(type)));
                ifDatabase->RefreshObjects(full & bit, names & bit, false, handlers);
            }
        }
        return true;
    };
    auto onCancel = [ifDatabase] {
        // Stops a statement that runs; an attach that still comes is undone afterwards.
        if (ifDatabase)
            if (TpFIBDatabase* fib = ifDatabase->GetFIBDatabase())
                fib->CancelOperation();
    };
    auto cleanup = [self, guard] {
        // Runs after a cancelled connect, once the worker has ended. If the attach still went
        // through, it is undone here, and only then does the database stop being busy.
        if (guard && guard->GetConnected())
            guard->Disconnect();
        if (self) {
            self->FBusy.remove(guard.data());
            if (guard)
                self->FTree.UpdateDatabaseNodeState(self->FTree.FindDatabaseNode(guard), guard);
            self->UpdateActions();
        }
    };
    bool connected = false;
    try {
        if (!RunExplorerWork(this, database, wait, job, work, onCancel, cleanup))
            return false;
        // Both must hold: the worker reported success and the database still says it is connected.
        connected = job->Result && database->GetConnected();
    } catch (const std::exception& error) {
        // Attached, but a folder could not be read: the reconnect offer, still connected.
        if (const EFIBError* fib = RefreshServerError(error, database)) {
            // The frame goes before the question appears, so it does not cover the explorer any
            // longer.
            wait.reset();
            // However the offer ends, also by throwing the reconnect signal, the database is
            // disconnected and its node updated. A new attempt then starts from a clean state.
            const auto done = qScopeGuard([this, database, node] {
                if (database->GetConnected()) {
                    try {
                        database->Disconnect();
                    } catch (const std::exception&) {
                    }
                }
                FBusy.remove(database);
                FTree.UpdateDatabaseNodeState(node, database);
                UpdateActions();
            });
            FBusy.remove(database);
            HandleRefreshError(database, *fib, *refreshCaption);
            return false;
        }
        // The attach may have worked before the error came. It is undone, and a second failure
        // while doing so is dropped so that the first one is reported.
        if (database->GetConnected()) {
            try {
                database->Disconnect();
            } catch (const std::exception&) {
            }
        }
        wait.reset();
        FBusy.remove(database);
        FTree.UpdateDatabaseNodeState(node, database);
        UpdateActions();
        if (showErrors) {
            if (server)
                server->ShowConnectError(error, {});
            else
                ExplorerDialogs().Error(QString::fromUtf8(error.what()));
        }
        return false;
    }
    wait.reset();
    FBusy.remove(database);
    // Asked after the frame is gone and while the connection exists, since the database's own
    // character set is compared.
    if (connected && ifDatabase && !ConfirmNoneCharset(ifDatabase)) {
        // No: the database stays disconnected, without a message.
        try {
            database->Disconnect();
        } catch (const std::exception&) {
        }
        connected = false;
    }
    if (!connected) {
        FTree.UpdateDatabaseNodeState(node, database);
        UpdateActions();
        return false;
    }
    // Matched by the ReleaseSync on disconnecting. UnregisterDatabase uses the same mechanism to
    // see whether another application has the database.
    database->AcquireSync();
    // From now on the explorer hears when some other code disconnects the database.
    database->AddListener(&FListener);
    FTree.UpdateDatabaseNodeState(node, database);
    try {
        // A failure here is shown but does not undo the connection.
        RefreshDatabaseNode(database, true, false, true);
    } catch (const std::exception& error) {
        ExplorerDialogs().Error(QString::fromUtf8(error.what()));
    }
    if (dmGlobal())
        dmGlobal()->SetCurrentDatabase(database);
    BroadcastObjectChanged(AliasOf(database), 0, -1, {}, nullptr, nullptr, {});
    node->SetExpanded(true);
    // The host above is opened too, or the database node would stay out of sight.
    if (node->Parent())
        node->Parent()->SetExpanded(true);
    SelectNode(node);
    // Opens the branches chosen in the options, which needs the folders filled above.
    DatabaseNodeLoaded(database);
    FChangeTimer.start();
    UpdateActions();
    if (restoreWindows && ChildWindowOptions().SaveDesktop)
        if (TWindowsManager* manager = WindowsManager())
            manager->RestoreDesktop(database);
    return true;
}

// ---------------------------------------------------------------------------------------
// Folders

TcxTreeListNode* TfmDBExplorer::CreateObjectFolderNode(TManagerDatabase* database, int32_t group)
{
    TcxTreeListNode* databaseNode = FTree.FindDatabaseNode(database);
    TBaseServer* server = GetBaseServer();
    if (!databaseNode || !server)
        return nullptr;
    // The group leads to the kind of its items, and that to the picture of the folder. A negative
    // picture means the group has no folder; a hidden kind gets none either.
    const int32_t itemKind = GetObjectKindImage(group);
    int32_t folderKind = GetObjectImageIndex(itemKind);
    if (folderKind < 0 || database->IsNodeKindHidden(itemKind))
        return nullptr;
    auto payload = TExplorerObject::CreateForNode(database, pkKindFolder, {});
    TcxTreeListNode* folder =
        AddExplorerNode(FMainTree, databaseNode, server->GetKindPluralCaption(itemKind), folderKind,
                        std::move(payload));
    // The new node was added at the end; sorting puts it in its place.
    SortDatabaseFolders(databaseNode, database);
    return folder;
}

void TfmDBExplorer::SortDatabaseFolders(TcxTreeListNode* databaseNode, TManagerDatabase* database)
{
    TBaseServer* server = GetBaseServer();
    if (!databaseNode || !database || !server)
        return;
    QList<int32_t> kinds;
    // The server's list of kinds is the wanted order of the folders.
    server->ListNodeKindsEx(database, kinds, false, true);
    SortChildren(databaseNode, false, kinds);
}

void TfmDBExplorer::RemoveHiddenExtraFolder(TcxTreeListNode* databaseNode, int32_t kind)
{
    // The kind names the items, while the tree is searched for the folder holding them, so the one
    // is translated into the other. Reports are found by their group number instead.
    int32_t folderKind = -1;
    switch (kind) {
    case nkReport: {
        if (TcxTreeListNode* folder = FTree.FindObjectNode(FTree.NodeDatabase(databaseNode), 31))
            FMirror.DeleteNodeEverywhere(folder, true);
        return;
    }
    case nkLocalScript: folderKind = nkLocalScriptsFolder; break;
    case nkSharedScript: folderKind = nkSharedScriptsFolder; break;
    case nkFavoriteQuery: folderKind = nkFavoriteQueries; break;
    case nkFavoriteObjects: folderKind = nkFavoriteObjects; break;
    default: return;
    }
    if (TcxTreeListNode* folder = FTree.FindChildNode(databaseNode, folderKind, {}))
        FMirror.DeleteNodeEverywhere(folder, true);
}

// Refreshes the folders of a connected database one kind after another. With reloadExtras it also
// goes through scripts, favourites and reports, and force reads names again that are already
// known.
void TfmDBExplorer::RefreshDatabaseNode(TManagerDatabase* database, bool reloadExtras, bool force,
                                        bool tellEditors)
{
    TBaseServer* server = GetBaseServer();
    TcxTreeListNode* node = FTree.FindDatabaseNode(database);
    if (!server || !node || !database->GetConnected())
        return;
    // Refreshes can be nested, so both flags are saved and put back. The cancel flag starts at
    // false, so a Cancel of an earlier refresh does not stop this one.
    const bool saved = FRefreshing;
    const bool savedCancel = std::exchange(FRefreshCancelled, false);
    FRefreshing = true;
    // Needs its EndUpdate on the exception path as well, which is why the handler below repeats
    // the restoring.
    FMainTree->BeginUpdate();
    try {
        server->MakeDefaultDirectories(database);
        QList<int32_t> kinds;
        server->ListNodeKinds(database, kinds, false);
        auto* ifDatabase = qobject_cast<TIFDatabase*>(database);
        // The other folders would only fail the same way; one Cancel ends the whole refresh.
        const auto lost = [this, ifDatabase] {
            return FRefreshCancelled || (ifDatabase && ifDatabase->IsConnectionLost());
        };
        for (int32_t kind : kinds) {
            RefreshKindFolder(GetObjectKindGroup(kind), database, force, false);
            if (lost())
                break;
        }
        if (reloadExtras && !lost()) {
            for (int32_t kind : server->GetExtraFolderKinds(database)) {
                // A kind hidden in the registration loses a folder it still has.
                if (database->IsNodeKindHidden(kind)) {
                    RemoveHiddenExtraFolder(node, kind);
                    continue;
                }
                // Errors are caught per folder, so one unreadable folder does not keep the others
                // from loading.
                try {
                    if (kind == nkReport) {
                        RefreshKindFolder(31, database, force, false);
                    } else if (kind == nkLocalScript || kind == nkSharedScript) {
                        const int32_t folderKind =
                            kind == nkLocalScript ? nkLocalScriptsFolder : nkSharedScriptsFolder;
                        TcxTreeListNode* folder = FTree.FindChildNode(node, folderKind, {});
                        const QString dir = QString::fromUtf8(database->ScriptDir);
                        if (!folder)
                            folder = AddExplorerNode(
                                FMainTree, node, server->GetKindPluralCaption(kind), folderKind,
                                TExplorerObject::CreateForNode(database, folderKind, dir));
                        // Script folders are emptied and read again each time, so files that were
                        // added or deleted show up.
                        folder->DeleteChildren();
                        if (kind == nkLocalScript && !dir.isEmpty()) {
                            // Makes the directory first, so a fresh registration gets an empty
                            // folder to list.
                            QDir().mkpath(dir);
                            FillScriptsFolder(FMainTree, dir, folder, 170, database);
                        }
                    } else {
                        const int32_t folderKind =
                            kind == nkFavoriteQuery ? nkFavoriteQueries : nkFavoriteObjects;
                        // Favourites are loaded just when the folder is new; an existing one keeps
                        // its nodes.
                        if (!FTree.FindChildNode(node, folderKind, {})) {
                            TcxTreeListNode* folder = AddExplorerNode(
                                FMainTree, node, server->GetKindPluralCaption(kind), folderKind,
                                TExplorerObject::CreateForNode(database, folderKind, {}));
                            if (folderKind == nkFavoriteQueries)
                                LoadExplorerFavorites(folder, database);
                            else
                                LoadFavoriteObjects(database, folder);
                        }
                    }
                } catch (const std::exception& error) {
                    ExplorerDialogs().Error(QString::fromUtf8(error.what()));
                }
            }
        }
    } catch (...) {
        FMainTree->EndUpdate();
        FRefreshing = saved;
        FRefreshCancelled = savedCancel;
        throw;
    }
    SortDatabaseFolders(node, database);
    FMainTree->EndUpdate();
    FRefreshing = saved;
    FRefreshCancelled = savedCancel;
    TabsFollowDatabase(database);
}

void TfmDBExplorer::RefreshObjects(int32_t group, TMetaDatabase* database, bool hidePanel,
                                   bool updateFavoriteCopies, bool reloadContents, bool force)
{
    Q_UNUSED(hidePanel);
    Q_UNUSED(updateFavoriteCopies);
    auto* managed = dynamic_cast<TManagerDatabase*>(database);
    // A disconnected database is left alone; its folders are built when it connects.
    if (!managed || !managed->GetConnected())
        return;
    if (IsDatabaseBusy(managed)) {
        // A read of the database is under way (begun, perhaps, before what this refresh
        // reports was committed): the refresh runs once it has ended, not never.
        QPointer<TfmDBExplorer> self(this);
        // Both the window and the database may be gone when the timer fires, so both are checked.
        // A call that still finds the database busy sets the timer again.
        QPointer<TManagerDatabase> later(managed);
        QTimer::singleShot(50, this, [self, later, group, hidePanel, updateFavoriteCopies, reloadContents, force] {
            if (self && later)
                self->RefreshObjects(group, later, hidePanel, updateFavoriteCopies, reloadContents, force);
        });
        return;
    }
    // The schemas group stands for the whole database. Another group is tried as an extra folder
    // first and is refreshed as a kind folder when it is none.
    if (group == ogSchemas)
        RefreshDatabaseNode(managed, true, force || reloadContents, true);
    else if (!RefreshExtraFolder(group, managed))
        RefreshKindFolder(group, managed, force || reloadContents, false);
}

// Brings one folder in line with its collection: removes it when hidden, makes it when missing,
// reads the names when needed and refills it. With force the names are read again; with fill they
// are read even if nobody asked for them at connect.
void TfmDBExplorer::RefreshKindFolder(int32_t group, TManagerDatabase* database, bool force,
                                      bool fill)
{
    auto* server = dynamic_cast<TIFServer*>(GetBaseServer());
    if (!server || group < 0)
        return;
    TcxTreeListNode* folder = FTree.FindObjectNode(database, group);
    if (database->IsNodeKindHidden(GetObjectKindImage(group))) {
        // The registration hides the kind: its folder goes, copies included.
        if (folder)
            FMirror.DeleteNodeEverywhere(folder, true);
        return;
    }
    if (!folder)
        folder = CreateObjectFolderNode(database, group);
    if (!folder)
        return;
    TRefreshableMetaCollection* collection = server->GetAnyCollection(group, database, false);
    if (!collection)
        return;
    const int32_t kind = GetObjectKindImage(group);
    // The names are unread and not needed yet. The folder just claims to have children, which
    // shows the expand button, and opening it calls this method again through EnsureNodeLoaded.
    if (!(force || fill || collection->IsNamesRefreshed() || database->RefreshOnConnect)) {
        folder->DeleteChildren();
        folder->SetHasChildren(true);
        return;
    }
    if (!collection->IsNamesRefreshed() || force) {
        // Reading the names runs in a worker behind the waiting frame.
        const bool full = server->HasDetails(kind) && database->RefreshOnConnect;
        // A set caption makes ReadInWorker offer a reconnect when the read fails. The guard clears
        // it again, so reads of single objects do not make that offer.
        FLoadingCaption = server->GetKindPluralCaption(kind);
        const auto loaded = qScopeGuard([this] { FLoadingCaption.clear(); });
        // After a failed or cancelled read the folder keeps the nodes it had.
        if (!ReadInWorker(database,
                          SPrintf(Loc("sLoadingFolder", "Loading %s..."), {server->GetKindPluralCaption(kind)}),
                          [collection, full] { full ? collection->Refresh() : collection->RefreshNames(); }))
            return;
    }
    // The user's expanded and selected nodes, focus and scroll position come back.
    const bool expanded = folder->Expanded();
    // With refresh on connect the details were read along with the names, so the sub-folders can
    // be filled without another read.
    const bool withSubFolders = database->RefreshOnConnect;
    FMainTree->RefillChildren(folder, [&](TcxTreeListNode* parent) {
        LoadFolderObjects(parent, collection, kind, withSubFolders);
    });
    // A folder closes when its children are removed, so an open one is opened again.
    if (expanded)
        folder->SetExpanded(true);
}

void TfmDBExplorer::LoadFolderObjects(TcxTreeListNode* folder,
                                      TRefreshableMetaCollection* collection, int32_t kind,
                                      bool withSubFolders)
{
    auto* server = dynamic_cast<TIFServer*>(GetBaseServer());
    if (!folder || !collection || !server)
        return;
    // The folder's copies in the tabs follow it.
    const auto mirror = qScopeGuard([this, folder] { TabsFollowNode(folder); });
    // From here on the folder no longer claims unread children. If nothing is visible it stays
    // without an expand button.
    folder->DeleteChildren();
    folder->SetHasChildren(false);
    QList<QObject*> items;
    items.reserve(collection->Count());
    for (int32_t i = 0; i < collection->Count(); ++i)
        items << collection->GetItem(i);
    const bool details = server->HasDetails(kind);
    // The nodes are made without a parent, sorted, and added in one call, so the tree is told once
    // and not per object.
    QList<QTreeWidgetItem*> batch;
    batch.reserve(items.size());
    for (QObject* item : items) {
        // Objects the server hides get no node, so the folder can hold fewer entries than the
        // collection.
        if (!server->IsEntryVisible(item))
            continue;
        // An inactive object differs from an active one just by its node kind: 263 for database
        // triggers, 88 for other triggers and contexts.
        int32_t nodeKind = kind;
        if (auto* trigger = qobject_cast<TIFTriggerItem*>(item); trigger && trigger->Inactive)
            nodeKind = 88;
        else if (auto* dbTrigger = qobject_cast<TIFDBTrigger*>(item);
                 dbTrigger && dbTrigger->GetInactive())
            nodeKind = 263;
        else if (auto* context = qobject_cast<TIFContextMetaItem*>(item);
                 context && context->GetInactive())
            nodeKind = 88;
        auto payload = TExplorerObject::Create(item);
        // Some objects do not know their database. The payload then takes the folder's, as finding
        // the object later needs it.
        if (!payload->Database)
            payload->SetDatabase(FTree.NodeDatabase(folder));
        auto* node = new TcxTreeListNode;
        node->SetTexts(0, payload->GetDisplayText());
        SetNodeKind(node, nodeKind);
        ExplorerNode(node)->SetPayload(std::move(payload));
        batch << node;
    }
    // The tree's order: objects by caption, columns as the collection holds them.
    SortNodesByCaption(batch);
    folder->addChildren(batch);
    // Objects without details have no sub-folders, so their nodes are finished.
    if (!details)
        return;
    for (QTreeWidgetItem* child : batch) {
        auto* node = static_cast<TcxTreeListNode*>(child);
        // Either the sub-folders are filled from the model now, or the node claims children and
        // EnsureNodeLoaded fills it when it is opened.
        if (withSubFolders)
            server->ExpandExplorerNode(ExplorerNode(node), nullptr);
        else
            node->SetHasChildren(true);
    }
}

// Runs one read behind the waiting frame and returns true only when it finished. Errors are shown
// here, so callers just stop on false. The event loop runs meanwhile, and nodes held by the caller
// may be gone afterwards.
bool TfmDBExplorer::ReadInWorker(TManagerDatabase* database, const QString& waitText,
                                 const std::function<void()>& read)
{
    auto* server = dynamic_cast<TIFServer*>(GetBaseServer());
    std::unique_ptr<IExplorerWait> wait = StartExplorerWait(this, waitText);
    auto job = std::make_shared<TWorkerJob>();
    // Kept until the worker has really ended: on success and error it is removed below, after a
    // cancel by the cleanup function.
    FBusy.insert(database);
    QPointer<TfmDBExplorer> self(this);
    QPointer<TManagerDatabase> guard(database);
    bool finished = false;
    try {
        finished = RunExplorerWork(
            this, database, wait, job,
            [read] {
                read();
                return true;
            },
            [database] {
                if (auto* db = qobject_cast<TIFDatabase*>(database))
                    if (TpFIBDatabase* fib = db->GetFIBDatabase())
                        fib->CancelOperation();
            },
            [self, guard] {
                if (self)
                    self->FBusy.remove(guard.data());
            });
    } catch (const std::exception& error) {
        FBusy.remove(database);
        // Returns without a message, because the handling of the lost connection asks the user
        // itself.
        if (EndedByLostConnection(error, database))
            return false;
        // The offer is made for folder reads, which set FLoadingCaption. Other reads get the plain
        // error message.
        if (const EFIBError* fib = RefreshServerError(error, database); fib && !FLoadingCaption.isEmpty()) {
            try {
                HandleRefreshError(database, *fib, FLoadingCaption);
            } catch (const EErrorNeedReconnect&) {
                // Not a connect command: the load ends, the folder stays as it was.
            }
            return false;
        }
        if (server)
            server->ShowDatabaseError(error, QStringLiteral("fmDBExplorer"));
        return false;
    }
    if (!finished) {
        // Tells a surrounding RefreshDatabaseNode to stop, so one Cancel does not lead on to the
        // next folder. The database stays busy until the worker ends.
        FRefreshCancelled = true;
        return false;
    }
    FBusy.remove(database);
    return true;
}

// Returns whether the node may open. A loaded node may at once; an unloaded one is filled first,
// by a forced read for a folder and by reading the details for an object.
bool TfmDBExplorer::EnsureNodeLoaded(TcxTreeListNode* node)
{
    TExplorerObject* payload = NodePayload(node);
    if (!payload || !IsNodeUnloaded(node))
        return true;
    TManagerDatabase* database = FTree.NodeDatabase(node);
    // A second read of a busy database is refused, so the node stays closed and can be tried again
    // later.
    if (!database || !database->GetConnected() || FBusy.contains(database))
        return false;
    TBaseServer* server = GetBaseServer();
    if (payload->Kind == pkKindFolder) {
        RefreshKindFolder(GetObjectKindGroup(GetObjectKindByImageIndex(NodeKind(node))), database,
                          true, true);
        // An empty folder answers false, since there is nothing to open.
        return database->GetConnected() && node->Count() > 0;
    }
    if (server && server->HasDetails(NodeKind(node))) {
        // An object whose details were never read is read in a worker behind the waiting
        // frame; the sub-folders are then filled from the model.
        TMetaItem* item = nullptr;
        try {
            bool cancelled = false;
            item = qobject_cast<TMetaItem*>(ReadExplorerMetaObject(this, payload, &cancelled));
            if (cancelled)
                return false;
        } catch (const std::exception& error) {
            server->ShowDatabaseError(error, QStringLiteral("fmDBExplorer"));
            return false;
        }
        // A refreshed object needs no read, and neither does a new one; both are expanded from the
        // model.
        if (item && !item->IsRefreshed() && !item->IsNew()) {
            if (!ReadInWorker(database, SPrintf(Loc("sLoadingFolder", "Loading %s..."), {payload->GetDisplayText()}),
                              [item] { item->CheckRefresh(); }))
                return false;
            UpdateActions();
        }
        try {
            // Filling the sub-folders reads the model on this thread, so a worker must not change
            // it at the same time.
            const std::lock_guard<std::recursive_mutex> model(ModelLock(database));
            // The claim is dropped before filling, so an object that turns out to have nothing
            // below it loses its expand button.
            node->SetHasChildren(false);
            server->ExpandExplorerNode(ExplorerNode(node), nullptr);
        } catch (const std::exception& error) {
            server->ShowDatabaseError(error, QStringLiteral("fmDBExplorer"));
            return false;
        }
    }
    return true;
}

void TfmDBExplorer::DatabaseNodeLoaded(TManagerDatabase* database)
{
    // Without refresh on connect opening a branch would start a read for it, so the branches stay
    // closed.
    if (!database->RefreshOnConnect)
        return;
    TcxTreeListNode* node = FTree.FindDatabaseNode(database);
    if (!node)
        return;
    node->SetExpanded(true);
    TIBDBExplorerOptions* options = ExplorerOptions();
    if (!options)
        return;
    // Ties the kinds a folder can stand for to the option that opens it. Triggers, procedures and
    // database triggers have two entries because inactive ones have a kind of their own.
    static const QList<std::pair<QList<int32_t>, TIBDBExplorerOptions::TExpandBranch>> branches = {
        {{nkTable}, TIBDBExplorerOptions::ebTables},
        {{nkView}, TIBDBExplorerOptions::ebViews},
        {{nkProcedure, nkProcedureInactive}, TIBDBExplorerOptions::ebProcedures},
        {{nkTrigger, nkTriggerInactive}, TIBDBExplorerOptions::ebTriggers},
        {{nkUDF}, TIBDBExplorerOptions::ebUDFs},
        {{nkRole}, TIBDBExplorerOptions::ebRoles},
        {{nkDomain}, TIBDBExplorerOptions::ebDomains},
        {{nkGenerator}, TIBDBExplorerOptions::ebGenerators},
        {{nkException}, TIBDBExplorerOptions::ebExceptions},
        {{nkDBTrigger, nkDBTriggerInactive}, TIBDBExplorerOptions::ebDBTriggers},
    };
    const auto expand = options->ExpandBranches;
    for (int i = 0; i < node->Count(); ++i) {
        TcxTreeListNode* folder = node->Items(i);
        // The folder's picture leads back to the kind of its items, which is what the table lists.
        const int32_t itemKind = GetObjectKindByImageIndex(NodeKind(folder));
        for (const auto& [kinds, member] : branches)
            if (kinds.contains(itemKind) && expand.testFlag(member))
                folder->SetExpanded(true);
    }
}

void TfmDBExplorer::RefreshFocused()
{
    TcxTreeListNode* node = FMainTree->FocusedNode();
    if (!node || FRefreshing)
        return;
    TManagerDatabase* database = FTree.NodeDatabase(node);
    if (!database) {
        // A host node or its Users folder reads the host's users again.
        TcxTreeListNode* top = node;
        // The host's registration is looked up from the top node, so the command works from a node
        // further down as well.
        while (top->Parent())
            top = top->Parent();
        if (TIFHost* host = NodeHost(top); host && host->GetConnected())
            RefreshHostFolders(host, true);
        return;
    }
    if (!database->GetConnected() || FBusy.contains(database))
        return;
    // The assistant should not read while the nodes are being replaced; the timer starts again at
    // the end.
    FChangeTimer.stop();
    // The place of the user: the focused node's path comes back after the reload.
    const TNodePath path = FTree.BuildNodePath(node, false);
    const int32_t nodeClass = FTree.GetNodeClass(node);
    try {
        // Class 2 refreshes the whole database with its names read again, leaving the extra
        // folders alone. Deeper nodes refresh just the folder of their category.
        if (nodeClass == 2) {
            RefreshDatabaseNode(database, false, true, true);
        } else if (nodeClass > 1) {
            const int32_t category = FTree.GetNodeCategory(node);
            if (category >= 0 && category != nkFavoriteObjects)
                RefreshKindFolder(GetObjectKindGroup(category), database, true, true);
        }
    } catch (const std::exception& error) {
        if (!EndedByLostConnection(error, database))
            ExplorerDialogs().Error(QString::fromUtf8(error.what()));
    }
    bool loading = false;
    // The nodes were replaced, so the place is found again by its path and not by the old pointer,
    // which may be dead.
    TcxTreeListNode* back = FTree.NavigateToPath(path, false, loading);
    // A vanished object leaves the focus on the nearest ancestor that is still there.
    for (TNodePath shorter = path; !back && shorter.size() > 1;) {
        shorter.removeLast();
        back = FTree.NavigateToPath(shorter, false, loading);
    }
    if (back) {
        back->MakeVisible();
        SelectNode(back);
    }
    FChangeTimer.start();
}

// ---------------------------------------------------------------------------------------
// Disconnecting

bool TfmDBExplorer::DisconnectDatabase(TMetaDatabase* database)
{
    // Asks first and disconnects last: the other listeners, then the windows of the database. A
    // refusal from either returns false with the connection still open.
    auto* managed = qobject_cast<TManagerDatabase*>(database);
    if (!managed || FBusy.contains(database))
        return false;
    bool result = true;
    TcxTreeListNode* node = FTree.FindDatabaseNode(managed);
    TcxTreeListNode* focused = FMainTree->FocusedNode();
    bool focusBelow = false;
    // Notes whether the focus is on the database node or below it, because the children are
    // deleted later and the focus would go with them.
    for (TcxTreeListNode* n = focused; n && node; n = n->Parent())
        focusBelow = focusBelow || n == node;
    // Taken before disconnecting, as the current database may be another one afterwards.
    const bool wasCurrent = dmGlobal() && dmGlobal()->GetCurrentDatabase() == database;
    // Every other listener of the database may refuse, and every window of it.
    if (!managed->CanDisconnectFor(&FListener))
        return false;
    if (TWindowsManager* manager = WindowsManager())
        if (!manager->CloseWindowsOfDatabase(database, false))
            return false;
    {
        // While this is set DatabaseDisconnectedElsewhere does nothing, so the explorer does not
        // react to its own disconnect.
        const bool saved = FDisconnecting;
        FDisconnecting = true;
        try {
            if (managed->GetConnected() && !managed->Disconnect()) {
                FDisconnecting = saved;
                return false;
            }
            // Gives back the sync taken in ConnectDatabaseOnce. The count is tested because not
            // each connected database went through there.
            if (managed->SyncUseCount() > 0)
                managed->ReleaseSync();
        } catch (const std::exception& error) {
            ExplorerDialogs().Error(QString::fromUtf8(error.what()));
            // An error on the way does not matter if the connection is closed all the same; the
            // tree then still has to follow.
            result = !managed->GetConnected();
        }
        FDisconnecting = saved;
    }
    if (result)
        managed->RemoveListener(&FListener);
    try {
        // Cleared before the next current database is chosen, or the one just disconnected could
        // be remembered.
        FFirstConnected = nullptr;
        if (wasCurrent && dmGlobal())
            dmGlobal()->SetCurrentDatabase(FirstConnectedDatabase());
        BroadcastObjectChanged(AliasOf(database), 0, -1, {}, nullptr, nullptr, {});
        if (node) {
            FMainTree->BeginUpdate();
            node->DeleteChildren();
            FTree.UpdateDatabaseNodeState(node, managed);
            FMainTree->EndUpdate();
            // Puts the focus on the database node in place of the deleted child it was on.
            if (focusBelow)
                SelectNode(node);
            TabsFollowDatabase(database);
        }
        // Called directly, so the assistant and the connected count follow at once and not after
        // 300 ms.
        ChangeTimerTimer();
    } catch (const std::exception&) {
    }
    UpdateActions();
    return result;
}

void TExplorerDatabaseListener::DatabaseDisconnecting(TMetaDatabase* database)
{
    // The notice arrives while the disconnect is still going on. The reaction is queued to run
    // afterwards, when the state is final, and both pointers are checked again then.
    QPointer<TfmDBExplorer> explorer(FExplorer);
    QPointer<TMetaDatabase> guard(database);
    QMetaObject::invokeMethod(
        FExplorer,
        [explorer, guard] {
            if (explorer && guard)
                explorer->DatabaseDisconnectedElsewhere(guard);
        },
        Qt::QueuedConnection);
}

void TfmDBExplorer::DatabaseDisconnectedElsewhere(TMetaDatabase* database)
{
    auto* managed = qobject_cast<TManagerDatabase*>(database);
    // Between the notice and this call the database may have been connected again or be busy
    // connecting; its nodes must then stay.
    if (!managed || FDisconnecting || managed->GetConnected() || FBusy.contains(database))
        return;
    // The same release as in DisconnectDatabase, without questions, because the connection is
    // already gone.
    managed->RemoveListener(&FListener);
    if (managed->SyncUseCount() > 0)
        managed->ReleaseSync();
    FFirstConnected = nullptr;
    if (TcxTreeListNode* node = FTree.FindDatabaseNode(managed)) {
        node->DeleteChildren();
        FTree.UpdateDatabaseNodeState(node, managed);
    }
    UpdateActions();
}

// ---------------------------------------------------------------------------------------
// Registering and unregistering

namespace {

QString LockMessage(const QString& alias, const QString& host)
{
    // A null string, not just an empty one, selects the text for a single database;
    // UnregisterDatabase passes it that way.
    if (host.isNull())
        return SPrintf(
            Loc("sDBIsLocked",
                "Registered database '%s' is used or edited\r\nin another Tolv application and "
                "cannot be unregistered.\r\nTo unregister the database you should disconnect "
                "from this database\r\nor cancel editing of the database properties in all "
                "other Tolv applications."),
            {alias});
    return SPrintf(
        Loc("sHostDBIsLocked",
            "Registered database '%s' is used or edited\r\nin another Tolv application and "
            "cannot be unregistered.\r\nTo unregister the host '%s' you should disconnect "
            "from this database\r\nor cancel editing of the database properties in all other "
            "Tolv applications."),
        {alias, host});
}

} // namespace

// Checks, asks, disconnects and closes windows first; each step can stop it with the registration
// untouched. Only then are the alias line, the node and the registration removed.
void TfmDBExplorer::UnregisterDatabase(TManagerDatabase* database, bool ask)
{
    if (!database || FBusy.contains(database))
        return;
    // The sync is taken for a moment just to see whether someone else holds it too, and given back
    // before the question is asked.
    database->AcquireSync();
    const bool shared = database->IsSyncShared();
    database->ReleaseSync();
    if (shared) {
        ExplorerDialogs().Information(LockMessage(AliasOf(database), QString()));
        return;
    }
    if (ask && !ExplorerDialogs().AskYesNo(SPrintf(
                   Loc("sUnregisterDatabaseQ", "Unregister database '%s'?"), {AliasOf(database)})))
        return;
    if (database->GetConnected()) {
        DisconnectDatabase(database);
        // The user or a window may have refused the disconnect; a connected database stays
        // registered.
        if (database->GetConnected())
            return;
    }
    // A window of the database that stays open (its user cancelled) keeps it registered.
    if (TWindowsManager* manager = WindowsManager())
        if (!manager->CloseWindowsOfDatabase(database, false))
            return;
    // Copied now, because the broadcast at the end needs the alias after the database has left the
    // collection.
    const QString alias = AliasOf(database);
    if (OnDatabaseUnregistered)
        OnDatabaseUnregistered(database);
    RemoveDatabaseFromExplorer(database);
    // Moved on before the database is removed, so the data module does not keep pointing at it.
    if (dmGlobal() && dmGlobal()->GetCurrentDatabase() == database)
        dmGlobal()->SetCurrentDatabase(FirstConnectedDatabase());
    if (auto* collection = qobject_cast<TMetaCollection*>(database->Collection())) {
        const int32_t index = collection->IndexOfObject(database);
        // The collection may free the database here, so the pointer is not used after this line.
        if (index >= 0)
            collection->DeleteItem(index, false);
    }
    FFirstConnected = nullptr;
    // UnregisterHostDatabases sets this flag and saves once at its end, not once per database.
    if (!FBatchUnregister) {
        StartWait();
        SaveRepository();
        StopWait();
    }
    BroadcastObjectChanged(alias, 0, -1, {}, nullptr, nullptr, {});
}

void TfmDBExplorer::SaveRepository()
{
    ++FSaveCount;
    SaveRegistrations();
}

void TfmDBExplorer::RemoveDatabaseFromExplorer(TManagerDatabase* database)
{
    if (TWindowsManager* manager = WindowsManager())
        manager->CloseWindowsOfDatabase(database, false);
    TabsDatabaseRemoved(database);
    TcxTreeListNode* node = FTree.FindDatabaseNode(database);
    if (!node)
        return;
    // The node to focus is chosen while the old one still shows its place in the tree.
    TcxTreeListNode* next = FTree.GetNodeAfterDelete(node);
    TcxTreeListNode* parent = node->Parent();
    node->Delete();
    // The host node goes with its last database unless the host itself is registered. The node to
    // focus is then worked out again, since the first choice could be the host node being deleted.
    if (IsEmptyHostNode(parent)) {
        next = FTree.GetNodeAfterDelete(parent);
        parent->Delete();
    }
    SelectNode(next);
}

void TfmDBExplorer::UnregisterHostDatabases(const QString& host, const QString& port,
                                            int32_t tunnel, bool ask)
{
    // Collected first, because unregistering changes the registrations. A database belongs to the
    // host when host, port and connection type all agree.
    QList<TManagerDatabase*> members;
    for (TManagerDatabase* database : RegisteredDatabases())
        if (QString::fromUtf8(database->GetHost()) == host &&
            QString::fromUtf8(database->GetPort()) == port &&
            int32_t(database->DBConnectionType) == tunnel)
            members << database;
    const QString caption = FormatHostName(host, port, tunnel);
    // All members are checked before the first is removed, so one database in use elsewhere stops
    // the whole command with nothing changed.
    for (TManagerDatabase* database : members) {
        database->AcquireSync();
        const bool shared = database->IsSyncShared();
        database->ReleaseSync();
        if (shared) {
            ExplorerDialogs().Information(LockMessage(AliasOf(database), caption));
            return;
        }
    }
    if (ask && !ExplorerDialogs().AskYesNo(SPrintf(
                   Loc("sUnregisterHost", "Are you sure you want to unregister host '%s'?"),
                   {caption})))
        return;
    StartWait();
    // Holds back the saving in UnregisterDatabase. A database that refuses to close stays, and so
    // does its host node.
    FBatchUnregister = true;
    for (TManagerDatabase* database : members)
        UnregisterDatabase(database, false);
    FBatchUnregister = false;
    // The host's own registration goes as well.
    if (TIFHosts* hosts = TIFServer::RegisteredHosts())
        delete hosts->FindHost(host.toUtf8(), port.toUtf8(), TDBConnectionType(tunnel));
    // The host node goes with its last database; a host node left empty goes now.
    for (int i = FMainTree->Count() - 1; i >= 0; --i)
        if (IsHostNodeKind(NodeKind(FMainTree->Items(i))) &&
            FMainTree->Items(i)->Texts(0) == caption && FMainTree->Items(i)->Count() == 0)
            FMainTree->Items(i)->Delete();
    // One save for the databases and the host together.
    SaveRepository();
    StopWait();
    emit DatabaseListChanged();
}

void TfmDBExplorer::UnregisterFocusedDatabase()
{
    UnregisterDatabase(FocusedDatabase(), true);
    emit DatabaseListChanged();
}

void TfmDBExplorer::UnregisterFocusedHost()
{
    TcxTreeListNode* node = FMainTree->FocusedNode();
    if (!node)
        return;
    // From a database node the host is taken from its registration, so the command also works when
    // the tree shows no host nodes.
    if (TManagerDatabase* database = FTree.NodeDatabase(node)) {
        UnregisterHostDatabases(QString::fromUtf8(database->GetHost()),
                                QString::fromUtf8(database->GetPort()),
                                int32_t(database->DBConnectionType), true);
        return;
    }
    // Without a database the nearest host node with a payload is used. CaptionSuffix carries the
    // port and ParentKind the connection type.
    for (TcxTreeListNode* n = node; n; n = n->Parent())
        if (IsHostNodeKind(NodeKind(n)))
            if (TExplorerObject* host = NodePayload(n)) {
                UnregisterHostDatabases(host->Name, host->CaptionSuffix, host->ParentKind, true);
                return;
            }
}

void TfmDBExplorer::Register(bool database)
{
    // Stays -1, which is not Accepted, unless a wizard reports a result.
    int result = -1;
    if (database) {
        // The database wizard starts from the focused registration, else the focused host.
        TRegisterDatabaseRequest request;
        request.Owner = this;
        if (TManagerDatabase* selected = FocusedDatabase()) {
            request.HostName = QString::fromUtf8(selected->GetHost());
            request.Alias = AliasOf(selected);
        } else if (TcxTreeListNode* node = FMainTree->FocusedNode(); node && IsHostNodeKind(NodeKind(node))) {
            if (TExplorerObject* host = NodePayload(node))
                request.HostName = host->Name;
        }
        result = RunCreator(creators::kRegisterDatabaseWizard, request);
    } else {
        TOwnerRequest request{this};
        result = RunCreator(creators::kRegisterHostWizard, request);
    }
    if (result != QDialog::Accepted)
        return;
    // The wizard changed the registrations, so the tree is built again from them.
    RebuildTree();
    FMainTree->setFocus();
    emit DatabaseListChanged();
}

void TfmDBExplorer::FillQuickJumpMenu(QMenu* menu)
{
    menu->clear();
    const QList<TManagerDatabase*> databases = RegisteredDatabases();
    TImageList* images = FMainTree->Images();
    // The menu entries carry positions in the list of registrations, so the menu has to be filled
    // again after that list changes.
    for (int i = 0; i < databases.size(); ++i) {
        TManagerDatabase* database = databases[i];
        QAction* action =
            menu->addAction(AliasOf(database) + QStringLiteral(" - [") +
                            QString::fromUtf8(database->GetName()) + QLatin1Char(']'));
        action->setObjectName(QStringLiteral("bbDB%1").arg(i));
        action->setData(i);
        action->setCheckable(true);
        action->setChecked(database->GetConnected());
        // The picture shows the state at the time of filling, as the check mark does.
        if (images)
            action->setIcon(
                images->Icon(database->GetConnected() ? nkConnectedDatabase : nkDatabase));
        connect(action, &QAction::triggered, this, [this, i] { JumpToDatabase(i); });
    }
}

void TfmDBExplorer::JumpToDatabase(int index)
{
    const QList<TManagerDatabase*> databases = RegisteredDatabases();
    // The list may have become shorter since the menu was filled, so the position is checked.
    if (index < 0 || index >= databases.size())
        return;
    TManagerDatabase* database = databases[index];
    // A hidden database has no node; the filter is lifted first, which rebuilds the tree and makes
    // one.
    if (!database->GetConnected() && FOptions.HideDisconnected)
        SetHideDisconnected(false);
    TcxTreeListNode* node = FTree.FindDatabaseNode(database);
    if (node) {
        node->MakeVisible();
        SelectNode(node);
    }
}

// ---------------------------------------------------------------------------------------
// Object changes

namespace {

// The folder of a group once its children were read (a folder still claiming children is
// read when it opens, with whatever the collection then holds).
TcxTreeListNode* LoadedFolder(const TExplorerTree& tree, TMetaDatabase* database, int32_t group)
{
    // Null also means a folder not read yet. The callers then do nothing, since opening it will
    // show the current state.
    TcxTreeListNode* folder = database ? tree.FindObjectNode(database, group) : nullptr;
    if (!folder || (folder->childCount() == 0 && folder->HasChildren()))
        return nullptr;
    return folder;
}

TcxTreeListNode* ChildByName(TcxTreeListNode* folder, const QString& name)
{
    for (int i = 0; folder && i < folder->childCount(); ++i) {
        auto* child = static_cast<TcxTreeListNode*>(folder->child(i));
        // Compares the payload's name and not the caption, which can show more than the name. A
        // null folder gives null, so calls can be nested.
        if (TExplorerObject* payload = NodePayload(child); payload && payload->Name == name)
            return child;
    }
    return nullptr;
}

} // namespace

// Shows a new object by filling its folder again from the collection instead of adding one node,
// so sorting and visibility follow the same rules. An object already shown is left alone.
void TfmDBExplorer::AddObjectNode(const QString& name, int32_t group, TMetaDatabase* database)
{
    TcxTreeListNode* folder = LoadedFolder(FTree, database, group);
    auto* server = dynamic_cast<TIFServer*>(GetBaseServer());
    if (!folder || !server || ChildByName(folder, name))
        return;
    TRefreshableMetaCollection* collection = server->GetAnyCollection(group, database, false);
    if (!collection)
        return;
    FMainTree->BeginUpdate();
    LoadFolderObjects(folder, collection, GetObjectKindImage(group), false);
    FMainTree->EndUpdate();
    // The name may still be missing when the collection lacks it or the server hides it; the focus
    // then stays where it was.
    if (TcxTreeListNode* node = ChildByName(folder, name)) {
        node->MakeVisible();
        SelectNode(node);
    }
}

void TfmDBExplorer::RemoveObjectNode(const QString& name, int32_t group, TMetaDatabase* database)
{
    const int32_t kind = GetObjectKindImage(group);
    if (TcxTreeListNode* node = ChildByName(LoadedFolder(FTree, database, group), name)) {
        // The tabs are told while the node still exists, because their copies are found through
        // it.
        TabsNodeDeleting(node);
        FMainTree->BeginUpdate();
        delete node;
        FMainTree->EndUpdate();
    }
    // Done even when the folder was not loaded, as a favourite can exist without it.
    RemoveFavoriteCopies(database, name, kind);
}

void TfmDBExplorer::RefreshObjectNode(const QString& name, int32_t group, TMetaDatabase* database)
{
    TcxTreeListNode* node = ChildByName(LoadedFolder(FTree, database, group), name);
    // Sub-folders are refilled just for a node that already shows them; an unloaded one reads the
    // current state when it opens. The result may be another node or null.
    if (node && node->Count() > 0 && !IsNodeUnloaded(node))
        node = RefillSubFolders(node, name, group, database);
    if (TExplorerObject* payload = NodePayload(node)) {
        RefreshFavoriteCopies(*payload);
        // The caption follows the payload, whose display text may have changed with the object.
        node->SetTexts(0, payload->GetDisplayText());
        // The assistant shows the focused object's text as it was: it follows the change.
        if (node == FMainTree->FocusedNode())
            FChangeTimer.start();
    }
}

TcxTreeListNode* TfmDBExplorer::RefillSubFolders(TcxTreeListNode* node, const QString& name, int32_t group, TMetaDatabase* database)
{
    // A loaded object's sub-folders (a table's columns, triggers...) show what the model
    // holds after the save; an object not read since is read in a worker first.
    auto* server = dynamic_cast<TIFServer*>(GetBaseServer());
    // Returns the node to go on with. When nothing can be read it is the one passed in; after a
    // wait it is looked up again by name, because the old pointer may be dead.
    TManagerDatabase* owner = FTree.NodeDatabase(node);
    TExplorerObject* payload = NodePayload(node);
    if (!server || !owner || !owner->GetConnected() || FBusy.contains(owner) || !payload)
        return node;
    TMetaItem* found = nullptr;
    try {
        found = qobject_cast<TMetaItem*>(ReadExplorerMetaObject(this, payload));
    } catch (const std::exception&) {
        return node;
    }
    if (TMetaItem* item = found; item && !item->IsRefreshed() && !item->IsNew()) {
        // The worker checks the guard before reading, in case the object went away before its
        // turn.
        QPointer<TMetaItem> guard(item);
        if (!ReadInWorker(owner, SPrintf(Loc("sLoadingFolder", "Loading %s..."), {payload->GetDisplayText()}),
                          [guard] {
                              if (guard)
                                  guard->CheckRefresh();
                          }))
            return ChildByName(LoadedFolder(FTree, database, group), name);
        // The tree may have changed while the worker ran.
        node = ChildByName(LoadedFolder(FTree, database, group), name);
        if (!node)
            return nullptr;
    }
    try {
        const std::lock_guard<std::recursive_mutex> model(ModelLock(owner));
        server->ExpandExplorerNode(ExplorerNode(node), nullptr);
        // Sorted after filling, so the refilled sub-folders keep a fixed order.
        SortChildren(node, false);
    } catch (const std::exception& error) {
        server->ShowDatabaseError(error, QStringLiteral("fmDBExplorer"));
    }
    return node;
}

bool TfmDBExplorer::SyncSelection(const QString& name, int32_t group, TMetaDatabase* database)
{
    // False means the object has no node at the moment, either because its folder is unread or
    // because it is not in it. The folder is not loaded for this.
    TcxTreeListNode* node = ChildByName(LoadedFolder(FTree, database, group), name);
    if (!node)
        return false;
    node->MakeVisible();
    SelectNode(node);
    return true;
}

void TfmDBExplorer::NotifyObjectChanged(const QString& name, int32_t group, int32_t subGroup,
                                        const QString& subName, QObject* sender,
                                        TMetaDatabase* database, const QString& previousName)
{
    // One change is kept at a time: a later notice takes the place of the waiting one and starts
    // the 100 ms again.
    FPending = TObjectChange{name, group, subGroup, subName, sender, database, previousName};
    FRefresh.start();
    FChangeTimer.start();
}

void TfmDBExplorer::RefreshTimer()
{
    FRefresh.stop();
    // Copied, because receivers of the broadcast may report changes themselves and overwrite the
    // pending one.
    const TObjectChange change = FPending;
    BroadcastObjectChanged(change.Name, change.Group, change.SubGroup, change.SubName,
                           change.Sender, change.Database, change.PreviousName);
}

void TfmDBExplorer::BroadcastObjectChanged(const QString& name, int32_t group, int32_t subGroup,
                                           const QString& subName, QObject* sender,
                                           TMetaDatabase* database, const QString& previousName)
{
    // A handler set here takes the change alone; the windows are then not told.
    if (OnBroadcast) {
        OnBroadcast(TObjectChange{name, group, subGroup, subName, sender, database, previousName});
        return;
    }
    if (TWindowsManager* manager = WindowsManager())
        manager->BroadcastObjectChange(name, subName, group, subGroup, sender, database,
                                       previousName);
}

void TfmDBExplorer::ChangeTimerTimer()
{
    FChangeTimer.stop();
    // The timer can still fire while the window or the application goes down, when the tree and
    // the model may no longer be usable.
    if (FDestroying || QCoreApplication::closingDown())
        return;
    if (auto* databases = qobject_cast<TMetaDatabases*>(TIFServer::RegisteredDatabases()))
        databases->UpdateConnectedCount();
    RefreshSQLAssistant();
}

void TfmDBExplorer::RefreshSQLAssistant()
{
    // A hidden pane costs no read and no text.
    if (FAssistantPane->isHidden())
        return;
    TcxTreeListNode* node = FMainTree->FocusedNode();
    // Tries the richest display first: the assistant view, then the DDL frame, then a text stored
    // with the node, and last a text built from the tree. A display that is not used is hidden or
    // freed before the next is tried.
    if (ShowAssistantView(node)) {
        delete FAssistantFrame;
        FAssistantFrame = nullptr;
        return;
    }
    HideAssistantView();
    TExplorerObject* payload = NodePayload(node);
    if (payload && ShowObjectFrame(node))
        return;
    FreeObjectFrame();
    if (!payload) {
        FAssistant->clear();
        return;
    }
    // Nodes that carry their own text show it as it is, without asking the model.
    if (!payload->SourceText.isEmpty()) {
        FAssistant->setPlainText(payload->SourceText);
        return;
    }
    const TAssistantContent content = FillAssistantContent(FTree, node);
    QStringList lines;
    if ((IsDatabaseNodeKind(NodeKind(node)) && payload->Database) || IsHostNodeKind(NodeKind(node))) {
        // The information text, built from what connecting and identifying read.
        lines << GetNodeInfoText(node);
    } else {
        lines << content.Path;
    }
    if (!content.Rows.isEmpty()) {
        // An empty line, then the column titles and rows with tabs between the cells. A row
        // without a count shows just its caption.
        lines << QString() << content.Columns.join(QLatin1Char('\t'));
        for (const TAssistantRow& row : content.Rows)
            lines << (row.Count.isEmpty() ? row.Caption : row.Caption + QLatin1Char('\t') + row.Count);
    }
    FAssistant->setPlainText(lines.join(QLatin1Char('\n')));
}

bool TfmDBExplorer::ShowObjectFrame(TcxTreeListNode* node)
{
    // An object of a connected database that the model knows shows its DDL, read again
    // from the server first when the option says so; the frame comes from the SQL editor's
    // library, so without its creator or the DDL writer the text panel stays.
    const int32_t cls = FTree.GetNodeClass(node);
    // Other node classes have no DDL to show here.
    if (cls != 4 && cls != 8)
        return false;
    if (!FindFormCreator(creators::kCreateDDLFrame) || !ExplorerObjectHooks().WriteDDL)
        return false;
    std::unique_ptr<TExplorerObject> object = CopyNodeObject(node);
    // Never beside a worker that reads the same attachment.
    if (!object || !object->Database || !object->Database->GetConnected() ||
        IsDatabaseBusy(object->Database))
        return false;
    static const QSet<int32_t> ownTexts = {nkFavoriteQuery, nkStoredFavoriteQuery, nkLocalScript,
                                           nkSharedScript, nkReadOnlySharedScript};
    // These kinds have a text of their own, which the text panel shows. An object the model does
    // not know is left to the panel as well.
    if (ownTexts.contains(object->Kind) || !FindExplorerMetaObject(object.get()))
        return false;
    TIBDBExplorerOptions* options = GetAppSettings() ? GetAppSettings()->GetDBExplorerOptions() : nullptr;
    // Not while a dialog works on the model: the refresh changes the shared object in a
    // worker, and a modal window reads and changes it on this thread meanwhile.
    const bool refresh = (!options || options->RefreshOnShowInSQLAssistant) && !QApplication::activeModalWidget();
    // What the model holds shows at once: a focus change waits on no server round trip.
    TBaseDDLFrame::ShowObjectDDL(FAssistantFrame, this, FAssistantPane, false, false, ExplorerNode(node));
    if (!FAssistantFrame)
        return false;
    // Frame and text panel share one place, so one is hidden while the other shows;
    // FreeObjectFrame turns it back.
    FAssistant->hide();
    FAssistantFrame->show();
    // Comes after the first display, so the text is there at once and is replaced when the fresh
    // read arrives.
    if (refresh)
        RefreshAssistantObject(node);
    return true;
}

void TfmDBExplorer::RefreshAssistantObject(TcxTreeListNode* node)
{
    std::unique_ptr<TExplorerObject> object = CopyNodeObject(node);
    TMetaObject* item = object ? FindExplorerMetaObject(object.get()) : nullptr;
    // The assistant view's reader.
    auto* reader = findChild<TAssistantReader*>();
    if (!item || !object->Database || !reader)
        return;
    // Read on a private copy; the shared object takes the result over here, while its node
    // is still focused and no dialog works on the model.
    QPointer<TManagerDatabase> database(object->Database);
    // Path and kind identify the object during the read. A node pointer would not do, because the
    // tree may be rebuilt meanwhile.
    const QString path = object->GetPath();
    const int32_t kind = object->Kind;
    // True while the same object still has the focus and nothing else uses the model. The reader
    // gets this test too, so it can be asked before the result is taken over.
    auto focused = [this, path, kind] {
        if (FDestroying || QCoreApplication::closingDown() || QApplication::activeModalWidget() || !FAssistantFrame)
            return false;
        std::unique_ptr<TExplorerObject> now = CopyNodeObject(FMainTree->FocusedNode());
        return now && now->Kind == kind && now->GetPath() == path;
    };
    const bool started = reader->Read(item, focused, [this, database, focused](TFreshReadState state, const QString&) {
        // The busy mark goes first, on each way out below, or the database could no longer be
        // refreshed or disconnected.
        FBusy.remove(database.data());
        UpdateActions();
        if (FDestroying || QCoreApplication::closingDown())
            return;
        if (!focused()) {
            // A late answer is dropped; the assistant follows the focus now.
            FChangeTimer.start();
            return;
        }
        // The focused node is fetched again; the test above has made sure that it stands for the
        // same object.
        TcxTreeListNode* current = FMainTree->FocusedNode();
        if (state == frGone)
            ReportObjectUnavailable(current);
        else if (state == frRead)
            TBaseDDLFrame::ShowObjectDDL(FAssistantFrame, this, FAssistantPane, false, false, ExplorerNode(current));
    });
    // The busy mark is set after Read has returned, so its answer has to come later through the
    // event loop. An answer from inside Read would leave the mark set.
    if (!started)
        return;
    // The database counts as busy meanwhile: no editor changes the object under the read.
    FBusy.insert(database.data());
    UpdateActions();
}

void TfmDBExplorer::FreeObjectFrame()
{
    // Deleted rather than hidden, so the next object with DDL gets a new frame.
    delete FAssistantFrame;
    FAssistantFrame = nullptr;
    FAssistant->show();
}

// ---------------------------------------------------------------------------------------
// Layout

QString TfmDBExplorer::GetBarsKey() const
{
    IServerKind* kind = GetServerKind();
    // Without a server kind the key starts with the backslash. RestoreLayout and SaveLayout both
    // take it from here, so what is saved is found again.
    return (kind ? kind->GetFormsKey() : QString()) + QStringLiteral("\\DBExplorer\\Bars");
}

void TfmDBExplorer::RestoreLayout()
{
    IServerKind* kind = GetServerKind();
    if (!kind)
        return;
    TFormStorage storage(nullptr, this);
    storage.SetIniFileName(kind->GetFormsKey());
    storage.SetIniSection(QStringLiteral("DBExplorer"));
    // Names and defaults must be known before the restore, which fills the values in. SaveLayout
    // uses the same two names.
    storage.AddStoredValue(QStringLiteral("LastSelectedDB"), QString());
    storage.AddStoredValue(QStringLiteral("AssistantHeight"), 0);
    storage.RestoreFormPlacement(false);
    FLastSelectedDB = storage.StoredValue(QStringLiteral("LastSelectedDB")).toString();
    int height = storage.StoredValue(QStringLiteral("AssistantHeight")).toInt();
    // The main window's stored value wins when it is set.
    if (QObject* owner = parent())
        if (auto* mainStorage =
                owner->findChild<TFormStorage*>(QString(), Qt::FindDirectChildrenOnly)) {
            const QVariant stored =
                mainStorage->StoredValue(QStringLiteral("MDISQLAssistantHeight"));
            // Values of 5 or less count as not set, so the explorer's own height stays.
            if (stored.isValid() && stored.toInt() > 5)
                height = stored.toInt();
        }
    if (height > 5)
        FAssistantHeight = height;
    // Until the user moves the splitter the assistant takes a fifth of the window.
    const int assistant = FAssistantHeight > 5 ? FAssistantHeight : 100;
    // An assistant of 100 gives 400 and 100. One of 450 would leave the tree 50, so the tree gets
    // 150 and the splitter shares out the real height in that ratio.
    FSplitter->setSizes({std::max(kMinTreeHeight, 500 - assistant), assistant});
    if (TIBDBExplorerOptions* options = ExplorerOptions()) {
        // Setting the buttons would otherwise write the same values back to the options through
        // their toggled signal.
        const QSignalBlocker category(bbSearchByCategory), start(bbSearchStartWith);
        bbSearchByCategory->setChecked(options->SearchByCategory);
        bbSearchStartWith->setChecked(options->SearchStartWith);
    }
    // Bars: shown as stored; the search panel appears on a first start.
    TRegistry reg;
    const QString bars = GetBarsKey();
    const QList<QToolBar*> list{FToolBar, FSearchBar};
    for (int i = 0; i < list.size(); ++i) {
        const QString key = bars + QStringLiteral("\\bar%1").arg(i);
        // Both the key and the value must exist. Without them the tool bar stays as it was built
        // and the search bar is shown.
        if (reg.OpenKeyReadOnly(key) && reg.ValueExists(QStringLiteral("Visible"))) {
            list[i]->setVisible(reg.ReadBool(QStringLiteral("Visible")));
        } else if (list[i] == FSearchBar) {
            FSearchBar->setVisible(true);
        }
        // Closed in each pass, since the next bar opens a key of its own.
        reg.CloseKey();
    }
}

void TfmDBExplorer::SaveLayout()
{
    IServerKind* kind = GetServerKind();
    if (!kind)
        return;
    // Called from the destructor, so a failure to write is swallowed; the layout is then just not
    // kept.
    try {
        TFormStorage storage(nullptr, this);
        storage.SetIniFileName(kind->GetFormsKey());
        storage.SetIniSection(QStringLiteral("DBExplorer"));
        storage.AddStoredValue(QStringLiteral("LastSelectedDB"), QString());
        storage.AddStoredValue(QStringLiteral("AssistantHeight"), 0);
        // Set on top of the defaults registered above, then written in one go.
        storage.SetStoredValue(QStringLiteral("LastSelectedDB"), FLastSelectedDB);
        storage.SetStoredValue(QStringLiteral("AssistantHeight"), FAssistantHeight);
        storage.SaveFormPlacement();
        TRegistry reg;
        const QList<QToolBar*> list{FToolBar, FSearchBar};
        for (int i = 0; i < list.size(); ++i)
            if (reg.OpenKey(GetBarsKey() + QStringLiteral("\\bar%1").arg(i), true)) {
                // isHidden tells what the user chose for the bar, even when the whole explorer is
                // not on screen while it closes.
                reg.WriteBool(QStringLiteral("Visible"), !list[i]->isHidden());
                reg.CloseKey();
            }
    } catch (const std::exception&) {
    }
}

// ---------------------------------------------------------------------------------------

void InstallExplorerCreators()
{
    // The owner becomes the parent widget; an owner that is no widget gives a window without a
    // parent.
    RegisterFormCreator(creators::kExplorerWindow, [](QObject* owner) -> QObject* {
        return new TfmDBExplorer(qobject_cast<QWidget*>(owner));
    });
    // The main menu's Unregister commands act on the explorer's focused node;
    // they open no window of their own.
    RegisterFormCreator(creators::kUnregisterDatabase, [](TOwnerRequest&) -> QObject* {
        // Without an explorer window the command does nothing. The null result tells the caller
        // that no window was made.
        if (auto* explorer = dynamic_cast<TfmDBExplorer*>(GetExplorerWindow()))
            explorer->UnregisterFocusedDatabase();
        return nullptr;
    });
    // The tree's drop of a database; the server object asks, drops and unregisters.
    RegisterFormCreator(creators::kDropDatabase, [](TObjectRequest& request) -> QObject* {
        auto* database = qobject_cast<TManagerDatabase*>(request.Database);
        // The server is fetched only for a valid database, so a request with another object ends
        // here.
        if (TIFServer* server = database ? GetIFServer() : nullptr)
            server->DropDatabase(database, true, 1);
        return nullptr;
    });
    RegisterFormCreator(creators::kUnregisterHost, [](TOwnerRequest&) -> QObject* {
        if (auto* explorer = dynamic_cast<TfmDBExplorer*>(GetExplorerWindow()))
            explorer->UnregisterFocusedHost();
        return nullptr;
    });
}

} // namespace harlock
