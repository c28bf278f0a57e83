/*
 * Compares pairs of scratch databases on a live Firebird server: SQL builds both sides, a
 * comparison lists the differences and writes a change script, the script runs on the target, and
 * a second comparison has to find nothing left. SQL goes through admin connections while the
 * comparison reads through model objects, so the target's model reconnects after the script. A
 * difference line gives kind, name, state and, for changed objects, the property numbers. State 2
 * means only in the master, 3 only in the target and 5 different: "50 GEN_OLD: 3" is a generator
 * the script has to drop.
 */
#include "ddl/IBCompareDriver.h"
#include "ibmodel/IBMatchingCollection.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBProject.h"
#include "ibmodel/IBSmallObjects.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <iostream>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Two scratch databases registered as the model reads them.
struct CompareLive : ::testing::Test {
    // In all three arrays index 0 is the master and 1 the target. The admin connection creates,
    // changes and drops a database; the model in db is what the comparison reads.
    IscTestDb admin[2];
    QString path[2];
    std::unique_ptr<TIFDatabase> db[2] = {
        std::unique_ptr<TIFDatabase>(CreateMetaObject<TIFDatabase>(nullptr)),
        std::unique_ptr<TIFDatabase>(CreateMetaObject<TIFDatabase>(nullptr))};

    void SetUp() override
    {
        HARLOCK_REQUIRE_FB_SERVER();
        // The texts have to be registered before a comparison is built, since its options name
        // their kinds from them.
        RegisterIFCompareInfoProviders();
        const FbTestEnv& env = FbTestEnv::get();
        for (int side = 0; side < 2; ++side) {
            path[side] = env.newDatabasePath(side == 0 ? QStringLiteral("cmpmaster")
                                                       : QStringLiteral("cmptarget"));
            // A fatal failure here ends SetUp and skips the test body, but TearDown still runs and
            // has to cope with a side that was never created.
            ASSERT_TRUE(admin[side].create(env.remote(path[side])))
                << admin[side].error().toStdString();
            TIFDatabase& d = *db[side];
            d.SetAlias(side == 0 ? "Master" : "Target");
            d.SetHost(env.host.toUtf8());
            d.SetName(path[side].toUtf8());
            d.SetLogin(env.user.toUtf8());
            d.SetPassword(env.password.toUtf8());
            d.SetCharSet("UTF8");
            d.ClearModifications(false);
        }
    }
    void TearDown() override
    {
        for (int side = 0; side < 2; ++side) {
            // The model lets go first, because Firebird does not drop a database that another
            // connection still uses. Both checks cover sides that SetUp did not reach.
            if (db[side]->GetConnected())
                db[side]->Disconnect();
            if (admin[side].handle())
                admin[side].drop();
        }
    }
    void Exec(int side, const QString& sql)
    {
        // A fatal assertion leaves only this helper, and the calling test goes on with its next
        // statement. Several failures in a row may therefore stem from the first.
        ASSERT_TRUE(admin[side].exec(sql))
            << sql.toStdString() << ": " << admin[side].error().toStdString();
    }
    void Connect()
    {
        ASSERT_TRUE(db[0]->Connect());
        ASSERT_TRUE(db[1]->Connect());
    }
    // Runs the statements of a change script on the target, one by one.
    void RunOnTarget(const QStringList& statements)
    {
        // Finds entries that define a trigger or procedure. Their bodies hold semicolons of their
        // own, so such an entry is sent whole, while other entries may hold several statements and
        // are split.
        static const QRegularExpression module(
            QStringLiteral(
                "^\\s*(CREATE\\s+OR\\s+ALTER|CREATE|ALTER|RECREATE)\\s+(TRIGGER|PROCEDURE)\\b"),
            QRegularExpression::CaseInsensitiveOption);
        for (const QString& entry : statements)
            for (QString part : module.match(entry).hasMatch()
                                    ? QStringList{entry}
                                    : entry.split(QStringLiteral(";\r\n"))) {
                part = part.trimmed();
                // Splitting at ";\r\n" leaves the semicolon of the last part: "A;\r\nB;" gives "A"
                // and "B;". The server takes a single statement without it.
                if (part.endsWith(QLatin1Char(';')))
                    part.chop(1);
                if (part.isEmpty() || part.startsWith(QLatin1String("--")))
                    continue;
                // Stops at the first statement that fails, as later ones may build on it, and
                // shows the whole script to make the order visible.
                ASSERT_TRUE(admin[1].exec(part))
                    << part.toStdString() << ": " << admin[1].error().toStdString() << "\nscript:\n"
                    << statements.join("\n").toStdString();
            }
    }
    // Reconnects the model so that it reads the changed target afresh.
    void Reconnect()
    {
        db[1]->Disconnect();
        ASSERT_TRUE(db[1]->Connect());
    }
    // Runs the change script on the target; compared again, the two are equal.
    void ExpectEqualAfter(const QStringList& statements)
    {
        // The order is fixed: run, reconnect, then a new comparison, which holds nothing of the
        // first one. The result is only as strict as the comparison itself: a property it does not
        // compare goes unnoticed, which the lists of expected lines in the tests help to cover.
        RunOnTarget(statements);
        Reconnect();
        TIbDatabaseComparison again(db[0].get(), db[1].get());
        again.Run();
        EXPECT_EQ(again.DifferenceCount(), 0)
            << again.DifferenceLines().join("\n").toStdString() << "\nafter:\n"
            << statements.join("\n").toStdString();
    }
};

