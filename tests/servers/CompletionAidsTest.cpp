#include "tests/servers/LiveServersSupport.h"

#include "servers/SQLEditorAids.h"

#include <QHash>

#include <map>

using namespace harlock;
using namespace harlock::test;

namespace {

const char* const kSchema[] = {
    "CREATE TABLE ORDERS (ID INTEGER NOT NULL, TOTAL NUMERIC(10,2),"
    " CONSTRAINT PK_ORDERS PRIMARY KEY (ID))",
    "CREATE VIEW V_SAME (ID) AS SELECT ID FROM ORDERS",
    "CREATE PROCEDURE P_NOARGS RETURNS (N INTEGER) AS BEGIN N = 1; SUSPEND; END",
    "CREATE PROCEDURE P_SPLIT (A INTEGER, B VARCHAR(10)) RETURNS (X INTEGER) AS BEGIN X = A;"
    " SUSPEND; END",
    "CREATE PROCEDURE \"Mixed\" (Q DATE) AS BEGIN END",
    "CREATE FUNCTION F_TWICE (N INTEGER) RETURNS INTEGER AS BEGIN RETURN N * 2; END",
};

// An analysed text for the aids: tokens written as "text/Type", rule ranges
// by name, the caret on a token.
class TFakeAnalysis : public ISQLNamedRules {
public:
    explicit TFakeAnalysis(const QStringList& tokens)
    {
        int64_t position = 0;
        for (const QString& item : tokens) {
            const qsizetype slash = item.lastIndexOf(QLatin1Char('/'));
            TSQLNamedToken token;
            token.Text = slash > 0 ? item.left(slash) : item;
            token.Type = slash > 0 ? item.mid(slash + 1) : QStringLiteral("Symbol");
            token.Start = position;
            token.End = position + token.Text.size();
            position = token.End + 1;
            Tokens.push_back(token);
        }
    }
    const std::vector<TSQLNamedToken>& NamedTokens() const override { return Tokens; }
    int32_t TokenIndexAt(int64_t position) const override
    {
        for (size_t i = 0; i < Tokens.size(); ++i)
            if (position >= Tokens[i].Start && position < Tokens[i].End)
                return int32_t(i);
        return -1;
    }
    TSQLRuleRange EnclosingRange(const QString& rule, int32_t token) const override
    {
        TSQLRuleRange best;
        for (const TSQLRuleRange& range : Ranges.value(rule))
            if (token >= range.FirstToken && token <= range.LastToken &&
                (!best.IsValid() || range.FirstToken >= best.FirstToken))
                best = range;
        return best;
    }
    QList<TSQLRuleRange> RuleRanges(const QString& rule) const override
    {
        return Ranges.value(rule);
    }
    int64_t CaretPosition() const override { return Tokens.at(size_t(CaretToken)).Start; }
    int32_t Dialect() const override { return DialectValue; }

    std::vector<TSQLNamedToken> Tokens;
    QHash<QString, QList<TSQLRuleRange>> Ranges;
    int32_t CaretToken = 0;
    int32_t DialectValue = 3;
};

class CompletionAids : public LiveServersTest {
protected:
    CompletionAids() : LiveServersTest("servers_completion", kSchema) {}
    void SetUp() override
    {
        LiveServersTest::SetUp();
        if (Fixture)
            EditorDatabaseHook() = [this]() -> TMetaDatabase* { return &Db(); };
    }
    void TearDown() override
    {
        EditorDatabaseHook() = {};
        LiveServersTest::TearDown();
    }
};

} // namespace

TEST_F(CompletionAids, ParameterHints)
{
    struct Case {
        const char* name;
        QStringList lines;
    };
    const Case cases[] = {
        {"DATEADD",
         {"<number> <timestamp_part> TO <date_time>", "<timestamp_part>, <number>, <date_time>"}},
        {"dateadd",
         {"<number> <timestamp_part> TO <date_time>", "<timestamp_part>, <number>, <date_time>"}},
        {"PI", {"without parameters"}},
        {"GEN_UUID", {""}},
        {"GEN_ID", {"generator, <step>"}},
        {"p_split", {"A : INTEGER, B : VARCHAR(10)"}},
        {"\"Mixed\"", {"Q : DATE"}},
        {"Mixed", {}},
        {"P_NOARGS", {""}},
        {"V_SAME", {}},
        {"F_TWICE", {"N : INTEGER"}},
        {"NO_SUCH", {}},
    };
    for (const Case& c : cases) {
        QStringList lines{QStringLiteral("stale")};
        EXPECT_FALSE(Server.GetParamCompletionText(&lines, QString::fromUtf8(c.name)));
        EXPECT_EQ(lines, c.lines) << c.name;
    }
    EditorDatabaseHook() = [] { return nullptr; };
    QStringList lines{QStringLiteral("stale")};
    Server.GetParamCompletionText(&lines, QStringLiteral("PI"));
    EXPECT_TRUE(lines.isEmpty());
}

