#pragma once

#include "foundation/util/Exception.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace harlock {

// Cuts SQL script text into statements at the current terminator, passing over
// comments and quoted texts (also q'…' literals) under every terminator and,
// under ";", the PSQL blocks BEGIN…END, CASE…END and DECLARE…";". Works on a
// fixed buffer that the owner refills on demand, so memory stays constant
// whatever the script size. Positions are 1-based character positions in the
// whole script.
class TIBStatementParser {
public:
    static constexpr int64_t BufferSize = 102452;
    static constexpr int64_t RefillSize = 102400;
    static constexpr int64_t RefillThreshold = 50;

    struct TDelimiter {
        QString Opening;
        QString OpeningUpper;
        uint8_t SkipContent = 0;
        uint8_t Comment = 0;
        QString Closing;
        // Views of the texts for the token loop.
        const char16_t* OpeningData = nullptr;
        int64_t OpeningLength = 0;
        const char16_t* ClosingData = nullptr;
        int64_t ClosingLength = 0;
    };

    // The owner writes up to room characters (never more than RefillSize) at
    // writePosition, advances it past them, and sets endOfData when no more text
    // is left. A handler that writes fewer is called again while the buffer
    // holds too little to cut a token.
    using TRefillHandler = std::function<void(
        TIBStatementParser& splitter, char16_t*& writePosition, int64_t room, bool& endOfData)>;

    TIBStatementParser();
    ~TIBStatementParser();
    TIBStatementParser(const TIBStatementParser&) = delete;
    TIBStatementParser& operator=(const TIBStatementParser&) = delete;

    void Reset();
    void SetTerminator(const QString& terminator);
    const QString& Terminator() const { return FTerminator; }
    // Finds the next statement; endOfText is set only when the text ran out.
    void ReadStatement(bool& endOfText);
    void SelectDelimiter(int index);
    void AddDelimiter(const QString& opening, const QString& closing, uint8_t skipContent,
                      uint8_t comment);
    void ClearDelimiters();
    int DelimiterCount() const { return int(FDelimiters.size()); }
    const TDelimiter& Delimiter(int index) const { return FDelimiters.at(size_t(index)); }
    int CurrentDelimiter() const { return FDelimiterIndex; }

    // 0 = no statement.
    int64_t StatementStart() const { return FStatementStart; }
    // The terminator's first character, or the end of the text.
    int64_t EndPosition() const { return FCurrentPosition; }
    int64_t CurrentPosition() const { return FCurrentPosition; }
    int64_t NextStatementStart() const { return FNextStatementStart; }
    // The text after the last statement's terminator up to the next blank, on
    // the same line; nothing is consumed.
    QString WordAfterTerminator();
    int32_t StartLine() const { return FStartLine; }
    int32_t CurrentLine() const { return FCurrentLine; }

    // Set by the owner before Reset.
    TRefillHandler OnRefill;
    // The owning thread's stop request; polled once per token.
    std::function<bool()> StopRequested;

private:
    // Whether text remains at the read position; refills near the buffer end.
    bool Refill()
    {
        if (FReadPosition < FSafeEnd)
            return true;
        return RefillSlow();
    }
    bool RefillSlow();
    void UpdateSafeEnd();
    bool BeginsToken(const char16_t* p, bool seen) const;
    int64_t TokenLength(const char16_t* p) const;
    bool StartsWithTerminator(const char16_t* p) const;
    int FindDelimiter(const char16_t* token, int64_t length) const;
    void PassOver();
    void Select(int index);
    void UpdateWordFilter();
    static uint8_t BaseClass(char16_t c);
    static bool IsWordStart(char16_t c);
    // The kind of the previous significant token of a statement.
    enum : uint8_t { ptNone, ptOther, ptCreate, ptAlterAtStart };
    void SkipPlainText(uint8_t& previous);
    void SkipTo(const char16_t* closing, int64_t closingLength, int64_t passCount);
    static void Prepare(TDelimiter& delimiter);

    // Closing text of the current pair (points into the delimiter list).
    const char16_t* FClosing = nullptr;
    int64_t FClosingLength = 0;
    char16_t FClosingFirst = 0;
    bool FCurrentIsComment = false;
    int FDelimiterIndex = 0;
    int64_t FNextStatementStart = 0;
    std::unique_ptr<char16_t[]> FBuffer;
    int64_t FCount = 0;
    char16_t* FReadPosition = nullptr;
    std::vector<TDelimiter> FDelimiters;
    int64_t FStatementStart = 0;
    int64_t FCurrentPosition = 0;
    int32_t FStartLine = 0;
    int32_t FCurrentLine = 1;

    QString FTerminator;
    char16_t FTerminatorFirst = 0;
    bool FEndOfData = false;
    // Below this the buffer holds enough unread text without a refill.
    const char16_t* FSafeEnd = nullptr;
    // Quick rejection of tokens that open no pair.
    uint64_t FOpeningFirst[2] = {};
    int64_t FOpeningMaxLength = 0;
    // Per word length (15 = longer), the upper-case first letters of words
    // the token loop must see.
    uint64_t FSignificantWords[16] = {};
    uint8_t FClass[128] = {};
    int FCaseIndex = -1;
    int FDeclareIndex = -1;
    int FBeginIndex = -1;
    std::vector<int> FStack;
};

} // namespace harlock
