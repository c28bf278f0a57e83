/*
 * Runs the database model against a real Firebird server and checks what its collections hold
 * after refreshing, reverting, merging and freeing. Each test first creates its own database and
 * runs DDL through a plain admin connection, then connects the model to that same database. The
 * admin connection stays open, so a test can change the schema behind the model's back and see
 * which collections notice. Merge and free tests add further model databases that are never
 * connected and take their objects from the connected one. Kinds of objects are chosen with bit
 * masks, bit n standing for kind n.
 */
#include "ibmodel/IBCollations.h"
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBSmallObjects.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggers.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

// GoogleTest finds PrintTo by argument-dependent lookup, so the overload has to live in the
// namespace of QString. The macro opens Qt's namespace when Qt was built with one and expands to
// nothing otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << text.toStdString();
}
QT_END_NAMESPACE

namespace {

// Holds two connections to one database: admin for DDL and direct queries, db for the model under
// test. GoogleTest builds a new fixture object for each test, so no model state passes from one
// test to the next.
struct RefreshObjectsLive : ::testing::Test {
    IscTestDb admin;
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};

    // Returns false as soon as one step fails. Callers wrap it in ASSERT_TRUE, which leaves the
    // test body, and TearDown still runs and removes whatever was created.
    bool Open(const char* stem, const QStringList& fixture)
    {
        const FbTestEnv& env = FbTestEnv::get();
        const QString path = env.newDatabasePath(QString::fromLatin1(stem));
        if (!admin.create(env.remote(path)))
            return false;
        // The statements run in list order and the first failure ends the loop, because later ones
        // build on earlier ones: the foreign key of DETAIL needs MASTER, and the grant needs the
        // role R_ONE.
        for (const QString& sql : fixture)
            if (!admin.exec(sql)) {
                // The bool result cannot say which statement failed, so the statement and the
                // server's message are recorded here.
                ADD_FAILURE() << sql.toStdString() << ": " << admin.error().toStdString();
                return false;
            }
        // The model gets its connection data only after the DDL has run, so what it reads on
        // connecting already includes the whole fixture.
        db->SetHost(env.host.toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(env.user.toUtf8());
        db->SetPassword(env.password.toUtf8());
        db->SetCharSet("UTF8");
        // Drops pending-change marks before connecting, so that a later IsModified tells only of
        // changes the test made itself.
        db->ClearModifications(false);
        return db->Connect();
    }
    // Also runs after a test that ended early, so each step first checks whether there is anything
    // to close.
    void TearDown() override
    {
        // The model has to let go first: Firebird refuses to drop a database while another
        // attachment is using it.
        if (db->GetConnected())
            db->Disconnect();
        // Without a handle, as after a failed create, there is no database to drop.
        if (admin.handle())
            admin.drop();
    }
};

// The shared schema, with one object or more for each feature the tests look up. EMPTY_ONE has
// neither constraints nor indices on purpose of the "owner without rows" check, and the check
// constraint on MASTER makes the server add system triggers beside TR_MASTER. Tests compare exact
// name lists, so a new table, unique constraint or trigger here changes their expected values.
const QStringList Fixture = {
    "create table MASTER (ID integer not null, CODE varchar(10) not null, PRICE numeric(15, "
    "2) default 0, NOTE blob sub_type 1, constraint PK_MASTER primary key (ID), constraint "
    "UQ_MASTER unique (CODE), constraint CK_MASTER check (PRICE >= 0))",
    "create table DETAIL (ID integer not null primary key, MASTER_ID integer, QTY smallint, "
    "constraint FK_DETAIL foreign key (MASTER_ID) references MASTER (ID) on delete cascade)",
    "create index IX_DETAIL_QTY on DETAIL (QTY, MASTER_ID)",
    "create descending index IX_MASTER_CODE on MASTER (CODE)",
    "create index IX_MASTER_EXPR on MASTER computed by (upper(CODE))",
    "create table EMPTY_ONE (X integer)",
    "create sequence G_ONE",
    "create exception E_ONE 'Something failed'",
    "create role R_ONE",
    "grant select on MASTER to R_ONE",
    "create collation U_CI for UTF8 from UNICODE case insensitive",
    "comment on table MASTER is 'The masters'",
    "create domain D_POS as integer check (value > 0)",
    "create view V_MASTER (ID, CODE) as select ID, CODE from MASTER",
    "create trigger TR_MASTER for MASTER before insert as begin new.PRICE = "
    "coalesce(new.PRICE, 0); end",
};

// Leaves system tables out and keeps the collection's order, which the caller relies on when it
// compares definitions by position.
QStringList UserTableDefinitions(TIFTables* tables)
{
    QStringList texts;
    for (int32_t i = 0; i < tables->Count(); ++i)
        if (!tables->GetItem(i)->GetSystem())
            texts.append(tables->GetItem(i)->GetCreateSQL());
    return texts;
}

// Lists the names in collection order, so comparing two results also checks order and duplicates.
QStringList Names(TRefreshableMetaCollection* collection)
{
    QStringList names;
    // The pointer is tested before Count is called, so a null collection gives an empty list.
    for (int32_t i = 0; collection && i < collection->Count(); ++i)
        names.append(QString::fromUtf8(collection->GetItem(i)->GetName()));
    return names;
}

} // namespace