// Created on both sides, so the differences come only from the statements that follow. The keys
// have names of their own, which keeps server-given names from showing up as differences.
const char* const CommonSchema[] = {
    "create table CUSTOMERS (ID integer not null, NAME varchar(40), "
    "constraint PK_CUSTOMERS primary key (ID))",
    "create table ORDERS (ID integer not null, CUSTOMER_ID integer, AMOUNT numeric(10,2), "
    "constraint PK_ORDERS primary key (ID))",
    "create generator GEN_A",
    "create exception EX_ONE 'message'",
    "create role ROLE_R",
};

} // namespace

TEST_F(CompareLive, ChangeScriptMakesTheTargetEqual)
{
    for (int side = 0; side < 2; ++side)
        for (const char* sql : CommonSchema)
            Exec(side, sql);
    // Master.
    Exec(0, "alter table CUSTOMERS alter NAME type varchar(80)");
    Exec(0, "alter table CUSTOMERS add EMAIL varchar(60) default 'none' not null");
    Exec(0, "comment on table CUSTOMERS is 'The customers'");
    // A new column between others.
    Exec(0, "alter table CUSTOMERS add PHONE varchar(20)");
    // PHONE was added last and now moves between ID and NAME, so the script has to get the order
    // of columns right as well as their number.
    Exec(0, "alter table CUSTOMERS alter PHONE position 2");
    Exec(0, "alter table ORDERS add constraint FK_ORDERS_CUSTOMER foreign key (CUSTOMER_ID) "
            "references CUSTOMERS (ID) on delete cascade");
    Exec(0, "create descending index IX_ORDERS_AMOUNT on ORDERS (AMOUNT)");
    // Unnamed: the server names it, differently in each database.
    Exec(0, "alter table ORDERS add check (AMOUNT >= 0)");
    Exec(0, "create table ITEMS (ID integer not null, ORDER_ID integer, "
            "constraint PK_ITEMS primary key (ID), "
            "constraint FK_ITEMS_ORDER foreign key (ORDER_ID) references ORDERS (ID))");
    Exec(0, "set generator GEN_A to 5");
    Exec(0, "create generator GEN_NEW");
    Exec(0, "alter exception EX_ONE 'new message'");
    Exec(0, "create exception EX_NEW 'brand new'");
    Exec(0, "grant ROLE_R to USER_A");
    Exec(0, "grant select on CUSTOMERS to USER_A");
    Exec(0, "grant update (NAME) on CUSTOMERS to USER_C");
    // Target.
    Exec(1, "alter table ORDERS add constraint FK_ORDERS_CUSTOMER foreign key (CUSTOMER_ID) "
            "references CUSTOMERS (ID)");
    Exec(1, "create table OLD_STUFF (ID integer not null, CUSTOMER_ID integer, "
            "constraint PK_OLD_STUFF primary key (ID), "
            "constraint FK_OLD_CUSTOMER foreign key (CUSTOMER_ID) references CUSTOMERS (ID))");
    Exec(1, "create generator GEN_OLD");
    Exec(1, "create role ROLE_OLD");
    Exec(1, "grant select on CUSTOMERS to ROLE_OLD");
    Exec(1, "grant select, insert on CUSTOMERS to USER_B");
    // The master grants the same right without the grant option, so the script has to take
    // something back from USER_A without losing the select right itself.
    Exec(1, "grant select on CUSTOMERS to USER_A with grant option");
    Connect();

    TIbDatabaseComparison comparison(db[0].get(), db[1].get());
    comparison.Run();
    const QStringList before = comparison.DifferenceLines();
    const QString lines = before.join("\n");
    // Each difference of the fixture is found.
    for (const char* expected :
         {"2 CUSTOMERS: 5 1,178", "3 CUSTOMERS.NAME: 5 2,100", "3 CUSTOMERS.EMAIL: 2",
          "3 CUSTOMERS.PHONE: 2", "53 ORDERS.FK_ORDERS_CUSTOMER: 5 29",
          "4 ORDERS.IX_ORDERS_AMOUNT: 2", "2 ITEMS: 2", "2 OLD_STUFF: 3", "50 GEN_A: 5 106",
          "50 GEN_NEW: 2", "50 GEN_OLD: 3", "51 EX_ONE: 5 390", "51 EX_NEW: 2", "52 ROLE_R: 5 127",
          "52 ROLE_OLD: 3"})
        EXPECT_TRUE(before.contains(QString::fromLatin1(expected))) << expected << " not in\n"
                                                                    << lines.toStdString();
    // Fifteen lines are named above. The unnamed CHECK on ORDERS is covered by the count alone,
    // because its name is chosen by the server and cannot be written here.
    EXPECT_EQ(before.size(), 16) << lines.toStdString();

    // Taken from the unfiltered comparison and run only at the end, so the filtered one below
    // still sees the untouched databases.
    const QStringList statements = comparison.ChangeStatements();
    {
        // Filters of the options: the excluded and the not included ones take no part.
        // Its run reads the databases afresh, after the first comparison's script.
        TIbDatabaseComparison filtered(db[0].get(), db[1].get());
        filtered.Options()->FindKind(ckTable)->ExclusionList() = {"OLD*"};
        TdbcFilter* generators = filtered.Options()->FindKind(ckGenerator)->Filter();
        generators->SetRegExp(true);
        // The expression is searched, not anchored, so ^ and $ are needed to match whole names.
        // GEN_OLD fits neither alternative and is left out.
        generators->SetText("^GEN_(A|NEW)$");
        filtered.Options()->FindKind(ckRole)->Enabled = false;
        filtered.Run();
        const QStringList lines = filtered.DifferenceLines();
        EXPECT_TRUE(lines.contains("50 GEN_NEW: 2"));
        EXPECT_FALSE(lines.contains("50 GEN_OLD: 3"));
        EXPECT_FALSE(lines.contains("2 OLD_STUFF: 3"));
        EXPECT_FALSE(lines.contains("52 ROLE_OLD: 3"));
        // The four lines that disappear are OLD_STUFF, GEN_OLD and, with roles switched off, both
        // ROLE_R and ROLE_OLD.
        EXPECT_EQ(lines.size(), 16 - 4) << lines.join("\n").toStdString();
        EXPECT_FALSE(filtered.ChangeScript().contains("OLD_STUFF"));
    }

    const QString script = statements.join("\n");
    // Foreign keys of a dropped table go before it; keys before what refers to them.
    auto at = [&](const char* text) {
        // Gives the index of the first statement holding the text, or -1. As -1 is less than any
        // index, an order check proves something only if its left text was found, hence the
        // ASSERT_GE lines.
        for (int i = 0; i < statements.size(); ++i)
            if (statements[i].contains(QString::fromLatin1(text)))
                return i;
        return -1;
    };
    ASSERT_GE(at("DROP CONSTRAINT FK_OLD_CUSTOMER"), 0) << script.toStdString();
    EXPECT_LT(at("DROP CONSTRAINT FK_OLD_CUSTOMER"), at("DROP TABLE OLD_STUFF"));
    ASSERT_GE(at("CREATE TABLE ITEMS"), 0) << script.toStdString();
    EXPECT_LT(at("CREATE TABLE ITEMS"), at("CONSTRAINT PK_ITEMS"));
    EXPECT_LT(at("CONSTRAINT PK_ITEMS"), at("CONSTRAINT FK_ITEMS_ORDER"));
    // The key has the same name on both sides but another delete rule, so it is dropped and
    // created anew. The word FOREIGN in the second text keeps it from matching the drop statement.
    EXPECT_LT(at("DROP CONSTRAINT FK_ORDERS_CUSTOMER"),
              at("CONSTRAINT FK_ORDERS_CUSTOMER FOREIGN"));
    EXPECT_GE(at("REVOKE"), 0) << script.toStdString();
    // What the role was granted is revoked before the role is dropped.
    ASSERT_GE(at("DROP ROLE ROLE_OLD"), 0) << script.toStdString();
    for (int i = at("DROP ROLE ROLE_OLD") + 1; i < statements.size(); ++i)
        EXPECT_FALSE(statements[i].startsWith("REVOKE") && statements[i].contains("ROLE_OLD"))
            << statements[i].toStdString();

    if (qEnvironmentVariableIsSet("HARLOCK_SHOW_SCRIPT"))
        std::cout << script.toStdString() << std::endl;
    ExpectEqualAfter(statements);
}

