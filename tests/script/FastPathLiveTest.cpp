// The fast path against the per-statement path: the same script gives the same
// rows and the same messages.
#include "script/ScriptThreads.h"
#include "sqlparse/script/IBParser.h"
#include "tests/script/ScriptTestRun.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::test;

namespace {

// T1 spans the column types whose literals MixedScript varies. T2 has a text key, so the other
// tests can write a number as a quoted key and the same number plain in N.
const char* const Tables[] = {
    "CREATE TABLE T1 (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), AMOUNT NUMERIC(18,2), "
    "FLAG BOOLEAN, TS TIMESTAMP, D DOUBLE PRECISION, NOTE BLOB SUB_TYPE TEXT)",
    "CREATE TABLE T2 (K VARCHAR(10) NOT NULL PRIMARY KEY, N INTEGER)",
};

// Returns void because ASSERT_TRUE leaves the function it stands in with a plain return. A failure
// ends this helper and not the test that called it.
void CreateTables(TScratchDb& db)
{
    for (const char* sql : Tables)
        ASSERT_TRUE(db.Db.exec(QString::fromUtf8(sql))) << db.Db.error().toStdString();
}

QString MixedScript()
{
    QString s;
    // These rows vary what a literal can look like: a doubled quote, NULLs, non-ASCII text, a
    // fraction without its leading zero, a date without a time, columns in another order, no
    // column list, RETURNING, and a quoted number for a numeric column. 1.005, 99999.999 and 3.456
    // have more decimals than NUMERIC(18,2) holds, so both paths must also round alike.
    const char* const rows[] = {
        "INSERT INTO T1 (ID, NAME, AMOUNT, FLAG, TS, D) VALUES (1, 'plain', 1.005, TRUE, "
        "'2024-01-02 03:04:05.1234', 2)",
        "INSERT INTO T1 (ID, NAME, AMOUNT, FLAG, TS, D) VALUES (2, 'it''s', -7.5, FALSE, "
        "'2024-02-29 23:59:59.9999', -3)",
        "INSERT INTO T1 (ID, NAME, AMOUNT, FLAG, TS, D) VALUES (3, NULL, NULL, NULL, NULL, NULL)",
        "INSERT INTO T1 (ID, NAME, AMOUNT, FLAG, TS, D) VALUES (4, 'Zürich ünïcødé', .25, true, "
        "'1999-12-31', 1.5)",
        "INSERT INTO T1 (D, TS, FLAG, AMOUNT, NAME, ID) VALUES (0, '2000-01-01 00:00:00.5', "
        "FALSE, 99999.999, 'reversed', 5)",
        "INSERT INTO T2 (K, N) VALUES ('a', 1)",
        "INSERT INTO T2 VALUES ('b', -2)",
        "COMMIT",
        "INSERT INTO T1 (ID, NAME, NOTE) VALUES (6, 'blob', 'a text BLOB')",
        "INSERT INTO T1 (ID, NAME) VALUES (7, 'returning') RETURNING ID",
        "INSERT INTO T2 (K, N) VALUES ('c', 3)",
        "INSERT INTO T1 (ID, NAME, AMOUNT) VALUES (8, '12', '3.456')",
    };
    for (const char* row : rows)
        s += QString::fromUtf8(row) + QStringLiteral(";\n");
    // 600 rows of one shape, with keys that start at 100, clear of 1 to 8 above. The fraction is
    // padded to two digits: row 107 gets 107 / 7 = 15 and 107 % 100 = 7, so its amount is 15.07
    // and not 15.7.
    for (int i = 100; i < 700; ++i)
        s += QStringLiteral("INSERT INTO T1 (ID, NAME, AMOUNT) VALUES (%1, 'n%1', %2.%3);\n")
                 .arg(i)
                 .arg(i / 7)
                 .arg(i % 100, 2, 10, QLatin1Char('0'));
    s += QStringLiteral("COMMIT;\n");
    return s;
}

// Ordering by the primary keys makes two runs comparable whatever order the server stored the rows
// in.
QStringList AllRows(TScratchDb& db)
{
    return db.Rows(QStringLiteral("select id, name, amount, flag, ts, d, note from t1 order by id")) +
           db.Rows(QStringLiteral("select k, n from t2 order by k"));
}

TEST(FastPathLive, SameRowsWithThePathOnAndOff)
{
    HARLOCK_REQUIRE_FB_SERVER();
    // Indexed by the bool of the loop: [1] is the fast path, [0] the per-statement path.
    QStringList results[2];
    int64_t batched[2] = {0, 0};
    for (const bool fast : {true, false}) {
        // A new database for each pass, since both passes insert the same keys.
        TScratchDb db(QStringLiteral("fast_mixed"));
        ASSERT_TRUE(db.Ok);
        CreateTables(db);
        TScriptTestRun run(db.Path);
        run.Script.FastPath = fast;
        run.RunText(MixedScript());
        EXPECT_TRUE(run.Errors.isEmpty()) << run.Errors.join(u'\n').toStdString();
        results[fast] = AllRows(db);
        batched[fast] = run.Script.BatchedRows();
    }
    EXPECT_EQ(results[1], results[0]);
    // 8 hand-written and 600 generated rows in T1, 3 in T2. Without a fixed count, two equally
    // incomplete results would pass as equal.
    EXPECT_EQ(results[1].size(), 8 + 600 + 3);
    // More than 600, so the generated rows are not enough: at least one hand-written row has to go
    // through a batch too.
    EXPECT_GT(batched[1], 600);
    // Shows that the switch takes effect. Otherwise the comparison above could be the fast path
    // against itself.
    EXPECT_EQ(batched[0], 0);
}

// More shapes than are kept at once, each new one arriving while rows of the last are
// held: the rows are those of the per-statement path.
TEST(FastPathLive, ManyShapesGiveTheRowsOfThePerStatementPath)
{
    HARLOCK_REQUIRE_FB_SERVER();
    // One table per shape, so the script holds 11 different INSERT shapes.
    const int tables = 11;
    QString script;
    // In the second round each shape comes back after the ten others. The keys are 0 to 2, then 10
    // to 12: round 1, table 3, r = 2 gives (12, 's3-12'), and no key repeats within a table.
    for (int round = 0; round < 2; ++round)
        for (int t = 1; t <= tables; ++t)
            for (int r = 0; r < 3; ++r)
                script += QStringLiteral("INSERT INTO S%1 (ID, NAME) VALUES (%2, 's%1-%2');\n").arg(t).arg(round * 10 + r);
    script += QStringLiteral("COMMIT;\n");
    QStringList results[2];
    for (const bool fast : {true, false}) {
        TScratchDb db(QStringLiteral("fast_shapes"));
        ASSERT_TRUE(db.Ok);
        for (int t = 1; t <= tables; ++t)
            ASSERT_TRUE(db.Db.exec(QStringLiteral("CREATE TABLE S%1 (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20))").arg(t)));
        TScriptTestRun run(db.Path);
        run.Script.FastPath = fast;
        run.RunText(script);
        EXPECT_TRUE(run.Errors.isEmpty()) << run.Errors.join(u'\n').toStdString();
        for (int t = 1; t <= tables; ++t)
            results[fast] += db.Rows(QStringLiteral("select id, name from s%1 order by id").arg(t));
        // Equal rows alone would not show that anything was batched.
        if (fast) {
            EXPECT_GT(run.Script.BatchedRows(), 0);
        }
    }
    EXPECT_EQ(results[1], results[0]);
    EXPECT_EQ(results[0].size(), 11 * 6);
}

// Rows 1..count with a duplicate key at failing; the failure's number and
// message and the rows left are those of the per-statement path.
TEST(FastPathLive, AKeyViolationIsReportedAsItsOwnStatement)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const int count = 50200;
    const int failing = 50123;
    QString script;
    // The longest line, with two five-digit numbers, has 47 characters including its line break,
    // so the text grows without reallocation.
    script.reserve(count * 48);
    // One statement per line, so a statement's number is also its line. Statement 50123 takes key
    // '7', which row 7 already holds, but keeps its own N, so sum(n) would show if the wrong row
    // of the two were left.
    for (int i = 1; i <= count; ++i)
        script += QStringLiteral("INSERT INTO T2 (K, N) VALUES ('%1', %2);\n")
                      .arg(i == failing ? 7 : i)
                      .arg(i);
    script += QStringLiteral("COMMIT;\n");
    // Stopping ends the run at the bad row. Skipping must still carry on with the 77 rows behind
    // it.
    for (const bool skip : {false, true}) {
        QString outcome[2];
        for (const bool fast : {true, false}) {
            SCOPED_TRACE(std::string(skip ? "skipping" : "stopping") + (fast ? ", fast" : ", slow"));
            TScratchDb db(QStringLiteral("fast_violation"));
            ASSERT_TRUE(db.Ok);
            CreateTables(db);
            TScriptTestRun run(db.Path);
            run.Script.FastPath = fast;
            if (skip)
                run.Script.Options |= bsoSkipErroneous;
            run.RunText(script);
            ASSERT_EQ(run.Errors.size(), 1);
            // The line has to be that of the failing row itself, not of the start of the block it
            // was sent in.
            EXPECT_EQ(run.ErrorLines.value(0), failing);
            // Messages, both counters and the table's count and sum go into one string, so a
            // single comparison covers them and a mismatch prints the whole outcome.
            outcome[fast] = run.Errors.join(u'\n') + u'#' + QString::number(run.Executed) + u'#' +
                            QString::number(run.Failed) + u'#' +
                            db.Rows(QStringLiteral("select count(*), sum(n) from t2")).join(u'/');
        }
        EXPECT_EQ(outcome[1].toStdString(), outcome[0].toStdString());
    }
}

