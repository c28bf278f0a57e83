// Relations between diagram boxes: their end facts, labels, adders and notation symbols.
#include "tests/designer/FakeHost.h"
#include "tests/designer/TestObjects.h"

#include "shell/dialogs/dnDialogs.h"

#include <gtest/gtest.h>

#include <QLabel>
#include <QTimer>

using namespace harlock;
using namespace harlock::testing;

namespace {

// Gives each test its own model, page and fake database. The members depend on their order: the
// page comes from model.NewPage(), so model has to be built first. OnHint and the host's callbacks
// keep the addresses of this fixture and its host, so a fixture must stay where it was built.
struct Fixture {
    TvDBDHostModel model;
    TvDBDCustomModelPage* page;
    TFakeHost host;
    QStringList hints;

    Fixture() : page(model.NewPage())
    {
        model.SetCurrentPage(page);
        page->Options()->SetSnapToGrid(false);
        // Wires the events before a box exists, because Add and Relate make the boxes ask the host
        // for their columns and relations.
        host.Install(model);
        model.OnHint = [this](QObject*, const QString& s) { hints << s; };
    }
    TvDBDModelOptions& Options() { return *qobject_cast<TvDBDModelOptions*>(page->Options()); }

    // Creates a box on the page and loads its rows. The name is set before RefreshAttributes
    // because the fake host finds columns by object name; a name missing from its maps yields an
    // empty column list, not an error. T decides which box is made, with a table as the default.
    template <typename T = TvDBDTable> T* Add(const QString& name, QPoint at)
    {
        T* item = TvDBDFloatObject::New<T>(page, nullptr);
        item->BeginUpdate();
        item->SetName(name);
        item->MoveTo(at);
        item->SetVisible(true);
        item->EndUpdate();
        item->RefreshAttributes();
        return item;
    }
    // Places the tables, then lets each read its relations.
    void Relate(std::initializer_list<TvDBDBaseTable*> items)
    {
        // Has to run after all the Add calls of a test: a relation whose other table is not yet on
        // the page is not kept. Only the holder of a foreign key needs to be in the list, since
        // the host lists relations by holder.
        for (TvDBDBaseTable* item : items)
            item->RefreshRelations();
    }
};

// Finds a relation through the table that holds the foreign key. The result is null both when the
// name is unknown and when the object found is not a TvDBDRelation, so tests assert on it before
// using it.
TvDBDRelation* RelationOf(TvDBDBaseTable* holder, const QString& name)
{
    return qobject_cast<TvDBDRelation*>(holder->FindRelation(name));
}

// Answers every message box and keeps its text.
struct MessageCatcher {
    QStringList texts;
    // Copies the current hook before the constructor body replaces it, so the destructor can put
    // it back and later tests do not call into a dead catcher.
    std::function<void(QWidget*)> saved = MessageFormShowHook;
    MessageCatcher()
    {
        MessageFormShowHook = [this](QWidget* form) {
            if (auto* box = qobject_cast<TMessageForm*>(form)) {
                texts << box->MessageLabel()->text();
                // Posts the answer instead of calling done() inside the hook, so the box is closed
                // from the event loop and not halfway through being shown. With the box as context
                // object, Qt drops the call if the box is destroyed first.
                QTimer::singleShot(0, box, [box] { box->done(mrOk); });
            }
        };
    }
    ~MessageCatcher() { MessageFormShowHook = saved; }
};

} // namespace

