/*
 * Checks a database's settings by connecting a copy of it in a worker thread. From MakeProbeWorker
 * on the worker owns the copy, and it reports through a shared result that both sides hold, so a
 * caller that gave up can leave while the worker goes on. RunDatabaseProbe waits in a local event
 * loop for the end of the worker, Cancel or the loss of its wait box; StartDatabaseProbe returns
 * at once and answers through a callback. Done is set last, so the other fields of the result are
 * to be read after it is true.
 */
#include "servers/DatabaseProbe.h"

#include "servers/IFErrors.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBMeta.h"
#include "platform/Quit.h"
#include "shell/dialogs/dnDialogs.h"

#include <QComboBox>
#include <QEventLoop>
#include <QPointer>
#include <QProgressDialog>
#include <QThread>
#include <QWidget>

namespace harlock {

namespace {

std::atomic<int> gRunningProbes{0};

} // namespace

// The stored exception is thrown again to get at its type. One that does not derive from
// std::exception still counts as a failure, but has no text to show.
bool ProbeFailed(const TDatabaseProbeResult& result, bool quiet)
{
    if (!result.Error)
        return false;
    try {
        std::rethrow_exception(result.Error);
    } catch (const std::exception& error) {
        if (!quiet)
            ShowDatabaseError(error);
    } catch (...) {
    }
    return true;
}

void ReportTestConnection(const TDatabaseProbeResult& result)
{
    if (!ProbeFailed(result, false) && result.Connected)
        InformationMessage(LocalizeString(QStringLiteral("sConnected"), QStringLiteral("Connected!")));
}

bool CharsetReadDue(bool quiet, bool& nameEdited, bool probing, const QString& databaseName)
{
    if (quiet && !nameEdited)
        return false;
    nameEdited = false;
    return !probing && !databaseName.trimmed().isEmpty();
}

// A null result leaves the selection of charsets alone; a failed read in quiet mode resets it.
bool CharsetReadAnswered(const TDatabaseProbeResult* result, bool quiet, QComboBox* charsets)
{
    if (!result)
        return false;
    if (ProbeFailed(*result, quiet)) {
        if (quiet)
            charsets->setCurrentIndex(0);
        return false;
    }
    return true;
}

int RunningDatabaseProbes()
{
    return gRunningProbes.load();
}

namespace {

// The worker of a check, not started yet; it frees itself and the probe when done.
QThread* MakeProbeWorker(TIFDatabase* probe, bool readCharsets, const std::shared_ptr<TDatabaseProbeResult>& result)
{
    // Nothing in the worker asks or shows anything.
    probe->SetLoginPrompt(false);
    // An exception is the way a failed connect gets into result->Error in the worker below.
    probe->RaiseConnectErrors = true;
    probe->RefreshOnConnect = false;
    ++gRunningProbes;
    QThread* worker = QThread::create([probe, result, readCharsets] {
        const TWorkerScope counted;
        try {
            result->Connected = probe->Connect() && probe->GetConnected();
            if (result->Connected && readCharsets) {
                result->Charsets = probe->Charsets();
                result->DefaultCharset = probe->DefaultCharset();
            }
        } catch (...) {
            result->Error = std::current_exception();
        }
        // An attachment that arrives after a cancel is detached here, in the worker.
        try {
            // Connect may have succeeded before reading the character sets threw, so detaching is
            // tried after an error too, in a try of its own that keeps the first error.
            if (probe->GetConnected())
                probe->Disconnect();
        } catch (...) {
        }
        delete probe;
        // The last write: whoever sees Done as true also sees the fields written before it.
        result->Done = true;
    });
    // Qt moves an object only from the thread it lives in and only when it has no parent, so this
    // happens here, before the start.
    probe->moveToThread(worker);
    QObject::connect(worker, &QThread::finished, worker, [worker] {
        --gRunningProbes;
        worker->deleteLater();
    });
    return worker;
}

} // namespace

std::shared_ptr<TDatabaseProbeResult> RunDatabaseProbe(QWidget* owner, TIFDatabase* probe, bool readCharsets,
                                                       bool quiet, bool& probing)
{
    // The nested event loop can destroy the owner, and probing, its own flag, would go with it.
    QPointer<QWidget> self(owner);
    probing = true;
    std::shared_ptr<TDatabaseProbeResult> result = RunDatabaseProbe(owner, probe, readCharsets, quiet);
    if (self)
        probing = false;
    return result;
}

void StartDatabaseProbe(QObject* owner, TIFDatabase* probe, bool readCharsets,
                        std::function<void(const std::shared_ptr<TDatabaseProbeResult>&)> done)
{
    if (!probe)
        return;
    auto result = std::make_shared<TDatabaseProbeResult>();
    QThread* worker = MakeProbeWorker(probe, readCharsets, result);
    QPointer<QObject> self(owner);
    // With an owner as context, done runs in the owner's thread and the connection ends with the
    // owner; without one the worker object takes that part.
    QObject::connect(worker, &QThread::finished, owner ? owner : worker, [self, owner, result, done] {
        if ((!owner || self) && done)
            done(result);
    });
    worker->start();
}

std::shared_ptr<TDatabaseProbeResult> RunDatabaseProbe(QWidget* owner, TIFDatabase* probe,
                                                       bool readCharsets, bool quiet)
{
    if (!probe)
        return {};
    auto result = std::make_shared<TDatabaseProbeResult>();
    QThread* worker = MakeProbeWorker(probe, readCharsets, result);

    QPointer<QWidget> self(owner);
    QEventLoop loop;
    // Owned by the window: a window closed meanwhile takes its box along.
    QPointer<QProgressDialog> box = new QProgressDialog(
        readCharsets ? LocalizeString(QStringLiteral("sReadingCharsets"), QStringLiteral("Reading the character sets..."))
                     : LocalizeString(QStringLiteral("sConnecting"), QStringLiteral("Connecting to the server...")),
        QStringLiteral("Cancel"), 0, 0, owner);
    box->setObjectName(QStringLiteral("fmProbeWait"));
    box->setWindowModality(Qt::WindowModal);
    box->setMinimumDuration(quiet ? 800 : 0);
    bool cancelled = false;
    QObject::connect(box, &QProgressDialog::canceled, &loop, [&] {
        cancelled = true;
        loop.quit();
    });
    QObject::connect(box, &QObject::destroyed, &loop, &QEventLoop::quit);
    QObject::connect(worker, &QThread::finished, &loop, &QEventLoop::quit);
    worker->start();
    if (!quiet)
        box->show();
    loop.exec();
    // The pointer is null when the owner has already taken the box along, and deleting null does
    // nothing.
    delete box;
    // A null owner is a valid call without a window; an owner given but gone from self means that
    // the window was destroyed. The worker is not waited for and keeps its own share of result.
    if ((owner && !self) || cancelled || !result->Done)
        return {};
    return result;
}

} // namespace harlock
