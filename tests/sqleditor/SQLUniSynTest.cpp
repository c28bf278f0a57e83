// SQL analyser: token rules against their expressions, statement links, analysis bounds,
// link names and the block pass.
#include "sqleditor/control/SQLUniSyn.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace harlock;

namespace {

// The expressions the hand-written token rules stand for.
const char* const RuleExpressions[trCount] = {
    R"('([^']+|'')*'?)",
    R"((?s)/\*.*?(\*/|\Z))",
    R"("([^"]+|"")*"?)",
    R"([a-z_][a-z_0-9$]*)",
    R"((?i)\#((define|undef|ifn?(def|type|ver|verlow|verhigh|dial))|else|endif)\b)",
    R"(\d+\.?\d+e[\+\-]?\d+|\d+\.\d+)",
    R"(\d+)",
    R"(--.*)",
    R"([/\.,:\(\)\@=<>\+\-\*\[\]])",
    R"([/=<>\+\-\*])",
    R"([;^])",
    R"((?s).\Z)",
};

// Gives the texts both token rule tests run over: hand-picked edge cases, then 300 random ones.
// The fixed seed makes each call return the same list.
QStringList corpus()
{
    // In the text that ends in a tilde and a line break, the tilde at offset 9 is taken by the
    // last rule with length 1, because \Z also matches before a final line break.
    QStringList texts{
        QStringLiteral("select 'it''s', \"A \"\"q\"\" name\" from emp; -- tail\r\nx"),
        QStringLiteral("/* open comment\n never closed"),
        QStringLiteral("/**/ /* a */ b */"),
        QStringLiteral("1.5 12e5 1e5 12.e3 1.5e+3 1.5e+ 123.456E7 9. .5 007"),
        QStringLiteral("#ifdef X #ifverlow 3 #ifnverhigh #define1 #else #endif# #IFNDIAL #undef_"),
        QStringLiteral("'unterminated\n string"),
        QStringLiteral("a$b _x x_1 $no ;^ [a] @p <=> + - * / :c ~"),
        QStringLiteral("--\n-- x\n- -"),
        QStringLiteral("select 1 ~\n"),
        QStringLiteral("''''' \"\" \""),
    };
    // Random texts over the characters the rules care about.
    const QString alphabet = QStringLiteral("ab_E$09.'\"/*-#;^ \n()+e,ifdefndl");
    QRandomGenerator gen(37);
    for (int k = 0; k < 300; ++k) {
        QString s;
        const int len = 1 + int(gen.bounded(40));
        for (int j = 0; j < len; ++j)
            s += alphabet[int(gen.bounded(alphabet.size()))];
        texts << s;
    }
    return texts;
}

TEST(SQLTokenRules, MatchTheirExpressionsOnACorpus)
{
    std::vector<QRegularExpression> res;
    for (const char* e : RuleExpressions)
        res.emplace_back(QString::fromLatin1(e), QRegularExpression::CaseInsensitiveOption);
    for (const QString& text : corpus()) {
        const QByteArray bytes = text.toUtf8(); // the corpus is ASCII: offsets agree
        for (int pos = 0; pos < text.size(); ++pos) {
            for (int r = 0; r < trCount; ++r) {
                // The match is anchored, so an expression has to match at pos itself and not
                // further on. Positions inside a token are tried too: in 12e5 the rules are also
                // asked at the 2 and at the e.
                const QRegularExpressionMatch m
                    = res[size_t(r)].match(text, pos, QRegularExpression::NormalMatch,
                                           QRegularExpression::AnchorAtOffsetMatchOption);
                const int expected = m.hasMatch() ? int(m.capturedLength()) : 0;
                const int got = ScanSQLTokenRule(TSQLTokenRule(r), bytes.constData(), bytes.size(), pos);
                ASSERT_EQ(got, expected) << "rule " << SQLTokenRuleNames()[r].toStdString() << " at "
                                         << pos << " of " << text.toStdString();
            }
        }
    }
}

// A whole text, tokenized and run through the block rules on construction, for tests that look at
// tokens and ranges. Text is kept because Word cuts the words out of it by the tokens' byte
// offsets. Syn is declared before Client so that it outlives the analyser that was given its
// address.
struct TAnalysed {
    TSQLUniSyn Syn;
    std::unique_ptr<TSQLClientSyntAnalyzer> Client;
    QByteArray Text;

    explicit TAnalysed(const QByteArray& text, TServerType kind = TServerTypes::sqlFirebird21)
        : Text(text)
    {
        Syn.SetServerType(kind);
        Syn.Loaded();
        Client = std::make_unique<TSQLClientSyntAnalyzer>(&Syn);
        Client->Tokenize(Text);
        Client->ApplyBlockRules(Text, 0, int32_t(Client->Tokens().size()) - 1);
    }
    QString Word(int i) const
    {
        const TSQLSyntToken& t = Client->Tokens()[size_t(i)];
        return QString::fromUtf8(Text.mid(t.StartPos, t.EndPos - t.StartPos));
    }
    // Compares with case, so SELECT and select are different words to it. The from index lets a
    // test pass over earlier uses: in TagsOfASelect the search for e starts at emp and so finds
    // the alias, not the e of e.name. The result is -1 when the word does not occur.
    int Find(const char* word, int from = 0) const
    {
        for (int i = from; i < int(Client->Tokens().size()); ++i)
            if (Word(i) == QLatin1String(word))
                return i;
        return -1;
    }
    int Type(const char* word, int from = 0) const
    {
        const int i = Find(word, from);
        return i < 0 ? -1 : Client->Tokens()[size_t(i)].TokenType;
    }
};

// Statement-start token indices of a text.
std::vector<int> statementStarts(const TAnalysed& a)
{
    std::vector<int> starts;
    const auto& tokens = a.Client->Tokens();
    for (int i = 0; i < int(tokens.size()); ++i)
        if (tokens[size_t(i)].StatementStart == i)
            starts.push_back(i);
    return starts;
}

TEST(SQLStatements, LinksOfTokens)
{
    // The tokens are SELECT, 1, the semicolon, SELECT and 2, numbered 0 to 4. The semicolon still
    // belongs to the statement it ends, so token 2 points to 0, and the second statement starts at
    // 3.
    TAnalysed a("SELECT 1; SELECT 2");
    const auto& t = a.Client->Tokens();
    ASSERT_EQ(t.size(), 5u);
    EXPECT_EQ(t[3].StatementStart, 3);
    EXPECT_EQ(t[0].NextStatement, 3);
    EXPECT_EQ(t[2].StatementStart, 0);
    EXPECT_EQ(t[4].StatementStart, 3);

    // A comment between statements counts as a start of its own, here token 3, ahead of the select
    // at 4. On PostgreSQL the SET inside the UPDATE, token 7, is a start as well, while on
    // Firebird the SET inside the UPDATE, token 6, is not.
    struct {
        const char* text;
        TServerType kind;
        std::vector<int> starts;
    } cases[] = {
        {"select 1; /* note */ select 2", TServerTypes::sqlFirebird21, {0, 3, 4}},
        {"SET TERM ^; UPDATE t SET a = 1", TServerTypes::sqlFirebird21, {0, 4}},
        {"SET x = 1; UPDATE t SET a = 1", TServerTypes::sqlPostgreSQL, {0, 5, 7}},
        {"-- line\nselect 1", TServerTypes::sqlFirebird21, {0, 1}},
    };
    for (const auto& c : cases) {
        TAnalysed b(c.text, c.kind);
        EXPECT_EQ(statementStarts(b), c.starts) << c.text;
    }
    // First token of the text that is not a statement word belongs to statement 0.
    TAnalysed c("x select 1");
    EXPECT_EQ(c.Client->Tokens()[0].StatementStart, 0);
}

TEST(SQLStatements, MySQLAnalysesWholeTexts)
{
    // For MySQL the text is not split into statements, so the bounds take in tokens 0 to 4 across
    // the semicolon, and no view is needed to find them.
    TAnalysed a("select 1; select 2", TServerTypes::sqlMySQL);
    EXPECT_FALSE(a.Client->StatementsEnabled());
    int32_t first = -1, last = -1;
    EXPECT_TRUE(a.Client->GetAnalysisBounds(first, last, nullptr));
    EXPECT_EQ(first, 0);
    EXPECT_EQ(last, 4);
}

TEST(SQLStatements, AnalysisBoundsStayNearTheView)
{
    QByteArray text;
    std::vector<int64_t> lineOffsets;
    for (int i = 0; i < 100000; ++i) {
        lineOffsets.push_back(text.size());
        // Statements of five lines each.
        text += (i % 5 == 0) ? "SELECT a,\n" : (i % 5 == 4) ? "  FROM t;\n" : "  b,\n";
    }
    TAnalysed a(text);
    TSQLAnalysisView view;
    view.TopLine = 60002;
    view.BottomLine = 60042;
    view.LineOffset = [&](int line) {
        return line >= int(lineOffsets.size()) ? int64_t(text.size()) : lineOffsets[size_t(line)];
    };
    int32_t first = -1, last = -1;
    ASSERT_TRUE(a.Client->GetAnalysisBounds(first, last, &view));
    const auto& t = a.Client->Tokens();
    // Whole statements: the span starts right before a statement and ends at the next one's start.
    EXPECT_EQ(t[size_t(first) + 1].StatementStart, first + 1);
    ASSERT_LT(last + 1, int32_t(t.size()));
    EXPECT_EQ(t[size_t(last)].StatementStart, last);
    // Near the view: the window above and below, plus a few statements.
    const int64_t from = t[size_t(first)].StartPos, to = t[size_t(last)].StartPos;
    EXPECT_LE(from, lineOffsets[60002 - 50 - 500]);
    EXPECT_GE(from, lineOffsets[60002 - 50 - 500 - 60]);
    EXPECT_GE(to, lineOffsets[60002 + 100]);
    EXPECT_LE(to, lineOffsets[60002 + 110]);
}

TEST(SQLLinks, RefillsAndUpdates)
{
    TSQLUniSyn syn;
    syn.SetServerType(TServerTypes::sqlFirebird21);
    QSignalSpy changed(&syn, &TSQLUniSyn::AnalyserChanged);
    TLinkNameList& names = syn.GetLinkNames();
    auto fill = [&](const QStringList& list) {
        names.BeginUpdate();
        names.Clear();
        for (const QString& n : list)
            names.Add(n);
        // A lookup during an update must not answer from a half-filled list: EMP is no link here,
        // not even in the second and third fill, where it was one before and has just been added
        // again.
        EXPECT_FALSE(syn.IsLinkName(QStringLiteral("EMP"), true)); // inside the update
        names.EndUpdate();
    };
    fill({QStringLiteral("EMP"), QStringLiteral("DEPT")});
    EXPECT_EQ(changed.count(), 1);
    EXPECT_TRUE(syn.IsLinkName(QStringLiteral("EMP"), true));
    EXPECT_FALSE(syn.IsLinkName(QStringLiteral("emp"), true));
    EXPECT_TRUE(syn.IsLinkName(QStringLiteral("emp"), false));
    // The order of the names does not count as a change. The signal is sent once for a whole
    // update and only if the set of names differs, which spares the editors a needless pass.
    fill({QStringLiteral("DEPT"), QStringLiteral("EMP")});
    EXPECT_EQ(changed.count(), 1); // the same names: nothing is analysed again
    fill({QStringLiteral("DEPT"), QStringLiteral("EMP"), QStringLiteral("JOB")});
    EXPECT_EQ(changed.count(), 2);
    EXPECT_TRUE(syn.IsLinkName(QStringLiteral("JOB"), true));

    // A check handler takes the place of the list: X becomes a link without being listed, and EMP
    // stops being one although it is still in the list.
    syn.OnLinkCheck = [](TSQLUniSyn*, const QString& v, bool) { return v == QLatin1String("X"); };
    EXPECT_TRUE(syn.IsLinkName(QStringLiteral("X"), true));
    EXPECT_FALSE(syn.IsLinkName(QStringLiteral("EMP"), true));
}

TEST(SQLLinks, CapitalizedLinks)
{
    TSQLUniSyn syn;
    syn.SetCapitalizeLinks(true);
    syn.SetServerType(TServerTypes::sqlFirebird21);
    // With capitalized links the case no longer counts even when an exact match is asked for, so
    // Emp is found as eMP.
    syn.GetLinkNames().Add(QStringLiteral("Emp"));
    EXPECT_TRUE(syn.IsLinkName(QStringLiteral("eMP"), true));
}

TEST(SQLServerType, LexerLoadsAndQuoteCharacters)
{
    TSQLUniSyn syn;
    int loads = 0;
    // Counts the lexer loads: one each for MSSQL7, Firebird and MySQL5 makes three. Setting the
    // kind it already has adds none, and AssignServerType changes the case rule along with the
    // kind but loads nothing.
    syn.OnInitLexer = [&](TSQLUniSyn*, TServerType, int) { ++loads; };
    EXPECT_EQ(syn.ServerType(), TServerTypes::sqlMySQL);
    syn.SetServerType(TServerTypes::sqlMSSQL7);
    EXPECT_EQ(loads, 1);
    EXPECT_EQ(syn.QuoteChar(), QLatin1Char(']'));
    EXPECT_TRUE(syn.GetLinkNames().CaseSensitive());
    syn.SetServerType(TServerTypes::sqlMSSQL7);
    EXPECT_EQ(loads, 1); // the same kind again loads nothing
    syn.SetServerType(TServerTypes::sqlFirebird21);
    EXPECT_EQ(syn.QuoteChar(), QLatin1Char(']')); // other kinds keep the quote character
    syn.SetServerType(TServerTypes::sqlMySQL5);
    EXPECT_EQ(syn.QuoteChar(), QLatin1Char('`'));
    EXPECT_FALSE(syn.GetLinkNames().CaseSensitive());
    syn.AssignServerType(TServerTypes::sqlPostgreSQL);
    EXPECT_EQ(loads, 3);
    EXPECT_EQ(syn.QuoteChar(), QLatin1Char('`'));
    EXPECT_TRUE(syn.GetLinkNames().CaseSensitive());
}

TEST(SQLBlockRules, TagsOfASelect)
{
    TAnalysed a("SELECT e.name, count(*) FROM emp e JOIN dept AS d ON d.id = e.dept "
                "WHERE e.x = 1 UNION select 1 from rdb$database");
    EXPECT_EQ(a.Type("SELECT"), ttSelectKey);
    EXPECT_EQ(a.Type("FROM"), ttFromKey);
    EXPECT_EQ(a.Type("count"), ttFunctionName);
    EXPECT_EQ(a.Type(")"), ttFunctionEnd);
    EXPECT_EQ(a.Type("e", a.Find("emp")), ttAlias);
    EXPECT_EQ(a.Type("d", a.Find("AS")), ttAlias);
    EXPECT_EQ(a.Type("JOIN"), ttJoinUsingKey);
    EXPECT_EQ(a.Type("ON"), ttJoinUsingOnKey);
    EXPECT_EQ(a.Type("WHERE"), ttFieldKey);
    EXPECT_EQ(a.Type("UNION"), ttUnionWhenKey);
    EXPECT_EQ(a.Type("name"), ttIdentifier);

    std::vector<TSQLRangeKind> kinds;
    for (const TSQLTextRange& r : a.Client->Ranges())
        kinds.push_back(r.Kind);
    // The select after UNION continues the statement and opens no second one. The three table
    // lists are those of FROM, of JOIN and of the from in the second select.
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), rkStatement), 1);
    EXPECT_GE(std::count(kinds.begin(), kinds.end(), rkFieldList), 3);
    EXPECT_EQ(std::count(kinds.begin(), kinds.end(), rkTableList), 3);
    // The statement range comes first in the list, ahead of the field and table lists inside it.
    const TSQLTextRange& statement = a.Client->Ranges().front();
    EXPECT_EQ(statement.Kind, rkStatement);
    EXPECT_EQ(statement.Background(), QStringLiteral("bS"));
    EXPECT_EQ(a.Client->FoldText(a.Text, statement), QStringLiteral("SELECT ..."));
    // The first table list runs from FROM up to the token before JOIN.
    for (const TSQLTextRange& r : a.Client->Ranges())
        if (r.Kind == rkTableList) {
            EXPECT_EQ(r.StartToken, a.Find("FROM"));
            EXPECT_EQ(r.EndToken, a.Find("JOIN") - 1);
            break;
        }
}

