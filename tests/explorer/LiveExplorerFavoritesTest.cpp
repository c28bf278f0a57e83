/*
 * Checks where favourites are kept and how they move between the stores: registry keys in the old
 * and the new layout, and the TOLV_FAVORITES_STORAGE table inside the database. Tests change
 * favourites through the tree, the explorer's actions or the editor frame, then read the registry
 * and the table directly or reload to see the favourites return. An identifier decides the store:
 * -1 is the registry, 0 asks for a new row, and a stored favourite then carries its row's ID in
 * ParentKind. The favourite editor is answered from the fixture's fields, which a test sets before
 * it triggers an action.
 */
#include "tests/explorer/LiveExplorerSupport.h"

#include "explorer/ExplorerFavorites.h"
#include "platform/Registry.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "servers/BaseFavorites.h"
#include "shell/TolvBaseF.h"
#include "sqleditor/EditFm.h"

#include "widgets/core/Actions.h"

using namespace harlock;
using namespace harlock::test;

namespace {

// The favourites store installed over the explorer's trees; the favourite editor answers
// from the test.
class LiveExplorerFavorites : public LiveExplorerScratch {
protected:
    void SetUp() override
    {
        LiveExplorerScratch::SetUp();
        if (IsSkipped())
            return;
        InstallExplorerFavorites();
        FavoriteEditorRunner() = [this](TMetaDatabase*, QString& name, QString& text,
                                        int32_t& id) {
            // The incoming identifier is recorded before it is overwritten with the answer, since
            // it tells how the editor was opened.
            EditorCalls << id;
            name = EditorName;
            // A null string, the default, leaves the caller's text alone; an empty but non-null
            // one would replace it.
            if (!EditorText.isNull())
                text = EditorText;
            id = EditorId;
        };
        Store = ExplorerFavoritesStore();
        ASSERT_NE(Store, nullptr);
        Store->OnMessage = [this](const QString& text) { Messages << text; };
    }
    // The explorer is destroyed while the store is still installed, and the store is removed after
    // that. Store is null if the set-up was skipped. OnMessage is cleared because its lambda
    // points to this fixture.
    void TearDown() override
    {
        Explorer.reset();
        if (Store)
            Store->OnMessage = nullptr;
        RemoveExplorerFavorites();
        LiveExplorerScratch::TearDown();
    }
    TcxTreeListNode* Favorites(TIFDatabase* db) { return Store->FindFavoritesNode(db, true); }

    TBaseFavorites* Store = nullptr;
    // The name the editor answers with; clearing it plays the user's Cancel.
    QString EditorName = QStringLiteral("Q");
    QString EditorText;
    int32_t EditorId = -1;
    // Holds -2 for a favourite newly added from the text frame and -1 for one edited out of the
    // registry.
    QList<int32_t> EditorCalls;
    // What the store reports, such as the refusal of a text that is too long; the successful paths
    // leave it empty.
    QStringList Messages;
};

TEST_F(LiveExplorerFavorites, RegistryKeysAreEncodedBinaryAndTheOldLayoutIsOnlyRead)
{
    TIFDatabase* db = CreateDatabase("favorites_registry");
    ASSERT_NE(db, nullptr);
    // The alias becomes a single registry key, so its backslashes are written as #5C and # is
    // doubled: C:\db\main#1.fdb turns into C:#5Cdb#5Cmain##1.fdb. Unencoded, the backslashes would
    // open nested keys.
    db->SetAlias("C:\\db\\main#1.fdb");
    const QString oldKey = Server.GetOldFavoritesKey() + "\\C:#5Cdb#5Cmain##1.fdb";
    const QString newKey = Server.GetFavoritesKey() + "\\C:#5Cdb#5Cmain##1.fdb";
    EXPECT_EQ(Store->DatabaseKey(db), newKey);
    {
        // The old layout: UTF-8 strings, a folder with its identifier first.
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKey(oldKey, true));
        registry.WriteInteger("ID", 0);
        registry.WriteString("Top", QByteArray("select 'ü' from rdb$database"));
        ASSERT_TRUE(registry.OpenKey(oldKey + "\\Reports", true));
        registry.WriteInteger("ID", 7);
        registry.WriteString("Monthly", QByteArray("select 2 from rdb$database"));
    }
    Connect(db);
    TcxTreeListNode* favorites = Favorites(db);
    ASSERT_NE(favorites, nullptr);
    EXPECT_EQ(Children(favorites), QStringList({"Reports", "Top"}));
    TcxTreeListNode* reports = favorites->Items(0);
    EXPECT_EQ(NodeKind(reports), nkUserFolder);
    // The folder's ID value from the registry, 7 here, is carried in ParentKind and written out
    // again further down.
    EXPECT_EQ(NodePayload(reports)->ParentKind, 7);
    ASSERT_EQ(Children(reports), QStringList{"Monthly"});
    EXPECT_EQ(NodeKind(reports->Items(0)), nkFavoriteQuery);
    EXPECT_EQ(NodePayload(reports->Items(0))->ParentName, ")#(Reports)#(");
    EXPECT_EQ(Store->PathToText(NodePayload(reports->Items(0))->ParentName), "Reports\\");
    EXPECT_EQ(NodePayload(favorites->Items(1))->SourceText, QString::fromUtf8("select 'ü' from rdb$database"));

