/*
 * Opens database-bound windows through ShowDBDependWindow and checks how they pick a database,
 * connect to it, lay themselves out and run their actions. The fixture supplies three fake
 * databases, and hooks through which the windows find the registered and the current one. Tests
 * that hold a connect back swap DatabaseConnector for a lambda on the worker thread, while the
 * test thread waits in ConnectDatabaseInWorker and still handles timers and input. Hooks and
 * connectors are globals holding references to test locals, so each is cleared before those locals
 * go, and workers must have finished by then too.
 */
#include "shell/BaseDBDependF.h"

#include "metamodel/core/MetaDatabases.h"
#include "platform/Quit.h"
#include "platform/Registry.h"
#include "shell/dialogs/WaitingFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/FormStorage.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "widgets/core/Splitter.h"
#include "tests/shell/helpers/DBDependWindow.h"
#include "tests/shell/helpers/TempRegistry.h"
#include "tests/support/Eventually.h"
#include "tests/support/FakeServerKind.h"
#include "widgets/core/Actions.h"
#include "widgets/core/ChildHost.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/pages/PageControl.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QMdiArea>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// A registered database whose connecting takes a moment and may fail.
class TSlowDatabase : public TManagerDatabase {
public:
    // DoConnect reads this after its sleep, so set it before the connect starts.
    bool Fails = false;
    // Independent of Fails: it marks a database as failed without any connect being tried.
    bool Error = false;
    bool DoConnect() override
    {
        // The delay keeps the connect from ending at once, so a caller really has to wait for it.
        QThread::msleep(30);
        if (Fails)
            throw Exception(QStringLiteral("cannot attach"));
        // Returning normally is the success path; failure is reported by the exception above, not
        // by false.
        return true;
    }
    bool HasConnectionError() const override { return Error; }
};

using TTestDBWindow = test::TCountingDBWindow;

// A database-bound window (no tool) with three pages, the second hidden.
class TPagedWindow : public TfmBaseDBDepend {
public:
    // Page 1 is hidden, so the visible pages are 0 (tsFields) and 2 (tsDDL); the page tests count
    // on these indexes.
    explicit TPagedWindow(QWidget* parent = nullptr) : TfmBaseDBDepend(parent)
    {
        Pages = new TPageControl(ClientPanel(), QStringLiteral("pcMain"));
        for (const QString& name : {QStringLiteral("tsFields"), QStringLiteral("tsHidden"), QStringLiteral("tsDDL")})
            new TTabSheet(Pages, name, name);
        Pages->Page(1)->SetTabVisible(false);
    }
    TBarManager* GetToolbars() const override { return nullptr; }
    // The compile test lists this same kind in SQLHelpKinds, which is what makes SQL help visible
    // for this window.
    int32_t GetObjectKind() const override { return 4; }
    TPageControl* GetPageControl() const override { return Pages; }
    int GetStartPageIndex() const override { return StartPage; }
    // The counter goes up before the result is returned, so a test can tell a failed compile from
    // one that did not run.
    bool Compile() override { return ++Compiles, CompileResult; }
    bool CanCompile() const override { return Compilable; }
    // Counts refreshes made as a project; a refresh on an ordinary database must leave it
    // unchanged.
    void BeforeProjectRefresh() override { ++ProjectRefreshes; }
    int ProjectRefreshes = 0;
    // Brings the enabled and visible states up to date at once; call it after changing Compilable
    // or the save state.
    void UpdateActions() { ObjectActions()->UpdateActions(); }

    TPageControl* Pages;
    // -1 names no start page, which leaves the choice to the stored page.
    int StartPage = -1;
    int Compiles = 0;
    bool CompileResult = false;
    bool Compilable = true;
};

// A tool that opens outside the child host. Its kind 1 has no creator in the fixture, so the test
// using it registers one.
class TStandaloneTool : public TfmBaseDBDependTool {
public:
    using TfmBaseDBDependTool::TfmBaseDBDependTool;
    TBarManager* GetToolbars() const override { return nullptr; }
    int32_t GetObjectKind() const override { return 1; }
    bool IsStandaloneTool() const override { return true; }
};

