/*
 * Runs an HTML report synchronously, or in a worker thread around the same call. RunHTMLReport
 * copies the settings into a report object and turns its outcome into a result. The thread's run()
 * hands callbacks and a local abort flag to RunReport, which picks the database, puts it under a
 * cancel watch and calls RunHTMLReport. Progress comes back through those callbacks, and a stop
 * travels the other way: the progress callback sees it, raises the abort flag, and the report's
 * next progress call ends the run. After that run() settles the result before it reports it to the
 * frame and by signal.
 */
#include "reports/HTMLReportRunner.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBMeta.h"
#include "platform/fib/FibCancelWatch.h"
#include "platform/fib/FibDatabase.h"
#include "reports/IBHTMLReport.h"
#include "shell/wizards/ProgressFm.h"

#include <chrono>
#include <exception>
#include <memory>

namespace harlock {

THTMLReportResult RunHTMLReport(TIFDatabase* database, const THTMLReportSettings& settings,
                                const std::function<void(int total)>& onTotal,
                                const std::function<void(const QString& name)>& onProgress,
                                const std::atomic<bool>* abort)
{
    // Declared outside the try block because the report's callbacks hold a reference to it, and so
    // that Total and Written keep the counts reached when an exception ends the run.
    THTMLReportResult result;
    try {
        TibHTMLReport report(database);
        report.Folder = settings.Folder;
        report.Header = settings.Header;
        report.Footer = settings.Footer;
        report.ObjectTypes = settings.ObjectTypes;
        report.DDLFontSize = settings.DDLFontSize;
        report.OpenReport = settings.OpenReport;
        report.StyleSheet = settings.StyleSheet;
        report.GoPrevImage = settings.GoPrevImage;
        report.GoIndexImage = settings.GoIndexImage;
        report.GoNextImage = settings.GoNextImage;
        report.YesImage = settings.YesImage;
        report.PKImage = settings.PKImage;
        report.FKImage = settings.FKImage;
        report.OnOpenPage = settings.OnOpenPage;
        report.SetSyntaxAnalyzer(settings.SyntaxAnalyzer);
        report.OnTotal = [&](THTMLReport*, int total) {
            result.Total = total;
            if (onTotal)
                onTotal(total);
        };
        report.OnProgress = [&](THTMLReport*, const QString& name, bool& stop) {
            // The flag is tested before the count, so the call that stops the run neither raises
            // Written nor reaches the caller's onProgress.
            if (abort && abort->load()) {
                stop = true;
                return;
            }
            ++result.Written;
            if (onProgress)
                onProgress(name);
        };
        report.Execute();
        result.Aborted = report.Aborted;
    } catch (const std::exception& e) {
        // Exceptions of the constructor, of Execute and of the caller's own callbacks all arrive
        // here. An abort by the user does not: Execute returns from it normally with Aborted set.
        result.Failed = true;
        result.Error = QString::fromUtf8(e.what());
    }
    return result;
}

TBaseHTMLReportThread::TBaseHTMLReportThread(TfmThreadedWizard* wizard, TProgressFrame* frame,
                                             THTMLReportSettings settings)
    : TWizardThread(wizard, nullptr), FFrame(frame), FSettings(std::move(settings))
{
}

TBaseHTMLReportThread::~TBaseHTMLReportThread()
{
    Stop();
    wait();
}

void TBaseHTMLReportThread::Stop()
{
    // The flag must be up before the statement is cancelled: the cancelled statement makes the run
    // fail, and run() takes that for an interruption only if it finds Stopping() true. When the
    // thread is not running, the flag alone remains.
    FStop = true;
    if (isRunning())
        CancelStatement();
}

void TBaseHTMLReportThread::run()
{
    BeforeRun();
    if (FFrame) {
        Progress(FFrame, pmStart, 0);
        Progress(FFrame, pmStatusAndLog, 0, Loc("sPreparing", "Preparing..."));
    }
    // The stop flag of the writer: Stop or the wizard's terminate request, also one that
    // came before the start.
    std::atomic<bool> abort{Stopping()};
    BeforeGenerate();
    THTMLReportSettings settings = FSettings;
    const bool open = settings.OpenReport;
    settings.OpenReport = open;
    // Replaces a callback the caller may have put into the settings. This one runs in the worker
    // thread, so it only remembers the page.
    settings.OnOpenPage = [this](const QString& file) { FPageToOpen = file; };
    FResult = RunReport(
        settings,
        [this](int total) {
            if (FFrame)
                Progress(FFrame, pmMaximum, total);
            emit TotalKnown(total);
        },
        [this, &abort](const QString& name) {
            if (FFrame) {
                Progress(FFrame, pmStatusAndLog, 0,
                         LocalizeFormat(QStringLiteral("sHTMLReportGeneratingFmt"),
                                        QStringLiteral("Generating report for '%s'..."), {name}));
                Progress(FFrame, pmStep, -1);
            }
            // The stop test follows the pause, so a stop requested while paused is noticed on
            // waking. The flag takes effect at the next progress call: if it is raised during the
            // fifth, Written is already 5, the sixth call ends the run and Written stays 5.
            WaitWhilePaused();
            if (Stopping())
                abort = true;
            emit ObjectStarted(name);
        },
        &abort);
    // A stop counts as an interruption, also when it cancelled a statement or came at
    // the last object.
    if (Stopping()) {
        FResult.Aborted = true;
        FResult.Failed = false;
    }
    // The report may have named its page before a late stop turned the run into an aborted one;
    // that page must not be opened.
    if (FResult.Aborted)
        FPageToOpen.clear();
    if (FFrame) {
        if (FResult.Failed) {
            Progress(FFrame, pmError, 0,
                     LocalizeFormat(QStringLiteral("sFailedEx"), QStringLiteral("Failed: %s"), {FResult.Error}));
            Progress(FFrame, pmFailed, 0);
            if (Wizard)
                Wizard->RunFailed = true;
        } else if (FResult.Aborted) {
            Progress(FFrame, pmInterrupted, 0, Loc("sInterrupted", "Interrupted by user!"));
        } else {
            if (!FPageToOpen.isEmpty())
                Progress(FFrame, pmStatusAndLog, 0, Loc("sOpeningReport", "Opening report..."));
            Progress(FFrame, pmCompleted, 0, Loc("sCompletedSuccessfully", "Process completed successfully!"));
        }
    }
    // Emitted for every outcome, with or without a frame, once FResult and FPageToOpen have their
    // final values.
    emit ReportFinished(FResult.Aborted, FResult.Failed, FResult.Error);
}

// Without wizard and frame the run reports by signals only. The base constructor takes no parent,
// so it is set afterwards.
THTMLReportThread::THTMLReportThread(TIFDatabase* database, THTMLReportSettings settings, QObject* parent)
    : TBaseHTMLReportThread(nullptr, nullptr, std::move(settings)), FDatabase(database)
{
    setParent(parent);
}

THTMLReportThread::THTMLReportThread(TfmThreadedWizard* wizard, TProgressFrame* frame, THTMLReportSettings settings)
    : TBaseHTMLReportThread(wizard, frame, std::move(settings))
{
}

TIFDatabase* THTMLReportThread::ThreadDatabase() const
{
    // A database given to the constructor wins over the wizard's copy. The result is null when
    // there is no copy or it is of another class, so callers test it.
    return FDatabase ? FDatabase : qobject_cast<TIFDatabase*>(DatabaseCopy.get());
}

THTMLReportResult THTMLReportThread::RunReport(const THTMLReportSettings& settings,
                                               const std::function<void(int total)>& onTotal,
                                               const std::function<void(const QString& name)>& onProgress,
                                               const std::atomic<bool>* abort)
{
    TIFDatabase* database = ThreadDatabase();
    if (!database) {
        // The login of the copy was cancelled: nothing is written.
        THTMLReportResult result;
        result.Failed = true;
        result.Error = QStringLiteral("The database cannot be read without its login.");
        return result;
    }
    THTMLReportResult result;
    {
        // A Stop the server leaves unanswered for the cancel bound (a silent network) ends
        // the attachment, so the call that waits (the closing detach too) fails; a shared
        // attachment is ended only when a second connection finds the server silent too.
        const TFIBCancelWatch bound(
            database->GetFIBDatabase(),
            [this, abort] { return (abort && abort->load()) || isInterruptionRequested(); },
            std::chrono::milliseconds(10), std::chrono::milliseconds(CancelBoundMs),
            FDatabase != nullptr);
        // The inner block keeps the watch alive over both the run and the disconnect below, since
        // either can wait for a silent server.
        result = RunHTMLReport(database, settings, onTotal, onProgress, abort);
        // The wizard's copy is this run's alone.
        if (!FDatabase && database->GetConnected()) {
            try {
                // A failing detach is swallowed: it changes nothing in the result the run already
                // has.
                database->Disconnect();
            } catch (const std::exception&) {
            }
        }
        // When the watch ended the attachment, the error is a consequence of the stop and counts
        // as an abort. A run that had finished before the drop keeps its success.
        if (bound.Dropped() && result.Failed) {
            result.Failed = false;
            result.Error.clear();
            result.Aborted = true;
        }
    }
    return result;
}

void THTMLReportThread::CancelStatement()
{
    // Called through Stop while run() may be blocked in a statement, so it does nothing but ask
    // for the cancel, and only on a connected database.
    if (TIFDatabase* database = ThreadDatabase(); database && database->GetConnected())
        if (TpFIBDatabase* fib = database->GetFIBDatabase())
            fib->CancelOperation();
}

} // namespace harlock
