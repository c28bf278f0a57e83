/*
 * Checks the model's table alterations, purges, BLOB copies and definitions against a live
 * Firebird server. Each test creates a database through the plain attachment `admin`, loads a
 * table through the registration `db`, edits or queries it in memory and mostly compares the
 * statements it builds with an expected list. Statements are then executed by the fixture's Run or
 * by the table's own purge, and the outcome is read from a newly loaded table or from the system
 * tables. Both attachments reach the same file, so `db` is disconnected before built changes are
 * run.
 */
#include "ibmodel/IBConstraints.h"
#include "ibmodel/IBFields.h"
#include "ibmodel/IBGrants.h"
#include "ibmodel/IBIndices.h"
#include "ibmodel/IBLightLists.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBScriptStatements.h"
#include "ibmodel/IBTables.h"
#include "platform/fib/FibQuery.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

// Googletest finds PrintTo by argument-dependent lookup, so it has to stand in the namespace of
// QString, which these macros open when Qt was built with one. Without it a failed comparison
// would not print the string as readable text.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& text, std::ostream* os)
{
    *os << text.toStdString();
}
QT_END_NAMESPACE

namespace {

// Holds two ways into one database: `admin` sends plain SQL and sees what the server really
// stored, while `db` is the registration the model loads from. Keeping them apart lets a test
// check the model's work without asking the model.
struct TableAlterLive : ::testing::Test {
    IscTestDb admin;
    QString path;
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};

    // Fills in the registration but does not connect it. On a failed create it returns false with
    // `db` still unset, and the caller prints admin.error(). A test may call it again for a second
    // database once it has replaced `db`.
    bool Open(const char* stem)
    {
        const FbTestEnv& env = FbTestEnv::get();
        path = env.newDatabasePath(QString::fromLatin1(stem));
        if (!admin.create(env.remote(path)))
            return false;
        db->SetHost(QString(env.host).toUtf8());
        db->SetName(path.toUtf8());
        db->SetLogin(QString(env.user).toUtf8());
        db->SetPassword(QString(env.password).toUtf8());
        db->SetCharSet("UTF8");
        return true;
    }
    // The order matters: the server refuses to drop a database while another attachment is using
    // it, so `db` goes first. Both steps test their state, so this also works after a failed Open
    // and a second time when a test has already called it itself.
    void TearDown() override
    {
        if (db->GetConnected())
            db->Disconnect();
        if (admin.handle())
            admin.drop();
    }
    // Each call builds a new TIFTable, so a re-read shows what the server holds and not the edits
    // made to an earlier object.
    std::unique_ptr<TIFTable> Load(const QByteArray& name)
    {
        auto table = std::make_unique<TIFTable>();
        table->LoadFromDatabase(db.get(), name);
        return table;
    }
    // Runs the table's compile sequence one statement per transaction.
    void Run(TIFCompileSequence* sequence)
    {
        if (db->GetConnected())
            db->Disconnect(); // the metadata cache of our attachment must not hold the table
        for (int64_t i = 0; i < sequence->Count(); ++i) {
            const QString sql = sequence->GetStatement(i)->GetSQLText();
            // The assertion leaves only Run, not the test that called it: the statements after the
            // failing one are not sent, and the caller goes on with the failure recorded.
            ASSERT_TRUE(admin.exec(sql)) << sql.toStdString() << "\n" << admin.error().toStdString();
        }
    }
    // simplified() turns line breaks and runs of blanks into one space, so the expected lists can
    // be written on single lines whatever the layout of the generated SQL.
    static QStringList Texts(TIFCompileSequence* sequence)
    {
        QStringList list;
        for (int64_t i = 0; i < sequence->Count(); ++i)
            list.append(sequence->GetStatement(i)->GetSQLText().simplified());
        return list;
    }
    // Gives one string per row with the columns joined by '|', as in "1|value 1". The check is an
    // EXPECT because ASSERT cannot be used in a function that returns a value; a failed query is
    // recorded and the caller compares whatever rows there are.
    QStringList Rows(const QString& sql)
    {
        QList<QStringList> rows;
        EXPECT_TRUE(admin.query(sql, &rows)) << admin.error().toStdString();
        QStringList lines;
        for (const QStringList& row : rows)
            lines.append(row.join(QLatin1Char('|')));
        return lines;
    }
};

} // namespace

