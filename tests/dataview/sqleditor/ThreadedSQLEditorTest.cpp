// The threaded SQL editor over a stand-in threaded frame: an asynchronous run goes on
// statement by statement from each completion, a server error stops it, a cancel shows
// its message (after the grid's result prefix) once the run ended and the next run works;
// the Cancel button and navigation item follow the run.
#include "dataview/sqleditor/ThreadedSQLEditorF.h"

#include "dataview/run/ThreadedDataFm.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaObjects.h"
#include "platform/db/Fields.h"
#include "platform/db/MemData.h"
#include "settings/IBOptions.h"
#include "sqleditor/BaseEditFm.h"
#include "tests/dataview/run/PumpUntil.h"
#include "tests/servers/ServersTestSupport.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/navbar/NavBar.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <mutex>

namespace harlock {
namespace {

using test::pumpUntil;

// State shared between the test on the main thread and the run's thread. The flags and the counter
// are atomic and Ran is guarded by Lock; FailOn has no guard, so the tests change it only while no
// run is going on. Frame, runs and fixture each hold it by shared_ptr, so it lives as long as the
// last of them.
struct TServer {
    // While set, a run stays in its waiting loop until the flag is cleared or a stop is asked for.
    std::atomic<bool> Hold{false};
    // Set by a cancel and taken back by the run that obeys it, so the next run does not find it
    // still set.
    std::atomic<bool> StopAsked{false};
    // Never reset, so tests compare it with a value read before the run or with the known total.
    std::atomic<int> Runs{0};
    std::mutex Lock;
    QStringList Ran;
    // A statement containing this text fails; empty means that none does.
    QString FailOn;
};

// The rows a server would send: taken into the cache the way a fetch takes them, so
// that no edit event (which the frame handles on the main thread) fires on the run's thread.
class TStandInData : public TdxMemData {
public:
    // Numbers the rows from 1: Fill(2) adds IDs 1 and 2. The record id, where the data set has
    // such a field, gets the same number.
    void Fill(int count)
    {
        Close();
        Open();
        const TField* recId = RecIdField();
        const int id = FieldByName(QStringLiteral("ID"))->FieldNo();
        TRecordBuilder b(&Layout());
        for (int i = 0; i < count; ++i) {
            b.Clear();
            if (recId)
                b.SetInt(recId->FieldNo(), i + 1);
            b.SetInt(id, i + 1);
            AddRecordImage(b.Finish());
        }
    }
};

// The cast is unchecked, so the data set must really be a TStandInData, as the one made by
// TStandInFrame is.
void FillRows(TdxMemData& ds, int count)
{
    static_cast<TStandInData&>(ds).Fill(count);
}

// One statement's run. It takes its own copy of the SQL text, so a text set on the frame later
// does not reach a run already created.
class TStandInRun : public TBaseAsyncRunThread {
public:
    TStandInRun(std::shared_ptr<TRunState> state, int mode, std::shared_ptr<TServer> server,
                QString sql)
        : TBaseAsyncRunThread(std::move(state), mode), FServer(std::move(server)), FSql(std::move(sql))
    {
    }

protected:
    // Like the real run it sends a cancel that came before its statement was published.
    bool HonoursCancelRequest() const override { return true; }
    // Runs on the run's thread: records the statement, publishes it, waits while held, then ends
    // as cancelled, failed or successful, tested in that order. A cancel therefore wins over a
    // FailOn match.
    void Run(QString& errorText, QString&) override
    {
        {
            std::lock_guard lock(FServer->Lock);
            FServer->Ran << FSql;
        }
        // As a real run publishes its statement: a cancel that came before it is sent now.
        if (State()->PublishStatement(7))
            FServer->StopAsked = true;
        // Counted once published: a test that waits for the run cancels its statement.
        ++FServer->Runs;
        // Polls every 2 ms, so either clearing Hold or asking for a stop ends the wait.
        while (FServer->Hold.load() && !FServer->StopAsked.load())
            QThread::msleep(2);
        // Done before the outcome is decided, so that the cancelled, failed and successful paths
        // all pass through it.
        State()->PublishStatement(0);
        // The exchange reads and clears the request in one step; a flag left set would cancel the
        // next statement too.
        if (FServer->StopAsked.exchange(false)) {
            State()->SetCancelledByServer();
            errorText = QStringLiteral("operation was cancelled");
            return;
        }
        // The check for empty is needed because every string contains the empty string, which
        // would make each statement fail.
        if (!FServer->FailOn.isEmpty() && FSql.contains(FServer->FailOn)) {
            errorText = QStringLiteral("Table unknown\r\n");
            return;
        }
        // Only mode 0 fetches rows; a run in another mode succeeds and leaves the data set as it
        // was.
        if (Mode() == 0)
            FillRows(*static_cast<TdxMemData*>(DataSet()), 2);
    }

private:
    std::shared_ptr<TServer> FServer;
    QString FSql;
};

class TStandInFrame : public TThreadedDataFrame {
public:
    TStandInFrame(QWidget* parent, std::shared_ptr<TServer> server)
        : TThreadedDataFrame(parent), FServer(std::move(server)), FData(std::make_unique<TStandInData>())
    {
        setParent(parent);
        OnShowError = [](const QString&) {};
        FData->AddField(QStringLiteral("ID"), ftInteger);
    }
    // Moving the data set out leaves FData null, so from here GetDataSet returns null and
    // GetRecordCount returns 0. It goes to LetGoOfRuns because a run may still be filling it. This
    // is done here and not left to the base destructor, where virtual calls no longer reach this
    // class's overrides.
    ~TStandInFrame() override
    {
        std::vector<std::unique_ptr<QObject>> handOver;
        handOver.push_back(std::move(FData));
        LetGoOfRuns(std::move(handOver));
        DestroyData();
    }
    bool AsyncEnabled() const override { return true; }
    void GetResultPrefix(QString& text) override { text = Prefix; }
    bool CanCancel() const override { return Cancellable; }

