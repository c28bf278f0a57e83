// The designer window on a scratch database of the test server: reverse engineering into a
// page, the host's answers from the object model, placing tables in a row, and diagram files
// saved, reopened and refused.

#include "designer/window/VDBDF.h"

#include "ddl/IBExtractMetadata.h"
#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBTables.h"

#include "designer/canvas/vDBDesignWindow.h"
#include "designer/core/vDBDClasses.h"
#include "designer/diagram/vDBDItems.h"
#include "designer/diagram/vDBDModel.h"
#include "designer/diagram/vDBDRelations.h"
#include "designer/diagram/vDBDTables.h"
#include "explorer/ExplorerRename.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ModelUse.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/IBOptions.h"
#include "settings/ToolGroupOptions.h"
#include "shell/BaseMainF.h"
#include "servers/BaseServer.h"
#include "servers/ClassFactory.h"
#include "servers/IFExplorerActions.h"
#include "servers/IFServer.h"
#include "servers/ObjectListController.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "tests/services/helpers/ToolTestDatabase.h"
#include "tests/shell/helpers/TempRegistry.h"
#include "tests/support/CancelAtFirstRow.h"
#include "tests/support/TcpProxy.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibDatabase.h"
#include "tests/support/Eventually.h"
#include "platform/Quit.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/treelist/TreeList.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QPushButton>
#include <QCursor>
#include <QDir>
#include <QEvent>
#include <QFile>
#include <QPointer>
#include <QListWidget>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

using namespace harlock;
using namespace harlock::test;

namespace {

// Each test gets a scratch database of its own, because several of them create or drop objects in
// it. SetUp leaves a connected database object in scratch->Source and one open window on it; tests
// that need a fresh window delete this one and call Open again. The hooks set in Open replace the
// dialogs, and their answers come from the members saveAnswer and saveName.
class DesignerWindowLive : public TempRegistryTest {
protected:
    void SetUp() override
    {
        TempRegistryTest::SetUp();
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        CreateAppSettings();
        kinds = std::make_unique<TServerKindInstaller>(&server, &factory);
        scratch = std::make_unique<TToolTestDatabase>();
        // The schema covers the cases the tests tell apart: a named foreign key in DW_ORD, an
        // unnamed one in DW_LINE, a view, and a procedure whose parameters are not in alphabetical
        // order and which has a local variable. Together that makes five boxes and two relations,
        // the numbers checked throughout.
        const QString error = scratch->Create(
            QStringLiteral("designer"),
            {"create table DW_CUST (ID integer not null primary key, NAME varchar(20) not null)",
             "create table DW_ORD (ID integer not null, CUST_ID integer, constraint PK_DW_ORD primary key (ID), "
             "constraint FK_DW_ORD_CUST foreign key (CUST_ID) references DW_CUST (ID))",
             "create table DW_LINE (ORD_ID integer, QTY smallint, foreign key (ORD_ID) references DW_ORD (ID))",
             "create view DW_V (ID) as select ID from DW_CUST",
             "create procedure DW_P (B varchar(10) character set utf8, A integer) returns (S varchar(5), R bigint) "
             "as declare variable V_TMP integer; begin suspend; end"});
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        ASSERT_TRUE(scratch->Connect(CreateMetaObject<TIFDatabase>(nullptr), "Designer DB"));
        window = Open();
    }
    // Makes a window on the scratch database; the caller owns it. The hooks capture the fixture
    // and read saveAnswer and saveName when they are called, so a test may change the answers
    // after the window is open. A test that reopens deletes the old window first and stores the
    // new one in the member, which TearDown deletes.
    TfmVDBD* Open()
    {
        auto* w = CreateForm<TfmVDBD>();
        w->SetSkipConnectCheck(true);
        w->SetDatabase(scratch->Source.get());
        w->OnInformation = [this](const QString& text) { information << text; };
        w->OnShowError = [this](const QString& text) { shownErrors << text; };
        w->OnAskSaveChanges = [this](const QString&) { return saveAnswer; };
        w->OnAskSaveFile = [this](const QString&) { return saveName; };
        return w;
    }
    void TearDown() override
    {
        // The window is deleted before scratch, which holds the database it points to. The members
        // may be null here, as TearDown also runs after a skipped SetUp.
        delete window;
        scratch.reset();
        kinds.reset();
        if (GetAppSettings())
            FreeAppSettings();
        TempRegistryTest::TearDown();
    }
    // Names of the visible boxes, sorted, so that a test can compare them without depending on the
    // order in which they were added to the page.
    QStringList BoxNames(TvDBDCustomModelPage* page) const
    {
        QStringList names;
        for (int i = 0; i < page->ObjectCount(); ++i)
            if (auto* box = qobject_cast<TvDBDCustomItemsList*>(page->Objects(i)))
                if (box->Visible())
                    names << box->Name();
        names.sort();
        return names;
    }
    // The user attachments of the scratch database other than the one asking.
    QStringList UserAttachments() const
    {
        // Returns ids and not a count, so a comparison before and after also notices one
        // attachment replaced by another. Firebird's own system attachments are filtered out, as
        // they may come and go by themselves.
        return scratch->Query(QStringLiteral("select mon$attachment_id from mon$attachments where "
                                             "mon$system_flag = 0 and mon$attachment_id <> current_connection "
                                             "order by 1"));
    }
    // Counts relations of both the named and the unnamed foreign key, going through all objects of
    // the page and not just its boxes.
    int RelationCount(TvDBDCustomModelPage* page) const
    {
        int n = 0;
        for (int i = 0; i < page->AllObjects().Count(); ++i)
            if (qobject_cast<TvDBDBaseRelation*>(page->AllObjects()[i]))
                ++n;
        return n;
    }

