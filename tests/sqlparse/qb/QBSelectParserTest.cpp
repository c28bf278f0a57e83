// The statement parser of the query builder: golden tables of input, model and
// written text; error codes and positions (inside subqueries, derived tables and
// UNION members too); the owner contract; the cascades of the model with a parser
// bound; hostile input.

#include "sqlparse/qb/QBIBParser.h"
#include "tests/sqlparse/qb/QBModelDump.h"
#include "tests/support/QBCorpus.h"
#include "tests/support/QBHeadlessBuilder.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <cstdio>
#include <memory>
#include <random>

using namespace harlock;

namespace {

// The parser setups a row can ask for. They are not five SQL dialects: kIB3, kIBInterBase and
// kIBFirebird all scan in dialect 3 and differ only in the server set, kIB1 alone scans in dialect
// 1, and kBase uses no TQBIBSelectParser from here at all.
enum TDialect { kBase, kIB3, kIB1, kIBInterBase, kIBFirebird };

// Gives the builder a way to make parsers rather than one parser, because each query of the
// builder, subqueries and derived tables included, holds a parser of its own. A setting made here
// therefore reaches the nested queries too.
TQBHeadlessBuilder::TParserFactory factory(TDialect dialect)
{
    // An empty factory leaves the choice of parser to the builder. The kBase rows show one visible
    // effect: "select a" keeps its small "a", where the parsers made below turn unquoted names
    // into capitals.
    if (dialect == kBase)
        return {};
    // The dialect is captured by value, since the builder calls the lambda after this function has
    // returned and its parameter is gone.
    return [dialect] {
        auto parser = std::make_unique<TQBIBSelectParser>();
        // Only kIB1 leaves dialect 3, so a server row tests the server's rules with the scanning
        // left as in kIB3.
        parser->IBScanner()->Dialect = dialect == kIB1 ? qibDialect1 : qibDialect3;
        if (dialect == kIBInterBase)
            parser->SQLServer = qssInterBase;
        // The server decides which row limits are accepted: the tables below take SELECT FIRST 2
        // SKIP 1 for Firebird and refuse FIRST for InterBase, while ROWS is refused for Firebird.
        if (dialect == kIBFirebird)
            parser->SQLServer = qssFireBird;
        // The pointer is converted to the base type the factory promises, and ownership goes to
        // the caller with it.
        return std::unique_ptr<TQBSelectParser>(std::move(parser));
    };
}

// Every query of the builder: its caption, alias, model and written text.
QString dumpBuilder(TQBHeadlessBuilder& builder)
{
    // The result is one string, so a single comparison covers the number of queries, their order,
    // their models and what they write. A query too many fails a row just as a wrong column does.
    QString text;
    // Query 0 is the statement itself; the subqueries, derived tables and UNION members follow in
    // the builder's own order, which the goldens fix as well.
    for (int q = 0; q < builder.Count(); ++q) {
        TQBHeadlessBuilder::TQuery& query = builder.Query(q);
        // The alias is added after a blank only when there is one: a derived table Q prints "== Q
        // Q", a condition's subquery "== Query 1.1". Both strings go in through one arg call, so a
        // percent sign in the caption is not taken for a placeholder.
        text += QStringLiteral("== %1%2\n").arg(query.Caption, query.Alias.isEmpty() ? QString() : u' ' + query.Alias);
        // The newline is added here, so the "--" mark starts a line of its own. Model lines end in
        // \n, whereas written statements use \r\n; the goldens keep the two apart.
        text += qbtest::DumpModel(*query.Parser) + u'\n';
        // The text is taken as it comes, with nothing added. It may be empty, as for "SELECT *
        // FROM", or end without a line break, as after a ROWS clause.
        text += QStringLiteral("--\n") + query.Parser->GetSQL();
    }
    return text;
}

// Appends a case as a C++ literal to the file QB_GOLDEN_PRINT names, for reviewing
// a new case.
void printLiteral(const QString& input, const QString& actual)
{
    // An unset and an empty variable both read as an empty string, so an ordinary run leaves here
    // and writes no file.
    const QString path = qEnvironmentVariable("QB_GOLDEN_PRINT");
    if (path.isEmpty())
        return;
    QString literal;
    // Collects the current output line until its \n arrives; literal holds the finished lines,
    // each already in quotes.
    QString piece;
    // Works character by character, so that an escape added for one character is never escaped
    // again by a later step.
    for (const QChar ch : actual) {
        // Only the backslash is added here; the character itself follows in the last branch below.
        // A quote thus comes out as \", which keeps the C++ literal open.
        if (ch == u'\\' || ch == u'"')
            piece += u'\\';
        if (ch == u'\r')
            piece += QLatin1String("\\r");
        else if (ch == u'\n')
            piece += QLatin1String("\\n");
        else
            piece += ch;
        // Each \n closes a literal and starts the next on a new source line; the compiler joins
        // adjacent literals again. Since \r does not close one, "SELECT \r\n" stays in one piece,
        // the way the tables below are laid out.
        if (ch == u'\n') {
            literal += QStringLiteral("\n     \"") + piece + u'"';
            piece.clear();
        }
    }
    // Text that does not end in \n leaves a rest that would be lost without this step, such as the
    // final "ROWS 1 TO 10 BY 2 PERCENT WITH TIES".
    if (!piece.isEmpty())
        literal += QStringLiteral("\n     \"") + piece + u'"';
    // Cases are appended, so a run over a whole table collects all its rows in one file, and a
    // second run adds to them. The row holds input and expected text only; a dialect other than
    // kIB3 has to be put in by hand.
    QFile out(path);
    if (out.open(QIODevice::Append))
        out.write(QStringLiteral("    {\"%1\",%2},\n").arg(QString(input).replace(u'"', QLatin1String("\\\"")), literal).toUtf8());
}

// One row of the golden tables. It stays an aggregate, so a row can be written as a plain braced
// list and leave out the dialect.
struct TGolden {
    // Read as UTF-8 and also used as the trace text of a failure.
    const char* input;
    // The exact result of dumpBuilder: for each query a "==" line with caption and alias, the
    // model, "--", then the written SQL. Blanks count, including the one after "SELECT " and after
    // "AND ".
    const char* expected;
    // Must stay the last member, since most rows stop after the expected text and rely on this
    // default.
    TDialect dialect = kIB3;
};

// Runs one row from text to model and back to text with a builder of its own, then compares the
// whole dump at once.
void checkGolden(const TGolden& c)
{
    // The rows of a table all fail at the same source line, so the trace is what tells which input
    // is meant.
    SCOPED_TRACE(c.input);
    TQBHeadlessBuilder builder(factory(c.dialect));
    // This caption belongs to the parser class, not to a builder, and would survive from the row
    // before. Clearing it makes a row give the same result whatever ran earlier.
    TQBSelectParser::SetLastDerivedCaption(QString());
    try {
        builder.SetSQL(QString::fromUtf8(c.input));
    } catch (const std::exception& e) {
        // A refused statement is reported as a failure of this row only. The return leaves the
        // helper, not the test, so the table goes on with its next row.
        ADD_FAILURE() << e.what();
        return;
    }
    const QString actual = dumpBuilder(builder);
    // Printed before the comparison and whether or not it holds, so a new row can be entered with
    // an empty expected text and its real output picked up from the file.
    printLiteral(QString::fromUtf8(c.input), actual);
    EXPECT_EQ(actual.toStdString(), c.expected);
}

} // namespace

