#pragma once

#include <QLibrary>
#include <QString>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

namespace harlock {

// One loaded plug-in library. Loading binds every symbol at once and keeps the
// library's symbols to itself; the destructor unloads it, unless Qt's meta-type registry
// holds a type described in the library (then it stays mapped).
class TPluginLibrary {
public:
    TPluginLibrary() = default;
    ~TPluginLibrary();
    TPluginLibrary(const TPluginLibrary&) = delete;
    TPluginLibrary& operator=(const TPluginLibrary&) = delete;

    // False (with ErrorString) when the file cannot be loaded or fails CheckFile; a
    // loaded library is unloaded first.
    bool Load(const QString& path);
    // Why a file cannot be loaded as a plug-in, or an empty text. The loader maps what
    // the file's headers describe, and a file cut short kills the process when the
    // missing part is touched: the file must be a complete ELF shared object of this
    // machine (its header, program headers, segments and section table inside it),
    // owned by the user or root and writable by nobody else.
    static QString CheckFile(const QString& path);
    // The ELF checks of CheckFile over an image of size bytes, read through readAt
    // (false when the bytes cannot be read).
    using TReadAt = std::function<bool(uint64_t offset, void* to, size_t count)>;
    static QString CheckImage(uint64_t size, const TReadAt& readAt);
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
