/*
 * Runs the explorer's side of the server object against a live Firebird database built from the
 * schema below. Objects are looked up by a payload made of kind, name and parent, the same payload
 * that tree nodes carry, so the tests can go from a node to the model object and back. They also
 * cover captions and paths, the visibility of system objects, which nodes may be changed, the
 * expansion of a table node, the definition text and the dropping of a database. Most expected
 * names and counts follow directly from the schema.
 */
#include "tests/servers/LiveServersSupport.h"

#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBMetaItems.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"

using namespace harlock;
using namespace harlock::test;

namespace {

// The statements run in order, and later ones depend on earlier ones: the domain before the table
// using it, CUSTOMERS before the foreign key, the generator before its trigger, the package before
// its body. The index and the trigger on ORDERS are inactive on purpose; tests below rely on it. A
// new object changes the expected lists and counts.
const char* const kSchema[] = {
    "CREATE DOMAIN D_NAME AS VARCHAR(40)",
    "CREATE TABLE CUSTOMERS (ID INTEGER NOT NULL, NAME D_NAME, CODE VARCHAR(10), AGE INTEGER,"
    " CONSTRAINT PK_CUSTOMERS PRIMARY KEY (ID), CONSTRAINT UQ_CODE UNIQUE (CODE),"
    " CONSTRAINT CHK_AGE CHECK (AGE >= 0))",
    "CREATE TABLE ORDERS (ID INTEGER NOT NULL, CUSTOMER_ID INTEGER, AMOUNT NUMERIC(10,2),"
    " CONSTRAINT PK_ORDERS PRIMARY KEY (ID),"
    " CONSTRAINT FK_ORDERS_CUST FOREIGN KEY (CUSTOMER_ID) REFERENCES CUSTOMERS (ID))",
    "CREATE INDEX IX_AMOUNT ON ORDERS (AMOUNT)",
    "ALTER INDEX IX_AMOUNT INACTIVE",
    "CREATE GENERATOR GEN_ORDERS",
    "CREATE EXCEPTION E_BAD 'bad'",
    "CREATE ROLE R_READER",
    "CREATE TRIGGER TR_ORDERS FOR ORDERS INACTIVE BEFORE INSERT AS BEGIN"
    " NEW.ID = GEN_ID(GEN_ORDERS, 1); END",
    "CREATE VIEW V_ORDERS (ID, AMOUNT) AS SELECT ID, AMOUNT FROM ORDERS",
    "CREATE TRIGGER TR_V FOR V_ORDERS BEFORE INSERT AS BEGIN END",
    "CREATE TRIGGER TR_CONNECT ON CONNECT AS BEGIN END",
    "CREATE PROCEDURE P_COUNT RETURNS (N INTEGER) AS BEGIN"
    " SELECT COUNT(*) FROM ORDERS INTO :N; SUSPEND; END",
    "CREATE FUNCTION F_TWO RETURNS INTEGER AS BEGIN RETURN 2; END",
    "CREATE PACKAGE PKG AS BEGIN FUNCTION F1 RETURNS INTEGER; END",
    "CREATE PACKAGE BODY PKG AS BEGIN FUNCTION F1 RETURNS INTEGER AS BEGIN RETURN 1; END END",
};

struct LiveExplorer : LiveServersTest {
    LiveExplorer() : LiveServersTest("servers_explorer", kSchema, "explorer") {}
    // Looks an object up the way a tree node does, through a payload. An empty parent with kind -1
    // stands for an object that has no parent.
    TMetaObject* Find(int32_t kind, const char* name, const char* parent = "",
                      int32_t parentKind = -1)
    {
        auto payload = TExplorerObject::CreateForNode(&Db(), kind, name, parent, {}, {}, {},
                                                      parentKind);
        // The payload ends with this function, but the result may be used afterwards: it belongs
        // to the database's model.
        return Server.FindMetaObject(payload.get(), nullptr);
    }
};

// A missing object gets a text of its own, so the tables of cases can expect it like any other
// name and a null pointer is never followed.
QString NameOf(TMetaObject* object)
{
    return object ? QString::fromUtf8(object->GetName()) : QStringLiteral("<none>");
}

} // namespace

