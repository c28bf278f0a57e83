// The data grid's jobs that read rows again from the server (a header click that sorts, the
// filter box's check) over a network that goes silent as the user starts them: the window
// answers, the waiting frame's Cancel ends the job within the cancel bound and the grid is
// the user's again.
#include "dataview/run/IBDataFm.h"
#include "platform/db/FIBDataSet.h"
#include "platform/fib/FibCancelWatch.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibErrors.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibServerCallGuard.h"
#include "platform/fib/FibTransaction.h"
#include "shell/dialogs/WaitingFm.h"
#include "tests/dataview/run/PumpUntil.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "tests/support/SilentNetwork.h"
#include "tests/support/TcpProxy.h"
#include "widgets/grid/Grid.h"
#include "widgets/grid/GridFilter.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScopeGuard>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace harlock {
namespace {

using test::pumpUntil;

const char* const Schema[] = {
    "create table BIG (N integer not null primary key, V integer)",
    "execute block as declare i integer = 0; begin while (i < 20000) do begin "
    "insert into BIG values (:i, :i); i = i + 1; end end",
    "create table DET (ID integer not null primary key, N integer, X integer)",
    "insert into DET values (1, 0, 10)",
    "insert into DET values (2, 0, 20)",
};

class TSilentFrame : public TIBDataFrame {
public:
    TSilentFrame()
    {
        OnAsk = [this](const QString& text, const QStringList&) {
            Said << text;
            return 0;
        };
        OnShowError = [this](const QString& text) { Said << text; };
    }
    using TIBDataFrame::GetSQLText;
    using TIBDataFrame::SendPostedRecords;
    QStringList Said;
};

struct GridSilentServerLive : test::LiveDatabaseTest {
    GridSilentServerLive() : LiveDatabaseTest("grid_silent", "GRIDSILENT", Schema) {}

    void SetUp() override
    {
        LiveDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(Proxy.Start(), 0);
        ASSERT_TRUE(test::ConnectThrough(db, Proxy));
        db.GetFIBDatabase()->SetWaitForRestoreConnect(60000);
    }
    void TearDown() override
    {
        Proxy.SetForwarding(true);
        if (db.GetConnected()) {
            try {
                db.Disconnect();
            } catch (const std::exception&) {
            }
        }
        LiveDatabaseTest::TearDown();
    }
    static bool Idle(TIBDataFrame& f) { return !f.IsRunning() && !f.Grid()->Loading(); }
    // V of the row as the server has it committed.
    QString Committed(int n)
    {
        QList<QStringList> rows;
        if (!admin.query(QStringLiteral("select V from BIG where N = %1").arg(n), &rows) ||
            rows.isEmpty())
            return admin.error();
        return rows[0].value(0).trimmed();
    }
    // A frame of the table editor with every row of BIG.
    std::unique_ptr<TSilentFrame> OpenTable()
    {
        db.LoadAllRowsMode = true;
        auto f = std::make_unique<TSilentFrame>();
        f->SetHost(hkTableEditor, nullptr);
        f->SetDatabase(&db);
        f->resize(800, 500);
        f->show();
        f->SetTableName(QStringLiteral("BIG"));
        f->ReopenTableData(true);
        EXPECT_TRUE(pumpUntil([&] { return Idle(*f) && f->qData()->Active(); }, 20000))
            << f->Said.join('|').toStdString();
        return f;
    }
    // Row n's V typed and posted in the grid (kept as a cached update).
    static void TypeValue(TSilentFrame& f, int n, int value)
    {
        TpFIBDataSet* ds = f.qData();
        ASSERT_TRUE(ds->Locate(QStringLiteral("N"), n));
        ds->Edit();
        ds->FieldByName(QStringLiteral("V"))->SetValue(value);
        ds->Post();
        ASSERT_TRUE(ds->UpdatesPending());
    }

    // The server call guard armed until the result goes; the network then answers too.
    auto ArmCallGuard()
    {
        TFIBServerCallGuard::Arm(true);
        return qScopeGuard([this] {
            TFIBServerCallGuard::SetServerSilent(false);
            TFIBServerCallGuard::Arm(false);
            TFIBServerCallGuard::TakeCalls();
            Proxy.SetForwarding(true);
        });
    }
    // Runs the job on a silent network that the window's own timer lets answer again: the
    // job waits for the server in a worker, no client call made on the window's thread. A
    // window's thread blocked in a call meets the rescue instead, and fails.
    void ExpectWaitInAWorker(const std::function<void()>& job, const char* what)
    {
        TFIBServerCallGuard::TakeCalls();
        test::TSilenceEndedByTheWindow silence(Proxy);
        silence.Begin();
        job();
        silence.JobEnded();
        TFIBServerCallGuard::SetServerSilent(false);
        const QList<TFIBServerCallGuard::TCall> calls = TFIBServerCallGuard::TakeCalls();
        EXPECT_TRUE(calls.isEmpty()) << TFIBServerCallGuard::Describe(calls).toStdString();
        EXPECT_TRUE(silence.AnsweredWhileWaiting())
            << what << " did not wait for the server in a worker";
    }
    // DET's rows as the schema made them.
    void ResetDetails()
    {
        for (const char* sql :
             {"delete from DET where ID > 2", "update or insert into DET values (1, 0, 10)",
              "update or insert into DET values (2, 0, 20)"})
            ASSERT_TRUE(admin.exec(QString::fromLatin1(sql))) << admin.error().toStdString();
    }
    // A detail level on DET under the table's rows, opened for the row N = 0.
    static TDataSet* AddDetail(TSilentFrame& f)
    {
        TAddLevelResult level;
        level.ParentLevel = f.RootView()->Level();
        level.Caption = QStringLiteral("DET");
        level.MasterFields = QStringLiteral("N");
        level.DetailFields = QStringLiteral("N");
        level.Sql = level.SqlPar = QStringLiteral("select * from DET");
        TGridView* view = f.AddLevel(level);
        EXPECT_NE(view, nullptr);
        if (!view)
            return nullptr;
        EXPECT_TRUE(pumpUntil([&] { return Idle(f); }, 20000)) << f.Said.join('|').toStdString();
        for (const TLevelInfo& info : f.LevelInfos())
            if (info.Level == view->Level())
                return info.DataSet;
        return nullptr;
    }
    // DET's rows reset and the table opened, its detail level on DET open for the row N = 0.
    void OpenWithDetail(std::unique_ptr<TSilentFrame>& f, TDataSet*& ds)
    {
        ASSERT_NO_FATAL_FAILURE(ResetDetails());
        f = OpenTable();
        ASSERT_TRUE(f->qData()->Locate(QStringLiteral("N"), 0));
        ds = AddDetail(*f);
        ASSERT_TRUE(ds && ds->Active());
    }
    // DET's rows as the server has them committed: "ID:X,...".
    QString CommittedDetails()
    {
        QList<QStringList> rows;
        if (!admin.query(QStringLiteral("select list(ID || ':' || X) from (select * from DET "
                                        "order by ID)"),
                         &rows) ||
            rows.isEmpty())
            return admin.error();
        return rows[0].value(0).trimmed();
    }

