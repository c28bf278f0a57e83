// The threaded SQL editor over a stand-in threaded frame: an asynchronous run goes on
// statement by statement from each completion, a server error stops it, a cancel shows
// its message once the run ended and the next run works.
#include "dataview/sqleditor/ThreadedSQLEditorF.h"

#include "dataview/run/ThreadedDataFm.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaObjects.h"
#include "platform/db/Fields.h"
#include "platform/db/MemData.h"
#include "settings/IBOptions.h"
#include "sqleditor/BaseEditFm.h"
#include "tests/dataview/run/PumpUntil.h"
#include "tests/servers/ServersTestSupport.h"
#include "widgets/core/Actions.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>

namespace harlock {
namespace {

using test::pumpUntil;

struct TServer {
    std::atomic<bool> Hold{false};
    std::atomic<bool> StopAsked{false};
    std::atomic<int> Runs{0};
    std::mutex Lock;
    QStringList Ran;
    QString FailOn;
};

void FillRows(TdxMemData& ds, int count)
{
    ds.Close();
    ds.Open();
    for (int i = 0; i < count; ++i)
        ds.AppendRecord({QVariant(), i + 1});
}

class TStandInRun : public TBaseAsyncRunThread {
public:
    TStandInRun(std::shared_ptr<TRunState> state, int mode, std::shared_ptr<TServer> server,
                QString sql)
        : TBaseAsyncRunThread(std::move(state), mode), FServer(std::move(server)), FSql(std::move(sql))
    {
    }

protected:
    void Run(QString& errorText, QString&) override
    {
        ++FServer->Runs;
        {
            std::lock_guard lock(FServer->Lock);
            FServer->Ran << FSql;
        }
        State()->SetStatementHandle(7);
        while (FServer->Hold.load() && !FServer->StopAsked.load())
            QThread::msleep(2);
        State()->SetStatementHandle(0);
        if (FServer->StopAsked.exchange(false)) {
            State()->SetCancelledByServer();
            errorText = QStringLiteral("operation was cancelled");
            return;
        }
        if (!FServer->FailOn.isEmpty() && FSql.contains(FServer->FailOn)) {
            errorText = QStringLiteral("Table unknown\r\n");
            return;
        }
        if (Mode() == 0)
            FillRows(*static_cast<TdxMemData*>(DataSet()), 2);
    }

private:
    std::shared_ptr<TServer> FServer;
    QString FSql;
};

class TStandInFrame : public TThreadedDataFrame {
public:
    TStandInFrame(QWidget* parent, std::shared_ptr<TServer> server)
        : TThreadedDataFrame(parent), FServer(std::move(server)), FData(std::make_unique<TdxMemData>())
    {
        setParent(parent);
        OnShowError = [](const QString&) {};
        FData->AddField(QStringLiteral("ID"), ftInteger);
    }
    ~TStandInFrame() override
    {
        std::vector<std::unique_ptr<QObject>> handOver;
        handOver.push_back(std::move(FData));
        LetGoOfRuns(std::move(handOver));
        DestroyData();
    }
    bool AsyncEnabled() const override { return true; }

protected:
    TDataSet* GetDataSet() const override { return FData.get(); }
    void DoOpenDataSet(TDataSet* ds) override { FillRows(*static_cast<TdxMemData*>(ds), 2); }
    void ExecuteQuery(TDataSet*) override {}
    void OpenTableQuery(bool) override { OpenQuery(); }
    void ApplySorting() override {}
    TDataSet* CreateLevelDataSet(const QString&) override { return nullptr; }
    QString GetTableKeyFields(const QString&) override { return {}; }
    void SetMasterSource(TDataSet*, TDataSource*) override {}
    QString GetSQLText(TDataSet*) override { return FSql; }
    void SetSQLText(TDataSet*, const QString& text) override { FSql = text; }
    bool InTransaction() override { return FServer->Runs > 0; }
    int GetRowsAffected() override { return 1; }
    int GetRecordCount() override { return FData ? FData->RecordCount() : 0; }
    TBaseAsyncRunThread* CreateRunThread(std::shared_ptr<TRunState> state, int mode) override
    {
        return new TStandInRun(std::move(state), mode, FServer, FSql);
    }
    bool CancelRunStatement(TBaseAsyncRunThread*, bool&) override
    {
        FServer->StopAsked = true;
        return true;
    }

private:
    std::shared_ptr<TServer> FServer;
    std::unique_ptr<TdxMemData> FData;
    QString FSql;
};

class ThreadedSQLEditorTest : public harlock::test::ServersTest {
protected:
    void SetUp() override
    {
        ServersTest::SetUp();
        Settings()->GetTools()->GetSQLEditor()->ShowEachResult = false;
        TfmBaseSQLEditor::ResultsFrameCreator() = [this](TfmBaseSQLEditor*, QWidget* parent,
                                                         TMetaDatabase*) -> QWidget* {
            return new TStandInFrame(parent, Server);
        };
        Db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        Db->SetAlias("threaded");
        Editor = CreateForm<TfmThreadedSQLEditor>();
        Editor->SetSkipConnectCheck(true);
        Editor->resize(800, 600);
        Editor->SetDatabase(Db.get());
        Editor->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete Editor;
        TfmBaseSQLEditor::ResultsFrameCreator() = nullptr;
        Db.reset();
        ServersTest::TearDown();
    }
    bool Idle()
    {
        return !Editor->DataFrame()->IsRunning() && !Editor->Executing();
    }
    QString Messages() const { return Editor->mmMessage->toPlainText(); }

