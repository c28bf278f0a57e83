// The Firebird SQL editor over a server that stops answering mid-statement (the test
// proxy stops forwarding, its sockets open): the waiting panel shows, its Cancel gives
// control back within a second, the database is marked lost and nothing is committed.
#include "dataview/run/IBDataFm.h"
#include "dataview/sqleditor/IBSQLEditorF.h"
#include "foundation/util/Classes.h"
#include "ibmodel/IBPsqlObjects.h"
#include "platform/db/FIBDataSet.h"
#include "platform/fib/FibDatabase.h"
#include "settings/IBOptions.h"
#include "shell/BaseDBDependF.h"
#include "shell/dialogs/WaitingFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/BaseSQLEditorF.h"
#include "tests/dataview/run/PumpUntil.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "tests/support/Sanitizers.h"
#include "tests/support/SilentNetwork.h"
#include "tests/support/TcpProxy.h"
#include "widgets/core/Actions.h"
#include "widgets/grid/Grid.h"
#include "widgets/grid/GridNavigator.h"
#include "widgets/pages/PageControl.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

namespace harlock {
namespace {

constexpr const char* kSchema[] = {
    "create table T (ID integer not null primary key, V integer)",
    "insert into T values (1, 10)",
    "create table BIG (N integer)",
    "execute block as declare i integer = 0; begin while (i < 20000) do begin "
    "insert into BIG values (:i); i = i + 1; end end",
};

struct SilentServerLive : test::LiveDatabaseTest {
    SilentServerLive() : LiveDatabaseTest("silent_live", "SILENT", kSchema) {}

    void SetUp() override
    {
        LiveDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(Proxy.Start(), 0);
        db.SetHost("127.0.0.1");
        db.SetPort(QByteArray::number(Proxy.Port()));
        ASSERT_TRUE(db.Connect());
        // The restore attempts stay away while the test looks.
        db.GetFIBDatabase()->SetWaitForRestoreConnect(60000);
        CreateAppSettings();
        // The window's questions and errors are answered here (1: rollback).
        SetDataFrameFactory([this](QWidget* owner, TManagerDatabase*) -> TBaseDataFrame* {
            auto* frame = new TIBDataFrame(owner);
            frame->OnAsk = [this](const QString& text, const QStringList&) {
                Shown << text;
                return 1;
            };
            frame->OnShowError = [this](const QString& message) { Shown << message; };
            return frame;
        });
        InstallIBSQLEditorCreators();
        OpenEditor();
    }
    void OpenEditor()
    {
        Editor = CreateForm<TfmIBSQLEditor>();
        Editor->SetSkipConnectCheck(true);
        Editor->resize(900, 700);
        Editor->SetDatabase(&db);
        Editor->OnAskTransaction = [](const QString&) { return 1; };
        Editor->OnShowError = [this](const QString& message) { Shown << message; };
        Editor->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        Proxy.SetForwarding(true);
        if (Editor) {
            GetAppSettings()->GetTools()->DisableTransactConfirm = true;
            GetAppSettings()->GetTools()->TransactDefaultAction = TBaseToolOptions::tcRollback;
            Editor->AskEndTransaction();
            delete Editor;
        }
        FreeAppSettings();
        TfmBaseSQLEditor::ResultsFrameCreator() = nullptr;
        SetDataFrameFactory(nullptr);
        if (db.GetConnected()) {
            try {
                db.Disconnect();
            } catch (const std::exception&) {
            }
        }
        LiveDatabaseTest::TearDown();
    }
    void Run(const QString& sql)
    {
        Editor->frmEdit->SetText(sql + QStringLiteral(";"));
        Editor->RunQuery(false);
    }
    QString Committed()
    {
        QList<QStringList> rows;
        if (!admin.query(QStringLiteral("select V from T where ID = 1"), &rows) || rows.isEmpty())
            return admin.error();
        return rows[0].value(0);
    }

    bool Idle() const { return Editor->DataFrame() && !Editor->DataFrame()->IsBusy() && !Editor->Executing(); }

