// Layout of SQL texts by the formatter: golden outputs, exact bytes with CR LF breaks.
#include "sqlparse/format/SQLFormat.h"
#include "sqlparse/dialects/SimpleSqlParser.h"

#include "tests/sqlparse/dialects/QStringPrinter.h"

#include <gtest/gtest.h>

#include <QFile>

#include <functional>

using namespace harlock;

namespace {

// Expected texts are written with LF; the formatter writes CR LF.
QString Crlf(const char* s)
{
    // Each LF gains a CR, so the text passed in must hold LF alone: a CR LF already there would
    // come out as CR CR LF and match nothing the formatter writes.
    return QString::fromUtf8(s).replace(QLatin1String("\n"), QLatin1String("\r\n"));
}

using Tweak = std::function<void(TSQLFormatOptions&)>;

// One row of a golden table, filled in place as an aggregate. The last two members may be left
// out, but they go by position, so a row that needs only a selection column still spells out the
// tweak as nullptr, as in {..., nullptr, 10}.
struct Golden {
    const char* name;
    const char* input;
    const char* expected; // LF for CR LF
    // An empty function tests false in Run, which then leaves the options at their defaults.
    Tweak tweak = nullptr;
    // Zero is a real column, so the mark for "no selection" has to be negative.
    int selectionColumn = -1; // >= 0: formatted as a selection starting there
};

// Formats one row with a formatter that the rows of a table share. The options are rebuilt from
// their defaults each time, so a row's tweak ends with that row and the order of the rows does not
// matter.
QString Run(TSQLFormat& format, const Golden& g)
{
    // The factory's server type stays; the base rules' test class has none.
    const int type = format.Options.ServerType;
    // This also wipes the server type, which is why it was read beforehand and is put back on the
    // next line.
    format.Options = TSQLFormatOptions{};
    format.Options.ServerType = type ? type : 10;
    // The tweak comes after the reset and the server type, so it has the last word on every
    // option.
    if (g.tweak)
        g.tweak(format.Options);
    // The QString is a temporary that ends with this statement. The formatter must therefore hold
    // on to the text itself until the call below formats it.
    format.SetSQLText(QString::fromUtf8(g.input));
    return g.selectionColumn >= 0 ? format.FormatSelection(g.selectionColumn) : format.FormatText();
}

// Runs the rows in order on the one formatter. EXPECT_EQ does not stop at a mismatch, so the rows
// after a failing one are still checked, and the row's name tells which one failed.
void ExpectGolden(TSQLFormat& format, const std::vector<Golden>& rows)
{
    for (const Golden& g : rows)
        EXPECT_EQ(Run(format, g), Crlf(g.expected)) << g.name;
}

// Clears the whole mask, so no clause sends its first element to a line of its own. Later elements
// then align under the first: "SELECT A," is followed by seven blanks and B, seven being the width
// of "SELECT" and its blank.
const Tweak NoFirstElement = [](TSQLFormatOptions& o) { o.CRLFFirstElement = 0; };

} // namespace

// Pairs of rows show where a context starts and ends. In ALTER TABLE the bracket of DECIMAL(10, 2)
// is the first level and its comma is closed up to "10,2"; inside a column list it is the second
// level and the blank stays. Likewise double blanks shrink up to INTEGER in the DOMAIN row and
// stay after it, while an INDEX that comes soon enough has them all shrunk.
TEST(SQLFormat, StatementContexts)
{
    auto format = CreateSQLFormat(10);
    // The factory hands back a null pointer for a code it does not know, so the test stops here
    // instead of dereferencing it below.
    ASSERT_TRUE(format);
    // In the row with tab width 0 one blank must remain, though a tab of that width would give
    // none; otherwise a and b would become one word. Outside quotes the lone CR between d and e
    // counts as a line break, and a run of empty lines shrinks to one.
    ExpectGolden(*format, {
        {"empty", "", ""},
        {"blanks only", "  \n\t \r\n", ""},
        {"no context words", "a  b\tc\r\nd\re\nf", "a  b    c\nd\ne\nf",
         [](TSQLFormatOptions& o) { o.TabWidth = 4; }},
        {"tab width 0 keeps the tokens apart", "a\tb", "a b"},
        {"tab in quotes kept", "x '\t'", "x '\t'", [](TSQLFormatOptions& o) { o.TabWidth = 4; }},
        {"column list", "CREATE TABLE T (A INTEGER, B INTEGER)", "CREATE TABLE T(\n    A INTEGER,\n    B INTEGER)"},
        {"blank lines shrink, single break stays",
         "CREATE TABLE T (A INTEGER)\n\n\n\nEXTERNAL FILE 'x'\nX;",
         "CREATE TABLE T(\n    A INTEGER)\n\nEXTERNAL FILE 'x'\nX;"},
        {"NOT NULL joined", "CREATE TABLE T (A INTEGER NOT\nNULL)", "CREATE TABLE T(\n    A INTEGER NOT NULL)"},
        {"DECIMAL at depth 1", "ALTER TABLE T ADD X DECIMAL(10, 2)", "ALTER TABLE T ADD X DECIMAL(10,2)"},
        {"DECIMAL at depth 2", "CREATE TABLE T (A DECIMAL(10, 2), B INTEGER)",
         "CREATE TABLE T(\n    A DECIMAL(10, 2),\n    B INTEGER)"},
        {"CREATE dropped after 4 tokens", "CREATE  DOMAIN  D AS INTEGER  DEFAULT  0",
         "CREATE DOMAIN D AS INTEGER  DEFAULT  0"},
        {"object word in time", "CREATE  UNIQUE  ASC INDEX  I ON T (A)", "CREATE UNIQUE ASC INDEX I ON T(\n    A)"},
        {"unmatched closing bracket", "CREATE TABLE T (A INTEGER))", "CREATE TABLE T(\n    A INTEGER))"},
        {"block indentation", "CREATE PROCEDURE P AS\nBEGIN\nIF (1 = 1) THEN\nBEGIN\nX = 1;\nEND\nEND",
         "CREATE PROCEDURE P AS\nBEGIN\n  IF (1 = 1) THEN\n  BEGIN\n    X = 1;\n  END\nEND"},
    });
}

