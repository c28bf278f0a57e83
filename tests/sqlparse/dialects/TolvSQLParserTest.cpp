// Clause finders and rewrites of the statement rewriter.
#include "sqlparse/dialects/TolvSQLParser.h"

#include "platform/fib/FibErrors.h"
#include "tests/sqlparse/dialects/QStringPrinter.h"

#include <gtest/gtest.h>

#include <functional>

using namespace harlock;

namespace {

// Runs the statement rewriter over tables of SQL texts and compares the clauses it finds and the
// statements it returns, character by character with line breaks included. RunTable covers the
// rewriting methods, which take one argument and return the whole new statement; tests that expect
// several values per statement bring their own Case type and loop. Positions count from 1, and a
// WHERE position of 0 means there is no such clause. The free functions at the end of the tables
// are checked on their own, as their results can differ in layout from the methods.
struct TextCase {
    const char* sql;
    const char* arg;
    const char* expected;
};

QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

// A new parser is built for every row, so a rewrite in one row cannot affect the next. Only the
// returned text is compared, not the state of the parser afterwards.
void RunTable(const std::vector<TextCase>& cases,
              const std::function<QString(TTOLVSQLParser&, const QString&)>& op)
{
    for (const TextCase& c : cases) {
        TTOLVSQLParser parser(Q(c.sql));
        EXPECT_EQ(op(parser, Q(c.arg)), Q(c.expected)) << "sql: " << c.sql << "  arg: " << c.arg;
    }
}

} // namespace

TEST(TolvSQLParser, StatementKindAndStart)
{
    // Kind 0 stands for anything not recognised, including the empty text and selectx, which only
    // begins like a keyword. MERGE shares kind 1 with SELECT, and SET TERM shares kind 6 with
    // CREATE and RECREATE. The start skips blanks, semicolons, opening brackets and comments: in "
    // ;(-- c\r\nselect" these take up 10 characters, so select starts at 11.
    struct Case {
        const char* sql;
        int kind;
        int start;
    };
    const Case cases[] = {
        {"select a from t", 1, 1},
        {"MERGE INTO t USING s ON t.a = s.a WHEN MATCHED THEN DELETE", 1, 1},
        {"  ;(-- c\r\nselect a from t", 1, 11},
        {"/* lead */ select a from t", 1, 12},
        {"update t set a = 1", 2, 1},
        {"insert into t values (1)", 3, 1},
        {"delete from t", 4, 1},
        {"EXECUTE  /* x */ PROCEDURE P", 5, 1},
        {"execute block as begin end", 7, 1},
        {"create table x (a int)", 6, 1},
        {"RECREATE VIEW v AS select 1 from rdb$database", 6, 1},
        {"set term ^ ;", 6, 1},
        {"commit", 0, 1},
        {"selectx from t", 0, 1},
        {"", 0, 1},
    };
    for (const Case& c : cases) {
        TTOLVSQLParser parser;
        // SetText returns the kind, so it has to run before the start and the data flag are asked
        // for.
        EXPECT_EQ(parser.SetText(Q(c.sql)), c.kind) << c.sql;
        EXPECT_EQ(parser.StatementStart(), c.start) << c.sql;
        // Kind 6 alone is excluded; commit and the empty text with kind 0 also count as data
        // statements.
        EXPECT_EQ(parser.IsDataStatement(), c.kind != 6) << c.sql;
    }
}

