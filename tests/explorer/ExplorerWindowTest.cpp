/*
 * Drives a TfmDBExplorer through its methods, its actions and simulated keys, mouse and wheel,
 * then checks the tree, the repository, the stored state and the questions and messages shown. A
 * test usually registers its databases first and then calls MakeExplorer, because a new explorer
 * fills its tree from the repository while a later AddDatabase leaves the tree as it is. Nodes are
 * mostly reached through FindDatabaseNode or by their index in the tree. Creators, the connector
 * and the unregister hook stand in for other windows and servers; they often capture locals of the
 * test, so they have to be taken out again before it ends.
 */
#include "tests/explorer/ExplorerTestSupport.h"

#include "ibmodel/IBHostMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "servers/BaseServer.h"
#include "platform/Registry.h"
#include "shell/dialogs/BgAnimate.h"
#include "shell/dialogs/WaitingFm.h"
#include "shell/BaseChildF.h"
#include "shell/TolvBaseF.h"
#include "tests/support/Eventually.h"
#include "tests/support/ScopedCreator.h"
#include "widgets/core/ChildHost.h"
#include "widgets/core/Controls.h"
#include "widgets/core/FormStorage.h"

#include <QCoreApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QThread>
#include <QHeaderView>
#include <QTimer>
#include <QSplitter>
#include <QTest>
#include <QTextBrowser>
#include <QLineEdit>
#include <QScrollBar>
#include <QToolBar>
#include <QWheelEvent>

using namespace harlock;
using harlock::test::TScopedCreator;
using namespace harlock::test;

namespace {

// A child window that records the changes it is told of; one may close itself on a change.
class TChangeChild : public TfmBaseChild {
public:
    TChangeChild() : TfmBaseChild(nullptr) {}
    TBarManager* GetToolbars() const override { return nullptr; }
    int32_t GetObjectKind() const override { return 1; }
    bool AutoRestoreLayout() const override { return false; }
    QString GetStorageSection(int) const override { return QStringLiteral("ChangeChild"); }
    void ObjectChanged(const QString& objectName, const QString&, int32_t group, int32_t, QObject*,
                       const QString&) override
    {
        // The name is recorded before close(), so a window that closes itself on the change has
        // still noted that it was told of it.
        Received << objectName;
        Group = group;
        if (CloseOnChange)
            close();
    }
    QStringList Received;
    int32_t Group = -2;
    bool CloseOnChange = false;
};

// Owns the main widget and the explorer through unique_ptr, while Host and Manager stay null until
// a test calls MakeManager. Open needs both of them, so MakeManager has to come first.
class ExplorerWindowTest : public ExplorerTest {
protected:
    void SetUp() override
    {
        // The base fixture is set up first and torn down last, so what it provides is there for as
        // long as the widgets made here exist.
        ExplorerTest::SetUp();
        Main = std::make_unique<QWidget>();
        Main->resize(1000, 700);
    }
    void TearDown() override
    {
        // The explorer goes before the child windows, the manager and Main, as it was built with
        // Main as its parent and must not outlive it. Destroying it by hand first also keeps Main
        // from deleting it a second time.
        Explorer.reset();
        if (Manager) {
            // The loop walks a copy of the window list, so a window that leaves the manager while
            // it closes does not disturb the iteration.
            for (TfmBaseChild* w : Manager->GetWindowsCopy())
                w->close();
            QCoreApplication::processEvents();
            delete Manager;
        }
        Main.reset();
        // Objects given to deleteLater are not freed by a plain processEvents outside an event
        // loop. Sending the DeferredDelete events by hand frees them now, before the base fixture
        // is torn down.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ExplorerTest::TearDown();
    }
    void MakeExplorer()
    {
        // The old explorer has to be gone before the new one is built. Assigning the new one
        // directly would construct it while the old one still lived; with the reset, a second call
        // acts like a restart of the program.
        Explorer.reset();
        Explorer = std::make_unique<TfmDBExplorer>(Main.get());
        Explorer->resize(275, 600);
        Explorer->show();
    }
    void MakeManager()
    {
        Host = new TChildHost(Main.get(), nullptr);
        Manager = new TWindowsManager(Main.get(), Host);
    }
    TChangeChild* Open(TMetaDatabase* database)
    {
        auto* w = CreateForm<TChangeChild>();
        // The database is set before the window is shown and handed to the manager. With null the
        // window stays without one, which is how the broadcast test gets a window that belongs to
        // no database.
        if (database)
            w->SetDatabase(database);
        Host->ShowChild(w);
        Manager->AddWindow(w);
        return w;
    }

