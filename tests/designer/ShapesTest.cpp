// Shapes: sizing, handles, hit tests, stipple patterns and the zoom of text.
#include "designer/core/vDBDShapes.h"
#include "tests/designer/TestObjects.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <QImage>
#include <QPainter>

using namespace harlock;
using namespace harlock::testing;

namespace {

// The page comes from the model, so model is declared first. Snapping is off to keep the
// coordinates of the tests exact.
struct Fixture {
    TvDBDCustomModel model;
    TvDBDCustomModelPage* page;
    Fixture() : page(model.NewPage()) { page->Options()->SetSnapToGrid(false); }
};

// A rectangle whose text extent the test decides.
class TFixedTextRect : public TvDBDRectObject {
public:
    using TvDBDRectObject::TvDBDRectObject;
    // A fixed extent makes the auto-size results independent of the fonts installed.
    void GetTextExtent(QSize& size) override { size = Extent; }
    QSize Extent{60, 14};
};

// The device pixels of one image row that differ from white.
std::vector<int> InkInRow(const QImage& image, int y)
{
    std::vector<int> xs;
    for (int x = 0; x < image.width(); ++x)
        if (image.pixel(x, y) != qRgb(255, 255, 255))
            xs.push_back(x);
    return xs;
}

// The horizontal extent of everything not white.
int InkWidth(const QImage& image)
{
    // The bounds start crossed over, so an image without ink ends with hi below lo and gives 0.
    // Otherwise both ends count: ink in columns 3 to 5 is 3 wide.
    int lo = image.width(), hi = -1;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (image.pixel(x, y) != qRgb(255, 255, 255)) {
                lo = std::min(lo, x);
                hi = std::max(hi, x);
            }
    return hi < lo ? 0 : hi - lo + 1;
}

TvDBDPolyLineFloatObject* AddLine(TvDBDCustomModelPage* page, const TvDBDPoints& points,
                                  Qt::PenStyle style)
{
    auto* line = TvDBDFloatObject::New<TvDBDPolyLineFloatObject>(page, nullptr);
    line->OnBeforeChange = nullptr;
    for (const QPoint& p : points)
        line->AddPointL(p);
    line->SetPenStyle(style);
    line->SetPenColor(clBlack);
    line->SetVisible(true);
    return line;
}

// Paints one object alone on white, with the zoom in percent and the origin at (0, 0). The image
// is also handed over as the target bitmap on screen, while the printing path gets null; the two
// paths draw dashes differently enough to have tests of their own.
QImage Paint(TvDBDFloatObject* obj, QSize size, bool onScreen, int zoom = 100)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    const TvDBDScalingSystem scaling(zoom, 0, 0);
    obj->Paint(p, QRegion(image.rect()), onScreen ? &image : nullptr, onScreen, scaling);
    return image;
}

} // namespace

