#pragma once

#include "reports/HTMLReport.h"
#include "shell/wizards/ThreadedWizardF.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

namespace harlock {

class TIFDatabase;
class TProgressFrame;
class TSQLUniSyn;

// What a caller chooses for one report run.
struct THTMLReportSettings {
    QString Folder;
    QString Header;
    QString Footer;
    THTMLReportObjectTypes ObjectTypes;
    int DDLFontSize = 0;
    // Opens the main index page after a run that ended without failure or abort.
    bool OpenReport = false;
    // The style sheet lines; the process-wide sheet when empty.
    QStringList StyleSheet;
    QImage GoPrevImage, GoIndexImage, GoNextImage, YesImage, PKImage, FKImage;
    TSQLUniSyn* SyntaxAnalyzer = nullptr;
    std::function<void(const QString& file)> OnOpenPage;
};

struct THTMLReportResult {
    bool Aborted = false;
    bool Failed = false;
    QString Error;
    int Total = 0;
    int Written = 0;
};

// Runs the InterBase/Firebird report of a database in the calling thread. The database is
// used by this thread only for the run (a worker gives it a registration copy of its own);
// it is connected when needed. Failures end in the result, never as exceptions.
THTMLReportResult RunHTMLReport(TIFDatabase* database, const THTMLReportSettings& settings,
                                const std::function<void(int total)>& onTotal = {},
                                const std::function<void(const QString& name)>& onProgress = {},
                                const std::atomic<bool>* abort = nullptr);

// The worker of an HTML report run: the writer runs on the thread's own database (the
// wizard's copy, or the database given) and its progress goes to the progress frame as
// messages; nothing here waits for the GUI thread. Stop (or the wizard's Stop) ends the
// run at its next object and cancels the statement in progress.
class TBaseHTMLReportThread : public TWizardThread {
    Q_OBJECT
public:
    TBaseHTMLReportThread(TfmThreadedWizard* wizard, TProgressFrame* frame, THTMLReportSettings settings);
    ~TBaseHTMLReportThread() override;

    void Stop();
    bool Stopping() const { return FStop.load() || Terminated(); }
    THTMLReportResult Result() const { return FResult; }
    const THTMLReportSettings& Settings() const { return FSettings; }
    // The index page the run asks to open (set when OpenReport was on and the run ended
    // without failure or abort); the wizard opens it on the GUI thread.
    QString PageToOpen() const { return FPageToOpen; }

signals:
    void TotalKnown(int total);
    void ObjectStarted(const QString& name);
    void ReportFinished(bool aborted, bool failed, const QString& error);

protected:
    void run() override;
    virtual void BeforeRun() {}
    virtual void BeforeGenerate() {}
    // The run of the writer on the thread's database.
    virtual THTMLReportResult RunReport(const THTMLReportSettings& settings,
                                        const std::function<void(int total)>& onTotal,
                                        const std::function<void(const QString& name)>& onProgress,
                                        const std::atomic<bool>* abort) = 0;
    // Cancels the statement running on the thread's database.
    virtual void CancelStatement() {}

    TProgressFrame* FFrame;
    THTMLReportSettings FSettings;
    std::atomic<bool> FStop{false};
    THTMLReportResult FResult;
    QString FPageToOpen;
};

// The InterBase/Firebird run: the writer on a database of the thread's own (the wizard's
// copy), or on the database given (used by this thread only while it runs).
class THTMLReportThread : public TBaseHTMLReportThread {
    Q_OBJECT
public:
    THTMLReportThread(TIFDatabase* database, THTMLReportSettings settings, QObject* parent = nullptr);
    THTMLReportThread(TfmThreadedWizard* wizard, TProgressFrame* frame, THTMLReportSettings settings);

protected:
    THTMLReportResult RunReport(const THTMLReportSettings& settings, const std::function<void(int total)>& onTotal,
                                const std::function<void(const QString& name)>& onProgress,
                                const std::atomic<bool>* abort) override;
    void CancelStatement() override;

private:
    TIFDatabase* ThreadDatabase() const;

    TIFDatabase* FDatabase = nullptr;
};

} // namespace harlock
