#include "importkit/base/Sorrel3Formats.h"

#include "importkit/base/Sorrel3Consts.h"
#include "importkit/base/Sorrel3Utils.h"

#include "foundation/util/SysErrors.h"

#include <QFileInfo>
#include <QLocale>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <limits>

namespace harlock {

namespace {

// Stand in for month names that the system's locale leaves empty.
const char* const kEnglishShortMonths[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                             "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const kEnglishLongMonths[12] = {"January", "February", "March",     "April",
                                            "May",     "June",     "July",      "August",
                                            "September", "October", "November", "December"};

// A double carries 15 decimal digits through unchanged. A text shorter than 16 characters cannot
// have more, so the exact decimal type is tried from this length on.
constexpr qsizetype kDecimalTextDigits = 16;

// Two single quotes in a setting mean a text that is empty on purpose, since an empty setting
// means that nothing is set.
const QString kEmptyMark = QStringLiteral("''");

QString emptyMarked(const QString& text)
{
    return text == kEmptyMark ? QString() : text;
}

// Declared as not returning, so that a function with a result may end in this call. The type's
// name is itself a text id and is translated before it goes into the message.
[[noreturn]] void notValid(const QString& text, int typeNameId)
{
    throw EConvertError(SorrelFormatStr(SQI_NotValidValue, {text, SorrelLoadStr(typeNameId)}));
}

// An optional sign, digits with at most one ".", an optional exponent: the parts of it.
struct TNumberParts {
    bool Negative = false;
    QString Whole;
    QString Fraction;
    int Exponent = 0;
};

// Fills parts by appending, so they must come in fresh. "5." and ".5" are numbers, "." alone is
// not, and characters left over at the end make the result false.
bool numberParts(const QString& text, TNumberParts& parts)
{
    const qsizetype n = text.size();
    qsizetype i = 0;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        parts.Negative = text[i++] == u'-';
    auto digits = [&](QString& out) {
        while (i < n && text[i] >= u'0' && text[i] <= u'9')
            out += text[i++];
    };
    digits(parts.Whole);
    if (i < n && text[i] == u'.') {
        ++i;
        digits(parts.Fraction);
    }
    if (parts.Whole.isEmpty() && parts.Fraction.isEmpty())
        return false;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        bool negative = false;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            negative = text[i++] == u'-';
        QString exponent;
        digits(exponent);
        // Six digits at most keep toInt and the later sum with the length of the whole part far
        // from overflow.
        if (exponent.isEmpty() || exponent.size() > 6)
            return false;
        parts.Exponent = negative ? -exponent.toInt() : exponent.toInt();
    }
    return i == n;
}

// The text with '.' for its decimal separator, and its parts; false when it is no number
// (a '.' where another separator is set counts as none).
bool normalizedNumber(const QString& text, QChar decimalSeparator, QString& t, TNumberParts& parts)
{
    t = text.trimmed();
    // A point is refused here because, after the replacement below, it could no longer be told
    // from the real separator: with "," set, "1.234,5" must not pass as a number.
    if (decimalSeparator != QLatin1Char('.')) {
        if (t.contains(QLatin1Char('.')))
            return false;
        t.replace(decimalSeparator, QLatin1Char('.'));
    }
    return numberParts(t, parts);
}

// The digits of a number text with '.' as its decimal point; false when it is none. A
// value that its text rounds just past the largest double (the 15 digits of
// "1.79769313486232e+308") is that largest double.
bool toDouble(const QString& text, QChar decimalSeparator, double& value)
{
    QString t;
    TNumberParts parts;
    if (!normalizedNumber(text, decimalSeparator, t, parts))
        return false;
    const QByteArray latin = t.toLatin1();
    errno = 0;
    value = std::strtod(latin.constData(), nullptr);
    if (std::isfinite(value))
        return true;
    // Tried when the double overflows. "1.79769313486232e+308" exceeds the largest double by about
    // 2 parts in 10 to the 15th, inside the margin of 1 in 10 to the 14th, and becomes that
    // largest double with the text's sign. "1e309" is outside it and fails. This relies on a long
    // double with a wider range than a double.
    const long double wide = std::strtold(latin.constData(), nullptr);
    constexpr long double kLargest = std::numeric_limits<double>::max();
    if (std::isfinite(wide) && std::fabs(wide) <= kLargest * (1.0L + 1e-14L)) {
        value = std::copysign(std::numeric_limits<double>::max(), double(wide));
        return true;
    }
    return false;
}

// A whole number exactly, also in exponent form ("1.23456789012346E+018"); false when the
// text is no number, has a fraction or lies outside 64 bits.
bool toInt64(const QString& text, QChar decimalSeparator, int64_t& value)
{
    QString t;
    TNumberParts parts;
    if (!normalizedNumber(text, decimalSeparator, t, parts))
        return false;
    // Works on the digits as text, since a double would lose the last ones of a long number. For
    // "1.23456789012346E+018" there are 15 digits and point is 1 + 18 = 19, so four zeros are
    // added: 1234567890123460000.
    QString digits = parts.Whole + parts.Fraction;
    const qsizetype point = parts.Whole.size() + parts.Exponent;
    if (point < digits.size()) {
        // Digits behind the point must all be zero: "12.00" gives 12, "12.50" is refused. A
        // negative point, as in "5e-3", puts every digit behind it, hence the lower bound of 0.
        for (qsizetype i = std::max<qsizetype>(point, 0); i < digits.size(); ++i)
            if (digits[i] != u'0')
                return false;
        digits.truncate(std::max<qsizetype>(point, 0));
    } else {
        // Stops an exponent such as 999999 from adding that many zeros before the length is
        // checked.
        if (point > 40)
            return false;
        digits += QString(point - digits.size(), QLatin1Char('0'));
    }
    // Leading zeros go first so that they do not count towards the 19 digits that a 64-bit number
    // can have.
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.isEmpty())
        digits = QStringLiteral("0");
    if (digits.size() > 19)
        return false;
    bool ok = false;
    // The sign is parsed together with the digits, because the lowest 64-bit number has no
    // positive counterpart. Numbers of 19 digits that are still too large are caught by ok.
    value = (parts.Negative ? QLatin1Char('-') + digits : digits).toLongLong(&ok);
    return ok;
}

