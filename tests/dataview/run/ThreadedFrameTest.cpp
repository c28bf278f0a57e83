// The threaded data frame over a memory dataset opened by a stand-in run:
// the waiting panel, hand-back, a second run refused, cancel, a frame let go.
#include "dataview/run/ThreadedDataFm.h"
#include "tests/dataview/run/PumpUntil.h"

#include "platform/db/Fields.h"
#include "platform/db/MemData.h"
#include "shell/dialogs/WaitingFm.h"
#include "tests/support/GatedDataSet.h"
#include "widgets/core/ClipboardCache.h"
#include "widgets/grid/Grid.h"
#include "widgets/grid/GridNavigator.h"

#include <QLabel>
#include <QPushButton>
#include <QPointer>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>

namespace harlock {
namespace {

using test::pumpUntil;

// What the stand-in server does: runs until released or told to stop.
struct TServer {
    std::atomic<bool> Release{false};
    std::atomic<bool> StopAsked{false};
    // A server out of reach takes the cancel and goes on until released.
    std::atomic<bool> HearsStop{true};
    std::atomic<int> Runs{0};
    std::atomic<int> Ended{0};
    QString Error; // set before the run starts
    int Rows = 3;  // an open's rows; set before the run starts
};

// The fields are made on the main thread (they are QObjects of the dataset).
void DefineFields(TdxMemData& ds)
{
    ds.AddField(QStringLiteral("ID"), ftInteger);
    ds.AddField(QStringLiteral("NAME"), ftString, 20);
}

void FillRows(TdxMemData& ds, int count)
{
    ds.Close();
    ds.Open();
    for (int i = 0; i < count; ++i)
        ds.AppendRecord({QVariant(), i + 1, QStringLiteral("row %1").arg(i + 1)});
}

class TStandInRun : public TBaseAsyncRunThread {
public:
    TStandInRun(std::shared_ptr<TRunState> state, int mode, std::shared_ptr<TServer> server)
        : TBaseAsyncRunThread(std::move(state), mode), FServer(std::move(server))
    {
    }

protected:
    void Run(QString& errorText, QString&) override
    {
        ++FServer->Runs;
        State()->SetStatementHandle(7);
        const auto stopped = [this] { return FServer->HearsStop.load() && FServer->StopAsked.load(); };
        while (!FServer->Release.load() && !stopped())
            QThread::msleep(2);
        State()->SetStatementHandle(0);
        ++FServer->Ended;
        if (stopped()) {
            State()->SetCancelledByServer();
            errorText = QStringLiteral("operation was cancelled");
            return;
        }
        if (!FServer->Error.isEmpty()) {
            errorText = FServer->Error;
            return;
        }
        if (Mode() == 0)
            FillRows(*static_cast<TdxMemData*>(DataSet()), FServer->Rows);
    }

private:
    std::shared_ptr<TServer> FServer;
};

class TStandInFrame : public TThreadedDataFrame {
public:
    explicit TStandInFrame(std::shared_ptr<TServer> server, bool withFields = true)
        : FServer(std::move(server)), FData(std::make_unique<TdxMemData>())
    {
        OnAsk = [this](const QString& text, const QStringList&) {
            Questions << text;
            return Answer;
        };
        OnShowError = [this](const QString& text) { Errors << text; };
        if (withFields)
            DefineFields(*FData);
    }
    ~TStandInFrame() override
    {
        CancelRun(false, true);
        std::vector<std::unique_ptr<QObject>> handOver;
        handOver.push_back(std::move(FData));
        LetGoOfRuns(std::move(handOver));
        DestroyData();
    }

