/*
 * Shows a report document in a modal window, from pages a caller already prepared or from an
 * engine run here. ShowReportViewer gives the window its report, database and pages before it
 * calls ShowReport, which reads them. During a run the page callback points FDocument at the
 * engine's own pages; they are moved to FPages before the engine goes out of scope. FEngine is set
 * for the length of that run, so that closing or destroying the window can cancel it.
 */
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
    // The preview is inherited and may outlive the FDocument member, so it lets go of the document
    // here.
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

void TfmBaseReportViewer::ShowPreparedPages(const TfrxPreviewPages* pages, bool first)
{
    // Later pages land in the page set FDocument already points at, so the preview is merely told
    // to look again.
    if (!first) {
        Preview()->PagesAdded();
        return;
    }
    FDocument.SetPages(pages);
    FDocument.SetupPrinter(Preview()->Printer());
    SetDocument(&FDocument);
    Preview()->SetMorePagesComing(true);
    // repaint() draws at once, while update() would wait for an event loop that the preparation
    // may be holding up.
    Preview()->repaint();
}

bool TfmBaseReportViewer::ShowReport()
{
    if (!FFrxReport)
        return false;
    if (!FPrepared) {
        QPointer<TfmBaseReportViewer> self(this);
        TfrxEngine engine(*FFrxReport);
        TfrxFIBComponents components;
        components.Database = FDatabase;
        FEngine = &engine;
        ++FPreparations;
        engine.OnPageFinished = [this, self, &engine](int page) {
            if (!self) {
                engine.Cancel();
                return;
            }
            ShowPreparedPages(&engine.PreviewPages(), page == 0);
        };
        // The pages are saved once they are all there.
        buPdf->setEnabled(false);
        // The window may go while it prepares: its error is kept only once it is known to stand.
        QString error;
        const bool done = components.Prepare(*FFrxReport, engine, error);
        if (!self)
            return false;
        if (!error.isEmpty())
            FError = error;
        FEngine = nullptr;
        buPdf->setEnabled(true);
        Preview()->SetMorePagesComing(false);
        if (!done) {
            // FDocument still points at the pages of an engine about to be destroyed.
            SetDocument(nullptr);
            return false;
        }
        FPages = std::move(engine.PreviewPages());
        // The document is in the preview once a first page was reported: it is pointed at the
        // moved pages and the view stays. Without such a page the set-up below runs.
        if (Preview()->Document() == &FDocument) {
            FDocument.SetPages(&FPages);
            // The page counts were filled in at the end.
            Preview()->UpdatePreview();
            return true;
        }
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
    // An installed runner takes over completely: the window is neither shown nor prepared here.
    if (ReportViewerRunner) {
        ReportViewerRunner(&window);
        return;
    }
    window.show();
    if (!window.ShowReport() && !window.ErrorText().isEmpty()) {
        QMessageBox::critical(&window, window.windowTitle(), window.ErrorText());
        return;
    }
    // Closed while the report was prepared.
    if (!window.isVisible())
        return;
    window.exec();
}

} // namespace harlock