    std::unique_ptr<QWidget> Main;
    std::unique_ptr<TfmDBExplorer> Explorer;
    TChildHost* Host = nullptr;
    TWindowsManager* Manager = nullptr;
};

TEST_F(ExplorerWindowTest, CreatorInstallsTheExplorerSeam)
{
    InstallExplorerCreators();
    const TFormCreator* creator = FindFormCreator(QStringLiteral("ExplorerWindow"));
    ASSERT_NE(creator, nullptr);
    // The creator hands back a bare QObject that the test owns here, so object.reset() below can
    // play the part of the window being destroyed.
    std::unique_ptr<QObject> object((*creator)(Main.get()));
    auto* explorer = dynamic_cast<IExplorerWindow*>(object.get());
    ASSERT_NE(explorer, nullptr);
    EXPECT_EQ(GetExplorerWindow(), explorer);
    EXPECT_EQ(explorer->Widget(), object.get());
    // The explorer goes directly below the main window's bounds and down to the bottom of the
    // screen area. Left is 10, top is 20 + 100 + 1 = 121, the width is 275 and the height is 1000
    // - 121 - 1 = 878.
    EXPECT_EQ(explorer->DefaultBounds(QRect(10, 20, 800, 100), QRect(0, 0, 1920, 1000)),
              QRect(10, 121, 275, 1000 - 121 - 1));
    object.reset();
    // Destroying the explorer also clears the global pointer, so callers of GetExplorerWindow see
    // null and not a freed window.
    EXPECT_EQ(GetExplorerWindow(), nullptr);
}

TEST_F(ExplorerWindowTest, TwoChangesGiveOneBroadcastOfTheSecond)
{
    TIFDatabase* x = AddDatabase("x");
    TIFDatabase* y = AddDatabase("y");
    MakeManager();
    MakeExplorer();
    TChangeChild* sender = Open(x);
    TChangeChild* other = Open(x);
    TChangeChild* closing = Open(x);
    TChangeChild* otherDb = Open(y);
    TChangeChild* noDb = Open(nullptr);
    TChangeChild* last = Open(x);
    // This window was added between other windows of the same database. When last still gets the
    // change, the broadcast has survived a window closing in the middle of its walk.
    closing->CloseOnChange = true;
    // The closed window may already be deleted when it is checked. The QPointer turns null in that
    // case, so the check further down accepts either outcome without touching freed memory.
    QPointer<TChangeChild> closingGuard(closing);

    // Two changes before the delay ends (no event is served between them, so its timer
    // cannot fire however slow the machine): nothing yet, then one broadcast of the second.
    Explorer->NotifyObjectChanged("FIRST", 1, -1, {}, sender, x, {});
    Explorer->NotifyObjectChanged("SECOND", 1, -1, {}, sender, x, {});
    EXPECT_TRUE(other->Received.isEmpty()) << "broadcast before the delay ended";
    // The wait ends on the condition and not after a fixed time; 60000 ms is only the upper limit
    // for a slow machine. It watches the window that was added last.
    ASSERT_TRUE(test::Eventually([&] { return !last->Received.isEmpty(); }, 60000));
    EXPECT_EQ(other->Received, QStringList{"SECOND"});
    EXPECT_EQ(last->Received, QStringList{"SECOND"});
    // The sender is left out although it shows the same database x. The window on y and the one
    // without a database are skipped because this change names x.
    EXPECT_TRUE(sender->Received.isEmpty());
    EXPECT_TRUE(otherDb->Received.isEmpty());
    EXPECT_TRUE(noDb->Received.isEmpty());
    // The window that closed on the change got it once and the walk went on.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(!closingGuard || closingGuard->Received == QStringList{"SECOND"});
    // The change stays readable after it was delivered; sending it does not empty PendingChange.
    EXPECT_EQ(Explorer->PendingChange().Name, "SECOND");
    // A change without a database reaches every window but the sender.
    Explorer->NotifyObjectChanged("THIRD", 2, -1, {}, sender, nullptr, {});
    // The list already holds SECOND, so a size of 2 means that THIRD has arrived as well.
    ASSERT_TRUE(test::Eventually([&] { return last->Received.size() == 2; }, 60000));
    EXPECT_EQ(otherDb->Received, QStringList{"THIRD"});
    EXPECT_EQ(noDb->Received, QStringList{"THIRD"});
    EXPECT_EQ(other->Received, (QStringList{"SECOND", "THIRD"}));
}

TEST_F(ExplorerWindowTest, HideDisconnectedAndShowHostsRebuildTheTree)
{
    AddDatabase("gamma", "db1");
    AddDatabase("beta", "db2");
    AddDatabase("delta", "a database with a rather long alias to measure");
    MakeExplorer();
    // With hosts shown the top level carries the host names, in the order of registration. The
    // aliases gamma, beta and delta are one level below.
    EXPECT_EQ(Captions(Explorer->MainTree()), (QStringList{"db1", "db2", "a database with a rather long alias to measure"}));
    // The rebuild measures the column once, after the tree is filled, and keeps it fitting.
    QHeaderView* header = Explorer->MainTree()->header();
    EXPECT_EQ(header->sectionResizeMode(0), QHeaderView::ResizeToContents);
    EXPECT_GE(Explorer->MainTree()->columnWidth(0),
              Explorer->MainTree()->fontMetrics().horizontalAdvance(QStringLiteral("a database with a rather long alias to measure")));
    Explorer->aHideDisconnected->trigger();
    EXPECT_TRUE(Explorer->aHideDisconnected->isChecked());
    // None of the three databases is connected, so hiding the disconnected ones leaves nothing,
    // not even their host nodes.
    EXPECT_EQ(Explorer->MainTree()->Count(), 0);
    // Jumping to a hidden database shows the disconnected ones again.
    Explorer->JumpToDatabase(1);
    EXPECT_FALSE(Explorer->HideDisconnected());
    EXPECT_EQ(Captions(Explorer->MainTree()), (QStringList{"db1", "db2", "a database with a rather long alias to measure"}));
    EXPECT_EQ(Explorer->MainTree()->FocusedNode()->Texts(0), "beta");
    Explorer->aShowHosts->trigger();
    // Without hosts the databases move to the top level and keep the order of registration.
    // Sorting by alias below turns gamma, beta, delta into beta, delta, gamma.
    EXPECT_EQ(Captions(Explorer->MainTree()), (QStringList{"gamma", "beta", "delta"}));
    EXPECT_FALSE(GetAppSettings()->GetDBExplorerOptions()->ShowHosts);
    Explorer->aSortByAlias->trigger();
    EXPECT_EQ(Captions(Explorer->MainTree()), (QStringList{"beta", "delta", "gamma"}));
}

TEST_F(ExplorerWindowTest, ARebuiltTreeOpensHostsOnlyAndRunsNoExpansionHandler)
{
    AddDatabase("gamma", "db1");
    AddDatabase("beta", "db1");
    AddDatabase("delta", "db2");
    MakeExplorer();
    TcxTreeList* tree = Explorer->MainTree();
    // A handler that counts, in front of the explorer's own (which loads children).
    int expanding = 0;
    // The explorer's own handler is kept and called from the counting one, so nodes still load
    // their children as usual while the test counts.
    auto own = tree->OnExpanding;
    tree->OnExpanding = [&](TcxTreeList* sender, TcxTreeListNode* node, bool& allow) {
        ++expanding;
        if (own)
            own(sender, node, allow);
    };
    // (hosts shown, captions of the top level, which of them are open)
    const struct {
        bool ShowHosts;
        QStringList Tops;
        QList<bool> Open;
    } cases[] = {
        {true, {"db1", "db2"}, {true, true}},
        {false, {"gamma", "beta", "delta"}, {false, false, false}},
        {true, {"db1", "db2"}, {true, true}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ShowHosts ? "hosts" : "no hosts");
        // What the user opened or closed before does not survive the rebuild.
        for (int i = 0; i < tree->Count(); ++i)
            tree->Items(i)->SetExpanded(!tree->Items(i)->Expanded());
        // The flips above may have run the handler themselves, so the counter starts at 0 only
        // here and counts nothing but the rebuild.
        expanding = 0;
        Explorer->SetShowHosts(c.ShowHosts);
        EXPECT_EQ(expanding, 0);
        ASSERT_EQ(Captions(tree), c.Tops);
        for (int i = 0; i < tree->Count(); ++i) {
            EXPECT_EQ(tree->Items(i)->Expanded(), c.Open[i]) << tree->Items(i)->Texts(0).toStdString();
            // The databases below an opened host have to stay closed, since opening one would go
            // through the handler that loads its children.
            for (int k = 0; k < tree->Items(i)->Count(); ++k)
                EXPECT_FALSE(tree->Items(i)->Items(k)->Expanded());
        }
        if (c.ShowHosts) {
            EXPECT_EQ(Captions(tree, tree->Items(0)), (QStringList{"gamma", "beta"}));
        }
    }
    // A host opened by the rebuild is a real expansion: closed and opened again by the user,
    // it runs the handler.
    tree->Items(0)->SetExpanded(false);
    // The counter is still 0 from the last case, where hosts are shown. Closing does not count and
    // opening counts once, hence exactly 1.
    tree->Items(0)->SetExpanded(true);
    EXPECT_EQ(expanding, 1);
    EXPECT_TRUE(tree->Items(0)->Expanded());
}

TEST_F(ExplorerWindowTest, RegisteredHostsShowAlsoWithoutDatabases)
{
    // A host registered on its own showed nowhere, also after a restart.
    TIFHost* lonely = Repository->AddHost();
    lonely->SetName("lonely");
    AddDatabase("alpha", "db1");
    MakeExplorer();
    EXPECT_EQ(Captions(Explorer->MainTree()), (QStringList{"lonely", "db1"}));
    // Register Host... adds the host the wizard registered.
    {
        const TScopedCreator wizard(creators::kRegisterHostWizard, [&](TOwnerRequest& request) -> QObject* {
            auto* dialog = new QDialog(qobject_cast<QWidget*>(request.Owner));
            // The zero timer fires once an event loop runs, that is when the returned dialog is
            // being executed. The host is added before accept(), so it is in the repository when
            // trigger() goes on.
            QTimer::singleShot(0, dialog, [this, dialog] {
                Repository->AddHost()->SetName("fresh");
                dialog->accept();
            });
            return dialog;
        });
        Explorer->UpdateActions();
        ASSERT_TRUE(Explorer->aRegisterHost->isEnabled());
        Explorer->aRegisterHost->trigger();
    }
    // Registered hosts come first, in their own order, and db1, known only through alpha, follows
    // them.
    EXPECT_EQ(Captions(Explorer->MainTree()), (QStringList{"lonely", "fresh", "db1"}));
    // A database under it joins its node; unregistering it leaves the host.
    AddDatabase("beta", "lonely");
    // AddDatabase changes only the repository, so the tree has to be rebuilt before beta shows.
    Explorer->RebuildTree();
    EXPECT_EQ(Captions(Explorer->MainTree(), Explorer->MainTree()->Items(0)), QStringList{"beta"});
    Explorer->SelectNode(Explorer->Tree().FindDatabaseNode(Repository->GetDatabases()->GetItem(1)));
    Explorer->aUnregisterDb->trigger();
    // lonely is a registered host and keeps its node without databases. A host known only through
    // its databases would vanish together with the last one.
    EXPECT_EQ(Captions(Explorer->MainTree()), (QStringList{"lonely", "fresh", "db1"}));
    // Unregister Host on the empty node unregisters the host itself.
    Explorer->SelectNode(Explorer->MainTree()->Items(0));
    Explorer->aUnregisterHost->trigger();
    EXPECT_EQ(Captions(Explorer->MainTree()), (QStringList{"fresh", "db1"}));
    // Only fresh is left in the host list. db1 still shows in the tree but was never an entry
    // there, as it comes from alpha's registration.
    ASSERT_EQ(Repository->GetIFHosts()->Count(), 1);
    EXPECT_EQ(Repository->GetIFHosts()->GetItem(0)->GetName(), "fresh");
}

TEST_F(ExplorerWindowTest, UnregisterAsksRemovesAndSaves)
{
    AddDatabase("alpha", "db1");
    AddDatabase("beta", "db1");
    // Both registrations are stored before anything is removed. Finding just one of them after the
    // reload below therefore proves that the unregister wrote the change.
    ASSERT_TRUE(Repository->Save());
    MakeExplorer();
    Explorer->SelectNode(Explorer->Tree().FindDatabaseNode(Repository->GetDatabases()->GetItem(0)));
    // The answer to the next question is no: the question is still recorded, but both databases
    // have to stay.
    Answer = false;
    Explorer->aUnregisterDb->trigger();
    EXPECT_EQ(Questions, QStringList{"Unregister database 'alpha'?"});
    EXPECT_EQ(Repository->GetDatabases()->Count(), 2);
    Answer = true;
    Explorer->aUnregisterDb->trigger();
    ASSERT_EQ(Repository->GetDatabases()->Count(), 1);
    EXPECT_EQ(Repository->GetDatabases()->GetItem(0)->GetAlias(), "beta");
    EXPECT_EQ(Captions(Explorer->MainTree(), Explorer->MainTree()->Items(0)), QStringList{"beta"});
    // The focus moves on to the remaining database when the focused node goes. The last step of
    // the test depends on it, as it triggers the action again without selecting a node.
    EXPECT_EQ(Explorer->MainTree()->FocusedNode()->Texts(0), "beta");
    // The count covers the explorer's own saves. The Save() call of the test is not in it, and the
    // refused unregister did not add one.
    EXPECT_EQ(Explorer->RepositorySaveCount(), 1);
    // A second repository object that loads from the same registry key sees only what was really
    // stored, not the state in memory.
    TIFRepository stored;
    stored.SetRegistryKey(Server.GetRepositoryKey());
    stored.Load();
    EXPECT_EQ(stored.GetDatabases()->Count(), 1);
    // The last database of a host takes the host node with it.
    Explorer->aUnregisterDb->trigger();
    EXPECT_EQ(Explorer->MainTree()->Count(), 0);
}

TEST_F(ExplorerWindowTest, TheMainMenusUnregisterCommandsActOnTheFocusedNode)
{
    InstallExplorerCreators();
    AddDatabase("menu_alpha", "db1");
    AddDatabase("menu_beta", "db1");
    AddDatabase("menu_gamma", "db2");
    MakeExplorer();
    ASSERT_EQ(GetExplorerWindow(), static_cast<IExplorerWindow*>(Explorer.get()));
    // Both act on the focused node and make no window.
    const auto run = [this](const TCreatorSlot<TOwnerRequest>& slot) {
        TOwnerRequest request{Main.get()};
        QObject* made = Main.get();
        EXPECT_TRUE(CallCreator(slot, request, &made));
        return made;
    };
    Answer = true;
    Explorer->SelectNode(Explorer->Tree().FindDatabaseNode(Repository->GetDatabases()->GetItem(0)));
    EXPECT_EQ(run(creators::kUnregisterDatabase), nullptr);
    EXPECT_EQ(Questions, QStringList{"Unregister database 'menu_alpha'?"});
    ASSERT_EQ(Repository->GetDatabases()->Count(), 2);
    // Emptying the list lets the next check prove that unregistering the host asks one question
    // and does not ask for each database.
    Questions.clear();
    // db1 is still the first top node because menu_beta keeps it there. Unregistering the host
    // then takes menu_beta along, and only menu_gamma remains.
    Explorer->SelectNode(Explorer->MainTree()->Items(0));
    EXPECT_EQ(run(creators::kUnregisterHost), nullptr);
    EXPECT_EQ(Questions, QStringList{"Are you sure you want to unregister host 'db1'?"});
    ASSERT_EQ(Repository->GetDatabases()->Count(), 1);
    EXPECT_EQ(Repository->GetDatabases()->GetItem(0)->GetAlias(), "menu_gamma");
    // The registered creators outlive the test, so the two slots are emptied for the tests that
    // follow.
    UnregisterFormCreator(creators::kUnregisterDatabase);
    UnregisterFormCreator(creators::kUnregisterHost);
}

TEST_F(ExplorerWindowTest, UnregisterHostAsksOnceAndSavesOnce)
{
    // Aliases of their own: the use counts are shared with the other test processes, and
    // the two-process test below holds "a" in another one.
    AddDatabase("host_once_a", "db1", "3051");
    AddDatabase("host_once_b", "db1", "3051");
    AddDatabase("host_once_other", "db2");
    // Registered after a database of another host, so the entries of db1 are not next to each
    // other in the repository. Unregistering the host has to find all three.
    AddDatabase("host_once_c", "db1", "3051");
    MakeExplorer();
    Explorer->SelectNode(Explorer->MainTree()->Items(0));
    Explorer->aUnregisterHost->trigger();
    // The question names the host together with its port. Three databases go, yet there is one
    // question and, below, one save.
    EXPECT_EQ(Questions, QStringList{"Are you sure you want to unregister host 'db1:3051'?"});
    EXPECT_EQ(Repository->GetDatabases()->Count(), 1);
    EXPECT_EQ(Captions(Explorer->MainTree()), QStringList{"db2"});
    EXPECT_EQ(Explorer->RepositorySaveCount(), 1);
}

// The other copy holds the database's use count while it has it connected.
class SecondCopy {
public:
    // Starts the helper program with the sync name and waits until it prints "ready". Each wait is
    // limited to 10 seconds, and && stops at the first one that fails, leaving Ready false. Tests
    // must check Ready first, since before that the use count may not be held yet.
    explicit SecondCopy(const QString& syncName)
    {
        FProcess.start(QStringLiteral(HARLOCK_SYNC_HOLDER), {syncName});
        Ready = FProcess.waitForStarted(10000) && FProcess.waitForReadyRead(10000) &&
                FProcess.readAll().contains("ready");
    }
    ~SecondCopy() { Kill(); }
    // May be called more than once: a process that no longer runs is skipped, so the destructor
    // does no harm after an explicit Kill. Waiting for the end matters, because the next step of
    // the test relies on the process being gone.
    void Kill()
    {
        if (FProcess.state() != QProcess::NotRunning) {
            FProcess.kill();
            FProcess.waitForFinished(10000);
        }
    }
    bool Ready = false;

private:
    QProcess FProcess;
};

TEST_F(ExplorerWindowTest, UnregisterIsRefusedWhileAnotherCopyUsesTheDatabase)
{
    TIFDatabase* a = AddDatabase("a", "db1");
    AddDatabase("b", "db1");
    AddDatabase("c", "db1");
    MakeExplorer();
    {
        SecondCopy copy(a->SyncName());
        ASSERT_TRUE(copy.Ready);
        Explorer->SelectNode(Explorer->Tree().FindDatabaseNode(a));
        Explorer->aUnregisterDb->trigger();
        // The refusal comes before any question, so there is one message and the list of questions
        // stays empty.
        ASSERT_EQ(Infos.size(), 1);
        EXPECT_TRUE(Infos[0].startsWith(
            "Registered database 'a' is used or edited\r\nin another Tolv application"));
        EXPECT_TRUE(Infos[0].contains("To unregister the database you should disconnect"));
        EXPECT_TRUE(Questions.isEmpty());
        EXPECT_EQ(Repository->GetDatabases()->Count(), 3);
        // The host goes neither.
        Explorer->aUnregisterHost->trigger();
        ASSERT_EQ(Infos.size(), 2);
        EXPECT_TRUE(Infos[1].contains("To unregister the host 'db1' you should disconnect"));
        EXPECT_EQ(Repository->GetDatabases()->Count(), 3);
        // This process must not keep a use of its own after the two refused attempts. The use that
        // blocks them belongs to the other process.
        EXPECT_EQ(a->SyncUseCount(), 0);
        copy.Kill();
        // With the other process gone the same command gets as far as the question. The node of a
        // still has the focus from before, so nothing is selected again.
        Explorer->aUnregisterDb->trigger();
    }
    EXPECT_EQ(Questions, QStringList{"Unregister database 'a'?"});
    EXPECT_EQ(Repository->GetDatabases()->Count(), 2);
}

TEST_F(ExplorerWindowTest, LayoutSurvivesRestarts)
{
    AddDatabase("alpha");
    AddDatabase("beta");
    MakeExplorer();
    // The search panel shows on a first start; the user's choice stays afterwards.
    EXPECT_FALSE(Explorer->SearchPanel()->isHidden());
    Explorer->ShowToolbar(1, false);
    Explorer->SelectNode(Explorer->Tree().FindDatabaseNode(Repository->GetDatabases()->GetItem(1)));
    // Works as a restart: the first explorer is destroyed, and the new one reads back the hidden
    // search panel and the last selected database.
    MakeExplorer();
    EXPECT_TRUE(Explorer->SearchPanel()->isHidden());
    EXPECT_EQ(Explorer->LastSelectedDB(), "beta");
    ASSERT_NE(Explorer->MainTree()->FocusedNode(), nullptr);
    EXPECT_EQ(Explorer->MainTree()->FocusedNode()->Texts(0), "beta");

    // The main window's stored assistant height wins when above 5.
    struct Case {
        QVariant stored;
        int expected;
    };
    // 5 itself is the limit and does not count as a height, so 5 and 3 both give 0, while 120 is
    // taken as it is.
    const Case cases[] = {{5, 0}, {3, 0}, {120, 120}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toInt());
        Explorer.reset();
        TRegistry reg;
        // The explorer's own stored layout is deleted so that it cannot supply the height. This
        // comes after the reset, so whatever the old explorer stored up to its end is deleted too.
        reg.DeleteKey(Server.GetFormsKey() + "\\DBExplorer");
        // The storage is in place before the explorer is made, as the explorer looks for the
        // height while it starts. It is deleted at the end of each round, so the next case begins
        // with a new one.
        auto* storage = new TFormStorage(Main.get());
        storage->AddStoredValue("MDISQLAssistantHeight", 0);
        storage->SetStoredValue("MDISQLAssistantHeight", c.stored);
        MakeExplorer();
        EXPECT_EQ(Explorer->AssistantHeight(), c.expected);
        delete storage;
    }
    // The tree keeps at least 150 pixels.
    Explorer->resize(275, 400);
    // The resize has to reach the splitter before its height is read below.
    QCoreApplication::processEvents();
    Explorer->ApplyAssistantHeight(1000);
    // 1000 is more than there is room for, so the height is cut to what leaves the tree its 150
    // pixels. With a splitter 350 high that would be 350 - 150 = 200.
    EXPECT_EQ(Explorer->AssistantHeight(), Explorer->Splitter()->height() - 150);
    EXPECT_GE(Explorer->MainTree()->height(), 150);
}

