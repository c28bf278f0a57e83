/*
 * Checks registered databases and the collection that holds them: unique aliases and their lookup,
 * connecting with listeners, stored passwords, use counts, offline mode and copied registrations.
 * The database tests build their own repository, which owns the databases added to it. Items are
 * usually added without pending modifications, so that a later modified state comes from the
 * test's own steps. Two things reach beyond a repository: the login callback, which is reset after
 * use, and the named use counters, which get a unique alias.
 */
#include "metamodel/core/MetaDatabases.h"

#include "foundation/crypto/PasswordCipher.h"
#include "foundation/crypto/StoredPasswords.h"
#include "foundation/storing/AnsiText.h"
#include "platform/UseCounter.h"
#include "tests/metamodel/core/MetaTestTypes.h"

#include <QUuid>

#include <memory>
#include <random>

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::test;

namespace {

// Adds a database that looks as if it had been loaded. The repository keeps ownership of the
// returned pointer.
TTestDatabase* AddLoaded(TTestRepository& r, const QByteArray& alias)
{
    auto* database = static_cast<TTestDatabase*>(r.AddDatabase());
    database->SetAlias(alias);
    // Comes after SetAlias, because clearing first would leave the alias change as a pending
    // modification.
    database->ClearModifications(false);
    return database;
}

// Counters are shared by name and the name contains the alias, so a fixed alias could meet holders
// from elsewhere. "sync" becomes "sync" plus 12 hex digits.
QByteArray UniqueAlias(const char* base)
{
    return base + QUuid::createUuid().toByteArray(QUuid::Id128).left(12);
}

// Several listeners can write to one log, which makes the order of calls between them visible. The
// log is held by reference and must outlive them.
class Listener : public IDatabaseConnectionListener {
public:
    Listener(std::vector<std::string>& log, std::string name) : Log(log), Name(std::move(name)) {}
    void DatabaseConnected(TMetaDatabase*) override { Log.push_back(Name + " connected"); }
    void DatabaseDisconnecting(TMetaDatabase*) override { Log.push_back(Name + " disconnecting"); }
    void DatabaseDestroying(TMetaDatabase*) override { Log.push_back(Name + " destroying"); }
    // The answer is a vote and is not logged, so asking leaves no trace in the compared log.
    bool CanDisconnectDatabase(TMetaDatabase*) override { return AllowDisconnect; }
    std::vector<std::string>& Log;
    std::string Name;
    bool AllowDisconnect = true;
};

} // namespace

TEST(MetaDatabase, AliasesAreUniqueByExactText)
{
    TTestRepository r;
    AddLoaded(r, "test");
    TTestDatabase* other = AddLoaded(r, "Other");
    // "Test" differs from the existing "test" in case only, which is allowed; the exact repeat
    // below is not.
    EXPECT_NO_THROW(other->SetAlias("Test"));
    TTestDatabase* third = AddLoaded(r, "Third");
    try {
        third->SetAlias("Test");
        FAIL() << "duplicate accepted";
    } catch (const EDuplicateAlias& e) {
        EXPECT_EQ(e.Message(), "Database with alias 'Test' already exists");
    }
    // A refused alias leaves the old one in place.
    EXPECT_EQ(third->GetAlias(), "Third");
}

TEST(MetaDatabases, FindByAlias)
{
    // Expected is the index in the collection, or -1 for no match. For "a", "TEST", "test" and the
    // wanted "test", index 1 matches only without case, so the walk goes on to the exact match at
    // 2.
    struct Case {
        std::vector<QByteArray> Aliases;
        QByteArray Wanted;
        bool Exact;
        int Expected;
    } cases[] = {
        {{"test", "Test2", "Test"}, "TEST", false, 2}, // the last case-insensitive match
        {{"TEST", "test"}, "TEST", false, 0},          // an exact match ends the walk
        {{"a", "TEST", "test"}, "test", false, 2},
        {{"test"}, "TEST", true, -1},
        {{"x"}, "y", false, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Wanted.constData());
        TTestRepository r;
        for (const QByteArray& alias : c.Aliases)
            AddLoaded(r, alias);
        EXPECT_EQ(r.Databases()->IndexOfAlias(c.Wanted, c.Exact), c.Expected);
        TMetaDatabase* found = r.Databases()->FindByAlias(c.Wanted, c.Exact);
        // For -1 the expected result is nullptr, and GetItem is not called with a negative index.
        EXPECT_EQ(found, c.Expected < 0 ? nullptr : r.Databases()->GetItem(c.Expected));
    }
}

