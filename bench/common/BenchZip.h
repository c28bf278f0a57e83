#pragma once
// Packages written part by part for the import benches: a part's bytes come in blocks.
#include <QByteArray>

#include <minizip/zip.h>

#include <functional>

namespace harlock::bench {

using TZipPut = std::function<void(const QByteArray&)>;

// Adds the part, deflated, with the bytes that fill hands to its put; false on a failure.
inline bool addZipPart(zipFile zip, const char* name,
                       const std::function<void(const TZipPut&)>& fill)
{
    zip_fileinfo info{};
    if (zipOpenNewFileInZip64(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, 1,
                              1) != ZIP_OK)
        return false;
    bool ok = true;
    fill([&](const QByteArray& bytes) {
        ok = ok && zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK;
    });
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

} // namespace harlock::bench
