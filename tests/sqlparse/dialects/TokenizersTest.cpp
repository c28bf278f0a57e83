// Token tables of the six dialect tokenizers.
#include "sqlparse/dialects/Tokenizers.h"

#include "tests/sqlparse/dialects/QStringPrinter.h"

#include <gtest/gtest.h>

#include <memory>

using namespace harlock;

namespace {

// Feeds short SQL texts to the dialect tokenizers and compares the tokens that come out with
// tables of expected text, kind and completeness. Make builds the tokenizer for a Dialect value
// and RunCases drives it through a table. SetText loads a text and leaves its first token in
// Current(), NextToken moves on and returns the new current token, and a token of kind tkEOF ends
// the text. The later tests use the same calls to check keyword numbers, list sizes, positions,
// peeking and going back.
QString Q(const char* s)
{
    return QString::fromUtf8(s);
}

// RunCases compares kinds with ==, so these constants spell out the whole bit mask of a token. A
// tokenizer that sets one more flag fails the row even if the expected flags are all there.
constexpr uint16_t K = tkKeyword;
constexpr uint16_t I = tkIdentifier;
constexpr uint16_t W = tkWord;
constexpr uint16_t S = tkQuoted | tkString;
// Two masks exist for quoted names because the dialects differ: "Col" has the string bit as well
// in InterBase and PostgreSQL (QIS), but not in DB2 and Oracle (QI). In MySQL and SQL Server a
// double-quoted text is a plain string (S).
constexpr uint16_t QI = tkQuoted | tkIdentifier;
constexpr uint16_t QIS = tkQuoted | tkIdentifier | tkString;
constexpr uint16_t O = tkOperator;
constexpr uint16_t OD = tkOperator | tkDelimiter;
constexpr uint16_t C = tkComment;

struct Tok {
    const char* text;
    uint16_t kind;
    bool complete = true;
};

// Token texts are raw slices of the SQL with quotes, doubled quotes and comment marks left in, so
// 'it''s' is expected exactly as written.
struct Case {
    const char* sql;
    std::vector<Tok> tokens; // the end-of-text token is checked by the runner
};

// Failure messages print this value as a number. It is the place in this list, not the code from
// GetDialect(): IB prints as 0 while its code is 4.
enum Dialect { IB, IBEx, MySQL, MySQLEx, PgSQL, MSSQL, MSSQLEx, DB2, Ora, OraEx };

// Callers use the result without a null test, so a new enumerator needs its own case here before
// any test lists it.
std::unique_ptr<TTokenizer> Make(Dialect d)
{
    switch (d) {
    case IB:
        return std::make_unique<TIBTokenizer>();
    case IBEx:
        return std::make_unique<TIBTokenizerEx>();
    case MySQL:
        return std::make_unique<TMySQLTokenizer>();
    case MySQLEx:
        return std::make_unique<TMySQLTokenizerEx>();
    case PgSQL:
        return std::make_unique<TPgSQLTokenizer>();
    case MSSQL:
        return std::make_unique<TMSSQLTokenizer>();
    case MSSQLEx:
        return std::make_unique<TMSSQLTokenizerEx>();
    case DB2:
        return std::make_unique<TDB2Tokenizer>();
    case Ora:
        return std::make_unique<TOraTokenizer>();
    case OraEx:
        return std::make_unique<TOraTokenizerEx>();
    }
    return nullptr;
}

// One tokenizer serves the whole table, so the rows also check that SetText clears what the row
// before left behind, for instance an unterminated comment.
void RunCases(Dialect d, const std::vector<Case>& cases)
{
    auto tokenizer = Make(d);
    for (const Case& c : cases) {
        tokenizer->SetText(Q(c.sql));
        size_t i = 0;
        // The limit of five tokens beyond the expected ones ends the loop if the tokenizer never
        // reports the end. With 3 tokens expected it stops at i = 8, after five extra-token
        // failures.
        for (; !(tokenizer->Current().Kind() & tkEOF) && i < c.tokens.size() + 5; ++i) {
            const TToken& t = tokenizer->Current();
            if (i < c.tokens.size()) {
                EXPECT_EQ(t.Text(), Q(c.tokens[i].text)) << c.sql << " token " << i;
                EXPECT_EQ(t.Kind(), c.tokens[i].kind) << c.sql << " token " << i;
                EXPECT_EQ(t.Complete(), c.tokens[i].complete) << c.sql << " token " << i;
            } else {
                ADD_FAILURE() << c.sql << ": extra token " << t.Text().toStdString();
            }
            tokenizer->NextToken();
        }
        // Catches the opposite case too: a stream that ends early leaves i below the expected
        // count without any failure inside the loop.
        EXPECT_EQ(i, c.tokens.size()) << c.sql;
        // The loop tests only the tkEOF bit. Here the kind must be exactly tkEOF, with no other
        // flag set.
        EXPECT_EQ(tokenizer->Current().Kind(), tkEOF) << c.sql;
        EXPECT_TRUE(tokenizer->Current().Text().isEmpty()) << c.sql;
    }
}

} // namespace

