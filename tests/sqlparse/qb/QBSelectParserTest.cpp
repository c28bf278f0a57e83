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

enum TDialect { kBase, kIB3, kIB1, kIBInterBase, kIBFirebird };

TQBHeadlessBuilder::TParserFactory factory(TDialect dialect)
{
    if (dialect == kBase)
        return {};
    return [dialect] {
        auto parser = std::make_unique<TQBIBSelectParser>();
        parser->IBScanner()->Dialect = dialect == kIB1 ? qibDialect1 : qibDialect3;
        if (dialect == kIBInterBase)
            parser->SQLServer = qssInterBase;
        if (dialect == kIBFirebird)
            parser->SQLServer = qssFireBird;
        return std::unique_ptr<TQBSelectParser>(std::move(parser));
    };
}

// Every query of the builder: its caption, alias, model and written text.
QString dumpBuilder(TQBHeadlessBuilder& builder)
{
    QString text;
    for (int q = 0; q < builder.Count(); ++q) {
        TQBHeadlessBuilder::TQuery& query = builder.Query(q);
        text += QStringLiteral("== %1%2\n").arg(query.Caption, query.Alias.isEmpty() ? QString() : u' ' + query.Alias);
        text += qbtest::DumpModel(*query.Parser) + u'\n';
        text += QStringLiteral("--\n") + query.Parser->GetSQL();
    }
    return text;
}

// Appends a case as a C++ literal to the file QB_GOLDEN_PRINT names, for reviewing
// a new case.
void printLiteral(const QString& input, const QString& actual)
{
    const QString path = qEnvironmentVariable("QB_GOLDEN_PRINT");
    if (path.isEmpty())
        return;
    QString literal;
    QString piece;
    for (const QChar ch : actual) {
        if (ch == u'\\' || ch == u'"')
            piece += u'\\';
        if (ch == u'\r')
            piece += QLatin1String("\\r");
        else if (ch == u'\n')
            piece += QLatin1String("\\n");
        else
            piece += ch;
        if (ch == u'\n') {
            literal += QStringLiteral("\n     \"") + piece + u'"';
            piece.clear();
        }
    }
    if (!piece.isEmpty())
        literal += QStringLiteral("\n     \"") + piece + u'"';
    QFile out(path);
    if (out.open(QIODevice::Append))
        out.write(QStringLiteral("    {\"%1\",%2},\n").arg(QString(input).replace(u'"', QLatin1String("\\\"")), literal).toUtf8());
}

struct TGolden {
    const char* input;
    const char* expected;
    TDialect dialect = kIB3;
};

void checkGolden(const TGolden& c)
{
    SCOPED_TRACE(c.input);
    TQBHeadlessBuilder builder(factory(c.dialect));
    TQBSelectParser::SetLastDerivedCaption(QString());
    try {
        builder.SetSQL(QString::fromUtf8(c.input));
    } catch (const std::exception& e) {
        ADD_FAILURE() << e.what();
        return;
    }
    const QString actual = dumpBuilder(builder);
    printLiteral(QString::fromUtf8(c.input), actual);
    EXPECT_EQ(actual.toStdString(), c.expected);
}

} // namespace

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

TEST(QBSelectParser, GoldenParsing)
{
    for (const TGolden& c : kParsing)
        checkGolden(c);
}
