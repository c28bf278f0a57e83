#include "reports/BaseReportViewerF.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBMeta.h"
#include "reports/engine/frxDocument.h"
#include "reports/engine/frxEngine.h"
#include "reports/engine/frxFIBComponents.h"
#include "widgets/print/PrintPreview.h"

#include <QFileInfo>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace harlock {

std::function<void(TfmBaseReportViewer* window)> ReportViewerRunner;

TfmBaseReportViewer::TfmBaseReportViewer(QWidget* parent) : TfmBaseReportTool(parent)
{
    setObjectName(QStringLiteral("fmBaseReportViewer"));
    buClose->setText(Loc("sCloseButton", "&Close"));
    UpdateCaption();
}

TfmBaseReportViewer::~TfmBaseReportViewer()
{
    if (FEngine)
        FEngine->Cancel();
    Preview()->SetDocument(nullptr);
}

void TfmBaseReportViewer::SetReport(TfrxReport* report, TMetaDatabase* database)
{
    FFrxReport = report;
    FDatabase = qobject_cast<TIFDatabase*>(database);
    UpdateCaption();
}

void TfmBaseReportViewer::SetPreparedPages(const TfrxPreviewPages* pages)
{
    FPrepared = pages;
}

void TfmBaseReportViewer::UpdateCaption()
{
    QString caption = Loc("sViewReportCaption", "Report Viewer");
    if (FFrxReport && !FFrxReport->FileName.isEmpty())
        caption += QStringLiteral(" - [%1]").arg(FFrxReport->FileName);
    setWindowTitle(caption);
}

bool TfmBaseReportViewer::ShowReport()
{
    if (!FFrxReport)
        return false;
    if (!FPrepared) {
        QPointer<TfmBaseReportViewer> self(this);
        bool done = false;
        TfrxEngine engine(*FFrxReport);
        TfrxFIBComponents components;
        components.Database = FDatabase;
        FEngine = &engine;
        ++FPreparations;
        try {
            components.Bind(*FFrxReport, engine);
            done = engine.Prepare();
        } catch (const Exception& e) {
            FError = e.Message();
        }
        if (!self)
            return false;
        FEngine = nullptr;
        if (!done)
            return false;
        FPages = engine.PreviewPages();
    }
    FDocument.SetPages(&ShownPages());
    FDocument.SetupPrinter(Preview()->Printer());
    SetDocument(&FDocument);
    return true;
}

void TfmBaseReportViewer::reject()
{
    // Closing stops a preparation still running.
    if (FEngine)
        FEngine->Cancel();
    TfmBaseReportTool::reject();
}

void ShowReportViewer(TfrxReport* report, const TfrxPreviewPages* prepared, TMetaDatabase* database, QWidget* parent)
{
    if (!report)
        return;
    TfmBaseReportViewer window(parent);
    window.SetReport(report, database);
    window.SetPreparedPages(prepared);
    if (ReportViewerRunner) {
        ReportViewerRunner(&window);
        return;
    }
    window.show();
    if (!window.ShowReport() && !window.ErrorText().isEmpty()) {
        QMessageBox::critical(&window, window.windowTitle(), window.ErrorText());
        return;
    }
    window.exec();
}

} // namespace harlock
