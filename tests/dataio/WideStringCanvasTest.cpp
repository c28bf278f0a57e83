/*
 * Paints through a probe control onto a recording device and checks what the wide string canvas
 * sent there: how long texts are split, where the pieces and the pen end up, and how clipping and
 * background fills behave. The canvas can be used for drawing just while PaintTo runs, so each
 * test puts its drawing calls into the probe's Paint function. The recorded texts and fills are
 * compared after PaintTo returns.
 */
#include "dataio/controls/Sorrel3CustomControl.h"
#include "tests/dataio/RecordingPaintDevice.h"

#include "foundation/util/Exception.h"

#include <QFontMetrics>

#include <gtest/gtest.h>

#include <functional>

namespace harlock {
namespace {

// Forwards the control's paint step to Paint, which must be set before PaintTo: calling an empty
// std::function throws.
class TProbe : public TTolvCustomControl {
public:
    std::function<void(TTolvWideStringCanvas&)> Paint;

protected:
    void PaintClient() override { Paint(*Canvas()); }
};

// The letters run from a to z and repeat, so a shifted or swapped chunk is noticed: 4094 leaves 12
// over 26, and the second chunk starts with "m".
QString Long(int units)
{
    QString s;
    for (int i = 0; i < units; ++i)
        s += QChar(u'a' + i % 26);
    return s;
}

TEST(WideStringCanvas, LongTextsGoOutInChunksAndLeaveThePenAfterThem)
{
    // A chunk holds at most 4094 units: 4095 leaves a chunk of one, and 10000 leaves 1812 after
    // two full ones.
    const struct {
        int Units;
        bool RightToLeft;
        std::vector<int> Chunks; // in drawing order
    } cases[] = {
        {0, false, {0}},
        {4094, false, {4094}},
        {4095, false, {4094, 1}},
        {10000, false, {4094, 4094, 1812}},
        {10000, true, {4094, 4094, 1812}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Units << (c.RightToLeft ? " rtl" : " ltr"));
        const QString text = Long(c.Units);
        test::TRecordingDevice device;
        TProbe probe;
        probe.setLayoutDirection(c.RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
        int penX = 0;
        int whole = 0;
        std::vector<int> widths;
        probe.Paint = [&](TTolvWideStringCanvas& canvas) {
            EXPECT_EQ(canvas.RightToLeft(), c.RightToLeft);
            canvas.WideTextOut(10, 20, text);
            penX = canvas.PenPos().x();
            EXPECT_EQ(canvas.PenPos().y(), 20);
            whole = canvas.WideTextWidth(text);
            // Measured inside the paint with the canvas that drew the chunks, so the widths fit
            // the recorded positions.
            for (const auto& t : device.Engine.Texts)
                widths.push_back(canvas.WideTextWidth(t.Text));
        };
        probe.PaintTo(&device);
        const auto& texts = device.Engine.Texts;
        if (c.Units == 0) {
            // Qt issues no item for an empty text; the pen still moves.
            EXPECT_LE(texts.size(), 1u);
            EXPECT_EQ(penX, c.RightToLeft ? 10 + 1 : 10);
            continue;
        }
        ASSERT_EQ(texts.size(), c.Chunks.size());
        // Right to left, drawing starts at the right edge of the whole text plus one pixel, and x
        // moves left from there.
        int x = c.RightToLeft ? 10 + whole + 1 : 10;
        QString rest = text;
        int sum = 0;
        for (size_t i = 0; i < texts.size(); ++i) {
            EXPECT_EQ(texts[i].Text.size(), c.Chunks[i]) << i;
            // Right to left, the chunks are cut from the end of the string, so the 1812 units
            // drawn last are the beginning of the text.
            const QString expected = c.RightToLeft ? rest.right(c.Chunks[i]) : rest.left(c.Chunks[i]);
            EXPECT_EQ(texts[i].Text, expected) << i;
            if (c.RightToLeft)
                rest.chop(c.Chunks[i]);
            else
                rest.remove(0, c.Chunks[i]);
            // Each chunk starts where the last one ended.
            EXPECT_EQ(int(texts[i].Pos.x()), c.RightToLeft ? x - widths[i] : x) << i;
            EXPECT_EQ(texts[i].Direction, c.RightToLeft ? Qt::RightToLeft : Qt::LeftToRight);
            x += c.RightToLeft ? -widths[i] : widths[i];
            sum += widths[i];
        }
        EXPECT_TRUE(rest.isEmpty());
        // If the chunk widths add up to whole, x is back at 11 after a right-to-left run and the
        // pen stands at 12 + whole. Left to right it is simply the start plus the widths.
        EXPECT_EQ(penX, c.RightToLeft ? x + whole + 1 : 10 + sum);
    }
}

// The fill depends on whether the brush has a style at all: a dense pattern fills the rectangle
// with its plain colour just as a solid one does.
TEST(WideStringCanvas, TextRectClipsAndFillsUnlessTheBrushIsClear)
{
    const struct {
        Qt::BrushStyle Brush;
        bool Filled;
    } cases[] = {{Qt::NoBrush, false}, {Qt::SolidPattern, true}, {Qt::Dense4Pattern, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.Brush));
        test::TRecordingDevice device;
        TProbe probe;
        const QRect rect(5, 5, 40, 12);
        probe.Paint = [&](TTolvWideStringCanvas& canvas) {
            canvas.SetBrush(QBrush(Qt::yellow, c.Brush));
            // The text starts at 7, 6 while the rectangle starts at 5, 5, so a mix-up of the two
            // shows in the position check.
            canvas.WideTextRect(rect, 7, 6, QStringLiteral("Ж€ clipped text"));
        };
        probe.PaintTo(&device);
        const auto& e = device.Engine;
        // One call; font fallback may split it into runs.
        ASSERT_FALSE(e.Texts.empty());
        QString drawn;
        for (const auto& t : e.Texts) {
            drawn += t.Text;
            EXPECT_TRUE(t.Clipped);
            EXPECT_EQ(t.Clip, QRectF(rect));
        }
        EXPECT_EQ(drawn, QStringLiteral("Ж€ clipped text"));
        EXPECT_EQ(int(e.Texts[0].Pos.x()), 7);
        if (c.Filled) {
            ASSERT_EQ(e.Fills.size(), 1u);
            EXPECT_EQ(e.Fills[0].Rect, QRectF(rect));
            EXPECT_EQ(e.Fills[0].Color, QColor(Qt::yellow));
        } else {
            EXPECT_TRUE(e.Fills.empty());
        }
    }
}

TEST(WideStringCanvas, AThrowingPaintLeavesTheCanvasReleased)
{
    test::TRecordingDevice device;
    TProbe probe;
    bool bound = false;
    probe.Paint = [&](TTolvWideStringCanvas& canvas) {
        // Noted before the throw, so the checks below compare against a canvas that really was
        // bound and locked.
        bound = canvas.HandleAllocated() && canvas.Locked();
        throw Exception(QStringLiteral("paint failed"));
    };
    // The exception must reach the caller of PaintTo, with the canvas unbound and unlocked on the
    // way out.
    EXPECT_THROW(probe.PaintTo(&device), Exception);
    EXPECT_TRUE(bound);
    EXPECT_FALSE(probe.Canvas()->HandleAllocated());
    EXPECT_FALSE(probe.Canvas()->Locked());
    // Outside a paint cycle the canvas refuses to draw.
    EXPECT_THROW(probe.Canvas()->WideTextOut(0, 0, QStringLiteral("x")), Exception);
}

} // namespace
} // namespace harlock
