// How the explorer's tree reacts: keys, wheel, selection rules, context menus, and the
// object commands' states and captions.

#include "explorer/BaseSelObjectF.h"
#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerCommandTable.h"
#include "explorer/ExplorerFavorites.h"
#include "explorer/ExplorerTabs.h"
#include "explorer/ExplorerOpeners.h"
#include "explorer/ExplorerRename.h"
#include "explorer/ExplorerRules.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "servers/BaseDBManagerF.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/frames/ObjectKindImages.h"
#include "widgets/core/Controls.h"
#include "widgets/core/DragRegistry.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QDrag>
#include <QMouseEvent>

#include <QAction>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QToolBar>
#include <QWheelEvent>

namespace harlock {

namespace {

// Builds the object commands, wires the tree's events, and keeps command states and captions in
// line with the focused node and the selection. Tree events reach the explorer by two ways:
// callbacks for selection, drawing and hints, and an event filter for keys, mouse and wheel. A
// change of selection is first cut down to what may be selected together and then leads to
// UpdateActions. UpdateObjectActions works from one set of node facts, which the rule and caption
// functions share. BuildObjectActions has to run before that update can do anything.
TIBDBExplorerOptions* Options()
{
    return AppDBExplorerOptions();
}

// Without a confirmations object, dropping counts as confirmed by a question. The answer goes into
// the drop command's caption.
bool ConfirmDropOn()
{
    TIBConfirmations* confirmations = AppConfirmations();
    return !confirmations || confirmations->DropObject;
}

// Shift+Del belongs to one of two commands at a time; UpdateObjectActions passes it between
// removing an object and deleting a favourite query.
const QKeySequence kDeleteShortcut(Qt::SHIFT | Qt::Key_Delete);

} // namespace

// Creates the commands with their handlers and then connects the tree. Most handlers read the
// focused node when they run, so a command acts on the focus of that moment, not on the one its
// state was computed for.
void TfmDBExplorer::BuildObjectActions()
{
    auto action = [this](const char* name, const QString& caption, std::function<void()> run) {
        return NewExplorerAction(this, this, name, caption, std::move(run));
    };
    aEditObject = action("aEditObject", Loc("sEditObject", "Edit Object"), [this] { EditFocused(); });
    aDropObject = action("aDropObject", Loc("sDropObject", "Drop Object"), [this] { DropFocused(); });
    aDuplicateObject = action("aDuplicateObject", Loc("sDuplicateObjectCmd", "Duplicate Object..."),
                              [this] { DuplicateFocused(); });
    aRenameObject = action("aRenameObject", Loc("sRenameObject", "Rename Object..."), [this] { RenameFocused(); });
    aRenameObject->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    aNewObject = action("aNewObject", Loc("sNewObject", "New Object..."),
                        [this] { NewObjectAtFocus(); });
    aObjProps = action("aObjProps", Loc("sObjProps", "Properties"), [this] {
        if (TcxTreeListNode* node = FMainTree->FocusedNode())
            ShowObjectProperties(NodePayload(node));
    });
    // Works with no focused node too: the manager then opens without a database.
    aRegisterDBManager = action("aRegisterDBManager", Loc("sDBRegManager", "Database Registration Manager"), [this] {
        TcxTreeListNode* node = FMainTree->FocusedNode();
        ShowDatabaseRegistrationManager(node ? FTree.NodeDatabase(node) : nullptr, NodeHost(node));
    });
    aDeleteObject = action("aDeleteObject", Loc("sRemoveObject", "Remove Object"),
                           [this] { RemoveFavorites(this, false); });
    aDeleteObject->setShortcut(kDeleteShortcut);
    aAddObject = action("aAddObject", Loc("sAddObject", "Add Object..."), [this] {
        TcxTreeListNode* node = FMainTree->FocusedNode();
        TExplorerObject* folder = NodePayload(node);
        // The rule is checked again here, with the focused node as the whole selection, since the
        // state set earlier may have been for another node.
        if (!folder || !folder->Database || !AddObjectEnabled(GetNodeFacts(FTree, node, {node})))
            return;
        try {
            // Only after objects were really added is the node opened, its copy in the other views
            // rebuilt and the list of favourites stored.
            if (SelectObjectsIntoNode(folder->Database, node)) {
                node->SetExpanded(true);
                FMirror.RebuildNodeInViews(node);
                StoreFavoriteObjects(folder->Database);
            }
        } catch (const std::exception& error) {
            if (TBaseServer* server = GetBaseServer())
                server->ShowDatabaseError(error, QStringLiteral("fmDBExplorer"));
        }
    });
    aAddObject->setShortcut(QKeySequence(Qt::Key_Insert));
    aDeleteFavorite = action("aDeleteFavorite", Loc("sDeleteFavoriteQuery", "Delete Favorite Query"),
                             [this] { RemoveFavorites(this, true); });
    aNewSubFolder = action("aNewSubFolder", Loc("sNewSubFolder", "New Sub Folder..."),
                           [this] { NewFavoriteFolder(this, false); });
    aNewSubFolder->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    aNewRootFolder = action("aNewRootFolder", Loc("sNewRootFolder", "New Root Folder..."),
                            [this] { NewFavoriteFolder(this, true); });
    aCreateFavorite = action("aCreateFavorite", Loc("sNewFavoriteQuery", "New Favorite Query"),
                             [this] { CreateFavoriteAtFocus(this); });
    aEditFavorite = action("aEditFavorite", Loc("sEditFavoriteQuery", "Edit Favorite Query"),
                           [this] { EditFavoriteAtFocus(this); });
    aOpenFavInNewSqlEditor = action("aOpenFavInNewSqlEditor", Loc("sOpenInSQLEditor", "Open in SQL Editor"),
                                 [this] { OpenFavoriteAtFocus(this); });
    aQuickJump = action("aQuickJump", Loc("sQuickJump", "Quick Jump"), [] {});
    bbCreateObject = action("bbCreateObject", Loc("sCreate", "Create"), [this] {
        // Without a database at the focus the button creates a database; otherwise it creates
        // FCreateKind, which the last UpdateObjectActions chose.
        TExplorerObject* object = NodePayload(FMainTree->FocusedNode());
        if (!object || !object->Database)
            CreateDatabase();
        else if (FCommands)
            FCommands->CreateKind(FCreateKind);
    });
    // This context limits the shortcuts to focus inside the explorer, so Ctrl+R or Insert typed
    // elsewhere in the window does not reach these commands.
    for (QAction* a : {aEditObject, aDropObject, aRenameObject, aDeleteObject, aAddObject, aDeleteFavorite,
                       aNewSubFolder, aNewRootFolder})
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Qt acts on a shortcut only if its action belongs to a widget, so commands with shortcuts are
    // added here and not just to menus.
    addActions({aEditObject, aDropObject, aRenameObject, aDeleteObject, aAddObject, aDeleteFavorite,
                aNewSubFolder, aNewRootFolder});
    BuildScriptActions();

    FMainTree->SetMultiSelect(true);
    FMainTree->setExpandsOnDoubleClick(false);
    // Two filters are needed: key presses arrive at the tree itself, mouse and wheel events at its
    // viewport.
    FMainTree->installEventFilter(this);
    FMainTree->viewport()->installEventFilter(this);
    FMainTree->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(FMainTree, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& pos) { MainTreeContextPopup(pos); });
    FMainTree->OnSelectionChanged = [this](TcxTreeList*) { MainTreeSelectionChanged(); };
    FMainTree->OnExpanded = [this](TcxTreeList*, TcxTreeListNode* node) {
        // A child selected beside its expanded parent gives way to the parent.
        const QList<TcxTreeListNode*> selection = FMainTree->Selections();
        // Covers exactly two selected nodes with the expanded one focused. With three or more
        // selected, the selection stays as it is.
        if (node == FMainTree->FocusedNode() && selection.size() == 2 &&
            (selection[0]->Parent() == node || selection[1]->Parent() == node)) {
            FMainTree->ClearSelection();
            node->setSelected(true);
        }
    };
    // The same cell info passes through all three steps in turn, with the search highlight drawn
    // last.
    FMainTree->OnCustomDrawCell = [this](TcxTreeList* tree, QPainter*,
                                         TcxTreeListCustomDrawInfo& info) {
        DescribeNodeCell(FTree, info, tree->palette(), tree->hasFocus());
        DrawObjectCell(tree, info);
        DrawSearchHighlight(tree, info);
    };
    FMainTree->OnGetNodeHint = [this](TcxTreeList*, TcxTreeListNode* node,
                                      TcxTreeListColumn*) -> QString {
        TIBDBExplorerOptions* options = Options();
        // Hints count as switched on when there are no options.
        if (options && !options->ShowHint)
            return {};
        const QString text = GetNodeInfoText(node);
        // Asking again for the node whose hint is up does not restart its timer.
        if (!text.isEmpty() && node != FHintNode)
            ShowNodeHint(node);
        return text;
    };
    // Drops the pointer before the node goes, so FHintNode does not point at a deleted node.
    FMainTree->OnDeletion = [this](TcxTreeList*, TcxTreeListNode* node) {
        if (node == FHintNode)
            HideNodeHint();
    };
    FHintTimer.setSingleShot(true);
    connect(&FHintTimer, &QTimer::timeout, this, [this] { HideNodeHint(); });
}

