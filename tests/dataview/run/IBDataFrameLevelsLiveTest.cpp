// Detail levels of the Firebird data frame on the live server in "Load All
// Rows" mode: each level's dataset opens in the worker, one after the other;
// a failing level asks whether to delete it; cancel, delete and destruction
// during a level's run.
#include "dataview/run/IBDataFm.h"
#include "tests/dataview/run/PumpUntil.h"

#include "platform/db/FIBDataSet.h"
#include "shell/dialogs/WaitingFm.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "widgets/core/FormStorage.h"

#include <QPointer>
#include <functional>
#include <QPushButton>
#include <QTemporaryDir>

namespace harlock {
namespace {

using test::pumpUntil;

// The expected counts below all come from these rows. By master ID, D1 has 2, 1 and 0 rows and D2
// has 0, 3 and 1, so the two levels never show the same count for a master. A changed or added row
// here means new numbers in the tests. MB stands apart and only serves the BLOB page test. Tables
// come before the tables that refer to them and before their inserts.
const char* const Schema[] = {
    "create table M (ID integer not null primary key, NAME varchar(10))",
    "create table D1 (ID integer not null primary key, M_ID integer references M (ID))",
    "create table D2 (ID integer not null primary key, M_ID integer references M (ID), X "
    "varchar(10))",
    "insert into M values (1, 'one')",
    "insert into M values (2, 'two')",
    "insert into M values (3, 'three')",
    "insert into D1 values (1, 1)",
    "insert into D1 values (2, 1)",
    "insert into D1 values (3, 2)",
    "insert into D2 values (1, 2, 'a')",
    "insert into D2 values (2, 2, 'b')",
    "insert into D2 values (3, 2, 'c')",
    "insert into D2 values (4, 3, 'd')",
    "create table MB (ID integer not null primary key, NOTE blob sub_type text)",
    "insert into MB values (1, 'note one')",
};

// Runs until it is stopped.
const QString LongBlock = QStringLiteral(
    "execute block returns (n bigint) as declare i bigint = 0; "
    "begin while (i < 4000000000) do i = i + 1; n = i; end");

// A host's placement storage in a registry file of its own.
struct TTempStorage {
    explicit TTempStorage(const QString& section)
    {
        Storage.SetRegistryFile(Dir.filePath(QStringLiteral("registry.sqlite")));
        Storage.SetIniFileName(QStringLiteral("\\Software\\Test"));
        Storage.SetIniSection(section);
    }
    // Declared before Storage, so it is built first and destroyed last: the directory with the
    // registry file is still there while Storage is being torn down.
    QTemporaryDir Dir;
    TFormStorage Storage;
};

// A frame that answers its own prompts, so no test stops at a dialog. Questions and errors pile up
// in lists, which lets a test check both their wording and how many there were.
class TLevelsFrame : public TIBDataFrame {
public:
    TLevelsFrame()
    {
        // The return value picks a button by its place in the captions: with "OK" and "Cancel", 0
        // is OK and 1 is Cancel. Captions keeps just the latest question's buttons, while
        // Questions keeps them all.
        OnAsk = [this](const QString& text, const QStringList& captions) {
            Questions << text;
            Captions = captions;
            return Answer;
        };
        OnShowError = [this](const QString& text) { Errors << text; };
    }
    QStringList Questions, Captions, Errors;
    // The default takes the first button, so an unexpected question would be accepted without a
    // sound. That is why tests that expect none check that Questions is empty.
    int Answer = 0;
};

struct IBDataFrameLevelsLive : test::LiveDatabaseTest {
    IBDataFrameLevelsLive() : LiveDatabaseTest("ib_levels", "LEVELS", Schema) {}

