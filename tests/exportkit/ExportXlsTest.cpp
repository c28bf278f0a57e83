// Excel 97-2003 workbooks: record bytes, the XF registry, the shared strings and the
// component's sheets, read back from the compound file.
#include "ExportFixtures.h"
#include "XlsTestReader.h"

#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4XLS.h"
#include "foundation/util/SysErrors.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

using namespace harlock;
using namespace harlock::exporttest;
using namespace harlock::xlstest;

namespace {

// Upper-case hex with one space between bytes, so a result can be compared as text with the
// literals below and a mismatch shows the differing byte.
QString Hex(const QByteArray& b)
{
    return QString::fromLatin1(b.toHex(' ')).toUpper();
}

// Opens an in-memory device over a local array, hands a fresh writer to the callback and returns
// what was written. Each call starts from nothing, so a case's bytes do not depend on the cases
// before it.
QByteArray Written(const std::function<void(TxlsRecordWriter&)>& write)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    TxlsRecordWriter w(&buffer);
    write(w);
    return bytes;
}

// Seven pixels a character, whatever the font: widths do not depend on the fonts installed.
class TFixedMeasurer : public THalvaneTextMeasurer {
public:
    // The font goes unused; "row1" measures 28 pixels on every machine, which lets the column
    // width test expect exact numbers.
    double TextWidth(const QString& text, const QFont&) const override { return 7.0 * double(text.size()); }
};

// The member initialiser does the installing: SetHalvaneTextMeasurer returns the measurer that was
// in force, and the destructor puts it back. The measurer is global state, so without the restore
// the fixed widths would leak into later tests.
struct TMeasurerScope {
    std::shared_ptr<const THalvaneTextMeasurer> Previous =
        SetHalvaneTextMeasurer(std::make_shared<TFixedMeasurer>());
    ~TMeasurerScope() { SetHalvaneTextMeasurer(Previous); }
};

class XlsExport : public ::testing::Test {
protected:
    // The format defaults are global too and are set again before each test. A fatal failure here
    // makes GoogleTest skip the test body, so no test runs with an unusable folder.
    void SetUp() override
    {
        UseFixedFormatDefaults();
        ASSERT_TRUE(FDir.isValid());
    }
    QString Path(const QString& name) const { return FDir.filePath(name); }
    // Runs the export into name and reads the workbook back.
    TWorkbook Run(THalvane4XLS& c, const QString& name = QStringLiteral("out.xls"))
    {
        // The order matters: Execute writes to the name set just before it, and the file is read
        // once Execute has returned. An exception from Execute passes straight to the caller, and
        // the error tests rely on that.
        c.SetFileName(Path(name));
        c.Execute();
        return ReadWorkbook(Path(name));
    }
    // Removed with its contents when the fixture is destroyed. Members go in reverse order, so the
    // measurer is restored first and the folder deleted after it.
    QTemporaryDir FDir;
    TMeasurerScope FMeasurer;
};

// The data rows of a sheet: cells in the column below the caption row.
int DataRows(const TSheet& sheet, int col = 0)
{
    int n = 0;
    // Keys are (row, column) pairs. Row 0 is taken for the caption row and formulas are left out,
    // so totals do not count; a sheet with header lines above its captions would be counted
    // wrongly.
    for (const auto& [key, cell] : sheet.Cells)
        if (key.second == col && key.first > 0 && cell.Kind != ckFormula)
            ++n;
    return n;
}

} // namespace

// Pins the exact bytes of each record, header included. A change of field order, size or constant
// in the writer shows up here before it shows up as an unreadable workbook.
TEST(XlsRecords, BytesAsTheFileWantsThem)
{
    // The tail stops just before the function number, so the five formula cases share head and
    // tail and differ in their last two bytes alone: function 4 ends in "04 00", low byte first.
    const QString formulaTail = QStringLiteral("0D 00 25 01 00 04 00 01 C0 01 C0 42 01 ");
    const QString formulaHead =
        QStringLiteral("06 00 23 00 05 00 01 00 0F 00 00 00 00 00 00 00 00 00 02 00 00 00 00 00 ");
    struct TCase {
        const char* Name;
        std::function<void(TxlsRecordWriter&)> Write;
        QString Expected;
    };
    auto formula = [](uint16_t fn) {
        // fn is captured by value because the inner function runs in the loop below, long after
        // the outer call has returned.
        return [fn](TxlsRecordWriter& w) { w.WriteFormula(5, 1, 1, 4, 1, 1, fn, 15); };
    };
    const TCase cases[] = {
        {"BOF globals", [](auto& w) { w.WriteBOF(bofGlobals); },
         "09 08 10 00 00 06 05 00 BB 0D CC 07 00 00 00 00 06 02 00 00"},
        {"BOF worksheet", [](auto& w) { w.WriteBOF(bofWorksheet); },
         "09 08 10 00 00 06 10 00 BB 0D CC 07 00 00 00 00 06 02 00 00"},
        {"BOF chart", [](auto& w) { w.WriteBOF(bofChart); },
         "09 08 10 00 00 06 20 00 BB 0D CC 07 00 00 00 00 06 02 00 00"},
        {"WINDOW1", [](auto& w) { w.WriteWindow1(); },
         "3D 00 12 00 78 00 78 00 0C 5D 68 3D 38 00 00 00 00 00 01 00 58 02"},
        {"DEFAULTROWHEIGHT 12.75", [](auto& w) { w.WriteDefaultRowHeight(12.75); }, "25 02 04 00 01 00 FF 00"},
        {"empty HEADER", [](auto& w) { w.WriteHeaderFooterText(biffHeader, QString()); }, "14 00 00 00"},
        {"FOOTER in Windows-1252", [](auto& w) { w.WriteHeaderFooterText(biffFooter, QStringLiteral("P\u00E9\u20AC\u0416")); },
         "15 00 07 00 04 00 00 50 E9 80 3F"},
        {"COLINFO", [](auto& w) { w.WriteColumnInfo(3, 2560); }, "7D 00 0B 00 03 00 03 00 00 0A 0F 00 00 00 00"},
        {"DELTA", [](auto& w) { w.WriteDelta(); }, "10 00 08 00 FC A9 F1 D2 4D 62 50 3F"},
        {"DIMENSIONS", [](auto& w) { w.WriteDimensions(4, 11, 2, 8); },
         "00 02 0E 00 04 00 00 00 0B 00 00 00 02 00 08 00 00 00"},
        {"WINDOW2 selected", [](auto& w) { w.WriteWindow2(true); },
         "3E 02 12 00 B6 06 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"SELECTION", [](auto& w) { w.WriteSelection(); },
         "1D 00 10 00 03 00 00 00 00 00 00 01 00 00 00 00 00 00 00 00"},
        {"BOOLERR", [](auto& w) { w.WriteBoolErr(2, 3, true, 21); }, "05 02 08 00 02 00 03 00 15 00 01 00"},
        {"LABELSST", [](auto& w) { w.WriteLabelSST(1, 2, 70000, 15); },
         "FD 00 0A 00 01 00 02 00 0F 00 70 11 01 00"},
        {"FORMULA SUM", formula(4), formulaHead + formulaTail + QStringLiteral("04 00")},
        {"FORMULA AVERAGE", formula(5), formulaHead + formulaTail + QStringLiteral("05 00")},
        {"FORMULA MIN", formula(6), formulaHead + formulaTail + QStringLiteral("06 00")},
        {"FORMULA MAX", formula(7), formulaHead + formulaTail + QStringLiteral("07 00")},
        {"FORMULA COUNT", formula(0), formulaHead + formulaTail + QStringLiteral("00 00")},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        // Compared as std::string because GoogleTest prints those readably when a case fails.
        EXPECT_EQ(Hex(Written(c.Write)).toStdString(), c.Expected.toStdString());
    }
}