    test::TTcpProxy Proxy;
};

// A detail level's change typed and ready for its post (or the row for its delete).
struct TDetailChange {
    const char* Name;
    void (*Type)(TDataSet& ds);
    void (*Send)(TDataSet& ds);
    // DET on the server once the change is stored.
    const char* Stored;
};

const TDetailChange DetailChanges[] = {
    {"edit",
     [](TDataSet& ds) {
         ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), 1));
         ds.Edit();
         ds.FieldByName(QStringLiteral("X"))->SetValue(99);
     },
     [](TDataSet& ds) { ds.Post(); }, "1:99,2:20"},
    {"insert",
     [](TDataSet& ds) {
         ds.Append();
         ds.FieldByName(QStringLiteral("ID"))->SetValue(50);
         ds.FieldByName(QStringLiteral("N"))->SetValue(0);
         ds.FieldByName(QStringLiteral("X"))->SetValue(5);
     },
     [](TDataSet& ds) { ds.Post(); }, "1:10,2:20,50:5"},
    {"delete", [](TDataSet& ds) { ASSERT_TRUE(ds.Locate(QStringLiteral("ID"), 2)); },
     [](TDataSet& ds) { ds.Delete(); }, "1:10"},
};

void ClickHeader(TGridView* view, const QString& field)
{
    auto* table = qobject_cast<TGridTableView*>(view);
    ASSERT_NE(table, nullptr);
    TGridColumn* column = view->ColumnByFieldName(field);
    ASSERT_NE(column, nullptr);
    QHeaderView* header = table->Table()->horizontalHeader();
    const int section = column->Index();
    const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                    header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
}

