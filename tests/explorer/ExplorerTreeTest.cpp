/*
 * Runs TExplorerTree and the free helpers for adding, sorting and script-listing nodes against a
 * real tree list, and the script renamer against a temporary directory. The usual path is:
 * register databases in the repository, let Ops->Fill build the database nodes from Databases(),
 * hang extra nodes below them with AddExplorerNode, then compare nodes, captions or kinds. Fill
 * has to come before a database node is looked up, because the lookups walk what is in the tree.
 * Many tests run a table of cases through one tree, so state changed for one case is put back
 * before the next.
 */
#include "tests/explorer/ExplorerTestSupport.h"

#include "explorer/ExplorerRename.h"
#include "shell/CommonFunx.h"
#include "shell/frames/ObjectKindImages.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QScopeGuard>
#include <QTemporaryDir>

using namespace harlock;
using namespace harlock::test;

namespace {

// Adds a one-column tree and the TExplorerTree working on it to the repository of the base
// fixture. Nothing is filled in at set-up: a test registers its databases and calls Ops->Fill
// itself, as the display options differ from test to test.
class ExplorerTreeTest : public ExplorerTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because it creates the Repository that AddDatabase and
        // Databases() go through.
        ExplorerTest::SetUp();
        Tree = std::make_unique<TcxTreeList>(nullptr, QStringLiteral("MainTree"));
        // Captions are read and written as Texts(0), so the tree gets its one column before a node
        // is added.
        Tree->CreateColumn();
        Ops = std::make_unique<TExplorerTree>(Tree.get());
    }
    void TearDown() override
    {
        // Tears down in the reverse of SetUp: Ops was built on the raw Tree pointer, so it goes
        // before the tree, and both go before the base class drops the repository.
        Ops.reset();
        Tree.reset();
        ExplorerTest::TearDown();
    }
    // Registrations on two hosts: "alpha" and "gamma" on db1, "beta" on db2:3051.
    void Register()
    {
        // The order matters: it is neither alphabetical nor grouped by host, so sorted and
        // unsorted fills give different results. Tests also rely on the indexes it yields:
        // GetItem(0) is gamma, GetItem(1) beta and GetItem(2) alpha.
        AddDatabase("gamma", "db1");
        AddDatabase("beta", "db2", "3051");
        AddDatabase("alpha", "db1");
    }
    // Below a database node: the tables folder with ORDERS, its fields folder and a field.
    struct TObjects {
        TcxTreeListNode *Database, *Tables, *Table, *Fields, *Field;
    };
    // Needs a tree already filled with db, since the new nodes hang below the node found for it.
    // The nodes belong to the tree, so the returned pointers are good until the next Fill or until
    // their branch is deleted.
    TObjects AddObjects(TIFDatabase* db)
    {
        TObjects o{};
        o.Database = Ops->FindDatabaseNode(db);
        // The node's kind and its payload's kind differ here: the node carries the folder image of
        // kind 2, the payload pkKindFolder.
        o.Tables = AddExplorerNode(Tree.get(), o.Database, "Tables", GetObjectImageIndex(2),
                                   TExplorerObject::CreateForNode(db, pkKindFolder, {}));
        o.Table = AddExplorerNode(Tree.get(), o.Tables, "ORDERS", 2,
                                  TExplorerObject::CreateForNode(db, 2, "ORDERS"));
        // The fields folder has node kind 43, but its payload is of kind 4 like a field's. What
        // sets the two payloads apart is the object name: empty for the folder, AMOUNT for the
        // field.
        o.Fields =
            AddExplorerNode(Tree.get(), o.Table, "Fields", 43,
                            TExplorerObject::CreateForNode(db, 4, {}, "ORDERS", {}, {}, {}, 2));
        o.Field = AddExplorerNode(
            Tree.get(), o.Fields, "AMOUNT", 4,
            TExplorerObject::CreateForNode(db, 4, "AMOUNT", "ORDERS", {}, {}, {}, 2));
        return o;
    }

    std::unique_ptr<TcxTreeList> Tree;
    // Declared after Tree so that it is also destroyed first if the fixture is destroyed without
    // TearDown having reset the two.
    std::unique_ptr<TExplorerTree> Ops;
};

// Fills the same three registrations in the four combinations of host grouping and sorting, and
// checks that the database nodes look alike in each shape.
TEST_F(ExplorerTreeTest, ShapeAndLevelsWithAndWithoutHosts)
{
    Register();
    struct Case {
        bool hosts, sort;
        QStringList top;
        QStringList firstChildren;
        int32_t databaseLevel;
    };
    // With hosts, sorting reorders the databases inside a host: db1 goes from gamma, alpha to
    // alpha, gamma. The port becomes part of the host caption when one is set, hence db2:3051.
    // Without hosts the same flag orders the top level itself.
    const Case cases[] = {
        {true, false, {"db1", "db2:3051"}, {"gamma", "alpha"}, 0},
        {true, true, {"db1", "db2:3051"}, {"alpha", "gamma"}, 0},
        {false, false, {"gamma", "beta", "alpha"}, {}, 0},
        {false, true, {"alpha", "beta", "gamma"}, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "hosts " << c.hosts << " sort " << c.sort);
        // The flags are hosts, sort and hide disconnected. Fill replaces the earlier content;
        // otherwise the exact comparison of the top captions would fail from the second case on.
        Ops->Fill(Databases(), {c.hosts, c.sort, false});
        EXPECT_EQ(Captions(Tree.get()), c.top);
        if (c.hosts) {
            EXPECT_EQ(Captions(Tree.get(), Tree->Items(0)), c.firstChildren);
            // A host sits at level -1 so that databases are at level 0 in both shapes, and the
            // levels below them do not shift with the host option.
            EXPECT_EQ(Ops->GetNodeLevel(Tree->Items(0)), -1);
            EXPECT_EQ(Ops->GetNodeClass(Tree->Items(0)), 0);
            EXPECT_TRUE(IsHostNodeKind(NodeKind(Tree->Items(0))));
        }
        for (TManagerDatabase* db : Databases()) {
            TcxTreeListNode* node = Ops->FindDatabaseNode(db);
            // Fatal, unlike the checks after it, because the node is dereferenced from the next
            // line on.
            ASSERT_NE(node, nullptr);
            EXPECT_EQ(node->Texts(0), QString::fromUtf8(db->GetAlias()));
            EXPECT_EQ(NodeKind(node), nkDatabase);
            EXPECT_EQ(Ops->GetNodeLevel(node), c.databaseLevel);
            EXPECT_EQ(Ops->GetNodeClass(node), 2);
            EXPECT_EQ(NodePayload(node)->Kind, pkDatabase);
            // None of these databases has been connected, so 2 is the state a fresh registration
            // gets from the fill.
            EXPECT_EQ(NodePayload(node)->ConnectionState, 2);
            EXPECT_EQ(Ops->NodeDatabase(node), db);
        }
    }
}

