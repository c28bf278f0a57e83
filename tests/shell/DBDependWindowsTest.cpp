#include "shell/BaseDBDependF.h"

#include "metamodel/core/MetaDatabases.h"
#include "platform/Registry.h"
#include "shell/dialogs/WaitingFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/FormStorage.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "widgets/core/Splitter.h"
#include "tests/shell/helpers/TempRegistry.h"
#include "tests/support/FakeServerKind.h"
#include "widgets/core/ChildHost.h"

#include <QApplication>
#include <QComboBox>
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
    bool Fails = false;
    bool Error = false;
    bool DoConnect() override
    {
        QThread::msleep(30);
        if (Fails)
            throw Exception(QStringLiteral("cannot attach"));
        return true;
    }
    bool HasConnectionError() const override { return Error; }
};

class TTestDBWindow : public TfmBaseDBDependTool {
public:
    using TfmBaseDBDependTool::TfmBaseDBDependTool;
    TBarManager* GetToolbars() const override { return nullptr; }
    int32_t GetObjectKind() const override { return 3; }
    int Activated = 0;
    void DatabaseActivated() override { ++Activated; }
};

class DBDependWindows : public test::TempRegistryTest {
protected:
    void SetUp() override
    {
        test::TempRegistryTest::SetUp();
        CreateAppSettings();
        Main = std::make_unique<QWidget>();
        Host = new TChildHost(Main.get(), new QMdiArea(Main.get()));
        Manager = new TWindowsManager(Main.get(), Host);
        for (auto* db : {&A, &B, &C}) {
            db->SetAlias(db == &A ? "alpha\\x" : db == &B ? "beta" : "gamma");
            Databases.append(db);
        }
        A.SetConnected(true);
        ChildWindowHooks().RegisteredDatabases = [this] { return Databases; };
        ChildWindowHooks().GetCurrentDatabase = [this] { return Current; };
        ChildWindowHooks().SetCurrentDatabase = [this](TMetaDatabase* db) { Current = db; };
        RegisterFormCreator(DatabaseWindowCreatorName(3), [](QObject*) -> QObject* {
            return CreateForm<TTestDBWindow>();
        });
    }
    void TearDown() override
    {
        UnregisterFormCreator(DatabaseWindowCreatorName(3));
        Manager->CloseAllExcept(false, nullptr);
        QCoreApplication::processEvents();
        delete Manager;
        Main.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ChildWindowHooks() = {};
        FreeAppSettings();
        test::TempRegistryTest::TearDown();
    }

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
    w->OnAskConnect = [&asked](TMetaDatabase*) { return ++asked, false; };
    EXPECT_THROW(w->SetDatabase(&B), EQuietException);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(w->GetDatabase(), &A);
    EXPECT_FALSE(B.GetConnected());

    w->OnAskConnect = [](TMetaDatabase*) { return true; };
    w->SetSaveState(true);
    w->FillDatabaseCombo();
    const int index = w->DatabaseCombo()->findData(QVariant::fromValue<QObject*>(&B));
    ASSERT_GE(index, 0);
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
    MessageFormShowHook = [&boxes](QWidget* form) {
        ++boxes;
        QTimer::singleShot(0, form, [form] { form->close(); });
    };
    emit w->DatabaseCombo()->activated(cIndex);
    MessageFormShowHook = nullptr;
    EXPECT_EQ(boxes, 1);
    EXPECT_EQ(w->GetDatabase(), &B);
    EXPECT_EQ(w->DatabaseCombo()->currentData().value<QObject*>(), &B);
}

TEST_F(DBDependWindows, ListingFollowsShowConnectedDBs)
{
    auto* w = static_cast<TTestDBWindow*>(ShowDBDependWindow(3, 0, &A));
    ASSERT_NE(w, nullptr);
    C.Error = true;
    w->FillDatabaseCombo();
    EXPECT_EQ(w->DatabaseCombo()->count(), 2);
    EXPECT_EQ(w->DatabaseCombo()->itemText(0), "alpha\\x []");
    GetAppSettings()->GetTools()->ShowConnectedDBs = true;
    w->FillDatabaseCombo();
    EXPECT_EQ(w->DatabaseCombo()->count(), 1);
}