// Cuts a selection of several nodes that may not stay together down to the focused node, then
// updates the commands.
void TfmDBExplorer::MainTreeSelectionChanged()
{
    // ClearSelection and setSelected below can report a change themselves; the flag makes those
    // inner calls return, so the commands are updated once, for the final selection.
    if (FSelecting)
        return;
    const QList<TcxTreeListNode*> selection = FMainTree->Selections();
    if (selection.size() > 1 && !KeepMultiSelection(FTree, selection)) {
        FSelecting = true;
        TcxTreeListNode* focused = FMainTree->FocusedNode();
        FMainTree->ClearSelection();
        if (focused)
            focused->setSelected(true);
        FSelecting = false;
    }
    FLastSelectionCount = FMainTree->SelectionCount();
    UpdateActions();
}

// The name is both the suggested text and the result, and is changed only when the answer is
// accepted.
bool TfmDBExplorer::AskNewObjectName(const QString& kindCaption, QString& name)
{
    TcxTreeListNode* node = FMainTree->FocusedNode();
    if (!node)
        return false;
    QString answer = name;
    QString prompt = Loc("sRenameObjectPrompt", "Enter new name for the %s '%s':");
    // Each part replaces the first "%s" still left, so kind and name land in that order: "table"
    // and CUSTOMER give "Enter new name for the table 'CUSTOMER':". A translation with fewer marks
    // simply shows less.
    for (const QString& part : {kindCaption, node->Texts(0)})
        if (const int at = prompt.indexOf(QLatin1String("%s")); at >= 0)
            prompt.replace(at, 2, part);
    // AskObjectName, when set, answers in place of the input dialog.
    const bool ok = AskObjectName ? AskObjectName(prompt, answer)
                                  : InputQueryText(Loc("sRenameObject", "Rename Object..."), prompt, answer);
    if (!ok)
        return false;
    // A database that capitalizes names (or a dialect 1 connection) takes the name upper-cased;
    // favourite folders and queries are no database objects and keep theirs.
    const bool favorite = NodeKind(node) == nkUserFolder || IsFavoriteQueryKind(NodeKind(node));
    // A database that is not a TIFDatabase gives null here, and the name keeps its case. The
    // dialect is asked only while connected.
    auto* database = qobject_cast<TIFDatabase*>(FTree.NodeDatabase(node));
    if (database && !favorite && (database->CapitalizeNames() ||
                     (database->GetConnected() && database->GetFIBDatabase()->SQLDialect() != 3)))
        answer = answer.toUpper();
    name = answer;
    return true;
}

