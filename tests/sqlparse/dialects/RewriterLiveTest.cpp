// Rewritten statements sent to the live server return exactly the rows of the
// equivalent hand-written statements.
#include "sqlparse/dialects/TolvSQLParser.h"

#include "tests/sqlparse/dialects/QStringPrinter.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

// Gives each test its own database: SetUp creates and fills it, TearDown drops it, so no test
// depends on rows or plans left by another. Without a configured server the tests are skipped
// instead of failing.
class RewriterLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FbTestEnv::get().available())
            GTEST_SKIP()
                << "HARLOCK_TEST_FB_HOST/ISC_USER/ISC_PASSWORD not set: no Firebird server";
        const FbTestEnv& env = FbTestEnv::get();
        ASSERT_TRUE(FDb.create(env.remote(env.newDatabasePath(QStringLiteral("rewriter")))))
            << FDb.error().toStdString();
        // Set directly after the create, before any statement that can fail. A failing ASSERT
        // below leaves SetUp early, yet TearDown still runs and needs to know that there is a
        // database to drop. After a skip the flag is still false and nothing is dropped.
        FCreated = true;
        ASSERT_TRUE(FDb.exec(Q("create table ITEMS (ID integer not null primary key, "
                               "NAME varchar(20), GRP integer)")))
            << FDb.error().toStdString();
        ASSERT_TRUE(FDb.exec(Q("create table GROUPS (GRP integer not null primary key, "
                               "TITLE varchar(20))")))
            << FDb.error().toStdString();
        const char* names[] = {"delta",   "alpha",   "echo",  "bravo", "golf",
                               "charlie", "foxtrot", "hotel", "india", "juliet"};
        // IDs run from 1 to 10 while the names are not in alphabetical order, so sorting by NAME
        // gives a different row order than sorting by ID. GRP is i % 3: ID 1 gets 0, ID 2 gets 1,
        // ID 10 gets 0. Each value exists in GROUPS, so the inner join loses no item.
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(FDb.exec(QStringLiteral("insert into ITEMS values (%1, '%2', %3)")
                                     .arg(i + 1)
                                     .arg(QLatin1String(names[i]))
                                     .arg(i % 3)));
        // arg() fills both places of %1, so g = 1 inserts (1, 'g1').
        for (int g = 0; g < 3; ++g)
            ASSERT_TRUE(FDb.exec(QStringLiteral("insert into GROUPS values (%1, 'g%1')").arg(g)));
    }

    void TearDown() override
    {
        if (FCreated)
            FDb.drop();
    }

    // Returns the rows in server order. A failed query is recorded with EXPECT, because ASSERT
    // can't be used in a function that returns a value; the caller then goes on with whatever rows
    // there are.
    QList<QStringList> Rows(const QString& sql)
    {
        QList<QStringList> rows;
        EXPECT_TRUE(FDb.query(sql, &rows)) << sql.toStdString() << "\n"
                                           << FDb.error().toStdString();
        return rows;
    }

    IscTestDb FDb;
    bool FCreated = false;
};

} // namespace