TEST(DiagramRelations, EndFactsFollowTheColumns)
{
    // One foreign key seen from both ends. The child columns are the varying input, fields and
    // refFields pair up by index, and the remaining members are what the relation and the child
    // box must report.
    struct Case {
        const char* what;
        std::vector<TFakeColumn> child;
        QStringList fields, refFields;
        uint8_t type;
        bool partChild, partParent, dependent, oneToOne;
    };
    // In the first row the child's key is P_ID plus N, so the foreign key covers just part of it:
    // identifying, but not one to one. The last row's key is P_ID alone, which makes it one to
    // one. The nullable row leaves the host's foreign-key flag off, yet its P_ID row must still
    // end up marked, so the mark has to come from the relation's fields.
    const Case cases[] = {
        {"key columns: identifying",
         {TFakeHost::Col("P_ID", "INTEGER", true, true, true), TFakeHost::Col("N", "SMALLINT", true, false, true)},
         {"P_ID"}, {"ID"}, rkIdentifying, false, false, true, false},
        {"non-key not null",
         {TFakeHost::Col("ID", "INTEGER", true, false, true), TFakeHost::Col("P_ID", "INTEGER", false, true, true)},
         {"P_ID"}, {"ID"}, rkNonIdentifying, false, false, false, false},
        {"nullable foreign key column",
         {TFakeHost::Col("ID", "INTEGER", true, false, true), TFakeHost::Col("P_ID", "INTEGER")},
         {"P_ID"}, {"ID"}, rkNonIdentifying, true, false, false, false},
        {"referenced column missing",
         {TFakeHost::Col("ID", "INTEGER", true, false, true), TFakeHost::Col("P_ID", "INTEGER", false, true, true)},
         {"P_ID"}, {"NO_SUCH"}, rkNonIdentifying, false, true, false, false},
        {"one to one: the child's key refers to the parent's key",
         {TFakeHost::Col("P_ID", "INTEGER", true, true, true)},
         {"P_ID"}, {"ID"}, rkIdentifying, false, false, true, true},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.host.Tables["PARENT"] = {TFakeHost::Col("ID", "INTEGER", true, false, true)};
        f.host.Tables["CHILD"] = c.child;
        // Removes the usual relations so that FK_CHILD is the sole one the host can report.
        f.host.Relations.clear();
        f.host.Relations["FK_CHILD"] = {"CHILD", "PARENT", c.fields, c.refFields, "FK_CHILD"};
        TvDBDTable* parent = f.Add("PARENT", {20, 20});
        TvDBDTable* child = f.Add("CHILD", {300, 20});
        f.Relate({parent, child});
        TvDBDRelation* r = RelationOf(child, "FK_CHILD");
        ASSERT_NE(r, nullptr) << c.what;
        EXPECT_EQ(r->Source(), child) << c.what;
        EXPECT_EQ(r->Dest(), parent) << c.what;
        EXPECT_EQ(r->RelationType(), c.type) << c.what;
        EXPECT_EQ(r->PartChild(), c.partChild) << c.what;
        EXPECT_EQ(r->PartParent(), c.partParent) << c.what;
        EXPECT_EQ(child->Dependent(), c.dependent) << c.what;
        EXPECT_EQ(r->OneToOne(), c.oneToOne) << c.what;
        // Stays ccNone even for the one-to-one row: that fact is reported by OneToOne() and does
        // not turn into a cardinality on this path. The metadata test further down shows the path
        // that does set one.
        EXPECT_EQ(r->ChildCardinalityType(), ccNone) << c.what;
        EXPECT_EQ(r->Line()->GetPenStyle(), c.type == rkIdentifying ? Qt::SolidLine : Qt::DashLine)
            << c.what;
        EXPECT_TRUE(r->Visible()) << c.what;
        // The host's foreign-key columns are marked on the child's rows.
        EXPECT_TRUE(qobject_cast<TvDBDBaseTableAttribute*>(child->FindAttribute("P_ID", 0))
                        ->ForeignKey)
            << c.what;
    }
}

TEST(DiagramRelations, UnknownOrUnplacedRelationsAreFreed)
{
    Fixture f;
    TvDBDTable* orders = f.Add("ORDERS", {20, 20});
    f.Relate({orders}); // CUSTOMERS is not on the page
    EXPECT_EQ(RelationOf(orders, "FK_ORDERS_CUSTOMERS"), nullptr);
    TvDBDTable* customers = f.Add("CUSTOMERS", {300, 20});
    // Refreshing the holder alone is enough. CUSTOMERS is not refreshed in this test, yet it gains
    // its entry in ReferencingRelations because the new relation registers at both ends.
    f.Relate({orders});
    ASSERT_NE(RelationOf(orders, "FK_ORDERS_CUSTOMERS"), nullptr);
    EXPECT_EQ(customers->ReferencingRelations.size(), 1u);
    // Takes the relation out of the database behind the diagram's back. The next refresh of the
    // holder must free the box's relation and also unregister it from CUSTOMERS.
    f.host.Relations.erase("FK_ORDERS_CUSTOMERS");
    f.Relate({orders});
    EXPECT_EQ(RelationOf(orders, "FK_ORDERS_CUSTOMERS"), nullptr);
    EXPECT_TRUE(customers->AllRelations.empty());
}

TEST(DiagramRelations, ShortRefFieldsMakeAsManyPairsAsBothHave)
{
    Fixture f;
    // Two fields against one referenced field: pairs are made up to the shorter list, so just
    // CUSTOMER_ID with ID remains and AMOUNT is left out.
    f.host.Relations["FK_ORDERS_CUSTOMERS"].Fields = {"CUSTOMER_ID", "AMOUNT"};
    f.host.Relations["FK_ORDERS_CUSTOMERS"].RefFields = {"ID"};
    TvDBDTable* customers = f.Add("CUSTOMERS", {20, 20});
    TvDBDTable* orders = f.Add("ORDERS", {300, 20});
    f.Relate({customers, orders});
    TvDBDRelation* r = RelationOf(orders, "FK_ORDERS_CUSTOMERS");
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->FieldNames, QStringList{"CUSTOMER_ID"});
    EXPECT_EQ(r->RefFieldNames, QStringList{"ID"});
    // Adding an existing pair must change nothing, so the list stays at one entry.
    r->AddColumnPair("CUSTOMER_ID", "ID"); // the same pair again
    EXPECT_EQ(r->FieldNames.size(), 1);
}

