// The wizard's samples of XLS border styles, cell formats and RTF styles, painted into
// images and read back pixel by pixel.
#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4Messages.h"
#include "exportkit/Halvane4RTF.h"
#include "exportkit/Halvane4XLSFormat.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace harlock;

namespace {

bool Dark(const QImage& image, int x, int y)
{
    return qGray(image.pixel(x, y)) < 100;
}

QImage Paint(int w, int h, const std::function<void(QPainter&, const QRect&)>& draw)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    draw(p, image.rect());
    return image;
}

// Alternating run lengths of dark and light pixels along a row from x, starting dark.
std::vector<int> Runs(const QImage& image, int y, int from, int to)
{
    std::vector<int> runs;
    bool dark = true;
    int count = 0;
    for (int x = from; x < to; ++x) {
        if (Dark(image, x, y) == dark) {
            ++count;
            continue;
        }
        runs.push_back(count);
        dark = !dark;
        count = 1;
    }
    runs.push_back(count);
    return runs;
}

QRect InkBox(const QImage& image)
{
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (Dark(image, x, y))
                ink |= QRect(x, y, 1, 1);
    return ink;
}

} // namespace

// Each style's pen: the rows it covers around the middle, the dash runs from x 10 (whole
// periods only; the last one may be cut by the end at width - 10).
TEST(StylePreview, BorderStyleLines)
{
    struct TCase {
        TxlsBorderStyle Style;
        std::vector<int> DarkRows; // offsets from the middle row
        std::vector<int> Period;   // empty: solid
    };
    const TCase cases[] = {
        {bstThin, {0}, {}},
        {bstMedium, {0, 1}, {}},
        {bstDashed, {0}, {7, 7}},
        {bstDotted, {0}, {3, 3}},
        {bstThick, {-1, 0, 1}, {}},
        {bstDouble, {-1, 1}, {}},
        {bstHair, {0}, {2, 2}},
        {bstMediumDashed, {0, 1}, {7, 7}},
        {bstDashDot, {0}, {7, 4, 3, 4}},
        {bstMediumDashDot, {0, 1}, {7, 4, 3, 4}},
        {bstDashDotDot, {0}, {7, 4, 3, 4, 3, 4}},
        {bstMediumDashDotDot, {0, 1}, {7, 4, 3, 4, 3, 4}},
        {bstSlantedDashDot, {0, 1}, {7, 4, 3, 4}},
    };
    constexpr int kW = 130, kH = 21, kMid = kH / 2;
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Style));
        const QImage image = Paint(kW, kH, [&](QPainter& p, const QRect& r) {
            DrawBorderStyleSample(p, r, c.Style, Qt::black);
        });
        for (int dy = -3; dy <= 3; ++dy) {
            const bool expected = std::find(c.DarkRows.begin(), c.DarkRows.end(), dy) != c.DarkRows.end();
            EXPECT_EQ(Dark(image, 10, kMid + dy), expected) << "row " << dy;
        }
        const int row = kMid + c.DarkRows.front();
        EXPECT_FALSE(Dark(image, 9, row));
        EXPECT_FALSE(Dark(image, kW - 10, row));
        EXPECT_EQ(InkBox(image).left(), 10);
        const std::vector<int> runs = Runs(image, row, 10, kW - 10);
        if (c.Period.empty()) {
            EXPECT_EQ(runs, std::vector<int>{kW - 20});
            continue;
        }
        ASSERT_GT(runs.size(), c.Period.size());
        for (size_t i = 0; i + 1 < runs.size(); ++i)
            EXPECT_EQ(runs[i], c.Period[i % c.Period.size()]) << "run " << i;
    }
}

