// Triggers read from the server, written, run in a fresh database, read and written again
// give equal texts.
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "ibmodel/IBSourceUtils.h"
#include "ibmodel/IBTriggerTexts.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"

#include <gtest/gtest.h>

using namespace harlock;
using harlock::test::FbTestEnv;
using harlock::test::IscTestDb;

namespace {

// Objects the triggers depend on: T and V own triggers, and E_NO is raised by T_BD. Both databases
// need them before any trigger is created.
const char* const Schema[] = {
    "CREATE TABLE T (ID INTEGER, N VARCHAR(10))",
    "CREATE VIEW V (ID, N) AS SELECT ID, N FROM T",
    "CREATE EXCEPTION E_NO 'no'",
};

// Covers single and combined events, tables, a view, database events and DDL events, with and
// without an explicit state or position. The database and DDL triggers have empty bodies because
// active ones fire during the test's own work: DDL_A, for instance, fires when DDL_M is created
// after it.
const char* const Triggers[] = {
    "CREATE TRIGGER T_BI FOR T ACTIVE BEFORE INSERT POSITION 0 AS BEGIN NEW.ID = 1; END",
    "CREATE TRIGGER T_AU FOR T INACTIVE AFTER UPDATE POSITION 5 AS DECLARE VARIABLE X "
    "INTEGER; BEGIN X = OLD.ID; END",
    "CREATE TRIGGER T_BD FOR T BEFORE DELETE AS BEGIN EXCEPTION E_NO; END",
    "CREATE TRIGGER T_BIU FOR T BEFORE INSERT OR UPDATE AS BEGIN NEW.N = UPPER(NEW.N); END",
    "CREATE TRIGGER T_AID FOR T AFTER INSERT OR DELETE AS BEGIN END",
    "CREATE TRIGGER T_BUD FOR T BEFORE UPDATE OR DELETE POSITION 2 AS BEGIN END",
    "CREATE TRIGGER T_AIUD FOR T AFTER INSERT OR UPDATE OR DELETE AS DECLARE VARIABLE S "
    "VARCHAR(20) = 'x''y'; BEGIN S = 'a'; END",
    "CREATE TRIGGER V_BI FOR V BEFORE INSERT AS BEGIN INSERT INTO T VALUES (NEW.ID, NEW.N); END",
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

// The creation text of every user trigger, in name order.
QStringList WriteTriggers(IscTestDb& server, TIFDatabase* model)
{
    QStringList texts;
    // The three owner kinds are read one after another, so name order holds within a kind and not
    // across the whole list. DDL triggers arrive with tokDatabaseOwner, whose query takes types
    // from 8192 up.
    for (TTriggerOwnerKind kind : {tokTableOwner, tokViewOwner, tokDatabaseOwner}) {
        QList<QStringList> rows;
        // With these flags the query is run without binding a relation or trigger name, so it has
        // to cover all owners of the kind.
        EXPECT_TRUE(server.query(TriggerRefreshQuery(kind, true, false), &rows))
            << server.error().toStdString();
        for (const QStringList& row : rows) {
            // System triggers and those named CHECK_ or RDB$ are left out, because the result
            // should hold just what a CREATE TRIGGER statement made. The count check in the test
            // relies on this.
            if (row[6].toInt() > 0 || row[0].trimmed().startsWith("RDB$") ||
                row[0].trimmed().startsWith("CHECK_"))
                continue;
            const QString name = row[0].trimmed(), owner = row[1].trimmed();
            // The same column holds different encodings for table and database triggers, so the
            // owner kind has to go along with the number.
            const TTriggerFiring firing =
                TriggerFiringFromType(row[3].toLongLong(), kind == tokDatabaseOwner);
            // The split works on a local, non-const copy of the source. It must come before the
            // builders are called, since they take the declarations and the body as separate
            // arguments.
            QString body = row[4];
            QStringList declarations;
            SetLinesText(declarations, SplitSourceAtAs(body, model));
            // Anything but 1 counts as active, so an empty value, which converts to 0, gives an
            // active trigger.
            const bool active = row[2].toInt() != 1;
            const int position = row[5].toInt();
            // The two builders take their adjacent flags in opposite order: the database form
            // wants Before and then active, the table form active and then Before. Both are bool,
            // so a swap would compile and show up only in the text.
            texts.append(kind == tokDatabaseOwner
                             ? BuildDBTriggerDDL(model, name, body, &declarations, nullptr, false,
                                                 nullptr, position, firing.Before, active,
                                                 firing.Events, nullptr, {})
                             : BuildTriggerDDL(model, name, owner, &declarations, nullptr, false,
                                               nullptr, position, active, firing.Before,
                                               firing.Events, nullptr, {}, body));
        }
    }
    return texts;
}

} // namespace

TEST(TriggerRoundTrip, ReadWriteRunReadWriteGivesEqualTexts)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const FbTestEnv& env = FbTestEnv::get();
    std::unique_ptr<TIFDatabase> model(CreateMetaObject<TIFDatabase>(nullptr));
    model->SetServerIdentity(skFirebird, 3.0);
    // These capabilities are set by hand because the model never connects; it serves only as the
    // dialect description for the writer.
    model->SetIsArgOfColumnSupported(true);
    model->SetIsParamOfColumnSupported(true);