TEST(Tokenizers, InterBaseFirebird)
{
    RunCases(
        IB,
        {
            {"select \"My Col\", 'it''s' from T",
             {{"select", K},
              {"\"My Col\"", QIS},
              {",", OD},
              {"'it''s'", S},
              {"from", K},
              {"T", I}}},
            {"1E+5 a+5 12abc 1e-3x",
             {{"1E+5", W}, {"a", I}, {"+", O}, {"5", I}, {"12abc", I}, {"1e-3x", W}}},
            {"e+5", {{"e", I}, {"+", O}, {"5", I}}},
            {":PARAM", {{":", OD}, {"PARAM", I}}},
            {"/* a /* b */ c */ d", {{"/* a /* b */ c */", C}, {"d", I}}},
            {"/*/ x", {{"/*/", C}, {"x", I}}},
            {"-- note\r\nx", {{"-- note\r\n", C}, {"x", I}}},
            {"'abc", {{"'abc", S, false}}},
            {"/* open", {{"/* open", C, false}}},
            {"a<>b a<=b a|| b !x",
             {{"a", I},
              {"<>", O},
              {"b", I},
              {"a", I},
              {"<=", O},
              {"b", I},
              {"a", I},
              {"||", O},
              {"b", I},
              {"!", O},
              {"x", I}}},
            {"t.\"Col\"(1);",
             {{"t", I}, {".", OD}, {"\"Col\"", QIS}, {"(", OD}, {"1", I}, {")", OD}, {";", OD}}},
            {"Select RDB$DB_KEY", {{"Select", K}, {"RDB", I}, {"$", OD}, {"DB_KEY", K}}},
            {"\"a\"\"b\"", {{"\"a\"\"b\"", QIS}}},
        });
    // Here :, $ and # are part of words, so :PARAM stays whole and RDB$DB_KEY is looked up as one
    // keyword instead of three tokens.
    RunCases(IBEx, {
                       {":PARAM", {{":PARAM", W}}},
                       {"RDB$DB_KEY #x", {{"RDB$DB_KEY", K}, {"#x", W}}},
                   });
}

TEST(Tokenizers, PostgreSQL)
{
    RunCases(
        PgSQL,
        {
            {"$$ select 1 $$", {{"$$ select 1 $$", S}}},
            {"$body$ a $x$ b $body$ c", {{"$body$ a $x$ b $body$", S}, {"c", I}}},
            {"$$ open", {{"$$ open", S, false}}},
            {"$1 + 2", {{"$1", W}, {"+", O}, {"2", I}}},
            {"x::integer", {{"x", I}, {"::", O}, {"integer", K}}},
            {"a := 1", {{"a", I}, {":=", O}, {"1", I}}},
            {"a+-b", {{"a", I}, {"+", O}, {"-", O}, {"b", I}}},
            {"a@-b", {{"a", I}, {"@-", O}, {"b", I}}},
            // A trailing + or - leaves an operator without a special character again and
            // again, whatever follows it.
            {"a-+-b", {{"a", I}, {"-", O}, {"+", O}, {"-", O}, {"b", I}}},
            {"a+-+\nb", {{"a", I}, {"+", O}, {"-", O}, {"+", O}, {"b", I}}},
            {"a*-/b", {{"a", I}, {"*-/", O}, {"b", I}}},
            {"a<-+b", {{"a", I}, {"<", O}, {"-", O}, {"+", O}, {"b", I}}},
            {"a!-+b", {{"a", I}, {"!-+", O}, {"b", I}}},
            {"a<>b a>=b", {{"a", I}, {"<>", O}, {"b", I}, {"a", I}, {">=", O}, {"b", I}}},
            {"a*/* c */b", {{"a", I}, {"*", O}, {"/* c */", C}, {"b", I}}},
            {"x%type y%ROWTYPE z%q",
             {{"x", I}, {"%type", O}, {"y", I}, {"%ROWTYPE", O}, {"z", I}, {"%", O}, {"q", I}}},
            {"E'a\\'b' 'c\\'", {{"E'a\\'b'", S}, {"'c\\'", S}}},
            {"'it''s' \"Id\"", {{"'it''s'", S}, {"\"Id\"", QIS}}},
            {"a[1], (b)",
             {{"a", I}, {"[", OD}, {"1", I}, {"]", OD}, {",", OD}, {"(", OD}, {"b", I}, {")", OD}}},
        });
    TPgSQLTokenizer plain;
    // Set before the text is loaded so that it holds from the first token on. With quoting on, the
    // whole of "$$ x" would be one unterminated string, like the "$$ open" row above.
    plain.SetDollarQuoting(false);
    plain.SetText(Q("$$ x"));
    EXPECT_EQ(plain.Current().Text(), Q("$$"));
}