void TfmDBExplorer::RenameFocused()
{
    TcxTreeListNode* node = FMainTree->FocusedNode();
    if (!node || !FRenamer || !FRenamer->CanRenameNode(node))
        return;
    TBaseServer* server = GetBaseServer();
    const int32_t kind = NodeObjectKind(node);
    const QString kindCaption = server ? server->GetKindCaption(kind).toLower() : QString();
    QString name = node->Texts(0);
    // The comparison comes after any upper-casing: "customer" typed over CUSTOMER in a
    // capitalizing database becomes CUSTOMER again and renames nothing.
    if (!AskNewObjectName(kindCaption, name) || name.trimmed().isEmpty() || name == node->Texts(0))
        return;
    FRenamer->RenameNode(node, name.trimmed());
    UpdateActions();
}

// Favourite queries give their SQL text, hosts and databases a summary. An empty result means the
// node has no hint.
QString TfmDBExplorer::GetNodeInfoText(TcxTreeListNode* node) const
{
    TExplorerObject* payload = NodePayload(node);
    if (!payload)
        return {};
    if (payload->Kind == nkFavoriteQuery || payload->Kind == nkStoredFavoriteQuery)
        return payload->SourceText;
    // A host node for which no host is found falls through to the checks below.
    if (IsHostNodeKind(NodeKind(node)))
        if (TIFHost* host = NodeHost(node))
            return HostInfoText(HostInfoFacts(host));
    if (payload->Kind == pkDatabase && payload->Database) {
        if (auto* database = qobject_cast<TIFDatabase*>(payload->Database))
            return DatabaseInfoText(DatabaseInfoFacts(database));
        return GetDatabaseDisplayName(payload->Database);
    }
    return {};
}

