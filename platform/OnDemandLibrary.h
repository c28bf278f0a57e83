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

// A list of entries as X(function) items becomes the members of an entries struct with
// HARLOCK_ON_DEMAND_POINTER, and is bound in BindOnDemand's bind(library, e) with
// HARLOCK_ON_DEMAND_BIND.
#define HARLOCK_ON_DEMAND_POINTER(name) decltype(&::name) name = nullptr;
#define HARLOCK_ON_DEMAND_BIND(name) library.Bind(e.name, #name);

// The entries of a library opened on demand, bound once per process on the first call: TEntries
// holds the function pointers and a QString Error (what is missing, empty when all are there);
// bind(library, entries) binds each.
template <class TEntries, class TBind> const TEntries& BindOnDemand(const char* soname, TBind bind)
{
    static const TEntries entries = [&] {
        TEntries e;
        TOnDemandLibrary library(soname);
        bind(library, e);
        e.Error = library.Error();
        return e;
    }();
    return entries;
}

} // namespace harlock
