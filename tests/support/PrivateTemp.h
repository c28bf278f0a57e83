#pragma once

#include <QByteArray>
#include <QTemporaryDir>

namespace harlock::test {

// A temporary folder of the process's own: TMPDIR (and so QDir::tempPath, QTemporaryDir,
// QTemporaryFile and mkstemp) points into it while the object lives, and it goes, with what
// is left in it, when the object does. For test programs started on their own.
class TPrivateTempFolder {
public:
    explicit TPrivateTempFolder(const char* stem);
    ~TPrivateTempFolder();
    TPrivateTempFolder(const TPrivateTempFolder&) = delete;
    TPrivateTempFolder& operator=(const TPrivateTempFolder&) = delete;

    bool IsValid() const { return FFolder.isValid(); }
    QString Path() const { return FFolder.path(); }

private:
    QTemporaryDir FFolder;
    QByteArray FPrevious;
    bool FHadPrevious = false;
};

} // namespace harlock::test