TEST(ExplorerHostKind, HostKindsAndOthers)
{
    EXPECT_TRUE(IsHostNodeKind(nkHostOther));
    EXPECT_TRUE(IsHostNodeKind(nkHost));
    EXPECT_FALSE(IsHostNodeKind(nkProcedure));
    EXPECT_FALSE(IsHostNodeKind(nkDatabase));
}

// Checks the classification of nodes from the database down to a field, once with and once without
// host nodes. The host option may change the parent kind of the database node and nothing else in
// the table.
TEST_F(ExplorerTreeTest, NodeClassCategoryAndParentKindBelowADatabase)
{
    Register();
    for (bool hosts : {false, true}) {
        SCOPED_TRACE(hosts ? "hosts" : "no hosts");
        Ops->Fill(Databases(), {hosts, false, false});
        const TObjects o = AddObjects(Repository->GetDatabases()->GetItem(0));
        struct Case {
            TcxTreeListNode* node;
            int32_t level, nodeClass, category, parentKind;
        };
        // Levels count from the database: Tables 1, ORDERS 2, Fields 3, AMOUNT 4, whether or not a
        // host is above. Category 2 is shared by the whole branch under the tables folder, while
        // the database has none (-1). The parent kind is the node kind one step up, so AMOUNT
        // gives 43, and a top node gives -1.
        const Case cases[] = {
            {o.Database, 0, 2, -1, hosts ? 11 : -1},
            {o.Tables, 1, 3, 2, 1},
            {o.Table, 2, 4, 2, GetObjectImageIndex(2)},
            {o.Fields, 3, 7, 2, 2},
            {o.Field, 4, 4, 2, 43},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.node->Texts(0).toStdString());
            EXPECT_EQ(Ops->GetNodeLevel(c.node), c.level);
            EXPECT_EQ(Ops->GetNodeClass(c.node), c.nodeClass);
            EXPECT_EQ(Ops->GetNodeCategory(c.node), c.category);
            EXPECT_EQ(Ops->GetParentKind(c.node), c.parentKind);
        }
        // Sub-objects of tables shown in the tree make the field a sub-object.
        GetAppSettings()->GetDBExplorerOptions()->ShowTableSubobjs = true;
        // The same node had class 4 in the table above; the class is worked out from the current
        // settings on each call, not stored in the node.
        EXPECT_EQ(Ops->GetNodeClass(o.Field), 8);
        // Switched back because the second round of the loop expects class 4 for this field again.
        GetAppSettings()->GetDBExplorerOptions()->ShowTableSubobjs = false;
        // The window list makes every node class 10.
        Ops->WindowListActive = true;
        EXPECT_EQ(Ops->GetNodeClass(o.Table), 10);
        Ops->WindowListActive = false;
        // A null node is accepted and gets class 0, the class a host node has.
        EXPECT_EQ(Ops->GetNodeClass(nullptr), 0);
        // The folder is looked up by the group of an object kind. The tree holds a folder for the
        // group of kind 2 but none for that of kind 28, which yields null and not an error.
        EXPECT_EQ(
            Ops->FindObjectNode(Repository->GetDatabases()->GetItem(0), GetObjectKindGroup(2)),
            o.Tables);
        EXPECT_EQ(
            Ops->FindObjectNode(Repository->GetDatabases()->GetItem(0), GetObjectKindGroup(28)),
            nullptr);
        // AMOUNT is at level 4, so level 1 lies three parents up: Fields, ORDERS, Tables.
        EXPECT_EQ(Ops->GetAncestorAtLevel(o.Field, 1), o.Tables);
    }
}