namespace {

// The old walk over every item, as the reference of the alias index.
int32_t ReferenceIndexOfAlias(const TMetaDatabases& databases, const QByteArray& alias, bool exact)
{
    int32_t result = -1;
    for (int32_t i = 0; i < databases.Count(); ++i) {
        const QByteArray own = databases.GetItem(i)->GetAlias();
        // A match that differs in case is kept but may be replaced by a later one; an exact match
        // is final. Looking for "TEST" in "test", "Test2", "Test" sets 0, then 2, and runs to the
        // end.
        if (own == alias || (!exact && AnsiSameText(own, alias))) {
            result = i;
            if (own == alias)
                break;
        }
    }
    return result;
}

} // namespace

// Every way an item comes, goes, moves or changes its alias, in a seeded random order,
// with every lookup compared to the walk.
TEST(MetaDatabases, AliasIndexFollowsEveryChange)
{
    // A small set with pairs that differ only in case makes clashes frequent. The empty alias and
    // bytes outside ASCII are there as well.
    const QByteArray aliases[] = {"", "a", "A", "b", "B", "\xc3\xa4", "\xc3\x84", "db 1"};
    const int aliasCount = int(std::size(aliases));
    // Fixed seeds make a failure repeatable, and the trace names the seed.
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        // Gives 0 to n - 1, so n must be above zero. Plain modulo keeps the sequence the same with
        // every standard library, which a distribution would not.
        auto pick = [&](int n) { return int(random() % uint32_t(n)); };
        TTestRepository r;
        TTestRepository other;
        TMetaDatabases* databases = r.Databases();
        for (int step = 0; step < 200; ++step) {
            const int count = databases->Count();
            const QByteArray alias = aliases[pick(aliasCount)];
            // An empty collection can only grow; the other cases need an item to work on.
            switch (count == 0 ? 0 : pick(8)) {
            case 0: // a new item, then an alias that may be taken
                try {
                    // When the alias is taken the exception comes after the item was added, so the
                    // item stays and the index has to cope with it.
                    r.AddDatabase()->SetAlias(alias);
                } catch (const EDuplicateAlias&) {
                }
                break;
            case 1:
                try {
                    databases->GetItem(pick(count))->SetAlias(alias);
                } catch (const EDuplicateAlias&) {
                }
                break;
            case 2: { // an assigned registration may repeat an alias exactly
                // The source belongs to no collection, so its alias can be set freely. Assigning
                // it then brings in exact duplicates that SetAlias would refuse.
                std::unique_ptr<TMetaDatabase> source(databases->GetItem(0)->NewOfSameClass());
                source->SetAlias(alias);
                databases->GetItem(pick(count))->AssignRegistration(source.get());
                break;
            }
            case 3:
                databases->Delete(pick(count));
                break;
            case 4:
                databases->MoveItem(pick(count), pick(count));
                break;
            case 5: // to another collection and back at the end
                // The other collection is empty before each such step, so its item 0 is the one
                // just moved there.
                databases->GetItem(pick(count))->SetCollection(other.Databases());
                other.Databases()->GetItem(0)->SetCollection(databases);
                break;
            case 6:
                // Deletes the object itself instead of asking the collection, which must still
                // forget the item and its alias.
                delete databases->GetItem(pick(count));
                break;
            case 7:
                // Clearing on only one in ten of these picks lets the collection grow long enough
                // for clashes.
                if (pick(10) == 0)
                    databases->Clear();
                break;
            }
            // All lookups are compared after each step, so a failure points at the change that
            // caused it and not at a later one.
            for (const QByteArray& wanted : aliases)
                for (bool exact : {false, true})
                    ASSERT_EQ(databases->IndexOfAlias(wanted, exact),
                              ReferenceIndexOfAlias(*databases, wanted, exact))
                        << "step " << step << " alias '" << wanted.constData() << "'";
        }
    }
}

