/*
 * Drives a real SQL editor window through its actions, bars and public members and checks what
 * becomes of its tabs, panes, menus and stored queries. The fixture builds the window in Open(),
 * records what it asks in Questions and replies with whatever Answer holds at that moment.
 * Settings, the window's creator functions, the favourites store and the database list hook are
 * shared by the whole program, so tests set them before the step that reads them. Results are read
 * from the query list, the widgets and the registry. Small helpers turn bars, groups and menus
 * into string lists that can be compared whole.
 */
#include "sqleditor/BaseSQLEditorF.h"

#include "foundation/util/Classes.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaObjects.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Messages.h"
#include "platform/Registry.h"
#include "shell/BaseChildF.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/BaseEditFm.h"
#include "sqleditor/EditFm.h"
#include "sqleditor/FavoriteObserver.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "tests/servers/ServersTestSupport.h"
#include "widgets/bars/BarManager.h"
#include "widgets/core/Actions.h"
#include "widgets/core/FormStorage.h"
#include "widgets/core/Splitter.h"
#include "widgets/navbar/NavBar.h"
#include "widgets/pages/PageControl.h"
#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QComboBox>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QScopeGuard>
#include <QTest>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Owns one editor window per test and catches its questions and errors, so that no dialog has to
// be clicked.
class SQLEditorWindowTest : public harlock::test::ServersTest {
protected:
    void SetUp() override
    {
        ServersTest::SetUp();
        // The creator is static, so it has to be in place before Open() builds a window. The plain
        // widget is enough for tests that ask where the results frame sits and how high it is.
        TfmBaseSQLEditor::ResultsFrameCreator() = [](TfmBaseSQLEditor*, QWidget* parent,
                                                     TMetaDatabase*) {
            auto* w = new QWidget(parent);
            w->setObjectName(QStringLiteral("ResultsStandIn"));
            return w;
        };
    }
    void TearDown() override
    {
        // Reset because the static creator outlives the fixture and would otherwise be used by
        // windows built in later tests.
        TfmBaseSQLEditor::ResultsFrameCreator() = nullptr;
        // The window goes before the base class takes down what SetUp prepared first. A test that
        // never opened one leaves null here, which delete accepts.
        delete Editor;
        ServersTest::TearDown();
    }
    // Builds, prepares and shows the window in a fixed order: flags and handlers first, then the
    // database, then the event loop. With separate set, the window does not load the queries
    // stored for the database.
    TfmBaseSQLEditor* Open(bool separate = false, TMetaDatabase* db = nullptr)
    {
        Editor = CreateForm<TfmBaseSQLEditor>();
        // Has to precede SetDatabase, which is where stored queries would be loaded. The flag is
        // cleared again below, whatever separate was.
        Editor->SetOpenedAsNew(separate);
        Editor->SetSkipConnectCheck(true);
        // Captures the fixture, not the answer, so a test can change Answer after Open() and the
        // next question gets the new reply.
        Editor->OnAsk = [this](const QString& message, int) {
            Questions << message;
            return Answer;
        };
        // Errors land in the same list as questions; an empty Questions therefore also means that
        // this window reported no error.
        Editor->OnShowError = [this](const QString& message) { Questions << message; };
        Editor->resize(800, 600);
        if (db)
            Editor->SetDatabase(db);
        Editor->SetOpenedAsNew(false);
        Editor->show();
        // Lets the layout run, so that widths and heights read afterwards are real ones.
        QApplication::processEvents();
        return Editor;
    }
    // Reads the query list, not the tab control. Tests that must know both agree also look at
    // tcHistory.
    QStringList Tabs() const
    {
        QStringList out;
        for (int i = 0; i < Editor->Queries()->Count(); ++i)
            out << Editor->Queries()->Items(i)->Name;
        return out;
    }

    // Deleted in TearDown. A test that replaces the window deletes the old one itself, and one
    // that builds its own must assign it here.
    TfmBaseSQLEditor* Editor = nullptr;
    // Grows through the whole test, so it is cleared before a check on the first or the number of
    // questions.
    QStringList Questions;
    int Answer = mrYes;
};

} // namespace

// The stored value is in thousandths of the height, and the share actually given to the results is
// kept between 0.2 and 0.9.
TEST_F(SQLEditorWindowTest, ResultsHeightFollowsThePerMilleValue)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("results");
    Settings()->GetTools()->GetSQLEditor()->QueryResultsOnSameTab = true;
    Open(false, db.get());
    ASSERT_NE(Editor->ResultsFrame(), nullptr);
    Editor->ShowResultsPane();
    // 950 asks for 0.95 and is held at 0.9, 100 asks for 0.1 and is raised to 0.2, and 500 passes
    // through as 0.5.
    struct TCase {
        int PerMille;
        double Share;
    } cases[] = {{950, 0.9}, {100, 0.2}, {500, 0.5}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.PerMille);
        Editor->SetResultsPerMille(c.PerMille);
        Editor->ApplyResultsHeight();
        QApplication::processEvents();
        // The splitter's own height is not shared out, so it is taken off first. In a room of 400
        // pixels the 950 case gives about 360, and the tolerance of 0.01 allows 4 pixels for
        // rounding.
        const int room = Editor->tsEdit->height() - Editor->spResults->height();
        EXPECT_NEAR(double(Editor->paResults->height()) / room, c.Share, 0.01);
    }
    // Off the Edit page the grid gets its own page's tab.
    Editor->ApplyResultsOnSameTab(false);
    // The parent widget tells which place holds the frame: the page of its own or the pane under
    // the editor.
    EXPECT_EQ(Editor->ResultsFrame()->parentWidget(), Editor->tsResults);
    EXPECT_TRUE(Editor->tsResults->TabVisible());
    // isHidden() asks about the pane itself; isVisible() would also be false merely because a
    // parent is not shown.
    EXPECT_TRUE(Editor->paResults->isHidden());
    Editor->ApplyResultsOnSameTab(true);
    EXPECT_EQ(Editor->ResultsFrame()->parentWidget(), Editor->paResults);
    EXPECT_FALSE(Editor->tsResults->TabVisible());
    // The database dies with this function, before TearDown deletes the window, so the window has
    // to let go of it here.
    Editor->SetDatabase(nullptr);
}

// One stored number holds both a panel's width and whether it is collapsed: 32768 is the collapsed
// bit and the rest is the width.
TEST_F(SQLEditorWindowTest, DiagramSplittersKeepTheCollapsedBit)
{
    Open();
    // The page has to be shown and laid out first, because a stored width is judged against the
    // width of this page.
    Editor->Pages->SetActivePage(Editor->tsDiagram);
    QApplication::processEvents();
    // 32768 + 150 is 32918: collapsed, with 150 to return to. The second value, 120, lacks the
    // bit, so that splitter is open.
    Editor->RestoreDiagramSplitters(32768 + 150, 120);
    EXPECT_FALSE(Editor->spHorDiagram->IsOpened());
    EXPECT_EQ(Editor->spHorDiagram->OpenSize(), 150);
    // While the splitter is closed the value to store carries the bit again, so a round trip loses
    // neither the state nor the width.
    EXPECT_EQ(Editor->DiagramPanelWidthValue(), 32768 + 150);
    EXPECT_TRUE(Editor->spVertDiagram->IsOpened());
    Editor->spHorDiagram->OpenSplitter();
    QApplication::processEvents();
    // Opening drops the bit and leaves the plain width.
    EXPECT_EQ(Editor->DiagramPanelWidthValue(), 150);
    // A stored width beyond the page becomes a third of it.
    Editor->RestoreDiagramSplitters(100000 & ~32768, 120);
    // 100000 happens to contain the 32768 bit, so it is masked out to keep the splitter open. The
    // remaining 67232 is far wider than a page in an 800 pixel window, so the third is used.
    EXPECT_EQ(Editor->spHorDiagram->OpenSize(), Editor->tsDiagram->width() / 3);
}