// Covers nodes outside the plain object folders. The user folder and the script are added without
// a payload, so their classes have to come from the node kind and the position in the tree.
TEST_F(ExplorerTreeTest, NodeClassesOfFavouritesScriptsAndPlaceholders)
{
    AddDatabase("alpha");
    Ops->Fill(Databases(), {false, false, false});
    TIFDatabase* db = Repository->GetDatabases()->GetItem(0);
    TcxTreeListNode* node = Ops->FindDatabaseNode(db);
    TcxTreeListNode* scripts =
        AddExplorerNode(Tree.get(), node, "Local Scripts", nkLocalScriptsFolder,
                        TExplorerObject::CreateForNode(db, nkLocalScriptsFolder, {}));
    TcxTreeListNode* folder = AddExplorerNode(Tree.get(), scripts, "sub", nkUserFolder);
    TcxTreeListNode* script = AddExplorerNode(Tree.get(), scripts, "a.sql", nkLocalScript);
    // The placeholder is a top-level node beside the database, with node kind -1; its payload kind
    // is what identifies it.
    TcxTreeListNode* placeholder =
        AddExplorerNode(Tree.get(), nullptr, "Double click here to load objects", -1,
                        TExplorerObject::CreateForNode(db, pkTabPlaceholder, {}));
    EXPECT_EQ(Ops->GetNodeCategory(script), 375);
    EXPECT_EQ(Ops->GetNodeClass(scripts), 3);
    EXPECT_EQ(Ops->GetNodeClass(folder), 9);
    EXPECT_EQ(Ops->GetNodeClass(script), 4);
    EXPECT_EQ(Ops->GetNodeClass(placeholder), 9);
}

TEST_F(ExplorerTreeTest, FindChildNodeFindsCaptionsInAnyOrder)
{
    AddDatabase("alpha");
    Ops->Fill(Databases(), {false, false, false});
    TcxTreeListNode* parent = Tree->Items(0);
    // Ordered without case around ORDERS, with case elsewhere: the sorted searches miss
    // some, the fallbacks find them.
    for (const char* caption : {"accounts", "Beta", "ORDERS", "customers", "zeta", "Alpha"})
        AddExplorerNode(Tree.get(), parent, caption, 2);
    // Appended after Alpha, so this caption too is out of order, and its kind 39 makes it the one
    // child the search by kind below can hit.
    AddExplorerNode(Tree.get(), parent, "Triggers", 39);
    for (const char* caption :
         {"accounts", "Beta", "ORDERS", "customers", "zeta", "Alpha", "Triggers"}) {
        // Kind -1 means that the kind does not matter and the caption decides.
        TcxTreeListNode* hit = Ops->FindChildNode(parent, -1, caption);
        ASSERT_NE(hit, nullptr) << caption;
        EXPECT_EQ(hit->Texts(0), caption);
    }
    // Captions are matched with case: orders does not find ORDERS, even though the children are
    // partly in an order that ignores case.
    EXPECT_EQ(Ops->FindChildNode(parent, -1, "orders"), nullptr);
    EXPECT_EQ(Ops->FindChildNode(parent, -1, "missing"), nullptr);
    // With an empty caption the kind alone decides; a kind that no child has gives null, and so
    // does a null parent.
    EXPECT_EQ(Ops->FindChildNode(parent, 39, {})->Texts(0), "Triggers");
    EXPECT_EQ(Ops->FindChildNode(parent, 59, {}), nullptr);
    EXPECT_EQ(Ops->FindChildNode(nullptr, -1, "x"), nullptr);
}

// FindCaptionPosition gives the child a new caption would be inserted before, which is the first
// one not below it, or null for the end. For A, C, E and the sought B that is C; for F it is null.
TEST_F(ExplorerTreeTest, FindCaptionPositionInSortedAndDisorderedFolders)
{
    AddDatabase("alpha");
    Ops->Fill(Databases(), {false, false, false});
    TcxTreeListNode* parent = Tree->Items(0);
    struct Case {
        QStringList children;
        QString sought;
        QString expected; // empty: the end
    };
    // In the BETA2 row, code order puts Beta before alpha, so the children count as disordered
    // there; ignoring case they run alpha, Beta, gamma, and gamma is the first one not below
    // BETA2. In the last row mid would come after beta, but with no usable order there is no
    // position to give, hence null.
    const Case cases[] = {
        {{"A", "C", "E"}, "B", "C"},
        {{"A", "C", "E"}, "C", "C"},
        {{"A", "C", "E"}, "F", ""},
        {{"A", "C", "C", "E"}, "C", "C"},
        // Out of order for code order, in order ignoring case: the second walk decides.
        {{"alpha", "Beta", "gamma"}, "BETA2", "gamma"},
        {{"alpha", "Beta", "gamma"}, "Beta", "Beta"},
        // In neither order: only an exact caption is found.
        {{"zeta", "alpha", "mid"}, "alpha", "alpha"},
        {{"zeta", "alpha", "mid"}, "beta", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.children.join(',').toStdString() + " / " + c.sought.toStdString());
        // The cases share one parent, so the children of the previous case have to go first.
        parent->DeleteChildren();
        for (const QString& caption : c.children)
            AddExplorerNode(Tree.get(), parent, caption, 2);
        TcxTreeListNode* hit = Ops->FindCaptionPosition(parent, c.sought);
        EXPECT_EQ(hit ? hit->Texts(0) : QString(), c.expected);
    }
}

