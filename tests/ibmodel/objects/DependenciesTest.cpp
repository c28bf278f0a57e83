/*
 * Checks on a live server what TIFDependencies reports in both directions: the objects its owner
 * uses and those that use the owner. A test creates its schema, connects, gets an owner item by
 * name or from a refreshed collection, calls Refresh on its dependencies and searches the result.
 * Later tests also plug callbacks into the global lookup, the flags hook or the database's events,
 * to see where the refresh gets its lists and whom it asks about stopping. Such callbacks capture
 * locals by reference, so the global ones are reset before the test ends.
 */
#include "ibmodel/IBAllDependencies.h"
#include "ibmodel/IBDependencies.h"
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBObjectLookup.h"
#include "ibmodel/IBSmallObjects.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;
using harlock::test::LiveDatabaseTest;

namespace harlock::deptest {

// Owners named like the table and view classes, whose kind the query takes from the class name.
class TIFTable : public TIFRelatedItem {
    Q_OBJECT
public:
    using TIFRelatedItem::TIFRelatedItem;
};
class TIFView : public TIFRelatedItem {
    Q_OBJECT
public:
    using TIFRelatedItem::TIFRelatedItem;
};
// Lives in a nested namespace because the model has a class of the same name; tests spell out the
// qualifier to get this one.
class TIFDomain : public TIFRelatedItem {
    Q_OBJECT
public:
    using TIFRelatedItem::TIFRelatedItem;
};
class TIFProcedure : public TIFRelatedItem {
    Q_OBJECT
public:
    using TIFRelatedItem::TIFRelatedItem;
};

} // namespace harlock::deptest

namespace {

// Adds collections for table and view owners to the live database fixture. They are pointers
// because they are built in SetUp, after the base class has done its own setup.
struct Dependencies : LiveDatabaseTest {
    std::unique_ptr<TIFMetaItemsCollection> tables, views;

    Dependencies() : LiveDatabaseTest("deps", "Deps") {}
    void SetUp() override
    {
        LiveDatabaseTest::SetUp();
        tables = std::make_unique<TIFMetaItemsCollection>(
            &db, MetaItemClassOf<harlock::deptest::TIFTable>());
        views = std::make_unique<TIFMetaItemsCollection>(
            &db, MetaItemClassOf<harlock::deptest::TIFView>());
    }
    // The collections hold a pointer to db, so they are released before the base class takes the
    // database down.
    void TearDown() override
    {
        tables.reset();
        views.reset();
        LiveDatabaseTest::TearDown();
    }
    // Adds an item that knows nothing but its name, which is enough for the dependency query.
    // Setting the name counts as a modification, so the mark is cleared to make the item look like
    // one that exists on the server. The collection keeps the item; callers do not delete it.
    TIFRelatedItem* Owner(TIFMetaItemsCollection& c, const QByteArray& name)
    {
        auto* item = static_cast<TIFRelatedItem*>(c.Add());
        item->SetName(name);
        item->ClearModifications(false);
        return item;
    }
};

} // namespace

TEST_F(Dependencies, ViewsForeignKeysAndChecksOfTables)
{
    Exec("create table T1 (A integer not null primary key, B integer, C integer, D integer, "
         "constraint CK_A check (A > 0))");
    // The foreign key needs T1 and its primary key to exist already.
    Exec("create table T2 (ID integer, REF integer, constraint FK_T2 foreign key (REF) "
         "references T1 (A))");
    Exec("create view V1 as select A, B, C from T1");
    ASSERT_TRUE(db.Connect());

    TIFRelatedItem* v1 = Owner(*views, "V1");
    v1->Dependencies()->Refresh();
    TIFDependencies* deps = v1->Dependencies();
    // The view uses three columns of T1, yet they are gathered under one entry for the table.
    ASSERT_EQ(deps->Count(), 1);
    TIFDependence* onTable = deps->GetItem(0);
    // The direction decides which field holds the other object: NameSpace when the owner depends
    // on it, Name when it depends on the owner.
    EXPECT_TRUE(onTable->OwnerDepends());
    EXPECT_EQ(onTable->NameSpace, "T1");
    EXPECT_EQ(onTable->DependedOnKind, ifobTable);
    ASSERT_EQ(onTable->UsedColumns.size(), 3);
    QStringList columns;
    for (const auto& c : onTable->UsedColumns) {
        columns << c.first;
        EXPECT_EQ(c.second, 3);
    }
    // Sorted because the order of the columns is not part of what is checked.
    columns.sort();
    EXPECT_EQ(columns, QStringList({"T1.A", "T1.B", "T1.C"}));

    TIFRelatedItem* t1 = Owner(*tables, "T1");
    t1->Dependencies()->Refresh();
    // FindDependence takes the dependent's name, the used object's name, the used object's kind
    // and the dependent's kind. The owner's side is given as an empty name with
    // DependenceOwnerKind, so users of T1 are sought by the first and last arguments.
    deps = t1->Dependencies();
    // The view depends on T1; T2 depends on it through its foreign key; the
    // trigger behind the check is not listed.
    TIFDependence* view = deps->FindDependence("V1", {}, DependenceOwnerKind, ifobView);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->UsageFlags, 1);
    TIFDependence* fk = deps->FindDependence("T2", {}, DependenceOwnerKind, ifobTable);
    ASSERT_TRUE(fk);
    ASSERT_EQ(fk->UsedColumns.size(), 1);
    // A foreign key is recorded under the constraint's name, not under its column REF. The number
    // tells the sort of use: here 6, against 3 for the view's columns above and, in a later test,
    // 8 for a check and 10 for an expression index.
    EXPECT_EQ(fk->UsedColumns[0], qMakePair(QString("T2.FK_T2"), 6));
    for (int i = 0; i < deps->Count(); ++i)
        EXPECT_FALSE(deps->GetItem(i)->Name.startsWith("CHECK_")) << deps->GetItem(i)->Name.toStdString();

    TIFRelatedItem* t2 = Owner(*tables, "T2");
    t2->Dependencies()->Refresh();
    // The same foreign key seen from T2: now T1 is the used object, so it moves to the second and
    // third arguments.
    EXPECT_TRUE(t2->Dependencies()->FindDependence({}, "T1", ifobTable, DependenceOwnerKind));
}

