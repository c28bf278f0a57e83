#include "sqleditor/window/ParserThread.h"

#include "sqlparse/script/BaseCompileSequence.h"
#include "sqlparse/script/ScriptDatabase.h"
#include "tests/support/Eventually.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using sqleditor::TParserThread;

void WaitDone(TParserThread* thread)
{
    ASSERT_TRUE(thread->wait(10000));
}

TEST(ParserThread, FindStatementAtTakesTheStatementAfterAGapAndTheLastAtTheEnd)
{
    //                      0         1         2         3
    //                      0123456789012345678901234567890123456
    const QString text = QStringLiteral("select 1 from a;\n\nselect 2 from b;\n  ");
    TParserThread thread(text);
    thread.Initialize();
    thread.start();
    WaitDone(&thread);
    struct Case {
        int offset;
        const char* statement; // nullptr: none
    };
    const Case cases[] = {
        {0, "select 1 from a"},  {5, "select 1 from a"},  {15, "select 1 from a"},
        {17, "select 2 from b"}, {18, "select 2 from b"}, {30, "select 2 from b"},
        {36, "select 2 from b"}, {100, "select 2 from b"},
    };
    for (const Case& c : cases) {
        TBaseStatement* s = thread.FindStatementAt(c.offset);
        ASSERT_NE(s, nullptr) << c.offset;
        EXPECT_TRUE(text.mid(int(s->StartPosition) - 1, int(s->EndPosition - s->StartPosition + 1))
                        .startsWith(QString::fromLatin1(c.statement)))
            << c.offset;
    }
    TParserThread empty{QString()};
    empty.Initialize();
    empty.start();
    WaitDone(&empty);
    EXPECT_EQ(empty.FindStatementAt(0), nullptr);
}

