#include "foundation/datetime/DateTimeFraction.h"

#include "platform/Clock.h"
#include "platform/Locked.h"

#include <QDate>
#include <QLocale>

#include <algorithm>
#include <cmath>

namespace harlock {

namespace {

constexpr int32_t kDelphiEpochDay = 693594; // 1899-12-30 counted from 0001-01-01 as day 1
constexpr int kOutputLimit = 256;

int clampPrecision(int precision)
{
    return precision < 0 ? 0 : precision > 4 ? 4 : precision;
}

int32_t pow10(int n)
{
    int32_t r = 1;
    while (n-- > 0)
        r *= 10;
    return r;
}

TLocked<TFormatSettings>& globalSettings()
{
    static TLocked<TFormatSettings> settings;
    return settings;
}

bool daysToDate(int32_t stampDate, int& year, int& month, int& day)
{
    const QDate date = QDate(1, 1, 1).addDays(stampDate - 1);
    if (!date.isValid())
        return false;
    date.getDate(&year, &month, &day);
    return true;
}

// value in decimal, zero-padded to digits characters.
QString number(int64_t value, int digits)
{
    if (value < 0)
        return QStringLiteral("%1").arg(value, digits, 10, QLatin1Char('0'));
    char16_t buffer[24];
    int at = 24;
    do {
        buffer[--at] = char16_t(u'0' + value % 10);
        value /= 10;
    } while (value > 0);
    while (24 - at < digits && at > 0)
        buffer[--at] = u'0';
    return QString(reinterpret_cast<const QChar*>(buffer + at), 24 - at);
}

bool startsWithCI(const QString& text, qsizetype at, QLatin1String word)
{
    return text.size() - at >= word.size() &&
           QStringView(text).mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

bool startsWithCI(const QString& text, qsizetype at, const QString& word)
{
    return !word.isEmpty() && text.size() - at >= word.size() &&
           QStringView(text).mid(at, word.size()).compare(word, Qt::CaseInsensitive) == 0;
}

QChar upper(QChar c)
{
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ? QChar(c.unicode() - 32) : c;
}

bool isLetter(QChar c)
{
    const QChar u = upper(c);
    return u >= QLatin1Char('A') && u <= QLatin1Char('Z');
}

// Formatting --------------------------------------------------------------------------------

struct FormatContext {
    QString out;
    int depth = 0;
    int precision = 4;
    bool keepSeparators = false;
    const TFormatSettings* settings = nullptr;
    int year = 0, month = 0, day = 0, dayOfWeek = 0; // dayOfWeek: 0 = Sunday
    int hour = 0, minute = 0, second = 0, fraction = 0;
};

QString fractionText(int fraction, int precision, int count)
{
    if (count > precision)
        count = precision;
    if (count <= 0)
        return {};
    int64_t f = fraction;
    if (count < precision) {
        const int64_t divisor = pow10(precision - count);
        const int64_t q = f / divisor;
        const int64_t r = f % divisor;
        f = q + ((2 * r > divisor || (2 * r == divisor && (q & 1))) ? 1 : 0);
    }
    return number(f, count);
}

void appendFormat(FormatContext& c, const QString& format);

bool use12Hour(const QString& format, qsizetype from)
{
    bool quoted = false;
    for (qsizetype i = from; i < format.size(); ++i) {
        const QChar ch = format.at(i);
        if (!quoted && (ch == QLatin1Char('A') || ch == QLatin1Char('a')))
            return startsWithCI(format, i, QLatin1String("AM/PM")) ||
                   startsWithCI(format, i, QLatin1String("A/P")) ||
                   startsWithCI(format, i, QLatin1String("AMPM"));
        if (!quoted && (ch == QLatin1Char('H') || ch == QLatin1Char('h')))
            return false;
        if (ch == QLatin1Char('\'') || ch == QLatin1Char('"'))
            quoted = !quoted;
    }
    return false;
}

void appendFormat(FormatContext& c, const QString& format)
{
    if (c.depth >= 2)
        return;
    ++c.depth;
    const TFormatSettings& s = *c.settings;
    QChar lastToken = QLatin1Char(' ');
    qsizetype i = 0;
    while (i < format.size()) {
        const QChar ch = format.at(i);
        QChar token = upper(ch);
        if (isLetter(ch)) {
            if (token == QLatin1Char('M') && lastToken == QLatin1Char('H'))
                token = QLatin1Char('N');
            lastToken = token;
        }
        auto runLength = [&]() {
            qsizetype j = i + 1;
            while (j < format.size() && upper(format.at(j)) == upper(ch))
                ++j;
            const int count = int(j - i);
            i = j;
            return count;
        };
        switch (token.unicode()) {
        case 'Y': {
            const int count = runLength();
            c.out += count <= 2 ? number(c.year % 100, 2) : number(c.year, 4);
            break;
        }
        case 'G':
            runLength();
            c.out += s.EraName;
            break;
        case 'E': {
            const int count = runLength();
            if (count <= 2) {
                QString yy = number(c.year % 100, 2);
                if (count == 1 && yy.startsWith(QLatin1Char('0')))
                    yy.remove(0, 1);
                c.out += yy;
            } else {
                c.out += number(c.year, 4);
            }
            break;
        }
        case 'M': {
            const int count = runLength();
            if (count <= 2)
                c.out += number(c.month, count);
            else if (count == 3)
                c.out += s.ShortMonthNames.value(c.month - 1);
            else
                c.out += s.LongMonthNames.value(c.month - 1);
            break;
        }
        case 'D': {
            const int count = runLength();
            switch (count) {
            case 1:
            case 2:
                c.out += number(c.day, count);
                break;
            case 3:
                c.out += s.ShortDayNames.value(c.dayOfWeek);
                break;
            case 4:
                c.out += s.LongDayNames.value(c.dayOfWeek);
                break;
            case 5:
                appendFormat(c, s.ShortDateFormat);
                break;
            default:
                appendFormat(c, s.LongDateFormat);
                break;
            }
            break;
        }
        case 'H': {
            const int count = runLength();
            const bool twelve = use12Hour(format, i);
            int h = c.hour;
            if (twelve) {
                h %= 12;
                if (h == 0)
                    h = 12;
            }
            c.out += number(h, count == 1 ? 1 : 2);
            break;
        }
        case 'N': {
            const int count = runLength();
            c.out += number(c.minute, count == 1 ? 1 : 2);
            break;
        }
        case 'S': {
            const int count = runLength();
            c.out += number(c.second, count == 1 ? 1 : 2);
            break;
        }
        case 'T': {
            const int count = runLength();
            appendFormat(c, count == 1 ? s.ShortTimeFormat : s.LongTimeFormat);
            break;
        }
        case 'Z':
            c.out += fractionText(c.fraction, c.precision, runLength());
            break;
        case 'C':
            runLength();
            appendFormat(c, s.ShortDateFormat);
            if (c.hour != 0 || c.minute != 0 || c.second != 0) {
                c.out += QLatin1Char(' ');
                appendFormat(c, s.LongTimeFormat);
            }
            break;
        case 'A':
            if (startsWithCI(format, i, QLatin1String("AM/PM"))) {
                c.out += format.mid(c.hour >= 12 ? i + 3 : i, 2);
                i += 5;
            } else if (startsWithCI(format, i, QLatin1String("A/P"))) {
                c.out += format.mid(c.hour >= 12 ? i + 2 : i, 1);
                i += 3;
            } else if (startsWithCI(format, i, QLatin1String("AMPM"))) {
                const QString& word = c.hour < 12 ? s.TimeAMString : s.TimePMString;
                c.out += !word.isEmpty() ? word : format.mid(c.hour < 12 ? i : i + 2, 2);
                i += 4;
            } else if (startsWithCI(format, i, QLatin1String("AAAA"))) {
                c.out += s.LongDayNames.value(c.dayOfWeek);
                i += 4;
            } else if (startsWithCI(format, i, QLatin1String("AAA"))) {
                c.out += s.ShortDayNames.value(c.dayOfWeek);
                i += 3;
            } else {
                c.out += ch;
                ++i;
            }
            break;
        case ':':
            if (!s.TimeSeparator.isNull())
                c.out += s.TimeSeparator;
            ++i;
            break;
        case '/':
        case '-':
            if (c.keepSeparators)
                c.out += ch;
            else if (!s.DateSeparator.isNull())
                c.out += s.DateSeparator;
            ++i;
            break;
        case '\'':
        case '"': {
            const qsizetype close = format.indexOf(ch, i + 1);
            const qsizetype end = close < 0 ? format.size() : close;
            c.out += format.mid(i + 1, end - i - 1);
            i = close < 0 ? format.size() : close + 1;
            break;
        }
        default:
            c.out += ch;
            ++i;
            break;
        }
    }
    --c.depth;
}

// Parsing -----------------------------------------------------------------------------------

struct Scanner {
    const QString& text;
    qsizetype pos;

    void blanks()
    {
        while (pos < text.size() && text.at(pos) == QLatin1Char(' '))
            ++pos;
    }
    bool atEnd() const { return pos >= text.size(); }
    bool character(QChar c)
    {
        blanks();
        if (pos < text.size() && text.at(pos) == c) {
            ++pos;
            return true;
        }
        return false;
    }
    bool word(const QString& w)
    {
        blanks();
        if (startsWithCI(text, pos, w)) {
            pos += w.size();
            return true;
        }
        return false;
    }
    // Digits while the value stays below limit; digits counts what was read.
    bool numberBelow(int64_t limit, int64_t& value, int& digits)
    {
        blanks();
        value = 0;
        digits = 0;
        while (pos < text.size() && text.at(pos).isDigit() && text.at(pos).unicode() < 128 &&
               value < limit) {
            value = value * 10 + (text.at(pos).unicode() - '0');
            ++pos;
            ++digits;
        }
        return digits > 0;
    }
    // Fraction digits in units of 10^-precision second: every digit is read, those
    // past the precision are dropped.
    bool fractionDigits(int precision, int64_t& value)
    {
        blanks();
        value = 0;
        int digits = 0;
        while (pos < text.size() && text.at(pos).isDigit() && text.at(pos).unicode() < 128) {
            if (digits < precision)
                value = value * 10 + (text.at(pos).unicode() - '0');
            ++pos;
            ++digits;
        }
        if (digits < precision)
            value *= pow10(precision - digits);
        return digits > 0;
    }
};

bool scanAmPm(Scanner& sc, const TFormatSettings& s, int& ampm)
{
    const qsizetype start = sc.pos;
    if (sc.word(s.TimeAMString) || sc.word(QStringLiteral("AM"))) {
        ampm = 1;
        return true;
    }
    sc.pos = start;
    if (sc.word(s.TimePMString) || sc.word(QStringLiteral("PM"))) {
        ampm = 2;
        return true;
    }
    sc.pos = start;
    return false;
}

bool scanTime(const QString& text, int precision, qsizetype& position, TDateTime& value,
              const TFormatSettings& s)
{
    const int32_t perSecond = pow10(precision);
    const int64_t limit = std::max<int64_t>(perSecond, 100);
    Scanner sc{text, position};
    int ampm = 0;
    scanAmPm(sc, s, ampm);
    int64_t hour = 0, minute = 0, second = 0, fraction = 0;
    int digits = 0;
    if (!sc.numberBelow(limit, hour, digits))
        return false;
    if (sc.character(s.TimeSeparator)) {
        if (!sc.numberBelow(limit, minute, digits))
            return false;
        if (sc.character(s.TimeSeparator)) {
            if (!sc.numberBelow(limit, second, digits))
                return false;
            if (sc.character(s.DecimalSeparator)) {
                if (!sc.fractionDigits(precision, fraction))
                    return false;
            }
        }
    }
    if (ampm == 0)
        scanAmPm(sc, s, ampm);
    if (ampm != 0) {
        if (hour < 1 || hour > 12)
            return false;
        if (hour == 12)
            hour = 0;
        if (ampm == 2)
            hour += 12;
    }
    if (hour > INT32_MAX || minute > INT32_MAX || second > INT32_MAX)
        return false;
    TDateTime result = 0;
    if (!TryEncodeTimeWithFraction(int(hour), int(minute), int(second), result,
                                   TicksPerDay(precision), perSecond, int(fraction)))
        return false;
    position = sc.pos;
    value = result;
    return true;
}

} // namespace

// Settings ----------------------------------------------------------------------------------

TFormatSettings::TFormatSettings()
    : ShortMonthNames({QStringLiteral("Jan"), QStringLiteral("Feb"), QStringLiteral("Mar"),
                       QStringLiteral("Apr"), QStringLiteral("May"), QStringLiteral("Jun"),
                       QStringLiteral("Jul"), QStringLiteral("Aug"), QStringLiteral("Sep"),
                       QStringLiteral("Oct"), QStringLiteral("Nov"), QStringLiteral("Dec")}),
      LongMonthNames({QStringLiteral("January"), QStringLiteral("February"),
                      QStringLiteral("March"), QStringLiteral("April"), QStringLiteral("May"),
                      QStringLiteral("June"), QStringLiteral("July"), QStringLiteral("August"),
                      QStringLiteral("September"), QStringLiteral("October"),
                      QStringLiteral("November"), QStringLiteral("December")}),
      ShortDayNames({QStringLiteral("Sun"), QStringLiteral("Mon"), QStringLiteral("Tue"),
                     QStringLiteral("Wed"), QStringLiteral("Thu"), QStringLiteral("Fri"),
                     QStringLiteral("Sat")}),
      LongDayNames({QStringLiteral("Sunday"), QStringLiteral("Monday"), QStringLiteral("Tuesday"),
                    QStringLiteral("Wednesday"), QStringLiteral("Thursday"),
                    QStringLiteral("Friday"), QStringLiteral("Saturday")})
{
}

namespace {

// Qt date/time format tokens to ours; the first separator found becomes the locale's.
QString fromQtFormat(const QString& qt, QChar& separator, QChar placeholder)
{
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < qt.size(); ++i) {
        const QChar ch = qt.at(i);
        if (ch == QLatin1Char('\'')) {
            quoted = !quoted;
            out += QLatin1Char('"');
            continue;
        }
        if (quoted) {
            out += ch;
            continue;
        }
        switch (ch.unicode()) {
        case 'm':
            out += QLatin1Char('n');
            break;
        case 'H':
            out += QLatin1Char('h');
            break;
        case 't':
            break;
        case 'A':
        case 'a':
            out += QLatin1String("AMPM");
            if (i + 1 < qt.size() &&
                (qt.at(i + 1) == QLatin1Char('P') || qt.at(i + 1) == QLatin1Char('p')))
                ++i;
            break;
        default:
            if (!ch.isLetterOrNumber() && ch != QLatin1Char(' ') && ch != QLatin1Char(',')) {
                if (separator.isNull())
                    separator = ch;
                out += ch == separator ? placeholder : ch;
            } else {
                out += ch;
            }
        }
    }
    return out.trimmed();
}

} // namespace

TFormatSettings TFormatSettings::FromLocale(const QLocale& locale)
{
    TFormatSettings s;
    s.DateSeparator = QChar();
    s.TimeSeparator = QChar();
    s.ShortDateFormat =
        fromQtFormat(locale.dateFormat(QLocale::ShortFormat), s.DateSeparator, QLatin1Char('/'));
    QChar unused;
    s.LongDateFormat = fromQtFormat(locale.dateFormat(QLocale::LongFormat), unused, QChar());
    s.ShortTimeFormat =
        fromQtFormat(locale.timeFormat(QLocale::ShortFormat), s.TimeSeparator, QLatin1Char(':'));
    QChar timeSeparator;
    s.LongTimeFormat =
        fromQtFormat(locale.timeFormat(QLocale::LongFormat), timeSeparator, QLatin1Char(':'));
    if (s.DateSeparator.isNull())
        s.DateSeparator = QLatin1Char('/');
    if (s.TimeSeparator.isNull())
        s.TimeSeparator = QLatin1Char(':');
    const QString decimal = locale.decimalPoint();
    s.DecimalSeparator = decimal.isEmpty() ? QLatin1Char('.') : decimal.at(0);
    s.TimeAMString = locale.amText();
    s.TimePMString = locale.pmText();
    for (int m = 1; m <= 12; ++m) {
        s.ShortMonthNames[m - 1] = locale.monthName(m, QLocale::ShortFormat);
        s.LongMonthNames[m - 1] = locale.monthName(m, QLocale::LongFormat);
    }
    for (int d = 0; d < 7; ++d) {
        const int qtDay = d == 0 ? 7 : d;
        s.ShortDayNames[d] = locale.dayName(qtDay, QLocale::ShortFormat);
        s.LongDayNames[d] = locale.dayName(qtDay, QLocale::LongFormat);
    }
    return s;
}

TFormatSettings FormatSettings()
{
    return globalSettings().Get();
}

void SetFormatSettings(const TFormatSettings& settings)
{
    globalSettings().Set(settings);
}

// Time stamps -------------------------------------------------------------------------------

int32_t TicksPerDay(int precision)
{
    return 86400 * pow10(clampPrecision(precision));
}

TTimeStamp DateTimeToStampWithFraction(int precision, TDateTime value)
{
    // Far past any calendar (a number read as a date, say) the value is held at a bound whose
    // ticks and day number still fit their types; NaN counts as day 0.
    constexpr double kFarDays = 2.0e9;
    value = std::isnan(value) ? 0.0 : std::clamp(value, -kFarDays, kFarDays);
    const int64_t perDay = TicksPerDay(precision);
    const int64_t t = std::llround(value * double(perDay));
    TTimeStamp stamp;
    stamp.Date = int32_t(t / perDay + kDelphiEpochDay);
    stamp.Time = int32_t((t < 0 ? -t : t) % perDay);
    return stamp;
}

void ValidateStamp(const TTimeStamp& stamp, int32_t ticksPerDay)
{
    if (stamp.Time < 0 || stamp.Date <= 0 || stamp.Time >= ticksPerDay)
        throw EConvertError(
            QStringLiteral("'%1.%2' is not a valid timestamp").arg(stamp.Date).arg(stamp.Time));
}

TDateTime StampToDateTimeWithFraction(const TTimeStamp& stamp, int precision)
{
    const int64_t perDay = TicksPerDay(precision);
    ValidateStamp(stamp, int32_t(perDay));
    const int64_t d = int64_t(stamp.Date - kDelphiEpochDay) * perDay;
    return double(d < 0 ? d - stamp.Time : d + stamp.Time) / double(perDay);
}

int64_t StampToTicks(const TTimeStamp& stamp, int precision)
{
    const int64_t perDay = TicksPerDay(precision);
    ValidateStamp(stamp, int32_t(perDay));
    return int64_t(stamp.Date) * perDay + stamp.Time;
}

TTimeStamp TicksToStamp(int precision, int64_t ticks)
{
    if (ticks == 0)
        throw EConvertError(QStringLiteral("'%1.%2' is not a valid timestamp").arg(0).arg(0));
    if (ticks < 0)
        throw EDivByZero();
    const int64_t perDay = TicksPerDay(precision);
    TTimeStamp stamp;
    stamp.Date = int32_t(ticks / perDay);
    stamp.Time = int32_t(ticks % perDay);
    return stamp;
}

// Calendar ----------------------------------------------------------------------------------

bool TryEncodeDateValue(int year, int month, int day, TDateTime& value)
{
    if (year < 1 || year > 9999 || !QDate::isValid(year, month, day))
        return false;
    value = double(QDate(1899, 12, 30).daysTo(QDate(year, month, day)));
    return true;
}

TDateTime EncodeDateValue(int year, int month, int day)
{
    TDateTime value = 0;
    if (!TryEncodeDateValue(year, month, day, value))
        throw EConvertError(QStringLiteral("Invalid argument to date encode"));
    return value;
}

void DecodeDateValue(TDateTime value, int& year, int& month, int& day)
{
    year = month = day = 0;
    const TTimeStamp stamp = DateTimeToStampWithFraction(3, value);
    daysToDate(stamp.Date, year, month, day);
}

bool TryEncodeTimeWithFraction(int hour, int minute, int second, TDateTime& value,
                               int32_t ticksPerDay, int32_t fractionsPerSecond, int fraction)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute >= 60 || second < 0 || second >= 60 ||
        fraction < 0 || fraction >= fractionsPerSecond)
        return false;
    value = (double(fraction) +
             double(fractionsPerSecond) * double(hour * 3600 + minute * 60 + second)) /
            double(ticksPerDay);
    return true;
}