// The connect in the worker waits until release is set.
void HoldConnectUntil(std::atomic<bool>& release)
{
    // The lambda keeps a reference to release and polls it on the worker thread. The caller's flag
    // must therefore outlive the worker: set it, wait until RunningWorkers() is 0, and clear
    // DatabaseConnector before the flag goes out of scope.
    DatabaseConnector = [&release](TMetaDatabase* db) {
        while (!release)
            QThread::msleep(5);
        // The real connect still runs after a cancelled wait, which is how a late attachment comes
        // about.
        return db->Connect();
    };
}

// Holds three databases and the host they are shown in. The windows refer to the databases by
// pointer, so TearDown gets rid of the windows before the members are destroyed.
class DBDependWindows : public test::TempRegistryTest {
protected:
    void SetUp() override
    {
        // The base goes first here and last in TearDown, so the settings are created and freed
        // inside its lifetime.
        test::TempRegistryTest::SetUp();
        CreateAppSettings();
        Main = std::make_unique<QWidget>();
        Host = new TChildHost(Main.get(), new QMdiArea(Main.get()));
        Manager = new TWindowsManager(Main.get(), Host);
        for (auto* db : {&A, &B, &C}) {
            // The backslash in the first alias is deliberate: it would split a registry path if it
            // were stored as it is.
            db->SetAlias(db == &A ? "alpha\\x" : db == &B ? "beta" : "gamma");
            Databases.append(db);
        }
        // A alone starts connected, so a window opens on it without a question, while B and C need
        // a connect.
        A.SetConnected(true);
        // These lambdas capture the fixture, so TearDown empties the hooks before it is destroyed.
        ChildWindowHooks().RegisteredDatabases = [this] { return Databases; };
        ChildWindowHooks().GetCurrentDatabase = [this] { return Current; };
        ChildWindowHooks().SetCurrentDatabase = [this](TMetaDatabase* db) { Current = db; };
        // Kind 3 yields TTestDBWindow, which is what makes the static_casts on
        // ShowDBDependWindow(3, ...) valid.
        RegisterFormCreator(DatabaseWindowCreatorName(3), [](QObject*) -> QObject* {
            return CreateForm<TTestDBWindow>();
        });
    }
    void TearDown() override
    {
        UnregisterFormCreator(DatabaseWindowCreatorName(3));
        // Windows are closed while their manager and host still exist; the manager goes next and
        // the main widget after it.
        Manager->CloseAllExcept(false, nullptr);
        QCoreApplication::processEvents();
        delete Manager;
        Main.reset();
        // processEvents does not carry out deferred deletes when no event loop is running, so they
        // are sent explicitly; otherwise closed windows could outlive the databases.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ChildWindowHooks() = {};
        FreeAppSettings();
        test::TempRegistryTest::TearDown();
    }

    // Declared before the databases, so it is built before them and destroyed after them.
    test::TFakeServerKindScope Kind;
    TSlowDatabase A, B, C;
    QList<TMetaDatabase*> Databases;
    TMetaDatabase* Current = nullptr;
    std::unique_ptr<QWidget> Main;
    TChildHost* Host = nullptr;
    TWindowsManager* Manager = nullptr;
};

TEST_F(DBDependWindows, SwitchingToAnInactiveDatabaseAsksAndConnects)
{
    auto* w = static_cast<TTestDBWindow*>(ShowDBDependWindow(3, 0, &A));
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetDatabase(), &A);
    int asked = 0;
    // The comma expression counts the question and then answers no.
    w->OnAskConnect = [&asked](TMetaDatabase*) { return ++asked, false; };
    // Declining leaves SetDatabase through a quiet exception, before the window or B has changed.
    EXPECT_THROW(w->SetDatabase(&B), EQuietException);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w->GetDatabase(), &A);
    EXPECT_FALSE(B.GetConnected());

    w->OnAskConnect = [](TMetaDatabase*) { return true; };
    // Marks the window as loaded; the single activation expected below depends on it.
    w->SetSaveState(true);
    w->FillDatabaseCombo();
    // Entries carry their database as a QObject pointer, so the search value must be wrapped in
    // the same type to match.
    const int index = w->DatabaseCombo()->findData(QVariant::fromValue<QObject*>(&B));
    ASSERT_GE(index, 0);
    // The signal is emitted by hand because Qt sends activated for user choices, not for a change
    // of index made in code.
    emit w->DatabaseCombo()->activated(index);
    EXPECT_TRUE(B.GetConnected());
    EXPECT_EQ(w->GetDatabase(), &B);
    EXPECT_EQ(Current, &B);
    EXPECT_EQ(w->Activated, 1); // a loaded window refreshes

    // A failing connection keeps the window where it was, the combo box too.
    C.Fails = true;
    const int cIndex = w->DatabaseCombo()->findData(QVariant::fromValue<QObject*>(&C));
    ASSERT_GE(cIndex, 0);
    int boxes = 0;
    // The hook runs as the message box is being shown. Closing is put off with a zero timer so
    // that the box's own loop does it, and the form as context drops the timer if the form goes
    // first.
    MessageFormShowHook = [&boxes](QWidget* form) {
        ++boxes;
        QTimer::singleShot(0, form, [form] { form->close(); });
    };
    emit w->DatabaseCombo()->activated(cIndex);
    // Cleared here because the hook refers to the local counter.
    MessageFormShowHook = nullptr;
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(w->GetDatabase(), &B);
    EXPECT_EQ(w->DatabaseCombo()->currentData().value<QObject*>(), &B);
}