// A whole-database refresh reads every kind that exists, and the lookups find
// what it read; the tables' bulk load writes the same definitions as reading
// each table by itself.
TEST_F(RefreshObjectsLive, ReadsEveryKindAndTheLookupsFindIt)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(Open("refobj", Fixture));
    db->SetDefinitionOptions(db->DefinitionOptions() | odoShowDescriptions);
    // Sets all 32 bits, whether or not a kind uses them; kind 3, for example, adds 8. The unsigned
    // 1u matters for kind 31, whose bit is the sign bit of a signed int.
    uint32_t all = 0;
    for (int kind = 0; kind < 32; ++kind)
        all |= 1u << kind;
    // The first mask names the kinds to read in full, the second those whose names alone are
    // refreshed. The last argument limits the refresh to outdated collections; false reads them
    // regardless.
    ASSERT_NO_THROW(db->RefreshObjects(all, 0, false));

    TIFTables* tables = db->GetTables();
    EXPECT_TRUE(tables->IsRefreshed());
    TIFTable* master = db->FindTable("MASTER", false);
    ASSERT_NE(master, nullptr);
    EXPECT_FALSE(master->GetSystem());
    EXPECT_EQ(master->GetFields()->GetNames(), QString("ID,CODE,PRICE,NOTE"));
    EXPECT_TRUE(master->GetFields()->IsRefreshed());
    EXPECT_EQ(master->GetCommentText(), QString("The masters"));
    ASSERT_NE(db->FindTableConstraint("MASTER", "PK_MASTER", false, ibctPrimary), nullptr);
    EXPECT_EQ(db->FindTableConstraint("MASTER", "UQ_MASTER", false)->GetConstraintType(),
              ibctUnique);
    // qobject_cast gives null both for a null pointer and for an object of another class, so the
    // one assertion below covers a missing constraint and one of the wrong type.
    auto* check =
        qobject_cast<TIFCheck*>(db->FindTableConstraint("MASTER", "CK_MASTER", false, ibctCheck));
    ASSERT_NE(check, nullptr);
    EXPECT_TRUE(check->CheckClause().contains("PRICE >= 0")) << check->CheckClause().toStdString();
    auto* fk = qobject_cast<TIFForeign*>(
        db->FindTableConstraint("DETAIL", "FK_DETAIL", false, ibctForeign));
    ASSERT_NE(fk, nullptr);
    EXPECT_EQ(fk->RefTableName(), QByteArray("MASTER"));
    EXPECT_EQ(fk->DeleteRule(), ibriCascade);
    TIFIndex* two = db->FindTableIndex("DETAIL", "IX_DETAIL_QTY", false);
    ASSERT_NE(two, nullptr);
    // The order must be that of the index, not of the table: DETAIL declares MASTER_ID before QTY,
    // while the index has QTY first.
    EXPECT_EQ(two->FieldList(), (QStringList{"QTY", "MASTER_ID"}));
    TIFIndex* expression = db->FindTableIndex("MASTER", "IX_MASTER_EXPR", false);
    ASSERT_NE(expression, nullptr);
    EXPECT_TRUE(expression->IsExpressionIndex());
    EXPECT_TRUE(db->FindTableIndex("MASTER", "IX_MASTER_CODE", false)->Desc());
    TIFTable* empty = db->FindTable("EMPTY_ONE", false);
    ASSERT_NE(empty, nullptr);
    // A count of 0 could also mean that the constraints were never read; the IsRefreshed check
    // that follows tells the two cases apart.
    EXPECT_EQ(empty->GetConstraints()->Count(), 0);
    EXPECT_TRUE(empty->GetConstraints()->IsRefreshed()) << "an owner without rows is stamped";
    EXPECT_TRUE(empty->GetIndices()->IsRefreshed());
    EXPECT_NE(db->FindTable("RDB$RELATIONS", false), nullptr) << "system tables are listed";

    ASSERT_NE(db->FindGenerator("G_ONE", false), nullptr);
    ASSERT_NE(db->FindException("E_ONE", false), nullptr);
    EXPECT_NE(db->GetObjectCollection(ifobRole)->FindByName("R_ONE", -1), nullptr);
    EXPECT_GT(db->GetObjectCollection(ifobGrant)->Count(), 0);
    EXPECT_GT(db->GetObjectCollection(ifobTrigger)->Count(), 0) << "the check's triggers";
    EXPECT_TRUE(db->ObjectExists(&TIFGenerator::staticMetaObject, "G_ONE"));
    EXPECT_FALSE(db->ObjectExists(&TIFGenerator::staticMetaObject, "G_NONE"));

    auto* collations = static_cast<TIFCollations*>(db->GetObjectCollection(ifobCollation));
    ASSERT_NE(collations->FindByName("U_CI"), nullptr);
    TIFCollation* collation = collations->FindByName("U_CI");
    const int utf8 = db->GetCharsetServerId("UTF8");
    // Firebird gives UTF8 the fixed character set id 4. An unknown character set name yields -1
    // instead.
    EXPECT_EQ(utf8, 4);
    EXPECT_EQ(db->GetCharsetName(utf8), QString("UTF8"));
    EXPECT_EQ(db->GetCharsetServerId("NO_SUCH_SET"), -1);
    // The server assigns the id of a user collation when it is created, so the test takes it from
    // the collation object and not from a constant.
    EXPECT_EQ(db->GetCollationName(utf8, collation->CollationID()), QString("U_CI"));
    EXPECT_EQ(db->GetCollationName(utf8, -1), QString());
    QList<QPair<QString, int>> names;
    db->GetCollationNames(utf8, names);
    EXPECT_TRUE(names.contains(QPair<QString, int>("U_CI", collation->CollationID())));

    // Domains, views and the tables' triggers.
    ASSERT_NE(db->FindDomain("D_POS", true), nullptr);
    ASSERT_NE(db->FindView("V_MASTER", false), nullptr);
    TMetaItemsCollection* viewFields = db->GetViewFields("V_MASTER", true);
    ASSERT_NE(viewFields, nullptr);
    EXPECT_EQ(viewFields->Count(), 2);
    EXPECT_NE(db->FindViewField("V_MASTER", "CODE", false), nullptr);
    ASSERT_NE(db->FindTableTrigger("MASTER", "TR_MASTER", false), nullptr);
    // The relation lookup serves tables and views alike: for a table it must give what the table
    // lookup gives, for a view what the view lookup gives.
    EXPECT_EQ(db->GetRelationTriggers("MASTER", false), db->GetTableTriggers("MASTER", false));
    EXPECT_EQ(db->GetRelationTriggers("V_MASTER", false), db->GetViewTriggers("V_MASTER", false));
    TIFTriggers triggers(nullptr, db.get());
    // The empty relation name asks for the triggers of the relations together instead of those of
    // a single one.
    db->CollectTriggers(&triggers, {}, false, false);
    QStringList triggerNames;
    for (int32_t i = 0; i < triggers.Count(); ++i)
        triggerNames.append(QString::fromUtf8(triggers.GetItem(i)->GetName()));
    EXPECT_EQ(triggerNames, QStringList{"TR_MASTER"}) << "check triggers are system ones";
    db->CollectTriggers(&triggers, "NO_SUCH_RELATION", false, false);
    EXPECT_EQ(triggers.Count(), 1) << "an unknown relation leaves the target alone";

    // The bulk load writes what reading each table by itself writes.
    const QStringList bulk = UserTableDefinitions(tables);
    // Has to be an assertion that ends the test, since bulk[0] and bulk[2] are read by fixed
    // position further down.
    ASSERT_EQ(bulk.size(), 3);
    QStringList single;
    // These names follow the order of the collection, so that bulk[i] and single[i] describe the
    // same table: position 0 is DETAIL, 1 is EMPTY_ONE and 2 is MASTER.
    for (const char* name : {"DETAIL", "EMPTY_ONE", "MASTER"}) {
        // A new table object on each pass, outside the database's collection, so nothing read in
        // bulk or for the previous name can show up in its definition.
        TIFTable table;
        table.LoadFromDatabase(db.get(), name);
        single.append(table.GetCreateSQL());
    }
    for (qsizetype i = 0; i < bulk.size(); ++i)
        EXPECT_EQ(bulk[i].toStdString(), single[i].toStdString());
    // MASTER is only the referenced side of the foreign key. The bulk load must hand the
    // constraint to its owner DETAIL, whose definition is checked next.
    EXPECT_TRUE(bulk[2].contains("CONSTRAINT FK") == false);
    EXPECT_TRUE(bulk[0].contains("ON DELETE CASCADE"));

    // A table's own reload reads only its sub-objects again.
    ASSERT_TRUE(admin.exec("alter table EMPTY_ONE add Y integer"));
    // Both tables change on the server but only EMPTY_ONE is refreshed. DETAIL must still show its
    // 3 old columns although the server now has 4, which proves that the reload stays within one
    // table.
    ASSERT_TRUE(admin.exec("alter table DETAIL add Z integer"));
    empty->Refresh();
    EXPECT_EQ(empty->GetFields()->GetNames(), QString("X,Y"));
    TIFTable* detail = db->FindTable("DETAIL", false);
    EXPECT_EQ(detail->GetFields()->Count(), 3);
    // A sub-collection's own refresh reads its kind of the owner again.
    const int32_t indices = detail->GetIndices()->Count();
    // Picks up column Z, which the model has not seen yet, while the index count taken just before
    // must stay the same.
    detail->GetFields()->Refresh();
    EXPECT_EQ(detail->GetFields()->GetNames(), QString("ID,MASTER_ID,QTY,Z"));
    EXPECT_EQ(detail->GetIndices()->Count(), indices);
    // The constraint is created after the model last read DETAIL, so finding it shows that the
    // refresh asked the server. Finding FK_DETAIL as well shows that the older constraints survive
    // the second read.
    ASSERT_TRUE(admin.exec("alter table DETAIL add constraint UQ_DETAIL unique (Z)"));
    detail->GetConstraints()->Refresh();
    EXPECT_NE(detail->GetConstraints()->FindByName("UQ_DETAIL", ibctUnique), nullptr);
    EXPECT_NE(detail->GetConstraints()->FindByName("FK_DETAIL", ibctForeign), nullptr);

    // Collecting with refresh reads every table's constraints again.
    ASSERT_TRUE(admin.exec("alter table EMPTY_ONE add constraint UQ_EMPTY unique (X)"));
    // A collection of the test's own that receives the result, apart from those of the database.
    TIFConstraints unique(nullptr);
    // The model read the constraints of EMPTY_ONE before UQ_EMPTY existed, so only the refresh
    // flag lets it appear. The type filter keeps primary keys such as PK_MASTER out.
    db->CollectConstraints(&unique, {}, false, true, ibctUnique);
    QStringList uniqueNames;
    for (int32_t i = 0; i < unique.Count(); ++i)
        uniqueNames.append(QString::fromUtf8(unique.GetItem(i)->GetName()));
    // The names come table by table in the order of the tables: DETAIL, EMPTY_ONE, MASTER.
    EXPECT_EQ(uniqueNames, (QStringList{"UQ_DETAIL", "UQ_EMPTY", "UQ_MASTER"}));
}

