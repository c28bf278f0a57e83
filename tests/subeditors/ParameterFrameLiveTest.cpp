// The parameters and variables tab over models read from a live server: the pages of each
// host kind, adding and naming, quoted names, the type popup (types and cursors), moving,
// deleting, descriptions and the stored column widths.
#include "subeditors/ParametersFm.h"

#include "dataview/editors/MemoEditFm.h"
#include "ibmodel/IBFieldData.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProcedures.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBPsqlObjects.h"
#include "ibmodel/IBViews.h"
#include "metamodel/project/MetaProject.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/BaseServer.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "shell/BaseChildF.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "subeditors/DatatypeEditFm.h"
#include "subeditors/SubEditorDialogs.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "widgets/core/Actions.h"
#include "widgets/core/FormStorage.h"
#include "widgets/editors/Editors.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Keeps the registry file of a test in a temporary folder and installs the server kind. The order
// of members matters: File sets the environment variable before Server and Factory are built and,
// as members are destroyed in reverse, puts the old value back after they are gone.
struct TPrivateStore {
    struct TFile {
        QTemporaryDir Dir;
        // Read as a member initializer, so the old value is saved before the constructor body
        // overwrites it.
        QByteArray Saved = qgetenv("HARLOCK_REGISTRY_FILE");
        TFile() { qputenv("HARLOCK_REGISTRY_FILE", Dir.filePath("registry.sqlite").toLocal8Bit()); }
        ~TFile() { qputenv("HARLOCK_REGISTRY_FILE", Saved); }
    } File;
    TIFServer Server;
    TIBClassFactory Factory;
    // Holds pointers to the two members above it and therefore has to be declared after them.
    TServerKindInstaller Installer{&Server, &Factory};
};

// A window that shows the tab: its collections, its kind and its form storage.
class TParamHost : public TfmBaseChild, public IParameterFrameHost {
public:
    TParamHost() : TfmBaseChild(nullptr) {}
    TBarManager* GetToolbars() const override { return nullptr; }
    int32_t GetObjectKind() const override { return Kind; }
    // With the automatic restore off, the Show helper calls LoadLayout itself once the host has
    // its kind and size.
    bool AutoRestoreLayout() const override { return false; }
    QString GetStorageRoot() const override { return QStringLiteral("Software\\HarlockTests\\Forms"); }
    QString GetStorageSection(int) const override { return QStringLiteral("ParamHost"); }
    // Index 0 gives the inputs, 1 the outputs and 2 the variables. There is no range check, and a
    // list the host does not have is null.
    TIFParameters* GetParameterList(int index) override { return Lists[index]; }
    TMetaItemsCollection* GetViewFieldList() override { return Fields; }
    int GetParameterHostKind() const override { return Kind; }

    // Borrowed pointers: the collections belong to the database objects or to the test and must
    // outlive the host's use of them.
    TIFParameters* Lists[3] = {};
    TMetaItemsCollection* Fields = nullptr;
    int Kind = ogProcedures;
};

// Run one statement at a time and in this order, because later objects need earlier ones: the view
// and the trigger need T, and the procedure needs both D_NAME and T.
const char* const Fixture[] = {
    "CREATE DOMAIN D_NAME AS VARCHAR(40)",
    "CREATE TABLE T (ID INTEGER NOT NULL, NAME VARCHAR(20))",
    "CREATE VIEW VW (VID, VNAME) AS SELECT ID, NAME FROM T",
    "CREATE PROCEDURE P (A INTEGER, B D_NAME) RETURNS (R INTEGER) AS\n"
    "DECLARE VARIABLE V1 INTEGER;\n"
    "DECLARE C1 CURSOR FOR (SELECT ID FROM T);\n"
    "BEGIN\n"
    "  R = A;\n"
    "  SUSPEND;\n"
    "END",
    "CREATE FUNCTION F (X INTEGER) RETURNS INTEGER AS BEGIN RETURN X; END",
    "CREATE TRIGGER T_BI FOR T BEFORE INSERT OR UPDATE AS\n"
    "DECLARE VARIABLE N INTEGER;\n"
    "BEGIN N = 1; END",
};

