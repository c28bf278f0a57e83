/*
 * Drags tree nodes and editor text through the explorer's drag-and-drop object and checks what the
 * drops leave behind: a request to the duplicate wizard, moved favourites in tree, registry and
 * table, or changed query text. The fixture puts recording callbacks in place of the wizard, the
 * favourite editor, the beep and the yes/no/cancel question, so a drop runs through without a
 * user. MainTreeDragOver tells whether a drop is allowed, while DropNodes and DropEditorText carry
 * it out.
 */
#include "tests/explorer/LiveExplorerSupport.h"

#include "explorer/ExplorerDragDrop.h"
#include "explorer/ExplorerFavorites.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "platform/Registry.h"
#include "servers/BaseFavorites.h"
#include "shell/frames/ObjectKindImages.h"

using namespace harlock;
using namespace harlock::test;

namespace {

// Two connected scratch databases, the favourites store installed, the favourite editor
// and the duplicate wizard answered by the test.
class LiveExplorerDragDrop : public LiveExplorerScratch {
protected:
    void SetUp() override
    {
        LiveExplorerScratch::SetUp();
        // A skip in the base set-up returns only from the base's function, so without this check
        // the code below would go on without a usable set-up.
        if (IsSkipped())
            return;
        InstallExplorerFavorites();
        // The answer comes from EditorName, and id -1 asks for the registry rather than the
        // database table.
        FavoriteEditorRunner() = [this](TMetaDatabase*, QString& name, QString&, int32_t& id) {
            name = EditorName;
            id = -1;
        };
        // The request is written down as source alias, target alias, name and kind; a missing
        // database becomes an empty string. Returning null means that no wizard window is created.
        RegisterFormCreator(creators::kDuplicateObjectTo, [this](TDuplicateRequest& request) -> QObject* {
            Duplicates << QStringList{request.Database ? QString::fromUtf8(request.Database->GetAlias()) : QString(),
                                      request.Target ? QString::fromUtf8(request.Target->GetAlias()) : QString(),
                                      request.Name, QString::number(request.Kind)};
            return nullptr;
        });
        Source = CreateDatabase("drag_source", {"CREATE TABLE ORDERS (ID INTEGER)", "CREATE TABLE ITEMS (ID INTEGER)"});
        Target = CreateDatabase("drag_target");
        ASSERT_NE(Source, nullptr);
        ASSERT_NE(Target, nullptr);
        // Both sides are connected because a disconnected target refuses the drop.
        Connect(Source);
        Connect(Target);
        Explorer->DragDrop().Beep = [this] { ++Beeps; };
        Explorer->DragDrop().AskYesNoCancel = [this](const QString& text) {
            Questions << text;
            return YesNoCancel;
        };
    }
    // The wizard creator holds a pointer to this fixture, so it is unregistered before the fixture
    // goes away.
    void TearDown() override
    {
        UnregisterFormCreator(creators::kDuplicateObjectTo);
        RemoveExplorerFavorites();
        LiveExplorerScratch::TearDown();
    }
    TcxTreeListNode* Table(TIFDatabase* db, const char* name)
    {
        TcxTreeListNode* folder = Explorer->Tree().FindObjectNode(db, ogTables);
        Explorer->EnsureNodeLoaded(folder);
        return folder ? Explorer->Tree().FindChildNode(folder, -1, name) : nullptr;
    }