// The shortcut comes and goes with the active page: switching away empties it, and switching back
// restores the same key.
TEST_F(SQLEditorWindowTest, DeleteShortcutOnlyOnTheEditPage)
{
    Open();
    const QKeySequence ctrlDel(Qt::CTRL | Qt::Key_Delete);
    EXPECT_EQ(Editor->aDeleteQuery->shortcut(), ctrlDel);
    Editor->Pages->SetActivePage(Editor->tsLogs);
    EXPECT_TRUE(Editor->aDeleteQuery->shortcut().isEmpty());
    Editor->Pages->SetActivePage(Editor->tsEdit);
    EXPECT_EQ(Editor->aDeleteQuery->shortcut(), ctrlDel);
}

// One editor frame serves all tabs, so each step checks both the list of queries and the text the
// frame shows after the switch.
TEST_F(SQLEditorWindowTest, TabsAddRemoveMoveAndRename)
{
    Open();
    EXPECT_EQ(Tabs(), QStringList({"&1"}));
    // Removing the only tab leaves a fresh "&1".
    Editor->frmEdit->SetText(QStringLiteral("select 1"));
    Editor->DeleteTab(0);
    EXPECT_EQ(Tabs(), QStringList({"&1"}));
    // The fresh tab has the same name as the removed one, so the empty text is what proves that it
    // is new.
    EXPECT_EQ(Editor->frmEdit->GetText(), QString());

    Editor->frmEdit->SetText(QStringLiteral("first"));
    for (int i = 0; i < 3; ++i)
        Editor->aNewQuery->trigger();
    EXPECT_EQ(Tabs(), QStringList({"&1", "&2", "&3", "&4"}));
    EXPECT_EQ(Editor->tcHistory->count(), 4);
    // Nothing was saved by hand: leaving the first tab wrote the frame's text into its query.
    EXPECT_EQ(Editor->Queries()->Items(0)->SQL, "first");
    // This text is so far only in the frame; the move below must not lose it.
    Editor->frmEdit->SetText(QStringLiteral("fourth"));

    // Moving tab 4 to 1 shifts the others and marks the window's order.
    Editor->MoveTab(3, 0);
    // The arguments are the old and the new index. Taking index 3 to 0 pushes the three tabs
    // before it one place to the right.
    EXPECT_EQ(Tabs(), QStringList({"&4", "&1", "&2", "&3"}));
    EXPECT_TRUE(Editor->Queries()->Reordered);
    // The moved tab stays the active one, so the active index changes from 3 to 0 with it.
    EXPECT_EQ(Editor->ActiveTab(), 0);
    EXPECT_EQ(Editor->frmEdit->GetText(), "fourth");
    Editor->SelectTab(1);
    // Index 1 now belongs to the former first tab, which shows that texts travel with their
    // queries and not with positions.
    EXPECT_EQ(Editor->frmEdit->GetText(), "first");
    // Undo stays within the tab.
    Editor->frmEdit->smmEdit()->undo();
    // Loading a tab's text must not be an undoable step, or undo would bring "fourth" into this
    // tab.
    EXPECT_EQ(Editor->frmEdit->GetText(), "first");

    // Renaming onto another tab's name asks; No keeps the old name.
    Answer = mrNo;
    // The other tab is called "&2", so the comparison passes over the ampersand in default names.
    Editor->RenameQuery(QStringLiteral("2"));
    EXPECT_EQ(Questions.size(), 1);
    // value(0) gives an empty string when nothing was asked, so a missing question fails the check
    // and does not end the program.
    EXPECT_EQ(Questions.value(0),
              "A query with name '2' already exists. Use this name nevertheless?");
    EXPECT_EQ(Editor->tcHistory->tabText(1), "&1");
    Answer = mrYes;
    Editor->RenameQuery(QStringLiteral("2"));
    EXPECT_EQ(Editor->tcHistory->tabText(1), "2");
    // After Yes two tabs carry the number 2: this one as "2" and its neighbour as "&2". Names need
    // not be unique.
    EXPECT_EQ(Editor->Queries()->Items(1)->Name, "2");

    // The same name and image add nothing.
    Editor->AddQueryTab(QStringLiteral("x"), QStringLiteral("Named"), -1);
    Editor->AddQueryTab(QStringLiteral("y"), QStringLiteral("Named"), -1);
    // Four tabs plus one: the second call found "Named" already there. The text stays "x", so the
    // "y" passed with that call is dropped.
    EXPECT_EQ(Editor->tcHistory->count(), 5);
    EXPECT_EQ(Editor->frmEdit->GetText(), "x");

    // Ctrl+Alt+PageUp goes to the first tab.
    Editor->SwitchTab(2);
    EXPECT_EQ(Editor->ActiveTab(), 0);
    // The argument is a code for a direction, not a tab index: 2 went to tab 0, and 1 given on tab
    // 0 stays there.
    Editor->SwitchTab(1);
    EXPECT_EQ(Editor->ActiveTab(), 0);
}

// A separate window starts empty, never touches what is stored for its database, and so has to ask
// before its text is lost.
TEST_F(SQLEditorWindowTest, SeparateWindowLeavesTheStoreAloneAndAsksOnClosing)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("separate");
    {
        // The list lives in a block of its own, so the text can reach the windows below only
        // through the store.
        TEditorQueries stored(nullptr);
        stored.Add(QStringLiteral("stored text"));
        QString error;
        stored.Save(db.get(), true, error, true);
    }
    const QString key = QueryStoreKeys(db.get(), false).Current;
    Open(true, db.get());
    // One empty query although the store holds one with text: the stored one was not loaded.
    EXPECT_EQ(Editor->Queries()->Count(), 1);
    EXPECT_EQ(Editor->frmEdit->GetText(), QString());

    Editor->frmEdit->SetText(QStringLiteral("changed"));
    // The question on closing depends on this flag, so the test sets it explicitly after putting
    // in the text.
    Editor->frmEdit->SetModified(true);
    Answer = mrCancel;
    // Cancel refuses the close, while No below allows it without saving. FormCloseQuery only
    // decides, so the window is still there for the second call.
    EXPECT_FALSE(Editor->FormCloseQuery());
    EXPECT_EQ(Questions.value(0), "Save changes?");
    Answer = mrNo;
    EXPECT_TRUE(Editor->FormCloseQuery());
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(key));
    // Still the single value written at the start: neither the new text nor the empty tab was
    // added to the store.
    EXPECT_EQ(reg.GetValueNames().size(), 1);
    // The value's name is looked up rather than assumed, as only its content matters here.
    EXPECT_EQ(reg.ReadMultiSz(reg.GetValueNames().value(0)), QStringList({"stored text"}));

    // An ordinary window loads them.
    delete Editor;
    // Open() assigns the pointer anew; until then it must not keep the address of the deleted
    // window, which TearDown would delete again.
    Editor = nullptr;
    Open(false, db.get());
    EXPECT_EQ(Editor->frmEdit->GetText(), "stored text");
    Editor->SetDatabase(nullptr);
}

