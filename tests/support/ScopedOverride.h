#pragma once

// An override for the length of a scope: a static hook (any assignable variable, a
// std::function hook or a hooks struct's member) gets a test's value and has its previous
// one back when the scope ends, also when an assertion leaves the test early. Creator
// slots: ScopedCreator.h.

#include <utility>

namespace harlock::test {

template <class T>
class TScopedOverride {
public:
    template <class V>
    TScopedOverride(T& target, V&& value) : FTarget(target), FPrevious(target)
    {
        FTarget = std::forward<V>(value);
    }
    // Keeps the value for code under the scope that sets it.
    explicit TScopedOverride(T& target) : FTarget(target), FPrevious(target) {}
    ~TScopedOverride() { FTarget = std::move(FPrevious); }
    TScopedOverride(const TScopedOverride&) = delete;
    TScopedOverride& operator=(const TScopedOverride&) = delete;

    const T& Previous() const { return FPrevious; }

private:
    T& FTarget;
    T FPrevious;
};

template <class T, class V>
TScopedOverride(T&, V&&) -> TScopedOverride<T>;
template <class T>
TScopedOverride(T&) -> TScopedOverride<T>;

} // namespace harlock::test
