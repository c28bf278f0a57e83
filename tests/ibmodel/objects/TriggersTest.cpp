// Table, view, database and DDL triggers read from the server, written, run in a fresh
// database, read and written again; their alterations run on the server.
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/IBTriggerParsing.h"
#include "ibmodel/IBTriggers.h"
#include "tests/ibmodel/support/LiveDatabaseTest.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;
using harlock::test::LiveDatabaseTest;

namespace {

// The trigger statements depend on this order and content: T carries the table triggers, V must
// come after T because it selects from it, and E_NO has to exist before T_BD is created, since its
// body raises that exception.
const char* const Schema[] = {
    "CREATE TABLE T (ID INTEGER, N VARCHAR(10))",
    "CREATE VIEW V (ID, N) AS SELECT ID, N FROM T",
    "CREATE EXCEPTION E_NO 'no'",
};

// Seven triggers that cover before and after, single and combined events, explicit and omitted
// activity and position, and declarations. T_AIUD holds 'x''y', a literal with a doubled quote, so
// a reader or writer that loses or doubles the escape changes the text. T_BI stays at index 0
// because AlterationsRunAndReadBack creates just that entry.
const char* const TableTriggers[] = {
    "CREATE TRIGGER T_BI FOR T ACTIVE BEFORE INSERT POSITION 0 AS BEGIN NEW.ID = 1; END",
    "CREATE TRIGGER T_AU FOR T INACTIVE AFTER UPDATE POSITION 5 AS DECLARE VARIABLE X "
    "INTEGER; BEGIN X = OLD.ID; END",
    "CREATE TRIGGER T_BD FOR T BEFORE DELETE AS BEGIN EXCEPTION E_NO; END",
    "CREATE TRIGGER T_BIU FOR T BEFORE INSERT OR UPDATE AS BEGIN NEW.N = UPPER(NEW.N); END",
    "CREATE TRIGGER T_AID FOR T AFTER INSERT OR DELETE AS BEGIN END",
    "CREATE TRIGGER T_BUD FOR T BEFORE UPDATE OR DELETE POSITION 2 AS BEGIN END",
    "CREATE TRIGGER T_AIUD FOR T AFTER INSERT OR UPDATE OR DELETE AS DECLARE VARIABLE S "
    "VARCHAR(20) = 'x''y'; BEGIN S = 'a'; END",
};

// Five triggers on connections and transactions, then three DDL triggers. Several are active while
// the test goes on connecting, committing and running DDL, so their bodies are empty and cannot
// disturb those steps. DDL_B has to stay at index 5, where AlterationsRunAndReadBack picks it.
const char* const DatabaseTriggers[] = {
    "CREATE TRIGGER DB_C ACTIVE ON CONNECT POSITION 1 AS BEGIN END",
    "CREATE TRIGGER DB_D INACTIVE ON DISCONNECT AS BEGIN END",
    "CREATE TRIGGER DB_TS ON TRANSACTION START AS BEGIN END",
    "CREATE TRIGGER DB_TC ON TRANSACTION COMMIT AS BEGIN END",
    "CREATE TRIGGER DB_TR ON TRANSACTION ROLLBACK AS BEGIN END",
    "CREATE TRIGGER DDL_B ACTIVE BEFORE CREATE TABLE OR DROP PROCEDURE OR ALTER DOMAIN AS "
    "BEGIN END",
    "CREATE TRIGGER DDL_A AFTER ANY DDL STATEMENT AS BEGIN END",
    "CREATE TRIGGER DDL_M BEFORE CREATE EXCEPTION OR DROP MAPPING OR CREATE PACKAGE BODY AS "
    "BEGIN END",
};

// Reads the firing codes straight from the catalogue, without the model. Leaving out system
// triggers and sorting by name lets the result of one database be compared row by row with that of
// another.
const QString Codes = QStringLiteral(
    "select rdb$trigger_name, rdb$trigger_type, rdb$trigger_inactive, rdb$trigger_sequence "
    "from rdb$triggers where rdb$system_flag = 0 order by 1");

// Each test gets its own fixture object, and the tests rely on a database that holds Schema but no
// user triggers yet: T_BI is created in two of them, and one expects an empty collection after
// dropping it.
struct TriggerObjects : LiveDatabaseTest {
    TriggerObjects() : LiveDatabaseTest("trgobj", "trgobj", Schema) {}
};

// The creation texts of the user triggers of a collection, in name order.
template <class C> QStringList CreateTexts(C& triggers)
{
    QStringList texts;
    for (int32_t i = 0; i < triggers.Count(); ++i) {
        // System triggers are left out because the server makes them itself; their creation texts
        // would have no counterpart to run in the second database.
        if (triggers.GetItem(i)->GetSystem())
            continue;
        QString text;
        triggers.GetItem(i)->GetCreateSQL(text);
        texts.append(text);
    }
    return texts;
}

// Runs the creation statements of a collection on another server than the one it was read from.
// The objects stay bound to their own database; only the connection passed as server decides where
// the statements go.
template <class C> void RunCreates(IscTestDb& server, C& triggers)
{
    for (int32_t i = 0; i < triggers.Count(); ++i) {
        if (triggers.GetItem(i)->GetSystem())
            continue;
        QString text;
        // GetCreateSQL fills the compile sequence as well as the text. Earlier calls, such as
        // those in CreateTexts, have already put statements there, so the sequence is emptied
        // first and a single creation is left to run.
        triggers.GetItem(i)->GetCompileSequence()->Clear();
        triggers.GetItem(i)->GetCreateSQL(text);
        TriggerObjects::RunSequence(server, triggers.GetItem(i));
    }
}

} // namespace

