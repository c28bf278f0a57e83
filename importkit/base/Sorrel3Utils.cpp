/*
 * Converts the texts an import meets: dates and times read by masks, elapsed times, column
 * letters, Base64, hex digits and the ANSI and OEM code pages. TryTextToDateTime is the broadest
 * date reader; it tries a chain of readings and stops at the first that fits. Most of its links
 * lead to TryParseDateByFormat, which works on copies of text and mask while the take helpers cut
 * what they matched from the front of both. DateTextOrSerial tests a text by sending it back
 * through that chain. Base64EncodeText and the hex functions go through the ANSI page, so their
 * results depend on it.
 */
#include "importkit/base/Sorrel3Utils.h"

#include "foundation/charsets/Charsets.h"
#include "foundation/charsets/EncoderStream.h"
#include "foundation/util/SysErrors.h"

#include <QFile>
#include <QFileInfo>
#include <QLocale>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>

namespace harlock {

namespace {

constexpr QChar kNoBreakSpace = QChar(0xA0);
constexpr int kMinMaskLength = 5;
constexpr int kBase64LineLength = 76;
// One below the code of A, so that A counts as 1 and column letters have no zero digit.
constexpr int kFirstLetter = 'A' - 1;
// The serials TDateTime can hold: 0001-01-01 to 9999-12-31.
constexpr double kMinDateSerial = -693593.0;
// This is the day after 9999-12-31 and is compared with a strict less-than, so any time within
// that last day still fits.
constexpr double kMaxDateSerial = 2958466.0;
constexpr int kTwoDigitYearPivot = 70;

const char* const kEnglishLongMonths[12] = {"January", "February", "March",     "April",
                                            "May",     "June",     "July",      "August",
                                            "September", "October", "November", "December"};
const char* const kEnglishShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// dpFraction counts ticks of the server's 1/10000 second.
enum TDatePart { dpYear, dpMonth, dpDay, dpHour, dpMinute, dpSecond, dpFraction };
constexpr int kFractionDigits = 4;
constexpr int kTicksPerSecond = 10000;

// Reads a numeric token at the front of mask; false fails the parse.
bool takeNumber(QString& text, QString& mask, const QStringList& tokens, TDatePart part,
                int& value)
{
    // The callers list the longest token first, so "YYYY" is taken as one year and not as four
    // one-letter ones.
    for (const QString& token : tokens) {
        const qsizetype p = mask.indexOf(token);
        if (p < 0)
            continue;
        if (token.size() == 1 ? text.size() < p : text.size() <= p)
            continue;
        qsizetype want = token.size();
        // A one-letter day, month, hour, minute or second takes one digit or two ("30"
        // by "d").
        if (token.size() == 1 && part != dpYear && p + 1 < text.size() && text.at(p).isDigit() &&
            text.at(p + 1).isDigit())
            want = 2;
        // May be shorter than the token when the text ends early: "YYYY" over "850" reads the year
        // 850.
        const QString chars = text.mid(p, want);
        bool ok = false;
        int v = chars.toInt(&ok);
        if (!ok)
            v = 0;
        // A result of 0 is either a real zero or a failed conversion. The digits alone are then
        // tried, so "7x" under "DD" gives 7, and both characters are still consumed.
        if (v == 0) {
            const QString digits = DigitsOnly(chars);
            // Hours, minutes and seconds may be zero, but at least one digit must be there; the
            // date parts have their own test for zero below.
            if (part >= dpHour && digits.isEmpty())
                return false;
            v = digits.toInt(&ok);
            if (!ok)
                v = 0;
        }
        if (v == 0 && part <= dpDay)
            return false;
        // Two-letter years split at 70: 69 becomes 2069 and 70 becomes 1970. A one-letter year is
        // a single digit added to 2000, so 7 is 2007. Four-letter years stay as read.
        if (part == dpYear) {
            if (token.size() == 2)
                v += v < kTwoDigitYearPivot ? 2000 : 1900;
            else if (token.size() == 1)
                v += 2000;
        }
        value = v;
        text.remove(0, chars.size());
        mask.remove(0, token.size());
        return true;
    }
    return false;
}

// A run of "z" at the front of mask: up to as many digits of a fraction of a second, in
// ticks of 1/10000 second (digits past the fourth are dropped).
bool takeFraction(QString& text, QString& mask, int& ticks)
{
    qsizetype letters = 0;
    while (letters < mask.size() && mask.at(letters) == QLatin1Char('Z'))
        ++letters;
    qsizetype digits = 0;
    int value = 0;
    // isDigit also accepts digits of other scripts, whose codes minus '0' would not be 0 to 9,
    // hence the ASCII limit.
    while (digits < letters && digits < text.size() && text.at(digits).isDigit() &&
           text.at(digits).unicode() < 128) {
        if (digits < kFractionDigits)
            value = value * 10 + (text.at(digits).unicode() - '0');
        ++digits;
    }
    if (digits == 0)
        return false;
    // Scales a short fraction to ticks: "5" becomes 5000 and "123" becomes 1230.
    for (qsizetype d = digits; d < kFractionDigits; ++d)
        value *= 10;
    ticks = value;
    text.remove(0, digits);
    // The whole run of letters goes, even if the text had fewer digits, so a mask with "zzzz" also
    // accepts ".5".
    mask.remove(0, letters);
    return true;
}

bool takeMonthName(QString& text, QString& mask, bool longNames, const TFormatSettings& settings,
                   int& month)
{
    const QStringList& local = longNames ? settings.LongMonthNames : settings.ShortMonthNames;
    for (int pass = 0; pass < 2; ++pass)
        for (int m = 0; m < 12; ++m) {
            const QString name = pass == 0 ? QString::fromLatin1(longNames ? kEnglishLongMonths[m]
                                                                           : kEnglishShortMonths[m])
                                           : local.value(m);
            // A list with fewer than twelve names yields empty strings here; they must be skipped
            // because any text contains the empty string.
            if (name.isEmpty() || !text.contains(name, Qt::CaseInsensitive))
                continue;
            month = m + 1;
            text.remove(0, name.size());
            mask.remove(0, longNames ? 4 : 3);
            return true;
        }
    return false;
}

// Corrects an hour that has already been read, so the hour token has to stand before this one in
// the mask. 3 with PM becomes 15, 12 with PM stays 12, and 12 with AM becomes 0. A marker that
// does not begin with P counts as morning.
bool takeAmPm(QString& text, QString& mask, int& hour)
{
    static const QString tokens[] = {QStringLiteral("AP"), QStringLiteral("A/P"),
                                     QStringLiteral("AMPM"), QStringLiteral("AM/PM")};
    for (const QString& token : tokens) {
        const qsizetype p = mask.indexOf(token);
        if (p < 0 || p >= text.size())
            continue;
        const QChar c = text.at(p);
        if (c == QLatin1Char('P') || c == QLatin1Char('p')) {
            if (hour < 12)
                hour += 12;
        } else if (hour == 12) {
            hour = 0;
        }
        text.remove(0, 2);
        mask.remove(0, token.size());
        return true;
    }
    return false;
}

bool isFiniteSerial(double v)
{
    return std::isfinite(v) && v > kMinDateSerial && v < kMaxDateSerial;
}

// Tries a date with an optional time first, then a time alone. The exceptions of a failed
// conversion end here and become false, so that the caller can go on to its next reading.
bool standardConversion(const QString& text, const TFormatSettings& settings, TDateTime& value)
{
    try {
        value = StrToDateTimeWithFraction(text, kFractionDigits, settings);
        return true;
    } catch (const Exception&) {
    }
    try {
        value = StrToTimeWithFraction(text, kFractionDigits, settings);
        return true;
    } catch (const Exception&) {
    }
    return false;
}

const TFormatSettings& systemLocaleSettings()
{
    // Read once at the first call and kept; a later change of the system locale is not seen until
    // the program restarts.
    static const TFormatSettings settings = TFormatSettings::FromLocale(QLocale::system());
    return settings;
}

} // namespace

bool TryParseDateByFormat(const QString& source, const QString& sourceMask,
                          const TFormatSettings& settings, TDateTime& value, bool whole)
{
    if (source.isEmpty() || sourceMask.size() < kMinMaskLength)
        return false;
    QString text = source;
    // Makes the tokens independent of case, so "mm" is a month wherever it stands and minutes need
    // "nn". Literal letters are raised too: the T of an ISO mask matches only a capital T in the
    // text.
    QString mask = sourceMask.toUpper();
    // Parts the mask does not mention stay 0. That suits the time, but a mask without a year fails
    // the year test at the end.
    int parts[dpFraction + 1] = {};
    static const QStringList years = {QStringLiteral("YYYY"), QStringLiteral("YY"),
                                      QStringLiteral("Y")};
    static const QStringList months = {QStringLiteral("MM"), QStringLiteral("M")};
    static const QStringList days = {QStringLiteral("DD"), QStringLiteral("D")};
    static const QStringList hours = {QStringLiteral("HH"), QStringLiteral("H")};
    static const QStringList minutes = {QStringLiteral("NN"), QStringLiteral("N")};
    static const QStringList seconds = {QStringLiteral("SS"), QStringLiteral("S")};
    // Each successful branch removes at least one character of the mask, which is what ends the
    // loop. A new token must do the same.
    while (!mask.isEmpty()) {
        bool ok = true;
        switch (mask.at(0).unicode()) {
        case 'Y':
            ok = takeNumber(text, mask, years, dpYear, parts[dpYear]);
            break;
        case 'M':
            if (mask.startsWith(QLatin1String("MMMM")))
                ok = takeMonthName(text, mask, true, settings, parts[dpMonth]);
            else if (mask.startsWith(QLatin1String("MMM")))
                ok = takeMonthName(text, mask, false, settings, parts[dpMonth]);
            else
                ok = takeNumber(text, mask, months, dpMonth, parts[dpMonth]);
            break;
        case 'D':
            ok = takeNumber(text, mask, days, dpDay, parts[dpDay]);
            break;
        case 'H':
            ok = takeNumber(text, mask, hours, dpHour, parts[dpHour]);
            break;
        case 'N':
            ok = takeNumber(text, mask, minutes, dpMinute, parts[dpMinute]);
            break;
        case 'S':
            ok = takeNumber(text, mask, seconds, dpSecond, parts[dpSecond]);
            break;
        case 'Z':
            ok = takeFraction(text, mask, parts[dpFraction]);
            break;
        case 'A':
            ok = takeAmPm(text, mask, parts[dpHour]);
            break;
        default:
            // Other characters are separators and must match exactly, blanks included.
            ok = !text.isEmpty() && text.at(0) == mask.at(0);
            if (ok) {
                text.remove(0, 1);
                mask.remove(0, 1);
            }
            break;
        }
        if (!ok)
            return false;
    }
    if (whole) {
        // Digits past the server's 1/10000 s are no more text ("12:00:00.123456").
        if (sourceMask.endsWith(QLatin1Char('z'), Qt::CaseInsensitive))
            while (!text.isEmpty() && text.at(0).isDigit() && text.at(0).unicode() < 128)
                text.remove(0, 1);
        if (!text.trimmed().isEmpty())
            return false;
    }
    TDateTime date = 0;
    if (parts[dpYear] < 1 || parts[dpYear] > 9999 ||
        !TryEncodeDateValue(parts[dpYear], parts[dpMonth], parts[dpDay], date))
        return false;
    constexpr int kHoursPerDay = 24, kMinutesPerHour = 60;
    // The lower bounds matter because toInt accepts a sign: "-5" under "HH" arrives here as -5.
    if (parts[dpHour] < 0 || parts[dpHour] >= kHoursPerDay || parts[dpMinute] < 0 ||
        parts[dpMinute] >= kMinutesPerHour || parts[dpSecond] < 0 ||
        parts[dpSecond] >= kMinutesPerHour || parts[dpFraction] < 0 ||
        parts[dpFraction] >= kTicksPerSecond)
        return false;
    // Counts the time in 1/10000 second and divides by the 864000000 of them in a day: 06:00:00 is
    // 216000000, which gives 0.25.
    const TDateTime time =
        (((parts[dpHour] * 60.0 + parts[dpMinute]) * 60.0 + parts[dpSecond]) * kTicksPerSecond +
         parts[dpFraction]) /
        (86400.0 * kTicksPerSecond);
    // In a negative TDateTime the fraction still measures time forward from midnight, so it is
    // subtracted: 06:00 on 1899-12-29, day -1, is -1.25 and not -0.75.
    value = date < 0 ? date - time : date + time;
    return true;
}

TDateTime ParseDateByFormat(const QString& source, const QString& sourceMask,
                            const TFormatSettings& settings)
{
    TDateTime value = 0;
    return TryParseDateByFormat(source, sourceMask, settings, value) ? value : 0;
}

TDateTime ParseDateByFormat(const QString& text, const QString& mask)
{
    return ParseDateByFormat(text, mask, TFormatSettings());
}

bool TryTextToDateTime(const QString& source, const TFormatSettings& settings, TDateTime& value)
{
    // Masks compare separators exactly, so a no-break space in the text would not match the plain
    // blank of a mask.
    const QString text = NoBreakToSpace(source);
    // The attempts write here and value is set only on success, which keeps it untouched when they
    // all fail.
    TDateTime result = 0;
    if (standardConversion(text, settings, result)) {
        value = result;
        return true;
    }
    // A mask reads the whole text: a time after a date is never dropped.
    if (TryParseDateByFormat(text, settings.ShortDateFormat, settings, result, true)) {
        value = result;
        return true;
    }
    TFormatSettings system = systemLocaleSettings();
    system.ShortDateFormat = settings.ShortDateFormat;
    if (standardConversion(text, system, result)) {
        value = result;
        return true;
    }
    QString number = text.trimmed();
    if (settings.DecimalSeparator != QLatin1Char('.'))
        number.replace(settings.DecimalSeparator, QLatin1Char('.'));
    bool ok = false;
    const double serial = number.toDouble(&ok);
    if (ok && isFiniteSerial(serial)) {
        value = serial;
        return true;
    }
    // ISO forms, which the export's data files write: unambiguous in any locale.
    for (const char* iso :
         {"yyyy-mm-ddThh:nn:ss.zzzz", "yyyy-mm-ddThh:nn:ss", "yyyy-mm-dd hh:nn:ss.zzzz",
          "yyyy-mm-dd hh:nn:ss.zzz", "yyyy-mm-dd hh:nn:ss", "yyyy-mm-dd"})
        if (TryParseDateByFormat(text, QString::fromLatin1(iso), settings, result, true)) {
            value = result;
            return true;
        }
    // The page's and the system locale's short dates, which the export writes by default,
    // alone or with a time ("15 Jun 1850 08:09:10").
    for (const QString& date : {settings.ShortDateFormat, systemLocaleSettings().ShortDateFormat})
        for (const char* time : {"", " hh:nn:ss.zzzz", " hh:nn:ss.zzz", " hh:nn:ss", " hh:nn"})
            if (TryParseDateByFormat(text, date + QLatin1String(time), settings, result, true)) {
                // The time is appended to the date format after a blank, and the empty one tries
                // the date alone. Since the whole text must be used up, a short mask cannot accept
                // a longer text and lose its seconds.
                value = result;
                return true;
            }
    return false;
}

QString DigitsOnly(const QString& text)
{
    QString out;
    for (const QChar c : text)
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9'))
            out += c;
    return out;
}

QString DateTextOrSerial(const QString& text, TDateTime value, const TFormatSettings& settings)
{
    TDateTime back = 0;
    // There are 864000000 ticks of 1/10000 second in a day, so the two values may differ by less
    // than half a tick.
    if (TryTextToDateTime(text, settings, back) && std::abs(back - value) * 864000000.0 < 0.5)
        return text;
    // Seventeen significant digits are enough to bring back the same double.
    QString serial = QString::number(value, 'g', 17);
    if (settings.DecimalSeparator != QLatin1Char('.'))
        serial.replace(QLatin1Char('.'), settings.DecimalSeparator);
    return serial;
}

QString ElapsedTimeText(double days, QChar timeSeparator, QChar decimalSeparator)
{
    // The total is rounded before it is split, so that 59.9996 seconds carries into the next
    // minute and cannot show as 60. Hours are not padded: -0.25 gives "-6:00:00".
    const int64_t ms = std::llround(std::abs(days) * 86400000.0);
    QString text = QStringLiteral("%1%2%3%4%5%6")
                       .arg(days < 0 ? QStringLiteral("-") : QString())
                       .arg(ms / 3600000)
                       .arg(timeSeparator)
                       .arg(ms / 60000 % 60, 2, 10, QLatin1Char('0'))
                       .arg(timeSeparator)
                       .arg(ms / 1000 % 60, 2, 10, QLatin1Char('0'));
    if (ms % 1000 != 0)
        text += decimalSeparator + QStringLiteral("%1").arg(ms % 1000, 3, 10, QLatin1Char('0'));
    return text;
}

QString NoBreakToSpace(const QString& text)
{
    QString out = text;
    out.replace(kNoBreakSpace, QLatin1Char(' '));
    return out;
}

int LettersBase26(const QString& letters, int maxLetters, int (*digit)(QChar))
{
    if (letters.isEmpty() || (maxLetters > 0 && letters.size() > maxLetters))
        return 0;
    // Clamping after each letter keeps the 64-bit product from overflowing and lets a long text
    // stop at INT_MAX or INT_MIN.
    int64_t n = 0;
    for (QChar c : letters)
        n = std::clamp<int64_t>(n * 26 + digit(c), INT_MIN, INT_MAX);
    return int(n);
}

int LettersToColumnNumber(const QString& letters)
{
    constexpr int kMaxLetters = 3;
    // "BC" is 2 * 26 + 3 = 55. Case is not folded, so "a" gives 33; pass capitals.
    return LettersBase26(letters, kMaxLetters, [](QChar c) { return int(c.unicode()) - kFirstLetter; });
}

QByteArray BinaryTextToBytes(const QString& text)
{
    QByteArray out(text.size(), Qt::Uninitialized);
    // Only the low byte survives: U+0141 becomes 0x41. Text made by BytesToBinaryText has no
    // higher units and comes back unchanged.
    for (qsizetype i = 0; i < text.size(); ++i)
        out[i] = char(text.at(i).unicode() & 0xFF);
    return out;
}

QString BytesToBinaryText(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes);
}

