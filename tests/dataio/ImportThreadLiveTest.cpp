// The import worker on the server with a test owner: its messages, commits by block, the
// manual commit question, Stop and failures.
#include "dataio/import/CustomImportF.h"
#include "dataio/import/IBDataImportF.h"
#include "dataio/import/ImportProgressFm.h"
#include "tests/dataio/ImportLiveSupport.h"
#include "tests/support/Eventually.h"
#include "tests/support/TcpProxy.h"

#include "platform/fib/FibErrors.h"
#include "shell/BaseDBDependF.h"

#include "platform/Messages.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <map>
#include <thread>

namespace harlock {
namespace {

using test::TImportLiveTest;

class TTestImportOwner : public IImportThreadOwner {
public:
    TImportEngine* GetImportEngine() override { return &Engine; }
    std::unique_ptr<TImportEngine> CreateImportEngine() override
    {
        return std::make_unique<TIBImportEngine>();
    }
    TMetaDatabase* GetImportDatabase() override { return Database; }
    void BuildEngineMap(TImportEngine& engine) override
    {
        ++MapsBuilt;
        engine.Map = Map;
    }
    TSlCharsetType GetCharsetIndex(TImportType type) override
    {
        return type == itCSV ? TSlCharsetEnums::ctUtf8 : TSlCharsetEnums::ctCp1251;
    }
    void SetRunFailed() override { Failed = true; }
    bool AskCommitTransaction() override
    {
        ++Asked;
        return Answer;
    }

