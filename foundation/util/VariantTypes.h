#pragma once

#include <QVariant>

namespace harlock {

// The value holds a whole number of one of the integer types, signed or unsigned, of any
// width. A `char` is a character (Qt converts it to text), not a number.
bool IsIntegerVariant(const QVariant& value);
// The value holds a double or a float.
bool IsFloatVariant(const QVariant& value);

} // namespace harlock