QByteArray Base64Encode(const QByteArray& bytes)
{
    const QByteArray flat = bytes.toBase64();
    QByteArray out;
    out.reserve(flat.size() + flat.size() / kBase64LineLength * 2 + 2);
    for (qsizetype i = 0; i < flat.size(); i += kBase64LineLength) {
        // The break goes between lines, so the last has none after it: 58 bytes encode to 80
        // characters, written as 76, CR LF and 4.
        if (i > 0)
            out += "\r\n";
        out += flat.mid(i, kBase64LineLength);
    }
    return out;
}

QByteArray Base64Decode(const QByteArray& text)
{
    QByteArray clean;
    clean.reserve(text.size());
    // This drops the line breaks that Base64Encode inserts. The URL variant's "-" and "_" are
    // dropped as well, not translated.
    for (const char c : text)
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
            c == '+' || c == '/' || c == '=')
            clean += c;
    return QByteArray::fromBase64(clean);
}

void CheckSourceFileName(const QString& fileName)
{
    if (fileName.isEmpty())
        throw Exception(QStringLiteral("File name is not defined"));
    // isFile is false for a directory too, so a folder's name is reported as not found.
    if (!QFileInfo(fileName).isFile())
        throw Exception(QStringLiteral("File %1 not found").arg(fileName));
}

