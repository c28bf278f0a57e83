/*
 * Prints a document to a printer or a PDF file, and shows it page by page in a preview widget.
 * Both paths do the same steps: take the printable rectangle in printer dots, cut the header and
 * footer strips from it, let the document lay itself out in the rest, then paint single pages and
 * their titles. Layout has to run before the page count is read or a page is painted, because it
 * builds the page list. The preview works in the dots of its own printer and lets the painter
 * scale them to the screen, and it caches the last image by page number and zoom.
 */
#include "widgets/print/PrintPreview.h"

#include "widgets/core/Controls.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPageSetupDialog>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinterInfo>
#include <QScreen>
#include <QScrollArea>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

// Replaces the two marks wherever they occur: "#PAGE of #PCOUNT" with page 2 and count 5 gives "2
// of 5". Page numbers here start at 1.
QString ExpandPageTitle(const QString& text, int page, int pageCount)
{
    QString out = text;
    out.replace(QStringLiteral("#PAGE"), QString::number(page));
    out.replace(QStringLiteral("#PCOUNT"), QString::number(pageCount));
    return out;
}

namespace {

// Layout and painting both take their font from here. A different font in one of them would make
// the measured heights and widths wrong for the text drawn.
QFont PrintFont()
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setPointSizeF(8);
    return f;
}

// The part of the page left for the document between the header and the footer line.
QRect DocumentBody(QPainter& painter, const QRect& page, const TPageTitles& titles)
{
    // Measured on the painter's own device, so the height is in the same dots as the page
    // rectangle.
    const int line = QFontMetrics(PrintFont(), painter.device()).height();
    QRect body = page;
    // An empty title takes no room. Otherwise two line heights are cut off: one for the text that
    // PaintTitles draws and one as a gap. With a line of 100 dots the body starts 200 dots lower.
    if (!titles.Header.isEmpty())
        body.setTop(body.top() + line * 2);
    if (!titles.Footer.isEmpty())
        body.setBottom(body.bottom() - line * 2);
    return body;
}

// Works like ExpandPageTitle, but when NumberText is set both numbers go through it, so a document
// can write them in its own style.
QString ExpandTitle(const TPageTitles& titles, const QString& text, int number, int count)
{
    if (!titles.NumberText)
        return ExpandPageTitle(text, number, count);
    QString out = text;
    out.replace(QStringLiteral("#PAGE"), titles.NumberText(number));
    out.replace(QStringLiteral("#PCOUNT"), titles.NumberText(count));
    return out;
}

// Draws into the strips that DocumentBody kept free, so it needs the whole page rectangle and not
// the body. The painter's font and pen are restored afterwards.
void PaintTitles(QPainter& painter, const QRect& page, const TPageTitles& titles, int number, int count)
{
    painter.save();
    painter.setFont(PrintFont());
    painter.setPen(Qt::black);
    const int line = painter.fontMetrics().height();
    if (!titles.Header.isEmpty())
        painter.drawText(QRect(page.left(), page.top(), page.width(), line),
                         titles.HeaderAlignment | Qt::AlignVCenter, ExpandTitle(titles, titles.Header, number, count));
    if (!titles.Footer.isEmpty())
        painter.drawText(QRect(page.left(), page.bottom() - line, page.width(), line),
                         titles.FooterAlignment | Qt::AlignVCenter, ExpandTitle(titles, titles.Footer, number, count));
    painter.restore();
}

} // namespace

// Picks the reason from the printer's state, not from an error code. For PDF output the order
// matters: a file name that is set means the file failed, and without a name the list of installed
// printers decides between the other two texts.
QString PrintFailureText(const QPrinter& printer)
{
    QString reason;
    if (printer.outputFormat() == QPrinter::PdfFormat) {
        // Without an installed printer Qt prints into a PDF file, which needs a name.
        reason = !printer.outputFileName().isEmpty()
                     ? QStringLiteral("the file %1 cannot be written").arg(printer.outputFileName())
                 : QPrinterInfo::availablePrinterNames().isEmpty()
                     ? QStringLiteral("no printer is installed")
                     : QStringLiteral("no output file is chosen");
    } else if (!printer.isValid() || printer.printerName().isEmpty()) {
        reason = QStringLiteral("no printer is installed");
    } else {
        reason = QStringLiteral("the printer %1 refused the document").arg(printer.printerName());
    }
    return QStringLiteral("The printer cannot start the document: %1.").arg(reason);
}