TEST_F(DBDependWindows, ListingFollowsShowConnectedDBs)
{
    auto* w = static_cast<TTestDBWindow*>(ShowDBDependWindow(3, 0, &A));
    ASSERT_NE(w, nullptr);
    // An error mark alone takes C out of the list, which leaves A and B.
    C.Error = true;
    w->FillDatabaseCombo();
    EXPECT_EQ(w->DatabaseCombo()->count(), 2);
    EXPECT_EQ(w->DatabaseCombo()->itemText(0), "alpha\\x []");
    GetAppSettings()->GetTools()->ShowConnectedDBs = true;
    w->FillDatabaseCombo();
    // B is not connected, so the filter leaves just A.
    EXPECT_EQ(w->DatabaseCombo()->count(), 1);
}

TEST_F(DBDependWindows, ReuseRestoresAMinimizedWindowAndPlacementsArePerDatabase)
{
    // Connected up front so that the second window opens without asking.
    B.SetConnected(true);
    auto* a = static_cast<TTestDBWindow*>(ShowDBDependWindow(3, 0, &A));
    auto* b = static_cast<TTestDBWindow*>(ShowDBDependWindow(3, 0, &B));
    ASSERT_NE(a, b);
    a->SetWindowStateValue(wsMinimized);
    // The same kind, second argument and database give back the existing window, and asking for it
    // also ends its minimized state. Changing the second argument to 1 below gives a different
    // window.
    EXPECT_EQ(ShowDBDependWindow(3, 0, &A), a);
    EXPECT_EQ(a->WindowStateValue(), wsNormal);
    EXPECT_NE(ShowDBDependWindow(3, 1, &A), a);
    const QString sub = GetServerKind()->GetToolSubKey(3);
    ASSERT_FALSE(sub.isEmpty());
    // The alias's backslash is stored as #5C, its character code, so alpha\x stays one key level
    // instead of becoming two.
    EXPECT_EQ(a->GetStorageSection(0), "alpha#5Cx\\" + sub);
    EXPECT_EQ(b->GetStorageSection(0), "beta\\" + sub);
    // No creator is registered for kind 7, so opening it throws.
    EXPECT_THROW(ShowDBDependWindow(7, 0, &A), EDBDependWindow);

    // IsActive is written from this flag at the time of saving: b saves while it is set and gets
    // true, a saves after it is cleared and gets false.
    Manager->ClosingForDesktop = true;
    b->SaveLayout();
    Manager->ClosingForDesktop = false;
    a->SaveLayout();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(GetServerKind()->GetDBFormsKey() + "\\beta\\" + sub, false));
    EXPECT_TRUE(reg.ReadBool("IsActive"));
    ASSERT_TRUE(reg.OpenKey(GetServerKind()->GetDBFormsKey() + "\\alpha#5Cx\\" + sub, false));
    EXPECT_FALSE(reg.ReadBool("IsActive"));
}