    // A favourite without a caption is not written.
    AddFavoriteQuery(favorites, " ", "select 3 from rdb$database", db, -1, false);
    Store->SaveFavorites(favorites, db);
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKeyReadOnly(newKey));
    // The caption of one blank is missing here. Reports is not listed either, as a folder is a key
    // of its own and not a value.
    EXPECT_EQ(registry.GetValueNames(), QStringList({"ID", "Top"}));
    EXPECT_EQ(registry.GetDataType("ID"), rdInteger);
    EXPECT_EQ(registry.GetDataType("Top"), rdBinary);
    const QString top = QString::fromUtf8("select 'ü' from rdb$database");
    // The value holds the UTF-16 units of the text without a terminator: 28 characters, the ü
    // being one of them, make 56 bytes.
    EXPECT_EQ(registry.ReadBinaryData("Top"),
              QByteArray(reinterpret_cast<const char*>(top.utf16()), top.size() * 2));
    ASSERT_TRUE(registry.OpenKeyReadOnly(newKey + "\\Reports"));
    EXPECT_EQ(registry.ReadInteger("ID"), 7);
    EXPECT_EQ(registry.GetDataType("Monthly"), rdBinary);
    // The old key is as it was.
    ASSERT_TRUE(registry.OpenKeyReadOnly(oldKey));
    EXPECT_EQ(registry.GetDataType("Top"), rdString);
    EXPECT_EQ(registry.GetValueNames(), QStringList({"ID", "Top"}));

    // Read back from the new key after a reload.
    Store->ReloadFavorites(favorites, db);
    EXPECT_EQ(Children(Favorites(db)), QStringList({"Reports", "Top"}));
    EXPECT_EQ(NodePayload(Favorites(db)->Items(1))->SourceText, top);
}

