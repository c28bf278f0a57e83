// Text -> model -> text on the server: the typed text S and the written text W1 of each
// statement prepare to the same output columns and the same plan and return the same
// rows, and W1 reads back to the same model; a statement the model cannot keep is
// refused with its position instead.

#include "sqlparse/qb/QBIBParser.h"
#include "tests/sqlparse/qb/QBModelDump.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/QBHeadlessBuilder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

using namespace harlock;

namespace {

// Goes as a function to each TQBHeadlessBuilder below, so the typed text, the written text and the
// second-statement check are all read by the same kind of parser.
std::unique_ptr<TQBSelectParser> dialect3Parser()
{
    return std::make_unique<TQBIBSelectParser>();
}

// Returns a copy in which line ends, tabs, form feeds and vertical tabs are spelled as escapes. A
// carriage return between "a" and "from" prints as a\rfrom, so a trace stays on one line and a
// failed comparison shows which line end differs.
QString shown(const QString& text)
{
    QString s = text;
    s.replace(QLatin1String("\r\n"), QLatin1String("\\r\\n"));
    s.replace(u'\n', QLatin1String("\\n"));
    s.replace(u'\r', QLatin1String("\\r"));
    s.replace(u'\t', QLatin1String("\\t"));
    s.replace(u'\f', QLatin1String("\\f"));
    s.replace(u'\v', QLatin1String("\\v"));
    return s;
}

// Takes the rows by value and sorts that copy, because the server promises no row order without
// ORDER BY. Duplicate rows stay, so a differing row count still fails. The order that an ORDER BY
// case returns is therefore not compared.
QList<QStringList> sortedRows(QList<QStringList> rows)
{
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Kept: same columns, plan and rows. KeptNow: the rows hold the time of the query, so
// only the columns and the plan are compared.
enum TOutcome { Kept, KeptNow, Refused };

// One database serves all tests of the suite. The cases can share it because only statements
// expected to be kept reach the server, and those are plain selects. Check returns before its
// first server call for a statement marked Refused, so the DELETE in the second table is never
// sent.
class QBTextRoundTripLive : public ::testing::Test {
protected:
    static void Check(const QString& text, TOutcome outcome);

    // Runs once before the first test. A failure here is only stored in FSetupError, and each test
    // has to assert that it is empty before using the database.
    static void SetUpTestSuite()
    {
        const test::FbTestEnv& env = test::FbTestEnv::get();
        // Without a server FDb stays null and FSetupError stays empty, so an empty error alone
        // does not mean that a database exists. That is why the tests ask for the server first.
        if (!env.available())
            return;
        FPath = env.newDatabasePath(QStringLiteral("qb-text-round-trip"));
        FDb = new test::IscTestDb();
        if (!FDb->create(env.remote(FPath))) {
            FSetupError = FDb->error();
            return;
        }
        // The order matters: tables come before their rows and the package header before its body.
        // The data makes the cases tell results apart: row 3 of T has no partner in U while A = 2
        // has two, and D1 to D2 gives 1000, 2500 and -86400000 milliseconds. The procedure returns
        // the rows 1 and 2, one for each SUSPEND.
        for (const char* sql : {
                 "CREATE TABLE T (A INTEGER, B INTEGER, C VARCHAR(10), D1 TIMESTAMP, D2 TIMESTAMP)",
                 "CREATE TABLE U (A INTEGER, C VARCHAR(10))",
                 "INSERT INTO T VALUES (1, 1, ' ', '2020-01-01 10:00:00', '2020-01-01 10:00:01')",
                 "INSERT INTO T VALUES (2, 1, 'x', '2020-01-01 10:00:00', '2020-01-01 10:00:02.5')",
                 "INSERT INTO T VALUES (3, 2, 'x', '2020-01-02 10:00:00', '2020-01-01 10:00:00')",
                 "INSERT INTO U VALUES (1, 'x')",
                 "INSERT INTO U VALUES (2, 'x')",
                 "INSERT INTO U VALUES (2, 'y')",
                 "CREATE TABLE \"'q'\" (\"c\" VARCHAR(10))",
                 "INSERT INTO \"'q'\" VALUES ('c1')",
                 "CREATE PACKAGE PG AS BEGIN PROCEDURE SP RETURNS (M INTEGER); END",
                 "CREATE PACKAGE BODY PG AS BEGIN PROCEDURE SP RETURNS (M INTEGER) AS BEGIN "
                 "M = 1; SUSPEND; M = 2; SUSPEND; END END",
             })
            if (!FDb->exec(QString::fromUtf8(sql))) {
                // Stops at the first failing statement, since later ones build on earlier ones and
                // would replace the error that explains the failure.
                FSetupError = FDb->error();
                return;
            }
    }

    static void TearDownTestSuite()
    {
        // FDb is null when no server was available, and it may lack a handle when creation failed.
        // The drop needs both, while the delete below also accepts null.
        if (FDb && FDb->handle())
            FDb->drop();
        delete FDb;
        FDb = nullptr;
    }

    static test::IscTestDb* FDb;
    static QString FPath;
    static QString FSetupError;
};

test::IscTestDb* QBTextRoundTripLive::FDb = nullptr;
QString QBTextRoundTripLive::FPath;
QString QBTextRoundTripLive::FSetupError;

} // namespace

// One statement through the builder and onto the server.
void QBTextRoundTripLive::Check(const QString& text, TOutcome outcome)
{
    // Adds the statement to every failure reported from here on. The cases run in a loop, so
    // without it a failure would not say which one it belongs to.
    SCOPED_TRACE(shown(text).toStdString());
    TQBHeadlessBuilder builder(dialect3Parser);
    bool refused = false;
    try {
        builder.SetSQL(text);
    } catch (const EQBParserError& e) {
        // Set before the expectations, which do not leave the function when they fail. The flag
        // ends the check after the handler, so a refused statement is never compared, whether or
        // not the refusal was expected.
        refused = true;
        if (qEnvironmentVariableIsSet("QB_SHOW_WRITTEN"))
            printf("CASE %s\nREFUSED %s offset %d\n", qPrintable(shown(text)), e.what(), e.Offset);
        EXPECT_EQ(outcome, Refused) << "refused: " << e.what();
        EXPECT_GE(e.Offset, 0) << e.what();
        // An offset equal to the length is allowed: it points at the end of the text, where a
        // clause can be missing. For "select c" that permits 0 to 8.
        EXPECT_LE(e.Offset, text.size()) << e.what();
    } catch (const std::exception& e) {
        // Any other exception fails the case even where a refusal is expected, because it carries
        // no position in the text.
        ADD_FAILURE() << "not a parse error: " << e.what();
        return;
    }
    if (refused)
        return;
    if (outcome == Refused) {
        // Shows what the builder made of a statement it should have refused, which tells what was
        // lost or changed.
        ADD_FAILURE() << "not refused; written as "
                      << shown(builder.MainParser()->GetSQL()).toStdString();
        return;
    }
    EXPECT_FALSE(builder.HasMembersOrDerived());
    TQBSelectParser* parser = builder.MainParser();
    const QString w1 = parser->GetSQL();
    // From here on failures carry both texts, the typed and the written one.
    SCOPED_TRACE("written as " + shown(w1).toStdString());
    if (qEnvironmentVariableIsSet("QB_SHOW_WRITTEN"))
        printf("CASE %s\nWRITTEN %s\nMODEL %s\n", qPrintable(shown(text)), qPrintable(shown(w1)),
               qPrintable(qbtest::DumpModel(*parser)));
    if (w1.trimmed().isEmpty()) {
        ADD_FAILURE() << "written as an empty text";
        return;
    }

    // The written text reads back to the same model and writes itself again.
    TQBHeadlessBuilder again(dialect3Parser);
    try {
        again.SetSQL(w1);
    } catch (const std::exception& e) {
        ADD_FAILURE() << "the written text does not parse: " << e.what();
        return;
    }
    EXPECT_EQ(qbtest::DumpMeaning(*again.MainParser()).toStdString(),
              qbtest::DumpMeaning(*parser).toStdString());
    // W1 may differ from the typed text, but writing it once more must change nothing. Both sides
    // go through shown so that a difference in line ends is visible in the message.
    EXPECT_EQ(shown(again.MainParser()->GetSQL()).toStdString(), shown(w1).toStdString());

    QStringList typedColumns;
    QStringList writtenColumns;
    // The typed text is prepared first. If the server rejects it, the case itself is at fault and
    // there is nothing to compare the written text with.
    if (!FDb->describe(text, &typedColumns)) {
        ADD_FAILURE() << "the typed text does not prepare: " << FDb->error().toStdString();
        return;
    }
    if (!FDb->describe(w1, &writtenColumns)) {
        ADD_FAILURE() << "the written text does not prepare: " << FDb->error().toStdString();
        return;
    }
    // The lists are compared in order, so swapped columns fail as well as renamed ones.
    EXPECT_EQ(writtenColumns, typedColumns);
    QString typedPlan;
    QString writtenPlan;
    EXPECT_TRUE(FDb->plan(text, &typedPlan)) << FDb->error().toStdString();
    EXPECT_TRUE(FDb->plan(w1, &writtenPlan)) << FDb->error().toStdString();
    EXPECT_EQ(writtenPlan.trimmed().toStdString(), typedPlan.trimmed().toStdString());
    // The two queries run at different moments, so a selected clock value may differ between them.
    // "localtime - localtime" can still be Kept, as the difference is the same in each run.
    if (outcome == KeptNow)
        return;
    QList<QStringList> typedRows;
    QList<QStringList> writtenRows;
    EXPECT_TRUE(FDb->query(text, &typedRows)) << FDb->error().toStdString();
    EXPECT_TRUE(FDb->query(w1, &writtenRows)) << FDb->error().toStdString();
    EXPECT_EQ(sortedRows(writtenRows), sortedRows(typedRows));
}

TEST_F(QBTextRoundTripLive, WrittenTextPreparesToTheSamePlanAndRowsOrIsRefused)
{
    HARLOCK_REQUIRE_FB_SERVER();
    // Ends the test here, because Check would otherwise run on a database that is missing or only
    // partly filled.
    ASSERT_TRUE(FSetupError.isEmpty()) << FSetupError.toStdString();
    // A few results to expect: with HAVING count(*) > 1, only B = 1 with its two rows remains, as
    // B = 2 has one. The comparison of D1 with localtimestamp can be Kept because the stored times
    // of 2020 are past in both runs.
    const struct {
        QString text;
        TOutcome outcome;
    } cases[] = {
        // Every line end and every blank separates tokens.
        {"select a\r\nfrom t", Kept},
        {"select a\nfrom t", Kept},
        {"select a\rfrom t", Kept},
        {"select a\tfrom t", Kept},
        {"select x.*\nfrom t x", Kept},
        {"select x.*\n    from t x order by x.a", Kept},
        {"select t.a\nfrom t\nwhere t.a > 1\norder by t.a", Kept},
        // A comment ends at its line end, whatever the line end.
        {"select * from t where -- note\n a > 1", Kept},
        {"select * from t where -- note\r\n a > 1", Kept},
        {"select * from t where -- note\r a > 1", Kept},
        {"select t.a -- note\nfrom t join u on u.a = t.a where t.b = 1", Kept},
        {"select t.a /* note */ from t join u on u.a = t.a where t.b = 1", Kept},
        // Literals, context words and operators as written.
        {"select x'41' from rdb$database", Kept},
        {"select _win1252 x'20' from rdb$database", Kept},
        {"select _utf8 'a' from rdb$database", Kept},
        {"select t.a from t where t.c = x'78'", Kept},
        {"select t.a from t where t.c = _utf8 'x'", Kept},
        {"select t.a, x'41' as h from t", Kept},
        {"select localtime from rdb$database", KeptNow},
        {"select localtime - localtime from rdb$database", Kept},
        {"select current_time from rdb$database", KeptNow},
        {"select t.a as \"mod(1, 2)\" from t", Kept},
        {"select mod(1, 2) as \"mod(1, 2)\" from t", Kept},
        {"select t.a as \"a\", t.b as b from t", Kept},
        {"select t.a from t where t.a != 1", Kept},
        {"select t.a from t where t.a ^= 1", Kept},
        {"select t.a from t where t.b = 1 and t.c = ' '", Kept},
        {"select t.a from t where t.c = ''", Kept},
        {"select t.a from t where t.c <> '' and t.c > ' '", Kept},
        {"select ' ', '' from rdb$database", Kept},
        {"select localtimestamp from rdb$database", KeptNow},
        {"select t.a from t where t.d1 < localtimestamp", Kept},
        {"select b, count(*) from t group by 1", Kept},
        {"select b as k, count(*) from t group by k", Kept},
        {"select t.b, count(*)\nfrom t\ngroup by 1\nhaving count(*) > 1", Kept},
        {"select t.b as k, count(*)\rfrom t\rgroup by k\rorder by 2", Kept},
        {"select t.b, count(*) from t group by 1", Kept},
        {"select t.b as k, count(*) from t group by k", Kept},
        // Blanks between the words of an expression stay.
        {"select (select count(*) from u where u.a = t.a and u.c = 'x') from t", Kept},
        {"select datediff(millisecond from t.d1 to t.d2) from t", Kept},
        {"select extract(year from t.d1) from t", Kept},
        {"select datediff(millisecond\nfrom t.d1\nto t.d2) from t", Kept},
        {"select (select max(datediff(millisecond from v.d1 to v.d2)) from t v where v.b = t.b) "
         "from t",
         Kept},
        {"select (select count(*)\nfrom u\nwhere u.a = t.a\nand u.c = 'x') as n from t", Kept},
        {"select t.a + -- one more\n 1 from t", Kept},
        {"select t.a /* x\n y */ + 1 from t where /* a\r\n */ t.b = 1", Kept},
        // What the model cannot keep is refused at its place.
        {"select c", Refused},
        {"select t.a from t join u on z.a = t.a", Refused},
    };
    // Check reports failures without ending the test, so one bad statement does not hide the ones
    // after it.
    for (const auto& c : cases)
        Check(c.text, c.outcome);
}

TEST_F(QBTextRoundTripLive, WrittenTextKeepsGroupingJoinsNumbersAndNamesOrIsRefused)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(FSetupError.isEmpty()) << FSetupError.toStdString();
    // For A = -1 no row qualifies: with GROUP BY the server returns no row, without it one row
    // with count 0, so a grouping dropped or added in writing shows up. In the first cross join, 9
    // pairs become 10 rows: 7 unmatched, 1 for A = 1 and 2 for A = 2. Moving the c2 condition into
    // the first join would leave 4.
    const struct {
        QString text;
        TOutcome outcome;
    } cases[] = {
        // A constant column is grouped as written: no row where no row qualifies.
        {"select 'k' as k, count(*) from t where a = -1 group by 1", Kept},
        {"select 'k' as k, count(*) from t where a = -1 group by k", Kept},
        {"select 'k' as k, count(*) from t where a = -1 group by 'k'", Kept},
        {"select 'k' as k, count(*) from t group by 1", Kept},
        {"select 1, count(*) from t where a = -1 group by 1", Kept},
        {"select 'k' as k, count(*) from t where a = -1", Kept},
        {"select b, 'k', count(*) from t group by b", Kept},
        {"select -1, count(*) from t where a = -1", Kept},
        {"select 1 + 1, count(*) from t where a = -1", Kept},
        {"select current_date, count(*) from t where a = -1", KeptNow},
        {"select upper('k'), count(*) from t where a = -1", Kept},
        {"select upper('k'), count(*) from t where a = -1 group by 1", Kept},
        {"select 1 + 1, count(*) from t where a = -1 group by 1 + 1", Kept},
        {"select t.a + 1, count(*) from t group by 1", Kept},
        // A cross join stays a cross join; the whole ON stays with its join.
        {"select c1.a a1, c2.a a2, x.c from t c1 cross join t c2 left join u x on x.a = c1.a "
         "and x.a = c2.a",
         Kept},
        {"select c1.a, c2.a from t c1 cross join t c2", Kept},
        {"select c1.a, c2.a, x.c from t c1 cross join t c2 join u x on x.a = c1.a and x.a = c2.a",
         Kept},
        {"select c1.a, x.c from t c1 cross join u x where x.a = c1.a", Kept},
        {"select c1.a a1, c2.a a2, x.c from t c1 join t c2 on c2.b = c1.b left join u x on "
         "x.a = c1.a and x.a = c2.a",
         Kept},
        // Numbers with an exponent.
        {"select -2.5e-22 from rdb$database", Kept},
        {"select 2.5E+3, 1e-1, -1E2 from rdb$database", Kept},
        {"select t.a from t where t.a > -1.5e-3", Kept},
        // Every aggregate of the server beside SUM, AVG and COUNT.
        {"select sum(a) s, var_samp(a) v from t", Kept},
        {"select var_pop(a), stddev_samp(a), stddev_pop(a) from t", Kept},
        {"select covar_samp(a, b), covar_pop(a, b), corr(a, b) from t", Kept},
        {"select regr_avgx(a, b), regr_avgy(a, b), regr_count(a, b), regr_intercept(a, b), "
         "regr_r2(a, b), regr_slope(a, b), regr_sxx(a, b), regr_sxy(a, b), regr_syy(a, b) "
         "from t",
         Kept},
        {"select b, var_samp(a) from t group by b", Kept},
        {"select b, list(c) from t group by b", Kept},
        {"select b, max(a) + 1 from t group by b", Kept},
        // Columns of a packaged procedure.
        {"select m from pg.sp", Kept},
        {"select s.m from pg.sp s where s.m > 1", Kept},
        {"select m from pg.sp where m > 1", Kept},
        {"select sp.m from pg.sp", Kept},
        // A quoted table name holding quotes.
        {"select case when 1 = 0 then 'x' else \"'q'\".\"c\" end from \"'q'\"", Kept},
        {"select \"'q'\".\"c\" from \"'q'\"", Kept},
        {"select case when 1 = 0 then 'x' else t.c end from t", Kept},
        // A second statement is not dropped without a word.
        {"select a from t; select b from t", Refused},
        {"select a from t; delete from t", Refused},
        {"select a from t;", Kept},
        {"select a from t; -- done", Kept},
    };
    for (const auto& c : cases)
        Check(c.text, c.outcome);

    // The refusal names the second statement where it begins.
    TQBHeadlessBuilder builder(dialect3Parser);
    // Check only requires an offset inside the text; this block pins the error code, the exact
    // place and the message. It needs no database.
    try {
        builder.SetSQL(QStringLiteral("select a from t; select b from t"));
        // Reached only when SetSQL returns without throwing.
        ADD_FAILURE() << "a second statement was not refused";
    } catch (const EQBParserError& e) {
        EXPECT_EQ(e.Code(), qbeSecondStatement);
        // Counted from 0: "select a from t" fills 0 to 14, the semicolon is 15 and the blank 16,
        // so the second select begins at 17.
        EXPECT_EQ(e.Offset, 17);
        EXPECT_NE(QString::fromUtf8(e.what()).indexOf(QLatin1String("'select'")), -1) << e.what();
    }
}