TEST_F(CompareLive, DomainsViewsAndTriggersFollowTheMaster)
{
    for (int side = 0; side < 2; ++side) {
        Exec(side, "create domain D_NAME as varchar(40)");
        Exec(side, "create table PEOPLE (ID integer not null, NAME D_NAME, ACTIVE smallint, "
                   "constraint PK_PEOPLE primary key (ID))");
        Exec(side, "create view V_PEOPLE as select ID, NAME from PEOPLE");
    }
    // One text serves both sides with only the number replaced, 2 in the master and 1 in the
    // target, so the body of T_PEOPLE_BI differs.
    const char* trigger = "create trigger T_PEOPLE_BI for PEOPLE active before insert position 0 "
                          "as begin if (new.ACTIVE is null) then new.ACTIVE = %1; end";
    Exec(0, QString::fromLatin1(trigger).arg(2));
    Exec(1, QString::fromLatin1(trigger).arg(1));
    // Master.
    Exec(0, "alter domain D_NAME type varchar(80)");
    Exec(0, "create domain D_CODE as char(3) check (value > '')");
    // A CHECK that reads a table made by the same script.
    Exec(0, "create table CODES (CODE char(3))");
    // This domain needs CODES to exist, while the column added to PEOPLE below needs its own
    // domain. The script therefore cannot simply put all domains before or after all table
    // changes.
    Exec(0, "create domain D_KNOWN as char(3) check (value in (select CODE from CODES))");
    Exec(0, "alter table PEOPLE add CODE D_CODE");
    Exec(0, "alter trigger T_PEOPLE_BI inactive");
    Exec(0, "create trigger T_NEW for PEOPLE after update as begin end");
    Exec(0, "recreate view V_PEOPLE as select ID, NAME from PEOPLE where ACTIVE = 1");
    // Both new, the first by name selecting from the second.
    Exec(0, "create view V_B_BASE (ID, NAME) as select ID, NAME from PEOPLE");
    Exec(0, "create view V_A_TOP (ID) as select ID from V_B_BASE");
    Exec(0, "comment on view V_B_BASE is 'base'");
    Exec(0, "create trigger T_CONNECT on connect as begin end");
    // Belongs to a view that is itself new, so it can be created only once V_B_BASE is there.
    Exec(0, "create trigger T_VIEW_BI for V_B_BASE before insert as begin end");
    // Target.
    Exec(1, "create trigger T_OLD for PEOPLE before delete as begin end");
    Connect();

    TIbDatabaseComparison comparison(db[0].get(), db[1].get());
    comparison.Run();
    const QStringList before = comparison.DifferenceLines();
    const QString lines = before.join("\n");
    for (const char* expected :
         {"48 D_NAME: 5 2", "48 D_CODE: 2", "48 D_KNOWN: 2", "2 CODES: 2", "3 PEOPLE.CODE: 2",
          "5 PEOPLE.T_PEOPLE_BI: 5 39,101,388", "5 PEOPLE.T_OLD: 3", "5 PEOPLE.T_NEW: 2",
          "7 V_PEOPLE: 5 39", "7 V_A_TOP: 2", "7 V_B_BASE: 2"})
        EXPECT_TRUE(before.contains(QString::fromLatin1(expected))) << expected << " not in\n"
                                                                    << lines.toStdString();
    EXPECT_EQ(before.size(), 12) << lines.toStdString();

    const QStringList statements = comparison.ChangeStatements();
    const QString script = comparison.ChangeScript();
    if (qEnvironmentVariableIsSet("HARLOCK_SHOW_SCRIPT"))
        std::cout << script.toStdString() << std::endl;
    auto at = [&](const char* text) {
        for (int i = 0; i < statements.size(); ++i)
            if (statements[i].contains(QString::fromLatin1(text)))
                return i;
        return -1;
    };
    ASSERT_GE(at("CREATE DOMAIN D_CODE"), 0) << script.toStdString();
    EXPECT_LT(at("CREATE DOMAIN D_CODE"), at("ADD CODE"));
    ASSERT_GE(at("CREATE VIEW V_B_BASE"), 0) << script.toStdString();
    EXPECT_LT(at("CREATE VIEW V_B_BASE"), at("CREATE VIEW V_A_TOP"));
    // The script text frames trigger bodies with another terminator.
    EXPECT_TRUE(script.contains("SET TERM ^ ;")) << script.toStdString();

    ExpectEqualAfter(statements);
}

