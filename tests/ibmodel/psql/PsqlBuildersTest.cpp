/*
 * Compares the texts and codes made by the PSQL builders with literal expected values, without a
 * server. Most tests create a model with Firebird3, describe parameters or variables through
 * Params, and pass both with a body to a builder. Definition options set on the model choose the
 * form of the statement and stay in force until the next SetDefinitionOptions call, so the order
 * of steps inside a test matters. Line ends in the expected texts are CR LF, and blanks before
 * them count.
 */
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBPsqlBuilders.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// The model has no connection. Its server identity and the three capability switches are set by
// hand, and the caller owns the object.
std::unique_ptr<TIFDatabase> Firebird3()
{
    std::unique_ptr<TIFDatabase> db(CreateMetaObject<TIFDatabase>(nullptr));
    db->SetServerIdentity(skFirebird, 3.0);
    db->SetIsParamCollationSupported(true);
    db->SetIsParamOfColumnSupported(true);
    db->SetIsArgOfColumnSupported(true);
    return db;
}

// The braces of an item hold, in order, name, type text, complete declaration, description and
// ancestor. With an empty declaration the text is composed from name and type.
TPsqlParameterList Params(int direction, std::initializer_list<TPsqlParameterList::TItem> items)
{
    TPsqlParameterList list(direction);
    for (const auto& i : items)
        list.Add(i);
    return list;
}

// Each event has a bit of its own, so sets are joined with "|".
const TTriggerEvents I = TriggerEventBit(teInsert), U = TriggerEventBit(teUpdate),
                     D = TriggerEventBit(teDelete);

} // namespace

TEST(PsqlBuilders, ProcedureWithoutInputsAndFraming)
{
    auto db = Firebird3();
    TPsqlParameterList in(IPsqlParameterList::plInputs), vars(IPsqlParameterList::plVariables);
    // The input list is empty, so the expected header has no parentheses after the name. The
    // description of B stands on its own line before B, after the comma that closes A.
    TPsqlParameterList out = Params(IPsqlParameterList::plOutputs, {{"A", "INTEGER", {}, {}, {}}, {"B", "VARCHAR(10)", {}, "second", {}}});
    const QString body = "AS\r\nBEGIN\r\n  A = 1;\r\n  SUSPEND;\r\nEND";
    EXPECT_EQ(BuildProcedureDDL(db.get(), false, "P", nullptr, nullptr, false, {}, body, &vars,
                                &out, &in),
              "CREATE PROCEDURE P\r\nRETURNS(\r\n  A INTEGER,\r\n  /* second */\r\n"
              "  B VARCHAR(10))\r\nAS\r\nBEGIN\r\n  A = 1;\r\n  SUSPEND;\r\nEND");
    // Framed with the terminator; the comment in front.
    db->SetDefinitionOptions(db->DefinitionOptions() | odoShowComments);
    const QString framed = BuildProcedureDDL(db.get(), false, "P", nullptr, nullptr, true, "Note",
                                             body, &vars, &out, &in);
    // The note precedes SET TERM, so it lies outside the part that uses the changed terminator.
    EXPECT_TRUE(framed.startsWith("/* Note */\r\nSET TERM ^ ;\r\n\r\nCREATE PROCEDURE P\r\n"));
    EXPECT_TRUE(framed.endsWith("END^\r\n\r\nSET TERM ; ^"));
    db->SetTerminator("!!");
    // This replaces the whole option set, so odoShowComments is gone as well. With SET TERM
    // disabled the text ends in ";" although the terminator is now "!!".
    db->SetDefinitionOptions(odoDisableSetTerm);
    EXPECT_TRUE(
        BuildProcedureDDL(db.get(), false, "P", nullptr, nullptr, true, {}, body, &vars, &out, &in)
            .endsWith("END;"));
}

