// The procedure and PSQL function editors on a scratch database: what they compile reaches
// the system tables, the modes keep the text, errors land on their line and column, runs
// prepare the routine's statement with its inputs, and the Operations tab lists what the
// code uses.
#include "dataview/grid/BaseDataFm.h"
#include "dataview/results/ParamsWarning.h"
#include "dataview/run/IBDataFm.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProcedures.h"
#include "objeditors/CompileF.h"
#include "objeditors/OperationsFm.h"
#include "objeditors/ProcViewF.h"
#include "platform/db/FIBDataSet.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "platform/fib/FibSQLMonitor.h"
#include "servers/ServerStartup.h"
#include "settings/IBOptions.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "sqlparse/script/IFCompileStatements.h"
#include "tests/dataview/run/PumpUntil.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/SilentNetwork.h"
#include "tests/support/TcpProxy.h"
#include "shell/BaseDBDependF.h"
#include "shell/dialogs/WaitingFm.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QLineEdit>
#include <QMutex>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSplitter>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;
using harlock::test::pumpUntil;

namespace {

// The statements the data-access layer prepares that call a routine.
class RunRecorder : public TFIBSQLMonitorHook {
public:
    static inline QMutex lock;
    static inline QStringList prepared;
    void SQLPrepare(TFIBQuery& query) override
    {
        static const QRegularExpression routine(QStringLiteral("\\b[PF]_[A-Z]+\\b"));
        const QString text = query.SQLText();
        if (routine.match(text).hasMatch()) {
            QMutexLocker guard(&lock);
            prepared << text;
        }
    }
    void SQLError(QObject* source, const QString& text, int, const std::exception&) override
    {
        QMutexLocker guard(&lock);
        if (auto* query = qobject_cast<TFIBQuery*>(source))
            errors << query->SQLText() + " / " + text;
        else
            errors << text;
    }
    static inline QStringList errors;
    bool IsFlagWanted(int) const override { return false; }
    static QStringList Taken()
    {
        QMutexLocker guard(&lock);
        return std::exchange(prepared, {});
    }
};

const char* const Schema[] = {
    "create table T1 (ID integer, V integer)",
    "create table T2 (ID integer, V integer)",
    "create table T3 (ID integer, V integer)",
    "insert into T1 values (1, 10)",
    "create procedure P_ADD (A integer, B integer) returns (S integer) as\nbegin\n  S = A + B;\n  suspend;\n"
    "  S = A * B;\n  suspend;\nend",
    "create procedure P_EXEC (A integer) as\nbegin\n  insert into T1 values (:A, 0);\nend",
    "create procedure P_TEXT (A varchar(10)) returns (S varchar(20)) as begin S = A || '!'; suspend; end",
    "create function F_ONE returns integer as begin return 1; end",
    "create procedure \"p_low\" as begin end",
};

class ProcEditorLive : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        ASSERT_TRUE(home.isValid());
        savedRegistry = qgetenv("HARLOCK_REGISTRY_FILE");
        qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(home.filePath("registry.sqlite")));
        startup = std::make_unique<TServerKindStartup>();
        ASSERT_TRUE(startup->LoadRepository());
        const FbTestEnv& env = FbTestEnv::get();
        path = env.newDatabasePath("proceditor");
        ASSERT_TRUE(admin.create(env.remote(path))) << admin.error().toStdString();
        for (const char* sql : Schema)
            ASSERT_TRUE(admin.exec(QString::fromLatin1(sql))) << admin.error().toStdString() << sql;
        // The creating attachment would keep the routines in use.
        admin.detach();
        ASSERT_TRUE(admin.attach(env.remote(path))) << admin.error().toStdString();
        db = startup->Repository()->AddIFDatabase();
        db->SetAlias("Procs");
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        db->ClearModifications(false);
        ASSERT_TRUE(db->Connect());

        InstallCompileDialog();
        SuccessCompileSetting() = false;
        const TCompileExecutorHook dialog = CompileExecutorHook();
        CompileExecutorHook() = [this, dialog](QObject* o, TIFCompileSequence* s, QObject* t, bool show,
                                               int32_t a, int32_t b, bool c) {
            for (int64_t i = 0; i < s->Count(); ++i)
                run << s->GetStatement(i)->GetSQLText().trimmed();
            return dialog(o, s, t, show, a, b, c);
        };
        TfmCompile::RunFinishedHook() = [this](TfmCompile* dialog) {
            for (int64_t i = 0; i < dialog->Sequence()->Count(); ++i)
                if (const QString error = dialog->Sequence()->GetStatement(i)->ErrorText; !error.isEmpty())
                    asked << "compile:" + error;
            dialog->buRollback->click();
        };
        ObjectEditorDialogs().Error = [this](const QString& text) { asked << "error:" + text; };
        savedErrorBox = TfmCompile::ErrorBoxHook();
        TfmCompile::ErrorBoxHook() = [this](const QString& caption, const QString& details) {
            asked << "box:" + caption + " " + details;
        };
        TfmProcView::DependantsHook() = [this](TfmParamsWarning* dialog) {
            asked << "dependants:" + dialog->ListedTexts().join(",");
            return int(QDialog::Rejected);
        };
        TfmDBObject::ReloadRetryDelayMs() = 10;
        SetDataFrameFactory([](QWidget* owner, TManagerDatabase*) -> TBaseDataFrame* {
            auto* frame = new TIBDataFrame(owner);
            frame->OnAsk = [](const QString&, const QStringList&) { return 0; };
            return frame;
        });
        SetMonitorHookFactory([] { return std::make_unique<RunRecorder>(); });
        ResetMonitorHook();
        RunRecorder::Taken();
    }
    void TearDown() override
    {
        for (const QPointer<TfmDBObject>& editor : editors)
            delete editor.data();
        editors.clear();
        pumpUntil([] { return TfmDBObjectWithError::RunningParseJobs() == 0; }, 10000);
        SetMonitorHookFactory({});
        ResetMonitorHook();
        SetDataFrameFactory({});
        TfmProcView::InputValuesHook() = nullptr;
        TfmProcView::DependantsHook() = nullptr;
        TfmCompile::RunFinishedHook() = nullptr;
        TfmCompile::ErrorBoxHook() = savedErrorBox;
        ObjectEditorDialogs().Error = nullptr;
        RemoveCompileDialog();
        if (db) {
            db->Disconnect();
            admin.drop();
        }
        startup.reset();
        qputenv("HARLOCK_REGISTRY_FILE", savedRegistry);
    }

    template <typename T> T* Open(const QString& name)
    {
        auto* editor = new T;
        editor->AfterConstruction();
        editor->SetSkipConnectCheck(true);
        editor->resize(900, 700);
        editors.push_back(editor);
        EXPECT_TRUE(editor->OpenObject(name, db));
        return editor;
    }
    template <typename T> T* New(const QString& text)
    {
        auto* editor = new T;
        editor->AfterConstruction();
        editor->SetSkipConnectCheck(true);
        editor->resize(900, 700);
        editors.push_back(editor);
        editor->NewObjectFromText(db, QString(), text);
        return editor;
    }
    QList<QStringList> Rows(const QString& sql)
    {
        QList<QStringList> rows;
        EXPECT_TRUE(admin.query(sql, &rows)) << admin.error().toStdString();
        return rows;
    }
    QString One(const QString& sql) { return Rows(sql).value(0).value(0).trimmed(); }
    QStringList Parameters(const QString& procedure)
    {
        QStringList names;
        for (const QStringList& row :
             Rows("select trim(rdb$parameter_name) || ':' || rdb$parameter_type from rdb$procedure_parameters "
                  "where rdb$procedure_name = '" + procedure + "' order by rdb$parameter_type, rdb$parameter_number"))
            names << row.value(0).trimmed();
        return names;
    }
    static QString Caret(TfmProcView* editor)
    {
        const QPoint at = editor->frmEdit->smmEdit()->CaretPos();
        return QStringLiteral("%1:%2").arg(at.y() + 1).arg(at.x() + 1);
    }

    QTemporaryDir home;
    QByteArray savedRegistry;
    std::unique_ptr<TServerKindStartup> startup;
    IscTestDb admin;
    QString path;
    TIFDatabase* db = nullptr;
    QList<QPointer<TfmDBObject>> editors;
    QStringList run;
    QStringList asked;
    std::function<void(const QString&, const QString&)> savedErrorBox;
};

