/*
 * Drives the explorer's drag and drop without a mouse: the tests build tree nodes, hand a dragged
 * node and a target straight to the drop object, and compare the tree with what lies behind it.
 * Databases are registered before the explorer is made, because its main tree is then expected to
 * list them by host. After a drop the checks go beyond captions, to the registration order, the
 * repository saves, the node payloads or the files on disk.
 */
#include "tests/explorer/ExplorerTestSupport.h"

#include "explorer/ExplorerDragDrop.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace harlock;
using namespace harlock::test;

namespace {

class ExplorerDragDropTest : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        Main = std::make_unique<QWidget>();
    }
    void TearDown() override
    {
        // Explorer was built with a pointer to Main, so it goes first: a Qt parent deletes the
        // children it still has, and the unique_ptr would then delete the form a second time.
        Explorer.reset();
        Main.reset();
        ExplorerTest::TearDown();
    }
    void MakeExplorer()
    {
        Explorer = std::make_unique<TfmDBExplorer>(Main.get());
        Explorer->resize(275, 600);
        Explorer->show();
    }
    QStringList Aliases() const
    {
        QStringList list;
        // Read from the registered databases, not from the tree, so a test can tell a move that
        // only reached the screen from one that changed the registrations.
        for (TManagerDatabase* db : Databases())
            list << QString::fromUtf8(db->GetAlias());
        return list;
    }

    std::unique_ptr<QWidget> Main;
    std::unique_ptr<TfmDBExplorer> Explorer;
};

