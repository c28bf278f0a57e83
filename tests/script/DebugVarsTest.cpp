// The debugger's bookkeeping without a server: the next-statement rule, value texts and SQL
// constants, variable substitution, the block texts and the Last Statement layout.
#include "script/debug/DebugEngine.h"
#include "script/debug/DebugVars.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

#include <gtest/gtest.h>

#include <ostream>

// Checks the debugger's stepping and text building by loading small PSQL procedures, finding
// statements by how their source begins, and comparing results with literal strings. Stepping
// tests load a procedure through a TCallStack. The fixture tests start a TDebugEngine, take the
// context on top of its stack, substitute values into a statement's SQL and wrap the SQL in a
// block or procedure. Value formatting and the Last Statement text need no parsed procedure.
// PrintTo makes failed comparisons show QString as quoted text; it has to stay in the global
// namespace, beside QString, for GoogleTest to find it.
static void PrintTo(const QString& text, std::ostream* os)
{
    *os << '"' << text.toStdString() << '"';
}

using namespace harlock;

namespace {

// The statement whose text (simplified) starts with the prefix, in source order.
TStatement* Find(TIFObjectSaveContext* object, const QString& prefix)
{
    // StartPos counts from 1 while QString::mid counts from 0, hence the subtraction below.
    const QString& text = object->ParserContext->Text();
    // The first match wins, so a prefix has to be long enough to be unique: "LEAVE;" with its
    // semicolon passes over "LEAVE OUTER_L;", and "SELECT" does not match a loop that begins with
    // FOR.
    for (TStatement* s : object->Statements)
        if (text.mid(s->StartPos - 1, s->Length).simplified().startsWith(prefix))
            return s;
    return nullptr;
}

QString TextOf(TIFObjectSaveContext* object, TStatement* s)
{
    // A null statement is how NextStatement reports that the context has ended; giving it a text
    // lets the case tables expect it like an ordinary statement.
    if (!s)
        return QStringLiteral("<end>");
    // Whitespace is collapsed before the cut, so line breaks and indentation do not use up the 20
    // characters. A longer expected text must be cut to the same length, as in "WHILE (B > 0) DO
    // BEG".
    return object->ParserContext->Text().mid(s->StartPos - 1, s->Length).simplified().left(20);
}

TEST(DebugVars, NextStatement)
{
    TCallStack stack;
    TIFObjectSaveContext* o =
        stack.LoadContext(QStringLiteral("P"),
                          QStringLiteral("CREATE PROCEDURE P (A INTEGER) RETURNS (B INTEGER) AS\n"
                                         "BEGIN\n"
                                         "  IF (A > 1) THEN B = 1;\n"
                                         "  B = 2;\n"
                                         "  OUTER_L: WHILE (A > 0) DO\n"
                                         "  BEGIN\n"
                                         "    WHILE (B > 0) DO\n"
                                         "    BEGIN\n"
                                         "      B = B - 1;\n"
                                         "      LEAVE OUTER_L;\n"
                                         "    END\n"
                                         "    A = A - 1;\n"
                                         "  END\n"
                                         "  B = 3;\n"
                                         "  LEAVE;\n"
                                         "  B = 4;\n"
                                         "END"),
                          dokProcedure);
    // Direction 1 enters the THEN branch or the loop body, and 0 goes on as if the condition were
    // false or the plain statement had finished. Entering a BEGIN block lands on its first inner
    // statement: OUTER_L with 1 gives the inner WHILE, not the block. The last statement of a loop
    // body leads back to the loop itself, so its condition is tested again.
    struct TCase {
        const char* From;
        int Direction;
        const char* Expected;
    } cases[] = {
        {"IF (A > 1)", 0, "B = 2;"}, // IF without ELSE, condition false
        {"IF (A > 1)", 1, "B = 1;"}, // THEN
        {"B = 1;", 0, "B = 2;"},     // after the THEN branch
        {"OUTER_L: WHILE", 1, "WHILE (B > 0) DO BEG"},
        {"B = B - 1;", 0, "LEAVE OUTER_L;"},
        {"LEAVE OUTER_L;", 0, "B = 3;"},           // labelled LEAVE leaves the outer loop
        {"A = A - 1;", 0, "OUTER_L: WHILE (A > "}, // the loop after its body
        {"OUTER_L: WHILE", 0, "B = 3;"},
        {"LEAVE;", 0, "<end>"}, // LEAVE outside a loop ends the context
        {"B = 4;", 0, "<end>"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.From);
        // The assertion below stops the test on a mistyped prefix before NextStatement is given a
        // null statement.
        TStatement* from = Find(o, QString::fromUtf8(c.From));
        ASSERT_TRUE(from);
        EXPECT_EQ(TextOf(o, NextStatement(from, c.Direction)),
                  QString::fromUtf8(c.Expected).left(20));
    }
    // Execution begins inside the outer BEGIN block, so the first statement is the IF, although
    // the block is itself an entry in Statements.
    EXPECT_EQ(TextOf(o, o->FirstStatement()), QStringLiteral("IF (A > 1) THEN B = "));
    // Contexts are found by exact name.
    EXPECT_EQ(stack.FindByName(QStringLiteral("p")), nullptr);
    EXPECT_EQ(stack.FindByName(QStringLiteral("P")), o);
}

TEST(DebugVars, ALongProcedureLoadsEveryStatementOnce)
{
    // 80,000 statements in one block: each is recorded once, in source order, and the
    // lines of each are found without counting from the start of the text.
    constexpr int Count = 80000;
    QString source = QStringLiteral("CREATE PROCEDURE P RETURNS (B INTEGER) AS\nBEGIN\n");
    // The numbered values make every assignment's text different, from B = 0 to B = 79999, so a
    // wrong position shows up as a wrong number.
    for (int i = 0; i < Count; ++i)
        source += QStringLiteral("  B = %1;\n").arg(i);
    source += QStringLiteral("END");
    TCallStack stack;
    TIFObjectSaveContext* o = stack.LoadContext(QStringLiteral("P"), source, dokProcedure);
    ASSERT_TRUE(o);
    // The outer block takes index 0 because it starts first in the source, which is why the first
    // assignment is looked up at index 1.
    ASSERT_EQ(o->Statements.size(), Count + 1); // the block and its statements
    EXPECT_EQ(TextOf(o, o->Statements[1]), QStringLiteral("B = 0;"));
    EXPECT_EQ(TextOf(o, o->Statements.last()), QStringLiteral("B = %1;").arg(Count - 1));
    // A set drops repeated pointers, so its size stays at 80001 only if no statement was recorded
    // twice.
    EXPECT_EQ(QSet<TStatement*>(o->Statements.begin(), o->Statements.end()).size(), Count + 1);
}

TEST(DebugVars, FormatVariableValueAndConstants)
{
    // Shown is the text for display and Constant the SQL for the same value. They differ on
    // purpose: a display text drops trailing spaces that the constant keeps, and "12,50" with a
    // comma separator becomes 12.50 in SQL. A line break turns the constant into hexadecimal, so
    // a, newline, b gives x'610A62'. A dialect 1 DATE also carries a time, which the constant
    // leaves out at midnight while the display still shows 0:0:0.000. Hours, minutes and seconds
    // are not padded by default, but milliseconds take three digits.
    struct TCase {
        int Type;
        int Scale;
        int Size;
        QVariant Value;
        int Dialect;
        QChar Separator;
        const char* Shown;
        const char* Constant;
    } cases[] = {
        {rftInteger, 0, 0, QVariant(), 3, '.', "< NULL >", "Null"},
        {rftBoolean, 0, 0, QVariant(), 3, '.', "Unknown", "Null"},
        {rftBigint, 0, 0, qlonglong(9223372036854775807LL), 3, '.', "9223372036854775807",
         "CAST(9223372036854775807 AS BIGINT)"},
        {rftInteger, -2, 0, QStringLiteral("12,50"), 3, ',', "12,50",
         "CAST(12.50 AS NUMERIC(9, 2))"},
        {rftDouble, 0, 0, 2.5, 3, '.', "2.5", "CAST(2.5 AS DOUBLE PRECISION)"},
        {rftDate, 0, 0, QDate(2024, 2, 29), 3, '.', "29.02.2024", "CAST('2024-02-29' AS DATE)"},
        {rftDate, 0, 0, QDateTime(QDate(2024, 2, 29), QTime(13, 5, 7, 250)), 1, '.',
         "29.02.2024 13:5:7.250", "CAST('2024-02-29 13:5:7.250' AS DATE)"},
        {rftDate, 0, 0, QDateTime(QDate(2024, 2, 29), QTime(0, 0)), 1, '.', "29.02.2024 0:0:0.000",
         "CAST('2024-02-29' AS DATE)"},
        {rftTime, 0, 0, QTime(9, 3, 4, 5), 3, '.', "9:3:4.005", "CAST('9:3:4.005' AS TIME)"},
        {rftChar, 0, 5, QStringLiteral("it's"), 3, '.', "'it''s'", "CAST('it''s' AS CHAR(5))"},
        {rftVarchar, 0, 10, QStringLiteral("'q'  "), 3, '.', "'''q'''",
         "CAST('''q''  ' AS VARCHAR(10))"},
        {rftVarchar, 0, 10, QStringLiteral("a\nb"), 3, '.', "'a\nb'", "x'610A62'"},
        {rftBoolean, 0, 0, true, 3, '.', "True", "CAST(TRUE AS BOOLEAN)"},
        {rftBoolean, 0, 0, false, 3, '.', "False", "CAST(FALSE AS BOOLEAN)"},
        // A column type the model could not give: the value's own kind, no CAST.
        {0, 0, 0, QStringLiteral("it's"), 3, '.', "it's", "'it''s'"},
        {0, 0, 0, qlonglong(12), 3, '.', "12", "12"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Shown);
        TVarInfo v;
        v.FieldType = c.Type;
        v.Scale = c.Scale;
        v.Size = c.Size;
        // Scale is the negated number of decimals, so -2 with precision 9 becomes NUMERIC(9, 2).
        // Rows without a scale leave the precision at 0 and get the plain type name.
        v.Precision = c.Scale ? 9 : 0;
        v.Value = c.Value;
        // Built anew for each row, so the date patterns and Firebird3 keep their defaults; the
        // BOOLEAN rows rely on that to get CAST(TRUE AS BOOLEAN).
        TValueFormat format;
        format.Dialect = c.Dialect;
        format.DecimalSeparator = c.Separator;
        EXPECT_EQ(FormatVariableValue(v, format), QString::fromUtf8(c.Shown));
        EXPECT_EQ(ValueToConstant(v, true, format), QString::fromUtf8(c.Constant));
    }
    // Shown dates and times take the grid's patterns; constants keep theirs.
    {
        // In these patterns nn stands for minutes, because mm is the month. A dialect 1 DATE with
        // a time joins the date and time patterns with a space and does not use DateTimeFormat: it
        // shows "2024-02-09 07:05:03.040", while a TIMESTAMP shows "9/2/24 07:05".
        TValueFormat grid;
        grid.DateFormat = QStringLiteral("yyyy-mm-dd");
        grid.TimeFormat = QStringLiteral("hh:nn:ss.zzz");
        grid.DateTimeFormat = QStringLiteral("d/m/yy hh:nn");
        struct TShown {
            int Type;
            QVariant Value;
            int Dialect;
            const char* Shown;
        } shown[] = {
            {rftDate, QDate(2024, 2, 9), 3, "2024-02-09"},
            {rftDate, QDateTime(QDate(2024, 2, 9), QTime(7, 5, 3, 40)), 1, "2024-02-09 07:05:03.040"},
            {rftTime, QTime(7, 5, 3, 40), 3, "07:05:03.040"},
            {rftTimestamp, QDateTime(QDate(2024, 2, 9), QTime(7, 5)), 3, "9/2/24 07:05"},
        };
        for (const TShown& c : shown) {
            SCOPED_TRACE(c.Shown);
            TVarInfo v;
            v.FieldType = c.Type;
            v.Value = c.Value;
            grid.Dialect = c.Dialect;
            EXPECT_EQ(FormatVariableValue(v, grid), QString::fromUtf8(c.Shown));
            // Has default patterns but the row's dialect, which does affect constants. Equal
            // results therefore show that the display patterns do not leak into the SQL.
            TValueFormat plain;
            plain.Dialect = c.Dialect;
            EXPECT_EQ(ValueToConstant(v, false, grid), ValueToConstant(v, false, plain));
        }
    }
    // Before Firebird 3 a BOOLEAN is a comparison.
    TVarInfo b;
    b.FieldType = rftBoolean;
    b.Value = true;
    TValueFormat old;
    old.Firebird3 = false;
    EXPECT_EQ(ValueToConstant(b, true, old), QStringLiteral("1=1"));
    b.Value = false;
    EXPECT_EQ(ValueToConstant(b, true, old), QStringLiteral("1=0"));
}

// GoogleTest builds a new fixture for each test, so every test gets its own engine, freshly
// started with A = 7 and T = "x".
class DebugTexts : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The procedure has one statement for each text form under test. Most of them read the
        // BLOB parameter T, which cannot be written into SQL as a constant and so has to be passed
        // as a parameter.
        engine.CallStack().LoadContext(
            QStringLiteral("P"),
            QStringLiteral(
                "CREATE PROCEDURE P (A INTEGER, T BLOB SUB_TYPE 1) RETURNS (B VARCHAR(10)) AS\n"
                "BEGIN\n"
                "  B = '?' || :A || '\"?\"';\n"
                "  IF (A > 5) THEN B = 'x';\n"
                "  SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$DESCRIPTION = :T INTO "
                ":B;\n"
                "  EXECUTE PROCEDURE Q(:T) RETURNING_VALUES :B;\n"
                "  FOR SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$DESCRIPTION = :T INTO "
                ":B DO\n"
                "    A = 1;\n"
                "  UPDATE X SET D = :T;\n"
                "  B = :T;\n"
                "END"),
            dokProcedure);
        engine.Start(QStringLiteral("P"), QString(), dokProcedure, {{"A", 7}, {"T", "x"}});
        // Read after Start, since the context is taken from the top of the running call stack. The
        // tests search its statements with Find.
        object = engine.Top()->Object;
    }
    TDebugEngine engine;
    TIFObjectSaveContext* object = nullptr;
};