    std::shared_ptr<TServer> Server = std::make_shared<TServer>();
    std::unique_ptr<TIFDatabase> Db;
    TfmThreadedSQLEditor* Editor = nullptr;
};

TEST_F(ThreadedSQLEditorTest, AnAsynchronousRunGoesOnFromEachCompletionAndStopsAtAnError)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    struct Case {
        const char* failOn;
        QStringList ran;
        bool failed;
    };
    const Case cases[] = {
        {nullptr, {"insert into t values (1)", "update t set a = 2", "select a from t"}, false},
        {"update", {"insert into t values (1)", "update t set a = 2"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failOn ? c.failOn : "none");
        {
            std::lock_guard lock(Server->Lock);
            Server->Ran.clear();
        }
        Server->FailOn = c.failOn ? QString::fromLatin1(c.failOn) : QString();
        Editor->frmEdit->SetText(
            QStringLiteral("insert into t values (1);\nupdate t set a = 2;\nselect a from t;"));
        Editor->aRunQuery->trigger();
        EXPECT_TRUE(Editor->RunIsAsync());
        ASSERT_TRUE(pumpUntil([&] { return Idle(); }, 5000));
        QTest::qWait(50);
        {
            std::lock_guard lock(Server->Lock);
            EXPECT_EQ(Server->Ran, c.ran);
        }
        EXPECT_EQ(Editor->RunFailed(), c.failed);
        if (c.failed) {
            EXPECT_TRUE(Messages().contains("Table unknown")) << Messages().toStdString();
            EXPECT_TRUE(Editor->WarningIconShown());
        } else {
            EXPECT_EQ(Messages().count("Query OK, 1 rows affected"), 2) << Messages().toStdString();
            EXPECT_TRUE(Messages().contains("2 rows fetched")) << Messages().toStdString();
        }
    }
}

TEST_F(ThreadedSQLEditorTest, CancelShowsItsMessageOnceTheRunStoppedAndTheNextRunWorks)
{
    Server->Hold = true;
    Editor->frmEdit->SetText(QStringLiteral("execute block as begin end;\nselect a from t;"));
    Editor->aRunQuery->trigger();
    ASSERT_TRUE(pumpUntil([&] { return Server->Runs.load() == 1; }, 3000));
    EXPECT_TRUE(Editor->aCancel->isEnabled());
    EXPECT_FALSE(Editor->aRunQuery->isEnabled());
    Editor->aCancel->trigger();
    ASSERT_TRUE(pumpUntil([&] { return Idle(); }, 5000));
    QTest::qWait(50);
    EXPECT_TRUE(Messages().contains("Query execution was canceled by user request."))
        << Messages().toStdString();
    EXPECT_TRUE(Editor->StopTimeDisplay());
    EXPECT_EQ(Server->Runs.load(), 1); // the statement after it never started

    Server->Hold = false;
    Editor->frmEdit->SetText(QStringLiteral("select a from t;"));
    Editor->aRunQuery->trigger();
    ASSERT_TRUE(pumpUntil([&] { return Idle() && Server->Runs.load() == 2; }, 5000));
    QTest::qWait(50);
    EXPECT_FALSE(Editor->RunFailed());
    EXPECT_TRUE(Messages().contains("2 rows fetched")) << Messages().toStdString();
}

} // namespace
} // namespace harlock
