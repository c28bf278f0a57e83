/*
 * Checks the query builder's text helpers one by one, with no parser model behind them: quoting,
 * splitting of qualified names, recognition of aggregates, expressions and integers, character
 * classes, and the encoding of multi-line text for storage. Most tests walk a table of inputs and
 * expected results and print the input on failure, so a new case is a new row. The storage test
 * joins two helpers, taking encoded text back through the decoder.
 */
#include "sqlparse/qb/QBClasses.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// The two results differ only for text that is already wrapped in the given pair: plain quoting
// wraps it again, conditional quoting leaves it alone.
struct QuoteCase {
    QString text;
    QChar open;
    QChar close;
    QString quoted;
    QString ifNeeded;
};

TEST(QBClasses, QuoteTextAndQuoteIfNeeded)
{
    // A quote character inside the text is doubled when both ends use the same character, so a'b
    // becomes 'a''b'. With brackets nothing is doubled: a]b becomes [a]b]. Text that has only the
    // opening quote counts as unquoted and is wrapped in both columns.
    const QuoteCase cases[] = {
        {"a'b", u'\'', u'\'', "'a''b'", "'a''b'"},
        {"x", u'[', u']', "[x]", "[x]"},
        {"a]b", u'[', u']', "[a]b]", "[a]b]"},
        {"\"abc\"", u'"', u'"', "\"\"\"abc\"\"\"", "\"abc\""},
        {"\"abc", u'"', u'"', "\"\"\"abc\"", "\"\"\"abc\""},
        {"", u'"', u'"', "\"\"", "\"\""},
        {"[x]", u'[', u']', "[[x]]", "[x]"},
    };
    for (const QuoteCase& c : cases) {
        EXPECT_EQ(QuoteText(c.text, c.open, c.close), c.quoted) << c.text.toStdString();
        EXPECT_EQ(QuoteIfNeeded(c.text, c.open, c.close), c.ifNeeded) << c.text.toStdString();
    }
}

