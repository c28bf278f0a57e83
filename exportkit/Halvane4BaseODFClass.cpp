/*
 * Builds an OpenDocument spreadsheet or text package from XML parts written to a temporary folder,
 * and holds the paragraph and cell styles, data formats and sample drawing that go with it.
 * BeginTablePart clears earlier state, writes the mimetype, metadata and manifest, and leaves
 * table.xml open for the rows. EndTablePart closes it, writes the frames, font faces and styles
 * around it, and calls Finish, which joins the fragments into content.xml and styles.xml, deletes
 * them and compresses the folder. Part writing shares one current stream and one writer on top of
 * it, so a part is opened, written, flushed and closed before the next begins. Style classes
 * extend their base's defaults and INI keys within the same section.
 */
#include "exportkit/Halvane4BaseODFClass.h"

#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4IniFile.h"
#include "exportkit/Halvane4Messages.h"
#include "exportkit/Halvane4Office.h"
#include "foundation/util/ZipFile.h"
#include "platform/Clock.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QPainter>
#include <QRect>

#include <algorithm>
#include <charconv>
#include <utility>

namespace harlock {

using halvanezip::TQXMLWriter;

namespace {

constexpr char kOfficeNs[] = "urn:oasis:names:tc:opendocument:xmlns:office:1.0";
constexpr char kMetaNs[] = "urn:oasis:names:tc:opendocument:xmlns:meta:1.0";
constexpr char kXLinkNs[] = "http://www.w3.org/1999/xlink";
constexpr char kOooNs[] = "http://openoffice.org/2004/office";
constexpr char kManifestNs[] = "urn:oasis:names:tc:opendocument:xmlns:manifest:1.0";
constexpr char kSpreadsheetType[] = "application/vnd.oasis.opendocument.spreadsheet";
constexpr char kTextType[] = "application/vnd.oasis.opendocument.text";
constexpr char kMimetype[] = "mimetype";
// Colours keep red in the low byte, see qColor; white reads the same in either byte order.
constexpr TColor kWhite = 0xFFFFFF;
constexpr int kSampleMargin = 5;
constexpr int kDefaultFontSize = 10;
constexpr int kUserDefinedCount = 4;
// Upper bound for a font size read from a template; the lower bound is 1.
constexpr int kMaxFontSize = 1638;

// Matched by position with namespaceValues, 24 entries in each. An entry added or moved here needs
// the same change there, or every later prefix is bound to the wrong address. The last entry is
// the version attribute, not a namespace.
const QStringList& namespaceNames()
{
    static const QStringList names{
        "xmlns:office", "xmlns:style", "xmlns:text",  "xmlns:table",  "xmlns:draw", "xmlns:fo",
        "xmlns:xlink",  "xmlns:dc",    "xmlns:meta",  "xmlns:number", "xmlns:svg",  "xmlns:chart",
        "xmlns:dr3d",   "xmlns:math",  "xmlns:form",  "xmlns:script", "xmlns:ooo",  "xmlns:ooow",
        "xmlns:oooc",   "xmlns:dom",   "xmlns:xforms", "xmlns:xsd",   "xmlns:xsi",  "office:version"};
    return names;
}

// The value at index i belongs to the name at index i in namespaceNames; "1.0" at the end is the
// value of office:version.
const QStringList& namespaceValues()
{
    static const QStringList values{kOfficeNs,
                                    "urn:oasis:names:tc:opendocument:xmlns:style:1.0",
                                    "urn:oasis:names:tc:opendocument:xmlns:text:1.0",
                                    "urn:oasis:names:tc:opendocument:xmlns:table:1.0",
                                    "urn:oasis:names:tc:opendocument:xmlns:drawing:1.0",
                                    "urn:oasis:names:tc:opendocument:xmlns:xsl-fo-compatible:1.0",
                                    kXLinkNs,
                                    msxml::kDublinCore,
                                    kMetaNs,
                                    "urn:oasis:names:tc:opendocument:xmlns:datastyle:1.0",
                                    "urn:oasis:names:tc:opendocument:xmlns:svg-compatible:1.0",
                                    "urn:oasis:names:tc:opendocument:xmlns:chart:1.0",
                                    "urn:oasis:names:tc:opendocument:xmlns:dr3d:1.0",
                                    "http://www.w3.org/1998/Math/MathML",
                                    "urn:oasis:names:tc:opendocument:xmlns:form:1.0",
                                    "urn:oasis:names:tc:opendocument:xmlns:script:1.0",
                                    kOooNs,
                                    "http://openoffice.org/2004/writer",
                                    "http://openoffice.org/2004/calc",
                                    "http://www.w3.org/2001/xml-events",
                                    "http://www.w3.org/2002/xforms",
                                    "http://www.w3.org/2001/XMLSchema",
                                    msxml::kSchemaInstance,
                                    "1.0"};
    return values;
}

// Takes red from the low byte and blue from the third: 0x0000FF gives red 255, green 0, blue 0,
// and 0xFF0000 gives pure blue.
QColor qColor(TColor c)
{
    const auto v = uint32_t(c);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// The IsDefault methods rest on this comparison, so a font attribute that is to reach the output
// has to be compared here as well; otherwise a changed font still counts as the default.
bool sameFont(const TMSFont& a, const TMSFont& b)
{
    return a.Name == b.Name && a.Size == b.Size && a.Bold == b.Bold && a.Italic == b.Italic &&
           a.Underline == b.Underline && a.StrikeOut == b.StrikeOut && a.Color == b.Color;
}

// A value out of range becomes the fallback, not the nearest end: with last = 2, both -1 and 3
// give fallback. The enumerators have to run from 0 to last without gaps, since any number between
// is cast as it is.
template <typename E>
E clampedEnum(int value, E last, E fallback)
{
    return value >= 0 && value <= int(last) ? E(value) : fallback;
}

// Shared by the spreadsheet and text samples; text is null when the style has no highlight. The
// painter's state is saved and restored, so the caller's clip, font, pen and origin survive.
void paintSample(QPainter& painter, const QRect& box, const TODSParagraphStyle& style, int vertical,
                 const TODTParagraphStyle* text)
{
    const int w = box.width(), h = box.height();
    painter.save();
    // With the origin at the corner of the box, the clip, the fill and the result of
    // ODFSamplePosition all use coordinates from 0 to w and 0 to h.
    painter.translate(box.topLeft());
    painter.setClipRect(QRect(0, 0, w, h));
    painter.fillRect(QRect(0, 0, w, h), qColor(style.AllowBackground ? style.BackgroundColor : kWhite));
    const QFont font = style.Font.ToQFont();
    painter.setFont(font);
    const QFontMetrics fm(font);
    const QString sample = QStringLiteral("Aa Zz");
    const QPoint at = ODFSamplePosition(font, style.Alignment, vertical, w, h);
    // The highlight covers the text area alone, cut to the size of the box. It has to be painted
    // after the background and before the text, or it would be hidden or hide the sample.
    if (text && text->AllowHighlight && text->HighlightColor != text->BackgroundColor)
        painter.fillRect(QRect(at.x(), at.y(), std::min(w, fm.horizontalAdvance(sample)), std::min(h, fm.height())),
                         qColor(text->HighlightColor));
    painter.setPen(qColor(style.Font.Color));
    // drawText expects the baseline while at.y() is the top edge of the text, so the ascent is
    // added.
    painter.drawText(at.x(), at.y() + fm.ascent(), sample);
    painter.restore();
}

} // namespace

// Built on the first call and kept for the whole run, so the reference stays valid. SetDefault,
// IsDefault and LoadFromIni all start from this one font.
const TMSFont& DefaultODFFont()
{
    static const TMSFont font = [] {
        TMSFont f;
        f.Name = QStringLiteral("Arial");
        f.Size = kDefaultFontSize;
        return f;
    }();
    return font;
}

// Strips are numbered from 1: kODFFirstStrip gives StripStyle1 and kODFFirstStrip + 2 gives
// StripStyle3. A style and the cells that refer to it need the same k, as the name is their only
// link.
QString ODFParagraphStyleName(int k)
{
    switch (k) {
    case kODFHeaderStyle:
        return QStringLiteral("Header");
    case kODFFooterStyle:
        return QStringLiteral("Footer");
    case kODFCaptionStyle:
        return QStringLiteral("CaptionRow");
    case kODFDataStyle:
        return QStringLiteral("DataStyle");
    default:
        return QStringLiteral("StripStyle%1").arg(k - kODFFirstStrip + 1);
    }
}

// Appends to both lists in step, so that a name and its value share an index; whatever the caller
// has put there stays. Italic, bold, underline and strikeout add entries only when set, so their
// absence leaves the inherited value in force.
void AddODFFontProperties(const TMSFont& font, QStringList& names, QStringList& values)
{
    // A copy, because EscapeODFText rewrites its argument and the font itself must keep the plain
    // name.
    QString face = font.Name;
    names << "style:font-name" << "fo:font-size" << "fo:color";
    values << TBaseODFFile::EscapeODFText(face) << QString::number(font.Size) + QStringLiteral("pt")
           << ColorToODF(font.Color);
    if (font.Italic) {
        names << "fo:font-style";
        values << "italic";
    }
    if (font.Bold) {
        names << "fo:font-weight";
        values << "bold";
    }
    if (font.Underline) {
        names << "style:text-underline-style" << "style:text-underline-width" << "style:text-underline-color";
        values << "solid" << "auto" << "font-color";
    }
    if (font.StrikeOut) {
        names << "style:text-line-through-style";
        values << "solid";
    }
}

QString ColorToODF(TColor color)
{
    return QLatin1Char('#') + ColorToHexRGB(color);
}

// Turns a width in units into centimetres and cuts the text to five characters, without rounding.
// With factor 1, width 1 is 0.0352 and gives "0.035cm"; width 3 is 0.1056 and gives "0.105cm".
QString ODFBorderWidth(int width, double factor)
{
    if (width == 0)
        return QStringLiteral("0cm");
    constexpr double kCmPerUnit = 0.0352;
    constexpr int kDigits = 15;
    // Counts characters, the decimal point and the leading zero included, so a value below 1 keeps
    // three decimals.
    constexpr int kKept = 5;
    char buffer[64];
    // to_chars ignores the locale, so the decimal separator is a point as the attribute needs.
    // Fifteen digits hide binary noise such as 0.10560000000000001.
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, width * kCmPerUnit * factor,
                                 std::chars_format::general, kDigits);
    return QString::fromLatin1(buffer, r.ptr - buffer).left(kKept) + QStringLiteral("cm");
}

// ---------------------------------------------------------------- data styles

namespace {

// Empty text yields no element at all, so callers can pass a prefix, suffix or pending literal
// without testing it first.
QString numberText(const QString& text)
{
    QString copy = text;
    return text.isEmpty() ? QString()
                          : QStringLiteral("<number:text>%1</number:text>").arg(TBaseODFFile::EscapeODFText(copy));
}

// Splits a number format into a literal prefix, one digit pattern and a literal suffix, and builds
// the number element from the pattern. An empty result means the format cannot be expressed.
// "#,##0.00" gives 2 decimal places, 1 minimum integer digit and grouping.
QString numberStyleBody(const QString& format)
{
    if (format.isEmpty())
        return QString();
    // Literal text, the digit pattern, literal text.
    QString prefix, pattern, suffix;
    // 0 while in the prefix, 1 in the digit pattern, 2 in the suffix; it never goes back.
    int part = 0;
    for (qsizetype i = 0; i < format.size(); ++i) {
        const QChar c = format[i];
        // Quoted text is copied without its quotes and without being read as pattern, so a quoted
        // "0" or "e" is a plain literal. A quote that is not closed makes the whole format
        // unusable.
        if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(c, i + 1);
            if (end < 0)
                return QString();
            (part == 0 ? prefix : suffix) += format.mid(i + 1, end - i - 1);
            // A literal right after the digits ends the pattern, even an empty pair of quotes.
            if (part == 1)
                part = 2;
            i = end;
            continue;
        }
        // Sections and exponents have no plain form.
        if (c == QLatin1Char(';') || c == QLatin1Char('E') || c == QLatin1Char('e'))
            return QString();
        const bool digit = c == QLatin1Char('0') || c == QLatin1Char('#') || c == QLatin1Char(',') ||
                           c == QLatin1Char('.');
        if (digit && part < 2) {
            part = 1;
            pattern += c;
        } else if (digit) {
            // Digits after the pattern has ended would need a second number element: "0-00" is
            // refused at its second group.
            return QString();
        } else {
            if (part == 1)
                part = 2;
            (part == 0 ? prefix : suffix) += c;
        }
    }
    // A format of literals alone has no number to show, and a second decimal point leaves the
    // split below without meaning.
    if (pattern.isEmpty() || pattern.count(QLatin1Char('.')) > 1)
        return QString();
    // Without a point the second section is empty, so "0" gives 0 decimal places.
    const QString integer = pattern.section(QLatin1Char('.'), 0, 0);
    const QString decimals = pattern.section(QLatin1Char('.'), 1);
    // Optional decimals have no ODF 1.0 form.
    if (decimals.contains(QLatin1Char('#')) || decimals.contains(QLatin1Char(',')))
        return QString();
    // Each 0 left of the point is a digit that is shown even when it is zero, while # adds
    // nothing: "000" gives 3 and "###" gives 0.
    QString number = QStringLiteral("<number:number number:decimal-places=\"%1\" number:min-integer-digits=\"%2\"")
                         .arg(decimals.size())
                         .arg(integer.count(QLatin1Char('0')));
    if (integer.contains(QLatin1Char(',')))
        number += QStringLiteral(" number:grouping=\"true\"");
    number += QStringLiteral("/>");
    return numberText(prefix) + number + numberText(suffix);
}

// Walks the format in runs of one letter, ignoring case, and turns each run into an element whose
// form depends on the run's length. An empty result means that some part has no counterpart. The
// flags tell the caller which kinds of element occurred; they may already be set when the result
// is empty, so the result is to be tested first. "dd.mm.yyyy" gives a long day, a point, a long
// month, a point and a long year.
QString dateStyleBody(const QString& format, QChar dateSeparator, QChar timeSeparator, bool& hasDate, bool& hasTime)
{
    hasDate = hasTime = false;
    QString out, text;
    bool afterHour = false;
    // Literal text is gathered until the next element needs it written. Every element goes through
    // this first, which keeps literals and elements in the order of the format.
    auto flush = [&] {
        out += numberText(text);
        text.clear();
    };
    auto element = [&](const char* name, bool longForm, const QString& extra = QString()) {
        flush();
        out += QStringLiteral("<number:%1%2%3/>")
                   .arg(QLatin1String(name), longForm ? QStringLiteral(" number:style=\"long\"") : QString(), extra);
    };
    // Used for comparing only; literals are taken from format and keep their case.
    const QString lower = format.toLower();
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = lower[i];
        qsizetype run = 1;
        while (i + run < format.size() && lower[i + run] == c)
            ++run;
        // Tested before the letters, so that quoted characters are not read as date codes. The
        // index moves past the closing quote, and an unclosed one refuses the format.
        if (format[i] == QLatin1Char('"') || format[i] == QLatin1Char('\'')) {
            const qsizetype end = format.indexOf(format[i], i + 1);
            if (end < 0)
                return QString();
            text += format.mid(i + 1, end - i - 1);
            i = end + 1;
            continue;
        }
        // Has to come before the switch, where a lone a refuses the format. The step is the length
        // of the marker found, 5 or 3, and afterHour is left as it was.
        if (lower.mid(i, 5) == QLatin1String("am/pm") || lower.mid(i, 3) == QLatin1String("a/p")) {
            element("am-pm", false);
            i += lower.mid(i, 5) == QLatin1String("am/pm") ? 5 : 3;
            continue;
        }
        if (lower.mid(i, 4) == QLatin1String("ampm")) {
            element("am-pm", false);
            i += 4;
            continue;
        }
        switch (c.unicode()) {
        case u'd':
            if (run > 4)
                return QString();
            // One or two letters mean the day of the month, three or four the name of the weekday;
            // the longer of each pair selects the long form.
            if (run > 2)
                element("day-of-week", run == 4);
            else
                element("day", run == 2);
            hasDate = true;
            break;
        case u'm':
            // The letter m stands for minutes or months. After an hour, one or two of them are
            // minutes; three or four are the name of a month wherever they stand.
            if (afterHour && run <= 2) {
                element("minutes", run == 2);
                hasTime = true;
            } else if (run > 4) {
                return QString();
            } else {
                // m is a short number, mm a long one, mmm a short name and mmmm the full name.
                element("month", run == 2 || run == 4, run > 2 ? QStringLiteral(" number:textual=\"true\"") : QString());
                hasDate = true;
            }
            break;
        case u'y':
            element("year", run > 2);
            hasDate = true;
            break;
        case u'h':
            element("hours", run >= 2);
            hasTime = true;
            break;
        case u'n':
            element("minutes", run >= 2);
            hasTime = true;
            break;
        case u's':
            element("seconds", run >= 2);
            hasTime = true;
            break;
        case u'c':
        case u't':
        case u'z':
        case u'a':
            // Whole-format letters and milliseconds have no plain ODF form.
            return QString();
        case u'/':
            // The slash and the colon are placeholders for the separators passed in; one is
            // written for each character in the run.
            text += QString(run, dateSeparator);
            break;
        case u':':
            text += QString(run, timeSeparator);
            break;
        default:
            text += format.mid(i, run);
        }
        // An hour's effect lasts over separators and ends at the next letter that is not h. In
        // "hh:mm dd.mm" the first mm is minutes and, having cleared the flag, leaves the second to
        // be the month.
        if (c == QLatin1Char('h'))
            afterHour = true;
        else if (c != QLatin1Char(':') && c != QLatin1Char(' ') && c.isLetter())
            afterHour = false;
        i += run;
    }
    // Writes the literal after the last element, which no later element would flush.
    flush();
    return out;
}

} // namespace