// PDF output needs a file name, other output a valid printer with a name. BeginPrinting uses this
// to decide before the painter touches the printer.
bool PrinterHasNoDevice(const QPrinter& printer)
{
    if (printer.outputFormat() == QPrinter::PdfFormat)
        return printer.outputFileName().isEmpty();
    return !printer.isValid() || printer.printerName().isEmpty();
}

// On true the painter is active and the caller has to end it. On false the reason goes to failure,
// which may be null. The text is cleared first, so an old reason does not survive a successful
// start.
bool BeginPrinting(QPainter& painter, QPrinter& printer, QString* failure)
{
    if (failure)
        failure->clear();
    // Qt's PDF engine marks a printer without a file active before it refuses the document,
    // and an active printer takes no other file: such a printer is not begun at all.
    if (!PrinterHasNoDevice(printer) && painter.begin(&printer))
        return true;
    if (failure)
        *failure = PrintFailureText(printer);
    return false;
}

// Hands out a reference to one function object shared by the whole program, so callers can assign
// it. Being a local static, it exists from the first call on.
std::function<void(QWidget* parent, const QString& reason)>& PrintFailureHook()
{
    static std::function<void(QWidget*, const QString&)> hook;
    return hook;
}

void ShowPrintFailure(QWidget* parent, const QString& reason)
{
    // A set hook takes the place of the message box, which would block in exec until the user
    // closes it.
    if (PrintFailureHook()) {
        PrintFailureHook()(parent, reason);
        return;
    }
    QMessageBox box(QMessageBox::Warning, QCoreApplication::applicationName(), reason,
                    QMessageBox::Ok, parent);
    box.setObjectName(QStringLiteral("PrintFailureBox"));
    box.exec();
}

// Gives the number of pages printed. Zero has two meanings: with a failure text the job did not
// start, without one there was nothing to print or AbortQuery stopped it before the first page.
int PrintDocument(TPrintDocument& document, QPrinter& printer, int first, int last,
                  QString* failure)
{
    QPainter painter;
    if (!BeginPrinting(painter, printer, failure))
        return 0;
    // The rectangle starts at 0,0 because a painter on a printer has its origin at the corner of
    // the printable area by default, not at the paper's edge.
    const QRect page(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    const QRect body = DocumentBody(painter, page, document.Titles);
    // The page count is known only after this layout for the real printer; it can differ from a
    // layout made for another resolution.
    document.Layout(painter, body);
    const int count = document.PageCount();
    // The range is zero-based and inclusive, and a negative bound means that end of the document.
    // With 5 pages, first 2 and last 9 print the indices 2 to 4.
    const int from = first < 0 ? 0 : std::min(first, count - 1);
    const int to = last < 0 ? count - 1 : std::min(last, count - 1);
    int printed = 0;
    for (int p = from; p <= to; ++p) {
        if (document.AbortQuery && document.AbortQuery()) {
            printer.abort(); // a printer's job is dropped; a file keeps the pages done
            break;
        }
        // begin has already opened the first page, so a new one is started only from the second
        // printed page on.
        if (printed > 0)
            printer.newPage();
        // PaintPage counts from 0, the titles from 1. The titles show the page's place in the
        // whole document even when only a part is printed.
        document.PaintPage(painter, p, body);
        PaintTitles(painter, page, document.Titles, p + 1, count);
        ++printed;
    }
    painter.end();
    return printed;
}

int PrintDocumentToPdf(TPrintDocument& document, const QString& fileName, QPageSize::PageSizeId size,
                       QPageLayout::Orientation orientation)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    printer.setPageSize(QPageSize(size));
    printer.setPageOrientation(orientation);
    printer.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    // No failure text is asked for here, so a file that cannot be started shows up only as 0
    // pages.
    return PrintDocument(document, printer);
}

// --- table report

