/*
 * Tests the explorer's commands from the node the user picks to the effect: which menu opens,
 * which items it shows, what is copied, which creator or editor is reached, and what is asked
 * before a drop. The fixture builds a small tree by hand, and PopupFor runs the same steps as a
 * right click without opening a menu. Because no menu really opens, tests raise aboutToShow and
 * aboutToHide themselves. Openers, waits and questions are recorded instead of shown, so their
 * order and text can be compared. The last test needs no explorer and checks caption text alone.
 */
#include "tests/explorer/ExplorerTestSupport.h"

#include "explorer/ExplorerAssistant.h"
#include "explorer/ExplorerCommandTable.h"
#include "explorer/ExplorerRules.h"
#include "servers/IFExplorerActions.h"
#include "metamodel/servers/CreatorNames.h"
#include "shell/frames/ObjectKindImages.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/BaseSQLEditorF.h"
#include "sqleditor/EditorQueries.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTextBrowser>
#include <QToolBar>

using namespace harlock;
using namespace harlock::test;

namespace {

// The names of a menu's items that its pop-up shows, in order.
QStringList Shown(QMenu* menu)
{
    // Sub-menus count as items too, through their actions; separators are skipped because they
    // have no name to compare.
    QStringList names;
    for (QAction* action : menu->actions())
        if (!action->isSeparator() && action->isVisible())
            names << action->objectName();
    return names;
}

// A stand-in database (never connected) whose node shows folders, objects, favourites and
// scripts as a connected one does.
class ExplorerCommandsTest : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        // The database is added before the explorer is built, and its node is then looked up, not
        // added by hand.
        Db = AddDatabase("alpha");
        Explorer = std::make_unique<TfmDBExplorer>();
        Explorer->resize(300, 700);
        Explorer->show();
        TcxTreeList* tree = Explorer->MainTree();
        Database = Explorer->Tree().FindDatabaseNode(Db);
        // Changes the kind of the node and nothing in Db, so the rules that go by node kind treat
        // it as open.
        SetNodeKind(Database, nkConnectedDatabase);
        // A folder has two kinds: the payload carries one and the tree node the other. For Tables
        // these are pkKindFolder and the image index of nkTable. An object below uses one kind for
        // both.
        auto folder = [&](TcxTreeListNode* parent, int32_t kind, int32_t folderKind, const QString& caption) {
            return AddExplorerNode(tree, parent, caption, folderKind,
                                   TExplorerObject::CreateForNode(Db, kind, {}));
        };
        auto object = [&](TcxTreeListNode* parent, int32_t kind, const QString& name) {
            return AddExplorerNode(tree, parent, name, kind, TExplorerObject::CreateForNode(Db, kind, name));
        };
        Tables = folder(Database, pkKindFolder, GetObjectImageIndex(nkTable), "Tables");
        Orders = object(Tables, nkTable, "ORDERS");
        // By kind an ordinary table; its name is what sets it apart, and the menu test expects no
        // data or script commands for it.
        Service = object(Tables, nkTable, "TOLV_FAVORITES_STORAGE");
        TcxTreeListNode* fields = folder(Orders, pkKindFolder, 43, "Fields");
        auto column = TExplorerObject::CreateForNode(Db, nkField, "AMOUNT");
        // The owner has to be filled in before the payload is moved into the node. Creating a
        // column and finding a sub-object's node both go by this owner.
        column->ParentName = QStringLiteral("ORDERS");
        column->ParentKind = nkTable;
        Column = AddExplorerNode(tree, fields, "AMOUNT", nkField, std::move(column));
        TcxTreeListNode* views = folder(Database, pkKindFolder, GetObjectImageIndex(nkView), "Views");
        View = object(views, nkView, "V_ORDERS");
        Favorites = folder(Database, nkFavoriteObjects, nkFavoriteObjects, "Favorite Objects");
        // Same kind and name as Orders; it differs in its place under Favorites, and that alone
        // has to change its menu.
        Copy = object(Favorites, nkTable, "ORDERS");
        LocalRoot = folder(Database, nkLocalScriptsFolder, nkLocalScriptsFolder, "Local Scripts");
        // Has the same node kind as its root, but a name and a path of its own. Rename and drop
        // are expected here and not on the root.
        LocalSub = AddExplorerNode(tree, LocalRoot, "daily", nkLocalScriptsFolder,
                                   TExplorerObject::CreateScript(Db, nkLocalScriptsFolder, "daily", "/s/daily"));
        LocalScript = AddExplorerNode(tree, LocalRoot, "load.sql", nkLocalScript,
                                      TExplorerObject::CreateScript(Db, nkLocalScript, "load.sql", "/s/load.sql"));
        TcxTreeListNode* shared = folder(Database, nkSharedScriptsFolder, nkSharedScriptsFolder, "Shared Scripts");
        SharedScript = AddExplorerNode(tree, shared, "prices.sql", nkSharedScript,
                                       TExplorerObject::CreateScript(Db, nkSharedScript, "prices.sql", "/v/prices.sql"));
        Queries = folder(Database, nkFavoriteQueries, nkFavoriteQueries, "Favorite Queries");
        Query = object(Queries, nkFavoriteQuery, "Open orders");
        QueryFolder = AddExplorerNode(tree, Queries, "Monthly", nkUserFolder,
                                      TExplorerObject::CreateForNode(Db, nkUserFolder, "Monthly"));
        Database->SetExpanded(true);
    }
    void TearDown() override
    {
        // The explorer goes first, because the payloads in its tree were made with Db, which the
        // base fixture is still to clean up.
        Explorer.reset();
        ExplorerTest::TearDown();
    }
    // Focuses the node and runs the pop-up rules of the menu the tree would open for it.
    QMenu* PopupFor(TcxTreeListNode* node, const QList<TcxTreeListNode*>& more = {})
    {
        // Makes this node the focused one; the others are then added to the selection without
        // moving the focus.
        Explorer->SelectNode(node);
        for (TcxTreeListNode* other : more)
            other->setSelected(true);
        TcxTreeList* tree = Explorer->MainTree();
        const TNodeFacts facts = GetNodeFacts(Explorer->Tree(), tree->FocusedNode(), tree->Selections());
        const int menu = ContextMenuFor(facts, IsMultiSelectionHomogeneous(tree->Selections()), false);
        // Kept so that a test can check which menu was chosen; the returned QMenu does not say.
        MenuId = menu;
        // Sets the visibility of the items, so it has to run before the caller reads the menu.
        Explorer->Commands().PrepareMenu(menu);
        return Explorer->ContextMenu(menu);
    }

    TIFDatabase* Db = nullptr;
    std::unique_ptr<TfmDBExplorer> Explorer;
    // Plain pointers into the explorer's tree; they must not be used once Explorer has been reset.
    TcxTreeListNode *Database = nullptr, *Tables = nullptr, *Orders = nullptr, *Service = nullptr,
                    *Column = nullptr, *View = nullptr, *Favorites = nullptr, *Copy = nullptr,
                    *LocalRoot = nullptr, *LocalSub = nullptr, *LocalScript = nullptr,
                    *SharedScript = nullptr, *Queries = nullptr, *Query = nullptr, *QueryFolder = nullptr;
    // Holds the menu of the latest PopupFor call, emNone before the first one.
    int MenuId = emNone;
};

