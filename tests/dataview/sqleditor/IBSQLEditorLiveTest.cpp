// The Firebird SQL editor's prepare step on the live server: an error stops Prepare at
// its statement's line and column, a parameter named twice is asked once, the plan fills
// the text, the tree list and the diagram; the statement kinds that AutoDDL commits.
#include "dataview/sqleditor/IBSQLEditorF.h"

#include "dataview/run/IBDataFm.h"
#include "foundation/util/Classes.h"
#include "platform/db/FIBDataSet.h"
#include "platform/db/Fields.h"
#include "platform/Registry.h"
#include "platform/fib/FibDatabase.h"
#include "sqleditor/execution/PerformanceFm.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "settings/SQLToolOptions.h"
#include "shell/GlobalDm.h"
#include "tests/dataview/run/PumpUntil.h"
#include "ibmodel/IBPsqlObjects.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/PlanTree.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "sqleditor/plan/IBPlanFm.h"
#include "sqlparse/script/BaseCompileSequence.h"
#include "sqlparse/script/IBParser.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "widgets/core/Actions.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QPlainTextEdit>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace harlock {
namespace {

TEST(IBSQLEditorKinds, AutoDDLCommitsDefinitionsOnly)
{
    struct Case {
        const char* sql;
        bool autoDDL;
    };
    const Case cases[] = {
        {"create table T (A integer)", true},
        {"alter table T add B integer", true},
        {"drop table T", true},
        {"create procedure P as begin end", true},
        {"insert into T values (1)", false},
        {"update T set A = 2", false},
        {"select * from T", false},
        {"commit", false},
    };
    for (const Case& c : cases) {
        TIBParser parser;
        parser.ParseText(QString::fromLatin1(c.sql), nullptr);
        ASSERT_EQ(parser.GetStatementCount(), 1) << c.sql;
        EXPECT_EQ(IsAutoDDLStatementKind(parser.GetStatement(0)->GetKind()), c.autoDDL)
            << c.sql << " kind " << parser.GetStatement(0)->GetKind();
    }
    TIBParser parser;
    parser.ClientDirectives = true;
    parser.ParseText(QStringLiteral("set term ^ ;"), nullptr);
    ASSERT_EQ(parser.GetStatementCount(), 1);
    EXPECT_EQ(parser.GetStatement(0)->GetKind(), 172);
}

constexpr const char* kSchema[] = {
    "create table DEPT (ID integer not null primary key, NAME varchar(20))",
};

struct IBSQLEditorLive : test::LiveDatabaseTest {
    IBSQLEditorLive() : LiveDatabaseTest("sqleditor_live", "SQLED", kSchema) {}

    void SetUp() override
    {
        LiveDatabaseTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(db.Connect());
        CreateAppSettings();
        Editor = CreateForm<TfmIBSQLEditor>();
        Editor->SetSkipConnectCheck(true);
        Editor->resize(900, 700);
        Editor->SetDatabase(&db);
        Editor->show();
        QApplication::processEvents();
    }
    void TearDown() override
    {
        delete Editor;
        FreeAppSettings();
        LiveDatabaseTest::TearDown();
    }
    QString Messages() const { return Editor->mmMessage->toPlainText(); }

