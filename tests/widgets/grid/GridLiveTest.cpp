// The data grid on the live server over a 1,000,000-row, 10-column table: first
// screen, load-all without stalling the event loop, scrolling to the end in grid
// mode, stop, and client sort and local filter keeping bookmarks. Figures are
// asserted with generous margins; bench/grid_bench prints them exactly.
#include "bench/dataset_bench/DsBenchTable.h"
#include "platform/db/FIBDataSet.h"
#include "tests/platform/fib/FibTestDb.h"
#include "widgets/grid/Grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FibTestDb;

namespace {

constexpr int kRows = 1000000;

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
        DataSet.Close();
        if (Tr.Active())
            Tr.Commit();
    }
};

bool WaitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

// The longest gap between ticks of a 1 ms timer while it runs.
class TStallMeter {
public:
    TStallMeter()
    {
        FTimer.setInterval(1);
        QObject::connect(&FTimer, &QTimer::timeout, [this] {
            FLongest = std::max(FLongest, FTick.elapsed());
            FTick.restart();
        });
        FTick.start();
        FTimer.start();
    }
    qint64 Longest() const { return FLongest; }

private:
    QTimer FTimer;
    QElapsedTimer FTick;
    qint64 FLongest = 0;
};

} // namespace

TEST(GridLive, MillionRows)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t("grid_live");
    bench::prepareDsBenchTable(*t.db, kRows);

    {
        SCOPED_TRACE("first screen in grid mode, then Ctrl+End fetches to the end");
        TLiveData d(*t.db);
        TGridControl grid;
        grid.resize(1000, 700);
        grid.show();
        auto* view = static_cast<TGridTableView*>(grid.RootLevel()->Add()->CreateView(gvkTable));
        view->SetGridMode(true);
        QElapsedTimer first;
        first.start();
        d.DataSet.Open();
        view->SetDataSet(&d.DataSet);
        const int visible = view->Table()->viewport()->height() / view->Table()->rowHeight(0);
        ASSERT_TRUE(WaitFor([&] { return view->RecordCount() >= visible; }, 10000));
        grid.repaint();
        EXPECT_LT(first.elapsed(), 2000);
        EXPECT_LT(view->RecordCount(), kRows) << "grid mode fetches what is shown";

        view->SetFocusedRecordIndex(0);
        TStallMeter stall;
        QTest::keyClick(view->Table(), Qt::Key_End, Qt::ControlModifier);
        ASSERT_TRUE(WaitFor([&] { return view->FocusedRecordIndex() == kRows - 1; }, 120000));
        EXPECT_EQ(view->RecordCount(), kRows);
        EXPECT_LT(stall.Longest(), 250);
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
        ASSERT_TRUE(WaitFor([&] { return view->RecordCount() > 100000; }, 60000));
        QElapsedTimer stop;
        stop.start();
        view->StopLoading();
        ASSERT_TRUE(WaitFor([&] { return !view->Loading(); }, 5000));
        // Promptly, not after the remaining rows (grid_bench prints the time itself).
        EXPECT_LT(stop.elapsed(), 2000);
        const int stoppedAt = view->RecordCount();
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
        int finished = -1;
        grid.OnLoadFinished = [&](TGridView&, int count) { finished = count; };
        TStallMeter stall;
        d.DataSet.Open();
        view->SetDataSet(&d.DataSet);
        ASSERT_TRUE(WaitFor([&] { return finished >= 0; }, 300000));
        EXPECT_EQ(finished, kRows);
        EXPECT_LT(stall.Longest(), 250) << "no long stall of the event loop while loading";

        ASSERT_TRUE(d.DataSet.Locate("ID", 777777));
        const TDataSet::TBookmark mark = d.DataSet.GetBookmark();
        QElapsedTimer sort;
        sort.start();
        view->SortByColumn(view->ColumnByFieldName("I"), false);
        view->SortByColumn(view->ColumnByFieldName("I"), false);
        EXPECT_LT(sort.elapsed(), 6000); // two sorts
        d.DataSet.First();
        EXPECT_EQ(d.DataSet.FieldByName("ID")->AsLargeInt(), kRows);
        d.DataSet.GotoBookmark(mark);
        EXPECT_EQ(d.DataSet.FieldByName("ID")->AsLargeInt(), 777777);

        QElapsedTimer filter;
        filter.start();
        view->QuickFilter(view->ColumnByFieldName("S"), foEqual, 777777 % 30000, "");
        EXPECT_LT(filter.elapsed(), 3000);
        EXPECT_EQ(view->RecordCount(), 33); // every 30,000th id
        ASSERT_TRUE(d.DataSet.BookmarkValid(mark));
        d.DataSet.GotoBookmark(mark);
        EXPECT_EQ(d.DataSet.FieldByName("ID")->AsLargeInt(), 777777);
        view->Filter()->Clear();
        EXPECT_EQ(view->RecordCount(), kRows);
    }
}
