#pragma once

// Office packages (zip archives of XML parts) read in place through foundation's checked
// zip reader: a package is checked as a whole before any part is read.

#include "foundation/util/ZipFile.h"

namespace harlock::sorrel {

// A package that is no zip, is not safe to read, or is damaged; the message names the file.
using EDocumentFileError = EZipPackageError;
using TPackageEntry = TZipEntry;
using TPackageLimits = TZipLimits;
using TPackagePart = TZipPart;
using TPackage = TZipPackage;
// The unzip component: extracts a checked package below a caller's folder.
using TMiniZip = TZipExtractor;

} // namespace harlock::sorrel