TEST(Tokenizers, MySQL)
{
    // Both variants must give the same tokens for these rows. Backslash is an escape here: 'a\'b'
    // runs on past the inner quote, whereas in 'c\\' the pair is an escaped backslash and the next
    // quote closes the string. The N of N'abc' is a separate identifier, and <=> has to win over
    // the shorter <=.
    for (Dialect d : {MySQL, MySQLEx})
        RunCases(d, {
                        {"`col` `a``b`", {{"`col`", QI}, {"`a``b`", QI}}},
                        {"'a\\'b' 'c\\\\' \"dq\"", {{"'a\\'b'", S}, {"'c\\\\'", S}, {"\"dq\"", S}}},
                        {"# c\nx", {{"# c\n", C}, {"x", I}}},
                        {"N'abc'", {{"N", I}, {"'abc'", S}}},
                        {"a<=>b a&&b a<<2",
                         {{"a", I},
                          {"<=>", O},
                          {"b", I},
                          {"a", I},
                          {"&&", O},
                          {"b", I},
                          {"a", I},
                          {"<<", O},
                          {"2", I}}},
                        {"Select LIMIT", {{"Select", K}, {"LIMIT", K}}},
                    });
    // Static access, so no tokenizer is needed. The lower-case argument checks that the lookup
    // ignores case.
    EXPECT_TRUE(TMySQLTokenizer::SharedKeywords().Contains(u"zerofill"));
}

TEST(Tokenizers, MSSQLServer)
{
    // Inside brackets ]] stands for one closing bracket and does not end the name, so [a]]b] is a
    // single token. The N prefix belongs to the string, unlike in MySQL. A # splits off as an
    // operator, while @ begins a word.
    RunCases(MSSQL, {
                        {"[My Table] [a]]b]", {{"[My Table]", QI}, {"[a]]b]", QI}}},
                        {"N'abc' N'it''s'", {{"N'abc'", S}, {"N'it''s'", S}}},
                        {"\"dq\" 'sq'", {{"\"dq\"", S}, {"'sq'", S}}},
                        {"#tmp @v", {{"#", O}, {"tmp", I}, {"@v", W}}},
                        {"[open", {{"[open", QI, false}}},
                    });
    // In this variant #, : and $ are word characters, which keeps #tmp and a:b in one piece.
    RunCases(MSSQLEx, {
                          {"#tmp a:b $x", {{"#tmp", W}, {"a:b", W}, {"$x", W}}},
                      });
}

TEST(Tokenizers, DB2)
{
    // Comparison operators pair up, but || comes out as two single | tokens, and ! starts a word
    // instead of being an operator as in InterBase.
    RunCases(DB2, {
                      {"a<>b a<=b a>=b a<b",
                       {{"a", I},
                        {"<>", O},
                        {"b", I},
                        {"a", I},
                        {"<=", O},
                        {"b", I},
                        {"a", I},
                        {">=", O},
                        {"b", I},
                        {"a", I},
                        {"<", O},
                        {"b", I}}},
                      {"\"Col\" 'str'", {{"\"Col\"", QI}, {"'str'", S}}},
                      {"a||b !x", {{"a", I}, {"|", O}, {"|", O}, {"b", I}, {"!x", W}}},
                      {"FETCH FIRST 1E+3", {{"FETCH", K}, {"FIRST", K}, {"1E+3", W}}},
                  });
}

