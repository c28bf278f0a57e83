// The favourite objects of the explorer: their registry store, "[num_for_dup]" names, new
// folders and Remove Object.
#include "tests/explorer/ExplorerTestSupport.h"

#include "explorer/ExplorerFavorites.h"
#include "platform/Registry.h"
#include "shell/TolvBaseF.h"

using namespace harlock;
using namespace harlock::test;

namespace {

// Every test starts with one database and an explorer whose Favorite Objects node is added by hand
// and empty. The tests fill that node, call the store, naming, folder or copy functions on it, and
// read the result back, mostly through Shape for the tree and Dump for the registry.
class ExplorerFavoritesTest : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        Db = AddDatabase("alpha");
        // A backslash separates registry keys and # starts an escape, so this alias shows both
        // being encoded: the key must end in a#5Cb##c, with 5C the character code of the
        // backslash.
        Db->SetAlias("a\\b#c");
        Main = std::make_unique<QWidget>();
        Explorer = std::make_unique<TfmDBExplorer>(Main.get());
        Explorer->show();
        Tree = Explorer->MainTree();
        TcxTreeListNode* databaseNode = Explorer->Tree().FindDatabaseNode(Db);
        ASSERT_NE(databaseNode, nullptr);
        Favorites = AddExplorerNode(Tree, databaseNode, "Favorite Objects", nkFavoriteObjects,
                                    TExplorerObject::CreateForNode(Db, nkFavoriteObjects, {}));
    }
    void TearDown() override
    {
        // A test may have installed a lambda that refers to its own locals, which are gone by now;
        // the asker outlives the test and must not keep it.
        FavoriteFolderNameAsker() = nullptr;
        Explorer.reset();
        Main.reset();
        ExplorerTest::TearDown();
    }
    TcxTreeListNode* Folder(TcxTreeListNode* parent, const QString& caption)
    {
        return AddExplorerNode(Tree, parent, caption, nkUserFolder,
                               TExplorerObject::CreateForNode(Db, nkUserFolder, caption));
    }
    TcxTreeListNode* Object(TcxTreeListNode* parent, const char* caption, int32_t kind)
    {
        return AddExplorerNode(Tree, parent, caption, kind, TExplorerObject::CreateNamed(Db, caption, kind));
    }
    // "caption/kind" of every node below, depth first, children indented by "  ".
    static QStringList Shape(TcxTreeListNode* node, const QString& indent = {})
    {
        // The node itself gets no line, so an empty folder gives an empty list. A Deep folder
        // inside Sales comes out as "Sales/8", "  Deep/8".
        QStringList lines;
        for (int i = 0; i < node->Count(); ++i) {
            TcxTreeListNode* child = node->Items(i);
            lines << indent + child->Texts(0) + '/' + QString::number(NodeKind(child));
            lines << Shape(child, indent + "  ");
        }
        return lines;
    }
    // "key: value=data" below a registry key, sub-keys depth first.
    static QStringList Dump(const QString& key, const QString& shown = {})
    {
        QStringList lines;
        TRegistry registry;
        // A missing key and an empty one both give an empty list.
        if (!registry.OpenKeyReadOnly('\\' + key))
            return lines;
        const QStringList keys = registry.GetKeyNames();
        for (const QString& value : registry.GetValueNames())
            lines << shown + ": " + value + '=' + QString::number(registry.ReadInteger(value));
        // Each level opens its own TRegistry, and shown grows with it: the lines for the top key's
        // values begin with ": ", those for Sales with "\Sales: ".
        for (const QString& sub : keys)
            lines << Dump(key + '\\' + sub, shown + '\\' + sub);
        return lines;
    }
    void Focus(TcxTreeListNode* node)
    {
        Explorer->SelectNode(node);
        // The actions take their enabled state from the focused node, and trigger() on a disabled
        // QAction does nothing, so the update has to follow the selection.
        Explorer->UpdateActions();
    }

    TIFDatabase* Db = nullptr;
    std::unique_ptr<QWidget> Main;
    std::unique_ptr<TfmDBExplorer> Explorer;
    TcxTreeList* Tree = nullptr;
    TcxTreeListNode* Favorites = nullptr;
};