// Errors of single kinds do not stop the walk: they come together as one
// exception, a line each, without a final line break; the caller's handlers are
// in place during each refresh and the collections' own ones afterwards.
TEST_F(RefreshObjectsLive, FailingKindsGiveOneException)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(Open("refobjerr", Fixture));
    // Both collections are fetched before the refresh, so that the handlers can recognise them by
    // pointer.
    TRefreshableMetaCollection* generators = db->GetObjectCollection(ifobGenerator);
    TRefreshableMetaCollection* exceptions = db->GetObjectCollection(ifobException);
    QStringList started, done, loaded;
    TIFDatabase::TRefreshHandlers handlers;
    // Throws at the start of two kinds, before their names reach the started list. Only the roles
    // can therefore appear in started and done.
    handlers.OnRefreshStart = [&](TRefreshableMetaCollection* c, int count) {
        if (c == generators)
            throw Exception("generators failed");
        if (c == exceptions)
            throw Exception("exceptions failed");
        started.append(c->metaObject()->className());
    };
    handlers.OnRefreshDone = [&](TRefreshableMetaCollection* c) {
        done.append(c->metaObject()->className());
    };
    handlers.OnProgress = [&](TRefreshableMetaCollection*, const QString& name) {
        loaded.append(name);
    };
    const uint32_t kinds = (1u << ifobGenerator) | (1u << ifobException) | (1u << ifobRole);
    try {
        db->RefreshObjects(kinds, 0, false, handlers);
        // Reached only when nothing was thrown; FAIL then leaves the test.
        FAIL() << "two kinds failed";
    } catch (const Exception& e) {
        // The two messages are joined by one line break with none after the last, so the text can
        // be shown as it is.
        EXPECT_EQ(e.Message().toStdString(), "generators failed\nexceptions failed");
    }
    EXPECT_EQ(started, QStringList{"harlock::TIFRoles"});
    EXPECT_EQ(done, QStringList{"harlock::TIFRoles"});
    EXPECT_TRUE(loaded.contains("R_ONE"));
    EXPECT_NE(db->GetObjectCollection(ifobRole)->FindByName("R_ONE", -1), nullptr);
    // The handlers were the refresh's only.
    auto* target = dynamic_cast<IRefreshTarget*>(generators);
    ASSERT_NE(target, nullptr);
    // Checked on the generators because their refresh threw: the caller's handlers must be taken
    // out again on the failure path too.
    EXPECT_FALSE(bool(target->Notifications().OnRefreshStart));
    // The same kinds now pass. Had the throwing handlers stayed in place, this call would fail
    // like the first one.
    EXPECT_NO_THROW(db->RefreshObjects(kinds, 0, false));
    EXPECT_NE(db->FindGenerator("G_ONE", false), nullptr);

    // Names only: the generators keep their objects across a names refresh.
    TIFGenerator* g = db->FindGenerator("G_ONE", false);
    ASSERT_TRUE(admin.exec("create sequence G_TWO"));
    // The kind stands in the second mask only, so this is a names refresh. G_TWO shows that the
    // server was asked, and the unchanged pointer g shows that G_ONE was not built anew.
    db->RefreshObjects(0, 1u << ifobGenerator, false);
    EXPECT_EQ(db->FindGenerator("G_ONE", false), g);
    EXPECT_NE(db->FindGenerator("G_TWO", false), nullptr);
}

