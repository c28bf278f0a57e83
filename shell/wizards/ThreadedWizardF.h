#pragma once

// A free wizard whose process runs in a worker thread. The worker reports through the
// progress frame's queued messages and never waits for the main thread; the wizard sets
// Paused while it asks whether to stop, and the worker waits at its next step.

#include "shell/wizards/NonModalWizardF.h"

#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>

namespace harlock {

class TfmThreadedWizard;
class TMetaDatabase;
class TProgressFrame;

class TWizardThread : public QThread {
    Q_OBJECT
public:
    TWizardThread(TfmThreadedWizard* wizard, void* data);
    ~TWizardThread() override;

    // Sleeps in 10 ms steps while paused, until resumed, told to terminate or the wizard
    // is gone.
    void WaitWhilePaused();
    bool Terminated() const { return isInterruptionRequested(); }
    // Whether the thread object deletes itself when it ends.
    bool FreeOnTerminate() const { return FFreeOnTerminate.load(); }
    void SetFreeOnTerminate(bool value);
    // Queues a progress message to the frame (numbers and texts by value); waits, while
    // cancellable, when the frame is far behind.
    void Progress(TProgressFrame* frame, int32_t code, intptr_t value = 0, const QString& text = {});

    // Called by the wizard when it goes.
    void WizardGone() { FWizardAlive.store(false); }
    bool WizardAlive() const { return FWizardAlive.load(); }

    // The worker's own database object with the registration of the given one (none for
    // nullptr). A connected database lends its login and password, in memory only;
    // otherwise, when the copy would ask for a login, the login dialog asks (on the main
    // thread only) and Cancel leaves DatabaseCopy empty.
    void CopyDatabase(TMetaDatabase* database);

    TfmThreadedWizard* Wizard = nullptr;
    void* Data = nullptr;
    std::atomic<bool> Paused{false};
    std::unique_ptr<TMetaDatabase> DatabaseCopy;

private:
    std::atomic<bool> FWizardAlive{true};
    std::atomic<bool> FFreeOnTerminate{false};
};

class TfmThreadedWizard : public TfmNonModalWizard {
    Q_OBJECT
public:
    explicit TfmThreadedWizard(QWidget* parent = nullptr);
    ~TfmThreadedWizard() override;

    void StartProcess() override;
    void StopProcess() override;
    bool CanClose() override;
    bool IsProcessing() const override;
    bool CanStop() const override;

    virtual TWizardThread* CreateThread() = 0;
    virtual void TerminateThread(bool wait);
    virtual void ProcessStarted();
    virtual void ProcessFinished();
    virtual void BeforeStop() {}
    // Pauses the thread while ask() puts the question; on yes a still running process stops.
    void StopAfterAsking(const std::function<bool()>& ask);

    QPointer<TWizardThread> Thread;
    std::atomic<bool> RunFailed{false};
    bool ThreadFreesItself = false;
    bool ThreadFinished = false;

protected:
    // Tells the worker the wizard is going and frees it unless it frees itself; a derived
    // wizard calls it first in its destructor, while its own parts still stand.
    void ReleaseThread();
    // The widget into the finish page's layout below the ready text, stretched.
    void AddBelowReady(QWidget* widget);

private:
    void ThreadEnded(TWizardThread* thread);
    QString FStopCaption;
};

} // namespace harlock
