// Statement life cycles, shared connections, statistics and timeouts.
#include "platform/fib/FibPerformance.h"
#include "tests/platform/fib/FibTestDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <thread>

namespace harlock {
namespace {

using test::FibTestDb;

TEST(FibUsage, ProceduresCursorsAndTransactionEnds)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_usage"));
    t.exec(
        QStringLiteral("create procedure twice (a integer) returns (b integer, c varchar(10)) as "
                       "begin b = :a * 2; c = 'x' || :a; end"));
    auto proc = t.query(QStringLiteral("execute procedure twice(:a)"));
    // Set as A though the text says :a, so the lookup ignores case. The procedure's single result
    // row can be read right after ExecQuery, with no Next: 4 gives 8 and x4.
    proc->ParamByName(QStringLiteral("A")).SetAsInteger(4);
    proc->ExecQuery();
    EXPECT_EQ(proc->StatementType(), isc_info_sql_stmt_exec_procedure);
    ASSERT_EQ(proc->FieldCount(), 2);
    EXPECT_EQ(proc->FieldByName(QStringLiteral("B")).AsInteger(), 8);
    EXPECT_EQ(proc->FieldByName(QStringLiteral("C")).AsString(), QStringLiteral("x4"));

    // A cursor that its transaction's end closed closes quietly.
    auto sel = t.query(QStringLiteral("select rdb$relation_name from rdb$relations"));
    sel->ExecQuery();
    EXPECT_TRUE(sel->Open());
    t.tr->Commit();
    EXPECT_NO_THROW(sel->Close());
    EXPECT_FALSE(sel->Open());
    // The statement stays prepared and runs on the next transaction.
    sel->ExecQuery();
    EXPECT_FALSE(sel->Eof());
    EXPECT_TRUE(sel->Bof());
    sel->Next();
    EXPECT_FALSE(sel->Bof());
    // Records count from 1 and ExecQuery already fetches the first, so one Next leads to record 2.
    EXPECT_EQ(sel->RecordNumber(), 2);
    sel->Close();

    // Changing the text unprepares; ExecuteImmediate runs on the query's transaction.
    sel->SetSQLText(QStringLiteral("select count(*) from rdb$database"));
    EXPECT_FALSE(sel->Prepared());
    sel->ExecQuery();
    EXPECT_EQ(sel->Fields(0).AsInteger(), 1);
    sel->Close();
    sel->ExecuteImmediate(QStringLiteral("create table later (x integer)"));
    // The new table has to be committed before the next query that names it is prepared.
    t.tr->Commit();
    auto later = t.query(QStringLiteral("select count(*) from later"));
    later->ExecQuery();
    EXPECT_EQ(later->Fields(0).AsInteger(), 0);
    later->Close();

    // Options: without qoStartTransaction an inactive transaction is an error.
    t.tr->Commit();
    // The commit above left no transaction running, and without the option ExecQuery throws
    // instead of starting one.
    later->SetOptions({});
    EXPECT_THROW(later->ExecQuery(), EFIBClientError);
    later->SetOptions(qoStartTransaction | qoAutoCommit);
    auto ins = t.query(QStringLiteral("insert into later values (1)"));
    ins->SetOptions(qoStartTransaction | qoAutoCommit);
    ins->ExecQuery();
    t.tr->Rollback(); // the insert was committed already
    // Finds the row although the rollback came after the insert, which proves that qoAutoCommit
    // committed it.
    later->ExecQuery();
    EXPECT_EQ(later->Fields(0).AsInteger(), 1);
    later->Close();
    t.tr->Commit();
}

TEST(FibUsage, TwoThreadsShareOneAttachment)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_threads"));
    t.exec(QStringLiteral("create table th (w integer, n integer)"));
    // Each thread has its own transaction and queries; only the attachment is shared. The error
    // counters are separate too and are read after the joins, so they need no lock.
    auto work = [&](int who, int& errors) {
        TFIBTransaction tr;
        tr.SetDefaultDatabase(t.db.get());
        TFIBQuery ins, sel;
        ins.SetDatabase(t.db.get());
        ins.SetTransaction(&tr);
        ins.SetSQLText(QStringLiteral("insert into th values (:w, :n)"));
        sel.SetDatabase(t.db.get());
        sel.SetTransaction(&tr);
        sel.SetSQLText(QStringLiteral("select count(*) from th where w = :w"));
        // An exception that left the thread function would end the whole program, so it is turned
        // into an error count.
        try {
            for (int i = 0; i < 200; ++i) {
                ins.ParamByName(QStringLiteral("w")).SetAsInteger(who);
                ins.ParamByName(QStringLiteral("n")).SetAsInteger(i);
                ins.ExecQuery();
                sel.ParamByName(QStringLiteral("w")).SetAsInteger(who);
                sel.ExecQuery();
                // A transaction sees its own inserts, and the filter on w hides the other thread's
                // rows: the count is 1 at i = 0 and 200 at i = 199. Another number means that the
                // threads got in each other's way.
                if (sel.Fields(0).AsInteger() != i + 1)
                    ++errors;
                sel.Close();
            }
            tr.Commit();
        } catch (const std::exception&) {
            ++errors;
        }
    };
    int e1 = 0, e2 = 0;
    std::thread a([&] { work(1, e1); });
    std::thread b([&] { work(2, e2); });
    a.join();
    b.join();
    EXPECT_EQ(e1, 0);
    EXPECT_EQ(e2, 0);
}