// Covers the two messages the window handles itself: one starts a run, the other puts a line into
// the log.
TEST_F(SQLEditorWindowTest, RunMessagesReachTheRunner)
{
    Open();
    EXPECT_FALSE(Editor->aRunQuery->isEnabled());
    QList<bool> runs;
    Editor->OnRunQuery = [&](TfmBaseSQLEditor*, bool selectedOnly) { runs << selectedOnly; };
    // Code 1 runs the selected text only and code 2 does not, so posting 1 and 2 must give true
    // and false. Posted events belong to Qt's queue, which deletes them, hence the new.
    for (intptr_t code : {1, 2})
        QCoreApplication::postEvent(Editor, new TMessageEvent(WM_SQLEDITORRUN, code));
    // Delivers the waiting events now and in the order they were posted, without running the whole
    // event loop.
    QCoreApplication::sendPostedEvents(Editor);
    EXPECT_EQ(runs, QList<bool>({true, false}));

    // sendEvent does not take ownership and returns after delivery, so this event can live on the
    // stack.
    TMessageEvent notice(WM_DATABASESWITCHED, 1, 0, QStringLiteral("logged line"));
    QCoreApplication::sendEvent(Editor, &notice);
    EXPECT_TRUE(Editor->frmLog->GetText().contains("logged line"));
}

// Restoring must look before it clears: with an empty store the user gets a message and keeps the
// present tabs.
TEST_F(SQLEditorWindowTest, RestoringWithNothingStoredKeepsTheTabs)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("empty");
    // Restoring is offered while queries are not kept automatically.
    Settings()->GetTools()->GetSQLEditor()->SQLEditorKeepContents = false;
    Open(false, db.get());
    QStringList informed;
    // Takes the place of the information box and keeps the text, so the number of messages can be
    // checked too.
    Editor->OnInform = [&](const QString& text, const QString&) { informed << text; };
    Editor->frmEdit->SetText(QStringLiteral("kept"));
    // Opening a second tab moves "kept" out of the editor frame into the first query, where it is
    // read at the end.
    Editor->aNewQuery->trigger();
    Editor->LoadQueries(true);
    // Comparing the whole list proves that exactly one message came, and that it names the
    // database by its alias.
    EXPECT_EQ(informed, QStringList({"There are no queries saved on the previous session for "
                                     "'empty' database."}));
    EXPECT_EQ(Tabs(), QStringList({"&1", "&2"}));
    EXPECT_EQ(Editor->tcHistory->count(), 2);
    EXPECT_EQ(Editor->Queries()->Items(0)->SQL, "kept");
    Editor->SetDatabase(nullptr);
}

// Runs the close query again and again on one window, since the call answers whether it may close
// but does not close it.
TEST_F(SQLEditorWindowTest, ClosingOffersTheStoreForAllDatabasesOnce)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("seed");
    Open(false, db.get());
    Editor->frmEdit->SetText(QStringLiteral("select 'seed'"));
    // Switched on after the window has opened, so its query belongs to one database while the
    // shared store does not exist yet.
    Settings()->GetTools()->GetSQLEditor()->SameQueriesForAllDb = true;
    // The second argument chooses the key shared by all databases; false gives the key of this
    // database.
    const QString shared = QueryStoreKeys(db.get(), true).Current;

    // Cancel has to come first: it must leave no shared key behind, whereas Yes writes one and
    // would spoil the check for the next case.
    struct TCase {
        int Answer;
        bool Closes;
        bool SharedWritten;
    } cases[] = {{mrCancel, false, false}, {mrYes, true, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Answer);
        Questions.clear();
        Answer = c.Answer;
        EXPECT_EQ(Editor->FormCloseQuery(), c.Closes);
        EXPECT_EQ(Questions.value(0), "Copy current queries to query repository for all databases?");
        TRegistry reg;
        EXPECT_EQ(reg.KeyExists(shared), c.SharedWritten);
    }
    TRegistry reg;
    ASSERT_TRUE(reg.OpenKeyReadOnly(shared));
    // The copy holds the text typed into the frame, so the active tab was written back to its
    // query before copying.
    EXPECT_EQ(reg.ReadMultiSz(reg.GetValueNames().value(0)), QStringList({"select 'seed'"}));

    // No leaves a mark, so the question does not come again.
    reg.DeleteKey(shared);
    // With the shared key deleted the question is due again; it is answered No once, and the next
    // close is silent although there is still no copy.
    Answer = mrNo;
    Questions.clear();
    Editor->FormCloseQuery();
    EXPECT_EQ(Questions.size(), 1);
    Questions.clear();
    EXPECT_TRUE(Editor->FormCloseQuery());
    EXPECT_TRUE(Questions.isEmpty());
    Editor->SetDatabase(nullptr);
}

// ---------------------------------------------------------------- bars, groups and menus

namespace {

// Puts "|" before a link that begins a group, so one list checks names, order and separators
// together: bbLoadFile at the start of a group becomes "|bbLoadFile".
QStringList LinkNames(TBarItemLinks& links)
{
    QStringList out;
    for (int i = 0; i < links.Count(); ++i)
        out << (links[i].BeginGroup ? QStringLiteral("|") : QString()) + links[i].Item->objectName();
    return out;
}

// Takes the groups without looking at their visibility, so a group that is hidden at the moment is
// listed as well.
QStringList GroupCaptions(TNavBar* bar)
{
    QStringList out;
    for (int i = 0; i < bar->GroupCount(); ++i)
        out << bar->Group(i)->Caption();
    return out;
}

// Goes through ShownLinks(), so the result changes with the state of the actions, unlike a walk
// over Links().
QStringList ShownItems(TNavBarGroup* group)
{
    QStringList out;
    for (TNavBarItem* item : group->ShownLinks())
        out << item->Caption();
    return out;
}

// Favourites kept in memory: name, kind and folder to text.
class TStandInFavorites : public IEditorFavorites {
public:
    // Name, path and kind together identify a favourite; the text is its content. The order of the
    // members matters, because entries are made from brace lists of name, path, text and kind.
    struct TFavorite {
        QString Name, Path, Text;
        int32_t Kind = kLocalFavoriteImage;
    };
    // Test nodes refer to entries by their index here, so removing an entry shifts the meaning of
    // later indexes.
    QList<TFavorite> Items;
    // Logs edits and additions only; looking up and renaming leave no trace here.
    QStringList Calls;

