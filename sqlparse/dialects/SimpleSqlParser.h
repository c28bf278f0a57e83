#pragma once

// Clause tokens for the SQL formatter: a dialect tokenizer's tokens joined into big
// tokens (clause keywords and keyword sequences, join words, commas, brackets, AND/OR,
// CASE words, comments, strings and dotted names), each with a section code.

#include "sqlparse/dialects/Tokenizers.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

namespace harlock {

// Kinds of big tokens.
enum TBigTokenKind : uint8_t {
    bkClause = 0,  // clause keyword or clause keyword sequence
    bkKeyword = 1, // other keyword
    bkJoin = 2,    // join words, e.g. LEFT OUTER JOIN
    bkComma = 3,
    bkOpenBracket = 4,
    bkCloseBracket = 5,
    bkAndOr = 6,
    bkName = 7,         // name, number, operator or any other token
    bkLineComment = 10, // comment that ends with a line break
    bkComment = 11,
    bkSemicolon = 13,
    bkEnd = 14, // end of text
    bkString = 16,
    bkNone = 17, // cleared token
    bkCase = 33,
    bkWhen = 34,
    bkEndWord = 35,
    bkEndLoop = 36,
    bkEndIf = 37,
    bkElse = 39,
    bkEndRepeat = 40,
    bkEndCase = 41,
    bkEndWhile = 42,
};

// Section codes: the clause a keyword opens.
enum TSectionCode : uint8_t {
    scSelect = 18,
    scFrom = 19,
    scWhere = 20,
    scGroup = 21,
    scOrder = 22,
    scHaving = 23,
    scInsert = 24,
    scValues = 25,
    scUpdate = 26,
    scSet = 27,
    scDelete = 28,
    scExecute = 29,
    scInto = 30,
    scHierarchical = 31,
    scSetOperator = 32,
    scOtherSequence = 43,
    scNone = 44,
    scBegin = 45,
    scEnd = 46,
};

// A text in upper case; ASCII texts without small letters are shared, not copied.
QString UpperText(const QString& text);

// A string that views characters it does not own, as QString::fromRawData makes it, without
// a call: the characters must outlive it and every copy.
inline QString ViewString(const char16_t* data, qsizetype size)
{
    return QString(QString::DataPointer(nullptr, const_cast<char16_t*>(data), size));
}

class TBigToken {
public:
    TBigToken() { Clear(); }
    void Clear();
    void Assign(const TBigToken& other) { *this = other; }
    void Swap(TBigToken& other) noexcept
    {
        std::swap(Kind, other.Kind);
        std::swap(NewLine, other.NewLine);
        std::swap(NoQuotes, other.NoQuotes);
        Text.swap(other.Text);
        Upper.swap(other.Upper);
        LeadingBlanks.swap(other.LeadingBlanks);
        std::swap(StartPosition, other.StartPosition);
        std::swap(EndPosition, other.EndPosition);
        std::swap(StartColumn, other.StartColumn);
        std::swap(EndColumn, other.EndColumn);
        std::swap(StartLine, other.StartLine);
        std::swap(EndLine, other.EndLine);
        std::swap(SectionCode, other.SectionCode);
    }
    QString GetUpperText() const { return UpperText(Text); }
    // The token with the whitespace before it.
    QString FullText() const { return LeadingBlanks + Text; }

    uint8_t Kind = bkNone;
    bool NewLine = false;
    bool NoQuotes = false; // Text is known to hold no quote character
    QString Text;
    QString Upper; // Text in upper case, as the parser read it
    QString LeadingBlanks;
    int32_t StartPosition = 0;
    int32_t EndPosition = 0;
    int32_t StartColumn = 0;
    int32_t EndColumn = 0;
    int32_t StartLine = 1;
    int32_t EndLine = 1;
    uint8_t SectionCode = scNone;
};

class TWordSequenceItem {
public:
    // Words split at commas and blanks; "[W]" is optional, "A|B" lists alternatives.
    TWordSequenceItem(const QString& sequence, uint8_t resultKind, uint8_t sectionCode);

    QStringList Words;
    int32_t WordCount = 0;
    int32_t CurrentWord = 0;
    uint8_t SectionCode = scNone;
    uint8_t ResultKind = bkClause;
    // The current word: plain, a choice of alternatives, or optional.
    enum : uint8_t { wmPlain = 0, wmAlternatives = 1, wmOptional = 2 };
    uint8_t Mode = wmPlain;
    QString MatchedText;

    // How a word of the sequence takes an upper-cased token text.
    static bool IsOptional(const QString& word) { return word.startsWith(u'['); }
    static bool IsAlternatives(const QString& word) { return word.contains(u'|'); }
    static bool Fits(const QString& word, const QString& upper);
};

class TWordSequenceColl {
public:
    void Add(const QString& sequence, uint8_t resultKind, uint8_t sectionCode);
    // Tries the sequences whose first word fits the current keyword of the tokenizer;
    // the first full match wins. The tokenizer ends on the last token taken, or is put
    // back on the keyword.
    TWordSequenceItem* Match(TTokenizer& tokenizer);
    // The same with the keyword's upper-case text already made.
    TWordSequenceItem* Match(TTokenizer& tokenizer, const QString& upper);

