// The block pass of the SQL analyser: one walk over whole statements' tokens giving token
// types, styles and text ranges.
#include "sqleditor/control/SQLUniSyn.h"

#include "sqleditor/control/SQLOwnerLinks.h"

#include <algorithm>

namespace harlock {

namespace {

// Tells whether a token type is among the given numbers. The type is widened to int for the
// comparison, and an empty set gives false.
bool in(int8_t type, std::initializer_list<int> set)
{
    return std::find(set.begin(), set.end(), int(type)) != set.end();
}

// Holds an index and not a pointer, because FRanges grows while ranges are open and may move its
// elements. BlockPass neither erases nor sorts, so the index stays right until the range is
// closed.
struct TOpenRange {
    int32_t Index = -1; // into the range vector, -1 when none is open
};

} // namespace

// Renews types, styles and ranges for the tokens first to last, both inclusive. The span is
// clamped, widened to whole statements when FStatementsEnabled is set, and walked by BlockPass;
// directive ranges are then added in a loop of their own. The sort has to come last, since
// BlockPass keeps indexes into FRanges while it runs.
void TSQLClientSyntAnalyzer::ApplyBlockRules(const QByteArray& text, int32_t first, int32_t last)
{
    const int32_t count = int32_t(FTokens.size());
    if (count == 0)
        return;
    // The second clamp uses the new first, so the span holds at least one token. With 10 tokens,
    // first 12 and last 5 both become 9.
    first = std::clamp(first, 0, count - 1);
    last = std::clamp(last, first, count - 1);
    // Ranges that touch the span are found anew.
    FRanges.erase(std::remove_if(FRanges.begin(), FRanges.end(),
                                 [&](const TSQLTextRange& r) {
                                     // Both ends count: for a span of 10 to 20 a range 5 to 10
                                     // goes, while one of 21 to 30 stays.
                                     return r.EndToken >= first && r.StartToken <= last;
                                 }),
                  FRanges.end());
    if (FStatementsEnabled) {
        // Whole statements: from the first one's start to the end of the last one.
        const int32_t s = FTokens[size_t(first)].StatementStart;
        if (s >= 0)
            first = s;
        const int32_t ls = FTokens[size_t(last)].StatementStart;
        const int32_t next = ls >= 0 ? FTokens[size_t(ls)].NextStatement : 0;
        // For a last token 50 in a statement whose NextStatement is 60 the walk ends at 59. A
        // NextStatement of 0 means that no statement follows, as token 0 cannot follow another
        // one, and the walk runs to the final token. Outside a statement last stays as it is.
        last = next > last ? next - 1 : (ls >= 0 && next == 0 ? count - 1 : last);
    }
    BlockPass(text, first, last);
    // Conditional directive ranges may span statements.
    std::vector<int32_t> open;
    for (int32_t i = first; i <= last && i < count; ++i) {
        const TSQLSyntToken& t = FTokens[size_t(i)];
        if (t.Rule != trDirective)
            continue;
        const QByteArray word = text.mid(t.StartPos, t.EndPos - t.StartPos).toUpper();
        if (word.startsWith("#IF")) {
            // A stack, so that an #ENDIF closes the innermost open directive. The prefix test
            // above also takes words such as #IFDEF and #IFNDEF, and an #ENDIF with nothing open
            // is passed over.
            open.push_back(i);
        } else if (word == "#ENDIF" && !open.empty()) {
            FRanges.push_back({rkDirective, open.back(), i, true});
            open.pop_back();
        }
    }
    // Directives still open end at the last token walked and are marked as not closed.
    for (int32_t o : open)
        FRanges.push_back({rkDirective, o, last, false});
    // By start, and for equal starts the longer range first, so an enclosing range comes before
    // those inside it: 3 to 20, then 3 to 8, then 5 to 6.
    std::sort(FRanges.begin(), FRanges.end(), [](const TSQLTextRange& a, const TSQLTextRange& b) {
        return a.StartToken != b.StartToken ? a.StartToken < b.StartToken : a.EndToken > b.EndToken;
    });
}

// Walks the tokens once. A token first gets its type and style from its own text, the previous
// tokens that are not comments and the ranges open at that moment; then it opens or closes ranges
// according to that type. The first step depends on the second one for earlier tokens, so the two
// cannot be split into separate walks.
void TSQLClientSyntAnalyzer::BlockPass(const QByteArray& text, int32_t first, int32_t last)
{
    // Empty for tokens of other rules, so a quoted name is not taken for a keyword. Latin-1 maps
    // byte to character, which is enough for comparing with ASCII words.
    auto word = [&](int32_t i) {
        const TSQLSyntToken& t = FTokens[size_t(i)];
        return t.Rule == trAnyName
            ? QString::fromLatin1(text.constData() + t.StartPos, int(t.EndPos - t.StartPos))
            : QString();
    };
    auto symbol = [&](int32_t i) {
        const TSQLSyntToken& t = FTokens[size_t(i)];
        return t.EndPos - t.StartPos == 1 ? text[qsizetype(t.StartPos)] : '\0';
    };

    bool owned = false;
    {
        // The lock covers the test of FOwner and the taking of its word lists, as the GUI thread
        // may cut the link meanwhile. The walk afterwards reads FWords without the lock. Without
        // an owner, plain names keep the type of their rule and no style.
        const std::lock_guard<std::mutex> links(SyntaxOwnerLock());
        owned = FOwner != nullptr;
        if (owned)
            FWords = FOwner->WordLists();
    }
    const TSQLWordLists& words = FWords;
    TOpenRange fieldList, tableList, returns, procHeader;
    // A new range ends at its own first token and counts as not closed until close sets both, so a
    // range that is open at this moment is still valid to read.
    auto open = [&](TOpenRange& r, TSQLRangeKind kind, int32_t at) {
        r.Index = int32_t(FRanges.size());
        FRanges.push_back({kind, at, at, false});
    };
    // Does nothing when no range is open, so callers need not test. The end is kept from falling
    // before the start when a caller passes the token before the current one.
    auto close = [&](TOpenRange& r, int32_t at, bool closed = true) {
        if (r.Index < 0)
            return;
        TSQLTextRange& range = FRanges[size_t(r.Index)];
        range.EndToken = std::max(range.StartToken, at);
        range.Closed = closed;
        r.Index = -1;
    };

    // Statement range: opened by a statement-start word outside any statement.
    TOpenRange statement;
    struct TBracket {
        int32_t Token;
        int Kind; // 0 plain, 1 nested query, 2 function call
    };
    std::vector<TBracket> brackets;
    std::vector<int32_t> begins;
    // Set by JOIN or USING and cleared when a statement opens. An ON seen without it, as in the
    // head of a trigger, goes on to the keyword test instead of becoming ttJoinUsingOnKey.
    bool joinSeen = false;
    QString prevUpper, prevPrevUpper;
    int8_t prevType = ttUnknown;
    int32_t prevIndex = -1;

    for (int32_t i = first; i <= last; ++i) {
        TSQLSyntToken& t = FTokens[size_t(i)];
        // Start from the token rule's own type and style.
        t.TokenType = SQLRuleTokenType(t.Rule);
        if (t.Rule == trAnyName || t.Rule == trQuotedName)
            t.Style = ssNone;
        const QString w = word(i);
        const QString up = w.toUpper();
        const char sym = symbol(i);
        // Taken before this token may open a statement, so the opening word itself counts as
        // outside: a SET at the start is not tagged ttFieldKey.
        const bool inStatement = statement.Index >= 0;

        // Comments leave the loop body here, so they neither open nor close ranges nor become the
        // previous token.
        if (t.Rule == trComment || t.Rule == trLineComment) {
            continue;
        } else if (t.Rule == trDirective) {
            t.TokenType = ttDirective;
            t.Style = ssConditionalDirective;
        } else if (t.Rule == trAnyName && owned) {
            int8_t type = ttIdentifier;
            int8_t style = ssNone;
            // The order of the tests matters. SET after CHARACTER is held back from the ttFieldKey
            // test to reach its own one further down, and keywords come before aliases, so a
            // keyword behind a table name is not taken for its alias.
            if (up == QLatin1String("SELECT")) {
                type = ttSelectKey;
            } else if (up == QLatin1String("FROM")) {
                type = ttFromKey;
            } else if (inStatement && prevUpper != QLatin1String("CHARACTER")
                       && (up == QLatin1String("GROUP") || up == QLatin1String("HAVING")
                           || up == QLatin1String("ORDER") || up == QLatin1String("SET")
                           || up == QLatin1String("WHERE"))) {
                type = ttFieldKey;
            } else if (up == QLatin1String("FULL") || up == QLatin1String("INNER")
                       || up == QLatin1String("LEFT") || up == QLatin1String("OUTER")
                       || up == QLatin1String("RIGHT")) {
                type = ttJoinTypeKey;
            } else if (up == QLatin1String("JOIN") || up == QLatin1String("USING")) {
                type = ttJoinUsingKey;
                joinSeen = true;
            } else if (up == QLatin1String("ON") && joinSeen) {
                type = ttJoinUsingOnKey;
            } else if (w == QLatin1String("UNION") || w == QLatin1String("WHEN")) {
                type = ttUnionWhenKey;
            } else if ((up == QLatin1String("DELETE") || up == QLatin1String("INSERT")
                        || up == QLatin1String("UPDATE"))
                       && (prevUpper == QLatin1String("AFTER") || prevUpper == QLatin1String("BEFORE")
                           || prevUpper == QLatin1String("OR"))) {
                type = ttTriggerTypeKey;
            } else if (up == QLatin1String("UPDATE")) {
                type = ttUpdateKey;
            } else if (up == QLatin1String("INTO") && prevUpper == QLatin1String("MERGE")) {
                type = ttMergeIntoKey;
            } else if (up == QLatin1String("SET") && prevUpper == QLatin1String("CHARACTER")) {
                type = ttCharacterSetKey;
            } else if ((prevType == ttCharacterSetKey || prevUpper == QLatin1String("COLLATE"))
                       && words.Collations.contains(up)) {
                style = ssCollation;
            } else if (words.DataTypes.contains(up)) {
                type = ttKeyword;
                // A name from the function list counts as a call only inside a field list and with
                // "(" as the very next token; the test against last keeps the look ahead inside
                // the span.
                style = ssSQLDatatype;
            } else if (fieldList.Index >= 0 && words.Functions.contains(up) && i < last && symbol(i + 1) == '(') {
                type = ttFunctionName;
                style = ssSQLFunction;
            } else if ((up == QLatin1String("PROCEDURE") || up == QLatin1String("TRIGGER"))
                       && (prevUpper == QLatin1String("ALTER") || prevUpper == QLatin1String("CREATE")
                           || prevUpper == QLatin1String("RECREATE"))) {
                type = ttProcTrigStart;
            } else if (up == QLatin1String("BLOCK") && prevUpper == QLatin1String("EXECUTE")) {
                type = ttExBlockStart;
            } else if (up == QLatin1String("CURSOR") && prevType == ttVariable) {
                type = ttCursor;
            } else if (words.Keywords.contains(up) || words.NonReserved.contains(up)) {
                // Reserved words are drawn anywhere: PSQL bodies run on past the first ";".
                type = ttKeyword;
            } else if (tableList.Index >= 0
                       && (prevType == ttIdentifier || prevType == ttNested1End
                           || (prevUpper == QLatin1String("AS")
                               && (FTokens[size_t(std::max(prevIndex - 1, 0))].TokenType == ttIdentifier
                                   || FTokens[size_t(std::max(prevIndex - 1, 0))].TokenType == ttNested1End)))) {
                // In "FROM EMP E" the token before E is an identifier. In "FROM EMP AS E" the
                // previous word is AS, so the token before AS is looked at; the clamp to 0 keeps
                // that index valid.
                type = ttAlias;
                style = ssTableAlias;
            } else if (prevUpper == QLatin1String("DECLARE")
                       || (prevUpper == QLatin1String("VARIABLE") && prevPrevUpper == QLatin1String("DECLARE"))) {
                type = ttVariable;
                style = ssSQLVariable;
            } else if (procHeader.Index >= 0 && (prevType == ttSymbol)
                       && (symbol(prevIndex) == '(' || symbol(prevIndex) == ',')) {
                // Names after "(" or "," in an open header are parameters, and an open RETURNS
                // range makes them output ones. An open header implies an earlier token, so
                // prevIndex is valid here.
                type = returns.Index >= 0 ? ttOutParameter : ttInParameter;
            }
            // Types outside this list are drawn as keywords unless a test above has chosen a
            // style, as for data types and functions.
            if (type != ttIdentifier && type != ttAlias && type != ttVariable && type != ttInParameter
                && type != ttOutParameter && style == ssNone)
                style = ssSQLKeyword;
            t.TokenType = type;
            t.Style = style;
        }

        // Statement, header, returns and BEGIN ranges.
        if (t.Rule == trAnyName) {
            // The tagged type is tested along with the word, so an UPDATE that was tagged
            // ttTriggerTypeKey after BEFORE does not open a statement.
            if (!inStatement && FStatementStartWords.contains(up)
                && in(t.TokenType, {ttIdentifier, ttKeyword, ttSelectKey, ttUpdateKey})) {
                open(statement, rkStatement, i);
                joinSeen = false;
            }
            if (t.TokenType == ttProcTrigStart || t.TokenType == ttExBlockStart)
                open(procHeader, rkProcTrigBlock, i);
            if (up == QLatin1String("RETURNS") && procHeader.Index >= 0)
                open(returns, rkReturns, i);
            if (up == QLatin1String("AS"))
                close(returns, i);
            if (up == QLatin1String("BEGIN")) {
                close(returns, i - 1);
                close(procHeader, i);
                begins.push_back(i);
            } else if (up == QLatin1String("END") && !begins.empty()) {
                // An END belongs to the latest open BEGIN. A BEGIN still waiting when the walk
                // ends gives no range, unlike an open bracket.
                FRanges.push_back({rkBeginEnd, begins.back(), i, true});
                begins.pop_back();
            }
        }
        // Brackets: a "(" before SELECT opens a nested query, one after a function name a call.
        if (sym == '(') {
            int kind = 0;
            if (i < last && word(i + 1).compare(QLatin1String("SELECT"), Qt::CaseInsensitive) == 0) {
                kind = 1;
                t.TokenType = ttNested1Start;
            } else if (prevType == ttFunctionName) {
                kind = 2;
            }
            brackets.push_back({i, kind});
        } else if (sym == ')' && !brackets.empty()) {
            const TBracket b = brackets.back();
            brackets.pop_back();
            FRanges.push_back({b.Kind == 1 ? rkNested : rkBracket, b.Token, i, true});
            if (b.Kind == 1) {
                const bool outerNested = std::any_of(brackets.begin(), brackets.end(),
                                                     [](const TBracket& x) { return x.Kind == 1; });
                // The bracket just closed is already off the stack, so this asks for a query
                // around it. In "(SELECT (SELECT 1))" the inner bracket gets ttNested2End and the
                // outer one ttNested1End.
                t.TokenType = outerNested ? ttNested2End : ttNested1End;
            } else if (b.Kind == 2) {
                t.TokenType = ttFunctionEnd;
            }
        }

        // Field and table lists close and open on the tagged types.
        const int8_t ty = t.TokenType;
        // These sets hold token type numbers, so they have to follow a change of the type values.
        // Closing comes before opening: a token 12 of type 14 ends the field list at 11 and starts
        // a new one at 12, while type 18 ends a field list and opens a table list.
        if (fieldList.Index >= 0 && in(ty, {9, 10, 14, 15, 16, 18, 19, 20, 21, 23}))
            close(fieldList, i - 1);
        if (tableList.Index >= 0 && in(ty, {9, 10, 15, 19, 20, 22}))
            close(tableList, i - 1);
        if (in(ty, {14, 17, 19, 22})) {
            close(fieldList, i - 1);
            open(fieldList, rkFieldList, i);
        }
        if (in(ty, {18, 21, 25, 26})) {
            close(tableList, i - 1);
            open(tableList, rkTableList, i);
        }

        // The end token belongs to the statement but not to its lists. BEGIN blocks, brackets and
        // the procedure header stay open, as they may run on past it.
        if (ty == ttEOS || ty == ttEOF) {
            close(fieldList, i - 1);
            close(tableList, i - 1);
            close(statement, i);
        }
        if (t.Rule != trComment && t.Rule != trLineComment) {
            prevPrevUpper = prevUpper;
            prevUpper = up;
            prevType = t.TokenType;
            prevIndex = i;
        }
    }
    close(fieldList, last, false);
    close(tableList, last, false);
    close(returns, last, false);
    close(procHeader, last, false);
    close(statement, last, false);
    // Brackets without a partner reach to the end of the span, marked as not closed, and a nested
    // query among them is recorded as a plain bracket.
    for (const TBracket& b : brackets)
        FRanges.push_back({rkBracket, b.Token, last, false});
}

// Gives the text shown for a collapsed range: "SELECT ..." for a statement, and the directive with
// the token after it, such as "#IFDEF DEBUG ...", for a conditional part. The index of that next
// token is held to the final token, and other kinds give an empty text.
QString TSQLClientSyntAnalyzer::FoldText(const QByteArray& text, const TSQLTextRange& range) const
{
    auto tokenText = [&](int32_t i) {
        const TSQLSyntToken& t = FTokens[size_t(i)];
        return QString::fromUtf8(text.constData() + t.StartPos, int(t.EndPos - t.StartPos));
    };
    if (range.Kind == rkStatement)
        return tokenText(range.StartToken) + QStringLiteral(" ...");
    if (range.Kind == rkDirective) {
        const int32_t next = std::min<int32_t>(range.StartToken + 1, int32_t(FTokens.size()) - 1);
        return tokenText(range.StartToken) + QLatin1Char(' ') + tokenText(next) + QStringLiteral(" ...");
    }
    return {};
}

} // namespace harlock