// Each job started by the user's click while the server is silent: the waiting frame
// offers Cancel, whose click gives the grid back within the bound, nothing left running
// or waiting, and the rows shown are not taken for the job's answer.
TEST_F(GridSilentServerLive, ASortOrFilterThatReadsTheRowsAgainEndsWithinTheBoundOfItsCancel)
{
    struct Case {
        const char* name;
        int host;
        bool loadAll, sqlSort, sqlFilter;
        // Prepares the grid (the server answering) and returns the user's click.
        void (*prepare)(TSilentFrame& f);
        void (*click)(TSilentFrame& f);
        // Whether the job the click started has begun (it may end cancelled).
        bool (*begun)(TSilentFrame& f);
    } cases[] = {
        {"a table sorted by the server", hkTableEditor, true, true, false, nullptr,
         [](TSilentFrame& f) { ClickHeader(f.RootView(), QStringLiteral("V")); },
         [](TSilentFrame& f) {
             return f.GetSQLText(f.qData()).contains(QStringLiteral("ORDER BY V"));
         }},
        {"a table filtered by the server", hkTableEditor, true, false, true,
         [](TSilentFrame& f) {
             TGridFilterCriteria* criteria = f.RootView()->Filter();
             criteria->BeginUpdate();
             criteria->AddItem(QStringLiteral("N"), foLess, 100, QStringLiteral("100"));
             criteria->SetActive(true);
             criteria->EndUpdate();
         },
         [](TSilentFrame& f) {
             auto* table = qobject_cast<TGridTableView*>(f.RootView());
             QCheckBox* check = table ? table->FilterBox()->findChild<QCheckBox*>() : nullptr;
             ASSERT_NE(check, nullptr);
             ASSERT_TRUE(check->isChecked());
             QTest::mouseClick(check, Qt::LeftButton, {}, QPoint(8, check->height() / 2));
         },
         [](TSilentFrame& f) {
             return !f.GetSQLText(f.qData()).contains(QStringLiteral("WHERE"));
         }},
        {"a statement's result in grid mode sorted on the client", hkSQLEditor, false, false, false,
         nullptr, [](TSilentFrame& f) { ClickHeader(f.RootView(), QStringLiteral("V")); },
         [](TSilentFrame& f) {
             return f.Grid()->Loading() || f.frmWaiting->IsShowing() || f.qData()->AllFetched();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        db.LoadAllRowsMode = c.loadAll;
        db.SQLSort = c.sqlSort;
        db.SQLFilter = c.sqlFilter;
        auto f = std::make_unique<TSilentFrame>();
        f->SetHost(c.host, nullptr);
        f->SetDatabase(&db);
        f->resize(800, 500);
        f->show();
        if (c.host == hkTableEditor) {
            f->SetTableName(QStringLiteral("BIG"));
            f->ReopenTableData(true);
        } else {
            f->SetSQL(QStringLiteral("select N, V from BIG order by N"));
            f->RefreshData();
        }
        ASSERT_TRUE(pumpUntil([&] { return Idle(*f) && f->qData()->Active(); }, 20000))
            << f->Said.join('|').toStdString();
        ASSERT_NE(f->RootView(), nullptr);
        if (c.prepare) {
            c.prepare(*f);
            ASSERT_TRUE(pumpUntil(
                [&] { return f->GetSQLText(f->qData()).contains(QStringLiteral("WHERE")); },
                10000));
            ASSERT_TRUE(pumpUntil([&] { return Idle(*f) && f->qData()->Active(); }, 20000))
                << f->Said.join('|').toStdString();
        }
        if (!c.loadAll) {
            ASSERT_FALSE(f->qData()->AllFetched()) << "the whole result came with the first page";
        }
        f->Said.clear();
        const qint64 afterCancel =
            test::RunSilentAndCancel(Proxy, f->frmWaiting->objectName(), [&] {
                c.click(*f);
                bool begun = false;
                pumpUntil(
                    [&] {
                        return (begun = begun || c.begun(*f)) && Idle(*f) &&
                               !f->frmWaiting->IsShowing();
                    },
                    60000);
            });
        ASSERT_GE(afterCancel, 0) << "no Cancel was offered while the window answered";
        EXPECT_LT(afterCancel, CancelBoundMs + 3000);
        EXPECT_TRUE(Idle(*f));
        EXPECT_FALSE(f->frmWaiting->IsShowing());
        EXPECT_TRUE(f->Grid()->isEnabled());
        // A sort whose rows never came whole shows no sort order.
        if (c.host == hkSQLEditor) {
            EXPECT_TRUE(f->RootView()->SortedColumns().empty());
        }
        f.reset();
        if (db.GetConnected())
            db.Disconnect();
        ASSERT_TRUE(test::ConnectThrough(db, Proxy));
    }
}

// A grid with a connection of its own connects it in a worker behind the waiting frame as it
// is bound to a connected database. On a silent server its Cancel ends the connect within the
// cancel bound and leaves the grid an unconnected copy that its next statement connects, the
// server answering again; a connect the server refuses still says so.
TEST_F(GridSilentServerLive,
       AGridsOwnConnectionConnectsBehindTheWaitingFrameWhoseCancelLeavesTheGridUsable)
{
    ASSERT_FALSE(db.SharedConnection);
    auto f = std::make_unique<TSilentFrame>();
    f->SetHost(hkSQLEditor, nullptr);
    f->resize(800, 500);
    f->show();
    QString raised;
    const qint64 afterCancel =
        test::RunSilentAndCancel(Proxy, QStringLiteral("frmServerWorkWaiting"), [&] {
            try {
                f->SetDatabase(&db);
            } catch (const EIBDataFrameConnectCancelled& e) {
                raised = e.Message();
            }
        });
    ASSERT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
    EXPECT_LT(afterCancel, CancelBoundMs + 3000);
    EXPECT_EQ(raised, QStringLiteral("Connecting to the database was cancelled"));
    ASSERT_NE(f->SeparateDatabase(), nullptr);
    EXPECT_FALSE(f->SeparateDatabase()->GetConnected());
    EXPECT_EQ(f->GetWorkDatabase(), f->SeparateDatabase());

    f->SetSQL(QStringLiteral("select N, V from BIG order by N"));
    f->RefreshData();
    ASSERT_TRUE(pumpUntil([&] { return Idle(*f) && f->qData()->Active(); }, 20000))
        << f->Said.join('|').toStdString();
    ASSERT_NE(f->SeparateDatabase(), nullptr);
    EXPECT_TRUE(f->SeparateDatabase()->GetConnected());
    EXPECT_TRUE(f->Said.isEmpty()) << f->Said.join('|').toStdString();
    f.reset();

    // A login the server refuses: the grid keeps no connection of its own.
    const QByteArray password = db.GetPassword();
    db.SetPassword("not-the-password");
    const auto restore = qScopeGuard([&] { db.SetPassword(password); });
    auto refused = std::make_unique<TSilentFrame>();
    try {
        refused->SetDatabase(&db);
        ADD_FAILURE() << "the connect did not fail";
    } catch (const EIBDataFrameConnectionFail& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Unable to connect to database"));
    }
    EXPECT_EQ(refused->SeparateDatabase(), nullptr);
}

// A commit or a rollback gives the grid's own connection a new attachment, connected behind
// the waiting frame. On a silent server its Cancel ends the wait within the cancel bound and
// the grid keeps the attachment it had; an answering server's new attachment takes the old
// one's place. Either way the open rows stay and the grid reads again.
TEST_F(GridSilentServerLive, TheNewAttachmentAfterATransactionEndsConnectsBehindTheWaitingFrame)
{
    ASSERT_FALSE(db.SharedConnection);
    // The new attachments' address.
    test::TTcpProxy next;
    ASSERT_NE(next.Start(), 0);
    struct TCase {
        const char* Name;
        bool Commit;
        bool Silent;
    };
    for (const TCase& c :
         {TCase{"commit, silent", true, true}, TCase{"rollback, silent", false, true},
          TCase{"commit, answering", true, false}}) {
        SCOPED_TRACE(c.Name);
        db.SetPort(QByteArray::number(Proxy.Port()));
        auto f = std::make_unique<TSilentFrame>();
        f->SetHost(hkSQLEditor, nullptr);
        f->resize(800, 500);
        f->show();
        f->SetDatabase(&db);
        f->SetSQL(QStringLiteral("select N, V from BIG order by N"));
        f->RefreshData();
        ASSERT_TRUE(pumpUntil([&] { return Idle(*f) && f->qData()->Active(); }, 20000))
            << f->Said.join('|').toStdString();
        ASSERT_TRUE(f->IsInTransaction());
        const int rows = f->qData()->RecordCount();
        const int open = Proxy.Open();
        const int accepted = next.Accepted();
        db.SetPort(QByteArray::number(next.Port()));
        const auto end = [&] { c.Commit ? f->CommitWork() : f->RollbackWork(); };
        if (c.Silent) {
            const qint64 afterCancel =
                test::RunSilentAndCancel(next, QStringLiteral("frmServerWorkWaiting"), end);
            ASSERT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
            EXPECT_LT(afterCancel, CancelBoundMs + 3000);
            EXPECT_EQ(Proxy.Open(), open);
        } else {
            end();
            EXPECT_EQ(next.Accepted(), accepted + 1);
            // The old attachment is detached off the window's thread.
            EXPECT_TRUE(pumpUntil([&] { return Proxy.Open() < open; }, 20000));
        }
        EXPECT_FALSE(f->IsInTransaction());
        ASSERT_TRUE(f->qData()->Active());
        EXPECT_EQ(f->qData()->RecordCount(), rows);
        ASSERT_TRUE(f->SeparateDatabase()->GetConnected());
        f->RefreshData();
        EXPECT_TRUE(pumpUntil([&] { return Idle(*f) && f->qData()->Active(); }, 20000));
        EXPECT_GT(f->qData()->RecordCount(), 0);
        EXPECT_TRUE(f->Said.isEmpty()) << f->Said.join('|').toStdString();
        f.reset();
    }
    db.SetPort(QByteArray::number(Proxy.Port()));
}

// Ending the grid's transaction while the server does not answer: the server work waits off
// the window's thread (a timer on it keeps firing, no client call is made on it meanwhile),
// and once the network answers again the end is done as asked.
TEST_F(GridSilentServerLive, AnEndOfTheTransactionOnASilentServerWaitsInAWorkerAndEndsOnceItAnswers)
{
    struct TCase {
        const char* Name;
        void (*End)(TSilentFrame& f);
        bool InTransactionAfter;
        // V of row 0 committed on the server once the end is done.
        const char* Stored;
        // The records were sent in the open transaction: a commit afterwards stores them.
        bool Sent;
    } cases[] = {
        {"commit", [](TSilentFrame& f) { f.CommitWork(); }, false, "-5", false},
        {"commit keeping the rows", [](TSilentFrame& f) { EXPECT_TRUE(f.CommitKeepingData()); },
         true, "-5", false},
        {"rollback", [](TSilentFrame& f) { f.RollbackWork(); }, false, "0", false},
        {"posted records sent", [](TSilentFrame& f) { EXPECT_TRUE(f.SendPostedRecords()); }, true,
         "0", true},
    };
    const auto disarm = ArmCallGuard();
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto f = OpenTable();
        ASSERT_TRUE(f->qData()->Active());
        TypeValue(*f, 0, -5);
        ASSERT_TRUE(f->IsInTransaction());
        ExpectWaitInAWorker([&] { c.End(*f); }, "the end");
        EXPECT_TRUE(f->Said.isEmpty()) << f->Said.join('|').toStdString();
        EXPECT_EQ(f->IsInTransaction(), c.InTransactionAfter);
        EXPECT_EQ(Committed(0), QString::fromLatin1(c.Stored));
        if (c.Sent) {
            EXPECT_FALSE(f->qData()->UpdatesPending());
            f->CommitWork();
            EXPECT_EQ(Committed(0), QStringLiteral("-5"));
        }
        if (f->IsInTransaction())
            f->RollbackWork();
        f.reset();
        ASSERT_TRUE(admin.exec(QStringLiteral("update BIG set V = 0 where N = 0")));
    }
}

// A commit whose server stops answering once the change is in the transaction: the waiting
// frame offers Cancel, which gives the window back within the cancel bound, the attachment
// given up; the user is told that whether the change was committed is not known, and the
// grid holds no transaction any more. A rollback given up so ends quietly: the server drops
// the transaction with its attachment. Either way the grid reads its rows again afterwards.
TEST_F(GridSilentServerLive, ACommitCancelledOnASilentServerEndsWithinTheBoundItsOutcomeNotKnown)
{
    // Each case changes a row of its own: a transaction the server still holds for a given
    // up attachment keeps its row locked.
    struct TCase {
        const char* Name;
        void (*End)(TSilentFrame& f);
        bool Commits;
        int Row;
    } cases[] = {
        {"commit", [](TSilentFrame& f) { f.CommitWork(); }, true, 1},
        {"commit keeping the rows", [](TSilentFrame& f) { f.CommitKeepingData(); }, true, 11},
        {"rollback", [](TSilentFrame& f) { f.RollbackWork(); }, false, 21},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto f = OpenTable();
        ASSERT_TRUE(f->qData()->Active());
        ASSERT_TRUE(f->IsInTransaction());
        {
            // The change the commit would store, made in the grid's transaction.
            TFIBQuery change;
            change.SetDatabase(f->GetWorkDatabase()->GetFIBDatabase());
            change.SetTransaction(f->trData());
            change.SetSQLText(QStringLiteral("update BIG set V = -7 where N = %1").arg(c.Row));
            change.ExecQuery();
            change.FreeHandle();
        }
        QString raised;
        const qint64 afterCancel =
            test::RunSilentAndCancel(Proxy, QStringLiteral("frmServerWorkWaiting"), [&] {
                try {
                    c.End(*f);
                } catch (const EFIBCommitOutcomeUnknown& e) {
                    raised = e.Message();
                }
            });
        ASSERT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
        EXPECT_LT(afterCancel, CancelBoundMs + 3000);
        if (c.Commits) {
            EXPECT_EQ(raised,
                      QStringLiteral("The connection to the server was lost while the transaction "
                                     "was being committed: it is not known whether the changes "
                                     "were committed."));
        } else {
            EXPECT_TRUE(raised.isEmpty()) << raised.toStdString();
            EXPECT_EQ(Committed(c.Row), QString::number(c.Row));
        }
        EXPECT_FALSE(f->IsInTransaction());
        EXPECT_TRUE(Idle(*f));
        EXPECT_TRUE(f->Grid()->isEnabled());
        f->Said.clear();
        f->ReopenTableData(true);
        EXPECT_TRUE(pumpUntil([&] { return Idle(*f) && f->qData()->Active(); }, 20000))
            << f->Said.join('|').toStdString();
        EXPECT_GT(f->qData()->RecordCount(), 0) << f->Said.join('|').toStdString();
        f.reset();
        if (db.GetConnected())
            db.Disconnect();
        ASSERT_TRUE(test::ConnectThrough(db, Proxy));
    }
}

// A grid let go of (its window goes) with a change sent in its open transaction, the user
// answering Commit, while the server does not answer: the commit waits no longer than the
// cancel bound, the attachment given up, and the user is told that whether the change was
// committed is not known, not that it will be rolled back.
TEST_F(GridSilentServerLive, AGridLetGoOfOnASilentServerEndsItsCommitWithinTheBound)
{
    auto f = OpenTable();
    ASSERT_TRUE(f->qData()->Active());
    QStringList said;
    f->OnShowError = [&said](const QString& text) { said << text; };
    f->OnAsk = [&said](const QString& text, const QStringList&) {
        said << text;
        return 0; // Commit
    };
    TypeValue(*f, 31, -3);
    ASSERT_TRUE(f->SendPostedRecords()) << said.join('|').toStdString();
    ASSERT_TRUE(f->IsInTransaction());
    said.clear();
    TBaseDataFrame* frame = f.release();
    QElapsedTimer took;
    {
        test::TSilenceRescue rescue(Proxy);
        Proxy.SetForwarding(false);
        took.start();
        FreeDataFrame(frame);
        rescue.End();
    }
    const qint64 ms = took.elapsed();
    Proxy.SetForwarding(true);
    EXPECT_EQ(frame, nullptr);
    EXPECT_LT(ms, CancelBoundMs + 3000);
    ASSERT_EQ(said.size(), 2) << said.join('|').toStdString();
    EXPECT_EQ(said[1], QStringLiteral(
                           "The connection to the server was lost while the transaction was being "
                           "committed: it is not known whether the changes were committed."));
}

// The message of the server error that ends raises; empty when it raises none.
QString RaisedReason(const std::function<void()>& end)
{
    try {
        end();
    } catch (const EFIBError& e) {
        return e.Message();
    }
    return {};
}

// A change the server refuses as the transaction ends (a key that is there already) stops
// the commit with the server's reason, off the window's thread as well; the typed rows stay
// pending in the open transaction, for the user to correct.
TEST_F(GridSilentServerLive, AChangeTheServerRefusesStopsTheCommitWithItsReasonAndKeepsTheEdits)
{
    struct TCase {
        const char* Name;
        // The server's reason as the end gives it.
        QString (*End)(TSilentFrame& f);
    } cases[] = {
        {"commit", [](TSilentFrame& f) { return RaisedReason([&] { f.CommitWork(); }); }},
        {"commit keeping the rows",
         [](TSilentFrame& f) { return RaisedReason([&] { f.CommitKeepingData(); }); }},
        {"posted records sent",
         [](TSilentFrame& f) {
             EXPECT_FALSE(f.SendPostedRecords());
             return f.Said.join('|');
         }},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Name);
        auto f = OpenTable();
        ASSERT_TRUE(f->qData()->Active());
        TypeValue(*f, 2, -9);
        TpFIBDataSet* ds = f->qData();
        ds->Append();
        ds->FieldByName(QStringLiteral("N"))->SetValue(3);
        ds->FieldByName(QStringLiteral("V"))->SetValue(3);
        ds->Post();
        const QString reason = c.End(*f);
        EXPECT_TRUE(reason.contains(QStringLiteral("violation of PRIMARY or UNIQUE KEY")))
            << reason.toStdString();
        EXPECT_TRUE(f->IsInTransaction());
        EXPECT_TRUE(ds->UpdatesPending());
        EXPECT_EQ(Committed(2), QStringLiteral("2"));
        f->RollbackWork();
        EXPECT_FALSE(f->IsInTransaction());
        f.reset();
    }
}