TEST_F(ExplorerDragDropTest, DatabasesDroppedOnASiblingKeepTheNewRegistrationOrder)
{
    struct Case {
        int dragged, target;
        QStringList order;
    };
    // The dragged database takes the index the target had before the drop. Index 0 onto 2 puts d1
    // after d3, while 3 onto 1 puts d4 before d2: a move down lands behind the target, a move up
    // in front of it.
    const Case cases[] = {
        {0, 2, {"d2", "d3", "d1", "d4"}},
        {3, 1, {"d1", "d4", "d2", "d3"}},
        {1, 0, {"d2", "d1", "d3", "d4"}},
        {2, 3, {"d1", "d2", "d4", "d3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dragged << " onto " << c.target);
        // Item 0 is deleted until none is left, which ends only because a deleted database also
        // leaves the list.
        while (Repository->GetDatabases()->Count() > 0)
            delete Repository->GetDatabases()->GetItem(0);
        for (const char* alias : {"d1", "d2", "d3", "d4"})
            AddDatabase(alias, "db1");
        MakeExplorer();
        TcxTreeListNode* host = Explorer->MainTree()->Items(0);
        ASSERT_EQ(Captions(Explorer->MainTree(), host), QStringList({"d1", "d2", "d3", "d4"}));
        const int saves = Explorer->RepositorySaveCount();
        EXPECT_TRUE(Explorer->DragDrop().DropNodes(Explorer->MainTree(), {host->Items(c.dragged)},
                                                   host->Items(c.target)));
        EXPECT_EQ(Captions(Explorer->MainTree(), host), c.order);
        EXPECT_EQ(Aliases(), c.order);
        EXPECT_EQ(Explorer->RepositorySaveCount(), saves + 1);
        // The saved registrations come back in that order.
        Explorer->PostRepositoryMessage(kExplorerReloadRegistrations, nullptr);
        // The reload was only posted; without this call the check below would still see the tree
        // as the drop left it.
        QCoreApplication::processEvents();
        EXPECT_EQ(Captions(Explorer->MainTree(), Explorer->MainTree()->Items(0)), c.order);
    }
}

TEST_F(ExplorerDragDropTest, DropsTheRulesRefuseChangeNothing)
{
    AddDatabase("alpha", "db1");
    AddDatabase("beta", "db1");
    AddDatabase("gamma", "db2");
    MakeExplorer();
    TcxTreeList* tree = Explorer->MainTree();
    TcxTreeListNode* db1 = tree->Items(0);
    TcxTreeListNode* db2 = tree->Items(1);
    TExplorerDragDrop& drop = Explorer->DragDrop();
    struct Case {
        const char* name;
        TcxTreeListNode* dragged;
        TcxTreeListNode* target;
    };
    const Case cases[] = {
        {"onto a database below another host", db1->Items(0), db2->Items(0)},
        {"onto itself", db1->Items(0), db1->Items(0)},
        {"onto a host node", db1->Items(1), db2},
        {"onto nothing", db1->Items(1), nullptr},
    };
    // Hovering and dropping are asked separately, because DropNodes must refuse on its own and not
    // count on an earlier MainTreeDragOver.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_FALSE(drop.MainTreeDragOver(tree, TDragSourceKind::Tree, c.dragged, c.target, true));
        EXPECT_FALSE(drop.DropNodes(tree, {c.dragged}, c.target));
        EXPECT_EQ(Captions(tree, db1), QStringList({"alpha", "beta"}));
        EXPECT_EQ(Aliases(), QStringList({"alpha", "beta", "gamma"}));
    }
    // Other sources than the tree and the SQL editors are refused.
    EXPECT_FALSE(drop.MainTreeDragOver(tree, TDragSourceKind::Other, db1->Items(0), db1->Items(1), true));
    // An absolute zero works here because the explorer is new in this test and none of the refused
    // drops may save.
    EXPECT_EQ(Explorer->RepositorySaveCount(), 0);
}

TEST_F(ExplorerDragDropTest, AScriptMoveNeverReplacesAFile)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString from = dir.filePath("local"), to = dir.filePath("local/sub");
    ASSERT_TRUE(QDir().mkpath(to));
    auto write = [](const QString& path, const QByteArray& text) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    };
    write(from + "/a.sql", "select 1");
    write(from + "/b.sql", "select 2");
    write(to + "/a.sql", "kept");
    TcxTreeList tree;
    tree.CreateColumn();
    TIFDatabase* db = AddDatabase("scripts");
    // For script nodes the payload's Name holds the full path. The folder's path ends in a slash,
    // and b.sql ends up as that path plus its file name.
    TcxTreeListNode* folder = AddExplorerNode(
        &tree, nullptr, "sub", nkLocalScriptsFolder,
        TExplorerObject::CreateScript(db, nkLocalScriptsFolder, "sub", to + "/"));
    auto scriptNode = [&](const char* name) {
        return AddExplorerNode(&tree, nullptr, name, nkLocalScript,
                               TExplorerObject::CreateScript(db, nkLocalScript, name,
                                                             from + "/" + name));
    };
    TcxTreeListNode* a = scriptNode("a.sql");
    TcxTreeListNode* b = scriptNode("b.sql");
    MakeExplorer();
    TExplorerDragDrop& drop = Explorer->DragDrop();
    // The folder sub already holds an a.sql, so the move must throw and leave three things as they
    // were: the source file, the text of the target and the path in the node.
    EXPECT_THROW(drop.MoveScriptFile(folder, a), EExplorerError);
    EXPECT_TRUE(QFile::exists(from + "/a.sql"));
    QFile kept(to + "/a.sql");
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "kept");
    EXPECT_EQ(NodePayload(a)->Name, from + "/a.sql");

    drop.MoveScriptFile(folder, b);
    EXPECT_FALSE(QFile::exists(from + "/b.sql"));
    EXPECT_TRUE(QFile::exists(to + "/b.sql"));
    EXPECT_EQ(NodePayload(b)->Name, to + "/b.sql");
}

