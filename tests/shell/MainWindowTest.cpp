/*
 * Builds the real main window over a scratch settings store and checks it from outside: layout,
 * Windows bar and menus, command states, command line, quick save, tips, external tools and news.
 * Most tests share one path: Create makes the window, Open adds child windows through the host and
 * then the manager, and Install puts creators in place that record what a command asks for. Hooks,
 * creators and the server kind are global, so each change to them is undone by the test or by
 * TearDown. Tests that need real connections ask for the Firebird server first.
 */
#include "shell/Main.h"

#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "platform/Messages.h"
#include "platform/fib/FibProtocol.h"
#include "platform/Registry.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "shell/BaseChildF.h"
#include "shell/BaseDBDependF.h"
#include "shell/DesktopPanelFm.h"
#include "shell/ExtToolButton.h"
#include "shell/GlobalDm.h"
#include "shell/IconCache.h"
#include "shell/controls/tolvNavBarControlSplitter.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/wizards/NonModalWizardF.h"
#include "tests/shell/helpers/LiveDatabase.h"
#include "tests/shell/helpers/StartUpStoreTest.h"
#include "tests/support/Eventually.h"
#include "tests/support/FakeServerKind.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/ScopedCreator.h"
#include "tests/support/ScopedOverride.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/ChildHost.h"
#include "widgets/core/FormStorage.h"
#include "widgets/core/Splitter.h"
#include "widgets/navbar/NavBar.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QWindow>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <type_traits>

using namespace harlock;
using namespace harlock::test;

namespace {

// A child window without toolbars or a stored layout, so that neither disturbs what is tested.
// State is handed out as the child state: 1 makes the Windows menu list the window under
// Background Processes. Saves counts the requests for quick save text.
class TTestChild : public TfmBaseChild {
public:
    using TfmBaseChild::TfmBaseChild;
    int State = 0;
    int Saves = 0;
    TBarManager* GetToolbars() const override { return nullptr; }
    bool AutoRestoreLayout() const override { return false; }
    int32_t GetChildState() const override { return State; }
    // True with a non-empty list says that there is something to save, so each request that
    // reaches the window is counted as a real save.
    bool GetQuickSaveText(QStringList& lines) override
    {
        ++Saves;
        lines = {QStringLiteral("select 1 from rdb$database")};
        return true;
    }
};

// A free wizard as the import and export wizards are.
class TTestFreeWizard : public TfmNonModalWizard {
public:
    using TfmNonModalWizard::TfmNonModalWizard;
    void StartProcess() override {}
    void StopProcess() override {}
    bool CanClose() override { return true; }
    bool IsProcessing() const override { return false; }
    int GetImageIndex() const override { return 0; }
    QString GetWindowText() const override { return QStringLiteral("Import Data Wizard - [One]"); }
};

// The database-bound counterpart of TTestChild, for tests where the menu groups windows by
// database or the quick save goes by the database's interval.
class TTestDBChild : public TfmBaseDBDependTool {
public:
    using TfmBaseDBDependTool::TfmBaseDBDependTool;
    int Saves = 0;
    TBarManager* GetToolbars() const override { return nullptr; }
    bool AutoRestoreLayout() const override { return false; }
    bool GetQuickSaveText(QStringList& lines) override
    {
        ++Saves;
        lines = {QStringLiteral("x")};
        return true;
    }
};

// Fixture for tests that need a main window. SetUp prepares settings and the global module but no
// window, because a test may have to set options or hooks that are read while the window is
// created.
class MainWindowTest : public StartUpStoreTest {
protected:
    void SetUp() override
    {
        StartUpStoreTest::SetUp();
        GetAppSettings()->Load();
        Global = std::make_unique<TdmGlobal>();
    }
    void TearDown() override
    {
        if (Main) {
            // Turned off so that closing the main window cannot stop at the quit question with no
            // one to answer it.
            GetAppSettings()->GetConfirmations()->AppExit = false;
            // Works on a copy, since closing windows changes the manager's own list.
            for (TfmBaseChild* w : Main->Manager()->GetWindowsCopy())
                w->close();
            QCoreApplication::processEvents();
            // The pointer is null when a test has already deleted the window, and the block is
            // skipped then.
            delete Main.data();
        }
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        for (const QString& name : Creators)
            UnregisterFormCreator(name);
        // The hooks may hold lambdas that refer to locals of the finished test, so none may stay
        // for the next one.
        MainWindowHooks() = {};
        MessageFormShowHook = nullptr;
        // After the main window, which uses the module, and before the base class takes the
        // settings away.
        Global.reset();
        StartUpStoreTest::TearDown();
    }
    // The style is written before the form is created because the window is built for one style;
    // to change it, a test has to create a new window.
    TfmMain* Create(bool mdi)
    {
        GetAppSettings()->GetWindows()->MDIStyle = mdi;
        GetAppSettings()->GetWindows()->MDIChildState = TBaseWindows::wsNormal;
        Main = CreateForm<TfmMain>();
        // Emptied before the window shows, so that the arguments of the test program are not taken
        // for files to open.
        Main->CommandLine.clear();
        Main->show();
        QCoreApplication::processEvents();
        return Main;
    }
    // Opens a window the way the program does: shown by the host first, then made known to the
    // manager, with the events handled before the caller looks at the result.
    template <typename T = TTestChild>
    T* Open(const QString& caption, TMetaDatabase* database = nullptr)
    {
        auto* w = CreateForm<T>();
        w->SetCaption(caption);
        // Resolved at compile time because plain child types do not have this method. It comes
        // before SetDatabase, since the registrations from AddDatabase have no real file to
        // connect to.
        if constexpr (std::is_base_of_v<TfmBaseDBDepend, T>)
            w->SetSkipConnectCheck(true);
        if (database)
            w->SetDatabase(database);
        Main->ChildHost()->ShowChild(w);
        Main->Manager()->AddWindow(w);
        QCoreApplication::processEvents();
        return w;
    }
    TIFRepository* Repository() const { return static_cast<TIFRepository*>(Global->Repository()); }
    // The file name is made from the alias: "Current" gives /data/Current.fdb, which the window
    // title test looks for. Nothing connects to it.
    TIFDatabase* AddDatabase(const QString& alias)
    {
        TIFDatabase* db = Repository()->AddIFDatabase();
        db->SetAlias(alias.toUtf8());
        db->SetName(("/data/" + alias + ".fdb").toUtf8());
        return db;
    }
    // Remembers the name, so that TearDown removes the creator even when an assertion ends the
    // test early.
    void Install(const QString& name, TFormCreator creator)
    {
        RegisterFormCreator(name, std::move(creator));
        Creators << name;
    }
    // type_identity_t keeps the second parameter out of template deduction. TRequest follows from
    // the slot alone, and a plain lambda can convert to the function type.
    template <class TRequest>
    void Install(const TCreatorSlot<TRequest>& slot, std::type_identity_t<std::function<QObject*(TRequest&)>> creator)
    {
        RegisterFormCreator(slot, std::move(creator));
        Creators << slot.Name;
    }
    // A creator that makes nothing, taking the slot's request.
    void InstallNothing(const QString& name)
    {
        // A slot that declares its request type has to get a creator registered under that very
        // type; a name without one takes the plain form. Both answer null, so the command is
        // enabled but opens nothing.
        if (const std::type_info* type = CreatorRequestType(name))
            RegisterErasedCreator(name, *type, [](TOwnerRequest&) -> QObject* { return nullptr; });
        else
            RegisterFormCreator(name, [](QObject*) -> QObject* { return nullptr; });
        Creators << name;
    }
    // Captions in the order of the bar's links, so comparisons check the order of the windows as
    // well as their presence.
    QStringList WindowsBarCaptions() const
    {
        QStringList out;
        TBar* bar = Main->FindBar(QStringLiteral("WindowsBar"));
        for (int i = 0; i < bar->ItemLinks().Count(); ++i)
            out << bar->ItemLinks()[i].Item->LinkAction()->text();
        return out;
    }

    std::unique_ptr<TdmGlobal> Global;
    // Goes null by itself when a test deletes the window, which the layout test does halfway
    // through.
    QPointer<TfmMain> Main;
    QStringList Creators;
};

// The explorer's answers the current database needs.
class TFakeExplorer : public IExplorerWindow {
public:
    // With no selection and no connected database the explorer adds no current database of its
    // own, and what a test sets on the global module stands.
    TMetaDatabase* SelectedDatabase() const override { return nullptr; }
    TMetaDatabase* FirstConnectedDatabase() const override { return nullptr; }
    void PostRepositoryMessage(int, QObject*) override {}
};

// The parameter is the window style: true for MDI, false for free windows.
class MainWindowStyles : public MainWindowTest, public ::testing::WithParamInterface<bool> {};

} // namespace