// Builds the path of a node, walks it back to the same node, and then tries paths that do not fit
// the tree's shape and branches that are not loaded yet.
TEST_F(ExplorerTreeTest, NodePathsAndNavigation)
{
    Register();
    // Index 2 is alpha by the order in Register(); the path below therefore starts with db1 when
    // hosts are shown.
    TIFDatabase* alpha = Repository->GetDatabases()->GetItem(2);
    for (bool hosts : {true, false}) {
        SCOPED_TRACE(hosts ? "hosts" : "no hosts");
        Ops->Fill(Databases(), {hosts, false, false});
        const TObjects o = AddObjects(alpha);
        // A path lists caption and kind from the top node down to the node itself. A database is
        // stored with kind 0.
        const TNodePath path = Ops->BuildNodePath(o.Field, false);
        TNodePath expected;
        if (hosts)
            expected << TNodePathElement{"db1", 11};
        expected << TNodePathElement{"alpha", 0}
                 << TNodePathElement{"Tables", GetObjectImageIndex(2)}
                 << TNodePathElement{"ORDERS", 2} << TNodePathElement{"Fields", 43}
                 << TNodePathElement{"AMOUNT", 4};
        EXPECT_EQ(path, expected);
        // Folders lose their captions in tab form.
        const TNodePath tab = Ops->BuildNodePath(o.Table, true);
        // The tables folder is element 2 behind db1 and alpha, or element 1 behind alpha alone.
        // Only its caption is dropped, so the kind is left to identify it.
        EXPECT_TRUE(tab[hosts ? 2 : 1].Caption.isEmpty());
        // Starts out true so that the check after the call proves NavigateToPath resets the flag
        // itself.
        bool loading = true;
        EXPECT_EQ(Ops->NavigateToPath(path, false, loading), o.Field);
        EXPECT_FALSE(loading);
        // A path with a host into a tree without hosts and the other way round.
        TNodePath withHost = path;
        // Turns the path into the other shape: a host element is put in front for the tree without
        // hosts, and taken off for the tree with them. The walk has to bridge the difference and
        // reach the same field.
        if (!hosts)
            withHost.prepend(TNodePathElement{"db1", 11});
        else
            withHost.removeFirst();
        EXPECT_EQ(Ops->NavigateToPath(withHost, false, loading), o.Field);
        // A node that claims children stops the walk unless it is loaded.
        o.Fields->DeleteChildren();
        // No children but the claim to have some: this is how a node looks whose content has not
        // been loaded.
        o.Fields->SetHasChildren(true);
        // Without permission to load, the walk gives up at Fields: the result is null, and loading
        // tells the caller that missing content was the reason and not a wrong path.
        EXPECT_EQ(Ops->NavigateToPath(path, false, loading), nullptr);
        EXPECT_TRUE(loading);
        auto loader = [&](TcxTreeListNode* node) {
            AddExplorerNode(Tree.get(), node, "AMOUNT", 4);
        };
        // Now the loader is called for Fields and the walk goes on into what it added. The earlier
        // field node went with DeleteChildren, so the hit is checked by its caption. The loading
        // flag is true although the node was found.
        TcxTreeListNode* loaded = Ops->NavigateToPath(path, true, loading, loader);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->Texts(0), "AMOUNT");
        EXPECT_TRUE(loading);
    }
}

// A failed database is written to a path with the same kind 0 as a working one, so a stored path
// does not depend on the state the database was in when it was built.
TEST_F(ExplorerTreeTest, FailedDatabaseKindIsStoredAsZero)
{
    AddDatabase("alpha");
    Ops->Fill(Databases(), {false, false, false});
    SetNodeKind(Tree->Items(0), nkFailedDatabase);
    const TNodePath path = Ops->BuildNodePath(Tree->Items(0), false);
    ASSERT_EQ(path.size(), 1);
    EXPECT_EQ(path[0].Kind, 0);
}

// Reaches the empty tree in two ways: by removing the disconnected databases after the fill, and
// by the third fill flag, which leaves them out from the start. In both cases a host without
// databases must not stay behind.
TEST_F(ExplorerTreeTest, HideDisconnectedRemovesDatabasesAndEmptyHosts)
{
    Register();
    Ops->Fill(Databases(), {true, false, false});
    Ops->RemoveDisconnected(Databases());
    EXPECT_EQ(Tree->Count(), 0);
    Ops->Fill(Databases(), {true, false, true});
    EXPECT_EQ(Tree->Count(), 0);
}

TEST_F(ExplorerTreeTest, UnknownNodeKindAmongDatabasesRaises)
{
    AddDatabase("alpha");
    Ops->Fill(Databases(), {false, false, false});
    AddExplorerNode(Tree.get(), nullptr, "odd", 2,
                    TExplorerObject::CreateForNode(nullptr, 2, "odd"));
    // Registered after the fill, so it has no node. The search therefore cannot stop early at a
    // match and has to pass alpha and arrive at the odd node.
    TIFDatabase* other = AddDatabase("other");
    try {
        Ops->FindDatabaseNode(other);
        FAIL() << "no exception";
    } catch (const EExplorerError& e) {
        EXPECT_EQ(e.Message(), "Unknown object type in the 'odd' node: 2");
    }
    // A tab placeholder ends the search quietly.
    Tree->Items(1)->Delete();
    AddExplorerNode(Tree.get(), nullptr, "Double click here to load objects", -1,
                    TExplorerObject::CreateForNode(nullptr, pkTabPlaceholder, {}));
    // The same search over the same database now reports "not found" as null, because the node
    // behind alpha is a placeholder instead of an unknown kind.
    EXPECT_EQ(Ops->FindDatabaseNode(other), nullptr);
}

