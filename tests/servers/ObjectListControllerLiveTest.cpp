// The object-list controller over a scratch database: its popup items and its sort orders.

#include "tests/servers/LiveServersSupport.h"

#include "metamodel/servers/NodeKinds.h"
#include "servers/ObjectListController.h"
#include "widgets/bars/BarManager.h"
#include "widgets/treelist/TreeList.h"

#include <QWidget>

#include <memory>

using namespace harlock;
using namespace harlock::test;

namespace {

// The names alternate between the kinds, with the view BRAVO between the tables ALPHA and CHARLIE,
// so sorting by type and sorting by name give different rows.
const char* const kSchema[] = {
    "CREATE TABLE ALPHA (ID INTEGER)",
    "CREATE TABLE CHARLIE (ID INTEGER)",
    "CREATE VIEW BRAVO (ID) AS SELECT ID FROM ALPHA",
};

struct LiveObjectList : LiveServersTest {
    LiveObjectList() : LiveServersTest("servers_objectlist", kSchema, "objectlist") {}
    void SetUp() override
    {
        LiveServersTest::SetUp();
        // The base SetUp returns normally after a skip or a failure, with no database to use. The
        // members then stay null, which TearDown can handle.
        if (HasFatalFailure() || IsSkipped())
            return;
        host = std::make_unique<QWidget>();
        bars = new TBarManager(host.get(), QStringLiteral("bm"));
        list = new TcxTreeList(host.get(), QStringLiteral("tlObjects"));
        list->CreateColumn(QStringLiteral("Name"));
        menu = new TBarPopupMenu(bars, QStringLiteral("pmObjects"));
    }
    void TearDown() override
    {
        // The controller works on the list and the menu, so it goes before the host widget they
        // were built on, and the database goes last, as the controller was given a pointer to it.
        controller.reset();
        host.reset();
        LiveServersTest::TearDown();
    }
    void Make(std::initializer_list<int32_t> kinds, bool ownItem = false)
    {
        // The button is put in the menu before the controller exists, so a test can see where the
        // controller places its own items.
        if (ownItem) {
            auto* own = bars->AddItem<TBarButton>(QStringLiteral("bbOwn"));
            own->SetCaption(QStringLiteral("Own"));
            menu->ItemLinks().Add(own);
        }
        controller = std::make_unique<TObjectListController>(list, menu);
        // The order of the calls matters: it is the order of the kinds when sorting by type and of
        // the folders in the tree.
        for (int32_t kind : kinds)
            controller->AddKind(kind);
        controller->SetDatabase(&Db());
    }
    // The captions of the shown menu links.
    QStringList ShownItems()
    {
        QStringList captions;
        const TBarItemLinks& links = menu->ItemLinks();
        // Links without an item and items not set to ivAlways are left out, so the result is what
        // a user would see, in menu order.
        for (int i = 0; i < links.Count(); ++i)
            if (links[i].Item && links[i].Item->Visible() == ivAlways)
                captions << links[i].Item->Caption();
        return captions;
    }
    QStringList Rows()
    {
        QStringList rows;
        for (int i = 0; i < list->Count(); ++i)
            rows << list->Items(i)->Texts(0);
        return rows;
    }
    std::unique_ptr<QWidget> host;
    TBarManager* bars = nullptr;
    TcxTreeList* list = nullptr;
    TBarPopupMenu* menu = nullptr;
    std::unique_ptr<TObjectListController> controller;
};

} // namespace

TEST_F(LiveObjectList, OneKindWithoutSchemasOffersOnlyTheTreeItemAndRefresh)
{
    Make({nkTable});
    EXPECT_EQ(ShownItems(), QStringList({"As Tree", "Refresh"}));
    EXPECT_TRUE(controller->SortItems().isEmpty());
    EXPECT_TRUE(controller->IsKindShown(nkTable));
    // BRAVO is missing because views were not added as a kind.
    EXPECT_EQ(Rows(), QStringList({"ALPHA", "CHARLIE"}));
    // One kind lists no folders, even as a tree.
    controller->SetShowAsTree(true);
    EXPECT_EQ(Rows(), QStringList({"ALPHA", "CHARLIE"}));
}

TEST_F(LiveObjectList, TheLastUntickedKindTicksTheFirstAgain)
{
    Make({nkTable, nkView}, true);
    const QStringList shown = ShownItems();
    // Own, the two sort orders, As Tree, Refresh and one item for each of the two kinds make
    // seven.
    ASSERT_EQ(shown.size(), 7) << shown.join('|').toStdString();
    EXPECT_EQ(shown.first(), QStringLiteral("Own")); // the owner's items stay at the top
    EXPECT_TRUE(shown.contains(QStringLiteral("Sort by Type, Name")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Sort by Name")));
    // Unticks the tables and then the views. The second click would leave no kind at all, so the
    // controller turns the first one on again, and the tables are shown although they were
    // unticked first.
    for (TBarButton* item : controller->KindItems()) {
        item->SetDown(false);
        item->OnClick(item);
    }
    QList<int32_t> kinds;
    controller->GetShownKinds(kinds);
    EXPECT_EQ(kinds, QList<int32_t>({nkTable}));
    EXPECT_EQ(Rows(), QStringList({"ALPHA", "CHARLIE"}));
}

TEST_F(LiveObjectList, SortTypesOrderTheRowsAsTheirTableSays)
{
    Make({nkTable, nkView});
    struct Case {
        uint8_t type;
        QStringList rows;
    };
    // Type 0 lists every table before the views as the tables kind came first.
    for (const Case& c : {Case{TObjectListController::stTypeName, {"ALPHA", "CHARLIE", "BRAVO"}},
                          Case{TObjectListController::stName, {"ALPHA", "BRAVO", "CHARLIE"}},
                          Case{TObjectListController::stTypeName, {"ALPHA", "CHARLIE", "BRAVO"}}}) {
        // BRAVO, the only view, shows the order: last when sorted by type, in the middle when
        // sorted by name. The first sort type is repeated at the end to show that one can go back
        // to it.
        controller->SetSortType(c.type);
        EXPECT_EQ(Rows(), c.rows) << int(c.type);
    }
    // As a tree: a folder per kind in the kinds' order, the objects under them.
    controller->SetShowAsTree(true);
    ASSERT_EQ(list->Count(), 2);
    // A folder row stands for no object, so a null result tells it from the object rows beneath
    // it.
    EXPECT_EQ(TObjectListController::NodeObject(list->Items(0)), nullptr);
    EXPECT_EQ(list->Items(0)->Count(), 2);
    EXPECT_EQ(list->Items(1)->Count(), 1);
    EXPECT_EQ(list->Items(1)->Items(0)->Texts(0), QStringLiteral("BRAVO"));
}