// Wraps the translated format in a named data style, or gives an empty string when the type has no
// data style or the format cannot be translated. The caller has to check for that before referring
// to the name.
QString ODFDataStyle(const QString& name, THalvaneColType colType, const QString& format, QChar dateSeparator,
                     QChar timeSeparator)
{
    QString escaped = name;
    TBaseODFFile::EscapeODFText(escaped);
    switch (colType) {
    case ectInteger:
    case ectBigint:
    case ectFloat:
    case ectCurrency:
    case ectNumeric: {
        const QString body = numberStyleBody(format);
        // Both places are filled by a single arg call, so a percent sign followed by a digit in
        // the body is not taken for another place.
        return body.isEmpty() ? QString()
                              : QStringLiteral("<number:number-style style:name=\"%1\">%2</number:number-style>")
                                    .arg(escaped, body);
    }
    case ectDate:
    case ectTime:
    case ectDateTime: {
        bool hasDate = false, hasTime = false;
        const QString body = dateStyleBody(format, dateSeparator, timeSeparator, hasDate, hasTime);
        // A format of literals alone yields a body without any date or time element, and it is
        // refused as well.
        if (body.isEmpty() || (!hasDate && !hasTime))
            return QString();
        // One date element is enough to make it a date style, which can hold time elements too; a
        // time style is used when there are none.
        const char* element = hasDate ? "number:date-style" : "number:time-style";
        return QStringLiteral("<%1 style:name=\"%2\">%3</%1>").arg(QLatin1String(element), escaped, body);
    }
    default:
        return QString();
    }
}