TEST_F(ExplorerDragDropTest, ObjectsAndFoldersDropIntoTheFavoriteObjectsFolders)
{
    TIFDatabase* alpha = AddDatabase("alpha", "db1");
    TIFDatabase* beta = AddDatabase("beta", "db1");
    MakeExplorer();
    TcxTreeList* tree = Explorer->MainTree();
    auto add = [tree](TcxTreeListNode* parent, const char* caption, int32_t kind, TIFDatabase* db) {
        return AddExplorerNode(tree, parent, caption, kind, TExplorerObject::CreateForNode(db, kind, caption));
    };
    TcxTreeListNode* alphaNode = Explorer->Tree().FindDatabaseNode(alpha);
    TcxTreeListNode* tables = add(alphaNode, "Tables", nkTablesFolder, alpha);
    TcxTreeListNode* orders = add(tables, "ORDERS", nkTable, alpha);
    TcxTreeListNode* favorites = add(alphaNode, "Favorite Objects", nkFavoriteObjects, alpha);
    TcxTreeListNode* sales = add(favorites, "Sales", nkUserFolder, alpha);
    TcxTreeListNode* inner = add(sales, "Inner", nkUserFolder, alpha);
    TcxTreeListNode* deep = add(favorites, "Deep", nkUserFolder, alpha);
    add(deep, "CUSTOMER", nkTable, alpha);
    // beta sits on the same host as alpha, so the refusal below comes from the different database
    // and not from the host.
    TcxTreeListNode* foreign = add(add(Explorer->Tree().FindDatabaseNode(beta), "Tables", nkTablesFolder, beta),
                                   "ITEMS", nkTable, beta);
    TExplorerDragDrop& drop = Explorer->DragDrop();
    // Sales is refused on Favorite Objects because it already lies there, while Inner rises one
    // level and is accepted. Sales onto Inner would hang a folder below its own child and cut both
    // off from the tree.
    const struct {
        const char* Name;
        TcxTreeListNode* Dragged;
        TcxTreeListNode* Target;
        bool OnTarget;
        bool Accepted;
    } cases[] = {
        {"an object onto a user folder", orders, sales, true, true},
        {"an object beside the row", orders, sales, false, false},
        {"an object onto the folder itself", orders, favorites, true, false},
        {"a user folder onto the folder itself", inner, favorites, true, true},
        {"a user folder onto its own parent", sales, favorites, true, false},
        {"a user folder onto another", deep, sales, true, true},
        {"a user folder into itself", sales, inner, true, false},
        {"another database's object", foreign, sales, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(drop.MainTreeDragOver(tree, TDragSourceKind::Tree, c.Dragged, c.Target, c.OnTarget), c.Accepted);
    }

    // An object leaves a copy in the folder and stays itself; a second drop only beeps.
    int beeps = 0;
    drop.Beep = [&beeps] { ++beeps; };
    ASSERT_TRUE(drop.DropNodes(tree, {orders}, sales));
    EXPECT_EQ(Captions(tree, tables), QStringList{"ORDERS"});
    EXPECT_EQ(Captions(tree, sales), QStringList({"Inner", "ORDERS"}));
    TcxTreeListNode* copy = sales->Items(1);
    EXPECT_EQ(NodeKind(copy), nkTable);
    ASSERT_NE(NodePayload(copy), nullptr);
    EXPECT_EQ(NodePayload(copy)->Name, "ORDERS");
    // The two nodes must not share a payload, or a change to one would show in the other.
    EXPECT_NE(NodePayload(copy), NodePayload(orders));
    EXPECT_TRUE(drop.DropHandled());
    // True again although nothing is added: the result says the drop was taken, not that the tree
    // changed.
    ASSERT_TRUE(drop.DropNodes(tree, {orders}, sales));
    EXPECT_EQ(beeps, 1);
    EXPECT_EQ(Captions(tree, sales), QStringList({"Inner", "ORDERS"}));

    // A user folder moves with what it holds, before the objects of its new folder.
    ASSERT_TRUE(drop.DropNodes(tree, {deep}, sales));
    EXPECT_EQ(Captions(tree, favorites), QStringList{"Sales"});
    EXPECT_EQ(Captions(tree, sales), QStringList({"Deep", "Inner", "ORDERS"}));
    // The old pointer still reaches the folder, so the node itself was moved and not rebuilt.
    EXPECT_EQ(Captions(tree, deep), QStringList{"CUSTOMER"});
}

} // namespace
