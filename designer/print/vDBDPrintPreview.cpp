/*
 * Shows the sheets of a prepared print job one by one and prints them from the preview. RenderPage
 * draws a sheet into the metafile and notes whether it held objects, which paging uses to step
 * over empty sheets. Edited options live in a copy that PreparePreview moves to the page before
 * laying the job out again.
 */
#include "designer/print/vDBDPrintPreview.h"

#include "shell/dialogs/dnDialogs.h"
#include "widgets/print/PrintPreview.h"

#include <QPainter>

namespace harlock {

std::function<int(TfPrintPreview* preview)> PrintPreviewRunner;

// Page and job are borrowed and must outlive the preview.
TfPrintPreview::TfPrintPreview(TvDBDCustomModelPage* page, TvDBDPrintJob* job, QWidget* parent)
    : TfmBasePrintPreview(parent), Page(page), Job(job),
      EditOptions(std::make_unique<TPrintOptions>())
{
    setObjectName(QStringLiteral("fPrintPreview"));
}

TfPrintPreview::~TfPrintPreview() = default;

int TfPrintPreview::GetPageCount()
{
    return Job->Columns * Job->Rows;
}

void TfPrintPreview::GetPageSize(QSize& size)
{
    size = Job->PrinterToScreenSize(QSize(Job->PaperWidth, Job->PaperHeight));
}

// Sheets count from 1: sheet 5 of a grid with 3 columns is column 1, row 1, counted from 0. A
// number outside the grid draws a notice instead.
void TfPrintPreview::RenderPage(int page)
{
    const int count = Job->Columns * Job->Rows;
    BadPage = Job->Columns == 0 || Job->Rows == 0 || page < 1 || page > count;
    QSize size;
    GetPageSize(size);
    Metafile() = QPicture();
    if (BadPage) {
        {
            QPainter canvas(&Metafile());
            const QRect r(QPoint(0, 0), size);
            canvas.fillRect(r, pbPage ? pbPage->palette().window() : QBrush(Qt::white));
            QFont font(QStringLiteral("Arial"));
            font.setPixelSize(vDBDRound(16 * 96.0 / 72.0));
            canvas.setFont(font);
            canvas.setPen(Qt::black);
            canvas.drawText(r, Qt::AlignCenter, QStringLiteral("#%1 is bad page number").arg(page));
            canvas.setBrush(Qt::NoBrush);
            canvas.drawRect(r.adjusted(0, 0, -1, -1));
        }
        Metafile().setBoundingRect(QRect(QPoint(0, 0), size));
        LastPageHasContent = false;
        return;
    }
    LastPageHasContent =
        Job->RenderPreviewPage((page - 1) % Job->Columns, (page - 1) / Job->Columns, Metafile());
}

// Finds empty sheets by rendering them, so the sheet returned is rendered once more at the end. If
// only empty sheets follow, the current one stays.
int TfPrintPreview::GetNextPage(int page)
{
    const int count = GetPageCount();
    if (page >= count)
        return page;
    int i = page + 1;
    RenderPage(i);
    while (i < count && Job->Options.SkipEmptyPages && !LastPageHasContent)
        RenderPage(++i);
    const int result = !Job->Options.SkipEmptyPages || LastPageHasContent ? i : page;
    RenderPage(result);
    return result;
}

// The mirror of GetNextPage, down to sheet 1.
int TfPrintPreview::GetPrevPage(int page)
{
    if (page <= 1)
        return page;
    int i = page - 1;
    RenderPage(i);
    while (i > 1 && Job->Options.SkipEmptyPages && !LastPageHasContent)
        RenderPage(--i);
    const int result = !Job->Options.SkipEmptyPages || LastPageHasContent ? i : page;
    RenderPage(result);
    return result;
}

// Page 0 stands for the range in the page's options, any other number for that one sheet.
void TfPrintPreview::PrintPages(int page)
{
    int32_t from = page, to = page;
    if (page == 0) {
        const TPrintOptions* options = Page->PrintOptions();
        if (options->AllPages) {
            from = 1;
            to = INT32_MAX;
        } else {
            // PageTo 0 sets no upper limit, as in the layout.
            from = options->PageFrom;
            to = options->PageTo == 0 ? INT32_MAX : options->PageTo;
        }
    }
    Job->BeginDocument = true;
    Job->EndDocument = true;
    if (!Job->WaitParent)
        Job->WaitParent = this;
    try {
        Job->PrintPages(from, to);
    } catch (const std::exception& error) {
        ShowPrintFailure(this, QString::fromUtf8(error.what()));
    }
    // Printing moved the job's page number; drawing the shown sheet sets it again.
    RenderPage(PageNumber());
}

TPrintOptions* TfPrintPreview::GetPrintOptions()
{
    // The caller edits this copy; the flag makes PreparePreview take it over once.
    EditOptions->Assign(Page->PrintOptions());
    FOptionsHandedOut = true;
    return EditOptions.get();
}

void TfPrintPreview::PreparePreview()
{
    if (FOptionsHandedOut) {
        Page->SetPrintOptions(EditOptions.get());
        FOptionsHandedOut = false;
    }
    Job->Prepare(Page->PrintOptions(), false);
    TfmBasePrintPreview::PreparePreview();
}

int ShowPrintPreview(TvDBDCustomModelPage* page)
{
    TvDBDPrintJob job(page, true, true);
    if (!job.Prepare(page->PrintOptions(), false) || job.Columns == 0) {
        ShowMessageText(QStringLiteral("There are no objects to print!"));
        return mrCancel;
    }
    // Declared after the job, so it is destroyed before the job it points to.
    TfPrintPreview preview(page, &job);
    preview.PreparePreview();
    return PrintPreviewRunner ? PrintPreviewRunner(&preview) : preview.exec();
}

} // namespace harlock
