/*
 * Exercises the helpers that check and search PSQL text without a server: compiling a procedure,
 * placing an error, reading a view name, checking expressions and finding generators. Expressions
 * are wrapped in a temporary procedure before they are compiled, so reported lines count in that
 * wrapper and not in the expression. Results come back through reference parameters that the tests
 * reuse from call to call, so each call has to replace what the previous one left there.
 */
#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBPrecompiling.h"
#include "platform/fib/FibErrors.h"
#include "sqlparse/script/PsqlContext.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// Given to the expression checks as their lookup from a name to an object type. The comparison is
// case-sensitive, and -1 means that the name is unknown.
int Kinds(const QString& name)
{
    if (name == "EMP" || name == "DEPT")
        return ifobTable;
    if (name == "V_EMP")
        return ifobView;
    if (name == "P_CALC")
        return ifobProcedure;
    if (name == "F_UDF")
        return ifobUDF;
    if (name == "SF")
        return ifobFunction;
    return -1;
}

} // namespace

TEST(Precompiling, ErrorMessageAndPosition)
{
    const QString text = "CREATE PROCEDURE P\nAS\nBEGIN\n  X = 1;\nEND";
    TPrecompilerError error;
    QString name;
    std::unique_ptr<TIbSqlParserCtx> ctx;
    EXPECT_FALSE(PrecompileStatement(text, error, name, ctx, true, 3));
    // The context and the procedure name are filled in even though the check failed. The assertion
    // guards the dereference below.
    ASSERT_TRUE(ctx);
    EXPECT_EQ(name, "P");
    EXPECT_EQ(error.ErrorText, "Precompiler Error: Unknown variable - X.");
    EXPECT_EQ(error.Line, 4);
    EXPECT_EQ(error.Column, 2); // from 0
    TPrecompilerError fromContext;
    FormatPrecompilerError(*ctx, text, fromContext);
    EXPECT_EQ(fromContext.ErrorText, error.ErrorText);
    EXPECT_EQ(fromContext.Line, 4);
    EXPECT_EQ(fromContext.Column, 3); // the context counts from 1

    // A name behind a colon: the message names it, not only the colon.
    for (const char* body : {"  :X = 1;", "  FOR SELECT 1 FROM RDB$DATABASE INTO :X DO SUSPEND;",
                             "  SELECT 1 FROM RDB$DATABASE WHERE 1 = :X INTO :X;"}) {
        SCOPED_TRACE(body);
        const QString withColon =
            QStringLiteral("CREATE PROCEDURE P\nAS\nBEGIN\n%1\nEND").arg(body);
        EXPECT_FALSE(PrecompileStatement(withColon, error, name, ctx, true, 3));
        EXPECT_EQ(error.ErrorText, "Precompiler Error: Unknown variable - :X.");
        EXPECT_EQ(error.Line, 4);
    }

    // The error still holds the fault of the last loop pass, so a successful check must reset the
    // text to empty and both positions to -1.
    EXPECT_TRUE(PrecompileStatement("CREATE PROCEDURE Q AS BEGIN END", error, name, ctx, true, 3));
    EXPECT_EQ(name, "Q");
    EXPECT_TRUE(error.ErrorText.isEmpty());
    EXPECT_EQ(error.Line, -1);
    EXPECT_EQ(error.Column, -1);
}