// Rows for dialect 3 with no server set. In the dump the number after "#" is the place in the
// select list, counted across tables: in "SELECT C.NAME, O.TOTAL" NAME is #0 under CUSTOMER and
// TOTAL #1 under ORDERS. Joins are stored with the earlier table on the left; "ON B.AID = A.ID"
// becomes "A.ID = B.AID ... reversed", and the mark lets the writer restore the typed order.
// Groups mirror the logic: "A = 1 AND B = 2 OR C = 3" is a group 1 holding a group 0 with the
// first two conditions, written back without parentheses.
const TGolden kParsing[] = {
    {"SELECT A, B FROM T",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "  #0 2:A\n"
     "  #1 2:B\n"
     "--\n"
     "SELECT \r\n"
     "  T.A,\r\n"
     "  T.B\r\n"
     "FROM\r\n"
     "  T\r\n"},
    {"SELECT A FROM T1, T2",
     "== Query 1\n"
     "SELECT\n"
     "table T1 T1\n"
     "  #0 2:A\n"
     "table T2 T2\n"
     "--\n"
     "SELECT \r\n"
     "  A\r\n"
     "FROM\r\n"
     "  T1,\r\n"
     "  T2\r\n"},
    {"SELECT T.A FROM T X",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "  #0 2:A\n"
     "table T X\n"
     "--\n"
     "SELECT \r\n"
     "  T.A\r\n"
     "FROM\r\n"
     "  T,\r\n"
     "  T X\r\n"},
    {"SELECT * FROM T",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  T\r\n"},
    {"SELECT * FROM",
     "== Query 1\n"
     "SELECT\n"
     "table  \n"
     "--\n"},
    {"SELECT * FROM T WHERE",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  T\r\n"},
    {"SELECT * FROM A LEFT OUTER JOIN B ON A.ID = B.AID",
     "== Query 1\n"
     "SELECT\n"
     "table A A\n"
     "table B B\n"
     "join 1 A.ID = B.AID host B\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  A\r\n"
     "  LEFT OUTER JOIN B ON (A.ID = B.AID)\r\n"},
    {"SELECT * FROM A LEFT OUTER JOIN B ON B.AID = A.ID",
     "== Query 1\n"
     "SELECT\n"
     "table A A\n"
     "table B B\n"
     "join 1 A.ID = B.AID host B reversed\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  A\r\n"
     "  LEFT OUTER JOIN B ON (B.AID = A.ID)\r\n"},
    {"SELECT * FROM A, B WHERE A.ID = B.AID",
     "== Query 1\n"
     "SELECT\n"
     "table A A\n"
     "table B B\n"
     "where\n"
     "  group 0\n"
     "    2:A.ID [=] 2:B.AID\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  A,\r\n"
     "  B\r\n"
     "WHERE\r\n"
     "  A.ID = B.AID\r\n"},
    {"SELECT * FROM T X CROSS JOIN U",
     "== Query 1\n"
     "SELECT\n"
     "table T X\n"
     "table U U\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  T X,\r\n"
     "  U\r\n"},
    {"SELECT C.NAME, O.TOTAL FROM CUSTOMER C INNER JOIN ORDERS O ON C.ID = O.CUSTOMER_ID AND O.REGION = C.REGION RIGHT JOIN REGIONS R ON R.ID = C.REGION FULL JOIN NOTES N ON N.CID = C.ID",
     "== Query 1\n"
     "SELECT\n"
     "table CUSTOMER C\n"
     "  #0 2:NAME\n"
     "table ORDERS O\n"
     "  #1 2:TOTAL\n"
     "table REGIONS R\n"
     "table NOTES N\n"
     "join 0 C.ID = O.CUSTOMER_ID host O\n"
     "join 0 C.REGION = O.REGION host O reversed\n"
     "join 2 C.REGION = R.ID host R reversed\n"
     "join 3 C.ID = N.CID host N reversed\n"
     "--\n"
     "SELECT \r\n"
     "  C.NAME,\r\n"
     "  O.TOTAL\r\n"
     "FROM\r\n"
     "  CUSTOMER C\r\n"
     "  INNER JOIN ORDERS O ON (C.ID = O.CUSTOMER_ID)\r\n"
     "  AND (O.REGION = C.REGION)\r\n"
     "  RIGHT OUTER JOIN REGIONS R ON (R.ID = C.REGION)\r\n"
     "  FULL OUTER JOIN NOTES N ON (N.CID = C.ID)\r\n"},
    {"SELECT * FROM P(1, 'a', :X)",
     "== Query 1\n"
     "SELECT\n"
     "table P P proc\n"
     "  #0 6:1 in type 3 value 1\n"
     "  #1 6:'a' in type 1 value a\n"
     "  #2 2:X in type 0 value <param>\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  P(1, 'a', :X)\r\n"},
    {"SELECT P.OUT1 FROM PROC_A(NULL, -2, 'It''s') P",
     "== Query 1\n"
     "SELECT\n"
     "table PROC_A P proc\n"
     "  #0 2:OUT1\n"
     "  #1 6:NULL in type 0 value <null>\n"
     "  #2 6:-2 in type 0 value -2\n"
     "  #3 6:'It''s' in type 1 value It's\n"
     "--\n"
     "SELECT \r\n"
     "  P.OUT1\r\n"
     "FROM\r\n"
     "  PROC_A(NULL, -2, 'It''s') P\r\n"},
    {"SELECT * FROM (SELECT A FROM T) Q",
     "== Query 1\n"
     "SELECT\n"
     "table  \n"
     "table Q Q\n"
     "  #0 2:*\n"
     "values subquery\n"
     "--\n"
     "SELECT \r\n"
     "  Q.*\r\n"
     "FROM\r\n"
     "  Q\r\n"
     "== Q Q\n"
     "SELECT\n"
     "table T T\n"
     "  #0 2:A\n"
     "--\n"
     "SELECT \r\n"
     "  T.A\r\n"
     "FROM\r\n"
     "  T\r\n"},
    {"SELECT Q.A, U.B FROM (SELECT A FROM T) AS Q, U WHERE Q.A = U.A",
     "== Query 1\n"
     "SELECT\n"
     "table Q Q\n"
     "  #0 2:A\n"
     "table U U\n"
     "  #1 2:B\n"
     "where\n"
     "  group 0\n"
     "    2:Q.A [=] 2:U.A\n"
     "values subquery\n"
     "--\n"
     "SELECT \r\n"
     "  Q.A,\r\n"
     "  U.B\r\n"
     "FROM\r\n"
     "  Q,\r\n"
     "  U\r\n"
     "WHERE\r\n"
     "  Q.A = U.A\r\n"
     "== Q Q\n"
     "SELECT\n"
     "table T T\n"
     "  #0 2:A\n"
     "--\n"
     "SELECT \r\n"
     "  T.A\r\n"
     "FROM\r\n"
     "  T\r\n"},
    {"SELECT SUM(T.A), COUNT(*), MAX(B) FROM T",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "  #0 1:SUM(2:A) as FIELD_1\n"
     "table  \n"
     "  #1 1:COUNT(6:*) as FIELD_2\n"
     "  #2 1:MAX(2:B) as FIELD_3\n"
     "--\n"
     "SELECT \r\n"
     "  SUM(T.A) AS FIELD_1,\r\n"
     "  COUNT(*) AS FIELD_2,\r\n"
     "  MAX(B) AS FIELD_3\r\n"
     "FROM\r\n"
     "  T\r\n"},
    {"SELECT A + B AS S, A B, 'x' FROM T",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "  #0 6:A + B as S\n"
     "  #1 2:A as B\n"
     "  #2 5:x as FIELD_1\n"
     "--\n"
     "SELECT \r\n"
     "  A + B AS S,\r\n"
     "  T.A AS B,\r\n"
     "  'x' AS FIELD_1\r\n"
     "FROM\r\n"
     "  T\r\n"},
    {"SELECT a + ( b ), -5, f ( x ), t.a||t.b, t.a || t.b FROM T",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "  #0 6:A + (B) as FIELD_1\n"
     "  #1 6:-5 as FIELD_2\n"
     "  #2 6:F(X) as FIELD_3\n"
     "  #3 6:T.a||t.B as FIELD_4\n"
     "  #4 6:T.A || T.B as FIELD_5\n"
     "--\n"
     "SELECT \r\n"
     "  A + (B) AS FIELD_1,\r\n"
     "  -5 AS FIELD_2,\r\n"
     "  F(X) AS FIELD_3,\r\n"
     "  T.a||t.B AS FIELD_4,\r\n"
     "  T.A || T.B AS FIELD_5\r\n"
     "FROM\r\n"
     "  T\r\n"},
    {"SELECT * FROM T WHERE A = 1 AND B = 2 OR C = 3",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "where\n"
     "  group 1\n"
     "    group 0\n"
     "      2:A [=] 3:1\n"
     "      2:B [=] 3:2\n"
     "    2:C [=] 3:3\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  T\r\n"
     "WHERE\r\n"
     "  A = 1 AND \r\n"
     "  B = 2 OR \r\n"
     "  C = 3\r\n"},
    {"SELECT * FROM T WHERE NOT (A = 1 OR B = 2) AND NOT (C = 1 AND D = 2) AND NOT E = 5",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "where\n"
     "  group 0\n"
     "    group 2\n"
     "      2:A [=] 3:1\n"
     "      2:B [=] 3:2\n"
     "    group 3\n"
     "      2:C [=] 3:1\n"
     "      2:D [=] 3:2\n"
     "    group 4\n"
     "      2:E [=] 3:5\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  T\r\n"
     "WHERE\r\n"
     "  NOT (A = 1 OR \r\n"
     "  B = 2) AND \r\n"
     "  NOT (C = 1 AND \r\n"
     "  D = 2) AND \r\n"
     "  NOT E = 5\r\n"},
    {"SELECT * FROM T WHERE A = 1 AND (B = 2 AND (C = 3 OR D = 4))",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "where\n"
     "  group 0\n"
     "    2:A [=] 3:1\n"
     "    2:B [=] 3:2\n"
     "    group 1\n"
     "      2:C [=] 3:3\n"
     "      2:D [=] 3:4\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  T\r\n"
     "WHERE\r\n"
     "  A = 1 AND \r\n"
     "  B = 2 AND \r\n"
     "  (C = 3 OR \r\n"
     "  D = 4)\r\n"},
    {"SELECT * FROM T WHERE A IN (1, 2, 3) AND B BETWEEN 1 AND 5 AND C IS NOT NULL AND D IS NULL",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "where\n"
     "  group 0\n"
     "    2:A [IN] 3:1, 3:2, 3:3\n"
     "    2:B [BETWEEN] 3:1, 3:5\n"
     "    2:C [IS NOT NULL]\n"
     "    2:D [IS NULL]\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  T\r\n"
     "WHERE\r\n"
     "  A IN (1,2,3) AND \r\n"
     "  B BETWEEN 1 AND 5 AND \r\n"
     "  C IS NOT NULL AND \r\n"
     "  D IS NULL\r\n"},
    {"SELECT * FROM T WHERE (A + 1) * 2 > B AND UPPER(C) LIKE 'X%'",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "where\n"
     "  group 0\n"
     "    6:(A + 1) * 2 [>] 2:B\n"
     "    1:UPPER(2:C) [LIKE] 5:X%\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  T\r\n"
     "WHERE\r\n"
     "  (A + 1) * 2 > B AND \r\n"
     "  UPPER(C) LIKE 'X%'\r\n"},
    {"SELECT * FROM T WHERE EXISTS (SELECT * FROM U)",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "where\n"
     "  group 0\n"
     "    0: [] EXISTS subquery\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  T\r\n"
     "WHERE\r\n"
     "  EXISTS(SELECT * FROM U)\r\n"
     "== Query 1.1\n"
     "SELECT\n"
     "table U U\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  U\r\n"},
    {"SELECT * FROM T WHERE A = ANY (SELECT B FROM U) OR NOT EXISTS (SELECT C FROM V)",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "where\n"
     "  group 1\n"
     "    2:A [=] ANY subquery\n"
     "    group 4\n"
     "      0: [] EXISTS subquery\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  T\r\n"
     "WHERE\r\n"
     "  A = ANY(SELECT U.B FROM U) OR \r\n"
     "  NOT EXISTS(SELECT V.C FROM V)\r\n"
     "== Query 1.1\n"
     "SELECT\n"
     "table U U\n"
     "  #0 2:B as B\n"
     "--\n"
     "SELECT \r\n"
     "  U.B\r\n"
     "FROM\r\n"
     "  U\r\n"
     "== Query 1.1.1\n"
     "SELECT\n"
     "table V V\n"
     "  #0 2:C as C\n"
     "--\n"
     "SELECT \r\n"
     "  V.C\r\n"
     "FROM\r\n"
     "  V\r\n"},
    {"SELECT * FROM T WHERE A NOT LIKE 'x%' AND B CONTAINING 'y' AND C NOT STARTING WITH 'z' AND D STARTING WITH 'w'",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "where\n"
     "  group 0\n"
     "    2:A [NOT LIKE] 5:x%\n"
     "    2:B [CONTAINING] 5:y\n"
     "    2:C [NOT STARTING WITH] 5:z\n"
     "    2:D [STARTING WITH] 5:w\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  T\r\n"
     "WHERE\r\n"
     "  A NOT LIKE 'x%' AND \r\n"
     "  B CONTAINING 'y' AND \r\n"
     "  C NOT STARTING WITH 'z' AND \r\n"
     "  D STARTING WITH 'w'\r\n"},
    {"SELECT CASE WHEN A = 1 THEN 'one' WHEN A = 2 OR B = 3 THEN 'two' ELSE 'many' END AS N, CASE T.K WHEN 1 THEN 'a' END FROM T",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "  #0 6: as N case 3\n"
     "  #1 6:T.K as FIELD_1 case 1\n"
     "--\n"
     "SELECT \r\n"
     "  CASE \r\n"
     "    WHEN A = 1\r\n"
     "      THEN 'one'\r\n"
     "    WHEN A = 2 OR \r\n"
     "  B = 3\r\n"
     "      THEN 'two'\r\n"
     "    ELSE  'many'\r\n"
     "  END AS N,\r\n"
     "  CASE T.K\r\n"
     "    WHEN 1\r\n"
     "      THEN 'a'\r\n"
     "  END AS FIELD_1\r\n"
     "FROM\r\n"
     "  T\r\n"},
    {"SELECT C.NAME, (SELECT COUNT(*) FROM ORDERS O WHERE O.CID = C.ID) AS N FROM CUSTOMER C",
     "== Query 1\n"
     "SELECT\n"
     "table CUSTOMER C\n"
     "  #0 2:NAME\n"
     "table  \n"
     "  #1 6:_FIELD_1 sub as N\n"
     "--\n"
     "SELECT \r\n"
     "  C.NAME,\r\n"
     "  (SELECT COUNT(*) AS FIELD_1 FROM ORDERS O WHERE O.CID = C.ID) AS N\r\n"
     "FROM\r\n"
     "  CUSTOMER C\r\n"
     "== Query 1.1\n"
     "SELECT\n"
     "table ORDERS O\n"
     "  #0 1:COUNT(6:*) as FIELD_1\n"
     "where\n"
     "  group 0\n"
     "    2:O.CID [=] 2:C.ID\n"
     "--\n"
     "SELECT \r\n"
     "  COUNT(*) AS FIELD_1\r\n"
     "FROM\r\n"
     "  ORDERS O\r\n"
     "WHERE\r\n"
     "  O.CID = C.ID\r\n"},
    {"SELECT DEPT, COUNT(*) FROM T GROUP BY DEPT HAVING COUNT(*) > 1 ORDER BY 2 DESC",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "  #0 2:DEPT\n"
     "  #1 1:COUNT(6:*) as FIELD_1\n"
     "group by DEPT\n"
     "having\n"
     "  group 0\n"
     "    1:COUNT(6:*) [>] 3:1\n"
     "order by 2 desc\n"
     "--\n"
     "SELECT \r\n"
     "  T.DEPT,\r\n"
     "  COUNT(*) AS FIELD_1\r\n"
     "FROM\r\n"
     "  T\r\n"
     "GROUP BY\r\n"
     "  T.DEPT\r\n"
     "HAVING\r\n"
     "  COUNT(*) > 1\r\n"
     "ORDER BY\r\n"
     "  2 DESC\r\n"},
    {"SELECT * FROM T ORDER BY X.A DESC, B, X.A",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "order by X.A desc, B\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  T\r\n"
     "ORDER BY\r\n"
     "  X.A DESC,\r\n"
     "  B\r\n"},
    {"SELECT FIRST 10 SKIP 20 DISTINCT A FROM T",
     "== Query 1\n"
     "SELECT DISTINCT\n"
     "table T T\n"
     "  #0 2:A\n"
     "--\n"
     "SELECT FIRST 10 SKIP 20 DISTINCT \r\n"
     "  T.A\r\n"
     "FROM\r\n"
     "  T\r\n"},
    {"SELECT * FROM T WHERE A = 1 ROWS 1 TO 10 BY 2 PERCENT WITH TIES",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "where\n"
     "  group 0\n"
     "    2:A [=] 3:1\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  T\r\n"
     "WHERE\r\n"
     "  A = 1\r\n"
     "ROWS 1 TO 10 BY 2 PERCENT WITH TIES"},
    {"SELECT * FROM T PLAN (T NATURAL) ORDER BY A",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "order by A\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  T\r\n"
     "PLAN\r\n"
     "  (T NATURAL)\r\n"
     "ORDER BY\r\n"
     "  A\r\n"},
    {"SELECT * FROM T WHERE A > 0 PLAN (T NATURAL)",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "where\n"
     "  group 0\n"
     "    2:A [>] 3:0\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  T\r\n"
     "WHERE\r\n"
     "  A > 0\r\n"
     "PLAN\r\n"
     "  (T NATURAL)\r\n"},
    {"select \"Name\", \"Full Name\", \"ORDER\", nAmE from emp \"e\"",
     "== Query 1\n"
     "SELECT\n"
     "table EMP e\n"
     "  #0 2:Name\n"
     "  #1 2:Full Name\n"
     "  #2 2:ORDER\n"
     "  #3 2:NAME\n"
     "--\n"
     "SELECT \r\n"
     "  \"e\".\"Name\",\r\n"
     "  \"e\".\"Full Name\",\r\n"
     "  \"e\".\"ORDER\",\r\n"
     "  \"e\".NAME\r\n"
     "FROM\r\n"
     "  EMP \"e\"\r\n"},
    {"SELECT * FROM T UNION ALL SELECT * FROM U UNION SELECT * FROM V",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  T\r\n"
     "== Query 2\n"
     "SELECT\n"
     "table U U\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  U\r\n"
     "== Query 3\n"
     "SELECT\n"
     "table V V\n"
     "--\n"
     "SELECT *\r\n"
     "FROM\r\n"
     "  V\r\n"},
    {"INSERT INTO T (A, B) VALUES (1, 'O''Brien')",
     "== Query 1\n"
     "INSERT\n"
     "table T T\n"
     "  #0 2:A as A = 1\n"
     "  #1 2:B as B = 'O''Brien'\n"
     "--\n"
     "INSERT INTO\r\n"
     "  T(\r\n"
     "  A,\r\n"
     "  B)\r\n"
     "VALUES(\r\n"
     "  1,\r\n"
     "  'O''Brien')\r\n"},
    {"INSERT INTO T (A, B, ACTIVE) VALUES (:P, NULL, A + 1)",
     "== Query 1\n"
     "INSERT\n"
     "table T T\n"
     "  #0 2:A as A = :P\n"
     "  #1 2:B as B\n"
     "  #2 2:ACTIVE as ACTIVE = A + 1\n"
     "--\n"
     "INSERT INTO\r\n"
     "  T(\r\n"
     "  A,\r\n"
     "  B,\r\n"
     "  \"ACTIVE\")\r\n"
     "VALUES(\r\n"
     "  :P,\r\n"
     "  NULL,\r\n"
     "  A + 1)\r\n"},
    {"INSERT INTO T (A) SELECT B FROM U WHERE C = 1",
     "== Query 1\n"
     "INSERT\n"
     "table T T\n"
     "  #0 2:A as A\n"
     "values subquery\n"
     "--\n"
     "INSERT INTO\r\n"
     "  T(\r\n"
     "  A)\r\n"
     "SELECT \r\n"
     "  U.B\r\n"
     "FROM\r\n"
     "  U\r\n"
     "WHERE\r\n"
     "  C = 1\r\n"
     "== Query 1.1\n"
     "SELECT\n"
     "table U U\n"
     "  #0 2:B as B\n"
     "where\n"
     "  group 0\n"
     "    2:C [=] 3:1\n"
     "--\n"
     "SELECT \r\n"
     "  U.B\r\n"
     "FROM\r\n"
     "  U\r\n"
     "WHERE\r\n"
     "  C = 1\r\n"},
    {"INSERT INTO T DEFAULT VALUES",
     "== Query 1\n"
     "INSERT\n"
     "table T T\n"
     "--\n"
     "INSERT INTO\r\n"
     "  T\r\n"
     "DEFAULT VALUES\r\n"},
    {"UPDATE T SET A = NULL WHERE ID = 1",
     "== Query 1\n"
     "UPDATE\n"
     "table T T\n"
     "  #0 2:A as A\n"
     "where\n"
     "  group 0\n"
     "    2:ID [=] 3:1\n"
     "--\n"
     "UPDATE\r\n"
     "  T\r\n"
     "SET\r\n"
     "  A = NULL\r\n"
     "WHERE\r\n"
     "  ID = 1\r\n"},
    {"UPDATE T X SET X.A = 1, B = X.B || 'z'",
     "== Query 1\n"
     "UPDATE\n"
     "table T X\n"
     "  #0 2:A as A = 1\n"
     "  #1 2:B as B = X.B || 'z'\n"
     "--\n"
     "UPDATE\r\n"
     "  T X\r\n"
     "SET\r\n"
     "  A = 1,\r\n"
     "  B = X.B || 'z'\r\n"},
    {"DELETE FROM T",
     "== Query 1\n"
     "DELETE\n"
     "table T T\n"
     "--\n"
     "DELETE\r\n"
     "FROM\r\n"
     "  T\r\n"},
    {"DELETE FROM T X WHERE X.ID = 1 OR X.ID IN (SELECT ID FROM U)",
     "== Query 1\n"
     "DELETE\n"
     "table T X\n"
     "where\n"
     "  group 1\n"
     "    2:X.ID [=] 3:1\n"
     "    2:X.ID [IN] subquery\n"
     "--\n"
     "DELETE\r\n"
     "FROM\r\n"
     "  T X\r\n"
     "WHERE\r\n"
     "  X.ID = 1 OR \r\n"
     "  X.ID IN (SELECT U.ID FROM U)\r\n"
     "== Query 1.1\n"
     "SELECT\n"
     "table U U\n"
     "  #0 2:ID as ID\n"
     "--\n"
     "SELECT \r\n"
     "  U.ID\r\n"
     "FROM\r\n"
     "  U\r\n"},
};

// Several rows fix rules that are easy to break. With one table a bare column gains its alias (A
// becomes T.A), with two it stays bare. A qualifier that matches no alias adds a table: "SELECT
// T.A FROM T X" ends with T and T X. Expressions without a name get FIELD_1, FIELD_2 and so on,
// and named ones use up no number, so 'x' in "A + B AS S, A B, 'x'" is FIELD_1. A repeated ORDER
// BY entry is dropped, and CROSS JOIN is written as a comma list.
TEST(QBSelectParser, GoldenParsing)
{
    for (const TGolden& c : kParsing)
        checkGolden(c);
}

// Golden cases of the dialect settings other than dialect 3 with the server unknown.
const TGolden kDialects[] = {
    {"select \"Name\" from emp",
     "== Query 1\n"
     "SELECT\n"
     "table EMP EMP\n"
     "  #0 5:Name as FIELD_1\n"
     "--\n"
     "SELECT \r\n"
     "  'Name' AS FIELD_1\r\n"
     "FROM\r\n"
     "  EMP\r\n", kIB1},
    {"SELECT NAME FROM \"My Table\" WHERE NAME = \"x\"",
     "== Query 1\n"
     "SELECT\n"
     "table My Table My Table\n"
     "  #0 2:NAME\n"
     "where\n"
     "  group 0\n"
     "    2:NAME [=] 5:x\n"
     "--\n"
     "SELECT \r\n"
     "  MY_TABLE.NAME\r\n"
     "FROM\r\n"
     "  MY_TABLE\r\n"
     "WHERE\r\n"
     "  NAME = 'x'\r\n", kIB1},
    {"SELECT FIRST 2 SKIP 1 A FROM T",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "  #0 2:A\n"
     "--\n"
     "SELECT FIRST 2 SKIP 1 \r\n"
     "  T.A\r\n"
     "FROM\r\n"
     "  T\r\n", kIBFirebird},
    {"select a, b from t where a = 'x' order by a",
     "== Query 1\n"
     "SELECT\n"
     "table t t\n"
     "  #0 2:a\n"
     "  #1 2:b\n"
     "where\n"
     "  group 0\n"
     "    2:a [=] 5:x\n"
     "order by a\n"
     "--\n"
     "SELECT \r\n"
     "  t.a,\r\n"
     "  t.b\r\n"
     "FROM\r\n"
     "  t\r\n"
     "WHERE\r\n"
     "  a = 'x'\r\n"
     "ORDER BY\r\n"
     "  a\r\n", kBase},
    {"SELECT COUNT() FROM T",
     "== Query 1\n"
     "SELECT\n"
     "table T T\n"
     "  #0 1:COUNT(6:) as FIELD_1\n"
     "--\n"
     "SELECT \r\n"
     "  COUNT() AS FIELD_1\r\n"
     "FROM\r\n"
     "  T\r\n", kBase},
};

// These rows show the same typing meaning different things. In dialect 1 "Name" in a select list
// is a string and is written 'Name', while after FROM "My Table" is still a table, written
// MY_TABLE. In dialect 3 the first table reads "Name" as a column. The base parser keeps small
// letters.
TEST(QBSelectParser, GoldenDialects)
{
    for (const TGolden& c : kDialects)
        checkGolden(c);
}

namespace {

// One refused statement with its expected error code and place. The last three members describe
// the builder's setup and come last, because most rows need only the defaults.
struct TErrorCase {
    const char* input;
    // Compared with EQBParserError::Code(). The note above each row of the table gives the message
    // that belongs to its number.
    int code;
    // Line and column count from 1, a tab or a letter alike being one column in the inputs used
    // here only as far as they hold plain blanks.
    int line;
    int column;
    // Counts from 0 over the whole input. At the end of a statement it equals the length: "SELECT"
    // has six characters and fails at column 7, offset 6.
    int offset;
    TDialect dialect = kIB3;
    // Copied to the builder's OnlySelect; the UPDATE and insert rows then fail at their first
    // word.
    bool onlySelect = false;
    // False makes a builder that refuses nested queries: the SELECT inside "FROM (SELECT A FROM T)
    // Q" becomes an invalid token at column 16.
    bool fullBuilder = true;
};

const TErrorCase kErrors[] = {
    // Invalid token 'X' at position 14 of line 1: FIRST without its number.
    {"SELECT FIRST X A FROM T", 1, 1, 14, 13},
    // Invalid token 'A' at position 21 of line 1.
    {"SELECT FIRST 1 SKIP A FROM T", 1, 1, 21, 20},
    // Invalid token 'X' at position 27 of line 1.
    {"SELECT * FROM T ROWS 1 TO X", 1, 1, 27, 26},
    // Unexpected end of statement.
    {"SELECT * FROM T ROWS 1 BY", 2, 1, 26, 25},
    // Unexpected end of statement.
    {"SELECT", 2, 1, 7, 6},
    // Inadmissible JOIN expression.
    {"SELECT * FROM A JOIN B ON A.ID = 5", 5, 1, 35, 34},
    // Inadmissible JOIN expression.
    {"SELECT * FROM A JOIN B ON ID = AID", 5, 1, 35, 34},
    // Invalid token ')' at position 30 of line 1.
    {"SELECT * FROM T WHERE (A = 1))", 1, 1, 30, 29},
    // Invalid token 'T' at position 8 of line 1.
    {"DELETE T", 1, 1, 8, 7},
    // Unexpected end of statement.
    {"INSERT INTO T (A, B) VALUES (1)", 2, 1, 32, 31},
    // Invalid token 'T' at position 8 of line 1.
    {"INSERT T (A) VALUES (1)", 1, 1, 8, 7},
    // Invalid token '1' at position 16 of line 1.
    {"UPDATE T SET A 1", 1, 1, 16, 15},
    // Unterminated string.
    {"SELECT A,\r\n  B FROM T\r\nWHERE A = 'x", 3, 3, 12, 31},
    // Invalid token 'INTO' at position 17 of line 1.
    {"SELECT A FROM T INTO :X", 1, 1, 17, 16},
    // Unexpected end of statement.
    {"SELECT A FROM T.", 2, 1, 17, 16},
    // Invalid token 'x' at position 25 of line 1.
    {"SELECT CASE WHEN A = 1 'x' END FROM T", 1, 1, 25, 24},
    // Invalid token 'FROM' at position 33 of line 1.
    {"SELECT CASE WHEN A = 1 THEN 'x' FROM T", 1, 1, 33, 32},
    // Invalid token 'FROM' at position 29 of line 1.
    {"SELECT (SELECT B FROM U) AS FROM T", 1, 1, 29, 28},
    // Unexpected end of statement.
    {"SELECT C", 2, 1, 9, 8},
    // Inadmissible JOIN expression.
    {"SELECT T.A FROM T JOIN U ON Z.A = T.A", 5, 1, 38, 37},
    // Invalid token 'U' at position 24 of line 1.
    {"SELECT T.A FROM T JOIT U ON U.A = T.A", 1, 1, 24, 23},
    // Invalid token 'EXISTS' at position 27 of line 1.
    {"SELECT * FROM T WHERE A = EXISTS (SELECT B FROM U)", 1, 1, 27, 26},
    // Invalid token '=' at position 13 of line 3.
    {"SELECT * FROM T\r\nWHERE A IN (SELECT B FROM U\r\n  WHERE C = = 1)", 1, 3, 13, 58},
    // Invalid token '=' at position 33 of line 2.
    {"SELECT *\r\nFROM (SELECT A FROM T WHERE B = = 1) Q", 1, 2, 33, 42},
    // Invalid token '=' at position 28 of line 3.
    {"SELECT *\r\nFROM A JOIN (\r\n SELECT A FROM T WHERE B = = 1) Q ON A.X = Q.X", 1, 3, 28, 52},
    // Invalid token '=' at position 29 of line 2.
    {"SELECT A FROM T UNION\r\n  SELECT B FROM U WHERE B = = 2", 1, 2, 29, 51},
    // Invalid token '=' at position 75 of line 1.
    {"SELECT A FROM T UNION ALL SELECT B FROM U UNION SELECT C FROM V WHERE C = = 3", 1, 1, 75, 74},
    // Invalid token '=' at position 35 of line 1.
    {"SELECT (SELECT B FROM U WHERE B = = 1) AS X FROM T", 1, 1, 35, 34},
    // Invalid token '=' at position 27 of line 2.
    {"INSERT INTO T (A)\r\nSELECT B FROM U WHERE B = = 1", 1, 2, 27, 45},
    // Invalid token '=' at position 37 of line 2.
    {"SELECT * FROM T WHERE A = 1 OR EXISTS (SELECT * FROM U WHERE\r\n  EXISTS (SELECT * FROM V "
     "WHERE X = = 1))",
     1, 2, 37, 98},
    // Invalid token 'UPDATE' at position 1 of line 1. Only select mode enabled.
    {"UPDATE T SET A = 1", 8, 1, 1, 0, kIB3, true},
    // Invalid token 'insert' at position 1 of line 1. Only select mode enabled.
    {"insert into T (A) values (1)", 8, 1, 1, 0, kIB3, true},
    // Invalid token 'EXECUTE' at position 1 of line 1.
    {"EXECUTE PROCEDURE P", 1, 1, 1, 0, kIB3, true},
    // Invalid token 'SELECT' at position 16 of line 1.
    {"SELECT * FROM (SELECT A FROM T) Q", 1, 1, 16, 15, kIB3, false, false},
    // Invalid token 'SELECT' at position 29 of line 1.
    {"SELECT * FROM T WHERE A IN (SELECT B FROM U)", 1, 1, 29, 28, kIB3, false, false},
    // Invalid token 'FIRST' at position 8 of line 1.
    {"SELECT FIRST 1 A FROM T", 1, 1, 8, 7, kIBInterBase},
    // Invalid token 'A' at position 14 of line 1.
    {"SELECT FIRST A FROM T", 1, 1, 14, 13},
    // Invalid token 'ROWS' at position 17 of line 1.
    {"SELECT * FROM T ROWS 1", 1, 1, 17, 16, kIBFirebird},
    // Invalid token 'ORDER' at position 24 of line 1.
    {"SELECT * FROM T ROWS 1 ORDER BY A", 1, 1, 24, 23},
    // Unexpected end of statement.
    {"SELECT * FROM T ROWS 1 WITH", 2, 1, 28, 27},
    // Invalid token 'JOIN' at position 22 of line 1.
    {"SELECT * FROM T PLAN JOIN (T NATURAL, U NATURAL)", 1, 1, 22, 21},
    // Invalid token '(' at position 31 of line 1.
    {"SELECT * FROM T PLAN (T INDEX (IX))", 1, 1, 31, 30},
    // Invalid token 'B' at position 28 of line 1.
    {"SELECT * FROM T ORDER BY A B", 1, 1, 28, 27},
    // Invalid token 'NULLS' at position 29 of line 1.
    {"SELECT * FROM T WHERE A = 1 NULLS", 1, 1, 29, 28},
    // Unexpected end of statement.
    {"SELECT * FROM T WHERE (A = 1", 2, 1, 29, 28},
    // Unexpected end of statement.
    {"SELECT * FROM P(1, 2", 2, 1, 21, 20},
};

} // namespace

// Runs each refused statement and checks the same error on both ways it leaves the parser: the
// exception thrown out of SetSQL and the event raised on the builder.
TEST(QBSelectParser, ErrorsWithTheirPlaceInTheWholeText)
{
    // Uses the same variable as printLiteral, but writes rows in the shape of kErrors.
    const QString print = qEnvironmentVariable("QB_GOLDEN_PRINT");
    for (const TErrorCase& c : kErrors) {
        SCOPED_TRACE(c.input);
        // A new builder for each row keeps the mode switches and the failed state of one row away
        // from the next.
        TQBHeadlessBuilder builder(factory(c.dialect), c.fullBuilder);
        // Has to be set before SetSQL, which checks the mode while it parses.
        builder.OnlySelect = c.onlySelect;
        // Collects the events as strings, so both their number and their content can be checked
        // after the exception.
        QStringList events;
        builder.OnParserErrorW = [&events](TQBSelectParser*, const QString& message, const QString& token,
                                           int line, int column) {
            // Message and token are filled in by one call; the two later calls then take the
            // lowest placeholders left, %3 for the line and %4 for the column.
            events << QStringLiteral("%1|%2|%3|%4").arg(message, token).arg(line).arg(column);
        };
        try {
            builder.SetSQL(QString::fromUtf8(c.input));
            // Reached only when SetSQL did not throw, so an accepted statement fails its row and
            // the loop goes on.
            ADD_FAILURE() << "accepted";
            continue;
        } catch (const EQBParserError& e) {
            // Written before the checks below, so a row entered with made-up numbers still yields
            // the real ones. The message is cut at its first \r to fit the note at the end of the
            // row.
            if (!print.isEmpty()) {
                QFile out(print);
                if (out.open(QIODevice::Append))
                    out.write(QStringLiteral("    {\"%1\", %2, %3, %4, %5}, // %6\n")
                                  .arg(QString::fromUtf8(c.input).replace(u'"', QLatin1String("\\\"")).replace(QLatin1String("\r\n"), QLatin1String("\\r\\n")))
                                  .arg(e.Code()).arg(e.Line()).arg(e.Position()).arg(e.Offset)
                                  .arg(QString::fromUtf8(e.what()).section(u'\r', 0, 0))
                                  .toUtf8());
            }
            // The four values are checked with EXPECT, so one failure shows all that differ; a
            // wrong offset beside a right line and column points to the conversion between them.
            EXPECT_EQ(e.Code(), c.code) << e.what();
            EXPECT_EQ(e.Line(), c.line) << e.what();
            EXPECT_EQ(e.Position(), c.column) << e.what();
            EXPECT_EQ(e.Offset, c.offset) << e.what();
            // The owner's event was told once, with the same place, before the raise.
            ASSERT_EQ(events.size(), 1);
            // The element exists, because the ASSERT above leaves the whole test, later rows
            // included, when the count is not one. The event is compared with the exception, not
            // with the table, so the two cannot drift apart.
            EXPECT_EQ(events[0], QStringLiteral("%1|%2|%3|%4").arg(QString::fromUtf8(e.what()), e.Token()).arg(e.Line()).arg(e.Position()));
            // A failed parse must also show in the builder's state, for callers that look there
            // after the exception has been handled.
            EXPECT_FALSE(builder.ParsedOK());
        }
    }
}

// ---------------------------------------------------------------------------
// The owner contract

TEST(QBSelectParser, OnlySelectRefusesChangingStatementsWhateverWasParsedBefore)
{
    // One builder serves the whole test on purpose: what is tested is whether an earlier statement
    // changes the answer to a later one.
    TQBHeadlessBuilder builder(factory(kIB3));
    builder.SetSQL(QStringLiteral("INSERT INTO T (A) VALUES (1)"));
    // Confirms that the INSERT really was parsed as one, so the builder holds a changing statement
    // when the mode is switched on.
    EXPECT_EQ(builder.MainParser()->StatementKind, qskInsert);
    builder.OnlySelect = true;
    // Three kinds of changing statement, one in small letters. The last is the very text accepted
    // above, so only the mode can explain its refusal.
    for (const char* text : {"UPDATE T SET A = 1", "delete from T", "INSERT INTO T (A) VALUES (1)"}) {
        try {
            builder.SetSQL(QString::fromLatin1(text));
            ADD_FAILURE() << text << " accepted";
        } catch (const EQBParserError& e) {
            // The code matters and not just the exception: a syntax error would also throw, but
            // would not show that the mode was at work.
            EXPECT_EQ(e.Code(), qbeOnlySelect) << text;
        }
    }
    // After three refusals the same builder must still take a SELECT, and the failed state must be
    // gone again.
    builder.SetSQL(QStringLiteral("SELECT A FROM T"));
    EXPECT_TRUE(builder.ParsedOK());
}

TEST(QBSelectParser, QueryTabsAliasesAndTheLastDerivedCaption)
{
    // The value is checked further down, and being shared by the class it could otherwise come
    // from an earlier test.
    TQBSelectParser::SetLastDerivedCaption(QString());
    TQBHeadlessBuilder builder(factory(kIB3));
    // Gives four queries in this order: the statement, the derived table Q, a derived table
    // without alias, and the subquery of the IN condition.
    builder.SetSQL(QStringLiteral(
        "SELECT * FROM (SELECT A FROM T) Q, (SELECT B FROM U) WHERE Q.A IN (SELECT C FROM V)"));
    // ASSERT is needed here, since the checks below index queries 1 to 3.
    ASSERT_EQ(builder.Count(), 4);
    EXPECT_EQ(builder.Query(1).Caption, "Q");
    EXPECT_EQ(builder.Query(1).Alias, "Q");
    // A derived table without alias takes its tab's caption, "." made "_".
    EXPECT_EQ(builder.Query(2).Caption, "Query 1.2");
    // The blank is replaced as well as the dot, so the caption "Query 1.2" yields a name that
    // needs no quotes.
    EXPECT_EQ(builder.Query(2).Alias, "Query_1_2");
    // A subquery in a condition is not a source of columns and gets no alias, although it has a
    // query of its own like the other two.
    EXPECT_TRUE(builder.Query(3).Alias.isEmpty());
    TQBSelectParser* main = builder.MainParser();
    EXPECT_TRUE(main->IsMainQuery());
    EXPECT_FALSE(builder.Query(1).Parser->IsMainQuery());
    // An alias is found without regard to letter case, while T is refused: it is a table used
    // inside Q, not the alias of a derived table.
    EXPECT_TRUE(main->IsSubQueryAlias("Q"));
    EXPECT_TRUE(main->IsSubQueryAlias("q"));
    EXPECT_FALSE(main->IsSubQueryAlias("T"));
    EXPECT_FALSE(main->IsSubQueryAlias(""));
    // Query 1.2 is the derived table read last. The IN subquery is parsed after it and must leave
    // the value alone.
    EXPECT_EQ(TQBSelectParser::LastDerivedCaption(), "Query 1.2");
    // The subquery of a condition is written inside the statement; the derived
    // tables' aliases are left out of the FROM list but the first.
    EXPECT_EQ(main->GetSQL(), "SELECT \r\n  Q.*\r\nFROM\r\n  Q\r\nWHERE\r\n  Q.A IN (SELECT V.C FROM V)\r\n");
    EXPECT_TRUE(builder.ParsedOK());

    // With the full mode off, a plain table name is still no subquery alias and the only query
    // still counts as the main one.
    TQBHeadlessBuilder single(factory(kIB3), false);
    single.SetSQL(QStringLiteral("SELECT A FROM T"));
    EXPECT_FALSE(single.MainParser()->IsSubQueryAlias("T"));
    EXPECT_TRUE(single.MainParser()->IsMainQuery());
}

// Checks both sides of the nesting limits: input at the limit must parse and be written again, and
// input beyond it must end in an ordinary parser error instead of exhausting the stack.
TEST(QBSelectParser, NestingDeeperThanTheLimitIsAGeneralError)
{
    // head, depth times open, the innermost query, depth times close.
    auto nested = [](int depth, const char* open, const char* close) {
        // The depth counts nested queries, not SELECT words. With depth 1 the first pattern gives
        // "SELECT A FROM T WHERE A IN (SELECT A FROM T)", which has two.
        return QStringLiteral("SELECT A") + QString::fromLatin1(open).repeated(depth)
               + QStringLiteral(" FROM T") + QString::fromLatin1(close).repeated(depth);
    };
    // The first four rows take kQBMaxNesting and one more, for conditions and for derived tables,
    // so they follow the constant if it changes. The others use fixed sizes: 200 parentheses
    // around a condition pass and 300 do not, and 1201 columns in a flat list are refused too. The
    // 2000 parentheses after FROM are no depth error; that text simply ends before they are
    // closed.
    const struct {
        QString text;
        int code; // 0: accepted
    } cases[] = {
        {nested(kQBMaxNesting, " FROM T WHERE A IN (SELECT A", ")"), 0},
        {nested(kQBMaxNesting + 1, " FROM T WHERE A IN (SELECT A", ")"), qbeGeneral},
        {nested(kQBMaxNesting, " FROM (SELECT A", ") Q"), 0},
        {nested(kQBMaxNesting + 1, " FROM (SELECT A", ") Q"), qbeGeneral},
        {QStringLiteral("SELECT * FROM ") + QString(2000, u'(') + QStringLiteral("SELECT A FROM T"), qbeUnexpectedEnd},
        {QStringLiteral("SELECT * FROM T WHERE ") + QString(300, u'(') + QStringLiteral("A = 1") + QString(300, u')'), qbeGeneral},
        {QStringLiteral("SELECT * FROM T WHERE ") + QString(200, u'(') + QStringLiteral("A = 1") + QString(200, u')'), 0},
        {QStringLiteral("SELECT * FROM T WHERE A = ") + QString(5000, u'('), qbeGeneral},
        {QStringLiteral("SELECT ") + QStringLiteral("A,").repeated(1200) + QStringLiteral("A FROM T"), qbeGeneral},
    };
    for (const auto& c : cases) {
        // Only the beginning is traced, because the generated texts run to thousands of
        // characters.
        SCOPED_TRACE(c.text.left(60).toStdString());
        TQBHeadlessBuilder builder(factory(kIB3));
        try {
            builder.SetSQL(c.text);
            // Comes after SetSQL, so it is reached only by accepted input and fails a row that
            // should have been refused.
            EXPECT_EQ(c.code, 0);
            // The writer walks the same nested model as the parser built, so it has to manage the
            // greatest allowed depth as well.
            EXPECT_FALSE(builder.MainParser()->GetSQL().isEmpty());
        } catch (const EQBParserError& e) {
            EXPECT_EQ(e.Code(), c.code) << e.what();
        }
    }
}

// ---------------------------------------------------------------------------
// The model's cascades with a parser bound

TEST(QBSelectParser, RemovingATableClearsItsEntries)
{
    TQBHeadlessBuilder builder(factory(kIB3));
    // C appears in each clause, alone and inside functions, beside entries that do not use it:
    // O.TOTAL, COUNT(*) and the bare NAME. The test can thus see both too little and too much
    // being removed.
    builder.SetSQL(QStringLiteral(
        "SELECT C.ID, O.TOTAL, COALESCE(C.X, 0) AS CX, COUNT(*) FROM CUSTOMER C JOIN ORDERS O ON C.ID = O.CID "
        "WHERE C.ID = 1 AND O.TOTAL > 5 GROUP BY C.ID, O.TOTAL, COALESCE(C.X, 0) "
        "HAVING COUNT(C.ID) > 1 AND COUNT(*) > 2 ORDER BY C.NAME, NAME, O.TOTAL"));
    TQBSelectParser* parser = builder.MainParser();
    // The joins are taken out by their own call, by alias, while the table is still there to be
    // found. No other clause is cleared by hand.
    parser->Joins->DeleteJoinsOfTable(QStringLiteral("C"));
    // Removing the table has to carry through the remaining clauses: C.ID = 1, the COALESCE column
    // and its GROUP BY entry, COUNT(C.ID) > 1 and C.NAME all go.
    parser->Tables->Delete(parser->Tables->IndexOf(parser->Tables->FindTableByAlias(QStringLiteral("C"))));
    // ORDERS O now stands alone, without JOIN or ON. The bare NAME in ORDER BY stays, since
    // nothing in it names C, and the two-part conditions close up without a leftover AND.
    EXPECT_EQ(parser->GetSQL(), "SELECT \r\n  O.TOTAL,\r\n  COUNT(*) AS FIELD_1\r\nFROM\r\n  ORDERS O\r\n"
                                "WHERE\r\n  O.TOTAL > 5\r\nGROUP BY\r\n  O.TOTAL\r\nHAVING\r\n  COUNT(*) > 2\r\n"
                                "ORDER BY\r\n  NAME,\r\n  O.TOTAL\r\n");
}

// Two edits of a parsed model, read back through the written text: a new alias must reach every
// place that used the old one, and a moved column must renumber its neighbours.
TEST(QBSelectParser, RenamingAnAliasAndMovingAColumn)
{
    TQBHeadlessBuilder builder(factory(kIB3));
    builder.SetSQL(QStringLiteral("SELECT C.NAME, O.TOTAL, O.ID FROM CUSTOMER C LEFT JOIN ORDERS O ON C.ID = O.CID "
                                  "ORDER BY O.TOTAL DESC, C.NAME"));
    TQBSelectParser* parser = builder.MainParser();
    // Only the table is told. The select list, the ON condition and ORDER BY must follow, since a
    // single O left behind would name a table the statement no longer has.
    parser->Tables->FindTableByAlias(QStringLiteral("O"))->SetTableAlias(QStringLiteral("ORD"));
    // Numbers run from 0 across all tables, so the search starts at the table list: NAME is 0,
    // TOTAL 1 and ID 2, though NAME belongs to another table than the other two.
    TQBFieldDef* name = parser->Tables->FindFieldByNumber(0);
    // Moving NAME from 0 to 2 shifts the columns between down by one, giving TOTAL 0, ID 1, NAME
    // 2. The numbers stay without gap or duplicate.
    name->MoveToNumber(2);
    // The move changes only the select list. CUSTOMER still comes first in FROM, and ORDER BY
    // keeps its own order, DESC included.
    EXPECT_EQ(parser->GetSQL(), "SELECT \r\n  ORD.TOTAL,\r\n  ORD.ID,\r\n  C.NAME\r\nFROM\r\n  CUSTOMER C\r\n"
                                "  LEFT OUTER JOIN ORDERS ORD ON (C.ID = ORD.CID)\r\n"
                                "ORDER BY\r\n  ORD.TOTAL DESC,\r\n  C.NAME\r\n");
}

// ---------------------------------------------------------------------------
// Hostile input: the fuzz corpora and random mutations of the corpus give parse
// errors or models, never a crash or a hang.

TEST(QBSelectParser, HostileInputEndsInAnErrorOrAModel)
{
    QStringList texts;
    for (const char* folder : {"qbscanner", "grammar", "tokenizers"}) {
        const QDir dir(QStringLiteral(HARLOCK_TEST_DATA_DIR "/fuzz/") + QLatin1String(folder));
        // A folder that does not exist lists no files, so it adds no texts and raises no error.
        for (const QString& name : dir.entryList(QDir::Files)) {
            QFile file(dir.filePath(name));
            if (file.open(QIODevice::ReadOnly))
                texts << QBCrLf(QString::fromUtf8(file.readAll()));
        }
    }
    // Well-formed statements to start from. Mutated ones get deep into the grammar before they go
    // wrong, which random characters rarely do.
    QStringList corpus;
    for (const TQBCorpusStatement& s : LoadQBCorpus(QStringLiteral(HARLOCK_TEST_DATA_DIR "/querybuilder/statements.sql")))
        corpus << s.Text;
    // Has to hold before the loop, which takes a remainder by the size of the corpus; an empty one
    // would mean a division by zero.
    ASSERT_FALSE(corpus.isEmpty());
    // Mostly halves of pairs, such as one parenthesis, one quote, a comment opened or CASE without
    // END, and keywords that start a clause where none belongs.
    static const char* const pieces[] = {"(", ")", "'", "\"", "SELECT ", " FROM ", ",", " JOIN ", " ON ",
                                         "=", "--", "/*", " WHERE ", " CASE ", " END ", " AND ", " NOT ",
                                         " IN ", ";", "\r\n", " UNION ", " AS ", ":", ".", " LEFT ", "*"};
    // The seed is fixed and the generator's sequence is set by the C++ standard. Plain remainders
    // are used instead of the library's distributions, whose results may differ between
    // implementations, so a failing text comes back on the next run with the same corpus.
    std::mt19937 random(98);
    for (int n = 0; n < 3000; ++n) {
        QString text = corpus[int(random() % corpus.size())];
        // One to four edits, few enough for much of the statement to survive.
        const int edits = 1 + int(random() % 4);
        // A removal can take the last characters, and an empty text would make the remainder below
        // divide by zero.
        for (int e = 0; e < edits && !text.isEmpty(); ++e) {
            // Lies between 0 and size - 1, so an insertion goes before some character and never
            // after the last one.
            const int at = int(random() % text.size());
            switch (random() % 3) {
            case 0:
                // Takes one to six characters; near the end it stops at the end of the text.
                text.remove(at, 1 + int(random() % 6));
                break;
            case 1:
                text.insert(at, QString::fromLatin1(pieces[random() % std::size(pieces)]));
                break;
            default:
                // Copies up to 12 characters from another place, which doubles keywords or parts
                // of names. mid returns a copy, so the insertion does not disturb its own source.
                text.insert(at, text.mid(int(random() % text.size()), 12));
                break;
            }
        }
        texts << text;
    }
    int models = 0;
    for (const QString& text : texts) {
        // Each text gets a new builder, so a failure can be repeated from its text alone.
        TQBHeadlessBuilder builder(factory(kIB3));
        try {
            builder.SetSQL(text);
        } catch (const EQBParserError& e) {
            // Even for garbage the place must lie in the text. The upper bound includes the size
            // itself, which is where an unexpected end is reported. An exception of any type not
            // caught here leaves the test and fails it.
            EXPECT_GE(e.Offset, 0) << text.toStdString();
            EXPECT_LE(e.Offset, text.size()) << text.toStdString();
            continue;
        } catch (const Exception&) {
            continue; // a model the writer cannot write ("Cannot bind JOIN expression")
        }
        ++models;
        // Writes each nested query on its own as well as the main one. The text is thrown away and
        // an Exception is accepted, because only a crash or a hang counts here.
        for (int q = 0; q < builder.Count(); ++q) {
            try {
                builder.Query(q).Parser->GetSQL();
            } catch (const Exception&) {
            }
        }
    }
    // If all texts were refused, the writing loop above would never run and the test would pass
    // without having tried it.
    EXPECT_GT(models, 0);
}

TEST(QBSelectParser, TheWorkedExampleReadAndWrittenInEveryDialect)
{
    // One expected text for all setups: whatever the typing, the written form has to be the same.
    const QString written = QStringLiteral(
        "SELECT \r\n  C.NAME,\r\n  O.TOTAL\r\nFROM\r\n  CUSTOMER C\r\n"
        "  INNER JOIN ORDERS O ON (C.ID = O.CUSTOMER_ID)\r\nWHERE\r\n  O.TOTAL > 100\r\n"
        "ORDER BY\r\n  C.NAME\r\n");
    for (const TDialect dialect : {kBase, kIB3, kIB1}) {
        // The second typing differs in letter case, line breaks and blanks, says "join" for INNER
        // JOIN, puts parentheses around both conditions and adds "asc". None of that may show in
        // the result.
        for (const char* typed :
             {"SELECT C.NAME, O.TOTAL FROM CUSTOMER C INNER JOIN ORDERS O ON C.ID = O.CUSTOMER_ID "
              "WHERE O.TOTAL > 100 ORDER BY C.NAME",
              "select c.name,o.total\r\nfrom customer c join orders o on (c.id=o.customer_id)\r\n"
              "where (o.total>100) order by c.name asc"}) {
            // The first letter tells the two typings apart, since only the second is in small
            // letters. It is skipped for kBase, which leaves five runs out of six.
            if (dialect == kBase && typed[0] == 's')
                continue; // the base dialect keeps the letter case of names
            SCOPED_TRACE(typed);
            TQBHeadlessBuilder builder(factory(dialect));
            builder.SetSQL(QString::fromLatin1(typed));
            EXPECT_EQ(builder.MainParser()->GetSQL(), written) << dialect;
        }
    }
}
