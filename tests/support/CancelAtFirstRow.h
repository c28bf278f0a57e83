#pragma once

// A read of the model held at its first row until Cancel is clicked on the waiting panel, as
// a user does it: the target's row routine waits for the stop (a minute at most: a hang
// guard) while a timer on the GUI thread clicks the panel's Cancel once it shows, after
// minTicks ticks of 10 ms. Starts at once; the hook goes with the object.

#include "ibmodel/IBRefreshRunner.h"
#include "shell/dialogs/WaitingFm.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <functional>

namespace harlock::test {

class TCancelAtFirstRow {
public:
    TCancelAtFirstRow(IRefreshTarget* target, QWidget* panelOwner, int minTicks = 0)
        : TCancelAtFirstRow(target, minTicks, [panelOwner]() -> QAbstractButton* {
              auto* frame = panelOwner->findChild<TWaitingFrame*>(QStringLiteral("frmServerWorkWaiting"));
              return frame && frame->IsShowing() && !frame->CancelButton()->isHidden() ? frame->CancelButton()
                                                                                        : nullptr;
          })
    {
    }
    // The Cancel that cancelButton answers once it can be clicked (nullptr before).
    TCancelAtFirstRow(IRefreshTarget* target, int minTicks, std::function<QAbstractButton*()> cancelButton)
        : FTarget(target)
    {
        FTarget->Notifications().OnItemReloaded = [this](QObject*, bool&) {
            if (FRows++ > 0)
                return;
            QElapsedTimer guard;
            guard.start();
            while (!RefreshCancelRequested() && guard.elapsed() < 60000)
                QThread::msleep(5);
            FCancelSeen = RefreshCancelRequested();
        };
        FProbe.setInterval(10);
        QObject::connect(&FProbe, &QTimer::timeout, [this, minTicks, cancelButton] {
            if (FRows == 0 || FClicked)
                return;
            ++FTicks;
            QAbstractButton* button = FTicks >= minTicks ? cancelButton() : nullptr;
            if (button) {
                FClicked = true;
                QTest::mouseClick(button, Qt::LeftButton);
            }
        });
        FProbe.start();
    }
    ~TCancelAtFirstRow() { Stop(); }
    TCancelAtFirstRow(const TCancelAtFirstRow&) = delete;
    TCancelAtFirstRow& operator=(const TCancelAtFirstRow&) = delete;

    // Ends the probe and removes the hook.
    void Stop()
    {
        FProbe.stop();
        if (FTarget)
            FTarget->Notifications().OnItemReloaded = nullptr;
        FTarget = nullptr;
    }
    bool Clicked() const { return FClicked; }
    // The held row saw the stop asked for.
    bool CancelSeen() const { return FCancelSeen; }
    int Ticks() const { return FTicks; }

private:
    IRefreshTarget* FTarget;
    QTimer FProbe;
    std::atomic<int> FRows{0};
    std::atomic<bool> FCancelSeen{false};
    int FTicks = 0;
    bool FClicked = false;
};

} // namespace harlock::test
