/*
 * Asks for confirmation and options in a dialog, then empties the named tables in a worker thread.
 * OK reaches done(), which starts the purge instead of closing; StartPurge() moves the filled
 * service into a TPurgeThread, gives the thread a copy of the database and listens to its two
 * signals. Message() moves the progress bar, and the end of the run closes the dialog as accepted,
 * also after a failure or a stop. FRunning and FPurged steer done(): during a run a cancel only
 * asks the thread to stop, and one dialog starts at most one purge.
 */
#include "objeditors/TruncateTableF.h"
#include "objeditors/TruncOptionsFm.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/services/IFMaintenanceServices.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Quit.h"
#include "platform/fib/FibErrors.h"
#include "servers/IFErrors.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/wizards/ThreadedWizardF.h"
#include "widgets/core/Controls.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace harlock {

namespace {

// Runs the purge on its own database copy and signals its messages and its end from the
// worker (listeners on the main thread connect queued); it ends by itself and frees itself.
class TPurgeThread : public TWizardThread {
    Q_OBJECT
public:
    explicit TPurgeThread(std::unique_ptr<TIBPurgeService> service)
        : TWizardThread(nullptr, nullptr), FService(std::move(service))
    {
    }
    // Waits for run() to end first, because it works with the service and the database copy. The
    // service is then released by hand while the inherited DatabaseCopy it was given still exists.
    ~TPurgeThread() override
    {
        wait();
        FService.reset();
    }

    void SetLogin(const QStringList& lines) { FService->SetParams(lines); }

signals:
    void Message(const QString& text, int kind);
    void Ended(bool succeeded, std::shared_ptr<harlock::Exception> error);

protected:
    void run() override
    {
        TWorkerScope counted;
        // The callbacks set below hold references to these two locals, so the service may call
        // them only while this method is running.
        std::shared_ptr<Exception> failure;
        QStringList failures;
        FService->OnMessage = [this, &failures](TCoreService*, const QString& text, int32_t kind) {
            if (kind == TCoreService::mkError)
                failures << text;
            emit Message(text, kind);
        };
        FService->OnCheckAbort = [this](TCoreService*, bool& abort) { abort = isInterruptionRequested(); };
        // The first error is the one kept; later ones are dropped, as they are often consequences
        // of it.
        FService->OnError = [&failure](TCoreService*, const Exception& error) {
            // A stop the user asked for is no failure to show.
            if (failure || dynamic_cast<const EServiceStopped*>(&error))
                return;
            // The copy keeps the type EFIBError, so ShowDatabaseError() in the dialog still
            // receives a database error and not just its text.
            if (const auto* fib = dynamic_cast<const EFIBError*>(&error))
                failure = std::make_shared<EFIBError>(*fib);
            else
                failure = std::make_shared<Exception>(error.Message());
        };
        FService->TextLookup = [](const QString& id, const QString& defaultText, QString& text) {
            text = LocalizeString(id, defaultText);
        };
        // The worker must not open a login box. The login was settled when CopyDatabase() made the
        // copy, before the thread started.
        DatabaseCopy->SetLoginPrompt(false);
        FService->SetDatabase(DatabaseCopy.get());
        try {
            FService->Run();
        } catch (const std::exception& error) {
            // An error can arrive through OnError and be thrown as well; what OnError stored
            // stays, and the thrown text is used only when nothing was stored.
            if (!failure)
                failure = std::make_shared<Exception>(QString::fromUtf8(error.what()));
            FService->Success = false;
        }
        // A run that was stopped reports false here but carries no error, so the dialog closes
        // without a message. A run with Success false, no error and no stop request reports the
        // collected error messages, one per line, or the general text when there were none.
        const bool succeeded = FService->Success && !FService->Stopped;
        // A run stopped before its first table ends without a failure.
        if (!FService->Success && !failure && !isInterruptionRequested())
            failure = std::make_shared<Exception>(failures.isEmpty() ? Loc("sPurgeFailed", "The purge failed.")
                                                                     : failures.join(QLatin1Char('\n')));
        emit Ended(succeeded, failure);
    }

private:
    std::unique_ptr<TIBPurgeService> FService;
};

} // namespace

