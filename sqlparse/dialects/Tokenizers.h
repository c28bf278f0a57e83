#pragma once

// Tokenizers of six SQL dialects: words, quoted texts, operators, comments and the end
// of the text, each with its leading blanks, line, column and position. Everything a
// dialect changes is configuration installed by its InitSyntax.

#include "foundation/util/Exception.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <cstdint>
#include <memory>
#include <vector>

namespace harlock {

// Kind flags of a token.
enum TTokenKind : uint16_t {
    tkWord = 1,       // bare word that is neither keyword nor identifier
    tkIdentifier = 2, // identifier characters only, or a quoted identifier
    tkString = 4,     // quoted text
    tkOperator = 8,   // operator or delimiter
    tkComment = 16,
    tkEOF = 32,        // end of text
    tkQuoted = 128,    // with tkIdentifier and/or tkString
    tkKeyword = 256,   // replaces every other bit of a bare word
    tkDelimiter = 512, // single-character delimiter, with tkOperator
};

// Raised by NextToken at the end of the text when abort-at-end is set; ends the
// caller's operation without a message.
class ETokenizerAbort : public EQuietException {
public:
    ETokenizerAbort() : EQuietException(QStringLiteral("End of text")) {}
};

class TToken {
public:
    TToken() { Clear(); }
    void Assign(const TToken& other) { *this = other; }
    void Clear();

    QString Text() const { return FSource.mid(FTextStart, FTextLength); }
    QStringView TextView() const { return QStringView(FSource).mid(FTextStart, FTextLength); }
    QString LeadingBlanks() const { return FSource.mid(FBlankStart, FBlankLength); }
    QStringView LeadingBlanksView() const
    {
        return QStringView(FSource).mid(FBlankStart, FBlankLength);
    }
    int32_t Column() const { return FColumn; }
    int32_t Line() const { return FLine; }
    int32_t Position() const { return FPosition; }
    uint16_t Kind() const { return FKind; }
    bool HasKind(uint16_t flags) const { return (FKind & flags) != 0; }
    bool Complete() const { return FComplete != 0; }
    // Number of the keyword in the tokenizer's keyword list, or -1: set for the keywords
    // the tokenizer looks up as it reads a word.
    int32_t KeywordIndex() const { return FKeyword; }

    void SetKind(uint16_t kind) { FKind = kind; }

private:
    friend class TTokenizer;
    QString FSource; // the text the token was read from (shared)
    qsizetype FTextStart = 0;
    qsizetype FTextLength = 0;
    qsizetype FBlankStart = 0;
    qsizetype FBlankLength = 0;
    int32_t FColumn = 0;
    int32_t FLine = 1;
    int32_t FPosition = 0;
    int32_t FKeyword = -1;
    uint16_t FKind = tkWord;
    uint8_t FComplete = 1;
};

// What a quoted token is: bits of TIdentifierQuote::Kind.
enum TQuoteKind : uint8_t { qkIdentifier = 1, qkString = 2, qkBoth = qkIdentifier | qkString };

struct TIdentifierQuote {
    char16_t OpenChar = 0;
    char16_t CloseChar = 0;
    uint8_t Doubling = 1;
    uint8_t Kind = qkString; // TQuoteKind
    uint8_t BackslashEscape = 0;
};

struct TCommentString {
    QString OpenText;
    QString CloseText;
    int32_t Nesting = 0;
};

struct TOperator {
    QString Text;
};

// A 256-bit character set; characters above 255 are in none.
class TCharSet256 {
public:
    void Clear() { FBits[0] = FBits[1] = FBits[2] = FBits[3] = 0; }
    void Add(char16_t c)
    {
        if (c < 256)
            FBits[c >> 6] |= uint64_t(1) << (c & 63);
    }
    void Remove(char16_t c)
    {
        if (c < 256)
            FBits[c >> 6] &= ~(uint64_t(1) << (c & 63));
    }
    void Add(const char* chars)
    {
        for (; *chars; ++chars)
            Add(char16_t(uint8_t(*chars)));
    }
    void Remove(const char* chars)
    {
        for (; *chars; ++chars)
            Remove(char16_t(uint8_t(*chars)));
    }
    bool Contains(char16_t c) const { return c < 256 && (FBits[c >> 6] >> (c & 63)) & 1; }

private:
    uint64_t FBits[4] = {0, 0, 0, 0};
};

// Case-insensitive keyword set: a sorted list for enumeration and a hash for look-ups.
class TKeywordList {
public:
    void SetKeywords(const QString& commaText);
    bool Contains(QStringView word) const { return Contains(word, Hash(word)); }
    // With the hash of HashStep over the word's characters.
    bool Contains(QStringView word, uint32_t hash) const { return IndexOf(word, hash) >= 0; }
    // The number of the word in Words(), or -1.
    int IndexOf(QStringView word, uint32_t hash) const;
    static constexpr uint32_t HashSeed = 2166136261u;
    static uint32_t HashStep(uint32_t hash, char16_t c);
    const QStringList& Words() const { return FWords; }
    // Differs between the fillings of any lists; copies keep it.
    uint32_t Serial() const { return FSerial; }

private:
    static uint32_t Hash(QStringView word);
    static bool SameAscii(QStringView upper, QStringView word);
    QStringList FWords;      // upper case, sorted
    std::vector<int> FSlots; // indices into FWords + 1; 0 = empty
    uint32_t FMask = 0;
    qsizetype FMaxLength = 0;
    TCharSet256 FFirstChars;
    uint32_t FSerial = 0;
};

class TTokenizer : public QObject {
    Q_OBJECT
public:
    // Reading states of ReadToken.
    enum TReadState : uint8_t { rsWord, rsQuoted, rsComment, rsOperator, rsEOF };