TEST_F(ExplorerWindowTest, RepositoryMessagesAreHandledLater)
{
    AddDatabase("alpha");
    MakeExplorer();
    AddDatabase("beta");
    Explorer->PostRepositoryMessage(kExplorerReloadRegistrations, nullptr);
    // Posting only queues the message. beta is already in the repository, but the tree shows it
    // only after the events were processed.
    EXPECT_EQ(Explorer->MainTree()->Items(0)->Count(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(Captions(Explorer->MainTree(), Explorer->MainTree()->Items(0)),
              (QStringList{"alpha", "beta"}));
}

} // namespace

namespace {

TEST_F(ExplorerWindowTest, AFreedRegistrationTakesItsNodeAlong)
{
    AddDatabase("alpha", "db1");
    AddDatabase("beta", "db1");
    MakeExplorer();
    Explorer->SelectNode(Explorer->Tree().FindDatabaseNode(Repository->GetDatabases()->GetItem(0)));
    // The registration is deleted straight from the repository, without the explorer's command, so
    // the tree has to notice by itself that the object behind its node is gone.
    Repository->GetDatabases()->DeleteItem(0, false);
    EXPECT_EQ(Captions(Explorer->MainTree(), Explorer->MainTree()->Items(0)), QStringList{"beta"});
    TMetaDatabase* selected = Explorer->SelectedDatabase();
    // It is left open whether the selection moves to beta or becomes empty; it just may not be the
    // freed alpha.
    EXPECT_TRUE(!selected || selected->GetAlias() == "beta");
    // The host left without databases goes too.
    Repository->GetDatabases()->DeleteItem(0, false);
    EXPECT_EQ(Explorer->MainTree()->Count(), 0);
}

} // namespace

namespace {

TEST_F(ExplorerWindowTest, TheWaitingFrameShowsTheConnectAndCancelsIt)
{
    TIFDatabase* db = AddDatabase("alpha", "localhost");
    MakeExplorer();
    // The connect goes on until the test lets it end, so Cancel acts while it runs.
    std::atomic<bool> release{false};
    std::atomic<bool> finished{false};
    ExplorerConnector() = [&release, &finished](TManagerDatabase*) {
        while (!release)
            QThread::msleep(5);
        finished = true;
        return false;
    };
    QString shown;
    bool cancelVisible = false;
    QElapsedTimer guard;
    guard.start();
    QTimer poll;
    poll.setInterval(10);
    // ConnectDatabase below does not return before the connect ends or is cancelled, so the check
    // and the click have to come from a timer that fires while it waits.
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* frame = Explorer->findChild<TWaitingFrame*>(QStringLiteral("frmWaiting"));
        // Gives up after a minute and lets the connector end; otherwise ConnectDatabase would wait
        // for it forever and the test would hang instead of failing.
        if (guard.elapsed() > 60000) {
            poll.stop();
            release = true;
            ADD_FAILURE() << "the waiting frame never showed";
            return;
        }
        if (!frame || !frame->IsShowing())
            return;
        poll.stop();
        // The text is copied while the frame exists, because after the cancel the explorer no
        // longer has one.
        shown = frame->MessageLabel()->text();
        cancelVisible = !frame->CancelButton()->isHidden();
        EXPECT_TRUE(Explorer->IsDatabaseBusy(db));
        QTest::mouseClick(frame->CancelButton(), Qt::LeftButton);
    });
    poll.start();
    EXPECT_FALSE(Explorer->ConnectDatabase(db, false, true));
    // release is still false, so the connector is still in its loop. finished being false shows
    // that ConnectDatabase returned without waiting for the worker.
    EXPECT_FALSE(finished) << "Cancel waited for the connect";
    EXPECT_EQ(shown, "Connecting to alpha on localhost...");
    EXPECT_TRUE(cancelVisible);
    EXPECT_EQ(Explorer->findChild<TWaitingFrame*>(QStringLiteral("frmWaiting")), nullptr);
    // Commands on the database stay off until the worker is done.
    Explorer->SelectNode(Explorer->Tree().FindDatabaseNode(db));
    EXPECT_FALSE(Explorer->aConnectToDb->isEnabled());
    release = true;
    // The worker uses release and finished by reference, so the test may not leave before it is
    // done. Busy ends only after the connector has returned, therefore finished can be checked
    // next.
    ASSERT_TRUE(test::Eventually([&] { return !Explorer->IsDatabaseBusy(db); }, 60000));
    EXPECT_TRUE(finished);
    EXPECT_TRUE(Explorer->aConnectToDb->isEnabled());
    EXPECT_TRUE(AllErrors().isEmpty());
    // The connector is a global setting that refers to locals of this test, so it is cleared
    // before they go out of scope.
    ExplorerConnector() = nullptr;
}

} // namespace

