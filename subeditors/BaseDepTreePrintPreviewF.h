#pragma once

// The print preview of a dependency diagram: the diagram at its screen size cut into pages
// across and down, each with margins, an optional border and header and footer lines;
// empty pages can be skipped while paging and printing. All pages print as one job.

#include "shell/BasePrintPreviewF.h"
#include "subeditors/DepTreePages.h"

#include <QPointer>

class QPagedPaintDevice;
class QPrinter;

namespace harlock {

class TDepTreeView;

class TfmBaseDepTreePrintPreview : public TfmBasePrintPreview {
    Q_OBJECT
public:
    explicit TfmBaseDepTreePrintPreview(QWidget* parent = nullptr);

    void SetDiagram(TDepTreeView* view, TPrintOptions* options);
    void GetPreviewName(QString& text) const override { text = QStringLiteral("DepTreePrintPreview"); }
    int GetPageCount() override { return FLayout.PageCount(); }
    void GetPageSize(QSize& size) override { size = QSize(FLayout.W, FLayout.H); }
    int GetNextPage(int page) override;
    int GetPrevPage(int page) override;
    void RenderPage(int page) override;
    void PrintPages(int page) override;
    TPrintOptions* GetPrintOptions() override { return FOptions; }
    void PreparePreview() override;

    // Lays the pages out for the printer's page (its resolution, size and unprintable
    // border) and the options.
    void UpdatePageControls();
    const TDepTreePageLayout& PageLayout() const { return FLayout; }
    // Prints the pages the options ask for on the printer (or a PDF writer) as one job;
    // the number of pages printed.
    int PrintTo(QPagedPaintDevice& device, int page);
    // Whether the last rendered page showed any item.
    bool PageHasContent() const { return FHasContent; }
    // The printer the layout and printing use (the shared one when not set).
    QPrinter* Printer = nullptr;

private:
    // Draws page n in screen pixels; true when an item shows on it.
    bool DrawPage(QPainter& painter, int page) const;
    QPrinter& UsedPrinter() const;

    QPointer<TDepTreeView> FView;
    TPrintOptions* FOptions = nullptr;
    TDepTreePageLayout FLayout;
    bool FHasContent = false;
};

// Shows the preview of the diagram modally; the preview's result.
int PrintDependencyTree(TDepTreeView* view, TPrintOptions* options);
// How PrintDependencyTree shows the preview (exec when not set); tests and the gallery.
extern std::function<int(TfmBaseDepTreePrintPreview* preview)> DepTreePreviewRunner;

} // namespace harlock
