/*
 * Runs a locking collection from several threads and checks an insertion-ordered hash on a single
 * one. Steps that belong together, such as Count followed by GetItem, sit between BeginUpdate and
 * EndUpdate, which keep other threads out, while a lone Add is called without them. Totals and
 * indexes are compared after the threads have been joined.
 */
#include "metamodel/core/IndexedHash.h"
#include "metamodel/core/ThreadSafeCollection.h"

#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

using namespace harlock;

TEST(ThreadSafeCollection, ConcurrentAddsAndReadsLoseNothing)
{
    TThreadSafeCollection c(ItemClassOf<TThreadSafeCollectionItem>());
    const int threads = 4;
    const int perThread = 2000;
    std::vector<std::thread> workers;
    for (int t = 0; t < threads; ++t) {
        workers.emplace_back([&c, t] {
            for (int i = 0; i < perThread; ++i) {
                // Every third pass adds and reads back under one update; without it another thread
                // could change the collection between Count and GetItem. Add takes the lock again
                // inside, which needs it to be re-entrant.
                if (i % 3 == 0) {
                    c.BeginUpdate();
                    c.Add();
                    c.GetItem(c.Count() - 1);
                    c.EndUpdate();
                } else {
                    c.Add();
                }
                // One thread moves the last item to the front 200 times, so items are renumbered
                // while others are being added.
                if (t == 0 && i % 10 == 0) {
                    c.BeginUpdate();
                    if (c.Count() > 1)
                        c.GetItem(c.Count() - 1)->SetIndex(0);
                    c.EndUpdate();
                }
            }
        });
    }
    // A reader walks the items meanwhile, under an update.
    std::atomic<bool> done{false};
    std::thread reader([&] {
        while (!done) {
            c.BeginUpdate();
            for (int i = 0; i < c.Count(); ++i)
                ASSERT_EQ(c.GetItem(i)->Collection(), &c);
            c.EndUpdate();
        }
    });
    for (auto& w : workers)
        w.join();
    // Set after the workers have ended, so the reader keeps running alongside the adds.
    done = true;
    reader.join();
    // 4 * 2000 = 8000 items, and despite the moves each index must equal the item's position.
    EXPECT_EQ(c.Count(), threads * perThread);
    for (int i = 0; i < c.Count(); ++i)
        EXPECT_EQ(c.GetItem(i)->Index(), i);
}

TEST(ThreadSafeCollection, AnUpdateHoldsOffOtherThreads)
{
    TThreadSafeCollection c(ItemClassOf<TThreadSafeCollectionItem>());
    c.BeginUpdate();
    c.BeginUpdate(); // nested: the lock is re-entrant
    std::atomic<bool> added{false};
    std::thread other([&] {
        c.Add();
        added = true;
    });
    // Gives the other thread time to reach Add. A slow start also leaves added false, so the delay
    // cannot cause a false failure.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(added.load());
    c.Add(); // the holder itself is not blocked
    // Ends just the inner update; the outer one still holds the lock.
    c.EndUpdate();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(added.load());
    c.EndUpdate();
    other.join();
    EXPECT_TRUE(added.load());
    EXPECT_EQ(c.Count(), 2);
}

TEST(ThreadSafeCollection, ItemsKeepTheirLockAndLeaveOnDelete)
{
    TThreadSafeCollectionItem* loose = nullptr;
    {
        TThreadSafeCollection c(ItemClassOf<TThreadSafeCollectionItem>());
        auto* a = static_cast<TThreadSafeCollectionItem*>(c.Add());
        c.Add();
        loose = static_cast<TThreadSafeCollectionItem*>(c.Add());
        // The order becomes second, loose, a, so Delete(0) removes the second item and not a.
        a->SetIndex(2);
        EXPECT_EQ(a->Index(), 2);
        c.Delete(0);
        EXPECT_EQ(c.Count(), 2);
        // Taking the item out hands it to the test, which deletes it below; the collection ends
        // with just a inside.
        loose->SetCollection(nullptr);
        EXPECT_EQ(c.Count(), 1);
    }
    // The collection is gone; the item still locks safely.
    loose->Lock();
    loose->Unlock();
    delete loose;
    // An item that was in no collection must have a working lock as well.
    TThreadSafeCollectionItem free;
    free.Lock();
    free.Unlock();
}

TEST(IndexedHash, OrderLookupAndClear)
{
    // Ten keys in four buckets must collide, so a lookup has to compare keys and not just buckets.
    TIndexedHash h(4);
    int values[10];
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(h.Add(QStringLiteral("K%1").arg(i), &values[i]), i);
    EXPECT_EQ(h.Count(), 10);
    EXPECT_EQ(h.Capacity(), 12); // grown in steps of the bucket count
    for (int i = 0; i < 10; ++i) {
        ASSERT_NE(h.GetEntry(i), nullptr);
        EXPECT_EQ(h.GetEntry(i)->Key, QStringLiteral("K%1").arg(i));
        EXPECT_EQ(h.GetData(i), &values[i]);
        EXPECT_EQ(h.GetValue(QStringLiteral("K%1").arg(i)), &values[i]);
    }
    EXPECT_EQ(h.GetEntry(-1), nullptr);
    EXPECT_EQ(h.GetEntry(10), nullptr);
    // Keys are case-sensitive: K1 is present, k1 is not.
    EXPECT_EQ(h.Find("k1"), nullptr);

    h.Clear();
    EXPECT_EQ(h.Count(), 0);
    EXPECT_EQ(h.GetEntry(0), nullptr);
    EXPECT_EQ(h.Find("K1"), nullptr);
    // Clearing keeps the reserved room, while positions start again at 0.
    EXPECT_EQ(h.Capacity(), 12);
    EXPECT_EQ(h.Add("again", nullptr), 0);

    QObject named;
    named.setObjectName("OBJ");
    // The object's name becomes its key, and the object itself the value.
    EXPECT_EQ(h.AddObject(&named), 1);
    EXPECT_EQ(h.GetValue("OBJ"), &named);
}