    // Text put before the editor's messages; a test sets it before it starts a run.
    QString Prefix;
    bool Cancellable = true;

protected:
    TDataSet* GetDataSet() const override { return FData.get(); }
    // Opening directly gives the same two rows as an asynchronous run in mode 0.
    void DoOpenDataSet(TDataSet* ds) override { FillRows(*static_cast<TdxMemData*>(ds), 2); }
    void ExecuteQuery(TDataSet*) override {}
    void OpenTableQuery(bool) override { OpenQuery(); }
    void ApplySorting() override {}
    TDataSet* CreateLevelDataSet(const QString&) override { return nullptr; }
    QString GetTableKeyFields(const QString&) override { return {}; }
    void SetMasterSource(TDataSet*, TDataSource*) override {}
    QString GetSQLText(TDataSet*) override { return FSql; }
    void SetSQLText(TDataSet*, const QString& text) override { FSql = text; }
    // True from the first counted run onwards, since Runs never goes down.
    bool InTransaction() override { return FServer->Runs > 0; }
    // The source of the "1 row affected" that the tests look for.
    int GetRowsAffected() override { return 1; }
    int GetRecordCount() override { return FData ? FData->RecordCount() : 0; }
    TBaseAsyncRunThread* CreateRunThread(std::shared_ptr<TRunState> state, int mode) override
    {
        return new TStandInRun(std::move(state), mode, FServer, FSql);
    }
    // Only raises the flag and returns without waiting; the run sees it at its next poll and ends
    // itself as cancelled.
    bool CancelRunStatement(TBaseAsyncRunThread*, bool&) override
    {
        FServer->StopAsked = true;
        return true;
    }

private:
    std::shared_ptr<TServer> FServer;
    std::unique_ptr<TStandInData> FData;
    QString FSql;
};

// Gives each test a shown editor whose results frame is a TStandInFrame, which is why the tests
// may cast DataFrame() to that type.
class ThreadedSQLEditorTest : public harlock::test::ServersTest {
protected:
    void SetUp() override
    {
        ServersTest::SetUp();
        Settings()->GetTools()->GetSQLEditor()->ShowEachResult = false;
        // Installed before the editor is created, so that its results frame comes from here. The
        // lambda captures the fixture, so TearDown has to remove it again.
        TfmBaseSQLEditor::ResultsFrameCreator() = [this](TfmBaseSQLEditor*, QWidget* parent,
                                                         TMetaDatabase*) -> QWidget* {
            return new TStandInFrame(parent, Server);
        };
        Db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        Db->SetAlias("threaded");
        Editor = CreateForm<TfmThreadedSQLEditor>();
        // The database is a bare object with an alias that this fixture never connects.
        Editor->SetSkipConnectCheck(true);
        Editor->resize(800, 600);
        Editor->SetDatabase(Db.get());
        Editor->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The editor was given a plain pointer to Db, so it goes before the database does.
        delete Editor;
        TfmBaseSQLEditor::ResultsFrameCreator() = nullptr;
        Db.reset();
        ServersTest::TearDown();
    }
    // Both are asked because the frame runs one statement at a time while the editor works through
    // the whole script; a pause between two statements must not pass for the end.
    bool Idle()
    {
        return !Editor->DataFrame()->IsRunning() && !Editor->Executing();
    }
    QString Messages() const { return Editor->mmMessage->toPlainText(); }

