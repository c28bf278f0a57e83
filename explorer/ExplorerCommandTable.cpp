// The explorer's command table: actions, the nine pop-up menus with their opening rules,
// the tool bar, and the object commands of the menus.

#include "explorer/ExplorerCommandTable.h"

#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerAssistant.h"
#include "explorer/ExplorerFavorites.h"
#include "explorer/ExplorerOpeners.h"
#include "explorer/ExplorerTabs.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBDatabaseStatements.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/servers/CreatorNames.h"
#include "servers/DatabaseProbe.h"
#include "servers/IFObjectPaths.h"
#include "servers/IFServer.h"
#include "shell/BaseChildF.h"
#include "shell/BaseDBDependF.h"
#include "shell/BaseMainF.h"
#include "shell/GlobalDm.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/BaseSQLEditorF.h"
#include "sqleditor/ExplorerObjectHooks.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>
#include <QWidgetAction>

namespace harlock {

namespace {

// A table tool on the table of the explorer node.
void CallTableTool(const TCreatorSlot<TObjectRequest>& slot, const TExplorerObject& table)
{
    // The kind is fixed to nkTable and nothing here checks the node, so callers must test
    // payload->Kind == nkTable first, as the aCreateSUIDProcs and aCreateUIDView handlers do. Name
    // carries the full path, not the bare table name.
    TObjectRequest request;
    request.Database = table.Database;
    request.Name = table.GetFullPath();
    request.Kind = nkTable;
    CallCreator(slot, request);
}

// Detail nodes count as folders here as well as ncFolder and ncSchemaObject. In PrepareOperations
// this hides the script and data sub-menus and drops edit, drop and rename from the pop-up when
// they are disabled.
bool IsFolderClass(int32_t nodeClass)
{
    return nodeClass == ncFolder || nodeClass == ncSchemaObject || nodeClass == ncDetail;
}

bool IsScriptFolderKind(int32_t kind)
{
    return kind == nkLocalScriptsFolder || kind == nkSharedScriptsFolder;
}

// The folder kind is included with the two script kinds, so a walk up the parents that tests each
// node with this finds the shared branch from any depth. PrepareScripts relies on that.
bool IsSharedScriptKind(int32_t kind)
{
    return kind == nkSharedScriptsFolder || kind == nkSharedScript || kind == nkReadOnlySharedScript;
}

TMetaDatabase* CurrentDatabase()
{
    return dmGlobal() ? dmGlobal()->GetCurrentDatabase() : nullptr;
}

// The last SQL editor among the open windows, nullptr when none is open.
TfmBaseSQLEditor* LastOpenSQLEditor()
{
    // Each top-level window is tested itself and then searched for embedded editors, because an
    // editor can be a window of its own or sit inside another one. Later finds overwrite earlier
    // ones, so the result follows Qt's window order and not the order of activation.
    TfmBaseSQLEditor* last = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets()) {
        if (auto* editor = qobject_cast<TfmBaseSQLEditor*>(top))
            last = editor;
        for (TfmBaseSQLEditor* editor : top->findChildren<TfmBaseSQLEditor*>())
            last = editor;
    }
    return last;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Scripts and object references

const QList<TScriptStatement>& ScriptStatements()
{
    // Kind serves three purposes: GetObjectScript switches on it, the script actions carry it as
    // their data, and PrepareScriptMenus uses it as a bit number in the mask of allowed actions.
    // Select with kind 1 is tested against mask 2, Drop with kind 10 against mask 1024. Button is
    // only the stem of an action name; "Editor" or "Clipboard" is appended to it. Changing a kind
    // or a stem therefore has to be matched in those places.
    static const QList<TScriptStatement> statements{
        {0, "bbNameSQLTo", "sScriptName", "Name"},
        {1, "bbSelectSQLTo", "sScriptSelect", "Select"},
        {4, "bbInsertSQLTo", "sScriptInsert", "Insert"},
        {5, "bbUpdateSQLTo", "sScriptUpdate", "Update"},
        {6, "bbDeleteSQLTo", "sScriptDelete", "Delete"},
        {7, "bbExecuteSQLTo", "sScriptExecute", "Execute"},
        {8, "bbCreateSQLTo", "sScriptCreate", "Create"},
        {9, "bbAlterSQLTo", "sScriptAlter", "Alter"},
        {10, "bbDropSQLTo", "sScriptDrop", "Drop"},
    };
    return statements;
}

// Returns an empty string for a null payload, for an unlisted statement kind, and for the
// server-written kinds when there is no server or no database. SendScript ignores empty text, so
// callers need no check of their own.
QString GetObjectScript(TExplorerObject* payload, int32_t statementKind)
{
    if (!payload)
        return {};
    switch (statementKind) {
    case 0:
    case 1:
    case 4:
    case 5:
    case 6:
    // Kinds 0, 1 and 4 to 7 are written by the server into text, which stays empty if the call is
    // skipped. The remaining listed kinds go through ExplorerObjectText, apart from the CREATE of
    // a database.
    case 7: {
        TIFServer* server = GetIFServer();
        QString text;
        if (server && payload->Database)
            server->GetObjectDDL(payload, payload->Database, uint8_t(statementKind), text);
        return text;
    }
    case istCreate:
        // A database writes its own CREATE DATABASE statement.
        if (payload->Kind == pkDatabase)
            return GetCreateStatement(qobject_cast<TIFDatabase*>(payload->Database));
        return ExplorerObjectText(payload, statementKind);
    case istAlter:
    case istDrop:
        return ExplorerObjectText(payload, statementKind);
    default:
        return {};
    }
}

// Builds the braced text that CopyUserItem puts on the clipboard. With a kind caption of Table, an
// object named ORDERS gives {Table: ORDERS}; a node of another class gives {host\database - Table:
// ORDERS}, with the full path at the end. Without a payload or its database the result is {}, and
// without a server the caption part is empty.
QString UserItemText(TExplorerObject* payload, int32_t nodeClass)
{
    QString inner;
    TBaseServer* server = GetBaseServer();
    if (payload && payload->Database) {
        const QString kind = server ? server->GetKindCaption(payload->Kind) : QString();
        if (nodeClass == ncObject || nodeClass == ncSubObject)
            inner = kind + QStringLiteral(": ") + payload->Name;
        else
            inner = QString::fromUtf8(payload->Database->GetHost()) + QLatin1Char('\\') +
                    QString::fromUtf8(payload->Database->GetName()) + QStringLiteral(" - ") + kind +
                    QStringLiteral(": ") + payload->GetFullPath();
    }
    return QLatin1Char('{') + inner + QLatin1Char('}');
}

// Maps a transfer kind to its data tool. The -1 for a kind outside the table matters: TransferData
// takes it as the sign to edit the focused object instead of starting a tool.
int32_t DataToolOfTransfer(int32_t transferKind)
{
    static const struct {
        int32_t Transfer, Tool;
    } rows[] = {{tkExportData, dtExport}, {tkExportAsInsert, dtExportAsInsert}, {tkImportData, dtImport}};
    for (const auto& row : rows)
        if (row.Transfer == transferKind)
            return row.Tool;
    return -1;
}

// An unknown tool, including the -1 of DataToolOfTransfer, gives an empty creator name.
// UpdateActions passes the name to HasOpener to decide whether the command is enabled, and
// RunDataTool passes the same name to CallOpener, so both must keep using this mapping.
QString DataToolCreatorName(int32_t tool)
{
    switch (tool) {
    case dtExport:
        return creators::kCreateDataExportWizard;
    case dtImport:
        return creators::kCreateDataImportWizard;
    case dtExportAsInsert:
        return creators::kCreateExportSQLScriptWizard;
    default:
        return {};
    }
}

// ---------------------------------------------------------------------------------------
// The table

TExplorerCommandTable* CreateExplorerCommandTable(TfmDBExplorer* explorer)
{
    return new TExplorerCommandTable(explorer);
}

// The explorer is the QObject parent, so it deletes the table with itself and FExplorer stays
// valid for the table's life. The actions must be built before the tool bar, which looks up
// bbProps by name and builds the create menu.
TExplorerCommandTable::TExplorerCommandTable(TfmDBExplorer* explorer)
    : QObject(explorer), FExplorer(explorer)
{
    setObjectName(QStringLiteral("ExplorerCommandTable"));
    // The list is fetched through a callable at the moment of use, because the assistant view may
    // not exist yet when the table is built. Users of AssistantList test both the callable and the
    // pointer it returns.
    AssistantList = [explorer]() -> TcxTreeList* {
        return explorer->AssistantView() ? explorer->AssistantView()->List() : nullptr;
    };
    BuildActions();
    BuildToolBar();
}

// The table's own registry comes first, then a recursive search among the explorer's children. The
// result is nullptr if neither knows the name, so code that dereferences it directly depends on
// the action having been registered or made by the explorer beforehand.
QAction* TExplorerCommandTable::Action(const QString& name) const
{
    if (QAction* own = FActions.value(name))
        return own;
    return FExplorer->findChild<QAction*>(name);
}

// Registers an action under its name and returns it, creating it only if the explorer has none of
// that name. For an existing action the caption, shortcut and run arguments are ignored. Parts of
// the explorer that bring their own actions must therefore have made them before this table is
// constructed, or they end up beside a second action with the same name.
QAction* TExplorerCommandTable::Ensure(const char* name, const QString& caption,
                                       const QKeySequence& shortcut, std::function<void()> run)
{
    const QString key = QString::fromLatin1(name);
    // An action the explorer (or one of its parts) made already keeps its handler.
    if (QAction* existing = FExplorer->findChild<QAction*>(key)) {
        FActions.insert(key, existing);
        return existing;
    }
    auto* action = new QAction(caption, FExplorer);
    action->setObjectName(key);
    // With WidgetWithChildrenShortcut the action must also be added to a widget to react to its
    // keys. Adding it to the explorer confines Ctrl+C, Ctrl+A and the others to the time when the
    // focus is inside the explorer, so editors elsewhere keep the same keys.
    if (!shortcut.isEmpty()) {
        action->setShortcut(shortcut);
        action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        FExplorer->addAction(action);
    }
    // An action without a handler starts disabled, so a menu can list it without offering a
    // command that does nothing.
    if (run)
        connect(action, &QAction::triggered, this, [run = std::move(run)] { run(); });
    else
        action->setEnabled(false);
    FActions.insert(key, action);
    return action;
}

void TExplorerCommandTable::BuildActions()
{
    using K = QKeySequence;
    const K none;
    // The payload is looked up when a command runs, not when the actions are built, so handlers
    // see the node focused at that moment. It can be null, and the handlers that use it check for
    // that.
    auto focusedPayload = [this] { return NodePayload(FExplorer->MainTree()->FocusedNode()); };
    // Object
    Ensure("aCreateUserItemFromClipboard", Loc("sCreateUserItem", "Create User Item from Clipboard..."), none);
    Ensure("aCopyUserItemToClipboard", Loc("sCopyUserItem", "Copy User Item to Clipboard"),
           K(Qt::CTRL | Qt::Key_C), [this] { CopyUserItem(); });
    Ensure("aGrants", Loc("sGrants", "Grants..."), none, [this] { FExplorer->RunTaskAction(QStringLiteral("aGrants")); });
    Ensure("aSearchMetadata", Loc("sSearchInMetadata", "Search in Metadata..."), none,
           [this] { FExplorer->RunTaskAction(QStringLiteral("aSearch")); });
    // Database
    Ensure("aServerProperties", Loc("sServerProperties", "Server Properties..."), none);
    Ensure("aRegistrationInfo", Loc("sDBRegInfo", "Database Registration Info..."), none, [this] {
        if (TManagerDatabase* database = FExplorer->FocusedDatabase()) {
            TRegistrationInfoRequest request;
            // Only the TObjectRequest part is assigned from DatabaseRequest; the members that
            // TRegistrationInfoRequest adds keep their initial values.
            static_cast<TObjectRequest&>(request) = DatabaseRequest(FExplorer->window(), database);
            RunCreator(creators::kDatabaseRegistrationInfo, request);
        }
    });
    Ensure("aHostRegInfo", Loc("sHostRegInfo", "Host Registration Info..."), none, [this] {
        if (TIFHost* host = FExplorer->NodeHost(FExplorer->MainTree()->FocusedNode()))
            FExplorer->EditHostRegistrationAt(QString::fromUtf8(host->GetName()), {});
    });
    // The tool bar's Object Properties...: the object's, else the registration's.
    Ensure("bbProps", Loc("sObjectProperties", "Object Properties..."), none, [this] {
        // One button serves several node types by triggering the first enabled command in a list
        // of names. At a database node the list is aObjProps, then aRegistrationInfo, so the
        // registration opens only when object properties are disabled. A project node replaces the
        // list instead of extending it. The choice rests on enabled states that UpdateActions
        // keeps current.
        TcxTreeListNode* node = FExplorer->MainTree()->FocusedNode();
        if (!node)
            return;
        const int32_t nodeClass = FExplorer->Tree().GetNodeClass(node);
        QStringList order{QStringLiteral("aObjProps")};
        if (nodeClass == ncProject)
            order = {QStringLiteral("aProjectProperties")};
        else if (nodeClass == ncDatabase)
            order << QStringLiteral("aRegistrationInfo");
        else if (IsHostNodeKind(NodeKind(node)))
            order << QStringLiteral("aHostRegInfo");
        for (const QString& name : order)
            if (QAction* action = Action(name); action && action->isEnabled()) {
                action->trigger();
                return;
            }
    });
    Ensure("aTestConnect", Loc("sTestConnect", "Test Connection (Reconnect)"), none, [this] { TestConnection(); });
    Ensure("aCreateDB", Loc("sCreateDatabase", "Create Database..."), none, [this] { FExplorer->CreateDatabase(); });
    Ensure("aDropDB", Loc("sDropDatabase", "Drop Database"), none, [this] { FExplorer->DropDatabase(); });
    // Table
    Ensure("aExportData", Loc("sExportData", "Export Data..."), none, [this] { TransferData(tkExportData); });
    Ensure("aExportAsInsert", Loc("sExportAsInsert", "Export Data as SQL Script..."), none,
           [this] { TransferData(tkExportAsInsert); });
    Ensure("aImportData", Loc("sImportData", "Import Data..."), none, [this] { TransferData(tkImportData); });
    // Favourite objects and favourite queries: the favourites' own actions where they exist.
    Ensure("aNewSubFolder", Loc("sNewSubFolder", "New Sub Folder..."), none);
    Ensure("aRenameFolder", Loc("sRenameFolder", "Rename Folder..."), none);
    Ensure("aNewRootFolder", Loc("sNewRootFolder", "New Root Folder..."), none);
    Ensure("aCreateFavorite", Loc("sNewFavoriteQuery", "New Favorite Query"), none, [this, focusedPayload] {
        // A node without a database falls back to the current one, so a new query can also be
        // started with nothing useful focused. UpdateActions enables the command by a matching
        // rule.
        TExplorerObject* payload = focusedPayload();
        TMetaDatabase* database = payload && payload->Database ? payload->Database : CurrentDatabase();
        if (database)
            AddAndSaveFavoriteQuery(nullptr, {}, {}, database, -1, true);
    });
    Ensure("aEditFavorite", Loc("sEditFavoriteQuery", "Edit Favorite Query"), none,
           [this] { FExplorer->EditFocused(); });
    Ensure("aOpenFavInNewSqlEditor", Loc("sOpenInSQLEditor", "Open in SQL Editor"), none, [focusedPayload] {
        TExplorerObject* payload = focusedPayload();
        if (payload && payload->Database && IsFavoriteQueryKind(payload->Kind))
            OpenFavoriteInSQLEditor(payload->Database, payload->Name, payload->Kind, payload->ParentName,
                                    payload->SourceText);
    });
    Ensure("bbRefreshFQ", Loc("sRefreshFavoriteQueries", "Refresh Favorite Queries"), none,
           [this] { FExplorer->RefreshFocused(); });
    // SQL assistant
    Ensure("aToggleSQLA", Loc("sViewSQLAssistant", "View SQL Assistant"), K(Qt::CTRL | Qt::Key_A), [this] {
        // The assistant's parent widget is toggled, not the assistant itself, so the whole pane
        // around it disappears and comes back.
        if (QWidget* pane = FExplorer->Assistant() ? FExplorer->Assistant()->parentWidget() : nullptr)
            pane->setVisible(!pane->isVisible());
    });
    Ensure("aAddObjects", Loc("sAddObjects", "Add Objects"), none, [this] { FExplorer->NewObjectAtFocus(); });
    Ensure("aEditObjects", Loc("sEditObjects", "Edit Objects"), none, [this] {
        EditObjects(AssistantList ? AssistantList() : nullptr);
    });
    Ensure("aDropObjects", Loc("sDropObjects", "Drop Objects"), none,
           [this] { DropObjects(AssistantList ? AssistantList() : nullptr); });
    // Scripts: the script commands' own actions where they exist.
    Ensure("aCreateScript", Loc("sNewScript", "New Script"), none);
    Ensure("aOpenScript", Loc("sOpenScript", "Open in Script Editor"), none, [this] { FExplorer->EditFocused(); });
    Ensure("aRenameScript", Loc("sRenameScript", "Rename Script"), none);
    Ensure("aDropScript", Loc("sDropScript", "Drop Script"), none);
    Ensure("aNewScriptFolder", Loc("sNewScriptFolder", "New Script Folder"), none);
    Ensure("aRenameScriptFolder", Loc("sRenameScriptFolder", "Rename Script Folder"), none);
    Ensure("aDropScriptFolder", Loc("sDropScriptFolder", "Drop Script Folder"), none);
    Ensure("aSelectScriptDir", Loc("sSelectScriptDir", "Set Directory for Local Scripts..."), none);
    // Projects: this program keeps no offline projects, so their commands stay disabled.
    for (const auto& [name, key, caption] :
         {std::tuple{"aConnectToProject", "sConnectToProject", "Connect to Project"},
          std::tuple{"aDisconnectFromProject", "sDisconnectFromProject", "Disconnect from Project"},
          std::tuple{"aNewDBProjectObject", "sNewObject", "New Object"},
          std::tuple{"aEditDBProjectObject", "sEditObject", "Edit Object"},
          std::tuple{"aDeleteDBProjectObject", "sDelete", "Delete"},
          std::tuple{"aDuplicateDBProjectObject", "sDuplicateObjectCmd", "Duplicate Object..."},
          std::tuple{"aUndoProjectAction", "sUndo", "Undo"},
          std::tuple{"aRedoProjectAction", "sRedo", "Redo"},
          std::tuple{"aProjectScript", "sGetProjectScript", "Get Project Script"},
          std::tuple{"aProjectInteract", "sProjectInteract", "Project Interaction"},
          std::tuple{"aSaveProject", "sSaveProject", "Save Project"},
          std::tuple{"aReloadProject", "sReloadProject", "Reload Project"},
          std::tuple{"aRefreshProject", "sRefresh", "Refresh"},
          std::tuple{"aProjectProperties", "sProjectProperties", "Project Properties..."}})
        Ensure(name, Loc(key, caption), none);
    // Window list
    Ensure("aBringToFront", Loc("sBringToFront", "Bring To Front"), none, [this] {
        if (QWidget* window = FExplorer->Tabs() ? FExplorer->Tabs()->FocusedWindow() : nullptr) {
            window->show();
            window->raise();
            window->activateWindow();
        }
    });
    Ensure("aCloseCurrent", Loc("sCloseWindow", "Close Window"), none, [this] {
        if (QWidget* window = FExplorer->Tabs() ? FExplorer->Tabs()->FocusedWindow() : nullptr)
            window->close();
    });
    Ensure("bbCloseDBWindows", Loc("sCloseDBWindows", "Close All Database Windows"), none, [this] {
        // Three sources are tried for the database. The focused node's is read first, but a
        // focused child window in the tab list replaces it, even with null if that window has no
        // database. The current database is used only if nothing is left after that.
        TMetaDatabase* database = FExplorer->FocusedDatabase();
        if (QWidget* window = FExplorer->Tabs() ? FExplorer->Tabs()->FocusedWindow() : nullptr)
            if (auto* child = qobject_cast<TfmBaseChild*>(window))
                database = child->GetDatabase();
        if (!database)
            database = CurrentDatabase();
        if (TWindowsManager* manager = WindowsManager(); manager && database)
            manager->CloseWindowsOfDatabase(database, false);
    });
    // Tasks of a database and of an object
    Ensure("aHtmlReport", Loc("sHtmlReport", "HTML Report..."), none, [focusedPayload, this] {
        if (TExplorerObject* payload = focusedPayload(); payload && payload->Database) {
            TObjectRequest request = DatabaseRequest(FExplorer->window(), payload->Database);
            RunCreator(creators::kHTMLReport, request);
        }
    });
    Ensure("aCreateSUIDProcs", Loc("sCreateSIUDProcs", "Create SIUD Procedures..."),
           K(Qt::CTRL | Qt::SHIFT | Qt::Key_P), [focusedPayload] {
               if (TExplorerObject* payload = focusedPayload(); payload && payload->Kind == nkTable)
                   CallTableTool(creators::kCreateSIUDProcedures, *payload);
           });
    Ensure("aCreateUIDView", Loc("sCreateUIDView", "Create View..."), K(Qt::CTRL | Qt::SHIFT | Qt::Key_V),
           [focusedPayload] {
               if (TExplorerObject* payload = focusedPayload(); payload && payload->Kind == nkTable)
                   CallTableTool(creators::kCreateViewFromObject, *payload);
           });
    // Misc
    Ensure("aFind", Loc("sFindObject", "Find Object..."), none, [this] {
        if (QToolBar* bar = FExplorer->SearchPanel()) {
            bar->setVisible(true);
            FExplorer->SearchEdit()->setFocus();
        }
    });
    // Find Next has no search of its own; it forwards to the explorer's aSearchNext, so that both
    // commands continue the same search.
    Ensure("aFindNext", Loc("sFindNextObject", "Find Next Object"), none, [this] {
        if (FExplorer->aSearchNext)
            FExplorer->aSearchNext->trigger();
    });
    Ensure("aToggleToolbar", Loc("sViewToolBar", "View Tool Bar"), K(Qt::CTRL | Qt::Key_T),
           [this] { FExplorer->ShowToolbar(0, !FExplorer->ToolbarVisible(0)); });

    // The script buttons of both sub-menus.
    for (const TScriptStatement& statement : ScriptStatements())
        for (const int target : {stSQLEditor, stClipboard}) {
            // The same stem gives two action names, for example bbSelectSQLToEditor and
            // bbSelectSQLToClipboard. BuildScriptMenu composes the names in the same way to find
            // the actions again. These actions skip Ensure and its search for an existing action,
            // and are entered in FActions directly.
            const QString name = QString::fromLatin1(statement.Button) +
                                 (target == stSQLEditor ? QStringLiteral("Editor") : QStringLiteral("Clipboard"));
            auto* action = new QAction(Loc(statement.Key, statement.Caption), FExplorer);
            action->setObjectName(name);
            // The kind is stored as the action's data for PrepareScriptMenus, which turns it into
            // a bit test. The handler below has its own copy of the kind and does not read the
            // data.
            action->setData(statement.Kind);
            const int32_t kind = statement.Kind;
            connect(action, &QAction::triggered, this, [this, target, kind] { ScriptFocused(target, kind); });
            FActions.insert(name, action);
        }
}

void TExplorerCommandTable::BuildToolBar()
{
    // Without a tool bar of this object name nothing below happens, and that includes the View
    // Mode menu. Menu(emDatabase) looks that menu up by name and leaves it out if it was never
    // made.
    auto* bar = FExplorer->findChild<QToolBar*>(QStringLiteral("Tool Bar"));
    if (!bar)
        return;
    // The Recent button (a widget of its own) stays; everything else goes in the table's order.
    QAction* recent = nullptr;
    // bar->actions() returns a list of its own, so removing actions inside the loop does not
    // disturb the iteration. Recent is recognised by the object name of its widget, not by that of
    // its action.
    for (QAction* action : bar->actions()) {
        auto* widgetAction = qobject_cast<QWidgetAction*>(action);
        if (widgetAction && bar->widgetForAction(action) &&
            bar->widgetForAction(action)->objectName() == QLatin1String("bbRecent")) {
            recent = action;
            continue;
        }
        bar->removeAction(action);
    }
    // Everything is inserted in front of the Recent button. If that button was not found, recent
    // is null, and Qt then appends the action at the end, which still gives the intended order.
    // Null actions are skipped.
    auto before = [bar, recent](const QList<QAction*>& actions) {
        for (QAction* action : actions)
            if (action)
                bar->insertAction(recent, action);
    };
    auto separator = [bar, recent] { bar->insertSeparator(recent); };
    // The commands show their pictures where the theme has them, so the bar fits the
    // explorer's width; the others keep their captions.
    for (const auto& [action, icon] :
         {std::pair{FExplorer->bbCreateObject, "document-new"}, std::pair{FExplorer->aRefresh, "view-refresh"},
          std::pair{FExplorer->aConnectToDb, "network-connect"},
          std::pair{FExplorer->aDisconnectFromDB, "network-disconnect"},
          std::pair{Action(QStringLiteral("bbProps")), "document-properties"}})
        if (action && action->icon().isNull())
            action->setIcon(MainThemeIcon(QString::fromLatin1(icon)));
    bar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    QAction* create = FExplorer->bbCreateObject;
    // Menu builds pmCreate here for the first time and caches it, which also registers the
    // bbCreate actions in FActions. The button and any later request for emCreate share this one
    // menu.
    create->setMenu(Menu(emCreate));
    before({create});
    // The bar creates the tool button when the action is inserted, so the pop-up mode can be set
    // only after that. MenuButtonPopup keeps two click areas: the button runs the create command
    // and the arrow opens the menu.
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(create)))
        button->setPopupMode(QToolButton::MenuButtonPopup);
    separator();
    before({FExplorer->aRefresh});
    separator();
    before({FExplorer->aConnectToDb, FExplorer->aDisconnectFromDB});
    separator();
    before({Action(QStringLiteral("bbProps"))});
    separator();
    // The object name bsiViewMode is how Menu(emDatabase) finds this menu again, so the tool bar
    // and the database pop-up show the same object. Renaming it here alone would remove it from
    // the pop-up.
    auto* viewMode = Named("bsiViewMode", new QMenu(Loc("sViewMode", "View Mode"), FExplorer));
    // Entries that do not exist are left out. aShowTblSubObjs is looked up by name and may be
    // missing, unlike a fixed member of the explorer.
    for (QAction* action : {Action(QStringLiteral("aShowTblSubObjs")), FExplorer->aShowHosts,
                            FExplorer->aSortByAlias, FExplorer->aHideDisconnected})
        if (action)
            viewMode->addAction(action);
    QAction* viewModeAction = viewMode->menuAction();
    viewModeAction->setObjectName(QStringLiteral("bsiViewMode"));
    before({viewModeAction});
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(viewModeAction)))
        button->setPopupMode(QToolButton::InstantPopup);
    auto* jump = Named("bsiDBs", new QMenu(Loc("sQuickJump", "Quick Jump to Database"), FExplorer));
    // The database list is filled on each opening, so databases registered or removed in the
    // meantime are taken into account without any other notification.
    connect(jump, &QMenu::aboutToShow, FExplorer, [this, jump] { FExplorer->FillQuickJumpMenu(jump); });
    QAction* jumpAction = jump->menuAction();
    jumpAction->setObjectName(QStringLiteral("bsiDBs"));
    // This one is appended and not inserted in front of Recent, so the quick jump ends up last on
    // the bar.
    bar->addAction(jumpAction);
    if (auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(jumpAction)))
        button->setPopupMode(QToolButton::InstantPopup);
    // The menu's action is a different object from aQuickJump and has to copy its enabled state
    // whenever that action reports a change. With jumpAction as the context object, the connection
    // ends when that action is deleted.
    connect(FExplorer->aQuickJump, &QAction::changed, jumpAction,
            [this, jumpAction] { jumpAction->setEnabled(FExplorer->aQuickJump->isEnabled()); });
}