    TIBImportEngine Engine;
    TMetaDatabase* Database = nullptr;
    QStringList Map;
    int MapsBuilt = 0;
    bool Failed = false;
    bool Answer = false;
    int Asked = 0;
};

// The destination on the worker's own connection; commits as the program's flavour does.
class TTestImportThread : public TImportDataThread {
public:
    TTestImportThread(TTestImportOwner* owner, TImportProgressFrame* frame, test::IscTestDb* reader)
        : TImportDataThread(owner, frame), FReader(reader)
    {
    }
    std::vector<int> SeenAfterCommit;
    std::atomic<int> Rollbacks{0};
    // Stop is asked once this many records were written (0: never).
    int StopAfterRecords = 0;
    QString SelectSQL = QStringLiteral("SELECT * FROM ORDERS");

protected:
    TIFDatabase* Ib() const { return qobject_cast<TIFDatabase*>(Database()); }
    void DoImportRecord(const TImportRecord& record) override
    {
        FRecords += record.Count;
        if (StopAfterRecords > 0 && FRecords >= StopAfterRecords)
            requestInterruption();
        TImportDataThread::DoImportRecord(record);
    }
    void CreateDestination() override { FDestination.reset(Ib()->CreateDataSet(SelectSQL)); }
    void CommitWork(bool block) override
    {
        TFIBTransaction* tr = Ib()->GetInternalTransaction();
        if (tr->Active())
            tr->Commit();
        if (block && Engine()->Options()->CommitType == ctCommitEachBlock)
            tr->StartTransaction();
        QList<QStringList> rows;
        if (FReader->query("select count(*) from ORDERS", &rows) && !rows.isEmpty())
            SeenAfterCommit.push_back(rows[0][0].trimmed().toInt());
    }
    void RollbackWork() override
    {
        ++Rollbacks;
        TFIBTransaction* tr = Ib()->GetInternalTransaction();
        if (tr && tr->Active())
            tr->Rollback();
    }

private:
    test::IscTestDb* FReader;
    int FRecords = 0;
};

// Records the messages that reach the frame.
class TMessageLog : public QObject {
public:
    explicit TMessageLog(QObject* frame) { frame->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (EventTypeMessage(event->type()) == WM_IMPORTPROGRESS) {
            auto* m = static_cast<TMessageEvent*>(event);
            Codes << int(m->WParam);
            Values << m->LParam;
            Texts << m->Text;
        }
        return false;
    }
    QList<int> Codes;
    QList<intptr_t> Values;
    QStringList Texts;
    int64_t Sum(int code) const
    {
        int64_t sum = 0;
        for (int i = 0; i < Codes.size(); ++i)
            if (Codes[i] == code)
                sum += code == ipProcessed ? std::max<intptr_t>(1, Values[i]) : Values[i];
        return sum;
    }
};

class ImportThreadLive : public TImportLiveTest {
protected:
    void SetUp() override
    {
        TImportLiveTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        Owner.Database = db.get();
        SetUpCsv(Owner.Engine, WriteOrdersCsv(20));
        Owner.Map = Owner.Engine.Map;
        Owner.Engine.Map.clear(); // the run takes the wizard's mapping of the moment
        Owner.Engine.Options()->KeyColumns = {QStringLiteral("ID")};
        ResetOrders({});
    }
    std::unique_ptr<TTestImportThread> Start()
    {
        auto thread = std::make_unique<TTestImportThread>(&Owner, &Frame, &reader);
        Log = std::make_unique<TMessageLog>(&Frame);
        thread->start();
        return thread;
    }
    void Finish(TTestImportThread& thread)
    {
        ASSERT_TRUE(test::Eventually([&] { return thread.isFinished(); }, 60000));
        QCoreApplication::sendPostedEvents();
    }
    // Twenty orders in the universal mode, the eleventh with the key of the fifth, in
    // blocks of 100; the run's end is waited for.
    void RunWithADuplicateKey(bool stopOnError)
    {
        SetUpCsv(Owner.Engine, WriteOrdersCsv(20, [](int i, QStringList& f) {
                     if (i == 10)
                         f[0] = QStringLiteral("5");
                 }));
        Owner.Map = Owner.Engine.Map;
        Owner.Engine.Map.clear();
        Owner.Engine.ImportModeType = imtUniversal;
        Owner.Engine.Options()->CommitType = ctCommitEachBlock;
        Owner.Engine.Options()->CommitRecCount = 100;
        Owner.Engine.Options()->StopOnError = stopOnError;
        TIBImportDataThread thread(&Owner, &Frame, QStringLiteral("SELECT * FROM ORDERS"));
        thread.start();
        ASSERT_TRUE(test::Eventually([&] { return thread.isFinished(); }, 60000));
        QCoreApplication::sendPostedEvents();
    }
    int OtherAttachments()
    {
        QList<QStringList> rows;
        EXPECT_TRUE(admin.query(QStringLiteral("select count(*) from mon$attachments where "
                                               "mon$attachment_id <> current_connection "
                                               "and mon$remote_pid = %1 and mon$system_flag = 0")
                                    .arg(QCoreApplication::applicationPid()),
                                &rows));
        return rows.isEmpty() ? -1 : rows[0][0].trimmed().toInt();
    }

    test::IscTestDb reader;
    TTestImportOwner Owner;
    TImportProgressFrame Frame;
    std::unique_ptr<TMessageLog> Log;

