/*
 * Lays out SQL text by running one pass over the parser's tokens. For each token Format first
 * updates the statement kind and the bracket and block depths, then writes the token through the
 * query layout, the layout for kinds such as CREATE or a block, or unchanged. The query layout
 * classifies a token, builds its text together with the break or indentation before it, and
 * recurses for a SELECT in brackets. All output goes through TStringBuilder, which keeps line
 * starts, a pending break and the last text written, so that it can wrap at the margin. A run
 * starts with BeginRun, which resets this shared state, and FinishText closes it by taking the
 * text and restoring the trailing whitespace.
 */
#include "sqlparse/format/SQLFormat.h"

#include "sqlparse/dialects/SimpleSqlParser.h"

#include <QStringBuilder>

#include <algorithm>
#include <utility>

namespace harlock {

namespace {

const QString CRLF = QStringLiteral("\r\n");

// Indentation stops at this column, so that deep nesting cannot make the output grow
// with the square of the input.
constexpr int MaxIndent = 128;

// Every indentation views one static row of blanks: copies of it count no references, and
// the line builder need not look into it.
struct TBlankRow {
    char16_t Blanks[MaxIndent] = {};
    constexpr TBlankRow()
    {
        for (char16_t& c : Blanks)
            c = u' ';
    }
    // Decides by address, not by content: a view into the static row is known to be blanks, so
    // CopyText and AppendBreaks skip their search for breaks and brackets. Blanks stored elsewhere
    // give false and are simply searched.
    bool Holds(QStringView s) const { return s.utf16() >= Blanks && s.utf16() < std::end(Blanks); }
};
constexpr TBlankRow BlankRow;

QString Spaces(int n)
{
    // Zero and negative widths give an empty string, so callers may pass computed columns such as
    // FCaseColumn - 2 unchecked. A width of 200 gives 128 blanks.
    return n > 0 ? ViewString(BlankRow.Blanks, std::min(n, MaxIndent)) : QString();
}

bool IsBreakChar(QChar c)
{
    // CR and LF only: VT, FF and the Unicode line and paragraph separators are characters
    // of the text, which inside a literal, a quoted name or a comment are its value.
    const char16_t u = c.unicode();
    return u == u'\n' || u == u'\r';
}

bool IsBlank(QChar c)
{
    return c == u' ' || c == u'\t';
}

// A text with its line breaks (CR LF, CR or LF) as CR LF.
QString CrlfText(QStringView s)
{
    QString out;
    out.reserve(s.size());
    for (qsizetype i = 0; i < s.size(); ++i) {
        // The CR of a pair is dropped here and its LF writes the CR LF in the next round, so a
        // pair counts once and a lone CR or LF still becomes a full break.
        if (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n')
            continue;
        if (s[i] == u'\r' || s[i] == u'\n')
            out += CRLF;
        else
            out += s[i];
    }
    return out;
}

QString TrimLeftBlanksAndBreaks(const QString& s)
{
    qsizetype i = 0;
    while (i < s.size() && (IsBlank(s[i]) || IsBreakChar(s[i])))
        ++i;
    return s.mid(i);
}

// Length of a text without its trailing blanks and line breaks. Other control characters
// are tokens of the text: they stay.
qsizetype TrimRightLength(QStringView s)
{
    qsizetype n = s.size();
    // ASCII whitespace only: U+0085, U+00A0 and the other Unicode spaces are characters
    // of a token to the tokenizers.
    while (n > 0 && s[n - 1].unicode() < 0x80 && s[n - 1].isSpace())
        --n;
    return n;
}

int LeadingSpaces(QStringView s)
{
    // The count starts again at each break, so the result is the indentation of the line on which
    // the text begins: two blanks, CR LF and four blanks before a word give 4. A tab ends the
    // count.
    int n = 0;
    for (QChar c : s) {
        if (c == u' ')
            ++n;
        else if (c == u'\r' || c == u'\n')
            n = 0;
        else
            break;
    }
    return n;
}

qsizetype IndexOfCrLf(QStringView s, qsizetype from)
{
    for (qsizetype i = from; i + 1 < s.size(); ++i)
        if (s[i] == u'\r' && s[i + 1] == u'\n')
            return i;
    return -1;
}

// Line breaks in a token's whitespace, CR LF counted once.
int CountBreaks(const QString& s)
{
    int n = 0;
    for (qsizetype i = 0; i < s.size(); ++i) {
        if (s[i] == u'\r') {
            ++n;
            if (i + 1 < s.size() && s[i + 1] == u'\n')
                ++i;
        } else if (s[i] == u'\n') {
            ++n;
        }
    }
    return n;
}

bool OnlyColons(const QString& s)
{
    // An empty text must not count as colons: Place also asks this of the previous token's text,
    // and a yes would suppress the separator.
    if (s.isEmpty())
        return false;
    for (QChar c : s)
        if (c != u':')
            return false;
    return true;
}

// Joining these two characters without a blank would make one token of two.
bool Joins(QChar left, QChar right)
{
    const auto apart = [](QChar c) {
        switch (c.unicode()) {
        case u'(': case u')': case u',': case u';': case u'.': return true;
        default: return false;
        }
    };
    // Whitespace as the tokenizers read it: the controls and the blank. Other spaces
    // (U+0085, U+00A0, ...) are characters of a token.
    const auto white = [](QChar c) { return c.unicode() <= u' '; };
    if (white(left) || white(right))
        return false;
    // Anything that is neither white nor one of the five signs counts as part of a word, operators
    // included. So a and b join, while a and an opening bracket do not.
    return !apart(left) && !apart(right);
}

// Bit of the clause options for a clause code.
uint16_t ClauseBit(int code)
{
    switch (code) {
    case scSelect: return coSelect;
    case scFrom: return coFrom;
    case scWhere: return coWhere;
    case scGroup: return coGroupBy;
    case scOrder: return coOrderBy;
    case scHaving: return coHaving;
    case scInsert: return coInsert;
    case scValues: return coValues;
    case scUpdate: return coUpdate;
    case scSet: return coSet;
    case scDelete: return coDelete;
    case scExecute: return coExecute;
    case scInto: return coInto;
    default: return 0;
    }
}

bool IsVerb(int code)
{
    return code == scSelect || code == scInsert || code == scUpdate || code == scDelete ||
           code == scExecute;
}

// The whitespace before a token holds a blank (mostly it is one).
bool HoldsBlank(const QString& blanks)
{
    // A tab or a line break alone is not a blank here. Callers then write no separator, and
    // AppendToken still adds a blank where two tokens would run together.
    return blanks.size() == 1 ? blanks[0] == u' ' : blanks.contains(u' ');
}

// The text is BETWEEN, blanks aside, in any case.
bool IsBetween(QStringView text)
{
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    // Length and first letter are tested before the full comparison, because Place asks this for
    // each text it builds and nearly all fail here. 7 is the length of BETWEEN.
    if (text.size() - i < 7 || (text[i] != u'b' && text[i] != u'B'))
        return false;
    return text.trimmed().compare(TFormatWord("between"), Qt::CaseInsensitive) == 0;
}

bool IsComment(uint8_t kind)
{
    return kind == bkLineComment || kind == bkComment;
}

// Every upper-case word the statement and token hooks of TSQLFormat compare with.
constexpr TFormatWord HookWords[] = {
    TFormatWord(";"), TFormatWord("ALTER"), TFormatWord("BEGIN"), TFormatWord("CHECK"),
    TFormatWord("CLUSTER"), TFormatWord("COMMIT"), TFormatWord("CREATE"), TFormatWord("DROP"),
    TFormatWord("END"), TFormatWord("FOREIGN"), TFormatWord("FUNCTION"), TFormatWord("GRANT"),
    TFormatWord("INDEX"), TFormatWord("PROC"), TFormatWord("PROCEDURE"), TFormatWord("RENAME"),
    TFormatWord("REVOKE"), TFormatWord("ROLE"), TFormatWord("ROLLBACK"), TFormatWord("SAVEPOINT"),
    TFormatWord("SCHEMA"), TFormatWord("SELECT"), TFormatWord("SEQUENCE"), TFormatWord("SYNONYM"),
    TFormatWord("TABLE"), TFormatWord("TABLESPACE"), TFormatWord("TRIGGER"), TFormatWord("TYPE"),
    TFormatWord("USER"), TFormatWord("VIEW")};
// Length of the longest hook word, TABLESPACE. The index is dimensioned by it and filled by word
// size without a check, so a longer word in the list needs a larger value here first.
constexpr int MaxHookWord = 10;

// Slot of a first character in the hook word index: 'A' to 'Z', and ';'; -1 for others.
int FirstCharSlot(char16_t c)
{
    if (c == u';')
        return 26;
    return c >= u'A' && c <= u'Z' ? int(c - u'A') : -1;
}

bool IsHookWord(QStringView w)
{
    // The words by length and first character, at most two each: most tokens find none.
    static const struct Index {
        // Indexed by word length, then first-character slot, then one of two places; each entry is
        // a position in HookWords.
        int8_t Words[MaxHookWord + 1][27][2];
        Index()
        {
            // Free places hold -1, since 0 is a valid position, that of the semicolon.
            for (auto& bySize : Words)
                for (auto& slot : bySize)
                    slot[0] = slot[1] = -1;
            for (int i = 0; i < int(std::size(HookWords)); ++i) {
                int8_t* slot = Words[HookWords[i].Size][FirstCharSlot(char16_t(HookWords[i].Text[0]))];
                // Length 6 already fills both places for C (COMMIT, CREATE), R (RENAME, REVOKE)
                // and S (SCHEMA, SELECT). A third such word would overwrite the second when
                // assertions are off, and that word would no longer be found.
                Q_ASSERT(slot[1] < 0);
                slot[slot[0] < 0 ? 0 : 1] = int8_t(i);
            }
        }
    } index;
    const qsizetype n = w.size();
    if (n == 0 || n > MaxHookWord)
        return false;
    const int first = FirstCharSlot(w[0].unicode());
    if (first < 0)
        return false;
    const int8_t* slot = index.Words[n][first];
    return (slot[0] >= 0 && w == HookWords[slot[0]]) || (slot[1] >= 0 && w == HookWords[slot[1]]);
}

} // namespace

QString ApplyCase(const QString& text, TCaseWord mode)
{
    switch (mode) {
    case cwUpper:
        return text.toUpper();
    case cwLower:
        return text.toLower();
    case cwUpperLower:
        if (text.size() < 2)
            return text.toUpper();
        // Only the first character of the whole text is raised, not that of each word: ORDER BY
        // becomes Order by.
        return text.left(1).toUpper() + text.mid(1).toLower();
    default:
        return text;
    }
}

// --- TStringBuilder ---------------------------------------------------------------------

void TStringBuilder::Clear()
{
    // The used length goes back to zero while the buffer and its capacity stay for reuse. Margin,
    // WrapIndent and ExtraIndent are settings and are left alone.
    FSize = 0;
    FStarts.clear();
    FBrackets.clear();
    FBracketsBroken = false;
    FWrapIndentAdded = false;
    FPending = false;
    FLastAppended.clear();
    FLastStart = npos;
}

QStringView TStringBuilder::Line(size_t index) const
{
    const size_t start = FStarts[index];
    const size_t end = index + 1 < FStarts.size() ? FStarts[index + 1] - 2 : Size();
    return View(start, end - start);
}

QString TStringBuilder::LastAppended() const
{
    // The last text is kept in one of two forms: as a string when FLastStart is npos, otherwise as
    // the end of the buffer from FLastStart on. FLastBreak then stands for a closing CR LF that is
    // still pending and so not in the buffer.
    if (FLastStart == npos)
        return FLastAppended;
    QString text = View(FLastStart, Size() - FLastStart).toString();
    if (FLastBreak)
        text += CRLF;
    return text;
}

void TStringBuilder::StartLine()
{
    // The first line has no break before it; each later one writes CR LF first, and the new start
    // is recorded behind it.
    if (!FStarts.empty()) {
        Grow(2);
        FBuf[FSize++] = u'\r';
        FBuf[FSize++] = u'\n';
    }
    FStarts.push_back(FSize);
}

void TStringBuilder::Write(QStringView s, bool newFirst)
{
    qsizetype pos = 0;
    bool firstPiece = true;
    while (true) {
        qsizetype i = pos;
        while (i < s.size() && !IsBreakChar(s[i]))
            ++i;
        // A CR without an LF after it is a character of the text: inside a line comment
        // the reader reads on past it, and a text written here may hold several tokens.
        while (i < s.size() && s[i] == u'\r' && (i + 1 == s.size() || s[i + 1] != u'\n')) {
            ++i;
            while (i < s.size() && !IsBreakChar(s[i]))
                ++i;
        }
        // The first piece continues the last line unless the caller asks for a new one or there is
        // no line yet. Each further piece follows a break and opens its own line.
        if (!firstPiece || newFirst || FStarts.empty())
            StartLine();
        Put(s.mid(pos, i - pos));
        firstPiece = false;
        if (i >= s.size())
            break;
        const qsizetype len = (s[i] == u'\r' && i + 1 < s.size() && s[i + 1] == u'\n') ? 2 : 1;
        pos = i + len;
        // A break at the very end opens no empty line but stays pending, and the next text starts
        // the line. So ab, CR LF, cd, CR LF writes two lines and leaves one pending break.
        if (pos >= s.size()) {
            FPending = true;
            break;
        }
    }
}

namespace {

// Separate bits, so the flags of all characters can be combined with OR and tested once at the
// end.
enum : unsigned { tfBreak = 1, tfBracket = 2 };

// tfBreak for a line break (see IsBreakChar), tfBracket for a bracket, from a table of the
// ASCII characters.
inline unsigned TextFlags(char16_t u)
{
    static constexpr struct Table {
        uint8_t Flags[128] = {};
        constexpr Table()
        {
            Flags[u'\n'] = Flags[u'\r'] = tfBreak;
            Flags[u'('] = Flags[u')'] = tfBracket;
        }
    } table;
    return u < 128 ? unsigned(table.Flags[u]) : 0u;
}

// Copies a text; gives whether it holds a line break (tfBreak) or a bracket (tfBracket).
inline unsigned CopyText(char16_t* out, QStringView s)
{
    const char16_t* p = s.utf16();
    const qsizetype n = s.size();
    if (BlankRow.Holds(s)) {
        std::char_traits<char16_t>::copy(out, p, size_t(n));
        return 0;
    }
    // Without branches per character: letters, blanks and signs mix unpredictably.
    unsigned flags = 0;
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t u = p[i];
        out[i] = u;
        flags |= TextFlags(u);
    }
    return flags;
}

bool HasBreak(QStringView s)
{
    return std::any_of(s.begin(), s.end(), IsBreakChar);
}

} // namespace

// Fast path for up to three pieces written as one text. It returns false with nothing written when
// the text needs AppendText: no line exists yet, the margin is exceeded, or a break lies inside
// the text.
bool TStringBuilder::AppendPlain(QStringView a, QStringView b, QStringView c)
{
    if (FStarts.empty())
        return false;
    // Most texts hold no line break: one pass over them decides. Texts that begin with one
    // go to the general path at once.
    const QStringView lead = !a.isEmpty() ? a : !b.isEmpty() ? b : c;
    if (!FPending && (lead.isEmpty() || lead[0] != u'\r')) {
        const qsizetype total = a.size() + b.size() + c.size();
        // Past the margin a text without breaks has to be wrapped. One with breaks may still fit,
        // since only the part on the current line counts, and AppendBreaks works that out.
        if (LastLine().size() + total > Margin)
            return HasBreak(a) || HasBreak(b) || HasBreak(c) ? AppendBreaks(a, b, c) : false;
        // Copied while looked at; a line break found takes the copy back.
        const size_t start = FSize;
        Grow(size_t(total));
        char16_t* out = FBuf + start;
        // FSize has not moved yet, so when a break turns up the copied characters lie beyond the
        // used part and are overwritten by the next write.
        const unsigned flags = CopyText(out, a) | CopyText(out + a.size(), b) | CopyText(out + a.size() + b.size(), c);
        if (!(flags & tfBreak)) {
            FSize += size_t(total);
            FLastStart = start;
            FLastBreak = false;
            if (flags & tfBracket)
                TrackBracket(View(FLastStart, size_t(total)));
            return true;
        }
    }
    return AppendBreaks(a, b, c);
}

// Handles texts made of leading CR LFs, a middle without breaks and at most one closing CR LF, and
// must come out the same as AppendText. Each return of false comes before the first change of
// state, so the caller can start over with the general path.
bool TStringBuilder::AppendBreaks(QStringView a, QStringView b, QStringView c)
{
    QStringView parts[3] = {a, b, c};
    // Leading CR LFs.
    int breaks = 0;
    size_t first = 0;
    while (first < 3) {
        QStringView& part = parts[first];
        if (part.isEmpty())
            ++first;
        else if (part.size() >= 2 && part[0] == u'\r' && part[1] == u'\n') {
            ++breaks;
            part = part.mid(2);
        } else
            break;
    }
    // One CR LF at the end.
    bool trailing = false;
    size_t last = 3;
    while (last > first && parts[last - 1].isEmpty())
        --last;
    if (last > first) {
        QStringView& end = parts[last - 1];
        if (end.size() >= 2 && end[end.size() - 2] == u'\r' && end[end.size() - 1] == u'\n') {
            trailing = true;
            end.chop(2);
        }
    }
    qsizetype middle = 0;
    bool bracketSeen = false;
    for (size_t i = first; i < last; ++i) {
        if (BlankRow.Holds(parts[i])) {
            middle += parts[i].size();
            continue;
        }
        unsigned flags = 0;
        for (QChar ch : parts[i])
            flags |= TextFlags(ch.unicode());
        if (flags & tfBreak)
            return false;
        bracketSeen |= (flags & tfBracket) != 0;
        middle += parts[i].size();
    }
    const bool pending = FPending;
    const int lines = breaks + (pending ? 1 : 0);
    // With a break in front the text gets a fresh line and is accepted at any length, because
    // wrapping could not shorten it. Only a negative margin sends it to AppendText. Without one,
    // the last line plus the middle must fit.
    if (lines == 0 ? int(LastLine().size() + middle) > Margin : Margin < 0)
        return false;
    if (lines > 0 || trailing)
        FWrapIndentAdded = false;
    FPending = false;
    // Opens one line fewer than there are breaks. The last break either opens the line for the
    // middle text or stays pending when no text follows.
    for (int i = 1; i < lines; ++i)
        StartLine();
    if (lines > 0 && (middle > 0 || trailing))
        StartLine();
    for (size_t i = first; i < last; ++i)
        Put(parts[i]);
    if (trailing || (lines > 0 && middle == 0))
        FPending = true;
    // Where the text begins in the buffer; a CR LF it ends with may still be pending.
    qsizetype length = 2 * breaks + middle;
    FLastBreak = trailing;
    // A text of breaks alone leaves its last CR LF pending, so it is taken off the length and
    // FLastBreak records it. If a break was already pending, that older one was written instead
    // and has the same characters, so the length stands.
    if (!pending && middle == 0 && !trailing && breaks > 0) {
        length -= 2;
        FLastBreak = true;
    }
    FLastStart = Size() - size_t(length);
    if (bracketSeen)
        TrackBracket(View(FLastStart, size_t(length)));
    return true;
}

void TStringBuilder::AppendLineBreaks(int breaks, QStringView blanks1, QStringView blanks2)
{
    // Longer runs of breaks shrink to two, so several empty lines in the source leave one.
    // LayoutContextToken calls this with at least one break.
    const QStringView lead = breaks >= 2 ? QStringView(u"\r\n\r\n") : QStringView(CRLF);
    if (FStarts.empty() || Margin < 0) {
        Append(lead, blanks1, blanks2);
        return;
    }
    // What AppendBreaks of the pieces does with texts of blanks.
    breaks = std::min(breaks, 2);
    const size_t middle = size_t(blanks1.size() + blanks2.size());
    const bool pending = FPending;
    const int lines = breaks + (pending ? 1 : 0);
    FWrapIndentAdded = false;
    FPending = false;
    for (int i = 1; i < lines; ++i)
        StartLine();
    if (middle > 0) {
        StartLine();
        Put(blanks1);
        Put(blanks2);
    } else {
        FPending = true;
    }
    // The same bookkeeping as at the end of AppendBreaks: without blanks the last break is
    // pending, and it is missing from the buffer unless an older pending one took its place.
    size_t length = 2 * size_t(breaks) + middle;
    FLastBreak = !pending && middle == 0;
    if (FLastBreak)
        length -= 2;
    FLastStart = Size() - length;
}

void TStringBuilder::Append(QStringView a, QStringView b, QStringView c)
{
    if (AppendPlain(a, b, c))
        return;
    // The buffers take turns: FLastAppended may hold the one used last.
    QString& text = FJoined[FJoinedTurn];
    FJoinedTurn ^= 1;
    text.resize(0);
    text.append(a).append(b).append(c);
    AppendText(text);
}

void TStringBuilder::Append(const QString& text)
{
    if (!AppendPlain(text, {}, {}))
        AppendText(text);
}

// General path for any text. It first estimates how long the current line would become, then
// either wraps or writes. A break that was pending counts as the start of the text, so b, the
// 1-based position of the first break, is then 1.
void TStringBuilder::AppendText(const QString& text)
{
    // The text as written is a pending break followed by the text.
    const bool pending = FPending;
    const qsizetype first = pending ? 0 : IndexOfCrLf(text, 0);
    const int b = int(first + 1);
    const int lastLength = FStarts.empty() ? 0 : int(LastLine().size());
    int projected;
    if (b == 0) {
        projected = lastLength + int(text.size());
    } else {
        FWrapIndentAdded = false;
        projected = 0;
        // With a single break inside the text, what stands before it lands on the current line: 70
        // characters there and a text of five characters, CR LF and more give 75. With several
        // breaks the estimate stays 0.
        if (b >= 2 && IndexOfCrLf(text, first + 2) < 0)
            projected = lastLength + b - 1;
    }
    // A line that is still blank is not wrapped: the text would be no shorter on the next line and
    // an empty line would stay behind. A literal longer than the margin is therefore written as it
    // is.
    if (projected > Margin && !FStarts.empty() && !LastLine().trimmed().isEmpty()) {
        AppendWrapped(text, first);
    } else {
        FPending = false;
        if (!pending) {
            Write(text, false);
        } else {
            if (FStarts.empty())
                StartLine();
            // An empty text uses up no break, so the pending one is set again for the next text.
            if (text.isEmpty())
                FPending = true;
            else
                Write(text, true);
        }
    }
    FLastAppended = text;
    // The text may have been wrapped or had a piece moved in front of it, so an offset would not
    // describe it. From here on FLastAppended holds it.
    FLastStart = npos;
    FLastBreak = false;
    TrackBracket(text);
}

void TStringBuilder::TrackBracket(QStringView text)
{
    if (FBracketsBroken)
        return;
    // Only a bracket alone, blanks aside, counts.
    qsizetype i = 0;
    while (i < text.size() && text[i].isSpace())
        ++i;
    if (i == text.size() || (text[i] != u'(' && text[i] != u')'))
        return;
    const QChar bracket = text[i];
    while (++i < text.size())
        if (!text[i].isSpace())
            return;
    if (bracket == u'(') {
        // Keeps the 0-based column of the bracket at the end of the last line: for a line of 12
        // characters ending in the bracket this is 11. Separator uses it to set the closing
        // bracket of a subquery below.
        FBrackets.push_back(int(LastLine().size()) - 1);
    } else if (FBrackets.empty()) {
        // A closing bracket without an opening one makes the remaining columns meaningless, so
        // LastOpenBracket answers -1 until Clear.
        FBracketsBroken = true;
    } else {
        FBrackets.pop_back();
    }
}

bool TStringBuilder::LastAppendedIsDot() const
{
    if (FLastStart == npos)
        return FLastAppended == TFormatWord(".");
    return !FLastBreak && View(FLastStart, Size() - FLastStart) == TFormatWord(".");
}

// Moves a text that would pass the margin to a new line. A dot, a comma or the text after a dot
// must not be parted from what stands before it, so the piece written last is taken back and moves
// along. Where that is impossible the line stays too long.
void TStringBuilder::AppendWrapped(const QString& text, qsizetype first)
{
    // Put together in buffers that keep their room from call to call.
    QString& s = FWrapped;
    s.resize(0);
    if (FPending)
        s += CRLF;
    s += text;
    const int b = int(first + 1);
    bool wrap = true;
    if (s == TFormatWord(".") || s == TFormatWord(",") || LastAppendedIsDot()) {
        // Copied out of the buffer before FSize is cut back, since the next write overwrites those
        // characters.
        const QString lastAppended = LastAppended();
        const QStringView last = LastLine();
        if (b == 1) {
            // The piece can move only if it ends the last line and something stands in front of
            // it; otherwise the old line would be left empty.
            wrap = false;
        } else if (!lastAppended.isEmpty() && last.endsWith(lastAppended) &&
                   last.size() > lastAppended.size()) {
            FSize -= size_t(lastAppended.size());
            s.prepend(lastAppended);
        } else {
            wrap = false;
        }
    }
    if (wrap) {
        // The new line: CR LF, the indentation, and the text without its leading blanks.
        QString& line = FWrapLine;
        line.resize(0);
        line += CRLF;
        if (b > 0) {
            qsizetype i = first + 2;
            while (i < s.size() && IsBlank(s[i]))
                ++i;
            // A text with its own break gives the indentation through the blanks behind that
            // break. A text without one takes the indentation of the line it overflows.
            line += QStringView(s).mid(first + 2, std::max<qsizetype>(0, i - first - 2));
        } else if (FStarts.size() > 1) {
            line += Spaces(LeadingSpaces(LastLine()));
        }
        // WrapIndent is added once until a text brings its own break. Later wraps copy the
        // indentation of the wrapped line, which already holds it, so with an indent of 4 the
        // third line stands at the same column as the second instead of moving right again.
        if (!FWrapIndentAdded && ExtraIndent)
            line += WrapIndent;
        FWrapIndentAdded = true;
        qsizetype lead = 0;
        while (lead < s.size() && IsBlank(s[lead]))
            ++lead;
        line += QStringView(s).mid(lead);
        s.swap(line);
    }
    FPending = false;
    Write(s, false);
}

int TStringBuilder::LastOpenBracket() const
{
    if (FBracketsBroken || FBrackets.empty())
        return -1;
    return FBrackets.back();
}

void TStringBuilder::InsertLine(int index, const QString& text)
{
    // The text after the insertion point is about to move, which would make an offset into the
    // buffer wrong, so the last text is first turned into a string of its own.
    if (FLastStart != npos) {
        FLastAppended = LastAppended();
        FLastStart = npos;
    }
    const size_t at = size_t(std::clamp(index, 0, int(FStarts.size())));
    if (at == FStarts.size()) {
        StartLine();
        Put(text);
        return;
    }
    const size_t pos = FStarts[at];
    const QString line = text + CRLF;
    const size_t n = size_t(line.size());
    Grow(n);
    // The tail moves first, with an overlapping move, and only then is the new line copied into
    // the gap.
    std::char_traits<char16_t>::move(FBuf + pos + n, FBuf + pos, FSize - pos);
    std::char_traits<char16_t>::copy(FBuf + pos, QStringView(line).utf16(), n);
    FSize += n;
    for (size_t i = at; i < FStarts.size(); ++i)
        FStarts[i] += n;
    FStarts.insert(FStarts.begin() + qsizetype(at), pos);
}

QString TStringBuilder::TakeText()
{
    if (FStarts.empty())
        return {};
    // The last line is closed with CR LF like the others; a break still pending is not written.
    // The buffer leaves with the result, so pointer and capacity are cleared, while the line
    // starts remain until Clear, which BeginRun calls before the next use.
    Put(CRLF);
    FOut.truncate(qsizetype(FSize));
    FBuf = nullptr;
    FSize = FCapacity = 0;
    return std::exchange(FOut, QString());
}

void TStringBuilder::Reallocate(size_t size)
{
    // Doubling keeps the number of copies small for long outputs. FBuf has to be read again after
    // each resize, because the string may have moved its characters.
    FCapacity = std::max({size, FCapacity * 2, size_t(256)});
    FOut.resize(qsizetype(FCapacity));
    FBuf = reinterpret_cast<char16_t*>(FOut.data());
}

int TStringBuilder::LastLineLength() const
{
    // Looks back past blank lines and ignores trailing whitespace, so the result is the length of
    // the last line that shows text, which need not be the last line. An empty output gives 0.
    for (size_t i = FStarts.size(); i-- > 0;) {
        const qsizetype n = TrimRightLength(Line(i));
        if (n > 0)
            return int(n);
    }
    return 0;
}

bool TStringBuilder::AtLineStart() const
{
    return FPending || FStarts.empty() || LastLine().isEmpty();
}

bool TStringBuilder::LastLineBlank() const
{
    if (FPending || FStarts.empty())
        return true;
    for (QChar c : LastLine())
        if (c != u' ')
            return false;
    return true;
}

// --- TSQLFormat -------------------------------------------------------------------------

TSQLFormat::TSQLFormat() = default;

TSQLFormat::~TSQLFormat() = default;

void TSQLFormat::Init()
{
    // FParser is used unchecked right after this and throughout a run, so InitDialect must have
    // set it.
    InitDialect();
    // Token texts live no longer than a run, and the parser keeps the text of the run.
    FParser->SetTextViews(true);
}

QString TSQLFormat::FormatText()
{
    FSelColumn = 0;
    return Format();
}

QString TSQLFormat::FormatSelection(int startColumn)
{
    // The selection option is on for this run only and is cleared afterwards, even if the caller
    // had set it. A negative start column counts as 0.
    Options.Option |= opFormatSelection;
    FSelColumn = std::max(0, startColumn);
    QString result = Format();
    Options.Option &= uint8_t(~opFormatSelection);
    return result;
}

void TSQLFormat::Reset()
{
    // Everything that follows the tokens goes back to its start value, while options and stop
    // words stay. The dialect's reset comes last, when the common state is already in place.
    FKind = FPrevKind = FPendingKind = 0;
    FKindStack.clear();
    FKindCount = 0;
    FBlockDepth = FBracketDepth = 0;
    FKeepInline = false;
    FColumnState = 0;
    FInStatement = FVerbSeen = false;
    FStmtDepth = 0;
    FClause = 0;
    FClauseText.clear();
    FFirstElement = FInLine = false;
    FBaseColumn = 0;
    FBaseIndent.clear();
    FContIndent.clear();
    FLineStart = false;
    FSubDepth = 0;
    FSubPending = false;
    FCaseDepth = FCaseColumn = 0;
    FCaseStack.clear();
    FPrevClass = FPrevPrevClass = FCurClass = FNextClass = bkNone;
    FCurClassPos = -1;
    FNextEndsItem = false;
    FPlacedBetween1 = FPlacedBetween2 = false;
    FCancelled = false;
    FLastText.clear();
    FLastKind = bkNone;
    ResetDialect();
}

bool TSQLFormat::BeginRun()
{
    Reset();
    FParser->Reset();
    // A removed tab would join the tokens on either side.
    FParser->SetTabWidth(std::max(1, Options.TabWidth));
    FParser->SetText(FSource);
    FBuilder.Clear();
    FBuilder.Margin = GetRightMargin();
    // Half as much again as the source leaves room for added breaks and indentation. It is an
    // estimate; the buffer grows when it falls short.
    FBuilder.Reserve(FSource.size() + FSource.size() / 2 + 64);
    FBuilder.WrapIndent = Spaces(Options.ListIndent);
    // A source of whitespace alone ends here, and Format returns an empty string for it.
    if (TrimRightLength(FSource) == 0)
        return false;
    FKind = 0;
    FKindCount = FParser->Count();
    return true;
}

bool TSQLFormat::CancelRequested()
{
    // Once seen, the request is remembered for the rest of the run. Relaxed order is enough
    // because the flag carries no other data with it.
    if (FCancel && FCancel->load(std::memory_order_relaxed))
        FCancelled = true;
    return FCancelled;
}

bool TSQLFormat::StepRun(QString& tail)
{
    if (CancelRequested())
        return false;
    // Remembers the token just laid out for FinishText. It is read from the parser at this point
    // because LayoutSubQuery also moves on by itself, so the current token may lie well past the
    // one Format started with.
    FLastText = FParser->Current().Text;
    FLastKind = FParser->Current().Kind;
    NextToken();
    if (FParser->Current().Kind != bkEnd)
        return true;
    // The end token carries the whitespace behind the last real token, which FinishText puts back.
    // After a cancelled run tail stays empty.
    tail = FParser->Current().LeadingBlanks;
    return false;
}

void TSQLFormat::UpdateBlockDepthWithDeclare(const QString& w)
{
    // DECLARE opens a level whatever the statement kind is, and skips the resets of the common
    // rule. Other words follow that rule.
    if (w == TFormatWord("DECLARE"))
        ++FBlockDepth;
    else
        TSQLFormat::UpdateBlockDepth(w);
}

QString TSQLFormat::Format()
{
    if (!BeginRun())
        return {};
    QString tail;
    while (StepRun(tail)) {
        const TBigToken& cur = FParser->Current();
        if (cur.Kind == bkOpenBracket) {
            ++FBracketDepth;
            // Keeps the arguments of a type together, as in DECIMAL(10, 2), until the depth is
            // even again. In a column list such a bracket has depth 2, where UpdateColumnListState
            // ends the list layout by itself.
            if ((FBracketDepth & 1) && IsPrecisionType())
                FKeepInline = true;
        } else if (cur.Kind == bkCloseBracket) {
            --FBracketDepth;
        }
        if (!(FBracketDepth & 1))
            FKeepInline = false;
        // Decided before TrackStatement, which may change the kind at this very token: the verb is
        // judged by the kind in which it was met.
        const bool dml = FInStatement || IsDmlVerb();
        // Without FPlainHooks every word counts as a hook word, so TrackStatement then calls the
        // hooks for each token.
        FHookWord = !FPlainHooks || IsHookWord(FParser->Current().Upper);
        TrackStatement();
        if (dml && (Options.Option & opFormatQuery))
            LayoutDmlToken();
        else if (FKind != 0 && FKind != 5)
            LayoutContextToken();
        else
            AppendToken(cur.LeadingBlanks, cur.Text);
        // The new kind takes effect after the token is laid out, so a closing semicolon still
        // belongs to the statement it ends.
        SetKind(FPendingKind);
    }
    // Partial output of a cancelled run is dropped.
    return FCancelled ? QString() : FinishText(tail);
}

QString TSQLFormat::FinishText(const QString& tail)
{
    FinishRun();
    QString out = FBuilder.TakeText();
    out.truncate(TrimRightLength(out));
    // A literal or quoted name left open at the end holds the blanks and breaks it ends
    // with (a comment's own are dropped).
    // Its text ends the output, line breaks aside (CR, LF and CR LF stand for each other)
    // and the case of a word joined before it aside.
    const qsizetype kept = TrimRightLength(FLastText);
    const QStringView head = QStringView(FLastText).left(kept);
    // The truncation above has also cut blanks that belong to an unclosed literal. For a source
    // ending in 'ab and two blanks, the output ends in 'ab here and the two blanks are added
    // again. The comparison makes sure that the output really ends with this token.
    if (kept < FLastText.size() && FLastKind != bkComment && FLastKind != bkLineComment &&
        (out.endsWith(head, Qt::CaseInsensitive) ||
         CrlfText(out).endsWith(CrlfText(head), Qt::CaseInsensitive)))
        out += CrlfText(QStringView(FLastText).mid(kept));
    // The whitespace after the last token stays, its line breaks as CR LF. Characters the
    // tokenizer reads as blanks (control characters) would join a line comment before them.
    if (FLastKind == bkLineComment && TrimRightLength(tail) > 0)
        out += CRLF;
    out += CrlfText(tail);
    return out;
}

bool TSQLFormat::IsDmlVerb() const
{
    const TBigToken& cur = FParser->Current();
    // Inside a statement the answer is always yes. Otherwise the token must be a verb clause
    // outside kind 2: in REVOKE SELECT ON t the word SELECT names a right and starts no query.
    return FInStatement || (cur.Kind == bkClause && IsVerb(cur.SectionCode) && FKind != 2 && CanFormatQuery());
}

const QString& TSQLFormat::PrevUpper() const
{
    return FParser->Previous().Upper;
}

const QString& TSQLFormat::CurUpper() const
{
    return FParser->Current().Upper;
}

const QString& TSQLFormat::NextUpper() const
{
    return FParser->Next().Upper;
}

void TSQLFormat::NextToken()
{
    FParser->NextBigToken();
    bool joined = false;
    // A parameter mark before a quoted name ends the parser's word inside the quotes:
    // the pieces stay one token.
    auto open = [](const TBigToken& t) {
        // An odd number of quotes of one sort means that the name was cut inside its quotes.
        // NextToken then adds pieces until the numbers are even or the text ends.
        if (t.Kind != bkName || t.NoQuotes)
            return false;
        int doubles = 0, singles = 0;
        for (QChar c : t.Text) {
            doubles += c == u'"';
            singles += c == u'\'';
        }
        return doubles % 2 == 1 || singles % 2 == 1;
    };
    while (open(FParser->Current()) && FParser->Next().Kind != bkEnd) {
        // Both tokens are copied because the next step replaces them. The old previous token is
        // put back afterwards, so the merge looks like a single step: the start and leading blanks
        // come from the first piece, the end from the last.
        TBigToken merged = FParser->Current();
        const TBigToken previous = FParser->Previous();
        FParser->NextBigToken();
        const TBigToken& piece = FParser->Current();
        merged.Text += piece.LeadingBlanks + piece.Text;
        merged.EndPosition = piece.EndPosition;
        merged.EndColumn = piece.EndColumn;
        merged.EndLine = piece.EndLine;
        FParser->Current() = merged;
        FParser->Previous() = previous;
        joined = true;
    }
    // The upper-case text of the joined pieces.
    if (joined)
        FParser->Current().Upper = FParser->UpperOf(FParser->Current().Text);
}

void TSQLFormat::AppendToken(QStringView lead, QStringView text)
{
    // A blank stays between two tokens that would otherwise run together.
    const QStringView first = lead.isEmpty() ? text : lead;
    // A blank is added only where the source had whitespace before the token; tokens that touched
    // in the source are left touching.
    if (!first.isEmpty() && !FParser->Current().LeadingBlanks.isEmpty() &&
        Joins(FBuilder.LastChar(), first[0]))
        FBuilder.Append(u" ", lead, text);
    else
        FBuilder.Append(lead, text);
}

void TSQLFormat::ChangeKind(int kind)
{
    // The listener runs before the change and gets the old and the new kind. The token count is
    // noted for CloseObjectWindow, and the margin is read again because it may differ between
    // kinds.
    if (OnKindChange)
        OnKindChange(FKind, kind);
    FKind = kind;
    FKindCount = FParser->Count();
    FBuilder.Margin = GetRightMargin();
}

int TSQLFormat::PopKind()
{
    // An empty stack gives 0, the kind outside any tracked statement, so surplus closers do no
    // harm to the stack.
    if (FKindStack.empty())
        return 0;
    const int kind = FKindStack.back();
    FKindStack.pop_back();
    return kind;
}

bool TSQLFormat::IsStatementEnd()
{
    // Looks at the token after the current one, which lets LayoutDmlToken close a statement behind
    // its last token when no semicolon follows.
    const TBigToken& next = FParser->Next();
    // The ELSE of an open CASE belongs to the expression.
    if (next.Kind == bkElse && FCaseDepth > 0)
        return false;
    const QString& u = FParser->Next().Upper;
    const bool stop = std::any_of(FStopWords.begin(), FStopWords.end(),
                                  [&u](const QString& w) { return w.size() == u.size() && w == u; });
    return stop || next.Kind == bkEndLoop || next.Kind == bkEndIf;
}

bool TSQLFormat::IsAlterWord(const QString& w) const
{
    static const TFormatWord words[] = {TFormatWord("ALTER"),  TFormatWord("GRANT"),
                                          TFormatWord("COMMIT"), TFormatWord("RENAME"),
                                          TFormatWord("REVOKE"), TFormatWord("ROLLBACK"),
                                          TFormatWord("SAVEPOINT")};
    return std::any_of(std::begin(words), std::end(words), [&w](TFormatWord x) { return w == x; });
}

bool TSQLFormat::IsGluedPair(const QString& p, const QString& w) const
{
    static const std::pair<TFormatWord, TFormatWord> pairs[] = {
        {TFormatWord("NOT"), TFormatWord("NULL")},        {TFormatWord("PRIMARY"), TFormatWord("KEY")},
        {TFormatWord("FOREIGN"), TFormatWord("KEY")},     {TFormatWord("ON"), TFormatWord("UPDATE")},
        {TFormatWord("ON"), TFormatWord("DELETE")},       {TFormatWord("NO"), TFormatWord("ACTION")},
        {TFormatWord("ADD"), TFormatWord("CONSTRAINT")},  {TFormatWord("DECLARE"), TFormatWord("VARIABLE")},
        {TFormatWord("UNIQUE"), TFormatWord("KEY")}};
    static const TFormatWord verbs[] = {TFormatWord("CREATE"), TFormatWord("ALTER"), TFormatWord("DROP")};
    static const TFormatWord objects[] = {
        TFormatWord("TABLE"),   TFormatWord("VIEW"),       TFormatWord("PROCEDURE"), TFormatWord("FUNCTION"),
        TFormatWord("TRIGGER"), TFormatWord("CHECK"),      TFormatWord("FOREIGN"),   TFormatWord("INDEX"),
        TFormatWord("TYPE"),    TFormatWord("TABLESPACE"), TFormatWord("SYNONYM"),   TFormatWord("USER"),
        TFormatWord("ROLE"),    TFormatWord("SEQUENCE"),   TFormatWord("SCHEMA"),    TFormatWord("CLUSTER"),
        TFormatWord("PROC")};
    for (const auto& [first, second] : pairs)
        if (p == first && w == second)
            return true;
    const auto same = [](const QString& s) { return [&s](TFormatWord x) { return s == x; }; };
    // A verb and the object word right behind it belong together, as in DROP INDEX. In CREATE
    // UNIQUE INDEX the word before INDEX is UNIQUE, so that pair does not match.
    return std::any_of(std::begin(verbs), std::end(verbs), same(p)) &&
           std::any_of(std::begin(objects), std::end(objects), same(w));
}

bool TSQLFormat::IsPrecisionType() const
{
    const QString& p = FParser->Previous().Upper;
    return p == TFormatWord("DECIMAL") || p == TFormatWord("REAL") || p == TFormatWord("FLOAT");
}

void TSQLFormat::TrackStatement()
{
    const QString& w = FParser->Current().Upper;
    FPrevKind = FKind;
    if (!FHookWord) {
        // None of the word hooks acts on this word, and they are this class's own.
        FPendingKind = FKind;
        // FPendingKind is set before this call, since the call may set it to 0 together with the
        // kind; the other order would bring the old kind back after the token.
        CloseObjectWindow();
        TSQLFormat::UpdateColumnListState();
        TSQLFormat::UpdateBlockDepth(w);
        return;
    }
    if (w == TFormatWord("CREATE")) {
        // The surrounding kind is kept, so a CREATE inside a block returns to the block at its
        // semicolon.
        if (FKind != 0)
            FKindStack.push_back(FKind);
        SetKind(1);
    }
    if (w == TFormatWord("DROP"))
        SetKind(3);
    if (IsAlterWord(w)) {
        if (FKind != 0)
            FKindStack.push_back(FKind);
        SetKind(2);
    }
    if (IsBlockOpener(w)) {
        // Only a block inside a block is stacked. An opener in a procedure replaces the
        // procedure's kind, so the closer of the block ends the procedure as well.
        if (FKind == 4)
            FKindStack.push_back(FKind);
        SetKind(4);
    }
    DetectObjectKind(w);
    FPendingKind = FKind;
    // Semicolons inside a block separate its statements and do not end the block.
    if (IsStatementTerminator(w) && FPendingKind != 4)
        FPendingKind = PopKind();
    if (IsBlockCloser(w)) {
        // First drops kinds left open inside the block, then leaves the block itself. With 4 on
        // the stack and kind 6 current, the loop reaches 4 and the next pop gives 0; with kind 4
        // current over a stacked 4, the outer block goes on.
        while (FPendingKind != 4 && !FKindStack.empty())
            FPendingKind = PopKind();
        FPendingKind = PopKind();
    }
    CloseObjectWindow();
    UpdateColumnListState();
    UpdateBlockDepth(w);
}

void TSQLFormat::CloseObjectWindow()
{
    // Kind 1 means that CREATE was seen but not yet its object. If no object word comes within the
    // window, the statement counts as untracked. Both kinds are reset because Format applies the
    // pending one after the token.
    if (FKind == 1 && FParser->Count() - FKindCount > GetObjectWordWindow()) {
        FPendingKind = 0;
        SetKind(0);
    }
}

void TSQLFormat::DetectObjectKind(const QString& w)
{
    if (w == TFormatWord("GRANT"))
        SetKind(27);
    if (w == TFormatWord("VIEW") && FKind == 2)
        SetKind(46);
    // The first object word moves the kind away from 1, so later words of the statement, such as
    // TABLE in the body of a trigger, no longer change it.
    if (FKind != 1)
        return;
    static const std::pair<TFormatWord, int> words[] = {
        {TFormatWord("TABLE"), 6},      {TFormatWord("VIEW"), 7},       {TFormatWord("PROCEDURE"), 8}, {TFormatWord("PROC"), 8},     {TFormatWord("FUNCTION"), 9},
        {TFormatWord("TRIGGER"), 10},   {TFormatWord("INDEX"), 11},     {TFormatWord("FOREIGN"), 12},  {TFormatWord("CHECK"), 13},   {TFormatWord("USER"), 14},
        {TFormatWord("ROLE"), 15},      {TFormatWord("SYNONYM"), 16},   {TFormatWord("SEQUENCE"), 17}, {TFormatWord("TYPE"), 18},    {TFormatWord("TABLESPACE"), 20},
        {TFormatWord("CLUSTER"), 36},   {TFormatWord("SCHEMA"), 44}};
    for (const auto& [word, kind] : words)
        if (w == word) {
            SetKind(kind);
            return;
        }
}

void TSQLFormat::UpdateBlockDepth(const QString& w)
{
    // Depth starts afresh when a token enters a block kind or changes the kind with nothing
    // stacked.
    if (FKind != FPrevKind && (FKind == 4 || FKindStack.empty()))
        FBlockDepth = 0;
    // A word no hook names is neither an opener, a closer nor SELECT.
    if (FHookWord && FKind == 4) {
        if (IsIndentOpener(w))
            ++FBlockDepth;
        if (IsIndentCloser(w))
            --FBlockDepth;
    } else if (FHookWord && w == TFormatWord("SELECT")) {
        // Outside blocks each SELECT adds one level, which indents the query of a view, for
        // example. The depth falls back when the kind changes or becomes 0.
        ++FBlockDepth;
    }
    if (FKind == 0 || FBlockDepth < 0)
        FBlockDepth = 0;
}

void TSQLFormat::UpdateColumnListState()
{
    // State 1 marks a bracket or a comma of the list, state 2 the first token of an item, which
    // gets a line of its own, and state 0 the rest. For t (a INT, b INT) the tokens from the
    // opening bracket on give 1, 2, 0, 1, 2, 0, 1. After a closing bracket the state goes straight
    // to 0.
    const TBigToken& cur = FParser->Current();
    const int d = FBracketDepth;
    if (FKind == 4 || d > 1)
        FColumnState = 0;
    else if (cur.Kind == bkOpenBracket || cur.Kind == bkCloseBracket || (cur.Kind == bkComma && d == 1))
        FColumnState = 1;
    else if (FColumnState == 1)
        FColumnState = FParser->Previous().Kind == bkCloseBracket ? 0 : 2;
    else if (FColumnState == 2)
        FColumnState = 0;
    if (FKeepInline)
        FColumnState = 1;
}

QString TSQLFormat::BlockIndent(const QString& w) const
{
    if (FBlockDepth <= 0)
        return {};
    // The depth already counts the opener itself, so it is drawn one level further out than its
    // contents: at depth 2 the opener gets 2 blanks and the words inside get 4.
    return Spaces(IsIndentOpener(w) ? FBlockDepth * 2 - 2 : FBlockDepth * 2);
}

QString TSQLFormat::BracketIndent() const
{
    const int d = FBracketDepth;
    // Blocks indent by two for each open bracket. Elsewhere the first level gets 4, and deeper
    // levels get 8 only for a token that starts a line in the source.
    if (FKind == 4 && d > 0)
        return Spaces(d * 2);
    if (d == 1)
        return Spaces(4);
    if (d > 1 && FParser->Current().NewLine)
        return Spaces(8);
    return {};
}

QString TSQLFormat::NewLineIndent(const QString& w) const
{
    return CRLF % BlockIndent(w) % BracketIndent();
}

QString TSQLFormat::GetTokenSeparator() const
{
    const QString& blanks = FParser->Current().LeadingBlanks;
    // Blocks keep the whitespace of the source. Other kinds reduce it to one blank, or to nothing
    // if it holds no blank.
    if (FKind == 4)
        return blanks;
    return HoldsBlank(blanks) ? QStringLiteral(" ") : QString();
}

TTokenText TSQLFormat::GetTokenText()
{
    const TBigToken& cur = FParser->Current();
    const QString& u = FParser->Current().Upper;
    const QString& p = FParser->Previous().Upper;
    // The order of the tests matters: list layout comes first, then breaks taken from the source,
    // then the words that force a new line, and last the plain separator.
    if (FColumnState == 1)
        return {QString(), cur.Text};
    if (FColumnState == 2)
        return {IsOptionWord(u) ? QString(NewLineIndent(u) % QStringLiteral("  ")) : NewLineIndent(u), cur.Text};
    // LayoutContextToken writes break and indentation for such a token itself, so only the two
    // extra blanks of an option word are given here.
    if (cur.NewLine && KeepsLineBreaks())
        return {IsOptionWord(u) && !IsGluedPair(p, u) ? QStringLiteral("  ") : QString(), cur.Text};
    if (!FHookWord)
        return {GetTokenSeparator(), cur.Text};
    if (IsOptionWord(u) && !IsGluedPair(p, u))
        return {NewLineIndent(u) % QStringLiteral("  "), cur.Text};
    if (IsIndentOpener(u) || IsIndentCloser(u))
        return {NewLineIndent(u), cur.Text};
    return {GetTokenSeparator(), cur.Text};
}

TTokenText TSQLFormat::DeclarationText() const
{
    const TBigToken& cur = FParser->Current();
    const QString& t = cur.Text;
    // Punctuation, DECLARE, tokens in brackets and those that start a line get nothing in front;
    // the others get one blank.
    if (cur.NewLine || FBracketDepth > 0 || t == TFormatWord(",") || t == TFormatWord("(") || t == TFormatWord(")") || t == TFormatWord(";") ||
        t.compare(TFormatWord("DECLARE"), Qt::CaseInsensitive) == 0)
        return {QString(), t};
    return {QStringLiteral(" "), t};
}

void TSQLFormat::LayoutContextToken()
{
    const TBigToken& cur = FParser->Current();
    if (FPlainHooks && !FHookWord && FColumnState == 0 && !cur.NewLine) {
        // What GetTokenText gives such a token: its separator and its text.
        const QString& blanks = cur.LeadingBlanks;
        QStringView lead = blanks;
        if (FKind != 4)
            lead = HoldsBlank(blanks) ? QStringView(u" ") : QStringView();
        AppendToken(lead, cur.Text);
        return;
    }
    const TTokenText t = GetTokenText();
    if (cur.NewLine && FColumnState == 0 && !t.IsEmpty() && KeepsLineBreaks()) {
        const QString& w = FParser->Current().Upper;
        // A pair such as NOT NULL that was split over two lines in the source is joined again with
        // one blank.
        if (IsGluedPair(FParser->Previous().Upper, w)) {
            FBuilder.Append(QStringLiteral(" "));
        } else {
            // A token may be marked as starting a line without a break in its own blanks. Then
            // only the indentation is written.
            const int breaks = CountBreaks(cur.LeadingBlanks);
            if (breaks > 0)
                FBuilder.AppendLineBreaks(breaks, BlockIndent(w), BracketIndent());
            else
                FBuilder.Append(QStringView(), BlockIndent(w), BracketIndent());
        }
    }
    AppendToken(t.Lead, t.Text);
}

// --- DML layout ---------------------------------------------------------------------------

bool TSQLFormat::PrevIsComment() const
{
    return IsComment(FParser->Previous().Kind);
}

int TSQLFormat::KeywordColumn() const
{
    const TBigToken& cur = FParser->Current();
    const QString& text = FParser->Text();
    // StartPosition is 1-based and counts from the leading blanks, so these are added to reach the
    // word. For a break and two blanks before SELECT at the start of the text, the position is 3
    // and the column 2. A tab counts as one column.
    const qsizetype pos = qsizetype(cur.StartPosition) - 1 + cur.LeadingBlanks.size();
    if (pos <= 0 || pos > text.size())
        return 0;
    qsizetype i = pos;
    while (i > 0 && text[i - 1] != u'\n' && text[i - 1] != u'\r')
        --i;
    return int(pos - i);
}

void TSQLFormat::ReadClauseFlags()
{
    const uint16_t bit = ClauseBit(FClause);
    FFirstElement = (Options.CRLFFirstElement & bit) != 0;
    FInLine = (Options.InLine & bit) != 0;
    // Comes last, because the indentation depends on FFirstElement and on the clause text set by
    // the caller.
    FContIndent = ContinuationIndent();
}

QString TSQLFormat::ContinuationIndent() const
{
    // Items on lines of their own stand at ListIndent. Otherwise they line up behind the keyword:
    // SELECT gives 6 + 1 = 7, and with a base indentation of 4 the following lines start at column
    // 11.
    const int first = std::clamp(FFirstElement ? Options.ListIndent : int(FClauseText.size()) + 1, 0, MaxIndent);
    // The base indent is blanks too: short ones share a string.
    const qsizetype width = first + FBaseIndent.size();
    if (width <= MaxIndent)
        return Spaces(int(width));
    return Spaces(first) % FBaseIndent;
}

void TSQLFormat::StartStatement()
{
    const TBigToken& cur = FParser->Current();
    const bool selection = (Options.Option & opFormatSelection) != 0;
    if (FKind != 0) {
        FBaseColumn = ContextBaseColumn();
    } else {
        // Outside a tracked kind the whitespace before the statement stays as in the source, and
        // the base column is read from it. The start column of a selection counts only while the
        // output holds no line.
        FBuilder.Append(cur.LeadingBlanks);
        if (FBuilder.HoldsLine())
            FSelColumn = 0;
        if (cur.NewLine && selection) {
            const QString& blanks = cur.LeadingBlanks;
            qsizetype i = blanks.size();
            while (i > 0 && blanks[i - 1] == u' ')
                --i;
            FBaseColumn = int(blanks.size() - i) + FSelColumn;
        } else {
            FBaseColumn = KeywordColumn() + (selection ? FSelColumn : 0);
        }
    }
    FBaseIndent = Spaces(FBaseColumn);
    if (FKind != 0) {
        const uint8_t code = cur.SectionCode;
        // These four verbs get a line of their own even if the source has none. EXECUTE does not,
        // as it may name a right after GRANT.
        BeginContextStatement(FParser->Current().Upper, cur.NewLine || code == scSelect || code == scInsert ||
                                                      code == scUpdate || code == scDelete);
    }
    const uint8_t cls = AdvanceClassify();
    // Place starts a clause with a break and the base indentation. Both have already been written
    // here, so they are cut off again.
    const QString placed = TrimLeftBlanksAndBreaks(Place(cls, true));
    // A verb inside a context that starts no line of its own ("GRANT EXECUTE") keeps a
    // blank before it.
    if (!placed.isEmpty() && Joins(FBuilder.LastChar(), placed[0]))
        FBuilder.Append(u" ", placed);
    else
        FBuilder.Append(placed);
    FContIndent = ContinuationIndent();
    FInStatement = true;
}

void TSQLFormat::BeginContextStatement(const QString& w, bool breakBefore)
{
    if (breakBefore)
        FBuilder.Append(CRLF);
    FBuilder.Append(BlockIndent(w));
}

void TSQLFormat::EndStatement()
{
    // Clearing FVerbSeen matters for the next statement: a bracket before its verb is then not
    // taken for the start of a subquery. FKind is left to TrackStatement.
    FSubPending = false;
    FVerbSeen = false;
    FInStatement = false;
    FSubDepth = 0;
    FStmtDepth = 0;
    FLineStart = true;
}

void TSQLFormat::LayoutDmlToken()
{
    if (!FInStatement) {
        StartStatement();
        return;
    }
    const uint8_t cls = AdvanceClassify();
    AppendPlaced(Place(cls, true));
    // Place may have ended the statement already at a semicolon or a closing END, hence the first
    // test.
    if (FInStatement && (FParser->Next().Kind == bkEnd || IsStatementEnd()))
        EndStatement();
}

void TSQLFormat::AppendPlaced(const QString& text)
{
    // A clause kept in line whose first element stands on its own line is already indented, so a
    // wrapped line adds nothing more there. The default is restored for the writers that do not
    // set it.
    FBuilder.ExtraIndent = FInLine ? !FFirstElement : true;
    AppendToken(text);
    FBuilder.ExtraIndent = true;
}

uint8_t TSQLFormat::AdvanceClassify()
{
    const TBigToken& prev = FParser->Previous();
    FPrevPrevClass = FPrevClass;
    // The parser's kind is not enough for the previous token, since a name may have been classed
    // as CASE or a closing bracket as a statement end. The stored class is used if its position
    // shows that it belongs to that token.
    FPrevClass = (FCurClassPos >= 0 && prev.StartPosition == FCurClassPos) ? FCurClass : prev.Kind;
    uint8_t cls;
    if (FSubPending) {
        FSubPending = false;
        ++FSubDepth;
        // Lays out the whole subquery and returns with its last token current. Class 8 then tells
        // Place that nothing is left to write for this step.
        LayoutSubQuery();
        cls = 8;
    } else {
        cls = FParser->Current().Kind;
        // Word lists without CASE give it as a name.
        if (cls == bkName && FParser->Current().Upper == TFormatWord("CASE"))
            cls = bkCase;
    }
    // Read only now, because LayoutSubQuery may have moved the parser on.
    const TBigToken& cur = FParser->Current();
    if (cur.Kind == bkClause) {
        if (cur.SectionCode >= scSelect && cur.SectionCode <= scInto) {
            FClause = cur.SectionCode;
            FClauseText = CaseKw(cur.Text);
        }
        if (IsVerb(FClause))
            FVerbSeen = true;
        ReadClauseFlags();
    }
    if (cur.Kind == bkOpenBracket) {
        ++FStmtDepth;
    } else if (cur.Kind == bkCloseBracket) {
        // A closing bracket without an opening one in this statement belongs to the text around
        // it. It is classed as a semicolon, so Place writes it and ends the statement.
        if (--FStmtDepth == -1 && cls != 8)
            cls = bkSemicolon;
    }
    const TBigToken& next = FParser->Next();
    FNextClass = next.Kind;
    FNextEndsItem = next.Text == TFormatWord(",") || next.Text == TFormatWord(")");
    // Decides for the next token: a subquery starts at SELECT behind an opening bracket, or at a
    // set operator that follows a closing bracket while an outer one is open. Both need a verb
    // seen before.
    FSubPending = (cur.Kind == bkOpenBracket && FParser->Next().Upper == TFormatWord("SELECT") && FVerbSeen) ||
                  (cur.Kind == bkCloseBracket && FStmtDepth > 0 && next.SectionCode == scSetOperator &&
                   FVerbSeen);
    FCurClass = cls;
    FCurClassPos = cur.StartPosition;
    return cls;
}

QString TSQLFormat::Separator() const
{
    QString s = QStringLiteral(" ");
    if (FLineStart) {
        s = FContIndent;
        // A closing bracket followed by a set operator is set under its opening bracket if that
        // column is known.
        if (FSubPending && FParser->Current().Kind == bkCloseBracket) {
            const int col = FBuilder.LastOpenBracket();
            s = col < 0 ? FContIndent : Spaces(col);
        }
    }
    if (FParser->Previous().Kind == bkOpenBracket && !(Options.Option & opSpaceIntoBracket))
        s.clear();
    // Repeated after the bracket rule, which may have cleared the indentation that the first
    // element of an in-line clause needs at a line start.
    if (FFirstElement && FInLine && FLineStart)
        s = FContIndent;
    return s;
}

QString TSQLFormat::BreakText() const
{
    // A comment that follows stays on the line of the item it stands behind, so no break goes
    // before it.
    if (IsComment(FNextClass) || FInLine)
        return {};
    return CRLF;
}

// Case of a name token. A name that holds quotes or comment marks (the parser joins a
// parameter mark and a quoted name, a word and the literal it starts) is read again by the
// dialect's tokenizer: its words take the case, its quoted parts, literals and comments
// keep theirs.
QString TSQLFormat::CaseName(const QString& s, TCaseWord mode)
{
    if (mode == cwDefault)
        return s;
    const bool plain = std::none_of(s.begin(), s.end(), [](QChar c) {
        return c == u'"' || c == u'`' || c == u'[' || c == u'\'' || c == u'-' || c == u'/' || c == u'#' ||
               c == u'{' || c == u'$';
    });
    if (plain)
        return ApplyCase(s, mode);
    const int type = Options.ServerType ? Options.ServerType : 10;
    // The tokenizer is kept between names and made again only when the server type changes. If
    // none can be made, the name stays unchanged.
    if (!FCaseParser || FCaseParserType != type) {
        FCaseParser = CreateSimpleSqlParser(type);
        FCaseParserType = type;
    }
    if (!FCaseParser)
        return s;
    TTokenizer& tokenizer = *FCaseParser->Tokenizer();
    tokenizer.SetText(s);
    const QChar* data = tokenizer.Text().constData();
    QString out;
    qsizetype at = 0;
    // Allows at most one round more than there are characters, so the loop ends even if the
    // tokenizer stops advancing.
    for (qsizetype guard = 0; guard <= s.size(); ++guard) {
        const TToken& token = tokenizer.Current();
        if (token.Kind() & tkEOF)
            break;
        const QStringView text = token.TextView();
        const qsizetype start = text.isEmpty() ? at : text.data() - data;
        // Tokens must follow one another within the name. If one does not, the name is returned as
        // written rather than rebuilt wrongly.
        if (start < at || start + text.size() > s.size())
            return s;
        // Copies the characters between two tokens, so nothing of the name is lost.
        out += QStringView(s).mid(at, start - at);
        if (token.Kind() & (tkQuoted | tkComment))
            out += text;
        else
            out += ApplyCase(text.toString(), mode);
        at = start + text.size();
        tokenizer.NextToken();
    }
    out += QStringView(s).mid(at);
    return out;
}

const QString& TSQLFormat::Place(uint8_t cls, bool layout)
{
    // Builds the text of one token with the break or indentation before it, and sets FLineStart,
    // from which Separator chooses indentation or a blank for the next one. Without layout the
    // token stays on the line. The result refers to a shared buffer and holds until the next call.
    const TBigToken& cur = FParser->Current();
    const TBigToken& prev = FParser->Previous();
    QString t = cls == 8 ? QString() : cur.Text;
    QString s = Separator();
    QString b = BreakText();
    const bool full = layout && !FInLine;
    // Written into one buffer that keeps its room from token to token.
    QString& r = FPlacedText;
    r.resize(0);
    switch (cls) {
    case bkClause:
        t = CaseKw(t);
        if (!(Options.Option & opSpaceIntoBracket) && FParser->Current().Upper == TFormatWord("SELECT") && FSubDepth > 0 &&
            FPrevClass != bkClause)
            s.clear();
        if (!layout) {
            r += s % t;
            FLineStart = false;
        } else {
            // No break goes after the keyword if a comment or another clause word follows: a
            // comment stays beside it and a clause brings its own break.
            b = FFirstElement ? CRLF : QString();
            if (IsComment(FNextClass) || FNextClass == bkClause)
                b.clear();
            r += (PrevIsComment() ? QString() : CRLF) % FBaseIndent % t % b;
            FLineStart = FFirstElement && !IsComment(FNextClass);
        }
        break;
    case bkKeyword:
        t = CaseKw(t);
        // For this server type no separator goes next to colons, so a::b stays whole. AppendToken
        // still keeps a blank where the source had one.
        if (Options.ServerType == 18 && OnlyColons(prev.Text))
            r += t;
        else
            r += s % t;
        FLineStart = false;
        break;
    case bkJoin:
        t = CaseKw(t);
        if (!layout) {
            r += u' ' % t;
        } else {
            if (PrevIsComment())
                b.clear();
            if (FClause == scFrom && !FInLine)
                r += b % s % t;
            else
                r += s % t;
        }
        FLineStart = false;
        break;
    case bkComma:
        // Only commas outside brackets part list items; those between the arguments of a call stay
        // on the line.
        if (layout && FStmtDepth == 0) {
            r += u',' % b;
            FLineStart = !IsComment(FNextClass);
            if (FInLine)
                FLineStart = false;
        } else {
            r += t;
        }
        break;
    case bkOpenBracket:
        if (FParser->Next().Upper == TFormatWord("SELECT") && full &&
            (FPrevClass == bkJoin || FPrevClass == bkName || FPrevClass == 8 || FPrevClass == 9 ||
             FPrevClass >= 12))
            r += CRLF % FContIndent % t;
        else
            r += t;
        // A bracket right after a name loses its separator unless the option asks for one, so
        // COUNT (x) becomes COUNT(x). After other classes the separator stays.
        if (!(FPrevClass == bkName && !(Options.Option & opSpaceBeforeBracket)))
            r.prepend(s);
        FLineStart = false;
        break;
    case bkCloseBracket:
        // A separator longer than one blank is an indentation, which puts the closing bracket of a
        // laid out subquery in its column. A single blank is dropped unless blanks inside brackets
        // are wanted.
        if ((Options.Option & opSpaceIntoBracket) || ((Options.Option & opFormatSubQuery) && s.size() > 1))
            r += s % t;
        else
            r += t;
        FLineStart = false;
        break;
    case bkAndOr: {
        t = CaseKw(t);
        if (!layout) {
            r += u' ' % t;
            FLineStart = false;
            break;
        }
        // Recognises the AND of BETWEEN 1 AND 5, which must not start a new condition: two tokens
        // back stood a keyword, and the text placed then was BETWEEN.
        const bool between = FPrevPrevClass == bkKeyword && FPlacedBetween2;
        if (FClause != scWhere || FInLine || between) {
            r += u' ' % t;
            FLineStart = false;
            break;
        }
        switch (Options.OrAnd) {
        case opOrAndLeft:
            r += CRLF % s % t;
            FLineStart = false;
            break;
        case opOrAndFull:
        case opOrAndRight:
            if (IsComment(FNextClass)) {
                b.clear();
                FLineStart = false;
            } else {
                FLineStart = true;
            }
            if (Options.OrAnd == opOrAndRight)
                r += s % t % b;
            else
                r += (PrevIsComment() ? QString() : CRLF) % s % u' ' % t % b;
            break;
        }
        break;
    }
    case bkName:
        t = CaseName(t, Options.CaseIdentifier);
        if ((t == TFormatWord("=") && prev.Text == TFormatWord(":") && Options.ServerType == 13) ||
            (Options.ServerType == 18 && (OnlyColons(t) || OnlyColons(prev.Text))))
            r += t;
        else
            r += s % t;
        FLineStart = false;
        break;
    case bkLineComment:
        // A run of line comments gets no additional break between its members.
        b = prev.Kind == bkLineComment ? QString() : CRLF;
        if (cur.NewLine)
            r += b % s % t;
        else
            r += s % t;
        FLineStart = true;
        break;
    case bkComment:
        r += s % t;
        if (FInLine) {
            // Before a comma or closing bracket no break follows the comment, so the sign stays
            // behind the item it ends.
            FLineStart = false;
        } else if (!FNextEndsItem) {
            r += CRLF;
            FLineStart = true;
        } else {
            FLineStart = false;
        }
        break;
    case bkSemicolon:
        r += t;
        EndStatement();
        break;
    case bkCase:
        t = CaseKw(t);
        if (full) {
            // The column of the outer CASE is kept until the END of the inner one.
            if (FCaseDepth > 0)
                FCaseStack.push_back(FCaseColumn);
            r += s % t;
            // Two columns to the right of the start of CASE, where WHEN and ELSE go. With a line
            // of 7 characters and a blank before CASE, 5 - 2 + 7 gives 10, while CASE stands at 8.
            // At a line start the text already holds the whole indentation, so no line length is
            // added.
            FCaseColumn = int(r.size()) - 2 + (FLineStart ? 0 : FBuilder.LastLineLength());
        } else {
            // At a line start it takes the line's indentation.
            r += (FLineStart ? s : QStringLiteral(" ")) % t;
        }
        FLineStart = false;
        ++FCaseDepth;
        break;
    case bkWhen:
    case bkElse:
        t = CaseKw(t);
        if (full && FCaseDepth > 0)
            r += (PrevIsComment() ? QString() : CRLF) % Spaces(FCaseColumn) % t;
        else
            r += u' ' % t;
        FLineStart = false;
        break;
    case bkEndWord:
        if (FCaseDepth > 0) {
            if (full) {
                // Takes back the two columns, so END stands under its CASE.
                r += CRLF % Spaces(FCaseColumn - 2) % CaseKw(t);
                if (!FCaseStack.empty()) {
                    FCaseColumn = FCaseStack.back();
                    FCaseStack.pop_back();
                }
            } else {
                r += u' ' % t;
            }
            --FCaseDepth;
        } else {
            // Outside a CASE this END closes a surrounding block, so the statement is over.
            r += s % t;
            EndStatement();
        }
        FLineStart = false;
        break;
    default:
        if (!t.isEmpty()) {
            r += s % t;
            FLineStart = false;
        }
        break;
    }
    if (full) {
        // Prepares the separator of the next token: a join in FROM will write its own break and
        // needs the indentation behind it.
        if ((FNextClass == bkJoin || FNextClass == bkWhen) && FClause == scFrom)
            FLineStart = true;
        // With AND at the start of a line or on a line of its own, the next token needs the
        // indentation. With AND at the end of the line it takes a plain blank.
        if (FNextClass == bkAndOr && (Options.OrAnd == opOrAndFull || Options.OrAnd == opOrAndLeft))
            FLineStart = true;
    }
    if (FNextClass == bkLineComment && FParser->Next().NewLine)
        FLineStart = true;
    // A history of two texts: after BETWEEN and its lower bound, the second flag is set when AND
    // arrives.
    FPlacedBetween2 = FPlacedBetween1;
    FPlacedBetween1 = IsBetween(r);
    return r;
}

void TSQLFormat::LayoutSubQuery()
{
    // The clause state of the outer statement is kept here and restored at the end, since the
    // subquery overwrites it. Nested subqueries recurse through AdvanceClassify, each with its own
    // copies.
    const int clause = FClause;
    const QString clauseText = FClauseText;
    const QString baseIndent = FBaseIndent;
    const QString contIndent = FContIndent;
    const bool inLine = FInLine;
    const bool firstElement = FFirstElement;
    const int depth = FStmtDepth;
    // Brackets are counted from zero inside the subquery, so the loop knows its own closing
    // bracket from those of calls within it.
    FStmtDepth = 0;
    const QString p = FParser->Previous().Text;
    const int c = FBuilder.LastLineLength();
    // The base is two columns right of the opening bracket. For a line of 13 characters ending in
    // the bracket, which stands at column 12, it is 13 - 1 + 2 = 14. Behind a closing bracket the
    // base is the column of that bracket.
    FBaseIndent = Spaces(p == TFormatWord(")") ? c - int(p.size()) : c - int(p.size()) + 2);
    const bool layout = (Options.Option & opFormatSubQuery) != 0;
    for (;;) {
        // Leaves early on request; while the flag stays set, StepRun sees it before the next token
        // and ends the run.
        if (FCancel && FCancel->load(std::memory_order_relaxed))
            break;
        const uint8_t cls = AdvanceClassify();
        const QString& text = Place(cls, layout);
        AppendToken(text);
        // Stops before the closing bracket, which the caller lays out as a token of the outer
        // statement. With layout on, that bracket goes on a new line.
        if (FStmtDepth == 0 && FParser->Next().Kind == bkCloseBracket) {
            if (layout) {
                FBuilder.BreakPending();
                FLineStart = true;
            }
            break;
        }
        if (FParser->Next().Kind == bkEnd)
            break;
        NextToken();
    }
    FBaseIndent = baseIndent;
    FClause = clause;
    FClauseText = clauseText;
    FInLine = inLine;
    FFirstElement = firstElement;
    --FSubDepth;
    // AdvanceClassify goes on with the last token of the subquery as the current one and lowers
    // the depth if that is a closing bracket. That bracket was already counted inside, so one is
    // added here to balance it.
    FStmtDepth = depth + (FParser->Current().Kind == bkCloseBracket ? 1 : 0);
    FContIndent = contIndent;
}

} // namespace harlock