TEST_F(LiveExplorer, FirebirdThreeListsFourteenFolders)
{
    QList<int32_t> kinds;
    Server.ListNodeKindsEx(&Db(), kinds, false, false);
    EXPECT_EQ(kinds, (QList<int32_t>{64, 2, 28, 26, 3, 27, 60, 87, 59, 89, 54, 108, 396, 140}));
    // The same call with the third argument true adds nothing for this database, so the list stays
    // empty.
    QList<int32_t> all;
    Server.ListNodeKindsEx(&Db(), all, true, false);
    EXPECT_TRUE(all.isEmpty());
    // The schema has packages, which need Firebird 3, and still the server answers with the kind
    // named after 2.1; code that depends on the kind must expect newer servers under it.
    EXPECT_EQ(Server.GetServerVersionKind(&Db()), TServerTypes::sqlFirebird21);
    EXPECT_EQ(Server.GetSQLDialect(&Db()), 3);
}

TEST_F(LiveExplorer, FindMetaObjectOfEveryKind)
{
    struct Case {
        int32_t kind;
        const char* name;
        const char* parent;
        int32_t parentKind;
        const char* expected;
        const char* className;
    };
    // Some rows are less plain than others. F1 with parent PKG gives the package and not the
    // function. A column of V_ORDERS is found with parent kind 28 and also with 2. Kind 2 finds
    // the view V_ORDERS as well, with its own class. UQ_CODE is found as kind 22 but not as kind
    // 6, so constraint kinds are kept apart.
    const Case cases[] = {
        {2, "CUSTOMERS", "", -1, "CUSTOMERS", "TIFTable"},
        {28, "V_ORDERS", "", -1, "V_ORDERS", "TIFView"},
        {26, "P_COUNT", "", -1, "P_COUNT", "TIFProcedure"},
        {27, "F_TWO", "", -1, "F_TWO", "TIFFunction"},
        {64, "D_NAME", "", -1, "D_NAME", "TIFDomain"},
        {59, "GEN_ORDERS", "", -1, "GEN_ORDERS", "TIFGenerator"},
        {87, "E_BAD", "", -1, "E_BAD", "TIFException"},
        {54, "R_READER", "", -1, "R_READER", "TIFRole"},
        {140, "PKG", "", -1, "PKG", "TIFPackage"},
        {108, "TR_CONNECT", "", -1, "TR_CONNECT", "TIFDBTrigger"},
        {27, "F1", "PKG", 140, "PKG", "TIFPackage"},
        {4, "AMOUNT", "ORDERS", 2, "AMOUNT", "TIFField"},
        {4, "AMOUNT", "V_ORDERS", 28, "AMOUNT", nullptr},
        {4, "ID", "V_ORDERS", 2, "ID", nullptr},
        {60, "TR_V", "V_ORDERS", 28, "TR_V", "TIFTrigger"},
        {88, "TR_ORDERS", "ORDERS", 2, "TR_ORDERS", "TIFTrigger"},
        {125, "IX_AMOUNT", "ORDERS", 2, "IX_AMOUNT", "TIFIndex"},
        {6, "PK_CUSTOMERS", "CUSTOMERS", 2, "PK_CUSTOMERS", "TIFPrimary"},
        {22, "UQ_CODE", "CUSTOMERS", 2, "UQ_CODE", "TIFUnique"},
        {62, "CHK_AGE", "CUSTOMERS", 2, "CHK_AGE", "TIFCheck"},
        {7, "FK_ORDERS_CUST", "ORDERS", 2, "FK_ORDERS_CUST", "TIFForeign"},
        {6, "UQ_CODE", "CUSTOMERS", 2, "<none>", nullptr},
        {2, "V_ORDERS", "", -1, "V_ORDERS", "TIFView"},
        {2, "NO_SUCH", "", -1, "<none>", nullptr},
    };
    for (const Case& c : cases) {
        TMetaObject* object = Find(c.kind, c.name, c.parent, c.parentKind);
        EXPECT_EQ(NameOf(object), c.expected) << c.kind << " " << c.name << " on " << c.parent;
        // When an object is missing, the comparison of names above has already judged the case, so
        // the class is checked only for an object that exists.
        if (object && c.className) {
            EXPECT_STREQ(object->metaObject()->className(),
                         (std::string("harlock::") + c.className).c_str())
                << c.kind << " " << c.name;
        }
    }
    // Trigger and index are both inactive in the schema, and the kinds they were looked up with,
    // 88 and 125, come back from the objects themselves.
    EXPECT_EQ(Server.GetItemNodeKind(Find(88, "TR_ORDERS", "ORDERS", 2)), 88);
    EXPECT_EQ(Server.GetItemNodeKind(Find(125, "IX_AMOUNT", "ORDERS", 2)), 125);
    // By caption: the flavour's split tells the view parent from a table one.
    EXPECT_EQ(NameOf(Server.FindItemByNameEx(4, &Db(), "AMOUNT on V_ORDERS")), "AMOUNT");
    // The caption gives only the parent's name, so its kind has to be found in the database:
    // V_ORDERS is a view and gives 28, while an unknown parent gives 0.
    auto parts = Server.SplitCaption(&Db(), 4, "ID on V_ORDERS", false);
    EXPECT_EQ(parts.ParentKind, 28);
    EXPECT_EQ(Server.SplitCaption(&Db(), 4, "ID on NOTHING", false).ParentKind, 0);
    EXPECT_EQ(NameOf(Server.FindItemByPath(1, &Db(), "ORDERS", {}, {}, {})), "ORDERS");
}

