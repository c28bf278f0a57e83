#pragma once

#include "foundation/util/Exception.h"

#include <QString>

namespace harlock {

// A zip archive that cannot be read or written; the message names the file.
class EZipError : public Exception {
public:
    using Exception::Exception;
};

// Writes archive as a zip holding the one file source under its file name.
void ZipSingleFile(const QString& source, const QString& archive);
// Whether file is a zip archive with at least one entry.
bool IsZipArchive(const QString& file);
// Extracts the first entry of archive into target.
void UnzipFirstEntry(const QString& archive, const QString& target);

} // namespace harlock
