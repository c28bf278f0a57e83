#pragma once

#include <QByteArray>
#include <QStringList>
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

// Points TMPDIR at folder (made if missing) for the rest of the process; the server's scratch
// databases stay in the temporary folder they had.
void PointTempInto(const QString& folder);

// What folder holds: the program's folder of temporary files there (which stays while the
// program runs) is looked into rather than listed ("<its name>/<entry>").
QStringList TemporaryEntries(const QString& folder);

} // namespace harlock::test
