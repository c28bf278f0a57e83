#pragma once
// The report link of a grid view: a table document of the view's shown columns
// and rows (group rows as their text, group footers and a footer row with the
// summaries) for the print preview; its twelve option groups with their stored
// form; and the Esc watch that aborts building and printing a report.

#include "widgets/print/PrintPreview.h"

#include <QObject>
#include <QVariant>

#include <memory>
#include <vector>

namespace harlock {

class TGridView;
class TRegistry;

struct TGridReportOptions {
    QString Title;
    bool SelectedOnly = false;
    bool Footer = true;
};

// The option groups of the report link, in their stored order.
enum TGridPrintOptionGroup : int {
    gpoCards,
    gpoDetails,
    gpoExpanding,
    gpoFormatting,
    gpoLevels,
    gpoOnEveryPage,
    gpoPagination,
    gpoPreview,
    gpoRefinements,
    gpoSelection,
    gpoSize,
    gpoView,
    gpoGroupCount
};

// The parts of the print settings that can be kept between sessions: the twelve
// groups (bit = group), then the page number format, the printer page and the title.
enum TGridPrintPart : int { gppPageNumberFormat = gpoGroupCount, gppPrinterPage, gppReportTitle, gppPartCount };
constexpr unsigned kAllGridPrintParts = (1u << gppPartCount) - 1;

enum TPageNumberFormat : int { pnfNumeral, pnfChars, pnfUpperChars, pnfRoman, pnfUpperRoman };
// A page number written in the format: 1, a, A, i, I; letters go on as aa, ab ...
// after z; Roman numbers above 3999 fall back to digits.
QString FormatPageNumber(int number, TPageNumberFormat format);

// The options of a report link: each group a fixed list of named options with
// defaults, plus the page number format, the printer page and the report title.
class TGridReportLinkOptions {
public:
    TGridReportLinkOptions();

    // "Cards" ... "View".
    static QString GroupName(TGridPrintOptionGroup group);
    // The option names of a group in their stored order.
    static QStringList OptionNames(TGridPrintOptionGroup group);
    // Every option back to its default.
    void SetDefaults();
    // An unknown name reads as an invalid variant and is not written.
    QVariant Value(TGridPrintOptionGroup group, const QString& name) const;
    bool Bool(TGridPrintOptionGroup group, const QString& name) const;
    bool SetValue(TGridPrintOptionGroup group, const QString& name, const QVariant& value);
    // Copies one group from other.
    void AssignGroup(TGridPrintOptionGroup group, const TGridReportLinkOptions& other);

    TPageNumberFormat PageNumberFormat = pnfNumeral;
    struct TPrinterPage {
        QPageLayout::Orientation Orientation = QPageLayout::Portrait;
        QPageSize::PageSizeId PaperSize = QPageSize::A4;
        QMarginsF MarginsMm{12, 12, 12, 12};
        bool operator==(const TPrinterPage&) const = default;
    } PrinterPage;
    struct TReportTitle {
        QString Text;
        Qt::Alignment Alignment = Qt::AlignHCenter;
        bool operator==(const TReportTitle&) const = default;
    } ReportTitle;

    bool operator==(const TGridReportLinkOptions& other) const;

    // Writes the parts in `parts` below key: one sub-key "PrintDataOpt<Group>" per
    // group with a value per option, and "PrintDataPageNumberFormat",
    // "PrintDataPrinterPage", "PrintDataReportTitle". False when the key cannot be made.
    bool Save(TRegistry& reg, const QString& key, unsigned parts = kAllGridPrintParts) const;
    // Reads the stored ones of `parts` back (missing or unreadable values keep
    // theirs); row pagination is switched on whenever the pagination group is read.
    void Load(TRegistry& reg, const QString& key, unsigned parts = kAllGridPrintParts);

private:
    std::vector<QVariant> FValues[gpoGroupCount];
};

// While it lives, Esc pressed anywhere in the program marks the watch cancelled,
// and other keyboard and mouse input is held back (the hosting windows' own key
// handling is untouched and works again once the watch is gone). Query() lets
// waiting input events through the watch, then answers whether Esc was pressed.
class TPrintEscWatch : public QObject {
public:
    TPrintEscWatch();
    ~TPrintEscWatch() override;
    bool Cancelled() const { return FCancelled; }
    void Cancel() { FCancelled = true; }
    bool Query();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool FCancelled = false;
};

// The report document of a view; building it (walking the rows) asks AbortQuery
// now and then and stops with Aborted set; printing stops at the next page.
class TGridReportLink : public TTablePrintDocument {
public:
    bool Aborted = false;
    // The status the preview shows while the link builds and prints.
    static QString BuildingStatusText() { return QStringLiteral("Building report - Press Esc to cancel"); }
    static QString PrintingStatusText() { return QStringLiteral("Printing report - Press Esc to cancel"); }
};

// The link under the plain options; a set abortQuery is asked as below.
std::unique_ptr<TGridReportLink> MakeGridReportLink(TGridView* view, const TGridReportOptions& options = {},
                                                    std::function<bool()> abortQuery = {});
// The link under the option groups: selection (ProcessSelection), expanding
// (ExpandGroupRows: records of collapsed groups too), view (Caption, Headers,
// Footers, GroupFooters), on every page (Headers), the page number format, the
// report title. A set abortQuery is asked every 1,000 rows while building and
// before every printed page.
std::unique_ptr<TGridReportLink> MakeGridReportLink(TGridView* view, const TGridReportLinkOptions& options,
                                                    std::function<bool()> abortQuery = {});
// Prints the link with Esc watched: answers the pages printed (0 when building was
// aborted); *cancelled tells whether Esc stopped it.
int PrintGridReport(TGridView* view, const TGridReportLinkOptions& options, QPrinter& printer,
                    bool* cancelled = nullptr);

} // namespace harlock