const QString SelectableText = QStringLiteral(
    "CREATE PROCEDURE P_NEW (A INTEGER, B INTEGER)\r\n"
    "RETURNS (S INTEGER)\r\n"
    "AS\r\n"
    "DECLARE VARIABLE X INTEGER;\r\n"
    "BEGIN\r\n"
    "  X = A + B;\r\n"
    "  S = X;\r\n"
    "  SUSPEND;\r\n"
    "END");

} // namespace

// A selectable procedure typed as one text is compiled; its parameters and kind reach the
// system tables, and the modes leave its text as it was.
TEST_F(ProcEditorLive, ATextProcedureIsCompiledAndTheModesKeepItsText)
{
    TfmProcView* editor = New<TfmProcView>(SelectableText);
    EXPECT_TRUE(editor->IsVisualEditor());
    EXPECT_EQ(editor->edName->text(), QStringLiteral("P_NEW"));
    ASSERT_NE(editor->Inputs(), nullptr);
    EXPECT_EQ(editor->Inputs()->Count(), 2);
    EXPECT_EQ(editor->Outputs()->Count(), 1);
    EXPECT_EQ(editor->Variables()->Count(), 1);
    EXPECT_TRUE(editor->frmEdit->GetText().trimmed().startsWith(QStringLiteral("BEGIN")))
        << editor->frmEdit->GetText().toStdString();
    ASSERT_TRUE(editor->Compile()) << asked.join("\n").toStdString();
    EXPECT_EQ(One("select rdb$procedure_type from rdb$procedures where rdb$procedure_name = 'P_NEW'"),
              QStringLiteral("1"));
    EXPECT_EQ(Parameters("P_NEW"), (QStringList{"A:0", "B:0", "S:1"}));
    EXPECT_FALSE(editor->GetModifiedState());

    // Reopened: text editor, visual editor and back give the same text.
    TfmProcView* again = Open<TfmProcView>(QStringLiteral("P_NEW"));
    ASSERT_TRUE(again->IsVisualEditor());
    const QString body = again->frmEdit->GetText();
    EXPECT_TRUE(body.contains(QStringLiteral("SUSPEND;")));
    ASSERT_TRUE(again->ShowTextEditor());
    const QString whole = again->frmEdit->GetText();
    EXPECT_TRUE(whole.contains(QStringLiteral("DECLARE VARIABLE X INTEGER;"))) << whole.toStdString();
    EXPECT_TRUE(whole.contains(QStringLiteral("P_NEW"))) << whole.toStdString();
    ASSERT_TRUE(again->ShowVisualEditor()) << again->ErrorText().toStdString();
    EXPECT_EQ(again->frmEdit->GetText().toStdString(), body.toStdString());
    ASSERT_TRUE(again->ShowTextEditor());
    EXPECT_EQ(again->frmEdit->GetText().toStdString(), whole.toStdString());
    EXPECT_FALSE(again->GetModifiedState());
}