TEST(Tokenizers, Oracle)
{
    // # and $ are identifier characters here, so a#b$c is one identifier and not a word. The colon
    // still stands alone as a delimiter.
    RunCases(Ora,
             {
                 {"a#b$c :bind", {{"a#b$c", I}, {":", OD}, {"bind", I}}},
                 {"s.\"Name\" ~ x", {{"s", I}, {".", OD}, {"\"Name\"", QI}, {"~", O}, {"x", I}}},
                 {"'a''b' q", {{"'a''b'", S}, {"q", I}}},
             });
    // The colon joins the name after it and makes :bind a word; a#b stays an identifier as in the
    // plain variant.
    RunCases(OraEx, {
                        {":bind a#b", {{":bind", W}, {"a#b", I}}},
                    });
}

TEST(Tokenizers, KeywordsIgnoreCaseInEveryDialect)
{
    for (Dialect d : {IB, IBEx, MySQL, MySQLEx, PgSQL, MSSQL, MSSQLEx, DB2, Ora, OraEx}) {
        auto t = Make(d);
        for (const char* word : {"Select", "SELECT", "select", "sElEcT"}) {
            t->SetText(Q(word));
            EXPECT_EQ(t->Current().Kind(), tkKeyword) << int(d) << " " << word;
        }
        // A keyword must match as a whole; a longer name that merely begins with one stays an
        // identifier.
        t->SetText(Q("selectx"));
        EXPECT_EQ(t->Current().Kind(), tkIdentifier) << int(d);
    }
}

TEST(Tokenizers, KeywordTokensCarryTheirNumberInTheList)
{
    for (Dialect d : {IB, IBEx, MySQL, PgSQL, MSSQL, DB2, Ora}) {
        auto t = Make(d);
        // The keyword comes first so that Current() can be read straight after SetText. The other
        // spellings of select that follow must not get a number.
        t->SetText(Q("sElEcT \"SELECT\" selectx 'select' -- select\n"));
        const QStringList& words = t->KeywordSource().Words();
        const int32_t number = t->Current().KeywordIndex();
        // ASSERT, not EXPECT, because the next line uses the number as an index and -1 would read
        // outside the list.
        ASSERT_GE(number, 0) << int(d);
        // The list holds its words in upper case, whatever spelling the SQL text has.
        EXPECT_EQ(words[number], Q("SELECT")) << int(d);
        // Quoted, longer, string and comment tokens are no keywords.
        while (!(t->NextToken().Kind() & tkEOF))
            EXPECT_EQ(t->Current().KeywordIndex(), -1) << int(d) << " " << t->Current().Text().toStdString();
    }
    // A new list numbers its own words.
    auto t = Make(IB);
    // Replaces the built-in list before the text is read. The words are stored in upper case
    // (alpha becomes ALPHA), and select is no longer a keyword, hence the -1 for the last token.
    t->SetKeywords(Q("ZETA,alpha"));
    t->SetText(Q("Zeta ALPHA select"));
    EXPECT_EQ(t->KeywordSource().Words()[t->Current().KeywordIndex()], Q("ZETA"));
    // The call to NextToken sits inside the index, so this line moves from Zeta to ALPHA as well
    // as checking it.
    EXPECT_EQ(t->KeywordSource().Words()[t->NextToken().KeywordIndex()], Q("ALPHA"));
    EXPECT_EQ(t->NextToken().KeywordIndex(), -1);
}

TEST(Tokenizers, DialectCodes)
{
    // An Ex variant reports the same code as its plain tokenizer, so the code alone cannot tell
    // the two apart.
    const std::pair<Dialect, int> cases[] = {{IB, 4},    {IBEx, 4},  {MySQL, 1},   {MySQLEx, 1},
                                             {PgSQL, 2}, {MSSQL, 3}, {MSSQLEx, 3}, {DB2, 5},
                                             {Ora, 6},   {OraEx, 6}};
    for (const auto& [d, code] : cases)
        EXPECT_EQ(Make(d)->GetDialect(), code);
    // Exact sizes make a lost or added word show up. A deliberate change to a keyword list has to
    // be matched here.
    EXPECT_EQ(Make(IB)->Keywords().size(), 282);
    EXPECT_EQ(Make(PgSQL)->Keywords().size(), 329);
    EXPECT_EQ(Make(MSSQL)->Keywords().size(), 367);
    EXPECT_EQ(Make(DB2)->Keywords().size(), 448);
    EXPECT_EQ(Make(Ora)->Keywords().size(), 396);                     // NORMAL is listed twice
    EXPECT_EQ(TMySQLTokenizer::SharedKeywords().Words().size(), 457); // and BINARY
}

