/*
 * Tests the common behaviour of database object collections, using generators as the simplest
 * object kind: change scripts, recorded modifications, commit, refresh and assignment between
 * collections. The fixture sets up a database object with a given server identity but no
 * connection, so the tests that do not call Live() work in memory. Live() creates a real database
 * and points the same object at it. Script text comes from the generator's SQL methods, and the
 * matching statements gather in its compile sequence, which Commit hands to the global executor
 * hook.
 */
#include "tests/ibmodel/entities/TestGenerators.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBObjectCodes.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;
using harlock::test::TIFGenerator;
using harlock::test::TIFGenerators;

// Inside the test namespace its model classes hide the library's of the same name.
namespace harlock::test {

namespace {

// Member order matters here: db binds to the object that dbPtr holds, so dbPtr has to be declared
// first. The collection in gens is built on db and is released before it.
struct Entities : ::testing::Test {
    IscTestDb admin;
    std::unique_ptr<TIFDatabase> dbPtr{CreateMetaObject<TIFDatabase>(nullptr)};
    TIFDatabase& db = *dbPtr;
    std::unique_ptr<TIFGenerators> gens;

    void SetUp() override
    {
        // A registered database, as loaded: not new, of a known server.
        db.ClearModifications(false);
        // The identity is given by hand because tests without Live() have no connection to read it
        // from.
        db.SetServerIdentity(skFirebird, 3.0);
        gens = std::make_unique<TIFGenerators>(&db);
    }
    // Has to run before the first refresh of a live test. The admin connection creates the
    // database and its sequences, while the model only receives the access data here and connects
    // when a refresh needs it.
    void Live()
    {
        const FbTestEnv& env = FbTestEnv::get();
        const QString path = env.newDatabasePath(QStringLiteral("entities"));
        ASSERT_TRUE(admin.create(env.remote(path)));
        // Alphabetical order puts G_THREE before G_TWO, which is also the order the refresh query
        // returns and the tests index by.
        for (const char* g : {"G_ONE", "G_THREE", "G_TWO"})
            ASSERT_TRUE(admin.exec(QString("create sequence ") + g));
        db.SetHost(env.host.toUtf8());
        db.SetName(path.toUtf8());
        db.SetLogin(env.user.toUtf8());
        db.SetPassword(env.password.toUtf8());
    }
    void TearDown() override
    {
        // The hook is global and the lambdas put into it capture locals of a test by reference, so
        // it must not outlive that test.
        CompileExecutorHook() = nullptr;
        gens.reset();
        // The model's attachment is closed before the drop, since the server refuses to drop a
        // database that others still use. The admin handle is null in tests that never called
        // Live().
        if (db.GetConnected())
            db.Disconnect();
        if (admin.handle())
            admin.drop();
    }
    QStringList Names() const
    {
        QStringList n;
        for (int i = 0; i < gens->Count(); ++i)
            n << QString::fromUtf8(gens->GetItem(i)->GetName());
        return n;
    }
};

} // namespace

TEST_F(Entities, ItemsTakeTheDatabaseController)
{
    TMetaObject* o = gens->Add();
    auto* g = qobject_cast<TIFGenerator*>(o);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->GetItemController(), db.GetEntityController());
    EXPECT_EQ(gens->GetCollectionController(), db.GetEntityController());
    // A collection without an owner has no database to take a controller from, so the result is
    // null.
    TIFGenerators orphan(nullptr);
    EXPECT_EQ(orphan.GetCollectionController(), nullptr);
    EXPECT_EQ(g->GetNamesRefreshInterval(), 1800000u);
}