// ---------------------------------------------------------------------------------------
// Menus

QMenu* TExplorerCommandTable::BuildScriptMenu(QMenu* owner, int target)
{
    // Two menus, pmOperations and pmDatabase, each get their own pair of these sub-menus, but the
    // entries in them are the same QAction objects. Hiding an entry through one sub-menu therefore
    // hides it in its counterpart as well, which is why the entries are set again on every
    // opening.
    QMenu* menu = owner->addMenu(target == stSQLEditor ? Loc("sScriptToNewSQLEditor", "Script to New SQL Editor")
                                                       : Loc("sScriptToClipboard", "Script to Clipboard"));
    // PrepareOperations and PrepareDatabase recognise the sub-menus by exactly these strings. The
    // spelling bsiScriptToCipboard is part of that agreement and has to stay the same in all three
    // places.
    const QString name = target == stSQLEditor ? QStringLiteral("bsiScriptToNewSQLEditor")
                                               : QStringLiteral("bsiScriptToCipboard");
    menu->setObjectName(name);
    menu->menuAction()->setObjectName(name);
    for (const TScriptStatement& statement : ScriptStatements())
        menu->addAction(Action(QString::fromLatin1(statement.Button) +
                               (target == stSQLEditor ? QStringLiteral("Editor") : QStringLiteral("Clipboard"))));
    connect(menu, &QMenu::aboutToShow, this,
            [this] { PrepareScriptMenus(NodePayload(FExplorer->MainTree()->FocusedNode())); });
    // PrepareScriptMenus goes through this list to set the visibility of the entries, so a script
    // sub-menu that is not added here would keep whatever state its shared actions happen to have.
    FScriptMenus << menu;
    return menu;
}

