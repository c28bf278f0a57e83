/*
 * Checks the text helpers that split, trim, unwrap, clean and escape SQL source, comparing exact
 * strings with their line breaks. Some helpers edit the variable passed to them: SplitSourceAtAs
 * returns the declarations and leaves the body behind, and ExtractLeadingComment returns the
 * comment and leaves the statement. Those tests therefore check both halves. The shared DB object
 * supplies the naming rules; a null pointer in its place makes splitting, check wrapping and
 * default cleaning leave keywords alone.
 */
#include "ibmodel/IBNames.h"
#include "ibmodel/IBSourceUtils.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {
const TIBNameRules DB;
}

TEST(IBSourceUtils, SplitSourceAtAsDeclarationsAndBody)
{
    QString src = "AS\r\nDECLARE VARIABLE X INTEGER;\r\nBEGIN\r\n  X = 1;\r\nEND";
    // The line break between the declarations and BEGIN ends up in neither half.
    const QString decl = SplitSourceAtAs(src, &DB);
    EXPECT_EQ(src, QString("BEGIN\r\n  X = 1;\r\nEND"));
    EXPECT_EQ(decl, QString("AS\r\nDECLARE VARIABLE X INTEGER;"));
}

// The cut falls before the first DECLARE FUNCTION, so the BEGIN words nested in F1 and F2 must not
// be taken for the start of the main block.
TEST(IBSourceUtils, SplitSourceKeepsSubFunctionsWithBody)
{
    QString src =
        "AS\r\nDECLARE VARIABLE V INT;\r\n"
        "DECLARE FUNCTION F1 RETURNS INT AS BEGIN RETURN 1; END\r\n"
        "DECLARE FUNCTION F2 RETURNS INT AS BEGIN IF (1=1) THEN BEGIN RETURN 2; END END\r\n"
        "BEGIN\r\n  V = F1();\r\nEND";
    const QString decl = SplitSourceAtAs(src, &DB);
    EXPECT_EQ(src, QString("DECLARE FUNCTION F1 RETURNS INT AS BEGIN RETURN 1; END\r\n"
                           "DECLARE FUNCTION F2 RETURNS INT AS BEGIN IF (1=1) THEN BEGIN RETURN "
                           "2; END END\r\nBEGIN\r\n  V = F1();\r\nEND"));
    EXPECT_TRUE(decl.startsWith("AS\r\nDECLARE VARIABLE V INT;"));
    EXPECT_FALSE(decl.contains("FUNCTION"));
}

TEST(IBSourceUtils, SplitSourceWithoutBeginOrDatabase)
{
    // With no BEGIN there is nowhere to cut: the result is empty and the source stays whole.
    QString src = "AS DECLARE VARIABLE X INT;";
    EXPECT_TRUE(SplitSourceAtAs(src, &DB).isEmpty());
    EXPECT_EQ(src, QString("AS DECLARE VARIABLE X INT;"));
    QString src2 = "BEGIN END";
    EXPECT_TRUE(SplitSourceAtAs(src2, nullptr).isEmpty());
    EXPECT_EQ(src2, QString("BEGIN END"));
    // A source that starts at BEGIN has no declarations, and the call supplies the bare AS itself.
    QString src3 = "BEGIN SUSPEND; END";
    EXPECT_EQ(SplitSourceAtAs(src3, &DB), QString("AS"));
}

// The column goes together with the comma before it, while RDB$DB_KEY in first place stays.
// Leading line breaks are dropped in the same call.
TEST(IBSourceUtils, RemoveDbKeyColumnTable)
{
    struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"SELECT A, B, RDB$DB_KEY FROM T", "SELECT A, B FROM T"},
        {"\r\n\r\nSELECT A, B, RDB$DB_KEY FROM T", "SELECT A, B FROM T"},
        {"SELECT RDB$DB_KEY, A FROM T", "SELECT RDB$DB_KEY, A FROM T"},
        {"SELECT A FROM T", "SELECT A FROM T"},
    };
    for (auto& c : cases) {
        QString s = c.in;
        RemoveDbKeyColumn(s, false);
        EXPECT_EQ(s, QString(c.out)) << c.in;
    }
}

TEST(IBSourceUtils, TrimStatementCutsSemicolonBeforeComment)
{
    // The semicolon stands before a trailing comment here, so looking at the last character alone
    // would miss it.
    EXPECT_EQ(TrimStatementText("  select 1 from t; -- note  \r\n", true),
              QString("select 1 from t -- note"));
    EXPECT_EQ(TrimStatementText("  select 1 from t;  ", false), QString("select 1 from t;"));
}