// The item kinds of FindItemByName: 1 a table, 165 a view; a table's name never finds
// one of its sub-collections.
TEST_F(LiveExplorer, FindItemByNameTakesItemKinds)
{
    struct Case {
        int32_t itemKind;
        const char* name;
        const char* expected;
        const char* className;
    };
    // Stricter than the lookup by node kind, where kind 2 also finds a view: item kind 1 with
    // V_ORDERS and 165 with ORDERS both find nothing.
    const Case cases[] = {
        {1, "ORDERS", "ORDERS", "TIFTable"},
        {165, "V_ORDERS", "V_ORDERS", "TIFView"},
        {1, "V_ORDERS", "<none>", nullptr},
        {165, "ORDERS", "<none>", nullptr},
        {1, "NO_SUCH", "<none>", nullptr},
    };
    for (const Case& c : cases) {
        TMetaItem* item = Server.FindItemByName(c.itemKind, &Db(), c.name);
        EXPECT_EQ(NameOf(item), c.expected) << c.itemKind << " " << c.name;
        if (item && c.className) {
            EXPECT_STREQ(item->metaObject()->className(),
                         (std::string("harlock::") + c.className).c_str());
        }
    }
    // Without a database the answer is null and not an error.
    EXPECT_EQ(Server.FindItemByName(1, nullptr, "ORDERS"), nullptr);
}