// Menus are built on first request and then reused; the Prepare methods call this again to get the
// cached one. What a menu contains is fixed at that first call, while enabled and visible states
// are refreshed on each opening. An id without a case gives an empty menu, which is cached too.
QMenu* TExplorerCommandTable::Menu(int id)
{
    if (QMenu* existing = FMenus.value(id))
        return existing;
    auto* menu = new QMenu(FExplorer);
    // Names that lead to no action are skipped without a message. A misspelt name, or an action
    // created only after the first call for this menu, simply does not appear.
    auto add = [this, menu](std::initializer_list<const char*> names) {
        for (const char* name : names)
            if (QAction* action = Action(QString::fromLatin1(name)))
                menu->addAction(action);
    };
    // The Tabs sub-menu is added only if the tabs exist when the menu is first built; tabs created
    // later do not add it to a menu already cached.
    auto tabs = [this, menu] {
        if (FExplorer->Tabs()) {
            QMenu* sub = menu->addMenu(Loc("sTabs", "Tabs"));
            sub->setObjectName(QStringLiteral("bsiTabs"));
            sub->menuAction()->setObjectName(QStringLiteral("bsiTabs"));
            FExplorer->Tabs()->AddTabActions(sub);
        }
    };
    // With sub set, the two find commands go into a Search sub-menu; otherwise they stand directly
    // in the menu. Both variants use the same actions.
    auto search = [this, menu](bool sub) {
        QMenu* target = menu;
        if (sub) {
            target = menu->addMenu(Loc("sSearch", "Search"));
            target->setObjectName(QStringLiteral("bsiSearch"));
            target->menuAction()->setObjectName(QStringLiteral("bsiSearch"));
        }
        target->addActions({Action(QStringLiteral("aFind")), Action(QStringLiteral("aFindNext"))});
    };
    switch (id) {
    case emOperations: {
        menu->setObjectName(QStringLiteral("pmOperations"));
        add({"aNewObject", "aEditObject", "aRenameObject", "aDropObject", "aDuplicateObject", "aSearchMetadata"});
        menu->addSeparator();
        FExplorer->AddTasksMenu(menu)->menuAction()->setObjectName(QStringLiteral("bsiTasks"));
        QMenu* data = menu->addMenu(Loc("sDataManipulation", "Data Manipulation"));
        data->setObjectName(QStringLiteral("bbDataManipulations"));
        data->menuAction()->setObjectName(QStringLiteral("bbDataManipulations"));
        data->addActions({Action(QStringLiteral("aExportData")), Action(QStringLiteral("aExportAsInsert")),
                          Action(QStringLiteral("aImportData"))});
        BuildScriptMenu(menu, stSQLEditor);
        BuildScriptMenu(menu, stClipboard);
        menu->addSeparator();
        add({"aObjProps", "aGrants"});
        menu->addSeparator();
        add({"aAddObject", "aDeleteObject", "aRefresh", "aRegistrationInfo", "aCopyUserItemToClipboard"});
        tabs();
        menu->addSeparator();
        search(true);
        break;
    }
    case emDatabase: {
        menu->setObjectName(QStringLiteral("pmDatabase"));
        add({"aConnectToDb", "aDisconnectFromDB", "aHostRegInfo", "aTestConnect"});
        menu->addSeparator();
        FExplorer->AddTasksMenu(menu)->menuAction()->setObjectName(QStringLiteral("bsiTasks"));
        BuildScriptMenu(menu, stSQLEditor);
        BuildScriptMenu(menu, stClipboard);
        menu->addSeparator();
        add({"aObjProps"});
        menu->addSeparator();
        add({"aCreateDB", "aDropDB"});
        menu->addSeparator();
        add({"aRegisterDB", "aUnregisterDb", "aRegistrationInfo", "aRegisterDBManager", "aRegisterHost",
             "aUnregisterHost", "aProjectInteract"});
        menu->addSeparator();
        // This is the menu made by BuildToolBar, added here a second time and not copied, so its
        // entries and check marks match those on the tool bar.
        if (QMenu* viewMode = FExplorer->findChild<QMenu*>(QStringLiteral("bsiViewMode")))
            menu->addMenu(viewMode);
        menu->addSeparator();
        add({"aRefresh"});
        tabs();
        menu->addSeparator();
        search(true);
        QMenu* tools = menu->addMenu(Loc("sDatabaseTools", "Database Tools"));
        tools->setObjectName(QStringLiteral("bsiTools"));
        tools->menuAction()->setObjectName(QStringLiteral("bsiTools"));
        break;
    }
    case emFavoriteObjects:
        menu->setObjectName(QStringLiteral("pmFavoriteObjects"));
        add({"aNewRootFolder", "aNewSubFolder", "aRenameFolder", "aDeleteObject", "aAddObject"});
        menu->addSeparator();
        add({"aRegistrationInfo"});
        tabs();
        menu->addSeparator();
        search(false);
        break;
    case emFavoriteQueries:
        menu->setObjectName(QStringLiteral("pmFavoriteQueries"));
        add({"aCreateFavorite", "aEditFavorite", "aDeleteFavorite", "aOpenFavInNewSqlEditor"});
        menu->addSeparator();
        add({"aNewSubFolder", "aRenameFolder"});
        menu->addSeparator();
        add({"aAddObject", "aDeleteObject", "aRegistrationInfo", "bbRefreshFQ"});
        tabs();
        menu->addSeparator();
        search(false);
        break;
    case emScripts:
        menu->setObjectName(QStringLiteral("pmScripts"));
        add({"aCreateScript", "aOpenScript", "aRenameScript", "aDropScript"});
        menu->addSeparator();
        add({"aNewScriptFolder", "aRenameScriptFolder", "aDropScriptFolder"});
        menu->addSeparator();
        add({"aSelectScriptDir"});
        menu->addSeparator();
        add({"aAddObject", "aDeleteObject", "aRefresh", "aRegistrationInfo"});
        tabs();
        menu->addSeparator();
        search(false);
        break;
    case emDBProjects:
        menu->setObjectName(QStringLiteral("pmDBProjects"));
        add({"aConnectToProject", "aDisconnectFromProject"});
        menu->addSeparator();
        add({"aNewDBProjectObject", "aEditDBProjectObject", "aDeleteDBProjectObject", "aDuplicateDBProjectObject"});
        menu->addSeparator();
        add({"aUndoProjectAction", "aRedoProjectAction", "aProjectScript", "aProjectInteract"});
        menu->addSeparator();
        add({"aSaveProject", "aReloadProject"});
        menu->addSeparator();
        add({"aRefreshProject", "aProjectProperties"});
        break;
    case emWindowList: {
        menu->setObjectName(QStringLiteral("pmWindowList"));
        add({"aBringToFront", "aCloseCurrent"});
        // The main window's window commands, where it has them.
        QList<QAction*> arrange, closing;
        // window() returns the widget itself when it is a top-level window. The comparison
        // excludes that case, so a free-standing explorer gets no window arrangement commands and
        // does not search its own children for them.
        if (QWidget* main = FExplorer->window(); main && main != FExplorer) {
            for (const char* name : {"aCascade", "aMinimize", "aRestoreAll", "aTileHor", "aTileVert", "aSetDefaults"})
                if (auto* action = main->findChild<QAction*>(QString::fromLatin1(name)))
                    arrange << action;
            if (auto* action = main->findChild<QAction*>(QStringLiteral("aCloseAll")))
                closing << action;
        }
        menu->addSeparator();
        menu->addActions(arrange);
        menu->addSeparator();
        menu->addActions(closing);
        add({"bbCloseDBWindows"});
        break;
    }
    case emAssistant:
        menu->setObjectName(QStringLiteral("pmAssistant"));
        add({"aAddObjects", "aEditObjects", "aDropObjects"});
        // The assistant's detail choices follow.
        if (TExplorerAssistant* assistant = FExplorer->AssistantView(); assistant && assistant->DetailsMenu()) {
            menu->addSeparator();
            // The actions of the details menu are shared, not copied, so a choice made here is the
            // same choice in the assistant. Only actions present when this menu is built are taken
            // over.
            menu->addActions(assistant->DetailsMenu()->actions());
        }
        break;
    case emCreate: {
        menu->setObjectName(QStringLiteral("pmCreate"));
        struct Entry {
            const char *Name, *Key, *Caption;
            int32_t Kind;
        };
        const Entry entries[] = {
            {"bbCreateTable", "sTable", "Table", nkTable},
            {"bbCreateView", "sView", "View", nkView},
            {"bbCreateProcedure", "sProcedure", "Procedure", nkProcedure},
            {"bbCreateTrigger", "sTrigger", "Trigger", nkDBTrigger},
            {"bbCreateDomain", "sDomain", "Domain", nkDomain},
            {"bbCreateReport", "sReport", "Report", nkReport},
            {"bbCreateFavoriteQuery", "sFavoriteQuery", "Favorite Query", nkFavoriteQuery},
            {"bbCreateLocalScript", "sLocalScript", "Local Script", nkLocalScript},
            {"bbCreateSharedScript", "sSharedScript", "Shared Script", nkSharedScript},
            {"bbCreateDatabase", "sDatabase", "Database", nkConnectedDatabase},
        };
        // Kind is what connects an entry to its behaviour: PrepareCreate reads it from the
        // action's data to enable or hide the entry, and the handler passes it to CreateKind. A
        // new row needs a kind that both of them can handle.
        for (const Entry& entry : entries) {
            if (entry.Kind == nkConnectedDatabase)
                menu->addSeparator();
            auto* action = menu->addAction(Loc(entry.Key, entry.Caption));
            action->setObjectName(QString::fromLatin1(entry.Name));
            action->setData(entry.Kind);
            const int32_t kind = entry.Kind;
            connect(action, &QAction::triggered, this, [this, kind] { CreateKind(kind); });
            FActions.insert(action->objectName(), action);
        }
        break;
    }
    default:
        break;
    }
    // The menu prepares itself whenever it opens, so code that pops it up does not have to call
    // PrepareMenu first.
    connect(menu, &QMenu::aboutToShow, this, [this, id] { PrepareMenu(id); });
    // Visibility belongs to the action, not to the menu, so hiding Refresh for one pop-up would
    // also take it off the tool bar. FHidden remembers what ApplyVisibility switched off and
    // undoes it here. QPointer turns null if an action is deleted while the menu is open.
    connect(menu, &QMenu::aboutToHide, this, [this] {
        // Hidden in the pop-up only: the tool bar and the other menus show them again.
        for (const QPointer<QAction>& action : std::as_const(FHidden))
            if (action)
                action->setVisible(true);
        FHidden.clear();
    });
    FMenus.insert(id, menu);
    return menu;
}