TEST(SQLBlockRules, TagsOfProceduresAndDirectives)
{
    TAnalysed a("CREATE PROCEDURE p (a INTEGER, b VARCHAR(10) CHARACTER SET WIN1251)\n"
                "RETURNS (r INTEGER) AS\n"
                "DECLARE VARIABLE v INTEGER;\n"
                "DECLARE c CURSOR FOR (SELECT 1 FROM t);\n"
                "BEGIN\n #ifdef X\n r = (select max(x) from t);\n #endif\n END;\n"
                "CREATE TRIGGER tr FOR t AFTER UPDATE AS BEGIN END;\n"
                "EXECUTE BLOCK AS BEGIN END");
    EXPECT_EQ(a.Type("PROCEDURE"), ttProcTrigStart);
    // Find returns the first use of a word, so the one-letter names are checked where they are
    // declared: r is the one in RETURNS, not the one assigned in the body, and c is the cursor's
    // name.
    EXPECT_EQ(a.Type("a"), ttInParameter);
    EXPECT_EQ(a.Type("b"), ttInParameter);
    EXPECT_EQ(a.Type("r"), ttOutParameter);
    EXPECT_EQ(a.Type("INTEGER"), ttKeyword);
    EXPECT_EQ(a.Type("SET"), ttCharacterSetKey);
    EXPECT_EQ(a.Client->Tokens()[size_t(a.Find("WIN1251"))].Style, ssCollation);
    EXPECT_EQ(a.Type("v"), ttVariable);
    EXPECT_EQ(a.Type("c"), ttVariable);
    EXPECT_EQ(a.Type("CURSOR"), ttCursor);
    EXPECT_EQ(a.Type("#ifdef"), ttDirective);
    // The UPDATE behind AFTER names the trigger's event and must not be taken as the start of an
    // update statement.
    EXPECT_EQ(a.Type("UPDATE"), ttTriggerTypeKey);
    EXPECT_EQ(a.Type("BLOCK"), ttExBlockStart);
    EXPECT_EQ(a.Type("(", a.Find("FOR")), ttNested1Start);

    int returns = 0, beginEnd = 0, directive = 0, nested = 0;
    for (const TSQLTextRange& r : a.Client->Ranges()) {
        returns += r.Kind == rkReturns;
        beginEnd += r.Kind == rkBeginEnd;
        nested += r.Kind == rkNested;
        if (r.Kind == rkDirective) {
            ++directive;
            EXPECT_TRUE(r.Closed);
            EXPECT_EQ(a.Client->FoldText(a.Text, r), QStringLiteral("#ifdef X ..."));
        }
    }
    // The three BEGIN and END pairs are those of the procedure, the trigger and the block. Two
    // pairs of parentheses count as nested, the cursor's select and the one assigned to r. Those
    // of max and of the parameter lists do not.
    EXPECT_EQ(returns, 1);
    EXPECT_EQ(beginEnd, 3);
    EXPECT_EQ(directive, 1);
    EXPECT_EQ(nested, 2);
}

} // namespace