// A parameter added in the visual editor is compiled with the body; the description with an
// apostrophe is stored.
TEST_F(ProcEditorLive, AVisualParameterAndADescriptionAreCompiled)
{
    TfmProcView* editor = Open<TfmProcView>(QStringLiteral("P_ADD"));
    ASSERT_TRUE(editor->IsVisualEditor());
    ASSERT_NE(editor->ParameterFrame(), nullptr);
    editor->ParameterFrame()->Page(TParameterFrame::ppInput);
    // The navigation bar's object group carries the frame's commands where the frame stands.
    const auto parameterLinks = [editor] {
        TParameterFrame* frame = editor->ParameterFrame();
        const QList<QAction*> commands{frame->aAppend, frame->aInsert, frame->aDelete, frame->aUp, frame->aDown};
        QStringList names;
        if (editor->ngObject->Visible())
            for (TNavBarItem* item : editor->ngObject->Links())
                if (item->Action() && commands.contains(item->Action()))
                    names << item->objectName();
        return names;
    };
    const QStringList all{"nbiAppend", "nbiInsert", "nbiDelete", "nbiUp", "nbiDown"};
    EXPECT_EQ(parameterLinks(), all);
    EXPECT_EQ(editor->ngObject->Caption(), QStringLiteral("Input Parameters"));
    ASSERT_TRUE(editor->ShowTextEditor());
    EXPECT_EQ(parameterLinks(), QStringList());
    editor->Pages->setCurrentWidget(editor->tsParameters);
    EXPECT_EQ(parameterLinks(), all);
    editor->Pages->setCurrentWidget(editor->tsObject);
    ASSERT_TRUE(editor->ShowVisualEditor());
    editor->ParameterFrame()->Page(TParameterFrame::ppInput);
    TIFParameter* added = editor->Inputs()->Add();
    added->SetName("C");
    added->GetDataType()->Assign(editor->Inputs()->GetItem(0)->GetDataType());
    editor->DoParamsChanged();
    EXPECT_TRUE(editor->GetModifiedState());
    editor->SetDescriptionText(QStringLiteral("Adds 'two' numbers"));
    ASSERT_TRUE(editor->Compile()) << asked.join("\n").toStdString();
    EXPECT_EQ(Parameters("P_ADD"), (QStringList{"A:0", "B:0", "C:0", "S:1"}));
    EXPECT_EQ(One("select rdb$description from rdb$procedures where rdb$procedure_name = 'P_ADD'"),
              QStringLiteral("Adds 'two' numbers"));
    // The body is the one that was loaded.
    EXPECT_TRUE(One("select rdb$procedure_source from rdb$procedures where rdb$procedure_name = 'P_ADD'")
                    .contains(QStringLiteral("S = A * B;")));
}

// A name stored in lower case: its description reaches its own row.
TEST_F(ProcEditorLive, TheDescriptionOfALowerCaseNameReachesItsRow)
{
    TfmProcView* editor = Open<TfmProcView>(QStringLiteral("p_low"));
    editor->SetDescriptionText(QStringLiteral("lower 'case'"));
    ASSERT_TRUE(editor->Compile()) << asked.join("\n").toStdString();
    EXPECT_EQ(One("select rdb$description from rdb$procedures where rdb$procedure_name = 'p_low'"),
              QStringLiteral("lower 'case'"));
}