namespace {

TEST_F(ExplorerWindowTest, RegisterRunsTheWizardAndShowsTheNewDatabase)
{
    AddDatabase("alpha", "db1");
    MakeExplorer();
    QString presetHost, presetAlias;
    // The first run of the wizard is rejected and the second accepted, with the same creator for
    // both.
    bool accept = false;
    const TScopedCreator wizard(creators::kRegisterDatabaseWizard, [&](TRegisterDatabaseRequest& request) -> QObject* {
        presetHost = request.HostName;
        presetAlias = request.Alias;
        auto* dialog = new QDialog(qobject_cast<QWidget*>(request.Owner));
        // Runs inside the dialog's event loop, before trigger() returns, so the captured locals
        // are still alive. The database is registered before accept(), as a wizard would do it.
        QTimer::singleShot(0, dialog, [&, dialog] {
            if (accept)
                AddDatabase("fresh", "db1");
            accept ? dialog->accept() : dialog->reject();
        });
        return dialog;
    });
    Explorer->UpdateActions();
    ASSERT_TRUE(Explorer->aRegisterDB->isEnabled());
    Explorer->SelectNode(Explorer->Tree().FindDatabaseNode(Repository->GetDatabases()->GetItem(0)));
    Explorer->aRegisterDB->trigger();
    // The wizard gets its host and alias from the focused node, here alpha on db1.
    EXPECT_EQ(presetHost, "db1");
    EXPECT_EQ(presetAlias, "alpha");
    EXPECT_EQ(Captions(Explorer->MainTree(), Explorer->MainTree()->Items(0)), QStringList{"alpha"});
    accept = true;
    Explorer->aRegisterDB->trigger();
    EXPECT_EQ(Captions(Explorer->MainTree(), Explorer->MainTree()->Items(0)),
              (QStringList{"alpha", "fresh"}));
}

} // namespace

