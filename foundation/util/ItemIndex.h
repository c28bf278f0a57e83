#pragma once

#include <cstdint>

namespace harlock {

// The index of the list's first item whose field equals the value (exactly); -1 when none.
template <class TList, class TItem, class TValue>
int32_t IndexOfItemWith(const TList& list, TValue TItem::*field, const TValue& value)
{
    for (int32_t i = 0; i < list.Count(); ++i)
        if (list.GetItem(i)->*field == value)
            return i;
    return -1;
}

} // namespace harlock
