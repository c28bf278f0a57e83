// model_bench DB ROWS: time until a table view over the Qt model of a
// TpFIBDataSet on a ROWS-row select has its first 200 rows (offscreen).
#include "bench/dataset_bench/DsBenchTable.h"
#include "platform/db/DataSetTableModel.h"
#include "platform/db/FIBDataSet.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTableView>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace harlock;

namespace {

// Times the way from a new data set to a model holding 200 rows under a visible table view.
// firstRowsMs starts its transaction before the clock and hides, closes and commits after reading
// it, so the figure covers opening the query, building the model and view, and fetching. main
// prepares the table, drops the result of one run, then keeps the best and worst of five. ROWS
// should be at least 200, since the loop waits for that many.
double firstRowsMs(TpFIBDatabase& db, int64_t rows)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.SetTRParams({QStringLiteral("read"), QStringLiteral("concurrency")});
    tr.StartTransaction();
    QElapsedTimer timer;
    timer.start();
    TpFIBDataSet ds;
    ds.SetName(QStringLiteral("BenchDS"));
    ds.SetDatabase(&db);
    ds.SetTransaction(&tr);
    ds.SetSelectSQLText(QStringLiteral("select first %1 * from DS_BENCH10").arg(rows));
    ds.Open();
    TDataSetTableModel model(&ds);
    // Equal to the loop's target, so one full chunk is enough to end the wait.
    model.SetChunkSize(200);
    QTableView view;
    view.resize(800, 600);
    view.setModel(&model);
    view.show();
    while (model.rowCount() < 200) {
        // Rows may come from this call or from the view's own fetches while events are processed;
        // the loop looks only at the row count.
        if (model.canFetchMore())
            model.fetchMore();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        // Without this limit a select that yields too few rows would loop forever. It ends the
        // whole process with code 1, not just this run.
        if (timer.elapsed() > 60000) {
            std::fprintf(stderr, "timed out\n");
            std::exit(1);
        }
    }
    const double ms = double(timer.nsecsElapsed()) / 1e6;
    view.hide();
    ds.Close();
    tr.Commit();
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: model_bench DB ROWS\n");
        return 2;
    }
    const QString dbName = QString::fromLocal8Bit(argv[1]);
    const int64_t rows = std::atoll(argv[2]);
    try {
        TpFIBDatabase db;
        bench::openOrCreate(db, dbName);
        bench::prepareDsBenchTable(db, rows);
        firstRowsMs(db, rows); // warm up
        // Starting values that the first run replaces on both sides.
        double best = 1e300, worst = 0;
        for (int run = 0; run < 5; ++run) {
            const double ms = firstRowsMs(db, rows);
            best = std::min(best, ms);
            worst = std::max(worst, ms);
        }
        std::printf("rows: %lld\n", static_cast<long long>(rows));
        std::printf("first 200 rows ms (best): %.1f\n", best);
        std::printf("first 200 rows ms (worst): %.1f\n", worst);
        db.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
