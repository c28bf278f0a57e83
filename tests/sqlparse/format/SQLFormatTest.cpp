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
    return QString::fromUtf8(s).replace(QLatin1String("\n"), QLatin1String("\r\n"));
}

using Tweak = std::function<void(TSQLFormatOptions&)>;

struct Golden {
    const char* name;
    const char* input;
    const char* expected; // LF for CR LF
    Tweak tweak = nullptr;
    int selectionColumn = -1; // >= 0: formatted as a selection starting there
};

QString Run(TSQLFormat& format, const Golden& g)
{
    format.Options = TSQLFormatOptions{};
    format.Options.ServerType = 10;
    if (g.tweak)
        g.tweak(format.Options);
    format.SetSQLText(QString::fromUtf8(g.input));
    return g.selectionColumn >= 0 ? format.FormatSelection(g.selectionColumn) : format.FormatText();
}

void ExpectGolden(TSQLFormat& format, const std::vector<Golden>& rows)
{
    for (const Golden& g : rows)
        EXPECT_EQ(Run(format, g), Crlf(g.expected)) << g.name;
}

const Tweak NoFirstElement = [](TSQLFormatOptions& o) { o.CRLFFirstElement = 0; };

} // namespace

TEST(SQLFormat, StatementContexts)
{
    auto format = CreateSQLFormat(10);
    ASSERT_TRUE(format);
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

TEST(SQLFormat, Wrapping)
{
    auto format = CreateSQLFormat(10);
    const Tweak narrow = [](TSQLFormatOptions& o) { o.RightMargin = 20; };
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

TEST(SQLFormat, SelectLayout)
{
    auto format = CreateSQLFormat(10);
    const char* query = "SELECT A, B FROM T WHERE X = 1 AND Y = 2 ORDER BY A";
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

TEST(SQLFormat, SubQueriesCaseAndComments)
{
    auto format = CreateSQLFormat(10);
    const char* sub = "SELECT A FROM T WHERE X IN (SELECT A FROM T)";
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
    TBaseRulesFormat() { Init(); }

protected:
    void InitDialect() override { FParser = std::make_unique<TSimpleIBParser>(); }
};

} // namespace

TEST(SQLFormat, BaseRulesLeaveGrantToTheContext)
{
    TBaseRulesFormat format;
    ExpectGolden(format, {{"GRANT", "GRANT SELECT ON T TO U", "GRANT SELECT ON T TO U"}});
}

TEST(SQLFormat, Factory)
{
    for (int type : {0, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23})
        EXPECT_FALSE(CreateSQLFormat(type)) << type;
    for (int type = 1; type <= 10; ++type) {
        auto format = CreateSQLFormat(type);
        ASSERT_TRUE(format) << type;
        EXPECT_TRUE(dynamic_cast<TIBSQLFormat*>(format.get())) << type;
    }
    EXPECT_TRUE(CreateSQLFormat(10 | 0x80)); // high bit ignored
}

TEST(SQLFormat, CancelFlagEndsTheRun)
{
    auto format = CreateSQLFormat(10);
    std::atomic<bool> cancel{true};
    format->SetCancelFlag(&cancel);
    format->SetSQLText(QStringLiteral("SELECT A FROM T"));
    EXPECT_TRUE(format->FormatText().isEmpty());
    EXPECT_TRUE(format->Cancelled());
    cancel = false;
    EXPECT_FALSE(format->FormatText().isEmpty());
    EXPECT_FALSE(format->Cancelled());
}
