/*
 * Previews a prepared report or document in a modal window, saves it as PDF, and prints through
 * the print dialog. The two preview functions create the window on the stack, hand it the contents
 * and run it, so the caller keeps ownership and the contents must live until the call returns. The
 * print functions need no window. Each global function object, when set, takes the place of
 * running the window, choosing the PDF file or printing.
 */
#include "reports/BaseReportToolF.h"

#include "reports/ReportLayout.h"
#include "reports/engine/frxPreview.h"
#include "widgets/core/Controls.h"
#include "widgets/print/PrintPreview.h"

#include <QFileDialog>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace harlock {

std::function<void(TfmBaseReportTool* window)> ReportPreviewRunner;
std::function<void(TReportDocument* report)> ReportPrintRunner;
std::function<QString(QWidget* parent)> ReportPdfFileChooser;

namespace {

// Shows the modal report window, or hands it to ReportPreviewRunner where set (tests).
void RunReportWindow(TfmBaseReportTool& window)
{
    if (ReportPreviewRunner)
        ReportPreviewRunner(&window);
    else
        window.exec();
}

// Prints the document on the printer the print dialog sets up; a failure is shown.
void PrintThroughDialog(TPrintDocument& document, QPrinter& printer, QWidget* parent)
{
    QPrintDialog dialog(&printer, parent);
    QString failure;
    // Nothing is printed unless the dialog is accepted. A result of 0 is reported only together
    // with a failure text; without one it passes silently.
    if (dialog.exec() == QDialog::Accepted &&
        PrintDocument(document, printer, -1, -1, &failure) == 0 && !failure.isEmpty())
        ShowPrintFailure(parent, failure);
}

} // namespace

TfmBaseReportTool::TfmBaseReportTool(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmBaseReportTool"));
    setWindowFlag(Qt::WindowMaximizeButtonHint, false);
    setModal(true);
    resize(820, 900);
    auto* layout = new QVBoxLayout(this);
    FPreview = new TPrintPreview(this, QStringLiteral("ReportPreview"));
    layout->addWidget(FPreview, 1);
    paModalPanel = Named("paModalPanel", new QWidget(this));
    auto* buttons = Unpadded(new QHBoxLayout(paModalPanel));
    buttons->addStretch();
    buPdf = Named("buPdf", new QPushButton(QStringLiteral("Save as &PDF..."), paModalPanel));
    buClose = Named("buClose", new QPushButton(QStringLiteral("Close"), paModalPanel));
    buttons->addWidget(buPdf);
    buttons->addWidget(buClose);
    layout->addWidget(paModalPanel);
    connect(buClose, &QPushButton::clicked, this, &QDialog::reject);
    connect(buPdf, &QPushButton::clicked, this, &TfmBaseReportTool::SavePdf);
}

TfmBaseReportTool::~TfmBaseReportTool() = default;

void TfmBaseReportTool::SetReport(TReportDocument* report)
{
    FReport = report;
    FDocument = report;
    // The preview's printer takes the report's settings before the preview receives the report.
    // SavePdf does not read them back for a report, which writes its own PDF.
    if (report)
        report->SetupPrinter(FPreview->Printer());
    FPreview->SetDocument(report);
    // A null report and one without sections both get the plain title; a first section named
    // "Sales" gives "Report preview - Sales".
    const QString caption = report && report->SectionCount() > 0 ? report->SectionCaption(0) : QString();
    setWindowTitle(caption.isEmpty() ? QStringLiteral("Report preview")
                                     : QStringLiteral("Report preview - %1").arg(caption));
}

void TfmBaseReportTool::SetDocument(TPrintDocument* document)
{
    // Cleared because SavePdf tries FReport first and would otherwise write the report shown
    // earlier instead of this document.
    FReport = nullptr;
    FDocument = document;
    FPreview->SetDocument(document);
}

void TfmBaseReportTool::SavePdf()
{
    const QString file =
        ReportPdfFileChooser
            ? ReportPdfFileChooser(this)
            : QFileDialog::getSaveFileName(this, QStringLiteral("Save as PDF"), QString(),
                                           QStringLiteral("PDF files (*.pdf)"));
    if (file.isEmpty())
        return;
    // The order goes from the most specific writer to the general one, which needs the page size
    // and orientation of the preview's printer. With nothing set, the cast of a null pointer gives
    // null and no file is written.
    if (FReport)
        FReport->WritePdf(file);
    else if (auto* prepared = dynamic_cast<TfrxPreparedReport*>(FDocument))
        // Prepared report pages hold their own paper, orientation and margins.
        prepared->WritePdf(file);
    else if (FDocument)
        PrintDocumentToPdf(*FDocument, file, FPreview->Printer().pageLayout().pageSize().id(),
                           FPreview->Printer().pageLayout().orientation());
}

void ShowReportPreview(TReportDocument* report, QWidget* parent)
{
    TfmBaseReportTool window(parent);
    window.SetReport(report);
    RunReportWindow(window);
}

} // namespace harlock

namespace harlock {

std::function<void(TPrintDocument* document)> DocumentPrintRunner;

void ShowDocumentPreview(TPrintDocument* document, QWidget* parent)
{
    TfmBaseReportTool window(parent);
    window.SetDocument(document);
    RunReportWindow(window);
}

void PrintReportDocument(TPrintDocument* document, QWidget* parent)
{
    // Tested before the runner, so the runner is never called with null.
    if (!document)
        return;
    if (DocumentPrintRunner) {
        DocumentPrintRunner(document);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    PrintThroughDialog(*document, printer, parent);
}

void PrintReport(TReportDocument* report, QWidget* parent)
{
    if (!report)
        return;
    if (ReportPrintRunner) {
        ReportPrintRunner(report);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    // Set up before the dialog opens, so the dialog starts from the report's settings and the
    // user's choices there come last.
    report->SetupPrinter(printer);
    PrintThroughDialog(*report, printer, parent);
}

} // namespace harlock