TEST(FibUsage, PerformanceMeasuresTheDifferences)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_perf"));
    t.exec(QStringLiteral("create table pf (id integer)"));
    t.exec(QStringLiteral("insert into pf select rdb$relation_id from rdb$relations"));
    auto sel = t.query(QStringLiteral("select * from pf"));
    TFIBPerformance& perf = t.db->Performance();
    // Start and Finish each mark one end of the measured span, so the execution and all fetches
    // must lie between them. Finish gets the query before it is closed, since the row count and
    // the plan belong to it.
    perf.Start();
    sel->ExecQuery();
    int64_t n = 0;
    while (!sel->Eof()) {
        ++n;
        sel->Next();
    }
    perf.Finish(sel.get());
    EXPECT_TRUE(perf.Available);
    EXPECT_EQ(perf.Rows, n);
    EXPECT_TRUE(perf.PlanText.startsWith(QStringLiteral("PLAN"))) << perf.PlanText.toStdString();
    EXPECT_GT(perf.Fetches, 0);
    EXPECT_GT(perf.CurrentMemory, 0);
    bool found = false;
    for (const TFIBTablePerformance& tp : perf.Tables)
        if (tp.Name == QLatin1String("PF")) {
            found = true;
            // The table has no index, so the select reads each row once in a full scan and the
            // counter equals the rows fetched.
            EXPECT_EQ(tp.Counts[0], n); // read without index
        }
    EXPECT_TRUE(found);
    TFIBPerformance copy;
    copy.Assign(perf);
    EXPECT_EQ(copy.Rows, n);
    sel->Close();
}

TEST(FibUsage, TransactionTimeoutEndsTheTransaction)
{
    HARLOCK_REQUIRE_FB_SERVER();
    FibTestDb t(QStringLiteral("dal_timeout"));
    t.tr->SetTimeoutAction(taRollback);
    // 50 ms, set before the transaction starts. The test never ends the transaction itself.
    t.tr->SetTimeout(50);
    t.tr->StartTransaction();
    QElapsedTimer timer;
    timer.start();
    // Keeps the event loop running so that the timeout can be handled on this thread, and gives up
    // after 3 seconds so that a missing timeout fails the test instead of hanging it.
    while (t.tr->Active() && timer.elapsed() < 3000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_FALSE(t.tr->Active());
}

} // namespace
} // namespace harlock

#include "platform/fib/FibBlobStream.h"

namespace harlock {
namespace {

TEST(FibUsage, BlobStreamsWriteAndReadInSegments)
{
    HARLOCK_REQUIRE_FB_SERVER();
    test::FibTestDb t(QStringLiteral("dal_blobs"));
    t.exec(QStringLiteral("create table bl (id integer, b blob sub_type 0)"));
    t.tr->StartTransaction();
    // Three full segments and a short fourth, so both the split and the incomplete last piece are
    // covered.
    QByteArray data(3 * TFIBBlobStream::SegmentSize + 17, '\0');
    // The pattern repeats every 251 bytes, which does not divide the 1000-byte read below: byte
    // 1000 is 247, not 0, so a read that began again at the start would show.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i % 251);
    // The BLOB is written first and then tied to a row by its id. Both happen in the same
    // transaction, because the id of a BLOB not yet stored in a row is valid only there.
    const ISC_QUAD id = TFIBBlobStream::WriteBlob(*t.db, *t.tr, data);
    auto ins = t.query(QStringLiteral("insert into bl values (1, :b)"));
    ins->ParamByName(QStringLiteral("b")).SetAsQuad(id);
    ins->ExecQuery();

    auto sel = t.query(QStringLiteral("select b from bl"));
    sel->ExecQuery();
    ASSERT_FALSE(sel->Eof());
    TFIBBlobStream blob(*t.db, *t.tr);
    ASSERT_TRUE(blob.Open(sel->Fields(0).AsQuad()));
    EXPECT_EQ(blob.Size(), data.size());
    EXPECT_EQ(blob.SubType(), 0);
    char part[1000];
    EXPECT_EQ(blob.Read(part, sizeof part), int64_t(sizeof part));
    EXPECT_EQ(QByteArray(part, sizeof part), data.left(sizeof part));
    // Continues where the first read stopped, so it returns everything after the first 1000 bytes.
    // At the end a further Read gives 0 and no error.
    EXPECT_EQ(blob.ReadAll(), data.mid(sizeof part));
    EXPECT_EQ(blob.Read(part, sizeof part), 0);
    // The stream and the cursor are closed while their transaction is still active.
    blob.Close();
    sel->Close();
    t.tr->Commit();
}

} // namespace
} // namespace harlock

namespace harlock {
namespace {

// A cancel sent to an idle connection must not stay pending, or it would hit the next statement,
// here a harmless select.
TEST(FibUsage, CancelWithNothingRunningLeavesTheNextStatementAlone)
{
    HARLOCK_REQUIRE_FB_SERVER();
    test::FibTestDb t(QStringLiteral("dal_idle_cancel"));
    t.db->CancelOperation();
    auto q = t.query(QStringLiteral("select 1 from rdb$database"));
    q->ExecQuery();
    EXPECT_EQ(q->Fields(0).AsInteger(), 1);
    q->Close();
}

} // namespace
} // namespace harlock
