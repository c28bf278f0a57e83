/*
 * Lays out an export as a table on PDF pages and writes the PDF file itself. The component works
 * from the top of the print area downwards in whole points, keeping the current height in FY and
 * the column edges in FEdges. Columns that do not fit side by side are split into bands: the first
 * is drawn at once, the others are recorded and replayed on pages of their own. The document class
 * below it appends objects to a buffered stream and notes the offset of each. Fonts, page tree,
 * catalog and cross-reference table follow when the pages are done.
 */
#include "exportkit/Halvane4PDF.h"

#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4Messages.h"
#include "exportkit/Halvane4PDFUnicode.h"

#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <cmath>

namespace harlock {

namespace {

#include "exportkit/Halvane4PDFWidths.inc"

constexpr int kCharCodes = 256;
constexpr int kThousand = 1000;
constexpr double kColorScale = 255.0;
constexpr TColor kWhite = 0xFFFFFF;
constexpr int kDotsPerInch = 72;
constexpr double kMMPerInch = 25.4;
// Each line of hex data holds 64 bytes, which is 128 digits.
constexpr int kHexLineBytes = 64;
// A bfchar section of a CMap may hold at most 100 entries, so longer maps are written in several
// sections.
constexpr int kToUnicodeChunk = 100;
constexpr int kWidthsChunk = 16;
// Characters of the data font a narrowed column keeps at least.
constexpr int kReadableChars = 4;
// Characters of a caption that a narrowed column keeps on one line.
constexpr int kWholeCaptionChars = 12;
// Bits of the font descriptor's Flags entry: a descriptor states either that the font is symbolic
// or that it is not.
constexpr int kFontFlagsNonSymbolic = 32;
constexpr int kFontFlagsSymbolic = 4;
// The descriptor has to name a stem width. One fixed value is written for each embedded face.
constexpr int kStemV = 80;

// Codes 128-159 of Windows-1252.
const char16_t kWin1252High[32] = {0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                   0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
                                   0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                   0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178};

// Gives the character of a one-byte code, for example 0x80 gives U+20AC. Codes 0x80 to 0x9F go
// through the table, and its unassigned slots give a null QChar, which MeasureWidths counts as
// width 0. The remaining codes equal their Unicode values.
QChar winAnsiChar(int code)
{
    if (code >= 0x80 && code < 0xA0)
        return QChar(kWin1252High[code - 0x80]);
    return QChar(char16_t(code));
}

void appendInt(QByteArray& out, long long v)
{
    // A 64-bit number needs at most 20 characters with its sign, so the conversion cannot run out
    // of room.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof(digits), v).ptr;
    out.append(digits, end - digits);
}

// One decimal, as "%.1f" writes it.
void appendReal1(QByteArray& out, double v)
{
    // Whole numbers, the usual case for coordinates, skip the floating-point formatter. The bound
    // of 1e15 keeps the cast to an integer in range.
    if (v == std::floor(v) && std::abs(v) < 1e15) {
        appendInt(out, (long long)v);
        out += ".0";
        return;
    }
    out += QByteArray::number(v, 'f', 1);
}

QByteArray real1(double v)
{
    QByteArray out;
    appendReal1(out, v);
    return out;
}

QString colorOperands(TColor color)
{
    // The lowest byte is red, then green, then blue. 0x0000FF therefore gives "1.00 0.00 0.00".
    const auto c = uint32_t(color);
    return QStringLiteral("%1 %2 %3")
        .arg(QString::number((c & 0xFF) / kColorScale, 'f', 2), QString::number(((c >> 8) & 0xFF) / kColorScale, 'f', 2),
             QString::number(((c >> 16) & 0xFF) / kColorScale, 'f', 2));
}

// One table serves the four styles of a family, so bold text is measured like upright text.
// poSymbol falls into the Times range. A value outside the ranges gives a null pointer, which
// callers turn into width 0.
const int16_t* metricTable(int fontName)
{
    if (fontName >= poHelvetica && fontName <= poHelveticaBoldOblique)
        return kHelveticaWidths;
    if (fontName >= poCourier && fontName <= poCourierBoldOblique)
        return kCourierWidths;
    if (fontName >= poTimesRoman && fontName <= poSymbol)
        return kTimesWidths;
    if (fontName == poZapfDingbats)
        return kZapfDingbatsWidths;
    return nullptr;
}

QString unescape(const QString& text)
{
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == QLatin1Char('\\') && i + 1 < text.size())
            ++i;
        out += text[i];
    }
    return out;
}

// Backslash and parentheses would end or distort a PDF string literal, so each gets a backslash in
// front. The first pass looks for one of them and returns the text itself when there is none,
// which saves building a copy.
QString escape(const QString& text)
{
    bool plain = true;
    for (QChar ch : text)
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('(') || ch == QLatin1Char(')')) {
            plain = false;
            break;
        }
    if (plain)
        return text;
    QString out;
    out.reserve(text.size() + 4);
    for (QChar ch : text) {
        if (ch == QLatin1Char('\\') || ch == QLatin1Char('(') || ch == QLatin1Char(')'))
            out += QLatin1Char('\\');
        out += ch;
    }
    return out;
}

// The family fontconfig is asked for, and the style, of a font's text outside Windows-1252.
void unicodeFace(const TPDFFont& font, QString& family, bool& bold, bool& italic)
{
    if (font.UseUserFont) {
        family = font.UserFont().family();
        bold = font.UserFont().bold();
        italic = font.UserFont().italic();
        return;
    }
    // The first three families hold four styles each, in the order upright, bold, oblique, bold
    // oblique. The division by four gives the family and the remainder the style: value 5 is
    // Courier, bold. A change in the order of the enumeration would break this.
    static const char* const kFamilies[] = {"Helvetica", "Courier", "Times", "Symbol", "Dingbats"};
    const int b = font.BaseFont;
    if (b >= poHelvetica && b <= poTimesBoldItalic) {
        family = QLatin1String(kFamilies[b / 4]);
        bold = (b % 4 == 1) || (b % 4 == 3);
        italic = (b % 4 == 2) || (b % 4 == 3);
    } else {
        // Whatever is neither one of the twelve text fonts nor poSymbol ends up as Dingbats,
        // without bold or italic.
        family = QLatin1String(b == poSymbol ? kFamilies[3] : kFamilies[4]);
        bold = italic = false;
    }
}

// Builds the data of an ASCIIHexDecode stream. The carriage returns are white space to the
// decoder, and the closing > marks the end of the data, so empty input gives just that sign.
QByteArray hexLines(const QByteArray& bytes)
{
    QByteArray out;
    out.reserve(bytes.size() * 2 + bytes.size() / kHexLineBytes + 2);
    for (qsizetype i = 0; i < bytes.size(); i += kHexLineBytes) {
        out += bytes.mid(i, kHexLineBytes).toHex();
        out += '\r';
    }
    out += '>';
    return out;
}

QString hex4(unsigned v)
{
    // Pads to four digits, as the code space of the CMap is two bytes wide: 0x41 gives "0041".
    return QStringLiteral("%1").arg(v, 4, 16, QLatin1Char('0')).toUpper();
}

} // namespace

// ---------------------------------------------------------------- names and widths

QString PDFFontEncodingName(TPDFFontEncoding encoding)
{
    switch (encoding) {
    case poStandardEncoding:
        return QStringLiteral("StandardEncoding");
    case poWinAnsiEncoding:
        return QStringLiteral("WinAnsiEncoding");
    case poMacRomanEncoding:
        return QStringLiteral("MacRomanEncoding");
    case poPDFDocEncoding:
        return QStringLiteral("PDFDocEncoding");
    }
    return QStringLiteral("WinAnsiEncoding");
}

