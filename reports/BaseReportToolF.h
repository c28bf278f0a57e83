#pragma once

// The modal window that hosts one prepared report: its preview with zoom and page
// navigation, printing on the chosen printer or to a PDF file.

#include <QDialog>

#include <functional>

class QPushButton;
class QWidget;

namespace harlock {

class TPrintDocument;
class TPrintPreview;
class TReportDocument;

class TfmBaseReportTool : public QDialog {
    Q_OBJECT
public:
    explicit TfmBaseReportTool(QWidget* parent = nullptr);
    ~TfmBaseReportTool() override;

    // Report tools always run modally.
    bool ModalMode() const { return true; }
    // Report tools have nothing to compile.
    bool Compile() { return false; }
    // The layout of a report tool's bars is not stored.
    QString GetToolbarsStoragePath() const { return {}; }

    // Shows the report (not owned); the caption follows its first section.
    void SetReport(TReportDocument* report);
    // Shows any prepared document (not owned); Save as PDF writes its pages.
    void SetDocument(TPrintDocument* document);
    TReportDocument* Report() const { return FReport; }
    TPrintPreview* Preview() const { return FPreview; }

    QWidget* paModalPanel = nullptr;
    QPushButton* buPdf = nullptr;
    QPushButton* buClose = nullptr;

private:
    void SavePdf();

    TReportDocument* FReport = nullptr;
    TPrintDocument* FDocument = nullptr;
    TPrintPreview* FPreview = nullptr;
};

// The PDF file Save as PDF writes (empty: cancelled); the save dialog when not set, a test
// may answer it.
extern std::function<QString(QWidget* parent)> ReportPdfFileChooser;
// Shows a report in the modal report window.
void ShowReportPreview(TReportDocument* report, QWidget* parent);
// What ShowReportPreview runs the window with (exec when not set); a test may drive it.
extern std::function<void(TfmBaseReportTool* window)> ReportPreviewRunner;
// Shows any prepared document in the modal report window (ReportPreviewRunner drives it).
void ShowDocumentPreview(TPrintDocument* document, QWidget* parent);
// Prints a document through the print dialog; DocumentPrintRunner instead when set.
void PrintReportDocument(TPrintDocument* document, QWidget* parent);
extern std::function<void(TPrintDocument* document)> DocumentPrintRunner;
// Prints a report through the print dialog.
void PrintReport(TReportDocument* report, QWidget* parent);
// What PrintReport does instead of the print dialog when set; a test may drive it.
extern std::function<void(TReportDocument* report)> ReportPrintRunner;

} // namespace harlock