    TIFDatabase *Source = nullptr, *Target = nullptr;
    QList<QStringList> Duplicates;
    QString EditorName = QStringLiteral("Dropped");
    // The answer given to the question: with 1 the text is appended, with -1 the favourite stays
    // as it was.
    int YesNoCancel = 1;
    int Beeps = 0;
};

TEST_F(LiveExplorerDragDrop, ATableDroppedOnAnotherDatabaseOpensTheDuplicateWizard)
{
    TcxTreeList* tree = Explorer->MainTree();
    TcxTreeListNode* table = Table(Source, "ORDERS");
    ASSERT_NE(table, nullptr);
    Explorer->SelectNode(table);
    TcxTreeListNode* targetNode = Explorer->Tree().FindDatabaseNode(Target);
    TcxTreeListNode* targetFolder = Explorer->Tree().FindObjectNode(Target, ogTables);
    struct Case {
        const char* name;
        TcxTreeListNode* target;
        bool accepted;
    };
    const Case cases[] = {
        {"the other database", targetNode, true},
        {"a folder of the other database", targetFolder, true},
        {"its own database", Explorer->Tree().FindDatabaseNode(Source), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Duplicates.clear();
        // The return value is tested together with the recorded request, so a drop that is refused
        // yet still opens the wizard fails too.
        EXPECT_EQ(Explorer->DragDrop().DropNodes(tree, {table}, c.target), c.accepted);
        if (c.accepted)
            EXPECT_EQ(Duplicates, QList<QStringList>({{"drag_source", "drag_target", "ORDERS", "2"}}));
        else
            EXPECT_TRUE(Duplicates.isEmpty());
    }
    // With two nodes selected the drag is refused; a disconnected target too.
    TcxTreeListNode* other = Table(Source, "ITEMS");
    tree->SetMultiSelect(true);
    table->SetSelected(true);
    other->SetSelected(true);
    ASSERT_EQ(tree->SelectionCount(), 2);
    EXPECT_FALSE(Explorer->DragDrop().MainTreeDragOver(tree, TDragSourceKind::Tree, table, targetNode, true));
    // Without clearing the selection the next refusal could come from the two selected nodes
    // instead of the disconnected target.
    tree->ClearSelection();
    Explorer->DisconnectDatabase(Target);
    EXPECT_FALSE(Explorer->DragDrop().MainTreeDragOver(
        tree, TDragSourceKind::Tree, table, Explorer->Tree().FindDatabaseNode(Target), true));
}

TEST_F(LiveExplorerDragDrop, FavoriteQueriesMoveBetweenFoldersAndEditorTextBecomesOne)
{
    TBaseFavorites* store = ExplorerFavoritesStore();
    TcxTreeListNode* favorites = store->FindFavoritesNode(Source, true);
    ASSERT_NE(favorites, nullptr);
    // A stored path puts )#( before, between and after the folder names, so
    // )#(Reports)#(Monthly)#( is Monthly inside Reports.
    TcxTreeListNode* reports = store->FindOrCreateFolder(favorites, ")#(Reports)#(");
    TcxTreeListNode* monthly = store->FindOrCreateFolder(favorites, ")#(Reports)#(Monthly)#(");
    // The identifier picks the storage: -1 keeps Totals in the registry, 0 puts Shared in the
    // table of the source database.
    TcxTreeListNode* query = AddAndSaveFavoriteQuery(favorites, "Totals", "select 1 from rdb$database", Source, -1, false);
    TcxTreeListNode* shared = AddAndSaveFavoriteQuery(favorites, "Shared", "select 2 from rdb$database", Source, 0, false);
    ASSERT_NE(query, nullptr);
    ASSERT_NE(shared, nullptr);
    TcxTreeList* tree = Explorer->MainTree();
    TExplorerDragDrop& drop = Explorer->DragDrop();

    // A folder never goes into itself or one of its sub-folders.
    EXPECT_FALSE(drop.MainTreeDragOver(tree, TDragSourceKind::Tree, reports, monthly, true));
    EXPECT_FALSE(drop.MainTreeDragOver(tree, TDragSourceKind::Tree, reports, reports, true));
    // Favourites of another database's folders are refused.
    TcxTreeListNode* otherFavorites = store->FindFavoritesNode(Target, true);
    EXPECT_FALSE(drop.MainTreeDragOver(tree, TDragSourceKind::Tree, query, otherFavorites, true));

    // Both favourites move into Monthly: the registry and the table follow.
    EXPECT_TRUE(drop.DropNodes(tree, {query, shared}, monthly));
    EXPECT_EQ(Children(monthly), QStringList({"Shared", "Totals"}));
    EXPECT_EQ(NodePayload(query)->ParentName, ")#(Reports)#(Monthly)#(");
    // One row is expected although two favourites moved, because only Shared lives in the table;
    // Totals is checked in the registry below.
    EXPECT_EQ(Rows(Source, "SELECT FAV_PATH FROM TOLV_FAVORITES_STORAGE"),
              QList<QStringList>({{")#(Reports)#(Monthly)#("}}));
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(store->DatabaseKey(Source) + "\\Reports\\Monthly"));
    EXPECT_TRUE(registry.ValueExists("Totals"));
    // The value must also be gone from its former key, or the favourite would come back twice at
    // the next load.
    ASSERT_TRUE(registry.OpenKeyReadOnly(store->DatabaseKey(Source)));
    EXPECT_FALSE(registry.ValueExists("Totals"));

    // A second drop of the same node beeps once and selects the one already there.
    TcxTreeListNode* twin = AddFavoriteQuery(favorites, "Totals", "select 3 from rdb$database", Source, -1, false);
    // DropNodes still returns true here, but the twin stays where it was: the caption Totals is
    // already taken in Monthly.
    EXPECT_TRUE(drop.DropNodes(tree, {twin}, monthly));
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(tree->FocusedNode(), query);
    EXPECT_EQ(twin->Parent(), favorites);

    // Editor text: on a folder a new favourite; on a favourite appended after Yes.
    EXPECT_TRUE(drop.MainTreeDragOver(tree, TDragSourceKind::SQLEditor, nullptr, reports, true));
    EXPECT_FALSE(drop.MainTreeDragOver(tree, TDragSourceKind::SQLEditor, nullptr,
                                       Explorer->Tree().FindDatabaseNode(Source), true));
    EXPECT_TRUE(drop.DropEditorText(tree, reports, "select 4 from rdb$database"));
    TcxTreeListNode* dropped = store->FindFavoriteInFolder(favorites, "Dropped", "Reports\\", -1);
    ASSERT_NE(dropped, nullptr);
    EXPECT_EQ(NodePayload(dropped)->SourceText, "select 4 from rdb$database");
    EXPECT_TRUE(drop.DropEditorText(tree, query, "select 5"));
    EXPECT_EQ(Questions, QStringList{"Append to existing Favorite Query?"});
    // The new text goes on a line of its own after CR LF; the answer -1 below leaves exactly this
    // text, though the drop still counts as handled.
    EXPECT_EQ(NodePayload(query)->SourceText, "select 1 from rdb$database\r\nselect 5");
    YesNoCancel = -1;
    EXPECT_TRUE(drop.DropEditorText(tree, query, "select 6"));
    EXPECT_EQ(NodePayload(query)->SourceText, "select 1 from rdb$database\r\nselect 5");
}

} // namespace