// The margin itself is still usable. With 20, "SELECT AAAAAAAA," takes 16 columns and the next
// name would reach 25, so the line breaks; "  BBBBBBBB, CCCCCCCC" is exactly 20 long and stays
// whole. The continuation indent stays at two blanks however many lines follow.
TEST(SQLFormat, Wrapping)
{
    auto format = CreateSQLFormat(10);
    const Tweak narrow = [](TSQLFormatOptions& o) { o.RightMargin = 20; };
    // The SELECT rows set coSelect in InLine, since otherwise each comma would break the line and
    // the margin would have nothing to do. The last row holds no SQL word at all, to show that
    // text which is merely copied is wrapped too.
    ExpectGolden(*format, {
        {"wrap with continuation indent",
         "SELECT AAAAAAAA, BBBBBBBB, CCCCCCCC FROM T", "SELECT AAAAAAAA,\n  BBBBBBBB, CCCCCCCC\nFROM T",
         [](TSQLFormatOptions& o) { o.RightMargin = 20; o.CRLFFirstElement = 0; o.InLine = coSelect; }},
        {"no comma starts a line", "SELECT AAAAAAAAAAAAA, B", "SELECT\n  AAAAAAAAAAAAA, B",
         [](TSQLFormatOptions& o) { o.RightMargin = 20; o.InLine = coSelect; }},
        {"indent added once", "SELECT AAAAAAAAAAAAA, BBBBBBBBBBBBBBBBB, CCCCCCCCCCCCCCCCC",
         "SELECT\n  AAAAAAAAAAAAA,\n  BBBBBBBBBBBBBBBBB,\n  CCCCCCCCCCCCCCCCC",
         [](TSQLFormatOptions& o) { o.RightMargin = 20; o.InLine = coSelect; }},
        {"copied text wraps too", "aaaaaaaaaa bbbbbbbbbb cccccccccc", "aaaaaaaaaa\n  bbbbbbbbbb\n  cccccccccc", narrow},
    });
}