TEST_F(CompletionAids, KindsByNameAndNamedCompletion)
{
    EXPECT_EQ(Server.GetObjectKindByName(QStringLiteral("ORDERS"), &Db()), 203);
    EXPECT_EQ(Server.GetObjectKindByName(QStringLiteral("V_SAME"), &Db()), 203);
    EXPECT_EQ(Server.GetObjectKindByName(QStringLiteral("P_SPLIT"), &Db()), 123);
    EXPECT_EQ(Server.GetObjectKindByName(QStringLiteral("NO_SUCH"), &Db()), -1);
    EXPECT_EQ(Server.GetObjectKindByName(QStringLiteral("ORDERS"), nullptr), -1);

    QStringList list, images;
    Server.FillNamedCompletion(nullptr, QStringLiteral("ORDERS"), 0, &list, &images, true);
    EXPECT_EQ(list, (QStringList{QStringLiteral("ID"), QStringLiteral("TOTAL")}));
    EXPECT_EQ(images.value(0), GetCompletionImagePrefix(4) + QStringLiteral("ID"));
    Server.FillNamedCompletion(nullptr, QStringLiteral("P_SPLIT"), 0, &list, &images, true);
    EXPECT_EQ(list, QStringList{QStringLiteral("X")});
    EXPECT_EQ(images.value(0), GetCompletionImagePrefix(124) + QStringLiteral("X"));
    Server.FillNamedCompletion(nullptr, QChar(27) + QStringLiteral("A,B"), 0, &list, &images,
                               true);
    EXPECT_EQ(list, (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
    Server.FillNamedCompletion(nullptr, QStringLiteral("NO_SUCH"), 0, &list, nullptr, false);
    EXPECT_EQ(list.size(), 2);
}

TEST_F(CompletionAids, LocalVariablesAreQuotedOnlyWhenAsked)
{
    TIBObjEditorsOptions* editors = Settings()->GetToolOptions()->GetObjEditors();
    const bool saved = editors->StoredProc.QuoteLocalVariables;
    QString result;
    editors->StoredProc.QuoteLocalVariables = false;
    Server.QuoteForEditorIn(&Db(), QStringLiteral("myVar"), 128, result);
    EXPECT_EQ(result, QStringLiteral("myVar"));
    editors->StoredProc.QuoteLocalVariables = true;
    Server.QuoteForEditorIn(&Db(), QStringLiteral("myVar"), 128, result);
    EXPECT_EQ(result, QStringLiteral("\"myVar\""));
    editors->StoredProc.QuoteLocalVariables = saved;
    // Other kinds take the database's quoting, keywords stay as written.
    Server.QuoteForEditorIn(&Db(), QStringLiteral("Orders"), 2, result);
    EXPECT_EQ(result, QStringLiteral("\"Orders\""));
    Server.QuoteForEditorIn(&Db(), QStringLiteral("select"), 200, result);
    EXPECT_EQ(result, QStringLiteral("select"));
}

TEST(CompletionParsing, TableAliasesWithADerivedTable)
{
    TIFServer server;
    // select t.a, o.id from (select 1 a, 2 b from rdb$database) t (a, b), orders as o
    TFakeAnalysis analysis({"select/Keyword", "t/Identifier", "./Symbol", "a/Identifier",
                            ",/Symbol", "o/Identifier", "./Symbol", "id/Identifier",
                            "from/Keyword", "(/Symbol", "select/Keyword", "1/Number",
                            "a/Identifier", ",/Symbol", "2/Number", "b/Identifier",
                            "from/Keyword", "rdb$database/Identifier", ")/Symbol", "t/Alias",
                            "(/Symbol", "A/Identifier", ",/Symbol", "B/Identifier", ")/Symbol",
                            ",/Symbol", "orders/Identifier", "as/Keyword", "\"o\"/Alias"});
    analysis.Ranges[QStringLiteral("Statement Start")] = {{0, 28}};
    analysis.Ranges[QStringLiteral("TABLE LIST Start")] = {{9, 28}};
    analysis.CaretToken = 3;
    QStringList aliases{QStringLiteral("old")}, tables;
    const TSQLRuleRange range = server.ParseTableAliases(&analysis, aliases, &tables);
    EXPECT_EQ(range, (TSQLRuleRange{0, 28}));
    EXPECT_EQ(aliases, (QStringList{QStringLiteral("o"), QStringLiteral("T")}));
    EXPECT_EQ(tables, (QStringList{QStringLiteral("ORDERS"), QChar(27) + QStringLiteral("A,B")}));

    // Dialect 1 drops the quotes and upper-cases.
    analysis.DialectValue = 1;
    server.ParseTableAliases(&analysis, aliases, nullptr);
    EXPECT_EQ(aliases, (QStringList{QStringLiteral("O"), QStringLiteral("T")}));

    // Outside any statement the lists stay as they are.
    analysis.Ranges[QStringLiteral("Statement Start")] = {{20, 28}};
    aliases = QStringList{QStringLiteral("kept")};
    EXPECT_FALSE(server.ParseTableAliases(&analysis, aliases, &tables).IsValid());
    EXPECT_EQ(aliases, QStringList{QStringLiteral("kept")});
}

TEST(CompletionParsing, BlockVariablesAndAliasPositions)
{
    TIFServer server;
    TFakeAnalysis analysis({"execute/Keyword", "block/Keyword", "(/Symbol", "p_in/Identifier",
                            ")/Symbol", "returns/Keyword", "(/Symbol", "p_out/Identifier",
                            ")/Symbol", "as/Keyword", "declare/Keyword", "v/Identifier",
                            "declare/Keyword", "c/Identifier", "begin/Keyword", "end/Keyword"});
    analysis.Tokens[3].MarkedBy = QStringLiteral("InParameter");
    analysis.Tokens[7].MarkedBy = QStringLiteral("OutParameter");
    analysis.Tokens[11].MarkedBy = QStringLiteral("Variable");
    analysis.Tokens[13].MarkedBy = QStringLiteral("Cursor");
    analysis.Ranges[QStringLiteral("Statement Start")] = {{0, 15}};
    analysis.CaretToken = 14;
    QList<TCompletionItem> variables;
    // Without a PSQL block nothing is collected.
    EXPECT_TRUE(server.CollectBlockVariables(&analysis, variables, false).IsValid());
    EXPECT_TRUE(variables.isEmpty());
    analysis.Ranges[QStringLiteral("ProcTrigBlock Start")] = {{9, 15}};
    variables.append({QStringLiteral("zz"), 1});
    server.CollectBlockVariables(&analysis, variables, false);
    ASSERT_EQ(variables.size(), 5);
    EXPECT_EQ(variables[0].Text, QStringLiteral("zz"));
    const QList<std::pair<QString, int32_t>> expected{
        {"c", 235}, {"p_in", 123}, {"p_out", 124}, {"v", 0}};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(variables[i + 1].Text, expected[i].first);
        EXPECT_EQ(variables[i + 1].ObjectKind, expected[i].second);
    }

    EXPECT_FALSE(server.IsAliasAt(nullptr, 0));
    EXPECT_FALSE(server.IsAliasAt(&analysis, analysis.Tokens[3].Start));
    analysis.Ranges[QStringLiteral("TABLE Alias")] = {{3, 3}};
    EXPECT_TRUE(server.IsAliasAt(&analysis, analysis.Tokens[3].Start));
    EXPECT_FALSE(server.IsAliasAt(&analysis, analysis.Tokens[4].Start));
    analysis.Ranges[QStringLiteral("FIELD LIST Start")] = {{4, 5}};
    EXPECT_TRUE(server.IsAliasAt(&analysis, analysis.Tokens[4].Start));
}

TEST(CompletionParsing, ParserRulesAndKeywordCompletion)
{
    struct TRules : ISQLRuleTokens {
        std::map<QString, QStringList> Lists;
        QStringList* RuleTokenList(const QString& name) override
        {
            auto it = Lists.find(name);
            return it == Lists.end() ? nullptr : &it->second;
        }
    } rules;
    rules.Lists[QStringLiteral("TAG FUNCTION")] = {};
    rules.Lists[QStringLiteral("Keywords")] = {QStringLiteral("OLD")};
    rules.Lists[QStringLiteral("DataTypes")] = {};
    rules.Lists[QStringLiteral("Collation Key")] = {QStringLiteral("COLLATE")};
    rules.Lists[QStringLiteral("Keywords Non-reserved")] = {QStringLiteral("ABSOLUTE")};
    TIFServer server;
    TIFRepository repository;
    server.SetupSQLParser(&rules, &repository);
    EXPECT_FALSE(repository.KeyWords().isEmpty());
    EXPECT_EQ(rules.Lists[QStringLiteral("TAG FUNCTION")], repository.Functions());
    const QStringList& keywords = rules.Lists[QStringLiteral("Keywords")];
    EXPECT_TRUE(keywords.contains(QStringLiteral("SELECT")));
    EXPECT_FALSE(keywords.contains(QStringLiteral("OLD")));
    EXPECT_TRUE(keywords.endsWith(QStringLiteral("BLOBFILE")));
    EXPECT_TRUE(rules.Lists[QStringLiteral("DataTypes")].contains(QStringLiteral("VARCHAR")));
    EXPECT_EQ(server.GetEditorColorElements(), 0xEFFFFFu);

    GlobalRuleTokensHook() = [&]() -> ISQLRuleTokens* { return &rules; };
    EditorRepositoryHook() = [&]() -> TMetaRepository* { return &repository; };
    EditorDatabaseHook() = [] { return nullptr; };
    QStringList list;
    server.FillObjectCompletion(nullptr, 200, &list, nullptr, true);
    GlobalRuleTokensHook() = {};
    EditorRepositoryHook() = {};
    EditorDatabaseHook() = {};
    EXPECT_EQ(list.size(), repository.KeyWords().size() + 2);
    EXPECT_EQ(list.mid(list.size() - 2), (QStringList{QStringLiteral("COLLATE"),
                                                      QStringLiteral("ABSOLUTE")}));
}