TEST(PsqlBuilders, ProcedureOptions)
{
    auto db = Firebird3();
    // X has a complete declaration, which is used in place of name and type. That is how the
    // default "= 5" gets into the header.
    TPsqlParameterList in = Params(IPsqlParameterList::plInputs, {{"X", "INTEGER", "X INTEGER = 5", {}, {}}});
    TPsqlParameterList out(IPsqlParameterList::plOutputs);
    TPsqlParameterList vars = Params(IPsqlParameterList::plVariables, {{"V", "BIGINT", {}, "counter", {}}});
    // The body declares OLD, yet no expected text contains it: where declarations are written,
    // they come from the variable list and replace those in the body.
    const QString body = "AS\r\nDECLARE VARIABLE OLD INTEGER;\r\nBEGIN\r\n  V = X;\r\nEND";
    // The same input is built under each option. The description of V is written even with no
    // option set. The empty-body form drops the declarations and puts a lone SUSPEND in place of
    // the statements, and the body-only form starts at BEGIN.
    struct Case {
        TObjectDefinitionOptions options;
        QString expected;
    } cases[] = {
        {{},
         "CREATE PROCEDURE P(\r\n  X INTEGER = 5)\r\nAS\r\n/* counter */\r\n"
         "DECLARE VARIABLE V BIGINT;\r\nBEGIN\r\n  V = X;\r\nEND"},
        {odoCreateOrAlter,
         "CREATE OR ALTER PROCEDURE P(\r\n  X INTEGER = 5)\r\nAS\r\n"
         "/* counter */\r\nDECLARE VARIABLE V BIGINT;\r\nBEGIN\r\n  V = X;\r\nEND"},
        {odoProcAlter, "ALTER PROCEDURE P(\r\n  X INTEGER = 5)\r\nAS\r\n/* counter */\r\n"
                       "DECLARE VARIABLE V BIGINT;\r\nBEGIN\r\n  V = X;\r\nEND"},
        {odoProcEmptyBody,
         "CREATE PROCEDURE P(\r\n  X INTEGER = 5)\r\nAS\r\n\r\nBEGIN\r\n  SUSPEND;\r\nEND"},
        {odoProcBodyOnly, "BEGIN\r\n  V = X;\r\nEND"},
    };
    for (const Case& c : cases) {
        db->SetDefinitionOptions(c.options);
        EXPECT_EQ(BuildProcedureDDL(db.get(), false, "P", nullptr, nullptr, false, {}, body, &vars,
                                    &out, &in),
                  c.expected)
            << uint(c.options);
    }
    // Body only framed ends with ";" and no SET TERM.
    db->SetDefinitionOptions(odoProcBodyOnly);
    // Framing is requested and a note is given, but a bare body has neither: only the closing ";"
    // is added.
    EXPECT_EQ(BuildProcedureDDL(db.get(), false, "P", nullptr, nullptr, true, "x", body, &vars,
                                &out, &in),
              "BEGIN\r\n  V = X;\r\nEND;");
    // An edited header and declarations stay as written while nothing is modified.
    db->SetDefinitionOptions({});
    // These texts differ from the lists on purpose, Y against X and W against V, so the result
    // shows which source was used.
    QStringList header{"(Y SMALLINT)"}, decl{"AS", "DECLARE VARIABLE W INTEGER;"};
    EXPECT_EQ(
        BuildProcedureDDL(db.get(), false, "P", &decl, &header, false, {}, body, &vars, &out, &in),
        "CREATE PROCEDURE P(Y SMALLINT)\r\nAS\r\nDECLARE VARIABLE W INTEGER;\r\n"
        "BEGIN\r\n  V = X;\r\nEND");
    // The flag on the input list makes the header come from the lists again. The variable list is
    // still unmodified, so the edited declaration of W survives. The flag is not reset, so the
    // check with the edited header has to run before this.
    in.Modified = true;
    EXPECT_TRUE(
        BuildProcedureDDL(db.get(), false, "P", &decl, &header, false, {}, body, &vars, &out, &in)
            .startsWith("CREATE PROCEDURE P(\r\n  X INTEGER = 5)\r\nAS\r\nDECLARE VARIABLE W"));
    // Without a model there is nothing to build for, and the result is an empty string.
    EXPECT_EQ(
        BuildProcedureDDL(nullptr, false, "P", nullptr, nullptr, false, {}, body, &vars, &out, &in),
        QString());
}