TEST_P(MainWindowStyles, LayoutIsStoredAndRestored)
{
    TfmMain* main = Create(GetParam());
    ASSERT_EQ(main->IsMDI(), GetParam());
    EXPECT_EQ(main->objectName(), QStringLiteral("fmMain"));
    if (GetParam()) {
        ASSERT_TRUE(main->MdiArea());
        ASSERT_TRUE(main->ExplorerSplitter()->IsOpened());
        // An unusual size, so that finding 311 again later cannot be a default.
        main->ExplorerSplitter()->SetOpenSize(311);
    } else {
        // The free-style main window is a strip that cannot be resized vertically.
        EXPECT_EQ(main->minimumHeight(), main->maximumHeight());
        EXPECT_FALSE(main->MdiArea());
    }
    main->Action(QStringLiteral("aDBExplorer"))->setChecked(false);
    main->move(40, 30);
    main->SaveMainLayout();
    // Deleted and created again, so that the second window has nothing but the store to take its
    // state from.
    delete main;

    TfmMain* again = Create(GetParam());
    EXPECT_FALSE(again->Action(QStringLiteral("aDBExplorer"))->isChecked());
    if (GetParam()) {
        EXPECT_FALSE(again->ExplorerSplitter()->IsOpened());
        // The splitter is closed but must still know its size, or opening the explorer again would
        // lose the user's width.
        EXPECT_EQ(again->ExplorerSplitter()->OpenSize(), 311);
    } else {
        EXPECT_EQ(again->minimumHeight(), again->maximumHeight());
    }
    TFormStorage storage(nullptr, nullptr);
    storage.SetIniFileName(FKind->Kind.GetFormsKey());
    storage.SetIniSection(QStringLiteral("MainForm"));
    // The default of 7 tells a missing value from a stored 0: the read gives 0 only when the
    // hidden explorer was really written.
    EXPECT_EQ(storage.ReadInteger(QStringLiteral("DBExplorerVisible"), 7), 0);
}

TEST_P(MainWindowStyles, MonitorBeyondTheScreensPlacesTheWindowOnThePrimaryOne)
{
    // An index past the last screen: with one screen it is 4. This stands for a monitor that has
    // been unplugged since the last run.
    GetAppSettings()->LastMonitor = int(QGuiApplication::screens().size()) + 3;
    TfmMain* main = Create(GetParam());
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    EXPECT_TRUE(area.contains(main->geometry().topLeft())) << main->geometry().x() << "," << main->geometry().y();
    EXPECT_LE(main->width(), area.width());
}

TEST_P(MainWindowStyles, QuitQuestionKeepsWindowsOnCancelAndStoresTheCheckBox)
{
    TfmMain* main = Create(GetParam());
    Open(QStringLiteral("one"));
    Open(QStringLiteral("two"));
    GetAppSettings()->GetConfirmations()->AppExit = true;
    // A remembered state other than the one Create sets, to show that a refused quit does not
    // overwrite it.
    GetAppSettings()->GetWindows()->MDIChildState = TBaseWindows::wsMaximized;
    QString asked;
    // Ticks the box but refuses to quit. The tick must not be stored then, which the check of
    // AppExit below shows.
    main->OnConfirmQuit = [&](const QString& text, const QString& check, bool& checked) {
        asked = text + "|" + check;
        checked = true;
        return false;
    };
    EXPECT_FALSE(main->close());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->Manager()->GetCount(), 2);
    EXPECT_EQ(GetAppSettings()->GetWindows()->MDIChildState, TBaseWindows::wsMaximized);
    EXPECT_TRUE(GetAppSettings()->GetConfirmations()->AppExit);
    EXPECT_EQ(asked, QStringLiteral("Are you sure you wish to quit %1?|Quit without confirmation")
                         .arg(FKind->Kind.GetProductName()));

    // The same tick with a yes: now the confirmation is switched off for later runs.
    main->OnConfirmQuit = [](const QString&, const QString&, bool& checked) {
        checked = true;
        return true;
    };
    // Asks the query alone, without closing the main window, so the count after it shows that the
    // query itself closes the children.
    EXPECT_TRUE(main->FormCloseQuery());
    EXPECT_FALSE(GetAppSettings()->GetConfirmations()->AppExit);
    QCoreApplication::processEvents();
    EXPECT_EQ(main->Manager()->GetCount(), 0);
}

TEST_P(MainWindowStyles, WindowsBarFollowsTheWindowsAndItsPopupActsOnOne)
{
    TfmMain* main = Create(GetParam());
    TTestChild* a = Open(QStringLiteral("alpha"));
    TTestChild* b = Open(QStringLiteral("beta"));
    EXPECT_EQ(WindowsBarCaptions(), (QStringList{"alpha", "beta"}));
    // The button of the bar activates its window.
    main->FindBar(QStringLiteral("WindowsBar"))->ItemLinks()[0].Item->LinkAction()->trigger();
    EXPECT_EQ(main->Manager()->ActiveWindow(), a);
    a->close();
    QCoreApplication::processEvents();
    EXPECT_EQ(WindowsBarCaptions(), (QStringList{"beta"}));
    Open(QStringLiteral("gamma"));
    TBar* bar = main->FindBar(QStringLiteral("WindowsBar"));
    // Rebuilt so that the bar has tool buttons for its present actions; buttonOf finds them by the
    // manager's button for a window.
    bar->Rebuild();
    auto buttonOf = [&](int index) {
        return qobject_cast<QToolButton*>(bar->widgetForAction(main->Manager()->Button(index)));
    };
    // The right button opens the popup for that window: what it already is stays disabled.
    main->Manager()->SetActiveWindow(b);
    // The state decides which popup entry is off: for a normal window that is Restore, while
    // Maximize and Minimize stay available.
    b->SetWindowStateValue(wsNormal);
    ASSERT_TRUE(buttonOf(0));
    // The press alone must open the popup, as no release is sent.
    QTest::mousePress(buttonOf(0), Qt::RightButton, {}, QPoint(3, 3));
    ASSERT_TRUE(main->WindowsBarPopup()->Menu());
    EXPECT_TRUE(main->WindowsBarPopup()->Menu()->isVisible());
    EXPECT_FALSE(main->Item(QStringLiteral("bbWBRestore"))->Enabled());
    EXPECT_TRUE(main->Item(QStringLiteral("bbWBMaximize"))->Enabled());
    EXPECT_TRUE(main->Item(QStringLiteral("bbWBMinimize"))->Enabled());
    main->WindowsBarPopup()->Menu()->close();
    // The middle button closes the window.
    QTest::mousePress(buttonOf(0), Qt::MiddleButton, {}, QPoint(3, 3));
    QCoreApplication::processEvents();
    EXPECT_EQ(WindowsBarCaptions(), (QStringList{"gamma"}));
}

TEST_P(MainWindowStyles, WindowsMenuGroupsWindowsByDatabaseAndBackgroundProcesses)
{
    TfmMain* main = Create(GetParam());
    TIFDatabase* one = AddDatabase(QStringLiteral("One"));
    TIFDatabase* two = AddDatabase(QStringLiteral("Two"));
    Open(QStringLiteral("plain"));
    Open<TTestDBChild>(QStringLiteral("editor 1"), one);
    Open<TTestDBChild>(QStringLiteral("editor 2"), two);
    Open<TTestDBChild>(QStringLiteral("editor 3"), one);
    // The state is set after the window is open; the menu reads it when it is rebuilt, so this
    // window leaves the plain list.
    Open(QStringLiteral("backup"))->State = 1;
    main->RebuildWindowsMenu();
    QStringList top;
    QMap<QString, QStringList> subs;
    TBarItemLinks& links = main->WindowsMenu()->ItemLinks();
    for (int i = 0; i < links.Count(); ++i) {
        TBarItem* item = links[i].Item;
        // Entries made for windows have names that start with "Window"; the menu's fixed commands
        // are passed over.
        if (!item->objectName().startsWith("Window"))
            continue;
        top << item->Caption();
        if (auto* sub = qobject_cast<TBarSubItem*>(item))
            for (int j = 0; j < sub->ItemLinks().Count(); ++j)
                subs[item->Caption()] << sub->ItemLinks()[j].Item->Caption();
    }
    // Windows without a database come first, each database follows where its first window stands,
    // and background work closes the list. "editor 3" joins the submenu that "editor 1" made and
    // does not start another.
    EXPECT_EQ(top, (QStringList{"plain", "One", "Two", "Background Processes"}));
    EXPECT_EQ(subs["One"], (QStringList{"editor 1", "editor 3"}));
    EXPECT_EQ(subs["Two"], (QStringList{"editor 2"}));
    EXPECT_EQ(subs["Background Processes"], (QStringList{"backup"}));
    // A second opening rebuilds instead of adding.
    main->RebuildWindowsMenu();
    int windowLinks = 0;
    for (int i = 0; i < links.Count(); ++i)
        windowLinks += links[i].Item->objectName().startsWith("Window") ? 1 : 0;
    // One plain window, two databases and the background group make 4; a rebuild that added to the
    // old links would give 8.
    EXPECT_EQ(windowLinks, 4);
}

// The lambda names the two runs, so a failure reads as MDI or Free instead of a number.
INSTANTIATE_TEST_SUITE_P(Styles, MainWindowStyles, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "MDI" : "Free"; });

