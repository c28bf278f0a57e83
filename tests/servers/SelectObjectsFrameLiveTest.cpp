// The object selection frame over a scratch database and the program's server object.

#include "tests/servers/LiveServersSupport.h"

#include "metamodel/servers/NodeKinds.h"
#include "shell/controls/dnDualList.h"
#include "servers/IBSelectObjectFm.h"
#include "shell/frames/BaseSelectObjectsFm.h"
#include "widgets/treelist/TreeList.h"

#include <memory>

using namespace harlock;
using namespace harlock::test;

namespace {

// Two tables and one view, so that switching between the kinds changes the list. There is no
// procedure, which gives one test a kind without objects.
const char* const kSchema[] = {
    "CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(40))",
    "CREATE TABLE ORDERS (ID INTEGER NOT NULL PRIMARY KEY, CUSTOMER_ID INTEGER)",
    "CREATE VIEW V_ORDERS (ID) AS SELECT ID FROM ORDERS",
};

QStringList Texts(TcxTreeList* list)
{
    QStringList texts;
    for (int i = 0; i < list->Count(); ++i)
        texts << list->Items(i)->Texts(0);
    return texts;
}

struct LiveSelectObjects : LiveServersTest {
    LiveSelectObjects() : LiveServersTest("servers_selectobjects", kSchema, "selobjects") {}
    void SetUp() override
    {
        LiveServersTest::SetUp();
        // A fatal failure or a skip in the base set-up returns only from that method, so it has to
        // be looked at here. Without the check the frame would be created with no scratch database
        // behind it.
        if (HasFatalFailure() || IsSkipped())
            return;
        frame.reset(CreateForm<TBaseSelectObjectsFrame>(nullptr));
        frame->OnSelectionChanged = [this] { ++changes; };
    }
    void TearDown() override
    {
        // The frame is released before the base class takes down the database, since the tests
        // have handed the frame a pointer to it.
        frame.reset();
        LiveServersTest::TearDown();
    }
    QStringList Available() { return Texts(frame->dlObjects->AvailableList()); }
    QStringList Chosen() { return Texts(frame->dlObjects->SelectedList()); }
    void Choose(const QString& name)
    {
        TcxTreeList* list = frame->dlObjects->AvailableList();
        // Clears what was selected before, so that only the named object moves. AddItems(false)
        // moves the selected rows, as a click on the button for a single item would.
        list->ClearSelection();
        TcxTreeListNode* node = list->FindNodeByText(name, 0);
        // The assertion leaves only this helper. The test goes on, and its next check of the lists
        // then fails too.
        ASSERT_NE(node, nullptr) << name.toStdString();
        list->SetFocusedNode(node);
        node->SetSelected(true);
        frame->dlObjects->AddItems(false);
    }
    std::unique_ptr<TBaseSelectObjectsFrame> frame;
    int changes = 0;
};

} // namespace

TEST_F(LiveSelectObjects, ADisconnectedDatabaseIsConnectedOnlyWhileListing)
{
    // The fixture hands over a connected database, so the connection is closed first to see
    // whether the frame opens one by itself.
    Db().Disconnect();
    ASSERT_FALSE(Db().GetConnected());
    frame->SetDatabase(&Db());
    EXPECT_TRUE(Available().isEmpty()); // no kind yet
    EXPECT_FALSE(Db().GetConnected());
    // Choosing the kind is what triggers the listing. The frame connects for it, fills the list
    // and puts the connection back as it found it, so a database that was closed is closed again
    // afterwards.
    frame->SetObjectKind(nkTable);
    EXPECT_EQ(Available(), QStringList({"CUSTOMERS", "ORDERS"}));
    EXPECT_FALSE(Db().GetConnected());
}

TEST_F(LiveSelectObjects, TheSelectionOfAKindSurvivesSwitchingKinds)
{
    frame->SetDatabase(&Db());
    frame->SetObjectKind(nkTable);
    Choose(QStringLiteral("ORDERS"));
    EXPECT_EQ(Chosen(), QStringList({"ORDERS"}));
    EXPECT_EQ(Available(), QStringList({"CUSTOMERS"}));
    // Moving one object reports one change. The count is read before the kind is switched, so it
    // covers this move alone.
    EXPECT_EQ(changes, 1);

    frame->SetObjectKind(nkView);
    EXPECT_EQ(Available(), QStringList({"V_ORDERS"}));
    EXPECT_TRUE(Chosen().isEmpty());
    frame->SetObjectKind(nkTable);
    // The selection is kept apart from the two lists, which are filled anew for each kind. ORDERS
    // therefore returns to the chosen side and is left out of the available one.
    EXPECT_EQ(Chosen(), QStringList({"ORDERS"}));
    EXPECT_EQ(Available(), QStringList({"CUSTOMERS"}));

    // One record per name and kind, however it is chosen again.
    frame->SetSelection(nkTable, {"ORDERS", "CUSTOMERS", "ORDERS"});
    QStringList names;
    frame->GetSelectedNames(nkTable, names, false);
    // ORDERS was passed twice, and had also been chosen by hand earlier, but appears once. The
    // names keep the order in which they were first given, not that of the tables in the list.
    EXPECT_EQ(names, QStringList({"ORDERS", "CUSTOMERS"}));
    EXPECT_EQ(frame->Selection().size(), 2u);
    // The list still holds two names from the call above, so the empty result also shows that the
    // call replaces the contents and does not append.
    frame->GetSelectedNames(nkView, names, false);
    EXPECT_TRUE(names.isEmpty());

    // Removing takes the record away.
    frame->dlObjects->RemoveItems(true);
    frame->GetSelectedNames(nkTable, names, false);
    EXPECT_TRUE(names.isEmpty());
    // Both tables return in the sorted order of the listing, although they were chosen in the
    // opposite order.
    EXPECT_EQ(Available(), QStringList({"CUSTOMERS", "ORDERS"}));
}