    // Gives the first entry that matches in all three parts, or -1. The same name in another
    // folder or of another kind is a different favourite.
    int IndexOf(const QString& name, const QString& path, int32_t kind) const
    {
        for (int i = 0; i < Items.size(); ++i)
            if (Items[i].Name == name && Items[i].Path == path && Items[i].Kind == kind)
                return i;
        return -1;
    }
    // The text pointer may be null when the caller only wants to know whether the favourite
    // exists.
    bool FindFavorite(TMetaDatabase*, const QString& name, const QString& path, int32_t kind,
                      QString* text) override
    {
        const int i = IndexOf(name, path, kind);
        if (i >= 0 && text)
            *text = Items[i].Text;
        return i >= 0;
    }
    // Changes an existing entry and never creates one. The call is logged even when nothing
    // matches, and false then tells the caller that the favourite is gone.
    bool EditFavorite(TMetaDatabase*, const QString& name, const QString& path, int32_t kind,
                      const QString& text) override
    {
        Calls << "edit " + name;
        const int i = IndexOf(name, path, kind);
        if (i >= 0)
            Items[i].Text = text;
        return i >= 0;
    }
    // Appends without looking for an equal entry and always succeeds.
    bool AddFavorite(TMetaDatabase*, const QString& name, const QString& path, int32_t kind,
                     const QString& text) override
    {
        Calls << "add " + name;
        Items.push_back({name, path, text, kind});
        return true;
    }
    // The node carries the index of its entry in the property "favorite". The index has to lie
    // within Items, and all four outputs have to be given.
    bool DescribeFavorite(QObject* node, QString* name, int32_t* kind, QString* path,
                          QString* text) override
    {
        const int i = node->property("favorite").toInt();
        *name = Items[i].Name;
        *kind = Items[i].Kind;
        *path = Items[i].Path;
        *text = Items[i].Text;
        return true;
    }
    // newName goes both ways: the wanted name comes in and the one really given goes out, so the
    // caller can put the same name on its tab.
    bool RenameFavorite(TMetaDatabase*, const QString& oldName, const QString& path, int32_t kind,
                        QString* newName) override
    {
        const int i = IndexOf(oldName, path, kind);
        if (i < 0)
            return false;
        QString unique = *newName;
        // Each try starts from the wanted name, so suffixes do not pile up: if "Sums" and "Sums_1"
        // are taken in this folder and kind, the result is "Sums_2".
        for (int n = 1; IndexOf(unique, path, kind) >= 0; ++n)
            unique = *newName + QStringLiteral("_%1").arg(n);
        Items[i].Name = *newName = unique;
        return true;
    }
};

// A window whose database does not offer the third plan column.
class TNarrowPlanEditor : public TfmBaseSQLEditor {
public:
    // Indexes start at 0, so 2 is the third column, the one called "Object name" in the plan test.
    bool IsPlanColumnAllowed(int index) const override { return index != 2; }
};

} // namespace

// Compares the full content and order of bars and menus, so adding, moving or regrouping a command
// means changing the lists here.
TEST_F(SQLEditorWindowTest, ToolbarMenusAndNavigationGroupsAsDesigned)
{
    Open();
    ASSERT_NE(Editor->GetToolbars(), nullptr);
    EXPECT_EQ(Editor->GetToolbars()->Categories(),
              QStringList({"Default", "Run Menu", "Plan Menu", "Query Menu"}));
    // The Tools bar: each group after the first begins a new group.
    EXPECT_EQ(LinkNames(Editor->barTools->ItemLinks()),
              QStringList({"bbDBList", "|bbLoadFile", "bbSaveFileMenu", "bbSaveAllToFile",
                           "|bsiQuery", "|bbAddToFavorites", "bbSaveChangesToFavorite",
                           "|bbRunQueryMenu", "bbExplainQuery", "|bbResultsOnSameTab",
                           "bbDisableAllCodeFeatures", "|bbCommit", "bbRollback", "|bbFindText", "|bbExportData", "bbExportAsInsert", "bbImportData",
                           "|bbVisualBuilder", "|bbShowOptions", "bbSQLHelp", "bbDefaultSize"}));
    EXPECT_FALSE(Editor->barTools->property("AllowClose").toBool());
    EXPECT_EQ(LinkNames(Editor->bsiQuery->ItemLinks()),
              QStringList({"bbNewQuery", "bbDeleteQuery", "bbClearHistory", "bbRenameQuery",
                           "|bbSaveHistory", "bbRestoreHistory"}));
    EXPECT_EQ(LinkNames(Editor->pmRun->ItemLinks()),
              QStringList({"bbRunSelected", "bbRunUnderCursor", "|bbSwitch", "bbExplainOnExec"}));
    EXPECT_EQ(LinkNames(Editor->pmSaveFile->ItemLinks()),
              QStringList({"bbSaveFile", "bbSaveAllToFile", "bbSaveAs"}));
    EXPECT_EQ(LinkNames(Editor->pmHistory->ItemLinks()),
              QStringList({"bbNewQuery", "bbDeleteQuery", "bbClearHistory", "bbRenameQuery"}));
    EXPECT_EQ(LinkNames(Editor->pmPlan->ItemLinks()),
              QStringList({"bbExportPlan", "|bsiVisiblePlanBands", "bsiVisiblePlanColumns"}));
    // The drop-down part shows its menu; the button runs the action.
    int runs = 0;
    Editor->OnRunQuery = [&](TfmBaseSQLEditor*, bool) { ++runs; };
    // The action is disabled in a window without a database, and Qt ignores trigger() on a
    // disabled action.
    Editor->aRunQuery->setEnabled(true);
    Editor->GetToolbars()->ItemByName("bbRunQueryMenu")->ItemAction()->trigger();
    // Exactly one run: the bar item passes the click on to the run action once.
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(Editor->bbSwitch->Down());
    EXPECT_TRUE(Editor->SwitchToResultsDown());
    Editor->bbSwitch->ItemAction()->trigger();
    EXPECT_FALSE(Editor->SwitchToResultsDown());

    // Every group has a caption of its own: the database list is not a second "General".
    EXPECT_EQ(GroupCaptions(Editor->NavBar()),
              QStringList({"General", "Database", "Queries", "Edit", "Data Management", "Logs"}));
    // The combo found inside the group must be the very object that DatabaseCombo() hands out, not
    // a second list.
    EXPECT_EQ(Editor->DatabaseListGroup()->Control()->findChild<QComboBox*>(),
              Editor->DatabaseCombo());
    QStringList general;
    // Links() gives the items whether or not they are shown, so the result does not depend on a
    // database being attached.
    for (TNavBarItem* item : Editor->DatabaseGroup()->Links())
        general << item->Caption();
    EXPECT_EQ(general, QStringList({"Execute", "Explain query", "Execute selected only",
                                    "Execute under cursor", "Run query builder",
                                    "Results on Edit tab", "Disable all code features",
                                    "Restore default size", "Options", "Show sql help",
                                    "Compile", "Print"}));
}

