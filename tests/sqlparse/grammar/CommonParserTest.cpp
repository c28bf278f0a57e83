#include "sqlparse/grammar/CommonParser.h"

#include <gtest/gtest.h>

#include <functional>

using namespace harlock;

namespace {

// Notion names of a section's subtree, e.g. "List(Item,Item)".
QByteArray shape(TParserSection* s)
{
    QByteArray out = s->Name();
    if (s->Count()) {
        out += '(';
        for (int i = 0; i < s->Count(); ++i) {
            if (i)
                out += ',';
            out += shape(s->GetItem(i));
        }
        out += ')';
    }
    return out;
}

QByteArray rootShape(TCommonParser& p)
{
    QByteArray out;
    for (int i = 0; i < p.RootSection()->Count(); ++i) {
        if (i)
            out += ',';
        out += shape(p.RootSection()->GetItem(i));
    }
    return out;
}

const char* kListGrammar = R"(
  $LETTER 'abcdefghijklmnopqrstuvwxyz'
  Space( ~ ' '* )
  Word( ~ ^LETTER* )
  Comma( ',' )
  1Tail( "Comma"("List") )
  List( "Word"["1Tail"] )
  "List"
)";

} // namespace

TEST(CommonParser, GrammarErrorsAreReportedAndLeaveNoGrammar)
{
    struct Case {
        const char* grammar;
        const char* message;
        int kind; // 0 format, 1 notion not found, 2 set not found
    };
    const Case cases[] = {
        {"A( \"B\" )", "Notion define \"B\" not found", 1},
        {"A( ^X )", "Char set \"X\" not found", 2},
        {"$S ^Y", "Char set \"Y\" not found", 2},
        {"A( 'x' ", "Incorrect notion pattern format, end of pattern, at (1, 7)", 0},
        {"A( #300 )", "Incorrect notion pattern format, length of symbol code too big (300)", 0},
        {"A( #1234 )", "length of symbol code too big (1234)", 0},
        {"A( # )", "Incorrect notion pattern format, illegal digit symbol", 0},
        {"A(\n  @ )", "Incorrect notion pattern format, illegal symbol \"@\", at (2, 3)", 0},
        {"A( \"B )", "Incorrect notion pattern format, \"\"\" expected but \" \" found", 0},
        {"A( 'a'( 'b' ] )", "\")\" expected but \"]\" found", 0},
        {"A( '' )", "Incorrect notion pattern format, String not found", 0},
        {"A( 'a' ) )", "illegal symbol \")\"", 0},
        {"A( { open comment ", "end of pattern", 0},
    };
    for (const Case& c : cases) {
        TCommonParser p;
        p.LoadGrammar("Old( 'x' ) \"Old\"");
        ASSERT_TRUE(p.Parse("x"));
        bool thrown = false;
        try {
            p.LoadGrammar(c.grammar);
        } catch (const ECommonParser& e) {
            thrown = true;
            EXPECT_TRUE(e.Message().contains(QString::fromUtf8(c.message)))
                << c.grammar << " -> " << e.what();
            if (c.kind == 1)
                EXPECT_NE(dynamic_cast<const EParserNotFound*>(&e), nullptr) << c.grammar;
            else if (c.kind == 2)
                EXPECT_NE(dynamic_cast<const ECharSetNotFound*>(&e), nullptr) << c.grammar;
            else
                EXPECT_NE(dynamic_cast<const EParserFormat*>(&e), nullptr) << c.grammar;
        }
        EXPECT_TRUE(thrown) << c.grammar;
        EXPECT_TRUE(p.GrammarText().isEmpty()) << c.grammar;
        EXPECT_EQ(p.RootNotion()->NotionCount(), 0) << c.grammar;
        EXPECT_FALSE(p.Parse("x")) << c.grammar;
    }
}

TEST(CommonParser, UnresolvedNameIsFoundOnlyAfterTheWholeGrammarWasRead)
{
    // "B" is defined after its use: resolution waits for the whole text.
    TCommonParser p;
    p.LoadGrammar("A( \"B\" ) B( 'b' ) \"A\"");
    EXPECT_TRUE(p.Parse("b"));
}