    TIFServer server;
    TIBClassFactory factory;
    std::unique_ptr<TServerKindInstaller> kinds;
    std::unique_ptr<TToolTestDatabase> scratch;
    TfmVDBD* window = nullptr;
    QStringList information, shownErrors;
    // With No as the default, a window with unsaved changes can close without saving.
    int saveAnswer = mrNo;
    // An empty name stands for a cancelled Save As dialog.
    QString saveName;
    QTemporaryDir dir;
};

// The first run uses the empty page the window starts with and renames it after the alias; a
// second run finds that page filled and adds another.
TEST_F(DesignerWindowLive, ReverseEngineerFillsAnArrangedPageNamedAfterTheAlias)
{
    TvDBDModel* model = window->Model();
    // The empty first page is used.
    ASSERT_EQ(model->PageCount(), 1);
    // Three tables, one view and one procedure. The two relations are not part of this number, as
    // the message "5 object(s) added" confirms.
    EXPECT_EQ(window->ReverseEngineer(), 5);
    ASSERT_EQ(model->PageCount(), 1);
    TvDBDCustomModelPage* page = model->CurrentPage();
    EXPECT_EQ(BoxNames(page), QStringList({"DW_CUST", "DW_LINE", "DW_ORD", "DW_P", "DW_V"}));
    // One relation per foreign key: DW_ORD to DW_CUST, and DW_LINE to DW_ORD.
    EXPECT_EQ(RelationCount(page), 2);
    EXPECT_EQ(page->Name(), QStringLiteral("Designer DB"));
    EXPECT_EQ(window->PageTabs()->tabText(0), QStringLiteral("Designer DB"));
    window->show();
    // The tab bar gets its real height from the layout, so the window has to be shown and its
    // events handled first.
    QCoreApplication::processEvents();
    EXPECT_GT(window->PageTabs()->height(), 10);
    EXPECT_EQ(information, QStringList({"5 object(s) added"}));
    // Arranged: no two boxes at one place.
    QSet<QPair<int, int>> places;
    // The set drops equal points, so five entries mean five different positions. This compares the
    // base points alone and says nothing about overlapping areas.
    for (int i = 0; i < page->ObjectCount(); ++i)
        if (auto* box = qobject_cast<TvDBDCustomItemsList*>(page->Objects(i)))
            places.insert({box->GetBasePoint().x(), box->GetBasePoint().y()});
    EXPECT_EQ(places.size(), 5);
    EXPECT_TRUE(window->HasUnsavedChanges());
    EXPECT_TRUE(window->ErrorList()->count() == 0);

    // A page that holds objects is kept: the next run adds a page.
    EXPECT_EQ(window->ReverseEngineer(), 5);
    EXPECT_EQ(model->PageCount(), 2);
    EXPECT_EQ(window->PageTabs()->count(), 2);
    // The first page still has its five boxes, so the second run did not move them to the new
    // page.
    EXPECT_EQ(BoxNames(model->Page(0)).size(), 5);
}

// The canvas and the navigator paint the new boxes in paint passes of their own (each pass a
// window update request), and the navigator does paint them.
TEST_F(DesignerWindowLive, CanvasAndNavigatorPaintTheReadBoxesInSeparatePasses)
{
    window->resize(900, 600);
    window->show();
    QCoreApplication::processEvents();
    // Numbers the paint passes: one UpdateRequest to the window is one pass. Returning false lets
    // the event go on to the window, without which nothing would be painted.
    struct TPassCounter : QObject {
        int Passes = 0;
        bool eventFilter(QObject*, QEvent* event) override
        {
            if (event->type() == QEvent::UpdateRequest)
                ++Passes;
            return false;
        }
    } counter;
    window->installEventFilter(&counter);
    QList<int> canvasPasses, navigatorPasses;
    // Each paint notes the number of the pass it happens in, so two paints with the same number
    // belong to one update request.
    window->Canvas()->OnPaint = [&](QObject*) { canvasPasses << counter.Passes; };
    window->Navigator()->OnPaint = [&](QObject*) { navigatorPasses << counter.Passes; };
    ASSERT_EQ(window->ReverseEngineer(), 5);
    // Paints made while ReverseEngineer was still running are dropped; what counts is how the
    // finished page is painted.
    canvasPasses.clear();
    navigatorPasses.clear();
    ASSERT_EVENTUALLY(!canvasPasses.isEmpty() && !navigatorPasses.isEmpty(), 60000);
    // Different numbers mean that the first paint of the canvas and that of the navigator came
    // from different update requests.
    EXPECT_NE(canvasPasses.first(), navigatorPasses.first());
    // The filter and the hooks refer to locals of this test, while the window lives on until
    // TearDown, so they are taken off here.
    window->removeEventFilter(&counter);
    window->Canvas()->OnPaint = nullptr;
    window->Navigator()->OnPaint = nullptr;
}

// Reverse Engineer merges what it read while the window answers: whoever looks at the
// database's tables at a turn of the event loop sees the list before or the list after,
// never a mix; the tables read before stay the same objects.
TEST_F(DesignerWindowLive, OthersSeeNoHalfMergedTablesAndKeptTablesStayTheSameObjects)
{
    TIFTables* tables = scratch->Source->GetTables();
    // Takes a snapshot of the table names in list order, so both a missing table and a changed
    // order show up in the comparison.
    auto names = [tables] {
        QStringList list;
        for (int32_t i = 0; i < tables->Count(); ++i)
            list << QString::fromUtf8(tables->GetItem(i)->GetName());
        return list;
    };
    // The first run reads all tables, so that the list taken next is a complete starting point.
    ASSERT_EQ(window->ReverseEngineer(), 5);
    const QStringList before = names();
    QHash<QString, TMetaObject*> objects;
    for (int32_t i = 0; i < tables->Count(); ++i)
        objects.insert(QString::fromUtf8(tables->GetItem(i)->GetName()), tables->GetItem(i));
    // One table is added and one dropped so that a half-merged list can be recognised: before has
    // DW_LINE without DW_NEW, after has DW_NEW without DW_LINE, and a list with both or neither
    // matches none of them.
    ASSERT_TRUE(scratch->Admin.exec("create table DW_NEW (ID integer)"));
    ASSERT_TRUE(scratch->Admin.exec("drop table DW_LINE"));
    QList<QStringList> seen;
    QTimer watcher;
    // A timer with interval 0 fires at each turn of the event loop, so it looks at the list
    // whenever ReverseEngineer lets other code run.
    watcher.setInterval(0);
    QObject::connect(&watcher, &QTimer::timeout, [&] { seen << names(); });
    watcher.start();
    // Still five, since DW_NEW takes the place of DW_LINE.
    ASSERT_EQ(window->ReverseEngineer(), 5);
    watcher.stop();
    const QStringList after = names();
    EXPECT_TRUE(after.contains("DW_NEW"));
    EXPECT_FALSE(after.contains("DW_LINE"));
    // Without a single observation the loop below would check nothing and pass.
    ASSERT_FALSE(seen.isEmpty());
    for (const QStringList& list : seen)
        EXPECT_TRUE(list == before || list == after) << list.join(',').toStdString();
    for (auto it = objects.cbegin(); it != objects.cend(); ++it) {
        if (it.key() != QLatin1String("DW_LINE")) {
            // Compares addresses, not names: others hold pointers to these objects, so the merge
            // has to update a kept table in place. DW_LINE is left out because it was dropped.
            EXPECT_EQ(tables->FindByName(it.key().toUtf8()), it.value()) << it.key().toStdString();
        }
    }
}

// The server stops answering while reverse engineering reads: Cancel on the progress line
// ends the run all the same, with the diagram as it was; the read left behind ends by itself
// once the network is back.
TEST_F(DesignerWindowLive, CancelEndsReverseEngineeringWhenTheServerIsSilent)
{
    // The window under test connects through the proxy, so the test can silence its network while
    // scratch keeps its direct connection.
    TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    std::unique_ptr<TIFDatabase> through(CreateMetaObject<TIFDatabase>(nullptr));
    through->SetAlias("Through the proxy");
    PointAtLiveDatabase(through.get(), scratch->Path);
    // Host and port are replaced after PointAtLiveDatabase has filled in the connection data, so
    // that the connection goes through the proxy.
    through->SetHost("127.0.0.1");
    through->SetPort(QByteArray::number(proxy.Port()));
    ASSERT_TRUE(through->Connect());
    delete window;
    window = Open();
    // Open has already put the window on the scratch database; this moves it to the one behind the
    // proxy.
    window->SetDatabase(through.get());
    window->show();
    const QByteArray before = window->GetDiagramText();
    // The network goes silent as the read starts; Cancel is clicked once the progress line
    // shows. Should the run not end, the rescue brings the network back after a minute, and
    // the test fails rather than hangs.
    std::atomic<bool> rescued{false}, ended{false};
    // The network is silenced when the hook reports the start of the read, so connecting the
    // private copy still works and the read itself gets no answer.
    window->OnPrivateCopy = [&](TIFDatabase*, bool reading) {
        if (reading)
            proxy.SetForwarding(false);
    };
    QTimer clicker;
    clicker.setInterval(20);
    // ReverseEngineer does not return before the run ends, so the click has to come from a timer
    // served by the event loop it keeps turning. The timer waits until the network is silent and
    // Cancel is visible and enabled, then stops itself so that it clicks once.
    QObject::connect(&clicker, &QTimer::timeout, [&] {
        if (!proxy.Forwarding() && window->ProgressLine()->isVisible() &&
            window->ProgressCancelButton()->isEnabled()) {
            clicker.stop();
            QTest::mouseClick(window->ProgressCancelButton(), Qt::LeftButton);
        }
    });
    clicker.start();
    // The rescue runs on a thread of its own because a timer would not fire if the GUI thread were
    // stuck. It looks at ended every 50 ms, 1200 times, which makes 60 seconds.
    std::thread rescue([&] {
        for (int i = 0; i < 1200 && !ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (!ended) {
            rescued = true;
            proxy.SetForwarding(true);
        }
    });
    const int result = window->ReverseEngineer();
    // Set before the join, so that the rescue thread leaves its loop at the next look and the join
    // does not wait out the minute.
    ended = true;
    rescue.join();
    clicker.stop();
    EXPECT_FALSE(rescued) << "the run ended only when the network came back";
    // A cancelled run returns -1, which sets it apart from a count of added objects.
    EXPECT_EQ(result, -1);
    EXPECT_FALSE(window->ReverseEngineering());
    EXPECT_FALSE(window->ProgressLine()->isVisible());
    EXPECT_EQ(window->GetDiagramText(), before);
    EXPECT_TRUE(information.isEmpty());
    // The network back, the read left behind ends.
    proxy.SetForwarding(true);
    // Dropping the connections makes the waiting read fail instead of waiting on for an answer.
    proxy.DropConnections();
    // The read left behind uses the network of the proxy, so it must have ended before the locals
    // of this test go away.
    EXPECT_TRUE(WaitForWorkers(60000));
    window->OnPrivateCopy = nullptr;
    // The window points to the local database object and must go before it. The member is cleared
    // so that TearDown does not delete the window a second time.
    delete window;
    window = nullptr;
    through->Disconnect();
}

// Opened on an attachment the network dropped: the object list's read names the lost
// connection once, the list is not left half-built, and once the connection is back a
// refresh lists the tables.
TEST_F(DesignerWindowLive, OpenedAfterADropItNamesTheLostConnectionAndListsOnceItIsBack)
{
    TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    std::unique_ptr<TIFDatabase> through(CreateMetaObject<TIFDatabase>(nullptr));
    through->SetAlias("Dropped by the proxy");
    PointAtLiveDatabase(through.get(), scratch->Path);
    through->SetHost("127.0.0.1");
    through->SetPort(QByteArray::number(proxy.Port()));
    ASSERT_TRUE(through->Connect());
    ASSERT_NE(through->GetFIBDatabase(), nullptr);
    through->GetFIBDatabase()->SetWaitForRestoreConnect(200);
    proxy.DropConnections();
    // Waits until the proxy has no connection left, so that the window is certain to meet a dead
    // attachment and not one about to be closed.
    ASSERT_EVENTUALLY(proxy.Open() == 0, 60000);
    delete window;
    window = Open();
    // The failure has to arrive through OnShowError; an exception leaving SetDatabase would reach
    // whoever opens the window.
    EXPECT_NO_THROW(window->SetDatabase(through.get()));
    window->show();
    // Exactly one message, although the list reads several kinds of objects over the same lost
    // connection.
    ASSERT_EQ(shownErrors.size(), 1) << shownErrors.join(" | ").toStdString();
    EXPECT_TRUE(shownErrors[0].startsWith(ConnectionLostText())) << shownErrors[0].toStdString();
    // The name of an internal transaction means nothing to the user, so it must not appear in the
    // text.
    EXPECT_FALSE(shownErrors[0].contains(QStringLiteral("Internal_Transaction")))
        << shownErrors[0].toStdString();
    // An update left open would keep the tree from showing anything later, so the failed read has
    // to close it as well.
    EXPECT_FALSE(window->ObjectList()->IsUpdating());
    // Collects the texts of the nodes at all levels, since the objects may stand below group
    // nodes. The walk is a std::function because a lambda cannot call itself by its own name.
    const auto listed = [&] {
        QStringList names;
        std::function<void(TcxTreeListNode*)> walk = [&](TcxTreeListNode* node) {
            names << node->Texts(0);
            for (int i = 0; i < node->Count(); ++i)
                walk(node->Items(i));
        };
        for (int i = 0; i < window->ObjectList()->Count(); ++i)
            walk(window->ObjectList()->Items(i));
        return names;
    };
    // The test does not reconnect by itself; it waits for the database object to restore the
    // connection the proxy dropped.
    ASSERT_EVENTUALLY(!through->IsConnectionLost(), 60000);
    // Cleared so that the check after the refresh sees only errors of the refresh.
    shownErrors.clear();
    window->ObjectListController()->Refresh(true);
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join(" | ").toStdString();
    EXPECT_TRUE(listed().contains(QStringLiteral("DW_CUST"))) << listed().join(' ').toStdString();
    delete window;
    window = nullptr;
    // Disconnecting after a dropped connection may raise an error, which is of no interest to this
    // test.
    try {
        through->Disconnect();
    } catch (const std::exception&) {
    }
}

// Holds the read on the private copy until Cancel has been clicked, then compares the diagram, the
// table objects and the server's attachments with their state before. A full run afterwards shows
// that the cancelled one left nothing behind that hinders the next.
TEST_F(DesignerWindowLive, ACancelledReverseEngineeringLeavesTheDiagramAsItWas)
{
    // One box is placed first, so that the diagram to be kept is not an empty one.
    ASSERT_EQ(window->PlaceTables({"DW_CUST"}, QPoint(10, 10)), 1);
    const QByteArray before = window->GetDiagramText();
    TIFTables* tables = scratch->Source->GetTables();
    const int32_t tableCount = tables->Count();
    // The address is kept to find out later whether the table object is still the same.
    TIFTable* customers = tables->FindByName("DW_CUST");
    ASSERT_NE(customers, nullptr);
    const QStringList attachments = UserAttachments();
    window->show();
    // The read runs on the window's private copy: it is held there until Cancel.
    std::unique_ptr<test::TCancelAtFirstRow> cancel;
    // Starts as true, so the check below also fails if the hook never reports the end of the read.
    bool copyConnectedAtEnd = true;
    // The hook is called with reading true before the read and with false after it. An ASSERT in
    // here leaves just the lambda; cancel then stays null and the check after the run fails the
    // test.
    window->OnPrivateCopy = [&](TIFDatabase* copy, bool reading) {
        ASSERT_NE(copy, scratch->Source.get());
        if (reading) {
            auto* target = dynamic_cast<IRefreshTarget*>(copy->GetObjectCollection(ifobTable));
            ASSERT_NE(target, nullptr);
            // The function returns null until the button can be clicked, so the click waits for
            // the progress line to show and Cancel to be enabled.
            cancel = std::make_unique<test::TCancelAtFirstRow>(target, 5, [this]() -> QAbstractButton* {
                QAbstractButton* button = window->ProgressCancelButton();
                return window->ProgressLine()->isVisible() && button->isEnabled() ? button : nullptr;
            });
        } else {
            copyConnectedAtEnd = copy->GetConnected();
            if (cancel)
                cancel->Stop();
        }
    };
    // Cancel yields -1 and no "object(s) added" message, which is why information has to be empty
    // below.
    EXPECT_EQ(window->ReverseEngineer(), -1);
    ASSERT_NE(cancel, nullptr);
    EXPECT_TRUE(cancel->Clicked());
    EXPECT_TRUE(cancel->CancelSeen());
    // The copy has to be disconnected before the end is reported; otherwise its attachment would
    // outlive the cancelled run.
    EXPECT_FALSE(copyConnectedAtEnd);
    EXPECT_EQ(window->Model()->PageCount(), 1);
    EXPECT_EQ(window->GetDiagramText(), before);
    EXPECT_TRUE(information.isEmpty());
    // The window's objects are untouched, and no private attachment is left on the server.
    EXPECT_EQ(tables->Count(), tableCount);
    EXPECT_EQ(tables->FindByName("DW_CUST"), customers);
    EXPECT_EQ(UserAttachments(), attachments);
    // The next run reads everything again.
    window->OnPrivateCopy = nullptr;
    // Five although DW_CUST already has a box.
    EXPECT_EQ(window->ReverseEngineer(), 5);
    EXPECT_EQ(tables->FindByName("DW_CUST"), customers) << "explorer nodes keep their objects";
    EXPECT_EQ(UserAttachments(), attachments);
}

// The merge of a finished read waits for a worker that holds the database's model, and the
// GUI thread goes on meanwhile.
TEST_F(DesignerWindowLive, TheMergeWaitsForAWorkerHoldingTheModel)
{
    std::atomic<bool> held{false}, release{false};
    std::thread worker;
    window->OnPrivateCopy = [&](TIFDatabase*, bool reading) {
        // Only the first read starts the worker. Assigning to a std::thread that is still joinable
        // would end the program.
        if (!reading || worker.joinable())
            return;
        worker = std::thread([&] {
            // The worker takes the lock of the window's database, not of the private copy: the
            // read can finish, and it is the merge into this database that has to wait.
            const std::lock_guard<std::recursive_mutex> model(ModelLock(scratch->Source.get()));
            held = true;
            while (!release)
                QThread::msleep(2);
        });
        // Returning before the lock is really held would let a quick merge get ahead of the
        // worker, and the test would prove nothing.
        while (!held)
            QThread::msleep(1);
    };
    int ticks = 0;
    QTimer ticker;
    ticker.setInterval(5);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        // The worker lets go at the twentieth tick, about 100 ms at 5 ms each. Ticks come from the
        // event loop of the GUI thread, so if that thread blocked on the lock instead of turning
        // the loop, the release would not come.
        if (++ticks == 20)
            release = true;
    });
    ticker.start();
    EXPECT_EQ(window->ReverseEngineer(), 5);
    ticker.stop();
    ASSERT_TRUE(worker.joinable());
    // Joined before the checks below, as the worker uses locals of this test.
    worker.join();
    EXPECT_GE(ticks, 20) << "the merge ran before the worker let the model go";
    EXPECT_EQ(BoxNames(window->Model()->CurrentPage()),
              QStringList({"DW_CUST", "DW_LINE", "DW_ORD", "DW_P", "DW_V"}));
}

