/*
 * Renames domains, columns and favourite folders in the explorer and checks that server, tree and
 * listeners end up with the same name. A rename starts from the in-place editor, the rename
 * command or the Renamer directly; its statement goes through the compile executor hook, which the
 * fixture points at the real server. After success the node's caption and payload change, the
 * rename notifier fires and copies of the node in other trees follow. After a refusal all of these
 * have to stay as they were. The fixture collects statements, errors, beeps and notifications in
 * its members, so the hooks that write to them are taken down again in TearDown.
 */
#include "tests/explorer/LiveExplorerSupport.h"

#include "explorer/ExplorerFavorites.h"
#include "explorer/ExplorerMirror.h"
#include "explorer/ExplorerRename.h"
#include "settings/IBOptions.h"
#include "shell/frames/ObjectKindImages.h"
#include "tests/support/Eventually.h"
#include "tests/support/ExecutingCompileHook.h"

#include <QLineEdit>
#include <QTest>

using namespace harlock;
using namespace harlock::test;

namespace {

// A connected database with a domain and a table whose columns show in the tree; every
// statement of the compile executor runs on the server.
class LiveExplorerRename : public LiveExplorerScratch {
protected:
    void SetUp() override
    {
        LiveExplorerScratch::SetUp();
        // A skip inside the base SetUp only leaves that function, so this one has to stop by
        // itself.
        if (IsSkipped())
            return;
        // Without this option tables get no sub-folders and ColumnNode finds no columns; it is set
        // before the connect fills the tree.
        GetAppSettings()->GetDBExplorerOptions()->ShowTableSubobjs = true;
        GetAppSettings()->GetDBExplorerOptions()->RenameInPlace = true;
        InstallExecutingCompileHook(Run, RunErrors);
        InstallExplorerFavorites();
        Db = CreateDatabase("rename_live",
                            {"CREATE DOMAIN D_NAME AS VARCHAR(40)",
                             "CREATE TABLE ORDERS (ID INTEGER NOT NULL, NOTE D_NAME, AMOUNT INTEGER)"});
        // A fatal failure here also keeps the test body from running, so the tests can use Db
        // unchecked.
        ASSERT_NE(Db, nullptr);
        // Connect creates the explorer window when there is none yet, so the lines that use
        // Explorer must come after it.
        Connect(Db);
        Explorer->Renamer().Beep = [this] { ++Beeps; };
        Explorer->OnBroadcast = [this](const TObjectChange& change) { Broadcasts << change; };
        // This form of connect has no receiver whose end would break the connection, and the
        // lambda captures the fixture. The handle is kept so that TearDown can disconnect it;
        // otherwise a later rename would call into a destroyed fixture.
        Connections << QObject::connect(
            ExplorerRenameNotifier(), &TExplorerRenameNotifier::ObjectRenamed,
            [this](const TExplorerObject* before, const TExplorerObject* after) {
                Renamed << before->Name + "->" + after->Name;
            });
    }
    void TearDown() override
    {
        for (const QMetaObject::Connection& c : Connections)
            QObject::disconnect(c);
        RemoveExplorerFavorites();
        // The installed hook writes to Run and RunErrors, which end with this fixture.
        CompileExecutorHook() = nullptr;
        // TearDown also runs after a skipped or failed SetUp, so the settings may not be there.
        if (GetAppSettings()) {
            GetAppSettings()->GetDBExplorerOptions()->RenameInPlace = false;
            GetAppSettings()->GetDBExplorerOptions()->ShowTableSubobjs = false;
        }
        LiveExplorerScratch::TearDown();
    }
    // Finds the folder through the kind's group, loads it and then searches it by name alone, with
    // -1 in place of a kind. Returns null when the folder or the object is missing.
    TcxTreeListNode* ObjectNode(int32_t kind, const QString& name)
    {
        TcxTreeListNode* folder = Explorer->Tree().FindObjectNode(Db, GetObjectKindGroup(kind));
        Explorer->EnsureNodeLoaded(folder);
        return folder ? Explorer->Tree().FindChildNode(folder, -1, name) : nullptr;
    }
    // Goes down three levels, table, fields folder, column, and loads each level before searching
    // the next, because children that were not loaded cannot be found. The fields folder is
    // searched by kind with an empty name, the column by name. Returns null as soon as a level is
    // missing.
    TcxTreeListNode* ColumnNode(const QString& table, const QString& column)
    {
        TcxTreeListNode* node = ObjectNode(nkTable, table);
        Explorer->EnsureNodeLoaded(node);
        TcxTreeListNode* fields = node ? Explorer->Tree().FindChildNode(node, nkFieldsFolder, {}) : nullptr;
        Explorer->EnsureNodeLoaded(fields);
        return fields ? Explorer->Tree().FindChildNode(fields, -1, column) : nullptr;
    }