TEST(TolvSQLParser, WhereClauseIsFoundOnlyInCode)
{
    struct Case {
        const char* sql;
        int where;
        const char* text;
    };
    const Case cases[] = {
        {"select * from T where A = 1 order by B", 17, "A = 1"},
        {"select * from T WHERE\r\n  A = 1  ;", 17, "A = 1"},
        {"select * from T whereas", 0, ""},
        {"select 'where' from T", 0, ""},
        {"select \"where\" from T", 0, ""},
        {"select a from T -- where a = 1\r\n", 0, ""},
        {"select a from T /* where a = 1 */", 0, ""},
        {"select a from T -- /* \r\nwhere b = 1", 25, "b = 1"},
        {"select a from (select b from t where c)", 0, ""},
        {"select * from T where a in (select b from u where c = 1) order by a", 17,
         "a in (select b from u where c = 1)"},
        {"select * from T where a = ')' plan (T natural)", 17, "a = ')'"},
        // An unterminated quote or comment lets the clause run to the end of the text.
        {"select * from T where a = 'x order by b", 17, "a = 'x order by b"},
        {"select * from T where a = 1 /* order by b", 17, "a = 1 /* order by b"},
    };
    for (const Case& c : cases) {
        TTOLVSQLParser parser(Q(c.sql));
        // Starting at -1 makes the rows that expect 0 meaningful: the method has to write the
        // position even when it finds no clause.
        int w = -1, e = -1;
        EXPECT_EQ(parser.GetWhereClause(w, e), Q(c.text)) << c.sql;
        EXPECT_EQ(w, c.where) << c.sql;
    }
}

TEST(TolvSQLParser, UnbalancedBracketsRaise)
{
    // The operation is stored per row because the error must come from getters and rewriters
    // alike.
    struct Case {
        const char* sql;
        const char* message;
        std::function<void(TTOLVSQLParser&)> op;
    };
    const char* notEnough = "Malformed query. There aren't enough closing brackets";
    const char* tooMany = "Malformed query. There are too many closing brackets";
    // Output arguments for the lambdas, which capture them by reference. The test does not read
    // them, as only the error and the returned text matter.
    int w, e;
    // In "(select a from t)" the closing bracket is the one too many: the statement starts after
    // the opening bracket, which therefore does not pair with it.
    const Case cases[] = {
        {"select a from t where (b = 1", notEnough, [&](auto& p) { p.GetWhereClause(w, e); }},
        {"select a from t where (b = 1", notEnough, [](auto& p) { p.AddCondition("x = 1"); }},
        {"select a from t where (b = 1", notEnough,
         [](auto& p) { p.ReplaceWhereCondition("x = 1"); }},
        {"(select a from t)", tooMany, [&](auto& p) { p.GetWhereClause(w, e); }},
        {"select a from t where b = 1) order by a", tooMany, [](auto& p) { p.SetOrderBy("b"); }},
        {"select a from t order by (a", notEnough, [](auto& p) { p.SetPlan("(T NATURAL)"); }},
    };
    for (const Case& c : cases) {
        TTOLVSQLParser parser(Q(c.sql));
        try {
            c.op(parser);
            // Reached only if the operation returns normally, so a missing error is reported
            // instead of passing unnoticed.
            ADD_FAILURE() << "no error for " << c.sql;
        } catch (const EFIBClientError& err) {
            // Client-side errors of this sort have the code -1, so the message is what tells the
            // two bracket errors apart.
            EXPECT_EQ(err.Code(), -1) << c.sql;
            EXPECT_EQ(err.Message(), Q(c.message)) << c.sql;
        }
    }
    // Brackets in quotes and comments do not count.
    TTOLVSQLParser quoted(Q("select a from t where b = '(' and c = \"(\" /* ( */ -- (\r\n"));
    EXPECT_EQ(quoted.GetWhereClause(w, e), Q("b = '(' and c = \"(\" /* ( */ -- ("));
}

TEST(TolvSQLParser, AddCondition)
{
    // An existing condition and the new one each get brackets before they are joined with "and",
    // so an "or" inside either keeps its meaning. Without a WHERE the clause goes in front of
    // order by or group by, or at the end. The line break before WHERE matters: after "-- c" the
    // new clause would otherwise become part of the comment. An empty condition leaves the
    // statement as it is.
    RunTable(
        {
            {"select * from T where A = 1 order by B", "B > 2",
             "select * from T where(\r\n A = 1\r\n) and \r\n( B > 2 )\r\n order by B"},
            {"select * from T order by B", "B > 2",
             "select * from T \r\nWHERE\r\nB > 2\r\norder by B"},
            {"select * from T", "B > 2", "select * from T\r\nWHERE\r\nB > 2\r\n"},
            {"select * from T", "", "select * from T"},
            {"select 'where' from T", "x = 1", "select 'where' from T\r\nWHERE\r\nx = 1\r\n"},
            {"select a from T -- c", "x = 1", "select a from T -- c\r\nWHERE\r\nx = 1\r\n"},
            {"select a from T where a = 1", "b = 2",
             "select a from T where(\r\n a = 1\r\n) and \r\n( b = 2 )\r\n"},
            {"select a from T group by a", "b = 2",
             "select a from T \r\nWHERE\r\nb = 2\r\ngroup by a"},
        },
        [](TTOLVSQLParser& p, const QString& a) { return p.AddCondition(a); });
    // The free function must give the same text as the method does in the second row above.
    EXPECT_EQ(AddConditionToSQL(Q("select * from T order by B"), Q("B > 2")),
              Q("select * from T \r\nWHERE\r\nB > 2\r\norder by B"));
}