// A free wizard opened without an owner belongs to the main window (in front of it, gone
// with it) and is listed under Background Processes in the Windows menu while it shows;
// the waiting box of server work without a place of its own is the main window's too.
TEST_F(MainWindowTest, FreeWizardsAndTheWaitingBoxBelongToTheMainWindow)
{
    TfmMain* main = Create(true);
    // Rebuilds the menu on each call, because the entries show the windows that existed at the
    // last rebuild.
    const auto backgroundEntries = [main] {
        main->RebuildWindowsMenu();
        QStringList entries;
        TBarItemLinks& links = main->WindowsMenu()->ItemLinks();
        for (int i = 0; i < links.Count(); ++i)
            if (auto* sub = qobject_cast<TBarSubItem*>(links[i].Item);
                sub && sub->objectName().startsWith("Window") && sub->Caption() == "Background Processes")
                for (int j = 0; j < sub->ItemLinks().Count(); ++j)
                    entries << sub->ItemLinks()[j].Item->Caption();
        return entries;
    };
    QPointer<TTestFreeWizard> wizard = CreateForm<TTestFreeWizard>();
    EXPECT_EQ(wizard->parentWidget(), main);
    // It has the main window as parent and must still be a window of its own, not a widget drawn
    // inside it.
    EXPECT_TRUE(wizard->isWindow());
    wizard->show();
    QCoreApplication::processEvents();
    ASSERT_NE(wizard->windowHandle(), nullptr);
    // The transient parent is what keeps the wizard in front of the main window. It belongs to the
    // native window, which exists once the wizard has been shown.
    EXPECT_EQ(wizard->windowHandle()->transientParent(), main->windowHandle());
    EXPECT_EQ(backgroundEntries(), QStringList{"Import Data Wizard - [One]"});
    wizard->close();
    // The closed wizard waits for a deferred delete; handling it here lets the pointer show that
    // the object is really gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(wizard.isNull());
    EXPECT_EQ(backgroundEntries(), QStringList());

    QPointer<QWidget> box;
    QWidget* boxOwner = nullptr;
    QWindow* boxTransient = nullptr;
    // Atomic because the probe sets it on the main thread while the worker reads it.
    std::atomic<bool> release{false};
    QTimer probe;
    // The box exists only while RunServerWork waits, so a timer has to look for it from the event
    // loop that runs during the wait.
    probe.setInterval(5);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == "ServerWorkWaiting" && top->isVisible() && top->windowHandle()) {
                // The owner and transient parent are noted now, as the box is gone once the call
                // returns. Setting release afterwards lets the worker end.
                box = top;
                boxOwner = top->parentWidget();
                boxTransient = top->windowHandle()->transientParent();
                release = true;
            }
    });
    probe.start();
    // The work lasts until the probe has seen the box. The count limits it to 12000 sleeps of 5
    // ms, about 60 seconds, so a box that does not appear fails the checks instead of hanging the
    // run.
    EXPECT_TRUE(RunServerWork([&] {
        for (int i = 0; i < 12000 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }));
    probe.stop();
    EXPECT_EQ(boxOwner, main);
    EXPECT_EQ(boxTransient, main->windowHandle());
    EXPECT_TRUE(box.isNull());
}

// A wait started from a modal dialog: the dialog's own buttons stay live (a plug-in's progress
// Cancel during a call of the host), a dialog opened meanwhile gets its input, and the waiting
// box stands in front of the dialog.
TEST_F(MainWindowTest, AWaitFromAModalDialogKeepsItsButtonsAndADialogOpenedMeanwhileGetsItsInput)
{
    Create(true);
    QDialog dialog;
    auto* own = new QPushButton(QStringLiteral("Own"), &dialog);
    int ownClicks = 0, laterClicks = 0;
    QObject::connect(own, &QPushButton::clicked, [&] { ++ownClicks; });
    QWidget* boxOwner = nullptr;
    // Runs inside the dialog's exec, so the wait starts while a modal dialog is already up. The
    // locals captured by reference last long enough because RunServerWork does not return before
    // the work is done.
    QTimer::singleShot(0, &dialog, [&] {
        std::atomic<bool> release{false};
        QDialog later(&dialog);
        later.setModal(true);
        auto* laterButton = new QPushButton(QStringLiteral("Later"), &later);
        QObject::connect(laterButton, &QPushButton::clicked, [&] { ++laterClicks; });
        int step = 0;
        QTimer probe;
        probe.setInterval(5);
        QObject::connect(&probe, &QTimer::timeout, [&] {
            QWidget* box = nullptr;
            for (QWidget* top : QApplication::topLevelWidgets())
                if (top->objectName() == "ServerWorkWaiting" && top->isVisible())
                    box = top;
            if (!box || step > 0)
                return;
            // Set before the clicks, because the timer may fire again while they are handled and
            // would click a second time.
            step = 1;
            boxOwner = box->parentWidget();
            QTest::mouseClick(own, Qt::LeftButton);
            // The second dialog is opened in the middle of the wait, so it was not there when the
            // wait began; its button must take input all the same.
            later.show();
            QTest::mouseClick(laterButton, Qt::LeftButton);
            later.hide();
            // Released after both clicks, so both are made while the work is still running.
            release = true;
        });
        probe.start();
        RunServerWork([&] {
            for (int i = 0; i < 12000 && !release; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        probe.stop();
        // Ends the exec below, which would otherwise wait for a user.
        dialog.accept();
    });
    dialog.exec();
    EXPECT_EQ(boxOwner, &dialog);
    EXPECT_EQ(ownClicks, 1);
    EXPECT_EQ(laterClicks, 1);
}

TEST_F(MainWindowTest, DesktopPanelHidesWithTheFirstChildAndOffersDatabaseLinksOnlyWithACurrentDatabase)
{
    TfmMain* main = Create(true);
    TDesktopPanelFrame* panel = main->DesktopPanel();
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->isVisible());
    const QStringList databaseLinks{"lbNewTable", "lbNewObject", "lbQuery", "lbGrants"};
    QStringList shown;
    // isVisibleTo asks whether the link would show in the panel, so the result does not depend on
    // whether the windows above it are shown.
    for (TDesktopLink* link : panel->Links())
        if (link->isVisibleTo(panel))
            shown << link->objectName();
    // The web links show only with their addresses (none here).
    EXPECT_EQ(shown, (QStringList{"lbCreateDB", "lbRegisterDB", "lbSQLScript", "lbUsers", "lbHelpSystem",
                                  "lbSqlReference"}));
    TFakeExplorer explorer;
    SetExplorerWindow(&explorer);
    TIFDatabase* db = AddDatabase(QStringLiteral("Current"));
    Global->SetCurrentDatabase(db);
    // The panel and the title follow this message, so it is sent once the new current database is
    // in place.
    SendMessageEvent(main, WM_CURRENTDBCHANGED);
    for (const QString& name : databaseLinks)
        EXPECT_TRUE(panel->Link(name)->isVisibleTo(panel)) << name.toStdString();
    EXPECT_TRUE(main->windowTitle().contains(QStringLiteral(" - Current [/data/Current.fdb]")));

    TTestChild* child = Open(QStringLiteral("child"));
    QCoreApplication::processEvents();
    // One open child is enough to hide the panel; it returns when the last child has closed.
    EXPECT_FALSE(panel->isVisible());
    child->close();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_TRUE(panel->isVisible());
    // The explorer is a local object, so the global pointer to it is taken back before it goes out
    // of scope.
    SetExplorerWindow(nullptr);
}

TEST_F(MainWindowTest, DesktopLinksRunOnlyEnabledCommands)
{
    TfmMain* main = Create(true);
    int registered = 0;
    // Calls the handler directly, as if the click had come through a link that looked enabled.
    // With no creator installed the command itself must refuse.
    main->DesktopPanel()->Link(QStringLiteral("lbRegisterDB"))->OnClick();
    EXPECT_EQ(registered, 0);
    // Owned by the window it opens for, as a wizard is.
    Install(creators::kRegisterDatabaseWizard, [&](TRegisterDatabaseRequest& request) -> QObject* {
        ++registered;
        // Owned by the main window, so the made object is freed with it and the test does not have
        // to delete it.
        return new QObject(request.Owner);
    });
    main->DesktopPanel()->Link(QStringLiteral("lbRegisterDB"))->OnClick();
    EXPECT_EQ(registered, 1);
}

TEST_F(MainWindowTest, NoCommandLooksEnabledWithoutWhatItRuns)
{
    // Nothing of the libraries above is installed: a command that is enabled all the same
    // (Create Database, the welcome page's links) did nothing when clicked.
    TfmMain* main = Create(true);
    TFakeExplorer explorer;
    SetExplorerWindow(&explorer);
    main->UpdateActions();
    // The commands the main window runs on its own.
    QSet<QString> own{"aAbout",   "aExit",       "aResetToolbars",      "aDBExplorer", "aSelectWindow",
                      "aContents", "aSqlReference", "aProjectInteraction", "aIBMessager", "aRestore"};
    // The options command opens the server kind's dialog when it has one.
    if (GetServerKind() && GetServerKind()->HasOptionsDialog())
        own << QStringLiteral("aEnvOpt");
    // Collecting the names instead of asserting in the loop shows each offending command in one
    // failure message.
    QStringList stray;
    for (TAction* a : main->MainActions()->Actions()) {
        if (!a->isEnabled() || !a->isVisible())
            continue;
        const QString creator = a->property("Creator").toString();
        // Two rules in one test: a command that names a creator must have that creator installed,
        // and a command that names none must be on the list of those the main window runs itself.
        if (creator.isEmpty() ? !own.contains(a->objectName()) : !HasCreator(creator))
            stray << a->objectName();
    }
    EXPECT_EQ(stray, QStringList());
    // The welcome page's links follow the same rule: each is enabled only while its command is.
    QStringList links;
    for (TDesktopLink* link : main->DesktopPanel()->Links())
        if (link->isVisibleTo(main->DesktopPanel()) && link->isEnabled())
            links << link->objectName();
    // The two links left belong to commands on the own list; the rest have no creator to run.
    EXPECT_EQ(links, (QStringList{"lbHelpSystem", "lbSqlReference"}));
    // Installing a command's creator enables its link at once.
    InstallNothing(creators::kCreateDatabase);
    main->UpdateActions();
    EXPECT_TRUE(main->DesktopPanel()->Link(QStringLiteral("lbCreateDB"))->isEnabled());
    SetExplorerWindow(nullptr);
}

TEST_F(MainWindowTest, ACommandWithoutAWindowForThisServerKindSaysSoInItsHint)
{
    TfmMain* main = Create(true);
    main->UpdateActions();
    TAction* instances = main->Action(QStringLiteral("aInstanceManager"));
    ASSERT_NE(instances, nullptr);
    // The hint explains the state, so the command must be found disabled before its text is
    // compared.
    EXPECT_FALSE(instances->isEnabled());
    EXPECT_EQ(instances->Hint(), "Not available for this server kind");
    // Once a window is there the command is enabled and the hint goes.
    InstallNothing(creators::kInstanceManager);
    main->UpdateActions();
    EXPECT_TRUE(instances->isEnabled());
    EXPECT_NE(instances->Hint(), "Not available for this server kind");
}

TEST_F(MainWindowTest, ADisabledCommandsPictureLooksDisabled)
{
    // The theme's dark flat pictures stayed dark when disabled: the Environment Options
    // button looked enabled.
    const QIcon icon = MainThemeIcon(QStringLiteral("preferences-system"));
    if (icon.isNull())
        GTEST_SKIP() << "no icon theme with preferences-system";
    // Adds up the alpha of the pixels as a measure of how strongly a picture is drawn. A fully
    // opaque 16 by 16 picture gives 256 * 255 = 65280.
    auto opacity = [](const QImage& image) {
        qint64 sum = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x)
                sum += qAlpha(image.pixel(x, y));
        return sum;
    };
    const qint64 normal = opacity(icon.pixmap(16, QIcon::Normal).toImage());
    const qint64 disabled = opacity(icon.pixmap(16, QIcon::Disabled).toImage());
    ASSERT_GT(normal, 0);
    // Less than half of the normal picture's weight: with 40000 for the normal one, the disabled
    // one may reach 19999 at most.
    EXPECT_LT(disabled * 2, normal);
}

TEST_F(MainWindowTest, ThemePicturesAreKeptInTheCacheFolderAsDrawn)
{
    const QIcon icon = MainThemeIcon(QStringLiteral("preferences-system"));
    if (icon.isNull())
        GTEST_SKIP() << "no icon theme with preferences-system";
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                      QStringLiteral("/Tolv/icons"));
    // The names already in the folder, so that the files written by this test can be told from
    // earlier ones.
    const QStringList before = folder.entryList({QStringLiteral("*.png")}, QDir::Files);
    // A size no other test draws and no earlier run of this one in the process (the pictures
    // are kept in memory too), so that each form is rendered here and written once.
    static int odd = 19;
    // Repeated runs in one process get 19, 21, 23 and so on, so each finds a size that is not in
    // memory yet.
    const int size = odd;
    odd += 2;
    // Both forms are brought to one pixel format, because images that are compared in different
    // formats do not count as equal.
    const QImage normal =
        icon.pixmap(size, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32);
    const QImage disabled =
        icon.pixmap(size, QIcon::Disabled).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_NE(normal, disabled);
    // A repeated request has to give the same picture, and the count of files below shows that it
    // writes nothing more.
    EXPECT_EQ(icon.pixmap(size, QIcon::Normal).toImage().convertToFormat(QImage::Format_ARGB32),
              normal);
    QList<QImage> written;
    for (const QString& name : folder.entryList({QStringLiteral("*.png")}, QDir::Files))
        if (!before.contains(name))
            written << QImage(folder.filePath(name)).convertToFormat(QImage::Format_ARGB32);
    // One file for the normal and one for the disabled form.
    ASSERT_EQ(written.size(), 2);
    EXPECT_TRUE(written.contains(normal));
    EXPECT_TRUE(written.contains(disabled));
}

