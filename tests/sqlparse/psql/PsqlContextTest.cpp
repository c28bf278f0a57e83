/*
 * Runs short PSQL texts through the analyser and checks what the returned context holds: the fault
 * and its position, the variables and cursors, the statement tree and the trigger header. Faults
 * are recorded in the context instead of being thrown, and an empty ErrorText means success, so
 * tests look at it before they walk the tree. Statements are linked through Next, FirstChild and
 * SecondChild. Their InputVars and OutputVars point at the same objects that FindVariable returns,
 * so identity is compared by pointer. The statement observer outlives a single call and has to be
 * cleared by the test that sets it.
 */
#include "sqlparse/script/PsqlContext.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// The length -1 stands for the whole text. An empty text gives a null pointer, not a context with
// an error, so callers that build their text from a table assert the pointer first.
std::unique_ptr<TIbSqlParserCtx> analyze(const QString& text, TAnalyzeOptions options = {})
{
    return CreateAndAnalyze(text, -1, options);
}

QString proc(const QString& decls, const QString& body)
{
    return "CREATE PROCEDURE P (A1 INTEGER) RETURNS (R INTEGER)\nAS\n" + decls + "BEGIN\n" + body +
           "END";
}

} // namespace

// Covers faults in names, types and syntax together with the place reported for them, and near
// misses that must pass.
TEST(PsqlContext, PrecompilerErrorsWithPositions)
{
    struct Case {
        QString text;
        // Doubles as the switch for the position checks: with an empty string, line and column are
        // ignored, which is why those rows carry 0, 0.
        const char* error; // "" = correct
        // Both count from 1 and point at the start of the offending token. In "  R = :B;" the
        // colon is the seventh character, so the fault is at column 7, not at the name after it.
        // For a second "DECLARE VARIABLE A" the column is 18, the name itself.
        int line, column;
    };
    const QList<Case> cases = {
        {proc("DECLARE VARIABLE A INTEGER;\nDECLARE VARIABLE A INTEGER;\n", ""),
         "Duplicate variable", 4, 18},
        {proc("DECLARE VARIABLE a INTEGER;\nDECLARE VARIABLE A INTEGER;\n", ""),
         "Duplicate variable", 4, 18},
        {proc("DECLARE VARIABLE \"a\" INTEGER;\nDECLARE VARIABLE A INTEGER;\n", ""), "", 0, 0},
        {proc("DECLARE VARIABLE A1 INTEGER;\n", ""), "Duplicate variable", 3, 18},
        {"CREATE PROCEDURE P (X INTEGER) RETURNS (X INTEGER) AS BEGIN END", "Duplicate variable", 1,
         41},
        {proc("", "  R = :B;\n"), "Unknown variable", 4, 7},
        {proc("", "  R = B + 1;\n"), "Unknown variable", 4, 7},
        {proc("", "  Q = 1;\n"), "Unknown variable", 4, 3},
        {proc("", "  OPEN C;\n"), "Cursor not declared", 4, 8},
        {proc("DECLARE C CURSOR FOR (SELECT 1 X FROM RDB$DATABASE);\n"
              "DECLARE C CURSOR FOR (SELECT 2 X FROM RDB$DATABASE);\n",
              ""),
         "Duplicate cursor", 4, 9},
        // The server keeps cursors and variables apart: a variable may share a cursor's name.
        {proc("DECLARE C CURSOR FOR (SELECT 1 X FROM RDB$DATABASE);\n"
              "DECLARE VARIABLE C INTEGER;\n",
              ""),
         "", 0, 0},
        {proc("DECLARE VARIABLE N NUMERIC(19,2);\n", ""), "Precision must be between 1 and 18", 3,
         28},
        {proc("", "  R = 1\n"), "Syntax error", 5, 1},
        {proc("", "  SELECT 1 FROM RDB$DATABASE WHERE 1 = :ZZ INTO :R;\n"), "Unknown variable", 4,
         40},
        // Routines the server compiles, once refused here; package bodies checked routine by
        // routine; faults at the end of the text placed at the last token, as the server does.
        {"CREATE PROCEDURE P AS DECLARE C CURSOR FOR (SELECT 1 A FROM RDB$DATABASE);\n"
         "BEGIN OPEN C; FETCH C; CLOSE C; END",
         "", 0, 0},
        {"CREATE PROCEDURE P (B BLOB SUB_TYPE -1, D BLOB(80, -2)) AS BEGIN END", "", 0, 0},
        {"CREATE FUNCTION F RETURNS INTEGER AS DECLARE RESULT INTEGER;\n"
         "BEGIN RESULT = 1; RETURN RESULT; END",
         "", 0, 0},
        {"CREATE TRIGGER T FOR X BEFORE UPDATE AS DECLARE V INTEGER;\n"
         "BEGIN V = :OLD.A + :NEW.A; END",
         "", 0, 0},
        {"CREATE PACKAGE BODY PK AS\nBEGIN\n  PROCEDURE P AS BEGIN X = ; END\nEND",
         "Syntax error", 3, 28},
        {"CREATE PACKAGE BODY PK AS\nBEGIN\n  PROCEDURE P AS BEGIN X = 1; END\nEND",
         "Unknown variable", 3, 24},
        // Each routine of a package body has its own names.
        {"CREATE PACKAGE BODY PK AS BEGIN\n"
         "  PROCEDURE P (A INTEGER) AS DECLARE X INTEGER; BEGIN X = A; END\n"
         "  FUNCTION F (A INTEGER) RETURNS INTEGER AS DECLARE X INTEGER; BEGIN RETURN A; END\n"
         "  PROCEDURE Q; \nEND",
         "", 0, 0},
        {"CREATE PACKAGE BODY PK AS BEGIN\n"
         "  PROCEDURE P (A INTEGER) AS BEGIN END\n"
         "  PROCEDURE Q AS BEGIN A = 1; END\nEND",
         "Unknown variable", 3, 24},
        {"CREATE PROCEDURE P AS BEGIN\n  X = 1", "Syntax error", 2, 7},
        {"CREATE PROCEDURE P AS\nBEGIN", "Syntax error", 2, 1},
        // Syntax before names, as the server parses before it resolves.
        {"CREATE PROCEDURE P AS BEGIN\n  Q = 1 +;\nEND", "Syntax error", 2, 10},
    };
    for (const Case& c : cases) {
        auto ctx = analyze(c.text);
        ASSERT_TRUE(ctx);
        EXPECT_EQ(ctx->ErrorText, QString::fromUtf8(c.error)) << c.text.toStdString();
        // Tests the first character, so the block runs just for rows that expect a fault. It also
        // checks the two other ways to get at the fault: the TPrecompilerError taken from the
        // context, and PrecompileCheck, which throws for the same text.
        if (*c.error) {
            EXPECT_EQ(ctx->ErrorLine, c.line) << c.text.toStdString();
            EXPECT_EQ(ctx->ErrorColumn, c.column) << c.text.toStdString();
            TPrecompilerError e = ctx->GetPrecompilerError();
            EXPECT_EQ(e.Line, c.line);
            EXPECT_THROW(PrecompileCheck(c.text), EPrecompilerError);
        }
    }
}

