/*
 * Paints prepared report pages at a chosen scale and carries them through a binary stream, a print
 * document and a PDF file. PaintPage works out one scale for the page, sets the clip and sends the
 * records through a TPaintState, which maps them to device coordinates and remembers the pen, font
 * and brush last set. The print document and WritePdf go through that same PaintPage, so preview
 * and paper match. The document holds a plain pointer to the pages, which must outlive its use.
 * Saving and loading share one field order, so a change to one side needs the same change to the
 * other.
 */
#include "reports/engine/frxPreview.h"

#include "reports/engine/frxDocument.h"
#include "platform/DeferredDeleteHold.h"
#include "widgets/richedit/RtfConverter.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDataStream>
#include <QImage>
#include <QPainter>
#include <QPrinter>
#include <QTextDocument>

#include <algorithm>

namespace harlock {

namespace {

constexpr quint32 StreamMagic = 0x46525850; // "FRXP"
constexpr quint16 StreamVersion = 1;
// Bounds a stream is checked against before anything is allocated.
constexpr quint32 MaxStreamPages = 1000000;
constexpr quint32 MaxPageObjects = 10000000;

// The record's font at a size in points for the device (pixels of the page times scale).
QFont ObjectFont(const TfrxPreparedObject& o, double scale, double dpi)
{
    QFont font(o.FontFamily);
    // Record sizes are pixels of the page, so the point size depends on both scale and device: 13
    // pixels at scale 1 on 96 dpi give 13 * 72 / 96 = 9.75 points, and at scale 12.5 on 1200 dpi
    // again 9.75. The floor of 0.1 keeps a zero or negative size away from setPointSizeF, which
    // does not accept it.
    font.setPointSizeF(std::max(0.1, o.FontPixels * scale * 72 / dpi));
    font.setBold(o.FontStyle & 1);
    font.setItalic(o.FontStyle & 2);
    font.setUnderline(o.FontStyle & 4);
    font.setStrikeOut(o.FontStyle & 8);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// Painter state set only when it changes: a page of many records writes far fewer
// state changes into a PDF.
// Records are mapped to device coordinates here rather than through a world transform,
// which PDF output would otherwise write with every text.
class TPaintState {
public:
    // The dpi is read once, with 96 for a painter that has no device, and is held at 1 or more
    // because ObjectFont divides by it.
    TPaintState(QPainter& painter, double scale, const QPointF& origin)
        : FPainter(painter), FScale(scale), FOrigin(origin),
          FDpi(painter.device() ? std::max(1, painter.device()->logicalDpiY()) : 96)
    {
    }
    QRectF Map(const QRectF& r) const
    {
        // With scale 2 and origin (10, 10), a record at (5, 5) sized 20 x 10 lands at (20, 20)
        // sized 40 x 20.
        return QRectF(FOrigin + r.topLeft() * FScale, r.size() * FScale);
    }
    QPointF Map(const QPointF& p) const { return FOrigin + p * FScale; }
    double Scale() const { return FScale; }
    void Pen(QRgb color, double width)
    {
        // The width compared is the record's own, before floor and scale; that is enough because
        // the scale is fixed for the life of the state.
        if (FHasPen && color == FPenColor && width == FPenWidth)
            return;
        QPen pen(QColor::fromRgba(color));
        pen.setWidthF(std::max(0.1, width) * FScale);
        FPainter.setPen(pen);
        FHasPen = true;
        FPenColor = color;
        FPenWidth = width;
    }
    void Font(const TfrxPreparedObject& o)
    {
        if (FHasFont && o.FontFamily == FFamily && o.FontPixels == FPixels && o.FontStyle == FStyle)
            return;
        FPainter.setFont(ObjectFont(o, FScale, FDpi));
        FHasFont = true;
        FFamily = o.FontFamily;
        FPixels = o.FontPixels;
        FStyle = o.FontStyle;
    }
    void NoBrush()
    {
        if (!FNoBrush)
            FPainter.setBrush(Qt::NoBrush);
        FNoBrush = true;
    }
    // After a record that set the painter itself.
    void Forget() { FHasPen = FHasFont = FNoBrush = false; }
    QPainter& Painter() { return FPainter; }

private:
    QPainter& FPainter;
    double FScale;
    QPointF FOrigin;
    double FDpi;
    // False means that the painter's setting is unknown, so the first request goes through
    // whatever the painter held before.
    bool FHasPen = false, FHasFont = false, FNoBrush = false;
    QRgb FPenColor = 0;
    double FPenWidth = 0;
    QString FFamily;
    int FPixels = 0, FStyle = 0;
};

void PaintFrame(TPaintState& state, const TfrxPreparedObject& o)
{
    // FrameTyp is a set of sides: 1 left, 2 right, 4 top, 8 bottom. A value of 12 draws two lines,
    // top and bottom, while 15 takes the single rectangle call below.
    if (!o.FrameTyp || qAlpha(o.FrameColor) == 0)
        return;
    state.Pen(o.FrameColor, o.FrameWidth);
    QPainter& painter = state.Painter();
    const QRectF r = state.Map(o.Rect);
    if ((o.FrameTyp & 15) == 15) {
        // drawRect also fills with the current brush, which would cover the content painted before
        // the frame.
        state.NoBrush();
        painter.drawRect(r);
        return;
    }
    if (o.FrameTyp & 1)
        painter.drawLine(r.topLeft(), r.bottomLeft());
    if (o.FrameTyp & 2)
        painter.drawLine(r.topRight(), r.bottomRight());
    if (o.FrameTyp & 4)
        painter.drawLine(r.topLeft(), r.topRight());
    if (o.FrameTyp & 8)
        painter.drawLine(r.bottomLeft(), r.bottomRight());
}

void PaintObject(TPaintState& state, const TfrxPreparedObject& o)
{
    QPainter& painter = state.Painter();
    const QRectF rect = state.Map(o.Rect);
    switch (o.Kind) {
    case TfrxPreparedObject::pkLine:
        state.Pen(o.FrameColor, o.FrameWidth);
        painter.drawLine(rect.topLeft(), rect.bottomRight());
        break;
    case TfrxPreparedObject::pkRect:
        if (qAlpha(o.Fill))
            painter.fillRect(rect, QColor::fromRgba(o.Fill));
        PaintFrame(state, o);
        break;
    case TfrxPreparedObject::pkPicture: {
        if (qAlpha(o.Fill))
            painter.fillRect(rect, QColor::fromRgba(o.Fill));
        const QImage image = QImage::fromData(o.Data);
        if (!image.isNull()) {
            // The picture keeps its proportions and sits at the top left: 200 x 100 in a 50 x 50
            // rectangle is drawn 50 x 25. Bytes that do not decode give a null image, and then
            // just the fill and the frame appear.
            const QSizeF fitted = QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio);
            painter.drawImage(QRectF(rect.topLeft(), fitted), image);
        }
        PaintFrame(state, o);
        break;
    }
    case TfrxPreparedObject::pkRich: {
        if (qAlpha(o.Fill))
            painter.fillRect(rect, QColor::fromRgba(o.Fill));
        QTextDocument document;
        // The RTF is taken from Data; Text is not used for this kind.
        ReadRtf(o.Data, document);
        document.setDocumentMargin(0);
        // The line width is in unscaled page pixels, because the painter itself is scaled below.
        // Lines therefore wrap at the same record width whatever the zoom.
        document.setTextWidth(std::max(1.0, o.Rect.width() - 2 * o.GapX));
        painter.save();
        // Intersecting keeps the page clip of PaintPage in force; replacing it would let a record
        // draw outside the page.
        painter.setClipRect(rect, Qt::IntersectClip);
        // Map already gives a device position, so the translation has to come before the scaling,
        // or the offset would be scaled twice.
        painter.translate(state.Map(o.Rect.topLeft() + QPointF(o.GapX, o.GapY)));
        painter.scale(state.Scale(), state.Scale());
        document.drawContents(&painter, QRectF(0, 0, o.Rect.width(), o.Rect.height()));
        painter.restore();
        state.Forget();
        PaintFrame(state, o);
        break;
    }
    case TfrxPreparedObject::pkText:
        if (qAlpha(o.Fill))
            painter.fillRect(rect, QColor::fromRgba(o.Fill));
        if (!o.Text.isEmpty()) {
            state.Font(o);
            state.Pen(o.FontColor, 1);
            const double gx = o.GapX * state.Scale(), gy = o.GapY * state.Scale();
            painter.drawText(rect.adjusted(gx, gy, -gx, -gy), o.Flags, o.Text);
        }
        PaintFrame(state, o);
        break;
    }
}

} // namespace

void frxPaintObject(QPainter& painter, const TfrxPreparedObject& o)
{
    // The caller's painter gets its own pen, font and brush back, since TPaintState changes them
    // and does not restore them.
    painter.save();
    TPaintState state(painter, 1, QPointF(0, 0));
    PaintObject(state, o);
    painter.restore();
}

void TfrxPreviewPages::AddFrom(const TfrxPreviewPages& other)
{
    Pages.insert(Pages.end(), other.Pages.begin(), other.Pages.end());
}

void TfrxPreviewPages::SaveToStream(QIODevice& device) const
{
    QDataStream out(&device);
    // The version is pinned on both sides so that the encoding of rectangles, strings and byte
    // arrays does not follow the Qt version in use.
    out.setVersion(QDataStream::Qt_6_0);
    out << StreamMagic << StreamVersion << quint32(Pages.size());
    for (const TfrxPreparedPage& page : Pages) {
        out << page.Size << quint32(page.Objects.size());
        for (const TfrxPreparedObject& o : page.Objects)
            out << quint8(o.Kind) << o.Rect << o.Text << o.FontFamily << qint32(o.FontPixels) << qint32(o.FontStyle)
                << quint32(o.FontColor) << quint32(o.Fill) << qint32(o.FrameTyp) << o.FrameWidth
                << quint32(o.FrameColor) << qint32(o.Flags) << o.GapX << o.GapY << o.Data;
    }
}

void TfrxPreviewPages::LoadFromStream(QIODevice& device)
{
    QDataStream in(&device);
    in.setVersion(QDataStream::Qt_6_0);
    quint32 magic = 0, count = 0;
    quint16 version = 0;
    in >> magic >> version >> count;
    const auto bad = [] { return Exception(QStringLiteral("The stream is not a prepared report.")); };
    if (in.status() != QDataStream::Ok || magic != StreamMagic || version != StreamVersion || count > MaxStreamPages)
        throw bad();
    std::vector<TfrxPreparedPage> pages;
    for (quint32 p = 0; p < count; ++p) {
        TfrxPreparedPage page;
        quint32 objects = 0;
        in >> page.Size >> objects;
        if (in.status() != QDataStream::Ok || objects > MaxPageObjects)
            throw bad();
        // A failed read ends the loop instead of running on to the count the stream claims, and
        // the status check after it refuses the stream. Records are appended one by one, so memory
        // grows with the data read and not with that count.
        for (quint32 i = 0; i < objects && in.status() == QDataStream::Ok; ++i) {
            TfrxPreparedObject o;
            quint8 kind = 0;
            qint32 pixels = 0, style = 0, frame = 0, flags = 0;
            quint32 fontColor = 0, fill = 0, frameColor = 0;
            in >> kind >> o.Rect >> o.Text >> o.FontFamily >> pixels >> style >> fontColor >> fill >> frame
                >> o.FrameWidth >> frameColor >> flags >> o.GapX >> o.GapY >> o.Data;
            // pkPicture is the last kind; the check comes before the cast because PaintObject has
            // no branch for a higher value.
            if (kind > TfrxPreparedObject::pkPicture)
                throw bad();
            o.Kind = TfrxPreparedObject::TKind(kind);
            o.FontPixels = pixels;
            o.FontStyle = style;
            o.FontColor = fontColor;
            o.Fill = fill;
            o.FrameTyp = frame;
            o.FrameColor = frameColor;
            o.Flags = flags;
            page.Objects.push_back(std::move(o));
        }
        if (in.status() != QDataStream::Ok)
            throw bad();
        pages.push_back(std::move(page));
    }
    // The pages are replaced only after the whole stream has been read, so a throw above leaves
    // the old ones untouched.
    Pages = std::move(pages);
}

void TfrxPreviewPages::PaintPage(QPainter& painter, int page, const QRectF& target) const
{
    if (page < 0 || page >= Count())
        return;
    const TfrxPreparedPage& p = Pages[size_t(page)];
    if (p.Size.isEmpty())
        return;
    // The smaller ratio lets the whole page fit: 800 x 1000 into 400 x 600 gives min(0.5, 0.6) =
    // 0.5, so the page covers 400 x 500 from the target's top left. The empty-size check above
    // keeps zero out of the divisions.
    const double scale = std::min(target.width() / p.Size.width(), target.height() / p.Size.height());
    painter.save();
    painter.setClipRect(QRectF(target.topLeft(), p.Size * scale));
    TPaintState state(painter, scale, target.topLeft());
    for (const TfrxPreparedObject& o : p.Objects)
        PaintObject(state, o);
    painter.restore();
}

// Rich views are left out, so FindText does not see their words. A page number out of range gives
// an empty list.
QStringList TfrxPreviewPages::PageTexts(int page) const
{
    QStringList out;
    if (page < 0 || page >= Count())
        return out;
    for (const TfrxPreparedObject& o : Pages[size_t(page)].Objects)
        if (o.Kind == TfrxPreparedObject::pkText)
            out << o.Text;
    return out;
}

TfrxPreparedReport::TfrxPreparedReport(const TfrxPreviewPages* pages) : FPages(pages)
{
    // The print document's own header and footer are emptied, since a prepared page already holds
    // all that is to appear on it.
    Titles.Header.clear();
    Titles.Footer.clear();
}

// Nothing to lay out: the records already have their places on the page.
void TfrxPreparedReport::Layout(QPainter& painter, const QRect& body)
{
    Q_UNUSED(painter);
    Q_UNUSED(body);
}

void TfrxPreparedReport::PaintPage(QPainter& painter, int page, const QRect& body)
{
    if (FPages)
        FPages->PaintPage(painter, page, QRectF(body));
}

void TfrxPreparedReport::SetupPrinter(QPrinter& printer) const
{
    // A4 in page pixels stands in when there are no pages.
    QSizeF size(210 * frxMmToPx, 297 * frxMmToPx);
    if (FPages && FPages->Count() > 0)
        size = FPages->Pages.front().Size;
    const QSizeF mm(size.width() / frxMmToPx, size.height() / frxMmToPx);
    printer.setFullPage(true);
    // Landscape paper is already wider than high in the size itself, so the orientation stays
    // Portrait; Landscape would swap the sides again.
    printer.setPageOrientation(QPageLayout::Portrait);
    printer.setPageSize(QPageSize(mm, QPageSize::Millimeter));
    printer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Millimeter);
}

