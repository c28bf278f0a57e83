/*
 * Checks on a live server that database properties travel correctly in both directions: changed
 * settings reach the server through the compile executor, and a difference file defined there
 * appears in the generated create statement. In both tests the model reads the properties when it
 * connects, while a separate admin connection prepares the database and, in the first one, runs
 * the statements and reads the outcome. The model disconnects before admin drops the database.
 */
#include "foundation/charsets/Charsets.h"
#include "ibmodel/IBDatabaseStatements.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

// The default character set and the linger read from the server, changed and
// applied through the compile executor, are what the server then reports; the
// values as read follow the applied ones, so nothing is left to alter.
TEST(DatabaseAlterLive, CharacterSetAndLingerApplied)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb admin;
    const QString path = env.newDatabasePath("dbalter");
    ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    db->SetHost(QString(env.host).toUtf8());
    db->SetName(path.toUtf8());
    db->SetLogin(QString(env.user).toUtf8());
    db->SetPassword(QString(env.password).toUtf8());
    db->SetCharSet("UTF8");
    // The access data set above is not a change to the database, so it is cleared before the real
    // changes are made.
    db->ClearModifications(false);
    ASSERT_TRUE(db->Connect());

    // Fixes the starting values, so that WIN1251 and 15 below are real changes and produce
    // statements.
    EXPECT_EQ(GetIBCharsetName(TIBCharset(db->GetDefaultCharsetId())), QString("UTF8"));
    EXPECT_EQ(db->GetLinger(), 0);
    db->SetDefaultCharsetId(int(IBCharsetFromName("WIN1251")));
    db->SetLinger(15);
    QStringList failures;
    // Stands in for the executor and runs each statement over the admin connection. It goes on
    // after a failure to collect all messages, and returns true only if there were none.
    CompileExecutorHook() = [&](QObject*, TIFCompileSequence* sequence, QObject*, bool, int32_t,
                                int32_t, bool) {
        for (int64_t i = 0; i < sequence->Count(); ++i)
            if (!admin.exec(sequence->GetStatement(i)->GetSQLText()))
                failures.append(admin.error());
        return failures.isEmpty();
    };
    db->ApplyCompileSequence();
    // The lambda refers to locals of this test, so the global hook is emptied as soon as it has
    // been used.
    CompileExecutorHook() = nullptr;
    EXPECT_TRUE(failures.isEmpty()) << failures.join("\n").toStdString();
    // An empty text means that the values as read have caught up with the applied ones. Otherwise
    // the same change would be scripted again.
    EXPECT_EQ(db->GetAlterStatement(), QString());
    db->Disconnect();

    QList<QStringList> rows;
    // Asks the system table directly, so the result does not rest on what the model believes. The
    // trim removes the blanks that pad the name.
    ASSERT_TRUE(admin.query("select trim(rdb$character_set_name), rdb$linger from rdb$database",
                            &rows));
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows[0], QStringList({"WIN1251", "15"}));
    admin.drop();
}

// The difference file of a database is written as DIFFERENCE FILE, not as a
// secondary FILE clause.
TEST(DatabaseAlterLive, DifferenceFileInCreateStatement)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb admin;
    const QString path = env.newDatabasePath("dbdiff");
    ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
    const QString delta = path + ".delta";
    // Has to happen before the model connects, as the properties are read from the server then.
    ASSERT_TRUE(admin.exec(QString("alter database add difference file '%1'").arg(delta)))
        << admin.error().toStdString();
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    db->SetHost(QString(env.host).toUtf8());
    db->SetName(path.toUtf8());
    db->SetLogin(QString(env.user).toUtf8());
    db->SetPassword(QString(env.password).toUtf8());
    ASSERT_TRUE(db->Connect());
    const QString create = GetCreateStatement(db.get());
    db->Disconnect();
    EXPECT_TRUE(create.contains(QString("\r\n  DIFFERENCE FILE '%1'").arg(delta)))
        << create.toStdString();
    // The two blanks stand directly before FILE, so the line with DIFFERENCE FILE cannot match,
    // only a secondary file clause would.
    EXPECT_FALSE(create.contains("\r\n  FILE ")) << create.toStdString();
    admin.drop();
}
