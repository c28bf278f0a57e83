/*
 * Checks a string list with a hashed index and the cache that remembers, for each database,
 * whether a name is a link target. AddName stores an answer in the owner's item, and Lookup
 * returns it if the item is still trusted. On the main thread age does not matter; on a background
 * thread the item's ticks and the database's change stamp decide. The tests therefore replace the
 * tick source with a settable clock and run such lookups on a second thread.
 */
#include "metamodel/core/EditorLinkCache.h"

#include "metamodel/core/RefreshableCollection.h"
#include "tests/metamodel/core/MetaTestTypes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace harlock;
using namespace harlock::test;

namespace {

// A settable clock for the model's ticks, restored on exit.
struct FakeClock {
    // Atomic because lookups on another thread read it through the tick source.
    std::atomic<uint32_t> Now{100000};
    FakeClock()
    {
        // The source holds a pointer to this clock, so the destructor has to remove it. Tests
        // declare the clock first, which makes it outlive the repository and the cache.
        SetMetaTickSource([this] { return Now.load(); });
    }
    ~FakeClock() { SetMetaTickSource({}); }
};

// Runs `work` on a thread other than the main one.
template <typename F> void OffMainThread(F work)
{
    std::thread thread(work);
    // Joining at once keeps the captured locals alive and makes the results visible to the caller.
    thread.join();
}

TTestDatabase* AddDatabase(TTestRepository& r, const QByteArray& alias)
{
    auto* database = static_cast<TTestDatabase*>(r.AddDatabase());
    database->SetAlias(alias);
    database->ClearModifications(false);
    // A stamp of 0 means no change so far, so a stamp that a test sets later is what the cache
    // compares.
    database->SetLastChangeStamp(0);
    return database;
}

} // namespace

TEST(HashStringList, IndexFollowsEdits)
{
    THashStringList list;
    list.SetCaseSensitive(true);
    list.Add("b");
    list.Add("a");
    list.Add("b");
    EXPECT_EQ(list.IndexOf("b"), 2); // the last of duplicates
    EXPECT_EQ(list.IndexOf("B"), -1);
    EXPECT_TRUE(list.IndexValid());

    // The list becomes c b a b. The insertion shifts all positions, so the index is dropped and
    // rebuilt by the next IndexOf, which finds "a" at 2.
    list.InsertItem(0, "c");
    EXPECT_FALSE(list.IndexValid());
    EXPECT_EQ(list.IndexOf("a"), 2);
    EXPECT_TRUE(list.IndexValid());

    list.Exchange(0, 2); // a b c b
    EXPECT_EQ(list.IndexOf("a"), 0);
    EXPECT_EQ(list.IndexOf("c"), 2);
    list.Delete(0); // b c b
    EXPECT_EQ(list.IndexOf("a"), -1);
    EXPECT_EQ(list.IndexOf("c"), 1);

    // Swapping x and y reverses the order and gives c b b, so the last "b" is at 2.
    list.CustomSort([](const THashStringList& l, int x, int y) {
        return QString::compare(l.Strings(y), l.Strings(x)); // descending
    });
    EXPECT_EQ(list.Strings(0), "c");
    EXPECT_EQ(list.IndexOf("c"), 0);
    EXPECT_EQ(list.IndexOf("b"), 2);

    // Switching case sensitivity rebuilds the keys.
    list.SetCaseSensitive(false);
    EXPECT_EQ(list.IndexOf("C"), 0);
    int position = -1;
    EXPECT_TRUE(list.Find("B", position));
    EXPECT_EQ(position, 2);

    list.Clear();
    // An empty list needs no rebuild, so its index counts as valid straight away.
    EXPECT_TRUE(list.IndexValid());
    EXPECT_EQ(list.IndexOf("c"), -1);
    list.Add("x");
    EXPECT_EQ(list.IndexOf("X"), 0);
}

TEST(HashStringList, SortedListFindsByBinarySearch)
{
    THashStringList list;
    // Set before the additions, so that each Add puts its text in order: alpha, bravo, charlie,
    // delta.
    list.SetSorted(true);
    for (const char* text : {"delta", "alpha", "charlie", "bravo"})
        list.Add(text);
    EXPECT_EQ(list.Strings(0), "alpha");
    EXPECT_EQ(list.Strings(3), "delta");
    int position = -1;
    EXPECT_TRUE(list.Find("CHARLIE", position));
    EXPECT_EQ(position, 2);
    EXPECT_FALSE(list.Find("beta", position));
    EXPECT_EQ(position, 1); // where it would go
    EXPECT_EQ(list.IndexOf("bravo"), 1);
}

