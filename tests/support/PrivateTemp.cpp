/*
 * Redirects TMPDIR to a private folder and later puts it back, and lists what a temporary folder
 * holds so that leftovers can be seen.
 */
#include "tests/support/PrivateTemp.h"

#include "platform/RuntimeDir.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace harlock::test {

// FFolder is made while TMPDIR still has its old value, so it lands in the outer folder.
TPrivateTempFolder::TPrivateTempFolder(const char* stem)
    : FFolder(QDir::tempPath() + QLatin1Char('/') + QLatin1String(stem) + QStringLiteral("-XXXXXX")),
      FPrevious(qgetenv("TMPDIR")), FHadPrevious(qEnvironmentVariableIsSet("TMPDIR"))
{
    if (FFolder.isValid())
        PointTempInto(FFolder.path());
}

// Restoring comes before FFolder's own destructor removes the folder. FHadPrevious tells an unset
// variable from an empty one.
TPrivateTempFolder::~TPrivateTempFolder()
{
    if (FHadPrevious)
        qputenv("TMPDIR", FPrevious);
    else
        qunsetenv("TMPDIR");
}

void PointTempInto(const QString& folder)
{
    // The server, another user, cannot enter a private folder: its scratch databases stay
    // where they were.
    if (qEnvironmentVariableIsEmpty("HARLOCK_TEST_FB_SCRATCH"))
        qputenv("HARLOCK_TEST_FB_SCRATCH", QFile::encodeName(QDir::tempPath()));
    QDir().mkpath(folder);
    qputenv("TMPDIR", QFile::encodeName(folder));
}

QStringList TemporaryEntries(const QString& folder)
{
    const auto list = [](const QString& path) {
        return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    };
    QStringList entries = list(folder);
    const QFileInfo own(ProgramTempDir());
    // With b inside the program's folder h, the list shows "h/b"; an empty h vanishes from it.
    if (own.absolutePath() == QFileInfo(folder).absoluteFilePath() && entries.removeAll(own.fileName()) > 0)
        for (const QString& entry : list(own.filePath()))
            entries << own.fileName() + QLatin1Char('/') + entry;
    return entries;
}

} // namespace harlock::test