TEST(TolvSQLParser, ReplaceAndSetWhereCondition)
{
    // Replacing needs a WHERE to work on; a statement without one comes back unchanged. A blank
    // condition removes the clause. If a line break already stands before the old WHERE it is
    // used, and no second one is added.
    RunTable(
        {
            {"select * from T where A = 1 order by B", "B > 2",
             "select * from T \r\nWHERE B > 2\r\n order by B"},
            {"select * from T where A = 1 order by B", "  ", "select * from T \r\n order by B"},
            {"select * from T\r\nwhere A = 1\r\norder by B", "B > 2",
             "select * from T\r\nWHERE B > 2\r\norder by B"},
            {"select * from T", "x = 1", "select * from T"},
        },
        [](TTOLVSQLParser& p, const QString& a) { return p.ReplaceWhereCondition(a); });
    // Differs from ReplaceWhereCondition only in the second row: a missing WHERE is added, in the
    // same layout that AddCondition uses.
    RunTable(
        {
            {"select * from T where A = 1", "B > 2", "select * from T \r\nWHERE B > 2\r\n"},
            {"select * from T", "x = 1", "select * from T\r\nWHERE\r\nx = 1\r\n"},
        },
        [](TTOLVSQLParser& p, const QString& a) { return p.SetWhereCondition(a); });
}

TEST(TolvSQLParser, OrderRowsAndPlanClauses)
{
    // Text expected from the four getters, empty where the clause is missing. Order, rows and
    // group texts keep the blanks around them, as in " a ", while the plan text is trimmed.
    struct Case {
        const char* sql;
        const char* order;
        const char* rows;
        const char* plan;
        const char* group;
    };
    // A clause ends at the next clause word, so HAVING closes GROUP BY and FOR UPDATE closes ROWS.
    // Clauses in a bracketed subquery are not reported for the outer statement. In the last row
    // the comment stays in the plan text, but the order by inside it is not taken for a clause.
    const Case cases[] = {
        {"select a from t group by a having count(*) > 1 order by a rows 5", " a ", " 5", "",
         " a "},
        {"select a from t plan (t natural) order by a", " a", "", "(t natural)", ""},
        {"select * from t plan (t natural)", "", "", "(t natural)", ""},
        {"select * from t rows 10 for update", "", " 10 ", "", ""},
        {"select * from t where a = 1 plan (t index (pk_t)) rows 1", "", " 1", "(t index (pk_t))",
         ""},
        {"select (select b from u order by b rows 1) from t", "", "", "", ""},
        {"select * from t plan (t natural) -- order by a", "", "", "(t natural) -- order by a", ""},
    };
    for (const Case& c : cases) {
        TTOLVSQLParser parser(Q(c.sql));
        // All four getters write their bounds here, one after another; the test compares the texts
        // only.
        int p, e;
        EXPECT_EQ(parser.GetOrderByClause(p, e), Q(c.order)) << c.sql;
        EXPECT_EQ(parser.GetRowsClause(p, e), Q(c.rows)) << c.sql;
        EXPECT_EQ(parser.GetPlanClause(p, e), Q(c.plan)) << c.sql;
        EXPECT_EQ(parser.GetGroupByClause(p, e), Q(c.group)) << c.sql;
    }
}

