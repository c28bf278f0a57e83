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
#include "ibmodel/IBProject.h"
#include "ibmodel/IBPsqlObjects.h"
#include "shell/dialogs/BaseCompileF.h"
#include "sqlparse/script/ScriptDatabase.h"
#include "foundation/util/TolvCommonFunx.h"
#include "tests/support/FakeServerKind.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/CompletionColumns.h"
#include "settings/GridOptions.h"
#include "widgets/editors/Editors.h"
#include "widgets/grid/Grid.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/ProgramKeyMapping.h"
#include "widgets/memo/SyntaxMemo.h"
#include <QThread>
#include "sqleditor/PlanTree.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "sqleditor/plan/IBPlanFm.h"
#include "sqlparse/script/BaseCompileSequence.h"
#include "sqlparse/script/IBParser.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"
#include "widgets/core/Actions.h"
#include "widgets/core/StatusBar.h"

#include <QStatusBar>
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QUrl>
#include <QPlainTextEdit>
#include <QPointer>
#include <QMap>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <limits>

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

    // A second editor window on the database, made with that wiring, shown and active.
    std::unique_ptr<TfmIBSQLEditor> OpenWiredEditor()
    {
        std::unique_ptr<TfmIBSQLEditor> editor(CreateForm<TfmIBSQLEditor>());
        editor->SetSkipConnectCheck(true);
        editor->resize(900, 700);
        editor->SetDatabase(&db);
        editor->show();
        QApplication::processEvents();
        return editor;
    }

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

// A private registry store and the program's server object, for one test.
// The store is switched before the server object exists and back after it went.
struct TPrivateStore {
    struct TFile {
        QTemporaryDir Dir;
        QByteArray Saved = qgetenv("HARLOCK_REGISTRY_FILE");
        TFile() { qputenv("HARLOCK_REGISTRY_FILE", Dir.filePath("registry.sqlite").toLocal8Bit()); }
        ~TFile() { qputenv("HARLOCK_REGISTRY_FILE", Saved); }
    } File;
    TIFServer Server;
    TIBClassFactory Factory;
    TServerKindInstaller Installer{&Server, &Factory};
};

// The program's wiring of the editor: its key mapping and text frame, undone at the end.
struct TProgramEditorWiring {
    TPrivateStore Store;
    TProgramEditorWiring()
    {
        InstallProgramKeyMapping();
        TfmBaseSQLEditor::EditFrameCreator() = [](QWidget* parent) -> TBaseEditFrame* { return new TEditFrame(parent); };
    }
    ~TProgramEditorWiring()
    {
        TfmBaseSQLEditor::EditFrameCreator() = nullptr;
        RemoveProgramKeyMapping();
        TSyntaxMemo::SetDefaultKeyToCommand({});
    }
};

// The editor's analyser follows the server of its database: Firebird quoting and
// upper-case folding decide which names are links.
TEST_F(IBSQLEditorLive, TheEditorQuotesAndFoldsNamesTheServersWay)
{
    TPrivateStore store;
    TEditFrame frame;
    TSQLUniSyn* syn = frame.smmEdit()->SyntAnalyzer();
    ASSERT_NE(syn, nullptr);
    EXPECT_TRUE(IsInterbaseServer(syn->ServerType()));
    frame.SetDatabase(&db);
    EXPECT_TRUE(IsInterbaseServer(syn->ServerType()));
    EXPECT_EQ(syn->SQLDialect(), 3);
    EXPECT_EQ(syn->QuoteChar(), QLatin1Char('"'));
    EXPECT_EQ(frame.smmEdit()->NormalizeIdentifier(QStringLiteral("orders")), QStringLiteral("ORDERS"));
    EXPECT_EQ(frame.smmEdit()->NormalizeIdentifier(QStringLiteral("\"Orders\"")), QStringLiteral("Orders"));
    EXPECT_EQ(frame.smmEdit()->NormalizeIdentifier(QStringLiteral("`x`")), QStringLiteral("`X`"));
}

// The window's layout and desktop mark live below the database's "DBTools" key, where the
// desktop restore looks for an SQL editor to reopen.
TEST_F(IBSQLEditorLive, TheToolStateLivesBelowTheDatabasesDBToolsKey)
{
    TPrivateStore store;
    ASSERT_TRUE(store.File.Dir.isValid());
    TIFServer& server = store.Server;

    const QString alias = QString::fromUtf8(db.GetAlias());
    EXPECT_EQ(Editor->GetToolRegistryKey(), alias + "\\DBTools\\SQLEditor");
    EXPECT_EQ(Editor->GetStorageSection(0), Editor->GetToolRegistryKey());
    // An alias is one key name: "#" and "\\" are written as the key-name routine writes them.
    db.SetAlias("a#b\\c");
    EXPECT_EQ(Editor->GetToolRegistryKey(), QStringLiteral("a##b#5Cc\\DBTools\\SQLEditor"));
    db.SetAlias(alias.toUtf8());

    Editor->SaveLayout();
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(server.GetDBFormsKey() + "\\" + alias + "\\DBTools\\SQLEditor"));
    EXPECT_TRUE(reg.ValueExists(QStringLiteral("IsActive")));
    reg.CloseKey();
    EXPECT_FALSE(reg.KeyExists(server.GetDBFormsKey() + "\\" + alias + "\\SQLEditor"));
    Editor->SetDatabase(nullptr);
    EXPECT_TRUE(Editor->GetToolRegistryKey().isEmpty());
}

// Completion in the real SQL editor with the program's key mapping: the list opens with
// the table's columns after "e." at the end of the text, after "e." in the middle, after
// "employee." and on Ctrl+Space; the columns are read in a worker (the model has not read
// the table created behind its back), never on the GUI thread.
TEST_F(IBSQLEditorLive, CompletionListsTheColumnsAtTheEndInTheMiddleAndOnDemand)
{
    TProgramEditorWiring wiring;
    const auto restore = qScopeGuard([] { TCompletionColumns::Reader() = &TCompletionColumns::ReadColumns; });
    QList<QThread*> readers;
    TCompletionColumns::Reader() = [&readers](const TCompletionColumns::TConnectionCopy& copy) {
        readers << QThread::currentThread();
        return TCompletionColumns::ReadColumns(copy);
    };
    GetAppSettings()->GetEditor()->QuickCode.CodeCompletion = true;
    GetAppSettings()->GetEditor()->QuickCode.CodeDelay = 10;
    std::unique_ptr<TfmIBSQLEditor> editor = OpenWiredEditor();
    auto* frame = qobject_cast<TEditFrame*>(editor->frmEdit);
    ASSERT_NE(frame, nullptr);
    EXPECT_EQ(frame->GetDatabase(), &db);
    // Made after the window read the model's names: only the server knows its columns.
    ASSERT_TRUE(admin.exec(QStringLiteral(
        "create table EMPLOYEE (EMP_NO smallint not null, FIRST_NAME varchar(15), PHONE_EXT varchar(4))")));
    TSQLUniMemo* memo = frame->smmEdit();
    QApplication::setActiveWindow(editor.get());
    const auto listShown = [&]() -> QStringList {
        QStringList captions;
        if (!test::pumpUntil([&] { return frame->CompletionListShowing(); }, 10000))
            return captions;
        if (auto* list = frame->findChild<TCompletionListPopup*>(QStringLiteral("acTable")))
            captions = list->Items();
        frame->CloseCompletionList();
        return captions;
    };
    const auto hasColumns = [](const QStringList& captions) {
        const QString all = captions.join(QLatin1Char('|'));
        return all.contains(QLatin1String("EMP_NO")) && all.contains(QLatin1String("FIRST_NAME")) &&
               all.contains(QLatin1String("PHONE_EXT"));
    };
    struct Case {
        const char* what;
        const char* text;
        int caret; // -1: the end
        const char* typed;
        bool ctrlSpace;
    } cases[] = {
        {"alias at the end", "select * from employee e where ", -1, "e.", false},
        {"alias in the middle", "select * from employee e where  and 1 = 1", 31, "e.", false},
        {"table name at the end", "select * from employee where ", -1, "employee.", false},
        {"Ctrl+Space", "select * from employee e where e.", -1, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        frame->SetText(QLatin1String(c.text));
        memo->setFocus();
        memo->SetSelStart(c.caret < 0 ? memo->TextLength() : c.caret);
        QApplication::processEvents();
        if (*c.typed)
            QTest::keyClicks(memo, QLatin1String(c.typed));
        if (c.ctrlSpace)
            QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
        const QStringList captions = listShown();
        EXPECT_TRUE(hasColumns(captions)) << captions.join(QLatin1Char('|')).toStdString();
    }
    ASSERT_FALSE(readers.isEmpty());
    for (QThread* thread : readers)
        EXPECT_NE(thread, QApplication::instance()->thread());
    // Once read, the columns are the frame's: no second read for the next lists.
    EXPECT_EQ(readers.size(), 1);
}

// Ctrl+Space outside a qualifier lists what begins with the word before the caret: the
// database's tables, views and procedures as the model holds them, the statement's aliases,
// the SQL keywords and functions; a word nothing else begins with gets no list.
TEST_F(IBSQLEditorLive, CtrlSpaceListsTheNamesThatBeginWithTheWordBeforeTheCaret)
{
    TProgramEditorWiring wiring;
    // The program's repository, whose SQL words the first list loads.
    TIFRepository repository;
    EditorRepositoryHook() = [&repository]() -> TMetaRepository* { return &repository; };
    const auto restore = qScopeGuard([] { EditorRepositoryHook() = nullptr; });
    for (const char* ddl : {"create table DEPT_HISTORY (ID integer)", "create view DEPT_NAMES as select NAME from DEPT",
                            "create procedure DEPT_COUNT returns (N integer) as begin N = 1; suspend; end"})
        ASSERT_TRUE(admin.exec(QLatin1String(ddl))) << admin.error().toStdString();
    for (int kind : {ifobTable, ifobView, ifobProcedure})
        db.GetObjectCollection(kind)->RefreshNames();
    GetAppSettings()->GetEditor()->QuickCode.CodeCompletion = true;
    std::unique_ptr<TfmIBSQLEditor> editor = OpenWiredEditor();
    auto* frame = qobject_cast<TEditFrame*>(editor->frmEdit);
    ASSERT_NE(frame, nullptr);
    TSQLUniMemo* memo = frame->smmEdit();
    QApplication::setActiveWindow(editor.get());
    struct Case {
        const char* text;
        QStringList wanted;
        QStringList unwanted;
    } cases[] = {
        {"select * from DEP", {"table DEPT", "table DEPT_HISTORY", "view DEPT_NAMES", "procedure DEPT_COUNT"}, {"keyword SELECT"}},
        {"sel", {"keyword SELECT"}, {"table DEPT"}},
        {"select upp", {"function UPPER"}, {"keyword SELECT"}},
        {"select * from DEPT dd where d", {"alias DD", "table DEPT"}, {"keyword SELECT"}},
        {"select * from DEPT_HISTORY", {}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        frame->SetText(QLatin1String(c.text));
        memo->setFocus();
        memo->SetSelStart(memo->TextLength());
        QApplication::processEvents();
        QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
        QStringList captions;
        if (frame->CompletionListShowing())
            if (auto* list = frame->findChild<TCompletionListPopup*>(QStringLiteral("acTable")))
                captions = list->Items();
        frame->CloseCompletionList();
        const std::string shown = captions.join(QLatin1Char('|')).toStdString();
        if (c.wanted.isEmpty()) {
            EXPECT_TRUE(captions.isEmpty()) << shown;
        }
        for (const QString& wanted : c.wanted)
            EXPECT_TRUE(std::any_of(captions.cbegin(), captions.cend(),
                                    [&](const QString& caption) { return caption.endsWith(wanted, Qt::CaseInsensitive); }))
                << wanted.toStdString() << " in " << shown;
        for (const QString& unwanted : c.unwanted)
            EXPECT_FALSE(captions.contains(unwanted, Qt::CaseInsensitive)) << unwanted.toStdString() << " in " << shown;
    }
    // What is typed while the list is open goes into the text, and the list follows the word;
    // a blank ends the word and closes it.
    frame->SetText(QStringLiteral("select * from DEP"));
    memo->SetSelStart(memo->TextLength());
    QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
    auto* list = frame->findChild<TCompletionListPopup*>(QStringLiteral("acTable"));
    ASSERT_TRUE(list && frame->CompletionListShowing());
    int closed = 0;
    QObject::connect(list, &TCompletionListPopup::Closed, editor.get(), [&] { ++closed; });
    QTest::keyClicks(list, QStringLiteral("T_"));
    EXPECT_EQ(frame->GetText(), QStringLiteral("select * from DEPT_"));
    ASSERT_TRUE(frame->CompletionListShowing());
    EXPECT_EQ(closed, 0); // filtered in place, never closed and opened again
    EXPECT_EQ(list->Items(), (QStringList{QStringLiteral("procedure DEPT_COUNT"), QStringLiteral("table DEPT_HISTORY"),
                                     QStringLiteral("view DEPT_NAMES")}));
    QTest::keyClick(list, Qt::Key_Backspace);
    EXPECT_EQ(frame->GetText(), QStringLiteral("select * from DEPT"));
    EXPECT_TRUE(frame->CompletionListShowing());
    QTest::keyClick(list, Qt::Key_Space);
    EXPECT_EQ(frame->GetText(), QStringLiteral("select * from DEPT "));
    EXPECT_FALSE(frame->CompletionListShowing());
    // The list keeps the keys it chooses with; any other key closes it and acts on the text
    // or the window: an editor command, a window's shortcut.
    frame->SetText(QStringLiteral("select * from DEP"));
    const int64_t end = memo->TextLength();
    auto reopen = [&] {
        memo->SetSelStart(end);
        QTest::keyClick(memo, Qt::Key_Space, Qt::ControlModifier);
        return frame->CompletionListShowing();
    };
    ASSERT_TRUE(reopen());
    for (Qt::Key key : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_Control})
        QTest::keyClick(list, key);
    EXPECT_TRUE(frame->CompletionListShowing());
    QTest::keyClick(list, Qt::Key_Left);
    EXPECT_FALSE(frame->CompletionListShowing());
    EXPECT_EQ(memo->CaretOffset(), end - 1);
    ASSERT_TRUE(reopen());
    QTest::keyClick(list, Qt::Key_Home, Qt::ControlModifier);
    EXPECT_FALSE(frame->CompletionListShowing());
    EXPECT_EQ(memo->CaretOffset(), 0);
    ASSERT_TRUE(reopen());
    // Ctrl+N, the window's Add New Query.
    TAction* newQuery = editor->aNewQuery;
    ASSERT_NE(newQuery, nullptr);
    newQuery->Update();
    ASSERT_TRUE(newQuery->isEnabled());
    int runs = 0;
    QObject::connect(newQuery, &QAction::triggered, editor.get(), [&] { ++runs; });
    QTest::keyClick(list, Qt::Key_N, Qt::ControlModifier);
    EXPECT_FALSE(frame->CompletionListShowing());
    EXPECT_EQ(runs, 1);
}

// An offline project with a source database binds the window to the source: the log
// editor and the parser get the source, the parameters start empty; binding the database
// the window already has changes nothing.
TEST_F(IBSQLEditorLive, AnOfflineProjectBindsTheWindowToItsSource)
{
    std::unique_ptr<TIFProject> project(CreateMetaObject<TIFProject>(nullptr));
    std::unique_ptr<TIFProject> lone(CreateMetaObject<TIFProject>(nullptr));
    project->Assign(&db);
    ASSERT_EQ(project->Source(), &db);
    EXPECT_EQ(Editor->GetProject(project.get()), &db);
    EXPECT_EQ(Editor->GetProject(&db), &db);
    EXPECT_EQ(Editor->GetProject(lone.get()), lone.get());
    EXPECT_EQ(Editor->GetProject(nullptr), nullptr);

    ASSERT_TRUE(Editor->PrepareStatement(QStringLiteral("select NAME from DEPT where ID = :A"), false));
    ASSERT_EQ(Editor->InputParams()->Count(), 1);
    // The source is the window's database already: nothing happens.
    Editor->SetDatabase(project.get());
    EXPECT_EQ(Editor->GetDatabase(), &db);
    EXPECT_EQ(Editor->InputParams()->Count(), 1);

    Editor->SetDatabase(nullptr);
    EXPECT_EQ(Editor->frmLog->Database(), nullptr);
    EXPECT_EQ(Editor->Parser()->Database(), nullptr);
    Editor->SetDatabase(project.get());
    EXPECT_EQ(Editor->GetDatabase(), &db);
    EXPECT_EQ(Editor->InputParams()->Count(), 0);
    EXPECT_EQ(Editor->StoredParams()->Count(), 0);
    EXPECT_EQ(Editor->frmLog->Database(), &db);
    TScriptDatabase* parsed = Editor->Parser()->Database();
    ASSERT_NE(parsed, nullptr);
    EXPECT_EQ(parsed->Alias(), QString::fromUtf8(db.GetAlias()));
    EXPECT_TRUE(parsed->Connected());
    EXPECT_EQ(parsed->SQLDialect(), db.GetSQLDialect());
}

class TSqlHelpPages : public QObject {
    Q_OBJECT
public slots:
    void Open(const QUrl& url) { Opened << url.toLocalFile(); }

public:
    QStringList Opened;
};

// "Show SQL Help" opens the SQL reference at the topic of object kind 14.
TEST_F(IBSQLEditorLive, SQLHelpOpensTheReferenceTopic)
{
    test::TFakeServerKindScope scope;
    scope.Kind.HelpFileName = QStringLiteral("SqlEditorHelp%1").arg(QCoreApplication::applicationPid());
    scope.Kind.SQLHelpKinds = {Editor->GetObjectKind()};
    const QString folder = GetAppDirectory() + scope.Kind.HelpFileName;
    auto cleanup = qScopeGuard([&] { QDir(folder).removeRecursively(); });
    ASSERT_TRUE(QDir().mkpath(folder + QStringLiteral("/ibsql")));
    for (int topic : {0, 14}) {
        QFile page(SqlHelpPagePath(topic));
        ASSERT_TRUE(page.open(QIODevice::WriteOnly)) << page.fileName().toStdString();
    }
    TSqlHelpPages pages;
    QDesktopServices::setUrlHandler(QStringLiteral("file"), &pages, "Open");
    auto unset = qScopeGuard([] { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); });
    Editor->SQLHelpAction()->Update();
    ASSERT_TRUE(Editor->SQLHelpAction()->isVisible());
    Editor->SQLHelpAction()->trigger();
    EXPECT_EQ(pages.Opened, QStringList{SqlHelpPagePath(14)});
    EXPECT_TRUE(SqlHelpPagePath(14).endsWith(QStringLiteral("/ibsql/reference.html")))
        << SqlHelpPagePath(14).toStdString();
}

} // namespace
} // namespace harlock

namespace harlock {
namespace {

// Runs on the Firebird data frame, as the program does.
struct IBSQLEditorRunLive : IBSQLEditorLive {
    void SetUp() override
    {
        // Every grid the window makes answers its questions here (1: rollback) and is kept.
        SetDataFrameFactory([this](QWidget* owner, TManagerDatabase*) -> TBaseDataFrame* {
            auto* frame = new TIBDataFrame(owner);
            frame->OnAsk = [this](const QString& text, const QStringList&) {
                Shown << text;
                return 1;
            };
            frame->OnShowError = [this](const QString& message) { Shown << message; };
            Frames << frame;
            return frame;
        });
        InstallIBSQLEditorCreators();
        IBSQLEditorLive::SetUp();
        if (!Editor)
            return;
        Editor->OnConfirmWithCheck = [](const QString&, const QString&, bool&) { return mrOk; };
        Editor->OnAskTransaction = [](const QString&) { return 1; };
        Editor->OnShowError = [this](const QString& message) { Shown << message; };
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
        }, 60000));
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
    // Rows of DEPT with the id as another connection sees them.
    int CommittedDept(int id)
    {
        QList<QStringList> rows;
        if (!admin.query(QStringLiteral("select count(*) from DEPT where ID = %1").arg(id), &rows) ||
            rows.empty())
            return -1;
        return rows.front().value(0).trimmed().toInt();
    }
    // The grids made since the last call; the freed ones are gone once the loop ran.
    QList<QPointer<TBaseDataFrame>> TakeFrames()
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QList<QPointer<TBaseDataFrame>> made = Frames;
        Frames.clear();
        return made;
    }
    QStringList Shown;
    QList<QPointer<TBaseDataFrame>> Frames;
};

// Export and import are offered only for shown rows and only while the wizards are there:
// before a run, after a statement without rows and without the wizards they stay off.
TEST_F(IBSQLEditorRunLive, TheExportCommandsFollowTheShownRowsAndTheWizards)
{
    SetDataTransferHandler([](TBaseDataFrame&, const TDataTransferRequest&) {});
    auto unset = qScopeGuard([] { SetDataTransferHandler({}); });
    // The window's commands as its idle update leaves them; the grid's own are updated only
    // when asked (a hidden grid's are not).
    auto states = [&](bool gridUpdated) {
        if (gridUpdated && Editor->DataFrame())
            Editor->DataFrame()->UpdateActions();
        Editor->aExportData->Update();
        return QList<bool>{Editor->aExportData->isEnabled(), Editor->aExportAsInsert->isEnabled()};
    };
    const QList<bool> off{false, false}, on{true, true};
    EXPECT_EQ(states(false), off) << "before a run";
    ASSERT_NO_FATAL_FAILURE(RunText(QStringLiteral("select ID, NAME from DEPT")));
    EXPECT_EQ(states(true), on) << "rows shown";
    ASSERT_NO_FATAL_FAILURE(RunText(QStringLiteral("update DEPT set NAME = NAME where ID = -1")));
    EXPECT_EQ(states(false), off) << "a statement without rows";
    ASSERT_NO_FATAL_FAILURE(RunText(QStringLiteral("select ID, NAME from DEPT")));
    SetDataTransferHandler({});
    EXPECT_EQ(states(true), off) << "no wizards";
}

TEST_F(IBSQLEditorRunLive, AScriptsMessagesAndLogKeepTheStatementOrder)
{
    // Output is written in batches while the run goes on; what the pane and the Logs page
    // end with is every statement's result in statement order, the error last.
    QString script;
    const int count = 40;
    for (int id = 1; id <= count; ++id)
        script += QStringLiteral("insert into DEPT (ID, NAME) values (%1, 'D%1');\n").arg(id);
    script += QStringLiteral("update DEPT set NAME = 'X' where ID > %1;\n").arg(count - 3);
    script += QStringLiteral("insert into NO_SUCH_TABLE (ID) values (1);\n");
    script += QStringLiteral("insert into DEPT (ID, NAME) values (999, 'never');\n");
    RunText(script);
    const QString shown = Messages();
    EXPECT_EQ(shown.count(QStringLiteral("Query OK")), count + 1) << shown.toStdString();
    const qsizetype updated = shown.indexOf(QStringLiteral("Query OK, 3 rows affected"));
    EXPECT_GT(updated, shown.lastIndexOf(QStringLiteral("Query OK, 1 row")));
    EXPECT_GT(shown.indexOf(QStringLiteral("NO_SUCH_TABLE")), updated) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("\n\n"))) << "messages stand apart by an empty line";
    EXPECT_TRUE(Editor->WarningIconShown());
    const QString log = Editor->frmLog->GetText();
    qsizetype at = -1;
    for (int id = 1; id <= count; ++id) {
        const qsizetype next = log.indexOf(QStringLiteral("values (%1, 'D%1')").arg(id), at + 1);
        ASSERT_GT(next, at) << "statement " << id << " out of order in the log";
        at = next;
    }
    EXPECT_GT(log.indexOf(QStringLiteral("set NAME = 'X'")), at);
    EXPECT_FALSE(log.contains(QStringLiteral("'never'")));
    EXPECT_EQ(CommittedDept(999), 0);
}

// Data statements between the ones that need the grid run together in one worker call:
// the messages keep the script's order, and the changes wait in the grid's transaction
// until Commit.
TEST_F(IBSQLEditorRunLive, ARunOfDataStatementsSharesOneWorkerCallAndTheRunsTransaction)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    Settings()->GetTools()->GetSQLEditor()->ShowEachResult = false;
    int runs = 0;
    SetDataFrameFactory([this, &runs](QWidget* owner, TManagerDatabase*) -> TBaseDataFrame* {
        auto* frame = new TIBDataFrame(owner);
        frame->OnAsk = [](const QString&, const QStringList&) { return 1; };
        QObject::connect(frame, &TThreadedDataFrame::RunEnded, [&runs] { ++runs; });
        Frames << frame;
        return frame;
    });
    RunText(QStringLiteral("insert into DEPT (ID, NAME) values (601, 'A');\n"
                           "insert into DEPT (ID, NAME) values (602, 'B');\n"
                           "/* between */\n"
                           "insert into DEPT (ID, NAME) values (603, 'C');\n"
                           "select ID from DEPT where ID > 600;\n"
                           "update DEPT set NAME = 'Y' where ID > 600;\n"
                           "delete from DEPT where ID = 602;\n"));
    ASSERT_FALSE(Editor->RunFailed()) << Messages().toStdString();
    QStringList results;
    static const QRegularExpression result(QStringLiteral("^(Query OK, \\d+ rows? affected|Open Time|\\d+ rows? \\w+)"));
    for (const QString& line : Messages().split(QLatin1Char('\n')))
        if (const QRegularExpressionMatch m = result.match(line); m.hasMatch())
            results << m.captured(1);
    EXPECT_EQ(results, QStringList({"Query OK, 1 row affected", "Query OK, 1 row affected",
                                    "Query OK, 1 row affected", "Open Time",
                                    "Query OK, 3 rows affected", "Query OK, 1 row affected"}))
        << Messages().toStdString();
    // The three inserts, the select, the update with the delete.
    EXPECT_EQ(runs, 3);
    EXPECT_EQ(CommittedDept(601), 0);
    Editor->CommitTransaction();
    ASSERT_TRUE(test::pumpUntil([&] { return !Editor->DataFrame()->IsBusy(); }, 60000));
    EXPECT_EQ(CommittedDept(601), 1);
    EXPECT_EQ(CommittedDept(602), 0);
    QList<QStringList> rows;
    ASSERT_TRUE(admin.query(QStringLiteral("select NAME from DEPT where ID = 603"), &rows));
    EXPECT_EQ(rows.value(0).value(0).trimmed(), QStringLiteral("Y"));
}

