/*
 * Checks the explorer's tabs, its recent-objects list and its window list, both as plain functions
 * on text and through a real explorer widget. The plain tests feed strings to the key ordering,
 * path parsing and entry splitting. The fixture tests register databases, build an explorer with
 * Restart, change something through Tabs() and often restart once more to see what the registry
 * kept. There is no explorer until Restart has run, so Tabs() must not be used before it. Where
 * windows matter, MakeManager comes after Restart and before Open. Notices from the window manager
 * arrive through the event loop, which is why those tests pump events before they look.
 */
#include "tests/explorer/ExplorerTestSupport.h"

#include "explorer/ExplorerTabs.h"
#include "platform/Registry.h"
#include "settings/IBOptions.h"
#include "shell/BaseChildF.h"
#include "shell/TolvBaseF.h"
#include "shell/frames/ObjectKindImages.h"
#include "widgets/core/ChildHost.h"
#include "widgets/navbar/NavBar.h"

#include <QCoreApplication>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>

using namespace harlock;
using namespace harlock::test;

namespace {

// A child window whose object kind a test can set after the window is open. It reports no toolbars
// and declines layout restoring, so the tests deal with its title, database, kind and object name
// alone.
class TListedChild : public TfmBaseChild {
public:
    TListedChild() : TfmBaseChild(nullptr) {}
    int32_t GetObjectKind() const override { return Kind; }
    // Stays -1 unless a test sets it. The recent-list test leaves one window this way, with no
    // object name either, and expects no entry for it.
    int32_t Kind = -1;
    TBarManager* GetToolbars() const override { return nullptr; }
    bool AutoRestoreLayout() const override { return false; }
    QString GetStorageSection(int) const override { return QStringLiteral("ListedChild"); }
};

// Holds the main window, the explorer and, on request, a window manager, and answers the tab name
// prompt from a field instead of a dialog. The databases outlive a Restart, so tests keep their
// TIFDatabase pointers across it, but they fetch tabs, trees and nodes anew.
class ExplorerTabsTest : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        // The prompt is a replaceable function shared by the whole program, so the current one is
        // kept here for TearDown to put back.
        FPrompt = TabNamePrompt();
        TabNamePrompt() = [this](const QString&, const QString&, QString& value) {
            // Recorded before the answer overwrites it, so Prompts holds the name that was
            // suggested, not the one that was given.
            Prompts << value;
            // A null string stands for a cancelled prompt. An empty string that is not null would
            // pass as an answer.
            if (PromptAnswer.isNull())
                return false;
            value = PromptAnswer;
            return true;
        };
        Main = std::make_unique<QWidget>();
        Main->resize(800, 600);
    }
    void TearDown() override
    {
        // The explorer was built on Main and so goes before it. From here on the manager's
        // Explorer callback returns null, which covers the windows closed below.
        Explorer.reset();
        if (Manager) {
            // Closing a window can change the manager's own list, so the loop runs over a copy.
            for (TfmBaseChild* w : Manager->GetWindowsCopy())
                w->close();
            // Lets notices posted by the closing windows arrive while the manager still exists.
            QCoreApplication::processEvents();
            // The manager was given Main and Host when it was made, so it is deleted while both
            // still exist.
            delete Manager;
        }
        Main.reset();
        // processEvents does not deliver deferred deletions when called outside a running event
        // loop, so they are sent explicitly.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The replacement captured this fixture, so it must not stay installed after the fixture
        // is gone.
        TabNamePrompt() = FPrompt;
        ExplorerTest::TearDown();
    }
    // A new explorer over the same registry: what a restart of the program sees.
    void Restart()
    {
        // Destroyed first on purpose: assigning the new explorer straight to the pointer would
        // construct it while the old one was still alive, and two explorers would share one
        // registry for a moment.
        Explorer.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Explorer = std::make_unique<TfmDBExplorer>(Main.get());
        Explorer->resize(275, 600);
        Explorer->show();
    }
    TExplorerTabs* Tabs() { return Explorer->Tabs(); }
    // Lists the names in the order of the tab list. GroupCaptions reads the navigation bar
    // instead, so comparing both shows that the two orders agree.
    QStringList TabNames()
    {
        QStringList names;
        for (TTabItem* tab : Tabs()->Tabs())
            names << tab->Name();
        return names;
    }
    // The groups the pane shows (the hidden Projects group aside).
    QStringList GroupCaptions()
    {
        QStringList captions;
        for (int i = 0; i < Tabs()->NavBar()->GroupCount(); ++i)
            if (Tabs()->NavBar()->Group(i)->Visible())
                captions << Tabs()->NavBar()->Group(i)->Caption();
        return captions;
    }
    TcxTreeListNode* DatabaseNode(TIFDatabase* db) { return Explorer->Tree().FindDatabaseNode(db); }
    // A loaded Tables folder with the tables under a database node.
    TcxTreeListNode* AddTablesFolder(TIFDatabase* db, const QStringList& tables)
    {
        // The nodes are made by hand, so no connection is needed. The database's node must already
        // be in the main tree, which means that Restart has to come first.
        TcxTreeListNode* folder = AddExplorerNode(Explorer->MainTree(), DatabaseNode(db), QStringLiteral("Tables"),
                                                  nkTablesFolder, TExplorerObject::CreateForNode(db, nkTablesFolder, {}));
        for (const QString& table : tables)
            AddExplorerNode(Explorer->MainTree(), folder, table, nkTable, TExplorerObject::CreateForNode(db, nkTable, table));
        return folder;
    }
    void MakeManager()
    {
        Host = new TChildHost(Main.get(), nullptr);
        Manager = new TWindowsManager(Main.get(), Host);
        // Looks the pointer up at call time, so the manager gets the current explorer after a
        // Restart and null once it has been destroyed.
        Manager->Explorer = [this]() -> QObject* { return Explorer.get(); };
    }
    // Title and database are set before the manager hears of the window. Tests may still set the
    // kind and object name afterwards, as long as they do so before they process events.
    TListedChild* Open(TMetaDatabase* database, const QString& title)
    {
        auto* w = CreateForm<TListedChild>();
        w->setWindowTitle(title);
        // A window without a database stands at the top level of the window list and does not
        // enter the recent list.
        if (database)
            w->SetDatabase(database);
        Host->ShowChild(w);
        Manager->AddWindow(w);
        return w;
    }

    // The parent argument for the explorer, the child host and the manager, so it is created first
    // in SetUp and destroyed after the explorer and the manager.
    std::unique_ptr<QWidget> Main;
    // Null until the first Restart; SetUp does not create it.
    std::unique_ptr<TfmDBExplorer> Explorer;
    TChildHost* Host = nullptr;
    // Stays null in tests that do not call MakeManager, and TearDown then skips the window
    // clean-up.
    TWindowsManager* Manager = nullptr;
    QStringList Prompts;
    // Null by default, so a test that sets nothing has its prompts cancelled.
    QString PromptAnswer;