// ---------------------------------------------------------------- styles

bool TODSParagraphStyle::IsDefault() const
{
    // Tests the same values that SetDefault stores. A new field has to be added to both, and to
    // the INI methods, to be treated as part of the style.
    return sameFont(Font, DefaultODFFont()) && BackgroundColor == kWhite && AllowBackground &&
           Alignment == TODFEnums::taODFLeft;
}

void TODSParagraphStyle::SetDefault()
{
    Font = DefaultODFFont();
    BackgroundColor = kWhite;
    AllowBackground = true;
    Alignment = TODFEnums::taODFLeft;
}

// Keys are shared with LoadFromIni and have to be spelled alike in both. Derived styles call this
// first and add their own keys to the same section, so no key may be used twice along the chain.
void TODSParagraphStyle::SaveToIni(TQIniFile& ini, const QString& section) const
{
    ini.WriteWideString(section, QStringLiteral("FontName"), Font.Name);
    ini.WriteInt(section, QStringLiteral("FontSize"), Font.Size);
    ini.WriteInt(section, QStringLiteral("FontColor"), Font.Color);
    ini.WriteBool(section, QStringLiteral("FontBold"), Font.Bold);
    ini.WriteBool(section, QStringLiteral("FontItalic"), Font.Italic);
    ini.WriteBool(section, QStringLiteral("FontStrikeOut"), Font.StrikeOut);
    ini.WriteBool(section, QStringLiteral("FontUnderline"), Font.Underline);
    ini.WriteBool(section, QStringLiteral("AllowBackground"), AllowBackground);
    ini.WriteInt(section, QStringLiteral("BackgroundColor"), BackgroundColor);
    ini.WriteInt(section, QStringLiteral("HorAlignment"), int(Alignment));
}

