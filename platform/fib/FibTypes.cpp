/*
 * Converts server dates, times and scaled numbers to and from Qt values, doubles and text, and
 * looks up character sets by id or name. A time stamp is a QDate plus a count of 1/10,000 s ticks;
 * the server form and the double form each shift the Julian day by their own base. A decimal is an
 * integer with a power of ten, and changing its scale goes through its text and back into the
 * parser, which does the rounding and the range check. Registering the converters lets QVariant
 * use the same methods.
 */
#include "platform/fib/FibTypes.h"

#include <QDateTime>
#include <QRegularExpression>

#include <cmath>
#include <limits>

namespace harlock {

namespace {

// ISC_DATE counts days from 1858-11-17 (Julian day 2400001).
constexpr qint64 IscDateJulianBase = 2400001;
// The date-time doubles count days from 1899-12-30 (Julian day 2415019).
constexpr qint64 DateTimeJulianBase = 2415019;
// The most fraction digits TFIBDecimal::toLatin1 writes in its own buffer.
constexpr int kMaxFractionDigits = 40;

struct CharsetEntry {
    int id;
    const char* name;
};

// The ids have gaps (7, 20 and 24 to 33, for instance), so lookups compare the id of each entry
// and must not index the table by it.
const CharsetEntry kCharsets[] = {
    {0, "NONE"},       {1, "OCTETS"},     {2, "ASCII"},       {3, "UNICODE_FSS"}, {4, "UTF8"},
    {5, "SJIS_0208"},  {6, "EUCJ_0208"},  {8, "UNICODE_BE"},  {9, "DOS737"},      {10, "DOS437"},     {11, "DOS850"},
    {12, "DOS865"},    {13, "DOS860"},    {14, "DOS863"},     {15, "DOS775"},     {16, "DOS858"},
    {17, "DOS862"},    {18, "DOS864"},    {19, "NEXT"},       {21, "ISO8859_1"},  {22, "ISO8859_2"},
    {23, "ISO8859_3"}, {34, "ISO8859_4"}, {35, "ISO8859_5"},  {36, "ISO8859_6"},  {37, "ISO8859_7"},
    {38, "ISO8859_8"}, {39, "ISO8859_9"}, {40, "ISO8859_13"}, {44, "KSC_5601"},   {45, "DOS852"},
    {46, "DOS857"},    {47, "DOS861"},    {48, "DOS866"},     {49, "DOS869"},     {50, "CYRL"},
    {51, "WIN1250"},   {52, "WIN1251"},   {53, "WIN1252"},    {54, "WIN1253"},    {55, "WIN1254"},
    {56, "BIG_5"},     {57, "GB_2312"},   {58, "WIN1255"},    {59, "WIN1256"},    {60, "WIN1257"},
    {62, "UNICODE_LE"}, {63, "KOI8R"},     {64, "KOI8U"},     {65, "WIN1258"},    {66, "TIS620"},     {67, "GBK"},
    {68, "CP943C"},    {69, "GB18030"},
};

// Ten to the power n by repeated multiplication; zero or a negative n gives 1. The result fits
// int64_t up to n = 18.
int64_t pow10i(int n)
{
    int64_t r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

} // namespace

TFIBTimeStamp TFIBTimeStamp::fromISC(const ISC_TIMESTAMP& ts)
{
    TFIBTimeStamp r;
    r.Date = QDate::fromJulianDay(ts.timestamp_date + IscDateJulianBase);
    // Both sides count 1/10,000 s since midnight, so the time needs no conversion.
    r.Time = ts.timestamp_time;
    return r;
}

TFIBTimeStamp TFIBTimeStamp::fromISCDate(ISC_DATE date)
{
    TFIBTimeStamp r;
    r.Date = QDate::fromJulianDay(date + IscDateJulianBase);
    return r;
}

TFIBTimeStamp TFIBTimeStamp::fromISCTime(ISC_TIME time)
{
    // Date stays null, which marks the value as time-only: toString then leaves out the date part.
    TFIBTimeStamp r;
    r.Time = time;
    return r;
}

ISC_DATE TFIBTimeStamp::toISCDate() const
{
    // A null date gives 0, which is also the number of 1858-11-17, so a time-only value sent
    // through toISC and fromISC comes back with that date.
    return Date.isValid() ? static_cast<ISC_DATE>(Date.toJulianDay() - IscDateJulianBase) : 0;
}

ISC_TIMESTAMP TFIBTimeStamp::toISC() const
{
    ISC_TIMESTAMP ts;
    ts.timestamp_date = toISCDate();
    ts.timestamp_time = Time;
    return ts;
}

double TFIBTimeStamp::toDateTime() const
{
    // A time-only value counts as day 0 and yields the bare fraction: 06:00 gives 0.25.
    const double days = Date.isValid() ? double(Date.toJulianDay() - DateTimeJulianBase) : 0.0;
    const double fraction = double(Time) / double(TicksPerDay);
    // Delphi-style: before the base date the fraction still counts forward in the day.
    return days >= 0 ? days + fraction : days - fraction;
}

TFIBTimeStamp TFIBTimeStamp::fromDateTime(double value)
{
    TFIBTimeStamp r;
    // Truncating toward zero undoes the mirrored fraction of toDateTime: -2.25 splits into day -2
    // and 0.25, which is 1899-12-28 at 06:00.
    double whole = std::trunc(value);
    double fraction = std::fabs(value - whole);
    int64_t ticks = std::llround(fraction * double(TicksPerDay));
    // Rounding can fill the whole day: 0.9999999999 gives 864,000,000 ticks and becomes day 1 at
    // midnight, because Time has to stay below TicksPerDay.
    if (ticks >= TicksPerDay) {
        ticks -= TicksPerDay;
        whole += value >= 0 ? 1 : -1;
    }
    r.Date = QDate::fromJulianDay(static_cast<qint64>(whole) + DateTimeJulianBase);
    r.Time = static_cast<uint32_t>(ticks);
    return r;
}

QDateTime TFIBTimeStamp::toQDateTime() const
{
    // time() works in milliseconds, so the last tick digit is dropped. A time-only value gives an
    // invalid QDateTime, as its date is null.
    return QDateTime(Date, time());
}

TFIBTimeStamp TFIBTimeStamp::fromQDateTime(const QDateTime& value)
{
    TFIBTimeStamp r;
    r.Date = value.date();
    r.Time = static_cast<uint32_t>(value.time().msecsSinceStartOfDay()) * 10;
    return r;
}

TFIBTimeStamp TFIBTimeStamp::fromQTime(const QTime& value)
{
    TFIBTimeStamp r;
    r.Time = static_cast<uint32_t>(value.msecsSinceStartOfDay()) * 10;
    return r;
}

QString TFIBTimeStamp::toString(int digits) const
{
    digits = qBound(0, digits, 4);
    const uint32_t secs = Time / TicksPerSecond;
    QString time = QStringLiteral("%1:%2:%3")
                       .arg(secs / 3600, 2, 10, QLatin1Char('0'))
                       .arg(secs / 60 % 60, 2, 10, QLatin1Char('0'))
                       .arg(secs % 60, 2, 10, QLatin1Char('0'));
    if (digits > 0) {
        // Surplus digits are cut, not rounded, so the seconds never have to carry: 9876 ticks with
        // two digits print as 98.
        const uint32_t fraction =
            (Time % TicksPerSecond) / static_cast<uint32_t>(pow10i(4 - digits));
        time += QLatin1Char('.') + QStringLiteral("%1").arg(fraction, digits, 10, QLatin1Char('0'));
    }
    if (!Date.isValid())
        return time;
    const QString date = QStringLiteral("%1-%2-%3")
                             .arg(Date.year(), 4, 10, QLatin1Char('0'))
                             .arg(Date.month(), 2, 10, QLatin1Char('0'))
                             .arg(Date.day(), 2, 10, QLatin1Char('0'));
    return date + QLatin1Char(' ') + time;
}

std::optional<TFIBTimeStamp> TFIBTimeStamp::fromString(const QString& text)
{
    static const QRegularExpression iso(QStringLiteral(
        R"(^\s*(\d{4})-(\d{1,2})-(\d{1,2})(?:[ T](\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,9}))?)?)?\s*$)"));
    // Groups 4 to 7 hold hour, minute, second and fraction here as in the ISO pattern, so one
    // block below reads the time for both. The time-only pattern numbers them 1 to 4.
    static const QRegularExpression dotted(QStringLiteral(
        R"(^\s*(\d{1,2})\.(\d{1,2})\.(\d{4})(?:\s+(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,9}))?)?)?\s*$)"));
    static const QRegularExpression timeOnly(
        QStringLiteral(R"(^\s*(\d{1,2}):(\d{1,2})(?::(\d{1,2})(?:\.(\d{1,9}))?)?\s*$)"));

    auto timeOf = [](const QString& h, const QString& m, const QString& s,
                     const QString& f) -> std::optional<uint32_t> {
        const int hh = h.toInt(), mm = m.toInt(), ss = s.toInt();
        if (hh > 23 || mm > 59 || ss > 59)
            return std::nullopt;
        // The fraction is padded or cut to four digits, which makes it ticks: "5" becomes 5000 and
        // "123456" becomes 1234. Seconds left out arrive as an empty text and count as 0.
        const uint32_t frac = f.isEmpty() ? 0 : (f + QStringLiteral("0000")).left(4).toUInt();
        return uint32_t((hh * 3600 + mm * 60 + ss) * TicksPerSecond + frac);
    };

    TFIBTimeStamp r;
    QRegularExpressionMatch m = iso.match(text);
    int y = 0, mo = 0, d = 0;
    if (m.hasMatch()) {
        y = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        d = m.captured(3).toInt();
    } else if ((m = dotted.match(text)).hasMatch()) {
        d = m.captured(1).toInt();
        mo = m.captured(2).toInt();
        y = m.captured(3).toInt();
    } else if ((m = timeOnly.match(text)).hasMatch()) {
        auto t = timeOf(m.captured(1), m.captured(2), m.captured(3), m.captured(4));
        if (!t)
            return std::nullopt;
        r.Time = *t;
        return r;
    } else {
        return std::nullopt;
    }
    // The patterns check only the shape; QDate refuses days that do not exist, such as 2023-02-30.
    r.Date = QDate(y, mo, d);
    if (!r.Date.isValid())
        return std::nullopt;
    if (!m.captured(4).isEmpty()) {
        auto t = timeOf(m.captured(4), m.captured(5), m.captured(6), m.captured(7));
        if (!t)
            return std::nullopt;
        r.Time = *t;
    }
    return r;
}

QByteArray TFIBDecimal::toLatin1() const
{
    // The buffer below serves scales from -1 to -40; other scales take the slower route through
    // toString.
    if (Scale >= 0 || Scale < -kMaxFractionDigits)
        return toString().toLatin1();
    // The digits from the last one up, in one buffer: this runs for every scaled value
    // a dataset reads.
    const int digits = -Scale;
    const bool negative = Unscaled < 0;
    // Unsigned subtraction wraps, so INT64_MIN gives 9223372036854775808, where negating the
    // signed value would overflow.
    uint64_t magnitude = negative ? uint64_t(0) - uint64_t(Unscaled) : uint64_t(Unscaled);
    // Forty fraction digits, the point, the sign and 19 integer digits need 61 bytes at the most,
    // within these 64.
    char buffer[kMaxFractionDigits + 24];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    // Runs for the full digit count even when the number is used up, which supplies the leading
    // zeros: -5 at scale -3 writes 005, then the point, a 0 and the sign, giving -0.005.
    for (int i = 0; i < digits; ++i) {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    }
    *--p = '.';
    do {
        *--p = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude != 0);
    if (negative)
        *--p = '-';
    return QByteArray(p, end - p);
}

QString TFIBDecimal::toString() const
{
    if (Scale >= 0) {
        QString s = QString::number(Unscaled);
        if (Unscaled != 0)
            s += QString(Scale, QLatin1Char('0'));
        return s;
    }
    const int digits = -Scale;
    const bool negative = Unscaled < 0;
    // Magnitude without overflow for INT64_MIN.
    const uint64_t magnitude = negative ? uint64_t(0) - uint64_t(Unscaled) : uint64_t(Unscaled);
    QString s = QString::number(magnitude);
    // Pads until one digit stands before the point: 5 at scale -3 becomes 0005 and then 0.005.
    if (s.size() <= digits)
        s = QString(digits - s.size() + 1, QLatin1Char('0')) + s;
    s.insert(s.size() - digits, QLatin1Char('.'));
    return negative ? QLatin1Char('-') + s : s;
}

double TFIBDecimal::toDouble() const
{
    return Scale >= 0 ? double(Unscaled) * double(pow10i(Scale))
                      : double(Unscaled) / double(pow10i(-Scale));
}

std::optional<TFIBDecimal> TFIBDecimal::fromString(const QString& text, int scale)
{
    const QString t = text.trimmed();
    if (t.contains(QLatin1Char('e'), Qt::CaseInsensitive)) {
        // Exponent forms go through the shortest exact text of the double.
        bool ok = false;
        const double d = t.toDouble(&ok);
        if (!ok || !std::isfinite(d))
            return std::nullopt;
        // The 'f' format writes no exponent, so this call cannot come back here. With scale -2,
        // "1.5e3" is parsed again as "1500.00".
        return fromString(QString::number(d, 'f', scale < 0 ? -scale : 0), scale);
    }
    static const QRegularExpression number(QStringLiteral(R"(^([-+]?)(\d*)(?:[.,](\d*))?$)"));
    const QRegularExpressionMatch m = number.match(t);
    // The pattern lets either side of the separator be empty, as in "5." or ".5"; this check
    // refuses a text with no digit at all.
    if (!m.hasMatch() || (m.captured(2).isEmpty() && m.captured(3).isEmpty()))
        return std::nullopt;
    const bool negative = m.captured(1) == QLatin1String("-");
    QString digits = m.captured(2);
    QString fraction = m.captured(3);
    const int keep = scale < 0 ? -scale : 0;
    // The digits that stay, and the first one that is cut off (for rounding).
    QChar next = QLatin1Char('0');
    if (scale > 0) {
        // A positive scale drops whole digits: "1250" at scale 2 keeps 12 with 5 as the cut digit
        // and becomes 13. If the number is shorter than the scale, as "9" at scale 2, it rounds to
        // 0.
        const qsizetype cut = qMax<qsizetype>(0, digits.size() - scale);
        next = cut < digits.size() ? digits[cut] : QLatin1Char('0');
        if (digits.size() - scale < 0)
            next = QLatin1Char('0');
        digits = digits.left(cut);
    } else {
        if (fraction.size() > keep)
            next = fraction[keep];
        digits += fraction.left(keep).leftJustified(keep, QLatin1Char('0'));
    }
    unsigned __int128 value = 0;
    for (const QChar c : std::as_const(digits)) {
        value = value * 10 + unsigned(c.digitValue());
        // Checked after each digit, so even a very long text cannot overflow the 128 bits. 2^63
        // itself may pass, since it is valid for a negative number; the check after rounding
        // applies the limit for the sign.
        if (value > (unsigned __int128)std::numeric_limits<int64_t>::max() + 1)
            return std::nullopt;
    }
    // The first cut digit alone decides, and the sign comes later, so halves move away from zero:
    // "-1.25" at scale -1 gives -1.3.
    if (next.digitValue() >= 5)
        value += 1;
    if (value > (unsigned __int128)std::numeric_limits<int64_t>::max() + (negative ? 1 : 0))
        return std::nullopt;
    TFIBDecimal r;
    r.Scale = scale;
    r.Unscaled = negative ? static_cast<int64_t>(-(__int128)value) : static_cast<int64_t>(value);
    return r;
}

std::optional<TFIBDecimal> TFIBDecimal::rescaled(int scale) const
{
    if (scale == Scale)
        return *this;
    // The text holds every digit, so nothing passes through a double. The result is null when the
    // new scale needs too many digits: 10 at scale -18 exceeds int64_t.
    return fromString(toString(), scale);
}

int FIBCharsetBytesPerChar(int charsetId)
{
    // The ids are those of kCharsets: 3 is UNICODE_FSS, 4 is UTF8 and 69 is GB18030. An unknown id
    // counts as one byte.
    switch (charsetId) {
    case 3:
        return 3;
    case 4:
    case 69:
        return 4;
    case 5:
    case 6:
    case 44:
    case 56:
    case 57:
    case 67:
    case 68:
        return 2;
    default:
        return 1;
    }
}

QString FIBCharsetName(int charsetId)
{
    for (const auto& e : kCharsets)
        if (e.id == charsetId)
            return QString::fromLatin1(e.name);
    // An unknown id reads as NONE, while FIBCharsetId answers an unknown name with -1, so such an
    // id does not survive the way there and back.
    return QStringLiteral("NONE");
}

int FIBCharsetId(const QString& name)
{
    const QString n = name.trimmed().toUpper();
    for (const auto& e : kCharsets)
        if (n == QLatin1String(e.name))
            return e.id;
    return -1;
}

bool IsUnicodeCharset(const QString& name)
{
    const QString n = name.trimmed().toUpper();
    return n == QLatin1String("UNICODE_FSS") || n == QLatin1String("UTF8") ||
           n == QLatin1String("UNICODE_BE") || n == QLatin1String("UNICODE_LE");
}

void RegisterFIBMetaTypes()
{
    // The static initialiser runs once however often the function is called; Qt refuses a second
    // converter for the same pair of types.
    static const bool done = [] {
        QMetaType::registerConverter<TFIBDecimal, QString>(&TFIBDecimal::toString);
        QMetaType::registerConverter<TFIBDecimal, double>(&TFIBDecimal::toDouble);
        // A lambda, because toString takes a digit count and a default argument does not apply
        // through a member pointer.
        QMetaType::registerConverter<TFIBTimeStamp, QString>(
            [](const TFIBTimeStamp& ts) { return ts.toString(4); });
        QMetaType::registerConverter<TFIBTimeStamp, double>(&TFIBTimeStamp::toDateTime);
        QMetaType::registerConverter<TFIBTimeStamp, QDateTime>(&TFIBTimeStamp::toQDateTime);
        return true;
    }();
    (void)done;
}

} // namespace harlock
