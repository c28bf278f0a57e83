// The diagram model driven through its host events on the fake host.
#include "designer/diagram/vDBDModel.h"
#include "tests/designer/FakeHost.h"

#include <gtest/gtest.h>

using namespace harlock;
using namespace harlock::testing;

namespace {

// Drives the diagram model by assigning its host callbacks and checking which boxes, relations,
// selections and errors result. Each test builds its own Fixture, so edits to the fake host's
// tables, views and relations never reach another test. The usual path is that a test changes the
// host's data or answers an event, calls a model method, and then compares the page with what the
// host now lists. Several handlers report back through reference arguments such as refresh,
// created or name, and the model acts on these after the handler returns. Reported errors collect
// in a list of code and text pairs.
struct Fixture {
    TvDBDModel model;
    // Taken from model.NewPage() in the initialiser list, so model has to stay declared above it:
    // members are initialised in declaration order.
    TvDBDCustomModelPage* page;
    TFakeHost host;
    std::vector<std::pair<int32_t, QString>> errors;

    Fixture() : page(model.NewPage())
    {
        model.SetCurrentPage(page);
        // With snapping off, the tests can compare positions with exactly the points they passed
        // in, such as (300, 200).
        page->Options()->SetSnapToGrid(false);
        host.Install(model);
        host.InstallLists(model);
        // The lambda captures this, so a Fixture must stay where it was constructed; a copy's
        // model would still report into the first object's list.
        model.OnError = [this](QObject*, int32_t code, const QString& s) {
            errors.emplace_back(code, s);
        };
        // Agrees to every drop, so a test that isn't about the question gets through
        // DropSelectedObjects. Leaving this unassigned would stop the drop, as the end of
        // DropSelectionGivesEachObjectOnce shows.
        model.ConfirmDrop = [](const QString&) { return true; };
    }
    // Walks the object lists of all pages and doesn't look at visibility, so hidden boxes count
    // too. The cast also accepts classes derived from the given kind.
    int Count(const QMetaObject& kind) const
    {
        int n = 0;
        for (int p = 0; p < model.PageCount(); ++p)
            for (TvDBDFloatObject* obj : model.Page(p)->ObjectList())
                if (kind.cast(obj))
                    ++n;
        return n;
    }
};

// Keeps the order of the list but skips objects that aren't item lists, so the result can be
// shorter than the input.
QStringList Names(const std::vector<TvDBDFloatObject*>& list)
{
    QStringList names;
    for (TvDBDFloatObject* obj : list)
        if (auto* item = qobject_cast<TvDBDCustomItemsList*>(obj))
            names << item->Name();
    return names;
}

} // namespace