    explicit TTokenizer(QObject* owner = nullptr);
    TTokenizer(bool skipComments, bool abortAtEnd);
    ~TTokenizer() override;

    // Dialect codes.
    enum { dlMySQL = 1, dlPgSQL = 2, dlMSSQL = 3, dlIB = 4, dlDB2 = 5, dlOracle = 6 };
    virtual int GetDialect() const = 0;

    void SetText(const QString& text);
    void SetTextOnly(const QString& text);
    void ReplaceText(const QString& text);
    const QString& Text() const { return FText; }

    TToken& NextToken();
    TToken& PeekToken();
    void MarkRestart();
    void GoBack();
    void SavePosition();
    void RestorePosition();
    void Reset();

    bool AtEnd() const { return FPos > FLength; }
    QChar CurrentChar() const { return CharAt(FPos); }
    QChar PrevChar() const { return CharAt(FPos - 1); }
    QChar NextChar() const { return CharAt(FPos + 1); }
    QChar CharAt(int index) const
    {
        return index >= 1 && index <= FLength ? FData[index - 1] : QChar(0);
    }
    void Advance()
    {
        ++FPos;
        if (FPos <= FLength) {
            if (FData[FPos - 2] == u'\n') {
                FColumn = 1;
                ++FLine;
            } else {
                ++FColumn;
            }
        }
    }

    void SetKeywords(const QString& commaText) { FKeywords.SetKeywords(commaText); }
    const QStringList& Keywords() const { return FKeywords.Words(); }
    // The list ReadToken looks words up in; KeywordIndex numbers its words.
    const TKeywordList& KeywordSource() const { return *FKeywordSource; }
    TIdentifierQuote& AddQuote(char16_t open, char16_t close, uint8_t kind, uint8_t doubling = 1);
    TCommentString& AddComment(const QString& open, const QString& close, int32_t nesting);
    TOperator& AddOperator(const QString& text);
    TIdentifierQuote* FindQuote(QChar c);
    const TCommentString* FindComment(const QString& text, int pos) const;
    const TOperator* FindOperator(const QString& text, int pos) const;

    virtual bool IsKeyword(QStringView word) const;
    virtual bool IsIdentifier(QStringView word) const;
    virtual bool IsIdentChar(QChar c) const;
    virtual bool MatchText(const QString& text, int start) const;