// Index names of constraints in a plan become the constraints' names; a system
// index that no constraint uses stays.
TEST_F(RefreshObjectsLive, ReplaceIndexNamesByConstraints)
{
    HARLOCK_REQUIRE_FB_SERVER();
    // The primary key is left unnamed, so the server makes up one name for the constraint and a
    // different one for its index. Both contain a running number and have to be queried.
    ASSERT_TRUE(Open("plans", {"create table T (ID integer not null primary key, X integer)"}));
    QList<QStringList> rows;
    ASSERT_TRUE(admin.query("select rc.rdb$index_name, rc.rdb$constraint_name from "
                            "rdb$relation_constraints rc where rc.rdb$relation_name = 'T' and "
                            "rc.rdb$constraint_type = 'PRIMARY KEY'",
                            &rows));
    ASSERT_EQ(rows.size(), 1);
    // Names in Firebird's system tables can come back padded with blanks, which would break the
    // replacement and the comparison.
    const QString index = rows[0][0].trimmed();
    const QString constraint = rows[0][1].trimmed();
    ASSERT_TRUE(index.startsWith("RDB$PRIMARY"));
    // Mixes both cases in one plan. With an index RDB$PRIMARY1 of a constraint INTEG_2, the first
    // part becomes T INDEX (INTEG_2), while RDB$INDEX_1 stays. No refresh is requested before the
    // call, so the model has to get the names by itself.
    const QString plan =
        QStringLiteral("PLAN JOIN (T INDEX (%1), R INDEX (RDB$INDEX_1))").arg(index);
    EXPECT_EQ(db->ReplaceIndexNamesByConstraints(plan).toStdString(),
              QStringLiteral("PLAN JOIN (T INDEX (%1), R INDEX (RDB$INDEX_1))")
                  .arg(constraint)
                  .toStdString());
    EXPECT_EQ(db->ReplaceIndexNamesByConstraints("PLAN (T NATURAL)"), QString("PLAN (T NATURAL)"));
}