TEST_F(DBDependWindows, ReuseRestoresAMinimizedWindowAndPlacementsArePerDatabase)
{
    B.SetConnected(true);
    auto* a = static_cast<TTestDBWindow*>(ShowDBDependWindow(3, 0, &A));
    auto* b = static_cast<TTestDBWindow*>(ShowDBDependWindow(3, 0, &B));
    ASSERT_NE(a, b);
    a->SetWindowStateValue(wsMinimized);
    EXPECT_EQ(ShowDBDependWindow(3, 0, &A), a);
    EXPECT_EQ(a->WindowStateValue(), wsNormal);
    EXPECT_NE(ShowDBDependWindow(3, 1, &A), a);
    const QString sub = GetServerKind()->GetToolSubKey(3);
    ASSERT_FALSE(sub.isEmpty());
    EXPECT_EQ(a->GetStorageSection(0), "alpha#5Cx\\" + sub);
    EXPECT_EQ(b->GetStorageSection(0), "beta\\" + sub);
    EXPECT_THROW(ShowDBDependWindow(7, 0, &A), EDBDependWindow);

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
    DatabaseConnector = [&release](TMetaDatabase* db) {
        while (!release)
            QThread::msleep(5);
        return db->Connect();
    };
    // The waiting frame covers the window's client panel and keeps other input away;
    // Cancel ends the wait at once.
    auto* w = static_cast<TTestDBWindow*>(ShowDBDependWindow(3, 0, &A));
    ASSERT_NE(w, nullptr);
    bool sawFrame = false;
    QTimer::singleShot(50, [&] {
        auto* frame = w->ClientPanel()->findChild<TWaitingFrame*>();
        sawFrame = frame && !frame->isHidden() && !frame->CancelButton()->isHidden();
        QTest::keyClick(w->DatabaseCombo(), Qt::Key_Down); // dropped while waiting
        if (frame)
            frame->CancelButton()->click();
    });
    const int before = w->DatabaseCombo()->currentIndex();
    EXPECT_FALSE(ConnectDatabaseInWorker(&B, nullptr, w->ClientPanel()));
    EXPECT_TRUE(sawFrame);
    EXPECT_EQ(w->DatabaseCombo()->currentIndex(), before);
    EXPECT_EQ(w->ClientPanel()->findChild<TWaitingFrame*>(), nullptr);
    release = true;
    for (int i = 0; i < 100 && !B.GetConnected(); ++i)
        QThread::msleep(5);
    QCoreApplication::processEvents();
    QThread::msleep(50);
    QCoreApplication::processEvents();
    EXPECT_FALSE(B.GetConnected());
    DatabaseConnector = nullptr;
}

} // namespace

TEST_F(DBDependWindows, NavigationBarWidthAndVisibilityAreStoredPerKind)
{
    auto* w = static_cast<TTestDBWindow*>(ShowDBDependWindow(3, 0, &A));
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->NavBarSplitter()->IsOpened());
    EXPECT_EQ(w->DatabaseCombo()->parentWidget()->objectName(), QStringLiteral("paDatabases"));
    w->NavBarSplitter()->SetOpenSize(250);
    w->NavBarSplitter()->CloseSplitter();
    const QString key = Kind.Kind.GetToolKey(3) + QStringLiteral("\\NavBarSize");
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(key, false));
        EXPECT_EQ(registry.ReadInteger(QStringLiteral("Width")), 250);
        EXPECT_FALSE(registry.ReadBool(QStringLiteral("Visible")));
    }
    auto* other = CreateForm<TTestDBWindow>();
    other->RestoreLayout();
    EXPECT_FALSE(other->NavBarSplitter()->IsOpened());
    EXPECT_EQ(other->SavedNavBarWidth(), 250);
    other->NavBarSplitter()->OpenSplitter();
    EXPECT_EQ(other->NavBarSplitter()->OpenSize(), 250);
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(key, false));
        EXPECT_TRUE(registry.ReadBool(QStringLiteral("Visible")));
    }
    delete other;
}

TEST_F(DBDependWindows, DatabasesDropDownGroupsByHostAndSwitches)
{
    A.SetHost("srv1");
    B.SetHost("srv1");
    C.SetHost("srv2");
    C.SetName(QByteArray(120, 'n'));
    auto* w = static_cast<TTestDBWindow*>(ShowDBDependWindow(3, 0, &A));
    ASSERT_NE(w, nullptr);
    GetAppSettings()->GetDBExplorer()->ShowHosts = true;
    w->FillDatabaseListMenu();
    QStringList layout;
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
    w->FillDatabaseListMenu();
    ASSERT_EQ(w->DatabaseListMenu()->actions().size(), 1);
    EXPECT_EQ(w->DatabaseListMenu()->actions()[0]->data().value<QObject*>(), &A);
    GetAppSettings()->GetTools()->ShowConnectedDBs = false;

    // Picking an inactive database asks; declining keeps the window where it was.
    w->FillDatabaseListMenu();
    QAction* beta = w->DatabaseListMenu()->actions().value(1);
    ASSERT_TRUE(beta);
    w->OnAskConnect = [](TMetaDatabase*) { return false; };
    w->SelectDatabaseItem(beta);
    EXPECT_EQ(w->GetDatabase(), &A);
    B.SetConnected(true);
    w->SelectDatabaseItem(beta);
    EXPECT_EQ(w->GetDatabase(), &B);
    EXPECT_EQ(Current, &B);
}