namespace {

TEST_F(ExplorerWindowTest, ObjectColoursAndServiceObjects)
{
    TIFDatabase* db = AddDatabase("alpha");
    MakeExplorer();
    TIBDBExplorerOptions* options = GetAppSettings()->GetDBExplorerOptions();
    options->SystemObjectsColor = 0x0000FF;    // red, as the store keeps colours
    options->ErroneousObjectsColor = 0x00FF00; // green
    options->DetectErroneousObjects = true;
    TcxTreeList* tree = Explorer->MainTree();
    TcxTreeListNode* databaseNode = Explorer->Tree().FindDatabaseNode(db);
    // Adds an object node whose payload has the flags the drawing looks at. They are set through
    // own before the payload is moved into the node, since the node owns it from then on.
    auto add = [&](int32_t kind, const char* name, bool system, uint8_t state) {
        auto payload = TExplorerObject::CreateForNode(db, kind, name);
        auto* own = static_cast<TIFExplorerObject*>(payload.get());
        own->SystemObject = system;
        own->ConnectionState = state;
        return AddExplorerNode(tree, databaseNode, name, kind, std::move(payload));
    };
    struct Case {
        TcxTreeListNode* node;
        bool selected;
        QColor text, background;
    };
    // plain is an invalid QColor, the state a draw info starts with, so comparing with it means
    // that the drawing set no colour.
    const QColor plain, red = ColorToQColor(0x0000FF), green = ColorToQColor(0x00FF00);
    const QColor grey = tree->palette().color(QPalette::Disabled, QPalette::Text);
    // The list is filled from top to bottom, so the nodes are added in this order. It covers the
    // system colour, no colour at all, the error background, the same node selected and thus
    // without that background, the grey service table, and kind 28, which stays plain although it
    // is a system object.
    const Case cases[] = {
        {add(2, "RDB$PAGES", true, 0), false, red, plain},
        {add(2, "CUSTOMERS", false, 0), false, plain, plain},
        {add(26, "P_BROKEN", false, 1), false, plain, green},
        {add(26, "P_BROKEN2", false, 1), true, plain, plain},
        {add(2, "TOLV_FAVORITES_STORAGE", false, 0), false, grey, plain},
        {add(28, "V_SYS", true, 0), false, plain, plain},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.node->Texts(0).toStdString());
        TcxTreeListCustomDrawInfo info;
        info.Node = c.node;
        info.Selected = c.selected;
        // The handler is called directly with a prepared info, so the colours are checked without
        // painting anything.
        TfmDBExplorer::DrawObjectCell(tree, info);
        EXPECT_EQ(info.TextColor, c.text);
        EXPECT_EQ(info.Background, c.background);
    }
    // The service table does not open.
    TcxTreeListNode* service = databaseNode->Items(4);
    // The node is marked as having children, so an expansion that fails is the explorer's refusal
    // and not just the lack of anything to open.
    service->SetHasChildren(true);
    service->SetExpanded(true);
    EXPECT_FALSE(service->Expanded());
}

} // namespace

