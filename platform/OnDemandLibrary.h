#pragma once

#include <QString>

namespace harlock {

// A shared library that a feature opens by its SONAME when first used, instead of the program
// linking it: a linked library and what it loads are loaded and bound at every start. Its
// entries are bound by name; the library stays loaded for the rest of the process.
class TOnDemandLibrary {
public:
    explicit TOnDemandLibrary(const char* soname);

    // Binds entry to the function of that name (of the library or of one it loads); a missing
    // one stays null and is told by Error().
    template <class F> void Bind(F*& entry, const char* name)
    {
        entry = reinterpret_cast<F*>(Symbol(name));
    }

    // Why the library or one of the bound entries is not there; empty when all are.
    const QString& Error() const { return FError; }

private:
    void* Symbol(const char* name);

    void* FHandle = nullptr;
    QString FName;
    QString FError;
};

} // namespace harlock