// The script depends on the recorded modifications: a new object gives a create, a renamed one a
// drop and a create, a commented one a comment statement, a dropped one a drop. ClearModifications
// between the steps makes the present state count as loaded.
TEST_F(Entities, ChangeScriptsOfNewRenamedDroppedAndCommentedObjects)
{
    auto* g = static_cast<TIFGenerator*>(gens->Add());
    g->SetName("NewGen");
    QString text;
    g->GetChangesText(text);
    // The mixed-case name is quoted in the SQL, while the upper-case names further down are not.
    // The statement's argument text carries the bare name in either case.
    EXPECT_EQ(text, QString("CREATE SEQUENCE \"NewGen\""));
    ASSERT_EQ(g->GetCompileSequence()->Count(), 1);
    auto* st = static_cast<TIFCompileStatement*>(g->GetCompileSequence()->GetItem(0));
    EXPECT_EQ(st->Kind, 93);
    EXPECT_EQ(st->GetArgumentText(), QString("NewGen"));

    // A loaded object: renamed, then commented, then dropped.
    auto* h = static_cast<TIFGenerator*>(gens->Add());
    h->SetName("OLD_G");
    // From here OLD_G is the name as loaded. Without this call the object would still be new, and
    // the next SetName would only name it.
    h->ClearModifications(false);
    h->SetName("NEW_G");
    h->GetChangesText(text);
    // The drop has to use the loaded name and the create the present one, in this order. The two
    // parts are also two separate statements in the compile sequence.
    EXPECT_EQ(text, QString("DROP SEQUENCE OLD_G\r\nCREATE SEQUENCE NEW_G"));
    ASSERT_EQ(h->GetCompileSequence()->Count(), 2);
    EXPECT_EQ(static_cast<TIFCompileStatement*>(h->GetCompileSequence()->GetItem(0))->Kind, 95);
    EXPECT_EQ(h->GetCompileSequence()->GetItem(0)->GetArgumentText(), QString("OLD_G"));

    h->ClearModifications(false);
    h->SetComment("it's\r\nnew");
    EXPECT_TRUE(h->HasPendingComment());
    h->GetChangesText(text);
    // The readable script holds the comment as a literal with its apostrophe doubled. The
    // statement to be executed has the parameter :VALUE instead, and the text travels unescaped in
    // BlobTexts, so "it's" keeps its single apostrophe there.
    EXPECT_EQ(text, QString("COMMENT ON SEQUENCE NEW_G IS 'it''s\r\nnew'"));
    ASSERT_EQ(h->GetCompileSequence()->Count(), 1);
    auto* cs = static_cast<TIFCompileBlobStatement*>(h->GetCompileSequence()->GetItem(0));
    EXPECT_EQ(cs->Kind, 149);
    EXPECT_EQ(cs->GetSQLText(), QString("COMMENT ON SEQUENCE NEW_G IS :VALUE"));
    EXPECT_EQ(cs->BlobTexts, QStringList{"it's\r\nnew"});

    // Removes the pending comment, so that the drop is the only modification left to script.
    h->ClearModifications(false);
    h->AddModification(mkDropped);
    h->GetChangesText(text);
    EXPECT_EQ(text, QString("DROP SEQUENCE NEW_G"));
}

TEST_F(Entities, CommentOnAnObjectThatCannotCarryOneRecordsNothing)
{
    struct TNoComment : TIFGenerator {
        bool IsCommentSupported() const override { return false; }
    };
    TNoComment item;
    // The object is constructed directly, outside any collection, so its initialisation is called
    // by hand before the setter is used.
    item.InitMetaObject(nullptr);
    item.SetComment("x");
    EXPECT_FALSE(item.HasPendingComment());
}

