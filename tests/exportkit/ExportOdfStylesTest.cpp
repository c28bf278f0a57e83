// The OpenDocument style objects: defaults, the border width's range, the style-file
// round trip with out-of-range values clamped, the strip styles that follow the data
// style's border, and the samples painted into an image.
#include "exportkit/Halvane4BaseODFClass.h"
#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4ODS.h"
#include "exportkit/Halvane4ODT.h"

#include <QFontMetrics>
#include <QImage>
#include <QMetaProperty>
#include <QPainter>

#include <gtest/gtest.h>

#include <functional>

using namespace harlock;

namespace {

// A strip style with every field off its default.
void Dress(TODSStripCellParagraphStyle& s)
{
    s.Font.Name = "DejaVu Serif";
    s.Font.Size = 14;
    s.Font.Color = 0x112233;
    // With each flag turned away from its default, a field that saving or loading forgets falls
    // back and shows up in ExpectSame. The colours above have three different bytes, so swapped
    // channels would show as well, and the border width 7 lies inside the allowed range and is not
    // clamped.
    s.Font.Bold = s.Font.Italic = s.Font.StrikeOut = s.Font.Underline = true;
    s.AllowBackground = false;
    s.BackgroundColor = 0x445566;
    s.Alignment = TODFEnums::taODFJustify;
    s.VerticalAligment = TODFEnums::taODFMiddle;
    s.Border.BorderStyle = TODFEnums::bsODFSolid;
    s.Border.SetBorderWidth(7);
    s.Border.BorderColor = 0x0000FF;
    s.UseDataStyleBorder = false;
}

// Compares field by field so that a failure names the field. A field added to the style has to be
// added here and in Dress, or the round trip no longer covers it.
void ExpectSame(const TODSStripCellParagraphStyle& a, const TODSStripCellParagraphStyle& b)
{
    EXPECT_EQ(a.Font, b.Font);
    EXPECT_EQ(a.AllowBackground, b.AllowBackground);
    EXPECT_EQ(a.BackgroundColor, b.BackgroundColor);
    EXPECT_EQ(a.Alignment, b.Alignment);
    EXPECT_EQ(a.VerticalAligment, b.VerticalAligment);
    EXPECT_EQ(a.Border, b.Border);
    EXPECT_EQ(a.UseDataStyleBorder, b.UseDataStyleBorder);
}

} // namespace

TEST(OdfStyles, DefaultsAndIsDefault)
{
    THalvaneODSOptions options;
    // Add returns a reference to the item the list itself holds, so the checks below look at a
    // style as a new list entry has it, not at one built on its own.
    TODSStripCellParagraphStyle& s = options.StripStylesList.Add();
    EXPECT_EQ(s.Font.Name, "Arial");
    EXPECT_EQ(s.Font.Size, 10);
    EXPECT_EQ(s.Font.Color, 0);
    EXPECT_FALSE(s.Font.Bold || s.Font.Italic || s.Font.Underline || s.Font.StrikeOut);
    EXPECT_TRUE(s.AllowBackground);
    EXPECT_EQ(s.BackgroundColor, 0xFFFFFF);
    EXPECT_EQ(s.Alignment, TODFEnums::taODFLeft);
    EXPECT_EQ(s.VerticalAligment, TODFEnums::taODFBottom);
    EXPECT_EQ(s.Border.BorderStyle, TODFEnums::bsODFNone);
    EXPECT_EQ(s.Border.BorderWidth(), 1);
    EXPECT_EQ(s.Border.BorderColor, 0);
    EXPECT_TRUE(s.UseDataStyleBorder);
    EXPECT_TRUE(s.IsDefault());

    // Each field off its default is seen by IsDefault.
    const std::function<void(TODSStripCellParagraphStyle&)> changes[] = {
        [](auto& x) { x.Font.Bold = true; },          [](auto& x) { x.Font.Size = 11; },
        [](auto& x) { x.Font.Name = "Courier"; },     [](auto& x) { x.AllowBackground = false; },
        [](auto& x) { x.BackgroundColor = 1; },        [](auto& x) { x.Alignment = TODFEnums::taODFRight; },
        [](auto& x) { x.VerticalAligment = TODFEnums::taODFTop; },
        [](auto& x) { x.Border.SetBorderWidth(2); },   [](auto& x) { x.UseDataStyleBorder = false; },
    };
    int n = 0;
    for (const auto& change : changes) {
        // A fresh copy for each change keeps the changes apart: IsDefault must notice this one
        // field with the others still at their defaults.
        TODSStripCellParagraphStyle copy = s;
        change(copy);
        EXPECT_FALSE(copy.IsDefault()) << n++;
    }
    TODTCellParagraphStyle text;
    EXPECT_TRUE(text.IsDefault());
    text.AllowHighlight = true;
    EXPECT_FALSE(text.IsDefault());
    // The text document's options start with a solid border, unlike the strip style above, which
    // starts with none.
    THalvaneODTOptions odt;
    EXPECT_EQ(odt.Border.BorderStyle, TODFEnums::bsODFSolid);
}