// Reverting reloads the kinds with pending changes; the table names list leaves
// system tables out unless the database shows them.
TEST_F(RefreshObjectsLive, RevertChangesReloadsModifiedKinds)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(Open("revert", Fixture));
    db->RefreshObjects((1u << ifobGenerator) | (1u << ifobTable), 0, false);
    TIFGenerators* generators = db->GetGenerators(false);
    // Taken before the pending generator is added, as the count that reverting must bring back.
    const int32_t loaded = generators->Count(); // system generators included
    generators->Add()->SetName("G_PENDING");
    EXPECT_TRUE(db->IsModified());
    // Must drop the object that exists only in the model, read the server's generators again, and
    // leave the database connected.
    db->RevertChanges();
    EXPECT_FALSE(db->IsModified());
    EXPECT_EQ(db->FindGenerator("G_PENDING", false), nullptr);
    EXPECT_NE(db->FindGenerator("G_ONE", false), nullptr);
    EXPECT_EQ(db->GetGenerators(false)->Count(), loaded);
    EXPECT_TRUE(db->GetConnected());
    EXPECT_EQ(db->GetCharsetServerId("UTF8"), 4) << "the character sets were read again";

    QStringList names;
    db->GetTables()->FillTableNames(names);
    EXPECT_EQ(names, (QStringList{"DETAIL", "EMPTY_ONE", "MASTER"}));
    db->SetSystemObjectOption(1 /* sooTables */, true);
    db->GetTables()->FillTableNames(names);
    EXPECT_TRUE(names.contains("RDB$RELATIONS"));

    // Disconnecting empties the collections; they fill again on demand.
    db->Disconnect();
    EXPECT_EQ(db->GetTables()->Count(), 0);
    // The mark has to go along with the contents: an empty collection still marked as refreshed
    // would pass for a database without tables.
    EXPECT_FALSE(db->GetTables()->IsRefreshed());
}

// The columns a generator feeds through a trigger are collected; other integer
// columns are not.
TEST_F(RefreshObjectsLive, CollectAutoincrementFields)
{
    HARLOCK_REQUIRE_FB_SERVER();
    // AUTO_T has two integer columns but the trigger fills only ID, so X shows that the type alone
    // does not qualify a column. PLAIN_T is the table without a trigger.
    ASSERT_TRUE(Open("autoinc",
                     {"create sequence G_AUTO", "create table AUTO_T (ID integer not null, X "
                      "integer, NAME varchar(10))",
                      "create trigger AUTO_T_BI for AUTO_T active before insert position 0 as "
                      "begin if (new.ID is null) then new.ID = gen_id(G_AUTO, 1); end",
                      "create table PLAIN_T (ID integer)"}));
    TIFFields columns(nullptr);
    // No table name means that the whole database is searched. The final true asks for a refresh,
    // needed here because nothing has been read yet.
    db->CollectAutoincrementFields(&columns, {}, false, true);
    ASSERT_EQ(columns.Count(), 1);
    TIFField* id = columns.GetItem(0);
    EXPECT_EQ(id->GetName(), QByteArray("ID"));
    // The column now sits in a collection outside its table, yet must still name the table it came
    // from.
    EXPECT_EQ(id->OwnerName(), QByteArray("AUTO_T"));
    EXPECT_EQ(id->FieldType()->DataType(), ibftInteger);
    EXPECT_TRUE(id->NotNull());
    EXPECT_FALSE(id->IsModified());

    TIFFields none(nullptr);
    db->CollectAutoincrementFields(&none, "PLAIN_T", false, true);
    EXPECT_EQ(none.Count(), 0);
}

