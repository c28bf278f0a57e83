#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace harlock {

class TAutoFreeContainer;

// An object that lives in a reusable pool.
class TAutoFree {
public:
    virtual ~TAutoFree() = default;
    uint8_t Kind = 0;
    TAutoFreeContainer* Owner = nullptr;
};

// A pool of TAutoFree objects reused in order after a reset.
class TAutoFreeContainer {
public:
    static constexpr int32_t Growth = 128;

    virtual ~TAutoFreeContainer() = default;
    // Makes every item available again without freeing anything.
    void ResetContainer() { FNextIndex = 0; }
    int32_t Capacity() const { return int32_t(FItems.size()); }
    int32_t InUse() const { return FNextIndex; }

protected:
    // The next pooled item: reused when it has the kind, else replaced by make().
    TAutoFree* TakeItem(uint8_t kind, const std::function<std::unique_ptr<TAutoFree>()>& make);

private:
    std::vector<std::unique_ptr<TAutoFree>> FItems;
    int32_t FNextIndex = 0;
};

// One lexeme; doubles as a syntax-tree node.
class TLexValue : public TAutoFree {
public:
    void AddChild(TLexValue* child);
    void ClearChildren() { Children.clear(); }

    std::vector<TLexValue*> Children;
    int64_t StartPosition = 0; // 1-based
    int64_t EndPosition = 0;   // exclusive
    int32_t Line = 0;
    int32_t Column = 0;
    int32_t Code = 0;
    const void* Source = nullptr;
};

// Token codes shared by the lexers.
enum : int32_t {
    lxEnd = 0,
    lxMalformed = -1,
    lxBlank = 32,
    lxTerminator = 59,
    lxNumber = 454,
    lxIdentifier = 456,
    lxString = 457,
    lxIntroducer = 458,
    lxDirective = 606,
};

// Asked for more text when a lexer reaches the end of its text: may replace the
// text pointer and answers the new length (or the old one).
using TLexerTextProvider = std::function<int64_t(const char16_t*& text, int64_t length)>;
TLexerTextProvider& ThreadLexerTextProvider();

// Generic tokenizer over wide text that it does not own.
class TLexer : public TAutoFreeContainer {
public:
    TLexer();
    ~TLexer() override;

    virtual void Reset();
    virtual void ResetToken(TLexValue* value, bool clear);
    virtual TLexValue* CreateLexValue() const;
    virtual int32_t ReadLexeme() = 0;
    virtual TLexValue* NewLexValue(uint8_t kind);

    void SetSource(const char16_t* text, int64_t length);
    // The string must outlive the lexer's use of it.
    void SetSource(const QString& text);
    void Rewind(int64_t position);
    int32_t PeekLexeme(QString* text = nullptr);
    // Moves past the token that the last PeekLexeme read from the current
    // position, without reading it again; false when there is none to take.
    bool TakePeeked(int32_t& code)
    {
        if (!FPeekValid || FPeekFrom != FCurrentPosition)
            return false;
        FPeekValid = false;
        RestoreState(FPeekAfter);
        code = FPeekCode;
        return true;
    }
    char16_t NextChar();
    char16_t PeekChar() { return PeekCharAt(0); }
    char16_t PeekCharAt(int64_t offset)
    {
        const int64_t index = FCurrentPosition - 1 + offset;
        if (index >= 0 && index < FTextLength && FText)
            return FText[index];
        return PeekCharBeyond(index);
    }
    void ScanWhile(const std::function<bool(char16_t)>& inSet);
    QString GetTokenText() const;
    QString GetTokenTextUpper() const;

    // The 1-based start and the end of the token the last PeekLexeme read.
    int64_t PeekStart() const { return FPeekStart; }
    int64_t PeekEnd() const { return FPeekEnd; }
    int64_t TokenStart() const { return FTokenStart; }
    int64_t TokenEnd() const { return FTokenEnd ? FTokenEnd : FCurrentPosition; }
    int64_t CurrentPosition() const { return FCurrentPosition; }
    int32_t Line() const { return FLine; }
    int32_t TokenColumn() const { return FTokenStartColumn; }
    int32_t CurrentCode() const { return FCurrentCode; }
    int32_t PreviousCode() const { return FPreviousCode; }
    bool QuotedIdentifier() const { return FQuotedIdentifier; }
    const QString& Terminator() const { return FTerminator; }
    void SetTerminator(const QString& terminator) { FTerminator = terminator; }
    int64_t TextLength() const { return FTextLength; }
    const char16_t* Text() const { return FText; }

    // Names defined for conditional text; conditional text is off without it.
    std::unique_ptr<QStringList> SymbolList;

protected:
    struct TState {
        int64_t Position, TokenStart, TokenEnd, LineStart;
        int32_t Line, Column, TokenColumn, PreviousCode, CurrentCode;
        bool QuotedIdentifier;
    };
    TState SaveState() const;
    void RestoreState(const TState& state);

    int64_t FTextLength = 0;
    bool FQuotedIdentifier = false;
    int32_t FTokenStartColumn = 1;
    int32_t FColumn = 1;
    bool FCondition = false;
    bool FInsideDirective = false;
    int32_t FLine = 1;
    int64_t FLineStart = 1;
    int64_t FCurrentPosition = 1;
    int32_t FPreviousCode = 0;
    int32_t FCurrentCode = 0;
    QString FTerminator;
    int64_t FTokenEnd = 0;
    int64_t FTokenStart = 1;
    const char16_t* FText = nullptr;
    bool FPeekMode = false;
    int64_t FPeekStart = 0;
    int64_t FPeekEnd = 0;
    // The state after the last peeked token, and where that peek started.
    bool FPeekValid = false;
    int64_t FPeekFrom = 0;
    int32_t FPeekCode = 0;
    TState FPeekAfter{};

private:
    char16_t PeekCharBeyond(int64_t index);
};

} // namespace harlock