TEST_F(SQLEditorWindowTest, EditorAndLogMenusCarryTheWindowsCommands)
{
    // Needed before Open(), because the frames are created with the window. It makes both the
    // editor and the log full TEditFrame objects, whose context menus are tested here.
    TfmBaseSQLEditor::EditFrameCreator() = [](QWidget* parent) -> TBaseEditFrame* {
        return new TEditFrame(parent);
    };
    Open();
    // The window has its frames by now, so the static creator is reset at once and does not reach
    // other tests.
    TfmBaseSQLEditor::EditFrameCreator() = nullptr;
    auto* edit = qobject_cast<TEditFrame*>(Editor->frmEdit);
    ASSERT_NE(edit, nullptr);
    QMenu menu;
    // The menu starts with three actions of the frame itself, so the check can show which of them
    // the window keeps.
    menu.addAction(edit->FindFrameAction("sqlCopy"));
    menu.addAction(edit->FindFrameAction("sqlLoadFromFile"));
    menu.addAction(edit->FindFrameAction("sqlSaveAsFavorite"));
    // Shown twice, the items are there once.
    for (int i = 0; i < 2; ++i)
        edit->OnContextMenuShown(&menu);
    QStringList names;
    for (QAction* a : menu.actions())
        names << (a->isSeparator() ? QStringLiteral("-") : a->objectName());
    // The window's commands stand on top with a separator. The frame's own load and
    // save-as-favourite entries are taken out, and only copy remains of the three.
    EXPECT_EQ(names, QStringList({"aRunQuery", "aResetExecPoint", "-", "sqlCopy"}));
    QMenu logMenu;
    logMenu.addAction(edit->FindFrameAction("sqlCopy"));
    qobject_cast<TEditFrame*>(Editor->frmLog)->OnContextMenuShown(&logMenu);
    // The log frame is of the same class but gets its own command, so the window tells the two
    // frames apart.
    EXPECT_EQ(logMenu.actions().value(0)->objectName(), "aClearLogs");
    EXPECT_TRUE(logMenu.actions().value(1)->isSeparator());
}

TEST_F(SQLEditorWindowTest, NavigationGroupsFollowThePageAndTheirActions)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("groups");
    Open(false, db.get());
    struct TCase {
        TTabSheet* Page;
        bool Edit, Logs;
    } cases[] = {{Editor->tsEdit, true, false}, {Editor->tsLogs, false, true}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Page->objectName().toStdString());
        Editor->Pages->SetActivePage(c.Page);
        // Group visibility is worked out during the action update, not when the page changes, so
        // the test runs the update itself.
        Editor->ObjectActions()->UpdateActions();
        EXPECT_EQ(Editor->ngEdit->Visible(), c.Edit);
        EXPECT_EQ(Editor->ngLog->Visible(), c.Logs);
        // Checked for both pages: searching works in the editor and in the log alike.
        EXPECT_TRUE(Editor->aFindText->isEnabled());
    }
    Editor->Pages->SetActivePage(Editor->tsEdit);
    Editor->ObjectActions()->UpdateActions();
    // Nothing to export or commit: no data management group.
    EXPECT_FALSE(Editor->ngDataManagment->Visible());
    EXPECT_EQ(ShownItems(Editor->ngEdit),
              QStringList({"Find text", "Load from file", "Save to file", "Save to file as",
                           "Save all"}));
    // Save changes to a favourite shows only for a favourite-linked tab.
    EXPECT_FALSE(ShownItems(Editor->ngQueries).contains("Save changes to favorite query"));
    Editor->OpenFavoriteQuery("fav", kLocalFavoriteImage, "Folder", "select 1 from rdb$database");
    Editor->ObjectActions()->UpdateActions();
    // Opening a favourite links the new tab to it, and this link is what enables the command and
    // brings its item into the group.
    EXPECT_TRUE(Editor->aSaveChangesToFavorite->isEnabled());
    EXPECT_TRUE(ShownItems(Editor->ngQueries).contains("Save changes to favorite query"));
    // Queries kept automatically: no explicit save and restore.
    Settings()->GetTools()->GetSQLEditor()->SQLEditorKeepContents = true;
    // A changed setting is picked up by the next update; save is checked for hiding and restore
    // for coming back.
    Editor->ObjectActions()->UpdateActions();
    EXPECT_FALSE(Editor->aSaveHistory->isVisible());
    Settings()->GetTools()->GetSQLEditor()->SQLEditorKeepContents = false;
    Editor->ObjectActions()->UpdateActions();
    EXPECT_TRUE(Editor->aRestoreHistory->isVisible());
    Editor->SetDatabase(nullptr);
}

TEST_F(SQLEditorWindowTest, ResultsPlacementAndCodeFeaturesToggle)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("toggles");
    TBaseSQLEditorOptions* options = Settings()->GetTools()->GetSQLEditor();
    options->QueryResultsOnSameTab = false;
    Open(false, db.get());
    ASSERT_NE(Editor->ResultsFrame(), nullptr);
    EXPECT_FALSE(Editor->bbResultsOnSameTab->Down());
    // The caption names what a click will do, not the present state: with the grid on its own page
    // it offers the Edit tab.
    EXPECT_EQ(Editor->nbiResultsOnEditTab->Caption(), "Results on Edit tab");
    // The button (Ctrl+D in this window) and the navigation item flip the setting and move
    // the grid.
    EXPECT_EQ(Editor->bbResultsOnSameTab->ItemAction()->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_D));
    // If two active actions shared Ctrl+D, Qt would find the key ambiguous and run neither of
    // them, so this one must not carry it.
    EXPECT_TRUE(Editor->ObjectActions()->Find("aDefaultSize")->shortcut().isEmpty());
    // Each case starts from the state the previous one left: off, then on, off, on and off again.
    // That way the item and the button are both tried in both directions.
    struct TCase {
        const char* Through;
        bool OnEdit;
        const char* Caption;
    } cases[] = {{"item", true, "Results on separate tab"},
                 {"button", false, "Results on Edit tab"},
                 {"button", true, "Results on separate tab"},
                 {"item", false, "Results on Edit tab"}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Through);
        const QString through = QString::fromLatin1(c.Through);
        if (through == "item")
            Editor->nbiResultsOnEditTab->Click();
        else
            Editor->bbResultsOnSameTab->ItemAction()->trigger();
        // Setting, place of the grid, button and caption have to agree after each click, whichever
        // control was used.
        EXPECT_EQ(options->QueryResultsOnSameTab, c.OnEdit);
        EXPECT_EQ(Editor->ResultsFrame()->parentWidget() == Editor->paResults, c.OnEdit);
        EXPECT_EQ(Editor->bbResultsOnSameTab->Down(), c.OnEdit);
        EXPECT_EQ(Editor->nbiResultsOnEditTab->Caption(), c.Caption);
    }

    // The flag belongs to the general editor settings, not to this window, so it can also change
    // without the window being told.
    TEditorDisplay* display = Settings()->GetEditor()->GetDisplay();
    display->DisableLexer = false;
    Editor->nbiDisableAllCodeFeatures->Click();
    EXPECT_TRUE(display->DisableLexer);
    EXPECT_TRUE(Editor->bbDisableAllCodeFeatures->Down());
    EXPECT_EQ(Editor->nbiDisableAllCodeFeatures->Caption(), "Enable all code features");
    // The button's hint changes with the state just as the item's caption does, but with capitals
    // on its words.
    EXPECT_EQ(Editor->bbDisableAllCodeFeatures->Hint(), "Enable All Code Features");
    Editor->bbDisableAllCodeFeatures->ItemAction()->trigger();
    EXPECT_FALSE(display->DisableLexer);
    EXPECT_EQ(Editor->nbiDisableAllCodeFeatures->Caption(), "Disable all code features");
    // A change made elsewhere reaches the items on the next action update.
    display->DisableLexer = true;
    Editor->ObjectActions()->UpdateActions();
    EXPECT_TRUE(Editor->bbDisableAllCodeFeatures->Down());
    display->DisableLexer = false;

    // The explain button mirrors the setting both ways.
    Editor->bbExplainOnExec->ItemAction()->trigger();
    // A click writes the setting; the reverse way, from the setting to the button, needs an action
    // update.
    EXPECT_TRUE(options->ExplainQuery);
    options->ExplainQuery = false;
    Editor->ObjectActions()->UpdateActions();
    EXPECT_FALSE(Editor->bbExplainOnExec->Down());
    Editor->SetDatabase(nullptr);
}