// Light lists report each entry they read to the caller's item-added, item-loaded
// and progress handlers, as the full collections do; a stop asked by the
// item-loaded handler ends the read after that entry.
TEST_F(RefreshObjectsLive, LightListsReportTheirEntries)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(Open("reflight", Fixture));
    TRefreshableMetaCollection* triggers = db->GetObjectCollection(ifobTrigger);
    TRefreshableMetaCollection* indices = db->GetObjectCollection(ifobIndex);
    // These two kinds are held as lists of light entries and not as full collections; the casts in
    // the handlers below depend on that.
    ASSERT_NE(qobject_cast<TIFTriggerList*>(triggers), nullptr);
    ASSERT_NE(qobject_cast<TIFIndexList*>(indices), nullptr);
    // Keyed by collection, because one set of handlers serves both lists in a single refresh.
    QHash<TRefreshableMetaCollection*, QStringList> added, loaded, progress;
    QHash<TRefreshableMetaCollection*, int> started;
    TIFDatabase::TRefreshHandlers handlers;
    handlers.OnRefreshStart = [&](TRefreshableMetaCollection* c, int count) { started[c] = count; };
    handlers.OnItemAdded = [&](TRefreshableMetaCollection* c, QObject* item) {
        // The handler receives a plain QObject. The static cast holds because only the two light
        // lists are refreshed with these handlers.
        added[c].append(QString::fromUtf8(static_cast<TIFListItem*>(item)->GetName()));
    };
    handlers.OnItemReloaded = [&](TRefreshableMetaCollection* c, QObject* item, bool&) {
        loaded[c].append(QString::fromUtf8(static_cast<TIFListItem*>(item)->GetName()));
    };
    handlers.OnProgress = [&](TRefreshableMetaCollection* c, const QString& name) {
        progress[c].append(name);
    };
    db->RefreshObjects((1u << ifobTrigger) | (1u << ifobIndex), 0, false, handlers);
    for (TRefreshableMetaCollection* list : {triggers, indices}) {
        SCOPED_TRACE(list->metaObject()->className());
        EXPECT_GT(list->Count(), 0);
        // The count announced at the start must equal the number of entries the list ends up with.
        EXPECT_EQ(started.value(list), list->Count());
        EXPECT_EQ(added.value(list), Names(list));
        EXPECT_EQ(loaded.value(list), Names(list));
        EXPECT_EQ(progress.value(list), Names(list));
    }
    EXPECT_TRUE(added.value(triggers).contains("TR_MASTER"));
    EXPECT_TRUE(progress.value(indices).contains("IX_DETAIL_QTY"));

    TIFDatabase::TRefreshHandlers stopping;
    int seen = 0;
    // The handler asks for the stop through the bool reference; the entry it was called for still
    // counts as read.
    stopping.OnItemReloaded = [&](TRefreshableMetaCollection*, QObject*, bool& stop) {
        ++seen;
        stop = true;
    };
    db->RefreshObjects(1u << ifobTrigger, 0, false, stopping);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(triggers->Count(), 1);
    // A list stopped part-way is not refreshed: the next outdated-only
    // refresh reads it whole.
    EXPECT_FALSE(triggers->IsRefreshed());
    EXPECT_FALSE(triggers->IsNamesRefreshed());
    // With outdated-only set, a list marked as refreshed would be skipped and would keep its
    // single entry. Getting all names back proves that the stopped read left no mark.
    db->RefreshObjects(1u << ifobTrigger, 0, true);
    EXPECT_EQ(Names(triggers), added.value(triggers));
    EXPECT_TRUE(triggers->IsRefreshed());
    // Without handlers the list reads everything again.
    db->RefreshObjects(1u << ifobTrigger, 0, false);
    EXPECT_EQ(Names(triggers), added.value(triggers));
    EXPECT_TRUE(triggers->IsRefreshed());
}

// A full or names refresh of a collection stopped part-way drops nothing the
// server still has and is not stamped: the next outdated-only refresh reads
// the collection whole.
TEST_F(RefreshObjectsLive, StoppedCollectionRefreshesKeepTheRestAndAreNotStamped)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(Open("refstop", Fixture));
    TRefreshableMetaCollection* tables = db->GetObjectCollection(ifobTable);
    db->RefreshObjects(1u << ifobTable, 0, false);
    const QStringList all = Names(tables);
    // Needs more than one table, otherwise a stop after the first would not cut anything short.
    ASSERT_GE(all.size(), 3);
    TIFDatabase::TRefreshHandlers stopping;
    int seen = 0;
    stopping.OnItemReloaded = [&](TRefreshableMetaCollection*, QObject*, bool& stop) {
        ++seen;
        stop = true;
    };
    // A names refresh stopped after one table must leave the whole list standing, including the
    // tables it did not reach.
    db->RefreshObjects(0, 1u << ifobTable, false, stopping);
    EXPECT_EQ(seen, 1);
    EXPECT_EQ(Names(tables), all);

    // The handler still refers to this counter, so it starts again from 0 for the second refresh.
    seen = 0;
    db->RefreshObjects(1u << ifobTable, 0, false, stopping);
    EXPECT_EQ(seen, 1);
    // Unlike the names refresh above, the stopped full refresh leaves just the table it read, and
    // no refreshed mark.
    EXPECT_EQ(tables->Count(), 1);
    EXPECT_FALSE(tables->IsRefreshed());
    db->RefreshObjects(1u << ifobTable, 0, true);
    EXPECT_EQ(Names(tables), all);
    EXPECT_TRUE(tables->IsRefreshed());
}

