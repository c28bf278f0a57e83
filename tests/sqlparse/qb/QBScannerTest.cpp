/*
 * Runs the SQL scanner over short texts and checks the tokens, their kinds and places, the bracket
 * level, the quoting helpers and the errors. SetText already reads the first token, so the loops
 * record the current token first and then call NextToken, until Kind contains qtkEnd. Peeking and
 * skipping are checked against the scanner's public state, which they have to restore or
 * recompute. At the end, randomly altered texts check that scanning always comes to a stop.
 */
#include "sqlparse/qb/QBScanner.h"

#include <QStringList>

#include <gtest/gtest.h>

#include <random>

using namespace harlock;

namespace {

// A token can have several kinds at once. They are joined with + in the order of the table below,
// so a star reads "Delimiter+Arithmetic", and a token without any of these kinds reads "-".
QString kindNames(TQBTokenKinds kind)
{
    static const struct {
        TQBTokenKind bit;
        const char* name;
    } names[] = {
        {qtkKeyword, "Keyword"},       {qtkFunction, "Function"},
        {qtkDelimiter, "Delimiter"},   {qtkNumber, "Number"},
        {qtkDecimal, "Decimal"},       {qtkString, "String"},
        {qtkQuoteMark, "QuoteMark"},   {qtkBlank, "Blank"},
        {qtkLineBreak, "LineBreak"},   {qtkEnd, "End"},
        {qtkIdentifier, "Identifier"}, {qtkArithmetic, "Arithmetic"},
        {qtkComparison, "Comparison"}, {qtkBoolean, "Boolean"},
        {qtkExtraOperator, "ExtraOperator"},
    };
    QStringList parts;
    for (const auto& n : names)
        if (kind & n.bit)
            parts << QString::fromLatin1(n.name);
    return parts.isEmpty() ? QStringLiteral("-") : parts.join(u'+');
}

// A scanner over a whole statement: offsets 0, so lines and columns count from 1.
struct Scanner : TQBSQLScanner {
    Scanner()
    {
        LineOffset = 0;
        ColumnOffset = 0;
    }
};

// Every token up to the end as "text/kinds", joined by " | ".
QString dump(const QString& text)
{
    Scanner scanner;
    scanner.SetText(text);
    QStringList tokens;
    // Every read should use up at least one character, so the guard is reached just by a scanner
    // that stands still. The loop then ends, and the check after it reports the text instead of
    // hanging.
    for (int guard = 0; !(scanner.Kind & qtkEnd) && guard <= text.size() + 1; ++guard) {
        tokens << scanner.Token + u'/' + kindNames(scanner.Kind);
        QString next;
        scanner.NextToken(next);
    }
    EXPECT_TRUE(scanner.Kind & qtkEnd) << text.toStdString();
    return tokens.join(QStringLiteral(" | "));
}

// Every token up to the end as "text@line:column".
QStringList places(TQBSQLScanner& scanner, const QString& text)
{
    scanner.SetText(text);
    QStringList seen;
    // The end token is not recorded. Line and column are those of the token, not of the scan
    // position, which is already behind it.
    while (!(scanner.Kind & qtkEnd)) {
        seen << QStringLiteral("%1@%2:%3")
                    .arg(scanner.Token)
                    .arg(scanner.TokenLine)
                    .arg(scanner.TokenColumn);
        QString next;
        scanner.NextToken(next);
    }
    return seen;
}

// Each row gives a text and the complete list of its tokens. The list is compared as one string,
// so an extra, lost or wrongly classed token fails the row.
TEST(QBScanner, TokenTable)
{
    // Quotes are dropped from a token, but "A.B" keeps them: without them the name could not be
    // told from B qualified by A. With a blank as well, as in "A.B C", the token is a plain String
    // and loses its quotes. A semicolon ends the scan, so "a;b" yields just a.
    const struct {
        QString text;
        QString tokens;
    } cases[] = {
        // Longest operator first.
        {"a<=b", "a/Identifier | <=/Comparison | b/Identifier"},
        {"a<>b", "a/Identifier | <>/Comparison | b/Identifier"},
        {"a!=b", "a/Identifier | !/Delimiter | =/Comparison | b/Identifier"},
        {"a >= 1", "a/Identifier | >=/Comparison | 1/Number"},
        // LIKE with a blank on each side is one comparison operator, as written.
        {"x like 'A%'", "x/Identifier |  like /Comparison | A%/String"},
        {"x LIKE  'A%'", "x/Identifier |  LIKE /Comparison | A%/String"},
        {"x like'A%'", "x/Identifier | like/Keyword | A%/String"},
        {"x likeness", "x/Identifier | likeness/Identifier"},
        // The bar is no delimiter: || needs blanks around it to stand alone.
        {"a || b", "a/Identifier | ||/Arithmetic | b/Identifier"},
        {"a||b", "a||b/-"},
        {"a+b", "a/Identifier | +/Delimiter+Arithmetic | b/Identifier"},
        {"a*2", "a/Identifier | */Delimiter+Arithmetic | 2/Number"},
        // Quoted texts keep doubled quotes; an empty string is a token.
        {"'It''s'", "It''s/String"},
        {"'' ", "/String"},
        {"x=''", "x/Identifier | =/Comparison | /String"},
        {"'a\"b'", "a\"b/String"},
        {"\"My Col\"", "My Col/String+Identifier"},
        {"\"A\"\"B\"", "A\"\"B/String+Identifier"},
        {"\"A.B\"", "\"A.B\"/String+Identifier"},
        {"\"A.B C\"", "A.B C/String"},
        {"\"A.\"", "A./String"},
        {"T.\"Col\"", "T/Identifier | ./Delimiter | Col/String+Identifier"},
        // Numbers and decimals.
        {"12.50", "12.50/Decimal"},
        {"x=12.50", "x/Identifier | =/Comparison | 12.50/Decimal"},
        {"12.50 ", "12.50/Decimal"},
        {"(12.50)", "(/Delimiter | 12.50/Decimal | )/Delimiter"},
        {"12.5.1", "12/Number | ./Delimiter | 5/Number | ./Delimiter | 1/Number"},
        {"1.5x", "1/Number | ./Delimiter | 5x/-"},
        {"T.5", "T/Identifier | ./Delimiter | 5/Number"},
        // NULL after a comparison is a value, elsewhere a keyword.
        {"a = NULL", "a/Identifier | =/Comparison | NULL/Number"},
        {"a=null", "a/Identifier | =/Comparison | null/Number"},
        {"a IS NULL", "a/Identifier | IS/Keyword | NULL/Keyword"},
        {"a = 'NULL'", "a/Identifier | =/Comparison | NULL/String"},
        // Every line end and every blank separates words.
        {"SELECT a\nFROM t", "SELECT/Keyword | a/Identifier | FROM/Keyword | t/Identifier"},
        {"SELECT a\r\nFROM t", "SELECT/Keyword | a/Identifier | FROM/Keyword | t/Identifier"},
        {"SELECT a\rFROM t", "SELECT/Keyword | a/Identifier | FROM/Keyword | t/Identifier"},
        {"SELECT a\tFROM t", "SELECT/Keyword | a/Identifier | FROM/Keyword | t/Identifier"},
        {"SELECT a\fFROM t", "SELECT/Keyword | a/Identifier | FROM/Keyword | t/Identifier"},
        {"SELECT a\vFROM t", "SELECT/Keyword | a/Identifier | FROM/Keyword | t/Identifier"},
        {"SELECT a\n\r\n\rFROM t", "SELECT/Keyword | a/Identifier | FROM/Keyword | t/Identifier"},
        {"x.*\nFROM", "x/Identifier | ./Delimiter | */Delimiter+Arithmetic | FROM/Keyword"},
        {"12.5\n", "12.5/Decimal"},
        // Word classes.
        {"SUM(x)", "SUM/Function | (/Delimiter | x/Identifier | )/Delimiter"},
        {"ALL ANY EXISTS", "ALL/Keyword+Function | ANY/Keyword+Function | EXISTS/Function"},
        {"select True false", "select/Keyword | True/Boolean | false/Boolean"},
        {"_x $y", "_x/- | $y/-"},
        {"a;b", "a/Identifier"},
        // The last character always closes a quote.
        {"x = 'a''", "x/Identifier | =/Comparison | a'/String"},
        {":p", ":/Delimiter | p/Identifier"},
        // Comments are skipped, nested ones too.
        {"a -- note\r\nb", "a/Identifier | b/Identifier"},
        {"a--note\r\nb", "a/Identifier | b/Identifier"},
        {"a -- to the end", "a/Identifier"},
        {"a -- note\nb", "a/Identifier | b/Identifier"},
        {"a -- note\rb", "a/Identifier | b/Identifier"},
        {"a /* x /* y */ z */ b", "a/Identifier | b/Identifier"},
        {"a/*x*/b", "a/Identifier | b/Identifier"},
        {"a /* never closed", "a/Identifier"},
        {"", ""},
    };
    // A decimal needs digits on both sides of a single dot. "12.5.1" therefore falls into five
    // tokens, and "1.5x" into 1, the dot and 5x, which has no kind. LIKE counts as a comparison
    // only with blanks around it; before a quote without a blank it stays a keyword.
    for (const auto& c : cases)
        EXPECT_EQ(dump(c.text), c.tokens) << c.text.toStdString();
}

TEST(QBScanner, BlockCommentLevelStopsAfterThousandCharacters)
{
    // The skipping gives up after 1000 characters behind the opening mark, so 500 of the 1500
    // letters come back as an identifier. The closing mark then has no comment to close and is
    // read as two operators.
    const QString text = "/*" + QString(1500, u'x') + " */ y";
    EXPECT_EQ(dump(text), QString(500, u'x') + "/Identifier | */Delimiter+Arithmetic | "
                                               "//Delimiter+Arithmetic | y/Identifier");
    // A comment under the cap, nested in one that is cut, ends its own level only.
    const QString nested = "/* /*" + QString(10, u'a') + "*/" + QString(1200, u'b') + "*/ z";
    const QString tokens = dump(nested);
    EXPECT_TRUE(tokens.endsWith("*/Delimiter+Arithmetic | //Delimiter+Arithmetic | z/Identifier"))
        << tokens.toStdString();
    // The blank and the 14 characters of the inner comment take up just 3 of the outer level's
    // 1000. So 997 of the 1200 letters are skipped and the first token has the remaining 203.
    EXPECT_TRUE(tokens.startsWith(QString(1200 - (1000 - 3), u'b') + "/Identifier"))
        << tokens.left(40).toStdString();
}

TEST(QBScanner, BlanksBefore)
{
    // A comment counts as one blank whatever its length, and so does a CR LF pair. In the first
    // row three blanks, the comment and one more blank make 5. A line comment and its line end
    // count as one together. Quoted tokens report 0 even when a blank stands before the quote.
    const struct {
        QString text;
        QString token;
        int blanks;
    } cases[] = {
        {"a   /* c */ b", "b", 5},
        {"a b", "b", 1},
        {"a\r\n  b", "b", 3},
        {"a -- c\r\nb", "b", 2},
        {"a\n\tb", "b", 2},
        {"a\r\fb", "b", 2},
        {"a -- c\nb", "b", 2},
        {"a 'x'", "x", 0},
        {"a ''", "", 0},
        {"a,b", ",", 0},
        {"a    b", "b", 4},
    };
    for (const auto& c : cases) {
        Scanner scanner;
        scanner.SetText(c.text);
        QString token;
        // The first token was read by SetText, so this single call gives the second one, which the
        // table describes.
        scanner.NextToken(token);
        EXPECT_EQ(token, c.token) << c.text.toStdString();
        EXPECT_EQ(scanner.BlanksBefore, c.blanks) << c.text.toStdString();
    }
}

TEST(QBScanner, LineAndColumnOfTokens)
{
    const QString text = "SELECT a,\r\n  b /* c */ FROM\r\n 'x\r\ny' t";
    // The offsets place a fragment inside a larger text. The line offset moves all lines, but the
    // column offset applies to the first line alone: with 2 and 4, SELECT goes from 1:1 to 3:5,
    // while b goes from 2:3 to 4:3. A quoted token starts at its first content character, so x is
    // at column 3, behind its quote in column 2.
    const struct {
        int lineOffset;
        int columnOffset;
        QStringList expected;
    } cases[] = {
        {0, 0, {"SELECT@1:1", "a@1:8", ",@1:9", "b@2:3", "FROM@2:13", "x\r\ny@3:3", "t@4:4"}},
        {2, 4, {"SELECT@3:5", "a@3:12", ",@3:13", "b@4:3", "FROM@4:13", "x\r\ny@5:3", "t@6:4"}},
    };
    for (const auto& c : cases) {
        TQBSQLScanner scanner;
        scanner.LineOffset = c.lineOffset;
        scanner.ColumnOffset = c.columnOffset;
        EXPECT_EQ(places(scanner, text), c.expected) << c.lineOffset;
    }
}

// CR LF, a lone LF and a lone CR each end one line: in the text, in comments and in
// quoted contents.
TEST(QBScanner, EveryLineEndFormCountsOneLine)
{
    for (const QString& end :
         {QStringLiteral("\r\n"), QStringLiteral("\n"), QStringLiteral("\r")}) {
        // Four line ends make five lines, one of them inside a block comment, one after a line
        // comment and one inside a quoted text. Counting CR LF twice, or missing a lone CR, would
        // shift the places of the later tokens.
        const QString text =
            "SELECT a," + end + "  b /* c" + end + "*/ FROM -- x" + end + " 'x" + end + "y' t";
        Scanner scanner;
        EXPECT_EQ(places(scanner, text), QStringList({"SELECT@1:1", "a@1:8", ",@1:9", "b@2:3",
                                                      "FROM@3:4", "x" + end + "y@4:3", "t@5:4"}))
            << end.size();
    }
}

TEST(QBScanner, TokenStartIsTheOffsetInTheText)
{
    Scanner scanner;
    // Offsets count from 1 and point behind an opening quote. SELECT fills 1 to 6, two blanks and
    // the quote follow, and so A B starts at 10 and the comma after its closing quote is at 14.
    const QString text = "SELECT  \"A B\", 'x'";
    scanner.SetText(text);
    QStringList seen;
    while (!(scanner.Kind & qtkEnd)) {
        seen << QStringLiteral("%1@%2").arg(scanner.Token).arg(scanner.TokenStart);
        QString next;
        scanner.NextToken(next);
    }
    EXPECT_EQ(seen, QStringList({"SELECT@1", "A B@10", ",@14", "x@17"}));
}

TEST(QBScanner, UnterminatedString)
{
    // The error gives the place of the first character behind the open quote, as in 1:9 for a
    // quote in column 8. When nothing follows the quote there is no content to name, and the error
    // carries the token before it, SELECT at 1:1.
    const struct {
        QString text;
        QString token;
        int line;
        int column;
    } cases[] = {
        {"SELECT 'abc", "abc", 1, 9},
        {"SELECT\r\n  \"abc", "abc", 2, 4},
        {"SELECT '", "SELECT", 1, 1},
    };
    for (const auto& c : cases) {
        Scanner scanner;
        try {
            scanner.SetText(c.text);
            QString token;
            // Ten reads are more than these texts have tokens, so a scanner that misses the open
            // quote gets past the loop and is reported below.
            for (int i = 0; i < 10; ++i)
                scanner.NextToken(token);
            ADD_FAILURE() << "no error for " << c.text.toStdString();
        } catch (const EQBParserError& error) {
            EXPECT_EQ(error.Code(), 3) << c.text.toStdString();
            EXPECT_EQ(error.Message(), "Unterminated string.");
            EXPECT_EQ(error.Token(), c.token) << c.text.toStdString();
            EXPECT_EQ(error.Line(), c.line) << c.text.toStdString();
            EXPECT_EQ(error.Position(), c.column) << c.text.toStdString();
        }
    }
}

TEST(QBScanner, PeekTokenRestoresTheScanState)
{
    Scanner scanner;
    scanner.SetText("SELECT (a\r\n) FROM t");
    QString token;
    scanner.NextToken(token);
    ASSERT_EQ(token, "(");
    // Reads the scanner anew on each call, as the lambda captures by reference. Comparing two of
    // these strings compares eight values at once.
    auto state = [&] {
        return QStringLiteral("%1|%2|%3|%4|%5|%6|%7|%8")
            .arg(scanner.Token)
            .arg(scanner.Position)
            .arg(scanner.Line)
            .arg(scanner.Column)
            .arg(int(scanner.Kind))
            .arg(scanner.BracketLevel)
            .arg(scanner.BlanksBefore)
            .arg(scanner.TokenStart);
    };
    const QString before = state();
    ASSERT_EQ(scanner.BlanksBefore, 1);
    QString peeked;
    scanner.PeekToken(peeked);
    EXPECT_EQ(peeked, "a");
    // The kind of the peeked token goes to its own field, as Kind still has to describe the
    // current token.
    EXPECT_EQ(scanner.PeekedKind, TQBTokenKinds(qtkIdentifier));
    EXPECT_EQ(state(), before);
    scanner.NextToken(token);
    scanner.NextToken(token);
    EXPECT_EQ(token, ")");
    // The level has already dropped when the closing bracket is the current token, just as it has
    // already risen at an opening one.
    EXPECT_EQ(scanner.BracketLevel, 0);
    EXPECT_EQ(scanner.GetPeekKind(), TQBTokenKinds(qtkKeyword));
    EXPECT_EQ(scanner.Token, ")");

    // Also when the peeked read raises.
    scanner.SetText("a 'open");
    const QString beforeError = state();
    // The peek runs into an open quote and raises. Position, token and quote state must be put
    // back on this path too, or the next read would start inside the quote.
    EXPECT_THROW(scanner.PeekToken(peeked), EQBParserError);
    EXPECT_EQ(state(), beforeError);
    EXPECT_FALSE(scanner.InQuote);
}

// A peek before every read changes nothing the reads return: not an empty string's quotes,
// not the blanks counted before a token.
TEST(QBScanner, PeekingBeforeEveryReadLeavesTheTokensAsTheyAre)
{
    const QString texts[] = {
        "SELECT '' FROM t",       "a = '''' AND b = ''",       "x = \"\" ",
        "f(a,   b)  /* c */ 'd'", "SELECT 'it''s', \"\"\"q\"",
    };
    for (const QString& text : texts) {
        // Reads the whole text once with a peek before each read and once without. The first token
        // is not listed, since SetText has consumed it before the loop. Blanks are part of the
        // record because a peek passes over them and must not use them up.
        auto tokens = [&](bool peek) {
            Scanner scanner;
            scanner.SetText(text);
            QStringList read;
            for (int guard = 0; !(scanner.Kind & qtkEnd) && guard <= text.size() + 1; ++guard) {
                QString peeked;
                if (peek)
                    scanner.PeekToken(peeked);
                QString next;
                scanner.NextToken(next);
                if (peek) {
                    EXPECT_EQ(peeked, next) << text.toStdString();
                }
                read << next + u'/' + kindNames(scanner.Kind) + u'/' +
                            QString::number(scanner.BlanksBefore);
            }
            return read.join(QStringLiteral(" | "));
        };
        EXPECT_EQ(tokens(true), tokens(false)) << text.toStdString();
    }
}

TEST(QBScanner, BracketLevelCountsOutsideQuotes)
{
    Scanner scanner;
    scanner.SetText("((a) '(' \"(\"");
    QStringList levels;
    while (!(scanner.Kind & qtkEnd)) {
        levels << QString::number(scanner.BracketLevel);
        QString token;
        scanner.NextToken(token);
    }
    // The brackets in the two quoted texts leave the level at 1. The closing bracket before them
    // shows 1 and not 2, because a token is listed with the level after it.
    EXPECT_EQ(levels, QStringList({"1", "2", "2", "1", "1", "1"}));
}

TEST(QBScanner, SkipMovesOverQuotesAndBrackets)
{
    Scanner scanner;
    scanner.SetText("(a 'b(' c) d");
    // Skip moves by characters and not by tokens, and it stops at either end of the text. Position
    // 1 is before the first character, so the opening bracket is not counted yet.
    scanner.Skip(-100);
    EXPECT_EQ(scanner.Position, 1);
    EXPECT_EQ(scanner.BracketLevel, 0);
    scanner.Skip(6); // past "(a 'b("
    EXPECT_EQ(scanner.Position, 7);
    // Two opening brackets were passed, but the second lies inside the quotes, so the level is 1.
    EXPECT_EQ(scanner.BracketLevel, 1);
    EXPECT_TRUE(scanner.InQuote);
    EXPECT_EQ(scanner.QuoteChar, QChar(u'\''));
    EXPECT_EQ(scanner.Token, "");
    scanner.Skip(4); // past "' c)"
    EXPECT_FALSE(scanner.InQuote);
    EXPECT_EQ(scanner.BracketLevel, 0);
    // Moving back has to undo what was passed: the closing bracket no longer counts and the
    // scanner is inside the quotes again, in the same state as after the first six characters.
    scanner.Skip(-4);
    EXPECT_TRUE(scanner.InQuote);
    EXPECT_EQ(scanner.BracketLevel, 1);
    EXPECT_FALSE(scanner.Kind & qtkEnd);
    // The end position is one behind the last character, here 13 for a text of 12.
    scanner.Skip(100);
    EXPECT_EQ(scanner.Position, scanner.TextLength + 1);
    EXPECT_TRUE(scanner.Kind & qtkEnd);
}

TEST(QBScanner, QuotingTable)
{
    TQBSQLScanner scanner;
    // QuotedNamePart takes the text as one name, QuotedQualifiedName as names joined by dots. "T.A
    // B" therefore becomes "T.A B" in quotes as a whole in the first case, and T."A B" in the
    // second. Quotes that are not needed are removed by the first and kept by the second. Reserved
    // words and function names need quotes in any letter case, as do names with a letter outside
    // ASCII.
    const struct {
        QString text;
        bool needs;
        QString part;
        QString qualified;
    } cases[] = {
        {"", false, "", ""},
        {"*", false, "*", "*"},
        {" * ", false, " * ", " * "},
        {"ABC", false, "ABC", "ABC"},
        {"abc", false, "abc", "abc"},
        {"A_1", false, "A_1", "A_1"},
        {"1A", true, "\"1A\"", "\"1A\""},
        {"A B", true, "\"A B\"", "\"A B\""},
        {"SELECT", true, "\"SELECT\"", "\"SELECT\""},
        {"select", true, "\"select\"", "\"select\""},
        {"COUNT", true, "\"COUNT\"", "\"COUNT\""},
        {"A.B", true, "\"A.B\"", "A.B"},
        {"T.A B", true, "\"T.A B\"", "T.\"A B\""},
        {"S.SELECT", true, "\"S.SELECT\"", "S.\"SELECT\""},
        {"T.*", true, "\"T.*\"", "T.*"},
        {"\"ABC\"", false, "ABC", "\"ABC\""},
        {"\"A\"\"B\"", false, "\"A\"\"B\"", "\"A\"\"B\""},
        {"A\"B", true, "\"A\"\"B\"", "\"A\"\"B\""},
        {"A.\"b c\"", false, "A.\"b c\"", "A.\"b c\""},
        {"\"my.t\".X", false, "\"my.t\".X", "\"my.t\".X"},
        {QString(QChar(0xC4)), true, "\"" + QString(QChar(0xC4)) + "\"",
         "\"" + QString(QChar(0xC4)) + "\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(scanner.NeedsQuotes(c.text), c.needs) << c.text.toStdString();
        EXPECT_EQ(scanner.QuotedNamePart(c.text), c.part) << c.text.toStdString();
        EXPECT_EQ(scanner.QuotedQualifiedName(c.text), c.qualified) << c.text.toStdString();
    }
    // Switched off, the methods add no quotes, but QuotedNamePart still removes those that are not
    // needed.
    scanner.QuoteIdentifiers = false;
    EXPECT_EQ(scanner.QuotedNamePart("A B"), "A B");
    EXPECT_EQ(scanner.QuotedNamePart("\"ABC\""), "ABC");
    EXPECT_EQ(scanner.QuotedQualifiedName("T.A B"), "T.A B");
}

TEST(QBScanner, RequoteStringAndUnquote)
{
    TQBSQLScanner scanner;
    // Quotes come back only when the text had them and holds a dot within a longer name; a lone
    // dot stays bare. Text that still has its quotes is not quoted twice.
    const struct {
        QString text;
        bool wasQuoted;
        QString expected;
    } requote[] = {
        {"A.B", true, "\"A.B\""},   {"A.B", false, "A.B"}, {"\"A.B\"", true, "\"A.B\""},
        {"AB", true, "AB"},         {".", true, "."},      {"A\"\".B", true, "\"A\"\".B\""},
    };
    for (const auto& c : requote) {
        QString result;
        scanner.RequoteDottedIdentifier(c.text, c.wasQuoted, result);
        EXPECT_EQ(result, c.expected) << c.text.toStdString();
    }
    scanner.QuoteIdentifiers = false;
    QString unchanged;
    scanner.RequoteDottedIdentifier("A.B", true, unchanged);
    EXPECT_EQ(unchanged, "A.B");

    // A text that already begins and ends with a quote is returned as it is, so 'x' does not
    // change. A single quote mark is too short to be such a pair and becomes four: the outer two
    // and the doubled one between them.
    const struct {
        QString text;
        QString quoted;
    } strings[] = {
        {"O'Brien", "'O''Brien'"}, {"'x'", "'x'"}, {"", "''"}, {"'", "''''"}, {"''", "''"},
        {"a'", "'a'''"},
    };
    for (const auto& c : strings)
        EXPECT_EQ(scanner.QuotedString(c.text), c.quoted) << c.text.toStdString();

    // Quotes are removed only as a pair, and doubled ones inside then become single. A lone quote
    // mark, or one without its partner at the end, is left alone.
    const struct {
        QString text;
        QString plain;
    } unquote[] = {
        {"\"A\"\"B\"", "A\"B"}, {"\"", "\""}, {"ABC", "ABC"}, {"\"\"", ""}, {"\"A", "\"A"},
    };
    for (const auto& c : unquote)
        EXPECT_EQ(scanner.UnquotedIdentifier(c.text), c.plain) << c.text.toStdString();
}

TEST(QBScanner, WordListsAndBooleanTexts)
{
    TQBSQLScanner scanner;
    EXPECT_TRUE(scanner.IsKeyword("from"));
    EXPECT_TRUE(scanner.IsKeyword("VarChar"));
    EXPECT_FALSE(scanner.IsKeyword("FROMX"));
    EXPECT_TRUE(scanner.IsFunctionName("count"));
    // The scanner still gives an EXISTS token the Function kind, as the token table shows, so this
    // list alone does not decide the kind.
    EXPECT_FALSE(scanner.IsFunctionName("EXISTS"));
    EXPECT_TRUE(scanner.IsComparisonOperator(" like "));
    EXPECT_TRUE(scanner.IsComparisonOperator2("<>"));
    EXPECT_TRUE(scanner.IsArithmeticOperator("||"));
    EXPECT_FALSE(scanner.IsExtraOperator("+"));
    Scanner semicolon;
    semicolon.SetText(";");
    EXPECT_EQ(semicolon.Token, ";");
    // The semicolon is kept as the token text, but its kind is the end and nothing else, which is
    // why loops that wait for qtkEnd stop there.
    EXPECT_EQ(semicolon.Kind, TQBTokenKinds(qtkEnd));
    // Blanks around an entry and quotes enclosing it are removed, and an empty entry between two
    // commas is dropped.
    EXPECT_EQ(TQBSQLScanner::SplitWordList("a, b,\"c d\",,e"), QStringList({"a", "b", "c d", "e"}));
    EXPECT_EQ(scanner.GetBooleanText(true), "True");
    // The new text replaces the old one, so False is no longer a constant afterwards. The
    // comparison ignores case.
    scanner.SetBooleanText(false, "Nein");
    EXPECT_TRUE(scanner.IsBooleanConstant("NEIN"));
    EXPECT_FALSE(scanner.IsBooleanConstant("False"));
}

TEST(QBScanner, ErrorMessages)
{
    const struct {
        int code;
        QString message;
    } cases[] = {
        {1, "Invalid token 'x' at position 3 of line 2."},
        {2, "Unexpected end of statement."},
        {3, "Unterminated string."},
        {4, "Field 'x' not found."},
        {5, "Inadmissible JOIN expression."},
        {6, "General parsing error"},
        {7, "Unknown error (#7)."},
        {9, "Illegal token 'x' in ORDER BY clause"},
        {10, "Illegal token 'x' in GROUP BY clause"},
        {42, "Unknown error (#42)."},
    };
    for (const auto& c : cases) {
        const EQBParserError error(c.code, 2, 3, "x");
        EXPECT_EQ(error.Message(), c.message) << c.code;
        EXPECT_EQ(error.Code(), c.code);
    }
    const EQBParserError onlySelect(8, 1, 1, "INSERT");
    // Only the beginning is compared, so the message may go on after these two lines.
    EXPECT_TRUE(onlySelect.Message().startsWith(
        "Invalid token 'INSERT' at position 1 of line 1. Only select mode enabled.\r\n"
        "To create a non-SELECT query, turn off the 'Only select' mode."));
    const EPassCountError pass(1, 2, "t");
    EXPECT_EQ(pass.Message(), "General parsing error");
}

// Random byte mutations of SQL texts: the scanner always reaches the end, and the only
// failure it raises is its own.
TEST(QBScanner, MutatedTextsEndOrRaiseParserErrors)
{
    const QStringList texts = {
        "SELECT C.NAME, SUM(O.TOTAL) AS T FROM CUSTOMER C\r\n"
        "  LEFT OUTER JOIN ORDERS O ON (C.ID = O.CUSTOMER_ID)\r\n"
        "WHERE O.TOTAL > 12.50 AND C.NAME LIKE 'A%' /* c */ GROUP BY C.NAME",
        "INSERT INTO \"My T\" (A, \"B c\") VALUES (1, 'O''Brien') -- x\r\n",
        "UPDATE T SET A = NULL WHERE B <> :P || 'x'",
    };
    // The fixed seed makes each run produce the same texts, so a failure can be repeated.
    std::mt19937 random(97);
    // Characters that open, close or separate tokens, plus a few letters and digits. The index
    // below leaves out the zero that ends the array.
    const char alphabet[] = "'\"()-/*.\r\n ;:|<>=!aZ09";
    for (int round = 0; round < 3000; ++round) {
        QString text = texts[round % texts.size()];
        const int edits = 1 + int(random() % 6);
        for (int e = 0; e < edits; ++e) {
            // The place may be one behind the last character, where an insertion appends. The
            // added 1 also keeps the divisor above zero when earlier edits have emptied the text.
            const int at = int(random() % (text.size() + 1));
            switch (random() % 3) {
            case 0:
                text.insert(at, QChar(alphabet[random() % (sizeof(alphabet) - 1)]));
                break;
            case 1:
                text.remove(at, 1 + int(random() % 4));
                break;
            default:
                // Behind the last character there is nothing to replace, so that draw changes
                // nothing. The new character stays below 0x3000 and thus never is half of a
                // surrogate pair.
                if (at < text.size())
                    text[at] = QChar(char16_t(random() % 0x3000));
            }
        }
        Scanner scanner;
        try {
            scanner.SetText(text);
            QString token;
            int reads = 0;
            while (!(scanner.Kind & qtkEnd)) {
                scanner.NextToken(token);
                // Allows one read per character and one for the end. A scanner that stops
                // advancing fails here instead of looping for ever.
                ASSERT_LE(++reads, text.size() + 1) << text.toStdString();
            }
        } catch (const EQBParserError&) {
        }
    }
}

} // namespace
