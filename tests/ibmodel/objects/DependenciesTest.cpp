#include "ibmodel/IBDependencies.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBSmallObjects.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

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

} // namespace harlock::deptest

namespace {

struct Dependencies : ::testing::Test {
    IscTestDb admin;
    std::unique_ptr<TIFDatabase> dbPtr{CreateMetaObject<TIFDatabase>(nullptr)};
    TIFDatabase& db = *dbPtr;
    std::unique_ptr<TIFMetaItemsCollection> tables, views;

    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        const QString path = env.newDatabasePath(QStringLiteral("deps"));
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        db.SetAlias("Deps");
        db.SetHost(env.host.toUtf8());
        db.SetName(path.toUtf8());
        db.SetLogin(env.user.toUtf8());
        db.SetPassword(env.password.toUtf8());
        db.SetCharSet("UTF8");
        db.ClearModifications(false);
        tables = std::make_unique<TIFMetaItemsCollection>(
            &db, MetaItemClassOf<harlock::deptest::TIFTable>());
        views = std::make_unique<TIFMetaItemsCollection>(
            &db, MetaItemClassOf<harlock::deptest::TIFView>());
    }
    void TearDown() override
    {
        tables.reset();
        views.reset();
        if (db.GetConnected())
            db.Disconnect();
        if (admin.handle())
            admin.drop();
    }
    void Exec(const QString& sql)
    {
        ASSERT_TRUE(admin.exec(sql)) << admin.error().toStdString() << " " << sql.toStdString();
    }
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
    Exec("create table T2 (ID integer, REF integer, constraint FK_T2 foreign key (REF) "
         "references T1 (A))");
    Exec("create view V1 as select A, B, C from T1");
    ASSERT_TRUE(db.Connect());

    TIFRelatedItem* v1 = Owner(*views, "V1");
    v1->Dependencies()->Refresh();
    TIFDependencies* deps = v1->Dependencies();
    ASSERT_EQ(deps->Count(), 1);
    TIFDependence* onTable = deps->GetItem(0);
    EXPECT_TRUE(onTable->OwnerDepends());
    EXPECT_EQ(onTable->NameSpace, "T1");
    EXPECT_EQ(onTable->DependedOnKind, ifobTable);
    ASSERT_EQ(onTable->UsedColumns.size(), 3);
    QStringList columns;
    for (const auto& c : onTable->UsedColumns) {
        columns << c.first;
        EXPECT_EQ(c.second, 3);
    }
    columns.sort();
    EXPECT_EQ(columns, QStringList({"T1.A", "T1.B", "T1.C"}));

    TIFRelatedItem* t1 = Owner(*tables, "T1");
    t1->Dependencies()->Refresh();
    deps = t1->Dependencies();
    // The view depends on T1; T2 depends on it through its foreign key; the
    // trigger behind the check is not listed.
    TIFDependence* view = deps->FindDependence("V1", {}, DependenceOwnerKind, ifobView);
    ASSERT_TRUE(view);
    EXPECT_EQ(view->UsageFlags, 1);
    TIFDependence* fk = deps->FindDependence("T2", {}, DependenceOwnerKind, ifobTable);
    ASSERT_TRUE(fk);
    ASSERT_EQ(fk->UsedColumns.size(), 1);
    EXPECT_EQ(fk->UsedColumns[0], qMakePair(QString("T2.FK_T2"), 6));
    for (int i = 0; i < deps->Count(); ++i)
        EXPECT_FALSE(deps->GetItem(i)->Name.startsWith("CHECK_")) << deps->GetItem(i)->Name.toStdString();

    TIFRelatedItem* t2 = Owner(*tables, "T2");
    t2->Dependencies()->Refresh();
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

    g1->Dependencies()->OnStopRequested = [] { return true; };
    g1->Dependencies()->Refresh();
    EXPECT_TRUE(g1->Dependencies()->Interrupted());
    // What was found before the stop stays.
    EXPECT_LE(g1->Dependencies()->Count(), 1);
}

#include "DependenciesTest.moc"