// A detail level writes a change at once: on an auto-commit database the post or delete is
// committed as it is sent. Its server part waits off the window's thread (a timer on it keeps
// firing, no client call is made on it meanwhile) and, the network answering again, the
// change is stored as asked.
TEST_F(GridSilentServerLive, ADetailLevelsPostOrDeleteWaitsInAWorkerAndIsStoredOnceTheServerAnswers)
{
    const auto disarm = ArmCallGuard();
    const auto restore = qScopeGuard([&] { db.SetAutoCommit(false); });
    for (const bool autoCommit : {true, false})
        for (const TDetailChange& c : DetailChanges) {
            SCOPED_TRACE(std::string(c.Name) +
                         (autoCommit ? ", auto-commit" : ", own transaction"));
            ASSERT_NO_FATAL_FAILURE(ResetDetails());
            db.SetAutoCommit(autoCommit);
            auto f = OpenTable();
            ASSERT_TRUE(f->qData()->Locate(QStringLiteral("N"), 0));
            TDataSet* ds = AddDetail(*f);
            ASSERT_TRUE(ds && ds->Active());
            ASSERT_EQ(ds->RecordCount(), 2);
            c.Type(*ds);
            ExpectWaitInAWorker([&] { EXPECT_NO_THROW(c.Send(*ds)); }, "the change");
            QCoreApplication::processEvents();
            EXPECT_TRUE(f->Said.isEmpty()) << f->Said.join('|').toStdString();
            EXPECT_EQ(ds->State(), dsBrowse);
            EXPECT_TRUE(f->IsInTransaction());
            EXPECT_EQ(CommittedDetails().toStdString(), autoCommit ? c.Stored : "1:10,2:20");
            if (!autoCommit) {
                f->CommitWork();
                EXPECT_EQ(CommittedDetails().toStdString(), c.Stored);
            }
            f.reset();
        }
}

