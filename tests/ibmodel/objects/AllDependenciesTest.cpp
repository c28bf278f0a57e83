/*
 * Runs GetAllDependencies on a live database built from Schema and checks the pairs it returns.
 * The result is two parallel lists: the object at an index of the first depends on the one at the
 * same index of the second. Flags choose whether computed columns, constraints and indices appear
 * as entries or are folded into their table. The tests also cover the step and stop callbacks, the
 * transaction and connection left behind, and models whose collections have not been read.
 */
#include "ibmodel/IBAllDependencies.h"
#include "ibmodel/IBMeta.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;
using harlock::test::LiveDatabaseTest;

namespace {

// The order matters, since later statements refer to objects created above them. Together they
// give a domain use, a computed column, a foreign key, a view over a table and a procedure over a
// view.
const char* const Schema[] = {
    "create domain DM as integer",
    "create table T1 (A integer not null primary key, B DM, C2 computed by (A * 2))",
    "create table T2 (ID integer, REF integer references T1 (A))",
    "create view V1 as select A, B from T1",
    "create procedure P1 returns (N integer) as begin select first 1 A from V1 into :N; "
    "suspend; end",
};

struct AllDependencies : LiveDatabaseTest {
    AllDependencies() : LiveDatabaseTest("alldeps", "AllDeps", Schema) {}
    // A model of the same database that has read nothing yet.
    std::unique_ptr<TIFDatabase> Fresh(const char* alias)
    {
        std::unique_ptr<TIFDatabase> fresh(CreateMetaObject<TIFDatabase>(nullptr));
        fresh->SetAlias(alias);
        fresh->SetHost(db.GetHost());
        fresh->SetName(db.GetName());
        fresh->SetLogin(db.GetLogin());
        fresh->SetPassword(db.GetPassword());
        fresh->SetCharSet("UTF8");
        fresh->ClearModifications(false);
        return fresh;
    }
    // True if x and y stand at the same index; both being present at different indices is no
    // match. The loop is bounded by a alone, so b must be at least as long.
    static bool Has(const QList<TIFDependencyEntry>& a, const QList<TIFDependencyEntry>& b,
                    const TIFDependencyEntry& x, const TIFDependencyEntry& y)
    {
        for (int i = 0; i < a.size(); ++i)
            if (a[i] == x && b[i] == y)
                return true;
        return false;
    }
};

} // namespace

TEST_F(AllDependencies, ServerRowsDomainsAndForeignKeys)
{
    QList<TIFDependencyEntry> dependents, dependedOn;
    int steps = 0;
    // The fourth argument asks for the extended rows, the fifth for computed columns as entries of
    // their own. steps keeps the last number passed, not a count of calls.
    GetAllDependencies(&db, dependents, dependedOn, true, false,
                       {[&](int n) { steps = n; }, [] { return false; }});
    ASSERT_EQ(dependents.size(), dependedOn.size());
    EXPECT_EQ(steps, 4 + 1 + 3);
    // The procedure uses the view, recorded by the server as a relation.
    EXPECT_TRUE(Has(dependents, dependedOn, {"P1", ifobProcedure}, {"V1", ifobView}));
    EXPECT_TRUE(Has(dependents, dependedOn, {"V1", ifobView}, {"T1", ifobTable}));
    // A computed column shows as its table.
    EXPECT_TRUE(Has(dependents, dependedOn, {"T1", ifobTable}, {"T1", ifobTable}));
    EXPECT_TRUE(Has(dependents, dependedOn, {"T1", ifobTable}, {"DM", 0}));
    // This pair comes from the foreign key on REF; T2 has no expression that reads T1.
    EXPECT_TRUE(Has(dependents, dependedOn, {"T2", ifobTable}, {"T1", ifobTable}));
    // Columns of a plain type get a system domain named RDB$ and a number, which must not show up
    // as a dependent.
    for (const auto& e : dependents)
        EXPECT_FALSE(e.Name.startsWith("RDB$")) << e.Name.toStdString();

    // The lists go in still filled, and the run must empty them, or the old DM pair would fail the
    // last check here. With computed columns shown, the link of T1 to itself runs through T1.C2.
    GetAllDependencies(&db, dependents, dependedOn, false, true);
    EXPECT_TRUE(Has(dependents, dependedOn, {"T1", ifobTable}, {"T1.C2", ifobComputedField}));
    EXPECT_TRUE(Has(dependents, dependedOn, {"T1.C2", ifobComputedField}, {"T1", ifobTable}));
    EXPECT_FALSE(Has(dependents, dependedOn, {"T1", ifobTable}, {"DM", 0}));
}

