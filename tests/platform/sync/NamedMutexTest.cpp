// Named mutexes inside one process: recursion, threads, timed waits, lock files.
#include "platform/NamedMutex.h"
#include "platform/RuntimeDir.h"
#include "tests/platform/HelperProcess.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

using namespace harlock;
using harlock::test::uniqueName;

// Checks who owns a named mutex inside one process and what becomes of the lock file behind it. A
// typical test takes the lock on one thread and probes it from another through this helper,
// because a further try on the owning thread would succeed by recursion. Other tests let the
// owning thread end, race several threads over one name, or look at the file and its folder on
// disk. The tests that need known paths point XDG_RUNTIME_DIR at a temporary folder before they
// build a mutex or ask for the folder.
bool lockFromOtherThread(const QString& name, int timeoutMs)
{
    bool result = false;
    // The thread is joined within this statement, so the captured references stay valid and result
    // needs no atomic.
    std::thread([&] {
        NamedMutex other(name);
        result = other.Lock(timeoutMs);
        // Ownership belongs to the thread, so the probe must unlock here, before its thread ends.
        // A successful probe thus leaves the mutex free.
        if (result)
            other.Unlock();
    }).join();
    return result;
}

TEST(NamedMutex, OwnershipIsRecursivePerThread)
{
    const QString name = uniqueName(QStringLiteral("recursive"));
    NamedMutex mutex(name);
    EXPECT_FALSE(mutex.IsOwned());
    EXPECT_FALSE(mutex.Unlock()); // not owned
    ASSERT_TRUE(mutex.Lock());
    // The owner gets in again even with no time to wait; the mutex is now held twice.
    ASSERT_TRUE(mutex.Lock(0));
    {
        // The hold goes from two levels to three and back to two through a different object, so
        // recursion goes by thread and name.
        NamedMutex second(name); // another object of the same name, same thread
        EXPECT_TRUE(second.TryLock());
        EXPECT_TRUE(second.Unlock());
    }
    EXPECT_TRUE(mutex.Unlock());
    // One of two levels is given back, so the mutex is still owned and the other thread must be
    // refused.
    EXPECT_TRUE(mutex.IsOwned());
    EXPECT_FALSE(lockFromOtherThread(name, 50));
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_FALSE(mutex.IsOwned());
    EXPECT_TRUE(lockFromOtherThread(name, 50));
}

TEST(NamedMutex, TimedWaitGivesUpAndUnlimitedWaitGetsIt)
{
    const QString name = uniqueName(QStringLiteral("timed"));
    NamedMutex mutex(name);
    ASSERT_TRUE(mutex.Lock());
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(lockFromOtherThread(name, 200));
    // The wait asked for is 200 ms; the 10 ms of slack allow for coarse timers.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));

    // Atomic because the test thread reads it while the waiter may still be writing.
    std::atomic<bool> got{false};
    std::thread waiter([&] {
        NamedMutex other(name);
        got = other.Lock(-1);
        other.Unlock();
    });
    // Gives the waiter time to reach its lock. If it is slower than this, the check below holds
    // all the same, so a busy machine causes no false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(got);
    mutex.Unlock();
    waiter.join();
    EXPECT_TRUE(got);
}

