#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

namespace harlock::test {

// Runs the main thread's events until pred holds or ms pass; the last answer.
template <typename Pred> bool pumpUntil(Pred pred, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(2);
    }
    return pred();
}

} // namespace harlock::test
