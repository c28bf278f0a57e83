/*
 * Exercises the Firebird SQL grammar and the helper functions around it by feeding them statement
 * texts and comparing what comes back: acceptance, the section tree, fault positions, rewritten
 * text, or names taken from the statement. The tests that drive the parser directly, apart from
 * the loading test, get it from SharedSqlParser(), already loaded. Its root section, parsed text
 * and error positions describe the latest Parse, so they have to be read before another text is
 * parsed. Most tests run a table of cases in a loop and print the offending text on failure.
 * Variables that receive results are often filled with stale values first, so a helper that
 * forgets to write one is noticed.
 */
#include "sqlparse/grammar/SqlGrammar.h"

#include <QObject>

#include "foundation/util/StringHelpers.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Flattens a section tree into text such as "Select(Fields(Item),Where)". Only names in keep are
// printed; any other section is transparent, and its kept descendants move up to the nearest kept
// ancestor. With keep {A, C}, a child A holding B holding C gives "A(C)". The name of s itself is
// not printed, so callers can pass the root section.
QByteArray shape(TParserSection* s, const QList<QByteArray>& keep)
{
    QByteArray out;
    for (int i = 0; i < s->Count(); ++i) {
        TParserSection* c = s->GetItem(i);
        // The recursion comes before the name test because a section that is not kept may still
        // have kept ones beneath it.
        QByteArray inner = shape(c, keep);
        if (keep.contains(c->Name())) {
            if (!out.isEmpty())
                out += ',';
            out += c->Name();
            if (!inner.isEmpty())
                out += '(' + inner + ')';
        } else if (!inner.isEmpty()) {
            // The inner text may already be a comma-separated list of several sections; it is
            // joined as it stands, without brackets, so those sections look like direct children
            // of s.
            if (!out.isEmpty())
                out += ',';
            out += inner;
        }
    }
    return out;
}

// Parses with the shared parser; the whole text (but a trailing ';') must be consumed.
bool parsesFully(const QString& text)
{
    TCommonParser& p = SharedSqlParser();
    QByteArray t = SqlTo8Bit(text);
    if (!p.Parse(t))
        return false;
    // Parse also succeeds when only the start of the text matches, so what is left over has to be
    // examined. EndPos counts from 1 and points just past the match, while mid() counts from 0,
    // hence the minus 1. For "SELECT a FROM t;" EndPos is 16, and mid(15) gives ";".
    QByteArray rest = p.ParsedText().mid(p.RootSection()->EndPos - 1).trimmed();
    // Exactly one semicolon is tolerated after trimming; a second one, or another statement behind
    // it, makes the result false.
    return rest.isEmpty() || rest == ";";
}

} // namespace

TEST(SqlGrammar, ShippedGrammarCompiles)
{
    // A parser of its own is loaded here, so that a grammar that does not compile shows up as an
    // exception in this test rather than inside whichever test first touches the shared parser.
    TCommonParser p;
    EXPECT_NO_THROW(p.LoadGrammar(SqlPatternGrammar()));
    // A lower bound, not an exact count, so notions can be added without touching the test, while
    // a grammar that loads mostly empty still fails.
    EXPECT_GT(p.RootNotion()->NotionCount(), 100);
    // The start notions in their order.
    EXPECT_TRUE(p.RootNotion()->FindNotion("Select.Fields") != nullptr);
}

TEST(SqlGrammar, SelectTreeShape)
{
    TCommonParser& p = SharedSqlParser();
    // ASSERT rather than EXPECT, because the tree is only worth comparing after a successful
    // parse. In the expected shape the comma between fields is a section of its own, Delimiter,
    // and Where has no brackets because none of its descendants are in the keep list.
    ASSERT_TRUE(p.Parse("select a, b from t where x = 1"));
    // Fields and From are reached through a hidden notion yet are children of Select.
    EXPECT_EQ(shape(p.RootSection(), {"Select", "Fields", "Item", "Delimiter", "From", "TableRef",
                                      "TableRefName", "Where"}),
              "Select(Fields(Item,Delimiter,Item),From(TableRef(TableRefName)),Where)");
}

