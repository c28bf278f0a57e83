// Script runs: one pass, parsed ranges, and a runner fed by a parser thread.
#include "tests/sqlparse/script/QtPrint.h"
#include "sqlparse/script/BaseScript.h"
#include "sqlparse/script/IBParser.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <utility>
#include <vector>

using namespace harlock;

namespace {

// Runs scripts through a script class that records the text of executed statements instead of
// sending them to a server. Run parses and executes a device in one pass, while RunParsed walks
// the statements of a parser assigned to the script beforehand. Two thread classes share one
// TIBParser, so a runner can consume statements that the parser is still publishing, and a stop
// has to end both sides. The remaining tests drive SynchronizedError, whose callback needs the
// main thread to handle events, so they control when that thread does so.
class TTestScript : public TBaseScript {
public:
    std::unique_ptr<TBaseParser> CreateParser() override
    {
        auto parser = std::make_unique<TIBParser>();
        // With client directives on, the parser accepts client-side commands such as SET TERM,
        // which it otherwise reports as unknown.
        parser->ClientDirectives = true;
        return parser;
    }
    void ExecuteStatement(int64_t, int64_t) override
    {
        const QString text = CurrentStatement()->GetSQLText();
        // A text holding FAIL stands for a server error. The throw comes before the append, so a
        // failed statement is missing from Executed while a successful one is present.
        if (text.contains(QLatin1String("FAIL")))
            throw Exception(QStringLiteral("failed: ") + text);
        Executed << text;
    }
    TScriptDatabase* ConnectDatabase(TBaseStatement*, bool& created) override
    {
        // Reports that no connection was made, so the runs here need no database.
        created = false;
        return nullptr;
    }
    // Records only that the run reached its closing call, which happens after a failed statement
    // too; the error flag is not kept.
    void EndConnection(bool error) override { Ended = true; }
    // Only skCreateDatabase answers true; skConnect gets false here.
    bool IsConnectStatement(int32_t kind) override { return kind == skCreateDatabase; }

    QStringList Executed;
    bool Ended = false;
};

// The buffer lives only for this call. Statement texts may be read back from the device, so a test
// has to collect them during the run, as Executed does.
void RunText(TTestScript& script, const QString& text)
{
    QBuffer buffer;
    buffer.setData(text.toUtf8());
    buffer.open(QIODevice::ReadOnly);
    script.Run(&buffer, nullptr);
}

TEST(BaseScript, OnePassRunAndErrors)
{
    const QString text = QStringLiteral("SELECT 1 FROM T;\nINSERT INTO T VALUES (1);\nSELECT FAIL "
                                        "FROM T;");
    TTestScript script;
    // Lets the run go on after a failure that OnError has received.
    script.Options |= bsoSkipErroneous;
    QStringList errors;
    int after = 0;
    script.OnError = [&](TBaseScript*, TBaseStatement* s, bool&, const Exception& e) {
        errors << e.Message();
    };
    script.OnAfterExecute = [&](TBaseScript*, TBaseStatement*, bool, TScriptDatabase*) { ++after; };
    // With a handler set, the exception from ExecuteStatement ends up in OnError and does not
    // leave Run.
    EXPECT_NO_THROW(RunText(script, text));
    EXPECT_EQ(script.Executed, (QStringList{"SELECT 1 FROM T", "INSERT INTO T VALUES (1)"}));
    EXPECT_EQ(errors, QStringList{"failed: SELECT FAIL FROM T"});
    // The hook also fires for the failed statement: two successes and one failure make three.
    EXPECT_EQ(after, 3);
    EXPECT_TRUE(script.ErrorOccurred());
    EXPECT_TRUE(script.Ended);

    // Without a handler the failure leaves the run.
    TTestScript raw;
    EXPECT_THROW(RunText(raw, text), Exception);

    // Without bsoSkipErroneous the first failure stops the run.
    TTestScript stopping;
    stopping.OnError = [](TBaseScript*, TBaseStatement*, bool&, const Exception&) {};
    // The handler keeps the exception inside Run, but the run ends at the first statement, so
    // SELECT 2 is not recorded either.
    RunText(stopping, QStringLiteral("SELECT FAIL FROM T; SELECT 2 FROM T;"));
    EXPECT_TRUE(stopping.Executed.isEmpty());
}

TEST(BaseScript, SkipUnknown)
{
    TTestScript script;
    script.Options |= bsoSkipUnknown;
    // One counter is shared by the three hooks, so a zero proves that none of them fired for the
    // skipped statement.
    int events = 0;
    script.OnError = [&](TBaseScript*, TBaseStatement*, bool&, const Exception&) { ++events; };
    script.OnAfterExecute = [&](TBaseScript*, TBaseStatement*, bool, TScriptDatabase*) {
        ++events;
    };
    script.OnBeforeExecute = [&](TBaseScript*, TBaseStatement*, bool&, TScriptDatabase*) {
        ++events;
    };
    RunText(script, QStringLiteral("FROB THE WIDGET;"));
    EXPECT_EQ(events, 0);
    EXPECT_TRUE(script.Executed.isEmpty());

    TTestScript plain;
    RunText(plain, QStringLiteral("FROB THE WIDGET;"));
    // Without bsoSkipUnknown a statement the parser can't classify is still handed to
    // ExecuteStatement, with its text unchanged.
    EXPECT_EQ(plain.Executed, QStringList{"FROB THE WIDGET"});
}

TEST(BaseScript, PartialRunsOfAParsedScript)
{
    TIBParser parser;
    const QString text = QStringLiteral("SELECT 1 FROM A;\nSELECT 2 FROM B;\nSELECT 3 FROM C;\n"
                                        "SELECT 4 FROM D;");
    parser.ParseText(text, nullptr);
    ASSERT_EQ(parser.GetStatementCount(), 4);
    const int64_t third = parser.GetStatement(2)->StartPosition;

    TTestScript one;
    one.Parser = &parser;
    // rmOne takes the statement that contains the position; five characters past its start is
    // still inside SELECT 3 FROM C.
    one.RunParsed(third + 5, 0, TBaseScript::rmOne, nullptr);
    EXPECT_EQ(one.Executed, QStringList{"SELECT 3 FROM C"});

    TTestScript range;
    range.Parser = &parser;
    const int64_t second = parser.GetStatement(1)->StartPosition;
    // The second argument is a length, not an end position. From the start of the second statement
    // to the end of the third it covers both, and the fourth stays out.
    range.RunParsed(second, parser.GetStatement(2)->EndPosition - second, TBaseScript::rmRange,
                    nullptr);
    EXPECT_EQ(range.Executed, (QStringList{"SELECT 2 FROM B", "SELECT 3 FROM C"}));

    TTestScript all;
    all.Parser = &parser;
    all.RunParsed(0, 0, TBaseScript::rmAll, nullptr);
    EXPECT_EQ(all.Executed.size(), 4);

    TTestScript beyond;
    beyond.Parser = &parser;
    // A position behind the end of the text selects nothing; it does not fall back to the last
    // statement.
    beyond.RunParsed(text.size() + 10, 0, TBaseScript::rmOne, nullptr);
    EXPECT_TRUE(beyond.Executed.isEmpty());
}

// Parses Text on its own thread. Passing itself to ParseText is what lets a Stop on this thread
// end the parse early.
class TParseThread : public TBaseParserThread {
public:
    std::unique_ptr<TScriptRepository> CreateRepository() override { return nullptr; }
    int32_t GetThreadKind() const override { return 1; }
    void Execute() override
    {
        TBaseParserThread::Execute();
        Parser->ParseText(Text, this);
    }
    // Not owned: it must be set before start and outlive the thread. The same holds for Script in
    // TBatchThread.
    TIBParser* Parser = nullptr;
    QString Text;
};

// Runs an already assigned script on its own thread. RunParsed gets this thread and starts while
// the parser may still be adding statements, so it has to follow the parse to its end.
class TBatchThread : public TBaseParserThread {
public:
    std::unique_ptr<TScriptRepository> CreateRepository() override { return nullptr; }
    int32_t GetThreadKind() const override { return 2; }
    void Execute() override
    {
        TBaseParserThread::Execute();
        Script->RunParsed(0, 0, TBaseScript::rmAll, this);
    }
    TTestScript* Script = nullptr;
};

// The runner must notice that a stopped parse will publish nothing more. If it waited for a
// complete parse, batch would never end, and the bounded wait turns that into a failure.
TEST(BaseScript, RunnerFinishesAfterTheParserThreadStops)
{
    QString text;
    for (int i = 0; i < 2000; ++i)
        text += QStringLiteral("INSERT INTO T VALUES (%1);\n").arg(i);
    TIBParser parser;
    // Atomic because the handler counts in the parser thread while this thread polls the value.
    std::atomic<int> published{0};
    TParseThread parse;
    parse.Parser = &parser;
    parse.Text = text;
    parser.OnStatement = [&](TBaseParser*, TBaseStatement*, bool&) {
        // The stop comes from inside the handler, in the parser thread. The checks below compare
        // with the final count, not with 50, so they allow for statements published after the
        // request.
        if (++published == 50)
            parse.Stop();
        // Slows the parse so that the runner catches up with it: 50 statements take at least 10
        // ms.
        QThread::usleep(200);
    };
    parse.start();
    QElapsedTimer timer;
    timer.start();
    // Starts the runner in the middle of the parse, once one statement is out, and gives up after
    // five seconds.
    while (published == 0 && timer.elapsed() < 5000)
        QThread::msleep(1);

    TTestScript script;
    script.Parser = &parser;
    TBatchThread batch;
    batch.Script = &script;
    batch.start();
    ASSERT_TRUE(parse.wait(10000));
    // Nobody stops the batch thread; it has to end by itself once the parser thread is done.
    ASSERT_TRUE(batch.wait(10000));
    EXPECT_FALSE(parser.Complete());
    EXPECT_EQ(parser.GetStatementCount(), published.load());
    EXPECT_EQ(script.Executed.size(), published.load());
    // value returns an empty string for a missing index, so a short list fails this check instead
    // of reading out of bounds.
    EXPECT_EQ(script.Executed.value(49), QStringLiteral("INSERT INTO T VALUES (49)"));
}

TEST(BaseScript, PublishedStatementsKeepTheirTextAfterAStop)
{
    TIBParser parser;
    TParseThread parse;
    parse.Parser = &parser;
    parse.Text = QStringLiteral("INSERT INTO T VALUES (0);\nINSERT INTO T VALUES (1);\n"
                                "INSERT INTO T VALUES (2);\nINSERT INTO T VALUES (3);\n");
    // The handler runs in the parser thread as each statement is published, so a stop at the
    // second one keeps the third from being added. Both published texts must still be readable
    // afterwards.
    parser.OnStatement = [&](TBaseParser* sender, TBaseStatement*, bool&) {
        if (sender->GetStatementCount() == 2)
            parse.Stop();
    };
    parse.start();
    ASSERT_TRUE(parse.wait(10000));
    ASSERT_EQ(parser.GetStatementCount(), 2);
    EXPECT_FALSE(parser.Complete());
    EXPECT_EQ(parser.GetStatement(0)->GetSQLText(), QStringLiteral("INSERT INTO T VALUES (0)"));
    EXPECT_EQ(parser.GetStatement(1)->GetSQLText(), QStringLiteral("INSERT INTO T VALUES (1)"));
}

// Other threads see a statement only once its parse has ended: the handler of each one
// finds exactly the statements up to it published, the one after it not yet.
TEST(BaseScript, AStatementIsPublishedWhenItsParseEnds)
{
    TIBParser parser;
    TParseThread parse;
    parse.Parser = &parser;
    parse.Text = QStringLiteral("CREATE TABLE T (A INTEGER);\nINSERT INTO T VALUES (1);\n"
                                "COMMIT;\nSELECT A FROM T;\nDELETE FROM T;\n");
    std::vector<std::pair<int64_t, int64_t>> seen; // index, published count
    parser.OnStatement = [&](TBaseParser* sender, TBaseStatement* statement, bool&) {
        // A null statement is recorded as -1, which fails the index check below instead of
        // crashing the parser thread.
        seen.emplace_back(statement ? statement->Index() : -1, sender->PublishedStatementCount());
    };
    // Announces the parse before its thread starts, so a reader sees zero published statements in
    // the gap until ParseText begins.
    parser.MarkParsePending();
    EXPECT_EQ(parser.PublishedStatementCount(), 0);
    parse.start();
    ASSERT_TRUE(parse.wait(10000));
    ASSERT_TRUE(parser.Complete());
    ASSERT_EQ(parser.GetStatementCount(), 5);
    ASSERT_EQ(seen.size(), 5u);
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].first, int64_t(i));
        // Index 0 has to see a count of 1: a statement is already published when its own handler
        // runs.
        EXPECT_EQ(seen[i].second, int64_t(i) + 1);
    }
    EXPECT_EQ(parser.PublishedStatementCount(), 5);
    // A new parse announced publishes nothing of the old one.
    parser.MarkParsePending();
    EXPECT_EQ(parser.PublishedStatementCount(), 0);
}