// A detail level's post or delete on an auto-commit database while the server does not
// answer: the waiting frame offers Cancel, which gives the window back within the cancel
// bound, the attachment given up. The record stays as the user typed it (a deleted row
// stays), the failure is shown, and nothing of the change is stored; sent again, the server
// answering, it is.
TEST_F(GridSilentServerLive, ADetailLevelsChangeCancelledOnASilentServerKeepsTheRecordAsTyped)
{
    const auto restore = qScopeGuard([&] { db.SetAutoCommit(false); });
    db.SetAutoCommit(true);
    for (const TDetailChange& c : DetailChanges) {
        SCOPED_TRACE(c.Name);
        std::unique_ptr<TSilentFrame> f;
        TDataSet* ds = nullptr;
        ASSERT_NO_FATAL_FAILURE(OpenWithDetail(f, ds));
        c.Type(*ds);
        const TDataSetState typed = ds->State();
        const QList<QVariant> values = [&] {
            QList<QVariant> v;
            for (const char* name : {"ID", "N", "X"})
                v << ds->FieldByName(QLatin1String(name))->Value();
            return v;
        }();
        bool failed = false;
        const qint64 afterCancel =
            test::RunSilentAndCancel(Proxy, QStringLiteral("frmServerWorkWaiting"), [&] {
                try {
                    c.Send(*ds);
                } catch (const Exception&) {
                    failed = true;
                }
            });
        ASSERT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
        EXPECT_LT(afterCancel, CancelBoundMs + 3000);
        EXPECT_TRUE(failed) << "the cancelled change was taken for done";
        EXPECT_TRUE(Idle(*f));
        EXPECT_TRUE(f->Grid()->isEnabled());
        EXPECT_EQ(ds->State(), typed);
        QList<QVariant> now;
        for (const char* name : {"ID", "N", "X"})
            now << ds->FieldByName(QLatin1String(name))->Value();
        EXPECT_EQ(now, values);
        if (typed == dsBrowse) {
            EXPECT_EQ(ds->RecordCount(), 2);
        }
        EXPECT_TRUE(pumpUntil([&] { return !f->Said.isEmpty(); }, 10000));
        EXPECT_TRUE(f->Said.value(0).contains(ConnectionLostText()))
            << f->Said.join('|').toStdString();
        EXPECT_EQ(CommittedDetails(), QStringLiteral("1:10,2:20"));
        // The server answering again, the user sends the change once more: it gets a new
        // attachment, as a post of the main level does, and is stored.
        f->Said.clear();
        EXPECT_NO_THROW(c.Send(*ds));
        EXPECT_EQ(ds->State(), dsBrowse);
        EXPECT_EQ(CommittedDetails().toStdString(), c.Stored);
        QCoreApplication::processEvents();
        EXPECT_TRUE(f->Said.isEmpty()) << f->Said.join('|').toStdString();
        f.reset();
        ASSERT_TRUE(test::ConnectThrough(db, Proxy));
    }
}