TEST_F(TriggerObjects, TableAndDatabaseTriggersRoundTrip)
{
    for (const char* sql : TableTriggers)
        Exec(sql);
    for (const char* sql : DatabaseTriggers)
        Exec(sql);
    // The doubled quotes are SQL escapes: the server stores sets 'id', and that is the text the
    // model has to give back further down.
    Exec("COMMENT ON TRIGGER T_BI IS 'sets ''id'''");
    ASSERT_TRUE(db.Connect());
    std::unique_ptr<TIFTable> table(CreateMetaObject<TIFTable>(nullptr));
    // The table is not loaded; its name is enough for the trigger collection to find its rows.
    // Setting the name counts as an edit, so the modifications are cleared to leave the owner in
    // the state of an unchanged object.
    table->SetName("T");
    table->ClearModifications(false);
    TIFTriggers triggers(table.get(), &db);
    triggers.Refresh();
    TIFDBTriggers dbTriggers(&db);
    dbTriggers.Refresh();
    // Table triggers and database triggers are read by two separate collections. Exact counts,
    // seven and eight, show that neither picks up the other's rows.
    ASSERT_EQ(triggers.Count(), int(std::size(TableTriggers)));
    ASSERT_EQ(dbTriggers.Count(), int(std::size(DatabaseTriggers)));

    TIFTrigger* bi = triggers.FindByName("T_BI");
    ASSERT_TRUE(bi);
    EXPECT_TRUE(bi->GetBefore());
    EXPECT_EQ(bi->GetEvents(), TriggerEventBit(teInsert));
    EXPECT_EQ(bi->RelationName(), "T");
    EXPECT_EQ(bi->GetCommentText(), "sets 'id'");
    // Filling an object from the server must not mark it as edited, otherwise a freshly read
    // trigger would produce an alteration text.
    EXPECT_FALSE(bi->IsModified());
    TIFTrigger* au = triggers.FindByName("T_AU");
    ASSERT_TRUE(au);
    EXPECT_TRUE(au->GetInactive());
    EXPECT_EQ(au->GetPosition(), 5);
    // The declaration part begins with AS and ends behind the last declaration's semicolon. The
    // source is split there, so BEGIN and what follows belong to the body.
    EXPECT_EQ(au->GetDeclare(), QStringList({"AS DECLARE VARIABLE X INTEGER;"}));
    TIFDBTrigger* connect = dbTriggers.FindByName("DB_C");
    ASSERT_TRUE(connect);
    EXPECT_EQ(connect->GetEvents(), TriggerEventBit(teConnect));
    // The header is rebuilt in the model's own layout, not copied from the statement: the event
    // goes on an indented line and the position on the next. LinesText ends each line with CR LF,
    // the last one too.
    EXPECT_EQ(LinesText(connect->GetHeader()), "ACTIVE ON \r\n  CONNECT\r\nPOSITION 1\r\n");

    QString text;
    bi->GetCreateSQL(text);
    // The body contains semicolons, so the script switches the terminator to ^ around the
    // statement and back afterwards. With the default terminator a script would be cut after
    // NEW.ID = 1.
    EXPECT_EQ(text.toStdString(),
              "SET TERM ^ ;\r\n\r\nCREATE TRIGGER T_BI FOR T\r\nACTIVE BEFORE \r\n  "
              "INSERT\r\nPOSITION 0\r\nAS\r\nBEGIN NEW.ID = 1; END^\r\n\r\nSET TERM ; ^");
    // The text has three script commands but the sequence has one statement. SET TERM is addressed
    // to the script tool and means nothing to the server, so it must not get into the sequence
    // that is run.
    ASSERT_EQ(bi->GetCompileSequence()->Count(), 1);
    EXPECT_EQ(bi->GetCompileSequence()->GetItem(0)->GetKind(), sCreatingTrigger);

    // The texts are taken before the creations run, so the comparison at the end uses what was
    // read from the first database.
    const QStringList tableTexts = CreateTexts(triggers);
    const QStringList dbTexts = CreateTexts(dbTriggers);

    IscTestDb second;
    std::unique_ptr<TIFDatabase> copyPtr(CreateMetaObject<TIFDatabase>(nullptr));
    // The second database needs T and E_NO before the triggers can be created there. The model
    // connects to it only after both RunCreates calls, so that it reads the finished set.
    ASSERT_TRUE(Open(second, *copyPtr, "trgobj2"));
    RunCreates(second, triggers);
    RunCreates(second, dbTriggers);
    ASSERT_TRUE(copyPtr->Connect());
    std::unique_ptr<TIFTable> table2(CreateMetaObject<TIFTable>(nullptr));
    table2->SetName("T");
    table2->ClearModifications(false);
    TIFTriggers triggers2(table2.get(), copyPtr.get());
    triggers2.Refresh();
    TIFDBTriggers dbTriggers2(copyPtr.get());
    dbTriggers2.Refresh();
    // Reading the copies and writing them again has to give the same texts, in the same name
    // order, as the originals gave.
    EXPECT_EQ(CreateTexts(triggers2), tableTexts);
    EXPECT_EQ(CreateTexts(dbTriggers2), dbTexts);
    QList<QStringList> a, b;
    // Equal texts alone could hide a mistake that reading and writing share, for instance an event
    // lost on the way. Comparing type, activity and position in the two catalogues catches that
    // case.
    ASSERT_TRUE(admin.query(Codes, &a));
    ASSERT_TRUE(second.query(Codes, &b));
    EXPECT_EQ(a, b);
    Close(second, *copyPtr);
}