TEST(DiagramRelations, HiddenTableHidesItsRelationsAndFreeingFreesThem)
{
    Fixture f;
    TvDBDTable* customers = f.Add("CUSTOMERS", {20, 20});
    TvDBDTable* orders = f.Add("ORDERS", {300, 20});
    // ORDERS stands in the middle: it holds the key to CUSTOMERS and is referenced by ORDER_LINES.
    // That gives it two relations, while each neighbour has one.
    TvDBDTable* lines = f.Add("ORDER_LINES", {300, 250});
    f.Relate({customers, orders, lines});
    TvDBDRelation* fk = RelationOf(orders, "FK_ORDERS_CUSTOMERS");
    TvDBDRelation* lineFk = RelationOf(lines, "ORDER_LINES:0");
    ASSERT_TRUE(fk && lineFk);
    // Hiding one end hides just the relations that touch it. The line from ORDER_LINES to ORDERS
    // does not end at CUSTOMERS and has to stay visible.
    customers->SetVisible(false);
    EXPECT_FALSE(fk->Visible());
    EXPECT_TRUE(lineFk->Visible());
    customers->SetVisible(true);
    EXPECT_TRUE(fk->Visible());
    EXPECT_EQ(orders->AllRelations.size(), 2u);
    // Frees both relations along with the table, so fk and lineFk must not be used from here on.
    // The neighbours have to drop their entries too, or they would keep pointers to freed objects.
    orders->Free();
    EXPECT_TRUE(customers->AllRelations.empty());
    EXPECT_TRUE(lines->AllRelations.empty());
    EXPECT_EQ(f.page->ObjectCount(), 2); // the two tables only
}

TEST(DiagramRelations, LabelPlacementAndHint)
{
    // The label belongs to the widest horizontal segment, with the first one winning a tie. In the
    // second route, segment 2 runs from (40, 50) to (240, 50) and beats the 40 wide segment 0. A
    // route without horizontal segments uses the vertical rule instead.
    struct Case {
        const char* what;
        TvDBDPoints route;
        bool vertical; // else the widest horizontal segment is segment 'segment'
        int segment;
    };
    const Case cases[] = {
        {"equal horizontal segments: the first", {{0, 0}, {100, 0}, {100, 50}, {200, 50}, {200, 100}, {300, 100}}, false, 0},
        {"the widest", {{0, 0}, {40, 0}, {40, 50}, {240, 50}}, false, 2},
        {"all vertical", {{100, 0}, {100, 80}}, true, 0},
    };
    for (const Case& c : cases) {
        Fixture f;
        f.Options().SetDrawFKNames(true);
        auto* r = TvDBDFloatObject::New<TvDBDVirtualRelation>(f.page, nullptr);
        r->SetName("FK_X");
        r->Line()->SetPoints(c.route);
        r->PlaceNameLabel();
        const QPoint a = r->AbsPoint(c.segment), b = r->AbsPoint(c.segment + 1);
        const int32_t w = r->NameLabel->GetObjRect().Width();
        const int32_t extent = std::abs(b.x() - a.x());
        // Centres the label on the segment, 4 below its upper end. For the second route that is x
        // = 40 + 200 / 2 - w / 2 = 140 - w / 2 and y = 54. The width is read from the label
        // because it depends on the font, and w / 2 is an integer division the placement must
        // match.
        QPoint want(std::min(a.x(), b.x()) + extent / 2 - w / 2, std::min(a.y(), b.y()) + 4);
        // A vertical segment has no extent in x, so the label is centred on the line and moved
        // down by half its height: for (100, 0) to (100, 80) that is y = 0 + 4 + 40 = 44.
        if (c.vertical)
            want.ry() += std::abs(b.y() - a.y()) / 2;
        EXPECT_EQ(r->NameLabel->GetBasePoint(), want) << c.what;
    }
    Fixture f;
    TvDBDTable* customers = f.Add("CUSTOMERS", {20, 20});
    TvDBDTable* orders = f.Add("ORDERS", {300, 20});
    f.Relate({customers, orders});
    TvDBDRelation* r = RelationOf(orders, "FK_ORDERS_CUSTOMERS");
    EXPECT_FALSE(r->NameLabel->Visible()); // names off by default
    QString hint;
    r->GetHint(hint);
    EXPECT_EQ(hint, QString("FK_ORDERS_CUSTOMERS\rParent: CUSTOMERS(ID)\rChild: ORDERS(CUSTOMER_ID)"));
    // Switching the option must reach labels that already exist; there is no refresh of the tables
    // in between.
    f.Options().SetDrawFKNames(true);
    EXPECT_TRUE(r->NameLabel->Visible());
}

