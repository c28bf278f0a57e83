// Cancelling one statement's call on a shared attachment against the live server.
#include "tests/platform/fib/FibTestDb.h"

#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace harlock {
namespace {

using test::FibTestDb;

constexpr int CancelledCode = 335544794; // isc_cancelled

// Runs for minutes unless stopped.
const QString LongBlock = QStringLiteral(
    "execute block returns (n bigint) as declare i bigint = 0; "
    "begin while (i < 4000000000) do i = i + 1; n = i; end");

template <typename Pred> bool waitUntil(Pred pred, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!pred() && timer.elapsed() < ms)
        QThread::msleep(5);
    return pred();
}

// A statement executed in a worker thread, with the error it ended with.
struct TBackgroundCall {
    TFIBQuery& query;
    std::atomic<bool> done{false};
    int errorCode = 0;
    std::thread worker;

    explicit TBackgroundCall(TFIBQuery& q) : query(q)
    {
        worker = std::thread([this] {
            try {
                query.ExecQuery();
            } catch (const EFIBError& e) {
                errorCode = e.IBErrorCode();
            }
            done = true;
        });
    }
    ~TBackgroundCall()
    {
        if (worker.joinable())
            worker.join();
    }
};

int selectOne(FibTestDb& t)
{
    auto q = t.query(QStringLiteral("select 1 from rdb$database"));
    q->ExecQuery();
    const int value = q->Fields(0).AsInteger();
    q->Close();
    return value;
}

TEST(FibCancelStatement, StopsTheRunningCallAndTheAttachmentAnswersAtOnce)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_cancel"));
    auto block = t.query(LongBlock);
    block->Prepare();
    const isc_stmt_handle handle = *block->Handle();
    ASSERT_NE(handle, 0u);
    EXPECT_FALSE(t.db->CancelStatement(handle)) << "nothing runs yet";

    TBackgroundCall call(*block);
    ASSERT_TRUE(waitUntil([&] { return t.db->CallInProgress() == handle; }, 60000));
    QThread::msleep(200);
    ASSERT_FALSE(call.done.load());
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(t.db->CancelStatement(handle));
    ASSERT_TRUE(waitUntil([&] { return call.done.load(); }, 5000));
    call.worker.join();
    EXPECT_EQ(call.errorCode, CancelledCode);
    EXPECT_EQ(t.db->CallInProgress(), 0u);
    EXPECT_EQ(selectOne(t), 1);
    EXPECT_LT(timer.elapsed(), 3000);
    EXPECT_FALSE(t.db->CancelStatement(handle)) << "the call has ended";
}

// A cancel sent the moment the call starts reaches the server once the call has run a
// little: each of these calls ends with the cancel error and the attachment answers. The
// select's execute ends at once and its first fetch runs on: the cancel must reach the
// fetch (or, caught between the two, be kept for it), as the program's callers ask.
TEST(FibCancelStatement, ACancelRightAtTheStartOfTheCallStillEndsIt)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_cancel_early"));
    auto block = t.query(LongBlock);
    block->Prepare();
    const isc_stmt_handle handle = *block->Handle();
    for (int round = 0; round < 10; ++round) {
        TBackgroundCall call(*block);
        ASSERT_TRUE(waitUntil([&] { return t.db->CallInProgress() == handle; }, 60000)) << round;
        EXPECT_TRUE(t.db->CancelStatement(handle, true)) << round;
        ASSERT_TRUE(waitUntil([&] { return call.done.load(); }, 5000)) << "round " << round << " never ended";
        call.worker.join();
        t.db->WithdrawCancel(handle);
        EXPECT_EQ(call.errorCode, CancelledCode) << round;
        EXPECT_EQ(selectOne(t), 1) << round;
    }
}