// Whether the group marks of a number text stand only between the digit groups of its whole
// part: one to three digits, then groups of three ("1,234,567"), or groups of two before the
// last three ("12,34,567"). A text without marks is grouped right.
bool groupedRight(const QString& text, const std::function<bool(QChar)>& isMark, QChar decimal)
{
    qsizetype begin = 0;
    if (begin < text.size() && (text[begin] == u'-' || text[begin] == u'+'))
        ++begin;
    qsizetype end = begin;
    while (end < text.size() && (text[end].isDigit() || isMark(text[end])))
        ++end;
    // A group mark behind the whole part, as in "1.234,567" with a decimal point, makes the
    // grouping wrong.
    for (qsizetype i = end; i < text.size(); ++i)
        if (isMark(text[i]))
            return false;
    if (end < text.size() && text[end] != decimal && text[end] != u'e' && text[end] != u'E')
        return true;            // no number either way: the conversion refuses it
    QList<qsizetype> groups{0}; // digits in each group
    for (qsizetype i = begin; i < end; ++i) {
        if (isMark(text[i]))
            groups.append(0);
        else
            ++groups.back();
    }
    if (groups.size() == 1)
        return true;
    // The last group needs three digits, and the first one to three. A mark at the start gives an
    // empty first group, a mark at the end an empty last one, and both are refused.
    if (groups.back() != 3 || groups.front() == 0 || groups.front() > 3)
        return false;
    // The second group sets the size for all between the first and the last; with just two groups
    // there is none between, and 3 is assumed. "12,34,567" has groups of 2, 2 and 3 and passes,
    // "123,45,678" fails on its first group at the end.
    const qsizetype middle = groups.size() > 2 ? groups[1] : 3;
    if (middle != 2 && middle != 3)
        return false;
    for (qsizetype i = 1; i + 1 < groups.size(); ++i)
        if (groups[i] != middle)
            return false;
    return middle == 3 || groups.front() <= 2;
}