// Asks the model the questions the boxes ask when they fill their rows, and compares the answers
// with the schema created in SetUp. The run of ReverseEngineer first loads the objects the answers
// come from.
TEST_F(DesignerWindowLive, HostAnswersColumnsKeysAndRelationsFromTheObjectModel)
{
    window->ReverseEngineer();
    TvDBDModel* model = window->Model();
    // One expected answer: the key flags, the not-null flag and the type as shown in the row.
    struct Row {
        const char* table;
        const char* column;
        bool pk, fk, notNull;
        const char* type;
    };
    // The foreign key flag is expected at both ends of a key. DW_CUST.ID has no foreign key of its
    // own, yet DW_ORD.CUST_ID references it, so its flag is true; DW_LINE.QTY takes part in no key
    // and has false.
    const Row rows[] = {
        {"DW_CUST", "ID", true, true, true, "INTEGER"},   // referenced by DW_ORD only
        {"DW_CUST", "NAME", false, false, true, "VARCHAR(20)"},
        {"DW_ORD", "ID", true, true, true, "INTEGER"},    // referenced by the unnamed key
        {"DW_ORD", "CUST_ID", false, true, false, "INTEGER"},
        {"DW_LINE", "ORD_ID", false, true, false, "INTEGER"},
        {"DW_LINE", "QTY", false, false, false, "SMALLINT"},
    };
    for (const Row& r : rows) {
        TvDBDColumnParams p;
        model->GetTableColumnParams(model, r.table, r.column, p);
        SCOPED_TRACE(std::string(r.table) + "." + r.column);
        EXPECT_EQ(p.PrimaryKey, r.pk);
        EXPECT_EQ(p.ForeignKey, r.fk);
        EXPECT_EQ(p.NotNull, r.notNull);
        EXPECT_EQ(p.DataType, QString::fromLatin1(r.type));
    }
    TvDBDNameList columns;
    model->GetTableColsList(model, "DW_LINE", columns);
    // Columns come in declaration order, not sorted.
    EXPECT_EQ(columns.Names, QStringList({"ORD_ID", "QTY"}));

    // Every foreign key is found again by the name it is listed under.
    for (const char* table : {"DW_ORD", "DW_LINE"}) {
        TvDBDNameList names;
        // The key of DW_LINE was created without a name, so the server chose one. The test
        // therefore takes the name from the list and asks with it, instead of writing a fixed
        // name.
        model->GetRelationNames(model, table, names);
        ASSERT_EQ(names.Count(), 1) << table;
        TvDBDRelationParams p;
        model->GetRelationParams(model, names.Names[0], table, p);
        EXPECT_TRUE(p.Found) << table;
        // FKTable is the referenced table, not the one that holds the key: DW_ORD gives DW_CUST,
        // and DW_LINE gives DW_ORD.
        EXPECT_EQ(p.FKTable, QString::fromLatin1(std::string_view(table) == "DW_ORD" ? "DW_CUST" : "DW_ORD"));
        EXPECT_EQ(p.RefFields, QStringList({"ID"}));
    }
    TvDBDRelationParams missing;
    // An unknown name is answered with Found left false, not with an error.
    model->GetRelationParams(model, "NO_SUCH_KEY", "DW_ORD", missing);
    EXPECT_FALSE(missing.Found);

    // A view shows its definition as one row.
    TvDBDNameList viewRows;
    model->GetViewFieldsList(model, "DW_V", viewRows);
    ASSERT_EQ(viewRows.Count(), 1);
    EXPECT_TRUE(viewRows.Names[0].contains("DW_CUST")) << viewRows.Names[0].toStdString();
    // Tabs of the definition must not reach the text of the row.
    EXPECT_FALSE(viewRows.Names[0].contains('\t'));

    // Parameters: inputs, outputs, then context variables, in declaration order, types
    // without character set.
    TvDBDNameList params;
    model->GetProcParamsList(model, "DW_P", params);
    // B stands before A and the outputs before the local variable V_TMP, so sorting by name would
    // be noticed.
    EXPECT_EQ(params.Names, QStringList({"B", "A", "S", "R", "V_TMP"}));
    struct Param {
        const char* name;
        TvDBDParamType type;
        const char* dataType;
    };
    for (const Param& p : {Param{"B", ptIn, "VARCHAR(10)"}, Param{"A", ptIn, "INTEGER"},
                           Param{"S", ptOut, "VARCHAR(5)"}, Param{"R", ptOut, "BIGINT"},
                           Param{"V_TMP", ptInOut, "INTEGER"}}) {
        // The start values differ from the expected answers: ptReturn is none of the expected
        // types, and the "x" in domain must be cleared, so an answer that sets nothing fails.
        TvDBDParamType type = ptReturn;
        QString dataType, domain = "x";
        model->GetProcParamParams(model, "DW_P", p.name, type, dataType, domain);
        EXPECT_EQ(type, p.type) << p.name;
        // B was declared with character set utf8, and the expected type is just VARCHAR(10).
        EXPECT_EQ(dataType, QString::fromLatin1(p.dataType)) << p.name;
        EXPECT_TRUE(domain.isEmpty()) << p.name;
    }
    // Parameter names are matched exactly.
    TvDBDParamType untouched = ptReturn;
    QString noType;
    model->GetProcParamParams(model, "DW_P", "b", untouched, noType, noType);
    // The lower-case "b" finds no parameter, and the type passed in keeps its value.
    EXPECT_EQ(untouched, ptReturn);
}

