// The database explorer docked beside the MDI area and as a window of its own.

#include "Gallery.h"

#include "explorer/DBExplorerF.h"
#include "explorer/ExplorerAssistant.h"
#include "explorer/ExplorerRules.h"
#include "explorer/ExplorerTabs.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/frames/ObjectKindImages.h"
#include "sqleditor/BaseDDLFm.h"
#include "shell/TolvBaseF.h"
#include "widgets/treelist/TreeList.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QToolBar>
#include <QToolTip>
#include <QMdiArea>
#include <QSplitter>
#include <QTextBrowser>
#include <QToolBar>

#include <memory>

namespace harlock::gallery {
namespace {

// The server object, settings and registrations a page needs, gone with the page.
class TExplorerScene : public QObject {
public:
    explicit TExplorerScene(QObject* owner) : QObject(owner)
    {
        // Kept before the variable is overwritten, so that the destructor can put the old value
        // back.
        FSavedRegistry = qgetenv("HARLOCK_REGISTRY_FILE");
        // Must come before CreateAppSettings, so that the settings are created with the scene's
        // own file in place.
        qputenv("HARLOCK_REGISTRY_FILE",
                FDir.filePath(QStringLiteral("registry.sqlite")).toLocal8Bit());
        FInstaller = std::make_unique<TServerKindInstaller>(&FServer, &FFactory);
        CreateAppSettings();
        FRepository.SetRegistryKey(FServer.GetRepositoryKey());
        FServer.SetupRepository(&FRepository);
        struct Registration {
            const char *Alias, *Host, *Port;
        };
        // The order counts, because pages ask for databases by index: 0 is EMPLOYEE, used by the
        // docked and connected pages, and 2 is WAREHOUSE, the one with a remote host and a port.
        for (const Registration& r :
             {Registration{"EMPLOYEE", "localhost", ""}, Registration{"SALES", "localhost", ""},
              Registration{"WAREHOUSE", "db.example.org", "3051"}}) {
            TIFDatabase* db = FRepository.AddIFDatabase();
            db->SetAlias(r.Alias);
            db->SetHost(r.Host);
            db->SetPort(r.Port);
            // Starting from a QByteArray makes the plus signs join text, as two plain character
            // pointers cannot be added. EMPLOYEE becomes /data/EMPLOYEE.fdb.
            db->SetName(QByteArray("/data/") + r.Alias + ".fdb");
        }
    }
    ~TExplorerScene() override
    {
        // The settings and the installer go while the scene's members still exist, and the
        // variable is restored only after that, so that nothing done during the teardown reaches
        // the caller's own store.
        FreeAppSettings();
        FInstaller.reset();
        // qgetenv gives an empty result both for an unset variable and for an empty one, so either
        // ends up unset here.
        if (FSavedRegistry.isEmpty())
            qunsetenv("HARLOCK_REGISTRY_FILE");
        else
            qputenv("HARLOCK_REGISTRY_FILE", FSavedRegistry);
    }
    // The scene registers three databases, so the index has to be 0, 1 or 2.
    TIFDatabase* Database(int index) { return FRepository.GetDatabases()->GetItem(index); }