TEST(DiagramModel, PlacingByName)
{
    struct Case {
        const char* what;
        QString name;
        bool askAssigned;
        QString renameTo; // what the host answers, empty: leaves the name
        bool answer;
        bool placed;
        QString placedName;
        int errors;
    };
    // The two answers for an unlisted name differ only in the error: true with the name still
    // unlisted places nothing silently, while false places nothing and reports one error. For
    // OLD_ORDERS the handler overwrites the name with ORDERS and returns true, so the box is
    // placed as ORDERS without an error.
    const Case cases[] = {
        {"listed", "ORDERS", false, "", false, true, "ORDERS", 0},
        {"unlisted without asking", "GONE", false, "", false, false, "", 1},
        {"unlisted, host answers true and leaves it unlisted", "GONE", true, "", true, false, "",
         0},
        {"unlisted, host answers false", "GONE", true, "", false, false, "", 1},
        {"renamed to a listed name", "OLD_ORDERS", true, "ORDERS", true, true, "ORDERS", 0},
        {"exact case only", "orders", false, "", false, false, "", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        int asked = 0;
        // Left unassigned in the cases that must not ask, so these also cover a model with no
        // rename handler at all.
        if (c.askAssigned)
            f.model.OnAskObjRenamed = [&](QObject*, QString& name, const QMetaObject* cls) {
                ++asked;
                EXPECT_EQ(cls, &TvDBDTable::staticMetaObject);
                if (!c.renameTo.isEmpty())
                    name = c.renameTo;
                return c.answer;
            };
        TvDBDTable* t = f.model.AddTable(f.page, c.name, {40, 60});
        EXPECT_EQ(t != nullptr, c.placed);
        if (t) {
            EXPECT_EQ(t->Name(), c.placedName);
            EXPECT_EQ(t->GetBasePoint(), QPoint(40, 60));
            EXPECT_TRUE(t->Visible());
            EXPECT_EQ(t->Items().Count(), int(f.host.Tables[c.placedName].size()));
        }
        // One question per placement, even when the host answers true and the name is still not
        // listed: the model must not ask in a loop.
        EXPECT_EQ(asked, c.askAssigned ? 1 : 0);
        EXPECT_EQ(int(f.errors.size()), c.errors);
        if (!f.errors.empty()) {
            // The error carries code -1 and the name that was asked for.
            EXPECT_EQ(f.errors[0], std::make_pair(-1, c.name));
        }
    }
}

TEST(DiagramModel, PlacingAgainReusesTheItemAndBringsBackAHiddenOne)
{
    Fixture f;
    // Placed only to measure the natural size. It is freed before the next call, which would
    // otherwise return this same box instead of making one of 400 by 300.
    TvDBDTable* natural = f.model.AddTable(f.page, "ORDERS", {10, 10});
    const int w = natural->WidthL(), h = natural->HeightL();
    natural->Free();
    TvDBDTable* t = f.model.AddTable(f.page, "ORDERS", {10, 10}, 400, 300);
    ASSERT_NE(t, nullptr);
    EXPECT_GT(t->WidthL(), w);
    int asked = 0;
    // The comma expression counts the call and returns true. ORDERS is listed throughout, so the
    // count has to stay 0.
    f.model.OnAskObjRenamed = [&](QObject*, QString&, const QMetaObject*) { return ++asked, true; };
    EXPECT_EQ(f.model.AddTable(f.page, "ORDERS", {500, 500}), t);
    EXPECT_EQ(t->GetBasePoint(), QPoint(10, 10)) << "a shown item stays where it is";
    // From here the same call takes the other path: a hidden box is shown again, moved to the new
    // point and given its natural size, dropping the 400 by 300 it had.
    t->SetVisible(false);
    EXPECT_EQ(f.model.AddTable(f.page, "ORDERS", {300, 200}), t);
    EXPECT_TRUE(t->Visible());
    EXPECT_EQ(t->GetBasePoint(), QPoint(300, 200));
    EXPECT_EQ(t->WidthL(), w) << "a hidden item comes back in its natural size";
    EXPECT_EQ(t->HeightL(), h);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(f.errors.empty());
    EXPECT_EQ(f.Count(TvDBDTable::staticMetaObject), 1);

    // The height of 900 is ignored along with the width of -1. The box to compare with goes on a
    // new page, because a second AddTable on this page would return the first box.
    TvDBDTable* negative = f.model.AddTable(f.page, "CUSTOMERS", {10, 400}, -1, 900);
    TvDBDTable* plain = f.model.AddTable(f.model.NewPage(), "CUSTOMERS", {10, 400});
    EXPECT_EQ(negative->HeightL(), plain->HeightL()) << "a negative width leaves the natural size";
}

TEST(DiagramModel, AProcedureNameShownAsAFunctionFindsTheFunction)
{
    Fixture f;
    TvDBDStoredFunc* func = f.model.AddFunction(f.page, "ORDER_TOTAL", {0, 0});
    ASSERT_NE(func, nullptr);
    // The name is already on the page as a function, so asking for a procedure returns that box,
    // and no error is reported.
    EXPECT_EQ(f.model.AddProcedure(f.page, "ORDER_TOTAL", {100, 100}), func);
    EXPECT_EQ(f.model.FindFunction(f.page, "ADD_ORDER"), nullptr);
    EXPECT_NE(f.model.AddProcedure(f.page, "ADD_ORDER", {0, 300}), nullptr);
    // The reverse does not hold: ADD_ORDER is now on the page as a procedure, yet a search for a
    // function still finds nothing.
    EXPECT_EQ(f.model.FindFunction(f.page, "ADD_ORDER"), nullptr);
    EXPECT_TRUE(f.errors.empty());
}

// Finding a box by name follows renames, frees and the page's order, and sees no other page.
TEST(DiagramModel, FindingByNameFollowsRenamesFreesAndPageOrder)
{
    Fixture f;
    // Gives the host a view with the same name as a table, so that two kinds of box can share one
    // name on the page.
    f.host.Views[QStringLiteral("ORDERS")] = f.host.Views[QStringLiteral("V_BIG_ORDERS")];
    TvDBDTable* table = f.model.AddTable(f.page, "ORDERS", {0, 0});
    TvDBDView* view = f.model.AddView(f.page, "ORDERS", {300, 0});
    ASSERT_TRUE(table && view);
    EXPECT_EQ(f.model.FindTable(f.page, "ORDERS"), table);
    EXPECT_EQ(f.model.FindView(f.page, "ORDERS"), view);
    // A null class leaves the kind open, so the table and the view both match and their place in
    // the page order decides.
    EXPECT_EQ(f.model.FindItem(f.page, "ORDERS", nullptr), table) << "the first in page order";
    // Moving the view to index 0 puts it ahead of the table, and the same search now has to return
    // the view.
    f.page->MoveObject(view, 0);
    EXPECT_EQ(f.model.FindItem(f.page, "ORDERS", nullptr), view);
    EXPECT_EQ(f.model.FindTable(f.model.NewPage(), "ORDERS"), nullptr);

    // Only the box is renamed, not the host's table. The search has to go by the current name and
    // drop the old one at once.
    table->SetName("ORDERS_OLD");
    EXPECT_EQ(f.model.FindTable(f.page, "ORDERS"), nullptr);
    EXPECT_EQ(f.model.FindTable(f.page, "ORDERS_OLD"), table);
    // The pointer must not be used after this. The following searches check that no freed box is
    // handed out while the view is still found.
    table->Free();
    EXPECT_EQ(f.model.FindTable(f.page, "ORDERS_OLD"), nullptr);
    EXPECT_EQ(f.model.FindItem(f.page, "ORDERS", nullptr), view);
    view->Free();
    EXPECT_EQ(f.model.FindItem(f.page, "ORDERS", nullptr), nullptr);
}

// Reading a diagram asks the host for each list once, not once per box; a name the host
// no longer lists is still refused.
TEST(DiagramModel, ReadingADiagramFetchesEachListOnce)
{
    // This fixture only produces the saved bytes; the second one reads them with a host and
    // counters of its own.
    Fixture f;
    for (const char* name : {"CUSTOMERS", "ORDERS", "ORDER_LINES"})
        f.model.AddTable(f.page, name, {0, 0});
    f.model.AddView(f.page, "V_BIG_ORDERS", {0, 300});
    const QByteArray text = f.model.SaveToBytes();

    Fixture g;
    int tableLists = 0, viewLists = 0;
    // The installed callbacks are copied before being replaced, so that the counting wrappers
    // forward to the fake host instead of calling themselves.
    const auto tables = g.model.GetTablesList;
    const auto views = g.model.GetViewsList;
    g.model.GetTablesList = [&](QObject* sender, QStringList& s) { ++tableLists, tables(sender, s); };
    g.model.GetViewsList = [&](QObject* sender, QStringList& s) { ++viewLists, views(sender, s); };
    // Removed before the load, so the text names three tables while the host lists two: two boxes
    // are expected, plus one error for ORDER_LINES.
    g.host.Tables.erase(QStringLiteral("ORDER_LINES"));
    g.model.LoadFromBytes(text);
    EXPECT_EQ(tableLists, 1);
    EXPECT_EQ(viewLists, 1);
    EXPECT_EQ(g.Count(TvDBDTable::staticMetaObject), 2);
    EXPECT_EQ(g.Count(TvDBDView::staticMetaObject), 1);
    ASSERT_EQ(g.errors.size(), 1u);
    EXPECT_EQ(g.errors[0], std::make_pair(-1, QStringLiteral("ORDER_LINES")));

    // After the read the model asks the host again.
    g.host.Tables[QStringLiteral("ORDER_LINES")] = f.host.Tables[QStringLiteral("ORDER_LINES")];
    EXPECT_NE(g.model.AddTable(g.model.CurrentPage(), "ORDER_LINES", {0, 600}), nullptr);
    // The count going from 1 to 2 shows that the list kept during the read isn't reused later;
    // otherwise a table created since then would be refused.
    EXPECT_EQ(tableLists, 2);
}

TEST(DiagramModel, PlacingATableAttachesTheRelationsOfThePage)
{
    Fixture f;
    TvDBDTable* orders = f.model.AddTable(f.page, "ORDERS", {0, 0});
    EXPECT_TRUE(orders->ForeignKeyRelations.empty()) << "its parent is not on the page yet";
    TvDBDTable* customers = f.model.AddTable(f.page, "CUSTOMERS", {300, 0});
    // ORDERS wasn't touched by the second call, yet it gains the relation. Relations are held by
    // the referencing table, and Dest() is the table referred to.
    ASSERT_EQ(orders->ForeignKeyRelations.size(), 1u) << "the other table re-read its relations";
    auto* rel = qobject_cast<TvDBDRelation*>(orders->ForeignKeyRelations[0]);
    EXPECT_EQ(rel->Dest(), customers);
    EXPECT_TRUE(rel->Visible());
}

TEST(DiagramModel, PruningAfterADrop)
{
    struct Case {
        const char* what;
        bool viewsListAssigned;
        QString hostTableName; // the name the host lists after the drop
        int tablesLeft, viewsLeft;
    };
    // The tablesLeft figure is per page. In the first case the boxes are called Orders and the
    // host lists ORDERS afterwards, which still counts as the same table, so one box stays on each
    // page.
    const Case cases[] = {
        {"pruning compares without case", true, "ORDERS", 1, 1},
        {"a gone table is freed on every page", true, "", 0, 1},
        {"an unlisted kind is never pruned", false, "", 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fixture f;
        TvDBDCustomModelPage* second = f.model.NewPage();
        // Placing needs the exact case, so the host must list the mixed-case name before the boxes
        // can be added.
        f.host.Tables[QStringLiteral("Orders")] = f.host.Tables[QStringLiteral("ORDERS")];
        f.model.AddTable(f.page, "Orders", {0, 0});
        f.model.AddTable(second, "Orders", {0, 0});
        TvDBDView* view = f.model.AddView(f.page, "V_BIG_ORDERS", {300, 0});
        // Only the view is selected, so DropViews is the only drop handler this test needs.
        f.page->Select(view);
        // Taken away only after the view has been placed. From then on the model has no list of
        // views to compare with, and it must not read that as every view being gone.
        if (!c.viewsListAssigned)
            f.model.GetViewsList = {};
        f.model.DropViews = [&](QObject*, const std::vector<TvDBDFloatObject*>& l, bool& refresh) {
            EXPECT_EQ(Names(l), QStringList{"V_BIG_ORDERS"});
            // The handler removes the tables and leaves the view listed, so the result shows that
            // a refresh prunes kinds other than the one dropped.
            f.host.Tables.erase(QStringLiteral("Orders"));
            f.host.Tables.erase(QStringLiteral("ORDERS"));
            if (!c.hostTableName.isEmpty())
                f.host.Tables[c.hostTableName] = {};
            refresh = true;
        };
        f.model.DropSelectedObjects();
        // Doubled because a box of the table sits on each of the two pages.
        EXPECT_EQ(f.Count(TvDBDTable::staticMetaObject), c.tablesLeft * 2);
        EXPECT_EQ(f.Count(TvDBDView::staticMetaObject), c.viewsLeft)
            << "the view stays listed by the host or unlisted for want of a list";
    }
}

TEST(DiagramModel, DropSelectionGivesEachObjectOnce)
{
    Fixture f;
    TvDBDTable* orders = f.model.AddTable(f.page, "ORDERS", {0, 0});
    TvDBDView* view = f.model.AddView(f.page, "V_BIG_ORDERS", {300, 0});
    TvDBDStoredFunc* func = f.model.AddFunction(f.page, "ORDER_TOTAL", {0, 300});
    TvDBDStoredProc* proc = f.model.AddProcedure(f.page, "ADD_ORDER", {300, 300});
    // The four boxes are selected in different ways: the table itself with two rows, the view
    // through two rows only, the function itself, and the procedure itself with one row. Each must
    // still reach its handler exactly once, as the whole box.
    f.page->Select(orders);
    orders->GetItem(0)->SetSelected(true);
    orders->GetItem(1)->SetSelected(true);
    view->GetItem(0)->SetSelected(true);
    view->GetItem(1)->SetSelected(true);
    f.page->Select(func);
    f.page->Select(proc);
    proc->GetItem(0)->SetSelected(true);
    std::map<QString, QStringList> got;
    // The returned lambda outlives this call, so kind is captured by value; got lives in the test
    // body and can be captured by reference. Setting refresh to false keeps the model from pruning
    // afterwards.
    auto record = [&](const char* kind) {
        return [&got, kind](QObject*, const std::vector<TvDBDFloatObject*>& l, bool& refresh) {
            got[kind] = Names(l);
            refresh = false;
        };
    };
    f.model.DropTables = record("tables");
    f.model.DropViews = record("views");
    f.model.DropProcs = record("procs");
    f.model.DropFuncs = record("funcs");
    bool asked = false;
    f.model.ConfirmDrop = [&](const QString& text) {
        asked = true;
        EXPECT_EQ(text, "Are you sure you want to drop selected objects?");
        return true;
    };
    f.model.DropSelectedObjects();
    EXPECT_TRUE(asked);
    EXPECT_EQ(got["tables"], QStringList{"ORDERS"});
    EXPECT_EQ(got["views"], QStringList{"V_BIG_ORDERS"});
    EXPECT_EQ(got["procs"], QStringList{"ADD_ORDER"});
    EXPECT_EQ(got["funcs"], QStringList{"ORDER_TOTAL"});
    EXPECT_EQ(f.Count(TvDBDTable::staticMetaObject), 1) << "no answer asked for pruning";

    // Emptied first, so an entry left from the accepted drop can't be mistaken for a new call.
    got.clear();
    f.model.ConfirmDrop = [](const QString&) { return false; };
    f.model.DropSelectedObjects();
    EXPECT_TRUE(got.empty()) << "a declined confirmation raises nothing";
    f.model.ConfirmDrop = nullptr;
    f.model.DropSelectedObjects();
    EXPECT_TRUE(got.empty()) << "with no one to ask nothing is dropped";
}

TEST(DiagramModel, ColumnsThroughTheHost)
{
    Fixture f;
    TvDBDTable* orders = f.model.AddTable(f.page, "ORDERS", {0, 0});
    // Stands in for the host's column dialog: the column is added to the host's data, and refresh
    // tells the model to read the table again.
    f.model.AddTableColumn = [&](QObject*, const QString& name, bool& refresh) {
        EXPECT_EQ(name, "ORDERS");
        f.host.Tables[name].push_back(TFakeHost::Col("SHIPPED", "DATE"));
        refresh = true;
    };
    // An existing row is selected beforehand, so the check below also proves that the old
    // selection is cleared.
    orders->GetItem(0)->SetSelected(true);
    f.model.DoAddTableColumn(orders);
    QStringList selected;
    for (TvDBDCustomItem* row : orders->Items().Rows())
        if (row->Selected())
            selected << row->AttrName();
    EXPECT_EQ(selected, QStringList{"SHIPPED"}) << "only the new column comes out selected";

    std::vector<TvDBDFloatObject*> dropped;
    // Copies the list, since the test looks at it after the handler has returned.
    f.model.DropTableColumns = [&](QObject*, const std::vector<TvDBDFloatObject*>& l, bool&) {
        dropped = l;
    };
    f.page->ClearSelection();
    // The table is selected together with one of its rows, yet the handler must get the row alone
    // and not the table.
    f.page->Select(orders);
    orders->GetItem(2)->SetSelected(true);
    f.model.DoDropTableColumns();
    ASSERT_EQ(dropped.size(), 1u) << "only the rows of the selection";
    EXPECT_EQ(dropped[0], orders->GetItem(2));
}

TEST(DiagramModel, RefreshObjectsRestartsAndKeepsUndoDisabled)
{
    // Runs with both values, because a refresh that always ended with undo enabled, or always
    // disabled, would pass one of them.
    for (const bool disabled : {false, true}) {
        Fixture f;
        TvDBDTable* orders = f.model.AddTable(f.page, "ORDERS", {0, 0});
        f.model.AddTable(f.page, "CUSTOMERS", {300, 0});
        EXPECT_EQ(orders->ForeignKeyRelations.size(), 1u);
        // Both changes are made behind the model's back: a relation goes and a column comes. Only
        // RefreshObjects can bring them onto the page.
        f.host.Relations.erase(QStringLiteral("FK_ORDERS_CUSTOMERS"));
        f.host.Tables[QStringLiteral("ORDERS")].push_back(TFakeHost::Col("EXTRA", "INTEGER"));
        f.model.UndoDisabled = disabled;
        f.model.RefreshObjects();
        EXPECT_EQ(f.model.UndoDisabled, disabled);
        EXPECT_TRUE(orders->ForeignKeyRelations.empty());
        EXPECT_EQ(f.Count(TvDBDRelation::staticMetaObject), 0);
        EXPECT_NE(orders->FindAttribute("EXTRA", 0), nullptr);
    }
}

TEST(DiagramModel, FindByPrefixAndExistence)
{
    Fixture f;
    f.model.AddTable(f.page, "ORDERS", {0, 0});
    struct Case {
        QString text;
        bool caseSensitive;
        bool found;
    };
    // The empty text must find nothing, although every name starts with an empty prefix.
    for (const Case& c : {Case{"ord", false, true}, Case{"ord", true, false},
                          Case{"ORD", true, true}, Case{"", false, false}}) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(f.page->FindByPrefix(c.text, c.caseSensitive) != nullptr, c.found);
    }
    EXPECT_TRUE(f.model.TableExists("ORDERS"));
    EXPECT_FALSE(f.model.TableExists("orders"));
    EXPECT_TRUE(f.model.FunctionExists("ORDER_TOTAL"));
    // The existence checks keep functions and procedures apart, unlike AddProcedure, which accepts
    // a function already placed under the name.
    EXPECT_FALSE(f.model.ProcedureExists("ORDER_TOTAL"));
    // Without a list callback the answer is false even though an ORDERS box is on the page:
    // existence is judged by the host's list, not by the diagram.
    f.model.GetTablesList = {};
    EXPECT_FALSE(f.model.TableExists("ORDERS"));
}

TEST(DiagramModel, HideSelectedHidesOrFreesTheirItems)
{
    for (const bool disabled : {false, true}) {
        Fixture f;
        TvDBDTable* orders = f.model.AddTable(f.page, "ORDERS", {0, 0});
        TvDBDTable* customers = f.model.AddTable(f.page, "CUSTOMERS", {300, 0});
        TvDBDView* view = f.model.AddView(f.page, "V_BIG_ORDERS", {0, 300});
        f.page->Select(orders);
        // Only a row of CUSTOMERS is selected, which is enough for its whole table to be hidden.
        customers->GetItem(1)->SetSelected(true);
        f.model.UndoDisabled = disabled;
        f.model.HideSelectedObjects();
        // With undo disabled the boxes are freed instead of hidden, so orders and customers may no
        // longer be dereferenced in this branch; the test counts boxes instead.
        if (disabled) {
            EXPECT_EQ(f.Count(TvDBDTable::staticMetaObject), 0);
            EXPECT_EQ(f.page->SelectedCount(), 0);
        } else {
            EXPECT_FALSE(orders->Visible());
            EXPECT_FALSE(customers->Visible());
        }
        EXPECT_TRUE(view->Visible());
    }
}

TEST(DiagramModel, CreateAndEditThroughTheHost)
{
    Fixture f;
    EXPECT_EQ(f.model.NewTable(f.page, {0, 0}), nullptr) << "unassigned: nothing happens";
    // The model passes created as false and an empty name, and the handler fills in both. The
    // table has to be listed by the host before the handler returns, because the model then places
    // it by that name.
    f.model.CreateTable = [&](QObject*, bool& created, QString& name) {
        EXPECT_FALSE(created);
        EXPECT_TRUE(name.isEmpty());
        f.host.Tables[QStringLiteral("NEW_T")] = {TFakeHost::Col("A", "INTEGER")};
        name = QStringLiteral("NEW_T");
        created = true;
    };
    TvDBDTable* t = f.model.NewTable(f.page, {20, 20});
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(f.page->SelectedCount(), 1);
    EXPECT_TRUE(t->Selected());

    f.model.EditTable = [&](QObject*, const QString& name, bool& refresh) {
        f.host.Tables[name].push_back(TFakeHost::Col("B", "INTEGER"));
        refresh = true;
    };
    f.model.DoEditTable(t);
    // One column from the creation plus one from the edit, read again because the handler set
    // refresh.
    EXPECT_EQ(t->Items().Count(), 2);

    // These two bring the relation FK_ORDERS_CUSTOMERS onto the page, which the drop at the end
    // needs.
    TvDBDTable* orders = f.model.AddTable(f.page, "ORDERS", {0, 300});
    TvDBDTable* customers = f.model.AddTable(f.page, "CUSTOMERS", {300, 300});
    QString proposed;
    // Here the name arrives already filled with a proposal built from both table names,
    // NEW_T_CUSTOMERS. The host's relation record lists the holding table first, so FK_NEW ends up
    // among the relations of t.
    f.model.CreateRelation = [&](QObject*, bool& created, QString& name, TvDBDCustomItemsList* pk,
                                 TvDBDCustomItemsList* fk) {
        proposed = name;
        f.host.Relations[QStringLiteral("FK_NEW")] = {
            "NEW_T", "CUSTOMERS", {"A"}, {"ID"}, "FK_NEW"};
        created = pk->Name() == "NEW_T" && fk->Name() == "CUSTOMERS";
    };
    EXPECT_TRUE(f.model.DoCreateRelation(t, customers));
    EXPECT_EQ(proposed, "NEW_T_CUSTOMERS");
    ASSERT_EQ(t->ForeignKeyRelations.size(), 1u);

    QStringList dropped;
    f.model.DropRelation = [&](QObject*, const QString& name, const QString& holder,
                               bool& refresh) {
        // Joins the relation's name and its holder, so one comparison checks both:
        // FK_ORDERS_CUSTOMERS@ORDERS.
        dropped << name + "@" + holder;
        EXPECT_FALSE(refresh);
        f.host.Relations.erase(name);
        refresh = true;
    };
    f.model.DoDropRelation(qobject_cast<TvDBDBaseRelation*>(orders->ForeignKeyRelations[0]));
    EXPECT_EQ(dropped, QStringList{"FK_ORDERS_CUSTOMERS@ORDERS"});
    EXPECT_TRUE(orders->ForeignKeyRelations.empty());
}

TEST(DiagramModel, ListedObjectsAndDefaultLooks)
{
    Fixture f;
    // The lower-case entry lets ORDERS through, whereas AddTable accepts only the exact case.
    const QStringList listed{"orders", "V_BIG_ORDERS"};
    TvDBDTable* t = f.model.AddNewTable(f.page, "ORDERS", &listed);
    ASSERT_NE(t, nullptr) << "the list is searched without case";
    EXPECT_TRUE(t->Visible());
    EXPECT_EQ(t->Items().Count(), 3);
    // AddTable would return the box already on the page; this call makes a second one of the same
    // name.
    EXPECT_NE(f.model.AddNewTable(f.page, "ORDERS", nullptr), t) << "a new item every time";
    EXPECT_EQ(f.model.AddNewView(f.page, "CUSTOMERS", &listed), nullptr);
    EXPECT_EQ(f.errors.back(), std::make_pair(-1, QString("CUSTOMERS")));

    auto* page = qobject_cast<TvDBDModelPage*>(f.page);
    ASSERT_NE(page, nullptr);
    // Gives the box and one row colours of their own, so that applying the default look has
    // something to replace.
    t->SetBrushColor(0x123456);
    t->GetItem(0)->SetFontColor(0x654321);
    page->ApplyDefaultLook(false);
    const TvDBDObjectAttr* look = f.page->Options()->ObjectAttr(vdbdTable);
    EXPECT_EQ(t->GetBrushColor(), look->GetBackgroundColor());
    // The row is compared with its own attribute object, not with the table's.
    EXPECT_EQ(t->GetItem(0)->GetFontColor(), t->GetItem(0)->GetObjectAttr()->GetFont()->Color);
    EXPECT_EQ(page->BecomePopupObject(), &f.model);
    EXPECT_EQ(f.model.PopupObject, page);
}

// A step of many boxes replayed, and every box read again from the host, each reach the host
// as one change: the host's answer (the window fits its navigator) runs once, not per box.
TEST(DiagramModel, AReplayedStepAndARereadReachTheHostAsOneChange)
{
    Fixture f;
    constexpr int kTables = 20;
    std::vector<TvDBDTable*> tables;
    for (int i = 0; i < kTables; ++i) {
        const QString name = QStringLiteral("T%1").arg(i);
        f.host.Tables[name] = {TFakeHost::Col("ID", "INTEGER", true, false, true),
                               TFakeHost::Col("UP", "INTEGER", false, i > 0),
                               TFakeHost::Col("NAME", "VARCHAR(20)")};
        // The first table has no parent, so the 20 tables form a chain of 19 relations, each from
        // one table to the one before it.
        if (i > 0)
            f.host.Relations[QStringLiteral("FK_%1").arg(name)] = {
                name,
                QStringLiteral("T%1").arg(i - 1),
                {"UP"},
                {"ID"},
                QStringLiteral("FK_%1").arg(name)};
    }
    for (int i = 0; i < kTables; ++i)
        tables.push_back(
            f.model.AddTable(f.page, QStringLiteral("T%1").arg(i), QPoint(20 + i * 200, 20)));
    ASSERT_EQ(f.Count(TvDBDRelation::staticMetaObject), kTables - 1);
    // Moved as the canvas drops a drag: the snapshots as one step, then the moves.
    f.model.SetUndoGrouping(true);
    // Snapshots taken while grouping is on make up a single undo step, which is why one Undo()
    // below returns 20. The moves come after all snapshots, so the step holds the old positions.
    for (TvDBDTable* t : tables)
        t->OnBeforeChange(t);
    f.model.SetUndoGrouping(false);
    for (TvDBDTable* t : tables)
        t->MoveTo(t->GetBasePoint() + QPoint(0, 300));

    int changes = 0;
    // Assigned only after the boxes are placed and moved, so that the setup isn't counted.
    f.model.OnChange = [&changes](QObject*) { ++changes; };
    const struct {
        const char* What;
        std::function<void()> Run;
        int Top;
        int FewestChanges; // a re-read that finds everything as it was may report nothing
    } steps[] = {
        {"undo", [&] { EXPECT_EQ(f.model.Undo(), kTables); }, 20, 1},
        {"redo", [&] { EXPECT_EQ(f.model.Redo(), kTables); }, 320, 1},
        {"re-read", [&] { f.model.RefreshObjects(); }, 320, 0},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.What);
        changes = 0;
        step.Run();
        EXPECT_GE(changes, step.FewestChanges);
        EXPECT_LE(changes, 1);
        // Uses the pointers from the setup, so it relies on undo, redo and the re-read keeping the
        // same box objects rather than making new ones.
        for (TvDBDTable* t : tables)
            EXPECT_EQ(t->GetBasePoint().y(), step.Top);
        EXPECT_EQ(f.Count(TvDBDRelation::staticMetaObject), kTables - 1);
    }
}
