#pragma once

#include "platform/db/DBTypes.h"
#include "platform/fib/FibTypes.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace harlock {

// One column value of a row, as a data script writes it. Value holds the data:
// a null QVariant is NULL; integers, bool, double, float (single precision), TFIBDecimal (exact numerics),
// TFIBTimeStamp (dates and times at 1/10,000 s; QDate, QTime and QDateTime are
// taken too), QString (wide text) or QByteArray (8-bit text or binary data).
struct TDataScriptField {
    QString FieldName;
    TFieldType DataType = ftUnknown;
    // Characters or bytes; for ftBCD and ftFMTBcd the digits after the point.
    int32_t Size = 0;
    // Digits of ftBCD and ftFMTBcd; 0 when not known.
    int32_t Precision = 0;
    QVariant Value;

    TDataScriptField() = default;
    TDataScriptField(TFieldType dataType, QVariant value, int32_t size = 0)
        : DataType(dataType), Size(size), Value(std::move(value))
    {
    }

    bool IsNull() const;
    bool IsBlob() const { return IsBlobFieldType(DataType); }
    // The field's text: numbers without locale (point as decimal separator),
    // booleans "True"/"False", dates and times in the program's date/time settings,
    // 8-bit text through the system code page.
    QString AsString() const;
    // The bytes of binary data; wide text as 8-bit text in the system code page.
    QByteArray AsBytes() const;
    double AsFloat() const;
    bool AsBoolean() const;
    TFIBTimeStamp AsTimeStamp() const;
    bool IsDecimal() const;
    bool IsTimeStamp() const;
};

// The shortest text that a server reads back as the same floating value (a
// float QVariant as a single-precision value), always with a decimal point or
// an exponent so that it is never read as an integer literal.
QString RoundTripFloatText(const QVariant& value);

} // namespace harlock