// The window as the batch thread sees it: errors and notices collected.
class TFakeWindow : public QObject, public IScriptWindow {
public:
    // The object belongs to the test's thread, so events posted to it wait until that thread calls
    // processEvents.
    QObject* EventTarget() override { return this; }
    TScriptNoticeQueue& Notices() override { return Queue; }
    // Leaves stop as it was passed in, so this window has no say in whether the run goes on.
    void StatementError(TBaseStatement*, const Exception& error, bool& stop) override
    {
        Errors << error.Message();
    }
    TScriptNoticeQueue Queue;
    QStringList Errors;
};

TEST(FastPathLive, CancelInsideABlockKeepsOnlyTheEarlierRows)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDb db(QStringLiteral("fast_cancel"));
    ASSERT_TRUE(db.Ok);
    CreateTables(db);
    // Row 700 keeps the server busy until the statement is cancelled.
    ASSERT_TRUE(db.Db.exec(QStringLiteral(
        "CREATE TRIGGER SLOW FOR T2 BEFORE INSERT AS DECLARE I BIGINT = 0; BEGIN "
        "IF (NEW.N = 700) THEN WHILE (I < 4000000000) DO I = I + 1; END")))
        << db.Db.error().toStdString();
    QString script;
    for (int i = 1; i <= 2000; ++i)
        script += QStringLiteral("INSERT INTO T2 (K, N) VALUES ('%1', %1);\n").arg(i);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("cancel.sql"));
    {
        // The inner scope closes the file, which flushes it, before the batch thread reads it.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(script.toUtf8());
    }
    TFakeWindow window;
    TIBBatchThread thread(&window);
    TScriptRunRequest request;
    request.Databases.push_back(ScratchSettings(db.Path, QStringLiteral("SCRATCH")));
    request.DatabaseAlias = QStringLiteral("SCRATCH");
    request.FileName = file;
    request.Options = bsoAutostart | bsoAutoConnect;
    ASSERT_TRUE(thread.Prepare(request));
    thread.start();
    QElapsedTimer timer;
    timer.start();
    // Two blocks of 256 rows went through; the third one holds row 700.
    while (thread.Script()->BatchedRows() < 512 && timer.elapsed() < 60000)
        QThread::msleep(5);
    // Gives the thread time to send the third block, so that Cancel meets a server busy with row
    // 700 and not a gap between two blocks.
    QThread::msleep(300);
    ASSERT_TRUE(thread.isRunning());
    thread.Cancel();
    // Waits in short steps and handles events in between, because what the batch thread posts to
    // the window is delivered on this thread. The call after the loop picks up what was posted
    // just before the end.
    while (!thread.wait(10))
        QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    EXPECT_LT(timer.elapsed(), 30000);
    // Rows 513 to 699 stand before the slow row in the same block, yet none of them may count.
    EXPECT_EQ(thread.Script()->BatchedRows(), 512);
    // A run from a file ends at the cancelled statement without a message.
    EXPECT_TRUE(window.Errors.isEmpty()) << window.Errors.join(u'\n').toStdString();
    // Keys are unique and N starts at 1, so a count and a maximum of 512 together mean rows 1 to
    // 512 without a gap.
    EXPECT_EQ(db.Rows(QStringLiteral("select count(*), max(n) from t2")).join(u'/'),
              QStringLiteral("512|512"));
}

