/*
 * Holds the value types of database fields and turns them into text and back. Decimals are a
 * string of ASCII digits with a scale and a sign, time stamps a day number with ten-thousandths of
 * a second. The date and number patterns are parsed once in the constructors of TDateTimeFormat
 * and TNumberFormat and can then be applied to many values; decimals, integers and ordinary
 * doubles all meet in FormatDigits, which picks a section, and Apply, which rounds and writes it.
 * ParseTimeStampText reads text by the same date letters. Meta type converters registered at
 * program start let QVariant convert the two value types.
 */
#include "platform/db/DBTypes.h"

#include <QFile>
#include <QLocale>
#include <QVarLengthArray>
#include <QVariant>

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <cmath>
#include <mutex>

namespace harlock {

// Returns with the file open or raises EDatabaseError carrying the file name and the system's
// reason, so a caller needs no check of its own. Saving empties an existing file at once, before
// anything is written.
void OpenDataFile(QFile& file, bool save)
{
    if (save ? file.open(QIODevice::WriteOnly | QIODevice::Truncate)
             : file.open(QIODevice::ReadOnly))
        return;
    const QString text = save ? QStringLiteral("Cannot create file \"%1\". %2")
                              : QStringLiteral("Cannot open file \"%1\". %2");
    throw EDatabaseError(text.arg(file.fileName(), file.errorString()));
}

namespace {

// Day 0 of the time stamps. Subtracted from Qt's Julian day it gives the day number: 1900-01-01 is
// Julian day 2415021 and becomes 2.
constexpr int64_t DelphiEpochJulianDay = 2415019; // 1899-12-30

// Indexed directly by the field type's value, so the entries must stay in the order of the
// enumeration and reach up to ftLastFieldType; a new type needs its name here at the same
// position.
const char* const FieldTypeNames[] = {
    "Unknown",     "String",    "Smallint",  "Integer",       "Word",     "Boolean",    "Float",
    "Currency",    "BCD",       "Date",      "Time",          "DateTime", "Bytes",      "VarBytes",
    "AutoInc",     "Blob",      "Memo",      "Graphic",       "FmtMemo",  "ParadoxOle", "DBaseOle",
    "TypedBinary", "Cursor",    "FixedChar", "WideString",    "Largeint", "ADT",        "Array",
    "Reference",   "DataSet",   "OraBlob",   "OraClob",       "Variant",  "Interface",  "IDispatch",
    "Guid",        "TimeStamp", "FMTBcd",    "FixedWideChar", "WideMemo"};

struct MetaTypeRegistration {
    MetaTypeRegistration()
    {
        qRegisterMetaType<TDecimal>();
        qRegisterMetaType<TSQLTimeStamp>();
        qRegisterMetaType<TVariantArray>();
        QMetaType::registerConverter<TDecimal, QString>(&TDecimal::ToString);
        QMetaType::registerConverter<TDecimal, double>(&TDecimal::ToDouble);
        QMetaType::registerConverter<TSQLTimeStamp, QString>(&TSQLTimeStamp::ToString);
        QMetaType::registerConverter<TSQLTimeStamp, QDateTime>(&TSQLTimeStamp::ToDateTime);
        QMetaType::registerConverter<TSQLTimeStamp, QDate>(&TSQLTimeStamp::ToDate);
        QMetaType::registerConverter<TSQLTimeStamp, double>(&TSQLTimeStamp::ToDouble);
    }
};
// Its constructor does the registration during static initialization. One object is enough, and a
// second would register the same converters again, which Qt refuses with a warning.
const MetaTypeRegistration registration;

// A static inside a function is built at the first call, so the hook can be set even from another
// unit's static initializer. Reading and setting take no lock: set it before other threads format.
TTimeFormatHook& timeFormatHook()
{
    static TTimeFormatHook hook;
    return hook;
}

} // namespace

bool IsBlobFieldType(TFieldType type)
{
    // The range test relies on the enumeration keeping the types from ftBlob to ftTypedBinary
    // together, memos and graphics among them; the later blob types are named one by one.
    return (type >= ftBlob && type <= ftTypedBinary) || type == ftOraBlob || type == ftOraClob ||
           type == ftWideMemo;
}

bool IsMemoFieldType(TFieldType type)
{
    return type == ftMemo || type == ftFmtMemo || type == ftOraClob || type == ftWideMemo;
}

bool IsBlobOrBytesFieldType(TFieldType type)
{
    return IsBlobFieldType(type) || type == ftBytes || type == ftVarBytes;
}

bool IsStringFieldType(TFieldType type)
{
    // Guids count as strings, while memos do not: those are blobs and answer to IsMemoFieldType.
    return type == ftString || type == ftFixedChar || type == ftWideString ||
           type == ftFixedWideChar || type == ftGuid;
}

bool IsTextBlobFieldType(TFieldType type)
{
    return type == ftMemo || type == ftFmtMemo || type == ftOraClob || type == ftWideMemo;
}

bool IsIntegerFieldType(TFieldType type)
{
    return type == ftSmallint || type == ftInteger || type == ftWord || type == ftAutoInc ||
           type == ftLargeint;
}

bool IsNumericFieldType(TFieldType type)
{
    return IsIntegerFieldType(type) || type == ftFloat || type == ftCurrency || type == ftBCD ||
           type == ftFMTBcd;
}

bool IsDateTimeFieldType(TFieldType type)
{
    return type == ftDate || type == ftTime || type == ftDateTime || type == ftTimeStamp;
}

QString FieldTypeName(TFieldType type)
{
    // Keeps the index inside the name table for values cast from elsewhere.
    if (type < 0 || type > ftLastFieldType)
        return QStringLiteral("Unknown");
    return QString::fromLatin1(FieldTypeNames[type]);
}

void Abort()
{
    throw EAbort();
}

// ---------------------------------------------------------------- TDecimal

TDecimal TDecimal::FromString(const QString& text)
{
    // Takes an optional sign, ASCII digits and at most one point, with blanks around them.
    // Anything else, an exponent or a thousands separator included, answers an invalid decimal
    // rather than an error. "-12.50" becomes negative, digits "1250", scale 2; ".5" becomes digits
    // "05", scale 1, after Normalize.
    TDecimal d;
    const QString t = text.trimmed();
    int i = 0;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+'))) {
        d.FNegative = t[i] == QLatin1Char('-');
        ++i;
    }
    bool seenDigit = false, seenPoint = false;
    d.FDigits.reserve(t.size() - i);
    for (; i < t.size(); ++i) {
        const QChar c = t[i];
        // isDigit also accepts the digits of other scripts, whose codes would not fit the char
        // stored here.
        if (c.isDigit() && c.unicode() < 128) {
            d.FDigits += char(c.unicode());
            seenDigit = true;
            if (seenPoint)
                ++d.FScale;
        } else if (c == QLatin1Char('.') && !seenPoint) {
            seenPoint = true;
        } else {
            return TDecimal();
        }
    }
    // Catches an empty text, a lone sign and a lone point, which pass the loop without giving a
    // number.
    if (!seenDigit)
        return TDecimal();
    d.FValid = true;
    d.Normalize();
    return d;
}