// Checks the records the registry builds as byte arrays, without a writer. The static builders
// take their values directly, while the XF record needs a format that has been registered first.
TEST(XlsRecords, FontFormatXFStylePalette)
{
    TxlsFont bold;
    bold.Name = QStringLiteral("Tahoma");
    bold.Size = 8;
    bold.Style = xfsBold | xfsItalic;
    bold.Color = clrRed;
    bold.Underline = fulDoubleAccounting;
    bold.Script = fscSubscript;
    bold.Index = 5;

    TxlsRegistry reg;
    TxlsFormat data;
    TxlsFormat f;
    // Fills font, borders, pattern, alignment and wrapping together, so that one XF record covers
    // each of these parts.
    f.Font = bold;
    f.Borders.Left = {bstThin, clrRed};
    f.Fill = {clrYellow, ptSolid, clrRed};
    f.Alignment = {halCenter, valBottom};
    f.Wrap = true;
    // The built-in XFs occupy 0 to 20, so the first registered one is 21. This is an ASSERT
    // because XFs().front() below needs an entry to exist.
    ASSERT_EQ(reg.GetXF(QStringLiteral("0.00"), &f, data), 21);

    struct TCase {
        const char* Name;
        QByteArray Bytes;
        QString Expected;
    };
    const TCase cases[] = {
        {"FONT default", TxlsRegistry::FontRecord(TxlsFont()),
         "31 00 1A 00 C8 00 00 00 08 00 90 01 00 00 00 00 01 00 05 01 61 00 72 00 69 00 61 00 6C 00"},
        {"FONT styled", TxlsRegistry::FontRecord(bold),
         "31 00 1C 00 A0 00 02 00 0A 00 BC 02 02 00 22 00 01 00 06 01 54 00 61 00 68 00 6F 00 6D 00 61 00"},
        {"FORMAT", TxlsRegistry::FormatRecord(50, QStringLiteral("0.00")),
         "1E 04 0D 00 32 00 04 00 01 30 00 2E 00 30 00 30 00"},
        {"FORMAT minutes and a lacking character",
         TxlsRegistry::FormatRecord(51, QStringLiteral("hh:nn\u0416")),
         "1E 04 11 00 33 00 06 00 01 68 00 68 00 3A 00 6D 00 6D 00 3F 00"},
        {"FORMAT twelve hours, quoted text kept", TxlsRegistry::FormatRecord(52, QStringLiteral("h:nn ampm\"n\"")),
         "1E 04 1F 00 34 00 0D 00 01 68 00 3A 00 6D 00 6D 00 20 00 41 00 4D 00 2F 00 50 00 4D 00 22 00 6E 00 22 00"},
        {"XF registered", reg.XFRecord(reg.XFs().front()),
         "E0 00 14 00 05 00 32 00 01 00 2A 00 00 78 01 00 0A 04 08 04 00 04 0D 05"},
        {"STYLE", TxlsRegistry::StyleRecords(),
         "93 02 04 00 10 80 03 FF 93 02 04 00 11 80 06 FF 93 02 04 00 12 80 04 FF 93 02 04 00 13 80 07 FF "
         "93 02 04 00 00 80 00 FF 93 02 04 00 14 80 05 FF"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Hex(c.Bytes).toStdString(), c.Expected.toStdString());
    }

    const QByteArray defaults = TxlsRegistry::DefaultXFRecords();
    // 21 records of 24 bytes: four bytes of record header and 20 of data. The fixed size is what
    // lets the lambda below cut out record i at 24 * i.
    ASSERT_EQ(defaults.size(), 21 * 24);
    auto xf = [&](int i) { return Hex(defaults.mid(24 * i, 24)); };
    EXPECT_EQ(xf(0), "E0 00 14 00 00 00 00 00 F5 FF 20 00 00 00 00 00 00 00 00 00 00 00 C0 20");
    EXPECT_EQ(xf(1), "E0 00 14 00 01 00 00 00 F5 FF 20 00 00 F4 00 00 00 00 00 00 00 00 C0 20");
    EXPECT_EQ(xf(3), "E0 00 14 00 02 00 00 00 F5 FF 20 00 00 F4 00 00 00 00 00 00 00 00 C0 20");
    EXPECT_EQ(xf(14), "E0 00 14 00 00 00 00 00 F5 FF 20 00 00 F4 00 00 00 00 00 00 00 00 C0 20");
    // Number 15 is the XF that GetXF hands out for a cell with no format of its own, as the
    // registry test shows.
    EXPECT_EQ(xf(15), "E0 00 14 00 01 00 00 00 01 00 20 00 00 00 00 00 00 00 00 00 00 00 C0 20");
    EXPECT_EQ(xf(16), "E0 00 14 00 00 00 2B 00 F5 FF 20 00 00 00 00 00 00 00 00 00 00 00 C0 20");
    EXPECT_EQ(xf(20), "E0 00 14 00 00 00 09 00 F5 FF 20 00 00 00 00 00 00 00 00 00 00 00 C0 20");

    const QByteArray palette = TxlsRegistry::PaletteRecord();
    // Four bytes of record header, then a two-byte count and 56 colours of four bytes: 2 + 56 * 4
    // = 226.
    ASSERT_EQ(palette.size(), 4 + 226);
    EXPECT_EQ(Hex(palette.left(6)), "92 00 E2 00 38 00");
    EXPECT_EQ(Hex(palette.mid(6, 8)), "00 00 00 00 FF FF FF 00"); // indices 8 and 9
    // The first palette entry has index 8, so entry 16 is index 24 and entry 55, the last, is
    // index 63.
    EXPECT_EQ(Hex(palette.mid(6 + 4 * 16, 4)), "99 99 FF 00");   // index 24
    EXPECT_EQ(Hex(palette.mid(6 + 4 * 55, 4)), "33 33 33 00");   // index 63
}

TEST(XlsRecords, BufferBoundsHold)
{
    // A page text over 255 characters is cut; a merged list over 1027 ranges splits.
    const QByteArray header =
        Written([](auto& w) { w.WriteHeaderFooterText(biffHeader, QString(300, QLatin1Char('x'))); });
    // 262 bytes in all: the record header, three bytes ahead of the text of which the first two
    // hold its length, and 255 characters of one byte each. The stored length must be the cut one,
    // not 300, or a reader would run past the record.
    ASSERT_EQ(header.size(), 4 + 3 + 255);
    EXPECT_EQ(U16(header, 4), 255);
    // 2100 ranges make 1027 + 1027 + 46. A range takes eight bytes after a two-byte count, so 1027
    // of them fill 8218 bytes; one more would make 8226 and pass the 8224 bytes a BIFF8 record may
    // hold.
    std::vector<TxlsRecordWriter::TRange> ranges(2100, {1, 2, 3, 4});
    const auto records = ParseRecords(Written([&](auto& w) { w.WriteMergedCells(ranges); }));
    ASSERT_EQ(records.size(), 3u);
    EXPECT_EQ(U16(records[0].Data, 0), 1027);
    EXPECT_EQ(U16(records[1].Data, 0), 1027);
    EXPECT_EQ(U16(records[2].Data, 0), 46);
    EXPECT_EQ(records[2].Data.size(), 2 + 8 * 46);
    // An empty list writes nothing at all, not a record with a count of zero.
    EXPECT_TRUE(Written([](auto& w) { w.WriteMergedCells({}); }).isEmpty());
}

