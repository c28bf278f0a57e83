// Tokens, keywords by dialect and client directives of the InterBase/Firebird lexer.
#include "tests/sqlparse/script/QtPrint.h"
#include "sqlparse/script/IbLexer.h"

#include <gtest/gtest.h>

using namespace harlock;

namespace {

struct Tok {
    // Either a named lx or kw code or, for a single sign such as '(' or '#', the character itself.
    int32_t code;
    QString text;
};

// Reads the text up to lxEnd and returns its tokens without blanks, which include comments. A
// caller may pass its own lexer to set it up beforehand, for example with a symbol list; dialect
// and server kind are set here in any case, before the source.
std::vector<Tok> Lex(const QString& text, int dialect = 3, bool firebird = true,
                     TIbLexer* lexer = nullptr)
{
    TIbLexer local;
    TIbLexer& l = lexer ? *lexer : local;
    l.SetSQLDialect(dialect);
    l.SetServerIsFirebird(firebird);
    l.SetSource(text);
    std::vector<Tok> tokens;
    // The limit on reads keeps a lexer that never reaches lxEnd from hanging the test.
    for (int guard = 0; guard < 1000; ++guard) {
        const int32_t code = l.ReadLexeme();
        if (code == lxEnd)
            break;
        if (code != lxBlank)
            tokens.push_back({code, l.GetTokenText()});
    }
    return tokens;
}

int32_t FirstCode(const QString& text, int dialect = 3, bool firebird = true)
{
    const auto tokens = Lex(text, dialect, firebird);
    // A text without tokens gives lxEnd, so front() is never called on an empty list.
    return tokens.empty() ? lxEnd : tokens.front().code;
}

TEST(IbLexer, TokenCodesByDialect)
{
    // These codes are looked up rather than written down. KeywordCode gives 0 for a word that is
    // no keyword in the dialect, so both must be above 0 before the table can use them.
    const int32_t select = TIbLexer::KeywordCode("SELECT", 3);
    const int32_t boolean = TIbLexer::KeywordCode("BOOLEAN", 3);
    ASSERT_GT(select, 0);
    ASSERT_GT(boolean, 0);
    EXPECT_EQ(TIbLexer::KeywordCode("BOOLEAN", 1), 0);
    // Synonyms share one code, so a parser need not tell ASC from ASCENDING.
    EXPECT_EQ(TIbLexer::KeywordCode("ASC", 1), TIbLexer::KeywordCode("ASCENDING", 1));
    EXPECT_EQ(TIbLexer::KeywordCode("INT", 1), TIbLexer::KeywordCode("INTEGER", 1));
    EXPECT_NE(TIbLexer::KeywordCode("ASC", 1), TIbLexer::KeywordCode("DESC", 1));
    EXPECT_EQ(TIbLexer::KeywordCode("SET", 1), kwSet);

    // The same text can change its code with the dialect or server. Double quotes make a string in
    // dialect 1 and an identifier in dialect 3; BOOLEAN is a keyword only in dialect 3 here, and
    // COMMENT only for Firebird.
    struct {
        const char* text;
        int dialect;
        bool firebird;
        int32_t code;
    } cases[] = {
        {"\"abc\"", 1, true, lxString},
        {"\"abc\"", 3, true, lxIdentifier},
        {"'it''s'", 3, true, lxString},
        {"'open", 3, true, lxMalformed},
        {"BOOLEAN", 1, true, lxIdentifier},
        {"boolean", 3, true, boolean},
        {"COMMENT", 3, true, kwComment},
        {"COMMENT", 3, false, lxIdentifier},
        {"select", 1, true, select},
        {"RDB$DATABASE", 3, true, lxIdentifier},
        {"12.5e-3", 3, true, lxNumber},
        {".5", 3, true, lxNumber},
        {".", 3, true, '.'},
        {"_UTF8", 3, true, lxIntroducer},
        {"(", 3, true, '('},
        {"< 1", 3, true, '<'},
        {"#", 3, true, '#'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FirstCode(QString::fromUtf8(c.text), c.dialect, c.firebird), c.code);
    }
    const auto ne = Lex("a <> b");
    ASSERT_EQ(ne.size(), 3u);
    EXPECT_EQ(ne[1].text, QStringLiteral("<>"));
    // Both spellings of "not equal" must give one code, so that later steps see a single operator.
    EXPECT_EQ(Lex("a != b")[1].code, ne[1].code);
    // The limit for a name is 256 characters: 256 still give an identifier and 257 do not. The
    // limit holds inside double quotes too.
    EXPECT_EQ(FirstCode(QString(257, u'A')), lxMalformed);
    EXPECT_EQ(FirstCode(QString(256, u'A')), lxIdentifier);
    EXPECT_EQ(FirstCode(QStringLiteral("\"") + QString(257, u'A') + "\""), lxMalformed);
}

TEST(IbLexer, BlanksCommentsAndTerminator)
{
    TIbLexer lexer;
    lexer.SetTerminator(QStringLiteral("^"));
    const QString text = QStringLiteral("A -- c\n/* x */ ^");
    lexer.SetSource(text);
    EXPECT_EQ(lexer.ReadLexeme(), lxIdentifier);
    // The space, the line comment, the line break and the block comment come back as one blank
    // lexeme, whose directive kind tells that it held a comment.
    EXPECT_EQ(lexer.ReadLexeme(), lxBlank);
    EXPECT_EQ(lexer.DirectiveKind(), dkComment);
    EXPECT_EQ(lexer.ReadLexeme(), lxTerminator);
    EXPECT_EQ(lexer.DirectiveKind(), dkTerminator);
    EXPECT_EQ(lexer.Line(), 2);
    EXPECT_EQ(lexer.ReadLexeme(), lxEnd);
    // Peeking passes blanks over and restores the position.
    lexer.SetSource(text);
    lexer.ReadLexeme();
    EXPECT_EQ(lexer.PeekLexeme(), lxTerminator);
    EXPECT_EQ(lexer.ReadLexeme(), lxBlank);
}

// A text with the code, directive kind and arguments expected of its first lexeme.
struct DirectiveCase {
    const char* text;
    int32_t code;
    uint8_t kind;
    QStringList args;
};

TEST(IbLexer, ClientDirectives)
{
    // A directive is recognized only in its full form. Otherwise the first word comes back alone
    // with its own code, dkToken and no arguments: SET as kwSet, INPUT and DESCRIBE as plain
    // identifiers. Arguments come without their quotes, and fixed words between them are dropped,
    // so "DESCRIBE FIELD F TABLE T 'col'" gives FIELD, F, T and col.
    const DirectiveCase cases[] = {
        {"SET TERM ^ ;", lxDirective, dkSetTerm, {"^"}},
        {"set term !! ;", lxDirective, dkSetTerm, {"!!"}},
        {"SET TERM ; ", lxDirective, dkSetTerm, {""}},
        {"SET TERMINAL ON", kwSet, dkToken, {}},
        {"SET TERM 'x'", kwSet, dkToken, {}},
        {"SET SQL DIALECT 3", lxDirective, dkSetSqlDialect, {"3"}},
        {"SET SQL DIALECT x", kwSet, dkToken, {}},
        {"SET AUTODDL OFF", lxDirective, dkSetAutoDDL, {"OFF"}},
        {"SET AUTODDL ON", lxDirective, dkSetAutoDDL, {"ON"}},
        {"SET AUTO DDL ON", kwSet, dkToken, {}},
        {"SET BLOBFILE 'c:\\b.lob'", lxDirective, dkSetBlobFile, {"c:\\b.lob"}},
        {"SET GENERATOR G TO 1", kwSet, dkToken, {}},
        {"RECONNECT", lxDirective, dkReconnect, {}},
        {"INPUT 'other.sql'", lxDirective, dkInput, {"other.sql"}},
        {"INPUT x", lxIdentifier, dkToken, {}},
        {"DESCRIBE TABLE T 'a table'", lxDirective, dkDescribe, {"TABLE", "T", "a table"}},
        {"DESCRIBE DATABASE 'the db'", lxDirective, dkDescribe, {"DATABASE", "the db"}},
        {"DESCRIBE FIELD F TABLE T 'col'", lxDirective, dkDescribe, {"FIELD", "F", "T", "col"}},
        {"DESCRIBE TABLE T", lxIdentifier, dkToken, {}},
        {"DESCRIBE CHEESE T 'x'", lxIdentifier, dkToken, {}},
    };
    for (const DirectiveCase& c : cases) {
        SCOPED_TRACE(c.text);
        // A new lexer for each case keeps a directive or its arguments from carrying over to the
        // next.
        TIbLexer lexer;
        const QString text = QString::fromUtf8(c.text);
        lexer.SetSource(text);
        EXPECT_EQ(lexer.ReadLexeme(), c.code);
        EXPECT_EQ(lexer.DirectiveKind(), c.kind);
        EXPECT_EQ(lexer.DirectiveArgs(), c.args);
    }
    // The terminator after SET TERM is left for the splitter.
    TIbLexer lexer;
    const QString text = QStringLiteral("SET TERM ^ ;");
    lexer.SetSource(text);
    lexer.ReadLexeme();
    EXPECT_EQ(lexer.PeekLexeme(), lxTerminator);
}

TEST(IbLexer, ConditionalTextWithSymbolList)
{
    const QString text = QStringLiteral("A #IFTYPE FIREBIRD B #ELSE C #ENDIF D");
    auto words = [&](bool firebird, bool symbols) {
        TIbLexer lexer;
        // The presence of a symbol list, even an empty one, turns conditional text on. Without it
        // '#' is an ordinary token and both branches remain, as the third check shows.
        if (symbols)
            lexer.SymbolList = std::make_unique<QStringList>();
        QStringList out;
        for (const Tok& t : Lex(text, 3, firebird, &lexer))
            out << t.text;
        return out.join(u' ');
    };
    EXPECT_EQ(words(true, true), QStringLiteral("A B D"));
    EXPECT_EQ(words(false, true), QStringLiteral("A C D"));
    EXPECT_EQ(words(true, false), QStringLiteral("A # IFTYPE FIREBIRD B # ELSE C # ENDIF D"));

    TIbLexer lexer;
    lexer.SymbolList = std::make_unique<QStringList>();
    QStringList out;
    // #DEFINE adds X, so #IFDEF X keeps A and #IFNDEF X drops B. C stands after the last #ENDIF
    // and remains.
    for (const Tok& t :
         Lex(QStringLiteral("#DEFINE X #IFDEF X A #ENDIF #IFNDEF X B #ENDIF C"), 3, true, &lexer))
        out << t.text;
    EXPECT_EQ(out.join(u' '), QStringLiteral("A C"));
}

TEST(IbLexer, PooledLexValues)
{
    TIbLexer lexer;
    const QString text = QStringLiteral("SET TERM ^ ;");
    lexer.SetSource(text);
    lexer.ReadLexeme();
    // The value is filled from the lexeme read last, so ReadLexeme has to come first. It comes
    // from the lexer's pool and is not deleted here.
    auto* value = static_cast<TIbLexValue*>(lexer.NewLexValue(1));
    EXPECT_EQ(value->Code, lxDirective);
    EXPECT_EQ(value->DirectiveKind, dkSetTerm);
    EXPECT_EQ(value->Args, QStringList{"^"});
    EXPECT_EQ(value->StartPosition, 1);
    // A reset makes the pooled values available again. A pointer kept from before it may then be
    // the same object as a newer value.
    lexer.ResetContainer();
    EXPECT_EQ(lexer.NewLexValue(1), value); // reused after a reset
    EXPECT_NE(lexer.NewLexValue(2), value);

    QStringList keyWords, functions;
    QHash<QString, TKeywordAttributes> attributes;
    LoadIBKeywords(keyWords, functions, &attributes);
    EXPECT_TRUE(functions.contains("SUBSTRING"));
    // A function name goes into its own list and not also among the keywords.
    EXPECT_FALSE(keyWords.contains("SUBSTRING"));
    EXPECT_TRUE(attributes.value("VARCHAR").Bytes[2]);
    EXPECT_FALSE(attributes.value("VARCHAR").Bytes[3]);
    EXPECT_TRUE(attributes.value("SUB_TYPE").Bytes[2] && attributes.value("SUB_TYPE").Bytes[3]);
    // Sorted by the < of QString, which a binary search with the same comparison relies on.
    EXPECT_TRUE(std::is_sorted(keyWords.begin(), keyWords.end()));
}

} // namespace