TDecimal TDecimal::FromInt64(int64_t unscaled, int scale)
{
    TDecimal d;
    d.FNegative = unscaled < 0;
    // Negated as unsigned, because the smallest int64_t has no positive counterpart and its signed
    // negation would overflow. Here it gives 9223372036854775808.
    const uint64_t magnitude = unscaled < 0 ? uint64_t(0) - uint64_t(unscaled) : uint64_t(unscaled);
    d.FDigits = QByteArray::number(qulonglong(magnitude));
    d.FScale = scale < 0 ? 0 : scale;
    d.FValid = true;
    // Adds the zeros a small number lacks: 5 with scale 2 becomes "005", which reads 0.05.
    d.Normalize();
    return d;
}

TDecimal TDecimal::FromDouble(double value, int scale)
{
    if (!std::isfinite(value))
        return TDecimal();
    // The 'f' form never writes an exponent, which FromString would refuse. Rounding to the scale
    // happens in QString::number.
    return FromString(QString::number(value, 'f', scale < 0 ? 0 : scale));
}

// Keeps the rule the other methods build on: a valid decimal has at least FScale + 1 digits, so
// one digit always stands before the point, and no needless zeros lead. "000125" with scale 2
// shrinks to "125", and "5" with scale 2 grows to "005".
void TDecimal::Normalize()
{
    int lead = 0;
    while (lead < FDigits.size() - FScale - 1 && FDigits[lead] == '0')
        ++lead;
    FDigits.remove(0, lead);
    while (FDigits.size() < FScale + 1)
        FDigits.prepend('0');
}

bool TDecimal::IsZero() const
{
    for (char c : FDigits)
        if (c != '0')
            return false;
    return true;
}

QString TDecimal::ToString() const
{
    if (!FValid)
        return QString();
    // One string of the final length, filled in place.
    const bool negative = IsNegative();
    // At least 1 for a valid value, thanks to Normalize.
    const qsizetype intLen = FDigits.size() - FScale;
    // The length must match exactly what is written below, since the characters start
    // uninitialized. For -12.50 it is 1 + 2 + 1 + 2 = 6.
    QString s(qsizetype(negative) + intLen + (FScale > 0 ? 1 + FScale : 0), Qt::Uninitialized);
    QChar* out = s.data();
    if (negative)
        *out++ = QLatin1Char('-');
    const char* digits = FDigits.constData();
    for (qsizetype i = 0; i < intLen; ++i)
        *out++ = QLatin1Char(digits[i]);
    if (FScale > 0) {
        *out++ = QLatin1Char('.');
        for (qsizetype i = intLen; i < FDigits.size(); ++i)
            *out++ = QLatin1Char(digits[i]);
    }
    return s;
}

double TDecimal::ToDouble() const
{
    // Going through the text rounds once, to the nearest double; dividing the digits by a power of
    // ten could round twice.
    return FValid ? ToString().toDouble() : 0.0;
}

// Gives the digits without the point, so the caller has to keep the scale: 12.50 answers 1250. On
// false, unscaled is left untouched.
bool TDecimal::ToInt64(int64_t& unscaled) const
{
    if (!FValid)
        return false;
    bool ok = false;
    // Fails when the digits exceed 64 bits unsigned; the tests below then narrow the range to the
    // signed one.
    const qulonglong magnitude = FDigits.toULongLong(&ok);
    if (!ok)
        return false;
    if (IsNegative()) {
        // The negative side reaches one further than the positive: 9223372036854775808 is allowed
        // here and refused below.
        if (magnitude > qulonglong(INT64_MAX) + 1)
            return false;
        unscaled = int64_t(0 - magnitude);
    } else {
        if (magnitude > qulonglong(INT64_MAX))
            return false;
        unscaled = int64_t(magnitude);
    }
    return true;
}

// Rounds half away from zero, because the digits carry no sign. An invalid value, the same scale
// or a negative scale answers an unchanged copy.
TDecimal TDecimal::Rescaled(int scale) const
{
    if (!FValid || scale == FScale || scale < 0)
        return *this;
    TDecimal d = *this;
    if (scale > FScale) {
        // Widening appends zeros and loses nothing: 1.5 at scale 3 becomes "1500".
        d.FDigits += QByteArray(scale - FScale, '0');
        d.FScale = scale;
        return d;
    }
    const int drop = FScale - scale;
    // The first digit dropped decides alone. drop is at most FScale, which is less than the number
    // of digits, so the index is at least 1.
    const bool roundUp = FDigits[FDigits.size() - drop] >= '5';
    d.FDigits.chop(drop);
    d.FScale = scale;
    // Carries from the right: nines turn to 0 until a smaller digit takes the one. 9.99 at scale 1
    // keeps "99", turns it into "00" and then puts a 1 in front, giving "100", that is 10.0.
    if (roundUp) {
        int i = d.FDigits.size() - 1;
        while (i >= 0) {
            if (d.FDigits[i] == '9') {
                d.FDigits[i] = '0';
                --i;
            } else {
                d.FDigits[i] = char(d.FDigits[i] + 1);
                break;
            }
        }
        if (i < 0)
            d.FDigits.prepend('1');
    }
    d.Normalize();
    return d;
}

// Counts digits without leading zeros, but those after the point included: 12.50 has 4, 0.05 has
// 1, and zero with scale 0 has 1.
int TDecimal::Precision() const
{
    int lead = 0;
    while (lead < FDigits.size() - 1 && FDigits[lead] == '0')
        ++lead;
    return FDigits.size() - lead;
}

int TDecimal::Compare(const TDecimal& other) const
{
    // Invalid values sort before valid ones and are equal among themselves, which keeps the order
    // usable for sorting.
    if (!FValid || !other.FValid)
        return FValid == other.FValid ? 0 : (FValid ? 1 : -1);
    const bool na = IsNegative(), nb = other.IsNegative();
    if (na != nb)
        return na ? -1 : 1;
    // The larger of both scales is taken so that neither side is rounded. With equal scales and no
    // needless leading zeros, the longer digit string is the larger number, and equal lengths
    // compare as text: 12 and 9.5 become "120" and "95".
    const int scale = std::max(FScale, other.FScale);
    const TDecimal a = Rescaled(scale), b = other.Rescaled(scale);
    int c = 0;
    if (a.FDigits.size() != b.FDigits.size())
        c = a.FDigits.size() < b.FDigits.size() ? -1 : 1;
    else
        c = std::clamp(a.FDigits.compare(b.FDigits), -1, 1);
    // Between two negative values the larger magnitude is the smaller number.
    return na ? -c : c;
}

// ---------------------------------------------------------------- TSQLTimeStamp

TSQLTimeStamp TSQLTimeStamp::FromDate(const QDate& value)
{
    TSQLTimeStamp t;
    // An invalid date leaves the day as the constructor set it.
    if (value.isValid())
        t.Date = int32_t(value.toJulianDay() - DelphiEpochJulianDay);
    return t;
}