TEST_F(MainWindowTest, TheStartUpReadOfTheCacheFolderServesEachPictureOnce)
{
    const QDir folder(QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) +
                      QStringLiteral("/Tolv/icons"));
    ASSERT_TRUE(folder.mkpath(QStringLiteral(".")));
    const QString file = folder.filePath(QStringLiteral("start-up-read-test.png"));
    // Partly transparent, so that any difference in how the two ways of loading treat alpha would
    // show in the pixels.
    QImage earlier(12, 10, QImage::Format_ARGB32);
    earlier.fill(qRgba(200, 40, 10, 180));
    ASSERT_TRUE(earlier.save(file, "PNG"));
    std::unique_ptr<QThread> read = StartIconCacheRead();
    ASSERT_TRUE(read);
    // The comparison depends on the read being finished before the file changes, hence the wait on
    // the thread.
    ASSERT_TRUE(read->wait(60000));
    // The file changes after the read: the first ask gets what the read found, pixel for pixel
    // as a load of that file would (QPixmap::load keeps what it read, so it reads it here only
    // after the change), later ones the file.
    const QPixmap loaded = QPixmap::fromImage(QImage(file, "PNG"));
    ASSERT_FALSE(loaded.isNull());
    // A different size and colour from the first picture, so the two cannot be taken for each
    // other.
    QImage later(14, 11, QImage::Format_ARGB32);
    later.fill(qRgba(10, 90, 200, 255));
    ASSERT_TRUE(later.save(file, "PNG"));
    // The first request hands out the picture kept from the start-up read, although the file on
    // disk is a different one by now.
    EXPECT_EQ(ReadCachedIcon(file).toImage(), loaded.toImage());
    // The kept picture was used up by the request before, so this one has to go to the file.
    const QImage again = ReadCachedIcon(file).toImage().convertToFormat(QImage::Format_ARGB32);
    EXPECT_EQ(again.size(), later.size());
    // One pixel is enough because the picture has a single colour, and full opacity keeps that
    // colour exact through the conversions.
    EXPECT_EQ(again.pixel(3, 4), later.pixel(3, 4));
    EXPECT_TRUE(ReadCachedIcon(folder.filePath(QStringLiteral("absent.png"))).isNull());
    QFile::remove(file);
}

TEST_F(MainWindowTest, CommandsWithoutTheirToolAreDisabledUntilTheCreatorIsInstalled)
{
    TfmMain* main = Create(true);
    // Some of the commands, such as the database properties, need a registered database; with one
    // present the creator is the one condition left to test.
    AddDatabase(QStringLiteral("Registered"));
    struct Case {
        const char* action;
        QString creator;
    };
    const Case cases[] = {
        {"aRegisterDatabase", creators::kRegisterDatabaseWizard},
        {"aExtractMetaData", creators::kExtractMetadata},
        {"aEditorOpt", creators::kEditorOptions},
        {"aDBProps", creators::kDatabaseProperties},
        {"aToDo", DatabaseWindowCreatorName(5)},
        {"aSQLMonitor", creators::kSQLMonitor},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        main->UpdateActions();
        // Each command is checked before its own creator goes in, while those of the earlier rows
        // are already installed, so a creator that enabled a later command by mistake would show
        // here.
        EXPECT_FALSE(main->Action(c.action)->isEnabled());
        InstallNothing(c.creator);
        main->UpdateActions();
        EXPECT_TRUE(main->Action(c.action)->isEnabled());
    }
    // The options command needs a dialog: the server kind's or the creator's.
    test::TFakeServerKind kind;
    SetServerKind(&kind);
    // Off first and then on, with the same kind object, so the command has to read the answer anew
    // at each update.
    for (const bool has : {false, true}) {
        kind.HasOptions = has;
        main->UpdateActions();
        EXPECT_EQ(main->Action(QStringLiteral("aEnvOpt"))->isEnabled(), has);
    }
    // The kind is a local object and must not stay installed when the test ends.
    SetServerKind(nullptr);
    // Script commands follow the script window's opener.
    main->UpdateActions();
    EXPECT_FALSE(main->Action(QStringLiteral("aSQLScript"))->isEnabled());
    // The opener returns no window; its presence is what enables the command.
    MainWindowHooks().OpenSQLScript = [](const QString&, bool) -> QWidget* { return nullptr; };
    main->UpdateActions();
    EXPECT_TRUE(main->Action(QStringLiteral("aSQLScript"))->isEnabled());
}

TEST_F(MainWindowTest, CommandLineScriptsOpenAndOtherFilesAreIgnored)
{
    TfmMain* main = Create(true);
    QStringList opened;
    // Returning null is enough here, since the kind of the request says how the argument was
    // understood and not what was opened.
    MainWindowHooks().OpenSQLScript = [&](const QString& file, bool) -> QWidget* {
        opened << file;
        return nullptr;
    };
    EXPECT_EQ(main->HandleCommandLine({"/tmp/a.sql"}).Kind, TCommandLineRequest::clScript);
    EXPECT_EQ(main->HandleCommandLine({"/tmp/b.txt"}).Kind, TCommandLineRequest::clNone);
    EXPECT_EQ(main->HandleCommandLine({}).Kind, TCommandLineRequest::clNone);
    // The text file and the empty argument list have not reached the opener.
    EXPECT_EQ(opened, (QStringList{"/tmp/a.sql"}));
}

