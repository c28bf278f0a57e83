#include "tests/servers/LiveServersSupport.h"

#include "ibmodel/IBTables.h"
#include "metamodel/core/MetaRepository.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibSQLMonitor.h"

#include <atomic>
#include <thread>
#include <vector>

using namespace harlock;
using namespace harlock::test;

namespace {

const char* const kSchema[] = {
    "CREATE TABLE ORDERS (ID INTEGER NOT NULL, TOTAL NUMERIC(10,2),"
    " CONSTRAINT PK_ORDERS PRIMARY KEY (ID))",
    "CREATE VIEW V_ORDERS (ID) AS SELECT ID FROM ORDERS",
    "CREATE GENERATOR GEN_ORDERS",
};

// Counts the statements the data-access layer prepares and runs.
class StatementCounter : public TFIBSQLMonitorHook {
public:
    static inline std::atomic<int> statements{0};
    void SQLExecute(TFIBQuery&) override { ++statements; }
    void SQLPrepare(TFIBQuery&) override { ++statements; }
    bool IsFlagWanted(int) const override { return false; }
};

class EditorLinks : public LiveServersTest {
protected:
    EditorLinks() : LiveServersTest("servers_links", kSchema) {}
    void LoadNames()
    {
        for (int32_t i = 0; i < Server.GetNodeKindCountOf(&Db()); ++i) {
            const int32_t group = TBaseServer::ObjectKindGroup(Server.GetNodeKindOf(&Db(), i));
            if (TMetaItemsCollection* collection = Server.GetCollection(group, &Db(), false))
                if (auto* refreshable = qobject_cast<TRefreshableMetaCollection*>(collection))
                    refreshable->CheckRefreshNamesNow();
        }
    }
};

// A server kind with a word as its statement terminator.
class TWordTerminatorServer : public TIFServer {
public:
    void GetStatementTerminator(QString& text) const override { text = Terminator; }
    QString Terminator = QStringLiteral("GO");
};

} // namespace

TEST_F(EditorLinks, ObjectsAreLinksConstraintsAndDisconnectedDatabasesAreNot)
{
    LoadNames();
    SetMonitorHookFactory([] { return std::make_unique<StatementCounter>(); });
    ResetMonitorHook();
    struct TRestoreHook {
        ~TRestoreHook()
        {
            SetMonitorHookFactory({});
            ResetMonitorHook();
        }
    } restore;
    StatementCounter::statements = 0;
    struct Case {
        const char* word;
        bool link;
    };
    const Case cases[] = {
        {"ORDERS", true}, {"V_ORDERS", true},   {"GEN_ORDERS", true},
        {"PK_ORDERS", false}, {"NO_SUCH", false}, {"RDB$RELATIONS", false},
    };
    for (int round = 0; round < 2; ++round)
        for (const Case& c : cases)
            EXPECT_EQ(Server.IsLinkTarget(&Db(), QString::fromUtf8(c.word)), c.link) << c.word;
    EXPECT_EQ(StatementCounter::statements.load(), 0);

    // An object made later is found once a refresh dropped the cached answers.
    Exec(QStringLiteral("CREATE TABLE LATER (ID INTEGER)"));
    EXPECT_FALSE(Server.IsLinkTarget(&Db(), QStringLiteral("LATER")));
    TMetaItemsCollection* tables = Server.GetCollection(1, &Db(), false);
    ASSERT_NE(tables, nullptr);
    qobject_cast<TRefreshableMetaCollection*>(tables)->RefreshNames();
    EXPECT_FALSE(Server.IsLinkTarget(&Db(), QStringLiteral("LATER")));
    Server.CollectionRefreshed(tables, true);
    EXPECT_TRUE(Server.IsLinkTarget(&Db(), QStringLiteral("LATER")));

    // A disconnected database never links; the answer stays cached.
    Db().Disconnect();
    Server.CollectionRefreshed(tables, true);
    EXPECT_FALSE(Server.IsLinkTarget(&Db(), QStringLiteral("ORDERS")));
    EXPECT_FALSE(Server.IsLinkTarget(nullptr, QStringLiteral("ORDERS")));
}