// A database takes the objects of another: every kind's collection is merged
// into its own, objects of the same name keep their identity and objects the
// source lacks go.
TEST_F(RefreshObjectsLive, AssignObjectsMergesEveryCollection)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(Open("assignobj", Fixture));
    uint32_t all = 0;
    for (int kind = 0; kind < 32; ++kind)
        all |= 1u << kind;
    ASSERT_NO_THROW(db->RefreshObjects(all, 0, false));

    // This database is never connected, so whatever it holds after the merge came from the
    // source's objects.
    std::unique_ptr<TIFDatabase> target{CreateMetaObject<TIFDatabase>(nullptr)};
    auto* generators = qobject_cast<TIFGenerators*>(target->GetObjectCollection(ifobGenerator));
    ASSERT_NE(generators, nullptr);
    // Two generators for the two outcomes: G_ONE exists in the source and must remain this very
    // object, G_GONE does not and must disappear.
    TIFGenerator* kept = generators->Add();
    kept->SetName("G_ONE");
    generators->Add()->SetName("G_GONE");
    target->ClearModifications(false);

    target->AssignObjects(db.get());
    for (int kind :
         {ifobGrant, ifobRole, ifobException, ifobGenerator, ifobTable, ifobView, ifobDomain,
          ifobUDF, ifobFunction, ifobBlobFilter, ifobProcedure, ifobDBTrigger, ifobCollation}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(Names(target->GetObjectCollection(kind)), Names(db->GetObjectCollection(kind)));
    }
    EXPECT_EQ(generators->FindByName("G_ONE"), kept);
    EXPECT_EQ(generators->FindByName("G_GONE"), nullptr);
    // Two empty lists would also compare equal above, so the fixture's own names are looked up one
    // by one.
    for (const char* name : {"MASTER", "DETAIL", "EMPTY_ONE"})
        EXPECT_TRUE(Names(target->GetObjectCollection(ifobTable)).contains(name)) << name;
    EXPECT_TRUE(Names(target->GetObjectCollection(ifobView)).contains("V_MASTER"));
    EXPECT_TRUE(Names(target->GetObjectCollection(ifobDomain)).contains("D_POS"));
    EXPECT_TRUE(Names(target->GetObjectCollection(ifobException)).contains("E_ONE"));
    EXPECT_TRUE(Names(target->GetObjectCollection(ifobRole)).contains("R_ONE"));
    EXPECT_TRUE(Names(target->GetObjectCollection(ifobCollation)).contains("U_CI"));
    // The copies are the target's own objects.
    auto* tables = target->GetTables();
    const int32_t master = tables->IndexOfName("MASTER", -1);
    ASSERT_GE(master, 0);
    EXPECT_NE(tables->GetItem(master), db->FindTable("MASTER", false));
    EXPECT_EQ(tables->GetItem(master)->GetFields()->GetNames(), QString("ID,CODE,PRICE,NOTE"));
}

// Merging chosen kinds leaves the other collections as they were: a kind the source never
// read is not emptied.
TEST_F(RefreshObjectsLive, AssignObjectsOfKindsLeavesTheOtherCollections)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(Open("assignkinds", Fixture));
    // The generators are deliberately not read in the source. Merging that kind too would replace
    // the target's G_KEPT with an empty list.
    ASSERT_NO_THROW(db->RefreshObjects((1u << ifobTable) | (1u << ifobView), 0, false));

    std::unique_ptr<TIFDatabase> target{CreateMetaObject<TIFDatabase>(nullptr)};
    auto* generators = qobject_cast<TIFGenerators*>(target->GetObjectCollection(ifobGenerator));
    ASSERT_NE(generators, nullptr);
    generators->Add()->SetName("G_KEPT");
    auto* tables = target->GetTables();
    TIFTable* master = tables->Add();
    master->SetName("MASTER");
    tables->Add()->SetName("T_GONE");
    target->ClearModifications(false);

    target->AssignObjects(db.get(), (1u << ifobTable) | (1u << ifobView));
    EXPECT_EQ(Names(target->GetObjectCollection(ifobGenerator)), QStringList{"G_KEPT"});
    EXPECT_EQ(Names(target->GetObjectCollection(ifobTable)), Names(db->GetObjectCollection(ifobTable)));
    EXPECT_EQ(Names(target->GetObjectCollection(ifobView)), Names(db->GetObjectCollection(ifobView)));
    EXPECT_EQ(tables->FindByName("MASTER"), master);
    EXPECT_EQ(tables->FindByName("T_GONE"), nullptr);
    // MASTER had only a name in the target; its columns arrive while the object itself stays the
    // same.
    EXPECT_EQ(master->GetFields()->GetNames(), QString("ID,CODE,PRICE,NOTE"));
}