private:
    std::function<bool(const QString&, const QString&, QString&)> FPrompt;
};

// Sorting as plain text would put Tab10 before Tab2. Keys without a number follow the numbered
// ones in alphabetical order, so Alpha comes before zeta although zeta was given first.
TEST(ExplorerTabStorage, TabKeysReadInTheOrderOfTheirNumbers)
{
    EXPECT_EQ(OrderTabKeys({"Tab10", "Tab2", "zeta", "Tab0", "Alpha", "Tab1", "Tab11"}),
              QStringList({"Tab0", "Tab1", "Tab2", "Tab10", "Tab11", "Alpha", "zeta"}));
}

// A stored path is two texts: captions that each end in a line break, and a comma-separated list
// with one number per caption. A mismatch rejects the whole path instead of pairing up what fits.
TEST(ExplorerTabStorage, PathTextsAndKindsMustMatchLineForLine)
{
    struct Case {
        const char* path;
        const char* kinds;
        bool ok;
        int lines;
    };
    // "db\r\n\r\n" is two captions, "db" and an empty one, so it needs two numbers: "0,36" fits,
    // "0" and "0,36,2" do not.
    const Case cases[] = {
        {"db\r\n\r\n", "0,36", true, 2},
        {"db\r\n\r\n", "0", false, 0},        // one number fewer
        {"db\r\n\r\n", "0,36,2", false, 0},   // one more
        {"db\r\n\r\n", "0,x", false, 0},      // not a number
        {"db\r\n\r\n", "", false, 0},
        {"", "", false, 0},                   // no lines
        {"localhost\r\ndb\r\n", "11,0", true, 2},
        {"db", "0", true, 1},                 // the last line break may be missing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.path) + " / " + c.kinds);
        TNodePath path;
        EXPECT_EQ(ParseTabPath(QString::fromLatin1(c.path), QString::fromLatin1(c.kinds), path), c.ok);
        // The line count is checked for accepted paths alone; the 0 in the rejected rows is a
        // filler.
        if (c.ok) {
            EXPECT_EQ(path.size(), c.lines);
        }
    }
    // Writing is the reverse of parsing. The empty caption still gets its line break, otherwise
    // the text would have one line for two numbers and could not be read back.
    const TNodePath path{{"db", 0}, {"", 36}};
    EXPECT_EQ(TabPathText(path), QStringLiteral("db\r\n\r\n"));
    EXPECT_EQ(TabPathKinds(path), QStringLiteral("0,36"));
}

TEST(ExplorerTabStorage, AliasHostAndLevelComeFromThePath)
{
    TTabItem host;
    host.Path = {{"localhost", 11}, {"db", 0}, {"", 36}};
    EXPECT_EQ(host.DBHost(), QStringLiteral("localhost"));
    EXPECT_EQ(host.DBAlias(), QStringLiteral("db"));
    // The level is not the length of the path: three entries that start at a host give 4, while
    // two that start at a database give 2.
    EXPECT_EQ(host.Level(), 4);
    // The alias belongs to the database entry, so with a host in front it is the second entry that
    // changes.
    host.SetDBAlias(QStringLiteral("other"));
    EXPECT_EQ(host.Path[1].Caption, QStringLiteral("other"));
    TTabItem plain;
    plain.Path = {{"db", 0}, {"", 36}};
    EXPECT_EQ(plain.DBHost(), QString());
    EXPECT_EQ(plain.Level(), 2);
    // This path has no host entry, so setting a host must leave the database caption in the first
    // place alone.
    plain.SetDBHost(QStringLiteral("x"));
    EXPECT_EQ(plain.Path[0].Caption, QStringLiteral("db"));
}