// A missing key leaves the value SetDefault would give, so a template without the section loads as
// the default style.
void TODSParagraphStyle::LoadFromIni(TQIniFile& ini, const QString& section)
{
    const TMSFont& d = DefaultODFFont();
    Font.Name = ini.ReadWideString(section, QStringLiteral("FontName"), d.Name);
    // Keeps the size usable for fonts: 0 or a negative number becomes 1, and 5000 becomes 1638.
    Font.Size = std::clamp(ini.ReadInt(section, QStringLiteral("FontSize"), d.Size), 1, kMaxFontSize);
    Font.Color = ini.ReadInt(section, QStringLiteral("FontColor"), d.Color);
    Font.Bold = ini.ReadBool(section, QStringLiteral("FontBold"), false);
    Font.Italic = ini.ReadBool(section, QStringLiteral("FontItalic"), false);
    Font.StrikeOut = ini.ReadBool(section, QStringLiteral("FontStrikeOut"), false);
    Font.Underline = ini.ReadBool(section, QStringLiteral("FontUnderline"), false);
    AllowBackground = ini.ReadBool(section, QStringLiteral("AllowBackground"), true);
    BackgroundColor = ini.ReadInt(section, QStringLiteral("BackgroundColor"), kWhite);
    // An unknown number falls back to left alignment; the check assumes that taODFJustify is the
    // last of the alignments.
    Alignment = clampedEnum(ini.ReadInt(section, QStringLiteral("HorAlignment"), 0), TODFEnums::taODFJustify,
                            TODFEnums::taODFLeft);
}

bool TODTParagraphStyle::IsDefault() const
{
    // Both highlight fields count, so a style with another highlight colour is not default even
    // while highlighting is off.
    return TODSParagraphStyle::IsDefault() && HighlightColor == kWhite && !AllowHighlight;
}

void TODTParagraphStyle::SetDefault()
{
    TODSParagraphStyle::SetDefault();
    HighlightColor = kWhite;
    AllowHighlight = false;
}

void TODTParagraphStyle::SaveToIni(TQIniFile& ini, const QString& section) const
{
    TODSParagraphStyle::SaveToIni(ini, section);
    ini.WriteBool(section, QStringLiteral("AllowHighlight"), AllowHighlight);
    ini.WriteInt(section, QStringLiteral("HighlightColor"), HighlightColor);
}

void TODTParagraphStyle::LoadFromIni(TQIniFile& ini, const QString& section)
{
    TODSParagraphStyle::LoadFromIni(ini, section);
    AllowHighlight = ini.ReadBool(section, QStringLiteral("AllowHighlight"), false);
    HighlightColor = ini.ReadInt(section, QStringLiteral("HighlightColor"), kWhite);
}

bool TODSCellParagraphStyle::IsDefault() const
{
    // Compares with a newly constructed border, which therefore has to equal what
    // Border.SetDefault leaves behind.
    return TODSParagraphStyle::IsDefault() && VerticalAligment == TODFEnums::taODFBottom && Border == TODFBorder();
}

void TODSCellParagraphStyle::SetDefault()
{
    TODSParagraphStyle::SetDefault();
    VerticalAligment = TODFEnums::taODFBottom;
    Border.SetDefault();
}

void TODSCellParagraphStyle::SaveToIni(TQIniFile& ini, const QString& section) const
{
    TODSParagraphStyle::SaveToIni(ini, section);
    ini.WriteInt(section, QStringLiteral("VertAlignment"), int(VerticalAligment));
    ini.WriteInt(section, QStringLiteral("BorderStyle"), int(Border.BorderStyle));
    ini.WriteInt(section, QStringLiteral("BorderWidth"), Border.BorderWidth());
    ini.WriteInt(section, QStringLiteral("BorderColor"), Border.BorderColor);
}

void TODSCellParagraphStyle::LoadFromIni(TQIniFile& ini, const QString& section)
{
    TODSParagraphStyle::LoadFromIni(ini, section);
    // taODFBottom serves three times: as the value for a missing key, as the upper end of the
    // range and as the fallback.
    VerticalAligment = clampedEnum(ini.ReadInt(section, QStringLiteral("VertAlignment"), TODFEnums::taODFBottom),
                                   TODFEnums::taODFBottom, TODFEnums::taODFBottom);
    Border.BorderStyle = clampedEnum(ini.ReadInt(section, QStringLiteral("BorderStyle"), 0), TODFEnums::bsODFSolid,
                                     TODFEnums::bsODFNone);
    Border.SetBorderWidth(ini.ReadInt(section, QStringLiteral("BorderWidth"), 1));
    Border.BorderColor = ini.ReadInt(section, QStringLiteral("BorderColor"), 0);
}

bool TODSStripCellParagraphStyle::IsDefault() const
{
    // A strip that has its own border but otherwise default values is told apart by this flag,
    // since the inherited test looks at the stored border, not at the effective one.
    return TODSCellParagraphStyle::IsDefault() && UseDataStyleBorder;
}

void TODSStripCellParagraphStyle::SetDefault()
{
    TODSCellParagraphStyle::SetDefault();
    UseDataStyleBorder = true;
}

void TODSStripCellParagraphStyle::SaveToIni(TQIniFile& ini, const QString& section) const
{
    TODSCellParagraphStyle::SaveToIni(ini, section);
    ini.WriteBool(section, QStringLiteral("UseDataStyleBorder"), UseDataStyleBorder);
}

void TODSStripCellParagraphStyle::LoadFromIni(TQIniFile& ini, const QString& section)
{
    TODSCellParagraphStyle::LoadFromIni(ini, section);
    UseDataStyleBorder = ini.ReadBool(section, QStringLiteral("UseDataStyleBorder"), true);
}

// The border to draw for a strip: the one of the owner's data style while UseDataStyleBorder is
// set, otherwise its own. A style without a collection, or whose collection has no owner, also
// uses its own. The reference points into one of these objects and is good only while that object
// lives.
const TODFBorder& TODSStripCellParagraphStyle::GetEffectiveBorder() const
{
    if (UseDataStyleBorder && FCollection && FCollection->GetOwner())
        return FCollection->GetOwner()->StripDataStyle().Border;
    return Border;
}

bool TODTCellParagraphStyle::IsDefault() const
{
    return TODTParagraphStyle::IsDefault() && VerticalAligment == TODFEnums::taODFBottom;
}

void TODTCellParagraphStyle::SetDefault()
{
    TODTParagraphStyle::SetDefault();
    VerticalAligment = TODFEnums::taODFBottom;
}

void TODTCellParagraphStyle::SaveToIni(TQIniFile& ini, const QString& section) const
{
    TODTParagraphStyle::SaveToIni(ini, section);
    ini.WriteInt(section, QStringLiteral("VertAlignment"), int(VerticalAligment));
}

void TODTCellParagraphStyle::LoadFromIni(TQIniFile& ini, const QString& section)
{
    TODTParagraphStyle::LoadFromIni(ini, section);
    VerticalAligment = clampedEnum(ini.ReadInt(section, QStringLiteral("VertAlignment"), TODFEnums::taODFBottom),
                                   TODFEnums::taODFBottom, TODFEnums::taODFBottom);
}

// ---------------------------------------------------------------- samples