// Turning the analysis off silences the unknown name in ":B" but not the missing operand, because
// the second is found by parsing alone.
TEST(PsqlContext, VariableAnalysisOffChecksOnlySyntax)
{
    TAnalyzeOptions off;
    off.VariableAnalysis = false;
    EXPECT_TRUE(analyze(proc("", "  R = :B;\n"), off)->ErrorText.isEmpty());
    // With nothing after the equals sign the next token is the END of the shell, which cannot
    // start an expression.
    EXPECT_EQ(analyze(proc("", "  R = \n"), off)->ErrorText, "Syntax error");
}

TEST(PsqlContext, PositionsBeyondSixteenBits)
{
    // A routine longer than 65,535 characters still reports the right place.
    QString filler;
    // One filler line is 13 characters, so 7000 of them make 91,000, well past what 16 bits can
    // hold.
    for (int i = 0; i < 7000; ++i)
        filler += "  R = R + 1;\n";
    QString text = proc("", filler + "  R = :UNKNOWN;\n");
    // Guards the test itself: if the filler were shortened, the checks below could pass without
    // reaching large offsets.
    ASSERT_GT(text.size(), 70000);
    auto ctx = analyze(text);
    EXPECT_EQ(ctx->ErrorText, "Unknown variable");
    EXPECT_EQ(ctx->ErrorLine, 4 + 7000);
    // ErrorPos counts from 1 while indexOf counts from 0, hence the added 1. Like the column, it
    // points at the colon.
    EXPECT_EQ(ctx->ErrorPos, text.indexOf(":UNKNOWN") + 1);
}

// The storage type follows from keyword, precision and dialect together, while SubType keeps the
// keyword: 1 for NUMERIC, 2 for DECIMAL.
TEST(PsqlContext, NumericTypesByDialect)
{
    struct Case {
        const char* type;
        int dialect;
        int16_t dataType, precision, scale, subType;
    };
    // NUMERIC(12,2) becomes 16, the code BIGINT gets below, in dialect 3, but 27, the code of
    // DOUBLE PRECISION, in dialect 1. At precision 4 the keyword matters: NUMERIC gives 7 and
    // DECIMAL gives 8. A bare NUMERIC gives type 8 and leaves precision and scale at 0, so a
    // reader of these fields must accept a precision of 0 as "not written".
    const Case cases[] = {
        {"NUMERIC(12,2)", 3, 16, 12, 2, 1}, {"NUMERIC(12,2)", 1, 27, 12, 2, 1},
        {"NUMERIC(4,1)", 3, 7, 4, 1, 1},    {"DECIMAL(4,1)", 3, 8, 4, 1, 2},
        {"DECIMAL(9)", 3, 8, 9, 0, 2},      {"NUMERIC", 3, 8, 0, 0, 1},
    };
    for (const Case& c : cases) {
        TAnalyzeOptions o;
        o.Dialect = c.dialect;
        auto ctx = analyze(proc(QString("DECLARE VARIABLE N %1;\n").arg(c.type), ""), o);
        ASSERT_TRUE(ctx->ErrorText.isEmpty()) << c.type;
        TCtxVariable* v = ctx->Variables.FindVariable("N");
        ASSERT_NE(v, nullptr);
        EXPECT_EQ(v->DataType, c.dataType) << c.type << " dialect " << c.dialect;
        EXPECT_EQ(v->Precision, c.precision) << c.type;
        EXPECT_EQ(v->Scale, c.scale) << c.type;
        EXPECT_EQ(v->SubType, c.subType) << c.type;
    }
}

