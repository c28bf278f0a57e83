/*
 * Runs a metadata report in two stages. A worker thread reads the objects through its own copy of
 * the database and builds sections; when it ends, the job collects the results, makes a plain
 * report or a composite with templates, and emits Finished. Both stages use the same module, so it
 * must be left alone while the worker runs.
 */
#include "reports/PrintMetadataRun.h"

#include "ibmodel/IBMeta.h"
#include "reports/BaseReportToolF.h"
#include "reports/ReportLayout.h"

#include <QPointer>

#include <exception>

namespace harlock {

TMetadataReportThread::TMetadataReportThread(TdmIBFastRep* module, TIFDatabase* database, QObject* parent)
    : QThread(parent), FModule(module), FCopy(CopyDatabaseForWorker(database))
{
}

TMetadataReportThread::~TMetadataReportThread()
{
    // The run uses this object's members, so it has to end before they are destroyed; the cancel
    // flag shortens the wait.
    Cancel();
    wait();
    if (FCopy && FCopy->GetConnected())
        FCopy->Disconnect();
}

void TMetadataReportThread::run()
{
    if (!FCopy) {
        FFailure = QStringLiteral("The database cannot be read without its login.");
        return;
    }
    // Kept so that the module does not go on pointing at the copy, which dies with the thread.
    TIFDatabase* previous = FModule->GetDatabase();
    try {
        FCopy->RaiseConnectErrors = true;
        if (!FCopy->GetConnected())
            FCopy->Connect();
        FModule->SetDatabase(FCopy.get());
        const TdmIBFastRep::TPrepareResult prepared = FModule->PrepareObjects(&FCancel);
        FErrors = prepared.Errors;
        if (!prepared.Cancelled) {
            // The kinds with a template are read for the engine; the others are laid out.
            FModule->LoadTemplates();
            FModule->CollectTemplateObjects(&FCancel);
            FSections = FModule->BuildSections(&FCancel);
        }
        // Stays false when an exception leaves the block earlier, so a failed run never counts as
        // complete.
        FCompleted = !prepared.Cancelled && FModule->LastBuildComplete();
        FErrors << FModule->WalkErrors();
        const QString missing = FModule->MissingLayoutsWarning();
        if (!missing.isEmpty())
            FErrors << missing;
    } catch (const std::exception& e) {
        FFailure = QString::fromUtf8(e.what());
    }
    // Reached after success and after a caught exception alike.
    FModule->SetDatabase(previous);
    // An exception that left run() would end the program, so errors while disconnecting are
    // swallowed; the results are already stored.
    try {
        if (FCopy->GetConnected())
            FCopy->Disconnect();
    } catch (const std::exception&) {
    }
}

TMetadataReportJob::TMetadataReportJob(std::unique_ptr<TdmIBFastRep> module, TIFDatabase* database, QObject* parent)
    : QObject(parent), FModule(std::move(module)), FDatabase(database)
{
}

TMetadataReportJob::~TMetadataReportJob()
{
    if (FThread) {
        FThread->Cancel();
        FThread->wait();
    }
}

void TMetadataReportJob::Start()
{
    if (Running())
        return;
    // Results of the previous run are dropped here, so pointers from Report or Document do not
    // survive a new Start.
    FReport.reset();
    FComposite.reset();
    FErrors.clear();
    FFailure.clear();
    FCancelled = false;
    FCompleted = false;
    FModule->SetDatabase(FDatabase);
    FThread = new TMetadataReportThread(FModule.get(), FDatabase, this);
    // The signal comes from the worker, but the job belongs to the thread that created it, so Done
    // is queued to that thread.
    connect(FThread, &QThread::finished, this, &TMetadataReportJob::Done);
    FThread->start();
}

void TMetadataReportJob::Cancel()
{
    // FThread stays set until Done runs, so a cancel that arrives just after the worker ended
    // still counts.
    if (FThread)
        FThread->Cancel();
    else if (FPreparing)
        FModule->Cancel();
}

void ShowJobReport(TMetadataReportJob* job, bool preview, QWidget* parent)
{
    if (!job)
        return;
    if (TReportDocument* report = job->Report()) {
        if (preview)
            ShowReportPreview(report, parent);
        else
            PrintReport(report, parent);
    } else if (TPrintDocument* document = job->Document()) {
        if (preview)
            ShowDocumentPreview(document, parent);
        else
            PrintReportDocument(document, parent);
    }
}

TPrintDocument* TMetadataReportJob::Document() const
{
    // Start clears both results and Done fills at most one, so the two cannot compete.
    if (FComposite && FComposite->Document)
        return FComposite->Document.get();
    return FReport.get();
}

void TMetadataReportJob::Done()
{
    TMetadataReportThread* thread = FThread;
    FThread = nullptr;
    if (!thread)
        return;
    FErrors = thread->Errors();
    FFailure = thread->Failure();
    FCancelled = thread->Cancelled();
    FCompleted = thread->Completed();
    bool made = !FCancelled && FFailure.isEmpty();
    // Deletion waits for control to return to the current event loop, so the sections can still be
    // read below.
    thread->deleteLater();
    if (made && (!FModule->TemplateKinds().isEmpty() || !FModule->LoadErrors().isEmpty())) {
        // The engine prepares the templates here, yielding to the event loop.
        FPreparing = true;
        QPointer<TMetadataReportJob> self(this);
        TdmIBFastRep::TComposite composite = FModule->CreateComposite(thread->Sections());
        // An event may have deleted the job; its members must not be touched then, and Finished is
        // not emitted.
        if (!self)
            return;
        FPreparing = false;
        FComposite = std::make_unique<TdmIBFastRep::TComposite>(std::move(composite));
        if (FComposite->Cancelled) {
            FCancelled = true;
            made = false;
        }
        made = made && FComposite->Document != nullptr;
    } else if (made) {
        FReport = FModule->CreateReport(thread->Sections());
    }
    // Emitted last, when the results are in place and Running is false, so a receiver may read
    // them or start again.
    emit Finished(made);
}

} // namespace harlock
