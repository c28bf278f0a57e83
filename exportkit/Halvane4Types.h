#pragma once

#include <QObject>

namespace harlock {

// Enumerations of the export components whose values are stored in templates.
struct THalvaneEnums {
    Q_GADGET
public:
    // Which source reference a component reads.
    enum THalvaneSource : int { esDataSet, esListView, esDBGrid, esStringGrid, esCustom };
    Q_ENUM(THalvaneSource)
    // ectNumeric follows ectUnknown: the ordinals are stored.
    enum THalvaneColType : int {
        ectInteger,
        ectBigint,
        ectFloat,
        ectCurrency,
        ectDate,
        ectTime,
        ectDateTime,
        ectString,
        ectBoolean,
        ectUnknown,
        ectNumeric
    };
    Q_ENUM(THalvaneColType)
    enum THalvaneColAlign : int { ecaLeft, ecaCenter, ecaRight };
    Q_ENUM(THalvaneColAlign)
    enum THalvanePageOrientation : int { poPortrait, poLandscape };
    Q_ENUM(THalvanePageOrientation)
    enum THalvaneUnits : int { unInch, unMillimeter, unDot };
    Q_ENUM(THalvaneUnits)
    enum THalvanePageFormat : int {
        pfLetter,
        pfLegal,
        pfA3,
        pfA4,
        pfA5,
        pfB5_JIS,
        pfUS_Std_Fanfold,
        pfFanfold,
        pfUser
    };
    Q_ENUM(THalvanePageFormat)
    // Output text encoding; stored as its ordinal.
    enum THalvaneEncoding : uint8_t { enANSI, enOEM, enMac, enUTF8, enUTF16, enUTF32 };
    Q_ENUM(THalvaneEncoding)
};

using THalvaneSource = THalvaneEnums::THalvaneSource;
using THalvaneColType = THalvaneEnums::THalvaneColType;
using THalvaneColAlign = THalvaneEnums::THalvaneColAlign;
using THalvanePageOrientation = THalvaneEnums::THalvanePageOrientation;
using THalvaneUnits = THalvaneEnums::THalvaneUnits;
using THalvanePageFormat = THalvaneEnums::THalvanePageFormat;
using THalvaneEncoding = THalvaneEnums::THalvaneEncoding;
using enum THalvaneEnums::THalvaneSource;
using enum THalvaneEnums::THalvaneColType;
using enum THalvaneEnums::THalvaneColAlign;
using enum THalvaneEnums::THalvanePageOrientation;
using enum THalvaneEnums::THalvaneUnits;
using enum THalvaneEnums::THalvanePageFormat;
using enum THalvaneEnums::THalvaneEncoding;

// Sets field to value where value lies in [first, last]; else the field keeps its value.
template <class Field, class Value>
void SetStoredInRange(Field& field, Value value, int first, int last)
{
    if (int(value) >= first && int(value) <= last)
        field = Field(int(value));
}

} // namespace harlock
