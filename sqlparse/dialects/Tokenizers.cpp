/*
 * Splits SQL text into tokens for several dialects. Each dialect fills character sets, a keyword
 * list and lists of quotes, comments and operators in InitSyntax, and Init turns the sets into one
 * table of class bits per character. NextToken calls ReadToken, which skips blanks, picks a state
 * from the first character and reads until that state's end rule holds; a dialect can step in
 * through virtual hooks, as PostgreSQL does for dollar quotes and operator runs. Token, position,
 * line and column belong together, so peeking and going back save and restore them as a set.
 */
#include "sqlparse/dialects/Tokenizers.h"

#include "sqlparse/dialects/TokenizerKeywords.h"

#include <algorithm>
#include <atomic>
#include <cstring>

namespace harlock {

namespace {

inline bool IsAsciiAlnum(char16_t c)
{
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
}

// Small ASCII letters lie 32 above their capitals, so 'a' (97) gives 65, and other ASCII
// characters return unchanged; Qt is asked from 128 up. One unit in gives one unit out, so lengths
// stay comparable.
inline char16_t UpperChar(char16_t c)
{
    if (c >= u'a' && c <= u'z')
        return char16_t(c - 32);
    if (c < 128)
        return c;
    return QChar(c).toUpper().unicode();
}

// The lists are parsed once, on the first call, and the dialects copy theirs into FKeywords. A
// code without a case gets the ib list; the MySQL tokenizer does not ask here, as it has
// SharedKeywords.
const TKeywordList& StaticKeywords(int dialect)
{
    auto make = [](const char* text) {
        TKeywordList list;
        list.SetKeywords(QString::fromLatin1(text));
        return list;
    };
    static const TKeywordList ib = make(IBKeywords);
    static const TKeywordList pg = make(PgSQLKeywords);
    static const TKeywordList ms = make(MSSQLKeywords);
    static const TKeywordList db2 = make(DB2Keywords);
    static const TKeywordList ora = make(OraKeywords);
    switch (dialect) {
    case TTokenizer::dlPgSQL:
        return pg;
    case TTokenizer::dlMSSQL:
        return ms;
    case TTokenizer::dlDB2:
        return db2;
    case TTokenizer::dlOracle:
        return ora;
    default:
        return ib;
    }
}

} // namespace

// --- TToken -----------------------------------------------------------------------------

void TToken::Clear()
{
    FSource.clear();
    FTextStart = FTextLength = FBlankStart = FBlankLength = 0;
    FColumn = 0;
    FLine = 1;
    FPosition = 0;
    // -1 means no keyword, since 0 is a valid index: the first word of the list.
    FKeyword = -1;
    FKind = tkWord;
    FComplete = 1;
}

// --- TKeywordList -----------------------------------------------------------------------

uint32_t TKeywordList::HashStep(uint32_t hash, char16_t c)
{
    // The character is folded to upper case before it is mixed in, so select and SELECT hash
    // alike. ReadToken applies this same step while it scans a word; a lookup would miss if the
    // two differed.
    return (hash ^ UpperChar(c)) * 16777619u;
}

uint32_t TKeywordList::Hash(QStringView word)
{
    uint32_t h = HashSeed;
    for (QChar c : word)
        h = HashStep(h, c.unicode());
    return h;
}

// Rebuilds the list from words separated by commas, blanks or control characters; a part in double
// quotes may hold separators. Words are upper-cased, sorted and made unique before they are
// numbered, so a word's index is its place in sorted order, not in the input.
void TKeywordList::SetKeywords(const QString& commaText)
{
    // Unique over all lists, so that a copy of another list is told apart too.
    static std::atomic<uint32_t> serials{0};
    FSerial = ++serials;
    FWords.clear();
    QString item;
    bool quoted = false;
    auto flush = [&] {
        // Empty items, as between a comma and the blank after it, add nothing.
        if (!item.isEmpty())
            FWords << item.toUpper();
        item.clear();
    };
    for (QChar c : commaText) {
        if (c == u'"') {
            quoted = !quoted;
        } else if (!quoted && (c == u',' || c.unicode() <= 32)) {
            flush();
        } else {
            item += c;
        }
    }
    flush();
    std::sort(FWords.begin(), FWords.end());
    // unique drops equal neighbours only, hence the sort before it.
    FWords.erase(std::unique(FWords.begin(), FWords.end()), FWords.end());

    FMaxLength = 0;
    FFirstChars.Clear();
    for (const QString& w : std::as_const(FWords)) {
        FMaxLength = qMax(FMaxLength, w.size());
        FFirstChars.Add(w[0].unicode() < 256 ? w[0].unicode() : char16_t(0));
    }
    // The size is a power of two of at least four times the word count, so a mask can replace a
    // division and an empty slot is left to end each probe: 100 words need 400, which gives 512
    // slots and the mask 511.
    uint32_t size = 16;
    while (size < uint32_t(FWords.size()) * 4)
        size <<= 1;
    FMask = size - 1;
    FSlots.assign(size, 0);
    // A taken slot sends the word on to the next one, wrapping round by the mask. Slots hold the
    // index plus one because 0 marks an empty slot.
    for (int i = 0; i < FWords.size(); ++i) {
        uint32_t slot = Hash(FWords[i]) & FMask;
        while (FSlots[slot] != 0)
            slot = (slot + 1) & FMask;
        FSlots[slot] = i + 1;
    }
}

// Compares an upper-case word of the list with a word in any letter case. The loop runs over the
// length of word, so the caller must have checked that the sizes match.
bool TKeywordList::SameAscii(QStringView upper, QStringView word)
{
    const QChar* a = upper.data();
    const QChar* b = word.data();
    for (qsizetype i = 0, n = word.size(); i < n; ++i)
        if (a[i].unicode() != UpperChar(b[i].unicode()))
            return false;
    return true;
}

// The hash must come from the same HashStep sequence over this word. Length and first character
// are tested first, which spares the table for words that cannot be in it; a list that was never
// filled has no slots and also returns -1 here. The probe then runs from the home slot to a match
// or an empty slot.
int TKeywordList::IndexOf(QStringView word, uint32_t hash) const
{
    if (FSlots.empty() || word.isEmpty() || word.size() > FMaxLength ||
        !FFirstChars.Contains(UpperChar(word[0].unicode())))
        return -1;
    uint32_t slot = hash & FMask;
    while (const int index = FSlots[slot]) {
        const QString& candidate = FWords[index - 1];
        if (candidate.size() == word.size() && SameAscii(candidate, word))
            return index - 1;
        slot = (slot + 1) & FMask;
    }
    return -1;
}

// --- TTokenizer -------------------------------------------------------------------------

TTokenizer::TTokenizer(QObject* owner) : QObject(owner) {}

TTokenizer::TTokenizer(bool skipComments, bool abortAtEnd)
    : QObject(nullptr), FSkipComments(skipComments), FAbortAtEnd(abortAtEnd)
{
}

TTokenizer::~TTokenizer() = default;

// Called from dialect constructors, where a virtual call reaches the InitSyntax of the class under
// construction, not that of a class derived from it. A derived dialect with its own InitSyntax
// must therefore call Init again. The table comes last because it is made from the sets.
void TTokenizer::Init()
{
    Reset();
    InitSyntax();
    BuildClassTable();
}

// The word scan in ReadToken tests these bits, while its character loop asks the sets themselves.
// A set changed after Init takes full effect once the table is rebuilt, which SetTextOnly does for
// each new text.
void TTokenizer::BuildClassTable()
{
    for (int c = 0; c < 256; ++c) {
        const char16_t u = char16_t(c);
        uint8_t cls = 0;
        if (FWhitespace.Contains(u))
            cls |= ccWhitespace;
        if (FOperatorChars.Contains(u))
            cls |= ccOperator;
        if (FQuoteOpeners.Contains(u))
            cls |= ccQuote;
        if (FCommentOpeners.Contains(u))
            cls |= ccComment;
        if (FOperatorStarts.Contains(u))
            cls |= ccOperatorStart;
        if (IsAsciiAlnum(u) || u == u'_' || FExtraIdentChars.Contains(u))
            cls |= ccIdent;
        if (FWordSpecials.Contains(u))
            cls |= ccWordSpecial;
        if (FSlowStarts.Contains(u))
            cls |= ccSlowStart;
        FClass[c] = cls;
    }
}

// Empties the lists before it sets the defaults. Dialects call it first, and Init can run more
// than once for one object, so entries left from an earlier run would otherwise pile up.
void TTokenizer::InitSyntax()
{
    FWhitespace.Clear();
    // Character 0 belongs to the blanks: ReadToken uses 0 as the character after the end of the
    // text, and the last word ends through it.
    for (char16_t c = 0; c <= 32; ++c)
        FWhitespace.Add(c);
    FOperatorChars.Clear();
    FOperatorChars.Add("!#$%&()*+,-./:;<=>[\\]|");
    FDelimiters.Clear();
    FDelimiters.Add("$(),.:;[\\]");
    FExtraIdentChars.Clear();
    FQuoteOpeners.Clear();
    FCommentOpeners.Clear();
    FOperatorStarts.Clear();
    FWordSpecials.Clear();
    FSlowStarts.Clear();
    FQuotes.clear();
    FComments.clear();
    FOperators.clear();
    FKeywords = TKeywordList();
    FWordRules = 0;
}

void TTokenizer::Reset()
{
    FCurrent.Clear();
    FNext.Clear();
    // Positions count from 1: the character at FPos is FData[FPos - 1], and FLength + 1 is the
    // end.
    FPos = 1;
    FLine = 1;
    FColumn = 1;
    FBlankCount = 0;
    FText.clear();
    // FData caches the pointer into FText and has to be set again whenever FText changes.
    FData = FText.constData();
    FLength = 0;
}

// Reads the first token at once. With FAbortAtEnd set, a text without tokens, such as an empty
// one, makes this call throw ETokenizerAbort.
void TTokenizer::SetText(const QString& text)
{
    SetTextOnly(text);
    NextToken();
}

void TTokenizer::SetTextOnly(const QString& text)
{
    Reset();
    FText = text;
    FData = FText.constData();
    FLength = int(FText.size());
    BuildClassTable();
}

// Position, line, column and current token are kept, so reading goes on at the same FPos in the
// new text.
void TTokenizer::ReplaceText(const QString& text)
{
    FText = text;
    FData = FText.constData();
    FLength = int(FText.size());
}

TToken& TTokenizer::NextToken()
{
    do {
        ReadToken();
    } while (FSkipComments && (FCurrent.FKind & tkComment));
    if (FAbortAtEnd && (FCurrent.FKind & tkEOF))
        throw ETokenizerAbort();
    return FCurrent;
}

// Reads ahead with NextToken, so comments and the end of the text are treated the same way, then
// puts the old state back. The result lives in FNext and is overwritten by the next peek.
TToken& TTokenizer::PeekToken()
{
    const TToken current = FCurrent;
    const int line = FLine, column = FColumn, pos = FPos;
    auto restore = [&] {
        FLine = line;
        FColumn = column;
        FPos = pos;
        FCurrent = current;
    };
    // NextToken can throw at the end of the text. Restoring before the exception goes on keeps a
    // failed peek from moving the tokenizer.
    try {
        NextToken();
    } catch (...) {
        restore();
        throw;
    }
    FNext = FCurrent;
    restore();
    return FNext;
}

// Keeps the current token with the position after it, so GoBack makes both current again without
// reading. There is one mark, replaced by the next call, and it is meaningful for the same text
// only.
void TTokenizer::MarkRestart()
{
    FRestart = FCurrent;
    FRestartLine = FLine;
    FRestartColumn = FColumn;
    FRestartPos = FPos;
}

void TTokenizer::GoBack()
{
    FCurrent = FRestart;
    FLine = FRestartLine;
    FColumn = FRestartColumn;
    FPos = FRestartPos;
}

// Saves the reading position without the token: RestorePosition leaves FCurrent as it is, and the
// next read starts at the saved place.
void TTokenizer::SavePosition()
{
    FSavedLine = FLine;
    FSavedColumn = FColumn;
    FSavedPos = FPos;
}

void TTokenizer::RestorePosition()
{
    FLine = FSavedLine;
    FColumn = FSavedColumn;
    FPos = FSavedPos;
}

// Also registers the opener in FQuoteOpeners, which FindQuote tests first. Each quote has its own
// allocation, so the returned reference and FQuote stay valid while more quotes are added, until
// InitSyntax clears the list.
TIdentifierQuote& TTokenizer::AddQuote(char16_t open, char16_t close, uint8_t kind,
                                       uint8_t doubling)
{
    auto quote = std::make_unique<TIdentifierQuote>();
    quote->OpenChar = open;
    quote->CloseChar = close;
    quote->Kind = kind;
    quote->Doubling = doubling;
    FQuoteOpeners.Add(open);
    FQuotes.push_back(std::move(quote));
    return *FQuotes.back();
}

// Both texts need at least one character, as ReadToken takes the last character of each. A nesting
// value other than 0 makes openings inside the comment count.
TCommentString& TTokenizer::AddComment(const QString& open, const QString& close, int32_t nesting)
{
    if (!open.isEmpty())
        FCommentOpeners.Add(open[0].unicode());
    FComments.push_back(TCommentString{open, close, nesting});
    return FComments.back();
}

// FindOperator tries the entries in the order added, so an operator must be added before any
// shorter one it starts with.
TOperator& TTokenizer::AddOperator(const QString& text)
{
    if (!text.isEmpty())
        FOperatorStarts.Add(text[0].unicode());
    FOperators.push_back(TOperator{text});
    return FOperators.back();
}

// The set rules out characters below 256 quickly; others go through the list. If two quotes share
// an opener, the one added first wins.
TIdentifierQuote* TTokenizer::FindQuote(QChar c)
{
    if (c.unicode() < 256 && !FQuoteOpeners.Contains(c.unicode()))
        return nullptr;
    for (const auto& quote : FQuotes)
        if (quote->OpenChar == c.unicode())
            return quote.get();
    return nullptr;
}

namespace {

// The text at a 0-based index starts with the given text (exact case).
inline bool StartsAt(const QString& text, qsizetype index, const QString& with)
{
    // The room is checked before comparing: at index 4 of a five-character text, a two-character
    // text is refused because 4 + 2 is more than 5.
    const qsizetype n = with.size();
    if (index < 0 || index + n > text.size())
        return false;
    const QChar* a = text.constData() + index;
    const QChar* b = with.constData();
    for (qsizetype i = 0; i < n; ++i)
        if (a[i] != b[i])
            return false;
    return true;
}

} // namespace

// Takes a position counted from 1 and returns the first comment added whose opening text stands
// there. The result is null when none fits or the position lies outside the text.
const TCommentString* TTokenizer::FindComment(const QString& text, int pos) const
{
    if (pos < 1 || pos > text.size())
        return nullptr;
    const char16_t c = text[pos - 1].unicode();
    if (c < 256 && !FCommentOpeners.Contains(c))
        return nullptr;
    for (const TCommentString& comment : FComments)
        if (StartsAt(text, pos - 1, comment.OpenText))
            return &comment;
    return nullptr;
}

const TOperator* TTokenizer::FindOperator(const QString& text, int pos) const
{
    if (pos < 1 || pos > text.size())
        return nullptr;
    const char16_t c = text[pos - 1].unicode();
    if (c < 256 && !FOperatorStarts.Contains(c))
        return nullptr;
    for (const TOperator& op : FOperators)
        if (StartsAt(text, pos - 1, op.Text))
            return &op;
    return nullptr;
}

// ReadToken asks FKeywordSource directly for words from its fast scan and this method for the
// others, so an override has to answer from the same list.
bool TTokenizer::IsKeyword(QStringView word) const
{
    return FKeywordSource->Contains(word);
}

bool TTokenizer::IsIdentChar(QChar c) const
{
    return IsAsciiAlnum(c.unicode()) || c == u'_' || FExtraIdentChars.Contains(c.unicode());
}

// A leading digit is not refused, so a number such as 10 passes as an identifier.
bool TTokenizer::IsIdentifier(QStringView word) const
{
    if (word.isEmpty())
        return false;
    for (QChar c : word) {
        const char16_t u = c.unicode();
        if (!(IsAsciiAlnum(u) || u == u'_' || FExtraIdentChars.Contains(u)))
            return false;
    }
    return true;
}

// Tests whether the characters from start through FPos are the whole text, in any letter case.
// ReadToken calls it once per character: for <= at position 5 the length is 1 at FPos 5, which
// fails, and 2 at FPos 6, which fits and ends the operator.
bool TTokenizer::MatchText(const QString& text, int start) const
{
    const int length = FPos - start + 1;
    if (length != text.size() || start < 1 || FPos > FLength)
        return false;
    for (int i = 0; i < length; ++i)
        if (UpperChar(FData[start - 1 + i].unicode()) != UpperChar(text[i].unicode()))
            return false;
    return true;
}

// Called for dialects that set FHandlesChars. True means that the hook dealt with the character
// and advanced past it itself, as ReadToken then repeats its loop without moving; the last
// argument tells whether the token ends. False leaves the character to the rules of ReadToken.
bool TTokenizer::HandleChar(int, TReadState&, bool&)
{
    return false;
}

// True means that the hook has set the token's kind, and ReadToken then skips its own keyword,
// quote and delimiter checks.
bool TTokenizer::FinishToken(int, TToken&)
{
    return false;
}

// True asks ReadToken to advance past the one character; an override that advances by itself
// returns false.
bool TTokenizer::ReadSingleOperator()
{
    return true;
}

// Changes a token under way to a quoted one. Its start is untouched, and a nesting of 1 tells the
// rsQuoted case that the opening quote has been counted already.
void TTokenizer::BecomeQuoted(TIdentifierQuote* quote, int nesting)
{
    FQuote = quote;
    FNesting = nesting;
}

// Reads one token, with the blanks before it, into FCurrent and leaves FPos one past it. Words go
// through a fast scan. Comments, and quotes with equal ends and doubling, have loops of their own
// unless the dialect handles characters. What these do not take goes through the general loop, one
// character at a time.
void TTokenizer::ReadToken()
{
    if (FHandlesChars)
        BeginToken();
    FTokLine = FLine;
    FTokColumn = FColumn;
    FTokPos = FPos;
    TToken& token = FCurrent;
    // The token shares the tokenizer's text. Pointer and size tell whether it already does, which
    // spares an assignment per token.
    if (token.FSource.constData() != FText.constData() || token.FSource.size() != FText.size())
        token.FSource = FText;
    token.FKeyword = -1;
    FQuote = nullptr;
    FNesting = 0;
    FEscapesNow = false;

    FBlankCount = 0;
    const int blankStart = FPos;
    while (FPos <= FLength && (ClassOf(FData[FPos - 1].unicode()) & ccWhitespace))
        Advance();
    FBlankCount = FPos - blankStart;
    // Starts of blanks and text count from 0 in the token, while FPosition counts from 1 like
    // FPos.
    token.FBlankStart = blankStart - 1;
    token.FBlankLength = FPos - blankStart;
    token.FColumn = FColumn;
    token.FLine = FLine;
    token.FPosition = FPos;

    const int start = FPos;
    TReadState state = rsWord;
    bool single = false;
    const TCommentString* comment = nullptr;
    const TOperator* op = nullptr;
    if (FPos > FLength) {
        state = rsEOF;
    } else {
        const char16_t c = FData[FPos - 1].unicode();
        // The table covers 256 characters. One beyond it gets the three bits that lead to a search
        // of the lists, so a quote, comment or operator may begin with it; without a match it
        // begins a word.
        const uint8_t cls = c < 256 ? FClass[c] : uint8_t(ccQuote | ccComment | ccOperatorStart);
        if (cls & ccQuote)
            FQuote = FindQuote(QChar(c));
        // The order decides: a quote goes before a comment and a comment before an operator, which
        // keeps -- from being read as a minus sign. ASCII letters and digits skip the comment and
        // operator searches.
        if (!IsAsciiAlnum(c) && !FQuote) {
            if (cls & ccComment)
                comment = FindComment(FText, FPos);
            if (!comment && (cls & ccOperatorStart))
                op = FindOperator(FText, FPos);
        }
        if (FQuote)
            state = rsQuoted;
        else if (comment)
            state = rsComment;
        else if (op)
            state = rsOperator;
        else if (cls & ccOperator) {
            // An operator character that begins no listed operator is a token by itself, such as <
            // before a name where <> and <= are listed but < is not.
            state = rsOperator;
            single = true;
        }
    }

    bool complete = false;
    if (state == rsEOF) {
        complete = true;
    } else if (single) {
        if (ReadSingleOperator())
            Advance();
        complete = true;
    } else {
        // Position of the last character of the last opening or closing text of a comment.
        int lastEnd = comment ? start + int(comment->OpenText.size()) - 2 : 0;
        int nested = 0;
        uint32_t hash = TKeywordList::HashSeed;
        // Stays non-zero as long as each character has the identifier bit; the first one without
        // it clears it for the rest of the word.
        uint8_t identAll = ccIdent;
        // A word completed in this scan returns before HandleChar and FinishToken are asked. A
        // dialect that needs its hook within a word must list the character in FWordSpecials, or
        // in FSlowStarts if it begins the word, as PostgreSQL does with the quote and $.
        if (state == rsWord && !(ClassOf(FData[start - 1].unicode()) & ccSlowStart)) {
            // Words hold no line break: scan to the end and move the column once. A
            // character that a word rule acts on hands over to the loop below.
            int p = FPos;
            bool special = false;
            for (;; ++p) {
                const char16_t c = FData[p - 1].unicode();
                if (ClassOf(c) & ccWordSpecial) {
                    special = true;
                    break;
                }
                hash = TKeywordList::HashStep(hash, c);
                identAll &= ClassOf(c);
                // 0 stands for the end of the text and counts as a blank, so the last word is
                // completed like any other.
                const char16_t n = p < FLength ? FData[p].unicode() : 0;
                // Under this rule a quote right after a word begins the next token: abc'x' gives
                // abc and 'x'.
                if ((FWordRules & wrQuoteAfterEndsWord) && (ClassOf(n) & ccQuote) &&
                    FindQuote(QChar(n))) {
                    complete = true;
                    break;
                }
                if (ClassOf(n) & (ccOperator | ccWhitespace)) {
                    // The sign of an exponent must not end the word. In 1E+5 the E has a digit
                    // before it and a digit after the sign, so the scan goes on and the word is
                    // 1E+5; in 1E+x it stops after 1E.
                    const bool exponent = (c == u'E' || c == u'e') && (n == u'+' || n == u'-') &&
                                          p > 1 && QChar(FData[p - 2]).isDigit() &&
                                          CharAt(p + 2).isDigit();
                    if (!exponent) {
                        complete = true;
                        break;
                    }
                }
                if (p >= FLength)
                    break;
            }
            if (special) {
                // Continue character by character from the special one.
                FColumn += p - FPos;
                FPos = p;
            } else {
                // At the end of the text the column stays on the last character, while FPos still
                // moves past it: a three-letter word that begins in column 1 leaves FColumn at 3
                // there, but at 4 when more text follows.
                FColumn += (p + 1 <= FLength) ? p - FPos + 1 : p - FPos;
                FPos = p + 1;
            }
        }
        if (state == rsWord && complete) {
            token.FTextStart = start - 1;
            token.FTextLength = FPos - start;
            const QStringView text = token.TextView();
            // The scan has already built the hash. Keywords win over identifiers, and a word such
            // as 1E+5, with a character outside the identifier set, remains a plain tkWord.
            token.FKeyword = FKeywordSource->IndexOf(text, hash);
            token.FKind = token.FKeyword >= 0 ? uint16_t(tkKeyword)
                          : identAll          ? uint16_t(tkIdentifier)
                                              : uint16_t(tkWord);
            token.FComplete = 1;
            return;
        }
        if (state == rsComment && !FHandlesChars) {
            const QString& close = comment->CloseText;
            const QString& open = comment->OpenText;
            const int closeLen = int(close.size());
            const int openLen = int(open.size());
            const char16_t closeLast = close.back().unicode();
            const char16_t openLast = open.back().unicode();
            // A closing text is recognised at its last character, so it belongs to the token; for
            // a line comment that is the line feed. If none comes before the end of the text,
            // complete stays false.
            while (FPos <= FLength) {
                const int p = FPos;
                const char16_t c = FData[p - 1].unicode();
                if (c == closeLast && p - closeLen + 1 > lastEnd &&
                    StartsAt(FText, p - closeLen, close)) {
                    if (nested == 0)
                        complete = true;
                    else
                        --nested;
                    lastEnd = p;
                } else if (comment->Nesting && c == openLast && p - start + 1 > openLen &&
                           p - openLen + 1 > lastEnd && StartsAt(FText, p - openLen, open)) {
                    ++nested;
                    lastEnd = p;
                }
                Advance();
                if (complete)
                    break;
            }
        } else if (state == rsQuoted && !FHandlesChars && FQuote &&
                   FQuote->OpenChar == FQuote->CloseChar && FQuote->Doubling) {
            const char16_t k = FQuote->CloseChar;
            const bool escapes = k == u'\'' && FQuote->BackslashEscape;
            Advance(); // the opening quote
            // A doubled quote is skipped as a pair and reading goes on, so 'it''s' is one token of
            // seven characters. A string without a closing quote runs to the end of the text and
            // leaves complete false.
            while (FPos <= FLength) {
                const char16_t c = FData[FPos - 1].unicode();
                if (escapes && c == u'\\') {
                    // The backslash takes a following quote or backslash with it, so that \' does
                    // not end the string. Before other characters it has no effect.
                    const QChar n = CharAt(FPos + 1);
                    if (n == u'\'' || n == u'\\')
                        Advance();
                } else if (c == k) {
                    if (CharAt(FPos + 1) == QChar(k)) {
                        Advance();
                        Advance();
                        continue;
                    }
                    Advance();
                    complete = true;
                    break;
                }
                Advance();
            }
        }
        // If a loop above ran without completing its token, FPos is already past the text and
        // nothing happens here. The loop serves the rest, such as listed operators, bracketed
        // names, words handed over by the scan, and PostgreSQL comments and strings.
        while (!complete && FPos <= FLength) {
            bool done = false;
            if (FHandlesChars && HandleChar(start, state, done)) {
                complete = done;
                continue;
            }
            const int p = FPos;
            const char16_t c = FData[p - 1].unicode();
            const char16_t n = p < FLength ? FData[p].unicode() : 0;
            switch (state) {
            case rsWord:
                // A quote inside a word turns the word so far into the prefix of a string, as in
                // N'abc'. With wrQuoteEscapes such a prefixed string also takes backslash escapes,
                // which other strings get through BackslashEscape alone.
                if ((FWordRules & wrQuoteStartsString) && c == u'\'') {
                    if (TIdentifierQuote* quote = FindQuote(QChar(c))) {
                        BecomeQuoted(quote, 1);
                        FEscapesNow = (FWordRules & wrQuoteEscapes) != 0;
                        state = rsQuoted;
                        break;
                    }
                }
                if ((FWordRules & wrDotQuoteIdentifier) && c == u'"' && p > 1 &&
                    FData[p - 2] == u'.') {
                    if (TIdentifierQuote* quote = FindQuote(QChar(c))) {
                        BecomeQuoted(quote, 1);
                        state = rsQuoted;
                        break;
                    }
                }
                if ((FWordRules & wrQuoteAfterEndsWord) && n != 0 && FQuoteOpeners.Contains(n) &&
                    FindQuote(QChar(n))) {
                    complete = true;
                } else if (FOperatorChars.Contains(n) || FWhitespace.Contains(n)) {
                    const bool exponent = p > 1 && QChar(FData[p - 2]).isDigit() &&
                                          (c == u'E' || c == u'e') && (n == u'+' || n == u'-') &&
                                          CharAt(p + 2).isDigit();
                    complete = !exponent;
                }
                break;
            case rsOperator:
                complete = MatchText(op->Text, start);
                break;
            case rsComment: {
                const QString& close = comment->CloseText;
                const int closeLen = int(close.size());
                const int openLen = int(comment->OpenText.size());
                if (c == close.back().unicode() && p - closeLen + 1 > lastEnd &&
                    StartsAt(FText, p - closeLen, close)) {
                    if (nested == 0)
                        complete = true;
                    else
                        --nested;
                    lastEnd = p;
                } else if (comment->Nesting && c == comment->OpenText.back().unicode() &&
                           p - start + 1 > openLen && p - openLen + 1 > lastEnd &&
                           StartsAt(FText, p - openLen, comment->OpenText)) {
                    ++nested;
                    lastEnd = p;
                }
                break;
            }
            case rsQuoted: {
                if (!FQuote)
                    break;
                const char16_t o = FQuote->OpenChar;
                const char16_t k = FQuote->CloseChar;
                if (o != k) {
                    if (c == o) {
                        ++FNesting;
                    } else if (c == k) {
                        // With Doubling, two closing characters in a row are text and do not
                        // change the depth: [a]]b] is one name, closed by its last bracket.
                        if (FQuote->Doubling && n == k) {
                            Advance();
                        } else if (--FNesting <= 0) {
                            complete = true;
                        }
                    }
                } else {
                    // With equal ends the depth is 0 or 1. A closing quote sets it to 0; if
                    // Doubling is on and another quote follows, the token is not complete and that
                    // quote sets it back to 1, so the pair stays inside the string.
                    if (FNesting == 0) {
                        if (c == o)
                            FNesting = 1;
                    } else if (c == u'\\' && o == u'\'' &&
                               (FQuote->BackslashEscape || FEscapesNow)) {
                        if (n == u'\'' || n == u'\\')
                            Advance();
                    } else if (c == k) {
                        FNesting = 0;
                    }
                    if (FNesting == 0)
                        complete = !FQuote->Doubling || CharAt(FPos + 1) != QChar(k);
                }
                break;
            }
            case rsEOF:
                break;
            }
            Advance();
        }
    }

    token.FTextStart = start - 1;
    // The length is capped at the end of the text and is 0 for the end token.
    token.FTextLength = qMax(0, qMin(FPos, FLength + 1) - start);
    switch (state) {
    case rsWord:
        token.FKind = tkWord;
        break;
    case rsQuoted:
        token.FKind = tkQuoted;
        break;
    case rsComment:
        token.FKind = tkComment;
        break;
    case rsOperator:
        token.FKind = tkOperator;
        break;
    case rsEOF:
        token.FKind = tkEOF;
        break;
    }
    if (!FHandlesChars || !FinishToken(start, token)) {
        // Words that came through the character loop get their kind here, but FKeyword stays -1
        // for them; the keyword number is set by the fast scan alone.
        if (state == rsWord) {
            const QStringView text = token.TextView();
            if (IsKeyword(text))
                token.FKind = tkKeyword;
            else if (IsIdentifier(text))
                token.FKind = tkIdentifier;
        } else if (state == rsQuoted && FQuote) {
            if (FQuote->Kind & qkIdentifier)
                token.FKind |= tkIdentifier;
            if (FQuote->Kind & qkString)
                token.FKind |= tkString;
        } else if (state == rsOperator && token.FTextLength == 1 &&
                   FDelimiters.Contains(FData[start - 1].unicode())) {
            // A one-character delimiter carries both the operator and the delimiter flag. The
            // length test leaves out longer tokens such as the PostgreSQL ::, which remain plain
            // operators.
            token.FKind |= tkDelimiter;
        }
    }
    if (token.FTextLength == 0 && FPos > FLength)
        token.FKind |= tkEOF;
    // 0 marks a token that the end of the text cut off, such as a string without its closing
    // quote. A line comment on the last line without a line feed is marked so too.
    token.FComplete = complete ? 1 : 0;
}

// --- dialects ---------------------------------------------------------------------------

namespace {

void AddCommonComments(TTokenizer& t)
{
    // The 1 lets block comments nest; line comments, with 0, do not.
    t.AddComment(QStringLiteral("/*"), QStringLiteral("*/"), 1);
    t.AddComment(QStringLiteral("--"), QStringLiteral("\n"), 0);
}

void AddOperators(TTokenizer& t, std::initializer_list<const char*> ops)
{
    for (const char* op : ops)
        t.AddOperator(QString::fromLatin1(op));
}

} // namespace

TIBTokenizer::TIBTokenizer(QObject* owner) : TTokenizer(owner)
{
    Init();
}
TIBTokenizer::TIBTokenizer(bool skipComments, bool abortAtEnd)
    : TTokenizer(skipComments, abortAtEnd)
{
    Init();
}

void TIBTokenizer::InitSyntax()
{
    TTokenizer::InitSyntax();
    AddQuote(u'"', u'"', qkBoth);
    AddQuote(u'\'', u'\'', qkString);
    AddCommonComments(*this);
    AddOperators(*this, {"<>", "==", "<=", ">=", "!=", "!<", "!>", "||"});
    FKeywords = StaticKeywords(dlIB);
}

TIBTokenizerEx::TIBTokenizerEx(QObject* owner) : TIBTokenizer(owner)
{
    Init();
}
TIBTokenizerEx::TIBTokenizerEx(bool skipComments, bool abortAtEnd)
    : TIBTokenizer(skipComments, abortAtEnd)
{
    Init();
}

void TIBTokenizerEx::InitSyntax()
{
    TIBTokenizer::InitSyntax();
    // Once : no longer ends or forms an operator, :ID is read as one word instead of a colon and a
    // name. Its kind is tkWord, as : is not an identifier character.
    FOperatorChars.Remove("#$:");
}

TMySQLTokenizer::TMySQLTokenizer(QObject* owner) : TTokenizer(owner)
{
    Init();
}
TMySQLTokenizer::TMySQLTokenizer(bool skipComments, bool abortAtEnd)
    : TTokenizer(skipComments, abortAtEnd)
{
    Init();
}

const TKeywordList& TMySQLTokenizer::SharedKeywords()
{
    // Made on first use and shared by the MySQL tokenizers through FKeywordSource, so an object
    // does not need a copy in FKeywords.
    static const TKeywordList list = [] {
        TKeywordList l;
        l.SetKeywords(QString::fromLatin1(MySQLKeywords));
        return l;
    }();
    return list;
}

bool TMySQLTokenizer::IsKeyword(QStringView word) const
{
    return SharedKeywords().Contains(word);
}

void TMySQLTokenizer::InitSyntax()
{
    TTokenizer::InitSyntax();
    AddQuote(u'`', u'`', qkIdentifier);
    AddQuote(u'\'', u'\'', qkString).BackslashEscape = 1;
    AddQuote(u'"', u'"', qkString);
    AddCommonComments(*this);
    AddComment(QStringLiteral("#"), QStringLiteral("\n"), 0);
    // <=> has to stand before <=, because the first entry that fits is taken and the text would
    // otherwise come out as <= and >.
    AddOperators(*this,
                 {"<>", "==", "<=>", "<=", ">=", "!=", "!<", "!>", "||", "&&", ">>", "<<", "\\\\"});
    FWordRules = wrQuoteAfterEndsWord;
    FKeywordSource = &SharedKeywords();
}

TMySQLTokenizerEx::TMySQLTokenizerEx(QObject* owner) : TMySQLTokenizer(owner) {}
TMySQLTokenizerEx::TMySQLTokenizerEx(bool skipComments, bool abortAtEnd)
    : TMySQLTokenizer(skipComments, abortAtEnd)
{
}

TPgSQLTokenizer::TPgSQLTokenizer(QObject* owner) : TTokenizer(owner)
{
    Init();
    FDollarQuoting = 1;
}
TPgSQLTokenizer::TPgSQLTokenizer(bool skipComments, bool abortAtEnd)
    : TTokenizer(skipComments, abortAtEnd)
{
    Init();
    FDollarQuoting = 1;
}

void TPgSQLTokenizer::InitSyntax()
{
    TTokenizer::InitSyntax();
    static const char* const singles = "!#%&*+-/<=>?^~@`|";
    AddQuote(u'"', u'"', qkBoth);
    AddQuote(u'\'', u'\'', qkString);
    AddCommonComments(*this);
    // Registering each character as an operator brings ReadToken into its operator state;
    // MatchText then decides how many characters the operator takes. Brackets, commas, dots,
    // colons and semicolons are not registered and go to ReadSingleOperator.
    for (const char* c = singles; *c; ++c)
        AddOperator(QString(QLatin1Char(*c)));
    FPgOperatorChars.Clear();
    FPgOperatorChars.Add(singles);
    FOperatorChars.Clear();
    FOperatorChars.Add(singles);
    FOperatorChars.Add("(),.:;[]");
    FDelimiters.Clear();
    FDelimiters.Add("(),.:;[]");
    FKeywords = StaticKeywords(dlPgSQL);
    FWordRules = wrQuoteStartsString | wrQuoteEscapes;
    // Turns off the separate comment and quote loops of ReadToken, so those tokens pass through
    // HandleChar character by character.
    FHandlesChars = true;
    FWordSpecials.Add("'");
    // $ can open a dollar quote, which may hold blanks and operators that would end a word in the
    // fast scan.
    FSlowStarts.Add("$");
}

void TPgSQLTokenizer::BeginToken()
{
    FDollarTag.clear();
    FTagged = false;
    // The run read last holds this token only when the operator before it just ended.
    if (FPos != FRunNext)
        FRunData = nullptr;
}

bool TPgSQLTokenizer::HandleChar(int start, TReadState& state, bool& done)
{
    const QChar c = CurrentChar();
    if (FTagged) {
        // Inside a dollar quote, a $ ends the token when it completes the tag. The length test
        // keeps the closing tag from sharing a $ with the opening one: in $$$$ the third $ also
        // has $$ up to it, but 3 is less than 2 * 2, so the fourth one closes.
        const int tagLen = int(FDollarTag.size());
        if (c == u'$' && FPos - start + 1 >= 2 * tagLen &&
            QStringView(FText).mid(FPos - tagLen, tagLen) == FDollarTag)
            done = true;
        Advance();
        return true;
    }
    if (FDollarQuoting && state == rsWord && c == u'$' && FPos > start && CharAt(start) == u'$') {
        // The second $ completes the tag, which includes both signs: $fn$ has length 4. A blank or
        // an operator character between them would have ended the word first, so a tag cannot hold
        // one.
        FDollarTag = FText.mid(start - 1, FPos - start + 1);
        FTagged = true;
        state = rsQuoted;
        Advance();
        return true;
    }
    // %TYPE and %ROWTYPE are one operator, in any letter case, if a blank or operator character
    // follows. In %TYPED the check of the following character fails, and % is read by the usual
    // operator rules.
    if (state == rsOperator && FPos == start && c == u'%') {
        for (const char* word : {"TYPE", "ROWTYPE"}) {
            const int n = int(std::strlen(word));
            bool match = true;
            for (int k = 0; k < n && match; ++k)
                match = CharAt(FPos + 1 + k).toUpper() == QLatin1Char(word[k]);
            const QChar after = CharAt(FPos + 1 + n);
            if (match && (FOperatorChars.Contains(after.unicode()) ||
                          FWhitespace.Contains(after.unicode()))) {
                // One step for the % and one for each letter, hence k <= n.
                for (int k = 0; k <= n; ++k)
                    Advance();
                done = true;
                return true;
            }
        }
    }
    return false;
}

bool TPgSQLTokenizer::FinishToken(int, TToken& token)
{
    if (!FTagged)
        return false;
    // A dollar quote has no FQuote to take its flags from, so the kind is set here, and returning
    // true keeps ReadToken from changing it.
    token.SetKind(tkQuoted | tkString);
    return true;
}

bool TPgSQLTokenizer::ReadSingleOperator()
{
    if (CurrentChar() != u':')
        return true;
    // Takes :: and := as one token and leaves any other colon single. The position has been moved
    // in either case, so the result is false.
    Advance();
    if (CurrentChar() == u':' || CurrentChar() == u'=')
        Advance();
    return false;
}

bool TPgSQLTokenizer::MatchText(const QString&, int start) const
{
    // The operator is the longest run of operator characters (a comment opener ends it);
    // without one of ~ ! @ # % ^ & | ` ? in it, a trailing + or - is a token of its own,
    // again and again (-+- is three tokens). The run is read once, for all its operators.
    if (!FRunData || FRunData != FData || FRunLength != FLength || start < FRunStart || start >= FRunEnd) {
        auto commentAt = [this](int p) {
            return (CharAt(p) == u'/' && CharAt(p + 1) == u'*') ||
                   (CharAt(p) == u'-' && CharAt(p + 1) == u'-');
        };
        FRunData = FData;
        FRunLength = FLength;
        FRunStart = start;
        FRunEnd = start;
        // start - 1 means that no such character has been found in the run.
        FRunLastSpecial = FRunLastPlain = start - 1;
        while (FRunEnd <= FLength && IsPgOperatorChar(CharAt(FRunEnd)) && (FRunEnd == start || !commentAt(FRunEnd))) {
            const QChar c = CharAt(FRunEnd);
            if (QStringView(u"~!@#%^&|`?").contains(c))
                FRunLastSpecial = FRunEnd;
            if (c != u'+' && c != u'-')
                FRunLastPlain = FRunEnd;
            ++FRunEnd;
        }
        if (FRunEnd == start)
            return true;
    }
    int end = FRunEnd; // one past the operator
    // In =- there is no special character and = is the last plain one, so the operator is = and
    // the - comes next; in @- the @ makes the whole run one operator. start + 1 leaves at least
    // one character when the run holds nothing but signs.
    if (FRunLastSpecial < start)
        end = std::max(start + 1, FRunLastPlain + 1);
    if (FPos + 1 < end)
        return false;
    // BeginToken compares the next token's start with this position and keeps the run if they are
    // equal, so a long row of signs is not scanned again for each sign.
    FRunNext = FPos + 1;
    return true;
}

TMSSQLTokenizer::TMSSQLTokenizer(QObject* owner) : TTokenizer(owner)
{
    Init();
}
TMSSQLTokenizer::TMSSQLTokenizer(bool skipComments, bool abortAtEnd)
    : TTokenizer(skipComments, abortAtEnd)
{
    Init();
}

void TMSSQLTokenizer::InitSyntax()
{
    TTokenizer::InitSyntax();
    // [ is an operator character as well, but the quote search in ReadToken comes first, so it
    // opens a name.
    AddQuote(u'[', u']', qkIdentifier);
    AddQuote(u'\'', u'\'', qkString);
    AddQuote(u'"', u'"', qkString);
    AddCommonComments(*this);
    AddOperators(*this, {"<>", "==", "<=", ">=", "!=", "!<", "!>", "||"});
    FKeywords = StaticKeywords(dlMSSQL);
    FWordRules = wrQuoteStartsString;
    // Makes the word scan stop at a quote so that wrQuoteStartsString can act on it. Otherwise N'a
    // b' would end at the blank.
    FWordSpecials.Add("'");
}

TMSSQLTokenizerEx::TMSSQLTokenizerEx(QObject* owner) : TMSSQLTokenizer(owner)
{
    Init();
}
TMSSQLTokenizerEx::TMSSQLTokenizerEx(bool skipComments, bool abortAtEnd)
    : TMSSQLTokenizer(skipComments, abortAtEnd)
{
    Init();
}

void TMSSQLTokenizerEx::InitSyntax()
{
    TMSSQLTokenizer::InitSyntax();
    // Keeps #temp as one word; with # among the operator characters it would be # and temp.
    FOperatorChars.Remove("#$:");
}

TDB2Tokenizer::TDB2Tokenizer(QObject* owner) : TTokenizer(owner)
{
    Init();
}
TDB2Tokenizer::TDB2Tokenizer(bool skipComments, bool abortAtEnd)
    : TTokenizer(skipComments, abortAtEnd)
{
    Init();
}

void TDB2Tokenizer::InitSyntax()
{
    TTokenizer::InitSyntax();
    AddQuote(u'"', u'"', qkIdentifier);
    AddQuote(u'\'', u'\'', qkString);
    AddCommonComments(*this);
    // The two-character operators go first, or "<" would always win over "<>".
    AddOperators(*this, {"<>", "<=", ">=", "*", "+", "-", "/", "<", "=", ">", "|"});
    // This set is smaller than the default one. Characters that it lacks, such as ! and $, do not
    // end a word, so A$B is read as one token.
    FOperatorChars.Clear();
    FOperatorChars.Add("*+-/<=>|(),.:;[]");
    FDelimiters.Clear();
    FDelimiters.Add("(),.:;[]");
    FKeywords = StaticKeywords(dlDB2);
}

TOraTokenizer::TOraTokenizer(QObject* owner) : TTokenizer(owner)
{
    Init();
}
TOraTokenizer::TOraTokenizer(bool skipComments, bool abortAtEnd)
    : TTokenizer(skipComments, abortAtEnd)
{
    Init();
}

void TOraTokenizer::InitSyntax()
{
    TTokenizer::InitSyntax();
    AddQuote(u'"', u'"', qkIdentifier);
    AddQuote(u'\'', u'\'', qkString);
    AddCommonComments(*this);
    AddOperators(*this, {"~", "<>", "==", "<=", ">=", "!=", "!<", "!>", "||"});
    // The two calls belong together: the first stops # and $ from ending a word, and the second
    // counts them as identifier characters, so a name such as A$B is read whole and can be
    // tkIdentifier instead of tkWord.
    FOperatorChars.Remove("#$");
    FExtraIdentChars.Add("#$");
    FKeywords = StaticKeywords(dlOracle);
    FWordRules = wrDotQuoteIdentifier;
    FWordSpecials.Add("\"");
}

TOraTokenizerEx::TOraTokenizerEx(QObject* owner) : TOraTokenizer(owner)
{
    Init();
}
TOraTokenizerEx::TOraTokenizerEx(bool skipComments, bool abortAtEnd)
    : TOraTokenizer(skipComments, abortAtEnd)
{
    Init();
}

void TOraTokenizerEx::InitSyntax()
{
    TOraTokenizer::InitSyntax();
    // Lets a bind variable such as :ID come as one word; the base dialect reads the colon as a
    // token of its own.
    FOperatorChars.Remove(":");
}

} // namespace harlock
