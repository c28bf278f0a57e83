// The style previews of the XLSX and DOCX pages: "Aa Zz" placed by the alignments, over
// the background or white.
#include "exportkit/Halvane4Docx.h"
#include "exportkit/Halvane4Xlsx.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

using namespace harlock;

namespace {

// The box the preview is drawn into; the limits in the tests below are measured in its own
// coordinates, 0..199 by 0..59.
constexpr int kW = 200, kH = 60;

// The box of the text's dark pixels, and the colour of the top-left corner.
QRect Ink(const std::function<void(QPainter&, const QRect&)>& draw, QColor& corner)
{
    // Ten pixels of margin lie on each side of the box, so text that runs out of it still lands in
    // the image and shows up as a negative or too large coordinate instead of being cut off.
    QImage image(kW + 20, kH + 20, QImage::Format_RGB32);
    image.fill(Qt::gray);
    {
        QPainter p(&image);
        draw(p, QRect(10, 10, kW, kH));
    }
    // Taken at the box's own corner, not the image's, so it stays gray when the preview fills no
    // background.
    corner = image.pixelColor(10, 10);
    // Starts as a null rectangle, which a union replaces by the first dark pixel's; without dark
    // pixels it stays empty. The gray fill and the white and yellow backgrounds all have a gray
    // value far above 60, so they never count as text.
    QRect ink;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 60)
                ink |= QRect(x - 10, y - 10, 1, 1);
    return ink;
}

} // namespace

TEST(OfficePreview, TextPlacedByTheAlignments)
{
    struct TCase {
        TMSCellAlignment H;
        TMSCellVerticalAligment V;
        std::function<bool(const QRect&)> Horizontal;
        std::function<bool(const QRect&)> Vertical;
    };
    const auto left = [](const QRect& r) { return r.left() >= 5 && r.left() <= 8; };
    // QRect::right() is the last column inside, 199 for the whole box, so 191..195 leaves 4 to 8
    // free columns, much as on the left.
    const auto right = [](const QRect& r) { return r.right() >= kW - 9 && r.right() <= kW - 5; };
    const auto centre = [](const QRect& r) { return std::abs(r.center().x() - kW / 2) <= 3; };
    const auto top = [](const QRect& r) { return r.top() >= 5 && r.top() <= 12; };
    const auto middle = [](const QRect& r) { return std::abs(r.center().y() - kH / 2) <= 4; };
    const auto bottom = [](const QRect& r) { return r.bottom() <= kH - 5 && r.bottom() >= kH - 12; };
    // Justified text must begin within 3 pixels of the edge, nearer than left-aligned text, which
    // begins at 5 or later.
    const TCase cases[] = {
        {TMSEnums::caLeft, TMSEnums::cvaTop, left, top},
        {TMSEnums::caRight, TMSEnums::cvaBottom, right, bottom},
        {TMSEnums::caCenter, TMSEnums::cvaMiddle, centre, middle},
        {TMSEnums::caJustify, TMSEnums::cvaBottom, [](const QRect& r) { return r.left() <= 3; }, bottom},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.H) << "/" << int(c.V));
        TXlsxCellStyle style;
        style.Alignment = c.H;
        style.VerticalAligment = c.V;
        QColor corner;
        const QRect ink = Ink([&](QPainter& p, const QRect& box) { DrawXlsxStylePreview(p, box, &style); }, corner);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(c.Horizontal(ink)) << ink.left() << ".." << ink.right();
        EXPECT_TRUE(c.Vertical(ink)) << ink.top() << ".." << ink.bottom();
        EXPECT_EQ(corner, QColor(Qt::white));
    }
    TDocxCellStyle docx;
    docx.UseBackground = true;
    // The low byte is red and the high one blue, so red and green together give yellow.
    docx.BackgroundColor = 0x00FFFF; // yellow
    for (TMSCellAlignment h : {TMSEnums::caLeft, TMSEnums::caRight, TMSEnums::caCenter}) {
        SCOPED_TRACE(int(h));
        docx.Alignment = h;
        QColor corner;
        const QRect ink = Ink([&](QPainter& p, const QRect& box) { DrawDocxStylePreview(p, box, &docx); }, corner);
        ASSERT_FALSE(ink.isEmpty());
        EXPECT_TRUE(h == TMSEnums::caLeft ? left(ink) : h == TMSEnums::caRight ? right(ink) : centre(ink));
        EXPECT_LE(ink.top(), 6);
        EXPECT_EQ(corner, QColor(Qt::yellow));
    }
    // No style: nothing is painted.
    QColor corner;
    EXPECT_TRUE(Ink([](QPainter& p, const QRect& box) { DrawXlsxStylePreview(p, box, nullptr); }, corner).isEmpty());
    EXPECT_EQ(corner, QColor(Qt::gray));
}