TDatabaseInfoFacts DatabaseInfoFacts(TIFDatabase* database)
{
    // Only what the model holds: connecting read the version, dialect and structure.
    TDatabaseInfoFacts facts;
    facts.ServerVersion = database->ReadServerVersionString();
    facts.ServerKind = GetServerKindFromName(facts.ServerVersion);
    facts.Connected = database->GetConnected();
    // Dialect and ODS numbers are read only from an open connection; otherwise the facts keep
    // their defaults.
    if (facts.Connected) {
        facts.Dialect = database->GetFIBDatabase()->SQLDialect();
        facts.OdsMajor = database->OdsMajor();
        facts.OdsMinor = database->OdsMinor();
    }
    facts.Alias = QString::fromUtf8(database->GetAlias());
    facts.DatabaseName = database->GetConnectString();
    facts.Login = QString::fromUtf8(database->GetLogin());
    facts.Role = QString::fromUtf8(database->GetRole());
    facts.Charset = QString::fromUtf8(database->GetCharSet());
    facts.Description = database->GetCommentText().trimmed();
    if (database->HasConnectionError()) {
        const TConnectionError& error = database->ConnectionError();
        facts.ErrorText = error.Message;
        // Set when the error has an API code or comes from SSH or another failure, so an error
        // with only a message leaves it false.
        facts.ErrorAlone = error.ApiError != 0 || error.SSHFailure || error.OtherFailure;
    }
    return facts;
}

THostInfoFacts HostInfoFacts(TIFHost* host)
{
    THostInfoFacts facts;
    facts.Name = QString::fromUtf8(host->GetName());
    facts.Library = host->GetLibraryName();
    // A host with an error reports just name, library and message; server and client values are
    // not asked for.
    if (host->HasConnectionError()) {
        facts.ErrorText = host->LastError().Message;
        return facts;
    }
    // A host that is not identified would ask its server: its values stay unavailable.
    if (!host->IsIdentified())
        return facts;
    facts.ServerVersion = host->GetServerString();
    facts.ServerKind = host->GetServerKind();
    facts.ServicesAllowed = host->GetIsServiceAllowed();
    facts.Implementation = host->GetServerImplementation();
    facts.Root = host->GetRoot();
    facts.SecurityDatabaseShown = !host->IsFirebird21OrLater();
    facts.ClientVersion = host->GetClientString();
    facts.ClientKind = host->GetClientKind();
    return facts;
}

// Does nothing while another node's hint is still up; HideNodeHint has to clear FHintNode first.
void TfmDBExplorer::ShowNodeHint(TcxTreeListNode* node)
{
    if (FHintNode)
        return;
    FHintNode = node;
    // The node's hint stands alone while it shows: no cell hints for cut captions.
    FMainTree->setProperty("CellHints", false);
    // One single-shot run of three hide pauses plus one pause, after which the hint state is
    // reset.
    FHintTimer.start(3 * HintHidePause + HintPause);
}

// Ends the hint by timer, by the mouse moving to another node or by the node's deletion, and gives
// the tree its cell hints back.
void TfmDBExplorer::HideNodeHint()
{
    FHintTimer.stop();
    FHintNode = nullptr;
    if (FMainTree)
        FMainTree->setProperty("CellHints", true);
}

// Only databases, objects and sub-objects that carry a payload can be dragged; folders and hosts
// start no drag.
void TfmDBExplorer::StartNodeDrag(TcxTreeListNode* node)
{
    TExplorerNodeData* data = node ? qobject_cast<TExplorerNodeData*>(node->Data()) : nullptr;
    const int32_t cls = FTree.GetNodeClass(node);
    if (!data || !data->GetPayload() || !(cls == ncDatabase || cls == ncObject || cls == ncSubObject))
        return;
    auto* drag = new QDrag(FMainTree);
    QMimeData* mime =
        TDragRegistry::MakeMimeData(FMainTree, QVariant::fromValue(static_cast<QObject*>(data)));
    drag->setMimeData(mime);
    drag->exec(Qt::CopyAction);
    // Released after exec, which returns only when the drag has ended.
    TDragRegistry::Release(mime);
}

