#include "dataio/export/ExportXlsDrawing.h"

#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace harlock {

namespace {

constexpr int kTile = 4;

// Rows of four pixels, bit 3 the leftmost.
constexpr std::array<std::array<uint8_t, 4>, ptThinThinSpots + 1> kPatternTiles = {{
    {0x0, 0x0, 0x0, 0x0}, // none
    {0x0, 0x0, 0x0, 0x0}, // solid: the background alone
    {0xA, 0x5, 0xA, 0x5}, // chess
    {0x7, 0xD, 0x7, 0xD}, // white spots
    {0x8, 0x2, 0x8, 0x2}, // black spots
    {0xF, 0xF, 0x0, 0x0}, // bold horizontal
    {0xC, 0xC, 0xC, 0xC}, // bold vertical
    {0x3, 0x6, 0xC, 0x9}, // bold diagonal right
    {0xC, 0x6, 0x3, 0x9}, // bold diagonal left
    {0xC, 0xC, 0x3, 0x3}, // bold chess
    {0x9, 0xF, 0x9, 0xF}, // ring mail
    {0xF, 0x0, 0x0, 0x0}, // thin horizontal
    {0x8, 0x8, 0x8, 0x8}, // thin vertical
    {0x8, 0x4, 0x2, 0x1}, // thin diagonal left
    {0x1, 0x2, 0x4, 0x8}, // thin diagonal right
    {0xF, 0x8, 0x8, 0x8}, // cells
    {0x9, 0x6, 0x6, 0x9}, // criss-cross
    {0x8, 0x0, 0x2, 0x0}, // thin spots
    {0x8, 0x0, 0x0, 0x0}, // thin thin spots
}};

struct TBorderLook {
    int Width;
    Qt::PenStyle Style;
    bool Double;
};

TBorderLook BorderLook(TxlsBorderStyle style)
{
    switch (style) {
    case bstThin: return {1, Qt::SolidLine, false};
    case bstMedium: return {2, Qt::SolidLine, false};
    case bstDashed: return {1, Qt::DashLine, false};
    case bstDotted: return {1, Qt::DotLine, false};
    case bstThick: return {3, Qt::SolidLine, false};
    case bstDouble: return {1, Qt::SolidLine, true};
    case bstHair: return {1, Qt::DotLine, false};
    case bstMediumDashed: return {2, Qt::DashLine, false};
    case bstDashDot: return {1, Qt::DashDotLine, false};
    case bstMediumDashDot: return {2, Qt::DashDotLine, false};
    case bstDashDotDot: return {1, Qt::DashDotDotLine, false};
    case bstMediumDashDotDot: return {2, Qt::DashDotDotLine, false};
    case bstSlantedDashDot: return {2, Qt::DashDotLine, false};
    case bstNone: break;
    }
    return {0, Qt::NoPen, false};
}

void DrawBorderLine(QPainter& painter, const QLine& line, const TxlsBorder& border, bool vertical)
{
    const TBorderLook look = BorderLook(border.Style);
    if (look.Width == 0)
        return;
    QPen pen(XlsColorOf(border.Color), look.Width, look.Style, Qt::FlatCap);
    painter.setPen(pen);
    if (!look.Double) {
        painter.drawLine(line);
        return;
    }
    const QPoint shift = vertical ? QPoint(2, 0) : QPoint(0, 2);
    painter.drawLine(line.translated(-shift / 2));
    painter.drawLine(line.translated(shift / 2));
}

} // namespace

QColor XlsColorOf(int index)
{
    // The palette entries after the 40 colours.
    static constexpr std::array<uint32_t, kXlsPaletteSize - kXlsColorCount> kExtra = {
        0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
        0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF};
    if (index < 0 || index >= kXlsPaletteSize)
        return Qt::black;
    const uint32_t rgb = index < kXlsColorCount ? XlsColorRGB(TxlsColor(index))
                                                : kExtra[size_t(index - kXlsColorCount)];
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

std::array<uint8_t, 4> XlsPatternTile(TxlsPattern pattern)
{
    return pattern <= ptThinThinSpots ? kPatternTiles[pattern] : kPatternTiles[ptNone];
}

void DrawXlsPatternTile(QPainter& painter, int x, int y, TxlsPattern pattern, const QColor& pen)
{
    const std::array<uint8_t, 4> tile = XlsPatternTile(pattern);
    for (int row = 0; row < kTile; ++row)
        for (int column = 0; column < kTile; ++column)
            if (tile[size_t(row)] & (0x8 >> column))
                painter.fillRect(x + column, y + row, 1, 1, pen);
}

void DrawBorderStyleSample(QPainter& painter, const QRect& box, TxlsBorderStyle style,
                           const QColor& color)
{
    painter.save();
    if (style == bstNone) {
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("None"));
    } else {
        const int y = box.center().y();
        const TBorderLook look = BorderLook(style);
        QPen pen(color, look.Width, look.Style, Qt::FlatCap);
        painter.setPen(pen);
        const QLine line(box.left() + 4, y, box.right() - 4, y);
        if (look.Double) {
            painter.drawLine(line.translated(0, -1));
            painter.drawLine(line.translated(0, 1));
        } else {
            painter.drawLine(line);
        }
    }
    painter.restore();
}