// Twelve tabs reach the keys Tab10 and Tab11, where text order and number order part; up to Tab9 a
// wrong sort would go unnoticed.
TEST_F(ExplorerTabsTest, TwelveTabsKeepTheirOrderOverTwoRestarts)
{
    TIFDatabase* db = AddDatabase("db");
    Restart();
    QStringList names;
    for (int i = 0; i < 12; ++i) {
        names << QStringLiteral("T%1").arg(i);
        ASSERT_NE(Tabs()->NewTab(DatabaseNode(db), names.last()), nullptr);
    }
    // The first restart reads what NewTab stored. The second reads the tabs after an explorer that
    // had itself loaded them, so a load that disturbed the order or the keys would show there.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        Restart();
        EXPECT_EQ(TabNames(), names);
        // The groups stand between Databases and the Window List.
        EXPECT_EQ(GroupCaptions(), QStringList({"Databases"}) + names + QStringList({"Window List"}));
        // The tab of a database that is not connected shows the node to connect.
        TcxTreeList* tree = Tabs()->Tabs().value(11)->TreeList();
        ASSERT_EQ(tree->Count(), 1);
        EXPECT_EQ(tree->Items(0)->Texts(0), QStringLiteral("db"));
        EXPECT_EQ(NodeKind(tree->Items(0)), nkDatabase);
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(Tabs()->TabsKey() + QStringLiteral("\\Tab11")));
    EXPECT_EQ(reg.ReadWideString(QStringLiteral("Name")), QStringLiteral("T11"));
    // Hosts show: the path starts at the host.
    EXPECT_EQ(reg.ReadWideString(QStringLiteral("PathImgIdx")), QStringLiteral("11,0"));
}

// Writes five tab keys directly and leaves Tab1 to Tab3 with number lists that do not match the
// two-line path. The tabs on both sides of them must still load.
TEST_F(ExplorerTabsTest, ABadKindListSkipsOnlyThatTab)
{
    AddDatabase("db");
    Restart();
    const QString key = Tabs()->TabsKey();
    // The key name is fetched while the explorer exists, and the explorer then goes before the
    // keys are written, so nothing it might store on its way out can overwrite them.
    Explorer.reset();
    {
        TRegistry reg;
        const char* kinds[] = {"0,36", "0", "0,36,2", "0,x", "0,36"};
        for (int i = 0; i < 5; ++i) {
            ASSERT_TRUE(reg.OpenKey(key + QStringLiteral("\\Tab%1").arg(i), true));
            reg.WriteString(QStringLiteral("PathStr"), QStringLiteral("db\r\n\r\n"));
            reg.WriteString(QStringLiteral("PathImgIdx"), QString::fromLatin1(kinds[i]));
            reg.WriteString(QStringLiteral("Name"), QStringLiteral("N%1").arg(i));
        }
        ASSERT_TRUE(reg.OpenKey(key + QStringLiteral("\\Tab4"), true));
        // A hidden tab is still loaded and listed; what the flag switches off is its group in the
        // navigation pane.
        reg.WriteBool(QStringLiteral("Hidden"), true);
    }
    Restart();
    EXPECT_EQ(TabNames(), QStringList({"N0", "N4"}));
    EXPECT_TRUE(Tabs()->Tabs().value(0)->Group()->Visible());
    // N4 is the second tab that loaded, so it sits at position 1 although its key is Tab4.
    EXPECT_FALSE(Tabs()->Tabs().value(1)->Group()->Visible());
    // A folder of a database that is not connected waits behind the placeholder.
    TcxTreeList* tree = Tabs()->Tabs().value(0)->TreeList();
    ASSERT_EQ(tree->Count(), 1);
    EXPECT_EQ(tree->Items(0)->Texts(0), QStringLiteral("Double click here to load objects"));
    EXPECT_EQ(NodePayload(tree->Items(0))->Kind, pkTabPlaceholder);
}

TEST_F(ExplorerTabsTest, ANewTabAsksForItsNameAndARenameSurvivesARestart)
{
    TIFDatabase* db = AddDatabase("db");
    Restart();
    AddTablesFolder(db, {"A", "B"});
    TcxTreeListNode* folder = DatabaseNode(db)->Items(0);
    // Cancelling the prompt leaves no trace.
    EXPECT_EQ(Tabs()->NewTab(folder), nullptr);
    // The suggested name is the node's caption followed by the database alias in parentheses.
    EXPECT_EQ(Prompts, QStringList({"Tables (db)"}));
    EXPECT_TRUE(Tabs()->Tabs().isEmpty());
    PromptAnswer = QStringLiteral("My tables");
    TTabItem* tab = Tabs()->NewTab(folder);
    ASSERT_NE(tab, nullptr);
    // A new tab becomes the active one, which is also what lets RenameActiveTab below act on it.
    EXPECT_EQ(Tabs()->NavBar()->ActiveGroup(), tab->Group());
    EXPECT_EQ(Tabs()->ActiveTree(), tab->TreeList());
    // The tab shows the children of its node. The Tables folder itself is left out unless the root
    // node option is on.
    EXPECT_EQ(Captions(tab->TreeList()), QStringList({"A", "B"}));
    PromptAnswer = QStringLiteral("Renamed");
    Tabs()->RenameActiveTab();
    EXPECT_EQ(tab->Group()->Caption(), QStringLiteral("Renamed"));
    Restart();
    EXPECT_EQ(TabNames(), QStringList({"Renamed"}));
}

