#pragma once

#include <exception>

namespace harlock {

// Brackets a scope in target->BeginUpdate() / target->EndUpdate(). The end runs however
// the scope is left; while an exception unwinds, a failing EndUpdate is passed over so that
// the first failure is the one that propagates.
template <class T>
class TUpdateGuard {
public:
    explicit TUpdateGuard(T* target) : FTarget(target), FExceptions(std::uncaught_exceptions())
    {
        FTarget->BeginUpdate();
    }
    ~TUpdateGuard() noexcept(false)
    {
        if (std::uncaught_exceptions() == FExceptions) {
            FTarget->EndUpdate();
            return;
        }
        try {
            FTarget->EndUpdate();
        } catch (...) {
        }
    }
    TUpdateGuard(const TUpdateGuard&) = delete;
    TUpdateGuard& operator=(const TUpdateGuard&) = delete;

private:
    T* FTarget;
    int FExceptions;
};

} // namespace harlock
