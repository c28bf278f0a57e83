/*
 * Checks that a node shown in several trees stays in step. The fixture builds a main tree, copies
 * two of its subtrees into tab trees, and gives the mirror a callback that lists each tab with its
 * main node and path. Renames and insertions are made by hand in one tree and then reported to the
 * mirror, while deleting and rebuilding are done by the mirror itself. The tests then compare
 * captions, payloads and child order across the trees.
 */
#include "tests/explorer/ExplorerTestSupport.h"

#include "explorer/ExplorerMirror.h"
#include "shell/frames/ObjectKindImages.h"

using namespace harlock;
using namespace harlock::test;

namespace {

// A main tree with one database (Tables: ORDERS, ITEMS) and two tab trees: one rooted at
// the Tables folder, one rooted at ORDERS; each tab keeps a path.
class ExplorerMirrorTest : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        Db = AddDatabase("main");
        for (auto* tree : {&Main, &TabA, &TabB}) {
            *tree = std::make_unique<TcxTreeList>();
            (*tree)->CreateColumn();
        }
        Ops = std::make_unique<TExplorerTree>(Main.get());
        Ops->Fill(Databases(), {false, false, false});
        Database = Ops->FindDatabaseNode(Db);
        Tables = AddExplorerNode(Main.get(), Database, "Tables", GetObjectImageIndex(2),
                                 TExplorerObject::CreateForNode(Db, pkKindFolder, {}));
        Orders = AddExplorerNode(Main.get(), Tables, "ORDERS", 2,
                                 TExplorerObject::CreateForNode(Db, 2, "ORDERS"));
        Fields = AddExplorerNode(Main.get(), Orders, "Fields", 43,
                                 TExplorerObject::CreateForNode(Db, 4, {}, "ORDERS", {}, {}, {}, 2));
        AddExplorerNode(Main.get(), Fields, "AMOUNT", 4,
                        TExplorerObject::CreateForNode(Db, 4, "AMOUNT", "ORDERS", {}, {}, {}, 2));
        Items = AddExplorerNode(Main.get(), Tables, "ITEMS", 2,
                                TExplorerObject::CreateForNode(Db, 2, "ITEMS"));
        // The copies are taken only once the main subtree is complete. They are snapshots: a node
        // added to the main tree later stays out of the tabs until the mirror carries it over.
        CopyNodeInto(TabA.get(), nullptr, nullptr, Tables);
        CopyNodeInto(TabB.get(), nullptr, nullptr, Orders);
        PathA = Ops->BuildNodePath(Tables, false);
        PathB = Ops->BuildNodePath(Orders, false);
        Mirror.SetMainTree(Main.get());
        // The list is built anew at each call and passes the paths by address, so the mirror can
        // rewrite a caption inside PathA or PathB directly.
        Mirror.Views = [this] {
            return QList<TMirrorView>{{TabA.get(), Tables, &PathA}, {TabB.get(), Orders, &PathB}};
        };
    }
    // Returns the first direct child with this caption, or null. A null node is accepted, so
    // nested lookups give null instead of crashing when an outer one misses.
    static TcxTreeListNode* Child(TcxTreeListNode* node, const QString& caption)
    {
        for (int i = 0; node && i < node->Count(); ++i)
            if (node->Items(i)->Texts(0) == caption)
                return node->Items(i);
        return nullptr;
    }
    // Keeps the order of the tree, so comparing the list checks positions as well as names. A null
    // node gives the same empty list as a node without children.
    static QStringList Children(TcxTreeListNode* node)
    {
        QStringList list;
        for (int i = 0; node && i < node->Count(); ++i)
            list << node->Items(i)->Texts(0);
        return list;
    }

    TIFDatabase* Db = nullptr;
    // Members are destroyed in reverse order, so Mirror and Ops go before the trees whose raw
    // pointers they were given.
    std::unique_ptr<TcxTreeList> Main, TabA, TabB;
    std::unique_ptr<TExplorerTree> Ops;
    TcxTreeListNode *Database = nullptr, *Tables = nullptr, *Orders = nullptr, *Fields = nullptr,
                    *Items = nullptr;
    TNodePath PathA, PathB;
    TExplorerMirror Mirror;
};

