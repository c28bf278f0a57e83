#include "platform/PluginLibrary.h"

namespace harlock {

TPluginLibrary::~TPluginLibrary() { Unload(); }

bool TPluginLibrary::Load(const QString& path)
{
    Unload();
    FPath = path;
    auto library = std::make_unique<QLibrary>(path);
    library->setLoadHints(QLibrary::ResolveAllSymbolsHint);
    if (!library->load()) {
        FError = library->errorString();
        return false;
    }
    FError.clear();
    FLibrary = std::move(library);
    return true;
}

void TPluginLibrary::Unload()
{
    if (!FLibrary)
        return;
    FLibrary->unload();
    FLibrary.reset();
}

void* TPluginLibrary::Resolve(const char* name) const
{
    return FLibrary ? reinterpret_cast<void*>(FLibrary->resolve(name)) : nullptr;
}

} // namespace harlock