// SetAltered stores the new value in each case, but records mkAltered only if the value differs
// and recording is allowed. Going from "a" to "b" with Record false leaves the field at "b" and
// the object unaltered.
TEST_F(Entities, SettersRecordAnAlterationOnlyForAChangeTheyMayRecord)
{
    struct TCase {
        QString From, To;
        bool Record;
        bool Altered;
    } cases[] = {
        {"a", "a", true, false},
        {"a", "b", true, true},
        {"a", "b", false, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.To.toStdString() + (c.Record ? " recorded" : " settling"));
        auto* g = static_cast<TIFGenerator*>(gens->Add());
        g->SetName("G");
        // Drops what Add and SetName recorded, so that an mkAltered found below can only come from
        // SetAltered.
        g->ClearModifications(false);
        QString field = c.From;
        SetAltered(*g, field, c.To, c.Record);
        EXPECT_EQ(field, c.To);
        EXPECT_EQ(g->ModifyList().HasKind(mkAltered), c.Altered);
    }
}

// The result of the executor decides the outcome: true clears the modifications, false raises
// ETransactionRollback and leaves them pending, so that the same change can be committed again.
TEST_F(Entities, CommitRunsTheCompileExecutorOrRaises)
{
    auto* g = static_cast<TIFGenerator*>(gens->Add());
    g->SetName("G_NEW");
    int runs = 0;
    TIFCompileSequence* seen = nullptr;
    CompileExecutorHook() = [&](QObject* o, TIFCompileSequence* s, QObject* owner, bool, int32_t a,
                                int32_t b, bool flag) {
        ++runs;
        EXPECT_EQ(o, g);
        EXPECT_EQ(owner, &db);
        EXPECT_EQ(a, 0);
        EXPECT_EQ(b, 0);
        EXPECT_TRUE(flag);
        seen = s;
        return s->Count() == 1;
    };
    g->Commit();
    EXPECT_EQ(runs, 1);
    // The executor gets the object's own sequence, not a copy.
    EXPECT_EQ(seen, g->GetCompileSequence());
    EXPECT_FALSE(g->IsModified());

    g->SetComment("c"); // not new any more: comment change only
    CompileExecutorHook() = [&](QObject*, TIFCompileSequence*, QObject*, bool, int32_t, int32_t,
                                bool) { return false; };
    EXPECT_THROW(g->Commit(), ETransactionRollback);
    EXPECT_TRUE(g->HasPendingComment());
}

TEST_F(Entities, LiveFullAndNamesRefresh)
{
    HARLOCK_REQUIRE_FB_SERVER();
    Live();
    gens->Refresh();
    EXPECT_EQ(Names(), (QStringList{"G_ONE", "G_THREE", "G_TWO"}));
    // The refresh opened the connection itself and closes it again when done.
    EXPECT_FALSE(db.GetConnected());
    TMetaObject* keep = gens->GetItem(0);
    EXPECT_EQ(gens->Gen(0)->Loads, 1);
    EXPECT_TRUE(keep->IsRefreshed());
    EXPECT_FALSE(keep->IsModified());

    // Unquoted names are folded to upper case by the server, so this drops G_THREE and the next
    // line creates G_FOUR.
    ASSERT_TRUE(admin.exec("drop sequence g_three"));
    ASSERT_TRUE(admin.exec("create sequence g_four"));
    gens->RefreshNames();
    EXPECT_EQ(Names(), (QStringList{"G_FOUR", "G_ONE", "G_TWO"}));
    // G_FOUR sorts first and moves G_ONE from index 0 to 1. The pointer taken earlier must still
    // be the same object, since others may hold it across a names refresh.
    EXPECT_EQ(gens->GetItem(1), keep); // identity kept
    EXPECT_EQ(gens->Gen(1)->Loads, 1); // a names refresh reads no rows into objects

    // The pointer in keep is not used after this call, because the objects are replaced. Had G_ONE
    // been reused, its counter would now read 2.
    gens->Refresh();
    EXPECT_EQ(Names(), (QStringList{"G_FOUR", "G_ONE", "G_TWO"}));
    EXPECT_EQ(gens->Gen(1)->Loads, 1); // a full refresh rebuilds the objects
}

