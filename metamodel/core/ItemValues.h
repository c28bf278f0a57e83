#pragma once

#include <type_traits>

namespace harlock {

// A value taken over from the source of a load: through the setter while changes are
// assigned (so that they are recorded), otherwise straight into the field.
template <typename TItem, typename TOwner, typename TArg, typename T>
void LoadValue(TItem& item, void (TOwner::*setter)(TArg), T& field,
               const std::type_identity_t<T>& value)
{
    if (item.IsAssigningChanged())
        (item.*setter)(value);
    else
        field = value;
}

} // namespace harlock