TEST(StylePreview, NoBorderStyleIsItsText)
{
    EXPECT_EQ(LoadMessage(sHVM_BorderStyleNone), QStringLiteral("None"));
    const QImage image = Paint(120, 24, [](QPainter& p, const QRect& r) {
        DrawBorderStyleSample(p, r, bstNone, Qt::black);
    });
    const QRect ink = InkBox(image);
    ASSERT_FALSE(ink.isEmpty());
    // A centred word, not a line across the box.
    EXPECT_LE(std::abs(ink.center().x() - 60), 2);
    EXPECT_GT(ink.left(), 30);
    EXPECT_GT(ink.height(), 4);

    // The text is the message table's: a translation through the hook is drawn instead.
    THalvaneLocale::Instance().SetOnGetMessage([](int id, QString& text) {
        if (id == sHVM_BorderStyleNone)
            text = QStringLiteral("----------------");
    });
    const QImage hooked = Paint(120, 24, [](QPainter& p, const QRect& r) {
        DrawBorderStyleSample(p, r, bstNone, Qt::black);
    });
    THalvaneLocale::Instance().SetOnGetMessage(nullptr);
    EXPECT_GT(InkBox(hooked).width(), ink.width() + 20);
}

// "Aa Zz" with 5-pixel margins by the horizontal and vertical alignment.
TEST(StylePreview, FormatTextPlacedByTheAlignments)
{
    constexpr int kW = 200, kH = 60;
    const auto left = [](const QRect& r) { return r.left() >= 5 && r.left() <= 7; };
    const auto right = [](const QRect& r) { return r.right() <= kW - 6 && r.right() >= kW - 8; };
    const auto centre = [](const QRect& r) { return std::abs(r.center().x() - kW / 2) <= 2; };
    const auto top = [](const QRect& r) { return r.top() >= 5 && r.top() <= 11; };
    const auto middle = [](const QRect& r) { return std::abs(r.center().y() - kH / 2) <= 3; };
    const auto bottom = [](const QRect& r) { return r.bottom() <= kH - 6 && r.bottom() >= kH - 14; };
    struct TCase {
        TxlsHorizontalAlignment H;
        TxlsVerticalAlignment V;
        std::function<bool(const QRect&)> Horizontal, Vertical;
    };
    const TCase cases[] = {
        {halGeneral, valBottom, left, bottom}, {halLeft, valTop, left, top},
        {halCenter, valCenter, centre, middle}, {halRight, valBottom, right, bottom},
        {halRight, valTop, right, top},         {halFill, valCenter, left, middle},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.H) << "/" << int(c.V));
        TxlsFormat format;
        format.Font.Size = 14;
        format.Alignment = {c.H, c.V};
        const QImage image = Paint(kW, kH, [&](QPainter& p, const QRect& r) { DrawXlsFormatSample(p, r, format); });
        const QRect ink = InkBox(image);
        EXPECT_TRUE(c.Horizontal(ink)) << ink.left() << ".." << ink.right();
        EXPECT_TRUE(c.Vertical(ink)) << ink.top() << ".." << ink.bottom();
    }
}

