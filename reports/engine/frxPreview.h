#pragma once

// Prepared pages: drawing records in 96-dpi pixels of the paper (text, rich text, lines,
// rectangles, pictures) that paint at any scale, go to and come from a stream, and
// append into a composite. TfrxPreparedReport hands them to the print preview, printers
// and PDF writers.

#include "widgets/print/PrintPreview.h"

#include <QByteArray>
#include <QColor>
#include <QPageSize>
#include <QRectF>
#include <QSizeF>
#include <QString>

#include <vector>

class QIODevice;
class QPainter;

namespace harlock {

struct TfrxPreparedObject {
    enum TKind : quint8 { pkText, pkRich, pkLine, pkRect, pkPicture };
    TKind Kind = pkText;
    QRectF Rect;
    // The text, or the RTF of a rich view.
    QString Text;
    QString FontFamily;
    int FontPixels = 13;
    int FontStyle = 0;
    QRgb FontColor = 0xFF000000;
    // Fill and frame colours with alpha 0 mean none.
    QRgb Fill = 0;
    int FrameTyp = 0;
    double FrameWidth = 1;
    QRgb FrameColor = 0xFF000000;
    // Qt alignment and word-wrap flags.
    int Flags = 0;
    double GapX = 2, GapY = 1;
    // A picture's encoded bytes.
    QByteArray Data;
};

struct TfrxPreparedPage {
    QSizeF Size; // paper, 96-dpi pixels
    std::vector<TfrxPreparedObject> Objects;
};

class TfrxPreviewPages {
public:
    std::vector<TfrxPreparedPage> Pages;

    int Count() const { return int(Pages.size()); }
    void Clear() { Pages.clear(); }
    // Appends the pages of another report (a composite).
    void AddFrom(const TfrxPreviewPages& other);
    void SaveToStream(QIODevice& stream) const;
    // Raises Exception for a stream that is not a prepared report; keeps the pages then.
    void LoadFromStream(QIODevice& stream);
    // Paints a page scaled into the target rectangle (device coordinates).
    void PaintPage(QPainter& painter, int page, const QRectF& target) const;
    // The texts of a page in paint order (for Find and tests).
    QStringList PageTexts(int page) const;
};

// Paints one record in page pixels.
void frxPaintObject(QPainter& painter, const TfrxPreparedObject& object);

// Prepared pages as a printable document: each page fills the printer's page body.
class TfrxPreparedReport : public TPrintDocument {
public:
    explicit TfrxPreparedReport(const TfrxPreviewPages* pages = nullptr);
    void SetPages(const TfrxPreviewPages* pages) { FPages = pages; }
    const TfrxPreviewPages* Pages() const { return FPages; }

    void Layout(QPainter& painter, const QRect& body) override;
    int PageCount() const override { return FPages ? FPages->Count() : 0; }
    void PaintPage(QPainter& painter, int page, const QRect& body) override;
    // Paper of the first page, no printer margins (the pages hold their own).
    void SetupPrinter(QPrinter& printer) const;
    // Writes every page to a PDF file; answers the pages written (AbortQuery stops).
    int WritePdf(const QString& fileName) const;
    // WritePdf lets the event loop run between pages.
    bool YieldBetweenPages = true;
    // The first page at or after `from` whose texts hold `text` (case-insensitive); -1 none.
    int FindText(const QString& text, int from = 0) const;

private:
    const TfrxPreviewPages* FPages;
};

} // namespace harlock
