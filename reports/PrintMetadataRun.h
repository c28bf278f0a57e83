#pragma once

// The preparation of a metadata report off the GUI thread: a worker reads the listed
// objects on a registration copy of the database and lays out the report's sections; the
// caller renders them on the GUI thread once it ends.

#include "reports/IBFRModule.h"

#include <QObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace harlock {

class TIFDatabase;
class TPrintDocument;
class TReportDocument;

class TMetadataReportThread : public QThread {
    Q_OBJECT
public:
    // The module's lists are read by the worker; the module must outlive it.
    TMetadataReportThread(TdmIBFastRep* module, TIFDatabase* database, QObject* parent = nullptr);
    ~TMetadataReportThread() override;

    void Cancel() { FCancel = true; }
    bool Cancelled() const { return FCancel; }

    // After the run.
    const std::vector<TReportSection>& Sections() const { return FSections; }
    QStringList Errors() const { return FErrors; }
    QString Failure() const { return FFailure; }
    bool Completed() const { return FCompleted; }

protected:
    void run() override;

private:
    TdmIBFastRep* FModule;
    std::unique_ptr<TIFDatabase> FCopy;
    std::atomic<bool> FCancel{false};
    std::vector<TReportSection> FSections;
    QStringList FErrors;
    QString FFailure;
    bool FCompleted = false;
};

// One report run of a window: preparation in the worker, then the report for preview or
// print. Finished tells whether a report was made (not cancelled, no failure).
class TMetadataReportJob : public QObject {
    Q_OBJECT
public:
    TMetadataReportJob(std::unique_ptr<TdmIBFastRep> module, TIFDatabase* database, QObject* parent = nullptr);
    ~TMetadataReportJob() override;

    void Start();
    void Cancel();
    // From Start until Finished.
    bool Running() const { return FThread != nullptr || FPreparing; }
    TdmIBFastRep* Module() const { return FModule.get(); }
    // After Finished: the laid-out report of the built-in layouts only (owned by the
    // job), the messages.
    TReportDocument* Report() const { return FReport.get(); }
    // The document to preview or print: the composite of templates and built-in
    // sections, or Report.
    TPrintDocument* Document() const;
    // Whether the engine is preparing the templates (Cancel stops it).
    bool Preparing() const { return FPreparing; }
    QStringList Errors() const { return FErrors; }
    QString Failure() const { return FFailure; }
    bool WasCancelled() const { return FCancelled; }
    // The worker read and laid out every listed object.
    bool Completed() const { return FCompleted; }

signals:
    void Finished(bool made);

private:
    void Done();

    std::unique_ptr<TdmIBFastRep> FModule;
    TIFDatabase* FDatabase;
    TMetadataReportThread* FThread = nullptr;
    std::unique_ptr<TReportDocument> FReport;
    std::unique_ptr<TdmIBFastRep::TComposite> FComposite;
    bool FPreparing = false;
    QStringList FErrors;
    QString FFailure;
    bool FCancelled = false;
    bool FCompleted = false;
};

// Previews or prints what a finished job made.
void ShowJobReport(TMetadataReportJob* job, bool preview, QWidget* parent);

} // namespace harlock