QString PDFFontNameText(TPDFFontName name)
{
    static const char* const kNames[] = {"Helvetica",        "Helvetica-Bold",    "Helvetica-Oblique",
                                         "Helvetica-BoldOblique", "Courier",       "Courier-Bold",
                                         "Courier-Oblique",  "Courier-BoldOblique", "Times-Roman",
                                         "Times-Bold",       "Times-Italic",      "Times-BoldItalic",
                                         "Symbol",           "ZapfDingbats"};
    // The array is indexed with the enumerator, so a value outside it falls back to Helvetica
    // before the lookup.
    if (name < poHelvetica || name > poZapfDingbats)
        return QStringLiteral("Helvetica");
    return QLatin1String(kNames[name]);
}

// Converts text to one byte per character, so out has the length of the text. On false, out is
// only partly filled and must not be used. Callers then take the path through the embedded Unicode
// fonts.
bool ToWinAnsi(const QString& text, QByteArray& out)
{
    out.resize(text.size());
    const auto* u16 = reinterpret_cast<const char16_t*>(text.constData());
    qsizetype ascii = 0;
    // Plain ASCII is copied in a tight loop first, since for most Western data the function can
    // end right after it.
    while (ascii < text.size() && u16[ascii] < 0x80) {
        out[ascii] = char(u16[ascii]);
        ++ascii;
    }
    if (ascii == text.size())
        return true;
    for (qsizetype i = ascii; i < text.size(); ++i) {
        const char16_t u = text[i].unicode();
        // From 0xA0 to 0xFF the code equals the Unicode value. The control characters U+0080 to
        // U+009F are neither here nor in the table, so text containing one gives false.
        if (u < 0x80 || (u >= 0xA0 && u <= 0xFF)) {
            out[i] = char(u);
            continue;
        }
        int code = -1;
        // A match at index k means code 0x80 + k: the en dash U+2013 sits at index 22 and becomes
        // 0x96. The character is at least 0x80 here, so it cannot match the zero of an unassigned
        // slot.
        for (int k = 0; k < 32; ++k)
            if (kWin1252High[k] == u && u != 0)
                code = 0x80 + k;
        if (code < 0)
            return false;
        out[i] = char(code);
    }
    return true;
}

int StdFontCharWidth(int fontName, uint8_t code)
{
    const int16_t* table = metricTable(fontName);
    return table ? table[code] : 0;
}

// Adds up the widths in whole points. Each character is cut to an integer on its own: at size 10 a
// table entry of 556 adds 5. Zero bytes add nothing, and a font without a table gives 0.
int StdFontTextWidth(const QByteArray& text, int size, int fontName)
{
    const int16_t* table = metricTable(fontName);
    if (!table)
        return 0;
    int width = 0;
    for (const char c : text)
        if (c != 0)
            width += size * table[uint8_t(c)] / kThousand;
    return width;
}

// The room that count average characters take, where the average is over all 256 codes of the
// table. Columns are sized with it, since their widths are given in characters. Here the product
// is cut to an integer once, at the end.
int StdFontAverageWidth(int size, int fontName, double count)
{
    const int16_t* table = metricTable(fontName);
    if (!table)
        return 0;
    // The sums are worked out on the first call and kept, as the tables are constant. Their order
    // must match the chain of comparisons below.
    static const auto sums = [] {
        std::array<long long, 4> s{};
        const int16_t* tables[] = {kHelveticaWidths, kCourierWidths, kTimesWidths, kZapfDingbatsWidths};
        for (size_t t = 0; t < s.size(); ++t)
            for (int i = 0; i < kCharCodes; ++i)
                s[t] += tables[t][i];
        return s;
    }();
    const long long sum = table == kHelveticaWidths ? sums[0]
                          : table == kCourierWidths ? sums[1]
                          : table == kTimesWidths   ? sums[2]
                                                    : sums[3];
    return int(size * count * double(sum) / kCharCodes / kThousand);
}

// The stored widths already belong to the font's own size, so unlike the standard fonts there is
// no scaling by size and no division by a thousand.
int UserFontTextWidth(const QByteArray& text, const TPDFFont& font)
{
    int width = 0;
    for (const char c : text)
        width += font.Widths()[uint8_t(c)];
    return width;
}

// ---------------------------------------------------------------- TPDFFont

TPDFFont::TPDFFont() : FUserFont(QStringLiteral("Arial"), 10)
{
    MeasureWidths();
}

// The width table belongs to the font, so every change of the font has to measure again, or text
// would be placed with the old widths.
void TPDFFont::SetUserFont(const QFont& font)
{
    FUserFont = font;
    MeasureWidths();
}

void TPDFFont::SetStoredUserFont(const THalvaneFont& value)
{
    // Measuring goes through 256 characters, so it is done only when the font differs. Colour,
    // character set and pitch do not affect the widths and are taken over in either case.
    if (value.Font != FUserFont)
        SetUserFont(value.Font);
    UserFontColor = value.Color;
    UserFontCharset = value.Charset;
    UserFontPitch = value.AskedPitch;
}

int TPDFFont::Size() const
{
    return UseUserFont ? FUserFont.pointSize() : FontSize;
}

void TPDFFont::MeasureWidths()
{
    // One pixel per point: the width at 72 dpi whatever the screen's resolution.
    QFont probe(FUserFont);
    // Qt reports a point size of -1 for a font that was set in pixels, and a pixel size must be
    // above zero, hence the lower bound of 1.
    probe.setPixelSize(std::max(1, FUserFont.pointSize()));
    for (int code = 0; code < kCharCodes; ++code) {
        const QChar ch = winAnsiChar(code);
        FWidths[size_t(code)] = ch.isNull() ? 0 : DisplayTextWidth(QString(ch), probe);
    }
}

// The counterpart of StdFontAverageWidth for a user font: the mean of the 256 measured widths
// times count, cut to an integer.
int TPDFFont::AverageWidth(double count) const
{
    long long sum = 0;
    for (int w : FWidths)
        sum += w;
    return int(count * double(sum) / kCharCodes);
}

// ---------------------------------------------------------------- TPDFDocument

TPDFDocument::TPDFDocument(QIODevice* stream) : FStream(stream) {}

TPDFDocument::~TPDFDocument() = default;

// FPos counts the bytes handed in and not those flushed, so it is the position in the document at
// any moment. The object offsets depend on that, so output must not reach the stream by another
// way. The buffer goes out once it holds 64 KB.
void TPDFDocument::Write(const QByteArray& bytes)
{
    if (bytes.isEmpty())
        return;
    FBuffer += bytes;
    FPos += bytes.size();
    constexpr qsizetype kFlushSize = 1 << 16;
    if (FBuffer.size() >= kFlushSize)
        Flush();
}

void TPDFDocument::Flush()
{
    if (FBuffer.isEmpty())
        return;
    const qint64 written = FStream->write(FBuffer);
    // The size is taken before the buffer is cleared, and the buffer is cleared before the test,
    // so a failed write is not repeated by a later flush. A short write counts as a failure too.
    const qsizetype size = FBuffer.size();
    FBuffer.clear();
    if (written != size)
        throw EHalvaneError(DeviceErrorText(FStream));
}

// Hands out the next number, starting at 1, and records the current position as the object's
// offset. It must therefore be called directly before the object's first line is written, with no
// other output in between.
int TPDFDocument::NewObjNumber()
{
    FOffsets.push_back(FPos);
    return int(FOffsets.size());
}

// Resets the document for a new run. It also empties the font list, so AddFont has to come after
// it, and it replaces the Unicode fonts that measuring may already have created.
void TPDFDocument::BeginDoc()
{
    FPages.clear();
    FOffsets.clear();
    FFonts.clear();
    FUnicode = std::make_unique<TPDFUnicodeFonts>();
    FPos = 0;
    FLineWidth = 1.0;
    FLineColor = 0;
    FFillColor = 0;
    Write(QByteArrayLiteral("%PDF-1.3\r"));
}

