// The data grid on the live server over a 1,000,000-row, 10-column table: first
// screen, load-all without stalling the event loop, scrolling to the end in grid
// mode, stop, and client sort and local filter keeping bookmarks. The tests check
// behaviour only; bench/grid_bench measures the times.
#include "bench/dataset_bench/DsBenchTable.h"
#include "platform/db/FIBDataSet.h"
#include "tests/platform/fib/FibTestDb.h"
#include "widgets/grid/Grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <set>

using namespace harlock;
using harlock::test::FibTestDb;

namespace {

// Also the highest id in the table, which the check after the descending sort relies on.
constexpr int kRows = 1000000;

// Opens a read-only snapshot transaction with a data set on it, so the rows stay the same while a
// scenario runs. The data set is declared after the transaction and is therefore destroyed before
// it.
struct TLiveData {
    TFIBTransaction Tr;
    TpFIBDataSet DataSet;
    explicit TLiveData(TpFIBDatabase& db)
    {
        Tr.SetDefaultDatabase(&db);
        Tr.SetTRParams({"read", "concurrency"});
        Tr.StartTransaction();
        DataSet.SetName("GridLiveDS");
        DataSet.SetDatabase(&db);
        DataSet.SetTransaction(&Tr);
        DataSet.SetSelectSQLText("select * from DS_BENCH10");
    }
    ~TLiveData()
    {
        // The data set has to be closed before the commit, since its open cursor depends on the
        // transaction.
        DataSet.Close();
        if (Tr.Active())
            Tr.Commit();
    }
};

// Keeps the event loop turning until the condition holds or the time is up, so loading, painting
// and timers go on during the wait. The condition is asked once more at the end, so success in the
// last pass still counts. The time is checked only between passes and can be overrun by a slow
// event.
bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The record counts a view shows at the ticks of a timer: more than one count
// between none and all means the event loop went on serving while rows arrived.
class TLoopWatch {
public:
    // The function is copied into the timer callback and called at every tick, so what it refers
    // to must outlive the watch.
    explicit TLoopWatch(const std::function<int()>& count)
    {
        FTimer.setInterval(5);
        QObject::connect(&FTimer, &QTimer::timeout, [this, count] {
            const int n = count();
            // None and all say nothing about progress and are dropped, and the set ignores
            // repeats. Ticks that read 0, 5000, 5000, 9000 and 1000000 leave two counts.
            if (n > 0 && n < kRows)
                FSeen.insert(n);
        });
        FTimer.start();
    }
    int CountsBetween() const { return int(FSeen.size()); }

private:
    QTimer FTimer;
    std::set<int> FSeen;
};

} // namespace

