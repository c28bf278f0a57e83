#include "platform/Locked.h"

#include <QList>
#include <QMutex>
#include <QString>

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace harlock;

// A value starts empty, is replaced whole, and work on it from several threads at once
// loses no change.
TEST(Locked, SetGetAndWorkFromManyThreads)
{
    TLocked<QString> text;
    EXPECT_TRUE(text.Get().isEmpty());
    text.Set(QStringLiteral("a"));
    EXPECT_EQ(text.Get(), QStringLiteral("a"));
    EXPECT_EQ(text.With([](QString& value) { return value.size(); }), 1);

    TLocked<long> count;
    constexpr int kThreads = 4;
    constexpr int kSteps = 20000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&count] {
            for (int i = 0; i < kSteps; ++i)
                count.With([](long& value) { ++value; });
        });
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(count.Get(), long(kThreads) * kSteps);
}

// An item already in the list is not appended again.
TEST(Locked, AppendOnceKeepsOneOfEachItem)
{
    QMutex lock;
    QList<int*> list;
    int a = 0, b = 0;
    for (int* item : {&a, &b, &a})
        AppendOnceLocked(lock, list, item);
    EXPECT_EQ(list, (QList<int*>{&a, &b}));
    EXPECT_TRUE(lock.tryLock());
    lock.unlock();
}