TEST(QBClasses, UnquoteText)
{
    // Text that does not begin with the opening quote comes back unchanged, and anything after the
    // closing quote is cut, so "ab"cd gives ab. An unclosed double quote loses its opener, but an
    // unclosed bracket and a lone quote character stay as they are.
    const struct {
        QString text;
        QChar open;
        QChar close;
        QString expected;
    } cases[] = {
        {"[abc]", u'[', u']', "abc"},
        {"[abc", u'[', u']', "[abc"},
        {"\"a\"\"b\"", u'"', u'"', "a\"b"},
        {"\"ab\"cd", u'"', u'"', "ab"},
        {"\"abc", u'"', u'"', "abc"},
        {"x\"y\"", u'"', u'"', "x\"y\""},
        {"\"", u'"', u'"', "\""},
        {"\"\"", u'"', u'"', ""},
        {"", u'"', u'"', ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnquoteText(c.text, c.open, c.close), c.expected) << c.text.toStdString();
}

TEST(QBClasses, QualifierAndFieldNameSplitOutsideQuotes)
{
    // The split is at the last dot outside quotes, so S.T.C gives S.T and C, and both parts keep
    // their quotes. A doubled quote does not end a quoted name, which is why the dot in "a"".b"
    // does not split. Without a dot the whole text is the field.
    const struct {
        QString name;
        QString qualifier;
        QString field;
    } cases[] = {
        {"T.C", "T", "C"},
        {"S.T.C", "S.T", "C"},
        {"abc", "", "abc"},
        {"\"a.b\".\"c\"", "\"a.b\"", "\"c\""},
        {"T.\"a.b\"", "T", "\"a.b\""},
        {"\"x.y\"", "", "\"x.y\""},
        {"\"a\"\".b\".C", "\"a\"\".b\"", "C"},
        {"T.\"a\"\".b\"", "T", "\"a\"\".b\""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ExtractQualifier(c.name, u'"', u'"'), c.qualifier) << c.name.toStdString();
        EXPECT_EQ(ExtractFieldName(c.name, u'"', u'"'), c.field) << c.name.toStdString();
    }
    // Brackets as quotes: the depth counts open and close separately.
    EXPECT_EQ(ExtractQualifier("[a.b].[c.d]", u'[', u']'), "[a.b]");
}

TEST(QBClasses, ContainsAggregateLooksAtWholeWordsBeforeAParenthesis)
{
    const QStringList names = {"SUM", "MIN", "MAX", "AVG", "COUNT"};
    // A rejected hit must not end the search: in MYSUM(1)+SUM(2) the first SUM is the tail of a
    // longer word, and only the second one counts. Matching is case-sensitive, so sum(x) is no
    // aggregate against these upper-case names.
    const struct {
        QString text;
        bool expected;
    } cases[] = {
        {"SUM (X)", true},     {"1+COUNT(*)", true},       {"(COUNT(*))", true},
        {"X, MAX(Y)", true},   {"A * AVG  (B)", true},     {"MYSUM(X)", false},
        {"SUM", false},        {"SUM X", false},           {"sum(x)", false},
        {"ACCOUNT(1) + COUNT(*)", true}, {"", false},      {"A_MIN(X)", false},
        {"ACCOUNT(1)", false}, {"MYSUM(1)+SUM(2)", true}, {"SUMX, SUM (A)", true},
        {"COUNTER + COUNT", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ContainsAggregate(c.text, names), c.expected) << c.text.toStdString();
    // Positions count from 1. Position 5 lies past the end of a three-character text and must give
    // false rather than read beyond it; position 3 in the next line is a blank, which is skipped
    // to reach the parenthesis.
    EXPECT_FALSE(IsFollowedByParen(5, "AB("));
    EXPECT_TRUE(IsFollowedByParen(3, "AB  ("));
    EXPECT_FALSE(IsPrecededByDelimiter(1, "+A"));
    EXPECT_TRUE(IsPrecededByDelimiter(2, "|A"));
}

TEST(QBClasses, ExpressionIntegerAndPositionTests)
{
    // The minus sign counts as an operator, so -3 is an expression and an integer at once.
    // 99999999999 consists of digits only but does not fit 32 bits, so it is no integer.
    const struct {
        QString text;
        bool expression;
        bool integer;
    } cases[] = {
        {"", false, false},     {"  ", false, false},    {"A", false, false},
        {"A+B", true, false},   {"F(X)", true, false},   {"A,B", true, false},
        {"A||B", true, false},  {"12", false, true},     {"-3", true, true},
        {"1.5", false, false},  {"99999999999", false, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsExpression(c.text), c.expression) << c.text.toStdString();
        EXPECT_EQ(IsInteger(c.text), c.integer) << c.text.toStdString();
    }
    // Positions count from 1 and 0 means not found. The last argument turns case sensitivity on.
    EXPECT_EQ(TextPos("b", "ABC", false), 2);
    EXPECT_EQ(TextPos("b", "ABC", true), 0);
    EXPECT_EQ(TextPos("C", "ABC", true), 3);
    EXPECT_EQ(TextPos("x", "ABC", false), 0);
}

TEST(QBClasses, CharacterTestsAreAsciiOnly)
{
    EXPECT_TRUE(TTolvCharacter::IsLetter(u'A'));
    EXPECT_TRUE(TTolvCharacter::IsLetter(u'z'));
    EXPECT_FALSE(TTolvCharacter::IsLetter(u'_'));
    // Qt's own QChar::isLetter and isDigit accept this character and the two other non-ASCII ones
    // below, so these checks would fail if the helpers were based on them.
    EXPECT_FALSE(TTolvCharacter::IsLetter(QChar(0xE9)));   // e acute
    EXPECT_FALSE(TTolvCharacter::IsLetter(QChar(0x0416))); // Cyrillic Zhe
    EXPECT_TRUE(TTolvCharacter::IsDigit(u'5'));
    EXPECT_FALSE(TTolvCharacter::IsDigit(QChar(0x0663))); // Arabic-Indic three
    EXPECT_FALSE(TTolvCharacter::IsDigit(u'a'));
    const QChar list[] = {u'a', u'b', u'c'};
    // The last argument is the index of the last element to look at, not a count: "c" sits at
    // index 2 and is missed when the search ends at 1.
    EXPECT_TRUE(TTolvCharacter::InArray(u'c', list, 2));
    EXPECT_FALSE(TTolvCharacter::InArray(u'c', list, 1));
}

TEST(QBClasses, StoredTextRoundTrip)
{
    const QString texts[] = {"SELECT *\r\nFROM \"T\"", "\nabc", "plain", "", "a\tb\r\n",
                             "WHERE \"#A\" = '#'", "\"#10\"", "#", "\"##\n#\"", "a\n#5"};
    for (const QString& text : texts) {
        const QString stored = EncodeStoredText(text, u'"', u'#');
        ASSERT_TRUE(stored.startsWith(u'"') && stored.endsWith(u'"')) << stored.toStdString();
        // The INI reader takes the outer pair of quotes off.
        const QString read = stored.mid(1, stored.size() - 2);
        EXPECT_EQ(DecodeStoredText(read, u'"', u'#'), text) << stored.toStdString();
    }
    // Inside the outer pair the text is a row of quoted pieces and character codes: an empty
    // piece, #10 for the line feed, then "abc". In the next line both line-end characters become
    // codes between the pieces "a" and "b".
    EXPECT_EQ(EncodeStoredText("\nabc", u'"', u'#'), "\"\"\"#10\"abc\"\"");
    EXPECT_EQ(EncodeStoredText("a\r\nb", u'"', u'#'), "\"\"a\"#13#10\"b\"\"");
    // A "#" right after a quote becomes a code run; texts without the pair stay byte-for-byte.
    EXPECT_EQ(EncodeStoredText("\"#", u'"', u'#'), "\"\"\"\"\"#35\"\"\"");
    // A lone "#" would stand right after the opening quote, so it is written as its code 35
    // between two empty pieces. In a#b it follows a letter and stays as it is.
    EXPECT_EQ(EncodeStoredText("#", u'"', u'#'), "\"\"\"#35\"\"\"");
    EXPECT_EQ(EncodeStoredText("a#b", u'"', u'#'), "\"\"a#b\"\"");
    // Stored before the pair was written as a code run: read as it always was.
    EXPECT_EQ(DecodeStoredText("\"a\"\"#b\"", u'"', u'#'), "a");
    // A code that does not convert adds nothing.
    EXPECT_EQ(DecodeStoredText("\"a\"#x\"b\"", u'"', u'#'), "ab");
}

TEST(QBClasses, UpperCaseList)
{
    QStringList list = {"sum", "My_Func"};
    UpperCaseList(&list);
    EXPECT_EQ(list, QStringList({"SUM", "MY_FUNC"}));
    // A null list has to be accepted; the check is that the call returns.
    UpperCaseList(nullptr);
}

} // namespace
