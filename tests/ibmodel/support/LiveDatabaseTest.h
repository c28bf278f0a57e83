#pragma once

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBMetaItems.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>
#include <span>

namespace harlock::test {

// Creates a scratch database named after stem on the test server, runs schema in
// it and points model at it as a registered database is loaded (alias unset when
// null). False, with a failure added, when the server refuses.
inline bool OpenLiveDatabase(IscTestDb& server, TIFDatabase& model, const char* stem,
                             const char* alias, std::span<const char* const> schema = {},
                             QString* pathOut = nullptr)
{
    const FbTestEnv& env = FbTestEnv::get();
    const QString path = env.newDatabasePath(QString::fromLatin1(stem));
    if (pathOut)
        *pathOut = path;
    if (!server.create(env.remote(path))) {
        ADD_FAILURE() << server.error().toStdString();
        return false;
    }
    if (alias)
        model.SetAlias(alias);
    model.SetHost(env.host.toUtf8());
    model.SetName(path.toUtf8());
    model.SetLogin(env.user.toUtf8());
    model.SetPassword(env.password.toUtf8());
    model.SetCharSet("UTF8");
    model.ClearModifications(false);
    for (const char* sql : schema)
        if (!server.exec(QString::fromUtf8(sql))) {
            ADD_FAILURE() << server.error().toStdString() << " " << sql;
            return false;
        }
    return true;
}

// A scratch database and a model of it for each test, dropped afterwards.
struct LiveDatabaseTest : ::testing::Test {
    IscTestDb admin;
    QString path;
    std::unique_ptr<TIFDatabase> dbPtr{CreateMetaObject<TIFDatabase>(nullptr)};
    TIFDatabase& db = *dbPtr;

    // stem names the database file; schema runs in every database the fixture opens.
    LiveDatabaseTest(const char* stem, const char* alias, std::span<const char* const> schema = {})
        : FStem(stem), FAlias(alias), FSchema(schema)
    {
    }

    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        ASSERT_TRUE(OpenLiveDatabase(admin, db, FStem, FAlias, FSchema, &path));
    }
    void TearDown() override { Close(admin, db); }

    // A further database with the fixture's schema, its alias the stem.
    bool Open(IscTestDb& server, TIFDatabase& model, const char* stem) const
    {
        return OpenLiveDatabase(server, model, stem, stem, FSchema);
    }
    static void Close(IscTestDb& server, TIFDatabase& model)
    {
        if (model.GetConnected())
            model.Disconnect();
        if (server.handle())
            server.drop();
    }
    void Exec(const QString& sql)
    {
        ASSERT_TRUE(admin.exec(sql)) << admin.error().toStdString() << " " << sql.toStdString();
    }
    // Runs the compile sequence of an object statement by statement.
    static void RunSequence(IscTestDb& server, TIFMetaItem* item)
    {
        TIFCompileSequence* sequence = item->GetCompileSequence();
        for (int32_t i = 0; i < sequence->Count(); ++i) {
            QString sql = sequence->GetItem(i)->GetSQLText().trimmed();
            if (sql.endsWith(QLatin1Char(';')))
                sql.chop(1);
            EXPECT_TRUE(server.exec(sql)) << sql.toStdString() << "\n"
                                          << server.error().toStdString();
        }
    }

private:
    const char* FStem;
    const char* FAlias;
    std::span<const char* const> FSchema;
};

} // namespace harlock::test
