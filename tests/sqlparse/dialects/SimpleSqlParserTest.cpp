// Big tokens and section codes of the simple SQL parsers.
#include "sqlparse/dialects/SimpleSqlParser.h"

#include "tests/sqlparse/dialects/QStringPrinter.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace harlock;

namespace {

QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

// One expected big token. The code defaults to 44, so {"a", 7} expects kind 7 with section code
// 44, and only tokens with another code need the third value.
struct Big {
    const char* text;
    int kind;
    int code = 44;
};

// Runs the parser over the text and compares text, kind and section code token by token until
// bkEnd, which is itself not listed in the expectations. Reset comes before SetText, so one parser
// object can serve several statements in a row.
void Expect(TSimpleSqlParser& parser, const char* sql, const std::vector<Big>& expected)
{
    parser.Reset();
    parser.SetText(Q(sql));
    size_t i = 0;
    // Caps the loop at 200 tokens, far more than any list here, so a parser that does not reach
    // bkEnd yields failures instead of a hang.
    for (int guard = 0; guard < 200; ++guard) {
        parser.NextBigToken();
        const TBigToken& t = parser.Current();
        if (t.Kind == bkEnd)
            break;
        // The size check protects the indexing; tokens beyond the list are reported by their text.
        if (i < expected.size()) {
            EXPECT_EQ(t.Text, Q(expected[i].text)) << sql << " #" << i;
            EXPECT_EQ(int(t.Kind), expected[i].kind) << sql << " #" << i;
            EXPECT_EQ(int(t.SectionCode), expected[i].code) << sql << " #" << i;
        } else {
            ADD_FAILURE() << sql << ": extra big token " << t.Text.toStdString();
        }
        ++i;
    }
    // Catches the opposite case, a parser that stops early and delivers fewer tokens than listed.
    EXPECT_EQ(i, expected.size()) << sql;
}

} // namespace

TEST(SimpleSqlParser, InterBaseClauses)
{
    TSimpleIBParser p;
    Expect(p, "SELECT a, b FROM T WHERE x = 1 GROUP BY a ORDER BY b",
           {{"SELECT", 0, 18},
            {"a", 7},
            {",", 3},
            {"b", 7},
            {"FROM", 0, 19},
            {"T", 7},
            {"WHERE", 0, 20},
            {"x", 7},
            {"=", 7},
            {"1", 7},
            {"GROUP BY", 0, 21},
            {"a", 7},
            {"ORDER BY", 0, 22},
            {"b", 7}});
    // The two blanks in "order  by" come back as one, while the lower case of the source is kept.
    Expect(p, "select a from t group by a order  by b",
           {{"select", 0, 18},
            {"a", 7},
            {"from", 0, 19},
            {"t", 7},
            {"group by", 0, 21},
            {"a", 7},
            {"order by", 0, 22},
            {"b", 7}});
    // Here UNION ALL carries section code 32 but a lone UNION has 44; the Oracle parser below
    // gives 32 for UNION too.
    Expect(
        p, "a UNION ALL b UNION SELECT c",
        {{"a", 7}, {"UNION ALL", 0, 32}, {"b", 7}, {"UNION", 0, 44}, {"SELECT", 0, 18}, {"c", 7}});
    // GROUP opens a section only when the rest of its sequence follows. "GROUP x" falls back to
    // the single word with kind 1, and x is then delivered as a token of its own, so the words
    // looked at ahead are not lost.
    Expect(p, "GROUP SIBLINGS BY x GROUP x",
           {{"GROUP SIBLINGS BY", 0, 21}, {"x", 7}, {"GROUP", 1}, {"x", 7}});
    Expect(p, "a LEFT OUTER JOIN b INNER JOIN c JOIN d",
           {{"a", 7},
            {"LEFT OUTER JOIN", 2},
            {"b", 7},
            {"INNER JOIN", 2},
            {"c", 7},
            {"JOIN", 2},
            {"d", 7}});
    Expect(p, "CASE WHEN a THEN b ELSE c END",
           {{"CASE", 7},
            {"WHEN", 34},
            {"a", 7},
            {"THEN", 1},
            {"b", 7},
            {"ELSE", 39},
            {"c", 7},
            {"END", 35}});
    // A dotted name takes up to three parts, and an empty middle part counts, so "s..c" is one
    // token. The fourth part of "a.b.c.d" no longer fits: the dot and d follow separately.
    Expect(p, "s.t.c s..c a.b.c.d", {{"s.t.c", 7}, {"s..c", 7}, {"a.b.c", 7}, {".", 7}, {"d", 7}});
    // Single quotes give a string of kind 16, while double quotes give a name with the same kind 7
    // as plain words and parameters.
    Expect(p, "(a and b or c); 'str' \"Id\" :p",
           {{"(", 4},
            {"a", 7},
            {"and", 6},
            {"b", 7},
            {"or", 6},
            {"c", 7},
            {")", 5},
            {";", 13},
            {"'str'", 16},
            {"\"Id\"", 7},
            {":p", 7}});
    Expect(p, "INSERT INTO t VALUES (1) PLAN x EXECUTE p",
           {{"INSERT INTO", 0, 24},
            {"t", 7},
            {"VALUES", 0, 25},
            {"(", 4},
            {"1", 7},
            {")", 5},
            {"PLAN", 0, 44},
            {"x", 7},
            {"EXECUTE", 0, 29},
            {"p", 7}});
}

