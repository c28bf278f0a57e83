/*
 * Runs a wizard's work in a worker thread and keeps the window in step with it. StartProcess
 * creates the thread and ties its end to ThreadEnded, which drains the progress frames before
 * ProcessFinished restores the buttons. For a stop, StopProcess and CanClose pause the worker
 * while the question is up, then TerminateThread requests an interruption that the worker has to
 * notice for itself. Thread, ThreadFinished and ThreadFreesItself hold the state of the run; the
 * last decides who deletes the thread object.
 */
#include "shell/wizards/ThreadedWizardF.h"

#include "platform/DeferredDeleteHold.h"
#include "platform/Thread.h"
#include "shell/CommonFunx.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/wizards/ProgressFm.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "metamodel/core/MetaDatabases.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace harlock {

TWizardThread::TWizardThread(TfmThreadedWizard* wizard, void* data) : Wizard(wizard), Data(data)
{
}

// The worker may still be using DatabaseCopy, so it is interrupted and waited for before the copy
// is released.
TWizardThread::~TWizardThread()
{
    requestInterruption();
    wait();
    DatabaseCopy.reset();
}

void TWizardThread::CopyDatabase(TMetaDatabase* database)
{
    DatabaseCopy.reset();
    if (!database)
        return;
    // DatabaseCopy is assigned only at the very end, so a refused login, or an unconnected source
    // off the main thread, leaves it empty rather than half set up.
    std::unique_ptr<TMetaDatabase> copy(database->NewOfSameClass());
    copy->AssignSettings(database);
    copy->ClearModifications(false);
    if (copy->GetLoginPromptSetting()) {
        if (database->GetConnected()) {
            copy->SetLogin(database->GetLogin());
            copy->SetPassword(database->GetPassword());
        } else {
            const TDatabaseLoginCallback ask = DatabaseLoginCallback();
            const bool mainThread = IsMainThread();
            if (!mainThread || !ask || !ask(copy.get()))
                return;
        }
        copy->SetLoginPrompt(false);
    }
    DatabaseCopy = std::move(copy);
}

// The exchange lets only the first true through, so the deletion is connected once. A thread that
// has already ended emits finished no more, hence the direct deleteLater. Passing false does not
// undo an earlier true.
void TWizardThread::SetFreeOnTerminate(bool value)
{
    if (!value || FFreeOnTerminate.exchange(true))
        return;
    connect(this, &QThread::finished, this, &QObject::deleteLater);
    if (isFinished())
        deleteLater();
}

void TWizardThread::WaitWhilePaused()
{
    while (Paused.load() && !isInterruptionRequested() && FWizardAlive.load())
        QThread::msleep(10);
}

void TWizardThread::Progress(TProgressFrame* frame, int32_t code, intptr_t value, const QString& text)
{
    TProgressFrame::PostProgress(frame, code, value, text,
                                 [this] { return isInterruptionRequested() || !FWizardAlive.load(); });
}

TfmThreadedWizard::TfmThreadedWizard(QWidget* parent) : TfmNonModalWizard(parent)
{
    setObjectName(QStringLiteral("fmThreadedWizard"));
    setWindowTitle(QStringLiteral("Threaded Wizard"));
    setWindowFlags(windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint);
    setMinimumSize(590, 418);
}

TfmThreadedWizard::~TfmThreadedWizard()
{
    ReleaseThread();
}

// WizardGone ends both a pause and a Progress call held up by a full queue; otherwise the delete,
// whose destructor waits for the worker, could block on either.
void TfmThreadedWizard::ReleaseThread()
{
    if (!Thread)
        return;
    disconnect(Thread, nullptr, this, nullptr);
    Thread->WizardGone();
    if (!ThreadFreesItself) {
        delete Thread.data();
        Thread = nullptr;
    }
}

void TfmThreadedWizard::AddBelowReady(QWidget* widget)
{
    if (auto* layout = qobject_cast<QVBoxLayout*>(tsFinish->layout()))
        layout->insertWidget(layout->indexOf(laReady) + 1, widget, 1);
    else
        tsFinish->layout()->addWidget(widget);
}