TEST_F(CompareLive, CommentsRemovedFromModulesAreRemovedFromTheTarget)
{
    for (int side = 0; side < 2; ++side) {
        Exec(side, "create table ITEMS (ID integer not null)");
        Exec(side, "create view V_ITEMS as select ID from ITEMS");
        Exec(side, "create trigger T_ITEMS_BI for ITEMS before insert as begin end");
        Exec(side, "create procedure P_ITEMS returns (N integer) as begin N = 1; suspend; end");
    }
    // The master's modules carry no comments; the target's do, and one more that
    // differs.
    Exec(1, "comment on view V_ITEMS is 'old view'");
    Exec(1, "comment on trigger T_ITEMS_BI is 'old trigger'");
    Exec(1, "comment on procedure P_ITEMS is 'old procedure'");
    Exec(0, "comment on table ITEMS is 'kept'");
    Connect();

    TIbDatabaseComparison comparison(db[0].get(), db[1].get());
    comparison.Run();
    const QStringList before = comparison.DifferenceLines();
    // Property 1 stands alone in each line, so the modules are reported for their comments and
    // nothing else. Whether the comment is missing in the master, as with the modules, or in the
    // target, as with ITEMS, gives the same state 5.
    EXPECT_EQ(before, QStringList({"2 ITEMS: 5 1", "5 ITEMS.T_ITEMS_BI: 5 1", "7 V_ITEMS: 5 1",
                                   "8 P_ITEMS: 5 1"}))
        << before.join("\n").toStdString();
    // The pairs hold the databases' own objects.
    TdbcCompareItemsCollection* tables = comparison.KindCollection(ckTable);
    ASSERT_TRUE(tables);
    const TdbcCompareItem* items = nullptr;
    for (int32_t i = 0; i < tables->Count(); ++i)
        if (!tables->GetItem(i)->IsIgnored())
            items = tables->GetItem(i);
    ASSERT_TRUE(items && items->Object(0) && items->Object(1));
    // The items point at objects inside the databases' own collections and not at copies, so they
    // are of use only while those collections live.
    for (int side = 0; side < 2; ++side)
        EXPECT_EQ(items->Object(side)->Collection(), db[side]->GetObjectCollection(ifobTable));
    const QStringList statements = comparison.ChangeStatements();
    const QString script = statements.join("\n");
    // A comment missing in the master leaves nothing to copy; the script has to write an empty
    // text to remove the target's.
    for (const char* expected :
         {"COMMENT ON VIEW V_ITEMS IS ''", "COMMENT ON TRIGGER T_ITEMS_BI IS ''",
          "COMMENT ON PROCEDURE P_ITEMS IS ''"})
        EXPECT_TRUE(script.contains(QString::fromLatin1(expected))) << expected << " not in\n"
                                                                    << script.toStdString();

    ExpectEqualAfter(statements);
}

