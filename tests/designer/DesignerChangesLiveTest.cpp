// The designer window changing a scratch database: boxes, fields and foreign keys dropped
// through the compile entry, the change history's undo and redo, Compile and Refresh.

#include "designer/window/VDBDF.h"

#include "designer/canvas/vDBDesignWindow.h"
#include "designer/diagram/vDBDItems.h"
#include "designer/diagram/vDBDModel.h"
#include "designer/diagram/vDBDTables.h"
#include "ibmodel/IBEntityController.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBTables.h"
#include "metamodel/servers/ModelUse.h"
#include "metamodel/servers/NodeKinds.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/BaseChildF.h"
#include "shell/BaseDBDependF.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "tests/services/helpers/ToolTestDatabase.h"
#include "tests/shell/helpers/TempRegistry.h"
#include "tests/support/ExecutingCompileHook.h"
#include "widgets/core/Actions.h"
#include "widgets/core/ChildHost.h"

#include <QMdiArea>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using namespace harlock::test;

namespace {

// A window that shows a table with unsaved edits: it answers its close question as told.
class TEditedTableWindow : public TfmBaseDBDepend {
public:
    // Allow is the answer given to every close question. Asked counts the questions, so a test can
    // tell an editor that was consulted once from one that was passed over.
    explicit TEditedTableWindow(bool allow) : Allow(allow) {}
    int32_t GetObjectKind() const override { return ogTables; }
    TBarManager* GetToolbars() const override { return nullptr; }
    bool FormCloseQuery() override
    {
        ++Asked;
        return Allow;
    }
    bool Allow;
    int Asked = 0;
};

// Each test gets its own scratch database with four tables, and a designer window on it that
// already shows a box for each. Dialogs are replaced by callbacks and compiles go through a hook
// that records them, so a test can compare three things: what ran, what the server holds and what
// the diagram shows.
class DesignerChangesLive : public TempRegistryTest {
protected:
    void SetUp() override
    {
        TempRegistryTest::SetUp();
        // A skip leaves SetUp here, but TearDown still runs. At that point the window, the scratch
        // database and the settings do not exist, so TearDown has to cope with all of them
        // missing.
        if (!FbTestEnv::get().available())
            GTEST_SKIP() << "no Firebird server";
        CreateAppSettings();
        kinds = std::make_unique<TServerKindInstaller>(&server, &factory);
        scratch = std::make_unique<TToolTestDatabase>();
        // The tests rely on this layout. DC_SOLO has no key and no references, so it can be
        // dropped alone. FK_DC_REF_A is the only foreign key, so the diagram starts with one
        // relation. DC_A and DC_B each have two plain columns, so one can go while the other shows
        // that nothing else was touched.
        const QString error = scratch->Create(
            QStringLiteral("designerchg"),
            {"create table DC_A (ID integer not null primary key, X integer, Y integer)",
             "create table DC_B (ID integer not null primary key, P integer, Q integer)",
             "create table DC_REF (ID integer not null, A_ID integer, constraint FK_DC_REF_A foreign key (A_ID) "
             "references DC_A (ID))",
             "create table DC_SOLO (ID integer, NOTE varchar(10))"});
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        // The creating attachment would hold the tables in use.
        scratch->Admin.detach();
        ASSERT_TRUE(scratch->Connect(CreateMetaObject<TIFDatabase>(nullptr), "Designer changes"));
        window = CreateForm<TfmVDBD>();
        window->SetSkipConnectCheck(true);
        window->SetDatabase(scratch->Source.get());
        // Information texts are swallowed, error texts are collected for the tests to check, and
        // the drop confirmation is always answered with yes. A test that needs another answer sets
        // its own callback.
        window->OnInformation = [](const QString&) {};
        window->OnShowError = [this](const QString& text) { shownErrors << text; };
        window->Model()->ConfirmDrop = [](const QString&) { return true; };
        InstallExecutingCompileHook(run, errors);
        // The return value is compared with the number of names, so a table that could not be
        // placed stops the test before its body runs.
        ASSERT_EQ(window->PlaceTables({"DC_A", "DC_B", "DC_REF", "DC_SOLO"}, QPoint(20, 40)), 4);
    }
    void TearDown() override
    {
        // The hook is reached through a free function and its handlers refer to members of this
        // fixture, so it is cleared before those members go.
        CompileExecutorHook() = nullptr;
        // The window works on the database held by scratch, so it goes first. After a skip the
        // pointer is null and the delete does nothing.
        delete window;
        scratch.reset();
        kinds.reset();
        // A skip happens before CreateAppSettings, so there may be nothing to free.
        if (GetAppSettings())
            FreeAppSettings();
        TempRegistryTest::TearDown();
    }
    TvDBDCustomModelPage* Page() const { return window->Model()->CurrentPage(); }
    // Looks the box up anew on each call. A drop, undo or refresh may remove or replace boxes, so
    // tests ask again instead of keeping a pointer.
    TvDBDTable* Box(const QString& name) const { return window->Model()->FindTable(Page(), name); }
    // Asks the system tables rather than the designer's own model, so a drop that only changed the
    // model is noticed. Firebird stores unquoted names in upper case, so the name must be passed
    // that way.
    bool TableOnServer(const QString& name) const
    {
        return !scratch
                    ->Query(QStringLiteral("select 1 from rdb$relations where rdb$relation_name = '%1'").arg(name))
                    .isEmpty();
    }
    // System names are padded with blanks, hence the trim. Ordering by field position gives the
    // columns in table order, so the result can be compared directly with a list such as ID, X, Y.
    QStringList ServerColumns(const QString& table) const
    {
        return scratch->Query(QStringLiteral("select trim(rdb$field_name) from rdb$relation_fields where "
                                             "rdb$relation_name = '%1' order by rdb$field_position")
                                  .arg(table));
    }
    // The old selection is cleared first, because the drop calls work on whatever is selected and
    // a leftover object would be dropped too.
    void SelectOnly(const std::vector<TvDBDFloatObject*>& objects)
    {
        Page()->ClearSelection();
        for (TvDBDFloatObject* o : objects)
            Page()->Select(o);
    }
    // Finds the row of a field inside a table's box. The result is null both when the box is
    // missing and when it has no such row, so a test that needs the row checks it before selecting
    // it.
    TvDBDFloatObject* Row(const QString& table, const QString& field) const
    {
        TvDBDTable* box = Box(table);
        for (int i = 0; box && i < box->Items().Count(); ++i)
            if (TvDBDCustomItem* row = box->GetItem(i); row && row->AttrName() == field)
                return row;
        return nullptr;
    }
    int RelationCount() const
    {
        int n = 0;
        for (int i = 0; i < Page()->AllObjects().Count(); ++i)
            if (qobject_cast<TvDBDBaseRelation*>(Page()->AllObjects()[i]))
                ++n;
        return n;
    }

