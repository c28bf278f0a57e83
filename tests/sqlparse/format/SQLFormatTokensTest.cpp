// The formatter changes whitespace, line breaks and case only: the token sequence of the
// corpora survives every option set.
#include "sqlparse/format/SQLFormat.h"
#include "tests/sqlparse/format/FormatTokens.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QRegularExpression>

using namespace harlock;

namespace {

// A file that does not open is reported by name and then reads as empty text. The check is
// EXPECT_TRUE because the fatal ASSERT form returns without a value and cannot be used in a
// function that returns a string.
QString ReadData(const char* name)
{
    QFile file(QStringLiteral(HARLOCK_TEST_DATA_DIR "/") + QString::fromLatin1(name));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << name;
    return QString::fromUtf8(file.readAll());
}

using test::FormatTokens;

// A tweak is applied on top of freshly constructed options, so a set states only where it differs
// from the defaults and inherits nothing from the set before it. The lambdas capture nothing,
// which lets them convert to plain function pointers.
struct OptionSet {
    const char* name;
    void (*tweak)(TSQLFormatOptions&);
};

const OptionSet Sets[] = {
    {"defaults", [](TSQLFormatOptions&) {}},
    {"settings defaults, narrow",
     [](TSQLFormatOptions& o) {
         o.CRLFFirstElement = 0;
         o.RightMargin = 30;
         o.TabWidth = 4;
     }},
    {"everything in-line, brackets spaced",
     [](TSQLFormatOptions& o) {
         o.InLine = 0x3FFF;
         o.Option = opFormatQuery | opSpaceBeforeBracket | opSpaceIntoBracket;
         o.OrAnd = opOrAndLeft;
         o.RightMargin = 40;
     }},
    {"full and/or, cased",
     [](TSQLFormatOptions& o) {
         o.OrAnd = opOrAndFull;
         o.CaseReservedWord = cwLower;
         o.CaseIdentifier = cwUpperLower;
         o.ListIndent = 0;
         // A margin of one column is narrower than almost any word, so this set puts the line
         // breaking under the greatest pressure.
         o.RightMargin = 1;
     }},
    {"no DML layout", [](TSQLFormatOptions& o) { o.Option = 0; }},
};

} // namespace

TEST(SQLFormatTokens, CorporaKeepTheirTokens)
{
    // The line break between the two files keeps the last word or line comment of the first from
    // running into the second. The added statements bring tabs, nested selects and DECIMAL(10 2)
    // without its comma, so text that is not well formed has to keep its tokens too.
    const QString corpus = ReadData("sqlparse/psql_corpus.sql") + u'\n' +
                           ReadData("sqlparse/script/schema_and_data.sql") +
                           QStringLiteral("\nSELECT\tA,\tB FROM T WHERE X IN (SELECT Y FROM U) AND Z BETWEEN 1 AND 2;\n"
                                          "SELECT CASE WHEN A = 1 THEN (SELECT 1 FROM RDB$DATABASE) ELSE 2 END FROM T;\n"
                                          "CREATE TABLE T (A DECIMAL(10 2), B INTEGER)\n");
    // Two empty token lists would compare equal, so the corpus must first prove that it was really
    // read.
    ASSERT_GT(FormatTokens(corpus).size(), 1000);
    // Each dialect keeps the tokens as its own tokenizer reads them.
    for (int type : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 17, 18, 19, 21, 22}) {
        const QStringList before = FormatTokens(corpus, type);
        auto format = CreateSQLFormat(type);
        ASSERT_TRUE(format) << type;
        for (const OptionSet& set : Sets) {
            // Assigning new options also resets the server type, so it has to be set again before
            // the tweak runs.
            format->Options = TSQLFormatOptions{};
            format->Options.ServerType = type;
            set.tweak(format->Options);
            format->SetSQLText(corpus);
            const QStringList after = FormatTokens(format->FormatText(), type);
            // Compared by hand so that a failure names the first differing token instead of
            // printing two lists of more than a thousand entries. If the output merely lacks its
            // last token, the loop stops at after.size() and value(i) yields an empty string
            // instead of reading past the end.
            if (after != before) {
                qsizetype i = 0;
                while (i < before.size() && i < after.size() && before[i] == after[i])
                    ++i;
                ADD_FAILURE() << "server type " << type << ", " << set.name << ": token " << i << " was "
                              << before.value(i).toStdString() << ", is " << after.value(i).toStdString();
            }
        }
    }
}