// Registered items get consecutive numbers in the order they are first asked for: XFs from 21,
// number formats from 50 and fonts from 5. The expected numbers below therefore depend on the
// order of the calls, and a GetXF inserted in between shifts those after it.
TEST(XlsRegistry, NumbersFontsAndColours)
{
    TxlsRegistry reg;
    TxlsFormat data;
    // "General" and an empty format both mean no number format. Together with a null cell format
    // they give the default XF 15 and register nothing.
    EXPECT_EQ(reg.GetXF(QStringLiteral("General"), nullptr, data), 15);
    EXPECT_EQ(reg.GetXF(QString(), nullptr, data), 15);
    EXPECT_TRUE(reg.XFs().empty() && reg.NumberFormats().empty());

    TxlsFormat f;
    f.Font.Style = xfsBold;
    EXPECT_EQ(reg.GetXF(QStringLiteral("0.00"), &f, data), 21);
    // Asking again with equal arguments returns the same number, so a large sheet does not add an
    // XF per cell.
    EXPECT_EQ(reg.GetXF(QStringLiteral("0.00"), &f, data), 21);
    // Number formats are compared character by character: the trailing space makes a second
    // format, 51, and a second XF. The font is unchanged and stays shared, hence a single font
    // below.
    EXPECT_EQ(reg.GetXF(QStringLiteral("0.00 "), &f, data), 22);
    ASSERT_EQ(reg.NumberFormats().size(), 2u);
    EXPECT_EQ(reg.NumberFormats()[0].Index, 50);
    EXPECT_EQ(reg.NumberFormats()[1].Index, 51);
    ASSERT_EQ(reg.Fonts().size(), 1u);
    EXPECT_EQ(reg.Fonts()[0].Index, 5);
    // A number format without a format: no font.
    EXPECT_EQ(reg.GetXF(QStringLiteral("0.00"), nullptr, data), 23);
    EXPECT_EQ(reg.FontOfXF(23), nullptr);

    // A font equal to a default data format's takes none.
    TxlsFormat defaultData;
    // A newly built TxlsFormat does not count as default because its fill foreground is black. It
    // has to be made white first, and the table below checks that.
    defaultData.Fill.Foreground = clrWhite;
    EXPECT_TRUE(defaultData.IsDefault());
    TxlsFormat plain;
    plain.Fill.Foreground = clrWhite;
    // plain equals defaultData, so the XF is registered for its number format "0" alone.
    EXPECT_EQ(reg.GetXF(QStringLiteral("0"), &plain, defaultData), 24);
    EXPECT_EQ(reg.FontOfXF(24), nullptr);

    struct TDefault {
        const char* Name;
        std::function<void(TxlsFormat&)> Change;
        bool IsDefault;
    };
    const TDefault defaults[] = {
        {"new format: black foreground", [](TxlsFormat&) {}, false},
        {"white foreground", [](TxlsFormat& x) { x.Fill.Foreground = clrWhite; }, true},
        {"white foreground, font named Arial",
         [](TxlsFormat& x) {
             // Setting the font name to Arial is enough to make a format count as changed.
             x.Fill.Foreground = clrWhite;
             x.Font.Name = QStringLiteral("Arial");
         },
         false},
        {"white foreground, a border",
         [](TxlsFormat& x) {
             x.Fill.Foreground = clrWhite;
             // One diagonal border does the same, though its colour is left alone.
             x.Borders.DiagUp.Style = bstHair;
         },
         false},
    };
    for (const TDefault& d : defaults) {
        SCOPED_TRACE(d.Name);
        TxlsFormat x;
        d.Change(x);
        EXPECT_EQ(x.IsDefault(), d.IsDefault);
    }

    struct TColour {
        const char* Name;
        TxlsColor Got;
        TxlsColor Expected;
    };
    TxlsFont fuchsia;
    // TColor keeps red in the lowest byte. 0xFF00FF reads the same both ways, but 0x563412 below
    // is red 12, green 34, blue 56.
    fuchsia.Assign(QFont(QStringLiteral("Arial")), TColor(0xFF00FF));
    TxlsFont odd;
    odd.Assign(QFont(QStringLiteral("Arial")), TColor(0x563412));
    // Colours go to palette entries, and one that the palette lacks becomes black, whether it
    // comes from a font or from text. The names do not match one to one: clAqua gives clrTurquoise
    // and clFuchsia gives clrPink, although the enum has a clrAqua as well.
    const TColour colours[] = {
        {"clFuchsia", fuchsia.Color, clrPink},
        {"RGB 123456", odd.Color, clrBlack},
        {"$00FFFFCC", XlsColorFromText(QStringLiteral("$00FFFFCC")), clrLightTurquoise},
        {"clAqua", XlsColorFromText(QStringLiteral("clAqua")), clrTurquoise},
        {"text of clrLime", XlsColorFromText(XlsColorToText(clrLime)), clrLime},
        {"RGB nowhere", XlsColorFromText(QStringLiteral("$00123456")), clrBlack},
    };
    for (const TColour& c : colours) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(c.Got, c.Expected);
    }
    EXPECT_EQ(XlsColorToText(clrWhite), "clWhite");
    // A palette colour without a cl name is written as a $00 number, which the table above reads
    // back to the same colour.
    EXPECT_EQ(XlsColorToText(clrLightTurquoise), "$00FFFFCC");
    // Text that is neither a colour name nor a number throws; the fall back to black applies to
    // well-formed colours alone.
    EXPECT_THROW(XlsColorFromText(QStringLiteral("no colour")), EConvertError);
}

// When the registry is full, GetXF returns its last argument instead of throwing, so the export
// goes on with a plainer cell.
TEST(XlsRegistry, LimitsFallBackToTheColumnXF)
{
    TxlsRegistry reg;
    TxlsFormat data;
    TxlsFormat f;
    // A different number format on each pass forces a new XF each time, up to exactly kMaxXFs of
    // them.
    for (int i = 0; i < TxlsRegistry::kMaxXFs; ++i)
        ASSERT_EQ(reg.GetXF(QStringLiteral("0.%1").arg(i), &f, data), 21 + i);
    EXPECT_EQ(reg.GetXF(QStringLiteral("new"), &f, data, 30), 30);
    // "0.7" was registered on pass 7 and so has number 21 + 7 = 28. The search for an existing XF
    // must come before the limit check, or a full registry would also lose the formats it already
    // holds.
    EXPECT_EQ(reg.GetXF(QStringLiteral("0.7"), &f, data, 30), 28); // an existing one is still found

    TxlsRegistry fonts;
    for (int i = 0; i < TxlsRegistry::kMaxFonts; ++i) {
        // Only the size changes, so each pass needs a new font. data has a black foreground and is
        // no default format, so a size equal to its own font's still takes an entry and the final
        // count is exact.
        f.Font.Size = 6 + i;
        ASSERT_EQ(fonts.GetXF(QString(), &f, data), 21 + i);
    }
    f.Font.Size = 1000;
    // With the fonts used up the whole XF is given up, not just its font: the caller gets its
    // fallback 22 and the font list does not grow.
    EXPECT_EQ(fonts.GetXF(QString(), &f, data, 22), 22);
    EXPECT_EQ(int(fonts.Fonts().size()), TxlsRegistry::kMaxFonts);
}