// Changing the type of a primary-key column that another table's foreign key
// references drops the referencing key first and the primary key last, changes
// the type and creates them again in the opposite order; the server runs it and
// the re-read table holds the new type with both keys.
TEST_F(TableAlterLive, PrimaryKeyTypeChangeAroundReferencingForeignKey)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(Open("tabpk")) << admin.error().toStdString();
    ASSERT_TRUE(admin.exec("create table T1 (ID smallint not null, NAME varchar(10), "
                           "constraint PK_T1 primary key (ID))"));
    ASSERT_TRUE(admin.exec("create table T2 (K integer not null primary key, T1_ID integer, "
                           "constraint FK_T2_T1 foreign key (T1_ID) references T1 (ID) on "
                           "delete cascade)"));
    // One row on each side lets the end of the test show that dropping and creating the keys
    // touched no data, even with a cascading rule.
    ASSERT_TRUE(admin.exec("insert into T1 values (1, 'one')"));
    ASSERT_TRUE(admin.exec("insert into T2 values (10, 1)"));

    auto t1 = Load("T1");
    TIFField* id = t1->FindField("ID");
    ASSERT_NE(id, nullptr);
    // This is the only edit; the four constraint statements expected below have to be worked out
    // by the table. T1_ID is already INTEGER, so both sides of the foreign key have the same type
    // afterwards.
    id->FieldType()->SetDataType(ibftInteger);
    // Called for its effect: it fills the compile sequence read on the next line, and the returned
    // text is not needed here.
    t1->GetChangesSQL();
    const QStringList statements = Texts(t1->GetCompileSequence());
    // The server does not drop a primary key that a foreign key still refers to, and does not
    // create a foreign key without a unique key to point at. That fixes both the order of the
    // drops and the reverse order of the creations.
    const QStringList expected = {
        "ALTER TABLE T2 DROP CONSTRAINT FK_T2_T1",
        "ALTER TABLE T1 DROP CONSTRAINT PK_T1",
        "ALTER TABLE T1 ALTER COLUMN ID TYPE INTEGER",
        "ALTER TABLE T1 ADD CONSTRAINT PK_T1 PRIMARY KEY (ID)",
        "ALTER TABLE T2 ADD CONSTRAINT FK_T2_T1 FOREIGN KEY (T1_ID) REFERENCES T1(ID) ON DELETE "
        "CASCADE",
    };
    EXPECT_EQ(statements.join("\n").toStdString(), expected.join("\n").toStdString());
    Run(t1->GetCompileSequence());

    auto again = Load("T1");
    EXPECT_EQ(again->FindField("ID")->GetCreateSQL(), QString("ID INTEGER NOT NULL"));
    ASSERT_NE(again->GetPrimaryKey(), nullptr);
    EXPECT_EQ(again->GetPrimaryKey()->KeyFields(), QStringList({"ID"}));
    auto t2 = Load("T2");
    // The cast gives null both when no such constraint is found and when it is of another class,
    // so the one check below covers both.
    auto* fk = qobject_cast<TIFForeign*>(t2->GetConstraints()->FindByName("FK_T2_T1", ibctForeign));
    ASSERT_NE(fk, nullptr);
    EXPECT_EQ(fk->RefTableName(), QByteArray("T1"));
    EXPECT_EQ(fk->DeleteRule(), ibriCascade);
    EXPECT_EQ(Rows("select T1_ID from T2"), QStringList({"1"}));
}

// Defaults, NOT NULL, positions, a new column and a comment go through the
// table's alteration; after each step the re-read table shows what was asked.
TEST_F(TableAlterLive, DefaultsNotNullAndPositionsReadBack)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(Open("tabalt")) << admin.error().toStdString();
    ASSERT_TRUE(admin.exec("create table T (A integer, B varchar(10), C integer default 5)"));

    auto table = Load("T");
    // Defaults are given as plain values: 7 for the number and it's for the text, without SQL
    // quotes or a doubled apostrophe, and the text must read back the same.
    table->FindField("A")->SetDefaultValue("7");
    table->FindField("A")->SetNotNull(true);
    table->FindField("B")->SetDefaultValue("it's");
    // An empty value removes a default: C was created with 5 and must read back as plain "C
    // INTEGER".
    table->FindField("C")->SetDefaultValue("");
    table->GetChangesSQL();
    Run(table->GetCompileSequence());
    auto step1 = Load("T");
    EXPECT_EQ(step1->FindField("A")->GetCreateSQL(), QString("A INTEGER DEFAULT 7 NOT NULL"));
    EXPECT_EQ(step1->FindField("B")->GetDefaultValue(), QString("it's"));
    EXPECT_EQ(step1->FindField("C")->GetCreateSQL(), QString("C INTEGER"));

    // The second round starts from the re-read table and undoes the edits to A, so dropping NOT
    // NULL and a default is covered as well as setting them.
    step1->FindField("A")->SetNotNull(false);
    step1->FindField("A")->SetDefaultValue("");
    // SetPos counts from 0, so C goes first. A and B keep their order behind it and the new D
    // stays at the end, which gives C,A,B,D.
    step1->FindField("C")->SetPos(0);
    TIFField* added = step1->NewField("D");
    added->FieldType()->SetDataType(ibftInteger);
    step1->SetComment("the table");
    const QString text = step1->GetChangesSQL();
    // The table comment has to be the last statement of the script, after the column changes.
    EXPECT_TRUE(text.endsWith("COMMENT ON TABLE T IS 'the table';")) << text.toStdString();
    Run(step1->GetCompileSequence());
    auto step2 = Load("T");
    ASSERT_EQ(step2->GetFields()->GetNames(), QString("C,A,B,D"));
    EXPECT_EQ(step2->FindField("A")->GetCreateSQL(), QString("A INTEGER"));
    QString comment;
    step2->GetComment(comment);
    EXPECT_EQ(comment, QString("the table"));
}

