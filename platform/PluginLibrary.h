#pragma once

#include <QLibrary>
#include <QString>

#include <memory>

namespace harlock {

// One loaded plug-in library. Loading binds every symbol at once and keeps the
// library's symbols to itself; the destructor unloads it.
class TPluginLibrary {
public:
    TPluginLibrary() = default;
    ~TPluginLibrary();
    TPluginLibrary(const TPluginLibrary&) = delete;
    TPluginLibrary& operator=(const TPluginLibrary&) = delete;

    // False (with ErrorString) when the file cannot be loaded; a loaded library is
    // unloaded first.
    bool Load(const QString& path);
    void Unload();
    bool IsLoaded() const { return FLibrary != nullptr; }
    QString Path() const { return FPath; }
    QString ErrorString() const { return FError; }
    // The address of an export; nullptr when missing or not loaded.
    void* Resolve(const char* name) const;
    template <class F> F ResolveAs(const char* name) const { return reinterpret_cast<F>(Resolve(name)); }

private:
    std::unique_ptr<QLibrary> FLibrary;
    QString FPath;
    QString FError;
};

} // namespace harlock