QPoint ODFSamplePosition(const QFont& font, TODFTextAlignment alignment, int vertical, int width, int height)
{
    // Gives the top left corner of the sample inside a box of this size. The text measured has to
    // be the one paintSample draws, or right and centred samples shift. In a box 100 wide, text 40
    // wide starts at 55 when right aligned, at 30 when centred and at 5 otherwise.
    const QFontMetrics fm(font);
    const QString sample = QStringLiteral("Aa Zz");
    const int tw = fm.horizontalAdvance(sample);
    const int th = fm.height();
    int x = kSampleMargin;
    if (alignment == TODFEnums::taODFRight)
        x = width - tw - kSampleMargin;
    else if (alignment == TODFEnums::taODFCenter)
        x = (width - tw) / 2;
    // Bottom is the starting case: in a box 40 high, text 16 high starts at 19, against 5 for top
    // and 12 for middle.
    int y = height - th - kSampleMargin;
    if (vertical == TODFEnums::taODFTop)
        y = kSampleMargin;
    else if (vertical == TODFEnums::taODFMiddle)
        y = (height - th) / 2;
    return {x, y};
}

void DrawODSStyleSample(QPainter& painter, const QRect& box, const TODSCellParagraphStyle& style)
{
    paintSample(painter, box, style, style.VerticalAligment, nullptr);
}

void DrawODTStyleSample(QPainter& painter, const QRect& box, const TODTParagraphStyle& style)
{
    // The parameter may refer to a cell style, which has a vertical alignment of its own; a plain
    // paragraph style has none and is shown in the middle.
    const auto* cell = dynamic_cast<const TODTCellParagraphStyle*>(&style);
    paintSample(painter, box, style, cell ? cell->VerticalAligment : TODFEnums::taODFMiddle, &style);
}

// ---------------------------------------------------------------- package

TBaseODFFile::TBaseODFFile()
{
    // OpenDocument packages keep the mimetype entry first and uncompressed, so that the type can
    // be read at a fixed place.
    StoredFirst = QString::fromLatin1(kMimetype);
}

// The order matters: the writer uses the stream, and the stream is an open file inside the folder
// that is deleted last. FDeflatingPart does not own anything; it points at the object held by
// FPartStream.
TBaseODFFile::~TBaseODFFile()
{
    FPartWriter.reset();
    FDeflatingPart = nullptr;
    FPartStream.reset();
    DeleteTempDir();
}

// Drops a part in progress without completing it. The kind becomes dkNone, which
// WriteMetaAndManifest rejects, so a kind has to be set after this call and not before.
void TBaseODFFile::Reset()
{
    FPartWriter.reset();
    FDeflatingPart = nullptr;
    FPartStream.reset();
    DeleteTempDir();
    DocumentKind = dkNone;
}

// Creates the folder tree and stops at the first failure. What has been made by then stays until
// Reset or the destructor deletes the folder.
bool TBaseODFFile::CreateFolders()
{
    if (!CreatePackageFolder(TempDir))
        return false;
    for (const char* sub :
         {"/Configurations2", "/Configurations2/accelerator", "/Configurations2/floater", "/Configurations2/images",
          "/Configurations2/images/Bitmaps", "/Configurations2/menubar", "/Configurations2/popupmenu",
          "/Configurations2/progressbar", "/Configurations2/statusbar", "/Configurations2/toolbar", "/META-INF",
          "/Thumbnails"})
        if (!QDir().mkpath(TempDir + QLatin1String(sub)))
            return false;
    // Both files are created with no content; the first of them is also listed in the manifest.
    for (const char* empty : {"/Configurations2/accelerator/current.xml", "/Thumbnails/thumbnail.png"}) {
        QFile file(TempDir + QLatin1String(empty));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return false;
    }
    return true;
}

// Writes a file in one go, with a writer that exists only during the callback. An error is thrown,
// not returned.
void TBaseODFFile::WriteWholeFile(const QString& name, const std::function<void(TQXMLWriter&)>& write)
{
    auto file = CreatePartFile(TempDir + QLatin1Char('/') + name);
    TQXMLWriter w(file.get(), TQXMLWriter::Buffered);
    write(w);
    // The writer is buffered, so without this the error test would miss a failure in the last
    // block.
    w.Flush();
    if (file->error() != QFileDevice::NoError)
        throw EHalvaneError(WriteErrorText(file.get()));
}

// Needs the file name and the document kind to be set beforehand, and throws without them. The
// folder exists already when the kind is checked; Reset or the destructor removes it.
void TBaseODFFile::WriteMetaAndManifest()
{
    if (FileName().isEmpty())
        throw EHalvaneError(QStringLiteral("File name is not defined"));
    if (!CreateFolders())
        throw EHalvaneError(QStringLiteral("Failed to create basic structure"));
    if (DocumentKind == dkNone)
        throw EHalvaneError(QStringLiteral("Convert is not defined"));
    {
        // Bare text without an XML declaration. The block closes the file before the next one is
        // written.
        auto file = CreatePartFile(TempDir + QLatin1Char('/') + QLatin1String(kMimetype));
        file->write(DocumentKind == dkText ? kTextType : kSpreadsheetType);
    }
    WriteWholeFile(QStringLiteral("meta.xml"), [this](TQXMLWriter& w) {
        WriteNodeTo(w, ndDeclaration, {}, {}, {});
        WriteNodeTo(w, ndMetaRoot, {}, {}, {});
    });
    WriteWholeFile(QStringLiteral("META-INF/manifest.xml"), [this](TQXMLWriter& w) {
        WriteNodeTo(w, ndDeclaration, {}, {}, {});
        WriteNodeTo(w, DocumentKind == dkText ? ndTextManifest : ndSpreadsheetManifest, {}, {}, {});
    });
}

// Writes fragments that are not well formed alone. first.xml and firstSt.xml end inside an open
// font face list, which EndTablePart closes in the font parts, and last.xml closes the elements
// that auto.xml opens.
void TBaseODFFile::WriteDocumentFrames()
{
    WriteWholeFile(QStringLiteral("first.xml"), [this](TQXMLWriter& w) {
        for (int node : {ndDeclaration, ndDocumentContent, ndScripts, ndFontFaceDecls})
            WriteNodeTo(w, node, {}, {}, {});
    });
    WriteWholeFile(QStringLiteral("firstSt.xml"), [this](TQXMLWriter& w) {
        for (int node : {ndDeclaration, ndDocumentStyles, ndFontFaceDecls})
            WriteNodeTo(w, node, {}, {}, {});
    });
    WriteWholeFile(QStringLiteral("last.xml"), [this](TQXMLWriter& w) {
        // The closing element follows DocumentKind, while its opening one comes from
        // TStyleParts::Body; the two have to name the same kind.
        WriteNodeTo(w, ndClose + (DocumentKind == dkText ? ndText : ndSpreadsheet), {}, {}, {});
        WriteNodeTo(w, ndClose + ndBody, {}, {}, {});
        WriteNodeTo(w, ndEndDocumentContent, {}, {}, {});
    });
}

// Replaces whatever part is open without flushing or completing it, so CloseWriter and
// ClosePartStream belong before the next call.
void TBaseODFFile::OpenPart(const QString& name, bool deflated)
{
    FPartWriter.reset();
    FDeflatingPart = nullptr;
    FPartStream.reset();
    if (deflated) {
        auto part = CreateDeflatedPartFile(TempDir + QLatin1Char('/') + name);
        // The typed pointer is kept because FPartStream knows the part only as a QIODevice, and it
        // has to be taken before the move empties part.
        FDeflatingPart = part.get();
        FPartStream = std::move(part);
    } else {
        FPartStream = CreatePartFile(TempDir + QLatin1Char('/') + name);
    }
}

// The writer borrows the stream, so OpenPart has to come first.
void TBaseODFFile::StartWriter()
{
    FPartWriter = std::make_unique<TQXMLWriter>(FPartStream.get(), TQXMLWriter::Buffered);
}