    TfmIBSQLEditor* Editor = nullptr;
};

TEST_F(IBSQLEditorLive, PrepareStopsAtTheFirstErrorWithItsLineAndColumn)
{
    Editor->frmEdit->SetText(QStringLiteral("select ID from DEPT;\n"
                                            "select ID\n"
                                            "  from NO_SUCH_TABLE;\n"
                                            "select ID from OTHER_MISSING;"));
    Editor->aPrepare->trigger();
    const QString shown = Messages();
    EXPECT_TRUE(shown.contains("NO_SUCH_TABLE")) << shown.toStdString();
    EXPECT_FALSE(shown.contains("OTHER_MISSING")) << shown.toStdString();
    EXPECT_TRUE(Editor->WarningIconShown());
    // "At line 2, column 8" of the statement starting on editor line 1 (zero-based).
    TSQLUniMemo* memo = Editor->frmEdit->smmEdit();
    EXPECT_EQ(memo->ErrorLine(), 2);
    EXPECT_EQ(memo->CaretPos(), QPoint(7, 2));
}

TEST_F(IBSQLEditorLive, AParameterNamedTwiceIsOneAndThePlanFillsEveryView)
{
    GetAppSettings()->GetSQLEditorOptions()->ShowStrPlan = true;
    ASSERT_TRUE(Editor->PrepareStatement(
        QStringLiteral("select NAME from DEPT where ID = :A or ID = :A + 1"), true));
    ASSERT_EQ(Editor->InputParams()->Count(), 1);
    EXPECT_EQ(Editor->InputParams()->GetItem(0)->GetName(), QByteArray("A"));
    EXPECT_TRUE(Editor->PlanText().startsWith("PLAN")) << Editor->PlanText().toStdString();
    EXPECT_TRUE(Editor->tsDiagram->TabVisible());
    EXPECT_GT(Editor->ptDiagram->NodeCount(), 0);
    EXPECT_GT(Editor->frmPlan->PlanTree()->Count(), 0);
    // The primary key's system index reads as its constraint's name in the adapted plan.
    EXPECT_TRUE(Editor->AdaptedPlanText().contains("INTEG_")) << Editor->AdaptedPlanText().toStdString();
    Editor->ShowPlanText(true);
    EXPECT_TRUE(Messages().startsWith("Plan:\nPLAN")) << Messages().toStdString();
    EXPECT_TRUE(Messages().contains("Adapted plan:")) << Messages().toStdString();

    // A statement without parameters forgets the tab's remembered values.
    ASSERT_TRUE(Editor->PrepareStatement(QStringLiteral("select NAME from DEPT"), false));
    EXPECT_EQ(Editor->InputParams()->Count(), 0);
    EXPECT_EQ(Editor->StoredParams()->Count(), 0);
}

} // namespace
} // namespace harlock

namespace harlock {
namespace {

// Runs on the Firebird data frame, as the program does.
struct IBSQLEditorRunLive : IBSQLEditorLive {
    void SetUp() override
    {
        SetDataFrameFactory([](QWidget* owner, TManagerDatabase*) -> TBaseDataFrame* {
            return new TIBDataFrame(owner);
        });
        InstallIBSQLEditorCreators();
        IBSQLEditorLive::SetUp();
        if (!Editor)
            return;
        Editor->OnConfirmWithCheck = [](const QString&, const QString&, bool&) { return mrOk; };
        Editor->OnAskTransaction = [](const QString&) { return 1; };
        Editor->OnShowError = [this](const QString& message) { Shown << message; };
        if (TThreadedDataFrame* frame = Editor->DataFrame()) {
            frame->OnAsk = [this](const QString& text, const QStringList&) {
                Shown << text;
                return 1;
            };
            frame->OnShowError = [this](const QString& message) { Shown << message; };
        }
    }
    void TearDown() override
    {
        // The open transaction ends before the frame goes (no question then).
        if (Editor) {
            Settings()->GetTools()->DisableTransactConfirm = true;
            Settings()->GetTools()->TransactDefaultAction = TBaseToolOptions::tcRollback;
            Editor->AskEndTransaction();
        }
        IBSQLEditorLive::TearDown();
        TfmBaseSQLEditor::ResultsFrameCreator() = nullptr;
        SetDataFrameFactory(nullptr);
    }
    void RunText(const QString& text)
    {
        Editor->frmEdit->SetText(text);
        Editor->RunQuery(false);
        ASSERT_TRUE(test::pumpUntil([&] {
            return !Editor->DataFrame()->IsBusy() && !Editor->Executing();
        }, 20000));
        QTest::qWait(50);
    }
    bool TableExists(const char* name)
    {
        QList<QStringList> rows;
        const bool ok = admin.query(QStringLiteral("select count(*) from RDB$RELATIONS where "
                                                   "RDB$RELATION_NAME = '%1'")
                                        .arg(QString::fromLatin1(name)),
                                    &rows);
        return ok && !rows.empty() && rows.front().value(0).trimmed() == QLatin1String("1");
    }
    TIBAppSettings* Settings() const { return GetAppSettings(); }
    QStringList Shown;
};

TEST_F(IBSQLEditorRunLive, AutoDDLCommitsAtOnceAndParametersArriveExactly)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    for (const bool autoDDL : {true, false}) {
        SCOPED_TRACE(autoDDL);
        Editor->SetAutoDDL(autoDDL);
        const char* table = autoDDL ? "T_AUTO" : "T_OPEN";
        RunText(QStringLiteral("create table %1 (A integer);").arg(QString::fromLatin1(table)));
        EXPECT_FALSE(Editor->RunFailed()) << Messages().toStdString();
        // Another connection sees the table only when it was committed.
        EXPECT_EQ(TableExists(table), autoDDL);
        EXPECT_EQ(Editor->GridInTransaction() || Editor->DataFrame()->IsInTransaction(), !autoDDL);
    }
    Editor->RollbackTransaction();

