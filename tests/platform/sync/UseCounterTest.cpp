// Use counters inside one process: counts, other objects, stale holder files.
#include "platform/UseCounter.h"
#include "tests/platform/HelperProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace harlock;
using harlock::test::uniqueName;

int holderFiles(const UseCounter& counter)
{
    return int(QDir(counter.Folder()).entryList(QDir::Files | QDir::Hidden).size());
}

TEST(UseCounter, CountsAndHolderFile)
{
    UseCounter counter(uniqueName(QStringLiteral("Sync semaphore for counts")));
    EXPECT_EQ(counter.SyncUseCount(), 0);
    EXPECT_EQ(holderFiles(counter), 0);
    ASSERT_TRUE(counter.AcquireSync());
    ASSERT_TRUE(counter.AcquireSync());
    EXPECT_EQ(counter.SyncUseCount(), 2);
    EXPECT_EQ(holderFiles(counter), 1);
    counter.ReleaseSync();
    EXPECT_EQ(holderFiles(counter), 1);
    counter.ReleaseSync();
    EXPECT_EQ(counter.SyncUseCount(), 0);
    EXPECT_EQ(holderFiles(counter), 0);
    counter.ReleaseSync(); // nothing to give back
    EXPECT_EQ(counter.SyncUseCount(), 0);
}

TEST(UseCounter, AnotherObjectOfThisProcessCountsAsShared)
{
    const QString name = uniqueName(QStringLiteral("Sync semaphore for TIBHost srv:3050"));
    UseCounter a(name);
    UseCounter b(name);
    UseCounter other(name + QStringLiteral("x"));
    ASSERT_TRUE(a.AcquireSync());
    EXPECT_FALSE(a.IsSyncShared()); // only its own count
    EXPECT_TRUE(b.IsSyncShared());
    EXPECT_FALSE(other.IsSyncShared());
    ASSERT_TRUE(b.AcquireSync());
    EXPECT_TRUE(a.IsSyncShared());
    b.ReleaseSync();
    EXPECT_FALSE(a.IsSyncShared());
    {
        UseCounter c(name);
        ASSERT_TRUE(c.AcquireSync());
        EXPECT_TRUE(a.IsSyncShared());
    } // destruction gives the counts back
    EXPECT_FALSE(a.IsSyncShared());
}

TEST(UseCounter, StaleHolderFilesAreRemoved)
{
    UseCounter counter(uniqueName(QStringLiteral("Sync semaphore for stale")));
    for (const char* stale : {"99999.1", "99999.2.new"}) {
        QFile file(counter.Folder() + QLatin1Char('/') + QLatin1String(stale));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_FALSE(counter.IsSyncShared());
    EXPECT_EQ(holderFiles(counter), 0);
}

TEST(UseCounter, HolderFolderFollowsRuntimeFolder)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    UseCounter counter(QStringLiteral("Sync semaphore for TIBDatabase a\\b"));
    EXPECT_TRUE(counter.Folder().startsWith(runtime.path() + QStringLiteral("/tolv/sync/")));
    ASSERT_TRUE(counter.AcquireSync());
    EXPECT_EQ(holderFiles(counter), 1);
    qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace
