// The query builder window and the modal query builder on a live database.

#include "dataview/grid/BaseDataFm.h"
#include "ibmodel/IBConnection.h"
#include "metamodel/servers/CreatorNames.h"
#include "platform/db/FIBDataSet.h"
#include "platform/fib/FibQuery.h"
#include "platform/Messages.h"
#include "querybuilder/BaseSQLBuilderF.h"
#include "querybuilder/IBModalSQLBuilderF.h"
#include "querybuilder/IBQueryBuilderFm.h"
#include "querybuilder/IBSQLBuilderF.h"
#include "querybuilder/QBFloatPanel.h"
#include "querybuilder/QBObjectTree.h"
#include "querybuilder/QBWindow.h"
#include "servers/ObjectListController.h"
#include "settings/BaseOptions.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "tests/querybuilder/QueryBuilderFrameSupport.h"
#include "tests/support/SilentNetwork.h"
#include "tests/support/TcpProxy.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/treelist/TreeList.h"
#include "widgets/pages/PageControl.h"

#include <QPushButton>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace harlock {
namespace {

// Owns the windows a test opens and collects the errors they report. The pointers that Open
// returns stay valid until windows is cleared.
struct SQLBuilderWindowLive : test::QBLiveTest {
    SQLBuilderWindowLive() : QBLiveTest("qbwindow") {}
    void TearDown() override
    {
        for (auto& w : windows)
            if (w) {
                // A run must have stopped before its transaction can be rolled back, and both must
                // be over before the window is destroyed. The windows in turn go before the base
                // class takes down the database they use.
                w->Frame->CancelRunAndWait();
                w->Frame->Rollback();
            }
        windows.clear();
        QBLiveTest::TearDown();
    }
    TfmBaseSQLBuilder* Open(TMetaDatabase* database)
    {
        auto* window = CreateForm<TfmIBSQLBuilder>();
        windows.emplace_back(window);
        // This and the hooks are set before SetDatabase, so that what is asked or reported while
        // the window takes over the database already reaches them. The answer Yes also accepts an
        // offer to bring back a saved diagram.
        window->SetSkipConnectCheck(true);
        window->Frame->WaitDelayMs = 0;
        window->Frame->OnShowError = [this](const QString& m) { errors << m; };
        window->Frame->OnAskYesNo = [](const QString&) { return true; };
        window->resize(1000, 700);
        window->SetDatabase(database);
        window->show();
        return window;
    }
    bool Execute(TfmBaseSQLBuilder* window)
    {
        window->ExecuteQuery();
        // True means that the run ended with a message, which may be an error: a test has to ask
        // MessageIsError itself. False means that 20 seconds passed. The message is part of the
        // condition because IsRunning alone is also false before a run has begun.
        return test::Eventually([&] { return !window->Frame->IsRunning() && window->MessageVisible(); }, 20000);
    }
    TBaseQueryBuilderOptions* Options() { return GetAppSettings()->GetTools()->GetQueryBuilder(); }
    std::vector<std::unique_ptr<TfmBaseSQLBuilder>> windows;
    QStringList errors;
};

TEST_F(SQLBuilderWindowLive, ADoubleClickedTableIsAdded)
{
    TfmBaseSQLBuilder* window = Open(&db);
    TcxTreeListNode* node = window->tlObjects->FindNodeByText(QStringLiteral("DEPT"), 0);
    ASSERT_NE(node, nullptr);
    // Procedures without a result set are not offered.
    EXPECT_EQ(window->tlObjects->FindNodeByText(QStringLiteral("NOSEL"), 0), nullptr);
    EXPECT_NE(window->tlObjects->FindNodeByText(QStringLiteral("SEL"), 0), nullptr);
    // No mouse is involved, so the focus and the selection that a real double click would leave
    // behind are set by hand before the handler is called.
    window->tlObjects->SetFocusedNode(node);
    node->SetSelected(true);
    window->ObjectsDoubleClick();
    EXPECT_NE(window->Frame->Builder()->ActiveQuery()->WorkArea()->FindBox(QStringLiteral("DEPT")), nullptr);
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// Walks one window through four outcomes in turn: a good run, a syntax error, a statement without
// a plan, and a run that explains as well. The state of the message panel is checked after each.
TEST_F(SQLBuilderWindowLive, ExecuteAndExplainReportInTheMessagePanel)
{
    TfmBaseSQLBuilder* window = Open(&db);
    window->Frame->SetSQLText(QStringLiteral("SELECT D.NAME FROM DEPT D"));
    ASSERT_TRUE(Execute(window));
    EXPECT_FALSE(window->MessageIsError());
    const QString text = window->MessageText();
    // Both openings are good: the panel may begin with the plan or with the count of rows.
    EXPECT_TRUE(text.startsWith(QStringLiteral("------------ PLAN -------------")) ||
                text.startsWith(QStringLiteral("Query OK, (")))
        << text.toStdString();
    // Ending the transaction also takes away the message that belonged to its result.
    window->Frame->Rollback();
    EXPECT_FALSE(window->MessageVisible());

    // A syntax error: in the panel as an error, its position marked in the text.
    window->Frame->SetActivePageKind(0);
    window->Frame->frmEdit->SetText(QStringLiteral("SELECT NAME\nFROM DEPT WHERE ="));
    ASSERT_TRUE(Execute(window));
    EXPECT_TRUE(window->MessageIsError());
    EXPECT_TRUE(window->MessageText().contains(QStringLiteral("line 2"))) << window->MessageText().toStdString();
    EXPECT_TRUE(window->Frame->frmEdit->smmEdit()->ErrorLineVisible());

    // A statement without a plan hides the panel.
    window->Frame->frmEdit->SetText(QStringLiteral("EXECUTE BLOCK AS BEGIN END"));
    // Unlike a run, explaining is over when the call returns, so the panel can be checked at once.
    window->ExplainQuery();
    EXPECT_FALSE(window->MessageVisible());

    // With "Explain Query on Execution" a run brings the plan too.
    Options()->ExplainQuery = true;
    window->Frame->frmEdit->SetText(QStringLiteral("SELECT NAME FROM DEPT"));
    ASSERT_TRUE(Execute(window));
    // The settings object lives on after this test, so the option is put back for the tests that
    // follow.
    Options()->ExplainQuery = false;
    EXPECT_TRUE(window->Frame->tsPlan->TabVisible());
    EXPECT_FALSE(window->Frame->PlanRows().empty());
}

// The two commands depend on the statement and on a registered creator. A plain SELECT can become
// a view or a procedure, an INSERT neither, and a SELECT from a procedure with parameters only a
// procedure.
TEST_F(SQLBuilderWindowLive, CreateViewAndProcedureFollowTheStatement)
{
    // The creators open nothing; they are registered because the actions stay off without them.
    RegisterFormCreator(creators::kCreateViewFromQuery, [](TFromQueryRequest&) -> QObject* { return nullptr; });
    RegisterFormCreator(creators::kCreateProcedureFromQuery, [](TFromQueryRequest&) -> QObject* { return nullptr; });
    TfmBaseSQLBuilder* window = Open(&db);
    struct Case {
        const char* sql;
        bool view, procedure;
    };
    const Case cases[] = {
        {"SELECT D.NAME FROM DEPT D", true, true},
        {"INSERT INTO ITEMS (A) VALUES (1)", false, false},
        {"SELECT S.R FROM SEL(1, 2) S", false, true},
    };
    for (const Case& c : cases) {
        window->Frame->SetSQLText(QString::fromLatin1(c.sql));
        // All three statements must get into the diagram, the INSERT included; otherwise a
        // disabled action could come from the wrong page.
        ASSERT_EQ(window->Frame->GetActivePageKind(), 1) << c.sql;
        window->UpdateActions();
        EXPECT_EQ(window->aCreateView->isEnabled(), c.view) << c.sql;
        EXPECT_EQ(window->aCreateProc->isEnabled(), c.procedure) << c.sql;
    }
    UnregisterFormCreator(creators::kCreateViewFromQuery);
    UnregisterFormCreator(creators::kCreateProcedureFromQuery);
    // The last statement had Create Procedure on. That it is off now can only come from the
    // missing creator.
    window->UpdateActions();
    EXPECT_FALSE(window->aCreateProc->isEnabled());
}

// Create View / Create Procedure from the diagram's statement: the transaction's start, the
// prepare and the end wait behind the waiting frame, never on the window's thread. A network
// that goes silent before the prepare or after the editor opened: Cancel gives the window back
// within the cancel bound, no editor opens after a cancelled prepare, and the connection the
// command acquired is released. The server answering, the editor gets the prepared statement.
TEST_F(SQLBuilderWindowLive, CreateFromQueryOnASilentServerEndsWithinTheBoundOfItsCancel)
{
    // The database is connected again through a proxy in this process, which can stop passing data
    // without closing the connection. To the client that looks like a server that no longer
    // answers.
    test::TTcpProxy proxy;
    ASSERT_NE(proxy.Start(), 0);
    ASSERT_TRUE(test::ConnectThrough(db, proxy));
    // The creators registered below refer to locals of this test. The guard takes them out on each
    // way out, a failed ASSERT included.
    const auto unregister = qScopeGuard([] {
        UnregisterFormCreator(creators::kCreateViewFromQuery);
        UnregisterFormCreator(creators::kCreateProcedureFromQuery);
    });
    // Holds a value only during a case that goes silent; after the trigger it tells whether there
    // is a Cancel to wait for.
    std::optional<test::TSilenceAndCancel> silence;
    bool silentInEditor = false;
    QStringList opened;
    for (const TCreatorSlot<TFromQueryRequest>* slot :
         {&creators::kCreateViewFromQuery, &creators::kCreateProcedureFromQuery})
        RegisterFormCreator(*slot, [&, slot](TFromQueryRequest& request) -> QObject* {
            // A request without a data set of this kind gives no statement, and the entry in
            // opened then has no field names. "ID NAME" therefore proves that the editor got a
            // prepared statement.
            auto* data = qobject_cast<TpFIBDataSet*>(request.DataSet);
            TFIBQuery* statement = data ? data->SelectQuery() : nullptr;
            QString fields;
            for (int i = 0; statement && i < statement->FieldCount(); ++i)
                fields += statement->Fields(i).Name() + u' ';
            opened << slot->Name + u':' + fields.trimmed();
            // Started from inside the editor's call, the silence comes after the prepare has
            // passed, so only the steps that end the command meet it.
            if (silentInEditor)
                silence->Begin();
            return nullptr;
        });
    TfmBaseSQLBuilder* window = Open(&db);
    window->Frame->SetSQLText(QStringLiteral("SELECT D.ID, D.NAME FROM DEPT D"));
    window->UpdateActions();
    TConnectionController* controller = db.Controller();
    // Taken once, before the first command. Each case must come back to this number, also after
    // the connection was renewed.
    const int connects = controller->ConnectCount();
    const QString view = creators::kCreateViewFromQuery.Name + QStringLiteral(":ID NAME");
    struct Case {
        const char* name;
        QAction* action;
        // Where the network goes silent: before the command, in the editor's call, or never.
        enum { Before, InEditor, Never } silent;
        QStringList opened;
    };
    const Case cases[] = {
        {"the view, silent before the prepare", window->aCreateView, Case::Before, {}},
        {"the procedure, silent before the prepare", window->aCreateProc, Case::Before, {}},
        {"the view, silent before its end", window->aCreateView, Case::InEditor, {view}},
        {"the view, answering", window->aCreateView, Case::Never, {view}},
        {"the procedure, answering",
         window->aCreateProc,
         Case::Never,
         {creators::kCreateProcedureFromQuery.Name + QStringLiteral(":ID NAME")}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(c.action->isEnabled());
        opened.clear();
        errors.clear();
        silentInEditor = c.silent == Case::InEditor;
        // The object is made before the command in both silent cases, but in the second one its
        // Begin waits for the creator's call.
        if (c.silent != Case::Never)
            silence.emplace(proxy, QString());
        if (c.silent == Case::Before)
            silence->Begin();
        // The command has ended when trigger returns, by its own end or by Cancel, so its effects
        // can be checked without waiting.
        c.action->trigger();
        if (silence) {
            // The time from the Cancel to the end of the command, or a negative number when no
            // Cancel could be given.
            const qint64 afterCancel = silence->End();
            silence.reset();
            ASSERT_GE(afterCancel, 0) << "no waiting frame offered Cancel";
            // Three seconds are allowed on top of the bound.
            EXPECT_LT(afterCancel, CancelBoundMs + 3000);
        }
        // Silent before the prepare, no editor may open. Silent before the end, the editor has
        // already been called once, so the view stands in the list although the command was
        // cancelled.
        EXPECT_EQ(opened, c.opened);
        EXPECT_EQ(controller->ConnectCount(), connects) << "the acquired connection was kept";
        // Only a case with an answering server can end its transaction in the usual way and
        // without an error. After a cancelled one the connection is made anew for the next case.
        if (c.silent == Case::Never) {
            EXPECT_FALSE(controller->InTransaction());
            EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        } else {
            // The attachment given up, the next command works on a new one.
            ASSERT_TRUE(test::ConnectThrough(db, proxy));
        }
    }
    // The window goes while the proxy lives.
    windows.clear();
}

TEST_F(SQLBuilderWindowLive, ThePlanListMenusAndExportPlan)
{
    TfmBaseSQLBuilder* window = Open(&db);
    window->Frame->SetSQLText(QStringLiteral("SELECT E.NAME FROM EMP E JOIN DEPT D ON D.ID = E.DEPT_ID"));
    window->ExplainQuery();
    // The columns, menus and export below work on this list, so an empty plan would make their
    // checks worthless; the message is printed to tell why it is empty.
    ASSERT_GT(window->Frame->tlPlan->Count(), 0) << window->MessageText().toStdString();

    // Export Plan: off without the export wizard; with it, the plan list and the stem "plan".
    UnregisterFormCreator(creators::kCreateDataExportWizard);
    window->UpdateActions();
    EXPECT_FALSE(window->bbExportPlan->Enabled());
    QObject* control = nullptr;
    QString fileName;
    // The creator keeps the two values it is given and opens no wizard. It refers to locals, so it
    // is taken out again before they are checked.
    RegisterFormCreator(creators::kCreateDataExportWizard, [&](TDataToolRequest& request) -> QObject* {
        control = request.Control;
        fileName = request.FileName;
        return nullptr;
    });
    window->UpdateActions();
    EXPECT_TRUE(window->bbExportPlan->Enabled());
    window->ExportPlan();
    UnregisterFormCreator(creators::kCreateDataExportWizard);
    EXPECT_EQ(control, window->Frame->tlPlan);
    EXPECT_EQ(fileName, QStringLiteral("plan"));

    // One button per column; the list shows no bands, so their menu is hidden.
    window->BuildPlanMenus();
    TBarItemLinks& columns = window->bsiVisiblePlanColumns->ItemLinks();
    // The menu has its buttons in the order of the columns, so button 1 below belongs to
    // Columns(1).
    ASSERT_EQ(columns.Count(), window->Frame->tlPlan->ColumnCount());
    EXPECT_EQ(window->bsiVisiblePlanBands->Visible(), int(ivNever));
    auto* type = qobject_cast<TBarButton*>(columns[1].Item.data());
    ASSERT_NE(type, nullptr);
    EXPECT_TRUE(type->Down());
    // SetDown changes only the state of the button. The handler, which reads that state and hides
    // the column, is called by hand with the button as its sender, as a click would do.
    type->SetDown(false);
    type->OnClick(type);
    EXPECT_FALSE(window->Frame->tlPlan->Columns(1)->Visible());

    // The layout goes with the window and comes back with the next one.
    const QString key = window->Frame->PlanSplitterKey();
    // Stored by hand under the key of this window, since the window stays open. The next window
    // reads the layout while it opens.
    window->Frame->StorePlanLayout(key);
    TfmBaseSQLBuilder* next = Open(&db);
    EXPECT_FALSE(next->Frame->tlPlan->Columns(1)->Visible());
    // A neighbouring column that is still visible shows that the hidden one came from the stored
    // layout and not from a list with everything hidden.
    EXPECT_TRUE(next->Frame->tlPlan->Columns(2)->Visible());
}

TEST_F(SQLBuilderWindowLive, GroupsFollowThePageAndTheRunMessageExecutes)
{
    TfmBaseSQLBuilder* window = Open(&db);
    struct Case {
        int page;
        bool builder, edit;
    };
    // The side bar shows one group for each page: the builder's on page 1, the editor's on page 0.
    for (const Case c : {Case{1, true, false}, Case{0, false, true}}) {
        window->Frame->SetActivePageKind(c.page);
        window->UpdateActions();
        EXPECT_EQ(window->nbgBuilder->Visible(), c.builder) << c.page;
        EXPECT_EQ(window->nbgEdit->Visible(), c.edit) << c.page;
    }
    // The group for data waits for a result, so it is hidden before the run and shown after it.
    EXPECT_FALSE(window->nbgData->Visible());
    window->Frame->frmEdit->SetText(QStringLiteral("SELECT NAME FROM DEPT"));
    window->UpdateActions();
    // The event queue takes over the posted object and deletes it. Nothing happens until the event
    // loop runs, which is inside the wait below.
    QCoreApplication::postEvent(window, new TMessageEvent(WM_SQLEDITORRUN));
    // Just after posting, the frame is not running because the message was not handled yet. The
    // visible panel is what shows that the run has really taken place.
    ASSERT_TRUE(test::Eventually([&] { return !window->Frame->IsRunning() && window->MessageVisible(); }, 60000));
    EXPECT_FALSE(window->MessageIsError()) << window->MessageText().toStdString();
    window->UpdateActions();
    EXPECT_TRUE(window->nbgData->Visible());
}

// The side bar offers the result's export commands on every page while the result is open,
// and none when no export wizard is installed: also right after the run, before the hidden
// grid's own commands were ever updated.
TEST_F(SQLBuilderWindowLive, TheExportLinksFollowTheResultOnEveryPage)
{
    // The handler is one for the whole program, so it is cleared on each way out of the test.
    auto unset = qScopeGuard([] { SetDataTransferHandler({}); });
    for (const bool wizards : {true, false}) {
        SCOPED_TRACE(wizards ? "with the wizards" : "without them");
        // An empty handler is how the program looks without export wizards; the actions must then
        // be off on every page, although the result is open.
        SetDataTransferHandler(wizards ? TDataTransferHandler([](TBaseDataFrame&, const TDataTransferRequest&) {})
                                       : TDataTransferHandler());
        TfmBaseSQLBuilder* window = Open(&db);
        // The export actions and the pages are members of the derived frame, so the window's frame
        // is cast to it.
        auto* frame = qobject_cast<TIBQueryBuilderFrame*>(window->Frame);
        ASSERT_NE(frame, nullptr);
        frame->SetSQLText(QStringLiteral("SELECT D.ID, D.NAME FROM DEPT D"));
        ASSERT_TRUE(Execute(window));
        ASSERT_FALSE(window->MessageIsError()) << window->MessageText().toStdString();
        QList<TTabSheet*> pages;
        for (TTabSheet* page : {frame->tsPerformance, frame->tsEdit, frame->tsBuilder, frame->tsResult})
            if (page->TabVisible())
                pages << page;
        // All four pages have to be there after the run, otherwise the loop would pass without
        // having looked at the missing one.
        ASSERT_GE(pages.size(), 4) << "no performance page";
        for (TTabSheet* page : pages) {
            frame->Pages->SetActivePage(page);
            // Runs the updates that would come when the program is idle, so the actions are
            // settled for the new page before they are checked.
            TIdleUpdater::Instance()->UpdateAll();
            EXPECT_EQ(frame->aExportData->isEnabled(), wizards) << page->objectName().toStdString();
            EXPECT_EQ(frame->aExportAsInsert->isEnabled(), wizards) << page->objectName().toStdString();
        }
        // Ends this round's transaction before the next window is opened; the first window stays
        // alive until TearDown.
        window->Frame->Rollback();
    }
}

// Windows are numbered by what is open: the first one stores under the plain section name and the
// second under the name with 1. Two diagrams saved at the same time therefore do not overwrite
// each other.
TEST_F(SQLBuilderWindowLive, EveryWindowNumberKeepsItsOwnDiagram)
{
    TfmBaseSQLBuilder* first = Open(&db);
    TfmBaseSQLBuilder* second = Open(&db);
    EXPECT_TRUE(first->GetStorageSection(0).endsWith(QStringLiteral("SQLBuilder")))
        << first->GetStorageSection(0).toStdString();
    EXPECT_TRUE(second->GetStorageSection(0).endsWith(QStringLiteral("SQLBuilder1")))
        << second->GetStorageSection(0).toStdString();
    first->Frame->SetSQLText(QStringLiteral("SELECT D.NAME FROM DEPT D"));
    second->Frame->SetSQLText(QStringLiteral("SELECT E.NAME FROM EMP E"));
    // A text that does not parse is kept too, for the Edit page.
    first->Frame->SaveContents();
    // The second window leaves the diagram for the Edit page, since its text cannot be drawn.
    second->Frame->SetActivePageKind(0);
    second->Frame->frmEdit->SetText(QStringLiteral("SELECT E.NAME FROM EMP E WHERE WHERE"));
    second->Frame->SaveContents();
    // Closing both windows frees their numbers, so the next two, opened in the same order, get the
    // same sections again.
    windows.clear();

    TfmBaseSQLBuilder* again = Open(&db);
    TfmBaseSQLBuilder* againSecond = Open(&db);
    // The page comes back with the content: the first window on the diagram, the second on the
    // Edit page with its text unchanged. The text that cannot be parsed must not bring up an error
    // while it is restored.
    EXPECT_EQ(again->Frame->GetActivePageKind(), 1);
    EXPECT_TRUE(again->Frame->GetSQLText().contains(QStringLiteral("DEPT"))) << again->Frame->GetSQLText().toStdString();
    EXPECT_EQ(againSecond->Frame->GetActivePageKind(), 0);
    EXPECT_EQ(againSecond->Frame->frmEdit->GetText(), QStringLiteral("SELECT E.NAME FROM EMP E WHERE WHERE"));
    EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
}

// Switching has two gates: the question about the open transaction, which can stop it, and the
// offer to restore what was saved for the database being returned to.
TEST_F(SQLBuilderWindowLive, SwitchingDatabasesAsksAboutTheTransactionAndRestores)
{
    test::IscTestDb otherAdmin;
    std::unique_ptr<TIFDatabase> other(CreateMetaObject<TIFDatabase>(nullptr));
    ASSERT_TRUE(LiveDatabaseTest::Open(otherAdmin, *other, "qbwindow2"));
    ASSERT_TRUE(other->Connect());
    TfmBaseSQLBuilder* window = Open(&db);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Query Builder - [qbwindow]"));
    window->Frame->SetSQLText(QStringLiteral("SELECT D.NAME FROM DEPT D"));
    ASSERT_TRUE(Execute(window));
    // Even a SELECT leaves its transaction open after the run, and that is what the switch has to
    // ask about.
    ASSERT_TRUE(window->Frame->InTransaction());
    int asked = 0;
    QString question;
    window->Frame->OnAskTransaction = [&](const QString& text) {
        ++asked;
        question = text;
        // This answer stops the switch: the window keeps the first database. The next handler
        // answers 1, and the switch goes through.
        return 2;
    };
    window->SetDatabase(other.get());
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(question, QStringLiteral("Query Builder - [qbwindow]: Commit transaction?"));
    EXPECT_EQ(window->GetDatabase(), &db);
    window->Frame->OnAskTransaction = [&](const QString&) { return 1; };
    // The other database has nothing saved: the diagram starts empty; coming back offers
    // the first one's diagram.
    QStringList questions;
    window->Frame->OnAskYesNo = [&](const QString& q) {
        questions << q;
        return true;
    };
    window->Frame->SetActivePageKind(0);
    // This text cannot be parsed, so it also shows that a switch saves the Edit page and not only
    // a diagram.
    window->Frame->frmEdit->SetText(QStringLiteral("SELECT D.NAME FROM DEPT D WHERE WHERE"));
    window->SetDatabase(other.get());
    EXPECT_EQ(window->GetDatabase(), other.get());
    EXPECT_TRUE(window->Frame->frmEdit->GetText().isEmpty());
    window->SetDatabase(&db);
    // One question after two switches: the other database had nothing saved and so offered
    // nothing. The name in it is that of the database whose work is offered.
    ASSERT_EQ(questions.size(), 1);
    EXPECT_TRUE(questions[0].contains(QStringLiteral("'qbwindow'"))) << questions[0].toStdString();
    EXPECT_EQ(window->Frame->GetActivePageKind(), 0);
    EXPECT_EQ(window->Frame->frmEdit->GetText(), QStringLiteral("SELECT D.NAME FROM DEPT D WHERE WHERE"));
    // The window goes before the other database is closed, because it has been working with it.
    windows.clear();
    Close(otherAdmin, *other);
}

// With no database the brackets stay empty until a diagram file is set. Then the name of the file
// stands in them, without its directory.
TEST(SQLBuilderWindowCaption, WithoutADatabaseTheCaptionIsEmpty)
{
    if (!GetAppSettings())
        CreateAppSettings();
    std::unique_ptr<TfmIBSQLBuilder> window(CreateForm<TfmIBSQLBuilder>());
    window->UpdateCaption();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Query Builder - []"));
    window->Frame->LastDiagramFile = QStringLiteral("/tmp/orders.vqb");
    window->UpdateCaption();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Query Builder - [orders.vqb]"));
}

// ---------------------------------------------------------------------------
// The modal dialog

struct ModalSQLBuilderLive : test::QBLiveTest {
    ModalSQLBuilderLive() : QBLiveTest("qbmodal") {}
    void TearDown() override
    {
        // The hook belongs to the class and still holds the last test's function, which refers to
        // locals that are gone.
        TfmBaseModalSQLBuilder::ShowModalHook() = nullptr;
        QBLiveTest::TearDown();
    }
    // Runs the dialog on the text; inside decides how it is closed.
    bool Run(QString& text, const std::function<void(TfmBaseModalSQLBuilder*)>& inside)
    {
        std::unique_ptr<TfmIBModalSQLBuilder> dialog(CreateForm<TfmIBModalSQLBuilder>());
        dialog->Frame->WaitDelayMs = 0;
        dialog->Frame->OnShowError = [this](const QString& m) { errors << m; };
        dialog->OnAskSaveChanges = [this](const QString& q) {
            questions << q;
            // The answer is read when the question comes, not when the dialog is made, so a test
            // can change it while the dialog is open.
            return answer;
        };
        // The hook takes the place of the modal loop: Execute loads the text, calls inside with
        // the dialog, and then goes by the result that inside has left with done.
        TfmBaseModalSQLBuilder::ShowModalHook() = inside;
        // The text is both input and output. True means that it now holds what the dialog
        // accepted; on false it is unchanged.
        return dialog->Execute(&db, text);
    }
    // Gives false when the run did not start or did not end within 20 seconds. It says nothing
    // about success, since the handler drops the run's own result.
    bool RunFrame(TIBQueryBuilderFrame* frame)
    {
        int done = 0;
        frame->OnRunFinished = [&](bool, const QString&) { ++done; };
        if (!frame->RunQuery())
            return false;
        const bool ended = test::Eventually([&] { return done > 0; }, 20000);
        // The handler refers to the local counter, so it is removed before that goes out of scope.
        frame->OnRunFinished = nullptr;
        return ended;
    }
    QStringList errors;
    QStringList questions;
    int answer = mrNo;
};

TEST_F(ModalSQLBuilderLive, OkAndCancelWithoutChanges)
{
    QString text = QStringLiteral("SELECT D.NAME\nFROM DEPT D");
    EXPECT_TRUE(Run(text, [](TfmBaseModalSQLBuilder* d) {
        EXPECT_EQ(d->Frame->GetActivePageKind(), 1);
        d->done(mrOk);
    }));
    // A text only shown in the diagram comes back as it was typed.
    EXPECT_EQ(text, QStringLiteral("SELECT D.NAME\nFROM DEPT D"));
    // Nothing was changed, so Cancel closes without a question.
    EXPECT_FALSE(Run(text, [](TfmBaseModalSQLBuilder* d) { d->done(mrCancel); }));
    EXPECT_TRUE(questions.isEmpty());
}

// Yes closes as OK does and gives back the changed text, No closes and keeps the old one, and
// Cancel keeps the dialog open.
TEST_F(ModalSQLBuilderLive, AChangedTextAsksToSave)
{
    struct Case {
        int answer;
        bool result;
    };
    const Case cases[] = {{mrYes, true}, {mrNo, false}, {mrCancel, false}};
    for (const Case& c : cases) {
        answer = c.answer;
        questions.clear();
        QString text = QStringLiteral("SELECT D.NAME FROM DEPT D");
        bool stayedOpen = false;
        const bool result = Run(text, [&](TfmBaseModalSQLBuilder* d) {
            TDragObjectItem item;
            item.ObjectName = item.QualifiedName = QStringLiteral("ITEMS");
            item.ImageIndex = 2;
            // Adding a table from code changes the diagram, which is enough to make the dialog ask
            // when it closes.
            d->Frame->AddTables({item}, 300, 10);
            d->done(mrCancel);
            // A close that was refused leaves the result at 0, so this tells whether the dialog is
            // still open.
            stayedOpen = d->result() == 0;
            if (stayedOpen) {
                // With the answer still at Cancel the dialog could never be closed. No lets the
                // second attempt through; the case itself keeps its own answer for the checks
                // below.
                answer = mrNo;
                d->done(mrCancel);
            }
        });
        // Only the first question is compared, because the Cancel case asks twice.
        EXPECT_EQ(questions.value(0), QStringLiteral("Save changes?"));
        EXPECT_EQ(result, c.result) << c.answer;
        EXPECT_EQ(stayedOpen, c.answer == mrCancel) << c.answer;
        if (c.result)
            EXPECT_TRUE(text.contains(QStringLiteral("ITEMS"))) << text.toStdString();
        else
            EXPECT_EQ(text, QStringLiteral("SELECT D.NAME FROM DEPT D"));
    }
}

TEST_F(ModalSQLBuilderLive, OnlyOkKeepsWhatTheDialogsGridChanged)
{
    // Cancel has to be tried first. The row that OK commits stays in the table, so in the other
    // order the count after Cancel would be 1 and not 0.
    for (const bool ok : {false, true}) {
        QString text = QStringLiteral("INSERT INTO ITEMS (A, B) VALUES (5, 6)");
        answer = mrNo;
        Run(text, [&](TfmBaseModalSQLBuilder* d) {
            // SELECT only: the INSERT stays on the Edit page, without an error box.
            EXPECT_EQ(d->Frame->GetActivePageKind(), 0);
            // The INSERT runs in the dialog's own transaction, which is still open when the dialog
            // closes. OK commits it and Cancel rolls it back; the count goes through another
            // connection and so sees only what was committed.
            EXPECT_TRUE(RunFrame(d->Frame));
            d->done(ok ? mrOk : mrCancel);
        });
        EXPECT_TRUE(errors.isEmpty()) << errors.join(u'|').toStdString();
        EXPECT_EQ(Count("ITEMS"), ok ? 1 : 0) << ok;
    }
}

// Typed in the Edit tab, the statement is taken by one click on OK, also while the completion
// list that opened during the typing is still showing: the click that closes the list goes on
// to OK (Qt would keep its release from the button).
TEST_F(ModalSQLBuilderLive, OneClickOnOkAfterTypingInTheEditTabTakesTheText)
{
    QString text = QStringLiteral("SELECT D.NAME FROM DEPT D");
    bool accepted = false;
    const bool result = Run(text, [&](TfmBaseModalSQLBuilder* d) {
        d->show();
        d->activateWindow();
        // A fatal failure here leaves only this function, not the test; accepted is then still
        // false and the check below fails too.
        ASSERT_TRUE(QTest::qWaitForWindowActive(d, 10000));
        d->Frame->SetActivePageKind(0);
        TEditFrame* edit = d->Frame->frmEdit;
        TSQLUniMemo* memo = edit->smmEdit();
        memo->setFocus();
        ASSERT_EVENTUALLY(memo->hasFocus(), 60000);
        // The caret goes to the end of the text, so that the typed words are added after the
        // statement.
        memo->SendScintilla(QsciScintillaBase::SCI_DOCUMENTEND);
        QTest::keyClicks(memo, QStringLiteral(" WHERE D.NA"));
        // The list must be showing before the click, or the test would not meet the case it is
        // made for.
        ASSERT_EVENTUALLY(edit->CompletionListShowing(), 60000);
        // Through the window, as the platform delivers a click.
        QPushButton* ok = d->OkCancelFrame->buOK;
        // The click goes to the window, so that it passes the same way as a real one, with the
        // list open over it. A click sent to the button itself would go round that. The position
        // is the middle of the button, counted from the corner of the dialog.
        QTest::mouseClick(d->windowHandle(), Qt::LeftButton, {}, ok->mapTo(d, ok->rect().center()));
        // OK closes within its click.
        accepted = d->result() == mrOk;
        // When the first click was lost, the dialog is closed here so that the test can end and
        // report it.
        if (!accepted)
            d->done(mrCancel);
    });
    EXPECT_TRUE(accepted) << "the first click on OK closes the dialog";
    EXPECT_TRUE(result);
    EXPECT_TRUE(questions.isEmpty()) << questions.join(u'|').toStdString();
    // Blanks are evened out before the comparison. The text must end in "D.NA" as typed: the click
    // closes the list without putting in a word from it.
    EXPECT_EQ(text.simplified(), QStringLiteral("SELECT D.NAME FROM DEPT D WHERE D.NA")) << text.toStdString();
}

TEST_F(ModalSQLBuilderLive, ClosingDuringARunCancelsItFirst)
{
    // Counting to four billion keeps the server busy far longer than the test needs, so the run is
    // sure to be going on when the dialog is closed.
    QString text = QStringLiteral("EXECUTE BLOCK AS DECLARE I BIGINT = 0; BEGIN WHILE (I < 4000000000) DO I = I + 1; END");
    answer = mrNo;
    EXPECT_FALSE(Run(text, [&](TfmBaseModalSQLBuilder* d) {
        ASSERT_TRUE(d->Frame->RunQuery());
        ASSERT_EVENTUALLY(d->Frame->IsRunning(), 60000);
        d->done(mrCancel);
        // Checked right after done, without waiting: closing has to cancel the run and wait for
        // its end before it returns.
        EXPECT_FALSE(d->Frame->IsRunning());
    }));
}

TEST_F(ModalSQLBuilderLive, TheTreeListsEveryProcedureAndKeepsItsModes)
{
    QString text;
    Run(text, [&](TfmBaseModalSQLBuilder* d) {
        // The dialog's tree does offer the procedure without a result set, unlike the tree of the
        // window. It is refused only when it is dropped on the diagram.
        TcxTreeListNode* node = d->tlObjects->FindNodeByText(QStringLiteral("NOSEL"), 0);
        ASSERT_NE(node, nullptr);
        d->tlObjects->SetFocusedNode(node);
        node->SetSelected(true);
        // The drop is called by hand with the tree as its source, so the node must be focused and
        // selected first.
        d->Frame->QueryBuilderDragDrop(d->tlObjects, -1, -1);
        EXPECT_EQ(errors, QStringList{QStringLiteral("Procedure 'NOSEL' does not return recordset.")});
        // The modes are changed after the refused drop, and the dialog is then closed with Cancel.
        // They are kept all the same, since they belong to the tree and not to the text.
        d->ObjectList()->SetSortType(1);
        d->ObjectList()->SetShowAsTree(true);
        d->done(mrCancel);
    });
    // A second dialog, made anew, has to start with the sort order and the tree view that the
    // first one left.
    Run(text, [&](TfmBaseModalSQLBuilder* d) {
        EXPECT_EQ(d->ObjectList()->SortType(), 1);
        EXPECT_TRUE(d->ObjectList()->ShowAsTree());
        d->done(mrCancel);
    });
}

} // namespace
} // namespace harlock