TEST_F(TriggerObjects, AlterationsRunAndReadBack)
{
    Exec(TableTriggers[0]);
    // Index 5 is DDL_B, declared ACTIVE BEFORE with three DDL events. It is changed at the end of
    // this test.
    Exec(DatabaseTriggers[5]);
    ASSERT_TRUE(db.Connect());
    std::unique_ptr<TIFTable> table(CreateMetaObject<TIFTable>(nullptr));
    table->SetName("T");
    table->ClearModifications(false);
    TIFTriggers triggers(table.get(), &db);
    triggers.Refresh();
    TIFTrigger* bi = triggers.FindByName("T_BI");
    ASSERT_TRUE(bi);

    // What the owning table asks of its triggers.
    EXPECT_EQ(triggers.ActiveUserTriggers(), QStringList({"T_BI"}));
    // The caller's own sequence receives the statements of the table's triggers, so a table can
    // collect them behind its own. The definition of the single trigger adds one entry; asking for
    // changes yields an empty text because nothing has been edited yet.
    TIFCompileSequence tableSequence(nullptr);
    EXPECT_TRUE(triggers.GetDefinitionSQL(&tableSequence).contains("CREATE TRIGGER T_BI FOR T"));
    EXPECT_EQ(tableSequence.Count(), 1);
    EXPECT_TRUE(triggers.GetChangesSQL(&tableSequence).isEmpty());

    // The activity alone: the short statement.
    bi->SetInactive(true);
    QString text;
    bi->GetChangesText(text);
    EXPECT_EQ(text.toStdString(), "ALTER TRIGGER T_BI INACTIVE;");
    ASSERT_EQ(bi->GetCompileSequence()->Count(), 1);
    EXPECT_EQ(bi->GetCompileSequence()->GetItem(0)->GetKind(), sAlteringTrigger);
    RunSequence(admin, bi);
    // Refresh reads the trigger back from the server. It shows that the statement took effect, and
    // it also ends the edited state, so the next changes text starts from the new values.
    bi->Refresh();
    EXPECT_TRUE(bi->GetInactive());
    EXPECT_FALSE(bi->IsModified());
    EXPECT_TRUE(triggers.ActiveUserTriggers().isEmpty());

    // Firing and body: the whole ALTER TRIGGER.
    bi->SetInactive(false);
    bi->SetPosition(7);
    bi->SetEvents(TriggerEventBit(teInsert) | TriggerEventBit(teUpdate));
    bi->SetBody({"BEGIN", "  NEW.ID = 2;", "END"});
    bi->GetChangesText(text);
    EXPECT_EQ(text.toStdString(),
              "SET TERM ^ ;\r\n\r\nALTER TRIGGER T_BI\r\nACTIVE BEFORE \r\n  INSERT OR "
              "\r\n  UPDATE\r\nPOSITION 7\r\nAS\r\nBEGIN\r\n  NEW.ID = 2;\r\nEND^\r\n\r\n"
              "SET TERM ; ^");
    RunSequence(admin, bi);
    bi->Refresh();
    EXPECT_FALSE(bi->GetInactive());
    EXPECT_EQ(bi->GetPosition(), 7);
    EXPECT_EQ(bi->GetEvents(), TriggerEventBit(teInsert) | TriggerEventBit(teUpdate));
    QList<QStringList> rows;
    ASSERT_TRUE(admin.query("select rdb$trigger_type from rdb$triggers where rdb$trigger_name = "
                            "'T_BI'",
                            &rows));
    // The server packs the firing into one number. 17 + 1 is 18, binary 10010: the lowest bit 0
    // means BEFORE, the next two bits 01 mean INSERT, and the two above them 10 mean UPDATE.
    EXPECT_EQ(rows, QList<QStringList>({{"17"}}));

    // A DDL trigger is recreated whole.
    TIFDBTriggers dbTriggers(&db);
    dbTriggers.Refresh();
    TIFDBTrigger* ddl = dbTriggers.FindByName("DDL_B");
    ASSERT_TRUE(ddl);
    EXPECT_TRUE(ddl->GetBefore());
    ddl->SetBefore(false);
    ddl->GetChangesText(text);
    // The text begins with RECREATE, not ALTER, and the activity is carried over from the old
    // definition. Because the trigger is replaced as a whole, each part that is missing here would
    // be lost on the server.
    EXPECT_TRUE(text.contains("RECREATE TRIGGER DDL_B\r\nACTIVE AFTER ")) << text.toStdString();
    RunSequence(admin, ddl);
    ddl->Refresh();
    EXPECT_FALSE(ddl->GetBefore());

    bi->GetDropSQLFor({}, text);
    EXPECT_EQ(text.toStdString(), "DROP TRIGGER T_BI;");
    // The drop text ends with the script terminator; chopped(1) takes off that one character and
    // passes the bare statement on.
    Exec(text.chopped(1));
    triggers.Refresh();
    // Refresh also has to remove items whose trigger is gone from the server. The collection is
    // empty after it, so bi must not be used from here on.
    EXPECT_EQ(triggers.Count(), 0);
}