    TIFDatabase* Db = nullptr;
    QList<QStringList> Run;
    QStringList RunErrors;
    int Beeps = 0;
    QList<TObjectChange> Broadcasts;
    QStringList Renamed;
    QList<QMetaObject::Connection> Connections;
};

TEST_F(LiveExplorerRename, ADomainRenamedInPlaceIsRenamedOnTheServer)
{
    TcxTreeListNode* domain = ObjectNode(nkDomain, "D_NAME");
    ASSERT_NE(domain, nullptr);
    // F2 edits the focused node, so the domain is selected and scrolled into view before the key
    // is sent.
    Explorer->SelectNode(domain);
    domain->MakeVisible();
    Explorer->MainTree()->setFocus();
    QTest::keyClick(Explorer->MainTree(), Qt::Key_F2);
    auto* editor = Explorer->MainTree()->findChild<QLineEdit*>();
    ASSERT_NE(editor, nullptr) << "F2 opens no editor";
    // With the whole text selected, the typed name replaces D_NAME instead of being added to it.
    editor->selectAll();
    QTest::keyClicks(editor, "D_TITLE");
    QTest::keyClick(editor, Qt::Key_Return);
    // The editor hands its text over once it closes.
    ASSERT_EVENTUALLY(domain->Texts(0) != "D_NAME", 60000);
    EXPECT_TRUE(RunErrors.isEmpty()) << RunErrors.join('\n').toStdString();
    // Grouping gives one row per name that exists, so a single row means that just one of the two
    // is left; both together would give two rows. The next query shows that it is the new one.
    EXPECT_EQ(Rows(Db, "SELECT COUNT(*) FROM RDB$FIELDS WHERE RDB$FIELD_NAME IN ('D_NAME', 'D_TITLE')"
                   " GROUP BY RDB$FIELD_NAME"),
              QList<QStringList>({{"1"}}));
    EXPECT_EQ(Rows(Db, "SELECT COUNT(*) FROM RDB$FIELDS WHERE RDB$FIELD_NAME = 'D_TITLE'"),
              QList<QStringList>({{"1"}}));
    EXPECT_EQ(domain->Texts(0), "D_TITLE");
    EXPECT_EQ(NodePayload(domain)->Name, "D_TITLE");
    EXPECT_EQ(Renamed, QStringList{"D_NAME->D_TITLE"});
}

TEST_F(LiveExplorerRename, RenameObjectAsksForTheNameAndUpperCasesIt)
{
    TcxTreeListNode* domain = ObjectNode(nkDomain, "D_NAME");
    ASSERT_NE(domain, nullptr);
    Explorer->SelectNode(domain);
    QStringList prompts;
    QString answer = "d_label";
    bool ok = false;
    // Stands in for the name dialog: name comes in holding the current name and goes out holding
    // the answer. The variables are captured by reference, so setting ok later switches the same
    // callback from Cancel to OK. The answer is written even on Cancel, which shows that the false
    // result alone stops the rename.
    Explorer->AskObjectName = [&](const QString& prompt, QString& name) {
        prompts << prompt + "|" + name;
        name = answer;
        return ok;
    };
    // Has to be set before the command runs; it turns the answer d_label into D_LABEL.
    Db->SetCapitalizeNames(true);
    Explorer->RefreshActions();
    ASSERT_TRUE(Explorer->aRenameObject->isEnabled());
    EXPECT_EQ(Explorer->aRenameObject->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_R));
    // Cancel renames nothing.
    Explorer->aRenameObject->trigger();
    EXPECT_EQ(prompts, QStringList{"Enter new name for the domain 'D_NAME':|D_NAME"});
    EXPECT_EQ(domain->Texts(0), "D_NAME");
    EXPECT_TRUE(Run.isEmpty());
    // OK: the capitalizing database takes the name upper-cased, on the server too.
    ok = true;
    Explorer->aRenameObject->trigger();
    EXPECT_TRUE(RunErrors.isEmpty()) << RunErrors.join('\n').toStdString();
    EXPECT_EQ(domain->Texts(0), "D_LABEL");
    EXPECT_EQ(Rows(Db, "SELECT COUNT(*) FROM RDB$FIELDS WHERE RDB$FIELD_NAME = 'D_LABEL'"),
              QList<QStringList>({{"1"}}));
    EXPECT_EQ(Renamed, QStringList{"D_NAME->D_LABEL"});
    // A table is never renamed: the command stays off.
    Explorer->SelectNode(ObjectNode(nkTable, "ORDERS"));
    // The enabled state is worked out again for the newly selected table before it is read.
    Explorer->RefreshActions();
    EXPECT_FALSE(Explorer->aRenameObject->isEnabled());
}