// A thousands separator equal to the decimal one stands for the decimal one ("3,5" with both
// set to "," is three and a half, not 35). Separators out of place ("12,3,4", "1,5" with a
// decimal point) stay, so that the text is no number.
QString withoutThousands(const QString& text, QChar thousand, QChar decimal)
{
    QString t = text.trimmed();
    // Returns the text as it came, blanks included, when there is nothing to remove; a text whose
    // marks are removed comes back trimmed.
    if (thousand.isNull() || thousand == decimal || !t.contains(thousand))
        return text;
    if (!groupedRight(
            t, [thousand](QChar c) { return c == thousand; }, decimal))
        return text;
    t.remove(thousand);
    return t;
}

// The first "." becomes the decimal separator when that is another character.
QString pointToSeparator(const QString& text, QChar decimalSeparator)
{
    QString t = text;
    if (decimalSeparator != QLatin1Char('.')) {
        const qsizetype p = t.indexOf(QLatin1Char('.'));
        if (p >= 0)
            t[p] = decimalSeparator;
    }
    return t;
}

} // namespace

// --- formats

TSorrelFormatSettings::TSorrelFormatSettings()
    : BooleanTrue{SorrelLoadStr(SQI_BooleanTrue)}, BooleanFalse{SorrelLoadStr(SQI_BooleanFalse)},
      NullValues{SorrelLoadStr(SQI_NullValue)}
{
}

// Takes the patterns and separators of the user's locale and fills the gaps. Without a group
// separator in the locale a blank is used.
TSorrelFormatSettings TSorrelFormatSettings::FromSystem()
{
    const QLocale locale = QLocale::system();
    TSorrelFormatSettings s;
    s.Format = TFormatSettings::FromLocale(locale);
    for (int m = 0; m < 12; ++m) {
        if (s.Format.ShortMonthNames.value(m).isEmpty())
            s.Format.ShortMonthNames[m] = QString::fromLatin1(kEnglishShortMonths[m]);
        if (s.Format.LongMonthNames.value(m).isEmpty())
            s.Format.LongMonthNames[m] = QString::fromLatin1(kEnglishLongMonths[m]);
    }
    const QString group = locale.groupSeparator();
    s.ThousandSeparator = group.isEmpty() ? QChar(QLatin1Char(' ')) : group.at(0);
    return s;
}

bool SorrelListContains(const QStringList& list, const QString& text)
{
    return list.contains(text, Qt::CaseInsensitive);
}

// All three sets start out equal, so a restore without an earlier store leads back to the formats
// found at construction.
TSorrelFormats::TSorrelFormats() : FValues(TSorrelFormatSettings::FromSystem())
{
    FInForce = FValues;
    FSaved = FValues;
}

// Copies the configured values alone; the set in force and the stored one belong to this object's
// own store, apply and restore cycle.
void TSorrelFormats::Assign(const TSorrelFormats& source)
{
    FValues = source.FValues;
}

// Must run before ApplyFormats, or RestoreSystemFormats brings back an older set than the one that
// was in force.
void TSorrelFormats::StoreSystemFormats()
{
    FSaved = FInForce;
}

void TSorrelFormats::ApplyFormats()
{
    FInForce = FValues;
}

void TSorrelFormats::RestoreSystemFormats()
{
    FInForce = FSaved;
}

// --- replacements, field formats, generators