// Strings are stored once and cells refer to them by index. The table is one SST record followed
// by CONTINUE records, and these cases pin where it breaks.
TEST(XlsSharedStrings, TableAndContinueLayout)
{
    TxlsSST once;
    for (int i = 0; i < 1000; ++i)
        EXPECT_EQ(once.AddString(QStringLiteral("same")), 0);
    // Total counts the requests and Unique the stored strings: 1000 cells with the same text cost
    // one entry.
    EXPECT_EQ(once.Total(), 1000);
    EXPECT_EQ(once.Unique(), 1);

    struct TCase {
        const char* Name;
        int Length;
        // Data sizes of the SST record and its CONTINUE records, without their four-byte headers.
        std::vector<int> Sizes;
    };
    // A first string fills the SST record to 8219 bytes: the next one does not fit; a
    // last short string follows.
    const int filler = 4104;
    // A string starting in a CONTINUE takes 3 + 2 * 4110 = 8223 bytes. Characters that run on into
    // another record cost one byte ahead of them, so 4111 fit there: 1 + 2 * 4111 = 8223. "tail"
    // takes 3 + 2 * 4 = 11. In the 10000 case 1779 characters are left for the last record, which
    // comes to 3570 bytes.
    const TCase cases[] = {
        {"4110 characters fit one CONTINUE", 4110, {8219, 8223, 11}},
        {"4111 characters continue once more", 4111, {8219, 8223, 3 + 11}},
        {"10000 characters", 10000, {8219, 8223, 8223, 1 + 2 * (10000 - 4110 - 4111) + 11}},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        TxlsSST sst;
        sst.AddString(QString(filler, QLatin1Char('a')));
        const QString text(c.Length, QChar(0x0416));
        sst.AddString(text);
        sst.AddString(QStringLiteral("tail"));
        const std::vector<int>& sizes = c.Sizes;
        // RecordSizes predicts the layout before anything is written; the comparison further down
        // shows that Write keeps to it.
        EXPECT_EQ(sst.RecordSizes(), sizes);
        QByteArray bytes;
        sst.Write([&](const QByteArray& b) { bytes += b; });
        // ByteSize includes the record headers. In the first case that is 8219 + 8223 + 11 + 3 * 4
        // = 16465.
        EXPECT_EQ(bytes.size(), sst.ByteSize());
        TWorkbook wb;
        const auto records = ParseRecords(bytes);
        std::vector<int> written;
        for (const TRecord& r : records)
            written.push_back(int(r.Data.size()));
        EXPECT_EQ(written, sizes);
        // Reads the strings back across the record breaks. Correct sizes alone would not show a
        // character lost or doubled at a break.
        ParseSST(wb, records);
        ASSERT_EQ(wb.Strings.size(), 3);
        EXPECT_EQ(wb.Strings[1], text);
        EXPECT_EQ(wb.Strings[2], "tail");
    }

    // The flag decides what happens to a string over the 32767 characters a cell may hold: true
    // cuts it, false throws. The component's AutoTruncateValue shows the same two outcomes in
    // BadInputSavesNoFile.
    TxlsSST cut(true);
    EXPECT_EQ(cut.AddString(QString(40000, QLatin1Char('x'))), 0);
    QByteArray bytes;
    cut.Write([&](const QByteArray& b) { bytes += b; });
    TWorkbook wb;
    ParseSST(wb, ParseRecords(bytes));
    ASSERT_EQ(wb.Strings.size(), 1);
    EXPECT_EQ(wb.Strings[0].size(), 32767);

    TxlsSST strict(false);
    try {
        strict.AddString(QString(40000, QLatin1Char('x')));
        FAIL() << "no error";
    } catch (const ExlsFileError& e) {
        EXPECT_STREQ(e.what(), "String too large!");
    }

    // The three kinds of line break are made equal before the lookup, so the variants share one
    // entry. If that came after the lookup, they would be stored three times.
    TxlsSST lines;
    EXPECT_EQ(lines.AddString(QStringLiteral("a\r\nb")), 0);
    EXPECT_EQ(lines.AddString(QStringLiteral("a\nb")), 0);
    EXPECT_EQ(lines.AddString(QStringLiteral("a\rb")), 0);
    EXPECT_EQ(lines.Unique(), 1);
}

// Excel allows 31 characters in a sheet title, forbids some of them and compares titles without
// regard to case. The function replaces, then cuts, then numbers.
TEST(XlsSheetTitles, CleanedForTheWorkbook)
{
    struct TCase {
        QString Title;
        std::vector<QString> Taken;
        QString Expected;
    };
    // "a:b/c" and 35 x become five characters and 26 x, 31 in all. An empty title takes the number
    // passed in, here 3. A taken title gets the first free number, and its text is shortened to
    // make room: 27 y and the four characters of " (2)" again make 31.
    const TCase cases[] = {
        {QStringLiteral("a:b/c") + QString(35, QLatin1Char('x')), {}, QStringLiteral("a_b_c") + QString(26, QLatin1Char('x'))},
        {QStringLiteral("[q]*?\\"), {}, QStringLiteral("_q____")},
        {QString(), {}, QStringLiteral("Sheet3")},
        {QStringLiteral("Data"), {QStringLiteral("DATA")}, QStringLiteral("Data (2)")},
        {QStringLiteral("Data"), {QStringLiteral("data"), QStringLiteral("Data (2)")}, QStringLiteral("Data (3)")},
        {QString(31, QLatin1Char('y')), {QString(31, QLatin1Char('Y'))}, QString(27, QLatin1Char('y')) + " (2)"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Title.toStdString());
        EXPECT_EQ(XlsSheetTitle(c.Title, 3, c.Taken), c.Expected);
    }
}

// With no entry in Sheets the component exports its own data set as one sheet, and the run must
// not leave that sheet behind in the collection.
TEST_F(XlsExport, OneSheetFromTheComponentAndColumnWidths)
{
    auto ds = MakeNumbered(3);
    THalvane4XLS c;
    c.SetDataSet(ds.get());
    c.Options().SetSheetTitle(QStringLiteral("My rows"));
    c.SetColumnsWidth({QStringLiteral("ID=4")});
    c.SetAutoCalcColWidth(true);
    const TWorkbook wb = Run(c);
    EXPECT_EQ(c.Sheets().Count(), 0);
    ASSERT_EQ(wb.Sheets.size(), 1u);
    EXPECT_EQ(wb.Sheets[0].Title, "My rows");
    // A sheet that is not exported changes nothing, and the runs add no sheet.
    c.Sheets().Add().Exported = false;
    // Runs twice into the same file: the second run replaces the first one's workbook, and the
    // count shows that nothing piles up between runs.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(Run(c, QStringLiteral("again.xls")).Sheets.size(), 1u);
        EXPECT_EQ(c.Sheets().Count(), 1);
    }
    // ID keeps its 4 characters; NAME grows to "row1" and one more digit.
    const auto colinfo = wb.Sheets[0].Of(biffColInfo);
    ASSERT_EQ(colinfo.size(), 2u);
    // The width follows the first and last column in the record and is stored in 256ths of a
    // character.
    EXPECT_EQ(U16(colinfo[0].Data, 4), 4 * 256);
    // With seven pixels a character "row1" takes 28 pixels, and one digit more makes 35, which is
    // five characters.
    EXPECT_EQ(U16(colinfo[1].Data, 4), 5 * 256);
    // The caption row and three rows of two cells.
    EXPECT_EQ(wb.Sheets[0].Cell(0, 1)->Text, "NAME");
    EXPECT_EQ(wb.Sheets[0].Cell(3, 0)->Number, 3);
    EXPECT_EQ(wb.Sheets[0].Cell(3, 1)->Text, "row3");
    const int* d = wb.Sheets[0].Dimensions;
    // The ends are exclusive: rows 0 to 3 are used, so the last row is given as 4, and columns 0
    // and 1 give 2.
    EXPECT_EQ((std::vector<int>{d[0], d[1], d[2], d[3]}), (std::vector<int>{0, 4, 0, 2}));
    const auto access = wb.GlobalsOf(biffWriteAccess);
    ASSERT_EQ(access.size(), 1u);
    EXPECT_TRUE(access[0].Data.mid(3).startsWith("Harlock "));
    // BIFF8 gives this record a fixed length of 112 bytes, however short the name in it.
    EXPECT_EQ(access[0].Data.size(), 112);
    EXPECT_EQ(U16(wb.GlobalsOf(biffCodePage)[0].Data, 0), 1252);
}