void TBaseODFFile::CheckPart()
{
    if (!FPartStream || !FPartWriter)
        throw EHalvaneError(QStringLiteral("Could not initialize temporary files"));
}

// Flushes and drops the writer but leaves the stream open for ClosePartStream. Calling it without
// a writer does nothing.
void TBaseODFFile::CloseWriter()
{
    if (FPartWriter) {
        // The writer goes also when its last block cannot be written.
        const std::unique_ptr<TQXMLWriter> writer = std::move(FPartWriter);
        writer->Flush();
    }
}

// Completes a deflated part, or checks a plain one for write errors. A writer still present is
// dropped without a flush, so CloseWriter has to run before.
void TBaseODFFile::ClosePartStream()
{
    // A writer never outlives its stream.
    FPartWriter.reset();
    if (FDeflatingPart) {
        // Both members are emptied before the part is completed, so an exception leaves no
        // half-closed part behind; the local pointer releases the stream.
        const std::unique_ptr<QIODevice> stream = std::move(FPartStream);
        TDeflatingFile* part = std::exchange(FDeflatingPart, nullptr);
        FinishDeflatedPart(*part, false);
        return;
    }
    if (FPartStream) {
        // Deflated parts have been dealt with above, so the stream here comes from CreatePartFile
        // and is a file. Its error text is fetched before the stream is released, and the
        // exception follows when the file is closed.
        const bool failed = static_cast<QFile*>(FPartStream.get())->error() != QFileDevice::NoError;
        const QString error = failed ? WriteErrorText(FPartStream.get()) : QString();
        FPartStream.reset();
        if (failed)
            throw EHalvaneError(error);
    }
}

// Without an open writer the node is dropped silently; CheckPart is the call that reports a
// missing one.
void TBaseODFFile::WriteNode(int kind, const QString& text, const QStringList& names, const QStringList& values)
{
    if (FPartWriter)
        WriteNodeTo(*FPartWriter, kind, text, names, values);
}

// Byte-level path for the node kinds that make up table content; other kinds write nothing. Rows
// and cells are left open for a later ndClose call, while paragraphs and columns are written as
// whole elements. A kind added here should give the same element as in WriteNodeTo.
void TBaseODFFile::AppendNode(TQXMLWriter& out, int kind, halvanezip::TXmlPiece text,
                              std::initializer_list<halvanezip::TXmlPiece> names,
                              std::initializer_list<halvanezip::TXmlPiece> values)
{
    QByteArrayView name;
    bool end = false, full = false;
    switch (kind) {
    case ndTableRow:
        name = "table:table-row";
        break;
    case ndTableCell:
        name = "table:table-cell";
        break;
    case ndParagraph:
        name = "text:p";
        full = true;
        break;
    case ndTableColumn:
        name = "table:table-column";
        full = true;
        break;
    case ndClose + ndTableRow:
        name = "table:table-row";
        end = true;
        break;
    case ndClose + ndTableCell:
        name = "table:table-cell";
        end = true;
        break;
    default:
        return;
    }
    if (end) {
        out.AppendBytes("</");
        out.AppendBytes(name);
        out.AppendBytes(">\r\n");
        return;
    }
    out.AppendBytes("<");
    out.AppendBytes(name);
    // Names and values are paired by position, and a surplus on either side is ignored.
    const size_t n = std::min(names.size(), values.size());
    if (n > 0)
        out.AppendBytes(" ");
    // Each attribute leaves a space behind it, which separates it from the next one and is allowed
    // before the closing bracket.
    for (size_t i = 0; i < n; ++i) {
        out.AppendPiece(names.begin()[i]);
        out.AppendBytes("=\"");
        out.AppendPiece(values.begin()[i]);
        out.AppendBytes("\" ");
    }
    if (!full) {
        out.AppendBytes(">");
        out.AppendPiece(text);
    } else if (text.IsEmpty()) {
        // An empty paragraph or column becomes a self-closing element.
        out.AppendBytes("/>");
    } else {
        out.AppendBytes(">");
        out.AppendPiece(text);
        out.AppendBytes("</");
        out.AppendBytes(name);
        out.AppendBytes(">");
    }
}

// The text goes out unescaped, so it has to be escaped markup already, such as the result of
// ODFParagraphText.
void TBaseODFFile::WriteText(const QString& text)
{
    if (FPartWriter)
        FPartWriter->WriteRaw(text);
}