// Returning true keeps an event from the tree. Presses are only noted and passed on, so selecting
// by mouse still works.
bool TfmDBExplorer::eventFilter(QObject* watched, QEvent* event)
{
    if (FMainTree && watched == FMainTree->viewport()) {
        if (event->type() == QEvent::MouseButtonPress) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            // A point of -1, -1 means no drag can start; any button other than the left one sets
            // it.
            FDragStart = mouse->button() == Qt::LeftButton ? mouse->position().toPoint() : QPoint(-1, -1);
        } else if (event->type() == QEvent::MouseMove) {
            auto* mouse = static_cast<QMouseEvent*>(event);
            const QPoint pos = mouse->position().toPoint();
            TcxTreeListNode* over = static_cast<TcxTreeListNode*>(FMainTree->itemAt(pos));
            if (FHintNode && over != FHintNode)
                HideNodeHint();
            // The distance is the sum of both axes: with a start distance of 10, moving from (40,
            // 20) to (46, 25) gives 11 and starts the drag.
            if ((mouse->buttons() & Qt::LeftButton) && FDragStart.x() >= 0 &&
                (pos - FDragStart).manhattanLength() >= QApplication::startDragDistance()) {
                // The node under the press is dragged, not the one now under the mouse. The start
                // point is cleared first, so further moves cannot start a second drag.
                TcxTreeListNode* node = static_cast<TcxTreeListNode*>(FMainTree->itemAt(FDragStart));
                FDragStart = QPoint(-1, -1);
                StartNodeDrag(node);
                return true;
            }
        }
    }
    // The wheel over a tree without focus is swallowed, so the tree does not scroll.
    if (FMainTree && watched == FMainTree->viewport() && event->type() == QEvent::Wheel &&
        !FMainTree->hasFocus()) {
        event->accept();
        return true;
    }
    if (FMainTree && watched == FMainTree && event->type() == QEvent::KeyPress)
        return MainTreeKeyDown(static_cast<QKeyEvent*>(event));
    return QWidget::eventFilter(watched, event);
}

// True means the key is used up; false hands it on to the tree. While a caption is being edited,
// type-ahead and Enter are left to the editor.
bool TfmDBExplorer::MainTreeKeyDown(QKeyEvent* event)
{
    const Qt::KeyboardModifiers mods = event->modifiers();
    const bool editing = FMainTree->IsEditing();
    TcxTreeListNode* node = FMainTree->FocusedNode();
    // Shift is not excluded, so capitals can be typed into the search.
    if (!(mods & (Qt::AltModifier | Qt::ControlModifier)) && !editing) {
        const QString before = FTypeAhead;
        const QString text = event->text();
        if (event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete) {
            if (!FTypeAhead.isEmpty() && event->key() == Qt::Key_Backspace)
                FTypeAhead.chop(1);
        } else if (!text.isEmpty() && text.at(0).unicode() > 31 && text.at(0).isPrint()) {
            FTypeAhead += text;
        }
        // Only a key that changed the text is used up here. Backspace on an empty search, for
        // example, goes on to the tree.
        if (FTypeAhead != before) {
            TIBDBExplorerOptions* options = Options();
            if (!(options && options->RenameInPlace)) {
                FSearchBar->setVisible(true);
                FSearchEdit->setText(FTypeAhead);
                SetSearchText(FTypeAhead);
            }
            return true;
        }
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !editing && node) {
        const int32_t cls = FTree.GetNodeClass(node);
        // Enter connects a closed database and does nothing on an open one, but is used up either
        // way.
        if (cls == ncDatabase) {
            if (TManagerDatabase* database = FTree.NodeDatabase(node);
                database && !database->GetConnected())
                ConnectDatabase(database, true, true);
            return true;
        }
        if (cls == ncObject || cls == ncSubObject) {
            // Goes through the command, so Enter follows the same enabled state as the menu.
            if (aEditObject->isEnabled())
                aEditObject->trigger();
            return true;
        }
    }
    if (event->key() == Qt::Key_F5) {
        aRefresh->trigger();
        return true;
    }
    if ((event->key() == Qt::Key_N || event->key() == Qt::Key_P) &&
        mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        // Cycling needs an active group and at least two groups. N goes forward and P back.
        if (FNavigationPane && FNavigationPane->ActiveGroup() && FNavigationPane->GroupCount() > 1)
            FNavigationPane->CycleGroups(event->key() == Qt::Key_N);
        return true;
    }
    if (event->key() == Qt::Key_C && mods == (Qt::ControlModifier | Qt::ShiftModifier)) {
        // The parent is selected before it is collapsed, so the focus does not stay on a node that
        // is about to be hidden. On a top-level node the key has no effect.
        if (node && node->Parent()) {
            TcxTreeListNode* parent = node->Parent();
            SelectNode(parent);
            parent->setExpanded(false);
        }
        return true;
    }
    return false;
}