TEST_F(ExplorerFavoritesTest, TheStoreIsWrittenByteForByteAndReadBack)
{
    const QString key = Server.GetProjectsKey() + "\\a#5Cb##c";
    EXPECT_EQ(FavoriteObjectsKey(Db), key);
    Object(Favorites, "CUSTOMER", nkTable);
    TcxTreeListNode* sales = Folder(Favorites, "Sales");
    Object(sales, "ORDERS", nkTable);
    Object(Folder(sales, "Deep"), "V_TOTALS", nkView);
    // The blank caption does not survive: the shape read back lacks this folder. Dump alone would
    // not show it, since a key without values gives no line.
    Folder(Favorites, " ");
    {
        // What the key held before goes.
        TRegistry registry;
        // The stale key is created and the registry object closed at the end of the block, before
        // the write that must clear it.
        ASSERT_TRUE(registry.OpenKey(key + "\\Stale", true));
        registry.WriteInteger("OLD", nkTable);
    }
    WriteFavoriteObjects(Db, Favorites);
    EXPECT_EQ(Dump(key), (QStringList{": CUSTOMER=2", "\\Sales: ORDERS=2", "\\Sales\\Deep: V_TOTALS=28"}));

    // Read back: folders (in name order) before the objects of a folder.
    const QStringList written{"Sales/8", "  Deep/8", "    V_TOTALS/28", "  ORDERS/2", "CUSTOMER/2"};
    // Loading replaces the children of Favorites: with the old ones kept, each entry would appear
    // twice. Nodes fetched before, such as sales, must not be used afterwards.
    LoadFavoriteObjects(Db, Favorites);
    EXPECT_EQ(Shape(Favorites), written);
    TExplorerObject* copy = NodePayload(Favorites->Items(1));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->Name, "CUSTOMER");
    // The store holds just names and kinds, so the database has to come from the argument of the
    // load.
    EXPECT_EQ(copy->Database, Db);
    // A second round trip changes nothing.
    WriteFavoriteObjects(Db, Favorites);
    LoadFavoriteObjects(Db, Favorites);
    EXPECT_EQ(Shape(Favorites), written);
}

TEST_F(ExplorerFavoritesTest, AWriteThatFailsHalfWayLeavesTheOldTree)
{
    const QString key = FavoriteObjectsKey(Db);
    TcxTreeListNode* kept = Folder(Favorites, "Kept");
    Object(kept, "ORDERS", nkTable);
    WriteFavoriteObjects(Db, Favorites);
    const QStringList before = Dump(key);
    // Guards the comparison at the end, which two empty dumps would also pass.
    ASSERT_EQ(before, QStringList{"\\Kept: ORDERS=2"});

    // The old key is deleted and the first folder written before the store refuses a key
    // name of 300 characters: the update rolls all of it back.
    Object(Favorites, "CUSTOMER", nkTable);
    Folder(Favorites, QString(300, 'x'));
    EXPECT_THROW(WriteFavoriteObjects(Db, Favorites), ERegistryException);
    // CUSTOMER was valid and still must not appear: the write takes effect as a whole or not at
    // all.
    EXPECT_EQ(Dump(key), before);
}