void TTablePrintDocument::Layout(QPainter& painter, const QRect& body)
{
    // Layout may run again for another device or page size, so the old pages and widths go first.
    FPages.clear();
    FWidths.clear();
    const QFontMetrics fm(PrintFont(), painter.device());
    // A third of the font height is added as space in the row: a height of 30 gives rows of 40.
    FRowHeight = fm.height() + fm.height() / 3;
    QFont bold = PrintFont();
    bold.setBold(true);
    bold.setPointSizeF(11);
    // Twice the bold line height. PaintPage draws the title in the upper half and leaves the lower
    // half as a gap.
    FTitleHeight = Title.isEmpty() ? 0 : QFontMetrics(bold, painter.device()).height() * 2;
    const int rows = RowCount ? RowCount() : 0;
    // Two digit widths per column cover the margins PaintPage takes off both sides of a cell,
    // about half a digit each, with some dots to spare.
    const int pad = fm.horizontalAdvance(QStringLiteral("00"));
    for (int c = 0; c < Columns.size(); ++c) {
        int w = 0;
        // A positive entry in ColumnChars fixes the width as that many zeros. The list may be
        // shorter than Columns; the other columns are measured.
        if (size_t(c) < ColumnChars.size() && ColumnChars[size_t(c)] > 0) {
            w = fm.horizontalAdvance(QString(ColumnChars[size_t(c)], u'0'));
        } else {
            w = fm.horizontalAdvance(Columns[c]);
            // Only the first 50 rows are measured, which bounds the work on long tables. Wider
            // text further down is cut with an ellipsis when painted.
            for (int r = 0; r < std::min(rows, 50); ++r)
                w = std::max(w, fm.horizontalAdvance(Text(r, c)));
        }
        // No column gets wider than the body, so each one fits on a page by itself.
        FWidths.push_back(std::min(w + pad, body.width()));
    }
    // The title and the header row repeat on each page and are taken off first: a body of 1000
    // with a title of 80 and rows of 40 holds 22 rows. At least 1 is needed, or the page loop
    // below would never advance.
    FRowsPerPage = std::max(1, (body.height() - FTitleHeight - FRowHeight) / std::max(1, FRowHeight));
    // Column groups that fit the width; pages go down each group, then over.
    std::vector<std::pair<int, int>> groups;
    int start = 0, used = 0;
    for (int c = 0; c < int(FWidths.size()); ++c) {
        // Closes the group before the column that no longer fits. Widths 300, 400 and 500 in a
        // body of 1000 give the groups 0 to 1 and 2 to 2. The test on start keeps a group from
        // being closed empty.
        if (used + FWidths[size_t(c)] > body.width() && c > start) {
            groups.emplace_back(start, c - 1);
            start = c;
            used = 0;
        }
        used += FWidths[size_t(c)];
    }
    // The loop closes a group only when the next column overflows, so the last one is added here.
    // Without columns there are no groups and so no pages.
    if (!FWidths.empty())
        groups.emplace_back(start, int(FWidths.size()) - 1);
    for (const auto& [firstColumn, lastColumn] : groups) {
        // An empty table still gets a page per group. The last row of -1 lies before the first, so
        // PaintPage draws just the title and the header row.
        if (rows == 0)
            FPages.push_back({0, -1, firstColumn, lastColumn});
        // Both row bounds are inclusive. 50 rows at 22 per page give 0 to 21, 22 to 43 and 44 to
        // 49.
        for (int r = 0; r < rows; r += FRowsPerPage)
            FPages.push_back({r, std::min(rows, r + FRowsPerPage) - 1, firstColumn, lastColumn});
    }
}