// A new output of a procedure a view selects from: the view is offered and compiled again
// in the same run, and it answers afterwards.
TEST_F(ProcEditorLive, ADependentViewIsListedAndCompiledWithTheChange)
{
    ASSERT_TRUE(admin.exec(QStringLiteral("create view V_ADD (S) as select S from P_ADD(1, 2)")))
        << admin.error().toStdString();
    admin.detach();
    ASSERT_TRUE(admin.attach(FbTestEnv::get().remote(path))) << admin.error().toStdString();
    QStringList listed;
    TfmProcView::DependantsHook() = [&listed](TfmParamsWarning* dialog) {
        listed = dialog->ListedTexts();
        return int(QDialog::Accepted);
    };
    TfmProcView* editor = Open<TfmProcView>(QStringLiteral("P_ADD"));
    ASSERT_TRUE(editor->IsVisualEditor());
    editor->ParameterFrame()->Page(TParameterFrame::ppOutput);
    TIFParameter* added = editor->Outputs()->Add();
    added->SetName("T");
    added->GetDataType()->Assign(editor->Outputs()->GetItem(0)->GetDataType());
    editor->DoParamsChanged();
    ASSERT_TRUE(editor->Compile()) << asked.join("\n").toStdString();
    ASSERT_EQ(listed.size(), 1) << listed.join("|").toStdString();
    EXPECT_TRUE(listed.value(0).endsWith(QStringLiteral("V_ADD"))) << listed.value(0).toStdString();
    EXPECT_TRUE(std::any_of(run.cbegin(), run.cend(), [](const QString& sql) { return sql.contains("V_ADD"); }))
        << run.join("\n---\n").toStdString();
    EXPECT_EQ(Parameters("P_ADD"), (QStringList{"A:0", "B:0", "S:1", "T:1"}));
    EXPECT_EQ(One("select S from V_ADD"), QStringLiteral("3"));
}

// A procedure made from a prepared query with a parameter: its editor holds the text, and
// the compiled procedure returns the query's rows.
TEST_F(ProcEditorLive, AProcedureFromAQueryCompilesAndReturnsItsRows)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(db->GetFIBDatabase());
    TpFIBDataSet query;
    query.SetDatabase(db->GetFIBDatabase());
    query.SetTransaction(&tr);
    query.SetSelectSQLText(QStringLiteral("select ID, V from T1 where ID = :ID"));
    tr.StartTransaction();
    query.Prepare();
    auto* editor = qobject_cast<TfmProcView*>(CreateProcedureFromQuery(db, &query));
    tr.Commit();
    ASSERT_NE(editor, nullptr);
    editors.push_back(editor);
    // The output of the column named like the input takes a suffix.
    const QString text = editor->BuildDefinitionText();
    EXPECT_TRUE(text.contains(QStringLiteral(":ID_1,"))) << text.toStdString();
    ASSERT_TRUE(editor->Compile()) << asked.join("\n").toStdString();
    const QString name = editor->GetObjectName();
    EXPECT_EQ(Parameters(name), (QStringList{"ID:0", "ID_1:1", "V:1"}));
    EXPECT_EQ(One("select V from " + name + "(1)"), QStringLiteral("10"));
}

// Parse errors put the caret on their line and column, in the text editor and (past the
// header lines) in the visual editor; an error at line 1, column 1 is reachable; a compile
// the server refuses keeps the window modified with its text.
TEST_F(ProcEditorLive, ErrorsLandOnTheirPlaceAndARefusedCompileKeepsTheText)
{
    TfmProcView* editor = Open<TfmProcView>(QStringLiteral("P_ADD"));
    ASSERT_TRUE(editor->ShowTextEditor());
    // Text editor: the fourth line is broken.
    QString text = editor->frmEdit->GetText();
    QStringList lines = text.split(QStringLiteral("\r\n"));
    const int begin = int(lines.indexOf(QStringLiteral("begin")));
    ASSERT_GT(begin, 0) << text.toStdString();
    lines.insert(begin + 1, QStringLiteral("  S = Y;"));
    editor->frmEdit->SetText(lines.join(QStringLiteral("\r\n")));
    EXPECT_FALSE(editor->ShowVisualEditor());
    EXPECT_FALSE(editor->IsVisualEditor());
    EXPECT_TRUE(editor->HasError());
    EXPECT_TRUE(editor->IsMessagePaneShown());
    ASSERT_NE(editor->ErrorImage(), nullptr);
    EXPECT_EQ(editor->ErrorLine(), begin + 2);
    editor->ErrorImage()->click();
    EXPECT_EQ(Caret(editor).section(':', 0, 0), QString::number(begin + 2));

    // Line 1, column 1 can be clicked to.
    editor->frmEdit->SetText(QStringLiteral(")\r\nCREATE PROCEDURE P_ADD AS BEGIN END"));
    EXPECT_FALSE(editor->ShowVisualEditor());
    EXPECT_EQ(editor->ErrorLine(), 1);
    EXPECT_EQ(editor->ErrorColumn(), 1);
    editor->frmEdit->smmEdit()->SetCaretPos(QPoint(5, 0));
    editor->mmMessageDblClick();
    EXPECT_EQ(Caret(editor), QStringLiteral("1:1"));

    // Visual editor: the body's own line and column.
    TfmProcView* visual = Open<TfmProcView>(QStringLiteral("P_ADD"));
    ASSERT_TRUE(visual->IsVisualEditor());
    QStringList body = visual->frmEdit->GetText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(body.value(0), QStringLiteral("begin"));
    body.insert(2, QStringLiteral("  S = Y;"));
    visual->frmEdit->SetText(body.join(QStringLiteral("\r\n")));
    EXPECT_FALSE(visual->ReparseSource(true));
    EXPECT_EQ(visual->ErrorLine(), 3);
    EXPECT_EQ(visual->ErrorColumn(), 7);
    visual->mmMessageDblClick();
    EXPECT_EQ(Caret(visual), QStringLiteral("3:7"));

    // The server refuses an unknown table: the window stays modified, the text as typed.
    TfmProcView* refused = Open<TfmProcView>(QStringLiteral("P_EXEC"));
    ASSERT_TRUE(refused->ShowTextEditor());
    const QString bad = refused->frmEdit->GetText().replace(QStringLiteral("T1"), QStringLiteral("NO_SUCH_TABLE"));
    refused->frmEdit->SetText(bad);
    EXPECT_TRUE(refused->GetModifiedState());
    EXPECT_FALSE(refused->Compile());
    EXPECT_TRUE(refused->GetModifiedState());
    EXPECT_EQ(refused->frmEdit->GetText(), bad);
    EXPECT_TRUE(refused->IsMessagePaneShown());
    EXPECT_TRUE(refused->ErrorText().contains(QStringLiteral("NO_SUCH_TABLE"))) << refused->ErrorText().toStdString();
    EXPECT_GT(refused->ErrorLine(), 0);
    EXPECT_TRUE(One("select rdb$procedure_source from rdb$procedures where rdb$procedure_name = 'P_EXEC'")
                    .contains(QStringLiteral("T1")));
}