TEST(DiagramRelations, TwoClickAdderAsksTheChildToHoldTheKey)
{
    Fixture f;
    TvDBDTable* customers = f.Add("CUSTOMERS", {20, 20});
    TvDBDTable* orders = f.Add("ORDERS", {300, 20});
    QString askedName, holder, referenced;
    // The host receives the child, which will hold the key, as pk and the parent as fk, so the
    // argument names do not tell the roles. Setting created makes the adder refresh the holder.
    // This test never calls Relate, so the relation found at the end can only come from that
    // refresh.
    f.model.CreateRelation = [&](QObject*, bool& created, QString& name,
                                 TvDBDCustomItemsList* pk, TvDBDCustomItemsList* fk) {
        askedName = name;
        holder = pk->Name();
        referenced = fk->Name();
        created = true;
    };
    f.model.SetAdder(vDBDNewRelationAdder(&f.model));
    ASSERT_EQ(f.hints.value(0), QString("Creating relation: Select parent table (Step 1 of 2)"));
    // HotObject stands for what lies under the mouse and is set by hand before each click. The
    // first click picks the parent, the second the child, and the proposed name is then child
    // before parent.
    f.page->HotObject = customers->GetItem(0); // a row picks its table
    f.model.Adder()->MouseDown(nullptr, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, {30, 30},
                               {30, 30}, hkBody);
    EXPECT_EQ(f.hints.value(1), QString("Creating relation: Select child table (Step 2 of 2)"));
    EXPECT_TRUE(customers->GetItem(0)->Selected());
    f.page->HotObject = orders;
    f.model.Adder()->MouseDown(nullptr, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, {310, 30},
                               {310, 30}, hkBody);
    EXPECT_EQ(holder, QString("ORDERS"));
    EXPECT_EQ(referenced, QString("CUSTOMERS"));
    EXPECT_EQ(askedName, QString("ORDERS_CUSTOMERS"));
    // The finished adder removes itself from the model, so a pointer to it would be stale; that is
    // why this test asks the model for the adder at each click.
    EXPECT_EQ(f.model.Adder(), nullptr);
    EXPECT_EQ(f.hints.last(), QString()); // the prompt is cleared
    // The holder read its new key back.
    EXPECT_NE(RelationOf(orders, "FK_ORDERS_CUSTOMERS"), nullptr);
}

TEST(DiagramRelations, AdderRefusesAViewEndAndKeepsTheFirstPick)
{
    Fixture f;
    // With OnMessage set, the text must go to the handler alone. The catcher is there to prove
    // that no box appears, and it would close one so that the test does not hang on it.
    MessageCatcher boxes;
    QStringList messages;
    f.model.OnMessage = [&](QObject*, const QString& text) { messages << text; };
    TvDBDTable* customers = f.Add("CUSTOMERS", {20, 20});
    TvDBDView* view = f.Add<TvDBDView>("V_BIG_ORDERS", {300, 20});
    int asked = 0;
    f.model.CreateRelation = [&](QObject*, bool&, QString&, TvDBDCustomItemsList*,
                                 TvDBDCustomItemsList*) { ++asked; };
    f.model.SetAdder(vDBDNewRelationAdder(&f.model));
    auto* adder = static_cast<TvDBDBaseRelationAdder*>(f.model.Adder());
    f.page->HotObject = customers;
    adder->MouseDown(nullptr, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, {30, 30}, {30, 30},
                     hkBody);
    f.page->HotObject = view;
    adder->MouseDown(nullptr, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, {310, 30}, {310, 30},
                     hkBody);
    EXPECT_EQ(messages, QStringList{"Relation must begin and end at tables!"});
    EXPECT_TRUE(boxes.texts.isEmpty()) << "the model shows no box itself";
    // A refused second pick leaves the adder active with First unchanged. The next click is
    // therefore again a second pick and not a new start, which lets the following click complete a
    // relation from CUSTOMERS to itself.
    EXPECT_EQ(f.model.Adder(), adder);
    EXPECT_EQ(adder->First, customers);
    EXPECT_EQ(asked, 0);
    // The same table twice is accepted.
    f.page->HotObject = customers;
    adder->MouseDown(nullptr, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, {30, 30}, {30, 30},
                     hkBody);
    EXPECT_EQ(asked, 1);
}