void DrawXlsPatternSample(QPainter& painter, const QRect& box, TxlsPattern pattern,
                          TxlsColor background, TxlsColor foreground)
{
    painter.save();
    if (pattern == ptNone) {
        painter.fillRect(box, Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(box, Qt::AlignCenter, QStringLiteral("None"));
    } else {
        painter.fillRect(box, XlsColorOf(background));
        painter.setClipRect(box);
        const QColor pen = XlsColorOf(foreground);
        for (int y = box.top(); y <= box.bottom() - kTile; y += kTile)
            for (int x = box.left(); x <= box.right(); x += kTile)
                DrawXlsPatternTile(painter, x, y, pattern, pen);
    }
    painter.restore();
}

void DrawXlsFormatSample(QPainter& painter, const QRect& box, const TxlsFormat& format,
                         const QString& text)
{
    painter.save();
    const TxlsFill& fill = format.Fill;
    if (fill.Pattern == ptNone) {
        painter.fillRect(box, Qt::white);
    } else {
        painter.fillRect(box, XlsColorOf(fill.Background));
        if (fill.Pattern != ptSolid) {
            painter.setClipRect(box);
            const QColor pen = XlsColorOf(fill.Foreground);
            for (int y = box.top(); y <= box.bottom(); y += kTile)
                for (int x = box.left(); x <= box.right(); x += kTile)
                    DrawXlsPatternTile(painter, x, y, fill.Pattern, pen);
            painter.setClipping(false);
        }
    }
    QFont font = format.Font.ToFont();
    font.setPixelSize(std::max(6, format.Font.Size * 4 / 3));
    painter.setFont(font);
    painter.setPen(XlsColorOf(format.Font.Color));
    Qt::Alignment align;
    switch (format.Alignment.Horizontal) {
    case halCenter: align = Qt::AlignHCenter; break;
    case halRight: align = Qt::AlignRight; break;
    case halFill: align = Qt::AlignJustify; break;
    default: align = Qt::AlignLeft; break;
    }
    switch (format.Alignment.Vertical) {
    case valTop: align |= Qt::AlignTop; break;
    case valCenter:
    case valJustify: align |= Qt::AlignVCenter; break;
    default: align |= Qt::AlignBottom; break;
    }
    painter.drawText(box.adjusted(4, 3, -4, -3), int(align), text);
    const QRect b = box.adjusted(2, 2, -2, -2);
    DrawBorderLine(painter, QLine(b.topLeft(), b.topRight()), format.Borders.Top, false);
    DrawBorderLine(painter, QLine(b.bottomLeft(), b.bottomRight()), format.Borders.Bottom, false);
    DrawBorderLine(painter, QLine(b.topLeft(), b.bottomLeft()), format.Borders.Left, true);
    DrawBorderLine(painter, QLine(b.topRight(), b.bottomRight()), format.Borders.Right, true);
    painter.restore();
}

void FillBoxColor(QPainter& painter, const QRect& box, const QColor& color)
{
    painter.save();
    painter.fillRect(box, color);
    painter.setPen(Qt::darkGray);
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.restore();
}

void FillBoxXlsColor(QPainter& painter, const QRect& box, TxlsColor color)
{
    FillBoxColor(painter, box, XlsColorOf(color));
}

void PressBox(QWidget* box)
{
    if (box)
        box->move(box->pos() + QPoint(1, 1));
}

void ReleaseBox(QWidget* box)
{
    if (box)
        box->move(box->pos() - QPoint(1, 1));
}

void SetStyleFlag(TxlsFontStyles& styles, TxlsFontStyle flag, bool on)
{
    styles = on ? TxlsFontStyles(styles | flag) : TxlsFontStyles(styles & ~flag);
}

QColor LightSelectionColor(const QColor& buttonFace, const QColor& highlight, const QColor& window)
{
    const QRgb face = buttonFace.rgb() & 0xFFFFFF;
    if (face == 0 || face == 0xFFFFFF)
        return highlight;
    auto mix = [](int a, int b, int c) {
        return std::clamp((-2 * a + 30 * b + 72 * c) / 100, 0, 255);
    };
    return QColor(mix(buttonFace.red(), highlight.red(), window.red()),
                  mix(buttonFace.green(), highlight.green(), window.green()),
                  mix(buttonFace.blue(), highlight.blue(), window.blue()));
}

void TreeListCustomDrawCell(TcxTreeList* list, QPainter* painter, TcxTreeListCustomDrawInfo& info)
{
    const QPalette& p = list->palette();
    QColor background = p.color(QPalette::Base);
    if (info.Selected)
        background = list->hasFocus()
                         ? LightSelectionColor(p.color(QPalette::Button), p.color(QPalette::Highlight),
                                               p.color(QPalette::Base))
                         : p.color(QPalette::Inactive, QPalette::Mid);
    painter->fillRect(info.Bounds, background);
    painter->setFont(info.Font);
    painter->setPen(p.color(QPalette::Text));
    painter->drawText(info.Bounds.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, info.Text);
    info.Done = true;
}

} // namespace harlock