    void TearDown() override
    {
        reader.detach();
        TImportLiveTest::TearDown();
    }

public:
    void AttachReader()
    {
        ASSERT_TRUE(reader.attach(test::FbTestEnv::get().remote(path)))
            << reader.error().toStdString();
    }
};

TEST_F(ImportThreadLive, ARunReportsInOrderAndCommitsEachBlock)
{
    AttachReader();
    const int before = OtherAttachments();
    Owner.Engine.ImportModeType = imtSingleCommands;
    Owner.Engine.Options()->CommitRecCount = 7;
    Owner.Engine.Options()->CommitType = ctCommitEachBlock;
    auto thread = Start();
    EXPECT_EQ(Owner.MapsBuilt, 1);
    EXPECT_EQ(thread->Engine()->Map, Owner.Map);
    EXPECT_EQ(thread->Engine()->Encoding(), TSlCharsetEnums::ctUtf8);
    Finish(*thread);
    const QList<int>& codes = Log->Codes;
    ASSERT_GE(codes.size(), 4);
    EXPECT_EQ(codes.mid(0, 2), (QList<int>{ipState, ipTotal}));
    EXPECT_EQ(Log->Values[0], 0);
    EXPECT_EQ(codes.mid(codes.size() - 2), (QList<int>{ipState, ipFinished}));
    EXPECT_EQ(Log->Values[codes.size() - 2], 2);
    EXPECT_EQ(codes.count(ipBlockCommit), 3);
    EXPECT_EQ(codes.count(ipError), 0);
    EXPECT_EQ(Log->Sum(ipProcessed), 20);
    EXPECT_EQ(Frame.Inserted(), 20);
    EXPECT_EQ(Frame.StatusText(), QStringLiteral("Import finished successfully!"));
    EXPECT_EQ(thread->SeenAfterCommit, (std::vector<int>{7, 14, 20}));
    EXPECT_FALSE(Owner.Failed);
    EXPECT_EQ(OtherAttachments(), before);
    // The wizard's engine is untouched by the run.
    EXPECT_TRUE(Owner.Engine.Map.isEmpty());
}

TEST_F(ImportThreadLive, TheManualCommitQuestionDecides)
{
    AttachReader();
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        ResetOrders({});
        Owner.Answer = yes;
        Owner.Asked = 0;
        Owner.Engine.ImportModeType = imtBatchInsert;
        Owner.Engine.Options()->CommitType = ctCommitManually;
        auto thread = Start();
        Finish(*thread);
        EXPECT_EQ(Owner.Asked, 1);
        EXPECT_EQ(Scalar("select count(*) from ORDERS"),
                  yes ? QStringLiteral("20") : QStringLiteral("0"));
        EXPECT_EQ(thread->Rollbacks.load(), yes ? 0 : 1);
        EXPECT_EQ(Log->Codes.count(ipBlockCommit), 0);
    }
}

TEST_F(ImportThreadLive, StopCancelsTheRunningStatementAndEndsInterrupted)
{
    AttachReader();
    // Every insert into ORDERS takes seconds.
    ASSERT_TRUE(admin.exec("create trigger SLOW for ORDERS before insert as declare i integer = 0; "
                           "begin while (i < 30000000) do i = i + 1; end"));
    struct Case {
        TImportModeType type;
        TSorrelMode mode;
    };
    for (const Case& c :
         {Case{imtSingleCommands, qimInsertAll}, Case{imtBatchInsert, qimUpdateOrInsert}}) {
        SCOPED_TRACE(int(c.type));
        ResetOrders({});
        const int before = OtherAttachments();
        Owner.Engine.ImportModeType = c.type;
        Owner.Engine.Options()->ImportMode = c.mode;
        Owner.Engine.Options()->CommitType = ctCommitWhenDone;
        auto thread = Start();
        // Wait until an insert of the worker runs: the slow trigger is on a call stack (any
        // earlier statement of the run, active for a moment, must not count).
        ASSERT_TRUE(test::Eventually(
            [&] {
                QList<QStringList> rows;
                return admin.query("select count(*) from mon$call_stack where mon$object_name = 'SLOW'",
                                   &rows) &&
                       !rows.isEmpty() && rows[0][0].trimmed().toInt() > 0;
            },
            20000));
        QElapsedTimer stopped;
        stopped.start();
        thread->requestInterruption();
        Finish(*thread);
        EXPECT_LT(stopped.elapsed(), 5000);
        EXPECT_TRUE(thread->StatementCancelled());
        EXPECT_EQ(Frame.State(), TImportProgressFrame::stInterrupted);
        EXPECT_EQ(Frame.StatusText(), QStringLiteral("Interrupted by user!"));
        EXPECT_EQ(Log->Codes.count(ipState), 2);
        EXPECT_EQ(TempTables(), QStringList()) << Log->Texts.join(u'|').toStdString();
        EXPECT_EQ(OtherAttachments(), before);
        EXPECT_FALSE(Owner.Failed);
    }
}

TEST_F(ImportThreadLive, AFailureIsReportedAndLeavesNoTransaction)
{
    AttachReader();
    Owner.Engine.ImportModeType = imtBatchInsert;
    Owner.Engine.TableName = QStringLiteral("NO_SUCH");
    Owner.Engine.Options()->CommitType = ctCommitWhenDone;
    QList<QStringList> before;
    ASSERT_TRUE(admin.query("select mon$attachment_id from mon$attachments", &before));
    auto thread = Start();
    // The transaction the run started is ended before the worker lets its attachment go.
    Finish(*thread);
    EXPECT_EQ(thread->Rollbacks.load(), 1);
    EXPECT_TRUE(Owner.Failed);
    EXPECT_TRUE(Frame.ErrorLines().contains(QStringLiteral("Failed: Table NO_SUCH not found")))
        << Frame.ErrorLines().join(u'|').toStdString();
    EXPECT_EQ(Frame.StatusText(), QStringLiteral("Import finished with errors"));
    QStringList known;
    for (const QStringList& r : before)
        known << r[0].trimmed();
    QList<QStringList> open;
    ASSERT_TRUE(admin.query(
        QStringLiteral("select count(*) from mon$transactions where mon$attachment_id not in (%1)")
            .arg(known.join(u',')),
        &open));
    EXPECT_EQ(open[0][0].trimmed(), QStringLiteral("0"));
}

TEST_F(ImportThreadLive, TheFirebirdWorkerCommitsAsItsOptionSays)
{
    struct Case {
        TCommitType commit;
        TImportModeType type;
        bool answer;
        const char* rows;
        bool rollbackOnError = false; // blocks wait for the end, which commits them
    };
    const std::vector<Case> cases = {
        {ctCommitEachBlock, imtUniversal, false, "20"},
        {ctCommitEachBlock, imtBatchInsert, false, "20"},
        {ctCommitWhenDone, imtSingleCommands, false, "20"},
        {ctCommitManually, imtSingleCommands, false, "0"},
        {ctCommitManually, imtUniversal, true, "20"},
        {ctCommitEachBlock, imtUniversal, false, "20", true},
        {ctCommitEachBlock, imtBatchInsert, false, "20", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.commit) << " " << int(c.type));
        ResetOrders({});
        Owner.Answer = c.answer;
        Owner.Engine.ImportModeType = c.type;
        Owner.Engine.Options()->CommitType = c.commit;
        Owner.Engine.Options()->CommitRecCount = 6;
        Owner.Engine.Options()->RollbackOnError = c.rollbackOnError;
        TIBImportDataThread thread(&Owner, &Frame, QStringLiteral("SELECT * FROM ORDERS"));
        Log = std::make_unique<TMessageLog>(&Frame);
        thread.start();
        ASSERT_TRUE(test::Eventually([&] { return thread.isFinished(); }, 60000));
        QCoreApplication::sendPostedEvents();
        EXPECT_FALSE(thread.TransactionWasActive());
        EXPECT_EQ(Frame.StatusText(), QStringLiteral("Import finished successfully!"));
        EXPECT_EQ(Scalar("select count(*) from ORDERS"), QString::fromLatin1(c.rows));
        // The frame's committed figure is what the table holds.
        EXPECT_EQ(Frame.ValueText("Commited"), QString::fromLatin1(c.rows));
        EXPECT_EQ(Log->Codes.count(ipBlockCommit), c.rollbackOnError               ? 0
                                                   : c.commit == ctCommitEachBlock ? 4
                                                   : c.commit == ctCommitWhenDone  ? 1
                                                                                   : 0);
    }
}

