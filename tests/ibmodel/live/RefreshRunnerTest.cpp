/*
 * Runs ExecuteRefreshQuery on a newly created database and checks what it returns and what it
 * tells its target. The fixture makes the database and its tables through its own admin
 * attachment, then points a TIFDatabase at the same path; the runner opens and closes that second
 * connection itself. TestTarget records the runner's callbacks, and the row routine collects the
 * first column of the fetched rows into target.Names. The request's SQL and bound values come from
 * Tables(), so a test varies the count mode, the stop point or the SQL.
 */
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBRefreshRunner.h"
#include "platform/fib/FibQuery.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {
// A registered database made in both creation steps.
std::unique_ptr<harlock::TIFDatabase> NewDatabase()
{
    return std::unique_ptr<harlock::TIFDatabase>(
        harlock::CreateMetaObject<harlock::TIFDatabase>(nullptr));
}
} // namespace
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

struct TestTarget : IRefreshTarget {
    IConnectionInterface* Connection = nullptr;
    bool Progress = false, Second = false;
    // The -1 values mean "not set": ProgressCount keeps -1 when no count is reported, and
    // StopAfter at -1 turns the stop request off.
    int ProgressCount = -1, StopAfter = -1, Finished = 0;
    bool Interrupted = false, Done = false;
    QStringList Names;
    int LastErrorCode = 0;
    IConnectionInterface* GetRefreshConnection() override { return Connection; }
    bool UsesSecondConnection() const override { return Second; }
    bool HasRefreshProgressHandler() const override { return Progress; }
    void RefreshProgress(int count) override { ProgressCount = count; }
    // With StopAfter = 2 this turns true once two items are finished, so the third row never
    // becomes an item.
    bool StopRequested() const override { return StopAfter >= 0 && Finished >= StopAfter; }
    void SetInterrupted() override { Interrupted = true; }
    void RefreshFinished() override { Done = true; }
    void FinishRefreshedItem(void*, int number) override
    {
        // Items are numbered from zero in finishing order, so the number equals the count finished
        // before this one.
        EXPECT_EQ(number, Finished);
        ++Finished;
    }
    void RecordServerError(const EFIBError& e) override { LastErrorCode = e.IBErrorCode(); }
};

struct LiveRefresh : ::testing::Test {
    IscTestDb admin;
    std::unique_ptr<TIFDatabase> dbPtr = NewDatabase();
    TIFDatabase& db = *dbPtr;
    TestTarget target;
    TRefreshRowRoutine row = [this](TFIBQuery& q) -> void* {
        target.Names.append(q.Fields(0).AsString().trimmed());
        // The target's own address serves as the item, since FinishRefreshedItem ignores the
        // pointer it is given.
        return &target;
    };
    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        const QString path = env.newDatabasePath(QStringLiteral("refresh"));
        ASSERT_TRUE(admin.create(env.remote(path)));
        ASSERT_TRUE(admin.exec("create table t_one (a integer)"));
        ASSERT_TRUE(admin.exec("create table t_two (a integer)"));
        ASSERT_TRUE(admin.exec("create table t_three (a integer)"));
        db.SetHost(QString(env.host).toUtf8());
        db.SetName(QString(path).toUtf8());
        db.SetLogin(QString(env.user).toUtf8());
        db.SetPassword(QString(env.password).toUtf8());
        target.Connection = db.GetConnectionInterface();
    }
    void TearDown() override
    {
        if (db.GetConnected())
            db.Disconnect();
        if (admin.handle())
            admin.drop();
    }
    TRefreshRequest Tables(const QVariantList& params = {})
    {
        TRefreshRequest r;
        r.SQL = "select rdb$relation_name from rdb$relations where rdb$system_flag = 0";
        if (!params.isEmpty())
            r.SQL += " and rdb$relation_name = :P0";
        // The leading space matters: the order clause is appended straight after either the system
        // flag test or the :P0 filter.
        r.SQL += " order by 1";
        r.Params = params;
        return r;
    }
};

} // namespace

