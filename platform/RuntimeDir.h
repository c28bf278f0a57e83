#pragma once

#include <QString>

namespace harlock {

// The folder of the program's lock and holder files: $XDG_RUNTIME_DIR/tolv, or
// /tmp/tolv-<uid> when XDG_RUNTIME_DIR is unset. Created with mode 0700; a folder
// that is not ours, or open to others, is refused (EOSError).
QString TolvRuntimeDir();

// Creates folder (one level) with mode 0700 unless it exists, and checks that it
// is a real folder owned by this user and closed to others (EOSError otherwise).
void EnsurePrivateDir(const QString& folder);

// A file name for a named object: letters, digits, "-", "_" and "." stay, every
// other byte of the UTF-8 name becomes "%XX"; long names are shortened with a hash.
QString SafeObjectFileName(const QString& name);

} // namespace harlock