// A value that does not convert (abc in the INTEGER column at file line 501 of 1,000
// rows) fails its row in every import type: never a NULL in a stored row, the log names
// line, column, value and reason, and the run ends with errors. The error options act as
// they say: the row is left out, or the run stops there, or all of it is rolled back.
TEST_F(ImportThreadLive, AValueThatDoesNotConvertFailsItsRowAsTheErrorOptionSays)
{
    ASSERT_TRUE(admin.exec("create table T1000 (ID integer, NAME varchar(20))"));
    QByteArray csv = "ID;NAME\r\n";
    for (int i = 1; i <= 1000; ++i)
        csv += (i == 500 ? QByteArray("abc") : QByteArray::number(i)) + ";name " +
               QByteArray::number(i) + "\r\n";
    const QString file = WriteFile("t1000.csv", csv);
    enum TOption { oSkip, oStop, oRollback };
    struct Expect {
        const char* rows;
        const char* note; // a status line of the log, or none
    };
    const std::map<TOption, Expect> expects = {
        {oSkip, {"999", nullptr}},
        {oStop, {"499", "The import stopped at its first failed row."}},
        {oRollback, {"0", "The import was rolled back: none of its rows are stored."}},
    };
    for (TImportModeType type : {imtUniversal, imtSingleCommands, imtBatchInsert}) {
        for (const auto& [option, expect] : expects) {
            SCOPED_TRACE(testing::Message() << "type " << int(type) << " option " << int(option));
            ASSERT_TRUE(admin.exec("delete from T1000"));
            TIBImportEngine& engine = Owner.Engine;
            engine.SetImportType(itCSV);
            engine.FileName = file;
            engine.Delimiter = QLatin1Char(';');
            engine.SetTXTSkipLines(1);
            engine.TableName = QStringLiteral("T1000");
            Owner.Map = {QStringLiteral("ID=1"), QStringLiteral("NAME=2")};
            engine.ImportModeType = type;
            engine.Options()->CommitType = ctCommitEachBlock;
            engine.Options()->CommitRecCount = 100;
            engine.Options()->StopOnError = option == oStop;
            engine.Options()->RollbackOnError = option == oRollback;
            TIBImportDataThread thread(&Owner, &Frame, QStringLiteral("SELECT * FROM T1000"));
            thread.start();
            ASSERT_TRUE(test::Eventually([&] { return thread.isFinished(); }, 60000));
            QCoreApplication::sendPostedEvents();
            EXPECT_EQ(Scalar("select count(*) from T1000"), QString::fromLatin1(expect.rows));
            EXPECT_EQ(Scalar("select count(*) from T1000 where ID is null or ID = 500"),
                      QStringLiteral("0"));
            if (option == oStop) {
                EXPECT_EQ(Scalar("select max(ID) from T1000"), QStringLiteral("499"));
            }
            EXPECT_EQ(Frame.ValueText("Commited"), QString::fromLatin1(expect.rows));
            const QStringList errors = Frame.ErrorLines();
            ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
            EXPECT_TRUE(errors[0].contains(QStringLiteral("Line 501: Column ID, value \"abc\": ")))
                << errors[0].toStdString();
            EXPECT_TRUE(errors[0].contains(QStringLiteral("integer"))) << errors[0].toStdString();
            EXPECT_EQ(Frame.Errors(), 1);
            EXPECT_EQ(Frame.StatusText(), QStringLiteral("Import finished with errors"));
            const QStringList log = Frame.LogLines();
            EXPECT_FALSE(log.filter(QStringLiteral("Import finished successfully!")).size() > 0);
            if (expect.note) {
                EXPECT_EQ(log.filter(QString::fromLatin1(expect.note)).size(), 1)
                    << log.join(u'|').toStdString();
            }
        }
    }
}