// A new computed column that uses a column added after it is created after that
// column and then moved to the place it was given.
TEST_F(TableAlterLive, NewComputedColumnAfterTheColumnItUses)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(Open("tabcomp")) << admin.error().toStdString();
    ASSERT_TRUE(admin.exec("create table T (A integer)"));
    db->SetDefinitionOptions(db->DefinitionOptions() | odoIncludeComputedBy);
    auto table = Load("T");
    // C is added before B although its expression uses B, so the order of the fields is not an
    // order in which the server could create them.
    TIFField* c = table->NewField("C");
    c->SetComputedBy("(B * 2)");
    TIFField* b = table->NewField("B");
    b->FieldType()->SetDataType(ibftInteger);
    table->GetChangesSQL();
    const QStringList statements = Texts(table->GetCompileSequence());
    // Traced on the server: adding B gives A,B and adding C gives A,B,C. Moving C to position 2
    // gives A,C,B, and B is then already at position 3. Adding C first would fail, as its
    // expression would name an unknown column.
    const QStringList expected = {
        "ALTER TABLE T ADD B INTEGER",
        "ALTER TABLE T ADD C COMPUTED BY (B * 2)",
        "ALTER TABLE T ALTER COLUMN C POSITION 2",
        "ALTER TABLE T ALTER COLUMN B POSITION 3",
    };
    EXPECT_EQ(statements.join("\n").toStdString(), expected.join("\n").toStdString());
    // Creating the columns in another order must not disturb the order held in memory.
    EXPECT_EQ(table->GetFields()->GetNames(), QString("A,C,B"));
    Run(table->GetCompileSequence());
    EXPECT_EQ(Load("T")->GetFields()->GetNames(), QString("A,C,B"));
}