TEST_F(CompareLive, AViewAndAProcedureInACycleAreStubbedFirst)
{
    for (int side = 0; side < 2; ++side) {
        Exec(side, "create table PEOPLE (ID integer not null, NAME varchar(20))");
        // side + 1 makes the bodies differ: X = 1 in the master and X = 2 in the target. P_BODY
        // takes no part in the cycle.
        Exec(side, QString("create procedure P_BODY returns (X integer) as begin X = %1; suspend; "
                           "end")
                       .arg(side + 1));
    }
    // The cycle cannot be created in one go: P_MIN starts without V_ALL, the view is made on top
    // of it, and the ALTER below closes the circle. The script has to go a similar way on the
    // target.
    Exec(0, "create procedure P_MIN returns (N integer) as begin N = 0; suspend; end");
    Exec(0, "create view V_ALL (ID) as select ID from PEOPLE where ID >= (select N from P_MIN)");
    Exec(0, "alter procedure P_MIN returns (N integer) as begin select coalesce(min(ID), 0) from "
            "V_ALL into :N; suspend; end");
    Connect();

    TIbDatabaseComparison comparison(db[0].get(), db[1].get());
    comparison.Run();
    const QStringList before = comparison.DifferenceLines();
    EXPECT_EQ(before, QStringList({"7 V_ALL: 2", "8 P_BODY: 5 39", "8 P_MIN: 2"}))
        << before.join("\n").toStdString();
    const QStringList statements = comparison.ChangeStatements();
    const QString script = comparison.ChangeScript();
    if (qEnvironmentVariableIsSet("HARLOCK_SHOW_SCRIPT"))
        std::cout << script.toStdString() << std::endl;
    auto at = [&](const char* text) {
        for (int i = 0; i < statements.size(); ++i)
            if (statements[i].contains(QString::fromLatin1(text)))
                return i;
        return -1;
    };
    // Both stubs before both full definitions.
    ASSERT_GE(at("CREATE VIEW V_ALL"), 0) << script.toStdString();
    ASSERT_GE(at("CREATE PROCEDURE P_MIN"), 0) << script.toStdString();
    ASSERT_GE(at("ALTER VIEW V_ALL"), 0) << script.toStdString();
    ASSERT_GE(at("ALTER PROCEDURE P_MIN"), 0) << script.toStdString();
    // The later of the two CREATEs has to come before the earlier of the two ALTERs; that puts
    // each stub ahead of each full definition in one check.
    EXPECT_LT(std::max(at("CREATE VIEW V_ALL"), at("CREATE PROCEDURE P_MIN")),
              std::min(at("ALTER VIEW V_ALL"), at("ALTER PROCEDURE P_MIN")));
    // The stub of the view reads a system table, so it depends neither on PEOPLE nor on P_MIN.
    EXPECT_TRUE(statements[at("CREATE VIEW V_ALL")].contains("rdb$database"));

    ExpectEqualAfter(statements);
}

