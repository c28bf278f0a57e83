#pragma once

#include <type_traits>

namespace harlock {

// The field takes the value; true when that changed it. Setters act on a change only.
template <typename T> bool TakeNewValue(T& field, const std::type_identity_t<T>& value)
{
    if (value == field)
        return false;
    field = value;
    return true;
}

} // namespace harlock