TEST_F(DBDependWindows, CancelledConnectDetachesTheLateAttachment)
{
    std::atomic<bool> release{false};
    HoldConnectUntil(release);
    // The waiting frame covers the window's client panel and keeps other input away;
    // Cancel ends the wait at once.
    auto* w = static_cast<TTestDBWindow*>(ShowDBDependWindow(3, 0, &A));
    ASSERT_NE(w, nullptr);
    bool sawFrame = false;
    // Set up before the blocking call and fired from inside its wait, while the worker is still
    // held in the connector.
    QTimer::singleShot(50, [&] {
        auto* frame = w->ClientPanel()->findChild<TWaitingFrame*>();
        sawFrame = frame && !frame->isHidden() && !frame->CancelButton()->isHidden();
        QTest::keyClick(w->DatabaseCombo(), Qt::Key_Down); // dropped while waiting
        if (frame)
            frame->CancelButton()->click();
    });
    // Taken before the wait: an accepted Down key would move the combo box and show up as a
    // different index.
    const int before = w->DatabaseCombo()->currentIndex();
    // Returns false while the worker still sits in the connector, since release is not yet set.
    EXPECT_FALSE(ConnectDatabaseInWorker(&B, nullptr, w->ClientPanel()));
    EXPECT_TRUE(sawFrame);
    EXPECT_EQ(w->DatabaseCombo()->currentIndex(), before);
    EXPECT_EQ(w->ClientPanel()->findChild<TWaitingFrame*>(), nullptr);
    // Once the left-behind connect has ended, its attachment is gone.
    release = true;
    // Both conditions are needed. B is also unconnected before the held connect goes on, so
    // checking the connection alone could pass too early.
    EXPECT_TRUE(test::Eventually([&] { return RunningWorkers() == 0 && !B.GetConnected(); }, 60000));
    DatabaseConnector = nullptr;
}

} // namespace

TEST_F(DBDependWindows, NavigationBarWidthAndVisibilityAreStoredPerKind)
{
    auto* w = static_cast<TTestDBWindow*>(ShowDBDependWindow(3, 0, &A));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->NavBarSplitter()->IsOpened());
    EXPECT_EQ(w->DatabaseCombo()->parentWidget()->objectName(), QStringLiteral("paDatabases"));
    // The width is set while the bar is open and then the bar is closed, so the stored values must
    // show 250 together with not visible.
    w->NavBarSplitter()->SetOpenSize(250);
    w->NavBarSplitter()->CloseSplitter();
    // The key is built from the window kind alone, with no database in it, so another window of
    // the kind shares the setting.
    const QString key = Kind.Kind.GetToolKey(3) + QStringLiteral("\\NavBarSize");
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(key, false));
        EXPECT_EQ(registry.ReadInteger(QStringLiteral("Width")), 250);
        EXPECT_FALSE(registry.ReadBool(QStringLiteral("Visible")));
    }
    // Made without ShowDBDependWindow, so the test restores its layout itself and deletes it at
    // the end.
    auto* other = CreateForm<TTestDBWindow>();
    other->RestoreLayout();
    EXPECT_FALSE(other->NavBarSplitter()->IsOpened());
    // A closed bar still remembers its width, which is what reopening it returns to.
    EXPECT_EQ(other->SavedNavBarWidth(), 250);
    other->NavBarSplitter()->OpenSplitter();
    EXPECT_EQ(other->NavBarSplitter()->OpenSize(), 250);
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(key, false));
        // Opening the splitter writes the state at once; no SaveLayout is called in between.
        EXPECT_TRUE(registry.ReadBool(QStringLiteral("Visible")));
    }
    delete other;
}

