/*
 * Works against a live Firebird server: IscTestDb creates the schema, then a TIFDatabase attaches
 * to the same file and is asked what depends on T1. The steps build on each other, since the copy
 * and the emptied list both start from what Refresh loaded.
 */
#include "ibmodel/IBDependencies.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

// A table of the database's own collection lists what depends on it, and a
// copy of the table carries the list; invalidating the table empties it.
TEST(TableDependenciesLive, TableOfTheDatabaseListsItsDependents)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    const QString path = env.newDatabasePath(QStringLiteral("tabledeps"));
    IscTestDb admin;
    ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
    // T1 has to come first, because both the foreign key of T2 and the view V1 refer to it.
    for (const char* sql :
         {"create table T1 (A integer not null primary key, B integer)",
          "create table T2 (ID integer, REF integer, constraint FK_T2 foreign key (REF) "
          "references T1 (A))",
          "create view V1 as select A, B from T1"})
        ASSERT_TRUE(admin.exec(sql)) << admin.error().toStdString();

    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetHost(env.host.toUtf8());
    db->SetName(path.toUtf8());
    db->SetLogin(env.user.toUtf8());
    db->SetPassword(env.password.toUtf8());
    db->SetCharSet("UTF8");
    db->ClearModifications(false);
    ASSERT_TRUE(db->Connect());

    TIFTable* t1 = db->FindTable("T1", true);
    ASSERT_TRUE(t1);
    ASSERT_TRUE(t1->Dependencies());
    t1->Dependencies()->Refresh();
    // The two lookups cover different links to T1: V1 selects from it, T2 points at it through
    // FK_T2.
    EXPECT_TRUE(t1->Dependencies()->FindDependence("V1", {}, DependenceOwnerKind, ifobView));
    EXPECT_TRUE(t1->Dependencies()->FindDependence("T2", {}, DependenceOwnerKind, ifobTable));

    std::unique_ptr<TIFTable> copy(CreateMetaObject<TIFTable>(nullptr));
    copy->Assign(t1);
    EXPECT_EQ(copy->Dependencies()->Count(), t1->Dependencies()->Count());

    t1->Invalidate();
    EXPECT_EQ(t1->Dependencies()->Count(), 0);

    // The model detaches first, as Firebird refuses to drop a database that another attachment
    // still uses.
    db->Disconnect();
    admin.drop();
}