// The main and service commands hand their creator the main window and the current
// database (the restore wizard none); a dialog it makes runs modally and is freed, a window
// is shown.
TEST_F(MainWindowTest, MainCommandsGiveTheirCreatorTheCurrentDatabaseAndRunWhatItMakes)
{
    TfmMain* main = Create(true);
    TIFDatabase* db = AddDatabase(QStringLiteral("Current"));
    db->SetHost("dbhost");
    // The explorer's selection is the current database.
    struct TSelecting : TFakeExplorer {
        // Set after the object exists, so the test can make the database first and select it here.
        TMetaDatabase* Selected = nullptr;
        TMetaDatabase* SelectedDatabase() const override { return Selected; }
    } explorer;
    explorer.Selected = db;
    SetExplorerWindow(&explorer);
    // Makes the current database follow the explorer's selection, and puts the old setting back
    // when the test ends.
    const test::TScopedOverride fromExplorer(GetAppSettings()->GetTools()->ActiveDatabaseFromDBExplorer, true);
    // What the creator of a table row returns; it decides which of the follow-up checks apply.
    enum TMade { mNothing, mDialog, mWindow };
    // What a creator of any request type saw: its owner and, for an object request, the
    // database.
    struct TSeen {
        QObject* Owner = nullptr;
        TMetaDatabase* Database = nullptr;
        QString HostName;
    };
    using TMaker = std::function<QObject*(const TSeen&)>;
    using TInstaller = std::function<std::unique_ptr<test::TScopedCreator>(TMaker)>;
    // Turns a typed slot into an installer of one common type, so that slots with different
    // request types fit into one table. The slot is captured by reference, so it has to outlive
    // the installer, as the constants in creators do.
    const auto slot = [](const auto& typed) -> TInstaller {
        using TRequest = std::remove_cvref_t<decltype(typed)>::TRequestType;
        return [&typed](TMaker make) {
            return std::make_unique<test::TScopedCreator>(typed, [make](TRequest& request) -> QObject* {
                TSeen seen;
                seen.Owner = request.Owner;
                // Requests that carry only an owner have no such fields. For them the database
                // stays null and the host empty, which is what their rows expect.
                if constexpr (std::is_base_of_v<TObjectRequest, TRequest>) {
                    seen.Database = request.Database;
                    seen.HostName = request.HostName;
                }
                return make(seen);
            });
        };
    };
    struct Case {
        const char* action;
        TInstaller install;
        TMade made;
        // Whether the request must carry the current database; where it is false the check expects
        // null.
        bool database;
        // The host the command names (the user manager: the current database's).
        const char* host = "";
    };
    const Case cases[] = {
        {"aGrantManager", slot(creators::kGrantManager), mWindow, true},
        {"aHTMLReport", slot(creators::kHTMLReport), mNothing, true},
        {"aBackup", slot(creators::kBackupWizard), mNothing, true},
        {"aRestore", slot(creators::kRestoreWizard), mNothing, false},
        {"aDBProps", slot(creators::kDatabaseProperties), mDialog, true},
        {"aDBInfo", slot(creators::kDatabaseMonitor), mNothing, true},
        {"aRegisterDatabase", slot(creators::kRegisterDatabaseWizard), mDialog, true},
        {"aDBRegInfo", slot(creators::kDatabaseRegistrationInfo), mDialog, true},
        {"aUserManager", slot(creators::kUserManager), mWindow, true, "dbhost"},
        {"aDepTree", slot(creators::kDependencyTree), mWindow, true},
        {"aFindMetadata", slot(creators::kMetadataSearch), mNothing, true},
        // Without an explorer that creates it, on no host.
        {"aCreateDB", slot(creators::kCreateDatabase), mDialog, false},
        {"aDBCompare", slot(creators::kCompareDatabases), mWindow, true},
        {"aInstanceManager", slot(creators::kInstanceManager), mNothing, true},
        // Owner-only commands.
        {"aRegisterHost", slot(creators::kRegisterHostWizard), mDialog, false},
        {"aUnregisterDatabase", slot(creators::kUnregisterDatabase), mNothing, false},
        {"aEditorOpt", slot(creators::kEditorOptions), mDialog, false},
        {"aTemplates", slot(creators::kObjectTemplates), mWindow, false},
        {"aExtTools", slot(creators::kExternalTools), mDialog, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.action);
        int calls = 0;
        TSeen seen;
        bool ranModally = false;
        QPointer<QDialog> dialog;
        QPointer<QWidget> window;
        // The returned object keeps the creator installed for this row alone, so the next one
        // starts without it.
        const auto creator = c.install([&](const TSeen& request) -> QObject* {
            ++calls;
            seen = request;
            if (c.made == mDialog) {
                dialog = new QDialog;
                // Fires in the dialog's own modal loop. It notes that the dialog is visible and
                // then accepts it; without the accept the command would not return.
                QTimer::singleShot(0, dialog, [&] {
                    ranModally = dialog->isVisible();
                    dialog->accept();
                });
                return dialog;
            }
            if (c.made == mWindow)
                return window = new QWidget;
            return nullptr;
        });
        TAction* action = main->Action(QString::fromLatin1(c.action));
        ASSERT_TRUE(action && action->OnExecute);
        // Runs the handler itself, so the enabled state of the command, tested elsewhere, has no
        // part in the result.
        action->OnExecute(action);
        EXPECT_EQ(calls, 1);
        EXPECT_EQ(seen.Owner, main);
        // Compares the object and not the alias: the creator must be given the very registration
        // that the explorer has selected.
        EXPECT_EQ(seen.Database, c.database ? db : nullptr);
        EXPECT_EQ(seen.HostName, QString::fromLatin1(c.host));
        if (c.made == mDialog) {
            EXPECT_TRUE(ranModally);
            // The command has to free the dialog after its run, which the pointer shows by being
            // null.
            EXPECT_TRUE(dialog.isNull()) << "freed after its run";
        }
        if (c.made == mWindow) {
            ASSERT_FALSE(window.isNull());
            EXPECT_TRUE(window->isVisible());
            // A shown window is still alive after the command, so the test deletes it before the
            // next row.
            delete window;
        }
    }
    SetExplorerWindow(nullptr);
}

// The creator's answers reach the caller: RunCreator answers the result of the dialog it
// made, and what the creator wrote into the request ("Changed") is the caller's to read.
TEST_F(MainWindowTest, TheCallerSeesTheDialogsResultAndTheRequestsAnswer)
{
    struct Case {
        const char* name;
        bool install;
        bool makesDialog;
        int result;
        bool changed;
        // The expected answer of RunCreator. A value of -1 means that no dialog ran, which keeps
        // it apart from Rejected, whose value is 0.
        int answer;
    };
    const Case cases[] = {
        {"accepted and changed", true, true, QDialog::Accepted, true, QDialog::Accepted},
        {"rejected, nothing changed", true, true, QDialog::Rejected, false, QDialog::Rejected},
        {"changed without a dialog", true, false, 0, true, -1},
        {"no creator", false, false, 0, false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Empty for the row without a creator. As it is made anew for each row, the creator of the
        // row before is gone.
        std::optional<test::TScopedCreator> creator;
        if (c.install)
            creator.emplace(creators::kTruncateTable, [&c](TObjectRequest& request) -> QObject* {
                // Tests both directions at once: the name must have reached the creator for
                // Changed to come back true.
                request.Changed = c.changed && request.Name == QLatin1String("T1");
                if (!c.makesDialog)
                    return nullptr;
                auto* dialog = new QDialog;
                // done is called once the dialog runs, and its argument is the result that
                // RunCreator should hand on.
                QTimer::singleShot(0, dialog, [dialog, result = c.result] { dialog->done(result); });
                return dialog;
            });
        TObjectRequest request;
        request.Name = QStringLiteral("T1");
        EXPECT_EQ(RunCreator(creators::kTruncateTable, request), c.answer);
        EXPECT_EQ(request.Changed, c.changed);
    }
}

TEST_F(MainWindowTest, UnregisteredDatabaseFileOpensTheWizardWithItsParts)
{
    TfmMain* main = Create(true);
    // A copy, because the request belongs to the call; being optional, it also shows whether the
    // creator was called at all.
    std::optional<TRegisterDatabaseRequest> seen;
    Install(creators::kRegisterDatabaseWizard, [&](TRegisterDatabaseRequest& request) -> QObject* {
        seen = request;
        return nullptr;
    });
    struct Case {
        QStringList args;
        QString host;
        QString port;
        QString file;
        int tunnel;
        TProtocol protocol;
    };
    // The file argument splits into host, port and path: "server/3051:/data/y.gdb" gives server,
    // 3051 and /data/y.gdb. Without a port 3050 is used, and without a host the result is
    // localhost with the local protocol. The second argument chooses the tunnel, "ssh" giving 1
    // and "Http" giving 2.
    const Case cases[] = {
        {{"server:/data/x.fdb"}, "server", "3050", "/data/x.fdb", 0, TCP},
        {{"server/3051:/data/y.gdb", "ssh"}, "server", "3051", "/data/y.gdb", 1, TCP},
        {{"/local/z.IB", "Http"}, "localhost", "3050", "/local/z.IB", 2, Local},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        // Cleared for each row, so that a request left from the row before cannot pass for a new
        // one.
        seen.reset();
        const TCommandLineRequest r = main->HandleCommandLine(c.args);
        EXPECT_EQ(r.Kind, TCommandLineRequest::clRegister);
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->Owner, main);
        EXPECT_EQ(seen->HostName, c.host);
        EXPECT_EQ(seen->Port, c.port);
        EXPECT_EQ(seen->DatabaseFile, c.file);
        EXPECT_EQ(seen->TunnelKind, c.tunnel);
        EXPECT_EQ(seen->Protocol, int(c.protocol));
        EXPECT_TRUE(seen->LibraryName.isEmpty());
    }
}