// A detail level's auto-committed post whose server stops answering once its commit has
// begun (the server's commit trigger marks the start, then takes its time): Cancel gives the
// window back within the cancel bound; the user is told that whether the change was committed
// is not known, and the record stays as typed.
TEST_F(GridSilentServerLive, ADetailLevelsAutoCommitLeftWithoutItsAnswerSaysItsOutcomeIsNotKnown)
{
    const char* const slowCommit[] = {
        "create table COMMIT_BEGUN (ID integer)",
        "create trigger DET_SLOW_COMMIT for DET before update as begin "
        "if (new.X = 777) then rdb$set_context('USER_SESSION', 'SLOW_COMMIT', '1'); end",
        "create trigger SLOW_COMMIT on transaction commit as declare t timestamp; begin "
        "if (rdb$get_context('USER_SESSION', 'SLOW_COMMIT') = '1') then begin "
        "rdb$set_context('USER_SESSION', 'SLOW_COMMIT', null); "
        "in autonomous transaction do insert into COMMIT_BEGUN values (1); "
        "t = cast('now' as timestamp); "
        "while (datediff(millisecond from t to cast('now' as timestamp)) < 8000) do t = t; "
        "end end",
    };
    for (const char* sql : slowCommit)
        ASSERT_TRUE(admin.exec(QString::fromLatin1(sql))) << admin.error().toStdString();
    const auto restore = qScopeGuard([&] { db.SetAutoCommit(false); });
    db.SetAutoCommit(true);
    auto f = OpenTable();
    ASSERT_TRUE(f->qData()->Locate(QStringLiteral("N"), 0));
    TDataSet* ds = AddDetail(*f);
    ASSERT_TRUE(ds && ds->Active());
    ASSERT_TRUE(ds->Locate(QStringLiteral("ID"), 1));
    ds->Edit();
    ds->FieldByName(QStringLiteral("X"))->SetValue(777);

    // The network goes silent once the server has begun the commit.
    test::TSilenceAndCancel silence(Proxy, QStringLiteral("frmServerWorkWaiting"));
    bool begun = false;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QList<QStringList> rows;
        if (admin.query(QStringLiteral("select count(*) from COMMIT_BEGUN"), &rows) &&
            !rows.isEmpty() && rows[0].value(0).trimmed() != QLatin1String("0")) {
            watch.stop();
            begun = true;
            silence.Begin();
        }
    });
    watch.start(20);
    bool failed = false;
    try {
        ds->Post();
    } catch (const Exception&) {
        failed = true;
    }
    watch.stop();
    const qint64 afterCancel = silence.End();
    ASSERT_TRUE(begun) << "the commit was not seen to begin";
    ASSERT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
    EXPECT_LT(afterCancel, CancelBoundMs + 3000);
    EXPECT_TRUE(failed);
    EXPECT_EQ(ds->State(), dsEdit);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("X"))->Value().toInt(), 777);
    EXPECT_TRUE(pumpUntil([&] { return !f->Said.isEmpty(); }, 10000));
    EXPECT_EQ(f->Said.value(0),
              QStringLiteral("The connection to the server was lost while the transaction "
                             "was being committed: it is not known whether the changes "
                             "were committed."));
    EXPECT_FALSE(f->IsInTransaction());
    EXPECT_TRUE(Idle(*f));
    EXPECT_TRUE(f->Grid()->isEnabled());
    f.reset();
}