// One header with many forms of declaration, to pin the type codes and the defaults used where the
// text leaves a detail out.
TEST(PsqlContext, DeclarationsAndTypes)
{
    auto ctx = analyze(
        "CREATE OR ALTER PROCEDURE SHOW_TYPES (A VARCHAR(20) CHARACTER SET UTF8 NOT NULL,\n"
        "  B TYPE OF COLUMN EMP.NAME, C TYPE OF D_NAME, D D_NAME)\n"
        "RETURNS (E BLOB SUB_TYPE TEXT, F CHAR, G NCHAR(3), H FLOAT(10), I DOUBLE PRECISION)\n"
        "AS\n"
        "/* the counter */\n"
        "DECLARE VARIABLE X BIGINT = 5;\n"
        "DECLARE VARIABLE Y TIMESTAMP;\n"
        "DECLARE C1 CURSOR FOR (SELECT NAME FROM EMP WHERE ID = :X);\n"
        "BEGIN\n"
        "  SUSPEND;\n"
        "END");
    ASSERT_TRUE(ctx->ErrorText.isEmpty()) << ctx->ErrorText.toStdString();
    EXPECT_EQ(ctx->ObjectName, "SHOW_TYPES");
    EXPECT_TRUE(ctx->HasSuspend);
    EXPECT_TRUE(ctx->HasParameters);
    // Looks names up afresh on each call and yields null for an unknown one, so the names must
    // match the stored upper-case spelling.
    auto var = [&](const char* n) { return ctx->Variables.FindVariable(n); };
    ASSERT_TRUE(var("A") && var("B") && var("C") && var("D") && var("E") && var("X"));
    EXPECT_EQ(var("A")->DataType, 37);
    EXPECT_EQ(var("A")->Length, 20);
    EXPECT_EQ(var("A")->CharSet, "UTF8");
    EXPECT_TRUE(var("A")->NotNull);
    // Direction tells where a variable was declared: 1 for an input parameter, 2 for a result, as
    // with E, and 0 for a local variable, as with X.
    EXPECT_EQ(var("A")->Direction, 1);
    // Types that need the database to resolve get negative codes: -3 for a column, whose table and
    // field go to Source, and -1 for a domain. TYPE OF D_NAME and plain D_NAME share the code -1
    // and differ in the TypeOf flag.
    EXPECT_EQ(var("B")->DataType, -3);
    EXPECT_EQ(var("B")->Source, "EMP.NAME");
    EXPECT_EQ(var("C")->DataType, -1);
    EXPECT_TRUE(var("C")->TypeOf);
    EXPECT_EQ(var("D")->DataType, -1);
    EXPECT_FALSE(var("D")->TypeOf);
    EXPECT_EQ(var("E")->DataType, 261);
    EXPECT_EQ(var("E")->SubType, 1);
    // No segment size was written for the blob, so 80 is the default. In the same way CHAR without
    // a length gets 1.
    EXPECT_EQ(var("E")->Length, 80);
    EXPECT_EQ(var("E")->Direction, 2);
    EXPECT_EQ(var("F")->DataType, 14);
    EXPECT_EQ(var("F")->Length, 1);
    // NCHAR names no character set in the text; the analyser fills one in.
    EXPECT_EQ(var("G")->CharSet, "UNICODE");
    EXPECT_EQ(var("H")->DataType, 27);
    EXPECT_EQ(var("I")->DataType, 27);
    EXPECT_EQ(var("X")->DataType, 16);
    EXPECT_EQ(var("X")->Direction, 0);
    // The comment just before a declaration is attached to that variable, without its markers and
    // outer blanks.
    EXPECT_EQ(var("X")->Comment, "the counter");
    EXPECT_EQ(var("Y")->DataType, 35);
    TCtxVariable* cursor = ctx->Variables.FindCursor("C1");
    ASSERT_NE(cursor, nullptr);
    // Cursors live in the same kind of record as variables, marked by type -2, but are found
    // through FindCursor.
    EXPECT_EQ(cursor->DataType, -2);
    ASSERT_NE(cursor->CursorStatement, nullptr);
    // CursorText keeps the query as written, without the outer parentheses, while the statement's
    // SqlText has the variable replaced by a parameter mark.
    EXPECT_EQ(cursor->CursorText, "SELECT NAME FROM EMP WHERE ID = :X");
    EXPECT_EQ(cursor->CursorStatement->SqlText, "SELECT NAME FROM EMP WHERE ID = ?");
    // The initial value is a statement that writes X, chained before the block.
    ASSERT_NE(ctx->Body, nullptr);
    EXPECT_EQ(ctx->Body->Kind, TStatement::skSql);
    ASSERT_EQ(ctx->Body->OutputVars.size(), 1);
    EXPECT_EQ(ctx->Body->OutputVars[0], var("X"));
    ASSERT_NE(ctx->Body->Next, nullptr);
    EXPECT_EQ(ctx->Body->Next->Kind, TStatement::skBlock);
}