// A row the server refuses (a key that is there already) stops a run under StopOnError at
// that row in the universal mode too: the rows before it are stored, none after it.
TEST_F(ImportThreadLive, AServerErrorStopsTheRunAtItsRow)
{
    RunWithADuplicateKey(true);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Scalar("select count(*) from ORDERS"), QStringLiteral("9"));
    EXPECT_EQ(Scalar("select max(ID) from ORDERS"), QStringLiteral("9"));
    const QStringList errors = Frame.ErrorLines();
    ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Line 11: "))) << errors[0].toStdString();
    EXPECT_EQ(Frame.StatusText(), QStringLiteral("Import finished with errors"));
}

// A row the server refuses when its block of the universal mode is written one row after
// another is counted once, as an error and not as inserted, and logged with the server's
// reason; the other rows of the block are stored and counted.
TEST_F(ImportThreadLive, ARowTheServerRefusesInABlockCountsOnceAsAnError)
{
    RunWithADuplicateKey(false);
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Scalar("select count(*) from ORDERS"), QStringLiteral("19"));
    const QStringList errors = Frame.ErrorLines();
    ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("Line 11: "))) << errors[0].toStdString();
    EXPECT_TRUE(errors[0].contains(QStringLiteral("PRIMARY or UNIQUE KEY")))
        << errors[0].toStdString();
    EXPECT_EQ(Frame.ValueText("Processed"), QStringLiteral("20"));
    EXPECT_EQ(Frame.ValueText("Inserted"), QStringLiteral("19"));
    EXPECT_EQ(Frame.ValueText("Errors"), QStringLiteral("1"));
    EXPECT_EQ(Frame.ValueText("Commited"), QStringLiteral("19"));
    EXPECT_EQ(Frame.StatusText(), QStringLiteral("Import finished with errors"));
}