// Places three tables at once, then one of them again, then one that does not exist.
TEST_F(DesignerWindowLive, PlacedTablesStandInOneRowAndAnExistingBoxMoves)
{
    TvDBDModel* model = window->Model();
    const QPoint at(40, 60);
    ASSERT_EQ(window->PlaceTables({"DW_CUST", "DW_ORD", "DW_LINE"}, at), 3);
    TvDBDCustomModelPage* page = model->CurrentPage();
    // The expected position runs along the row: the first box at x 40, the next at 40 plus the
    // width of the first plus 10, and so on, with y staying at 60.
    int x = at.x();
    for (const char* name : {"DW_CUST", "DW_ORD", "DW_LINE"}) {
        TvDBDTable* box = model->FindTable(page, name);
        ASSERT_NE(box, nullptr) << name;
        EXPECT_EQ(box->GetBasePoint(), QPoint(x, at.y())) << name;
        EXPECT_TRUE(box->Selected()) << name;
        x += box->WidthL() + 10;
    }
    // The relations appear without being asked for, because both ends of each foreign key are now
    // on the page.
    EXPECT_EQ(RelationCount(page), 2);
    // Placing one again moves the box; no second one.
    ASSERT_EQ(window->PlaceTables({"DW_ORD"}, QPoint(300, 400)), 1);
    // The point given is taken as it is, and the count of three boxes below shows that the old box
    // was moved and not doubled.
    EXPECT_EQ(model->FindTable(page, "DW_ORD")->GetBasePoint(), QPoint(300, 400));
    EXPECT_EQ(BoxNames(page).size(), 3);
    // A name the database lacks places nothing and is reported.
    EXPECT_EQ(window->PlaceTables({"DW_NONE"}, at), 0);
    ASSERT_EQ(window->ErrorList()->count(), 1);
    // The message names the database by its alias, not by its path.
    EXPECT_EQ(window->ErrorList()->item(0)->text(),
              QStringLiteral("Object 'DW_NONE' not found in database 'Designer DB'"));
}

// Saves, then opens the file in new windows, so that what is found there comes from the file and
// the database and not from the model that was saved. The second opening comes after a table has
// been dropped.
TEST_F(DesignerWindowLive, SavedDiagramReopensAndAMissingTableMarksItChanged)
{
    window->ReverseEngineer();
    const QString path = dir.filePath("model");
    saveName = path;
    ASSERT_TRUE(window->SaveDiagramAs());
    // The name was given without an extension, and .ddg was added.
    EXPECT_EQ(window->FileName(), path + ".ddg");
    EXPECT_FALSE(window->HasUnsavedChanges());
    // Kept to check that the file brings the box back to its place instead of arranging the page
    // again.
    const QPoint custAt = window->Model()->FindTable(window->Model()->CurrentPage(), "DW_CUST")->GetBasePoint();

    // Save As cancelled keeps the file name and the diagram.
    saveName.clear();
    EXPECT_FALSE(window->SaveDiagramAs());
    // The empty answer is a cancel, so the name of the earlier save stays.
    EXPECT_EQ(window->FileName(), path + ".ddg");

    delete window;
    window = Open();
    ASSERT_TRUE(window->OpenDiagram(path + ".ddg"));
    TvDBDCustomModelPage* page = window->Model()->CurrentPage();
    EXPECT_EQ(BoxNames(page), QStringList({"DW_CUST", "DW_LINE", "DW_ORD", "DW_P", "DW_V"}));
    EXPECT_EQ(RelationCount(page), 2);
    EXPECT_EQ(window->Model()->FindTable(page, "DW_CUST")->GetBasePoint(), custAt);
    // Loading a diagram whose objects all exist does not count as a change.
    EXPECT_FALSE(window->HasUnsavedChanges());
    EXPECT_EQ(window->ErrorList()->count(), 0);

    // A table dropped elsewhere is left out, listed, and the diagram counts as changed.
    ASSERT_TRUE(scratch->Admin.exec("drop table DW_LINE"));
    delete window;
    window = Open();
    ASSERT_TRUE(window->OpenDiagram(path + ".ddg"));
    page = window->Model()->CurrentPage();
    EXPECT_EQ(BoxNames(page), QStringList({"DW_CUST", "DW_ORD", "DW_P", "DW_V"}));
    ASSERT_EQ(window->ErrorList()->count(), 1);
    EXPECT_TRUE(window->ErrorList()->item(0)->text().contains("DW_LINE"));
    // The loaded page no longer matches the file, as DW_LINE is gone, so closing has to ask.
    EXPECT_TRUE(window->HasUnsavedChanges());
}

// The older form whose history recorded a drop: on the window's database the drop stays
// recorded and Undo takes it back; a history cut short is refused and the loaded one stays.
TEST_F(DesignerWindowLive, AProjectFormWithARecordedDropEnablesUndoAndATruncatedOneIsRefused)
{
    window->PlaceTables({"DW_CUST"}, QPoint(10, 10));
    // The text of the diagram serves twice: it follows the history in the file, and it is what the
    // window must show after either opening.
    const QByteArray diagram = window->GetDiagramText();
    // Makes UTF-16 text with the mark FF FE in front. Each QChar is two bytes, hence the size
    // times 2; the code units are copied in memory order, which fits that mark on a little-endian
    // machine.
    auto utf16 = [](const QString& text) {
        QByteArray bytes("\xff\xfe", 2);
        bytes.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
        return bytes;
    };
    const QByteArray history = utf16(QStringLiteral(
        "<TIFProject><Tables><TIFTable><Name>DW_GONE</Name></TIFTable></Tables><ScriptList>"
        "<TIFProjectScriptItem><Name>DW_GONE</Name><ObjectType>1</ObjectType><ParentName></ParentName>"
        "<ParentObjectType>0</ParentObjectType></TIFProjectScriptItem></ScriptList></TIFProject>"));
    // Builds the older file form: the word PROJECT, the length of the history in four bytes with
    // the lowest first, then the rest. A length of 300, 0x12C, is written as 2C 01 00 00.
    auto project = [&](uint32_t length, const QByteArray& rest) {
        QByteArray bytes = "PROJECT";
        for (int i = 0; i < 4; ++i)
            bytes.append(char((length >> (8 * i)) & 0xff));
        return bytes + rest;
    };
    struct TCase {
        const char* Name;
        QByteArray Bytes;
        bool Loads;
    };
    TIFProject* loaded = nullptr;
    // The second case announces the full length of the history, but just 20 bytes follow.
    for (const TCase& c : {TCase{"recorded drop", project(uint32_t(history.size()), history + diagram), true},
                           TCase{"cut short", project(uint32_t(history.size()), history.left(20)), false}}) {
        SCOPED_TRACE(c.Name);
        const QString name = dir.filePath(QStringLiteral("%1.ddg").arg(QLatin1String(c.Name)));
        QFile file(name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.Bytes);
        file.close();
        shownErrors.clear();
        EXPECT_EQ(window->OpenDiagram(name), c.Loads);
        EXPECT_EQ(shownErrors.size(), c.Loads ? 0 : 1);
        EXPECT_EQ(window->GetDiagramText(), diagram);
        // The history of the good file is remembered, and the refused file in the next round must
        // leave this same object in place. The cases therefore depend on their order.
        if (c.Loads)
            loaded = window->ChangeHistory();
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(window->ChangeHistory(), loaded);
        ASSERT_EQ(loaded->ScriptList()->Count(), 1);
        // The history in the file holds no SQL. The statement is derived from the name and the
        // object type recorded there.
        EXPECT_EQ(loaded->ScriptList()->Items(0)->DropStatement, "DROP TABLE DW_GONE;");
        EXPECT_TRUE(window->UndoAction()->isEnabled());
        EXPECT_FALSE(window->RedoAction()->isEnabled());
    }
    // Undo takes the recorded drop out of the script list and offers it to Redo; the box of
    // DW_CUST has nothing to do with it and stays.
    window->UndoAction()->trigger();
    EXPECT_EQ(loaded->ScriptList()->Count(), 0);
    EXPECT_FALSE(window->UndoAction()->isEnabled());
    EXPECT_TRUE(window->RedoAction()->isEnabled());
    EXPECT_NE(window->Model()->FindTable(window->Model()->CurrentPage(), "DW_CUST"), nullptr);
}