// Builds nearly every kind of statement in one block and then follows the links by hand, so adding
// or moving a line in the text shifts the paths and the list of kinds below.
TEST(PsqlContext, StatementTree)
{
    auto ctx = analyze("CREATE PROCEDURE TREE (N INTEGER) RETURNS (R INTEGER)\n"
                       "AS\n"
                       "DECLARE VARIABLE I INTEGER = 0;\n"
                       "DECLARE C CURSOR FOR (SELECT ID FROM T);\n"
                       "BEGIN\n"
                       "  IF (N > 0) THEN R = N; ELSE R = -N;\n"
                       "  L1: WHILE (I < :N) DO BEGIN I = I + 1; IF (I = 5) THEN LEAVE L1; END\n"
                       "  FOR SELECT ID FROM T WHERE ID > :I INTO :R DO SUSPEND;\n"
                       "  SELECT MAX(ID) FROM T WHERE ID < (SELECT COUNT(*) FROM U) INTO R;\n"
                       "  OPEN C; FETCH C INTO R; CLOSE C;\n"
                       "  EXECUTE PROCEDURE OTHER (:N, 1) RETURNING_VALUES :R;\n"
                       "  EXECUTE STATEMENT 'SELECT 1 FROM RDB$DATABASE' INTO :R;\n"
                       "  EXCEPTION E_BAD 'message ' || N;\n"
                       "  EXIT;\n"
                       "  WHEN SQLCODE -803, GDSCODE LOCK_CONFLICT DO R = 0;\n"
                       "  WHEN ANY DO EXCEPTION;\n"
                       "END");
    ASSERT_TRUE(ctx->ErrorText.isEmpty())
        << ctx->ErrorText.toStdString() << " at " << ctx->ErrorLine << ":" << ctx->ErrorColumn;
    TStatement* block = ctx->Body->Next;
    ASSERT_EQ(block->Kind, TStatement::skBlock);
    QList<int> kinds;
    for (TStatement* s = block->FirstChild; s; s = s->Next)
        kinds.append(s->Kind);
    // Kinds in text order: IF 9, WHILE 14, FOR SELECT 7, SELECT INTO 11, OPEN 17, FETCH 19, CLOSE
    // 18, EXECUTE PROCEDURE 5, EXECUTE STATEMENT 15, EXCEPTION 4, EXIT 6. The WHEN clauses are
    // missing because they hang on the block's Handlers list.
    EXPECT_EQ(kinds, QList<int>({9, 14, 7, 11, 17, 19, 18, 5, 15, 4, 6}));
    TStatement* ifs = block->FirstChild;
    // SqlText of an IF is its condition. Variables become marks whether written with a colon or
    // without, and the values they stand for are in InputVars.
    EXPECT_EQ(ifs->SqlText, "? > 0");
    ASSERT_TRUE(ifs->FirstChild && ifs->SecondChild);
    // An assignment keeps just its right side as SqlText; the target goes to OutputVars.
    // FirstChild is the THEN branch and SecondChild the ELSE branch.
    EXPECT_EQ(ifs->FirstChild->SqlText, "?");
    EXPECT_EQ(ifs->FirstChild->OutputVars[0]->Name, "R");
    EXPECT_EQ(ifs->SecondChild->SqlText, "- ?");
    TStatement* loop = ifs->Next;
    EXPECT_EQ(loop->Label, "L1");
    EXPECT_EQ(loop->FirstChild->Kind, TStatement::skBlock);
    // Steps from the loop to its block, to I = I + 1, on to the IF, and into that IF's branch.
    TStatement* leave = loop->FirstChild->FirstChild->Next->FirstChild;
    EXPECT_EQ(leave->Kind, TStatement::skLeave);
    EXPECT_EQ(leave->Label, "L1");
    TStatement* forSel = loop->Next;
    EXPECT_EQ(forSel->SqlText, "SELECT ID FROM T WHERE ID > ?");
    EXPECT_EQ(forSel->OutputVars.size(), 1);
    EXPECT_EQ(forSel->InputVars.size(), 1);
    EXPECT_EQ(forSel->ObjectNames, QStringList({"T"}));
    EXPECT_EQ(forSel->FirstChild->Kind, TStatement::skSuspend);
    TStatement* selInto = forSel->Next;
    EXPECT_EQ(selInto->OutputVars[0]->Name, "R");
    // The subquery in the WHERE clause is recorded separately from the SELECT INTO around it. Its
    // length is that of the text between the parentheses, 22 characters here.
    ASSERT_EQ(ctx->SubStatements.size(), 1u);
    EXPECT_EQ(ctx->SubStatements[0].Kind, 11);
    EXPECT_EQ(ctx->SubStatements[0].Length, QString("SELECT COUNT(*) FROM U").size());
    TStatement* open = selInto->Next;
    EXPECT_EQ(open->Name, "C");
    // OPEN points at the cursor's own statement object instead of a copy, so that node is
    // reachable from two places.
    EXPECT_EQ(open->FirstChild, ctx->Variables.FindCursor("C")->CursorStatement);
    // Passes FETCH and CLOSE to reach EXECUTE PROCEDURE.
    TStatement* exec = open->Next->Next->Next;
    EXPECT_EQ(exec->ObjectNames, QStringList({"OTHER"}));
    // The literal 1 stays in the statement; just :N counts as an input.
    EXPECT_EQ(exec->InputVars.size(), 1);
    EXPECT_EQ(exec->OutputVars.size(), 1);
    TStatement* exc = exec->Next->Next;
    EXPECT_EQ(exc->Name, "E_BAD");
    ASSERT_NE(block->Handlers, nullptr);
    EXPECT_EQ(block->Handlers->SqlCode, -803);
    ASSERT_NE(block->Handlers->Next, nullptr);
    EXPECT_EQ(block->Handlers->Next->GdsCode, "LOCK_CONFLICT");
    // A WHEN clause with two conditions yields two handler entries that share one statement. Code
    // that walks or frees handlers must expect the same pointer twice.
    EXPECT_EQ(block->Handlers->Statement, block->Handlers->Next->Statement);
    ASSERT_NE(block->Handlers->Next->Next, nullptr);
    EXPECT_TRUE(block->Handlers->Next->Next->Any);
    EXPECT_EQ(block->Handlers->Next->Next->Statement->Kind, TStatement::skException);
}