// Relies on the pages, widths and heights from the last Layout, so the body and the device's
// resolution have to match that call. An index out of range paints nothing.
void TTablePrintDocument::PaintPage(QPainter& painter, int page, const QRect& body)
{
    if (page < 0 || size_t(page) >= FPages.size())
        return;
    const Page& p = FPages[size_t(page)];
    painter.save();
    int y = body.top();
    if (!Title.isEmpty()) {
        QFont bold = PrintFont();
        bold.setBold(true);
        bold.setPointSizeF(11);
        painter.setFont(bold);
        painter.drawText(QRect(body.left(), y, body.width(), FTitleHeight / 2), Qt::AlignLeft | Qt::AlignVCenter, Title);
        y += FTitleHeight;
    }
    painter.setFont(PrintFont());
    const int pad = painter.fontMetrics().horizontalAdvance(u'0') / 2 + 1;
    // Paints one row across the page's column group. The text comes through a callback, so the
    // header and the data rows share the same cell geometry.
    const auto paintRow = [&](int rowY, const std::function<QString(int)>& text, bool header) {
        int x = body.left();
        for (int c = p.FirstColumn; c <= p.LastColumn; ++c) {
            const QRect cell(x, rowY, FWidths[size_t(c)], FRowHeight);
            if (header)
                painter.fillRect(cell, QColor(0xE0, 0xE0, 0xE0));
            // The grey pen is for the cell border only; it is set again for each cell because the
            // text before it was drawn in black.
            painter.setPen(QColor(0x90, 0x90, 0x90));
            painter.drawRect(cell);
            painter.setPen(Qt::black);
            painter.drawText(cell.adjusted(pad, 0, -pad, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             painter.fontMetrics().elidedText(text(c), Qt::ElideRight, cell.width() - 2 * pad));
            x += FWidths[size_t(c)];
        }
    };
    paintRow(y, [this](int c) { return Columns[c]; }, true);
    y += FRowHeight;
    for (int r = p.FirstRow; r <= p.LastRow; ++r, y += FRowHeight)
        paintRow(y, [this, r](int c) { return Text(r, c); }, false);
    painter.restore();
}

// --- preview

// The shown page on a grey ground, painted from the preview's page cache.
class TPrintPreview::TPageView : public QWidget {
public:
    explicit TPageView(TPrintPreview* owner) : QWidget(nullptr), FOwner(owner)
    {
        setObjectName(QStringLiteral("PageView"));
        // Qt fills the widget with the grey window colour before paintEvent, which then draws just
        // the page.
        setAutoFillBackground(true);
        QPalette p = palette();
        p.setColor(QPalette::Window, QColor(0x80, 0x80, 0x80));
        setPalette(p);
    }
    static constexpr int Margin = 10;

protected:
    void paintEvent(QPaintEvent*) override
    {
        // PageImage returns by value; the const reference keeps that image alive until the end of
        // the function.
        const QImage& page = FOwner->PageImage();
        if (page.isNull())
            return;
        QPainter painter(this);
        const QPoint at((width() - page.width()) / 2, Margin);
        // The shadow lies 3 pixels right and down and is drawn first, so the page covers all but
        // its edge. ShowPage adds the same 3 pixels to the view's size.
        painter.fillRect(QRect(at + QPoint(3, 3), page.size()), QColor(0x40, 0x40, 0x40));
        painter.drawImage(at, page);
        painter.setPen(Qt::black);
        // A one-pixel pen draws the right and bottom lines just outside the rectangle, so it is
        // shrunk by one to keep the frame on the page.
        painter.drawRect(QRect(at, page.size()).adjusted(0, 0, -1, -1));
    }

private:
    TPrintPreview* FOwner;
};

// Builds the navigation bar above the scrolled page view. The calls to SetZoom and SetTexts come
// last because they use the view, the spin boxes, the label and the buttons.
TPrintPreview::TPrintPreview(QWidget* parent, const QString& name) : QWidget(parent), FPrinter(QPrinter::HighResolution)
{
    setObjectName(name);
    FPrinter.setPageMargins(QMarginsF(12, 12, 12, 12), QPageLayout::Millimeter);
    auto* layout = Unpadded(new QVBoxLayout(this));
    layout->setSpacing(2);
    auto* bar = new QHBoxLayout;
    bar->setContentsMargins(4, 2, 4, 2);
    const char* icons[] = {"go-first", "go-previous", "go-next", "go-last"};
    for (int i = 0; i < 4; ++i) {
        FNav[i] = new QToolButton(this);
        const QIcon icon = QIcon::fromTheme(QLatin1String(icons[i]));
        const char* marks[] = {"|<", "<", ">", ">|"};
        // A theme may lack the icon; the button then shows a text mark instead of staying blank.
        if (icon.isNull())
            FNav[i]->setText(QLatin1String(marks[i]));
        else
            FNav[i]->setIcon(icon);
        FNav[i]->setAutoRaise(true);
        // The page box and the count label go in before the third button, which puts them between
        // "previous" and "next".
        if (i == 2) {
            FPageEdit = Named("sePage", new QSpinBox(this));
            FPageEdit->setMinimum(1);
            FPageCountLabel = new QLabel(this);
            bar->addWidget(FPageEdit);
            bar->addWidget(FPageCountLabel);
        }
        bar->addWidget(FNav[i]);
    }
    connect(FNav[0], &QToolButton::clicked, this, &TPrintPreview::FirstPage);
    connect(FNav[1], &QToolButton::clicked, this, &TPrintPreview::PriorPage);
    connect(FNav[2], &QToolButton::clicked, this, &TPrintPreview::NextPage);
    connect(FNav[3], &QToolButton::clicked, this, &TPrintPreview::LastPage);
    // The comparison stops a pointless repaint when the box already shows the current page.
    connect(FPageEdit, &QSpinBox::valueChanged, this, [this](int page) {
        if (page != PageNumber())
            SetPageNumber(page);
    });
    bar->addSpacing(12);
    FZoomEdit = Named("seZoom", new QSpinBox(this));
    FZoomEdit->setRange(MinZoom, MaxZoom);
    FZoomEdit->setSingleStep(ZoomStep);
    FZoomEdit->setSuffix(QStringLiteral(" %"));
    // Set before the signal is connected, so this does not call SetZoom while the page view does
    // not exist yet.
    FZoomEdit->setValue(FZoom);
    connect(FZoomEdit, &QSpinBox::valueChanged, this, [this](int zoom) {
        if (zoom != FZoom)
            SetZoom(zoom);
    });
    bar->addWidget(FZoomEdit);
    bar->addStretch();
    layout->addLayout(bar);
    FPreview = Named("PreviewArea", new QScrollArea(this));
    FPreview->setFocusPolicy(Qt::StrongFocus);
    FPreview->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    FPageView = new TPageView(this);
    // The view fills the scroll area, so its grey ground does too. Scroll bars appear once the
    // minimum size set by ShowPage exceeds the area.
    FPreview->setWidgetResizable(true);
    FPreview->setWidget(FPageView);
    layout->addWidget(FPreview, 1);
    SetZoom(FZoom);
    SetTexts(FTexts);
}

TPrintPreview::~TPrintPreview() = default;

void TPrintPreview::SetTexts(const TPrintPreviewTexts& texts)
{
    FTexts = texts;
    // In the same order as FNav; the two arrays are matched by index.
    const QString* hints[] = {&FTexts.FirstPage, &FTexts.PriorPage, &FTexts.NextPage, &FTexts.LastPage};
    for (int i = 0; i < 4; ++i)
        FNav[i]->setToolTip(*hints[i]);
    UpdateControls();
}

void TPrintPreview::SetDocument(TPrintDocument* document)
{
    FDocument = document;
    // UpdatePreview turns this into 0 when the document is null or has no pages.
    FPage = 1;
    UpdatePreview();
}

// Runs the whole layout again from the printer's current page settings. Needed after a change of
// document or page setup, since PageImage paints with the rectangles stored here.
void TPrintPreview::UpdatePreview()
{
    // Pages count from 1, so 0 matches no page and the cached image is not used again.
    FCachedPage = 0;
    FPageCount = 0;
    const int resolution = std::max(1, FPrinter.resolution());
    const QRect printable = FPrinter.pageLayout().paintRectPixels(resolution);
    FPageRect = QRect(QPoint(0, 0), printable.size());
    // The shown sheet includes the margins.
    FSheetSize = FPrinter.pageLayout().fullRectPixels(resolution).size();
    // The printable area's corner on the sheet in printer dots: a 12 mm margin at 1200 dpi is
    // about 567.
    FBodyOffset = printable.topLeft();
    if (FDocument && !FPageRect.isEmpty()) {
        // A one-pixel image at the printer's resolution gives the layout its metrics.
        FLayoutDevice = QImage(1, 1, QImage::Format_RGB32);
        // Images store their resolution in dots per metre; 1200 dpi becomes 47244. Without it the
        // fonts would be measured at screen size.
        const int dotsPerMeter = qRound(resolution / 0.0254);
        FLayoutDevice.setDotsPerMeterX(dotsPerMeter);
        FLayoutDevice.setDotsPerMeterY(dotsPerMeter);
        QPainter painter(&FLayoutDevice);
        FBody = DocumentBody(painter, FPageRect, FDocument->Titles);
        FDocument->Layout(painter, FBody);
        FPageCount = FDocument->PageCount();
    }
    // Keeps the user's page where possible: page 7 of a document now 3 pages long becomes 3. Zero
    // is handled apart because clamp needs a lower bound not above the upper.
    FPage = FPageCount == 0 ? 0 : std::clamp(FPage, 1, FPageCount);
    ShowPage();
    UpdateControls();
}

// Takes over a new page count without a new layout, so the shown page stays put while a document
// grows. The first page is shown only if there was none before.
void TPrintPreview::PagesAdded()
{
    if (!FDocument || FPageRect.isEmpty())
        return;
    const int count = FDocument->PageCount();
    if (count == FPageCount)
        return;
    const bool none = FPage == 0;
    FPageCount = count;
    if (none && count > 0) {
        FPage = 1;
        ShowPage();
    }
    UpdateControls();
}

void TPrintPreview::SetMorePagesComing(bool coming)
{
    FMoreComing = coming;
    UpdateControls();
}

// Factor from printer dots to screen pixels. At 100 %, 96 dpi on screen and 1200 on the printer it
// is 0.08, so a sheet 9921 dots wide becomes 794 pixels.
double TPrintPreview::Scale() const
{
    // 100 % shows the page at its real size on this screen.
    const QScreen* screen = this->screen();
    const double screenDpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return FZoom / 100.0 * screenDpi / std::max(1, FPrinter.resolution());
}

// Paints the current page, or hands back the cached one if page and zoom are unchanged. The image
// is null when there is no page to show, which callers test for.
QImage TPrintPreview::PageImage()
{
    if (!FDocument || FPage < 1 || FPage > FPageCount)
        return {};
    if (FCachedPage == FPage && FCachedZoom == FZoom && !FPageCache.isNull())
        return FPageCache;
    const double scale = Scale();
    const QSize size(std::max(1, qRound(FSheetSize.width() * scale)),
                     std::max(1, qRound(FSheetSize.height() * scale)));
    QImage image(size, QImage::Format_RGB32);
    // Fonts keep the printer's metrics; the painter scales the page down to the screen.
    image.setDotsPerMeterX(FLayoutDevice.dotsPerMeterX());
    image.setDotsPerMeterY(FLayoutDevice.dotsPerMeterY());
    // A new image holds undefined pixels, so the paper has to be filled in before anything is
    // painted.
    image.fill(Qt::white);
    {
        // The inner block ends the painter before the image is stored in the cache.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::TextAntialiasing);
        painter.scale(scale, scale);
        // Comes after the scaling, so the offset is given in printer dots: 567 dots at 0.08 move
        // the page by about 45 pixels.
        painter.translate(FBodyOffset);
        FDocument->PaintPage(painter, FPage - 1, FBody);
        PaintTitles(painter, FPageRect, FDocument->Titles, FPage, FPageCount);
    }
    FPageCache = image;
    FCachedPage = FPage;
    FCachedZoom = FZoom;
    return FPageCache;
}

void TPrintPreview::ShowPage()
{
    const QImage page = PageImage();
    const int margin = TPageView::Margin;
    // Room for the margin on both sides and the shadow: an image 794 wide needs 817. With no page
    // the view shrinks to one pixel, so no scroll bars remain.
    const QSize size = page.isNull() ? QSize(1, 1) : page.size() + QSize(2 * margin + 3, 2 * margin + 3);
    FPageView->setMinimumSize(size);
    FPageView->update();
}

// A value out of range is still applied, clamped to the nearest limit; the beep and the false
// result tell that it was not taken as given.
bool TPrintPreview::SetZoom(int percent)
{
    const int clamped = std::clamp(percent, int(MinZoom), int(MaxZoom));
    FZoom = clamped;
    ShowPage();
    {
        // Keeps the spin box in step when the zoom is set by code, without its signal coming back
        // here.
        const QSignalBlocker block(FZoomEdit);
        FZoomEdit->setValue(clamped);
    }
    if (clamped != percent) {
        if (OnBeep)
            OnBeep();
        else
            QApplication::beep();
        return false;
    }
    return true;
}

int TPrintPreview::PageNumber() const
{
    return FPage;
}

int TPrintPreview::PageCount() const
{
    return FPageCount;
}

void TPrintPreview::SetPageNumber(int page)
{
    // Without pages the number stays 0; clamping between 1 and 0 would be undefined.
    if (PageCount() == 0)
        return;
    FPage = std::clamp(page, 1, PageCount());
    ShowPage();
    UpdateControls();
}

void TPrintPreview::UpdateControls()
{
    const int count = PageCount();
    const bool several = count > 1;
    {
        // Lowering the maximum can change the box's value by itself. With signals on, that would
        // call SetPageNumber in the middle of the update.
        const QSignalBlocker block(FPageEdit);
        FPageEdit->setMaximum(std::max(1, count));
        // The box starts at 1, so it shows 1 even when there is no page and PageNumber is 0.
        FPageEdit->setValue(std::max(1, PageNumber()));
    }
    FPageEdit->setEnabled(several);
    const QString& text = FMoreComing ? FTexts.PageCountSoFar : FTexts.PageCount;
    // A text without a %1 mark gets the count appended after a space: "Pages" with 5 pages reads
    // "Pages 5".
    FPageCountLabel->setText(text.contains(QLatin1String("%1")) ? text.arg(count)
                                                                 : text + QLatin1Char(' ') + QString::number(count));
    FNav[0]->setEnabled(several && CanPrior());
    FNav[1]->setEnabled(several && CanPrior());
    FNav[2]->setEnabled(several && CanNext());
    FNav[3]->setEnabled(several && CanNext());
}

// Uses a printer object of its own, so FPrinter keeps its output settings. The page layout is
// copied, which gives the file the preview's paper size, orientation and margins.
int TPrintPreview::PrintToPdf(const QString& fileName)
{
    if (!FDocument)
        return 0;
    QPrinter pdf(QPrinter::HighResolution);
    pdf.setOutputFormat(QPrinter::PdfFormat);
    pdf.setOutputFileName(fileName);
    pdf.setPageLayout(FPrinter.pageLayout());
    return PrintDocument(*FDocument, pdf);
}

void TPrintPreview::PrintAll()
{
    if (!FDocument)
        return;
    QPrintDialog dialog(&FPrinter, this);
    QString failure;
    // Zero pages alone is no error, as the job may have been aborted; the message appears only
    // with a failure text.
    if (dialog.exec() == QDialog::Accepted &&
        PrintDocument(*FDocument, FPrinter, -1, -1, &failure) == 0 && !failure.isEmpty())
        ShowPrintFailure(this, failure);
}

void TPrintPreview::PrintPage()
{
    if (!FDocument)
        return;
    QPrintDialog dialog(&FPrinter, this);
    QString failure;
    // The preview counts pages from 1 and PrintDocument from 0: page 3 is printed as the range 2
    // to 2.
    if (dialog.exec() == QDialog::Accepted &&
        PrintDocument(*FDocument, FPrinter, PageNumber() - 1, PageNumber() - 1, &failure) == 0 &&
        !failure.isEmpty())
        ShowPrintFailure(this, failure);
}

void TPrintPreview::PageSetup()
{
    QPageSetupDialog dialog(&FPrinter, this);
    if (dialog.exec() != QDialog::Accepted)
        return;
    // The dialog writes its choices into FPrinter, so the document is laid out again before
    // OnPageSetupDone is told. A cancelled dialog leaves the preview alone.
    UpdatePreview();
    if (OnPageSetupDone)
        OnPageSetupDone();
}

} // namespace harlock