    bool Async = true;
    int Answer = 0;
    QPointer<TBaseAsyncRunThread> LastRun;
    QStringList Questions, Errors;
    TdxMemData* Data() const { return FData.get(); }
    bool AsyncEnabled() const override { return Async; }

protected:
    TDataSet* GetDataSet() const override { return FData.get(); }
    void DoOpenDataSet(TDataSet* ds) override { FillRows(*static_cast<TdxMemData*>(ds), 3); }
    void ExecuteQuery(TDataSet*) override {}
    void OpenTableQuery(bool) override { OpenQuery(); }
    void ApplySorting() override {}
    TDataSet* CreateLevelDataSet(const QString&) override { return nullptr; }
    QString GetTableKeyFields(const QString&) override { return {}; }
    void SetMasterSource(TDataSet*, TDataSource*) override {}
    QString GetSQLText(TDataSet*) override { return QStringLiteral("select * from t"); }
    void SetSQLText(TDataSet*, const QString&) override {}
    bool InTransaction() override { return false; }
    int GetRowsAffected() override { return 0; }
    int GetRecordCount() override { return FData ? FData->RecordCount() : 0; }
    TBaseAsyncRunThread* CreateRunThread(std::shared_ptr<TRunState> state, int mode) override
    {
        auto* run = new TStandInRun(std::move(state), mode, FServer);
        LastRun = run;
        return run;
    }
    bool CancelRunStatement(TBaseAsyncRunThread*, bool&) override
    {
        FServer->StopAsked = true;
        return true;
    }

private:
    std::shared_ptr<TServer> FServer;
    std::unique_ptr<TdxMemData> FData;
};

// The stand-in frame over a dataset whose rows past the first screen come when the
// test releases them; it opens on the main thread, in grid mode.
class TGatedFrame : public TStandInFrame {
public:
    TGatedFrame(std::shared_ptr<TServer> server, test::TGatedDataSet& data)
        : TStandInFrame(std::move(server)), FGated(data)
    {
        Async = false;
    }

protected:
    TDataSet* GetDataSet() const override { return &FGated; }
    void DoOpenDataSet(TDataSet* ds) override { ds->Open(); }

private:
    test::TGatedDataSet& FGated;
};

// The stand-in frame whose dataset gets its fields from a first stage that describes the
// statement in the worker, as the describer (a server of its own) lets it.
class TDescribingFrame : public TStandInFrame {
public:
    TDescribingFrame(std::shared_ptr<TServer> server, std::shared_ptr<TServer> describer)
        : TStandInFrame(server, false), FOpener(std::move(server)), FDescriber(std::move(describer))
    {
    }
    // The describe's cancel is this class's.
    ~TDescribingFrame() override { CancelRun(false, true); }