// Header rows check the packed trigger type and the defaults: active and position 0 when neither
// is written. Relation is empty for database and DDL triggers.
TEST(PsqlContext, TriggerHeadersAndContextVariables)
{
    struct Case {
        const char* header;
        // Needs 64 bits, since DDL triggers use one bit per event and the ANY DDL row sets bits up
        // to 62.
        int64_t type;
        const char* relation;
        bool active;
        int position;
    };
    // For table triggers the value plus 1 holds the phase in bit 0, set for AFTER, then two bits
    // per event in written order: insert 1, update 2, delete 3. AFTER INSERT OR UPDATE is 1 + (1
    // << 1) + (2 << 3) - 1 = 18. The three-event row comes to 4 + 24 + 32 - 1 = 59. DDL triggers
    // add event bits to 16384, with 1 again for AFTER; the ANY row leaves out bit 13, the 8192
    // that database triggers start from.
    const Case cases[] = {
        {"CREATE TRIGGER T1 FOR EMP ACTIVE BEFORE INSERT POSITION 3", 1, "EMP", true, 3},
        {"CREATE TRIGGER T1 FOR EMP INACTIVE AFTER DELETE", 6, "EMP", false, 0},
        {"CREATE TRIGGER T1 FOR EMP AFTER INSERT OR UPDATE", 18, "EMP", true, 0},
        {"CREATE TRIGGER T1 BEFORE UPDATE OR DELETE OR INSERT ON \"Emp\"",
         1 + 4 + (3 << 3) + (1 << 5) - 1 - 1, "Emp", true, 0},
        {"CREATE TRIGGER T1 ON CONNECT", 8193, "", true, 0},
        {"CREATE TRIGGER T1 ON DISCONNECT", 8194, "", true, 0},
        {"CREATE TRIGGER T1 ON TRANSACTION START", 8195, "", true, 0},
        {"CREATE TRIGGER T1 ON TRANSACTION COMMIT", 8196, "", true, 0},
        {"CREATE TRIGGER T1 ON TRANSACTION ROLLBACK", 8197, "", true, 0},
        {"CREATE TRIGGER T1 BEFORE CREATE FUNCTION", 16384 + 128, "", true, 0},
        {"CREATE TRIGGER T1 AFTER ALTER FUNCTION", 16384 + 1 + 256, "", true, 0},
        {"CREATE TRIGGER T1 BEFORE CREATE TABLE OR DROP VIEW", 16384 + 2 + (int64_t(1) << 21), "",
         true, 0},
        {"CREATE TRIGGER T1 AFTER ANY DDL STATEMENT", int64_t(0x7FFFFFFFFFFFFFFEULL) - 8192 + 1, "",
         true, 0},
    };
    for (const Case& c : cases) {
        auto ctx = analyze(QString(c.header) + " AS BEGIN END");
        ASSERT_TRUE(ctx->ErrorText.isEmpty()) << c.header << ": " << ctx->ErrorText.toStdString();
        EXPECT_EQ(ctx->TriggerType, c.type) << c.header;
        EXPECT_EQ(ctx->TriggerRelation, c.relation) << c.header;
        EXPECT_EQ(ctx->TriggerActive, c.active) << c.header;
        EXPECT_EQ(ctx->TriggerPosition, c.position) << c.header;
        EXPECT_EQ(ctx->ObjectName, "T1");
    }

    auto ctx = analyze("CREATE TRIGGER BI FOR EMP BEFORE INSERT AS\n"
                       "BEGIN\n"
                       "  NEW.ID = GEN_ID(G_EMP, 1);\n"
                       "  new.id = new.id + 1;\n"
                       "  INSERT INTO LOG (ID, AT) VALUES (NEW.ID, CURRENT_TIMESTAMP);\n"
                       "  IF (INSERTING AND ROW_COUNT > 0) THEN EXIT;\n"
                       "END");
    ASSERT_TRUE(ctx->ErrorText.isEmpty()) << ctx->ErrorText.toStdString();
    TStatement* first = ctx->Body->FirstChild;
    ASSERT_EQ(first->OutputVars.size(), 1);
    // NEW fields need no declaration: the first use creates an implicit variable, named with a
    // lower-case prefix and the field's stored spelling.
    EXPECT_EQ(first->OutputVars[0]->Name, "new.ID");
    EXPECT_TRUE(first->OutputVars[0]->Implicit);
    // Text is rebuilt from tokens with a blank between them, so it differs from the source in
    // spacing.
    EXPECT_EQ(first->SqlText, "GEN_ID ( G_EMP , 1 )");
    EXPECT_EQ(first->Next->SqlText, "? + 1");
    // NEW.ID and new.id must meet in one variable, or a value written by the first statement would
    // be lost to the second.
    EXPECT_EQ(first->Next->InputVars[0], first->OutputVars[0]);
    TStatement* insert = first->Next->Next;
    EXPECT_EQ(insert->SqlText, "INSERT INTO LOG ( ID , AT ) VALUES ( ? , ? )");
    EXPECT_EQ(insert->ObjectNames, QStringList({"LOG"}));
    // Context variables enter the table like implicit ones, and in the INSERT above
    // CURRENT_TIMESTAMP has become the second parameter mark.
    TCtxVariable* ts = ctx->Variables.FindVariable("CURRENT_TIMESTAMP");
    ASSERT_NE(ts, nullptr);
    EXPECT_EQ(ts->DataType, 35);
    EXPECT_EQ(ctx->Variables.FindVariable("INSERTING")->DataType, 17);
}

