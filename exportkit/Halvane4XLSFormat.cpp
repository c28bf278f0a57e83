/*
 * Turns cell formats into the font, number format, XF, style and palette records of an Excel
 * 97-2003 workbook, and moves the same formats to and from INI sections. Colours travel as an
 * enumeration that tables translate to palette indices, RGB values or text. During a run, GetXF
 * reduces each format and number format text to an XF index, storing new fonts, number formats and
 * XFs in three lists that refer to each other by position. GlobalRecords then writes those lists
 * in an order that makes the numbers already handed out come true, so it belongs after the last
 * registration.
 */
#include "exportkit/Halvane4XLSFormat.h"

#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4XLSFile.h"
#include "foundation/util/SysErrors.h"

#include <QFont>
#include <QtEndian>

namespace harlock {

namespace {

// RGB holds red in the high byte, the reverse of the TColor values in TNamedColor, so the two are
// comparable only after a swap through rgbOfColorValue or colorValueOfRGB.
struct TPaletteEntry {
    uint8_t Index;
    uint32_t RGB;
};

// The colours in enumeration order.
constexpr std::array<TPaletteEntry, kXlsColorCount> kColors = {{
    {8, 0x000000},  {60, 0x993300}, {59, 0x333300}, {58, 0x003300}, {56, 0x003366},
    {18, 0x000080}, {62, 0x333399}, {63, 0x333333}, {16, 0x800000}, {53, 0xFF6600},
    {19, 0x808000}, {17, 0x008000}, {21, 0x008080}, {12, 0x0000FF}, {54, 0x666699},
    {23, 0x808080}, {10, 0xFF0000}, {52, 0xFF9900}, {50, 0x99CC00}, {57, 0x339966},
    {49, 0x33CCCC}, {48, 0x3366FF}, {20, 0x800080}, {55, 0x969696}, {14, 0xFF00FF},
    {51, 0xFFCC00}, {13, 0xFFFF00}, {11, 0x00FF00}, {15, 0x00FFFF}, {40, 0x00CCFF},
    {61, 0x993366}, {22, 0xC0C0C0}, {45, 0xFF99CC}, {47, 0xFFCC99}, {43, 0xFFFF99},
    {42, 0xCCFFCC}, {41, 0xCCFFFF}, {44, 0x99CCFF}, {46, 0xCC99FF}, {9, 0xFFFFFF},
}};
// Palette indices 24-39.
constexpr std::array<uint32_t, 16> kExtraColors = {
    0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
    0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,
};
// With the 16 entries of kExtraColors this covers indices 24 to 39, exactly the gap that kColors
// leaves between 23 and 40.
constexpr int kFirstExtraIndex = 24;

struct TNamedColor {
    const char* Name;
    TColor Value; // blue, green, red bytes
};
constexpr std::array<TNamedColor, 16> kNamedColors = {{
    {"clBlack", 0x000000},  {"clMaroon", 0x000080}, {"clGreen", 0x008000}, {"clOlive", 0x008080},
    {"clNavy", 0x800000},   {"clPurple", 0x800080}, {"clTeal", 0x808000},  {"clGray", 0x808080},
    {"clSilver", 0xC0C0C0}, {"clRed", 0x0000FF},    {"clLime", 0x00FF00},  {"clYellow", 0x00FFFF},
    {"clBlue", 0xFF0000},   {"clFuchsia", 0xFF00FF}, {"clAqua", 0xFFFF00}, {"clWhite", 0xFFFFFF},
}};
// The palette colour each standard colour maps to, in the order above.
constexpr std::array<TxlsColor, 16> kStandardMap = {
    clrBlack, clrDarkRed,       clrGreen,         clrDarkYellow, clrDarkBlue,   clrViolet,
    clrTeal,  clrGray50Percent, clrGray25Percent, clrRed,        clrBrightGreen, clrYellow,
    clrBlue,  clrPink,          clrTurquoise,     clrWhite,
};

// Swaps the outer bytes and drops the top one: the value 0x000080 (clMaroon) gives the RGB
// 0x800000.
uint32_t rgbOfColorValue(TColor value)
{
    const uint32_t v = uint32_t(value);
    return ((v & 0xFF) << 16) | (v & 0xFF00) | ((v >> 16) & 0xFF);
}

TColor colorValueOfRGB(uint32_t rgb)
{
    return TColor(((rgb & 0xFF) << 16) | (rgb & 0xFF00) | ((rgb >> 16) & 0xFF));
}

// Overwrites in place without growing the array, so the caller must have sized b to at least at +
// 2 bytes. The explicit little-endian store keeps the output equal on every host.
void put16(QByteArray& b, int at, uint16_t v)
{
    qToLittleEndian<uint16_t>(v, b.data() + at);
}

void put32(QByteArray& b, int at, uint32_t v)
{
    qToLittleEndian<uint32_t>(v, b.data() + at);
}

uint32_t get32(const QByteArray& b, int at)
{
    return qFromLittleEndian<uint32_t>(b.constData() + at);
}

// A record is a 2-byte number, a 2-byte length and the data. The length counts the data alone and
// has 16 bits, so data must stay below 65536 bytes; the longest font record here is 16 + 2 * 255 =
// 526.
QByteArray record(uint16_t number, const QByteArray& data)
{
    QByteArray r(4, '\0');
    put16(r, 0, number);
    put16(r, 2, uint16_t(data.size()));
    return r + data;
}

// Writes each UTF-16 unit low byte first. A character outside the basic plane yields two units,
// which agrees with QString::size(), the source of the length fields in the callers.
void appendUtf16(QByteArray& b, const QString& text)
{
    for (QChar ch : text) {
        b.append(char(ch.unicode() & 0xFF));
        b.append(char(ch.unicode() >> 8));
    }
}

constexpr int kXFSize = 20;

// Builds the 20 data bytes of one of the fixed XFs 0 to 20. XFRecord also takes number 15 as the
// template for registered XFs, so a change to that case reaches every registered cell format.
QByteArray defaultXF(int i)
{
    QByteArray b(kXFSize, '\0');
    uint16_t font = 0;
    // In the XF record the low bits hold the lock and style flags and the upper twelve the parent.
    // 0xFFF5 is thus a style XF without a parent, while 0x0001 below makes XF 15 a cell XF whose
    // parent is XF 0.
    uint16_t type = 0xFFF5;
    uint8_t used = 0;
    uint16_t format = 0;
    if (i == 1 || i == 2)
        font = 1;
    if (i == 3 || i == 4)
        font = 2;
    if (i >= 1 && i <= 14)
        used = 0xF4;
    if (i == TxlsRegistry::kDefaultXF) {
        font = 1;
        type = 0x0001;
    }
    // XFs 16 to 20 pick their number format by position: XF 18 takes entry 2, which is 0x2C.
    // StyleRecords ties its named styles to these same five XFs.
    static constexpr std::array<uint16_t, 5> kCurrencyFormats = {0x2B, 0x29, 0x2C, 0x2A, 0x09};
    if (i >= 16 && i <= 20)
        format = kCurrencyFormats[size_t(i - 16)];
    put16(b, 0, font);
    put16(b, 2, format);
    put16(b, 4, type);
    // The alignment byte as XFRecord packs it: valBottom is 2, and 2 << 4 gives 0x20, with general
    // horizontal alignment and no wrap.
    b[6] = char(0x20);
    b[9] = char(used);
    // Two 7-bit colour indices side by side: 0x40 in the low bits and 0x41 << 7 = 0x2080 above
    // them. XFRecord replaces both with the colours of the fill.
    put16(b, 18, 0x20C0);
    return b;
}

// The text as the workbook's code page holds it: characters it lacks become "?".
QString toCodePageText(const QString& text)
{
    // Replacement is one unit for one unit, so the text keeps its length. ASCII skips the
    // conversion, and a question mark already in the text stays as it is.
    QString out = text;
    for (QChar& ch : out)
        if (ch.unicode() > 0x7F && XlsCodePageBytes(QString(ch)) == "?")
            ch = QLatin1Char('?');
    return out;
}

} // namespace

// A value outside the enumeration gets the index of black, which is 8, so the table is not read
// past its end.
uint8_t XlsPaletteIndex(TxlsColor color)
{
    return color < kXlsColorCount ? kColors[color].Index : kColors[clrBlack].Index;
}

uint32_t XlsColorRGB(TxlsColor color)
{
    return color < kXlsColorCount ? kColors[color].RGB : 0;
}

uint32_t XlsPaletteRGB(int i)
{
    const int index = kXlsFirstPaletteIndex + i;
    // The extra range is looked up first; the other palette indices, 8 to 23 and 40 to 63, each
    // have one entry in kColors. For i = 16 the index is 24 and the result kExtraColors[0]; an
    // index outside the palette gives 0.
    if (index >= kFirstExtraIndex && index < kFirstExtraIndex + int(kExtraColors.size()))
        return kExtraColors[size_t(index - kFirstExtraIndex)];
    for (const TPaletteEntry& e : kColors)
        if (e.Index == index)
            return e.RGB;
    return 0;
}

TxlsColor XlsColorOfRGB(uint32_t rgb)
{
    for (int i = 0; i < kXlsColorCount; ++i)
        if (kColors[size_t(i)].RGB == rgb)
            return TxlsColor(i);
    return clrBlack;
}

// Only a palette colour that equals one of the sixteen standard colours gets a name. clrRed (RGB
// 0xFF0000) becomes the value 0x0000FF and so "clRed"; clrBrown (RGB 0x993300) has no name and
// becomes "$00003399". XlsColorFromText reads both forms back to the same colour.
QString XlsColorToText(TxlsColor color)
{
    const TColor value = colorValueOfRGB(XlsColorRGB(color));
    for (const TNamedColor& n : kNamedColors)
        if (n.Value == value)
            return QString::fromLatin1(n.Name);
    return QStringLiteral("$%1").arg(uint32_t(value), 8, 16, QLatin1Char('0')).toUpper();
}

// Tries the names first, ignoring case, then "$" or "0x" hexadecimal, then decimal. "255" is the
// value 0x0000FF, so it gives clrRed. A valid number whose RGB is not among the 40 colours gives
// clrBlack without an error; only text that is no number raises.
TxlsColor XlsColorFromText(const QString& text)
{
    const QString t = text.trimmed();
    for (const TNamedColor& n : kNamedColors)
        if (t.compare(QLatin1String(n.Name), Qt::CaseInsensitive) == 0)
            return XlsColorOfRGB(rgbOfColorValue(n.Value));
    bool ok = false;
    qlonglong v = 0;
    if (t.startsWith(QLatin1Char('$')))
        v = t.mid(1).toLongLong(&ok, 16);
    else if (t.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        v = t.mid(2).toLongLong(&ok, 16);
    else
        v = t.toLongLong(&ok, 10);
    // The range admits both the signed and the unsigned reading of 32 bits. "-1" and "$FFFFFFFF"
    // end as the same bits, and since the top byte is then dropped, both give clrWhite.
    if (!ok || v < INT32_MIN || v > UINT32_MAX)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return XlsColorOfRGB(rgbOfColorValue(TColor(uint32_t(v))));
}

TxlsColor XlsColorFromIni(TQIniFile& ini, const QString& section, const QString& key, TxlsColor fallback)
{
    // The fallback is passed as text and parsed like a stored value, which works because
    // XlsColorToText writes only forms that XlsColorFromText accepts.
    const QString text = ini.ReadWideString(section, key, XlsColorToText(fallback));
    try {
        return XlsColorFromText(text);
    } catch (const EConvertError&) {
        // Rethrown because the inner message knows only the text; here the key, section and file
        // are at hand to locate the entry.
        throw EConvertError(QStringLiteral("%1 in [%2] of %3 is no colour: \"%4\"")
                                .arg(key, section, ini.FileName(), text));
    }
}

// Compares the whole value, so a colour with any bit set in its top byte matches no entry and
// becomes clrBlack. clLime gives clrBrightGreen, not clrLime, which is a different green.
TxlsColor XlsColorOfStandard(TColor color)
{
    for (size_t i = 0; i < kNamedColors.size(); ++i)
        if (kNamedColors[i].Value == color)
            return kStandardMap[i];
    return clrBlack;
}

// ---------------------------------------------------------------- format classes

namespace {

// What a section without the font and alignment keys gives.
struct TxlsStoredDefaults {
    const char* FontName;
    int FontSize;
    bool Bold;
    int Horizontal;
    int Vertical;
};

// The font and alignment keys that cell and note formats store alike.
void ReadFontAndAlignment(TQIniFile& ini, const QString& s, const TxlsStoredDefaults& d,
                          TxlsFont& font, TxlsAlignment& alignment)
{
    // Script and Charset have no key here and keep what the font already held.
    font.Name = ini.ReadWideString(s, QStringLiteral("FontName"), QString::fromLatin1(d.FontName));
    font.Size = ini.ReadInt(s, QStringLiteral("FontSize"), d.FontSize);
    font.Color = XlsColorFromIni(ini, s, QStringLiteral("FontColor"), clrBlack);
    font.Style = (ini.ReadBool(s, QStringLiteral("FontBold"), d.Bold) ? xfsBold : 0) |
                 (ini.ReadBool(s, QStringLiteral("FontItalic"), false) ? xfsItalic : 0) |
                 (ini.ReadBool(s, QStringLiteral("FontStrikeOut"), false) ? xfsStrikeOut : 0);
    // Enumerations are stored as numbers, and clamping pulls a stray one to the nearest end before
    // the cast: 9 becomes fulDoubleAccounting, -1 becomes fulNone. The alignments below follow the
    // same rule.
    font.Underline =
        TxlsFontUnderline(std::clamp(ini.ReadInt(s, QStringLiteral("FontUnderline"), 0),
                                     int(fulNone), int(fulDoubleAccounting)));
    alignment.Horizontal = TxlsHorizontalAlignment(
        std::clamp(ini.ReadInt(s, QStringLiteral("HorAlignment"), d.Horizontal), int(halGeneral),
                   int(halFill)));
    alignment.Vertical = TxlsVerticalAlignment(std::clamp(
        ini.ReadInt(s, QStringLiteral("VertAlignment"), d.Vertical), int(valTop), int(valJustify)));
}

} // namespace

void TxlsFont::Assign(const QFont& font, TColor color)
{
    // pointSize() is not positive when the font has no whole point size to report, so the
    // fractional size is asked for and rounded, 8.6 giving 9.
    Size = font.pointSize() > 0 ? font.pointSize() : int(font.pointSizeF() + 0.5);
    Style = (font.bold() ? xfsBold : 0) | (font.italic() ? xfsItalic : 0) |
            (font.strikeOut() ? xfsStrikeOut : 0);
    Underline = font.underline() ? fulSingle : fulNone;
    Script = fscNone;
    Name = font.family();
    Color = XlsColorOfStandard(color);
}

QFont TxlsFont::ToFont() const
{
    QFont f(Name);
    // QFont accepts only a point size above zero, so any other Size is drawn at 10.
    f.setPointSize(Size > 0 ? Size : 10);
    f.setBold(Style & xfsBold);
    f.setItalic(Style & xfsItalic);
    f.setStrikeOut(Style & xfsStrikeOut);
    // A QFont knows one kind of underline, so double and accounting underlines all show as a plain
    // one, and a trip through Assign returns them as fulSingle.
    f.setUnderline(Underline != fulNone);
    return f;
}

// Looks at styles alone: a border with a colour but no style does not count, and XFRecord then
// writes no border data for it.
bool TxlsBorders::AnyStyle() const
{
    for (const TxlsBorder* b : {&Left, &Right, &Top, &Bottom, &DiagDown, &DiagUp})
        if (b->Style != bstNone)
            return true;
    return false;
}

void TxlsFormat::ResetToDefault()
{
    Font = TxlsFont();
    Borders = TxlsBorders();
    Fill = TxlsFill();
    Alignment = TxlsAlignment();
    Wrap = false;
    Indent = 0;
}

void TxlsFormat::Assign(const TxlsFormat& source)
{
    Font = source.Font;
    Borders = source.Borders;
    Fill = source.Fill;
    Alignment = source.Alignment;
    Wrap = source.Wrap;
    Rotation = source.Rotation;
    Indent = source.Indent;
}

bool TxlsFormat::IsDefault() const
{
    return Font.Size == 10 && Font.Style == 0 && Font.Color == clrBlack && Font.Script == fscNone &&
           Font.Underline == fulNone && Font.Charset == 1 && Font.Name == QLatin1String("arial") &&
           !Borders.AnyStyle() && Fill.Background == clrWhite && Fill.Pattern == ptNone &&
           Fill.Foreground == clrWhite && Alignment.Horizontal == halGeneral &&
           Alignment.Vertical == valBottom && !Wrap;
}

// The key names and number codes must stay in step with LoadFromIni. Colours are written as text,
// so the section does not depend on the order of the colour enumeration, whereas styles, patterns
// and alignments do depend on theirs.
void TxlsFormat::SaveToIni(TQIniFile& ini, const QString& s) const
{
    ini.WriteWideString(s, QStringLiteral("FontName"), Font.Name);
    ini.WriteInt(s, QStringLiteral("FontSize"), Font.Size);
    ini.WriteWideString(s, QStringLiteral("FontColor"), XlsColorToText(Font.Color));
    ini.WriteBool(s, QStringLiteral("FontBold"), Font.Style & xfsBold);
    ini.WriteBool(s, QStringLiteral("FontItalic"), Font.Style & xfsItalic);
    ini.WriteBool(s, QStringLiteral("FontStrikeOut"), Font.Style & xfsStrikeOut);
    ini.WriteInt(s, QStringLiteral("FontUnderline"), Font.Underline);
    ini.WriteInt(s, QStringLiteral("HorAlignment"), Alignment.Horizontal);
    ini.WriteInt(s, QStringLiteral("VertAlignment"), Alignment.Vertical);
    // Each side has two keys, its name for the style and the name plus "Color", such as
    // "BorderTop" and "BorderTopColor".
    const std::pair<const char*, const TxlsBorder*> borders[] = {
        {"BorderTop", &Borders.Top}, {"BorderBottom", &Borders.Bottom},
        {"BorderLeft", &Borders.Left}, {"BorderRight", &Borders.Right}};
    for (const auto& [name, border] : borders) {
        ini.WriteInt(s, QString::fromLatin1(name), border->Style);
        ini.WriteWideString(s, QString::fromLatin1(name) + QLatin1String("Color"),
                            XlsColorToText(border->Color));
    }
    ini.WriteInt(s, QStringLiteral("FillPattern"), Fill.Pattern);
    ini.WriteWideString(s, QStringLiteral("FillBackground"), XlsColorToText(Fill.Background));
    ini.WriteWideString(s, QStringLiteral("FillForeground"), XlsColorToText(Fill.Foreground));
}

// A missing key sets its member to the fallback given here, not to the value the object held.
// Members without a key, such as Wrap and the diagonal borders, are left alone. A bad colour text
// raises midway, with the members before it already replaced.
void TxlsFormat::LoadFromIni(TQIniFile& ini, const QString& s)
{
    auto color = [&](const char* key, TxlsColor fallback) {
        return XlsColorFromIni(ini, s, QString::fromLatin1(key), fallback);
    };
    ReadFontAndAlignment(ini, s, {"arial", 10, false, 0, 2}, Font, Alignment);
    const std::pair<const char*, TxlsBorder*> borders[] = {
        {"BorderTop", &Borders.Top}, {"BorderBottom", &Borders.Bottom},
        {"BorderLeft", &Borders.Left}, {"BorderRight", &Borders.Right}};
    for (const auto& [name, border] : borders) {
        border->Style = TxlsBorderStyle(std::clamp(ini.ReadInt(s, QString::fromLatin1(name), 0),
                                                   int(bstNone), int(bstSlantedDashDot)));
        // The joined std::string lives until the end of this statement, long enough for the lambda
        // to copy the characters into a QString.
        border->Color = color((std::string(name) + "Color").c_str(), clrBlack);
    }
    Fill.Pattern = TxlsPattern(
        std::clamp(ini.ReadInt(s, QStringLiteral("FillPattern"), 0), int(ptNone), int(ptThinThinSpots)));
    Fill.Background = color("FillBackground", clrWhite);
    Fill.Foreground = color("FillForeground", clrBlack);
}

void TxlsFieldFormat::ResetToDefault()
{
    TxlsFormat::ResetToDefault();
    FieldName.clear();
    Aggregate = aggNone;
    Width = 0;
}

void TxlsFieldFormat::AssignField(const TxlsFieldFormat& source)
{
    // Assign leaves FieldName out, so the name is copied separately here along with the two
    // members that TxlsFormat lacks.
    Assign(source);
    FieldName = source.FieldName;
    Aggregate = source.Aggregate;
    Width = source.Width;
}

void TxlsFieldFormat::SaveToIni(TQIniFile& ini, const QString& section) const
{
    TxlsFormat::SaveToIni(ini, section);
    ini.WriteInt(section, QStringLiteral("Aggregate"), Aggregate);
}

void TxlsFieldFormat::LoadFromIni(TQIniFile& ini, const QString& section)
{
    TxlsFormat::LoadFromIni(ini, section);
    // The fallback is the current Aggregate, so unlike the keys of the base class a missing key
    // changes nothing.
    Aggregate = TxlsAggregate(
        std::clamp(ini.ReadInt(section, QStringLiteral("Aggregate"), Aggregate), int(aggNone), int(aggCount)));
}

// Scans from the front, so among fields whose names differ only in case the first one wins.
int TxlsFieldFormats::IndexOfField(const QString& name) const
{
    for (int i = 0; i < Count(); ++i)
        if (Items(i).FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// Clearing destroys the old items, so references obtained earlier from Add or Items dangle
// afterwards. A name listed twice gets two items.
void TxlsFieldFormats::AssignNames(const QStringList& names)
{
    Clear();
    for (const QString& name : names)
        Add().FieldName = name;
}

// A plain TxlsFont starts as 10 point arial, so the note's own font is set here. The values equal
// the fallbacks in LoadFromIni, so a new note format and one read from an empty section have the
// same font.
TxlsNoteFormat::TxlsNoteFormat()
{
    Font.Name = QStringLiteral("Tahoma");
    Font.Size = 8;
    Font.Style = xfsBold;
}

void TxlsNoteFormat::LoadFromIni(TQIniFile& ini, const QString& s)
{
    ReadFontAndAlignment(ini, s, {"Tahoma", 8, true, 1, 0}, Font, Alignment);
    BackgroundColor = ini.ReadInt(s, QStringLiteral("BackgroundColor"), 14811135);
    ForegroundColor = ini.ReadInt(s, QStringLiteral("ForegroundColor"), 14811135);
    FillType = TxlsNoteFillType(std::clamp(ini.ReadInt(s, QStringLiteral("FillType"), 0), 0, 1));
    Transparency = uint8_t(std::clamp(ini.ReadInt(s, QStringLiteral("Transparency"), 0), 0, 100));
    Orientation = TxlsOrientation(
        std::clamp(ini.ReadInt(s, QStringLiteral("Orientation"), 0), int(xrtNoRotation), int(xlrClockWise)));
    Gradient = TxlsNoteGradient(
        std::clamp(ini.ReadInt(s, QStringLiteral("Gradient"), 0), int(ngrHorizontal), int(ngrFromCenter)));
}

// Rewrites one character at a time: "hh:nn ampm" becomes "hh:mm AM/PM". Near the end mid() returns
// fewer than four characters, which cannot match the marker.
QString XlsNumberFormatText(const QString& format)
{
    QString out;
    out.reserve(format.size());
    // A null QChar means outside quotes; otherwise it holds the opening quote. Only the same
    // character closes it, so an apostrophe inside double quotes is plain text, and an unclosed
    // quote copies the rest unchanged.
    QChar quote;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar ch = format[i];
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
            out += ch;
            continue;
        }
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
            out += ch;
        } else if (format.mid(i, 4).compare(QLatin1String("ampm"), Qt::CaseInsensitive) == 0) {
            // The export's twelve-hour marker.
            out += QLatin1String("AM/PM");
            // Together with the loop's own step this passes the four characters of the marker.
            i += 3;
        } else if (ch == QLatin1Char('n')) {
            out += QLatin1Char('m');
        } else if (ch == QLatin1Char('N')) {
            out += QLatin1Char('M');
        } else {
            out += ch;
        }
    }
    return out;
}

// ---------------------------------------------------------------- registry

void TxlsRegistry::Clear()
{
    // The lists are emptied together because each XF holds positions in the other two. XF numbers
    // given out before no longer mean anything afterwards.
    FFonts.clear();
    FFormats.clear();
    FXFs.clear();
}

int TxlsRegistry::RegisterFont(const TxlsFont& font)
{
    // Equals leaves Index out of the comparison, so an unregistered font still matches its
    // registered copy.
    for (const TxlsFont& f : FFonts)
        if (f.Equals(font))
            return f.Index;
    if (int(FFonts.size()) >= kMaxFonts)
        return 0;
    TxlsFont added = font;
    added.Index = kFirstFont + int(FFonts.size());
    FFonts.push_back(added);
    return added.Index;
}

// Finds or creates the XF for a combination. With an empty registry, a new font and the text
// "0.00" become font 5, number format 50 and XF 21; the same call again returns 21 and adds
// nothing. Neither a number format nor a format gives XF 15 straight away.
int TxlsRegistry::GetXF(const QString& formatText, const TxlsFormat* format,
                        const TxlsFormat& dataFormat, int fallback)
{
    const bool general = formatText.isEmpty() || formatText == QLatin1String("General");
    if (general && !format)
        return kDefaultXF;
    // Stays empty when there is no format, or when its font equals that of a data format for which
    // IsDefault holds. The XF then has font position -1 and XFRecord keeps the template's font.
    std::optional<TxlsFont> font;
    TXF candidate;
    if (format) {
        if (!(format->Font.Equals(dataFormat.Font) && dataFormat.IsDefault()))
            font = format->Font;
        candidate.Borders = format->Borders;
        candidate.Fill = format->Fill;
        candidate.Alignment = format->Alignment;
        candidate.Wrap = format->Wrap;
        candidate.Rotation = format->Rotation;
        candidate.Indent = format->Indent;
    }
    int fontPos = -1;
    if (font)
        for (size_t i = 0; i < FFonts.size(); ++i)
            if (FFonts[i].Equals(*font)) {
                fontPos = int(i);
                break;
            }
    int formatPos = -1;
    if (!general)
        for (size_t i = 0; i < FFormats.size(); ++i)
            if (FFormats[i].Text == formatText) {
                formatPos = int(i);
                break;
            }
    // An equal XF uses an equal font and number format, so both are listed already.
    if ((!font || fontPos >= 0) && (general || formatPos >= 0))
        for (const TXF& xf : FXFs)
            if (xf.Font == fontPos && xf.NumberFormat == formatPos && xf.Borders == candidate.Borders &&
                xf.Fill == candidate.Fill && xf.Alignment == candidate.Alignment &&
                xf.Wrap == candidate.Wrap && xf.Indent == candidate.Indent &&
                xf.Rotation == candidate.Rotation)
                return xf.Index;
    // Tested before anything is added, so a refused combination leaves no unused font or number
    // format behind. A known font still passes when the font list is full.
    if (int(FXFs.size()) >= kMaxXFs || (font && fontPos < 0 && int(FFonts.size()) >= kMaxFonts))
        return fallback;
    if (font && fontPos < 0) {
        font->Index = kFirstFont + int(FFonts.size());
        FFonts.push_back(*font);
        fontPos = int(FFonts.size()) - 1;
    }
    if (!general && formatPos < 0) {
        FFormats.push_back({kFirstNumberFormat + int(FFormats.size()), formatText});
        formatPos = int(FFormats.size()) - 1;
    }
    // Positions, not record numbers, are stored here; XFRecord looks up the numbers when it
    // writes.
    candidate.Font = fontPos;
    candidate.NumberFormat = formatPos;
    candidate.Index = kFirstXF + int(FXFs.size());
    FXFs.push_back(candidate);
    return candidate.Index;
}

// The reverse of GetXF. For the built-in XFs below 21 and for numbers never given out, format
// stays untouched and formatText is empty. When hasFont is false, format.Font still holds what the
// caller put there.
void TxlsRegistry::FormatOfXF(int xf, TxlsFormat& format, QString& formatText, bool& hasFont) const
{
    hasFont = false;
    formatText.clear();
    const int pos = xf - kFirstXF;
    if (pos < 0 || pos >= int(FXFs.size()))
        return;
    const TXF& x = FXFs[size_t(pos)];
    if (x.Font >= 0) {
        format.Font = FFonts[size_t(x.Font)];
        hasFont = true;
    }
    format.Borders = x.Borders;
    format.Fill = x.Fill;
    format.Alignment = x.Alignment;
    format.Wrap = x.Wrap;
    format.Rotation = x.Rotation;
    format.Indent = x.Indent;
    if (x.NumberFormat >= 0)
        formatText = FFormats[size_t(x.NumberFormat)].Text;
}

// The pointer refers into the font list, so the next registered font or a Clear can invalidate it;
// use it at once or copy the font.
const TxlsFont* TxlsRegistry::FontOfXF(int xf) const
{
    const int pos = xf - kFirstXF;
    if (pos < 0 || pos >= int(FXFs.size()) || FXFs[size_t(pos)].Font < 0)
        return nullptr;
    return &FFonts[size_t(FXFs[size_t(pos)].Font)];
}

QByteArray TxlsRegistry::FontRecord(const TxlsFont& font)
{
    // The length has to fit the single byte at offset 14, hence at most 255 units.
    const QString name = font.Name.left(255);
    QByteArray b(16, '\0');
    // Height is stored in twentieths of a point, so size 10 is written as 200.
    put16(b, 0, uint16_t(font.Size * 20));
    put16(b, 2, uint16_t(((font.Style & xfsItalic) ? 0x02 : 0) | ((font.Style & xfsStrikeOut) ? 0x08 : 0)));
    put16(b, 4, XlsPaletteIndex(font.Color));
    put16(b, 6, (font.Style & xfsBold) ? 700 : 400);
    put16(b, 8, font.Script);
    // Indexed by TxlsFontUnderline; the accounting kinds are not consecutive with the others in
    // the file, so the enumeration value cannot be written directly.
    static constexpr std::array<uint8_t, 5> kUnderline = {0, 1, 2, 0x21, 0x22};
    b[10] = char(font.Underline < kUnderline.size() ? kUnderline[font.Underline] : 0);
    b[12] = char(font.Charset);
    b[14] = char(name.size());
    b[15] = 1;
    appendUtf16(b, name);
    return record(biffFont, b);
}

QByteArray TxlsRegistry::FormatRecord(int index, const QString& text)
{
    // The notation is converted before the cut, since "ampm" grows by one character and the limit
    // applies to the written text.
    const QString t = toCodePageText(XlsNumberFormatText(text)).left(255);
    QByteArray b(5, '\0');
    put16(b, 0, uint16_t(index));
    put16(b, 2, uint16_t(t.size()));
    b[4] = 1;
    appendUtf16(b, t);
    return record(biffFormat, b);
}

// Starts from XF 15 and overlays what the format sets. Byte 9 gathers a flag for each group
// supplied: 0x40 fill, 0x08 font, 0x20 borders, 0x10 alignment.
QByteArray TxlsRegistry::XFRecord(const TXF& xf) const
{
    QByteArray b = defaultXF(kDefaultXF);
    b[9] = char(uint8_t(b[9]) | 0x40);
    // Background takes the low seven bits and Foreground the next seven: white on black is 9 | (8
    // << 7) = 0x0409.
    put16(b, 18, uint16_t((XlsPaletteIndex(xf.Fill.Background) & 0x7F) |
                          ((XlsPaletteIndex(xf.Fill.Foreground) & 0x7F) << 7)));
    put32(b, 14, uint32_t(xf.Fill.Pattern) << 26);
    if (xf.Font >= 0) {
        b[9] = char(uint8_t(b[9]) | 0x08);
        put16(b, 0, uint16_t(FFonts[size_t(xf.Font)].Index));
    }
    if (xf.NumberFormat >= 0)
        put16(b, 2, uint16_t(FFormats[size_t(xf.NumberFormat)].Index));
    const TxlsBorders& br = xf.Borders;
    if (br.AnyStyle()) {
        b[9] = char(uint8_t(b[9]) | 0x20);
        uint16_t w10 = 0;
        uint16_t w12 = 0;
        // Read back because the fill pattern already sits in the top six bits of this field; the
        // border bits are merged in below it.
        uint32_t d14 = get32(b, 14);
        // The four line styles share one word, four bits each from left to bottom: thin on all
        // sides gives 0x1111. Left and right colours go to the next word, top and bottom colours
        // to the 32-bit field.
        w10 |= br.Left.Style & 0xF;
        w12 |= XlsPaletteIndex(br.Left.Color) & 0x7F;
        w10 |= (br.Right.Style & 0xF) << 4;
        w12 |= (XlsPaletteIndex(br.Right.Color) & 0x7F) << 7;
        w10 |= (br.Top.Style & 0xF) << 8;
        d14 |= XlsPaletteIndex(br.Top.Color) & 0x7F;
        w10 |= uint16_t((br.Bottom.Style & 0xF) << 12);
        d14 |= uint32_t(XlsPaletteIndex(br.Bottom.Color) & 0x7F) << 7;
        if (br.DiagDown.Style != bstNone || br.DiagUp.Style != bstNone) {
            if (br.DiagDown.Style != bstNone)
                w12 |= 0x4000;
            if (br.DiagUp.Style != bstNone)
                w12 |= 0x8000;
            // The record has one style and one colour for both diagonals, so when both are set
            // DiagDown decides and only the direction bits tell them apart.
            const TxlsBorder& diag = br.DiagDown.Style != bstNone ? br.DiagDown : br.DiagUp;
            d14 |= uint32_t(diag.Style & 0xF) << 21;
            d14 |= (uint32_t(XlsPaletteIndex(diag.Color)) << 14) & 0x1FC000;
        }
        put16(b, 10, w10);
        put16(b, 12, w12);
        put32(b, 14, d14);
    }
    b[9] = char(uint8_t(b[9]) | 0x10);
    // Bits 0-2 are horizontal, bit 3 wrap and bits 4-6 vertical: centred, wrapped and
    // bottom-aligned is 2 | 8 | 0x20 = 0x2A.
    b[6] = char((xf.Alignment.Horizontal & 0x7) | (xf.Wrap ? 0x08 : 0) |
                ((xf.Alignment.Vertical & 0x7) << 4));
    b[7] = char(xf.Rotation);
    // Indent is written for left alignment only; elsewhere the byte stays 0. GetXF still compares
    // it, so such formats can yield XFs with equal records.
    if (xf.Alignment.Horizontal == halLeft)
        b[8] = char(xf.Indent & 0xF);
    return record(biffXF, b);
}

QByteArray TxlsRegistry::DefaultXFRecords()
{
    QByteArray out;
    for (int i = 0; i < kFirstXF; ++i)
        out += record(biffXF, defaultXF(i));
    return out;
}

QByteArray TxlsRegistry::StyleRecords()
{
    // The high bit marks a built-in style and the low bits name its XF: 0x8010 is XF 16. The XFs
    // named, 0 and 16 to 20, all come from DefaultXFRecords.
    static constexpr std::array<std::pair<uint16_t, uint8_t>, 6> kStyles = {
        {{0x8010, 3}, {0x8011, 6}, {0x8012, 4}, {0x8013, 7}, {0x8000, 0}, {0x8014, 5}}};
    QByteArray out;
    for (const auto& [xf, style] : kStyles) {
        QByteArray b(4, '\0');
        put16(b, 0, xf);
        b[2] = char(style);
        b[3] = char(0xFF);
        out += record(biffStyle, b);
    }
    return out;
}

QByteArray TxlsRegistry::PaletteRecord()
{
    // A 2-byte count, then four bytes per entry: red, green, blue and a zero left from the fill.
    // Entry i is palette index 8 + i, so the order must follow XlsPaletteRGB.
    QByteArray b(2 + 4 * kXlsPaletteSize, '\0');
    put16(b, 0, kXlsPaletteSize);
    for (int i = 0; i < kXlsPaletteSize; ++i) {
        const uint32_t rgb = XlsPaletteRGB(i);
        b[2 + 4 * i] = char((rgb >> 16) & 0xFF);
        b[3 + 4 * i] = char((rgb >> 8) & 0xFF);
        b[4 + 4 * i] = char(rgb & 0xFF);
    }
    return record(biffPalette, b);
}

QByteArray TxlsRegistry::GlobalRecords() const
{
    QByteArray out;
    const TxlsFont reference;
    // Readers of this format skip font number 4, so after these four (0 to 3) the next record
    // counts as font 5, which is kFirstFont. Adding or removing one would shift every registered
    // font.
    for (int i = 0; i < 4; ++i)
        out += FontRecord(reference);
    for (const TxlsFont& f : FFonts)
        out += FontRecord(f);
    for (const TNumberFormat& f : FFormats)
        out += FormatRecord(f.Index, f.Text);
    // XFs are numbered by their place in the stream. The 21 fixed ones must come first so that the
    // registered ones start at kFirstXF, and the registered ones must keep their list order.
    out += DefaultXFRecords();
    for (const TXF& xf : FXFs)
        out += XFRecord(xf);
    out += StyleRecords();
    out += PaletteRecord();
    return out;
}

} // namespace harlock