TEST(PsqlBuilders, FunctionResultClause)
{
    auto db = Firebird3();
    TPsqlParameterList in = Params(IPsqlParameterList::plInputs, {{"A", "INTEGER", {}, {}, {}}});
    TPsqlParameterList vars(0);
    const QString body = "AS\r\nBEGIN\r\n  RETURN A;\r\nEND";
    // The ancestor decides the RETURNS clause. A named domain replaces the type text, while an
    // empty ancestor or a generated RDB$ name falls back to it. The item name RESULT does not show
    // up in the statement.
    struct Case {
        QString ancestor, expectedType;
    } cases[] = {{"", "INTEGER"}, {"D_MONEY", "D_MONEY"}, {"RDB$32", "INTEGER"}};
    for (const Case& c : cases) {
        TPsqlParameterList out = Params(IPsqlParameterList::plOutputs, {{"RESULT", "INTEGER", {}, {}, c.ancestor}});
        EXPECT_EQ(BuildProcedureDDL(db.get(), true, "F", nullptr, nullptr, false, {}, body, &vars,
                                    &out, &in),
                  "CREATE FUNCTION F(\r\n  A INTEGER)\r\nRETURNS " + c.expectedType +
                      "\r\nAS\r\nBEGIN\r\n  RETURN A;\r\nEND");
    }
}

TEST(PsqlBuilders, TriggerTypeCodes)
{
    // An AFTER code packs the events into two-bit slots above bit 0, with insert 1, update 2 and
    // delete 3, and BEFORE is one less. Insert or update gives 1*2 + 2*8 = 18 after and 17 before.
    // All three give 2 + 16 + 3*32 = 114 after and 113 before.
    struct Case {
        bool before;
        TTriggerEvents events;
        int64_t code;
    } cases[] = {{true, I, 1},           {false, I, 2},     {true, U, 3},
                 {true, D, 5},           {false, D, 6},     {true, I | U, 17},
                 {true, I | D, 25},      {true, U | D, 27}, {true, I | U | D, 113},
                 {false, I | U | D, 114}};
    for (const Case& c : cases) {
        EXPECT_EQ(EncodeTriggerType(c.before, c.events), c.code);
        EXPECT_EQ(DecodeTriggerType(c.code), c.events) << c.code;
    }
    // Zero means that no code can be formed: either the set is empty, or it mixes a table event
    // with a database event.
    EXPECT_EQ(EncodeTriggerType(true, 0), 0);
    EXPECT_EQ(EncodeTriggerType(true, I | TriggerEventBit(teConnect)), 0);
    // The decoder expects database events one above the server's own numbering, which starts at
    // 8192 for CONNECT. So 8193 is CONNECT here, 8195 is TRANSACTION START and 8197 is TRANSACTION
    // ROLLBACK.
    EXPECT_EQ(DecodeTriggerType(8193), TriggerEventBit(teConnect));
    EXPECT_EQ(DecodeTriggerType(8195), TriggerEventBit(teTransactionStart));
    EXPECT_EQ(DecodeTriggerType(8197), TriggerEventBit(teTransactionRollback));
    // The code for any DDL statement has its bits set except 0, 13 and the sign bit. It decodes to
    // a single event of its own and not to a list of all statements.
    EXPECT_EQ(DecodeTriggerType(int64_t(0x7FFFFFFFFFFFDFFEll)), TriggerEventBit(teAnyDDLStatement));
    // DDL: bit 1 CREATE TABLE, bit 16 CREATE EXCEPTION, bit 47 DROP MAPPING.
    EXPECT_EQ(DecodeTriggerType(16384 | 2 | (int64_t(1) << 16) | (int64_t(1) << 47)),
              TriggerEventBit(teCreateTable) | TriggerEventBit(21) |
                  TriggerEventBit(teDropMapping));
}

