// The Dependency Tree window against a live server: the whole database read once on a
// connection of its own, roots switched without a server call, a column switching
// sub-objects on, a failing copy reported as an error and Cancel.
#include "subeditors/IBDepTreeF.h"
#include "subeditors/DependencyFm.h"
#include "subeditors/ImgObjDepTreeView.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/servers/NodeKinds.h"
#include "platform/Quit.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibSQLMonitor.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/WaitingFm.h"
#include "tests/support/Eventually.h"
#include "widgets/core/Actions.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/subeditors/helpers/DependencyFixture.h"
#include "tests/subeditors/helpers/LiveSubEditorFixture.h"

#include <QApplication>
#include <QMutex>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>

using namespace harlock;
using harlock::test::Eventually;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Counts every statement the program prepares, on any connection.
class TStatementCounter : public TFIBSQLMonitorHook {
public:
    static inline std::atomic<int> Prepared = 0;
    void SQLPrepare(TFIBQuery&) override { ++Prepared; }
};

// Counts the attaches and detaches of the program.
class TAttachCounter : public TFIBSQLMonitorHook {
public:
    static inline std::atomic<int> Attaches = 0;
    static inline std::atomic<int> Detaches = 0;
    void DBConnect(TpFIBDatabase&) override { ++Attaches; }
    void DBDisconnect(TpFIBDatabase&) override { ++Detaches; }
};

// Keeps the text of every statement the program prepares.
class TStatementLog : public TFIBSQLMonitorHook {
public:
    static inline QMutex Lock;
    static inline QStringList Texts;
    void SQLPrepare(TFIBQuery& query) override
    {
        QMutexLocker lock(&Lock);
        Texts << query.SQLText().simplified();
    }
};

// Installs a hook for the scope of a test.
template <class THook>
struct THooked {
    THooked()
    {
        SetMonitorHookFactory([] { return std::make_unique<THook>(); });
        ResetMonitorHook();
    }
    ~THooked()
    {
        SetMonitorHookFactory({});
        ResetMonitorHook();
    }
};

struct TPrivateStore : harlock::test::TSubEditorTestStore {
    struct TSettings {
        TSettings() { CreateAppSettings(); }
        ~TSettings() { FreeAppSettings(); }
    } Settings;
    TIBToolOptions* Tools() const { return GetAppSettings()->GetToolOptions(); }
};

QStringList Captions(const std::vector<TDepItem*>& items)
{
    QStringList names;
    for (const TDepItem* item : items)
        names << item->Caption;
    names.sort();
    return names;
}

class DependencyTreeLive : public harlock::test::TDependencyLiveTest<DependencyTreeLive> {
public:
    static constexpr const char* Prefix = "deptree";

protected:
    void TearDown() override
    {
        // Windows go before the database they show; a stopped worker owns only its copy.
        Window.clear();
        QList<QPointer<QWidget>> windows;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (qobject_cast<TfmIBDepTree*>(widget))
                windows << widget;
        for (const QPointer<QWidget>& window : windows)
            delete window.data();
        Db.reset();
    }

    // Opens (or reuses) the window for the object and waits for its load.
    TfmIBDepTree* Open(const QString& name, int32_t nodeKind)
    {
        TfmIBDepTree* window = ShowDependencyTree(Db.get(), name, nodeKind);
        if (!window)
            return nullptr;
        Window = window;
        window->OnLoaded = [this](TfmIBDepTree*) { ++Loads; };
        if (window->IsLoading()) {
            EXPECT_TRUE(Eventually([&] { return !window->IsLoading(); }, 60000)) << name.toStdString();
        }
        return window;
    }
    TIBToolOptions* Tools() const { return GetAppSettings()->GetToolOptions(); }

    TPrivateStore Store;
    QPointer<TfmIBDepTree> Window;
    int Loads = 0;
};

