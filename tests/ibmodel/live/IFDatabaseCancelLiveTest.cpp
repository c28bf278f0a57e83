// A registered database stops its own statement and spares the others.
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <thread>

namespace harlock {
namespace {

struct IFDatabaseCancel : test::LiveDatabaseTest {
    IFDatabaseCancel() : LiveDatabaseTest("if_cancel", "CANCEL") {}
};

// A worker thread runs the long block while the test thread cancels it by statement handle.
TEST_F(IFDatabaseCancel, StopsOnlyTheStatementInProgress)
{
    ASSERT_TRUE(db.Connect());
    TpFIBDatabase* fib = db.GetFIBDatabase();
    TFIBTransaction tr;
    tr.SetDefaultDatabase(fib);
    TFIBQuery block, other;
    for (TFIBQuery* q : {&block, &other}) {
        q->SetDatabase(fib);
        q->SetTransaction(&tr);
    }
    block.SetSQLText(QStringLiteral(
        "execute block returns (n bigint) as declare i bigint = 0; "
        "begin while (i < 4000000000) do i = i + 1; n = i; end"));
    other.SetSQLText(QStringLiteral("select 3 from rdb$database"));
    block.Prepare();
    other.Prepare();
    // Copied before the worker starts, so the test thread need not touch block while it runs.
    const uint32_t handle = *block.Handle();

    EXPECT_FALSE(db.CancelOperation(handle)) << "not running";
    EXPECT_FALSE(db.CancelOperation(0));
    std::atomic<bool> done{false};
    int code = 0;
    std::thread worker([&] {
        try {
            block.ExecQuery();
        } catch (const EFIBError& e) {
            code = e.IBErrorCode();
        }
        // Set after the catch, so it turns true on a normal end and on an error alike.
        done = true;
    });
    QElapsedTimer timer;
    timer.start();
    // A cancel sent before the statement is in progress would return false, as it did for the idle
    // handle above.
    while (fib->CallInProgress() != handle && timer.elapsed() < 3000)
        QThread::msleep(5);
    EXPECT_FALSE(db.CancelOperation(*other.Handle()));
    QThread::msleep(300);
    EXPECT_FALSE(done.load());
    EXPECT_TRUE(db.CancelOperation(handle));
    timer.restart();
    while (!done && timer.elapsed() < 5000)
        QThread::msleep(5);
    // code is a plain int written by the worker, so it is read only after the join.
    worker.join();
    EXPECT_EQ(code, 335544794); // isc_cancelled
    // Success in the same transaction shows that the cancel ended the statement, not the
    // attachment or the transaction.
    other.ExecQuery();
    EXPECT_EQ(other.Fields(0).AsInteger(), 3);
    other.Close();
    tr.Commit();
}

} // namespace
} // namespace harlock