TEST_F(Dependencies, GeneratorUsersAndAStoppedRefresh)
{
    Exec("create generator G1");
    Exec("create procedure P1 returns (N bigint) as begin N = gen_id(G1, 1); end");
    ASSERT_TRUE(db.Connect());
    TIFGenerators gens(&db);
    gens.Refresh();
    TIFGenerator* g1 = gens.FindByName("G1");
    ASSERT_TRUE(g1);
    g1->Dependencies()->Refresh();
    ASSERT_EQ(g1->Dependencies()->Count(), 1);
    EXPECT_EQ(g1->Dependencies()->GetItem(0)->Name, "P1");
    EXPECT_EQ(g1->Dependencies()->GetItem(0)->DependentKind, ifobProcedure);
    EXPECT_FALSE(g1->Dependencies()->Interrupted());

    // Answers yes whenever it is asked, so the refresh ends early.
    g1->Dependencies()->OnStopRequested = [] { return true; };
    g1->Dependencies()->Refresh();
    EXPECT_TRUE(g1->Dependencies()->Interrupted());
    // What was found before the stop stays.
    EXPECT_LE(g1->Dependencies()->Count(), 1);
}

// A computed column's expression is its own dependent (a field): each object the expression
// uses lists the column's table, and the table lists them in turn.
TEST_F(Dependencies, ObjectsUsedByAComputedColumnListTheTable)
{
    Exec("create generator G2");
    Exec("create function F1 (X integer) returns integer as begin return X * 2; end");
    Exec("create procedure P2 returns (N integer) as begin N = 7; suspend; end");
    // The three columns use a function, a generator and a selectable procedure, which therefore
    // have to exist before the table.
    Exec("create table T4 (ID integer, C1 computed by (F1(ID)), C2 computed by (gen_id(G2, 0)), "
         "C3 computed by ((select N from P2)))");
    ASSERT_TRUE(db.Connect());

    TIFFunctions functions(&db);
    functions.Refresh();
    TIFGenerators gens(&db);
    gens.Refresh();
    TIFProcedures procedures(&db);
    procedures.Refresh();
    struct Case {
        const char* name;
        TIFRelatedItem* object;
    } cases[] = {{"F1", functions.FindByName("F1")},
                 {"G2", gens.FindByName("G2")},
                 {"P2", procedures.FindByName("P2")}};
    for (const Case& c : cases) {
        ASSERT_TRUE(c.object) << c.name;
        c.object->Dependencies()->Refresh();
        // The column's table is the dependent (as a table or as the computed field's owner).
        TIFDependence* table = nullptr;
        // Searched by hand instead of with FindDependence, because the kind of the entry is left
        // open and only the name T4 and the direction count.
        for (int i = 0; i < c.object->Dependencies()->Count(); ++i) {
            TIFDependence* d = c.object->Dependencies()->GetItem(i);
            if (!d->OwnerDepends() && d->Name == QLatin1String("T4"))
                table = d;
        }
        EXPECT_TRUE(table) << c.name << " does not list the table of its computed column";
    }

    TIFRelatedItem* t4 = Owner(*tables, "T4");
    t4->Dependencies()->Refresh();
    // The opposite direction: T4 is the owner now, and the three objects have to appear among
    // those it uses.
    QStringList usedByTable;
    for (int i = 0; i < t4->Dependencies()->Count(); ++i)
        if (t4->Dependencies()->GetItem(i)->OwnerDepends())
            usedByTable << t4->Dependencies()->GetItem(i)->NameSpace;
    for (const char* name : {"F1", "G2", "P2"})
        EXPECT_TRUE(usedByTable.contains(QString::fromLatin1(name)))
            << name << " missing from " << usedByTable.join(QLatin1Char(' ')).toStdString();
}

