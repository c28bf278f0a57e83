// A project over a connected source database.
#include "ibmodel/IBProject.h"
#include "metamodel/core/RefreshableCollection.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

TEST(IFProjectLive, LoadFromDatabaseTakesTheDefaultKindsByName)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb admin;
    const QString path = env.newDatabasePath(QStringLiteral("ifproject"));
    ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
    {
        // The inner scope ends before admin.drop(), so project and source are destroyed first.
        // project is declared after source and therefore goes before it.
        std::unique_ptr<TIFDatabase> source(CreateMetaObject<TIFDatabase>(nullptr));
        source->SetAlias("Source");
        source->SetHost(env.host.toUtf8());
        source->SetName(path.toUtf8());
        source->SetLogin(env.user.toUtf8());
        source->SetPassword(env.password.toUtf8());
        source->SetCharSet("UTF8");

        std::unique_ptr<TIFProject> project(CreateMetaObject<TIFProject>(nullptr));
        QStringList loaded;
        TMetaItemsCollection collection(nullptr, false, MetaItemClassOf<TMetaItem>());
        // The two hooks replace the real loading: every kind gets the same empty collection, and a
        // refresh only notes what was asked for.
        project->Project().LoadHooks.ProjectCollection = [&](int) { return &collection; };
        project->Project().LoadHooks.RefreshFromSource = [&](TRefreshableMetaCollection*, int kind,
                                                             bool full) {
            // Kind number plus F for a full load or N for names only, so kind 2 by name gives 2N.
            loaded << QStringLiteral("%1%2").arg(kind).arg(full ? "F" : "N");
        };

        project->Assign(source.get());
        project->LoadFromDatabase(0); // not connected: nothing
        EXPECT_TRUE(loaded.isEmpty());
        EXPECT_FALSE(project->GetConnected());

        ASSERT_TRUE(source->Connect());
        project->Assign(source.get());
        EXPECT_TRUE(project->GetConnected());
        EXPECT_TRUE(loaded.isEmpty()); // nothing named yet
        project->LoadFromDatabase(0);
        // A mask of 0 selects the default kinds, which are also stored in NameKinds, and they are
        // refreshed in ascending order.
        EXPECT_EQ(loaded, QStringList({"0N", "1N", "2N", "11N", "14N", "26N", "27N"}));
        EXPECT_EQ(project->NameKinds, TIFProject::DefaultNameKinds);
        EXPECT_FALSE(project->Loading);

        loaded.clear();
        // A mask other than 0 is taken as it is: bit 9 alone loads kind 9 and none of the
        // defaults.
        project->LoadFromDatabase(1u << 9);
        EXPECT_EQ(loaded, QStringList({"9N"}));
        source->Disconnect();
    }
    admin.drop();
}