TEST_F(TriggerObjects, MessagesOfSystemTriggersAndNamesRefresh)
{
    ASSERT_TRUE(db.Connect());
    QList<QStringList> rows;
    // The relation that owns this system trigger is asked from the server, not written into the
    // test. Catalogue names come back padded with blanks, hence the trimming before the name is
    // given to the table.
    ASSERT_TRUE(admin.query("select rdb$relation_name from rdb$triggers where rdb$trigger_name "
                            "= 'RDB$TRIGGER_9'",
                            &rows));
    ASSERT_EQ(rows.size(), 1);
    std::unique_ptr<TIFTable> table(CreateMetaObject<TIFTable>(nullptr));
    table->SetName(rows[0][0].trimmed().toUtf8());
    table->ClearModifications(false);
    TIFTriggers triggers(table.get(), &db);
    triggers.Refresh();
    TIFTrigger* system = triggers.FindByName("RDB$TRIGGER_9");
    ASSERT_TRUE(system);
    EXPECT_TRUE(system->GetSystem());
    // Six messages belong to this one trigger, numbered from 0, so index 5 is the last of them and
    // also carries number 5. The trigger still appears as a single item.
    ASSERT_EQ(system->Messages().Count(), 6);
    EXPECT_EQ(system->Messages().Get(0), "grant_obj_notfound");
    EXPECT_EQ(system->Messages().Get(5), "grant_nopriv_on_base");
    EXPECT_EQ(system->Messages().Number(5), 5);
    EXPECT_FALSE(system->IsModified());
    // Kept to compare with the names refresh below. If that made an item for each message row, six
    // messages would turn one trigger into six items.
    const int32_t count = triggers.Count();

    // The one-object reload reads every message row again.
    system->Refresh();
    EXPECT_EQ(system->Messages().Count(), 6);

    // A names refresh keeps one item per trigger and ignores the message rows.
    triggers.RefreshNames();
    EXPECT_EQ(triggers.Count(), count);
}