// The tree here reads db1 with gamma and alpha, then db2:3051 with beta. A search starts behind
// the given node, matches text anywhere in a caption and goes round once, so the start node is the
// last one tried.
TEST_F(ExplorerTreeTest, SearchTreeWrapsAndStaysInCategory)
{
    Register();
    Ops->Fill(Databases(), {true, false, false});
    TcxTreeListNode* db1 = Tree->Items(0);
    TcxTreeListNode* gamma = db1->Items(0);
    TcxTreeListNode* alpha = db1->Items(1);
    TcxTreeListNode* beta = Tree->Items(1)->Items(0);
    struct Case {
        TcxTreeListNode* start;
        QString text;
        bool forward, caseSensitive, byCategory;
        TcxTreeListNode* expected;
    };
    // From gamma, "a" gives alpha and not gamma itself, since the start is tried last. By category
    // the search stays among the databases of the start's host: from alpha, "eta" misses beta on
    // db2, while "mm" backwards finds gamma. An empty text matches nothing.
    const Case cases[] = {
        {gamma, "a", true, false, false, alpha},
        {alpha, "a", true, false, false, beta},     // past the host
        {beta, "mm", true, false, false, gamma},    // wraps
        {gamma, "A", true, true, false, nullptr},   // case-sensitive
        {alpha, "eta", true, false, true, nullptr}, // beta is on another host
        {alpha, "mm", false, false, true, gamma},
        {gamma, "gamma", true, false, false, gamma}, // only the start matches: wraps onto it
        {gamma, "", true, false, false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(Ops->SearchTree(c.start, c.text, c.forward, c.caseSensitive, c.byCategory),
                  c.expected);
    }
}

TEST_F(ExplorerTreeTest, SearchNodeFirstNextPreviousAndStartWith)
{
    // db1: gamma, alpha (one host); db2: beta (another host).
    Register();
    Ops->Fill(Databases(), {true, false, false});
    TcxTreeListNode* host1 = Tree->Items(0);
    TcxTreeListNode* gamma = host1->Items(0);
    TcxTreeListNode* alpha = host1->Items(1);
    TcxTreeListNode* beta = Tree->Items(1)->Items(0);
    struct Case {
        TcxTreeListNode* start;
        const char* text;
        TSearchDirection direction;
        // The three flags are, in order: match case, match the beginning of the caption, and stay
        // among the siblings of the start node.
        TSearchOptions options;
        TcxTreeListNode* expected;
    };
    // sdFirst tests the start node before moving on; sdNext and sdPrevious step away from it
    // first. With "ta" and the second flag set, beta is no hit because the text begins at its
    // third letter, whereas "BE" is one, with case still ignored.
    const Case cases[] = {
        {gamma, "a", sdFirst, {}, gamma},                     // the start itself counts
        {gamma, "a", sdNext, {}, alpha},
        {beta, "a", sdNext, {}, gamma},                       // one wrap to the top
        {alpha, "a", sdPrevious, {}, gamma},
        {gamma, "ALP", sdFirst, {}, alpha},                   // case folded
        {gamma, "ALP", sdFirst, {true, false, false}, nullptr},
        {gamma, "ta", sdFirst, {false, true, false}, nullptr}, // beta only holds it later
        {gamma, "BE", sdFirst, {false, true, false}, beta},
        {alpha, "beta", sdNext, {false, false, true}, nullptr}, // never leaves the siblings
        {alpha, "mm", sdNext, {false, false, true}, gamma},
        {nullptr, "a", sdNext, {}, gamma},                    // no start: from the first node
        {nullptr, "a", sdPrevious, {}, beta},                 // backwards: from the last
        {gamma, "zzz", sdNext, {}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(Ops->SearchNode(c.start, c.text, c.direction, c.options), c.expected);
    }
    // The lookup by caption reaches below the hosts, not just the top nodes.
    EXPECT_EQ(Ops->FindNodeByCaption("alpha"), alpha);
}

TEST_F(ExplorerTreeTest, UniqueCaptionsAndNodeAfterDelete)
{
    AddDatabase("alpha");
    Ops->Fill(Databases(), {false, false, false});
    TcxTreeListNode* parent = Tree->Items(0);
    AddExplorerNode(Tree.get(), parent, "New", 8);
    AddExplorerNode(Tree.get(), parent, "New_1", 8);
    AddExplorerNode(Tree.get(), parent, "New_2", 187);
    // A caption is taken only by a node of the same kind. New and New_1 exist with kind 8, while
    // New_2 has kind 187, so New_2 is free for kind 8.
    EXPECT_EQ(Ops->MakeUniqueCaption(parent, "New", 8, 0), "New_2");
    // The last argument is the suffix to begin with. For kind 187 the count starts at 2, New_2 is
    // taken, and the result is New_3. With 0 the bare caption is tried first, so Other stays as it
    // is, and with 5 the result is New_5 at once.
    EXPECT_EQ(Ops->MakeUniqueCaption(parent, "New", 187, 2), "New_3");
    EXPECT_EQ(Ops->MakeUniqueCaption(parent, "Other", 8, 0), "Other");
    EXPECT_EQ(Ops->MakeUniqueCaption(parent, "New", 8, 5), "New_5");

    // The selection moves to the next sibling, for the last child to the previous one, for a lone
    // child to the parent. The database is the lone top node, so nothing is left and the result is
    // null.
    EXPECT_EQ(Ops->GetNodeAfterDelete(parent->Items(0)), parent->Items(1));
    EXPECT_EQ(Ops->GetNodeAfterDelete(parent->Items(2)), parent->Items(1));
    TcxTreeListNode* only = AddExplorerNode(Tree.get(), parent->Items(0), "x", 2);
    EXPECT_EQ(Ops->GetNodeAfterDelete(only), parent->Items(0));
    EXPECT_EQ(Ops->GetNodeAfterDelete(parent), nullptr);
}

// Kinds are compatible when they are equal or stand for the same sort of node, such as two
// database or two host kinds. The relation is checked in both directions for 43 and 4. The last
// row takes its expectation from the folder images: two kinds go together if they share one.
TEST_F(ExplorerTreeTest, KindsCompatible)
{
    struct Case {
        int32_t a, b;
        bool expected;
    };
    const Case cases[] = {
        {2, 2, true},
        {0, 1, true}, // both databases
        {1, 330, true},
        {11, 25, true}, // both hosts
        {2, 28, false},
        {43, 4, true}, // the fields folder and a field's image
        {4, 43, true},
        {2, 43, false},
        {88, 60, GetObjectImageIndex(88) == GetObjectImageIndex(60)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TExplorerTree::KindsCompatible(c.a, c.b), c.expected) << c.a << " " << c.b;
}

// Fills a scripts folder from a directory twice, as group 170 and as group 177. The listing is the
// same for both, but the node kinds differ, and a read-only file stands out only in group 177.
TEST_F(ExplorerTreeTest, ScriptFoldersListFoldersFirstAndSkipHidden)
{
    AddDatabase("alpha");
    Ops->Fill(Databases(), {false, false, false});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir root(dir.path());
    root.mkpath("zfolder/inner");
    root.mkpath("Afolder");
    root.mkpath(".git");
    // A failed assertion in here ends the lambda, not the test, so the caption checks further down
    // would then fail as well.
    auto touch = [&](const QString& name) {
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("select 1 from rdb$database;");
    };
    touch("b.sql");
    touch("A.sql");
    touch(".hidden.sql");
    touch("zfolder/inner/deep.sql");
    touch("readonly.sql");
    QFile::setPermissions(root.filePath("readonly.sql"), QFileDevice::ReadOwner);

    TManagerDatabase* db = Databases().first();
    for (int32_t group : {170, 177}) {
        SCOPED_TRACE(group);
        TcxTreeListNode* folder =
            AddExplorerNode(Tree.get(), Tree->Items(0), "Scripts",
                            group == 170 ? nkLocalScriptsFolder : nkSharedScriptsFolder);
        FillScriptsFolder(Tree.get(), dir.path(), folder, group, db);
        // Directories come before files, and names with a leading dot are left out, for
        // directories (.git) as well as for files (.hidden.sql).
        EXPECT_EQ(Captions(Tree.get(), folder),
                  (QStringList{"Afolder", "zfolder", "A.sql", "b.sql", "readonly.sql"}));
        const int32_t folderKind = group == 170 ? nkLocalScriptsFolder : nkSharedScriptsFolder;
        // A subdirectory takes the kind of the scripts folder it was listed under, at index 0 and
        // 1 here; the files start at index 2.
        EXPECT_EQ(NodeKind(folder->Items(0)), folderKind);
        EXPECT_EQ(NodeKind(folder->Items(2)), group == 170 ? nkLocalScript : nkSharedScript);
        EXPECT_EQ(NodeKind(folder->Items(4)),
                  group == 170 ? nkLocalScript : nkReadOnlySharedScript);
        EXPECT_EQ(Captions(Tree.get(), folder->Items(1)), QStringList{"inner"});
        EXPECT_EQ(Captions(Tree.get(), folder->Items(1)->Items(0)), QStringList{"deep.sql"});
        // The payload holds the full path while the node shows the bare file name; opening or
        // renaming a script depends on that path.
        EXPECT_EQ(NodePayload(folder->Items(3))->Name, root.filePath("b.sql"));
        EXPECT_EQ(NodePayload(folder->Items(3))->Database, db);
        folder->Delete();
    }
    // Makes the file writable again before the temporary directory removes itself, since some
    // platforms, Windows among them, refuse to delete a read-only file.
    QFile::setPermissions(root.filePath("readonly.sql"),
                          QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // An empty directory name fills nothing; a missing directory leaves the folder empty.
    TcxTreeListNode* folder =
        AddExplorerNode(Tree.get(), Tree->Items(0), "Scripts", nkLocalScriptsFolder);
    FillScriptsFolder(Tree.get(), {}, folder, 170, db);
    FillScriptsFolder(Tree.get(), root.filePath("missing"), folder, 170, db);
    EXPECT_EQ(folder->Count(), 0);
}

} // namespace

namespace {

// Sub-object folders come in the designed order whatever order they were added in;
// columns keep their field order; tables go by caption.
TEST_F(ExplorerTreeTest, MainTreeOrderOfFoldersColumnsAndTables)
{
    Register();
    Ops->Fill(Databases(), {false, false, false});
    const TObjects o = AddObjects(Repository->GetDatabases()->GetItem(0));
    TManagerDatabase* db = Repository->GetDatabases()->GetItem(0);
    auto add = [&](TcxTreeListNode* parent, const QString& caption, int32_t kind) {
        return AddExplorerNode(Tree.get(), parent, caption, kind,
                               TExplorerObject::CreateForNode(db, kind, caption));
    };
    // Each row adds the same six folders in another order, so a sort that merely kept the
    // insertion order would fail.
    const QList<QList<int32_t>> insertions = {
        {74, 44, 76, 122, 45, 116},
        {116, 74, 45, 44, 122, 76},
        {44, 116, 122, 74, 76, 45},
    };
    for (const QList<int32_t>& kinds : insertions) {
        TcxTreeListNode* table = add(o.Tables, "T", nkTable);
        for (int32_t kind : kinds)
            add(table, QString::number(kind), kind);
        // Added last on purpose; kind 43 has to move to the very front.
        add(table, "Fields", nkFieldsFolder);
        // The captions are the kind numbers as text, which by caption would run 116, 122, 44, 45.
        // The expected order has 45 between 116 and 122, so it can only come from the kinds.
        SortChildren(table, false);
        QList<int32_t> order;
        for (int i = 0; i < table->Count(); ++i)
            order << NodeKind(table->Items(i));
        EXPECT_EQ(order, (QList<int32_t>{43, 116, 45, 122, 76, 44, 74})) << kinds.first();
        // Deleting a tree item also takes it out of its parent, which leaves the tables folder as
        // it was for the next round.
        delete table;
    }

    struct Case {
        QStringList added;
        bool byCaption;
        QStringList expected;
    };
    const Case cases[] = {
        {{"ZETA", "ID", "AMOUNT"}, false, {"ZETA", "ID", "AMOUNT"}},       // columns
        {{"ORDERS", "CUSTOMERS", "LINES"}, true, {"CUSTOMERS", "LINES", "ORDERS"}}, // tables
    };
    for (const Case& c : cases) {
        TcxTreeListNode* parent = add(o.Tables, "P", nkTablesFolder);
        for (const QString& caption : c.added)
            add(parent, caption, c.byCaption ? nkTable : nkField);
        SortChildren(parent, c.byCaption);
        EXPECT_EQ(Captions(Tree.get(), parent), c.expected);
        delete parent;
    }
}

} // namespace

namespace {

// A database's folders follow its list of node kinds whatever order they were added in: the
// schemas folder first, then a kind the list lacks, then the list's order; an expanded folder
// that moves stays expanded.
TEST_F(ExplorerTreeTest, DatabaseFoldersFollowTheDatabasesKindList)
{
    Register();
    Ops->Fill(Databases(), {false, false, false});
    const TObjects o = AddObjects(Repository->GetDatabases()->GetItem(0));
    TManagerDatabase* db = Repository->GetDatabases()->GetItem(0);
    // The list names object kinds while the nodes below are folders, so the sort has to map one to
    // the other: nkTable to its folder image, nkLocalScript to nkLocalScriptsFolder. nkGenerator
    // is left out to get a folder the list does not know.
    const QList<int32_t> kinds{nkTable, nkView, nkProcedure, nkDomain, nkFavoriteQuery, nkLocalScript, nkFavoriteObjects};
    const QList<int32_t> expected{nkSchemasFolder,         GetObjectImageIndex(nkGenerator),
                                  GetObjectImageIndex(nkTable), GetObjectImageIndex(nkView),
                                  GetObjectImageIndex(nkProcedure), GetObjectImageIndex(nkDomain),
                                  nkFavoriteQueries,       nkLocalScriptsFolder,
                                  nkFavoriteObjects};
    // The tables folder is not in these rows because AddObjects has already put it below the
    // database; that makes nine nodes with the eight added ones.
    const QList<QList<int32_t>> insertions = {
        {nkFavoriteObjects, nkLocalScriptsFolder, GetObjectImageIndex(nkDomain), nkSchemasFolder,
         GetObjectImageIndex(nkProcedure), nkFavoriteQueries, GetObjectImageIndex(nkGenerator),
         GetObjectImageIndex(nkView)},
        {GetObjectImageIndex(nkView), nkSchemasFolder, nkFavoriteQueries, GetObjectImageIndex(nkGenerator),
         nkLocalScriptsFolder, GetObjectImageIndex(nkProcedure), nkFavoriteObjects, GetObjectImageIndex(nkDomain)},
    };
    o.Database->SetExpanded(true);
    // A QTreeWidgetItem loses its expanded state when it is taken out of the tree and put back, so
    // a sort that moves nodes has to restore it.
    o.Tables->SetExpanded(true);
    for (const QList<int32_t>& added : insertions) {
        QList<TcxTreeListNode*> folders;
        for (int32_t kind : added)
            folders << AddExplorerNode(Tree.get(), o.Database, QString::number(kind), kind,
                                       TExplorerObject::CreateForNode(db, pkKindFolder, {}));
        SortChildren(o.Database, false, kinds);
        QList<int32_t> order;
        for (int i = 0; i < o.Database->Count(); ++i)
            order << NodeKind(o.Database->Items(i));
        EXPECT_EQ(order, expected) << added.first();
        EXPECT_TRUE(o.Tables->Expanded());
        // Removes the folders of this round but not the tables folder, which stays expanded for
        // the next one.
        qDeleteAll(folders);
    }
}

// The fill's caption order is the tree's own: sorting again changes nothing and the binary
// search finds every caption; columns keep their field order.
TEST_F(ExplorerTreeTest, AFilledFolderIsInTheTreesCaptionOrder)
{
    Register();
    Ops->Fill(Databases(), {false, false, false});
    const TObjects o = AddObjects(Repository->GetDatabases()->GetItem(0));
    TManagerDatabase* db = Repository->GetDatabases()->GetItem(0);
    struct Case {
        int32_t kind;
        QStringList captions;
        bool keepsOrder;
    };
    // A locale whose order is not the code points'.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    // Restores the process-wide default locale even if an assertion returns early, so that later
    // tests do not inherit it.
    const auto restore = qScopeGuard([&] { QLocale::setDefault(before); });
    // A precondition of the test: by code point C (67) comes before b (98), so a negative result
    // shows that the locale's order is in force.
    ASSERT_LT(CompareCaptions("b", "C", true), 0);
    const Case cases[] = {
        {nkTable, {"ORDERS", "customers", "Lines", "A_B", "AB", "ab", "RDB$X", "Z1", "z1"}, false},
        {nkField, {"ZETA", "ID", "AMOUNT"}, true},
    };
    for (const Case& c : cases) {
        QList<QTreeWidgetItem*> batch;
        for (const QString& caption : c.captions) {
            // The nodes are built and sorted outside the tree and inserted in one go. Until
            // addChildren hands them to the folder, no parent owns them.
            auto* node = new TcxTreeListNode;
            node->SetTexts(0, caption);
            SetNodeKind(node, c.kind);
            ExplorerNode(node)->SetPayload(TExplorerObject::CreateForNode(db, c.kind, caption));
            batch << node;
        }
        // Called for the columns too: for nodes of kind nkField it has to leave the order alone,
        // which the keepsOrder check confirms.
        SortNodesByCaption(batch);
        TcxTreeListNode* folder = AddExplorerNode(Tree.get(), o.Tables, "P", nkTablesFolder,
                                                  TExplorerObject::CreateForNode(db, pkKindFolder, {}));
        folder->addChildren(batch);
        const QStringList filled = Captions(Tree.get(), folder);
        if (c.keepsOrder) {
            EXPECT_EQ(filled, c.captions);
        }
        SortChildren(folder, !c.keepsOrder);
        EXPECT_EQ(Captions(Tree.get(), folder), filled);
        // Compares nodes and not captions, so pairs that differ only in case, such as AB and ab or
        // Z1 and z1, must each lead to their own node.
        for (int i = 0; i < folder->Count(); ++i)
            EXPECT_EQ(Ops->FindChildNode(folder, -1, folder->Items(i)->Texts(0)), folder->Items(i))
                << folder->Items(i)->Texts(0).toStdString();
        delete folder;
    }
}

// Scripts and script folders are renamed on disk; names that would leave the folder are
// refused, and so is a folder name a sibling directory has.
TEST_F(ExplorerTreeTest, ScriptAndScriptFolderRenamesOnDisk)
{
    AddDatabase("alpha");
    Ops->Fill(Databases(), {false, false, false});
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QDir root(dir.path());
    root.mkpath("old/inner");
    // Shares its first letters with "old" on purpose: replacing the path prefix without regard to
    // the separator would turn older/c.sql into newer/c.sql.
    root.mkpath("older");
    root.mkpath("taken");
    for (const char* name : {"load.SQL", "old/a.sql", "old/inner/b.sql", "older/c.sql"}) {
        QFile file(root.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    TcxTreeListNode* scripts = AddExplorerNode(Tree.get(), Tree->Items(0), "Scripts", nkLocalScriptsFolder);
    FillScriptsFolder(Tree.get(), dir.path(), scripts, ogLocalScripts, Databases().first());
    auto child = [&](TcxTreeListNode* node, const QString& caption) {
        return Ops->FindChildNode(node, -1, caption);
    };
    TExplorerRenamer renamer(nullptr);
    QStringList moved;
    // The renamer is the context object of the connection, so Qt drops the connection when the
    // renamer is destroyed, and no lambda with references to dead locals remains on the notifier.
    QObject::connect(ExplorerRenameNotifier(), &TExplorerRenameNotifier::ScriptPathChanged, &renamer,
                     [&](const QString& from, const QString& to, bool folder) {
                         moved << QFileInfo(from).fileName() + " > " + QFileInfo(to).fileName() +
                                      (folder ? " folder" : "");
                     });

    for (const char* name : {"a/b", "a\\b", "..", "", " "})
        EXPECT_FALSE(TExplorerRenamer::IsAcceptableScriptName(QString::fromUtf8(name))) << name;
    // Two dots inside a name are harmless; it is ".." as a whole name, or a separator, that would
    // lead out of the folder.
    EXPECT_TRUE(TExplorerRenamer::IsAcceptableScriptName("a..b"));
    TcxTreeListNode* load = child(scripts, "load.SQL");
    ASSERT_NE(load, nullptr);
    for (const char* name : {"../up", "x/y", ".."})
        EXPECT_THROW(renamer.RenameScript(load, QString::fromUtf8(name)), EExplorerError) << name;
    // The refusals above came before anything happened on disk.
    EXPECT_TRUE(root.exists("load.SQL"));

    // A script takes ".sql" after the new name, whatever the old extension's case.
    renamer.RenameScript(load, "daily");
    EXPECT_FALSE(root.exists("load.SQL"));
    EXPECT_TRUE(root.exists("daily.sql"));
    EXPECT_EQ(load->Texts(0), "daily.sql");
    // Caption and payload path have to change together with the file, as later operations on the
    // node go by the path.
    EXPECT_EQ(NodePayload(load)->Name, root.filePath("daily.sql"));

    // A folder onto a sibling directory: refused, nothing moves.
    TcxTreeListNode* old = child(scripts, "old");
    ASSERT_NE(old, nullptr);
    try {
        renamer.RenameScriptFolder(old, "taken");
        ADD_FAILURE() << "renamed onto a sibling";
    } catch (const EExplorerError& error) {
        EXPECT_EQ(error.Message(), "Directory with the same name already exists!");
    }
    EXPECT_THROW(renamer.RenameScriptFolder(old, "../out"), EExplorerError);
    // The deepest file is checked because a half-done move would show there.
    EXPECT_TRUE(root.exists("old/inner/b.sql"));
    EXPECT_EQ(old->Texts(0), "old");

    // A folder is renamed in place; every path below it follows, a sibling's does not.
    renamer.RenameScriptFolder(old, "new");
    // The directory is moved as a whole, so the nested file is at its new place and the old
    // directory is gone. The child nodes stay in the tree and get their stored paths rewritten.
    EXPECT_TRUE(root.exists("new/inner/b.sql"));
    EXPECT_FALSE(root.exists("old"));
    EXPECT_EQ(old->Texts(0), "new");
    EXPECT_EQ(NodePayload(child(child(old, "inner"), "b.sql"))->Name, root.filePath("new/inner/b.sql"));
    EXPECT_EQ(NodePayload(child(old, "a.sql"))->Name, root.filePath("new/a.sql"));
    EXPECT_EQ(NodePayload(child(child(scripts, "older"), "c.sql"))->Name, root.filePath("older/c.sql"));
    // One notification per successful rename: the refused attempts report nothing, and a folder
    // reports itself once, not the scripts below it, so a listener has to adjust the paths
    // underneath on its own.
    EXPECT_EQ(moved, (QStringList{"load.SQL > daily.sql", "old > new folder"}));
}

} // namespace