// A record posted after the grid's transaction ended starts a new one for the change: the
// start waits on the server off the window's thread (no client call on it meanwhile), and the
// next commit stores the change.
TEST_F(GridSilentServerLive, APostAfterTheTransactionEndedStartsTheNextOneInAWorker)
{
    const auto disarm = ArmCallGuard();
    auto f = OpenTable();
    f->CommitWork();
    ASSERT_FALSE(f->IsInTransaction());
    ASSERT_TRUE(f->qData()->Active());
    TpFIBDataSet* ds = f->qData();
    ASSERT_TRUE(ds->Locate(QStringLiteral("N"), 3));
    ds->Edit();
    ds->FieldByName(QStringLiteral("V"))->SetValue(-9);
    ExpectWaitInAWorker([&] { EXPECT_NO_THROW(ds->Post()); }, "the transaction's start");
    EXPECT_TRUE(f->IsInTransaction());
    EXPECT_TRUE(ds->UpdatesPending());
    f->CommitWork();
    EXPECT_EQ(Committed(3), QStringLiteral("-9"));
    EXPECT_TRUE(f->Said.isEmpty()) << f->Said.join('|').toStdString();
    f.reset();
    ASSERT_TRUE(admin.exec(QStringLiteral("update BIG set V = 3 where N = 3")));
}

// After a commit given up on a silent server the grid's own attachment is gone, the rows
// still shown. A record posted then keeps them: the new attachment takes the old one's place
// under the open rows, and the next commit stores the change.
TEST_F(GridSilentServerLive, ARecordPostedAfterTheAttachmentWasGivenUpKeepsTheRows)
{
    ASSERT_FALSE(db.SharedConnection);
    auto f = OpenTable();
    TypeValue(*f, 0, -5);
    const qint64 afterCancel =
        test::RunSilentAndCancel(Proxy, QStringLiteral("frmServerWorkWaiting"), [&] {
            try {
                f->CommitWork();
            } catch (const Exception&) {
            }
        });
    ASSERT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
    ASSERT_FALSE(f->IsInTransaction());
    ASSERT_NE(f->SeparateDatabase(), nullptr);
    ASSERT_FALSE(f->SeparateDatabase()->GetConnected());
    TpFIBDataSet* ds = f->qData();
    ASSERT_TRUE(ds->Active());
    const int rows = ds->RecordCount();
    f->Said.clear();

    ASSERT_TRUE(ds->Locate(QStringLiteral("N"), 4));
    ds->Edit();
    ds->FieldByName(QStringLiteral("V"))->SetValue(-6);
    EXPECT_NO_THROW(ds->Post());
    ASSERT_TRUE(ds->Active()) << "the rows went with the attachment given up";
    EXPECT_EQ(ds->RecordCount(), rows);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("V"))->Value().toInt(), -6);
    EXPECT_TRUE(ds->UpdatesPending());
    EXPECT_TRUE(f->IsInTransaction());
    EXPECT_TRUE(f->SeparateDatabase()->GetConnected());
    f->CommitWork();
    EXPECT_EQ(Committed(4), QStringLiteral("-6"));
    EXPECT_TRUE(f->Said.isEmpty()) << f->Said.join('|').toStdString();
    f.reset();
    ASSERT_TRUE(admin.exec(QStringLiteral("update BIG set V = 4 where N = 4")));
}