TEST(TriggerObjectTexts, MessagesAndCommentsInScripts)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    // No server is involved in this test: the dialect and the version that the text builders
    // consult are set by hand.
    db->SetOffline(true);
    db->SetOfflineSQLDialect(3);
    db->SetServerIdentity(2, 2.5);
    std::unique_ptr<TIFTable> table(CreateMetaObject<TIFTable>(nullptr));
    table->SetName("TAB");
    TIFTriggers triggers(table.get(), db.get());
    TIFTrigger* t = triggers.Add();
    t->SetName("TAB_BI");
    t->SetEvents(TriggerEventBit(teInsert));
    t->SetBefore(true);
    t->SetBody({"BEGIN", "END"});
    t->Messages().Add("it's");
    t->Messages().Add("second");
    // The trigger now counts as unedited, so a later IsModified can only come from the edits made
    // after this point.
    t->ClearModifications(false);
    // The two options are added to those already set. One makes the messages part of the script;
    // the other drops the SET TERM lines, which is why the expected text ends the trigger with
    // END; and goes straight on to the inserts.
    db->SetDefinitionOptions(db->DefinitionOptions() | odoShowTriggerMessages | odoDisableSetTerm);
    QString text;
    t->GetCreateSQL(text);
    // Message numbers follow the order of the Add calls, starting from 0. The apostrophe in it's
    // is doubled when written as a literal.
    EXPECT_EQ(text.toStdString(),
              "CREATE TRIGGER TAB_BI FOR TAB\r\nACTIVE BEFORE \r\n  INSERT\r\nPOSITION "
              "0\r\nAS\r\nBEGIN\r\nEND;\r\n\r\nINSERT INTO RDB$TRIGGER_MESSAGES (\r\nRDB$MESSAGE,"
              "\r\nRDB$TRIGGER_NAME,\r\nRDB$MESSAGE_NUMBER\r\n)\r\nVALUES(\r\n'it''s',\r\n"
              "'TAB_BI',\r\n0\r\n);\r\nINSERT INTO RDB$TRIGGER_MESSAGES (\r\nRDB$MESSAGE,"
              "\r\nRDB$TRIGGER_NAME,\r\nRDB$MESSAGE_NUMBER\r\n)\r\nVALUES(\r\n'second',\r\n"
              "'TAB_BI',\r\n1\r\n);");
    // One CREATE TRIGGER and two inserts. Each message is a statement of its own, with its own
    // kind, so it can be run and reported separately.
    ASSERT_EQ(t->GetCompileSequence()->Count(), 3);
    EXPECT_EQ(t->GetCompileSequence()->GetItem(1)->GetKind(), sSettingTriggerMsg);

    // One edited message rewrites them all under the numbers they had.
    t->SetMessageTexts({"it's", "2nd"});
    EXPECT_TRUE(t->IsModified());
    t->GetAlterSQL(text);
    EXPECT_EQ(text.count("DELETE FROM RDB$TRIGGER_MESSAGES\r\nWHERE RDB$TRIGGER_NAME = 'TAB_BI';"),
              1);
    // The delete has to come before the inserts. Run behind them it would remove the new rows as
    // well, and without it the old texts would stay beside the new ones.
    EXPECT_TRUE(text.startsWith("DELETE FROM")) << text.toStdString();
    EXPECT_TRUE(text.contains("'2nd',\r\n'TAB_BI',\r\n1\r\n);")) << text.toStdString();
    // Neither firing nor body was edited, so the trigger itself is left alone and only its message
    // rows are replaced.
    EXPECT_FALSE(text.contains("ALTER TRIGGER"));

    // Before Firebird 2.1 the comment is an UPDATE naming the relation.
    t->SetComment("c");
    EXPECT_EQ(t->GetDescriptionSQL(false).toStdString(),
              "UPDATE RDB$TRIGGERS SET\r\nRDB$DESCRIPTION = 'c'\r\nWHERE (RDB$RELATION_NAME = "
              "'TAB') AND (RDB$TRIGGER_NAME = 'TAB_BI');");

    // A body starting with CHECK marks a constraint's trigger.
    TIFTrigger* check = triggers.Add();
    check->SetName("CHECK_1");
    // The word is in lower case here, so the test for CHECK must not depend on case. The trigger
    // t, whose body starts with BEGIN, stays a user trigger.
    check->SetBody({"check (id > 0)"});
    EXPECT_TRUE(check->GetSystem());
    EXPECT_FALSE(t->GetSystem());
}