// Closes the page before, if one is open, and opens the content stream of the next. FPages keeps
// the number of the content stream; the page objects themselves are written by WritePages.
void TPDFDocument::NewPage()
{
    EndPage();
    const int n = NewObjNumber();
    FPages.push_back(n);
    // The length is not known yet, so it is given as a reference to object n + 1. EndPage writes
    // that object, which works only if no other object is numbered while the page is open.
    Write(QStringLiteral("%1 0 obj\r<< /Length %2 0 R >>\rstream\r\n").arg(n).arg(n + 1));
    // Taken after the stream keyword has been written, so that the length covers the content
    // alone.
    FContentStart = FPos;
    // Every page starts in black.
    FLineColor = 0;
    FFillColor = 0;
}

// Measures the content, closes the stream and writes its length as the next object. FContentStart
// of -1 marks that no page is open, so a second call does nothing; NewPage and EndDoc rely on
// this.
void TPDFDocument::EndPage()
{
    if (FPages.empty() || FContentStart < 0)
        return;
    const qint64 length = FPos - FContentStart;
    Write(QByteArrayLiteral("endstream\rendobj\r"));
    const int n = NewObjNumber();
    Write(QStringLiteral("%1 0 obj\r%2 \rendobj\r").arg(n).arg(length));
    FContentStart = -1;
}

// Keeps the pointer, not a copy, so the font has to live until EndDoc. Names are compared without
// regard to case, and a second font of the same name is refused, since the name is the key in the
// resource dictionary.
void TPDFDocument::AddFont(const TPDFFont* font)
{
    for (const TPDFFont* f : FFonts)
        if (f->Name.compare(font->Name, Qt::CaseInsensitive) == 0)
            throw EHalvaneError(QStringLiteral("Font %1 already exists").arg(font->Name));
    FFonts.push_back(font);
}

void TPDFDocument::SelectFont(const TPDFFont& font)
{
    // The same font again, as rows select it: nothing to copy.
    if (FFont.Name == font.Name && FFont.UseUserFont == font.UseUserFont && FFont.BaseFont == font.BaseFont &&
        FFont.FontSize == font.FontSize && FFont.FontColor == font.FontColor &&
        FFont.FontEncoding == font.FontEncoding && (!font.UseUserFont || FFont.UserFont() == font.UserFont()) &&
        !FFontName.isEmpty())
        return;
    // The font is copied, so later changes to the caller's object take effect only with the next
    // call. The name is kept as bytes too, as TextOut writes it with every text.
    FFont = font;
    FFontName = font.Name.toLatin1();
}

// RG sets the colour of lines, and rg in SetFillColor that of areas and text. Both write the
// operator even when the colour is unchanged; the drawing methods compare first.
TColor TPDFDocument::SetLineColor(TColor color)
{
    const TColor previous = FLineColor;
    Write(colorOperands(color) + QStringLiteral(" RG\r"));
    FLineColor = color;
    return previous;
}

TColor TPDFDocument::SetFillColor(TColor color)
{
    const TColor previous = FFillColor;
    Write(colorOperands(color) + QStringLiteral(" rg\r"));
    FFillColor = color;
    return previous;
}

// Expects text that is already escaped, as it goes between the parentheses of a string literal
// unchanged. The position is the start of the baseline, in points from the lower left corner of
// the page.
void TPDFDocument::TextOut(int x, int y, const QString& text, TColor color)
{
    if (color != FFillColor)
        SetFillColor(color);
    const int size = FFont.Size();
    QByteArray& bytes = FAnsi;
    // Text within Windows-1252 is written as bytes in the selected font. The two byte arrays are
    // members reused from call to call, so their memory need not be requested for each cell.
    if (ToWinAnsi(text, bytes)) {
        QByteArray& out = FLine;
        out.clear();
        out += "BT\r/";
        out += FFontName;
        out += ' ';
        appendInt(out, size);
        out += " Tf\r";
        appendInt(out, x);
        out += ' ';
        appendInt(out, y);
        out += " Td (";
        out += bytes;
        out += ") Tj\rET\r";
        Write(out);
        return;
    }
    Write(QStringLiteral("BT\r%1 %2 Td\r").arg(x).arg(y));
    // Glyph numbers are written here and not a string literal, so the escaping has to come off
    // first or the backslashes would be drawn.
    WriteUnicodeText(unescape(text), size);
    Write(QByteArrayLiteral("ET\r"));
}

void TPDFDocument::WriteUnicodeText(const QString& text, int size)
{
    QString family;
    bool bold = false;
    bool italic = false;
    unicodeFace(FFont, family, bold, italic);
    // The text may need several faces. Each run selects its own and shows its glyphs as hex;
    // showing text moves the position on, so the runs follow one another without further placing.
    // WriteFonts enters the faces under the same names, HvU and the index plus one.
    for (const TPDFUnicodeFonts::TRun& run : FUnicode->Layout(text, family, bold, italic))
        Write(QStringLiteral("/HvU%1 %2 Tf\r<").arg(run.Face + 1).arg(size).toLatin1() + run.Glyphs.toHex().toUpper() +
              QByteArrayLiteral("> Tj\r"));
}

// Measures by the path TextOut would take: one-byte widths if the text fits Windows-1252,
// otherwise the Unicode faces, whose widths are in thousandths of the font size.
int TPDFDocument::TextWidth(const QString& text, const TPDFFont& font)
{
    QByteArray& bytes = FAnsi;
    if (ToWinAnsi(text, bytes))
        return font.UseUserFont ? UserFontTextWidth(bytes, font) : StdFontTextWidth(bytes, font.Size(), font.BaseFont);
    // Columns are measured before BeginDoc has run, so the Unicode fonts are created here when
    // they do not exist yet.
    if (!FUnicode)
        FUnicode = std::make_unique<TPDFUnicodeFonts>();
    QString family;
    bool bold = false;
    bool italic = false;
    unicodeFace(font, family, bold, italic);
    return int(FUnicode->Width(unescape(text), family, bold, italic) * font.Size() / kThousand);
}

void TPDFDocument::DrawLine(TColor color, double x1, double y1, double x2, double y2)
{
    if (color != FLineColor)
        SetLineColor(color);
    QByteArray& out = FLine;
    out.clear();
    appendReal1(out, x1);
    out += ' ';
    appendReal1(out, y1);
    out += " m \r";
    appendReal1(out, x2);
    out += ' ';
    appendReal1(out, y2);
    out += " l \r";
    // The width is written with each line, so it also holds on a new page, where the graphics
    // state starts afresh.
    appendReal1(out, FLineWidth);
    out += " w \rS\r";
    Write(out);
}

void TPDFDocument::FillRect(TColor color, double x, double y, double width, double height)
{
    if (color != FFillColor)
        SetFillColor(color);
    Write(real1(x) + ' ' + real1(y) + ' ' + real1(width) + ' ' + real1(height) + " re f\r");
}

