/*
 * Runs one data import on a worker thread and ties it to the wizard that starts it. On the main
 * thread the worker takes its own engine and database copy; run() then connects, opens the
 * destination, executes the engine, commits or rolls back, and closes everything. While the engine
 * runs, its callbacks add to counters and post messages to the progress frame, and they pass on a
 * Stop. What the worker asks of the wizard goes as a queued call to the main thread, which first
 * checks a shared link to see whether both are still there. The wizard part keeps the engine that
 * its pages edit, stores it in templates and remembers the source folder after a run.
 */
#include "dataio/import/CustomImportF.h"

#include "dataio/import/ImportProgressFm.h"
#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBMeta.h"
#include "importkit/readers/Sorrel3ASCII.h"
#include "metamodel/core/MetaDatabases.h"
#include "platform/db/DataSet.h"
#include "platform/fib/FibCancelWatch.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibErrors.h"
#include "platform/Quit.h"
#include "settings/IBOptions.h"
#include "shell/BaseDBDependF.h"
#include "shell/dialogs/dnDialogs.h"
#include "shell/wizards/dnWInfoPanel.h"
#include "widgets/treelist/TreeList.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QThread>

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace harlock {

namespace {

// An Exception gives its own QString text; the what() of other exceptions is read as UTF-8.
QString MessageOf(const std::exception& e)
{
    if (const auto* ex = dynamic_cast<const Exception*>(&e))
        return ex->Message();
    return QString::fromUtf8(e.what());
}

} // namespace

// What a main-thread call of the worker may still reach: the thread, until it goes.
struct TImportThreadLink {
    // Plain pointers that own nothing. Queued calls hold the link through a shared_ptr, so the
    // link can outlive the thread object and Thread may then dangle.
    TImportDataThread* Thread = nullptr;
    IImportThreadOwner* Owner = nullptr;
    // Main thread only: the thread object is gone.
    bool Gone = false;
    // Gone has to be tested first: once it is set, Thread must not be dereferenced.
    bool OwnerAlive() const { return !Gone && Thread && Thread->WizardAlive() && Owner; }
};

namespace {

// Links of the live threads; a call queued to the main thread finds its thread here.
std::shared_ptr<TImportThreadLink> NewLink(TImportDataThread* thread, IImportThreadOwner* owner)
{
    auto link = std::make_shared<TImportThreadLink>();
    link->Thread = thread;
    link->Owner = owner;
    return link;
}

} // namespace

// Reads what the run needs from the wizard here, on the main thread, so that run() can work on
// copies. The engine callbacks capture this, which holds because the engine belongs to this
// object.
TImportDataThread::TImportDataThread(IImportThreadOwner* owner, TImportProgressFrame* frame,
                                     TfmThreadedWizard* wizard)
    : TWizardThread(wizard, nullptr), FOwner(owner), FFrame(frame)
{
    FLink = NewLink(this, owner);
    FEngine = owner->CreateImportEngine();
    if (!FEngine)
        FEngine = std::make_unique<TImportEngine>();
    // The settings are copied first and the mapping shown on the pages is put in after them.
    FEngine->Assign(owner->GetImportEngine());
    owner->BuildEngineMap(*FEngine);
    const TImportType type = FEngine->ImportType();
    // Only TXT and CSV sources have an encoding chosen in the wizard; other types take
    // ctWinDefined.
    FEngine->SetEncoding(type == itTXT || type == itCSV ? owner->GetCharsetIndex(type)
                                                        : TSlCharsetEnums::ctWinDefined);
    CopyDatabase(owner->GetImportDatabase());

    TImportEngine& engine = *FEngine;
    engine.OnBeforeImport = [this](TImportEngine&, TSorrel3* c) { DoBeforeImport(c); };
    engine.OnAfterImport = [this](TImportEngine&, TSorrel3* c) { DoAfterImport(c); };
    engine.OnImportRecord = [this](TImportEngine&, const TImportRecord& r) { DoImportRecord(r); };
    engine.OnImportError = [this](TSorrel3& c) { DoImportError(c); };
    engine.OnImportErrorAdv = [this](TSorrel3& c) { DoImportErrorAdv(c); };
    engine.OnImportCancel = [this](TSorrel3& c, bool& goOn) { DoImportCancel(c, goOn); };
    engine.OnBeforePost = [this](TSorrel3&, TSorrelRow&, bool& accept) {
        // In the statement modes the engine writes the rows itself.
        accept = FEngine->ImportModeType == imtUniversal;
    };
    engine.OnAfterPost = [this](TSorrel3& c, TSorrelRow& row) { DoAfterPost(c, row); };
    engine.OnNeedCommit = [this](TSorrel3& c) { DoNeedCommit(c); };
    // Counts one row per call. The count may wait for a later report, but a Stop is checked at
    // each call.
    engine.OnProcessedRows = [this](TImportEngine&) {
        ++FPendingProcessed;
        FlushReports(true);
        StopIfTerminated();
    };
}

TImportDataThread::~TImportDataThread()
{
    // The run uses what this object owns: it ends first.
    requestInterruption();
    wait();
    // Set only after wait(), when the worker can queue nothing more. Calls still in the main
    // thread's queue see the flag and leave the dead object alone.
    FLink->Gone = true;
}

void TImportDataThread::Post(int32_t code, intptr_t value, const QString& text)
{
    TImportProgressFrame::PostImportProgress(
        FFrame, code, value, text, [this] { return isInterruptionRequested() || !WizardAlive(); });
}

// Sends the summed counters as messages and empties them. With dueOnly, a call within 50 ms of the
// last report returns early and leaves the counters as they are, so rows counted 10 ms and 30 ms
// after a report go out together in a later one. Callers pass false before a message that must not
// overtake the counts.
void TImportDataThread::FlushReports(bool dueOnly)
{
    if (dueOnly && FSinceReport.isValid() && FSinceReport.elapsed() < ReportIntervalMs)
        return;
    FSinceReport.start();
    if (FPendingProcessed > 0) {
        Post(ipProcessed, intptr_t(FPendingProcessed));
        FPendingProcessed = 0;
    }
    for (uint8_t kind = irkInserted; kind <= irkDeleted; ++kind) {
        int64_t& count = FPendingRecords[kind];
        while (count != 0) {
            // A record message carries a 32-bit count, so a larger sum is split: 3000000000 goes
            // out as 2147483647 and then 852516353. The sum can also be negative, because
            // DoImportError takes a row back, and -1 goes out as one message.
            const int32_t part = int32_t(std::clamp<int64_t>(count, INT32_MIN, INT32_MAX));
            Post(ipRecords, ImportRecordParam(kind, part));
            count -= part;
        }
    }
}

// Passes a Stop on to the reading component from the worker's side. FComponent is null outside the
// executing part of run(), and then there is nothing to cancel.
void TImportDataThread::StopIfTerminated()
{
    if (!Terminated())
        return;
    if (TSorrel3* component = FComponent.load())
        component->Cancel();
}

void TImportDataThread::CancelRun()
{
    // The flag is set before the component is looked up. A Stop during Connect() finds FComponent
    // still null, and the flag alone ends the wait there.
    requestInterruption();
    if (TSorrel3* component = FComponent.load())
        component->Cancel();
}

void TImportDataThread::DoBeforeImport(TSorrel3* component)
{
    FStarted = true;
    Post(ipState, TImportProgressFrame::stPreparing);
    Post(ipTotal, component ? component->TotalRecCount() : 0);
}

void TImportDataThread::DoAfterImport(TSorrel3* component)
{
    Q_UNUSED(component);
    FlushReports(false);
}

void TImportDataThread::DoImportRecord(const TImportRecord& record)
{
    // The range check keeps the index inside FPendingRecords; other kinds are not counted.
    if (record.Kind >= irkInserted && record.Kind <= irkDeleted)
        FPendingRecords[record.Kind] += record.Count;
    FlushReports(true);
    StopIfTerminated();
}

// Corrects the counters before the error is logged. A row already counted as inserted is taken
// back, which sends -1 if its insert was reported earlier. Otherwise, in imtUniversal, the failed
// row is counted as processed here; in the other modes nothing is added.
void TImportDataThread::DoImportError(TSorrel3& component)
{
    // A queued row its block refused was processed and counted as inserted already.
    if (component.FailedRowCounted())
        --FPendingRecords[irkInserted];
    else if (FEngine->ImportModeType == imtUniversal)
        ++FPendingProcessed;
    FlushReports(false);
    // ConnectionLost() has already logged the loss, so the row's own message is left out and the
    // component is told to stop.
    if (ConnectionLost()) {
        component.StopAtError();
        return;
    }
    Post(ipError, 0, component.LastErrorMessage());
    StopIfTerminated();
}

void TImportDataThread::DoImportErrorAdv(TSorrel3& component)
{
    FlushReports(false);
    if (ConnectionLost())
        return;
    Post(ipAdditionalError, 0, component.LastErrorMessage());
}

bool TImportDataThread::ConnectionLost(const std::exception* error)
{
    if (FConnectionLost)
        return true;
    // For a database of another class the cast gives null, and only the passed exception can show
    // a loss.
    auto* ib = qobject_cast<TIFDatabase*>(DatabaseCopy.get());
    TpFIBDatabase* fib = ib ? ib->GetFIBDatabase() : nullptr;
    const bool lost = (fib && fib->LostConnectError().IBErrorCode() != 0) ||
                      (error && IsConnectionLostError(*error));
    if (!lost)
        return false;
    // Set before the Stop check, so later calls return true at once and the loss is logged at most
    // once.
    FConnectionLost = true;
    // After a Stop the attachment may be the one the bound dropped: the run is interrupted.
    if (Terminated())
        return true;
    const QString name = fib ? fib->DBName() : QString();
    ReportFailure(LocalizeFormat(QStringLiteral("sImportConnectionLost"), QStringLiteral("%s (database %s)"),
                                 {ConnectionLostText(), name}));
    return true;
}

// Answers the engine that the run does not go on. FCancelSent keeps run() from posting a second
// closing state.
void TImportDataThread::DoImportCancel(TSorrel3& component, bool& goOn)
{
    Q_UNUSED(component);
    goOn = false;
    FlushReports(false);
    FCancelSent = true;
    Post(ipState, TImportProgressFrame::stInterrupted);
}

void TImportDataThread::DoAfterPost(TSorrel3& component, TSorrelRow& row)
{
    Q_UNUSED(component);
    Q_UNUSED(row);
}

// Commits during the run when the engine asks for it. Batch insert mode does so only with
// ctCommitEachBlock; for the other modes the commit type is not looked at here.
void TImportDataThread::DoNeedCommit(TSorrel3& component)
{
    Q_UNUSED(component);
    const TImportOptions* options = FEngine->Options();
    if (FEngine->ImportModeType == imtBatchInsert && options->CommitType != ctCommitEachBlock)
        return;
    // A run that an error rolls back as a whole commits nothing before its end.
    if (options->RollbackOnError)
        return;
    // The counts go out before the commit, so the frame has them when ipBlockCommit arrives.
    FlushReports(false);
    CommitWork(true);
    Post(ipBlockCommit);
}

void TImportDataThread::OpenDestination(TDataSet* dataSet)
{
    if (dataSet && !dataSet->Active())
        dataSet->Open();
}

void TImportDataThread::ReportFailure(const QString& message)
{
    // The queued call captures this copy and not the thread object, which may be gone by the time
    // the main thread gets to it.
    std::shared_ptr<TImportThreadLink> link = FLink;
    QMetaObject::invokeMethod(
        qApp,
        [link] {
            if (link->OwnerAlive())
                link->Owner->SetRunFailed();
        },
        Qt::QueuedConnection);
    Post(ipError, 0,
         LocalizeFormat(QStringLiteral("sFailedEx"), QStringLiteral("Failed: %s"), {message}));
}

bool TImportDataThread::AskCommit()
{
    // Shared by the waiting worker and the queued question, either of which may finish first, so
    // each holds it through a shared_ptr. Abandoned tells a question not yet shown that nobody
    // waits for it.
    struct TAnswer {
        std::mutex Lock;
        bool Done = false;
        bool Yes = false;
        bool Abandoned = false;
    };
    auto answer = std::make_shared<TAnswer>();
    std::shared_ptr<TImportThreadLink> link = FLink;
    Paused = true;
    QMetaObject::invokeMethod(
        qApp,
        [link, answer] {
            {
                std::lock_guard<std::mutex> guard(answer->Lock);
                if (answer->Abandoned || !link->OwnerAlive())
                    return;
            }
            // Asked without the lock. The question may stay open for long, and a worker blocked on
            // the mutex could not notice a Stop meanwhile.
            const bool yes = link->Owner->AskCommitTransaction();
            std::lock_guard<std::mutex> guard(answer->Lock);
            answer->Yes = yes;
            answer->Done = true;
        },
        Qt::QueuedConnection);
    // Waits for the answer; Stop or the wizard's going answer No.
    for (;;) {
        {
            std::lock_guard<std::mutex> guard(answer->Lock);
            // Tested before the Stop, so an answer already given counts even if a Stop came just
            // after it.
            if (answer->Done) {
                Paused = false;
                return answer->Yes;
            }
            if (Terminated() || !WizardAlive()) {
                answer->Abandoned = true;
                Paused = false;
                return false;
            }
        }
        // The guard's scope has ended, so the main thread can take the lock and store its answer
        // during the sleep.
        QThread::msleep(10);
    }
}

// Opens the worker's database copy or throws; on return it is connected. The attach runs on a
// detached thread while this one polls for a Stop. On a Stop, DatabaseCopy is null afterwards, and
// later code has to allow for that.
void TImportDataThread::Connect()
{
    TMetaDatabase* database = DatabaseCopy.get();
    if (!database)
        throw Exception(LocalizeString(QStringLiteral("sNoImportDatabase"),
                                       QStringLiteral("There is no database to import into.")));
    if (auto* ib = qobject_cast<TIFDatabase*>(database))
        ib->RaiseConnectErrors = true;
    if (database->GetConnected())
        return;
    // The connect runs beside the run, which a Stop ends at once: an attach the server
    // leaves unanswered cannot be cancelled, so it is left behind with the database copy,
    // which it disconnects and frees when it ends.
    struct TConnecting {
        std::mutex Lock;
        std::condition_variable Ended;
        bool Done = false;
        bool Connected = false;
        std::exception_ptr Failure;
        // Empty while DatabaseCopy still owns the database; filled when a Stop hands the ownership
        // to the connecting thread.
        std::unique_ptr<TMetaDatabase> LeftBehind;
    };
    auto state = std::make_shared<TConnecting>();
    // The raw pointer stays valid because the run keeps DatabaseCopy until Done is set, or else
    // moves it into LeftBehind, which this thread empties only after Connect() has returned.
    std::thread([database, state] {
        const TWorkerScope counted;
        bool connected = false;
        std::exception_ptr failure;
        try {
            connected = database->Connect();
        } catch (...) {
            // An exception that left the thread function would end the program, so it is kept here
            // and raised again on the run's thread.
            failure = std::current_exception();
        }
        std::unique_ptr<TMetaDatabase> left;
        {
            const std::lock_guard<std::mutex> guard(state->Lock);
            state->Done = true;
            state->Connected = connected;
            state->Failure = failure;
            // Done is set and LeftBehind is taken under one lock. The run therefore either sees
            // Done and keeps the database, or has handed it over before this point; it is never
            // left without an owner.
            left = std::move(state->LeftBehind);
        }
        state->Ended.notify_all();
        // Done after the lock is released, so a slow disconnect holds up nobody. The pointer is
        // null when the run kept its database.
        DisconnectAndDeleteLater(std::move(left));
    }).detach();
    std::unique_lock<std::mutex> lock(state->Lock);
    while (!state->Done) {
        if (isInterruptionRequested()) {
            // The lock is held and Done is false here, so the connecting thread is sure to find
            // the database.
            state->LeftBehind = std::move(DatabaseCopy);
            throw Exception(LocalizeString(QStringLiteral("sImportStoppedConnecting"),
                                           QStringLiteral("The import was stopped while it connected.")));
        }
        // Gives up the lock while waiting. The end of the attach wakes it early; otherwise it
        // looks for a Stop every 10 ms.
        state->Ended.wait_for(lock, std::chrono::milliseconds(10));
    }
    if (state->Failure)
        std::rethrow_exception(state->Failure);
    if (!state->Connected)
        throw Exception(LocalizeString(QStringLiteral("sNoImportConnection"),
                                       QStringLiteral("Cannot connect to the database.")));
}

// The whole life of one run. What may fail goes into the try block, and the closing steps below it
// follow both success and failure. The last message is always ipFinished, with 1 only if a final
// commit succeeded; a run that committed only block by block ends with 0.
void TImportDataThread::run()
{
    FSinceReport.start();
    TImportEngine& engine = *FEngine;
    bool committedAtEnd = false;
    // Declared outside the try block so that it still watches during the rollback and the
    // disconnect below.
    std::unique_ptr<TFIBCancelWatch> watch;
    try {
        TSorrel3* component = engine.GetImportComponent();
        if (!component)
            throw Exception(
                LocalizeString(QStringLiteral("sImportTypeNotSupported"),
                               QStringLiteral("This source format cannot be imported here.")));
        AfterCreate();
        Connect();
        // Comes after Connect() because the destination is made on the worker's database.
        CreateDestination();
        engine.Destination = FDestination.get();
        engine.SetDatabase(DatabaseCopy.get());
        OpenDestination(FDestination.get());
        // Published only once the destination is open. Until then CancelRun() can set nothing but
        // the interruption flag.
        FComponent.store(component);
        auto* ib = qobject_cast<TIFDatabase*>(DatabaseCopy.get());
        // A Stop also cancels the statement running on the server; a cancel that finds no
        // statement is dropped when the window closes, so it stops nothing later. A Stop
        // the server leaves unanswered for the cancel bound ends the attachment, whatever
        // call of the run waits.
        watch = std::make_unique<TFIBCancelWatch>(
            ib ? ib->GetFIBDatabase() : nullptr, [this] { return isInterruptionRequested(); },
            std::chrono::milliseconds(10), std::chrono::milliseconds(CancelBoundMs));
        {
            // The scope limits the cancelling of statements to Execute(); the commits and
            // rollbacks below lie outside the window.
            TFIBCancelWindow window(watch.get());
            engine.Execute();
        }
        FStatementCancelled.store(watch->Cancelled());
        FlushReports(false);
        if (engine.Options()->StopOnError && !engine.Options()->RollbackOnError &&
            engine.RunErrors() > 0)
            Post(ipNote, 0,
                 LocalizeString(QStringLiteral("sImportStoppedAtError"),
                                QStringLiteral("The import stopped at its first failed row.")));
        // Takes precedence over the commit type: with ctCommitManually, for example, the user is
        // not asked.
        if (engine.RunToRollBack()) {
            RollbackWork();
            Post(ipNote, 0,
                 LocalizeString(QStringLiteral("sImportRolledBack"),
                                QStringLiteral("The import was rolled back: none of its rows "
                                               "are stored.")));
        } else {
            switch (engine.Options()->CommitType) {
            // A Stop is not tested here, so if Execute() returns normally after one, the rows
            // written so far are committed.
            case ctCommitWhenDone:
                CommitWork(false);
                committedAtEnd = true;
                break;
            case ctCommitManually:
                // A Stop or a closing wizard counts as No, so the rows are then rolled back.
                if (AskCommit()) {
                    CommitWork(false);
                    committedAtEnd = true;
                } else {
                    RollbackWork();
                }
                break;
            case ctCommitEachBlock:
                // Under RollbackOnError the blocks waited for the run's end; a run stopped
                // by the user is undone as a whole too.
                if (engine.Options()->RollbackOnError) {
                    // Without RollbackOnError nothing is committed here and committedAtEnd stays
                    // false, since DoNeedCommit made its commits during the run.
                    if (Terminated()) {
                        RollbackWork();
                    } else {
                        CommitWork(false);
                        committedAtEnd = true;
                    }
                }
                break;
            }
        }
    } catch (const std::exception& error) {
        FlushReports(false);
        // A statement cancelled by Stop ends the run as an interruption, not a failure.
        if (!Terminated() && !ConnectionLost(&error))
            ReportFailure(MessageOf(error));
        // What the failure left open is undone, so no transaction stays behind.
        committedAtEnd = false;
        // The rollback can fail as well, for instance on a lost connection. That second error is
        // dropped, because it must not leave run() or skip the closing steps.
        try {
            RollbackWork();
        } catch (const std::exception&) {
        }
    }
    // From here on a Stop from the main thread no longer reaches the component.
    FComponent.store(nullptr);
    try {
        // Has its own try block so that a failure here does not keep the destination and the
        // connection from being closed.
        engine.EndRun();
    } catch (const std::exception& error) {
        if (!FConnectionLost)
            Post(ipAdditionalError, 0, MessageOf(error));
    }
    // The engine's plain pointer is cleared before the data set it points to is freed, and the
    // data set goes before its database disconnects.
    engine.Destination = nullptr;
    FDestination.reset();
    // DatabaseCopy is null when a Stop during Connect() left it to the connecting thread.
    if (DatabaseCopy && DatabaseCopy->GetConnected())
        DatabaseCopy->Disconnect();
    watch.reset();
    FlushReports(false);
    // Covers a Stop that did not come through DoImportCancel, such as one while connecting. A run
    // that failed without a Stop is posted as stFinished; its error message went out earlier.
    if (Terminated() && !FCancelSent) {
        FCancelSent = true;
        Post(ipState, TImportProgressFrame::stInterrupted);
    } else if (!FCancelSent) {
        Post(ipState, TImportProgressFrame::stFinished);
    }
    Post(ipFinished, committedAtEnd ? 1 : 0);
}

// ---------------------------------------------------------------------------------------
// The wizard

TfmCustomImport::TfmCustomImport(QWidget* parent)
    : TfmThreadedWizard(parent), FEngine(std::make_unique<TImportEngine>())
{
    setObjectName(QStringLiteral("fmCustomImport"));
    setMinimumSize(640, 460);
    wipWizard->SetCaption(QStringLiteral("Data Wizard - Import Data"));
    TemplateExtension = QStringLiteral("imt");
    TemplateFilter = QStringLiteral("Import Template Files (*.imt);;All Files (*)");
    laReady->setText(QStringLiteral("Click \"Run\" to start import."));
    ImportProgressFrame = new TImportProgressFrame(tsFinish);
    AddBelowReady(ImportProgressFrame);
    // The pages have to exist before EngineToControls() shows the engine's settings on them.
    CreatePages();
    EngineToControls();
}

TfmCustomImport::~TfmCustomImport()
{
    // The XLS page goes with the window's children, after this part of the window: it asks
    // nothing of it any more.
    XLSPage->Bind(nullptr, {});
    XLSPage->ShowsMapped = nullptr;
    XLSPage->Shown = nullptr;
    disconnect(XLSPage, nullptr, this, nullptr);
    // The worker asks nothing of a wizard that is going.
    ReleaseThread();
}

// Copies the current settings into the new engine before the old one is destroyed, then binds the
// pages again, since they were bound to the old one. A null engine changes nothing.
void TfmCustomImport::UseEngine(std::unique_ptr<TImportEngine> engine)
{
    if (engine) {
        engine->Assign(FEngine.get());
        FEngine = std::move(engine);
        BindPages();
        EngineToControls();
    }
}

// With the default caption and a database alias of Sales this gives "Import Data Wizard -
// [Sales]"; without a database, the caption alone.
QString TfmCustomImport::GetWindowText() const
{
    QString text =
        LocalizeString(QStringLiteral("sImportDataWizard"), QStringLiteral("Import Data Wizard"));
    if (Database)
        text += QStringLiteral(" - [") + QString::fromUtf8(Database->GetAlias()) + QLatin1Char(']');
    return text;
}

bool TfmCustomImport::AskCommitTransaction()
{
    return ConfirmMessage(LocalizeString(QStringLiteral("sCommitTransaction"),
                                         QStringLiteral("Commit transaction?")));
}

// Gives the log the date and time formats chosen for the import before the thread exists:
// dd.MM.yyyy and hh:mm become "dd.MM.yyyy hh:mm".
TWizardThread* TfmCustomImport::CreateThread()
{
    ImportProgressFrame->LogDateTimeFormat = FEngine->Formats()->ShortDateFormat +
                                             QLatin1Char(' ') + FEngine->Formats()->ShortTimeFormat;
    return CreateImportThread();
}

// Sets RunFailed and stores the folder before the base method ends the run, because the base has
// to find the flag already set.
void TfmCustomImport::ProcessFinished()
{
    // A run with errors keeps the wizard open, also with close-when-done ticked.
    if (ImportProgressFrame->Errors() + ImportProgressFrame->Warnings() > 0)
        RunFailed = true;
    // The source's folder is where the next import's file dialog starts.
    if (auto* database = qobject_cast<TManagerDatabase*>(GetDatabase());
        database && !FEngine->FileName.isEmpty()) {
        // Only the folder is kept: /data/in/list.csv gives /data/in. A relative file name is
        // resolved against the current directory.
        const QByteArray folder = QFileInfo(FEngine->FileName).absolutePath().toUtf8();
        database->ImportLastDir = folder;
        if (folder != database->ImportDir)
            if (TIBAppSettings* settings = GetAppSettings())
                settings->ImportDir = folder;
    }
    TfmThreadedWizard::ProcessFinished();
}

// Does nothing when there is no thread or it is not an import thread.
void TfmCustomImport::BeforeStop()
{
    if (auto* thread = qobject_cast<TImportDataThread*>(Thread.data()))
        thread->CancelRun();
}

bool TfmCustomImport::StoreTemplate(const QString& fileName)
{
    // The mapping is edited on the pages, so it has to be put into the engine before the engine is
    // saved.
    BuildEngineMap(*FEngine);
    FEngine->SetIniFileName(fileName);
    FEngine->SetIniSection("Import");
    return FEngine->SaveToIni();
}

// Changes the engine only. LoadTemplate() calls EngineToControls() afterwards to bring the pages
// in line.
bool TfmCustomImport::RestoreTemplate(const QString& fileName)
{
    FEngine->SetIniFileName(fileName);
    FEngine->SetIniSection("Import");
    return FEngine->LoadFromIni();
}

void TfmCustomImport::LoadTemplate(const QString& fileName)
{
    RestoreTemplate(fileName);
    EngineToControls();
}

void TfmCustomImport::SaveTemplate(const QString& fileName)
{
    // The base writes its part first, and the engine's settings then go to the same file name
    // under the section "Import".
    TfmThreadedWizard::SaveTemplate(fileName);
    StoreTemplate(fileName);
}

} // namespace harlock