    void SetUp() override
    {
        LiveDatabaseTest::SetUp();
        // A skip or a fatal failure in the base SetUp only returns from that function, so it has
        // to be checked here before the connection is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db.Connect());
        // These settings go on the database object before any frame is made on it. The schema's
        // tables hold at most four rows, far below the 1000 set here, and master() checks that the
        // load-all mode really holds.
        db.LoadAllRowsMode = true;
        db.GetRecordsCountMode = grcAlways;
        db.SwitchToGridModeRecs = 1000;
    }
    // A table editor's frame on M (or another table), all rows loaded.
    std::unique_ptr<TLevelsFrame> master(TFormStorage* storage = nullptr,
                                         const QString& table = QStringLiteral("M"))
    {
        auto f = std::make_unique<TLevelsFrame>();
        f->SetHost(hkTableEditor, storage);
        f->SetDatabase(&db);
        f->resize(640, 480);
        f->SetTableName(table);
        f->ReopenTableData(true);
        // Waiting here means that a later IsRunning() in a test speaks of the level run it
        // started, not of the master's own load. EXPECT is used because the ASSERT macros return
        // without a value, which a function with a result does not allow.
        EXPECT_TRUE(waitIdle(*f));
        EXPECT_TRUE(f->AsyncEnabled());
        EXPECT_TRUE(f->LoadAllHolds());
        return f;
    }
    // Idle needs both the worker finished and the grid done loading. Events must be pumped
    // meanwhile, since the worker hands its result back through them. The result has to be
    // checked, as a timeout is reported only through it.
    static bool waitIdle(TIBDataFrame& f, int ms = 15000)
    {
        return pumpUntil([&] { return !f.IsRunning() && !f.Grid()->Loading(); }, ms);
    }
    // Adds a level under the root, linked from the master's ID to the detail's M_ID. The call
    // returns while the level is still waiting or opening, so callers pump before they look at
    // rows.
    static TGridView* addLevel(TIBDataFrame& f, const QString& caption, const QString& sql)
    {
        TAddLevelResult level;
        level.ParentLevel = f.RootView()->Level();
        level.Caption = caption;
        level.MasterFields = QStringLiteral("ID");
        level.DetailFields = QStringLiteral("M_ID");
        level.Sql = sql;
        // The same text serves as both queries, so it has no parameter and reads the rows of all
        // masters. The grid mode test fills in the two separately, because it needs a query bound
        // to the master row.
        level.SqlPar = sql;
        return f.AddLevel(level);
    }
    // Finds a level's dataset through the frame's own list, because the view's DataSet() is null
    // while the worker is opening it. Gives null for a view whose level is not listed.
    static TDataSet* levelDataSet(TIBDataFrame& f, TGridView* view)
    {
        for (const TLevelInfo& info : f.LevelInfos())
            if (info.Level == view->Level())
                return info.DataSet;
        return nullptr;
    }
};

TEST_F(IBDataFrameLevelsLive, LinkedLevelsOpenOneAfterTheOtherInTheWorkerAndFollowTheMasterRow)
{
    auto f = master();
    auto* root = qobject_cast<TGridTableView*>(f->RootView());
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->RecordCount(), 3);
    root->SetFocusedColumn(root->ColumnByFieldName(QStringLiteral("ID")));
    f->SetShowFKDetails(true);

    // Both levels are there at once; the first opens in the worker with its
    // view let go of the dataset, the second waits closed for its turn.
    ASSERT_EQ(f->LevelInfos().size(), 3u);
    // No events have been pumped since the levels were made, so the run cannot have handed back
    // yet and the states checked from here on are stable. The three entries in LevelInfos are the
    // root and the two details.
    EXPECT_TRUE(f->IsRunning());
    EXPECT_TRUE(f->frmWaiting->IsShowing());
    TGridLevel* main = root->Level();
    ASSERT_EQ(main->Count(), 2);
    TGridView* d1 = main->Item(0)->View();
    TGridView* d2 = main->Item(1)->View();
    EXPECT_EQ(d1->DataSet(), nullptr);
    ASSERT_NE(d2->DataSet(), nullptr);
    EXPECT_FALSE(d2->DataSet()->Active());
    // The links are set before any rows come in.
    EXPECT_EQ(d1->MasterKeyFieldNames, QStringLiteral("ID"));
    EXPECT_EQ(d1->DetailKeyFieldNames, QStringLiteral("M_ID"));
    EXPECT_EQ(d1->KeyFieldNames, QStringLiteral("ID"));

    // A master row expanded while the levels open shows only its own rows once
    // they are in.
    root->SetMasterRowExpanded(0, true);
    ASSERT_TRUE(waitIdle(*f));
    EXPECT_FALSE(f->frmWaiting->IsShowing());
    ASSERT_NE(d1->DataSet(), nullptr);
    ASSERT_NE(d2->DataSet(), nullptr);
    EXPECT_TRUE(d1->DataSet()->Active());
    EXPECT_TRUE(d2->DataSet()->Active());
    // Record 0 is master 1, which has D1 rows 1 and 2 and no row in D2.
    EXPECT_EQ(d1->RecordCount(), 2);
    EXPECT_EQ(d2->RecordCount(), 0);