TEST(MetaDatabase, ConnectAndDisconnect)
{
    TTestRepository r;
    TTestDatabase* database = AddLoaded(r, "db");
    std::vector<std::string> log;
    Listener first(log, "first");
    Listener second(log, "second");
    database->AddListener(&first);
    database->AddListener(&second);
    // Adding the same listener again has no effect: the count stays 2 and the log below shows one
    // call for each event.
    database->AddListener(&first);
    EXPECT_EQ(database->ListenerCount(), 2);
    int before = 0;
    database->OnBeforeConnect = [&](QObject*) { ++before; };
    database->SetLogin("SYSDBA"); // a login change while connecting is no modification
    EXPECT_TRUE(database->Connect());
    EXPECT_TRUE(database->GetConnected());
    EXPECT_FALSE(database->IsConnecting());
    EXPECT_FALSE(database->IsModified());
    EXPECT_EQ(before, 1);
    EXPECT_EQ(r.Databases()->ConnectedCount, 1);
    EXPECT_TRUE(r.Databases()->HasConnected());

    second.AllowDisconnect = false;
    // A listener asks on its own behalf, so its own vote is left out: first is stopped by the
    // refusal of second, while second is not stopped by itself.
    EXPECT_FALSE(database->CanDisconnectFor(&first));
    EXPECT_TRUE(database->CanDisconnectFor(&second));
    // Disconnect goes through although second would refuse; callers that respect the votes have to
    // ask CanDisconnectFor beforehand.
    EXPECT_TRUE(database->Disconnect());
    EXPECT_FALSE(database->GetConnected());
    EXPECT_EQ(r.Databases()->ConnectedCount, 0);
    // Listeners are called in reverse order of registration, both on connecting and on
    // disconnecting.
    EXPECT_EQ(log, (std::vector<std::string>{"second connected", "first connected",
                                             "second disconnecting", "first disconnecting"}));

    // A failed connect must leave the flag and the collection's count untouched, or the count
    // would drift.
    database->FailConnect = true;
    EXPECT_FALSE(database->Connect());
    EXPECT_FALSE(database->GetConnected());
    EXPECT_EQ(r.Databases()->ConnectedCount, 0);
    database->FailConnect = false;

    // The login prompt goes through the application's callback.
    database->SetLoginPrompt(true);
    SetDatabaseLoginCallback([](TMetaDatabase* d) {
        d->SetPassword("typed");
        return true;
    });
    EXPECT_TRUE(database->Connect());
    EXPECT_EQ(database->GetPassword(), "typed");
    // The callback belongs to the application and not to this database, so it would stay set for
    // later tests.
    SetDatabaseLoginCallback({});
    log.clear();
    database->RemoveListener(&first);
    // Cleared here while the listeners still live, since they are destroyed before the repository.
    // The database is still connected, yet second hears only of the destruction, and first was
    // removed before. The database pointer is dead afterwards.
    r.Databases()->Clear();
    EXPECT_EQ(log, (std::vector<std::string>{"second destroying"}));
}

TEST(MetaDatabase, DisconnectEmptiesCollectionsWhenAsked)
{
    TTestRepository r;
    TTestDatabase* database = AddLoaded(r, "db");
    ASSERT_TRUE(database->Connect());
    database->Tables()->Refresh();
    TMetaTable* table = database->Tables()->Add();
    table->SetName("T");
    EXPECT_TRUE(database->IsModified());
    // With the flag off the table survives the disconnect; the second round with the flag on shows
    // the difference.
    database->ClearOnDisconnect = false;
    database->Disconnect();
    EXPECT_EQ(database->Tables()->Count(), 1);
    database->Connect();
    database->ClearOnDisconnect = true;
    database->Disconnect();
    EXPECT_EQ(database->Tables()->Count(), 0);
    // The refreshed mark has to go together with the items, otherwise the emptied collection would
    // pass for a loaded one.
    EXPECT_FALSE(database->Tables()->IsRefreshed());
}

TEST(MetaDatabase, StoredPasswordAndLoginPrompt)
{
    TTestRepository r;
    TTestDatabase* database = AddLoaded(r, "db");
    database->SetPassword("secret");
    const QByteArray stored = database->GetEncryptedPassword();
    EXPECT_TRUE(IsCurrentStoredPassword(stored)) << stored.constData();
    EXPECT_FALSE(stored.contains("secret"));
    EXPECT_EQ(DecryptStoredPassword(stored), "secret");
    // The older form of stored passwords is still read.
    database->SetEncryptedPassword(EncryptPassword("other"));
    EXPECT_EQ(database->GetPassword(), "other");
    // Text that is in neither stored form is taken as the password itself.
    database->SetEncryptedPassword("not a cipher text");
    EXPECT_EQ(database->GetPassword(), "not a cipher text");
    // With the login prompt on, the stored password reads as empty and setting one is ignored, so
    // the earlier password stays.
    database->SetLoginPrompt(true);
    EXPECT_EQ(database->GetEncryptedPassword(), "");
    database->SetEncryptedPassword(stored);
    EXPECT_EQ(database->GetPassword(), "not a cipher text");
    database->VCPassword = "vc";
    // The login prompt is still on here, but it does not hold back this second password.
    EXPECT_EQ(DecryptStoredPassword(database->GetVCEncryptedPassword()), "vc");
}

