// The data grid's jobs that read rows again from the server (a header click that sorts, the
// filter box's check) over a network that goes silent as the user starts them: the window
// answers, the waiting frame's Cancel ends the job within the cancel bound and the grid is
// the user's again.
#include "dataview/run/IBDataFm.h"
#include "platform/db/FIBDataSet.h"
#include "platform/fib/FibCancelWatch.h"
#include "shell/dialogs/WaitingFm.h"
#include "tests/dataview/run/PumpUntil.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "tests/support/SilentNetwork.h"
#include "tests/support/TcpProxy.h"
#include "widgets/grid/Grid.h"
#include "widgets/grid/GridFilter.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace harlock {
namespace {

using test::pumpUntil;

const char* const Schema[] = {
    "create table BIG (N integer not null primary key, V integer)",
    "execute block as declare i integer = 0; begin while (i < 20000) do begin "
    "insert into BIG values (:i, :i); i = i + 1; end end",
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

    test::TTcpProxy Proxy;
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

} // namespace
} // namespace harlock