// A node without a payload is passed on to OpenNodeObject; only a payload whose kind cannot be
// opened stops here.
void TfmDBExplorer::EditFocused()
{
    TcxTreeListNode* node = FMainTree->FocusedNode();
    if (!node)
        return;
    if (TExplorerObject* payload = NodePayload(node); payload && !CanOpenNodeKind(payload->Kind))
        return;
    OpenNodeObject(node);
}

QMenu* TfmDBExplorer::AddTasksMenu(QMenu* popup)
{
    QMenu* tasks = popup->addMenu(Loc("sTasks", "Tasks"));
    tasks->setObjectName(QStringLiteral("bsiTasks"));
    // Filled each time the menu is about to open, so its entries fit the state of that moment.
    connect(tasks, &QMenu::aboutToShow, this, [this, tasks] { FillTasksMenu(tasks); });
    return tasks;
}

QMenu* TfmDBExplorer::ContextMenu(int menu)
{
    return FCommands ? FCommands->Menu(menu) : nullptr;
}

// Unlike ContextMenu, this prepares the menu before handing it out. Both give null while there are
// no commands.
QMenu* TfmDBExplorer::PreparedContextMenu(int menu)
{
    if (!FCommands)
        return nullptr;
    FCommands->PrepareMenu(menu);
    return FCommands->Menu(menu);
}

void TfmDBExplorer::MainTreeContextPopup(const QPoint& viewportPos)
{
    if (FDestroying)
        return;
    // The focused node and the whole selection together decide which menu opens; emNone means none
    // does.
    const TNodeFacts facts = GetNodeFacts(FTree, FMainTree->FocusedNode(), FMainTree->Selections());
    const TExplorerMenu menu =
        ContextMenuFor(facts, IsMultiSelectionHomogeneous(FMainTree->Selections()), false);
    if (menu == emNone)
        return;
    // Commands are brought up to date first, so the menu opens with current states and captions.
    UpdateActions();
    // Qt reports the position in viewport coordinates for a scrolling widget, so the viewport and
    // not the tree converts it.
    ContextMenu(menu)->popup(FMainTree->viewport()->mapToGlobal(viewportPos));
}

