/*
 * Checks how a SELECT is searched for the relations it names and for use of selectable procedures.
 * The first test works on text alone. The second creates a database through IscTestDb, connects a
 * TIFDatabase to the same path and passes that model's own connection and transaction to
 * SelectUsesProcedures, so answers come from the catalog created there.
 */
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBSelectProcedures.h"
#include "platform/fib/FibTransaction.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

TEST(SelectProcedures, RelationNames)
{
    QStringList names;
    // Unquoted names come back in upper case while quoted "Dept" keeps its spelling. P_SEL stands
    // only inside the IN subquery, so nested selects have to be searched too.
    ASSERT_TRUE(
        SelectRelationNames("select a.x from emp a join \"Dept\" d on d.id = a.dept where a.id in "
                            "(select id from p_sel(1))",
                            names));
    EXPECT_TRUE(names.contains("EMP"));
    EXPECT_TRUE(names.contains("Dept"));
    EXPECT_TRUE(names.contains("P_SEL"));
}

TEST(SelectProcedures, AskTheServer)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb admin;
    const QString path = env.newDatabasePath("selproc");
    ASSERT_TRUE(admin.create(env.remote(path)));
    ASSERT_TRUE(admin.exec("CREATE TABLE EMP (ID INTEGER)"));
    ASSERT_TRUE(admin.exec("CREATE PROCEDURE P_SEL RETURNS (ID INTEGER) AS BEGIN SUSPEND; END"));
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetHost(QString(env.host).toUtf8());
    db->SetName(path.toUtf8());
    db->SetLogin(QString(env.user).toUtf8());
    db->SetPassword(QString(env.password).toUtf8());
    db->SetCharSet(QString("UTF8").toUtf8());
    ASSERT_TRUE(db->Connect());
    TFIBTransaction* tr = db->GetInternalTransaction();
    ASSERT_TRUE(tr);
    // The question is asked inside this transaction, so it must be running before the loop. It
    // ends before Disconnect, and admin drops the database last.
    if (!tr->InTransaction())
        tr->StartTransaction();
    struct Case {
        QString sql;
        bool uses;
    } cases[] = {
        {"select * from emp", false},
        {"select * from emp e where e.id > 0", false},
        {"select * from p_sel", true},
        {"select e.id from emp e join p_sel p on p.id = e.id", true},
        {"select from where", true}, // unparsable
        {"select * from emp where 'it''s' = 'x'", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SelectUsesProcedures(*db->GetFIBDatabase(), *tr, c.sql), c.uses)
            << c.sql.toStdString();
    tr->Commit();
    db->Disconnect();
    admin.drop();
}