TEST_F(ExplorerMirrorTest, CopiesAreFoundFromAnyTree)
{
    TcxTreeListNode* inA = Child(TabA->Items(0), "ORDERS");
    ASSERT_TRUE(inA);
    struct Case {
        const char* name;
        TcxTreeListNode* start;
        // The main node counts too: ORDERS is in the main tree, TabA and TabB, which makes 3,
        // while ITEMS is missing from TabB and gives 2.
        int copies;
    };
    const Case cases[] = {
        {"main tree node shown in both tabs", Orders, 3},
        {"tab copy leads to the same copies", inA, 3},
        {"the other tab's top node", TabB->Items(0), 3},
        {"a node only one tab shows", Items, 2},
        {"a database node no tab shows", Database, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QList<TNodeCopy> copies = Mirror.CollectNodeCopies(c.start);
        // A fatal check, because first() below needs a list that is not empty.
        ASSERT_EQ(copies.size(), c.copies);
        EXPECT_EQ(copies.first().Node, Mirror.GetMainTreeNode(c.start));
        // The main tree's node comes first and has view -1, as it belongs to no tab.
        EXPECT_EQ(copies.first().View, -1);
        for (const TNodeCopy& copy : copies)
            EXPECT_EQ(copy.Node->Texts(0), c.start->Texts(0));
    }
    EXPECT_EQ(Mirror.GetMainTreeNode(Child(Child(TabB->Items(0), "Fields"), "AMOUNT")),
              Child(Fields, "AMOUNT"));
}

TEST_F(ExplorerMirrorTest, RenameFollowsInEveryTreeAndTabPath)
{
    // Renamed from a tab copy: the main node, the other tab's root and its path follow.
    TcxTreeListNode* inA = Child(TabA->Items(0), "ORDERS");
    // Payload name and caption are separate values, so both are set on the starting copy before
    // the call, which takes the new name first and the old one second.
    NodePayload(inA)->AssignName("SALES");
    inA->SetTexts(0, "SALES");
    Mirror.RenameNodeEverywhere(inA, "SALES", "ORDERS");
    EXPECT_EQ(Orders->Texts(0), "SALES");
    EXPECT_EQ(NodePayload(Orders)->Name, "SALES");
    EXPECT_EQ(TabB->Items(0)->Texts(0), "SALES");
    EXPECT_EQ(NodePayload(TabB->Items(0))->Name, "SALES");
    EXPECT_EQ(PathB.last().Caption, "SALES");
    // The path of the tab rooted above keeps its elements.
    EXPECT_EQ(PathA, Ops->BuildNodePath(Tables, false));

    // A path element of another kind with the old caption is left alone.
    PathB.last().Kind = 5;
    // This call starts from the main node, whose caption was not changed beforehand, and both tabs
    // still go back to ORDERS.
    Mirror.RenameNodeEverywhere(Orders, "ORDERS", "SALES");
    EXPECT_EQ(PathB.last().Caption, "SALES");
    EXPECT_EQ(TabB->Items(0)->Texts(0), "ORDERS");
    // Index 0 shows that the copy was renamed in place and stayed ahead of ITEMS.
    EXPECT_EQ(Child(TabA->Items(0), "ORDERS"), TabA->Items(0)->Items(0));
}

TEST_F(ExplorerMirrorTest, DeleteAndMirrorNewNodes)
{
    // Deleting the copies only keeps the node itself.
    Mirror.DeleteNodeEverywhere(Items, false);
    EXPECT_EQ(Children(TabA->Items(0)), QStringList({"ORDERS"}));
    EXPECT_EQ(Children(Tables), QStringList({"ORDERS", "ITEMS"}));
    // Mirrored back at its place, with its payload copied.
    Mirror.MirrorNewNode(Items);
    EXPECT_EQ(Children(TabA->Items(0)), QStringList({"ORDERS", "ITEMS"}));
    // The pointers are compared, not the contents: each tree's node needs a payload object of its
    // own.
    EXPECT_NE(NodePayload(Child(TabA->Items(0), "ITEMS")), NodePayload(Items));
    // Mirroring a node that already has its copy must not add a second one.
    Mirror.MirrorNewNode(Items);
    EXPECT_EQ(Children(TabA->Items(0)), QStringList({"ORDERS", "ITEMS"}));

    // A node added in a tab reaches the main tree and the other tab, before its next sibling.
    TcxTreeListNode* fieldsB = Child(TabB->Items(0), "Fields");
    // The new node goes in before AMOUNT, the node passed as the third argument.
    TcxTreeListNode* added =
        InsertExplorerNode(TabB.get(), fieldsB, fieldsB->Items(0), "ID", 4,
                           TExplorerObject::CreateForNode(Db, 4, "ID", "ORDERS", {}, {}, {}, 2));
    Mirror.MirrorNewNode(added);
    EXPECT_EQ(Children(Fields), QStringList({"ID", "AMOUNT"}));
    EXPECT_EQ(Children(Child(Child(TabA->Items(0), "ORDERS"), "Fields")),
              QStringList({"ID", "AMOUNT"}));

    // An unloaded copy gets nothing; it loads from the main tree later.
    TcxTreeListNode* itemsA = Child(TabA->Items(0), "ITEMS");
    // The flag together with a count of zero is what makes this copy unloaded.
    itemsA->SetHasChildren(true);
    AddExplorerNode(Main.get(), Items, "Fields", 43);
    Mirror.MirrorNewNode(Items->Items(0));
    EXPECT_EQ(itemsA->Count(), 0);

    // Deleting everywhere from a tab copy takes the main node with it.
    int rootsLetGo = 0;
    // Fires once for ORDERS, although its child nodes and its tab copies are deleted along with
    // it.
    Mirror.OnMainNodeDeleting = [&](TcxTreeListNode*) { ++rootsLetGo; };
    Mirror.DeleteNodeEverywhere(Child(TabA->Items(0), "ORDERS"), true);
    EXPECT_EQ(Children(Tables), QStringList({"ITEMS"}));
    EXPECT_EQ(Children(TabA->Items(0)), QStringList({"ITEMS"}));
    EXPECT_EQ(TabB->Count(), 0);
    EXPECT_EQ(rootsLetGo, 1);
}

TEST_F(ExplorerMirrorTest, RebuildGivesCopiesTheMainChildren)
{
    // The main tree gains a child under ITEMS and loses those below ORDERS without the tabs being
    // told, so the rebuild has to both add and remove nodes below the first level.
    AddExplorerNode(Main.get(), Items, "Fields", 43);
    Child(Tables, "ORDERS")->Items(0)->DeleteChildren();
    Mirror.RebuildNodeInViews(Tables);
    TcxTreeListNode* top = TabA->Items(0);
    EXPECT_EQ(Children(top), QStringList({"ORDERS", "ITEMS"}));
    EXPECT_EQ(Children(Child(top, "ITEMS")), QStringList({"Fields"}));
    EXPECT_EQ(Child(Child(top, "ORDERS"), "Fields")->Count(), 0);
}

} // namespace