// A merge in steps: between two steps each collection holds the objects it had, in their
// order (the new ones wait aside, the kept ones are refreshed in place); a table added from
// outside meanwhile keeps its identity; the end is what AssignObjects gives in one go.
TEST_F(RefreshObjectsLive, AMergeInStepsShowsNoHalfMergedCollection)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(Open("assignsteps", Fixture));
    const uint32_t kinds = (1u << ifobTable) | (1u << ifobView);
    ASSERT_NO_THROW(db->RefreshObjects(kinds, 0, false));
    // Gives both targets the same starting point, so the merge in steps can be measured against
    // the one in a single go. T_GONE comes before MASTER, so a table removed too early would show
    // in the name list.
    auto prepare = [](TIFDatabase* target) {
        TIFTables* tables = target->GetTables();
        tables->Add()->SetName("T_GONE");
        TIFTable* master = tables->Add();
        master->SetName("MASTER");
        target->ClearModifications(false);
        return master;
    };
    std::unique_ptr<TIFDatabase> reference{CreateMetaObject<TIFDatabase>(nullptr)};
    prepare(reference.get());
    reference->AssignObjects(db.get(), kinds);

    std::unique_ptr<TIFDatabase> target{CreateMetaObject<TIFDatabase>(nullptr)};
    TIFTable* master = prepare(target.get());
    TIFTables* tables = target->GetTables();
    // The state that must stay visible during all the steps: T_GONE, then MASTER.
    const QStringList before = Names(tables);
    const QStringList viewsBefore = Names(target->GetObjectCollection(ifobView));
    // Declared after target, and so destroyed before it.
    TIFDatabase::TObjectsMerge merge(target.get(), db.get(), kinds);
    int steps = 0;
    for (bool done = false; !done; ++steps) {
        bool once = true;
        // Prepare asks the callback whether to go on. The exchange answers true once and false
        // from then on, which keeps each call to a small piece of work; once is set anew on every
        // pass. The result becomes true when nothing is left to prepare.
        done = merge.Prepare([&once] { return std::exchange(once, false); });
        SCOPED_TRACE(steps);
        ASSERT_EQ(Names(tables), before);
        ASSERT_EQ(Names(target->GetObjectCollection(ifobView)), viewsBefore);
        ASSERT_EQ(tables->FindByName("MASTER"), master);
        // Ends the test if Prepare never reports that it is done.
        ASSERT_LT(steps, 100);
    }
    // More calls than the source has tables shows that the work was really divided and not done in
    // one call.
    EXPECT_GT(steps, db->GetTables()->Count());
    // Refreshed in place already.
    EXPECT_EQ(master->GetFields()->GetNames(), QString("ID,CODE,PRICE,NOTE"));
    // Added after preparation has ended, when a copy of the source's DETAIL is already waiting
    // aside. Finish must keep this object and bring it up to date, without ending up with two
    // tables of that name.
    TIFTable* outside = tables->Add();
    outside->SetName("DETAIL");
    merge.Finish();

    for (int kind : {ifobTable, ifobView}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(Names(target->GetObjectCollection(kind)),
                  Names(reference->GetObjectCollection(kind)));
        EXPECT_EQ(Names(target->GetObjectCollection(kind)), Names(db->GetObjectCollection(kind)));
    }
    EXPECT_EQ(tables->FindByName("MASTER"), master);
    EXPECT_EQ(tables->FindByName("DETAIL"), outside);
    EXPECT_EQ(tables->FindByName("T_GONE"), nullptr);
    TIFTables* expected = reference->GetTables();
    ASSERT_EQ(tables->Count(), expected->Count());
    for (int32_t i = 0; i < tables->Count(); ++i) {
        TIFTable* table = tables->GetItem(i);
        SCOPED_TRACE(table->GetName().toStdString());
        // Tables that waited aside must belong to the target's own collection and database once
        // the merge is finished.
        EXPECT_EQ(table->Collection(), tables);
        EXPECT_EQ(table->GetDatabase(), target.get());
        EXPECT_EQ(table->GetFields()->GetNames(), expected->GetItem(i)->GetFields()->GetNames());
        EXPECT_EQ(table->GetConstraints()->Count(),
                  expected->GetItem(i)->GetConstraints()->Count());
        EXPECT_EQ(table->IsModified(), expected->GetItem(i)->IsModified());
    }
    // Nothing is left aside: the database holds no collection but its own.
    EXPECT_EQ(target->findChildren<TIFTables*>(Qt::FindDirectChildrenOnly).size(), 1);
}

// Freeing in steps takes the objects last first while asked to go on, then says it is done.
TEST_F(RefreshObjectsLive, FreeObjectsGoesOnWhereItStopped)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(Open("freesteps", Fixture));
    const uint32_t kinds = (1u << ifobTable) | (1u << ifobView);
    ASSERT_NO_THROW(db->RefreshObjects(kinds, 0, false));
    std::unique_ptr<TIFDatabase> copy{CreateMetaObject<TIFDatabase>(nullptr)};
    copy->AssignObjects(db.get(), kinds);
    // Taken before anything is freed. With 5 objects and two freed per call, two calls stop early
    // and the third finishes, which matches the lower bound (5 - 1) / 2 = 2 below.
    const int32_t objects =
        copy->GetTables()->Count() + copy->GetObjectCollection(ifobView)->Count();
    ASSERT_GT(objects, 3);
    // calls counts only the calls that stopped before the end. asked runs on across calls, so
    // every third question is answered with no: 1 and 2 go on, 3 stops, 4 and 5 go on, 6 stops.
    int calls = 0, asked = 0;
    while (!copy->FreeObjects([&] { return ++asked % 3 != 0; }))
        ASSERT_LT(++calls, 100);
    // Two objects a call, and at least these ones.
    EXPECT_GE(calls, (objects - 1) / 2);
    EXPECT_EQ(copy->GetTables()->Count(), 0);
    EXPECT_EQ(copy->GetObjectCollection(ifobView)->Count(), 0);
    // With nothing left to free the answer is true, even though the callback refuses to go on.
    EXPECT_TRUE(copy->FreeObjects([] { return false; }));
}
