/*
 * Turns cell values into text, either through the masks and separators of a THalvaneFormats or in
 * an exact form without masks. Process-wide defaults, read from the system locale on first use and
 * guarded by a mutex, seed a new object and step in when a mask is set to empty. A mask is
 * resolved and compiled once, then served from the object's caches. These depend on the separators
 * and are filled by const methods without a lock, so an object belongs to one thread at a time. A
 * null date, time or decimal separator travels as a NUL character, dropped from the finished text.
 */
#include "exportkit/Halvane4Formats.h"

#include "foundation/datetime/DateTimeFraction.h"

#include <QLocale>

#include <cmath>
#include <cstdio>
#include <mutex>
#include <type_traits>

namespace harlock {

namespace {

std::mutex& defaultsLock()
{
    static std::mutex lock;
    return lock;
}

// Callers must hold defaultsLock while they use the returned reference; the static itself only
// makes the first initialisation happen once.
THalvaneFormatDefaults& defaultsStore()
{
    static THalvaneFormatDefaults defaults = THalvaneFormatDefaults::FromLocale(QLocale::system());
    return defaults;
}

// The pattern tokens of foundation/datetime turned into literal separators and
// the "am/pm" token of the cell formatting.
QString resolveDatePattern(const QString& pattern, QChar dateSep, QChar timeSep)
{
    // With '.' as date separator "dd/mm/yyyy" becomes "dd.mm.yyyy". Text between double quotes is
    // copied untouched, quotes included. A null separator is appended as a NUL character, which
    // the formatting functions later remove.
    QString out;
    bool quoted = false;
    for (qsizetype i = 0; i < pattern.size(); ++i) {
        const QChar ch = pattern.at(i);
        if (ch == QLatin1Char('"')) {
            quoted = !quoted;
            out += ch;
        } else if (quoted) {
            out += ch;
        } else if (ch == QLatin1Char('/')) {
            out += dateSep;
        } else if (ch == QLatin1Char(':')) {
            out += timeSep;
        } else if (pattern.mid(i, 4) == QLatin1String("AMPM")) {
            out += QLatin1String("am/pm");
            // The loop's own increment steps over the fourth letter.
            i += 3;
        } else {
            out += ch;
        }
    }
    return out;
}

QString replaceSeparator(const QString& text, QChar oldSep, QChar newSep)
{
    // A null old separator leaves nothing to search for, so the text stays as it is; a null new
    // one deletes the old character instead of replacing it.
    if (oldSep.isNull() || oldSep == newSep)
        return text;
    QString out = text;
    if (newSep.isNull())
        out.remove(oldSep);
    else
        out.replace(oldSep, newSep);
    return out;
}

// "," and "." are the grouping and decimal tokens of number masks and are not
// replaced there.
QString replaceNumberSeparator(const QString& text, QChar oldSep, QChar newSep)
{
    if (oldSep == QLatin1Char(',') || oldSep == QLatin1Char('.'))
        return text;
    return replaceSeparator(text, oldSep, newSep);
}

QString stripGrouping(const QString& format)
{
    // Commas inside quotes are literal text and survive; the others go, so "#,###,##0.00" becomes
    // "######0.00".
    return SplitFormatOutsideQuotes(format, QLatin1Char(',')).join(QString());
}

QString numberFormatFor(const QString& format, const THalvaneFormats& formats)
{
    // A null thousand separator means no grouping, so the grouping commas are taken out before the
    // mask is compiled.
    return formats.ThousandSeparator().isNull() ? stripGrouping(format) : format;
}

QString dropNul(QString text)
{
    if (text.contains(QChar(0)))
        text.remove(QChar(0));
    return text;
}

// An empty number mask: the shortest exact form.
QString generalNumber(QString text, const THalvaneFormats& formats)
{
    // The incoming text uses '.' whatever the locale: 0.1 becomes "0,1" with a comma as decimal
    // separator. A null separator puts in a NUL, which dropNul then takes out.
    text.replace(QLatin1Char('.'), formats.DecimalSeparator());
    return dropNul(text);
}

} // namespace

THalvaneFormatDefaults THalvaneFormatDefaults::FromLocale(const QLocale& locale)
{
    const TFormatSettings fs = TFormatSettings::FromLocale(locale);
    THalvaneFormatDefaults d;
    d.DecimalSeparator = fs.DecimalSeparator;
    const QString group = locale.groupSeparator();
    // Only the first character of the locale's group separator is kept; an empty one becomes the
    // null QChar that numberFormatFor reads as "no grouping".
    d.ThousandSeparator = group.isEmpty() ? QChar() : group.at(0);
    d.DateSeparator = fs.DateSeparator;
    d.TimeSeparator = fs.TimeSeparator;
    d.ShortDateFormat = resolveDatePattern(fs.ShortDateFormat, fs.DateSeparator, fs.TimeSeparator);
    d.ShortTimeFormat = resolveDatePattern(fs.ShortTimeFormat, fs.DateSeparator, fs.TimeSeparator);
    d.LongTimeFormat = resolveDatePattern(fs.LongTimeFormat, fs.DateSeparator, fs.TimeSeparator);
    // The currency order as the locale writes one unit: symbol first or last, with or
    // without a blank between.
    const QString symbol = locale.currencySymbol(QLocale::CurrencySymbol);
    // One unit is formatted just to see where the symbol lands. A sample like "$1.00" gives the
    // symbol in quotes directly before the mask, one like "1,00 €" gives the mask, a blank and the
    // quoted symbol. The blank may be an ordinary or a no-break space (0xA0); the mask gets an
    // ordinary one.
    const QString sample = locale.toCurrencyString(1.0, symbol);
    const QString mask = THalvaneFormats::DefaultFloatFormat;
    // The quotes make the symbol literal text, so that a dot or letter in it is not taken for a
    // mask token.
    const QString quoted = symbol.isEmpty() ? QString() : QLatin1Char('"') + symbol + QLatin1Char('"');
    if (symbol.isEmpty())
        d.CurrencyFormat = mask;
    else if (sample.startsWith(symbol))
        d.CurrencyFormat = sample.mid(symbol.size()).startsWith(QLatin1Char(' ')) ||
                                   sample.mid(symbol.size()).startsWith(QChar(0xA0))
                               ? quoted + QLatin1Char(' ') + mask
                               : quoted + mask;
    else
        d.CurrencyFormat = sample.contains(QLatin1Char(' ') + symbol) ||
                                   sample.contains(QChar(0xA0) + symbol)
                               ? mask + QLatin1Char(' ') + quoted
                               : mask + quoted;
    return d;
}

// Returns a copy, made while the lock is held, so the caller can read it without locking even if
// SetCurrent runs meanwhile.
THalvaneFormatDefaults THalvaneFormatDefaults::Current()
{
    std::lock_guard<std::mutex> guard(defaultsLock());
    return defaultsStore();
}

// Existing THalvaneFormats objects keep the values they copied at construction; they meet the new
// defaults only through RestoreDefaultFormats or when a date, time or currency mask is set to
// empty.
void THalvaneFormatDefaults::SetCurrent(const THalvaneFormatDefaults& defaults)
{
    std::lock_guard<std::mutex> guard(defaultsLock());
    defaultsStore() = defaults;
}

const QString THalvaneFormats::DefaultIntegerFormat = QStringLiteral("#,###,##0");
const QString THalvaneFormats::DefaultFloatFormat = QStringLiteral("#,###,##0.00");

THalvaneFormats::THalvaneFormats(QObject* owner) : QObject(owner)
{
    // The reference keeps the returned copy alive to the end of the constructor, so all fields
    // come from one snapshot.
    const THalvaneFormatDefaults& d = THalvaneFormatDefaults::Current();
    FDecimalSeparator = d.DecimalSeparator;
    FThousandSeparator = d.ThousandSeparator;
    FDateSeparator = d.DateSeparator;
    FTimeSeparator = d.TimeSeparator;
    SetDefaultMasks(d);
    FBooleanTrue = QStringLiteral("true");
    FBooleanFalse = QStringLiteral("false");
}

// The integer and float masks are constants, the others come from d. The combined date and time
// mask uses the long time format, while the time mask alone uses the short one. Callers see to
// Changed and the user marks themselves.
void THalvaneFormats::SetDefaultMasks(const THalvaneFormatDefaults& d)
{
    FIntegerFormat = DefaultIntegerFormat;
    FFloatFormat = DefaultFloatFormat;
    FDateFormat = d.ShortDateFormat;
    FTimeFormat = d.ShortTimeFormat;
    FDateTimeFormat = d.ShortDateFormat + QLatin1Char(' ') + d.LongTimeFormat;
    FCurrencyFormat = d.CurrencyFormat;
}

void THalvaneFormats::SetMask(TFormatKind kind, QString& mask, const QString& value,
                              const QString& fallback)
{
    Changed();
    // The mark is made from the value as given, before an empty one is replaced by the fallback.
    MarkUserFormat(kind, value);
    mask = value.isEmpty() ? fallback : value;
}

void THalvaneFormats::SetThousandSeparator(QChar value)
{
    Changed();
    // The masks are searched for the old separator, so the field may only be overwritten after
    // them. While the old one is ',' or '.', the masks stay unchanged, since there these
    // characters are tokens and the real separator is put in during formatting.
    FFloatFormat = replaceNumberSeparator(FFloatFormat, FThousandSeparator, value);
    FCurrencyFormat = replaceNumberSeparator(FCurrencyFormat, FThousandSeparator, value);
    FIntegerFormat = replaceNumberSeparator(FIntegerFormat, FThousandSeparator, value);
    FThousandSeparator = value;
}

void THalvaneFormats::SetDateSeparator(QChar value)
{
    Changed();
    // The old separator is still needed for the search, hence the assignment last. Going from '.'
    // to '-' turns "dd.mm.yyyy" into "dd-mm-yyyy". A '/' token in a mask is resolved with the new
    // separator when the pattern is next compiled.
    FDateFormat = replaceSeparator(FDateFormat, FDateSeparator, value);
    FDateTimeFormat = replaceSeparator(FDateTimeFormat, FDateSeparator, value);
    FDateSeparator = value;
}

void THalvaneFormats::SetTimeSeparator(QChar value)
{
    Changed();
    FTimeFormat = replaceSeparator(FTimeFormat, FTimeSeparator, value);
    FDateTimeFormat = replaceSeparator(FDateTimeFormat, FTimeSeparator, value);
    FTimeSeparator = value;
}

void THalvaneFormats::SetIntegerFormat(const QString& value)
{
    SetMask(fkInteger, FIntegerFormat, value, DefaultIntegerFormat);
}

void THalvaneFormats::SetDateFormat(const QString& value)
{
    // An empty value brings back the default current at the time of this call, which may differ
    // from the one copied at construction.
    SetMask(fkDate, FDateFormat, value, THalvaneFormatDefaults::Current().ShortDateFormat);
}

void THalvaneFormats::SetTimeFormat(const QString& value)
{
    SetMask(fkTime, FTimeFormat, value, THalvaneFormatDefaults::Current().ShortTimeFormat);
}

void THalvaneFormats::SetDateTimeFormat(const QString& value)
{
    // One snapshot for both halves, so the date and time parts cannot come from different
    // defaults.
    const THalvaneFormatDefaults d = THalvaneFormatDefaults::Current();
    SetMask(fkDateTime, FDateTimeFormat, value,
            d.ShortDateFormat + QLatin1Char(' ') + d.LongTimeFormat);
}

void THalvaneFormats::SetCurrencyFormat(const QString& value)
{
    SetMask(fkCurrency, FCurrencyFormat, value, THalvaneFormatDefaults::Current().CurrencyFormat);
}

void THalvaneFormats::SetBooleanTrue(const QString& value)
{
    Changed();
    // Empty text falls back to the standard word, so a boolean cell set through here never comes
    // out blank.
    FBooleanTrue = value.isEmpty() ? QStringLiteral("true") : value;
}

void THalvaneFormats::SetBooleanFalse(const QString& value)
{
    Changed();
    FBooleanFalse = value.isEmpty() ? QStringLiteral("false") : value;
}

void THalvaneFormats::Assign(const THalvaneFormats& source)
{
    Changed();
    SetIntegerFormat(source.IntegerFormat());
    SetFloatFormat(source.FloatFormat());
    SetDateFormat(source.DateFormat());
    SetTimeFormat(source.TimeFormat());
    SetDateTimeFormat(source.DateTimeFormat());
    SetCurrencyFormat(source.CurrencyFormat());
    SetBooleanTrue(source.BooleanTrue());
    SetBooleanFalse(source.BooleanFalse());
    SetNULLString(source.NULLString());
    // The masks are copied as they stand: their separators are the source's.
    FDecimalSeparator = source.DecimalSeparator();
    // Written to the fields directly: the separator setters would search the masks just copied and
    // rewrite them.
    FThousandSeparator = source.ThousandSeparator();
    FDateSeparator = source.DateSeparator();
    FTimeSeparator = source.TimeSeparator();
    SetKeepOriginalFormat(source.KeepOriginalFormat());
    // Whether a mask is the user's goes with it; the exactness is the owner's.
    FUserFormats = source.FUserFormats;
    // Called again because the separators and user marks were stored without going through a
    // setter.
    Changed();
}

// Only masks and their user marks are reset; separators, boolean texts and the NULL text keep
// their values.
void THalvaneFormats::RestoreDefaultFormats()
{
    Changed();
    SetDefaultMasks(THalvaneFormatDefaults::Current());
    FUserFormats = 0;
}

// Decides per column type. Nothing is exact unless FExactValues is set; then a user's mask
// switches off exactness for its own kind alone, so a custom date mask leaves integers exact.
// Types without a mask of their own fall to the default branch and are exact.
bool THalvaneFormats::WritesExact(THalvaneColType type) const
{
    if (!FExactValues)
        return false;
    switch (type) {
    case ectInteger:
    case ectBigint:
        return !IsUserFormat(fkInteger);
    case ectFloat:
    case ectNumeric:
        return !IsUserFormat(fkFloat);
    case ectCurrency:
        return !IsUserFormat(fkCurrency);
    case ectDate:
        return !IsUserFormat(fkDate);
    case ectTime:
        return !IsUserFormat(fkTime);
    case ectDateTime:
        return !IsUserFormat(fkDateTime);
    default:
        return true;
    }
}

const TFieldFormatSettings& THalvaneFormats::FieldFormatSettings() const
{
    // Rebuilt only while FSettingsValid is false, so a change to any of these six fields has to
    // clear that flag or cells keep the old settings.
    if (!FSettingsValid) {
        FSettings.DecimalSeparator = FDecimalSeparator;
        FSettings.ThousandSeparator = FThousandSeparator;
        FSettings.ShortDateFormat = FDateFormat;
        FSettings.LongTimeFormat = FTimeFormat;
        FSettings.TrueText = FBooleanTrue;
        FSettings.FalseText = FBooleanFalse;
        FSettingsValid = true;
    }
    return FSettings;
}

const QString& THalvaneFormats::ResolvedDatePattern(const QString& pattern) const
{
    // The key is the unresolved pattern alone. The separators are not part of it, so entries must
    // be discarded when either one changes.
    auto it = FResolvedPatterns.constFind(pattern);
    if (it == FResolvedPatterns.constEnd())
        it = FResolvedPatterns.insert(pattern,
                                      resolveDatePattern(pattern, FDateSeparator, FTimeSeparator));
    return it.value();
}

const THalvaneFormats::TCompiled<TDateTimeFormat>&
THalvaneFormats::CompiledDatePattern(const QString& pattern) const
{
    auto it = FDatePatterns.constFind(pattern);
    if (it == FDatePatterns.constEnd()) {
        const QString& resolved = ResolvedDatePattern(pattern);
        // Whether the pattern holds a NUL is settled once here, which spares formatCompiled a
        // search through the text of cells that cannot contain one.
        it = FDatePatterns.insert(pattern, {TDateTimeFormat(resolved), resolved.contains(QChar(0))});
    }
    return it.value();
}

const THalvaneFormats::TCompiled<TNumberFormat>&
THalvaneFormats::CompiledNumberMask(const QString& mask) const
{
    auto it = FNumberMasks.constFind(mask);
    if (it == FNumberMasks.constEnd()) {
        const QString resolved = numberFormatFor(mask, *this);
        // A NUL can also arise during formatting, when the settings supply a null decimal
        // separator, so the mask's own text is not enough to decide.
        it = FNumberMasks.insert(
            mask, {TNumberFormat(resolved), resolved.contains(QChar(0)) || FDecimalSeparator.isNull()});
    }
    return it.value();
}

namespace {

template <typename TFormat, typename TValue>
QString formatCompiled(const THalvaneFormats::TCompiled<TFormat>& compiled, const TValue& value,
                       const THalvaneFormats& formats)
{
    QString text;
    // A date pattern already has its separators resolved into it and needs only the value; a
    // number mask takes them from the settings at this point.
    if constexpr (std::is_same_v<TFormat, TDateTimeFormat>)
        text = compiled.Format.Format(value);
    else
        text = compiled.Format.Format(value, formats.FieldFormatSettings());
    return compiled.MayHoldNul ? dropNul(std::move(text)) : text;
}

} // namespace

QString HvFormatDateTime(const QString& format, const TSQLTimeStamp& value,
                         const THalvaneFormats& formats)
{
    return formatCompiled(formats.CompiledDatePattern(format), value, formats);
}

QString HvFormatFloat(const QString& format, double value, const THalvaneFormats& formats)
{
    if (format.isEmpty())
        return generalNumber(HvShortestDouble(value), formats);
    return formatCompiled(formats.CompiledNumberMask(format), value, formats);
}

QString HvFormatDecimal(const QString& format, const TDecimal& value,
                        const THalvaneFormats& formats)
{
    // Without a mask an invalid decimal gives empty text; with one the value goes to the compiled
    // mask unchecked.
    if (format.isEmpty())
        return value.IsValid() ? generalNumber(value.ToString(), formats) : QString();
    return formatCompiled(formats.CompiledNumberMask(format), value, formats);
}

QString HvFormatInt64(const QString& format, int64_t value, const THalvaneFormats& formats)
{
    if (format.isEmpty())
        return generalNumber(QString::number(value), formats);
    return formatCompiled(formats.CompiledNumberMask(format), value, formats);
}

QString HvShortestDouble(double value)
{
    // Qt writes a negative zero as "0", which reads back as the other double.
    if (value == 0 && std::signbit(value))
        return QStringLiteral("-0");
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

// Ignores the format settings: the decimal separator stays '.' and nothing is grouped. Booleans,
// strings, dates and other types that are not listed yield the caller's text in other.
QString HvPlainNumber(const QVariant& data, const QString& other)
{
    switch (data.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
        return data.toString();
    case QMetaType::Double:
        return HvShortestDouble(data.toDouble());
    default:
        // The type id of TDecimal is known only at run time and so cannot be a case label.
        if (data.typeId() == qMetaTypeId<TDecimal>())
            return data.value<TDecimal>().ToString();
        return other;
    }
}

namespace {

// v as width decimal digits, zeros in front.
char* putDigits(char* p, unsigned v, int width)
{
    // Filled from the right, so 7 in width 2 gives "07" and 12345 in width 4 would give "2345":
    // the caller checks the range first. No terminator is written; the result points behind the
    // last digit.
    for (int i = width - 1; i >= 0; --i) {
        p[i] = char('0' + v % 10);
        v /= 10;
    }
    return p + width;
}

// The decimal digits of v, as QString::number writes them, in one string.
QString decimalText(qlonglong v)
{
    // A 64-bit magnitude has at most 20 digits, so the sign still fits. The text is built
    // backwards from the end.
    char buffer[24];
    char* const end = buffer + sizeof buffer;
    char* p = end;
    // Negated as unsigned, because the lowest qlonglong has no positive counterpart in its own
    // type.
    unsigned long long u =
        v < 0 ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
    // Runs at least once, so that zero yields "0".
    do {
        *--p = char('0' + u % 10);
        u /= 10;
    } while (u != 0);
    if (v < 0)
        *--p = '-';
    return QString::fromLatin1(p, end - p);
}

} // namespace

QString HvIsoDateTime(const TSQLTimeStamp& value, THalvaneColType type)
{
    char buffer[40];
    const QDate date = value.ToDate();
    // 45296 seconds split into 12:34:56. The remaining ticks are written as four digits, which
    // holds them only while TicksPerSecond is at most 10000.
    const uint32_t seconds = value.Time / TSQLTimeStamp::TicksPerSecond;
    const uint32_t fraction = value.Time % TSQLTimeStamp::TicksPerSecond;
    const unsigned hour = seconds / 3600, minute = seconds / 60 % 60, second = seconds % 60;
    int year = 0, month = 0, day = 0;
    // An invalid date sets all three to zero and is written as "0000-00-00".
    date.getDate(&year, &month, &day);
    // putDigits cuts off what exceeds its width, so only years of up to four digits and hours of
    // two take this path. Others go to snprintf below, whose widths are minimums: the year 12345
    // keeps all five digits.
    if (year >= 0 && year <= 9999 && hour < 100) {
        // The digits by hand: this runs for every date cell of an export.
        char* p = buffer;
        if (type != ectTime) {
            p = putDigits(p, unsigned(year), 4);
            *p++ = '-';
            p = putDigits(p, unsigned(month), 2);
            *p++ = '-';
            p = putDigits(p, unsigned(day), 2);
        }
        if (type != ectDate) {
            if (type != ectTime)
                *p++ = ' ';
            p = putDigits(p, hour, 2);
            *p++ = ':';
            p = putDigits(p, minute, 2);
            *p++ = ':';
            p = putDigits(p, second, 2);
            *p++ = '.';
            p = putDigits(p, fraction, 4);
        }
        // The buffer has no terminator here, so the length is passed; the longest form, date and
        // time together, takes 24 of the 40 characters.
        return QString::fromLatin1(buffer, p - buffer);
    }
    if (type == ectDate)
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d", date.year(), date.month(), date.day());
    else if (type == ectTime)
        std::snprintf(buffer, sizeof buffer, "%02u:%02u:%02u.%04u", hour, minute, second, fraction);
    else
        std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02d %02u:%02u:%02u.%04u", date.year(), date.month(),
                      date.day(), hour, minute, second, fraction);
    return QString::fromLatin1(buffer);
}

QString HvExactText(const QVariant& data, TFieldType type, const THalvaneFormats& formats)
{
    // NULL gives an empty string, not the NULL text of formats.
    if (!data.isValid() || data.isNull())
        return QString();
    switch (type) {
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return decimalText(data.toLongLong());
    case ftBoolean:
        return data.toBool() ? formats.BooleanTrue() : formats.BooleanFalse();
    case ftFloat:
    case ftCurrency:
        return generalNumber(HvShortestDouble(data.toDouble()), formats);
    case ftBCD:
    case ftFMTBcd:
        // A TDecimal is written from its own digits; other values stored in such a field pass
        // through a double.
        if (data.typeId() == qMetaTypeId<TDecimal>())
            return generalNumber(data.value<TDecimal>().ToString(), formats);
        return generalNumber(HvShortestDouble(data.toDouble()), formats);
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp: {
        // A date held in another type is returned in Qt's own text form, without the ISO layout.
        if (data.typeId() != qMetaTypeId<TSQLTimeStamp>())
            return data.toString();
        const THalvaneColType kind = type == ftDate ? ectDate : type == ftTime ? ectTime : ectDateTime;
        return HvIsoDateTime(data.value<TSQLTimeStamp>(), kind);
    }
    default:
        break;
    }
    // Bytes of a text BLOB are read as UTF-8. Other bytes become Base64, so the three bytes of
    // "abc" give "YWJj".
    if (data.typeId() == QMetaType::QByteArray)
        return IsTextBlobFieldType(type) ? QString::fromUtf8(data.toByteArray())
                                         : QString::fromLatin1(data.toByteArray().toBase64());
    return data.toString();
}

} // namespace harlock