TEST_F(SQLEditorWindowTest, PlanMenusShowColumnsAndBandsTheDatabaseOffers)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("plan");
    // Open() would create the plain window class, so this one is built by hand. Storing it in
    // Editor still leaves its deletion to TearDown.
    auto* editor = CreateForm<TNarrowPlanEditor>();
    Editor = editor;
    Editor->SetSkipConnectCheck(true);
    auto* list = new TcxTreeList(Editor->paDiagram);
    for (const char* c : {"Operation", "Object type", "Object name", "Alias", "Fields"})
        list->CreateColumn(QString::fromLatin1(c));
    list->CreateBand(QStringLiteral("Step"), 0, 2);
    list->CreateBand(QStringLiteral("Object"), 2, 3);
    list->SetBandsVisible(true);
    Editor->SetPlanTreeList(list);
    Editor->SetDatabase(db.get());

    // The column the database lacks is hidden and its button is not offered.
    EXPECT_FALSE(list->Columns(2)->Visible());
    // The buttons are not kept current by themselves; this call brings them in line with the
    // columns before they are read.
    Editor->UpdatePlanColumnButtons();
    QStringList offered;
    TBarItemLinks& columns = Editor->bsiVisiblePlanColumns->ItemLinks();
    // A button that is not offered still has its link, so links have to be filtered by visibility.
    for (int i = 0; i < columns.Count(); ++i)
        if (columns[i].Item->IsVisible())
            offered << columns[i].Item->Caption();
    EXPECT_EQ(offered, QStringList({"Operation", "Object type", "Alias", "Fields"}));
    EXPECT_EQ(Editor->bsiVisiblePlanBands->Visible(), int(ivAlways));

    // A column button hides its column; a band button its band's columns.
    auto* alias = qobject_cast<TBarButton*>(columns[3].Item.data());
    // Index 3 is Alias, although it is the third button offered: the hidden button for column 2
    // keeps its place, so links and columns share their indexes.
    alias->ItemAction()->trigger();
    EXPECT_FALSE(list->Columns(3)->Visible());
    auto* step = qobject_cast<TBarButton*>(Editor->bsiVisiblePlanBands->ItemLinks()[0].Item.data());
    // The band button was made before the column was hidden, so its state is refreshed first; the
    // toggle below relies on it being down.
    Editor->UpdatePlanBandButtons();
    ASSERT_TRUE(step->Down());
    step->ItemAction()->trigger();
    EXPECT_FALSE(list->Columns(0)->Visible());
    EXPECT_FALSE(list->Columns(1)->Visible());
    step->ItemAction()->trigger();
    EXPECT_TRUE(list->Columns(0)->Visible());

    // Stored on closing: the column hidden for the database comes back, the user's stay hidden.
    Editor->StorePlanColumns();
    // The new list has different captions, so a stored state that still fits must be kept by
    // position.
    auto* again = new TcxTreeList(Editor->paDiagram);
    for (int i = 0; i < 5; ++i)
        again->CreateColumn(QStringLiteral("c%1").arg(i));
    Editor->SetPlanTreeList(again);
    QList<bool> visible;
    for (int i = 0; i < 5; ++i)
        visible << again->Columns(i)->Visible();
    // Column 3 is hidden because the user hid Alias. Column 2 is visible although the database is
    // still attached, so its earlier hiding was not stored as the user's choice.
    EXPECT_EQ(visible, QList<bool>({true, true, true, false, true}));
    // Without bands the band menu is not offered.
    EXPECT_EQ(Editor->bsiVisiblePlanBands->Visible(), int(ivNever));
    Editor->SetDatabase(nullptr);
}

TEST_F(SQLEditorWindowTest, FavouriteCommandsLinkTabsToFavourites)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("favourites");
    TStandInFavorites favorites;
    // The window reaches the favourites through this global pointer, so it is reset at the end,
    // before the local object goes.
    SetEditorFavorites(&favorites);
    favorites.Items.push_back({"Totals", "Reports", "select sum(x) from t", kLocalFavoriteImage});
    Open(false, db.get());
    // Takes the part of a favourites tree node; property value 0 points to "Totals" in Items.
    QObject node;
    node.setProperty("favorite", 0);

    // The editor's whole text became the favourite: the active tab is linked to it.
    Editor->frmEdit->SetText(QStringLiteral("select sum(x) from t"));
    Editor->FavoriteAdded(&node, false);
    EXPECT_EQ(Tabs(), QStringList({"Totals"}));
    // The favourite's kind also serves as the image index of its tab.
    EXPECT_EQ(Editor->tcHistory->TabImage(0), kLocalFavoriteImage);
    EXPECT_EQ(Editor->Queries()->Items(0)->FavPath, "Reports");
    EXPECT_TRUE(Questions.isEmpty());
    // A further favourite from a linked tab is offered as a tab of its own.
    favorites.Items.push_back({"Counts", "", "select count(*) from t", kDatabaseFavoriteImage});
    node.setProperty("favorite", 1);
    Answer = mrYes;
    Editor->FavoriteAdded(&node, false);
    EXPECT_EQ(Questions.value(0), "Open added Favorite Query as new query in SQL Editor?");
    EXPECT_EQ(Tabs(), QStringList({"Totals", "Counts"}));
    // Yes opens the favourite as a new active tab, so the frame shows its text, while the first
    // tab keeps its own link.
    EXPECT_EQ(Editor->frmEdit->GetText(), "select count(*) from t");

    // Saving writes the editor's text into the favourite; a vanished one is recreated on Yes.
    Editor->frmEdit->SetText(QStringLiteral("select count(*) from t where x > 0"));
    Editor->SaveChangesToFavorite();
    EXPECT_EQ(favorites.Items[1].Text, "select count(*) from t where x > 0");
    // The text now equals the stored favourite, so it no longer counts as modified.
    EXPECT_FALSE(Editor->frmEdit->Modified());
    // Removes "Counts" behind the window's back. The tab stays linked to a favourite that can no
    // longer be found.
    favorites.Items.removeAt(1);
    Questions.clear();
    Editor->SaveChangesToFavorite();
    EXPECT_EQ(Questions.value(0), "Favorite Query 'Counts' has been deleted or moved.\r\nRecreate?");
    // Answer is still Yes, so the missing favourite is added under the tab's name.
    EXPECT_EQ(favorites.Calls.last(), "add Counts");

    // Renaming a linked tab onto a sibling's name gives both tab and favourite "_1".
    Editor->SelectTab(0);
    // Same folder and kind as "Totals", otherwise the two names would not clash. No tab is called
    // "Sums"; the clash is with the favourite alone.
    favorites.Items.push_back({"Sums", "Reports", "select 2", kLocalFavoriteImage});
    Editor->RenameQuery(QStringLiteral("Sums"));
    EXPECT_EQ(Tabs(), QStringList({"Sums_1", "Counts"}));
    EXPECT_EQ(Editor->tcHistory->tabText(0), "Sums_1");
    EXPECT_EQ(favorites.Items[0].Name, "Sums_1");
    // The link has to take the final name as well, or a later save would look for a favourite that
    // does not exist.
    EXPECT_EQ(Editor->Queries()->Items(0)->RegName, "Sums_1");
    SetEditorFavorites(nullptr);
    Editor->SetDatabase(nullptr);
}

