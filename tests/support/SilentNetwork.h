#pragma once

// Pieces of the tests that make the test proxy silent while a job runs: the rescue that
// lets the network answer again after a minute (a bound against hangs only, never the
// test's wait), and the user's click on the Cancel of the waiting frame that shows.
#include "platform/fib/FibServerCallGuard.h"
#include "shell/dialogs/WaitingFm.h"
#include "tests/support/TcpProxy.h"

#include <QApplication>
#include <QByteArray>
#include <QElapsedTimer>
#include <QPushButton>
#include <QString>
#include <QTest>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>
#include <utility>

namespace harlock::test {

// Connects the database again with the proxy's address for its host and port.
template <class TDatabase> bool ConnectThrough(TDatabase& database, const TTcpProxy& proxy)
{
    if (database.GetConnected())
        database.Disconnect();
    database.SetHost("127.0.0.1");
    database.SetPort(QByteArray::number(proxy.Port()));
    database.ClearModifications(false);
    return database.Connect();
}

// Has the proxy forward again a minute after it was made, unless ended before.
class TSilenceRescue {
public:
    explicit TSilenceRescue(TTcpProxy& proxy)
        : FThread([this, &proxy] {
              for (int i = 0; i < 1200 && !FEnded; ++i)
                  std::this_thread::sleep_for(std::chrono::milliseconds(50));
              FRescued = !FEnded;
              proxy.SetForwarding(true);
          })
    {
    }
    ~TSilenceRescue() { End(); }
    TSilenceRescue(const TSilenceRescue&) = delete;
    TSilenceRescue& operator=(const TSilenceRescue&) = delete;
    // Whether the minute passed and the network forwarded again before End.
    bool Rescued() const { return FRescued; }
    // The network forwards again when it returns.
    void End()
    {
        FEnded = true;
        if (FThread.joinable())
            FThread.join();
    }

private:
    std::atomic<bool> FEnded{false};
    std::atomic<bool> FRescued{false};
    std::thread FThread;
};

// Once started, clicks the Cancel button of the first waiting frame (of that object name,
// any when none is given) that shows it, in any window, once; with a rescue, only while
// the network is still silent (a click after it cancels nothing the silence held).
class TWaitingCancelClicker {
public:
    explicit TWaitingCancelClicker(QString name = {}, const TSilenceRescue* rescue = nullptr)
        : FName(std::move(name)), FRescue(rescue)
    {
        FTimer.setInterval(10);
        QObject::connect(&FTimer, &QTimer::timeout, [this] { Look(); });
    }
    void Start() { FTimer.start(); }
    void Stop() { FTimer.stop(); }
    bool Clicked() const { return FClicked; }
    // Milliseconds since the click; -1 before it.
    qint64 SinceClick() const { return FSince.isValid() ? FSince.elapsed() : -1; }

private:
    void Look()
    {
        if (FClicked || (FRescue && FRescue->Rescued()))
            return;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (auto* frame : top->findChildren<TWaitingFrame*>(FName))
                if (frame->IsShowing() && !frame->CancelButton()->isHidden()) {
                    FClicked = true;
                    FSince.start();
                    QTest::mouseClick(frame->CancelButton(), Qt::LeftButton);
                    return;
                }
    }

    QString FName;
    const TSilenceRescue* FRescue;
    QTimer FTimer;
    bool FClicked = false;
    QElapsedTimer FSince;
};

// A silence begun from inside a job, once its own round trips are done: Begin makes the
// proxy silent and has the Cancel of the waiting frame of that name (any when none is
// given) clicked once it shows; End answers the milliseconds from the click, -1 when no
// frame offered Cancel before the rescue, and the proxy forwards again.
class TSilenceAndCancel {
public:
    TSilenceAndCancel(TTcpProxy& proxy, const QString& frameName)
        : FProxy(proxy), FRescue(proxy), FCancel(frameName, &FRescue)
    {
    }
    void Begin()
    {
        FProxy.SetForwarding(false);
        FCancel.Start();
    }
    bool Clicked() const { return FCancel.Clicked(); }
    bool Rescued() const { return FRescue.Rescued(); }
    qint64 End()
    {
        const qint64 afterCancel = FCancel.SinceClick();
        FCancel.Stop();
        FRescue.End();
        FProxy.SetForwarding(true);
        return afterCancel;
    }

private:
    TTcpProxy& FProxy;
    TSilenceRescue FRescue;
    TWaitingCancelClicker FCancel;
};

// A silence the window's own timer ends: Begin makes the proxy silent (and has the server
// call guard, when armed, take the server for silent); once a timer on the window's thread
// has fired a few times the network answers again. A job that blocks the window's thread in
// a call meets the rescue instead, a minute later. JobEnded marks the job's return;
// AnsweredWhileWaiting tells whether the timer fired while the job still waited.
class TSilenceEndedByTheWindow {
public:
    explicit TSilenceEndedByTheWindow(TTcpProxy& proxy) : FProxy(proxy)
    {
        QObject::connect(&FTicker, &QTimer::timeout, [this] {
            if (++FTicks != 5)
                return;
            FAnsweredWhileWaiting = FWaiting;
            Answer();
        });
    }
    ~TSilenceEndedByTheWindow()
    {
        JobEnded();
        Answer();
    }
    TSilenceEndedByTheWindow(const TSilenceEndedByTheWindow&) = delete;
    TSilenceEndedByTheWindow& operator=(const TSilenceEndedByTheWindow&) = delete;
    void Begin()
    {
        FProxy.SetForwarding(false);
        TFIBServerCallGuard::SetServerSilent(true);
        FRescue = std::make_unique<TSilenceRescue>(FProxy);
        FWaiting = true;
        FTicker.start(100);
    }
    void JobEnded()
    {
        FWaiting = false;
        FTicker.stop();
        if (FRescue)
            FRescue->End();
    }
    bool AnsweredWhileWaiting() const { return FAnsweredWhileWaiting; }

private:
    void Answer()
    {
        TFIBServerCallGuard::SetServerSilent(false);
        FProxy.SetForwarding(true);
    }

    TTcpProxy& FProxy;
    std::unique_ptr<TSilenceRescue> FRescue;
    QTimer FTicker;
    int FTicks = 0;
    bool FWaiting = false;
    bool FAnsweredWhileWaiting = false;
};

// Runs start (a job that waits behind a waiting frame) while the proxy is silent, as
// TSilenceAndCancel begun before it.
template <class F> qint64 RunSilentAndCancel(TTcpProxy& proxy, const QString& frameName, F&& start)
{
    TSilenceAndCancel silence(proxy, frameName);
    silence.Begin();
    start();
    return silence.End();
}

} // namespace harlock::test
