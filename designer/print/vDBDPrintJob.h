#pragma once
// Printing a designer page: the page's drawing cut into a grid of printer sheets, scaled or
// fitted to a number of sheets, with margins, header, footer and borders.

#include "designer/core/vDBDClasses.h"
#include "shell/dialogs/WaitingFm.h"

#include <QDateTime>
#include <QPicture>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QStringList>

#include <functional>

class QPainter;
class QPrinter;
class QWidget;

namespace harlock {

// The title of every print document of the designer.
QString vDBDPrintTitle();
// The macros of headers and footers, in the order they are replaced.
const QStringList& vDBDPrintMacros();

class TvDBDPrintJob {
public:
    // Printer nullptr: the shared printer.
    TvDBDPrintJob(TvDBDCustomModelPage* page, bool beginDocument, bool endDocument,
                  QPrinter* printer = nullptr);
    ~TvDBDPrintJob();

    // Lays the page out for the printer; false when there is nothing to print.
    bool Prepare(const TPrintOptions* options, bool tolerant);
    // Prints the grid's sheets numbered FromPage..ToPage. False when cancelled.
    bool PrintPages(int32_t fromPage, int32_t toPage);
    // Draws sheet (Column, Row) as printed, in screen pixels; true when it holds objects.
    bool RenderPreviewPage(int32_t column, int32_t row, QPicture& metafile);
    // The header or footer with its macros replaced (case-sensitive).
    void ExpandMacros(const QString& text, QString& result) const;
    QRect PrinterToScreenRect(const QRect& r) const;
    QRect ScreenToPrinterRect(const QRect& r) const;
    QSize PrinterToScreenSize(const QSize& s) const;
    QPrinter& Printer() const;

    TvDBDCustomModelPage* Page;
    TPrintOptions Options;
    int32_t Rows = 0;
    int32_t Columns = 0;
    int32_t ContentWidthPx = 0;
    int32_t ContentHeightPx = 0;
    int32_t PaperWidth = 0;
    int32_t PaperHeight = 0;
    int32_t DrawWidth = 0;
    int32_t DrawHeight = 0;
    int32_t StepX = 0; // logical units
    int32_t StepY = 0;
    TvDBDObjectList PrintList;
    int32_t ScalePercent = 100;
    double PixelsPerMMX = 0;
    double PixelsPerMMY = 0;
    int32_t MarginLeft = 0;
    int32_t MarginTop = 0;
    int32_t MarginRight = 0;
    int32_t MarginBottom = 0;
    QRect DrawRect;
    QRect HeaderRect;
    QRect FooterRect;
    double RatioX = 1;
    double RatioY = 1;
    TvDBDRect ContentRectL;
    int32_t FromPage = 1;
    int32_t ToPage = INT32_MAX;
    int32_t PageCount = 0;
    int32_t PageNumber = 0;
    bool BeginDocument;
    bool EndDocument;

    // The date and time the macros show (unset: now).
    std::function<QDateTime()> Clock;
    // Where the "n / m" wait with Cancel shows while sheets print (unset: no wait shown).
    QWidget* WaitParent = nullptr;
    // Called after each printed sheet with its count and the sheets to print.
    std::function<void(int32_t printed, int32_t total)> OnSheetPrinted;
    TWaitingFrame* WaitingFrame() const { return FWaiting; }
    // Stops the printing after the sheet being printed (what Cancel of the wait does).
    void Cancel() { FCancelRequested = true; }

private:
    void DrawHeaderFooter(QPainter& canvas, const QRect& header, const QRect& footer,
                          double fontScale) const;
    int32_t SheetsInRange() const;

    QPrinter* FPrinter;
    QPointer<TWaitingFrame> FWaiting; // a child of WaitParent, which may go first
    bool FCancelRequested = false;
};

// Prints a page with the options (nullptr: the page's own).
void vDBDPrintPage(TvDBDCustomModelPage* page, const TPrintOptions* options,
                   QPrinter* printer = nullptr);
// Prints every page of the model, each with its own options, into one document.
void vDBDPrintAllPages(TvDBDCustomModel* model, QPrinter* printer = nullptr);
// Installs the page-bounds layout of the page options (the grid the canvas draws).
void vDBDInstallPrintLayout();

} // namespace harlock
