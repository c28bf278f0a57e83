#pragma once

#include "foundation/util/NewValue.h"
#include "metamodel/core/MetaObjects.h"

#include <type_traits>

namespace harlock {

// A property setter's work: the field takes the value and, when it changed and record
// holds, the item records an alteration.
template <typename T>
void SetAltered(TMetaObject& item, T& field, const std::type_identity_t<T>& value, bool record)
{
    if (TakeNewValue(field, value) && record)
        item.AddModification(mkAltered);
}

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