TEST(PsqlBuilders, TriggerTypeClauses)
{
    QStringList lines;
    // The first argument means inactive: false gives ACTIVE. BuildTriggerDDL takes the opposite
    // sense, so the flag cannot be passed between them unchanged.
    FormatTriggerTypeClause(false, true, I | U, lines, 3);
    EXPECT_EQ(LinesText(lines), "ACTIVE BEFORE \r\n  INSERT OR \r\n  UPDATE\r\nPOSITION 3\r\n");
    // The list still holds the previous clause, but the expected text has just the new one, so the
    // call replaces the contents. CONNECT has no before or after and is written with ON.
    FormatTriggerTypeClauseEx(true, false, TriggerEventBit(teConnect), lines, 0);
    EXPECT_EQ(LinesText(lines), "INACTIVE ON \r\n  CONNECT\r\nPOSITION 0\r\n");
    FormatTriggerTypeClauseEx(false, true, TriggerEventBit(teCreateTable) | TriggerEventBit(51),
                              lines, 1);
    EXPECT_EQ(LinesText(lines),
              "ACTIVE BEFORE \r\n  CREATE TABLE OR \r\n  ALTER MAPPING\r\nPOSITION 1\r\n");
    EXPECT_EQ(TriggerEventsToText(0), QString());
    EXPECT_EQ(TriggerEventName(teTransactionCommit), "TRANSACTION COMMIT");
    EXPECT_EQ(TriggerEventName(44), "ALTER CHARACTER SET");
    // Connection and transaction events count as database events. Table events and DDL events do
    // not.
    EXPECT_TRUE(HasDatabaseEvents(TriggerEventBit(teTransactionRollback)));
    EXPECT_FALSE(HasDatabaseEvents(I | TriggerEventBit(teAnyDDLStatement)));
}

TEST(PsqlBuilders, TriggerDDLAndMessages)
{
    auto db = Firebird3();
    TPsqlParameterList vars = Params(IPsqlParameterList::plVariables, {{"N", "INTEGER", {}, {}, {}}});
    const QString body = "AS\r\nBEGIN\r\n  N = 1;\r\nEND";
    EXPECT_EQ(BuildTriggerDDL(db.get(), "T_BI", "ORDERS", nullptr, nullptr, false, &vars, 0, true,
                              true, I, nullptr, {}, body),
              "CREATE TRIGGER T_BI FOR ORDERS\r\nACTIVE BEFORE \r\n  INSERT\r\nPOSITION 0\r\n"
              "AS\r\nDECLARE VARIABLE N INTEGER;\r\nBEGIN\r\n  N = 1;\r\nEND");
    // CHECK triggers have no declarations.
    QStringList decl{"AS", "DECLARE VARIABLE N INTEGER;"};
    const QString check = BuildTriggerDDL(db.get(), "CHECK_1", "ORDERS", &decl, nullptr, false,
                                          &vars, 0, true, true, I, nullptr, {}, "check (x > 0)");
    // The declarations given in decl are left out of the text, and the caller's list itself is
    // emptied. Code that needs the lines afterwards has to keep a copy.
    EXPECT_FALSE(check.contains("DECLARE"));
    EXPECT_TRUE(decl.isEmpty());
    // Messages with quotes doubled, numbered from 0, after the framed text.
    db->SetDefinitionOptions(odoShowTriggerMessages);
    const QStringList messages{"it's", "two"};
    // The inserts follow the closing SET TERM, so they end in ";" and not in "^".
    const QString withMessages = BuildTriggerDDL(db.get(), "T_BI", "ORDERS", nullptr, nullptr, true,
                                                 &vars, 0, true, true, I, &messages, {}, body);
    EXPECT_TRUE(withMessages.contains("END^\r\n\r\nSET TERM ; ^\r\n\r\nINSERT INTO "
                                      "RDB$TRIGGER_MESSAGES (\r\nRDB$MESSAGE,\r\n"
                                      "RDB$TRIGGER_NAME,\r\nRDB$MESSAGE_NUMBER\r\n)\r\nVALUES(\r\n"
                                      "'it''s',\r\n'T_BI',\r\n0\r\n);"));
    EXPECT_TRUE(withMessages.endsWith("'two',\r\n'T_BI',\r\n1\r\n);"));
    db->SetDefinitionOptions(odoShowTriggerMessages | odoProcAlter);
    // ALTER leaves out the table name. It also leaves out the message inserts, even though their
    // option is still set.
    const QString altered = BuildTriggerDDL(db.get(), "T_BI", "ORDERS", nullptr, nullptr, false,
                                            &vars, 0, false, false, U, &messages, {}, body);
    EXPECT_TRUE(altered.startsWith("ALTER TRIGGER T_BI\r\nINACTIVE AFTER \r\n  UPDATE"));
    EXPECT_FALSE(altered.contains("RDB$TRIGGER_MESSAGES"));
}