TEST_F(XlsExport, ColumnLimit)
{
    // The component stops at 255 columns, one less than the 256 a BIFF8 sheet has room for, so the
    // two values stand on either side of its limit.
    for (int columns : {255, 256}) {
        SCOPED_TRACE(columns);
        auto ds = std::make_unique<TdxMemData>();
        // The leading empty value belongs to a column ahead of the added fields. It appears in
        // each AppendRecord of this file, and without it the values would land one field too far
        // left.
        QVariantList values{QVariant()};
        for (int i = 0; i < columns; ++i) {
            ds->AddField(QStringLiteral("C%1").arg(i), ftInteger);
            values << i;
        }
        ds->Open();
        ds->AppendRecord(values);
        ds->First();
        THalvane4XLS c;
        c.SetDataSet(ds.get());
        if (columns == 255) {
            const TWorkbook wb = Run(c);
            ASSERT_EQ(wb.Sheets.size(), 1u);
            // Columns count from 0, so the 255th is 254, and its value is its own number.
            EXPECT_EQ(wb.Sheets[0].Cell(1, 254)->Number, 254);
        } else {
            try {
                Run(c);
                FAIL() << "no error";
            } catch (const EHalvaneError& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()), LoadMessage(sHVM_XlsTooManyColumns));
            }
        }
    }
}

// A sheet has 65536 rows. The caption takes one, which leaves 65535 for records, and the other
// 4465 go to a second sheet with its own caption.
TEST_F(XlsExport, FullSheetsContinueOnInsertedSheets)
{
    auto ds = MakeNumbered(70000);
    THalvane4XLS c;
    c.SetDataSet(ds.get());
    c.SetExportedFields({QStringLiteral("ID")});
    const TWorkbook wb = Run(c);
    ASSERT_EQ(wb.Sheets.size(), 2u);
    EXPECT_EQ(wb.Sheets[1].Title, "Sheet 2");
    EXPECT_EQ(DataRows(wb.Sheets[0]), 65535);
    EXPECT_EQ(DataRows(wb.Sheets[1]), 70000 - 65535);
    EXPECT_EQ(wb.Sheets[0].MaxRow(), 65535);
    // The first record of the second sheet follows directly on the last of the first, so none is
    // lost or repeated at the change of sheets.
    EXPECT_EQ(wb.Sheets[1].Cell(1, 0)->Number, 65536);
    EXPECT_EQ(wb.Sheets[1].Cell(0, 0)->Text, "ID");
    EXPECT_EQ(c.Sheets().Count(), 2); // the inserted sheet stays

    THalvane4XLS strict;
    strict.SetDataSet(ds.get());
    strict.SetExportedFields({QStringLiteral("ID")});
    // Without permission to add sheets the same data must fail instead of being cut short.
    strict.SetAutoAddSheet(false);
    try {
        Run(strict, QStringLiteral("strict.xls"));
        FAIL() << "no error";
    } catch (const EHalvaneError& e) {
        EXPECT_EQ(QString::fromUtf8(e.what()), LoadMessage(sHVM_XlsTooManyRows));
    }
    // The sheet could not take every row: no workbook is saved.
    EXPECT_TRUE(NothingSaved(Path(QStringLiteral("strict.xls"))));
    // The export disables the data set's controls while it reads. They must be enabled again after
    // an error too, or attached views would stay frozen.
    EXPECT_FALSE(ds->ControlsDisabled());
}

// The limit counts records, not sheet rows: each sheet has its caption and then up to 1000
// records, so 2500 records give 1000, 1000 and 500.
TEST_F(XlsExport, SplitByRows)
{
    auto ds = MakeNumbered(2500);
    THalvane4XLS c;
    c.SetDataSet(ds.get());
    c.SetSplitByRows(1000);
    const TWorkbook wb = Run(c);
    ASSERT_EQ(wb.Sheets.size(), 3u);
    EXPECT_EQ(DataRows(wb.Sheets[0]), 1000);
    EXPECT_EQ(DataRows(wb.Sheets[1]), 1000);
    EXPECT_EQ(DataRows(wb.Sheets[2]), 500);
    EXPECT_EQ(wb.Sheets[2].Cell(1, 0)->Number, 2001);
    EXPECT_EQ(wb.Sheets[2].Cell(500, 1)->Text, "row2500");
}

TEST_F(XlsExport, NoRowPastTheLimitWithHeaderLinesAndSubTotals)
{
    // Groups of 1000 records under five header lines, sub-totals, a total and two footer lines.
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("GRP"), ftInteger);
    ds->AddField(QStringLiteral("V"), ftInteger);
    ds->Open();
    const int records = 66000;
    for (int i = 0; i < records; ++i)
        ds->AppendRecord({QVariant(), i / 1000, 1});
    ds->First();
    THalvane4XLS c;
    c.SetDataSet(ds.get());
    c.SetHeader({"h1", "h2", "h3", "h4", "h5"});
    c.SetFooter({"f1", "f2"});
    c.SetHeaderRows(0);
    c.SetSubAggControlColumn(QStringLiteral("GRP"));
    TxlsFieldFormat& sum = c.FieldFormats().Add();
    sum.FieldName = QStringLiteral("V");
    // Header lines, the caption, sub-totals, the total and the footer all use rows as well, so a
    // sheet holds fewer than 65535 records here. The export has to keep back rows for the total
    // and footer before it fills the sheet.
    sum.Aggregate = aggSum;
    const TWorkbook wb = Run(c);
    ASSERT_GE(wb.Sheets.size(), 2u);
    int values = 0;
    for (const TSheet& sheet : wb.Sheets) {
        SCOPED_TRACE(sheet.Title.toStdString());
        int lastRow = -1;
        for (const TRecord& r : sheet.Records)
            if (r.Number == biffNumber) {
                // Data rows only grow: a wrapped 16-bit row would come back small.
                const int row = U16(r.Data, 0);
                // Equal rows are allowed because GRP and V each write a number record in the same
                // row.
                EXPECT_GE(row, lastRow);
                lastRow = row;
            }
        EXPECT_LE(sheet.MaxRow(), 65535);
        // The footer ends each sheet, not just the last one; it would be missing if the records
        // had taken its rows.
        EXPECT_EQ(sheet.Cell(sheet.MaxRow(), 0)->Text, "f2");
        for (const auto& [key, cell] : sheet.Cells)
            if (key.second == 1 && cell.Kind == ckNumber)
                ++values;
        // The total sums the rows after the last sub-total.
        const TCell* total = sheet.Cell(sheet.MaxRow() - 2, 1);
        ASSERT_NE(total, nullptr);
        EXPECT_EQ(total->Kind, ckFormula);
        EXPECT_EQ(total->Function, 4);
    }
    EXPECT_EQ(values, records);
}