TSQLTimeStamp TSQLTimeStamp::FromTime(const QTime& value)
{
    TSQLTimeStamp t;
    // Milliseconds times ten give ten-thousandths of a second. Noon is 43200000 ms and 432000000
    // ticks; a whole day still fits 32 bits.
    t.Time = uint32_t(value.msecsSinceStartOfDay()) * 10u;
    return t;
}

TSQLTimeStamp TSQLTimeStamp::FromDateTime(const QDateTime& value)
{
    TSQLTimeStamp t = FromDate(value.date());
    t.Time = FromTime(value.time()).Time;
    return t;
}

TSQLTimeStamp TSQLTimeStamp::FromDouble(double value)
{
    TSQLTimeStamp t;
    const double days = std::trunc(value);
    t.Date = int32_t(days);
    double ticks = std::round(std::fabs(value - days) * double(TicksPerDay));
    // Rounding can reach a full day, which is no valid time. 1.9999999999 gives 864000000 ticks,
    // so it becomes day 2 at midnight; below zero the day moves further down instead.
    if (ticks >= double(TicksPerDay)) {
        ticks = 0;
        t.Date += value < 0 ? -1 : 1;
    }
    t.Time = uint32_t(ticks);
    return t;
}

namespace {

// Reads "h:m" or "h:m:s" with an optional fraction on the seconds. ticks is written only when the
// whole text is good.
bool parseTime(const QString& text, uint32_t& ticks)
{
    const QStringList parts = text.split(QLatin1Char(':'));
    if (parts.size() < 2 || parts.size() > 3)
        return false;
    bool ok1 = false, ok2 = false;
    const int h = parts[0].toInt(&ok1), m = parts[1].toInt(&ok2);
    if (!ok1 || !ok2 || h < 0 || h > 23 || m < 0 || m > 59)
        return false;
    uint32_t sec = 0, frac = 0;
    if (parts.size() == 3) {
        const QString s = parts[2];
        const int dot = s.indexOf(QLatin1Char('.'));
        bool ok = false;
        sec = s.left(dot < 0 ? s.size() : dot).toUInt(&ok);
        if (!ok || sec > 59)
            return false;
        if (dot >= 0) {
            QString f = s.mid(dot + 1);
            if (f.isEmpty())
                return false;
            for (QChar c : f)
                if (!c.isDigit())
                    return false;
            // Padded or cut to four digits, so the fraction keeps its decimal weight: "5" counts
            // 5000 ticks and "123456" counts 1234, without rounding.
            f = (f + QStringLiteral("0000")).left(4);
            frac = f.toUInt();
        }
    }
    ticks = (uint32_t(h) * 3600u + uint32_t(m) * 60u + sec) * TSQLTimeStamp::TicksPerSecond + frac;
    return true;
}

// The separator decides the order of the parts. A dash means year first and a point day first;
// with a slash the year comes first only if the first part has four characters, so "5/3/2024" is 5
// March. Years are taken as written: "05.03.24" is the year 24.
bool parseDate(const QString& text, QDate& date)
{
    const QString t = text.trimmed();
    QStringList p;
    bool yearFirst = false;
    if (t.contains(QLatin1Char('-'))) {
        p = t.split(QLatin1Char('-'));
        yearFirst = true;
    } else if (t.contains(QLatin1Char('.'))) {
        p = t.split(QLatin1Char('.'));
    } else if (t.contains(QLatin1Char('/'))) {
        p = t.split(QLatin1Char('/'));
        yearFirst = p.size() == 3 && p[0].size() == 4;
    }
    if (p.size() != 3)
        return false;
    bool a = false, b = false, c = false;
    const int v0 = p[0].toInt(&a), v1 = p[1].toInt(&b), v2 = p[2].toInt(&c);
    if (!a || !b || !c)
        return false;
    date = yearFirst ? QDate(v0, v1, v2) : QDate(v2, v1, v0);
    // QDate refuses days that do not exist, such as 30 February.
    return date.isValid();
}

} // namespace

bool TSQLTimeStamp::TryParse(const QString& text, TSQLTimeStamp& out)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    // The first blank separates date and time. Without a blank, a colon marks the text as a time
    // alone, and the day then stays as constructed.
    const int blank = t.indexOf(QLatin1Char(' '));
    QString datePart = t, timePart;
    if (blank >= 0) {
        datePart = t.left(blank);
        timePart = t.mid(blank + 1).trimmed();
    } else if (t.contains(QLatin1Char(':'))) {
        datePart.clear();
        timePart = t;
    }
    TSQLTimeStamp r;
    if (!datePart.isEmpty()) {
        QDate d;
        if (!parseDate(datePart, d))
            return false;
        r = FromDate(d);
    }
    if (!timePart.isEmpty() && !parseTime(timePart, r.Time))
        return false;
    // Assigned last, so a failed parse leaves the caller's value as it was.
    out = r;
    return true;
}

QDate TSQLTimeStamp::ToDate() const
{
    return QDate::fromJulianDay(int64_t(Date) + DelphiEpochJulianDay);
}

QTime TSQLTimeStamp::ToTime() const
{
    // The last of the four fraction digits is lost here, as QTime counts whole milliseconds.
    return QTime::fromMSecsSinceStartOfDay(int(Time / 10u));
}

QDateTime TSQLTimeStamp::ToDateTime() const
{
    return QDateTime(ToDate(), ToTime());
}

double TSQLTimeStamp::ToDouble() const
{
    // Below zero the time is subtracted to mirror FromDouble: day -1 at 06:00 gives -1.25.
    const double frac = double(Time) / double(TicksPerDay);
    return Date >= 0 ? double(Date) + frac : double(Date) - frac;
}

QString TSQLTimeStamp::ToString() const
{
    return FormatDateTime(QStringLiteral("yyyy-mm-dd hh:nn:ss.zzzz"), *this);
}

// ---------------------------------------------------------------- formats

const TFieldFormatSettings& TFieldFormatSettings::Default()
{
    static const TFieldFormatSettings settings;
    return settings;
}