TEST(Tokenizers, PositionsLinesAndBlanks)
{
    TIBTokenizer t;
    // Positions count from 1: select fills 1 to 6, CR and LF are 7 and 8, two spaces 9 and 10, a
    // is 11, the comma 12, the tab 13 and b 14.
    t.SetText(Q("select\r\n  a,\tb"));
    EXPECT_EQ(t.Current().Line(), 1);
    EXPECT_EQ(t.Current().Column(), 1);
    EXPECT_EQ(t.Current().Position(), 1);
    t.NextToken();
    EXPECT_EQ(t.Current().Text(), Q("a"));
    // Line breaks count as blanks and are kept with the token that follows them, four characters
    // in all here.
    EXPECT_EQ(t.Current().LeadingBlanks(), Q("\r\n  "));
    EXPECT_EQ(t.BlankCount(), 4);
    EXPECT_EQ(t.Current().Line(), 2);
    // Columns restart after the line feed at position 8, so a at 11 is in column 3.
    EXPECT_EQ(t.Current().Column(), 3);
    EXPECT_EQ(t.Current().Position(), 11);
    t.NextToken();
    t.NextToken();
    EXPECT_EQ(t.Current().Text(), Q("b"));
    EXPECT_EQ(t.Current().LeadingBlanks(), Q("\t"));
    // A tab counts as one column and is not expanded: 14 - 8 = 6.
    EXPECT_EQ(t.Current().Column(), 6);
    EXPECT_EQ(t.Current().Position(), 14);
    t.NextToken();
    EXPECT_TRUE(t.Current().Kind() & tkEOF);
    EXPECT_TRUE(t.AtEnd());
}

TEST(Tokenizers, PeekRestartAndOptions)
{
    TIBTokenizer t;
    t.SetText(Q("a b c d"));
    // Peeking must not move the reader, which is why Current() is checked to be still a.
    EXPECT_EQ(t.PeekToken().Text(), Q("b"));
    EXPECT_EQ(t.Current().Text(), Q("a"));
    EXPECT_EQ(t.NextToken().Text(), Q("b"));
    // Marks b as the token to return to. After two steps to d, GoBack makes b current again and
    // reading goes on with c.
    t.MarkRestart();
    t.NextToken();
    t.NextToken();
    EXPECT_EQ(t.Current().Text(), Q("d"));
    t.GoBack();
    EXPECT_EQ(t.Current().Text(), Q("b"));
    EXPECT_EQ(t.NextToken().Text(), Q("c"));
    // Saved at c. After the step to d and the restore, the next token must be d once more; without
    // the restore it would be the end of the text.
    t.SavePosition();
    t.NextToken();
    t.RestorePosition();
    EXPECT_EQ(t.NextToken().Text(), Q("d"));

    // With both flags on, comments never show up as tokens, and reading past the last token throws
    // instead of returning a tkEOF token.
    TIBTokenizer skipping(true, true);
    skipping.SetText(Q("/* x */ a -- y\n b"));
    EXPECT_EQ(skipping.Current().Text(), Q("a"));
    EXPECT_EQ(skipping.NextToken().Text(), Q("b"));
    // Only the blank after the skipped comment counts. The line feed belongs to the -- comment,
    // and the blank before that comment is dropped.
    EXPECT_EQ(skipping.Current().LeadingBlanks(), Q(" "));
    EXPECT_THROW(skipping.NextToken(), ETokenizerAbort);

    // ReplaceText keeps the reading position.
    TIBTokenizer r;
    // The current token is still aa after the replacement, so the next one is read from the new
    // text at the old place and gives cc. SetText would have started again at aa.
    r.SetText(Q("aa bb"));
    r.ReplaceText(Q("aa cc"));
    EXPECT_EQ(r.NextToken().Text(), Q("cc"));
}