TEST(FastPathLive, CancelStopsALongBlockOnTheServerAndTheEditorRunSaysSo)
{
    HARLOCK_REQUIRE_FB_SERVER();
    TScratchDb db(QStringLiteral("fast_cancel_block"));
    ASSERT_TRUE(db.Ok);
    TIBParser parser;
    parser.ClientDirectives = true;
    // With ^ as terminator, the semicolons inside the block do not split it into several
    // statements.
    parser.ParseText(QStringLiteral(
                         "SET TERM ^ ;\nEXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN "
                         "WHILE (I < 40000000000) DO I = I + 1; END^\nSET TERM ; ^\n"
                         "CREATE TABLE AFTER_CANCEL (X INTEGER);\n"),
                     nullptr);
    TFakeWindow window;
    TIBBatchThread thread(&window);
    TScriptRunRequest request;
    request.Databases.push_back(ScratchSettings(db.Path, QStringLiteral("SCRATCH")));
    request.DatabaseAlias = QStringLiteral("SCRATCH");
    // Passed by pointer, so the parser has to outlive the thread. It is declared first and
    // therefore destroyed last.
    request.Parser = &parser;
    // Skipping errors is on, so the cancel has to end the run by itself: were it treated as an
    // ordinary failed statement, the CREATE TABLE would follow.
    request.Options = bsoAutostart | bsoAutoConnect | bsoSkipErroneous;
    ASSERT_TRUE(thread.Prepare(request));
    thread.start();
    QThread::msleep(500);
    ASSERT_TRUE(thread.isRunning());
    thread.Cancel();
    // A guard against a hang, not a speed goal.
    QElapsedTimer timer;
    timer.start();
    while (!thread.wait(10) && timer.elapsed() < 20000)
        QCoreApplication::processEvents();
    // Checked before Errors is read, since the loop above can also end by its time limit with the
    // thread still at work.
    ASSERT_TRUE(thread.isFinished());
    QCoreApplication::processEvents();
    // Comparing the whole list also rules out a second message about the interrupted statement.
    EXPECT_EQ(window.Errors, QStringList{QStringLiteral("The execution has been terminated.")});
    EXPECT_EQ(db.Rows(QStringLiteral("select count(*) from rdb$relations where rdb$relation_name "
                                     "= 'AFTER_CANCEL'")),
              QStringList{QStringLiteral("0")});
}

} // namespace
