// Database-bound windows on the test server: real attachments made behind the waiting
// frame, the listing rules and the placements per database.

#include "shell/BaseDBDependF.h"

#include "ibmodel/IBHooks.h"
#include "ibmodel/IBMeta.h"
#include "platform/Registry.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/WaitingFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "tests/shell/helpers/DBDependWindow.h"
#include "tests/shell/helpers/LiveDatabase.h"
#include "tests/shell/helpers/TempRegistry.h"
#include "tests/support/FakeServerKind.h"
#include "widgets/core/ChildHost.h"
#include "widgets/core/FormStorage.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMenu>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using namespace harlock::test;

namespace {

// A registration whose failed connect marks it, as the explorer marks a failed node.
class TLiveDatabase : public TIFDatabase {
public:
    bool Failed = false;
    // Sets the mark and throws on, so callers see the same failure as from the base class. Nothing
    // clears Failed, so one failed attempt marks the object for the rest of the test.
    bool DoConnect() override
    {
        try {
            return TIFDatabase::DoConnect();
        } catch (...) {
            Failed = true;
            throw;
        }
    }
    bool HasConnectionError() const override { return Failed; }
};

// The extra flag lives on the window because it is set from a timer callback while the connect is
// still running, and read after it has returned.
class TLiveWindow : public TCountingDBWindow {
public:
    using TCountingDBWindow::TCountingDBWindow;
    bool SawWaitingFrame = false;
};

class LiveDBDependWindows : public TempRegistryTest {
protected:
    void SetUp() override
    {
        TempRegistryTest::SetUp();
        // A plain return and not a skip: each test asks for the server itself on its first line.
        // Manager stays null then, and TearDown takes that as the sign that nothing was built.
        if (!FbTestEnv::get().available())
            return;
        CreateAppSettings();
        Main = std::make_unique<QWidget>();
        Main->resize(900, 700);
        auto* area = new QMdiArea(Main.get());
        area->resize(900, 700);
        Host = new TChildHost(Main.get(), area);
        Manager = new TWindowsManager(Main.get(), Host);
        const QString live = LiveTestDatabase(QStringLiteral("dbdepend"));
        // Three registrations of one file. They are separate objects with separate attachments, so
        // the window code treats them as three databases.
        for (auto [db, alias] : {std::pair{&First, "First"}, {&Second, "Second"}, {&Third, "Third"}}) {
            db->SetAlias(alias);
            PointAtLiveDatabase(db, live);
            Databases.append(db);
        }
        // No database exists under this name, so an attach to it fails even though the server is
        // running.
        PointAtLiveDatabase(&Missing, live + QStringLiteral(".missing"));
        Missing.SetAlias("Missing");
        Databases.append(&Missing);
        ChildWindowHooks().RegisteredDatabases = [this] { return Databases; };
        ChildWindowHooks().GetCurrentDatabase = [this] { return Current; };
        ChildWindowHooks().SetCurrentDatabase = [this](TMetaDatabase* db) { Current = db; };
        // Makes the window type that ShowDBDependWindow opens for kind 3; Open below depends on it
        // for its cast.
        RegisterFormCreator(DatabaseWindowCreatorName(3),
                            [](QObject*) -> QObject* { return CreateForm<TLiveWindow>(); });
    }
    // The order follows who uses whom: windows close while their manager is alive, the manager
    // goes before the main widget, and the databases disconnect once no window refers to them. The
    // hooks capture this and are cleared last but for the settings.
    void TearDown() override
    {
        if (Manager) {
            UnregisterFormCreator(DatabaseWindowCreatorName(3));
            Manager->CloseAllExcept(false, nullptr);
            QCoreApplication::processEvents();
            delete Manager;
            Main.reset();
            // Closed windows may be waiting in deleteLater, which processEvents does not carry out
            // at this loop level; without this call they could outlive the databases and settings
            // they use.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            for (TMetaDatabase* db : Databases)
                if (db->GetConnected())
                    db->Disconnect();
            ChildWindowHooks() = {};
            FreeAppSettings();
        }
        TempRegistryTest::TearDown();
    }
    // With mode 0 a window already open on the database is reused; with mode 1 the last layout
    // test gets a second window on the same one.
    TLiveWindow* Open(TMetaDatabase* db, int mode = 0)
    {
        return static_cast<TLiveWindow*>(ShowDBDependWindow(3, mode, db));
    }
    // Refills the list first, since what is listed depends on connection states that a test may
    // just have changed. The result is -1 when the database is not listed.
    int ComboIndexOf(TLiveWindow* w, TMetaDatabase* db)
    {
        w->FillDatabaseCombo();
        return w->DatabaseCombo()->findData(QVariant::fromValue<QObject*>(db));
    }
    QStringList Listed(TLiveWindow* w)
    {
        w->FillDatabaseCombo();
        QStringList aliases;
        for (int i = 0; i < w->DatabaseCombo()->count(); ++i)
            aliases << QString::fromUtf8(
                qobject_cast<TMetaDatabase*>(w->DatabaseCombo()->itemData(i).value<QObject*>())->GetAlias());
        return aliases;
    }