// A run longer than one batch goes on in the next: no statement is lost or repeated at the
// seams, and the messages keep the script's order across them.
TEST_F(IBSQLEditorRunLive, ALongRunOfDataStatementsGoesOnAcrossBatches)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    const int count = 2345;
    QString script;
    for (int id = 1; id <= count; ++id)
        script += QStringLiteral("insert into DEPT (ID, NAME) values (%1, 'L');\n").arg(10000 + id);
    script += QStringLiteral("update DEPT set NAME = 'M' where ID > 10000;\n");
    RunText(script);
    ASSERT_FALSE(Editor->RunFailed()) << Messages().right(2000).toStdString();
    const QString shown = Messages();
    EXPECT_EQ(shown.count(QStringLiteral("Query OK, 1 row affected")), count);
    EXPECT_GT(shown.indexOf(QStringLiteral("Query OK, %1 rows affected").arg(count)),
              shown.lastIndexOf(QStringLiteral("Query OK, 1 row affected")));
    Editor->CommitTransaction();
    ASSERT_TRUE(test::pumpUntil([&] { return !Editor->DataFrame()->IsBusy(); }, 60000));
    QList<QStringList> rows;
    ASSERT_TRUE(admin.query(QStringLiteral("select count(distinct ID) from DEPT where ID > 10000 and NAME = 'M'"),
                            &rows));
    EXPECT_EQ(rows.value(0).value(0).trimmed().toInt(), count);
}

// A statement of a batch that fails or is cancelled ends the run there: what ran before it
// stays in the transaction, nothing after it runs, and the error is shown at its line.
TEST_F(IBSQLEditorRunLive, ABatchStopsAtAFailingOrCancelledStatement)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    struct Case {
        bool cancel;
        const char* second;
        const char* shown;
    };
    const Case cases[] = {
        {false, "insert into NO_SUCH_TABLE (ID) values (1);", "NO_SUCH_TABLE"},
        {true,
         "update DEPT set NAME = 'slow' where (select count(*) from RDB$FIELDS a, RDB$FIELDS b, "
         "RDB$FIELDS c, RDB$FIELDS d) < 0;",
         "Query execution was canceled by user request."},
    };
    int id = 620;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        const int before = ++id, after = ++id;
        Editor->frmEdit->SetText(QStringLiteral("insert into DEPT (ID, NAME) values (%1, 'a');\n%2\n"
                                                "insert into DEPT (ID, NAME) values (%3, 'b');\n")
                                     .arg(before)
                                     .arg(QString::fromLatin1(c.second))
                                     .arg(after));
        Editor->RunQuery(false);
        if (c.cancel) {
            // Once the server runs the second statement (the first has ended, however slow
            // the machine).
            ASSERT_TRUE(test::pumpUntil(
                [&] {
                    QList<QStringList> rows;
                    return admin.query(QStringLiteral("select count(*) from mon$statements where mon$state = 1 "
                                                      "and mon$attachment_id <> current_connection "
                                                      "and mon$sql_text containing 'RDB$FIELDS d)'"),
                                       &rows) &&
                           rows.value(0).value(0).trimmed().toInt() > 0;
                },
                60000));
            Editor->aCancel->trigger();
        }
        ASSERT_TRUE(test::pumpUntil([&] {
            return !Editor->DataFrame()->IsBusy() && !Editor->Executing();
        }, 60000));
        QTest::qWait(50);
        const QString shown = Messages();
        EXPECT_TRUE(Editor->RunFailed());
        EXPECT_EQ(shown.count(QStringLiteral("Query OK, 1 row affected")), 1) << shown.toStdString();
        EXPECT_GT(shown.indexOf(QString::fromLatin1(c.shown)), shown.indexOf(QStringLiteral("Query OK")))
            << shown.toStdString();
        ASSERT_NE(Editor->frmEdit->smmEdit(), nullptr);
        EXPECT_EQ(Editor->frmEdit->smmEdit()->ErrorLine(), 1);
        Editor->CommitTransaction();
        ASSERT_TRUE(test::pumpUntil([&] { return !Editor->DataFrame()->IsBusy(); }, 60000));
        EXPECT_EQ(CommittedDept(before), 1);
        EXPECT_EQ(CommittedDept(after), 0);
    }
}

// A script split into statements in a thread of its own runs as one split in the window:
// the same statements in the same order, with the same messages, log and error mark.
TEST_F(IBSQLEditorRunLive, AScriptParsedApartRunsAsOneParsedInPlace)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    Settings()->GetTools()->GetSQLEditor()->ShowEachResult = false;
    QString script;
    for (int id = 1; id <= 1200; ++id)
        script += QStringLiteral("insert into DEPT (ID, NAME) values (%1, 'P');\n").arg(30000 + id);
    script += QStringLiteral("set term ^ ;\n"
                             "execute block as begin update DEPT set NAME = 'Q' where ID = 30001; end^\n"
                             "set term ; ^\n"
                             "select count(*) from DEPT where NAME = 'Q';\n"
                             "update DEPT set NAME = 'R' where ID > 31000;\n"
                             "insert into NO_SUCH_TABLE (ID) values (1);\n"
                             "insert into DEPT (ID, NAME) values (39999, 'never');\n");
    // Times, log stamps and the server's memory figures differ from run to run.
    static const QRegularExpression time(QStringLiteral(
        "\\(\\d[^)]*\\)|\\d+:\\d\\d:\\d\\d\\S*|\\d+(\\.\\d+)? (ms|MB)"));
    struct TOutcome {
        QString Messages;
        QString Log;
        int ErrorLine = -1;
    };
    auto run = [&](qsizetype apartFrom) {
        Editor->ParseApartFrom = apartFrom;
        const qsizetype logStart = Editor->frmLog->GetText().size();
        Editor->frmEdit->SetText(script);
        Editor->RunQuery(false);
        EXPECT_EQ(Editor->RunParsing(), apartFrom == 0);
        EXPECT_TRUE(test::pumpUntil([&] {
            return !Editor->DataFrame()->IsBusy() && !Editor->Executing() && !Editor->LogLinesQueued();
        }, 60000));
        QTest::qWait(50);
        TOutcome out;
        out.Messages = Messages().replace(time, QStringLiteral("t"));
        out.Log = Editor->frmLog->GetText().mid(logStart).replace(time, QStringLiteral("t"));
        out.ErrorLine = Editor->frmEdit->smmEdit()->ErrorLine();
        Editor->RollbackTransaction();
        EXPECT_TRUE(test::pumpUntil([&] { return !Editor->DataFrame()->IsBusy(); }, 60000));
        return out;
    };
    const TOutcome inPlace = run(std::numeric_limits<qsizetype>::max());
    const TOutcome apart = run(0);
    EXPECT_TRUE(Editor->RunFailed());
    EXPECT_EQ(inPlace.Messages.count(QStringLiteral("Query OK, 1 row affected")), 1200)
        << inPlace.Messages.right(2000).toStdString();
    EXPECT_TRUE(inPlace.Messages.contains(QStringLiteral("NO_SUCH_TABLE")));
    EXPECT_EQ(inPlace.ErrorLine, 1205);
    EXPECT_EQ(apart.Messages, inPlace.Messages);
    EXPECT_EQ(apart.Log, inPlace.Log);
    EXPECT_EQ(apart.ErrorLine, inPlace.ErrorLine);
    EXPECT_EQ(CommittedDept(39999), 0);
}

// A run's log longer than one slice reaches the Logs page whole and in order, slice by
// slice from the event loop.
TEST_F(IBSQLEditorRunLive, ALongRunsLogReachesTheLogsPageWholeAndInOrder)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    const int count = 9000;
    QString script;
    for (int id = 1; id <= count; ++id)
        script += QStringLiteral("insert into DEPT (ID, NAME) values (%1, 'G');\n").arg(200000 + id);
    RunText(script);
    ASSERT_FALSE(Editor->RunFailed()) << Messages().right(500).toStdString();
    ASSERT_TRUE(test::pumpUntil([&] { return !Editor->LogLinesQueued(); }, 60000));
    const QString log = Editor->frmLog->GetText();
    ASSERT_GT(log.size(), 1 << 20) << "the log fits one slice";
    qsizetype at = -1;
    for (int id = 1; id <= count; ++id) {
        const QString statement = QStringLiteral("values (%1, 'G')").arg(200000 + id);
        const qsizetype next = log.indexOf(statement, at + 1);
        ASSERT_GT(next, at) << "statement " << id << " missing or out of order";
        at = next;
    }
    EXPECT_EQ(log.count(QStringLiteral("'G')")), count);
    EXPECT_EQ(log.count(QStringLiteral("Query OK, 1 row affected")), count);
    Editor->RollbackTransaction();
    ASSERT_TRUE(test::pumpUntil([&] { return !Editor->DataFrame()->IsBusy(); }, 60000));
}

