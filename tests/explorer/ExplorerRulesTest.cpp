/*
 * Checks what the explorer decides about a node: which commands are allowed, how they are
 * captioned, which menu and opener apply, and how the cell is drawn. The fixture builds a small
 * tree with one database; most rule tests reduce a focused node and an optional selection to a
 * facts value, then pass that to the rule functions. Other tests hand nodes, kinds or names
 * straight to the function under test. The information texts at the end need no tree, only filled
 * structs, and are compared as whole strings.
 */
#include "tests/explorer/ExplorerTestSupport.h"

#include "explorer/ExplorerOpeners.h"
#include "explorer/ExplorerRules.h"
#include "servers/IFObjectPaths.h"
#include "shell/frames/ObjectKindImages.h"

#include <QKeyEvent>
#include <functional>
#include <QPalette>
#include <QTest>
#include <QWheelEvent>

using namespace harlock;
using namespace harlock::test;

namespace {

// The tests rely on the exact contents built here: four tables and one view appear as " (4)", "4"
// and "1" in expected texts, so another node in SetUp changes those results.
class ExplorerRulesTest : public ExplorerTest {
protected:
    void SetUp() override
    {
        ExplorerTest::SetUp();
        Tree = std::make_unique<TcxTreeList>(nullptr, QStringLiteral("MainTree"));
        Tree->CreateColumn();
        Ops = std::make_unique<TExplorerTree>(Tree.get());
        Db = AddDatabase("rules", "db1");
        Ops->Fill(Databases(), {false, false, false});
        DbNode = Ops->FindDatabaseNode(Db);
        // Both folders carry the same payload kind and no name. Only the caption and the image
        // index, taken from the kind of object they hold, tell them apart.
        Tables = AddExplorerNode(Tree.get(), DbNode, "Tables", GetObjectImageIndex(2),
                                 TExplorerObject::CreateForNode(Db, pkKindFolder, {}));
        Views = AddExplorerNode(Tree.get(), DbNode, "Views", GetObjectImageIndex(28),
                                TExplorerObject::CreateForNode(Db, pkKindFolder, {}));
        // The order matters: ORDERS is added first and is expected as the first row of the
        // folder's listing.
        for (const char* name : {"ORDERS", "CUSTOMERS", "WYB$REPORTS", "TOLV_FAVORITES_STORAGE"})
            Table[name] = AddExplorerNode(Tree.get(), Tables, name, 2,
                                          TExplorerObject::CreateForNode(Db, 2, name));
        View = AddExplorerNode(Tree.get(), Views, "V_ORDERS", 28,
                               TExplorerObject::CreateForNode(Db, 28, "V_ORDERS"));
    }
    void TearDown() override
    {
        // Ops holds a raw pointer to the tree, so it goes first, and both go before the base class
        // takes down what it set up.
        Ops.reset();
        Tree.reset();
        ExplorerTest::TearDown();
    }
    // A null focused node is allowed and stands for nothing being focused. Without a selection the
    // facts describe the focused node alone.
    TNodeFacts Facts(TcxTreeListNode* focused, QList<TcxTreeListNode*> selection = {})
    {
        return GetNodeFacts(*Ops, focused, selection);
    }