TEST_F(ExplorerTabsTest, ATabFollowsItsBranchInTheMainTree)
{
    TIFDatabase* db = AddDatabase("db");
    Restart();
    TcxTreeListNode* folder = AddTablesFolder(db, {"A", "B"});
    // The two tabs overlap: one is rooted at the folder, the other at the database above it. One
    // change in the folder must therefore reach both, at different depths.
    TTabItem* tables = Tabs()->NewTab(folder, QStringLiteral("tables"));
    TTabItem* whole = Tabs()->NewTab(DatabaseNode(db), QStringLiteral("db"));
    ASSERT_TRUE(tables && whole);
    // Switching to a tab refills it from the main tree.
    Tabs()->NavBar()->SetActiveGroup(tables->Group());
    TcxTreeList* tree = tables->TreeList();
    // A tab node and its main-tree node find each other.
    TcxTreeListNode* b = tree->Items(1);
    EXPECT_EQ(Tabs()->GetMainTreeNode(b), folder->Items(1));
    bool isRoot = false;
    EXPECT_EQ(Tabs()->FindNodeInTab(folder->Items(1), tables, isRoot), b);
    // The folder is this tab's root and has no copy in it, so the result is null and isRoot tells
    // this apart from a node that does not belong to the tab.
    EXPECT_EQ(Tabs()->FindNodeInTab(folder, tables, isRoot), nullptr);
    EXPECT_TRUE(isRoot);
    ASSERT_EQ(Captions(whole->TreeList()), QStringList({"Tables"}));
    // The focus in a tab moves the main tree's, which the commands follow.
    tree->SetFocusedNode(b);
    EXPECT_EQ(Explorer->MainTree()->FocusedNode(), folder->Items(1));
    // A refilled folder: its tab and its copy in the other tab follow.
    AddExplorerNode(Explorer->MainTree(), folder, QStringLiteral("C"), nkTable, TExplorerObject::CreateForNode(db, nkTable, "C"));
    // Adding the node changed the main tree alone; this call is what carries the new child into
    // the tabs.
    Tabs()->RebuildNodeInViews(folder);
    EXPECT_EQ(Captions(tree), QStringList({"A", "B", "C"}));
    EXPECT_EQ(Captions(whole->TreeList(), whole->TreeList()->Items(0)), QStringList({"A", "B", "C"}));
    // The focus survives the rebuild. It is compared by text because the nodes may have been made
    // anew, so the earlier pointer b is not used again.
    EXPECT_EQ(tree->FocusedNode() ? tree->FocusedNode()->Texts(0) : QString(), QStringLiteral("B"));
    // A table going leaves both tabs; the folder going takes its tab along.
    Tabs()->MainNodeDeleting(folder->Items(0));
    EXPECT_EQ(Captions(whole->TreeList(), whole->TreeList()->Items(0)), QStringList({"B", "C"}));
    Tabs()->MainNodeDeleting(folder);
    EXPECT_EQ(TabNames(), QStringList({"db"}));
    // The removed tab was the active one, so the active tree falls back to the main tree.
    EXPECT_EQ(Tabs()->ActiveTree(), Explorer->MainTree());
    EXPECT_EQ(Captions(whole->TreeList()), QStringList());
    Restart();
    EXPECT_EQ(TabNames(), QStringList({"db"}));
}

// With "show the tab's root node" the tab shows its root above the branch, and the root's
// copy and the copies under it still find their main-tree nodes and follow them.
TEST_F(ExplorerTabsTest, ATabShowsItsRootNodeWhenTheOptionAsks)
{
    TIFDatabase* db = AddDatabase("db");
    Restart();
    TIBDBExplorerOptions* options = GetAppSettings()->GetDBExplorerOptions();
    // Set before NewTab, since the tab is filled when it is created.
    options->ShowExplTabRootNode = true;
    // The settings object is shared by the program, so the guard restores the option even when a
    // failed ASSERT leaves the test early.
    const auto restore = qScopeGuard([options] { options->ShowExplTabRootNode = false; });
    TcxTreeListNode* folder = AddTablesFolder(db, {"A", "B"});
    TTabItem* tab = Tabs()->NewTab(folder, QStringLiteral("tables"));
    ASSERT_NE(tab, nullptr);
    TcxTreeList* tree = tab->TreeList();
    ASSERT_EQ(Captions(tree), QStringList({"Tables"}));
    TcxTreeListNode* root = tree->Items(0);
    EXPECT_EQ(Captions(tree, root), QStringList({"A", "B"}));
    EXPECT_TRUE(root->Expanded());
    EXPECT_EQ(Tabs()->GetMainTreeNode(root), folder);
    EXPECT_EQ(Tabs()->GetMainTreeNode(root->Items(1)), folder->Items(1));
    bool isRoot = false;
    EXPECT_EQ(Tabs()->FindNodeInTab(folder->Items(1), tab, isRoot), root->Items(1));
    AddExplorerNode(Explorer->MainTree(), folder, QStringLiteral("C"), nkTable, TExplorerObject::CreateForNode(db, nkTable, "C"));
    Tabs()->RebuildNodeInViews(folder);
    // The root is read from the tree again after the rebuild instead of through the earlier
    // pointer. The count also shows that the rebuild did not add a second root.
    ASSERT_EQ(tree->Count(), 1);
    EXPECT_EQ(Captions(tree, tree->Items(0)), QStringList({"A", "B", "C"}));
    // Off again: the branch alone.
    options->ShowExplTabRootNode = false;
    // Activating the tab fills it again, now with the option off, and its nodes move up one level.
    // The mapping to the main tree must hold in both layouts.
    Tabs()->ActivateTab(tab);
    EXPECT_EQ(Captions(tree), QStringList({"A", "B", "C"}));
    EXPECT_EQ(Tabs()->GetMainTreeNode(tree->Items(2)), folder->Items(2));
}