// Maps a node code to its element. A closing tag has the code of its opening tag plus ndClose,
// except the content root, which ndEndDocumentContent closes. The text is used by ndParagraph
// alone, the attribute lists only by kinds that pass true to a helper, and an unknown code writes
// nothing.
void TBaseODFFile::WriteNodeTo(TQXMLWriter& w, int kind, const QString& text, const QStringList& names,
                               const QStringList& values)
{
    auto start = [&](const char* name, bool attributes) {
        w.WriteStartTag(QLatin1String(name), QString(), attributes ? names : QStringList(),
                        attributes ? values : QStringList());
    };
    auto full = [&](const char* name, const QString& content, bool attributes) {
        w.WriteFullElement(QLatin1String(name), content, attributes ? names : QStringList(),
                           attributes ? values : QStringList());
    };
    auto end = [&](const char* name) { w.WriteEndTag(QLatin1String(name), true); };
    switch (kind) {
    case ndDeclaration:
        w.WriteDeclaration(QStringLiteral("1.0"), QStringLiteral("UTF-8"), QString());
        break;
    case ndMetaRoot: {
        // A clock set by the caller takes precedence, which allows a fixed time stamp. The
        // creation and modification dates share one reading, so they cannot differ.
        const QDateTime now = Clock ? Clock() : CurrentDateTime();
        const QString stamp = now.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss"));
        w.WriteStartTag(QStringLiteral("office:document-meta"), QString(),
                        {"xmlns:office", "xmlns:xlink", "xmlns:dc", "xmlns:meta", "xmlns:ooo", "office:version"},
                        {kOfficeNs, kXLinkNs, msxml::kDublinCore, kMetaNs, kOooNs, "1.0"});
        w.WriteStartTag(QStringLiteral("office:meta"), QString(), {}, {});
        w.WriteFullElement(QStringLiteral("meta:generator"), QString(), {}, {});
        w.WriteFullElement(QStringLiteral("meta:creation-date"), stamp, {}, {});
        w.WriteFullElement(QStringLiteral("dc:date"), stamp, {}, {});
        w.WriteFullElement(QStringLiteral("dc:language"), QStringLiteral("en-EN"), {}, {});
        w.WriteFullElement(QStringLiteral("meta:editing-cycles"), QStringLiteral("0"), {}, {});
        w.WriteFullElement(QStringLiteral("meta:editing-duration"), QString(), {}, {});
        for (int i = 1; i <= kUserDefinedCount; ++i)
            w.WriteFullElement(QStringLiteral("meta:user-defined"), QString(), {"meta:name"},
                               {QStringLiteral("Info %1").arg(i)});
        w.WriteFullElement(QStringLiteral("meta:document-statistic"), QString(), {}, {});
        w.WriteEndTag(QStringLiteral("office:meta"), true);
        w.WriteEndTag(QStringLiteral("office:document-meta"), true);
        break;
    }
    case ndSpreadsheetManifest:
    case ndTextManifest: {
        w.WriteStartTag(QStringLiteral("manifest:manifest"), QString(), {"xmlns:manifest"}, {kManifestNs});
        // The first row gives the type of the whole package and has to agree with the mimetype
        // file. content.xml and styles.xml are listed here although Finish creates them only
        // later.
        const QString rows[][2] = {{kind == ndTextManifest ? kTextType : kSpreadsheetType, "/"},
                                   {"", "Configurations2/accelerator/current.xml"},
                                   {"text/xml", "content.xml"},
                                   {"text/xml", "styles.xml"},
                                   {"text/xml", "meta.xml"}};
        for (const auto& row : rows)
            w.WriteFullElement(QStringLiteral("manifest:file-entry"), QString(),
                               {"manifest:media-type", "manifest:full-path"}, {row[0], row[1]});
        w.WriteEndTag(QStringLiteral("manifest:manifest"), true);
        break;
    }
    case ndDocumentContent:
        w.WriteStartTag(QStringLiteral("office:document-content"), QString(), namespaceNames(), namespaceValues());
        break;
    case ndDocumentStyles:
        w.WriteStartTag(QStringLiteral("office:document-styles"), QString(), namespaceNames(), namespaceValues());
        break;
    case ndScripts:
        w.WriteFullElement(QStringLiteral("office:scripts"), QString(), {}, {});
        break;
    case ndFontFaceDecls:
        start("office:font-face-decls", false);
        break;
    case ndAutomaticStyles:
        start("office:automatic-styles", false);
        break;
    case ndBody:
        start("office:body", false);
        break;
    case ndSpreadsheet:
        start("office:spreadsheet", false);
        break;
    case ndText:
        start("office:text", false);
        break;
    case ndTable:
        start("table:table", true);
        break;
    case ndTableRow:
        start("table:table-row", true);
        break;
    case ndTableCell:
        start("table:table-cell", true);
        break;
    case ndParagraph:
        full("text:p", text, true);
        break;
    case ndTableColumn:
        full("table:table-column", QString(), true);
        break;
    case ndFontFace:
        full("style:font-face", QString(), true);
        break;
    case ndStyle:
        start("style:style", true);
        break;
    case ndTableProperties:
        full("style:table-properties", QString(), true);
        break;
    case ndTableColumnProperties:
        full("style:table-column-properties", QString(), true);
        break;
    case ndTableRowProperties:
        full("style:table-row-properties", QString(), true);
        break;
    case ndTableCellProperties:
        full("style:table-cell-properties", QString(), true);
        break;
    case ndTextProperties:
        full("style:text-properties", QString(), true);
        break;
    case ndStyles:
        start("office:styles", false);
        break;
    case ndParagraphProperties:
        full("style:paragraph-properties", QString(), true);
        break;
    case ndTableHeaderRows:
        start("table:table-header-rows", false);
        break;
    case ndEndDocumentContent:
        end("office:document-content");
        break;
    case ndEmptyAutomaticStyles:
        w.WriteFullElement(QStringLiteral("office:automatic-styles"), QString(), {}, {});
        break;
    case ndClose + ndFontFaceDecls:
        end("office:font-face-decls");
        break;
    case ndClose + ndAutomaticStyles:
        end("office:automatic-styles");
        break;
    case ndClose + ndBody:
        end("office:body");
        break;
    case ndClose + ndSpreadsheet:
        end("office:spreadsheet");
        break;
    case ndClose + ndText:
        end("office:text");
        break;
    case ndClose + ndTable:
        end("table:table");
        break;
    case ndClose + ndTableRow:
        end("table:table-row");
        break;
    case ndClose + ndTableCell:
        end("table:table-cell");
        break;
    case ndClose + ndStyle:
        end("style:style");
        break;
    case ndClose + ndStyles:
        end("office:styles");
        break;
    case ndClose + ndDocumentStyles:
        end("office:document-styles");
        break;
    case ndClose + ndTableHeaderRows:
        end("table:table-header-rows");
        break;
    default:
        break;
    }
}

// Joins the sources in the order given, which is the order of the document. One deflated source is
// enough to make the target deflated; otherwise the bytes are copied as they are.
void TBaseODFFile::MergeParts(const QString& target, const QStringList& sources)
{
    constexpr qint64 kChunk = 1 << 20;
    const bool deflated = std::any_of(sources.begin(), sources.end(), [this](const QString& source) {
        return IsDeflatedPart(TempDir + QLatin1Char('/') + source);
    });
    if (deflated) {
        // The target is deflated too: the small parts are compressed around the pieces.
        auto out = CreateDeflatedPartFile(TempDir + QLatin1Char('/') + target);
        for (const QString& source : sources) {
            const QString path = TempDir + QLatin1Char('/') + source;
            if (IsDeflatedPart(path)) {
                SpliceDeflatedPart(*out, path);
                continue;
            }
            QFile in(path);
            if (!in.open(QIODevice::ReadOnly))
                throw EHalvaneError(QStringLiteral("Cannot open file \"%1\". %2").arg(in.fileName(), in.errorString()));
            const QByteArray bytes = in.readAll();
            if (in.error() != QFileDevice::NoError)
                throw EHalvaneError(QStringLiteral("Error reading file \"%1\"").arg(in.fileName()));
            // A short write is a failure too, not just a negative result.
            if (out->write(bytes) != bytes.size())
                throw EHalvaneError(WriteErrorText(out.get()));
        }
        // Has to follow the last source, as nothing can be added to a completed part.
        FinishDeflatedPart(*out);
        return;
    }
    auto out = CreatePartFile(TempDir + QLatin1Char('/') + target);
    QByteArray buffer;
    for (const QString& source : sources) {
        QFile in(TempDir + QLatin1Char('/') + source);
        if (!in.open(QIODevice::ReadOnly))
            throw EHalvaneError(QStringLiteral("Cannot open file \"%1\". %2").arg(in.fileName(), in.errorString()));
        // Copies at most 1 MiB at a time, so memory use does not grow with the size of a part.
        while (!in.atEnd()) {
            buffer = in.read(kChunk);
            if (buffer.isEmpty() && in.error() != QFileDevice::NoError)
                throw EHalvaneError(QStringLiteral("Error reading file \"%1\"").arg(in.fileName()));
            if (out->write(buffer) != buffer.size())
                throw EHalvaneError(WriteErrorText(out.get()));
        }
    }
}

// A missing file is an error, as is one that cannot be removed, so the list has to name exactly
// the parts that were written.
void TBaseODFFile::DeleteParts(const QStringList& names)
{
    for (const QString& name : names) {
        const QString path = TempDir + QLatin1Char('/') + name;
        if (!QFileInfo::exists(path))
            throw EHalvaneError(QStringLiteral("Temporary file not found"));
        if (!QFile::remove(path))
            throw EHalvaneError(QStringLiteral("Could not delete temporary file"));
    }
}

// The fragments that Finish merges and then deletes. The list has to match the sources named
// there; the merged files and meta.xml are left out because they belong to the package.
QStringList TBaseODFFile::PartFiles()
{
    return {"first.xml", "facefont.xml", "auto.xml", "table.xml", "last.xml", "firstSt.xml", "facefontstyles.xml",
            "autoStyles.xml"};
}