TEST(OdfStyles, BorderWidthStaysInRange)
{
    // Pairs of the width set and the width kept. Values below 0 become 0 and values above 10
    // become 10, so -3 gives 0 and 25 gives 10, while both ends of the range pass unchanged.
    const std::pair<int, int> widths[] = {{-3, 0}, {0, 0}, {1, 1}, {10, 10}, {25, 10}};
    for (const auto& [in, out] : widths) {
        TODFBorder b;
        b.SetBorderWidth(in);
        EXPECT_EQ(b.BorderWidth(), out) << in;
        // Assign must carry the width already limited, so the copy is checked against the same
        // number.
        TODFBorder copy;
        copy.Assign(b);
        EXPECT_EQ(copy.BorderWidth(), out) << in;
    }
}

// The border properties a cell style and the text options publish: a style out of range is
// refused, the width kept within 0..10, the colour stored as given.
template <typename T> void CheckBorderProperties(const char* name)
{
    SCOPED_TRACE(name);
    T g;
    const QMetaObject& meta = T::staticMetaObject;
    // Writes through the meta-object by property name, as code that knows just the name would. An
    // unknown name gives index -1 and an invalid property, which the assertion reports. That
    // assertion leaves the lambda, not the test, so the checks after it still run.
    auto write = [&](const char* key, const QVariant& v) {
        const QMetaProperty p = meta.property(meta.indexOfProperty(key));
        ASSERT_TRUE(p.isValid()) << key;
        p.writeOnGadget(&g, v);
    };
    write("BorderStyle", QVariant::fromValue(TODFEnums::bsODFSolid));
    EXPECT_EQ(g.Border.BorderStyle, TODFEnums::bsODFSolid);
    // 7 is no value of the enumeration. The solid style written just before must survive, which
    // tells a refusal from a fall back to none in the type whose default is none.
    write("BorderStyle", QVariant::fromValue(TODFBorderStyle(7)));
    EXPECT_EQ(g.Border.BorderStyle, TODFEnums::bsODFSolid);
    write("BorderWidth", 25);
    EXPECT_EQ(g.Border.BorderWidth(), 10);
    write("BorderColor", 0x123456);
    EXPECT_EQ(g.Border.BorderColor, 0x123456);
    // Reads the width back through the property as well, so the getter must give the limited 10
    // and not the 25 that was written.
    EXPECT_EQ(meta.property(meta.indexOfProperty("BorderWidth")).readOnGadget(&g).toInt(), 10);
}

TEST(OdfStyles, BorderPropertiesStoreIntoTheBorder)
{
    CheckBorderProperties<TODSCellParagraphStyle>("TODSCellParagraphStyle");
    CheckBorderProperties<THalvaneODTOptions>("THalvaneODTOptions");
}