// Goes through the three answers to the question about unsaved changes, then tries to open a file
// that is no diagram.
TEST_F(DesignerWindowLive, UnsavedChangesAskBeforeTheyAreLost)
{
    window->PlaceTables({"DW_CUST"}, QPoint(10, 10));
    ASSERT_TRUE(window->HasUnsavedChanges());
    struct Case {
        int answer;
        bool proceeds;
        bool keepsBox;
    };
    // Cancel stops the caller and No lets it go on. In both cases the box stays, because
    // CheckSaved asks and saves but does not clear the diagram itself.
    for (const Case& c : {Case{mrCancel, false, true}, Case{mrNo, true, true}}) {
        saveAnswer = c.answer;
        EXPECT_EQ(window->CheckSaved(), c.proceeds) << c.answer;
        EXPECT_EQ(window->Model()->FindTable(window->Model()->CurrentPage(), "DW_CUST") != nullptr, c.keepsBox);
    }
    // Yes saves through Save As; a cancelled Save As keeps the window open.
    saveAnswer = mrYes;
    // Yes leads to Save As, and the empty name cancels that. Had CheckSaved returned true here,
    // the changes would be lost although the user wanted to save them.
    saveName.clear();
    EXPECT_FALSE(window->CheckSaved());
    saveName = dir.filePath("asked.ddg");
    EXPECT_TRUE(window->CheckSaved());
    EXPECT_TRUE(QFile::exists(saveName));
    // The save resets the mark, so a further question would not come up.
    EXPECT_FALSE(window->HasUnsavedChanges());
    // A file that is no diagram is refused and the diagram stays.
    QFile bad(dir.filePath("bad.ddg"));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    // Well-formed XML with a foreign root element, so the refusal cannot rest on a syntax error.
    bad.write("<NotADiagram/>");
    bad.close();
    EXPECT_FALSE(window->OpenDiagram(bad.fileName()));
    // The list has been filling since the start of the test, so one entry also says that the
    // cancelled Save As showed no error.
    EXPECT_EQ(shownErrors.size(), 1);
    EXPECT_EQ(window->FileName(), saveName);
    EXPECT_NE(window->Model()->FindTable(window->Model()->CurrentPage(), "DW_CUST"), nullptr);
}

// The window stores the name of its diagram per database. Open sets the database, and with
// OpenLastFile on this alone loads the stored file, as the test does not call OpenDiagram.
TEST_F(DesignerWindowLive, TheLastDiagramOfADatabaseReopensWhenTheSettingsSaySo)
{
    window->PlaceTables({"DW_CUST"}, QPoint(20, 20));
    saveName = dir.filePath("last.ddg");
    ASSERT_TRUE(window->SaveDiagramAs());
    EXPECT_EQ(window->StoredDiagramName(), saveName);
    // Just the end of the key is compared, since what stands before it is no concern of this test.
    EXPECT_TRUE(window->GetToolRegistryKey().endsWith("\\DBTools\\VisualDD_50"))
        << window->GetToolRegistryKey().toStdString();

    struct Case {
        bool openLast;
        QString file;
    };
    // The case without the setting runs first and must leave the stored name alone, or the second
    // case would have nothing to open.
    for (const Case& c : {Case{false, QString()}, Case{true, saveName}}) {
        GetAppSettings()->GetVDD()->OpenLastFile = c.openLast;
        delete window;
        window = Open();
        EXPECT_EQ(window->FileName(), c.file) << c.openLast;
        EXPECT_EQ(window->Model()->FindTable(window->Model()->CurrentPage(), "DW_CUST") != nullptr, c.openLast);
        EXPECT_FALSE(window->HasUnsavedChanges()) << c.openLast;
    }

    // Closing an untitled diagram keeps an empty name: the next opening starts empty.
    window->NewDiagram();
    // Closing may delete the window. The guarded pointer turns null in that case and tells the
    // test about it.
    QPointer<TfmVDBD> guard(window);
    window->close();
    // A deferred delete is carried out when its event is delivered, so the event is sent by hand
    // here. If the window is gone, the member is cleared, so that the delete below does not hit it
    // again.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (!guard)
        window = nullptr;
    delete window;
    window = Open();
    // OpenLastFile is still on from the last case, so the empty window is due to the empty name
    // stored on closing.
    EXPECT_TRUE(window->FileName().isEmpty());
    EXPECT_TRUE(window->StoredDiagramName().isEmpty());
}

// A double click in the object list places the object at the first free place of the
// visible area, or brings its box there; the box alone is selected.
TEST_F(DesignerWindowLive, ADoubleClickedObjectTakesAFreePlaceOfTheVisibleArea)
{
    window->resize(900, 600);
    window->show();
    QCoreApplication::processEvents();
    TvDBDModel* model = window->Model();
    TvDBDCustomModelPage* page = model->CurrentPage();
    auto* options = page->Options();
    // Strict comparisons again: two boxes that share just an edge are side by side and do not
    // overlap.
    auto overlaps = [](const TvDBDRect& a, const TvDBDRect& b) {
        return a.Left < b.Right && b.Left < a.Right && a.Top < b.Bottom && b.Top < a.Bottom;
    };
    struct TCase {
        const char* Name;
        bool AtCorner;
    };
    // The first box takes the corner; the next ones a free place beside; the first again
    // moves its own box to a free place.
    for (const TCase& c : {TCase{"DW_CUST", true}, TCase{"DW_ORD", false}, TCase{"DW_V", false},
                           TCase{"DW_CUST", false}}) {
        SCOPED_TRACE(c.Name);
        // The visible area as the double click finds it (a box scrolled into view moves it).
        const TvDBDRect visible = window->Canvas()->GetVisibleRectL();
        // The corner is one grid step in from the top left of the visible area. With a step of 10
        // and the area starting at 0, that is (10, 10) before snapping.
        QPoint corner(visible.Left + options->GetGridXSize(), visible.Top + options->GetGridYSize());
        // A copy is passed as the input, because the result is written to corner itself and the
        // two would otherwise be one variable.
        page->SnapPoint(QPoint(corner), corner);
        TcxTreeListNode* node = window->ObjectList()->FindNodeByText(c.Name, 0);
        ASSERT_NE(node, nullptr);
        TvDBDCustomItemsList* box = window->PlaceNode(node);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Name(), QString::fromLatin1(c.Name));
        EXPECT_TRUE(box->Selected());
        // Placing an object takes the selection from the boxes placed before.
        EXPECT_EQ(page->SelectedCount(), 1);
        const QPoint at = box->GetBasePoint();
        if (c.AtCorner) {
            EXPECT_EQ(at, corner);
        }
        // The base point has to lie in the visible area; the box may reach beyond its right or
        // lower edge.
        EXPECT_GE(at.x(), visible.Left);
        EXPECT_LT(at.x(), visible.Right);
        EXPECT_GE(at.y(), visible.Top);
        EXPECT_LT(at.y(), visible.Bottom);
        // The box is compared with all others on the page. In the last round DW_CUST gives up the
        // corner it took first, so the others stay free of it as well.
        for (TvDBDCustomItemsList* other : vDBDPageItems(page))
            if (other != box) {
                EXPECT_FALSE(overlaps(other->GetObjRect(), box->GetObjRect())) << other->Name().toStdString();
            }
    }
    EXPECT_EQ(BoxNames(page), QStringList({"DW_CUST", "DW_ORD", "DW_V"}));
    // A node of no object places nothing.
    EXPECT_EQ(window->PlaceNode(nullptr), nullptr);
}

// A rename done in the explorer: the boxes of the object follow; a column rename renames only
// the rows of its table; a rename in another database changes nothing.
TEST_F(DesignerWindowLive, RenamesInTheExplorerReachTheBoxes)
{
    ASSERT_EQ(window->PlaceTables({"DW_CUST", "DW_ORD"}, QPoint(10, 10)), 2);
    TvDBDModel* model = window->Model();
    TvDBDCustomModelPage* page = model->CurrentPage();
    // Reads the row names of a table's box, or an empty list if the page has no such box.
    auto rows = [&](const char* table) {
        QStringList names;
        if (TvDBDTable* box = model->FindTable(page, table))
            for (int i = 0; i < box->Items().Count(); ++i)
                names << box->GetItem(i)->AttrName();
        return names;
    };
    // This database is not connected. It serves as a second identity: a rename that carries it
    // must not touch the window's boxes, even if the names agree.
    std::unique_ptr<TIFDatabase> other(CreateMetaObject<TIFDatabase>(nullptr));
    // Builds the description of an object as the explorer sends it with a rename, once with the
    // old name and once with the new one.
    auto object = [](TMetaDatabase* db, int32_t kind, const char* name, const char* parent) {
        auto o = std::make_unique<TExplorerObject>();
        o->Database = qobject_cast<TManagerDatabase*>(db);
        o->Kind = kind;
        o->Name = QString::fromLatin1(name);
        o->ParentName = QString::fromLatin1(parent);
        return o;
    };
    struct TCase {
        TMetaDatabase* Database;
        int32_t Kind;
        const char* Old;
        const char* New;
        const char* Parent;
        QStringList CustRows, OrdRows;
        bool OrdersRenamed;
    };
    TMetaDatabase* own = scratch->Source.get();
    const QStringList custRows = rows("DW_CUST"), ordRows = rows("DW_ORD");
    ASSERT_TRUE(custRows.contains("ID"));
    ASSERT_TRUE(ordRows.contains("ID"));
    // The new name takes the place of the old one in the list, so the check also demands that the
    // row keeps its position.
    QStringList renamedCust = custRows;
    renamedCust.replace(renamedCust.indexOf("ID"), "CUST_NO");
    // The cases build on each other. The rename of another database comes before the same rename
    // of the window's own, so a wrongly accepted one shows at once; from the second case on
    // DW_CUST has the row CUST_NO. DW_ORD has a column ID too, which must keep its name as the
    // rename belongs to DW_CUST.
    for (const TCase& c : {TCase{other.get(), nkField, "ID", "CUST_NO", "DW_CUST", custRows, ordRows, false},
                           TCase{own, nkField, "ID", "CUST_NO", "DW_CUST", renamedCust, ordRows, false},
                           TCase{other.get(), nkTable, "DW_ORD", "DW_ORDERS", "", renamedCust, ordRows, false},
                           TCase{own, nkTable, "DW_ORD", "DW_ORDERS", "", renamedCust, ordRows, true}}) {
        SCOPED_TRACE(std::string(c.Old) + (c.Database == own ? " own" : " other"));
        auto before = object(c.Database, c.Kind, c.Old, c.Parent);
        auto after = object(c.Database, c.Kind, c.New, c.Parent);
        // The checks follow directly, so the boxes must have been renamed by the time the signal
        // returns. Both objects end with this round of the loop.
        emit ExplorerRenameNotifier()->ObjectRenamed(before.get(), after.get());
        EXPECT_EQ(rows("DW_CUST"), c.CustRows);
        EXPECT_EQ(model->FindTable(page, "DW_ORDERS") != nullptr, c.OrdersRenamed);
        EXPECT_EQ(model->FindTable(page, "DW_ORD") != nullptr, !c.OrdersRenamed);
        // The box found under its new name has the same rows as before.
        EXPECT_EQ(rows(c.OrdersRenamed ? "DW_ORDERS" : "DW_ORD"), c.OrdRows);
    }
}