TEST(SQLTokenRules, ScannerTakesTheFirstRuleThatMatches)
{
    for (const QString& text : corpus()) {
        const QByteArray b = text.toUtf8();
        const char* s = b.constData();
        const int64_t n = b.size();
        // The rules tried in order at every position that is not white space.
        std::vector<std::tuple<int64_t, int64_t, int>> expected, got;
        for (int64_t i = 0; i < n;) {
            if (QChar(s[i]).isSpace()) {
                ++i;
                continue;
            }
            int len = 0, r = 0;
            // The order of the rules decides: 1.5 is taken whole by the rule for real numbers
            // before the rule for plain digits is asked. The loop adds one to r before it tests
            // len, so after a match r is one past the rule that matched, hence the r - 1 below.
            for (; r < trCount && !len; ++r)
                len = ScanSQLTokenRule(TSQLTokenRule(r), s, n, i);
            if (len)
                expected.emplace_back(i, len, r - 1);
            // A character no rule takes, such as a $ in front of a name, is stepped over without
            // giving a token.
            i += len ? len : 1;
        }
        int64_t pos = 0, len = 0;
        TSQLTokenRule rule = trNone;
        while (NextSQLToken(s, n, pos, rule, len)) {
            got.emplace_back(pos, len, int(rule));
            pos += len;
        }
        ASSERT_EQ(got, expected) << text.toStdString();
    }
}