void TExplorerCommandTable::ApplyVisibility(QMenu* menu, const QHash<QAction*, bool>& shown)
{
    Q_UNUSED(menu);
    // A name that Action did not find ends up under the null key and is skipped. Only an action
    // that was visible is noted in FHidden, so one that was already hidden for another reason is
    // not brought back when the pop-up closes.
    for (auto it = shown.begin(); it != shown.end(); ++it) {
        if (!it.key())
            continue;
        if (!it.value() && it.key()->isVisible())
            FHidden << it.key();
        it.key()->setVisible(it.value());
    }
}

// A missing action counts as disabled, so the Prepare methods can ask about commands that another
// part may not have created.
bool TExplorerCommandTable::Enabled(const char* name) const
{
    QAction* action = Action(QString::fromLatin1(name));
    return action && action->isEnabled();
}

TNodeFacts TExplorerCommandTable::FocusedFacts() const
{
    TcxTreeList* tree = FExplorer->MainTree();
    return GetNodeFacts(FExplorer->Tree(), tree->FocusedNode(), tree->Selections());
}

// This is the database whose SQL editor receives a script. The current database steps in when the
// focused node has none, and the result can still be null.
TMetaDatabase* TExplorerCommandTable::ScriptDatabase() const
{
    TExplorerObject* payload = NodePayload(FExplorer->MainTree()->FocusedNode());
    if (payload && payload->Database)
        return payload->Database;
    return CurrentDatabase();
}