TEST_F(DependencyTreeLive, WholeDatabaseOnceAndRootsWithoutAServerCall)
{
    TfmIBDepTree* window = Open("T", nkTable);
    ASSERT_TRUE(window);
    EXPECT_EQ(window->StatusText(), QString("Process completed successfully!"));
    ASSERT_TRUE(window->dtvDep->RootItem());
    EXPECT_EQ(window->dtvDep->RootItem()->Caption, QString("T"));
    EXPECT_TRUE(window->windowTitle().contains("[deptree]")) << window->windowTitle().toStdString();
    // The whole database came: objects that have nothing to do with T are there too.
    EXPECT_TRUE(window->dtvDep->FindItem("F", nkFunction));
    const QStringList dependents = Captions(window->dtvDep->RootItem()->Dependents());
    for (const char* name : {"V", "P"})
        EXPECT_TRUE(dependents.contains(name)) << dependents.join(' ').toStdString();
    // A self reference of the recursive procedure is no link.
    if (TDepItem* recursive = window->dtvDep->FindItem("R", nkProcedure)) {
        EXPECT_FALSE(Captions(recursive->DependsOn()).contains("R"));
    }

    SetMonitorHookFactory([] { return std::make_unique<TStatementCounter>(); });
    ResetMonitorHook();
    struct TRestore {
        ~TRestore()
        {
            SetMonitorHookFactory({});
            ResetMonitorHook();
        }
    } restore;
    TStatementCounter::Prepared = 0;
    window->ItemChosen(window->dtvDep->FindItem("V", nkView));
    window->ItemChosen(window->dtvDep->FindItem("P", nkProcedure));
    window->GoBack();
    window->GoForward();
    window->SetViewStyle(1);
    window->SetViewStyle(0);
    ASSERT_TRUE(window->SelectRootByName("F", nkFunction));
    EXPECT_EQ(window->dtvDep->RootItem()->Caption, QString("F"));
    EXPECT_EQ(TStatementCounter::Prepared.load(), 0);
    EXPECT_FALSE(window->IsLoading());

    // The same database reuses the window; an object without links says so.
    EXPECT_EQ(ShowDependencyTree(Db.get(), "LONE", nkTable), window);
    EXPECT_EQ(window->WaitingMessage(), QString("There are no dependencies for table 'LONE'."));
    EXPECT_FALSE(window->dtvDep->RootItem());
}

// A load that ended well parks its attached copy for the next load of the same database.
// A definition change made by the program, a disconnect of the database and a stopped
// load make the next load attach anew; a disconnect detaches the parked copy before the
// database's own detach, so that the database can be dropped right after it.
TEST_F(DependencyTreeLive, TheNextLoadFindsTheParkedCopyUntilSomethingChanged)
{
    DropParkedDependencyCopies();
    SetMonitorHookFactory([] { return std::make_unique<TAttachCounter>(); });
    ResetMonitorHook();
    struct TRestore {
        ~TRestore()
        {
            DropParkedDependencyCopies();
            SetMonitorHookFactory({});
            ResetMonitorHook();
        }
    } restore;
    TfmIBDepTree* window = Open("T", nkTable);
    ASSERT_TRUE(window);
    // Parked by the time the window says it has loaded: a load asked for at once finds it.
    bool parkedWhenLoaded = false;
    window->OnLoaded = [&](TfmIBDepTree*) {
        ++Loads;
        parkedWhenLoaded = HasParkedDependencyCopy(Db.get());
    };
    const auto reload = [&] {
        const int before = Loads;
        window->Reload();
        EXPECT_TRUE(Eventually([&] { return Loads > before; }, 60000));
        EXPECT_TRUE(parkedWhenLoaded);
    };
    const struct {
        const char* Name;
        std::function<void()> Before;
        int Attaches;
    } steps[] = {
        {"a reload", {}, 0},
        {"after a definition change",
         [&] { Db->GetFIBDatabase()->ExecuteImmediate(QStringLiteral("create domain D_PARKED integer")); }, 1},
        {"a reload again", {}, 0},
        {"after a stopped load",
         [&] {
             window->Reload();
             window->StopLoading();
         },
         1},
        {"after the database reconnected",
         [&] {
             Db->Disconnect();
             ASSERT_TRUE(Db->Connect());
         },
         1},
        {"after the parked copy was dropped", [] { DropParkedDependencyCopies(); }, 1},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.Name);
        if (step.Before)
            step.Before();
        TAttachCounter::Attaches = 0;
        reload();
        EXPECT_EQ(window->StatusText(), QString("Process completed successfully!"));
        EXPECT_EQ(TAttachCounter::Attaches.load(), step.Attaches);
    }
    // The disconnect leaves no other attachment of the program on the database: the model's
    // own and the parked copy's before it.
    IscTestDb watcher;
    ASSERT_TRUE(watcher.attach(FbTestEnv::get().remote(SuitePath())));
    const auto others = [&] {
        QList<QStringList> rows;
        EXPECT_TRUE(watcher.query("select count(*) from mon$attachments where mon$attachment_id <> current_connection "
                                "and mon$remote_process is not null and mon$user = current_user",
                                &rows));
        return rows.value(0).value(0).trimmed().toInt();
    };
    EXPECT_TRUE(Eventually([&] { return others() == 2; }, 60000)) << others();
    Db->Disconnect();
    EXPECT_EQ(others(), 0);
}