TEST(TriggerSourceParsing, EditedTextsRebuildTheParts)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetOffline(true);
    db->SetOfflineSQLDialect(3);
    db->SetServerIdentity(2, 3.0);
    std::unique_ptr<TIFTable> table(CreateMetaObject<TIFTable>(nullptr));
    table->SetName("TAB");
    TIFTriggers triggers(table.get(), db.get());
    TIFTrigger* t = triggers.Add();

    QStringList header = {"ACTIVE AFTER INSERT OR DELETE POSITION 3"};
    // The second declaration leaves out the word VARIABLE, which is optional in the language. The
    // parser accepts both forms and writes the long one back.
    QStringList declarations = {"AS", "DECLARE VARIABLE N INTEGER;", "DECLARE S VARCHAR(5);"};
    QStringList body = {"BEGIN", "  N = 1;", "END"};
    TPrecompilerError error;
    TParsedTrigger parsed;
    // Header, declarations and body are both input and output: on success they are replaced by the
    // normalised text. The firing goes into parsed, and the declared variables go into the
    // collection of t.
    ASSERT_TRUE(ParseTriggerSource(db.get(), header, declarations, error, parsed, "TAB_AID", "TAB",
                                   t->GetVariables(), body))
        << error.ErrorText.toStdString();
    EXPECT_EQ(parsed.TriggerName.toStdString(), "TAB_AID");
    EXPECT_EQ(parsed.TableName.toStdString(), "TAB");
    EXPECT_FALSE(parsed.Before);
    EXPECT_TRUE(parsed.Active);
    EXPECT_EQ(parsed.Position, 3);
    EXPECT_EQ(parsed.Events, TriggerEventBit(teInsert) | TriggerEventBit(teDelete));
    // The single input line becomes four lines, one for each event and one for the position. This
    // matters for the error line checked below, which is counted on the rewritten header.
    EXPECT_EQ(LinesText(header).toStdString(), "ACTIVE AFTER \r\n  INSERT OR \r\n  DELETE\r\n"
                                               "POSITION 3\r\n");
    ASSERT_EQ(t->GetVariables()->Count(), 2);
    EXPECT_EQ(t->GetVariables()->GetItem(1)->GetName(), "S");
    EXPECT_EQ(LinesText(declarations).toStdString(),
              "AS\r\nDECLARE VARIABLE N INTEGER;\r\nDECLARE VARIABLE S VARCHAR(5);\r\n");
    EXPECT_EQ(LinesText(body).toStdString(), "BEGIN\r\n  N = 1;\r\nEND\r\n");

    // A mistake keeps the parts and reports where it is.
    QStringList bad = {"BEGIN", "  X = 1;", "END"};
    EXPECT_FALSE(ParseTriggerSource(db.get(), header, declarations, error, parsed, "TAB_AID", "TAB",
                                    t->GetVariables(), bad));
    EXPECT_EQ(error.ErrorText.toStdString(), "Precompiler Error: Unknown variable - X.");
    // One CREATE line, four header lines and three declaration lines make 8, and the faulty
    // assignment is the second line of the body: 8 + 2 = 10.
    EXPECT_EQ(error.Line, 10); // behind the CREATE line, the header and the declarations
    EXPECT_EQ(LinesText(bad).toStdString(), "BEGIN\r\n  X = 1;\r\nEND\r\n");

    // Database and DDL triggers: the event and a declared BEFORE survive.
    TIFDBTriggers dbTriggers(db.get());
    TIFDBTrigger* d = dbTriggers.Add();
    // Each case pairs a header with the flags it must give. The sum teCreateTable + 17 is the code
    // for DROP VIEW, counted from the first DDL event, so a new event inserted between the two
    // would shift it.
    struct Case {
        const char* header;
        bool before;
        TTriggerEvents events;
    } cases[] = {
        {"ACTIVE ON CONNECT POSITION 2", false, TriggerEventBit(teConnect)},
        {"ACTIVE ON TRANSACTION ROLLBACK", false, TriggerEventBit(teTransactionRollback)},
        {"ACTIVE BEFORE CREATE TABLE OR DROP VIEW", true,
         TriggerEventBit(teCreateTable) | TriggerEventBit(teCreateTable + 17)},
        {"INACTIVE AFTER ANY DDL STATEMENT", false, TriggerEventBit(teAnyDDLStatement)},
    };
    for (const Case& c : cases) {
        // The lists are built anew in each round because the parser rewrites them. With no
        // declarations, AS stands at the head of the body, which the parser accepts.
        QStringList h = {c.header}, decl, b = {"AS BEGIN END"};
        ASSERT_TRUE(
            ParseDBTriggerSource(db.get(), h, decl, error, parsed, "DB_T", d->GetVariables(), b))
            << c.header << error.ErrorText.toStdString();
        EXPECT_EQ(parsed.Before, c.before) << c.header;
        EXPECT_EQ(parsed.Events, c.events) << c.header;
    }
    // parsed still holds the result of the last round. The check therefore needs the INACTIVE
    // header to stay at the end of the list.
    EXPECT_FALSE(parsed.Active);
}