TfmTruncateTable::TfmTruncateTable(QWidget* parent) : TfmDialog(parent), FService(std::make_unique<TIBPurgeService>())
{
    setObjectName(QStringLiteral("fmTruncateTable"));
    setWindowTitle(Loc("sPurgeTableCaption", "Purge Table"));
    resize(434, 264);
    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(8, 8, 8, 8);

    paMessage = Named("paMessage", new QWidget(this));
    auto* message = Unpadded(new QHBoxLayout(paMessage));
    imWarning = Named("imWarning", new QLabel(paMessage));
    imWarning->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    imWarning->setAlignment(Qt::AlignTop);
    laWarning = Named("laWarning", new QLabel(paMessage));
    laWarning->setWordWrap(true);
    laWarning->setTextFormat(Qt::PlainText);
    message->addWidget(imWarning);
    message->addWidget(laWarning, 1);
    box->addWidget(paMessage);

    frmOptions = CreateForm<TTruncOptionsFrame>(this);
    box->addWidget(frmOptions, 1);

    paProgress = Named("paProgress", new QWidget(this));
    auto* progress = Unpadded(new QVBoxLayout(paProgress));
    laProgress = Named("laProgress", new QLabel(paProgress));
    pbProgress = Named("pbProgress", new QProgressBar(paProgress));
    pbProgress->setTextVisible(false);
    progress->addWidget(laProgress);
    progress->addWidget(pbProgress);
    paProgress->hide();
    box->addWidget(paProgress);

    paButtons = Named("paButtons", new QWidget(this));
    paButtons->setMinimumWidth(310);
    auto* buttons = Unpadded(new QHBoxLayout(paButtons));
    buttons->addStretch(1);
    frmOkCancel = CreateForm<TOkCancelFrame>(paButtons);
    buttons->addWidget(frmOkCancel);
    box->addWidget(paButtons);
    SetTableText({});
}

TfmTruncateTable::~TfmTruncateTable()
{
    // A running purge goes on alone: it puts back what it changed and frees itself.
    if (FThread)
        FThread->requestInterruption();
}

QString TfmTruncateTable::GetStorageSection(int) const
{
    return QStringLiteral("TruncateTable");
}

// A project is replaced by its source database. An object that is neither a project nor a
// TIFDatabase leaves FDatabase null, and PurgeTable() then gives up before the dialog is shown.
void TfmTruncateTable::SetDatabase(TMetaDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (auto* project = qobject_cast<TIFProject*>(database))
        db = project->Source();
    FDatabase = db;
    FService->SetParams(DatabaseParamLines(db));
}

void TfmTruncateTable::SetTableText(const QString& text)
{
    FTableText = text;
    laWarning->setText(
        Loc("sTruncateWarning",
            "Attention! All the data of %s table will be deleted permanently! Please make sure that you have the "
            "actual backup of your database to recover data if needed. If you are sure to purge the table, please "
            "check the deletion options and press the \"OK\" button.")
            .replace(QStringLiteral("%s"), text));
}

// The text "A", an empty line and " B " on three lines gives the two names A and B. Duplicates are
// kept.
QStringList TfmTruncateTable::TableNames() const
{
    QStringList names;
    for (const QString& line : FTableText.split(QLatin1Char('\n'))) {
        const QString name = line.trimmed();
        if (!name.isEmpty())
            names << name;
    }
    return names;
}

void TfmTruncateTable::FillService()
{
    FService->Flags = frmOptions->PurgeFlags();
    // The rule code goes along only when the flag for changing delete rules is set: CASCADE chosen
    // gives 3, the same choice with the box unticked gives 0.
    FService->FKAction = (FService->Flags & TIFTable::poChangeDeleteRule) ? uint8_t(frmOptions->DeleteRule()) : 0;
    FService->SweepAfter = frmOptions->SweepAfterDeletion();
    FService->Tables = TableNames();
}

// Every way of closing the dialog ends here, since QDialog routes accept, reject and the window's
// close through done(). While a run is on, the dialog stays open whatever the result is.
void TfmTruncateTable::done(int result)
{
    if (FRunning) {
        // Cancel and the window's close stop the run after the current table.
        if (result != QDialog::Accepted && FThread) {
            FThread->requestInterruption();
            laProgress->setText(Loc("sStopping", "Stopping..."));
            frmOkCancel->buCancel->setEnabled(false);
        }
        return;
    }
    if (result == QDialog::Accepted && !FPurged) {
        StartPurge();
        return;
    }
    TfmDialog::done(result);
}