// Recomputes states, captions and the delete shortcut from the focused node and the selection. A
// busy database switches off the commands that would work on it, such as edit, drop, rename and
// new.
void TfmDBExplorer::UpdateObjectActions()
{
    // An update asked for before BuildObjectActions has run has nothing to set.
    if (!aEditObject)
        return;
    const QList<TcxTreeListNode*> selection = FMainTree->Selections();
    const TNodeFacts facts = GetNodeFacts(FTree, FMainTree->FocusedNode(), selection);
    TManagerDatabase* database = FTree.NodeDatabase(facts.Node);
    const bool busy = database && IsDatabaseBusy(database);
    // The payload's own kind comes first; the node's kind serves only when there is no payload.
    const int32_t objectKind = facts.Object ? facts.Object->Kind : facts.Kind;
    aEditObject->setEnabled(!busy && CanEditNodeRule(facts) && CanOpenNodeKind(objectKind));
    aEditObject->setText(EditCaption(facts, false));
    aDropObject->setEnabled(!busy && CanDropFocused(facts));
    aRenameObject->setEnabled(!busy && FRenamer && FRenamer->CanRenameNode(FMainTree->FocusedNode()));
    aDropObject->setText(DropCaption(facts, ConfirmDropOn()));
    aDuplicateObject->setEnabled(!busy && HasOpener(creators::kDuplicateObjectOf) && CanDuplicateNode(facts) &&
                                 facts.Object->Database && facts.Object->Database->GetConnected());

    // The kind a new object would get, with -1 for none, which keeps the command disabled. A
    // negative payload kind is replaced by the node's kind, and a container's kind by that of its
    // items if the lookup finds one.
    int32_t newKind = -1;
    if (facts.Class <= ncDatabase)
        newKind = 0;
    else if (facts.Object) {
        newKind = facts.Object->Kind < 0 ? facts.Kind : facts.Object->Kind;
        if (TBaseServer* server = GetBaseServer(); server && server->IsContainerKind(newKind))
            if (const int32_t item = GetObjectKindByImageIndex(newKind); item >= 0)
                newKind = item;
    }
    const int32_t parentKind = facts.Object ? facts.Object->ParentKind : -1;
    aNewObject->setEnabled(!busy && CanNewObjectRule(facts) && newKind >= 0 &&
                           CanCreateKind(newKind, parentKind));
    aNewObject->setText(NewObjectCaption(facts));
    // Properties exist for tables and databases only, and each needs its own opener to be
    // registered.
    aObjProps->setEnabled(
        CanShowObjectProperties(facts) && facts.Object &&
        ((facts.Object->Kind == nkTable && HasOpener(creators::kEditTable)) ||
         (facts.Object->Kind == pkDatabase && HasOpener(creators::kDatabaseProperties))));

    aRegisterDBManager->setEnabled(HasOpener(creators::kCreateDatabaseManager));
    const bool homogeneous = IsMultiSelectionHomogeneous(selection);
    aDeleteObject->setEnabled(DeleteObjectEnabled(facts));
    aAddObject->setEnabled(!busy && AddObjectEnabled(facts));
    aDeleteFavorite->setEnabled(DeleteFavoriteEnabled(facts, homogeneous));
    const bool inFavorites = facts.Category == nkFavoriteObjects || facts.Category == nkFavoriteQuery;
    // Below favourite objects a folder must be focused; below favourite queries a query will do as
    // well.
    aNewSubFolder->setEnabled(!busy && facts.Object &&
                              ((facts.Category == nkFavoriteObjects && (facts.Class == ncFolder || facts.Class == ncUserFolder)) ||
                               (facts.Category == nkFavoriteQuery &&
                                (facts.Class == ncFolder || facts.Class == ncObject || facts.Class == ncUserFolder))));
    aNewRootFolder->setEnabled(!busy && facts.Object && inFavorites);
    const bool onQuery = IsFavoriteQueryKind(facts.Kind);
    aCreateFavorite->setEnabled(!busy && facts.Object &&
                                (facts.Category == nkFavoriteQuery || facts.Category == nkFavoriteObjects));
    aEditFavorite->setEnabled(!busy && onQuery);
    aOpenFavInNewSqlEditor->setEnabled(!busy && onQuery);
    // The delete shortcut belongs to the favourite queries inside their folder.
    if (facts.Category == nkFavoriteQuery) {
        // The shortcut is taken from one command before the other gets it, because Qt triggers
        // neither of two enabled actions that share a key in the same context.
        aDeleteObject->setShortcut({});
        aDeleteFavorite->setShortcut(kDeleteShortcut);
    } else {
        aDeleteFavorite->setShortcut({});
        aDeleteObject->setShortcut(kDeleteShortcut);
    }
    aQuickJump->setEnabled(QuickJumpEnabled(int(RegisteredDatabases().size())));
    if (aRefresh->isEnabled() || facts.Node)
        aRefresh->setText(RefreshCaption(facts));

    // Kept in a field because the Create button's handler reads it when clicked.
    FCreateKind = CreateButtonKind(facts);
    const int32_t image = GetObjectStyleImageIndex(
        FCreateKind == nkDatabaseReport || FCreateKind == nkReport ? int32_t(nkReportAny)
                                                                   : FCreateKind,
        0);
    bbCreateObject->setEnabled(image >= 0 && CanCreateKind(FCreateKind, parentKind));
    bbCreateObject->setData(FCreateKind);
    // Script commands and the command table follow last, once the object commands are set.
    UpdateScriptActions();
    if (FCommands)
        FCommands->UpdateActions();
}

} // namespace harlock
