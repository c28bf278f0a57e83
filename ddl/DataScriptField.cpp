#include "ddl/DataScriptField.h"

#include "foundation/datetime/DateTimeFraction.h"
#include "foundation/storing/AnsiText.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace harlock {

namespace {

bool IsIntegerType(const QVariant& v)
{
    switch (v.metaType().id()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

QString ShortestFloatText(double value)
{
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

} // namespace

bool TDataScriptField::IsNull() const
{
    return !Value.isValid() || Value.isNull();
}

bool TDataScriptField::IsDecimal() const
{
    return Value.metaType() == QMetaType::fromType<TFIBDecimal>();
}

bool TDataScriptField::IsTimeStamp() const
{
    const QMetaType type = Value.metaType();
    return type == QMetaType::fromType<TFIBTimeStamp>() || type.id() == QMetaType::QDate ||
           type.id() == QMetaType::QTime || type.id() == QMetaType::QDateTime;
}

TFIBTimeStamp TDataScriptField::AsTimeStamp() const
{
    switch (Value.metaType().id()) {
    case QMetaType::QDate:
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
    if (Value.metaType().id() == QMetaType::QString)
        return TFIBTimeStamp::fromString(Value.toString()).value_or(TFIBTimeStamp{});
    return TFIBTimeStamp{};
}

double TDataScriptField::AsFloat() const
{
    if (IsNull())
        return 0;
    if (IsDecimal())
        return Value.value<TFIBDecimal>().toDouble();
    if (IsTimeStamp())
        return AsTimeStamp().toDateTime();
    if (Value.metaType().id() == QMetaType::QByteArray)
        return QString::fromLatin1(Value.toByteArray()).toDouble();
    return Value.toDouble();
}

bool TDataScriptField::AsBoolean() const
{
    if (IsNull())
        return false;
    if (Value.metaType().id() == QMetaType::QString) {
        const QString text = Value.toString().trimmed();
        return text.compare(QLatin1String("true"), Qt::CaseInsensitive) == 0 ||
               (!text.isEmpty() && text != QLatin1String("0") &&
                text.compare(QLatin1String("false"), Qt::CaseInsensitive) != 0);
    }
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
        return ShortestFloatText(v.toDouble());
    default:
        break;
    }
    if (IsIntegerType(v))
        return v.toString();
    if (IsDecimal())
        return v.value<TFIBDecimal>().toString();
    if (IsTimeStamp()) {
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
    if (Value.metaType().id() == QMetaType::QByteArray)
        return Value.toByteArray();
    return WideToAnsi(AsString());
}

} // namespace harlock
