/*
 * Reads a field's variant value as a timestamp, number, boolean, text or bytes, and writes
 * floating-point numbers as literals that keep their value. The As methods sort by the type stored
 * in the variant, and all but AsTimeStamp rule out null first. Date and time types go through
 * AsTimeStamp, on which AsFloat and AsString build, and AsBytes falls back on AsString.
 * RoundTripFloatText works without a field: doubles go to ShortestText, floats to SingleText,
 * which starts from the same text and checks that it reads back.
 */
#include "ddl/DataScriptField.h"

#include "foundation/datetime/DateTimeFraction.h"
#include "foundation/storing/AnsiText.h"
#include "foundation/util/VariantTypes.h"

#include <QDateTime>
#include <QLocale>

#include <charconv>
#include <cmath>
#include <limits>

namespace harlock {

namespace {

// Counts from the first nonzero digit up to the exponent, trailing zeros included: "0.00120" gives
// 3 and "1.5e10" gives 2.
int SignificantDigits(const QString& text)
{
    int digits = 0;
    bool leading = true;
    for (QChar c : text) {
        if (c == QLatin1Char('e') || c == QLatin1Char('E'))
            break;
        if (!c.isDigit())
            continue;
        if (leading && c == QLatin1Char('0'))
            continue;
        leading = false;
        ++digits;
    }
    return digits;
}

// A negative precision asks for the shortest digits that read back to the same T, so a float and a
// double of equal value can differ in text. The result does not depend on the locale.
template <typename T> QString CharsText(T value, std::chars_format format, int precision = -1)
{
    char buffer[64];
    const std::to_chars_result result =
        precision < 0 ? std::to_chars(buffer, buffer + sizeof buffer, value, format)
                      : std::to_chars(buffer, buffer + sizeof buffer, value, format, precision);
    return QString::fromLatin1(buffer, result.ptr - buffer);
}

template <typename T> QString ShortestText(T value)
{
    // The server reads "-0.0" as an exact numeric, whose zero has no sign.
    if (value == 0 && std::signbit(value))
        return QStringLiteral("-0e0");
    // An exponent already marks the literal as floating-point, so such text is returned as it is.
    // Otherwise 2 becomes "2.0", 0.1 stays "0.1", and 0.30000000000000004 with its 17 digits
    // becomes "3.0000000000000004e-01".
    QString text = CharsText(value, std::chars_format::general);
    if (text.contains(QLatin1Char('e')))
        return text;
    // A plain decimal is read as an exact numeric and then converted: exact
    // for up to 15 digits; longer ones take the exponent form.
    if (SignificantDigits(text) > 15)
        return CharsText(value, std::chars_format::scientific);
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

// A single-precision value: the server reads the literal as a double and
// refuses one beyond the float range, so the largest values are written with
// their digits cut rather than rounded up.
QString SingleText(float value)
{
    QString text = ShortestText(value);
    // Repeats the server's two steps, text to double and double to float, with the range check in
    // between.
    auto readsBack = [value](const QString& candidate) {
        const double read = candidate.toDouble();
        return std::fabs(read) <= double(std::numeric_limits<float>::max()) &&
               float(read) == value;
    };
    if (readsBack(text))
        return text;
    // The fewest significant digits, cut instead of rounded, that read back.
    for (int digits = 6; digits <= 9; ++digits) {
        QString cut = CharsText(value, std::chars_format::scientific, digits);
        const qsizetype e = cut.indexOf(QLatin1Char('e'));
        cut.remove(e - 1, 1);
        if (readsBack(cut))
            return cut;
    }
    // Nine significant digits are enough to identify any float.
    return CharsText(value, std::chars_format::scientific, 8);
}

} // namespace

// Floats are kept apart because widening one to double first would print digits it never had.
// Infinities and NaN bypass the literal rules and get Qt's plain text.
QString RoundTripFloatText(const QVariant& value)
{
    if (value.metaType().id() == QMetaType::Float) {
        const float single = value.toFloat();
        return std::isfinite(single) ? SingleText(single) : QString::number(single);
    }
    const double number = value.toDouble();
    return std::isfinite(number) ? ShortestText(number) : QString::number(number);
}

bool TDataScriptField::IsNull() const
{
    // Covers both a variant without a value and a typed one that is null.
    return !Value.isValid() || Value.isNull();
}

bool TDataScriptField::IsDecimal() const
{
    return Value.metaType() == QMetaType::fromType<TFIBDecimal>();
}

bool TDataScriptField::IsTimeStamp() const
{
    const QMetaType type = Value.metaType();
    return type == QMetaType::fromType<TFIBTimeStamp>() ||
           type == QMetaType::fromType<TSQLTimeStamp>() || type.id() == QMetaType::QDate ||
           type.id() == QMetaType::QTime || type.id() == QMetaType::QDateTime;
}

TFIBTimeStamp TDataScriptField::AsTimeStamp() const
{
    switch (Value.metaType().id()) {
    case QMetaType::QDate:
        // A date alone gets time 0.
        return TFIBTimeStamp{Value.toDate(), 0};
    case QMetaType::QTime:
        return TFIBTimeStamp::fromQTime(Value.toTime());
    case QMetaType::QDateTime:
        return TFIBTimeStamp::fromQDateTime(Value.toDateTime());
    case QMetaType::Double:
    case QMetaType::Float:
        return TFIBTimeStamp::fromDateTime(Value.toDouble());
    default:
        break;
    }
    if (Value.metaType() == QMetaType::fromType<TFIBTimeStamp>())
        return Value.value<TFIBTimeStamp>();
    if (Value.metaType() == QMetaType::fromType<TSQLTimeStamp>()) {
        // A dataset's value, days since 1899-12-30: the day always counts (a time field
        // writes its time alone by its type).
        const TSQLTimeStamp ts = Value.value<TSQLTimeStamp>();
        // A Date of 2 gives 1900-01-01.
        return TFIBTimeStamp{QDate(1899, 12, 30).addDays(ts.Date), ts.Time};
    }
    // Text that cannot be parsed gives a default timestamp, the same as an unsupported type, so
    // callers cannot tell the two apart.
    if (Value.metaType().id() == QMetaType::QString)
        return TFIBTimeStamp::fromString(Value.toString()).value_or(TFIBTimeStamp{});
    return TFIBTimeStamp{};
}

double TDataScriptField::AsFloat() const
{
    if (IsNull())
        return 0;
    // Decimals and timestamps need their own conversions before the general QVariant one at the
    // end.
    if (IsDecimal())
        return Value.value<TFIBDecimal>().toDouble();
    if (IsTimeStamp())
        return AsTimeStamp().toDateTime();
    // Bytes are read as the text of a number; text that is no number gives 0.
    if (Value.metaType().id() == QMetaType::QByteArray)
        return QString::fromLatin1(Value.toByteArray()).toDouble();
    return Value.toDouble();
}

bool TDataScriptField::AsBoolean() const
{
    if (IsNull())
        return false;
    // Only blank text, "0" and "false" in any letter case are false, so "0.0" and "no" count as
    // true.
    if (Value.metaType().id() == QMetaType::QString) {
        const QString text = Value.toString().trimmed();
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
               (!text.isEmpty() && text != QLatin1String("0") &&
                text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0);
    }
    // The scale cannot turn a nonzero number into zero, so the unscaled digits decide alone.
    if (IsDecimal())
        return Value.value<TFIBDecimal>().Unscaled != 0;
    return Value.toBool();
}

QString TDataScriptField::AsString() const
{
    if (IsNull())
        return {};
    const QVariant& v = Value;
    switch (v.metaType().id()) {
    case QMetaType::QString:
        return v.toString();
    case QMetaType::QByteArray:
        return AnsiToWide(v.toByteArray());
    case QMetaType::Bool:
        return v.toBool() ? QStringLiteral("True") : QStringLiteral("False");
    case QMetaType::Double:
    case QMetaType::Float:
        // A float is widened first and shows the digits of the double: 0.1f gives
        // "0.10000000149011612". RoundTripFloatText is the one that keeps a float's own digits.
        return QString::number(v.toDouble(), 'g', QLocale::FloatingPointShortest);
    default:
        break;
    }
    if (IsIntegerVariant(v))
        return v.toString();
    if (IsDecimal())
        return v.value<TFIBDecimal>().toString();
    if (IsTimeStamp()) {
        // The field's declared DataType, not the variant's type, picks between the date and the
        // time format.
        const TFormatSettings settings = FormatSettings();
        QString format;
        if (DataType == ftDate)
            format = settings.ShortDateFormat;
        else if (DataType == ftTime)
            format = settings.LongTimeFormat;
        return FormatDateTimeWithFraction(format, 4, false, AsTimeStamp().toDateTime(), settings);
    }
    return v.toString();
}

QByteArray TDataScriptField::AsBytes() const
{
    if (IsNull())
        return {};
    // Stored bytes are returned untouched; going through AsString would convert them to text and
    // back.
    if (Value.metaType().id() == QMetaType::QByteArray)
        return Value.toByteArray();
    return WideToAnsi(AsString());
}

} // namespace harlock