namespace {

// Appends v, left-padded with zeros to `width` digits (as QString::number(v).rightJustified).
void appendNumber(QString& out, int v, int width)
{
    // The digit loop below works for values from 0 up; a negative year goes through QString
    // instead.
    if (v < 0) {
        out += QString::number(v).rightJustified(width, QLatin1Char('0'));
        return;
    }
    char buf[16];
    // Digits come out last first and are written backwards from the buffer, after the zeros that
    // fill up to width: 7 with width 2 gives "07".
    int n = 0;
    do {
        buf[n++] = char('0' + v % 10);
        v /= 10;
    } while (v > 0 && n < 16);
    for (int k = n; k < width; ++k)
        out += QLatin1Char('0');
    while (n > 0)
        out += QLatin1Char(buf[--n]);
}

// The twelve-hour marker at i of a pattern: "am/pm" and "a/p" as written (their case is the
// text's), "ampm" as the locale names it. Its length, 0 for none; am and pm get the texts.
int amPmMarker(const QString& format, int i, QString& am, QString& pm)
{
    const QStringView rest = QStringView(format).mid(i);
    if (rest.startsWith(QLatin1String("am/pm"), Qt::CaseInsensitive)) {
        am = rest.mid(0, 2).toString();
        pm = rest.mid(3, 2).toString();
        return 5;
    }
    if (rest.startsWith(QLatin1String("a/p"), Qt::CaseInsensitive)) {
        am = rest.mid(0, 1).toString();
        pm = rest.mid(2, 1).toString();
        return 3;
    }
    if (rest.startsWith(QLatin1String("ampm"), Qt::CaseInsensitive)) {
        // This marker follows the system's locale, so its text can differ between machines, unlike
        // the two written out in the pattern.
        const QLocale locale = QLocale::system();
        am = locale.amText();
        pm = locale.pmText();
        return 4;
    }
    return 0;
}

bool hasAmPmMarker(const QString& format)
{
    QString am, pm;
    for (int i = 0; i < format.size(); ++i)
        if (amPmMarker(format, i, am, pm) > 0)
            return true;
    return false;
}

} // namespace

TDateTimeFormat::TDateTimeFormat(const QString& format)
{
    // Tells whether an "m" means minutes. It is set by the hours and survives the literal text
    // after them, so "hh:mm" ends in minutes, while the "mm" of "dd.mm" is a month. Three or more
    // letters always name a month.
    bool afterHour = false;
    const int n = format.size();
    // One marker anywhere switches all hour parts of the pattern to the twelve-hour clock.
    FTwelveHours = hasAmPmMarker(format);
    auto count = [&](int i, QChar ch) {
        int k = i;
        while (k < n && format[k].toLower() == ch)
            ++k;
        return k - i;
    };
    auto text = [&](const QString& t) {
        // Neighbouring literals are joined into one token, so a separator of several characters
        // costs a single append when formatting.
        if (!FTokens.empty() && FTokens.back().Part == TPart::Text)
            FTokens.back().Text += t;
        else
            FTokens.push_back({TPart::Text, t, QString()});
        FSizeHint += int(t.size());
    };
    auto part = [&](TPart p, int size) {
        FTokens.push_back({p, QString(), QString()});
        FSizeHint += size;
    };
    for (int i = 0; i < n;) {
        const QChar ch = format[i];
        const QChar lc = ch.toLower();
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            // A quote that is never closed runs to the end of the pattern.
            const int end = format.indexOf(ch, i + 1);
            text(format.mid(i + 1, (end < 0 ? n : end) - i - 1));
            i = end < 0 ? n : end + 1;
            continue;
        }
        QString am, pm;
        // Tested before the letters: otherwise the "a" would become plain text and the "m" after
        // it a month.
        if (const int marker = amPmMarker(format, i, am, pm)) {
            FTokens.push_back({TPart::AmPm, am, pm});
            FSizeHint += int(std::max(am.size(), pm.size()));
            i += marker;
            continue;
        }
        if (lc == QLatin1Char('y')) {
            const int k = count(i, lc);
            part(k <= 2 ? TPart::Year2 : TPart::Year4, 4);
            i += k;
            afterHour = false;
        } else if (lc == QLatin1Char('m')) {
            const int k = count(i, lc);
            if (afterHour && k <= 2)
                part(k == 1 ? TPart::Minute : TPart::Minute2, 2);
            else
                part(k == 1 ? TPart::Month : k == 2 ? TPart::Month2 : k == 3 ? TPart::MonthShort : TPart::MonthLong, 3);
            i += k;
            afterHour = false;
        } else if (lc == QLatin1Char('d')) {
            const int k = count(i, lc);
            part(k == 1 ? TPart::Day : k == 2 ? TPart::Day2 : k == 3 ? TPart::DayShort : TPart::DayLong, 3);
            i += k;
            afterHour = false;
        } else if (lc == QLatin1Char('h')) {
            const int k = count(i, lc);
            part(k == 1 ? TPart::Hour : TPart::Hour2, 2);
            i += k;
            afterHour = true;
        } else if (lc == QLatin1Char('n')) {
            const int k = count(i, lc);
            part(k == 1 ? TPart::Minute : TPart::Minute2, 2);
            i += k;
            afterHour = false;
        } else if (lc == QLatin1Char('s')) {
            const int k = count(i, lc);
            part(k == 1 ? TPart::Second : TPart::Second2, 2);
            i += k;
            afterHour = false;
        } else if (lc == QLatin1Char('z')) {
            const int k = count(i, lc);
            // One or two letters give milliseconds without padding, three pad them to three
            // digits, and four or more give all four digits of the ticks.
            part(k >= 4 ? TPart::Tenth4 : k == 3 ? TPart::Milli3 : TPart::Milli, 4);
            i += k;
        } else {
            text(QString(ch));
            ++i;
        }
    }
    // Names are fetched only for a pattern that shows one. The C locale makes them English
    // whatever the system's language.
    for (const TToken& token : FTokens) {
        if (token.Part == TPart::MonthShort || token.Part == TPart::MonthLong ||
            token.Part == TPart::DayShort || token.Part == TPart::DayLong) {
            const QLocale c = QLocale::c();
            // One table for four lists: short months at 1 to 12, long months at 13 to 24, short
            // days at 25 to 31, long days at 32 to 38. Entry 0 stays unused, so months and days
            // can be added to the offsets without a shift.
            FNames.assign(39, QString());
            for (int m = 1; m <= 12; ++m) {
                FNames[size_t(m)] = c.monthName(m, QLocale::ShortFormat);
                FNames[size_t(12 + m)] = c.monthName(m, QLocale::LongFormat);
            }
            for (int d = 1; d <= 7; ++d) {
                FNames[size_t(24 + d)] = c.dayName(d, QLocale::ShortFormat);
                FNames[size_t(31 + d)] = c.dayName(d, QLocale::LongFormat);
            }
            break;
        }
    }
}