TEST_F(Entities, LiveRefreshOfOneObjectAndOfAVanishedOne)
{
    HARLOCK_REQUIRE_FB_SERVER();
    Live();
    gens->Refresh();
    TIFGenerator* two = gens->Gen(2);
    // Refreshing one object reads its row into the existing instance, so the counter goes from 1
    // to 2.
    two->Refresh();
    EXPECT_EQ(two->Loads, 2);
    ASSERT_TRUE(admin.exec("drop sequence g_two"));
    try {
        gens->Gen(2)->Refresh();
        FAIL() << "no exception";
    } catch (const ENoItem& e) {
        EXPECT_EQ(e.Message(), QString("Item 'G_TWO' is not found in collection."));
    }
}

TEST_F(Entities, LiveRejectedRowAndFailedQueryKeepItems)
{
    HARLOCK_REQUIRE_FB_SERVER();
    Live();
    gens->Refresh();
    ASSERT_EQ(gens->Count(), 3);
    // A names refresh whose query fails deletes nothing and raises.
    struct TBroken : TIFGenerators {
        using TIFGenerators::TIFGenerators;
        void GetRefreshQuery(const QByteArray&, const QByteArray&, TRefreshRequest& r) override
        {
            r.SQL = "select no_such_column from rdb$generators";
        }
    };
    TBroken broken(&db);
    // KEEP_ME exists in memory only, so a names refresh that succeeded would remove it. That it
    // stays shows that nothing is deleted until the query has worked.
    broken.InsertTyped(0, "KEEP_ME", -1);
    EXPECT_THROW(broken.RefreshNames(), EFIBError);
    EXPECT_EQ(broken.Count(), 1);
    EXPECT_EQ(db.LastError().ErrorCode, 335544569);
}

// Items are matched by name: from A, B, C and a source of B, D the target becomes B, D. B keeps
// its object and moves from index 1 to 0, A and C go, and D is added.
TEST_F(Entities, AssignItemsKeepsObjectsWhoseNamesMatch)
{
    TIFGenerators target(&db), source(&db);
    for (const char* n : {"A", "B", "C"})
        target.InsertTyped(target.Count(), n, -1)->SetName(n);
    for (const char* n : {"B", "D"})
        source.InsertTyped(source.Count(), n, -1)->SetName(n);
    TMetaObject* b = target.GetItem(1);
    target.AssignItems(&source);
    ASSERT_EQ(target.Count(), 2);
    EXPECT_EQ(target.GetItem(0), b);
    EXPECT_EQ(target.GetItem(0)->GetName(), QByteArray("B"));
    EXPECT_EQ(target.GetItem(1)->GetName(), QByteArray("D"));
}

TEST_F(Entities, SameDefinitionsCompareTheTextsExactly)
{
    TIFGenerators a(&db), b(&db);
    a.InsertTyped(0, "X", -1)->SetName("X");
    b.InsertTyped(0, "X", -1)->SetName("X");
    EXPECT_TRUE(a.HaveSameDefinitions(&b));
    // Only the letter case differs now, and that is enough to make the definitions unequal.
    b.GetItem(0)->SetName("x");
    EXPECT_FALSE(a.HaveSameDefinitions(&b));
    b.InsertTyped(1, "Y", -1);
    EXPECT_FALSE(a.HaveSameDefinitions(&b));
}

TEST_F(Entities, SystemObjectsFollowTheDatabaseOptions)
{
    auto* g = static_cast<TIFGenerator*>(gens->Add());
    g->SetSystem(true);
    EXPECT_FALSE(IsObjectVisible(g, false)); // options hold only sooRoles
    db.SetSystemObjectOption(5, true);       // sooGenerators
    EXPECT_TRUE(IsObjectVisible(g, false));
    // With the second argument true a system object stays hidden even though its option is on. An
    // ordinary object is visible either way, as the last check shows for true.
    EXPECT_FALSE(IsObjectVisible(g, true));
    g->SetSystem(false);
    EXPECT_TRUE(IsObjectVisible(g, true));
}

} // namespace harlock::test