TEST_F(LiveExplorerRename, AColumnRenamedFollowsInTabsAndTellsTheWindows)
{
    // Loads the table's columns in the main tree first, so that the copies made below contain
    // them.
    TcxTreeListNode* column = ColumnNode("ORDERS", "AMOUNT");
    ASSERT_NE(column, nullptr);
    // Two tabs show the table.
    TcxTreeListNode* table = ObjectNode(nkTable, "ORDERS");
    TcxTreeList tabA, tabB;
    tabA.CreateColumn();
    tabB.CreateColumn();
    // The first tab gets the whole tables folder, the second only the table, so ORDERS sits one
    // level deeper in tabA than in tabB.
    CopyNodeInto(&tabA, nullptr, nullptr, table->Parent());
    CopyNodeInto(&tabB, nullptr, nullptr, table);
    TNodePath pathB = Explorer->Tree().BuildNodePath(table, false);
    Explorer->Mirror().Views = [&] {
        return QList<TMirrorView>{{&tabA, table->Parent(), nullptr}, {&tabB, table, &pathB}};
    };
    const int before = int(Explorer->Mirror().CollectNodeCopies(column).size());
    // One node in the main tree plus one copy in each of the two tabs.
    EXPECT_EQ(before, 3);

    ASSERT_TRUE(Explorer->Renamer().RenameNode(column, "TOTAL"));
    // The lambda refers to trees and a path local to this test, while the explorer belongs to the
    // fixture and outlives them.
    Explorer->Mirror().Views = nullptr;
    EXPECT_TRUE(RunErrors.isEmpty()) << RunErrors.join('\n').toStdString();
    // TRIM removes the blanks that pad names in the system tables. The order by position shows
    // that TOTAL took AMOUNT's third place.
    EXPECT_EQ(Rows(Db, "SELECT TRIM(RDB$FIELD_NAME) FROM RDB$RELATION_FIELDS WHERE "
                   "RDB$RELATION_NAME = 'ORDERS' ORDER BY RDB$FIELD_POSITION"),
              QList<QStringList>({{"ID"}, {"NOTE"}, {"TOTAL"}}));
    // The windows hear of the table with the column group as sub-object group.
    EXPECT_EQ(Explorer->PendingChange().Name, "ORDERS");
    EXPECT_EQ(Explorer->PendingChange().Group, ogTables);
    EXPECT_EQ(Explorer->PendingChange().SubGroup, ogFields);
    EXPECT_EQ(Explorer->PendingChange().PreviousName, "AMOUNT");
    // Both tabs show the new name.
    auto fieldsOf = [](TcxTreeListNode* tableNode) {
        for (int i = 0; i < tableNode->Count(); ++i)
            if (NodeKind(tableNode->Items(i)) == nkFieldsFolder)
                return Children(tableNode->Items(i));
        return QStringList();
    };
    TcxTreeListNode* tableInA = nullptr;
    for (int i = 0; i < tabA.Items(0)->Count(); ++i)
        if (tabA.Items(0)->Items(i)->Texts(0) == "ORDERS")
            tableInA = tabA.Items(0)->Items(i);
    ASSERT_NE(tableInA, nullptr);
    EXPECT_TRUE(fieldsOf(tableInA).contains("TOTAL")) << fieldsOf(tableInA).join(',').toStdString();
    EXPECT_TRUE(fieldsOf(tabB.Items(0)).contains("TOTAL"));
    EXPECT_FALSE(fieldsOf(tabB.Items(0)).contains("AMOUNT"));
    EXPECT_NE(ColumnNode("ORDERS", "TOTAL"), nullptr);
}