TEST_F(AllDependencies, AStopEndsTheRunAndClosesTheConnection)
{
    // Connected as the explorer keeps it: the first run reads the collections'
    // names, so that the steps of the second are the rows alone.
    ASSERT_TRUE(db.Connect());
    QList<TIFDependencyEntry> dependents, dependedOn;
    GetAllDependencies(&db, dependents, dependedOn, true, false, {});
    const int all = dependents.size();
    ASSERT_GT(all, 2);
    int calls = 0;
    // The stop callback is asked before a row is added: the first answer is false and lets one row
    // through, the second is true and ends the run, so one pair remains. The check for more than
    // two rows above makes sure that this really cuts the run short.
    GetAllDependencies(&db, dependents, dependedOn, true, false,
                       {nullptr, [&] { return ++calls == 2; }});
    EXPECT_EQ(calls, 2);
    EXPECT_EQ(dependents.size(), 1);
    EXPECT_EQ(dependedOn.size(), 1);
    EXPECT_FALSE(db.GetInternalTransaction()->InTransaction());
    // The run's own connection bracket is closed too.
    db.Disconnect();
    EXPECT_FALSE(db.GetConnected());
}

TEST_F(AllDependencies, ExtendedRowsChecksIndicesAndDomainChecks)
{
    // The body of TR1 is empty, so its one link to T2 is the table it is defined on. CK_T3 and DR
    // read T1, while IX_T3 reads T2.
    for (const char* sql :
         {"create table T3 (X integer, constraint CK_T3 check (X is null or X in (select A from "
          "T1)))",
          "create trigger TR1 for T2 before insert as begin end",
          "create domain DR integer check (value is null or value in (select A from T1))",
          "create index IX_T3 on T3 computed by ((select max(ID) from T2))",
          "create procedure P2 returns (N integer) as begin select first 1 C2 from T1 into :N; "
          "suspend; end"})
        ASSERT_TRUE(admin.exec(sql)) << admin.error().toStdString() << sql;
    QList<TIFDependencyEntry> dependents, dependedOn;
    GetAllDependencies(&db, dependents, dependedOn, true, true, false);
    ASSERT_EQ(dependents.size(), dependedOn.size());
    struct Pair {
        TIFDependencyEntry from, to;
    };
    // Without the detailed flag, T3 -> T1 stands for the check and T3 -> T2 for the index
    // expression. T1.A is a plain column, yet its entry also has the kind ifobComputedField. Rows
    // beyond these are allowed.
    const Pair expected[] = {
        {{"TR1", ifobTrigger}, {"T2", ifobTable}},
        {{"T1.C2", ifobComputedField}, {"T1", ifobTable}},
        {{"V1", ifobView}, {"T1.A", ifobComputedField}},
        {{"V1", ifobView}, {"T1", ifobTable}},
        {{"P2", ifobProcedure}, {"T1.C2", ifobComputedField}},
        {{"CK_T3", ifobCheck}, {"T3", ifobTable}},
        {{"CK_T3", ifobCheck}, {"T1", ifobTable}},
        {{"DR", 0}, {"T1", ifobTable}},
        {{"T3", ifobTable}, {"T1", ifobTable}},
        {{"T3", ifobTable}, {"T2", ifobTable}},
    };
    for (const Pair& p : expected)
        EXPECT_TRUE(Has(dependents, dependedOn, p.from, p.to))
            << p.from.Name.toStdString() << " -> " << p.to.Name.toStdString();
    // Firebird carries out a check constraint through system triggers named CHECK_ and a number;
    // the rows must name the constraint instead.
    for (const auto& e : dependents)
        EXPECT_FALSE(e.Name.startsWith("CHECK_")) << e.Name.toStdString();

    // Detailed: the constraint and the index stand between the tables.
    GetAllDependencies(&db, dependents, dependedOn, false, false, true);
    EXPECT_TRUE(Has(dependents, dependedOn, {"T3", ifobTable}, {"CK_T3", ifobCheck}));
    EXPECT_TRUE(Has(dependents, dependedOn, {"CK_T3", ifobCheck}, {"T1", ifobTable}));
    EXPECT_TRUE(Has(dependents, dependedOn, {"T3", ifobTable}, {"IX_T3", ifobExpressionIndex}));
    EXPECT_TRUE(Has(dependents, dependedOn, {"IX_T3", ifobExpressionIndex}, {"T2", ifobTable}));
    // Without extended there are no trigger rows.
    EXPECT_FALSE(Has(dependents, dependedOn, {"TR1", ifobTrigger}, {"T2", ifobTable}));
}

