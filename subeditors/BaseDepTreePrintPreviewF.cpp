/*
 * Spreads a dependency diagram over printer pages and draws those pages for the preview and for
 * the printer. The page layout is computed from the printer, the print options and the diagram's
 * size, and must be current before anything is drawn, since all drawing reads it. One drawing
 * routine serves both targets: the preview records it into a picture, and printing scales it to
 * the device. It also reports whether a page shows any node, which is how empty pages are skipped.
 */
#include "subeditors/BaseDepTreePrintPreviewF.h"

#include "platform/Clock.h"
#include "shell/dialogs/BasePrintOptionsF.h"
#include "subeditors/DepTreeView.h"
#include "widgets/print/PrintPreview.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>

#include <memory>

namespace harlock {

// When set, it replaces the modal dialog in PrintDependencyTree: it receives the prepared preview
// and its result is returned to the caller.
std::function<int(TfmBaseDepTreePrintPreview* preview)> DepTreePreviewRunner;

namespace {

int TextFlags(uint32_t alignment)
{
    // Right wins over centre if both bits are set; with no bits the text sits at the top left.
    int flags = Qt::TextSingleLine;
    if (alignment & dtRight)
        flags |= Qt::AlignRight;
    else if (alignment & dtCenter)
        flags |= Qt::AlignHCenter;
    else
        flags |= Qt::AlignLeft;
    flags |= (alignment & dtBottom) ? Qt::AlignBottom : Qt::AlignTop;
    return flags;
}

} // namespace

TfmBaseDepTreePrintPreview::TfmBaseDepTreePrintPreview(QWidget* parent) : TfmBasePrintPreview(parent)
{
    setObjectName(QStringLiteral("fmDepTreePrintPreview"));
    setWindowTitle(QStringLiteral("Print Preview"));
    SetZoom(100);
}

// Stores the two pointers and computes nothing, so PreparePreview has to follow. Either may be
// null, and the code below tests for that.
void TfmBaseDepTreePrintPreview::SetDiagram(TDepTreeView* view, TPrintOptions* options)
{
    FView = view;
    FOptions = options;
}

QPrinter& TfmBaseDepTreePrintPreview::UsedPrinter() const
{
    return Printer ? *Printer : SharedPrinter();
}

void TfmBaseDepTreePrintPreview::UpdatePageControls()
{
    QPrinter& printer = UsedPrinter();
    const int resolution = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QRect full = layout.fullRectPixels(resolution);
    // The unprintable border: the paint area of the page at its minimum margins.
    QPageLayout minimum = layout;
    // With the margins at their minimum, the paint area starts where the printer can first print.
    // If that is 50 pixels inside the full page, the offset passed on is 50.
    minimum.setMargins(layout.minimumMargins());
    const QRect paintable = minimum.paintRectPixels(resolution);
    TDepTreePrintInput in;
    in.ScreenDpiX = logicalDpiX();
    in.ScreenDpiY = logicalDpiY();
    in.PrinterDpiX = resolution;
    in.PrinterDpiY = resolution;
    in.PrinterWidth = full.width();
    in.PrinterHeight = full.height();
    in.PhysicalOffsetX = std::max(0, paintable.left() - full.left());
    in.PhysicalOffsetY = std::max(0, paintable.top() - full.top());
    if (FOptions) {
        in.LeftMargin = FOptions->LeftMargin;
        in.RightMargin = FOptions->RightMargin;
        in.TopMargin = FOptions->TopMargin;
        in.BottomMargin = FOptions->BottomMargin;
        // Uses the same non-empty test as DrawPage, so the layout is told of a header or footer
        // exactly when one will be drawn.
        in.Header = !FOptions->HeaderText.isEmpty();
        in.Footer = !FOptions->FooterText.isEmpty();
    }
    if (FView) {
        int width = 0, height = 0;
        FView->GetContentSize(width, height);
        in.Diagram = QSize(width, height);
        in.TextHeight = QFontMetrics(FView->font()).height();
    }
    FLayout = ComputeDepTreePages(in);
}

void TfmBaseDepTreePrintPreview::PreparePreview()
{
    // Rendering reads FLayout, so the layout is refreshed before the base class does its own
    // preparation.
    UpdatePageControls();
    TfmBasePrintPreview::PreparePreview();
}

// Returns true only if a node's rectangle meets the page; connectors, header, footer and frame
// alone leave it empty.
bool TfmBaseDepTreePrintPreview::DrawPage(QPainter& painter, int page) const
{
    const TDepTreePageLayout& p = FLayout;
    painter.save();
    // Width 0 is a cosmetic pen, which stays one device pixel wide even under the scaling in
    // PrintTo.
    painter.setPen(QPen(Qt::black, 0));
    painter.setBrush(Qt::NoBrush);
    if (!FOptions || FOptions->ShowBounds)
        painter.drawRect(QRect(QPoint(p.Left - 1, p.Top - 1), QPoint(p.Left + p.PW + 1, p.Top + p.PH + 1)));
    if (FView)
        painter.setFont(FView->font());
    // Read once, so header and footer of a page cannot show different times.
    const QDateTime now = CurrentDateTime();
    if (FOptions && !FOptions->HeaderText.isEmpty())
        painter.drawText(p.HeaderRect(), TextFlags(FOptions->HeaderAlignment),
                         ReplacePageMacros(FOptions->HeaderText, page, p.PageCount(), now));
    if (FOptions && !FOptions->FooterText.isEmpty())
        painter.drawText(p.FooterRect(), TextFlags(FOptions->FooterAlignment),
                         ReplacePageMacros(FOptions->FooterText, page, p.PageCount(), now));
    bool content = false;
    if (FView && p.PageCount() > 0) {
        // Set after the header and footer are drawn, so that it limits only the diagram; restore()
        // at the end lifts it again.
        painter.setClipRect(p.Printable());
        const QPoint origin = p.Origin(page);
        FView->PaintTo(painter, origin);
        // What the page shows of the diagram, in the diagram's coordinates.
        const QRect shown = p.Printable().translated(origin);
        std::vector<int> nodes, connectors;
        FView->Layout().VisibleItems(shown, nodes, connectors);
        for (int index : nodes)
            if (FView->Layout().Nodes()[size_t(index)].Rect.intersects(shown)) {
                content = true;
                break;
            }
    }
    painter.restore();
    return content;
}

void TfmBaseDepTreePrintPreview::RenderPage(int page)
{
    Metafile() = QPicture();
    {
        // The inner block ends the painter, and with it the recording, before the bounding
        // rectangle is set.
        QPainter painter(&Metafile());
        FHasContent = DrawPage(painter, page);
    }
    // The picture is given the whole page as its bounds instead of just the drawn part, and at
    // least 1 by 1 pixel when the layout is still empty.
    Metafile().setBoundingRect(QRect(0, 0, std::max(1, FLayout.W), std::max(1, FLayout.H)));
}

int TfmBaseDepTreePrintPreview::GetNextPage(int page)
{
    const bool skip = FOptions && FOptions->SkipEmptyPages;
    // The test renders the candidate page for real, so each page tried replaces the picture and
    // FHasContent.
    return NextDepTreePage(page, GetPageCount(), skip, [this](int n) {
        RenderPage(n);
        return FHasContent;
    });
}

int TfmBaseDepTreePrintPreview::GetPrevPage(int page)
{
    const bool skip = FOptions && FOptions->SkipEmptyPages;
    return PreviousDepTreePage(page, skip, [this](int n) {
        RenderPage(n);
        return FHasContent;
    });
}

int TfmBaseDepTreePrintPreview::PrintTo(QPagedPaintDevice& device, int page)
{
    const int count = GetPageCount();
    // Page 0 means the range from the options, or all pages without options. A number outside the
    // range gives an empty list: page 7 of 5 prints nothing and returns 0.
    const QList<int> pages = page != 0 ? (page >= 1 && page <= count ? QList<int>{page} : QList<int>{})
                                       : PagesToPrint(!FOptions || FOptions->AllPages, FOptions ? FOptions->PageFrom : 0,
                                                      FOptions ? FOptions->PageTo : 0, count);
    const bool skip = FOptions && FOptions->SkipEmptyPages;
    std::unique_ptr<QPainter> painter;
    int printed = 0;
    for (int n : pages) {
        // An empty page is found by drawing it aside first.
        if (skip) {
            // Drawn into a throwaway picture because a page already begun on the device cannot be
            // taken back.
            QPicture probe;
            QPainter aside(&probe);
            const bool content = DrawPage(aside, n);
            aside.end();
            if (!content)
                continue;
        }
        // The device is opened at the first page that is really printed, so if all are skipped it
        // is never started, and no blank page comes before the first one.
        if (!painter) {
            painter = std::make_unique<QPainter>();
            if (!painter->begin(&device))
                return 0;
        } else {
            device.newPage();
        }
        // Saving and restoring around each page keeps the scales from multiplying. A layout 800
        // wide on a device 4800 wide is drawn at factor 6.
        painter->save();
        // The page in screen pixels stretched over the device's whole page.
        painter->scale(double(device.width()) / std::max(1, FLayout.W),
                       double(device.height()) / std::max(1, FLayout.H));
        DrawPage(*painter, n);
        painter->restore();
        ++printed;
    }
    if (painter)
        painter->end();
    return printed;
}

void TfmBaseDepTreePrintPreview::PrintPages(int page)
{
    QPrinter& printer = UsedPrinter();
    // PrintTo stretches a page over the device's whole width and height, which must therefore mean
    // the full sheet and not the area inside the margins.
    printer.setFullPage(true);
    if (PrinterHasNoDevice(printer)) {
        ShowPrintFailure(this, PrintFailureText(printer));
        return;
    }
    // Zero pages alone is not reported as a failure, since the range may be empty or every page
    // skipped; the printer must also be in a state other than idle.
    if (PrintTo(printer, page) == 0 && printer.printerState() != QPrinter::Idle)
        ShowPrintFailure(this, PrintFailureText(printer));
}

int PrintDependencyTree(TDepTreeView* view, TPrintOptions* options)
{
    TfmBaseDepTreePrintPreview preview;
    // The diagram and options must be in place before PreparePreview, which computes the layout
    // from them.
    preview.SetDiagram(view, options);
    preview.PreparePreview();
    return DepTreePreviewRunner ? DepTreePreviewRunner(&preview) : preview.exec();
}

} // namespace harlock