QByteArray FileToBase64Text(const QString& fileName)
{
    QFile file(fileName);
    // An unreadable file and an empty one give the same result; a caller that must tell them apart
    // has to check first.
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return Base64Encode(file.readAll());
}

QByteArray Base64EncodeText(const QString& text)
{
    return Base64Encode(SorrelAnsiBytes(text));
}

QByteArray Base64DecodeText(const QString& text)
{
    // Returns raw bytes; to undo Base64EncodeText, pass them on to SorrelAnsiText.
    return Base64Decode(text.toLatin1());
}

QByteArray SorrelAnsiBytes(const QString& text)
{
    // The page is looked up at each call, so bytes read back with SorrelAnsiText need the same
    // page in force.
    return EncodeText(text, CodePageCharsetType(GetAnsiCodePage()));
}

QString SorrelAnsiText(const QByteArray& bytes)
{
    return DecodeText(bytes, CodePageCharsetType(GetAnsiCodePage()));
}

QByteArray StrToHexText(const QString& text)
{
    return SorrelAnsiBytes(text).toHex();
}

bool HexTextToStr(const QByteArray& hex, QString& text)
{
    if (hex.size() % 2 != 0)
        return false;
    // fromHex skips characters that are not hex digits, so they have to be refused beforehand.
    // Empty input passes and gives the text of no bytes.
    for (const char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c)))
            return false;
    text = SorrelAnsiText(QByteArray::fromHex(hex));
    return true;
}

QString SorrelOemToAnsi(const QString& text)
{
    // Encoding recovers the bytes behind text that was read in the ANSI page, and decoding reads
    // those bytes again in the matching OEM page.
    const int ansi = GetAnsiCodePage();
    return DecodeText(EncodeText(text, CodePageCharsetType(ansi)),
                      CodePageCharsetType(GetOemCodePage(ansi)));
}

QString SorrelAnsiToOem(const QString& text)
{
    const int ansi = GetAnsiCodePage();
    return DecodeText(EncodeText(text, CodePageCharsetType(GetOemCodePage(ansi))),
                      CodePageCharsetType(ansi));
}

} // namespace harlock