QString TDateTimeFormat::Format(const TSQLTimeStamp& value) const
{
    const QDate date = value.ToDate();
    int year = 0, month = 0, day = 0;
    date.getDate(&year, &month, &day);
    const uint32_t ticks = value.Time;
    // Each part is a division of the ticks. 13:05 is 471000000 ticks: divided by 36000000 it gives
    // hour 13, and divided by 600000 it gives 785, whose remainder by 60 is minute 5.
    const int hour = int(ticks / (3600u * TSQLTimeStamp::TicksPerSecond));
    const int minute = int(ticks / (60u * TSQLTimeStamp::TicksPerSecond) % 60u);
    const int second = int(ticks / TSQLTimeStamp::TicksPerSecond % 60u);
    const int frac = int(ticks % TSQLTimeStamp::TicksPerSecond);
    int hour12 = hour;
    if (FTwelveHours) {
        // Hours 0 and 12 both show as 12, and 13 shows as 1.
        hour12 = hour % 12;
        if (hour12 == 0)
            hour12 = 12;
    }
    // index is the offset of the list in FNames. A value outside 1 to count, as an invalid date
    // may give, answers an empty name instead of one from a neighbouring list.
    auto name = [this](int index, int value, int count) {
        return value >= 1 && value <= count ? FNames[size_t(index + value)] : QString();
    };
    QString out;
    out.reserve(FSizeHint);
    for (const TToken& token : FTokens) {
        switch (token.Part) {
        case TPart::Text: out += token.Text; break;
        // Noon already takes the second text, midnight the first. The 24-hour value is used since
        // hour12 no longer tells them apart.
        case TPart::AmPm: out += hour < 12 ? token.Text : token.Other; break;
        case TPart::Year2: appendNumber(out, year % 100, 2); break;
        case TPart::Year4: appendNumber(out, year, 4); break;
        case TPart::Month: appendNumber(out, month, 1); break;
        case TPart::Month2: appendNumber(out, month, 2); break;
        case TPart::MonthShort: out += name(0, month, 12); break;
        case TPart::MonthLong: out += name(12, month, 12); break;
        case TPart::Day: appendNumber(out, day, 1); break;
        case TPart::Day2: appendNumber(out, day, 2); break;
        case TPart::DayShort: out += name(24, date.dayOfWeek(), 7); break;
        case TPart::DayLong: out += name(31, date.dayOfWeek(), 7); break;
        case TPart::Hour: appendNumber(out, hour12, 1); break;
        case TPart::Hour2: appendNumber(out, hour12, 2); break;
        case TPart::Minute: appendNumber(out, minute, 1); break;
        case TPart::Minute2: appendNumber(out, minute, 2); break;
        case TPart::Second: appendNumber(out, second, 1); break;
        case TPart::Second2: appendNumber(out, second, 2); break;
        // Ten ticks are a millisecond: 1234 ticks show as 123 here and as 1234 with four letters.
        case TPart::Milli: appendNumber(out, frac / 10, 1); break;
        case TPart::Milli3: appendNumber(out, frac / 10, 3); break;
        case TPart::Tenth4: appendNumber(out, frac, 4); break;
        }
    }
    return out;
}

QString FormatDateTime(const QString& format, const TSQLTimeStamp& value,
                       const TFieldFormatSettings& settings)
{
    Q_UNUSED(settings);
    // Parses the pattern at each call; for many values keep one TDateTimeFormat instead.
    return TDateTimeFormat(format).Format(value);
}

QStringList SplitFormatOutsideQuotes(const QString& format, QChar separator)
{
    // Quotes stay in the parts, because the caller still needs them to tell literals from pattern
    // letters. With ";" as separator, 0.00;"a;b" splits in two. The answer has at least one part,
    // and a trailing separator adds an empty one.
    QStringList parts;
    QString current;
    QChar quote;
    for (QChar ch : format) {
        // Inside quotes only the same mark closes, so the other kind can stand there as text.
        if (!quote.isNull()) {
            if (ch == quote)
                quote = QChar();
        } else if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            quote = ch;
        } else if (ch == separator) {
            parts << current;
            current.clear();
            continue;
        }
        current += ch;
    }
    parts << current;
    return parts;
}

namespace {

// A section's text outside the digits: quotes taken off, "," dropped.
QString sectionLiteral(const QString& s)
{
    QString r;
    for (int i = 0; i < s.size(); ++i) {
        const QChar ch = s[i];
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            const int end = s.indexOf(ch, i + 1);
            r += s.mid(i + 1, (end < 0 ? s.size() : end) - i - 1);
            i = end < 0 ? s.size() : end;
        } else if (ch != QLatin1Char(',')) {
            r += ch;
        }
    }
    return r;
}

} // namespace

TNumberFormat::TNumberFormat(const QString& format)
{
    for (const QString& section : SplitFormatOutsideQuotes(format, QLatin1Char(';'))) {
        TSection parsed;
        // Remembered so that FormatDigits can fall back to the first section, as with "0.00;;" for
        // negative and zero values.
        parsed.Empty = section.isEmpty();
        // The parts of the pattern: literal prefix, digits before and after the point, suffix.
        int first = -1, last = -1, point = -1;
        bool inQuote = false;
        QChar quote;
        for (int i = 0; i < section.size(); ++i) {
            const QChar ch = section[i];
            if (inQuote) {
                if (ch == quote)
                    inQuote = false;
                continue;
            }
            if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
                inQuote = true;
                quote = ch;
            } else if (ch == QLatin1Char('0') || ch == QLatin1Char('#')) {
                if (first < 0)
                    first = i;
                last = i;
            } else if (ch == QLatin1Char('.') && point < 0 && first >= 0) {
                point = i;
                last = i;
            } else if (ch == QLatin1Char('.') && point < 0) {
                // A point ahead of the first placeholder opens the digits itself. ".00" therefore
                // asks for no digit before the point, and 0.5 shows as ".50".
                first = point = last = i;
            } else if (ch == QLatin1Char(',') && first >= 0) {
                // A comma anywhere after the first placeholder turns on grouping by thousands; its
                // position does not matter.
                parsed.Thousands = true;
            }
        }
        // A section without placeholders is fixed text, and Apply answers its prefix whatever the
        // value.
        if (first < 0) {
            parsed.Prefix = sectionLiteral(section);
            FSections.push_back(std::move(parsed));
            continue;
        }
        parsed.HasDigits = true;
        parsed.Prefix = sectionLiteral(section.left(first));
        parsed.Suffix = sectionLiteral(section.mid(last + 1));
        const QString body = section.mid(first, last - first + 1);
        const int bodyPoint = point < 0 ? -1 : point - first;
        for (int i = 0; i < body.size(); ++i) {
            const QChar ch = body[i];
            if (bodyPoint < 0 || i < bodyPoint) {
                if (ch == QLatin1Char('0'))
                    ++parsed.MinInt;
            } else if (i > bodyPoint) {
                if (ch == QLatin1Char('0') || ch == QLatin1Char('#')) {
                    ++parsed.MaxFrac;
                    // A zero also forces the places before it, so "0.#0" shows at least two
                    // decimals. For "#,##0.0#" the counts are MinInt 1, MinFrac 1 and MaxFrac 2.
                    if (ch == QLatin1Char('0'))
                        parsed.MinFrac = parsed.MaxFrac;
                }
            }
        }
        FSections.push_back(std::move(parsed));
    }
}