// Under RollbackOnError a run the user stops is undone as a whole: the blocks before the
// Stop, which waited for the run's end, are not committed either.
TEST_F(ImportThreadLive, AStoppedRunUnderRollbackOnErrorLeavesNothing)
{
    Owner.Engine.ImportModeType = imtSingleCommands;
    Owner.Engine.Options()->CommitType = ctCommitEachBlock;
    Owner.Engine.Options()->CommitRecCount = 3;
    Owner.Engine.Options()->RollbackOnError = true;
    auto thread = std::make_unique<TTestImportThread>(&Owner, &Frame, &reader);
    thread->StopAfterRecords = 7;
    Log = std::make_unique<TMessageLog>(&Frame);
    thread->start();
    Finish(*thread);
    EXPECT_EQ(Frame.StatusText(), QStringLiteral("Interrupted by user!"));
    EXPECT_EQ(Scalar("select count(*) from ORDERS"), QStringLiteral("0"));
    EXPECT_EQ(thread->Rollbacks.load(), 1);
    EXPECT_TRUE(thread->SeenAfterCommit.empty());
}

// The program's worker with a step of the test once the run has written so many records.
class TSteppedImportThread : public TIBImportDataThread {
public:
    using TIBImportDataThread::TIBImportDataThread;
    int AtRecords = 0;
    std::function<void()> OnReached;

protected:
    void DoImportRecord(const TImportRecord& record) override
    {
        FRecords += record.Count;
        if (OnReached && FRecords >= AtRecords)
            std::exchange(OnReached, nullptr)();
        TIBImportDataThread::DoImportRecord(record);
    }

private:
    int FRecords = 0;
};

// The worker's attachment through a proxy: the network goes silent, or is reset, in the
// middle of a run.
class ImportThreadProxyLive : public ImportThreadLive {
protected:
    void SetUp() override
    {
        ImportThreadLive::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(Proxy.Start(), 0);
        db->Disconnect();
        db->SetHost("127.0.0.1");
        db->SetPort(QByteArray::number(Proxy.Port()));
        db->ClearModifications(false);
        ASSERT_TRUE(db->Connect());
        Owner.Engine.Options()->CommitType = ctCommitEachBlock;
        Owner.Engine.Options()->CommitRecCount = 5;
    }
    void TearDown() override
    {
        Proxy.SetForwarding(true);
        if (db)
            try {
                db->Disconnect();
            } catch (const std::exception&) {
            }
        ImportThreadLive::TearDown();
    }
    test::TTcpProxy Proxy;
};

