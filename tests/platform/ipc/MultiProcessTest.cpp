// The registry store, named mutexes and use counters shared with a second process.
#include "platform/NamedMutex.h"
#include "platform/Registry.h"
#include "platform/UseCounter.h"
#include "tests/platform/HelperProcess.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using namespace harlock;
using namespace harlock::test;

// The helper deletes \Coll and writes Item0 to Item9 anew inside an update that it never commits,
// then says it is ready. Killed at that point, it must leave neither the deletion nor a part of
// the new items behind.
TEST(MultiProcess, WriterKilledInsideUpdateLeavesOldContent)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("registry.sqlite"));
    {
        TRegistry reg(file);
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Coll\\Item%1").arg(i), true));
            reg.WriteString(QStringLiteral("Name"), "old");
        }
    }
    auto helper = startReadyHelper({QStringLiteral("reg-update-hold"), file});
    ASSERT_TRUE(helper);
    killHelper(*helper);

    TRegistry reg(file);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Coll"), false));
    // Three names mean the old content. Ten would mean that the unfinished update had been kept.
    EXPECT_EQ(reg.GetKeyNames(), QStringList({"Item0", "Item1", "Item2"}));
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("Item2"), false));
    EXPECT_EQ(reg.ReadString(QStringLiteral("Name")), QByteArray("old"));
    // The store is writable again at once.
    reg.WriteString(QStringLiteral("Name"), "after");
    EXPECT_EQ(reg.ReadString(QStringLiteral("Name")), QByteArray("after"));
}

// Three writers at once: two helpers and this process. Each value is a commit of its own, so the
// writers compete for the store thousands of times.
TEST(MultiProcess, ConcurrentWritersLoseNoValue)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("registry.sqlite"));
    const int n = 1500;
    auto a =
        startHelper({QStringLiteral("reg-write"), file, QStringLiteral("A"), QString::number(n)});
    auto b =
        startHelper({QStringLiteral("reg-write"), file, QStringLiteral("B"), QString::number(n)});
    ASSERT_TRUE(a && b);
    {
        TRegistry reg(file);
        ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Shared"), true));
        for (int i = 0; i < n; ++i)
            reg.WriteInteger(QStringLiteral("C%1").arg(i), i);
    }
    // Exit code 0 means that the helper wrote its values without an exception; it returns 1 when
    // one is thrown.
    EXPECT_EQ(finishHelper(*a), 0);
    EXPECT_EQ(finishHelper(*b), 0);

    TRegistry reg(file);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Shared"), false));
    // The tags keep the names apart, so three times 1500 gives 4500 values, and one lost write
    // makes the count smaller.
    EXPECT_EQ(reg.GetValueNames().size(), 3 * n);
    for (const char* tag : {"A", "B", "C"})
        for (int i = 0; i < n; i += 97)
            EXPECT_EQ(reg.ReadInteger(QString::fromLatin1(tag) + QString::number(i)), i);
}

// Each helper reads Counter and writes it back plus one. Without the mutex both could read 10 and
// both write 11, and the sum would end below 2000.
TEST(MultiProcess, NamedMutexSerializesReadModifyWrite)
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("registry.sqlite"));
    const QString name = uniqueName(QStringLiteral("TOLV_REGISTRY_LOCK_Software_Tolv"));
    const int n = 1000;
    auto a = startHelper({QStringLiteral("mutex-inc"), name, file, QString::number(n)});
    auto b = startHelper({QStringLiteral("mutex-inc"), name, file, QString::number(n)});
    ASSERT_TRUE(a && b);
    EXPECT_EQ(finishHelper(*a), 0);
    EXPECT_EQ(finishHelper(*b), 0);
    TRegistry reg(file);
    ASSERT_TRUE(reg.OpenKey(QStringLiteral("\\Shared"), false));
    EXPECT_EQ(reg.ReadInteger(QStringLiteral("Counter")), 2 * n);
}

TEST(MultiProcess, NamedMutexOfKilledProcessIsTaken)
{
    const QString name = uniqueName(QStringLiteral("TOLV_REGISTRY_LOCK_Software_Tolv_Fenwold4"));
    auto helper = startReadyHelper({QStringLiteral("mutex-hold"), name});
    ASSERT_TRUE(helper);
    NamedMutex mutex(name);
    // With a limit given, Lock gives up on a mutex held elsewhere instead of waiting on.
    EXPECT_FALSE(mutex.Lock(200));
    EXPECT_FALSE(mutex.TryLock());
    killHelper(*helper);
    // The holder ended without unlocking. The lock must still be granted, and as a full one that
    // Unlock accepts.
    EXPECT_TRUE(mutex.Lock(200));
    EXPECT_TRUE(mutex.Unlock());
}

// Shared means that somebody else holds a count. The helper's count alone makes it true, and this
// process's own count alone leaves it false.
TEST(MultiProcess, UseCountOfKilledProcessIsReturned)
{
    const QString name =
        uniqueName(QStringLiteral("Sync semaphore for TIBDatabase localhost:3050"));
    UseCounter counter(name);
    EXPECT_FALSE(counter.IsSyncShared());
    auto helper = startReadyHelper({QStringLiteral("sync-hold"), name});
    ASSERT_TRUE(helper);
    EXPECT_TRUE(counter.IsSyncShared());
    ASSERT_TRUE(counter.AcquireSync());
    EXPECT_TRUE(counter.IsSyncShared());
    killHelper(*helper);
    EXPECT_FALSE(counter.IsSyncShared());
    counter.ReleaseSync();
    EXPECT_FALSE(counter.IsSyncShared());
    // The dead holder's file was removed.
    EXPECT_TRUE(QDir(counter.Folder()).isEmpty(QDir::Files | QDir::Hidden));
}

} // namespace
