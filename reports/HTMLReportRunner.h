#pragma once

#include "reports/HTMLReport.h"

#include <QImage>
#include <QString>
#include <QStringList>
#include <QThread>

#include <atomic>
#include <functional>

namespace harlock {

class TIFDatabase;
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

// Runs a report off the GUI thread. Signals reach the thread's owner queued; Stop asks the
// run to end before its next page.
class THTMLReportThread : public QThread {
    Q_OBJECT
public:
    THTMLReportThread(TIFDatabase* database, THTMLReportSettings settings,
                      QObject* parent = nullptr);
    ~THTMLReportThread() override;

    void Stop() { FStop = true; }
    THTMLReportResult Result() const { return FResult; }

signals:
    void TotalKnown(int total);
    void ObjectStarted(const QString& name);
    void ReportFinished(bool aborted, bool failed, const QString& error);

protected:
    void run() override;

private:
    TIFDatabase* FDatabase;
    THTMLReportSettings FSettings;
    std::atomic<bool> FStop{false};
    THTMLReportResult FResult;
};

} // namespace harlock