TEST_F(LiveSelectObjects, AnEmptyKindGivesAnEmptyListAndADatabaseChangeClearsTheSelection)
{
    frame->SetDatabase(&Db());
    // The schema has no procedures, so an empty kind has to give two empty lists without an error.
    frame->SetObjectKind(nkProcedure);
    EXPECT_TRUE(Available().isEmpty());
    EXPECT_TRUE(Chosen().isEmpty());
    frame->SetObjectKind(nkTable);
    Choose(QStringLiteral("CUSTOMERS"));
    ASSERT_EQ(frame->Selection().size(), 1u);
    // Taking the database away drops the records of the selection as well as the rows, since the
    // names belong to the database that was set before.
    frame->SetDatabase(nullptr);
    EXPECT_TRUE(frame->Selection().empty());
    EXPECT_TRUE(Available().isEmpty());
}

namespace {

// The program's own service tables with their generators and triggers beside a user's.
const char* const kServiceSchema[] = {
    "CREATE TABLE T (ID INTEGER)",
    "CREATE GENERATOR G",
    "CREATE TRIGGER T_BI FOR T BEFORE INSERT AS BEGIN NEW.ID = GEN_ID(G, 1); END",
    "CREATE TABLE TOLV_FAVORITES_STORAGE (ID INTEGER, BODY BLOB SUB_TYPE TEXT)",
    "CREATE GENERATOR TOLV_FAVORITES_STORAGE_ID_GEN",
    "CREATE TRIGGER TOLV_FAVORITES_STORAGE_ID_TR FOR TOLV_FAVORITES_STORAGE BEFORE INSERT AS "
    "BEGIN NEW.ID = GEN_ID(TOLV_FAVORITES_STORAGE_ID_GEN, 1); END",
    "CREATE TABLE WYB$REPORTS (ID INTEGER, REPNAME VARCHAR(80))",
    "CREATE GENERATOR WYB$REPORTS_ID_GEN",
    "CREATE TRIGGER AI_WYB$REPORTS_ID FOR WYB$REPORTS BEFORE INSERT AS "
    "BEGIN NEW.ID = GEN_ID(WYB$REPORTS_ID_GEN, 1); END",
};

struct LiveServiceObjectsPicker : LiveServersTest {
    LiveServiceObjectsPicker() : LiveServersTest("servers_servicepicker", kServiceSchema, "servicepicker") {}
};

} // namespace

// The InterBase/Firebird picker never offers the program's own tables and generators; the
// base picker lists every object.
TEST_F(LiveServiceObjectsPicker, TheProgramsOwnObjectsAreNeverOffered)
{
    // Both frames are held through the base type, so the same calls run over either one and a
    // difference in the lists comes from the class that was created.
    std::unique_ptr<TBaseSelectObjectsFrame> base(CreateForm<TBaseSelectObjectsFrame>(nullptr));
    std::unique_ptr<TBaseSelectObjectsFrame> picker(CreateForm<TIBSelectObjectsFrame>(nullptr));
    struct Case {
        int32_t kind;
        QStringList offered;
        // The number of objects the base picker lists, or -1 where it is not asked. For tables
        // this is 3: T and the two service tables, of which the other picker shows T alone.
        int baseCount;
    } cases[] = {
        {nkTable, {"T"}, 3},
        {nkGenerator, {"G"}, 3},
        // Triggers come from the model's light list, which only this picker reads.
        {nkTrigger, {"T_BI"}, -1},
    };
    for (TBaseSelectObjectsFrame* frame : {base.get(), picker.get()})
        frame->SetDatabase(&Db());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The trigger case matters because the service triggers follow no single naming pattern:
        // one starts with the name of its table, the other has it in the middle. Neither may be
        // offered.
        picker->SetObjectKind(c.kind);
        EXPECT_EQ(Texts(picker->dlObjects->AvailableList()), c.offered);
        if (c.baseCount < 0)
            continue;
        base->SetObjectKind(c.kind);
        EXPECT_EQ(base->dlObjects->AvailableList()->Count(), c.baseCount);
    }
}