    IscTestDb first, second;
    ASSERT_TRUE(first.create(env.remote(env.newDatabasePath("trgrt1"))));
    ASSERT_TRUE(second.create(env.remote(env.newDatabasePath("trgrt2"))));
    for (const char* sql : Schema) {
        ASSERT_TRUE(first.exec(sql)) << first.error().toStdString();
        ASSERT_TRUE(second.exec(sql)) << second.error().toStdString();
    }
    // The handwritten statements run only in the first database. The second gets nothing but
    // generated text, so it proves that the text is complete and executable.
    for (const char* sql : Triggers)
        ASSERT_TRUE(first.exec(sql)) << sql << first.error().toStdString();

    const QStringList texts = WriteTriggers(first, model.get());
    // A trigger that was filtered out or returned twice would otherwise go unnoticed, since both
    // readings could lose or repeat it alike.
    ASSERT_EQ(texts.size(), int(std::size(Triggers)));
    for (const QString& text : texts)
        ASSERT_TRUE(second.exec(text)) << text.toStdString() << second.error().toStdString();
    // List equality compares order as well as content.
    EXPECT_EQ(WriteTriggers(second, model.get()), texts);

    // The stored codes agree as well.
    QList<QStringList> a, b;
    // Equal texts could still hide a misread code, because both sides pass through the same
    // reader. Comparing the raw type, state and position columns leaves the reader out.
    const QString codes = "select rdb$trigger_name, rdb$trigger_type, rdb$trigger_inactive, "
                          "rdb$trigger_sequence from rdb$triggers where rdb$system_flag = 0 "
                          "order by 1";
    ASSERT_TRUE(first.query(codes, &a));
    ASSERT_TRUE(second.query(codes, &b));
    EXPECT_EQ(a, b);
    first.drop();
    second.drop();
}

