/*
 * Cuts SQL text into classified tokens and quotes or unquotes names and strings for the same
 * dialect. The base scanner holds the text, a 1-based Position, the quote state and the bracket
 * depth; the SQL scanner adds token kinds, line and column counts and sorted word lists. Setting
 * the text resets the scan and reads the first token at once, and each later NextToken call
 * continues from Position. Peeking runs that same NextToken and then puts the saved state back, so
 * state added to the scan has to join what is saved. Syntax failures leave as EQBParserError,
 * which carries the code, place and token beside the message.
 */
#include "sqlparse/qb/QBScanner.h"

#include "sqlparse/grammar/ParserTexts.h"
#include "sqlparse/qb/QBClasses.h"

#include <algorithm>
#include <vector>

namespace harlock {

namespace {

// Characters consumed of one level of a block comment before the scan goes on.
constexpr int kCommentCap = 1000;

// Outside quotes, a character found here ends the word before it. The vertical bar is absent, so
// || is gathered like a word and gets its arithmetic kind from the list check near the end of
// NextToken.
const QChar kDelimiters[] = {u'.', u',', u'/', u'\\', u';', u':', u'(', u')', u'{', u'}', u'[',
                             u']', u'*', u'+', u'-', u'<', u'=', u'>', u'!', u'~', u'\r'};

int compareNoCase(const QString& a, const QString& b)
{
    return QString::compare(a, b, Qt::CaseInsensitive);
}

} // namespace

// ---------------------------------------------------------------------------
// EQBParserError

EQBParserError::EQBParserError(int code, int line, int position, const QString& token)
    : Exception(MessageOf(code, line, position, token)),
      FCode(code),
      FLine(line),
      FPosition(position),
      FToken(token)
{
}

// Runs while the Exception base is still being constructed, so it must work from its arguments and
// touch no member. The arg calls fill the lowest-numbered placeholder first, so their order has to
// stay token, position, line to match %1, %2 and %3.
QString EQBParserError::MessageOf(int code, int line, int position, const QString& token)
{
    // The code is part of the lookup key: code 3 would look up QBParserError3. Renumbering the
    // codes therefore changes which localized text is found.
    const QString id = QStringLiteral("QBParserError%1").arg(code);
    switch (code) {
    case qbeInvalidToken:
        return ParserLocalizedText(id, QStringLiteral("Invalid token '%1' at position %2 of line %3."))
            .arg(token)
            .arg(position)
            .arg(line);
    case qbeUnexpectedEnd:
        return ParserLocalizedText(id, QStringLiteral("Unexpected end of statement."));
    case qbeUnterminatedString:
        return ParserLocalizedText(id, QStringLiteral("Unterminated string."));
    case qbeFieldNotFound:
        return ParserLocalizedText(id, QStringLiteral("Field '%1' not found.")).arg(token);
    case qbeInadmissibleJoin:
        return ParserLocalizedText(id, QStringLiteral("Inadmissible JOIN expression."));
    case qbeGeneral:
        return ParserLocalizedText(id, QStringLiteral("General parsing error"));
    case qbeOnlySelect:
        return ParserLocalizedText(
                   id,
                   QStringLiteral(
                       "Invalid token '%1' at position %2 of line %3. Only select mode enabled.\r\n"
                       "To create a non-SELECT query, turn off the 'Only select' mode. For this "
                       "purpose use the 'Only select mode' option available on the 'Query Builder' "
                       "page of the Environment Options dialog (Tools | Environment Options)."))
            .arg(token)
            .arg(position)
            .arg(line);
    case qbeOrderByToken:
        return ParserLocalizedText(id, QStringLiteral("Illegal token '%1' in ORDER BY clause"))
            .arg(token);
    case qbeGroupByToken:
        return ParserLocalizedText(id, QStringLiteral("Illegal token '%1' in GROUP BY clause"))
            .arg(token);
    case qbeSecondStatement:
        return ParserLocalizedText(id, QStringLiteral("Another statement begins with '%1' at "
                                                      "position %2 of line %3: the query builder "
                                                      "reads one statement."))
            .arg(token)
            .arg(position)
            .arg(line);
    // Codes without a case share one key, and the number appears in the message instead.
    default:
        return ParserLocalizedText(QStringLiteral("QBParserErrorUnknown"),
                                   QStringLiteral("Unknown error (#%1)."))
            .arg(code);
    }
}

// ---------------------------------------------------------------------------
// TQBScanner

TQBScanner::TQBScanner()
{
    // Not virtual here: a derived reset runs when the text is set.
    TQBScanner::Reset();
}

bool TQBScanner::IsLetter(QChar ch) const
{
    return TTolvCharacter::IsLetter(ch);
}

bool TQBScanner::IsDelimiter(QChar ch) const
{
    return TTolvCharacter::InArray(ch, kDelimiters, 20);
}

bool TQBScanner::IsDigit(QChar ch) const
{
    return TTolvCharacter::IsDigit(ch);
}

bool TQBScanner::IsQuote(QChar ch) const
{
    return ch == u'\'' || ch == u'"';
}

// Line ends are left out on purpose of the blank test: NextToken treats them separately so that it
// can count lines.
bool TQBScanner::IsBlank(QChar ch) const
{
    return ch == u' ' || ch == u'\t' || ch == u'\f' || ch == u'\v';
}

// Runs the real NextToken and then puts back the five fields of the base scanner, so the token is
// reported without being consumed. The restore also happens when NextToken throws, which leaves
// the caller at the place where it peeked.
void TQBScanner::PeekToken(QString& text)
{
    const QString token = Token;
    const int position = Position;
    const bool inQuote = InQuote;
    const QChar quoteChar = QuoteChar;
    const int bracketLevel = BracketLevel;
    auto restore = [&] {
        Token = token;
        Position = position;
        InQuote = inQuote;
        QuoteChar = quoteChar;
        BracketLevel = bracketLevel;
    };
    try {
        NextToken(text);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}

// Just round brackets count towards BracketLevel. Square brackets and braces are delimiters but do
// not change the depth.
bool TQBScanner::IsOpenBracket(QChar ch) const
{
    return ch == u'(';
}

bool TQBScanner::IsCloseBracket(QChar ch) const
{
    return ch == u')';
}

// Position counts from 1, so the current character is Text[Position - 1] and the text is used up
// once Position exceeds TextLength.
void TQBScanner::Reset()
{
    Token.clear();
    Position = 1;
    InQuote = false;
    QuoteChar = QChar();
    BracketLevel = 0;
}

void TQBScanner::FirstToken(QString& text)
{
    Reset();
    NextToken(text);
}

// Here a quote is closed by the same character that opened it. Skip and NextToken ask this method
// instead of comparing directly, so the pairing is decided in one place.
QChar TQBScanner::ClosingQuote(QChar ch) const
{
    return ch;
}

// Moves Position by count characters, forwards or backwards, keeping quote state and bracket depth
// in step with the characters passed. It stops at TextLength + 1 or at 1 when count reaches too
// far. The current token is dropped because it no longer belongs to the new position.
void TQBScanner::Skip(int count)
{
    Token.clear();
    if (count > 0) {
        for (; count > 0 && Position <= TextLength; --count, ++Position) {
            const QChar ch = Text[Position - 1];
            if (IsSkipQuote(ch)) {
                if (!InQuote) {
                    InQuote = true;
                    QuoteChar = ch;
                } else if (ch == ClosingQuote(QuoteChar)) {
                    // A doubled quote inside a string closes and reopens here, so after both
                    // characters the state is the same as before them.
                    InQuote = false;
                    QuoteChar = QChar();
                }
            } else if (!InQuote && IsOpenBracket(ch)) {
                ++BracketLevel;
            } else if (!InQuote && IsCloseBracket(ch)) {
                --BracketLevel;
            }
        }
    } else {
        for (; count < 0 && Position > 1; ++count) {
            // Position names the next unread character, so it steps back first and the character
            // it then stands on is the one being undone.
            --Position;
            const QChar ch = Text[Position - 1];
            if (IsSkipQuote(ch)) {
                if (InQuote && ch == QuoteChar) {
                    InQuote = false;
                    QuoteChar = QChar();
                } else if (!InQuote) {
                    InQuote = true;
                    QuoteChar = ch;
                }
            } else if (!InQuote && IsOpenBracket(ch)) {
                // Going backwards the signs are swapped: passing an opening bracket leaves its
                // group, passing a closing one enters it.
                --BracketLevel;
            } else if (!InQuote && IsCloseBracket(ch)) {
                ++BracketLevel;
            }
        }
    }
}

// Reads the first token straight away, so after this call Position is already past it and an
// unterminated string at the start of the text throws from here. Use FirstToken to read that token
// again.
void TQBScanner::SetText(const QString& text)
{
    Text = text;
    TextLength = int(text.size());
    QString first;
    FirstToken(first);
}

// ---------------------------------------------------------------------------
// TQBSQLScanner

TQBSQLScanner::TQBSQLScanner()
{
    // Runs before the constructor of a derived class, so overrides made there are not reached from
    // this call. A derived class with its own lists has to load them again.
    LoadLists();
    Line = 1;
    Column = 1;
    LineOffset = 1;
    ColumnOffset = 1;
    QuoteIdentifiers = true;
}

void TQBSQLScanner::LoadLists()
{
    LoadFunctions();
    LoadKeywords();
    LoadArithmeticOperators();
    LoadExtraOperators();
    LoadComparisonOperators();
    LoadComparisonOperators2();
    SetBooleanTexts();
    LoadQuantifiers();
    LoadExistsWords();
}

// Separators are commas, blanks, tabs and line ends, and empty items are dropped. Double quotes
// protect separators and are removed: <=,\" LIKE \" gives the two items "<=" and " LIKE ", the
// second with its blanks.
QStringList TQBSQLScanner::SplitWordList(const QString& text)
{
    QStringList items;
    QString item;
    bool quoted = false;
    for (const QChar ch : text) {
        if (quoted) {
            if (ch == u'"')
                quoted = false;
            else
                item += ch;
        } else if (ch == u'"') {
            quoted = true;
        } else if (ch == u',' || ch == u' ' || ch == u'\t' || ch == u'\r' || ch == u'\n') {
            if (!item.isEmpty())
                items << item;
            item.clear();
        } else {
            item += ch;
        }
    }
    if (!item.isEmpty())
        items << item;
    return items;
}

// The order must come from the same case-insensitive comparison that InSortedList and
// SortedListHasPrefix search with, or their binary search would miss entries. Duplicates, such as
// FROM in the keywords, stay in the list and do no harm to the search.
void TQBSQLScanner::FillSorted(QStringList& list, const QString& text)
{
    list = SplitWordList(text);
    std::stable_sort(list.begin(), list.end(),
                     [](const QString& a, const QString& b) { return compareNoCase(a, b) < 0; });
}

bool TQBSQLScanner::InSortedList(const QStringList& list, const QString& text)
{
    const auto it = std::lower_bound(
        list.cbegin(), list.cend(), text,
        [](const QString& item, const QString& key) { return compareNoCase(item, key) < 0; });
    return it != list.cend() && compareNoCase(*it, text) == 0;
}

// In a sorted list the items sharing a prefix stand together, starting at the first item not less
// than the prefix. Testing that single item is therefore enough.
bool TQBSQLScanner::SortedListHasPrefix(const QStringList& list, const QString& prefix)
{
    const auto it = std::lower_bound(
        list.cbegin(), list.cend(), prefix,
        [](const QString& item, const QString& key) { return compareNoCase(item, key) < 0; });
    return it != list.cend() && it->startsWith(prefix, Qt::CaseInsensitive);
}

// SaveState and RestoreState go through the same StateFields, so the two cannot drift apart. A
// scan field missing from it would keep its advanced value after a peek.
TQBSQLScanner::TState TQBSQLScanner::SaveState() const
{
    return StateFields(*this);
}

void TQBSQLScanner::RestoreState(const TState& state)
{
    StateFields(*this) = state;
}

// Replaces the base version because the SQL scan changes more than the five base fields, such as
// Kind, Line and EmptyQuotePending.
void TQBSQLScanner::PeekToken(QString& text)
{
    const TState state = SaveState();
    try {
        NextToken(text);
    } catch (...) {
        // A failed peek leaves no kind behind, so an old value cannot be taken for the kind of the
        // token that failed.
        PeekedKind = TQBTokenKinds();
        RestoreState(state);
        throw;
    }
    // PeekedKind is taken before the restore brings back the old Kind. It has to stay outside the
    // saved fields, or the restore would undo it.
    PeekedKind = Kind;
    RestoreState(state);
}

void TQBSQLScanner::Reset()
{
    TQBScanner::Reset();
    // The offsets are added at this point, so changed offsets count from the next Reset on.
    Line = LineOffset + 1;
    Column = ColumnOffset + 1;
    Kind = TQBTokenKinds();
    BlanksBefore = 0;
    EmptyQuotePending = false;
    TokenStart = 1;
    TokenLine = Line;
    TokenColumn = Column;
}

// Finds the longest operator starting at Position by adding characters while some list item still
// begins with the candidate. For "<=5" it grows from "<" to "<=", stops at "<=5" and returns "<=".
// The result is empty when the longest candidate is not itself an item. It is returned as spelled
// in the text, so its size is the distance to move; upperCase affects the comparison alone.
QString TQBSQLScanner::MatchOperator(const QStringList& list, bool upperCase) const
{
    if (list.isEmpty())
        return QString();
    auto hasPrefix = [&](const QString& candidate) {
        if (upperCase)
            return SortedListHasPrefix(list, candidate.toUpper());
        return std::any_of(list.cbegin(), list.cend(),
                           [&](const QString& item) { return item.startsWith(candidate); });
    };
    QString candidate = Text[Position - 1];
    if (!hasPrefix(candidate))
        return QString();
    for (int p = Position + 1; p <= TextLength; ++p) {
        const QString longer = candidate + Text[p - 1];
        if (!hasPrefix(longer))
            break;
        candidate = longer;
    }
    // A prefix is not yet an operator: a blank before an ordinary word matches the start of " LIKE
    // " but is no item, so the caller goes on to treat it as a blank.
    const bool isItem = upperCase ? InSortedList(list, candidate.toUpper())
                                  : list.contains(candidate, Qt::CaseSensitive);
    return isItem ? candidate : QString();
}

// A comment still open at the end of the text raises no error; the loop just stops there. Line and
// Column are kept up to date here, because the caller sees an empty result and adds nothing.
void TQBSQLScanner::SkipBlockComment()
{
    // Position stands on the opening slash. Each level consumes at most kCommentCap
    // characters of its own; nesting is kept on a stack, not on the call stack.
    Position += 2;
    Column += 2;
    std::vector<int> consumed{0};
    while (!consumed.empty() && Position <= TextLength) {
        // The test is >= because an opening pair or CR LF adds two at once: 999 can become 1001
        // without ever being 1000.
        if (consumed.back() >= kCommentCap) {
            consumed.pop_back();
            continue;
        }
        const QChar ch = Text[Position - 1];
        const QChar next = CharAt(Position + 1);
        if (ch == u'*' && next == u'/') {
            Position += 2;
            Column += 2;
            consumed.pop_back();
        } else if (ch == u'/' && next == u'*') {
            // The opening pair is charged to the outer level, while the contents of the nested
            // comment count on its own entry. The outer count resumes where it was once the inner
            // entry is popped.
            consumed.back() += 2;
            Position += 2;
            Column += 2;
            consumed.push_back(0);
        } else if (const int length = LineEndLength(Position)) {
            consumed.back() += length;
            Position += length;
            ++Line;
            Column = 1;
        } else {
            ++consumed.back();
            ++Position;
            ++Column;
        }
    }
}

// Each turn of the outer loop reads one piece. Blanks, line breaks, comments and quote marks start
// another turn, other pieces are returned. Quoted contents come back without their quotes while
// InQuote is still true, since the closing quote is consumed by the next call. The token fields
// are set at the end, so they describe the previous token until a new one is complete. At the end
// of the text the token is empty with kind qtkEnd.
void TQBSQLScanner::NextToken(QString& text)
{
    // Kind is cleared on every pass, so the kind of the previously returned token is kept here for
    // the NULL rule at the end.
    const TQBTokenKinds returnedKind = Kind;
    BlanksBefore = 0;
    for (;;) {
        const int passStart = Position;
        const int startLine = Line;
        const int startColumn = Column;
        QString result;
        Kind = TQBTokenKinds();
        bool ended = true; // the loop ran to the end of the text
        while (Position <= TextLength) {
            const QChar ch = Text[Position - 1];
            const QChar next = CharAt(Position + 1);
            if (IsQuote(ch) || IsIdentQuote(ch)) {
                // A quote in the last place of the text closes whatever precedes it, as there is
                // no following character that could make it a doubled one.
                const bool closes = InQuote && ch == ClosingQuote(QuoteChar)
                                    && (Position == TextLength
                                        || IsClosingQuoteAt(ch, result, next, QuoteChar));
                if (!InQuote || closes) {
                    ended = false;
                    // The closing quote is left unread here: the contents are returned first, and
                    // the next call meets the quote with an empty result and takes it as a mark.
                    // EmptyQuotePending lets '' through this branch as an empty string token
                    // instead of vanishing as two marks.
                    if (!result.isEmpty() || EmptyQuotePending) {
                        if (InQuote) {
                            if (IsIdentQuote(QuoteChar)) {
                                Kind |= qtkIdentifier;
                                // A double quote passes both tests, so its contents are identifier
                                // and string at once and the caller has to decide by context.
                                if (IsQuote(QuoteChar))
                                    Kind |= qtkString;
                            } else {
                                Kind |= qtkString;
                            }
                        }
                        EmptyQuotePending = false;
                        break;
                    }
                    result = ch;
                    if (!InQuote) {
                        InQuote = true;
                        QuoteChar = ch;
                        // Two quotes followed by something else are an empty string. With a third
                        // quote, as in '''a', the second and third are a doubled quote inside the
                        // contents.
                        if (next == ch && CharAt(Position + 2) != ch)
                            EmptyQuotePending = true;
                    } else {
                        InQuote = false;
                        QuoteChar = QChar();
                    }
                    Kind = qtkQuoteMark;
                    ++Position;
                    break;
                }
            }
            if (!InQuote) {
                if ((ch == u'-' && next == u'-') || (ch == u'/' && next == u'*')) {
                    ended = false;
                    // A comment directly after a word ends the word. The comment itself is read on
                    // the next call, because Position has not moved.
                    if (!result.isEmpty())
                        break;
                    if (ch == u'/') {
                        SkipBlockComment();
                        Kind = qtkBlank;
                        break;
                    }
                    int p = Position + 2;
                    bool lineEnd = false;
                    for (; p <= TextLength; ++p) {
                        if (const int length = LineEndLength(p)) {
                            p += length;
                            lineEnd = true;
                            break;
                        }
                    }
                    Position = p;
                    // A line comment that runs to the end of the text has no line end, so Kind and
                    // result stay empty and the classification below turns the pass into qtkEnd.
                    if (lineEnd) {
                        Kind = qtkLineBreak;
                        ++Line;
                        Column = 1;
                    }
                    break;
                }
                // A number with an exponent (2.5e-22, 1E+3, .5e2) is one token.
                if (result.isEmpty() && (IsDigit(ch) || (ch == u'.' && IsDigit(next)))) {
                    // Must be tried before the delimiter test, which would cut 2.5e-22 at the full
                    // stop and at the minus sign.
                    if (const int end = ExponentNumberEnd(Position); end > 0) {
                        result = Text.mid(Position - 1, end - Position);
                        Kind = qtkDecimal;
                        Position = end;
                        ended = false;
                        break;
                    }
                }
                // A run of digits directly after a full stop is part of a dotted run
                // (12.5.1), not the start of a decimal.
                if (ch == u'.' && IsNumber(result) && CharAt(passStart - 1) != u'.') {
                    int p = Position + 1;
                    while (p <= TextLength && IsDigit(Text[p - 1]))
                        ++p;
                    const QChar after = CharAt(p);
                    // 12.5 is taken whole before a blank, a line end, the end of the text or a
                    // delimiter such as a bracket. In 12.5.1 another full stop follows, so the
                    // pieces come out as 12 . 5 . 1 one by one. 12. without digits behind it gives
                    // 12 and then the full stop.
                    if (p > Position + 1
                        && (p > TextLength || IsBlank(after) || IsLineEnd(after)
                            || (IsDelimiter(after) && after != u'.'))) {
                        result += Text.mid(Position - 1, p - Position);
                        Kind = qtkDecimal;
                        Position = p;
                        ended = false;
                        break;
                    }
                }
                if (IsDelimiter(ch) || IsBlank(ch) || IsLineEnd(ch)) {
                    ended = false;
                    // The waiting word is returned first; the delimiter stays unread and starts
                    // the next pass.
                    if (!result.isEmpty())
                        break;
                    // Operators are tried before blanks are skipped, because " LIKE " begins with
                    // a blank: in "a like b" the token is " like " with both blanks and kind
                    // qtkComparison. Without a blank behind it, as in "a like'x'", the first blank
                    // is skipped and like is classified as a word.
                    QString op = MatchOperator(ComparisonOperators, true);
                    if (!op.isEmpty()) {
                        Kind = qtkComparison;
                    } else if (!(op = MatchOperator(ExtraOperators, false)).isEmpty()) {
                        Kind = qtkExtraOperator;
                    } else if (!(op = MatchOperator(ArithmeticOperators, false)).isEmpty()) {
                        Kind = TQBTokenKinds(qtkArithmetic) | qtkDelimiter;
                    }
                    if (!op.isEmpty()) {
                        result = op;
                        Position += int(op.size());
                    } else if (const int length = LineEndLength(Position)) {
                        // CR LF, a lone LF and a lone CR each end a line.
                        result = Text.mid(Position - 1, length);
                        Kind = qtkLineBreak;
                        Position += length;
                        ++Line;
                        Column = 1;
                    } else {
                        result = ch;
                        Kind = IsDelimiter(ch) ? qtkDelimiter : qtkBlank;
                        ++Position;
                    }
                    break;
                }
            }
            result += ch;
            ++Position;
        }

        // The text ran out inside quotes. The error names the unfinished contents if there are
        // some; otherwise it falls back on the previous token and its column.
        if (ended && InQuote) {
            const bool own = !result.isEmpty();
            if (own)
                Token = result;
            throw EQBParserError(qbeUnterminatedString, startLine, own ? startColumn : TokenColumn,
                                 Token);
        }

        // No kind yet means an unquoted word or the end of the text. Boolean constants win over
        // the lists, while function and keyword can both apply: ALL is a quantifier and a keyword
        // and gets both kinds. Number and identifier are tested when neither list knows the word,
        // and a word that fails these too keeps an empty kind.
        if (!Kind) {
            if (result.isEmpty()) {
                Kind = qtkEnd;
            } else if (IsBooleanConstant(result)) {
                Kind = qtkBoolean;
            } else {
                if (InSortedList(Functions, result) || InSortedList(Quantifiers, result)
                    || InSortedList(ExistsWords, result))
                    Kind |= qtkFunction;
                if (IsKeyword(result))
                    Kind |= qtkKeyword;
                if (!Kind) {
                    if (IsNumber(result))
                        Kind = qtkNumber;
                    else if (IsIdentifier(result) || IsIdentifier(UnquotedIdentifier(result)))
                        Kind = qtkIdentifier;
                }
            }
        } else if (Kind == qtkDelimiter && result == QStringLiteral(";")) {
            Kind = qtkEnd;
        }
        // Quoted contents are never operators.
        if (!(Kind & qtkString) && ArithmeticOperators.contains(result, Qt::CaseSensitive))
            Kind |= qtkArithmetic;

        // CR LF counts once, through its LF. For the contents ab, LF, cd the size is 5 and
        // lineStart 3, so Column becomes 3, the column of the closing quote after cd.
        if ((Kind & qtkString) && (result.contains(u'\r') || result.contains(u'\n'))) {
            // Line breaks inside quoted contents still count as lines.
            qsizetype lineStart = 0;
            for (qsizetype i = 0; i < result.size(); ++i) {
                const bool crAlone =
                    result[i] == u'\r' && (i + 1 == result.size() || result[i + 1] != u'\n');
                if (result[i] == u'\n' || crAlone) {
                    ++Line;
                    lineStart = i + 1;
                }
            }
            Column = int(result.size() - lineStart) + 1;
        } else if (!(Kind & qtkLineBreak) && !(Kind & qtkBlank && result.isEmpty())) {
            Column += int(result.size());
        }

        // BlanksBefore counts passes, so a blank, a line break and a whole comment each add one. A
        // quote mark sets it back to 0, so quoted contents report no blanks before them.
        if (Kind & (qtkBlank | qtkLineBreak | qtkQuoteMark)) {
            if (Kind & qtkQuoteMark)
                BlanksBefore = 0;
            else
                ++BlanksBefore;
            // A skipped piece that did not move Position would be read again for ever, so the loop
            // is broken with an exception.
            if (Position <= passStart)
                throw EPassCountError(Line, Column, Token);
            continue;
        }
        if (!InQuote && (Kind & qtkDelimiter)) {
            if (result.size() == 1 && IsOpenBracket(result[0]))
                ++BracketLevel;
            else if (result.size() == 1 && IsCloseBracket(result[0]))
                --BracketLevel;
        }

        if (Kind & (qtkIdentifier | qtkString)) {
            // Contents such as "a. b" or "total." are no usable names and lose the identifier
            // kind, but stay strings.
            const qsizetype dots = result.count(u'.');
            if ((dots > 0 && result.contains(u' ')) || (dots == 1 && result.endsWith(u'.')))
                Kind &= ~TQBTokenKinds(qtkIdentifier);
            // Comes after Column has moved on, because the quotes added here are not in the source
            // text and must not be counted.
            if (Kind & qtkIdentifier)
                RequoteDottedIdentifier(result, InQuote, result);
        }

        // Directly after a comparison, as in a = NULL, the word is a value and not a keyword.
        // After IS it stays a keyword, since IS is not a comparison token.
        if ((returnedKind & qtkComparison) && (Kind & qtkKeyword)
            && result.compare(QLatin1String("NULL"), Qt::CaseInsensitive) == 0) {
            Kind &= ~TQBTokenKinds(qtkKeyword);
            Kind |= qtkNumber;
        }

        // For non-empty quoted contents these name the first character inside the quotes, as the
        // opening quote was a pass of its own.
        TokenStart = passStart;
        TokenLine = startLine;
        TokenColumn = startColumn;
        Token = result;
        text = result;
        return;
    }
}

// Returns the position just behind a number with an exponent, or 0 if there is none at position.
// For "1E+3" at position 1 it passes the 1, the E, the sign and the 3 and returns 5, so the caller
// takes 5 - 1 = 4 characters. At least one digit is needed before the e and one after it.
int TQBSQLScanner::ExponentNumberEnd(int position) const
{
    int p = position;
    int digits = 0;
    while (p <= TextLength && IsDigit(Text[p - 1])) {
        ++p;
        ++digits;
    }
    if (p <= TextLength && Text[p - 1] == u'.') {
        ++p;
        while (p <= TextLength && IsDigit(Text[p - 1])) {
            ++p;
            ++digits;
        }
    }
    if (digits == 0 || p > TextLength || (Text[p - 1] != u'e' && Text[p - 1] != u'E'))
        return 0;
    ++p;
    if (p <= TextLength && (Text[p - 1] == u'+' || Text[p - 1] == u'-'))
        ++p;
    const int exponentStart = p;
    while (p <= TextLength && IsDigit(Text[p - 1]))
        ++p;
    if (p == exponentStart)
        return 0;
    // What follows must separate the number from the next token. In 1e5x or 1e5.2 it does not, so
    // the text is left to the ordinary word and delimiter rules.
    const QChar after = CharAt(p);
    if (p <= TextLength && !IsBlank(after) && !IsLineEnd(after) &&
        !(IsDelimiter(after) && after != u'.'))
        return 0;
    return p;
}

bool TQBSQLScanner::IsLineEnd(QChar ch)
{
    return ch == u'\r' || ch == u'\n';
}

// Gives 2 for CR LF, 1 for a lone CR or LF and 0 for other characters, so callers use it both as a
// test and as the distance to move.
int TQBSQLScanner::LineEndLength(int position) const
{
    const QChar ch = CharAt(position);
    if (ch == u'\r')
        return CharAt(position + 1) == u'\n' ? 2 : 1;
    return ch == u'\n' ? 1 : 0;
}

// Clears the pending empty string, which belonged to the old position. The kind is also dropped,
// so a comparison read before the skip no longer affects a NULL read after it.
void TQBSQLScanner::Skip(int count)
{
    TQBScanner::Skip(count);
    EmptyQuotePending = false;
    Kind = Position > TextLength ? TQBTokenKinds(qtkEnd) : TQBTokenKinds();
}

bool TQBSQLScanner::IsArithmeticOperator(const QString& text) const
{
    return InSortedList(ArithmeticOperators, text);
}

bool TQBSQLScanner::IsExtraOperator(const QString& text) const
{
    return InSortedList(ExtraOperators, text);
}

// The LIKE entry includes its blanks, so the token " LIKE " from NextToken is found while a bare
// "LIKE" is not.
bool TQBSQLScanner::IsComparisonOperator(const QString& text) const
{
    return InSortedList(ComparisonOperators, text);
}

bool TQBSQLScanner::IsIdentChar(QChar ch) const
{
    return IsLetter(ch) || IsDigit(ch) || ch == u'_';
}

bool TQBSQLScanner::IsIdentifier(const QString& text) const
{
    if (text.isEmpty() || !IsLetter(text[0]))
        return false;
    return std::all_of(text.cbegin() + 1, text.cend(), [this](QChar ch) { return IsIdentChar(ch); });
}

// Digits and nothing else: a sign, a full stop or an empty text gives false. NextToken relies on
// this to tell whether a full stop may continue a number.
bool TQBSQLScanner::IsNumber(const QString& text) const
{
    return !text.isEmpty()
           && std::all_of(text.cbegin(), text.cend(), [this](QChar ch) { return IsDigit(ch); });
}

bool TQBSQLScanner::IsBooleanConstant(const QString& text) const
{
    return compareNoCase(text, TrueText) == 0 || compareNoCase(text, FalseText) == 0;
}

bool TQBSQLScanner::IsKeyword(const QString& text) const
{
    return InSortedList(Keywords, text);
}

bool TQBSQLScanner::IsFunctionName(const QString& text) const
{
    return InSortedList(Functions, text);
}

// Decides whether a quote ends the contents or is half of a doubled one. In 'it''s' the second
// quote is followed by another, so it stays; the third has one quote before it in contents, an odd
// run, so it stays too; the last has none before it and closes. The contents keep both quotes:
// it''s.
bool TQBSQLScanner::IsClosingQuoteAt(QChar ch, const QString& contents, QChar nextCh,
                                     QChar quoteCh) const
{
    if (ch != ClosingQuote(quoteCh) || nextCh == quoteCh)
        return false;
    if (ch == quoteCh) {
        qsizetype run = 0;
        for (qsizetype i = contents.size() - 1; i >= 0 && contents[i] == quoteCh; --i)
            ++run;
        return run % 2 == 0;
    }
    return true;
}

QChar TQBSQLScanner::IdentQuoteChar() const
{
    return u'"';
}

bool TQBSQLScanner::GetConvertFieldNames() const
{
    return ConvertFieldNames;
}

bool TQBSQLScanner::GetQuoteIdentifiers() const
{
    return QuoteIdentifiers;
}

QChar TQBSQLScanner::StringQuoteChar() const
{
    return u'\'';
}

QString TQBSQLScanner::GetKeywordsText() const
{
    return QStringLiteral(
        "SELECT,DISTINCT,INTO,FROM,WHERE,GROUP,BY,HAVING,ORDER,ASC,DESC,AS,LEFT,RIGHT,FULL,"
        "INNER,OUTER,JOIN,ON,AND,OR,NOT,LIKE,BETWEEN,IN,IS,NULL,DATE,SIZE,ALL,ALTER,ANY,"
        "ASCENDING,AT,BLOB,CHAR,CHARACTER,COLLATE,COLLATION,COLUMN,COMMIT,COMPUTED,CONNECT,"
        "CONSTRAINT,CONTINUE,CREATE,DAY,DEFAULT,DELETE,DESCENDING,DOUBLE,DROP,EXECUTE,FILTER,"
        "FIRST,FLOAT,FOR,FOREIGN,FROM,FUNCTION,INDEX,INT,INTEGER,LENGTH,MONTH,NUMERIC,TIME,"
        "TIMESTAMP,TRIM,UNIQUE,VARCHAR");
}

QString TQBSQLScanner::GetFunctionsText() const
{
    return QStringLiteral("SUM,MIN,MAX,AVG,COUNT");
}

QString TQBSQLScanner::GetArithmeticOperatorsText() const
{
    return QStringLiteral("+,-,*,/,||");
}

QString TQBSQLScanner::GetExtraOperatorsText() const
{
    return QString();
}

QString TQBSQLScanner::GetComparisonOperatorsText() const
{
    return QStringLiteral("=,<>,<,<=,>,>=,\" LIKE \"");
}

QString TQBSQLScanner::GetComparisonOperators2Text() const
{
    return QStringLiteral("=,<>,<,<=,>,>=,\" LIKE \"");
}

QString TQBSQLScanner::GetQuantifiersText() const
{
    return QStringLiteral("ALL,SOME,ANY");
}

QString TQBSQLScanner::GetExistsWordsText() const
{
    return QStringLiteral("EXISTS");
}

// Takes off the enclosing quotes and halves doubled ones inside: "a""b" becomes a"b. Text that is
// not enclosed, or is a single quote character, comes back unchanged.
void TQBSQLScanner::UnquoteIdentifier(const QString& text, QString& result) const
{
    const QChar quote = IdentQuoteChar();
    if (text.size() >= 2 && text.front() == quote && text.back() == quote) {
        QString inner = text.mid(1, text.size() - 2);
        inner.replace(QString(2, quote), QString(quote));
        result = inner;
    } else {
        result = text;
    }
}

void TQBSQLScanner::LoadKeywords()
{
    FillSorted(Keywords, GetKeywordsText());
}

void TQBSQLScanner::LoadFunctions()
{
    FillSorted(Functions, GetFunctionsText());
}

void TQBSQLScanner::LoadArithmeticOperators()
{
    FillSorted(ArithmeticOperators, GetArithmeticOperatorsText());
}

void TQBSQLScanner::LoadExtraOperators()
{
    FillSorted(ExtraOperators, GetExtraOperatorsText());
}

void TQBSQLScanner::LoadComparisonOperators()
{
    FillSorted(ComparisonOperators, GetComparisonOperatorsText());
}

void TQBSQLScanner::LoadComparisonOperators2()
{
    FillSorted(ComparisonOperators2, GetComparisonOperators2Text());
}

// Part of LoadLists, so loading the lists again also discards texts given through SetBooleanText.
void TQBSQLScanner::SetBooleanTexts()
{
    FalseText = QStringLiteral("False");
    TrueText = QStringLiteral("True");
}

void TQBSQLScanner::LoadQuantifiers()
{
    FillSorted(Quantifiers, GetQuantifiersText());
}

void TQBSQLScanner::LoadExistsWords()
{
    FillSorted(ExistsWords, GetExistsWordsText());
}

// A quoted name such as "a.b" reaches NextToken as a.b and would look like a qualified name.
// Putting the quotes back keeps it one name; without a dot, or with quoting switched off, the text
// stays bare.
void TQBSQLScanner::RequoteDottedIdentifier(const QString& text, bool wasQuoted,
                                            QString& result) const
{
    const QChar quote = IdentQuoteChar();
    const bool enclosed = text.size() >= 2 && text.front() == quote && text.back() == quote;
    if (wasQuoted && GetQuoteIdentifiers() && text.contains(u'.') && text.size() > 1 && !enclosed)
        result = quote + text + quote;
    else
        result = text;
}

// Tells whether a bare name would be misread without quotes: it starts with no letter, holds a
// character outside letters, digits and underscore, or equals a function name or keyword. A star,
// enclosed text and text with a quote beside a dot are left alone. A dot counts as a foreign
// character, so a.b gives true, and QuoteQualifiedName depends on that to go on to its parts.
bool TQBSQLScanner::NeedsQuotes(const QString& text) const
{
    if (text.isEmpty() || text.trimmed() == QStringLiteral("*"))
        return false;
    const QChar quote = IdentQuoteChar();
    if (text.contains(QString(u'.') + quote) || text.contains(quote + QString(u'.')))
        return false;
    if (text.size() >= 2 && text.front() == quote && text.back() == quote)
        return false;
    if (!IsLetter(text[0]))
        return true;
    for (const QChar ch : text)
        if (!IsIdentChar(ch))
            return true;
    return IsFunctionName(text) || IsKeyword(text);
}

// Splits at dots outside quotes and lets each part decide for itself: order.total becomes
// "order".total, because order is a keyword and total is not, while a.b comes back unchanged.
void TQBSQLScanner::QuoteQualifiedName(const QString& text, QString& result) const
{
    if (!GetQuoteIdentifiers() || !NeedsQuotes(text)) {
        result = text;
        return;
    }
    const QChar quote = IdentQuoteChar();
    QStringList parts;
    QString part;
    bool quoted = false;
    for (const QChar ch : text) {
        if (ch == quote)
            quoted = !quoted;
        if (ch == u'.' && !quoted) {
            parts << part;
            part.clear();
        } else {
            part += ch;
        }
    }
    parts << part;
    for (QString& each : parts) {
        const bool enclosed = each.size() >= 2 && each.front() == quote && each.back() == quote;
        each = QuotedNamePart(enclosed ? UnquotedIdentifier(each) : each);
    }
    result = parts.join(u'.');
}

// Quotes stay where the name needs them: "total" becomes total, while "order" keeps its quotes as
// a keyword. With quoting switched off the bare name is returned in both cases.
void TQBSQLScanner::QuoteNamePart(const QString& text, QString& result) const
{
    const QChar quote = IdentQuoteChar();
    // Enclosing quotes come off with their doubled inner quotes, so that quoting
    // again gives the same name.
    QString name = text;
    if (text.size() > 2 && text.front() == quote && text.back() == quote)
        name = UnquotedIdentifier(text);
    if (GetQuoteIdentifiers() && NeedsQuotes(name))
        result = QuoteText(name, quote, quote);
    else
        result = name;
}

// Text already enclosed in string quotes is returned as it is, so quoting twice does not add a
// second pair. The size test keeps a single quote character from passing as enclosed.
void TQBSQLScanner::QuoteString(const QString& text, QString& result) const
{
    const QChar quote = StringQuoteChar();
    if (text.size() >= 2 && text.front() == quote && text.back() == quote)
        result = text;
    else
        result = QuoteText(text, quote, quote);
}

bool TQBSQLScanner::IsIdentQuote(QChar ch) const
{
    return ch == IdentQuoteChar();
}

bool TQBSQLScanner::IsComparisonOperator2(const QString& text) const
{
    return InSortedList(ComparisonOperators2, text);
}

// Scans ahead through PeekToken, so it can throw the same errors as NextToken, but the scan
// position is unchanged afterwards.
TQBTokenKinds TQBSQLScanner::GetPeekKind()
{
    QString text;
    PeekToken(text);
    return PeekedKind;
}

QString TQBSQLScanner::GetBooleanText(bool value) const
{
    return value ? TrueText : FalseText;
}

// The new text takes effect in IsBooleanConstant, and so in the kinds given by later NextToken
// calls.
void TQBSQLScanner::SetBooleanText(bool value, const QString& text)
{
    (value ? TrueText : FalseText) = text;
}

QString TQBSQLScanner::QuotedNamePart(const QString& text) const
{
    QString result;
    QuoteNamePart(text, result);
    return result;
}

QString TQBSQLScanner::QuotedQualifiedName(const QString& text) const
{
    QString result;
    QuoteQualifiedName(text, result);
    return result;
}

QString TQBSQLScanner::QuotedString(const QString& text) const
{
    QString result;
    QuoteString(text, result);
    return result;
}

QString TQBSQLScanner::UnquotedIdentifier(const QString& text) const
{
    QString result;
    UnquoteIdentifier(text, result);
    return result;
}

} // namespace harlock