TEST_F(Dependencies, ChecksExpressionIndicesAndDomainChecksFromTheLightLists)
{
    Exec("create table T1 (A integer not null primary key)");
    Exec("create table T2 (ID integer, X integer, constraint CK_T2 check (X is null or X in "
         "(select A from T1)))");
    // T3 is read by nothing but the index expression, so a link between T2 and T3 can come only
    // from IX_T2.
    Exec("create table T3 (A integer)");
    Exec("create index IX_T2 on T2 computed by ((select max(A) from T3 where A = ID))");
    Exec("create domain D_REF integer check (value is null or exists (select 1 from T1 where "
         "A = value))");
    ASSERT_TRUE(db.Connect());

    TIFRelatedItem* t1 = Owner(*tables, "T1");
    t1->Dependencies()->Refresh();
    // T2's check reads T1: T2 depends on T1 through the constraint.
    TIFDependence* byCheck =
        t1->Dependencies()->FindDependence("T2", {}, DependenceOwnerKind, ifobTable);
    ASSERT_TRUE(byCheck);
    // The check is the one link between T1 and T2, so exactly one use is recorded.
    ASSERT_EQ(byCheck->UsedColumns.size(), 1);
    EXPECT_EQ(byCheck->UsedColumns[0], qMakePair(QString("T2.CK_T2"), 8));

    TIFRelatedItem* t2 = Owner(*tables, "T2");
    t2->Dependencies()->Refresh();
    TIFDependence* onT1 =
        t2->Dependencies()->FindDependence({}, "T1", ifobTable, DependenceOwnerKind);
    ASSERT_TRUE(onT1);
    // The use carries the same name and number as from T1's side; only the direction differs.
    EXPECT_TRUE(onT1->UsedColumns.contains(qMakePair(QString("T2.CK_T2"), 8)));
    // The expression index makes the table depend on the table it reads.
    EXPECT_TRUE(t2->Dependencies()->FindDependence({}, "T3", ifobTable, DependenceOwnerKind))
        << "expression index dependency missing";
    TIFRelatedItem* t3 = Owner(*tables, "T3");
    t3->Dependencies()->Refresh();
    TIFDependence* byIndex =
        t3->Dependencies()->FindDependence("T2", {}, DependenceOwnerKind, ifobTable);
    ASSERT_TRUE(byIndex);
    EXPECT_EQ(byIndex->UsedColumns, (QList<QPair<QString, int>>{{"T2.IX_T2", 10}}));

    // The fixture has no collection for domains, so the test makes one with the class whose name
    // tells the query the kind.
    TIFMetaItemsCollection domains(&db, MetaItemClassOf<harlock::deptest::TIFDomain>());
    TIFRelatedItem* domain = Owner(domains, "D_REF");
    domain->Dependencies()->Refresh();
    EXPECT_TRUE(domain->Dependencies()->FindDependence({}, "T1", ifobTable, DependenceOwnerKind));
}

TEST_F(Dependencies, UsageFlagsComeFromThePsqlObjectOnTheOtherSide)
{
    Exec("create table T1 (A integer)");
    Exec("create procedure P1 as begin insert into T1 (A) values (1); end");
    ASSERT_TRUE(db.Connect());
    TIFMetaItemsCollection procedures(&db, MetaItemClassOf<harlock::deptest::TIFProcedure>());
    TIFRelatedItem* p1 = Owner(procedures, "P1");
    // The item was made by name and never loaded, so it is marked as refreshed by hand.
    p1->SetRefreshed(true);
    IFObjectLookup().Collection = [&](TIFDatabase*, TIFDBObject kind) -> TMetaItemsCollection* {
        return kind == ifobProcedure ? &procedures : nullptr;
    };
    QStringList calls;
    // Records who is examined and for which name, and sets a recognisable flag value that the
    // checks below look for.
    IFDependenceFlagsHook() = [&](TMetaObject* psql, TIFDependence& d, const QString& name) {
        calls << QString::fromUtf8(psql->GetName()) + QLatin1Char(':') + name;
        d.UsageFlags = 2;
    };
    TIFRelatedItem* t1 = Owner(*tables, "T1");
    t1->Dependencies()->Refresh();
    TIFDependence* byProcedure =
        t1->Dependencies()->FindDependence("P1", {}, DependenceOwnerKind, ifobProcedure);
    ASSERT_TRUE(byProcedure);
    EXPECT_EQ(byProcedure->UsageFlags, 2);
    // From the procedure's side the procedure itself is examined.
    p1->Dependencies()->Refresh();
    TIFDependence* onTable =
        p1->Dependencies()->FindDependence({}, "T1", ifobTable, DependenceOwnerKind);
    ASSERT_TRUE(onTable);
    EXPECT_EQ(onTable->UsageFlags, 2);
    // One call for each of the two refreshes, with identical arguments: P1 is examined for T1
    // whether the table or the procedure owns the list.
    EXPECT_EQ(calls, QStringList({"P1:T1", "P1:T1"}));
    // Both callbacks capture locals of this test and live in globals, so they must not remain
    // after it.
    IFDependenceFlagsHook() = nullptr;
    IFObjectLookup() = {};
}

