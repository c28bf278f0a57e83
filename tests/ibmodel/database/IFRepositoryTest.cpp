/*
 * Checks that database registrations survive a save and a load, and that an SSH password survives
 * its encrypted form. The fixture names a file in its own temporary directory, so repositories
 * built in one test share a store while tests stay apart. The round trip writes through one
 * repository and reads through a second, so the values compared can only come from the file.
 */
#include "ibmodel/IBMeta.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

struct Repository : ::testing::Test {
    QTemporaryDir dir;
    QString file;
    void SetUp() override { file = dir.filePath("registry.sqlite"); }
    std::unique_ptr<TIFRepository> Make()
    {
        auto r = std::make_unique<TIFRepository>();
        r->SetRegistryFile(file);
        r->SetRegistryKey("Software\\Tolv\\Fenwold4\\Repository");
        r->InstallPropertyHooks();
        return r;
    }
};

} // namespace

TEST_F(Repository, RegistrationsRoundTripWithPasswordsOnlyWhenStored)
{
    {
        auto r = Make();
        TIFDatabase* a = r->AddIFDatabase();
        a->SetAlias("Stored");
        a->SetName("/db/a.fdb");
        a->SetHost("srv");
        a->SetPort("3051");
        a->SetLogin("SYSDBA");
        a->SetPassword("secret");
        a->SetSSHPassword("ssh-secret");
        // The other registration leaves this flag at its default, so its login comes back below
        // but both its passwords come back empty.
        a->SetStorePasswords(true);
        a->SetQuoteReserved(false);
        TIFDatabase* b = r->AddIFDatabase();
        b->SetAlias("NotStored");
        b->SetName("/db/b.fdb");
        b->SetLogin("U");
        b->SetPassword("hidden");
        b->SetSSHPassword("hidden-ssh");
        ASSERT_TRUE(r->Save());
    }
    auto r = Make();
    ASSERT_TRUE(r->Load());
    TIFDatabases* dbs = r->GetDatabases();
    ASSERT_EQ(dbs->Count(), 2);
    TIFDatabase* a = dbs->FindByAlias("Stored");
    TIFDatabase* b = dbs->FindByAlias("NotStored");
    ASSERT_TRUE(a && b);
    // Aliases are matched with case, whereas the connect string below is found although its host
    // and path are in capitals.
    EXPECT_EQ(dbs->FindByAlias("stored"), nullptr);
    EXPECT_EQ(a->GetName(), QByteArray("/db/a.fdb"));
    EXPECT_EQ(a->GetPort(), QByteArray("3051"));
    EXPECT_EQ(a->GetLogin(), QByteArray("SYSDBA"));
    EXPECT_EQ(a->GetPassword(), QByteArray("secret"));
    EXPECT_EQ(a->GetSSHPassword(), QString("ssh-secret"));
    EXPECT_FALSE(a->QuoteReserved());
    EXPECT_EQ(b->GetLogin(), QByteArray("U"));
    EXPECT_TRUE(b->GetPassword().isEmpty());
    EXPECT_TRUE(b->GetSSHPassword().isEmpty());
    EXPECT_EQ(dbs->FindByConnectString("SRV/3051:/DB/A.FDB"), a);
    // The port takes part in the match: this database is on 3051, and a string without a port
    // doesn't find it.
    EXPECT_EQ(dbs->FindByConnectString("srv:/db/a.fdb"), nullptr);
}

TEST_F(Repository, EncryptedSSHPasswordWaitsForTheEndOfTheLoad)
{
    auto dbPtr = std::unique_ptr<TIFDatabase>(CreateMetaObject<TIFDatabase>(nullptr));
    dbPtr->SetSSHPassword("pw");
    const QByteArray stored = dbPtr->GetEncryptedSSHPassword();
    EXPECT_NE(stored, QByteArray("pw"));
    auto other = std::unique_ptr<TIFDatabase>(CreateMetaObject<TIFDatabase>(nullptr));
    // Only the encrypted bytes pass between the two objects.
    other->SetEncryptedSSHPassword(stored);
    EXPECT_EQ(other->GetSSHPassword(), QString("pw"));
}