TEST_F(LiveExplorer, PayloadsFromObjectsAndVisibility)
{
    TMetaObject* trigger = Find(88, "TR_ORDERS", "ORDERS", 2);
    ASSERT_NE(trigger, nullptr);
    auto payload = TExplorerObject::Create(trigger);
    // The factory returns the base type; the cast shows that it built the payload class of this
    // server family, which carries the Active flag read below.
    auto* own = dynamic_cast<TIFExplorerObject*>(payload.get());
    ASSERT_NE(own, nullptr);
    EXPECT_EQ(own->Kind, 88);
    // TR_ORDERS was created INACTIVE, and the payload takes that over from the object.
    EXPECT_FALSE(own->Active);
    EXPECT_EQ(own->Database, &Db());
    // The way back gives the very same object, not a second one with an equal name.
    EXPECT_EQ(Server.FindMetaObject(own, nullptr), trigger);

    auto* triggers = Server.GetAnyCollection(39, &Db(), true);
    ASSERT_NE(triggers, nullptr);
    int32_t systemEntries = 0;
    for (int32_t i = 0; i < triggers->Count(); ++i) {
        auto* entry = qobject_cast<TIFListItem*>(triggers->GetItem(i));
        ASSERT_NE(entry, nullptr);
        // With the options as they are at this point, visibility follows the System flag exactly:
        // system entries are hidden and all others are shown.
        if (entry->System) {
            ++systemEntries;
            EXPECT_FALSE(Server.IsEntryVisible(entry)) << entry->GetName().constData();
        } else {
            EXPECT_TRUE(Server.IsEntryVisible(entry)) << entry->GetName().constData();
        }
    }
    auto* table = qobject_cast<TMetaItem*>(Find(2, "CUSTOMERS"));
    ASSERT_NE(table, nullptr);
    EXPECT_TRUE(Server.IsItemVisible(table));
    // Only the flag in the model changes; the table in the database is untouched. That gives the
    // test a system table whose visibility it can switch.
    table->SetSystem(true);
    EXPECT_FALSE(Server.IsItemVisible(table));
    // The bit is added to the present value, so the other options stay as they were. The same
    // table, still marked as system, now becomes visible.
    Db().SetSystemObjectOptionsValue(Db().SystemObjectOptionsValue() | sooTables);
    EXPECT_TRUE(Server.IsItemVisible(table));
    table->SetSystem(false);
    auto* role = qobject_cast<TMetaItem*>(Find(54, "R_READER"));
    ASSERT_NE(role, nullptr);
    // Unlike the table before its option was set, a role marked as system stays visible.
    role->SetSystem(true);
    EXPECT_TRUE(Server.IsItemVisible(role));
    role->SetSystem(false);

    // The nodes below are built by hand: the server judges them by their payload, with no tree
    // needed. A plain table comes first and allows both changes, as a contrast to the refusals
    // after it.
    TTestNode node("CUSTOMERS", 2);
    node.Payload = TExplorerObject::CreateForNode(&Db(), 2, "CUSTOMERS");
    EXPECT_TRUE(Server.CanModifyNode(&node));
    EXPECT_TRUE(Server.CanDeleteNode(&node));
    // N is the output parameter of P_COUNT. It exists only as part of its procedure, so it can be
    // neither changed nor deleted as a node.
    TTestNode argument("N", 124);
    argument.Payload = TExplorerObject::CreateForNode(&Db(), 124, "N", "P_COUNT", {}, {}, {}, 26);
    EXPECT_FALSE(Server.CanModifyNode(&argument));
    EXPECT_FALSE(Server.CanDeleteNode(&argument));
    TTestNode journal("J", 144);
    journal.Payload = TExplorerObject::CreateForNode(&Db(), 144, "J");
    EXPECT_FALSE(Server.CanDeleteNode(&journal));
    // The kind is the same as that of CUSTOMERS, which may be modified, and still this node is
    // refused.
    TTestNode service("WYB$REPORTS", 2);
    service.Payload = TExplorerObject::CreateForNode(&Db(), 2, "WYB$REPORTS");
    EXPECT_FALSE(Server.CanModifyNode(&service));
    // A column has kind 4 under a table and under a view alike; the last argument, parent kind 28,
    // marks this one as a view's column.
    TTestNode viewColumn("ID", 4);
    viewColumn.Payload = TExplorerObject::CreateForNode(&Db(), 4, "ID", "V_ORDERS", {}, {}, {}, 28);
    EXPECT_FALSE(Server.CanModifyNode(&viewColumn));
    EXPECT_FALSE(Server.CanCreateInNode(&viewColumn));
}

