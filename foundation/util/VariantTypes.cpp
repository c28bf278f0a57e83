/*
 * Classifies a QVariant by its stored type id without converting it, so the string "12" is neither
 * kind.
 */
#include "foundation/util/VariantTypes.h"

namespace harlock {

bool IsIntegerVariant(const QVariant& value)
{
    // Bool and an invalid variant reach the default.
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::SChar:
    case QMetaType::UChar:
        return true;
    default:
        return false;
    }
}

bool IsFloatVariant(const QVariant& value)
{
    // An integer fails here, so both tests never hold together.
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

} // namespace harlock
