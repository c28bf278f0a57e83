/*
 * Tests how TIFAutoincrement turns stored names into generator, trigger and procedure objects, and
 * how entries of the constraint, field and index lists find the objects their expressions use.
 * Names become objects through the collection callback in the global IFObjectLookup(), which
 * LookupScope fills and resets. The first test needs no server connection; the LightObjects tests
 * create their schema with Exec, connect, then read it. A collection captured by a callback has to
 * be declared before its LookupScope, so that it outlives the callback.
 */
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBObjectLookup.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBTables.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;
using harlock::test::LiveDatabaseTest;

namespace {

// Installs collection lookups for one test and removes them afterwards.
struct LookupScope {
    explicit LookupScope(std::function<TMetaItemsCollection*(TIFDatabase*, TIFDBObject)> f)
    {
        // Sets just the Collection callback. The lookup is global, so the callback serves whatever
        // code asks while the scope lives.
        IFObjectLookup().Collection = std::move(f);
    }
    // Assigns a default lookup, not the one found at construction, so leaving a nested scope would
    // also remove the outer scope's callback.
    ~LookupScope() { IFObjectLookup() = {}; }
};

struct LightObjects : LiveDatabaseTest {
    LightObjects() : LiveDatabaseTest("lightobjects", "LightObjects") {}
};

} // namespace

TEST(Autoincrement, CopiesNamesAndRefusesOtherOwners)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    TIFAutoincrement a(db.get());
    EXPECT_EQ(a.GetDatabase(), db.get());
    a.GeneratorName = "G";
    a.TriggerName = "T";
    a.ProcedureName = "P";
    TIFAutoincrement b(db.get());
    b.Assign(&a);
    EXPECT_EQ(b.GeneratorName, "G");
    EXPECT_EQ(b.TriggerName, "T");
    EXPECT_EQ(b.ProcedureName, "P");
    b.Clear();
    EXPECT_TRUE(b.GeneratorName.isEmpty() && b.TriggerName.isEmpty() && b.ProcedureName.isEmpty());
    {
        // No collections known: nothing is found, nothing raises.
        LookupScope scope([](TIFDatabase*, TIFDBObject) -> TMetaItemsCollection* { return nullptr; });
        // One call passes true first and the other false: a missing collection gives null either
        // way.
        EXPECT_EQ(a.GetGenerator(true, false), nullptr);
        EXPECT_EQ(a.GetProcedure(false, false), nullptr);
    }
    // The database owns no triggers.
    try {
        // The message names the class of the owner passed to the constructor. FAIL() records the
        // failure and returns from the test, so the catch is there for the lookup's error alone.
        a.GetTrigger(false, false);
        FAIL() << "expected an error";
    } catch (const Exception& e) {
        EXPECT_EQ(e.Message(), "Unknown type of object: TIFDatabase");
    }
    // Without a database nothing is looked up.
    TIFAutoincrement none(nullptr);
    none.GeneratorName = "G";
    // A null owner gives null even for the trigger, where a database as owner raises.
    EXPECT_EQ(none.GetGenerator(false, false), nullptr);
    EXPECT_EQ(none.GetTrigger(false, false), nullptr);
}

TEST_F(LightObjects, AutoincrementGeneratorLookupRefreshesNamesOnlyWhenAllowed)
{
    Exec("create generator G_ONE");
    ASSERT_TRUE(db.Connect());
    TIFGenerators generators(&db);
    LookupScope scope([&](TIFDatabase* d, TIFDBObject kind) -> TMetaItemsCollection* {
        // Matches the database as well as the kind, so a lookup for another kind gets null, not
        // the wrong collection.
        return d == &db && kind == ifobGenerator ? &generators : nullptr;
    });
    TIFAutoincrement a(&db);
    a.GeneratorName = "G_ONE";
    // Missing before any refresh: one names refresh, then found.
    TIFGenerator* one = a.GetGenerator(false, false);
    ASSERT_TRUE(one);
    EXPECT_EQ(one->GetName(), "G_ONE");
    // Comparing pointers shows that the second look returns the item already loaded.
    EXPECT_EQ(a.GetGenerator(true, false), one);

    // Created after the names were read, so the collection does not know it until a look with
    // false as first argument refreshes the names.
    Exec("create generator G_TWO");
    a.GeneratorName = "G_TWO";
    // Names are fresh: a checked look does not go to the server again.
    EXPECT_EQ(a.GetGenerator(true, false), nullptr);
    TIFGenerator* two = a.GetGenerator(false, false);
    ASSERT_TRUE(two);
    EXPECT_EQ(two->GetName(), "G_TWO");
    Exec("set generator G_TWO to -7");
    EXPECT_EQ(a.GetGenerator(false, true)->GetGenValue(), -7);
}