TEST(SqlGrammar, PrefixMatchAndFailurePosition)
{
    TCommonParser& p = SharedSqlParser();
    ASSERT_TRUE(p.Parse("SELECT a FROM t;"));
    // The root section is a container; the statement itself is its first child.
    EXPECT_EQ(p.RootSection()->GetItem(0)->Name(), "Select");
    EXPECT_EQ(p.ParsedText().mid(p.RootSection()->EndPos - 1, 1), ";");

    // The text has 11 characters, so the expected position 12 is the one just past the end,
    // counted from 1.
    EXPECT_FALSE(p.Parse("select from"));
    // FROM is reserved and cannot be a column; the scan stopped right after it.
    EXPECT_EQ(p.ErrorPos(), 12);
    // The two error values differ: ErrorPos is where the scan stopped, ErrorStart is where the
    // furthest section begins. In this text "from" starts at the tenth character, which gives 10.
    EXPECT_FALSE(p.Parse("select a from"));
    EXPECT_EQ(p.ErrorStart(), 10); // the FROM keyword is the furthest section
}

// Checks acceptance only: each statement must be consumed to its end, but the tree it yields is
// not looked at. A change that keeps these passing can still alter section names or nesting, which
// other tests and the helpers depend on.
TEST(SqlGrammar, StatementsThatParse)
{
    // Some entries guard against a keyword being matched too eagerly: in "sum(a) over_x" the last
    // word is an alias and must not be read as OVER with a window behind it.
    const char* texts[] = {
        "select * from T1 A join T2 B on A.X = B.X",
        "select * from T1 union select * from T2",
        "select * from (select * from T) D",
        "select * from P(1)",
        "SeLeCt A FrOm T",
        "select first 10 skip 5 distinct a.x, b.y as yy, count(*) from t1 a left outer join t2 b "
        "on a.id = b.id where a.x > 5 and b.y like 'a%' group by a.x, b.y having count(*) > 1 "
        "order by 1 desc",
        "select cast(a as varchar(10)), extract(year from d), substring(s from 1 for 2), "
        "coalesce(a, b, 0), case when a = 1 then 'x' else 'y' end from t",
        "select case a when 1 then 'one' when 2 then 'two' end from t",
        "select a from t where exists (select 1 from u where u.id = t.id) and b in (1, 2, 3) "
        "and c between 1 and 2 and d is not null and e not in (select x from y)",
        "select a from t where a is distinct from b or a > all (select b from u)",
        "select a from t plan (t natural)",
        "select * from t1 x, t2 y where x.a = y.a plan join (x natural, y index (pk_y, i2))",
        "select * from t plan sort (t natural) order by a",
        "with recursive r (n) as (select 1 from rdb$database union all select n + 1 from r "
        "where n < 10) select * from r",
        "with a as (select 1 x from rdb$database), b as (select x from a) select * from b",
        "create view v (x, y) as select a, b from t",
        "create or alter view v as select a from t",
        "insert into t (a, b) values (1, 'x') returning a into :v",
        "insert into t select * from u",
        "update t set a = 1, b = b + 1 where c = 2 returning a",
        "update or insert into t (a, b) values (1, 2) matching (a)",
        "delete from t where a = 1 returning b",
        "merge into t using s on t.id = s.id when matched then update set a = s.a when not "
        "matched then insert (id, a) values (s.id, s.a)",
        "merge into t using (select * from u) s on t.id = s.id when not matched then insert "
        "values (s.id)",
        "select \"Mixed\" from \"Mixed Table\" m",
        "select a$b from t /* comment */ where /* c2 */ x = -1 -- tail",
        "select a --c1\n , b from t",
        "select current_timestamp, current_date, gen_id(g, 1), next value for g, 1.5e3, .5, -2 "
        "from rdb$database",
        "select iif(a > 1, 'a', 'b'), lpad(x, 10, '0'), dateadd(1 day to d), "
        "datediff(day, d1, d2), trim(both ' ' from s), position('a' in s) from t",
        "select a from t order by a nulls first rows 1 to 10",
        "select a from t offset 5 rows fetch next 3 rows only",
        "select (a + b) * 2 from t where (a + b) > 3 or (c = 1)",
        "select a from t for update of a with lock",
        "select * from t1 natural join t2 cross join t3",
        "select * from t1 join t2 using (a, b)",
        "select list(distinct a, ';') from t",
        "select a from t where a similar to 'x%' escape '\\'",
        "select a || 'x' collate unicode from t",
        "select 'it''s', _utf8 'x', date '2020-01-01' from rdb$database",
        "select arr[1], arr[1:2] from t",
        "select rdb$db_key, t.* from t",
        "select a from t where a starting with 'x' and b containing 'y'",
        "select udf_x(a, 1), maxvalue(a, b), upper(a) from t",
        "select a from t group by a collate unicode, extract(year from d)",
        "select sum(a) over_x from t",
        "select a from t where c = ? and d = :p",
        "select sum(a) over (partition by b order by c), row_number() over () from t",
        "select a from t where b is true and c is not false",
        "insert into t default values",
    };
    // EXPECT lets the loop go on after a refusal, so one run lists every statement that is
    // refused.
    for (const char* t : texts)
        EXPECT_TRUE(parsesFully(QString::fromUtf8(t))) << t;
}