// Writes the registered fonts and the Unicode faces, then the resource dictionary that all pages
// share, and returns its number. It has to run after the last text, because the subsets contain
// the glyphs used by then.
int TPDFDocument::WriteFonts()
{
    QString entries;
    for (const TPDFFont* f : FFonts) {
        const int n = NewObjNumber();
        entries += QStringLiteral("/%1 %2 0 R ").arg(f->Name).arg(n);
        // A standard font is named and not embedded, and its widths are left to the program that
        // shows the file.
        if (!f->UseUserFont) {
            Write(QStringLiteral("%1 0 obj\r<< /Type /Font\r/Subtype /Type1\r/Name /%2\r/BaseFont /%3\r/Encoding /%4\r"
                                 "/FirstChar 0\r/LastChar 255\r>>\rendobj\r")
                      .arg(n)
                      .arg(f->Name, PDFFontNameText(f->BaseFont), PDFFontEncodingName(f->FontEncoding)));
            continue;
        }
        QString base = f->UserFont().family();
        // The name is formed in the usual way for TrueType fonts: no blanks, and the style after a
        // comma. Courier New in bold becomes CourierNew,Bold.
        base.remove(QLatin1Char(' '));
        if (f->UserFont().bold() && f->UserFont().italic())
            base += QStringLiteral(",BoldItalic");
        else if (f->UserFont().bold())
            base += QStringLiteral(",Bold");
        else if (f->UserFont().italic())
            base += QStringLiteral(",Italic");
        QString widths;
        const int size = std::max(1, f->UserFont().pointSize());
        // PDF wants widths in thousandths of the font size: 6 points at size 10 are written as
        // 600.
        for (int w : f->Widths())
            widths += QString::number(w * kThousand / size) + QLatin1Char(' ');
        Write(QStringLiteral("%1 0 obj\r<< /Type /Font\r/Subtype /TrueType\r/Name /%2\r/BaseFont /%3\r/Encoding /%4\r"
                             "/FirstChar 0\r/LastChar 255\r/Widths [%5]\r/FontDescriptor <</Type /FontDescriptor "
                             "/Flags 32 /FontBBox [0 0 0 0]>>\r>>\rendobj\r")
                  .arg(n)
                  .arg(f->Name, base, PDFFontEncodingName(f->FontEncoding), widths));
    }

    // Faces of the text outside Windows-1252: Type0 fonts over CID fonts with the subsets.
    for (int i = 0; FUnicode && i < FUnicode->FaceCount(); ++i) {
        const TPDFUnicodeFonts::TFace& face = FUnicode->Face(i);
        // A face without used glyphs gets no objects. The others keep their index, so the names
        // already written into the pages still match.
        if (face.Used.empty())
            continue;
        // A subset carries a tag and a plus sign before its name. The same name must appear in the
        // descriptor, the CID font and the Type0 font below.
        const QByteArray name = FUnicode->SubsetTag(i) + '+' + face.PostScriptName;
        const QByteArray program = FUnicode->Subset(i);
        const QByteArray packed = qCompress(program).mid(4); // the zlib stream without Qt's size prefix
        const QByteArray hex = hexLines(packed);
        // The objects are written from the inside out: font program, descriptor, CID font,
        // character map, Type0 font. Each can then refer to numbers already given.
        const int fileObj = NewObjNumber();
        Write(QStringLiteral("%1 0 obj\r<< /Length %2 /Filter [/ASCIIHexDecode /FlateDecode]%3 >>\rstream\r\n")
                  .arg(fileObj)
                  .arg(hex.size())
                  .arg(face.CFF ? QStringLiteral(" /Subtype /OpenType") : QStringLiteral(" /Length1 %1").arg(program.size())));
        Write(hex);
        Write(QByteArrayLiteral("\rendstream\rendobj\r"));

        const int descriptor = NewObjNumber();
        // The placeholder for the ascent stands twice, so the height of the capitals gets the same
        // value.
        Write(QStringLiteral("%1 0 obj\r<< /Type /FontDescriptor /FontName /").arg(descriptor).toLatin1() + name +
              QStringLiteral(" /Flags %1 /FontBBox [%2 %3 %4 %5] /ItalicAngle %6 /Ascent %7 /Descent %8 "
                             "/CapHeight %7 /StemV %9 /%10 %11 0 R >>\rendobj\r")
                  .arg(face.File.contains(QLatin1String("Dingbat"), Qt::CaseInsensitive) ? kFontFlagsSymbolic
                                                                                          : kFontFlagsNonSymbolic)
                  .arg(face.BBox[0])
                  .arg(face.BBox[1])
                  .arg(face.BBox[2])
                  .arg(face.BBox[3])
                  .arg(face.ItalicAngle)
                  .arg(face.Ascent)
                  .arg(face.Descent)
                  .arg(kStemV)
                  .arg(face.CFF ? QStringLiteral("FontFile3") : QStringLiteral("FontFile2"))
                  .arg(fileObj)
                  .toLatin1());

        QString widths;
        int inRow = 0;
        for (const auto& [glyph, advance] : face.Advances) {
            // The widths list is cut down to the used glyphs, as the program is. Any other glyph
            // would get the default width of 1000.
            if (!face.Used.count(glyph))
                continue;
            widths += QStringLiteral("%1 [%2] ").arg(glyph).arg(advance);
            if (++inRow % kWidthsChunk == 0)
                widths += QLatin1Char('\r');
        }
        const int cidFont = NewObjNumber();
        Write(QStringLiteral("%1 0 obj\r<< /Type /Font /Subtype /%2 /BaseFont /")
                  .arg(cidFont)
                  .arg(face.CFF ? QStringLiteral("CIDFontType0") : QStringLiteral("CIDFontType2"))
                  .toLatin1() +
              name +
              QStringLiteral("\r/CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >>\r"
                             "/FontDescriptor %1 0 R%2 /DW 1000\r/W [%3]\r>>\rendobj\r")
                  .arg(descriptor)
                  .arg(face.CFF ? QString() : QStringLiteral(" /CIDToGIDMap /Identity"))
                  .arg(widths)
                  .toLatin1());

        QString cmap = QStringLiteral("/CIDInit /ProcSet findresource begin\r12 dict begin\rbegincmap\r"
                                      "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\r"
                                      "/CMapName /Adobe-Identity-UCS def\r/CMapType 2 def\r"
                                      "1 begincodespacerange\r<0000> <FFFF>\rendcodespacerange\r");
        // Pairs of glyph number and character. The map built from them lets a viewer search and
        // copy the text, which the pages hold as glyph numbers only.
        std::vector<std::pair<unsigned, char32_t>> used(face.Used.begin(), face.Used.end());
        for (size_t k = 0; k < used.size(); k += kToUnicodeChunk) {
            const size_t end = std::min(used.size(), k + kToUnicodeChunk);
            cmap += QStringLiteral("%1 beginbfchar\r").arg(end - k);
            for (size_t j = k; j < end; ++j) {
                // Characters above U+FFFF become two UTF-16 units, and both are written: U+1F600
                // gives D83DDE00.
                const QString utf16 = QString::fromUcs4(&used[j].second, 1);
                QString target;
                for (QChar c : utf16)
                    target += hex4(c.unicode());
                cmap += QStringLiteral("<%1> <%2>\r").arg(hex4(used[j].first), target);
            }
            cmap += QStringLiteral("endbfchar\r");
        }
        cmap += QStringLiteral("endcmap\rCMapName currentdict /CMap defineresource pop\rend\rend\r");
        const int toUnicode = NewObjNumber();
        // The map consists of ASCII characters, so its length in characters is also its length in
        // bytes.
        Write(QStringLiteral("%1 0 obj\r<< /Length %2 >>\rstream\r\n%3endstream\rendobj\r")
                  .arg(toUnicode)
                  .arg(cmap.size())
                  .arg(cmap));

        const int type0 = NewObjNumber();
        Write(QStringLiteral("%1 0 obj\r<< /Type /Font /Subtype /Type0 /BaseFont /").arg(type0).toLatin1() + name +
              QStringLiteral(" /Encoding /Identity-H\r/DescendantFonts [%1 0 R] /ToUnicode %2 0 R >>\rendobj\r")
                  .arg(cidFont)
                  .arg(toUnicode)
                  .toLatin1());
        entries += QStringLiteral("/HvU%1 %2 0 R ").arg(i + 1).arg(type0);
    }

    const int n = NewObjNumber();
    Write(QStringLiteral("%1 0 obj\r<< /Font <<%2 >> /ProcSet [ /PDF /Text ] >>\rendobj\r").arg(n).arg(entries));
    return n;
}

// Writes the page tree and one page object for each content stream, and returns the number of the
// tree's root.
int TPDFDocument::WritePages(int resources)
{
    // The root lists its pages before they are written, so their numbers are worked out in
    // advance. With 12 objects so far the root becomes 13 and the pages 14, 15 and so on. No other
    // object may be numbered in between.
    const int first = ObjNumber();
    const int pages = int(FPages.size());
    QString kids;
    for (int i = 0; i < pages; ++i)
        kids += QStringLiteral("%1 0 R ").arg(first + 2 + i);
    const int n = NewObjNumber();
    Write(QStringLiteral("%1 0 obj\r<< /Type /Pages\r/Count %2\r/Kids [%3]\r>>\rendobj\r").arg(n).arg(pages).arg(kids));
    for (int i = 0; i < pages; ++i) {
        const int page = NewObjNumber();
        Write(QStringLiteral("%1 0 obj\r<< /Type /Page\r/Parent %2 0 R\r/Resources %3 0 R\r/MediaBox [%4 %5 %6 %7]\r"
                             "/TrimBox [%8 %9 %10 %11]\r/Contents %12 0 R\r>>\rendobj\r")
                  .arg(page)
                  .arg(n)
                  .arg(resources)
                  .arg(FMediaBox.Left)
                  .arg(FMediaBox.Bottom)
                  .arg(FMediaBox.Right)
                  .arg(FMediaBox.Top)
                  .arg(FTrimBox.Left)
                  .arg(FTrimBox.Bottom)
                  .arg(FTrimBox.Right)
                  .arg(FTrimBox.Top)
                  .arg(FPages[size_t(i)]));
    }
    return n;
}