    // The threads the fields were made on.
    QList<QThread*> FieldsMadeOn;

protected:
    TBaseAsyncRunThread* CreateDescribeThread(const std::shared_ptr<TRunState>& state) override
    {
        if (!Data()->Fields().empty())
            return nullptr;
        return new TStandInRun(state, 3, FDescriber);
    }
    void DescribeRunDone(TBaseAsyncRunThread*, TDataSet* ds) override
    {
        FieldsMadeOn << QThread::currentThread();
        DefineFields(*static_cast<TdxMemData*>(ds));
    }
    bool CancelRunStatement(TBaseAsyncRunThread* thread, bool& failed) override
    {
        if (thread->Mode() == 3) {
            FDescriber->StopAsked = true;
            return true;
        }
        return TStandInFrame::CancelRunStatement(thread, failed);
    }

private:
    std::shared_ptr<TServer> FOpener, FDescriber;
};

struct TCompletionSeen {
    int Calls = 0;
    bool Cancelled = false;
    QString Error;
    TThreadedDataFrame::TCompletion Handler()
    {
        return [this](bool cancelled, const QString& error, const QString&) {
            ++Calls;
            Cancelled = cancelled;
            Error = error;
        };
    }
};

TEST(ThreadedFrame, AQueryRunShowsTheWaitingPanelRefusesASecondRunAndHandsTheRowsBack)
{
    auto server = std::make_shared<TServer>();
    TStandInFrame frame(server);
    frame.resize(600, 400);
    TCompletionSeen seen, second;
    int opened = 0;
    frame.OpenWithResultCallback(nullptr, seen.Handler(),
                                 [&](TThreadedDataFrame*) { ++opened; });
    ASSERT_TRUE(frame.IsRunning());
    EXPECT_TRUE(frame.IsBusy());
    EXPECT_TRUE(frame.frmWaiting->IsShowing());
    EXPECT_EQ(frame.frmWaiting->MessageLabel()->text(),
              QStringLiteral("A query is being executed now. Press the Cancel button to stop "
                             "the query execution"));
    EXPECT_TRUE(frame.frmWaiting->CancelVisible());

    // While it runs: another execute is refused, another open does nothing.
    try {
        frame.OpenData();
        ADD_FAILURE() << "a second run was started";
    } catch (const EAsyncRunInProgress& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Asynchronous query execution is in progress"));
    }
    frame.OpenWithResultCallback(nullptr, second.Handler(), nullptr);
    frame.OpenWithCallback(nullptr, second.Handler());
    EXPECT_EQ(frame.RunCount(), 1);

    server->Release = true;
    ASSERT_TRUE(pumpUntil([&] { return seen.Calls > 0; }, 60000));
    EXPECT_EQ(seen.Calls, 1);
    EXPECT_FALSE(seen.Cancelled);
    EXPECT_TRUE(seen.Error.isEmpty());
    EXPECT_EQ(opened, 1);
    EXPECT_FALSE(frame.IsRunning());
    EXPECT_FALSE(frame.frmWaiting->IsShowing());
    ASSERT_NE(frame.RootView(), nullptr);
    EXPECT_EQ(frame.RootView()->RecordCount(), 3);
    EXPECT_FALSE(frame.Data()->ControlsDisabled());
    pumpUntil([] { return false; }, 50);
    EXPECT_EQ(second.Calls, 0) << "a refused run kept its events";
    EXPECT_EQ(server->Runs.load(), 1);
}

TEST(ThreadedFrame, CancelStopsTheRunWithoutAnErrorAndWithNothingRunningSucceeds)
{
    auto server = std::make_shared<TServer>();
    TStandInFrame frame(server);
    EXPECT_TRUE(frame.CancelRun(false, false)) << "nothing runs";
    EXPECT_TRUE(frame.Cancelled());

    TCompletionSeen seen;
    frame.OpenWithResultCallback(nullptr, seen.Handler(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return server->Runs.load() == 1; }, 60000));
    // The user keeps it running.
    frame.Answer = 1;
    EXPECT_FALSE(frame.CancelRun(true, false));
    EXPECT_EQ(frame.Questions, QStringList{QStringLiteral("Cancel execution?")});
    EXPECT_TRUE(frame.IsRunning());

    frame.frmWaiting->CancelButton()->click();
    EXPECT_FALSE(frame.IsRunning()) << "the Cancel waits for the run's hand-back";
    EXPECT_EQ(seen.Calls, 1);
    EXPECT_TRUE(seen.Cancelled);
    EXPECT_TRUE(seen.Error.isEmpty()) << seen.Error.toStdString();
    EXPECT_FALSE(frame.Data()->Active());
    EXPECT_FALSE(frame.frmWaiting->IsShowing());
    EXPECT_TRUE(frame.Errors.isEmpty());
}

TEST(ThreadedFrame, AnExecuteRunsErrorWithoutACompletionIsShownThroughTheFrame)
{
    auto server = std::make_shared<TServer>();
    server->Error = QStringLiteral("no such table");
    server->Release = true;
    TStandInFrame frame(server);
    frame.OpenData();
    ASSERT_TRUE(pumpUntil([&] { return !frame.IsRunning(); }, 60000));
    ASSERT_TRUE(pumpUntil([&] { return !frame.Errors.isEmpty(); }, 60000));
    EXPECT_EQ(frame.Errors, QStringList{QStringLiteral("no such table")});

    // Synchronously nothing goes to a worker.
    frame.Async = false;
    frame.Errors.clear();
    frame.RefreshData();
    EXPECT_EQ(server->Runs.load(), 1);
    EXPECT_TRUE(frame.Data()->Active());
}

TEST(ThreadedFrame, AFrameDestroyedMidRunLeavesTheRunToFreeTheDataset)
{
    auto server = std::make_shared<TServer>();
    QPointer<QObject> data;
    QPointer<TBaseAsyncRunThread> run;
    {
        TStandInFrame frame(server);
        data = frame.Data();
        frame.OpenQuery();
        ASSERT_TRUE(pumpUntil([&] { return server->Runs.load() == 1; }, 60000));
        run = frame.LastRun;
        ASSERT_FALSE(run.isNull());
    }
    // The frame asked the run to stop and let go without waiting; the run's
    // end frees the thread object and what it was handed.
    EXPECT_TRUE(server->StopAsked.load());
    ASSERT_TRUE(pumpUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return data.isNull() && run.isNull();
        },
        5000));
}

