/*
 * Cuts SQL text into big tokens, such as clauses, joins, dotted names and signs, with their upper
 * case, leading blanks and position. After SetText, NextBigToken moves a window of previous,
 * current and next token along the text; it draws on the dialect's tokenizer through ReadBigToken,
 * and Classify decides the kind from word classes and keyword sequences. The dialect classes
 * differ mainly in the tokenizer, clause words and sequences that their InitKeywords supplies. A
 * cache of words and a table of keyword classes are shared by these steps and must be filled
 * before they are read.
 */
#include "sqlparse/dialects/SimpleSqlParser.h"

#include <algorithm>
#include <string>

namespace harlock {

namespace {

const QString BaseClauses = QStringLiteral(
    "SELECT,FROM,WHERE,HAVING,INSERT,VALUES,UPDATE,SET,WHERE,DELETE,EXECUTE,EXEC,UNION, "
    "EXCEPT,INTO,INTERSECT");

// Commas and blanks both part words, and empty pieces are dropped: "FETCH, FIRST" gives FETCH and
// FIRST, and an empty text gives an empty list.
QStringList SplitWords(const QString& text)
{
    QStringList words;
    QString word;
    for (QChar c : text) {
        if (c == u',' || c.isSpace()) {
            if (!word.isEmpty())
                words << word;
            word.clear();
        } else {
            word += c;
        }
    }
    if (!word.isEmpty())
        words << word;
    return words;
}

// Case does not matter here, so a caller may pass the text as it was read; the sizes are compared
// first to pass over most words cheaply.
bool ContainsWord(const QStringList& list, QStringView upper)
{
    for (const QString& w : list)
        if (w.size() == upper.size() && w.compare(upper, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The text of a view; the common one-character texts and blanks share one string each.
QString Shared(QStringView text)
{
    // Views of static characters: copies of them count no references.
    static const struct Table {
        // The table is static because the strings made from it refer to its characters for as long
        // as they live.
        char16_t Chars[128];
        Table()
        {
            for (int c = 0; c < 128; ++c)
                Chars[c] = char16_t(c);
        }
    } table;
    // The character zero is left out and gets an ordinary copy.
    if (text.size() == 1 && text[0].unicode() < 128 && text[0].unicode() > 0)
        return ViewString(&table.Chars[text[0].unicode()], 1);
    if (text == u"\r\n")
        return QStringLiteral("\r\n");
    return text.toString();
}

// The comparison is exact, so the word must come in upper case. A clause word that is not in the
// table, such as UNION, gives scNone and is still a clause.
uint8_t SectionOf(const QString& upper)
{
    static const std::pair<QLatin1String, uint8_t> table[] = {
        {QLatin1String("SELECT"), scSelect}, {QLatin1String("FROM"), scFrom},
        {QLatin1String("WHERE"), scWhere},   {QLatin1String("GROUP"), scGroup},
        {QLatin1String("ORDER"), scOrder},   {QLatin1String("HAVING"), scHaving},
        {QLatin1String("INSERT"), scInsert}, {QLatin1String("VALUES"), scValues},
        {QLatin1String("UPDATE"), scUpdate}, {QLatin1String("SET"), scSet},
        {QLatin1String("DELETE"), scDelete}, {QLatin1String("EXECUTE"), scExecute},
        {QLatin1String("INTO"), scInto},     {QLatin1String("BEGIN"), scBegin},
        {QLatin1String("END"), scEnd},
    };
    for (const auto& [word, code] : table)
        if (upper == word)
            return code;
    return scNone;
}

// Word classes of the keyword lists, and a flag for the first words of sequences.
enum : uint8_t { wcNone, wcClause, wcJoin, wcAndOr, wcCase, wcWhen, wcElse, wcEnd, wcClassMask = 0x7f, wcSequence = 0x80 };

} // namespace

// A text without small letters comes back as it is, sharing its data. "From" stops the first loop
// at index 1, and the second writes F, R, O, M, as r is 114 and 114 - 32 is 82. Any character from
// 128 up sends the whole text to Qt, whose upper case may differ in length.
QString UpperText(const QString& text)
{
    const QChar* data = text.constData();
    const qsizetype n = text.size();
    qsizetype i = 0;
    for (; i < n; ++i) {
        const char16_t c = data[i].unicode();
        if (c >= 128)
            return text.toUpper();
        if (c >= u'a' && c <= u'z')
            break;
    }
    if (i == n)
        return text;
    QString out(n, Qt::Uninitialized);
    QChar* o = out.data();
    for (qsizetype k = 0; k < n; ++k) {
        const char16_t c = data[k].unicode();
        // The first loop ended at the first small letter, so what follows it has not been tested
        // for characters beyond ASCII yet.
        if (c >= 128)
            return text.toUpper();
        o[k] = QChar(c >= u'a' && c <= u'z' ? char16_t(c - 32) : c);
    }
    return out;
}

// --- TBigToken --------------------------------------------------------------------------

void TBigToken::Clear()
{
    Kind = bkNone;
    NewLine = false;
    NoQuotes = false;
    Text.clear();
    Upper.clear();
    LeadingBlanks.clear();
    StartPosition = EndPosition = StartColumn = EndColumn = 0;
    StartLine = EndLine = 1;
    SectionCode = scNone;
}

// --- keyword sequences ------------------------------------------------------------------

TWordSequenceItem::TWordSequenceItem(const QString& sequence, uint8_t resultKind,
                                     uint8_t sectionCode)
    : Words(SplitWords(sequence.toUpper())), SectionCode(sectionCode), ResultKind(resultKind)
{
    // The words were turned to upper case above, as Fits compares them exactly with upper-case
    // text.
    WordCount = int32_t(Words.size());
}

// A word of a sequence has three forms. "[ALL]" is optional and is compared without its brackets
// (5 - 2 = 3 characters), "FULL|LEFT|RIGHT" fits any one of its parts, and a plain word must be
// equal. The caller decides what a missing optional word means.
bool TWordSequenceItem::Fits(const QString& word, const QString& upper)
{
    if (IsOptional(word))
        return word.mid(1, word.size() - 2) == upper;
    if (IsAlternatives(word))
        return word.split(u'|').contains(upper);
    return word == upper;
}

void TWordSequenceColl::Add(const QString& sequence, uint8_t resultKind, uint8_t sectionCode)
{
    Items.emplace_back(sequence, resultKind, sectionCode);
}

// Collects the words that can start a sequence, so that Match can turn most keywords away without
// touching the tokenizer. Match notices a stale index by the number of items alone: an added
// sequence is seen, one changed in place is not.
void TWordSequenceColl::IndexFirstWords()
{
    FirstWords.clear();
    for (const TWordSequenceItem& item : Items) {
        if (item.WordCount == 0)
            continue;
        // An optional first word lets any word start the sequence: the empty entry.
        const QString& first = item.Words[0];
        if (TWordSequenceItem::IsOptional(first))
            FirstWords << QString();
        else
            FirstWords << first.split(u'|');
    }
    FIndexed = Items.size();
}

// Matches one sequence, starting from the token the tokenizer has already read. With
// "[NATURAL],FULL|LEFT|RIGHT,[OUTER],JOIN" and the text LEFT JOIN, LEFT misses NATURAL, stays
// pending and fits the alternatives; JOIN is then read, misses OUTER and fits the last word. On
// success the tokenizer stands on the last matched token, on failure back on the first.
bool TWordSequenceColl::Try(TWordSequenceItem& item, TTokenizer& tokenizer)
{
    tokenizer.MarkRestart();
    item.MatchedText.clear();
    QString text = tokenizer.Current().Text();
    QString upper = StartWord;
    bool pending = true; // the token read last still waits for a word
    for (item.CurrentWord = 0; item.CurrentWord < item.WordCount; ++item.CurrentWord) {
        const QString& word = item.Words[item.CurrentWord];
        const bool last = item.CurrentWord == item.WordCount - 1;
        item.Mode = TWordSequenceItem::IsOptional(word)       ? TWordSequenceItem::wmOptional
                    : TWordSequenceItem::IsAlternatives(word) ? TWordSequenceItem::wmAlternatives
                                                              : TWordSequenceItem::wmPlain;
        if (!pending) {
            const TToken& token = tokenizer.NextToken();
            text = token.Text();
            // A quoted word or the end of the text gets an empty upper case and so fits nothing: a
            // quoted "BY" after GROUP does not complete the sequence.
            upper = (token.Kind() & (tkQuoted | tkEOF)) ? QString() : UpperText(text);
            pending = true;
        }
        if (!upper.isEmpty() && TWordSequenceItem::Fits(word, upper)) {
            item.MatchedText += text;
            // One blank joins the words whatever stood between them, so GROUP and BY on two lines
            // still give "GROUP BY".
            if (!last)
                item.MatchedText += u' ';
            pending = false;
        } else if (item.Mode == TWordSequenceItem::wmOptional && !last) {
            continue; // absent optional word: the same token meets the next word
        } else {
            // Returns to the mark set at the top, so that the next sequence starts from the same
            // word.
            tokenizer.GoBack();
            return false;
        }
    }
    if (item.MatchedText.endsWith(u' '))
        item.MatchedText.chop(1);
    return true;
}

TWordSequenceItem* TWordSequenceColl::Match(TTokenizer& tokenizer)
{
    return Match(tokenizer, UpperText(tokenizer.Current().Text()));
}

// Tries the sequences in the order they were added, and the first that matches wins, so the order
// of the Add calls matters. CurrentItem is -1 when none matches. The result points into Items, and
// its MatchedText is overwritten when the same item is tried again, so the caller copies it at
// once.
TWordSequenceItem* TWordSequenceColl::Match(TTokenizer& tokenizer, const QString& upper)
{
    if (FIndexed != Items.size())
        IndexFirstWords();
    // Most keywords begin no sequence.
    if (!std::any_of(FirstWords.begin(), FirstWords.end(), [&](const QString& w) { return w.isEmpty() || w == upper; })) {
        CurrentItem = -1;
        return nullptr;
    }
    StartWord = upper;
    for (CurrentItem = 0; CurrentItem < int32_t(Items.size()); ++CurrentItem) {
        TWordSequenceItem& item = Items[CurrentItem];
        if (item.WordCount == 0)
            continue;
        const QString& first = item.Words[0];
        // A sequence with an optional first word has to be tried even when that word differs: JOIN
        // alone matches "[NATURAL],[INNER],JOIN" through its third word.
        if (!TWordSequenceItem::IsOptional(first) && !TWordSequenceItem::Fits(first, StartWord))
            continue;
        if (Try(item, tokenizer))
            return &item;
    }
    CurrentItem = -1;
    return nullptr;
}

// --- TSimpleSqlParser -------------------------------------------------------------------

TSimpleSqlParser::~TSimpleSqlParser() = default;

// Meant to be called from the constructors of the dialects, since a virtual InitKeywords called
// while the base is being built would not reach theirs. The order counts: the common sequences go
// in first, InitKeywords adds the dialect's words and its tokenizer, and IndexWordClasses then
// reads all the lists.
void TSimpleSqlParser::Init()
{
    FAndOrWords = QStringList{QStringLiteral("AND"), QStringLiteral("OR")};
    FJoinWords = SplitWords(QStringLiteral("INNER,LEFT,RIGHT,JOIN,OUTER,FULL,CROSS"));
    FSequences.Items.clear();
    FSequences.Add(QStringLiteral("GROUP,[SIBLINGS],BY"), bkClause, scGroup);
    FSequences.Add(QStringLiteral("ORDER,BY"), bkClause, scOrder);
    FSequences.Add(QStringLiteral("UNION,[ALL]"), bkClause, scSetOperator);
    FTabWidth = 4;
    InitKeywords();
    IndexWordClasses();
    Reset();
    FCount = 0;
}

// Gives a slot number from 0 to WordSlots - 1; the mask needs WordSlots to be a power of two.
// Different words may share a slot, so a caller has to compare the text as well.
size_t TSimpleSqlParser::SlotOf(QStringView text)
{
    // The length and the characters at both ends tell most words apart.
    const qsizetype n = text.size();
    uint32_t h = uint32_t(n);
    if (n > 0)
        h = h * 131 + text[0].unicode() * 31 + text[n - 1].unicode();
    if (n > 2)
        h = h * 131 + text[1].unicode() * 31 + text[n - 2].unicode();
    if (n > 4)
        h = h * 131 + text[n / 2].unicode();
    h *= 2654435761u;
    return (h >> 16) & (WordSlots - 1);
}

// Each slot holds one word, and a new word that falls on it pushes the old one out. Strings handed
// out before keep their data, as QString shares it by reference count, but an index is good only
// until another word takes the slot.
size_t TSimpleSqlParser::SlotFor(QStringView text)
{
    if (FWords.empty())
        FWords.resize(WordSlots);
    const size_t index = SlotOf(text);
    TWordSlot& slot = FWords[index];
    if (slot.Text.size() != text.size() ||
        std::char_traits<char16_t>::compare(QStringView(slot.Text).utf16(), text.utf16(), size_t(text.size())) != 0) {
        slot.Text = text.toString();
        // A null Upper marks an upper case not made yet; the old one belonged to the word just
        // replaced.
        slot.Upper = QString();
    }
    return index;
}

// Returns one shared string for repeated words. Texts of up to one character or above
// MaxCachedWord bypass the cache and report NoSlot, so the caller must test for that before it
// uses the index.
QString TSimpleSqlParser::Cached(QStringView text, size_t* slotIndex)
{
    if (slotIndex)
        *slotIndex = NoSlot;
    if (text.size() <= 1 || text.size() > MaxCachedWord)
        return Shared(text);
    const size_t index = SlotFor(text);
    if (slotIndex)
        *slotIndex = index;
    return FWords[index].Text;
}

QString TSimpleSqlParser::UpperOfView(const QString& text)
{
    const char16_t* data = reinterpret_cast<const char16_t*>(text.constData());
    const qsizetype n = text.size();
    bool plain = true;
    // The subtraction wraps at 16 bits, so one comparison finds the small letters: c gives 2 and
    // is one, while A gives 65 - 97, which wraps to 65504 and is not.
    for (qsizetype i = 0; i < n; ++i)
        plain &= data[i] < 128 && char16_t(data[i] - u'a') > 25;
    // The given string itself is returned, so the result refers to the same characters as the
    // text.
    if (plain)
        return text;
    if (n <= 1 || n > MaxCachedWord)
        return UpperText(text);
    return UpperOfSlot(SlotFor(text));
}

QString TSimpleSqlParser::UpperOfSlot(size_t index)
{
    TWordSlot& slot = FWords[index];
    if (slot.Upper.isNull())
        slot.Upper = UpperText(slot.Text);
    return slot.Upper;
}

// Looks a text up without storing it: a word that is not in its slot gets its upper case made on
// the spot, and the slot keeps the word it has.
QString TSimpleSqlParser::UpperOf(const QString& text)
{
    if (text.size() <= 1 || text.size() > MaxCachedWord || FWords.empty())
        return UpperText(text);
    const size_t index = SlotOf(text);
    const TWordSlot& slot = FWords[index];
    // Equal data pointers mean that the string came from this slot, which saves comparing the
    // characters.
    if (slot.Text.constData() != text.constData() &&
        (slot.Text.size() != text.size() ||
         std::char_traits<char16_t>::compare(QStringView(slot.Text).utf16(), QStringView(text).utf16(), size_t(text.size())) != 0))
        return UpperText(text);
    return UpperOfSlot(index);
}

// Builds the map from an upper-case word to its class, with wcSequence as an extra bit beside the
// class. In a dialect with the sequence END,IF the word END carries both wcEnd and that bit: the
// sequence is tried first, and END alone still finds its own class.
void TSimpleSqlParser::IndexWordClasses()
{
    FWordClasses.clear();
    // The table by keyword number was made from the old map, so the next numbered keyword has to
    // build it again.
    FClassesOf = nullptr;
    const auto add = [this](const QStringList& words, uint8_t cls) {
        for (const QString& w : words)
            FWordClasses.insert(w.toUpper(), cls);
    };
    // Inserted from the last class to the first, so that the first list a word is in wins.
    FWordClasses.insert(QStringLiteral("END"), wcEnd);
    FWordClasses.insert(QStringLiteral("ELSE"), wcElse);
    FWordClasses.insert(QStringLiteral("WHEN"), wcWhen);
    FWordClasses.insert(QStringLiteral("CASE"), wcCase);
    add(FAndOrWords, wcAndOr);
    add(FJoinWords, wcJoin);
    add(FClauseWords, wcClause);
    FSequenceForAnyWord = false;
    for (const TWordSequenceItem& item : FSequences.Items) {
        if (item.WordCount == 0)
            continue;
        const QString& first = item.Words[0];
        if (TWordSequenceItem::IsOptional(first)) {
            // Any keyword may now begin a sequence, as its second word may be the first one
            // present, so the bit on single words is not enough.
            FSequenceForAnyWord = true;
            continue;
        }
        for (const QString& w : first.split(u'|'))
            FWordClasses[w] |= wcSequence; // a word of no list gets class none
    }
}

// Lays the classes out in the order of the list's words, so that a keyword's number leads to its
// class without a hash lookup. The address and the serial of the list are kept, and Classify
// rebuilds the table when either differs.
void TSimpleSqlParser::IndexKeywordClasses(const TKeywordList& list)
{
    const QStringList& words = list.Words();
    FKeywordClasses.resize(size_t(words.size()));
    for (qsizetype i = 0; i < words.size(); ++i)
        FKeywordClasses[size_t(i)] = FWordClasses.value(words[i], wcNone);
    FClassesOf = &list;
    FClassesSerial = list.Serial();
}

// Replaces the clause words and leaves the map alone, so it has to run before IndexWordClasses, as
// it does inside InitKeywords.
void TSimpleSqlParser::SetClauseKeywords(const QString& extra)
{
    FClauseWords = SplitWords(BaseClauses + u',' + extra);
}

// FStarted is left as it is, so a parser that has already read needs Reset before the new text.
// The other way round loses the text, because Reset clears it.
void TSimpleSqlParser::SetText(const QString& text)
{
    FText = text;
    FTokenizer->ReplaceText(text);
}

void TSimpleSqlParser::Reset()
{
    FPrevious->Clear();
    FCurrent->Clear();
    FNext->Clear();
    if (FTokenizer)
        FTokenizer->Reset();
    FText.clear();
    FStarted = false;
    FCount = 0;
}

// The option turns dollar quoting on for any value but 0; with a tokenizer of another kind the
// call does nothing.
void TSimpleSqlParser::SetTokenizerOption(uint8_t option)
{
    if (auto* pg = dynamic_cast<TPgSQLTokenizer*>(FTokenizer.get()))
        pg->SetDollarQuoting(option != 0);
}

// Tells whether FNext begins a line. It relies on FBlankBreak from the latest ReadBigToken, so it
// must be asked right after FNext was read and before anything else is.
bool TSimpleSqlParser::IsNewLine() const
{
    if (FCurrent->Kind == bkLineComment)
        return true;
    // The tokenizer counts a line feed in blanks unless the text ends with it.
    if (FNext->Kind != bkEnd)
        return FBlankBreak;
    for (QChar c : std::as_const(FNext->LeadingBlanks))
        if (c == u'\n')
            return true;
    return false;
}

namespace {

// A CR that ends the text counts as alone too; in "a\r\nb" there is none, in "a\rb" the one at
// index 1 is.
bool HasLoneCR(const QString& text)
{
    for (qsizetype i = text.indexOf(u'\r'); i >= 0; i = text.indexOf(u'\r', i + 1))
        if (i + 1 == text.size() || text[i + 1] != u'\n')
            return true;
    return false;
}

} // namespace

// The first call prepares the text and reads two tokens; later calls turn the three buffers round
// and read one. A reference taken from the current token therefore still holds that token after
// the next call, as the previous one, and is overwritten by the call after that.
void TSimpleSqlParser::NextBigToken()
{
    if (!FStarted) {
        // In the blanks between tokens a tab becomes blanks and a CR alone a CR LF; a tab or
        // a CR inside a literal, a quoted name or a comment belongs to its token, as the
        // dialect's tokenizer reads it.
        if (FText.contains(u'\t') || HasLoneCR(FText)) {
            // Positions count in the text made here, not in the one given. With a tab width of 4,
            // "a", tab, "b" copies a, adds four blanks and sets run to 2; the rest, b, is added at
            // the end, and b has moved from index 2 to index 5.
            const QString tab(FTabWidth, u' ');
            QString text;
            text.reserve(FText.size() + 64);
            qsizetype run = 0; // start of the characters not yet copied
            // This pass looks only for the blanks between tokens, so the setting is switched off
            // for it and put back for the real reading.
            const bool abortAtEnd = FTokenizer->AbortAtEnd();
            FTokenizer->SetAbortAtEnd(false);
            FTokenizer->SetText(FText);
            const QChar* data = FTokenizer->Text().constData();
            // The bound ends the loop after size + 1 rounds even if the tokenizer does not report
            // the end.
            for (qsizetype guard = 0; guard <= FText.size(); ++guard) {
                const TToken& token = FTokenizer->Current();
                // The token's text is the tokenizer's, shared: its blanks lie in data.
                const QStringView blanks = token.LeadingBlanksView();
                // The offset is a difference of pointers, which holds only while the tokenizer
                // keeps the text that data points to; it must not get another one inside this
                // loop.
                const qsizetype from = blanks.isEmpty() ? 0 : blanks.data() - data;
                const qsizetype to = blanks.isEmpty() ? 0 : std::min(from + blanks.size(), FText.size());
                // Starting no earlier than run keeps characters already handled from being copied
                // twice.
                for (qsizetype i = std::max(from, run); i < to; ++i)
                    if (data[i] == u'\t') {
                        text.append(data + run, i - run);
                        text += tab;
                        run = i + 1;
                    } else if (data[i] == u'\r' && (i + 1 == FText.size() || data[i + 1] != u'\n')) {
                        text.append(data + run, i - run);
                        text += QLatin1String("\r\n");
                        run = i + 1;
                    }
                if (token.Kind() & tkEOF)
                    break;
                FTokenizer->NextToken();
            }
            FTokenizer->SetAbortAtEnd(abortAtEnd);
            text.append(data + run, FText.size() - run);
            FText = text;
        }
        // ReadObjectName looks into FText at the tokenizer's position, so from here on both must
        // hold the same text.
        FTokenizer->SetTextOnly(FText);
        *FPrevious = *FCurrent;
        ReadBigToken(*FCurrent);
        FCurrent->NewLine = true;
        ReadBigToken(*FNext);
        FNext->NewLine = IsNewLine();
        FCount = 0;
        FStarted = true;
    } else {
        // The oldest buffer is reused for the new token, and the other two only change their role.
        TBigToken* const oldest = FPrevious;
        FPrevious = FCurrent;
        FCurrent = FNext;
        FNext = oldest;
        ReadBigToken(*FNext);
        FNext->NewLine = IsNewLine();
    }
    // Comments are not counted; the end of the text is, once it becomes the current token.
    if (FCurrent->Kind != bkLineComment && FCurrent->Kind != bkComment)
        ++FCount;
}

void TSimpleSqlParser::ReadBigToken(TBigToken& token)
{
    // Text, Upper and LeadingBlanks are set below.
    token.Kind = bkNone;
    token.NewLine = false;
    token.NoQuotes = false;
    token.SectionCode = scNone;
    // Taken before the token is read, so the start lies at the leading blanks and not at the first
    // character of the text.
    token.StartPosition = FTokenizer->Position();
    token.StartColumn = FTokenizer->Column();
    token.StartLine = FTokenizer->Line();
    const TToken& t = FTokenizer->NextToken();
    // This and the blanks must be taken before Classify, which may read further tokens and move
    // the tokenizer on.
    FBlankBreak = t.Line() != token.StartLine;
    token.LeadingBlanks = FViews ? TextOf(t.LeadingBlanksView()) : Cached(t.LeadingBlanksView());
    Classify(token);
    // The text as read keeps the upper case of its slot; a joined one is made anew.
    if (FUpperSet) {
        // set by Classify
    } else if (FTextSlot != NoSlot && token.Text.constData() == FWords[FTextSlot].Text.constData() &&
               token.Text.size() == FWords[FTextSlot].Text.size()) {
        // Comparing the data also covers a slot that another word has taken since.
        token.Upper = UpperOfSlot(FTextSlot);
    } else {
        token.Upper = FViews ? UpperOfView(token.Text) : UpperOf(token.Text);
    }
    // Read after Classify, so that the end covers all words of a sequence, a join or a dotted
    // name.
    token.EndPosition = FTokenizer->Position();
    token.EndColumn = FTokenizer->Column();
    token.EndLine = FTokenizer->Line();
}

// Tests run from the most specific kind to the rest: keywords with their sequences, the end,
// comments, the four signs, strings, and last everything else as a name. The tokenizer may stand
// several tokens further on afterwards. A branch that already knows the upper case sets FUpperSet;
// otherwise ReadBigToken makes it.
void TSimpleSqlParser::Classify(TBigToken& token)
{
    TTokenizer& tk = *FTokenizer;
    const TToken& t = tk.Current();
    const uint16_t kind = t.Kind();
    token.SectionCode = scNone;
    FUpperSet = false;
    // The kind must be exactly a keyword; one with a further flag, such as a quoted one, goes on
    // to the tests below.
    if (kind == tkKeyword) {
        if (FViews) {
            token.Text = TextOf(t.TextView());
            FTextSlot = NoSlot;
        } else {
            token.Text = Cached(t.TextView(), &FTextSlot);
        }
        // A keyword the tokenizer numbered has its upper case and class in the tables.
        QString upper;
        uint8_t cls;
        if (const int32_t number = t.KeywordIndex(); number >= 0) {
            const TKeywordList& list = tk.KeywordSource();
            if (&list != FClassesOf || list.Serial() != FClassesSerial)
                IndexKeywordClasses(list);
            const QString& word = list.Words()[number];
            if (FViews)
                upper = ViewString(reinterpret_cast<const char16_t*>(word.constData()), word.size());
            else
                upper = word;
            cls = FKeywordClasses[size_t(number)];
        } else {
            upper = FViews                ? UpperOfView(token.Text)
                    : FTextSlot != NoSlot ? UpperOfSlot(FTextSlot)
                                          : UpperText(token.Text);
            cls = FWordClasses.value(upper, wcNone);
        }
        // Sequences come before the single word, or ORDER BY would end as a clause ORDER and a
        // separate BY.
        if (FSequenceForAnyWord || (cls & wcSequence)) {
            if (TWordSequenceItem* seq = FSequences.Match(tk, upper)) {
                token.Kind = seq->ResultKind;
                // FTextSlot still names the slot of the first word; ReadBigToken sees that this
                // text is not the slot's and makes a new upper case.
                token.Text = seq->MatchedText;
                token.SectionCode = seq->SectionCode;
                return;
            }
        }
        switch (cls & wcClassMask) {
        case wcClause:
            token.Kind = bkClause;
            token.SectionCode = SectionOf(upper);
            break;
        case wcJoin:
            token.Kind = bkJoin;
            // Two more words are enough for LEFT OUTER JOIN. The next token is only peeked at
            // until it is known to be a join word, so whatever ends the join stays unread for the
            // following big token.
            for (int more = 0; more < 2; ++more) {
                const TToken& next = tk.PeekToken();
                if ((next.Kind() & (tkQuoted | tkEOF | tkComment)) ||
                    !ContainsWord(FJoinWords, next.TextView()))
                    break;
                token.Text += u' ' + tk.NextToken().Text();
            }
            break;
        case wcAndOr: token.Kind = bkAndOr; break;
        case wcCase: token.Kind = bkCase; break;
        case wcWhen: token.Kind = bkWhen; break;
        case wcElse: token.Kind = bkElse; break;
        case wcEnd: token.Kind = bkEndWord; break;
        default: token.Kind = bkKeyword; break;
        }
        // A word alone keeps the upper case made here.
        if (FViews && token.Text.size() == upper.size()) {
            token.Upper = std::move(upper);
            FUpperSet = true;
        }
        return;
    }
    if (kind & tkEOF) {
        token.Kind = bkEnd;
        token.Text.clear();
        FTextSlot = NoSlot;
        return;
    }
    if (FViews) {
        token.Text = TextOf(t.TextView());
        FTextSlot = NoSlot;
    } else {
        token.Text = Cached(t.TextView(), &FTextSlot);
    }
    if (kind & tkComment) {
        // The line feed decides: a comment running to the end of the text without one counts as
        // bkComment.
        token.Kind = token.Text.endsWith(u'\n') ? bkLineComment : bkComment;
        return;
    }
    if ((kind & tkOperator) && token.Text.size() == 1) {
        uint8_t sign = bkNone;
        switch (token.Text.at(0).unicode()) {
        case u',': sign = bkComma; break;
        case u'(': sign = bkOpenBracket; break;
        case u')': sign = bkCloseBracket; break;
        case u';': sign = bkSemicolon; break;
        default: break;
        }
        if (sign != bkNone) {
            token.Kind = sign;
            // A sign is its own upper case.
            token.Upper = token.Text;
            FUpperSet = true;
            return;
        }
    }
    // Both flags and no other make a string; quoted text of another kind goes on and becomes a
    // name.
    if (kind == (tkQuoted | tkString)) {
        token.Kind = bkString;
        return;
    }
    // An unquoted identifier holds identifier characters only; a dotted name is not looked at.
    const bool identifier = kind == tkIdentifier;
    const qsizetype size = token.Text.size();
    ReadObjectName(token.Text);
    // What no test above took lands here, so an operator other than the four signs also has the
    // kind bkName.
    token.Kind = bkName;
    token.NoQuotes = identifier && token.Text.size() == size;
}

// Joins a dotted name of up to three parts and drops the blanks round the dots: "a . b" gives
// "a.b". From "a.b.c.d" it takes "a.b.c" and leaves ".d" to the next token. Two dots in a row
// count as one step, so "a..t" stays whole, and a name that ends the text with a dot keeps the
// dot.
void TSimpleSqlParser::ReadObjectName(QString& name)
{
    TTokenizer& tk = *FTokenizer;
    const QStringView current = tk.Current().TextView();
    if (name.size() != current.size() || (name.constData() != reinterpret_cast<const QChar*>(current.utf16()) &&
        std::char_traits<char16_t>::compare(QStringView(name).utf16(), current.utf16(), size_t(current.size())) != 0))
        name = current.toString();
    const QChar* text = FText.constData();
    const qsizetype size = FText.size();
    for (int parts = 1; parts < 3; ++parts) {
        // The next token begins at the first character that is not blank.
        qsizetype i = tk.Position() - 1;
        while (i < size && text[i].isSpace())
            ++i;
        // The look at the character spares a peek for most names. A dot found there must also be a
        // token of its own, as the tokenizer may read it as the start of something longer.
        if (i >= size || text[i] != u'.' || tk.PeekToken().TextView() != u".")
            break;
        tk.NextToken();
        name += u'.';
        const TToken* after = &tk.PeekToken();
        if (after->TextView() == u".") {
            tk.NextToken();
            name += u'.';
            // Reading the second dot moved the tokenizer, so the token after it has to be peeked
            // at anew.
            after = &tk.PeekToken();
        }
        if (after->Kind() & tkEOF)
            break;
        // The part after a dot is taken whatever its kind, so a keyword there belongs to the name.
        name += tk.NextToken().Text();
    }
}

// --- dialects ---------------------------------------------------------------------------

TSimpleIBParser::TSimpleIBParser()
{
    Init();
}

void TSimpleIBParser::InitKeywords()
{
    SetClauseKeywords(QStringLiteral("PLAN"));
    FTokenizer = std::make_unique<TIBTokenizerEx>();
    FSequences.Add(QStringLiteral("INSERT,INTO"), bkClause, scInsert);
}

TSimpleMSSQLParser::TSimpleMSSQLParser()
{
    Init();
}

void TSimpleMSSQLParser::InitKeywords()
{
    SetClauseKeywords(QStringLiteral("OPTION"));
    FTokenizer = std::make_unique<TMSSQLTokenizerEx>();
    FSequences.Add(QStringLiteral("INSERT,INTO"), bkClause, scInsert);
}

TSimpleMySQLParser::TSimpleMySQLParser()
{
    Init();
}

// The END sequences give each block end its own kind; an END followed by none of these words stays
// bkEndWord.
void TSimpleMySQLParser::InitKeywords()
{
    SetClauseKeywords(QStringLiteral("LIMIT"));
    FTokenizer = std::make_unique<TMySQLTokenizerEx>();
    FSequences.Add(QStringLiteral("END,IF"), bkEndIf, scNone);
    FSequences.Add(QStringLiteral("END,LOOP"), bkEndLoop, scNone);
    FSequences.Add(QStringLiteral("INSERT,INTO"), bkClause, scInsert);
    FSequences.Add(QStringLiteral("END,REPEAT"), bkEndRepeat, scNone);
    FSequences.Add(QStringLiteral("END,CASE"), bkEndCase, scNone);
    FSequences.Add(QStringLiteral("END,WHILE"), bkEndWhile, scNone);
}

TSimplePgSQlParser::TSimplePgSQlParser()
{
    Init();
}

void TSimplePgSQlParser::InitKeywords()
{
    SetClauseKeywords(QStringLiteral("LIMIT"));
    FTokenizer = std::make_unique<TPgSQLTokenizer>();
    FSequences.Add(QStringLiteral("END,IF"), bkEndIf, scNone);
    FSequences.Add(QStringLiteral("END,LOOP"), bkEndLoop, scNone);
    FSequences.Add(QStringLiteral("SELECT,INTO"), bkClause, scSelect);
    FSequences.Add(QStringLiteral("INSERT,INTO"), bkClause, scInsert);
    FSequences.Add(QStringLiteral("INTERSECT,[ALL]"), bkClause, scSetOperator);
    FSequences.Add(QStringLiteral("EXCEPT,[ALL]"), bkClause, scSetOperator);
}

// Adds a type suffix to the name: after emp.name the token %TYPE follows, and the result is
// emp.name%TYPE. This works only where the tokenizer gives the sign and the word as one operator
// token; any other token is left unread.
void TSimplePgSQlParser::ReadObjectName(QString& name)
{
    TSimpleSqlParser::ReadObjectName(name);
    const TToken& next = FTokenizer->PeekToken();
    if (next.Kind() & tkOperator) {
        const QString text = next.Text();
        if (text.compare(QLatin1String("%type"), Qt::CaseInsensitive) == 0 ||
            text.compare(QLatin1String("%rowtype"), Qt::CaseInsensitive) == 0)
            name += FTokenizer->NextToken().Text();
    }
}

TSimpleOraSQlParser::TSimpleOraSQlParser()
{
    Init();
    // Set after Init, which would put 4 back. With a width of 1 a tab becomes one blank, and the
    // positions behind it do not move.
    FTabWidth = 1;
}

void TSimpleOraSQlParser::InitKeywords()
{
    SetClauseKeywords(QStringLiteral("MINUS,MODEL"));
    FTokenizer = std::make_unique<TOraTokenizerEx>();
    FSequences.Add(QStringLiteral("SELECT,INTO"), bkClause, scSelect);
    FSequences.Add(QStringLiteral("INSERT,INTO"), bkClause, scInsert);
    FSequences.Add(QStringLiteral("FOR,UPDATE"), bkClause, scOtherSequence);
    // The optional first word makes Classify ask Match for every keyword. NATURAL LEFT JOIN fails
    // here, as LEFT is neither INNER nor JOIN, and is matched by the sequence with FULL|LEFT|RIGHT
    // below.
    FSequences.Add(QStringLiteral("[NATURAL],[INNER],JOIN"), bkJoin, scOtherSequence);
    FSequences.Add(QStringLiteral("CROSS,JOIN"), bkJoin, scOtherSequence);
    FSequences.Add(QStringLiteral("[NATURAL],FULL|LEFT|RIGHT,[OUTER],JOIN"), bkJoin,
                   scOtherSequence);
    FSequences.Add(QStringLiteral("START,WITH"), bkClause, scHierarchical);
    FSequences.Add(QStringLiteral("CONNECT,BY,[NOCYCLE]"), bkClause, scHierarchical);
    // Init added "UNION,[ALL]" earlier, so UNION ALL is taken whole there; UNION alone does not
    // match that one and is caught here.
    FSequences.Add(QStringLiteral("UNION|MINUS|INTERSECT"), bkClause, scSetOperator);
}

TSimpleDB2SQLParser::TSimpleDB2SQLParser()
{
    Init();
}

void TSimpleDB2SQLParser::InitKeywords()
{
    SetClauseKeywords(QString());
    FTokenizer = std::make_unique<TDB2Tokenizer>();
    FSequences.Add(QStringLiteral("SELECT,INTO"), bkClause, scSelect);
    FSequences.Add(QStringLiteral("FETCH, FIRST"), bkClause, scOtherSequence);
    FSequences.Add(QStringLiteral("[INNER],JOIN"), bkJoin, scOtherSequence);
    FSequences.Add(QStringLiteral("FULL|LEFT|RIGHT,[OUTER],JOIN"), bkJoin, scOtherSequence);
}

// Chooses the dialect by number: 12 gives the MySQL parser and 18 the PostgreSQL one. Numbers
// without a case, such as 0, 15 or 20, give nullptr, which the caller has to test for.
std::unique_ptr<TSimpleSqlParser> CreateSimpleSqlParser(int serverType)
{
    if (serverType >= 1 && serverType <= 10)
        return std::make_unique<TSimpleIBParser>();
    switch (serverType) {
    case 11:
    case 17:
    case 21:
    case 22:
        return std::make_unique<TSimpleMSSQLParser>();
    case 12:
    case 13:
        return std::make_unique<TSimpleMySQLParser>();
    case 14:
        return std::make_unique<TSimpleOraSQlParser>();
    case 18:
        return std::make_unique<TSimplePgSQlParser>();
    case 19:
        return std::make_unique<TSimpleDB2SQLParser>();
    default:
        return nullptr;
    }
}

// Reads with the PostgreSQL rules whatever the source of the text. "select * from a.b c" gives
// "a.b", as the dotted name is one token. A FROM with a bracket behind it is passed over, so the
// first FROM inside the brackets that has a name next to it can answer instead. Without any match
// the result is an empty string.
QString FirstTableAfterFrom(const QString& sql)
{
    TSimplePgSQlParser parser;
    parser.SetText(sql);
    do {
        parser.NextBigToken();
        // The name must be the very next token; a comment between FROM and the name makes this
        // FROM fail the test.
        if (parser.Current().Kind == bkClause && parser.Current().SectionCode == scFrom &&
            parser.Next().Kind == bkName)
            return parser.Next().Text;
    } while (parser.Current().Kind != bkEnd);
    return {};
}

} // namespace harlock