TEST_F(MainWindowTest, QuickSavePassSavesEveryWindowOfADueDatabaseAndSkipsDisabledOnes)
{
    TfmMain* main = Create(true);
    TIFDatabase* every2 = AddDatabase(QStringLiteral("Every2"));
    TIFDatabase* off = AddDatabase(QStringLiteral("Off"));
    TIFDatabase* every1 = AddDatabase(QStringLiteral("Every1"));
    // The three databases cover an interval of two passes, quick save switched off, and an
    // interval of one pass.
    every2->setProperty("AutoQuickSave", true);
    every2->setProperty("QuickSaveInterval", 2);
    off->setProperty("AutoQuickSave", false);
    every1->setProperty("AutoQuickSave", true);
    every1->setProperty("QuickSaveInterval", 1);
    auto* offWindow = Open<TTestDBChild>(QStringLiteral("off"), off);
    auto* a = Open<TTestDBChild>(QStringLiteral("a"), every2);
    // A second window on the same database: both must be saved in the same pass, so the first one
    // must not use up the database's turn.
    auto* b = Open<TTestDBChild>(QStringLiteral("b"), every2);
    auto* c = Open<TTestDBChild>(QStringLiteral("c"), every1);
    QTemporaryDir folder;
    // The files go to a temporary folder that is removed with the test.
    for (TIFDatabase* db : {every2, off, every1})
        db->QuickSaveDirectory = folder.path().toUtf8();
    struct Step {
        int a, b, c;
    };
    // One row per pass. The interval of 1 makes c save each time, giving 1, 2, 3, 4; the interval
    // of 2 makes a and b save on passes 2 and 4, giving 0, 1, 1, 2.
    const Step expected[] = {{0, 0, 1}, {1, 1, 2}, {1, 1, 3}, {2, 2, 4}};
    for (const Step& s : expected) {
        main->AutoQuickSavePass();
        EXPECT_EQ(a->Saves, s.a);
        EXPECT_EQ(b->Saves, s.b);
        EXPECT_EQ(c->Saves, s.c);
        EXPECT_EQ(offWindow->Saves, 0);
    }
    // The timer runs one pass per 60000 ms, so the intervals above count minutes.
    EXPECT_EQ(main->AutoSaveTimer()->interval(), 60000);
}

TEST(MainWindowTips, NextTipAndTipsFile)
{
    TTips tips;
    tips.Tips = {"a", "b", "c", "d", "e"};
    struct Case {
        int last;
        int next;
    };
    // Five tips have the indexes 0 to 4. After -1, meaning none shown yet, comes 0; after the
    // last, 4, it starts again at 0; and so it does for 9, a number left from a longer list.
    for (const Case& c : {Case{-1, 0}, Case{0, 1}, Case{3, 4}, Case{4, 0}, Case{9, 0}}) {
        SCOPED_TRACE(c.last);
        EXPECT_EQ(tips.NextIndex(c.last), c.next);
    }
    QTemporaryDir dir;
    QFile tpsFile(dir.filePath("French.tps"));
    ASSERT_TRUE(tpsFile.open(QIODevice::WriteOnly));
    // The empty line in the middle must not become a tip of its own.
    tpsFile.write("one\n\ntwo\n");
    tpsFile.close();
    // The tips file takes the name of the language file; where there is none for the language, as
    // with German here, the name falls back to the product's.
    EXPECT_EQ(TipsFileName(dir.filePath("French.LNG"), dir.path(), "Harlock"), dir.filePath("French.tps"));
    EXPECT_EQ(TipsFileName(dir.filePath("German.LNG"), dir.path(), "Harlock"), dir.path() + "/Harlock.tps");
    TTips loaded;
    EXPECT_TRUE(loaded.LoadFromFile(dir.filePath("French.tps")));
    EXPECT_EQ(loaded.Tips, (QStringList{"one", "two"}));
    // A failed load also empties the list, so the tips of the file read before do not stay.
    EXPECT_FALSE(loaded.LoadFromFile(dir.filePath("missing.tps")));
    EXPECT_TRUE(loaded.Tips.isEmpty());
}

TEST_F(MainWindowTest, TipsStartAfterTheLastShownAndRememberIt)
{
    TfmMain* main = Create(true);
    main->Tips()->Tips = {"t0", "t1", "t2", "t3", "t4", "t5"};
    GetAppSettings()->ShowTipsOnStartup = true;
    GetAppSettings()->LastTip = 3;
    QList<int> shown;
    // Replaces the dialog, so the test sees which tip was chosen without any window opening.
    main->OnShowTips = [&](TTips* tips) { shown << tips->CurrentTip; };
    main->ShowTips(false);
    EXPECT_EQ(shown, (QList<int>{4}));
    // The tip is stored when it is shown, so the next start goes on with 5 instead of repeating 4.
    EXPECT_EQ(GetAppSettings()->LastTip, 4);
    main->ShowTips(false);
    EXPECT_EQ(shown, (QList<int>{4, 5}));
    // Switched off: only Help > Tip of the Day shows them.
    main->OnShowTips = [&](TTips* tips) {
        shown << tips->CurrentTip;
        tips->ShowAtStartup = false;
    };
    // The forced call works whatever the setting is. It shows tip 0, since 5 was the last of six,
    // and its handler then switches the setting off.
    main->ShowTips(true);
    EXPECT_FALSE(GetAppSettings()->ShowTipsOnStartup);
    // Not forced and switched off, so nothing is added to the list of shown tips.
    main->ShowTips(false);
    EXPECT_EQ(shown, (QList<int>{4, 5, 0}));
}

TEST_F(MainWindowTest, ExternalToolsGetTheirParametersAndAMissingProgramIsReported)
{
    QTemporaryDir dir;
    const QString script = dir.filePath("tool.sh");
    const QString out = dir.filePath("out.txt");
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // The script writes each argument followed by a bar and then appends its working folder,
        // which gives "one|two words|" and the folder. The bars show where one argument ends, so a
        // wrong split of the quoted words would be seen.
        f.write("#!/bin/sh\nprintf '%s|' \"$@\" > \"" + out.toUtf8() + "\"\npwd >> \"" + out.toUtf8() + "\"\n");
        f.close();
        // The file can be started only with the execute right, which a newly written file does not
        // have.
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    TExternalTools* tools = GetAppSettings()->GetExtTools();
    TExtTool* good = tools->Items.Add();
    good->Name = "Good";
    good->ProgramFile = script.toUtf8();
    good->Params = "one \"two words\"";
    good->WorkDir = dir.path().toUtf8();
    TExtTool* missing = tools->Items.Add();
    missing->Name = "Missing";
    // A path that does not exist: the tool can be set up, but starting it has to fail.
    missing->ProgramFile = dir.filePath("nothing-here").toUtf8();
    TExtTool* empty = tools->Items.Add();
    // A name without a program; its button has to be there but disabled.
    empty->Name = "Empty";
    TfmMain* main = Create(true);
    // The button names count from 1 while the tool list counts from 0, hence the i - 1 in the loop
    // below.
    TBarItem* first = main->Item(QStringLiteral("bbExtTool1"));
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->Enabled());
    EXPECT_FALSE(main->Item(QStringLiteral("bbExtTool3"))->Enabled());
    // Each button is a tool button: the program's path as its hint, the program's icon when
    // the program exists, none otherwise; the settings get the tools back unchanged.
    for (int i = 1; i <= 3; ++i) {
        auto* button = qobject_cast<TetdxBarButton*>(main->Item(QStringLiteral("bbExtTool%1").arg(i)));
        ASSERT_TRUE(button) << i;
        EXPECT_EQ(button->Hint(), QString::fromUtf8(tools->Items.GetItem(i - 1)->ProgramFile)) << i;
        // Just the first tool has a program that exists, so the icon must be missing for 2 and 3
        // and present for 1.
        EXPECT_EQ(button->ItemAction()->icon().isNull(), i != 1) << i;
    }
    // Saving reads the tools back from the window. The quoted parameter string must come back as
    // it was typed and not as it was split.
    main->SaveSettings();
    ASSERT_EQ(tools->Items.Count(), 3);
    EXPECT_EQ(tools->Items.GetItem(0)->Params, QByteArray("one \"two words\""));
    EXPECT_EQ(tools->Items.GetItem(0)->WorkDir, dir.path().toUtf8());
    first->OnClick(first);
    // The tool writes its arguments, then its folder: wait for the whole line.
    const QByteArray expected = ("one|two words|" + dir.path()).toUtf8();
    QByteArray written;
    // The tool runs as a separate process, so the file may be missing or half written at first.
    // The test reads it again until the whole text is there, for up to 60 seconds.
    EXPECT_TRUE(test::Eventually(
        [&] {
            QFile result(out);
            // trimmed takes off the line end that pwd writes, which the expected text does not
            // have.
            written = result.open(QIODevice::ReadOnly) ? result.readAll().trimmed() : QByteArray();
            return written == expected;
        },
        60000));
    EXPECT_EQ(written, expected);

    QStringList boxes;
    MessageFormShowHook = [&](QWidget* form) {
        if (auto* m = qobject_cast<TMessageForm*>(form))
            boxes << m->MessageLabel()->text();
        // Closes the message from a timer, because the call that shows it does not return while it
        // is open.
        QTimer::singleShot(0, form, [form] { form->close(); });
    };
    TBarItem* second = main->Item(QStringLiteral("bbExtTool2"));
    second->OnClick(second);
    EXPECT_EQ(boxes, (QStringList{"Cannot start the tool."}));
}

