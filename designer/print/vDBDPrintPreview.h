#pragma once
// The print preview of a designer page: the sheets of its print layout, one at a time.

#include "designer/print/vDBDPrintJob.h"
#include "shell/BasePrintPreviewF.h"

#include <memory>

namespace harlock {

class TfPrintPreview : public TfmBasePrintPreview {
    Q_OBJECT
public:
    TfPrintPreview(TvDBDCustomModelPage* page, TvDBDPrintJob* job, QWidget* parent = nullptr);
    ~TfPrintPreview() override;

    int GetPageCount() override;
    void GetPageSize(QSize& size) override;
    int GetNextPage(int page) override;
    int GetPrevPage(int page) override;
    void RenderPage(int page) override;
    void PrintPages(int page) override;
    TPrintOptions* GetPrintOptions() override;
    // Takes edited print options over into the page's, then lays the preview out again.
    void PreparePreview() override;

    TvDBDCustomModelPage* Page;
    TvDBDPrintJob* Job;
    std::unique_ptr<TPrintOptions> EditOptions;
    bool BadPage = false;
    bool LastPageHasContent = false;

private:
    bool FOptionsHandedOut = false;
};

// Shows the preview of the page modally; 2 (cancel) when there is nothing to print.
int ShowPrintPreview(TvDBDCustomModelPage* page);
// What ShowPrintPreview shows the preview with (exec when not set); a test may drive it.
extern std::function<int(TfPrintPreview* preview)> PrintPreviewRunner;

} // namespace harlock