// Underlines below the letters: single kinds under the text, accounting kinds across the
// cell, double kinds in two lines.
TEST(StylePreview, FormatUnderlineKinds)
{
    constexpr int kW = 200, kH = 60;
    auto paint = [&](TxlsFontUnderline underline) {
        TxlsFormat format;
        format.Font.Size = 16;
        format.Font.Underline = underline;
        format.Alignment = {halCenter, valCenter};
        return Paint(kW, kH, [&](QPainter& p, const QRect& r) { DrawXlsFormatSample(p, r, format); });
    };
    const int letters = InkBox(paint(fulNone)).bottom();
    struct TCase {
        TxlsFontUnderline Kind;
        int Lines;
        bool AcrossCell;
    };
    const TCase cases[] = {
        {fulSingle, 1, false},
        {fulDouble, 2, false},
        {fulSingleAccounting, 1, true},
        {fulDoubleAccounting, 2, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(int(c.Kind));
        const QImage image = paint(c.Kind);
        int lines = 0, leftmost = kW;
        bool previous = false;
        for (int y = letters + 1; y < kH; ++y) {
            bool any = false;
            for (int x = 0; x < kW; ++x)
                if (Dark(image, x, y)) {
                    any = true;
                    leftmost = std::min(leftmost, x);
                }
            lines += any && !previous;
            previous = any;
        }
        EXPECT_EQ(lines, c.Lines);
        if (c.AcrossCell)
            EXPECT_EQ(leftmost, 5);
        else
            EXPECT_GT(leftmost, 40);
    }
}

// The background, the pattern's motif tiled from the corner, and borders 2 pixels inside.
TEST(StylePreview, FormatFillPatternAndBorders)
{
    TxlsFormat format;
    format.Fill = {clrYellow, ptChess, clrBlue};
    format.Borders.Top = {bstThin, clrRed};
    format.Borders.Left = {bstThick, clrGreen};
    const QImage image = Paint(80, 40, [&](QPainter& p, const QRect& r) { DrawXlsFormatSample(p, r, format, QString()); });
    const QColor yellow = XlsColorOf(clrYellow), blue = XlsColorOf(clrBlue);
    // Chess rows 1010 / 0101 in the far corner.
    EXPECT_EQ(image.pixelColor(72, 32), blue);
    EXPECT_EQ(image.pixelColor(73, 32), yellow);
    EXPECT_EQ(image.pixelColor(72, 33), yellow);
    EXPECT_EQ(image.pixelColor(73, 33), blue);
    // Top border on row 2 to x 77; the thick left one over columns 1-3.
    EXPECT_EQ(image.pixelColor(40, 2), XlsColorOf(clrRed));
    EXPECT_EQ(image.pixelColor(77, 2), XlsColorOf(clrRed));
    EXPECT_NE(image.pixelColor(40, 1), XlsColorOf(clrRed));
    EXPECT_NE(image.pixelColor(40, 3), XlsColorOf(clrRed));
    for (int x : {1, 2, 3})
        EXPECT_EQ(image.pixelColor(x, 20), XlsColorOf(clrGreen)) << x;
    EXPECT_NE(image.pixelColor(4, 20), XlsColorOf(clrGreen));

    // A background without a pattern is no fill in the workbook, and none in the sample.
    format.Fill = {clrYellow, ptNone, clrBlue};
    const QImage plain = Paint(80, 40, [&](QPainter& p, const QRect& r) { DrawXlsFormatSample(p, r, format, QString()); });
    EXPECT_EQ(plain.pixelColor(40, 20), QColor(Qt::white));
    format.Fill.Pattern = ptSolid;
    const QImage solid = Paint(80, 40, [&](QPainter& p, const QRect& r) { DrawXlsFormatSample(p, r, format, QString()); });
    EXPECT_EQ(solid.pixelColor(40, 20), yellow);

    // Every pattern from 2 on has its own motif.
    for (int a = ptChess; a <= ptThinThinSpots; ++a) {
        EXPECT_NE(XlsPatternTile(TxlsPattern(a)), XlsPatternTile(ptNone)) << a;
        for (int b = a + 1; b <= ptThinThinSpots; ++b)
            EXPECT_NE(XlsPatternTile(TxlsPattern(a)), XlsPatternTile(TxlsPattern(b))) << a << " " << b;
    }
}

// The highlight goes under the text only when allowed and unlike the background.
TEST(StylePreview, RtfHighlightOnlyWhenItDiffers)
{
    struct TCase {
        const char* Name;
        bool AllowBackground, AllowHighlight;
        TColor Background, Highlight;
        bool Highlighted;
    };
    const TCase cases[] = {
        {"differs", true, true, 0xFFFFFF, 0x00FFFF, true},
        {"not allowed", true, false, 0xFFFFFF, 0x00FFFF, false},
        // Compared with the style's own background even when that is not painted.
        {"background not allowed", false, true, 0x00FFFF, 0x00FFFF, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TrtfStyle style;
        style.AllowBackground = c.AllowBackground;
        style.AllowHighlight = c.AllowHighlight;
        style.BackgroundColor = c.Background;
        style.HighlightColor = c.Highlight;
        style.Font.setPixelSize(24);
        const QImage image = Paint(200, 60, [&](QPainter& p, const QRect& r) { DrawRtfStyleSample(p, r, style); });
        const QColor corner = image.pixelColor(1, 1);
        const QColor background(int(c.Background & 0xFF), int((c.Background >> 8) & 0xFF), int(c.Background >> 16));
        EXPECT_EQ(corner, c.AllowBackground ? background : QColor(Qt::white));
        // Yellow (0x00FFFF is blue 0, green and red full) beside the text, not in the corner.
        bool found = false;
        for (int x = 40; x < 160 && !found; ++x)
            found = image.pixelColor(x, 30) == QColor(0xFF, 0xFF, 0) && corner != QColor(0xFF, 0xFF, 0);
        EXPECT_EQ(found, c.Highlighted);
    }
}
