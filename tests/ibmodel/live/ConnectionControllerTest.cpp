/*
 * Tests the connection controller on a live server: nested connects and transactions, the second
 * connection, loss and restoration of an attachment, and error reporting. The controller asks its
 * owner to connect, and the owner opens the controller's own database object, so the two refer to
 * each other. A separate admin connection watches from outside by counting attachments in the
 * monitoring tables, and it also ends one on purpose.
 */
#include "ibmodel/IBConnection.h"
#include "platform/fib/FibQuery.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// An owner that attaches the controller's connection itself.
class TestOwner : public QObject, public IConnectionOwner {
public:
    // Set only after the controller exists, since the controller's constructor already needs the
    // owner. It has to be in place before the first Connect, which comes back to OwnerConnect.
    TConnectionController* Controller = nullptr;
    int Attaches = 0, Detaches = 0;
    bool HostLost = false;
    void OwnerConnect() override
    {
        ++Attaches;
        // Opens the database object directly. Calling the controller's Connect here would lead
        // back into this method.
        Controller->GetDatabase()->Open();
    }
    void OwnerDisconnect() override
    {
        ++Detaches;
        Controller->GetDatabase()->Close();
    }
    QObject* OwnerObject() override { return this; }
    bool OwnerHostConnectionLost() const override { return HostLost; }
};

// The owner is declared before the controller and so outlives it, as the controller keeps calling
// it.
struct LiveController : ::testing::Test {
    IscTestDb admin;
    QString path;
    TestOwner owner;
    std::unique_ptr<TConnectionController> controller;

    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        path = env.newDatabasePath(QStringLiteral("ctl"));
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        controller = std::make_unique<TConnectionController>(&owner);
        owner.Controller = controller.get();
        TpFIBDatabase* db = controller->GetDatabase();
        db->SetDBName(env.remote(path));
        db->SetDBParams({"user_name=" + env.user, "password=" + env.password, "lc_ctype=UTF8"});
    }
    void TearDown() override
    {
        // Releases the controller first, so that no attachment of its own stands in the way of the
        // drop.
        controller.reset();
        if (admin.handle())
            admin.drop();
    }
    // Counts the attachments other than admin's own and the server's system ones, so one open
    // controller connection gives 1. The condition is appended to the where clause and must begin
    // with " and ". No row at all gives -1, which no real count can equal.
    int AttachmentCount(const QString& where = QString())
    {
        QList<QStringList> rows;
        EXPECT_TRUE(admin.query("select count(*) from mon$attachments where mon$attachment_id <> "
                                "current_connection and mon$system_flag = 0" +
                                    where,
                                &rows))
            << admin.error().toStdString();
        return rows.isEmpty() ? -1 : rows[0][0].toInt();
    }
};

} // namespace

// Only the outermost pair reaches the owner. Two connects attach once and raise the count to 2,
// the first disconnect lowers it to 1 and keeps the attachment, and the second detaches.
TEST_F(LiveController, ConnectBracketsAreCounted)
{
    controller->Connect();
    controller->Connect();
    EXPECT_EQ(owner.Attaches, 1);
    EXPECT_EQ(controller->ConnectCount(), 2);
    controller->Disconnect();
    EXPECT_TRUE(controller->GetDatabase()->Connected());
    EXPECT_EQ(AttachmentCount(), 1);
    controller->Disconnect();
    EXPECT_FALSE(controller->GetDatabase()->Connected());
    EXPECT_EQ(owner.Detaches, 1);
    EXPECT_EQ(controller->ConnectCount(), 0);
    controller->Disconnect(); // not connected: nothing
    EXPECT_EQ(owner.Detaches, 1);
}

TEST_F(LiveController, TransactionBracketsAreCounted)
{
    controller->Connect();
    TFIBTransaction* tr = controller->GetTransaction();
    EXPECT_EQ(tr->Name(), QString("Harlock_Metadata_Internal_Transaction"));
    EXPECT_EQ(tr->TRParams(), (QStringList{"write", "nowait", "read_committed", "rec_version"}));
    EXPECT_TRUE(controller->StartTransaction(false));
    EXPECT_TRUE(controller->StartTransaction(false));
    EXPECT_EQ(controller->TransactionCount(), 2);
    // With false a commit closes one bracket: from 2 to 1 the transaction stays open, from 1 to 0
    // it ends.
    controller->Commit(false);
    EXPECT_TRUE(controller->InTransaction());
    controller->Commit(false);
    EXPECT_FALSE(controller->InTransaction());

    controller->StartTransaction(false);
    controller->StartTransaction(false);
    // With true the transaction ends at once, although two brackets are open, and the count falls
    // to 0.
    controller->Commit(true);
    EXPECT_FALSE(controller->InTransaction());
    EXPECT_EQ(controller->TransactionCount(), 0);

    // The count must not drop below 0, or the next start would be miscounted.
    controller->Rollback(false); // inactive: only the count
    EXPECT_EQ(controller->TransactionCount(), 0);
    controller->SetTransactionActive(true);
    EXPECT_TRUE(controller->InTransaction());
    controller->StartTransaction(false);
    // Ends the transaction in one call, even though StartTransaction was called on top of the
    // activation.
    controller->SetTransactionActive(false);
    EXPECT_FALSE(controller->InTransaction());
    controller->Disconnect();
}