TDateTime EncodeTimeWithFraction(int hour, int minute, int second, int precision, int fraction)
{
    precision = clampPrecision(precision);
    TDateTime value = 0;
    if (!TryEncodeTimeWithFraction(hour, minute, second, value, TicksPerDay(precision),
                                   pow10(precision), fraction))
        throw EConvertError(QStringLiteral("Invalid argument to time encode"));
    return value;
}

void DecodeTimeWithFraction(int precision, TDateTime value, int& hour, int& minute, int& second,
                            int& fraction)
{
    precision = clampPrecision(precision);
    const int32_t perSecond = pow10(precision);
    const int32_t t = DateTimeToStampWithFraction(precision, value).Time;
    const int32_t minutes = t / (perSecond * 60);
    hour = minutes / 60;
    minute = minutes % 60;
    second = (t % (perSecond * 60)) / perSecond;
    fraction = t % perSecond;
}

// Text --------------------------------------------------------------------------------------

QString FormatDateTimeWithFraction(const QString& format, int precision, bool keepSeparators,
                                   TDateTime value, const TFormatSettings& settings)
{
    FormatContext c;
    c.precision = clampPrecision(precision);
    c.keepSeparators = keepSeparators;
    c.settings = &settings;
    const TTimeStamp stamp = DateTimeToStampWithFraction(c.precision, value);
    if (daysToDate(stamp.Date, c.year, c.month, c.day))
        c.dayOfWeek = QDate(c.year, c.month, c.day).dayOfWeek() % 7;
    const int32_t perSecond = pow10(c.precision);
    const int32_t minutes = stamp.Time / (perSecond * 60);
    c.hour = minutes / 60;
    c.minute = minutes % 60;
    c.second = (stamp.Time % (perSecond * 60)) / perSecond;
    c.fraction = stamp.Time % perSecond;
    appendFormat(c, format.isEmpty() ? QStringLiteral("C") : format);
    c.out.truncate(kOutputLimit);
    return c.out;
}