QString TSorrelReplacement::DisplayText() const
{
    return QStringLiteral("%1 - %2").arg(TextToFind, ReplaceWith);
}

TSorrelReplacement& TSorrelReplacements::Add()
{
    FItems.emplace_back();
    return FItems.back();
}

// Compares both texts exactly, even for a replacement that ignores case when it is applied; "a"
// and "A" count as two entries.
bool TSorrelReplacements::Contains(const QString& textToFind, const QString& replaceWith,
                                   bool ignoreCase) const
{
    for (const TSorrelReplacement& r : FItems)
        if (r.TextToFind == textToFind && r.ReplaceWith == replaceWith &&
            r.IgnoreCase == ignoreCase)
            return true;
    return false;
}

// The entries are held by pointer, so the returned reference stays good while further ones are
// added.
TSorrelFieldFormat& TSorrelFieldFormats::Add()
{
    FItems.push_back(std::make_unique<TSorrelFieldFormat>());
    return *FItems.back();
}

void TSorrelFieldFormats::Assign(const TSorrelFieldFormats& source)
{
    // Clearing the list would destroy the source's entries if both were the same object. The
    // entries are copied one by one, so the two lists share nothing that a later change could
    // touch.
    if (&source == this)
        return;
    FItems.clear();
    for (const auto& item : source.FItems)
        FItems.push_back(std::make_unique<TSorrelFieldFormat>(*item));
}

