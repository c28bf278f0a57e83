/*
 * Opens a shared library at run time and looks up its entries, keeping the first failure as the
 * error text.
 */
#include "platform/OnDemandLibrary.h"

#include <dlfcn.h>

namespace harlock {

TOnDemandLibrary::TOnDemandLibrary(const char* soname) : FName(QString::fromLatin1(soname))
{
    FHandle = ::dlopen(soname, RTLD_NOW | RTLD_LOCAL);
    if (!FHandle)
        FError = QString::fromLocal8Bit(::dlerror());
}

void* TOnDemandLibrary::Symbol(const char* name)
{
    void* symbol = FHandle ? ::dlsym(FHandle, name) : nullptr;
    // After a failed dlopen every lookup gives null, but the dlopen text stays.
    if (!symbol && FError.isEmpty())
        FError = QStringLiteral("%1 has no %2").arg(FName, QLatin1String(name));
    return symbol;
}

} // namespace harlock
