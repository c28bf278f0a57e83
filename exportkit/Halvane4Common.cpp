/*
 * Turns values into what an export file needs: charset names, number and date texts, SQL BLOB
 * literals, detected pictures, Office drawing records and painted previews of cell styles. The
 * BLOB helpers first get plain bytes from a stream or a text and then share the hex and octal
 * writers. The drawing records append themselves to one byte array, parent before child, with
 * lengths worked out before any data is written. The previews build on one another, from pattern
 * tiles and border runs up to a whole sample cell. The text measurer is the only state changed
 * between calls, and a mutex guards it.
 */
#include "exportkit/Halvane4Common.h"

#include "exportkit/Halvane4Formats.h"
#include "exportkit/Halvane4Messages.h"
#include "exportkit/Halvane4XLSFormat.h"
#include "foundation/charsets/Charsets.h"

#include <QBuffer>
#include <QColor>
#include <QDateTime>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QPainter>
#include <QIODevice>
#include <QtEndian>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <mutex>

namespace harlock {

namespace {

const char kHexDigits[] = "0123456789ABCDEF";
const QString kBlobTooLong = QStringLiteral("'-- BLOB string is too long --'");
constexpr int kDB2MaxBlobBytes = 16336;
constexpr int kOracleMaxBlobBytes = 4000;
constexpr int kMySQLMaxTextChars = 65536;
constexpr char16_t kNulChar = 0;
constexpr char16_t kSubstituteChar = 26; // end of file in old text files
constexpr int kHexBlock = 1024;
constexpr int kOctalBlock = 2048;
constexpr double kDotsPerInch = 72.0;
constexpr double kMMPerInch = 25.4;

// nearbyint follows the current rounding mode, which is to nearest even by default: 2.5 gives 2
// and 3.5 gives 4.
double nearest(double x)
{
    return std::nearbyint(x); // halves to the even neighbour
}

// Searches from the end for a separator that directly follows a digit. In "1,234.50" the dot is
// found at 5; in ".5" nothing is found, since index 0 has no character before it.
qsizetype lastSepAfterDigit(const QString& text, QChar sep)
{
    for (qsizetype i = text.size() - 1; i > 0; --i)
        if (text[i] == sep && text[i - 1].isDigit())
            return i;
    return -1;
}

// Reads from the start whatever the stream's position was, and leaves it at the end. A null stream
// gives no bytes. An empty chunk ends the loop, so a read that fails midway returns what came
// before it.
QByteArray readAll(QIODevice* stream, int block)
{
    QByteArray out;
    if (!stream)
        return out;
    stream->seek(0);
    while (true) {
        const QByteArray chunk = stream->read(block);
        if (chunk.isEmpty())
            break;
        out += chunk;
    }
    return out;
}

QString hexOf(const QByteArray& bytes)
{
    QString out;
    out.reserve(bytes.size() * 2);
    for (char c : bytes) {
        // char may be signed; without the cast a byte such as 0xAF could shift to a negative index
        // into the digit table.
        const auto b = uint8_t(c);
        out += QLatin1Char(kHexDigits[b >> 4]);
        out += QLatin1Char(kHexDigits[b & 0xF]);
    }
    return out;
}

// The limit counts the bytes before they double into hex digits, and a size equal to maxSize is
// already refused: with 4000, 3999 bytes are the longest that pass.
QString hexBetween(const QByteArray& bytes, const QString& prefix, const QString& suffix,
                   int maxSize)
{
    if (bytes.size() >= maxSize)
        return kBlobTooLong;
    return prefix + hexOf(bytes) + suffix;
}

// The one place that picks the encoding for the text-to-BLOB literals, so the same text gives the
// same bytes in each SQL dialect that uses it.
QByteArray ansiBytes(const QString& text)
{
    return EncodeText(text, ctAscii);
}

// A function-local static is built on first use, and by one thread only, so the lock is ready even
// for calls made while other globals are still being initialised.
std::mutex& measurerLock()
{
    static std::mutex lock;
    return lock;
}

// Hands out a reference to the shared pointer itself, so callers must hold measurerLock while they
// read or assign it. It is never null: SetHalvaneTextMeasurer puts a default measurer in place of
// null.
std::shared_ptr<const THalvaneTextMeasurer>& measurerStore()
{
    static std::shared_ptr<const THalvaneTextMeasurer> measurer =
        std::make_shared<THalvaneTextMeasurer>();
    return measurer;
}

bool isWmf(const QByteArray& b)
{
    if (b.size() >= 4 && uint8_t(b[0]) == 0xD7 && uint8_t(b[1]) == 0xCD && uint8_t(b[2]) == 0xC6 &&
        uint8_t(b[3]) == 0x9A)
        return true; // placeable metafile
    // A metafile without the placeable key: type 1 or 2, a header of 9 words (the 18 bytes asked
    // for) and version 0x0100 or 0x0300, low byte first.
    return b.size() >= 18 && (b[0] == 1 || b[0] == 2) && b[1] == 0 && b[2] == 9 && b[3] == 0 &&
           (b[4] == 0 && (b[5] == 1 || b[5] == 3));
}

// An enhanced metafile opens with record type 1 and has its signature at offset 40; the size test
// makes sure that all four signature bytes are there.
bool isEmf(const QByteArray& b)
{
    return b.size() >= 44 && b[0] == 1 && b[1] == 0 && b[2] == 0 && b[3] == 0 &&
           b.mid(40, 4) == QByteArray(" EMF");
}

bool isPcx(const QByteArray& b)
{
    constexpr int kPcxHeader = 128;
    return b.size() >= kPcxHeader && b[0] == 0x0A &&
           (b[1] == 0 || b[1] == 2 || b[1] == 3 || b[1] == 4 || b[1] == 5) && b[2] == 1 &&
           (b[3] == 1 || b[3] == 2 || b[3] == 4 || b[3] == 8);
}

// Gives null for the metafile kinds and PCX. Qt takes a null format as a request to guess, so
// LoadGraphicDetectType must handle those kinds before it gets to the Qt loader.
const char* qtFormatOf(int type)
{
    switch (type) {
    case gtBitmap:
        return "BMP";
    case gtGIF:
        return "GIF";
    case gtPNG:
        return "PNG";
    case gtIcon:
        return "ICO";
    case gtJPEG:
        return "JPEG";
    case gtTIFF:
        return "TIFF";
    default:
        return nullptr;
    }
}

} // namespace

// The ANSI, OEM and Mac names depend on the system code page, so the same setting can give
// different names on two machines. With code page 65001 ANSI is named as UTF-8, and with 1250 the
// Mac name is the Central European one.
QString HalvaneCharsetName(THalvaneEncoding encoding, const THalvaneCharsetNames& names)
{
    constexpr int utf8CodePage = 65001;
    constexpr int centralEuropeanCodePage = 1250;
    const int system = GetSystemCodePage();
    switch (encoding) {
    case enANSI:
        return system == utf8CodePage ? names.Utf8 : names.AnsiCodePage(system);
    case enOEM:
        return names.OemCodePage(GetOemCodePage(system));
    case enMac:
        return system == centralEuropeanCodePage ? names.MacCentralEurope : names.MacRoman;
    case enUTF16:
        return names.Utf16;
    case enUTF32:
        return names.Utf32;
    case enUTF8:
        break;
    }
    return names.Utf8;
}

QString WindowsCodePageName(int codePage)
{
    return QStringLiteral("windows-%1").arg(codePage);
}

QString IbmCodePageName(int codePage)
{
    return QStringLiteral("IBM%1").arg(codePage);
}

// Puts the number before the extension: "out/report.xls" with 7 and 3 digits becomes
// "out/report007.xls". A number longer than digits is kept whole.
QString NumberedFileName(const QString& fileName, int number, int digits)
{
    const qsizetype slash =
        std::max(fileName.lastIndexOf(QLatin1Char('/')), fileName.lastIndexOf(QLatin1Char('\\')));
    qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // A dot inside a folder name is no extension: in "a.b/report" the dot lies before the slash,
    // so the number goes at the end. The same test covers a name without any dot, where both
    // positions may be -1.
    if (dot <= slash)
        dot = fileName.size();
    const QString n = digits > 0 ? QString::number(number).rightJustified(digits, QLatin1Char('0'))
                                 : QString::number(number);
    return fileName.left(dot) + n + fileName.mid(dot);
}

QString ThousandSepToComma(const QString& text, QChar sep)
{
    if (sep == QLatin1Char(','))
        return text;
    QString out = text;
    return out.replace(sep, QLatin1Char(','));
}

QString CommaToThousandSep(const QString& text, QChar sep)
{
    if (sep == QLatin1Char(','))
        return text;
    QString out = text;
    return out.replace(QLatin1Char(','), sep);
}

// Splits at the decimal separator before touching the thousand separators, because replacing them
// one after the other over the whole text would mix the two up. With a decimal comma and thousand
// dots, "1.234,50" splits at 5 and becomes "1,234.50". Without a decimal separator the whole text
// is treated as the integer part.
QString ToStandardNumber(const QString& text, QChar decimalSep, QChar thousandSep)
{
    const qsizetype at = lastSepAfterDigit(text, decimalSep);
    if (at < 0)
        return ThousandSepToComma(text, thousandSep);
    return ThousandSepToComma(text.left(at), thousandSep) +
           (decimalSep != QLatin1Char('.') ? QChar(u'.') : decimalSep) + text.mid(at + 1);
}

// The way back from ToStandardNumber: "1,234.50" becomes "1.234,50" for a decimal comma and
// thousand dots. Commas are replaced only before the decimal dot when there is one.
QString FromStandardNumber(const QString& text, QChar decimalSep, QChar thousandSep)
{
    const qsizetype at = lastSepAfterDigit(text, QLatin1Char('.'));
    if (at < 0)
        return CommaToThousandSep(text, thousandSep);
    return CommaToThousandSep(text.left(at), thousandSep) + decimalSep + text.mid(at + 1);
}

// Replaces only the last decimal separator of the current format defaults; the rest of the text,
// thousand separators included, stays as it is.
QString DecimalSepToDot(const QString& text)
{
    const QChar sep = THalvaneFormatDefaults::Current().DecimalSeparator;
    const qsizetype at = text.lastIndexOf(sep);
    if (sep == QLatin1Char('.') || at < 0)
        return text;
    QString out = text;
    out[at] = QLatin1Char('.');
    return out;
}

// A decimal comma would make a comma-separated list of numbers ambiguous, so the list then uses a
// semicolon.
QChar GetListSeparator()
{
    return THalvaneFormatDefaults::Current().DecimalSeparator == QLatin1Char(',')
               ? QLatin1Char(';')
               : QLatin1Char(',');
}

namespace {

constexpr int32_t kExcelFirstDay = 2;       // 1900-01-01
constexpr int32_t kExcelLeapDay = 61;       // 1900-03-01: from here the serials agree
constexpr int32_t kExcelLastDay = 2958465;  // 9999-12-31
constexpr double kMsecsPerDay = 86400000.0;

// Spreadsheets count milliseconds: the last half millisecond of a day would round into
// the next day (past 9999-12-31 on the last one), so it becomes 23:59:59.999.
double KeepInDay(double fraction)
{
    // A fraction of 0.999999999 is 86399999.91 milliseconds, which rounds to a full day and so
    // becomes 86399999 / 86400000.
    return std::round(fraction * kMsecsPerDay) >= kMsecsPerDay ? (kMsecsPerDay - 1) / kMsecsPerDay : fraction;
}

} // namespace

// Works on whole ticks. On false the serial is left untouched, and the caller has to write the
// date in some other form.
bool ExcelDateSerial(int32_t delphiDay, uint32_t ticks, uint32_t ticksPerDay, double& serial)
{
    // Ruling out zero ticksPerDay protects the division below, and ticks must stay under one day
    // so that the time cannot carry into the date.
    if (delphiDay < kExcelFirstDay || delphiDay > kExcelLastDay || ticksPerDay == 0 || ticks >= ticksPerDay)
        return false;
    // Excel counts a 29 February 1900 that never existed, as serial 60. So 1900-02-28 is day 60
    // here and serial 59, while 1900-03-01 is 61 in both.
    const int32_t day = delphiDay < kExcelLeapDay ? delphiDay - 1 : delphiDay;
    serial = double(day) + KeepInDay(double(ticks) / double(ticksPerDay));
    return true;
}

// Date and time types are matched exactly and converted without going through a double. Any other
// type, such as a number or a string, uses asDouble, so the caller must have worked that out
// beforehand.
TSQLTimeStamp CellStamp(const QVariant& value, double asDouble)
{
    if (value.userType() == qMetaTypeId<TSQLTimeStamp>())
        return value.value<TSQLTimeStamp>();
    if (value.typeId() == QMetaType::QDateTime)
        return TSQLTimeStamp::FromDateTime(value.toDateTime());
    if (value.typeId() == QMetaType::QDate)
        return TSQLTimeStamp::FromDate(value.toDate());
    if (value.typeId() == QMetaType::QTime)
        return TSQLTimeStamp::FromTime(value.toTime());
    return TSQLTimeStamp::FromDouble(asDouble);
}

// The date-only cut keeps ten characters and so relies on ToString starting with a date of that
// length.
QString ExcelOutOfRangeText(const TSQLTimeStamp& stamp, bool dateOnly)
{
    const QString text = stamp.ToString();
    return dateOnly ? text.left(10) : text;
}

bool ExcelDateSerial(double delphiValue, double& serial)
{
    // NaN compares false with both bounds below, so it would slip through the range check without
    // this test.
    if (!std::isfinite(delphiValue))
        return false;
    const double day = std::floor(delphiValue);
    if (day < kExcelFirstDay || day > kExcelLastDay)
        return false;
    // The day and its fraction are handled apart: 45.5 has day 45, before the leap-day correction
    // ends, and gives 44 + 0.5 = 44.5.
    serial = (day < kExcelLeapDay ? day - 1 : day) + KeepInDay(delphiValue - day);
    return true;
}

// For a time without a date: a fraction that reaches or rounds to a full day becomes the last
// millisecond, so no day appears in the cell.
double ExcelTimeSerial(double fraction)
{
    return KeepInDay(fraction);
}

// to_chars without a precision writes the shortest text that reads back as the same double, with a
// dot in any locale: 0.1 stays "0.1". The buffer is far larger than such a text can get, so the
// error code is not needed.
QString ShortestNumberText(double v)
{
    char buffer[64];
    const auto r = std::to_chars(buffer, buffer + sizeof buffer, v);
    return QString::fromLatin1(buffer, int(r.ptr - buffer));
}

QChar CharFromDisplay(const QString& text)
{
    if (text.isEmpty())
        return QChar();
    // Comes before the "#" test so that a lone "#" means the character itself. Longer texts must
    // be "#" and a decimal code up to 65535: "#9" is a tab, and anything else gives the null
    // character.
    if (text.size() == 1)
        return text.at(0);
    if (text.startsWith(QLatin1Char('#'))) {
        bool ok = false;
        const int code = text.mid(1).toInt(&ok);
        return ok && code >= 0 && code <= 0xFFFF ? QChar(char16_t(code)) : QChar();
    }
    return QChar();
}

// Writes what CharFromDisplay reads back. A space lies below "!" and would be invisible, so it
// becomes "#32".
QString CharToDisplay(QChar ch)
{
    if (ch.unicode() >= u'!' && ch.unicode() <= 127)
        return QString(ch);
    return QLatin1Char('#') + QString::number(ch.unicode());
}

// The metrics come from Qt's font system, so a QGuiApplication must exist by the time this runs.
double THalvaneTextMeasurer::TextWidth(const QString& text, const QFont& font) const
{
    return QFontMetricsF(font).horizontalAdvance(text);
}

// Returns the measurer that was in use so that the caller can put it back later. Passing null
// restores the default one.
std::shared_ptr<const THalvaneTextMeasurer>
SetHalvaneTextMeasurer(std::shared_ptr<const THalvaneTextMeasurer> measurer)
{
    std::lock_guard<std::mutex> guard(measurerLock());
    // auto drops the reference, so this is a second owner of the old measurer and keeps it alive
    // across the assignment.
    auto previous = measurerStore();
    measurerStore() = measurer ? std::move(measurer) : std::make_shared<THalvaneTextMeasurer>();
    return previous;
}

int DisplayTextWidth(const QString& text, const QFont& font)
{
    std::shared_ptr<const THalvaneTextMeasurer> measurer;
    {
        // The lock covers only the copy of the pointer. Measuring runs outside it, so threads
        // don't wait for each other's text, and the copy keeps the measurer alive if another
        // thread replaces it meanwhile.
        std::lock_guard<std::mutex> guard(measurerLock());
        measurer = measurerStore();
    }
    // Rounded up so that the text is not cut: a width of 12.1 takes 13.
    return int(std::ceil(measurer->TextWidth(text, font)));
}

int InchToDots(double x)
{
    return int(nearest(x * kDotsPerInch));
}

// 210 mm is 595.28 dots and gives 595.
int MMToDots(double x)
{
    return int(nearest(x / kMMPerInch * kDotsPerInch));
}

double DotsToInch(double d)
{
    return d / kDotsPerInch;
}

double DotsToMM(double d)
{
    return d / kDotsPerInch * kMMPerInch;
}

// Scales, rounds to a whole number and scales back: 8.268 with 2 digits goes through 826.8 and 827
// to 8.27. Halves follow nearest, towards the even digit.
double RoundToDigits(int digits, double x)
{
    const double scale = std::pow(10.0, digits);
    return nearest(x * scale) / scale;
}

int UnitsToDots(THalvaneUnits units, double x)
{
    switch (units) {
    case unInch:
        return InchToDots(x);
    case unMillimeter:
        return MMToDots(x);
    case unDot:
        break;
    }
    return int(nearest(x));
}

// Inches are rounded to two decimals and millimetres to whole ones, while dots pass through
// unrounded. 595 dots give 8.26 inches or 210 mm, and UnitsToDots turns both back into 595.
double DotsToUnits(THalvaneUnits units, double d)
{
    switch (units) {
    case unInch:
        return RoundToDigits(2, d / kDotsPerInch);
    case unMillimeter:
        return nearest(d / kDotsPerInch * kMMPerInch);
    case unDot:
        break;
    }
    return d;
}

// A format without a case of its own gets A4 here and in PageHeightInches; the two fallbacks must
// name the same paper or the page gets mixed sides.
double PageWidthInches(THalvanePageFormat format)
{
    switch (format) {
    case pfLetter:
    case pfLegal:
    case pfFanfold:
        return 8.5;
    case pfA3:
        return 11.69;
    case pfA4:
        return 8.27;
    case pfA5:
        return 5.83;
    case pfB5_JIS:
        return 7.17;
    case pfUS_Std_Fanfold:
        return 14.88;
    default:
        return 8.27;
    }
}

double PageHeightInches(THalvanePageFormat format)
{
    switch (format) {
    case pfLetter:
    case pfUS_Std_Fanfold:
        return 11;
    case pfLegal:
        return 14;
    case pfA3:
        return 16.54;
    case pfA4:
        return 11.69;
    case pfA5:
        return 8.27;
    case pfB5_JIS:
        return 10.12;
    case pfFanfold:
        return 12;
    default:
        return 11.69;
    }
}

// Looks for the first charset type with this code page and throws EHalvaneError when there is
// none. Empty text returns before the search, so it never throws, even for an unsupported code
// page.
QByteArray WideToCodePage(const QString& text, int codePage)
{
    if (text.isEmpty())
        return QByteArray();
    for (int t = 0; t < CharsetTypeCount; ++t)
        if (GetCharsetTypeCodePage(TCharsetType(t)) == codePage)
            return EncodeText(text, TCharsetType(t));
    throw EHalvaneError(QStringLiteral("Code page %1 is not supported").arg(codePage));
}

QString ByteToHex(uint8_t b)
{
    return QString(QLatin1Char(kHexDigits[b >> 4])) + QLatin1Char(kHexDigits[b & 0xF]);
}

// A null or empty stream gives the bare prefix "0x".
QString StreamToHexText(QIODevice* stream)
{
    return QStringLiteral("0x") + hexOf(readAll(stream, kHexBlock));
}

QString StreamToHexBetween(QIODevice* stream, const QString& prefix, const QString& suffix,
                           int maxSize)
{
    return hexBetween(readAll(stream, kHexBlock), prefix, suffix, maxSize);
}

// Printable ASCII stays as it is, apart from the quote and the backslash. Other bytes become two
// backslashes and three octal digits: a line feed is \\012, a quote \\047. Empty input gives a
// pair of quotes even when quoted is false.
QString BytesToOctalEscaped(const QByteArray& bytes, bool quoted)
{
    if (bytes.isEmpty())
        return QStringLiteral("''");
    QString out;
    if (quoted)
        out += QLatin1Char('\'');
    for (char c : bytes) {
        const auto b = uint8_t(c);
        if (b >= 32 && b <= 126 && b != '\'' && b != '\\')
            out += QLatin1Char(char(b));
        else
            out +=
                QStringLiteral("\\\\") + QString::number(b, 8).rightJustified(3, QLatin1Char('0'));
    }
    if (quoted)
        out += QLatin1Char('\'');
    return out;
}

QString StreamToOctalEscaped(QIODevice* stream)
{
    return BytesToOctalEscaped(readAll(stream, kOctalBlock), false);
}

QString BlobToDB2Value(const QString& text)
{
    return hexBetween(ansiBytes(text), QStringLiteral("BLOB(X'"), QStringLiteral("')"),
                      kDB2MaxBlobBytes);
}

// Has no size limit, and empty text gives a bare "0x", which SQL Server reads as an empty binary
// value. BlobToHexValue differs only in that case, where it gives a pair of quotes.
QString BlobToMSSQLValue(const QString& text)
{
    return QStringLiteral("0x") + hexOf(ansiBytes(text));
}

QString BlobToHexValue(const QString& text)
{
    const QByteArray bytes = ansiBytes(text);
    return bytes.isEmpty() ? QStringLiteral("''") : QStringLiteral("0x") + hexOf(bytes);
}

QString BlobToOracleValue(const QString& text, TFieldType fieldType)
{
    // Counts characters of the text, while hexBetween below counts encoded bytes and refuses the
    // limit itself. A text of exactly 4000 characters therefore passes here, and as a CLOB it is
    // written out.
    if (text.size() > kOracleMaxBlobBytes)
        return QStringLiteral("'-- !!! LOB value is too long !!! --'");
    if (fieldType == ftOraClob) {
        QString quoted = text;
        quoted.replace(QLatin1Char('\''), QStringLiteral("''"));
        return QStringLiteral("TO_CLOB('%1')").arg(quoted);
    }
    return hexBetween(ansiBytes(text), QStringLiteral("HEXTORAW('"), QStringLiteral("')"),
                      kOracleMaxBlobBytes);
}

QString BlobToPostgreSQLValue(const QString& text)
{
    if (text.isEmpty())
        return QStringLiteral("''");
    const QString escaped = BytesToOctalEscaped(ansiBytes(text), false);
    // A quote inside the data has already become \\047, so only the empty result of
    // BytesToOctalEscaped starts with one. That result has its quotes already and must not get a
    // second pair.
    if (escaped.startsWith(QLatin1Char('\'')) || escaped.endsWith(QLatin1Char('\'')))
        return escaped;
    return QLatin1Char('\'') + escaped + QLatin1Char('\'');
}

// The limit counts characters before escaping. Quotes are doubled and the other special characters
// get a backslash, so it's becomes it''s; the escaped text comes back without quotes around it.
QString EscapeMySQLText(const QString& text)
{
    if (text.size() > kMySQLMaxTextChars)
        return kBlobTooLong;
    QString out;
    out.reserve(text.size() + 8);
    for (QChar ch : text) {
        switch (ch.unicode()) {
        case u'\'':
            out += QStringLiteral("''");
            break;
        case u'"':
            out += QStringLiteral("\\\"");
            break;
        case u'\\':
            out += QStringLiteral("\\\\");
            break;
        case kNulChar:
            out += QStringLiteral("\\0");
            break;
        case u'\n':
            out += QStringLiteral("\\n");
            break;
        case u'\r':
            out += QStringLiteral("\\r");
            break;
        case kSubstituteChar:
            out += QStringLiteral("\\Z");
            break;
        default:
            out += ch;
        }
    }
    return out;
}

// Takes an int so that unchecked values can be passed: those outside the picture kinds give null.
// The new graphic has its type but no image or bytes yet.
std::unique_ptr<THalvaneGraphic> CreateGraphicOfType(int type)
{
    if (type < gtBitmap || type >= gtNone)
        return nullptr;
    auto graphic = std::make_unique<THalvaneGraphic>();
    graphic->Type = THalvaneGraphicType(type);
    return graphic;
}

QString GraphicTypeExt(int type)
{
    // Indexed directly by the type value, so the order must follow the enumeration and a new kind
    // needs its entry at the same place.
    static const char* const kExt[] = {"bmp", "gif", "png",  "wmf", "emf",
                                       "ico", "pcx", "jpeg", "tiff"};
    if (type < gtBitmap || type >= gtNone)
        return QString();
    return QString::fromLatin1(kExt[type]);
}

// Tries the kinds in the order of their enumeration, and the first that accepts the bytes wins.
// The original bytes are kept for each kind, but only those that Qt decodes also get an Image. A
// kind whose Qt image plugin is not installed fails to load and is passed over. On failure the
// result is null and type stays gtNone.
std::unique_ptr<THalvaneGraphic> LoadGraphicDetectType(QIODevice* stream, int& type)
{
    type = gtNone;
    if (!stream)
        return nullptr;
    const QByteArray bytes = readAll(stream, kHexBlock);
    if (bytes.isEmpty())
        return nullptr;
    for (int kind = gtBitmap; kind < gtNone; ++kind) {
        if (kind == gtEMF)
            continue; // the metafile kind covers both
        auto graphic = CreateGraphicOfType(kind);
        if (kind == gtWMF) {
            if (!isWmf(bytes) && !isEmf(bytes))
                continue;
            graphic->Type = isEmf(bytes) ? gtEMF : gtWMF;
            graphic->Bytes = bytes;
        } else if (kind == gtPCX) {
            if (!isPcx(bytes))
                continue;
            graphic->Bytes = bytes;
        } else {
            if (!graphic->Image.loadFromData(bytes, qtFormatOf(kind)))
                continue;
            graphic->Bytes = bytes;
        }
        // Taken from the graphic, not from kind, because the metafile branch may have changed it
        // to gtEMF.
        type = graphic->Type;
        return graphic;
    }
    return nullptr;
}

// TColor keeps red in its lowest byte, so the bytes are written from low to high: 0x0000FF becomes
// "FF0000". The top byte is ignored.
QString ColorToHexRGB(TColor color)
{
    const auto c = uint32_t(color);
    return ByteToHex(uint8_t(c & 0xFF)) + ByteToHex(uint8_t((c >> 8) & 0xFF)) +
           ByteToHex(uint8_t((c >> 16) & 0xFF));
}

// ---------------------------------------------------------------- Office drawing records

namespace {

// The byte order is fixed to little-endian, so the records come out the same on any host.
void append16(QByteArray& out, uint16_t v)
{
    char b[2];
    qToLittleEndian<uint16_t>(v, b);
    out.append(b, 2);
}

void append32(QByteArray& out, uint32_t v)
{
    char b[4];
    qToLittleEndian<uint32_t>(v, b);
    out.append(b, 4);
}

} // namespace

void PutMsoHeader(QByteArray& out, uint16_t recordType, uint16_t version, uint16_t instance,
                  uint32_t length)
{
    // The version takes the low 4 bits and the instance the 12 above: version 2 with instance
    // 0x6E0 gives 0x6E02. Instance bits beyond those 12 are lost in the cast.
    append16(out, uint16_t((version & 0x0F) | (instance << 4)));
    append16(out, recordType);
    append32(out, length);
}

// The length goes out before the data and is not corrected afterwards, so HeaderLength has to
// agree with the bytes that WriteData appends.
void TmsoObject::WriteToBuffer(QByteArray& out) const
{
    PutMsoHeader(out, RecordType, Version, Instance, HeaderLength());
    WriteData(out);
}

// Sums the children recursively, each with its own header. Children are used without a null test
// here and in WriteData, so each entry must be set.
int TmsoContainer::TotalSize() const
{
    int size = kmsoHeader;
    for (const auto& child : Children)
        size += child->TotalSize();
    return size;
}

void TmsoContainer::WriteHeader(QByteArray& out) const
{
    PutMsoHeader(out, RecordType, Version, Instance, HeaderLength());
}

void TmsoContainer::WriteData(QByteArray& out) const
{
    for (const auto& child : Children)
        child->WriteToBuffer(out);
}

void TmsoFixed::WriteData(QByteArray& out) const
{
    for (const uint32_t w : Words)
        append32(out, w);
}

// Writes 18 bytes: the flags, then the first corner and the second, each as column, x, row, y. The
// order in the list is the order in the file.
void TmsoClientAnchor::WriteData(QByteArray& out) const
{
    append16(out, Flags);
    for (const uint16_t v : {Anchor.Col1, Anchor.X1, Anchor.Row1, Anchor.Y1, Anchor.Col2, Anchor.X2,
                             Anchor.Row2, Anchor.Y2})
        append16(out, v);
}

int TmsoOPT::TotalSize() const
{
    int size = kmsoHeader;
    // An entry is a 2-byte id and a 4-byte value. For a complex property the value is also the
    // byte length of its text, terminator included: "abc" writes 3 * 2 + 2 = 8 bytes, so its Value
    // must be 8.
    for (const TmsoOPTData& p : Properties)
        size += 6 + (p.IsComplex() ? int(p.Value) : 0);
    return size;
}

// Overrides the plain version because the instance field of this record holds the number of
// properties, known only when it is written.
void TmsoOPT::WriteToBuffer(QByteArray& out) const
{
    PutMsoHeader(out, RecordType, Version, uint16_t(Properties.size()), HeaderLength());
    WriteData(out);
}

void TmsoOPT::WriteData(QByteArray& out) const
{
    for (const TmsoOPTData& p : Properties) {
        append16(out, p.Id);
        append32(out, p.Value);
    }
    // The texts follow only after the whole table of ids and values, in the same order as their
    // entries, since nothing but that order and the lengths ties them together.
    for (const TmsoOPTData& p : Properties) {
        if (!p.IsComplex())
            continue;
        for (const QChar c : p.Text)
            append16(out, c.unicode());
        append16(out, 0);
    }
}

namespace {

uint16_t blipInstance(uint8_t kind)
{
    switch (kind) {
    case bkWMF:
        return 0x0216;
    case bkEMF:
        return 0x03D4;
    case bkJPEG:
        return 0x046A;
    case bkPNG:
        return 0x06E0;
    case bkDIB:
        return 0x07A8;
    default:
        return 0;
    }
}

} // namespace

// The record type is computed from the kind, so the numeric values of the kinds are part of the
// file format and must not be rearranged.
TmsoBLIPData::TmsoBLIPData(uint8_t kind, QByteArray bytes)
    : TmsoObject(uint16_t(kmsoBase + 0x18 + kind), 0, blipInstance(kind)), Kind(kind),
      Bytes(std::move(bytes))
{
}

void TmsoBLIPData::WriteData(QByteArray& out) const
{
    out.append(17, '\0');
    out.append(Bytes);
}

// A fixed block of 36 bytes with the kind written twice. BlipSize must be set before writing, as
// nothing here works it out from the picture.
void TmsoBSEData::WriteData(QByteArray& out) const
{
    out.append(char(Kind));
    out.append(char(Kind));
    out.append(16, '\0');
    append16(out, 0x00FF);
    append32(out, uint32_t(BlipSize));
    append32(out, References);
    append32(out, 0);
    out.append(2, '\0');
    out.append(char(0x3E));
    out.append(char(0x02));
}

// ---------------------------------------------------------------- style previews

namespace {

// Must equal the rows and bits of the pattern table below, as the drawing loops run over it.
constexpr int kTile = 4;
constexpr int kSampleLineInset = 10;
constexpr int kSampleTextMargin = 5;
constexpr int kSampleBorderInset = 2;
// Keeps the low seven bits of a colour index, so that 0x85 selects entry 5.
constexpr int kPaletteIndexBits = 0x7F;

// Rows of four pixels, bit 3 the leftmost; one distinct motif per pattern 2-18.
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

// A border style's pen: width, dash runs (on, off, on, off ...; empty: solid), double.
struct TBorderLook {
    int Width = 1;
    std::vector<int> Runs;
    bool Double = false;
};

// Width and dash runs are chosen apart, so a medium style shares its runs with the thin one:
// medium dash-dot is width 2 with 7, 4, 3, 4. A style without a case is a solid line one pixel
// wide.
TBorderLook BorderLook(TxlsBorderStyle style)
{
    TBorderLook look;
    switch (style) {
    case bstMedium:
    case bstMediumDashed:
    case bstMediumDashDot:
    case bstMediumDashDotDot:
    case bstSlantedDashDot: look.Width = 2; break;
    case bstThick: look.Width = 3; break;
    default: break;
    }
    // Each list has an even number of runs, which DrawXlsBorderLine relies on: it draws the even
    // entries, and an odd count would make two drawn runs meet at the wrap.
    switch (style) {
    case bstDashed:
    case bstMediumDashed: look.Runs = {7, 7}; break;
    case bstDotted: look.Runs = {3, 3}; break;
    case bstHair: look.Runs = {2, 2}; break;
    case bstDashDot:
    case bstMediumDashDot:
    case bstSlantedDashDot: look.Runs = {7, 4, 3, 4}; break;
    case bstDashDotDot:
    case bstMediumDashDotDot: look.Runs = {7, 4, 3, 4, 3, 4}; break;
    case bstDouble: look.Double = true; break;
    default: break;
    }
    return look;
}

void FillPatternTiles(QPainter& painter, const QRect& box, TxlsPattern pattern, const QColor& pen)
{
    painter.save();
    // The last tiles stick out when the box is no multiple of 4: a width of 10 starts tiles at 0,
    // 4 and 8, and the clip cuts the last one. Intersecting keeps a clip that the caller has set.
    painter.setClipRect(box, Qt::IntersectClip);
    for (int y = box.top(); y <= box.bottom(); y += kTile)
        for (int x = box.left(); x <= box.right(); x += kTile)
            DrawXlsPatternTile(painter, x, y, pattern, pen);
    painter.restore();
}

} // namespace

QColor XlsColorOf(int index)
{
    // The palette entries after the 40 colours.
    static constexpr std::array<uint32_t, kXlsPaletteSize - kXlsColorCount> kExtra = {
        0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,
        0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF};
    // After the mask even a negative index lies between 0 and 127, so only the upper end needs a
    // check. Indexes past the palette give black.
    const int i = index & kPaletteIndexBits;
    if (i >= kXlsPaletteSize)
        return QColor(Qt::black);
    const uint32_t rgb =
        i < kXlsColorCount ? XlsColorRGB(TxlsColor(i)) : kExtra[size_t(i - kXlsColorCount)];
    // Here red is in the high byte, the reverse of the TColor order in ColorToHexRGB.
    return QColor(int((rgb >> 16) & 0xFF), int((rgb >> 8) & 0xFF), int(rgb & 0xFF));
}

std::array<uint8_t, 4> XlsPatternTile(TxlsPattern pattern)
{
    return pattern <= ptThinThinSpots ? kPatternTiles[pattern] : kPatternTiles[ptNone];
}

// Paints only the set bits, so the background must be filled beforehand. A row of 0xA, binary
// 1010, paints columns 0 and 2.
void DrawXlsPatternTile(QPainter& painter, int x, int y, TxlsPattern pattern, const QColor& pen)
{
    const std::array<uint8_t, 4> tile = XlsPatternTile(pattern);
    for (int row = 0; row < kTile; ++row)
        for (int column = 0; column < kTile; ++column)
            if (tile[size_t(row)] & (0x8 >> column))
                painter.fillRect(x + column, y + row, 1, 1, pen);
}

// Starts at x, y and runs right or down for length pixels; thicker styles spread across that line.
// Nothing is drawn for bstNone or a length that is not positive.
void DrawXlsBorderLine(QPainter& painter, int x, int y, int length, bool vertical,
                       TxlsBorderStyle style, const QColor& color)
{
    if (style == bstNone || length <= 0)
        return;
    const TBorderLook look = BorderLook(style);
    // Pixel runs along the line; the pen's thickness across it.
    auto run = [&](int from, int count) {
        const int across = look.Width;
        // Integer division gives offset 0 for widths 1 and 2 and -1 for width 3: a thick line is
        // centred, a medium one takes the line and the pixel after it.
        const int first = -(across - 1) / 2;
        if (look.Double) {
            // Two one-pixel lines on either side leave the line itself open, three pixels in all.
            for (int offset : {-1, 1}) {
                if (vertical)
                    painter.fillRect(x + offset, y + from, 1, count, color);
                else
                    painter.fillRect(x + from, y + offset, count, 1, color);
            }
        } else if (vertical) {
            painter.fillRect(x + first, y + from, across, count, color);
        } else {
            painter.fillRect(x + from, y + first, count, across, color);
        }
    };
    if (look.Runs.empty()) {
        run(0, length);
        return;
    }
    int at = 0;
    // A length of 20 with runs 7, 4, 3, 4 draws pixels 0-6 and 11-13, then wraps and draws 18-19,
    // the last run cut to fit.
    for (size_t i = 0; at < length; i = (i + 1) % look.Runs.size()) {
        const int count = std::min(look.Runs[i], length - at);
        if (i % 2 == 0)
            run(at, count);
        at += look.Runs[i];
    }
}

void DrawBorderStyleSample(QPainter& painter, const QRect& box, TxlsBorderStyle style,
                           const QColor& color)
{
    painter.save();
    if (style == bstNone) {
        painter.setPen(QColor(Qt::black));
        painter.drawText(box, Qt::AlignCenter, LoadMessage(sHVM_BorderStyleNone));
    } else {
        const int from = box.left() + kSampleLineInset;
        const int to = box.left() + box.width() - kSampleLineInset;
        // The length is the box width less both insets, so a box of 20 pixels or less shows no
        // line.
        DrawXlsBorderLine(painter, from, box.top() + box.height() / 2, to - from, false, style, color);
    }
    painter.restore();
}

void DrawXlsPatternSample(QPainter& painter, const QRect& box, TxlsPattern pattern,
                          TxlsColor background, TxlsColor foreground)
{
    painter.save();
    if (pattern == ptNone) {
        painter.fillRect(box, QColor(Qt::white));
        painter.setPen(QColor(Qt::black));
        painter.drawText(box, Qt::AlignCenter, LoadMessage(sHVM_BorderStyleNone));
    } else {
        // The solid pattern has an empty tile, so only this background shows and the foreground
        // has no effect.
        painter.fillRect(box, XlsColorOf(background));
        FillPatternTiles(painter, box, pattern, XlsColorOf(foreground));
    }
    painter.restore();
}

// Paints in layers: fill, pattern, text, underline and then the borders, so that the borders stay
// visible over the rest.
void DrawXlsFormatSample(QPainter& painter, const QRect& box, const TxlsFormat& format,
                         const QString& text)
{
    painter.save();
    // Without a pattern the cell has no fill in the workbook, whatever its background.
    const TxlsFill& fill = format.Fill;
    painter.fillRect(box, fill.Pattern == ptNone ? QColor(Qt::white) : XlsColorOf(fill.Background));
    if (fill.Pattern > ptSolid)
        FillPatternTiles(painter, box, fill.Pattern, XlsColorOf(fill.Foreground));

    // Points at the screen's 96 dots per inch, whatever the device says.
    QFont font = format.Font.ToFont();
    // Qt knows a single underline only; the four kinds are drawn by hand further down, and Qt's
    // own would show as an extra line.
    font.setUnderline(false);
    // Whole-number arithmetic: 10 points, also used when no size is set, give 13 pixels and 12
    // give 16. The lower bound of 6 keeps tiny fonts visible.
    font.setPixelSize(std::max(6, (format.Font.Size > 0 ? format.Font.Size : 10) * 4 / 3));
    painter.setFont(font);
    const QFontMetrics metrics(font);
    const int textWidth = metrics.horizontalAdvance(text);
    // The left position serves for each alignment other than centre and right, just as the bottom
    // position below serves for those not named there.
    int x = box.left() + kSampleTextMargin;
    if (format.Alignment.Horizontal == halCenter)
        x = box.left() + (box.width() - textWidth) / 2;
    else if (format.Alignment.Horizontal == halRight)
        x = box.left() + box.width() - kSampleTextMargin - textWidth;
    int top = box.top() + box.height() - kSampleTextMargin - metrics.height();
    if (format.Alignment.Vertical == valTop)
        top = box.top() + kSampleTextMargin;
    else if (format.Alignment.Vertical == valCenter || format.Alignment.Vertical == valJustify)
        top = box.top() + (box.height() - metrics.height()) / 2;
    // drawText with a point expects the baseline, not the top of the text.
    const int baseline = top + metrics.ascent();
    const QColor ink = XlsColorOf(format.Font.Color);
    painter.setPen(ink);
    painter.drawText(x, baseline, text);

    // Single kinds under the text, accounting kinds lower across the cell; the second line
    // of a double kind two line widths below the first.
    const TxlsFontUnderline underline = format.Font.Underline;
    if (underline != fulNone) {
        const int width = std::max(1, metrics.lineWidth());
        const bool accounting = underline == fulSingleAccounting || underline == fulDoubleAccounting;
        const bool twice = underline == fulDouble || underline == fulDoubleAccounting;
        const int left = accounting ? box.left() + kSampleTextMargin : x;
        const int length = accounting ? box.width() - 2 * kSampleTextMargin : textWidth;
        // At least one pixel below the baseline, even if the font reports an underline position of
        // 0.
        const int y = baseline + std::max(1, metrics.underlinePos()) + (accounting ? width : 0);
        painter.fillRect(left, y, length, width, ink);
        if (twice)
            painter.fillRect(left, y + 2 * width, length, width, ink);
    }

    const int l = box.left() + kSampleBorderInset;
    const int t = box.top() + kSampleBorderInset;
    // The last pixel of the box is left + width - 1. With left 0 and width 20 the borders run from
    // 2 to 17, hence the + 1 in the lengths. The inset leaves room for the pixel that thick and
    // double lines take outside the line.
    const int r = box.left() + box.width() - 1 - kSampleBorderInset;
    const int b = box.top() + box.height() - 1 - kSampleBorderInset;
    const TxlsBorders& borders = format.Borders;
    DrawXlsBorderLine(painter, l, t, r - l + 1, false, borders.Top.Style, XlsColorOf(borders.Top.Color));
    DrawXlsBorderLine(painter, l, b, r - l + 1, false, borders.Bottom.Style, XlsColorOf(borders.Bottom.Color));
    DrawXlsBorderLine(painter, l, t, b - t + 1, true, borders.Left.Style, XlsColorOf(borders.Left.Color));
    DrawXlsBorderLine(painter, r, t, b - t + 1, true, borders.Right.Style, XlsColorOf(borders.Right.Color));
    painter.restore();
}

void FillBoxColor(QPainter& painter, const QRect& box, const QColor& color)
{
    painter.save();
    painter.fillRect(box, color);
    painter.setPen(QColor(Qt::darkGray));
    painter.setBrush(Qt::NoBrush);
    // A one-pixel pen draws a rectangle one pixel wider and higher than its size, so it is shrunk
    // to keep the frame inside the box.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
    painter.restore();
}

void FillBoxXlsColor(QPainter& painter, const QRect& box, TxlsColor color)
{
    FillBoxColor(painter, box, XlsColorOf(color));
}

void SetFontStyle(QFont& font, THalvaneFontStyle style, bool on)
{
    switch (style) {
    case hfsBold: font.setBold(on); break;
    case hfsItalic: font.setItalic(on); break;
    case hfsUnderline: font.setUnderline(on); break;
    case hfsStrikeOut: font.setStrikeOut(on); break;
    }
}

// Changes the one flag and keeps the others; the casts are there because the bit operators give a
// plain integer.
void SetStyleFlag(TxlsFontStyles& styles, TxlsFontStyle flag, bool on)
{
    styles = on ? TxlsFontStyles(styles | flag) : TxlsFontStyles(styles & ~flag);
}

void SetXlsCaptionFormatDefaults(TxlsFormat& format)
{
    // The reset has to come first, since it would wipe out the bold flag.
    format.ResetToDefault();
    SetStyleFlag(format.Font.Style, xfsBold, true);
}

} // namespace harlock
