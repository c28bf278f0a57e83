#include "metamodel/core/RefreshableCollection.h"

#include "tests/metamodel/core/MetaTestTypes.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using namespace harlock::test;

namespace {

// Injects the clock for the life of the object.
class FakeClock {
public:
    explicit FakeClock(uint32_t start) : Now(start)
    {
        SetMetaTickSource([this] { return Now; });
    }
    ~FakeClock() { SetMetaTickSource({}); }
    uint32_t Now;
};

std::unique_ptr<TTestOwner> LoadedOwner()
{
    std::unique_ptr<TTestOwner> owner(CreateMetaObject<TTestOwner>(nullptr));
    owner->ClearModifications(false);
    return owner;
}

} // namespace

TEST(Staleness, Rule)
{
    struct Case {
        uint32_t Stamp, Now, Interval;
        bool Stale;
    } cases[] = {
        {1000, 1900, 900, false},
        {1000, 1901, 900, true},
        {5000, 3000, 900, false},
        {5000, 2999, 900, true},       // counter went back
        {0xFFFFFF00u, 100, 900, true}, // wrapped
        {1000, 0x7FFFFFFFu, NeverStaleInterval, false},
        {5000, 2000, NeverStaleInterval, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Stamp << " " << c.Now << " " << c.Interval);
        EXPECT_EQ(IsStaleStamp(c.Stamp, c.Now, c.Interval), c.Stale);
    }
}

TEST(RefreshableCollection, CheckRefreshQueriesOnlyWhenStale)
{
    FakeClock clock(10000);
    auto owner = LoadedOwner();
    TTestCollection* c = owner->Children;
    c->OnRefresh = [](TTestCollection* self) { self->AddNamedObject("A"); };
    c->CheckRefresh();
    EXPECT_EQ(c->Refreshes, 1);
    EXPECT_TRUE(c->IsRefreshed());
    EXPECT_TRUE(c->GetItem(0)->IsRefreshed());
    EXPECT_FALSE(c->IsModified()); // a load leaves nothing pending
    clock.Now += 900;
    c->CheckRefresh();
    EXPECT_EQ(c->Refreshes, 1);
    clock.Now += 1;
    c->CheckRefresh();
    EXPECT_EQ(c->Refreshes, 2);
    clock.Now -= 2001; // the counter went back
    c->CheckRefresh();
    EXPECT_EQ(c->Refreshes, 3);
}

TEST(RefreshableCollection, NamesOnceAndNotAfterAFullRefresh)
{
    FakeClock clock(10000);
    auto owner = LoadedOwner();
    TTestCollection* c = owner->Children;
    c->CheckRefreshNames();
    c->CheckRefreshNames();
    EXPECT_EQ(c->NameRefreshes, 1);
    EXPECT_TRUE(c->IsNamesRefreshed());
    EXPECT_FALSE(c->IsRefreshed());
    clock.Now += 100000000;
    c->CheckRefreshNames(); // never stale by time
    EXPECT_EQ(c->NameRefreshes, 1);
    c->Refresh();
    c->Clear();
    EXPECT_FALSE(c->IsNamesRefreshed());
    c->Refresh();
    c->CheckRefreshNames();
    EXPECT_EQ(c->NameRefreshes, 1);
}

// The long check goes by the names interval (never stale by time here), the names-now check
// by the refresh interval.
TEST(RefreshableCollection, LongAndNamesNowChecksUseTheOtherInterval)
{
    FakeClock clock(10000);
    auto owner = LoadedOwner();
    TTestCollection* c = owner->Children;
    c->CheckRefreshLong();
    EXPECT_EQ(c->Refreshes, 1);
    clock.Now += 100000000;
    c->CheckRefreshLong();
    EXPECT_EQ(c->Refreshes, 1);
    clock.Now = 10000 - 2001; // the counter went back past the stamp
    c->CheckRefreshLong();
    EXPECT_EQ(c->Refreshes, 2);

    auto other = LoadedOwner();
    TTestCollection* n = other->Children;
    clock.Now = 10000;
    n->CheckRefreshNamesNow();
    EXPECT_EQ(n->NameRefreshes, 1);
    clock.Now += 900;
    n->CheckRefreshNamesNow();
    EXPECT_EQ(n->NameRefreshes, 1);
    clock.Now += 1;
    n->CheckRefreshNamesNow();
    EXPECT_EQ(n->NameRefreshes, 2);
}