TEST(DiagramRelations, VirtualRelationCreatedEditedAndDroppedByHiding)
{
    Fixture f;
    TvDBDTable* customers = f.Add("CUSTOMERS", {20, 20});
    TvDBDTable* orders = f.Add("ORDERS", {300, 20});
    QString proposed, fieldsAsked, refFieldsAsked, holderAsked;
    // Returning true accepts the proposal, and the diagram then creates the relation itself,
    // without a foreign key in the database. The field names are filled in from the two rows that
    // were clicked: the second gives the holder's field, the first the referenced one.
    f.model.CreateVirtualRelation = [&](QObject*, QString& name, const QString& pk,
                                        QString& fields, QString&, QString& refTable,
                                        QString& refFields) {
        proposed = name;
        holderAsked = pk;
        fieldsAsked = fields;
        refFieldsAsked = refFields;
        EXPECT_EQ(refTable, QString("CUSTOMERS"));
        return true;
    };
    f.model.SetAdder(vDBDNewVirtualRelationAdder(&f.model));
    f.page->HotObject = customers->FindAttribute("ID", 0);
    f.model.Adder()->MouseDown(nullptr, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, {30, 30},
                               {30, 30}, hkBody);
    f.page->HotObject = orders->FindAttribute("CUSTOMER_ID", 0);
    f.model.Adder()->MouseDown(nullptr, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, {310, 30},
                               {310, 30}, hkBody);
    EXPECT_EQ(proposed, QString("vr_ORDERS_CUSTOMERS"));
    EXPECT_EQ(holderAsked, QString("ORDERS"));
    EXPECT_EQ(fieldsAsked, QString("CUSTOMER_ID"));
    EXPECT_EQ(refFieldsAsked, QString("ID"));
    ASSERT_EQ(orders->VirtualRelations.size(), 1u);
    auto* vr = qobject_cast<TvDBDVirtualRelation*>(orders->VirtualRelations[0]);
    ASSERT_NE(vr, nullptr);
    EXPECT_TRUE(vr->Visible());
    EXPECT_EQ(vr->Source(), orders);
    EXPECT_EQ(vr->Dest(), customers);
    EXPECT_EQ(vr->RelationType(), rkVirtual);
    EXPECT_EQ(vr->Line()->GetPenStyle(), Qt::DotLine);
    EXPECT_TRUE(orders->AllRelations.empty()); // virtual ones are kept apart

    // The fields travel as one comma-separated text, which has to be split and trimmed into two
    // names. The referenced table and fields are left as they were passed, so the relation must
    // keep CUSTOMERS as its Dest.
    f.model.EditVirtualRelation = [](QObject*, QString& name, const QString&, QString& fields,
                                     QString&, QString&, QString&, bool& refresh) {
        name = "vr_renamed";
        fields = "CUSTOMER_ID, AMOUNT";
        refresh = true;
    };
    vDBDEditVirtualRelation(&f.model, vr);
    EXPECT_EQ(vr->Name(), QString("vr_renamed"));
    EXPECT_EQ(vr->FieldNames, QStringList({"CUSTOMER_ID", "AMOUNT"}));
    EXPECT_EQ(vr->Dest(), customers);

    // Dropping a virtual relation hides it and does not free it. The same pointer has to stay
    // valid, because Undo brings back this very object.
    vr->Drop();
    EXPECT_FALSE(vr->Visible());
    f.model.Undo();
    EXPECT_TRUE(vr->Visible());
}