TEST_F(Dependencies, TheDatabasesLightListsAreUsedWhenItOffersThem)
{
    Exec("create table T1 (A integer not null primary key)");
    Exec("create table T2 (REF integer references T1 (A))");
    ASSERT_TRUE(db.Connect());
    // Neither list is refreshed here. That they are refreshed at the end proves that the
    // dependency refresh filled these very lists and not private ones.
    TIFConstraintList constraints(&db);
    TIFIndexList indices(&db);
    QList<int> asked;
    IFObjectLookup().LightList = [&](TIFDatabase*, TIFDBObject kind) -> TIFList* {
        asked << int(kind);
        // The constraint list is asked for under the check kind, and the foreign key of T2 is
        // found through it too.
        if (kind == ifobCheck)
            return &constraints;
        return kind == ifobIndex ? &indices : nullptr;
    };
    TIFRelatedItem* t1 = Owner(*tables, "T1");
    t1->Dependencies()->Refresh();
    IFObjectLookup() = {};
    EXPECT_TRUE(asked.contains(int(ifobCheck)));
    EXPECT_TRUE(constraints.IsRefreshed());
    EXPECT_TRUE(indices.IsRefreshed());
    EXPECT_TRUE(t1->Dependencies()->FindDependence("T2", {}, DependenceOwnerKind, ifobTable));
}


TEST_F(Dependencies, TheDatabaseHearsOfTheRefreshAndMayStopIt)
{
    Exec("create table T1 (A integer not null primary key, constraint CK_A check (A > 0))");
    Exec("create table T2 (REF integer references T1 (A), X integer)");
    Exec("create index IX_T2 on T2 computed by (X + 1)");
    ASSERT_TRUE(db.Connect());
    QList<int> starts;
    int steps = 0, asked = 0;
    bool stop = false;
    // The events go to the database, so the sender has to be db itself; the start value is kept to
    // check that the start is announced once.
    db.OnProgressStart = [&](TMetaDatabase* sender, int32_t value) {
        EXPECT_EQ(sender, &db);
        starts << value;
    };
    db.OnProgressStep = [&](TMetaDatabase*, bool&) { ++steps; };
    // Counts the questions and answers with the current value of stop, which the test changes
    // between refreshes.
    db.OnItemNotification = [&](TMetaDatabase*, QObject*, bool& s) {
        ++asked;
        s = stop;
    };
    TIFRelatedItem* t1 = Owner(*tables, "T1");
    t1->Dependencies()->Refresh();
    EXPECT_EQ(starts, QList<int>({6}));
    // One step after the constraint scan and one after the index scan.
    EXPECT_EQ(steps, 2);
    EXPECT_GT(asked, 0);
    EXPECT_FALSE(t1->Dependencies()->Interrupted());
    EXPECT_TRUE(t1->Dependencies()->FindDependence("T2", {}, DependenceOwnerKind, ifobTable));

    // The database's item notification stops it; the scan that ended still says so.
    stop = true;
    // Counted afresh, so that the steps of the completed refresh are not added to those of the
    // stopped one.
    steps = 0;
    t1->Dependencies()->Refresh();
    EXPECT_TRUE(t1->Dependencies()->Interrupted());
    EXPECT_LE(steps, 1);
    // A stop question of the caller's comes first.
    t1->Dependencies()->OnStopRequested = [] { return false; };
    // The database's handler would still answer stop, so a refresh that completes shows that the
    // caller's own answer of false takes precedence.
    t1->Dependencies()->Refresh();
    EXPECT_FALSE(t1->Dependencies()->Interrupted());

    // The whole-database list reports through the database's events too.
    stop = false;
    starts.clear();
    steps = 0;
    QList<TIFDependencyEntry> dependents, dependedOn;
    // Has no owner item and thus no stop question of its own; progress is seen through the events
    // set on db above.
    GetAllDependencies(&db, dependents, dependedOn, false, false);
    EXPECT_EQ(starts, QList<int>({4 + 1}));
    EXPECT_GT(steps, 0);
}

#include "DependenciesTest.moc"