    QStringList asked;
    Editor->OnEditParams = [&](TIFParameters* params, const QString&) {
        for (int32_t i = 0; i < params->Count(); ++i) {
            asked << QString::fromUtf8(params->GetItem(i)->GetName());
            params->GetItem(i)->SetValue(QStringLiteral("9223372036854775807"));
        }
        return true;
    };
    RunText(QStringLiteral("select cast(:A as bigint) as V, cast(:A as bigint) - 1 as W from RDB$DATABASE;"));
    EXPECT_EQ(asked, QStringList({"A"}));
    ASSERT_TRUE(Editor->DataFrame()->HasData()) << Messages().toStdString();
    TIBDataFrame* frame = qobject_cast<TIBDataFrame*>(Editor->DataFrame());
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->qData()->FieldByName(QStringLiteral("V"))->AsString(),
              QStringLiteral("9223372036854775807"));
    EXPECT_EQ(frame->qData()->FieldByName(QStringLiteral("W"))->AsString(),
              QStringLiteral("9223372036854775806"));
    // The tab remembers the values for the next statement with that name.
    EXPECT_EQ(Editor->StoredParams()->Count(), 1);
}


// The values given on a tab are stored below the tab's query key and offered again after
// the window forgot them; a null stays a null, and another tab has its own values.
TEST_F(IBSQLEditorRunLive, TabParametersAreRememberedInTheRegistry)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    // A private store and the program's server object, for this test only.
    struct TPrivateStore {
        QTemporaryDir Dir;
        QByteArray Saved = qgetenv("HARLOCK_REGISTRY_FILE");
        TPrivateStore() { qputenv("HARLOCK_REGISTRY_FILE", Dir.filePath("registry.sqlite").toLocal8Bit()); }
        ~TPrivateStore() { qputenv("HARLOCK_REGISTRY_FILE", Saved); }
    } store;
    ASSERT_TRUE(store.Dir.isValid());
    TIFServer server;
    TIBClassFactory factory;
    TServerKindInstaller installer(&server, &factory);

    const int tab = Editor->ActiveTab();
    ASSERT_GE(tab, 0);
    const QString caption = Editor->tcHistory->tabText(tab).remove(QRegularExpression("^&"));
    const QString key = server.GetQueriesKey(&db, false) + "\\" +
                        TBaseServer::EscapeKeyName(caption) + "\\Params";
    const QString sql = QStringLiteral("select cast(:A as integer) as V, cast(:B as varchar(10)) "
                                       "as W from RDB$DATABASE;");
    QMap<QString, QVariant> offered;
    QMap<QString, QVariant> answer = {{"A", QVariant()}, {"B", QStringLiteral("text 1")}};
    Editor->OnEditParams = [&](TIFParameters* params, const QString&) {
        offered.clear();
        for (int32_t i = 0; i < params->Count(); ++i) {
            TIFParameter* p = params->GetItem(i);
            offered[QString::fromUtf8(p->GetName())] = p->GetValue();
            p->SetValue(answer.value(QString::fromUtf8(p->GetName())));
        }
        return true;
    };
    RunText(sql);
    EXPECT_FALSE(Editor->RunFailed()) << Messages().toStdString();
    EXPECT_TRUE(TRegistry().KeyExists(key)) << key.toStdString();

    // A new database binding forgets the window's values; the store still has them.
    Editor->SetDatabase(nullptr);
    Editor->SetDatabase(&db);
    ASSERT_EQ(Editor->StoredParams()->Count(), 0);
    answer = {{"A", 42}, {"B", QStringLiteral("text 2")}};
    RunText(sql);
    EXPECT_FALSE(offered.value("A").isValid() && !offered.value("A").isNull())
        << offered.value("A").toString().toStdString();
    EXPECT_EQ(offered.value("B").toString(), QStringLiteral("text 1"));

    Editor->SetDatabase(nullptr);
    Editor->SetDatabase(&db);
    RunText(sql);
    EXPECT_EQ(offered.value("A").toString(), QStringLiteral("42"));
    EXPECT_EQ(offered.value("B").toString(), QStringLiteral("text 2"));

    // A statement without parameters stores an empty set for the tab.
    RunText(QStringLiteral("select 1 from RDB$DATABASE;"));
    Editor->SetDatabase(nullptr);
    Editor->SetDatabase(&db);
    RunText(sql);
    EXPECT_TRUE(offered.value("B").toString().isEmpty()) << offered.value("B").toString().toStdString();
}