    // Record numbers start at 0, so {1, 1, 3} is master 2 with one row in D1 and three in D2.
    // Record 0 comes again at the end to show that the details also follow the way back to a row
    // already expanded.
    struct Row {
        int record, d1, d2;
    } rows[] = {{1, 1, 3}, {2, 0, 1}, {0, 2, 0}};
    for (const Row& r : rows) {
        root->SetMasterRowExpanded(r.record, true);
        EXPECT_EQ(d1->RecordCount(), r.d1) << r.record;
        EXPECT_EQ(d2->RecordCount(), r.d2) << r.record;
    }
    EXPECT_EQ(f->TotalCount(), 3) << "a level's rows are not the result's count";
    EXPECT_TRUE(f->Questions.isEmpty()) << f->Questions.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(f->Errors.isEmpty()) << f->Errors.join(QLatin1Char('|')).toStdString();
}

// One frame stores its levels and a column width, then a second frame on the same storage has to
// bring them back.
TEST_F(IBDataFrameLevelsLive, StoredLevelsComeBackOpenedInTurnWithTheirLayout)
{
    TTempStorage temp(QStringLiteral("Levels"));
    TFormStorage& storage = temp.Storage;
    {
        // The first frame lives in a block of its own, so it is closed and destroyed before the
        // second one reads the storage.
        auto f = master(&storage);
        TGridView* d1 = addLevel(*f, QStringLiteral("D1"), QStringLiteral("select * from D1"));
        TGridView* d2 = addLevel(*f, QStringLiteral("D2"), QStringLiteral("select * from D2"));
        ASSERT_TRUE(waitIdle(*f));
        ASSERT_NE(d1->DataSet(), nullptr);
        ASSERT_TRUE(d1->DataSet()->Active());
        // The field X is known only once the D2 level has opened, so the column is looked up after
        // the wait.
        ASSERT_NE(d2->ColumnByFieldName(QStringLiteral("X")), nullptr);
        d2->ColumnByFieldName(QStringLiteral("X"))->SetWidth(177);
        f->CloseData();
    }
    auto f = master(&storage);
    ASSERT_EQ(f->RootView()->Level()->Count(), 2);
    TGridView* d1 = f->RootView()->Level()->Item(0)->View();
    TGridView* d2 = f->RootView()->Level()->Item(1)->View();
    ASSERT_TRUE(waitIdle(*f));
    EXPECT_EQ(d1->Level()->Caption(), QStringLiteral("D1"));
    ASSERT_NE(d1->DataSet(), nullptr);
    ASSERT_NE(d2->DataSet(), nullptr);
    EXPECT_TRUE(d1->DataSet()->Active());
    EXPECT_TRUE(d2->DataSet()->Active());
    // No master row is expanded here, so the level counts all four rows of D2 and not those of one
    // master.
    EXPECT_EQ(d2->RecordCount(), 4);
    // Restored once its rows were in, not on the columns made before.
    ASSERT_NE(d2->ColumnByFieldName(QStringLiteral("X")), nullptr);
    EXPECT_EQ(d2->ColumnByFieldName(QStringLiteral("X"))->Width(), 177);
    EXPECT_TRUE(f->Questions.isEmpty()) << f->Questions.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(f->Errors.isEmpty()) << f->Errors.join(QLatin1Char('|')).toStdString();
}

// Runs the same failure twice on a fresh frame, first answering OK and then Cancel.
TEST_F(IBDataFrameLevelsLive, AFailingLevelAsksOnceThenIsDeletedOrKeptWithoutARetry)
{
    for (const int answer : {0, 1}) {
        SCOPED_TRACE(answer);
        auto f = master();
        f->Answer = answer;
        TGridView* broken = addLevel(*f, QStringLiteral("Broken"),
                                     QStringLiteral("select NO_SUCH from D1"));
        ASSERT_NE(broken, nullptr);
        // A QPointer turns null when its object is destroyed, so it can tell a deleted dataset
        // from a kept one without touching freed memory. It is taken through the frame because the
        // view has let go of the dataset.
        QPointer<TDataSet> brokenData = levelDataSet(*f, broken);
        ASSERT_TRUE(waitIdle(*f));
        ASSERT_EQ(f->Questions.size(), 1);
        const QString& q = f->Questions[0];
        EXPECT_TRUE(q.startsWith(QStringLiteral("Error on opening data of child level 'Broken':\r\n")))
            << q.toStdString();
        // -206 is Firebird's SQL code for an unknown column, here NO_SUCH.
        EXPECT_TRUE(q.contains(QStringLiteral("SQL Code: -206\r\n"))) << q.toStdString();
        EXPECT_TRUE(q.endsWith(QStringLiteral("\r\nDelete the level?"))) << q.toStdString();
        EXPECT_EQ(f->Captions, (QStringList{QStringLiteral("OK"), QStringLiteral("Cancel")}));
        EXPECT_TRUE(f->Errors.isEmpty()) << f->Errors.join(QLatin1Char('|')).toStdString();

        if (answer == 0) {
            // OK deletes the level with its dataset.
            EXPECT_EQ(f->LevelInfos().size(), 1u);
            EXPECT_EQ(f->RootView()->Level()->Count(), 0);
            EXPECT_TRUE(brokenData.isNull());
            continue;
        }
        // Cancel keeps it, marked so that it is not opened again.
        ASSERT_FALSE(brokenData.isNull());
        EXPECT_FALSE(brokenData->Active());
        EXPECT_TRUE(TThreadedDataFrame::IsLevelFailed(brokenData));
        // A new level starts another run over the levels. Without the failed mark the broken one
        // would be tried again and ask a second time.
        TGridView* good = addLevel(*f, QStringLiteral("D1"), QStringLiteral("select * from D1"));
        ASSERT_NE(good, nullptr);
        ASSERT_TRUE(waitIdle(*f));
        ASSERT_NE(good->DataSet(), nullptr);
        EXPECT_TRUE(good->DataSet()->Active());
        EXPECT_FALSE(brokenData->Active());
        EXPECT_EQ(f->Questions.size(), 1) << "the kept level was opened again";
    }
}

// The failing level has the focus when it is deleted, so the BLOB page must find its way back to
// the master rather than stay on a dataset that is gone.
TEST_F(IBDataFrameLevelsLive, ADeletedFailedLevelLeavesTheBlobPageOnTheMaster)
{
    auto f = master(nullptr, QStringLiteral("MB"));
    f->Answer = 0;
    // The page is opened while the master is the only level, which ties it to the master's NOTE
    // field.
    f->RequestBlobView(QStringLiteral("NOTE"));
    ASSERT_EQ(f->ActivePage(), TBaseDataFrame::fpBlob);
    TGridView* broken = addLevel(*f, QStringLiteral("Broken"), QStringLiteral("select NO_SUCH from D1"));
    ASSERT_NE(broken, nullptr);
    QPointer<TDataSet> brokenData = levelDataSet(*f, broken);
    // The focus moves before any events are pumped, so the failure and the deletion both meet the
    // broken level as the focused one.
    f->Grid()->SetFocusedView(broken);
    ASSERT_TRUE(waitIdle(*f));
    ASSERT_EQ(f->Questions.size(), 1);
    EXPECT_TRUE(brokenData.isNull());
    // The page shows the master's BLOB again, its frame on the master's dataset.
    EXPECT_EQ(f->ActivePage(), TBaseDataFrame::fpBlob);
    ASSERT_NE(f->BlobFrame(), nullptr);
    EXPECT_EQ(f->BlobFrame()->DataSet(), f->RootView()->DataSet());
    EXPECT_EQ(f->BlobFieldName(), QStringLiteral("NOTE"));
    EXPECT_TRUE(f->Errors.isEmpty()) << f->Errors.join(QLatin1Char('|')).toStdString();
}

// The slow level keeps the worker busy, which leaves the second one still waiting when Cancel is
// clicked.
TEST_F(IBDataFrameLevelsLive, CancelStopsTheLevelRunAndTheLevelsAfterIt)
{
    auto f = master();
    TGridView* slow = addLevel(*f, QStringLiteral("Slow"), LongBlock);
    TGridView* next = addLevel(*f, QStringLiteral("D1"), QStringLiteral("select * from D1"));
    ASSERT_NE(slow, nullptr);
    ASSERT_NE(next, nullptr);
    ASSERT_TRUE(f->IsRunning());
    // Gives the worker time to get the statement going on the server, so that the click has to
    // stop a running statement and not merely one about to start.
    QThread::msleep(300);
    f->frmWaiting->CancelButton()->click();
    ASSERT_TRUE(pumpUntil([&] { return !f->IsRunning(); }, 60000));
    ASSERT_TRUE(waitIdle(*f));
    EXPECT_TRUE(f->Cancelled());
    EXPECT_TRUE(f->Questions.isEmpty()) << "a cancelled level is no failure";
    EXPECT_TRUE(f->Errors.isEmpty()) << f->Errors.join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(f->frmWaiting->IsShowing());
    // Both levels stay, closed: the one after the cancelled one is not started.
    ASSERT_EQ(f->LevelInfos().size(), 3u);
    ASSERT_NE(slow->DataSet(), nullptr);
    EXPECT_FALSE(slow->DataSet()->Active());
    // A cancelled level does not get the failed mark, which is kept for levels whose opening went
    // wrong.
    EXPECT_FALSE(TThreadedDataFrame::IsLevelFailed(slow->DataSet()));
    ASSERT_NE(next->DataSet(), nullptr);
    EXPECT_FALSE(next->DataSet()->Active());

    // The frame and its connection go on.
    f->RefreshData();
    // The wait gives up after 15 seconds, so it would most likely fail if the refresh started the
    // endless block of the cancelled level again.
    ASSERT_TRUE(waitIdle(*f));
    EXPECT_TRUE(f->qData()->Active());
    EXPECT_EQ(f->RootView()->RecordCount(), 3);
}

TEST_F(IBDataFrameLevelsLive, DeletingALevelDuringItsRunStopsItAndTheNextLevelOpens)
{
    auto f = master();
    TGridView* slow = addLevel(*f, QStringLiteral("Slow"), LongBlock);
    TGridView* next = addLevel(*f, QStringLiteral("D1"), QStringLiteral("select * from D1"));
    ASSERT_TRUE(f->IsRunning());
    // Taken before the deletion, since afterwards neither the view nor its level may be used to
    // look the dataset up.
    QPointer<TDataSet> slowData = levelDataSet(*f, slow);
    QThread::msleep(200);
    EXPECT_TRUE(f->DeleteLevel(slow->Level()));
    // Checked without pumping: the dataset must already be gone when DeleteLevel returns, even
    // though its statement was running. The two entries left are the root and D1.
    EXPECT_TRUE(slowData.isNull());
    ASSERT_EQ(f->LevelInfos().size(), 2u);
    // The view holds the dataset again once its own run has ended.
    ASSERT_TRUE(pumpUntil([&] { return next->DataSet() && next->DataSet()->Active(); }, 60000));
    ASSERT_TRUE(waitIdle(*f));
    EXPECT_EQ(next->RecordCount(), 3);
    EXPECT_TRUE(f->Questions.isEmpty()) << f->Questions.join(QLatin1Char('|')).toStdString();
}

// Covers two changes that come between the worker's end and the moment its result is taken:
// another view for the level, and closing the frame.
TEST_F(IBDataFrameLevelsLive, ALevelChangedWhileItsRunHandsBackEndsWell)
{
    // Switched to a card view before its run handed back: the new view gets the rows.
    auto f = master();
    TGridView* d1 = addLevel(*f, QStringLiteral("D1"), QStringLiteral("select * from D1"));
    ASSERT_TRUE(f->IsRunning());
    // The level is fetched before the switch and stands for it from then on, as the switch puts a
    // new view in place of d1.
    TGridLevel* level = d1->Level();
    TGridView* card = f->SwitchLevelView(level);
    ASSERT_NE(card, nullptr);
    ASSERT_TRUE(waitIdle(*f));
    EXPECT_EQ(level->View(), card);
    EXPECT_EQ(card->Kind(), gvkCard);
    ASSERT_NE(card->DataSet(), nullptr);
    EXPECT_TRUE(card->DataSet()->Active());
    EXPECT_EQ(card->RecordCount(), 3);

    // Closed once the worker is done but before it handed back.
    addLevel(*f, QStringLiteral("D2"), QStringLiteral("select * from D2"));
    ASSERT_TRUE(f->IsRunning());
    // Sleeping does not pump events, so the worker can finish while its result stays undelivered.
    // CloseData must settle that run itself, since IsRunning() is checked right after it with no
    // pumping in between.
    QThread::msleep(500);
    EXPECT_NO_THROW(f->CloseData());
    EXPECT_FALSE(f->IsRunning());
    EXPECT_TRUE(f->Errors.isEmpty()) << f->Errors.join(QLatin1Char('|')).toStdString();
}

TEST_F(IBDataFrameLevelsLive, ReopeningTheMasterDuringALevelRunStopsItAndOpensItAgainAfter)
{
    auto f = master();
    TGridView* slow = addLevel(*f, QStringLiteral("Slow"), LongBlock);
    ASSERT_TRUE(f->IsRunning());
    QThread::msleep(200);
    // Called straight from the test while the worker still holds the level, so the reopen has to
    // stop that run first.
    EXPECT_NO_THROW(f->OpenQuery());
    // The master's rows come back, then the stopped level runs again.
    ASSERT_TRUE(pumpUntil(
        [&] {
            // Three master rows show that the reopen is done, and a view without a dataset shows
            // that the level is opening once more. Waiting for idle would not do, since the block
            // runs on until it is cancelled.
            return f->RootView()->DataSet() && f->RootView()->RecordCount() == 3 &&
                   !slow->DataSet();
        },
        10000));
    EXPECT_TRUE(f->IsRunning());
    EXPECT_TRUE(f->Questions.isEmpty()) << f->Questions.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(f->Errors.isEmpty()) << f->Errors.join(QLatin1Char('|')).toStdString();
    // Stopped before the test ends, so that no statement outlives it.
    f->frmWaiting->CancelButton()->click();
    EXPECT_TRUE(waitIdle(*f));
}

// A mode change asked for during a run is kept back, leaves the stored mode as it was, and takes
// effect when the run has ended.
TEST_F(IBDataFrameLevelsLive, AGridModeChangeDuringALevelRunWaitsForItsEnd)
{
    TTempStorage temp(QStringLiteral("Modes"));
    TFormStorage& storage = temp.Storage;
    auto f = master(&storage);
    TAddLevelResult level;
    level.ParentLevel = f->RootView()->Level();
    level.Caption = QStringLiteral("Slow");
    level.MasterFields = QStringLiteral("ID");
    level.DetailFields = QStringLiteral("M_ID");
    // The two queries differ on purpose. Sql is the endless block that keeps the load-all run
    // busy, while SqlPar is the query bound to :ID that the level opens with after the change to
    // grid mode.
    level.Sql = LongBlock;
    level.SqlPar = QStringLiteral("select * from D1 where M_ID = :ID");
    ASSERT_NE(f->AddLevel(level), nullptr);
    ASSERT_TRUE(f->IsRunning());

    // The reload the change needs cannot run now: the change waits.
    f->ApplyGridMode(gmLoadVisibleRows);
    EXPECT_EQ(f->StoredGridMode(), gmDefault);
    EXPECT_FALSE(f->RootView()->GridMode());
    QThread::msleep(200);
    // Cancel ends the level run but does not drop the waiting mode change, which must then go
    // through without a further call.
    f->frmWaiting->CancelButton()->click();
    ASSERT_TRUE(pumpUntil([&] { return f->StoredGridMode() == gmLoadVisibleRows; }, 60000));
    ASSERT_TRUE(waitIdle(*f));
    EXPECT_FALSE(f->LoadAllHolds());
    EXPECT_TRUE(f->RootView()->GridMode());
    // Reloaded: the level came back with its query bound to the master row.
    ASSERT_EQ(f->RootView()->Level()->Count(), 1);
    // The view is looked up anew because the reload brings the levels back, so nothing from before
    // it is relied on.
    TGridView* slow = f->RootView()->Level()->Item(0)->View();
    ASSERT_NE(slow->DataSet(), nullptr);
    EXPECT_TRUE(slow->DataSet()->Active());
    EXPECT_TRUE(slow->GridMode());
    EXPECT_TRUE(f->Questions.isEmpty()) << f->Questions.join(QLatin1Char('|')).toStdString();
}

TEST_F(IBDataFrameLevelsLive, AFrameDestroyedDuringALevelRunLeavesNothingBehind)
{
    // Both pointers are declared outside the block so that they outlive the frame and can show
    // when its datasets are destroyed.
    QPointer<TDataSet> level;
    QPointer<QObject> data;
    {
        auto f = master();
        TGridView* slow = addLevel(*f, QStringLiteral("Slow"), LongBlock);
        ASSERT_TRUE(f->IsRunning());
        level = levelDataSet(*f, slow);
        data = f->qData();
        ASSERT_FALSE(level.isNull());
        QThread::msleep(200);
    }
    ASSERT_TRUE(pumpUntil(
        [&] {
            // Objects handed to deleteLater wait for a deferred delete event, which pumping
            // outside a running event loop may not deliver. Sending these events by hand lets the
            // wait see the objects go.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return level.isNull() && data.isNull();
        },
        10000));
    // A new frame on the same database shows that the connection still works after the stopped
    // run.
    auto next = master();
    EXPECT_TRUE(next->qData()->Active());
    EXPECT_EQ(next->RootView()->RecordCount(), 3);
}

// A detail level writes a change at once, in the frame's transaction; a deleted detail row
// left no mark, so the close ended the transaction unasked and rolled the delete back.
TEST_F(IBDataFrameLevelsLive, AChangeInADetailLevelIsCommittedWhenTheFrameCloses)
{
    // Each case changes the current record of D2, row 1, and names the rows expected after the
    // commit. With refresh set, the data is reloaded between change and close, and the change must
    // still be remembered.
    const struct {
        const char* name;
        std::function<void(TDataSet&)> change;
        bool refresh;
        const char* stored; // D2's rows after the commit
    } cases[] = {
        {"edit, refresh",
         [](TDataSet& ds) {
             ds.Edit();
             ds.FieldByName(QStringLiteral("X"))->SetValue(QStringLiteral("z"));
             ds.Post();
         },
         true, "1:z,2:b,3:c,4:d"},
        {"insert",
         [](TDataSet& ds) {
             // X is left unset, so the new row reads "50:-" in the stored list, where coalesce
             // puts a dash for null.
             ds.Append();
             ds.FieldByName(QStringLiteral("ID"))->SetValue(50);
             ds.FieldByName(QStringLiteral("M_ID"))->SetValue(1);
             ds.Post();
         },
         false, "1:a,2:b,3:c,4:d,50:-"},
        {"delete", [](TDataSet& ds) { ds.Delete(); }, false, "2:b,3:c,4:d"},
        {"delete, refresh", [](TDataSet& ds) { ds.Delete(); }, true, "2:b,3:c,4:d"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one database and each of them commits, so D2 is put back first: the
        // inserted row 50 goes, and row 1 returns whether it was edited or deleted. Update or
        // insert matches on the primary key, so it handles both.
        ASSERT_TRUE(admin.exec(QStringLiteral("delete from D2 where ID > 4")));
        ASSERT_TRUE(admin.exec(QStringLiteral("update or insert into D2 values (1, 2, 'a')")));
        auto f = master();
        TGridView* d2 = addLevel(*f, QStringLiteral("D2"), QStringLiteral("select * from D2"));
        ASSERT_TRUE(waitIdle(*f));
        TDataSet* ds = levelDataSet(*f, d2);
        ASSERT_TRUE(ds && ds->Active());
        // Edit and Delete work on the current record, so the position must be on row 1 before the
        // change runs.
        ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), 1));
        c.change(*ds);
        if (c.refresh) {
            f->RefreshData();
            ASSERT_TRUE(waitIdle(*f));
        }
        f->Answer = 0; // Commit
        f->CloseTransaction();
        EXPECT_EQ(f->Questions.size(), 1) << "the close asks to commit the change";
        EXPECT_TRUE(f->Errors.isEmpty()) << f->Errors.join(QLatin1Char('|')).toStdString();
        QList<QStringList> rows;
        // Read through admin and not through the frame's dataset, which could show its own rows
        // whether or not they were committed. The inner query sorts by ID so that list joins the
        // rows in a fixed order, and as an aggregate without grouping it gives exactly one row.
        ASSERT_TRUE(admin.query(QStringLiteral("select list(ID || ':' || coalesce(X, '-')) from "
                                               "(select * from D2 order by ID)"),
                                &rows));
        ASSERT_EQ(rows.size(), 1);
        EXPECT_EQ(rows[0].value(0).trimmed().toStdString(), c.stored);
    }
}

} // namespace
} // namespace harlock