TEST_F(LiveExplorerFavorites, TheTableStoreIsCreatedOnTheFirstFavoriteAndKeepsHexText)
{
    TIFDatabase* db = CreateDatabase("favorites_table");
    ASSERT_NE(db, nullptr);
    Connect(db);
    TcxTreeListNode* favorites = Favorites(db);
    ASSERT_NE(favorites, nullptr);
    TcxTreeListNode* folder = Store->FindOrCreateFolder(favorites, ")#(Shared)#(");
    ASSERT_NE(folder, nullptr);
    // Identifier 0 asks for a row in the database; as the table is missing, the store creates it
    // with its generator and trigger, which the queries below look for.
    TcxTreeListNode* node = AddAndSaveFavoriteQuery(folder, "abc query", "abc", db, 0, false);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(NodeKind(node), nkStoredFavoriteQuery);
    EXPECT_EQ(NodePayload(node)->ParentKind, 1);
    // Text is kept as hex digits of its UTF-16 units, low byte first: a is 0061 and becomes 6100,
    // so abc gives hex:610062006300.
    EXPECT_EQ(Rows(db, "SELECT ID, FAV_NAME, FAV_SOURCE, FAV_PATH FROM TOLV_FAVORITES_STORAGE"),
              QList<QStringList>({{"1", "abc query", "hex:610062006300", ")#(Shared)#("}}));
    EXPECT_EQ(Rows(db, "SELECT COUNT(*) FROM RDB$GENERATORS WHERE RDB$GENERATOR_NAME = "
                   "'TOLV_FAVORITES_STORAGE_ID_GEN'"),
              QList<QStringList>({{"1"}}));
    EXPECT_EQ(Rows(db, "SELECT TRIM(RDB$RELATION_NAME) FROM RDB$TRIGGERS WHERE RDB$TRIGGER_NAME = "
                   "'TOLV_FAVORITES_STORAGE_ID_TR'"),
              QList<QStringList>({{"TOLV_FAVORITES_STORAGE"}}));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();

    // A text one character over what the table keeps is refused before anything is
    // written, and the favourite stays in the registry; one under the limit is stored.
    struct Case {
        const char* name;
        QString caption, text;
        bool stored;
    };
    const Case cases[] = {
        {"999 characters", "fits", QString(999, 'x'), true},
        {"1000 characters", "long text", QString(1000, 'x'), false},
        {"101-character name", QString(101, 'n'), "select 1 from rdb$database", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Messages.clear();
        // Rows pile up over the cases, so the count is taken anew and only the difference is
        // checked.
        const int before = Rows(db, "SELECT ID FROM TOLV_FAVORITES_STORAGE").size();
        TcxTreeListNode* added = AddAndSaveFavoriteQuery(favorites, c.caption, c.text, db, 0, false);
        ASSERT_NE(added, nullptr);
        EXPECT_EQ(Rows(db, "SELECT ID FROM TOLV_FAVORITES_STORAGE").size(), before + (c.stored ? 1 : 0));
        EXPECT_EQ(NodeKind(added), c.stored ? nkStoredFavoriteQuery : nkFavoriteQuery);
        EXPECT_EQ(Messages.size(), c.stored ? 0 : 1);
        TRegistry registry;
        // The favourite must be in just one place. The key may not exist yet while everything has
        // gone to the table, and a failed open then counts as not in the registry.
        EXPECT_EQ(registry.OpenKeyReadOnly(Store->DatabaseKey(db)) && registry.ValueExists(c.caption),
                  !c.stored);
    }

    // An older row's plain text is taken unchanged; the rows come back after a reload.
    IscTestDb writer;
    // The row is added from outside without the hex: prefix, and its path )#( names no folder, so
    // it belongs directly under the favourites node.
    ASSERT_TRUE(writer.attach(FbTestEnv::get().remote(QString::fromUtf8(db->GetName()))));
    ASSERT_TRUE(writer.exec("INSERT INTO TOLV_FAVORITES_STORAGE (FAV_NAME, FAV_SOURCE, FAV_PATH) "
                            "VALUES ('plain', 'abc', ')#(')"))
        << writer.error().toStdString();
    writer.detach();
    Store->ReloadFavorites(favorites, db);
    // The reload may replace the nodes, so those found before it are not used again.
    favorites = Favorites(db);
    TcxTreeListNode* shared = Store->FindFolder(favorites, ")#(Shared)#(");
    ASSERT_NE(shared, nullptr);
    TcxTreeListNode* back = Store->FindFavoriteInFolder(favorites, "abc query", "Shared\\", -1);
    ASSERT_NE(back, nullptr);
    EXPECT_EQ(NodePayload(back)->SourceText, "abc");
    EXPECT_EQ(NodeKind(back), nkStoredFavoriteQuery);
    TcxTreeListNode* plain = Store->FindFavoriteInFolder(favorites, "plain", {}, nkStoredFavoriteQuery);
    ASSERT_NE(plain, nullptr);
    EXPECT_EQ(NodePayload(plain)->SourceText, "abc");
    EXPECT_NE(Store->FindFavoriteInFolder(favorites, "long text", {}, nkFavoriteQuery), nullptr);

    // Renaming the folder rewrites FAV_PATH of the favourites below it; deleting removes the row.
    shared->SetTexts(0, "Team");
    NodePayload(shared)->AssignName("Team");
    // The node already has its new name, so the old one is passed in to tell which stored paths
    // must change.
    Store->RenameFavorite(shared, "Shared", false, nkUserFolder);
    EXPECT_EQ(Rows(db, "SELECT FAV_PATH FROM TOLV_FAVORITES_STORAGE WHERE FAV_NAME = 'abc query'"),
              QList<QStringList>({{")#(Team)#("}}));
    Store->DeleteFavoriteNode(back);
    EXPECT_TRUE(Rows(db, "SELECT ID FROM TOLV_FAVORITES_STORAGE WHERE FAV_NAME = 'abc query'").isEmpty());
}

TEST_F(LiveExplorerFavorites, AnInsertOfAnotherConnectionDoesNotLendItsIdentifier)
{
    TIFDatabase* db = CreateDatabase("favorites_ids");
    ASSERT_NE(db, nullptr);
    Connect(db);
    // The first favourite also creates the table, which the other connection needs for its insert.
    ASSERT_NE(AddFavoriteQuery(Favorites(db), "first", "select 1 from rdb$database", db, 0, false),
              nullptr);
    // Another connection inserts through the trigger and keeps its transaction open while
    // this one adds its favourite.
    TIFDatabase* other = Register(db, "favorites_ids_other");
    other->Connect();
    ASSERT_TRUE(other->GetConnected());
    TFIBTransaction transaction;
    transaction.SetDefaultDatabase(other->GetFIBDatabase());
    // The transaction stays open until after mine is added, so its row is not visible to this
    // connection while the generator has already moved on.
    transaction.StartTransaction();
    TFIBQuery insert;
    insert.SetDatabase(other->GetFIBDatabase());
    insert.SetTransaction(&transaction);
    insert.SetSQLText("INSERT INTO TOLV_FAVORITES_STORAGE (FAV_NAME) VALUES ('other')");
    insert.ExecQuery();
    TcxTreeListNode* mine = AddFavoriteQuery(Favorites(db), "mine", "select 2 from rdb$database", db, 0, false);
    // With a row inserted on either side of mine, the identifiers run first, other, mine, other
    // later.
    insert.SetSQLText("INSERT INTO TOLV_FAVORITES_STORAGE (FAV_NAME) VALUES ('other later')");
    insert.ExecQuery();
    transaction.Commit();
    other->Disconnect();
    ASSERT_NE(mine, nullptr);
    // The row is looked up by the identifier kept in the node; a wrong identifier would find
    // another name or nothing.
    const QList<QStringList> rows =
        Rows(db, "SELECT FAV_NAME FROM TOLV_FAVORITES_STORAGE WHERE ID = " +
             QString::number(NodePayload(mine)->ParentKind));
    EXPECT_EQ(rows, QList<QStringList>({{"mine"}}));
    // Four rows with four different identifiers: two from each connection. The commit above makes
    // the other connection's rows visible to this count.
    EXPECT_EQ(Rows(db, "SELECT COUNT(DISTINCT ID), COUNT(*) FROM TOLV_FAVORITES_STORAGE"),
              QList<QStringList>({{"4", "4"}}));
}

TEST_F(LiveExplorerFavorites, TheTextFramesAddToFavoritesGoesThroughTheStore)
{
    TIFDatabase* db = CreateDatabase("favorites_editor");
    ASSERT_NE(db, nullptr);
    Connect(db);
    std::unique_ptr<TEditFrame> frame(CreateForm<TEditFrame>(nullptr));
    frame->SetDatabase(db);
    frame->SetText("select 5 from rdb$database");
    QObject* added = nullptr;
    // The frame reports the new node as a plain QObject; DescribeFavorite below turns it back into
    // name, kind, path and text.
    frame->OnFavoriteAdded = [&](QObject* node, bool) { added = node; };
    EditorName = "From the editor";
    EditorId = 0;
    TAction* action = frame->FindFrameAction("sqlSaveAsFavorite");
    ASSERT_NE(action, nullptr);
    action->trigger();
    EXPECT_EQ(EditorCalls, QList<int32_t>{-2});
    ASSERT_NE(added, nullptr);
    IEditorFavorites* favorites = GetEditorFavorites();
    ASSERT_NE(favorites, nullptr);
    QString name, path, text;
    int32_t kind = -1;
    ASSERT_TRUE(favorites->DescribeFavorite(added, &name, &kind, &path, &text));
    EXPECT_EQ(name, "From the editor");
    EXPECT_EQ(kind, nkStoredFavoriteQuery);
    EXPECT_EQ(text, "select 5 from rdb$database");
    EXPECT_TRUE(favorites->HasFavorites(db));
    EXPECT_TRUE(favorites->FindFavorite(db, name, path, kind, &text));
    EXPECT_EQ(Rows(db, "SELECT FAV_NAME FROM TOLV_FAVORITES_STORAGE"),
              QList<QStringList>({{"From the editor"}}));

    // Saving changes writes the row; a rename keeps the name unique among its siblings.
    EXPECT_TRUE(favorites->EditFavorite(db, name, path, kind, "select 6 from rdb$database"));
    EXPECT_EQ(Rows(db, "SELECT FAV_SOURCE FROM TOLV_FAVORITES_STORAGE"),
              QList<QStringList>({{TBaseFavorites::EncodeHexText("select 6 from rdb$database")}}));
    ASSERT_TRUE(favorites->AddFavorite(db, "Second", path, nkStoredFavoriteQuery, "select 7 from rdb$database"));
    // renamed goes in as the wanted name and comes back as the one used: Second is taken, so it
    // becomes Second_1.
    QString renamed = "Second";
    ASSERT_TRUE(favorites->RenameFavorite(db, "From the editor", path, kind, &renamed));
    EXPECT_EQ(renamed, "Second_1");
    // Sorted by ID the renamed row still comes first, so it was updated in place and not deleted
    // and inserted anew.
    EXPECT_EQ(Rows(db, "SELECT FAV_NAME FROM TOLV_FAVORITES_STORAGE ORDER BY ID"),
              QList<QStringList>({{"Second_1"}, {"Second"}}));

    // Cancelled in the editor: nothing is added.
    EditorName.clear();
    added = nullptr;
    action->trigger();
    EXPECT_EQ(Children(Favorites(db)).size(), 2);
}

TEST_F(LiveExplorerFavorites, LocalToDatabaseFlipsTheKindAndMovesTheRowBothWays)
{
    TIFDatabase* db = CreateDatabase("favorites_storage");
    ASSERT_NE(db, nullptr);
    Connect(db);
    TcxTreeListNode* node = AddAndSaveFavoriteQuery(Favorites(db), "Q", "select 1 from rdb$database", db, -1, false);
    ASSERT_NE(node, nullptr);
    ASSERT_EQ(NodeKind(node), nkFavoriteQuery);
    // The key is opened afresh at each call, and a key that cannot be opened counts as no value.
    auto inRegistry = [&] {
        TRegistry registry;
        return registry.OpenKeyReadOnly(Store->DatabaseKey(db)) && registry.ValueExists("Q");
    };
    EXPECT_TRUE(inRegistry());

    // The editor's Database storage: 187 becomes 224, the row is inserted, the registry
    // value goes.
    EditorName = "Q";
    EditorId = 0;
    Explorer->SelectNode(node);
    // The actions take their enabled state from the selected node, and triggering a disabled
    // QAction does nothing, so the state is brought up to date and checked first.
    Explorer->UpdateActions();
    ASSERT_TRUE(Explorer->aEditFavorite->isEnabled());
    Explorer->aEditFavorite->trigger();
    EXPECT_EQ(EditorCalls, QList<int32_t>{-1});
    EXPECT_EQ(NodeKind(node), nkStoredFavoriteQuery);
    EXPECT_GT(NodePayload(node)->ParentKind, 0);
    EXPECT_EQ(Rows(db, "SELECT FAV_NAME FROM TOLV_FAVORITES_STORAGE"), QList<QStringList>({{"Q"}}));
    EXPECT_FALSE(inRegistry());

    // Back to the registry: the row is deleted and the identifier is -1 again.
    EditFavoriteQuery(node, "Q", "select 2 from rdb$database", -1, true);
    EXPECT_EQ(NodeKind(node), nkFavoriteQuery);
    EXPECT_EQ(NodePayload(node)->ParentKind, -1);
    EXPECT_TRUE(Rows(db, "SELECT FAV_NAME FROM TOLV_FAVORITES_STORAGE").isEmpty());
    EXPECT_TRUE(inRegistry());

    // Delete Favorite asks, then takes node and registry value.
    Answer = true;
    Explorer->SelectNode(node);
    Explorer->UpdateActions();
    ASSERT_TRUE(Explorer->aDeleteFavorite->isEnabled());
    Explorer->aDeleteFavorite->trigger();
    EXPECT_EQ(Questions.last(), "Are you sure you wish to remove object 'Q' from Favorite Queries?");
    EXPECT_TRUE(Children(Favorites(db)).isEmpty());
    EXPECT_FALSE(inRegistry());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join('\n').toStdString();
}

TEST_F(LiveExplorerFavorites, FavoriteObjectsComeBackAfterAReconnect)
{
    TIFDatabase* db = CreateDatabase("favorites_objects");
    ASSERT_NE(db, nullptr);
    // The backslash and the # make the alias need encoding; the key below is fav#5Cobjects##1.
    db->SetAlias("fav\\objects#1");
    Connect(db);
    TcxTreeListNode* folder = Explorer->Tree().FindChildNode(Explorer->Tree().FindDatabaseNode(db),
                                                             nkFavoriteObjects, {});
    ASSERT_NE(folder, nullptr);
    TcxTreeListNode* mine = AddExplorerNode(Explorer->MainTree(), folder, "Mine", nkUserFolder,
                                            TExplorerObject::CreateForNode(db, nkUserFolder, "Mine"));
    AddExplorerNode(Explorer->MainTree(), mine, "RDB$DATABASE", nkTable,
                    TExplorerObject::CreateNamed(db, "RDB$DATABASE", nkTable));
    StoreFavoriteObjects(db);
    {
        TRegistry registry;
        ASSERT_TRUE(registry.OpenKeyReadOnly(Server.GetProjectsKey() + "\\fav#5Cobjects##1\\Mine"));
        // A user folder becomes a key and an object inside it a value, named after the object and
        // holding its kind.
        EXPECT_EQ(registry.ReadInteger("RDB$DATABASE"), nkTable);
    }
    // Disconnecting removes the folder, so what shows after the second connect was read from the
    // registry and not left over in the tree.
    ASSERT_TRUE(Explorer->DisconnectDatabase(db));
    EXPECT_EQ(Explorer->Tree().FindChildNode(Explorer->Tree().FindDatabaseNode(db), nkFavoriteObjects, {}),
              nullptr);
    Connect(db);
    folder = Explorer->Tree().FindChildNode(Explorer->Tree().FindDatabaseNode(db), nkFavoriteObjects, {});
    ASSERT_NE(folder, nullptr);
    ASSERT_EQ(Children(folder), QStringList{"Mine"});
    EXPECT_EQ(Children(folder->Items(0)), QStringList{"RDB$DATABASE"});
}

} // namespace