TEST(TolvSQLParser, SetOrderByRowsAndPlan)
{
    // An empty argument removes the clause and keeps a ROWS clause after it. If there was no ORDER
    // BY either, nothing changes and even the trailing blanks stay.
    RunTable(
        {
            {"select * from t order by a", "b desc", "select * from t \r\nORDER BY b desc\r\n"},
            {"select * from t order by a rows 5", "", "select * from t \r\nrows 5"},
            {"select * from t", "a", "select * from t\r\nORDER BY a"},
            {"select * from t  ", "", "select * from t  "},
        },
        [](TTOLVSQLParser& p, const QString& a) { return p.SetOrderBy(a); });
    // ROWS has to stay in front of FOR UPDATE, so the new clause takes the place of the old one
    // and is not moved to the end.
    RunTable(
        {
            {"select * from t rows 10", "5", "select * from t \r\nROWS 5\r\n"},
            {"select * from t rows 10", "", "select * from t \r\n"},
            {"select * from t", "1 to 10", "select * from t\r\nROWS 1 to 10"},
            {"select * from t rows 10 for update", "2", "select * from t \r\nROWS 2\r\nfor update"},
        },
        [](TTOLVSQLParser& p, const QString& a) { return p.SetRows(a); });
    // An existing plan has only its text exchanged, so the word plan keeps its case. A new PLAN
    // goes before order by or rows. At the end of the statement a line break is put in front only
    // if the text does not end in one: "t\n" gives "t\nPLAN" without a blank line.
    RunTable(
        {
            {"select * from t plan (t natural) order by a", "", "select * from t  order by a"},
            {"select * from t plan (t natural)", "", "select * from t "},
            {"select * from t plan (t natural) order by a", "(T INDEX (PK))",
             "select * from t plan (T INDEX (PK)) order by a"},
            {"select * from t", "(T NATURAL)", "select * from t\r\nPLAN (T NATURAL)"},
            {"select * from t\n", "(T NATURAL)", "select * from t\nPLAN (T NATURAL)"},
            {"select * from t order by a", "(T NATURAL)",
             "select * from t \r\nPLAN (T NATURAL)\r\norder by a"},
            {"select * from t rows 5", "(T NATURAL)",
             "select * from t \r\nPLAN (T NATURAL)\r\nrows 5"},
            {"select * from t", " ", "select * from t"},
        },
        [](TTOLVSQLParser& p, const QString& a) { return p.SetPlan(a); });
}