TEST_F(AllDependencies, TheCollectionsReadTheirNamesFirst)
{
    ASSERT_TRUE(db.Connect());
    QList<TIFDependencyEntry> dependents, dependedOn;
    // The stop callback serves as a counter and does not stop this run. Schema creates five
    // objects, DM, T1, T2, V1 and P1, hence the 5 in the comparison below.
    int calls = 0;
    GetAllDependencies(&db, dependents, dependedOn, true, false, {nullptr, [&] {
                                                                      ++calls;
                                                                      return false;
                                                                  }});
    // One step per object whose name was read, then one per row.
    EXPECT_GT(calls, 5 + dependents.size());
    // Schema has no UDF, database trigger, function or package, yet those collections must count
    // as read too.
    for (int kind : {ifobDomain, ifobTable, ifobView, ifobProcedure, ifobUDF, ifobDBTrigger,
                     ifobFunction, ifobPackage}) {
        TRefreshableMetaCollection* c = db.GetObjectCollection(kind);
        ASSERT_TRUE(c) << kind;
        EXPECT_TRUE(c->IsNamesRefreshed()) << kind;
    }
    EXPECT_TRUE(db.GetObjectCollection(ifobView)->FindByName("V1", -1));
    EXPECT_TRUE(db.GetObjectCollection(ifobProcedure)->FindByName("P1", -1));
    EXPECT_TRUE(Has(dependents, dependedOn, {"P1", ifobProcedure}, {"V1", ifobView}));
    EXPECT_FALSE(db.GetInternalTransaction()->InTransaction());

    // A stop while the names are read ends the run before any row.
    std::unique_ptr<TIFDatabase> fresh = Fresh("AllDeps2");
    // A new model is needed because db has its names already, so a first stop there would fall on
    // a row. The lists still hold the previous run's rows, so finding them empty shows that they
    // were cleared. The model starts unconnected, and must end that way.
    calls = 0;
    GetAllDependencies(fresh.get(), dependents, dependedOn, true, false,
                       {nullptr, [&] { return ++calls == 1; }});
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(dependents.isEmpty());
    EXPECT_FALSE(fresh->GetConnected());
}