void TExplorerCommandTable::PrepareMenu(int id)
{
    // The captions follow the focused node first.
    FExplorer->UpdateActions();
    // The facts are collected after the explorer has updated its actions. Several of the
    // preparations below decide by isEnabled, so running them first would show or hide commands
    // according to the previously focused node.
    const TNodeFacts facts = FocusedFacts();
    switch (id) {
    case emOperations:
        PrepareOperations(facts);
        break;
    case emDatabase:
        PrepareDatabase(facts);
        break;
    case emFavoriteObjects:
        PrepareFavoriteObjects(facts);
        break;
    case emFavoriteQueries:
        PrepareFavoriteQueries(facts);
        break;
    case emScripts:
        PrepareScripts(facts);
        break;
    case emDBProjects:
        PrepareProjects(facts);
        break;
    case emWindowList:
        PrepareWindowList(facts);
        break;
    case emCreate:
        PrepareCreate();
        break;
    case emAssistant: {
        // The list's commands only while the list shows, not the memo or the DDL frame.
        TcxTreeList* list = AssistantList ? AssistantList() : nullptr;
        const bool listed = list && list->isVisible();
        ApplyVisibility(Menu(emAssistant), {{Action(QStringLiteral("aAddObjects")), listed},
                                            {Action(QStringLiteral("aEditObjects")), listed},
                                            {Action(QStringLiteral("aDropObjects")), listed}});
        break;
    }
    default:
        break;
    }
}

void TExplorerCommandTable::PrepareScriptMenus(TExplorerObject* payload)
{
    // Each entry is shown if the bit of its kind is set in the allowed mask. A mask of 0x102 has
    // bits 1 and 8, which leaves Select and Create visible. For a node that is not a database,
    // object or sub-object the mask is 0 and every entry is hidden. FHidden is not involved,
    // because these actions are set anew at each opening.
    const TNodeFacts facts = FocusedFacts();
    const bool scripted = facts.Class == ncDatabase || facts.Class == ncObject || facts.Class == ncSubObject;
    const uint32_t allowed = scripted ? ExplorerAllowedActions(payload) : 0;
    for (QMenu* menu : std::as_const(FScriptMenus))
        for (QAction* action : menu->actions())
            action->setVisible(allowed & (1u << action->data().toInt()));
}

void TExplorerCommandTable::PrepareOperations(const TNodeFacts& facts)
{
    const bool folder = IsFolderClass(facts.Class);
    const bool inFavorites = facts.Category == nkFavoriteObjects;
    QHash<QAction*, bool> shown;
    shown[Action(QStringLiteral("aGrants"))] = Enabled("aGrants") && facts.Node;
    shown[Action(QStringLiteral("aDuplicateObject"))] = CanDuplicateNode(facts);
    shown[Action(QStringLiteral("aObjProps"))] = Enabled("aObjProps");
    // Delete and Refresh exclude each other here: below the favourite objects the node can be
    // taken out of the favourites, and everywhere else it can be refreshed.
    shown[Action(QStringLiteral("aDeleteObject"))] = inFavorites;
    shown[Action(QStringLiteral("aRefresh"))] = !inFavorites;
    // An object node keeps these commands in the menu even while they are disabled, so the menu
    // looks the same from object to object. A folder node shows only the ones that are enabled.
    for (const char* name : {"aEditObject", "aDropObject", "aRenameObject"})
        shown[Action(QString::fromLatin1(name))] = !folder || Enabled(name);
    bool service = false;
    uint32_t allowed = 0;
    if (facts.Object) {
        // A detail or sub-object node also counts as a service item through ServiceSub; for other
        // classes only the Service flag is used. Service items get neither scripts nor data
        // manipulation.
        service = facts.Service || ((facts.Class == ncDetail || facts.Class == ncSubObject) && facts.ServiceSub);
        allowed = ExplorerAllowedActions(facts.Object);
    }
    // The script sub-menus need a real object outside the service items, at least one allowed
    // statement and a database to send the script to. If one of these is missing, both sub-menus
    // disappear instead of opening empty.
    const bool scripts = facts.Object && !folder && !service && allowed != 0 && ScriptDatabase();
    QMenu* menu = Menu(emOperations);
    // Only sub-menus directly owned by this pop-up are visited. They are addressed through their
    // menuAction, since that is the entry shown in the parent menu.
    for (QMenu* sub : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        const QString name = sub->objectName();
        if (name == QLatin1String("bsiScriptToNewSQLEditor") || name == QLatin1String("bsiScriptToCipboard"))
            shown[sub->menuAction()] = scripts;
        else if (name == QLatin1String("bbDataManipulations"))
            shown[sub->menuAction()] = facts.Object && !folder && !service;
    }
    ApplyVisibility(menu, shown);
    if (scripts)
        PrepareScriptMenus(facts.Object);
}

void TExplorerCommandTable::PrepareDatabase(const TNodeFacts& facts)
{
    // The class ncNone is treated as a host row, and the same branch is taken when no node is
    // focused. That is why Disconnect additionally asks for facts.Node below.
    const bool host = facts.Class == ncNone;
    QHash<QAction*, bool> shown;
    // At a database these commands are shown regardless of their enabled state. On a host row each
    // one has to be enabled to appear, and aDisconnectFromDB also needs a node. qstrcmp compares
    // the characters, since name is a plain pointer.
    for (const char* name : {"aConnectToDb", "aDisconnectFromDB", "aUnregisterDb", "aRegistrationInfo",
                             "aRefresh", "aObjProps", "aDropDB"})
        shown[Action(QString::fromLatin1(name))] =
            !host || (Enabled(name) && (qstrcmp(name, "aDisconnectFromDB") != 0 || facts.Node));
    shown[Action(QStringLiteral("aHostRegInfo"))] = host || Enabled("aHostRegInfo");
    shown[Action(QStringLiteral("aUnregisterHost"))] = host;
    shown[Action(QStringLiteral("aTestConnect"))] = Enabled("aTestConnect");
    shown[Action(QStringLiteral("aProjectInteract"))] = facts.Kind == nkConnectedProject || facts.Kind == nkProject;
    const bool scripts = Enabled("aUnregisterDb") && ScriptDatabase();
    QMenu* menu = Menu(emDatabase);
    for (QMenu* sub : menu->findChildren<QMenu*>(Qt::FindDirectChildrenOnly)) {
        const QString name = sub->objectName();
        if (name == QLatin1String("bsiScriptToNewSQLEditor") || name == QLatin1String("bsiScriptToCipboard"))
            shown[sub->menuAction()] = scripts;
        else if (name == QLatin1String("bsiTools")) {
            // The one tools sub-menu serves hosts and databases, so its title is set at every
            // opening. It is disabled while it has no entries, which avoids an empty pop-up.
            sub->setTitle(host ? Loc("sServerTools", "Server Tools") : Loc("sDatabaseTools", "Database Tools"));
            sub->setEnabled(!sub->isEmpty());
        }
    }
    ApplyVisibility(menu, shown);
    if (scripts)
        PrepareScriptMenus(facts.Object);
}

void TExplorerCommandTable::PrepareFavoriteObjects(const TNodeFacts& facts)
{
    // On the root folder, rename and delete appear only if they are enabled, and Add Object is
    // left out. Below the root all three are shown.
    const bool root = facts.Class == ncFolder;
    QHash<QAction*, bool> shown;
    for (const char* name : {"aRenameFolder", "aDeleteObject"}) {
        QAction* action = Action(QString::fromLatin1(name));
        shown[action] = !root || (action && action->isEnabled());
    }
    shown[Action(QStringLiteral("aAddObject"))] = !root;
    ApplyVisibility(Menu(emFavoriteObjects), shown);
}