// Building the purge changes nothing on the server; running it with every
// option empties the table, cascades through the re-ruled foreign key and puts
// the trigger and the delete rule back.
TEST_F(TableAlterLive, PurgeBuiltWithoutRunningThenRunAndRestored)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(Open("tabpurge")) << admin.error().toStdString();
    ASSERT_TRUE(admin.exec("create table P (ID integer not null primary key, N integer)"));
    ASSERT_TRUE(admin.exec("create index IX_P_N on P (N)"));
    ASSERT_TRUE(admin.exec("create table C (ID integer not null primary key, P_ID integer, "
                           "constraint FK_C_P foreign key (P_ID) references P (ID))"));
    // The trigger rejects each deletion from P, so the purge can succeed only if the trigger is
    // really inactive when DELETE runs.
    ASSERT_TRUE(admin.exec("create exception E_NO 'no deletes'"));
    ASSERT_TRUE(admin.exec("create trigger P_BD for P before delete as begin exception E_NO; end"));
    ASSERT_TRUE(admin.exec("insert into P values (1, 1)"));
    ASSERT_TRUE(admin.exec("insert into P values (2, 2)"));
    // This row refers to P's row 1, so under the default rule the deletion would be refused; with
    // the cascading rule it has to go along.
    ASSERT_TRUE(admin.exec("insert into C values (1, 1)"));

    auto table = Load("P");
    table->SetPurgeOptions(TIFTable::poDeactivateTriggers | TIFTable::poRecomputeStatistics |
                               TIFTable::poChangeDeleteRule,
                           ibriCascade);
    // Only fills the compile sequence; the queries further down show that nothing has reached the
    // server yet.
    table->BuildPurgeSequence();
    const QStringList statements = Texts(table->GetCompileSequence());
    // A delete rule is changed by dropping the key and adding it again, hence one such pair before
    // the deletion and one after it. The second ADD names no rule, because the former one was the
    // default. The restoring steps mirror the preparing ones: the trigger is switched off first
    // and on last.
    const QStringList expected = {
        "ALTER TRIGGER P_BD INACTIVE",
        "ALTER TABLE C DROP CONSTRAINT FK_C_P",
        "ALTER TABLE C ADD CONSTRAINT FK_C_P FOREIGN KEY (P_ID) REFERENCES P(ID) ON DELETE CASCADE",
        "DELETE FROM P",
        "ALTER TABLE C DROP CONSTRAINT FK_C_P",
        "ALTER TABLE C ADD CONSTRAINT FK_C_P FOREIGN KEY (P_ID) REFERENCES P(ID)",
        "ALTER TRIGGER P_BD ACTIVE",
    };
    // Guards the comparison of the first seven statements. The rest is checked by its beginning
    // only, since the unnamed primary keys have index names chosen by the server.
    ASSERT_GE(statements.size(), expected.size()) << statements.join("\n").toStdString();
    EXPECT_EQ(statements.mid(0, expected.size()).join("\n").toStdString(),
              expected.join("\n").toStdString());
    for (qsizetype i = expected.size(); i < statements.size(); ++i)
        EXPECT_TRUE(statements[i].startsWith("SET STATISTICS INDEX ")) << statements[i].toStdString();
    // Only built: the server still has the trigger active and the rule unchanged.
    EXPECT_EQ(Rows("select coalesce(rdb$trigger_inactive, 0) from rdb$triggers where "
                   "rdb$trigger_name = 'P_BD'"),
              QStringList({"0"}));
    EXPECT_EQ(Rows("select trim(rdb$delete_rule) from rdb$ref_constraints where "
                   "rdb$constraint_name = 'FK_C_P'"),
              QStringList({"RESTRICT"}));

    // Gives up the attachment that loaded P, as Run does, so that it holds no metadata the purge
    // is about to alter.
    db->Disconnect();
    table->RunPurgeSequence();
    EXPECT_EQ(Rows("select count(*) from P"), QStringList({"0"}));
    // C is never named in a DELETE; its row disappears only through the temporary cascade.
    EXPECT_EQ(Rows("select count(*) from C"), QStringList({"0"}));
    EXPECT_EQ(Rows("select coalesce(rdb$trigger_inactive, 0) from rdb$triggers where "
                   "rdb$trigger_name = 'P_BD'"),
              QStringList({"0"}));
    EXPECT_EQ(Rows("select trim(rdb$delete_rule) from rdb$ref_constraints where "
                   "rdb$constraint_name = 'FK_C_P'"),
              QStringList({"RESTRICT"}));
}

// A purge whose deletion fails (a referencing row, rules left alone) and a
// cancelled one both leave the triggers active and the rows in place.
TEST_F(TableAlterLive, FailedOrCancelledPurgeLeavesTriggersAsTheyWere)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(Open("tabpurgef")) << admin.error().toStdString();
    ASSERT_TRUE(admin.exec("create table P (ID integer not null primary key)"));
    // The key has no delete rule, so the server refuses to delete P's row while this table refers
    // to it. The trigger below does nothing, which leaves the key as the one cause of the failure.
    ASSERT_TRUE(admin.exec("create table C (ID integer, P_ID integer references P (ID))"));
    ASSERT_TRUE(admin.exec("create trigger P_BD for P before delete as begin end"));
    ASSERT_TRUE(admin.exec("insert into P values (1)"));
    ASSERT_TRUE(admin.exec("insert into C values (1, 1)"));

    auto table = Load("P");
    // Without poChangeDeleteRule the key keeps its rule, and no rule is passed.
    table->SetPurgeOptions(TIFTable::poDeactivateTriggers, ibriNone);
    table->BuildPurgeSequence();
    db->Disconnect();
    // The trigger is switched off before the deletion fails, so finding it active below means that
    // the purge put it back after the error.
    EXPECT_ANY_THROW(table->RunPurgeSequence());
    EXPECT_EQ(Rows("select count(*) from P"), QStringList({"1"}));
    EXPECT_EQ(Rows("select coalesce(rdb$trigger_inactive, 0) from rdb$triggers where "
                   "rdb$trigger_name = 'P_BD'"),
              QStringList({"0"}));

    // The callback answers false when first asked (1 > 1) and true the second time (2 > 1), so the
    // cancel arrives once the purge is under way and not before it begins.
    int asked = 0;
    EXPECT_THROW(table->RunPurgeSequence([&] { return ++asked > 1; }), EPurgeCancelled);
    EXPECT_EQ(Rows("select coalesce(rdb$trigger_inactive, 0) from rdb$triggers where "
                   "rdb$trigger_name = 'P_BD'"),
              QStringList({"0"}));
}