TEST_F(XlsExport, CellTypesDatesNullsAndBlanks)
{
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("D"), ftDateTime);
    ds->AddField(QStringLiteral("MS"), ftDateTime);
    ds->AddField(QStringLiteral("N"), ftInteger);
    ds->AddField(QStringLiteral("S"), ftString, 10);
    ds->AddField(QStringLiteral("B"), ftBoolean);
    ds->Open();
    // Turns a day number, counted from 1899-12-30, into a time stamp: 0.75 is 18:00 on that very
    // day.
    auto day = [](double v) { return QVariant::fromValue(TSQLTimeStamp::FromDouble(v)); };
    ds->AppendRecord({QVariant(), day(35.5), day(45000.25), 7, QStringLiteral("x"), true});
    ds->AppendRecord({QVariant(), day(61), day(2), QVariant(), QStringLiteral(""), false});
    ds->AppendRecord({QVariant(), day(0.75), QVariant(), 3, QStringLiteral("y"), QVariant()});
    ds->First();
    THalvane4XLS c;
    c.SetDataSet(ds.get());
    c.Formats()->SetDateTimeFormat(QStringLiteral("dd.mm.yyyy hh:nn"));
    c.Formats()->SetTimeFormat(QStringLiteral("hh:nn"));
    c.Formats()->SetNULLString(QStringLiteral("null"));
    // The text for true is set to show that it is not used: boolean cells stay real booleans, as
    // the cases for column 4 expect.
    c.Formats()->SetBooleanTrue(QStringLiteral("Yes"));
    // A format with milliseconds makes the column text. Day 2 is 1900-01-01, which could be a
    // number, so it is this format and not the date that turns it into a string.
    c.SetUserFormats({QStringLiteral("MS=hh:nn:ss.zzz")});
    const TWorkbook wb = Run(c);
    ASSERT_EQ(wb.Sheets.size(), 1u);
    const TSheet& s = wb.Sheets[0];
    struct TCase {
        int Row, Col;
        TCellKind Kind;
        double Number;
        QString Text;
    };
    // Day 35.5 falls before 1900-03-01 and is stored as 34.5, while day 61 is that date and stays
    // 61. A null becomes the NULLString text in whatever column it stands, but an empty string
    // becomes a blank cell.
    const TCase cases[] = {
        {1, 0, ckNumber, 34.5, {}},
        {2, 0, ckNumber, 61, {}},
        {3, 0, ckString, 0, QStringLiteral("1899-12-30 18:00:00.0000")},
        {1, 1, ckString, 0, QStringLiteral("06:00:00.000")},
        {2, 1, ckString, 0, QStringLiteral("00:00:00.000")},
        {1, 2, ckNumber, 7, {}},
        {2, 2, ckString, 0, QStringLiteral("null")},
        {3, 1, ckString, 0, QStringLiteral("null")},
        {1, 3, ckString, 0, QStringLiteral("x")},
        {2, 3, ckBlank, 0, {}},
        {1, 4, ckBool, 1, {}},
        {2, 4, ckBool, 0, {}},
        {3, 4, ckString, 0, QStringLiteral("null")},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(testing::Message() << t.Row << "," << t.Col);
        const TCell* cell = s.Cell(t.Row, t.Col);
        ASSERT_NE(cell, nullptr);
        EXPECT_EQ(cell->Kind, t.Kind);
        if (t.Kind == ckNumber) {
            EXPECT_DOUBLE_EQ(cell->Number, t.Number);
        }
        if (t.Kind == ckString) {
            EXPECT_EQ(cell->Text, t.Text);
        }
        if (t.Kind == ckBool) {
            // Number serves as the expected truth value for boolean cells, 1 or 0.
            EXPECT_EQ(cell->Bool, t.Number != 0);
        }
    }
    // The blank carries its column's XF, and the date cells their format.
    EXPECT_EQ(s.Cell(2, 3)->XF, s.Cell(1, 3)->XF);
    // 15 would mean that the blank had lost its column's format.
    EXPECT_NE(s.Cell(2, 3)->XF, 15);
    // The component's formats write minutes as nn, Excel's as mm; the text is translated when the
    // format is registered.
    EXPECT_EQ(wb.FormatOfXF(s.Cell(1, 0)->XF), "dd.mm.yyyy hh:mm");
    EXPECT_EQ(wb.FormatOfXF(s.Cell(1, 2)->XF), "#,###,##0");
}

