/*
 * Checks the figures, copied text, charts and table list that the performance pane derives from a
 * TFIBPerformance. The first three tests feed it invented figures and need no server. The live
 * test runs a real query and compares the pane with counters it reads itself through the client
 * library. Number formats follow the process-wide default locale, so tests that expect a certain
 * format set it first and return to the C locale.
 */
#include "sqleditor/execution/PerformanceFm.h"

#include "tests/platform/fib/FibTestDb.h"
#include "widgets/treelist/TreeList.h"

#include <QBarSet>
#include <QChart>
#include <QHorizontalBarSeries>
#include <QStackedWidget>
#include <QTabBar>

#include <ibase.h>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// Only the row count varies, because the average fetch time divides by it: 250 ms over 10 rows
// gives 25.00 ms. In each table's list the non-indexed reads come first and the indexed ones
// second, the reverse of the order in the pane; updates are fourth.
TFIBPerformance Figures(int64_t rows)
{
    TFIBPerformance p;
    p.Available = true;
    p.PrepareTime = 12;
    p.ExecuteTime = 250;
    p.Rows = rows;
    p.Reads = 7;
    p.Writes = 3;
    p.Fetches = 1234;
    p.PlanText = QStringLiteral("PLAN (T NATURAL)");
    p.Tables = {{QStringLiteral("A_TABLE_NAME_LONGER_THAN_26_CHARS"), {1234567890, 5, 0, 2, 0}},
                {QStringLiteral("SHORT"), {0, 9, 4, 0, 0}}};
    return p;
}

// Reads the bars of one set from the chart's first series. A chart without a series and a set
// number past the end both give an empty list, which is how a tab with nothing to draw appears
// here.
QList<qreal> Values(QChart* chart, int set)
{
    auto* series = qobject_cast<QHorizontalBarSeries*>(chart->series().value(0));
    QList<qreal> out;
    if (!series || set >= series->count())
        return out;
    for (int i = 0; i < series->barSets()[set]->count(); ++i)
        out << series->barSets()[set]->at(i);
    return out;
}

TEST(PerformancePane, CopiedTableCutsNamesAndCounts)
{
    // Gives the decimal point in "25.00" and the commas in the table counts. The Fetches figure
    // stays "1234", without grouping.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    TfrmPerformance pane;
    const TFIBPerformance f10 = Figures(10);
    pane.ShowPerformance(&f10);
    EXPECT_EQ(pane.RowText(QStringLiteral("Avg Fetch Time")), QStringLiteral("25.00 ms"));
    EXPECT_EQ(pane.RowText(QStringLiteral("Fetches")), QStringLiteral("1234"));
    const QStringList lines = pane.AnalysisText().split(QLatin1Char('\n'));
    ASSERT_GE(lines.size(), 25);
    EXPECT_EQ(lines[0], QStringLiteral("Query Performance"));
    EXPECT_EQ(lines[1], QString(48, QLatin1Char('-')));
    EXPECT_EQ(lines[4], QStringLiteral("Avg fetch time: 25.00 ms"));
    EXPECT_EQ(lines[16], QStringLiteral("Fetches: 1234"));
    EXPECT_EQ(lines[17], QString());
    EXPECT_EQ(lines[18], QString());
    EXPECT_EQ(lines[19], QStringLiteral("Table Operations:"));
    // 26 characters of the name, 9 of "1,234,567,890".
    EXPECT_EQ(lines[24], QStringLiteral(
                             "|A_TABLE_NAME_LONGER_THAN_2|         5 | 1,234,567 |         2 |         0 |         0 |"));
    // Short names are padded on the left to 26 characters, here 21 blanks and "SHORT".
    EXPECT_EQ(lines[25], QStringLiteral(
                             "|                     SHORT|         9 |         0 |         0 |         0 |         4 |"));
    EXPECT_FALSE(pane.AnalysisText().contains(QStringLiteral("Plan:")));
    // The callback is asked when the text is built, so the plan appears without another
    // ShowPerformance. Until it is set, the plan is left out.
    pane.ShowStrPlan = [] { return true; };
    EXPECT_TRUE(pane.AnalysisText().contains(QStringLiteral("Plan:\n") + QString(48, QLatin1Char('-')) +
                                             QStringLiteral("\nPLAN (T NATURAL)\n\nTable Operations:")));
    QLocale::setDefault(QLocale::c());
}

