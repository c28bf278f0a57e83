// grid_bench [--strict] DB ROWS [SCREEN_RUNS]: the data grid over the 10-column table of dataset_bench,
// in one run with that benchmark's walk of the same rows. Prints the first
// screen against the server's time for 200 rows, load-all against the walk with
// the longest event-loop stall, the grid's bytes per row on top of the dataset,
// the time a stop takes during load-all, Page Down and Up through the loaded rows (each
// key with its repaint) beside a plain QTableView over the same model, client sort and local filter, select
// all with the data menu, and grouping of 100,000 rows with footers. With --strict a missed
// page goal (every page under 16 ms, at most 1.2x the plain view) exits 1.
#include "bench/common/BenchTiming.h"
#include "bench/dataset_bench/DsBenchTable.h"
#include "platform/db/FIBDataSet.h"
#include "widgets/grid/Grid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QAbstractItemView>
#include <QMenu>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>

using namespace harlock;

namespace {

struct TBenchData {
    TFIBTransaction Tr;
    TpFIBDataSet DataSet;
    TBenchData(TpFIBDatabase& db, int64_t rows)
    {
        Tr.SetDefaultDatabase(&db);
        Tr.SetTRParams({QStringLiteral("read"), QStringLiteral("concurrency")});
        Tr.StartTransaction();
        DataSet.SetName(QStringLiteral("GridBenchDS"));
        DataSet.SetDatabase(&db);
        DataSet.SetTransaction(&Tr);
        DataSet.SetSelectSQLText(bench::dsBenchSelect(rows));
        DataSet.Prepare();
    }
    ~TBenchData()
    {
        DataSet.Close();
        if (Tr.Active())
            Tr.Commit();
    }
};

bool waitFor(const std::function<bool()>& done, int ms = 600000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    return done();
}

TGridView* makeView(TGridControl& grid, bool gridMode)
{
    TGridView* view = grid.RootLevel()->Add()->CreateView(gvkTable);
    view->SetGridMode(gridMode);
    return view;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool strict = false;
    if (argc > 1 && QByteArray(argv[1]) == "--strict") {
        strict = true;
        --argc;
        ++argv;
    }
    bool met = true;
    try {
        TpFIBDatabase db;
        int64_t rows = 0;
        if (!bench::openDsBench(argc, argv, "grid_bench", db, rows))
            return 2;

        // The dataset walk of the same rows (best of two after a warm-up).
        int64_t walked = 0;
        double walkPerRow = 0, perRow = 0;
        bench::walkDsBenchTable(db, rows, walked, perRow);
        double walk = 1e300;
        for (int i = 0; i < 2; ++i) {
            walk = std::min(walk, bench::walkDsBenchTable(db, rows, walked, perRow));
            walkPerRow = perRow;
        }
        std::printf("rows: %lld\n", static_cast<long long>(walked));
        std::printf("dataset walk s: %.3f\n", walk);

        // The server's time to deliver 200 rows, and the grid's first 200 rows painted.
        // A third argument repeats this part (for a profile of the first screen).
        const int screenRuns = argc > 3 ? std::max(1, std::atoi(argv[3])) : 3;
        std::vector<double> server, screen;
        for (int run = 0; run < screenRuns; ++run) {
            {
                TBenchData d(db, rows);
                QElapsedTimer t;
                t.start();
                d.DataSet.Open();
                while (d.DataSet.RowCount() < 200 && !d.DataSet.AllFetched())
                    d.DataSet.FetchMore(200 - d.DataSet.RowCount());
                server.push_back(bench::ms(t));
            }
            {
                TBenchData d(db, rows);
                TGridControl grid;
                grid.resize(1200, 5000); // tall enough to show 200 rows
                grid.show();
                TGridView* view = makeView(grid, true);
                QElapsedTimer t;
                t.start();
                d.DataSet.Open();
                view->SetDataSet(&d.DataSet);
                waitFor([&] { return view->RecordCount() >= std::min<int64_t>(200, rows); });
                grid.repaint();
                screen.push_back(bench::ms(t));
                view->SetDataSet(nullptr);
            }
        }
        const double serverMs = bench::median(server), screenMs = bench::median(screen);
        std::printf("server 200 rows ms: %.1f\n", serverMs);
        std::printf("first 200 rows painted ms: %.1f\n", screenMs);
        std::printf("first screen beyond server ms: %.1f\n", screenMs - serverMs);

        {
            // A stop request during load-all: time until loading has ended.
            TBenchData sd(db, rows);
            TGridControl sgrid;
            sgrid.resize(1200, 800);
            sgrid.show();
            TGridView* sview = makeView(sgrid, false);
            sd.DataSet.Open();
            sview->SetDataSet(&sd.DataSet);
            waitFor([&] { return sview->RecordCount() > rows / 10 || !sview->Loading(); });
            QElapsedTimer stop;
            stop.start();
            sview->StopLoading();
            waitFor([&] { return !sview->Loading(); });
            std::printf("stop of load-all ms: %.1f (at %d rows)\n", bench::ms(stop),
                        sview->RecordCount());
        }

        // Load-all in the background with the longest gap of the event loop.
        TBenchData d(db, rows);
        TGridControl grid;
        grid.resize(1200, 800);
        grid.show();
        TGridView* view = makeView(grid, false);
        malloc_trim(0);
        const size_t heapBefore = bench::heapInUse();
        QElapsedTimer load;
        bench::TStallMeter stalls;
        int finished = -1;
        QObject::connect(&grid, &TGridControl::loadFinished,
                         [&](TGridView*, int count) { finished = count; });
        load.start();
        stalls.Start();
        d.DataSet.Open();
        view->SetDataSet(&d.DataSet);
        waitFor([&] { return finished >= 0; });
        const double loadS = bench::ms(load) / 1000;
        const double stall = stalls.Stop();
        const size_t heapAfter = bench::heapInUse();
        const double gridPerRow =
            finished > 0 ? double(heapAfter > heapBefore ? heapAfter - heapBefore : 0) / finished - walkPerRow : 0;
        std::printf("load-all rows: %d\n", finished);
        std::printf("load-all s: %.3f\n", loadS);
        std::printf("load-all / walk: %.3f\n", loadS / walk);
        std::printf("longest event-loop stall ms: %.1f\n", stall);
        std::printf("grid bytes per row on top of the dataset: %.1f\n", std::max(0.0, gridPerRow));

        // Page Down through the loaded rows: each key with the repaint it causes, from the top,
        // from the middle and up from the end; beside a plain QTableView over the same model.
        struct TPages {
            double Mean = 0, P99 = 0, Longest = 0;
            size_t Count = 0;
        };
        auto pageThrough = [](QAbstractItemView* table) {
            table->setFocus();
            std::vector<double> pages;
            auto page = [&](Qt::Key key) {
                QElapsedTimer p;
                p.start();
                QTest::keyClick(table, key);
                table->viewport()->repaint();
                pages.push_back(bench::ms(p));
            };
            const int perStretch = 1000;
            table->setCurrentIndex(table->model()->index(0, 0));
            for (int i = 0; i < perStretch; ++i)
                page(Qt::Key_PageDown);
            table->setCurrentIndex(table->model()->index(table->model()->rowCount() / 2, 0));
            for (int i = 0; i < perStretch; ++i)
                page(Qt::Key_PageDown);
            QTest::keyClick(table, Qt::Key_End, Qt::ControlModifier);
            for (int i = 0; i < perStretch; ++i)
                page(Qt::Key_PageUp);
            std::sort(pages.begin(), pages.end());
            TPages r;
            for (double v : pages)
                r.Mean += v;
            r.Count = pages.size();
            if (!pages.empty()) {
                r.Mean /= double(pages.size());
                r.P99 = pages[pages.size() * 99 / 100];
                r.Longest = pages.back();
            }
            return r;
        };
        if (QAbstractItemView* table = view->ItemView()) {
            std::vector<TPages> ours, plains;
            QTableView plain;
            plain.setModel(table->model());
            plain.resize(table->size());
            plain.show();
            if (!QTest::qWaitForWindowExposed(&plain))
                std::printf("the plain view was not shown\n");
            for (int run = 0; run < 3; ++run) {
                plain.lower();
                grid.raise();
                QCoreApplication::processEvents();
                ours.push_back(pageThrough(table));
                grid.lower();
                plain.raise();
                QCoreApplication::processEvents();
                plains.push_back(pageThrough(&plain));
            }
            auto med = [](const std::vector<TPages>& runs, double TPages::*figure) {
                std::vector<double> v;
                for (const TPages& r : runs)
                    v.push_back(r.*figure);
                return bench::median(v);
            };
            double longest = 0;
            for (const TPages& r : ours)
                longest = std::max(longest, r.Longest);
            const double mean = med(ours, &TPages::Mean), plainMean = med(plains, &TPages::Mean);
            std::printf("page down/up ms: mean %.2f, 99th %.2f, longest %.2f over 3 x %zu pages "
                        "(goal every page < 16: %s)\n",
                        mean, med(ours, &TPages::P99), longest, ours.front().Count,
                        longest < 16 ? "met" : "not met");
            std::printf("plain QTableView over the same model, page down/up ms: mean %.2f, 99th %.2f, longest %.2f\n",
                        plainMean, med(plains, &TPages::P99), med(plains, &TPages::Longest));
            const double ratio = mean / std::max(1e-6, plainMean);
            std::printf("page down/up grid / plain view: %.2f (goal <= 1.2: %s)\n", ratio,
                        ratio <= 1.2 ? "met" : "not met");
            met = met && longest < 16 && ratio <= 1.2;
        }

        // Client sort and local filter of every row.
        QElapsedTimer t;
        t.start();
        view->SortByColumn(view->ColumnByFieldName(QStringLiteral("D")), false);
        view->SortByColumn(view->ColumnByFieldName(QStringLiteral("D")), false); // descending
        std::printf("client sort ms (two sorts): %.1f\n", bench::ms(t));
        t.restart();
        view->QuickFilter(view->ColumnByFieldName(QStringLiteral("I")), foLess, qlonglong(rows * 3 / 2),
                          QString::number(rows * 3 / 2));
        std::printf("local filter ms: %.1f (%d rows pass)\n", bench::ms(t), view->RecordCount());
        view->Filter()->Clear();

        // Select all, then the data menu reads the selection for its items.
        t.restart();
        view->SelectAll();
        QMenu menu;
        const int selected = view->SelectedRecordCount();
        menu.addAction(QStringLiteral("Copy &Selected Records"))->setEnabled(selected > 0);
        menu.addAction(QStringLiteral("= Value"))->setEnabled(selected == 1);
        menu.addAction(QStringLiteral("Delete"))->setEnabled(selected > 0);
        menu.popup(QPoint(10, 10));
        QCoreApplication::processEvents();
        std::printf("select all and open the data menu ms: %.1f (%d selected)\n", bench::ms(t), selected);
        menu.close();
        view->ClearSelection();
        view->SetDataSet(nullptr);

        // Grouping of 100,000 rows with footers.
        const int64_t groupRows = std::min<int64_t>(rows, 100000);
        TBenchData g(db, groupRows);
        TGridControl groupGrid;
        groupGrid.resize(1200, 800);
        groupGrid.show();
        TGridView* gv = makeView(groupGrid, false);
        int gfinished = -1;
        QObject::connect(&groupGrid, &TGridControl::loadFinished,
                         [&](TGridView*, int count) { gfinished = count; });
        g.DataSet.Open();
        gv->SetDataSet(&g.DataSet);
        waitFor([&] { return gfinished >= 0; });
        t.restart();
        gv->ColumnByFieldName(QStringLiteral("D"))->FooterSummary = {skSum, QString()};
        gv->ColumnByFieldName(QStringLiteral("ID"))->FooterSummary = {skCount, QString()};
        gv->ColumnByFieldName(QStringLiteral("B"))->SetGroupIndex(0);
        const QString sum = gv->FooterText(gv->ColumnByFieldName(QStringLiteral("D")));
        groupGrid.repaint();
        std::printf("grouping %lld rows with footers ms: %.1f (sum %s)\n", static_cast<long long>(gfinished),
                    bench::ms(t), qPrintable(sum));
        gv->SetDataSet(nullptr);
        db.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return met || !strict ? 0 : 1;
}