// BLOB values are copied to the target row with the same key, whatever order
// the rows were stored in; without a common key the copy refuses, and within
// one table the rows pair by DB_KEY.
TEST_F(TableAlterLive, BlobCopyPairsRowsByKey)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(Open("tabcopy")) << admin.error().toStdString();
    // Each kind of column takes its own path: B can be copied by INSERT ... SELECT, ARR only by
    // the client, and X is computed and cannot be written at all.
    ASSERT_TRUE(admin.exec("create table S (ID integer not null primary key, B blob sub_type 1, "
                           "ARR integer[2], X computed by (ID + 1))"));
    ASSERT_TRUE(admin.exec("create table T (ID integer not null primary key, B blob sub_type 1, "
                           "ARR integer[2])"));
    // S is filled in the order 3, 1, 2 and T in the order 1, 2, 3. Pairing rows by their place in
    // the table would put "value 3" on ID 1, so the check below passes only when the keys are
    // matched.
    for (int id : {3, 1, 2})
        ASSERT_TRUE(admin.exec(QString("insert into S (ID, B) values (%1, 'value %1')").arg(id)));
    for (int id : {1, 2, 3})
        ASSERT_TRUE(admin.exec(QString("insert into T (ID) values (%1)").arg(id)));

    QString text;
    TIFCompileSequence sequence(nullptr);
    // Writes the same two steps as script text and as sequence entries, without running them. The
    // INSERT comes first because the BLOB step fills rows that must already be there; it lists
    // neither ARR nor X.
    BuildCopyDataStatements(db.get(), "S", "T", text, &sequence);
    EXPECT_EQ(text, QString("INSERT INTO T (ID, B)\r\nSELECT ID, B FROM S;\r\n\r\n"
                            "COPY BLOBDATA FROM \"S\" TO \"T\";\r\n"));
    ASSERT_EQ(sequence.Count(), 2);
    EXPECT_EQ(sequence.GetStatement(0)->Kind, sInsertingData);
    EXPECT_EQ(sequence.GetStatement(1)->Kind, sInsertingBlobData);

    // T's rows so far hold only their IDs, so the texts read below can come from this call alone.
    CopyBlobData(db.get(), "S", "T", true, "B", "B");
    EXPECT_EQ(Rows("select ID, B from T order by ID"),
              QStringList({"1|value 1", "2|value 2", "3|value 3"}));

    // Array values through the client, copied by the client-side statement.
    auto arrays = [&](const QString& sql, const std::function<void(TFIBQuery&)>& step) {
        // Wraps one query in its own connection use and transaction. The query is closed and its
        // handle freed before the commit, and ReleaseConnection balances AcquireConnection, so one
        // call leaves nothing open for the next.
        db->AcquireConnection();
        db->StartTransaction(true);
        TFIBQuery query;
        query.SetDatabase(db->GetFIBDatabase());
        query.SetTransaction(db->GetInternalTransaction());
        query.SetSQLText(sql);
        step(query);
        query.Close();
        query.FreeHandle();
        db->CommitTransaction(false);
        db->ReleaseConnection();
    };
    // ID 2 gets 20,21 and ID 3 gets 30,31; ID 1 keeps a null array to show how a missing value is
    // copied.
    for (int id : {2, 3})
        arrays("update S set ARR = :A where ID = :ID", [&](TFIBQuery& q) {
            q.ParamByName("A").SetAsArray(QVariantList{id * 10, id * 10 + 1});
            q.ParamByName("ID").SetAsInteger(id);
            q.ExecQuery();
        });
    // Takes a statement of the form built above. It names no columns, so the copy has to find ARR
    // by itself.
    EXPECT_TRUE(ExecuteCopyBlobDataStatement(db.get(), "COPY BLOBDATA FROM \"S\" TO \"T\";", true));
    QStringList copied;
    arrays("select ID, ARR from T order by ID", [&](TFIBQuery& q) {
        q.ExecQuery();
        while (!q.Eof()) {
            QStringList values;
            // A null array gives an empty list, hence "1:" with nothing behind the colon.
            for (const QVariant& v : q.Fields(1).AsArray().toList())
                values.append(v.toString());
            copied.append(q.Fields(0).AsString() + ":" + values.join(","));
            q.Next();
        }
    });
    EXPECT_EQ(copied, QStringList({"1:", "2:20,21", "3:30,31"}));

    // N has no primary key, so it shares none with S, and only a copy within the table itself can
    // pair its rows.
    ASSERT_TRUE(admin.exec("create table N (B blob sub_type 1, B2 blob sub_type 1)"));
    for (int id : {2, 1})
        ASSERT_TRUE(admin.exec(QString("insert into N (B) values ('n%1')").arg(id)));
    EXPECT_THROW(CopyBlobData(db.get(), "S", "N", true, "B", "B"), ECopyBlobData);
    // B is filled and B2 is null beforehand, so the column to be written is named before the one
    // read. The other way round B would be emptied and the count below would be 0, as a comparison
    // with null is not true.
    CopyBlobData(db.get(), "N", "N", true, "B2", "B");
    EXPECT_EQ(Rows("select count(*) from N where B2 = B"), QStringList({"2"}));
}