TEST(PsqlContext, FunctionsBlocksCommentsAndPlainStatements)
{
    auto fn = analyze("-- leading words\n"
                      "CREATE FUNCTION TWICE (X INTEGER) RETURNS INTEGER AS\n"
                      "BEGIN RETURN X * 2; END");
    ASSERT_TRUE(fn->ErrorText.isEmpty()) << fn->ErrorText.toStdString();
    EXPECT_EQ(fn->LeadingComment, "leading words");
    // BodyOffset is where the statement proper begins, right after the leading comment and its
    // line break.
    EXPECT_EQ(fn->BodyOffset, QString("-- leading words\n").size());
    TStatement* ret = fn->Body->FirstChild;
    EXPECT_EQ(ret->Kind, TStatement::skReturn);
    // RETURN is modelled as a write to a variable named RESULT, so a function's value travels like
    // an assignment.
    EXPECT_EQ(ret->OutputVars[0]->Name, "RESULT");

    auto eb = analyze("EXECUTE BLOCK (A INTEGER = ?) RETURNS (B INTEGER) AS\n"
                      "BEGIN B = A; SUSPEND; END");
    ASSERT_TRUE(eb->ErrorText.isEmpty()) << eb->ErrorText.toStdString();
    EXPECT_EQ(eb->ObjectName, "EXECUTE BLOCK");

    TAnalyzeOptions caret;
    caret.Terminator = "^";
    // The terminator comes from the options. Here the closing caret must be taken as the end of
    // the statement and not as a stray token.
    EXPECT_TRUE(CreateAndAnalyze("EXECUTE BLOCK AS BEGIN END ^\n", -1, caret)->ErrorText.isEmpty());

    auto plain = analyze("SELECT A FROM T WHERE B = 1");
    EXPECT_TRUE(plain->ErrorText.isEmpty());
    EXPECT_EQ(plain->Body->Kind, TStatement::skSql);
    EXPECT_EQ(CreateAndAnalyze(""), nullptr);
    // Other statements are kept whole for the server to judge.
    EXPECT_TRUE(analyze("CREATE PACKAGE PK AS BEGIN PROCEDURE X; FUNCTION F RETURNS INT; END")
                    ->ErrorText.isEmpty());
    EXPECT_TRUE(analyze("CREATE TABLE T (A INTEGER, B VARCHAR(10));")->ErrorText.isEmpty());
    EXPECT_EQ(analyze("SELECT (A FROM T")->ErrorText, "Syntax error");

    // The line comment ends at the line feed, so its carriage return stays and is followed by the
    // "\r\n" put between comments. The block comment that is not closed adds nothing.
    EXPECT_EQ(ExtractComments("a -- one\r\n b /* two */ c /* open"), "one\r\r\n two");
    EXPECT_EQ(ExtractComments("no comments"), "");
}

