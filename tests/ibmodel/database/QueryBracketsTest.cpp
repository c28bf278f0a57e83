/*
 * Runs inserts on a live database to check how the bracket helpers end a transaction. The body is
 * passed in as a function; when it throws, the caller's choice decides between commit and
 * rollback, the exception still reaches the caller, and the connection stays open. The table T
 * carries the outcome from one step to the next, read through its row count.
 */
#include "ibmodel/IBQueryBrackets.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::LiveDatabaseTest;

namespace {

const char* const Schema[] = {"create table T (ID integer)"};

struct QueryBrackets : LiveDatabaseTest {
    QueryBrackets() : LiveDatabaseTest("brackets", "Brackets", Schema) {}
    int Rows()
    {
        // Stays -1 if the query body never runs, which no count can equal.
        int rows = -1;
        WithInternalQuery(&db, [&](TFIBQuery& query) {
            query.SetSQLText(QStringLiteral("select count(*) from T"));
            query.ExecQuery();
            rows = query.Fields(0).AsInteger();
            query.Close();
        });
        return rows;
    }
};

} // namespace

// A failing body ends the transaction as asked and leaves the connection usable.
TEST_F(QueryBrackets, FailureCommitsOrRollsBackAndReleases)
{
    ASSERT_TRUE(db.Connect());
    const struct {
        TBracketsFailure onFailure;
        int rowsAfter;
    } cases[] = {{TBracketsFailure::Rollback, 0}, {TBracketsFailure::Commit, 1}};
    for (const auto& c : cases) {
        // Empties the table so that each case counts only its own insert: 0 rows after a rollback,
        // 1 after a commit.
        Exec("delete from T");
        EXPECT_THROW(WithInternalQuery(&db, c.onFailure,
                                       [](TFIBQuery& query) {
                                           query.SetSQLText(
                                               QStringLiteral("insert into T values (1)"));
                                           query.ExecQuery();
                                           throw Exception(QStringLiteral("stop"));
                                       }),
                     Exception);
        EXPECT_EQ(Rows(), c.rowsAfter) << int(c.onFailure);
        EXPECT_TRUE(db.GetConnected());
    }
    // The row committed by the last case is still there, so this insert makes 2. The body builds
    // its own query here and has to attach it to the internal transaction itself.
    InDatabaseBrackets(&db, [&] {
        TFIBQuery query;
        UseInternalTransaction(query, &db);
        query.SetSQLText(QStringLiteral("insert into T values (2)"));
        query.ExecQuery();
    });
    EXPECT_EQ(Rows(), 2);
}