// Literal INSERTs into a table run through one prepared INSERT per column list with the
// rows, messages and error (text and line) of the statements run as written. The failed one
// runs again as written, so the sequence step its trigger took stays taken; INSERTs into a
// view run as written.
TEST_F(IBSQLEditorRunLive, LiteralInsertsRunPreparedWithTheRowsMessagesAndErrorsOfTheirText)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    for (const char* ddl : {"create table LIT (ID integer not null primary key, AMOUNT numeric(9,2), "
                            "NAME varchar(20), BORN date, RATIO double precision, FLAG boolean, STEP integer)",
                            "create sequence LIT_STEPS",
                            "create trigger LIT_BI for LIT before insert as begin "
                            "new.STEP = next value for LIT_STEPS; end",
                            "create view V_LIT (ID, NAME) as select ID, NAME from LIT"})
        ASSERT_TRUE(admin.exec(QString::fromLatin1(ddl))) << ddl;
    bool fast = true;
    SetDataFrameFactory([&fast](QWidget* owner, TManagerDatabase*) -> TBaseDataFrame* {
        auto* frame = new TIBDataFrame(owner);
        frame->OnAsk = [](const QString&, const QStringList&) { return 1; };
        frame->FastLiteralInserts = fast;
        return frame;
    });
    const auto steps = [&] {
        QList<QStringList> rows;
        return admin.query(QStringLiteral("select gen_id(LIT_STEPS, 0) from RDB$DATABASE"), &rows) && !rows.empty()
                   ? rows.front().value(0).trimmed().toLongLong()
                   : -1;
    };
    struct Outcome {
        QString messages;
        int errorLine = -1;
        QList<QStringList> rows;
        qlonglong steps = 0;
    };
    const auto run = [&](const QString& script) {
        Outcome outcome;
        const qlonglong before = steps();
        RunText(script);
        static const QRegularExpression times(QStringLiteral("\\([0-9][^()]*\\)"));
        outcome.messages = Messages().replace(times, QStringLiteral("()"));
        outcome.errorLine = Editor->frmEdit->smmEdit()->ErrorLine();
        EXPECT_TRUE(Editor->RunFailed());
        Editor->CommitTransaction();
        EXPECT_TRUE(test::pumpUntil([&] { return !Editor->DataFrame()->IsBusy(); }, 60000));
        EXPECT_TRUE(admin.query(QStringLiteral("select ID, AMOUNT, NAME, BORN, RATIO, FLAG from LIT order by ID"),
                                &outcome.rows));
        outcome.steps = steps() - before;
        EXPECT_TRUE(admin.exec(QStringLiteral("delete from LIT")));
        return outcome;
    };
    const struct {
        const char* name;
        const char* script;
        int stepsAdded; // by the prepared run's failed attempt
    } cases[] = {
        {"table",
         "insert into LIT (ID, AMOUNT, NAME, BORN, RATIO, FLAG) values (1, 2.5, 'it''s', '2024-02-29', 3, TRUE);\n"
         "insert into LIT values (2, -0.01, NULL, '29.02.2024', 12345, FALSE, NULL);\n"
         "insert into LIT (ID, AMOUNT) values (3, 1.005);\n"
         "insert into LIT (ID, NAME) values (4, 'x');\n"
         "insert into LIT (ID, NAME, RATIO) values (5, 'y', 0.1);\n"
         "insert into LIT (ID, NAME) values (4, 'again');\n"
         "insert into LIT (ID, NAME) values (6, 'never');\n",
         1},
        {"view",
         "insert into V_LIT (ID, NAME) values (10, 'v');\n"
         "insert into V_LIT (ID, NAME) values (10, 'again');\n"
         "insert into V_LIT (ID, NAME) values (11, 'never');\n",
         0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        fast = false;
        const Outcome written = run(QString::fromLatin1(c.script));
        fast = true;
        const Outcome prepared = run(QString::fromLatin1(c.script));
        EXPECT_EQ(prepared.messages, written.messages);
        EXPECT_TRUE(written.messages.contains(QStringLiteral("again")) ||
                    written.messages.contains(QStringLiteral("PRIMARY")))
            << written.messages.toStdString();
        EXPECT_EQ(prepared.errorLine, written.errorLine);
        EXPECT_EQ(prepared.rows, written.rows);
        EXPECT_FALSE(written.rows.isEmpty());
        EXPECT_EQ(prepared.steps, written.steps + c.stepsAdded);
    }
    SetDataFrameFactory(nullptr);
}

// A cancel during a long run of literal INSERTs stops it: the rows before the cancel stay in
// the transaction, the rest never ran.
TEST_F(IBSQLEditorRunLive, ACancelStopsALongRunOfLiteralInserts)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    const int count = 200000;
    QString script;
    script.reserve(count * 48);
    for (int id = 1; id <= count; ++id)
        script += QStringLiteral("insert into DEPT (ID, NAME) values (%1, 'C');\n").arg(100000 + id);
    Editor->frmEdit->SetText(script);
    Editor->RunQuery(false);
    ASSERT_TRUE(test::pumpUntil([&] { return Messages().contains(QStringLiteral("Query OK")); }, 60000));
    Editor->aCancel->trigger();
    ASSERT_TRUE(test::pumpUntil([&] { return !Editor->DataFrame()->IsBusy() && !Editor->Executing(); }, 60000));
    QTest::qWait(50);
    EXPECT_TRUE(Editor->RunFailed());
    EXPECT_TRUE(Messages().contains(QStringLiteral("canceled by user request"))) << Messages().right(500).toStdString();
    const qsizetype shown = Messages().count(QStringLiteral("Query OK, 1 row affected"));
    Editor->CommitTransaction();
    ASSERT_TRUE(test::pumpUntil([&] { return !Editor->DataFrame()->IsBusy(); }, 60000));
    QList<QStringList> rows;
    ASSERT_TRUE(admin.query(QStringLiteral("select count(*) from DEPT where ID > 100000"), &rows));
    const int committed = rows.value(0).value(0).trimmed().toInt();
    EXPECT_GT(committed, 0);
    EXPECT_LT(committed, count);
    EXPECT_EQ(committed, shown);
    ASSERT_TRUE(admin.exec(QStringLiteral("delete from DEPT where ID > 100000")));
}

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
    TPrivateStore store;
    ASSERT_TRUE(store.File.Dir.isValid());
    TIFServer& server = store.Server;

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


// A value given to a parameter is offered to the next statement's parameter of that name
// converted to its type now (through the tab's store, which keeps texts), and is bound
// so; exact numerics keep every digit, and a value that does not convert is dropped.
TEST_F(IBSQLEditorRunLive, StoredValuesAreConvertedToTheParametersTypeNow)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    TPrivateStore store;
    ASSERT_TRUE(store.File.Dir.isValid());

    struct Case {
        const char* firstType;
        QVariant given;
        const char* nextType;
        QVariant offered; // invalid: dropped
        const char* bound; // nullptr: NULL
    };
    const Case cases[] = {
        {"numeric(18,4)", QStringLiteral("12345678901234.5678"), "numeric(18,4)",
         QStringLiteral("12345678901234.5678"), "12345678901234.5678"},
        {"numeric(18,4)", QStringLiteral("12345678901234.5678"), "bigint",
         QStringLiteral("12345678901235"), "12345678901235"},
        {"bigint", QStringLiteral("9223372036854775807"), "numeric(18,2)", QVariant(), nullptr},
        {"bigint", QStringLiteral("9223372036854775807"), "integer", QVariant(), nullptr},
        {"integer", 42, "varchar(10)", QStringLiteral("42"), "42"},
        {"varchar(10)", QStringLiteral("abc"), "integer", QVariant(), nullptr},
        {"varchar(20)", QStringLiteral("2025-12-26"), "date", 46017.0, "2025-12-26"},
        {"timestamp", 46017.5, "date", 46017.0, "2025-12-26"},
        {"date", 46017.0, "varchar(20)", QStringLiteral("2025-12-26"), "2025-12-26"},
    };
    auto probe = [](const char* type) {
        return QStringLiteral("select cast(cast(:A as %1) as varchar(40)) as V from RDB$DATABASE;")
            .arg(QString::fromLatin1(type));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.firstType << " " << c.given.toString().toStdString()
                                        << " -> " << c.nextType);
        Editor->OnEditParams = [&](TIFParameters* params, const QString&) {
            params->GetItem(0)->SetValue(c.given);
            return true;
        };
        RunText(probe(c.firstType));
        ASSERT_FALSE(Editor->RunFailed()) << Messages().toStdString();
        // The window forgets its values: the next statement reads them from the store.
        Editor->SetDatabase(nullptr);
        Editor->SetDatabase(&db);
        QVariant offered;
        Editor->OnEditParams = [&](TIFParameters* params, const QString&) {
            offered = params->GetItem(0)->GetValue();
            return true;
        };
        RunText(probe(c.nextType));
        ASSERT_FALSE(Editor->RunFailed()) << Messages().toStdString();
        EXPECT_EQ(offered.isValid(), c.offered.isValid()) << offered.toString().toStdString();
        if (c.offered.isValid()) {
            EXPECT_EQ(offered.metaType(), c.offered.metaType()) << offered.metaType().name();
            EXPECT_EQ(offered, c.offered) << offered.toString().toStdString();
        }
        auto* frame = qobject_cast<TIBDataFrame*>(Editor->DataFrame());
        ASSERT_NE(frame, nullptr);
        ASSERT_TRUE(frame->HasData()) << Messages().toStdString();
        TField* v = frame->qData()->FieldByName(QStringLiteral("V"));
        ASSERT_NE(v, nullptr);
        if (c.bound)
            EXPECT_EQ(v->AsString(), QString::fromLatin1(c.bound));
        else
            EXPECT_TRUE(v->IsNull()) << v->AsString().toStdString();
    }
}