    // Folders below a database as a connected one shows them.
    void AddFolders(TfmDBExplorer* explorer, TIFDatabase* db)
    {
        // The explorer must already list the database, so it has to be created after the scene;
        // the node found here is used without a check.
        TcxTreeListNode* node = explorer->Tree().FindDatabaseNode(db);
        // Only the node's kind is changed to the connected one; no connection is opened, and the
        // folders below are made up by hand.
        SetNodeKind(node, nkConnectedDatabase);
        struct Folder {
            int32_t Kind;
            QStringList Objects;
        };
        // Other functions reach these folders by position: Items(1) is tables, Items(2) views and
        // Items(4) triggers. A new folder belongs at the end, or those indexes have to be changed
        // with it.
        const Folder folders[] = {
            {64, {"D_NAME", "D_PRICE"}}, {2, {"CUSTOMER", "EMPLOYEE", "ORDERS", "SALES"}},
            {28, {"V_ORDERS"}},          {26, {"P_COUNT"}},
            {60, {"TR_ORDERS_BI"}},      {59, {"GEN_ORDERS"}}};
        for (const Folder& f : folders) {
            // The folder's object carries pkKindFolder and an empty name, while the caption and
            // the picture come from the kind of the objects inside.
            TcxTreeListNode* folder = AddExplorerNode(
                explorer->MainTree(), node, FServer.GetKindPluralCaption(f.Kind),
                GetObjectImageIndex(f.Kind), TExplorerObject::CreateForNode(db, pkKindFolder, {}));
            // The objects pass their kind number where the folder passes its image index. Kind 60
            // is the exception and passes 88 there, while the object itself keeps kind 60.
            for (const QString& name : f.Objects)
                AddExplorerNode(explorer->MainTree(), folder, name, f.Kind == 60 ? 88 : f.Kind,
                                TExplorerObject::CreateForNode(db, f.Kind, name));
            // Only the tables folder is open, so its nodes are visible and the selection below can
            // be seen.
            folder->SetExpanded(f.Kind == 2);
        }
        node->SetExpanded(true);
        // The third table, ORDERS, is the starting selection of the pages that do not choose
        // another node.
        explorer->SelectNode(node->Items(1)->Items(2));
    }

private:
    // Members are destroyed in reverse order, so the folder, declared first, outlasts the objects
    // that may use files in it.
    TGalleryFolder FDir;
    QByteArray FSavedRegistry;
    TIFServer FServer;
    TIBClassFactory FFactory;
    // Declared after the server and the factory because it was given pointers to both; it must be
    // gone before them.
    std::unique_ptr<TServerKindInstaller> FInstaller;
    TIFRepository FRepository;
};

// The page's windows go before the scene they show.
class TExplorerPage : public QWidget {
public:
    ~TExplorerPage() override
    {
        // QWidget would delete its children only after this body, when the scene is already gone,
        // so they are deleted here first. Only direct children are listed: deeper ones go with
        // their parents, and a full list would delete them twice.
        qDeleteAll(findChildren<QWidget*>(Qt::FindDirectChildrenOnly));
        delete Scene;
    }
    // Owned by the page. The scene is created without a QObject parent, so the destructor above is
    // the one place that deletes it.
    TExplorerScene* Scene = nullptr;
};

QWidget* MakeExplorerPage(bool docked)
{
    auto* top = new TExplorerPage;
    // Created before the explorer, which needs the settings and the registered databases to be
    // there.
    auto* scene = new TExplorerScene(nullptr);
    top->Scene = scene;
    auto* layout = new QHBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    if (docked) {
        top->setWindowTitle(QStringLiteral("Database explorer (docked)"));
        top->resize(900, 560);
        auto* splitter = new QSplitter(Qt::Horizontal, top);
        auto* explorer = new TfmDBExplorer(splitter);
        splitter->addWidget(explorer);
        splitter->addWidget(new QMdiArea(splitter));
        // The widths go to the explorer and the MDI area in the order they were added, and 267 +
        // 633 = 900 is the width of the page.
        splitter->setSizes({267, 633});
        layout->addWidget(splitter);
        scene->AddFolders(explorer, scene->Database(0));
    } else {
        top->setWindowTitle(QStringLiteral("Database explorer"));
        top->resize(275, 560);
        auto* explorer = new TfmDBExplorer(top);
        layout->addWidget(explorer);
        // Uses WAREHOUSE, so this page also covers a database on another host.
        scene->AddFolders(explorer, scene->Database(2));
    }
    return top;
}

// A connected database with counted folders, the program's own (greyed) storage table,
// an inactive trigger with its suffix, scripts and favourite queries.
struct TConnectedExplorer {
    // The pointers are borrowed: the explorer belongs to the page and the nodes to its tree.
    // MakeConnectedExplorer fills them all, but PopupAt and some pages set only Explorer and
    // Database, so the rest may be null.
    TfmDBExplorer* Explorer = nullptr;
    TcxTreeListNode *Database = nullptr, *Table = nullptr, *Trigger = nullptr, *Script = nullptr,
                    *Query = nullptr;
};

TConnectedExplorer MakeConnectedExplorer(QWidget* top, TExplorerScene* scene)
{
    TConnectedExplorer made;
    auto* explorer = new TfmDBExplorer(top);
    made.Explorer = explorer;
    // The page must have its layout by now; MakeConnectedPage installs it before calling.
    top->layout()->addWidget(explorer);
    TIFDatabase* db = scene->Database(0);
    scene->AddFolders(explorer, db);
    TcxTreeList* tree = explorer->MainTree();
    made.Database = explorer->Tree().FindDatabaseNode(db);
    // Position 1 is the tables folder in the list of AddFolders.
    TcxTreeListNode* tables = made.Database->Items(1);
    AddExplorerNode(tree, tables, "TOLV_FAVORITES_STORAGE", 2,
                    TExplorerObject::CreateForNode(db, 2, "TOLV_FAVORITES_STORAGE"));
    // Still ORDERS, the third table of AddFolders; the storage table joins as the fifth.
    made.Table = tables->Items(2);
    TcxTreeListNode* triggers = made.Database->Items(4);
    // The inactive trigger has a kind of its own, 263, against 60 for the active one. The suffix
    // is set before the object is moved into the node, as the local pointer must not be used
    // afterwards.
    auto inactive = TExplorerObject::CreateForNode(db, 263, "TR_ORDERS_AU");
    inactive->CaptionSuffix = QStringLiteral("(inactive)");
    made.Trigger = AddExplorerNode(tree, triggers, "TR_ORDERS_AU", 263, std::move(inactive));
    triggers->SetExpanded(true);
    // The folder's object has its kind and an empty name, the same pair that PickScript later
    // searches for.
    TcxTreeListNode* scripts =
        AddExplorerNode(tree, made.Database, QStringLiteral("Local Scripts"), nkLocalScriptsFolder,
                        TExplorerObject::CreateForNode(db, nkLocalScriptsFolder, {}));
    // The path is just data for the node; no such file is created here.
    made.Script = AddExplorerNode(
        tree, scripts, "load_prices.sql", nkLocalScript,
        TExplorerObject::CreateScript(db, nkLocalScript, "load_prices.sql", "/data/load_prices.sql"));
    scripts->SetExpanded(true);
    TcxTreeListNode* favorites =
        AddExplorerNode(tree, made.Database, QStringLiteral("Favorite Queries"), nkFavoriteQueries,
                        TExplorerObject::CreateForNode(db, nkFavoriteQueries, {}));
    auto query = TExplorerObject::CreateForNode(db, 187, "Open orders");
    // The text belongs to the object and so has to be set before the move. It is the query whose
    // hint the "hint" page shows.
    query->SourceText = QStringLiteral("select * from ORDERS\nwhere SHIPPED is null");
    made.Query = AddExplorerNode(tree, favorites, "Open orders", 187, std::move(query));
    favorites->SetExpanded(true);
    TcxTreeListNode* objects =
        AddExplorerNode(tree, made.Database, QStringLiteral("Favorite Objects"), nkFavoriteObjects,
                        TExplorerObject::CreateForNode(db, nkFavoriteObjects, {}));
    // Added before ORDERS so that it is the first child, which PickFavoriteFolder counts on.
    AddExplorerNode(tree, objects, "Monthly", nkUserFolder, TExplorerObject::CreateForNode(db, nkUserFolder, "Monthly"));
    AddExplorerNode(tree, objects, "ORDERS", 2, TExplorerObject::CreateForNode(db, 2, "ORDERS"));
    objects->SetExpanded(true);
    return made;
}

QWidget* MakeConnectedPage(const QString& title, const std::function<void(TConnectedExplorer&)>& pose)
{
    auto* top = new TExplorerPage;
    // The scene comes before the explorer, which MakeConnectedExplorer fills from the scene's
    // first database.
    top->Scene = new TExplorerScene(nullptr);
    top->setWindowTitle(title);
    top->resize(300, 640);
    auto* layout = new QHBoxLayout(top);
    layout->setContentsMargins(0, 0, 0, 0);
    TConnectedExplorer made = MakeConnectedExplorer(top, top->Scene);
    made.Explorer->MainTree()->setFocus();
    // The pose runs on the finished tree and may change the selection, so the actions are updated
    // only after it.
    pose(made);
    made.Explorer->UpdateActions();
    return top;
}

// Opens a node's context menu beside it once the page shows.
void PopupAt(QWidget* window, TcxTreeListNode* (*pick)(TConnectedExplorer&), int menu)
{
    // The function receives only the window, so it looks up the explorer and the database node
    // again. The window must be a TExplorerPage, or the cast to reach its scene is wrong.
    auto* explorer = window->findChild<TfmDBExplorer*>();
    TConnectedExplorer made;
    made.Explorer = explorer;
    made.Database = explorer->Tree().FindDatabaseNode(static_cast<TExplorerPage*>(window)->Scene->Database(0));
    // Only Explorer and Database are filled at this point, so a pick function has to find its node
    // from these two.
    TcxTreeListNode* node = pick(made);
    // The node is selected and the actions updated before the menu opens, so that its commands
    // match the node. The rectangle is read after that too, since selecting may scroll the tree.
    explorer->SelectNode(node);
    explorer->UpdateActions();
    const QRect rect = explorer->MainTree()->visualItemRect(node);
    // The rectangle is in viewport coordinates and is therefore mapped through the viewport and
    // not the tree. popup returns at once, where exec would wait until the menu closes.
    explorer->ContextMenu(menu)->popup(
        explorer->MainTree()->viewport()->mapToGlobal(rect.bottomLeft() + QPoint(40, 0)));
}

TcxTreeListNode* PickDatabase(TConnectedExplorer& made) { return made.Database; }
// ORDERS in the tables folder, by the fixed order of AddFolders.
TcxTreeListNode* PickTable(TConnectedExplorer& made) { return made.Database->Items(1)->Items(2); }
TcxTreeListNode* PickScript(TConnectedExplorer& made)
{
    // Searched by kind, because this folder is added after the fixed ones. The result is used
    // without a check, so the page must come from MakeConnectedExplorer, which creates the folder
    // with one script in it.
    return made.Explorer->Tree().FindChildNode(made.Database, nkLocalScriptsFolder, {})->Items(0);
}
TcxTreeListNode* PickQuery(TConnectedExplorer& made)
{
    return made.Explorer->Tree().FindChildNode(made.Database, nkFavoriteQueries, {})->Items(0);
}
TcxTreeListNode* PickFavoriteFolder(TConnectedExplorer& made)
{
    // The user folder "Monthly", added ahead of the ORDERS copy.
    return made.Explorer->Tree().FindChildNode(made.Database, nkFavoriteObjects, {})->Items(0);
}
// V_ORDERS, the single view.
TcxTreeListNode* PickView(TConnectedExplorer& made) { return made.Database->Items(2)->Items(0); }

QWidget* MakeMenuPage(const char* title)
{
    // The pose is empty, so ORDERS stays selected as AddFolders left it; the second function of a
    // page then opens the menu or fills the assistant.
    return MakeConnectedPage(QString::fromLatin1(title), [](TConnectedExplorer&) {});
}

HARLOCK_GALLERY_PAGE("DBExplorer", "connected", [] {
    // Selects the inactive trigger, whose folder MakeConnectedExplorer has opened.
    return MakeConnectedPage(QStringLiteral("Database explorer, connected"),
                             [](TConnectedExplorer& made) { made.Explorer->SelectNode(made.Trigger); });
});
HARLOCK_GALLERY_PAGE(
    "DBExplorer", "menu-database", [] { return MakeMenuPage("Database menu"); },
    [](QWidget* window) { PopupAt(window, PickDatabase, emDatabase); });
HARLOCK_GALLERY_PAGE(
    "DBExplorer", "menu-object", [] { return MakeMenuPage("Object menu"); },
    [](QWidget* window) { PopupAt(window, PickTable, emOperations); });
HARLOCK_GALLERY_PAGE(
    "DBExplorer", "menu-scripts", [] { return MakeMenuPage("Scripts menu"); },
    [](QWidget* window) { PopupAt(window, PickScript, emScripts); });
HARLOCK_GALLERY_PAGE(
    "DBExplorer", "menu-favorites", [] { return MakeMenuPage("Favourite queries menu"); },
    [](QWidget* window) { PopupAt(window, PickQuery, emFavoriteQueries); });
HARLOCK_GALLERY_PAGE(
    "DBExplorer", "menu-favorite-objects", [] { return MakeMenuPage("Favourite objects menu"); },
    [](QWidget* window) { PopupAt(window, PickFavoriteFolder, emFavoriteObjects); });
HARLOCK_GALLERY_PAGE(
    "DBExplorer", "menu-window-list", [] { return MakeMenuPage("Window list menu"); },
    [](QWidget* window) { PopupAt(window, PickDatabase, emWindowList); });
HARLOCK_GALLERY_PAGE(
    "DBExplorer", "menu-projects", [] { return MakeMenuPage("Projects menu"); },
    [](QWidget* window) { PopupAt(window, PickDatabase, emDBProjects); });
HARLOCK_GALLERY_PAGE(
    "DBExplorer", "menu-assistant", [] { return MakeMenuPage("Assistant menu"); },
    [](QWidget* window) {
        // Over the list of a table's fields: the list's commands, then the detail choices.
        auto* explorer = window->findChild<TfmDBExplorer*>();
        // Filled by hand as in PopupAt, because PickTable needs the database node.
        TConnectedExplorer made;
        made.Explorer = explorer;
        made.Database = explorer->Tree().FindDatabaseNode(static_cast<TExplorerPage*>(window)->Scene->Database(0));
        explorer->SelectNode(PickTable(made));
        TExplorerAssistant* assistant = explorer->AssistantView();
        // The list is set after the node is selected, so that it replaces whatever the assistant
        // shows for that node. Each row has one text per heading and a number.
        assistant->ShowList({QStringLiteral("Field"), QStringLiteral("Type")},
                            {{"ORDER_ID", "INTEGER", 4}, {"CUST_NO", "INTEGER", 4}});
        assistant->PopupMenu(assistant->List()->mapToGlobal(QPoint(20, 20)));
    });
HARLOCK_GALLERY_PAGE(
    "DBExplorer", "menu-create", [] { return MakeMenuPage("Create drop-down"); },
    [](QWidget* window) { PopupAt(window, PickTable, emCreate); });
// The script sub-menu of a view: every statement but Execute.
HARLOCK_GALLERY_PAGE(
    "DBExplorer", "menu-script-to", [] { return MakeMenuPage("Script to Clipboard, view"); },
    [](QWidget* window) {
        PopupAt(window, PickView, emOperations);
        auto* explorer = window->findChild<TfmDBExplorer*>();
        // The same menu PopupAt has just opened; it has to be on screen before an entry in it can
        // be made active.
        QMenu* menu = explorer->ContextMenu(emOperations);
        // The name must match the sub-menu's object name letter for letter; another spelling finds
        // nothing, and the result is used without a check.
        auto* sub = menu->findChild<QMenu*>(QStringLiteral("bsiScriptToCipboard"));
        // The Right key opens the sub-menu of the active entry, so that entry is made active
        // first.
        menu->setActiveAction(sub->menuAction());
        // As the keyboard opens it: at once, with no delay timer left to open or close it later.
        QKeyEvent right(QEvent::KeyPress, Qt::Key_Right, Qt::NoModifier);
        // sendEvent delivers the key before it returns, which is why the event can live on the
        // stack.
        QCoreApplication::sendEvent(menu, &right);
    });
// The tool bar with the Create drop-down open.
HARLOCK_GALLERY_PAGE(
    "DBExplorer", "toolbar",
    [] {
        QWidget* page = MakeMenuPage("Tool bar");
        // The usual page is 300 wide; the extra width gives the tool bar room for its buttons.
        page->resize(640, 400);
        return page;
    },
    [](QWidget* window) {
        auto* explorer = window->findChild<TfmDBExplorer*>();
        auto* bar = explorer->findChild<QToolBar*>(QStringLiteral("Tool Bar"));
        // The button that the bar made for the action is needed for its position: the menu opens
        // at its lower left corner, as a click would place it.
        QWidget* button = bar->widgetForAction(explorer->bbCreateObject);
        explorer->bbCreateObject->menu()->popup(button->mapToGlobal(button->rect().bottomLeft()));
    });
// The hint of a favourite query: its text, as the tree's tool tip shows it.
HARLOCK_GALLERY_PAGE(
    "DBExplorer", "hint", [] { return MakeMenuPage("Node hint"); },
    [](QWidget* window) {
        auto* explorer = window->findChild<TfmDBExplorer*>();
        TConnectedExplorer made;
        made.Explorer = explorer;
        made.Database = explorer->Tree().FindDatabaseNode(static_cast<TExplorerPage*>(window)->Scene->Database(0));
        TcxTreeListNode* node = PickQuery(made);
        explorer->SelectNode(node);
        const QRect rect = explorer->MainTree()->visualItemRect(node);
        // A label with the tool tip window flag stands in for the real tip, which would hide by
        // itself after a while. The page is its parent, so it is deleted with the page.
        auto* tip = new QLabel(explorer->GetNodeInfoText(node), window, Qt::ToolTip);
        // Takes the colours of real tool tips; without filling the background the label would not
        // paint them.
        tip->setPalette(QToolTip::palette());
        tip->setAutoFillBackground(true);
        tip->setFrameShape(QFrame::Box);
        tip->setMargin(3);
        tip->adjustSize();
        // 18 pixels below the middle of the row, so that the hint does not cover the node it
        // describes.
        tip->move(explorer->MainTree()->viewport()->mapToGlobal(rect.center() + QPoint(0, 18)));
        tip->show();
    });
// A tab of the Tables folder in the navigation pane, and the Window List group.
HARLOCK_GALLERY_PAGE("DBExplorer", "tabs", [] {
    return MakeConnectedPage(QStringLiteral("Explorer tab"), [](TConnectedExplorer& made) {
        // Position 1 is the tables folder, which the new tab is opened on.
        made.Explorer->Tabs()->NewTab(made.Database->Items(1), QStringLiteral("Employee tables"));
    });
});
HARLOCK_GALLERY_PAGE("DBExplorer", "window-list", [] {
    return MakeConnectedPage(QStringLiteral("Window List"),
                             [](TConnectedExplorer& made) { made.Explorer->ActivateWindowList(); });
});
// The assistant's list of a table's fields, and of its indices with an inactive one.
HARLOCK_GALLERY_PAGE(
    "DBExplorer", "assistant-fields", [] { return MakeMenuPage("Assistant, table fields"); },
    [](QWidget* window) {
        auto* explorer = window->findChild<TfmDBExplorer*>();
        explorer->AssistantView()->ShowList({QStringLiteral("Field"), QStringLiteral("Type")},
                                            {{"CUST_NO", "INTEGER", 4},
                                             {"CUSTOMER", "VARCHAR(25)", 4},
                                             {"CONTACT_FIRST", "VARCHAR(15)", 4},
                                             {"PHONE_NO", "VARCHAR(20)", 4}});
    });
HARLOCK_GALLERY_PAGE(
    "DBExplorer", "assistant-indices", [] { return MakeMenuPage("Assistant, table indices"); },
    [](QWidget* window) {
        auto* explorer = window->findChild<TfmDBExplorer*>();
        explorer->AssistantView()->ShowList({QStringLiteral("Index"), QStringLiteral("Fields")},
                                            {{"CUSTNAMEX", "CUSTOMER", 5},
                                             {"CUSTREGION", "COUNTRY, CITY", 125},
                                             {"RDB$PRIMARY22", "CUST_NO", 5}});
    });
// The search panel with a match: the focused node found by typing "sal".
HARLOCK_GALLERY_PAGE("DBExplorer", "search", [] {
    return MakeConnectedPage(QStringLiteral("Explorer search panel"), [](TConnectedExplorer& made) {
        made.Explorer->SearchPanel()->setVisible(true);
        // Moves the selection from ORDERS to the database node, so that a focus on SALES can only
        // come from the search that follows.
        made.Explorer->SelectNode(made.Database);
        made.Explorer->SetSearchText(QStringLiteral("sal"));
    });
});
// The assistant's four modes: empty, a list, a comment and a text frame.
HARLOCK_GALLERY_PAGE(
    "DBExplorer", "assistant-empty", [] { return MakeMenuPage("Assistant, empty"); },
    [](QWidget* window) { window->findChild<TfmDBExplorer*>()->AssistantView()->ShowList({}, {}); });
HARLOCK_GALLERY_PAGE(
    "DBExplorer", "assistant-list", [] { return MakeMenuPage("Assistant, folder list"); },
    [](QWidget* window) {
        auto* explorer = window->findChild<TfmDBExplorer*>();
        // The last number of each row is the kind AddFolders uses for that folder. The counts
        // agree with the tree: four tables and the storage table make 5, two triggers make 2.
        explorer->AssistantView()->ShowList({QStringLiteral("Objects"), QStringLiteral("Count")},
                                            {{"Domains", "2", 64}, {"Tables", "5", 2}, {"Views", "1", 28},
                                             {"Procedures", "1", 26}, {"Triggers", "2", 60}});
    });
HARLOCK_GALLERY_PAGE(
    "DBExplorer", "assistant-comment", [] { return MakeMenuPage("Assistant, comment"); },
    [](QWidget* window) {
        auto* explorer = window->findChild<TfmDBExplorer*>();
        // Clears the other modes first, so that the comment is shown alone; its text widget then
        // needs the explicit show below.
        explorer->AssistantView()->HideAll();
        explorer->Assistant()->setPlainText(QStringLiteral("Orders placed by customers; one row per order, "
                                                           "shipped orders keep their shipping date."));
        explorer->Assistant()->show();
    });
HARLOCK_GALLERY_PAGE(
    "DBExplorer", "assistant-text", [] { return MakeMenuPage("Assistant, definition"); },
    [](QWidget* window) {
        auto* explorer = window->findChild<TfmDBExplorer*>();
        explorer->AssistantView()->HideAll();
        // The frame goes into the pane that holds the comment widget, so it takes the same place
        // once that widget is hidden.
        QWidget* pane = explorer->Assistant()->parentWidget();
        auto* frame = CreateForm<TBaseDDLFrame>(pane);
        if (pane->layout())
            pane->layout()->addWidget(frame);
        explorer->Assistant()->hide();
        frame->SetText(QStringLiteral("CREATE TABLE ORDERS (\n    ID           INTEGER NOT NULL,\n"
                                      "    CUSTOMER_ID  INTEGER,\n    AMOUNT       NUMERIC(10,2),\n"
                                      "    SHIPPED      DATE\n);\n\nALTER TABLE ORDERS ADD CONSTRAINT "
                                      "PK_ORDERS PRIMARY KEY (ID);\n"));
        // The pane is already on screen, and Qt keeps a child added to a visible parent hidden
        // until it is shown.
        frame->show();
    });
// The favourite folders: user folders with object copies in Favorite Objects, a folder of
// favourite queries kept in the registry (187) and in the database (224).
void AddFavoriteFolders(TConnectedExplorer& made)
{
    TcxTreeList* tree = made.Explorer->MainTree();
    // The cast holds because the scene registers only TIFDatabase objects.
    TIFDatabase* db = static_cast<TIFDatabase*>(made.Explorer->Tree().NodeDatabase(made.Database));
    auto folder = [&](TcxTreeListNode* parent, const char* caption) {
        TcxTreeListNode* node = AddExplorerNode(tree, parent, caption, nkUserFolder,
                                                TExplorerObject::CreateForNode(db, nkUserFolder, caption));
        node->SetExpanded(true);
        return node;
    };
    auto copy = [&](TcxTreeListNode* parent, const char* caption, int32_t kind) {
        return AddExplorerNode(tree, parent, caption, kind, TExplorerObject::CreateForNode(db, kind, caption));
    };
    TcxTreeListNode* objects =
        AddExplorerNode(tree, made.Database, QStringLiteral("Favorite Objects"), nkFavoriteObjects,
                        TExplorerObject::CreateForNode(db, nkFavoriteObjects, {}));
    TcxTreeListNode* sales = folder(objects, "Sales");
    // The inner call creates "Reports" within "Sales" and returns it as the parent of the view,
    // which gives two levels of user folders.
    copy(folder(sales, "Reports"), "V_ORDERS", 28);
    copy(sales, "CUSTOMER", 2);
    copy(sales, "ORDERS", 2);
    copy(objects, "P_COUNT", 26);
    objects->SetExpanded(true);
    // This folder already exists with "Open orders" in it, so it is looked up by kind and not
    // created.
    TcxTreeListNode* queries = made.Explorer->Tree().FindChildNode(made.Database, nkFavoriteQueries, {});
    TcxTreeListNode* shared = folder(queries, "Shared");
    auto stored = TExplorerObject::CreateFavorite(db, "Monthly totals", {}, 3);
    AddExplorerNode(tree, shared, "Monthly totals", nkStoredFavoriteQuery, std::move(stored));
    // "Shared" was added behind "Open orders"; the move is made relative to the first query, to
    // bring the folder ahead of it.
    shared->MoveTo(queries->Items(0), tlamInsert);
    made.Explorer->SelectNode(sales);
    // The database's object folders stay closed: the favourites are what the page shows.
    for (int i = 0; i < made.Database->Count(); ++i)
        if (NodeKind(made.Database->Items(i)) != nkFavoriteObjects &&
            NodeKind(made.Database->Items(i)) != nkFavoriteQueries)
            made.Database->Items(i)->SetExpanded(false);
}

// AddFavoriteFolders has the signature of a pose, so it runs on the finished tree, and the actions
// are updated after it for the "Sales" folder it selects.
HARLOCK_GALLERY_PAGE("DBExplorer", "favorites", [] {
    return MakeConnectedPage(QStringLiteral("Favourite objects and queries"), AddFavoriteFolders);
});
HARLOCK_GALLERY_PAGE(
    "DBExplorer", "menu-favorite-objects",
    [] { return MakeConnectedPage(QStringLiteral("Favourite objects menu"), AddFavoriteFolders); },
    [](QWidget* window) {
        PopupAt(
            window,
            [](TConnectedExplorer& made) {
                return made.Explorer->Tree().FindChildNode(made.Database, nkFavoriteObjects, {})->Items(0);
            },
            emFavoriteObjects);
    });
HARLOCK_GALLERY_PAGE("DBExplorer", "docked", [] { return MakeExplorerPage(true); });
HARLOCK_GALLERY_PAGE("DBExplorer", "free", [] { return MakeExplorerPage(false); });

} // namespace
} // namespace harlock::gallery