// The worker's inserts (the stand-in run appends its rows) reach none of the frame's
// dataset handlers, which are the frame's thread's: a dataset the frame refuses to change
// still gets its rows from the run, and the refusal holds again once the run has handed back.
TEST(ThreadedFrame, TheFramesDataSetHandlersAreOffTheDataSetWhileTheWorkerHasIt)
{
    auto server = std::make_shared<TServer>();
    TStandInFrame frame(server);
    frame.Data()->SetTag(2); // the frame's mark of data it does not let change
    TCompletionSeen seen;
    frame.OpenWithResultCallback(nullptr, seen.Handler(), nullptr);
    server->Release = true;
    ASSERT_TRUE(pumpUntil([&] { return seen.Calls > 0; }, 60000));
    EXPECT_TRUE(seen.Error.isEmpty()) << seen.Error.toStdString();
    EXPECT_EQ(frame.Data()->RecordCount(), 3);
    EXPECT_FALSE(frame.DataModified()) << "the run's rows were taken for the user's";
    EXPECT_THROW(frame.Data()->Append(), EAbort);
    EXPECT_EQ(frame.Data()->RecordCount(), 3);
}

// A frame destroyed while a run it could not stop goes on: the run's work on the dataset
// it was handed, during the frame's destruction or after it, reaches nothing of the frame
// and the frame changes nothing of the dataset meanwhile (clean under ThreadSanitizer;
// under AddressSanitizer no freed frame or data source is called).
TEST(ThreadedFrame, ARunGoingOnAfterItsFrameIsDestroyedReachesNothingOfTheFrame)
{
    struct Case {
        const char* when;
        bool releasedBefore; // the run appends while the frame is being destroyed
        int rows;
    } cases[] = {{"after", false, 3}, {"during", true, 400}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.when);
        auto server = std::make_shared<TServer>();
        server->HearsStop = false;
        server->Rows = c.rows;
        QPointer<QObject> data;
        {
            TStandInFrame frame(server);
            data = frame.Data();
            frame.OpenQuery();
            ASSERT_TRUE(pumpUntil([&] { return server->Runs.load() == 1; }, 60000));
            server->Release = c.releasedBefore;
        }
        if (!c.releasedBefore) {
            EXPECT_TRUE(server->StopAsked.load());
            EXPECT_FALSE(data.isNull()) << "the run still has the dataset";
        }
        server->Release = true;
        ASSERT_TRUE(pumpUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return data.isNull();
            },
            5000));
        EXPECT_EQ(server->Ended.load(), 1);
    }
}