TEST(PsqlBuilders, DatabaseTriggerDDL)
{
    auto db = Firebird3();
    const QString body = "AS\r\nBEGIN\r\nEND";
    EXPECT_EQ(BuildDBTriggerDDL(db.get(), "ON_C", body, nullptr, nullptr, false, nullptr, 0, false,
                                true, TriggerEventBit(teConnect), nullptr, {}),
              "CREATE TRIGGER ON_C\r\nACTIVE ON \r\n  CONNECT\r\nPOSITION 0\r\nAS\r\nBEGIN\r\nEND");
    // The verb for an existing trigger varies: the DDL trigger on the 3.0 model is written with
    // RECREATE, and the CONNECT trigger on the 2.5 model with ALTER. The option stays set across
    // both checks.
    db->SetDefinitionOptions(odoProcAlter);
    EXPECT_TRUE(BuildDBTriggerDDL(db.get(), "DDL_T", body, nullptr, nullptr, false, nullptr, 0,
                                  true, true, TriggerEventBit(teCreateTable), nullptr, {})
                    .startsWith("RECREATE TRIGGER DDL_T\r\nACTIVE BEFORE \r\n  CREATE TABLE"));
    db->SetServerIdentity(skFirebird, 2.5);
    EXPECT_TRUE(BuildDBTriggerDDL(db.get(), "ON_C", body, nullptr, nullptr, false, nullptr, 0,
                                  false, true, TriggerEventBit(teConnect), nullptr, {})
                    .startsWith("ALTER TRIGGER ON_C\r\n"));
}

TEST(PsqlBuilders, ViewsAndExecuteBlock)
{
    auto db = Firebird3();
    // A column name that is not a plain identifier is quoted, as with the blank in "b c".
    EXPECT_EQ(BuildViewDDL(db.get(), "V", "SELECT A, B FROM T", {"A", "b c"}, {}),
              "CREATE VIEW V(\r\n  A,\r\n  \"b c\")\r\nAS\r\nSELECT A, B FROM T;");
    // The query ends in a line comment, so the semicolon goes on a line of its own. On the same
    // line it would be part of the comment and the statement would have no end.
    EXPECT_EQ(BuildViewDDL(db.get(), "V", "SELECT A FROM T -- last", {"A"}, {}),
              "CREATE VIEW V(\r\n  A)\r\nAS\r\nSELECT A FROM T -- last\r\n;");
    db->SetDefinitionOptions(odoShowComments | odoProcAlter);
    EXPECT_EQ(BuildViewDDL(db.get(), "V", "SELECT A FROM T", {"A"}, "about"),
              "/* about */\r\nALTER VIEW V(\r\n  A)\r\nAS\r\nSELECT A FROM T;");
    // A source that is already a complete CREATE VIEW comes back unchanged, leading blanks
    // included. The column list, the description and the ALTER option have no effect on it.
    EXPECT_EQ(BuildViewDDL(db.get(), "V", "  create view V as select 1 from rdb$database", {"A"},
                           "about"),
              "  create view V as select 1 from rdb$database");

    TPsqlParameterList in = Params(IPsqlParameterList::plInputs, {{"X", "INTEGER", {}, {}, {}}});
    TPsqlParameterList out = Params(IPsqlParameterList::plOutputs, {{"Y", "INTEGER", {}, {}, {}}});
    const QString body = "AS\r\nBEGIN\r\n  Y = X;\r\n  SUSPEND;\r\nEND";
    // Each input of a block is bound to a statement parameter of the same name, so X becomes "X
    // INTEGER = :X".
    EXPECT_EQ(BuildExecuteBlockDDL(db.get(), &in, &out, false, body, nullptr),
              "EXECUTE BLOCK(\r\n  X INTEGER = :X)\r\nRETURNS(\r\n  Y INTEGER)\r\nAS\r\n"
              "BEGIN\r\n  Y = X;\r\n  SUSPEND;\r\nEND;");
    // A missing model and missing lists are accepted here, and the frame then uses "^" as
    // terminator.
    EXPECT_TRUE(BuildExecuteBlockDDL(nullptr, nullptr, nullptr, true, "BEGIN END", nullptr)
                    .startsWith("SET TERM ^ ;\r\n\r\nEXECUTE BLOCK"));
}