TEST(OdfStyles, StyleFileRoundTripAndClamping)
{
    // The braces matter: with round brackets this line would declare a function instead of an
    // object. The same ini object takes the sections of both style kinds, so their keys must stay
    // apart by section name.
    TQIniFile ini(QString{});
    TODSStripCellParagraphStyle dressed;
    Dress(dressed);
    dressed.SaveToIni(ini, "ODS_STYLE_1");
    // The target starts at its defaults, so being equal to the dressed style proves that each
    // value came out of the section.
    TODSStripCellParagraphStyle read;
    read.LoadFromIni(ini, "ODS_STYLE_1");
    ExpectSame(read, dressed);

    TODTCellParagraphStyle text;
    text.Font.Name = "Liberation Mono";
    text.AllowHighlight = true;
    text.HighlightColor = 0x00FF00;
    text.VerticalAligment = TODFEnums::taODFTop;
    text.Alignment = TODFEnums::taODFCenter;
    text.SaveToIni(ini, "ODT_STYLE_1");
    TODTCellParagraphStyle textRead;
    textRead.LoadFromIni(ini, "ODT_STYLE_1");
    EXPECT_EQ(textRead.Font, text.Font);
    EXPECT_EQ(textRead.AllowHighlight, true);
    EXPECT_EQ(textRead.HighlightColor, 0x00FF00);
    EXPECT_EQ(textRead.VerticalAligment, TODFEnums::taODFTop);
    EXPECT_EQ(textRead.Alignment, TODFEnums::taODFCenter);

    // A section without keys gives the defaults, whatever the object held.
    TODSStripCellParagraphStyle empty;
    // Dressing the target first makes leftovers visible: a loader that skipped missing keys would
    // keep these values and fail IsDefault.
    Dress(empty);
    empty.LoadFromIni(ini, "ODS_STYLE_9");
    EXPECT_TRUE(empty.IsDefault());
    TODTCellParagraphStyle emptyText = text;
    emptyText.LoadFromIni(ini, "ODT_STYLE_9");
    EXPECT_TRUE(emptyText.IsDefault());

    // Values out of range from an outside file are clamped, never kept.
    struct TCase {
        const char* Key;
        int Value;
        std::function<void(const TODSStripCellParagraphStyle&)> Check;
    };
    // Numbers and enumerations are treated differently. A width or font size goes to the nearest
    // limit: 25 becomes 10, -3 becomes 0, font size 0 becomes 1 and 100000 at most 1638. An
    // alignment or border style out of range goes back to its default instead, so 7 and -1 both
    // give left.
    const TCase cases[] = {
        {"BorderWidth", 25, [](const auto& s) { EXPECT_EQ(s.Border.BorderWidth(), 10); }},
        {"BorderWidth", -3, [](const auto& s) { EXPECT_EQ(s.Border.BorderWidth(), 0); }},
        {"HorAlignment", 7, [](const auto& s) { EXPECT_EQ(s.Alignment, TODFEnums::taODFLeft); }},
        {"HorAlignment", -1, [](const auto& s) { EXPECT_EQ(s.Alignment, TODFEnums::taODFLeft); }},
        {"VertAlignment", 3, [](const auto& s) { EXPECT_EQ(s.VerticalAligment, TODFEnums::taODFBottom); }},
        {"BorderStyle", 2, [](const auto& s) { EXPECT_EQ(s.Border.BorderStyle, TODFEnums::bsODFNone); }},
        {"FontSize", 0, [](const auto& s) { EXPECT_EQ(s.Font.Size, 1); }},
        {"FontSize", 100000, [](const auto& s) { EXPECT_LE(s.Font.Size, 1638); }},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(testing::Message() << t.Key << "=" << t.Value);
        // A new ini object with a single key per case: the other fields take their defaults, and
        // an earlier case cannot influence this one.
        TQIniFile bad(QString{});
        bad.WriteInt("S", t.Key, t.Value);
        TODSStripCellParagraphStyle s;
        s.LoadFromIni(bad, "S");
        t.Check(s);
    }
}