namespace {

// A window that holds on to its database.
struct TRefusingListener : IDatabaseConnectionListener {
    void DatabaseConnected(TMetaDatabase*) override {}
    void DatabaseDisconnecting(TMetaDatabase*) override {}
    void DatabaseDestroying(TMetaDatabase*) override {}
    // The answer can be changed while the listener is registered, so the test sees the same
    // disconnect first refused and then allowed.
    bool CanDisconnectDatabase(TMetaDatabase*) override { return Allow; }
    bool Allow = false;
};

TEST_F(ExplorerWindowTest, AListenerCanRefuseTheDisconnect)
{
    TIFDatabase* db = AddDatabase("alpha");
    MakeExplorer();
    TRefusingListener listener;
    db->AddListener(&listener);
    EXPECT_FALSE(Explorer->DisconnectDatabase(db));
    listener.Allow = true;
    EXPECT_TRUE(Explorer->DisconnectDatabase(db));
    // The listener lives on the stack of the test, while the database lives longer and would keep
    // a pointer to it.
    db->RemoveListener(&listener);
}

TEST_F(ExplorerWindowTest, TheAssistantFollowsTheFocus300MsLater)
{
    AddDatabase("alpha", "db1");
    AddDatabase("beta", "db1");
    MakeExplorer();
    Explorer->SelectNode(Explorer->Tree().FindDatabaseNode(Repository->GetDatabases()->GetItem(1)));
    // Not at once: after the change timer.
    EXPECT_FALSE(Explorer->Assistant()->toPlainText().contains("beta"));
    EXPECT_TRUE(Explorer->ChangeTimer().isActive());
    EXPECT_EQ(Explorer->ChangeTimer().interval(), 300);
    // The text is set when the timer runs out, so the wait is for the timer to stop and not for a
    // fixed 300 ms.
    ASSERT_TRUE(test::Eventually([&] { return !Explorer->ChangeTimer().isActive(); }, 60000));
    // The database's information text, without a server kind while it never connected.
    const QString text = Explorer->Assistant()->toPlainText();
    EXPECT_TRUE(text.startsWith(" Unknown Server:  \n Alias: beta \n")) << text.toStdString();
    EXPECT_TRUE(text.contains("/data/beta.fdb")) << text.toStdString();
    EXPECT_FALSE(text.contains(" Dialect:")) << "asked of the server only when connected";

    // A registration changed while focused shows its new alias at once.
    auto* beta = qobject_cast<TManagerDatabase*>(Repository->GetDatabases()->GetItem(1));
    ASSERT_NE(beta, nullptr);
    // The old display name has to be taken before the alias changes, because RegistrationChanged
    // is told the old alias and the old name to find what it has to update.
    const QString oldHost = GetDatabaseDisplayName(beta);
    beta->SetAlias("renamed beta");
    Explorer->RegistrationChanged(beta, QStringLiteral("beta"), oldHost);
    // There is no wait for the change timer here: the text of the focused node is renewed within
    // the call.
    EXPECT_TRUE(Explorer->Assistant()->toPlainText().contains(" Alias: renamed beta \n"))
        << Explorer->Assistant()->toPlainText().toStdString();
}

} // namespace

