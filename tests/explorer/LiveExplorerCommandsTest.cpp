/*
 * Runs explorer commands against live scratch databases and checks the tree, the scripts, the
 * opened editors and the message boxes they lead to. A test creates its databases through the
 * fixture, connects, and waits for the explorer to go idle before it looks up nodes, since loading
 * can go on after the connection is made. Calls to editors and message boxes are recorded and
 * compared as text.
 */
#include "tests/explorer/LiveExplorerSupport.h"

#include "explorer/ExplorerCommandTable.h"
#include "metamodel/core/RefreshableCollection.h"
#include "platform/fib/FibDatabase.h"
#include "servers/IFObjectPaths.h"

#include <QAction>

#include <QElapsedTimer>
#include <QTest>

using namespace harlock;
using namespace harlock::test;

namespace {

class LiveExplorerCommands : public LiveExplorerScratch {
protected:
    TIFDatabase* Scratch(const char* alias)
    {
        // The edit test relies on this mix: ORDERS and CUSTOMERS can be changed, while a table
        // named TOLV_FAVORITES_STORAGE counts as one that cannot.
        return CreateDatabase(alias, {"create table ORDERS (ID integer not null primary key, AMOUNT numeric(9,2))",
                                      "create table CUSTOMERS (ID integer not null, NAME varchar(40))",
                                      "create table TOLV_FAVORITES_STORAGE (ID integer)"});
    }
    // Polls every 20 ms for at most 60 seconds. qWait keeps the event loop running, which a plain
    // sleep would not, so queued work can finish meanwhile. Running out of time is not reported
    // here; the caller's next checks then see the state reached so far.
    void WaitIdle(TIFDatabase* db)
    {
        QElapsedTimer waiting;
        waiting.start();
        while (Explorer->IsDatabaseBusy(db) && waiting.elapsed() < 60000)
            QTest::qWait(20);
    }
    // The folder is loaded before the search, because its children are looked up in the tree
    // itself. The -1 takes the place of a node kind, leaving the name to pick the table; null
    // means that the folder or the table was not found.
    TcxTreeListNode* Table(TIFDatabase* db, const char* name)
    {
        TcxTreeListNode* folder = Explorer->Tree().FindObjectNode(db, GetObjectKindGroup(nkTable));
        Explorer->EnsureNodeLoaded(folder);
        return folder ? Explorer->Tree().FindChildNode(folder, -1, name) : nullptr;
    }
};


TEST_F(LiveExplorerCommands, RefreshingTheWholeDatabaseKeepsTheFavouriteObjectsFolder)
{
    TIFDatabase* db = Scratch("cmd_refresh");
    ASSERT_NE(db, nullptr);
    TIFDatabase* other = Scratch("cmd_refresh_idle");
    ASSERT_NE(other, nullptr);
    Connect(db);
    WaitIdle(db);
    TcxTreeListNode* node = Explorer->Tree().FindDatabaseNode(db);
    TcxTreeListNode* favorites = Explorer->Tree().FindChildNode(node, nkFavoriteObjects, {});
    ASSERT_NE(favorites, nullptr);
    // This folder exists only on the explorer's side, so a refresh that just read the server's
    // metadata again would lose it.
    AddExplorerNode(Explorer->MainTree(), favorites, "Mine", nkUserFolder,
                    TExplorerObject::CreateForNode(db, nkUserFolder, "Mine"));
    Explorer->RefreshObjects(ogSchemas, db, true, true, true, false);
    WaitIdle(db);
    node = Explorer->Tree().FindDatabaseNode(db);
    favorites = Explorer->Tree().FindChildNode(node, nkFavoriteObjects, {});
    ASSERT_NE(favorites, nullptr);
    EXPECT_EQ(Children(favorites), QStringList{"Mine"});
    EXPECT_NE(Table(db, "ORDERS"), nullptr);

    // A database that is not connected is left alone.
    TcxTreeListNode* idle = Explorer->Tree().FindDatabaseNode(other);
    ASSERT_NE(idle, nullptr);
    // The snapshot is compared after a whole-database refresh and a tables-only one; neither may
    // connect, change the branch or leave the database busy.
    const QStringList before = Children(idle);
    Explorer->RefreshObjects(ogSchemas, other, true, true, true, true);
    Explorer->RefreshObjects(GetObjectKindGroup(nkTable), other, true, true, true, true);
    EXPECT_FALSE(other->GetConnected());
    EXPECT_EQ(Children(Explorer->Tree().FindDatabaseNode(other)), before);
    EXPECT_FALSE(Explorer->IsDatabaseBusy(other));
}

TEST_F(LiveExplorerCommands, EditObjectsOpensEverySelectedTableOnlyWhenAllCanBeChanged)
{
    TIFDatabase* db = Scratch("cmd_edit");
    ASSERT_NE(db, nullptr);
    Connect(db);
    WaitIdle(db);
    TRecordedOpeners editors({QStringLiteral("EditTable")});
    TExplorerCommandTable& commands = Explorer->Commands();
    TcxTreeList* tree = Explorer->MainTree();
    commands.AssistantList = [tree] { return tree; };
    TcxTreeListNode* orders = Table(db, "ORDERS");
    TcxTreeListNode* customers = Table(db, "CUSTOMERS");
    TcxTreeListNode* service = Table(db, "TOLV_FAVORITES_STORAGE");
    ASSERT_TRUE(orders && customers && service);
    struct Case {
        const char* what;
        QList<TcxTreeListNode*> selected;
        QStringList opened;
    };
    const Case cases[] = {
        {"two tables", {orders, customers}, {"EditTable ORDERS", "EditTable CUSTOMERS"}},
        // The storage table cannot be changed: only the focused table opens.
        {"with the storage table", {orders, customers, service}, {"EditTable ORDERS"}},
        {"one table", {customers}, {"EditTable CUSTOMERS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // SelectNode puts the focus on the first node, which is the one that opens when the
        // selection is not editable as a whole. The loop then adds the others; the count check
        // also catches nodes left selected by the previous case.
        Explorer->SelectNode(c.selected.first());
        for (TcxTreeListNode* node : c.selected)
            node->setSelected(true);
        ASSERT_EQ(tree->SelectionCount(), c.selected.size());
        EXPECT_EQ(TExplorerCommandTable::AllSelectedEditable(tree), c.opened.size() == c.selected.size());
        editors.Calls.clear();
        commands.EditObjects(tree);
        EXPECT_EQ(editors.Calls.join('|').toStdString(), c.opened.join('|').toStdString());
    }
}

TEST_F(LiveExplorerCommands, ScriptsOfATableComeFromTheModel)
{
    TIFDatabase* db = Scratch("cmd_script");
    ASSERT_NE(db, nullptr);
    Connect(db);
    WaitIdle(db);
    TcxTreeListNode* orders = Table(db, "ORDERS");
    ASSERT_NE(orders, nullptr);
    TExplorerObject* payload = NodePayload(orders);
    struct Case {
        int32_t kind;
        QStringList contains;
    };
    const Case cases[] = {
        {0, {"ORDERS"}},
        {1, {"SELECT", "AMOUNT", "FROM ORDERS"}},
        {4, {"INSERT INTO ORDERS"}},
        {6, {"DELETE FROM ORDERS"}},
        {8, {"CREATE TABLE ORDERS", "AMOUNT"}},
        {10, {"DROP TABLE ORDERS"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // The server lays statements out over several lines.
        const QString text = GetObjectScript(payload, c.kind).simplified();
        // simplified() turns runs of white space into single blanks, so FROM ORDERS is found even
        // where a line break separates the two words.
        for (const QString& part : c.contains)
            EXPECT_TRUE(text.contains(part, Qt::CaseInsensitive)) << text.toStdString();
    }
    EXPECT_TRUE(GetObjectScript(payload, 3).isEmpty());
    // The database's own texts.
    TExplorerObject* database = NodePayload(Explorer->Tree().FindDatabaseNode(db));
    EXPECT_TRUE(GetObjectScript(database, 8).simplified().contains("CREATE DATABASE", Qt::CaseInsensitive))
        << GetObjectScript(database, 8).toStdString();
    EXPECT_EQ(GetObjectScript(database, 0).trimmed().isEmpty(), false);
    EXPECT_TRUE(GetObjectScript(nullptr, 8).isEmpty());
}

TEST_F(LiveExplorerCommands, OtherWindowsFindTheFocusedObjectAndNodes)
{
    TIFDatabase* db = Scratch("cmd_services");
    ASSERT_NE(db, nullptr);
    TIFDatabase* idle = Register(db, "cmd_services_idle");
    Connect(db);
    WaitIdle(db);
    TcxTreeListNode* orders = Table(db, "ORDERS");
    ASSERT_NE(orders, nullptr);
    Explorer->SelectNode(orders);
    EXPECT_EQ(Explorer->GetFocusedNode(), orders);
    EXPECT_EQ(Explorer->GetFocusedItemName(), "ORDERS");
    EXPECT_EQ(Explorer->GetFocusedObjectDatabase(), db);
    EXPECT_EQ(Explorer->GetCurrentDatabase(), db);
    EXPECT_EQ(Explorer->FindChildObjectNode(db, nkTable, {}, "ORDERS"), orders);
    // With a kind but no name the lookup gives the folder that holds the tables; an unknown name
    // gives null, not the folder.
    EXPECT_EQ(Explorer->FindChildObjectNode(db, nkTable, {}, {}), orders->Parent());
    EXPECT_EQ(Explorer->FindChildObjectNode(db, nkTable, {}, "NO_SUCH_TABLE"), nullptr);
    EXPECT_TRUE(Explorer->IsDatabaseShownConnected(db));
    EXPECT_FALSE(Explorer->IsDatabaseShownConnected(idle));
    EXPECT_TRUE(TfmDBExplorer::IsNodeLoaded(orders->Parent()));

    // A table created elsewhere shows once a kind whose collection holds only names is read again.
    ASSERT_TRUE(Servers.back()->attach(FbTestEnv::get().remote(QString::fromUtf8(db->GetName()))));
    // The table is created over a separate attachment, so the explorer is not told of it and must
    // read the list again to show it.
    ASSERT_TRUE(Servers.back()->exec("create table LATE_TABLE (ID integer)")) << Servers.back()->error().toStdString();
    Servers.back()->detach();
    TRefreshableMetaCollection* tables = GetIFServer()->GetAnyCollection(GetObjectKindGroup(nkTable), db, false);
    // This precondition pins the case down: the collection exists but is not marked as refreshed,
    // and must be read again all the same.
    ASSERT_TRUE(tables && !tables->IsRefreshed());
    Explorer->RefreshKindInAllDatabases(nkTable, true);
    WaitIdle(db);
    EXPECT_NE(Explorer->FindChildObjectNode(db, nkTable, {}, "LATE_TABLE"), nullptr);
}

TEST_F(LiveExplorerCommands, TestConnectionChecksACopyAndLeavesTheAttachment)
{
    TIFDatabase* db = Scratch("cmd_test");
    ASSERT_NE(db, nullptr);
    Connect(db);
    WaitIdle(db);
    // The pointer is kept so that the checks below can show that the live attachment was not
    // swapped for another.
    TpFIBDatabase* attachment = db->GetFIBDatabase();
    QStringList boxes;
    RecordMessageBoxes(boxes);
    Explorer->SelectNode(Explorer->Tree().FindDatabaseNode(db));
    QAction* test = Explorer->Commands().Action("aTestConnect");
    ASSERT_TRUE(test && test->isEnabled());
    test->trigger();
    EXPECT_EQ(boxes.join('|').toStdString(), "Connected!");
    EXPECT_TRUE(db->GetConnected());
    EXPECT_EQ(db->GetFIBDatabase(), attachment);
    // A wrong password is reported, and nothing is said to be connected.
    TIFDatabase* wrong = Register(db, "cmd_test_wrong");
    wrong->SetPassword("not-the-password");
    Explorer->RebuildTree();
    Explorer->SelectNode(Explorer->Tree().FindDatabaseNode(wrong));
    boxes.clear();
    test->trigger();
    EXPECT_FALSE(boxes.contains("Connected!")) << boxes.join('|').toStdString();
    // The failure may arrive as a message box or in Errors; only silence in both is wrong.
    EXPECT_FALSE(boxes.isEmpty() && Errors.empty());
    // The hook writes to the local list of boxes, so it must be gone before that list is.
    MessageFormShowHook = nullptr;
}

} // namespace
