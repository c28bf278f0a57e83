/*
 * Holds the process-wide state of the program's end and the means to reach it in time. A quit
 * signal arrives on a Qt thread as a byte in gSignalPipe, which a TQuitSignals object opens,
 * watches and closes. The flags and the worker count are atomics, so threads share them without a
 * lock. WaitForWorkers polls that count, while StartQuitBound ends the process from a detached
 * thread if it lasts too long.
 */
#include "platform/Quit.h"

#include "platform/Thread.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSocketNotifier>
#include <QThread>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <thread>

namespace harlock {

namespace {

std::atomic<bool> gWithoutUser{false};
std::atomic<int> gWorkers{0};
std::atomic<bool> gBoundStarted{false};
int gSignalPipe[2] = {-1, -1};
// Read by the client library's shutdown thread.
std::atomic<bool> gSignalsInstalled{false};
struct sigaction gOldTerm {};
struct sigaction gOldHup {};
struct sigaction gOldInt {};

// Can interrupt the program between any two instructions, so it calls only write, which is
// async-signal-safe, and puts errno back for the interrupted code. The pipe does not block: when
// it is full, the byte is dropped.
void onQuitSignal(int signal)
{
    const int saved = errno;
    const unsigned char byte = static_cast<unsigned char>(signal);
    [[maybe_unused]] const ssize_t n = ::write(gSignalPipe[1], &byte, 1);
    errno = saved;
}

} // namespace

bool QuittingWithoutUser()
{
    return gWithoutUser.load();
}

void SetQuittingWithoutUser(bool on)
{
    gWithoutUser = on;
}

bool QuitSignalsInstalled()
{
    return gSignalsInstalled.load();
}

bool QuitBoundStarted()
{
    return gBoundStarted.load();
}

void StartQuitBound(int boundMs, std::function<void()> beforeEnd)
{
    if (gBoundStarted.exchange(true))
        return;
    // Detached: a process that ends in time takes it along; it holds nothing that
    // the end of the process destroys.
    std::thread([boundMs, beforeEnd = std::move(beforeEnd)] {
        std::this_thread::sleep_for(std::chrono::milliseconds(boundMs));
        std::fprintf(stderr, "The program did not end within %d ms of the quit: what still runs is "
                             "dropped (the server rolls back its transactions)\n",
                     boundMs);
        std::fflush(stderr);
        if (beforeEnd)
            beforeEnd();
        ::_exit(0);
    }).detach();
}

TWorkerScope::TWorkerScope()
{
    ++gWorkers;
}

TWorkerScope::~TWorkerScope()
{
    --gWorkers;
}

int RunningWorkers()
{
    return gWorkers.load();
}

bool WaitForWorkers(int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // A worker may be waiting for the main thread to run something for it, so sleeping alone could
    // use up the whole time. A timeoutMs of 0 tests the count without serving the workers.
    while (gWorkers.load() > 0 && timer.elapsed() < timeoutMs) {
        TThread::CheckSynchronize();
        QCoreApplication::sendPostedEvents();
        QThread::msleep(5);
    }
    return gWorkers.load() == 0;
}

TQuitSignals::TQuitSignals(QObject* parent) : QObject(parent)
{
    // A second object created while the pipe is open stays without a notifier, and its destructor
    // then touches nothing.
    if (gSignalPipe[0] >= 0 || ::pipe2(gSignalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;
    FNotifier = new QSocketNotifier(gSignalPipe[0], QSocketNotifier::Read, this);
    connect(FNotifier, &QSocketNotifier::activated, this, [this] {
        unsigned char byte = 0;
        while (::read(gSignalPipe[0], &byte, 1) == 1)
            if (OnSignal)
                OnSignal(int(byte));
    });
    struct sigaction action {};
    action.sa_handler = onQuitSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction(SIGTERM, &action, &gOldTerm);
    ::sigaction(SIGHUP, &action, &gOldHup);
    ::sigaction(SIGINT, &action, &gOldInt);
    gSignalsInstalled = true;
}

TQuitSignals::~TQuitSignals()
{
    if (!FNotifier)
        return;
    // The old handlers go back before the pipe closes, so that no later signal writes to a closed
    // descriptor, and the notifier goes before the descriptor it watches.
    gSignalsInstalled = false;
    ::sigaction(SIGTERM, &gOldTerm, nullptr);
    ::sigaction(SIGHUP, &gOldHup, nullptr);
    ::sigaction(SIGINT, &gOldInt, nullptr);
    delete FNotifier;
    ::close(gSignalPipe[0]);
    ::close(gSignalPipe[1]);
    gSignalPipe[0] = gSignalPipe[1] = -1;
}

} // namespace harlock