// Two masks act on each clause independently: a bit in CRLFFirstElement puts the first element on
// a new line, a bit in InLine keeps the elements after it on the same line. The rows go through
// the four combinations for coSelect.
TEST(SQLFormat, SelectLayout)
{
    auto format = CreateSQLFormat(10);
    // One text serves several rows, so what differs between their outputs comes from the options
    // alone.
    const char* query = "SELECT A, B FROM T WHERE X = 1 AND Y = 2 ORDER BY A";
    // A selection's first line gets no indent, because the text before it already fills those
    // columns. With column 10, SELECT is written bare, A gets 10 + 2 = 12 blanks and FROM gets 10.
    // A statement on a later line of the selection goes by its own column instead: after "X;" the
    // SELECT at column 2 stays there.
    ExpectGolden(*format, {
        {"defaults", query, "SELECT\n  A,\n  B\nFROM\n  T\nWHERE\n  X = 1 AND\n  Y = 2\nORDER BY\n  A"},
        {"crSelect off", query,
         "SELECT A,\n       B\nFROM\n  T\nWHERE\n  X = 1 AND\n  Y = 2\nORDER BY\n  A",
         [](TSQLFormatOptions& o) { o.CRLFFirstElement &= ~coSelect; }},
        {"ilSelect on", query, "SELECT\n  A, B\nFROM\n  T\nWHERE\n  X = 1 AND\n  Y = 2\nORDER BY\n  A",
         [](TSQLFormatOptions& o) { o.InLine = coSelect; }},
        {"ilSelect on, crSelect off", query,
         "SELECT A, B\nFROM\n  T\nWHERE\n  X = 1 AND\n  Y = 2\nORDER BY\n  A",
         [](TSQLFormatOptions& o) { o.InLine = coSelect; o.CRLFFirstElement &= ~coSelect; }},
        {"no first elements", query, "SELECT A,\n       B\nFROM T\nWHERE X = 1 AND\n      Y = 2\nORDER BY A",
         NoFirstElement},
        {"opOrAndLeft", "SELECT A FROM T WHERE X = 1 AND Y = 2",
         "SELECT\n  A\nFROM\n  T\nWHERE\n  X = 1\n  AND Y = 2",
         [](TSQLFormatOptions& o) { o.OrAnd = opOrAndLeft; }},
        {"opOrAndFull", "SELECT A FROM T WHERE X = 1 OR Y = 2",
         "SELECT\n  A\nFROM\n  T\nWHERE\n  X = 1\n   OR\n  Y = 2",
         [](TSQLFormatOptions& o) { o.OrAnd = opOrAndFull; }},
        {"BETWEEN never broken", "SELECT A FROM T WHERE X BETWEEN 1 AND 2 AND Y = 3",
         "SELECT\n  A\nFROM\n  T\nWHERE\n  X BETWEEN 1 AND 2 AND\n  Y = 3"},
        {"joins in FROM", "select a.x, b.y from t a join u b on a.id=b.id where a.x>1 and b.y<2 order by 1",
         "select\n  a.x,\n  b.y\nfrom\n  t a\n  join u b on a.id = b.id\nwhere\n  a.x > 1 and\n  b.y < 2\norder by\n  1"},
        {"joins by the settings' defaults",
         "select a.x, b.y from t a join u b on a.id=b.id where a.x>1 and b.y<2 order by 1",
         "select a.x,\n       b.y\nfrom t a\n     join u b on a.id = b.id\nwhere a.x > 1 and\n      b.y < 2\norder by 1",
         NoFirstElement},
        {"function call keeps its bracket, a keyword does not", "SELECT F(A) FROM T WHERE X IN(1, 2)",
         "SELECT\n  F(A)\nFROM\n  T\nWHERE\n  X IN (1, 2)"},
        {"space before bracket", "SELECT F(A) FROM T", "SELECT\n  F (A)\nFROM\n  T",
         [](TSQLFormatOptions& o) { o.Option |= opSpaceBeforeBracket; }},
        {"statement at column 8", "        SELECT A FROM T",
         "        SELECT\n          A\n        FROM\n          T"},
        {"second statement keeps its column", "SELECT A FROM T;\n    SELECT B FROM U;",
         "SELECT\n  A\nFROM\n  T;\n    SELECT\n      B\n    FROM\n      U;"},
        {"selection at column 10", "SELECT A FROM T", "SELECT\n            A\n          FROM\n            T",
         nullptr, 10},
        {"selection: later lines from their own column", "X;\n  SELECT A FROM T",
         "X;\n  SELECT\n    A\n  FROM\n    T", nullptr, 10},
        {"format query off", query, query, [](TSQLFormatOptions& o) { o.Option &= ~opFormatQuery; }},
    });
}

