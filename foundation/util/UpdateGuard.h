#pragma once

#include <QScopedValueRollback>

#include <exception>
#include <vector>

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

// The same bracket over a list of targets: each begins in order, and each that began ends in
// order however the scope is left.
template <class T> class TUpdateListGuard {
public:
    explicit TUpdateListGuard(const std::vector<T*>& targets)
        : FExceptions(std::uncaught_exceptions())
    {
        FTargets.reserve(targets.size());
        try {
            for (T* target : targets) {
                target->BeginUpdate();
                FTargets.push_back(target);
            }
        } catch (...) {
            EndAll(true);
            throw;
        }
    }
    ~TUpdateListGuard() noexcept(false) { EndAll(std::uncaught_exceptions() != FExceptions); }
    TUpdateListGuard(const TUpdateListGuard&) = delete;
    TUpdateListGuard& operator=(const TUpdateListGuard&) = delete;

private:
    void EndAll(bool unwinding)
    {
        // The first failure propagates once every target has ended.
        std::exception_ptr first;
        for (T* target : FTargets) {
            try {
                target->EndUpdate();
            } catch (...) {
                if (!first)
                    first = std::current_exception();
            }
        }
        FTargets.clear();
        if (first && !unwinding)
            std::rethrow_exception(first);
    }

    std::vector<T*> FTargets;
    int FExceptions;
};

// Sets a busy flag for the life of the scope and clears it at every exit, also when it was
// set already before (as the inner of two nested scopes).
class TBusyFlag {
public:
    explicit TBusyFlag(bool& flag, bool value = true) : FFlag(flag) { flag = value; }
    ~TBusyFlag() { FFlag = false; }
    TBusyFlag(const TBusyFlag&) = delete;
    TBusyFlag& operator=(const TBusyFlag&) = delete;

private:
    bool& FFlag;
};

// Gives a variable a value for the life of the scope and gives it back the value it had
// at every exit.
template <class T> using TScopedValue = QScopedValueRollback<T>;

} // namespace harlock