// A column fed by a trigger's GEN_ID is found with its generator, trigger and
// procedure; with autoincrements shown the generator's definition comes before
// the table. The table's privileges are its GRANT statements.
TEST_F(TableAlterLive, AutoincrementAndPrivileges)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(Open("tabauto")) << admin.error().toStdString();
    ASSERT_TRUE(admin.exec("create generator G_ID"));
    ASSERT_TRUE(admin.exec("create generator G_OTHER"));
    ASSERT_TRUE(admin.exec("create table T (ID integer not null, NAME varchar(10))"));
    // The trigger assigns both columns, but only ID gets its value from a generator. A search that
    // stopped at any assignment would also report NAME.
    ASSERT_TRUE(admin.exec("create trigger T_BI for T before insert as begin "
                           "new.NAME = 'x'; new.ID = gen_id(G_ID, 1); end"));
    // G_OTHER is used before G_ID, so the procedure has to be found by looking for the column's
    // generator and not by its first gen_id call.
    ASSERT_TRUE(admin.exec("create procedure NEXT_ID returns (V integer) as begin "
                           "V = gen_id(G_OTHER, 1); V = gen_id(G_ID, 1); suspend; end"));
    ASSERT_TRUE(admin.exec("create role R_READ"));
    ASSERT_TRUE(admin.exec("grant select, insert on T to role R_READ"));
    ASSERT_TRUE(admin.exec("set generator G_ID to 41"));

    auto table = Load("T");
    TIFAutoincrement autoinc(table.get());
    table->FindAutoincrement(table->FindField("ID"), autoinc);
    EXPECT_EQ(autoinc.GeneratorName, QByteArray("G_ID"));
    EXPECT_EQ(autoinc.TriggerName, QByteArray("T_BI"));
    EXPECT_EQ(autoinc.ProcedureName, QByteArray("NEXT_ID"));
    // The same result object is passed again on purpose: the names found for ID must be cleared
    // when nothing is found for NAME.
    table->FindAutoincrement(table->FindField("NAME"), autoinc);
    EXPECT_TRUE(autoinc.TriggerName.isEmpty());
    EXPECT_TRUE(autoinc.GeneratorName.isEmpty());

    // Replaces the options instead of adding to them, so the definition below does not depend on
    // the defaults.
    db->SetDefinitionOptions(odoShowAutoincs | odoSetGenerators);
    QStringList procedures;
    AutoincProcedureDefinitionHook() = [&](TIFDatabase*, const QByteArray& name,
                                           TIFCompileSequence*) {
        procedures.append(QString::fromUtf8(name));
        return QString("-- procedure %1").arg(QString::fromUtf8(name));
    };
    const QString text = table->GetCreateSQL();
    // The callback refers to the local list `procedures` and is set outside any one table or
    // database, so it is removed as soon as the text is built. The next part also needs it gone.
    AutoincProcedureDefinitionHook() = nullptr;
    EXPECT_TRUE(text.startsWith("CREATE GENERATOR G_ID;\r\nSET GENERATOR G_ID TO 41;\r\n\r\n"
                                "CREATE TABLE T ("))
        << text.toStdString();
    EXPECT_TRUE(text.endsWith("-- procedure NEXT_ID")) << text.toStdString();
    EXPECT_EQ(procedures, QStringList({"NEXT_ID"}));
    // Without the hook the database's own procedure is written (once the
    // database holds a procedures collection).
    if (db->GetObjectCollection(ifobProcedure)) {
        // The collection is read from the server first, so that the procedure can be found by name
        // when the definition is written.
        ASSERT_TRUE(db->Connect());
        db->GetObjectCollection(ifobProcedure)->Refresh();
        ASSERT_NE(db->FindProcedure("NEXT_ID", true), nullptr);
        const QString withProcedure = table->GetCreateSQL();
        EXPECT_TRUE(withProcedure.contains("CREATE PROCEDURE NEXT_ID"))
            << withProcedure.toStdString();
        // The procedure is written after the table, in the place where the callback's text stood
        // before.
        EXPECT_GT(withProcedure.indexOf("CREATE PROCEDURE"), withProcedure.indexOf("CREATE TABLE"));
    }

    TIBGrants grants(db.get());
    grants.Refresh();
    TIFCompileSequence sequence(nullptr);
    // This form works on a grants collection loaded by the caller, returns the text and adds the
    // statements to the given sequence. The two privileges of R_READ must come out as one GRANT.
    const QString grantsText = table->GetGrantsSQL(&grants, &sequence);
    EXPECT_TRUE(grantsText.contains("GRANT ")) << grantsText.toStdString();
    EXPECT_TRUE(grantsText.contains("GRANT SELECT, INSERT ON T TO R_READ;")) << grantsText.toStdString();
    EXPECT_GT(sequence.Count(), 0);

    // The definition's privileges come from the database's own grants.
    db->SetDefinitionOptions(odoShowPrivileges | odoRefreshGrants);
    if (!db->GetConnected()) {
        ASSERT_TRUE(db->Connect());
    }
    QString definition = "CREATE TABLE T (...);";
    table->GetGrantsSQL(definition);
    EXPECT_TRUE(definition.startsWith("CREATE TABLE T (...);\r\n\r\nGRANT "))
        << definition.toStdString();
    EXPECT_TRUE(definition.contains("GRANT SELECT, INSERT ON T TO R_READ;"))
        << definition.toStdString();
}