// Statements Firebird 3 runs, found refused on real scripts.
TEST(SqlGrammar, StatementsTheServerRuns)
{
    // Backslashes here belong to the C++ literal: '\\' reaches the parser as a single backslash in
    // quotes. Full consumption matters for these entries: in "order by a desc, b ascending nulls
    // last" a grammar lacking ASCENDING could still match up to "b", and a bare Parse would report
    // success.
    const char* texts[] = {
        // predicates as values
        "select a = 1 from t2",
        "select a is null from t2",
        "select a = 1 and b > 2 as c, (a = b), not a = 1 from t2",
        "select a from t2 where (a = 1) = true",
        "select (a = 1) = true, (a is null) is not false from t2",
        // q-quoted and hexadecimal literals
        "select q'!it's!', q'{a;b}', q'(x)', q'[y]', q'<z>', Q'#a#' from t2",
        "select x'41', X'4a4B', x'' from t2",
        // character sets in a CAST
        "select cast(s as varchar(10) character set utf8), cast(s as char(2) character set "
        "win1252) from t2",
        // millisecond and week units
        "select dateadd(millisecond, 1, d), dateadd(1 millisecond to d), datediff(millisecond, "
        "d, d), datediff(millisecond from d to d), dateadd(week, 1, d), dateadd(-2 weekday to "
        "d) from t2",
        // non-reserved keywords as names
        "select 1 as page_size, action, t.first, skip, type, size from t2 t",
        "select a from action",
        // package functions
        "select pk.f(a), \"PK\".\"F\"(1) from t2",
        // SUBSTRING ... SIMILAR
        "select substring(s similar '%\\\"x\\\"%' escape '\\') from t2",
        // WITH inside sub-queries
        "select * from t2 where a in (with q as (select a from t1) select a from q)",
        "select (with q as (select a from t1) select max(a) from q) from t2",
        "select overlay(s placing 'x' from 1) from t2",
        "select a from t2 order by a desc, b ascending nulls last",
        "select * from t a join t1 b using (a) join t c using (a)",
        // booleans as values
        "select x or y from tb",
        "select not x from tb",
        "select 1 = 1 = true from rdb$database",
        "select not false is true is unknown from rdb$database",
        // q-literals delimited by a letter or a digit
        "select q'qxq', Q'Za''bZ', q'1 2 1' from t2",
        // an introducer before a hex string, TYPE OF in a CAST, hexadecimal numbers
        "select _utf8 x'41', _UTF8 'Z' from t2",
        "select cast('a' as type of column tb.c) from rdb$database",
        "select cast('a' as type of dn) from rdb$database",
        "select cast('a' as dn) from rdb$database",
        "select cast('a' as varchar(3)) from rdb$database",
        "select 0x10 a, 0x1F b from rdb$database",
        // signed hexadecimal numbers, NOT before a value, letter delimiters in their case,
        // a collation inside brackets
        "select -0x1 a, +0x2 b from rdb$database",
        "select 'false' <> not false from rdb$database",
        "select 'true' between (not true) and (not false) from rdb$database",
        "select q'qQ'q', Q'Qq''Q' from rdb$database",
        "select 'abc' = ('a' collate unicode) from rdb$database",
        "select * from (select * from x1) left join x2 on 1 = 1",
    };
    for (const char* t : texts)
        EXPECT_TRUE(parsesFully(QString::fromUtf8(t))) << t;
}