int TPDFDocument::WriteCatalog(int pages, int outlines)
{
    const int n = NewObjNumber();
    Write(QStringLiteral("%1 0 obj\r<< /Type /Catalog \r/Pages %2 0 R \r/Outlines %3 0 R \r>>\rendobj\r")
              .arg(n)
              .arg(pages)
              .arg(outlines));
    return n;
}

// Lists the offsets in the order of the object numbers and returns its own position, which the
// trailer needs. The count is one higher than the number of objects because of the free entry 0.
qint64 TPDFDocument::WriteXRef()
{
    const qint64 offset = FPos;
    QByteArray table = QStringLiteral("xref\r0 %1\r0000000000 65535 f \r").arg(ObjNumber() + 1).toLatin1();
    // An entry must be exactly 20 bytes long, since readers compute its position. Ten digits, five
    // digits, the letter, the blanks and the carriage return add up to that; offset 1234 is
    // written as 0000001234.
    for (qint64 objectOffset : FOffsets)
        table += QStringLiteral("%1 00000 n \r").arg(objectOffset, 10, 10, QLatin1Char('0')).toLatin1();
    Write(table);
    return offset;
}

// The order matters: the page has to be closed before its length is fixed, the pages need the
// number of the resources, the catalog that of the page tree, and the table the offsets of all
// objects. The final flush also brings out a write error in the last bytes.
void TPDFDocument::EndDoc()
{
    EndPage();
    const int outlines = NewObjNumber();
    Write(QStringLiteral("%1 0 obj\r<< /Type /Outlines\r/Count 0\r>>\rendobj\r").arg(outlines));
    const int resources = WriteFonts();
    const int pages = WritePages(resources);
    const int catalog = WriteCatalog(pages, outlines);
    const qint64 xref = WriteXRef();
    Write(QStringLiteral("trailer\r<< /Size %1\r/Root %2 0 R\r>>\rstartxref\r%3\r").arg(ObjNumber() + 1).arg(catalog).arg(xref));
    Write(QByteArrayLiteral("%%EOF"));
    Flush();
}

// ---------------------------------------------------------------- page options

namespace {

int toDots(THalvaneUnits units, double x)
{
    switch (units) {
    // The nearest whole point: truncation made A4 (297 mm, 841.9 pt) one point short.
    case unInch:
        return int(std::lround(x * kDotsPerInch));
    case unMillimeter:
        return int(std::lround(x / kMMPerInch * kDotsPerInch));
    case unDot:
        break;
    }
    return int(std::lround(x));
}

// Inches come back with two decimals and millimetres as whole numbers, so a value read may differ
// from the one set: 10.4 mm is stored as 29 points and read as 10.
double fromDots(THalvaneUnits units, int d)
{
    switch (units) {
    case unInch:
        return std::round(d * 100.0 / kDotsPerInch) / 100.0;
    case unMillimeter:
        return std::round(d * kMMPerInch / kDotsPerInch);
    case unDot:
        break;
    }
    return d;
}

} // namespace

void THalvanePDFPageOptions::SetFormat(THalvanePageFormat value)
{
    if (value == FFormat)
        return;
    FFormat = value;
    // The user format has no size of its own, so the current width and height stay.
    if (value == pfUser)
        return;
    // Takes the format's width and height as they are, without looking at FOrientation.
    // SetFormatTurned is the way to keep a landscape page in landscape.
    FWidth = int(std::lround(PageWidthInches(value) * kDotsPerInch));
    FHeight = int(std::lround(PageHeightInches(value) * kDotsPerInch));
}

void THalvanePDFPageOptions::SetFormatTurned(THalvanePageFormat value)
{
    if (value == FFormat)
        return;
    const THalvanePageOrientation orientation = FOrientation;
    // Turns the page upright, sets the format and turns it back. The margins are moved twice and
    // end where they were, as the two turns in SetOrientation undo each other.
    SetOrientation(poPortrait);
    SetFormat(value);
    SetOrientation(orientation);
}

double THalvanePDFPageOptions::Width() const
{
    return fromDots(FUnits, FWidth);
}

void THalvanePDFPageOptions::SetWidth(double value)
{
    FWidth = toDots(FUnits, value);
    // A width given by hand makes the page a user format, even if it equals that of a named one.
    FFormat = pfUser;
}

double THalvanePDFPageOptions::Height() const
{
    return fromDots(FUnits, FHeight);
}

void THalvanePDFPageOptions::SetHeight(double value)
{
    FHeight = toDots(FUnits, value);
    FFormat = pfUser;
}

void THalvanePDFPageOptions::SetOrientation(THalvanePageOrientation value)
{
    // The sides are swapped on each change, so setting the same orientation again must do nothing.
    if (value == FOrientation)
        return;
    FOrientation = value;
    std::swap(FWidth, FHeight);
    const int left = FMarginLeft;
    const int right = FMarginRight;
    const int top = FMarginTop;
    const int bottom = FMarginBottom;
    // The margins turn with the sheet: in landscape the left margin is the former bottom one and
    // the top margin the former left one. The other branch is the exact reverse.
    if (value == poLandscape) {
        FMarginLeft = bottom;
        FMarginRight = top;
        FMarginTop = left;
        FMarginBottom = right;
    } else {
        FMarginLeft = top;
        FMarginRight = bottom;
        FMarginTop = right;
        FMarginBottom = left;
    }
}

double THalvanePDFPageOptions::MarginLeft() const
{
    return fromDots(FUnits, FMarginLeft);
}

void THalvanePDFPageOptions::SetMarginLeft(double value)
{
    FMarginLeft = toDots(FUnits, value);
}

double THalvanePDFPageOptions::MarginRight() const
{
    return fromDots(FUnits, FMarginRight);
}

void THalvanePDFPageOptions::SetMarginRight(double value)
{
    FMarginRight = toDots(FUnits, value);
}

double THalvanePDFPageOptions::MarginTop() const
{
    return fromDots(FUnits, FMarginTop);
}

void THalvanePDFPageOptions::SetMarginTop(double value)
{
    FMarginTop = toDots(FUnits, value);
}

double THalvanePDFPageOptions::MarginBottom() const
{
    return fromDots(FUnits, FMarginBottom);
}

void THalvanePDFPageOptions::SetMarginBottom(double value)
{
    FMarginBottom = toDots(FUnits, value);
}

TPDFBox THalvanePDFPageOptions::GetPageBox() const
{
    // A PDF box names its upper right corner, so the page's box is its whole size.
    return {0, 0, FWidth, FHeight};
}

TPDFBox THalvanePDFPageOptions::GetPrintBox() const
{
    // Measured from the lower left corner, so Top is the larger value and rows run down towards
    // Bottom.
    return {FMarginLeft, FMarginBottom, FWidth - FMarginRight, FHeight - FMarginTop};
}

TPDFOptions::TPDFOptions()
{
    // These are the names under which the pages refer to the fonts. They have to differ, as
    // AddFont refuses a second font of the same name.
    HeaderFont.Name = QStringLiteral("HeaderFont");
    CaptionFont.Name = QStringLiteral("CaptionFont");
    DataFont.Name = QStringLiteral("DataFont");
    FooterFont.Name = QStringLiteral("FooterFont");
}

