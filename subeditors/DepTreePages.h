#pragma once

// The page math of printing a dependency diagram at its screen size: margins, header and
// footer lines, pages across and down numbered row by row, page ranges, skipping empty
// pages and the header and footer macros. No widget or printer is needed.

#include <QDateTime>
#include <QList>
#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>

namespace harlock {

struct TDepTreePrintInput {
    // Pixels per inch of the screen and of the printer.
    int ScreenDpiX = 96, ScreenDpiY = 96;
    int PrinterDpiX = 600, PrinterDpiY = 600;
    // The printer's page and its unprintable border, in printer pixels.
    int PrinterWidth = 0, PrinterHeight = 0;
    int PhysicalOffsetX = 0, PhysicalOffsetY = 0;
    // Margins in millimetres.
    int LeftMargin = 10, RightMargin = 10, TopMargin = 10, BottomMargin = 10;
    QSize Diagram;
    // Height of a header or footer line in screen pixels.
    int TextHeight = 0;
    bool Header = false, Footer = false;
};

// All figures in screen pixels.
struct TDepTreePageLayout {
    int W = 0, H = 0;
    int Left = 0, Right = 0, Top = 0, Bottom = 0;
    int PW = 0, PH = 0, TH = 0;
    int DW = 0, DH = 0;
    int NX = 0, NY = 0;

    int PageCount() const { return NX * NY; }
    // Where page n (from 1, row by row) starts in the diagram, less the margins: the offset
    // to paint the diagram with.
    QPoint Origin(int page) const;
    // The printable area of a page.
    QRect Printable() const { return QRect(Left, Top, PW, PH); }
    QRect HeaderRect() const { return QRect(QPoint(Left, Top - TH - 2), QPoint(W - Right, Top - 2)); }
    QRect FooterRect() const { return QRect(QPoint(Left, H - Bottom + 2), QPoint(W - Right, H - Bottom + 2 + TH)); }
};

TDepTreePageLayout ComputeDepTreePages(const TDepTreePrintInput& input);

// "#PAGE", "#PCOUNT", "#DATE" and "#TIME", in that order, in any letter case.
QString ReplacePageMacros(QString text, int page, int pageCount, const QDateTime& now);

// The pages a print run covers: every page, or the range's pages that exist (none for a
// reversed range).
QList<int> PagesToPrint(bool allPages, int from, int to, int pageCount);

// The page after / before a, jumping over empty pages when asked; a page that stays empty at
// the end leaves a as it was. hasContent renders the page and tells whether it shows an item.
int NextDepTreePage(int a, int pageCount, bool skipEmpty, const std::function<bool(int)>& hasContent);
int PreviousDepTreePage(int a, bool skipEmpty, const std::function<bool(int)>& hasContent);

} // namespace harlock