TEST(EditorLinkCache, RemembersPositiveAndNegativeAnswers)
{
    TTestRepository r;
    TTestDatabase* database = AddDatabase(r, "db");
    TEditorLinkCache cache;
    bool isTarget = true;
    EXPECT_FALSE(cache.Lookup(database, "CUSTOMER", isTarget)); // empty: not trusted
    cache.AddName(database, "CUSTOMER", true);
    cache.AddName(database, "NOTHING", false);
    // Preset to the opposite of the expected answer, so that true can only come from the lookup.
    isTarget = false;
    EXPECT_TRUE(cache.Lookup(database, "CUSTOMER", isTarget));
    EXPECT_TRUE(isTarget);
    EXPECT_TRUE(cache.Lookup(database, "NOTHING", isTarget));
    EXPECT_FALSE(isTarget);
    EXPECT_FALSE(cache.Lookup(database, "customer", isTarget)); // case-sensitive
    // Counts owners and not names: both names share the database's one item.
    EXPECT_EQ(cache.Count(), 1);
}

TEST(EditorLinkCache, BackgroundTrustFollowsTicksAndDatabaseChanges)
{
    FakeClock clock;
    TTestRepository r;
    TTestDatabase* database = AddDatabase(r, "db");
    TEditorLinkCache cache;
    cache.AddName(database, "T", true); // created and confirmed at 100000
    // Held so that the item's tick and names can be examined after each lookup.
    TEditorLinkCacheItemRef item = cache.GetItem(database);

    struct Step {
        uint32_t Now;
        uint32_t ChangeStamp; // 0: no change of the database
        bool Trusted;
        uint32_t ConfirmedAfter;
    } steps[] = {
        {100500, 0, true, 100500}, // confirmed 500 ms ago
        {102000, 0, true, 102000}, // 1500 ms later, database unchanged
        {102500, 0, true, 102500},
        {104000, 103000, false, 0}, // the collections changed after creation
    };
    // The steps build on each other, since each trusted lookup moves the confirmation to the
    // current tick. At 102000 the last one is 1500 ms old, but the database is unchanged. At
    // 104000 it is again 1500 ms old, and the stamp 103000 lies after the creation at 100000, so
    // trust ends.
    for (const Step& step : steps) {
        SCOPED_TRACE(step.Now);
        clock.Now = step.Now;
        if (step.ChangeStamp)
            database->SetLastChangeStamp(step.ChangeStamp);
        bool found = false;
        bool isTarget = false;
        OffMainThread([&] { found = cache.Lookup(database, "T", isTarget); });
        EXPECT_EQ(found, step.Trusted);
        if (step.Trusted) {
            EXPECT_TRUE(isTarget);
            EXPECT_EQ(item->ConfirmedTick(), step.ConfirmedAfter);
        } else {
            EXPECT_EQ(item->NameCount(), 0); // untrusted names are cleared
        }
    }
}

TEST(EditorLinkCache, RecentChangeWithinASecondIsStillTrusted)
{
    FakeClock clock;
    TTestRepository r;
    TTestDatabase* database = AddDatabase(r, "db");
    TEditorLinkCache cache;
    cache.AddName(database, "T", true);
    // The change comes after the creation at 100000, but at 100400 the confirmation is just 400 ms
    // old, so the stamp does not matter yet. That lookup confirms again at 100400; at 101500 the
    // age is 1100 ms and the change counts.
    database->SetLastChangeStamp(100200);
    clock.Now = 100400;
    bool found = false;
    bool isTarget = false;
    OffMainThread([&] { found = cache.Lookup(database, "T", isTarget); });
    EXPECT_TRUE(found); // confirmed less than 1000 ms ago
    clock.Now = 101500;
    OffMainThread([&] { found = cache.Lookup(database, "T", isTarget); });
    EXPECT_FALSE(found);
}

