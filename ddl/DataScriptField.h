#pragma once

#include "platform/fib/FibTypes.h"

#include <QByteArray>
#include <QString>
#include <QVariant>

#include <cstdint>

namespace harlock {

// Field type codes of the data-access layer (the VCL order).
enum TFieldType : int32_t {
    ftUnknown = 0,
    ftString = 1,
    ftSmallint = 2,
    ftInteger = 3,
    ftWord = 4,
    ftBoolean = 5,
    ftFloat = 6,
    ftCurrency = 7,
    ftBCD = 8,
    ftDate = 9,
    ftTime = 10,
    ftDateTime = 11,
    ftBytes = 12,
    ftVarBytes = 13,
    ftAutoInc = 14,
    ftBlob = 15,
    ftMemo = 16,
    ftGraphic = 17,
    ftFmtMemo = 18,
    ftParadoxOle = 19,
    ftDBaseOle = 20,
    ftTypedBinary = 21,
    ftCursor = 22,
    ftFixedChar = 23,
    ftWideString = 24,
    ftLargeint = 25,
    ftADT = 26,
    ftArray = 27,
    ftReference = 28,
    ftDataSet = 29,
    ftOraBlob = 30,
    ftOraClob = 31,
    ftVariant = 32,
    ftInterface = 33,
    ftIDispatch = 34,
    ftGuid = 35,
    ftTimeStamp = 36,
    ftFMTBcd = 37,
    ftFixedWideChar = 38,
    ftWideMemo = 39,
};

// The BLOB kinds: ftBlob ... ftTypedBinary, ftOraBlob, ftOraClob and ftWideMemo.
bool IsBlobFieldType(int32_t type);
// ftMemo, ftFmtMemo, ftOraClob and ftWideMemo.
bool IsMemoFieldType(int32_t type);
// A BLOB kind, ftBytes or ftVarBytes.
bool IsBlobOrBytesFieldType(int32_t type);

// One column value of a row, as a data script writes it. Value holds the data:
// a null QVariant is NULL; integers, bool, double, TFIBDecimal (exact numerics),
// TFIBTimeStamp (dates and times at 1/10,000 s; QDate, QTime and QDateTime are
// taken too), QString (wide text) or QByteArray (8-bit text or binary data).
struct TDataScriptField {
    QString FieldName;
    int32_t DataType = ftUnknown;
    // Characters or bytes; for ftBCD and ftFMTBcd the digits after the point.
    int32_t Size = 0;
    // Digits of ftBCD and ftFMTBcd; 0 when not known.
    int32_t Precision = 0;
    QVariant Value;

    TDataScriptField() = default;
    TDataScriptField(int32_t dataType, QVariant value, int32_t size = 0)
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

} // namespace harlock
