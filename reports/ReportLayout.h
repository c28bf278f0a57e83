#pragma once

// The report layer of the printed reports: a layout of bands (a page header with the date
// and the database, a caption band, the flowing data and a page footer) filled from a
// report's values and laid out as rich-text pages for the print preview, a printer or a PDF.

#include "widgets/print/PrintPreview.h"

#include <QMarginsF>
#include <QPageSize>
#include <QString>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

class QTextDocument;

namespace harlock {

// The style block and the body of an HTML document (the SQL exporter's output).
void SplitHtmlDocument(const QString& html, QString* style, QString* body);

// The paper of a layout: Letter for the report option PaperSize 1, A4 otherwise.
QPageSize::PageSizeId ReportPaper(int paperSize);

// The band texts of a layout. Values in brackets ("[DATE_TIME]") are asked of the report.
struct TReportBands {
    QString DateCaption = QStringLiteral("Date / Time:");
    QString DatabaseCaption = QStringLiteral("Database:");
    QString FooterText = QStringLiteral("Page [PAGE_NUMBER]");
};

// A report made of sections; each section starts on a new page with its caption band and
// flows its rich text over as many pages as it needs.
class TReportDocument : public TPrintDocument {
public:
    TReportDocument();
    ~TReportDocument() override;

    // The report's values: "DATE_TIME", "DATABASE_NAME" and "PAGE_NUMBER" (asked once per
    // page of a layout run, in page order).
    std::function<QVariant(const QString& name)> GetValue;
    // Called before each layout run (a new run of page numbers).
    std::function<void()> OnBeforeLayout;
    TReportBands Bands;
    // The layout's name ("frxEditorA4", "MetadataReport").
    QString Name;
    // The style sheet every section's text is laid out with.
    QString StyleSheet;
    QPageSize::PageSizeId Paper = QPageSize::A4;
    QMarginsF MarginsMm{5, 5, 5, 5};

    // Adds a section; the HTML becomes the section's data band.
    void AddSection(const QString& caption, const QString& html);
    int SectionCount() const { return int(FSections.size()); }
    QString SectionCaption(int index) const { return FSections.at(size_t(index)).Caption; }
    // The section a laid-out page belongs to.
    int PageSection(int page) const { return FPages.at(size_t(page)).Section; }
    QString PageFooter(int page) const { return FPages.at(size_t(page)).Footer; }

    void Layout(QPainter& painter, const QRect& body) override;
    int PageCount() const override { return int(FPages.size()); }
    void PaintPage(QPainter& painter, int page, const QRect& body) override;

    // Sets up a printer for the layout's paper and margins.
    void SetupPrinter(QPrinter& printer) const;
    // Prints every page to a PDF file; answers the number of pages.
    int WritePdf(const QString& fileName);

private:
    struct TSection {
        QString Caption;
        QString Html;
        std::unique_ptr<QTextDocument> Document;
        QString LayoutKey;
    };
    struct TPage {
        int Section = 0;
        int SectionPage = 0;
        QString Footer;
    };
    QString Expand(const QString& text);
    void PaintHeader(QPainter& painter, const QRect& body, const QString& date, const QString& database);

    std::vector<TSection> FSections;
    std::vector<TPage> FPages;
    QString FDate, FDatabase;
    int FHeaderHeight = 0, FFooterHeight = 0, FLine = 0;
};

} // namespace harlock