TEST_F(SQLEditorWindowTest, TheExplorersFavouriteOpenerOpensATabInTheDatabasesEditor)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("opened");
    Open(false, db.get());
    // The mark ShowDBDependWindow gives the windows it opens.
    Editor->setProperty("DBDependKind", kSQLEditorWindowKind);
    // Registers the opener under the name that CallCreator uses below, which is how the explorer
    // can open a tab without knowing the window class.
    InstallFavoriteQueryOpener();
    TObjectRequest request;
    request.Name = QStringLiteral("Open orders");
    request.Text = QStringLiteral("select * from orders where open = 1");
    // The request carries a database and no window; the opener finds the editor that belongs to
    // it.
    request.Database = db.get();
    request.Kind = kLocalFavoriteImage;
    // Twice: the second call selects the tab the first one made.
    ASSERT_TRUE(CallCreator(creators::kOpenFavoriteQuery, request));
    ASSERT_TRUE(CallCreator(creators::kOpenFavoriteQuery, request));
    // Two calls, one new tab. The empty "&1" is left alone and not reused for the favourite.
    EXPECT_EQ(Tabs(), QStringList({"&1", "Open orders"}));
    EXPECT_EQ(Editor->ActiveTab(), 1);
    EXPECT_EQ(Editor->tcHistory->TabImage(1), kLocalFavoriteImage);
    EXPECT_EQ(Editor->frmEdit->GetText(), "select * from orders where open = 1");
    Editor->SetDatabase(nullptr);
}

// Follows one favourite through move, rename and delete in two open editors and in the stored
// queries at once.
TEST_F(SQLEditorWindowTest, FavouriteChangesReachEveryEditorAndTheStore)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetAlias("observed");
    TStandInFavorites favorites;
    SetEditorFavorites(&favorites);
    TBaseSQLEditorOptions* options = Settings()->GetTools()->GetSQLEditor();
    options->SQLEditorKeepContents = true;
    options->AlwaysSaveFavorite = false;
    favorites.Items.push_back({"Daily", "", "select current_date from rdb$database",
                               kLocalFavoriteImage});
    Open(false, db.get());
    TfmBaseSQLEditor* first = Editor;
    first->OpenFavoriteQuery("Daily", kLocalFavoriteImage, "", favorites.Items[0].Text);
    // Owned by the test and declared after the database, so it is destroyed before it. Being
    // opened as new, it does not load the stored tabs.
    std::unique_ptr<TfmBaseSQLEditor> second(CreateForm<TfmBaseSQLEditor>());
    second->SetSkipConnectCheck(true);
    second->SetOpenedAsNew(true);
    second->SetDatabase(db.get());
    second->OpenFavoriteQuery("Daily", kLocalFavoriteImage, "", favorites.Items[0].Text);
    second->show();
    auto names = [](TEditorQueries* queries) {
        QStringList out;
        for (int i = 0; i < queries->Count(); ++i)
            out << queries->Items(i)->Name;
        return out;
    };
    // Loads a new list on each call, so it shows what is really in the store and not what an open
    // editor holds.
    auto stored = [&] {
        TEditorQueries store;
        store.Load(db.get());
        return names(&store);
    };
    // The active tab's state is written into the query list first, because Save works on the list.
    // A failed ASSERT leaves only this lambda, not the test.
    auto store = [&](TfmBaseSQLEditor* editor) {
        QString error;
        editor->StoreTabState(false, editor->ActiveTab());
        editor->Queries()->Save(db.get(), true, error, true);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    };
    store(first);
    ASSERT_TRUE(stored().contains("Daily"));

    TFavoriteObserver* observer = FavoriteObserver();
    EXPECT_EQ(observer->CollectEditors(db.get()).size(), 2);
    observer->FavoriteMoved(db.get(), "Daily", kLocalFavoriteImage, "", "Moved");
    // Index 1, because the empty "&1" comes first in the window. Passing the change to the
    // observer is enough; neither editor is called directly.
    EXPECT_EQ(second->Queries()->Items(1)->FavPath, "Moved");
    // Looks the tab up under the folder "Moved", so it works only if the move before it reached
    // the links. The kind changes together with the name.
    observer->FavoriteRenamed(db.get(), "Daily", kLocalFavoriteImage, "Moved", "Weekly",
                              kDatabaseFavoriteImage);
    for (TfmBaseSQLEditor* e : {first, second.get()}) {
        EXPECT_EQ(names(e->Queries()).last(), "Weekly");
        EXPECT_EQ(e->tcHistory->tabText(e->tcHistory->count() - 1), "Weekly");
        EXPECT_EQ(e->tcHistory->TabImage(e->tcHistory->count() - 1), kDatabaseFavoriteImage);
    }
    EXPECT_TRUE(stored().contains("Weekly"));
    // While busy, a rename coming back from the favourites store is ignored.
    {
        // Marks the observer as busy until the end of this block, so renames are heard again
        // afterwards.
        TFavoriteObserverBusy busy;
        observer->FavoriteRenamed(db.get(), "Weekly", kDatabaseFavoriteImage, "Moved", "Other",
                                  kDatabaseFavoriteImage);
    }
    EXPECT_EQ(names(first->Queries()).last(), "Weekly");

    // Deleting closes the tab everywhere without asking and the store forgets it.
    Questions.clear();
    // Name, kind and folder all have to be the present ones for the tabs to be found.
    observer->FavoriteDeleted(db.get(), "Weekly", kDatabaseFavoriteImage, "Moved");
    EXPECT_FALSE(names(first->Queries()).contains("Weekly"));
    EXPECT_FALSE(names(second->Queries()).contains("Weekly"));
    EXPECT_TRUE(Questions.isEmpty());
    EXPECT_FALSE(stored().contains("Weekly"));

    // With one store for all databases the observer leaves the store alone.
    favorites.Items.push_back({"Shared", "", "select 3", kLocalFavoriteImage});
    first->OpenFavoriteQuery("Shared", kLocalFavoriteImage, "", "select 3");
    store(first);
    ASSERT_TRUE(stored().contains("Shared"));
    options->SameQueriesForAllDb = true;
    observer->FavoriteDeleted(db.get(), "Shared", kLocalFavoriteImage, "");
    // Switched back before the store is read, so this reading is made under the same setting as
    // the one before the deletion.
    options->SameQueriesForAllDb = false;
    EXPECT_TRUE(stored().contains("Shared"));
    second->SetDatabase(nullptr);
    SetEditorFavorites(nullptr);
    Editor->SetDatabase(nullptr);
}