// A private copy that leaves its collections unread tells the rows apart by plain name
// queries: the same rows as from the collections' names, and no collection is filled.
TEST_F(AllDependencies, WithoutNameRefreshTheRowsAreTheSame)
{
    ASSERT_TRUE(admin.exec("create function F1 (X integer) returns integer as begin return X; end"));
    ASSERT_TRUE(admin.exec("create table T4 (K integer, C computed by (F1(K)))"));
    ASSERT_TRUE(db.Connect());
    // Each pair becomes one line of text and the lines are sorted, so the order of rows does not
    // matter, but a missing or repeated row does.
    const auto pairs = [this](TIFDatabase* on, bool refreshNames) {
        QList<TIFDependencyEntry> dependents, dependedOn;
        GetAllDependencies(on, dependents, dependedOn, true, true, true, {}, refreshNames);
        QStringList lines;
        for (qsizetype i = 0; i < dependents.size(); ++i)
            lines << QStringLiteral("%1:%2 -> %3:%4")
                         .arg(dependents[i].Name)
                         .arg(dependents[i].Kind)
                         .arg(dependedOn[i].Name)
                         .arg(dependedOn[i].Kind);
        lines.sort();
        return lines;
    };
    const QStringList expected = pairs(&db, true);
    // Without this pair, equal results would say nothing about rows that point to a function.
    ASSERT_TRUE(expected.contains(QStringLiteral("T4.C:%1 -> F1:%2").arg(ifobComputedField).arg(ifobFunction)))
        << expected.join('\n').toStdString();

    std::unique_ptr<TIFDatabase> fresh = Fresh("AllDeps3");
    ASSERT_TRUE(fresh->Connect());
    EXPECT_EQ(pairs(fresh.get(), false), expected);
    for (int kind : {ifobDomain, ifobTable, ifobView, ifobProcedure, ifobUDF, ifobFunction}) {
        TRefreshableMetaCollection* c = fresh->GetObjectCollection(kind);
        // A kind may have no collection at all, which passes as unread.
        EXPECT_TRUE(!c || !c->IsNamesRefreshed()) << kind;
    }
    fresh->Disconnect();
}

// A trigger's and a constraint's entries carry the relation they belong to, whichever row
// they come from; other entries carry none.
TEST_F(AllDependencies, SubObjectEntriesNameTheirRelation)
{
    // TR2 reads T1 in its body, so it has a row even without the extended flag; the second case
    // below relies on that.
    for (const char* sql :
         {"create table T3 (X integer, constraint CK_T3 check (X is null or X in (select A from T1)))",
          "create trigger TR2 for T2 before insert as declare N integer; begin select count(*) from T1 "
          "into :N; end"})
        ASSERT_TRUE(admin.exec(sql)) << admin.error().toStdString() << sql;
    const struct {
        bool Extended, Detailed;
        const char* Name;
        int Kind;
        const char* Relation;
    } cases[] = {
        {true, false, "TR2", ifobTrigger, "T2"},
        {false, false, "TR2", ifobTrigger, "T2"},
        {true, false, "CK_T3", ifobCheck, "T3"},
        {false, true, "CK_T3", ifobCheck, "T3"},
        {true, false, "P1", ifobProcedure, ""},
        {true, false, "V1", ifobView, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.Name) + (c.Extended ? " extended" : "") + (c.Detailed ? " detailed" : ""));
        QList<TIFDependencyEntry> dependents, dependedOn;
        GetAllDependencies(&db, dependents, dependedOn, c.Extended, false, c.Detailed);
        int found = 0;
        // Both sides are searched, because in detailed rows CK_T3 is depended on by T3 and itself
        // depends on T1. Equality ignores Relation: the entry compared with sets none, yet must
        // match those that carry T2 or T3.
        for (const QList<TIFDependencyEntry>* side : {&dependents, &dependedOn})
            for (const TIFDependencyEntry& entry : *side)
                if (entry == TIFDependencyEntry{c.Name, c.Kind}) {
                    ++found;
                    EXPECT_EQ(entry.Relation, QString(c.Relation));
                }
        // With no match the loop would have checked nothing and passed.
        EXPECT_GT(found, 0);
    }
}