QString FormatDateTimeWithFraction(const QString& format, int precision, bool keepSeparators,
                                   TDateTime value)
{
    return FormatDateTimeWithFraction(format, precision, keepSeparators, value, FormatSettings());
}

QString NormalizeFractionSeparator(const QString& text, const TFormatSettings& s)
{
    const qsizetype first = text.indexOf(s.TimeSeparator);
    if (first < 0)
        return text;
    const qsizetype second = text.indexOf(s.TimeSeparator, first + 1);
    if (second < 0)
        return text;
    qsizetype start = second + 1;
    while (start < text.size() && text.at(start).isDigit())
        ++start;
    if (start >= text.size())
        return text;
    qsizetype end = start;
    while (end < text.size() && !text.at(end).isDigit())
        ++end;
    if (end >= text.size())
        return text;
    QString result = text;
    result.replace(start, end - start, s.DecimalSeparator);
    return result;
}

QString NormalizeFractionSeparator(const QString& text)
{
    return NormalizeFractionSeparator(text, FormatSettings());
}

bool TryStrToTimeWithFraction(const QString& text, int precision, int& position, TDateTime& value,
                              const TFormatSettings& settings)
{
    precision = clampPrecision(precision);
    const QString normalized = NormalizeFractionSeparator(text, settings);
    qsizetype pos = position;
    TDateTime result = 0;
    if (!scanTime(normalized, precision, pos, result, settings))
        return false;
    Scanner sc{normalized, pos};
    sc.blanks();
    if (!sc.atEnd())
        return false;
    position = int(sc.pos);
    value = result;
    return true;
}