TEST(CommonParser, CharSetExpressions)
{
    TCommonParser p;
    p.LoadGrammar(R"($ALL #1..#255-#39
                     $AB 'ab' + #67 - 'b'
                     X( ~ ^AB* )
                     Q( ~ ^ALL* )
                     "X")");
    EXPECT_TRUE(p.Parse("aCa"));
    EXPECT_EQ(p.RootSection()->GetItem(0)->Text(), "aCa");
    EXPECT_TRUE(p.Parse("ab"));
    EXPECT_EQ(p.RootSection()->GetItem(0)->Text(), "a");
    TParserNotion* q = p.RootNotion()->FindNotion("Q");
    EXPECT_TRUE(p.ParseWith("it's", q));
    EXPECT_EQ(p.RootSection()->EndPos, 3); // stops at the quote
}

TEST(CommonParser, HiddenNotionsAttachTheirSectionsToTheEnclosingSection)
{
    TCommonParser p;
    p.LoadGrammar(kListGrammar);
    ASSERT_TRUE(p.Parse("ab, cd ,e"));
    // List -> Word, Comma, List (recursion through the hidden 1Tail makes no section).
    EXPECT_EQ(rootShape(p), "List(Word,Comma,List(Word,Comma,List(Word)))");
    TParserNotion* word = p.RootNotion()->FindNotion("Word");
    ASSERT_EQ(word->SectionCount(), 3);
    EXPECT_EQ(word->GetSection(0)->Text(), "ab");
    EXPECT_EQ(word->GetSection(2)->Text(), "e");
    EXPECT_THROW(word->GetSection(3), EParserListBounds);
    EXPECT_THROW(p.RootNotion()->GetNotion(99), EParserListBounds);
    EXPECT_THROW(p.RootSection()->GetItem(5), EParserListBounds);
    EXPECT_THROW(p.RootNotion()->FindNotion("Nope"), EParserNotFound);
    EXPECT_EQ(p.RootNotion()->FindNotion("1Tail")->PathName(), "1Tail");
}

TEST(CommonParser, SectionSearchOrders)
{
    TCommonParser p;
    p.LoadGrammar(kListGrammar);
    ASSERT_TRUE(p.Parse("a,b"));
    TParserSection* top = p.RootSection()->GetItem(0);
    // Depth first, children before parent: the innermost List comes first.
    EXPECT_EQ(top->FindSection("List", 0)->Text().trimmed(), "b");
    // Breadth first and "self first" find the outer one.
    EXPECT_EQ(top->FindSection("List", 1), top);
    EXPECT_EQ(top->FindSection("List", 2), top);
    EXPECT_EQ(top->FindSection("Word", 2)->Text(), "a");
    EXPECT_EQ(top->FindChild("Comma")->Text(), ",");
    QList<TParserSection*> words;
    p.RootSection()->CollectSections("Word", words);
    p.RootSection()->CollectSections("Word", words);
    ASSERT_EQ(words.size(), 2);
    EXPECT_EQ(words[0]->Text(), "a");
}