TEST(TolvSQLParser, SetOrderByInSQL)
{
    // Unlike SetOrderBy on the parser, this function joins with spaces instead of line breaks and
    // keeps the words order by as written. The blanks at the end of some results, as in "a desc ",
    // are part of the expected text.
    const TextCase cases[] = {
        {"select * from t", "a", "select * from t ORDER BY a"},
        {"select * from t", "", "select * from t"},
        {"select * from t order by b", "a desc", "select * from t order by a desc "},
        {"select * from t order by b", "", "select * from t  "},
        {"select * from t order by b rows 3", "c", "select * from t order by c rows 3"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(SetOrderByInSQL(Q(c.sql), Q(c.arg)), Q(c.expected)) << c.sql;
}

TEST(TolvSQLParser, SelectList)
{
    // The arg field is unused here. FIRST and SKIP go together with their counts, and a leading
    // DISTINCT or ALL goes too, but a DISTINCT after FIRST 10 stays in the list. The words must
    // match as a whole, so firstname is a column.
    const TextCase cases[] = {
        {"select first 10 skip 5 a, b from t", "", "a, b"},
        {"select distinct a from t", "", "a"},
        {"select first 10 distinct a from t", "", "distinct a"},
        {"select ALL a, b\r\n  from t", "", "a, b"},
        {"select skip 3 x from t", "", "x"},
        {"select firstname from t", "", "firstname"},
        {"update t set a = 1", "", ""},
    };
    for (const TextCase& c : cases) {
        TTOLVSQLParser parser(Q(c.sql));
        EXPECT_EQ(parser.GetSelectList(), Q(c.expected)) << c.sql;
    }
    // The new list replaces everything between select and from, so "first 5" is lost as well; a
    // caller who wants to keep it must put it in the new list. Other statement kinds come back
    // unchanged.
    RunTable(
        {
            {"select first 5 a, b from t where x = 1", "c", "select\r\nc\r\nfrom t where x = 1"},
            {"update t set a = 1", "c", "update t set a = 1"},
        },
        [](TTOLVSQLParser& p, const QString& a) { return p.SetSelectList(a); });
}

TEST(TolvSQLParser, FromClause)
{
    // The text runs up to the next clause word outside brackets and keeps its trailing blanks or
    // line break, hence "T " and "A, B\r\n". A subquery is returned whole, with its own where
    // inside.
    const TextCase cases[] = {
        {"select * from T where a = 1", "", "T "},
        {"select * from T", "", "T"},
        {"select a from (select b from t where c)", "", "(select b from t where c)"},
        {"select a\r\nfrom A, B\r\norder by 1", "", "A, B\r\n"},
        {"select 1 as x", "", ""},
    };
    for (const TextCase& c : cases) {
        TTOLVSQLParser parser(Q(c.sql));
        EXPECT_EQ(parser.GetFromClause(), Q(c.expected)) << c.sql;
    }
}

TEST(TolvSQLParser, TargetTable)
{
    // The alias comes with the table name, while a column list after it does not. INSERT without
    // INTO and DELETE without FROM give "Unknown"; an empty result means that the statement kind
    // has no target table.
    const TextCase cases[] = {
        {"update T A set x = 1", "", "T A"},
        {"update T set x = 1", "", "T"},
        {"update \"My Table\" set a = 1", "", "\"My Table\""},
        {"insert into T(a) values (1)", "", "T"},
        {"insert T values (1)", "", "Unknown"},
        {"delete from T where a = 1", "", "T"},
        {"delete from T X where X.a = 1", "", "T X"},
        {"delete from T", "", "T"},
        {"delete T", "", "Unknown"},
        {"select * from T", "", ""},
        {"execute procedure P", "", ""},
    };
    for (const TextCase& c : cases) {
        TTOLVSQLParser parser(Q(c.sql));
        EXPECT_EQ(parser.GetTargetTable(), Q(c.expected)) << c.sql;
    }
}

TEST(TolvSQLParser, WhereAndWhereEndTests)
{
    const QString sql = Q("select * from t where a = 1 order by a");
    struct Case {
        int pos;
        bool where;
        bool whereEnd;
    };
    // Position 17 is the w of where and 29 the o of order; 16 is the blank before where. The last
    // character of the text also counts as an end of the clause, although no clause word stands
    // there.
    const Case cases[] = {{17, true, false},
                          {29, false, true},
                          {1, false, false},
                          {int(sql.size()), false, true},
                          {16, false, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(IsWhereAt(sql, c.pos), c.where) << c.pos;
        EXPECT_EQ(IsWhereEndAt(sql, c.pos), c.whereEnd) << c.pos;
    }
    // The letters at 17 do spell where, but the word goes on, so it must not match.
    EXPECT_FALSE(IsWhereAt(Q("select * from t whereas a"), 17));
}

TEST(TolvSQLParser, CharsetNamesCoverEveryServerId)
{
    // Samples from both ends and the middle of the range. Numbers without a name, such as 7, 30
    // and 70, and the negative -1 must give UNKNOWN, while 0 is a real entry called NONE.
    const std::pair<int, const char*> cases[] = {
        {0, "NONE"},     {3, "UNICODE_FSS"}, {4, "UTF8"},      {7, "UNKNOWN"},  {21, "ISO8859_1"},
        {30, "UNKNOWN"}, {40, "ISO8859_13"}, {44, "KSC_5601"}, {53, "WIN1252"}, {62, "UNICODE_LE"},
        {64, "KOI8U"},   {65, "WIN1258"},    {66, "TIS620"},   {67, "GBK"},     {68, "CP943C"},
        {69, "GB18030"}, {70, "UNKNOWN"},    {-1, "UNKNOWN"},
    };
    for (const auto& [id, name] : cases)
        EXPECT_EQ(CharsetNameOfId(id), Q(name)) << id;
}