// The fragments have to outlive the merge and be gone before Compress, so that they are not in the
// folder when it is packed.
void TBaseODFFile::Finish()
{
    MergeParts(QStringLiteral("content.xml"), {"first.xml", "facefont.xml", "auto.xml", "table.xml", "last.xml"});
    MergeParts(QStringLiteral("styles.xml"), {"firstSt.xml", "facefontstyles.xml", "autoStyles.xml"});
    DeleteParts(PartFiles());
    Compress();
}

// The first half of an export; the caller then writes the table and ends with EndTablePart.
void TBaseODFFile::BeginTablePart(int kind, const QString& fileName)
{
    // Comes first because it sets the kind to dkNone and deletes the folder; the kind and the file
    // name have to be in place before WriteMetaAndManifest checks them.
    Reset();
    DocumentKind = kind;
    SetFileName(fileName);
    WriteMetaAndManifest();
    // Opened deflated, which makes MergeParts write content.xml deflated as well.
    OpenPart(QStringLiteral("table.xml"), true);
    StartWriter();
    CheckPart();
}

// Declares a face once per list. The list holds plain names, so the lookup works before escaping.
// Since EndTablePart asks for the faces of two parts, each part needs a list that starts empty, or
// the second would lack its declarations.
void TBaseODFFile::WriteFontFace(const QString& name, QStringList& used)
{
    if (used.contains(name))
        return;
    QString escaped = name;
    EscapeODFText(escaped);
    WriteNode(ndFontFace, {}, {"style:name", "svg:font-family", "style:font-pitch"},
              {escaped, escaped, "variable"});
    used << name;
}

// The second half of an export. The callbacks in parts write through WriteNode into the part that
// is open at that moment, so each may write only what belongs there.
void TBaseODFFile::EndTablePart(const TStyleParts& parts)
{
    // The table has to be completed first, as the stream and the writer are used again for every
    // part below.
    CloseWriter();
    ClosePartStream();
    WriteDocumentFrames();
    // The same faces go into content.xml and styles.xml, so FontFaces is called twice. The closing
    // tag ends the list that first.xml or firstSt.xml has opened.
    for (const char* part : {"facefont.xml", "facefontstyles.xml"}) {
        OpenPart(QLatin1String(part));
        StartWriter();
        parts.FontFaces();
        WriteNode(ndClose + ndFontFaceDecls);
        CloseWriter();
        ClosePartStream();
    }
    OpenPart(QStringLiteral("auto.xml"));
    StartWriter();
    WriteNode(ndAutomaticStyles);
    parts.AutomaticStyles();
    WriteNode(ndClose + ndAutomaticStyles);
    // The body and the element inside it stay open at the end of auto.xml; table.xml follows them
    // in the merge and last.xml closes both.
    WriteNode(ndBody);
    WriteNode(parts.Body);
    CloseWriter();
    ClosePartStream();
    OpenPart(QStringLiteral("autoStyles.xml"));
    StartWriter();
    WriteNode(ndStyles);
    // Written without properties of its own, as a base that the other styles can name as their
    // parent.
    WriteNode(ndStyle, {}, {"style:name", "style:family"}, {parts.ParentName, parts.ParentFamily});
    WriteNode(ndClose + ndStyle);
    parts.Styles();
    WriteNode(ndClose + ndStyles);
    // The styles document gets an empty list here, and the next node closes the root element
    // opened in firstSt.xml.
    WriteNode(ndEmptyAutomaticStyles);
    WriteNode(ndClose + ndDocumentStyles);
    CloseWriter();
    ClosePartStream();
    Finish();
}

// Currency counts as a plain number and a date with time as a date, since a date value can carry a
// time. Types not listed are written as strings.
QString TBaseODFFile::ODFValueType(THalvaneColType colType)
{
    switch (colType) {
    case ectInteger:
    case ectBigint:
    case ectFloat:
    case ectCurrency:
    case ectNumeric:
        return QStringLiteral("float");
    case ectDate:
    case ectDateTime:
        return QStringLiteral("date");
    case ectTime:
        return QStringLiteral("time");
    default:
        return QStringLiteral("string");
    }
}

// Changes the argument and also returns the new text, so a caller that still needs the original
// passes a copy. Calling it twice on one string escapes the ampersands again.
QString TBaseODFFile::EscapeODFText(QString& text)
{
    // Has to run before the replacements below, or the ampersands of the new references would be
    // escaped themselves.
    text = EscapeXMLText(text, true);
    // As references, so that attribute values keep them.
    bool breaks = false;
    // Most text has no such characters; one scan spares it three passes of replacing.
    for (const QChar ch : std::as_const(text))
        if (ch.unicode() < u' ' && (ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r'))) {
            breaks = true;
            break;
        }
    if (breaks) {
        text.replace(QLatin1Char('\t'), QLatin1String("&#9;"));
        text.replace(QLatin1Char('\n'), QLatin1String("&#10;"));
        text.replace(QLatin1Char('\r'), QLatin1String("&#13;"));
    }
    return text;
}

// Produces paragraph content that keeps its white space, which OpenDocument readers otherwise
// collapse. "a", two spaces and "b" become a, a text:s element with count 2, and b. The text is
// escaped first, so the elements added afterwards stay markup.
QString TBaseODFFile::ODFParagraphText(const QString& text)
{
    const QString escaped = EscapeXMLText(text, true);
    // Text without breaks, double spaces or spaces at its ends needs no elements and is returned
    // as escaped.
    bool plain = !escaped.startsWith(QLatin1Char(' ')) && !escaped.endsWith(QLatin1Char(' '));
    for (qsizetype i = 0; plain && i < escaped.size(); ++i) {
        const char16_t c = escaped[i].unicode();
        plain = !(c == u'\t' || c == u'\n' || c == u'\r' ||
                  (c == u' ' && i + 1 < escaped.size() && escaped[i + 1] == QLatin1Char(' ')));
    }
    if (plain)
        return escaped;
    QString out;
    out.reserve(escaped.size() + 16);
    const qsizetype n = escaped.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = escaped[i];
        if (c == QLatin1Char(' ')) {
            qsizetype j = i;
            while (j < n && escaped[j] == QLatin1Char(' '))
                ++j;
            const qsizetype run = j - i;
            auto isBreak = [](QChar ch) {
                return ch == QLatin1Char('\t') || ch == QLatin1Char('\n') || ch == QLatin1Char('\r');
            };
            // A single space survives only between two ordinary characters. At either end, or next
            // to a tab or line break, it would be dropped when read, so it becomes an element with
            // count 1.
            if (run == 1 && i > 0 && j < n && !isBreak(escaped[i - 1]) && !isBreak(escaped[j]))
                out += QLatin1Char(' ');
            else
                out += QStringLiteral("<text:s text:c=\"%1\"/>").arg(run);
            i = j;
            continue;
        }
        if (c == QLatin1Char('\t')) {
            out += QStringLiteral("<text:tab/>");
        } else if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            // CR LF counts as one break: the LF is skipped here and the CR by the step at the end
            // of the loop. A lone CR or LF gives one break each.
            if (c == QLatin1Char('\r') && i + 1 < n && escaped[i + 1] == QLatin1Char('\n'))
                ++i;
            out += QStringLiteral("<text:line-break/>");
        } else {
            out += c;
        }
        ++i;
    }
    return out;
}

} // namespace harlock