// digits holds length ASCII digits, the last scale of them after the point, and at least one must
// stand before it. withSign is false for the negative and zero sections, whose own text has to
// show the sign.
QString TNumberFormat::Apply(const TSection& section, bool negative, const char* digits,
                             int length, int scale, const TFieldFormatSettings& settings,
                             bool withSign) const
{
    if (!section.HasDigits)
        return section.Prefix;
    // Rounded to the section's fraction digits, half up.
    const int frac = section.MaxFrac;
    QVarLengthArray<char, 64> buf;
    if (frac >= scale) {
        buf.append(digits, length);
        // The pattern has more places than the value; zeros are added so that exactly frac digits
        // follow the point from here on.
        for (int k = scale; k < frac; ++k)
            buf.append('0');
    } else {
        // 1.255 with two places comes as "1255", scale 3: keep is 3, the dropped 5 rounds up, and
        // "126" is left for 1.26.
        const int keep = length - (scale - frac);
        const bool roundUp = digits[keep] >= '5';
        buf.append(digits, keep);
        if (roundUp) {
            int i = int(buf.size()) - 1;
            for (; i >= 0; --i) {
                if (buf[i] == '9') {
                    buf[i] = '0';
                } else {
                    ++buf[i];
                    break;
                }
            }
            // Only nines were left: 9.99 to one place turns "99" into "00" and needs the 1 in
            // front to become 10.0.
            if (i < 0)
                buf.insert(buf.begin(), '1');
        }
    }
    const int size = int(buf.size());
    int intBegin = 0;
    const int intEnd = size - frac;
    // Looked up after the rounding, so -0.001 under "0.00" shows no minus.
    bool nonZero = false;
    for (char c : buf)
        if (c != '0') {
            nonZero = true;
            break;
        }
    // Leading zeros go, so the pattern alone decides on them: 0.5 is ".5" under "#.0" and "0.5"
    // under "0.0".
    while (intBegin < intEnd && buf[intBegin] == '0')
        ++intBegin;
    const int intLength = intEnd - intBegin; // "0" alone counts as no digits
    int fracLength = frac;
    // Optional places lose their trailing zeros, down to MinFrac: 1.50 under "0.0#" becomes "1.5".
    while (fracLength > section.MinFrac && buf[intEnd + fracLength - 1] == '0')
        --fracLength;
    const int paddedInt = std::max(intLength, section.MinInt);

    QString r;
    r.reserve(section.Prefix.size() + section.Suffix.size() + paddedInt + paddedInt / 3 + fracLength + 3);
    r += section.Prefix;
    if (withSign && negative && nonZero)
        r += QLatin1Char('-');
    for (int k = 0; k < paddedInt; ++k) {
        const int fromEnd = paddedInt - k; // digits still to come, this one included
        // The first places are padding when the pattern asks for more digits than there are: 7
        // under "000" gives "007".
        r += QLatin1Char(k < paddedInt - intLength ? '0' : buf[intBegin + k - (paddedInt - intLength)]);
        // A separator follows when the digits still to come are a multiple of three. In 1234567
        // six digits follow the 1, so it gets one, and so does the 4.
        if (section.Thousands && fromEnd > 1 && (fromEnd - 1) % 3 == 0)
            r += settings.ThousandSeparator;
    }
    if (fracLength > 0) {
        r += settings.DecimalSeparator;
        r += QLatin1String(buf.data() + intEnd, fracLength);
    }
    // Zero under "#" would leave nothing at all, so one digit is written.
    if (paddedInt == 0 && fracLength == 0)
        r += QLatin1Char('0');
    r += section.Suffix;
    return r;
}

QString TNumberFormat::FormatDigits(bool negative, const char* digits, int length, int scale,
                                    const TFieldFormatSettings& settings) const
{
    // Sections are chosen by the digits before rounding: the third for zero, the second for
    // negative values, otherwise the first. A missing or empty section falls back to the first,
    // which then writes the minus itself.
    bool zero = true;
    for (int k = 0; k < length; ++k)
        if (digits[k] != '0') {
            zero = false;
            break;
        }
    negative = negative && !zero;
    const int count = int(FSections.size());
    if (zero && count >= 3 && !FSections[2].Empty)
        return Apply(FSections[2], negative, digits, length, scale, settings, false);
    if (negative && count >= 2 && !FSections[1].Empty)
        return Apply(FSections[1], negative, digits, length, scale, settings, false);
    // Not reached for a format built from a pattern, since the split answers at least one part
    // even for an empty one.
    if (count == 0)
        return QString();
    return Apply(FSections[0], negative, digits, length, scale, settings, true);
}

QString TNumberFormat::Format(const TDecimal& value, const TFieldFormatSettings& settings) const
{
    if (!value.IsValid())
        return QString();
    const QByteArray& digits = value.Digits();
    return FormatDigits(value.IsNegative(), digits.constData(), int(digits.size()), value.Scale(),
                        settings);
}

QString TNumberFormat::Format(int64_t value, const TFieldFormatSettings& settings) const
{
    // The same unsigned negation as in TDecimal::FromInt64, good for the smallest value too. It
    // has 19 digits, which the buffer holds; they are filled in from its end.
    uint64_t magnitude = value < 0 ? uint64_t(0) - uint64_t(value) : uint64_t(value);
    char buf[24];
    int n = 24;
    do {
        buf[--n] = char('0' + magnitude % 10);
        magnitude /= 10;
    } while (magnitude > 0);
    return FormatDigits(value < 0, buf + n, 24 - n, 0, settings);
}

namespace {

// The general form of 15 significant digits, trailing zeros off: "1E308", "-1.5E20".
QString generalNumberText(double value, QChar decimalSeparator)
{
    char text[48];
    // 14 decimals after the first digit make 15 significant ones. 1e18 is written as
    // 1.00000000000000e+18, then loses its zeros and its point and ends as "1E18".
    const auto result =
        std::to_chars(text, text + sizeof text, value, std::chars_format::scientific, 14);
    const std::string_view written(text, size_t(result.ptr - text));
    const size_t e = written.find('e');
    std::string_view mantissa = written.substr(0, e);
    while (mantissa.ends_with('0'))
        mantissa.remove_suffix(1);
    if (mantissa.ends_with('.'))
        mantissa.remove_suffix(1);
    QString out = QString::fromLatin1(mantissa.data(), qsizetype(mantissa.size()));
    out.replace(QLatin1Char('.'), decimalSeparator);
    // to_chars ends no string: the exponent is read from the written text alone.
    int exponent = 0;
    const std::string_view digits = written.substr(e + 1);
    // from_chars accepts a minus but no plus, so the plus is stepped over.
    std::from_chars(digits.data() + (digits.starts_with('+') ? 1 : 0),
                    digits.data() + digits.size(), exponent);
    return out + QLatin1Char('E') + QString::number(exponent);
}

} // namespace

