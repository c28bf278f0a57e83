/*
 * Turns HTML sections into numbered pages and paints them between a header and a footer. Layout
 * must run first: it measures the bands, flows each section through a QTextDocument and records
 * for each page its section, its place there and its finished footer. PaintPage then only draws
 * from these records, so pages can be painted repeatedly and in any order. The body rectangle and
 * device must match those of the last Layout.
 */
#include "reports/ReportLayout.h"

#include <QAbstractTextDocumentLayout>
#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QRegularExpression>
#include <QTextDocument>

namespace harlock {

namespace {

QFont BandFont()
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPointSizeF(9);
    return font;
}

QString ValueText(const QVariant& value)
{
    // The C locale gives English month names whatever the user's settings, with hours on a 24-hour
    // clock.
    if (value.metaType().id() == QMetaType::QDateTime)
        return QLocale::c().toString(value.toDateTime(), QStringLiteral("dd MMMM yyyy hh:mm:ss"));
    return value.toString();
}

} // namespace

void SplitHtmlDocument(const QString& html, QString* style, QString* body)
{
    // The dot has to match line breaks too, as the blocks span several lines. Without a match the
    // captured text, and so the result, is empty. Either output pointer may be null when that part
    // is not wanted.
    static const QRegularExpression styleBlock(QStringLiteral("<STYLE[^>]*>(.*)</STYLE>"),
                                               QRegularExpression::CaseInsensitiveOption |
                                                   QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression bodyBlock(QStringLiteral("<body[^>]*>(.*)</body>"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
    if (style)
        *style = styleBlock.match(html).captured(1);
    if (body)
        *body = bodyBlock.match(html).captured(1);
}

QPageSize::PageSizeId ReportPaper(int paperSize)
{
    return paperSize == 1 ? QPageSize::Letter : QPageSize::A4;
}

TReportDocument::TReportDocument()
{
    // The bands carry their own header and footer.
    Titles.Header.clear();
    Titles.Footer.clear();
}

TReportDocument::~TReportDocument() = default;

void TReportDocument::AddSection(const QString& caption, const QString& html)
{
    TSection section;
    section.Caption = caption;
    section.Html = html;
    FSections.push_back(std::move(section));
}

QString TReportDocument::Expand(const QString& text)
{
    // A name starts with a letter or underscore, so "[1]" stays as plain text. For "Page
    // [PAGE_NUMBER]" and the value 3, the loop adds "Page " and "3", and the rest after the
    // bracket is empty. Without GetValue the name is replaced by nothing.
    static const QRegularExpression variable(QStringLiteral("\\[([A-Za-z_][A-Za-z0-9_]*)\\]"));
    QString out;
    qsizetype from = 0;
    for (auto it = variable.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        out += text.mid(from, match.capturedStart() - from);
        out += GetValue ? ValueText(GetValue(match.captured(1))) : QString();
        from = match.capturedEnd();
    }
    return out + text.mid(from);
}

void TReportDocument::Layout(QPainter& painter, const QRect& body)
{
    // Runs before any value is asked, so the report can reset its page counter first.
    if (OnBeforeLayout)
        OnBeforeLayout();
    FPages.clear();
    const QFontMetrics metrics(BandFont(), painter.device());
    FLine = metrics.height();
    // With a line height of 15 the header takes 45 and the footer 30, which leaves 925 of a body
    // 1000 high for the text. The lower bound of one line keeps the page height positive on a very
    // small body.
    FHeaderHeight = FLine * 3;
    FFooterHeight = FLine * 2;
    FDate = Expand(QStringLiteral("[DATE_TIME]"));
    FDatabase = Expand(QStringLiteral("[DATABASE_NAME]"));
    const QSizeF pageSize(body.width(), std::max(FLine, body.height() - FHeaderHeight - FFooterHeight));
    for (int s = 0; s < int(FSections.size()); ++s) {
        TSection& section = FSections[size_t(s)];
        if (!section.Document) {
            section.Document = std::make_unique<QTextDocument>();
            section.Document->setDefaultFont(BandFont());
            section.Document->setDocumentMargin(0);
            section.Document->setUndoRedoEnabled(false);
        }
        // A new device or page size lays the section out again from its text.
        // The layout keeps the device, so another device (a printer after the preview's) lays
        // the section out anew.
        const QString key = QStringLiteral("%1x%2@%3/%4")
                                .arg(pageSize.width())
                                .arg(pageSize.height())
                                .arg(painter.device()->logicalDpiY())
                                .arg(quintptr(painter.device()));
        // An unchanged key means the earlier layout can be reused, which saves parsing the HTML
        // again. StyleSheet is not part of the key, so it should be set before the first layout.
        if (section.LayoutKey != key) {
            section.Document->documentLayout()->setPaintDevice(painter.device());
            section.Document->setPageSize(pageSize);
            const QString caption =
                QStringLiteral("<table width=\"100%\" cellpadding=\"4\" bgcolor=\"#c0c0c0\"><tr><td "
                               "align=\"center\"><b><big>%1</big></b></td></tr></table><p></p>")
                    .arg(section.Caption.toHtmlEscaped());
            // Qt applies the default style sheet while it parses, so it has to be set before
            // setHtml. The caption was escaped above so that characters such as "<" print as text.
            section.Document->setDefaultStyleSheet(StyleSheet);
            section.Document->setHtml(caption + section.Html);
            section.LayoutKey = key;
        }
        // An empty section still gets one page, which shows its caption.
        const int pages = std::max(1, section.Document->pageCount());
        // The footer is expanded here, once per page and in page order, because asking for the
        // page number may advance the report's counter; painting must not ask again.
        for (int p = 0; p < pages; ++p)
            FPages.push_back({s, p, Expand(Bands.FooterText)});
    }
}

void TReportDocument::PaintHeader(QPainter& painter, const QRect& body, const QString& date,
                                  const QString& database)
{
    // Measures with the painter's current font, so the caller sets the band font first. Both
    // values start at the same column, two blanks after the wider caption.
    const QFontMetrics metrics(painter.font(), painter.device());
    const int captionWidth = std::max(metrics.horizontalAdvance(Bands.DateCaption),
                                      metrics.horizontalAdvance(Bands.DatabaseCaption)) +
                             metrics.horizontalAdvance(QStringLiteral("  "));
    const QRect first(body.left(), body.top(), body.width(), FLine);
    const QRect second = first.translated(0, FLine);
    painter.drawText(first, Qt::AlignLeft | Qt::AlignVCenter, Bands.DateCaption);
    painter.drawText(first.adjusted(captionWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, date);
    painter.drawText(second, Qt::AlignLeft | Qt::AlignVCenter, Bands.DatabaseCaption);
    painter.drawText(second.adjusted(captionWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter, database);
    // With a line height of 15 the rule lies 35 below the top, under the two text lines and 10
    // above the data.
    const int y = body.top() + FLine * 2 + FLine / 3;
    painter.drawLine(body.left(), y, body.right(), y);
}

void TReportDocument::PaintPage(QPainter& painter, int page, const QRect& body)
{
    if (page < 0 || page >= PageCount())
        return;
    const TPage& info = FPages[size_t(page)];
    const TSection& section = FSections[size_t(info.Section)];
    painter.save();
    painter.setFont(BandFont());
    painter.setPen(Qt::black);
    PaintHeader(painter, body, FDate, FDatabase);

    const int height = int(section.Document->pageSize().height());
    painter.save();
    // Moves the document up so that this page's slice begins just under the header. For section
    // page 2, height 925 and header 45 the shift is 45 - 1850 = -1805, so document position 1850
    // lands at 45.
    painter.translate(body.left(), body.top() + FHeaderHeight - qreal(info.SectionPage) * height);
    QAbstractTextDocumentLayout::PaintContext context;
    context.clip = QRectF(0, qreal(info.SectionPage) * height, body.width(), height);
    // Set after the translation, so the clip is in document coordinates. Without it, text of the
    // neighbouring pages could run into the header and footer.
    painter.setClipRect(context.clip);
    context.palette.setColor(QPalette::Text, Qt::black);
    section.Document->documentLayout()->draw(&painter, context);
    painter.restore();

    // QRect::bottom() is top + height - 1, hence the added 1. A body from 0 to 999 with a footer
    // of 30 gives 970, exactly where the text area ends (45 + 925).
    const int footerTop = body.bottom() - FFooterHeight + 1;
    painter.drawLine(body.left(), footerTop + FLine / 3, body.right(), footerTop + FLine / 3);
    painter.drawText(QRect(body.left(), footerTop + FLine / 2, body.width(), FLine),
                     Qt::AlignRight | Qt::AlignVCenter, info.Footer);
    painter.restore();
}

void TReportDocument::SetupPrinter(QPrinter& printer) const
{
    printer.setPageSize(QPageSize(Paper));
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageMargins(MarginsMm, QPageLayout::Millimeter);
}

int TReportDocument::WritePdf(const QString& fileName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    // Paper and margins are set before printing begins, since they decide the body the pages are
    // laid out in.
    SetupPrinter(printer);
    return PrintDocument(*this, printer);
}

} // namespace harlock