// Ignores case, which the load of the settings needs for the capital field names in replacement
// sections. The first match counts; -1 means none.
int TSorrelFieldFormats::IndexByName(const QString& name) const
{
    for (size_t i = 0; i < FItems.size(); ++i)
        if (FItems[i]->FieldName.compare(name, Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

TSorrelGenerator::TSorrelGenerator(const QString& fieldName, int64_t value, int64_t step)
    : FFieldName(fieldName.trimmed()), FValue(value), FStep(step)
{
}

int64_t TSorrelGenerator::NextValue()
{
    // The first call returns the start value itself: with 10 and a step of 5 the calls give 10,
    // 15, 20.
    if (FFirst)
        FFirst = false;
    else
        FValue = int64_t(uint64_t(FValue) + uint64_t(FStep));
    return FValue;
}

TSorrelGenerator& TSorrelGenerators::AddGenerator(const QString& fieldName, int64_t value,
                                                  int64_t step)
{
    FItems.push_back(std::make_unique<TSorrelGenerator>(fieldName, value, step));
    return *FItems.back();
}

// Trims the name as the generator's constructor does, so blanks around it do not matter.
// AddGenerator does not look for duplicates; of two with the same name the earlier one is found.
TSorrelGenerator* TSorrelGenerators::FindByName(const QString& name)
{
    const QString n = name.trimmed();
    for (const auto& g : FItems)
        if (g->FieldName().compare(n, Qt::CaseInsensitive) == 0)
            return g.get();
    return nullptr;
}

// --- script engine

QString TSorrel3ScriptEngine::GetInputValueText()
{
    const QString text = FInputValue.toString();
    // An empty input stays empty for each type, without the quoting done below, so the flag in the
    // script is replaced by nothing.
    if (text.isEmpty())
        return QString();
    const QString group = QLocale::system().groupSeparator();
    const QChar thousand = group.isEmpty() ? QChar() : group.at(0);
    const QString decimalText = QLocale::system().decimalPoint();
    const QChar decimal = decimalText.isEmpty() ? QChar() : decimalText.at(0);
    switch (FFieldType) {
    case ftSmallint:
    case ftInteger:
    case ftLargeint:
        return withoutThousands(text, thousand, decimal);
    case ftFloat:
    case ftCurrency:
    case ftBCD:
    case ftFMTBcd: {
        // Group marks go first, then a comma left over becomes the point. With "." for groups and
        // "," for decimals, "1.234,5" turns into "1234,5" and then "1234.5"; the other order would
        // change the wrong character.
        QString t = withoutThousands(text, thousand, decimal);
        const qsizetype p = t.indexOf(QLatin1Char(','));
        if (p >= 0)
            t[p] = QLatin1Char('.');
        return t;
    }
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return text;
    default:
        return QuoteString(text);
    }
}

bool TSorrel3ScriptEngine::Execute()
{
    bool ok = true;
    try {
        // Works on a copy, so that FScript keeps its flag for the next value.
        QString script = FScript;
        const QString input = GetInputValueText();
        // An empty flag would match at every position and scatter the input through the script.
        if (!FInputValueFlag.isEmpty())
            script.replace(FInputValueFlag, input, Qt::CaseSensitive);
        // When the run throws, this assignment does not happen and FResult keeps its earlier
        // value, so callers must look at the returned flag first. The error text is fetched in
        // both cases.
        FResult = RunScript(script);
    } catch (const std::exception&) {
        ok = false;
    }
    FLastError = GetErrorInfo();
    return ok;
}

// --- value texts

QString WideReplaceText(const QString& text, const QString& find, const QString& replacement,
                        bool replaceAll, bool ignoreCase)
{
    // An empty search text matches everywhere, so it is treated as nothing to replace.
    if (text.isEmpty() || find.isEmpty())
        return text;
    const Qt::CaseSensitivity cs = ignoreCase ? Qt::CaseInsensitive : Qt::CaseSensitive;
    QString out = text;
    if (replaceAll)
        return out.replace(find, replacement, cs);
    const qsizetype p = out.indexOf(find, 0, cs);
    if (p >= 0)
        out.replace(p, find.size(), replacement);
    return out;
}

// The order of the steps decides the result: default for a null text, constant, function,
// replacements, quotes, letter case, character set. A later step works on what the earlier ones
// left, so a constant overrides a default and a function overrides both.
QString SorrelFormatFieldValue(const TSorrelFieldFormat& ff, const QString& source,
                               const TSorrelFormatSettings& settings, const QString& fileName,
                               TDateTime now)
{
    QString value = source;
    bool replaced = false;
    // Takes effect when both settings are filled. With "NULL" and "0" the text "null" becomes "0";
    // with the empty mark as the null text, an empty source gets the default.
    if (!ff.NullValue.isEmpty() && !ff.DefaultValue.isEmpty() &&
        (value.compare(ff.NullValue, Qt::CaseInsensitive) == 0 ||
         (value.isEmpty() && ff.NullValue == kEmptyMark))) {
        value = emptyMarked(ff.DefaultValue);
        replaced = true;
    }
    if (!ff.ConstantValue.isEmpty()) {
        value = emptyMarked(ff.ConstantValue);
        replaced = true;
    }
    const TFormatSettings& fs = settings.Format;
    switch (ff.Functions) {
    // The floor drops the time of day and leaves the date.
    case ifDate:
        value = FormatDateTimeWithFraction(fs.ShortDateFormat, 0, false, std::floor(now), fs);
        break;
    case ifTime:
        value = FormatDateTimeWithFraction(fs.LongTimeFormat, 0, false, now, fs);
        break;
    case ifDateTime:
        value = FormatDateTimeWithFraction(fs.ShortDateFormat + QLatin1Char(' ') + fs.LongTimeFormat,
                                           0, false, now, fs);
        break;
    case ifLongFileName:
        value = fileName;
        break;
    case ifShortFileName:
        value = QFileInfo(fileName).fileName();
        break;
    case ifNone:
        break;
    }
    // A default or a constant is final and is not searched; the result of a function is, unless
    // one of those two was set as well.
    if (!replaced)
        for (int i = 0; i < ff.Replacements.Count(); ++i) {
            const TSorrelReplacement& r = ff.Replacements.Items(i);
            QString find = r.TextToFind;
            QString with = r.ReplaceWith;
            // The codes are resolved in copies, so the settings keep them as typed: "#13#10"
            // becomes a carriage return and a line feed.
            for (QString* t : {&find, &with}) {
                t->replace(QLatin1String("#10"), QStringLiteral("\n"));
                t->replace(QLatin1String("#13"), QStringLiteral("\r"));
            }
            value = WideReplaceText(value, find, with, true, r.IgnoreCase);
        }
    // Adding also puts quotes around an empty value. Removing treats each side by itself and takes
    // off one quote at most, so a value with a left quote alone loses just that.
    if (ff.QuoteAction == qaAdd) {
        value = ff.LeftQuote + value + ff.RightQuote;
    } else if (ff.QuoteAction == qaRemove) {
        if (!ff.LeftQuote.isEmpty() && value.startsWith(ff.LeftQuote))
            value.remove(0, ff.LeftQuote.size());
        if (!ff.RightQuote.isEmpty() && value.endsWith(ff.RightQuote))
            value.chop(ff.RightQuote.size());
    }
    switch (ff.CharCase) {
    case iccUpper:
        value = value.toUpper();
        break;
    case iccLower:
        value = value.toLower();
        break;
    // Lowers the rest of the value, unlike the next case, which raises the first letter behind
    // each blank and leaves the others: "ab cD" becomes "Ab cd" here and "Ab CD" there.
    case iccUpperFirst:
        if (!value.isEmpty())
            value = value.left(1).toUpper() + value.mid(1).toLower();
        break;
    case iccUpperFirstWord:
        for (qsizetype i = 0; i < value.size(); ++i)
            if (i == 0 || value.at(i - 1) == QLatin1Char(' '))
                value[i] = value.at(i).toUpper();
        break;
    case iccNone:
        break;
    }
    if (value.isEmpty())
        return value;
    if (ff.CharSet == icsAnsi)
        value = SorrelOemToAnsi(value);
    else if (ff.CharSet == icsOem)
        value = SorrelAnsiToOem(value);
    return value;
}

// Tells whether an empty result was asked for by the empty mark. It takes the source text, not the
// formatted one, and repeats the tests of SorrelFormatFieldValue, so the two must change together.
bool SorrelKeepsEmptyText(const TSorrelFieldFormat& ff, const QString& value)
{
    // A constant outranks the default there too, so once one is set it alone decides.
    if (!ff.ConstantValue.isEmpty())
        return ff.ConstantValue == kEmptyMark;
    return !ff.NullValue.isEmpty() && ff.DefaultValue == kEmptyMark &&
           (value.compare(ff.NullValue, Qt::CaseInsensitive) == 0 ||
            (value.isEmpty() && ff.NullValue == kEmptyMark));
}

QString SorrelValueError(const QString& column, const QString& value, const QString& reason)
{
    // Passing the three texts in one call fills the places in a single pass; a "%3" inside the
    // value stays as it is.
    return QStringLiteral("Column %1, value \"%2\": %3").arg(column, value, reason);
}

// --- conversions

TSorrelValueClass SorrelValueClass(TFieldType type)
{
    switch (type) {
    case ftString:
    case ftBlob:
    case ftMemo:
    case ftWideString:
    case ftOraBlob:
    case ftOraClob:
    case ftGuid:
    case ftWideMemo:
    case ftFixedChar:
    case ftFixedWideChar:
        return TSorrelValueClass::String;
    case ftSmallint:
    case ftInteger:
    case ftWord:
    case ftAutoInc:
    case ftLargeint:
        return TSorrelValueClass::Integer;
    case ftBoolean:
        return TSorrelValueClass::Boolean;
    case ftFloat:
    case ftBCD:
    case ftFMTBcd:
        return TSorrelValueClass::Float;
    case ftCurrency:
        return TSorrelValueClass::Currency;
    case ftDate:
    case ftTime:
    case ftDateTime:
    case ftTimeStamp:
        return TSorrelValueClass::DateTime;
    case ftBytes:
    case ftVarBytes:
        return TSorrelValueClass::Bytes;
    default:
        return TSorrelValueClass::Other;
    }
}

QVariant SorrelStrToStringValue(const QString& text)
{
    return text;
}

// The words for true are tested first and win when a text is in both lists. Case does not matter,
// and a text found in neither, an empty one included, throws.
QVariant SorrelStrToBoolValue(const QString& text, const TSorrelFormatSettings& settings)
{
    // "true" and "false", what the export writes, whatever the page's lists hold.
    if (SorrelListContains(settings.BooleanTrue, text) ||
        text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0)
        return true;
    if (SorrelListContains(settings.BooleanFalse, text) ||
        text.compare(QLatin1String("false"), Qt::CaseInsensitive) == 0)
        return false;
    throw EConvertError(SorrelFormatStr(SQI_NotBooleanValue, {text}));
}

// The text of a number in the page's separators: thousand separators and blanks out, the
// first "." as the decimal separator when that is another character.
QString SorrelNumberText(const QString& text, const TSorrelFormatSettings& settings)
{
    const QChar dec = settings.Format.DecimalSeparator;
    const QChar thousand = settings.ThousandSeparator;
    // Blanks group digits as well, whatever the page's separator.
    const auto isMark = [thousand, dec](QChar c) {
        // A thousand separator equal to the decimal one is no mark, or "3,5" would lose its
        // decimal comma. The two codes are the no-break space and its narrow form.
        return (c == thousand && c != dec) || c == u' ' || c == QChar(0x00A0) || c == QChar(0x202F);
    };
    QString t = text.trimmed();
    // Marks go only when they group correctly. With "." for thousands and "," for decimals,
    // "3.500" becomes "3500", while "3.5" keeps its point, which the next step turns into "3,5".
    if (groupedRight(t, isMark, dec))
        t.removeIf(isMark);
    return pointToSeparator(t, dec);
}

bool SorrelTextToDouble(const QString& text, const TSorrelFormatSettings& settings, double& value)
{
    return toDouble(SorrelNumberText(text, settings), settings.Format.DecimalSeparator, value);
}

bool SorrelTextToInt64(const QString& text, const TSorrelFormatSettings& settings, int64_t& value)
{
    return toInt64(SorrelNumberText(text, settings), settings.Format.DecimalSeparator, value);
}

QVariant SorrelStrToFloatValue(const QString& text, TFieldType type,
                               const TSorrelFormatSettings& settings)
{
    // An empty text is a null value, not a zero.
    if (text.isEmpty())
        return QVariant();
    const QChar dec = settings.Format.DecimalSeparator;
    const QString t = SorrelNumberText(text, settings);
    double value = 0;
    if (!toDouble(t, dec, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    // Long texts for the decimal types keep digits that a double would round away. The decimal is
    // read with a point, so the page's separator is put back to one; if it does not come out
    // valid, the double is returned.
    if ((type == ftFMTBcd || type == ftBCD) && t.size() >= kDecimalTextDigits) {
        QString point = t.trimmed();
        if (dec != QLatin1Char('.'))
            point.replace(dec, QLatin1Char('.'));
        const TDecimal exact = TDecimal::FromString(point);
        if (exact.IsValid())
            return QVariant::fromValue(exact);
    }
    return value;
}

QVariant SorrelStrToCurrencyValue(const QString& text, const TSorrelFormatSettings& settings)
{
    double value = 0;
    if (!SorrelTextToDouble(text, settings, value))
        throw EConvertError(QStringLiteral("'%1' is not a valid floating point value").arg(text));
    return value;
}

QVariant SorrelStrToIntValue(const QString& text, TFieldType type,
                             const TSorrelFormatSettings& settings)
{
    if (text.isEmpty())
        return QVariant();
    int64_t v = 0;
    // The number is tried before the word lists, so "1" gives 1 whatever the lists hold. A whole
    // number outside the type's range throws at once instead of being cut to fit.
    if (SorrelTextToInt64(text, settings, v)) {
        // The 32-bit range holds for types not named below, such as ftInteger and ftAutoInc.
        // ftLargeint returns before the range check, as toInt64 has already kept it within 64
        // bits.
        int64_t low = std::numeric_limits<int32_t>::min();
        int64_t high = std::numeric_limits<int32_t>::max();
        if (type == ftLargeint) {
            return qlonglong(v);
        } else if (type == ftSmallint) {
            low = std::numeric_limits<int16_t>::min();
            high = std::numeric_limits<int16_t>::max();
        } else if (type == ftWord) {
            low = 0;
            high = std::numeric_limits<uint16_t>::max();
        }
        if (v >= low && v <= high)
            return int(v);
        throw EConvertError(QStringLiteral("'%1' is out of the range %2 to %3")
                                .arg(text.trimmed())
                                .arg(low)
                                .arg(high));
    }
    // Lets a source with words such as "True" and "False" fill a whole-number field with 1 and 0.
    if (SorrelListContains(settings.BooleanTrue, text))
        return 1;
    if (SorrelListContains(settings.BooleanFalse, text))
        return 0;
    notValid(text, SQI_IntegerName);
}

QVariant SorrelStrToDateTimeValue(const QString& text, const TSorrelFormatSettings& settings)
{
    if (text.isEmpty())
        return QVariant();
    TDateTime value = 0;
    if (!TryTextToDateTime(text, settings.Format, value))
        throw EConvertError(SorrelFormatStr(SQI_WrongDateFormat, {text}));
    // Dates, times and both together come back in the same time stamp type.
    return QVariant::fromValue(TSQLTimeStamp::FromDouble(value));
}

bool SorrelIsErrorValue(const QString& text)
{
    static const QStringList excel = {QStringLiteral("#NULL!"),  QStringLiteral("#DIV/0!"),
                                      QStringLiteral("#VALUE!"), QStringLiteral("#REF!"),
                                      QStringLiteral("#NAME?"),  QStringLiteral("#NUM!"),
                                      QStringLiteral("#N/A"),    QStringLiteral("#GETTING_DATA")};
    // The "#" texts must match a whole entry of the list with its case, so an ordinary value such
    // as "#12" is no error.
    if (text.startsWith(QLatin1Char('#')))
        return excel.contains(text);
    // The other form is "Err:" with at least one digit and nothing else behind it: "Err:502" is an
    // error value, "Err:" and "Err:5a" are not.
    if (!text.startsWith(QLatin1String("Err:")) || text.size() == 4)
        return false;
    for (qsizetype i = 4; i < text.size(); ++i)
        if (!text.at(i).isDigit())
            return false;
    return true;
}

bool SorrelTryBase64(const QString& text, QByteArray& bytes)
{
    QByteArray clean;
    clean.reserve(text.size());
    for (const QChar c : text) {
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            continue;
        // Refused before the cast to char, which would cut such a character down to some other
        // one.
        if (c.unicode() >= 128)
            return false;
        clean += char(c.unicode());
    }
    // Line breaks are already out, so the length must be a multiple of four, padding included. A
    // plain word can pass too: "Test" has four valid characters, so true does not prove that the
    // text was meant as Base64.
    if (clean.isEmpty() || clean.size() % 4 != 0)
        return false;
    auto result = QByteArray::fromBase64Encoding(clean, QByteArray::AbortOnBase64DecodingErrors);
    if (!result)
        return false;
    // Set on success alone; after false the caller's bytes are as before.
    bytes = std::move(*result);
    return true;
}

QVariant SorrelStrToBlobValue(const QString& text, bool binary)
{
    return binary ? BinaryTextToBytes(text) : SorrelAnsiBytes(text);
}

} // namespace harlock