// A compile while the server stops answering (the proxy forwards nothing, its sockets
// open): the waiting box offers Cancel, which ends the compile within the cancel bound (the
// attachment dropped), and the edit stays in the window; once the network is back, the next
// Compile stores that edit.
TEST_F(ProcEditorLive, CancelEndsACompileOnASilentServerAndTheEditIsKept)
{
    harlock::test::TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    db->Disconnect();
    db->SetHost("127.0.0.1");
    db->SetPort(QByteArray::number(proxy.Port()));
    db->ClearModifications(false);
    ASSERT_TRUE(db->Connect());
    const auto forward = qScopeGuard([&] { proxy.SetForwarding(true); });
    TfmProcView* editor = Open<TfmProcView>(QStringLiteral("P_EXEC"));
    ASSERT_TRUE(editor->ShowTextEditor());
    const QString edited = editor->frmEdit->GetText().replace(QStringLiteral("T1"), QStringLiteral("T2"));
    ASSERT_NE(edited, editor->frmEdit->GetText());
    editor->frmEdit->SetText(edited);
    ASSERT_TRUE(editor->GetModifiedState());

    // Cancel is clicked on the first waiting box that offers it.
    bool clicked = false;
    QElapsedTimer sinceCancel;
    QTimer probe;
    probe.setInterval(10);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        if (clicked)
            return;
        for (QWidget* top : QApplication::topLevelWidgets())
            for (auto* frame : top->findChildren<TWaitingFrame*>(QStringLiteral("frmServerWorkWaiting")))
                if (frame->IsShowing() && frame->isVisible() && !frame->CancelButton()->isHidden()) {
                    clicked = true;
                    sinceCancel.start();
                    QTest::mouseClick(frame->CancelButton(), Qt::LeftButton);
                    return;
                }
    });
    // A guard against a hang: the network comes back after a minute.
    std::atomic<bool> ended{false};
    std::thread rescue([&] {
        for (int i = 0; i < 1200 && !ended; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        proxy.SetForwarding(true);
    });
    proxy.SetForwarding(false);
    probe.start();
    const bool compiled = editor->Compile();
    const qint64 afterCancel = sinceCancel.isValid() ? sinceCancel.elapsed() : -1;
    probe.stop();
    ended = true;
    rescue.join();
    proxy.SetForwarding(true);
    ASSERT_TRUE(clicked) << "no waiting box offered Cancel";
    EXPECT_FALSE(compiled);
    // The bound and a margin for a loaded machine; without the drop the wait never ends.
    EXPECT_LT(afterCancel, CancelBoundMs + 3000);
    EXPECT_EQ(editor->frmEdit->GetText(), edited);
    EXPECT_TRUE(editor->GetModifiedState());

    // The connection comes back; the edit compiles as it stands.
    asked.clear();
    ASSERT_TRUE(pumpUntil([&] { return db->GetConnected() && !db->IsConnectionLost(); }, 60000));
    EXPECT_TRUE(editor->Compile()) << asked.join("\n").toStdString();
    EXPECT_TRUE(One("select rdb$procedure_source from rdb$procedures where rdb$procedure_name = 'P_EXEC'")
                    .contains(QStringLiteral("T2")));
}