TEST_F(CompareLive, ExternalFunctionsAndBlobFilters)
{
    for (int side = 0; side < 2; ++side) {
        Exec(side, QString("declare external function F_ONE integer returns integer by value "
                           "entry_point 'one_%1' module_name 'lib_one'")
                       .arg(side));
        Exec(side, QString("declare filter FL_ONE input_type %1 output_type -4 entry_point "
                           "'filter_one' module_name 'lib_filters'")
                       .arg(side == 0 ? -2 : -3));
    }
    Exec(0, "declare external function F_NEW cstring(20), integer returns integer by value "
            "entry_point 'f_new' module_name 'lib_new'");
    Exec(1, "declare filter FL_OLD input_type -5 output_type -6 entry_point 'old' module_name "
            "'lib_old'");
    Connect();

    TIbDatabaseComparison comparison(db[0].get(), db[1].get());
    comparison.Run();
    const QStringList before = comparison.DifferenceLines();
    // Within a kind, objects found only in the target come last: FL_OLD follows FL_ONE although it
    // sorts before it by name.
    EXPECT_EQ(before,
              QStringList({"10 F_NEW: 2", "10 F_ONE: 5 107", "60 FL_ONE: 5 392", "60 FL_OLD: 3"}))
        << before.join("\n").toStdString();
    const QStringList statements = comparison.ChangeStatements();
    ExpectEqualAfter(statements);
}

