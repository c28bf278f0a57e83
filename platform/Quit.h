#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace harlock {

// True once the program ends without a user to answer its questions (a logout's
// SIGTERM, a hang-up): the questions of the end take the answer that commits
// nothing, and say so in the log.
bool QuittingWithoutUser();
void SetQuittingWithoutUser(bool on);

// Bounds the rest of the process's life: after boundMs, beforeEnd runs on a
// thread of its own (to drop what still holds the server) and the process ends
// with exit code 0, whatever still waits. Only the first call counts; a process
// that ends before the bound ends as usual.
void StartQuitBound(int boundMs, std::function<void()> beforeEnd);
bool QuitBoundStarted();

// Counts a worker thread while it runs, so that the end of the program can wait
// for the workers before it destroys what they use.
class TWorkerScope {
public:
    TWorkerScope();
    ~TWorkerScope();
    TWorkerScope(const TWorkerScope&) = delete;
    TWorkerScope& operator=(const TWorkerScope&) = delete;
};
int RunningWorkers();
// Waits at most timeoutMs for the counted workers to end, running meanwhile on
// the main thread what they hand to it; true when none runs any more.
bool WaitForWorkers(int timeoutMs);

// Turns SIGTERM, SIGHUP and SIGINT into a call of OnSignal on the thread of the object
// (a pipe written by the handler, read through a socket notifier). One at a time.
// While one exists, QuitSignalsInstalled() is true.
bool QuitSignalsInstalled();
class TQuitSignals : public QObject {
    Q_OBJECT
public:
    explicit TQuitSignals(QObject* parent = nullptr);
    // Restores the signals' former handling.
    ~TQuitSignals() override;

    std::function<void(int signal)> OnSignal;

private:
    QSocketNotifier* FNotifier = nullptr;
};

} // namespace harlock