// ---------------------------------------------------------------- component

TQPDFWriter::TQPDFWriter(THalvane4* owner, QIODevice* stream)
    : THalvaneWriter(owner, stream), FDocument(std::make_unique<TPDFDocument>(stream))
{
}

THalvane4PDF::THalvane4PDF(QObject* owner) : THalvane4FormatText(owner) {}

std::unique_ptr<THalvaneWriter> THalvane4PDF::CreateWriter(QIODevice* stream)
{
    return std::make_unique<TQPDFWriter>(this, stream);
}

TPDFDocument* THalvane4PDF::Doc() const
{
    // The cast holds because CreateWriter makes no other kind of writer. It needs an existing
    // writer, which EndExport tests before calling this.
    return static_cast<TQPDFWriter*>(GetWriter())->PDFDocument();
}

QString THalvane4PDF::EscapeText(const QString& text)
{
    return escape(text);
}

// Turns a number of characters into points for either kind of font.
int THalvane4PDF::Avg(const TPDFFont& font, double count) const
{
    return font.UseUserFont ? font.AverageWidth(count) : StdFontAverageWidth(font.Size(), font.BaseFont, count);
}

// Derives the three distances from the scaled column spacing. It has to run again whenever
// FSpacingScale changes. The one for centred text is the half spacing on the left plus the full
// spacing on the right.
void THalvane4PDF::MeasureSpacing()
{
    const double spacing = FOptions.ColSpacing * FSpacingScale;
    FDataSpacing = Avg(FOptions.DataFont, spacing);
    FDataHalfSpacing = Avg(FOptions.DataFont, spacing / 2);
    FDataCenterSpacing = Avg(FOptions.DataFont, spacing * 1.5);
}

int THalvane4PDF::Width(const TPDFFont& font, const QString& text) const
{
    return Doc()->TextWidth(text, font);
}

// LineStep leads from the top of a row to its first baseline and from line to line, and HalfGap
// from the last baseline to the rule below. At size 10 and a row spacing of 2 they are 20 and 10,
// and RowHeight gives the 30 of both.
int THalvane4PDF::LineStep(const TPDFFont& font) const
{
    return int(font.Size() * (FOptions.RowSpacing / 2 + 1));
}

int THalvane4PDF::HalfGap(const TPDFFont& font) const
{
    return int(font.Size() * FOptions.RowSpacing / 2);
}

int THalvane4PDF::RowHeight(const TPDFFont& font) const
{
    return int(font.Size() * (FOptions.RowSpacing + 1));
}

void THalvane4PDF::HorizontalRule(int y)
{
    // Spans the columns of the current band, moved to the left margin by the same shift as the
    // cells.
    const int first = FBands[size_t(FBand)];
    const int shift = Shift(first);
    Doc()->DrawLine(FOptions.GridLineColor, FEdges[size_t(first)] + shift, y,
                    FEdges[size_t(FBands[size_t(FBand) + 1])] + shift, y);
}

void THalvane4PDF::DrawColumnLines(int top, int bottom)
{
    // The lines reach half a line width beyond both rules, which closes the corners of the grid.
    const double half = FOptions.GridLineWidth / 2.0;
    const int first = FBands[size_t(FBand)];
    const int shift = Shift(first);
    for (int e = first; e <= FBands[size_t(FBand) + 1]; ++e)
        Doc()->DrawLine(FOptions.GridLineColor, FEdges[size_t(e)] + shift, top + half, FEdges[size_t(e)] + shift,
                        bottom - half);
}

int THalvane4PDF::BandOf(int col) const
{
    if (FBands.size() <= 2)
        return 0;
    // FBands holds the first column of each band and, last, the number of columns, which the
    // search leaves out. With {0, 3, 5} column 2 is in band 0 and column 3 in band 1.
    return int(std::upper_bound(FBands.begin(), FBands.end() - 1, col) - FBands.begin()) - 1;
}

// FEdges runs on across all bands as if the page were wide enough. This is the distance that
// brings a band's first edge back to the left margin: 0 for the first band, -450 for an edge at
// 500 and a margin of 50.
int THalvane4PDF::Shift(int col) const
{
    return FPrint.Left - FEdges[size_t(FBands[size_t(BandOf(col))])];
}

void THalvane4PDF::CellText(int col, int x, int y, const QString& text, TColor color, const TPDFFont& font)
{
    const int band = BandOf(col);
    if (band == 0) {
        Doc()->TextOut(x + Shift(col), y, text, color);
        return;
    }
    // The address of the font is recorded, so it must stay valid until EndRows. The callers pass
    // fonts that are members of FOptions.
    FDeferred[size_t(band)].push_back({TDeferred::dkText, double(x + Shift(col)), double(y), 0, 0, text, color, &font});
}

void THalvane4PDF::CellFill(int col, TColor color, double x, double y, double width, double height)
{
    const int band = BandOf(col);
    if (band == 0) {
        Doc()->FillRect(color, x + Shift(col), y, width, height);
        return;
    }
    FDeferred[size_t(band)].push_back({TDeferred::dkFill, x + Shift(col), y, width, height, QString(), color, nullptr});
}

// Draws the rule in the first band at once and records it for the others, so that rows lie at the
// same height on each band's page.
void THalvane4PDF::Rule(int y)
{
    HorizontalRule(y);
    for (size_t band = 1; band < FDeferred.size(); ++band)
        FDeferred[band].push_back({TDeferred::dkRule, 0, double(y), 0, 0, QString(), 0, nullptr});
}

// Ends the table on the current page and then writes a page for every further band from what was
// recorded. It leaves the last band's page open, and the caller goes on from there.
void THalvane4PDF::EndRows(int top, int bottom)
{
    DrawColumnLines(top, bottom);
    TPDFDocument* doc = Doc();
    for (size_t band = 1; band < FDeferred.size(); ++band) {
        // HorizontalRule and DrawColumnLines read the band from this member, so it has to be set
        // before they are called and goes back to 0 at the end.
        FBand = int(band);
        doc->NewPage();
        doc->SetFillColor(FOptions.DataFont.FontColor);
        doc->SetLineColor(FOptions.GridLineColor);
        for (const TDeferred& d : FDeferred[band]) {
            switch (d.Kind) {
            case TDeferred::dkText:
                doc->SelectFont(*d.Font);
                doc->TextOut(int(d.X), int(d.Y), d.Text, d.Color);
                break;
            case TDeferred::dkFill:
                doc->FillRect(d.Color, d.X, d.Y, d.Width, d.Height);
                break;
            case TDeferred::dkRule:
                HorizontalRule(int(d.Y));
                break;
            }
        }
        // The lists are emptied but the bands stay, ready for the rows of the next page.
        FDeferred[band].clear();
        DrawColumnLines(top, bottom);
    }
    FBand = 0;
}

void THalvane4PDF::BeginExport()
{
    THalvane4FormatText::BeginExport();
    FOptions.HeaderFont.MeasureWidths();
    FOptions.FooterFont.MeasureWidths();
    FOptions.CaptionFont.MeasureWidths();
    FOptions.DataFont.MeasureWidths();
    // FitColumnsToPage multiplies this factor, so a new run has to start from 1.
    FSpacingScale = 1;
    MeasureSpacing();
    FPrint = FOptions.PageOptions.GetPrintBox();
    FY = FTableTop = FPrint.Top;
    // There is one edge more than there are columns: column i lies between edge i and edge i + 1.
    FEdges.assign(1, FPrint.Left);
    for (int i = 0; i < Columns().Count(); ++i)
        FEdges.push_back(FEdges.back() + Avg(FOptions.DataFont, Columns().Items(i).Width + FOptions.ColSpacing));
    FBand = 0;
    FitColumnsToPage();
    TPDFDocument* doc = Doc();
    doc->SetMediaBox(FOptions.PageOptions.GetPageBox());
    doc->SetTrimBox(FPrint);
    doc->BeginDoc();
    doc->NewPage();
    doc->SetLineWidth(FOptions.GridLineWidth);
    // Follows NewPage, which sets the noted colours back to black.
    doc->SetLineColor(FOptions.GridLineColor);
    WriteHeaderLines();
    // BeginDoc has emptied the list, so the fonts are registered after it. Header text may come
    // earlier, as the font objects are written only by EndDoc.
    doc->AddFont(&FOptions.DataFont);
    doc->AddFont(&FOptions.CaptionFont);
    doc->AddFont(&FOptions.HeaderFont);
    doc->AddFont(&FOptions.FooterFont);
}

