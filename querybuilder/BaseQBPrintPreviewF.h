#pragma once

// The print preview of a query builder diagram: lays the diagram out over as many printer
// pages as it needs, with margins, header and footer, previews the pages and prints them
// (one print job per print command).

#include "shell/BasePrintPreviewF.h"

#include <QFont>
#include <QList>
#include <QRect>
#include <QSize>

#include <functional>
#include <memory>

class QPainter;
class QPrinter;

namespace harlock {

class TPrintOptions;
class TQBWorkArea;

// What the preview asks of the query control whose diagram it prints.
class TQBDiagramSource {
public:
    virtual ~TQBDiagramSource() = default;
    virtual QFont BoxFont() const = 0;
    // The diagram's size in pixels.
    virtual QSize GetDiagramExtent() = 0;
    // Paints the diagram shifted by (-x, -y) without background; true when some box or
    // line lies in (x, y, w, h).
    virtual bool DrawDiagramPart(QPainter& painter, int x, int y, int w, int h) = 0;
};

// The diagram of a work area.
class TQBWorkAreaDiagram : public TQBDiagramSource {
public:
    explicit TQBWorkAreaDiagram(TQBWorkArea* area) : Area(area) {}
    QFont BoxFont() const override;
    QSize GetDiagramExtent() override;
    bool DrawDiagramPart(QPainter& painter, int x, int y, int w, int h) override;
    TQBWorkArea* Area = nullptr;
};

// A printer's printable area in its pixels, its resolution and the offset of the printable
// area from the paper's edge.
struct TQBPrinterMetrics {
    QSize Resolution;
    QSize Dpi;
    QPoint PhysicalOffset;
};
TQBPrinterMetrics PrinterMetricsOf(const QPrinter& printer);

class TfmBaseQBPrintPreview : public TfmBasePrintPreview {
    Q_OBJECT
public:
    explicit TfmBaseQBPrintPreview(QWidget* parent = nullptr);
    ~TfmBaseQBPrintPreview() override;

    TPrintOptions* Options = nullptr;
    QSize DiagramSize;
    QSize PaperSize;
    QSize PageSize;
    int PagesAcross = 1;
    int PagesDown = 1;
    int LeftEdge = 0;
    int TopEdge = 0;
    int RightEdge = 0;
    int BottomEdge = 0;
    QRect PrinterRect;
    int TextHeight = 0;
    bool PageNotEmpty = false;
    TQBDiagramSource* Query = nullptr;
    // The printer printed on (unset: the shared printer) and where its metrics come from
    // (unset: that printer's page layout).
    QPrinter* Printer = nullptr;
    std::function<TQBPrinterMetrics()> Metrics;
    // Screen pixels per inch (unset: the form's).
    QSize ScreenDpi;
    // The message shown when the options leave no page area (tests answer it).
    std::function<void(const QString& text)> OnError;

    // Lays the pages out, then the base updates its page controls.
    void UpdatePageControls();
    // Lays the pages out; false when margins, header and footer leave no page area.
    bool LayoutPages();

    int GetPageCount() override;
    void GetPageSize(QSize& size) override;
    int GetNextPage(int page) override;
    int GetPrevPage(int page) override;
    void RenderPage(int page) override;
    void DrawPage(int page) { RenderPage(page); }
    void PrintPages(int page) override;
    TPrintOptions* GetPrintOptions() override { return Options; }
    void PreparePreview() override;

    // The pages a print command for the page (0: the chosen set) covers.
    QList<int> PagesToPrint(int page);
    // #PAGE, #PCOUNT, #DATE and #TIME in any letter case.
    QString ExpandMacros(const QString& text, int page);
    // Pages printed by the last print command.
    int PrintedPages() const { return FPrinted; }

private:
    QPrinter& TargetPrinter() const;
    int FPrinted = 0;
    std::unique_ptr<TPrintOptions> FGoodOptions;
};

// Shows the preview of the query's diagram modally.
int ShowQBPrintPreview(TQBDiagramSource* query, TPrintOptions* options);

} // namespace harlock