// A nested SELECT is placed from its bracket: in "  X IN (" the bracket is at column 7, so SELECT
// goes to 9 and its elements to 11, while the closing bracket returns to the clause's indent of 2.
TEST(SQLFormat, SubQueriesCaseAndComments)
{
    auto format = CreateSQLFormat(10);
    const char* sub = "SELECT A FROM T WHERE X IN (SELECT A FROM T)";
    // The row with spaces into brackets assigns Option instead of adding to it, which also turns
    // the sub-query layout off and keeps the query on one line. In the line comment row the break
    // after "-- first" is needed, or B would become part of the comment.
    ExpectGolden(*format, {
        {"sub-query laid out", sub,
         "SELECT\n  A\nFROM\n  T\nWHERE\n  X IN (\n         SELECT\n           A\n         FROM\n           T\n  )"},
        {"sub-query inline", sub, "SELECT\n  A\nFROM\n  T\nWHERE\n  X IN (SELECT A FROM T)",
         [](TSQLFormatOptions& o) { o.Option &= ~opFormatSubQuery; }},
        {"sub-query with spaces into brackets", sub, "SELECT\n  A\nFROM\n  T\nWHERE\n  X IN ( SELECT A FROM T )",
         [](TSQLFormatOptions& o) { o.Option = opFormatQuery | opSpaceIntoBracket; }},
        {"CASE", "SELECT CASE WHEN A = 1 THEN 'x' WHEN A = 2 THEN 'y' ELSE 'z' END FROM T",
         "SELECT\n  CASE\n    WHEN A = 1 THEN 'x'\n    WHEN A = 2 THEN 'y'\n    ELSE 'z'\n  END\nFROM\n  T"},
        {"CASE in an in-line clause", "SELECT CASE WHEN A = 1 THEN 2 END FROM T",
         "SELECT\n  CASE WHEN A = 1 THEN 2 END\nFROM\n  T", [](TSQLFormatOptions& o) { o.InLine = coSelect; }},
        {"line comment in a select list", "SELECT A, -- first\nB FROM T",
         "SELECT\n  A, -- first\n  B\nFROM\n  T"},
        {"cases applied, strings and quoted names kept", "select 'MiXed', \"MyCol\", Col from Tab",
         "SELECT\n  'MiXed',\n  \"MyCol\",\n  col\nFROM\n  tab",
         [](TSQLFormatOptions& o) { o.CaseReservedWord = cwUpper; o.CaseIdentifier = cwLower; }},
        {"upper-lower case", "select a from t", "Select\n  A\nFrom\n  T",
         [](TSQLFormatOptions& o) { o.CaseReservedWord = cwUpperLower; o.CaseIdentifier = cwUpperLower; }},
        {"insert", "INSERT INTO T (A, B) VALUES (1, 2)", "INSERT INTO\n  T(A, B)\nVALUES\n  (1, 2)"},
        {"update", "UPDATE T SET A = 1, B = 2 WHERE C = 3", "UPDATE\n  T\nSET\n  A = 1,\n  B = 2\nWHERE\n  C = 3"},
    });
}

// INTO :X stays on one line inside a block, unlike the other clauses. In the FOR row the query's
// layout has to end at DO, so that SUSPEND returns to the block's indent of 2. The GRANT row has
// its counterpart in BaseRulesLeaveGrantToTheContext.
TEST(SQLFormat, InterBaseDialect)
{
    auto format = CreateSQLFormat(10);
    ExpectGolden(*format, {
        {"SELECT in a trigger body",
         "CREATE TRIGGER TR ACTIVE ON CONNECT\nAS\nBEGIN\n  SELECT A FROM T INTO :X;\nEND",
         "CREATE TRIGGER TR ACTIVE ON CONNECT\nAS\nBEGIN\n  SELECT\n    A\n  FROM\n    T\n  INTO :X;\nEND"},
        {"FOR SELECT ends before DO", "BEGIN\n  FOR SELECT A FROM T INTO :X DO\n    SUSPEND;\nEND",
         "BEGIN\n  FOR\n  SELECT\n    A\n  FROM\n    T\n  INTO :X DO\n  SUSPEND;\nEND"},
        {"GRANT SELECT as DML", "GRANT SELECT ON T TO U", "GRANT\n  SELECT\n    ON T TO U"},
    });
}

namespace {

// The base rules with the InterBase/Firebird parser, for what the dialect changes.
class TBaseRulesFormat : public TSQLFormat {
public:
    // Init is called from this constructor because a virtual call made while TSQLFormat is still
    // being constructed would not reach the override below.
    TBaseRulesFormat() { Init(); }

protected:
    void InitDialect() override { FParser = std::make_unique<TSimpleIBParser>(); }
};

} // namespace

// The same GRANT that TIBSQLFormat splits over three lines comes out unchanged here, which shows
// that the split belongs to the dialect and not to the base rules.
TEST(SQLFormat, BaseRulesLeaveGrantToTheContext)
{
    // Built directly and not through the factory, so this is the case in which Run falls back to
    // server type 10.
    TBaseRulesFormat format;
    ExpectGolden(format, {{"GRANT", "GRANT SELECT ON T TO U", "GRANT SELECT ON T TO U"}});
}