// The second connection depends on the main one: it opens only while that is connected, and
// closing it leaves the main attachment alone.
TEST_F(LiveController, SecondConnectionIsItsOwnAttachmentWithCharsetNone)
{
    controller->Connect();
    controller->OpenSecondConnection(); // no-op guard is for a closed main connection
    ASSERT_NE(controller->GetSecondDatabase(), nullptr);
    EXPECT_EQ(controller->GetSecondDatabase()->CharSet(), QString("NONE"));
    EXPECT_TRUE(controller->GetSecondTransaction()->Active());
    EXPECT_EQ(AttachmentCount(), 2);
    // Character set id 0 is NONE, so this confirms on the server what CharSet() reports on the
    // client.
    EXPECT_EQ(AttachmentCount(" and mon$character_set_id = 0"), 1);
    controller->CloseSecondConnection();
    EXPECT_EQ(controller->GetSecondDatabase(), nullptr);
    EXPECT_EQ(AttachmentCount(), 1);
    controller->Disconnect();
    // The main connection is closed now, so the call does nothing and the pointer stays null.
    controller->OpenSecondConnection();
    EXPECT_EQ(controller->GetSecondDatabase(), nullptr);
}

TEST_F(LiveController, KilledAttachmentSetsLostFlagAndRestores)
{
    controller->Connect();
    TpFIBDatabase* db = controller->GetDatabase();
    QList<TOnLostConnectAction> restoreErrors;
    // The hook is global and this lambda refers to locals, so it is reset before the test ends.
    RestoreErrorHook() = [&](QObject* o, const EFIBError&, TOnLostConnectAction& a) {
        EXPECT_EQ(o, &owner);
        restoreErrors.append(a);
    };
    // Kept small so that the restoration falls well within the 15 seconds that the loop below
    // allows.
    db->SetWaitForRestoreConnect(200);

    TFIBQuery q;
    q.SetDatabase(db);
    q.SetTransaction(controller->GetTransaction());
    q.SetSQLText("select current_connection from rdb$database");
    // Reads the id of the controller's own attachment, so that admin can end exactly that one. The
    // query is closed and the transaction committed before that happens.
    controller->StartTransaction(false);
    q.ExecQuery();
    const QString id = q.Fields(0).AsString();
    q.Close();
    controller->Commit(true);

    // Deleting a row from mon$attachments makes the server end that attachment.
    ASSERT_TRUE(admin.exec("delete from mon$attachments where mon$attachment_id = " + id))
        << admin.error().toStdString();
    // Either call may be the first to notice the loss, so the exception itself is not checked,
    // only the flags afterwards.
    try {
        controller->StartTransaction(false);
        q.ExecQuery();
    } catch (const EFIBError&) {
    }
    EXPECT_TRUE(controller->IsConnectionLost());
    EXPECT_TRUE(db->ConnectionLost());
    // A second report while lost is ignored.
    TOnLostConnectAction again = laWaitRestore;
    // The action is passed by reference and comes back changed from laWaitRestore to laIgnore, so
    // a second report does not start another restoration.
    db->OnLostConnect(*db, again);
    EXPECT_EQ(again, laIgnore);

    QElapsedTimer t;
    t.start();
    while (controller->IsConnectionLost() && t.elapsed() < 15000) {
        // The restoration needs the event loop, so a plain sleep would wait in vain. The time
        // limit keeps a failed restoration from hanging the test.
        QCoreApplication::processEvents();
        QThread::msleep(20);
    }
    EXPECT_FALSE(controller->IsConnectionLost());
    EXPECT_TRUE(db->Connected());
    // Exactly one attachment: the ended one is gone, and the restoration opened no more than one.
    EXPECT_EQ(AttachmentCount(), 1);
    RestoreErrorHook() = nullptr;
    // Clears whatever bracket the interrupted StartTransaction left behind, before the connection
    // is closed.
    controller->Rollback(true);
    controller->Disconnect();
}

// Runs without connecting. A loss reported by the owner is enough for IsConnectionLost, and it
// ends as soon as the owner withdraws it.
TEST_F(LiveController, HostLostAndErrorHandler)
{
    EXPECT_FALSE(controller->IsConnectionLost());
    owner.HostLost = true;
    EXPECT_TRUE(controller->IsConnectionLost());
    owner.HostLost = false;
    // Without a handler the result is false, which tells the caller that the error is still
    // unhandled. With one, the SQL and the message are passed on and the result is true.
    EXPECT_FALSE(controller->HandleError("select 1", "boom"));
    QString seen;
    controller->SetErrorHandler(
        [&](const QString& sql, const QString& msg) { seen = sql + "|" + msg; });
    EXPECT_TRUE(controller->HandleError("select 1", "boom"));
    EXPECT_EQ(seen, QString("select 1|boom"));
}