TEST(BackgroundParser, ParsesOnlyOneSecondAfterTheLastChange)
{
    TBackgroundParser parser;
    QString text = QStringLiteral("select 1 from rdb$database;");
    parser.GetText = [&] { return text; };
    int starts = 0;
    parser.OnParseStarted = [&] { ++starts; };
    // Every change starts the second's wait anew: the time left never falls across changes,
    // and no parse starts while they come.
    QTimer* timer = parser.Timer();
    EXPECT_TRUE(timer->isSingleShot());
    EXPECT_EQ(timer->interval(), TBackgroundParser::kDelayMs);
    QElapsedTimer sinceLastChange;
    for (int i = 0; i < 10; ++i) {
        text += QLatin1Char(' ');
        const int before = timer->remainingTime();
        sinceLastChange.start();
        parser.TextChanged();
        EXPECT_FALSE(parser.CanRunUnderCursor());
        ASSERT_TRUE(timer->isActive());
        EXPECT_GE(timer->remainingTime(), before);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(starts, 0);
    // The parse starts when the timer fires, a second after the last change (a coarse timer
    // may fire up to 5 % early); the bound is only against a hang.
    ASSERT_EVENTUALLY(starts == 1, 60000);
    EXPECT_GE(sinceLastChange.elapsed(), TBackgroundParser::kDelayMs - TBackgroundParser::kDelayMs / 20 - 1);
    EXPECT_TRUE(parser.CanRunUnderCursor());
    ASSERT_TRUE(parser.Thread()->wait(60000));
    EXPECT_NE(parser.FindStatementAt(0), nullptr);
    // A change disables "Execute under Cursor" until the next parse.
    parser.TextChanging();
    EXPECT_FALSE(parser.CanRunUnderCursor());
    EXPECT_EQ(parser.FindStatementAt(0), nullptr);
    parser.TextChanged();
    ASSERT_EVENTUALLY(starts == 2, 60000);
    EXPECT_TRUE(parser.CanRunUnderCursor());
}

TEST(BackgroundParser, ALookupWhileParsingFindsNothingAndAForgottenThreadFreesItself)
{
    QString text;
    for (int i = 0; i < 200000; ++i)
        text += QStringLiteral("select %1 from rdb$database;\n").arg(i);
    QPointer<TParserThread> thread;
    {
        TBackgroundParser parser;
        parser.StopWaitMs = 0; // never waited for: the window forgets it at once
        parser.GetText = [&] { return text; };
        parser.ThreadTimerTimer();
        thread = parser.Thread();
        ASSERT_TRUE(thread);
        if (thread->isRunning()) {
            EXPECT_EQ(parser.FindStatementAt(10), nullptr);
        }
    } // the window goes: the thread is told to stop and waited for or forgotten
    ASSERT_EVENTUALLY(thread.isNull(), 10000);
}

// A forgotten thread is freed once its run ends, by the main thread's loop as tests and
// windows run it (no deferred delete that waits for an outer loop), or at once when it ended.
TEST(ParserThread, AForgottenThreadIsFreedWhetherItRunsOrHasEnded)
{
    QPointer<TParserThread> ended(new TParserThread(QStringLiteral("select 1 from rdb$database;")));
    ended->Initialize();
    ended->start();
    ASSERT_TRUE(ended->wait(10000));
    ended->Forget();
    EXPECT_TRUE(ended.isNull());

    QString text;
    for (int i = 0; i < 20000; ++i)
        text += QStringLiteral("select %1 from rdb$database;\n").arg(i);
    QPointer<TParserThread> running(new TParserThread(text));
    running->Initialize();
    running->start();
    running->Forget();
    ASSERT_EVENTUALLY(running.isNull(), 10000);
}

// The window's database as the parser sees it; counts every read made off the main thread.
struct TWindowDatabase : TScriptDatabase {
    QString Alias() const override { return Read(QStringLiteral("EMPLOYEE")); }
    QString ConnectionString() const override { return Read(QStringLiteral("localhost:/db/emp.fdb")); }
    int32_t ConnectionType() const override { return Read(0); }
    bool Connected() const override { return Read(true); }
    int32_t SQLDialect() const override { return Read(Dialect); }
    bool IsFirebird3Capable() const override { return Read(Firebird3); }
    QString Login() const override { return Read(QStringLiteral("ANNA")); }
    bool StoresPassword() const override { return Read(true); }
    TScriptConnectionValues GetConnectionValues() const override
    {
        TScriptConnectionValues values;
        values.Login = QStringLiteral("ANNA");
        values.Password = QStringLiteral("secret");
        return Read(values);
    }
    void SetConnectionValues(const TScriptConnectionValues&) override { Read(0); }
    TScriptRepository* Repository() const override { return Read(nullptr); }

    template <class T> T Read(T value) const
    {
        if (QThread::currentThread() != QCoreApplication::instance()->thread())
            ++ForeignReads;
        return value;
    }
    int32_t Dialect = 3;
    bool Firebird3 = true;
    static inline std::atomic<int> ForeignReads{0};
};

// The thread parses with its own copy of the window's database: what the parser takes
// from it (the session's login for ALTER CURRENT USER) is there, and nothing of the
// window's database is read from the thread, even when it goes away mid-parse.
TEST(BackgroundParser, TheThreadParsesWithItsOwnCopyOfTheWindowsDatabase)
{
    struct Case {
        bool destroyedMidParse;
    };
    for (const Case c : {Case{false}, Case{true}}) {
        SCOPED_TRACE(testing::Message() << c.destroyedMidParse);
        TWindowDatabase::ForeignReads = 0;
        QString text;
        for (int i = 0; i < (c.destroyedMidParse ? 20000 : 1); ++i)
            text += QStringLiteral("select %1 from rdb$database;\n").arg(i);
        const int alterAt = int(text.size());
        text += QStringLiteral("alter current user set firstname 'A';\n");
        auto database = std::make_unique<TWindowDatabase>();
        TBackgroundParser parser;
        parser.GetText = [&] { return text; };
        parser.GetDatabase = [&] { return database.get(); };
        parser.ThreadTimerTimer();
        TParserThread* thread = parser.Thread();
        ASSERT_TRUE(thread);
        if (c.destroyedMidParse)
            database.reset();
        WaitDone(thread);
        TBaseStatement* alter = parser.FindStatementAt(alterAt + 2);
        ASSERT_NE(alter, nullptr);
        EXPECT_TRUE(alter->GetSQLText().startsWith(QStringLiteral("alter current user")));
        EXPECT_EQ(alter->GetArgumentText(), QStringLiteral("ANNA"));
        EXPECT_EQ(TWindowDatabase::ForeignReads, 0);
        // The copy keeps no password.
        ASSERT_NE(thread->PreparedDatabase(), nullptr);
        EXPECT_TRUE(thread->PreparedDatabase()->GetConnectionValues().Password.isEmpty());
        EXPECT_EQ(thread->PreparedDatabase()->Alias(), QStringLiteral("EMPLOYEE"));
    }
}

} // namespace
} // namespace harlock