TEST_F(MainWindowTest, FileTypesAreOfferedWithoutForce)
{
    QStringList calls;
    MainWindowHooks().RegisterFileType = [&](const QString&, const QString& id, const QString& description,
                                              bool overwrite, int icon, const QString& ext) {
        // The overwrite flag is written as a number, so the first 0 in the expected lines says
        // that an existing file type is not to be replaced.
        calls << QStringLiteral("%1 %2 %3 %4 %5").arg(ext, id, description).arg(overwrite).arg(icon);
        return true;
    };
    // The types are offered while the main window starts, which is why the hook is in place before
    // it is created.
    Create(true);
    EXPECT_EQ(calls, (QStringList{"gdb Harlock.Database InterBase Database 0 0",
                                  "ib Harlock.Database InterBase Database 0 0",
                                  "fdb Harlock.Database FireBird Database 0 0"}));
}

TEST(NavBarControlSplitter, ClickCollapsesDragSizesWithinTheMinimumRightButtonDoesNothing)
{
    TNavBar bar;
    TNavBarGroup* group = bar.AddGroup(QStringLiteral("ngNavigator"), QStringLiteral("Navigator"));
    auto* control = new QWidget;
    // A known start height of 120, which the click must keep and the drag must exceed.
    group->SetControl(control, 120);
    bar.resize(220, 400);
    bar.show();
    QCoreApplication::processEvents();
    auto* splitter = new TtolvNavBarControlSplitter(control, group);
    splitter->show();
    QCoreApplication::processEvents();
    // With 8 pixels of height, the y of 4 used below is the middle of the splitter.
    ASSERT_EQ(splitter->height(), 8);
    // The events go straight to the splitter: QTest's own mouse state (a button an earlier test
    // left down, a press turned into a double click) is not part of what is tested.
    auto mouse = [&](QEvent::Type type, Qt::MouseButton button, Qt::MouseButtons buttons,
                     QPointF local) {
        // The global position is worked out for each event, since the splitter itself may move
        // when the group changes its height.
        QMouseEvent e(type, local, splitter->mapToGlobal(local), button, buttons, Qt::NoModifier);
        QApplication::sendEvent(splitter, &e);
    };
    auto press = [&](Qt::MouseButton button, QPointF local) {
        mouse(QEvent::MouseButtonPress, button, button, local);
    };
    auto release = [&](Qt::MouseButton button, QPointF local) {
        // A release names its button but reports none as still held, which is how a real one
        // looks.
        mouse(QEvent::MouseButtonRelease, button, Qt::NoButton, local);
    };

    // A right-button press starts nothing.
    press(Qt::RightButton, QPointF(10, 4));
    EXPECT_EQ(splitter->DragState(), TtolvNavBarControlSplitter::dsIdle);
    release(Qt::RightButton, QPointF(10, 4));
    EXPECT_TRUE(group->Expanded());

    // A click that moves at most 4 pixels collapses the group and keeps the height.
    press(Qt::LeftButton, QPointF(10, 4));
    // A move of 2 pixels each way is within the limit of 4, so this remains a click.
    mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPointF(12, 6));
    EXPECT_EQ(splitter->DragState(), TtolvNavBarControlSplitter::dsPressed);
    release(Qt::LeftButton, QPointF(12, 6));
    EXPECT_FALSE(group->Expanded());
    EXPECT_EQ(group->ControlHeight(), 120);
    // Opened again, because the drag below needs an expanded group to size.
    group->SetExpanded(true);

    // Dragging sets the height; below 30 the last accepted height stays.
    auto drag = [&](int y) {
        mouse(QEvent::MouseMove, Qt::NoButton, Qt::LeftButton, QPointF(10, y));
    };
    press(Qt::LeftButton, QPointF(10, 4));
    // From y 4 to 40 is far beyond the click limit, so the state changes to dragging.
    drag(40);
    EXPECT_EQ(splitter->DragState(), TtolvNavBarControlSplitter::dsDragging);
    // The exact height is not checked, only that it grew; the value is kept to compare with after
    // the refused move.
    const int afterFirst = group->ControlHeight();
    EXPECT_GT(afterFirst, 120);
    // This would take the height below the minimum of 30, so the move is ignored instead of being
    // cut to the minimum.
    drag(-200);
    EXPECT_EQ(group->ControlHeight(), afterFirst);
    release(Qt::LeftButton, QPointF(10, 4));
    // The end of a drag must not count as a click, which would have collapsed the group.
    EXPECT_TRUE(group->Expanded());
    EXPECT_EQ(splitter->DragState(), TtolvNavBarControlSplitter::dsIdle);
}

namespace {

QString LiveMainDatabase() { return LiveTestDatabase(QStringLiteral("mainwin")); }

void PointAtLive(TIFDatabase* db) { PointAtLiveDatabase(db, LiveMainDatabase()); }

} // namespace

TEST_F(MainWindowTest, ActionStatesFollowTheRegisteredAndConnectedDatabases)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_FALSE(LiveMainDatabase().isEmpty());
    TFakeExplorer explorer;
    SetExplorerWindow(&explorer);
    TfmMain* main = Create(true);
    // With the creators in place, the states below depend on the databases and not on missing
    // windows.
    for (int kind : {1, 2, 3, 5, 6})
        InstallNothing(DatabaseWindowCreatorName(kind));
    for (const QString& name : QStringList{creators::kExtractMetadata, creators::kNewObject, creators::kDuplicateObject,
                                creators::kGrantManager, creators::kDependencyTree, creators::kHTMLReport,
                                creators::kTableAlteringMonitor, creators::kRoleManager, creators::kDatabaseMonitor,
                                creators::kIndexRebuild, creators::kDatabaseProperties})
        InstallNothing(name);
    const QStringList actions{"aSQLEditor",    "aQueryBuilder", "aPrintMetadata",   "aNewObject",
                              "aGrantManager", "aToDo",         "aExtractMetaData", "aRebuildIndex",
                              "aDBProps",      "aTableChanges", "aRoleManager",     "aDBInfo",
                              "aServerProps",  "aServerLog"};
    // Gives one digit per command in the order of the list above, so a whole state can be compared
    // as one string.
    auto states = [&] {
        main->UpdateActions();
        QString out;
        for (const QString& a : actions)
            out += main->Action(a)->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return out;
    };
    EXPECT_EQ(states(), QStringLiteral("00000000000000")) << "no database";
    TIFDatabase* db = AddDatabase(QStringLiteral("Live"));
    PointAtLive(db);
    Global->SetCurrentDatabase(db);
    // The digits at places 6 to 9 are on: to-do list, metadata extract, index rebuild and database
    // properties. These do not wait for a connection.
    EXPECT_EQ(states(), QStringLiteral("00000111100000")) << "one registered";
    ASSERT_TRUE(db->Connect());
    // A connection adds the remaining database commands; aServerProps and aServerLog, the last
    // two, stay off.
    EXPECT_EQ(states(), QStringLiteral("11111111111100")) << "one connected";
    db->Disconnect();
    SetExplorerWindow(nullptr);
}

TEST_F(MainWindowTest, CommandLineConnectsARegisteredFileAndOffersAnotherSpellingToTheWizard)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_FALSE(LiveMainDatabase().isEmpty());
    TfmMain* main = Create(true);
    TIFDatabase* db = AddDatabase(QStringLiteral("Live"));
    PointAtLive(db);
    int wizards = 0;
    Install(creators::kRegisterDatabaseWizard, [&](TRegisterDatabaseRequest&) -> QObject* {
        ++wizards;
        return nullptr;
    });
    const QString registered = db->GetConnectString();
    // The ending matters because the command line goes by it, and its letters make sure that the
    // upper-case form below is a different string.
    ASSERT_TRUE(registered.endsWith(QStringLiteral(".fdb")));
    // Upper case still finds the registration, so the comparison ignores case; the database is
    // connected and no wizard is asked for.
    EXPECT_EQ(main->HandleCommandLine({registered.toUpper()}).Kind, TCommandLineRequest::clConnect);
    EXPECT_TRUE(db->GetConnected());
    EXPECT_EQ(wizards, 0);
    // Another loopback address: it may lead to the same server, but the text differs from the
    // registered one, so the file counts as not registered.
    const QString otherSpelling = QStringLiteral("127.0.0.2:") + LiveMainDatabase();
    EXPECT_EQ(main->HandleCommandLine({otherSpelling}).Kind, TCommandLineRequest::clRegister);
    EXPECT_EQ(wizards, 1);
    db->Disconnect();
}

namespace {

// A child window with a main menu of its own: "&Tools" (merged into the main Tools menu)
// and "&Report" (a menu of its own).
class TMenuChild : public TTestChild {
public:
    // Builds the menu that the merge test needs: one submenu whose caption also exists in the main
    // window and one that does not.
    explicit TMenuChild(QWidget* parent = nullptr) : TTestChild(parent)
    {
        Bars = new TBarManager(this, QStringLiteral("bmChild"));
        TBar* menu = Bars->AddBar(QStringLiteral("ChildMenu"), QStringLiteral("Menu"), nullptr);
        // Marks the bar as the window's main menu, which makes it the one to merge; other bars of
        // a child stay its own.
        menu->SetMainMenu(true);
        auto* tools = Bars->AddItem<TBarSubItem>(QStringLiteral("bbChildTools"));
        tools->SetCaption(QStringLiteral("&Tools"));
        auto* designer = Bars->AddItem<TBarButton>(QStringLiteral("bbDesign"));
        designer->SetCaption(QStringLiteral("Design"));
        tools->ItemLinks().Add(designer);
        auto* report = Bars->AddItem<TBarSubItem>(QStringLiteral("bbReport"));
        report->SetCaption(QStringLiteral("&Report"));
        menu->ItemLinks().Add(tools);
        menu->ItemLinks().Add(report);
    }
    // The base class answers null here, which gives the main window nothing to merge.
    TBarManager* GetToolbars() const override { return Bars; }
    TBarManager* Bars = nullptr;
};

QStringList Captions(TBarItemLinks& links)
{
    QStringList out;
    for (int i = 0; i < links.Count(); ++i)
        out << links[i].Item->Caption();
    return out;
}

} // namespace