TEST_F(LiveExplorer, TableFieldsAndCollectedObjects)
{
    TMetaItemsCollection* fields = Server.GetTableFields(&Db(), "ORDERS");
    ASSERT_NE(fields, nullptr);
    EXPECT_EQ(fields->Count(), 3);
    TMetaItemsCollection* viewFields = Server.GetTableFields(&Db(), "V_ORDERS");
    ASSERT_NE(viewFields, nullptr);
    EXPECT_EQ(viewFields->Count(), 2);
    // An unknown table and a missing database both give null and not an empty collection, so
    // callers must check before they count.
    EXPECT_EQ(Server.GetTableFields(&Db(), "NO_SUCH"), nullptr);
    EXPECT_EQ(Server.GetTableFields(nullptr, "ORDERS"), nullptr);
    QList<QObject*> objects;
    // Several kinds are collected into one list, in the order in which the kinds are given: two
    // tables for 2, then the generator for 59. Kind 36 adds nothing here.
    Server.CollectObjects(&Db(), {2, 59, 36}, objects);
    QStringList names;
    for (QObject* object : objects)
        names << QString::fromUtf8(qobject_cast<TMetaObject*>(object)->GetName());
    EXPECT_EQ(names.join(','), "CUSTOMERS,ORDERS,GEN_ORDERS");
}

TEST_F(LiveExplorer, TableNodeGetsItsSubFolders)
{
    // The setting is read when a node is expanded, so it must be in place before the call.
    Settings()->GetDBExplorerOptions()->ShowTableSubobjs = true;
    TTestNode node("CUSTOMERS", 2);
    node.Payload = TExplorerObject::CreateForNode(&Db(), 2, "CUSTOMERS");
    Server.ExpandExplorerNode(&node, nullptr);
    QStringList folders;
    for (const auto& child : node.Children) {
        folders << child->Text;
        // Each folder carries the name and kind of its table, which is how the entries below it
        // know their parent.
        EXPECT_EQ(child->Payload->ParentName, "CUSTOMERS");
        EXPECT_EQ(child->Payload->ParentKind, 2);
    }
    EXPECT_EQ(folders.join(','), "Fields,Primary Keys,Foreign Keys,Uniques,Checks,Indices,Triggers");
    // Finds a folder by its image number and gives null when there is none. It searches the
    // present children each time, so it can be used again after an expansion.
    auto folderOf = [&](int32_t image) -> TTestNode* {
        for (const auto& child : node.Children)
            if (child->Image == image)
                return child.get();
        return nullptr;
    };
    TTestNode* fields = folderOf(43);
    ASSERT_NE(fields, nullptr);
    ASSERT_EQ(fields->GetChildCount(), 4);
    EXPECT_EQ(fields->Child(0)->Text, "ID");
    EXPECT_EQ(fields->Child(0)->Image, 4);
    TTestNode* primary = folderOf(116);
    ASSERT_NE(primary, nullptr);
    ASSERT_EQ(primary->GetChildCount(), 1);
    EXPECT_EQ(primary->Child(0)->Text, "PK_CUSTOMERS");
    TTestNode* uniques = folderOf(122);
    ASSERT_NE(uniques, nullptr);
    // The primary key is not listed here, although it is unique too; it has its own folder.
    ASSERT_EQ(uniques->GetChildCount(), 1);
    EXPECT_EQ(uniques->Child(0)->Text, "UQ_CODE");
    EXPECT_EQ(uniques->Child(0)->Image, 22);
    TExplorerObject* unique = uniques->Child(0)->Payload.get();
    EXPECT_EQ(unique->Kind, 22);
    EXPECT_EQ(unique->ParentName, "CUSTOMERS");
    EXPECT_EQ(unique->ParentKind, 2);
    EXPECT_EQ(unique->ItemType, 4);
    EXPECT_EQ(unique->Database, &Db());
    // The payload made by the expansion is complete enough to find the constraint again, with
    // nothing added by the test.
    EXPECT_EQ(NameOf(Server.FindMetaObject(unique, nullptr)), "UQ_CODE");
    // A second expansion renews the folders in place.
    Server.ExpandExplorerNode(&node, nullptr);
    EXPECT_EQ(int32_t(node.Children.size()), folders.size());
    // The folder is looked up anew, since pointers from before the second expansion may no longer
    // be good. Still 4 fields: the entries were replaced and not added to the old ones.
    EXPECT_EQ(folderOf(43)->GetChildCount(), 4);

    Settings()->GetDBExplorerOptions()->ShowTableSubobjs = false;
    // A fresh node is used, because the first one already has its folders and could not show that
    // none are created.
    TTestNode hidden("CUSTOMERS", 2);
    hidden.Payload = TExplorerObject::CreateForNode(&Db(), 2, "CUSTOMERS");
    Server.ExpandExplorerNode(&hidden, nullptr);
    EXPECT_EQ(hidden.GetChildCount(), 0);
}