namespace {

// A script with short statements, comments, a PSQL body and long spans (a comment and a
// string) that get checkpoints inside.
QByteArray indexScript()
{
    QByteArray s;
    for (int i = 0; i < 400; ++i) {
        s += "insert into T (ID, NAME) values (" + QByteArray::number(i) + ", 'n;" + QByteArray::number(i) + "');\n";
        if (i % 50 == 7)
            s += "-- note\n/* block ; comment */ select a, b from t where c = 1;\n";
        if (i == 100)
            s += "/*" + QByteArray(40000, 'x') + "*/\n";
        if (i == 200)
            s += "select '" + QByteArray(40000, 'y') + "' from rdb$database;\n";
        if (i == 300)
            s += "create procedure p returns (x integer) as\ndeclare variable v integer;\nbegin\n  select 1 from t "
                 "into :v;\nend^\n";
    }
    return s;
}

// Holds an analyser without a text. Unlike TAnalysed it scans nothing by itself: a test hands over
// the text with SetText and decides how far the index goes.
struct TIndexed {
    TSQLUniSyn Syn;
    std::unique_ptr<TSQLClientSyntAnalyzer> Client;
    TIndexed()
    {
        Syn.SetServerType(TServerTypes::sqlFirebird21);
        Syn.Loaded();
        Client = std::make_unique<TSQLClientSyntAnalyzer>(&Syn);
    }
};

// The index after edits agrees with a fresh scan of the same text: the same statement
// starts, and every checkpoint a token start.
void expectIndexOf(TSQLClientSyntAnalyzer& edited, const QByteArray& text, const std::string& what)
{
    ASSERT_EQ(edited.Text(), text) << what;
    edited.IndexTo(text.size());
    ASSERT_TRUE(edited.IndexComplete()) << what;
    TIndexed fresh;
    fresh.Client->SetText(text);
    fresh.Client->IndexTo(text.size());
    fresh.Client->Tokenize(text);
    std::vector<int64_t> starts, expectedStarts, tokenStarts;
    for (const TSQLSyntToken& t : fresh.Client->Tokens())
        tokenStarts.push_back(t.StartPos);
    for (int i = 0; i < fresh.Client->SyncPointCount(); ++i)
        if (fresh.Client->SyncPoint(i).Statement)
            expectedStarts.push_back(fresh.Client->SyncPoint(i).Pos);
    // Statement starts have to be exactly those of the fresh scan. The checkpoints between them
    // need not be at the same places, but each has to fall on a token start, or a scan resumed
    // there would begin inside a token. The binary search relies on the tokens being in text
    // order.
    for (int i = 0; i < edited.SyncPointCount(); ++i) {
        const auto p = edited.SyncPoint(i);
        if (p.Statement)
            starts.push_back(p.Pos);
        else
            ASSERT_TRUE(std::binary_search(tokenStarts.begin(), tokenStarts.end(), p.Pos))
                << what << ": checkpoint " << p.Pos << " is no token start";
    }
    ASSERT_EQ(starts, expectedStarts) << what;
}

} // namespace