TEST(PsqlContext, ObserversSeeTokensAndStatements)
{
    QStringList tokens;
    TAnalyzeOptions o;
    int data = 7;
    o.TokenObserverData = &data;
    // Captures the list by reference and gets back the pointer set in TokenObserverData unchanged.
    o.TokenObserver = [&](void* d, int, const QString& t) {
        EXPECT_EQ(d, &data);
        tokens.append(t);
    };
    QList<int> kinds;
    // This observer is not part of the options and stays installed after the analysis. It refers
    // to the local list kinds, so it has to be removed before this test ends, or a later analysis
    // would write to a dead object.
    SetStatementObserver([&](int32_t, int32_t, const TStatement* s) { kinds.append(s->Kind); });
    auto ctx = CreateAndAnalyze("EXECUTE BLOCK AS BEGIN EXIT; END", -1, o);
    SetStatementObserver(nullptr);
    EXPECT_TRUE(ctx->ErrorText.isEmpty());
    EXPECT_EQ(tokens, QStringList({"EXECUTE", "BLOCK", "AS", "BEGIN", "EXIT", ";", "END"}));
    // An inner statement is reported before the block that contains it, so the observer sees
    // children first.
    EXPECT_EQ(kinds, QList<int>({TStatement::skExit, TStatement::skBlock}));
}

// Routine calls and relations written in quotes are references of their statement; the
// built-in forms with a syntax of their own are not.
TEST(PsqlContext, CalledRoutinesAreReferences)
{
    // PKG.F is called through a package and is not listed, and neither are CAST, COALESCE, EXTRACT
    // and GEN_ID. ABS is an ordinary call and is.
    auto ctx = analyze(proc("", "  R = F_UDF(A1) + \"Quoted Fn\"(1) + ABS(A1) + CAST(A1 AS INTEGER)"
                                " + COALESCE(A1, 0) + EXTRACT(DAY FROM CURRENT_DATE) + GEN_ID(G, 1)"
                                " + PKG.F(1);\n"
                                "  SELECT COUNT(*) FROM \"Mixed\" M WHERE M.\"Id\" IN (1, 2) AND "
                                "EXISTS (SELECT 1 FROM T) INTO :R;\n"
                                "  INSERT INTO T (A) VALUES (SF(1));\n"));
    ASSERT_TRUE(ctx->ErrorText.isEmpty())
        << ctx->ErrorText.toStdString() << " at " << ctx->ErrorLine << ":" << ctx->ErrorColumn;
    TStatement* block = ctx->Body;
    // Skips statements chained ahead of the block for initial values, so the test does not depend
    // on there being none.
    while (block && block->Kind != TStatement::skBlock)
        block = block->Next;
    ASSERT_TRUE(block);
    QStringList names;
    for (TStatement* s = block->FirstChild; s; s = s->Next)
        names += s->ObjectNames;
    // T appears twice because the lists belong to separate statements: once from the EXISTS
    // subquery, whose names count for the SELECT around it, and once from the INSERT.
    EXPECT_EQ(names, QStringList({"F_UDF", "Quoted Fn", "ABS", "Mixed", "T", "T", "SF"}));
}

// What the server refuses as a syntax fault is refused where the server points.
TEST(PsqlContext, MissingOperandsAndIntoClauses)
{
    struct Case {
        const char* body;
        // In a FOR without INTO, the place depends on whether DO can be read as an alias. After
        // "FROM T" it is taken as one, so the fault falls on the next token: R at column 26. After
        // "FROM T T1" or a WHERE clause no alias fits, and DO itself is at fault.
        int line, column;
    } cases[] = {
        {"  R = R + ;\n", 4, 11},
        {"  R = ;\n", 4, 7},
        {"  IF () THEN R = 1;\n", 4, 7},
        {"  R = R * ;\n", 4, 11},
        {"  R = (R || 'x';\n", 4, 16},
        {"  IF (R = 1 AND ) THEN EXIT;\n", 4, 17},
        {"  SELECT 1 FROM T INTO :R INTO :R;\n", 4, 27},
        {"  FOR SELECT A FROM T DO R = 1;\n", 4, 26},
        {"  FOR SELECT A FROM T T1 DO R = 1;\n", 4, 26},
        {"  FOR SELECT A FROM T, U DO BEGIN END\n", 4, 29},
        {"  FOR SELECT A FROM P2(1, (2)) DO R = 1;\n", 4, 35},
        {"  FOR SELECT A FROM T AS DO R = 1;\n", 4, 29},
        {"  FOR SELECT A FROM T WHERE A IN (1) DO R = 1;\n", 4, 38},
        {"  R = R R;\n", 4, 9},
        {"  R = COALESCE(R 1, 2);\n", 4, 18},
        {"  IF (R = 'a' 'b') THEN EXIT;\n", 4, 15},
    };
    for (const Case& c : cases) {
        auto ctx = analyze(proc("", c.body));
        EXPECT_EQ(ctx->ErrorText.toStdString(), "Syntax error") << c.body;
        EXPECT_EQ(ctx->ErrorLine, c.line) << c.body;
        EXPECT_EQ(ctx->ErrorColumn, c.column) << c.body;
        // A syntax fault stays one with variable analysis off.
        TAnalyzeOptions syntaxOnly;
        syntaxOnly.VariableAnalysis = false;
        EXPECT_FALSE(analyze(proc("", c.body), syntaxOnly)->ErrorText.isEmpty()) << c.body;
    }
    // Valid neighbours of the faults above: a FOR with AS CURSOR needs no INTO, "_UTF8 'x'" is one
    // operand although 'a' 'b' is not, and "A B" in a select list is a column with its alias.
    for (const char* body :
         {"  SELECT COUNT(*), T.* FROM T INTO :R, :R;\n",
          "  FOR SELECT A FROM T AS CURSOR C DO R = 1;\n",
          "  R = -R - -1 * (SELECT COUNT(*) FROM T);\n",
          "  INSERT INTO T (A) VALUES (1) RETURNING A INTO :R;\n",
          "  R = _UTF8 'x' || DATEADD(-1 DAY TO CURRENT_DATE) || (SELECT A B FROM T X);\n",
          "  R = CASE R WHEN 1 THEN 'a' ELSE 'b' END || TRIM(BOTH 'x' FROM 'xax') || "
          "SUBSTRING('abc' FROM 1 FOR 2);\n",
          "  IF (R IS NOT DISTINCT FROM 1 AND 'a' COLLATE UNICODE STARTING WITH 'a') THEN "
          "EXCEPTION E 'x' || R;\n"}) {
        auto ctx = analyze(proc("", body));
        EXPECT_TRUE(ctx->ErrorText.isEmpty()) << body << ctx->ErrorText.toStdString() << " at "
                                              << ctx->ErrorLine << ":" << ctx->ErrorColumn;
    }
}