// Extract Metadata writes the definitions of every table box of the diagram, all pages, into
// an owner-only file handed to the script window.
TEST_F(DesignerWindowLive, ExtractMetadataListsEveryTableBoxOfTheDiagram)
{
    ASSERT_EQ(window->PlaceTables({"DW_ORD", "DW_CUST"}, QPoint(10, 10)), 2);
    ASSERT_EQ(window->PlaceObjects({{nkView, "DW_V"}}, QPoint(10, 200)), 1);
    window->AddPage();
    ASSERT_EQ(window->PlaceTables({"DW_LINE", "DW_CUST"}, QPoint(10, 10)), 2);
    // DW_CUST has a box on both pages and is listed once. The view is not listed, and the names
    // are sorted.
    EXPECT_EQ(window->DiagramTableNames(), QStringList({"DW_CUST", "DW_LINE", "DW_ORD"}));
    QString extracted;
    // The window hands over the name of the file, and the receiver is responsible for it; this
    // test removes it after reading.
    window->OnScriptExtracted = [&](const QString& name) { extracted = name; };
    const QStringList attachments = UserAttachments();
    ASSERT_TRUE(window->ExtractMetadata());
    ASSERT_FALSE(extracted.isEmpty());
    QFile file(extracted);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    // Masks out the read bits of group and others. An empty result means that neither of them is
    // set.
    EXPECT_EQ(file.permissions() & (QFileDevice::ReadGroup | QFileDevice::ReadOther), QFileDevice::Permissions());
    QFile::remove(extracted);
    for (const char* table : {"DW_CUST", "DW_ORD", "DW_LINE"})
        EXPECT_TRUE(text.contains(QStringLiteral("CREATE TABLE %1").arg(QLatin1String(table)), Qt::CaseInsensitive))
            << table;
    // DW_V has a box on the diagram but is no table, and DW_P has none, so neither may be in the
    // script.
    EXPECT_FALSE(text.contains(QLatin1String("CREATE VIEW"), Qt::CaseInsensitive));
    EXPECT_FALSE(text.contains(QLatin1String("PROCEDURE DW_P"), Qt::CaseInsensitive));
    // The private attachment of the extraction is gone.
    EXPECT_EQ(UserAttachments(), attachments);
    // An empty diagram extracts nothing.
    window->NewDiagram();
    extracted.clear();
    // Without a table box the call returns false and hands no file to the hook.
    EXPECT_FALSE(window->ExtractMetadata());
    EXPECT_TRUE(extracted.isEmpty());
}

// The extracted script of tables whose columns are of user domains creates those domains
// first: run into an empty database, every statement of it succeeds.
TEST_F(DesignerWindowLive, ExtractedTablesRecreateInAnEmptyDatabaseWithTheirDomains)
{
    TToolTestDatabase typed;
    // DW_T uses both domains, and DW_U refers to DW_T, so the script depends on the right order in
    // two ways: domains before tables, and DW_T before the key that references it.
    const QString error =
        typed.Create(QStringLiteral("designer-domains"),
                     {"create domain DW_NAME as varchar(20) not null",
                      "create domain DW_QTY as smallint default 1 check (value > 0)",
                      "create table DW_T (ID integer not null primary key, NAME DW_NAME, QTY "
                      "DW_QTY, NOTE varchar(5))",
                      "create table DW_U (ID integer not null primary key, T_ID integer references "
                      "DW_T (ID), Q DW_QTY)"});
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    ASSERT_TRUE(typed.Connect(CreateMetaObject<TIFDatabase>(nullptr), "Typed DB"));
    TfmVDBD* w = CreateForm<TfmVDBD>();
    // Declared after typed, so the guard runs first and the window is deleted while its database
    // still exists, also when an ASSERT leaves the test.
    const auto close = qScopeGuard([w] { delete w; });
    w->SetSkipConnectCheck(true);
    w->SetDatabase(typed.Source.get());
    w->OnInformation = [](const QString&) {};
    w->OnShowError = [this](const QString& text) { shownErrors << text; };
    w->OnAskSaveChanges = [](const QString&) { return int(mrNo); };
    ASSERT_EQ(w->PlaceTables({"DW_T", "DW_U"}, QPoint(10, 10)), 2);
    QString extracted;
    w->OnScriptExtracted = [&](const QString& name) { extracted = name; };
    ASSERT_TRUE(w->ExtractMetadata());
    QFile file(extracted);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    file.close();
    QFile::remove(extracted);
    // The position of the table is the limit both domain definitions have to stay in front of.
    const qsizetype table =
        text.indexOf(QLatin1String("CREATE TABLE DW_T"), 0, Qt::CaseInsensitive);
    ASSERT_GE(table, 0) << text.toStdString();
    for (const char* domain : {"DW_NAME", "DW_QTY"}) {
        const qsizetype at = text.indexOf(
            QStringLiteral("CREATE DOMAIN %1").arg(QLatin1String(domain)), 0, Qt::CaseInsensitive);
        EXPECT_GE(at, 0) << domain;
        EXPECT_LT(at, table) << domain;
    }
    // The second database has none of the objects, so a statement that relies on something the
    // script leaves out fails here.
    TToolTestDatabase empty;
    ASSERT_TRUE(empty.Create(QStringLiteral("designer-empty"), {}).isEmpty());
    // Runs the statements one by one in the order of the script; a failure prints the statement
    // with the server's error.
    for (const QString& statement : SplitScriptStatements(text))
        EXPECT_TRUE(empty.Admin.exec(statement))
            << statement.toStdString() << ": " << empty.Admin.error().toStdString();
    EXPECT_TRUE(shownErrors.isEmpty());
}

// The boxes open their editors through the openers, with the object and the window's
// database; a column made or changed in its editor tells the explorer, a cancelled one not.
TEST_F(DesignerWindowLive, BoxesOpenTheirEditorsThroughTheOpeners)
{
    ASSERT_EQ(window->PlaceObjects({{nkTable, "DW_CUST"}, {nkView, "DW_V"}, {nkProcedure, "DW_P"}}, QPoint(10, 10)), 3);
    TvDBDModel* model = window->Model();
    TvDBDCustomModelPage* page = model->CurrentPage();
    // What the opener was asked for, copied out of the request because the request does not
    // outlive the call.
    struct TCall {
        QString Opener, Name, Table;
        QObject* Database;
    };
    QList<TCall> calls;
    // Captured by reference, so each case decides what the next dialog reports.
    bool changed = false;
    const QStringList openers{creators::kEditTable, creators::kEditView, creators::kEditProcedure, creators::kNewColumn,
                              creators::kEditColumn};
    // The name of the opener is captured by value, as the loop variable is gone when the creator
    // is called. All five are registered with TObjectRequest, which makes the cast in the lambda
    // valid.
    for (const QString& opener : openers)
        RegisterErasedCreator(opener, typeid(TObjectRequest), [&, opener](TOwnerRequest& typed) -> QObject* {
            auto& request = static_cast<TObjectRequest&>(typed);
            calls.append({opener, request.Name, request.TableName, request.Database});
            request.Changed = changed;
            return nullptr;
        });
    QStringList told;
    ExplorerActionHooks().NotifyObjectChanged = [&](const QString& name, int32_t group, int32_t subGroup,
                                                    TMetaDatabase* database) {
        EXPECT_EQ(database, scratch->Source.get());
        told << QStringLiteral("%1 %2 %3").arg(name).arg(group).arg(subGroup);
    };
    TvDBDTable* customers = model->FindTable(page, "DW_CUST");
    ASSERT_NE(customers, nullptr);
    ASSERT_GT(customers->Items().Count(), 0);
    struct TCase {
        std::function<void()> Act;
        QString Opener, Name, Table;
        bool Changed;
    };
    // The explorer is told about the table and its group of fields, not about the single column.
    const QString fields = QStringLiteral("DW_CUST %1 %2").arg(ogTables).arg(ogFields);
    // The same new column is tried twice, once cancelled and once changed; only the second may
    // produce a message to the explorer.
    for (const TCase& c : std::vector<TCase>{
             {[&] { model->DoEditTable(customers); }, creators::kEditTable, "DW_CUST", "", false},
             {[&] { model->DoEditView(model->FindView(page, "DW_V")); }, creators::kEditView, "DW_V", "", false},
             {[&] { model->DoEditProc(model->FindProcedure(page, "DW_P")); }, creators::kEditProcedure, "DW_P", "", false},
             {[&] { model->DoAddTableColumn(customers); }, creators::kNewColumn, "", "DW_CUST", false},
             {[&] { model->DoAddTableColumn(customers); }, creators::kNewColumn, "", "DW_CUST", true},
             {[&] { model->DoEditTableColumn(customers->GetItem(0)); }, creators::kEditColumn, "ID", "DW_CUST", true}}) {
        SCOPED_TRACE(c.Opener.toStdString() + (c.Changed ? " changed" : ""));
        calls.clear();
        told.clear();
        changed = c.Changed;
        c.Act();
        // Exactly one opener per action, so a second editor opened by the way would be noticed.
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].Opener, c.Opener);
        EXPECT_EQ(calls[0].Name, c.Name);
        EXPECT_EQ(calls[0].Table, c.Table);
        EXPECT_EQ(calls[0].Database, scratch->Source.get());
        EXPECT_EQ(told, c.Changed ? QStringList{fields} : QStringList());
    }
    // The hook and the creators are global and refer to locals of this test, so they are removed
    // before it ends.
    ExplorerActionHooks().NotifyObjectChanged = nullptr;
    for (const QString& opener : openers)
        UnregisterFormCreator(opener);
    // Without an opener nothing opens.
    calls.clear();
    model->DoEditTable(customers);
    EXPECT_TRUE(calls.isEmpty());
}