TEST(SimpleSqlParser, CommentsTabsAndNewLines)
{
    TSimpleIBParser p;
    p.SetText(Q("select\ta, '\t'\n-- note\nfrom /* c */ t"));
    std::vector<TBigToken> tokens;
    // Count() is recorded after each token, the end token included, to check it against the
    // comments in the text.
    std::vector<int> counts;
    do {
        p.NextBigToken();
        tokens.push_back(p.Current());
        counts.push_back(p.Count());
    } while (p.Current().Kind != bkEnd);
    ASSERT_EQ(tokens.size(), 9u);
    EXPECT_EQ(tokens[1].Text, Q("a"));
    // A tab between tokens becomes four blanks here, but the tab within the literal at index 3
    // must survive, since changing it would change the value. The Oracle parser at the end of this
    // test uses a single blank.
    EXPECT_EQ(tokens[1].LeadingBlanks, Q("    "));
    EXPECT_EQ(tokens[1].FullText(), Q("    a"));
    EXPECT_EQ(tokens[3].Text, Q("'\t'"));
    EXPECT_EQ(tokens[4].Kind, bkLineComment);
    // The line comment owns its line break, yet the token after it, "from", must still report
    // NewLine.
    EXPECT_EQ(tokens[4].Text, Q("-- note\n"));
    EXPECT_TRUE(tokens[4].NewLine);
    EXPECT_EQ(tokens[5].Text, Q("from"));
    EXPECT_TRUE(tokens[5].NewLine);
    EXPECT_FALSE(tokens[3].NewLine);
    EXPECT_EQ(tokens[6].Kind, bkComment);
    EXPECT_FALSE(tokens[7].NewLine);
    // The line comment at index 4 and the block comment at index 6 repeat the count before them,
    // while the end token adds one: 6 for "t", then 7.
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 3, 4, 4, 5, 5, 6, 7}));
    // Positions and lines run before the leading blanks and after the token.
    EXPECT_EQ(tokens[5].StartLine, 3);
    EXPECT_EQ(tokens[5].EndLine, 3);
    EXPECT_EQ(tokens[7].Text, Q("t"));
    // For the last token the end position is the text size plus one, that is, just past the last
    // character when counting from 1.
    EXPECT_EQ(tokens[7].EndPosition, int(p.Text().size()) + 1);

    TSimpleOraSQlParser ora;
    ora.SetText(Q("select\ta"));
    ora.NextBigToken();
    ora.NextBigToken();
    EXPECT_EQ(ora.Current().LeadingBlanks, Q(" "));
}

TEST(SimpleSqlParser, CountSkipsComments)
{
    TSimpleIBParser p;
    p.SetText(Q("/* a */ x -- b\n y"));
    std::vector<int> counts;
    do {
        p.NextBigToken();
        counts.push_back(p.Count());
    } while (p.Current().Kind != bkEnd);
    // A comment at the very start leaves the count at 0; x makes it 1, "-- b" keeps it, y makes it
    // 2 and the end token 3.
    EXPECT_EQ(counts, (std::vector<int>{0, 1, 1, 2, 3}));
}

TEST(SimpleSqlParser, OracleSequences)
{
    TSimpleOraSQlParser p;
    // CONNECT BY followed by PRIOR stays three separate keywords of kind 1, whereas CONNECT BY
    // NOCYCLE and START WITH are joined and open a section with code 31.
    Expect(p, "CONNECT BY PRIOR x CONNECT BY NOCYCLE y START WITH z",
           {{"CONNECT", 1},
            {"BY", 1},
            {"PRIOR", 1},
            {"x", 7},
            {"CONNECT BY NOCYCLE", 0, 31},
            {"y", 7},
            {"START WITH", 0, 31},
            {"z", 7}});
    // The longest sequence wins: NATURAL LEFT OUTER JOIN is one token and not NATURAL followed by
    // a shorter join. Joins carry code 43 here and in DB2, but the default 44 in the InterBase
    // parser.
    Expect(p, "a NATURAL JOIN b JOIN c NATURAL LEFT OUTER JOIN d CROSS JOIN e",
           {{"a", 7},
            {"NATURAL JOIN", 2, 43},
            {"b", 7},
            {"JOIN", 2, 43},
            {"c", 7},
            {"NATURAL LEFT OUTER JOIN", 2, 43},
            {"d", 7},
            {"CROSS JOIN", 2, 43},
            {"e", 7}});
    // A one-word sequence matches on its word alone.
    Expect(p, "a UNION b MINUS c INTERSECT d",
           {{"a", 7},
            {"UNION", 0, 32},
            {"b", 7},
            {"MINUS", 0, 32},
            {"c", 7},
            {"INTERSECT", 0, 32},
            {"d", 7}});
    Expect(p, "SELECT INTO FOR UPDATE", {{"SELECT INTO", 0, 18}, {"FOR UPDATE", 0, 43}});
}