TEST(GridLive, MillionRows)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t("grid_live");
    bench::prepareDsBenchTable(*t.db, kRows);

    {
        SCOPED_TRACE("first screen in grid mode, then Ctrl+End fetches to the end");
        // Declared before the grid in each scenario, so that the grid is gone before its data set
        // is closed.
        TLiveData d(*t.db);
        TGridControl grid;
        grid.resize(1000, 700);
        grid.show();
        auto* view = static_cast<TGridTableView*>(grid.RootLevel()->Add()->CreateView(gvkTable));
        // Set before the data set is attached, because a view without grid mode starts to load all
        // the rows at that point.
        view->SetGridMode(true);
        d.DataSet.Open();
        view->SetDataSet(&d.DataSet);
        const int visible = view->Table()->viewport()->height() / view->Table()->rowHeight(0);
        ASSERT_TRUE(WaitFor([&] { return view->RecordCount() >= visible; }, 60000));
        grid.repaint();
        EXPECT_LT(view->RecordCount(), kRows) << "grid mode fetches what is shown";

        view->SetFocusedRecordIndex(0);
        // Started before the key press so that the first rows fetched on the way to the end are
        // seen too.
        TLoopWatch loop([view] { return view->RecordCount(); });
        QTest::keyClick(view->Table(), Qt::Key_End, Qt::ControlModifier);
        ASSERT_TRUE(WaitFor([&] { return view->FocusedRecordIndex() == kRows - 1; }, 300000));
        EXPECT_EQ(view->RecordCount(), kRows);
        EXPECT_GT(loop.CountsBetween(), 2) << "the event loop goes on while rows arrive";
    }

    {
        SCOPED_TRACE("load-all with progress and stop");
        TLiveData d(*t.db);
        TGridControl grid;
        grid.resize(1000, 700);
        grid.show();
        TGridView* view = grid.RootLevel()->Add()->CreateView(gvkTable);
        int progress = 0;
        grid.OnLoadProgress = [&](TGridView&, int count) {
            EXPECT_LT(count, 0);
            ++progress;
        };
        d.DataSet.Open();
        view->SetDataSet(&d.DataSet);
        // Waits until the load is well under way but far from done, so that the stop has something
        // to interrupt.
        ASSERT_TRUE(WaitFor([&] { return view->RecordCount() > 100000; }, 120000));
        view->StopLoading();
        // Stopping is a request, so the test waits for the loading state to end before it takes
        // the count.
        ASSERT_TRUE(WaitFor([&] { return !view->Loading(); }, 60000));
        // Stopped where it was, not after the remaining rows (grid_bench times the stop).
        const int stoppedAt = view->RecordCount();
        // Lets events run a little longer, so that rows still arriving after the stop would change
        // the count.
        QTest::qWait(100);
        EXPECT_EQ(view->RecordCount(), stoppedAt);
        EXPECT_LT(stoppedAt, kRows);
        EXPECT_GT(progress, 1);
    }

    {
        SCOPED_TRACE("load-all to the end, client sort and local filter keep bookmarks");
        TLiveData d(*t.db);
        TGridControl grid;
        grid.resize(1000, 700);
        grid.show();
        TGridView* view = grid.RootLevel()->Add()->CreateView(gvkTable);
        // Minus one means not finished yet, since a finished load could report 0 rows.
        int finished = -1;
        QObject::connect(&grid, &TGridControl::loadFinished,
                         [&](TGridView*, int count) { finished = count; });
        TLoopWatch loop([view] { return view->RecordCount(); });
        d.DataSet.Open();
        view->SetDataSet(&d.DataSet);
        ASSERT_TRUE(WaitFor([&] { return finished >= 0; }, 600000));
        EXPECT_EQ(finished, kRows);
        EXPECT_GT(loop.CountsBetween(), 2) << "the event loop goes on while rows arrive";

        ASSERT_TRUE(d.DataSet.Locate("ID", 777777));
        const TDataSet::TBookmark mark = d.DataSet.GetBookmark();
        view->SortByColumn(view->ColumnByFieldName("I"), false);
        // Sorting the same column a second time turns the order round, so the first record is now
        // the one with the highest id.
        view->SortByColumn(view->ColumnByFieldName("I"), false);
        d.DataSet.First();
        EXPECT_EQ(d.DataSet.FieldByName("ID")->AsLargeInt(), kRows);
        // The bookmark was taken before the sort and must lead to the same record, although that
        // record now has another position.
        d.DataSet.GotoBookmark(mark);
        EXPECT_EQ(d.DataSet.FieldByName("ID")->AsLargeInt(), 777777);

        // 777777 % 30000 is 27777. The ids with that remainder run 27777, 57777 and so on up to
        // 987777, which is 27777 + 32 * 30000, so there are 33. The bookmarked id is one of them,
        // so its bookmark stays valid under the filter.
        view->QuickFilter(view->ColumnByFieldName("S"), foEqual, 777777 % 30000, "");
        EXPECT_EQ(view->RecordCount(), 33); // every 30,000th id
        ASSERT_TRUE(d.DataSet.BookmarkValid(mark));
        d.DataSet.GotoBookmark(mark);
        EXPECT_EQ(d.DataSet.FieldByName("ID")->AsLargeInt(), 777777);
        view->Filter()->Clear();
        EXPECT_EQ(view->RecordCount(), kRows);
    }
}