    // Held by value, so they are destroyed after TearDown, when the windows that point to them are
    // gone.
    TLiveDatabase First, Second, Third, Missing;
    QList<TMetaDatabase*> Databases;
    TMetaDatabase* Current = nullptr;
    std::unique_ptr<QWidget> Main;
    TChildHost* Host = nullptr;
    TWindowsManager* Manager = nullptr;
    TFakeServerKindScope Kind;
};

TEST_F(LiveDBDependWindows, SwitchingAsksConnectsAndRefreshesOrKeepsThePreviousDatabase)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_FALSE(LiveTestDatabase(QStringLiteral("dbdepend")).isEmpty());
    ASSERT_TRUE(First.Connect());
    TLiveWindow* w = Open(&First);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->GetDatabase(), &First);
    w->SetSaveState(true);

    // Declined: the window stays on the first database, the second stays detached.
    int asked = 0;
    w->OnAskConnect = [&](TMetaDatabase* db) {
        EXPECT_EQ(db, &Second);
        // The comma expression counts the question and then answers no.
        return ++asked, false;
    };
    const int second = ComboIndexOf(w, &Second);
    ASSERT_GE(second, 0);
    // Emitted by hand because setting the index from code does not raise activated, which stands
    // for a choice by the user.
    emit w->DatabaseCombo()->activated(second);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w->GetDatabase(), &First);
    EXPECT_FALSE(Second.GetConnected());
    // The combo has to go back as well, or it would name a database that the window does not show.
    EXPECT_EQ(w->DatabaseCombo()->currentData().value<QObject*>(), &First);
    EXPECT_EQ(w->Activated, 0);

    // Accepted: attached in the worker behind the window's waiting frame, then refreshed.
    w->OnAskConnect = [](TMetaDatabase*) { return true; };
    // Queued before the switch, so it fires in the event loop that runs while the connect is
    // waiting. Looking for the frame after the switch would be too late, as the wait is over by
    // then.
    QTimer::singleShot(0, w, [w] {
        auto* frame = w->ClientPanel()->findChild<TWaitingFrame*>();
        w->SawWaitingFrame = frame && !frame->isHidden();
    });
    emit w->DatabaseCombo()->activated(ComboIndexOf(w, &Second));
    EXPECT_TRUE(Second.GetConnected());
    EXPECT_TRUE(w->SawWaitingFrame);
    EXPECT_EQ(w->GetDatabase(), &Second);
    EXPECT_EQ(Current, &Second);
    EXPECT_EQ(w->Activated, 1);
    EXPECT_EQ(w->DatabaseCombo()->currentData().value<QObject*>(), &Second);

    // A registration that cannot attach: one error box, the window stays.
    int boxes = 0;
    // The box is closed from a timer, once its own loop is running; without that the test would
    // wait for a user.
    MessageFormShowHook = [&boxes](QWidget* form) {
        ++boxes;
        QTimer::singleShot(0, form, [form] { form->close(); });
    };
    // The box has told the user already, so the exception that stops the switch is the quiet kind.
    EXPECT_THROW(w->SetDatabase(&Missing), EQuietException);
    MessageFormShowHook = nullptr;
    EXPECT_EQ(boxes, 1);
    EXPECT_FALSE(Missing.GetConnected());
    EXPECT_EQ(w->GetDatabase(), &Second);
}