TEST_F(RewriterLive, RewrittenStatementsReturnTheHandWrittenRows)
{
    struct Case {
        QString rewritten;
        const char* handWritten;
    };
    const QString base = Q("select ID, NAME from ITEMS order by ID");
    const QString filtered = Q("select ID, NAME from ITEMS where ID < 8 order by ID");
    const QString joined = Q("select i.ID, g.TITLE from ITEMS i join GROUPS g on g.GRP = i.GRP "
                             "order by i.ID");
    // Each case gets a fresh parser, so no rewrite sees the state of an earlier one.
    auto parser = [](const QString& sql) { return TTOLVSQLParser(sql); };
    // Rows are compared and not texts, so blanks and letter case of the rewritten SQL are free to
    // differ. For instance, setting GRP = 2 on the filtered statement has to give IDs 3, 6 and 9;
    // if the old ID < 8 were kept, 9 would be missing.
    const Case cases[] = {
        {AddConditionToSQL(base, Q("ID > 6")),
         "select ID, NAME from ITEMS where ID > 6 order by ID"},
        {AddConditionToSQL(filtered, Q("NAME <> 'echo' or ID = 3")),
         "select ID, NAME from ITEMS where ID < 8 and (NAME <> 'echo' or ID = 3) order by ID"},
        {AddConditionToSQL(joined, Q("g.TITLE = 'g1'")),
         "select i.ID, g.TITLE from ITEMS i join GROUPS g on g.GRP = i.GRP where g.TITLE = 'g1' "
         "order by i.ID"},
        {parser(filtered).SetWhereCondition(Q("GRP = 2")),
         "select ID, NAME from ITEMS where GRP = 2 order by ID"},
        {parser(filtered).ReplaceWhereCondition(QString()),
         "select ID, NAME from ITEMS order by ID"},
        {parser(base).SetOrderBy(Q("NAME desc")), "select ID, NAME from ITEMS order by NAME desc"},
        {SetOrderByInSQL(base, Q("NAME")), "select ID, NAME from ITEMS order by NAME"},
        {SetOrderByInSQL(Q("select ID, NAME from ITEMS"), Q("GRP, ID desc")),
         "select ID, NAME from ITEMS order by GRP, ID desc"},
        {parser(base).SetOrderBy(InvertOrderBy(Q("ID"))),
         "select ID, NAME from ITEMS order by ID desc"},
        {parser(base).SetRows(Q("2 to 4")), "select ID, NAME from ITEMS order by ID rows 2 to 4"},
        {parser(Q("select ID from ITEMS order by ID rows 3")).SetRows(Q("5")),
         "select ID from ITEMS order by ID rows 5"},
        {parser(base).SetPlan(Q("(ITEMS NATURAL)")),
         "select ID, NAME from ITEMS plan (ITEMS natural) order by ID"},
        {parser(Q("select ID from ITEMS plan (ITEMS natural) order by ID")).SetPlan(QString()),
         "select ID from ITEMS order by ID"},
        {parser(Q("select ID from ITEMS rows 4")).SetPlan(Q("(ITEMS NATURAL)")),
         "select ID from ITEMS plan (ITEMS natural) rows 4"},
        {parser(base).SetSelectList(Q("NAME, ID")), "select NAME, ID from ITEMS order by ID"},
    };
    for (const Case& c : cases) {
        const QList<QStringList> expected = Rows(Q(c.handWritten));
        // An empty result on both sides would compare equal and prove nothing, so each
        // hand-written statement must return rows.
        ASSERT_FALSE(expected.isEmpty()) << c.handWritten;
        EXPECT_EQ(Rows(c.rewritten), expected) << c.rewritten.toStdString();
    }
}

TEST_F(RewriterLive, PlanRewriteReachesTheServer)
{
    // The condition on ID gives the primary key index something to match, which the INDEX plan
    // below needs.
    TTOLVSQLParser parser(Q("select ID from ITEMS where ID > 2 order by ID"));
    QString plan;
    ASSERT_TRUE(FDb.plan(parser.SetPlan(Q("(ITEMS NATURAL)")), &plan)) << FDb.error().toStdString();
    EXPECT_TRUE(plan.contains(QLatin1String("NATURAL"))) << plan.toStdString();
    // RDB$PRIMARY1 is the name the server generates for the first unnamed primary key. It belongs
    // to ITEMS only because SetUp creates that table before GROUPS; swapping the two would break
    // this plan.
    ASSERT_TRUE(FDb.plan(parser.SetPlan(Q("(ITEMS INDEX (RDB$PRIMARY1))")), &plan))
        << FDb.error().toStdString();
    EXPECT_TRUE(plan.contains(QLatin1String("INDEX"))) << plan.toStdString();
}

TEST_F(RewriterLive, CharsetNamesMatchTheServer)
{
    // The trim removes the padding of the fixed-width name column, which would spoil the exact
    // comparison below.
    const QList<QStringList> sets =
        Rows(Q("select RDB$CHARACTER_SET_ID, trim(RDB$CHARACTER_SET_NAME) "
               "from RDB$CHARACTER_SETS order by 1"));
    ASSERT_FALSE(sets.isEmpty());
    for (const QStringList& row : sets)
        EXPECT_EQ(CharsetNameOfId(row[0].toInt()), row[1]) << row[0].toStdString();
    // The query sorts by ID, so the last row holds the highest one. Requiring at least 69 there
    // shows that the loop covered the IDs up to that range.
    EXPECT_GE(sets.last()[0].toInt(), 69);
}
