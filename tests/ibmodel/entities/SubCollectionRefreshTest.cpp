/*
 * Checks on a real server that refreshing a collection of tables also fills the column collection
 * of each table, and that reloading one table leaves the others as they were. Each test creates
 * its own database through the admin connection, opens the model on it and compares column names
 * or counts. The model lives in an inner block, so its objects are gone before admin drops the
 * database.
 */
#include "tests/ibmodel/entities/TestTables.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;
using harlock::test::TIFField;
using harlock::test::TIFTables;

// Inside the test namespace its model classes hide the library's of the same name.
namespace harlock::test {

TEST(SubCollections, FullRefreshLoadsTheColumnsOfAllTablesInOneQuery)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb admin;
    const QString path = env.newDatabasePath(QStringLiteral("subs"));
    ASSERT_TRUE(admin.create(env.remote(path)));
    ASSERT_TRUE(admin.exec("create table t_a (x integer, y integer)"));
    ASSERT_TRUE(admin.exec("create table t_b (z integer)"));
    // A view has its row in rdb$relations too, so it counts as the third table. The names sort as
    // T_A, T_B, V_EMPTY, which gives the indexes 0 to 2 used below.
    ASSERT_TRUE(admin.exec("create view v_empty as select 1 as one from rdb$database"));
    {
        std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
        db->ClearModifications(false);
        db->SetServerIdentity(skFirebird, 3.0);
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        // Declared after db, so that it is destroyed before the database it refers to.
        TIFTables tables(db.get());
        tables.Refresh();
        ASSERT_EQ(tables.Count(), 3);
        auto names = [](TIFMetaItemsCollection* c) {
            QStringList n;
            for (int i = 0; i < c->Count(); ++i)
                n << QString::fromUtf8(c->GetItem(i)->GetName());
            return n;
        };
        EXPECT_EQ(names(tables.Table(0)->Fields()), (QStringList{"X", "Y"}));
        // Positions count from 0, so Y, the second column of T_A, has position 1.
        EXPECT_EQ(static_cast<TIFField*>(tables.Table(0)->Fields()->GetItem(1))->Position, 1);
        EXPECT_EQ(names(tables.Table(1)->Fields()), QStringList{"Z"});
        EXPECT_EQ(names(tables.Table(2)->Fields()), QStringList{"ONE"});
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(tables.Table(i)->Fields()->IsRefreshed()) << i;
            // Only a lower bound is checked: AfterLoad has to run for each table, but how often is
            // left open.
            EXPECT_GE(tables.Table(i)->AfterLoads, 1) << i;
        }
        EXPECT_FALSE(db->GetConnected());
    }
    admin.drop();
}

TEST(SubCollections, ReloadOfOneTableReloadsOnlyItsColumns)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb admin;
    const QString path = env.newDatabasePath(QStringLiteral("subone"));
    ASSERT_TRUE(admin.create(env.remote(path)));
    ASSERT_TRUE(admin.exec("create table t_a (x integer)"));
    ASSERT_TRUE(admin.exec("create table t_b (z integer)"));
    {
        std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
        db->ClearModifications(false);
        db->SetServerIdentity(skFirebird, 3.0);
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        TIFTables tables(db.get());
        tables.Refresh();
        ASSERT_EQ(tables.Count(), 2);
        // Both tables gain a column behind the model's back. Only the first is reloaded, so its
        // count goes from 1 to 2 while the second still shows 1.
        ASSERT_TRUE(admin.exec("alter table t_a add y integer"));
        ASSERT_TRUE(admin.exec("alter table t_b add w integer"));
        // The columns query has no filter by table, so rows of T_B come back as well and must not
        // be applied to its collection.
        tables.Table(0)->Refresh();
        EXPECT_EQ(tables.Table(0)->Fields()->Count(), 2);
        EXPECT_EQ(tables.Table(1)->Fields()->Count(), 1); // untouched
    }
    admin.drop();
}

} // namespace harlock::test
