#pragma once
// Printing: documents that lay themselves out on pages, a table report (columns across
// pages, the column header and title repeated, page headers and footers with #PAGE and
// #PCOUNT), and the preview with zoom limits and page navigation, printing to a printer
// or a PDF file.

#include <QImage>
#include <QPageLayout>
#include <QPointer>
#include <QPrinter>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <vector>

class QPainter;
class QScrollArea;
class QToolButton;
class QSpinBox;
class QLabel;

namespace harlock {

// Page headers and footers: each a text with its alignment; "#PAGE" and "#PCOUNT" become
// the page number and the page count.
struct TPageTitles {
    QString Header;
    Qt::Alignment HeaderAlignment = Qt::AlignHCenter;
    QString Footer = QStringLiteral("Page #PAGE of #PCOUNT");
    Qt::Alignment FooterAlignment = Qt::AlignRight;
    // Writes page numbers and counts for #PAGE and #PCOUNT (unset: digits).
    std::function<QString(int number)> NumberText;
};

QString ExpandPageTitle(const QString& text, int page, int pageCount);

// A printable document. Layout is called with the printer's page body (in device pixels)
// before painting; pages count from 0.
class TPrintDocument {
public:
    virtual ~TPrintDocument() = default;
    virtual void Layout(QPainter& painter, const QRect& body) = 0;
    virtual int PageCount() const = 0;
    virtual void PaintPage(QPainter& painter, int page, const QRect& body) = 0;
    TPageTitles Titles;
    // Asked before every printed page; true stops printing there.
    std::function<bool()> AbortQuery;
};

// Begins painting on the printer. False when it cannot start, with the reason in failure:
// no printer installed, a file that cannot be written, the printer's refusal.
bool BeginPrinting(QPainter& painter, QPrinter& printer, QString* failure = nullptr);
// Why a printer that could not begin a document failed, as BeginPrinting says it.
QString PrintFailureText(const QPrinter& printer);
// The printer has nothing to print on: no printer installed and no output file chosen.
bool PrinterHasNoDevice(const QPrinter& printer);
// Shows why printing failed: through PrintFailureHook when set, else in a warning box over
// parent. Every print command of a window shows its failure so, and nothing is thrown.
void ShowPrintFailure(QWidget* parent, const QString& reason);
std::function<void(QWidget* parent, const QString& reason)>& PrintFailureHook();

// Lays out and paints a document on the printer (a PDF when the printer's output file is
// set): headers and footers on every page. Answers the number of pages printed; `first`
// and `last` (0-based, inclusive; -1 = all) choose a range. A printer that cannot start
// prints nothing: failure then holds the reason.
int PrintDocument(TPrintDocument& document, QPrinter& printer, int first = -1, int last = -1,
                  QString* failure = nullptr);
// Prints to a PDF file with the page size and orientation given.
int PrintDocumentToPdf(TPrintDocument& document, const QString& fileName,
                       QPageSize::PageSizeId size = QPageSize::A4,
                       QPageLayout::Orientation orientation = QPageLayout::Portrait);

// A table: a title, column captions and the cell texts, paginated with the column header
// repeated on every page; columns that do not fit the page width go on following pages.
class TTablePrintDocument : public TPrintDocument {
public:
    QString Title;
    QStringList Columns;
    // Relative widths in characters (0: measured from the header and the first rows).
    std::vector<int> ColumnChars;
    std::function<int()> RowCount;
    std::function<QString(int row, int column)> Text;