int TfrxPreparedReport::WritePdf(const QString& fileName) const
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    SetupPrinter(printer);
    const int count = PageCount();
    // Leaves before painting begins; past this point FPages is not null, because PageCount gives 0
    // without it.
    if (count == 0)
        return 0;
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    // With full page and zero margins set, this is the whole paper in printer pixels, measured
    // from its top left corner.
    const QRect body(QPoint(0, 0), printer.pageLayout().paintRectPixels(printer.resolution()).size());
    int printed = 0;
    // The pages serve events: a window closed meanwhile is deleted after them.
    const TDeferredDeleteHold hold;
    for (int p = 0; p < count; ++p) {
        // Asked before a page is started, so an abort leaves no half-painted page and the answer
        // counts the finished ones.
        if (AbortQuery && AbortQuery())
            break;
        if (p > 0)
            printer.newPage();
        FPages->PaintPage(painter, p, QRectF(body));
        ++printed;
        // The event loop keeps running between pages of a long report.
        if (YieldBetweenPages)
            QCoreApplication::processEvents();
    }
    painter.end();
    return printed;
}

int TfrxPreparedReport::FindText(const QString& text, int from) const
{
    if (!FPages || text.isEmpty())
        return -1;
    // A negative start counts as page 0. To go on after a hit on page 3, a caller passes 4, as the
    // start page itself is searched too.
    for (int p = std::max(0, from); p < FPages->Count(); ++p)
        for (const QString& t : FPages->PageTexts(p))
            if (t.contains(text, Qt::CaseInsensitive))
                return p;
    return -1;
}

} // namespace harlock