TEST(SQLIndex, EditsLeaveTheIndexOfAFreshScan)
{
    const QByteArray base = indexScript();
    TIndexed a;
    a.Client->SetText(base);
    a.Client->IndexTo(base.size());
    QByteArray text = base;
    // Makes the same edit in the analyser and in a plain copy of the text, which the check then
    // scans afresh for comparison.
    auto edit = [&](int64_t pos, int64_t removed, const QByteArray& inserted) {
        a.Client->ApplyEdit(pos, removed, inserted);
        text.replace(pos, removed, inserted);
    };
    const int64_t mid = base.indexOf("values (150");
    // The cases add up on one text. The first opens a comment at mid, and the second puts the
    // closing signs right behind it at mid + 2, which leaves an empty comment. The quote put in at
    // 0 is taken out again by the case after it.
    struct {
        const char* What;
        int64_t Pos;
        int64_t Removed;
        QByteArray Inserted;
    } cases[] = {
        {"a comment opened in the middle runs to the end", mid, 0, "/*"},
        {"and closed again", mid + 2, 0, "*/"},
        {"a quote opened at the start", 0, 0, "'"},
        {"removed again", 0, 1, ""},
        {"a statement word typed into a name", base.indexOf("NAME"), 0, "select "},
        {"a keystroke at the end", base.size() + 7, 0, "x"},
        {"statements removed across the long comment", base.indexOf("values (99"),
         base.indexOf("values (102") - base.indexOf("values (99"), ";\n"},
        {"a word broken at a statement start", base.indexOf("insert into T (ID, NAME) values (250") + 3, 0, " "},
        {"a line break inside the long string", base.indexOf("yyyy") + 20000, 0, "\n"},
    };
    for (const auto& c : cases) {
        edit(std::min<int64_t>(c.Pos, text.size()), c.Removed, c.Inserted);
        expectIndexOf(*a.Client, text, c.What);
    }
    // Random edits, some before the index got that far.
    QRandomGenerator gen(33);
    const QByteArray pieces[] = {"select ", ";", "'", "/*", "*/", "--", "\n", "x", "begin ", "end", " "};
    for (int k = 0; k < 150; ++k) {
        // Starts over with an index that stops at a random place, so the next edits can fall
        // before or behind its end. The check completes the index, so of each 25 edits only the
        // first five, such as 25 to 29, can meet a partial one.
        if (k % 25 == 0) {
            a.Client->SetText(text);
            a.Client->IndexTo(int64_t(gen.bounded(int(text.size()))));
        }
        const int64_t pos = int64_t(gen.bounded(int(text.size()) + 1));
        // About one edit in four also removes up to 29 bytes, cut to what is left behind pos.
        const int64_t removed = gen.bounded(4) == 0 ? std::min<int64_t>(gen.bounded(30), text.size() - pos) : 0;
        edit(pos, removed, pieces[gen.bounded(int(std::size(pieces)))]);
        if (k % 5 == 4)
            expectIndexOf(*a.Client, text, "random edit " + std::to_string(k));
    }
}