// The explorer's text is compared with the text the model gives under the same options, so this
// test does not have to repeat the whole DDL.
TEST_F(LiveExplorer, DefinitionTextIsTheModelsDDL)
{
    auto payload = TExplorerObject::CreateForNode(&Db(), 2, "CUSTOMERS");
    QStringList lines;
    Server.FillObjectDefinition(lines, payload.get(), true);
    ASSERT_FALSE(lines.isEmpty());
    TMetaObject* table = Find(2, "CUSTOMERS");
    // The options belong to the database object, so they are saved on its stack and restored after
    // the text is made. The six values must match those FillObjectDefinition works with, or the
    // two texts differ.
    Db().PushDefinitionOptions();
    Db().SetDefinitionOption(odoShowPrivileges, false);
    Db().SetDefinitionOption(odoShowDescriptions, false);
    Db().SetDefinitionOption(odoShowComments, false);
    Db().SetDefinitionOption(odoShowTriggerMessages, false);
    Db().SetDefinitionOption(odoShowAutoincs, false);
    Db().SetDefinitionOption(odoSetGenerators, true);
    QString expected;
    table->GetDefinitionText(expected);
    Db().PopDefinitionOptions();
    // The model's text has carriage returns and the joined lines have none, so they are removed
    // from a copy before the comparison.
    EXPECT_EQ(lines.join('\n'), QString(expected).remove('\r'));
    // Two empty or equally wrong texts would pass the comparison above; this line makes sure that
    // there is real DDL.
    EXPECT_TRUE(lines.join('\n').contains("CREATE TABLE CUSTOMERS"));
}

TEST_F(LiveExplorer, DropDatabaseDropsAScratchDatabaseAndCancelLeavesIt)
{
    IscTestDb scratchAdmin;
    // A database of its own, so that the one shared by the fixture survives the drop.
    std::unique_ptr<TIFDatabase> scratch(CreateMetaObject<TIFDatabase>(nullptr));
    ASSERT_TRUE(Fixture->Open(scratchAdmin, *scratch, "servers_drop"));
    // Firebird drops a database only when nobody else is attached, so the connection that created
    // it must go first.
    scratchAdmin.detach();
    ASSERT_TRUE(scratch->Connect());
    int questions = 0;
    bool answer = false;
    // The hook takes the place of the question box and reads answer by reference, so changing the
    // variable later changes the reply without a new hook.
    ServerUIHooks().ConfirmOkCancel = [&](const QString& text) {
        ++questions;
        EXPECT_EQ(text, "Are you sure you want to drop the database \"servers_drop\"?");
        return answer;
    };
    int unregistered = 0;
    ServerUIHooks().UnregisterDatabase = [&](TManagerDatabase*, bool) { ++unregistered; };
    Server.DropDatabase(scratch.get(), true, 1);
    EXPECT_EQ(questions, 1);
    // After a refusal nothing may have happened: the connection is still open and the registration
    // is still there.
    EXPECT_TRUE(scratch->GetConnected());
    EXPECT_EQ(unregistered, 0);
    answer = true;
    Server.DropDatabase(scratch.get(), true, 1);
    EXPECT_EQ(questions, 2);
    EXPECT_TRUE(Errors.empty()) << (Errors.empty() ? "" : Errors[0].Caption.toStdString());
    // The registration is removed once, and only by the call that really dropped the database.
    EXPECT_EQ(unregistered, 1);
    EXPECT_FALSE(scratch->GetConnected());
    IscTestDb probe;
    // The final proof comes from the server: a new connection to the same file must fail, not just
    // the model's own flag be false.
    EXPECT_FALSE(probe.attach(FbTestEnv::get().remote(QString::fromUtf8(scratch->GetName()))));
}