// Stop while the server does not answer (in a block's statement or its commit): the run
// ends within the cancel bound, the attachment dropped, and the frame's committed figure is
// what the table holds, in each import type.
TEST_F(ImportThreadProxyLive, StopOnASilentServerEndsWithinTheBoundKeepingTheCommittedBlocks)
{
    for (TImportModeType type : {imtSingleCommands, imtBatchInsert, imtUniversal}) {
        SCOPED_TRACE(int(type));
        ResetOrders({});
        Proxy.SetForwarding(true);
        if (db->IsConnectionLost() || !db->GetConnected()) {
            db->Disconnect();
            ASSERT_TRUE(db->Connect());
        }
        Owner.Engine.ImportModeType = type;
        TSteppedImportThread thread(&Owner, &Frame, QStringLiteral("SELECT * FROM ORDERS"));
        thread.AtRecords = 12;
        std::atomic<bool> silent{false};
        thread.OnReached = [&] {
            Proxy.SetForwarding(false);
            silent = true;
        };
        // A guard against a hang: the network comes back after a minute.
        std::atomic<bool> ended{false};
        std::thread rescue([&] {
            for (int i = 0; i < 1200 && !ended; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            Proxy.SetForwarding(true);
        });
        thread.start();
        ASSERT_TRUE(test::Eventually([&] { return silent.load() || thread.isFinished(); }, 60000));
        QElapsedTimer stopping;
        stopping.start();
        thread.CancelRun();
        const bool finished = test::Eventually([&] { return thread.isFinished(); }, 60000);
        const qint64 took = stopping.elapsed();
        ended = true;
        rescue.join();
        ASSERT_TRUE(finished);
        QCoreApplication::sendPostedEvents();
        EXPECT_TRUE(silent.load());
        // The bound and a margin for a loaded machine; without the drop the wait never ends.
        EXPECT_LT(took, CancelBoundMs + 3000);
        EXPECT_EQ(Frame.State(), TImportProgressFrame::stInterrupted);
        const QString stored = Scalar("select count(*) from ORDERS");
        EXPECT_EQ(Frame.ValueText("Commited"), stored);
        EXPECT_EQ(stored, QStringLiteral("10"));
    }
}

// A reset network in the middle of a run: the log says once that the connection was lost,
// naming the database, and the run ends there with the blocks committed before it.
TEST_F(ImportThreadProxyLive, ADroppedConnectionIsNamedOnceInTheLog)
{
    for (TImportModeType type : {imtSingleCommands, imtBatchInsert, imtUniversal}) {
        SCOPED_TRACE(int(type));
        ResetOrders({});
        if (db->IsConnectionLost() || !db->GetConnected()) {
            db->Disconnect();
            ASSERT_TRUE(db->Connect());
        }
        Owner.Failed = false;
        Owner.Engine.ImportModeType = type;
        TSteppedImportThread thread(&Owner, &Frame, QStringLiteral("SELECT * FROM ORDERS"));
        thread.AtRecords = 12;
        thread.OnReached = [&] {
            Proxy.DropConnections();
            QElapsedTimer closing;
            closing.start();
            while (Proxy.Open() > 0 && closing.elapsed() < 5000)
                QThread::msleep(5);
        };
        thread.start();
        ASSERT_TRUE(test::Eventually([&] { return thread.isFinished(); }, 60000));
        QCoreApplication::sendPostedEvents();
        const QStringList errors = Frame.ErrorLines();
        ASSERT_EQ(errors.size(), 1) << errors.join(u'|').toStdString();
        EXPECT_TRUE(errors[0].contains(ConnectionLostText())) << errors[0].toStdString();
        EXPECT_TRUE(errors[0].contains(path)) << errors[0].toStdString();
        EXPECT_FALSE(errors[0].contains(QStringLiteral("Transaction"))) << errors[0].toStdString();
        EXPECT_TRUE(Owner.Failed);
        EXPECT_EQ(Frame.StatusText(), QStringLiteral("Import finished with errors"));
        const QString stored = Scalar("select count(*) from ORDERS");
        EXPECT_EQ(Frame.ValueText("Commited"), stored);
        EXPECT_EQ(stored, QStringLiteral("10"));
    }
}

} // namespace
} // namespace harlock