// The "Database" group lists the registered databases with the window's own chosen;
// choosing another switches the window; Select Database drops the same list down.
TEST_F(SQLEditorWindowTest, DatabaseListShowsAndSwitchesTheWindowsDatabase)
{
    std::unique_ptr<TIFDatabase> first(CreateMetaObject<TIFDatabase>(nullptr));
    std::unique_ptr<TIFDatabase> second(CreateMetaObject<TIFDatabase>(nullptr));
    first->SetAlias("sales");
    first->SetName("/data/sales.fdb");
    second->SetAlias("employee");
    second->SetName("/data/employee.fdb");
    ChildWindowHooks().RegisteredDatabases = [&] {
        return QList<TMetaDatabase*>{first.get(), second.get()};
    };
    // The hook refers to local databases, so it must be cleared on every way out, including an
    // ASSERT that ends the test early.
    const auto unhook = qScopeGuard([] { ChildWindowHooks().RegisteredDatabases = nullptr; });
    Open(false, first.get());
    QComboBox* combo = Editor->DatabaseCombo();
    ASSERT_EQ(combo->count(), 2);
    // The combo is sorted by its text and not by registration: "employee" comes first although
    // "sales" was registered first.
    EXPECT_EQ(combo->itemText(0), "employee [/data/employee.fdb]");
    EXPECT_EQ(combo->itemText(1), "sales [/data/sales.fdb]");
    EXPECT_EQ(combo->currentText(), "sales [/data/sales.fdb]");
    EXPECT_TRUE(Editor->DatabaseListGroup()->Visible());

    // A database registered while the window is open is offered when the list drops down.
    std::unique_ptr<TIFDatabase> third(CreateMetaObject<TIFDatabase>(nullptr));
    third->SetAlias("archive");
    third->SetName("/data/archive.fdb");
    ChildWindowHooks().RegisteredDatabases = [&] {
        return QList<TMetaDatabase*>{first.get(), second.get(), third.get()};
    };
    // Dropping the list down is what makes it read the registered databases again; it is closed at
    // once because only its content matters.
    combo->showPopup();
    combo->hidePopup();
    ASSERT_EQ(combo->count(), 3);
    EXPECT_EQ(combo->itemText(0), "archive [/data/archive.fdb]");
    // The choice follows the database and not the index: "sales" moves from position 1 to 2 when
    // "archive" is put in front.
    EXPECT_EQ(combo->currentText(), "sales [/data/sales.fdb]");
    ChildWindowHooks().RegisteredDatabases = [&] {
        return QList<TMetaDatabase*>{first.get(), second.get()};
    };
    combo->showPopup();
    combo->hidePopup();
    // The refresh also drops entries that are no longer registered.
    ASSERT_EQ(combo->count(), 2);

    // Qt emits activated only for a choice by the user, not for setCurrentIndex, so the test emits
    // it to act as the user. Index 0 is "employee" again.
    emit combo->activated(0);
    EXPECT_EQ(Editor->GetDatabase(), second.get());
    EXPECT_EQ(combo->currentText(), "employee [/data/employee.fdb]");

    EXPECT_EQ(Editor->aSelectDB->Caption(), "Select Database");
    EXPECT_EQ(Editor->aSelectDB->shortcut(), QKeySequence(Qt::SHIFT | Qt::CTRL | Qt::Key_D));
    Settings()->GetDBExplorer()->ShowHosts = false;
    Editor->aSelectDB->trigger();
    QMenu* menu = Editor->DatabaseListMenu();
    EXPECT_TRUE(menu->isVisible());
    QStringList items;
    for (QAction* item : menu->actions())
        items << item->text();
    // Unlike the combo, the menu keeps the order of registration, so its first entry is "sales".
    EXPECT_EQ(items, QStringList({"sales [/data/sales.fdb]", "employee [/data/employee.fdb]"}));
    menu->actions().first()->trigger();
    // Triggering an action from code does not close a popup menu.
    menu->hide();
    EXPECT_EQ(Editor->GetDatabase(), first.get());
    EXPECT_EQ(combo->currentText(), "sales [/data/sales.fdb]");
    Editor->SetDatabase(nullptr);
}

// Each page has its help topic, the window its own; a maximized window focuses the editor.
TEST_F(SQLEditorWindowTest, HelpTopicsPerPageAndFocusWhenMaximized)
{
    Open();
    EXPECT_EQ(Editor->HelpContext, 6100);
    const std::pair<TTabSheet*, int> pages[] = {{Editor->tsEdit, 6120},
                                                {Editor->tsDiagram, 6140},
                                                {Editor->tsResults, 6160},
                                                {Editor->tsLogs, 6170}};
    for (const auto& [page, context] : pages) {
        SCOPED_TRACE(page->objectName().toStdString());
        // A page may have its tab hidden, as the results page does while the grid is on the Edit
        // page, so the tab is shown before the page is made active.
        page->SetTabVisible(true);
        Editor->Pages->SetActivePage(page);
        EXPECT_EQ(Editor->CurrentHelpContext(), context);
    }
    auto* help = Editor->findChild<QAction*>(QStringLiteral("aHelpTopic"));
    ASSERT_NE(help, nullptr);
    EXPECT_EQ(help->shortcut(), QKeySequence(Qt::Key_F1));

    Editor->Pages->SetActivePage(Editor->tsEdit);
    Editor->activateWindow();
    // Without an active window there is no focus widget, and the focus checks below would say
    // nothing.
    ASSERT_TRUE(QTest::qWaitForWindowActive(Editor));
    // Moves the focus out of the editor first and checks that it is gone, so only maximizing can
    // have brought it back.
    Editor->tcHistory->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(Editor->frmEdit->isAncestorOf(QApplication::focusWidget()));
    Editor->showMaximized();
    QApplication::processEvents();
    QWidget* focused = QApplication::focusWidget();
    // The focus may sit on the frame itself or on a widget inside it, so both are accepted.
    EXPECT_TRUE(focused == Editor->frmEdit || Editor->frmEdit->isAncestorOf(focused));

    // As a child window the frame around it is maximized.
    Editor->showNormal();
    QMdiArea area;
    area.resize(900, 700);
    QMdiSubWindow* frame = area.addSubWindow(Editor);
    // addSubWindow makes the frame the window's parent. The guard is declared after the area and
    // so runs before the area is destroyed; the window is set free and left for TearDown.
    const auto release = qScopeGuard([this] { Editor->setParent(nullptr); });
    area.show();
    frame->showNormal();
    area.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&area));
    Editor->tcHistory->setFocus();
    QApplication::processEvents();
    ASSERT_FALSE(Editor->frmEdit->isAncestorOf(QApplication::focusWidget()));
    // Here the frame changes its state and not the editor window, so the window has to notice the
    // change in its frame.
    frame->showMaximized();
    QApplication::processEvents();
    focused = QApplication::focusWidget();
    EXPECT_TRUE(focused == Editor->frmEdit || Editor->frmEdit->isAncestorOf(focused));
}
