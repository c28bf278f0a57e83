// The Firebird frame's first run of a statement through the test proxy: the update table
// and the columns are read by the worker, the fields are made on the frame's thread, and a
// cancel or the frame's end during that stage stops the run there.
#include "dataview/run/IBDataFm.h"
#include "tests/dataview/run/PumpUntil.h"

#include "platform/Quit.h"
#include "platform/db/FIBDataSet.h"
#include "platform/db/Fields.h"
#include "platform/fib/FibDatabase.h"
#include "shell/dialogs/WaitingFm.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "tests/support/TcpProxy.h"
#include "widgets/grid/Grid.h"

#include <QPointer>
#include <QPushButton>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using test::pumpUntil;

const char* const Schema[] = {
    "create table T_PK (ID integer not null primary key, NAME varchar(20))",
    "create table T_NONE (X integer, Y integer)",
    "insert into T_PK values (1, 'one')",
    "insert into T_PK values (2, 'two')",
    "insert into T_NONE values (1, 2)",
};

class TFrame : public TIBDataFrame {
public:
    TFrame()
    {
        OnAsk = [](const QString&, const QStringList&) { return 1; };
        OnShowError = [this](const QString& text) { Errors << text; };
    }
    QStringList Errors;
};

struct IBDescribeStageLive : test::LiveDatabaseTest {
    IBDescribeStageLive() : LiveDatabaseTest("ib_describe", "DESCRIBE", Schema) {}

    void SetUp() override
    {
        LiveDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_NE(Proxy.Start(), 0);
        db.SetHost("127.0.0.1");
        db.SetPort(QByteArray::number(Proxy.Port()));
        // Every frame runs on the registration's attachment, as editor windows sharing it.
        db.SharedConnection = true;
        ASSERT_TRUE(db.Connect());
    }
    void TearDown() override
    {
        Proxy.SetDelay(std::chrono::milliseconds(0));
        Proxy.SetForwarding(true);
        if (db.GetConnected()) {
            try {
                db.Disconnect();
            } catch (const std::exception&) {
            }
        }
        LiveDatabaseTest::TearDown();
    }
    std::unique_ptr<TFrame> frame()
    {
        auto f = std::make_unique<TFrame>();
        f->SetHost(hkSQLEditor, nullptr);
        f->SetDatabase(&db);
        f->resize(640, 480);
        return f;
    }
    struct TRun {
        bool Done = false, Cancelled = false;
        QString Error;
    };
    static void start(TFrame& f, const QString& sql, TRun& run)
    {
        f.SetSQL(sql);
        f.OpenWithResultCallback(
            nullptr,
            [&run](bool cancelled, const QString& error, const QString&) {
                run.Done = true;
                run.Cancelled = cancelled;
                run.Error = error;
            },
            nullptr);
    }
    static bool waitIdle(TFrame& f)
    {
        return pumpUntil([&] { return !f.IsRunning() && !f.Grid()->Loading(); }, 60000);
    }
    static QStringList names(TFrame& f)
    {
        QStringList names;
        for (TField* field : f.qData()->Fields())
            if (field->FieldName() != QLatin1String("DB_KEY"))
                names << field->FieldName();
        return names;
    }

    test::TTcpProxy Proxy;
};

