// sqlmonitor_bench DB ROWS [--strict]: fetches ROWS rows with fetch tracing on, with the SQL
// monitor window shown and, as the reference, with the same listeners of the formatter (a
// counting one and the window's) but the window hidden, so that only what the shown window does
// differs (nine of each, the order swapped every round). The fetch runs on a worker; the GUI
// thread formats the records. The fetch does not wait for the GUI thread, so the window's cost
// is the CPU time the process spends (user and system, all threads): the window's share is the
// median of the shown runs' process CPU time against the hidden runs' (goal: at least 0, as a
// cost is). Also printed: every run, the medians of the wall time and of the GUI
// thread's CPU time, the window's own time on the GUI thread (its listener, timed between two
// listeners around it, and its events), and the longest GUI-thread stall (goal under 100 ms);
// with --strict a missed goal exits 1.
#include "bench/common/BenchDb.h"
#include "bench/common/BenchTiming.h"
#include "metamodel/core/SingletonRegister.h"
#include "platform/fib/FibSQLMonitor.h"
#include "services/IBSQLMonF.h"
#include "services/IBSQLMonitor.h"
#include "shell/TolvBaseF.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QPointer>
#include <QThread>

#include <sys/resource.h>

#include <atomic>
#include <ctime>
#include <cstdio>
#include <string_view>
#include <vector>

using namespace harlock;

namespace {

constexpr int Rounds = 9;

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

double ThreadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// The process's CPU time (user and system, every thread, ended ones included).
double ProcessCpuMs()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) * 1e3 +
           double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e3;
}

// One traced fetch of rows rows; ms until the last record was formatted. cpuMs: the GUI
// thread's CPU time meanwhile.
double TracedRun(TpFIBDatabase& db, int rows, std::atomic<int>& blocks, bench::TStallMeter& stall,
                 double& cpuMs)
{
    blocks = 0;
    QElapsedTimer timer;
    timer.start();
    const double cpu = ThreadCpuMs();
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
    cpuMs = ThreadCpuMs() - cpu;
    stall.Stop();
    return elapsed;
}

// Adds up the time of the events the SQL monitor window takes (its widgets' paints and
// layouts, its flush timer's ticks) on the GUI thread.
class TTimingApplication : public QApplication {
public:
    using QApplication::QApplication;
    QPointer<QWidget> Window;
    double WindowMs = 0;
    // The monitor's delivery events: one wakes the GUI thread for the records queued so far.
    int Deliveries = 0;

    bool notify(QObject* receiver, QEvent* event) override
    {
        if (event->type() == TFIBTraceEvent::eventType())
            ++Deliveries;
        if (FDepth > 0 || !Window || !OfWindow(receiver, event))
            return QApplication::notify(receiver, event);
        ++FDepth;
        QElapsedTimer timer;
        timer.start();
        const bool done = QApplication::notify(receiver, event);
        WindowMs += bench::ms(timer);
        --FDepth;
        return done;
    }

private:
    bool OfWindow(QObject* receiver, QEvent* event) const
    {
        if (event->type() == QEvent::Timer)
            return receiver->objectName() == QLatin1String("tmFlush");
        auto* widget = qobject_cast<QWidget*>(receiver);
        return widget && (widget == Window || Window->isAncestorOf(widget));
    }
    int FDepth = 0;
};

} // namespace