TEST(SimpleSqlParser, OtherDialects)
{
    TSimpleMySQLParser my;
    // END combines with the word after it into its own kind for each block type. LIMIT completes
    // no such pair, so END stands alone with kind 35 and LIMIT opens its own section.
    Expect(my, "END IF END LOOP END WHILE END REPEAT END CASE END LIMIT 1",
           {{"END IF", 37},
            {"END LOOP", 36},
            {"END WHILE", 42},
            {"END REPEAT", 40},
            {"END CASE", 41},
            {"END", 35},
            {"LIMIT", 0, 44},
            {"1", 7}});
    TSimplePgSQlParser pg;
    // "x%type" must not be split at the percent sign, and text between $$ marks is one string of
    // kind 16 whatever it holds. INTERSECT has code 44 here, unlike in Oracle.
    Expect(pg, "a EXCEPT ALL b INTERSECT c SELECT INTO v x%type $$ s $$",
           {{"a", 7},
            {"EXCEPT ALL", 0, 32},
            {"b", 7},
            {"INTERSECT", 0, 44},
            {"c", 7},
            {"SELECT INTO", 0, 18},
            {"v", 7},
            {"x%type", 7},
            {"$$ s $$", 16}});
    TSimpleMSSQLParser ms;
    // Square brackets delimit a name, so the blank in "[a b]" does not split it.
    Expect(ms, "SELECT [a b] FROM t OPTION (x) INSERT INTO u",
           {{"SELECT", 0, 18},
            {"[a b]", 7},
            {"FROM", 0, 19},
            {"t", 7},
            {"OPTION", 0, 44},
            {"(", 4},
            {"x", 7},
            {")", 5},
            {"INSERT INTO", 0, 24},
            {"u", 7}});
    TSimpleDB2SQLParser db2;
    Expect(db2, "a LEFT OUTER JOIN b INNER JOIN c FETCH FIRST 1",
           {{"a", 7},
            {"LEFT OUTER JOIN", 2, 43},
            {"b", 7},
            {"INNER JOIN", 2, 43},
            {"c", 7},
            {"FETCH FIRST", 0, 43},
            {"1", 7}});
}

TEST(SimpleSqlParser, ParserByServerType)
{
    // Several server types share one parser, for example 11, 17, 21 and 22. Codes without a name
    // must give a null pointer and not some default parser.
    const std::pair<int, const char*> cases[] = {
        {1, "IB"},     {10, "IB"},    {11, "MSSQL"}, {17, "MSSQL"}, {21, "MSSQL"},
        {22, "MSSQL"}, {12, "MySQL"}, {13, "MySQL"}, {14, "Ora"},   {18, "Pg"},
        {19, "DB2"},   {0, ""},       {15, ""},      {16, ""},      {20, ""},
    };
    for (const auto& [code, name] : cases) {
        auto parser = CreateSimpleSqlParser(code);
        const QString n = Q(name);
        if (n.isEmpty()) {
            EXPECT_EQ(parser, nullptr) << code;
            continue;
        }
        ASSERT_NE(parser, nullptr) << code;
        const int dialect = parser->Tokenizer()->GetDialect();
        // The tokenizer's dialect number tells which parser was built. The last branch takes
        // whatever name is not listed above it, so a new name in the table needs its own branch
        // here.
        const int expected = n == u"IB"      ? 4
                             : n == u"MSSQL" ? 3
                             : n == u"MySQL" ? 1
                             : n == u"Ora"   ? 6
                             : n == u"Pg"    ? 2
                                             : 5;
        EXPECT_EQ(dialect, expected) << code;
    }
}

TEST(SimpleSqlParser, FirstTableAfterFrom)
{
    // The answer keeps schema and quotes as written. A subselect after FROM gives no table, and a
    // FROM within a $$ string is passed over, so the last case finds u and not t.
    const std::pair<const char*, const char*> cases[] = {
        {"select * from public.items i where a = 1", "public.items"},
        {"SELECT a FROM \"Mixed\" m", "\"Mixed\""},
        {"select 1", ""},
        {"select * from (select 1) x", ""},
        {"select $$from t$$ from u", "u"},
    };
    for (const auto& [sql, table] : cases)
        EXPECT_EQ(FirstTableAfterFrom(Q(sql)), Q(table)) << sql;
}