// The first run returns to the event loop before any field is made; what the worker read
// decides the update table as the frame's own look-up does, and a later run of the text
// takes the kept answers at once. A list the text alone does not name (an expression) has
// its update table read by each run's worker.
TEST_F(IBDescribeStageLive, AFirstRunReadsTheUpdateTableAndColumnsInTheWorkerALaterOneAtOnce)
{
    struct Case {
        const char* sql;
        const char* table; // empty: read-only
        QStringList fields;
        bool kept;
    } cases[] = {
        {"select * from T_PK", "T_PK", {"ID", "NAME"}, true},
        {"select id, name from T_PK", "T_PK", {"ID", "NAME"}, true},
        {"select name from T_PK", "", {"NAME"}, true},
        {"select x, y from T_NONE", "T_NONE", {"X", "Y"}, true},
        {"select count(*) from T_PK", "", {"COUNT"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const QString sql = QString::fromLatin1(c.sql);
        for (const bool later : {false, true}) {
            auto f = frame();
            TRun run;
            start(*f, sql, run);
            ASSERT_TRUE(f->IsRunning());
            EXPECT_TRUE(f->frmWaiting->IsShowing());
            if (later && c.kept) {
                EXPECT_EQ(names(*f), c.fields) << "made from the kept description";
                EXPECT_EQ(f->qData()->AutoUpdateOptions().UpdateTableName, QString::fromLatin1(c.table));
            } else {
                EXPECT_TRUE(f->qData()->Fields().empty()) << "described on the frame's thread";
            }
            ASSERT_TRUE(pumpUntil([&] { return run.Done; }, 60000));
            ASSERT_TRUE(waitIdle(*f));
            EXPECT_TRUE(run.Error.isEmpty()) << run.Error.toStdString();
            ASSERT_TRUE(f->qData()->Active());
            EXPECT_EQ(names(*f), c.fields);
            EXPECT_EQ(f->qData()->AutoUpdateOptions().UpdateTableName, QString::fromLatin1(c.table));
            EXPECT_EQ((f->qData()->Tag() & 2) == 0, *c.table != 0);
            if (*c.table) {
                EXPECT_TRUE(f->qData()->CanModify());
            }
        }
    }
}

// Cancel while the worker describes the statement (each way of the network slowed): the run
// ends cancelled without an error and without opening, the attachment stays usable.
TEST_F(IBDescribeStageLive, ACancelWhileTheStatementIsDescribedEndsTheRunThere)
{
    const char* const statements[] = {
        "select * from T_PK where ID > 0",
        "select id, name from T_PK where ID > 0",
    };
    for (const char* sql : statements) {
        SCOPED_TRACE(sql);
        auto f = frame();
        Proxy.SetDelay(std::chrono::milliseconds(100));
        TRun run;
        start(*f, QString::fromLatin1(sql), run);
        ASSERT_TRUE(f->IsRunning());
        ASSERT_TRUE(f->qData()->Fields().empty());
        f->frmWaiting->CancelButton()->click();
        ASSERT_TRUE(pumpUntil([&] { return run.Done; }, 60000));
        Proxy.SetDelay(std::chrono::milliseconds(0));
        EXPECT_TRUE(run.Cancelled);
        EXPECT_TRUE(run.Error.isEmpty()) << run.Error.toStdString();
        EXPECT_FALSE(f->qData()->Active());
        EXPECT_TRUE(f->qData()->Fields().empty());
        EXPECT_FALSE(f->IsRunning());
        EXPECT_FALSE(f->frmWaiting->IsShowing());
        EXPECT_TRUE(f->Errors.isEmpty()) << f->Errors.join(QLatin1Char('|')).toStdString();
        // A live server ends the cancelled call: its attachment is not dropped.
        EXPECT_FALSE(db.GetFIBDatabase()->ConnectionLost());
        EXPECT_FALSE(db.IsConnectionLost());

        // No cancel is left over for the next run.
        TRun next;
        start(*f, QString::fromLatin1(sql), next);
        ASSERT_TRUE(pumpUntil([&] { return next.Done; }, 60000));
        ASSERT_TRUE(waitIdle(*f));
        EXPECT_FALSE(next.Cancelled);
        EXPECT_TRUE(next.Error.isEmpty()) << next.Error.toStdString();
        ASSERT_TRUE(f->qData()->Active());
        // In grid mode the rows come through the view's own fetch.
        EXPECT_TRUE(pumpUntil([&] { return f->RootView()->RecordCount() == 2; }, 60000));
        EXPECT_EQ(names(*f), (QStringList{"ID", "NAME"}));
    }
}

// A frame that goes while its statement is described asks the run to stop and lets go at
// once; what the worker uses goes when it has ended, and the attachment runs the next query.
TEST_F(IBDescribeStageLive, AFrameGoneWhileTheStatementIsDescribedLetsGoWhenTheWorkerEnds)
{
    QPointer<QObject> data;
    Proxy.SetDelay(std::chrono::milliseconds(100));
    {
        auto f = frame();
        TRun run;
        start(*f, QStringLiteral("select id, name from T_PK where NAME is not null"), run);
        ASSERT_TRUE(f->IsRunning());
        ASSERT_TRUE(f->qData()->Fields().empty());
        data = f->qData();
    }
    EXPECT_FALSE(data.isNull()) << "the worker still uses the dataset";
    ASSERT_TRUE(pumpUntil(
        [&] {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            return data.isNull();
        },
        20000));
    EXPECT_TRUE(WaitForWorkers(5000));
    Proxy.SetDelay(std::chrono::milliseconds(0));
    EXPECT_FALSE(db.GetFIBDatabase()->ConnectionLost());
    EXPECT_FALSE(db.IsConnectionLost());
    auto next = frame();
    TRun run;
    start(*next, QStringLiteral("select id, name from T_PK where NAME is not null"), run);
    ASSERT_TRUE(pumpUntil([&] { return run.Done; }, 60000));
    EXPECT_TRUE(run.Error.isEmpty()) << run.Error.toStdString();
    EXPECT_TRUE(next->qData()->Active());
}

} // namespace
} // namespace harlock
