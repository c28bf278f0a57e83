#include "tests/support/FbTestEnv.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QDir>

#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <string>
#include <vector>

#include <unistd.h>

namespace harlock::test {

namespace {

// The database files this program named; removed when it ends, so that test runs do not
// fill the scratch folder with the databases a test left behind.
std::mutex gMadeLock;
std::vector<std::string>* gMade = nullptr;
pid_t gMadeBy = 0;

void RemoveMadeFiles()
{
    // A forked child (a death test) leaves its parent's files alone.
    if (::getpid() != gMadeBy)
        return;
    std::lock_guard lock(gMadeLock);
    for (const std::string& file : *gMade)
        std::remove(file.c_str());
}

void RememberMadeFile(const QString& path)
{
    std::lock_guard lock(gMadeLock);
    if (!gMade) {
        gMade = new std::vector<std::string>;
        gMadeBy = ::getpid();
        std::atexit(RemoveMadeFiles);
    }
    gMade->push_back(path.toStdString());
}

} // namespace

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
    const QString path = QDir(scratchDir).filePath(QStringLiteral("%1_%2_%3.fdb")
                                                       .arg(stem)
                                                       .arg(::getpid())
                                                       .arg(serial.fetchAndAddRelaxed(1)));
    RememberMadeFile(path);
    return path;
}

} // namespace harlock::test