TEST(Precompiling, LocateErrorPosition)
{
    const QStringList lines{"SELECT A", "FROM", "  orders o", "WHERE x = 1"};
    struct Case {
        QString message;
        bool found;
        int line, column;
    } cases[] = {
        {"Dynamic SQL Error\n-Token unknown - line 3, column 5\n-X", true, 3, 7},
        {"Token unknown - LINE 2, CHAR 1", true, 2, 3},
        {"-Column unknown\n-Y\n-At line 4, column 7", true, 4, 9},
        {"-Column unknown\n-Y\n-At line 4", true, 4, 0},
        {"-Table unknown\n-ORDERS\n-At line 1", true, 3, 3},
        {"Table unknown ORDERS. line 1", true, 3, 3},
        {"-Table unknown\n-NOWHERE\n-At line 1", false, 1, -1},
        {"no position here", false, -1, -1},
    };
    for (const Case& c : cases) {
        // Both start at 0, so an expected -1 can only have been written by the function.
        int column = 0, line = 0;
        EXPECT_EQ(LocateErrorPosition(nullptr, c.message, lines, column, line, 1), c.found)
            << c.message.toStdString();
        EXPECT_EQ(line, c.line) << c.message.toStdString();
        EXPECT_EQ(column, c.column) << c.message.toStdString();
    }
    // A data-access error gives its SQL message; the line offset shifts the line.
    EFIBError server("outer", -104, 335544634, "Token unknown - line 2, column 4");
    int column = 0, line = 0;
    EXPECT_TRUE(LocateErrorPosition(&server, "ignored line 9", lines, column, line, 10));
    EXPECT_EQ(line, 11);
    EXPECT_EQ(column, 6);
}

TEST(Precompiling, ViewNameFromDDL)
{
    QString name;
    // Keywords match in any case and with any spacing tried here, including a line break. A quoted
    // name loses its quotes but keeps its case.
    EXPECT_TRUE(ExtractViewNameFromDDL("create  view \"V_Emp\" (A) as select 1 from t", name));
    EXPECT_EQ(name, "V_Emp");
    EXPECT_TRUE(ExtractViewNameFromDDL("CREATE\r\nVIEW V2 AS SELECT 1 FROM T", name));
    EXPECT_EQ(name, "V2");
    EXPECT_FALSE(ExtractViewNameFromDDL("create table v (a int)", name));
}

TEST(Precompiling, CheckExpressions)
{
    QList<TParsedReference> names;
    TPrecompilerError error;
    // A valid table check lists the tables it reads, each once.
    EXPECT_TRUE(CheckConstraintExpression(
        names, "EMP", "CHECK (DEPT_ID IN (SELECT ID FROM DEPT) AND EXISTS(SELECT 1 FROM DEPT))",
        true, 3, Kinds, error));
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0].Name, "EMP");
    EXPECT_EQ(names[0].ObjectType, int(ifobTable));
    EXPECT_EQ(names[1].Name, "DEPT");
    // A second check lists only its own names.
    EXPECT_TRUE(CheckConstraintExpression(names, "V_EMP", "CHECK (1 = 1)", true, 3, Kinds, error));
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names[0].ObjectType, int(ifobView));
    // A fault gives the precompiler's message and position.
    EXPECT_FALSE(
        CheckConstraintExpression(names, "EMP", "CHECK (ID = :NOPE)", true, 3, Kinds, error));
    EXPECT_TRUE(error.ErrorText.startsWith("Precompiler Error: "));
    EXPECT_EQ(error.Line, 4);
    EXPECT_TRUE(names.isEmpty());

    // Domain checks: VALUE becomes a variable, also inside a sub-select.
    EXPECT_EQ(DomainCheckProcedureText("VALUE > 0 AND 'VALUE' <> x_value"),
              "CREATE PROCEDURE TMP\r\nAS\r\nDECLARE VARIABLE VAL INTEGER;\r\nBEGIN\r\n"
              "  IF ( VAL  > 0 AND 'VALUE' <> x_value) THEN\r\n    EXIT;\r\nEND");
    EXPECT_TRUE(CheckDomainCheckExpression(names, "VALUE IS NULL OR VALUE IN (SELECT ID FROM EMP)",
                                           true, 3, Kinds, error));
    ASSERT_EQ(names.size(), 1);
    EXPECT_EQ(names[0].Name, "EMP");
    // Here the owning table is listed last, after DEPT, unlike in the constraint check above.
    EXPECT_TRUE(CheckTableExpression(names, "EMP",
                                     "(SELECT COUNT(*) FROM DEPT D WHERE D.ID = EMP.DEPT_ID)", true,
                                     3, Kinds, error));
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[1].Name, "EMP");
    EXPECT_FALSE(CheckTableExpression(names, "EMP", "ID + :X", true, 3, Kinds, error));
    EXPECT_TRUE(error.ErrorText.contains("Unknown variable"));
    // Called routines are listed by their kind: external functions and stored functions.
    EXPECT_TRUE(CheckDomainCheckExpression(names, "VALUE > F_UDF(VALUE) AND SF(1) > ABS(VALUE)",
                                           true, 3, Kinds, error));
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0].Name, "F_UDF");
    EXPECT_EQ(names[0].ObjectType, int(ifobUDF));
    EXPECT_EQ(names[1].Name, "SF");
    EXPECT_EQ(names[1].ObjectType, int(ifobFunction));
    // A missing operand is the precompiler's syntax fault at its place in the condition.
    EXPECT_FALSE(CheckDomainCheckExpression(names, "VALUE > 1 AND", true, 3, Kinds, error));
    EXPECT_TRUE(error.ErrorText.contains("Syntax error")) << error.ErrorText.toStdString();
    EXPECT_EQ(error.Line, 5);
    EXPECT_EQ(ExpressionProcedureText("A * 2", "T"),
              "CREATE PROCEDURE TMP\r\nAS\r\nBEGIN\r\n  IF (EXISTS(SELECT (A * 2) FROM T)) "
              "THEN\r\n    EXIT;\r\nEND");
}