// [NOT] DETERMINISTIC after a function's result, alone and in a package body.
TEST(PsqlContext, FunctionDeterminismClauses)
{
    const struct {
        const char* text;
        // Acts as a flag, not as the expected message: text that is not empty means some fault
        // must be reported.
        const char* error;
    } cases[] = {
        {"CREATE FUNCTION F RETURNS INT NOT DETERMINISTIC AS BEGIN RETURN 1; END", ""},
        {"CREATE FUNCTION F RETURNS INT DETERMINISTIC AS BEGIN RETURN 1; END", ""},
        {"CREATE FUNCTION F RETURNS INT NOT NULL NOT DETERMINISTIC AS BEGIN RETURN 1; END", ""},
        {"CREATE PACKAGE BODY PK AS BEGIN FUNCTION F RETURNS INT NOT DETERMINISTIC AS BEGIN "
         "RETURN 1; END END",
         ""},
        {"CREATE FUNCTION F RETURNS INT NOT AS BEGIN RETURN 1; END", "syntax"},
    };
    // NOT can open NOT NULL or NOT DETERMINISTIC, so the parser has to look at the word after it.
    // "NOT AS" fits neither and must fail.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        auto ctx = analyze(QString::fromUtf8(c.text));
        ASSERT_TRUE(ctx);
        if (*c.error)
            EXPECT_FALSE(ctx->ErrorText.isEmpty());
        else
            EXPECT_TRUE(ctx->ErrorText.isEmpty()) << ctx->ErrorText.toStdString();
    }
}

// Nesting beyond the bound fails with a message instead of exhausting the stack.
TEST(PsqlContext, DeepNestingFailsWithAMessage)
{
    struct Case {
        QString text;
        const char* error;
    };
    // The 300 loops pass although each adds a loop and a block, so about 600 nested statements
    // must stay within the bound. The 5000 BEGINs without an END still report the nesting, since
    // the bound is met before the end of the text.
    const QList<Case> cases = {
        {"EXECUTE BLOCK AS " + QString("BEGIN ").repeated(5000) + QString("END ").repeated(5000),
         "Statements are nested too deeply"},
        {"EXECUTE BLOCK AS DECLARE X INTEGER; BEGIN " +
             QString("IF (X = 1) THEN ").repeated(5000) + "X = 2; END",
         "Statements are nested too deeply"},
        {"EXECUTE BLOCK AS DECLARE X INTEGER; BEGIN " +
             QString("WHILE (X < 1) DO BEGIN ").repeated(300) + "X = 2;" +
             QString(" END").repeated(300) + " END",
         ""},
        {"EXECUTE BLOCK AS BEGIN " + QString("BEGIN ").repeated(5000), "Statements are nested too deeply"},
        // An ELSE IF chain nests no deeper with each branch; a branch's own body does.
        {"EXECUTE BLOCK AS DECLARE X INTEGER; BEGIN IF (X = 0) THEN X = 1; " +
             QString("ELSE IF (X = 1) THEN X = 2; ").repeated(1000) + "ELSE X = 3; END",
         ""},
        {"EXECUTE BLOCK AS DECLARE X INTEGER; BEGIN IF (X = 0) THEN X = 1; " +
             QString("ELSE IF (X = 1) THEN X = 2; ").repeated(20000) + "END",
         ""},
        {"EXECUTE BLOCK AS DECLARE X INTEGER; BEGIN IF (X = 0) THEN X = 1; ELSE IF (X = 1) THEN " +
             QString("IF (X = 1) THEN ").repeated(5000) + "X = 2; END",
         "Statements are nested too deeply"},
    };
    for (const Case& c : cases) {
        auto ctx = analyze(c.text);
        ASSERT_TRUE(ctx);
        // Prints the first 60 characters, because the texts run to many thousands.
        EXPECT_EQ(ctx->ErrorText, QString::fromUtf8(c.error)) << c.text.left(60).toStdString();
    }
}