QString TNumberFormat::Format(double value, const TFieldFormatSettings& settings) const
{
    // Infinities and NaN have no digits for a pattern and show as Qt writes them.
    if (!std::isfinite(value))
        return QString::number(value);
    // A value of 19 or more digits before the point takes the general form whatever the
    // mask, as FormatFloat gives it: its binary expansion's digits are no digits of it.
    constexpr double kGeneralFrom = 1e18;
    if (std::fabs(value) >= kGeneralFrom && !FSections.empty())
        return generalNumberText(value, settings.DecimalSeparator);
    // The 15-digit fixed form, exactly rounded as QString::number(value, 'f', 15).
    if (std::fabs(value) < 1e15) {
        char text[48];
        // Rounding to 15 places first removes the binary error before the pattern rounds. 1.005 is
        // stored slightly below its value, comes out here as 1.005000000000000, and so becomes
        // 1.01 under "0.00". The text has at most 32 characters.
        const auto result = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 15);
        if (result.ec == std::errc()) {
            char digits[48];
            int n = 0, scale = 0;
            bool point = false;
            const char* p = text;
            const bool negative = *p == '-';
            if (negative)
                ++p;
            for (; p < result.ptr; ++p) {
                if (*p == '.') {
                    point = true;
                    continue;
                }
                // Collects the digits without sign and point, as FormatDigits wants them: 12.5
                // gives "125" and 14 zeros, with scale 15.
                digits[n++] = *p;
                if (point)
                    ++scale;
            }
            return FormatDigits(negative, digits, n, scale, settings);
        }
    }
    // The way for values from 1e15 up to 1e18, which have too many digits for the buffers' short
    // path.
    return Format(TDecimal::FromString(QString::number(value, 'f', 15)), settings);
}

QString FormatDecimal(const QString& format, const TDecimal& value, const TFieldFormatSettings& settings)
{
    return TNumberFormat(format).Format(value, settings);
}

QString FormatFloat(const QString& format, double value, const TFieldFormatSettings& settings)
{
    return TNumberFormat(format).Format(value, settings);
}

void SetTimeFormatHook(TTimeFormatHook hook)
{
    // An empty function brings the built-in formatting back, because FormatTimeStampText tests the
    // hook before calling it.
    timeFormatHook() = std::move(hook);
}

QString TimeStampPattern(const QString& format, int p)
{
    QString fmt = format;
    // Adds a fraction only if one is wanted and the pattern has seconds but no "z" yet: "hh:nn:ss"
    // becomes "hh:nn:ss.zzzz". Always four letters, whatever p is, as FormatTimeStampText cuts the
    // text afterwards.
    if (p > 0 && !fmt.contains(QLatin1Char('z'), Qt::CaseInsensitive) &&
        fmt.contains(QLatin1String("ss"), Qt::CaseInsensitive))
        fmt.replace(QLatin1String("ss"), QStringLiteral("ss.") + QString(4, QLatin1Char('z')),
                    Qt::CaseInsensitive);
    return fmt;
}

QString FormatTimeStampText(const QString& format, const TSQLTimeStamp& value, int p)
{
    // A hook replaces everything below and gets the pattern unchanged, without the added fraction.
    if (timeFormatHook())
        return timeFormatHook()(format, value, p);
    const QString fmt = TimeStampPattern(format, p);
    QString text = FormatDateTime(fmt, value);
    if (p >= 0 && p < 4 && fmt.contains(QLatin1String("zzzz"), Qt::CaseInsensitive)) {
        // Cut the four-digit fraction to p digits.
        const QString full = QString::number(value.Time % TSQLTimeStamp::TicksPerSecond)
                                 .rightJustified(4, QLatin1Char('0'));
        // Searched from the end, as the same four digits can stand earlier, for instance as the
        // year.
        const int at = text.lastIndexOf(full);
        if (at >= 0) {
            // With p = 2 the text "12:00:00.1234" becomes "12:00:00.12". With p = 0 the point left
            // over goes too.
            text.remove(at + p, 4 - p);
            if (p == 0 && at > 0 && text[at - 1] == QLatin1Char('.'))
                text.remove(at - 1, 1);
        }
    }
    return text;
}

namespace {

// The parts a pattern names; -1 where it names none.
struct TStampParts {
    // -1 tells a part the pattern never named from one read as 0, which decides below whether
    // there is a date at all.
    int Year = -1, Month = -1, Day = -1, Hour = -1, Minute = -1, Second = -1;
    int Ticks = -1; // ten-thousandths of the second
    int Pm = -1;     // 0 am, 1 pm
    bool Hour12 = false;
};

// Takes digits greedily up to maxDigits, so patterns without separators such as "yyyymmdd" work.
// On failure pos may already have moved; the callers give up then.
bool takeNumber(const QString& text, qsizetype& pos, int minDigits, int maxDigits, int& value)
{
    int digits = 0;
    value = 0;
    while (digits < maxDigits && pos < text.size() && text[pos] >= QLatin1Char('0') &&
           text[pos] <= QLatin1Char('9')) {
        value = value * 10 + (text[pos].unicode() - '0');
        ++pos;
        ++digits;
    }
    return digits >= minDigits;
}

// The longest of the names standing at pos (1-based), or 0.
int takeName(const QString& text, qsizetype& pos, const QStringList& names)
{
    int found = 0;
    qsizetype length = 0;
    for (int i = 0; i < names.size(); ++i) {
        const QString& name = names[i];
        // The longest match wins, so a name that begins with another is not cut short. Empty names
        // would match anywhere and are skipped.
        if (!name.isEmpty() && name.size() > length &&
            QStringView(text).mid(pos).startsWith(name, Qt::CaseInsensitive)) {
            found = i + 1;
            length = name.size();
        }
    }
    pos += length;
    return found;
}

} // namespace