TEST(MetaDatabase, UseCountsAreReturnedOnDisconnect)
{
    TTestRepository r;
    TTestDatabase* database = AddLoaded(r, UniqueAlias("sync"));
    // Stands for another user of the same database, because counters with equal names see each
    // other.
    UseCounter other(database->SyncName());
    ASSERT_TRUE(other.AcquireSync());
    EXPECT_FALSE(database->IsSyncShared()); // no counter of its own yet
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(database->AcquireSync());
    EXPECT_EQ(database->SyncUseCount(), 3);
    EXPECT_TRUE(database->IsSyncShared());
    other.ReleaseSync();
    // Three holds of its own do not count as shared; only another holder does.
    EXPECT_FALSE(database->IsSyncShared());

    ASSERT_TRUE(database->Connect());
    ASSERT_TRUE(database->Disconnect());
    // Disconnecting gives back all holds but one: 3 before, 1 now.
    EXPECT_EQ(database->SyncUseCount(), 1);
    // The last count goes with one release: nobody holds the name afterwards.
    EXPECT_FALSE(database->ReleaseSync());
    EXPECT_EQ(database->SyncUseCount(), 0);
    // A fresh counter sees no other holder, which proves that the shared name was freed and not
    // just the local count reset.
    UseCounter probe(database->SyncName());
    ASSERT_TRUE(probe.AcquireSync());
    EXPECT_FALSE(probe.IsSyncShared());
    // Releasing at a count of zero answers false again.
    EXPECT_FALSE(database->ReleaseSync());
    EXPECT_EQ(database->SyncName(),
              QStringLiteral("Sync semaphore for TTestDatabase ") + database->GetAlias());
}

TEST(MetaDatabase, ChangedSinceAndNames)
{
    TTestRepository r;
    TTestDatabase* database = AddLoaded(r, "db");
    database->SetLastChangeStamp(0);
    EXPECT_FALSE(database->IsChangedSince(1000));
    database->SetLastChangeStamp(1000);
    EXPECT_TRUE(database->IsChangedSince(1000));
    EXPECT_FALSE(database->IsChangedSince(1001));
    // Not a plain comparison: with the stamp at 1000, a time one above it answers false, but one
    // 86400001 above it answers true.
    EXPECT_TRUE(database->IsChangedSince(1000 + 86400001u));

    // The split is at the first separator, so "A.B.C" gives prefix "A" and name "B.C". When
    // nothing follows the separator, as in "S.", the whole text stays the name and the prefix is
    // empty.
    struct Split {
        QByteArray Full, Name, Prefix;
    } splits[] = {{"S.T", "T", "S"}, {"T", "T", ""}, {"S.", "S.", ""}, {"A.B.C", "B.C", "A"}};
    for (const Split& s : splits) {
        EXPECT_EQ(database->ExtractObjectName(s.Full, "."), s.Name);
        EXPECT_EQ(database->ExtractNamePrefix(s.Full, "."), s.Prefix);
    }
    EXPECT_THROW(database->GetSubCollection(0), EListError);
}

TEST(MetaDatabase, OfflineModeSuspendsEveryCollection)
{
    TTestRepository r;
    TTestDatabase* database = AddLoaded(r, "db");
    TMetaTable* table = database->Tables()->Add();
    table->ClearModifications(false);
    database->SetOfflineMode(true);
    EXPECT_TRUE(database->Tables()->RefreshSuspended());
    // The mode reaches down to the fields of a table that existed before it was switched on.
    EXPECT_TRUE(table->Fields()->RefreshSuspended());
    EXPECT_TRUE(table->IsCollectionRefreshSuspended());
    database->SetOfflineMode(false);
    EXPECT_FALSE(table->Fields()->RefreshSuspended());
}

