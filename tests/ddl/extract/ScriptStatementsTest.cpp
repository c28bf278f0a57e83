/*
 * Checks two steps of script handling: SplitScriptStatements cuts a text into bare statements, and
 * AddScriptStatement appends a statement to a text and a TIFCompileSequence as its flags ask. The
 * second test passes one script and one sequence through all its calls, so each expectation builds
 * on the calls before it.
 */
#include "ddl/IBExtractMetadata.h"

#include "sqlparse/script/IFCompileStatements.h"

#include <gtest/gtest.h>

using namespace harlock;

// Terminators inside strings, quoted names and comments do not split; SET TERM
// frames change the terminator and are left out; leading comments go.
TEST(ScriptStatements, SplitAtTerminatorsOnly)
{
    const QString text =
        QStringLiteral("/* header; */\r\nCREATE EXCEPTION E 'a;b''c';\r\n"
                       "COMMENT ON TABLE \"T;1\" IS 'x';\r\n"
                       "-- line comment;\r\nCREATE GENERATOR G;\r\n"
                       "SET TERM ^ ;\r\nCREATE PROCEDURE P AS BEGIN EXIT; END^\r\nSET TERM ; ^\r\n"
                       "GRANT SELECT ON T TO PUBLIC;\r\n  ");
    EXPECT_EQ(SplitScriptStatements(text),
              QStringList({"CREATE EXCEPTION E 'a;b''c'", "COMMENT ON TABLE \"T;1\" IS 'x'",
                           "CREATE GENERATOR G", "CREATE PROCEDURE P AS BEGIN EXIT; END",
                           "GRANT SELECT ON T TO PUBLIC"}));
    EXPECT_TRUE(SplitScriptStatements(QStringLiteral("  /* only a comment */ ")).isEmpty());
    // The last statement counts even when no terminator closes it.
    EXPECT_EQ(SplitScriptStatements(QStringLiteral("SELECT 1 FROM X")),
              QStringList({"SELECT 1 FROM X"}));
}

TEST(ScriptStatements, AddToTextAndSequenceAsAsked)
{
    TIFCompileSequence sequence(nullptr);
    QString script;
    AddScriptStatement(script, &sequence, 177, true, {}, false, false, "T", "INSERT 1;");
    EXPECT_TRUE(script.isEmpty());
    EXPECT_EQ(sequence.Count(), 0);
    AddScriptStatement(script, &sequence, 177, true, {}, true, true, "T", "INSERT 1;");
    EXPECT_EQ(script, "INSERT 1;\r\n");
    AddScriptStatement(script, &sequence, 149, true, "the text", true, true, "T", "COMMENT 2;");
    // Two blank lines part a statement from the one before it; the first got none, as the text was
    // still empty.
    EXPECT_EQ(script, "INSERT 1;\r\n\r\n\r\nCOMMENT 2;\r\n");
    ASSERT_EQ(sequence.Count(), 2);
    EXPECT_EQ(sequence.GetStatement(1)->Kind, 149);
    EXPECT_EQ(sequence.GetStatement(1)->GetArgumentText(), "T");
    // A call with a BLOB text must yield the derived statement; a plain one would make the cast
    // null and stop the test here.
    auto* blob = dynamic_cast<TIFCompileBlobStatement*>(sequence.GetStatement(1));
    ASSERT_TRUE(blob);
    EXPECT_EQ(blob->BlobTexts, QStringList({"the text"}));
    AddScriptStatement(script, &sequence, 177, false, {}, true, true, "T", QString());
    EXPECT_EQ(sequence.Count(), 2);
}
