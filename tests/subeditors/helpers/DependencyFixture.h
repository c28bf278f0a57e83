#pragma once
// The database the dependency tests read: a view over three columns of a table, a
// procedure reading it, a trigger on it, a recursive procedure, a domain used by a column
// and a parameter, a table whose computed column calls a stored function, and a table
// nothing depends on.

#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/subeditors/helpers/LiveSubEditorFixture.h"

#include <QString>

#include <gtest/gtest.h>

#include <memory>

namespace harlock::test {

// Creates the database (a new file named after the prefix); empty when it fails.
inline QString CreateDependencyDatabase(const char* prefix)
{
    const FbTestEnv& env = FbTestEnv::get();
    const QString path = env.newDatabasePath(prefix);
    IscTestDb admin;
    if (!admin.create(env.remote(path)))
        return {};
    for (const char* sql : {
             "CREATE DOMAIN DQ AS INTEGER",
             "CREATE TABLE T (A INTEGER, B INTEGER, C INTEGER, D DQ)",
             "CREATE TABLE LONE (X INTEGER)",
             "CREATE VIEW V AS SELECT A, B, C FROM T",
             "CREATE PROCEDURE P RETURNS (N INTEGER) AS BEGIN SELECT COUNT(*) FROM T INTO :N; SUSPEND; END",
             "CREATE PROCEDURE R (I DQ) AS BEGIN IF (I > 0) THEN EXECUTE PROCEDURE R (I - 1); END",
             "CREATE TRIGGER TR FOR T BEFORE INSERT AS BEGIN NEW.A = 1; END",
             "CREATE FUNCTION F (X INTEGER) RETURNS INTEGER AS BEGIN RETURN X + 1; END",
             "CREATE TABLE TC (K INTEGER, CC COMPUTED BY (F(K)))",
         }) {
        if (!admin.exec(sql)) {
            ADD_FAILURE() << sql;
            return {};
        }
    }
    admin.detach();
    return path;
}

// A live test over a dependency database made once for the suite (named after Suite's
// Prefix), connected afresh for each test; it skips without a server.
template <class Suite>
class TDependencyLiveTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (FbTestEnv::get().available())
            SuitePath() = CreateDependencyDatabase(Suite::Prefix);
    }

    void SetUp() override
    {
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        ASSERT_FALSE(SuitePath().isEmpty());
        Db = ConnectTestDatabase(Suite::Prefix, SuitePath());
        ASSERT_TRUE(Db);
    }

    static QString& SuitePath()
    {
        static QString path;
        return path;
    }

    std::unique_ptr<TIFDatabase> Db;
};

} // namespace harlock::test
