// sqlmonitor_bench DB ROWS [--strict]: fetches ROWS rows with fetch tracing on, once with only a counting
// listener of the SQL monitor formatter and once with the SQL monitor window open (five of each,
// the order swapped every round). The fetch
// runs on a worker; the GUI thread formats the records. Prints ms per run and the longest
// GUI-thread stall; with --strict a missed goal exits 1.
#include "bench/common/BenchDb.h"
#include "bench/common/BenchTiming.h"
#include "metamodel/core/SingletonRegister.h"
#include "services/IBSQLMonF.h"
#include "services/IBSQLMonitor.h"
#include "shell/TolvBaseF.h"

#include <QApplication>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <string_view>
#include <vector>

using namespace harlock;

namespace {

void EnsureRows(TpFIBDatabase& db, int rows)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    if (!bench::tableExists(db, tr, QStringLiteral("MONBENCH"))) {
        db.ExecuteImmediate(QStringLiteral("create table MONBENCH (ID integer, NAME varchar(40))"), &tr);
        tr.Commit();
        tr.StartTransaction();
    }
    TFIBQuery count;
    count.SetDatabase(&db);
    count.SetTransaction(&tr);
    count.SetSQLText(QStringLiteral("select count(*) from MONBENCH"));
    count.ExecQuery();
    const int have = count.Fields(0).AsInteger();
    count.Close();
    if (have < rows)
        db.ExecuteImmediate(QStringLiteral("execute block as declare i integer = %1; begin while (i < %2) do begin "
                                           "insert into MONBENCH values (:i, 'row ' || :i); i = i + 1; end end")
                                .arg(have)
                                .arg(rows),
                            &tr);
    tr.Commit();
}

// One traced fetch of rows rows; ms until the last record was formatted.
double TracedRun(TpFIBDatabase& db, int rows, std::atomic<int>& blocks, bench::TStallMeter& stall)
{
    blocks = 0;
    QElapsedTimer timer;
    timer.start();
    stall.Start();
    QThread* worker = QThread::create([&db, rows] {
        TFIBTransaction tr;
        tr.SetDefaultDatabase(&db);
        tr.StartTransaction();
        TFIBQuery q;
        q.SetDatabase(&db);
        q.SetTransaction(&tr);
        q.SetSQLText(QStringLiteral("select first %1 ID, NAME from MONBENCH").arg(rows));
        q.ExecQuery();
        while (!q.Eof())
            q.Next();
        q.Close();
        tr.Commit();
    });
    // The GUI thread sleeps until an event comes (a posted record, the worker's end), as the
    // program's loop does: a spinning loop would take a core from the fetch.
    bool ended = false;
    QObject::connect(worker, &QThread::finished, QCoreApplication::instance(), [&ended] { ended = true; });
    worker->start();
    while (!ended)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    worker->wait();
    delete worker;
    // Every record is posted by now: format what is left in slices, as the loop would.
    int before = -1;
    while (before != blocks.load()) {
        before = blocks.load();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    const double elapsed = bench::ms(timer);
    stall.Stop();
    return elapsed;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: sqlmonitor_bench DB ROWS [--strict]\n");
        return 2;
    }
    const bool strict = argc > 3 && std::string_view(argv[3]) == "--strict";
    const QString name = QString::fromLocal8Bit(argv[1]);
    const int rows = std::max(1, atoi(argv[2]));
    TpFIBDatabase db;
    bench::openOrCreate(db, name);
    EnsureRows(db, rows);

    TSQLMonitorOptions options;
    options.SQLMonitorOperations = TSQLMonitorOptions::sqlmFetchRecord;
    options.LogSQLEvents = false;
    ApplySQLMonitorSettings(options);
    std::atomic<int> blocks{0};
    TEventConnectionInfo* counter = ConnectSQLMonitorListener([&](TEventObject&) { ++blocks; });
    bench::TStallMeter stall;

    // Median of five runs each. The two kinds take turns and swap which goes first each
    // round (bare, open, open, bare, ...), so that warming up favours neither; the window
    // stays open between its runs as a user's does.
    std::vector<double> bareRuns, openRuns;
    double bareStall = 0, openStall = 0;
    TfmIBSQLMonitor* window = nullptr;
    const auto bareRun = [&] {
        if (window) {
            CloseSQLMonitor();
            window = nullptr;
        }
        bareRuns.push_back(TracedRun(db, rows, blocks, stall));
        bareStall = std::max(bareStall, stall.Longest());
    };
    const auto openRun = [&] {
        if (!window)
            window = ShowSQLMonitor();
        window->ClearContents();
        const double traced = TracedRun(db, rows, blocks, stall);
        openStall = std::max(openStall, stall.Longest());
        // Until the last block is in the view.
        QElapsedTimer flush;
        flush.start();
        window->FlushPending();
        openRuns.push_back(traced + bench::ms(flush));
    };
    for (int round = 0; round < 5; ++round) {
        if (round % 2 == 0) {
            bareRun();
            openRun();
        } else {
            openRun();
            bareRun();
        }
    }
    if (!window)
        window = ShowSQLMonitor();
    const double bare = bench::median(bareRuns), open = bench::median(openRuns);
    const double share = 100.0 * (open - bare) / std::max(bare, 0.001);
    const bool met = share <= 20.0 && std::max(bareStall, openStall) < 100;
    std::printf("traced fetch of %d rows without the window: %.1f ms, median of 5 (longest GUI stall %.1f ms)\n", rows,
                bare, bareStall);
    std::printf("traced fetch of %d rows with the window open: %.1f ms, median of 5 (longest GUI stall %.1f ms)\n",
                rows, open, openStall);
    std::printf("window share: %+.1f %% (goal at most +20 %%); GUI stall goal below 100 ms: %s\n", share,
                std::max(bareStall, openStall) < 100 ? "met" : "missed");
    std::printf("runs without / with the window (ms):");
    for (size_t i = 0; i < bareRuns.size(); ++i)
        std::printf(" %.0f/%.0f", bareRuns[i], openRuns[i]);
    std::printf("\n");
    std::printf("blocks per run: %d; window updates: %d\n", blocks.load(), window->UpdateCount());
    CloseSQLMonitor();
    DisconnectSQLMonitorListener(counter);
    db.Close();
    return strict && !met ? 1 : 0;
}