void TExplorerCommandTable::PrepareFavoriteQueries(const TNodeFacts& facts)
{
    TcxTreeList* tree = FExplorer->MainTree();
    const QList<TcxTreeListNode*> selection = tree->Selections();
    // With up to one node selected, the focused node decides and exactly one of the two flags is
    // true. With several, query means that no user folder is among them and folder means that all
    // are user folders. Two queries and one folder give false for both.
    bool folder = false, query = false;
    if (selection.size() <= 1) {
        folder = facts.Kind == nkUserFolder || facts.Class == ncFolder;
        query = !folder;
    } else {
        query = folder = true;
        for (TcxTreeListNode* node : selection) {
            const bool isFolder = NodeKind(node) == nkUserFolder;
            query = query && !isFolder;
            folder = folder && isFolder;
        }
    }
    const bool root = facts.Class == ncFolder;
    const bool inFavorites = facts.Category == nkFavoriteObjects;
    // True if the selection is of one sort. It is false only for a mixed selection, where Create,
    // New Sub Folder and Delete are then hidden.
    const bool one = query != folder;
    QHash<QAction*, bool> shown;
    shown[Action(QStringLiteral("aEditFavorite"))] = query;
    shown[Action(QStringLiteral("aOpenFavInNewSqlEditor"))] = query;
    shown[Action(QStringLiteral("aRenameFolder"))] = folder && !root && Enabled("aRenameFolder");
    shown[Action(QStringLiteral("aDeleteObject"))] = inFavorites && one && !root && Enabled("aDeleteObject");
    shown[Action(QStringLiteral("bbRefreshFQ"))] = !inFavorites;
    shown[Action(QStringLiteral("aCreateFavorite"))] = one;
    shown[Action(QStringLiteral("aNewSubFolder"))] = !inFavorites && one;
    ApplyVisibility(Menu(emFavoriteQueries), shown);
}

void TExplorerCommandTable::PrepareScripts(const TNodeFacts& facts)
{
    TcxTreeListNode* node = facts.Node;
    const int32_t kind = facts.Kind;
    const bool script = kind == nkLocalScript || kind == nkSharedScript || kind == nkReadOnlySharedScript;
    const bool folder = IsScriptFolderKind(kind);
    // The walk starts at the node itself and goes up until a shared kind is found, so an ordinary
    // kind nested under the shared folder is also treated as shared. Renaming and choosing a local
    // directory are withheld there.
    bool shared = false;
    for (TcxTreeListNode* n = node; n && !shared; n = n->Parent())
        shared = IsSharedScriptKind(NodeKind(n));
    TcxTreeListNode* parent = node ? node->Parent() : nullptr;
    // A script folder directly under a database is the root of its branch. Rename and Drop are
    // hidden for it, while New Script Folder stays available.
    const bool parentIsDatabase = parent && IsDatabaseNodeKind(NodeKind(parent));
    const bool parentIsFolder = parent && IsScriptFolderKind(NodeKind(parent));
    // The directory can be set for local scripts; the root folder is never dropped.
    if (QAction* dir = Action(QStringLiteral("aSelectScriptDir")); dir && FActions.value(dir->objectName()) != dir)
        dir->setEnabled(!IsSharedScriptKind(kind));
    if (QAction* drop = Action(QStringLiteral("aDropScriptFolder")); drop && FActions.value(drop->objectName()) != drop)
        drop->setEnabled(folder && parentIsFolder);
    const bool inFavorites = facts.Category == nkFavoriteObjects;
    QHash<QAction*, bool> shown;
    shown[Action(QStringLiteral("aSelectScriptDir"))] = !shared;
    shown[Action(QStringLiteral("aNewScriptFolder"))] = folder;
    shown[Action(QStringLiteral("aRenameScriptFolder"))] = folder && !shared && !parentIsDatabase;
    shown[Action(QStringLiteral("aDropScriptFolder"))] = folder && !parentIsDatabase;
    shown[Action(QStringLiteral("aOpenScript"))] = script;
    shown[Action(QStringLiteral("aDropScript"))] = script;
    shown[Action(QStringLiteral("aRenameScript"))] = script && !shared;
    shown[Action(QStringLiteral("aDeleteObject"))] = inFavorites && !folder;
    shown[Action(QStringLiteral("aRefresh"))] = !inFavorites;
    ApplyVisibility(Menu(emScripts), shown);
}

void TExplorerCommandTable::PrepareProjects(const TNodeFacts& facts)
{
    const bool project = facts.Kind == nkProject || facts.Kind == nkConnectedProject;
    QHash<QAction*, bool> shown;
    shown[Action(QStringLiteral("aConnectToProject"))] = project;
    shown[Action(QStringLiteral("aDisconnectFromProject"))] = project;
    shown[Action(QStringLiteral("aProjectProperties"))] = project;
    shown[Action(QStringLiteral("aProjectInteract"))] = project;
    shown[Action(QStringLiteral("aEditDBProjectObject"))] = false;
    ApplyVisibility(Menu(emDBProjects), shown);
    // The object commands' captions follow the node (the disabled commands keep them too).
    TBaseServer* server = GetBaseServer();
    // Only the captions below need the server, so visibility has been applied before this exit and
    // stays correct without one.
    if (!server)
        return;
    QAction* create = Action(QStringLiteral("aNewDBProjectObject"));
    // With no node or no object there is no name to show, so the New command gets the general
    // caption for a project and the other captions keep their last text.
    if (!facts.Node || !facts.Object) {
        create->setText(server->GetActionCaption(TBaseServer::oaNew, nkProject, {}));
        return;
    }
    int32_t kind = -1;
    QString name;
    CaptionKindAndName(facts, kind, name);
    create->setText(NewObjectCaption(facts));
    Action(QStringLiteral("aDuplicateDBProjectObject"))
        ->setText(server->GetActionCaption(TBaseServer::oaDuplicate, kind, name));
    Action(QStringLiteral("aEditDBProjectObject"))->setText(EditCaption(facts, true));
    Action(QStringLiteral("aDeleteDBProjectObject"))->setText(DropCaption(facts, false));
}

void TExplorerCommandTable::PrepareWindowList(const TNodeFacts&)
{
    QWidget* window = FExplorer->Tabs() ? FExplorer->Tabs()->FocusedWindow() : nullptr;
    // Bring To Front is disabled for the window that is already active, since it would change
    // nothing; Close needs only a window. Without tabs or a focused window both are off.
    Action(QStringLiteral("aCloseCurrent"))->setEnabled(window != nullptr);
    Action(QStringLiteral("aBringToFront"))->setEnabled(window && !window->isActiveWindow());
}

void TExplorerCommandTable::PrepareCreate()
{
    TExplorerObject* payload = NodePayload(FExplorer->MainTree()->FocusedNode());
    // The same fallback as in CreateKind, so the entries are enabled for the database in which the
    // command would actually create the object.
    TMetaDatabase* database = payload && payload->Database ? payload->Database : CurrentDatabase();
    const bool connected = database && database->GetConnected();
    auto* db = qobject_cast<TIFDatabase*>(database);
    const bool versionControl = db && db->VCEnabled;
    for (QAction* action : Menu(emCreate)->actions()) {
        const int32_t kind = action->data().toInt();
        // Separators carry no data, and toInt turns that into 0. They have to be skipped before
        // the kind is compared, or 0 would be taken for an object kind.
        if (action->isSeparator())
            continue;
        if (kind == nkConnectedDatabase)
            action->setEnabled(HasOpener(creators::kCreateDatabase));
        else if (kind == nkSharedScript) {
            // Shared scripts depend on version control in the database. With a database that lacks
            // it the entry is hidden; with no database at all it stays visible but disabled,
            // because nothing is known yet.
            action->setEnabled(connected && versionControl);
            action->setVisible(!database || versionControl);
        } else if (kind == nkFavoriteQuery || kind == nkLocalScript || kind == nkReport)
            action->setEnabled(connected);
        else
            action->setEnabled(connected && FExplorer->CanCreateKind(kind, -1));
    }
}

namespace {
// Declared ahead because UpdateActions needs it before its definition further down. Both unnamed
// namespaces belong to the same translation unit, so they name the same function.
QList<TcxTreeListNode*> ListEntries(TcxTreeList* list, bool focusedUnlessSeveral);
} // namespace