    TToken& Current() { return FCurrent; }
    TToken& Next() { return FNext; }
    int Position() const { return FPos; }
    int Line() const { return FLine; }
    int Column() const { return FColumn; }
    int BlankCount() const { return FBlankCount; }
    bool SkipComments() const { return FSkipComments; }
    void SetSkipComments(bool on) { FSkipComments = on; }
    bool AbortAtEnd() const { return FAbortAtEnd; }
    void SetAbortAtEnd(bool on) { FAbortAtEnd = on; }

    TCharSet256& Whitespace() { return FWhitespace; }
    TCharSet256& OperatorChars() { return FOperatorChars; }
    TCharSet256& Delimiters() { return FDelimiters; }

protected:
    // Word rules of the dialects (bits of FWordRules).
    enum : uint8_t {
        wrQuoteStartsString = 1,  // a single quote inside a word starts a string (N'…')
        wrQuoteEscapes = 2,       // …and that string takes backslash escapes
        wrQuoteAfterEndsWord = 4, // a word ends in front of a quote
        wrDotQuoteIdentifier = 8, // a double quote after "." starts a quoted identifier
    };

    virtual void ReadToken();
    virtual void InitSyntax();
    virtual bool HandleChar(int start, TReadState& state, bool& done);
    virtual bool FinishToken(int start, TToken& token);
    virtual bool ReadSingleOperator();
    // Called once per token before reading it.
    virtual void BeginToken() {}

    void Init();
    // Character classes of the first 256 characters, from the sets and collections; the
    // sets' changes take effect with the next text.
    void BuildClassTable();
    uint8_t ClassOf(char16_t c) const { return c < 256 ? FClass[c] : 0; }
    enum : uint8_t {
        ccWhitespace = 1,
        ccOperator = 2,
        ccQuote = 4,
        ccComment = 8,
        ccOperatorStart = 16,
        ccIdent = 32,
        ccWordSpecial = 64, // a word rule or HandleChar may act on it inside a word
        ccSlowStart = 128,  // a word starting with it is read character by character
    };
    void BecomeQuoted(TIdentifierQuote* quote, int nesting);

    TCharSet256 FWhitespace;
    TCharSet256 FOperatorChars;
    TCharSet256 FDelimiters;
    TCharSet256 FExtraIdentChars;
    TCharSet256 FQuoteOpeners;   // first characters of the quote pairs
    TCharSet256 FCommentOpeners; // first characters of the comment pairs
    TCharSet256 FOperatorStarts; // first characters of the operators
    TCharSet256 FWordSpecials;   // see ccWordSpecial
    TCharSet256 FSlowStarts;     // see ccSlowStart
    std::vector<TOperator> FOperators;
    std::vector<std::unique_ptr<TIdentifierQuote>> FQuotes;
    std::vector<TCommentString> FComments;
    TKeywordList FKeywords;
    const TKeywordList* FKeywordSource = &FKeywords; // the list ReadToken consults
    uint8_t FClass[256] = {};
    TToken FCurrent;
    TToken FNext;
    TToken FRestart;
    QString FText;
    const QChar* FData = nullptr;
    int FLength = 0;
    int FPos = 1;
    int FLine = 1;
    int FColumn = 1;
    int FTokLine = 1;
    int FTokColumn = 1;
    int FTokPos = 1;
    int FBlankCount = 0;
    int FSavedLine = 1, FSavedColumn = 1, FSavedPos = 1;
    int FRestartLine = 1, FRestartColumn = 1, FRestartPos = 1;
    bool FSkipComments = false;
    bool FAbortAtEnd = false;
    bool FHandlesChars = false; // the dialect overrides HandleChar
    uint8_t FWordRules = 0;

