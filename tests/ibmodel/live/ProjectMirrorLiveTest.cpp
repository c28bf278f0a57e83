// Collections of an offline project refreshed from the project's source.
#include "foundation/util/StringHelpers.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBMatchingCollection.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBSmallObjects.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

struct ProjectMirror : ::testing::Test {
    IscTestDb admin;
    std::unique_ptr<TIFDatabase> source{CreateMetaObject<TIFDatabase>(nullptr)};
    std::unique_ptr<TIFProject> project{CreateMetaObject<TIFProject>(nullptr)};
    std::unique_ptr<TIFGenerators> live;

    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        const QString path = env.newDatabasePath(QStringLiteral("mirror"));
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        source->SetAlias("Source");
        source->SetHost(env.host.toUtf8());
        source->SetName(path.toUtf8());
        source->SetLogin(env.user.toUtf8());
        source->SetPassword(env.password.toUtf8());
        source->SetCharSet("UTF8");
        source->ClearModifications(false);
        live = std::make_unique<TIFGenerators>(source.get());
        // The source's own generators, as its collection table will give them.
        DatabaseCollectionLookup() = [this](TIFDatabase* database,
                                            const QMetaObject* cls) -> TMetaItemsCollection* {
            if (database == source.get() && cls == &TIFGenerators::staticMetaObject)
                return live.get();
            return nullptr;
        };
    }
    void TearDown() override
    {
        DatabaseCollectionLookup() = {};
        live.reset();
        if (source->GetConnected())
            source->Disconnect();
        if (admin.handle())
            admin.drop();
    }
    void Exec(const QString& sql) { ASSERT_TRUE(admin.exec(sql)) << admin.error().toStdString(); }
    QStringList Names(TMetaCollection& c)
    {
        QStringList names;
        for (int32_t i = 0; i < c.Count(); ++i)
            if (!c.GetItem(i)->GetSystem())
                names << QString::fromUtf8(c.GetItem(i)->GetName());
        return names;
    }
};

} // namespace

TEST_F(ProjectMirror, ProjectCollectionsFollowTheConnectedSource)
{
    Exec("create generator G_ONE");
    Exec("set generator G_ONE to 5");
    Exec("create generator G_TWO");
    TIFGenerators gens(project.get());

    // Without a connected source a refresh leaves the project alone. (System
    // generators come along with the user ones; the names below are the user ones.)
    project->Assign(source.get());
    gens.Add()->SetName("OFFLINE_ONLY");
    gens.Refresh();
    EXPECT_EQ(Names(gens), QStringList({"OFFLINE_ONLY"}));

    ASSERT_TRUE(source->Connect());
    project->Assign(source.get());
    gens.Refresh();
    ASSERT_EQ(Names(gens), QStringList({"G_ONE", "G_TWO"}));
    TIFGenerator* one = gens.FindByName("G_ONE");
    EXPECT_EQ(one->GetGenValue(), 5);
    EXPECT_FALSE(one->IsModified());
    EXPECT_NE(one, live->FindByName("G_ONE")); // copies, not the source's objects

    // A names refresh keeps the objects that stay, adds and removes the others.
    Exec("drop generator G_TWO");
    Exec("create generator G_THREE");
    gens.RefreshNames();
    EXPECT_EQ(Names(gens), QStringList({"G_ONE", "G_THREE"}));
    EXPECT_EQ(gens.FindByName("G_ONE"), one);

    // One object reloads from its counterpart.
    Exec("set generator G_ONE to 9");
    one->Refresh();
    EXPECT_EQ(one->GetGenValue(), 9);
    Exec("drop generator G_ONE");
    live->RefreshNames();
    EXPECT_THROW(one->Refresh(), ENoItem);
}

TEST_F(ProjectMirror, MatchingCollections)
{
    TIFGenerators gens(project.get());
    project->Assign(source.get());
    EXPECT_EQ(ResolveProjectDatabase(project.get()), source.get());
    EXPECT_EQ(GetMatchingCollection(&gens, project.get()), live.get());
    EXPECT_EQ(GetMatchingCollection(&gens, source.get()), live.get());
    // No database: the collection itself.
    EXPECT_EQ(GetMatchingCollection(&gens, nullptr), &gens);
    // Constraints belong to tables, never to a database.
    TIFConstraints constraints(project.get());
    EXPECT_THROW(GetMatchingCollection(&constraints, project.get()),
                 ETIFAppropriateCollectionDoesntExists);
    // A kind the source keeps no collection of yet.
    TIFRoles roles(project.get());
    EXPECT_EQ(GetMatchingCollection(&roles, project.get()), nullptr);
}

TEST_F(ProjectMirror, TheProjectsOwnCollectionsFollowTheSourcesOwn)
{
    DatabaseCollectionLookup() = {};
    Exec("create generator G_OWN");
    ASSERT_TRUE(source->Connect());
    project->Assign(source.get());
    auto* gens = qobject_cast<TIFGenerators*>(project->GetObjectCollection(ifobGenerator));
    ASSERT_TRUE(gens);
    EXPECT_EQ(GetMatchingCollection(gens, project.get()),
              source->GetObjectCollection(ifobGenerator));
    gens->Refresh();
    EXPECT_EQ(Names(*gens), QStringList({"G_OWN"}));
}