bool TryStrToTimeWithFraction(const QString& text, int precision, int& position, TDateTime& value)
{
    return TryStrToTimeWithFraction(text, precision, position, value, FormatSettings());
}

TDateTime StrToTimeWithFraction(const QString& text, int precision, const TFormatSettings& settings)
{
    int position = 0;
    TDateTime value = 0;
    if (!TryStrToTimeWithFraction(text, precision, position, value, settings))
        throw EConvertError(QStringLiteral("'%1' is not a valid time").arg(text));
    return value;
}

TDateTime StrToTimeWithFraction(const QString& text, int precision)
{
    return StrToTimeWithFraction(text, precision, FormatSettings());
}

TDateTime StrToDateTimeWithFraction(const QString& text, int precision, const TFormatSettings& s)
{
    precision = clampPrecision(precision);
    const auto fail = [&text]() -> TDateTime {
        throw EConvertError(QStringLiteral("'%1' is not a valid date and time").arg(text));
    };
    enum { MDY, DMY, YMD } order = MDY;
    for (const QChar ch : s.ShortDateFormat) {
        const QChar u = upper(ch);
        if (u == QLatin1Char('D')) {
            order = DMY;
            break;
        }
        if (u == QLatin1Char('E') || u == QLatin1Char('Y')) {
            order = YMD;
            break;
        }
        if (u == QLatin1Char('M')) {
            order = MDY;
            break;
        }
    }
    Scanner sc{text, 0};
    if (s.ShortDateFormat.startsWith(QLatin1Char('g'), Qt::CaseInsensitive)) {
        // A leading era name.
        while (!sc.atEnd() && !text.at(sc.pos).isDigit())
            ++sc.pos;
    }
    int64_t n1 = 0, n2 = 0, n3 = 0;
    int l1 = 0, l2 = 0, l3 = 0;
    if (!sc.numberBelow(1000, n1, l1) || !sc.character(s.DateSeparator) ||
        !sc.numberBelow(1000, n2, l2))
        return fail();
    int64_t year, month, day;
    int yearDigits = 4;
    if (sc.character(s.DateSeparator)) {
        if (!sc.numberBelow(1000, n3, l3))
            return fail();
        switch (order) {
        case MDY:
            month = n1, day = n2, year = n3, yearDigits = l3;
            break;
        case DMY:
            day = n1, month = n2, year = n3, yearDigits = l3;
            break;
        default:
            year = n1, month = n2, day = n3, yearDigits = l1;
            break;
        }
    } else {
        year = CurrentDate().year();
        if (order == DMY)
            day = n1, month = n2;
        else
            month = n1, day = n2;
    }
    if (yearDigits <= 2) {
        int current = CurrentDate().year() - s.TwoDigitYearCenturyWindow;
        year += current / 100 * 100;
        if (s.TwoDigitYearCenturyWindow > 0 && year < current)
            year += 100;
    }
    TDateTime date = 0;
    if (year < 1 || year > 9999 || month < 1 || month > 12 ||
        !TryEncodeDateValue(int(year), int(month), int(day), date))
        return fail();
    sc.character(s.DateSeparator);
    sc.blanks();
    TDateTime time = 0;
    if (!sc.atEnd()) {
        int position = int(sc.pos);
        if (!TryStrToTimeWithFraction(text, precision, position, time, s))
            return StrToTimeWithFraction(text, precision, s);
    }
    return date < 0 ? date - time : date + time;
}

