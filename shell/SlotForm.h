#pragma once

// Forms a creator slot may replace: the installed server kind's class, else the base.

#include "metamodel/servers/ServerKind.h"
#include "shell/TolvBaseF.h"

namespace harlock {

// What the slot's creator makes for the main form when that is a T; otherwise (no creator, or
// another class, which is deleted) a new T of the main form.
template <typename T> T* CreateSlotForm(const QString& slot)
{
    const TFormCreator* creator = FindFormCreator(slot);
    QObject* made = creator && *creator ? (*creator)(GetMainForm()) : nullptr;
    if (auto* form = qobject_cast<T*>(made))
        return form;
    delete made;
    return CreateForm<T>(GetMainForm());
}

} // namespace harlock