TEST(Tokenizers, PositionsAgreeWithTheTextInEveryDialect)
{
    // The dialects cut this text into different tokens, so the loop checks only what must hold for
    // any split: blanks and tokens follow one another without gap or overlap, and line and column
    // fit the position.
    const QString text = Q("select a.\"x\"\r\n, 'multi\nline' /* c\n c */ -- d\n"
                           "  from T where b<>1E+5 and [q] = `r` || $$ p\n$$ ; x");
    for (Dialect d : {IB, IBEx, MySQL, MySQLEx, PgSQL, MSSQL, MSSQLEx, DB2, Ora, OraEx}) {
        auto t = Make(d);
        t->SetText(text);
        // Position, counted from 1, where the blanks before the next token begin.
        int expectedStart = 1;
        // The bound ends the loop if a tokenizer never reaches the end; the check on expectedStart
        // after it then fails.
        for (int guard = 0; guard < 200; ++guard) {
            const TToken& tok = t->Current();
            const int pos = tok.Position();
            EXPECT_EQ(pos, expectedStart + int(tok.LeadingBlanks().size())) << int(d);
            const QString before = text.left(pos - 1);
            if (!(tok.Kind() & tkEOF)) {
                EXPECT_EQ(tok.Line(), 1 + before.count(u'\n')) << int(d) << " at " << pos;
                EXPECT_EQ(tok.Column(), pos - int(before.lastIndexOf(u'\n')) - 1)
                    << int(d) << " at " << pos;
                EXPECT_EQ(tok.Text(), text.mid(pos - 1, tok.Text().size()));
            }
            expectedStart = pos + int(tok.Text().size());
            if (tok.Kind() & tkEOF)
                break;
            t->NextToken();
        }
        // The end token has no text, so a fully read text leaves expectedStart one past its last
        // character.
        EXPECT_EQ(expectedStart, int(text.size()) + 1) << int(d);
    }
}

TEST(Tokenizers, OneTextInEveryDialect)
{
    // The number and the nested comment come out alike in every dialect. The differences lie in
    // [b], the N prefix and the dollar signs, so the tables below are best read side by side.
    const char* text = "1E+5 /* a /* b */ c */ [b] N'x' $$ d $$";
    const std::vector<Tok> ib = {{"1E+5", W}, {"/* a /* b */ c */", C},
                                 {"[", OD},   {"b", I},
                                 {"]", OD},   {"N'x'", W},
                                 {"$", OD},   {"$", OD},
                                 {"d", I},    {"$", OD},
                                 {"$", OD}};
    const std::vector<Tok> ibEx = {{"1E+5", W}, {"/* a /* b */ c */", C},
                                   {"[", OD},   {"b", I},
                                   {"]", OD},   {"N'x'", W},
                                   {"$$", W},   {"d", I},
                                   {"$$", W}};
    const std::vector<Tok> mysql = {{"1E+5", W}, {"/* a /* b */ c */", C},
                                    {"[", OD},   {"b", I},
                                    {"]", OD},   {"N", I},
                                    {"'x'", S},  {"$", OD},
                                    {"$", OD},   {"d", I},
                                    {"$", OD},   {"$", OD}};
    // Only here do the dollar signs quote, which turns $$ d $$ into a single string.
    const std::vector<Tok> pg = {
        {"1E+5", W},   {"/* a /* b */ c */", C}, {"[", OD}, {"b", I}, {"]", OD}, {"N'x'", S},
        {"$$ d $$", S}};
    const std::vector<Tok> ms = {{"1E+5", W}, {"/* a /* b */ c */", C},
                                 {"[b]", QI}, {"N'x'", S},
                                 {"$", OD},   {"$", OD},
                                 {"d", I},    {"$", OD},
                                 {"$", OD}};
    const std::vector<Tok> msEx = {
        {"1E+5", W}, {"/* a /* b */ c */", C}, {"[b]", QI}, {"N'x'", S}, {"$$", W}, {"d", I},
        {"$$", W}};
    const std::vector<Tok> db2 = {{"1E+5", W}, {"/* a /* b */ c */", C},
                                  {"[", OD},   {"b", I},
                                  {"]", OD},   {"N'x'", W},
                                  {"$$", W},   {"d", I},
                                  {"$$", W}};
    // $$ is an identifier here but a word in the DB2 table, since $ is an identifier character in
    // Oracle.
    const std::vector<Tok> ora = {{"1E+5", W}, {"/* a /* b */ c */", C},
                                  {"[", OD},   {"b", I},
                                  {"]", OD},   {"N'x'", W},
                                  {"$$", I},   {"d", I},
                                  {"$$", I}};
    RunCases(IB, {{text, ib}});
    RunCases(IBEx, {{text, ibEx}});
    RunCases(MySQL, {{text, mysql}});
    RunCases(MySQLEx, {{text, mysql}});
    RunCases(PgSQL, {{text, pg}});
    RunCases(MSSQL, {{text, ms}});
    RunCases(MSSQLEx, {{text, msEx}});
    RunCases(DB2, {{text, db2}});
    RunCases(Ora, {{text, ora}});
    RunCases(OraEx, {{text, ora}});
}
