/*
 * Cuts a page's drawing into a grid of sheets and paints them on a printer or into a preview
 * picture. Prepare must come first: it fills the print list, the content rectangle, the steps and
 * the sheet areas that PrintPages and RenderPreviewPage read. Content and steps are in logical
 * units, paper and sheet areas in printer pixels, and RatioX and RatioY lead from there to the
 * screen. The open document is shared by the jobs, whose BeginDocument and EndDocument flags
 * decide who starts and ends it, so several pages can print as one document.
 */
#include "designer/print/vDBDPrintJob.h"

#include "designer/core/vDBDConnector.h"
#include "platform/DeferredDeleteHold.h"
#include "platform/Clock.h"
#include "shell/dialogs/WaitingFm.h"
#include "widgets/print/PrintPreview.h"

#include <QCoreApplication>
#include <QFile>
#include <QFontMetrics>
#include <QLabel>
#include <QLocale>
#include <QPageLayout>
#include <QPaintDevice>
#include <QPainter>
#include <QPrinter>

#include <algorithm>
#include <climits>
#include <cmath>
#include <memory>

namespace harlock {

namespace {

// Header and footer text is measured and previewed at this resolution; it also stands in for a
// missing screen resolution in a tolerant layout.
constexpr int32_t ScreenDpi = 96;
// In points, of which 72 make an inch.
constexpr int32_t PrintFontSize = 8;
// In percent. The scale is a divisor in Prepare, so it must not reach 0.
constexpr int32_t MinScale = 1;
// A side so long that the measuring rectangle does not limit the text.
constexpr int32_t CalcExtent = 1 << 24;

// The one print document open across the jobs of a multi-page print.
struct TDiagramPrintDocument {
    QPrinter* Printer = nullptr;
    // Stays active from the first job to CloseDocument, so later jobs draw on with it.
    QPainter Painter;
    bool AnySheet = false; // a sheet was drawn: the next one starts a new printer page
};
// Hands out the holder itself, so that callers can fill or empty it; null means that no document
// is open.
std::unique_ptr<TDiagramPrintDocument>& OpenDocument()
{
    static std::unique_ptr<TDiagramPrintDocument> document;
    return document;
}

// Ends the painting, which completes the document, and forgets it. With no document open it does
// nothing, so error paths may call it freely.
void CloseDocument()
{
    auto& doc = OpenDocument();
    if (doc && doc->Painter.isActive())
        doc->Painter.end();
    doc.reset();
}

// The print font at a device of the given resolution.
QFont PrintFont(double dpi)
{
    QFont font(QStringLiteral("Verdana"));
    // Points to pixels: 8 points are about 10.7 pixels at 96 dpi and 66.7 at 600 dpi. Qt takes
    // only pixel sizes above 0, hence the lower limit.
    font.setPixelSize(std::max(1, vDBDRound(PrintFontSize * dpi / 72.0)));
    return font;
}

// The height in screen pixels, which Prepare turns into printer pixels. The text is measured with
// its macros not yet replaced; an empty text takes no room on the sheet.
int32_t TextHeight(const QString& text, uint32_t format)
{
    if (text.isEmpty())
        return 0;
    const QFontMetrics metrics(PrintFont(ScreenDpi), vDBDMeasureDevice());
    return metrics
        .boundingRect(QRect(0, 0, CalcExtent, CalcExtent), vDBDTextAlignment(format), text)
        .height();
}

// The top-level object of the page that holds obj.
TvDBDFloatObject* TopLevelOf(TvDBDFloatObject* obj)
{
    while (obj && obj->Parent())
        obj = obj->Parent();
    return obj;
}

// Scales the picture to fill the target, each direction by its own factor: bounds 400 wide in a
// target 800 wide give 2. Only the size of the bounds counts, as the picture is drawn from its own
// origin.
void StretchInto(QPainter& canvas, const QPicture& picture, const QRect& target)
{
    const QRect bounds = picture.boundingRect();
    // Empty bounds would make the factors below divide by zero.
    if (bounds.isEmpty() || target.isEmpty())
        return;
    canvas.save();
    canvas.translate(target.topLeft());
    canvas.scale(double(target.width()) / bounds.width(),
                 double(target.height()) / bounds.height());
    // Set after the scaling, so it is in the picture's units. It keeps objects that cross the
    // sheet's edge out of the margins.
    canvas.setClipRect(QRect(QPoint(0, 0), bounds.size()));
    canvas.drawPicture(0, 0, picture);
    canvas.restore();
}

void Frame(QPainter& canvas, const QRect& r)
{
    canvas.save();
    QPen pen(Qt::black);
    // Width 0 is a cosmetic pen: one device pixel at every scale.
    pen.setWidth(0);
    canvas.setPen(pen);
    canvas.setBrush(Qt::NoBrush);
    // Qt draws the right and bottom lines one pixel outside the given rectangle; the adjustment
    // keeps them inside.
    canvas.drawRect(r.adjusted(0, 0, -1, -1));
    canvas.restore();
}

} // namespace

QString vDBDPrintTitle()
{
    return QStringLiteral("Visual Database Diagram");
}

// ExpandMacros pairs these with its values by index, so a macro added here needs its value at the
// same position there.
const QStringList& vDBDPrintMacros()
{
    static const QStringList macros{QStringLiteral("#PAGE"), QStringLiteral("#PCOUNT"),
                                    QStringLiteral("#DATE"), QStringLiteral("#TIME")};
    return macros;
}

// The page and the printer are borrowed and must outlive the job.
TvDBDPrintJob::TvDBDPrintJob(TvDBDCustomModelPage* page, bool beginDocument, bool endDocument,
                             QPrinter* printer)
    : Page(page), PrintList(64), BeginDocument(beginDocument), EndDocument(endDocument),
      FPrinter(printer)
{
}

TvDBDPrintJob::~TvDBDPrintJob()
{
    // The wait may have gone with its parent already; the pointer is then null and nothing is
    // deleted.
    delete FWaiting.data();
}

QPrinter& TvDBDPrintJob::Printer() const
{
    return FPrinter ? *FPrinter : SharedPrinter();
}

// Null options keep those the job already has. A tolerant layout takes 96 dpi when the measuring
// device reports none, otherwise 1 is the least.
bool TvDBDPrintJob::Prepare(const TPrintOptions* options, bool tolerant)
{
    if (options)
        Options.Assign(const_cast<TPrintOptions*>(options));
    QPrinter& printer = Printer();
    const int dpi = std::max(1, printer.resolution());
    const QPageLayout layout = printer.pageLayout();
    const QRect paint = layout.paintRectPixels(dpi);
    // The border the printer can't reach at the left and top; no margin below gets smaller than
    // it.
    const QPoint offset = paint.topLeft() - layout.fullRectPixels(dpi).topLeft();
    PaperWidth = paint.width();
    PaperHeight = paint.height();
    // An inch is 25.4 mm: 300 dpi give about 11.8 pixels per mm.
    PixelsPerMMX = dpi / 25.4;
    PixelsPerMMY = dpi / 25.4;
    int32_t dx = vDBDMeasureDevice()->logicalDpiX(), dy = vDBDMeasureDevice()->logicalDpiY();
    if (tolerant && dx < 1)
        dx = ScreenDpi;
    if (tolerant && dy < 1)
        dy = ScreenDpi;
    dx = std::max(1, dx);
    dy = std::max(1, dy);
    // Printer pixels per screen pixel, such as 6.25 for 600 dpi against 96.
    RatioX = double(dpi) / dx;
    RatioY = double(dpi) / dy;

    MarginLeft = std::max(vDBDRound(Options.LeftMargin * PixelsPerMMX), offset.x());
    MarginRight = std::max(vDBDRound(Options.RightMargin * PixelsPerMMX), offset.x());
    MarginTop = std::max(vDBDRound(Options.TopMargin * PixelsPerMMY), offset.y());
    MarginBottom = std::max(vDBDRound(Options.BottomMargin * PixelsPerMMY), offset.y());

    // What to print.
    const bool selectionOnly = Options.SelectionOnly && Page->SelectedCount() > 0;
    // SelectionOnly counts only when something is selected; otherwise the whole page prints.
    PrintList.Clear();
    for (TvDBDFloatObject* obj : Page->ObjectList())
        if (!selectionOnly || obj->Selected())
            PrintList.Add(obj);
    // A selected object inside another, such as a row in a box, prints as the top-level object
    // that holds it.
    for (TvDBDFloatObject* obj : Page->SelectionList())
        if (!PrintList.Contains(obj))
            if (TvDBDFloatObject* top = TopLevelOf(obj); top && !PrintList.Contains(top))
                PrintList.Add(top);
    // A connector goes with its ends: an end counts by the top-level object that holds it.
    const auto endPrinted = [this](TvDBDFloatObject* end) {
        // A missing end doesn't keep a connector from printing.
        return !end || PrintList.Contains(TopLevelOf(end));
    };
    // Connectors join unselected when their ends print. One without any end prints only if it was
    // taken above.
    for (TvDBDFloatObject* obj : Page->ObjectList())
        if (auto* c = qobject_cast<TvDBDConnector*>(obj); c && !PrintList.Contains(c))
            if ((c->Source() || c->Dest()) && endPrinted(c->Source()) && endPrinted(c->Dest()))
                PrintList.Add(c);
    // Collected first and removed afterwards, as removing would disturb the walk over the same
    // list.
    std::vector<TvDBDFloatObject*> dropped;
    for (TvDBDFloatObject* obj : PrintList)
        if (auto* c = qobject_cast<TvDBDConnector*>(obj))
            if (!endPrinted(c->Source()) || !endPrinted(c->Dest()))
                dropped.push_back(c);
    for (TvDBDFloatObject* c : dropped)
        PrintList.Remove(c);

    // Starts inside out, so the first object sets all four sides. If none has an extent, Top stays
    // above Bottom, which the test below detects.
    TvDBDRect content{INT_MAX, INT_MAX, -INT_MAX, -INT_MAX};
    for (TvDBDFloatObject* obj : PrintList) {
        const TvDBDRect r = obj->GetObjRect();
        if (r.Left > r.Right || r.Top > r.Bottom)
            continue; // no extent (a line without points)
        content = {std::min(content.Left, r.Left), std::min(content.Top, r.Top),
                   std::max(content.Right, r.Right), std::max(content.Bottom, r.Bottom)};
    }
    if (content.Top > content.Bottom) {
        Rows = Columns = PageCount = 0;
        return false;
    }
    // The whole page is cut from its origin, a selection from its own top left corner: a selection
    // from 300 to 500 is 200 wide, not 500.
    if (!selectionOnly) {
        content.Left = 0;
        content.Top = 0;
    }
    ContentRectL = content;

    // INT32_MAX leaves the range open; the grid itself ends it.
    if (Options.AllPages) {
        FromPage = 1;
        ToPage = INT32_MAX;
    } else {
        FromPage = Options.PageFrom;
        ToPage = Options.PageTo == 0 ? INT32_MAX : Options.PageTo;
    }
    // Multiplied in 64 bits, since resolution times width can exceed 32. A width of 1000 units at
    // 96 dpi is 6250 pixels at 600 dpi.
    ContentWidthPx = int32_t(int64_t(dpi) * ContentRectL.Width() / dx);
    ContentHeightPx = int32_t(int64_t(dpi) * ContentRectL.Height() / dy);

    const int32_t header =
        vDBDRound(TextHeight(Options.HeaderText, Options.HeaderAlignment) * RatioY);
    const int32_t footer =
        vDBDRound(TextHeight(Options.FooterText, Options.FooterAlignment) * RatioY);
    // A QRect made of two points includes both, hence the -1. Without header text the rectangle
    // has no height and the drawing starts right at the top margin.
    HeaderRect = QRect(QPoint(MarginLeft, MarginTop),
                       QPoint(PaperWidth - MarginRight - 1, MarginTop + header - 1));
    FooterRect = QRect(QPoint(MarginLeft, PaperHeight - MarginBottom - footer),
                       QPoint(PaperWidth - MarginRight - 1, PaperHeight - MarginBottom - 1));
    DrawRect = QRect(QPoint(MarginLeft, HeaderRect.top() + header),
                     QPoint(HeaderRect.right(), FooterRect.top() - 1));
    // At least 1 even when margins and texts leave no room.
    DrawWidth = std::max(1, DrawRect.width());
    DrawHeight = std::max(1, DrawRect.height());

    int32_t scale = Options.Zoom;
    // The scale at which the content fills the wanted sheets: 2 sheets of 1000 pixels for 3990 +
    // 10 pixels give 50 percent. The smaller of both directions lets both fit.
    if (Options.Arrange) {
        const int32_t sx = vDBDRound(double(Options.PagesHorizontally) * DrawWidth * 100.0 /
                                     (ContentWidthPx + 10));
        const int32_t sy = vDBDRound(double(Options.PagesVertically) * DrawHeight * 100.0 /
                                     (ContentHeightPx + 10));
        scale = std::min(sx, sy);
    }
    scale = std::max(MinScale, scale);
    // The estimate can still need a sheet too many, as steps are rounded down and sheets up. Each
    // round lowers the scale by one percent until the grid fits; without Arrange there is one
    // round.
    for (;;) {
        ScalePercent = scale;
        // Logical units a sheet covers: 3000 pixels at 600 dpi hold 480 units of 96 dpi at 100
        // percent and 960 at 50. A step of 0 would keep the loops of PrintPages from ending.
        StepX =
            std::max<int32_t>(1, int32_t(int64_t(dx) * DrawWidth * 100 / (int64_t(dpi) * scale)));
        StepY =
            std::max<int32_t>(1, int32_t(int64_t(dy) * DrawHeight * 100 / (int64_t(dpi) * scale)));
        // Rounded up: a width of 1000 with a step of 960 takes 2 columns.
        Columns = std::max(1, (ContentRectL.Width() + StepX - 1) / StepX);
        Rows = std::max(1, (ContentRectL.Height() + StepY - 1) / StepY);
        if (!Options.Arrange)
            break;
        if (Options.PagesHorizontally >= Columns && Options.PagesVertically >= Rows)
            break;
        // At the least scale the layout is taken as it is.
        if (scale <= MinScale)
            break;
        --scale;
    }
    PageCount = Rows * Columns;
    return true;
}

// PageNumber must be set before: on sheet 3 of 6, "#PAGE / #PCOUNT" becomes "3 / 6".
void TvDBDPrintJob::ExpandMacros(const QString& text, QString& result) const
{
    result = text;
    // Read once, so that date and time belong to the same moment, even around midnight.
    const QDateTime now = Clock ? Clock() : CurrentDateTime();
    const QLocale locale;
    const QString values[] = {QString::number(PageNumber), QString::number(PageCount),
                              locale.toString(now.date(), QLocale::ShortFormat),
                              locale.toString(now.time(), QLocale::LongFormat)};
    const QStringList& macros = vDBDPrintMacros();
    for (int i = 0; i < macros.size(); ++i)
        result.replace(macros[i], values[i], Qt::CaseSensitive);
}

// Corner and size are rounded separately; at a ratio of 6.25, a left edge of 625 becomes 100.
QRect TvDBDPrintJob::PrinterToScreenRect(const QRect& r) const
{
    return QRect(QPoint(vDBDRound(r.left() / RatioX), vDBDRound(r.top() / RatioY)),
                 QSize(vDBDRound(r.width() / RatioX), vDBDRound(r.height() / RatioY)));
}

QRect TvDBDPrintJob::ScreenToPrinterRect(const QRect& r) const
{
    return QRect(QPoint(vDBDRound(r.left() * RatioX), vDBDRound(r.top() * RatioY)),
                 QSize(vDBDRound(r.width() * RatioX), vDBDRound(r.height() * RatioY)));
}

QSize TvDBDPrintJob::PrinterToScreenSize(const QSize& s) const
{
    return QSize(vDBDRound(s.width() / RatioX), vDBDRound(s.height() / RatioY));
}

// The rectangles must be in the canvas's pixels and dpi must match them: the printer's resolution
// in print, ScreenDpi in the preview.
void TvDBDPrintJob::DrawHeaderFooter(QPainter& canvas, const QRect& header, const QRect& footer,
                                     double dpi) const
{
    canvas.save();
    canvas.setFont(PrintFont(dpi));
    canvas.setPen(Qt::black);
    canvas.setBackgroundMode(Qt::TransparentMode);
    QString text;
    if (!Options.HeaderText.isEmpty()) {
        ExpandMacros(Options.HeaderText, text);
        canvas.drawText(header, vDBDTextAlignment(Options.HeaderAlignment), text);
    }
    if (!Options.FooterText.isEmpty()) {
        ExpandMacros(Options.FooterText, text);
        canvas.drawText(footer, vDBDTextAlignment(Options.FooterAlignment), text);
    }
    canvas.restore();
}

// The job's range cut to the grid: 3 to open on 5 sheets gives 3, a start at 7 gives 0. Sheets
// skipped as empty are counted too.
int32_t TvDBDPrintJob::SheetsInRange() const
{
    const int64_t from = std::max(1, FromPage), to = std::min<int64_t>(ToPage, PageCount);
    return to < from ? 0 : int32_t(to - from + 1);
}

// Walks the grid row by row, left to right. Throws when the printer can't start; after a cancel
// the whole document is given up.
bool TvDBDPrintJob::PrintPages(int32_t fromPage, int32_t toPage)
{
    // The sheets serve events: a window closed meanwhile is deleted after them.
    const TDeferredDeleteHold hold;
    QPrinter& printer = Printer();
    auto& doc = OpenDocument();
    // A job told to continue still opens a document if there is none; one told to begin first
    // closes what was left open.
    if (BeginDocument || !doc) {
        CloseDocument();
        printer.setDocName(vDBDPrintTitle());
        doc = std::make_unique<TDiagramPrintDocument>();
        doc->Printer = &printer;
        QString failure;
        if (!BeginPrinting(doc->Painter, printer, &failure)) {
            // Otherwise the next job would take the holder with its idle painter for an open
            // document.
            doc.reset();
            throw EvDBDPrinterError(failure);
        }
    }
    QPainter& canvas = doc->Painter;
    bool cancelled = false;
    // A Cancel from before this call doesn't count.
    FCancelRequested = false;
    const int32_t total = SheetsInRange();
    int32_t printed = 0;
    const std::vector<TvDBDFloatObject*>& list = PrintList.Items();
    try {
        PageNumber = 1;
        for (int32_t y = ContentRectL.Top; y < ContentRectL.Bottom && !cancelled; y += StepY)
            for (int32_t x = ContentRectL.Left; x < ContentRectL.Right && !cancelled; x += StepX) {
                // Sheets outside the range still advance PageNumber, so a number is always a place
                // in the grid.
                if (PageNumber >= fromPage && PageNumber <= toPage) {
                    QPicture picture;
                    // The count of drawn objects tells an empty sheet, which SkipEmptyPages leaves
                    // out.
                    const int drawn = Page->DrawToMetafile(picture, 100, &list,
                                                           TvDBDRect(x, y, x + StepX, y + StepY));
                    if (drawn > 0 || !Options.SkipEmptyPages) {
                        // Before each sheet but the document's first, also across jobs, so that no
                        // blank page leads or trails.
                        if (doc->AnySheet)
                            printer.newPage();
                        StretchInto(canvas, picture, DrawRect);
                        DrawHeaderFooter(canvas, HeaderRect, FooterRect, printer.resolution());
                        if (Options.ShowBounds)
                            Frame(canvas, DrawRect);
                        doc->AnySheet = true;
                    }
                    ++printed;
                    if (OnSheetPrinted)
                        OnSheetPrinted(printed, total);
                    if (WaitParent) {
                        const QString text = QStringLiteral("%1 / %2").arg(printed).arg(total);
                        // Made at the first sheet and reused; made again if its parent took it
                        // along.
                        if (!FWaiting) {
                            FWaiting = new TWaitingFrame(WaitParent);
                            FWaiting->SetCancelVisible(true);
                            FWaiting->OnCancel = [this](TWaitingFrame*) {
                                FCancelRequested = true;
                            };
                            FWaiting->ShowWaiting(text);
                        } else {
                            FWaiting->MessageLabel()->setText(text);
                        }
                        // Lets the wait repaint and a click on Cancel arrive.
                        QCoreApplication::processEvents();
                    }
                    // Read after the callback and the events, as both can cancel; the sheet just
                    // drawn stays complete.
                    cancelled = FCancelRequested;
                }
                ++PageNumber;
            }
    } catch (...) {
        // A job that doesn't end the document leaves the closing to vDBDPrintAllPages.
        if (EndDocument)
            CloseDocument();
        if (FWaiting)
            FWaiting->HideWaiting();
        throw;
    }
    if (FWaiting)
        FWaiting->HideWaiting();
    if (cancelled) {
        // An aborted file is no document: nothing half-written stays behind.
        printer.abort();
        CloseDocument();
        if (!printer.outputFileName().isEmpty())
            QFile::remove(printer.outputFileName());
        return false;
    }
    if (EndDocument)
        CloseDocument();
    return true;
}

// Column and row count from 0: column 1, row 2 of a grid with 3 columns is sheet 2 * 3 + 1 + 1 =
// 8.
bool TvDBDPrintJob::RenderPreviewPage(int32_t column, int32_t row, QPicture& metafile)
{
    PageNumber = column + row * Columns + 1;
    const int32_t x = column * StepX + ContentRectL.Left, y = row * StepY + ContentRectL.Top;
    QPicture scratch;
    const std::vector<TvDBDFloatObject*>& list = PrintList.Items();
    const bool hasContent =
        Page->DrawToMetafile(scratch, 100, &list, TvDBDRect(x, y, x + StepX, y + StepY)) > 0;
    const QSize size = PrinterToScreenSize(QSize(PaperWidth, PaperHeight));
    metafile = QPicture();
    {
        QPainter canvas(&metafile);
        // A skipped empty sheet still yields a blank picture of the paper's size.
        if (hasContent || !Options.SkipEmptyPages) {
            const QRect draw = PrinterToScreenRect(DrawRect);
            StretchInto(canvas, scratch, draw);
            DrawHeaderFooter(canvas, PrinterToScreenRect(HeaderRect),
                             PrinterToScreenRect(FooterRect), ScreenDpi);
            if (Options.ShowBounds)
                Frame(canvas, draw);
        }
    }
    // Set after the painter has finished, so the picture covers the whole paper and not just what
    // was drawn.
    metafile.setBoundingRect(QRect(QPoint(0, 0), size));
    return hasContent;
}

void vDBDPrintPage(TvDBDCustomModelPage* page, const TPrintOptions* options, QPrinter* printer)
{
    TvDBDPrintJob job(page, true, true, printer);
    if (job.Prepare(options ? options : page->PrintOptions(), false))
        job.PrintPages(job.FromPage, job.ToPage);
}

// All layouts come first, since the last job that prints must be known: of three pages with an
// empty middle one, the first begins the document and the third ends it.
void vDBDPrintAllPages(TvDBDCustomModel* model, QPrinter* printer)
{
    // Pages without objects print nothing; the document opens with the first that prints.
    std::vector<std::unique_ptr<TvDBDPrintJob>> jobs;
    for (int i = 0; i < model->PageCount(); ++i) {
        auto job = std::make_unique<TvDBDPrintJob>(model->Page(i), false, false, printer);
        if (job->Prepare(model->Page(i)->PrintOptions(), false))
            jobs.push_back(std::move(job));
    }
    try {
        for (size_t i = 0; i < jobs.size(); ++i) {
            jobs[i]->BeginDocument = i == 0;
            jobs[i]->EndDocument = i + 1 == jobs.size();
            // After a cancel PrintPages has already closed the document; the other pages are not
            // started.
            if (!jobs[i]->PrintPages(jobs[i]->FromPage, jobs[i]->ToPage))
                return;
        }
    } catch (...) {
        // A failing page ends the document the earlier pages opened.
        CloseDocument();
        throw;
    }
}

void TvDBDCustomModelPage::Print(const TPrintOptions* options)
{
    vDBDPrintPage(this, options);
}

void TvDBDCustomModel::PrintAllPages()
{
    vDBDPrintAllPages(this);
}

void vDBDInstallPrintLayout()
{
    SetvDBDPrintLayoutFunc(
        [](TvDBDCustomModelPage* page, const TPrintOptions& options, bool quiet) {
            TvDBDPrintJob job(page, false, false);
            // With nothing to print the caller gets an empty layout.
            if (!job.Prepare(&options, true))
                return TvDBDPrintLayout{};
            return TvDBDPrintLayout{job.Columns, job.Rows, job.StepX, job.StepY};
        });
}

} // namespace harlock