// The table counters the server reports for the grid's connection around a statement
// are what the performance pane and the message block show.
TEST_F(IBSQLEditorRunLive, PerformanceCountersMatchTheServersDifferences)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    ASSERT_TRUE(admin.exec(QStringLiteral("insert into DEPT values (1, 'a')")));
    ASSERT_TRUE(admin.exec(QStringLiteral("insert into DEPT values (2, 'b')")));
    ASSERT_TRUE(admin.exec(QStringLiteral("insert into DEPT values (3, 'c')")));
    // Sequential and indexed reads of DEPT on the grid's connection so far.
    auto deptReads = [&](TpFIBDatabase* fib) {
        std::array<int64_t, 2> reads{};
        for (const TFIBTableCounts& c : fib->TableCounts())
            if (fib->RelationName(c.RelationId) == QLatin1String("DEPT"))
                reads = {c.ReadSeq, c.ReadIdx};
        return reads;
    };
    // Every run gets a fresh grid; on a connection of its own it starts from nothing, on
    // the window's connection the counts go on from before the run.
    auto gridConnection = [&]() -> TpFIBDatabase* {
        auto* frame = qobject_cast<TIBDataFrame*>(Editor->DataFrame());
        return frame && frame->qData() ? frame->qData()->Database() : nullptr;
    };
    RunText(QStringLiteral("select 1 from RDB$DATABASE;"));
    ASSERT_NE(gridConnection(), nullptr);
    const bool shared = gridConnection() == db.GetFIBDatabase();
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
        const auto before = shared ? deptReads(gridConnection()) : std::array<int64_t, 2>{};
        RunText(QString::fromLatin1(c.sql));
        ASSERT_FALSE(Editor->RunFailed()) << Messages().toStdString();
        ASSERT_NE(gridConnection(), nullptr);
        const auto after = deptReads(gridConnection());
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
    ASSERT_TRUE(test::pumpUntil([&] { return Editor->DataFrame()->IsRunning(); }, 60000));
    ASSERT_TRUE(
        test::pumpUntil([&] { return admin.othersRun(QStringLiteral("I < 4000000000")); }, 60000))
        << "the block never ran on the server";
    // Nothing is said before the server has stopped the statement.
    EXPECT_FALSE(Messages().contains("canceled by user request"));
    Editor->aCancel->trigger();
    ASSERT_TRUE(test::pumpUntil([&] {
        return !Editor->DataFrame()->IsBusy() && !Editor->Executing();
    }, 60000));
    QTest::qWait(50);
    EXPECT_TRUE(Messages().contains("Query execution was canceled by user request."))
        << Messages().toStdString();
    EXPECT_TRUE(Editor->RunFailed());
    RunText(QStringLiteral("select ID from DEPT;"));
    EXPECT_FALSE(Editor->RunFailed()) << Messages().toStdString();
    EXPECT_TRUE(Editor->DataFrame()->IsDataActive());
}

// On an auto-commit database every statement runs on a grid of its own and a statement
// without rows is committed at once; otherwise a run's statements share one grid and
// its open transaction.
TEST_F(IBSQLEditorRunLive, AutoCommitGivesEveryStatementAFreshGrid)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    Settings()->GetTools()->GetSQLEditor()->ShowEachResult = false;
    struct Case {
        bool autoCommit;
        int id;
        int grids;
    };
    for (const Case& c : {Case{true, 501, 3}, Case{false, 502, 1}}) {
        SCOPED_TRACE(c.autoCommit);
        db.SetAutoCommit(c.autoCommit);
        TakeFrames();
        RunText(QStringLiteral("insert into DEPT values (%1, 'X');\n"
                               "select ID from DEPT;\n"
                               "select NAME from DEPT;")
                    .arg(c.id));
        EXPECT_FALSE(Editor->RunFailed()) << Messages().toStdString();
        const QList<QPointer<TBaseDataFrame>> made = TakeFrames();
        ASSERT_EQ(made.size(), c.grids);
        for (int i = 0; i + 1 < made.size(); ++i)
            EXPECT_TRUE(made[i].isNull()) << "grid " << i << " still alive";
        EXPECT_EQ(made.last().data(), Editor->DataFrame());
        EXPECT_TRUE(Editor->DataFrame()->IsDataActive());
        // The fresh grid is the one on screen.
        EXPECT_TRUE(Editor->IsResultsPaneVisible());
        EXPECT_TRUE(Editor->DataFrame()->isVisible());
        EXPECT_EQ(CommittedDept(c.id), c.autoCommit ? 1 : 0);
        if (!c.autoCommit) {
            EXPECT_TRUE(Editor->DataFrame()->IsInTransaction());
        }
    }
    EXPECT_TRUE(Shown.isEmpty()) << Shown.join(QLatin1Char('|')).toStdString();

    // Auto-commit: the insert is committed while its grid is still the window's.
    Editor->RollbackTransaction(); // the grid opens its rows again
    ASSERT_TRUE(test::pumpUntil([&] { return !Editor->DataFrame()->IsBusy(); }, 60000));
    db.SetAutoCommit(true);
    RunText(QStringLiteral("insert into DEPT values (503, 'Y');"));
    EXPECT_EQ(CommittedDept(503), 1);
    EXPECT_FALSE(Editor->DataFrame()->IsInTransaction());
    db.SetAutoCommit(false);
}

// Each run starts on a fresh grid; ending the last run's transaction asks only when that
// run changed data (the answer here: roll back).
TEST_F(IBSQLEditorRunLive, ARunsFirstStatementFreesTheLastGridAskingOnlyWhenChangesPend)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    struct Case {
        const char* before;
        bool asked;
    };
    const Case cases[] = {
        {"select ID from DEPT;", false},
        {"insert into DEPT values (511, 'Z');", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before);
        RunText(QString::fromLatin1(c.before));
        EXPECT_FALSE(Editor->RunFailed()) << Messages().toStdString();
        QPointer<TBaseDataFrame> last = Editor->DataFrame();
        Shown.clear();
        TakeFrames();
        RunText(QStringLiteral("select NAME from DEPT;"));
        EXPECT_EQ(TakeFrames().size(), 1);
        EXPECT_TRUE(last.isNull());
        EXPECT_EQ(!Shown.isEmpty(), c.asked) << Shown.join(QLatin1Char('|')).toStdString();
        EXPECT_EQ(CommittedDept(511), 0);
    }
}



// The grid belongs to the window's database: a switch gives it a grid of the new one.
TEST_F(IBSQLEditorRunLive, SwitchingDatabasesGivesTheGridTheNewDatabase)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    EXPECT_EQ(Editor->DataFrame()->Database(), &db);
    test::IscTestDb otherAdmin;
    std::unique_ptr<TIFDatabase> other(CreateMetaObject<TIFDatabase>(nullptr));
    ASSERT_TRUE(Open(otherAdmin, *other, "sqleditor_other"));
    ASSERT_TRUE(other->Connect());
    ASSERT_TRUE(otherAdmin.exec(QStringLiteral("insert into DEPT values (7, 'other')")));

    Editor->SetDatabase(other.get());
    ASSERT_EQ(Editor->GetDatabase(), other.get());
    ASSERT_NE(Editor->DataFrame(), nullptr);
    EXPECT_EQ(Editor->DataFrame()->Database(), other.get());
    RunText(QStringLiteral("select NAME from DEPT where ID = 7;"));
    auto* frame = qobject_cast<TIBDataFrame*>(Editor->DataFrame());
    ASSERT_NE(frame, nullptr);
    ASSERT_TRUE(frame->qData()->Active()) << Messages().toStdString();
    EXPECT_EQ(frame->qData()->FieldByName(QStringLiteral("NAME"))->AsString(), QStringLiteral("other"));

    Editor->SetDatabase(&db);
    EXPECT_EQ(Editor->DataFrame()->Database(), &db);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    Close(otherAdmin, *other);
}