TEST(Shapes, GeometryCases)
{
    Fixture f;
    // Auto-size without a picture.
    auto* text = TvDBDFloatObject::New<TFixedTextRect>(f.page, nullptr);
    text->SetAutoSize(true);
    // The extent of 60 x 14 gets one unit on every side, giving 62 x 16. The text rectangle keeps
    // the extent's size but starts at x 9, so it runs from 9 to 69 and from 1 to 15.
    EXPECT_EQ(text->WidthL(), 62);
    EXPECT_EQ(text->HeightL(), 16);
    EXPECT_EQ(text->TextRectL(), TvDBDRect(9, 1, 69, 15));
    // The corner sizes clamp crosswise.
    auto* box = TvDBDFloatObject::New<TvDBDRectObject>(f.page, nullptr);
    box->SetRectL(TvDBDRect(0, 0, 80, 30));
    // The width of the corners is limited by the box's height and their height by its width: in a
    // box of 80 x 30, 50 becomes 30 and 500 becomes 80. Negative values become 0.
    box->SetRoundWidth(50);
    EXPECT_EQ(box->RoundWidth(), 30);
    box->SetRoundHeight(500);
    EXPECT_EQ(box->RoundHeight(), 80);
    box->SetRoundWidth(-4);
    EXPECT_EQ(box->RoundWidth(), 0);
    box->SetBorderWidth(-2);
    EXPECT_EQ(box->BorderWidth(), 0);
    // A new width or height moves the far edge of the box and of its text.
    box->SetTextRectL(TvDBDRect(4, 2, 70, 20));
    box->SetWidthL(120);
    EXPECT_EQ(box->RectL(), TvDBDRect(0, 0, 120, 30));
    EXPECT_EQ(box->TextRectL(), TvDBDRect(4, 2, 120, 20));
    box->SetHeightL(45);
    EXPECT_EQ(box->RectL(), TvDBDRect(0, 0, 120, 45));
    EXPECT_EQ(box->TextRectL(), TvDBDRect(4, 2, 120, 45));
    EXPECT_EQ(box->ObjRectL(), box->RectL());
    // The ellipse's bounds and a zero radius.
    auto* ellipse = TvDBDFloatObject::New<TvDBDEllipseObject>(f.page, nullptr);
    ellipse->SetRadiusX(20);
    ellipse->SetRadiusY(10);
    // The ellipse lies around its own origin, so the bounds reach one radius to each side. (19, 9)
    // is inside these bounds but outside the curve, since 0.95² + 0.9² is more than 1. With a zero
    // radius even the centre is no hit.
    EXPECT_EQ(ellipse->GetObjRect(), TvDBDRect(-20, -10, 20, 10));
    TvDBDFloatObject* hit = nullptr;
    EXPECT_EQ(ellipse->HitTest(nullptr, QPoint(19, 0), hit), hkBody);
    EXPECT_EQ(ellipse->HitTest(nullptr, QPoint(19, 9), hit), hkNone);
    ellipse->SetRadiusY(0);
    EXPECT_EQ(ellipse->HitTest(nullptr, QPoint(0, 0), hit), hkNone);
    // A polyline without points keeps an inverted box.
    auto* empty = TvDBDFloatObject::New<TvDBDPolyLineFloatObject>(f.page, nullptr);
    // Left beyond Right marks the lack of any extent. Code that uses the rectangle has to expect
    // this; the region made from it is empty.
    EXPECT_GT(empty->GetObjRect().Left, empty->GetObjRect().Right);
    EXPECT_TRUE(empty->GetRegion(TvDBDScalingSystem()).isEmpty());
}

TEST(Shapes, ResizeHandles)
{
    Fixture f;
    auto* owner = TvDBDFloatObject::New<TTestGroup>(f.page, nullptr);
    auto* frame = TvDBDFloatObject::New<TvDBDResizeRectObject>(f.page, owner);
    frame->SetRectL(TvDBDRect(0, 0, 100, 60));
    frame->SetBorderWidth(8);
    const TvDBDRect r = frame->GetRect();
    // Handles are squares of the border width, numbered clockwise from the top left corner. Middle
    // handles are centred on their side: 100 / 2 - 4 gives 46 to 54 for handle 1, and 60 / 2 - 4
    // gives 26 to 34 for handle 7.
    EXPECT_EQ(TvDBDResizeRectObject::HandleRect(r, 8, 2), TvDBDRect(92, 0, 100, 8));
    EXPECT_EQ(TvDBDResizeRectObject::HandleRect(r, 8, 1), TvDBDRect(46, 0, 54, 8));
    EXPECT_EQ(TvDBDResizeRectObject::HandleRect(r, 8, 7), TvDBDRect(0, 26, 8, 34));
    // Opposite corners share a kind: 0 and 4 are falling, 2 and 6 rising. Right and bottom edges
    // do not belong to a handle, so (99, 59) hits while (100, 0) misses. The middle of the frame
    // is no hit at all.
    const struct {
        QPoint at;
        int handle;
        int32_t kind;
    } cases[] = {
        {{95, 3}, 2, hkSizeRising}, {{0, 0}, 0, hkSizeFalling}, {{99, 59}, 4, hkSizeFalling},
        {{50, 58}, 5, hkSizeVert},  {{3, 30}, 7, hkSizeHorz},   {{2, 55}, 6, hkSizeRising},
        {{50, 30}, -1, hkNone},     {{100, 0}, -1, hkNone},
    };
    for (const auto& c : cases) {
        TvDBDFloatObject* obj = nullptr;
        // Neither a handle number nor the -1 of a miss, so the check below shows that HitTest
        // writes the result in both cases.
        int handle = -2;
        EXPECT_EQ(frame->HitTest(nullptr, c.at, obj, handle), c.kind)
            << c.at.x() << "," << c.at.y();
        EXPECT_EQ(handle, c.handle);
        // A hit reports the object that owns the frame, not the frame, so that dragging a handle
        // resizes the owner.
        EXPECT_EQ(obj, c.handle >= 0 ? static_cast<TvDBDFloatObject*>(owner) : nullptr);
    }
    // The region covers the whole frame, and the answer is still no.
    EXPECT_FALSE(frame->IntersectsRegion(QRegion(0, 0, 500, 500), TvDBDScalingSystem()));
}