TEST_F(MainWindowTest, AChildsMainMenuIsMergedWhileItIsActive)
{
    TfmMain* main = Create(true);
    TBar* mainMenu = main->FindBar(QStringLiteral("MainMenu"));
    auto* tools = qobject_cast<TBarSubItem*>(main->Item(QStringLiteral("bbTools")));
    // Taken before the child opens, so the end of the test can show that the menu is restored
    // exactly.
    const QStringList menuBefore = Captions(mainMenu->ItemLinks());
    const int toolsBefore = tools->ItemLinks().Count();
    TMenuChild* child = Open<TMenuChild>(QStringLiteral("Designer"));
    main->Manager()->SetActiveWindow(child);
    QCoreApplication::processEvents();
    ASSERT_EQ(main->MergedChild(), child);
    QStringList merged = Captions(mainMenu->ItemLinks());
    // One more entry and not two: "&Report" is new, while "&Tools" goes into the menu that already
    // has this name.
    EXPECT_EQ(merged.size(), menuBefore.size() + 1);
    EXPECT_EQ(merged.value(1), QStringLiteral("&Report"));
    ASSERT_EQ(tools->ItemLinks().Count(), toolsBefore + 1);
    // The child's submenu is added at the end of the main Tools menu, with the window's caption in
    // front to tell whose tools they are.
    EXPECT_EQ(tools->ItemLinks()[toolsBefore].Item->Caption(), QStringLiteral("Designer &Tools"));
    EXPECT_TRUE(tools->ItemLinks()[toolsBefore].BeginGroup);

    // Another window active: every merged link goes.
    TTestChild* other = Open(QStringLiteral("other"));
    main->Manager()->SetActiveWindow(other);
    QCoreApplication::processEvents();
    EXPECT_EQ(main->MergedChild(), nullptr);
    // The links must go when another window becomes active, or the menu would still offer commands
    // of a window in the background.
    EXPECT_EQ(Captions(mainMenu->ItemLinks()), menuBefore);
    EXPECT_EQ(tools->ItemLinks().Count(), toolsBefore);
}

TEST_F(MainWindowTest, CtrlTabBecomesTheSwitchMessageWhichNeedsTwoWindows)
{
    TfmMain* main = Create(true);
    TTestChild* only = Open(QStringLiteral("only"));
    // Counts the posted message on its way to the main window; returning false lets the event go
    // on to its receiver.
    struct TCounter : QObject {
        int Messages = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            Messages += e->type() == MessageEventType(WM_CTRLTAB) ? 1 : 0;
            return false;
        }
    } counter;
    main->installEventFilter(&counter);
    struct TKeys : QObject {
        int Tabs = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(e)->key() == Qt::Key_Tab)
                ++Tabs;
            return false;
        }
    } keys;
    // Set on the child itself, so it sees just the keys that the program lets through to it.
    only->installEventFilter(&keys);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Tab, Qt::ControlModifier);
    // Sent through the application, so that handlers installed there see the key before the child
    // does.
    QApplication::sendEvent(only, &press);
    QCoreApplication::processEvents();
    // The key is swallowed and the message posted; with one window it does nothing.
    EXPECT_EQ(keys.Tabs, 0);
    EXPECT_EQ(counter.Messages, 1);
    EXPECT_EQ(main->Manager()->ActiveWindow(), only);
    QKeyEvent plain(QEvent::KeyPress, Qt::Key_Tab, Qt::NoModifier);
    // Tab without Ctrl has to arrive, which also shows that the filter works and that the zero
    // above is not for lack of counting.
    QApplication::sendEvent(only, &plain);
    EXPECT_EQ(keys.Tabs, 1);
    main->removeEventFilter(&counter);
}

TEST_F(MainWindowTest, NewsCheckRunsWhenDueAndWaitsWhileBusyOrUnderADialog)
{
    TfmMain* main = Create(true);
    int checks = 0;
    // A background check adds 1 and one in the foreground 100, so a check of the wrong kind cannot
    // be mistaken for a right one.
    MainWindowHooks().OpenNews = [&](bool background) { checks += background ? 1 : 100; };
    TBaseInfoDirect* info = GetAppSettings()->GetInfoDirect();
    test::TFakeServerKind kind;
    SetServerKind(&kind);
    main->StartNewsDetector();
    // The first tick comes after 3 seconds; from then on the interval is 30 seconds, as checked in
    // the loop.
    EXPECT_EQ(main->NewsDetector()->interval(), 3000);
    QDialog dialog(main);
    dialog.setModal(true);
    struct Case {
        const char* address;
        bool autoPoll;
        // 0 lies so far back that a poll is due, while 1e9 lies in the future, so none is.
        double lastUpdate; // days since 1899-12-30
        bool busy;
        bool modal;
        int checks;
        // 1 for a poll that had to wait and is made up for, 0 where the first tick has polled
        // already or where there is no reason to poll.
        int checksOnTheNextTick;
    };
    // A poll counts whatever comes of it (a failed fetch included): the next tick, 30 s
    // later, polls again only when the first one waited.
    const Case cases[] = {
        {"https://news.example/", true, 0, false, false, 1, 0},
        {"https://news.example/", false, 0, false, false, 0, 0},
        {"https://news.example/", true, 1e9, false, false, 0, 0},
        {"https://news.example/", true, 0, true, false, 0, 1},
        // A wizard or dialog waits for the user: the window must not come up over it.
        {"https://news.example/", true, 0, false, true, 0, 1},
        // Without an address there is nothing to poll.
        {"", true, 0, false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.address << " " << c.autoPoll << " " << c.lastUpdate << " " << c.busy
                                        << " " << c.modal);
        checks = 0;
        kind.NewsAddress = QString::fromLatin1(c.address);
        info->AutoPoll = c.autoPoll;
        // Written again for each row, because a poll in the row before may have changed it.
        info->LastUpdate = c.lastUpdate;
        if (c.busy)
            main->IncBusy();
        if (c.modal)
            dialog.show();
        // Called directly, so the test does not have to wait for the timer.
        main->NewsTick();
        if (c.busy)
            main->DecBusy();
        // Both obstacles are gone before the second tick, which then shows whether the poll was
        // put off or dropped.
        dialog.hide();
        EXPECT_EQ(checks, c.checks);
        EXPECT_EQ(main->NewsDetector()->interval(), 30000);
        checks = 0;
        main->NewsTick();
        EXPECT_EQ(checks, c.checksOnTheNextTick);
    }
    SetServerKind(nullptr);
}

TEST_F(MainWindowTest, MainCommandKeysWorkFromAChildWindow)
{
    TfmMain* main = Create(true);
    TTestChild* a = Open(QStringLiteral("a"));
    TTestChild* b = Open(QStringLiteral("b"));
    ASSERT_EQ(main->Manager()->ActiveWindow(), b);
    // The key belongs to a command that needs more than one window, so its state is brought up to
    // date before it is used.
    main->UpdateActions();
    ASSERT_TRUE(main->Action(QStringLiteral("aNextWindow"))->isEnabled());
    // The key goes to a widget inside the child, not to the main window that owns the command.
    // With two windows, the next one after b is a.
    QTest::keyClick(b->ClientPanel(), Qt::Key_F6);
    QCoreApplication::processEvents();
    EXPECT_EQ(main->Manager()->ActiveWindow(), a);
}

TEST_F(MainWindowTest, PluginsMenuIsEnabledOnlyWithPluginCommands)
{
    TfmMain* main = Create(true);
    auto* plugins = qobject_cast<TBarSubItem*>(main->Item(QStringLiteral("bbPlugins")));
    ASSERT_TRUE(plugins);
    EXPECT_FALSE(plugins->Enabled());
    EXPECT_FALSE(main->FindBar(QStringLiteral("Plugins"))->BarVisible());
    MainWindowHooks().BuildPluginMenus = [](TBarManager* bars, TBar* bar, TBarSubItem* menu, TBarSubItem*) {
        auto* command = bars->AddItem<TBarButton>(QStringLiteral("bbPluginCommand"));
        command->SetCaption(QStringLiteral("Test data"));
        menu->ItemLinks().Add(command);
        bar->ItemLinks().Add(command);
        // The number of commands added; the menu and its bar are switched on by it.
        return 1;
    };
    main->BuildPluginMenus();
    EXPECT_TRUE(plugins->Enabled());
    // The regular update must not switch the menu off again, as it would if it judged by something
    // other than the built commands.
    main->UpdateActions();
    EXPECT_TRUE(plugins->Enabled());
    EXPECT_EQ(plugins->ItemLinks().Count(), 1);
    // The bar hidden for having nothing shows with the first command added; once the user
    // hides it, it stays hidden when the commands are built again.
    TBar* bar = main->FindBar(QStringLiteral("Plugins"));
    EXPECT_TRUE(bar->BarVisible());
    bar->SetBarVisible(false);
    // Building again must leave the bar hidden, because this time hiding it was the user's choice
    // and not for lack of commands.
    main->BuildPluginMenus();
    EXPECT_FALSE(bar->BarVisible());
}