TEST_F(CompareLive, AnOfflineProjectComparesAsItsSource)
{
    Exec(0, "create generator GEN_P");
    Exec(0, "set generator GEN_P to 3");
    Exec(0, "create exception EX_P 'from the project'");
    Exec(0, "create role ROLE_P");
    Exec(0, "grant ROLE_P to USER_P");
    Exec(1, "create exception EX_P 'old'");
    Exec(1, "create generator GEN_GONE");
    Connect();

    // The project's collections, refreshed from the source's own ones.
    std::unique_ptr<TIFProject> project(CreateMetaObject<TIFProject>(nullptr));
    project->Assign(db[0].get());
    // Declared after the project, so they are destroyed before it. The source collections belong
    // to db[0], the others to the project that is compared in its place.
    TIFGenerators sourceGenerators(db[0].get()), projectGenerators(project.get());
    TIFExceptions sourceExceptions(db[0].get()), projectExceptions(project.get());
    TIFRoles sourceRoles(db[0].get()), projectRoles(project.get());
    // The hook answers for the source database alone, by class, and gives nullptr for anything
    // else. It captures locals by reference, so it must not stay set after the test.
    DatabaseCollectionLookup() = [&](TIFDatabase* database,
                                     const QMetaObject* cls) -> TMetaItemsCollection* {
        if (database != db[0].get())
            return nullptr;
        if (cls == &TIFGenerators::staticMetaObject)
            return &sourceGenerators;
        if (cls == &TIFExceptions::staticMetaObject)
            return &sourceExceptions;
        if (cls == &TIFRoles::staticMetaObject)
            return &sourceRoles;
        return nullptr;
    };
    // The counterpart for the comparison: it is asked by kind and gives the project's collections.
    // For the target it returns nullptr, as that side's collections are not supplied here.
    IbCompareCollectionProvider() = [&](TIFDatabase* database,
                                        uint8_t kind) -> TMetaItemsCollection* {
        if (database != project.get())
            return nullptr;
        switch (kind) {
        case ckGenerator:
            return &projectGenerators;
        case ckException:
            return &projectExceptions;
        case ckRole:
            return &projectRoles;
        default:
            return nullptr;
        }
    };
    auto compare = [&](TIbDatabaseComparison& c) {
        // Only three kinds have collections in the hook above, so the others are switched off
        // before Run. Each comparison has its own options, so this is done for both.
        for (uint8_t kind : TIbDatabaseComparison::ComparedKinds())
            if (kind != ckGenerator && kind != ckException && kind != ckRole)
                c.Options()->FindKind(kind)->Enabled = false;
        c.Run();
    };
    TIbDatabaseComparison comparison(project.get(), db[1].get());
    compare(comparison);
    const QStringList before = comparison.DifferenceLines();
    EXPECT_EQ(before,
              QStringList({"50 GEN_P: 2", "50 GEN_GONE: 3", "51 EX_P: 5 390", "52 ROLE_P: 2"}))
        << before.join("\n").toStdString();
    // The objects compared are the project's copies.
    EXPECT_EQ(comparison.KindCollection(ckGenerator)->GetItem(0)->Object(0)->Collection(),
              &projectGenerators);
    const QStringList statements = comparison.ChangeStatements();
    // ExpectEqualAfter does not fit here, because it compares with db[0] and not with the project.
    RunOnTarget(statements);
    Reconnect();
    TIbDatabaseComparison again(project.get(), db[1].get());
    compare(again);
    EXPECT_EQ(again.DifferenceCount(), 0)
        << again.DifferenceLines().join("\n").toStdString() << "\nafter:\n"
        << statements.join("\n").toStdString();
    // Both hooks outlive the test while the collections they refer to do not, so they are emptied
    // here.
    IbCompareCollectionProvider() = {};
    DatabaseCollectionLookup() = {};
}