TEST_F(LiveExplorerRename, RefusalsLeaveNameAndTreeAsTheyWere)
{
    // Firebird cannot rename a table: Rename stays disabled.
    TcxTreeListNode* table = ObjectNode(nkTable, "ORDERS");
    ASSERT_NE(table, nullptr);
    EXPECT_FALSE(Explorer->Renamer().CanRenameNode(table));
    EXPECT_FALSE(Explorer->Renamer().RenameNode(table, "SALES"));
    EXPECT_EQ(table->Texts(0), "ORDERS");

    // The server refuses a column name already in use.
    TcxTreeListNode* column = ColumnNode("ORDERS", "AMOUNT");
    ASSERT_NE(column, nullptr);
    // ORDERS already has a column ID, so the statement does reach the server and its error lands
    // in RunErrors.
    EXPECT_FALSE(Explorer->Renamer().RenameNode(column, "ID"));
    EXPECT_EQ(column->Texts(0), "AMOUNT");
    EXPECT_EQ(NodePayload(column)->Name, "AMOUNT");
    EXPECT_FALSE(RunErrors.isEmpty());
    EXPECT_TRUE(Renamed.isEmpty());

    // An empty name is refused with a message.
    EXPECT_FALSE(Explorer->Renamer().RenameNode(column, "  "));
    EXPECT_EQ(column->Texts(0), "AMOUNT");
    // The list holds this one message, so the two refusals above showed none.
    EXPECT_EQ(Infos, QStringList{"Object name is not specified."});

    // A favourite folder renamed onto its sibling's name is refused with a beep.
    TBaseFavorites* store = ExplorerFavoritesStore();
    TcxTreeListNode* favorites = store->FindFavoritesNode(Db, true);
    ASSERT_NE(favorites, nullptr);
    // The name is passed between )#( marks, and the node shows it without them: )#(Reports)#(
    // appears as Reports.
    TcxTreeListNode* reports = store->FindOrCreateFolder(favorites, ")#(Reports)#(");
    store->FindOrCreateFolder(favorites, ")#(Archive)#(");
    EXPECT_FALSE(Explorer->Renamer().RenameNode(reports, "Archive"));
    EXPECT_EQ(Beeps, 1);
    // Reports was created first yet comes second, so siblings do not stand in order of creation.
    EXPECT_EQ(Children(favorites), QStringList({"Archive", "Reports"}));
    EXPECT_TRUE(Explorer->Renamer().RenameNode(reports, "Monthly"));
    // Still 1: the rename that succeeded added no beep.
    EXPECT_EQ(Beeps, 1);
    EXPECT_EQ(reports->Texts(0), "Monthly");
    EXPECT_EQ(NodePayload(reports)->Name, "Monthly");
}

} // namespace