TEST_F(LiveDBDependWindows, ShowConnectedDBsHidesDisconnectedAndFailedDatabases)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_FALSE(LiveTestDatabase(QStringLiteral("dbdepend")).isEmpty());
    ASSERT_TRUE(First.Connect());
    // Sets the failure mark on Missing, which is what keeps it out of the list below even before
    // ShowConnectedDBs is on.
    EXPECT_ANY_THROW(Missing.Connect());
    ASSERT_TRUE(Missing.HasConnectionError());
    TLiveWindow* w = Open(&First);
    ASSERT_NE(w, nullptr);
    // Second and Third are not connected but have not failed, so they are listed.
    EXPECT_EQ(Listed(w), (QStringList{"First", "Second", "Third"}));
    GetAppSettings()->GetTools()->ShowConnectedDBs = true;
    EXPECT_EQ(Listed(w), (QStringList{"First"}));
    ASSERT_TRUE(Third.Connect());
    EXPECT_EQ(Listed(w), (QStringList{"First", "Third"}));
    // With hosts hidden the menu is flat and its actions carry databases, which the loop below
    // needs to read an alias from each.
    GetAppSettings()->GetDBExplorer()->ShowHosts = false;
    w->FillDatabaseListMenu();
    QStringList menu;
    for (QAction* a : w->DatabaseListMenu()->actions())
        menu << QString::fromUtf8(qobject_cast<TMetaDatabase*>(a->data().value<QObject*>())->GetAlias());
    EXPECT_EQ(menu, (QStringList{"First", "Third"}));
}

TEST_F(LiveDBDependWindows, ReuseRestoresAMinimizedWindowAndPlacementsStayPerDatabase)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_FALSE(LiveTestDatabase(QStringLiteral("dbdepend")).isEmpty());
    ASSERT_TRUE(First.Connect());
    ASSERT_TRUE(Second.Connect());
    TLiveWindow* a = Open(&First);
    TLiveWindow* b = Open(&Second);
    ASSERT_TRUE(a && b);
    ASSERT_NE(a, b);
    a->SetWindowStateValue(wsMinimized);
    EXPECT_EQ(Open(&First), a);
    EXPECT_EQ(a->WindowStateValue(), wsNormal);
    // Counts hidden and minimized windows too, so a second window made by the reuse would show up
    // here.
    int windows = 0;
    for (QWidget* widget : QApplication::allWidgets())
        windows += dynamic_cast<TLiveWindow*>(widget) != nullptr;
    EXPECT_EQ(windows, 2);

    // Each database keeps its own placement; the desktop marks record "IsActive".
    const QRect aBounds(10, 20, 320, 210), bBounds(60, 40, 400, 260);
    a->SetWindowStateValue(wsNormal);
    b->SetWindowStateValue(wsNormal);
    a->SetFrameBounds(aBounds);
    b->SetFrameBounds(bBounds);
    GetAppSettings()->GetEnvPreferences()->SaveDesktop = true;
    // This flag is the one difference between the two saves: the first window is stored as part of
    // the desktop and gets IsActive true, the second gets false.
    Manager->ClosingForDesktop = true;
    a->SaveLayout();
    Manager->ClosingForDesktop = false;
    b->SaveLayout();
    for (TLiveWindow* w : {a, b}) {
        // Moves both windows away first, so that the right bounds can come from nowhere but the
        // store.
        w->SetFrameBounds(QRect(0, 0, 100, 100));
        w->RestoreLayout();
    }
    EXPECT_EQ(a->FrameBounds(), aBounds);
    EXPECT_EQ(b->FrameBounds(), bBounds);
    const QString sub = GetServerKind()->GetToolSubKey(3);
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKey(GetServerKind()->GetDBFormsKey() + "\\First\\" + sub, false));
    EXPECT_TRUE(reg.ReadBool("IsActive"));
    ASSERT_TRUE(reg.OpenKey(GetServerKind()->GetDBFormsKey() + "\\Second\\" + sub, false));
    EXPECT_FALSE(reg.ReadBool("IsActive"));

    // A new window on the second database opens at the second database's placement.
    TLiveWindow* c = Open(&Second, 1);
    ASSERT_NE(c, b);
    EXPECT_EQ(c->FrameBounds(), bBounds);
}

} // namespace

TEST_F(LiveDBDependWindows, AFailedConnectInTheWorkerComesBackAsTextNotThroughTheHook)
{
    HARLOCK_REQUIRE_FB_SERVER();
    // The hook shows windows: it must never run on the worker.
    int hookCalls = 0;
    IFModelHooks().ConnectError = [&](QObject*, bool, QString&) { ++hookCalls; };
    QString error;
    // The failure has to come back through the return value and the text, so that the caller can
    // report it on the thread that owns the windows.
    EXPECT_FALSE(ConnectDatabaseInWorker(&Missing, &error, nullptr));
    IFModelHooks().ConnectError = nullptr;
    EXPECT_EQ(hookCalls, 0);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_FALSE(Missing.GetConnected());
    // The flag must not be on after the worker is done.
    EXPECT_FALSE(Missing.RaiseConnectErrors);
}
