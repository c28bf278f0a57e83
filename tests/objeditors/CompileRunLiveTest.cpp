/*
 * Runs TIFCompileRun against a real Firebird server with no window open and checks what its
 * signals, its per-statement state and the database say afterwards. The fixture holds two
 * attachments to one scratch database: db lends its connection to the run, while admin creates the
 * database and reads T_RUN from outside, so it sees a row once that row is committed. A pass
 * builds a run with NewRun, attaches a TRunLog before Execute, ends the transaction and then
 * compares Committed. T_RUN is emptied after a pass because the passes of one test share the
 * database.
 */
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBScriptStatements.h"
#include "objeditors/IFCompileRun.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// What a run told its listeners, one line per signal.
struct TRunLog {
    QStringList Lines;
    // Gets an entry for each statementFinished signal, whatever the outcome, so value(1) is the
    // text of the second statement while the signals come in order.
    QStringList ErrorTexts;

    // The lambdas capture this and are connected without a context object, so they run at once in
    // the thread that emits. No event loop is needed to deliver them, but the log must be alive
    // for every signal.
    void Listen(TIFCompileRun& run)
    {
        QObject::connect(&run, &TIFCompileRun::started, [this] { Lines << "started"; });
        QObject::connect(&run, &TIFCompileRun::statementFinished,
                         [this](int64_t index, TIFCompileRun::TStatementOutcome outcome, const QString& text,
                                int32_t line, int32_t) {
                             static const char* const names[] = {"ok", "failed", "not run"};
                             QString entry = QString::number(index) + " " + names[outcome];
                             if (outcome == TIFCompileRun::soFailed)
                                 entry += " at line " + QString::number(line);
                             Lines << entry;
                             ErrorTexts << text;
                         });
        QObject::connect(&run, &TIFCompileRun::finished, [this](bool success, bool cancelled) {
            Lines << QStringLiteral("finished %1%2").arg(success ? "ok" : "failed", cancelled ? ", cancelled" : "");
        });
    }
};

// Scans the top-level widgets of the whole application, so a frame opened by anyone counts.
// Widgets belong to the GUI thread, so call it from there.
bool VisibleWindow()
{
    for (QWidget* top : QApplication::topLevelWidgets())
        if (top->isVisible())
            return true;
    return false;
}

class CompileRunLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        // GTEST_SKIP returns from SetUp and the test body is left out, but TearDown still runs,
        // with db null.
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "HARLOCK_TEST_FB_HOST/ISC_USER/ISC_PASSWORD not set: no Firebird server";
        const FbTestEnv& env = FbTestEnv::get();
        path = env.newDatabasePath("compilerun");
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        // The primary key makes a second insert of the same number fail, so rows left over from
        // one pass would break the next.
        ASSERT_TRUE(admin.exec("CREATE TABLE T_RUN (I INTEGER NOT NULL PRIMARY KEY)"));
        db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        db->SetHost(QString(env.host).toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(QString(env.user).toUtf8());
        db->SetPassword(QString(env.password).toUtf8());
        db->SetCharSet("UTF8");
        db->ClearModifications(false);
        ASSERT_TRUE(db->Connect());
    }
    void TearDown() override
    {
        // db is null when SetUp stopped early. Otherwise its attachment must be closed before the
        // drop, because Firebird refuses to drop a database that is still in use elsewhere.
        if (db) {
            db->Disconnect();
            db.reset();
            admin.drop();
        }
    }
    // Takes pairs of statement kind and SQL; the kind is narrowed to uint8_t, so it must lie
    // between 0 and 255. The run works on db's own connection, hence two runs made here share an
    // attachment.
    std::unique_ptr<TIFCompileRun> NewRun(const QList<QPair<int, QString>>& statements)
    {
        TIFCompileSequence sequence(nullptr);
        for (const auto& [kind, sql] : statements) {
            auto* statement = static_cast<TIFCompileStatement*>(sequence.Add());
            statement->Kind = uint8_t(kind);
            statement->SetSQLText(sql);
        }
        auto run = std::make_unique<TIFCompileRun>();
        run->SetDatabase(db.get());
        run->SetConnection(db->GetFIBDatabase());
        run->SetSequence(&sequence);
        return run;
    }
    // The rows of T_RUN as a second attachment sees them.
    QStringList Committed()
    {
        QList<QStringList> rows;
        // The order by makes the list comparable with a fixed one. EXPECT is used because ASSERT
        // cannot return from a function with a result; a failed query is reported and yields no
        // rows.
        EXPECT_TRUE(admin.query("select i from t_run order by 1", &rows)) << admin.error().toStdString();
        QStringList values;
        for (const QStringList& row : rows)
            values << row.value(0);
        return values;
    }

    QString path;
    IscTestDb admin;
    std::unique_ptr<TIFDatabase> db;
};

} // namespace