TEST(ThreadedFrame, AppendWithRecordsToComeLoadsThemBehindTheWaitingPanel)
{
    // Released: the new record comes after the last one. Cancelled: nothing is appended.
    for (const bool cancel : {false, true}) {
        SCOPED_TRACE(cancel ? "cancel" : "release");
        auto server = std::make_shared<TServer>();
        test::TGatedDataSet data(3000, 300);
        TGatedFrame frame(server, data);
        frame.resize(600, 400);
        frame.ApplyGridMode(gmLoadVisibleRows);
        frame.OpenQuery();
        ASSERT_NE(frame.RootView(), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return !frame.RootView()->Loading(); }, 60000));
        ASSERT_FALSE(data.AllFetched());
        frame.RootView()->SetLoadChunkSize(500);

        frame.Navigator()->Click(nbAppend);
        EXPECT_EQ(data.State(), dsBrowse);
        EXPECT_TRUE(frame.frmWaiting->IsShowing());
        EXPECT_TRUE(frame.frmWaiting->CancelVisible());
        EXPECT_TRUE(frame.RootView()->Loading());
        if (cancel)
            frame.frmWaiting->CancelButton()->click();
        data.Release = true;
        ASSERT_TRUE(pumpUntil([&] { return !frame.RootView()->Loading(); }, 60000));
        pumpUntil([] { return false; }, 20);
        EXPECT_FALSE(frame.frmWaiting->IsShowing());
        EXPECT_EQ(data.WaitedOnMainThread.load(), 0);
        if (cancel) {
            EXPECT_EQ(data.State(), dsBrowse);
            EXPECT_FALSE(data.AllFetched());
            continue;
        }
        ASSERT_EQ(data.State(), dsInsert);
        EXPECT_EQ(data.RowCount(), 3000);
        data.FieldByName(QStringLiteral("ID"))->SetAsInteger(-1);
        data.Post();
        data.Last();
        EXPECT_EQ(data.FieldByName(QStringLiteral("ID"))->AsInteger(), -1);
        EXPECT_EQ(data.RowCount(), 3001);
        EXPECT_TRUE(frame.Errors.isEmpty());
    }
}

TEST(ThreadedFrame, PastedRecordsWaitForTheRecordsToComeAndFollowTheLastInTheirOrder)
{
    auto server = std::make_shared<TServer>();
    test::TGatedDataSet data(3000, 300);
    TGatedFrame frame(server, data);
    frame.ApplyGridMode(gmLoadVisibleRows);
    frame.OpenQuery();
    ASSERT_NE(frame.RootView(), nullptr);
    ASSERT_TRUE(pumpUntil([&] { return !frame.RootView()->Loading(); }, 60000));
    frame.Grid()->SetFocusedView(frame.RootView());
    frame.OnAssociateColumns = [](const QStringList&, const QStringList&, std::vector<int>&, bool&) {
        return true;
    };
    TClipboardCache::Instance()->SetText(QStringLiteral("\"ID\"\t\"GRP\"\r\n\"-1\"\t\"7\"\r\n\"-2\"\t\"8\""));
    frame.PasteRecords();
    EXPECT_TRUE(frame.frmWaiting->IsShowing());
    EXPECT_EQ(data.RowCount(), frame.RootView()->RecordCount()) << "nothing pasted yet";
    EXPECT_LT(data.RowCount(), 3000);
    data.Release = true;
    ASSERT_TRUE(pumpUntil([&] { return data.RowCount() == 3002; }, 60000));
    EXPECT_FALSE(frame.frmWaiting->IsShowing());
    EXPECT_EQ(data.WaitedOnMainThread.load(), 0);
    EXPECT_TRUE(frame.Errors.isEmpty()) << frame.Errors.join(QLatin1Char('\n')).toStdString();
    data.Last();
    EXPECT_EQ(data.FieldByName(QStringLiteral("ID"))->AsInteger(), -2);
    data.Prior();
    EXPECT_EQ(data.FieldByName(QStringLiteral("ID"))->AsInteger(), -1);
    data.Prior();
    EXPECT_EQ(data.FieldByName(QStringLiteral("ID"))->AsInteger(), 3000);
}