// "Auto expand navigation pane" shows every group of a pane with more than two large.
TEST_F(ExplorerTabsTest, TheNavigationPaneExpandsWhenTheOptionAsks)
{
    TIFDatabase* db = AddDatabase("db");
    Restart();
    for (int i = 0; i < 4; ++i)
        ASSERT_NE(Tabs()->NewTab(DatabaseNode(db), QStringLiteral("T%1").arg(i)), nullptr);
    TIBDBExplorerOptions* options = GetAppSettings()->GetDBExplorerOptions();
    const bool before = options->AutoExpandNavigationPane;
    const auto restore = qScopeGuard([options, before] { options->AutoExpandNavigationPane = before; });
    for (bool expand : {false, true}) {
        SCOPED_TRACE(expand);
        options->AutoExpandNavigationPane = expand;
        // The limit of 2 is stored by SaveTabs and read back by Restart. With the option off it
        // returns as 2; with it on, the number of groups replaces it.
        Tabs()->NavBar()->SetMaxVisibleGroups(2);
        Tabs()->SaveTabs();
        Restart();
        TNavBar* pane = Tabs()->NavBar();
        // GroupCount includes hidden groups too, which is why GroupCaptions has to test for
        // visibility.
        EXPECT_EQ(pane->MaxVisibleGroups(), expand ? pane->GroupCount() : 2);
    }
}

TEST_F(ExplorerTabsTest, DeletingAndUnregisteringRemoveTabs)
{
    TIFDatabase* a = AddDatabase("a");
    TIFDatabase* b = AddDatabase("b");
    Restart();
    Tabs()->NewTab(DatabaseNode(a), QStringLiteral("ta"));
    TTabItem* tb = Tabs()->NewTab(DatabaseNode(b), QStringLiteral("tb"));
    // Each database gets one recent entry, so unregistering one of them can show that the other's
    // entry stays.
    Tabs()->Recent().AddRecentEntry(QStringLiteral("a"), QStringLiteral("T1"), 2, 10);
    Tabs()->Recent().AddRecentEntry(QStringLiteral("b"), QStringLiteral("T2"), 2, 10);
    // The command deletes the active tab once it has returned.
    ASSERT_EQ(Tabs()->ActiveTab(), tb);
    Tabs()->aDeleteTab->trigger();
    // Both tabs are still there right after the trigger, because the deletion waits for the event
    // loop. The command may have been started from the very tab that it removes.
    EXPECT_EQ(TabNames(), QStringList({"ta", "tb"}));
    QCoreApplication::processEvents();
    EXPECT_EQ(TabNames(), QStringList({"ta"}));
    EXPECT_EQ(Tabs()->NavBar()->ActiveGroup(), Tabs()->DatabasesGroup());
    // Unregistering takes the database's tabs and its recent entries along, matched by alias: "ta"
    // and "T1 [a]" go, "T2 [b]" stays.
    Explorer->UnregisterDatabase(a, false);
    EXPECT_EQ(TabNames(), QStringList());
    ASSERT_EQ(Tabs()->Recent().Entries().size(), 1);
    EXPECT_EQ(Tabs()->Recent().Entries()[0].Text, QStringLiteral("T2 [b]"));
}