TEST(OdfStyles, StripBorderFollowsTheDataStyle)
{
    THalvaneODSOptions options;
    TODSStripCellParagraphStyle& follows = options.StripStylesList.Add();
    // The reference from the first Add is still used after this second one, so the list must not
    // move its items when it grows.
    TODSStripCellParagraphStyle& own = options.StripStylesList.Add();
    own.UseDataStyleBorder = false;
    own.Border.SetBorderWidth(4);
    options.DataStyle.Border.BorderStyle = TODFEnums::bsODFSolid;
    options.DataStyle.Border.SetBorderWidth(3);
    // The addresses are compared, not the values: the strip hands out the data style's own border
    // object. A copy would pass a comparison of values here and then miss later edits.
    EXPECT_EQ(&follows.GetEffectiveBorder(), &options.DataStyle.Border);
    EXPECT_EQ(own.GetEffectiveBorder().BorderWidth(), 4);
    // Editing the data style's border changes every strip style that follows it.
    options.DataStyle.Border.BorderColor = 0x00FF00;
    EXPECT_EQ(follows.GetEffectiveBorder().BorderColor, 0x00FF00);

    // A copy of the options: its strips follow the copy's data style, not the source's.
    THalvaneODSOptions copy;
    copy.Assign(options);
    ASSERT_EQ(copy.StripStylesList.Count(), 2);
    // Assigning must tie the strips to their new owner. A strip still pointing at the source would
    // show the width 9 set below, where the copy has to keep 3.
    EXPECT_EQ(&copy.StripStylesList.Items(0).GetEffectiveBorder(), &copy.DataStyle.Border);
    EXPECT_EQ(copy.StripStylesList.Items(0).Collection(), &copy.StripStylesList);
    options.DataStyle.Border.SetBorderWidth(9);
    EXPECT_EQ(copy.StripStylesList.Items(0).GetEffectiveBorder().BorderWidth(), 3);

    // A copy made or assigned whole (as a template's value is) takes the sheet name too,
    // and its strips are its own.
    options.SheetName = QStringLiteral("Stock");
    THalvaneODSOptions made(options);
    THalvaneODSOptions assigned;
    // Declared first and assigned on a line of its own, so this runs the assignment operator; the
    // line with made runs the copy constructor. Both must tie the strips to the new object.
    assigned = options;
    for (THalvaneODSOptions* whole : {&made, &assigned}) {
        EXPECT_EQ(whole->SheetName, QStringLiteral("Stock"));
        ASSERT_EQ(whole->StripStylesList.Count(), 2);
        EXPECT_EQ(whole->StripStylesList.Items(0).Collection(), &whole->StripStylesList);
        EXPECT_EQ(&whole->StripStylesList.Items(0).GetEffectiveBorder(), &whole->DataStyle.Border);
        // The second strip has its own border switched on, so it keeps 4 whatever the data style
        // holds.
        EXPECT_EQ(whole->StripStylesList.Items(1).GetEffectiveBorder().BorderWidth(), 4);
    }

    // Without options the style answers its own border.
    TODSStripCellParagraphStyle alone;
    // UseDataStyleBorder is still on by default here, but there is no data style to follow, so the
    // flag has no effect. The same goes for a list that belongs to no options object, as below.
    alone.Border.SetBorderWidth(6);
    EXPECT_EQ(alone.GetEffectiveBorder().BorderWidth(), 6);
    TODSStylesList list;
    TODSStripCellParagraphStyle& unowned = list.Add();
    unowned.Border.SetBorderWidth(5);
    EXPECT_EQ(unowned.GetEffectiveBorder().BorderWidth(), 5);

    // Resetting keeps the one border object, at its defaults.
    TODSCellParagraphStyle cell;
    // References to this border may be held elsewhere, as GetEffectiveBorder returns one. A reset
    // must therefore clear the object in place, and doing it twice must change nothing more.
    const TODFBorder* border = &cell.Border;
    cell.Border.SetBorderWidth(8);
    cell.SetDefault();
    cell.SetDefault();
    EXPECT_EQ(&cell.Border, border);
    EXPECT_EQ(cell.Border, TODFBorder());
}

namespace {

constexpr int kW = 100, kH = 40;

// The box of the sample's dark pixels, the colour of a corner and of the text's origin.
struct TInk {
    // Box is measured from the sample's own corner, not the image's, and stays empty if nothing
    // dark was painted.
    QRect Box;
    QColor Corner;
};

TInk Paint(const std::function<void(QPainter&, const QRect&)>& draw)
{
    // The image leaves a grey margin of 10 pixels around the sample, so painting beyond its
    // rectangle can be noticed. Qt::gray is brighter than the limit of 60 used below and does not
    // count as ink.
    QImage image(kW + 20, kH + 20, QImage::Format_RGB32);
    image.fill(Qt::gray);
    {
        // The inner block ends the painter before the pixels are read.
        QPainter p(&image);
        draw(p, QRect(10, 10, kW, kH));
    }
    TInk ink;
    ink.Corner = image.pixelColor(10, 10);
    // Joining a pixel to a null rectangle gives that pixel alone, so no special start is needed.
    // Taking 10 off both coordinates puts the sample's corner at 0,0; ink in the margin gets a
    // coordinate below 0 or past the sample's size and later fails the test for lying inside.
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qGray(image.pixel(x, y)) < 60)
                ink.Box |= QRect(x - 10, y - 10, 1, 1);
    return ink;
}

} // namespace