    test::TTcpProxy Proxy;
    TfmIBSQLEditor* Editor = nullptr;
    QStringList Shown;
};

// The results frame closed while the server does not answer, its transaction open: its
// rollback and the closing of its cursors end within the cancel bound (the attachment
// dropped), and the server keeps nothing of the transaction.
TEST_F(SilentServerLive, ClosingTheResultsOnASilentServerEndsWithinTheBound)
{
    Run(QStringLiteral("update T set V = 20 where ID = 1"));
    ASSERT_TRUE(test::pumpUntil([&] { return Idle(); }, 10000)) << Shown.join('|').toStdString();
    Run(QStringLiteral("select N from BIG"));
    ASSERT_TRUE(test::pumpUntil([&] { return Idle(); }, 10000)) << Shown.join('|').toStdString();
    ASSERT_NE(qobject_cast<TIBDataFrame*>(Editor->DataFrame()), nullptr);
    Proxy.SetForwarding(false);
    // A guard against a hang: the network comes back after a minute.
    std::atomic<bool> ended{false};
    std::thread rescue([&] {
        for (int i = 0; i < 1200 && !ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        Proxy.SetForwarding(true);
    });
    QElapsedTimer closing;
    closing.start();
    delete Editor->ReleaseResultsFrame();
    const qint64 took = closing.elapsed();
    ended = true;
    rescue.join();
    Proxy.SetForwarding(true);
    // The bound and a margin for a loaded machine; without the drop the wait never ends.
    EXPECT_LT(took, CancelBoundMs + 3000);
    EXPECT_EQ(Committed(), QStringLiteral("10"));
}

// The whole editor closed while the server does not answer, a result open and its
// transaction active (the user answers Rollback), on an attachment of the results' own and
// on the registered database's shared one: everything the window and its children still
// ask of the server shares one cancel bound, so the window goes within it, and the server
// keeps nothing of the transaction.
TEST_F(SilentServerLive, ClosingTheEditorOnASilentServerEndsWithinOneBound)
{
    for (const bool shared : {false, true}) {
        SCOPED_TRACE(shared ? "shared attachment" : "own attachment");
        if (shared) {
            db.SharedConnection = true;
            OpenEditor();
        }
        Run(QStringLiteral("update T set V = 20 where ID = 1"));
        ASSERT_TRUE(test::pumpUntil([&] { return Idle(); }, 10000)) << Shown.join('|').toStdString();
        Run(QStringLiteral("select N from BIG"));
        ASSERT_TRUE(test::pumpUntil([&] { return Idle(); }, 10000)) << Shown.join('|').toStdString();
        auto* frame = qobject_cast<TIBDataFrame*>(Editor->DataFrame());
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->GetWorkDatabase() == &db, shared);
        ASSERT_TRUE(frame->IsInTransaction());
        // The editor's earlier frame goes while the network works.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        Proxy.SetForwarding(false);
        std::atomic<bool> ended{false};
        std::thread rescue([&] {
            for (int i = 0; i < 1200 && !ended; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Proxy.SetForwarding(true);
        });
        const QPointer<TfmIBSQLEditor> window(Editor);
        QElapsedTimer closing;
        closing.start();
        Editor->close();
        const bool gone = test::pumpUntil(
            [&] {
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                return window.isNull();
            },
            60000);
        const qint64 took = closing.elapsed();
        ended = true;
        rescue.join();
        Proxy.SetForwarding(true);
        if (!gone)
            delete window.data();
        Editor = nullptr;
        ASSERT_TRUE(gone) << "the window stayed: " << Shown.join('|').toStdString();
        std::printf("%s: window gone %lld ms after close\n", shared ? "shared" : "own",
                    static_cast<long long>(took));
        // One bound and a margin for a loaded machine: two bounds one after the other exceed it.
        EXPECT_LT(took, CancelBoundMs + 1500);
        EXPECT_EQ(Committed(), QStringLiteral("10"));
    }
}

// The results frame on the registered database's own attachment (shared with the other
// windows) closed while its rollback waits: a silent server loses the attachment within
// the cancel bound, a live server that takes longer than the bound (the proxy holds the
// attachment's connection, new ones go through) keeps it, and the close waits for it.
TEST_F(SilentServerLive, ClosingOnASharedAttachmentDropsItOnlyWhenTheServerIsSilent)
{
    const struct {
        const char* name;
        bool silent;
    } rows[] = {{"slow server", false}, {"silent server", true}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (Editor) {
            Editor->AskEndTransaction();
            delete Editor;
            Editor = nullptr;
        }
        db.SharedConnection = true;
        OpenEditor();
        Run(QStringLiteral("update T set V = 20 where ID = 1"));
        ASSERT_TRUE(test::pumpUntil([&] { return Idle(); }, 10000)) << Shown.join('|').toStdString();
        auto* frame = qobject_cast<TIBDataFrame*>(Editor->DataFrame());
        ASSERT_NE(frame, nullptr);
        ASSERT_EQ(frame->GetWorkDatabase(), &db);
        ASSERT_TRUE(frame->IsInTransaction());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        // The slow server answers after the bound and a margin; the silent one after a
        // minute, a guard against a hang.
        const int answerAfterMs = row.silent ? 60000 : CancelBoundMs + 1500;
        if (row.silent)
            Proxy.SetForwarding(false);
        else
            Proxy.HoldOpenConnections();
        std::atomic<bool> ended{false};
        std::thread answer([&] {
            for (int waited = 0; waited < answerAfterMs && !ended; waited += 10)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            Proxy.SetForwarding(true);
        });
        QElapsedTimer closing;
        closing.start();
        delete Editor->ReleaseResultsFrame();
        const qint64 took = closing.elapsed();
        if (row.silent)
            ended = true;
        answer.join();
        std::printf("%s: the frame went after %lld ms\n", row.name, static_cast<long long>(took));
        if (row.silent) {
            EXPECT_LT(took, CancelBoundMs + 3000);
            // The attachment was ended: its next call finds the connection lost.
            EXPECT_ANY_THROW(db.GetFIBDatabase()->ExecuteImmediate(QStringLiteral("update T set V = V where ID = 0")));
            EXPECT_TRUE(db.IsConnectionLost());
        } else {
            EXPECT_GE(took, answerAfterMs) << "the close did not wait for the live server";
            EXPECT_FALSE(db.IsConnectionLost()) << "a live server's attachment was ended";
            EXPECT_TRUE(db.GetFIBDatabase()->Connected());
            EXPECT_NO_THROW(db.GetFIBDatabase()->ExecuteImmediate(QStringLiteral("update T set V = V where ID = 0")));
        }
        EXPECT_EQ(Committed(), QStringLiteral("10"));
    }
}

TEST_F(SilentServerLive, CancelGivesControlBackWithinTheBoundAndTheDatabaseIsLost)
{
    Run(QStringLiteral("update T set V = 20 where ID = 1"));
    ASSERT_TRUE(test::pumpUntil([&] { return Idle(); }, 10000)) << Shown.join('|').toStdString();
    // A count the server takes a few seconds for; the network goes silent meanwhile.
    Run(QStringLiteral("select count(*) from rdb$fields a, rdb$fields b, rdb$fields c"));
    auto* frame = qobject_cast<TIBDataFrame*>(Editor->DataFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(test::pumpUntil([&] { return frame->IsRunning() && frame->frmWaiting->IsShowing(); }, 5000))
        << "no waiting panel";
    QTest::qWait(200);
    Proxy.SetForwarding(false);
    // Nothing comes back from the server; the window keeps answering meanwhile.
    EXPECT_FALSE(test::pumpUntil([&] { return !frame->IsRunning(); }, 500));
    TIFDatabase* work = frame->GetWorkDatabase();
    ASSERT_NE(work, nullptr);
    EXPECT_FALSE(work->IsConnectionLost());
    // The run's Cancel (the editor's Tools bar).
    ASSERT_TRUE(Editor->aCancel->isEnabled());
    QElapsedTimer timer;
    timer.start();
    Editor->aCancel->trigger();
    // The cancel bound the program promises, whatever the server does (the server stays
    // silent until the test lets it answer again).
    const int bound = test::ProcessEndBoundMs(CancelBoundMs);
    const qint64 returned = timer.elapsed();
    EXPECT_TRUE(test::pumpUntil([&] { return !frame->IsRunning(); }, std::max(0, bound - int(returned))))
        << "still running after the cancel";
    EXPECT_LT(timer.elapsed(), bound);
    std::printf("control back %lld ms after Cancel\n", static_cast<long long>(timer.elapsed()));
    EXPECT_FALSE(frame->frmWaiting->IsShowing());
    EXPECT_TRUE(work->IsConnectionLost()) << Shown.join('|').toStdString();
    Proxy.SetForwarding(true);
    // The change of the first run was never committed; the server's count is stopped.
    EXPECT_EQ(Committed(), QStringLiteral("10"));
    admin.exec(QStringLiteral("delete from mon$statements where mon$state = 1 and "
                              "mon$attachment_id <> current_connection"));
}

// A commit of the editor whose server stops answering: by the Commit command its waiting
// frame's Cancel gives the window back within the cancel bound, and by the window's close
// (the user answers Commit) the close's bound ends it; either way the attachment is given up
// and the user is told that whether the change was committed is not known, with no question
// about changes that went with the attachment.
TEST_F(SilentServerLive, ACommitLeftWithoutItsAnswerSaysItsOutcomeIsNotKnown)
{
    const QString unknown =
        QStringLiteral("The connection to the server was lost while the transaction was "
                       "being committed: it is not known whether the changes were committed.");
    for (const bool closing : {false, true}) {
        SCOPED_TRACE(closing ? "closing the window" : "the Commit command");
        if (!Editor)
            OpenEditor();
        Editor->OnConfirmWithCheck = [](const QString&, const QString&, bool&) {
            return int(mrOk);
        };
        Editor->OnAskTransaction = [](const QString&) { return int(TBaseToolOptions::tcCommit); };
        QStringList asked;
        Editor->OnAsk = [&](const QString& message, int) {
            asked << message;
            return int(mrNo);
        };
        Run(QStringLiteral("update T set V = 20 where ID = 1"));
        ASSERT_TRUE(test::pumpUntil([&] { return Idle(); }, 10000))
            << Shown.join('|').toStdString();
        ASSERT_TRUE(Editor->GridInTransaction());
        Shown.clear();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
        if (!closing) {
            const qint64 afterCancel =
                test::RunSilentAndCancel(Proxy, QStringLiteral("frmServerWorkWaiting"),
                                         [&] { Editor->CommitTransaction(); });
            ASSERT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
            EXPECT_LT(afterCancel, CancelBoundMs + 3000);
            EXPECT_FALSE(Editor->GridInTransaction());
            EXPECT_FALSE(Editor->aCommit->isEnabled());
        } else {
            const QPointer<TfmIBSQLEditor> window(Editor);
            QElapsedTimer took;
            bool gone = false;
            test::TSilenceRescue rescue(Proxy);
            Proxy.SetForwarding(false);
            took.start();
            Editor->close();
            gone = test::pumpUntil(
                [&] {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    return window.isNull();
                },
                60000);
            const qint64 ms = took.elapsed();
            rescue.End();
            Proxy.SetForwarding(true);
            if (!gone)
                delete window.data();
            Editor = nullptr;
            ASSERT_TRUE(gone) << "the window stayed: " << Shown.join('|').toStdString();
            EXPECT_LT(ms, CancelBoundMs + 3000);
        }
        EXPECT_TRUE(Shown.contains(unknown)) << Shown.join('|').toStdString();
        EXPECT_TRUE(asked.isEmpty()) << asked.join('|').toStdString();
        if (Editor)
            Editor->OnAsk = nullptr;
    }
}

// A statement not run before is described by the run's worker: the window answers while
// the server is silent during that stage, and the rows come once it answers again.
TEST_F(SilentServerLive, ANewStatementsDescribeWaitsInTheWorkerWhileTheWindowAnswers)
{
    Proxy.SetDelay(std::chrono::milliseconds(25));
    Run(QStringLiteral("select ID, V from T where ID > 0"));
    auto* frame = qobject_cast<TIBDataFrame*>(Editor->DataFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->IsRunning());
    EXPECT_TRUE(frame->qData()->Fields().empty()) << "described on the window's thread";
    Proxy.SetForwarding(false);
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(10);
    EXPECT_FALSE(test::pumpUntil([&] { return !frame->IsRunning(); }, 300));
    EXPECT_GT(ticks, 0) << "the event loop stood still";
    EXPECT_TRUE(frame->frmWaiting->IsShowing());
    EXPECT_TRUE(Editor->aCancel->isEnabled());
    Proxy.SetForwarding(true);
    Proxy.SetDelay(std::chrono::milliseconds(0));
    ASSERT_TRUE(test::pumpUntil([&] { return Idle(); }, 10000)) << Shown.join('|').toStdString();
    ASSERT_TRUE(frame->qData()->Active()) << Shown.join('|').toStdString();
    EXPECT_TRUE(test::pumpUntil([&] { return frame->RootView() && frame->RootView()->RecordCount() == 1; }, 10000));
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
}

// The grid navigator's Last button on a result not fetched to its end: the remaining rows
// come on the view's loader behind the waiting panel, so a silent server never freezes the
// window; the last row is current once the server answers again.
TEST_F(SilentServerLive, LastOnAPartlyFetchedResultFetchesTheRestOffTheWindowsThread)
{
    Run(QStringLiteral("select N from BIG order by N"));
    auto* frame = qobject_cast<TIBDataFrame*>(Editor->DataFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(test::pumpUntil([&] { return Idle() && frame->qData()->Active(); }, 10000))
        << Shown.join('|').toStdString();
    TDataSet* data = frame->qData();
    ASSERT_FALSE(data->AllFetched()) << "the whole result came with the first page";
    // The editor's earlier frame goes (its own attachment detached) while the network works.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    Proxy.SetForwarding(false);
    // The network comes back when the test lets it; should the click block the window's
    // thread, it comes back after a minute, so the test fails instead of hanging.
    std::atomic<bool> release{false};
    std::atomic<bool> restored{false};
    std::thread rescue([&] {
        for (int i = 0; i < 1200 && !release; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        restored = true;
        Proxy.SetForwarding(true);
    });
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(100);
    frame->Navigator()->Click(nbLast);
    EXPECT_FALSE(restored) << "the click waited for the server";
    EXPECT_TRUE(
        test::pumpUntil([&] { return (ticks >= 5 && frame->frmWaiting->IsShowing()) || restored; }, 60000));
    EXPECT_FALSE(restored) << "the event loop stood still";
    EXPECT_TRUE(frame->frmWaiting->IsShowing());
    release = true;
    rescue.join();
    EXPECT_TRUE(test::pumpUntil([&] { return data->AllFetched() && data->Eof(); }, 10000))
        << Shown.join('|').toStdString();
    EXPECT_EQ(data->FieldByName(QStringLiteral("N"))->AsInteger(), 19999);
    EXPECT_TRUE(test::pumpUntil([&] { return !frame->frmWaiting->IsShowing(); }, 5000));
}

// The connection drops while Last fetches the rest of a result: the load ends with the
// loss named and the real count of the rows read, which stay; the result is not taken for
// complete.
TEST_F(SilentServerLive, ADropDuringFetchAllKeepsTheRowsAndNamesTheLostConnection)
{
    Run(QStringLiteral("select N from BIG order by N"));
    auto* frame = qobject_cast<TIBDataFrame*>(Editor->DataFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(test::pumpUntil([&] { return Idle() && frame->qData()->Active(); }, 10000))
        << Shown.join('|').toStdString();
    TDataSet* data = frame->qData();
    TGridView* view = frame->RootView();
    ASSERT_NE(view, nullptr);
    ASSERT_FALSE(data->AllFetched()) << "the whole result came with the first page";
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QApplication::processEvents();
    Shown.clear();
    const int first = view->RecordCount();
    // Small chunks over a slow network: the load is under way, part read, when it drops.
    view->SetLoadChunkSize(200);
    Proxy.SetDelay(std::chrono::milliseconds(50));
    frame->Navigator()->Click(nbLast);
    ASSERT_TRUE(test::pumpUntil([&] { return view->RecordCount() > first; }, 10000)) << "no chunk came";
    ASSERT_TRUE(view->Loading());
    Proxy.DropConnections();
    ASSERT_TRUE(test::pumpUntil([&] { return !view->Loading(); }, 20000)) << "the load did not end";
    ASSERT_TRUE(test::pumpUntil([&] { return !Shown.isEmpty(); }, 5000)) << "nothing was said";
    const int rows = view->RecordCount();
    EXPECT_GT(rows, first);
    EXPECT_LT(rows, 20000);
    EXPECT_FALSE(data->AllFetched()) << "a cut result looks complete";
    EXPECT_TRUE(view->LoadLostConnection());
    EXPECT_TRUE(Shown.join('|').contains(QStringLiteral("Connection lost after %1 rows").arg(rows)))
        << Shown.join('|').toStdString();
    EXPECT_TRUE(Shown.join('|').contains(QStringLiteral("the connection to the server was lost")))
        << Shown.join('|').toStdString();
    EXPECT_EQ(frame->StatusText(1), QStringLiteral("Fetched: %1 (connection lost)").arg(rows));
    EXPECT_TRUE(test::pumpUntil([&] { return !frame->frmWaiting->IsShowing(); }, 5000));
    Proxy.SetDelay(std::chrono::milliseconds(0));
}

// Explain Query and Prepare Query on a server that stopped answering: the statement is
// prepared in a worker behind the waiting frame, whose Cancel gives the window back within
// the cancel bound with the cancel said in the messages and no plan shown.
TEST_F(SilentServerLive, ExplainAndPrepareWaitInAWorkerAndCancelEndsThem)
{
    struct Case {
        const char* name;
        TAction* (*action)(TfmIBSQLEditor*);
    } cases[] = {{"explain", [](TfmIBSQLEditor* e) { return e->aExplainQuery; }},
                 {"prepare", [](TfmIBSQLEditor* e) { return e->aPrepare; }}};
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A statement the server has not prepared before.
        Editor->frmEdit->SetText(QStringLiteral("select ID, V from T where ID > %1;").arg(++row));
        TAction* action = c.action(Editor);
        ASSERT_TRUE(action->isEnabled());
        const qint64 afterCancel = test::RunSilentAndCancel(
            Proxy, QStringLiteral("frmServerWorkWaiting"), [&] { action->trigger(); });
        ASSERT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
        // The bound and a margin for a loaded machine.
        EXPECT_LT(afterCancel, CancelBoundMs + 3000);
        EXPECT_TRUE(Editor->mmMessage->toPlainText().contains(QStringLiteral("canceled by user")))
            << Editor->mmMessage->toPlainText().toStdString();
        EXPECT_FALSE(Editor->tsDiagram->TabVisible());
        // The dropped attachment is connected again, with a new editor.
        delete Editor;
        Editor = nullptr;
        try {
            db.Disconnect();
        } catch (const std::exception&) {
        }
        ASSERT_TRUE(db.Connect());
        OpenEditor();
    }
    // With the server answering, the plan is shown.
    Editor->frmEdit->SetText(QStringLiteral("select ID, V from T where ID > 0;"));
    Editor->aExplainQuery->trigger();
    EXPECT_TRUE(Editor->tsDiagram->TabVisible());
    EXPECT_TRUE(Editor->mmMessage->toPlainText().contains(QStringLiteral("PLAN")))
        << Editor->mmMessage->toPlainText().toStdString();
}

// A run with parameters: once their values are given, the run's statement is prepared for
// them in a worker behind the waiting frame; on a silent server its Cancel gives the window
// back within the cancel bound, and the run ends with the cancel said.
TEST_F(SilentServerLive, ARunsPrepareForItsParametersWaitsInAWorkerAndCancelEndsIt)
{
    // On the window's attachment: the run's grid attaches nothing of its own first.
    db.SharedConnection = true;
    delete Editor;
    OpenEditor();
    test::TSilenceAndCancel silence(Proxy, QStringLiteral("frmServerWorkWaiting"));
    Editor->OnEditParams = [&](TIFParameters* params, const QString&) {
        if (params->Count() > 0)
            params->GetItem(0)->SetValue(1);
        // The statement's parameters were read; the network goes silent before the run.
        silence.Begin();
        return true;
    };
    Run(QStringLiteral("select ID, V from T where ID = :A"));
    EXPECT_TRUE(test::pumpUntil(
        [&] { return (silence.Clicked() && !Editor->Executing()) || silence.Rescued(); }, 60000));
    const qint64 afterCancel = silence.End();
    ASSERT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
    EXPECT_LT(afterCancel, CancelBoundMs + 3000);
    EXPECT_FALSE(Editor->Executing());
    const QString said = Shown.join('|') + Editor->mmMessage->toPlainText();
    EXPECT_TRUE(said.contains(QStringLiteral("canceled by user"))) << said.toStdString();
}

} // namespace
} // namespace harlock