// A recent entry is a caption, a space and the alias in brackets. The split looks for the last
// opening bracket and needs a closing one at the end, so "x [a]b]" gives the alias "a]b" and the
// caption "x". Text that does not fit is all caption, with an empty alias.
TEST(ExplorerRecent, EntriesSplitAtTheLastBracket)
{
    struct Case {
        const char* text;
        const char* alias;
        const char* caption;
    };
    const Case cases[] = {
        {"T1 [x] [DB]", "DB", "T1 [x]"},
        {"EMPLOYEE [employee]", "employee", "EMPLOYEE"},
        {"no brackets", "", "no brackets"},
        {"[DB]", "DB", ""},
        {" [DB]", "DB", ""},
        {"]", "", "]"},
        {"x [a]b]", "a]b", "x"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        QString alias, caption;
        SplitRecentEntry(QString::fromLatin1(c.text), alias, caption);
        EXPECT_EQ(alias, QString::fromLatin1(c.alias));
        EXPECT_EQ(caption, QString::fromLatin1(c.caption));
    }
}

TEST(ExplorerRecent, AHundredTimesTheCountIsKeptAndTheCountShown)
{
    TRecentList recent;
    // The arguments are the alias, the caption, an image number and the count to show. The list
    // keeps a hundred times that count, here 1000.
    recent.AddRecentEntry("db", "T", 2, 10);
    recent.AddRecentEntry("db", "U", 2, 10);
    // The same object again moves up; the same caption of another kind is another entry.
    recent.AddRecentEntry("db", "T", 2, 10);
    recent.AddRecentEntry("db", "T", 28, 10);
    ASSERT_EQ(recent.Entries().size(), 3);
    // Newest first. The second "T" with number 2 moved above "U" without growing the list, while
    // the one with 28 became an entry of its own, which makes three.
    EXPECT_EQ(recent.Entries()[0], (TRecentList::TEntry{"T [db]", 28}));
    EXPECT_EQ(recent.Entries()[1], (TRecentList::TEntry{"T [db]", 2}));
    // Odd numbers belong to "on" and even ones to "off". Of the 1100 additions O100 to O1099
    // remain, 500 for each alias, and the first three entries have dropped out.
    for (int i = 0; i < 1100; ++i)
        recent.AddRecentEntry(i % 2 ? "on" : "off", QStringLiteral("O%1").arg(i), 2, 10);
    EXPECT_EQ(recent.Entries().size(), 1000);
    EXPECT_EQ(recent.Entries()[0].Text, QStringLiteral("O1099 [on]"));
    // Shown: ten entries of usable databases; those of others met on the way go.
    const QList<TRecentList::TEntry> shown =
        recent.TakeShown(10, [](const QString& alias) { return alias == QLatin1String("on"); });
    ASSERT_EQ(shown.size(), 10);
    // Ten odd numbers counted down from 1099 end at 1081. The nine even ones between them, 1098 to
    // 1082, are removed on the way, while the shown entries stay in the list.
    EXPECT_EQ(shown[9].Text, QStringLiteral("O1081 [on]"));
    EXPECT_EQ(recent.Entries().size(), 1000 - 9);
    recent.ClearRecentForDatabase("on");
    // What is left are the "off" entries: 500 less the nine that TakeShown removed.
    EXPECT_EQ(recent.Entries().size(), 500 - 9);
    // An empty alias clears the entries of all databases.
    recent.ClearRecentForDatabase({});
    EXPECT_TRUE(recent.Entries().isEmpty());
}

TEST_F(ExplorerTabsTest, TheWindowListGroupsWindowsByAliasAndFollowsTheManager)
{
    TIFDatabase* a = AddDatabase("A");
    TIFDatabase* b = AddDatabase("B");
    Restart();
    MakeManager();
    // Opened out of order on purpose, so that w1 before w2 under A proves sorting and not the
    // order of opening.
    Open(a, QStringLiteral("w2"));
    Open(b, QStringLiteral("w3"));
    Open(nullptr, QStringLiteral("w0"));
    Open(a, QStringLiteral("w1"));
    Explorer->ActivateWindowList();
    EXPECT_EQ(Tabs()->NavBar()->ActiveGroup(), Tabs()->WindowListGroup());
    // The third fixed group, Projects, stays hidden after the window list.
    ASSERT_NE(Tabs()->ProjectsGroup(), nullptr);
    EXPECT_FALSE(Tabs()->ProjectsGroup()->Visible());
    EXPECT_GT(Tabs()->ProjectsGroup()->Index(), Tabs()->WindowListGroup()->Index());
    EXPECT_TRUE(Explorer->Tree().WindowListActive);
    TcxTreeList* tree = Tabs()->WindowList()->TreeList();
    EXPECT_EQ(Explorer->GetActiveTree(), tree);
    EXPECT_EQ(Captions(tree), QStringList({"A", "B", "Background Processes", "w0"}));
    EXPECT_EQ(Captions(tree, tree->Items(0)), QStringList({"w1", "w2"}));
    EXPECT_EQ(Captions(tree, tree->Items(1)), QStringList({"w3"}));
    EXPECT_TRUE(tree->Items(0)->Expanded());
    EXPECT_EQ(tree->Items(0)->ImageIndex(), 0);
    EXPECT_EQ(tree->Items(2)->ImageIndex(), 1);
    // A double click on a window's node brings it to the front.
    ASSERT_NE(Manager->ActiveWindow(), nullptr);
    // w1 was opened last and is therefore in front, so the double click on w2 has a visible
    // effect.
    EXPECT_EQ(Manager->ActiveWindow()->windowTitle(), QStringLiteral("w1"));
    TcxTreeListNode* w2 = tree->Items(0)->Items(1);
    // The click goes to a position in the viewport, so the node must be scrolled into view for its
    // rectangle to be usable.
    tree->scrollToItem(w2);
    QTest::mouseDClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(w2).center());
    EXPECT_EQ(Manager->ActiveWindow()->windowTitle(), QStringLiteral("w2"));
    // A window opened while the list shows comes in with the manager's notice.
    TListedChild* late = Open(b, QStringLiteral("w4"));
    QCoreApplication::processEvents();
    EXPECT_EQ(Captions(tree, tree->Items(1)), QStringList({"w3", "w4"}));
    late->close();
    // The closed window is deleted first and the remaining events are processed after that, so the
    // list is checked once the window is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
    EXPECT_EQ(Captions(tree, tree->Items(1)), QStringList({"w3"}));
    // Back in the Databases group the commands see the main tree again.
    Tabs()->NavBar()->SetActiveGroup(Tabs()->DatabasesGroup());
    EXPECT_FALSE(Explorer->Tree().WindowListActive);
    EXPECT_EQ(Explorer->GetActiveTree(), Explorer->MainTree());
}