TEST(PerformancePane, ZeroRowsShowZeroAverageAndCopyNothing)
{
    QLocale::setDefault(QLocale(QLocale::German));
    TfrmPerformance pane;
    const TFIBPerformance f0 = Figures(0);
    pane.ShowPerformance(&f0);
    // With no rows there is nothing to divide by, and the average reads as zero, here with the
    // German decimal comma.
    EXPECT_EQ(pane.RowText(QStringLiteral("Avg Fetch Time")), QStringLiteral("0,00 ms"));
    EXPECT_TRUE(pane.AnalysisText().isEmpty());
    QLocale::setDefault(QLocale::c());

    TFIBPerformance unavailable = Figures(5);
    unavailable.Available = false;
    TfrmPerformance empty;
    empty.ShowPerformance(&unavailable);
    // Figures() sets 7 reads, but a record not marked available shows zeros.
    EXPECT_EQ(empty.RowText(QStringLiteral("Reads")), QStringLiteral("0"));
}

TEST(PerformancePane, ChartsPerTab)
{
    TfrmPerformance pane;
    const TFIBPerformance figures = Figures(10);
    pane.ShowPerformance(&figures);
    EXPECT_EQ(Values(pane.Chart(), 0), (QList<qreal>{5, 9}));          // indexed reads
    EXPECT_EQ(Values(pane.Chart(), 1), (QList<qreal>{1234567890, 0})); // non-indexed
    EXPECT_FALSE(pane.LegendPanel()->isHidden());
    // Changing the tab rebuilds the chart within the call, so the bars can be read at once. SHORT
    // has no updates and gets no bar, and the legend goes because one set is left.
    pane.Tabs()->setCurrentIndex(1); // updates: only the table that has some
    EXPECT_EQ(Values(pane.Chart(), 0), (QList<qreal>{2}));
    EXPECT_TRUE(pane.LegendPanel()->isHidden());
    pane.Tabs()->setCurrentIndex(2); // deletes: none
    EXPECT_TRUE(Values(pane.Chart(), 0).isEmpty());
    pane.Tabs()->setCurrentIndex(3);
    EXPECT_EQ(Values(pane.Chart(), 0), (QList<qreal>{4}));
    pane.Tabs()->setCurrentIndex(4);
    EXPECT_EQ(pane.Pages()->currentIndex(), 1);
    EXPECT_EQ(pane.TablesList()->Count(), 2);
}

// The attachment's counters as the client library reports them.
struct Counters {
    // The zeros matter: a counter that does not occur in the reply keeps its default.
    int64_t reads = 0, writes = 0, fetches = 0, seqReads = 0, idxReads = 0, inserts = 0;
};

// Finds one table in a block of six-byte entries: a two-byte relation id, then a four-byte count,
// both low byte first. The bytes 128 0 244 1 0 0 mean relation 128 with 244 + 256 = 500. A table
// without an entry counts as 0.
int64_t TableCount(const char* p, int length, int relationId)
{
    for (int i = 0; i + 6 <= length; i += 6)
        if (isc_vax_integer(p + i, 2) == relationId)
            return isc_vax_integer(p + i + 2, 4);
    return 0;
}