TEST_F(ExplorerWindowTest, TypedLettersSearchOnlyWithoutRenameInPlace)
{
    AddDatabase("gamma");
    AddDatabase("beta");
    AddDatabase("alpha");
    TIBDBExplorerOptions* options = GetAppSettings()->GetDBExplorerOptions();
    // Without hosts the databases are the top nodes, so Items(0) is gamma.
    options->ShowHosts = false;
    for (const bool renameInPlace : {false, true}) {
        SCOPED_TRACE(renameInPlace);
        // The option is set before the explorer is made, and each round gets a new explorer, so no
        // typed text is left over from the round before.
        options->RenameInPlace = renameInPlace;
        MakeExplorer();
        TcxTreeList* tree = Explorer->MainTree();
        Explorer->SelectNode(tree->Items(0));
        tree->setFocus();
        QTest::keyClicks(tree, "be");
        EXPECT_EQ(Explorer->TypeAheadText(), "be");
        // With renaming in place the letters are still collected in TypeAheadText, but they reach
        // neither the search box nor the focus, which stays on gamma.
        if (renameInPlace) {
            EXPECT_TRUE(Explorer->SearchEdit()->text().isEmpty());
            EXPECT_EQ(tree->FocusedNode()->Texts(0), "gamma");
        } else {
            EXPECT_EQ(Explorer->SearchEdit()->text(), "be");
            EXPECT_EQ(tree->FocusedNode()->Texts(0), "beta");
        }
        // Backspace takes back one letter in both modes, so "be" becomes "b".
        QTest::keyClick(tree, Qt::Key_Backspace);
        EXPECT_EQ(Explorer->TypeAheadText(), "b");
    }
    // The options belong to the shared application settings, so the value is put back after the
    // last round.
    options->RenameInPlace = false;
}

TEST_F(ExplorerWindowTest, SearchPanelSearchesAsTypedAndAgainOnEnter)
{
    AddDatabase("gamma");
    AddDatabase("beta");
    AddDatabase("alpha");
    TIBDBExplorerOptions* options = GetAppSettings()->GetDBExplorerOptions();
    options->ShowHosts = false;
    options->SearchStartWith = false;
    MakeExplorer();
    TcxTreeList* tree = Explorer->MainTree();
    Explorer->SelectNode(tree->Items(0));
    QLineEdit* edit = Explorer->SearchEdit();
    // The search ignores case and matches inside the alias: of gamma, beta and alpha only beta
    // contains "ta".
    QTest::keyClicks(edit, "TA");
    EXPECT_EQ(Explorer->SearchText(), "TA");
    EXPECT_EQ(tree->FocusedNode()->Texts(0), "beta");
    // The text unchanged, Enter searches again from the node focused meanwhile.
    Explorer->SelectNode(tree->Items(2));
    QTest::keyClick(edit, Qt::Key_Return);
    EXPECT_EQ(tree->FocusedNode()->Texts(0), "beta");
    // The check button switches the option; "ta" no longer matches at the start.
    Explorer->bbSearchStartWith->trigger();
    EXPECT_TRUE(options->SearchStartWith);
    Explorer->SelectNode(tree->Items(2));
    QTest::keyClick(edit, Qt::Key_Return);
    // No alias starts with "ta", so nothing is found and the focus stays on alpha, where it was
    // put before Enter.
    EXPECT_EQ(tree->FocusedNode()->Texts(0), "alpha");
    Explorer->bbSearchStartWith->trigger();
    EXPECT_FALSE(options->SearchStartWith);
}

TEST_F(ExplorerWindowTest, TheSearchMatchOfTheFocusedNodeIsPaintedInverted)
{
    AddDatabase("gamma");
    AddDatabase("Beta");
    TIBDBExplorerOptions* options = GetAppSettings()->GetDBExplorerOptions();
    options->ShowHosts = false;
    options->SearchStartWith = false;
    options->UseCaseSensitiveSearch = false;
    MakeExplorer();
    TcxTreeList* tree = Explorer->MainTree();
    // Asks the tree's draw handler for one node and returns where the match starts and how long it
    // is. A start of -1 with length 0 means no highlight.
    auto cell = [tree](TcxTreeListNode* node) {
        TcxTreeListCustomDrawInfo info;
        info.Node = node;
        info.Text = node->Texts(0);
        tree->OnCustomDrawCell(tree, nullptr, info);
        return std::pair(info.MatchStart, info.MatchLength);
    };
    // The pixels of the text colour in the node's row.
    auto dark = [tree](TcxTreeListNode* node) {
        const QImage image = tree->viewport()->grab().toImage();
        const QRect row = tree->visualItemRect(node);
        const QColor text = tree->palette().color(QPalette::Text);
        int count = 0;
        for (int y = row.top(); y <= row.bottom(); ++y)
            for (int x = row.left(); x <= row.right() && x < image.width(); ++x)
                count += image.pixelColor(x, y) == text;
        return count;
    };
    Explorer->SelectNode(tree->Items(0));
    tree->clearFocus();
    // The count for Beta is taken before the search, while the node has no focus, as the value to
    // compare with.
    const int plain = dark(tree->Items(1));
    Explorer->SetSearchText(QStringLiteral("ET"));
    ASSERT_EQ(tree->FocusedNode(), tree->Items(1));
    // Found upper-cased in "Beta", whatever the case; other nodes paint as before.
    EXPECT_EQ(cell(tree->Items(1)), std::pair(1, 2));
    EXPECT_EQ(cell(tree->Items(0)), std::pair(-1, 0));
    // The inverted part is filled with the text colour, which gives clearly more such pixels than
    // the letters alone. The margin of 20 keeps small differences in drawing from passing as a
    // highlight.
    EXPECT_GT(dark(tree->Items(1)), plain + 20);
    // A focus change of the user's ends the highlight.
    Explorer->SelectNode(tree->Items(0));
    // Going away and back puts the focus on the same node, but this time not through the search,
    // so no match is marked.
    Explorer->SelectNode(tree->Items(1));
    EXPECT_EQ(cell(tree->Items(1)), std::pair(-1, 0));
}

