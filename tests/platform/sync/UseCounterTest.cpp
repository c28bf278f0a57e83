// Use counters inside one process: counts, other objects, stale holder files.
#include "platform/UseCounter.h"
#include "tests/platform/HelperProcess.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <stdexcept>

#include <gtest/gtest.h>

namespace {

using namespace harlock;
using harlock::test::uniqueName;

// Checks use counts that are shared by name and backed by holder files in a folder. UseCounter is
// tested through its count, its files and what another object of the same name sees; UseCountSync,
// which opens its counter at need, is driven through a table of steps. This helper counts the
// holder files, hidden ones included, so that a leftover under a dotted name would show too.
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
    // The second count raises the number to 2 but adds no file: one file stands for the object,
    // whatever its count.
    ASSERT_TRUE(counter.AcquireSync());
    EXPECT_EQ(counter.SyncUseCount(), 2);
    EXPECT_EQ(holderFiles(counter), 1);
    counter.ReleaseSync();
    EXPECT_EQ(holderFiles(counter), 1);
    counter.ReleaseSync();
    EXPECT_EQ(counter.SyncUseCount(), 0);
    EXPECT_EQ(holderFiles(counter), 0);
    // A release at zero must leave the count at zero and not take it to -1.
    counter.ReleaseSync(); // nothing to give back
    EXPECT_EQ(counter.SyncUseCount(), 0);
}

TEST(UseCounter, AnotherObjectOfThisProcessCountsAsShared)
{
    const QString name = uniqueName(QStringLiteral("Sync semaphore for TIBHost srv:3050"));
    UseCounter a(name);
    UseCounter b(name);
    // The name differs by one trailing character, so a comparison by prefix would wrongly see it
    // as shared.
    UseCounter other(name + QStringLiteral("x"));
    ASSERT_TRUE(a.AcquireSync());
    EXPECT_FALSE(a.IsSyncShared()); // only its own count
    // This object holds no count itself, yet it sees the one of the first object; the question is
    // about other holders.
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
    // Asking whether the name is shared is what clears the stale files. They neither count as
    // holders nor survive the question.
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

namespace {

// The use count of a registered object, step by step: the counter opens at the first count
// (asking for its name then), KeepOne gives back all but one, and the last release closes it.
TEST(UseCountSync, StepsOfOneObject)
{
    enum Step { acquire, release, keepOne, reset };
    struct Case {
        Step step;
        bool result; // of acquire and release
        int32_t count;
        int nameCalls;
        // The other counter keeps its one count throughout, so what it sees depends on the tested
        // object alone.
        bool seenByOther; // another holder of the name sees this one
    } cases[] = {
        {release, false, 0, 0, false}, {acquire, true, 1, 1, true}, {acquire, true, 2, 1, true},
        {acquire, true, 3, 1, true},   {keepOne, false, 1, 1, true}, {release, false, 0, 1, false},
        {release, false, 0, 1, false}, {acquire, true, 1, 2, true}, {release, false, 0, 2, false},
        {acquire, true, 1, 3, true},   {acquire, true, 2, 3, true}, {release, true, 1, 3, true},
        {reset, false, 0, 3, false},   {acquire, true, 1, 4, true},
    };
    const QString name = uniqueName(QStringLiteral("Sync semaphore for steps"));
    UseCountSync sync;
    int nameCalls = 0;
    // Counts how often the name is asked for. It rises when the count leaves 0 (rows 1, 7, 9 and
    // 13) and stays put while the counter is open.
    const auto nameOf = [&] {
        ++nameCalls;
        return name;
    };
    UseCounter other(name);
    ASSERT_TRUE(other.AcquireSync());
    int row = 0;
    // The rows build on each other, so their order matters. Release answers whether counts remain:
    // row 11 goes from 2 to 1 and gives true, row 5 goes from 1 to 0 and gives false, as does row
    // 6, which has nothing to release.
    for (const Case& c : cases) {
        bool result = false;
        switch (c.step) {
        case acquire: result = sync.Acquire(nameOf); break;
        case release: result = sync.Release(); break;
        case keepOne: sync.KeepOne(); break;
        case reset: sync.Reset(); break;
        }
        EXPECT_EQ(result, c.result) << "row " << row;
        EXPECT_EQ(sync.Count(), c.count) << "row " << row;
        EXPECT_EQ(nameCalls, c.nameCalls) << "row " << row;
        EXPECT_EQ(other.IsSyncShared(), c.seenByOther) << "row " << row;
        // With no count of its own the object answers false, although the other holder is there.
        EXPECT_EQ(sync.IsShared(), c.count > 0) << "row " << row; // the other holder
        ++row;
    }
}

TEST(UseCountSync, ACounterThatCannotOpenTakesNoCounts)
{
    UseCountSync sync;
    // The exception thrown while the name is fetched must not leave Acquire; it becomes a plain
    // false and no count is taken.
    EXPECT_FALSE(sync.Acquire([]() -> QString { throw std::runtime_error("no runtime folder"); }));
    EXPECT_EQ(sync.Count(), 0);
    EXPECT_FALSE(sync.Release());
    EXPECT_FALSE(sync.IsShared());
}

} // namespace
