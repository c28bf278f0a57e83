// The parse and batch threads with a fake window, and the file watcher.
#include "script/ScriptThreads.h"
#include "sqlparse/script/IBParser.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Drives the parse, batch, tree and file watching threads from the test thread, with a window that
// only collects what it is told. Events posted to the window are handled only while the test runs
// the event loop, in WaitFor or by hand, so a test can also play a GUI thread that does not
// answer. The window is declared before the threads that point to it, so it is destroyed after
// them.
class TFakeWindow : public QObject, public IScriptWindow {
public:
    QObject* EventTarget() override { return this; }
    TScriptNoticeQueue& Notices() override { return Queue; }
    void StatementError(TBaseStatement*, const Exception& error, bool& stop) override
    {
        // stop keeps the value the caller gave it, so this window does not end a run over an
        // error.
        Errors << error.Message();
    }
    bool event(QEvent* e) override
    {
        if (auto* p = TScriptProgressEvent::Taken(e)) {
            if (p->Code == TScriptProgressEvent::pcEnded)
                ++Ended[p->ThreadKind];
            return true;
        }
        return QObject::event(e);
    }
    TScriptNoticeQueue Queue;
    QStringList Errors;
    // Indexed by ThreadKind, which has to stay within 0 to 2; the end of the batch thread is
    // counted at 2.
    int Ended[3] = {0, 0, 0};
};

// Polls done and runs the calling thread's event loop in between, without which a condition that
// depends on a posted event would not come true. A condition that already holds returns at once,
// with no event handled.
bool WaitFor(const std::function<bool()>& done, int ms = 30000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(1);
    }
    return true;
}

QString Directives(int count)
{
    QString text;
    for (int i = 0; i < count; ++i)
        text += QStringLiteral("SET SQL DIALECT 3;\n");
    return text;
}

TEST(ScriptThreads, TheRunConsumesStatementsWhileTheyAreParsed)
{
    TFakeWindow window;
    TIBParserThread parse(&window);
    parse.StartParse(Directives(50000));
    TIBBatchThread batch(&window);
    TScriptRunRequest request;
    request.Parser = parse.Parser();
    ASSERT_TRUE(batch.Prepare(request));
    // Nothing waits for the parse here, so the batch can ask for statements the parser has not
    // reached.
    batch.start();
    ASSERT_TRUE(WaitFor([&] { return batch.isFinished(); }));
    EXPECT_TRUE(window.Errors.isEmpty()) << window.Errors.join(u'\n').toStdString();
    const std::vector<TScriptStatementNotice> notices = window.Queue.Take();
    ASSERT_EQ(notices.size(), 50000u);
    for (size_t i = 0; i < notices.size(); ++i)
        ASSERT_EQ(notices[i].Number, int64_t(i) + 1);
    EXPECT_TRUE(parse.ParseComplete());
    // The thread can be finished while its end event is still queued, so this wait delivers it.
    ASSERT_TRUE(WaitFor([&] { return window.Ended[2] == 1; }));
}

TEST(ScriptThreads, ARestartMidParseParsesTheNewText)
{
    TFakeWindow window;
    TIBParserThread parse(&window);
    parse.StartParse(Directives(200000));
    // Makes sure the first parse has published statements before the restart; a text of 200000
    // leaves it plenty still to do.
    ASSERT_TRUE(WaitFor([&] { return parse.Parser()->GetStatementCount() > 10; }));
    parse.StartParse(QStringLiteral("SELECT 1 FROM RDB$DATABASE;\nCOMMIT"));
    ASSERT_TRUE(WaitFor([&] { return parse.ParseComplete(); }));
    // The last statement has no terminator and is published at the end of the text.
    ASSERT_EQ(parse.Parser()->GetStatementCount(), 2);
    EXPECT_EQ(parse.Parser()->GetIFStatement(1)->Kind, skCommit);
}

TEST(ScriptThreads, AStopDuringABlockingHandOverDoesNotDeadlock)
{
    TFakeWindow window;
    TIBParser parser;
    parser.ClientDirectives = true;
    parser.ParseText(QStringLiteral("CREATE TABLE ;\nCREATE TABLE X (A INTEGER);"), nullptr);
    TIBBatchThread batch(&window);
    TScriptRunRequest request;
    request.Parser = &parser;
    ASSERT_TRUE(batch.Prepare(request));
    batch.start();
    // The error waits for the GUI thread, which does not answer: the stop ends the wait.
    QThread::msleep(200);
    // Cancel has to come before wait: this thread is the GUI thread, and blocking in wait alone
    // would leave the batch waiting for an answer that cannot come.
    batch.Cancel();
    EXPECT_TRUE(batch.wait(5000));
    QCoreApplication::processEvents();
}