// Sets the enabled state of the table's commands from the focused node. Most actions are
// dereferenced without a check, so every name used here must have been registered by BuildActions
// or created by the explorer. The handlers still test their payload, since the focus can change
// between this call and the click.
void TExplorerCommandTable::UpdateActions()
{
    const TNodeFacts facts = FocusedFacts();
    TExplorerObject* payload = facts.Object;
    TManagerDatabase* database = payload ? payload->Database : nullptr;
    const bool connected = database && database->GetConnected();
    const bool busy = database && FExplorer->IsDatabaseBusy(database);
    Action(QStringLiteral("aCopyUserItemToClipboard"))->setEnabled(payload != nullptr);
    Action(QStringLiteral("aTestConnect"))->setEnabled(database && !busy);
    Action(QStringLiteral("aCreateDB"))->setEnabled(HasOpener(creators::kCreateDatabase));
    Action(QStringLiteral("aDropDB"))->setEnabled(database && !busy && facts.Class == ncDatabase);
    Action(QStringLiteral("aRegistrationInfo"))
        ->setEnabled(database && HasOpener(creators::kDatabaseRegistrationInfo));
    Action(QStringLiteral("aHostRegInfo"))->setEnabled(FExplorer->NodeHost(facts.Node) != nullptr);
    Action(QStringLiteral("aHtmlReport"))->setEnabled(database && HasOpener(creators::kHTMLReport));
    // Data transfer and the two table generators share these conditions: a table node whose
    // database is connected and not busy. Each command also needs its creator to be available.
    const bool table = payload && payload->Kind == nkTable && connected && !busy;
    for (const int32_t kind : {tkExportData, tkExportAsInsert, tkImportData}) {
        const char* name = kind == tkExportData ? "aExportData" : kind == tkExportAsInsert ? "aExportAsInsert" : "aImportData";
        Action(QString::fromLatin1(name))->setEnabled(table && HasOpener(DataToolCreatorName(DataToolOfTransfer(kind))));
    }
    Action(QStringLiteral("aCreateSUIDProcs"))->setEnabled(table && HasOpener(creators::kCreateSIUDProcedures));
    Action(QStringLiteral("aCreateUIDView"))->setEnabled(table && HasOpener(creators::kCreateViewFromObject));
    Action(QStringLiteral("aGrants"))->setEnabled(connected && facts.Object &&
                                                  (facts.Class == ncObject || facts.Class == ncSubObject) &&
                                                  CanRunTaskAction(QStringLiteral("aGrants"), facts.Kind));
    Action(QStringLiteral("aSearchMetadata"))->setEnabled(connected && CanRunTaskAction(QStringLiteral("aSearch")));
    Action(QStringLiteral("aOpenFavInNewSqlEditor"))
        ->setEnabled(payload && IsFavoriteQueryKind(payload->Kind) && database);
    // A disconnected database at the node keeps the command off. The current database counts only
    // if the node has no database at all.
    Action(QStringLiteral("aCreateFavorite"))->setEnabled(connected || (!database && CurrentDatabase()));
    Action(QStringLiteral("bbRefreshFQ"))->setEnabled(connected);
    Action(QStringLiteral("aEditObjects"))->setEnabled(AssistantList && AllSelectedEditable(AssistantList()));
    // One entry that leads to a node of the main tree is enough to enable Drop; DropObjects later
    // leaves out the entries that lead to none. The check is skipped when the list has neither a
    // selection nor a focused row.
    bool droppable = false;
    if (TcxTreeList* list = AssistantList ? AssistantList() : nullptr;
        list && (!list->Selections().isEmpty() || list->FocusedNode()))
        for (TcxTreeListNode* entry : ListEntries(list, false))
            droppable = droppable || MainNodeOfEntry(entry) != nullptr;
    Action(QStringLiteral("aDropObjects"))->setEnabled(droppable);
    Action(QStringLiteral("aAddObjects"))->setEnabled(FExplorer->aNewObject->isEnabled());
    // The tool bar's properties button comes last because it is derived from the states of the
    // commands it can trigger, two of which are set earlier in this method. Moving it up would use
    // values from the previous node.
    bool props = false;
    for (const char* name : {"aObjProps", "aRegistrationInfo", "aHostRegInfo", "aProjectProperties"})
        props = props || Action(QString::fromLatin1(name))->isEnabled();
    Action(QStringLiteral("bbProps"))->setEnabled(props && facts.Node);
}

// ---------------------------------------------------------------------------------------
// Object commands

void TExplorerCommandTable::SendScript(int target, const QString& text, TMetaDatabase* database)
{
    // Empty text is how GetObjectScript reports that there is nothing to script. Leaving here
    // keeps the clipboard as it was and avoids opening an editor for nothing.
    if (text.isEmpty())
        return;
    if (target == stClipboard) {
        QApplication::clipboard()->setText(text);
        return;
    }
    if (target != stSQLEditor)
        return;
    // The editor is chosen in three steps: one found for this database, then one opened for it,
    // then the last SQL editor open in the program. Without a database only the last step is
    // possible, and if that finds nothing the script is dropped without a message.
    auto* editor = qobject_cast<TfmBaseSQLEditor*>(
        database ? FindDBDependWindow(kSQLEditorWindowKind, 1, database, false, true) : nullptr);
    if (!editor && database)
        editor = qobject_cast<TfmBaseSQLEditor*>(ShowDBDependWindow(kSQLEditorWindowKind, 0, database));
    if (!editor)
        editor = LastOpenSQLEditor();
    if (!editor)
        return;
    editor->show();
    editor->raise();
    editor->activateWindow();
    // An editor that holds text gets the script in a tab of its own.
    if (editor->frmEdit && !editor->frmEdit->GetText().isEmpty())
        editor->AddQueryTab(text, {}, 21);
    else if (editor->frmEdit)
        editor->frmEdit->SetText(text);
}

void TExplorerCommandTable::ScriptFocused(int target, int32_t statementKind)
{
    const TNodeFacts facts = FocusedFacts();
    // For any other node class object stays null; GetObjectScript then returns empty text and
    // SendScript does nothing, so no separate exit is needed here.
    TExplorerObject* object =
        facts.Class == ncDatabase || facts.Class == ncObject || facts.Class == ncSubObject ? facts.Object : nullptr;
    // The texts need the object's details, which a folder read of names leaves unread: they
    // are read in a worker first.
    TMetaObject* item = nullptr;
    // A database node and a disconnected database skip the read. item then stays null, both checks
    // after this block are passed over, and the script is made from what the payload already
    // holds.
    if (object && facts.Class != ncDatabase && object->Database && object->Database->GetConnected()) {
        try {
            bool cancelled = false;
            // A cancelled read and a failed one both end the command, but only the failure is
            // reported. Continuing would produce a script from details that were not loaded.
            item = ReadExplorerMetaObject(FExplorer, object, &cancelled);
            if (cancelled)
                return;
        } catch (const std::exception& error) {
            ExplorerDialogs().Error(QString::fromUtf8(error.what()));
            return;
        }
    }
    // While a background read is running on this database the command gives up before item is used
    // further, so the two do not work on the same metadata at once.
    if (item && TfmDBExplorer::IsReadInBackground(object->Database))
        return;
    // Details that are already refreshed are used directly. Otherwise CheckRefresh runs in a
    // worker under a loading caption, where %s is replaced by the object's name, and a false
    // result ends the command. The lambda captures only the pointer, so item must stay alive until
    // the call returns.
    if (item && !item->IsRefreshed() &&
        !FExplorer->ReadInWorker(object->Database, Loc("sLoadingFmt", "Loading %s...").replace(QStringLiteral("%s"), object->Name),
                                 [item] { item->CheckRefresh(); }))
        return;
    SendScript(target, GetObjectScript(object, statementKind), ScriptDatabase());
}

void TExplorerCommandTable::CopyUserItem()
{
    const TNodeFacts facts = FocusedFacts();
    if (!facts.Object)
        return;
    QApplication::clipboard()->setText(UserItemText(facts.Object, facts.Class));
}

void TExplorerCommandTable::TestConnection()
{
    TExplorerObject* payload = NodePayload(FExplorer->MainTree()->FocusedNode());
    // The cast also rejects databases that are not TIFDatabase, since the probe copies settings
    // from one object of that type to another.
    auto* database = payload ? qobject_cast<TIFDatabase*>(payload->Database) : nullptr;
    if (!database)
        return;
    // A copy connects, so the open attachment (and its transactions) is left as it is.
    TIFDatabase* probe = CreateMetaObject<TIFDatabase>(nullptr);
    probe->AssignSettings(database);
    std::shared_ptr<TDatabaseProbeResult> result = RunDatabaseProbe(FExplorer, probe, false, false);
    // An empty result means that there is nothing to report, so no message appears in that case.
    if (result)
        ReportTestConnection(*result);
}

void TExplorerCommandTable::TransferData(int32_t kind)
{
    TExplorerObject* payload = NodePayload(FExplorer->MainTree()->FocusedNode());
    if (!payload || !payload->Database)
        return;
    // Transfer kinds with a tool start it; for the others, where the mapping returns -1, the
    // focused object is opened for editing.
    if (const int32_t tool = DataToolOfTransfer(kind); tool >= 0)
        RunDataTool(tool);
    else
        FExplorer->EditFocused();
}

void TExplorerCommandTable::RunDataTool(int32_t tool)
{
    TExplorerObject* payload = NodePayload(FExplorer->MainTree()->FocusedNode());
    // The table check is repeated here although UpdateActions disables the commands elsewhere,
    // because this method can also be called directly with a tool number.
    if (!payload || !payload->Database || payload->Kind != nkTable)
        return;
    TObjectRequest request;
    request.Owner = FExplorer->window();
    request.Database = payload->Database;
    // Two forms of the name go out: Name holds the full path and TableName the result of GetPath.
    // The opener may need either, so both are filled.
    request.Name = payload->GetFullPath();
    request.TableName = payload->GetPath();
    CallOpener(DataToolCreatorName(tool), request);
}

// Sends a kind to whatever creates it. The order of the tests matters: databases, folders,
// favourites and scripts are handled before a database is looked up, because their own commands
// deal with that. Reports and ordinary objects need one and are given up without it. Project kinds
// are ignored.
void TExplorerCommandTable::CreateKind(int32_t kind)
{
    if (kind == nkProject || kind == nkConnectedProject)
        return;
    TcxTreeListNode* node = FExplorer->MainTree()->FocusedNode();
    // The group lookup is made only for kinds of 0 and above, so a negative kind never reaches
    // GetObjectKindGroup; the same guard protects the report test further down.
    if (kind == nkConnectedDatabase || kind == nkDatabase || kind == nkFailedDatabase || IsHostNodeKind(kind) ||
        (kind >= 0 && (GetObjectKindGroup(kind) == ogDatabases || GetObjectKindGroup(kind) == ogHosts))) {
        FExplorer->CreateDatabase();
        return;
    }
    if (kind == nkUserFolder || kind == nkFavoriteObjects) {
        if (QAction* folder = Action(QStringLiteral("aNewSubFolder")); folder && folder->isEnabled())
            folder->trigger();
        return;
    }
    if (kind == nkFavoriteQuery) {
        if (QAction* favorite = Action(QStringLiteral("aCreateFavorite")))
            favorite->trigger();
        return;
    }
    if (IsScriptKind(kind) || IsScriptFolderKind(kind)) {
        if (QAction* script = Action(QStringLiteral("aCreateScript")); script && script->isEnabled()) {
            // The kind is handed over through the action's data, since a trigger carries no
            // argument of this sort. It must be set before trigger, which runs the connected
            // handlers at once.
            script->setData(kind);
            script->trigger();
        }
        return;
    }
    TExplorerObject* payload = NodePayload(node);
    TMetaDatabase* database = payload && payload->Database ? payload->Database : CurrentDatabase();
    if (!database)
        return;
    if (kind >= 0 && GetObjectKindGroup(kind) == ogReports) {
        TObjectRequest request = DatabaseRequest(FExplorer->window(), database);
        CallCreator(creators::kCreateReportWizard, request);
        return;
    }
    TBaseServer* server = GetBaseServer();
    // A sub-object kind at a sub-object is made for the same owner.
    if (server && payload && server->IsSubObjectKind(kind)) {
        const int32_t nodeClass = FExplorer->Tree().GetNodeClass(node);
        // A new sub-object is attached to an owner only when the focused node is a detail or
        // sub-object, or its payload has a sub-object kind. At other nodes the call falls through
        // to the general NewObject below, without an owner.
        if (nodeClass == ncDetail || nodeClass == ncSubObject || server->IsSubObjectKind(payload->Kind)) {
            // The owner's kind comes from the payload, and a negative ParentKind is taken to mean
            // a table. An index beside an index of table ORDERS is thus created for ORDERS, whose
            // caption GetOwnerCaption supplies.
            const int32_t ownerKind = payload->ParentKind >= 0 ? payload->ParentKind : nkTable;
            FExplorer->NewObject(database, ownerKind, kind, payload->GetOwnerCaption(), ownerKind);
            return;
        }
    }
    FExplorer->NewObject(database, kind, -1, {}, -1);
}