TEST_F(DebugTexts, QuestionMarksInsideQuotesStay)
{
    TStatement* s = Find(object, QStringLiteral("B = '?'"));
    ASSERT_TRUE(s);
    QString sql;
    // SqlText of an assignment is only its right-hand side, so "B =" is absent from the result.
    // True means that no variable is left in the text.
    EXPECT_TRUE(engine.SubstituteVariables(s, s->SqlText, sql));
    EXPECT_EQ(sql.simplified(), QStringLiteral("'?' || CAST(7 AS INTEGER) || '\"?\"'"));
    TStatement* condition = Find(object, QStringLiteral("IF (A > 5)"));
    // The SQL is passed apart from the statement, so a caller can wrap it first. Here the
    // condition becomes a count query; SqlText comes without the outer parentheses, and the
    // template supplies them.
    EXPECT_TRUE(engine.SubstituteVariables(
        condition,
        QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE WHERE (%1)").arg(condition->SqlText),
        sql));
    EXPECT_EQ(sql.simplified(),
              QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE WHERE (CAST(7 AS INTEGER) > 5)"));
}

TEST_F(DebugTexts, BlockTextsPerKind)
{
    TStatement* select = Find(object, QStringLiteral("SELECT RDB$RELATION_NAME"));
    ASSERT_TRUE(select);
    QString sql;
    // False means a variable stayed behind: T is a BLOB, so :T remains in the text and the SQL has
    // to be wrapped in a block that takes T as a parameter.
    EXPECT_FALSE(engine.SubstituteVariables(select, select->SqlText, sql));
    EXPECT_TRUE(sql.contains(QStringLiteral("= :T"))) << sql.toStdString();
    QStringList outputs;
    // The false argument asks for EXECUTE BLOCK, which has no name, so the name is left empty. The
    // names generated for the output parameters come back through outputs, one for each INTO
    // target.
    const QString block = engine.BuildBlockText(select, sql, false, QString(), &outputs);
    ASSERT_EQ(outputs.size(), 1);
    // Output names are generated, so the returned one is put into the expected text, both in
    // RETURNS and after INTO. Its type, VARCHAR(10), is that of the target variable B.
    const QString expected =
        QStringLiteral(
            "EXECUTE BLOCK(\r\n  T BLOB SUB_TYPE 1 = :T)\r\nRETURNS(\r\n  %1 VARCHAR(10))\r\nAS\r\n"
            "BEGIN\r\n  %2\r\n  INTO :%1;\r\n  SUSPEND;\r\nEND")
            .arg(outputs[0], sql);
    EXPECT_EQ(block, expected);

    TStatement* condition = Find(object, QStringLiteral("IF (A > 5)"));
    // Emptied so that the size check below counts only the names from the next call.
    outputs.clear();
    // A condition has no target variable, so its single output is an INTEGER that receives the
    // count.
    const QString procedure = engine.BuildBlockText(
        condition, QStringLiteral("SELECT COUNT(*) FROM RDB$DATABASE WHERE (:A > 5)"), true,
        QStringLiteral("WYB$0123"), &outputs);
    ASSERT_EQ(outputs.size(), 1);
    EXPECT_TRUE(procedure.startsWith(QStringLiteral("CREATE PROCEDURE WYB$0123")))
        << procedure.toStdString();
    EXPECT_TRUE(procedure.startsWith(QStringLiteral("CREATE PROCEDURE WYB$0123")))
        << procedure.toStdString();
    EXPECT_TRUE(procedure.contains(QStringLiteral("%1 INTEGER").arg(outputs[0])));
    EXPECT_TRUE(procedure.contains(QStringLiteral("INTO :%1;\r\n  SUSPEND;").arg(outputs[0])));

    const QString name = TDebugEngine::MakeTemporaryName();
    // The WYB$ prefix is followed by 27 more characters.
    EXPECT_EQ(name.size(), 31);
    EXPECT_TRUE(name.startsWith(QStringLiteral("WYB$")));
}

TEST_F(DebugTexts, GoldenBlockTexts)
{
    // Body is the expected text from BEGIN on, with O1 for the generated output name. A singleton
    // SELECT or EXECUTE PROCEDURE suspends once, FOR suspends for each row inside its DO block,
    // and UPDATE returns nothing, so it has neither INTO nor SUSPEND.
    struct TCase {
        const char* Statement;
        const char* Sql;
        const char* Body;
    } cases[] = {
        {"B = :T", "SELECT CAST(:T AS VARCHAR(10)) FROM RDB$DATABASE",
         "BEGIN\r\n  SELECT CAST(:T AS VARCHAR(10)) FROM RDB$DATABASE\r\n  INTO :O1;\r\n  "
         "SUSPEND;\r\nEND"},
        {"EXECUTE PROCEDURE Q", "EXECUTE PROCEDURE Q(:T)",
         "BEGIN\r\n  EXECUTE PROCEDURE Q(:T) RETURNING_VALUES :O1;\r\n  SUSPEND;\r\nEND"},
        {"FOR SELECT", "SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$DESCRIPTION = :T",
         "BEGIN\r\n  FOR\r\n    SELECT RDB$RELATION_NAME FROM RDB$RELATIONS WHERE RDB$DESCRIPTION "
         "= :T\r\n"
         "  INTO :O1\r\n  DO\r\n    BEGIN\r\n      SUSPEND;\r\n    END\r\nEND"},
        {"UPDATE X", "UPDATE X SET D = :T", "BEGIN\r\n  UPDATE X SET D = :T;\r\nEND"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Statement);
        TStatement* s = Find(object, QString::fromUtf8(c.Statement));
        ASSERT_TRUE(s);
        // Both forms share the same body and differ only in the header: the block binds its
        // parameter with "= :T", while the procedure just declares it.
        for (const bool procedure : {false, true}) {
            QStringList outputs;
            QString text = engine.BuildBlockText(s, QString::fromUtf8(c.Sql), procedure,
                                                 QStringLiteral("WYB$1"), &outputs);
            // Replaces the generated names with O1, O2 and so on, so the text can be compared with
            // fixed strings.
            for (int i = 0; i < outputs.size(); ++i)
                text.replace(outputs[i], QStringLiteral("O%1").arg(i + 1));
            // Without outputs the whole RETURNS clause disappears, and AS follows the parameter
            // list directly.
            const QString returns =
                outputs.isEmpty() ? QString() : QStringLiteral("RETURNS(\r\n  O1 VARCHAR(10))\r\n");
            const QString expected =
                procedure
                    ? QStringLiteral(
                          "CREATE PROCEDURE WYB$1(\r\n  T BLOB SUB_TYPE 1)\r\n%1AS\r\n%2")
                          .arg(returns, QString::fromUtf8(c.Body))
                    : QStringLiteral("EXECUTE BLOCK(\r\n  T BLOB SUB_TYPE 1 = :T)\r\n%1AS\r\n%2")
                          .arg(returns, QString::fromUtf8(c.Body));
            EXPECT_EQ(text, expected);
        }
    }
}

TEST(DebugVars, LastStatementLayout)
{
    // The statement is trimmed at both ends and stays outside the comments, while the plan and the
    // time are placed inside them, so the whole text still reads as one SQL statement.
    EXPECT_EQ(TDebugEngine::LastStatementText(QStringLiteral("  SELECT 1 FROM RDB$DATABASE\n"),
                                              QStringLiteral("PLAN (RDB$DATABASE NATURAL)"), 12),
              QStringLiteral("/* Statement:------------------------------------------- */\n"
                             "SELECT 1 FROM RDB$DATABASE\n\n"
                             "/* Plan:------------------------------------------------\n"
                             "PLAN (RDB$DATABASE NATURAL) */\n\n"
                             "/* Other information:-------------------------------------------\n"
                             "Execution time: 12 ms */"));
}

} // namespace