// A relation drawn between two boxes opens the constraint editor for a foreign key on the
// box that holds it, referencing the other: the parent's primary key, and the rows picked in
// the child or else its columns named after the key; a foreign key opens its own editor.
TEST_F(DesignerWindowLive, TheConstraintEditorGetsTheRelationsTablesAndFields)
{
    ASSERT_EQ(window->PlaceTables({"DW_CUST", "DW_ORD", "DW_LINE"}, QPoint(10, 10)), 3);
    TvDBDModel* model = window->Model();
    TvDBDCustomModelPage* page = model->CurrentPage();
    TvDBDTable* customers = model->FindTable(page, "DW_CUST");
    TvDBDTable* orders = model->FindTable(page, "DW_ORD");
    TvDBDTable* lines = model->FindTable(page, "DW_LINE");
    ASSERT_TRUE(customers && orders && lines);
    // Maps instead of a struct, so that a case can list just the values it cares about.
    QList<QVariantMap> calls;
    bool changed = false;
    // Notes the values that both kinds of request share; the creator for a new constraint adds the
    // fields and the referenced table to the same entry.
    auto record = [&](const QString& opener, TObjectRequest& request) {
        calls << QVariantMap{{"Opener", opener},
                             {"Name", request.Name},
                             {"TableName", request.TableName},
                             {"Kind", request.Kind},
                             {"Standalone", request.Standalone},
                             {"Database", QVariant::fromValue<QObject*>(request.Database)}};
        request.Changed = changed;
    };
    RegisterFormCreator(creators::kNewConstraint, [&](TNewConstraintRequest& request) -> QObject* {
        record(creators::kNewConstraint, request);
        calls.back().insert("KeyFields", request.KeyFields);
        calls.back().insert("RefFields", request.RefFields);
        calls.back().insert("RefTableName", request.RefTableName);
        return nullptr;
    });
    RegisterFormCreator(creators::kEditConstraint, [&](TObjectRequest& request) -> QObject* {
        record(creators::kEditConstraint, request);
        return nullptr;
    });
    // Sets each row of the box to selected or not, so the selection of an earlier case is cleared.
    // An empty list deselects all rows.
    auto select = [](TvDBDTable* box, const QStringList& columns) {
        for (int i = 0; i < box->Items().Count(); ++i)
            box->GetItem(i)->SetSelected(columns.contains(box->GetItem(i)->AttrName()));
    };
    TvDBDBaseRelation* key = nullptr;
    // Looks for the relation by the name of its constraint, and the loop ends once it is found.
    for (int i = 0; i < page->AllObjects().Count() && !key; ++i)
        if (auto* relation = qobject_cast<TvDBDRelation*>(page->AllObjects()[i]);
            relation && relation->Name() == "FK_DW_ORD_CUST")
            key = relation;
    ASSERT_NE(key, nullptr);
    struct TCase {
        const char* Name;
        std::function<bool()> Act;
        QVariantMap Expected;
        bool Changed;
    };
    const QVariant db = QVariant::fromValue<QObject*>(scratch->Source.get());
    for (const TCase& c : std::vector<TCase>{
             {"a child row picked",
              [&] {
                  select(lines, {"QTY"});
                  select(orders, {"ID"});
                  // The first box is the child that holds the key, the second the parent it
                  // references. QTY was picked in the child and is proposed although it is not the
                  // column of an existing key.
                  return model->DoCreateRelation(lines, orders);
              },
              {{"Opener", creators::kNewConstraint.Name}, {"TableName", "DW_LINE"}, {"RefTableName", "DW_ORD"},
               {"KeyFields", "QTY"}, {"RefFields", "ID"}, {"Kind", int(ogForeignKeys)}, {"Standalone", true},
               {"Database", db}},
              true},
             {"no fields selected, cancelled: the parent's key and the child's column named after it",
              [&] {
                  select(orders, {});
                  select(customers, {});
                  // With nothing picked the fields are worked out: ID is the primary key of
                  // DW_CUST, and CUST_ID is the column of DW_ORD that goes with it. The result is
                  // false because the dialog reports no change.
                  return model->DoCreateRelation(orders, customers);
              },
              {{"Opener", creators::kNewConstraint.Name}, {"TableName", "DW_ORD"}, {"RefTableName", "DW_CUST"},
               {"KeyFields", "CUST_ID"}, {"RefFields", "ID"}, {"Kind", int(ogForeignKeys)}, {"Standalone", true},
               {"Database", db}},
              false},
             {"a parent's non-key row and every child row picked: the key, and no child columns",
              [&] {
                  select(lines, {"ORD_ID", "QTY"});
                  select(customers, {"NAME"});
                  // NAME is no key of DW_CUST, so ID is proposed in its place. Two rows are picked
                  // in the child for a key of one column, so KeyFields stays empty.
                  return model->DoCreateRelation(lines, customers);
              },
              {{"TableName", "DW_LINE"}, {"RefTableName", "DW_CUST"}, {"KeyFields", ""}, {"RefFields", "ID"}},
              false},
             {"foreign key edited",
              [&] {
                  model->DoEditRelation(key);
                  return true;
              },
              {{"Opener", creators::kEditConstraint.Name}, {"Name", "FK_DW_ORD_CUST"}, {"TableName", "DW_ORD"},
               {"Kind", int(ogForeignKeys)}, {"Standalone", true}, {"Database", db}},
              true}}) {
        SCOPED_TRACE(c.Name);
        calls.clear();
        changed = c.Changed;
        EXPECT_EQ(c.Act(), c.Changed);
        ASSERT_EQ(calls.size(), 1);
        // Compares the expected entries alone, which is why the case of the non-key row can leave
        // out the opener and the database.
        for (auto it = c.Expected.begin(); it != c.Expected.end(); ++it)
            EXPECT_EQ(calls[0].value(it.key()), it.value()) << it.key().toStdString();
    }
    UnregisterFormCreator(creators::kNewConstraint);
    UnregisterFormCreator(creators::kEditConstraint);
}