TEST_F(DBDependWindows, DatabasesDropDownGroupsByHostAndSwitches)
{
    A.SetHost("srv1");
    B.SetHost("srv1");
    C.SetHost("srv2");
    // The long name is there to be left out: gamma is expected without brackets, while the others
    // show empty ones.
    C.SetName(QByteArray(120, 'n'));
    auto* w = static_cast<TTestDBWindow*>(ShowDBDependWindow(3, 0, &A));
    ASSERT_NE(w, nullptr);
    GetAppSettings()->GetDBExplorer()->ShowHosts = true;
    w->FillDatabaseListMenu();
    QStringList layout;
    // With hosts shown, each top-level action is a host and must have a submenu holding its
    // databases.
    for (QAction* hostAction : w->DatabaseListMenu()->actions()) {
        ASSERT_TRUE(hostAction->menu());
        QStringList names;
        for (QAction* a : hostAction->menu()->actions())
            names << a->text();
        layout << hostAction->text() + ": " + names.join(", ");
    }
    EXPECT_EQ(layout, (QStringList{"srv1: alpha\\x [], beta []", "srv2: gamma"}));

    GetAppSettings()->GetDBExplorer()->ShowHosts = false;
    GetAppSettings()->GetTools()->ShowConnectedDBs = true;
    // Without hosts the menu is flat, and the connected filter leaves A as its one entry.
    w->FillDatabaseListMenu();
    ASSERT_EQ(w->DatabaseListMenu()->actions().size(), 1);
    EXPECT_EQ(w->DatabaseListMenu()->actions()[0]->data().value<QObject*>(), &A);
    GetAppSettings()->GetTools()->ShowConnectedDBs = false;

    // Picking an inactive database asks; declining keeps the window where it was.
    w->FillDatabaseListMenu();
    // Entry 1 is beta, following the registration order. value() gives null for a missing index,
    // so the check below fails cleanly instead of reading past the list.
    QAction* beta = w->DatabaseListMenu()->actions().value(1);
    ASSERT_TRUE(beta);
    w->OnAskConnect = [](TMetaDatabase*) { return false; };
    w->SelectDatabaseItem(beta);
    EXPECT_EQ(w->GetDatabase(), &A);
    // OnAskConnect still answers no, so the switch that follows succeeds because a connected
    // database needs no question.
    B.SetConnected(true);
    w->SelectDatabaseItem(beta);
    EXPECT_EQ(w->GetDatabase(), &B);
    EXPECT_EQ(Current, &B);
}

TEST_F(DBDependWindows, CompilePrintAndSQLHelpFollowTheWindowAndReachTheirHooks)
{
    Kind.Kind.SQLHelpKinds = {4};
    auto* w = CreateForm<TPagedWindow>();
    // The window was not opened through the manager, so the test owns it.
    std::unique_ptr<TPagedWindow> owner(w);
    w->SetDatabase(&A);
    QList<TfmBaseDBDepend*> printed, helped;
    DBDependWindowHooks().Print = [&](TfmBaseDBDepend* window) { printed << window; };
    DBDependWindowHooks().ShowSQLHelp = [&](TfmBaseDBDepend* window) { helped << window; };
    struct State {
        bool Loaded, Compilable;
        // For {false, true} this is "011 011": print is off because nothing is loaded, compile is
        // on, SQL help is visible, and the three navigation items match. Loading turns the print
        // digits to 1; losing Compilable turns the compile digits to 0.
        QString Expected; // enabled print, compile; visible SQL help; shown items
    };
    const State states[] = {
        {false, true, "011 011"},
        {true, true, "111 111"},
        {true, false, "101 101"},
    };
    auto item = [&](const char* name) { return w->NavBar()->findChild<TNavBarItem*>(name); };
    for (const State& st : states) {
        w->SetSaveState(st.Loaded);
        w->Compilable = st.Compilable;
        w->UpdateActions();
        QString got;
        for (TAction* a : {w->PrintAction(), w->CompileAction()})
            got += a->isEnabled() ? '1' : '0';
        got += w->SQLHelpAction()->isVisible() ? "1 " : "0 ";
        for (const char* name : {"nbiPrint", "nbiCompile", "nbiSQLHelp"}) {
            TNavBarItem* i = item(name);
            // A missing item counts as hidden instead of crashing the test.
            got += i && i->Visible() ? '1' : '0';
        }
        EXPECT_EQ(got, st.Expected) << "loaded " << st.Loaded << " compilable " << st.Compilable;
    }
    w->CompileAction()->trigger(); // disabled: nothing runs
    EXPECT_EQ(w->Compiles, 0);
    w->Compilable = true;
    w->UpdateActions();
    w->CompileAction()->trigger();
    EXPECT_EQ(w->Compiles, 1);
    // The result comes from CompileResult, still false here; the next trigger, with it set to
    // true, must replace it.
    EXPECT_FALSE(w->LastCompileResult());
    w->CompileResult = true;
    w->CompileAction()->trigger();
    EXPECT_TRUE(w->LastCompileResult());
    w->PrintAction()->trigger();
    w->SQLHelpAction()->trigger();
    EXPECT_EQ(printed, QList<TfmBaseDBDepend*>{w});
    EXPECT_EQ(helped, QList<TfmBaseDBDepend*>{w});

    // A project's Compile saves its changes; a tool window neither prints nor helps itself.
    B.SetConnected(true);
    // Listing B as a project changes what the same window does once it moves there. B is connected
    // first so that the move asks nothing.
    Kind.Kind.Projects = {&B};
    w->SetDatabase(&B);
    EXPECT_EQ(w->CompileAction()->Caption(), "Save changes");
    w->FillDatabaseCombo(); // a project lists no databases, and refreshes as one
    EXPECT_EQ(w->DatabaseCombo()->count(), 0);
    w->Refresh();
    EXPECT_EQ(w->ProjectRefreshes, 1);
    w->SetDatabase(&A);
    EXPECT_EQ(w->CompileAction()->Caption(), "Compile");
    w->Refresh();
    // Still 1: back on an ordinary database, Refresh does not take the project path.
    EXPECT_EQ(w->ProjectRefreshes, 1);
    w->FillDatabaseCombo();
    EXPECT_EQ(w->DatabaseCombo()->count(), 3);
    auto* tool = static_cast<TTestDBWindow*>(ShowDBDependWindow(3, 0, &A));
    ASSERT_NE(tool, nullptr);
    EXPECT_FALSE(tool->SQLHelpAction()->isVisible());
    // Called directly, past the actions, to show that the methods themselves do not reach the
    // hooks for a tool; both lists stay at one entry.
    tool->Print();
    tool->ShowSQLHelp();
    EXPECT_EQ(printed.size(), 1);
    EXPECT_EQ(helped.size(), 1);
    // The hooks refer to the local lists, so they are cleared before the test returns.
    DBDependWindowHooks() = {};
}

