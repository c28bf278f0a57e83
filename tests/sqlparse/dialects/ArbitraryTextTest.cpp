// Every routine copes with arbitrary text: no crash, no endless loop, only the
// bracket error of the rewriter.
#include "platform/fib/FibErrors.h"
#include "sqlparse/dialects/SimpleSqlParser.h"
#include "sqlparse/dialects/TolvSQLParser.h"

#include <gtest/gtest.h>

#include <random>

using namespace harlock;

namespace {

// Joins 0 to 30 fragments, drawn with repetition, into one string. Some fragments carry a trailing
// blank and some don't, so neighbours can fuse: "a" then "T" gives the word "aT", and a single "'"
// may leave a literal open. A count of 0 gives an empty string, so empty input is tried as well.
QString RandomSql(std::mt19937& rng)
{
    static const char* const pieces[] = {
        "select ",    "from ",       "where ",  "order by ",
        "group by ",  "rows ",       "plan ",   "join ",
        " on ",       "left ",       "(",       ")",
        "'",          "\"",          "--",      "\n",
        "\r\n",       "/*",          "*/",      ",",
        ".",          " ",           "a",       "T",
        "1E+5",       "$$",          "$",       "[",
        "]",          "`",           "\\",      ":",
        "%type",      "nulls first", "desc",    "collate ",
        "union all ", "case ",       "end ",    "N'",
        "into ",      "update ",     "delete ", "set ",
        "insert ",    "\t",          "@-",      "::",
        "#",          ";",           "as ",     "PROC(1, 2) P",
        "first 5 ",   "skip ",
    };
    std::uniform_int_distribution<int> count(0, 30);
    // Both bounds of the distribution are inclusive, so without the - 1 a draw could index one
    // past the last fragment.
    std::uniform_int_distribution<int> pick(0, int(std::size(pieces)) - 1);
    QString s;
    for (int i = count(rng); i > 0; --i)
        s += QString::fromLatin1(pieces[pick(rng)]);
    return s;
}

} // namespace

TEST(ArbitraryText, EveryRoutineTerminates)
{
    // The fixed seed repeats the same texts on each run with the same standard library, so a
    // failing round can be reproduced.
    std::mt19937 rng(20261221);
    for (int round = 0; round < 3000; ++round) {
        const QString sql = RandomSql(rng);
        // A thrown EFIBClientError skips the remaining calls of this round; other exception types
        // escape and fail the test.
        try {
            TTOLVSQLParser p(sql);
            int a, b;
            p.GetWhereClause(a, b);
            p.GetOrderByClause(a, b);
            p.GetGroupByClause(a, b);
            p.GetRowsClause(a, b);
            p.GetPlanClause(a, b);
            p.GetSelectList();
            p.GetTargetTable();
            p.GetTableNames(round % 2 == 0);
            p.GetOrderFields();
            p.AddCondition(QStringLiteral("x = 1"));
            p.SetWhereCondition(QStringLiteral("y = 2"));
            p.ReplaceWhereCondition(QString());
            p.SetOrderBy(QStringLiteral("a desc"));
            p.SetRows(QStringLiteral("5"));
            p.SetPlan(QStringLiteral("(T NATURAL)"));
            p.SetPlan(QString());
            p.SetSelectList(QStringLiteral("b"));
            SetOrderByInSQL(sql, QStringLiteral("c"));
            ResolveFieldName(sql, QStringLiteral("a.b"));
            AliasOfTable(sql, QStringLiteral("T"));
            MainTableName(sql, false);
        } catch (const EFIBClientError& e) {
            EXPECT_EQ(e.Code(), -1);
        }
        // Stands outside the try block because this routine may not throw even the bracket error.
        InvertOrderBy(sql);
        // One server type for each of the six dialects that CreateSimpleSqlParser can build.
        for (int type : {1, 11, 12, 14, 18, 19}) {
            auto parser = CreateSimpleSqlParser(type);
            parser->SetText(sql);
            // The text has at most 30 fragments of up to 12 characters, so 10000 tokens can only
            // mean that bkEnd is not coming.
            int guard = 0;
            do {
                parser->NextBigToken();
            } while (parser->Current().Kind != bkEnd && ++guard < 10000);
            ASSERT_LT(guard, 10000) << sql.toStdString();
        }
    }
}