// Walks pattern and text side by side, with the letter rules of TDateTimeFormat and English names.
// A mismatch or text left over answers false, and out is written only at the very end.
bool ParseTimeStampText(const QString& format, const QString& input, TSQLTimeStamp& out)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return false;
    const QLocale c = QLocale::c();
    QStringList shortMonths, longMonths, shortDays, longDays;
    for (int i = 1; i <= 12; ++i) {
        shortMonths << c.monthName(i, QLocale::ShortFormat);
        longMonths << c.monthName(i, QLocale::LongFormat);
    }
    for (int i = 1; i <= 7; ++i) {
        shortDays << c.dayName(i, QLocale::ShortFormat);
        longDays << c.dayName(i, QLocale::LongFormat);
    }
    TStampParts parts;
    parts.Hour12 = hasAmPmMarker(format);
    const int n = int(format.size());
    auto count = [&](int i, QChar ch) {
        int k = i;
        while (k < n && format[k].toLower() == ch)
            ++k;
        return k - i;
    };
    qsizetype pos = 0;
    bool afterHour = false;
    bool timeSeen = false;
    for (int i = 0; i < n;) {
        const QChar ch = format[i];
        const QChar lc = ch.toLower();
        // The text may end where only time parts are left: they are zero.
        if (pos >= text.size() && !parts.Hour12) {
            // With "dd.mm.yyyy hh:mm" the text "05.03.2024" ends before " hh:mm". No year, day or
            // quoted text is left, and the remaining "m" must be minutes because an hour is seen
            // or still to come, so the time is midnight. A twelve-hour pattern does not get this
            // leniency.
            const QString rest = format.mid(i).toLower();
            if (!rest.contains(u'y') && !rest.contains(u'd') && !rest.contains(u'"') && !rest.contains(u'\'') &&
                (!rest.contains(u'm') || timeSeen || rest.contains(u'h')))
                break;
        }
        if (ch == QLatin1Char('"') || ch == QLatin1Char('\'')) {
            const int end = int(format.indexOf(ch, i + 1));
            const QString literal = format.mid(i + 1, (end < 0 ? n : end) - i - 1);
            if (!QStringView(text).mid(pos).startsWith(literal, Qt::CaseInsensitive))
                return false;
            pos += literal.size();
            i = end < 0 ? n : end + 1;
            continue;
        }
        QString am, pm;
        if (const int marker = amPmMarker(format, i, am, pm)) {
            const int found = takeName(text, pos, {am, pm});
            if (found == 0)
                return false;
            // takeName answers 1 for the first text and 2 for the second, hence 0 for am and 1 for
            // pm.
            parts.Pm = found - 1;
            i += marker;
            continue;
        }
        const int k = lc.isLetter() ? count(i, lc) : 1;
        int value = 0;
        if (lc == u'y') {
            // Two-digit years need exactly two digits and fall into the 2000s, so 99 is 2099;
            // longer runs need exactly four.
            if (!takeNumber(text, pos, k <= 2 ? 2 : 4, k <= 2 ? 2 : 4, value))
                return false;
            parts.Year = k <= 2 ? 2000 + value : value;
            afterHour = false;
        } else if (lc == u'm' && !(afterHour && k <= 2)) {
            if (k <= 2) {
                if (!takeNumber(text, pos, 1, 2, value))
                    return false;
            } else if ((value = takeName(text, pos, k == 3 ? shortMonths : longMonths)) == 0) {
                return false;
            }
            parts.Month = value;
            afterHour = false;
        } else if (lc == u'd') {
            if (k <= 2) {
                if (!takeNumber(text, pos, 1, 2, value))
                    return false;
                parts.Day = value;
            } else if (takeName(text, pos, k == 3 ? shortDays : longDays) == 0) {
                return false;
            }
            afterHour = false;
        } else if (lc == u'h' || lc == u'n' || lc == u'm' || lc == u's') {
            // Hours, minutes (an "m" right after the hour too) and seconds: one or two digits.
            if (!takeNumber(text, pos, 1, 2, value))
                return false;
            (lc == u'h' ? parts.Hour : lc == u's' ? parts.Second : parts.Minute) = value;
            afterHour = lc == u'h';
            timeSeen = timeSeen || lc == u'h';
        } else if (lc == u'z') {
            // zzzz: ten-thousandths; z and zzz: milliseconds. Fewer digits are a decimal fraction.
            const int width = k >= 4 ? 4 : 3;
            const qsizetype start = pos;
            if (!takeNumber(text, pos, 1, width, value))
                return false;
            // Scales to ten-thousandths by the digits read: "25" becomes 2500 and "123" becomes
            // 1230.
            for (qsizetype d = pos - start; d < 4; ++d)
                value *= 10;
            parts.Ticks = value;
        } else if (ch.isSpace()) {
            // A blank of the pattern stands for one or more blanks of the text.
            if (pos >= text.size() || !text[pos].isSpace())
                return false;
            while (pos < text.size() && text[pos].isSpace())
                ++pos;
        } else {
            if (pos >= text.size() || text[pos] != ch)
                return false;
            ++pos;
        }
        i += k;
    }
    if (pos != text.size())
        return false;
    TSQLTimeStamp r;
    const bool hasDate = parts.Year >= 0 || parts.Month >= 0 || parts.Day >= 0;
    if (hasDate) {
        // A date has to be complete: a pattern that names just a day and a month fails. Without
        // any date part the day stays as constructed.
        if (parts.Year < 1 || parts.Month < 1 || parts.Day < 1)
            return false;
        const QDate date(parts.Year, parts.Month, parts.Day);
        if (!date.isValid() || parts.Year > 9999)
            return false;
        r = TSQLTimeStamp::FromDate(date);
    }
    int hour = std::max(parts.Hour, 0);
    if (parts.Hour12) {
        // Tested before the conversion, which would otherwise turn 0 or 13 into a valid hour. Then
        // 12 am becomes 0, 12 pm stays 12 and 1 pm becomes 13.
        if (parts.Hour >= 0 && (hour < 1 || hour > 12))
            return false;
        hour = hour % 12 + (parts.Pm == 1 ? 12 : 0);
    }
    const int minute = std::max(parts.Minute, 0), second = std::max(parts.Second, 0);
    // Needed because two digits can hold anything up to 99.
    if (hour > 23 || minute > 59 || second > 59)
        return false;
    r.Time = (uint32_t(hour) * 3600u + uint32_t(minute) * 60u + uint32_t(second)) * TSQLTimeStamp::TicksPerSecond +
             uint32_t(std::max(parts.Ticks, 0));
    out = r;
    return true;
}

int CompareFieldValues(const QVariant& a, const QVariant& b, bool caseInsensitive)
{
    // Null and invalid values sort before all others and are equal to each other.
    const bool na = !a.isValid() || a.isNull(), nb = !b.isValid() || b.isNull();
    if (na || nb)
        return na == nb ? 0 : (na ? -1 : 1);
    const int ta = a.metaType().id(), tb = b.metaType().id();
    // One decimal is enough to compare as numbers: the other side is read through its text, so 10
    // is greater than "9.5". If that text is no number, the comparison goes on to the string rule
    // below.
    if (ta == qMetaTypeId<TDecimal>() || tb == qMetaTypeId<TDecimal>()) {
        const TDecimal da = ta == qMetaTypeId<TDecimal>() ? a.value<TDecimal>()
                                                          : TDecimal::FromString(a.toString());
        const TDecimal db = tb == qMetaTypeId<TDecimal>() ? b.value<TDecimal>()
                                                          : TDecimal::FromString(b.toString());
        if (da.IsValid() && db.IsValid())
            return da.Compare(db);
    }
    if (ta == qMetaTypeId<TSQLTimeStamp>() && tb == qMetaTypeId<TSQLTimeStamp>())
        return a.value<TSQLTimeStamp>().Compare(b.value<TSQLTimeStamp>());
    // One string makes it a text comparison, in which an integer 10 comes before "9".
    if (ta == QMetaType::QString || tb == QMetaType::QString) {
        const int c = QString::compare(a.toString(), b.toString(),
                                       caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive);
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    if (ta == QMetaType::QByteArray && tb == QMetaType::QByteArray) {
        const int c = a.toByteArray().compare(b.toByteArray());
        return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    const QPartialOrdering o = QVariant::compare(a, b);
    if (o == QPartialOrdering::Less)
        return -1;
    if (o == QPartialOrdering::Greater)
        return 1;
    if (o == QPartialOrdering::Equivalent)
        return 0;
    // Reached when Qt finds no order between the two types. Both are then taken as doubles, and a
    // NaN on either side answers 0.
    const double x = a.toDouble(), y = b.toDouble();
    return x < y ? -1 : (x > y ? 1 : 0);
}

} // namespace harlock