TEST(TriggerObjectTexts, CopiesCarryFiringMessagesAndTexts)
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetOffline(true);
    db->SetServerIdentity(2, 3.0);
    std::unique_ptr<TIFTable> table(CreateMetaObject<TIFTable>(nullptr));
    table->SetName("TAB");
    TIFTriggers triggers(table.get(), db.get());
    TIFTrigger* t = triggers.Add();
    t->SetName("TAB_AU");
    t->SetEvents(TriggerEventBit(teUpdate));
    t->SetPosition(4);
    t->SetInactive(true);
    t->SetBody({"BEGIN", "END"});
    t->Messages().Add("m");
    t->ClearModifications(false);

    // The copy goes into a second collection over the same table, as the source keeps its name in
    // the first one.
    TIFTriggers copies(table.get(), db.get());
    TIFTrigger* c = copies.Add();
    // Assign has to carry firing, position, activity, messages and source lines. Position 4 and
    // the inactive state differ from what a new trigger would show, so a forgotten field is
    // noticed.
    c->Assign(t);
    EXPECT_EQ(c->GetName(), "TAB_AU");
    EXPECT_EQ(c->GetEvents(), TriggerEventBit(teUpdate));
    EXPECT_EQ(c->GetPosition(), 4);
    EXPECT_FALSE(c->GetBefore());
    EXPECT_TRUE(c->GetInactive());
    EXPECT_EQ(c->Messages().Texts(), QStringList({"m"}));
    EXPECT_EQ(LinesText(c->GetHeader()), LinesText(t->GetHeader()));
    EXPECT_EQ(LinesText(c->GetBody()), "BEGIN\r\nEND\r\n");

    // Invalidating empties the firing and the messages.
    c->Invalidate();
    // Events are a bit set, so 0 means that no event is left, and the trigger counts as active
    // again.
    EXPECT_EQ(c->GetEvents(), 0u);
    EXPECT_EQ(c->Messages().Count(), 0);
    EXPECT_FALSE(c->GetInactive());
}