// One named object's query ends in its filter with the name bound; the whole collection's
// in its order, leaving the parameters as they were.
TEST(RefreshRequest, NameFilterOrOrder)
{
    TRefreshRequest request;
    EXPECT_EQ(NameFilterOrOrder(request, "T_TWO", "where n = :P0", " order by n"), "where n = :P0");
    EXPECT_EQ(request.Params, QVariantList{QString("T_TWO")});
    request.Params = {1};
    // An empty name selects the order clause and must not touch Params, which still holds the 1
    // set above.
    EXPECT_EQ(NameFilterOrOrder(request, {}, "where n = :P0", " order by n"), " order by n");
    EXPECT_EQ(request.Params, QVariantList{1});
}

TEST_F(LiveRefresh, RowsBecomeItemsInsideOneBracket)
{
    target.Progress = true;
    EXPECT_EQ(ExecuteRefreshQuery(target, Tables(), rcmCountForProgress, row), 3);
    // Unquoted names are stored in upper case, and "order by 1" sorts them, which puts T_THREE
    // before T_TWO.
    EXPECT_EQ(target.Names, (QStringList{"T_ONE", "T_THREE", "T_TWO"}));
    EXPECT_EQ(target.ProgressCount, 3);
    EXPECT_TRUE(target.Done);
    EXPECT_FALSE(db.GetConnected()); // the runner's own bracket closed the attachment
}

TEST_F(LiveRefresh, BoundParameterSelectsOneObject)
{
    EXPECT_EQ(ExecuteRefreshQuery(target, Tables({QString("T_TWO")}), 0, row), 1);
    EXPECT_EQ(target.Names, QStringList{"T_TWO"});
}

TEST_F(LiveRefresh, CountModesAndNoConnection)
{
    EXPECT_EQ(ExecuteRefreshQuery(target, Tables(), rcmCountForProgress, row), 3);
    EXPECT_EQ(target.ProgressCount, -1); // no handler, no count
    // A target without a connection and, below, a request without SQL both give -1, which differs
    // from 0 for a query without rows.
    TestTarget none;
    EXPECT_EQ(ExecuteRefreshQuery(none, Tables(), rcmCountRows, row), -1);
    EXPECT_EQ(ExecuteRefreshQuery(target, TRefreshRequest{}, rcmCountRows, row), -1);
}

TEST_F(LiveRefresh, StopFlagInterrupts)
{
    target.StopAfter = 2;
    EXPECT_EQ(ExecuteRefreshQuery(target, Tables(), 0, row), 2);
    EXPECT_TRUE(target.Interrupted);
    EXPECT_FALSE(target.Done);
}

TEST_F(LiveRefresh, ServerErrorIsRecordedAndRaised)
{
    TRefreshRequest bad;
    bad.SQL = "select x from no_such_table";
    EXPECT_THROW(ExecuteRefreshQuery(target, bad, 0, row), EFIBError);
    EXPECT_EQ(target.LastErrorCode, 335544569);
    EXPECT_FALSE(db.GetConnected());
    QString handled;
    // Once a handler is installed the same failing query no longer throws: the handler gets the
    // SQL and the call returns -1.
    db.Controller()->SetErrorHandler([&](const QString& sql, const QString&) { handled = sql; });
    EXPECT_EQ(ExecuteRefreshQuery(target, bad, 0, row), -1);
    EXPECT_EQ(handled, bad.SQL);
}

TEST_F(LiveRefresh, SecondConnectionRunsTheQuery)
{
    target.Second = true;
    TRefreshRequest r;
    // The query asks for the character set of the very attachment that runs it, so the answer
    // tells which connection was used.
    r.SQL = "select mon$character_set_id from mon$attachments where mon$attachment_id = "
            "current_connection";
    int charset = -1;
    EXPECT_EQ(ExecuteRefreshQuery(target, r, 0,
                                  [&](TFIBQuery& q) -> void* {
                                      charset = q.Fields(0).AsInteger();
                                      return &target;
                                  }),
              1);
    EXPECT_EQ(charset, 0); // NONE: the second connection
    // The second connection lasts no longer than the refresh that asked for it.
    EXPECT_EQ(db.GetSecondDatabase(), nullptr);
}