// A purge whose deletion fails after a foreign key got the purge's rule puts
// the former rule back.
TEST_F(TableAlterLive, FailedPurgePutsTheDeleteRuleBack)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(Open("tabpurger")) << admin.error().toStdString();
    ASSERT_TRUE(admin.exec("create table P (ID integer not null primary key)"));
    // P_ID refuses nulls, so the SET NULL rule used below can be created but fails as soon as a
    // referenced row is deleted.
    ASSERT_TRUE(admin.exec("create table C (ID integer, P_ID integer not null, constraint FK_C "
                           "foreign key (P_ID) references P (ID))"));
    ASSERT_TRUE(admin.exec("insert into P values (1)"));
    ASSERT_TRUE(admin.exec("insert into C values (1, 1)"));
    auto table = Load("P");
    table->SetPurgeOptions(TIFTable::poChangeDeleteRule, ibriSetNull);
    table->BuildPurgeSequence();
    // The five are a drop and an add with the new rule, the deletion, then a drop and an add with
    // the former rule. The third one fails, so the last two must still take effect for the rule to
    // read RESTRICT.
    EXPECT_EQ(Texts(table->GetCompileSequence()).size(), 5);
    EXPECT_ANY_THROW(table->RunPurgeSequence()); // SET NULL meets NOT NULL
    EXPECT_EQ(Rows("select count(*) from P"), QStringList({"1"}));
    EXPECT_EQ(Rows("select trim(rdb$delete_rule) from rdb$ref_constraints where "
                   "rdb$constraint_name = 'FK_C'"),
              QStringList({"RESTRICT"}));
}

// A table whose computed column stands before the column it uses is written so
// that a fresh database accepts it, and reads back in the same order with the
// same definition.
TEST_F(TableAlterLive, ComputedBeforeItsColumnRoundTrip)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(Open("tabrt1")) << admin.error().toStdString();
    // The order is reached in steps, because a computed column can only be added once the column
    // it uses exists: A,B becomes A,B,C and then, with C moved to position 2, A,C,B.
    ASSERT_TRUE(admin.exec("create table T (A integer, B integer)"));
    ASSERT_TRUE(admin.exec("alter table T add C computed by (B * 2)"));
    ASSERT_TRUE(admin.exec("alter table T alter column C position 2"));
    db->SetDefinitionOptions(db->DefinitionOptions() | odoIncludeComputedBy);
    auto table = Load("T");
    ASSERT_EQ(table->GetFields()->GetNames(), QString("A,C,B"));
    // Building the definition also fills the extra sequence, whose statements are copied as text
    // below. They have to be taken now, before the first database and its registration go away.
    const QString first = table->GetCreateSQL();
    QStringList statements;
    for (int64_t i = 0; i < table->GetExtraSequence()->Count(); ++i)
        statements.append(table->GetExtraSequence()->GetStatement(i)->GetSQLText());
    // Drops the first database here, so that `admin` is free to create the second; the framework
    // calls TearDown again at the end for that one.
    TearDown();

    admin.detach();
    // A new registration carries nothing over from the first, which is why the option is set again
    // below. From here on only the copied texts are used, as `table` was loaded from the old
    // object.
    db.reset(CreateMetaObject<TIFDatabase>(nullptr));
    ASSERT_TRUE(Open("tabrt2")) << admin.error().toStdString();
    db->SetDefinitionOptions(db->DefinitionOptions() | odoIncludeComputedBy);
    for (const QString& sql : statements)
        ASSERT_TRUE(admin.exec(sql)) << sql.toStdString() << "\n" << admin.error().toStdString();
    auto again = Load("T");
    EXPECT_EQ(again->GetFields()->GetNames(), QString("A,C,B"));
    // Equal definitions from both databases show that writing and reading lose nothing.
    EXPECT_EQ(again->GetCreateSQL().toStdString(), first.toStdString());
}