TEST(RefreshableCollection, NoRefreshForANewOwnerOrWhileSuspended)
{
    std::unique_ptr<TTestOwner> owner(CreateMetaObject<TTestOwner>(nullptr));
    ASSERT_TRUE(owner->IsNew());
    owner->Children->Refresh();
    owner->Children->RefreshNames();
    EXPECT_EQ(owner->Children->Refreshes, 0);
    EXPECT_EQ(owner->Children->RefreshStamp(), 0u);
    owner->ClearModifications(false);
    owner->Children->SetRefreshSuspended(true);
    owner->Children->Refresh();
    EXPECT_EQ(owner->Children->Refreshes, 0);
    owner->Children->SetRefreshSuspended(false);
    owner->Children->Refresh();
    EXPECT_EQ(owner->Children->Refreshes, 1);
}

TEST(RefreshableCollection, NoReentryAndForceReload)
{
    auto owner = LoadedOwner();
    TTestCollection* c = owner->Children;
    c->OnRefresh = [](TTestCollection* self) {
        self->RefreshNames();
        self->Refresh();
    };
    c->Refresh();
    EXPECT_EQ(c->Refreshes, 1);
    EXPECT_EQ(c->NameRefreshes, 0);
    EXPECT_FALSE(c->IsRefreshing());
    c->SetForceReload(true);
    EXPECT_FALSE(c->IsRefreshed());
    EXPECT_FALSE(c->IsNamesRefreshed());
    c->SetForceReload(false);
    EXPECT_TRUE(c->IsRefreshed());
}

TEST(RefreshableCollection, FailedRefreshKeepsTheStamps)
{
    FakeClock clock(5000);
    auto owner = LoadedOwner();
    TTestCollection* c = owner->Children;
    c->Refresh();
    const uint32_t stamp = c->RefreshStamp();
    clock.Now += 5000;
    c->OnRefresh = [](TTestCollection*) { throw Exception("gone"); };
    EXPECT_THROW(c->Refresh(), Exception);
    EXPECT_EQ(c->RefreshStamp(), stamp);
    EXPECT_FALSE(c->IsRefreshing());
}

TEST(RefreshableCollection, RepositoryEventReportsEachLoad)
{
    TTestRepository repository;
    TMetaDatabase* database = repository.AddDatabase();
    database->ClearModifications(false);
    struct Seen {
        TRefreshableMetaCollection* Sender;
        bool FirstLoad, NamesOnly;
    };
    std::vector<Seen> seen;
    repository.OnCollectionRefresh = [&](TRefreshableMetaCollection* s, bool first, bool names) {
        seen.push_back({s, first, names});
    };
    database->Tables()->RefreshNames();
    database->Tables()->Refresh();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].Sender, database->Tables());
    EXPECT_TRUE(seen[0].FirstLoad);
    EXPECT_TRUE(seen[0].NamesOnly);
    EXPECT_FALSE(seen[1].FirstLoad);
    EXPECT_FALSE(seen[1].NamesOnly);
    // The host list loads nothing but is stamped.
    TMetaHosts* hosts = repository.GetHosts();
    hosts->Refresh();
    EXPECT_TRUE(hosts->IsRefreshed());
    EXPECT_EQ(hosts->Count(), 0);
}

TEST(MetaObject, CheckRefreshOfAnObjectUsesTheNamesInterval)
{
    FakeClock clock(10000);
    auto owner = LoadedOwner();
    TTestObject* o = owner->Children->AddNamedObject("T");
    o->ClearModifications(false);
    o->CheckRefresh();
    EXPECT_EQ(o->Refreshes, 1);
    EXPECT_FALSE(o->NeedsRefresh());
    clock.Now += 901;
    EXPECT_TRUE(o->NeedsRefresh());
    o->CheckRefresh(); // never stale against the names interval
    EXPECT_EQ(o->Refreshes, 1);
    o->Invalidate();
    o->CheckRefresh();
    EXPECT_EQ(o->Refreshes, 2);
}