TEST(BaseScript, EmptyTextParsesComplete)
{
    TIBParser parser;
    parser.ParseText(QString(), nullptr);
    EXPECT_EQ(parser.GetStatementCount(), 0);
    EXPECT_TRUE(parser.Complete());
    TTestScript script;
    script.Parser = &parser;
    // An empty text still counts as a completed parse, so the run returns at once with nothing to
    // do.
    script.RunParsed(0, 0, TBaseScript::rmAll, nullptr);
    EXPECT_TRUE(script.Executed.isEmpty());
}

} // namespace

namespace {

// Makes one SynchronizedError call and keeps its outcome. The callback clears stop, so Answer
// turns false when it has run; in the tests where it never runs, Answer stays true.
class TErrorThread : public TBaseParserThread {
public:
    explicit TErrorThread(bool report = false) : FReport(report) {}
    std::unique_ptr<TScriptRepository> CreateRepository() override { return nullptr; }
    void Execute() override
    {
        Answer = SynchronizedError(
            [this](bool& stop) {
                RanInMain = QThread::currentThread() == QCoreApplication::instance()->thread();
                stop = false;
            },
            true, FReport);
    }
    std::atomic<bool> RanInMain{false};
    // Starts as true so that the false expected after a handled call must come from
    // SynchronizedError; RanInMain starts as false for the same reason.
    std::atomic<bool> Answer{true};

private:
    bool FReport;
};

TEST(BaseParserThread, ErrorHandlerRunsInTheMainThread)
{
    TErrorThread thread;
    thread.start();
    QElapsedTimer timer;
    timer.start();
    // The main thread has to handle events here. A plain wait would block the very thread the
    // callback needs.
    while (!thread.isFinished() && timer.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    ASSERT_TRUE(thread.wait(1000));
    EXPECT_TRUE(thread.RanInMain);
    EXPECT_FALSE(thread.Answer);

    // A stop request ends the wait when the main thread never gets to the call.
    TErrorThread stopped;
    stopped.start();
    // Gives the thread time to reach its call. No events are handled meanwhile, so the callback
    // can't run before the stop.
    QThread::msleep(50);
    stopped.Stop();
    ASSERT_TRUE(stopped.wait(5000));
    EXPECT_TRUE(stopped.Answer);
    EXPECT_FALSE(stopped.RanInMain);
    // Handles whatever is still queued for the main thread while the thread object exists.
    QCoreApplication::processEvents();
}

// A report waits out a stop for the main thread, however late it gets to the call; only an
// owner that waits for the thread's end gives it up.
TEST(BaseParserThread, AReportOutlastsAStopUntilTheOwnerWaitsForTheEnd)
{
    for (const bool ownerWaits : {false, true}) {
        SCOPED_TRACE(ownerWaits ? "owner waits" : "stop alone");
        TErrorThread thread(true);
        // Stopped before it starts, so the stop is already set when the report is made; the report
        // must wait all the same.
        thread.Stop();
        thread.start();
        // No event is handled until the thread has seen its stop while its call waits.
        QElapsedTimer bound;
        bound.start();
        // Sleeps instead of handling events, because an event loop here could run the callback
        // before the thread has seen its stop.
        while (!thread.StopSeenInCall() && bound.elapsed() < 60000)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_TRUE(thread.StopSeenInCall());
        if (ownerWaits) {
            // Gives up the waiting call first. Otherwise wait would block the main thread while
            // the report waits for that same thread.
            thread.AbandonCalls();
            ASSERT_TRUE(thread.wait(60000));
            EXPECT_TRUE(thread.Answer);
            EXPECT_FALSE(thread.RanInMain);
        } else {
            while (!thread.isFinished() && bound.elapsed() < 60000)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
            ASSERT_TRUE(thread.wait(60000));
            EXPECT_TRUE(thread.RanInMain);
            EXPECT_FALSE(thread.Answer);
        }
        QCoreApplication::processEvents();
    }
}

} // namespace

namespace {

TEST(BaseScript, ClientLibraryIsCheckedWhenItsStatementRuns)
{
    TTestScript script;
    script.Options |= bsoSkipErroneous;
    QStringList errors;
    script.OnError = [&](TBaseScript*, TBaseStatement*, bool&, const Exception& e) {
        errors << e.Message();
    };
    // The CONNECT parses without an error and fails only when it runs, because its library is
    // missing. With bsoSkipErroneous the SELECT still follows.
    RunText(script, QStringLiteral("CONNECT 'srv:db' CLIENT '/nonexistent/libfb.so';\n"
                                   "SELECT 1 FROM T;"));
    EXPECT_EQ(script.Executed, QStringList{"SELECT 1 FROM T"});
    ASSERT_EQ(errors.size(), 1);
    EXPECT_TRUE(errors[0].contains(QStringLiteral("/nonexistent/libfb.so")))
        << errors[0].toStdString();
}

} // namespace
