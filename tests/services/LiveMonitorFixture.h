/*
 * Sets up two things for each test: a store whose registry file lives in a temporary folder, and a
 * scratch Firebird database reached through a model object. SetUp() creates the database, then
 * describes it to the model and connects. TearDown() undoes this in reverse. Without a configured
 * server the test is skipped.
 */
#pragma once
// What the live monitor tests share: a private registry with the server kind installed and a
// fresh database file, connected through the model and dropped again afterwards.

#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ServerKind.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace harlock::test {

// Member order matters: File sets the environment variable before Server and Factory are built,
// and restores it after they are destroyed.
struct TMonitorTestStore {
    struct TFile {
        QTemporaryDir Dir;
        QByteArray Saved = qgetenv("HARLOCK_REGISTRY_FILE");
        TFile() { qputenv("HARLOCK_REGISTRY_FILE", Dir.filePath("registry.sqlite").toLocal8Bit()); }
        ~TFile() { qputenv("HARLOCK_REGISTRY_FILE", Saved); }
    } File;
    TIFServer Server;
    TIBClassFactory Factory;
    TServerKindInstaller Installer{&Server, &Factory};
};

class TLiveMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "HARLOCK_TEST_FB_HOST/ISC_USER/ISC_PASSWORD not set: no Firebird server";
        const FbTestEnv& env = FbTestEnv::get();
        path = env.newDatabasePath(QStringLiteral("monitor"));
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        db->SetAlias("Watched");
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        db->ClearModifications(false);
        ASSERT_TRUE(db->Connect());
    }
    void TearDown() override
    {
        // TearDown() also runs after a skip or a failed assertion in SetUp(), so db may be null
        // and path empty.
        if (db) {
            // The model's attachment must go first, because Firebird refuses to drop a database
            // that others still use.
            db->Disconnect();
            db.reset();
        }
        if (!path.isEmpty())
            admin.drop();
    }

    TMonitorTestStore store;
    IscTestDb admin;
    QString path;
    std::unique_ptr<TIFDatabase> db;
};

} // namespace harlock::test