TEST_F(ExplorerCommandsTest, EachMenuShowsWhatItsNodeOffers)
{
    struct Case {
        const char* what;
        TcxTreeListNode* node;
        int menu;
        // Both lists are samples, not the full menu: an item in neither of them is not checked.
        QStringList shown, hidden;
    };
    const Case cases[] = {
        {"table", Orders, emOperations,
         {"aEditObject", "aDropObject", "bbDataManipulations", "bsiScriptToNewSQLEditor", "bsiScriptToCipboard",
          "aRefresh"},
         {"aDeleteObject"}},
        {"tables folder", Tables, emOperations, {"aRefresh"},
         {"bbDataManipulations", "bsiScriptToNewSQLEditor", "bsiScriptToCipboard", "aDeleteObject"}},
        {"service table", Service, emOperations, {"aRefresh"},
         {"bbDataManipulations", "bsiScriptToNewSQLEditor", "bsiScriptToCipboard"}},
        {"favourite copy", Copy, emOperations, {"aDeleteObject"}, {"aRefresh"}},
        {"database", Database, emDatabase,
         {"aConnectToDb", "aDisconnectFromDB", "aObjProps", "aDropDB", "aUnregisterDb", "aRegistrationInfo",
          "aRefresh"},
         {"aUnregisterHost"}},
        {"local scripts root", LocalRoot, emScripts, {"aNewScriptFolder", "aSelectScriptDir"},
         {"aRenameScriptFolder", "aDropScriptFolder", "aOpenScript", "aDeleteObject"}},
        {"local scripts sub-folder", LocalSub, emScripts,
         {"aNewScriptFolder", "aRenameScriptFolder", "aDropScriptFolder"}, {"aOpenScript"}},
        {"local script", LocalScript, emScripts, {"aOpenScript", "aRenameScript", "aDropScript", "aRefresh"},
         {"aNewScriptFolder"}},
        {"shared script", SharedScript, emScripts, {"aOpenScript", "aDropScript"},
         {"aRenameScript", "aSelectScriptDir"}},
        {"favourite objects folder", Favorites, emFavoriteObjects, {"aNewRootFolder", "aNewSubFolder"},
         {"aAddObject"}},
        {"favourite query", Query, emFavoriteQueries,
         {"aCreateFavorite", "aEditFavorite", "aOpenFavInNewSqlEditor", "aNewSubFolder", "bbRefreshFQ"},
         {"aDeleteObject"}},
        {"favourite queries folder", Queries, emFavoriteQueries, {"aCreateFavorite", "aNewSubFolder"},
         {"aEditFavorite", "aOpenFavInNewSqlEditor", "aRenameFolder"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Taken once, before the menu is closed below, because closing it brings hidden items
        // back.
        const QStringList shown = Shown(PopupFor(c.node));
        EXPECT_EQ(MenuId, c.menu);
        for (const QString& name : c.shown)
            EXPECT_TRUE(shown.contains(name)) << name.toStdString() << " in " << shown.join(' ').toStdString();
        for (const QString& name : c.hidden)
            EXPECT_FALSE(shown.contains(name)) << name.toStdString();
        // What one pop-up hid shows again once it closes (the tool bar shares the actions).
        Explorer->ContextMenu(c.menu)->aboutToHide();
        // The favourite copy hides aRefresh, so in that row this fails unless closing the menu
        // restored it. Without the restore, later rows would also start from the leftovers of
        // earlier ones.
        EXPECT_TRUE(Explorer->aRefresh->isVisible());
    }
}

TEST_F(ExplorerCommandsTest, AHostsMenuShowsOnlyWhatItCanDo)
{
    // Has to come before the search below, which looks for a host among the tree's top items.
    Explorer->SetShowHosts(true);
    TcxTreeListNode* host = nullptr;
    // Stops at the first host; the assertion after the loop covers a tree that has none.
    for (int i = 0; i < Explorer->MainTree()->Count() && !host; ++i)
        if (IsHostNodeKind(NodeKind(Explorer->MainTree()->Items(i))))
            host = Explorer->MainTree()->Items(i);
    ASSERT_NE(host, nullptr);
    const QStringList shown = Shown(PopupFor(host));
    // Hosts and databases share emDatabase, so the items themselves have to be chosen by node.
    ASSERT_EQ(MenuId, emDatabase);
    EXPECT_TRUE(shown.contains("aUnregisterHost"));
    EXPECT_TRUE(shown.contains("aHostRegInfo"));
    // Confirms that the command is disabled, so the next check shows that this menu leaves it out
    // instead of greying it.
    ASSERT_FALSE(Explorer->Commands().Action("aDropDB")->isEnabled());
    for (const char* name : {"aDropDB", "aUnregisterDb", "aRegistrationInfo", "bsiScriptToNewSQLEditor"})
        EXPECT_FALSE(shown.contains(name)) << name;
    // The shared sub-menu carries a caption for the host here.
    EXPECT_EQ(Explorer->ContextMenu(emDatabase)->findChild<QMenu*>("bsiTools")->title(), "Server Tools");
}

TEST_F(ExplorerCommandsTest, SelectedFavouriteQueriesOfferTheQueryCommands)
{
    // A second node of the same kind keeps the selection homogeneous, so the favourite queries'
    // menu is still the one chosen.
    TcxTreeListNode* second = AddExplorerNode(Explorer->MainTree(), Queries, "Late orders", nkFavoriteQuery,
                                              TExplorerObject::CreateForNode(Db, nkFavoriteQuery, "Late orders"));
    const QStringList shown = Shown(PopupFor(Query, {second}));
    ASSERT_EQ(MenuId, emFavoriteQueries);
    // Without this, the test could pass with the second query never selected.
    ASSERT_EQ(Explorer->MainTree()->SelectionCount(), 2);
    for (const char* name : {"aEditFavorite", "aOpenFavInNewSqlEditor", "aCreateFavorite", "aNewSubFolder"})
        EXPECT_TRUE(shown.contains(name)) << name;
    EXPECT_FALSE(shown.contains("aRenameFolder"));
}

TEST_F(ExplorerCommandsTest, ScriptMenusShowTheStatementsOfTheObjectsKind)
{
    struct Case {
        const char* what;
        TcxTreeListNode* node;
        QStringList buttons;
    };
    const Case cases[] = {
        // A view has no Execute; a table no Alter either.
        {"view", View,
         {"bbNameSQLTo", "bbSelectSQLTo", "bbInsertSQLTo", "bbUpdateSQLTo", "bbDeleteSQLTo", "bbCreateSQLTo",
          "bbAlterSQLTo", "bbDropSQLTo"}},
        {"table", Orders,
         {"bbNameSQLTo", "bbSelectSQLTo", "bbInsertSQLTo", "bbUpdateSQLTo", "bbDeleteSQLTo", "bbCreateSQLTo",
          "bbDropSQLTo"}},
        {"database", Database, {"bbNameSQLTo", "bbCreateSQLTo", "bbDropSQLTo"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QMenu* menu = PopupFor(c.node);
        for (const char* name : {"bsiScriptToNewSQLEditor", "bsiScriptToCipboard"}) {
            auto* sub = menu->findChild<QMenu*>(QString::fromLatin1(name));
            ASSERT_NE(sub, nullptr);
            // The sub-menu picks its items when it is about to show; it never opens here, so the
            // signal is sent by hand.
            sub->aboutToShow();
            QStringList expected;
            // The two sub-menus use the same base names with different endings: bbNameSQLTo
            // becomes bbNameSQLToEditor in one and bbNameSQLToClipboard in the other.
            for (const QString& button : c.buttons)
                expected << button + (qstrcmp(name, "bsiScriptToCipboard") == 0 ? "Clipboard" : "Editor");
            // Compares the whole list, so an extra statement or a changed order fails too.
            EXPECT_EQ(Shown(sub), expected) << name;
        }
    }
}

TEST_F(ExplorerCommandsTest, CopyUserItemNamesTheObjectOrItsPlace)
{
    struct Case {
        TcxTreeListNode* node;
        QString text;
    };
    // An object gives its kind and name. A folder gives host, database path and kind caption, with
    // nothing after the last colon because it has no name. The caption is asked from the server,
    // so the test does not fix its wording.
    const Case cases[] = {
        {Orders, "{Table: ORDERS}"},
        {Column, "{Field: AMOUNT}"},
        {View, "{View: V_ORDERS}"},
        {Tables, "{localhost\\/data/alpha.fdb - " + GetBaseServer()->GetKindCaption(pkKindFolder) + ": }"},
    };
    QAction* copy = Explorer->Commands().Action("aCopyUserItemToClipboard");
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node->Texts(0).toStdString());
        // Emptied for each row, so a command that copies nothing cannot pass on the text left by
        // the row before.
        QApplication::clipboard()->clear();
        Explorer->SelectNode(c.node);
        ASSERT_TRUE(copy->isEnabled());
        copy->trigger();
        EXPECT_EQ(QApplication::clipboard()->text().toStdString(), c.text.toStdString());
    }
    // With no object the result is an empty pair of braces, not an empty string.
    EXPECT_EQ(UserItemText(nullptr, 4), "{}");
}

TEST_F(ExplorerCommandsTest, CreateMakesAColumnOfTheFocusedColumnsTable)
{
    // Lists the creators whose calls are recorded; the calls are compared as text at the end.
    TRecordedOpeners creators({creators::kNewColumn, creators::kNewTable, creators::kNewView});
    Explorer->SelectNode(Column);
    // The button's state follows the node only after this call, and triggering a disabled action
    // does nothing.
    Explorer->UpdateActions();
    ASSERT_TRUE(Explorer->bbCreateObject->isEnabled());
    Explorer->bbCreateObject->trigger();
    Explorer->SelectNode(Orders);
    Explorer->UpdateActions();
    Explorer->bbCreateObject->trigger();
    // The drop-down's kinds are made without an owner.
    Explorer->SelectNode(Column);
    Explorer->Commands().CreateKind(nkView);
    // The column passes on its table, ORDERS. The focused table gives a new table with no owner,
    // and so does the view made by CreateKind, although a column was focused again.
    EXPECT_EQ(creators.Calls.join('|').toStdString(), "NewColumn ORDERS|NewTable|NewView");
}

TEST_F(ExplorerCommandsTest, TheToolBarKeepsTheTablesGroups)
{
    auto* bar = Explorer->findChild<QToolBar*>("Tool Bar");
    ASSERT_NE(bar, nullptr);
    QStringList names;
    // A widget on the bar may sit behind an action without a name, so the widget's own name is
    // used then. Separators become "|", which puts the groups into the comparison.
    for (QAction* action : bar->actions())
        names << (action->isSeparator()      ? QStringLiteral("|")
                  : bar->widgetForAction(action) && action->objectName().isEmpty()
                      ? bar->widgetForAction(action)->objectName()
                      : action->objectName());
    EXPECT_EQ(names.join(' ').toStdString(),
              "bbCreateObject | aRefresh | aConnectToDb aDisconnectFromDB | bbProps | bsiViewMode bbRecent bsiDBs");
    // The button's drop-down is the create menu itself, not a copy of it.
    EXPECT_EQ(Explorer->bbCreateObject->menu(), Explorer->Commands().Menu(emCreate));

    // Object Properties... of a database without properties of its own opens its registration.
    TRecordedOpeners creators({creators::kDatabaseRegistrationInfo});
    QAction* props = Explorer->Commands().Action("bbProps");
    Explorer->SelectNode(Database);
    // The database's own properties command is off, so the enabled button has to have another
    // target.
    ASSERT_FALSE(Explorer->aObjProps->isEnabled());
    ASSERT_TRUE(props->isEnabled());
    props->trigger();
    // One creator is being recorded, so the number of calls is enough to show that the
    // registration was opened, and opened once.
    EXPECT_EQ(creators.Calls.size(), 1);
}

TEST_F(ExplorerCommandsTest, ScriptsGoToTheDatabasesEditorInANewTabWhenItHoldsText)
{
    // Puts a bare widget where the results frame would be, which this test does not need. The
    // creator is static, so it has to be cleared at the end or later tests would get it too.
    TfmBaseSQLEditor::ResultsFrameCreator() = [](TfmBaseSQLEditor*, QWidget* parent, TMetaDatabase*) {
        return new QWidget(parent);
    };
    std::unique_ptr<TfmBaseSQLEditor> editor(CreateForm<TfmBaseSQLEditor>());
    editor->SetSkipConnectCheck(true);
    editor->SetDatabase(Db);
    // SendScript is given the database and not the editor, so it has to find this window by
    // itself.
    editor->setProperty("DBDependKind", kSQLEditorWindowKind);
    editor->show();
    QApplication::processEvents();
    TExplorerCommandTable& commands = Explorer->Commands();
    // An empty script leaves the editor with its one tab.
    commands.SendScript(stSQLEditor, {}, Db);
    EXPECT_EQ(editor->Queries()->Count(), 1);
    // The tab is still empty, so the text goes into it and the count stays at 1.
    commands.SendScript(stSQLEditor, "select 1 from rdb$database", Db);
    EXPECT_EQ(editor->Queries()->Count(), 1);
    EXPECT_EQ(editor->frmEdit->GetText(), "select 1 from rdb$database");
    // Now the tab holds text, so a second one is opened and the first script is not overwritten.
    commands.SendScript(stSQLEditor, "select 2 from rdb$database", Db);
    EXPECT_EQ(editor->Queries()->Count(), 2);
    EXPECT_EQ(editor->frmEdit->GetText(), "select 2 from rdb$database");
    commands.SendScript(stClipboard, "select 3 from rdb$database", Db);
    EXPECT_EQ(QApplication::clipboard()->text(), "select 3 from rdb$database");
    // The clipboard target must not touch the editor, so there are still two tabs.
    EXPECT_EQ(editor->Queries()->Count(), 2);
    // Lets go of the database before the editor is destroyed.
    editor->SetDatabase(nullptr);
    editor.reset();
    TfmBaseSQLEditor::ResultsFrameCreator() = nullptr;
}

TEST_F(ExplorerCommandsTest, TransferKindsReachTheirWizards)
{
    TRecordedOpeners creators({creators::kCreateDataExportWizard, creators::kCreateExportSQLScriptWizard,
                                creators::kCreateDataImportWizard});
    // The focused node decides which table is transferred; TransferData receives just the kind.
    Explorer->SelectNode(Orders);
    for (const int32_t kind : {tkExportData, tkExportAsInsert, tkImportData})
        Explorer->Commands().TransferData(kind);
    // Not a table: nothing runs.
    Explorer->SelectNode(View);
    Explorer->Commands().TransferData(tkExportData);
    EXPECT_EQ(creators.Calls.join('|').toStdString(),
              "CreateDataExportWizard ORDERS ORDERS|CreateExportSQLScriptWizard ORDERS ORDERS|"
              "CreateDataImportWizard ORDERS ORDERS");
    // The data tools number import and export as INSERT the other way round.
    EXPECT_EQ(DataToolOfTransfer(tkImportData), dtImport);
    EXPECT_EQ(DataToolOfTransfer(tkExportAsInsert), dtExportAsInsert);
    // A number that stands for no transfer gives -1, which callers can tell from a real tool.
    EXPECT_EQ(DataToolOfTransfer(5), -1);
}

} // namespace

namespace {

// A stand-in for the assistant's list: entries with captions, kinds and (for objects) payloads.
struct TEntryList {
    // The list is a member with a widget parent. A test keeps it as a local variable, so it is
    // destroyed before TearDown deletes the explorer, its parent.
    explicit TEntryList(QWidget* parent) : List(parent, QStringLiteral("tlEntries")) {
        // Entries write their caption to column 0, so one column has to exist before Add is
        // called.
        List.CreateColumn(QString(), QStringLiteral("clEntries"));
        List.SetMultiSelect(true);
        List.show();
    }
    // Without a payload an entry has just its caption and kind, and its node in the tree has to be
    // found from those two. The returned node belongs to the list.
    TcxTreeListNode* Add(const QString& caption, int32_t kind, std::unique_ptr<TExplorerObject> payload = {})
    {
        TcxTreeListNode* node = List.Add();
        node->SetTexts(0, caption);
        SetNodeKind(node, kind);
        if (payload)
            ExplorerNode(node)->SetPayload(std::move(payload));
        return node;
    }
    TcxTreeList List;
};

} // namespace

TEST_F(ExplorerCommandsTest, TheAssistantsMenuHoldsTheListsCommandsWhileTheListShows)
{
    TExplorerAssistant* assistant = Explorer->AssistantView();
    ASSERT_NE(assistant, nullptr);
    EXPECT_TRUE(assistant->List()->MultiSelect());
    // A widget counts as visible only when its parents are shown as well, so the pane is shown
    // before the list is checked.
    if (QWidget* pane = Explorer->Assistant()->parentWidget())
        pane->show();
    const QStringList commands{"aAddObjects", "aEditObjects", "aDropObjects"};
    assistant->ShowList({"Fields"}, {{"AMOUNT", {}, nkField, nullptr}});
    ASSERT_TRUE(assistant->List()->isVisible());
    QMenu* menu = assistant->PopupMenu(QPoint(0, 0));
    EXPECT_EQ(menu->objectName(), "pmAssistant");
    // The list's commands have to be the first three items, in this order.
    EXPECT_EQ(Shown(menu).mid(0, 3), commands);
    // The detail choices follow the commands.
    QStringList texts;
    // Picks out the sub-menus, which hold the detail choices; plain commands have no menu.
    for (QAction* action : menu->actions())
        if (action->menu())
            texts << action->text();
    EXPECT_TRUE(texts.contains("Tables' Details")) << texts.join(',').toStdString();
    menu->close();

    // Over the memo or the DDL frame the list's commands are hidden.
    assistant->HideAll();
    menu = assistant->PopupMenu(QPoint(0, 0));
    for (const QString& name : commands)
        EXPECT_FALSE(Shown(menu).contains(name)) << name.toStdString();
    menu->close();
}

TEST_F(ExplorerCommandsTest, AnAssistantEntryStandsForItsNodeInTheMainTree)
{
    TEntryList entries(Explorer.get());
    auto field = TExplorerObject::CreateForNode(Db, nkField, "AMOUNT");
    field->ParentName = QStringLiteral("ORDERS");
    field->ParentKind = nkTable;
    // The main tree's focused node, whose contents the assistant would be listing.
    struct Case {
        const char* name;
        TcxTreeListNode* focused;
        TcxTreeListNode* entry;
        TcxTreeListNode* expected;
    };
    // The daily row uses the name of an existing folder with the kind of a script, so a match by
    // caption alone would wrongly find it. AMOUNT is not a direct child of ORDERS and is found
    // through the owner in its payload.
    const Case cases[] = {
        {"a child of the focused folder by caption and kind", LocalRoot, entries.Add("load.sql", nkLocalScript), LocalScript},
        {"a script folder is not a script", LocalRoot, entries.Add("daily", nkLocalScript), nullptr},
        {"a favourite query", Queries, entries.Add("Open orders", nkFavoriteQuery), Query},
        {"a sub-object by its owner", Orders, entries.Add("AMOUNT", nkField, std::move(field)), Column},
        {"no such node", Orders, entries.Add("NOTE", nkField), nullptr},
    };
    for (const Case& c : cases) {
        // The lookup starts from the tree's focus, so the focus is set anew for each row.
        Explorer->SelectNode(c.focused);
        EXPECT_EQ(Explorer->Commands().MainNodeOfEntry(c.entry), c.expected) << c.name;
    }
}

TEST_F(ExplorerCommandsTest, EditObjectsOpensTheListedScriptsOrTheFocusedOne)
{
    TRecordedOpeners openers({creators::kOpenSQLScriptWindow});
    TEntryList entries(Explorer.get());
    // Both entries lack a payload; load.sql has a node in the tree and gone.sql has none.
    TcxTreeListNode* script = entries.Add("load.sql", nkLocalScript);
    TcxTreeListNode* gone = entries.Add("gone.sql", nkLocalScript);
    TExplorerCommandTable& commands = Explorer->Commands();

    // Nothing selected or focused: nothing opens.
    Explorer->SelectNode(LocalRoot);
    commands.EditObjects(&entries.List);
    EXPECT_TRUE(openers.Calls.isEmpty());

    // Both selected: the script opens, the one without a node in the tree does not.
    entries.List.SetFocusedNode(script);
    script->setSelected(true);
    gone->setSelected(true);
    ASSERT_EQ(entries.List.SelectionCount(), 2);
    commands.EditObjects(&entries.List);
    // The path comes from the tree node's payload, as the list entry itself holds none. This shows
    // that the entry was first turned into its node.
    EXPECT_EQ(openers.Calls, QStringList{"OpenSQLScriptWindow /s/load.sql"});

    // Outside the scripts the entries are objects: a script entry opens nothing there.
    openers.Calls.clear();
    Explorer->SelectNode(Orders);
    entries.List.SetFocusedNode(script);
    commands.EditObjects(&entries.List);
    EXPECT_TRUE(openers.Calls.isEmpty());
}

TEST_F(ExplorerCommandsTest, TheLoadingMessageShowsOnlyWhileAWaitShows)
{
    struct TRecordingWait : IExplorerWait {
        // Points to a list outside the wait, because the texts are read after the wait has been
        // destroyed.
        QStringList* Texts = nullptr;
        void SetText(const QString& text) override { *Texts << text; }
    };
    QStringList texts;
    // Lets the test reach the object made by the factory, apart from the handle that
    // StartExplorerWait returns. Use it only while that handle is alive.
    TRecordingWait* shown = nullptr;
    ExplorerWaitFactory() = [&](QWidget*, const QString&) -> std::unique_ptr<IExplorerWait> {
        auto wait = std::make_unique<TRecordingWait>();
        wait->Texts = &texts;
        shown = wait.get();
        return wait;
    };
    // A guard, because a failed ASSERT leaves the test early and the factory would keep a lambda
    // that refers to dead local variables.
    const auto reset = qScopeGuard([] { ExplorerWaitFactory() = nullptr; });
    Explorer->ShowLoadingMessage("Tables", -1);
    EXPECT_TRUE(texts.isEmpty());
    {
        // The wait lasts as long as this handle, so the end of the block ends it.
        std::unique_ptr<IExplorerWait> wait = StartExplorerWait(Explorer.get(), "Connecting...");
        Explorer->ShowLoadingMessage("Tables", -1);
        Explorer->ShowLoadingMessage("Views", 12);
        // Cancel on the frame reaches whoever holds the wait.
        bool cancelled = false;
        wait->OnCancel = [&] { cancelled = true; };
        ASSERT_NE(shown, nullptr);
        // Raised on the factory's object while the handler was set on the returned handle, so the
        // call has to get from one to the other.
        shown->OnCancel();
        EXPECT_TRUE(cancelled);
    }
    Explorer->ShowLoadingMessage("Tables", 3);
    // Two texts from four calls: those before and after the wait leave nothing. A count of -1 adds
    // no number, while 12 is appended as "(12)".
    EXPECT_EQ(texts, (QStringList{"Loading Tables...", "Loading Views... (12)"}));
}

TEST_F(ExplorerCommandsTest, TheProjectsMenuNamesItsObjectCommandsAfterTheNode)
{
    // Reads the captions anew at each call, since PrepareMenu rewrites them on the same actions.
    auto captions = [&] {
        QStringList texts;
        for (const char* name : {"aNewDBProjectObject", "aEditDBProjectObject", "aDeleteDBProjectObject",
                                 "aDuplicateDBProjectObject"})
            texts << Explorer->Commands().Action(QString::fromLatin1(name))->text();
        return texts;
    };
    TExplorerCommandTable& commands = Explorer->Commands();
    Explorer->SelectNode(Orders);
    commands.PrepareMenu(emDBProjects);
    EXPECT_EQ(captions(), (QStringList{"New Table...", "Edit Table 'ORDERS'...", "Drop Table 'ORDERS'",
                                       "Duplicate Table 'ORDERS'..."}));
    // Adds a second table to ORDERS, still selected from above, which makes the two objects in the
    // caption.
    Service->setSelected(true);
    commands.PrepareMenu(emDBProjects);
    // Takes the third caption alone, the one for dropping.
    EXPECT_EQ(captions().mid(2, 1), QStringList{"Drop 2 Selected Objects"});
    Explorer->MainTree()->ClearSelection();
    // Clearing the selection is not enough, as the focused node would still supply a name. With
    // neither, the first command speaks of a project.
    Explorer->MainTree()->SetFocusedNode(nullptr);
    commands.PrepareMenu(emDBProjects);
    EXPECT_EQ(captions().first(), "New Project...");
}

TEST_F(ExplorerCommandsTest, DropObjectsDropsTheEntriesTreeNodesAndKeepsTheTreesFocus)
{
    TEntryList entries(Explorer.get());
    TcxTreeListNode* script = entries.Add("load.sql", nkLocalScript);
    TcxTreeListNode* gone = entries.Add("gone.sql", nkLocalScript);
    TExplorerCommandTable& commands = Explorer->Commands();
    const auto list = commands.AssistantList;
    commands.AssistantList = [&entries] { return &entries.List; };
    const auto restore = qScopeGuard([&commands, list] { commands.AssistantList = list; });
    QAction* drop = commands.Action(QStringLiteral("aDropObjects"));
    Explorer->SelectNode(LocalRoot);
    // Each question is answered with no, so nothing is dropped and the nodes remain for the later
    // steps.
    Answer = false;

    // Nothing selected: nothing asked, and the command is off.
    commands.UpdateActions();
    EXPECT_FALSE(drop->isEnabled());
    commands.DropObjects(&entries.List);
    EXPECT_TRUE(Questions.isEmpty());
    // Only an entry without a node in the tree: still off.
    gone->setSelected(true);
    // The state is not refreshed by a change of selection, so this has to be called before each
    // check.
    commands.UpdateActions();
    EXPECT_FALSE(drop->isEnabled());
    gone->setSelected(false);

    // The script's node in the tree is the one asked about; an entry without a node is left out.
    entries.List.SetFocusedNode(script);
    gone->setSelected(true);
    commands.UpdateActions();
    EXPECT_TRUE(drop->isEnabled());
    commands.DropObjects(&entries.List);
    // The wording for a single script, with its path, shows that the entry without a node was not
    // counted.
    EXPECT_EQ(Questions, QStringList{"Are you sure you wish to delete script '/s/load.sql'?"});
    // The nodes to drop are found and asked about through the main tree, yet the user's focus
    // there has to be as it was.
    EXPECT_EQ(Explorer->MainTree()->FocusedNode(), LocalRoot);

    // Two scripts with nodes: both are the tree's selection, asked about together.
    AddExplorerNode(Explorer->MainTree(), LocalRoot, "gone.sql", nkLocalScript,
                    TExplorerObject::CreateScript(Db, nkLocalScript, "gone.sql", "/s/gone.sql"));
    // Emptied so that the next comparison sees the second question alone. The list's selection is
    // left as it was; what has changed is that gone.sql now has a node.
    Questions.clear();
    commands.DropObjects(&entries.List);
    EXPECT_EQ(Questions, QStringList{"Are you sure you wish to delete selected scripts?"});
    EXPECT_EQ(Explorer->MainTree()->FocusedNode(), LocalRoot);
}

// Every Tasks menu caption reads as words: none is an action's name run together
// ("PurgeDatabase"), whatever the object's kind or the database's state.
TEST(ExplorerTasksMenu, EveryCaptionReadsAsWords)
{
    // Finds a small letter directly followed by a capital: "PurgeDatabase" matches at "eD", "Purge
    // Database" does not.
    const QRegularExpression glued(QStringLiteral("[a-z][A-Z]"));
    TTaskMenuContext context;
    // Makes each item count as visible, so that none escapes the check by being hidden.
    context.IsVisible = [](const QString&) { return true; };
    QStringList bad;
    // Walks the whole range of kind numbers, both ends included, in both connection states.
    for (int32_t kind = nkConnectedDatabase; kind <= nkDatabasePayload; ++kind)
        for (bool connected : {false, true}) {
            context.Connected = connected;
            for (const TTaskMenuItem& item : BuildTasksMenu(kind, context)) {
                const QString caption =
                    item.Caption.isEmpty() ? TaskActionCaption(item.Action) : item.Caption;
                // An empty caption is a failure too, although the pattern cannot match it.
                if (caption.contains(glued) || caption.isEmpty())
                    bad << item.Action + QStringLiteral(": ") + caption;
            }
        }
    // The same item turns up for many kinds and in both states; the message needs it once.
    bad.removeDuplicates();
    EXPECT_TRUE(bad.isEmpty()) << bad.join('\n').toStdString();
    EXPECT_EQ(TaskActionCaption(QStringLiteral("aPurgeDatabase")), "Purge Database...");
    // A name without a caption of its own still shows as words.
    EXPECT_EQ(TaskActionCaption(QStringLiteral("aServerLog")), "Server Log");
}