TEST_F(ExplorerFavoritesTest, UniqueNamesReplaceTheNumberMacro)
{
    TcxTreeListNode* folder = Folder(Favorites, "Names");
    // F1 and f2 are both taken for the template F[num_for_dup], so counting from 1 stops at F3.
    // Plain1 does not matter to Plain, which is free as it stands.
    for (const char* taken : {"F1", "f2", "New_Favorite_Objects", "Plain1"})
        Folder(folder, taken);
    const struct {
        const char* templateText;
        const char* expected;
    } cases[] = {
        {"F[num_for_dup]", "F3"},                            // taken ignoring case
        {"G[NUM_FOR_DUP]", "G1"},                            // the macro in any case
        {"New_Favorite_Objects", "New_Favorite_Objects1"},   // no macro: the number appended
        {"Plain", "Plain"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MakeUniqueName(c.templateText, folder, IsCaptionUnique), c.expected) << c.templateText;
    EXPECT_EQ(GetFolderDefaultName(nkFavoriteObjects, folder), "New_Favorite_Objects1");
    // No New_Query is in the folder, yet the name gets a 1, as the macro would give it; for the
    // kind above, the plain name was taken.
    EXPECT_EQ(GetFolderDefaultName(111, folder), "New_Query1");
    EXPECT_EQ(GetFolderDefaultName(2, folder), "");
}

TEST_F(ExplorerFavoritesTest, NewFoldersTakeAFreeNameAtTheirSortedPlace)
{
    TcxTreeListNode* sales = Folder(Favorites, "Sales");
    Folder(sales, "Q4");
    Object(sales, "ORDERS", nkTable);
    QString proposed;
    QString answer = "q4";
    // Takes the place of asking the user: name comes in as the proposal and goes out as the
    // answer. A null string, unlike an empty one, counts as Cancel.
    FavoriteFolderNameAsker() = [&](QString& name) {
        proposed = name;
        name = answer;
        return !answer.isNull();
    };
    Focus(sales);
    ASSERT_TRUE(Explorer->aNewSubFolder->isEnabled());
    TcxTreeListNode* made = NewFavoriteFolder(Explorer.get(), false);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(proposed, "New_Favorite_Objects");
    // The answer q4 collides with Q4 when case is ignored and becomes q41, which sorts behind Q4
    // but before the object.
    EXPECT_EQ(Shape(sales), (QStringList{"Q4/8", "q41/8", "ORDERS/2"}));
    EXPECT_EQ(Tree->FocusedNode(), made);

    // On an object the folder goes beside it.
    answer = "Beside";
    Focus(sales->Items(2));
    ASSERT_NE(NewFavoriteFolder(Explorer.get(), false), nullptr);
    EXPECT_EQ(Shape(sales), (QStringList{"Beside/8", "Q4/8", "q41/8", "ORDERS/2"}));

    // A root folder goes below Favorite Objects, before a folder sorting after it.
    answer = "Archive";
    // Item 3 is ORDERS, since Beside pushed it down by one. The focus is inside Sales, yet true
    // sends the folder to the top level.
    Focus(sales->Items(3));
    ASSERT_NE(NewFavoriteFolder(Explorer.get(), true), nullptr);
    EXPECT_EQ(Favorites->Items(0)->Texts(0), "Archive");

    // Cancel makes nothing.
    answer = QString();
    EXPECT_EQ(NewFavoriteFolder(Explorer.get(), false), nullptr);
    EXPECT_EQ(Favorites->Count(), 2);
}

TEST_F(ExplorerFavoritesTest, RemoveObjectAsksAndTakesCopiesAndFolders)
{
    TcxTreeListNode* sales = Folder(Favorites, "Sales");
    Object(sales, "ORDERS", nkTable);
    Object(Favorites, "CUSTOMER", nkTable);
    // Answer decides the reply to the question and Questions records its text, so both the wording
    // and the effect of a refusal can be checked.
    Answer = false;
    Focus(sales->Items(0));
    ASSERT_TRUE(Explorer->aDeleteObject->isEnabled());
    Explorer->aDeleteObject->trigger();
    EXPECT_EQ(Questions, QStringList{"Are you sure to remove 'ORDERS' from the Favorite Objects?"});
    EXPECT_EQ(sales->Count(), 1);

    Answer = true;
    Questions.clear();
    Explorer->aDeleteObject->trigger();
    EXPECT_EQ(sales->Count(), 0);
    Focus(sales);
    Explorer->aDeleteObject->trigger();
    EXPECT_EQ(Questions.last(), "Are you sure to delete folder 'Sales'?");
    EXPECT_EQ(Shape(Favorites), QStringList{"CUSTOMER/2"});
}

TEST_F(ExplorerFavoritesTest, CopiesAreFoundResolvedAndLeaveWithTheirDroppedObject)
{
    TcxTreeListNode* databaseNode = Favorites->Parent();
    TcxTreeListNode* tables = AddExplorerNode(Tree, databaseNode, "Tables", nkTablesFolder,
                                              TExplorerObject::CreateForNode(Db, nkTablesFolder, {}));
    TcxTreeListNode* orders = AddExplorerNode(Tree, tables, "ORDERS", nkTable,
                                              TExplorerObject::CreateForNode(Db, nkTable, "ORDERS"));
    TcxTreeListNode* customer = AddExplorerNode(Tree, tables, "CUSTOMER", nkTable,
                                                TExplorerObject::CreateForNode(Db, nkTable, "CUSTOMER"));
    TcxTreeListNode* sales = Folder(Favorites, "Sales");
    TcxTreeListNode* inFolder = Object(Folder(sales, "Deep"), "ORDERS", nkTable);
    TcxTreeListNode* atRoot = Object(Favorites, "ORDERS", nkTable);
    TcxTreeListNode* customerCopy = Object(Favorites, "CUSTOMER", nkTable);
    TcxTreeListNode* gone = Object(Favorites, "GONE", nkTable);
    // Another kind group under the same name is not a copy of the table.
    Object(sales, "ORDERS", nkProcedure);

    // Copies come in tree order, depth first, so the one in Sales\Deep precedes the one at the
    // root. The real node below Tables is not among them.
    EXPECT_EQ(Explorer->FindFavoriteCopies(Db, "ORDERS", nkTable),
              (QList<TcxTreeListNode*>{inFolder, atRoot}));
    // Object names match by case here, unlike the captions of new folders.
    EXPECT_TRUE(Explorer->FindFavoriteCopies(Db, "orders", nkTable).isEmpty());

    // Real is the node below Tables that a copy stands for; null means that folder has no such
    // object, as with GONE.
    const struct {
        const char* Name;
        TcxTreeListNode* Node;
        TcxTreeListNode* Real;
    } cases[] = {
        {"a copy in a nested folder", inFolder, orders},
        {"a copy at the root", atRoot, orders},
        {"another object's copy", customerCopy, customer},
        {"a real node answers itself", orders, orders},
        {"a copy of an object the folder lacks", gone, nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        EXPECT_EQ(Explorer->ResolveFavoriteObject(c.Node), c.Real);
    }

    // A dropped table leaves the tree with every copy; the procedure of that name stays.
    Explorer->RemoveObjectNode("ORDERS", GetObjectKindGroup(nkTable), Db);
    EXPECT_EQ(Captions(Tree, tables), QStringList{"CUSTOMER"});
    // Deep stays although its last entry is gone. inFolder, atRoot and orders point to removed
    // nodes from here on.
    EXPECT_EQ(Shape(Favorites), (QStringList{"Sales/8", "  Deep/8", "  ORDERS/" + QString::number(nkProcedure),
                                             "CUSTOMER/2", "GONE/2"}));
}

TEST_F(ExplorerFavoritesTest, AScriptCopyStandsForTheListedScriptOfItsPath)
{
    TcxTreeListNode* databaseNode = Favorites->Parent();
    TcxTreeListNode* scripts = AddExplorerNode(Tree, databaseNode, "Local Scripts", nkLocalScriptsFolder,
                                               TExplorerObject::CreateScript(Db, nkLocalScriptsFolder, {}, "/s/"));
    TcxTreeListNode* sub = AddExplorerNode(Tree, scripts, "sub", nkLocalScriptsFolder,
                                           TExplorerObject::CreateScript(Db, nkLocalScriptsFolder, "sub", "/s/sub/"));
    TcxTreeListNode* real = AddExplorerNode(Tree, sub, "a.sql", nkLocalScript,
                                            TExplorerObject::CreateScript(Db, nkLocalScript, "a.sql", "/s/sub/a.sql"));
    // Each copy has the caption a.sql, as the real script has, so the path alone can tell them
    // apart.
    auto copy = [&](const char* path) {
        return AddExplorerNode(Tree, Favorites, "a.sql", nkLocalScript,
                               TExplorerObject::CreateScript(Db, nkLocalScript, "a.sql", path));
    };
    TcxTreeListNode* listed = copy("/s/sub/a.sql");
    TcxTreeListNode* unlisted = copy("/s/a.sql");
    EXPECT_EQ(Explorer->GetRealScriptNode(listed), real);
    // Without a listed script the copy itself comes back, where ResolveFavoriteObject gives null
    // for a missing object.
    EXPECT_EQ(Explorer->GetRealScriptNode(unlisted), unlisted);
    EXPECT_EQ(Explorer->GetRealScriptNode(real), real);
}

} // namespace