// Checks the class for each code, that HasSQLFormat agrees with the factory, and that the
// formatter carries its code in Options, which Run relies on when it resets them.
TEST(SQLFormat, Factory)
{
    // The checks take a raw pointer that may be null. A dynamic_cast of null gives null, so a code
    // that unexpectedly has no formatter fails its row instead of crashing; only the last row
    // wants null.
    const struct {
        std::vector<int> codes;
        std::function<bool(TSQLFormat*)> is;
        const char* name;
    } rows[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, [](TSQLFormat* f) { return dynamic_cast<TIBSQLFormat*>(f); }, "InterBase"},
        {{11, 17, 21, 22}, [](TSQLFormat* f) { return dynamic_cast<TMSSQLFormat*>(f); }, "SQL Server"},
        {{12, 13}, [](TSQLFormat* f) { return dynamic_cast<TMySQLFormat*>(f); }, "MySQL"},
        {{14}, [](TSQLFormat* f) { return dynamic_cast<TOraSQLFormat*>(f); }, "Oracle"},
        {{18}, [](TSQLFormat* f) { return dynamic_cast<TPgSQLFormat*>(f); }, "PostgreSQL"},
        {{19}, [](TSQLFormat* f) { return dynamic_cast<TDB2SQLFormat*>(f); }, "DB2"},
        {{0, 15, 16, 20, 23, 127}, [](TSQLFormat* f) { return f == nullptr; }, "none"},
    };
    for (const auto& row : rows)
        for (int code : row.codes) {
            auto format = CreateSQLFormat(code);
            EXPECT_TRUE(row.is(format.get())) << row.name << " " << code;
            EXPECT_EQ(HasSQLFormat(code), format != nullptr) << code;
            if (format) {
                EXPECT_EQ(format->Options.ServerType, code);
            }
        }
    // 10 | 0x80 is 138 and has to give the same class as 10.
    EXPECT_TRUE(dynamic_cast<TIBSQLFormat*>(CreateSQLFormat(10 | 0x80).get())); // high bit ignored
    EXPECT_TRUE(dynamic_cast<TMySQLFormat*>(CreateSQLFormat(13 | 0x80).get()));
}

// In the GO row two BEGINs are still open when GO arrives: SET stands at column 4, yet GO and the
// CREATE TABLE after it start at column 0. In the trigger row INSERT and UPDATE name events and
// stay in the line, while the DELETE after AS is a statement and is laid out.
TEST(SQLFormat, SqlServerDialect)
{
    auto format = CreateSQLFormat(11);
    ExpectGolden(*format, {
        {"GO resets the depth inside BEGIN ... END",
         "CREATE PROCEDURE P @A INT AS\nBEGIN\nIF @A > 1\nBEGIN\nSET @A = 1\nGO\nCREATE TABLE T (A INT)",
         "CREATE PROCEDURE P\n  @A INT\n  AS\nBEGIN\n  IF @A > 1\n  BEGIN\n    SET @A = 1\nGO\nCREATE TABLE T(\n    A INT)"},
        {"parameters without brackets, one per line", "CREATE PROCEDURE P @A INT, @B INT AS SELECT 1", "CREATE PROCEDURE P\n  @A INT,\n  @B INT\n  AS\n  SELECT\n    1"},
        {"trigger events are no statements", "CREATE TRIGGER TR ON T AFTER INSERT, UPDATE AS\nDELETE FROM U", "CREATE TRIGGER TR ON T AFTER INSERT, UPDATE AS\nDELETE\nFROM\n  U"},
        {"declarations", "DECLARE @X INT,\n @Y VARCHAR(10)", "DECLARE @X INT,\n@Y VARCHAR(10)"},
    });
}

// END IF closes only the IF, so the END after it still matches BEGIN at column 0. START WITH is
// read by its context: in a sequence it is an option on one indented line, in a query it heads a
// clause with its condition on the line below.
TEST(SQLFormat, OracleDialect)
{
    auto format = CreateSQLFormat(14);
    ExpectGolden(*format, {
        {"block with a declaration section",
         "DECLARE\nX NUMBER(10,2);\nBEGIN\nIF X > 1 THEN\nSELECT C INTO X FROM T;\nEND IF;\nEND;\n/", "DECLARE\n  X NUMBER(10,2);\nBEGIN\n  IF X > 1 THEN\n    SELECT\n      C\n    INTO X\n    FROM\n      T;\n  END IF;\nEND;\n/"},
        {"sequence options", "CREATE SEQUENCE S INCREMENT BY 1 START WITH 1 NOCYCLE", "CREATE SEQUENCE S\n  INCREMENT BY 1\n  START WITH 1\n  NOCYCLE"},
        {"hierarchical query", "SELECT A FROM T START WITH A = 1 CONNECT BY PRIOR A = B", "SELECT\n  A\nFROM\n  T\nSTART WITH\n  A = 1 CONNECT BY PRIOR A = B"},
    });
}