TEST(Shapes, SegmentHits)
{
    const TvDBDPoints vertical{{10, 10}, {10, 50}};
    const TvDBDPoints diagonal{{0, 0}, {40, 20}};
    // The tolerance of 3 is measured across the segment, not beyond its ends: x 13 hits the
    // vertical line and x 14 misses, but so does (10, 51), one unit past the end. For the slanted
    // line, (20, 13) is about 2.7 away and hits, (20, 14) about 3.6 and misses; (44, 22) lies on
    // its extension.
    const struct {
        const TvDBDPoints* points;
        QPoint target;
        int segment;
    } cases[] = {
        {&vertical, {13, 30}, 0},  {&vertical, {10, 50}, 0},  {&vertical, {14, 30}, -1},
        {&vertical, {10, 51}, -1}, {&vertical, {7, 10}, 0},   {&diagonal, {20, 10}, 0},
        {&diagonal, {20, 13}, 0},  {&diagonal, {20, 14}, -1}, {&diagonal, {44, 22}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindSegment(*c.points, c.target, 3), c.segment)
            << c.target.x() << "," << c.target.y();
    Fixture f;
    auto* line = AddLine(f.page, {{10, 10}, {10, 50}, {60, 50}}, Qt::SolidLine);
    // Hit tests take page coordinates, so after the move (113, 30) stands for (13, 30) on the line
    // as it was built, and the old place no longer hits. (130, 52) is 2 below the second segment,
    // which has index 1.
    line->MoveTo(QPoint(100, 0));
    TvDBDFloatObject* obj = nullptr;
    EXPECT_EQ(line->HitTest(nullptr, QPoint(113, 30), obj), hkBody);
    EXPECT_EQ(obj, line);
    EXPECT_EQ(line->FindSegment(QPoint(130, 52), 3), 1);
    EXPECT_EQ(line->HitTest(nullptr, QPoint(13, 30), obj), hkNone);
}

TEST(Shapes, SmallTopLevelRectangleIsNotPainted)
{
    Fixture f;
    auto* lone = TvDBDFloatObject::New<TvDBDRectObject>(f.page, nullptr);
    // The rectangle is 38 wide and 4 high. At 100 % that is too low to be painted when it stands
    // alone on the page, while the same rectangle inside a group is painted.
    lone->SetRectL(TvDBDRect(2, 2, 40, 6));
    lone->SetBrushColor(0x0000FF);
    auto* group = TvDBDFloatObject::New<TTestGroup>(f.page, nullptr);
    auto* child = TvDBDFloatObject::New<TvDBDRectObject>(f.page, group);
    child->SetRectL(TvDBDRect(2, 2, 40, 6));
    child->SetBrushColor(0x0000FF);
    EXPECT_EQ(InkWidth(Paint(lone, QSize(50, 10), false)), 0);
    EXPECT_GT(InkWidth(Paint(child, QSize(50, 10), false)), 30);
    // At 200 % the same rectangle is 8 pixels high and painted.
    EXPECT_GT(InkWidth(Paint(lone, QSize(100, 20), false, 200)), 60);
}

TEST(Shapes, StipplePatternsPixelByPixel)
{
    Fixture f;
    // Read as runs of pixels on and off: dashes are 8 and 8, dots 2 and 2, dash-dot 6, 4, 2, 4 and
    // dash-dot-dot 6, 2, 2, 2, 2, 2. Apart from the dots, which repeat after 4 pixels, the
    // patterns repeat after 16.
    const struct {
        Qt::PenStyle style;
        const char* row; // x = 0..39 along y = 5, '#' drawn
    } cases[] = {
        {Qt::DashLine, "########........########........########."},
        {Qt::DotLine, "##..##..##..##..##..##..##..##..##..##..#"},
        {Qt::DashDotLine, "######....##....######....##....######..."},
        {Qt::DashDotDotLine, "######..##..##..######..##..##..######..#"},
        {Qt::SolidLine, "#########################################"},
    };
    for (const auto& c : cases) {
        // 30 pixels right, then down: the pattern runs on around the corner.
        auto* line = AddLine(f.page, {{0, 5}, {30, 5}, {30, 20}}, c.style);
        const QImage image = Paint(line, QSize(45, 25), true);
        QByteArray got;
        // The first 31 characters are x 0 to 30 along the top, the next 10 are y 6 to 15 down the
        // right side, 41 together. The corner pixel is counted once, so the second loop starts at
        // 6.
        for (int x = 0; x <= 30; ++x)
            got += image.pixel(x, 5) == qRgb(0, 0, 0) ? '#' : '.';
        for (int y = 6; y <= 15; ++y)
            got += image.pixel(30, y) == qRgb(0, 0, 0) ? '#' : '.';
        EXPECT_EQ(got, QByteArray(c.row)) << c.style;
        // The line ends at y 20, so the row after it must be blank.
        EXPECT_TRUE(InkInRow(image, 21).empty());
        line->Free();
    }
}

// Slanted lines: a pixel on each column of the line, the pattern counted along its pixels.
TEST(Shapes, StippledSlantsPixelByPixel)
{
    Fixture f;
    // The pattern advances by pixels and not by length, so the steep and the flat slant give the
    // same dashes. The repeated point in the last case is a segment of no length and must not move
    // the pattern on.
    const struct {
        std::vector<QPoint> points;
        Qt::PenStyle style;
        const char* columns; // x = 0..20, '#' where the column holds one pixel of ink
    } cases[] = {
        {{{0, 0}, {20, 5}}, Qt::SolidLine, "#####################"},
        {{{0, 0}, {20, 5}}, Qt::DashLine, "########........#####"},
        {{{0, 0}, {10, 10}, {20, 10}}, Qt::DashLine, "########........#####"},
        {{{0, 10}, {10, 10}, {10, 10}, {20, 0}}, Qt::DotLine, "##..##..##..##..##..#"},
    };
    for (const auto& c : cases) {
        auto* line = AddLine(f.page, c.points, c.style);
        const QImage image = Paint(line, QSize(25, 15), true);
        QByteArray got;
        int ink = 0;
        for (int x = 0; x < image.width(); ++x) {
            int n = 0;
            for (int y = 0; y < image.height(); ++y)
                n += image.pixel(x, y) != qRgb(255, 255, 255);
            // Counts the ink in all 25 columns, while the string covers 0 to 20. A pixel past the
            // end of the line, or a second one in a column (shown as '?'), makes the two totals
            // differ.
            ink += n;
            if (x <= 20)
                got += n == 1 ? '#' : n == 0 ? '.' : '?';
        }
        EXPECT_EQ(got, QByteArray(c.columns)) << c.style;
        EXPECT_EQ(ink, int(std::count(got.begin(), got.end(), '#'))) << c.style;
        line->Free();
    }
}

// A line painted in a part of the view has there the pixels of the line painted whole: the
// segments left out still move the pattern on.
TEST(Shapes, AStippledLineInAClipKeepsItsPixels)
{
    Fixture f;
    const struct {
        std::vector<QPoint> points;
        Qt::PenStyle style;
    } lines[] = {
        {{{2, 5}, {40, 5}, {40, 30}, {7, 30}, {7, 12}}, Qt::DotLine},
        {{{2, 5}, {40, 5}, {40, 30}, {7, 30}, {7, 12}}, Qt::DashDotDotLine},
        {{{1, 1}, {13, 3}, {13, 21}, {37, 36}, {3, 38}}, Qt::DashLine},
        {{{45, 2}, {45, 2}, {3, 2}, {3, 35}}, Qt::DashDotLine},
    };
    // Some clips hold only later segments, some cut through a dash, so a pattern restarted at the
    // clip's edge would show up as a difference.
    const QRect clips[] = {{0, 20, 50, 10}, {30, 0, 20, 40}, {0, 0, 10, 8}, {5, 25, 30, 15}};
    for (const auto& l : lines) {
        auto* line = AddLine(f.page, l.points, l.style);
        const QImage whole = Paint(line, QSize(50, 40), true);
        for (const QRect& clip : clips) {
            QImage part(whole.size(), QImage::Format_RGB32);
            part.fill(Qt::white);
            QPainter p(&part);
            p.setClipRect(clip);
            line->Paint(p, QRegion(clip), &part, true, TvDBDScalingSystem(100, 0, 0));
            p.end();
            QImage expected(whole.size(), QImage::Format_RGB32);
            expected.fill(Qt::white);
            QPainter e(&expected);
            // Only the clip's part of the whole picture is copied onto white, so the comparison
            // also fails if anything is painted outside the clip.
            e.drawImage(clip, whole, clip);
            e.end();
            EXPECT_EQ(part, expected) << l.style << " in " << clip.x() << "," << clip.y() << " "
                                      << clip.width() << "x" << clip.height();
        }
        line->Free();
    }
}

// A line that runs far out of the view on every side has in the view the pixels of the line
// painted whole: the pixels of its segments outside move the pattern on as drawn ones do.
TEST(Shapes, AStippledLineFarOutOfTheViewKeepsItsPixels)
{
    Fixture f;
    const TvDBDPoints points{{0, 108}, {503, 108}, {503, 121}, {40, 121},  {40, 135}, {251, 135},
                             {251, 0}, {263, 0},   {263, 300}, {240, 300}, {240, 110}};
    // The first two origins differ by one pixel each way, which reveals a pattern tied to the view
    // instead of to the line. The views are 50 x 40 and all lie within the 520 x 310 of the whole
    // picture, so each can be cut out of it.
    const QPoint origins[] = {{230, 100}, {231, 101}, {0, 100}, {470, 90}, {220, 260}};
    for (Qt::PenStyle style : {Qt::DotLine, Qt::DashLine, Qt::DashDotDotLine}) {
        auto* line = AddLine(f.page, points, style);
        const QImage whole = Paint(line, QSize(520, 310), true);
        for (const QPoint& origin : origins) {
            QImage view(50, 40, QImage::Format_RGB32);
            view.fill(Qt::white);
            QPainter p(&view);
            line->Paint(p, QRegion(view.rect()), &view, true,
                        TvDBDScalingSystem(100, origin.x(), origin.y()));
            p.end();
            EXPECT_EQ(view, whole.copy(QRect(origin, view.size())))
                << style << " at " << origin.x() << "," << origin.y();
        }
        line->Free();
    }
}

TEST(Shapes, PrintedDashesAreEightPixels)
{
    Fixture f;
    auto* line = AddLine(f.page, {{2, 5}, {52, 5}, {52, 30}}, Qt::DashLine);
    const QImage image = Paint(line, QSize(60, 40), false);
    QByteArray row;
    for (int x = 2; x <= 52; ++x)
        row += image.pixel(x, 5) == qRgb(255, 255, 255) ? '.' : '#';
    // From x 2 to 52 there are 51 pixels: three periods of 16, then the first 3 pixels of a new
    // dash.
    EXPECT_EQ(row, QByteArray("########........########........########........###"));
    // The phase carries on around the corner: the dash begun at x 50 goes on downwards.
    QByteArray column;
    for (int y = 6; y <= 20; ++y)
        column += image.pixel(52, y) == qRgb(255, 255, 255) ? '.' : '#';
    // The 3 pixels before the corner plus 5 after it complete the dash of 8; then come 8 blank
    // pixels and the start of the next dash.
    EXPECT_EQ(column, QByteArray("#####........##"));
}

TEST(Shapes, TextFollowsTheZoomOnce)
{
    Fixture f;
    auto* box = TvDBDFloatObject::New<TvDBDRectObject>(f.page, nullptr);
    box->OnBeforeChange = nullptr;
    box->SetFontName("DejaVu Sans");
    box->SetFontSize(9);
    // Outline and filling are white like the background, so the ink measured is that of the text
    // alone.
    box->SetPenColor(clWhite);
    box->SetBrushColor(clWhite);
    box->SetFontColor(clBlack);
    box->SetRectL(TvDBDRect(0, 0, 300, 40));
    box->SetTextRectL(TvDBDRect(0, 0, 300, 40));
    box->SetText(QStringLiteral("CUSTOMER_NAME"));
    const int at100 = InkWidth(Paint(box, QSize(700, 100), false, 100));
    const int at200 = InkWidth(Paint(box, QSize(700, 100), false, 200));
    // Makes sure that text was painted at all, which also keeps the division below from being one
    // by zero.
    ASSERT_GT(at100, 40);
    // Text scaled twice would come out near 4 and unscaled text near 1. The margin allows for
    // glyph widths that are rounded at each size.
    EXPECT_NEAR(double(at200) / at100, 2.0, 0.15);
}

// Text too small to read is a checker of its rows in a view's paint, and real text in a
// picture or on paper: the view paints straight to the screen, with no bitmap of its own.
TEST(Shapes, TextTooSmallToReadIsACheckerOnScreenOnly)
{
    Fixture f;
    // Grid and page bounds would leave ink of their own between the pixels checked below.
    f.page->Options()->SetDrawGrid(false);
    f.page->Options()->SetDrawPageBounds(false);
    auto* box = TvDBDFloatObject::New<TvDBDRectObject>(f.page, nullptr);
    box->OnBeforeChange = nullptr;
    box->SetFontName("DejaVu Sans");
    box->SetFontSize(10);
    box->SetPenColor(clWhite);
    box->SetBrushColor(clWhite);
    box->SetFontColor(clBlack);
    box->SetRectL(TvDBDRect(0, 0, 600, 60));
    box->SetTextRectL(TvDBDRect(0, 0, 600, 60));
    box->SetText(QStringLiteral("CUSTOMER_NAME INTEGER NOT NULL"));
    box->MoveTo(QPoint(100, 100));
    box->SetVisible(true);
    for (const bool onScreen : {true, false}) {
        SCOPED_TRACE(onScreen ? "view" : "picture");
        QImage image(QSize(100, 40), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            QPainter p(&image);
            f.page->Paint(p, TvDBDScalingSystem(10, 0, 0), onScreen, nullptr);
        }
        // At 10 % the text rectangle is (10, 10) to (70, 16) in pixels.
        bool checker = true;
        // Stays inside the text rectangle, clear of its edges. Black falls where the distances
        // from the corner (10, 10) add up to an even number: (12, 12) is black, (13, 12) is not.
        // One pixel off the pattern is enough to clear the flag, which is what real text has to
        // do.
        for (int y = 11; y < 15; ++y)
            for (int x = 12; x < 60; ++x)
                checker =
                    checker && (image.pixel(x, y) == qRgb(0, 0, 0)) == ((x - 10 + y - 10) % 2 == 0);
        EXPECT_EQ(checker, onScreen);
    }
}

// A page of three boxes and two connectors against checked-in pictures (HARLOCK_UPDATE_GOLDEN=1
// writes them anew); the connectors lie behind the boxes.
TEST(Shapes, DiagramPictures)
{
    const bool update = qEnvironmentVariableIntValue("HARLOCK_UPDATE_GOLDEN") == 1;
    for (int zoom : {100, 200}) {
        Fixture f;
        AddDiagramSample(f.page);
        // The picture grows with the zoom, 360 x 220 at 100 % and 720 x 440 at 200 %, so the same
        // part of the page is compared.
        const int s = zoom / 100;
        QImage image(QSize(360, 220) * s, QImage::Format_RGB32);
        {
            QPainter p(&image);
            f.page->Paint(p, TvDBDScalingSystem(zoom, 0, 0), false, nullptr);
        }
        const QString file =
            QStringLiteral(HARLOCK_TEST_DATA_DIR "/designer/diagram-%1.png").arg(zoom);
        if (update)
            image.save(file);
        // When updating, this reads back the file just written, so a failed save shows as a null
        // or different picture.
        const QImage expected(file);
        ASSERT_FALSE(expected.isNull()) << file.toStdString();
        // A loaded PNG may have another pixel format, so it is converted to the format of the
        // painted image before the two are compared.
        EXPECT_EQ(image, expected.convertToFormat(QImage::Format_RGB32)) << zoom;
    }
}

TEST(Shapes, PaintLayerPicksItsLayerAndLeavesTheExcluded)
{
    Fixture f;
    std::vector<TvDBDFloatObject*> list;
    for (int i = 0; i < 4; ++i) {
        auto* r = TvDBDFloatObject::New<TvDBDRectObject>(f.page, nullptr);
        r->SetRectL(TvDBDRect(0, 0, 40, 20));
        r->MoveTo(QPoint(i * 50, 0));
        r->SetVisible(true);
        list.push_back(r);
    }
    // Box 1 goes to the back layer, box 2 is hidden and box 3 can be excluded, so box 0 alone is
    // painted whenever the normal layer is.
    list[1]->Layer = lyBack;
    list[2]->SetVisible(false);
    TvDBDObjectList excluded;
    excluded.Add(list[3]);
    QImage image(300, 40, QImage::Format_RGB32);
    QPainter p(&image);
    const TvDBDScalingSystem scaling;
    // The normal layer paints boxes 0 and 3, or just box 0 with the exclusion. The small region
    // starts at y 30, below the boxes, which end at 20, and an empty region paints nothing rather
    // than everything.
    const struct {
        QRegion region;
        int32_t layer;
        bool exclude;
        int painted;
    } cases[] = {
        {QRegion(0, 0, 300, 40), lyNormal, false, 2},
        {QRegion(0, 0, 300, 40), lyNormal, true, 1},
        {QRegion(0, 0, 300, 40), lyBack, false, 1},
        {QRegion(160, 30, 10, 10), lyNormal, false, 0},
        {QRegion(), lyNormal, false, 0},
    };
    for (const auto& c : cases) {
        const int painted =
            c.exclude ? PaintLayer(list, p, c.region, nullptr, c.layer, true, scaling, excluded)
                      : PaintLayer(list, p, c.region, nullptr, c.layer, true, scaling);
        EXPECT_EQ(painted, c.painted) << c.layer << " " << c.exclude;
    }
}