// False for a null or empty list and without a base server. With a selection every entry must
// pass; otherwise the focused entry is checked alone. EditObjects uses the result to choose
// between editing all selected entries and editing only the focused one.
bool TExplorerCommandTable::AllSelectedEditable(TcxTreeList* list)
{
    if (!list)
        return false;
    TBaseServer* base = GetBaseServer();
    TIFServer* server = GetIFServer();
    QList<TcxTreeListNode*> nodes = list->Selections();
    const bool selection = !nodes.isEmpty();
    if (!selection && list->FocusedNode())
        nodes << list->FocusedNode();
    if (nodes.isEmpty() || !base)
        return false;
    for (TcxTreeListNode* node : nodes) {
        TExplorerObject* payload = NodePayload(node);
        // The payload's kind is preferred; the node's own kind is used when there is no payload or
        // its kind is negative.
        const int32_t kind = payload && payload->Kind >= 0 ? payload->Kind : NodeKind(node);
        // The kind test applies only to a real selection. A focused entry that stands in for one
        // is judged by CanModifyNode alone, and that check is itself skipped when no TIFServer is
        // available.
        if (selection && !(base->IsSubObjectKind(kind) || base->IsObjectOrGroupKind(kind)))
            return false;
        if (server && !server->CanModifyNode(ExplorerNode(node)))
            return false;
    }
    return true;
}

// Finds the main tree node that belongs to a row of the assistant list. It looks among the focused
// node's children, then among their children, and finally asks the explorer for the object's path.
// The first two steps depend on the main tree's current focus, so callers must resolve their
// entries before they move it.
TcxTreeListNode* TExplorerCommandTable::MainNodeOfEntry(TcxTreeListNode* entry) const
{
    if (!entry)
        return nullptr;
    TExplorerObject* payload = NodePayload(entry);
    // Nodes match if their kinds are equal and either the first column or the object path agrees.
    // The kind has to be compared too, since a table and one of its triggers may carry the same
    // name.
    const auto same = [entry, payload](TcxTreeListNode* node) {
        if (NodeKind(node) != NodeKind(entry))
            return false;
        const TExplorerObject* own = NodePayload(node);
        return node->Texts(0) == entry->Texts(0) || (payload && own && own->GetPath() == payload->GetPath());
    };
    // The list shows the focused node's children, or an object's sub-objects in its folders.
    if (TcxTreeListNode* focused = FExplorer->MainTree()->FocusedNode()) {
        for (int i = 0; i < focused->Count(); ++i)
            if (same(focused->Items(i)))
                return focused->Items(i);
        // The second level is searched only for entries with a payload. It covers an object whose
        // sub-objects lie in folders: for a focused table, each folder is opened in turn and its
        // items are compared.
        if (payload)
            for (int i = 0; i < focused->Count(); ++i) {
                TcxTreeListNode* folder = focused->Items(i);
                for (int j = 0; j < folder->Count(); ++j)
                    if (same(folder->Items(j)))
                        return folder->Items(j);
            }
    }
    if (!payload || !payload->Database || payload->Kind < 0)
        return nullptr;
    return FExplorer->FindChildObjectNode(payload->Database, payload->Kind, {}, payload->GetPath());
}

namespace {

// The entries a list command works on: every selected one, else the focused one.
QList<TcxTreeListNode*> ListEntries(TcxTreeList* list, bool focusedUnlessSeveral)
{
    // With focusedUnlessSeveral, a selection of one gives way to the focused row. If A is selected
    // and B has the focus, the result is B; without the flag it is A. With two or more selected,
    // both modes return the selection, and an empty list gives an empty result.
    QList<TcxTreeListNode*> entries = list->Selections();
    if (entries.isEmpty() || (focusedUnlessSeveral && entries.size() < 2)) {
        entries.clear();
        if (TcxTreeListNode* focused = list->FocusedNode())
            entries << focused;
    }
    return entries;
}

} // namespace

void TExplorerCommandTable::EditObjects(TcxTreeList* list)
{
    if (!list || (list->Selections().isEmpty() && !list->FocusedNode()))
        return;
    TcxTreeListNode* focused = FExplorer->MainTree()->FocusedNode();
    // The category of the focused main tree node decides how the entries are opened, because
    // favourites and scripts have editors of their own. Without a focused node it is -1, which
    // leads to the general object path.
    const int32_t root = focused ? FExplorer->Tree().GetNodeCategory(focused) : -1;
    if (root == nkFavoriteQuery) {
        TcxTreeListNode* entry = list->FocusedNode();
        if (entry && IsFavoriteQueryKind(NodeKind(entry)))
            if (TcxTreeListNode* node = MainNodeOfEntry(entry))
                EditFavoriteQuery(node, {}, {}, -1, false);
        return;
    }
    if (IsScriptKind(root)) {
        // The database is read before any script opens, as opening a window may move the focus. It
        // is needed afterwards to refresh the folder of local scripts.
        TManagerDatabase* database = FExplorer->FocusedDatabase();
        bool opened = false;
        for (TcxTreeListNode* entry : ListEntries(list, true))
            if (TcxTreeListNode* node = MainNodeOfEntry(entry); node && IsScriptKind(NodeKind(node))) {
                FExplorer->OpenNodeObject(node);
                opened = true;
            }
        // The script window may have saved new files meanwhile.
        if (opened && root == nkLocalScript && database)
            FExplorer->RefreshExtraFolder(ogLocalScripts, database);
        return;
    }
    // Several objects are opened together only if all of them can be edited. One entry that cannot
    // be edited reduces the command to the focused row.
    if (!AllSelectedEditable(list) || list->Selections().size() < 2) {
        if (TcxTreeListNode* node = list->FocusedNode())
            FExplorer->EditExplorerObject(NodePayload(node));
        return;
    }
    for (TcxTreeListNode* node : list->Selections())
        if (TExplorerObject* payload = NodePayload(node))
            FExplorer->EditExplorerObject(payload);
}

void TExplorerCommandTable::DropObjects(TcxTreeList* list)
{
    if (!list || (list->Selections().isEmpty() && !list->FocusedNode()))
        return;
    TcxTreeListNode* focused = FExplorer->MainTree()->FocusedNode();
    const int32_t root = focused ? FExplorer->Tree().GetNodeCategory(focused) : -1;
    const QList<TcxTreeListNode*> entries = ListEntries(list, false);
    QList<TcxTreeListNode*> nodes;
    // All entries are resolved before anything is dropped. MainNodeOfEntry searches from the main
    // tree's focused node, and dropThroughTree changes that focus. Entries without a node in the
    // tree are left out.
    for (TcxTreeListNode* entry : entries)
        if (TcxTreeListNode* node = MainNodeOfEntry(entry))
            nodes << node;
    if (nodes.isEmpty())
        return;
    // The entries' nodes are the selection the tree's own drop commands work on; the main
    // tree's focus comes back afterwards where its node stays.
    TcxTreeList* tree = FExplorer->MainTree();
    // The place to return to is kept as a path and not as a node pointer, because the drop may
    // delete or rebuild the node that is focused now.
    const TNodePath back = FExplorer->Tree().BuildNodePath(focused, false);
    const auto dropThroughTree = [&](QAction* action) {
        // The old selection is cleared first, or nodes the user had selected in the main tree
        // would be dropped along with the chosen entries. Focus and selection must both be in
        // place before the trigger, as the drop command reads them from the tree.
        tree->ClearSelection();
        tree->SetFocusedNode(nodes.first());
        for (TcxTreeListNode* node : nodes)
            node->setSelected(true);
        if (action)
            action->trigger();
        bool loadingNeeded = false;
        // Navigation may end at a different node when the original is gone, so the path of the
        // node found is compared with the saved one. If they differ, the tree keeps the focus that
        // the drop left behind.
        if (TcxTreeListNode* again = FExplorer->Tree().NavigateToPath(back, false, loadingNeeded);
            again && FExplorer->Tree().BuildNodePath(again, false) == back) {
            tree->ClearSelection();
            FExplorer->SelectNode(again);
        }
    };
    // Favourite queries and scripts have drop commands of their own, and everything else goes
    // through the general one. Using the tree's actions keeps their confirmation and refresh
    // behaviour the same from the list as from the tree.
    if (root == nkFavoriteQuery)
        dropThroughTree(FExplorer->aDeleteFavorite);
    else if (IsScriptKind(root))
        dropThroughTree(FExplorer->aDropScript);
    else
        dropThroughTree(FExplorer->aDropObject);
}

} // namespace harlock