// Whether a dollar-quoted body is laid out depends on the language, which is named only after the
// body. The plpgsql body is formatted, while the sql body keeps even its three blanks. In the last
// row the sequence name and "no" keep their case although reserved words are upper-cased.
TEST(SQLFormat, PostgreSQLDialect)
{
    auto format = CreateSQLFormat(18);
    ExpectGolden(*format, {
        {"type cast stays joined", "SELECT X::INTEGER, Y FROM T", "SELECT\n  X::INTEGER,\n  Y\nFROM\n  T"},
        {"dollar-quoted body formatted",
         "CREATE FUNCTION F() RETURNS INTEGER AS $$\nBEGIN\nSELECT A INTO X FROM T;\nRETURN X;\nEND;\n$$ LANGUAGE plpgsql;",
         "CREATE FUNCTION F()\n  RETURNS INTEGER\n  AS\n$$\nBEGIN\n  SELECT\n    A\n  INTO X\n  FROM\n    T;\n  RETURN X;\nEND;\n$$\n  LANGUAGE plpgsql;"},
        {"body of another language copied", "CREATE FUNCTION F() RETURNS INTEGER AS $$ select   1 $$ LANGUAGE sql;", "CREATE FUNCTION F()\n  RETURNS INTEGER\n  AS\n$$ select   1 $$\n  LANGUAGE sql;"},
        {"keywords cased in contexts", "create sequence s increment 1 no minvalue cache 1", "CREATE SEQUENCE s\n  INCREMENT 1\n  no MINVALUE\n  CACHE 1",
         [](TSQLFormatOptions& o) { o.CaseReservedWord = cwUpper; }},
    });
}

// IF has two readings here. In DROP TABLE IF EXISTS it must open no block, or the CREATE after it
// would be indented; in a procedure it opens one that END IF closes. A trigger without BEGIN has
// no END to wait for, so its semicolon ends it and the next SELECT starts at column 0.
TEST(SQLFormat, MySQLDialect)
{
    auto format = CreateSQLFormat(13);
    ExpectGolden(*format, {
        {"column list", "CREATE TABLE T (ID INT NOT NULL, NAME VARCHAR(20)) ENGINE=InnoDB;", "CREATE TABLE T(\n    ID INT NOT NULL,\n    NAME VARCHAR (20)\n) ENGINE = InnoDB;"},
        {"IF EXISTS opens no block", "DROP TABLE IF EXISTS T;\nCREATE TABLE U (A INT);", "DROP TABLE IF EXISTS T;\n\nCREATE TABLE U(\n    A INT\n);"},
        {"procedure with blocks",
         "CREATE PROCEDURE P(IN A INT, OUT B INT)\nBEGIN\nIF A > 1 THEN SET B = 1; ELSE SET B = 2; END IF;\n"
         "SELECT C INTO B FROM T WHERE D = A;\nEND;",
         "CREATE PROCEDURE P (\n        IN A INT,\n        OUT B INT\n    )\nBEGIN\n  IF A > 1 THEN\n    SET B = 1;\n  ELSE\n    SET B = 2;\n  END IF;\n  SELECT\n    C\n  INTO B\n  FROM\n    T\n  WHERE\n    D = A;\nEND;"},
        {"function", "CREATE FUNCTION F(X INT) RETURNS INT DETERMINISTIC\nBEGIN\nRETURN X + 1;\nEND;", "CREATE FUNCTION F ( X INT\n    )RETURNS INT\n     DETERMINISTIC\n    \nBEGIN\n  RETURN X + 1;\nEND;"},
        {"trigger without a block ends at its semicolon",
         "CREATE TRIGGER TR BEFORE INSERT ON T FOR EACH ROW SET NEW.A = 1;\nSELECT 1;", "CREATE TRIGGER TR\n  BEFORE INSERT ON T\n  FOR EACH ROW SET NEW . A = 1;\n\n\nSELECT\n  1;"},
        {"assignment kept", "SELECT @A := 1", "SELECT\n  @A := 1"},
        {"account name", "CREATE DEFINER='root'@'localhost' VIEW V AS SELECT A FROM T;", "CREATE DEFINER = 'root'@'localhost' VIEW V\nAS\n  SELECT\n    A\n  FROM\n    T;"},
    });
}

TEST(SQLFormat, CancelFlagEndsTheRun)
{
    auto format = CreateSQLFormat(10);
    // Raised before the run starts, so the outcome depends on no second thread and no timing.
    std::atomic<bool> cancel{true};
    // The formatter gets the address, so lowering the flag further down reaches it without another
    // call.
    format->SetCancelFlag(&cancel);
    format->SetSQLText(QStringLiteral("SELECT A FROM T"));
    EXPECT_TRUE(format->FormatText().isEmpty());
    EXPECT_TRUE(format->Cancelled());
    cancel = false;
    // No SetSQLText comes before this call: a cancelled run must leave the text in place, so that
    // the formatter can simply be run again.
    EXPECT_FALSE(format->FormatText().isEmpty());
    EXPECT_FALSE(format->Cancelled());
}

