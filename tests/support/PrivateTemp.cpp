#include "tests/support/PrivateTemp.h"

#include <QDir>
#include <QFile>

namespace harlock::test {

TPrivateTempFolder::TPrivateTempFolder(const char* stem)
    : FFolder(QDir::tempPath() + QLatin1Char('/') + QLatin1String(stem) + QStringLiteral("-XXXXXX")),
      FPrevious(qgetenv("TMPDIR")), FHadPrevious(qEnvironmentVariableIsSet("TMPDIR"))
{
    if (!FFolder.isValid())
        return;
    // The server, another user, cannot enter a private folder: its scratch databases stay
    // where they were.
    if (qEnvironmentVariableIsEmpty("HARLOCK_TEST_FB_SCRATCH"))
        qputenv("HARLOCK_TEST_FB_SCRATCH", QFile::encodeName(QDir::tempPath()));
    qputenv("TMPDIR", QFile::encodeName(FFolder.path()));
}

TPrivateTempFolder::~TPrivateTempFolder()
{
    if (FHadPrevious)
        qputenv("TMPDIR", FPrevious);
    else
        qunsetenv("TMPDIR");
}

} // namespace harlock::test