void TfmThreadedWizard::StartProcess()
{
    if (Thread && !ThreadFreesItself)
        delete Thread.data();
    Thread = nullptr;
    ThreadFinished = false;
    Thread = CreateThread();
    TWizardThread* thread = Thread;
    // Queued, so that the end is handled from the wizard's event loop. The captured pointer lets
    // ThreadEnded recognise and drop the end of an earlier run.
    connect(thread, &QThread::finished, this, [this, thread] { ThreadEnded(thread); }, Qt::QueuedConnection);
    ThreadFreesItself = thread->FreeOnTerminate();
    ProcessStarted();
    thread->start();
}

void TfmThreadedWizard::ThreadEnded(TWizardThread* thread)
{
    if (thread != Thread)
        return;
    // What the worker sent goes first, as it was sent before the end.
    for (TProgressFrame* frame : findChildren<TProgressFrame*>())
        frame->DeliverQueuedProgress();
    ThreadFinished = true;
    try {
        ProcessFinished();
    } catch (const std::exception& error) {
        ShowErrorText(QString::fromUtf8(error.what()));
    }
    UpdateButtons();
}

void TfmThreadedWizard::ProcessStarted()
{
    RunFailed = false;
    FStopCaption = LocalizeString(QStringLiteral("sStop"), QStringLiteral("Stop"));
    ShowStopOnRunButton(FStopCaption);
    LanguageChanged();
    buCancel->setEnabled(false);
}

bool TfmThreadedWizard::IsProcessing() const
{
    return Thread && !ThreadFinished;
}

bool TfmThreadedWizard::CanStop() const
{
    return TfmNonModalWizard::CanStop() && !Thread->isInterruptionRequested();
}

void TfmThreadedWizard::StopProcess()
{
    if (!IsProcessing())
        return;
    StopAfterAsking([] {
        return ConfirmMessage(
            LocalizeString(QStringLiteral("sStopProcessing"),
                           QStringLiteral("Do you really want to stop processing?")));
    });
}

// Needs a live Thread, which StopProcess checks first. The run can end while the question is open,
// so IsProcessing is asked again after the answer and Thread is tested before the pause is lifted.
void TfmThreadedWizard::StopAfterAsking(const std::function<bool()>& ask)
{
    Thread->Paused = true;
    if (ask() && IsProcessing()) {
        RunButton()->setText(
            LocalizeString(QStringLiteral("sStopping"), QStringLiteral("Stopping...")));
        BeforeStop();
        TerminateThread(false);
    }
    if (Thread)
        Thread->Paused = false;
    UpdateButtons();
}

bool TfmThreadedWizard::CanClose()
{
    if (!Thread || ThreadFinished)
        return true;
    TWizardThread* thread = Thread;
    thread->Paused = true;
    bool answer = true;
    if (!CanStop()) {
        answer = false;
    } else if (!ClosePosted
               && !ConfirmMessage(LocalizeString(QStringLiteral("sStopProcessing"),
                                                 QStringLiteral("Do you really want to stop processing?")))) {
        answer = false;
    } else {
        // Paused is still true during this wait; the worker gets out because WaitWhilePaused also
        // returns on an interruption request.
        TerminateThread(true);
    }
    thread->Paused = false;
    return answer;
}

void TfmThreadedWizard::TerminateThread(bool wait)
{
    if (!IsProcessing())
        return;
    TWizardThread* thread = Thread;
    thread->requestInterruption();
    UpdateButtons();
    if (!wait)
        return;
    // Keeps serving events while the worker winds down (its messages are queued to us).
    QPointer<TWizardThread> guard(thread);
    const TDeferredDeleteHold hold;
    // Alternates waits of up to 10 ms with event handling, since a plain wait() would freeze the
    // window until the worker ends.
    while (guard && !guard->wait(10))
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

void TfmThreadedWizard::ProcessFinished()
{
    ShowRunOnRunButton();
    // Ownership passes to the thread before the close is posted, so ReleaseThread will not delete
    // it as well. A failed run, or a stop question still open (Paused), keeps the wizard on
    // screen.
    if (cbCloseWizard->isChecked() && !RunFailed && Thread && !Thread->Paused) {
        Thread->SetFreeOnTerminate(true);
        ThreadFreesItself = true;
        PostClose();
    }
    SetFinished();
    buCancel->setEnabled(true);
}

} // namespace harlock