TEST(SQLFormat, FormatterUsedAgainFormatsLikeANewOne)
{
    // Nothing of one run reaches the next: the second text, formatted after the first
    // (whose text is gone by then), comes out as a new formatter writes it.
    const char* texts[] = {
        "SELECT\tA, B BETWEEN 1 AND 2\tFROM T WHERE X IN (SELECT Y FROM U) AND Z = 'a\tb';",
        "CREATE TABLE T (A DECIMAL(10,2),\n\n B INTEGER NOT NULL)",
        "CREATE FUNCTION F() RETURNS INTEGER AS $$\nBEGIN\nSELECT a INTO x FROM t;\nRETURN x;\nEND;\n$$ LANGUAGE plpgsql;",
        "create procedure p as begin\n\tselect case when a = 1 then 'x' else 'y' end from t;\nend",
        "INSERT INTO T (A, B) VALUES (1, 'two'); -- done\n",
        // left open: brackets, a CASE, a block, a statement
        "CREATE TABLE U (A INT, (B",
        "SELECT CASE WHEN A = 1 THEN (SELECT B FROM U",
        "BEGIN\nIF X THEN\nBEGIN\nUPDATE T SET A = 1 WHERE B = 2 AND",
    };
    // One formatter per server type goes through all the texts, so anything a run left behind
    // could show in the runs after it. The texts that stop inside a bracket, a CASE or a block
    // matter most, as a leftover depth would shift the next text's indent.
    for (int type : {10, 11, 13, 14, 18, 19}) {
        auto reused = CreateSQLFormat(type);
        // Set once for the whole series: neither SetSQLText nor a run may change the options, or
        // the output would drift from that of the fresh formatter, which gets the same margin.
        reused->Options.RightMargin = 40;
        QString previous;
        for (const char* first : texts) {
            {
                const QString text = QString::fromUtf8(first);
                reused->SetSQLText(text);
                previous = reused->FormatText();
            }
            for (const char* second : texts) {
                reused->SetSQLText(QString::fromUtf8(second));
                auto fresh = CreateSQLFormat(type);
                fresh->Options.RightMargin = 40;
                fresh->SetSQLText(QString::fromUtf8(second));
                EXPECT_EQ(reused->FormatText(), fresh->FormatText()) << "server type " << type << ": " << second << " after " << first;
            }
            // Formats the first text once more after all the others, the last of which ends in an
            // open block, and expects the result from the start of this round.
            reused->SetSQLText(QString::fromUtf8(first));
            EXPECT_EQ(reused->FormatText(), previous) << "server type " << type << ": " << first;
        }
    }
}

TEST(SQLFormat, SeparatorsInsideLiteralsNamesAndCommentsStayAsWritten)
{
    // VT, FF and the Unicode line and paragraph separators are no line breaks: in a
    // literal, a quoted name or a comment they are part of the value.
    const QString separators = QStringLiteral("a\vb\fc\u2028d\u2029e");
    // Kept is the part that has to appear unchanged in the output. The test looks for it alone,
    // because the layout around it may differ from dialect to dialect.
    const struct {
        const char* Name;
        QString Text;
        QString Kept;
        std::vector<int> Types;
    } cases[] = {
        {"string literal", QStringLiteral("SELECT '%1' FROM T").arg(separators), QLatin1Char('\'') + separators + u'\'',
         {10, 11, 12, 14, 18, 19}},
        {"quoted name", QStringLiteral("SELECT \"%1\" FROM T").arg(separators), QLatin1Char('"') + separators + u'"',
         {10, 14, 18, 19}},
        {"block comment", QStringLiteral("SELECT A /* %1 */ FROM T").arg(separators),
         QStringLiteral("/* %1 */").arg(separators), {10, 11, 12, 14, 18, 19}},
        {"line comment", QStringLiteral("SELECT A -- %1\nFROM T").arg(separators), QStringLiteral("-- %1").arg(separators),
         {10, 11, 14, 18, 19}},
    };
    for (const auto& c : cases)
        for (int type : c.Types) {
            SCOPED_TRACE(testing::Message() << c.Name << ", server type " << type);
            auto format = CreateSQLFormat(type);
            // An ASSERT leaves the whole test, so the cases after a missing formatter are not run.
            ASSERT_TRUE(format);
            format->SetSQLText(c.Text);
            const QString out = format->FormatText();
            EXPECT_TRUE(out.contains(c.Kept)) << out.toStdString();
            // The text is set anew for the second way of formatting. A start column of 3 may move
            // the lines, but not what is inside the token.
            format->SetSQLText(c.Text);
            EXPECT_TRUE(format->FormatSelection(3).contains(c.Kept));
        }
}

