/*
 * Cuts a script into statements by walking a zero-ended character buffer token by token.
 * ReadStatement drives the walk: Refill keeps text ahead, BeginsToken and TokenLength cut the next
 * token, and FindDelimiter tells whether it opens a block, a comment or a quoted text. Open blocks
 * wait on a stack of delimiter indices, and the terminator ends the statement when that stack is
 * empty. SkipPlainText runs over unimportant words with tables that have to follow the current
 * pairs and terminator. Reset loads the pairs, so it comes before the first ReadStatement; read
 * position, script position and line then carry over between calls.
 */
#include "sqlparse/script/IBStatementParser.h"

#include "sqlparse/script/IbLexer.h"

#include <algorithm>
#include <cstring>

namespace harlock {

namespace {

// Characters that end a word and are passed over between tokens; EndsWord
// adds the characters below 32.
struct TSeparatorTable {
    bool Is[128] = {};
    bool EndsWord[128] = {};
    TSeparatorTable()
    {
        // Quotes and ';' are not in this list: TokenLength tests quotes itself, and ';' ends a
        // word only while it is the terminator. Under the terminator "^", "END;" is therefore one
        // word of four characters.
        for (char c : std::string_view(":<=>?@/\\|-+ .,()[]*!$"))
            Is[uint8_t(c)] = EndsWord[uint8_t(c)] = true;
        // This range includes 0, so a word scan stops at the zero that closes the buffer.
        for (int c = 0; c < 32; ++c)
            EndsWord[c] = true;
    }
};
const TSeparatorTable Separators;

inline bool IsSeparator(char16_t c)
{
    return c < 128 && Separators.Is[c];
}

inline bool EndsWord(char16_t c)
{
    // The range test comes first because the table has 128 entries; characters from 128 up count
    // as parts of words.
    return c < 128 && Separators.EndsWord[c];
}

inline char16_t UpperAscii(char16_t c)
{
    return (c >= u'a' && c <= u'z') ? char16_t(c - 32) : c;
}

// Case-insensitive comparison of a token with a text of the same length.
inline bool SameText(const char16_t* token, const char16_t* t, int64_t length)
{
    // Quick way out on the first characters. They are read without a length test, so length has to
    // be at least 1.
    if (token[0] < 128 && t[0] < 128 && UpperAscii(token[0]) != UpperAscii(t[0]))
        return false;
    for (int64_t i = 0; i < length; ++i) {
        char16_t a = token[i], b = t[i];
        if (a == b)
            continue;
        if (a < 128 && b < 128) {
            if (UpperAscii(a) != UpperAscii(b))
                return false;
        } else if (QChar(a).toCaseFolded() != QChar(b).toCaseFolded()) {
            return false;
        }
    }
    return true;
}

// The text in upper has to be upper-case ASCII, because only the token side is folded.
inline bool SameAscii(const char16_t* token, int64_t length, const char* upper, int64_t n)
{
    if (length != n)
        return false;
    for (int64_t i = 0; i < n; ++i)
        if (UpperAscii(token[i]) != char16_t(upper[i]))
            return false;
    return true;
}

// A lone carriage return is no line break, and "\r\n" is one. Reading p[1] stays inside the
// buffer, since a '\r' has at least the closing zero after it.
inline bool IsLineBreak(const char16_t* p)
{
    return *p == u'\n' || (*p == u'\r' && p[1] == u'\n');
}

} // namespace

TIBStatementParser::TIBStatementParser() : FBuffer(new char16_t[BufferSize]())
{
    FReadPosition = FBuffer.get();
    FTerminator = QStringLiteral(";");
}

TIBStatementParser::~TIBStatementParser() = default;

// The terminator goes back to ";" here, so another one has to be set after this call, not before
// it.
void TIBStatementParser::Reset()
{
    FBuffer[0] = 0;
    FTerminator = QStringLiteral(";");
    FTerminatorFirst = u';';
    UpdateWordFilter();
    FEndOfData = false;
    // With the end mark at the buffer start, the first Refill goes straight to RefillSlow and
    // fetches text.
    FSafeEnd = FBuffer.get();
    FReadPosition = FBuffer.get();
    FStatementStart = 0;
    FCurrentPosition = 0;
    FNextStatementStart = 0;
    FCurrentLine = 1;
    FCount = 0;
    ClearDelimiters();
    AddDelimiter(QString(), FTerminator, 0, 0);
    AddDelimiter(QStringLiteral("--"), QStringLiteral("\n"), 1, 1);
    AddDelimiter(QStringLiteral("/*"), QStringLiteral("*/"), 1, 1);
    AddDelimiter(QStringLiteral("BEGIN"), QStringLiteral("END"), 0, 0);
    AddDelimiter(QStringLiteral("\""), QStringLiteral("\""), 1, 0);
    AddDelimiter(QStringLiteral("'"), QStringLiteral("'"), 1, 0);
    AddDelimiter(QStringLiteral("CASE"), QStringLiteral("END"), 0, 0);
    AddDelimiter(QStringLiteral("DECLARE"), QStringLiteral(";"), 0, 0);
    // Selecting waits for the last insertion, because insertions shift the indices. The pair with
    // the empty opening sorts first, so index 0 is the statement terminator.
    SelectDelimiter(0);
}

void TIBStatementParser::SetTerminator(const QString& terminator)
{
    const char16_t old = FTerminatorFirst;
    FTerminator = terminator;
    FTerminatorFirst = terminator.isEmpty() ? 0 : terminator.at(0).unicode();
    // Only a terminator that starts like a word changes the word filter.
    const bool wordLike = (old < 128 && IsWordStart(old)) ||
                          (FTerminatorFirst < 128 && IsWordStart(FTerminatorFirst));
    // The old character gets its base class back before the new one is marked. In the other order,
    // setting the same terminator again would wipe out its stop mark.
    if (old < 128)
        FClass[old] = BaseClass(old);
    if (FTerminatorFirst < 128)
        FClass[FTerminatorFirst] = 3;
    auto it = std::find_if(FDelimiters.begin(), FDelimiters.end(),
                           [](const TDelimiter& d) { return d.Opening.isEmpty(); });
    // The pair with the empty opening exists once Reset has run; it carries the terminator as its
    // closing text.
    if (it != FDelimiters.end()) {
        it->Closing = terminator;
        Prepare(*it);
        if (wordLike)
            UpdateWordFilter();
        // Re-select so that the current closing text never refers to the replaced one.
        if (FDelimiterIndex >= 0 && FDelimiterIndex < int(FDelimiters.size()))
            SelectDelimiter(FDelimiterIndex);
    }
}

// The views point into the strings of d, so this has to run again when Opening or Closing is
// replaced. Moving the entry within the vector keeps them valid, because a moved QString hands
// over its buffer.
void TIBStatementParser::Prepare(TDelimiter& d)
{
    d.OpeningData = reinterpret_cast<const char16_t*>(d.Opening.utf16());
    d.OpeningLength = d.Opening.size();
    d.ClosingData = reinterpret_cast<const char16_t*>(d.Closing.utf16());
    d.ClosingLength = d.Closing.size();
}

void TIBStatementParser::SelectDelimiter(int index)
{
    if (index < 0 || index >= int(FDelimiters.size()))
        throw Exception(QStringLiteral("Unknown delimiter index - ") + QString::number(index));
    Select(index);
}

// Does no range check, unlike SelectDelimiter; the token loop passes indices that came from
// FindDelimiter or from the stack.
inline void TIBStatementParser::Select(int index)
{
    const TDelimiter& d = FDelimiters[size_t(index)];
    FClosing = d.ClosingData;
    FClosingLength = d.ClosingLength;
    FClosingFirst = d.ClosingLength ? d.ClosingData[0] : 0;
    FCurrentIsComment = d.Comment;
    FDelimiterIndex = index;
}

void TIBStatementParser::AddDelimiter(const QString& opening, const QString& closing,
                                      uint8_t skipContent, uint8_t comment)
{
    TDelimiter d;
    d.Opening = opening;
    d.OpeningUpper = opening.toUpper();
    d.SkipContent = skipContent;
    d.Comment = comment;
    d.Closing = closing;
    Prepare(d);
    // The list is sorted without regard to case.
    auto at = std::upper_bound(FDelimiters.begin(), FDelimiters.end(), d,
                               [](const TDelimiter& a, const TDelimiter& b) {
                                   return a.Opening.compare(b.Opening, Qt::CaseInsensitive) < 0;
                               });
    FDelimiters.insert(at, std::move(d));
    UpdateWordFilter();
    // An insertion shifts the entries behind it, so the remembered indices and the opening filter
    // are worked out anew from the whole list.
    FCaseIndex = FDeclareIndex = FBeginIndex = -1;
    FOpeningFirst[0] = FOpeningFirst[1] = 0;
    FOpeningMaxLength = 0;
    for (size_t i = 0; i < FDelimiters.size(); ++i) {
        const QString& opening = FDelimiters[i].Opening;
        FOpeningMaxLength = std::max<int64_t>(FOpeningMaxLength, opening.size());
        if (!opening.isEmpty()) {
            // Both cases of an ASCII first letter; anything else passes the filter.
            for (QChar c : {opening.at(0).toUpper(), opening.at(0).toLower()}) {
                const char16_t u = c.unicode();
                // One bit per ASCII character over two 64-bit words: 'B' is 66, which gives word
                // 1, bit 2, and 'b' is 98, which gives word 1, bit 34.
                if (u < 128)
                    FOpeningFirst[u >> 6] |= uint64_t(1) << (u & 63);
            }
            if (opening.at(0).unicode() >= 128)
                FOpeningFirst[0] = FOpeningFirst[1] = ~uint64_t(0);
        }
        if (FDelimiters[i].OpeningUpper == QLatin1String("CASE"))
            FCaseIndex = int(i);
        else if (FDelimiters[i].OpeningUpper == QLatin1String("DECLARE"))
            FDeclareIndex = int(i);
        else if (FDelimiters[i].OpeningUpper == QLatin1String("BEGIN"))
            FBeginIndex = int(i);
    }
}

void TIBStatementParser::ClearDelimiters()
{
    FDelimiters.clear();
    // The old pointer led into a string of the list just cleared, so it is replaced by an empty
    // literal.
    FClosing = u"";
    FClosingLength = 0;
    FClosingFirst = 0;
    FCaseIndex = FDeclareIndex = FBeginIndex = -1;
    FOpeningFirst[0] = FOpeningFirst[1] = 0;
    FOpeningMaxLength = 0;
}

// Before the end of data, a read position below FSafeEnd has more than RefillThreshold characters
// ahead. With FCount at 1000 the mark is offset 950, and offset 949 still has 51 characters left.
// Tests that look a few characters ahead rely on this margin.
void TIBStatementParser::UpdateSafeEnd()
{
    FSafeEnd = FEndOfData ? FBuffer.get() + FCount
                          : FBuffer.get() + std::max<int64_t>(0, FCount - RefillThreshold);
}

// Moves the unread rest to the buffer start and appends new text behind it. Pointers into the
// buffer taken before a refill no longer fit afterwards, so callers have to fetch FReadPosition
// again.
bool TIBStatementParser::RefillSlow()
{
    if (FEndOfData)
        return *FReadPosition != 0;
    const int64_t remaining = FCount - (FReadPosition - FBuffer.get());
    if (remaining > RefillThreshold)
        return true;
    if (!OnRefill) {
        UpdateSafeEnd();
        return false;
    }
    char16_t* write = FBuffer.get();
    if (FCount > 0 && remaining > 0) {
        std::memmove(FBuffer.get(), FReadPosition, size_t(remaining) * sizeof(char16_t));
        write += remaining;
    }
    // The last place is kept for the closing zero. At most 50 characters are carried over, and 50
    // + 102400 = 102450 stays below the offset 102451.
    char16_t* const last = FBuffer.get() + BufferSize - 1;
    for (;;) {
        char16_t* const before = write;
        OnRefill(*this, write, std::min<int64_t>(RefillSize, last - write), FEndOfData);
        // A write position outside the free room is ignored and counts as nothing written, which
        // also ends the loop.
        if (write < before || write > last)
            write = before;
        // Small portions are collected until the look-ahead margin is reached; a handler that
        // writes nothing cannot keep this loop running.
        if (write == before || FEndOfData || write - FBuffer.get() > RefillThreshold)
            break;
    }
    *write = 0;
    FCount = write - FBuffer.get();
    FReadPosition = FBuffer.get();
    UpdateSafeEnd();
    return FBuffer[0] != 0;
}

inline bool TIBStatementParser::StartsWithTerminator(const char16_t* p) const
{
    // An empty terminator has a first character of 0 and matches nothing, not even the zero at the
    // buffer end. That zero also breaks off the comparison below if the text runs out.
    if (*p != FTerminatorFirst || FTerminatorFirst == 0)
        return false;
    const int64_t n = FTerminator.size();
    const char16_t* t = reinterpret_cast<const char16_t*>(FTerminator.constData());
    for (int64_t i = 1; i < n; ++i)
        if (p[i] != t[i])
            return false;
    return true;
}

inline bool TIBStatementParser::BeginsToken(const char16_t* p, bool seen) const
{
    const char16_t c = *p;
    if (c == 0)
        return false;
    // Line breaks become tokens only once the statement has begun; before that ReadStatement
    // passes them as leading blanks and moves the start.
    if (seen && IsLineBreak(p))
        return true;
    if (c > 32 && !IsSeparator(c))
        return true;
    // These marks consist of separators, so the test above does not catch them.
    if ((c == u'-' && p[1] == u'-') || (c == u'/' && p[1] == u'*') || (c == u'*' && p[1] == u'/'))
        return true;
    // A terminator made of separator characters still stands as a token.
    return c > 32 && StartsWithTerminator(p);
}

inline int64_t TIBStatementParser::TokenLength(const char16_t* p) const
{
    const char16_t c = *p;
    // A terminator that starts like a word and is longer than one character is
    // found only as a whole word.
    const bool terminatorStartsToken = FTerminator.size() == 1 || IsSeparator(FTerminatorFirst);
    if (c > 32 && !EndsWord(c) && c != u'"' && c != u'\'' &&
        (c != FTerminatorFirst || !terminatorStartsToken)) {
        // A word: up to a separator, a control character or a one-character terminator.
        const char16_t term = FTerminator.size() == 1 ? FTerminatorFirst : 0;
        int64_t n = 1;
        for (;;) {
            const char16_t d = p[n];
            if (EndsWord(d) || (d == term && term != 0) || d == u'\'' || d == u'"')
                break;
            ++n;
        }
        return n;
    }
    if (terminatorStartsToken && StartsWithTerminator(p))
        return FTerminator.size();
    // A two-character line break is one token, so ReadStatement counts one line for it.
    if ((c == u'-' && p[1] == u'-') || (c == u'/' && p[1] == u'*') || (c == u'*' && p[1] == u'/') ||
        (c == u'\r' && p[1] == u'\n'))
        return 2;
    if (c == u'"' || c == u'\'' || c == u'\n')
        return 1;
    const char16_t term = FTerminator.size() == 1 ? FTerminator.at(0).unicode() : 0;
    int64_t n = 0;
    for (;;) {
        const char16_t d = p[n];
        if (EndsWord(d) || (d == term && term != 0))
            break;
        ++n;
    }
    // A separator standing alone gives n = 0. The result is at least 1, because the token loop
    // advances by it and would otherwise stand still.
    return n > 0 ? n : 1;
}

inline int TIBStatementParser::FindDelimiter(const char16_t* token, int64_t length) const
{
    // Rejects most words without touching the list. A first character from 128 up skips the bit
    // test and goes through the full comparison.
    const char16_t c = token[0];
    if (length > FOpeningMaxLength ||
        (c < 128 && !(FOpeningFirst[c >> 6] & (uint64_t(1) << (c & 63)))))
        return -1;
    for (size_t i = 0; i < FDelimiters.size(); ++i) {
        const TDelimiter& d = FDelimiters[i];
        if (d.OpeningLength == length && length > 0 && SameText(token, d.OpeningData, length))
            return int(i);
    }
    return -1;
}

// Classes as in SkipPlainText: 0 is part of a word, 1 is passed, 2 is a line feed and 3 stops the
// run. The zero stops it because it may be the end of the buffer, and '\r' because it may start a
// line break of two characters.
uint8_t TIBStatementParser::BaseClass(char16_t c)
{
    if (c == 0 || c == u'\r' || c == u'-' || c == u'/' || c == u'*' || c == u'"' || c == u'\'')
        return 3;
    if (c == u'\n')
        return 2;
    return Separators.EndsWord[c] ? 1 : 0;
}

bool TIBStatementParser::IsWordStart(char16_t c)
{
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') ||
           c == u'_';
}

// Words that can change the state of the token loop, by length and upper-case
// first letter; any other word, blank or plain separator only moves on.
void TIBStatementParser::UpdateWordFilter()
{
    std::fill(std::begin(FSignificantWords), std::end(FSignificantWords), 0);
    auto add = [this](const QString& word) {
        if (word.isEmpty())
            return;
        const char16_t first = UpperAscii(word.at(0).unicode());
        if (first >= 128 || !(QChar(first).isLetterOrNumber() || first == u'_'))
            return;
        const size_t length = std::min<size_t>(size_t(word.size()), 15);
        // Letters, digits and '_' fall on different bits here: 'B' (66) on 2, '0' (48) on 48, '_'
        // (95) on 31. For BEGIN, bit 2 is set in entry 5.
        FSignificantWords[length] |= uint64_t(1) << (first & 63);
    };
    for (const TDelimiter& d : FDelimiters) {
        add(d.Opening);
        add(d.Closing);
    }
    add(QStringLiteral("CREATE"));
    add(QStringLiteral("COLLATION"));
    add(QStringLiteral("ALTER"));
    add(QStringLiteral("DATABASE"));
    add(QStringLiteral("SCHEMA"));
    // The Q of a q'…' literal.
    add(QStringLiteral("Q"));

    // Character classes of the plain-text run: word characters, blanks and
    // separators to pass, line feeds, and characters the token loop must see.
    for (int c = 0; c < 128; ++c)
        FClass[c] = BaseClass(char16_t(c));
    // Has to follow the loop above, which gives the terminator character its base class.
    if (FTerminatorFirst < 128)
        FClass[FTerminatorFirst] = 3;
}

// Moves over a run of words that open, close or flag nothing, blanks, line
// breaks and separators that start no comment, up to the next character that
// the token loop must see.
void TIBStatementParser::SkipPlainText(uint8_t& previous)
{
    enum : uint8_t { cWord = 0, cSkip = 1, cLine = 2, cStop = 3 };
    const char16_t* p = FReadPosition;
    const char16_t* const safe = FSafeEnd;
    const char16_t* const end = FEndOfData ? FBuffer.get() + FCount : safe;
    const uint8_t* const cls = FClass;
    int32_t lines = 0;
    bool moved = false;
    while (p < safe) {
        const char16_t c = *p;
        if (c >= 128)
            break;
        const uint8_t k = cls[c];
        if (k == cSkip) {
            ++p;
            continue;
        }
        if (k == cLine) {
            ++lines;
            ++p;
            continue;
        }
        if (k == cStop)
            break;
        // A word.
        const char16_t* w = p + 1;
        // Characters from 128 up belong to the word and are tested first, since the class table
        // ends at 127. The zero behind the text has the stop class and bounds the scan.
        while (*w >= 128 || cls[*w] == cWord)
            ++w;
        // A word that runs into the look-ahead margin may be incomplete, so it is left for the
        // token loop, which refills first.
        if (w > end)
            break;
        const size_t length = size_t(w - p);
        const char16_t first = UpperAscii(c);
        // Length and first letter are a coarse test. BREAK stops the run just as BEGIN does; that
        // costs one pass through the token loop and changes nothing else.
        if (length < 16 && (FSignificantWords[length] & (uint64_t(1) << (first & 63))))
            break;
        moved = true;
        p = w;
    }
    // Blanks alone leave previous as it is, so COLLATION is still recognised after CREATE and
    // several spaces. A word in between, as in CREATE TABLE, cancels it.
    if (moved)
        previous = ptOther;
    FCurrentLine += lines;
    const int64_t run = p - FReadPosition;
    FCurrentPosition += run;
    FReadPosition += run;
}

inline void TIBStatementParser::PassOver()
{
    if (*FReadPosition == u'\n')
        ++FCurrentLine;
    ++FReadPosition;
    ++FCurrentPosition;
}

// Passes over text up to the closing text (compared exactly) or the end of the
// text, then over passCount characters of the closing text.
void TIBStatementParser::SkipTo(const char16_t* closing, int64_t closingLength, int64_t passCount)
{
    const char16_t first = closingLength > 0 ? closing[0] : 0;
    while (Refill()) {
        // Run to the next candidate or line feed inside the buffered text.
        const char16_t* p = FReadPosition;
        // Inside the look-ahead margin p may already be at or past FSafeEnd; p + 1 lets the scan
        // still look at one character.
        const char16_t* stop = std::max<const char16_t*>(FSafeEnd, p + 1);
        while (p < stop && *p != first && *p != u'\n' && *p != 0)
            ++p;
        const int64_t run = p - FReadPosition;
        FCurrentPosition += run;
        FReadPosition += run;
        // The refill comes before the comparison, so that a closing text of several characters is
        // not cut by the buffer end. It may move the text, hence the fresh use of FReadPosition.
        if (!Refill())
            return;
        if (*FReadPosition == first &&
            (closingLength == 1 ||
             std::equal(closing + 1, closing + closingLength, FReadPosition + 1)))
            break;
        PassOver();
    }
    for (int64_t i = 0; i < passCount && Refill(); ++i)
        PassOver();
}

// Looks at no more than RefillThreshold characters, blanks included. A line break or the end of
// the text right after the blanks gives an empty string.
QString TIBStatementParser::WordAfterTerminator()
{
    if (!FReadPosition || !Refill())
        return QString();
    // Refill keeps RefillThreshold characters (or the end of the text) ahead.
    const char16_t* p = FReadPosition;
    const char16_t* const end = p + RefillThreshold;
    while (p < end && (*p == u' ' || *p == u'\t'))
        ++p;
    const char16_t* const start = p;
    while (p < end && *p > 32)
        ++p;
    return QString(reinterpret_cast<const QChar*>(start), qsizetype(p - start));
}

void TIBStatementParser::ReadStatement(bool& endOfText)
{
    FStack.clear();
    FStartLine = 0;
    FEndOfData = false;
    bool seen = false, content = false, collation = false, atStart = true;
    // ALTER DATABASE statements hold BEGIN BACKUP, which opens no block.
    bool alterDatabase = false;
    uint8_t previous = ptNone;
    // Continues behind the last terminator. In "A;\nB;" the first call ends at position 2 and
    // leaves 3 as the next start; the second call passes the line feed and so reports 4.
    if (FNextStatementStart > 0) {
        FStatementStart = FNextStatementStart;
        FCurrentPosition = FNextStatementStart;
    }
    const bool semicolon = FTerminator.size() == 1 && FTerminator.at(0) == u';';
    while (Refill()) {
        if (StopRequested && StopRequested())
            return;
        if (FStatementStart == 0) {
            FStatementStart = 1;
            FCurrentPosition = 1;
        }
        while (Refill() && !BeginsToken(FReadPosition, seen)) {
            const char16_t c = *FReadPosition;
            // Leading blanks move the start forward; the first other character fixes it.
            if (!seen && c >= 1 && c <= 32) {
                ++FStatementStart;
            } else {
                if (FStartLine == 0)
                    FStartLine = FCurrentLine;
                seen = true;
            }
            PassOver();
        }
        seen = true;
        if (!Refill())
            break;
        const char16_t* token = FReadPosition;
        if (FStartLine == 0)
            FStartLine = FCurrentLine;
        // q'…' literals: the text up to the closing character and a quote.
        if ((token[0] == u'q' || token[0] == u'Q') && token[1] == u'\'' && token[2] != 0 &&
            !StartsWithTerminator(token)) {
            // The closing text is the character QuoteLiteralClosing returns for the one after the
            // quote, followed by a quote. Terminators and single quotes inside the literal
            // therefore have no effect.
            const char16_t closing[2] = {QuoteLiteralClosing(token[2]), u'\''};
            FReadPosition += 3;
            FCurrentPosition += 3;
            SkipTo(closing, 2, 2);
            content = true;
            atStart = false;
            previous = ptOther;
            continue;
        }
        const int64_t length = TokenLength(token);
        if (previous == ptCreate && SameAscii(token, length, "COLLATION", 9))
            collation = true;
        if (previous == ptAlterAtStart &&
            (SameAscii(token, length, "DATABASE", 8) || SameAscii(token, length, "SCHEMA", 6)))
            alterDatabase = true;
        const bool lineBreak = IsLineBreak(token) && length == (*token == u'\n' ? 1 : 2);
        if (lineBreak)
            ++FCurrentLine;

        int found = lineBreak ? -1 : FindDelimiter(token, length);
        // Comments and quoted texts are recognised under every terminator, blocks only
        // under ";".
        const bool opens = found >= 0 && !(found == FCaseIndex && collation) &&
                           !(found == FDeclareIndex && atStart) &&
                           !(found == FBeginIndex && alterDatabase) &&
                           (found == 0 || semicolon || FDelimiters[size_t(found)].SkipContent);
        if (opens) {
            FStack.push_back(FDelimiterIndex);
            Select(found);
            const TDelimiter& d = FDelimiters[size_t(found)];
            if (d.SkipContent) {
                const int64_t skip = d.Opening.size();
                FReadPosition += skip;
                FCurrentPosition += skip;
                // The closing text is copied before the enclosing pair is selected again, as
                // Select overwrites it. Skipped texts thus leave nothing on the stack, even when
                // the script ends inside one.
                const char16_t* closing = FClosing;
                const int64_t closingLength = FClosingLength;
                Select(FStack.back());
                FStack.pop_back();
                // In 'it''s' the doubled quote closes one text and opens the next, so the whole
                // literal is passed without a special case.
                SkipTo(closing, closingLength, 1);
                continue;
            }
        } else if (!lineBreak) {
            atStart = false;
        }
        // Comments and quoted texts have left through the continue above, so a stretch holding
        // nothing else does not count as content.
        if (!FCurrentIsComment)
            content = true;
        // Compares the token with the closing text of the innermost open pair, or with the
        // terminator if none is open. Letter case does not matter, so "end" closes BEGIN.
        if (!(length == FClosingLength &&
              (token[0] == FClosingFirst || token[0] >= 128 || FClosingFirst >= 128 ||
               UpperAscii(token[0]) == UpperAscii(FClosingFirst)) &&
              SameText(token, FClosing, length))) {
            const bool ignored = lineBreak || *token == u'\n' ||
                                 (length == 2 && ((token[0] == u'-' && token[1] == u'-') ||
                                                  (token[0] == u'*' && token[1] == u'/') ||
                                                  (token[0] == u'/' && token[1] == u'*')));
            if (!ignored) {
                if (SameAscii(token, length, "CREATE", 6))
                    previous = ptCreate;
                else if (previous == ptNone && SameAscii(token, length, "ALTER", 5))
                    previous = ptAlterAtStart;
                else
                    previous = ptOther;
            }
            FReadPosition += length;
            FCurrentPosition += length;
            // The fast run does not update content or atStart, so it may start only when both are
            // settled. It also knows the terminator as a single character, which rules out longer
            // ones.
            if (content && !atStart && !FCurrentIsComment && FTerminator.size() == 1)
                SkipPlainText(previous);
            continue;
        }
        // In "CREATE PROCEDURE P AS DECLARE VARIABLE X INT; BEGIN X = 1; END;" the first ';'
        // closes DECLARE, the second does not match END and is passed, END closes BEGIN, and the
        // last ';' finds the stack empty.
        if (!FStack.empty()) {
            FReadPosition += FClosingLength;
            FCurrentPosition += FClosingLength;
            Select(FStack.back());
            FStack.pop_back();
            continue;
        }
        // The terminator ends the statement.
        const int64_t terminatorLength = FClosingLength;
        // FCurrentPosition stays on the terminator, as EndPosition reports it, while the read
        // position moves behind it. An empty statement therefore has equal start and end
        // positions.
        FReadPosition += terminatorLength;
        FNextStatementStart = FCurrentPosition + terminatorLength;
        return;
    }
    if (FEndOfData && *FReadPosition == 0)
        endOfText = true;
    bool restBlank = true;
    for (const char16_t* p = FReadPosition; *p; ++p)
        if (*p > 32) {
            restBlank = false;
            break;
        }
    // Reached when the text ran out without a terminator. A last statement with content keeps its
    // start and is still reported; blanks or comments alone give 0.
    if ((FCurrentPosition == FStatementStart && restBlank) || !content)
        FStatementStart = 0;
}

} // namespace harlock