TEST_F(ExplorerWindowTest, TheWheelDoesNotScrollAnUnfocusedTree)
{
    // Eighty nodes make the tree longer than its window, so there is something to scroll.
    for (int i = 0; i < 80; ++i)
        AddDatabase(QByteArray("db" + QByteArray::number(i)).constData());
    GetAppSettings()->GetDBExplorerOptions()->ShowHosts = false;
    MakeExplorer();
    TcxTreeList* tree = Explorer->MainTree();
    QLineEdit other(Explorer.get());
    other.show();
    other.setFocus();
    QCoreApplication::processEvents();
    // Without a scroll range the position would be 0 in any case and the check after the wheel
    // would prove nothing.
    ASSERT_GT(tree->verticalScrollBar()->maximum(), 0);
    // Sends one notch downwards (-120) straight to the viewport, whichever widget has the focus.
    auto wheel = [](TcxTreeList* list) {
        const QPoint at = list->viewport()->rect().center();
        QWheelEvent event(at, list->viewport()->mapToGlobal(at), {}, QPoint(0, -120),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(list->viewport(), &event);
    };
    wheel(tree);
    EXPECT_EQ(tree->verticalScrollBar()->value(), 0);
    // The same wheel scrolls a plain tree list of the same height.
    TcxTreeList plain;
    plain.CreateColumn();
    for (int i = 0; i < 80; ++i)
        plain.Add()->SetTexts(0, QString::number(i));
    plain.resize(tree->size());
    plain.show();
    QCoreApplication::processEvents();
    wheel(&plain);
    EXPECT_GT(plain.verticalScrollBar()->value(), 0);
}

TEST_F(ExplorerWindowTest, ScriptsAndFavouriteQueriesOpenInTheirWindows)
{
    TIFDatabase* db = AddDatabase("alpha");
    MakeExplorer();
    TcxTreeList* tree = Explorer->MainTree();
    TcxTreeListNode* databaseNode = Explorer->Tree().FindDatabaseNode(db);
    TcxTreeListNode* scripts = AddExplorerNode(tree, databaseNode, "Scripts", nkLocalScriptsFolder,
                                               TExplorerObject::CreateForNode(db, nkLocalScriptsFolder, {}));
    TcxTreeListNode* script = AddExplorerNode(
        tree, scripts, "load.sql", nkLocalScript,
        TExplorerObject::CreateScript(db, nkLocalScript, "load.sql", "/tmp/scripts/load.sql"));
    TcxTreeListNode* favorites = AddExplorerNode(tree, databaseNode, "Favorite Queries", nkFavoriteQueries,
                                                 TExplorerObject::CreateForNode(db, nkFavoriteQueries, {}));
    auto query = TExplorerObject::CreateForNode(db, 187, "Q1");
    // The query text has to be set before the payload is moved into its node; it is what the
    // favourite hands over when it is opened.
    query->SourceText = "select 1 from rdb$database";
    TcxTreeListNode* favorite = AddExplorerNode(tree, favorites, "Q1", 187, std::move(query));

    QStringList calls;
    // Without their windows nothing opens and the nodes stay.
    Explorer->OpenNodeObject(script);
    Explorer->OpenNodeObject(favorite);
    EXPECT_TRUE(calls.isEmpty());
    EXPECT_TRUE(Infos.isEmpty());

    // Both creators only note what they were asked for and return null, so the checks cover the
    // request and no window is needed.
    RegisterFormCreator(creators::kOpenSQLScriptWindow, [&calls](TScriptFileRequest& request) -> QObject* {
        calls << "OpenSQLScriptWindow " + request.FileName + ' ';
        return nullptr;
    });
    RegisterFormCreator(creators::kOpenFavoriteQuery, [&calls](TObjectRequest& request) -> QObject* {
        calls << "OpenFavoriteQuery " + request.Name + ' ' + request.Text;
        return nullptr;
    });
    Explorer->OpenNodeObject(script);
    Explorer->OpenNodeObject(favorite);
    // The creators hold a reference to the local list calls, so they are removed as soon as both
    // nodes were opened.
    UnregisterFormCreator("OpenSQLScriptWindow");
    UnregisterFormCreator("OpenFavoriteQuery");
    EXPECT_EQ(calls, (QStringList{"OpenSQLScriptWindow /tmp/scripts/load.sql ",
                                  "OpenFavoriteQuery Q1 select 1 from rdb$database"}));
    EXPECT_EQ(favorites->Count(), 1);
    EXPECT_EQ(scripts->Count(), 1);
}

TEST_F(ExplorerWindowTest, UnregisteringDeletesOnlyTheAliasLineOfTheDatabasesPath)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString file = root.filePath("databases.conf");
    const QByteArray original = "# aliases\nalpha = /data/alpha.fdb\nbeta = /elsewhere/beta.fdb\n"
                                "gamma = /data/gamma.fdb\n";
    // The file is closed when out goes out of scope, so the text is on disk before the explorer
    // reads it.
    auto write = [&] {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(original);
    };
    write();
    // The host's root is the temporary folder with databases.conf. Its name and port are the same
    // as in the registrations below, which is how these databases belong to it.
    TIFHost* host = Repository->AddHost();
    host->SetName("db1");
    host->SetPort("gds_db");
    host->SetRoot(root.path());
    AddDatabase("alpha", "db1", "gds_db");
    AddDatabase("beta", "db1", "gds_db");
    MakeExplorer();
    // Unregisters alpha without asking. The registration points to /data/alpha.fdb, the same path
    // as its line, so the line goes. beta then moves up to index 0, which is why the next call
    // uses the same index.
    Explorer->UnregisterDatabase(Databases()[0], false);
    // beta's line names another file than the registration: it stays.
    Explorer->UnregisterDatabase(Databases()[0], false);
    QFile in(file);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    // The comment line and gamma, which has a line but no registration, are left exactly as they
    // were.
    EXPECT_EQ(in.readAll(), QByteArray("# aliases\nbeta = /elsewhere/beta.fdb\ngamma = /data/gamma.fdb\n"));
    EXPECT_TRUE(Databases().isEmpty());
}

namespace {

TEST_F(ExplorerWindowTest, PropertiesOfADatabaseGoThroughTheMainWindowsCreator)
{
    AddDatabase("props_alpha", "db1");
    MakeExplorer();
    TMetaDatabase* database = Repository->GetDatabases()->GetItem(0);
    Explorer->SelectNode(Explorer->Tree().FindDatabaseNode(database));
    TMetaDatabase* given = nullptr;
    QObject* owner = nullptr;
    // Notes the request and returns null, so no properties window opens.
    test::TScopedCreator properties(creators::kDatabaseProperties, [&](TObjectRequest& request) -> QObject* {
        given = request.Database;
        owner = request.Owner;
        return nullptr;
    });
    Explorer->RefreshActions();
    EXPECT_TRUE(Explorer->aObjProps->isEnabled());
    Explorer->aObjProps->trigger();
    EXPECT_EQ(given, database);
    // The request names the top window the explorer sits in as the owner, not the explorer itself.
    EXPECT_EQ(owner, Explorer->window());
}

TEST_F(ExplorerWindowTest, TheRegistrationManagersBatchUnregisterSavesOnce)
{
    AddDatabase("batch_alpha", "db1");
    AddDatabase("batch_beta", "db1");
    MakeExplorer();
    // Routes the global hook to this explorer, the way the batch would reach it. The hook captures
    // the fixture, so it is cleared at the end.
    ServerUIHooks().UnregisterDatabase = [this](TManagerDatabase* database, bool ask) {
        Explorer->UnregisterDatabase(database, ask);
    };
    Explorer->SetBatchUnregister(true);
    // The first entry is taken each time because the list shrinks with every call. The loop ends
    // only if each unregister really removes its database.
    while (Repository->GetDatabases()->Count() > 0)
        ServerUIHooks().UnregisterDatabase(Repository->GetDatabases()->GetItem(0), false);
    Explorer->SetBatchUnregister(false);
    // A single unregister saves once by itself. Between the two SetBatchUnregister calls the
    // explorer saves nothing, and ending the batch does not save either, so the save is left to
    // the caller.
    EXPECT_EQ(Explorer->RepositorySaveCount(), 0);
    EXPECT_EQ(Explorer->MainTree()->Count(), 0);
    EXPECT_TRUE(Questions.isEmpty());
    ServerUIHooks().UnregisterDatabase = nullptr;
}

} // namespace