TEST(CommonParser, ContinuationModesRepeatAndNegation)
{
    struct Case {
        const char* text;
        bool ok;
        int end; // root section end position
    };
    // A: 'a' then exactly one of 'b' 'c'; B: 'x' then optionally 'y' then optionally 'z' in order;
    // C: 'n' not followed by 'm'.
    TCommonParser p;
    p.LoadGrammar(R"(
        Space( ~ ' '* )
        A( 'a'( 'b' 'c' ) )
        B( 'x'< 'y' 'z' > )
        C( ~ 'n'( 'm'! ) )
        D( 'q'* )
        "A" "B" "C" "D")");
    const Case cases[] = {
        {"ab", true, 3},  {"a c", true, 4}, {"ad", false, 0},    {"a", false, 0},
        {"xyz", true, 4}, {"xz", true, 3},  {"xzy", true, 3},    {"x y z", true, 6},
        {"nx", true, 2},  {"nm", false, 0}, {"q q  q", true, 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(p.Parse(c.text), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(p.RootSection()->EndPos, c.end) << c.text;
        }
    }
}

TEST(CommonParser, NegationConsumesNoSpacesAndLinksFailAtTheEnd)
{
    TCommonParser p;
    // N's negated 'b' skips spaces to look but must not consume them, so "Rest" (matched
    // without space skipping) starts right after the 'a'.
    p.LoadGrammar(R"(
        Space( ~ ' '* )
        N( 'b'! )
        Rest( ~ ' '*( 'c' ) )
        A( ~ 'a'( "N"( "Rest" ) ) )
        "A")");
    ASSERT_TRUE(p.Parse("a   c"));
    TParserSection* rest = p.RootSection()->GetItem(0)->FindChild("Rest");
    ASSERT_NE(rest, nullptr);
    EXPECT_EQ(rest->StartPos, 2);
    EXPECT_EQ(rest->Text(), "   c");

    // A link at the end fails, the spaces it skipped stay consumed by the optional group.
    TCommonParser q;
    q.LoadGrammar(R"(
        Space( ~ ' '* )
        A( 'a'[ 'b' ] )
        "A")");
    ASSERT_TRUE(q.Parse("a  "));
    EXPECT_EQ(q.RootSection()->EndPos, 5); // "a", two blanks and the appended blank
}

TEST(CommonParser, ErrorPositionAndFurthestSection)
{
    TCommonParser p;
    p.LoadGrammar(kListGrammar);
    // Positions count from 1 over lines: the failure is at the '!'.
    EXPECT_TRUE(p.Parse("ab, cd,!"));
    // List matched "ab, cd" and left ",!" over (a prefix match succeeds).
    EXPECT_EQ(p.RootSection()->GetItem(0)->Text(), "ab, cd");

    TCommonParser strict;
    strict.LoadGrammar(R"(
        $LETTER 'abcdefghijklmnopqrstuvwxyz'
        $BLANK #32 + #10 + #13
        Space( ~ ^BLANK* )
        Word( ~ ^LETTER* )
        Stmt( "Word"( "Word"( ';' ) ) )
        "Stmt")");
    EXPECT_FALSE(strict.Parse("one\r\n two three"));
    // The furthest position reached is the start of "three" (position 11, line 2, column 6);
    // the last section matched furthest right is the word "two" at position 7.
    EXPECT_EQ(strict.ErrorPos(), 11);
    EXPECT_EQ(strict.ErrorLine(), 2);
    EXPECT_EQ(strict.ErrorColumn(), 6);
    EXPECT_EQ(strict.ErrorStart(), 7);
    EXPECT_EQ(strict.LastNotion()->Name(), "Word");
}

TEST(CommonParser, StrIterator)
{
    TStrIterator it;
    it.SetText("a\nb\rc");
    EXPECT_EQ(it.CurrentChar(), 'a');
    it.Advance(); // over 'a'
    it.Advance(); // over LF
    EXPECT_EQ(it.Line(), 2);
    EXPECT_EQ(it.Column(), 1);
    it.SavePosition();
    it.Advance(); // over 'b'
    it.Advance(); // over CR: column unchanged
    EXPECT_EQ(it.Column(), 2);
    it.Advance(); // past the end: line and column unchanged
    EXPECT_TRUE(it.AtEnd());
    EXPECT_EQ(it.Column(), 2);
    EXPECT_EQ(it.Position(), 6);
    EXPECT_THROW(it.CurrentChar(), ECurrentPosition);
    it.RestorePosition();
    EXPECT_EQ(it.Position(), 3);
    EXPECT_EQ(it.FurthestPosition(), 6);
    EXPECT_THROW(it.RestorePosition(), ERestorePosition);
    EXPECT_THROW(it.DiscardPosition(), ERestorePosition);
    EXPECT_EQ(it.CopyCount(2), "b\r");
    TParserCharSet letters;
    letters.set('c');
    EXPECT_EQ(it.CopyWhile(letters), "c");
}

TEST(CommonParser, InterfaceObjects)
{
    auto impl = TCommonParserImpl::Create(kListGrammar);
    impl->Parse("ab, cd");
    EXPECT_FALSE(impl->ParseFailed());
    auto factory = impl->GetIteratorFactory();
    EXPECT_EQ(impl->Chain().Count(), 1);
    auto it = factory->CreateIterator("Word");
    EXPECT_EQ(it->Current(), nullptr);
    it->Next();
    ASSERT_FALSE(it->Eof());
    EXPECT_EQ(it->Current()->Text(), "ab");
    it->Next();
    EXPECT_EQ(it->Current()->Text(), "cd");
    it->Prior();
    it->Prior();
    it->Prior();
    EXPECT_EQ(it->Current()->Text(), "ab");
    it->Next();
    it->Next();
    EXPECT_TRUE(it->Eof());

    auto firstEof = [&](const char* notion) {
        auto i = factory->CreateIterator(notion);
        i->Next();
        return i->Eof();
    };
    impl->Parse("!");
    EXPECT_TRUE(impl->ParseFailed());
    EXPECT_TRUE(firstEof("Word"));

    impl->Parse("x");
    EXPECT_FALSE(firstEof("Word"));
    impl->Reset();
    EXPECT_TRUE(firstEof("Word"));
    impl->Parse("x");
    EXPECT_TRUE(impl->ParseFailed());
    factory.reset();
    EXPECT_EQ(impl->Chain().Count(), 0);

    // The default object carries the program grammar.
    auto sql = TCommonParserImpl::Create();
    sql->Parse("select a from t");
    EXPECT_FALSE(sql->ParseFailed());
}

TEST(CommonParser, NotifyChainKeepsPairsOnce)
{
    static int calls = 0;
    auto handler = +[](void*, void*) { ++calls; };
    int a = 0, b = 0;
    TNotifyEventChain chain;
    chain.Add(handler, &a);
    chain.Add(handler, &a);
    chain.Add(handler, &b);
    EXPECT_EQ(chain.Count(), 2);
    chain.Notify(nullptr);
    EXPECT_EQ(calls, 2);
    chain.Remove(handler, &a);
    EXPECT_EQ(chain.Count(), 1);
}

// A grammar whose notion can call itself before reading any text would recurse forever on
// every text: it is refused when it is loaded.
TEST(CommonParser, GrammarsThatRecurseForeverAreRefused)
{
    struct Case {
        const char* grammar;
        const char* notion; // "" = accepted
    };
    const Case cases[] = {
        {"A( \"A\"('x') 'y' ) \"A\"", "A"},
        {"A( \"B\" 'a' ) B( \"C\" ) C( \"A\"('c') ) \"A\"", "A"},
        // Through a notion that matches nothing: a negation reads no text.
        {"N( 'x'!['y'] ) A( \"N\"(\"A\") 'z' ) \"A\"", "A"},
        // Through the links of a group that may all fail or be optional.
        {"N( 'x'!<'y' 'z'> ) A( \"N\"<'q' \"A\"> ) \"A\"", "A"},
        // A space notion that skips spaces itself.
        {"Space( ' '* ) A( 'a' ) \"A\"", "Space"},
        {"L( ~ 'x'(\"L\") ) \"L\"", ""},               // text before the call
        {"A( 'a'[\"A\"] ) \"A\"", ""},                 // right recursion
        {"Space( ~ ' '* ) A( \"B\" 'a' ) B( 'b' ) \"A\"", ""},
    };
    for (const Case& c : cases) {
        TCommonParser p;
        if (!*c.notion) {
            EXPECT_NO_THROW(p.LoadGrammar(c.grammar)) << c.grammar;
            continue;
        }
        try {
            p.LoadGrammar(c.grammar);
            ADD_FAILURE() << "accepted " << c.grammar;
        } catch (const EParserFormat& e) {
            EXPECT_EQ(e.Message(),
                      QString("Notion \"%1\" refers to itself before reading any text").arg(c.notion))
                << c.grammar;
        }
        EXPECT_EQ(p.RootNotion()->NotionCount(), 0) << c.grammar;
    }
}

// A repeated link whose element matches without reading text ends its loop.
TEST(CommonParser, RepeatThatReadsNothingStops)
{
    TCommonParser p;
    p.LoadGrammar("Space( ~ ' '* ) N( ~ 'x'!['y'] ) A( ~ \"N\"*('b') ) \"A\"");
    EXPECT_TRUE(p.Parse("b"));
    EXPECT_TRUE(p.Parse("yyb"));
    EXPECT_FALSE(p.Parse("xb"));
}

// Nesting beyond the bound fails with a message, leaving the parser usable.
TEST(CommonParser, DeepNestingFailsWithAMessage)
{
    TCommonParser p;
    p.LoadGrammar("Space( ~ ' '* ) E( '('(\"E\"(')')) 'a' ) \"E\"");
    const int deep = TCommonParser::kMaxNesting + 10;
    EXPECT_FALSE(p.Parse(QByteArray(deep, '(') + 'a' + QByteArray(deep, ')')));
    EXPECT_EQ(p.ErrorMessage(), QString("The statement is nested too deeply to be parsed"));
    EXPECT_TRUE(p.Parse(QByteArray(100, '(') + 'a' + QByteArray(100, ')')));
    EXPECT_TRUE(p.ErrorMessage().isEmpty());
    EXPECT_EQ(p.RootSection()->Count(), 1);
    EXPECT_FALSE(p.Parse(QByteArray(100, '(') + 'a'));
    EXPECT_TRUE(p.ErrorMessage().isEmpty());
}