TEST(TriggerTexts, FiringStatementsAndQueries)
{
    // For table triggers, add 1 to the stored code: the lowest bit then tells after from before,
    // and each following pair of bits holds one event. So 17 becomes 18, which is before, insert,
    // update; 114 becomes 115, which is after, insert, update, delete. In the DDL rows the lowest
    // bit of the code itself means after.
    struct Case {
        int64_t stored;
        bool database, before;
        TTriggerEvents events;
    } cases[] = {
        {17, false, true, TriggerEventBit(teInsert) | TriggerEventBit(teUpdate)},
        {114, false, false,
         TriggerEventBit(teInsert) | TriggerEventBit(teUpdate) | TriggerEventBit(teDelete)},
        {8192, true, false, TriggerEventBit(teConnect)},
        {8193, true, true, TriggerEventBit(teDisconnect)}, // no before/after for these
        {16384 | 2, true, true, TriggerEventBit(teCreateTable)},
        {16385 | 2, true, false, TriggerEventBit(teCreateTable)},
    };
    for (const Case& c : cases) {
        const TTriggerFiring f = TriggerFiringFromType(c.stored, c.database);
        // Connect and disconnect have no phase in SQL, yet the value is pinned because
        // WriteTriggers hands it to the builder regardless.
        EXPECT_EQ(f.Before, c.before) << c.stored;
        EXPECT_EQ(f.Events, c.events) << c.stored;
    }
    std::unique_ptr<TIFDatabase> model(CreateMetaObject<TIFDatabase>(nullptr));
    model->SetServerIdentity(skFirebird, 3.0);
    // A true flag yields INACTIVE and a false one ACTIVE. The name is quoted only where it needs
    // to be, as with the lower case and the space here.
    EXPECT_EQ(TriggerActivityStatement(model.get(), "t bi", true),
              "ALTER TRIGGER \"t bi\" INACTIVE;");
    EXPECT_EQ(TriggerActivityStatement(model.get(), "T_BI", false), "ALTER TRIGGER T_BI ACTIVE;");
    EXPECT_EQ(TriggerDropStatement(model.get(), "T_BI"), "DROP TRIGGER T_BI;");
    // Before Firebird 2.1 the description is written into RDB$TRIGGERS.
    EXPECT_EQ(TriggerCommentStatement(model.get(), "T'1", "TAB", "it's", false),
              "UPDATE RDB$TRIGGERS SET\r\nRDB$DESCRIPTION = 'it''s'\r\nWHERE "
              "(RDB$RELATION_NAME = 'TAB') AND (RDB$TRIGGER_NAME = 'T''1');");
    // The last argument replaces the literal with the :VALUE parameter, and an empty relation name
    // drops the relation condition, as a database trigger has no relation.
    EXPECT_EQ(TriggerCommentStatement(model.get(), "DB_C", {}, "x", true),
              "UPDATE RDB$TRIGGERS SET\r\nRDB$DESCRIPTION = :VALUE\r\nWHERE "
              "(RDB$TRIGGER_NAME = 'DB_C');");
    // This flag, not the server identity set above, switches the comment to COMMENT ON; until here
    // the model was already 3.0 and still gave the UPDATE form.
    model->SetIsParamCollationSupported(true);
    EXPECT_EQ(TriggerCommentStatement(model.get(), "T_BI", "TAB", "it's", false),
              "COMMENT ON TRIGGER T_BI IS 'it''s';");
    // Parameters are numbered in the order they appear, so the trigger name is :P1 after a
    // relation but :P0 for a database trigger. For a single trigger, sorting by message number is
    // enough.
    EXPECT_TRUE(TriggerRefreshQuery(tokTableOwner, false, true)
                    .endsWith("(t.rdb$trigger_type < 8192) and (t.rdb$relation_name = :P0) and "
                              "(t.rdb$trigger_name = :P1) order by tm.rdb$message_number"));
    // Without a trigger name the rows of several triggers come back, so they are sorted by trigger
    // first and by message within it.
    EXPECT_TRUE(TriggerRefreshQuery(tokViewOwner, false, false)
                    .endsWith("(r.rdb$view_source is not null) and (t.rdb$trigger_type < 8192) "
                              "and (t.rdb$relation_name = :P0)  order by t.rdb$trigger_name, "
                              "tm.rdb$message_number"));
    EXPECT_TRUE(TriggerRefreshQuery(tokDatabaseOwner, false, true)
                    .endsWith("(t.rdb$trigger_type >= 8192) and (t.rdb$trigger_name = :P0) order "
                              "by tm.rdb$message_number"));
}