void THalvane4PDF::WriteHeaderLines()
{
    TPDFDocument* doc = Doc();
    const TPDFFont& font = FOptions.HeaderFont;
    doc->SelectFont(font);
    if (!Header().isEmpty()) {
        for (const QString& line : Header()) {
            // A text is placed on its baseline, so the step down comes before the test and the
            // output.
            FY -= LineStep(font);
            if (FY < FPrint.Bottom) {
                doc->NewPage();
                doc->SetFillColor(font.FontColor);
                doc->SetLineColor(FOptions.GridLineColor);
                FY = FPrint.Top - LineStep(font);
            }
            doc->TextOut(FPrint.Left, FY, EscapeText(line), font.FontColor);
        }
        FY -= HalfGap(font);
    }
    // The vertical lines start here. Without header lines this is the top of the print area.
    FTableTop = FY;
}

void THalvane4PDF::WriteCaptionRow()
{
    TPDFDocument* doc = Doc();
    const TPDFFont& font = FOptions.CaptionFont;
    doc->SelectFont(font);
    QStringList captions;
    for (int i = 0; i < Columns().Count(); ++i) {
        captions << GetColCaption(i);
        const int need = Avg(font, captions.last().size() + 2 * FOptions.ColSpacing);
        // A column too narrow for its caption is widened by moving its right edge and all later
        // ones. From 100 to 150 with a need of 70, they move by 20.
        const int shortfall = FEdges[size_t(i)] + need - FEdges[size_t(i) + 1];
        if (shortfall > 0)
            for (size_t e = size_t(i) + 1; e < FEdges.size(); ++e)
                FEdges[e] += shortfall;
    }
    // The widening may have made the table too wide again, so the columns are fitted a second
    // time, before anything of the table is drawn.
    FitColumnsToPage();
    Rule(FY);
    FY -= LineStep(font);
    int bottom = FY;
    const int spacing = Avg(font, FOptions.ColSpacing * FSpacingScale);
    for (int i = 0; i < captions.size(); ++i) {
        // A caption wider than its narrowed column breaks into lines.
        const int usable = FEdges[size_t(i) + 1] - FEdges[size_t(i)] - spacing;
        const int width = Width(font, captions[i]);
        // Rounds up: a caption of 130 points in 60 usable points takes (130 + 59) / 60 = 3 lines.
        // Without room or without line breaking it stays on one.
        const int lines = usable > 0 && FAutoBreakString ? std::max(1, (width + usable - 1) / usable) : 1;
        const QStringList pieces = SplitEscapedText(captions[i], lines);
        int y = FY;
        for (int k = 0; k < pieces.size(); ++k) {
            if (k > 0)
                y -= LineStep(font);
            CellText(i, FEdges[size_t(i)] + Avg(font, FOptions.ColSpacing * FSpacingScale / 2), y, pieces[k],
                     font.FontColor, font);
        }
        // The caption with the most lines decides where the row ends.
        bottom = std::min(bottom, y);
    }
    FY = bottom;
    FY -= HalfGap(font);
    Rule(FY);
}

void THalvane4PDF::FitColumnsToPage()
{
    const int count = int(FEdges.size()) - 1;
    // One band with all columns is the starting point, and it stays when the table fits.
    FBands = {0, std::max(count, 0)};
    FDeferred.assign(1, {});
    if (count < 1)
        return;
    const int available = FPrint.Right - FPrint.Left;
    const int total = FEdges.back() - FEdges.front();
    if (available <= 0 || total <= available)
        return;
    // A column is its text and its spacing. Narrowing first takes the spacing down to a
    // third, then the texts in proportion, none below a few characters or its caption; the
    // columns that still do not fit go into further bands.
    const int spacing = FDataSpacing;
    // Never above the present spacing, which the clamp further down needs as its upper bound.
    const int leastSpacing = std::min(spacing, Avg(FOptions.DataFont, FOptions.ColSpacing / 3));
    const int readable = Avg(FOptions.DataFont, kReadableChars);
    // A caption of a few words stays whole on its line.
    const int captionCap = Avg(FOptions.CaptionFont, kWholeCaptionChars);
    std::vector<int> texts, least;
    for (int i = 0; i < count; ++i) {
        texts.push_back(std::max(0, FEdges[size_t(i) + 1] - FEdges[size_t(i)] - spacing));
        const int caption =
            AllowCaptions() ? std::min(captionCap, Width(FOptions.CaptionFont, EscapeText(Columns().Items(i).Caption)) +
                                                       Avg(FOptions.CaptionFont, 1))
                            : 0;
        // Limited by the column's present text width, so a column that is narrow already is not
        // made wider.
        least.push_back(std::min(texts.back(), std::max(readable, caption)));
    }
    FBands.assign(1, 0);
    for (int i = 0, sum = 0; i < count; ++i) {
        // A band ends where even the least widths no longer fit. With 300 points and 120 per
        // column, two columns share a band and the third opens the next. The first test gives each
        // band at least one column, even one wider than the page.
        if (i > FBands.back() && sum + least[size_t(i)] + leastSpacing > available) {
            FBands.push_back(i);
            sum = 0;
        }
        sum += least[size_t(i)] + leastSpacing;
    }
    FBands.push_back(count);
    FDeferred.assign(FBands.size() - 1, {});
    std::vector<int> widths(static_cast<size_t>(count));
    double spacingScale = 1;
    for (size_t b = 0; b + 1 < FBands.size(); ++b) {
        const int first = FBands[b], end = FBands[b + 1], n = end - first;
        int textSum = 0;
        for (int i = first; i < end; ++i)
            textSum += texts[size_t(i)];
        int bandSpacing = spacing;
        if (textSum + n * spacing > available) {
            // What the texts leave over is shared among the columns. Four columns with 260 points
            // of text on 300 get a spacing of 10 each instead of, say, 15. If the texts alone are
            // too wide, the lower bound applies.
            bandSpacing = std::clamp((available - textSum) / n, leastSpacing, spacing);
            if (spacing > 0)
                spacingScale = std::min(spacingScale, double(bandSpacing) / spacing);
        }
        const int room = available - n * bandSpacing;
        std::vector<bool> held(size_t(n), false);
        double share = 1;
        // A text that would fall below its least width keeps it; the others share the rest.
        for (bool changed = textSum > room; changed;) {
            changed = false;
            int fixed = 0, free = 0;
            for (int i = first; i < end; ++i) {
                if (held[size_t(i - first)])
                    fixed += least[size_t(i)];
                else
                    free += texts[size_t(i)];
            }
            // Example with 100 points of room, texts of 120 and 30 and a least width of 25: the
            // share is 0.67, which leaves the second text 20, so it is held at 25. The next pass
            // gives the first 75 / 120 = 0.625, hence 75. Each further pass holds at least one
            // more column, so the loop ends.
            share = free > 0 ? std::max(0.0, double(room - fixed) / double(free)) : 1;
            for (int i = first; i < end; ++i)
                if (!held[size_t(i - first)] && texts[size_t(i)] * share < least[size_t(i)]) {
                    held[size_t(i - first)] = true;
                    changed = true;
                }
        }
        for (int i = first; i < end; ++i) {
            const int text = held[size_t(i - first)] ? least[size_t(i)]
                                                     : std::max(least[size_t(i)], int(std::floor(texts[size_t(i)] * share)));
            // Rounding down above keeps the sum of the shared widths within the room.
            widths[size_t(i)] = text + bandSpacing;
        }
    }
    // Multiplied and not set, because the fitting runs in BeginExport and may run again for the
    // captions, starting from spacing already narrowed.
    FSpacingScale *= spacingScale;
    MeasureSpacing();
    for (int i = 0; i < count; ++i)
        FEdges[size_t(i) + 1] = FEdges[size_t(i)] + widths[size_t(i)];
}