// The server's place of an error in the statement the editor built is shown at its place in
// the user's text: the compile dialog's caret on the failing line of the statement, the
// editor's caret, marker and message on the line the user wrote.
TEST_F(ProcEditorLive, AServerErrorIsShownWhereTheUserWroteIt)
{
    TfmProcView* editor = Open<TfmProcView>(QStringLiteral("P_ADD"));
    ASSERT_TRUE(editor->IsVisualEditor());
    QStringList body = editor->frmEdit->GetText().split(QStringLiteral("\r\n"));
    ASSERT_EQ(body.value(0), QStringLiteral("begin"));
    // The sixth line of the user's text.
    body.insert(5, QStringLiteral("  S = S +* 1;"));
    editor->frmEdit->SetText(body.join(QStringLiteral("\r\n")));
    QString dialogLine, markedLine;
    TfmCompile::RunFinishedHook() = [&](TfmCompile* dialog) {
        TSQLUniMemo* memo = dialog->frmEdit->smmEdit();
        const QStringList statement = dialog->frmEdit->GetText().split(QLatin1Char('\n'));
        dialogLine = statement.value(memo->CaretPos().y());
        // The user turns to the statement: its failing line is marked.
        dialog->Pages->setCurrentWidget(dialog->tsStatement);
        if (memo->ErrorLineVisible())
            markedLine = statement.value(memo->ErrorLine());
        dialog->buRollback->click();
    };
    EXPECT_FALSE(editor->Compile());
    EXPECT_TRUE(dialogLine.contains(QStringLiteral("+*"))) << dialogLine.toStdString();
    EXPECT_TRUE(markedLine.contains(QStringLiteral("+*"))) << markedLine.toStdString();
    EXPECT_TRUE(editor->HasError());
    EXPECT_EQ(editor->ErrorLine(), 6) << editor->ErrorText().toStdString();
    const int column = int(body[5].indexOf(QLatin1Char('*'))) + 1;
    EXPECT_EQ(editor->ErrorColumn(), column) << editor->ErrorText().toStdString();
    EXPECT_TRUE(editor->ErrorText().contains(QStringLiteral("line 6, column %1").arg(column)))
        << editor->ErrorText().toStdString();
    EXPECT_EQ(Caret(editor), QStringLiteral("6:%1").arg(column));
    EXPECT_TRUE(editor->frmEdit->smmEdit()->ErrorLineVisible());
}

// Runs: the inputs become named markers of the prepared statement and the rows show; an
// executable procedure leaves Results hidden; a function without inputs; a failed compile
// runs nothing; remembered values go to a parameter of the same name and type only.
TEST_F(ProcEditorLive, RunsPrepareTheRoutineWithItsInputs)
{
    QStringList offered;
    TfmProcView::InputValuesHook() = [&](TIFParameters* inputs, const QString&) {
        for (int32_t i = 0; i < inputs->Count(); ++i) {
            TIFParameter* p = inputs->GetItem(i);
            offered << QString::fromUtf8(p->GetName()) + "=" + p->GetValue().toString();
            if (p->GetName() == "A")
                p->SetValue(3);
            else
                p->SetValue(4);
        }
        return true;
    };
    TfmProcView* editor = Open<TfmProcView>(QStringLiteral("P_ADD"));
    editor->aExecuteExecute();
    EXPECT_EQ(editor->LastRunStatement(), QStringLiteral("select * from P_ADD(?A, ?B)"));
    ASSERT_TRUE(pumpUntil([&] { return editor->Pages->isTabVisible(editor->Pages->indexOf(editor->tsResults)); },
                          15000))
        << editor->ErrorText().toStdString() << RunRecorder::prepared.join("|").toStdString() << RunRecorder::errors.join("|").toStdString();
    EXPECT_EQ(editor->Pages->currentWidget(), editor->tsResults);
    TIBDataFrame* grid = editor->ExistingResultsPane()->Grid();
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(pumpUntil([&] { return grid->RootView() && grid->RootView()->RecordCount() == 2; }, 60000));
    EXPECT_EQ(RunRecorder::Taken(), QStringList{"select * from P_ADD(?A, ?B)"});
    EXPECT_EQ(offered, (QStringList{"A=", "B="}));
    // The server's figures: the Performance tab and their text in the message pane, not as an error.
    EXPECT_TRUE(editor->Pages->isTabVisible(editor->Pages->indexOf(editor->tsPerformance)));
    EXPECT_TRUE(editor->IsMessagePaneShown());
    EXPECT_FALSE(editor->HasError());
    EXPECT_TRUE(editor->mmMessage->toPlainText().startsWith(QStringLiteral("------ QUERY PERFORMANCE ------")))
        << editor->mmMessage->toPlainText().toStdString();

    // P_EXEC's A is an INTEGER too: the remembered 3 is offered; it returns no rows.
    offered.clear();
    TfmProcView* exec = Open<TfmProcView>(QStringLiteral("P_EXEC"));
    exec->aExecuteExecute();
    EXPECT_EQ(offered, QStringList{"A=3"});
    EXPECT_EQ(exec->LastRunStatement(), QStringLiteral("execute procedure P_EXEC(?A)"));
    ASSERT_TRUE(pumpUntil([&] { return RunRecorder::prepared.contains("execute procedure P_EXEC(?A)"); }, 60000));
    QTest::qWait(200);
    EXPECT_FALSE(exec->Pages->isTabVisible(exec->Pages->indexOf(exec->tsResults)));
    EXPECT_FALSE(exec->HasError()) << exec->ErrorText().toStdString();
    // P_TEXT's A is of another type: nothing is offered.
    offered.clear();
    TfmProcView* text = Open<TfmProcView>(QStringLiteral("P_TEXT"));
    text->aExecuteExecute();
    EXPECT_EQ(offered, QStringList{"A="});

    // A function without inputs.
    TfmProcView* function = Open<TfmSQLFunctionView>(QStringLiteral("F_ONE"));
    function->aExecuteExecute();
    EXPECT_EQ(function->LastRunStatement(), QStringLiteral("select F_ONE() from rdb$database"));

    // A modified procedure is compiled first; a refused compile runs nothing.
    TfmProcView* broken = Open<TfmProcView>(QStringLiteral("P_EXEC"));
    ASSERT_TRUE(broken->ShowTextEditor());
    broken->frmEdit->SetText(broken->frmEdit->GetText().replace(QStringLiteral("T1"), QStringLiteral("NO_SUCH")));
    RunRecorder::Taken();
    offered.clear();
    broken->aExecuteExecute();
    EXPECT_TRUE(offered.isEmpty());
    for (const QString& text : RunRecorder::Taken())
        EXPECT_FALSE(text.startsWith(QLatin1String("execute procedure"))) << text.toStdString();
    EXPECT_TRUE(broken->GetModifiedState());
}