TEST_F(LightObjects, EntriesResolveAndListWhatTheirExpressionsUse)
{
    // DEPT has to exist first, because a computed column and a check of EMP select from it.
    Exec("create table DEPT (ID integer not null constraint PK_DEPT primary key)");
    Exec("create table EMP (ID integer not null, DEPT_ID integer, "
         "TWICE computed by ((select count(*) from DEPT) * 2), "
         "constraint CK_DEPT check (DEPT_ID is null or exists (select 1 from DEPT d where "
         "d.ID = DEPT_ID)))");
    Exec("create index IX_EMP_EXPR on EMP computed by (ID + 1)");
    ASSERT_TRUE(db.Connect());

    TIFConstraintList constraints(&db);
    constraints.Refresh();
    auto* check = constraints.FindItem("CK_DEPT", {}, -1);
    ASSERT_TRUE(check);
    // Bound by reference, so that its address can be compared with that of a later call.
    const QList<TParsedReference>& used = check->GetReferencedObjects();
    QStringList names;
    for (const TParsedReference& r : used) {
        names << r.Name;
        EXPECT_EQ(r.ObjectType, int(ifobTable)) << r.Name.toStdString();
    }
    EXPECT_TRUE(names.contains("DEPT")) << names.join(',').toStdString();
    EXPECT_TRUE(names.contains("EMP")) << names.join(',').toStdString();
    // Read once: the same list again.
    EXPECT_EQ(&check->GetReferencedObjects(), &used);

    TIFFieldList fields(&db);
    fields.Refresh();
    // Field names repeat between tables (ID is in both), so the table name is part of the search;
    // the constraint is found without one.
    auto* twice = fields.FindItem("TWICE", "EMP", -1);
    ASSERT_TRUE(twice);
    bool dept = false;
    for (const TParsedReference& r : twice->GetReferencedObjects())
        dept = dept || r.Name == "DEPT";
    EXPECT_TRUE(dept);
    // A plain column uses nothing.
    EXPECT_TRUE(fields.FindItem("DEPT_ID", "EMP", -1)->GetReferencedObjects().isEmpty());

    TIFIndexList indices(&db);
    indices.Refresh();
    auto* expr = indices.FindItem("IX_EMP_EXPR", {}, -1);
    ASSERT_TRUE(expr);
    // ID + 1 reads a column of the index's own table, which gives one entry: EMP.
    ASSERT_EQ(expr->GetReferencedObjects().size(), 1);
    EXPECT_EQ(expr->GetReferencedObjects()[0].Name, "EMP");

    // Resolving through the database's tables.
    TMetaItemsCollection tables(&db, false, MetaItemClassOf<TIFTable>());
    auto* emp = static_cast<TIFTable*>(tables.Add());
    // DEPT is left out on purpose: the last check needs a table that the collection lacks.
    emp->LoadFromDatabase(&db, "EMP");
    LookupScope scope([&](TIFDatabase*, TIFDBObject kind) -> TMetaItemsCollection* {
        return kind == ifobTable ? &tables : nullptr;
    });
    TMetaObject* resolved = check->GetObject();
    ASSERT_TRUE(resolved);
    EXPECT_EQ(resolved->GetName(), "CK_DEPT");
    EXPECT_EQ(qobject_cast<TIFConstraint*>(resolved)->GetConstraintType(), ibctCheck);
    TMetaObject* column = twice->GetObject();
    ASSERT_TRUE(column);
    EXPECT_EQ(column->GetName(), "TWICE");
    TMetaObject* index = expr->GetObject();
    ASSERT_TRUE(index);
    EXPECT_EQ(index->GetName(), "IX_EMP_EXPR");
    // Entries of tables the collection does not hold resolve to nothing.
    EXPECT_EQ(constraints.FindItem("PK_DEPT", {}, -1)->GetObject(), nullptr);
}