    // The server and the factory are declared before kinds, which holds their addresses, so they
    // outlive it.
    TIFServer server;
    TIBClassFactory factory;
    std::unique_ptr<TServerKindInstaller> kinds;
    std::unique_ptr<TToolTestDatabase> scratch;
    TfmVDBD* window = nullptr;
    // One entry per compile, each holding the statements of that compile. The outer size is
    // therefore the number of compiles, not of statements.
    QList<QStringList> run;
    QStringList errors, shownErrors;
};

// A dropped box runs its drop through the compile entry; a refused compile keeps table and box.
TEST_F(DesignerChangesLive, ADroppedBoxIsCompiledAndACancelledCompileKeepsBoth)
{
    struct TCase {
        const char* Name;
        bool Commit;
    };
    // The cancelled case must come first: it leaves DC_SOLO in place for the committed case, which
    // really drops it.
    for (const TCase& c : {TCase{"cancelled", false}, TCase{"committed", true}}) {
        SCOPED_TRACE(c.Name);
        run.clear();
        // This hook notes the first statement and returns false, which stands for a refused
        // compile. Nothing reaches the server, yet run still shows that the drop was offered.
        if (!c.Commit)
            CompileExecutorHook() = [this](QObject*, TIFCompileSequence* sequence, QObject*, bool, int32_t, int32_t,
                                           bool) {
                run << QStringList{sequence->GetStatement(0)->GetSQLText()};
                return false;
            };
        else
            InstallExecutingCompileHook(run, errors);
        ASSERT_NE(Box("DC_SOLO"), nullptr);
        SelectOnly({Box("DC_SOLO")});
        window->Model()->DropSelectedObjects();
        ASSERT_EQ(run.size(), 1);
        EXPECT_TRUE(run[0].join(' ').contains("DROP TABLE", Qt::CaseInsensitive)) << run[0].join(' ').toStdString();
        // Server, diagram and table list must agree. With Commit false all three still have
        // DC_SOLO; with Commit true none has it.
        EXPECT_EQ(TableOnServer("DC_SOLO"), !c.Commit);
        EXPECT_EQ(Box("DC_SOLO") != nullptr, !c.Commit);
        EXPECT_EQ(scratch->Source->GetTables()->FindByName("DC_SOLO") != nullptr, !c.Commit);
    }
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    EXPECT_TRUE(shownErrors.isEmpty()) << shownErrors.join('\n').toStdString();
    EXPECT_NE(Box("DC_A"), nullptr);
}

// Without a compile entry nothing is dropped and Compile is disabled.
TEST_F(DesignerChangesLive, WithoutACompileEntryDropsAndCompileAreOff)
{
    // Takes away the hook that SetUp installed.
    CompileExecutorHook() = nullptr;
    SelectOnly({Box("DC_SOLO")});
    window->Model()->DropSelectedObjects();
    EXPECT_TRUE(TableOnServer("DC_SOLO"));
    EXPECT_NE(Box("DC_SOLO"), nullptr);
    window->UpdateChangeActions();
    EXPECT_FALSE(window->CompileAction()->isEnabled());
}

// The editor of a dropped table asks its own question; a refusal keeps table, box and editor.
TEST_F(DesignerChangesLive, AnOpenEditorAsksAndItsRefusalCancelsTheDrop)
{
    // Declared before the manager, so it is destroyed after it.
    QWidget main;
    auto* childHost = new TChildHost(&main, new QMdiArea(&main));
    auto manager = std::make_unique<TWindowsManager>(&main, childHost);
    struct TCase {
        bool Allow;
    };
    // The refusal runs first, since the accepted drop removes the table both cases need.
    for (const TCase& c : {TCase{false}, TCase{true}}) {
        SCOPED_TRACE(c.Allow);
        run.clear();
        auto* editor = new TEditedTableWindow(c.Allow);
        editor->SetDatabase(scratch->Source.get());
        editor->SetObjectName(QStringLiteral("DC_SOLO"));
        manager->AddWindow(editor);
        // QPointer turns null when the editor is destroyed, which shows whether the drop closed it
        // without touching a freed object.
        QPointer<TEditedTableWindow> held = editor;
        SelectOnly({Box("DC_SOLO")});
        window->Model()->DropSelectedObjects();
        if (!c.Allow) {
            ASSERT_TRUE(held);
            EXPECT_EQ(editor->Asked, 1);
            EXPECT_TRUE(run.isEmpty());
            EXPECT_TRUE(TableOnServer("DC_SOLO"));
            EXPECT_NE(Box("DC_SOLO"), nullptr);
            // The refused editor is still open, so the test takes it out of the manager and
            // deletes it itself before the next one is added.
            manager->RemoveWindow(editor);
            delete editor;
        } else {
            EXPECT_FALSE(held);
            EXPECT_EQ(run.size(), 1);
            EXPECT_FALSE(TableOnServer("DC_SOLO"));
            EXPECT_EQ(Box("DC_SOLO"), nullptr);
        }
    }
    manager.reset();
}

// Fields selected in two boxes: one question, one compile per table; No changes nothing.
TEST_F(DesignerChangesLive, FieldsOfTwoTablesAreDroppedWithOneQuestion)
{
    struct TCase {
        bool Yes;
        QStringList A, B;
        int Runs;
    };
    int asked = 0;
    // With No, both tables keep three columns and nothing is compiled. With Yes, X leaves DC_A and
    // P leaves DC_B, giving ID, Y and ID, Q after two compiles.
    for (const TCase& c : {TCase{false, {"ID", "X", "Y"}, {"ID", "P", "Q"}, 0},
                           TCase{true, {"ID", "Y"}, {"ID", "Q"}, 2}}) {
        SCOPED_TRACE(c.Yes);
        run.clear();
        asked = 0;
        window->OnConfirmDropFields = [&](const QString& text) {
            ++asked;
            EXPECT_EQ(text, "Are you sure you want to drop selected fields?");
            return c.Yes;
        };
        ASSERT_NE(Row("DC_A", "X"), nullptr);
        ASSERT_NE(Row("DC_B", "P"), nullptr);
        SelectOnly({Row("DC_A", "X"), Row("DC_B", "P")});
        window->Model()->DoDropTableColumns();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(run.size(), c.Runs);
        EXPECT_EQ(ServerColumns("DC_A"), c.A);
        EXPECT_EQ(ServerColumns("DC_B"), c.B);
        EXPECT_EQ(Row("DC_A", "X") != nullptr, !c.Yes);
        EXPECT_EQ(Row("DC_B", "P") != nullptr, !c.Yes);
    }
    // run was cleared at the start of each pass, so it now holds only the compiles of the Yes
    // case: two entries with one statement each.
    for (const QStringList& statements : run)
        EXPECT_EQ(statements.size(), 1) << statements.join('\n').toStdString();
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A foreign key dropped from its relation: the constraint goes, the relation with it, and the
// recorded drop makes Compile visible.
TEST_F(DesignerChangesLive, AForeignKeyDropRemovesTheRelationAndShowsCompile)
{
    ASSERT_EQ(RelationCount(), 1);
    TvDBDBaseRelation* relation = nullptr;
    for (int i = 0; i < Page()->AllObjects().Count() && !relation; ++i)
        relation = qobject_cast<TvDBDBaseRelation*>(Page()->AllObjects()[i]);
    ASSERT_NE(relation, nullptr);
    window->UpdateChangeActions();
    EXPECT_FALSE(window->CompileAction()->isVisible());
    window->Model()->DoDropRelation(relation);
    EXPECT_TRUE(scratch
                    ->Query("select 1 from rdb$relation_constraints where rdb$constraint_name = 'FK_DC_REF_A'")
                    .isEmpty());
    EXPECT_EQ(RelationCount(), 0);
    // The constraint is already gone from the server, but the drop still counts as a pending
    // change.
    EXPECT_TRUE(window->HasPendingChanges());
    // UpdateChangeActions is not called again after the drop, so the drop itself must have brought
    // the action up to date.
    EXPECT_TRUE(window->CompileAction()->isVisible());
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// Undo brings a dropped box back where it stood; Redo takes it away again.
TEST_F(DesignerChangesLive, UndoPutsTheDroppedBoxBackAndRedoRemovesIt)
{
    ASSERT_NE(Box("DC_SOLO"), nullptr);
    // An unusual position, so that a box put back at some default place would fail the comparison
    // below.
    Box("DC_SOLO")->MoveTo(QPoint(333, 222));
    const QPoint at = Box("DC_SOLO")->GetBasePoint();
    SelectOnly({Box("DC_SOLO")});
    window->Model()->DropSelectedObjects();
    ASSERT_FALSE(TableOnServer("DC_SOLO"));
    ASSERT_EQ(Box("DC_SOLO"), nullptr);
    window->UpdateChangeActions();
    EXPECT_TRUE(window->UndoAction()->isEnabled());
    window->UndoChange();
    ASSERT_NE(Box("DC_SOLO"), nullptr);
    EXPECT_EQ(Box("DC_SOLO")->GetBasePoint(), at);
    // The two rows are ID and NOTE: the box comes back with its contents, not as an empty frame.
    EXPECT_EQ(Box("DC_SOLO")->Items().Count(), 2);
    EXPECT_TRUE(window->RedoAction()->isEnabled());
    window->RedoChange();
    EXPECT_EQ(Box("DC_SOLO"), nullptr);
    window->UndoChange();
    EXPECT_NE(Box("DC_SOLO"), nullptr);
    // A discard frees the box of the table the server no longer has.
    window->RefreshDiagram();
    EXPECT_EQ(Box("DC_SOLO"), nullptr);
    EXPECT_FALSE(window->HasPendingChanges());
}

// Refresh with a pending change: Yes applies it, No discards it, Cancel keeps it; the page is
// read again in every case.
TEST_F(DesignerChangesLive, RefreshAppliesDiscardsOrKeepsPendingChanges)
{
    struct TCase {
        int Answer;
        QStringList Columns;
        bool Pending;
    };
    // The order matters. Cancel leaves the change pending, so the second pass starts with it; No
    // discards it, so the third pass drops NOTE again; Yes applies that drop and leaves only ID on
    // the server.
    for (const TCase& c : {TCase{mrCancel, {"ID", "NOTE"}, true}, TCase{mrNo, {"ID", "NOTE"}, false},
                           TCase{mrYes, {"ID"}, false}}) {
        SCOPED_TRACE(c.Answer);
        TIFTable* table = scratch->Source->GetTables()->FindByName("DC_SOLO");
        ASSERT_NE(table, nullptr);
        // After Cancel the table is still modified and NOTE is already marked as dropped, so the
        // drop is not repeated.
        if (!table->IsModified()) {
            TIFField* field = table->FindField("NOTE");
            ASSERT_NE(field, nullptr);
            // This changes only the model. The server keeps NOTE until the change is applied, as
            // the expected columns of the first two cases show.
            table->DropSubObject(field);
        }
        ASSERT_TRUE(window->HasPendingChanges());
        int asked = 0;
        window->OnAskPendingChanges = [&](const QString& text) {
            ++asked;
            EXPECT_EQ(text, "Visual Database Designer diagram has been changed. Do you wish to save it right now?");
            return c.Answer;
        };
        window->RefreshDiagram();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(ServerColumns("DC_SOLO"), c.Columns);
        EXPECT_EQ(window->HasPendingChanges(), c.Pending);
        ASSERT_NE(Box("DC_SOLO"), nullptr);
    }
    EXPECT_EQ(Row("DC_SOLO", "NOTE"), nullptr);
    EXPECT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
}

// A box whose table went meanwhile: nothing is applied and the box leaves.
TEST_F(DesignerChangesLive, ABoxOfATableAlreadyGoneIsRemovedWithoutACompile)
{
    // The table is dropped past the designer and the table list is read again, so the model no
    // longer knows DC_SOLO while its box is still on the page.
    scratch->Source->ExecuteSQL(QStringLiteral("drop table DC_SOLO"));
    scratch->Source->GetTables()->Refresh();
    ASSERT_EQ(scratch->Source->GetTables()->FindByName("DC_SOLO"), nullptr);
    ASSERT_NE(Box("DC_SOLO"), nullptr);
    SelectOnly({Box("DC_SOLO")});
    window->Model()->DropSelectedObjects();
    EXPECT_TRUE(run.isEmpty());
    EXPECT_EQ(Box("DC_SOLO"), nullptr);
    EXPECT_NE(Box("DC_A"), nullptr);
}

} // namespace