// Returns without starting when there is no database, no table name or no login; the dialog then
// stays open and OK can be pressed again.
void TfmTruncateTable::StartPurge()
{
    if (!FDatabase || TableNames().isEmpty())
        return;
    FillService();
    // Cancel stops after the table being purged.
    FService->StopInsideStatements = false;
    // The number of steps has to be asked before the service moves into the thread, because
    // FService no longer points to it afterwards.
    const int steps = FService->GetProgressRange();
    auto service = std::move(FService);
    // A fresh service takes the place of the moved one, so Service() does not return null after a
    // start.
    FService = std::make_unique<TIBPurgeService>();
    auto* thread = new TPurgeThread(std::move(service));
    thread->CopyDatabase(FDatabase);
    if (!thread->DatabaseCopy) {
        // The login was cancelled.
        FService->SetParams(DatabaseParamLines(FDatabase));
        // The thread never ran and is not yet set to free itself, so it is deleted here.
        delete thread;
        return;
    }
    // The copy holds the login the user gave when asked; the registered database may not.
    thread->SetLogin(DatabaseParamLines(thread->DatabaseCopy.get()));
    // Queued from the worker; a dialog gone takes its connections along.
    connect(thread, &TPurgeThread::Message, this,
            [this](const QString& text, int kind) { Message(text, kind); });
    connect(thread, &TPurgeThread::Ended, this,
            [this](bool succeeded, const std::shared_ptr<Exception>& error) {
                FRunning = false;
                setCursor(Qt::ArrowCursor);
                if (error && !succeeded) {
                    const QString text = error->Message();
                    FErrors << text;
                    if (OnShowError)
                        OnShowError(text);
                    else
                        ShowDatabaseError(*error);
                }
                RunEnded(succeeded);
            });
    FErrors.clear();
    FLog.clear();
    FRunning = true;
    // Set before the thread starts and not taken back on failure, since rows may be gone from then
    // on. It also keeps done() from starting a second run.
    FPurged = true;
    frmOptions->setEnabled(false);
    frmOkCancel->buOK->setEnabled(false);
    paProgress->show();
    pbProgress->setRange(0, steps);
    pbProgress->setValue(0);
    laProgress->setText(Loc("sPreparing", "Preparing..."));
    setCursor(Qt::BusyCursor);
    // FThread is a QPointer and turns null by itself when the thread object is deleted, which
    // matters because the thread frees itself at its end.
    FThread = thread;
    thread->SetFreeOnTerminate(true);
    thread->start();
}

// Every text is logged and shown, but only kinds 0, 1 and errors count as a step. The bar stops at
// its maximum: with 3 steps a fourth counted message leaves it at 3.
void TfmTruncateTable::Message(const QString& text, int kind)
{
    FLog << text;
    laProgress->setText(text);
    if (kind == 0 || kind == 1 || kind == TCoreService::mkError)
        pbProgress->setValue(std::min(pbProgress->value() + 1, pbProgress->maximum()));
}

// Calls the base class directly to close, past the override that would otherwise judge the result
// again.
void TfmTruncateTable::RunEnded(bool)
{
    FThread = nullptr;
    TfmDialog::done(QDialog::Accepted);
}

// True means that a purge was started and has ended, not that it succeeded: a failed or stopped
// run also returns true, so the caller can treat the table data as changed.
bool PurgeTable(const QString& tableText, TMetaDatabase* database)
{
    if (!database || tableText.trimmed().isEmpty())
        return false;
    std::unique_ptr<TfmTruncateTable> dialog(CreateForm<TfmTruncateTable>(GetMainForm()));
    dialog->SetDatabase(database);
    if (!dialog->Database())
        return false;
    dialog->SetTableText(tableText);
    const bool ok = dialog->exec() == QDialog::Accepted;
    return ok && dialog->Purged();
}

void InstallTruncateTable()
{
    RegisterFormCreator(creators::kTruncateTable, [](TObjectRequest& request) -> QObject* {
        request.Changed = PurgeTable(request.Name, request.Database);
        return nullptr;
    });
}

void RemoveTruncateTable()
{
    UnregisterFormCreator(creators::kTruncateTable);
}

} // namespace harlock

#include "TruncateTableF.moc"