TEST_F(ExplorerTabsTest, OpenedObjectsEnterTheRecentListOnceAndOnlyConnectedOnesShow)
{
    TIFDatabase* a = AddDatabase("A");
    Restart();
    MakeManager();
    TListedChild* table = Open(a, QStringLiteral("Table"));
    // Kind and object name are set after Open but before any events run, so they are in place when
    // the queued notice is handled.
    table->Kind = nkTable;
    table->SetObjectName(QStringLiteral("ORDERS"));
    Open(a, QStringLiteral("No object"));
    TListedChild* other = Open(nullptr, QStringLiteral("No database"));
    other->Kind = nkTable;
    other->SetObjectName(QStringLiteral("X"));
    // The manager's notices bring the windows in; each window counts once.
    QCoreApplication::processEvents();
    ASSERT_EQ(Tabs()->Recent().Entries().size(), 1);
    // The entry stores the image index that belongs to the kind, not the kind itself.
    EXPECT_EQ(Tabs()->Recent().Entries()[0], (TRecentList::TEntry{"ORDERS [A]", GetObjectImageIndex(nkTable)}));
    Tabs()->Recent().AddRecentEntry(QStringLiteral("gone"), QStringLiteral("T"), 2, 10);
    // Recording again must not bring ORDERS back: its window has been counted, so the entry added
    // by hand stays on top.
    Tabs()->RecordOpenWindows();
    EXPECT_EQ(Tabs()->Recent().Entries()[0].Text, QStringLiteral("T [gone]"));
    // Neither database is connected (one is not even registered): the drop-down stays shut
    // and forgets them.
    EXPECT_FALSE(Tabs()->FillRecentMenu());
    EXPECT_TRUE(Tabs()->RecentMenu()->actions().isEmpty());
    EXPECT_TRUE(Tabs()->Recent().Entries().isEmpty());
    EXPECT_FALSE(Tabs()->OpenRecent(QStringLiteral("T [gone]"), 2));
}