// A trigger is named "trigger on table" from the rows the load read, without a read of the
// database's trigger list.
TEST_F(DependencyTreeLive, ATriggerIsNamedFromTheLoadedRows)
{
    Tools()->ShowSubObjectsInDepTree = true;
    const THooked<TStatementLog> hooked;
    {
        QMutexLocker lock(&TStatementLog::Lock);
        TStatementLog::Texts.clear();
    }
    TfmIBDepTree* window = Open("T", nkTable);
    ASSERT_TRUE(window);
    TDepItem* trigger = window->dtvDep->FindItem("TR on T", nkTrigger);
    ASSERT_TRUE(trigger);
    EXPECT_TRUE(Captions(trigger->DependsOn()).contains("T")) << Captions(trigger->DependsOn()).join(' ').toStdString();
    QMutexLocker lock(&TStatementLog::Lock);
    for (const QString& text : std::as_const(TStatementLog::Texts))
        EXPECT_FALSE(text.startsWith("select t.rdb$trigger_name as Name", Qt::CaseInsensitive)) << text.toStdString();
}

// A window opened without an object attaches its copy while the user picks one: the first
// load then attaches nothing. A load asked for during the attach runs on that copy once
// it is attached, and Cancel stops both; a stopped attach is not parked.
TEST_F(DependencyTreeLive, AWindowWithoutAnObjectAttachesItsCopyAhead)
{
    DropParkedDependencyCopies();
    ASSERT_TRUE(Eventually([] { return RunningWorkers() == 0; }, 60000));
    const THooked<TAttachCounter> hooked;
    struct TDrop {
        ~TDrop() { DropParkedDependencyCopies(); }
    } drop;
    TAttachCounter::Attaches = 0;
    TfmIBDepTree* window = ShowDependencyTree(Db.get(), QString(), 0);
    ASSERT_TRUE(window);
    Window = window;
    window->OnLoaded = [this](TfmIBDepTree*) { ++Loads; };
    EXPECT_TRUE(window->IsPreparingCopy());
    EXPECT_FALSE(window->IsLoading());
    ASSERT_TRUE(Eventually([&] { return !window->IsPreparingCopy(); }, 60000));
    EXPECT_TRUE(HasParkedDependencyCopy(Db.get()));
    EXPECT_EQ(TAttachCounter::Attaches.load(), 1);
    TAttachCounter::Attaches = 0;
    ASSERT_TRUE(window->SelectRootByName("T", nkTable));
    ASSERT_TRUE(Eventually([&] { return !window->IsLoading(); }, 60000));
    ASSERT_TRUE(window->dtvDep->RootItem());
    EXPECT_EQ(window->dtvDep->RootItem()->Caption, QString("T"));
    EXPECT_EQ(TAttachCounter::Attaches.load(), 0);

    const struct {
        const char* Name;
        bool Cancel;
        const char* Status;
    } cases[] = {
        {"a load during the attach", false, "Process completed successfully!"},
        {"Cancel during the attach", true, "Interrupted by user!"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // The load before parked its copy; it is detached before the case starts.
        ASSERT_TRUE(HasParkedDependencyCopy(Db.get()));
        TAttachCounter::Detaches = 0;
        DropParkedDependencyCopies();
        ASSERT_TRUE(Eventually([] { return TAttachCounter::Detaches.load() == 1; }, 60000));
        TAttachCounter::Attaches = 0;
        TAttachCounter::Detaches = 0;
        std::unique_ptr<TfmIBDepTree> fresh(CreateForm<TfmIBDepTree>());
        fresh->SetDatabase(Db.get());
        fresh->PrepareCopy();
        ASSERT_TRUE(fresh->IsPreparingCopy());
        fresh->SetObject("T", nkTable);
        fresh->Reload();
        EXPECT_TRUE(fresh->IsLoading());
        if (c.Cancel)
            fresh->frmWaiting->OnCancel(fresh->frmWaiting);
        ASSERT_TRUE(Eventually([&] { return !fresh->IsLoading(); }, 60000));
        EXPECT_EQ(fresh->StatusText(), QString(c.Status));
        EXPECT_EQ(fresh->dtvDep->RootItem() != nullptr, !c.Cancel);
        ASSERT_TRUE(Eventually([] { return RunningWorkers() == 0; }, 60000));
        EXPECT_EQ(HasParkedDependencyCopy(Db.get()), !c.Cancel);
        if (c.Cancel) {
            // A cancel may come before the attach; a copy attached is detached.
            EXPECT_LE(TAttachCounter::Attaches.load(), 1);
            EXPECT_EQ(TAttachCounter::Detaches.load(), TAttachCounter::Attaches.load());
        } else {
            EXPECT_EQ(TAttachCounter::Attaches.load(), 1);
        }
    }
}

TEST_F(DependencyTreeLive, AColumnSwitchesSubObjectsOnForGood)
{
    Tools()->ShowSubObjectsInDepTree = false;
    TfmIBDepTree* window = Open("T", nkTable);
    ASSERT_TRUE(window);
    EXPECT_FALSE(window->aShowSubObj->isChecked());
    const int items = window->dtvDep->ItemCount();
    window = Open("T.A", nkField);
    ASSERT_TRUE(window);
    EXPECT_TRUE(Tools()->ShowSubObjectsInDepTree);
    EXPECT_TRUE(window->aShowSubObj->isChecked());
    EXPECT_GT(window->dtvDep->ItemCount(), items);
    // Switching sub-objects off reloads without them.
    window->aShowSubObj->OnExecute(window->aShowSubObj);
    EXPECT_FALSE(Tools()->ShowSubObjectsInDepTree);
    ASSERT_TRUE(Eventually([&] { return !window->IsLoading(); }, 60000));
    EXPECT_EQ(window->dtvDep->ItemCount(), items);
}

TEST_F(DependencyTreeLive, ACopyThatCannotConnectIsAnErrorAndCancelStops)
{
    // The registration's password no longer works; the program's own attachment stays.
    Db->SetPassword("not the password");
    TfmIBDepTree* window = Open("T", nkTable);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->StatusText().startsWith("Error: ")) << window->StatusText().toStdString();
    EXPECT_EQ(window->dtvDep->ItemCount(), 0);
    EXPECT_TRUE(window->WaitingMessage().isEmpty());

    TDependencyFrame frame;
    int loads = 0;
    frame.OnLoaded = [&](TDependencyFrame*) { ++loads; };
    frame.ShowDependencies("T", ogTables, 0, Db.get());
    ASSERT_TRUE(Eventually([&] { return loads > 0; }, 60000));
    EXPECT_TRUE(frame.StatusText().startsWith("Error: ")) << frame.StatusText().toStdString();
    // A failure is no claim that the object has no dependencies.
    EXPECT_TRUE(frame.WaitingMessage().isEmpty()) << frame.WaitingMessage().toStdString();

    Db->SetPassword(FbTestEnv::get().password.toUtf8());
    window->Reload();
    ASSERT_TRUE(window->IsLoading());
    window->frmWaiting->OnCancel(window->frmWaiting);
    EXPECT_FALSE(window->IsLoading());
    EXPECT_EQ(window->StatusText(), QString("Interrupted by user!"));
    // The next request for a root loads again.
    EXPECT_TRUE(window->SelectRootByName("T", nkTable));
    ASSERT_TRUE(Eventually([&] { return !window->IsLoading(); }, 60000));
    ASSERT_TRUE(window->dtvDep->RootItem());
    EXPECT_EQ(window->dtvDep->RootItem()->Caption, QString("T"));
}

} // namespace