// The expected texts are compared as they stand, without Crlf, so they spell out CR LF. Even
// inside an open literal a line feed is written as CR LF: "a b, a tab and two line feeds keep the
// tab and end in two CR LF pairs.
TEST(SQLFormat, ALiteralLeftOpenAtTheEndKeepsItsTrailingBlanks)
{
    // The blanks and breaks an unclosed literal ends with are its value, not the layout's.
    const struct {
        int Type;
        const char* Text;
        const char* Expected;
    } cases[] = {
        {10, "SELECT 'abc \n", "SELECT\r\n  'abc \r\n"},
        {10, "SELECT \"a b\t\n\n", "SELECT\r\n  \"a b\t\r\n\r\n"},
        {18, "SELECT e'abc  ", "SELECT\r\n  e'abc  "},
        {10, "SELECT 'abc'  \n", "SELECT\r\n  'abc'  \r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        auto format = CreateSQLFormat(c.Type);
        format->SetSQLText(QString::fromUtf8(c.Text));
        EXPECT_EQ(format->FormatText(), QString::fromUtf8(c.Expected));
    }
}

TEST(SQLFormat, AVerbInsideAContextStaysApartFromTheWordBefore)
{
    // EXECUTE after GRANT starts a statement layout without a line of its own: the blank
    // before it stays, or the two words would become one.
    for (uint16_t inLine : {uint16_t(0), uint16_t(0x3FFF)}) {
        SCOPED_TRACE(inLine);
        auto format = CreateSQLFormat(10);
        format->Options.Option = 0x0F;
        format->Options.InLine = inLine;
        format->SetSQLText(QStringLiteral("x;\nGRANT EXECUTE ON PROCEDURE P TO C;\n"));
        const QString out = format->FormatText();
        EXPECT_FALSE(out.contains(QLatin1String("GRANTEXECUTE"))) << out.toStdString();
        // The check above would also pass on an empty output, so this one makes sure that the word
        // is still there.
        EXPECT_TRUE(out.contains(QLatin1String("EXECUTE"))) << out.toStdString();
    }
}

TEST(SQLFormat, ControlCharactersAtTheEndStay)
{
    // Only blanks and line breaks are trimmed at the end: other control characters are
    // tokens of the text.
    for (const char* text : {"\x7f", "SELECT 1 \x01\n", "SELECT 1\x02  "}) {
        SCOPED_TRACE(text);
        auto format = CreateSQLFormat(10);
        format->SetSQLText(QString::fromLatin1(text));
        const QString out = format->FormatText();
        // simplified() drops the blanks and breaks at the end but no other control characters, so
        // the last character left is the one looked for: "SELECT 1 \x01\n" gives \x01.
        const QString control = QString::fromLatin1(text).simplified().right(1);
        EXPECT_TRUE(out.contains(control)) << out.toStdString();
    }
}

// Simply counting quotes would go wrong on these texts. In the first, the one in "don't" and the
// one that opens 'a make two, so the tab would seem to stand outside a literal and would be turned
// into blanks.
TEST(SQLFormat, TabsInsideLiteralsStayWhateverQuotesStandBefore)
{
    // Tabs between tokens become blanks; one inside a literal is its value, also after a
    // quote inside a comment or a quote of the other kind inside a literal.
    const char* const texts[] = {
        "SELECT 1 -- don't\nFROM T WHERE A = 'a\tb'",
        "SELECT '\"' FROM T WHERE A = 'a\tb'",
        "SELECT 1 /* it's */ FROM T WHERE A = 'a\tb'",
    };
    for (int type : {10, 18}) {
        for (const char* text : texts) {
            SCOPED_TRACE(testing::Message() << "server type " << type << ": " << text);
            auto format = CreateSQLFormat(type);
            format->SetSQLText(QString::fromLatin1(text));
            EXPECT_TRUE(format->FormatText().contains(QLatin1String("'a\tb'")));
        }
    }
}

TEST(SQLFormat, ALoneCarriageReturnInsideATokenStaysInIt)
{
    // A line comment reads on to the line feed: a CR alone inside it broke the line there
    // and made the rest of the comment SQL. Inside a literal it is part of the value.
    const struct {
        const char* Text;
        const char* Kept;
    } cases[] = {
        {"SELECT 1 -- a\rb\nFROM T", "-- a\rb"},
        {"SELECT 'a\rb' FROM T", "'a\rb'"},
        {"SELECT \"a\rb\" FROM T", "\"a\rb\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Text);
        auto format = CreateSQLFormat(10);
        format->SetSQLText(QString::fromLatin1(c.Text));
        const QString out = format->FormatText();
        // A CR that had been turned into CR LF would put a line feed between a and b, and the text
        // would no longer be found. Between tokens a lone CR does become a break, as the "no
        // context words" row of StatementContexts shows.
        EXPECT_TRUE(out.contains(QLatin1String(c.Kept))) << out.toStdString();
    }
}