TEST(SqlGrammar, NamesKeywordsAndComments)
{
    struct Case {
        const char* text;
        bool ok;
    };
    // A false entry may fail in either of two ways, and the helper does not tell them apart: the
    // parse is refused, or it matches a shorter statement and leaves text behind, as "select a
    // from t" would leave "where".
    const Case cases[] = {
        {"select select from t", false},    // reserved word as a column
        {"select \"select\" from t", true}, // quoted, it is a name
        {"select a from \"from\"", true},
        {"select selectx from t", true}, // a reserved word only as a whole word
        {"select a$b, _x from t$1", true},
        {"select a from t where", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parsesFully(QString::fromUtf8(c.text)), c.ok) << c.text;

    // Cyrillic letters of code page 1251 are name characters.
    QString cyr = QString::fromUtf8("select \u0438\u043c\u044f from \u0422\u0430\u0431\u043b");
    // This call also leaves its tree in the shared parser, and the lines below read the table name
    // from it; another parse in between would replace that tree.
    ASSERT_TRUE(parsesFully(cyr));
    TCommonParser& p = SharedSqlParser();
    TParserSection* tr = FindSectionDeep(p.RootSection(), "TableRefName");
    ASSERT_NE(tr, nullptr);
    // Section text is 8-bit, in the encoding SqlTo8Bit produced, so it has to go back through
    // SqlFrom8Bit before it can be compared with Unicode text.
    EXPECT_EQ(SqlFrom8Bit(tr->Text()), QString::fromUtf8("\u0422\u0430\u0431\u043b"));
}

TEST(SqlGrammar, ReorderSelectItems)
{
    struct Case {
        const char* text;
        // Entry i holds the 0-based index of the old item that goes into slot i. For a, b, c the
        // list {2, 0, 1} puts c first, then a, then b.
        QList<int> positions;
        const char* expected;
    };
    // Only the item texts trade places; the commas, blanks and line breaks between them stay where
    // they were, as the second entry shows. A blank text and an empty position list return the
    // input unchanged.
    const Case cases[] = {
        {"select a, b, c from t", {2, 0, 1}, "select c, a, b from t"},
        {"select a,\n  b,c from t", {1, 0, 2}, "select b,\n  a,c from t"},
        // Every Select of a UNION chain is rewritten; later positions shift.
        {"select aaa, b from t union select x, yyyy from u",
         {1, 0},
         "select b, aaa from t union select yyyy, x from u"},
        // More items than fields: nothing changes.
        {"select a, b, c from t", {1, 0}, "select a, b, c from t"},
        // Fewer items: this Select stays, the ones before stay rewritten.
        {"select a, b from t union select x from u",
         {1, 0},
         "select b, a from t union select x from u"},
        {"select a into :v from t", {0}, "select a into :v from t"},
        {"  ", {0}, "  "},
        {"select a, b from t", {}, "select a, b from t"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReorderSelectItems(QString::fromUtf8(c.text), c.positions),
                  QString::fromUtf8(c.expected))
            << c.text;
}

// Unlike ReorderSelectItems, this helper works on the whole text or not at all: if one branch of a
// UNION does not fit the positions, the branches before it stay untouched too.
TEST(SqlGrammar, ReorderViewSelectList)
{
    struct Case {
        const char* text;
        QList<int> positions;
        // A null pointer means the text must come back exactly as it went in.
        const char* expected;
    };
    // Sorting by name survives a move, but sorting by place does not: in "select a, b from t order
    // by 2" the 2 means b, and after a swap it would mean a. Of the refused position lists, {0, 0}
    // repeats an index, {1, 2} goes out of range for two items, and {2, 1, 0} has one entry too
    // many.
    const Case cases[] = {
        // Commas inside parentheses, literals and quoted names belong to their item.
        {"select a, coalesce(b, c), d from t", {2, 0, 1}, "select d, a, coalesce(b, c) from t"},
        {"select cast(a as numeric(10, 2)), 'x, y' from t",
         {1, 0},
         "select 'x, y', cast(a as numeric(10, 2)) from t"},
        {"select \"a,b\", \"C\" from t", {1, 0}, "select \"C\", \"a,b\" from t"},
        {"select a as x, b y, t.c from t", {2, 1, 0}, "select t.c, b y, a as x from t"},
        {"select case when a > 0 then 1 else 0 end, b from t",
         {1, 0},
         "select b, case when a > 0 then 1 else 0 end from t"},
        {"select (select max(x) from u where u.k in (1, 2)), b from t",
         {1, 0},
         "select b, (select max(x) from u where u.k in (1, 2)) from t"},
        // Only the outer list moves, not that of a derived table.
        {"select a, b from (select b, a from t) d",
         {1, 0},
         "select b, a from (select b, a from t) d"},
        {"select distinct a, b from t", {1, 0}, "select distinct b, a from t"},
        {"select first 10 skip 2 a, b from t", {1, 0}, "select first 10 skip 2 b, a from t"},
        {"select a, b from t order by a", {1, 0}, "select b, a from t order by a"},
        {"select a, -- first\n b /* second */ from t",
         {1, 0},
         "select b, -- first\n a /* second */ from t"},
        {"select t.*, b from t", {1, 0}, "select b, t.* from t"},
        // Every branch of a UNION moves alike.
        {"select a, b from t union all select c, d from u",
         {1, 0},
         "select b, a from t union all select d, c from u"},
        // Left unchanged: a branch with another number of items, a WITH clause, places in
        // ORDER BY or GROUP BY, positions that are no permutation, the identity, an
        // unparsable text.
        {"select a, b from t union select x, y, z from u", {1, 0}, nullptr},
        {"select a, b, c from t union select x, y from u", {1, 0, 2}, nullptr},
        {"select a, b from t", {2, 1, 0}, nullptr},
        {"with c (x, y) as (select a, b from t) select x, y from c", {1, 0}, nullptr},
        {"select a, b from t order by 2", {1, 0}, nullptr},
        {"select a, count(*) from t group by 1", {1, 0}, nullptr},
        {"select a, b from t", {0, 0}, nullptr},
        {"select a, b from t", {1, 2}, nullptr},
        {"select a, b from t", {0, 1}, nullptr},
        {"select a, b from", {1, 0}, nullptr},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(ReorderViewSelectList(text, c.positions),
                  c.expected ? QString::fromUtf8(c.expected) : text)
            << c.text;
    }
}

// The head and body line lists are both input and output: the call parses them as one statement
// and, on success, moves the split so that the head ends with AS and the body starts with the
// query.
TEST(SqlGrammar, AnalyzeViewDefinition)
{
    QObject object;
    QString name;
    // AS is deliberately at the start of the body here. The call must take it out of there and
    // append it to the head as a separate line "AS ".
    QStringList head = {"CREATE VIEW V (X, \"y\")"};
    QStringList body = {"AS SELECT A, B FROM T", "JOIN U ON U.ID = T.ID"};
    TPrecompilerError error;
    // Starts as true because the first view has no asterisk; the false expected below can then
    // only come from the call.
    bool star = true;
    QStringList columns, tables;
    ASSERT_TRUE(AnalyzeViewDefinition(&object, name, head, error, star, columns, tables, body));
    EXPECT_EQ(name, "V");
    // The quoted column loses its quotes but keeps its lower case.
    EXPECT_EQ(columns, QStringList({"X", "y"}));
    EXPECT_EQ(tables, QStringList({"T", "U"}));
    EXPECT_FALSE(star);
    EXPECT_EQ(body, QStringList({"SELECT A, B FROM T", "JOIN U ON U.ID = T.ID"}));
    EXPECT_EQ(head, QStringList({"CREATE VIEW V (X, \"y\")", "AS "}));

    // The result variables are reused without being cleared, so the empty column list expected for
    // this view also shows that X and y from the first call are gone.
    head = {"CREATE VIEW W AS"};
    body = {"WITH C AS (SELECT * FROM T) SELECT * FROM C"};
    ASSERT_TRUE(AnalyzeViewDefinition(&object, name, head, error, star, columns, tables, body));
    EXPECT_EQ(name, "W");
    EXPECT_TRUE(columns.isEmpty());
    EXPECT_EQ(tables, QStringList({"T"})); // the common table expression is no table
    EXPECT_TRUE(star);
    EXPECT_EQ(body.first(), "WITH C AS (SELECT * FROM T) SELECT * FROM C");

    head = {"CREATE VIEW V AS"};
    body = {"SELECT A FROM"};
    EXPECT_FALSE(AnalyzeViewDefinition(&object, name, head, error, star, columns, tables, body));
    EXPECT_TRUE(error.ErrorText.startsWith("Precompiler Error: '"))
        << error.ErrorText.toStdString();
    // The scan ran to the end of the text (after the last line's break).
    EXPECT_EQ(error.Line, 3);
    EXPECT_EQ(error.Column, 1);
    EXPECT_TRUE(error.ErrorText.contains("FROM")) << error.ErrorText.toStdString();

    // Hostile nesting is refused with the reason.
    head = {"CREATE VIEW V AS"};
    // Ten thousand brackets on each side must end in an ordinary false result with a message of
    // its own, which names the nesting instead of quoting a piece of the text.
    body = {"SELECT " + QString(10000, '(') + "1" + QString(10000, ')') + " FROM T"};
    EXPECT_FALSE(AnalyzeViewDefinition(&object, name, head, error, star, columns, tables, body));
    EXPECT_EQ(error.ErrorText,
              "Precompiler Error: The statement is nested too deeply to be parsed");

    // Without CREATE VIEW in front, a valid SELECT is still refused, as the helper expects a view
    // definition.
    head = {"SELECT A FROM T"};
    body.clear();
    EXPECT_FALSE(AnalyzeViewDefinition(&object, name, head, error, star, columns, tables, body));
    EXPECT_FALSE(AnalyzeViewDefinition(nullptr, name, head, error, star, columns, tables, body));
}

TEST(SqlGrammar, TableNamesSelectTextAndWith)
{
    // The stale entry must disappear: the list is replaced by the call, not appended to.
    QStringList list{"stale"};
    ASSERT_TRUE(GetSelectTableNames("create view v as select a from t1 join t2 on 1 = 1", list));
    EXPECT_EQ(list, QStringList({"t1", "t2"}));
    // A Select directly under the root gives no names; sub-selects do.
    ASSERT_TRUE(GetSelectTableNames("select a from t where b in (select c from u)", list));
    // Table t of the outer query is left out; only u from the sub-query is reported. For the
    // CREATE VIEW above, the query sits below the view statement, so its tables do count.
    EXPECT_EQ(list, QStringList({"u"}));
    EXPECT_FALSE(GetSelectTableNames("select from", list));

    EXPECT_TRUE(IsSelectText("/* x */ select a from t"));
    // The answer does not depend on the first keyword: an INSERT fed by a query counts as select
    // text, while one with VALUES does not. Leading comments are skipped, and a text with nothing
    // but a comment gives false.
    EXPECT_TRUE(IsSelectText("insert into t select * from u"));
    EXPECT_FALSE(IsSelectText("insert into t values (1)"));
    EXPECT_FALSE(IsSelectText("-- only a comment"));
    EXPECT_FALSE(IsSelectText("drop table t"));

    // A false result has two meanings, and this flag separates them: it stays false when the
    // statement parsed and has no WITH, and becomes true when the text could not be parsed.
    bool failed = false;
    EXPECT_TRUE(HasWithClause("with a as (select 1 x from rdb$database) select * from a", failed));
    EXPECT_FALSE(failed);
    EXPECT_FALSE(HasWithClause("select 1 from rdb$database", failed));
    EXPECT_FALSE(failed);
    EXPECT_FALSE(HasWithClause("with broken", failed));
    EXPECT_TRUE(failed);
}

// The helper reports columns only for a query on one plain table. A second table, a join, a
// sub-query among the fields or a procedure call gives an empty list and an empty table name, yet
// does not count as a failure.
TEST(SqlGrammar, SingleTableColumns)
{
    struct Case {
        const char* text;
        QStringList columns;
        const char* table;
        bool failed;
    };
    // Column names come back normalised, without their qualifier: t.a gives A, while "b" in quotes
    // keeps its case. The table text keeps its spelling and includes the alias, as in "t x". Blank
    // text is no failure, unlike a statement that cannot be parsed.
    const Case cases[] = {
        {"select t.a, \"b\" from t", {"A", "b"}, "t", false},
        {"select a, b from t x where a = 1", {"A", "B"}, "t x", false},
        {"select * from t", {"*"}, "t", false},
        {"select a from t1, t2", {}, "", false},
        {"select a from t1 join t2 on t1.a = t2.a", {}, "", false},
        {"select a from t1 natural join t2", {}, "", false},
        {"select (select max(x) from u), a from t", {}, "", false},
        {"select a from p(1)", {}, "", false},
        {"-- comment\nselect a from t", {"A"}, "t", false},
        {"select from", {}, "", true},
        {"   ", {}, "", false},
    };
    for (const Case& c : cases) {
        QStringList list{"stale"};
        QString table = "stale";
        // Starts as the opposite of the expected value, so the comparison passes only if the call
        // sets the flag.
        bool failed = !c.failed;
        GetSingleTableColumns(QString::fromUtf8(c.text), list, failed, table);
        EXPECT_EQ(list, c.columns) << c.text;
        EXPECT_EQ(table, QString::fromUtf8(c.table)) << c.text;
        EXPECT_EQ(failed, c.failed) << c.text;
    }
}

TEST(SqlGrammar, ViewColumnListAndNormalize)
{
    TPrecompilerError error;
    QString list;
    GetViewColumnList("create view v (a, \"B\", c) as select 1, 2, 3 from rdb$database", error,
                      list);
    // The list comes back as it was written, with case and quotes kept, whereas
    // AnalyzeViewDefinition returns separate names with the quotes removed.
    EXPECT_EQ(list, "a, \"B\", c");
    GetViewColumnList("create view v as select 1 from rdb$database", error, list);
    // A view without a column list must reset the text, which still holds the list from the call
    // before.
    EXPECT_EQ(list, "");
    GetViewColumnList("create view v (a b) as select 1 from t", error, list);
    // The message quotes the word that did not fit. In "create view v (a b)" the bracket is
    // character 15 and a is 16, so b stands at column 18.
    EXPECT_EQ(error.ErrorText, "Precompiler Error: 'b'.");
    EXPECT_EQ(error.Line, 1);
    EXPECT_EQ(error.Column, 18);

    EXPECT_EQ(NormalizeIdentifier("abc"), "ABC");
    EXPECT_EQ(NormalizeIdentifier("\"abc\""), "abc");
    // A lone quote has no partner to close it and is returned unchanged.
    EXPECT_EQ(NormalizeIdentifier("\""), "\"");
    // The outer quotes go and a doubled quote inside becomes a single one.
    EXPECT_EQ(DequoteString("\"a\"\"b\"", '"'), "a\"b");
    // A block comment turns into one blank, which keeps the words around it apart; with the blanks
    // on either side that makes three. A line comment vanishes but its line break stays, and the
    // dashes inside the literal are not taken for a comment.
    EXPECT_EQ(RemoveSqlComments("a /* x */ '--y' -- z\nb"), "a   '--y' \nb");
    EXPECT_EQ(TrimCrLfPairs("\r\n\r\nab\r\n"), "ab");
}

TEST(SqlGrammar, CheckSelectSyntaxGivesThePlaceOfTheFault)
{
    struct Case {
        const char* text;
        // Both count from 1, which leaves 0 free to mark a text without a fault.
        int line, column; // 0: no error
    };
    const Case cases[] = {
        {"select a from t", 0, 0},
        {"select a\nfrom t\nwhere a = 1", 0, 0},
        {"select a from t;", 0, 0},
        {"select ID,\n  NAME,\n  , X FROM T", 3, 3},
        {"select a,\nfrom t", 2, 5},
        // Another statement fails where it stops being a SELECT.
        {"  drop table t", 1, 4},
        {"\n  delete from t", 2, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // The call returns nothing, so an empty ErrorText is the only sign of success. Starting
        // from a stale message shows that a valid text clears it.
        TPrecompilerError error{"stale", 9, 9};
        CheckSelectSyntax(QString::fromLatin1(c.text), error);
        if (c.line == 0) {
            EXPECT_TRUE(error.ErrorText.isEmpty()) << error.ErrorText.toStdString();
            // For a valid text only the message is checked; Line and Column are left out of the
            // comparison.
            continue;
        }
        EXPECT_EQ(error.Line, c.line);
        EXPECT_EQ(error.Column, c.column);
        EXPECT_TRUE(error.ErrorText.startsWith("Precompiler Error: '")) << error.ErrorText.toStdString();
        EXPECT_TRUE(error.ErrorText.endsWith("'.")) << error.ErrorText.toStdString();
    }
}
