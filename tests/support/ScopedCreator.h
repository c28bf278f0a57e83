#pragma once

// A creator slot overridden for the length of a scope (see ScopedOverride.h for hooks).

#include "metamodel/servers/ServerKind.h"

#include <QString>

#include <functional>
#include <optional>
#include <type_traits>
#include <typeinfo>
#include <utility>

namespace harlock::test {

// Installs a creator under a slot (typed or not) and puts back the one installed before, or
// none.
class TScopedCreator {
public:
    TScopedCreator(const QString& name, TFormCreator creator) : FName(name)
    {
        if (const TFormCreator* previous = FindFormCreator(name))
            FPreviousForm = *previous;
        UnregisterFormCreator(name);
        RegisterFormCreator(name, std::move(creator));
    }
    template <class TRequest>
    TScopedCreator(const TCreatorSlot<TRequest>& slot,
                   std::type_identity_t<std::function<QObject*(TRequest&)>> creator)
        : FName(slot.Name), FType(&typeid(TRequest))
    {
        if (const TErasedCreator* previous = FindErasedCreator(slot.Name, typeid(TRequest)))
            FPreviousTyped = *previous;
        UnregisterFormCreator(slot.Name);
        RegisterFormCreator(slot, std::move(creator));
    }
    ~TScopedCreator()
    {
        UnregisterFormCreator(FName);
        if (FType && FPreviousTyped)
            RegisterErasedCreator(FName, *FType, std::move(*FPreviousTyped));
        else if (!FType && FPreviousForm)
            RegisterFormCreator(FName, std::move(*FPreviousForm));
    }
    TScopedCreator(const TScopedCreator&) = delete;
    TScopedCreator& operator=(const TScopedCreator&) = delete;

private:
    QString FName;
    const std::type_info* FType = nullptr;
    std::optional<TFormCreator> FPreviousForm;
    std::optional<TErasedCreator> FPreviousTyped;
};

} // namespace harlock::test