    std::unique_ptr<TcxTreeList> Tree;
    std::unique_ptr<TExplorerTree> Ops;
    TIFDatabase* Db = nullptr;
    TcxTreeListNode *DbNode = nullptr, *Tables = nullptr, *Views = nullptr, *View = nullptr;
    // Looked up with operator[], which inserts a null node for an unknown name, so a misspelt
    // table shows up as a null node and not as a lookup error.
    QHash<QString, TcxTreeListNode*> Table;
};

TEST_F(ExplorerRulesTest, ServiceTablesAreDroppableButNeitherEditableNorRenamable)
{
    struct Case {
        const char* table;
        bool service, edit, drop;
    };
    const Case cases[] = {
        {"ORDERS", false, true, true},
        {"WYB$REPORTS", true, false, true},
        {"TOLV_FAVORITES_STORAGE", true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.table);
        const TNodeFacts facts = Facts(Table[c.table]);
        // Service tables keep the class of an ordinary table; only the Service flag sets them
        // apart.
        EXPECT_EQ(facts.Class, 4);
        EXPECT_EQ(facts.Service, c.service);
        EXPECT_EQ(CanEditNodeRule(facts), c.edit);
        EXPECT_EQ(CanDropNodeRule(facts), c.drop);
        // Renaming is pinned for service tables only; for ORDERS the test leaves the answer open.
        if (c.service) {
            EXPECT_FALSE(CanRenameNodeRule(facts));
        }
        EXPECT_EQ(CanDuplicateNode(facts), !c.service);
    }
    // A column of the report table is not editable either.
    TcxTreeListNode* fields =
        AddExplorerNode(Tree.get(), Table["WYB$REPORTS"], "Fields", 43,
                        TExplorerObject::CreateForNode(Db, 4, {}, "WYB$REPORTS", {}, {}, {}, 2));
    TcxTreeListNode* column = AddExplorerNode(
        Tree.get(), fields, "ID", 4,
        TExplorerObject::CreateForNode(Db, 4, "ID", "WYB$REPORTS", {}, {}, {}, 2));
    const TNodeFacts columnFacts = Facts(column);
    // The column's own name is ordinary, so this flag has to come from the table it belongs to.
    EXPECT_TRUE(columnFacts.ServiceSub);
    EXPECT_FALSE(CanEditNodeRule(columnFacts));
}

TEST_F(ExplorerRulesTest, DropCaptionCountsTheSelectionAndFollowsTheConfirmation)
{
    const QList<TcxTreeListNode*> two{Table["ORDERS"], Table["CUSTOMERS"]};
    // The focused node is itself part of the selection, and the count in the captions is that of
    // the selection, here 2.
    const TNodeFacts facts = Facts(Table["ORDERS"], two);
    EXPECT_TRUE(facts.Multi);
    EXPECT_EQ(DropCaption(facts, false), "Drop 2 Selected Objects");
    // The second argument adds the dots to the drop caption. EditCaption below gets true as well
    // and still ends without them.
    EXPECT_EQ(DropCaption(facts, true), "Drop 2 Selected Objects...");
    EXPECT_TRUE(CanDropNodeRule(facts));
    EXPECT_EQ(EditCaption(facts, true), "Edit 2 Selected Objects");
}

TEST_F(ExplorerRulesTest, SelectionsAreKeptWithinOneFolderOfObjects)
{
    TcxTreeListNode* other = AddExplorerNode(Tree.get(), Views, "V_CUSTOMERS", 28,
                                             TExplorerObject::CreateForNode(Db, 28, "V_CUSTOMERS"));
    // A table put under the Views folder on purpose: it shares its parent with V_ORDERS but not
    // its kind, which shows that the parent decides and not the kind.
    TcxTreeListNode* mixedTable = AddExplorerNode(Tree.get(), Views, "T_IN_VIEWS", 2,
                                                  TExplorerObject::CreateForNode(Db, 2, "T_IN_VIEWS"));
    struct Case {
        const char* name;
        QList<TcxTreeListNode*> selection;
        bool kept;
    };
    // A shared parent is not enough by itself. Tables and Views both sit under the database, yet a
    // selection of folders is not kept. A single node is kept.
    const Case cases[] = {
        {"two tables", {Table["ORDERS"], Table["CUSTOMERS"]}, true},
        {"a table and a view of one folder", {mixedTable, View}, true},
        {"two folders", {Tables, Views}, false},
        {"nodes of two folders", {Table["ORDERS"], other}, false},
        {"one node", {View}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(KeepMultiSelection(*Ops, c.selection), c.kept);
    }
}

TEST_F(ExplorerRulesTest, HomogeneousSelectionsDoNotMixFoldersQueriesScriptsAndObjects)
{
    // Adds a node of the given kind under the database and uses the number as caption, name and
    // image index too, since this rule is tested on kinds alone.
    auto node = [&](int32_t kind) {
        return AddExplorerNode(Tree.get(), DbNode, QString::number(kind), kind,
                               TExplorerObject::CreateForNode(Db, kind, QString::number(kind)));
    };
    TcxTreeListNode* folder = node(nkUserFolder);
    TcxTreeListNode* query = node(187);
    TcxTreeListNode* query2 = node(224);
    TcxTreeListNode* script = node(nkLocalScript);
    TcxTreeListNode* shared = node(nkSharedScript);
    struct Case {
        QList<TcxTreeListNode*> selection;
        bool homogeneous;
    };
    // Kinds fall into groups: 187 and 224 go together as queries, local and shared scripts as
    // scripts. ORDERS and V_ORDERS pass although they lie in different folders, because this rule,
    // unlike KeepMultiSelection, does not ask for a common parent.
    const Case cases[] = {
        {{query, query2}, true},         {{script, shared}, true},
        {{Table["ORDERS"], View}, true}, {{folder, query}, false},
        {{query, script}, false},        {{script, View}, false},
        {{folder}, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsMultiSelectionHomogeneous(c.selection), c.homogeneous);
}

TEST_F(ExplorerRulesTest, CaptionsCreateKindsAndMenusFollowTheNodeClass)
{
    struct Case {
        const char* name;
        TcxTreeListNode* node;
        QString refresh;
        int32_t createKind;
        TExplorerMenu menu;
    };
    // An object answers like the folder it lies in: ORDERS gives "Refresh Tables" and create kind
    // 2, just as the Tables folder does. A create kind of 0 means there is nothing to create, as
    // for the database or when no node is focused.
    const Case cases[] = {
        {"no node", nullptr, "Refresh", 0, emDatabase},
        {"database", DbNode, "Refresh Database", 0, emDatabase},
        {"tables folder", Tables, "Refresh Tables", 2, emOperations},
        {"table", Table["ORDERS"], "Refresh Tables", 2, emOperations},
        {"view", View, "Refresh Views", 28, emOperations},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TNodeFacts facts = Facts(c.node);
        EXPECT_EQ(RefreshCaption(facts), c.refresh);
        EXPECT_EQ(CreateButtonKind(facts), c.createKind);
        EXPECT_EQ(ContextMenuFor(facts, true, false), c.menu);
    }
    EXPECT_FALSE(QuickJumpEnabled(1));
    EXPECT_TRUE(QuickJumpEnabled(2));
}

TEST_F(ExplorerRulesTest, FavoriteQueriesTakeTheDeleteCommand)
{
    TcxTreeListNode* favorites =
        AddExplorerNode(Tree.get(), DbNode, "Favorite Queries", nkFavoriteQueries,
                        TExplorerObject::CreateForNode(Db, nkFavoriteQueries, {}));
    TcxTreeListNode* query = AddExplorerNode(Tree.get(), favorites, "Q1", 187,
                                             TExplorerObject::CreateForNode(Db, 187, "Q1"));
    const TNodeFacts facts = Facts(query);
    // The category 187 is what parts this node from an ordinary object. With the same two flags a
    // table gets emOperations, while this query gets the menu for favorites.
    EXPECT_EQ(facts.Category, 187);
    EXPECT_TRUE(DeleteFavoriteEnabled(facts, true));
    EXPECT_EQ(ContextMenuFor(facts, true, false), emFavoriteQueries);
    // The second argument is true here too, so it cannot enable the command for a node that is not
    // a favorite query.
    EXPECT_FALSE(DeleteFavoriteEnabled(Facts(Table["ORDERS"]), true));
}

TEST_F(ExplorerRulesTest, CellsShowBoldCountsAndInvertedSuffixes)
{
    const QPalette palette;
    TcxTreeListCustomDrawInfo info;
    info.Node = Tables;
    // The caller sets Node, and Selected where needed; the call fills in font, colours and suffix.
    // The suffix starts with a space because it is drawn right behind the caption.
    DescribeNodeCell(*Ops, info, palette, true);
    EXPECT_TRUE(info.Font.bold());
    EXPECT_EQ(info.ExtraText, " (4)");
    EXPECT_EQ(info.ExtraColor, QColor(0, 0, 255));

    TcxTreeListNode* empty = AddExplorerNode(Tree.get(), DbNode, "Domains", GetObjectImageIndex(64),
                                             TExplorerObject::CreateForNode(Db, pkKindFolder, {}));
    // A fresh struct for each node, because the call writes into it and an earlier node's bold
    // font or suffix could otherwise remain.
    TcxTreeListCustomDrawInfo none;
    none.Node = empty;
    DescribeNodeCell(*Ops, none, palette, true);
    EXPECT_FALSE(none.Font.bold());
    // A folder without children gets no suffix at all, not " (0)".
    EXPECT_TRUE(none.ExtraText.isEmpty());

    // A disconnected database is not bold; a selected node of an unfocused tree is drawn
    // window text on button face.
    TcxTreeListCustomDrawInfo db;
    db.Node = DbNode;
    db.Selected = true;
    DescribeNodeCell(*Ops, db, palette, false);
    EXPECT_EQ(db.TextColor, palette.color(QPalette::WindowText));
    EXPECT_EQ(db.Background, palette.color(QPalette::Button));

    EXPECT_EQ(SelectedSuffixColor(palette.color(QPalette::WindowText), palette), QColor(Qt::white));
    EXPECT_EQ(SelectedSuffixColor(palette.color(QPalette::Dark), palette), QColor(0xC0, 0xC0, 0xC0));
    // Window text and the dark shade have fixed answers; another colour is inverted channel by
    // channel: FF-10=EF, FF-20=DF, FF-30=CF.
    EXPECT_EQ(SelectedSuffixColor(QColor(0x10, 0x20, 0x30), palette), QColor(0xEF, 0xDF, 0xCF));
}

TEST_F(ExplorerRulesTest, OpenersAreNamedByNodeKind)
{
    struct Case {
        int32_t kind;
        // An empty string means that the kind has no edit opener, as for kind 8.
        const char* edit;
    };
    // Several kinds may share an opener: 26 and 262 both give EditProcedure, and 187 and 224 both
    // open a favorite query.
    const Case cases[] = {{2, "EditTable"},     {28, "EditView"},        {26, "EditProcedure"},
                          {262, "EditProcedure"}, {27, "EditSQLFunction"}, {140, "EditPackage"},
                          {64, "EditDomain"},     {59, "EditGenerator"},   {87, "EditException"},
                          {89, "EditBlobFilter"}, {108, "EditDBTrigger"},  {396, "EditCollation"},
                          {4, "EditColumn"},      {125, "EditIndex"},      {22, "EditConstraint"},
                          {88, "EditTrigger"},    {54, "ShowRoleManager"}, {8, ""},
                          {187, "OpenFavoriteQuery"}, {224, "OpenFavoriteQuery"},
                          {375, "OpenSQLScriptWindow"}, {393, "OpenSQLScriptWindow"}};
    for (const Case& c : cases)
        EXPECT_EQ(EditOpenerName(c.kind), QString::fromLatin1(c.edit)) << c.kind;
    // The kind alone does not settle the opener. For 4 the second argument decides: 2 gives a
    // column, 28 a view. For 144 the third argument chooses between the backup wizard and a
    // journal.
    EXPECT_EQ(NewOpenerName(4, 2), "NewColumn");
    EXPECT_EQ(NewOpenerName(4, 28), "NewView");
    EXPECT_EQ(NewOpenerName(144, -1, true), "ShowDatabaseBackupWizard");
    EXPECT_EQ(NewOpenerName(144, -1, false), "NewJournal");
    EXPECT_EQ(NewOpenerName(330, -1), "CreateDatabaseWizard");
    EXPECT_EQ(NewOpenerName(nkReport, -1), "CreateReportWizard");
    // An unknown kind gives an empty name and no error.
    EXPECT_EQ(NewOpenerName(999, -1), "");
}

TEST_F(ExplorerRulesTest, ConstraintKindsGiveConstraintTypes)
{
    // Zero is the answer for kinds without a constraint type, here 6 and 2.
    const std::pair<int32_t, int32_t> cases[] = {{50, 1}, {7, 2}, {40, 3}, {81, 4}, {6, 0}, {2, 0}};
    for (const auto& [kind, type] : cases)
        EXPECT_EQ(ConstraintKindToType(kind), type) << kind;
}

TEST_F(ExplorerRulesTest, ClonedDatabaseLeavesTheRegistrationUntouched)
{
    // Set before cloning, so that the last check can tell whether freeing the clone disturbed the
    // original's login.
    Db->SetLogin("SYSDBA");
    TIFDatabase* copy = CloneDatabase(Db);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->GetAlias(), Db->GetAlias());
    EXPECT_EQ(copy->GetName(), Db->GetName());
    EXPECT_NE(copy, Db);
    // Counted while the clone is alive, so an equal count afterwards shows that freeing it takes
    // nothing out of the registered databases.
    const int32_t before = Repository->GetDatabases()->Count();
    FreeClonedDatabase(copy);
    // The pointer is passed by reference and cleared, which leaves the caller no dangling clone.
    EXPECT_EQ(copy, nullptr);
    EXPECT_EQ(Repository->GetDatabases()->Count(), before);
    EXPECT_EQ(Db->GetAlias(), QByteArray("rules"));
    EXPECT_EQ(Db->GetLogin(), QByteArray("SYSDBA"));
}

TEST_F(ExplorerRulesTest, NewNamesWithoutADatabaseAreTakenAsGiven)
{
    QString empty;
    EXPECT_FALSE(CheckNewObjectName(empty, 14, nullptr, nullptr, true));
    QString name = QStringLiteral("tr_orders");
    EXPECT_TRUE(CheckNewObjectName(name, 14, nullptr, nullptr, true));
    // Compared after the call to show that the lower case survives: with no database given, the
    // name is not folded to upper case.
    EXPECT_EQ(name, "tr_orders");
}

} // namespace

TEST_F(ExplorerRulesTest, TheAssistantShowsDatabasesFoldersAndTheirChildren)
{
    // A folder not loaded yet counts as unknown.
    TcxTreeListNode* domains = AddExplorerNode(Tree.get(), DbNode, "Domains", GetObjectImageIndex(64),
                                               TExplorerObject::CreateForNode(Db, pkKindFolder, {}));
    ExplorerNode(domains)->SetHasChildren(true);
    // Guards the premise of the "Unknown" row below: a child flag with no children present means
    // not loaded, which differs from an empty folder.
    ASSERT_TRUE(IsNodeUnloaded(domains));

    const TAssistantContent database = FillAssistantContent(*Ops, DbNode);
    EXPECT_EQ(database.Path, "rules");
    EXPECT_EQ(database.Columns, (QStringList{"Objects", "Count"}));
    // One row for each child folder in tree order. The count is text, so that "Unknown" can stand
    // in the same column.
    EXPECT_EQ(database.Rows, (QList<TAssistantRow>{{"Tables", "4", GetObjectImageIndex(2)},
                                                   {"Views", "1", GetObjectImageIndex(28)},
                                                   {"Domains", "Unknown", GetObjectImageIndex(64)}}));

    QStringList path;
    // The expected path is gathered from the ancestors because a host node may sit above the
    // database. The database's own path, checked above, is just its caption.
    for (TcxTreeListNode* up = Tables; up; up = up->Parent())
        path.prepend(up->Texts(0));
    const TAssistantContent folder = FillAssistantContent(*Ops, Tables);
    EXPECT_EQ(folder.Path, path.join('\\'));
    EXPECT_TRUE(folder.Path.endsWith("rules\\Tables")) << folder.Path.toStdString();
    EXPECT_EQ(folder.Columns, QStringList{"Tables"});
    // Fatal, because Rows[0] is read next.
    ASSERT_EQ(folder.Rows.size(), 4);
    EXPECT_EQ(folder.Rows[0], (TAssistantRow{"ORDERS", {}, 2}));
    // Two values share one number. With an image index below 1000, dividing by 1000 gives back the
    // class and the remainder is the index.
    EXPECT_EQ(folder.Tag, GetObjectImageIndex(2) + Ops->GetNodeClass(Tables) * 1000);

    // An object shows its own details, of which the explorer itself knows none.
    EXPECT_TRUE(FillAssistantContent(*Ops, Table["ORDERS"]).Rows.isEmpty());
    EXPECT_EQ(FillAssistantContent(*Ops, nullptr).Path, QString());
    if (TcxTreeListNode* host = DbNode->Parent()) {
        const TAssistantContent hostContent = FillAssistantContent(*Ops, host);
        EXPECT_EQ(hostContent.Columns, QStringList{"Databases"});
        // value(0) yields a default row when the list is empty, so a missing row fails the
        // comparison and does not crash.
        EXPECT_EQ(hostContent.Rows.value(0).Caption, "rules");
    }
}

TEST(ExplorerInfoTexts, DatabaseLinesFollowTheConnectionAndItsError)
{
    TDatabaseInfoFacts facts;
    facts.ServerKind = 2;
    facts.ServerVersion = QStringLiteral("WI-V3.0.12");
    facts.Alias = QStringLiteral("emp");
    facts.DatabaseName = QStringLiteral("localhost:/data/emp.fdb");
    facts.Login = QStringLiteral("SYSDBA");
    facts.Charset = QStringLiteral("UTF8");
    // The lines that every case but the last has in common. Each value sits between single spaces,
    // so the empty role still keeps its line and leaves two spaces after the label.
    const QString common = QStringLiteral(" Alias: emp \n Database Name: localhost:/data/emp.fdb \n"
                                          " Active User: SYSDBA \n SQL Role:  \n Charset: UTF8 ");
    struct TCase {
        const char* Name;
        std::function<void(TDatabaseInfoFacts&)> Change;
        QString Expected;
    };
    // Dialect and ODS version appear only when connected, between the server and the alias, with
    // 12 and 0 joined as "12.0". An error text follows the lines unless ErrorAlone is set, which
    // drops them.
    const TCase cases[] = {
        {"disconnected", [](TDatabaseInfoFacts&) {}, " Firebird Server: WI-V3.0.12 \n" + common},
        {"connected",
         [](TDatabaseInfoFacts& f) {
             f.Connected = true;
             f.Dialect = 3;
             f.OdsMajor = 12;
             f.OdsMinor = 0;
         },
         " Firebird Server: WI-V3.0.12 \n Dialect: 3 \n ODS Version: 12.0 \n" + common},
        {"unknown kind with a description",
         [](TDatabaseInfoFacts& f) {
             f.ServerKind = 0;
             f.Description = QStringLiteral("Staff");
         },
         " Unknown Server: WI-V3.0.12 \n" + common + "\n Description: Staff "},
        {"server error after the lines",
         [](TDatabaseInfoFacts& f) { f.ErrorText = QStringLiteral("no permission"); },
         " Firebird Server: WI-V3.0.12 \n" + common + " \nno permission"},
        {"no answer: the error alone",
         [](TDatabaseInfoFacts& f) {
             f.ErrorText = QStringLiteral("Unable to complete network request");
             f.ErrorAlone = true;
         },
         "Unable to complete network request"},
    };
    for (const TCase& c : cases) {
        // Each case changes its own copy, so nothing carries over into the next one.
        TDatabaseInfoFacts changed = facts;
        c.Change(changed);
        EXPECT_EQ(DatabaseInfoText(changed), c.Expected) << c.Name;
    }
}

TEST(ExplorerInfoTexts, HostLinesShowUnavailableForBlankValues)
{
    THostInfoFacts facts;
    facts.ServerKind = 2;
    // The spaces around the version must be trimmed, or the expected line would have two on each
    // side of it.
    facts.ServerVersion = QStringLiteral(" LI-V3.0.12 ");
    facts.Name = QStringLiteral("db.example");
    facts.Library = QStringLiteral("libfbclient.so");
    facts.ClientKind = 2;
    facts.ClientVersion = QStringLiteral("LI-V3.0.12");
    facts.SecurityDatabaseShown = false;
    EXPECT_EQ(HostInfoText(facts), QStringLiteral(" Firebird Server: LI-V3.0.12 \n Name: db.example \n"
                                                  " Client Library: libfbclient.so \n Firebird Client: LI-V3.0.12"));
    // A host that was never identified: blank values, no services, an older server's line.
    THostInfoFacts blank;
    blank.Name = QStringLiteral("far");
    // With this on and SecurityDatabaseShown left at its default, the lines for implementation,
    // root and security database appear; the first host has none of them.
    blank.ServicesAllowed = true;
    EXPECT_EQ(HostInfoText(blank),
              QStringLiteral(" Server: Unavailable \n Name: far \n Implementation: Unavailable \n Root: Unavailable \n"
                             " Security Database: Unavailable \n Client Library: Unavailable \n Client: not defined"));
    // The error replaces the whole text here without a further flag, unlike in the database text.
    blank.ErrorText = QStringLiteral("Connection refused");
    EXPECT_EQ(HostInfoText(blank), QStringLiteral("Connection refused"));
}
