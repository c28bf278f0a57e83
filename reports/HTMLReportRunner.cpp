#include "reports/HTMLReportRunner.h"

#include "reports/IBHTMLReport.h"

#include <exception>
#include <memory>

namespace harlock {

THTMLReportResult RunHTMLReport(TIFDatabase* database, const THTMLReportSettings& settings,
                                const std::function<void(int total)>& onTotal,
                                const std::function<void(const QString& name)>& onProgress,
                                const std::atomic<bool>* abort)
{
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
        result.Failed = true;
        result.Error = QString::fromUtf8(e.what());
    }
    return result;
}

THTMLReportThread::THTMLReportThread(TIFDatabase* database, THTMLReportSettings settings,
                                     QObject* parent)
    : QThread(parent), FDatabase(database), FSettings(std::move(settings))
{
}

THTMLReportThread::~THTMLReportThread()
{
    Stop();
    wait();
}

void THTMLReportThread::run()
{
    FResult = RunHTMLReport(
        FDatabase, FSettings, [this](int total) { emit TotalKnown(total); },
        [this](const QString& name) { emit ObjectStarted(name); }, &FStop);
    emit ReportFinished(FResult.Aborted, FResult.Failed, FResult.Error);
}

} // namespace harlock
