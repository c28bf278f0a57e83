/*
 * Turns printer metrics, margins and the size of a diagram into a grid of pages, and picks the
 * pages to show or print. ComputeDepTreePages fills the layout, and Origin reads that layout to
 * turn a page number into a paint offset. The remaining functions keep no state: they work on the
 * page numbers, counts and callbacks they are given.
 */
#include "subeditors/DepTreePages.h"

#include <QLocale>

#include <algorithm>

namespace harlock {

QPoint TDepTreePageLayout::Origin(int page) const
{
    // An empty diagram has no pages across, and the remainder and quotient below would divide by
    // zero.
    if (NX <= 0)
        return {-Left, -Top};
    // With NX 3, page 5 is column 1 of row 1, which gives PW - Left and PH - Top.
    return {((page - 1) % NX) * PW - Left, ((page - 1) / NX) * PH - Top};
}

TDepTreePageLayout ComputeDepTreePages(const TDepTreePrintInput& in)
{
    TDepTreePageLayout p;
    // The resolutions are divisors further down, so none may be below 1.
    const int a = std::max(1, in.ScreenDpiX), c = std::max(1, in.ScreenDpiY);
    const int b = std::max(1, in.PrinterDpiX), d = std::max(1, in.PrinterDpiY);
    p.W = a * in.PrinterWidth / b;
    p.H = c * in.PrinterHeight / d;
    p.DW = in.Diagram.width();
    p.DH = in.Diagram.height();
    // Millimetres become printer pixels in whole numbers: 10 mm at 600 dpi is 60000 / 254 = 236.
    // On a 96 dpi screen that becomes 96 * 236 / 600 + 1 = 38.
    int left = b * 10 * in.LeftMargin / 254;
    int right = b * 10 * in.RightMargin / 254;
    int top = d * 10 * in.TopMargin / 254;
    int bottom = d * 10 * in.BottomMargin / 254;
    // Nothing is printed inside the printer's unprintable border.
    left = std::max(left, in.PhysicalOffsetX);
    right = std::max(right, in.PhysicalOffsetX);
    top = std::max(top, in.PhysicalOffsetY);
    bottom = std::max(bottom, in.PhysicalOffsetY);
    p.Left = a * left / b + 1;
    p.Right = a * right / b + 1;
    p.Top = c * top / d + 1;
    p.Bottom = c * bottom / d + 1;
    p.TH = in.TextHeight;
    if (in.Header)
        p.Top += p.TH + 2;
    if (in.Footer)
        p.Bottom += p.TH + 2;
    // Margins that leave no room still give pages of one pixel rather than a division by
    // nothing.
    p.PW = std::max(1, p.W - p.Left - p.Right);
    p.PH = std::max(1, p.H - p.Top - p.Bottom);
    // Rounds up so that a partly filled last page counts: 1000 pixels on pages of 400 give 1399 /
    // 400 = 3.
    p.NX = p.DW > 0 ? (p.DW + p.PW - 1) / p.PW : 0;
    p.NY = p.DH > 0 ? (p.DH + p.PH - 1) / p.PH : 0;
    return p;
}

QString ReplacePageMacros(QString text, int page, int pageCount, const QDateTime& now)
{
    const QLocale locale;
    text.replace(QStringLiteral("#PAGE"), QString::number(page), Qt::CaseInsensitive);
    text.replace(QStringLiteral("#PCOUNT"), QString::number(pageCount), Qt::CaseInsensitive);
    text.replace(QStringLiteral("#DATE"), locale.toString(now.date(), QLocale::ShortFormat), Qt::CaseInsensitive);
    text.replace(QStringLiteral("#TIME"), locale.toString(now.time(), QLocale::LongFormat), Qt::CaseInsensitive);
    return text;
}

QList<int> PagesToPrint(bool allPages, int from, int to, int pageCount)
{
    QList<int> pages;
    if (allPages) {
        from = 1;
        to = pageCount;
    }
    for (int page = from; page <= to; ++page)
        if (page >= 1 && page <= pageCount)
            pages << page;
    return pages;
}

int NextDepTreePage(int a, int pageCount, bool skipEmpty, const std::function<bool(int)>& hasContent)
{
    if (a >= pageCount)
        return a;
    int page = a + 1;
    bool content = hasContent(page);
    // The last page ends the search, so hasContent is never asked about a page beyond pageCount
    // here.
    while (skipEmpty && !content && page < pageCount)
        content = hasContent(++page);
    if (skipEmpty && !content)
        return a;
    return page;
}

int PreviousDepTreePage(int a, bool skipEmpty, const std::function<bool(int)>& hasContent)
{
    if (a <= 1)
        return a;
    int page = a - 1;
    bool content = hasContent(page);
    while (skipEmpty && !content && page > 1)
        content = hasContent(--page);
    if (skipEmpty && !content)
        return a;
    return page;
}

} // namespace harlock