    std::shared_ptr<TServer> Server = std::make_shared<TServer>();
    std::unique_ptr<TIFDatabase> Db;
    TfmThreadedSQLEditor* Editor = nullptr;
};

TEST_F(ThreadedSQLEditorTest, AnAsynchronousRunGoesOnFromEachCompletionAndStopsAtAnError)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    struct Case {
        const char* failOn;
        QStringList ran;
        bool failed;
    };
    // In the second case the update fails: it is still recorded, as a run notes its statement
    // before it fails, but the select after it must be missing.
    const Case cases[] = {
        {nullptr, {"insert into t values (1)", "update t set a = 2", "select a from t"}, false},
        {"update", {"insert into t values (1)", "update t set a = 2"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failOn ? c.failOn : "none");
        {
            std::lock_guard lock(Server->Lock);
            Server->Ran.clear();
        }
        Server->FailOn = c.failOn ? QString::fromLatin1(c.failOn) : QString();
        Editor->frmEdit->SetText(
            QStringLiteral("insert into t values (1);\nupdate t set a = 2;\nselect a from t;"));
        Editor->aRunQuery->trigger();
        EXPECT_TRUE(Editor->RunIsAsync());
        ASSERT_TRUE(pumpUntil([&] { return Idle(); }, 60000));
        // Keeps the event loop going a little longer, so that a statement wrongly started after
        // the end would show up in Ran.
        QTest::qWait(50);
        {
            std::lock_guard lock(Server->Lock);
            EXPECT_EQ(Server->Ran, c.ran);
        }
        EXPECT_EQ(Editor->RunFailed(), c.failed);
        if (c.failed) {
            EXPECT_TRUE(Messages().contains("Table unknown")) << Messages().toStdString();
            EXPECT_TRUE(Editor->WarningIconShown());
        } else {
            // The insert and the update report one row each, hence two; the select reports the two
            // rows filled in by the run.
            EXPECT_EQ(Messages().count("Query OK, 1 row affected"), 2) << Messages().toStdString();
            EXPECT_TRUE(Messages().contains("2 rows fetched")) << Messages().toStdString();
        }
    }
}

TEST_F(ThreadedSQLEditorTest, CancelShowsItsMessageOnceTheRunStoppedAndTheNextRunWorks)
{
    Server->Hold = true;
    Editor->frmEdit->SetText(QStringLiteral("execute block as begin end;\nselect a from t;"));
    Editor->aRunQuery->trigger();
    // Runs is counted only after the statement is published, so the cancel below meets a statement
    // that is held and can be stopped.
    ASSERT_TRUE(pumpUntil([&] { return Server->Runs.load() == 1; }, 60000));
    EXPECT_TRUE(Editor->aCancel->isEnabled());
    EXPECT_FALSE(Editor->aRunQuery->isEnabled());
    Editor->aCancel->trigger();
    ASSERT_TRUE(pumpUntil([&] { return Idle(); }, 60000));
    QTest::qWait(50);
    EXPECT_TRUE(Messages().contains("Query execution was canceled by user request."))
        << Messages().toStdString();
    EXPECT_TRUE(Editor->StopTimeDisplay());
    EXPECT_EQ(Server->Runs.load(), 1); // the statement after it never started

    Server->Hold = false;
    Editor->frmEdit->SetText(QStringLiteral("select a from t;"));
    Editor->aRunQuery->trigger();
    // The cancelled run counted 1, so 2 proves that the new statement really ran; Idle alone could
    // also hold before it started.
    ASSERT_TRUE(pumpUntil([&] { return Idle() && Server->Runs.load() == 2; }, 60000));
    QTest::qWait(50);
    EXPECT_FALSE(Editor->RunFailed());
    EXPECT_TRUE(Messages().contains("2 rows fetched")) << Messages().toStdString();
}


TEST_F(ThreadedSQLEditorTest, TheCancelButtonAndItemFollowTheRunAndCancelIt)
{
    EXPECT_EQ(Editor->aCancel->text(), QStringLiteral("Cancel"));
    EXPECT_EQ(Editor->aCancel->Hint(), QStringLiteral("Cancel Query Execution"));
    ASSERT_NE(Editor->bbCancel, nullptr);
    ASSERT_NE(Editor->nbiCancel, nullptr);
    EXPECT_EQ(Editor->bbCancel->Caption(), QStringLiteral("Cancel Execution"));
    EXPECT_EQ(Editor->nbiCancel->Caption(), QStringLiteral("Cancel execution"));
    // After the run button on the Tools bar, after Execute in the General group.
    const TBarItemLinks& links = Editor->barTools->ItemLinks();
    const int run = links.IndexOf(Editor->bm->ItemByName(QStringLiteral("bbRunQueryMenu")));
    ASSERT_GE(run, 0);
    EXPECT_EQ(links.IndexOf(Editor->bbCancel), run + 1);
    const QList<TNavBarItem*> general = Editor->DatabaseGroup()->Links();
    const qsizetype cancelAt = general.indexOf(Editor->nbiCancel);
    // Rejects a missing item (-1) and also position 0, for which the lookup of the item before it
    // would be out of range.
    ASSERT_GT(cancelAt, 0);
    EXPECT_EQ(general.at(cancelAt - 1)->objectName(), QStringLiteral("nbiRunQuery"));

    // Checks the action, the bar button and the navigation item together, so that none of them can
    // lag behind the others.
    auto expectCancel = [&](bool on) {
        EXPECT_EQ(Editor->aCancel->isEnabled(), on);
        EXPECT_EQ(Editor->bbCancel->Enabled(), on);
        EXPECT_EQ(Editor->nbiCancel->Visible(), on);
        EXPECT_EQ(Editor->nbiCancel->IsShown(), on);
    };
    {
        SCOPED_TRACE("at start");
        expectCancel(false);
    }
    // The bar button and the navigation item each stop a held statement.
    const std::function<void()> clicks[] = {
        [&] { Editor->bbCancel->ItemAction()->trigger(); },
        [&] { Editor->nbiCancel->Click(); },
    };
    for (const auto& click : clicks) {
        Server->Hold = true;
        const int runs = Server->Runs.load();
        Editor->frmEdit->SetText(QStringLiteral("execute block as begin end;"));
        Editor->aRunQuery->trigger();
        ASSERT_TRUE(pumpUntil([&] { return Server->Runs.load() == runs + 1; }, 60000));
        {
            SCOPED_TRACE("running");
            expectCancel(true);
        }
        // Hold stays set, so only a cancel that reached the run can let the wait below succeed.
        click();
        ASSERT_TRUE(pumpUntil([&] { return Idle(); }, 60000));
        QTest::qWait(50);
        EXPECT_TRUE(Messages().contains("Query execution was canceled by user request."))
            << Messages().toStdString();
        SCOPED_TRACE("after the cancel");
        expectCancel(false);
    }

    // A grid that cannot stop its statement offers no Cancel while it runs.
    auto* frame = static_cast<TStandInFrame*>(Editor->DataFrame());
    frame->Cancellable = false;
    Server->Hold = true;
    const int runs = Server->Runs.load();
    Editor->aRunQuery->trigger();
    ASSERT_TRUE(pumpUntil([&] { return Server->Runs.load() == runs + 1; }, 60000));
    {
        SCOPED_TRACE("running, not cancellable");
        expectCancel(false);
    }
    // With no cancel on offer, the held statement has to be released to end by itself.
    Server->Hold = false;
    ASSERT_TRUE(pumpUntil([&] { return Idle(); }, 60000));
    frame->Cancellable = true;
}

TEST_F(ThreadedSQLEditorTest, TheGridsResultPrefixLeadsEveryMessage)
{
    auto* frame = static_cast<TStandInFrame*>(Editor->DataFrame());
    ASSERT_NE(frame, nullptr);
    struct Case {
        const char* prefix;
        bool cancel;
        const char* failOn;
        const char* shown;
    };
    // A cancel or an error is set off from the prefix by a blank line, a success by a single line
    // break; an empty prefix adds no break at all.
    const Case cases[] = {
        {"", true, nullptr, "Query execution was canceled by user request."},
        {"Rows of T", true, nullptr, "Rows of T\n\nQuery execution was canceled by user request."},
        {"Rows of T", false, "update", "Rows of T\n\nTable unknown"},
        {"Rows of T", false, nullptr, "Rows of T\nQuery OK, 1 row affected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        frame->Prefix = QString::fromLatin1(c.prefix);
        Server->FailOn = c.failOn ? QString::fromLatin1(c.failOn) : QString();
        // Only the cancel cases are held; the others run through without waiting.
        Server->Hold = c.cancel;
        const int runs = Server->Runs.load();
        Editor->frmEdit->SetText(QStringLiteral("update t set a = 2;"));
        Editor->aRunQuery->trigger();
        ASSERT_TRUE(pumpUntil([&] { return Server->Runs.load() == runs + 1; }, 60000));
        if (c.cancel)
            Editor->aCancel->trigger();
        ASSERT_TRUE(pumpUntil([&] { return Idle(); }, 60000));
        QTest::qWait(50);
        EXPECT_TRUE(Messages().startsWith(QString::fromLatin1(c.shown))) << Messages().toStdString();
    }
    Server->Hold = false;
}

TEST_F(ThreadedSQLEditorTest, AScriptParsedApartRunsAsBeforeAndCancelStopsItsParse)
{
    QString script;
    for (int i = 0; i < 40; ++i)
        script += QStringLiteral("insert into t values (%1);\n").arg(i);
    script += QStringLiteral("update t set a = 2;\nselect a from t;");
    // Matches a parenthesis that opens with a digit, up to its closing one. Times differ between
    // runs, so "(12 ms)" would become "(t)" before messages are compared.
    static const QRegularExpression time(QStringLiteral("\\(\\d[^)]*\\)"));
    // Runs the script once and returns the statements that ran and the messages. It uses EXPECT
    // for the wait because a gtest ASSERT returns without a value, which a lambda returning a pair
    // cannot do.
    auto run = [&](qsizetype apartFrom, const char* failOn) {
        {
            std::lock_guard lock(Server->Lock);
            Server->Ran.clear();
        }
        Server->FailOn = failOn ? QString::fromLatin1(failOn) : QString();
        // Zero has the script parsed apart, the largest value keeps the parse in place.
        Editor->ParseApartFrom = apartFrom;
        Editor->frmEdit->SetText(script);
        Editor->aRunQuery->trigger();
        EXPECT_EQ(Editor->RunParsing(), apartFrom == 0);
        EXPECT_TRUE(pumpUntil([&] { return Idle() && !Editor->RunParsing(); }, 60000));
        QTest::qWait(50);
        std::lock_guard lock(Server->Lock);
        return std::pair{Server->Ran, Messages().replace(time, QStringLiteral("(t)"))};
    };
    for (const char* failOn : {static_cast<const char*>(nullptr), "values (30)"}) {
        SCOPED_TRACE(failOn ? failOn : "none");
        const auto inPlace = run(std::numeric_limits<qsizetype>::max(), failOn);
        const auto apart = run(0, failOn);
        // The inserts count from 0, so "values (30)" is the 31st statement and the last to run;
        // without a failure it is 40 inserts, the update and the select, 42 in all.
        EXPECT_EQ(inPlace.first.size(), failOn ? 31 : 42);
        EXPECT_EQ(apart.first, inPlace.first);
        EXPECT_EQ(apart.second, inPlace.second);
    }

    // Cancel while the parse goes on: the run ends at once and no statement starts.
    Server->FailOn.clear();
    const int runs = Server->Runs.load();
    Editor->ParseApartFrom = 0;
    Editor->frmEdit->SetText(script);
    Editor->aRunQuery->trigger();
    // No events are processed between the trigger and the cancel, so the parse still counts as
    // going on when it is cancelled.
    ASSERT_TRUE(Editor->RunParsing());
    EXPECT_TRUE(Editor->aCancel->isEnabled());
    EXPECT_TRUE(Editor->bbCancel->Enabled());
    EXPECT_FALSE(Editor->aRunQuery->isEnabled());
    Editor->aCancel->trigger();
    // Checked without pumping events: the cancel itself must end the run, not a later completion.
    EXPECT_FALSE(Editor->RunParsing());
    EXPECT_TRUE(Idle());
    EXPECT_TRUE(Editor->RunFailed());
    EXPECT_TRUE(Messages().contains("Query execution was canceled by user request.")) << Messages().toStdString();
    EXPECT_FALSE(Editor->aCancel->isEnabled());
    EXPECT_TRUE(Editor->aRunQuery->isEnabled());
    // Gives anything the abandoned parse may have posted a chance to arrive before the count is
    // compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(Server->Runs.load(), runs);
}

} // namespace
} // namespace harlock
