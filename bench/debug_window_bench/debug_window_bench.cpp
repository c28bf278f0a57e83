// debug_window_bench [--strict] DB N: runs a summing procedure of N loop turns (its limit out
// of reach) by Run in the offscreen debugger window, with a probe of the GUI thread, next to
// the debugger engine alone in the same run; then pauses a long Run. Prints statements/s of
// both, the longest stall of the GUI thread, and how long Pause took and how many statements
// went to the server after it. Goals: the window at least 0.8x the engine, no stall over
// 100 ms, Pause obeyed within one statement plus 100 ms; with --strict a missed goal exits 1.
#include "bench/common/BenchDb.h"
#include "bench/common/BenchRegistration.h"
#include "bench/common/BenchProgram.h"
#include "bench/common/BenchTiming.h"
#include "bench/common/DebugBenchData.h"
#include "script/debug/BaseDebugF.h"
#include "script/debug/DebugEngine.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "widgets/core/Actions.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>
#include <QTemporaryDir>
#include <QThread>

#include <cstdio>
#include <cstdlib>
#include <stdexcept>

using namespace harlock;

namespace {


// Statements per second of the engine stepping the procedure to its end.
double EngineRate(const QString& dbName, int n)
{
    TpFIBDatabase db;
    bench::openOrCreate(db, dbName);
    QStringList log;
    const double seconds = bench::RunDebugSum(db, n, log);
    db.Close();
    return double(log.size()) / seconds;
}

// Runs the event loop (as the program does) until the window is idle.
bool WaitIdle(TfmBaseDebug* w, int ms)
{
    const auto idle = [w] { return w->State() != TfmBaseDebug::dsBusy && !w->Running(); };
    QEventLoop loop;
    QTimer check;
    check.setInterval(1);
    QObject::connect(&check, &QTimer::timeout, &loop, [&] {
        if (idle())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    check.start();
    if (!idle())
        loop.exec();
    return idle();
}

// Runs the event loop for a while.
void Spin(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

struct TWindowFigures {
    double Rate = 0;
    double Stall = 0;
    double PauseMs = 0;
    int AfterPause = 0;
};

TWindowFigures WindowRun(TIFDatabase* database, int n)
{
    TWindowFigures f;
    TfmBaseDebug* w = OpenDebugWindow(database, dokProcedure, QStringLiteral("DBG_SUM"), bench::DebugSumInputs(n),
                                      QString::fromUtf8(bench::DebugSumSource));
    if (!w)
        throw std::runtime_error("the debugger window did not start");
    w->OnConfirm = [](const QString&) { return true; };
    QStringList log;
    w->Engine().SqlLog = &log;
    QCoreApplication::processEvents();
    bench::TStallMeter stalls;
    stalls.Start();
    QElapsedTimer timer;
    timer.start();
    w->aRun->trigger();
    if (!WaitIdle(w, 3600000))
        throw std::runtime_error("the window's run did not end");
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    f.Stall = stalls.Stop();
    if (w->State() != TfmBaseDebug::dsFinished || w->Engine().Results().size() != n)
        throw std::runtime_error("window: the run did not finish with every row");
    f.Rate = double(log.size()) / seconds;

    // Pause half a second into a long run.
    w->Reset();
    w->Engine().SqlLog = &log;
    stalls.Start();
    w->aRun->trigger();
    Spin(500);
    const qsizetype before = log.size();
    QElapsedTimer pause;
    pause.start();
    w->aPause->trigger();
    if (!WaitIdle(w, 10000))
        throw std::runtime_error("Pause was not obeyed");
    f.PauseMs = double(pause.nsecsElapsed()) / 1e6;
    f.AfterPause = int(log.size() - before);
    f.Stall = std::max(f.Stall, stalls.Stop());
    if (w->State() != TfmBaseDebug::dsPaused)
        throw std::runtime_error("the window is not paused");
    w->SetClosingFlag(true);
    delete w;
    return f;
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
    if (argc < 3) {
        std::fprintf(stderr, "usage: debug_window_bench [--strict] DB N\n");
        return 2;
    }
    const QString dbName = QString::fromLocal8Bit(argv[1]);
    const int n = std::max(10, std::atoi(argv[2]));
    bool met = true;
    try {
        bench::TBenchProgram program;
        InstallDebugWindows();
        {
            TpFIBDatabase created;
            bench::openOrCreate(created, dbName);
            created.Close();
        }
        std::unique_ptr<TIFDatabase> database = bench::connectedRegistration(dbName);
        const double engine = EngineRate(dbName, n);
        const TWindowFigures window = WindowRun(database.get(), n);
        std::printf("loop turns: %d\n", n);
        std::printf("engine statements/s: %.0f\n", engine);
        std::printf("window statements/s: %.0f (%.2fx the engine, goal >= 0.8)\n", window.Rate,
                    window.Rate / engine);
        std::printf("longest GUI stall: %.0f ms (goal <= 100)\n", window.Stall);
        std::printf("pause: obeyed in %.0f ms, %d statement(s) after it (goal: at most 1 and one "
                    "statement's time + 100 ms)\n",
                    window.PauseMs, window.AfterPause);
        const double statementMs = 1000.0 / window.Rate;
        met = window.Rate / engine >= 0.8 && window.Stall <= 100 && window.AfterPause <= 1 &&
              window.PauseMs <= statementMs + 100;
        database->Disconnect();
        RemoveDebugWindows();
        FreeAppSettings();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "debug_window_bench: %s\n", e.what());
        return 1;
    }
    std::printf("goals: %s\n", met ? "met" : "missed");
    return met || !strict ? 0 : 1;
}