// The table counters the server reports for the grid's connection around a statement
// are what the performance pane and the message block show.
TEST_F(IBSQLEditorRunLive, PerformanceCountersMatchTheServersDifferences)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    ASSERT_TRUE(admin.exec(QStringLiteral("insert into DEPT values (1, 'a')")));
    ASSERT_TRUE(admin.exec(QStringLiteral("insert into DEPT values (2, 'b')")));
    ASSERT_TRUE(admin.exec(QStringLiteral("insert into DEPT values (3, 'c')")));
    // The grid works on a connection of its own; a first run binds it.
    RunText(QStringLiteral("select 1 from RDB$DATABASE;"));
    auto* frame = qobject_cast<TIBDataFrame*>(Editor->DataFrame());
    ASSERT_NE(frame, nullptr);
    TpFIBDatabase* fib = frame->qData()->Database();
    ASSERT_NE(fib, nullptr);
    // Sequential and indexed reads of DEPT on the connection so far.
    auto deptReads = [&] {
        std::array<int64_t, 2> reads{};
        for (const TFIBTableCounts& c : fib->TableCounts())
            if (fib->RelationName(c.RelationId) == QLatin1String("DEPT"))
                reads = {c.ReadSeq, c.ReadIdx};
        return reads;
    };
    struct Case {
        const char* sql;
        int64_t seq, idx;
    };
    const Case cases[] = {
        {"select * from DEPT;", 3, 0},
        {"select NAME from DEPT where ID = 2;", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        const auto before = deptReads();
        RunText(QString::fromLatin1(c.sql));
        ASSERT_FALSE(Editor->RunFailed()) << Messages().toStdString();
        const auto after = deptReads();
        const int64_t seq = after[0] - before[0];
        const int64_t idx = after[1] - before[1];
        EXPECT_EQ(seq, c.seq);
        EXPECT_EQ(idx, c.idx);

        EXPECT_TRUE(Editor->tsPerformance->TabVisible());
        const QString shown = Messages();
        EXPECT_TRUE(shown.contains(QStringLiteral("------ QUERY PERFORMANCE ------\nPrepare       : ")))
            << shown.toStdString();
        EXPECT_TRUE(shown.contains(QStringLiteral("Table name    : DEPT\nIdx reads     : %1\n"
                                                  "Non-idx reads : %2\nUpdates       : 0\n"
                                                  "Deletes       : 0\nInserts       : 0")
                                       .arg(idx)
                                       .arg(seq)))
            << shown.toStdString();
        // The pane's table list holds the same figures.
        EXPECT_TRUE(Editor->frmPerformance->AnalysisText().contains(QStringLiteral("DEPT")))
            << Editor->frmPerformance->AnalysisText().toStdString();
    }
}


// Records the explorer refreshes a run asks for.
struct TRecordingExplorer : IExplorerWindow {
    TMetaDatabase* SelectedDatabase() const override { return nullptr; }
    TMetaDatabase* FirstConnectedDatabase() const override { return nullptr; }
    void PostRepositoryMessage(int, QObject*) override {}
    void RefreshObjects(int32_t group, TMetaDatabase* database, bool, bool, bool,
                        bool force) override
    {
        Calls << QStringLiteral("%1%2%3").arg(group).arg(force ? "!" : "").arg(database ? "" : "?");
    }
    QStringList Calls;
};

// With the option on, a run's definitions refresh the explorer folders they changed: a
// table or view reads the triggers again first, a domain only its own folder, data
// statements nothing; with the option off nothing is refreshed.
TEST_F(IBSQLEditorRunLive, DefinitionsRefreshTheirExplorerFolders)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    TRecordingExplorer explorer;
    SetExplorerWindow(&explorer);
    Editor->SetAutoDDL(true);
    struct Case {
        bool option;
        const char* sql;
        QStringList calls;
    };
    const Case cases[] = {
        {true, "create table T_REF (A integer);", {"39!", "1"}},
        {true, "create view V_REF as select A from T_REF;", {"39!", "30"}},
        {true, "create domain D_REF integer;", {"42"}},
        {true, "insert into T_REF values (1);", {}},
        {false, "create domain D_REF2 integer;", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sql);
        Settings()->GetTools()->GetSQLEditor()->RefreshDBExplorer = c.option;
        explorer.Calls.clear();
        RunText(QString::fromLatin1(c.sql));
        EXPECT_FALSE(Editor->RunFailed()) << Messages().toStdString();
        EXPECT_EQ(explorer.Calls, c.calls) << explorer.Calls.join(' ').toStdString();
    }
    Editor->RollbackTransaction();
    SetExplorerWindow(nullptr);
}