TEST(SQLIndex, WindowHoldsWholeStatementsAnalysedAsInTheWholeText)
{
    QByteArray text;
    std::vector<int64_t> lineOffsets;
    for (int i = 0; i < 100000; ++i) {
        lineOffsets.push_back(text.size());
        text += (i % 5 == 0) ? "SELECT a, f(b)\n" : (i % 5 == 4) ? "  FROM t x;\n" : "  , c\n";
    }
    TIndexed a;
    a.Client->SetText(text);
    const int64_t start = lineOffsets[60002 - 550], end = lineOffsets[60002 + 100];
    a.Client->AnalyseWindow(start, end);
    // Indexed only as far as the window needed.
    EXPECT_LT(a.Client->IndexedTo(), lineOffsets[60002 + 200]);
    const auto& w = a.Client->Tokens();
    ASSERT_FALSE(w.empty());
    EXPECT_EQ(a.Client->WindowStart(), w.front().StartPos);
    EXPECT_EQ(text.mid(w.front().StartPos, 6), "SELECT");
    // WindowEnd is the start of the statement behind the window, so the last statement inside is
    // complete.
    EXPECT_EQ(text.mid(a.Client->WindowEnd(), 6), "SELECT");
    EXPECT_GE(a.Client->WindowEnd(), end);
    int before = 0;
    for (const TSQLSyntToken& t : w)
        before += t.StartPos < start && text.mid(t.StartPos, 6) == "SELECT";
    EXPECT_GE(before, 8);
    EXPECT_LE(before, 9);

    TAnalysed whole(text);
    const auto& all = whole.Client->Tokens();
    auto it = std::find_if(all.begin(), all.end(), [&](const TSQLSyntToken& t) { return t.StartPos == w.front().StartPos; });
    ASSERT_NE(it, all.end());
    // Token for token the window has to give the positions, types and styles of the whole
    // analysis. Starting at a statement in the middle of the text must lose no context.
    for (size_t i = 0; i < w.size(); ++i, ++it) {
        ASSERT_EQ(w[i].StartPos, it->StartPos);
        ASSERT_EQ(w[i].TokenType, it->TokenType) << "token at " << w[i].StartPos;
        ASSERT_EQ(w[i].Style, it->Style) << "token at " << w[i].StartPos;
    }
    // The ranges are those of the whole text's statements there.
    const int statements = int(std::count_if(a.Client->Ranges().begin(), a.Client->Ranges().end(),
                                             [](const TSQLTextRange& r) { return r.Kind == rkStatement && r.Closed; }));
    // Each SELECT in the window needs a closed statement range: before counts those ahead of
    // start, and this adds those from start on.
    EXPECT_EQ(statements, before + int(std::count_if(w.begin(), w.end(), [&](const TSQLSyntToken& t) {
                                          return t.StartPos >= start && text.mid(t.StartPos, 6) == "SELECT";
                                      })));
}

TEST(SQLBlockRules, EveryStatementStartWordOpensAStatementRange)
{
    // Reserved words are typed as keywords and still begin statements.
    struct {
        const char* Text;
        std::vector<const char*> Starts;
    } cases[] = {
        {"insert into t values (1);\ncreate table x (a integer);\nselect 1 from t;", {"insert", "create", "select"}},
        {"update t set a = 1; delete from t; commit;", {"update", "delete", "commit"}},
        {"alter table t add b integer; /* c */ drop table t;", {"alter", "drop"}},
        {"create procedure p as\ndeclare variable v integer;\nbegin\n  v = 1;\nend", {"create", "begin"}},
    };
    for (const auto& c : cases) {
        // A comment opens no statement range, although it counts as a start in the token links, so
        // alter is followed by drop. In the procedure create opens one range and begin another,
        // while declare opens none.
        TAnalysed a(c.Text);
        std::vector<QString> starts;
        for (const TSQLTextRange& r : a.Client->Ranges())
            if (r.Kind == rkStatement)
                starts.push_back(a.Word(r.StartToken));
        std::vector<QString> expected(c.Starts.begin(), c.Starts.end());
        EXPECT_EQ(starts, expected) << c.Text;
    }
}