// Creates one database for the whole suite and gives each test its own connection to it, with
// procedure P already found. Tests place a TParameterFrame on a TParamHost through Show or
// ShowProcedure, then compare the grid with the model behind it. Edits stay in the model of that
// connection, so one test does not see the changes of another.
class ParameterFrameLive : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // Without a server Path stays null. That does no harm, because the check at the top of
        // SetUp comes before Path is used.
        if (!FbTestEnv::get().available())
            return;
        const FbTestEnv& env = FbTestEnv::get();
        Path = new QString(env.newDatabasePath("paramframe"));
        IscTestDb admin;
        ASSERT_TRUE(admin.create(env.remote(*Path))) << admin.error().toStdString();
        for (const char* sql : Fixture)
            ASSERT_TRUE(admin.exec(QString::fromLatin1(sql))) << sql << admin.error().toStdString();
        // The creating connection is closed here; each test attaches through its own TIFDatabase.
        admin.detach();
    }
    static void TearDownTestSuite()
    {
        // Deleting a null pointer does nothing, so this also holds for a suite that ran without a
        // server.
        delete Path;
        Path = nullptr;
    }

    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        const FbTestEnv& env = FbTestEnv::get();
        Db.reset(CreateMetaObject<TIFDatabase>(nullptr));
        Db->SetAlias("ParamFrame");
        Db->SetHost(env.host.toUtf8());
        Db->SetName(Path->toUtf8());
        Db->SetLogin(env.user.toUtf8());
        Db->SetPassword(env.password.toUtf8());
        Db->SetCharSet("UTF8");
        Db->ClearModifications(false);
        ASSERT_TRUE(Db->Connect());
        // The collections are loaded up front, because the tests look up their objects by name.
        for (int kind : {ifobDomain, ifobTable, ifobView, ifobProcedure, ifobFunction})
            Db->GetObjectCollection(kind)->Refresh();
        Procedure = qobject_cast<TIFProcedure*>(Db->FindProcedure("P", true));
        ASSERT_NE(Procedure, nullptr);
        // Questions can come through two hooks, this one and AskYesNo below. Both write to the
        // same list and give the same answer, so a test can count questions without knowing which
        // route was used.
        SubEditorDialogs().YesNo = [this](const QString& text) {
            Questions << text;
            return Answer;
        };
        ServerUIHooks().AskYesNo = [this](const QString& text) {
            Questions << text;
            return Answer;
        };
    }
    void TearDown() override
    {
        // The host goes first, since its lists point into the database, and the frame pointer is
        // dropped along with it. The hooks that capture this fixture follow, and the database is
        // disconnected and destroyed last.
        Frame = nullptr;
        Host.reset();
        SubEditorDialogs() = {};
        ServerUIHooks().AskYesNo = nullptr;
        if (Db && Db->GetConnected())
            Db->Disconnect();
        Db.reset();
    }

    // The collections for one host. An entry left null means that the host has none of that sort.
    struct TMetaContainerLists {
        TIFParameters* Lists[3] = {};
        TMetaItemsCollection* Fields = nullptr;
    };

    // The tab on a host of the kind with the procedure's (or given) collections.
    void Show(int kind, int flags, const TMetaContainerLists& lists)
    {
        Host = std::make_unique<TParamHost>();
        Host->Kind = kind;
        for (int i = 0; i < 3; ++i)
            Host->Lists[i] = lists.Lists[i];
        // The host has to be complete before ShowParameterFrame, which is handed the host as the
        // source of its kind and collections.
        Host->Fields = lists.Fields;
        Host->resize(900, 600);
        Host->LoadLayout();
        ShowParameterFrame(Frame, Host.get(), Host.get(), nullptr, QStringLiteral("P"), flags, Db.get());
        // Attached after the tab is made, so Changes counts nothing from its construction.
        Frame->OnParamsChanged = [this](QObject*) { ++Changes; };
    }
    void ShowProcedure()
    {
        TMetaContainerLists lists;
        lists.Lists[0] = Procedure->GetInputParameters();
        lists.Lists[1] = Procedure->GetOutputParameters();
        lists.Lists[2] = Procedure->GetVariables();
        // The flags are one bit per page: 1 for inputs, 2 for outputs and 4 for variables, so 7
        // shows all three. The fields page has bit 8.
        Show(ogProcedures, 7, lists);
    }
    // Reads what the grid shows, while ItemNames reads the model. Comparing the two proves that an
    // edit reached both sides.
    QStringList Names(TcxTreeList* grid) const
    {
        QStringList names;
        for (int i = 0; i < grid->Count(); ++i)
            names << grid->Items(i)->Texts(0);
        return names;
    }
    QStringList ItemNames(TIFParameters* list) const
    {
        QStringList names;
        for (int i = 0; i < list->Count(); ++i)
            names << QString::fromUtf8(list->GetItem(i)->GetName());
        return names;
    }
    // Ends an edit of the name cell by hand: the row is focused, the new text set, and the handler
    // called that would follow real typing. The handler may refuse the text and put the old name
    // back.
    void Type(TcxTreeList* grid, int row, const QString& text)
    {
        grid->SetFocusedNode(grid->Items(row));
        grid->Items(row)->SetTexts(0, text);
        grid->OnEdited(grid, grid->Items(row), grid->Columns(0), {}, text);
    }
    void Key(TcxTreeList* grid, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        // sendEvent delivers at once and does not take ownership, so an event on the stack is
        // enough.
        QKeyEvent event(QEvent::KeyPress, key, modifiers);
        QApplication::sendEvent(grid, &event);
    }

    static QString* Path;
    // Declared ahead of Db and Host, so the private registry file is in place before they exist
    // and until they are gone.
    TPrivateStore Store;
    std::unique_ptr<TIFDatabase> Db;
    TIFProcedure* Procedure = nullptr;
    std::unique_ptr<TParamHost> Host;
    TParameterFrame* Frame = nullptr;
    QStringList Questions;
    // The reply for both question hooks; a test changes it just before the step that asks.
    bool Answer = true;
    int Changes = 0;
};