// The describe runs in the worker while the window's events go on; the fields are made on
// the frame's thread, and the open follows as a run of its own.
TEST(ThreadedFrame, AnOpenWithoutFieldsDescribesInTheWorkerThenOpensWithFieldsMadeOnTheFramesThread)
{
    auto opener = std::make_shared<TServer>();
    auto describer = std::make_shared<TServer>();
    opener->Release = true;
    TDescribingFrame frame(opener, describer);
    frame.resize(600, 400);
    TCompletionSeen seen;
    int opened = 0;
    frame.OpenWithResultCallback(nullptr, seen.Handler(), [&](TThreadedDataFrame*) { ++opened; });
    ASSERT_TRUE(frame.IsRunning());
    EXPECT_TRUE(frame.frmWaiting->IsShowing());
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(5);
    ASSERT_TRUE(pumpUntil([&] { return describer->Runs.load() == 1 && ticks >= 5; }, 60000))
        << "the event loop stood still";
    EXPECT_TRUE(frame.Data()->Fields().empty());
    EXPECT_EQ(opener->Runs.load(), 0) << "the open waits for the fields";
    EXPECT_TRUE(frame.IsRunning());
    // A second run is refused meanwhile.
    EXPECT_THROW(frame.OpenData(), EAsyncRunInProgress);

    describer->Release = true;
    ASSERT_TRUE(pumpUntil([&] { return seen.Calls > 0; }, 60000));
    EXPECT_EQ(seen.Calls, 1);
    EXPECT_FALSE(seen.Cancelled);
    EXPECT_TRUE(seen.Error.isEmpty()) << seen.Error.toStdString();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(frame.FieldsMadeOn, QList<QThread*>{QThread::currentThread()});
    EXPECT_EQ(opener->Runs.load(), 1);
    ASSERT_NE(frame.RootView(), nullptr);
    EXPECT_EQ(frame.RootView()->RecordCount(), 3);
    EXPECT_FALSE(frame.frmWaiting->IsShowing());
    EXPECT_FALSE(frame.Data()->ControlsDisabled());
}

// A describe that fails, is cancelled or whose frame goes ends the run there: no open follows.
TEST(ThreadedFrame, ADescribeThatFailsIsCancelledOrLosesItsFrameEndsTheRunWithoutAnOpen)
{
    enum TEnd { eError, eCancel, eCancelAfterItsEnd, eFrameGone };
    for (const TEnd end : {eError, eCancel, eCancelAfterItsEnd, eFrameGone}) {
        SCOPED_TRACE(int(end));
        auto opener = std::make_shared<TServer>();
        auto describer = std::make_shared<TServer>();
        opener->Release = true;
        if (end == eError)
            describer->Error = QStringLiteral("Column unknown X");
        auto frame = std::make_unique<TDescribingFrame>(opener, describer);
        QPointer<QObject> data = frame->Data();
        TCompletionSeen seen;
        frame->OpenWithResultCallback(nullptr, seen.Handler(), nullptr);
        ASSERT_TRUE(pumpUntil([&] { return describer->Runs.load() == 1; }, 60000));
        switch (end) {
        case eError:
            describer->Release = true;
            break;
        case eCancel:
            frame->frmWaiting->CancelButton()->click();
            EXPECT_TRUE(describer->StopAsked.load());
            break;
        case eCancelAfterItsEnd:
            // The worker has ended; its hand-back has not come yet.
            describer->Release = true;
            for (int i = 0; i < 5000 && describer->Ended.load() == 0; ++i)
                QThread::msleep(1);
            ASSERT_EQ(describer->Ended.load(), 1);
            frame->CancelRun(false, false);
            break;
        case eFrameGone:
            frame.reset();
            EXPECT_TRUE(describer->StopAsked.load());
            ASSERT_TRUE(pumpUntil(
                [&] {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    return data.isNull();
                },
                5000));
            EXPECT_EQ(seen.Calls, 0);
            EXPECT_EQ(opener->Runs.load(), 0);
            continue;
        }
        ASSERT_TRUE(pumpUntil([&] { return seen.Calls > 0; }, 60000));
        pumpUntil([] { return false; }, 20);
        EXPECT_EQ(seen.Calls, 1);
        EXPECT_EQ(seen.Cancelled, end != eError);
        EXPECT_EQ(seen.Error, end == eError ? QStringLiteral("Column unknown X") : QString());
        EXPECT_EQ(opener->Runs.load(), 0);
        EXPECT_TRUE(frame->FieldsMadeOn.isEmpty());
        EXPECT_FALSE(frame->IsRunning());
        EXPECT_FALSE(frame->frmWaiting->IsShowing());
        EXPECT_FALSE(frame->Data()->ControlsDisabled());
        EXPECT_TRUE(frame->Errors.isEmpty()) << frame->Errors.join(QLatin1Char('|')).toStdString();
    }
}

} // namespace
} // namespace harlock