int main(int argc, char** argv)
{
    TTimingApplication app(argc, argv);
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
    // The listeners go round last connected first: the window's listener runs between these
    // two, which time it.
    QElapsedTimer inListener;
    double listenerMs = 0;
    TEventConnectionInfo* listenerEnd = ConnectSQLMonitorListener([&](TEventObject&) {
        if (inListener.isValid())
            listenerMs += bench::ms(inListener);
        inListener.invalidate();
    });
    bench::TStallMeter stall;

    // Median of nine runs each. The two kinds take turns and swap which goes first each
    // round (bare, open, open, bare, ...), so that warming up favours neither. The window
    // lives through all of them: hidden, its listener stays connected and drops the blocks
    // (closing it changed the formatter's listeners, and its destruction fell into the next
    // run), so the reference runs the same dispatch as the shown window's.
    std::vector<double> bareRuns, openRuns, bareCpu, openCpu, bareProcess, openProcess;
    double bareStall = 0, openStall = 0;
    TfmIBSQLMonitor* window = ShowSQLMonitor();
    app.Window = window;
    TEventConnectionInfo* listenerStart = ConnectSQLMonitorListener([&](TEventObject&) { inListener.start(); });
    // The window's own time on the GUI thread in a run: its listener and its events.
    std::vector<double> bareOwn, openOwn, openListener, bareDeliveries, openDeliveries;
    const auto ownStart = [&] {
        listenerMs = 0;
        app.WindowMs = 0;
        app.Deliveries = 0;
    };
    const auto settle = [] {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    };
    const auto bareRun = [&] {
        window->hide();
        settle();
        double cpu = 0;
        ownStart();
        const double process = ProcessCpuMs();
        bareRuns.push_back(TracedRun(db, rows, blocks, stall, cpu));
        bareProcess.push_back(ProcessCpuMs() - process);
        bareCpu.push_back(cpu);
        bareOwn.push_back(listenerMs + app.WindowMs);
        bareDeliveries.push_back(app.Deliveries);
        bareStall = std::max(bareStall, stall.Longest());
    };
    const auto openRun = [&] {
        window = ShowSQLMonitor();
        window->ClearContents();
        settle();
        double cpu = 0;
        ownStart();
        const double process = ProcessCpuMs();
        const double traced = TracedRun(db, rows, blocks, stall, cpu);
        openStall = std::max(openStall, stall.Longest());
        // Until the last block is in the view.
        QElapsedTimer flush;
        flush.start();
        const double flushCpu = ThreadCpuMs();
        window->FlushPending();
        openProcess.push_back(ProcessCpuMs() - process);
        openRuns.push_back(traced + bench::ms(flush));
        openCpu.push_back(cpu + ThreadCpuMs() - flushCpu);
        openOwn.push_back(listenerMs + app.WindowMs + bench::ms(flush));
        openListener.push_back(listenerMs);
        openDeliveries.push_back(app.Deliveries);
    };
    for (int round = 0; round < Rounds; ++round) {
        if (round % 2 == 0) {
            bareRun();
            openRun();
        } else {
            openRun();
            bareRun();
        }
    }
    const double bare = bench::median(bareRuns), open = bench::median(openRuns);
    const double wallShare = 100.0 * (open - bare) / std::max(bare, 0.001);
    std::printf("traced fetch of %d rows with the window hidden (the same listeners): %.1f ms, median of %d "
                "(longest GUI stall %.1f ms)\n",
                rows, bare, Rounds, bareStall);
    std::printf("traced fetch of %d rows with the window open: %.1f ms, median of %d (longest GUI stall %.1f ms)\n",
                rows, open, Rounds, openStall);
    std::printf("wall time shown against hidden: %+.1f %% (the fetch does not wait for the GUI thread: the "
                "threads' scheduling moves it a few per cent either way)\n",
                wallShare);
    // The window's cost: the CPU time the process spends on it.
    const double processBare = bench::median(bareProcess), processOpen = bench::median(openProcess);
    const double share = 100.0 * (processOpen - processBare) / std::max(processBare, 0.001);
    const bool shareMet = share >= 0;
    std::printf("process CPU per run hidden / shown: %.1f / %.1f ms (medians of %d)\n", processBare, processOpen,
                Rounds);
    std::printf("window share: %+.1f %% of the process's CPU time against the same listeners with the window "
                "hidden (goal at least 0): %s\n",
                share, shareMet ? "met" : "missed");
    // The monitor delivers at most every few milliseconds while records keep coming, whether
    // the GUI thread is idle (the window hidden) or busy (painting it).
    std::printf("deliveries to the GUI thread per run hidden / shown: %.0f / %.0f (records %d)\n",
                bench::median(bareDeliveries), bench::median(openDeliveries), rows + 1);
    std::printf("GUI stall goal below 100 ms: %s\n", std::max(bareStall, openStall) < 100 ? "met" : "missed");
    // The GUI thread's own work: what the shown window adds there, beside the fetch's wall time
    // that the threads' scheduling moves either way.
    const double cpuBare = bench::median(bareCpu), cpuOpen = bench::median(openCpu);
    std::printf("GUI thread CPU per run hidden / shown: %.1f / %.1f ms (%+.1f %%)\n", cpuBare,
                cpuOpen, 100.0 * (cpuOpen - cpuBare) / std::max(cpuBare, 0.001));
    // Timed inside the window: never below zero, and free of the scheduling noise above. The
    // GUI thread does it beside the fetch, which does not wait for it.
    const double ownBare = bench::median(bareOwn), ownOpen = bench::median(openOwn);
    std::printf("the window's own time on the GUI thread per run hidden / shown: %.1f / %.1f ms (%.1f %% of the "
                "hidden run's time); of it the shown window's listener %.1f ms\n",
                ownBare, ownOpen, 100.0 * (ownOpen - ownBare) / std::max(bare, 0.001), bench::median(openListener));
    std::printf("runs hidden / shown (ms; process CPU ms; GUI thread CPU ms; the window's own ms):");
    for (size_t i = 0; i < bareRuns.size(); ++i)
        std::printf(" %.0f (%.0f; %.0f; %.1f) / %.0f (%.0f; %.0f; %.1f)", bareRuns[i], bareProcess[i], bareCpu[i],
                    bareOwn[i], openRuns[i], openProcess[i], openCpu[i], openOwn[i]);
    std::printf("\n");
    std::printf("blocks per run: %d; window updates: %d\n", blocks.load(), window->UpdateCount());
    const bool met = shareMet && std::max(bareStall, openStall) < 100;
    std::printf("goals: %s\n", met ? "met" : "missed");
    app.Window = nullptr;
    CloseSQLMonitor();
    DisconnectSQLMonitorListener(listenerStart);
    DisconnectSQLMonitorListener(listenerEnd);
    DisconnectSQLMonitorListener(counter);
    db.Close();
    return strict && !met ? 1 : 0;
}