TEST(MetaDatabase, RegistrationCopy)
{
    TTestRepository r;
    TTestDatabase* source = AddLoaded(r, "one");
    source->SetHost("server");
    source->SetLogin("ann");
    source->SetPassword("pw");
    source->ReportDir = "/reports";
    source->DBConnectionType = dbctSSH;
    source->VCSqlScriptOptions()->CommentBeforeExec = false;
    source->GetToDoItems()->Add()->ObjectName = "T";
    // The copy starts with another alias and none of the values set above, so what is found on it
    // later came through Assign.
    TTestDatabase* copy = AddLoaded(r, "two");
    copy->Assign(source);
    EXPECT_EQ(copy->GetAlias(), "one"); // copied without the uniqueness check
    EXPECT_EQ(copy->GetHost(), "server");
    EXPECT_EQ(copy->GetLogin(), "ann");
    EXPECT_EQ(copy->GetPassword(), "pw");
    EXPECT_EQ(copy->ReportDir, "/reports");
    EXPECT_EQ(copy->DBConnectionType, dbctSSH);
    EXPECT_FALSE(copy->VCSqlScriptOptions()->CommentBeforeExec);
    ASSERT_EQ(copy->GetToDoItems()->Count(), 1);
    copy->ResetVersionControl();
    EXPECT_EQ(copy->VCSessionId, -1);
}

TEST(FontCharsets, NamesDescriptionsAndNumbers)
{
    EXPECT_EQ(FontCharsetToWindows(dfcDEFAULT_CHARSET), 1);
    EXPECT_EQ(FontCharsetToWindows(dfcOEM_CHARSET), 255);
    // The description adds a text in brackets to the name; the default charset has none and shows
    // its name alone.
    EXPECT_EQ(GetFontCharsetDescription(dfcRUSSIAN_CHARSET),
              "RUSSIAN_CHARSET (Cyrillic characters)");
    EXPECT_EQ(GetFontCharsetDescription(dfcDEFAULT_CHARSET), "DEFAULT_CHARSET");
    EXPECT_EQ(FontCharsetFromName("greek_charset"), dfcGREEK_CHARSET);
    // An unknown name falls back to the default charset instead of failing.
    EXPECT_EQ(FontCharsetFromName("nothing"), dfcDEFAULT_CHARSET);
    EXPECT_EQ(FontCharsetFromDescription("thai_charset (thai characters)"), dfcTHAI_CHARSET);
    // There are 19 names, so counting from 0 the value 19 is one past the last and has no name.
    EXPECT_EQ(GetFontCharsetName(static_cast<TDatabaseFontCharset>(19)), "");
    QStringList names;
    ListFontCharsetNames(names);
    ASSERT_EQ(names.size(), 19);
    EXPECT_EQ(names.last(), "OEM_CHARSET");
    EXPECT_FALSE(IsInterBaseFamily(0));
    EXPECT_TRUE(IsInterBaseFamily(sqlInterbase6));
    EXPECT_TRUE(IsInterBaseFamily(sqlFirebird21));
    EXPECT_FALSE(IsInterBaseFamily(sqlMSSQL7));
}

TEST(MetaDatabases, CopiesHostNamesAndCounts)
{
    TTestRepository r;
    AddLoaded(r, "a")->SetHost("h1");
    AddLoaded(r, "b")->SetHost("h2");
    AddLoaded(r, "c")->SetHost("h1");
    QByteArrayList hosts;
    r.Databases()->GetHostNames(hosts);
    // "h1" is used by two databases but listed once, at its first place.
    EXPECT_EQ(hosts, (QByteArrayList{"h1", "h2"}));
    ASSERT_TRUE(r.Database(1)->Connect());
    // A wrong count is set on purpose: the update must count afresh and find only database "b"
    // connected.
    r.Databases()->ConnectedCount = 7;
    r.Databases()->UpdateConnectedCount();
    EXPECT_EQ(r.Databases()->ConnectedCount, 1);
    TTestRepository other;
    other.Databases()->Assign(r.Databases());
    ASSERT_EQ(other.Databases()->Count(), 3);
    EXPECT_EQ(other.Database(2)->GetAlias(), "c");
    EXPECT_EQ(other.Database(2)->GetHost(), "h1");
    // The copies belong to the repository they were copied into, not to the source's.
    EXPECT_EQ(other.Database(2)->GetRepository(), &other);
}