TEST_F(CompareLive, AKeyColumnChangesTypeWithItsKeysAround)
{
    for (int side = 0; side < 2; ++side) {
        // The type differs on both ends of the foreign key, so the script changes columns that are
        // part of keys. The keys are defined alike on both sides and give no lines of their own.
        Exec(side, QString("create table PARENTS (ID %1 not null, constraint PK_PARENTS primary "
                           "key (ID))")
                       .arg(side == 0 ? "bigint" : "integer"));
        Exec(side, QString("create table CHILDREN (ID integer not null, PARENT_ID %1, constraint "
                           "FK_CHILDREN_PARENT foreign key (PARENT_ID) references PARENTS (ID))")
                       .arg(side == 0 ? "bigint" : "integer"));
    }
    Connect();
    TIbDatabaseComparison comparison(db[0].get(), db[1].get());
    comparison.Run();
    const QStringList before = comparison.DifferenceLines();
    EXPECT_EQ(before, QStringList({"3 CHILDREN.PARENT_ID: 5 2", "3 PARENTS.ID: 5 2"}))
        << before.join("\n").toStdString();
    const QStringList statements = comparison.ChangeStatements();
    ExpectEqualAfter(statements);
}

TEST_F(CompareLive, ForeignKeysAreDroppedBeforeTheKeysTheyReferTo)
{
    // The key's table sorts after the referring one, and both constraints go.
    Exec(0, "create table Z_PARENTS (ID integer not null)");
    Exec(0, "create table B_CHILDREN (PARENT_ID integer)");
    Exec(1, "create table Z_PARENTS (ID integer not null, constraint PK_Z primary key (ID))");
    // PK_Z cannot be dropped while FK_B refers to it, so a wrong order makes the server refuse the
    // statement and RunOnTarget report it.
    Exec(1, "create table B_CHILDREN (PARENT_ID integer, constraint FK_B foreign key "
            "(PARENT_ID) references Z_PARENTS (ID))");
    Connect();
    TIbDatabaseComparison comparison(db[0].get(), db[1].get());
    comparison.Run();
    EXPECT_EQ(comparison.DifferenceLines(),
              QStringList({"53 B_CHILDREN.FK_B: 3", "53 Z_PARENTS.PK_Z: 3"}));
    const QStringList statements = comparison.ChangeStatements();
    ExpectEqualAfter(statements);
}

// Server-named key indices differ between databases: a compare script names
// none, so the index name the master's key has cannot collide with another
// key's index on the target.
TEST_F(CompareLive, ServerNamedKeyIndicesAreNotNamedInTheScript)
{
    // The master's T_NEW takes the index name that the target's T_OLD has.
    Exec(0, "create table T_NEW (ID integer not null primary key, R integer unique)");
    Exec(0, "create table T_OLD (ID integer not null primary key)");
    Exec(1, "create table T_OLD (ID integer not null primary key)");
    // Added afterwards because T_OLD does not exist yet when T_NEW is created. T_NEW has to come
    // first to get the index name that T_OLD has in the target.
    Exec(0, "alter table T_NEW add foreign key (R) references T_OLD (ID)");
    Connect();
    TIbDatabaseComparison comparison(db[0].get(), db[1].get());
    comparison.Run();
    const QStringList statements = comparison.ChangeStatements();
    const QString script = statements.join("\n");
    // Without this check a script that leaves out the table would pass the next one, which only
    // looks for something absent.
    ASSERT_TRUE(script.contains("CREATE TABLE T_NEW")) << script.toStdString();
    EXPECT_FALSE(
        script.contains(QRegularExpression("USING\\s+(ASC\\s+|DESC\\s+)?INDEX\\s+\"?RDB\\$")))
        << script.toStdString();
    ExpectEqualAfter(statements);
}