TEST(IBSourceUtils, RemoveSelectColumnsAndWords)
{
    QStringList lines{"SELECT A, B,", "  C FROM T"};
    // The name matches without regard to case, and the two lines come back joined into one.
    RemoveSelectColumns(lines, {"b"}, &DB);
    EXPECT_EQ(lines.join("\n"), QString("SELECT A,C FROM T"));
    QStringList star{"SELECT * FROM T"};
    RemoveSelectColumns(star, {"A"}, &DB);
    EXPECT_EQ(star, QStringList{"SELECT * FROM T"});
    QStringList words;
    SplitWords("A,BC", words);
    EXPECT_EQ(words, (QStringList{"A", "BC"}));
}

TEST(IBSourceUtils, UnwrapAndWrapCheck)
{
    EXPECT_EQ(UnwrapCheckCondition(&DB, "CHECK (VALUE > 0)"), QString("VALUE > 0"));
    // A pair of parentheses is removed when its two ends match each other. After one round the
    // text is "(A) OR (B)", whose first and last parentheses belong to different pairs, so
    // unwrapping stops.
    EXPECT_EQ(UnwrapCheckCondition(&DB, "((A) OR (B))"), QString("(A) OR (B)"));
    EXPECT_EQ(UnwrapCheckCondition(&DB, " /* c */ (A > 1) "), QString("/* c */ (A > 1)"));
    EXPECT_EQ(UnwrapCheckCondition(&DB, " A > 1 "), QString("A > 1"));
    EXPECT_EQ(UnwrapCheckCondition(&DB, "check(((X)))"), QString("X"));
    // An existing CHECK wrapper is taken off first, so the condition isn't wrapped twice and the
    // keyword isn't written back.
    EXPECT_EQ(WrapCheckSource(&DB, "CHECK (A > 1)", true, false), QString("(\r\nA > 1\r\n)"));
    EXPECT_EQ(WrapCheckSource(&DB, "A", false, true), QString("((\r\nA\r\n))"));
    EXPECT_EQ(WrapCheckSource(nullptr, "CHECK (A)", true, true), QString("CHECK (A)"));
}

TEST(IBSourceUtils, CleanDefaultValueTable)
{
    EXPECT_EQ(CleanDefaultValue(&DB, "DEFAULT 'abc'"), QString("abc"));
    EXPECT_EQ(CleanDefaultValue(&DB, "= 0;"), QString("0"));
    // Without a DEFAULT word the literal keeps its quotes and its doubled quote, losing just the
    // semicolon; with one, as in the next line, both are undone.
    EXPECT_EQ(CleanDefaultValue(&DB, "'it''s';"), QString("'it''s'"));
    EXPECT_EQ(CleanDefaultValue(&DB, "default 'it''s'"), QString("it's"));
    EXPECT_EQ(CleanDefaultValue(nullptr, " DEFAULT 1 "), QString("DEFAULT 1"));
}

TEST(IBSourceUtils, CommentsAndLineBreaks)
{
    // An unclosed block comment swallows the rest of the text.
    EXPECT_EQ(StripComments("A -- x\nB /* y */ C /* open"), QString("A\nB C"));
    QString t = "-- first\r\n/* second */\r\nSELECT 1";
    // Comment markers go but the blanks inside them stay, and the two comments are joined by a
    // line break.
    EXPECT_EQ(ExtractLeadingComment(t), QString(" first\r\n second "));
    EXPECT_EQ(t, QString("SELECT 1"));
    QString u = "SELECT 1 -- x";
    EXPECT_TRUE(ExtractLeadingComment(u).isEmpty());
    EXPECT_EQ(u, QString("SELECT 1 -- x"));
    EXPECT_EQ(TrimLineBreaks(QByteArray("\r\n\t x y \r\n")), QByteArray("x y"));
}

TEST(IBSourceUtils, DescriptionEscapingRoundTrip)
{
    const QString texts[] = {
        QString("it's"),
        QString("line1\r\nline2"),
        QString("a \"q\" and \\ back"),
        QString("nul") + QChar(0) + QChar(26),
        QString(),
    };
    // Escaping doubles single quotes and unescaping leaves them doubled, so the replace is needed
    // to get back to the input.
    for (const QString& s : texts)
        EXPECT_EQ(UnescapeScriptString(EscapeWideScriptLiteral(s)).replace("''", "'"), s);
    EXPECT_EQ(EscapeWideScriptLiteral("a'b\r\n"), QString("a''b\r\n"));
    EXPECT_EQ(EscapeWideScriptLiteral("q\"uote back\\slash"), QString("q\"uote back\\slash"));
    EXPECT_EQ(UnescapeScriptString("a''b\\r\\n\\x"), QString("a''b\\r\\n\\x"));
    // 65536 characters is the longest text accepted; one more yields the notice instead of the
    // data.
    EXPECT_EQ(EscapeWideScriptLiteral(QString(65536, 'x')).size(), 65536);
    EXPECT_EQ(EscapeWideScriptLiteral(QString(65537, 'x')),
              QString("'-- BLOB string is too long --'"));
}