TDateTime StrToDateTimeWithFraction(const QString& text, int precision)
{
    return StrToDateTimeWithFraction(text, precision, FormatSettings());
}

namespace {

// Upper case, and "M" after "H" becomes "N".
QString byFormatTokens(const QString& format)
{
    QString f = format.trimmed().toUpper();
    QChar last;
    for (qsizetype i = 0; i < f.size(); ++i) {
        if (!isLetter(f[i]))
            continue;
        if (f[i] == QLatin1Char('M') && last == QLatin1Char('H'))
            for (; i < f.size() && f[i] == QLatin1Char('M'); ++i)
                f[i] = QLatin1Char('N');
        if (i < f.size() && isLetter(f[i]))
            last = f[i];
    }
    return f;
}

struct ByFormatParts {
    int year = -1, month = -1, day = -1, hour = -1, minute = -1, second = -1;
    int ampm = 0; // 1 morning, 2 afternoon
};

bool takeDigits(const QString& text, qsizetype& pos, int minDigits, int maxDigits, int& value)
{
    int digits = 0;
    value = 0;
    while (digits < maxDigits && pos < text.size() && text.at(pos).isDigit() &&
           text.at(pos).unicode() < 128) {
        value = value * 10 + (text.at(pos).unicode() - '0');
        ++pos;
        ++digits;
    }
    return digits >= minDigits;
}

bool parseByFormat(const QString& text, qsizetype& pos, const QString& format, ByFormatParts& parts,
                   const TFormatSettings& s, int depth)
{
    if (depth > 2)
        return true;
    qsizetype f = 0;
    auto head = [&](QLatin1String token) { return QStringView(format).mid(f).startsWith(token); };
    while (f < format.size()) {
        if (head(QLatin1String("AM/PM")) || head(QLatin1String("A/P")) ||
            head(QLatin1String("AMPM"))) {
            QString am, pm;
            if (head(QLatin1String("AM/PM"))) {
                am = QStringLiteral("am"), pm = QStringLiteral("pm"), f += 5;
            } else if (head(QLatin1String("A/P"))) {
                am = QStringLiteral("a"), pm = QStringLiteral("p"), f += 3;
            } else {
                am = s.TimeAMString.isEmpty() ? QStringLiteral("AM") : s.TimeAMString;
                pm = s.TimePMString.isEmpty() ? QStringLiteral("PM") : s.TimePMString;
                f += 4;
            }
            if (startsWithCI(text, pos, am)) {
                parts.ampm = 1, pos += am.size();
            } else if (startsWithCI(text, pos, pm)) {
                parts.ampm = 2, pos += pm.size();
            } else {
                return false;
            }
        } else if (head(QLatin1String("YYYY"))) {
            f += 4;
            if (!takeDigits(text, pos, 4, 4, parts.year))
                return false;
        } else if (head(QLatin1String("YY"))) {
            f += 2;
            if (!takeDigits(text, pos, 2, 2, parts.year))
                return false;
            parts.year += 2000;
        } else if (head(QLatin1String("Y"))) {
            f += 1;
            if (!takeDigits(text, pos, 1, 1, parts.year))
                return false;
            parts.year += 2000;
        } else if (head(QLatin1String("MMMM")) || head(QLatin1String("MMM"))) {
            const bool longNames = head(QLatin1String("MMMM"));
            f += longNames ? 4 : 3;
            const QStringList& names = longNames ? s.LongMonthNames : s.ShortMonthNames;
            // The name must stand here: looking for it in the whole rest of the text
            // costs its length per name and takes a name further on.
            int found = -1;
            for (int m = 0; m < names.size() && found < 0; ++m)
                if (startsWithCI(text, pos, names[m]))
                    found = m;
            if (found < 0)
                return false;
            parts.month = found + 1;
            pos += names[found].size();
        } else if (head(QLatin1String("MM"))) {
            f += 2;
            if (!takeDigits(text, pos, 2, 2, parts.month))
                return false;
        } else if (head(QLatin1String("M"))) {
            f += 1;
            if (!takeDigits(text, pos, 1, 2, parts.month))
                return false;
        } else if (head(QLatin1String("TT")) || head(QLatin1String("T"))) {
            const bool longFormat = head(QLatin1String("TT"));
            f += longFormat ? 2 : 1;
            if (!parseByFormat(text, pos,
                               byFormatTokens(longFormat ? s.LongTimeFormat : s.ShortTimeFormat),
                               parts, s, depth + 1))
                return false;
        } else if (head(QLatin1String("DDDDDD")) || head(QLatin1String("DDDDD"))) {
            const bool longFormat = head(QLatin1String("DDDDDD"));
            f += longFormat ? 6 : 5;
            if (!parseByFormat(text, pos,
                               byFormatTokens(longFormat ? s.LongDateFormat : s.ShortDateFormat),
                               parts, s, depth + 1))
                return false;
        } else if (head(QLatin1String("DDDD")) || head(QLatin1String("DDD"))) {
            f += head(QLatin1String("DDDD")) ? 4 : 3;
        } else if (head(QLatin1String("AAAA")) || head(QLatin1String("AAA"))) {
            // A day name: skip it.
            f += head(QLatin1String("AAAA")) ? 4 : 3;
            for (const QStringList* names : {&s.LongDayNames, &s.ShortDayNames}) {
                bool skipped = false;
                for (const QString& name : *names)
                    if (startsWithCI(text, pos, name)) {
                        pos += name.size();
                        skipped = true;
                        break;
                    }
                if (skipped)
                    break;
            }
        } else if (head(QLatin1String("DD")) || head(QLatin1String("D"))) {
            const bool two = head(QLatin1String("DD"));
            f += two ? 2 : 1;
            if (!takeDigits(text, pos, two ? 2 : 1, 2, parts.day))
                return false;
        } else if (head(QLatin1String("HH")) || head(QLatin1String("H"))) {
            const bool two = head(QLatin1String("HH"));
            f += two ? 2 : 1;
            if (!takeDigits(text, pos, two ? 2 : 1, 2, parts.hour))
                return false;
        } else if (head(QLatin1String("NN")) || head(QLatin1String("N"))) {
            const bool two = head(QLatin1String("NN"));
            f += two ? 2 : 1;
            if (!takeDigits(text, pos, two ? 2 : 1, 2, parts.minute))
                return false;
        } else if (head(QLatin1String("SS")) || head(QLatin1String("S"))) {
            const bool two = head(QLatin1String("SS"));
            f += two ? 2 : 1;
            if (!takeDigits(text, pos, two ? 2 : 1, 2, parts.second))
                return false;
        } else {
            if (pos >= text.size() || upper(text.at(pos)) != format.at(f))
                return false;
            ++pos;
            ++f;
        }
    }
    return true;
}

bool byFormatValue(const QString& text, const QString& format, const TFormatSettings& s,
                   TDateTime& value)
{
    ByFormatParts parts;
    qsizetype pos = 0;
    if (!parseByFormat(text, pos, byFormatTokens(format), parts, s, 0))
        return false;
    int hour = parts.hour < 0 ? 0 : parts.hour;
    if (parts.ampm == 2 && hour != 12)
        hour += 12;
    else if (parts.ampm == 1 && hour == 12)
        hour = 0;
    TDateTime time = 0;
    if (!TryEncodeTimeWithFraction(hour, parts.minute < 0 ? 0 : parts.minute,
                                   parts.second < 0 ? 0 : parts.second, time, 86400000, 1000, 0))
        return false;
    if (parts.year < 0 && parts.month < 0 && parts.day < 0) {
        value = time;
        return true;
    }
    TDateTime date = 0;
    if (!TryEncodeDateValue(parts.year, parts.month, parts.day, date))
        return false;
    value = date < 0 ? date - time : date + time;
    return true;
}

} // namespace

TDateTime StrToDateTimeByFormat(const QString& text, const QString& format, bool& error,
                                const TFormatSettings& s)
{
    error = false;
    TDateTime value = 0;
    if (format.trimmed().compare(QLatin1String("c"), Qt::CaseInsensitive) == 0) {
        if (byFormatValue(text, s.ShortDateFormat + QLatin1Char(' ') + s.LongTimeFormat, s,
                          value) ||
            byFormatValue(text, s.ShortDateFormat, s, value) ||
            byFormatValue(text, s.LongTimeFormat, s, value))
            return value;
        error = true;
        return 0;
    }
    if (byFormatValue(text, format, s, value))
        return value;
    error = true;
    return 0;
}

TDateTime StrToDateTimeByFormat(const QString& text, const QString& format, bool& error)
{
    return StrToDateTimeByFormat(text, format, error, FormatSettings());
}

} // namespace harlock