TEST(EditorLinkCache, MainThreadTrustsAnyAgeAndUnownedItemsExpire)
{
    FakeClock clock;
    TTestRepository r;
    TTestDatabase* database = AddDatabase(r, "db");
    TEditorLinkCache cache;
    cache.AddName(database, "T", true);
    // With this stamp and an age of 4900000 ms a background lookup would refuse the item; the main
    // thread still accepts it.
    database->SetLastChangeStamp(200000);
    clock.Now = 5000000;
    cache.AddName(nullptr, "U", false);
    bool isTarget = false;
    EXPECT_TRUE(cache.Lookup(database, "T", isTarget));
    EXPECT_TRUE(isTarget);

    // Without an owner: trusted up to 10 s after the last confirmation.
    bool found = false;
    clock.Now = 5009000;
    // 9000 ms after "U" was added it is trusted, and the lookup confirms it at 5009000. At 5019500
    // the age is 10500 ms, past the limit of 10000.
    OffMainThread([&] { found = cache.Lookup(nullptr, "U", isTarget); });
    EXPECT_TRUE(found);
    clock.Now = 5019500;
    OffMainThread([&] { found = cache.Lookup(nullptr, "U", isTarget); });
    EXPECT_FALSE(found);

    // A clock that went back trusts nothing from a background thread.
    cache.AddName(nullptr, "U", true);
    clock.Now = 4000000;
    OffMainThread([&] { found = cache.Lookup(nullptr, "U", isTarget); });
    EXPECT_FALSE(found);
}

TEST(EditorLinkCache, FifthAndLaterItemsMoveToTheFront)
{
    TTestRepository r;
    QList<TMetaDatabase*> databases;
    for (int i = 0; i < 6; ++i)
        databases.append(AddDatabase(r, "db" + QByteArray::number(i)));
    TEditorLinkCache cache;
    // The first request for an owner appends its item, so the order starts as 0 1 2 3 4 5.
    for (TMetaDatabase* database : databases)
        cache.GetItem(database);
    cache.GetItem(databases[3]); // fourth place: stays
    EXPECT_EQ(cache.OwnerAt(3), databases[3]);
    // The order becomes 4 0 1 2 3 5, and the request for the last database below makes it 5 4 0 1
    // 2 3.
    cache.GetItem(databases[4]); // fifth: to the front
    EXPECT_EQ(cache.OwnerAt(0), databases[4]);
    EXPECT_EQ(cache.OwnerAt(1), databases[0]);
    EXPECT_EQ(cache.OwnerAt(4), databases[3]);
    cache.GetItem(databases[5]);
    EXPECT_EQ(cache.OwnerAt(0), databases[5]);
    EXPECT_EQ(cache.Count(), 6);
}

TEST(EditorLinkCache, RemovedItemLivesOnForItsHolder)
{
    TTestRepository r;
    TTestDatabase* database = AddDatabase(r, "db");
    TEditorLinkCache cache;
    cache.AddName(database, "T", true);
    TEditorLinkCacheItemRef held = cache.GetItem(database);
    cache.RemoveItem(database);
    EXPECT_EQ(cache.Count(), 0);
    // The holder keeps a working item; the cache starts a fresh one.
    bool isTarget = false;
    EXPECT_TRUE(held->Lookup("T", isTarget));
    held->AddName("V", false);
    EXPECT_EQ(held->NameCount(), 2);
    // GetItem creates a new, empty item here, which is why the lookup below finds nothing.
    EXPECT_NE(cache.GetItem(database), held);
    EXPECT_FALSE(cache.Lookup(database, "T", isTarget));
}

TEST(EditorLinkCache, ConcurrentLookupsAndRemovals)
{
    TTestRepository r;
    TTestDatabase* database = AddDatabase(r, "db");
    TEditorLinkCache cache;
    std::atomic<bool> stop{false};
    std::thread reader([&] {
        bool isTarget = false;
        while (!stop) {
            // Holding the reference keeps the item alive through both calls, even if the main
            // thread removes it from the cache in between.
            TEditorLinkCacheItemRef item = cache.GetItem(database);
            item->AddName("N", true);
            item->Lookup("N", isTarget);
        }
    });
    for (int i = 0; i < 2000; ++i)
        cache.RemoveItem(database);
    // Has to be set before the join, or the reader's loop would not end.
    stop = true;
    reader.join();
    // The reader may have created the item again after the last removal, so both 0 and 1 are
    // valid.
    EXPECT_LE(cache.Count(), 1);
}