QString* ParameterFrameLive::Path = nullptr;

} // namespace

TEST_F(ParameterFrameLive, PageFlagsShowPagesActionsAndThePane)
{
    auto* view = qobject_cast<TIFView*>(Db->FindView("VW", true));
    ASSERT_NE(view, nullptr);
    auto* function = qobject_cast<TIFProcedure*>(Db->FindFunction("F", true));
    ASSERT_NE(function, nullptr);
    auto* trigger = Db->FindTableTrigger("T", "T_BI", true);
    ASSERT_NE(trigger, nullptr);
    auto* module = qobject_cast<TIFContextMetaItem*>(trigger);
    ASSERT_NE(module, nullptr);
    // The trigger's variables come from its source text, so it is analyzed before GetVariables is
    // used for the expected row N.
    module->Analyze();
    struct Case {
        const char* host;
        int kind, flags;
        QList<int> pages;
        // Per shown page: Append enabled, description pane shown.
        QList<bool> append, pane;
        QStringList firstPageRows;
    };
    // The flags select the pages by bit: 4 shows page 2 and 8 shows page 3. The function's 23 is 7
    // + 16: the same three pages as the procedure, but with Append off on the outputs and the
    // description pane on the inputs alone.
    const Case cases[] = {
        {"procedure", ogProcedures, 7, {0, 1, 2}, {true, true, true}, {true, true, true}, {"A", "B"}},
        {"function", ogFunctions, 23, {0, 1, 2}, {true, false, true}, {true, false, false}, {"X"}},
        {"trigger", ogTriggers, 4, {2}, {true}, {true}, {"N"}},
        {"view", ogViews, 8, {3}, {false}, {true}, {"VID", "VNAME"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.host);
        TMetaContainerLists lists;
        if (c.kind == ogProcedures) {
            lists.Lists[0] = Procedure->GetInputParameters();
            lists.Lists[1] = Procedure->GetOutputParameters();
            lists.Lists[2] = Procedure->GetVariables();
        } else if (c.kind == ogFunctions) {
            lists.Lists[0] = function->GetInputParameters();
            lists.Lists[1] = function->GetOutputParameters();
            lists.Lists[2] = function->GetVariables();
        } else if (c.kind == ogTriggers) {
            lists.Lists[2] = module->GetVariables();
        } else {
            lists.Fields = view->GetFields();
        }
        // The host of the previous pass is already destroyed, so the pointer to its tab is cleared
        // before a new tab is made.
        Frame = nullptr;
        Show(c.kind, c.flags, lists);
        Host->show();
        for (int page = 0; page < 4; ++page)
            EXPECT_EQ(Frame->Page(page)->TabVisible(), c.pages.contains(page)) << page;
        // Read before any page is chosen, so this also checks that the tab opens on the first
        // visible page.
        EXPECT_EQ(Names(Frame->ActiveGrid()), c.firstPageRows);
        for (int i = 0; i < c.pages.size(); ++i) {
            const int page = c.pages[i];
            SCOPED_TRACE(page);
            Frame->pcObjects->SetActivePage(Frame->Page(page), true);
            EXPECT_EQ(Frame->ActivePageIndex(), page);
            EXPECT_EQ(Frame->aAppend->isEnabled(), c.append[i]);
            // Deleting needs a page that allows changes and a row to delete. The function's output
            // page fails the first condition, whatever rows it has.
            EXPECT_EQ(Frame->aDelete->isEnabled(), c.append[i] && Frame->ActiveGrid()->Count() > 0);
            EXPECT_EQ(Frame->aInsert->isEnabled(), Frame->aDelete->isEnabled());
            EXPECT_EQ(!Frame->paDesc->isHidden(), c.pane[i]);
        }
        // Insert and Ctrl+Delete on the view's fields change nothing.
        if (c.kind == ogViews) {
            // Keys are sent straight to the grid, because a disabled action alone does not show
            // that the shortcuts are blocked too.
            Key(Frame->tlFields, Qt::Key_Insert);
            Key(Frame->tlFields, Qt::Key_Delete, Qt::ControlModifier);
            EXPECT_EQ(Names(Frame->tlFields), c.firstPageRows);
        }
        Host->hide();
        Host.reset();
    }
}

TEST_F(ParameterFrameLive, AppendedInputsGetUniqueTemplateNamesAndARenameAsksAboutAClash)
{
    ShowProcedure();
    Frame->aAppend->Execute();
    Frame->aAppend->Execute();
    // The first append takes the plain template name. The second finds it in use and adds a
    // number, giving NEW_INPARAM1. No question is asked, since nobody typed these names.
    EXPECT_EQ(ItemNames(Procedure->GetInputParameters()),
              QStringList({"A", "B", "NEW_INPARAM", "NEW_INPARAM1"}));
    EXPECT_EQ(Names(Frame->tlObjects), ItemNames(Procedure->GetInputParameters()));
    EXPECT_TRUE(Questions.isEmpty());
    // Rows 2 and 3 are the two appended ones, after A and B.
    for (int row : {2, 3})
        EXPECT_EQ(Frame->tlObjects->Items(row)->Texts(Frame->tlInType->ItemIndex()), "SMALLINT");

    // Renaming to a variable's name asks with the variable's caption; No keeps the name.
    Answer = false;
    // V1 is a variable on another page, so names have to be unique over the whole procedure and
    // not just within one grid.
    Type(Frame->tlObjects, 0, "V1");
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_EQ(Questions[0], "Variable named V1 already exists.\r\nGenerate the unique name automatically?");
    // The refused text is taken out of the cell again, so grid and model both still say A.
    EXPECT_EQ(Frame->tlObjects->Items(0)->Texts(0), "A");
    EXPECT_EQ(Procedure->GetInputParameters()->GetItem(0)->GetName(), "A");
    // Yes takes the first free form.
    Answer = true;
    Type(Frame->tlObjects, 0, "v1");
    // The typed v1 clashes with V1 although the case differs. The first free form adds 1 to the
    // name, hence V11.
    EXPECT_EQ(Procedure->GetInputParameters()->GetItem(0)->GetName(), "V11");
    // The same name in other letters changes nothing and asks nothing.
    Questions.clear();
    // Row 1 already has this name apart from case, so it does not clash with itself.
    Type(Frame->tlObjects, 1, "b");
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_EQ(Procedure->GetInputParameters()->GetItem(1)->GetName(), "B");
}

TEST_F(ParameterFrameLive, QuotedNamesPerGridInACapitalizingDatabase)
{
    // Set before the tab is made, so the frame works under the capitalizing rule from the start.
    Db->SetCapitalizeNames(true);
    ASSERT_TRUE(Db->IsCapitalizingNames());
    ShowProcedure();
    Type(Frame->tlObjects, 0, "\"MixedIn\"");
    // In the input grid the quotes do not protect the name: they are dropped and the letters
    // raised.
    EXPECT_EQ(Procedure->GetInputParameters()->GetItem(0)->GetName(), "MIXEDIN");
    Frame->pcObjects->SetActivePage(Frame->tsVars, true);
    ASSERT_EQ(Names(Frame->tlVars), QStringList({"V1", "C1"}));
    Type(Frame->tlVars, 0, "\"MixedVar\"");
    auto* variable = qobject_cast<TIFContextVariable*>(Procedure->GetVariables()->GetItem(0));
    ASSERT_NE(variable, nullptr);
    EXPECT_EQ(variable->GetName(), "MixedVar");
    // A variable keeps the case of a quoted name. The quotes remain in the source name alone,
    // while the plain name and the cell go without them.
    EXPECT_EQ(variable->GetSourceName(), "\"MixedVar\"");
    EXPECT_EQ(Frame->tlVars->Items(0)->Texts(0), "MixedVar");
}

TEST_F(ParameterFrameLive, TheTypePopupChangesTypesAndCursors)
{
    ShowProcedure();
    Host->show();
    Frame->pcObjects->SetActivePage(Frame->tsVars, true);
    TcxTreeList* grid = Frame->tlVars;
    ASSERT_EQ(Names(grid), QStringList({"V1", "C1"}));
    EXPECT_EQ(grid->Items(1)->Texts(Frame->tlVarsType->ItemIndex()), "CURSOR");
    EXPECT_EQ(Frame->tsVars->Caption(), "Variables / Cursors");

    // The variable to a cursor: a bad SELECT keeps the popup at the error.
    grid->SetFocusedNode(grid->Items(0));
    Frame->ShowTypePopup();
    ASSERT_TRUE(Frame->IsTypePopupShown());
    // A variable may be a plain type or a cursor, so the popup shows both tabs. For an input
    // parameter, further down, they are hidden.
    EXPECT_FALSE(Frame->pcVars->HideTabs());
    EXPECT_EQ(Frame->pcVars->ActivePage(), Frame->tsVariable);
    Frame->pcVars->SetActivePage(Frame->tsCursor, true);
    EXPECT_FALSE(Frame->bnEditInQB->isHidden());
    Frame->frmCursorQuery->SetText("SELECT ID,\n  NAME,\n  , X FROM T");
    // Passing true asks to apply the choice. The result false refuses the closing, which keeps the
    // popup and its text for correction.
    EXPECT_FALSE(Frame->tlInTypePropertiesCloseQuery(true));
    EXPECT_TRUE(Frame->IsTypePopupShown());
    int line = 0, column = 0;
    Frame->frmCursorQuery->smmEdit()->getCursorPosition(&line, &column);
    // The stray comma is on the third line of the query, index 2.
    EXPECT_EQ(line, 2);
    auto* variable = qobject_cast<TIFParameter*>(Procedure->GetVariables()->GetItem(0));
    // The refused query must not have left the variable half changed.
    EXPECT_FALSE(variable->IsCursor());

    // A good one loses its semicolon.
    Frame->frmCursorQuery->SetText("SELECT NAME FROM T;");
    EXPECT_TRUE(Frame->tlInTypePropertiesCloseQuery(true));
    EXPECT_FALSE(Frame->IsTypePopupShown());
    EXPECT_TRUE(variable->IsCursor());
    // A cursor keeps its query in the default value, which is why the grid shows the SELECT in
    // that column.
    EXPECT_EQ(variable->GetDefaultValue(), "SELECT NAME FROM T");
    EXPECT_EQ(grid->Items(0)->Texts(Frame->tlVarsType->ItemIndex()), "CURSOR");
    EXPECT_EQ(grid->Items(0)->Texts(Frame->tlVarsDefaultValue->ItemIndex()), "SELECT NAME FROM T");

    // An input parameter to a domain through the type frame.
    Frame->pcObjects->SetActivePage(Frame->tsPrimary, true);
    Frame->tlObjects->SetFocusedNode(Frame->tlObjects->Items(0));
    Frame->ShowTypePopup();
    EXPECT_TRUE(Frame->pcVars->HideTabs());
    EXPECT_TRUE(Frame->bnEditInQB->isHidden());
    Frame->frmDataType->gbBasedOn->SetItemIndex(1);
    // The change handler is called by hand after the selection is set in code, so the domain list
    // is ready before it is searched.
    Frame->frmDataType->gbBasedOnPropertiesChange(true);
    const int domain = Frame->frmDataType->tlcDomain->findText("D_NAME");
    // findText gives -1 for a missing entry, and that would select nothing below.
    ASSERT_GE(domain, 0);
    Frame->frmDataType->tlcDomain->setCurrentIndex(domain);
    // Earlier steps have already raised the counter, so only growth from here on is tested.
    const int before = Changes;
    EXPECT_TRUE(Frame->tlInTypePropertiesCloseQuery(true));
    auto* input = Procedure->GetInputParameters()->GetItem(0);
    EXPECT_EQ(input->GetAncestor(), "D_NAME");
    EXPECT_TRUE(Frame->tlObjects->Items(0)->Texts(Frame->tlInType->ItemIndex()).contains("D_NAME"));
    EXPECT_GT(Changes, before);
    Host->hide();
}

TEST_F(ParameterFrameLive, TheProjectHandlerStillFiresAfterATypeChoice)
{
    // A scratch project over the database, as the object editors keep one.
    std::unique_ptr<TIFProject> project(CreateMetaObject<TIFProject>(nullptr));
    project->AssignObjects(Db.get());
    int heard = 0;
    // Installed before the tab opens. If the tab or its popup left a handler of its own in place,
    // this one would be lost and heard would stay 0.
    project->Project().OnKindsChanged = [&](TMetaProject*) { ++heard; };
    // A copy of the procedure's inputs that belongs to the project, so the type choice does not
    // touch the procedure itself.
    std::unique_ptr<TIFParameters> inputs(TIFParameters::Create<TIFInputParameter>(project.get()));
    inputs->Assign(Procedure->GetInputParameters());
    // Built by hand instead of through Show, which would pass the database where this test needs
    // the project. Only the input list is set; the other two stay null.
    Host = std::make_unique<TParamHost>();
    Host->Lists[0] = inputs.get();
    Host->resize(900, 600);
    ShowParameterFrame(Frame, Host.get(), Host.get(), nullptr, "P", 7, project.get());
    Host->show();
    Frame->tlObjects->SetFocusedNode(Frame->tlObjects->Items(0));
    Frame->ShowTypePopup();
    Frame->frmDataType->cbType->setCurrentIndex(Frame->frmDataType->cbType->findText("BIGINT"));
    Frame->frmDataType->cbTypePropertiesChange();
    ASSERT_TRUE(Frame->tlInTypePropertiesCloseQuery(true));
    EXPECT_EQ(inputs->GetItem(0)->GetDataType()->DataType(), ibftInt64);
    // Checked first, because the next line calls the handler.
    ASSERT_TRUE(project->Project().OnKindsChanged);
    project->Project().OnKindsChanged(&project->Project());
    EXPECT_EQ(heard, 1);
    Host->hide();
    // The host is a member and would outlive the local project and list it points to, so it is
    // destroyed before they go out of scope.
    Host.reset();
    Frame = nullptr;
}

TEST_F(ParameterFrameLive, MovesDragsDeletesAndDescriptions)
{
    ShowProcedure();
    TcxTreeList* grid = Frame->tlObjects;
    // Move Up on the first row does nothing; Ctrl+Down moves it down.
    grid->SetFocusedNode(grid->Items(0));
    EXPECT_FALSE(Frame->aUp->isEnabled());
    // The key is sent although the action is disabled, to show that the shortcut also stops at the
    // first row.
    Key(grid, Qt::Key_Up, Qt::ControlModifier);
    EXPECT_EQ(ItemNames(Procedure->GetInputParameters()), QStringList({"A", "B"}));
    Key(grid, Qt::Key_Down, Qt::ControlModifier);
    EXPECT_EQ(ItemNames(Procedure->GetInputParameters()), QStringList({"B", "A"}));
    EXPECT_EQ(Names(grid), QStringList({"B", "A"}));
    // The focus moves along with the row, so pressing the key again would move the same parameter.
    EXPECT_EQ(grid->FocusedNode()->Texts(0), "A");
    // The stored position, counted from 0, is updated together with the order in the list.
    EXPECT_EQ(qobject_cast<TIFParameter*>(Procedure->GetInputParameters()->GetItem(1))->GetPos(), 1);

    // A drag onto the dragged row is refused, onto another row accepted and moved.
    bool accept = true;
    grid->OnDragOverNodes(grid, {grid->Items(0)}, grid->Items(0), accept);
    EXPECT_FALSE(accept);
    // accept is still false from the refused drag, so the handler has to set it to true itself.
    grid->OnDragOverNodes(grid, {grid->Items(0)}, grid->Items(1), accept);
    EXPECT_TRUE(accept);
    // B, at row 0, is dropped on A, at row 1, and takes its place, which restores the order A, B.
    grid->OnMoveTo(grid, {grid->Items(0)}, grid->Items(1));
    EXPECT_EQ(ItemNames(Procedure->GetInputParameters()), QStringList({"A", "B"}));

    // A description typed for one row lands there when another row is clicked.
    grid->SetFocusedNode(grid->Items(0));
    Frame->frmDesc->SetText("about A");
    grid->SetFocusedNode(grid->Items(1));
    // The text is stored when the focus leaves the row. It has to go to the row being left and not
    // to the one being entered.
    EXPECT_EQ(Procedure->GetInputParameters()->GetItem(0)->GetCommentText(), "about A");
    EXPECT_EQ(grid->Items(0)->Texts(Frame->tlObjectsComment->ItemIndex()), "about A");
    EXPECT_EQ(Frame->frmDesc->GetText(), "");

    // Delete asks (No keeps the row); Ctrl+Delete does not ask.
    Answer = false;
    // Row 1, which is B, still has the focus from the description step.
    Key(grid, Qt::Key_Delete);
    ASSERT_EQ(Questions.size(), 1);
    EXPECT_TRUE(Questions[0].contains("B")) << Questions[0].toStdString();
    EXPECT_EQ(ItemNames(Procedure->GetInputParameters()), QStringList({"A", "B"}));
    Key(grid, Qt::Key_Delete, Qt::ControlModifier);
    // The count is still 1, so the second deletion took place without a question.
    EXPECT_EQ(Questions.size(), 1);
    EXPECT_EQ(ItemNames(Procedure->GetInputParameters()), QStringList({"A"}));
    EXPECT_EQ(Names(grid), QStringList({"A"}));

    // An emptied page hides the pane and the Description column.
    Key(grid, Qt::Key_Delete, Qt::ControlModifier);
    // No row was focused by hand in between: after B is deleted the focus falls on A, and the
    // second key press removes that one.
    EXPECT_EQ(grid->Count(), 0);
    EXPECT_TRUE(Frame->paDesc->isHidden());
    EXPECT_FALSE(Frame->tlObjectsComment->Visible());
    EXPECT_FALSE(Frame->aDelete->isEnabled());
}

TEST_F(ParameterFrameLive, ColumnWidthsAreKeptPerHostKindAndABadEntryIsSkipped)
{
    ShowProcedure();
    // Each grid gets a different width, so a value saved under the wrong key would show up.
    Frame->tlObjectsName->SetWidth(111);
    Frame->tlOutName->SetWidth(122);
    Frame->tlVarsName->SetWidth(133);
    Frame->SaveColumnWidths();
    TFormStorage* storage = Host->FormStorage();
    ASSERT_NE(storage, nullptr);
    // The widths are stored as one comma-separated text per grid with the name column first; the
    // test compares just that leading part.
    EXPECT_TRUE(storage->ReadString("SPParametersColWidth", {}).startsWith("111,"));
    EXPECT_TRUE(storage->ReadString("SPParametersOColWidth", {}).startsWith("122,"));
    EXPECT_TRUE(storage->ReadString("SPVarsColWidth", {}).startsWith("133,"));
    // A later tab of the kind reads them; a bad entry leaves that column as it is.
    QString widths = storage->ReadString("SPVarsColWidth", {});
    QStringList parts = widths.split(',');
    // Damages the second entry only; the name column's 133 before it must still be read.
    parts[1] = "bad";
    storage->WriteString("SPVarsColWidth", parts.join(','));
    TParameterFrame* later = nullptr;
    // The pointer passed in is null, so a second tab is made on the same host and reads the widths
    // that were just stored.
    ShowParameterFrame(later, Host.get(), Host.get(), nullptr, "P", 7, Db.get());
    EXPECT_EQ(later->tlObjectsName->Width(), 111);
    EXPECT_EQ(later->tlOutName->Width(), 122);
    EXPECT_EQ(later->tlVarsName->Width(), 133);
    EXPECT_GT(later->tlVarsComment->Width(), 0);
    // This tab is not the one kept in Frame, so the test removes it itself while the host goes on
    // living.
    delete later;
}

TEST_F(ParameterFrameLive, WithoutADatabaseTheTabIsNotMade)
{
    Host = std::make_unique<TParamHost>();
    try {
        ShowParameterFrame(Frame, Host.get(), Host.get(), nullptr, "P", 7, nullptr);
        FAIL() << "no error";
    } catch (const std::exception& e) {
        EXPECT_STREQ(e.what(), "Wrong parameters: database is not assigned");
    }
    // The error comes before the reference argument is filled, so the caller is not left with a
    // half-made tab.
    EXPECT_EQ(Frame, nullptr);
}

TEST_F(ParameterFrameLive, SelectParameterRowShowsThePageOfTheKind)
{
    ShowProcedure();
    struct Case {
        const char* name;
        int kind;
        int page;
    };
    // The cursor shares a page with the variables. The order makes each case change the page, and
    // B comes last so that the loop ends on the inputs.
    const Case cases[] = {
        {"R", nkOutputParameter, TParameterFrame::ppOutput},
        {"C1", nkCursor, TParameterFrame::ppVariables},
        {"B", nkInputParameter, TParameterFrame::ppInput},
    };
    for (const Case& c : cases) {
        SelectParameterRow(Frame, c.name, c.kind);
        EXPECT_EQ(Frame->ActivePageIndex(), c.page) << c.name;
        // The row must be focused as well as its page shown, and the next line reads that row.
        ASSERT_NE(Frame->ActiveGrid()->FocusedNode(), nullptr);
        EXPECT_EQ(Frame->ActiveGrid()->FocusedNode()->Texts(0), c.name);
    }
    // A hidden page is not shown.
    SelectParameterRow(Frame, "VID", nkField);
    // The flags of ShowProcedure leave out the fields page, so the request is ignored and the page
    // stays where the last case put it.
    EXPECT_EQ(Frame->ActivePageIndex(), TParameterFrame::ppInput);
}