TEST(DiagramNotations, SymbolPointsOverTheFourSides)
{
    // The child end at P0 = (200, 200); the route leaves it towards P1.
    struct Case {
        const char* what;
        QPoint p1;
        QPoint dot;        // IDEF1X dot centre
        QPoint bar0, bar1; // IE child bar
        QPoint circle;     // IE child circle, when optional
    };
    const Case cases[] = {
        {"down", {200, 300}, {200, 205}, {195, 210}, {205, 210}, {200, 215}},
        {"up", {200, 100}, {200, 195}, {195, 190}, {205, 190}, {200, 185}},
        {"left", {100, 200}, {195, 200}, {190, 195}, {190, 205}, {185, 200}},
        {"right", {300, 200}, {205, 200}, {210, 195}, {210, 205}, {215, 200}},
    };
    for (const Case& c : cases) {
        for (bool optional : {false, true}) {
            Fixture f;
            auto* r = TvDBDFloatObject::New<TvDBDVirtualRelation>(f.page, nullptr);
            r->SetVisible(true);
            // The last point adds a horizontal segment at the parent end, so the child symbols
            // must take their direction from the first segment and not from the line as a whole.
            r->Line()->SetPoints({QPoint(200, 200), c.p1, c.p1 + QPoint(40, 0)});
            r->SetPartChild(optional);
            r->SetPartParent(true);
            // With ccExactly the label shows the number itself, here 12, in place of a letter.
            r->SetChildCardinalityType(ccExactly);
            r->SetChildCardinality(12);
            auto* idef = dynamic_cast<TvDBDRelationStyleIDEF1X*>(r->StyleController());
            ASSERT_NE(idef, nullptr);
            idef->Apply();
            EXPECT_EQ(idef->ChildDot->GetCenter(), c.dot) << c.what;
            // Just the fill tells the two states apart: white for an optional child end, black for
            // a required one.
            EXPECT_EQ(idef->ChildDot->GetBrushColor(), optional ? 0xFFFFFF : 0) << c.what;
            EXPECT_EQ(idef->CardinalityLabel->Text(), QString("12")) << c.what;
            // The label's size depends on the font, so it is measured and not written into the
            // table. It matters wherever the label sits above or left of the dot, as its base
            // point is the top left corner.
            const int32_t w = idef->CardinalityLabel->GetObjRect().Width();
            const int32_t h = idef->CardinalityLabel->GetObjRect().Height();
            const QPoint label = idef->CardinalityLabel->GetBasePoint();
            if (QString(c.what) == "down")
                EXPECT_EQ(label, QPoint(c.dot.x() + 5, c.dot.y() + 5)) << c.what;
            else if (QString(c.what) == "left")
                EXPECT_EQ(label, QPoint(c.dot.x() - w - 9, c.dot.y() - h - 5)) << c.what;
            else
                EXPECT_EQ(label, QPoint(c.dot.x() + 5, c.dot.y() - h - 5)) << c.what;
            // The parent diamond around the point 5 before the parent end.
            EXPECT_TRUE(idef->ParentDiamond->Visible()) << c.what;

            // Changing the notation gives the relation a different controller, so it is fetched
            // again here and idef is not used past this point.
            f.Options().SetNotation(mnIE);
            auto* ie = dynamic_cast<TvDBDRelationStyleIE*>(r->StyleController());
            ASSERT_NE(ie, nullptr) << c.what;
            ie->Apply();
            EXPECT_TRUE(ie->CrowsFoot->Visible()) << c.what;
            // The middle point of the crow's foot lies on the centre of the bar: for "down" (195,
            // 210) + (10, 0) / 2 = (200, 210). It is expected there whether or not the bar itself
            // is shown.
            EXPECT_EQ(ie->CrowsFoot->AbsPoint(1), c.bar0 + (c.bar1 - c.bar0) / 2) << c.what;
            // Bar and circle exclude each other: a required child end shows the bar, an optional
            // one the circle.
            EXPECT_EQ(ie->ChildBar->Visible(), !optional) << c.what;
            EXPECT_EQ(ie->ChildCircle->Visible(), optional) << c.what;
            if (optional) {
                EXPECT_EQ(ie->ChildCircle->GetCenter(), c.circle) << c.what;
            } else {
                EXPECT_EQ(ie->ChildBar->AbsPoint(0), c.bar0) << c.what;
                EXPECT_EQ(ie->ChildBar->AbsPoint(1), c.bar1) << c.what;
            }
            EXPECT_TRUE(ie->ParentCircle->Visible()) << c.what;
        }
    }
}

TEST(DiagramNotations, DashStyleAndCardinalityText)
{
    struct Case {
        uint8_t type;
        Qt::PenStyle style;
    };
    // The pen style depends on the relation type alone, so each pair is tried under both notations
    // and must give the same style.
    const Case styles[] = {{rkIdentifying, Qt::SolidLine},
                           {rkNonIdentifying, Qt::DashLine},
                           {rkDashDot, Qt::DashDotLine},
                           {rkVirtual, Qt::DotLine}};
    for (TvdModelNotation notation : {mnIDEF1x, mnIE})
        for (const Case& c : styles) {
            Fixture f;
            f.Options().SetNotation(notation);
            auto* r = TvDBDFloatObject::New<TvDBDRelation>(f.page, nullptr);
            r->Line()->SetPoints({QPoint(0, 0), QPoint(100, 0)});
            r->SetRelationType(c.type);
            r->StyleController()->Apply();
            EXPECT_EQ(r->Line()->GetPenStyle(), c.style) << int(c.type) << " " << notation;
        }
    // A cardinality without a letter gives an empty text, as both ccNone and the value 9 do, and
    // an empty label must be hidden.
    const std::pair<uint8_t, const char*> texts[] = {
        {ccNone, ""}, {ccZeroOrOne, "Z"}, {ccOneOrMore, "P"}, {9, ""}};
    for (const auto& [type, text] : texts) {
        Fixture f;
        auto* r = TvDBDFloatObject::New<TvDBDRelation>(f.page, nullptr);
        r->Line()->SetPoints({QPoint(0, 0), QPoint(100, 0)});
        r->SetChildCardinalityType(type);
        auto* idef = dynamic_cast<TvDBDRelationStyleIDEF1X*>(r->StyleController());
        idef->Apply();
        EXPECT_EQ(idef->CardinalityLabel->Text(), QString(text)) << int(type);
        EXPECT_EQ(idef->CardinalityLabel->Visible(), QString(text) != "") << int(type);
    }
}