namespace {

TEST(IbLexer, QuoteLiterals)
{
    struct {
        const char* text;
        std::vector<int32_t> codes;
        const char* first;
    } const cases[] = {
        {"q'!it's!'", {lxString}, "q'!it's!'"},
        {"Q'{a}'}'", {lxString, lxIdentifier, lxMalformed}, "Q'{a}'"},
        {"q'(a)' q'[b]' q'<c>'", {lxString, lxString, lxString}, "q'(a)'"},
        {"q'#x'#'", {lxString}, "q'#x'#'"},
        {"q'{never closed", {lxMalformed}, "q'{never closed"},
        {"q = 1", {lxIdentifier, '=', lxNumber}, "q"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto tokens = Lex(QString::fromUtf8(c.text));
        std::vector<int32_t> codes;
        for (const Tok& t : tokens)
            codes.push_back(t.code);
        EXPECT_EQ(codes, c.codes);
        // Stops here when there are no tokens, since front() on an empty vector is undefined.
        ASSERT_FALSE(tokens.empty());
        EXPECT_EQ(tokens.front().text, QString::fromUtf8(c.first));
    }
    EXPECT_TRUE(IsQuoteLiteral(QStringLiteral("q'<a>'")));
    // An opening bracket must be closed by its counterpart; a repeated '<' does not close the
    // literal.
    EXPECT_FALSE(IsQuoteLiteral(QStringLiteral("q'<a<'")));
}

} // namespace