// Previewing a table's changes leaves the waiting column statements (a new
// default, a new position) in place: each preview shows them, and the commit
// after two previews runs each of them once.
TEST_F(TableAlterLive, PreviewsKeepDefaultAndPositionEdits)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(Open("tabprev")) << admin.error().toStdString();
    ASSERT_TRUE(admin.exec("create table T (A integer, B integer, C integer)"));

    auto table = Load("T");
    table->FindField("B")->SetDefaultValue("9");
    // SetPos counts from 0 and the server's POSITION from 1, so this edit must appear as POSITION
    // 1.
    table->FindField("C")->SetPos(0);
    const QString first = table->GetChangesSQL();
    const QStringList statements = Texts(table->GetCompileSequence());
    // A count of exactly 1 catches both a lost statement and a doubled one.
    EXPECT_EQ(statements.filter("SET DEFAULT 9").size(), 1) << first.toStdString();
    EXPECT_EQ(statements.filter("ALTER COLUMN C POSITION 1").size(), 1) << first.toStdString();
    EXPECT_TRUE(table->IsModified());
    // Building again must start from the same waiting edits: using them up would shorten the
    // second text, and adding to the old sequence would lengthen it.
    EXPECT_EQ(table->GetChangesSQL(), first);
    EXPECT_EQ(Texts(table->GetCompileSequence()), statements);

    table->GetChangesSQL();
    EXPECT_EQ(Texts(table->GetCompileSequence()), statements);
    // Runs the sequence left by the third build, so an edit gathered more than once would show up
    // here as a repeated statement.
    Run(table->GetCompileSequence());
    auto again = Load("T");
    EXPECT_EQ(again->GetFields()->GetNames(), QString("C,A,B"));
    EXPECT_EQ(again->FindField("B")->GetCreateSQL(), QString("B INTEGER DEFAULT 9"));
}

// A table whose stored name has quotes in it ("EMP" with the quotes) is another table than EMP:
// its drop, its changes and its columns' statements address it, and EMP is left alone.
TEST_F(TableAlterLive, ANameWithQuotesInItAddressesItsOwnTable)
{
    HARLOCK_REQUIRE_FB_SERVER();
    ASSERT_TRUE(Open("tabquote")) << admin.error().toStdString();
    // In SQL the outer quotes delimit the name and each doubled pair inside stands for one, so the
    // stored name has five characters: a quote, EMP and a quote.
    ASSERT_TRUE(admin.exec("create table \"\"\"EMP\"\"\" (A integer)"));
    ASSERT_TRUE(admin.exec("create table EMP (A integer)"));
    ASSERT_TRUE(admin.exec("insert into EMP values (1)"));

    // Load takes the name as stored, not as SQL writes it. If the quotes were taken for delimiters
    // and stripped, everything below would act on EMP.
    auto odd = Load("\"EMP\"");
    ASSERT_NE(odd->FindField("A"), nullptr) << "the table with quotes in its name loads";
    odd->FindField("A")->SetDefaultValue("7");
    odd->GetChangesSQL();
    const QStringList changes = Texts(odd->GetCompileSequence());
    EXPECT_EQ(changes.join("\n").toStdString(), "ALTER TABLE \"\"\"EMP\"\"\" ALTER COLUMN A SET DEFAULT 7");
    Run(odd->GetCompileSequence());
    // Reads the default of column A in both tables. The quote sorts before the letter E, so the
    // odd table comes first, and coalesce turns EMP's missing default into an empty string after
    // the '|'.
    EXPECT_EQ(Rows("select trim(rdb$relation_name) || '|' || coalesce(trim(rdb$default_source), '') "
                   "from rdb$relation_fields where rdb$field_name = 'A' order by 1"),
              QStringList({"\"EMP\"|DEFAULT 7", "EMP|"}));

    QString drop = Load("\"EMP\"")->GetDropSQL().simplified();
    EXPECT_EQ(drop.toStdString(), "DROP TABLE \"\"\"EMP\"\"\";");
    // The semicolon ends a statement in a script and is not part of the SQL sent to the server.
    drop.chop(1);
    ASSERT_TRUE(admin.exec(drop)) << admin.error().toStdString();
    // The pattern matches both names, so a single EMP in the result shows that the right table was
    // dropped.
    EXPECT_EQ(Rows("select trim(rdb$relation_name) from rdb$relations where rdb$relation_name like '%EMP%'"),
              QStringList({"EMP"}));
    EXPECT_EQ(Rows("select A from EMP"), QStringList({"1"}));
}