TEST_F(IBSQLEditorRunLive, CancelStopsALongBlockAndTheTransactionStillWorks)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    Editor->frmEdit->SetText(QStringLiteral(
        "execute block returns (N bigint) as declare I bigint = 0; "
        "begin while (I < 4000000000) do I = I + 1; N = I; suspend; end;\n"
        "select 1 from RDB$DATABASE;"));
    Editor->RunQuery(false);
    ASSERT_TRUE(test::pumpUntil([&] { return Editor->DataFrame()->IsRunning(); }, 10000));
    QTest::qWait(300);
    // Nothing is said before the server has stopped the statement.
    EXPECT_FALSE(Messages().contains("canceled by user request"));
    Editor->aCancel->trigger();
    ASSERT_TRUE(test::pumpUntil([&] {
        return !Editor->DataFrame()->IsBusy() && !Editor->Executing();
    }, 20000));
    QTest::qWait(50);
    EXPECT_TRUE(Messages().contains("Query execution was canceled by user request."))
        << Messages().toStdString();
    EXPECT_TRUE(Editor->RunFailed());
    RunText(QStringLiteral("select ID from DEPT;"));
    EXPECT_FALSE(Editor->RunFailed()) << Messages().toStdString();
    EXPECT_TRUE(Editor->DataFrame()->IsDataActive());
}

// The commit refreshes the rows in a run of the frame's own; once it ended the
// window can run again without the user touching anything.
TEST_F(IBSQLEditorRunLive, RunActionsComeBackAfterTheRefreshThatFollowsACommit)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    RunText(QStringLiteral("select ID from DEPT;"));
    ASSERT_TRUE(Editor->DataFrame()->IsDataActive()) << Messages().toStdString();
    ASSERT_TRUE(Editor->aRunQuery->isEnabled());
    Editor->CommitTransaction();
    ASSERT_TRUE(test::pumpUntil([&] { return !Editor->DataFrame()->IsBusy(); }, 20000));
    QTest::qWait(50);
    EXPECT_TRUE(Editor->DataFrame()->IsDataActive());
    EXPECT_TRUE(Editor->aRunQuery->isEnabled());
    EXPECT_TRUE(Editor->aExplainQuery->isEnabled());
}

TEST_F(IBSQLEditorRunLive, AnExecutedChangeKeepsItsTransactionForCommitAndTheCloseQuestion)
{
    // No result set: the change still waits in the grid's transaction.
    struct Case {
        int answer; // 0 commit, 1 rollback
        int id;
        bool kept;
    } cases[] = {{0, 77, true}, {1, 78, false}};
    Settings()->GetTools()->DisableTransactConfirm = false;
    for (const Case& c : cases) {
        RunText(QStringLiteral("insert into DEPT values (%1, 'added');").arg(c.id));
        ASSERT_FALSE(Editor->RunFailed()) << Messages().toStdString();
        EXPECT_FALSE(Editor->DataFrame()->IsDataActive());
        EXPECT_TRUE(Editor->GridInTransaction());
        QTest::qWait(50);
        EXPECT_TRUE(Editor->aCommit->isEnabled());
        EXPECT_TRUE(Editor->aRollback->isEnabled());
        int asked = 0;
        Editor->OnAskTransaction = [&](const QString&) { return ++asked, c.answer; };
        EXPECT_TRUE(Editor->AskEndTransaction());
        EXPECT_EQ(asked, 1);
        EXPECT_FALSE(Editor->DataFrame()->IsInTransaction());
        QList<QStringList> rows;
        ASSERT_TRUE(admin.query(QStringLiteral("select count(*) from DEPT where ID = %1").arg(c.id), &rows));
        EXPECT_EQ(rows.value(0).value(0).trimmed(), c.kept ? QStringLiteral("1") : QStringLiteral("0"));
    }
}

} // namespace
} // namespace harlock