// The end of the grid's transaction with a detail level open: the level reads its rows again
// for the master's current row, and that read waits on the server off the window's thread as
// the end does (no client call on it meanwhile). The level shows its rows afterwards.
TEST_F(GridSilentServerLive, AnEndOfTheTransactionWithADetailLevelOpenReadsItsRowsInAWorker)
{
    const auto disarm = ArmCallGuard();
    struct Case {
        const char* name;
        // A value of the master's current row typed before the end: posted, or still in edit.
        enum { None, Posted, Editing } typed;
        void (*end)(TSilentFrame& f);
    } cases[] = {
        {"commit", Case::None, [](TSilentFrame& f) { f.CommitWork(); }},
        {"commit of a posted value", Case::Posted, [](TSilentFrame& f) { f.CommitWork(); }},
        {"commit of a value in edit", Case::Editing, [](TSilentFrame& f) { f.CommitWork(); }},
        {"retaining commit of a value in edit", Case::Editing,
         [](TSilentFrame& f) { f.CommitKeepingData(); }},
        {"rollback", Case::None, [](TSilentFrame& f) { f.RollbackWork(); }},
        {"rollback of a posted value", Case::Posted, [](TSilentFrame& f) { f.RollbackWork(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<TSilentFrame> f;
        TDataSet* ds = nullptr;
        ASSERT_NO_FATAL_FAILURE(OpenWithDetail(f, ds));
        ASSERT_TRUE(f->IsInTransaction());
        if (c.typed == Case::Posted) {
            ASSERT_NO_FATAL_FAILURE(TypeValue(*f, 0, -5));
        } else if (c.typed == Case::Editing) {
            f->qData()->Edit();
            f->qData()->FieldByName(QStringLiteral("V"))->SetValue(-5);
        }
        ASSERT_TRUE(pumpUntil([&] { return Idle(*f); }, 20000));
        ExpectWaitInAWorker([&] { c.end(*f); }, "the detail level's read");
        EXPECT_TRUE(pumpUntil([&] { return Idle(*f); }, 20000));
        EXPECT_TRUE(ds->Active());
        EXPECT_EQ(ds->RecordCount(), 2);
        EXPECT_TRUE(f->Said.isEmpty()) << f->Said.join('|').toStdString();
        f.reset();
        ASSERT_TRUE(admin.exec(QStringLiteral("update BIG set V = 0 where N = 0")));
    }
}

// A commit gives the grid's own connection a new attachment while a detail level is open,
// whose rows the master's kept rows read again in a transaction of the old attachment: that
// transaction goes with the old attachment, which is let go of whole, and the grid goes on
// on the new one.
TEST_F(GridSilentServerLive, ACommitWithADetailLevelOpenLetsTheOldAttachmentGo)
{
    ASSERT_FALSE(db.SharedConnection);
    // The new attachment's address.
    test::TTcpProxy next;
    ASSERT_NE(next.Start(), 0);
    const auto restore = qScopeGuard([&] { db.SetPort(QByteArray::number(Proxy.Port())); });
    auto f = OpenTable();
    ASSERT_TRUE(f->qData()->Locate(QStringLiteral("N"), 0));
    TDataSet* ds = AddDetail(*f);
    ASSERT_TRUE(ds && ds->Active());
    const int open = Proxy.Open();
    db.SetPort(QByteArray::number(next.Port()));
    f->CommitWork();
    EXPECT_EQ(next.Open(), 1);
    EXPECT_TRUE(pumpUntil([&] { return Proxy.Open() < open; }, 20000))
        << "the old attachment was not let go of";
    // The level reads its rows again in the background, on the new attachment.
    ASSERT_TRUE(pumpUntil([&] { return Idle(*f) && ds->Active(); }, 20000))
        << f->Said.join('|').toStdString();
    EXPECT_EQ(ds->RecordCount(), 2);
    TypeValue(*f, 0, -5);
    f->CommitWork();
    EXPECT_EQ(Committed(0), QStringLiteral("-5"));
    EXPECT_TRUE(f->Said.isEmpty()) << f->Said.join('|').toStdString();
    f.reset();
    ASSERT_TRUE(admin.exec(QStringLiteral("update BIG set V = 0 where N = 0")));
}

// DET's X values of the level's rows in their order: "30,40".
QString DetailValues(TDataSet& ds)
{
    QStringList values;
    for (ds.First(); !ds.Eof(); ds.Next())
        values << ds.FieldByName(QStringLiteral("X"))->AsString();
    return values.join(QLatin1Char(','));
}

// In "Load Visible Rows" mode (the table's many rows switch to it) a detail level reads the
// rows of its master's current row. A Down key that moves the master to another row returns
// at once on a silent server, the level's read waiting in a worker; the level then shows the
// rows of the master's current row, a read that a further move overtook never shown, and a
// window closed meanwhile goes within the cancel bound.
TEST_F(GridSilentServerLive, AMasterRowChangeReadsTheDetailLevelInAWorker)
{
    ASSERT_NO_FATAL_FAILURE(ResetDetails());
    for (const char* sql :
         {"insert into DET values (3, 1, 30)", "insert into DET values (4, 2, 40)",
          "insert into DET values (5, 2, 50)"})
        ASSERT_TRUE(admin.exec(QString::fromLatin1(sql))) << admin.error().toStdString();
    const auto disarm = ArmCallGuard();
    struct Case {
        const char* name;
        // Down keys on the master's rows while the server is silent.
        int moves;
        bool closeWindow;
        const char* shown;
    } cases[] = {
        {"one row down", 1, false, "30"},
        {"a second row down while the first row's read waits", 2, false, "40,50"},
        {"the window closed while the read waits", 1, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto f = OpenTable();
        ASSERT_FALSE(f->LoadAllHolds());
        TAddLevelResult level;
        level.ParentLevel = f->RootView()->Level();
        level.Caption = QStringLiteral("DET");
        level.MasterFields = QStringLiteral("N");
        level.DetailFields = QStringLiteral("N");
        level.Sql = QStringLiteral("select * from DET order by ID");
        level.SqlPar = QStringLiteral("select * from DET where N = :N order by ID");
        TGridView* view = f->AddLevel(level);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(pumpUntil([&] { return Idle(*f); }, 20000)) << f->Said.join('|').toStdString();
        QPointer<TDataSet> ds = view->DataSet();
        ASSERT_TRUE(ds && ds->Active() && ds->DataSource());
        EXPECT_EQ(DetailValues(*ds), QStringLiteral("10,20"));
        auto* root = qobject_cast<TGridTableView*>(f->RootView());
        ASSERT_NE(root, nullptr);
        root->SetMasterRowExpanded(0, true);
        root->Table()->setFocus();
        // From the master's first row onto its detail's row.
        QTest::keyClick(root->Table(), Qt::Key_Down);
        ASSERT_TRUE(pumpUntil([&] { return Idle(*f); }, 20000));
        ASSERT_EQ(f->qData()->FieldByName(QStringLiteral("N"))->AsInteger(), 0);

        TFIBServerCallGuard::TakeCalls();
        TFIBServerCallGuard::SetServerSilent(true);
        auto rescue = std::make_unique<test::TSilenceRescue>(Proxy);
        Proxy.SetForwarding(false);
        for (int i = 1; i <= c.moves; ++i) {
            QTest::keyClick(root->Table(), Qt::Key_Down);
            ASSERT_FALSE(Proxy.Forwarding()) << "the key waited for the server";
            EXPECT_EQ(f->qData()->FieldByName(QStringLiteral("N"))->AsInteger(), i);
            QCoreApplication::processEvents();
        }
        EXPECT_TRUE(f->IsRunning());
        const QList<TFIBServerCallGuard::TCall> calls = TFIBServerCallGuard::TakeCalls();
        EXPECT_TRUE(calls.isEmpty()) << TFIBServerCallGuard::Describe(calls).toStdString();
        TFIBServerCallGuard::SetServerSilent(false);
        if (c.closeWindow) {
            QPointer<QObject> data = f->qData();
            QElapsedTimer took;
            took.start();
            f.reset();
            const qint64 ms = took.elapsed();
            EXPECT_FALSE(Proxy.Forwarding()) << "the close waited for the server";
            rescue.reset();
            EXPECT_LT(ms, CancelBoundMs + 3000);
            // What the read still held goes once it hands back.
            EXPECT_TRUE(pumpUntil(
                [&] {
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    return ds.isNull() && data.isNull();
                },
                20000));
            if (db.GetConnected())
                db.Disconnect();
            ASSERT_TRUE(test::ConnectThrough(db, Proxy));
            continue;
        }
        rescue.reset();
        ASSERT_TRUE(pumpUntil([&] { return Idle(*f) && ds && ds->Active(); }, 20000))
            << f->Said.join('|').toStdString();
        EXPECT_EQ(view->DataSet(), ds.data());
        EXPECT_EQ(DetailValues(*ds), QString::fromLatin1(c.shown));
        EXPECT_EQ(f->qData()->FieldByName(QStringLiteral("N"))->AsInteger(), c.moves);
        // The first row no longer shows the rows of the row the focus went to.
        EXPECT_EQ(root->ExpandedMasterRecord(), -1);
        EXPECT_FALSE(f->frmWaiting->IsShowing());
        EXPECT_TRUE(f->Said.isEmpty()) << f->Said.join('|').toStdString();
    }
}

} // namespace
} // namespace harlock
