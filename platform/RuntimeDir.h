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

// The program's own folder for temporary files, "<temp>/<name>-<pid>-XXXXXX" (name: the
// application's), made with mode 0700 on first use. RemoveProgramTempDir, called as the
// program ends (and at the exit of any process that made it), removes it with what it holds;
// a folder of this form left by a process that
// no longer runs is removed by RemoveStaleProgramTempDirs at the next start. When the folder
// cannot be made, the temporary folder itself is returned.
QString ProgramTempDir();
void RemoveProgramTempDir();
// Removes this user's folders of ProgramTempDir's form whose process has ended; returns how
// many were removed.
int RemoveStaleProgramTempDirs();

// Whether pid names a process that has ended: not this one, and no process answers to it (one
// of another user answers EPERM and counts as running). A pid out of range never has.
bool ProcessHasEnded(qint64 pid);

// A file name for a named object: letters, digits, "-", "_" and "." stay, every
// other byte of the UTF-8 name becomes "%XX"; long names are shortened with a hash.
QString SafeObjectFileName(const QString& name);

} // namespace harlock