    // State of the token being read.
    TIdentifierQuote* FQuote = nullptr;
    int FNesting = 0;
    bool FEscapesNow = false;
};

class TIBTokenizer : public TTokenizer {
    Q_OBJECT
public:
    explicit TIBTokenizer(QObject* owner = nullptr);
    TIBTokenizer(bool skipComments, bool abortAtEnd);
    int GetDialect() const override { return dlIB; }

protected:
    void InitSyntax() override;
};

class TIBTokenizerEx : public TIBTokenizer {
    Q_OBJECT
public:
    explicit TIBTokenizerEx(QObject* owner = nullptr);
    TIBTokenizerEx(bool skipComments, bool abortAtEnd);

protected:
    void InitSyntax() override;
};

class TMySQLTokenizer : public TTokenizer {
    Q_OBJECT
public:
    explicit TMySQLTokenizer(QObject* owner = nullptr);
    TMySQLTokenizer(bool skipComments, bool abortAtEnd);
    int GetDialect() const override { return dlMySQL; }
    bool IsKeyword(QStringView word) const override;
    // The keyword list shared by every MySQL tokenizer.
    static const TKeywordList& SharedKeywords();

protected:
    void InitSyntax() override;
};

class TMySQLTokenizerEx : public TMySQLTokenizer {
    Q_OBJECT
public:
    explicit TMySQLTokenizerEx(QObject* owner = nullptr);
    TMySQLTokenizerEx(bool skipComments, bool abortAtEnd);
};

class TPgSQLTokenizer : public TTokenizer {
    Q_OBJECT
public:
    explicit TPgSQLTokenizer(QObject* owner = nullptr);
    TPgSQLTokenizer(bool skipComments, bool abortAtEnd);
    int GetDialect() const override { return dlPgSQL; }
    bool MatchText(const QString& text, int start) const override;

    bool DollarQuoting() const { return FDollarQuoting != 0; }
    void SetDollarQuoting(bool on) { FDollarQuoting = on ? 1 : 0; }
    const QString& DollarTag() const { return FDollarTag; }

protected:
    void InitSyntax() override;
    bool HandleChar(int start, TReadState& state, bool& done) override;
    bool FinishToken(int start, TToken& token) override;
    bool ReadSingleOperator() override;
    void BeginToken() override;

private:
    bool IsPgOperatorChar(QChar c) const { return FPgOperatorChars.Contains(c.unicode()); }
    TCharSet256 FPgOperatorChars;
    uint8_t FDollarQuoting = 1;
    QString FDollarTag;
    bool FTagged = false;
    // The run of operator characters MatchText read last (null when another token came
    // between): its text, where it starts, one past its end, and its last special
    // character and last one other than + and -.
    mutable const QChar* FRunData = nullptr;
    mutable int FRunLength = -1;
    mutable int FRunStart = 0;
    mutable int FRunEnd = 0;
    mutable int FRunLastSpecial = 0;
    mutable int FRunLastPlain = 0;
    mutable int FRunNext = 0; // where the token after the last operator of the run begins
};

class TMSSQLTokenizer : public TTokenizer {
    Q_OBJECT
public:
    explicit TMSSQLTokenizer(QObject* owner = nullptr);
    TMSSQLTokenizer(bool skipComments, bool abortAtEnd);
    int GetDialect() const override { return dlMSSQL; }

protected:
    void InitSyntax() override;
};

class TMSSQLTokenizerEx : public TMSSQLTokenizer {
    Q_OBJECT
public:
    explicit TMSSQLTokenizerEx(QObject* owner = nullptr);
    TMSSQLTokenizerEx(bool skipComments, bool abortAtEnd);

protected:
    void InitSyntax() override;
};

class TDB2Tokenizer : public TTokenizer {
    Q_OBJECT
public:
    explicit TDB2Tokenizer(QObject* owner = nullptr);
    TDB2Tokenizer(bool skipComments, bool abortAtEnd);
    int GetDialect() const override { return dlDB2; }

protected:
    void InitSyntax() override;
};

class TOraTokenizer : public TTokenizer {
    Q_OBJECT
public:
    explicit TOraTokenizer(QObject* owner = nullptr);
    TOraTokenizer(bool skipComments, bool abortAtEnd);
    int GetDialect() const override { return dlOracle; }

protected:
    void InitSyntax() override;
};

class TOraTokenizerEx : public TOraTokenizer {
    Q_OBJECT
public:
    explicit TOraTokenizerEx(QObject* owner = nullptr);
    TOraTokenizerEx(bool skipComments, bool abortAtEnd);

protected:
    void InitSyntax() override;
};

} // namespace harlock
