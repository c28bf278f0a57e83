/*
 * Pins down the edge behaviour of the text helpers: delimited paths, file name cleaning, SQL
 * escaping, quoting, blank trimming, substring search and line splitting, plus the catch order of
 * the exception types. Most cases pass a literal through one helper and compare the whole result.
 * Split, Join and SplitFirst answer through reference arguments instead, so their variables carry
 * the outcome from one step to the next.
 */
#include "foundation/util/StringHelpers.h"

#include <gtest/gtest.h>

namespace harlock {
namespace {

TEST(StringHelpers, DelimitedPaths)
{
    // The text is trimmed before the delimiter goes on, and text of blanks alone stays empty
    // instead of turning into a lone delimiter.
    EXPECT_EQ(DString::IncludeTrailingDelimiter("  a\\b  "), QByteArray("a\\b\\"));
    EXPECT_EQ(DString::IncludeTrailingDelimiter("a\\"), QByteArray("a\\"));
    EXPECT_EQ(DString::IncludeTrailingDelimiter("   "), QByteArray());
    EXPECT_EQ(DString::IncludeTrailingDelimiter("a", "::"), QByteArray("a::"));

    TByteArrayList parts;
    // An empty delimiter stands for the backslash here. The same parts list serves all three
    // calls, so Split has to replace its content rather than append.
    DString::Split("a\\\\b", {}, parts, false);
    EXPECT_EQ(parts, (TByteArrayList{"a", "", "b"}));
    DString::Split("a\\\\b", "\\", parts, true);
    EXPECT_EQ(parts, (TByteArrayList{"a", "b"}));
    DString::Split("x--y--", "--", parts, false);
    EXPECT_EQ(parts, (TByteArrayList{"x", "y", ""}));

    QByteArray joined = "stale";
    // The leading empty part leaves no delimiter at the front, d falls outside the limit of 2, and
    // the stale text is replaced.
    DString::Join({"", "b", "c", "d"}, 2, joined, "/");
    EXPECT_EQ(joined, QByteArray("b/c"));

    EXPECT_EQ(DString::LastPart("a\\b\\c\\"), QByteArray("c"));
    EXPECT_EQ(DString::LastPart(""), QByteArray());
    EXPECT_EQ(DString::ParentPart("a\\b\\c"), QByteArray("a\\b\\"));
    EXPECT_EQ(DString::ParentPart("c"), QByteArray("\\"));
    EXPECT_EQ(DString::ParentPart(""), QByteArray());

    EXPECT_EQ(DString::RemoveAll({"a", "b", "a", "A"}, "a"), (TByteArrayList{"b", "A"}));
}

TEST(StringHelpers, CleanFileNameDropsWhatAFileNameCannotHold)
{
    // A run of bad characters gives a single blank: the seven between x and y in the sixth row
    // shrink to one. A blank at the end stays, as the closing quote shows.
    const std::pair<const char*, const char*> cases[] = {
        {"ORDERS", "ORDERS"},
        {"a/b\\c", "a b c"},
        // No blank at the start, and never two in a row.
        {"\"quoted\"", "quoted "},
        {"a::b", "a b"},
        {":a", "a"},
        {"x?*[]<>|y", "x y"},
        {"line\r\nbreak", "line break"},
        {"", ""},
        {"Ünïcode name", "Ünïcode name"},
    };
    for (const auto& [text, cleaned] : cases)
        EXPECT_EQ(CleanFileName(QString::fromUtf8(text)), QString::fromUtf8(cleaned)) << text;
}

TEST(StringHelpers, SplitFirst)
{
    struct Case {
        QByteArray text, delimiter, head, rest;
    } cases[] = {{"k=v", "=", "k", "v"},
                 {"k=", "=", "k", ""},
                 {"kv", "=", "kv", ""},
                 {"a::b::c", "::", "a", "b::c"}};
    for (const Case& c : cases) {
        QByteArray text = c.text, head;
        // The text is input and output at once: it keeps what follows the first delimiter, or
        // becomes empty when there is none. Messages therefore print c.text.
        SplitFirst(text, c.delimiter, head);
        EXPECT_EQ(head, c.head) << c.text.constData();
        EXPECT_EQ(text, c.rest) << c.text.constData();
    }
}

TEST(StringHelpers, TextCleaning)
{
    EXPECT_EQ(MakeValidFileName(QByteArray("?abc")), QByteArray("abc"));
    EXPECT_EQ(MakeValidFileName(QByteArray(": ")), QByteArray(" "));
    EXPECT_EQ(MakeValidFileName(QByteArray("a:b")), QByteArray("a b"));
    EXPECT_EQ(MakeValidFileName(QByteArray("x<>|y\r\n")), QByteArray("x y "));
    EXPECT_EQ(MakeValidFileName(QStringLiteral(u"Таблица*1")), QStringLiteral(u"Таблица 1"));

    EXPECT_EQ(EscapeSqlString(QStringLiteral("O'Brien"), true), QStringLiteral("'O''Brien'"));
    // The explicit length of 10 is needed because the text holds a NUL as its second character.
    EXPECT_EQ(EscapeSqlString(QString::fromUtf16(u"a\0\b\t\n\r\x1a\"\\z", 10), false),
              QStringLiteral(R"(a\0\b\t\n\r\Z\"\\z)"));

    EXPECT_EQ(NormalizeBlanks(QByteArray("\t  x")), QByteArray("x"));
    EXPECT_EQ(NormalizeBlanks(QStringLiteral(" a \r\n\t b  ")), QStringLiteral("a b"));

    // The cut falls at the first line break after the last visible character, so blanks before
    // that break, or without any break, survive.
    EXPECT_EQ(TrimTrailingBlanks(QStringLiteral("abc \r\n")), QStringLiteral("abc "));
    EXPECT_EQ(TrimTrailingBlanks(QStringLiteral("abc  ")), QStringLiteral("abc  "));
    EXPECT_EQ(TrimTrailingBlanks(QStringLiteral("abc\n \r\n\t")), QStringLiteral("abc"));
    EXPECT_EQ(SkipLeadingEmptyLines(QStringLiteral(" \r\n\t\nx\n\ny")), QStringLiteral("x\n\ny"));
    EXPECT_EQ(TrimEmptyLines(QStringLiteral("\n\nselect 1\n\n")), QStringLiteral("select 1"));

    EXPECT_EQ(DequoteString(QByteArray("'"), '\''), QByteArray("'"));
    // A doubled quote becomes one, and everything after the closing quote is dropped.
    EXPECT_EQ(DequoteString(QByteArray("'it''s' rest"), '\''), QByteArray("it's"));
    EXPECT_EQ(DequoteString(QByteArray("plain"), '\''), QByteArray("plain"));
    EXPECT_EQ(DequoteString(QStringLiteral("\"A\"\"B\""), QLatin1Char('"')),
              QStringLiteral("A\"B"));
}

TEST(StringHelpers, LastPos)
{
    EXPECT_EQ(LastPos("ab", "abcab"), 4);
    // Positions count from 1 and 0 means not found. The limit applies to where a match starts: 3
    // rules out the match at 4, while 4 admits it although it runs to 5.
    EXPECT_EQ(LastPos("ab", "abcab", 3), 1);
    EXPECT_EQ(LastPos("ab", "abcab", 4), 4);
    EXPECT_EQ(LastPos("", "abc"), 0);
    EXPECT_EQ(LastPos("zz", "abc"), 0);
    EXPECT_EQ(LastPos("abcd", "abc"), 0);
    EXPECT_EQ(LastPosW(QStringLiteral("ab"), QStringLiteral("abcab")), 4);
    EXPECT_EQ(LastPosW(QString(), QStringLiteral("abc")), 0);
}

TEST(StringHelpers, QuietExceptions)
{
    try {
        throw ENoItem(QStringLiteral("Table %1 not found").arg("T1"));
    } catch (const EQuietException& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("Table T1 not found"));
    }
    EXPECT_THROW(throw ETransactionRollback(), EQuietException);
    EXPECT_THROW(throw EConnectionLost(), Exception);
}

} // namespace
} // namespace harlock

TEST(StringHelpers, SplitLinesEndsALineAtEachLineBreakForm)
{
    // CR LF is one break but LF CR is two, hence the empty line in the fifth row. The last row
    // holds three breaks (CR, CR LF, LF) and so four empty lines.
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\nc", {"a", "b", "c"}},
        {"a\n\rb", {"a", "", "b"}},
        {"a\r\n", {"a", ""}},
        {"\r\r\n\n", {"", "", "", ""}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(harlock::SplitLines(QString::fromLatin1(c.text)), c.lines) << c.text;
}