int THalvane4PDF::CellLineCount(int col, int width) const
{
    const int usable = FEdges[size_t(col) + 1] - FEdges[size_t(col)] - FDataSpacing;
    // A column no wider than its spacing has no room to break into.
    if (usable <= 0)
        return 1;
    return std::max(1, (width + usable - 1) / usable);
}

// Fetches and measures the cells of the row and keeps both results, which WriteDataRow then uses.
// The return value is the line count of the tallest cell, or 1 when line breaking is off.
int THalvane4PDF::RowLineCount()
{
    int lines = 1;
    FRowTexts.clear();
    FRowWidths.clear();
    for (int i = 0; i < ExportRow().Count(); ++i) {
        FRowTexts.push_back(GetCellText(*ExportRow().Items(i)));
        FRowWidths.push_back(Width(FOptions.DataFont, FRowTexts.back()));
        if (FAutoBreakString)
            lines = std::max(lines, CellLineCount(i, FRowWidths.back()));
    }
    return lines;
}

int THalvane4PDF::CellTextX(int col, const QString& piece, THalvaneColAlign align, int width) const
{
    const int left = FEdges[size_t(col)] + FDataHalfSpacing;
    // With a column from 100 to 200, a spacing of 10 and a text of 45, left-aligned text starts at
    // 105, centred at 125 and right-aligned at 145.
    const int right = FEdges[size_t(col) + 1];
    // A negative width means that the text has not been measured. Left-aligned text does not need
    // the width, so measuring is skipped there.
    if (align != ecaLeft && width < 0)
        width = Width(FOptions.DataFont, piece);
    switch (align) {
    case ecaCenter: {
        const double room = right - FEdges[size_t(col)] - width - FDataCenterSpacing;
        return left + int(std::ceil(room / 2));
    }
    case ecaRight:
        return right - FDataSpacing - width;
    case ecaLeft:
        break;
    }
    return left;
}

void THalvane4PDF::StartNewPage()
{
    TPDFDocument* doc = Doc();
    // Has to come first, as it draws the lines with the old heights and may add pages for further
    // bands. The captions are not repeated on the new page; it starts with a rule.
    EndRows(FTableTop, FY);
    FY = FTableTop = FPrint.Top;
    doc->NewPage();
    doc->SetFillColor(FOptions.DataFont.FontColor);
    doc->SetLineColor(FOptions.GridLineColor);
    Rule(FY);
}

void THalvane4PDF::WriteDataRow()
{
    TPDFDocument* doc = Doc();
    const TPDFFont& font = FOptions.DataFont;
    doc->SelectFont(font);
    const int rowLines = RowLineCount();
    const int height = RowHeight(font);
    // The second test counts a full row height for every line, which is more than the lines take,
    // so a broken row moves to the next page somewhat early but does not run past the margin.
    if (FY - height < FPrint.Bottom || (FAutoBreakString && FY - height * rowLines < FPrint.Bottom))
        StartNewPage();
    const int step = LineStep(font);
    FY -= step;
    int rowBottom = FY;
    const int s = font.Size();
    // Cells beyond the last column edge are left out.
    for (int i = 0; i < int(FRowTexts.size()) && i + 1 < int(FEdges.size()); ++i) {
        const QString& text = FRowTexts[size_t(i)];
        TColor color = font.FontColor;
        QFont scratch = font.UserFont();
        THalvaneColAlign align = Columns().Items(i).Align;
        TColor background = kWhite;
        // Alignment and background are settled here, before the fill and the text that depend on
        // them.
        DoGetCellParams(RecordCounter(), i, text, align, &scratch, background);
        if (OnGetCellFontColor)
            OnGetCellFontColor(this, RecordCounter(), i, text, color);
        const int lines = FAutoBreakString ? CellLineCount(i, FRowWidths[size_t(i)]) : 1;
        // White stands for no background and draws nothing. The fill comes before the cell's text,
        // since what is painted later covers what is there.
        if (background != kWhite) {
            // The cell's own lines, downwards from the row's first line.
            const double more = double(step) * (rowLines - 1);
            // At size 10 and a row spacing of 2, a single line is filled from 10 below the
            // baseline to 20 above it, less half a line width to spare the upper rule.
            CellFill(i, background, FEdges[size_t(i)], FY - s * FOptions.RowSpacing / 2 - more,
                          FEdges[size_t(i) + 1] - FEdges[size_t(i)],
                          s * (FOptions.RowSpacing + 1) - FOptions.GridLineWidth / 2.0 + more);
        }
        int cellY = FY;
        if (lines <= 1) {
            CellText(i, CellTextX(i, text, align, FRowWidths[size_t(i)]), cellY, text, color, font);
        } else {
            const QStringList pieces = SplitEscapedText(text, lines);
            for (int k = 0; k < pieces.size(); ++k) {
                CellText(i, CellTextX(i, pieces[k], align), cellY, pieces[k], color, font);
                // No step after the last piece, so cellY ends on the baseline of the cell's last
                // line.
                if (k + 1 < pieces.size())
                    cellY -= step;
            }
        }
        // The lowest baseline of all cells places the rule under the row.
        rowBottom = std::min(rowBottom, cellY);
    }
    FY = std::min(FY, rowBottom);
    FY -= HalfGap(font);
    Rule(FY);
}

// Continues below the table on the page that is open. With several bands that is the page of the
// last band.
void THalvane4PDF::WriteFooterLines()
{
    TPDFDocument* doc = Doc();
    const TPDFFont& font = FOptions.FooterFont;
    doc->SelectFont(font);
    for (const QString& line : Footer()) {
        FY -= LineStep(font);
        if (FY < FPrint.Bottom) {
            doc->NewPage();
            FY = FPrint.Top - LineStep(font);
        }
        doc->TextOut(FPrint.Left, FY, EscapeText(line), font.FontColor);
    }
}

void THalvane4PDF::EndExport()
{
    // Without a writer or a page the run never got as far as a document, and only the inherited
    // ending is left to do.
    if (GetWriter() && Doc()->PageCount() > 0) {
        // With a single band and nothing placed below the top of the page there is no table to
        // close. Further bands still need their pages.
        if (FY != FPrint.Top || FDeferred.size() > 1)
            EndRows(FTableTop, FY);
        WriteFooterLines();
        Doc()->EndDoc();
    }
    THalvane4FormatText::EndExport();
}

// Splits by number of characters, not by words or measured width. The text is unescaped first and
// each piece escaped again, so a cut cannot separate a backslash from its character.
QStringList SplitEscapedText(const QString& text, int count)
{
    const QString plain = unescape(text);
    QStringList pieces;
    if (count <= 1 || plain.isEmpty()) {
        pieces << text;
        return pieces;
    }
    // Pieces of the rounded-up share: the last one is the shortest, never wider than its cell.
    const qsizetype length = (plain.size() + count - 1) / count;
    qsizetype at = 0;
    for (int k = 0; k < count && at < plain.size(); ++k) {
        qsizetype end = k + 1 == count ? plain.size() : std::min(plain.size(), at + std::max<qsizetype>(1, length));
        // A character outside the basic plane takes two units. If the cut would fall between them,
        // the second is drawn into this piece.
        if (end < plain.size() && end > 0 && plain[end - 1].isHighSurrogate())
            ++end;
        pieces << escape(plain.mid(at, end - at));
        at = end;
    }
    return pieces;
}

// Adds width and alignment to the inherited settings, the two column properties that the layout
// here reads.
THalvaneColumnSettings THalvane4PDF::ColumnSettings() const
{
    THalvaneColumnSettings s = THalvane4FormatText::ColumnSettings();
    AddWidthSettings(s);
    AddAlignSettings(s);
    return s;
}

} // namespace harlock