TEST(NamedMutex, ThreadsExcludeEachOther)
{
    const QString name = uniqueName(QStringLiteral("threads"));
    int counter = 0; // unprotected but for the mutex
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            // Each thread has an object of its own, so the exclusion has to come from the shared
            // name.
            NamedMutex mutex(name);
            for (int i = 0; i < 500; ++i) {
                NamedMutexLocker lock(mutex);
                // Reading, yielding and then writing widens the gap for a lost update: two threads
                // that both read 7 would both write 8, and the sum would fall short of 4 * 500 =
                // 2000.
                const int value = counter;
                std::this_thread::yield();
                counter = value + 1;
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(counter, 2000);
}

TEST(NamedMutex, DestroyedObjectReleasesItsLocks)
{
    const QString name = uniqueName(QStringLiteral("destroyed"));
    {
        NamedMutex mutex(name);
        // Two levels are taken and none is given back. The destructor must release both, or the
        // probe after the block times out.
        ASSERT_TRUE(mutex.Lock());
        ASSERT_TRUE(mutex.Lock());
    }
    EXPECT_TRUE(lockFromOtherThread(name, 50));
}

TEST(NamedMutex, MutexOfEndedThreadIsTaken)
{
    const QString name = uniqueName(QStringLiteral("abandoned"));
    // Never unlocked nor freed; kept in a static so that leak checks see it held.
    static NamedMutex* leaked = nullptr;
    leaked = new NamedMutex(name);
    // The thread ends as owner while the object lives on, so no destructor can release the lock
    // here.
    std::thread([&] { ASSERT_TRUE(leaked->Lock()); }).join();
    NamedMutex mutex(name);
    EXPECT_TRUE(mutex.Lock(1000));
    // A single unlock frees the mutex for others, so the new owner starts at one level and does
    // not add to that of the ended thread.
    EXPECT_TRUE(mutex.Unlock());
    EXPECT_TRUE(lockFromOtherThread(name, 50));
}

TEST(NamedMutex, LockFilesLiveInPrivateRuntimeFolder)
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    NamedMutex slash(QStringLiteral("SQL/Editor\\Queries:Writing"));
    // This name already contains the escaped form of the slash. Unless the percent sign is escaped
    // as well, both names would lead to one file and two unrelated mutexes would block each other.
    NamedMutex escaped(QStringLiteral("SQL%2FEditor\\Queries:Writing"));
    const QFileInfo file(slash.LockFileName());
    EXPECT_EQ(file.absolutePath(), runtime.path() + QStringLiteral("/tolv"));
    EXPECT_EQ(file.fileName(), QStringLiteral("SQL%2FEditor%5CQueries%3AWriting.lock"));
    EXPECT_NE(slash.LockFileName(), escaped.LockFileName());
    struct stat st {};
    // The folder has to exist before the first lock, while the lock file does not.
    ASSERT_EQ(::stat(QFile::encodeName(file.absolutePath()).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_FALSE(file.exists()) << "no file before the first lock";
    ASSERT_TRUE(slash.Lock());
    ASSERT_EQ(::stat(QFile::encodeName(file.absoluteFilePath()).constData(), &st), 0);
    // Looks at the group and other bits alone; the owner's bits are left open.
    EXPECT_EQ(st.st_mode & 0077, 0u);
    // With a second level held, the first unlock goes from two to one and must keep the file.
    ASSERT_TRUE(slash.Lock());
    ASSERT_TRUE(slash.Unlock());
    EXPECT_TRUE(QFileInfo::exists(file.absoluteFilePath())) << "still held once";
    ASSERT_TRUE(slash.Unlock());
    EXPECT_FALSE(QFileInfo::exists(file.absoluteFilePath())) << "the last unlock removes the file";

    // Long names are shortened but stay distinct.
    const QString a = SafeObjectFileName(QString(300, QLatin1Char('a')));
    // Both names have 300 characters and differ in the last one, so plain cutting at 160 would
    // make them equal.
    const QString b = SafeObjectFileName(QString(299, QLatin1Char('a')) + QLatin1Char('b'));
    EXPECT_LE(a.size(), 160);
    EXPECT_NE(a, b);
    EXPECT_EQ(SafeObjectFileName(QStringLiteral(".hidden")), QStringLiteral("%2Ehidden"));
    qunsetenv("XDG_RUNTIME_DIR");
}

TEST(NamedMutex, WaitersOnARemovedFileStillExcludeEachOther)
{
    // Each release removes the file while threads wait on it; those that took a
    // removed file must move to the new one instead of owning it together.
    const QString name = uniqueName(QStringLiteral("removed"));
    std::atomic<int> inside{0};
    std::atomic<bool> overlap{false};
    std::vector<std::thread> threads;
    for (int t = 0; t < 6; ++t)
        threads.emplace_back([&] {
            NamedMutex mutex(name);
            for (int i = 0; i < 40; ++i) {
                ASSERT_TRUE(mutex.Lock());
                // fetch_add returns the count before the addition, so a thread that enters alone
                // sees 0 and a second one inside sees 1.
                if (inside.fetch_add(1) != 0)
                    overlap = true;
                std::this_thread::yield();
                inside.fetch_sub(1);
                ASSERT_TRUE(mutex.Unlock());
            }
        });
    for (auto& thread : threads)
        thread.join();
    EXPECT_FALSE(overlap);
    // The temporary mutex is there for its path; building it creates no file, so what is checked
    // is what the last release left.
    EXPECT_FALSE(QFileInfo::exists(NamedMutex(name).LockFileName()));
}

TEST(NamedMutex, RemoveIfFreeSparesAHeldFile)
{
    const QString name = uniqueName(QStringLiteral("free"));
    NamedMutex mutex(name);
    const QString file = mutex.LockFileName();
    EXPECT_TRUE(NamedMutex::RemoveIfFree(file)) << "no file: nothing left";
    std::thread([&] { ASSERT_TRUE(mutex.Lock()); }).join(); // abandoned by its thread
    // The owning thread is gone, but the lock is still held through the living mutex object, so
    // the file must stay.
    EXPECT_FALSE(NamedMutex::RemoveIfFree(file));
    EXPECT_TRUE(QFileInfo::exists(file));
    {
        // A file that nobody holds, as a killed process leaves it.
        NamedMutex other(name + QStringLiteral(" left"));
        QFile left(other.LockFileName());
        ASSERT_TRUE(left.open(QIODevice::WriteOnly));
        left.close();
        EXPECT_TRUE(NamedMutex::RemoveIfFree(left.fileName()));
        EXPECT_FALSE(left.exists());
    }
    // The takeover counts as one level, so the one unlock below is the last and removes the file.
    ASSERT_TRUE(mutex.Lock(1000)); // taken over from the ended thread
    ASSERT_TRUE(mutex.Unlock());
    EXPECT_FALSE(QFileInfo::exists(file));
}

TEST(NamedMutex, RuntimeFolderOfAnotherModeIsClosed)
{
    QTemporaryDir runtime;
    const QString folder = runtime.path() + QStringLiteral("/tolv");
    // The umask cuts the mode given to mkdir, for example 0777 to 0755 under 022. The chmod that
    // follows makes the folder really open to everyone.
    ASSERT_EQ(::mkdir(QFile::encodeName(folder).constData(), 0777), 0);
    ::chmod(QFile::encodeName(folder).constData(), 0777);
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    // Asking for the folder is also what narrows its mode, so this call must come before the stat.
    EXPECT_EQ(TolvRuntimeDir(), folder);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    qunsetenv("XDG_RUNTIME_DIR");
}

} // namespace