Counters Read(isc_db_handle* db, int relationId)
{
    const char items[] = {isc_info_reads, isc_info_writes, isc_info_fetches, isc_info_read_seq_count,
                          isc_info_read_idx_count, isc_info_insert_count, isc_info_end};
    char buffer[32768];
    ISC_STATUS_ARRAY status;
    isc_database_info(status, db, sizeof(items), items, sizeof(buffer), buffer);
    Counters c;
    // Each item is one byte of code, two bytes of length and then the data. With a length of 4, p
    // moves on by 1 + 2 + 4 = 7 bytes. The length is added for unknown items too, so the walk
    // stays on item boundaries.
    for (const char* p = buffer; *p != isc_info_end;) {
        const char item = *p++;
        const int len = int(isc_vax_integer(p, 2));
        p += 2;
        switch (item) {
        case isc_info_reads: c.reads = isc_vax_integer(p, short(len)); break;
        case isc_info_writes: c.writes = isc_vax_integer(p, short(len)); break;
        case isc_info_fetches: c.fetches = isc_vax_integer(p, short(len)); break;
        case isc_info_read_seq_count: c.seqReads = TableCount(p, len, relationId); break;
        case isc_info_read_idx_count: c.idxReads = TableCount(p, len, relationId); break;
        case isc_info_insert_count: c.inserts = TableCount(p, len, relationId); break;
        default: break;
        }
        p += len;
    }
    return c;
}

TEST(PerformancePaneLive, FiguresAreTheServerCounterDifferences)
{
    HARLOCK_REQUIRE_FB_SERVER();
    test::FibTestDb db(QStringLiteral("perf"));
    TFIBQuery q;
    q.SetDatabase(db.db.get());
    q.SetTransaction(db.tr.get());
    db.tr->StartTransaction();
    q.SetSQLText(QStringLiteral("create table PERF_T (ID integer primary key, V varchar(10))"));
    q.ExecQuery();
    // The table has to be committed before the insert can use it.
    db.tr->Commit();
    db.tr->StartTransaction();
    q.SetSQLText(QStringLiteral("insert into PERF_T select first 500 row_number() over (), 'x' "
                                "from RDB$FIELDS a cross join RDB$FIELDS b"));
    q.ExecQuery();
    db.tr->Commit();
    db.tr->StartTransaction();
    q.SetSQLText(QStringLiteral("select RDB$RELATION_ID from RDB$RELATIONS where RDB$RELATION_NAME = 'PERF_T'"));
    q.ExecQuery();
    const int relationId = q.Fields(0).AsInteger();
    q.Close();

    // V has no index, so the OR cannot be answered through the primary key and the server scans
    // the table.
    q.SetSQLText(QStringLiteral("select count(*) from PERF_T where V = 'x' or ID = 7"));
    // Prepared before the first reading, because preparing reads system tables and would add to
    // the counters.
    q.Prepare();
    TFIBPerformance perf(db.db.get());
    perf.Start();
    // The test's readings lie inside Start and Finish with only ExecQuery between them. Other work
    // on this attachment in between could make the two differences disagree.
    const Counters before = Read(db.db->Handle(), relationId);
    q.ExecQuery();
    const Counters after = Read(db.db->Handle(), relationId);
    perf.Finish(&q);
    q.Close();
    db.tr->Commit();

    TfrmPerformance pane;
    pane.ShowPerformance(&perf);
    EXPECT_EQ(pane.RowText(QStringLiteral("Reads")), QString::number(after.reads - before.reads));
    EXPECT_EQ(pane.RowText(QStringLiteral("Writes")), QString::number(after.writes - before.writes));
    EXPECT_EQ(pane.RowText(QStringLiteral("Fetches")), QString::number(after.fetches - before.fetches));
    ASSERT_EQ(pane.TablesList()->Count(), 1);
    TcxTreeListNode* row = pane.TablesList()->Items(0);
    EXPECT_EQ(row->Texts(0), QStringLiteral("PERF_T"));
    EXPECT_EQ(row->Texts(2), QLocale().toString(qlonglong(after.seqReads - before.seqReads)));
    // A fixed number, since two wrong differences of zero would also agree. The count needs the
    // whole table for its single row, hence 500.
    EXPECT_EQ(after.seqReads - before.seqReads, 500);
    EXPECT_EQ(row->Texts(1), QLocale().toString(qlonglong(after.idxReads - before.idxReads)));
}

} // namespace
} // namespace harlock