TEST(DiagramNotations, NotationChangeRechoosesEveryController)
{
    Fixture f;
    TvDBDTable* customers = f.Add("CUSTOMERS", {20, 20});
    TvDBDTable* orders = f.Add("ORDERS", {300, 20});
    TvDBDTable* lines = f.Add("ORDER_LINES", {300, 250});
    f.Relate({customers, orders, lines});
    std::vector<TvDBDBaseRelation*> relations;
    for (TvDBDBaseTable* t : {orders, lines})
        for (TvDBDFloatObject* obj : t->ForeignKeyRelations)
            relations.push_back(qobject_cast<TvDBDBaseRelation*>(obj));
    ASSERT_EQ(relations.size(), 2u);
    std::vector<TvDBDRelationStyleController*> before;
    for (auto* r : relations) {
        ASSERT_EQ(r->StyleController()->Notation(), mnIDEF1x);
        before.push_back(r->StyleController());
    }
    // Setting the notation already in force must keep the same controller objects, which is why
    // pointers are compared here. The real change below compares Notation() instead, since the old
    // pointers no longer count.
    f.Options().SetNotation(mnIDEF1x);
    for (size_t i = 0; i < relations.size(); ++i)
        EXPECT_EQ(relations[i]->StyleController(), before[i]);
    f.Options().SetNotation(mnIE);
    for (auto* r : relations)
        EXPECT_EQ(r->StyleController()->Notation(), mnIE);
}

// Three tables and their foreign keys against checked-in pictures, one per notation
// (HARLOCK_UPDATE_GOLDEN=1 writes them anew).
TEST(DiagramNotations, Pictures)
{
    // Unset or non-numeric values read as 0, so the pictures are rewritten just when the variable
    // is exactly 1.
    const bool update = qEnvironmentVariableIntValue("HARLOCK_UPDATE_GOLDEN") == 1;
    const std::pair<TvdModelNotation, const char*> notations[] = {{mnIDEF1x, "idef1x"},
                                                                  {mnIE, "ie"}};
    for (const auto& [notation, name] : notations) {
        Fixture f;
        f.Options().SetNotation(notation);
        f.Options().SetDrawFKNames(true);
        f.host.Tables["ORDERS"][2].Params.NotNull = false;
        TvDBDTable* customers = f.Add("CUSTOMERS", {20, 20});
        TvDBDTable* orders = f.Add("ORDERS", {300, 20});
        TvDBDTable* lines = f.Add("ORDER_LINES", {300, 200});
        f.Relate({customers, orders, lines});
        // A new QImage has undefined pixels, so Paint has to cover the whole 520 by 320 area for
        // the comparison to be repeatable.
        QImage image(QSize(520, 320), QImage::Format_RGB32);
        {
            // The inner block destroys the painter, which ends painting before the image is saved
            // or compared.
            QPainter p(&image);
            f.page->Paint(p, TvDBDScalingSystem(100, 0, 0), false, nullptr);
        }
        const QString file =
            QStringLiteral(HARLOCK_TEST_DATA_DIR "/designer/relations-%1.png").arg(name);
        if (update)
            image.save(file);
        // Read back even after an update, so a failed save shows up as a missing or different
        // picture.
        const QImage expected(file);
        ASSERT_FALSE(expected.isNull()) << file.toStdString();
        // QImage treats images of different formats as unequal, and a loaded file may come in
        // another format than the painted image, so it is converted first.
        EXPECT_EQ(image, expected.convertToFormat(QImage::Format_RGB32)) << name;
    }
}