TEST_F(EditorLinks, ParserThreadsAskAtOnce)
{
    LoadNames();
    std::atomic<int> wrong{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int i = 0; i < 200; ++i) {
                const bool link = Server.IsLinkTarget(&Db(), QStringLiteral("ORDERS"));
                const bool other =
                    Server.IsLinkTarget(&Db(), QStringLiteral("WORD_%1").arg((i + t) % 17));
                if (!link || other)
                    ++wrong;
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(EditorLinks, AnalyzerWordsAndCounts)
{
    LoadNames();
    TMetaItemsCollection* tables = Server.GetCollection(1, &Db(), false);
    ASSERT_NE(tables, nullptr);
    QStringList words;
    Server.FillAnalyzerWords(words, tables, &Db());
    EXPECT_TRUE(words.contains(QStringLiteral("ORDERS")));
    EXPECT_FALSE(words.contains(QStringLiteral("RDB$RELATIONS")));
    const QString className = QString::fromLatin1(tables->metaObject()->className());
    EXPECT_EQ(Server.RememberedCollectionCount(className, &Db()), tables->Count());
    EXPECT_EQ(Server.RememberedCollectionCount(className, nullptr), -1);
}

TEST_F(EditorLinks, CompletionListsOfTheCurrentDatabase)
{
    LoadNames();
    TIFRepository repository;
    repository.KeyWords() = QStringList{QStringLiteral("SELECT"), QStringLiteral("ALTER")};
    EditorDatabaseHook() = [this]() -> TMetaDatabase* { return &Db(); };
    EditorRepositoryHook() = [&]() -> TMetaRepository* { return &repository; };
    struct TRestore {
        ~TRestore()
        {
            EditorDatabaseHook() = {};
            EditorRepositoryHook() = {};
        }
    } restore;
    QStringList plain{QStringLiteral("old")}, images;
    Server.FillObjectCompletion(nullptr, 2, &plain, &images, true);
    EXPECT_TRUE(plain.contains(QStringLiteral("ORDERS")));
    EXPECT_FALSE(plain.contains(QStringLiteral("old")));
    ASSERT_EQ(plain.size(), images.size());
    EXPECT_EQ(images[plain.indexOf(QStringLiteral("ORDERS"))],
              GetCompletionImagePrefix(2) + QStringLiteral("ORDERS"));
    EXPECT_TRUE(std::is_sorted(plain.begin(), plain.end()));
    // Keywords come in repository order.
    Server.FillObjectCompletion(nullptr, 200, &plain, nullptr, true);
    EXPECT_EQ(plain, (QStringList{QStringLiteral("SELECT"), QStringLiteral("ALTER")}));

    QStringList list, imageList;
    Server.FillCompletionList({{QStringLiteral("A"), 0}, {QStringLiteral("B"), 124}}, &list,
                              &imageList);
    Server.FillKeywordCompletion({QStringLiteral("T")}, &list, &imageList);
    EXPECT_EQ(list, (QStringList{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("T")}));
    EXPECT_EQ(imageList, (QStringList{QStringLiteral("\\i128\\t\\A"), QStringLiteral("\\i124\\t\\B"),
                                      QStringLiteral("\\i313\\t\\T")}));
}

TEST(EditorTexts, SkipLeadingComments)
{
    TIFServer server;
    struct Case {
        QStringList lines;
        int32_t start;
        int32_t expected;
    };
    const Case cases[] = {
        {{"select 1"}, 0, 0},
        {{"", "  ", "select 1", ""}, 0, 2},
        {{"-- one", "  -- two", "select 1", ""}, 0, 2},
        {{"/* a", "b */", "", "-- c", "select", ""}, 0, 4},
        {{"/* never closed", "x", "y"}, 0, 2},
        {{"", "/* a */", "select", "z"}, 0, 2},
        {{"select", "", "-- c", "x"}, 1, 3},
        {{"", ""}, 1, 1},
        {{"", "", "last"}, 0, 2},
    };
    for (const Case& c : cases)
        EXPECT_EQ(server.SkipLeadingComments(c.lines, c.start), c.expected)
            << c.lines.join(QLatin1Char('|')).toStdString();
}

TEST(EditorTexts, AppendTerminator)
{
    TWordTerminatorServer server;
    struct Case {
        const char* terminator;
        const char* text;
        const char* expected;
    };
    const Case cases[] = {
        {";", "select 1", "select 1;"},
        {";", "select 1;  \r\n ", "select 1;"},
        {";", "   ", ""},
        {"", "select 1", "select 1"},
        {"^", "end", "end^"},
        {"GO", "select 1", "select 1\r\nGO"},
        {"GO", "select 1 go", "select 1 go"},
    };
    for (const Case& c : cases) {
        server.Terminator = QString::fromUtf8(c.terminator);
        QString result;
        server.AppendTerminator(QString::fromUtf8(c.text), result);
        EXPECT_EQ(result, QString::fromUtf8(c.expected)) << c.terminator << " " << c.text;
    }
}

TEST(EditorTexts, ContextVariablesAndAutoCorrection)
{
    TIFServer server;
    EXPECT_TRUE(server.IsContextVariable(QStringLiteral("new")));
    EXPECT_TRUE(server.IsContextVariable(QStringLiteral("OLD")));
    EXPECT_FALSE(server.IsContextVariable(QStringLiteral("NEWS")));
    struct TRules : ISQLNamedRules {
        std::vector<TSQLNamedToken> Tokens{{"a", "Identifier", 0, 1, {}, 1},
                                           {"'x'", "String", 2, 5, {}, 2}};
        const std::vector<TSQLNamedToken>& NamedTokens() const override { return Tokens; }
        int32_t TokenIndexAt(int64_t position) const override
        {
            for (size_t i = 0; i < Tokens.size(); ++i)
                if (position >= Tokens[i].Start && position < Tokens[i].End)
                    return int32_t(i);
            return -1;
        }
        TSQLRuleRange EnclosingRange(const QString&, int32_t) const override { return {}; }
        QList<TSQLRuleRange> RuleRanges(const QString&) const override { return {}; }
        int64_t CaretPosition() const override { return 0; }
    } rules;
    EXPECT_TRUE(server.CanCorrectWordAt(nullptr, 3));
    EXPECT_TRUE(server.CanCorrectWordAt(&rules, 0));
    EXPECT_FALSE(server.CanCorrectWordAt(&rules, 3));
    EXPECT_TRUE(server.CanCorrectWordAt(&rules, 9));
}