TEST(Precompiling, FindGenIdGenerator)
{
    // The first call has a comment between the equals sign and GEN_ID, and the second has a quoted
    // generator name; both must be recognized.
    const QString body = "AS\r\nBEGIN\r\n  IF (NEW.ID IS NULL) THEN\r\n    NEW.ID = /* next */ "
                         "GEN_ID(G_ID, 1);\r\n  NEW.OTHER = GEN_ID(\"g_Other\", 1);\r\nEND";
    QStringList seen;
    // Returning an empty string lets the search go on, so this callback sees each match. The range
    // from start to end covers the name as written, quotes included, while the generator argument
    // has them removed.
    auto record = [&seen](const QString& generator, const QString& column, qsizetype start,
                          qsizetype end, void*, const QString& text) {
        seen.append(generator + "/" + column + "/" + text.mid(start, end - start));
        return QString();
    };
    // Returning the generator's name ends the search, and that name becomes the result.
    auto first = [](const QString& generator, const QString&, qsizetype, qsizetype, void*,
                    const QString&) { return generator; };
    // With the flag true, only a GEN_ID assigned to the given column counts, so ID and OTHER find
    // different generators and NAME finds none.
    EXPECT_EQ(FindGenIdGenerator(body, first, nullptr, true, nullptr, "ID"), "G_ID");
    EXPECT_EQ(FindGenIdGenerator(body, first, nullptr, true, nullptr, "OTHER"), "g_Other");
    EXPECT_EQ(FindGenIdGenerator(body, first, nullptr, true, nullptr, "NAME"), QString());
    // With the flag false the column does not filter: both calls are reported, and X is merely
    // passed through to the callback.
    EXPECT_EQ(FindGenIdGenerator(body, record, nullptr, false, nullptr, "X"), QString());
    EXPECT_EQ(seen, (QStringList{"G_ID/X/G_ID", "g_Other/X/\"g_Other\""}));
    EXPECT_EQ(FindGenIdGenerator("AS BEGIN X = 1; END", first, nullptr, false, nullptr, "X"),
              QString());
    // A null callback is allowed and gives an empty result, even though the body contains matches.
    EXPECT_EQ(FindGenIdGenerator(body, nullptr, nullptr, false, nullptr, "ID"), QString());
}