TEST(SQLFormatTokens, DialectScriptsKeepTheirTokens)
{
    // Each script is read once for every server type listed beside it, and the expected tokens are
    // taken anew with that type's tokenizer.
    const struct {
        const char* file;
        std::vector<int> types;
    } scripts[] = {
        {"mysql.sql", {12, 13}}, {"mssql.sql", {11, 17, 21, 22}}, {"oracle.sql", {14, 19}}, {"pgsql.sql", {18}}};
    for (const auto& script : scripts) {
        const QString text = ReadData((std::string("sqlparse/format/") + script.file).c_str());
        for (int type : script.types) {
            const QStringList before = FormatTokens(text, type);
            ASSERT_GT(before.size(), 50) << script.file;
            auto format = CreateSQLFormat(type);
            for (const OptionSet& set : Sets) {
                format->Options = TSQLFormatOptions{};
                format->Options.ServerType = type;
                set.tweak(format->Options);
                format->SetSQLText(text);
                EXPECT_EQ(FormatTokens(format->FormatText(), type), before)
                    << script.file << ", server type " << type << ", " << set.name;
                // The selection is expected to hold the tokens of the whole script, not of a part
                // of it.
                EXPECT_EQ(FormatTokens(format->FormatSelection(5), type), before)
                    << script.file << ", server type " << type << ", " << set.name << ", selection";
            }
        }
    }
}

TEST(SQLFormatTokens, StatementsOneByOne)
{
    // Each statement of the corpus alone, also as a selection: no token lost or added.
    const QStringList statements = ReadData("sqlparse/psql_corpus.sql").split(u'^');
    // One formatter serves all statements, so a remnant of an earlier text would show up as extra
    // tokens in a later one.
    auto format = CreateSQLFormat(10);
    for (const QString& statement : statements) {
        const QStringList before = FormatTokens(statement);
        format->Options = TSQLFormatOptions{};
        format->SetSQLText(statement);
        EXPECT_EQ(FormatTokens(format->FormatText()), before) << statement.toStdString();
        EXPECT_EQ(FormatTokens(format->FormatSelection(7)), before) << statement.toStdString();
    }
}

TEST(SQLFormatTokens, EveryKeywordComesOutAsWritten)
{
    // All of a dialect's keywords in one text, as written and in small letters: words
    // the formatter reads often and keeps apart internally must come out as they went in.
    // Words only: a sign inside a keyword may get a blank beside it.
    const QRegularExpression word(QStringLiteral("^\\w+$"));
    for (int type : {10, 11, 14, 18, 19}) {
        const std::unique_ptr<TSimpleSqlParser> parser = CreateSimpleSqlParser(type);
        ASSERT_TRUE(parser) << type;
        QStringList words;
        for (const QString& w : parser->Tokenizer()->Keywords())
            if (word.match(w).hasMatch())
                words << w << w.toLower();
        ASSERT_GT(words.size(), 100) << type;
        // The list is written twice, so each word is met again after all the others have been
        // read, and the last word is also followed by the first.
        const QString text = words.join(u' ') + u' ' + words.join(u' ');
        auto format = CreateSQLFormat(type);
        format->Options.ServerType = type;
        format->Options.Option = 0;
        format->SetSQLText(text);
        // Splitting at runs of white space ignores where the formatter broke lines. The words are
        // compared as exact strings, so a changed letter case fails just as a lost word does.
        // Splitting the source at single blanks is enough because the filter above let through
        // only words without blanks.
        EXPECT_EQ(format->FormatText().split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts),
                  text.split(u' '))
            << "server type " << type;
    }
}

TEST(SQLFormatTokens, CaseOptionsChangeWordsOnly)
{
    // A name the parser joins from a word and the literal, quoted name or comment after it:
    // only the word takes the case, and an open literal at the end keeps its line break.
    const struct {
        int type;
        const char* text;
        TCaseWord identifiers;
        int margin;
    } cases[] = {
        {10, "SELECT X'--z", cwUpper, 150},
        {10, "SELECT X' /*z*/", cwUpper, 150},
        {11, "SELECT [[]HE", cwUpperLower, 150},
        {14, "SELECT X' '\n", cwLower, 40},
    };
    for (const auto& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        auto format = CreateSQLFormat(c.type);
        format->Options = TSQLFormatOptions{};
        format->Options.ServerType = c.type;
        // In "SELECT X'--z" the upper case may touch the X but must leave the z inside the open
        // literal as it is.
        format->Options.CaseIdentifier = c.identifiers;
        format->Options.CaseReservedWord = cwLower;
        format->Options.RightMargin = c.margin;
        format->SetSQLText(text);
        const QString out = format->FormatText();
        // Both sides are read with the case's own server type, since the dialects differ in what
        // they take as one token.
        EXPECT_EQ(FormatTokens(out, c.type), FormatTokens(text, c.type))
            << c.text << " as " << out.toStdString();
    }
}