TEST_F(TriggerObjects, AVariableOfAQuotedDomainIsWrittenQuoted)
{
    // The quotes keep the mixed case. Written without them the name would be folded to
    // MIXEDDOMAIN, and the server would not find the domain.
    Exec("CREATE DOMAIN \"MixedDomain\" AS VARCHAR(8)");
    ASSERT_TRUE(db.Connect());
    std::unique_ptr<TIFTable> table(CreateMetaObject<TIFTable>(nullptr));
    table->SetName("T");
    table->ClearModifications(false);
    TIFTriggers triggers(table.get(), &db);
    TIFTrigger* t = triggers.Add();
    QStringList header = {"ACTIVE BEFORE INSERT POSITION 0"};
    QStringList declarations = {"AS", "DECLARE VARIABLE S TYPE OF \"MixedDomain\";"};
    QStringList body = {"BEGIN", "  S = NEW.N;", "  NEW.N = S;", "END"};
    TPrecompilerError error;
    TParsedTrigger parsed;
    ASSERT_TRUE(ParseTriggerSource(&db, header, declarations, error, parsed, "T_MIXED", "T",
                                   t->GetVariables(), body))
        << error.ErrorText.toStdString();
    // The declaration is rebuilt from the parsed variable, so the quotes are put back by the
    // writer and not merely copied from the input.
    EXPECT_EQ(LinesText(declarations).toStdString(),
              "AS\r\nDECLARE VARIABLE S TYPE OF \"MixedDomain\";\r\n");
    // The statement is put together from the rewritten parts, so the server gets the normalised
    // declaration and not the text typed above.
    const QString ddl = BuildTriggerDDL(&db, "T_MIXED", "T", &declarations, &header, false,
                                        t->GetVariables(), 0, true, true,
                                        TriggerEventBit(teInsert), nullptr, {}, LinesText(body));
    Exec(ddl);
    // The insert fires the new trigger. It copies 'abc' through the variable S and back, so the
    // domain type is also used at run time; three characters fit its length of 8.
    Exec("INSERT INTO T (ID, N) VALUES (1, 'abc')");
}