TEST_F(DBDependWindows, TheActivePageIsStoredPerDatabaseAndRestored)
{
    // Opens a loaded window on the database without restoring its layout, so each test step
    // decides when RestoreLayout runs.
    auto open = [&](TMetaDatabase* db) {
        auto* w = CreateForm<TPagedWindow>();
        w->SetSaveState(true);
        w->SetDatabase(db);
        return std::unique_ptr<TPagedWindow>(w);
    };
    B.SetConnected(true);
    {
        // Stores page 2 (tsDDL) for A and page 0 (tsFields) for B; both windows are gone before
        // the cases read the values back.
        auto w = open(&A);
        w->Pages->SetActivePage(w->Pages->Page(2));
        w->SaveLayout();
        auto other = open(&B);
        other->Pages->SetActivePage(other->Pages->Page(0));
        other->SaveLayout();
    }
    struct Case {
        TMetaDatabase* Database;
        int StartPage;
        bool Loaded;
        bool HideStored;
        QString Expected;
    };
    const Case cases[] = {
        {&A, -1, true, false, "tsDDL"},     // the stored page
        {&B, -1, true, false, "tsFields"},  // another database keeps its own
        {&A, 1, true, false, "tsDDL"},      // a hidden start page is passed over
        {&A, 0, true, false, "tsFields"},   // a start page wins
        {&A, -1, false, false, "tsFields"}, // an empty window takes the first visible page
        {&A, -1, true, true, "tsFields"},   // a stored page now hidden
    };
    for (const Case& c : cases) {
        auto w = open(c.Database);
        w->StartPage = c.StartPage;
        w->SetSaveState(c.Loaded);
        w->Pages->Page(2)->SetTabVisible(!c.HideStored);
        // Starts on a page other than the expected one, so a RestoreLayout that did nothing would
        // fail the case: for tsDDL it starts on page 0, for tsFields on page 2.
        w->Pages->SetActivePage(w->Pages->Page(c.Expected == "tsDDL" ? 0 : 2));
        w->RestoreLayout();
        ASSERT_TRUE(w->Pages->ActivePage());
        EXPECT_EQ(w->Pages->ActivePage()->objectName(), c.Expected)
            << "start " << c.StartPage << " loaded " << c.Loaded << " hidden " << c.HideStored;
        w->SetSaveState(false); // closing stores nothing
    }

    // Nothing is stored while a window that needs its object is empty.
    auto w = open(&A);
    // With the save state off, SaveLayout must not replace A's stored tsDDL with page 0, which the
    // fresh window below confirms.
    w->SetSaveState(false);
    w->Pages->SetActivePage(w->Pages->Page(0));
    w->SaveLayout();
    auto again = open(&A);
    again->RestoreLayout();
    EXPECT_EQ(again->Pages->ActivePage()->objectName(), "tsDDL");
}

