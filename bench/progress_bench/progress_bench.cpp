// A worker sends LINES log lines through the progress frame; prints the seconds until the
// last line is in the log and the longest stall of the GUI thread.
//
//   progress_bench [LINES]   (default 100000)

#include "shell/wizards/ProgressFm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>

using namespace harlock;

// Floods the frame from a second thread while the GUI thread runs its normal event loop. Two 5 ms
// timers watch from the GUI side: one records the gaps between its own ticks, the other ends the
// loop when the log has caught up. The figures are printed only after the worker has been joined.
int main(int argc, char** argv)
{
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int lines = argc > 1 ? std::max(1, std::atoi(argv[1])) : 100000;

    TProgressFrame frame;
    frame.resize(400, 250);
    frame.show();

    QElapsedTimer clock;
    qint64 lastTick = 0;
    qint64 longestStall = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        const qint64 now = clock.elapsed();
        // The gap includes the timer's own interval: ticks at 10 and 47 ms give 37.
        longestStall = std::max(longestStall, now - lastTick);
        lastTick = now;
    });

    std::atomic<bool> sent{false};
    QThread* worker = QThread::create([&] {
        TProgressFrame::PostProgress(&frame, pmStart, lines);
        for (int i = 0; i < lines; ++i) {
            TProgressFrame::PostProgress(&frame, pmLog, 0, QStringLiteral("Processing line %1 of the run").arg(i));
            if (i % 100 == 0)
                TProgressFrame::PostProgress(&frame, pmStep, i);
        }
        TProgressFrame::PostProgress(&frame, pmCompleted);
        sent = true;
    });

    qint64 doneAt = -1;
    QTimer checker;
    QObject::connect(&checker, &QTimer::timeout, [&] {
        // Completed alone is not enough, as log lines may still be waiting in the frame.
        if (sent && frame.Completed && frame.PendingLineCount() == 0) {
            doneAt = clock.elapsed();
            app.quit();
        }
    });

    // Started first, because both timer callbacks read it.
    clock.start();
    ticker.start(5);
    checker.start(5);
    worker->start();
    app.exec();
    // A QThread must not be deleted while it runs, and its function uses locals of main.
    worker->wait();
    delete worker;

    std::printf("progress_bench lines=%d seconds=%.3f\n", lines, doneAt / 1000.0);
    std::printf("progress_bench lines=%d longest_gui_stall_ms=%lld\n", lines, static_cast<long long>(longestStall));
    std::printf("progress_bench lines=%d log_lines=%d\n", lines, int(frame.LogLines().size()));
    return 0;
}