// A cancel sent while a call of the statement ends: the server may answer the call before
// the cancel reaches it. Asked with remember, the cancel then stops the statement's next
// call (a select's fetch after its execute); once it has stopped its own call, or asked
// without remember, the next call runs.
TEST(FibCancelStatement, ACancelThatMissesItsEndingCallStopsTheNextCallWhenRemembered)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_cancel_missed"));
    struct TCase {
        const char* Name;
        bool Remember;
        bool CallEndedCancelled;
        bool NextStopped;
    };
    const TCase cases[] = {
        {"remembered, the call ended by itself", true, false, true},
        {"remembered, the call ended cancelled", true, true, false},
        {"not remembered", false, false, false},
    };
    auto q = t.query(QStringLiteral("select 1 from rdb$database"));
    q->Prepare();
    const isc_stmt_handle handle = *q->Handle();
    ASSERT_NE(handle, 0u);
    for (const TCase& c : cases) {
        ISC_STATUS_ARRAY status{};
        {
            // The statement's call as an execute marks it, ending as the cancel is sent.
            TpFIBDatabase::TCallInProgress call(*t.db, handle, status);
            ASSERT_FALSE(call.Withheld(status)) << c.Name;
            EXPECT_TRUE(t.db->CancelStatement(handle, c.Remember)) << c.Name;
            if (c.CallEndedCancelled) {
                status[0] = isc_arg_gds;
                status[1] = CancelledCode;
                status[2] = isc_arg_end;
            }
        }
        int code = 0;
        try {
            q->ExecQuery();
            q->Close();
        } catch (const EFIBError& e) {
            code = e.IBErrorCode();
        }
        EXPECT_EQ(code, c.NextStopped ? CancelledCode : 0) << c.Name;
        t.db->WithdrawCancel(handle);
        // No cancel is left pending on the attachment.
        EXPECT_EQ(selectOne(t), 1) << c.Name;
    }
}

TEST(FibCancelStatement, ACancelForAnotherStatementSparesTheOneRunning)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_cancel_shared"));
    auto idle = t.query(QStringLiteral("select 2 from rdb$database"));
    idle->Prepare();
    auto block = t.query(LongBlock);
    block->Prepare();
    const isc_stmt_handle running = *block->Handle();
    const isc_stmt_handle other = *idle->Handle();
    ASSERT_NE(running, other);

    TBackgroundCall call(*block);
    ASSERT_TRUE(waitUntil([&] { return t.db->CallInProgress() == running; }, 60000));
    EXPECT_FALSE(t.db->CancelStatement(other));
    EXPECT_FALSE(t.db->CancelStatement(0));
    QThread::msleep(500);
    EXPECT_FALSE(call.done.load()) << "the running statement was stopped by another's cancel";
    EXPECT_TRUE(t.db->CancelStatement(running));
    ASSERT_TRUE(waitUntil([&] { return call.done.load(); }, 5000));
    call.worker.join();
    EXPECT_EQ(call.errorCode, CancelledCode);

    // The spared statement and the next ones run normally.
    idle->ExecQuery();
    EXPECT_EQ(idle->Fields(0).AsInteger(), 2);
    idle->Close();
    EXPECT_EQ(selectOne(t), 1);
}

TEST(FibCancelStatement, ASelectWaitingForItsFirstRowIsStopped)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_cancel_fetch"));
    // Opening the cursor is quick; the first fetch runs the loop.
    auto rows = t.query(QStringLiteral(
        "execute block returns (n bigint) as declare i bigint = 0; "
        "begin while (i < 4000000000) do i = i + 1; n = i; suspend; end"));
    rows->Prepare();
    ASSERT_TRUE(rows->IsSelect());
    const isc_stmt_handle handle = *rows->Handle();
    TBackgroundCall call(*rows);
    ASSERT_TRUE(waitUntil([&] { return t.db->CallInProgress() == handle; }, 60000));
    QThread::msleep(200);
    ASSERT_FALSE(call.done.load());
    EXPECT_TRUE(t.db->CancelStatement(handle));
    ASSERT_TRUE(waitUntil([&] { return call.done.load(); }, 5000));
    call.worker.join();
    EXPECT_EQ(call.errorCode, CancelledCode);
    rows->Close();
    EXPECT_EQ(selectOne(t), 1);
}

} // namespace
} // namespace harlock