// Each case sets up a new component over the same small table and checks the one sheet that comes
// out. Setup runs after the data set is assigned and before the export.
TEST_F(XlsExport, HeaderLinesCaptionsAndAggregates)
{
    struct TCase {
        const char* Name;
        std::function<void(THalvane4XLS&)> Setup;
        std::function<void(const TSheet&)> Check;
        // The default lets a case leave this out; true exports the two fields without any record.
        bool Empty = false;
    };
    // Add returns a reference into the component's collection, so the settings made here take
    // effect without being handed back.
    auto sumOfId = [](THalvane4XLS& c) {
        TxlsFieldFormat& f = c.FieldFormats().Add();
        f.FieldName = QStringLiteral("ID");
        f.Aggregate = aggSum;
    };
    const TCase cases[] = {
        {"no rows: no total that sums its own cell", sumOfId,
         [](const TSheet& s) {
             EXPECT_TRUE(s.Of(biffFormula).empty());
             EXPECT_EQ(s.Cell(0, 0)->Text, "ID");
         },
         true},
        {"header tabs",
         [](THalvane4XLS& c) { c.SetHeader({QStringLiteral("a\tb")}); },
         [](const TSheet& s) {
             EXPECT_EQ(s.Cell(0, 0)->Text, "a");
             EXPECT_EQ(s.Cell(0, 1)->Text, "b");
             EXPECT_EQ(s.Cell(1, 0)->Text, "ID");
         }},
        {"HeaderRows 3 with one line",
         [](THalvane4XLS& c) {
             c.SetHeader({QStringLiteral("only")});
             c.SetHeaderRows(3);
         },
         [](const TSheet& s) {
             EXPECT_EQ(s.Cell(0, 0)->Text, "only");
             // HeaderRows reserves rows even when there are fewer lines. The spare rows get no
             // cells at all, and the captions move down to row 3.
             EXPECT_EQ(s.Cell(1, 0), nullptr);
             EXPECT_EQ(s.Cell(2, 0), nullptr);
             EXPECT_EQ(s.Cell(3, 0)->Text, "ID");
             EXPECT_EQ(s.Cell(4, 0)->Number, 1);
         }},
        {"sub-totals by a control column A, A, B",
         [](THalvane4XLS& c) {
             c.SetSubAggControlColumn(QStringLiteral("NAME"));
             TxlsFieldFormat& f = c.FieldFormats().Add();
             f.FieldName = QStringLiteral("ID");
             f.Aggregate = aggMax;
         },
         [](const TSheet& s) {
             // Rows: captions 0, A 1-2, sub-total 3, B 4, total 5.
             const TCell* sub = s.Cell(3, 0);
             // An ASSERT leaves just this lambda; the loop then goes on to the next case.
             ASSERT_NE(sub, nullptr);
             EXPECT_EQ(sub->Kind, ckFormula);
             EXPECT_EQ(sub->Function, 7);
             // The sub-total is written when NAME changes from A to B, and covers the rows of the
             // finished group.
             EXPECT_EQ(std::make_pair(sub->FirstRow, sub->LastRow), std::make_pair(1, 2));
             EXPECT_EQ(s.Cell(4, 1)->Text, "B");
             const TCell* total = s.Cell(5, 0);
             ASSERT_NE(total, nullptr);
             EXPECT_EQ(total->Kind, ckFormula);
             // The last group gets no sub-total of its own. The total closes it and covers row 4
             // alone, not the rows already summed up above.
             EXPECT_EQ(std::make_pair(total->FirstRow, total->LastRow), std::make_pair(4, 4));
             EXPECT_EQ(total->FirstCol, 0);
         }},
        {"an aggregate value in a column without aggregate",
         [](THalvane4XLS& c) {
             // The event is called for columns without an aggregate too, and a value set there is
             // written as text. Column 0 gets neither, so its cell in the total row does not
             // exist.
             c.OnGetAggregateParams = [](TxlsSheet*, int, int col, TxlsFormat&, QString&, QString& value) {
                 if (col == 1)
                     value = QStringLiteral("Total:");
             };
         },
         [](const TSheet& s) {
             EXPECT_EQ(s.Cell(4, 1)->Text, "Total:");
             EXPECT_EQ(s.Cell(4, 0), nullptr);
         }},
        {"row strips alternate by record",
         [](THalvane4XLS& c) {
             c.SetStripType(TxlsEnums::ssRow);
             // Two styles alternate: records 1 and 3 use the first and record 2 the second, which
             // gives the equal and unequal XFs checked below.
             c.StripStyles().Add().Fill = {clrYellow, ptSolid, clrYellow};
             c.StripStyles().Add().Fill = {clrAqua, ptSolid, clrAqua};
         },
         [](const TSheet& s) {
             EXPECT_NE(s.Cell(1, 0)->XF, s.Cell(2, 0)->XF);
             EXPECT_EQ(s.Cell(1, 0)->XF, s.Cell(3, 0)->XF);
             EXPECT_NE(s.Cell(1, 1)->XF, s.Cell(1, 0)->XF); // each column its own number format
         }},
        {"column strips alternate by column, a field format yields to them",
         [](THalvane4XLS& c) {
             c.SetStripType(TxlsEnums::ssCol);
             c.StripStyles().Add().Fill = {clrYellow, ptSolid, clrYellow};
             c.StripStyles().Add().Fill = {clrAqua, ptSolid, clrAqua};
             c.StripStyles().Add().Fill = {clrRose, ptSolid, clrRose};
             // A field format with default settings on ID. If it won over the strips, the yellow
             // of column 0 would be lost.
             c.FieldFormats().Add().FieldName = QStringLiteral("ID");
         },
         [](const TSheet& s) {
             EXPECT_EQ(s.Cell(1, 0)->XF, s.Cell(2, 0)->XF);
             EXPECT_NE(s.Cell(1, 0)->XF, s.Cell(1, 1)->XF);
             EXPECT_NE(s.Cell(1, 0)->XF, 15);
         }},
        {"before-data cells left of StartDataCol",
         [](THalvane4XLS& c) {
             // Data starts in column 2, and the event supplies the text for columns 0 and 1,
             // starting from the caption row.
             c.SetStartDataCol(2);
             c.OnGetBeforeDataParams = [](TxlsSheet*, int, int col, int row, TxlsFormat&, QString& text) {
                 text = QStringLiteral("%1:%2").arg(row).arg(col);
             };
         },
         [](const TSheet& s) {
             EXPECT_EQ(s.Cell(0, 2)->Text, "ID");
             EXPECT_EQ(s.Cell(0, 0)->Text, "0:0");
             EXPECT_EQ(s.Cell(3, 1)->Text, "3:1");
             EXPECT_EQ(s.Cell(3, 2)->Number, 3);
             const auto colinfo = s.Of(biffColInfo);
             // Width records are written for the two data columns alone, beginning at column 2, so
             // the cells to the left keep the default width.
             ASSERT_EQ(colinfo.size(), 2u);
             EXPECT_EQ(U16(colinfo[0].Data, 0), 2);
         }},
        {"a data format chosen by the event",
         [](THalvane4XLS& c) {
             c.OnGetDataParams = [](TxlsSheet*, int, int col, int row, TxlsFormat& f, QString& text) {
                 if (col == 0 && row == 2) {
                     // The event gets the format and the number format text by reference and
                     // changes both for one cell. Row 3 must show the column's usual XF again, so
                     // a change may not carry over to the next call.
                     f.Font.Style = xfsItalic;
                     text = QStringLiteral("0.000");
                 }
             };
         },
         [](const TSheet& s) {
             EXPECT_NE(s.Cell(2, 0)->XF, s.Cell(1, 0)->XF);
             EXPECT_EQ(s.Cell(3, 0)->XF, s.Cell(1, 0)->XF);
         }},
    };
    for (const TCase& t : cases) {
        SCOPED_TRACE(t.Name);
        auto ds = std::make_unique<TdxMemData>();
        ds->AddField(QStringLiteral("ID"), ftInteger);
        ds->AddField(QStringLiteral("NAME"), ftString, 5);
        ds->Open();
        if (!t.Empty) {
            ds->AppendRecord({QVariant(), 1, QStringLiteral("A")});
            ds->AppendRecord({QVariant(), 2, QStringLiteral("A")});
            ds->AppendRecord({QVariant(), 3, QStringLiteral("B")});
        }
        ds->First();
        THalvane4XLS c;
        c.SetDataSet(ds.get());
        t.Setup(c);
        const TWorkbook wb = Run(c, QString::fromLatin1(t.Name).replace(' ', '_') + ".xls");
        ASSERT_EQ(wb.Sheets.size(), 1u);
        t.Check(wb.Sheets[0]);
    }
}

TEST_F(XlsExport, SeveralSheetsWithOwnSourcesAndTitles)
{
    // The component keeps plain pointers to the data sets. They are declared before it and so
    // outlive it.
    auto first = MakeNumbered(2);
    auto second = MakeNumbered(5);
    THalvane4XLS c;
    TxlsSheet& a = c.Sheets().Add();
    a.DataSet = first.get();
    a.Title = QStringLiteral("a:b/c") + QString(35, QLatin1Char('x'));
    TxlsSheet& b = c.Sheets().Add();
    b.DataSet = second.get();
    // Differs from the first title in case alone, which Excel treats as the same. Cut to 27
    // characters, five and 22 X, it leaves room for " (2)".
    b.Title = QStringLiteral("A:B/C") + QString(35, QLatin1Char('X'));
    b.ExportedFields = {QStringLiteral("NAME")};
    b.Options.PageHeader = QStringLiteral("Head");
    const TWorkbook wb = Run(c);
    ASSERT_EQ(wb.Sheets.size(), 2u);
    EXPECT_EQ(wb.Sheets[0].Title, QStringLiteral("a_b_c") + QString(26, QLatin1Char('x')));
    EXPECT_EQ(wb.Sheets[1].Title, QStringLiteral("A_B_C") + QString(22, QLatin1Char('X')) + " (2)");
    EXPECT_EQ(DataRows(wb.Sheets[0]), 2);
    EXPECT_EQ(DataRows(wb.Sheets[1]), 5);
    // NAME is the one exported field of this sheet, so it stands in column 0.
    EXPECT_EQ(wb.Sheets[1].Cell(5, 0)->Text, "row5");
    EXPECT_EQ(wb.Sheets[1].Of(biffHeader)[0].Data.mid(3), "Head");
    // Only the first sheet is selected.
    EXPECT_EQ(U16(wb.Sheets[0].Of(biffWindow2)[0].Data, 0), 0x06B6);
    // The two values differ in bit 0x0200, the one that marks a sheet as selected. With several
    // sheets selected, Excel would edit them as a group.
    EXPECT_EQ(U16(wb.Sheets[1].Of(biffWindow2)[0].Data, 0), 0x04B6);
    EXPECT_EQ(c.Sheets().Count(), 2);
}