// The commit refreshes the rows in a run of the frame's own; once it ended the
// window can run again without the user touching anything.
TEST_F(IBSQLEditorRunLive, RunActionsComeBackAfterTheRefreshThatFollowsACommit)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    RunText(QStringLiteral("select ID from DEPT;"));
    ASSERT_TRUE(Editor->DataFrame()->IsDataActive()) << Messages().toStdString();
    ASSERT_TRUE(Editor->aRunQuery->isEnabled());
    // A commit keeps the rows, a rollback reads them again: either way the run actions come back.
    for (const bool commit : {true, false}) {
        SCOPED_TRACE(commit ? "commit" : "rollback");
        if (commit)
            Editor->CommitTransaction();
        else
            Editor->RollbackTransaction();
        ASSERT_TRUE(test::pumpUntil([&] { return !Editor->DataFrame()->IsBusy(); }, 60000));
        QTest::qWait(50);
        EXPECT_TRUE(Editor->DataFrame()->IsDataActive());
        EXPECT_TRUE(Editor->aRunQuery->isEnabled());
        EXPECT_TRUE(Editor->aExplainQuery->isEnabled());
    }
}

// A commit of a grid edit keeps the grid where the user is: the rows loaded so far stay
// (no re-run that starts over at row 1) and the edited row stays current.
TEST_F(IBSQLEditorRunLive, ACommittedGridEditKeepsTheLoadedRowsAndTheCurrentRow)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    ASSERT_TRUE(admin.exec(QStringLiteral(
        "create table KEEP_T (ID integer not null primary key, NAME varchar(20))")));
    ASSERT_TRUE(admin.exec(QStringLiteral(
        "execute block as declare i integer = 1; begin while (i <= 3000) do begin "
        "insert into KEEP_T values (:i, 'n'); i = i + 1; end end")));
    RunText(QStringLiteral("select * from KEEP_T order by ID"));
    TBaseDataFrame* frame = Editor->DataFrame();
    ASSERT_TRUE(frame->HasData()) << Messages().toStdString();
    TGridView* view = frame->RootView();
    TDataSet* ds = view->DataSet();
    ASSERT_TRUE(test::pumpUntil([&] { return !frame->Grid()->Loading(); }, 60000));
    const int loaded = view->RecordCount();
    ASSERT_GT(loaded, 100);
    const int row = loaded - 5;
    view->SetFocusedRecordIndex(row);
    ASSERT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), row + 1);
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME"))->SetAsWideString(QStringLiteral("kept"));
    ds->Post();
    Editor->CommitTransaction();
    ASSERT_TRUE(test::pumpUntil([&] { return !Editor->DataFrame()->IsBusy(); }, 60000));
    QTest::qWait(50);
    EXPECT_EQ(Editor->DataFrame(), frame);
    EXPECT_TRUE(frame->IsDataActive());
    EXPECT_EQ(view->FocusedRecordIndex(), row);
    EXPECT_GE(view->RecordCount(), loaded);
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), row + 1);
    QList<QStringList> rows;
    ASSERT_TRUE(admin.query(QStringLiteral("select NAME from KEEP_T where ID = %1").arg(row + 1), &rows));
    EXPECT_EQ(rows.value(0).value(0), QStringLiteral("kept"));
    // The grid goes on editing and committing in the transaction the commit kept.
    view->SetFocusedRecordIndex(0);
    ds->Edit();
    ds->FieldByName(QStringLiteral("NAME"))->SetAsWideString(QStringLiteral("again"));
    ds->Post();
    Editor->CommitTransaction();
    QCoreApplication::processEvents();
    ASSERT_TRUE(admin.query(QStringLiteral("select NAME from KEEP_T where ID = 1"), &rows));
    EXPECT_EQ(rows.value(0).value(0), QStringLiteral("again"));
    EXPECT_EQ(view->FocusedRecordIndex(), 0);
    // The cursor lives on: the rows not loaded yet still come.
    ds->Last();
    EXPECT_EQ(ds->FieldByName(QStringLiteral("ID"))->AsInteger(), 3000);
}

// A table without a primary or unique key is edited through its rows' DB_KEY (a hidden
// column); a keyless view cannot be, and the user reads why.
TEST_F(IBSQLEditorRunLive, ATableWithoutAKeyIsEditedThroughItsDbKey)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    ASSERT_TRUE(admin.exec(QStringLiteral("create table NOKEY_T (ID integer, NAME varchar(20))")));
    ASSERT_TRUE(admin.exec(QStringLiteral("insert into NOKEY_T values (1, 'one')")));
    ASSERT_TRUE(admin.exec(QStringLiteral("insert into NOKEY_T values (2, 'two')")));
    ASSERT_TRUE(admin.exec(QStringLiteral("create view NOKEY_V as select ID, NAME from NOKEY_T")));
    struct Case {
        const char* relation;
        const char* typed;
        const char* error; // nullptr: the server holds what was typed
    } cases[] = {{"NOKEY_T", "zwei", nullptr}, {"NOKEY_V", "deux", "no key fields"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.relation);
        RunText(QStringLiteral("select * from %1 order by ID").arg(QLatin1String(c.relation)));
        TBaseDataFrame* frame = Editor->DataFrame();
        ASSERT_TRUE(frame->HasData()) << Messages().toStdString();
        TGridView* view = frame->RootView();
        EXPECT_EQ(view->ColumnCount(), 2);
        TDataSet* ds = view->DataSet();
        view->SetFocusedRecordIndex(1);
        Shown.clear();
        ds->Edit();
        ds->FieldByName(QStringLiteral("NAME"))->SetAsWideString(QLatin1String(c.typed));
        try {
            ds->Post();
        } catch (const EAbort&) {
        }
        Editor->CommitTransaction();
        QCoreApplication::processEvents();
        QList<QStringList> rows;
        ASSERT_TRUE(admin.query(QStringLiteral("select NAME from NOKEY_T where ID = 2"), &rows));
        if (!c.error) {
            EXPECT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
            EXPECT_EQ(rows.value(0).value(0), QLatin1String(c.typed));
        } else {
            EXPECT_TRUE(Shown.join('|').contains(QLatin1String(c.error))) << Shown.join('|').toStdString();
            EXPECT_FALSE(Shown.join('|').contains(QLatin1String("Operation aborted"))) << Shown.join('|').toStdString();
            EXPECT_NE(rows.value(0).value(0), QLatin1String(c.typed));
            Editor->RollbackTransaction();
        }
    }
}

// The grid's refresh still opening in the transaction is stopped before the transaction
// question ends the transaction (and drops the grid's own connection).
TEST_F(IBSQLEditorRunLive, TheTransactionQuestionStopsARunOfTheGridFirst)
{
    ASSERT_TRUE(admin.exec(QStringLiteral("insert into DEPT values (1, 'a')")));
    RunText(QStringLiteral("select * from DEPT;"));
    TThreadedDataFrame* frame = Editor->DataFrame();
    ASSERT_TRUE(frame->HasData()) << Messages().toStdString();
    ASSERT_TRUE(frame->IsInTransaction());
    frame->RefreshData();
    ASSERT_TRUE(frame->IsRunning());
    EXPECT_TRUE(Editor->AskEndTransaction());
    EXPECT_FALSE(frame->IsRunning());
    EXPECT_FALSE(frame->IsInTransaction());
    QCoreApplication::processEvents();
    EXPECT_FALSE(frame->IsRunning());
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

// The grid writes its texts into the window's status bar while it owns the bar: on the
// Results page (or once the user works in the grid); the Edit page gives the editor its
// caret, mode and charset panels back. The AutoDDL panel belongs to neither.
TEST_F(IBSQLEditorRunLive, TheGridsStatusTextsShareTheWindowsStatusBar)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    ASSERT_TRUE(admin.exec(QStringLiteral("insert into DEPT values (1, 'a')")));
    ASSERT_TRUE(admin.exec(QStringLiteral("insert into DEPT values (2, 'b')")));
    RunText(QStringLiteral("select * from DEPT;"));
    ASSERT_FALSE(Editor->RunFailed()) << Messages().toStdString();
    TThreadedDataFrame* grid = Editor->DataFrame();
    ASSERT_TRUE(grid->IsDataActive());
    TStatusBar* bar = Editor->stEditor;
    EXPECT_FALSE(grid->OwnStatusBar()->isVisibleTo(grid));
    const QString autoDDL = bar->PanelText(TfmIBSQLEditor::kAutoDDLPanel);
    EXPECT_FALSE(autoDDL.isEmpty());

    if (grid->parentWidget() == Editor->tsResults)
        Editor->Pages->SetActivePage(Editor->tsResults);
    else
        grid->TakeStatusBar(); // as when the grid gets the focus
    ASSERT_TRUE(grid->OwnsStatusBar());
    EXPECT_TRUE(bar->PanelText(1).startsWith(QStringLiteral("Fetched: 2")))
        << bar->PanelText(1).toStdString();
    EXPECT_FALSE(bar->PanelText(5).isEmpty()); // the fetch time
    EXPECT_EQ(bar->PanelText(TfmIBSQLEditor::kAutoDDLPanel), autoDDL);

    // Back on the editor: its panels, and the grid's texts stay out.
    Editor->Pages->SetActivePage(Editor->tsEdit);
    if (grid->parentWidget() != Editor->tsResults)
        Editor->frmEdit->TakeStatusBar();
    EXPECT_FALSE(grid->OwnsStatusBar());
    EXPECT_TRUE(bar->PanelText(1).contains(QLatin1Char(':'))) << bar->PanelText(1).toStdString();
    EXPECT_FALSE(bar->PanelText(3).isEmpty()); // insert or overwrite
    const QString caret = bar->PanelText(1);
    grid->SetTotalRecordCount(grid->TotalCount()); // the grid refreshes its status
    EXPECT_EQ(bar->PanelText(1), caret);
    EXPECT_EQ(bar->PanelText(TfmIBSQLEditor::kAutoDDLPanel), autoDDL);
}