// A script whose second statement fails, run without any window: one signal per statement
// in order, the server's message and place on the failed one, and the caller's Commit or
// Rollback decides what a second attachment sees. Runs on a thread of their own (a wizard's
// worker) behave the same.
TEST_F(CompileRunLive, SignalsEachStatementAndEndsWithTheCallersChoice)
{
    const QString bad = QStringLiteral("INSERT INTO T_RUN (I)\nVALUES (2,, 3)");
    struct TCase {
        const char* Name;
        TIFCompileRun::TRunMode Mode;
        int Kind;
        QStringList Sqls;
        bool OnWorker;
        bool Commit;
        QStringList Signals;
        QStringList Left;
    };
    // The third statement is valid, so its outcome tells the modes apart: rmStopAtFailure leaves
    // it as "not run", rmTryAll reports it as "ok".
    const QStringList failing = {"INSERT INTO T_RUN (I) VALUES (1)", bad, "INSERT INTO T_RUN (I) VALUES (3)"};
    const QStringList passing = {"INSERT INTO T_RUN (I) VALUES (1)", "INSERT INTO T_RUN (I) VALUES (3);"};
    // Signals is the exact log and Left the rows seen after the end. The second case expects row 1
    // to survive: a failed statement does not undo the earlier ones, so a Commit after the failure
    // still keeps them.
    const QList<TCase> cases = {
        {"stop at the failure, rolled back", TIFCompileRun::rmStopAtFailure, 35, failing, false, false,
         {"started", "0 ok", "1 failed at line 1", "2 not run", "finished failed"}, {}},
        {"stop at the failure, committed anyway", TIFCompileRun::rmStopAtFailure, 35, failing, false, true,
         {"started", "0 ok", "1 failed at line 1", "2 not run", "finished failed"}, {"1"}},
        {"every statement tried, rolled back", TIFCompileRun::rmTryAll, 35, failing, false, false,
         {"started", "0 ok", "1 failed at line 1", "2 ok", "finished failed"}, {}},
        {"data rows in one worker call", TIFCompileRun::rmStopAtFailure, sInsertingData, failing, false, false,
         {"started", "0 ok", "1 failed at line 1", "2 not run", "finished failed"}, {}},
        {"on a thread of its own", TIFCompileRun::rmStopAtFailure, 35, failing, true, false,
         {"started", "0 ok", "1 failed at line 1", "2 not run", "finished failed"}, {}},
        {"all succeed, committed", TIFCompileRun::rmStopAtFailure, 35, passing, false, true,
         {"started", "0 ok", "1 ok", "finished ok"}, {"1", "3"}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        QList<QPair<int, QString>> statements;
        for (const QString& sql : c.Sqls)
            statements.append({c.Kind, sql});
        std::unique_ptr<TIFCompileRun> run = NewRun(statements);
        TRunLog log;
        log.Listen(*run);
        bool result = true;
        const auto execute = [&] { result = run->Execute(c.Mode); };
        if (c.OnWorker) {
            std::unique_ptr<QThread> worker(QThread::create(execute));
            worker->start();
            // wait returns once the thread has ended, or after 60 seconds. Reading the log and
            // result without a lock is possible because the worker has finished writing them by
            // then.
            ASSERT_TRUE(worker->wait(60000));
        } else {
            execute();
        }
        EXPECT_EQ(log.Lines, c.Signals);
        const bool fails = c.Sqls.contains(bad);
        EXPECT_EQ(result, !fails);
        if (fails) {
            // The server's message, as the signal, the state and the statement carry it.
            const QString text = log.ErrorTexts.value(1);
            EXPECT_TRUE(text.contains("Token unknown") && text.contains("line 2, column 11") &&
                        text.contains("\r\nSQL Code: -104\r\nIB Error Number: 3355"))
                << text.toStdString();
            EXPECT_EQ(run->State(1).ErrorText, text);
            EXPECT_EQ(run->Sequence()->GetStatement(1)->ErrorText, text);
            EXPECT_EQ(run->State(1).ErrorLine, 1);
            EXPECT_GE(run->State(1).ErrorColumn, 0);
            EXPECT_TRUE(run->State(1).Run && run->State(1).Failed);
            EXPECT_TRUE(run->Sequence()->GetStatement(0)->ErrorText.isEmpty());
            // What a stop left out is unticked: a later Execute leaves it out too.
            EXPECT_EQ(run->State(2).Ticked, c.Mode == TIFCompileRun::rmTryAll);
            EXPECT_EQ(run->State(2).Run, c.Mode == TIFCompileRun::rmTryAll);
        }
        // Firebird does not show one transaction's uncommitted changes to another, so a row here
        // would mean that the run had committed by itself.
        EXPECT_EQ(Committed(), QStringList()) << "nothing is seen before the end";
        if (c.Commit)
            EXPECT_TRUE(run->Commit());
        else
            run->Rollback();
        EXPECT_EQ(Committed(), c.Left);
        ASSERT_TRUE(admin.exec("DELETE FROM T_RUN"));
    }
}

// Cancel during a long EXECUTE BLOCK, from the run's own thread or another one, ends the
// run at once: the block fails with the server's cancel message, the rest is not run, the
// run reports the Cancel, nothing is committed when the run goes, and the attachment
// serves the next run.
TEST_F(CompileRunLive, CancelEndsALongStatementAndCommitsNothing)
{
    // The limit of 4000000000 does not fit a 32-bit INTEGER, hence the BIGINT counter. The inserts
    // around the block show that the finished one is not committed and that the later one is not
    // tried.
    const QList<QPair<int, QString>> statements = {
        {35, "INSERT INTO T_RUN (I) VALUES (1)"},
        {160, "EXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 4000000000) DO I = I + 1; END"},
        {35, "INSERT INTO T_RUN (I) VALUES (3)"}};
    for (const bool fromOtherThread : {false, true}) {
        SCOPED_TRACE(fromOtherThread ? "from another thread" : "from the run's thread");
        std::unique_ptr<TIFCompileRun> run = NewRun(statements);
        TRunLog log;
        log.Listen(*run);
        QElapsedTimer sinceCancel;
        std::atomic<bool> windowSeen{false};
        std::thread canceller;
        const auto cancel = [&] {
            // No waiting frame stands over the run (that thread may look at windows).
            if (!fromOtherThread && VisibleWindow())
                windowSeen = true;
            // Started just before Cancel, so the measured time covers the way from the request to
            // the return of Execute.
            sinceCancel.start();
            run->Cancel();
        };
        QObject::connect(run.get(), &TIFCompileRun::statementStarted, [&](int64_t index) {
            if (index != 1)
                return;
            // The timer needs an event loop in the run's thread, so that pass works only if
            // Execute handles events while it waits. The 400 ms give the block time to get going
            // on the server.
            if (fromOtherThread)
                canceller = std::thread([&] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(400));
                    cancel();
                });
            else
                QTimer::singleShot(400, cancel);
        });
        const bool result = run->Execute(TIFCompileRun::rmTryAll);
        // A std::thread that is still joinable must not be destroyed. The join also ends the other
        // thread's use of sinceCancel before it is read below.
        if (canceller.joinable())
            canceller.join();
        const qint64 took = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
        EXPECT_FALSE(result);
        ASSERT_GE(took, 0) << "the cancel never came";
        // The loop runs for minutes; a cancel that reached the server ends it at once.
        EXPECT_LT(took, 20000);
        std::printf("cancel took %lld ms\n", static_cast<long long>(took));
        EXPECT_FALSE(windowSeen);
        EXPECT_TRUE(run->WasCancelled());
        // The cancel message names no place, so the line is -1. Under rmTryAll a plain failure
        // would let statement 2 run; here it is the Cancel that stops it.
        EXPECT_EQ(log.Lines, QStringList({"started", "0 ok", "1 failed at line -1", "2 not run",
                                          "finished failed, cancelled"}));
        EXPECT_TRUE(log.ErrorTexts.value(1).contains("cancel", Qt::CaseInsensitive))
            << log.ErrorTexts.value(1).toStdString();
        EXPECT_FALSE(run->State(2).Ticked);
        // Destroying the run with neither Commit nor Rollback must leave nothing behind, so this
        // comes before the rows are read.
        run.reset();
        EXPECT_EQ(Committed(), QStringList());

        // The value 7 differs from 1 and 3, so a row left by the cancelled run would show up in
        // the comparison.
        std::unique_ptr<TIFCompileRun> next = NewRun({{35, "INSERT INTO T_RUN (I) VALUES (7)"}});
        EXPECT_TRUE(next->Execute(TIFCompileRun::rmStopAtFailure)) << next->State(0).ErrorText.toStdString();
        EXPECT_TRUE(next->Commit());
        EXPECT_EQ(Committed(), QStringList({"7"}));
        ASSERT_TRUE(admin.exec("DELETE FROM T_RUN"));
    }
}
