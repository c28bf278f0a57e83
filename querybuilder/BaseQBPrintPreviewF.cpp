/*
 * Splits a query diagram over a grid of pages, records single pages as pictures for the preview,
 * and prints those pictures scaled up to the printer. LayoutPages computes paper, edges, page area
 * and page counts in screen pixels; rendering and paging read these shared fields, so it has to
 * run first. RenderPage replaces the one current picture and sets PageNotEmpty, by which paging
 * and printing skip empty pages. Printing uses that same picture, so PrintPages renders the shown
 * page again when it ends.
 */
#include "querybuilder/BaseQBPrintPreviewF.h"

#include "platform/Clock.h"
#include "querybuilder/QBFloatPanel.h"
#include "shell/dialogs/BasePrintOptionsF.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/print/PrintPreview.h"

#include <QDateTime>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QScreen>

#include <algorithm>

namespace harlock {

QFont TQBWorkAreaDiagram::BoxFont() const { return Area->BoxFont(); }

QSize TQBWorkAreaDiagram::GetDiagramExtent() { return Area->DiagramExtent(); }

bool TQBWorkAreaDiagram::DrawDiagramPart(QPainter& painter, int x, int y, int w, int h)
{
    return Area->DrawDiagramPart(painter, false, x, y, w, h);
}

TQBPrinterMetrics PrinterMetricsOf(const QPrinter& printer)
{
    const int dpi = printer.resolution();
    const QPageLayout layout = printer.pageLayout();
    const QRect paint = layout.paintRectPixels(dpi);
    const QRect full = layout.fullRectPixels(dpi);
    // The offset is the gap between sheet and printable area: a full area at (0, 0) and a
    // printable one at (100, 100) give (100, 100).
    return {paint.size(), QSize(dpi, dpi), paint.topLeft() - full.topLeft()};
}

TfmBaseQBPrintPreview::TfmBaseQBPrintPreview(QWidget* parent) : TfmBasePrintPreview(parent)
{
    setObjectName(QStringLiteral("fmBaseQBPrintPreview"));
}

// Defined here because deleting FGoodOptions needs the complete TPrintOptions, which the header
// only declares.
TfmBaseQBPrintPreview::~TfmBaseQBPrintPreview() = default;

QPrinter& TfmBaseQBPrintPreview::TargetPrinter() const { return Printer ? *Printer : SharedPrinter(); }

bool TfmBaseQBPrintPreview::LayoutPages()
{
    const TQBPrinterMetrics m = Metrics ? Metrics() : PrinterMetricsOf(TargetPrinter());
    const int sx = ScreenDpi.width() > 0 ? ScreenDpi.width() : logicalDpiX();
    const int sy = ScreenDpi.height() > 0 ? ScreenDpi.height() : logicalDpiY();
    // At least 1, as both values are divisors below.
    const int px = std::max(1, m.Dpi.width());
    const int py = std::max(1, m.Dpi.height());
    PrinterRect = QRect(0, 0, m.Resolution.width(), m.Resolution.height());
    // This is the printable area at screen resolution, not the whole sheet: 4800 printer pixels at
    // 600 dpi become 96 * 4800 / 600 = 768 on a 96 dpi screen.
    PaperSize = QSize(sx * m.Resolution.width() / px, sy * m.Resolution.height() / py);
    DiagramSize = Query ? Query->GetDiagramExtent() : QSize(0, 0);
    const TPrintOptions defaults;
    const TPrintOptions& o = Options ? *Options : defaults;
    // The margin counts as millimetres and never falls below the unprintable border. At 600 dpi a
    // margin of 10 gives 60000 / 254 = 236 pixels; a margin of 3 gives 70, which an offset of 100
    // raises to 100.
    const int left = std::max(px * 10 * o.LeftMargin / 254, m.PhysicalOffset.x());
    const int right = std::max(px * 10 * o.RightMargin / 254, m.PhysicalOffset.x());
    const int top = std::max(py * 10 * o.TopMargin / 254, m.PhysicalOffset.y());
    const int bottom = std::max(py * 10 * o.BottomMargin / 254, m.PhysicalOffset.y());
    // The added 1 makes up for the truncating division: 96 * 236 / 600 = 37, so the edge is 38.
    LeftEdge = sx * left / px + 1;
    RightEdge = sx * right / px + 1;
    TopEdge = sy * top / py + 1;
    BottomEdge = sy * bottom / py + 1;
    const QFont boxFont = Query ? Query->BoxFont() : font();
    // Measured with the same family and point size that RenderPage sets, so header and footer fit
    // their bands.
    TextHeight = QFontMetrics(QFont(boxFont.family(), boxFont.pointSize()), this).height();
    // A header or footer takes its band from the page area: with a text height of 15, a top edge
    // of 38 becomes 55.
    if (!o.HeaderText.isEmpty())
        TopEdge += TextHeight + 2;
    if (!o.FooterText.isEmpty())
        BottomEdge += TextHeight + 2;
    PageSize = QSize(PaperSize.width() - LeftEdge - RightEdge, PaperSize.height() - TopEdge - BottomEdge);
    if (PageSize.width() <= 0 || PageSize.height() <= 0) {
        // No page area: one empty page rather than a count without bound.
        PagesAcross = 1;
        PagesDown = 1;
        return false;
    }
    // Rounds up: a diagram 1500 wide on pages 700 wide needs 2199 / 700 = 3 pages. An empty
    // diagram still gets one.
    PagesAcross = std::max(1, (DiagramSize.width() + PageSize.width() - 1) / PageSize.width());
    PagesDown = std::max(1, (DiagramSize.height() + PageSize.height() - 1) / PageSize.height());
    return true;
}

void TfmBaseQBPrintPreview::PreparePreview()
{
    if (!LayoutPages()) {
        // Margins, header and footer that leave no page area: the last options that fit stay.
        const QString text = QStringLiteral("The margins, header and footer leave no room for the diagram");
        if (OnError)
            OnError(text);
        else
            ErrorMessage(text);
        // The caller's own options object is set back to the last copy that fitted, then laid out
        // again. If none has fitted yet, the single-page layout stays.
        if (Options && FGoodOptions) {
            Options->Assign(FGoodOptions.get());
            LayoutPages();
        }
    } else if (Options) {
        if (!FGoodOptions)
            FGoodOptions = std::make_unique<TPrintOptions>();
        // A separate copy, so later edits to the caller's options do not reach it.
        FGoodOptions->Assign(Options);
    }
    TfmBasePrintPreview::PreparePreview();
}

void TfmBaseQBPrintPreview::UpdatePageControls() { PreparePreview(); }

int TfmBaseQBPrintPreview::GetPageCount() { return PagesAcross * PagesDown; }

void TfmBaseQBPrintPreview::GetPageSize(QSize& size) { size = PaperSize; }

QString TfmBaseQBPrintPreview::ExpandMacros(const QString& text, int page)
{
    QString result = text;
    // Replaced even inside a longer word: on page 2 of 6, "#Page/#PCOUNT" gives "2/6" and "#PAGES"
    // gives "2S".
    result.replace(QStringLiteral("#PAGE"), QString::number(page), Qt::CaseInsensitive);
    result.replace(QStringLiteral("#PCOUNT"), QString::number(GetPageCount()), Qt::CaseInsensitive);
    const QLocale locale;
    if (result.contains(QStringLiteral("#DATE"), Qt::CaseInsensitive))
        result.replace(QStringLiteral("#DATE"), locale.toString(CurrentDate(), QLocale::ShortFormat),
                       Qt::CaseInsensitive);
    if (result.contains(QStringLiteral("#TIME"), Qt::CaseInsensitive))
        result.replace(QStringLiteral("#TIME"), locale.toString(CurrentTime(), QLocale::LongFormat),
                       Qt::CaseInsensitive);
    return result;
}

static int TextFlags(uint32_t format)
{
    // Right wins over centre when both bits are set, and no bit means left and top.
    int flags = (format & dtRight) ? Qt::AlignRight : (format & dtCenter) ? Qt::AlignHCenter : Qt::AlignLeft;
    flags |= (format & dtBottom) ? Qt::AlignBottom : Qt::AlignTop;
    if (format & dtWordBreak)
        flags |= Qt::TextWordWrap;
    return flags;
}

void TfmBaseQBPrintPreview::RenderPage(int page)
{
    const int across = std::max(1, PagesAcross);
    // Pages count from 1, row by row: with three across, page 5 is column 1, row 1, both from 0.
    const int column = (page - 1) % across;
    const int row = (page - 1) / across;
    // Subtracting the edge places the page's first diagram pixel on it: column 1 with width 700
    // and edge 38 gives 662, so diagram x 700 is drawn at 38.
    const int xOffset = column * PageSize.width() - LeftEdge;
    const int yOffset = row * PageSize.height() - TopEdge;
    Metafile() = QPicture();
    QPainter p(&Metafile());
    p.setPen(QPen(Qt::black, 0));
    p.setBrush(Qt::NoBrush);
    const TPrintOptions defaults;
    const TPrintOptions& o = Options ? *Options : defaults;
    if (o.ShowBounds)
        p.drawRect(QRect(QPoint(LeftEdge - 1, TopEdge - 1),
                         QPoint(LeftEdge + PageSize.width(), TopEdge + PageSize.height())));
    const QFont boxFont = Query ? Query->BoxFont() : font();
    p.setFont(QFont(boxFont.family(), boxFont.pointSize()));
    if (!o.HeaderText.isEmpty())
        p.drawText(QRect(QPoint(LeftEdge, TopEdge - TextHeight - 2), QPoint(PaperSize.width() - RightEdge, TopEdge - 2)),
                   TextFlags(o.HeaderAlignment), ExpandMacros(o.HeaderText, page));
    if (!o.FooterText.isEmpty())
        p.drawText(QRect(QPoint(LeftEdge, PaperSize.height() - BottomEdge + 2),
                         QPoint(PaperSize.width() - RightEdge, PaperSize.height() - BottomEdge + 2 + TextHeight)),
                   TextFlags(o.FooterAlignment), ExpandMacros(o.FooterText, page));
    // Set after header, footer and bounds, which lie outside the page area and would be cut off.
    p.setClipRect(QRect(LeftEdge, TopEdge, PageSize.width(), PageSize.height()));
    // Only the diagram counts; a page with just a header or footer is empty.
    PageNotEmpty = Query && Query->DrawDiagramPart(p, xOffset, yOffset, PageSize.width(), PageSize.height());
    p.end();
    // Without this the picture would be only as large as what was drawn on it.
    Metafile().setBoundingRect(QRect(QPoint(0, 0), PaperSize));
}

int TfmBaseQBPrintPreview::GetNextPage(int page)
{
    const int count = GetPageCount();
    if (page >= count)
        return page;
    const bool skip = Options && Options->SkipEmptyPages;
    int next = page + 1;
    RenderPage(next);
    while (next < count && skip && !PageNotEmpty)
        RenderPage(++next);
    // When the search ends on an empty page, the starting page is kept and rendered again. With
    // pages 3 and 4 of 4 empty, going on from 2 renders 3, 4 and then 2.
    const int result = !skip || PageNotEmpty ? next : page;
    if (result != next)
        RenderPage(result);
    return result;
}

int TfmBaseQBPrintPreview::GetPrevPage(int page)
{
    if (page <= 1)
        return page;
    const bool skip = Options && Options->SkipEmptyPages;
    int prev = page - 1;
    RenderPage(prev);
    while (prev > 1 && skip && !PageNotEmpty)
        RenderPage(--prev);
    // The mirror of GetNextPage: with pages 1 and 2 empty, going back from 3 ends on 3 again.
    const int result = !skip || PageNotEmpty ? prev : page;
    if (result != prev)
        RenderPage(result);
    return result;
}

QList<int> TfmBaseQBPrintPreview::PagesToPrint(int page)
{
    QList<int> candidates;
    const int count = GetPageCount();
    if (page >= 1) {
        candidates.append(page);
    } else if (!Options || Options->AllPages) {
        for (int i = 1; i <= count; ++i)
            candidates.append(i);
    } else {
        // The range is cut to existing pages: 0 to 99 of 6 pages gives 1 to 6, and a start past
        // the end gives none.
        for (int i = std::max(1, Options->PageFrom); i <= std::min(count, Options->PageTo); ++i)
            candidates.append(i);
    }
    const bool skip = Options && Options->SkipEmptyPages;
    QList<int> pages;
    for (int n : candidates) {
        // Rendering is what sets PageNotEmpty, so this leaves the last candidate in the shared
        // picture.
        RenderPage(n);
        if (!skip || PageNotEmpty)
            pages.append(n);
    }
    return pages;
}

void TfmBaseQBPrintPreview::PrintPages(int page)
{
    const int shown = PageNumber();
    const QList<int> pages = PagesToPrint(page);
    FPrinted = 0;
    if (!pages.isEmpty()) {
        QPrinter& printer = TargetPrinter();
        QPainter painter;
        QString failure;
        if (!BeginPrinting(painter, printer, &failure)) {
            ShowPrintFailure(this, failure);
        } else {
            for (int n : pages) {
                RenderPage(n);
                // The painter already begins on a first page, so a new one is needed only between
                // pages.
                if (FPrinted > 0)
                    printer.newPage();
                // Saved and restored around each page, or the scale factors would multiply from
                // page to page. A 768 wide picture on 4800 printer pixels is scaled by 6.25.
                painter.save();
                if (!PaperSize.isEmpty())
                    painter.scale(double(PrinterRect.width()) / PaperSize.width(),
                                  double(PrinterRect.height()) / PaperSize.height());
                painter.drawPicture(0, 0, Metafile());
                painter.restore();
                ++FPrinted;
            }
            painter.end();
        }
    }
    RenderPage(shown);
    pbPage->update();
}

int ShowQBPrintPreview(TQBDiagramSource* query, TPrintOptions* options)
{
    // Query and options are borrowed for the modal call, and the options can be changed by it.
    TfmBaseQBPrintPreview preview;
    preview.Query = query;
    preview.Options = options;
    preview.UpdatePageControls();
    return preview.exec();
}

} // namespace harlock