// A run with inputs on a server that stopped answering once their values were given: the
// run's statement is prepared for them in a worker behind the waiting frame, whose Cancel
// gives the window back within the cancel bound with the cancel said.
TEST_F(ProcEditorLive, OnASilentServerARunsPrepareForItsInputsEndsAtCancel)
{
    harlock::test::TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    // The run's grid attaches nothing of its own first.
    db->SharedConnection = true;
    ASSERT_TRUE(harlock::test::ConnectThrough(*db, proxy));
    const auto forward = qScopeGuard([&] { proxy.SetForwarding(true); });
    harlock::test::TSilenceAndCancel silence(proxy, QStringLiteral("frmServerWorkWaiting"));
    TfmProcView::InputValuesHook() = [&](TIFParameters* inputs, const QString&) {
        for (int32_t i = 0; i < inputs->Count(); ++i)
            inputs->GetItem(i)->SetValue(i + 3);
        silence.Begin();
        return true;
    };
    TfmProcView* editor = Open<TfmProcView>(QStringLiteral("P_ADD"));
    editor->aExecuteExecute();
    const qint64 afterCancel = silence.End();
    ASSERT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
    EXPECT_LT(afterCancel, CancelBoundMs + 3000);
    EXPECT_TRUE(editor->ErrorText().contains(QStringLiteral("canceled by user")))
        << editor->ErrorText().toStdString();
}

// A PSQL function is created from its text and altered.
TEST_F(ProcEditorLive, AFunctionIsCreatedAndAltered)
{
    TfmProcView* editor = New<TfmSQLFunctionView>(QStringLiteral(
        "CREATE FUNCTION F_TWICE (X INTEGER)\r\nRETURNS INTEGER\r\nAS\r\nBEGIN\r\n  RETURN X * 2;\r\nEND"));
    EXPECT_EQ(editor->edName->text(), QStringLiteral("F_TWICE"));
    ASSERT_TRUE(editor->Compile()) << asked.join("\n").toStdString() << run.join("\n").toStdString();
    EXPECT_EQ(One("select count(*) from rdb$functions where rdb$function_name = 'F_TWICE'"), QStringLiteral("1"));
    EXPECT_EQ(One("select F_TWICE(4) from rdb$database"), QStringLiteral("8"));
    // The attachment that ran it keeps it in use.
    admin.detach();
    ASSERT_TRUE(admin.attach(FbTestEnv::get().remote(path))) << admin.error().toStdString();

    TfmProcView* again = Open<TfmSQLFunctionView>(QStringLiteral("F_TWICE"));
    ASSERT_TRUE(again->IsVisualEditor());
    again->frmEdit->SetText(again->frmEdit->GetText().replace(QStringLiteral("X * 2"), QStringLiteral("X * 3")));
    ASSERT_TRUE(again->Compile()) << asked.join("\n").toStdString();
    EXPECT_EQ(One("select F_TWICE(4) from rdb$database"), QStringLiteral("12"));
}