    std::vector<TWordSequenceItem> Items;
    int32_t CurrentItem = -1;
    QString StartWord;

private:
    void IndexFirstWords();
    QStringList FirstWords; // words that can begin an item
    size_t FIndexed = size_t(-1);
    bool Try(TWordSequenceItem& item, TTokenizer& tokenizer);
};

class TSimpleSqlParser {
public:
    virtual ~TSimpleSqlParser();

    void SetText(const QString& text);
    void Reset();
    void NextBigToken();
    virtual void ReadObjectName(QString& name);
    void SetTokenizerOption(uint8_t option);
    bool IsNewLine() const;

    TBigToken& Previous() { return *FPrevious; }
    TBigToken& Current() { return *FCurrent; }
    TBigToken& Next() { return *FNext; }
    int32_t Count() const { return FCount; }
    int32_t TabWidth() const { return FTabWidth; }
    void SetTabWidth(int32_t width) { FTabWidth = width; }
    TTokenizer* Tokenizer() const { return FTokenizer.get(); }
    const QString& Text() const { return FText; }
    // A token text in upper case; the parser's recent words keep theirs.
    QString UpperOf(const QString& text);
    // Token texts (Text, LeadingBlanks, and Upper where it is the same) as views of the
    // parser's text instead of copies: valid until the next SetText or Reset. A keyword's
    // Upper then views the tokenizer's keyword list, valid until its next SetKeywords.
    void SetTextViews(bool on) { FViews = on; }

protected:
    TSimpleSqlParser() = default;
    // Run by each dialect's constructor: fills the lists and creates the tokenizer.
    void Init();
    virtual void InitKeywords() = 0;
    void SetClauseKeywords(const QString& extra);

    // Word classes of the keyword lists (clause, join, AND/OR, CASE words) and the
    // words that begin a sequence, made once the dialect has filled the lists.
    void IndexWordClasses();
    QHash<QString, uint8_t> FWordClasses;
    // The word classes by keyword number of the tokenizer's keyword list, made when first
    // needed for the list (and again when the list changes).
    std::vector<uint8_t> FKeywordClasses;
    const TKeywordList* FClassesOf = nullptr;
    uint32_t FClassesSerial = 0;
    void IndexKeywordClasses(const TKeywordList& list);
    QStringList FAndOrWords;
    QStringList FJoinWords;
    QStringList FClauseWords;
    TWordSequenceColl FSequences;
    // The previous, current and next token: they take turns as the parser steps on.
    TBigToken FTokens[3];
    TBigToken* FPrevious = &FTokens[0];
    TBigToken* FCurrent = &FTokens[1];
    TBigToken* FNext = &FTokens[2];
    int32_t FTabWidth = 4;
    int32_t FCount = 0;
    QString FText;
    bool FStarted = false;
    std::unique_ptr<TTokenizer> FTokenizer;

private:
    // The recent short texts of tokens and blanks, one per hash slot, so that a repeated
    // word shares one string and is upper-cased once.
    struct TWordSlot {
        QString Text;
        QString Upper;
    };
    static constexpr size_t WordSlots = 4096;
    static constexpr qsizetype MaxCachedWord = 40;
    std::vector<TWordSlot> FWords;
    static constexpr size_t NoSlot = size_t(-1);
    static size_t SlotOf(QStringView text);
    // The text, shared with its slot; slot: where it is kept, or NoSlot.
    QString Cached(QStringView text, size_t* slot = nullptr);
    QString UpperOfSlot(size_t slot);
    // The slot that holds the text, filled with it when it held another.
    size_t SlotFor(QStringView text);
    // The text of a token that views the parser's text.
    QString TextOf(QStringView text) const
    {
        return FViews ? ViewString(text.utf16(), text.size()) : text.toString();
    }
    // Upper case of a text when token texts are views: the text itself when it has no
    // small letters.
    QString UpperOfView(const QString& text);
    bool FViews = false;
    bool FUpperSet = false; // Classify has set the token's Upper
    bool FBlankBreak = false; // the blanks before the token read last hold a line feed
    bool FSequenceForAnyWord = false; // a sequence may begin with any word
    size_t FTextSlot = NoSlot;        // slot of the text Classify read last

    void ReadBigToken(TBigToken& token);
    void Classify(TBigToken& token);
};

class TSimpleIBParser : public TSimpleSqlParser {
public:
    TSimpleIBParser();

protected:
    void InitKeywords() override;
};

class TSimpleMySQLParser : public TSimpleSqlParser {
public:
    TSimpleMySQLParser();

protected:
    void InitKeywords() override;
};

class TSimplePgSQlParser : public TSimpleSqlParser {
public:
    TSimplePgSQlParser();
    void ReadObjectName(QString& name) override;

protected:
    void InitKeywords() override;
};

class TSimpleMSSQLParser : public TSimpleSqlParser {
public:
    TSimpleMSSQLParser();

protected:
    void InitKeywords() override;
};

class TSimpleOraSQlParser : public TSimpleSqlParser {
public:
    TSimpleOraSQlParser();

protected:
    void InitKeywords() override;
};

class TSimpleDB2SQLParser : public TSimpleSqlParser {
public:
    TSimpleDB2SQLParser();

protected:
    void InitKeywords() override;
};

// The parser of the dialect a numeric server-type code selects; none for the codes
// without a formatter.
std::unique_ptr<TSimpleSqlParser> CreateSimpleSqlParser(int serverType);

// The first table named after FROM in a query text, as the data grid reads it; empty
// when there is none.
QString FirstTableAfterFrom(const QString& sql);

} // namespace harlock