// Each block has its own component and its own kind of failure, and checks the message as well as
// what is left on disk.
TEST_F(XlsExport, BadInputSavesNoFile)
{
    auto ds = MakeNumbered(3);
    {
        THalvane4XLS c;
        c.SetDataSet(ds.get());
        try {
            c.Execute();
            FAIL() << "no error";
        } catch (const EHalvaneError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), LoadMessage(sHVM_FileNotPresent));
        }
    }
    {
        // A plain file stands where the path needs a folder, so file/sub cannot be created. The
        // message must name that folder, not the workbook.
        QFile blocker(Path(QStringLiteral("file")));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        THalvane4XLS c;
        c.SetDataSet(ds.get());
        c.SetFileName(Path(QStringLiteral("file/sub/out.xls")));
        try {
            c.Execute();
            FAIL() << "no error";
        } catch (const EHalvaneError& e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), FormatMessage(sHVM_DirNotFound, Path(QStringLiteral("file/sub"))));
        }
    }
    {
        // A read-only file and a folder in the file's place are refused, and stay.
        const QString readOnly = Path(QStringLiteral("readonly.xls"));
        QFile f(readOnly);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("keep");
        f.close();
        f.setPermissions(QFileDevice::ReadOwner);
        QDir(FDir.path()).mkdir(QStringLiteral("folder.xls"));
        for (const QString& name : {readOnly, Path(QStringLiteral("folder.xls"))}) {
            THalvane4XLS c;
            c.SetDataSet(ds.get());
            c.SetFileName(name);
            try {
                c.Execute();
                // ADD_FAILURE does not leave the test, so the second name is still tried and the
                // permissions are put back below.
                ADD_FAILURE() << "no error for " << qPrintable(name);
            } catch (const EHalvaneError& e) {
                EXPECT_EQ(QString::fromUtf8(e.what()),
                          QStringLiteral("Cannot create file \"%1\". %2")
                              .arg(name, name == readOnly ? QStringLiteral("Access denied") : QStringLiteral("Is a directory")));
            }
        }
        // Write permission is given back because some systems refuse to delete a read-only file,
        // and the temporary folder has to be removed at the end.
        f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        EXPECT_EQ(f.readAll(), "keep");
    }
    {
        auto closed = MakeNumbered(1);
        closed->Close();
        THalvane4XLS c;
        // The sound sheet comes first, so the error in the second one must also keep the first
        // from being saved.
        TxlsSheet& good = c.Sheets().Add();
        good.DataSet = ds.get();
        TxlsSheet& bad = c.Sheets().Add();
        bad.DataSet = closed.get();
        bad.Title = QStringLiteral("Closed one");
        c.SetFileName(Path(QStringLiteral("closed.xls")));
        try {
            c.Execute();
            FAIL() << "no error";
        } catch (const EHalvaneError& e) {
            const QString message = QString::fromUtf8(e.what());
            // With several sheets the message has to say which one failed, so it carries the
            // sheet's title next to the reason.
            EXPECT_TRUE(message.contains(QStringLiteral("Closed one"))) << qPrintable(message);
            EXPECT_TRUE(message.contains(FormatMessage(sHVM_ExportSourceNotActive, QStringLiteral("DataSet"))))
                << qPrintable(message);
        }
        EXPECT_TRUE(NothingSaved(Path(QStringLiteral("closed.xls"))));
        EXPECT_FALSE(ds->ControlsDisabled());
    }
    {
        // A failure in the middle of a sheet: nothing is saved.
        auto big = std::make_unique<TdxMemData>();
        big->AddField(QStringLiteral("T"), ftMemo);
        big->Open();
        big->AppendRecord({QVariant(), QStringLiteral("fine")});
        // The first record is fine and the second is over the 32767 characters of a cell, so the
        // error comes when part of the sheet has already been produced.
        big->AppendRecord({QVariant(), QString(40000, QLatin1Char('x'))});
        big->First();
        THalvane4XLS c;
        c.SetDataSet(big.get());
        c.SetFileName(Path(QStringLiteral("long.xls")));
        EXPECT_THROW(c.Execute(), ExlsFileError);
        EXPECT_FALSE(big->ControlsDisabled());
        EXPECT_TRUE(NothingSaved(Path(QStringLiteral("long.xls"))));
        // The same component and data set are used again after the failure. This also shows that
        // an aborted run leaves nothing behind that would disturb the next one.
        c.SetAutoTruncateValue(true);
        c.Execute();
        const TWorkbook wb = ReadWorkbook(Path(QStringLiteral("long.xls")));
        ASSERT_EQ(wb.Sheets.size(), 1u);
        EXPECT_EQ(wb.Sheets[0].Cell(2, 0)->Text.size(), 32767);
    }
}

// Saves from one component and loads into another, so a value can arrive only through the file.
// The two flags are set against their defaults, so a key that is not saved or not read shows up.
TEST_F(XlsExport, TemplateKeys)
{
    const QString file = Path(QStringLiteral("t.ini"));
    {
        THalvane4XLS c;
        c.SetAutoTruncateValue(true);
        c.SetAutoAddSheet(false);
        c.SetDefRowHeight(15.5);
        c.SetSplitByRows(1234);
        TQIniFile ini(file);
        c.SaveTemplate(ini);
        // Writes the keys to disk; the second TQIniFile below reads them from there.
        ini.UpdateFile();
    }
    TQIniFile ini(file);
    THalvane4XLS c;
    c.LoadTemplate(ini);
    EXPECT_TRUE(c.AutoTruncateValue());
    EXPECT_FALSE(c.AutoAddSheet());
    EXPECT_DOUBLE_EQ(c.DefRowHeight(), 15.5);
    EXPECT_EQ(c.SplitByRows(), 1234);
}

// Date cells by the 1900 date system: the days before 1900-03-01 one less, a moment before
// 1900 as its whole ISO text whatever the column's format (the format would drop the rest).
TEST_F(XlsExport, DateSerialsOfThe1900System)
{
    UseFixedFormatDefaults();
    auto ds = std::make_unique<TdxMemData>();
    ds->AddField(QStringLiteral("AT"), ftDateTime);
    ds->Open();
    // One date on either side of each limit. The last is a single tick before midnight, to show
    // that the time is not rounded up into the next day.
    const QVariant days[] = {
        Stamp(1900, 1, 1),
        Stamp(1900, 2, 28, 12),
        Stamp(1900, 3, 1),
        Stamp(1899, 12, 31, 23),
        Stamp(1, 1, 1),
        QVariant::fromValue(TSQLTimeStamp{TSQLTimeStamp::FromDate(QDate(1899, 12, 30)).Date,
                                          TSQLTimeStamp::TicksPerDay - 1})};
    for (const QVariant& day : days)
        ds->AppendRecord({QVariant(), day});
    ds->First();
    THalvane4XLS c;
    c.SetDataSet(ds.get());
    c.Formats()->SetDateTimeFormat(QStringLiteral("yyyy-mm-dd hh:nn"));
    const TWorkbook wb = Run(c);
    ASSERT_EQ(wb.Sheets.size(), 1u);
    const TSheet& sheet = wb.Sheets[0];
    EXPECT_EQ(sheet.Cell(1, 0)->Number, 1);
    // Excel's 1900 system counts a 29 February 1900 that did not exist and gives it the number 60.
    // The day before at noon is therefore 59.5 and the day after is 61, with no date at 60.
    EXPECT_EQ(sheet.Cell(2, 0)->Number, 59.5);
    EXPECT_EQ(sheet.Cell(3, 0)->Number, 61);
    EXPECT_EQ(sheet.Cell(4, 0)->Text, QStringLiteral("1899-12-31 23:00:00.0000"));
    // Year 1 is printed with four digits, so the text keeps the same layout for early dates.
    EXPECT_EQ(sheet.Cell(5, 0)->Text, QStringLiteral("0001-01-01 00:00:00.0000"));
    EXPECT_EQ(sheet.Cell(6, 0)->Text, QStringLiteral("1899-12-30 23:59:59.9999"));
}