// The background re-parse: a pause parses once, typing within the pause postpones it, a
// keystroke during a parse drops its result and parses again.
TEST_F(ProcEditorLive, TheBackgroundParseRunsAfterAPause)
{
    TfmProcView* editor = Open<TfmProcView>(QStringLiteral("P_ADD"));
    ASSERT_TRUE(editor->IsVisualEditor());
    editor->Refresh.setInterval(300);
    TSQLUniMemo* memo = editor->frmEdit->smmEdit();
    memo->SetCaretPos(QPoint(0, 1));
    // Keys typed with no event served between them (the pause cannot end however slow the
    // machine): each starts the pause anew, and nothing parses before its end.
    QTest::keyClicks(memo, "  ");
    EXPECT_TRUE(editor->Refresh.isActive());
    for (int i = 0; i < 4; ++i) {
        QTest::keyClicks(memo, " ");
        EXPECT_TRUE(editor->Refresh.isActive());
    }
    EXPECT_EQ(editor->BackgroundParsesStarted(), 0);
    ASSERT_TRUE(pumpUntil([&] { return editor->BackgroundParsesApplied() == 1; }, 60000));
    EXPECT_EQ(editor->BackgroundParsesStarted(), 1);
    QTest::qWait(500);
    EXPECT_EQ(editor->BackgroundParsesStarted(), 1);

    // A keystroke after the parse began: its result is dropped, another parse follows.
    std::atomic<bool> release{false};
    TfmDBObjectWithError::ParseJobStartHook() = [&release] {
        while (!release)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    };
    QTest::keyClicks(memo, " ");
    ASSERT_TRUE(pumpUntil([&] { return editor->IsBackgroundParseRunning(); }, 60000));
    QTest::keyClicks(memo, " ");
    release = true;
    ASSERT_TRUE(pumpUntil([&] { return editor->BackgroundParsesApplied() == 2; }, 60000));
    TfmDBObjectWithError::ParseJobStartHook() = nullptr;
    EXPECT_EQ(editor->BackgroundParsesStarted(), 3);
    EXPECT_FALSE(editor->HasError());
    // A syntax error found in the background shows in the pane.
    memo->SetCaretPos(QPoint(0, 1));
    QTest::keyClicks(memo, "S = Y;");
    ASSERT_TRUE(pumpUntil([&] { return editor->BackgroundParsesApplied() == 3; }, 60000));
    EXPECT_TRUE(editor->HasError());
    EXPECT_EQ(editor->ErrorLine(), 2);
}

// The Operations tab: an UPDATE reading two tables gives three rows, a DELETE reads
// "&Delete", a statement is selected in the body editor, an empty body closes the pane, and
// the layout comes back in the next window.
TEST_F(ProcEditorLive, TheOperationsTabListsWhatTheCodeUses)
{
    ASSERT_TRUE(admin.exec(QStringLiteral(
        "create procedure P_OPS as begin update T1 set V = (select max(V) from T2) where ID in (select ID "
        "from T3); delete from T2; end")));
    TfmProcView* editor = Open<TfmProcView>(QStringLiteral("P_OPS"));
    // The tab follows the DDL tab; its panel, inside it, holds the frame.
    EXPECT_EQ(editor->Pages->indexOf(editor->tsOperations),
              editor->Pages->indexOf(editor->tsDDL) + 1);
    EXPECT_EQ(editor->tsOperations->objectName(), QStringLiteral("tsOperations"));
    EXPECT_EQ(editor->paOperations->parentWidget(), editor->tsOperations);
    EXPECT_EQ(editor->paOperations->objectName(), QStringLiteral("paOperations"));
    EXPECT_EQ(editor->tsOperations->property("HelpContext").toInt(), 35);
    EXPECT_EQ(editor->tsObject->property("HelpContext").toInt(), 5513);
    editor->Pages->setCurrentWidget(editor->tsOperations);
    TOperationsFrame* frame = editor->OperationsFrame();
    ASSERT_NE(frame, nullptr);
    QStringList rows;
    for (int i = 0; i < frame->tlOperations->Count(); ++i)
        rows << frame->tlOperations->Items(i)->Texts(0) + " " + frame->tlOperations->Items(i)->Texts(1);
    EXPECT_EQ(rows, (QStringList{"Update T1", "Select T2", "Select T3", "&Delete T2"}));
    EXPECT_FALSE(frame->IsStatementPaneClosed());
    frame->tlOperations->SetFocusedNode(frame->tlOperations->Items(3));
    frame->GoToStatement();
    EXPECT_EQ(editor->Pages->currentWidget(), editor->tsObject);
    // From start - 1 to start + length: the statement and the character after it.
    EXPECT_EQ(editor->frmEdit->smmEdit()->selectedText().toStdString(), "delete from T2; ");
    frame->tlOperations->header()->resizeSection(0, 133);
    frame->SaveLayout();

    TfmProcView* empty = Open<TfmProcView>(QStringLiteral("P_TEXT"));
    empty->Pages->setCurrentWidget(empty->tsOperations);
    ASSERT_NE(empty->OperationsFrame(), nullptr);
    EXPECT_EQ(empty->OperationsFrame()->tlOperations->Count(), 0);
    EXPECT_TRUE(empty->OperationsFrame()->IsStatementPaneClosed());
    EXPECT_EQ(empty->OperationsFrame()->tlOperations->header()->sectionSize(0), 133);
}