TEST(DiagramRelations, MetadataGivesTheRelationAndItsCardinality)
{
    for (bool uniqueKey : {false, true}) {
        Fixture f;
        // PARENT and CHILD do not exist in the fake host's maps, so columns, keys and the relation
        // can come from this event alone.
        f.model.GetEntityMetadata = [uniqueKey](QObject*, const QString& name,
                                                TvDBDEntityMetadata& m) {
            auto column = [&m](const char* n, bool notNull) {
                auto c = std::make_unique<TvDBDColumnEntry>();
                c->Name = n;
                c->NotNull = notNull;
                m.Columns.push_back(std::move(c));
            };
            m.PrimaryKey = std::make_unique<TvDBDKeyEntry>();
            column("ID", true);
            m.PrimaryKey->Columns = QStringList{"ID"};
            // The parent ends here with its single key column; just the child goes on to get a
            // foreign key.
            if (name != "CHILD")
                return;
            // P_ID is not part of the child's primary key, so a unique key is the one thing that
            // can limit the number of children.
            column("P_ID", true);
            auto fk = std::make_unique<TvDBDKeyEntry>();
            fk->Name = "FK_CHILD_PARENT";
            fk->Caption = "child of";
            fk->Columns = QStringList{"P_ID"};
            fk->RefItem = "PARENT";
            fk->RefColumns = QStringList{"ID"};
            m.ForeignKeys.push_back(std::move(fk));
            // A unique key on exactly the foreign key's columns allows at most one child row for
            // each parent row, hence ccZeroOrOne and the letter Z. Without it the cardinality
            // stays ccNone and the label is empty.
            if (uniqueKey) {
                auto uk = std::make_unique<TvDBDKeyEntry>();
                uk->Columns = QStringList{"P_ID"};
                m.UniqueKeys.push_back(std::move(uk));
            }
        };
        TvDBDTable* parent = f.Add("PARENT", {20, 20});
        TvDBDTable* child = f.Add("CHILD", {300, 20});
        f.Relate({parent, child});
        TvDBDRelation* r = RelationOf(child, "FK_CHILD_PARENT");
        ASSERT_NE(r, nullptr) << uniqueKey;
        EXPECT_EQ(r->DisplayName(), QString("child of"));
        EXPECT_EQ(r->Dest(), parent);
        EXPECT_EQ(r->ChildCardinalityType(), uniqueKey ? ccZeroOrOne : ccNone);
        auto* idef = dynamic_cast<TvDBDRelationStyleIDEF1X*>(r->StyleController());
        EXPECT_EQ(idef->CardinalityLabel->Text(), QString(uniqueKey ? "Z" : ""));
    }
}

TEST(DiagramRelations, DoubleClickAsksTheHostAndPopupsNameTheObject)
{
    Fixture f;
    TvDBDTable* customers = f.Add("CUSTOMERS", {20, 20});
    TvDBDTable* orders = f.Add("ORDERS", {300, 20});
    f.Relate({customers, orders});
    TvDBDRelation* r = RelationOf(orders, "FK_ORDERS_CUSTOMERS");
    QString edited, holder;
    f.model.EditRelation = [&](QObject*, const QString& name, const QString& pk, bool& refresh) {
        edited = name;
        holder = pk;
        refresh = true;
    };
    // Changed after the diagram has read its relations, so the new text can only arrive through
    // the refresh that the edit handler asks for.
    f.host.Relations["FK_ORDERS_CUSTOMERS"].DisplayName = "orders of a customer";
    r->DblClick(nullptr, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier, {}, {}, hkBody);
    EXPECT_EQ(edited, QString("FK_ORDERS_CUSTOMERS"));
    EXPECT_EQ(holder, QString("ORDERS"));
    EXPECT_EQ(RelationOf(orders, "FK_ORDERS_CUSTOMERS")->DisplayName(),
              QString("orders of a customer"));
    // r is still in use after that refresh, so the refresh must update the existing relation and
    // not replace it.
    r->BeforePopup();
    EXPECT_EQ(f.model.PopupObject, r);
    // A row names itself as the popup object, not the table that contains it.
    orders->GetItem(1)->BeforePopup();
    EXPECT_EQ(f.model.PopupObject, orders->GetItem(1));
    customers->BeforePopup();
    EXPECT_EQ(f.model.PopupObject, customers);
}

TEST(DiagramRelations, LookSettersReachLabelAndLineButTheLabelStaysGreyItalic)
{
    Fixture f;
    auto* r = TvDBDFloatObject::New<TvDBDRelation>(f.page, nullptr);
    // Applies the relation's own attributes to itself first, so the setters below are checked on
    // an object whose look has already been handed on once.
    r->ApplyObjectAttr(r->GetObjectAttr());
    r->SetPenColor(0x0000FF);
    r->SetFontSize(14);
    r->SetFontColor(0x00FF00);
    EXPECT_EQ(r->Line()->GetPenColor(), 0x0000FF);
    EXPECT_EQ(r->NameLabel->GetPenColor(), 0x0000FF);
    EXPECT_EQ(r->NameLabel->GetFontSize(), 14);
    // Pen colour and font size pass through to the label, but the font colour does not: it keeps
    // 0x808080 although 0x00FF00 was set.
    EXPECT_EQ(r->NameLabel->GetFontColor(), 0x808080);
    EXPECT_TRUE(r->NameLabel->GetFontStyle() & TFont::fsItalic);
}
