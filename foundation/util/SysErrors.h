#pragma once

#include "foundation/util/Exception.h"

namespace harlock {

// Conversion of text to another representation failed.
class EConversionError : public Exception {
public:
    using Exception::Exception;
};

// A text does not hold a valid value of the asked type (dates, times, numbers).
class EConvertError : public Exception {
public:
    using Exception::Exception;
};

// A value outside its allowed range was given.
class ERangeError : public Exception {
public:
    using Exception::Exception;
};

} // namespace harlock

namespace harlock {

// An integer division by zero.
class EDivByZero : public Exception {
public:
    EDivByZero() : Exception(QStringLiteral("Division by zero")) {}
};

} // namespace harlock