TEST_F(DBDependWindows, AStandaloneToolIsAPlainWindowWithoutStoredLayout)
{
    RegisterFormCreator(DatabaseWindowCreatorName(1), [](QObject*) -> QObject* {
        return CreateForm<TStandaloneTool>();
    });
    auto* w = static_cast<TStandaloneTool*>(ShowDBDependWindow(1, 0, &A));
    // Removed straight after use, because TearDown unregisters kind 3 alone.
    UnregisterFormCreator(DatabaseWindowCreatorName(1));
    ASSERT_NE(w, nullptr);
    // The host does not contain this window, so closing the manager's windows would not dispose of
    // it.
    std::unique_ptr<TStandaloneTool> owner(w);
    EXPECT_TRUE(w->isWindow());
    EXPECT_FALSE(Host->Contains(w));
    EXPECT_FALSE(w->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    EXPECT_TRUE(w->NavBar()->isHidden());
    EXPECT_TRUE(w->NavBarSplitter()->isHidden());
    w->SaveLayout();
    TRegistry reg;
    // Passing false opens an existing key without creating one, so failure here means SaveLayout
    // wrote nothing.
    EXPECT_FALSE(reg.OpenKey(w->GetStorageRoot() + "\\" + w->GetStorageSection(0), false));
    EXPECT_FALSE(reg.OpenKey(w->GetNavBarStorageKey() + "\\NavBarSize", false));
}

TEST_F(DBDependWindows, DuringTheWaitADialogOfTheConnectWorksAndEscapeCancels)
{
    // The connect asks on the main thread (as a login prompt does) and gets the answer.
    bool answered = false;
    // Runs on the worker. The blocking queued call stops it until the main thread has run the
    // prompt, so this works just when the waiting side keeps handling events, and it would
    // deadlock if called from the main thread itself.
    DatabaseConnector = [&answered](TMetaDatabase* db) {
        QMetaObject::invokeMethod(
            qApp,
            [&answered] {
                QDialog prompt;
                auto* ok = new QPushButton(QStringLiteral("OK"), &prompt);
                QObject::connect(ok, &QPushButton::clicked, &prompt, &QDialog::accept);
                prompt.setModal(true);
                prompt.show();
                QEventLoop wait;
                QObject::connect(&prompt, &QDialog::accepted, &wait, &QEventLoop::quit);
                // Queued so that the click arrives once the loop below is running; a click made
                // earlier would quit a loop that had not started.
                QTimer::singleShot(0, ok, [ok] { QTest::mouseClick(ok, Qt::LeftButton); });
                QTimer::singleShot(2000, &wait, &QEventLoop::quit); // never hang on a fault
                wait.exec();
                answered = prompt.result() == QDialog::Accepted;
            },
            Qt::BlockingQueuedConnection);
        // The blocking call has returned by now, so answered is final; a refused prompt skips the
        // connect.
        return answered && db->Connect();
    };
    EXPECT_TRUE(ConnectDatabaseInWorker(&B));
    EXPECT_TRUE(answered);
    EXPECT_TRUE(B.GetConnected());
    B.Disconnect();

    // Escape anywhere ends the wait as Cancel does.
    std::atomic<bool> release{false};
    HoldConnectUntil(release);
    auto* w = static_cast<TTestDBWindow*>(ShowDBDependWindow(3, 0, &A));
    ASSERT_NE(w, nullptr);
    // The key goes to the combo box, outside the waiting frame, so it has to be caught wherever
    // the focus is.
    QTimer::singleShot(30, w, [w] { QTest::keyClick(w->DatabaseCombo(), Qt::Key_Escape); });
    QTimer::singleShot(3000, w, [&release] { release = true; }); // never hang on a fault
    // Had Escape not worked, the 3-second timer would let the connect succeed and this would
    // return true, failing the test instead of hanging it.
    EXPECT_FALSE(ConnectDatabaseInWorker(&C, nullptr, w->ClientPanel()));
    release = true;
    // The worker has to finish before release goes out of scope, and C must end up unconnected
    // although its connect was let through.
    EXPECT_TRUE(test::Eventually([&] { return RunningWorkers() == 0 && !C.GetConnected(); }, 60000));
    DatabaseConnector = nullptr;
}