TEST(OdfStyles, SamplesPlacedByTheAlignments)
{
    TODSCellParagraphStyle style;
    style.Alignment = TODFEnums::taODFRight;
    style.VerticalAligment = TODFEnums::taODFTop;
    const QFont font = style.Font.ToQFont();
    // The expected places use the sample's own text and font, so they hold for whatever font the
    // machine puts in place of the one named.
    const int tw = QFontMetrics(font).horizontalAdvance(QStringLiteral("Aa Zz"));
    const int th = QFontMetrics(font).height();
    // x = W - tw - 5 (65 for a text 30 wide), y = 5.
    EXPECT_EQ(ODFSamplePosition(font, TODFEnums::taODFRight, TODFEnums::taODFTop, kW, kH), QPoint(kW - tw - 5, 5));
    // Centred text has no margin: a text 30 wide starts at (100 - 30) / 2 = 35. Justified text is
    // placed like left-aligned text, at x = 5, and the bottom alignment leaves 5 pixels under the
    // text.
    EXPECT_EQ(ODFSamplePosition(font, TODFEnums::taODFCenter, TODFEnums::taODFMiddle, kW, kH),
              QPoint((kW - tw) / 2, (kH - th) / 2));
    EXPECT_EQ(ODFSamplePosition(font, TODFEnums::taODFJustify, TODFEnums::taODFBottom, kW, kH),
              QPoint(5, kH - th - 5));

    struct TCase {
        const char* Name;
        std::function<void(QPainter&, const QRect&)> Draw;
        QColor Corner;
        std::function<bool(const QRect&)> Where;
    };
    TODSCellParagraphStyle filled = style;
    // The low byte of a colour is red, so 0x00FFFF is red plus green. noBackground keeps this
    // colour and just turns the fill off, so painting it anyway would show as a yellow corner.
    filled.BackgroundColor = 0x00FFFF; // yellow
    TODSCellParagraphStyle noBackground = filled;
    noBackground.AllowBackground = false;
    TODTParagraphStyle header;
    header.Alignment = TODFEnums::taODFCenter;
    TODTCellParagraphStyle highlighted;
    highlighted.AllowHighlight = true;
    highlighted.HighlightColor = 0x0000FF;
    highlighted.VerticalAligment = TODFEnums::taODFTop;
    // The ranges allow for the space glyphs leave inside their cell. Right-aligned text ends at
    // 100 - 5 = 95, and its last dark pixel may lie from 91 to 95; the top of the letters may lie
    // from 5 to 12, below the line's upper edge.
    const TCase cases[] = {
        {"right and top", [&](QPainter& p, const QRect& r) { DrawODSStyleSample(p, r, filled); }, Qt::yellow,
         [&](const QRect& ink) { return ink.right() <= kW - 5 && ink.right() >= kW - 9 && ink.top() >= 5 && ink.top() <= 12; }},
        {"no background paints white", [&](QPainter& p, const QRect& r) { DrawODSStyleSample(p, r, noBackground); },
         Qt::white, [](const QRect& ink) { return !ink.isEmpty(); }},
        {"a text style without vertical alignment is centred",
         [&](QPainter& p, const QRect& r) { DrawODTStyleSample(p, r, header); }, Qt::white,
         [](const QRect& ink) { return std::abs(ink.center().y() - kH / 2) <= 4 && std::abs(ink.center().x() - kW / 2) <= 3; }},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        const TInk ink = Paint(t.Draw);
        ASSERT_FALSE(ink.Box.isEmpty());
        EXPECT_EQ(ink.Corner, t.Corner);
        EXPECT_TRUE(t.Where(ink.Box)) << ink.Box.left() << "," << ink.Box.top() << ".." << ink.Box.right() << ","
                                     << ink.Box.bottom();
        // Nothing is painted outside the box.
        EXPECT_TRUE(QRect(0, 0, kW, kH).contains(ink.Box));
    }
    // The highlight fills the text's rectangle from the text's corner.
    QImage image(kW, kH, QImage::Format_RGB32);
    {
        QPainter p(&image);
        DrawODTStyleSample(p, image.rect(), highlighted);
    }
    // Left and top alignment put the text at (5, 5), so the highlight begins there, one pixel
    // inside the white one at (4, 4). The white pixel near the opposite corner shows that it does
    // not fill the whole sample. 0x0000FF is red, as the low byte holds red.
    EXPECT_EQ(image.pixelColor(5, 5), QColor(Qt::red));
    EXPECT_EQ(image.pixelColor(4, 4), QColor(Qt::white));
    EXPECT_EQ(image.pixelColor(kW - 2, kH - 2), QColor(Qt::white));
}