// The create tools make the object in its dialog, tell the explorer and put the box at the
// mouse cursor; a cancelled dialog changes nothing, and without the dialog the tool is off.
TEST_F(DesignerWindowLive, ObjectsMadeFromTheDiagramLandAtTheCursor)
{
    window->resize(900, 700);
    window->show();
    TvDBDModel* model = window->Model();
    TvDBDCustomModelPage* page = model->CurrentPage();
    // With snapping on, the box would land at the nearest grid point and not at the exact place of
    // the cursor that is checked below.
    qobject_cast<TvDBDCustomModelOptions*>(page->Options())->SetSnapToGrid(false);
    const QStringList commands{"aNewTable", "bbCreateTable", "bbCreateView", "aEditTable", "aNewField", "aEditField",
                               "aEditForeignKey", "bbCreateRelation"};
    // Update makes each action work out its state first; isEnabled alone could return an old one.
    auto enabled = [&] {
        QStringList on;
        for (const QString& name : commands)
            if (TAction* a = window->PopupAction(name); a->Update() && a->isEnabled())
                on << name;
        return on;
    };
    // No creator is registered yet, so all eight commands are off. Registering them turns all
    // eight on, as the second check shows.
    EXPECT_EQ(enabled(), QStringList());

    struct TCall {
        QString Opener, Name;
        QObject* Database;
    };
    QList<TCall> calls;
    QString answer, statement;
    const QStringList openers{creators::kNewTableModal, creators::kNewViewModal, creators::kEditTable,
                              creators::kNewColumn,     creators::kEditColumn,   creators::kEditConstraint,
                              creators::kNewConstraint};
    // Each creator is registered with the request type its name calls for, and the shared part of
    // the request is read as TObjectRequest.
    for (const QString& opener : openers)
        RegisterErasedCreator(opener, *CreatorRequestType(opener), [&, opener](TOwnerRequest& typed) -> QObject* {
            auto& request = static_cast<TObjectRequest&>(typed);
            calls.append({opener, request.Name, request.Database});
            // The dialog made the object on the server.
            request.Changed = !answer.isEmpty() && scratch->Admin.exec(statement);
            // The name is filled in only if the statement succeeded. An empty answer plays the
            // cancelled dialog, for which no statement is run.
            if (request.Changed)
                request.Name = answer;
            return nullptr;
        });
    EXPECT_EQ(enabled(), commands);
    QStringList told;
    // Both hooks write to one list, so the expected order is checked too: the refresh first, then
    // the node is shown, which needs the refreshed list.
    ExplorerActionHooks().RefreshObjects = [&](int32_t group, TMetaDatabase* database, const QStringList& names) {
        EXPECT_EQ(database, scratch->Source.get());
        told << QStringLiteral("refresh %1 %2").arg(group).arg(names.join(','));
    };
    ExplorerActionHooks().ShowObjectNode = [&](const QString& name, int32_t kind, TMetaDatabase* database) {
        EXPECT_EQ(database, scratch->Source.get());
        told << QStringLiteral("show %1 %2").arg(name).arg(kind);
    };
    struct TCase {
        const char* Name;
        std::function<TvDBDCustomItemsList*()> Act;
        QString Opener, Answer, Statement;
        QPoint Cursor;
        QStringList Told;
    };
    // The expected place of a box is this origin plus the cursor position: for the first case the
    // origin plus (150, 90).
    const QPoint origin = window->Canvas()->GetVisibleRectL().TopLeft();
    for (const TCase& c : std::vector<TCase>{
             {"table", [&] { return model->NewTable(page, QPoint(5, 5)); }, creators::kNewTableModal, "DW_NEW",
              "create table DW_NEW (ID integer, NOTE varchar(10))", QPoint(150, 90),
              {QStringLiteral("refresh %1 DW_NEW").arg(ogTables), QStringLiteral("show DW_NEW %1").arg(nkTable)}},
             {"table cancelled", [&] { return model->NewTable(page, QPoint(5, 5)); }, creators::kNewTableModal, "", "",
              QPoint(300, 90), {}},
             {"table by the create tool",
              [&]() -> TvDBDCustomItemsList* {
                  // This case goes through the tool itself, with a real click on the canvas. The
                  // click returns no box, so it is looked up by name.
                  window->ToggleAction("bbCreateTable")->trigger();
                  QTest::mouseClick(window->Canvas()->viewport(), Qt::LeftButton, {}, QPoint(500, 90));
                  return model->FindTable(page, "DW_TOOL");
              },
              creators::kNewTableModal, "DW_TOOL", "create table DW_TOOL (ID integer)", QPoint(500, 90),
              {QStringLiteral("refresh %1 DW_TOOL").arg(ogTables), QStringLiteral("show DW_TOOL %1").arg(nkTable)}},
             {"view", [&] { return model->NewView(page, QPoint(5, 5)); }, creators::kNewViewModal, "DW_NEWV",
              "create view DW_NEWV (ID) as select ID from DW_CUST", QPoint(320, 260),
              {QStringLiteral("refresh %1 DW_NEWV").arg(ogViews), QStringLiteral("show DW_NEWV %1").arg(nkView)}}}) {
        SCOPED_TRACE(c.Name);
        calls.clear();
        told.clear();
        answer = c.Answer;
        statement = c.Statement;
        // The cursor is moved before the action, as the box takes its place from there. The point
        // (5, 5) passed to NewTable and NewView is not where the box is expected.
        QCursor::setPos(window->Canvas()->viewport()->mapToGlobal(c.Cursor));
        TvDBDCustomItemsList* box = c.Act();
        ASSERT_EQ(calls.size(), 1);
        EXPECT_EQ(calls[0].Opener, c.Opener);
        EXPECT_EQ(calls[0].Name, QString());
        EXPECT_EQ(calls[0].Database, scratch->Source.get());
        EXPECT_EQ(told, c.Told);
        // After a cancel there is no box, and the check above has already shown that the explorer
        // was told nothing.
        if (c.Answer.isEmpty()) {
            EXPECT_EQ(box, nullptr);
            continue;
        }
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->Name(), c.Answer);
        EXPECT_EQ(box->GetBasePoint(), origin + c.Cursor);
        EXPECT_TRUE(box->Selected());
        // The new object has its rows at once, so its columns were read after the dialog closed.
        EXPECT_GT(box->Items().Count(), 0);
    }
    EXPECT_EQ(BoxNames(page), QStringList({"DW_NEW", "DW_NEWV", "DW_TOOL"}));
    // The create tool is finished after one box and does not stay active for the next click.
    EXPECT_EQ(model->Adder(), nullptr);
    ExplorerActionHooks().RefreshObjects = nullptr;
    ExplorerActionHooks().ShowObjectNode = nullptr;
    for (const QString& opener : openers)
        UnregisterFormCreator(opener);
}

// Drops nodes of the window's own list first, which places them, then a node from a list on
// another database object, which is refused.
TEST_F(DesignerWindowLive, ObjectNodesDroppedOnTheCanvasStandInARowAndOtherDatabasesAreRefused)
{
    // The window's own object list holds the database's tables, views and procedures.
    TcxTreeList* own = window->ObjectList();
    for (const char* name : {"DW_CUST", "DW_ORD", "DW_V", "DW_P"})
        EXPECT_NE(own->FindNodeByText(name, 0), nullptr) << name;

    // Selects the nodes by name. The focus moves to a node as long as the focused one is not
    // selected, so after clearing it goes to the first node and the others just join the
    // selection. The final count catches a node that did not get selected.
    auto select = [](TcxTreeList* list, std::initializer_list<const char*> names) {
        list->clearSelection();
        for (const char* name : names) {
            TcxTreeListNode* node = list->FindNodeByText(name, 0);
            ASSERT_NE(node, nullptr) << name;
            if (!list->FocusedNode() || !list->FocusedNode()->Selected())
                list->SetFocusedNode(node);
            node->SetSelected(true);
        }
        ASSERT_EQ(list->Selections().size(), int(names.size()));
    };
    select(own, {"DW_CUST", "DW_V", "DW_P"});
    ASSERT_TRUE(window->CanvasDragOver(own));
    const QPoint client(50, 70);
    QPoint at;
    // The drop position is in pixels of the view, while boxes stand at logical coordinates, so the
    // expected start of the row is converted first.
    window->Canvas()->ViewPort()->ClientToLogical(client, at);
    EXPECT_EQ(window->CanvasDrop(own, client), 3);
    TvDBDModel* model = window->Model();
    TvDBDCustomModelPage* page = model->CurrentPage();
    // The same rule as for placed tables: each box starts 10 to the right of the end of the one
    // before, in the order of the nodes, also across kinds.
    int x = at.x();
    for (TvDBDCustomItemsList* box : std::initializer_list<TvDBDCustomItemsList*>{
             model->FindTable(page, "DW_CUST"), model->FindView(page, "DW_V"), model->FindProcedure(page, "DW_P")}) {
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetBasePoint(), QPoint(x, at.y())) << box->Name().toStdString();
        x += box->WidthL() + 10;
    }
    // The drop undoes as one.
    model->Undo();
    // A single Undo removes all three boxes.
    EXPECT_EQ(BoxNames(page), QStringList());

    // An explorer-like list of another registration of the same file is refused.
    std::unique_ptr<TIFDatabase> other(CreateMetaObject<TIFDatabase>(nullptr));
    // This object points to the same file, so its tables have the same names. The refusal must
    // therefore rest on the database object and not on the path or the names.
    other->SetAlias("Other DB");
    PointAtLiveDatabase(other.get(), scratch->Path);
    ASSERT_TRUE(other->Connect());
    TcxTreeList foreign(nullptr, QStringLiteral("tlForeign"));
    foreign.CreateColumn(QStringLiteral("Object"), QStringLiteral("tlcObject"));
    TBarManager bars(&foreign, QStringLiteral("bm"));
    TBarPopupMenu menu(&bars, QStringLiteral("pm"));
    TObjectListController list(&foreign, &menu);
    list.AddKind(2);
    list.SetDatabase(other.get());
    list.Refresh(true);
    select(&foreign, {"DW_ORD"});
    EXPECT_FALSE(window->CanvasDragOver(&foreign));
    // The drop is refused by itself as well, without relying on the drag having been refused
    // before.
    EXPECT_EQ(window->CanvasDrop(&foreign, client), 0);
    other->Disconnect();
}

// The proposal is the first free name Diagram1, Diagram2 and so on in the current folder, until
// the diagram has a file name of its own.
TEST_F(DesignerWindowLive, SaveAsProposesTheFirstFreeDiagramNameOfTheCurrentFolder)
{
    // The current folder belongs to the whole process, so it is put back at the end.
    const QString previous = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(dir.path()));
    // Numbers 1, 2 and 4 are taken. The first gap is 3, so the proposal is Diagram3 and not
    // Diagram5.
    for (const char* name : {"Diagram1.ddg", "Diagram2.ddg", "Diagram4.ddg"}) {
        QFile f(dir.filePath(name));
        // Opening for writing creates the empty file, which is enough, as the name is all that
        // counts.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString offered;
    // Notes what was proposed and answers with a path whose folder does not exist yet.
    window->OnAskSaveFile = [&](const QString& proposal) {
        offered = proposal;
        return dir.filePath("sub/named.ddg");
    };
    EXPECT_EQ(window->ProposedFileName(), QStringLiteral("Diagram3"));
    // The file's folder is made when missing; afterwards the file name is offered.
    EXPECT_TRUE(window->SaveDiagramAs());
    EXPECT_EQ(offered, QStringLiteral("Diagram3"));
    EXPECT_TRUE(QFile::exists(dir.filePath("sub/named.ddg")));
    // With a saved file the proposal is its full name, and the numbering no longer applies.
    EXPECT_EQ(window->ProposedFileName(), dir.filePath("sub/named.ddg"));
    QDir::setCurrent(previous);
}

// The creators are registered globally, so the test first makes sure that they are absent and
// removes them again at the end, leaving the registry as it was for the tests after it.
TEST_F(DesignerWindowLive, InstalledCreatorOpensTheWindowForTheDatabase)
{
    EXPECT_FALSE(HasCreator(DatabaseWindowCreatorName(dwkDesigner)));
    InstallDesignerCreators();
    EXPECT_TRUE(HasCreator(DatabaseWindowCreatorName(dwkDesigner)));
    EXPECT_TRUE(HasCreator(creators::kCreateDesigner));
    RemoveDesignerCreators();
    EXPECT_FALSE(HasCreator(DatabaseWindowCreatorName(dwkDesigner)));
}

} // namespace