// The grid reports a statement's figures through its performance event; the rows a
// commit opens again fire the event too but add nothing to the message pane.
TEST_F(IBSQLEditorRunLive, PerformanceIsReportedForTheRunsStatementsOnly)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    RunText(QStringLiteral("select ID from DEPT;"));
    ASSERT_FALSE(Editor->RunFailed()) << Messages().toStdString();
    TThreadedDataFrame* grid = Editor->DataFrame();
    const QString shown = Messages();
    EXPECT_EQ(shown.count(QStringLiteral("QUERY PERFORMANCE")), 1) << shown.toStdString();
    int events = 0;
    QObject counter;
    QObject::connect(grid, &TThreadedDataFrame::PerformanceReady, &counter,
                     [&events] { ++events; });
    // A rollback reads the rows again (a commit keeps them): that read reports nothing.
    Editor->RollbackTransaction();
    ASSERT_TRUE(test::pumpUntil([&] { return !grid->IsBusy(); }, 60000));
    QTest::qWait(50);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(Messages(), shown);
}

} // namespace
} // namespace harlock

#include "IBSQLEditorLiveTest.moc"

namespace harlock {
namespace {

// Typed into the results grid of "select * from BIG_T" as a user types: TIMESTAMP, DATE and
// TIME cells take the text in the grid's format (its settings' formats, or the defaults
// when they are empty), post and commit, and another attachment reads back exactly what was
// typed; a text in another form is refused with a message and nothing reaches the server.
// A statement not run before is prepared by the run's worker: its error is shown as the
// window shows any run's error, with the server's text and the place it names marked.
TEST_F(IBSQLEditorRunLive, ANewStatementsPrepareErrorIsShownAtItsPlace)
{
    RunText(QStringLiteral("\nselect ID,\n  NO_SUCH_COLUMN\nfrom DEPT;"));
    const QString shown = Messages();
    EXPECT_TRUE(Editor->RunFailed());
    EXPECT_TRUE(shown.contains(QStringLiteral("Column unknown"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("NO_SUCH_COLUMN"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("SQL Code: -206"))) << shown.toStdString();
    EXPECT_TRUE(Editor->WarningIconShown());
    TSQLUniMemo* memo = Editor->frmEdit->smmEdit();
    ASSERT_NE(memo, nullptr);
    // "At line 2, column 3" of the statement that starts on editor line 1 (zero-based).
    EXPECT_TRUE(shown.contains(QStringLiteral("At line 2, column 3"))) << shown.toStdString();
    EXPECT_EQ(memo->ErrorLine(), 2);
    EXPECT_EQ(memo->CaretPos(), QPoint(2, 2));
    EXPECT_FALSE(Editor->DataFrame()->IsDataActive());
}

TEST_F(IBSQLEditorRunLive, TypedDatesAndTimesReachTheServerExactly)
{
    ASSERT_NE(Editor->DataFrame(), nullptr);
    ASSERT_TRUE(admin.exec(QStringLiteral("create table BIG_T (ID integer not null primary key, NAME varchar(100), CREATED timestamp, "
                                          "BORN date, AT_TIME time, AMOUNT numeric(18,4))")));
    ASSERT_TRUE(admin.exec(QStringLiteral(
        "insert into BIG_T values (1, 'a', '2020-01-01 00:00:01', '2020-01-01', '00:00:01', 1)")));
    const auto serverText = [&](const char* column) {
        QList<QStringList> rows;
        EXPECT_TRUE(admin.query(QStringLiteral("select cast(%1 as varchar(30)) from BIG_T where ID = 1")
                                    .arg(QLatin1String(column)),
                                &rows));
        return rows.value(0).value(0).trimmed();
    };
    struct Case {
        const char* column;
        const char* typed;
        const char* server; // nullptr: refused, the server keeps what it had
    };
    struct Pass {
        const char* dateTimeFormat; // the grid settings'; empty: the defaults
        const char* dateFormat;
        const char* timeFormat;
        std::vector<Case> cases;
    } passes[] = {
        {"", "", "",
         {{"CREATED", "2024-01-02 03:04:05", "2024-01-02 03:04:05.0000"},
          {"CREATED", "2024-01-02 03:04:05.1234", "2024-01-02 03:04:05.1234"},
          {"CREATED", "02.01.2024 03:04:05", nullptr},
          {"BORN", "2023-12-31", "2023-12-31"},
          {"BORN", "31.12.2023", nullptr},
          {"AT_TIME", "23:59:59.9999", "23:59:59.9999"},
          {"AT_TIME", "25:00", nullptr}}},
        {"dd.mm.yyyy hh:nn:ss", "dd/mm/yyyy", "hh:nn",
         {{"CREATED", "15.06.2021 10:20:30", "2021-06-15 10:20:30.0000"},
          {"CREATED", "15.06.2021 10:20:30.0042", "2021-06-15 10:20:30.0042"},
          {"CREATED", "15-06-2021 10:20:30", nullptr},
          {"CREATED", "2021-06-15 10:20:30.5", "2021-06-15 10:20:30.5000"}, // the server's own form
          {"BORN", "29/02/2024", "2024-02-29"},
          {"AT_TIME", "7:45", "07:45:00.0000"}}},
    };
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.dateTimeFormat);
        Settings()->GetGrid()->SetDateTimeFormat(pass.dateTimeFormat);
        Settings()->GetGrid()->SetDateFormat(pass.dateFormat);
        Settings()->GetGrid()->SetTimeFormat(pass.timeFormat);
        for (const Case& c : pass.cases) {
            SCOPED_TRACE(c.typed);
            // A fresh run each time: a commit ends the grid's rows.
            RunText(QStringLiteral("select * from BIG_T"));
            TBaseDataFrame* frame = Editor->DataFrame();
            ASSERT_TRUE(frame->HasData()) << Messages().toStdString();
            auto* view = qobject_cast<TGridTableView*>(frame->RootView());
            ASSERT_NE(view, nullptr);
            TGridTable* table = view->Table();
            Editor->Pages->SetActivePage(Editor->tsResults);
            QApplication::setActiveWindow(Editor);
            const QString before = serverText(c.column);
            Shown.clear();
            table->setFocus();
            table->setCurrentIndex(view->ViewModel()->index(0, view->ColumnByFieldName(c.column)->Index()));
            // The editor opens with the text the cell shows.
            TField* field = view->ColumnByFieldName(c.column)->Field();
            const QString shown = field->DisplayText();
            QTest::keyClick(table, Qt::Key_F2);
            auto* edit = qobject_cast<TcxDateEdit*>(QApplication::focusWidget());
            ASSERT_NE(edit, nullptr);
            EXPECT_EQ(edit->text(), shown);
            edit->selectAll();
            QTest::keyClicks(edit, QLatin1String(c.typed));
            QTest::keyClick(edit, Qt::Key_Return);
            TDataSet* ds = view->DataSet();
            if (!c.server) {
                ASSERT_TRUE(test::pumpUntil([&] { return !Shown.isEmpty(); }, 60000));
                EXPECT_TRUE(Shown.join('|').contains("is not a valid")) << Shown.join('|').toStdString();
                EXPECT_EQ(QApplication::focusWidget(), edit);
                EXPECT_EQ(ds->State(), dsBrowse);
                QTest::keyClick(edit, Qt::Key_Escape);
            } else {
                ASSERT_TRUE(test::pumpUntil([&] { return ds->State() == dsEdit; }, 60000));
                EXPECT_TRUE(Shown.isEmpty()) << Shown.join('|').toStdString();
                ds->Post();
            }
            Editor->CommitTransaction();
            QCoreApplication::processEvents();
            EXPECT_EQ(serverText(c.column), c.server ? QLatin1String(c.server) : before);
        }
    }
}

} // namespace
} // namespace harlock
