#include "tests/support/FbTestEnv.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>

#include <unistd.h>

namespace harlock::test {

const FbTestEnv& FbTestEnv::get()
{
    static const FbTestEnv env = [] {
        FbTestEnv e;
        e.host = qEnvironmentVariable("HARLOCK_TEST_FB_HOST");
        e.user = qEnvironmentVariable("ISC_USER");
        e.password = qEnvironmentVariable("ISC_PASSWORD");
        e.scratchDir = qEnvironmentVariable("HARLOCK_TEST_FB_SCRATCH", QDir::tempPath());
        return e;
    }();
    return env;
}

QString FbTestEnv::newDatabasePath(const QString& stem) const
{
    static QAtomicInt serial;
    return QDir(scratchDir).filePath(QStringLiteral("%1_%2_%3.fdb")
                                         .arg(stem)
                                         .arg(::getpid())
                                         .arg(serial.fetchAndAddRelaxed(1)));
}

} // namespace harlock::test