    void Layout(QPainter& painter, const QRect& body) override;
    int PageCount() const override { return int(FPages.size()); }
    void PaintPage(QPainter& painter, int page, const QRect& body) override;
    int RowsPerPage() const { return FRowsPerPage; }

private:
    struct Page {
        int FirstRow, LastRow; // inclusive
        int FirstColumn, LastColumn;
    };
    std::vector<Page> FPages;
    std::vector<int> FWidths;
    int FRowHeight = 0, FRowsPerPage = 0, FTitleHeight = 0;
};

// The texts the preview shows itself: the hints of its page buttons and the page count
// ("%1" is the count).
struct TPrintPreviewTexts {
    QString FirstPage = QStringLiteral("First Page");
    QString PriorPage = QStringLiteral("Previous Page");
    QString NextPage = QStringLiteral("Next Page");
    QString LastPage = QStringLiteral("Last Page");
    QString PageCount = QStringLiteral("of %1");
    // While more pages are still to come.
    QString PageCountSoFar = QStringLiteral("of %1+");
};

// The preview: the pages of a document at a zoom of 5–1000 % (steps of 10, starting at
// 50), one page at a time with first/previous/next/last, printing to the chosen printer
// or to a PDF file. Out-of-range zooms are clamped with a beep. The document is laid out
// once at the printer's resolution; a page is painted only when it is shown.
class TPrintPreview : public QWidget {
    Q_OBJECT
    Q_CLASSINFO("ControlClassName", "TPrintPreview")
    Q_PROPERTY(int Zoom READ Zoom WRITE SetZoom)
    Q_PROPERTY(int PageNumber READ PageNumber WRITE SetPageNumber)

public:
    static constexpr int MinZoom = 5;
    static constexpr int MaxZoom = 1000;
    static constexpr int ZoomStep = 10;

    explicit TPrintPreview(QWidget* parent = nullptr, const QString& name = {});
    ~TPrintPreview() override;

    void SetDocument(TPrintDocument* document);
    TPrintDocument* Document() const { return FDocument; }
    QPrinter& Printer() { return FPrinter; }
    // Rebuilds the pages after the document or the page setup changed.
    void UpdatePreview();
    // The document has more pages than it had (pages that come while it is prepared): the
    // count and the controls follow, the shown page stays as it is.
    void PagesAdded();
    // Whether more pages are still to come (the count then reads as the count so far).
    void SetMorePagesComing(bool coming);
    bool MorePagesComing() const { return FMoreComing; }

    int Zoom() const { return FZoom; }
    // Answers false (and beeps) when the zoom was out of range and clamped.
    bool SetZoom(int percent);
    void ZoomIn() { SetZoom(FZoom + ZoomStep); }
    void ZoomOut() { SetZoom(FZoom - ZoomStep); }
    // 1-based.
    int PageNumber() const;
    void SetPageNumber(int page);
    int PageCount() const;
    void FirstPage() { SetPageNumber(1); }
    void PriorPage() { SetPageNumber(PageNumber() - 1); }
    void NextPage() { SetPageNumber(PageNumber() + 1); }
    void LastPage() { SetPageNumber(PageCount()); }
    bool CanPrior() const { return PageNumber() > 1; }
    bool CanNext() const { return PageNumber() < PageCount(); }

    int PrintToPdf(const QString& fileName);
    // The print dialog, then every page or the current one on the printer chosen.
    void PrintAll();
    void PrintPage();
    void PageSetup();

    QScrollArea* PreviewWidget() const { return FPreview; }
    // The shown page as painted (empty without pages); for tests and pictures.
    QImage PageImage();
    QSpinBox* PageEdit() const { return FPageEdit; }
    QToolButton* NavigationButton(int index) const { return FNav[index]; } // first, prior, next, last
    QLabel* PageCountLabel() const { return FPageCountLabel; }
    const TPrintPreviewTexts& Texts() const { return FTexts; }
    // Shows the texts at once (a language change).
    void SetTexts(const TPrintPreviewTexts& texts);

    std::function<void()> OnBeep;
    // After the page setup dialog was confirmed; the printer holds the new page.
    std::function<void()> OnPageSetupDone;

private:
    class TPageView;
    void UpdateControls();
    double Scale() const;
    void ShowPage();
    QPrinter FPrinter;
    TPrintDocument* FDocument = nullptr;
    // The device the document was laid out on; its layout may keep it.
    QImage FLayoutDevice;
    QRect FPageRect, FBody;
    QSize FSheetSize;
    QPoint FBodyOffset;
    int FPageCount = 0;
    int FPage = 0; // 1-based; 0 without pages
    QImage FPageCache;
    int FCachedPage = 0;
    int FCachedZoom = 0;
    QScrollArea* FPreview;
    TPageView* FPageView;
    QSpinBox* FPageEdit;
    QLabel* FPageCountLabel;
    QSpinBox* FZoomEdit;
    QToolButton* FNav[4];
    TPrintPreviewTexts FTexts;
    int FZoom = 50;
    bool FMoreComing = false;
};

} // namespace harlock