TEST_F(ExplorerTabsTest, ANewAliasOrHostIsFollowedByTheNodeAndTheTabsWithExpansionKept)
{
    struct TCase {
        const char* Name;
        const char* Alias;
        const char* Host;
        bool Neighbour;
        // The captions expected at the top of the main tree after the change. With a neighbour the
        // old host db1 keeps its node; without one it disappears.
        QStringList Tops;
    };
    const TCase cases[] = {
        {"alias with a hash", "a#b", "db1", true, {"db1"}},
        {"alias with a backslash", "a\\b", "db1", false, {"db1"}},
        {"new host beside a neighbour", "emp", "db9", true, {"db1", "db9"}},
        {"new host, old one left empty", "a#b", "db9", false, {"db9"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // The explorer goes before the repository is cleared, because its nodes refer to the
        // databases.
        Explorer.reset();
        Repository->GetDatabases()->Clear();
        TIFDatabase* db = AddDatabase("emp", "db1");
        if (c.Neighbour)
            AddDatabase("other", "db1");
        Restart();
        // Tabs from the previous case come back from the registry and are removed first. DeleteTab
        // changes the list, so the loop runs over a copy.
        for (TTabItem* tab : QList<TTabItem*>(Tabs()->Tabs()))
            Tabs()->DeleteTab(tab);
        TcxTreeListNode* folder = AddTablesFolder(db, {"T1", "T2"});
        DatabaseNode(db)->SetExpanded(true);
        folder->SetExpanded(true);
        ASSERT_NE(Tabs()->NewTab(DatabaseNode(db), QStringLiteral("whole")), nullptr);
        ASSERT_NE(Tabs()->NewTab(folder, QStringLiteral("tables")), nullptr);

        db->SetAlias(c.Alias);
        db->SetHost(c.Host);
        // The database already carries its new alias and host at this point, so the old host and
        // the old alias, in that order, are passed to find the node and tabs still filed under
        // them.
        Explorer->UpdateAfterRegistrationChange(db, QStringLiteral("db1"), QStringLiteral("emp"));

        TcxTreeListNode* node = DatabaseNode(db);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->Texts(0), QString::fromUtf8(c.Alias));
        EXPECT_EQ(NodePayload(node)->Name, QString::fromUtf8(c.Alias));
        ASSERT_NE(node->Parent(), nullptr);
        EXPECT_EQ(node->Parent()->Texts(0), QString::fromUtf8(c.Host));
        EXPECT_EQ(Captions(Explorer->MainTree()), c.Tops);
        EXPECT_TRUE(node->Expanded());
        // The Tables folder has moved along with the database's node, not been lost or doubled,
        // and it is still expanded.
        ASSERT_EQ(node->Count(), 1);
        EXPECT_TRUE(node->Items(0)->Expanded());
        // Both tabs are bound to the new alias and show their branch, also after a restart.
        for (int round = 0; round < 2; ++round) {
            SCOPED_TRACE(round);
            ASSERT_EQ(TabNames(), QStringList({"whole", "tables"}));
            for (TTabItem* tab : Tabs()->Tabs()) {
                EXPECT_EQ(tab->DBAlias(), QString::fromUtf8(c.Alias));
                EXPECT_EQ(tab->DBHost(), QString::fromUtf8(c.Host));
            }
            // The branch is compared before the restart only: its nodes were made by hand, and a
            // new explorer over an unconnected database does not have them.
            if (round == 0) {
                EXPECT_EQ(Captions(Tabs()->Tabs()[1]->TreeList()), QStringList({"T1", "T2"}));
                Restart();
            }
        }
    }
}

TEST_F(ExplorerTabsTest, AHostsNewNameCarriesItsNodeDatabasesAndTabsAlong)
{
    TIFHost* host = Repository->AddHost();
    host->SetName("db1");
    TIFDatabase* emp = AddDatabase("emp", "db1");
    TIFDatabase* other = AddDatabase("other on db1", "db1");
    AddDatabase("elsewhere", "db2");
    Restart();
    TcxTreeListNode* hostNode = Explorer->FindHostNode(host);
    ASSERT_NE(hostNode, nullptr);
    TcxTreeListNode* folder = AddTablesFolder(emp, {"T1"});
    DatabaseNode(emp)->SetExpanded(true);
    folder->SetExpanded(true);
    ASSERT_NE(Tabs()->NewTab(hostNode, QStringLiteral("host")), nullptr);
    ASSERT_NE(Tabs()->NewTab(folder, QStringLiteral("tables")), nullptr);
    // The registrations as they were before the rename. The callback below returns false for a
    // database that is not listed, such as "elsewhere", which marks it as unchanged.
    QHash<TManagerDatabase*, QPair<QString, QString>> before{
        {emp, {"emp", "db1"}}, {other, {"other on db1", "db1"}}};
    // Captures the map by reference, so the second rename can refill the map and use the same
    // callback.
    const auto oldRegistration = [&before](TManagerDatabase* database, QString& alias, QString& hostText) {
        if (!before.contains(database))
            return false;
        alias = before[database].first;
        hostText = before[database].second;
        return true;
    };
    // What the host dialog leaves: the host and its databases renamed.
    const auto rename = [&](const char* name, const char* otherAlias) {
        host->SetName(name);
        emp->SetHost(name);
        other->SetHost(name);
        other->SetAlias(otherAlias);
    };
    rename("db7", "other on db7");
    Explorer->FollowHostRename(host, hostNode, QStringLiteral("db1"), oldRegistration);
    // No other node shows db7, so the host's node is renamed in place: it is the same node, still
    // ahead of db2.
    EXPECT_EQ(Explorer->FindHostNode(host), hostNode);
    EXPECT_EQ(Captions(Explorer->MainTree()), QStringList({"db7", "db2"}));
    EXPECT_EQ(Captions(Explorer->MainTree(), hostNode), QStringList({"emp", "other on db7"}));
    EXPECT_TRUE(DatabaseNode(emp)->Expanded());
    EXPECT_TRUE(folder->Expanded());
    EXPECT_EQ(Tabs()->Tabs()[0]->DBHost(), QStringLiteral("db7"));
    EXPECT_EQ(Tabs()->Tabs()[1]->DBHost(), QStringLiteral("db7"));
    EXPECT_EQ(Captions(Tabs()->Tabs()[0]->TreeList()), QStringList({"emp", "other on db7"}));
    EXPECT_EQ(Captions(Tabs()->Tabs()[1]->TreeList()), QStringList({"T1"}));

    // A name another node shows already: the databases join that node.
    before = {{emp, {"emp", "db7"}}, {other, {"other on db7", "db7"}}};
    rename("db2", "other on db2");
    Explorer->FollowHostRename(host, hostNode, QStringLiteral("db7"), oldRegistration);
    ASSERT_EQ(Captions(Explorer->MainTree()), QStringList({"db2"}));
    // The databases of db7 are sorted in among those already under db2, and the db7 node is gone.
    // The test therefore reaches the host through the tree from here on and not through hostNode.
    EXPECT_EQ(Captions(Explorer->MainTree(), Explorer->MainTree()->Items(0)),
              QStringList({"elsewhere", "emp", "other on db2"}));
    EXPECT_TRUE(DatabaseNode(emp)->Expanded());
    EXPECT_EQ(Tabs()->Tabs()[0]->DBHost(), QStringLiteral("db2"));
    EXPECT_EQ(Captions(Tabs()->Tabs()[1]->TreeList()), QStringList({"T1"}));
}

} // namespace