TEST(ScriptThreads, TheWatcherReportsASameSizeEditButNotTheOwnSave)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("watched.sql"));
    auto write = [&](const QByteArray& text) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(text);
    };
    // The texts written in this test have 28 bytes each, so the size cannot give a change away.
    write("SELECT 1 FROM RDB$DATABASE;\n");
    TReadChangeThread watcher(path);
    QSignalSpy changed(&watcher, &TReadChangeThread::Changed);
    // The window's own save.
    QThread::msleep(20);
    write("SELECT 2 FROM RDB$DATABASE;\n");
    watcher.NoteOwnSave();
    EXPECT_FALSE(changed.wait(500));
    // Another program writes as many bytes.
    QThread::msleep(20);
    write("SELECT 3 FROM RDB$DATABASE;\n");
    EXPECT_TRUE(changed.wait(5000));
    // A save that replaces the file through a rename is seen too.
    changed.clear();
    const QString temp = dir.filePath(QStringLiteral("watched.tmp"));
    {
        QFile f(temp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("SELECT 4 FROM RDB$DATABASE;\n");
    }
    // QFile::rename does not replace an existing file, so the old one goes first.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QFile::rename(temp, path));
    EXPECT_TRUE(changed.wait(5000));
    watcher.Stop();
}

} // namespace

namespace {

class TTreeWindow : public TFakeWindow {
public:
    void AddTreeItems(const std::vector<TScriptTreeItem>& items) override
    {
        ++Batches;
        for (const TScriptTreeItem& item : items)
            Tree.Add(item);
    }
    TScriptTree Tree;
    int Batches = 0;
};

TEST(ScriptThreads, TheTreeGroupsStatementsByObjectInLocaleThenCaseOrder)
{
    TTreeWindow window;
    TIBParserThread parse(&window);
    QString text = QStringLiteral(
        "CREATE DOMAIN D1 AS INTEGER;\nCREATE TABLE \"b\" (X INTEGER);\nCREATE TABLE \"B\" (X INTEGER);\n"
        "CREATE TABLE \"a\" (X INTEGER);\nALTER TABLE \"a\" ADD Y INTEGER;\nCREATE TABLE \"c\" (X INTEGER);\n"
        "CREATE INDEX I1 ON a (X);\nCREATE VIEW V AS SELECT 1 FROM RDB$DATABASE;\n"
        "CREATE PROCEDURE P AS BEGIN END;\nCREATE TRIGGER TR FOR a AS BEGIN END;\n"
        "CREATE EXCEPTION E 'e';\nCREATE GENERATOR G;\nCREATE ROLE R;\nGRANT R TO U;\n"
        "INSERT INTO a VALUES (1);\nCOMMIT;\nSET TERM ^ ;\nSELECT 1 FROM RDB$DATABASE");
    // Each piece starts with the terminator of the statement before it. The text above holds 18
    // statements, so with these 600 the tree has to reach 618.
    for (int i = 0; i < 600; ++i)
        text += QStringLiteral("^\nINSERT INTO a VALUES (%1)").arg(i);
    parse.StartParse(text);
    TIBFillTreeThread tree(&window, &parse);
    tree.Restart();
    ASSERT_TRUE(WaitFor([&] { return tree.Finished() && window.Tree.StatementCount() == 618; }));
    EXPECT_GE(window.Batches, 2);
    QStringList groups;
    for (const TScriptTreeGroup& g : window.Tree.Groups())
        groups << QString::number(g.Index);
    EXPECT_EQ(groups.join(u',').toStdString(), "1,2,3,4,5,6,8,10,16,18,19,20,21");
    // Position 1 holds the group with Index 2. Table "a" has two statements there, its CREATE and
    // its ALTER; the INSERTs, the index and the trigger on a do not count towards it.
    const TScriptTreeGroup& tables = window.Tree.Groups().at(1);
    QStringList objects;
    for (const TScriptTreeObject& o : tables.Objects)
        objects << o.Caption + u':' + QString::number(o.Statements.size());
    // a, then B before b (case decides after the locale), then c.
    EXPECT_EQ(objects.join(u' ').toStdString(), "a:2 B:1 b:1 c:1");
    tree.Finish();
}

} // namespace
