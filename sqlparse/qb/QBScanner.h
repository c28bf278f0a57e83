#pragma once

// The query builder's tokenizer: TQBScanner walks one text character by character and
// knows quotes and brackets; TQBSQLScanner turns the text into classified SQL tokens
// with line, column and the spacing before each token, and carries a dialect's word
// lists and quoting rules. EQBParserError is the query builder's parse error.

#include "platform/Exception.h"

#include <QFlags>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <tuple>

namespace harlock {

enum TQBTokenKind : uint16_t {
    qtkKeyword = 0x0001,
    qtkFunction = 0x0002,
    qtkDelimiter = 0x0004,
    qtkNumber = 0x0008,
    qtkDecimal = 0x0010,
    qtkString = 0x0020,
    qtkQuoteMark = 0x0040,
    qtkBlank = 0x0080,
    qtkLineBreak = 0x0100,
    qtkEnd = 0x0200,
    qtkIdentifier = 0x0400,
    qtkArithmetic = 0x0800,
    qtkComparison = 0x1000,
    qtkBoolean = 0x2000,
    qtkExtraOperator = 0x4000,
};
Q_DECLARE_FLAGS(TQBTokenKinds, TQBTokenKind)
Q_DECLARE_OPERATORS_FOR_FLAGS(TQBTokenKinds)

// Error codes of EQBParserError.
enum : int {
    qbeInvalidToken = 1,
    qbeUnexpectedEnd = 2,
    qbeUnterminatedString = 3,
    qbeFieldNotFound = 4,
    qbeInadmissibleJoin = 5,
    qbeGeneral = 6,
    qbeOnlySelect = 8,
    qbeOrderByToken = 9,
    qbeGroupByToken = 10,
    qbeSecondStatement = 11,
};

class EQBParserError : public Exception {
public:
    EQBParserError(int code, int line, int position, const QString& token);

    int Code() const { return FCode; }
    int Line() const { return FLine; }
    int Position() const { return FPosition; }
    const QString& Token() const { return FToken; }

    // 0-based offset of the token in the whole text of the owner (subquery offsets
    // added); -1 when unknown.
    int Offset = -1;
    // The error was handed to the parser's error event already.
    bool Reported = false;

    // The localized message of a code, with the token, position and line filled in.
    static QString MessageOf(int code, int line, int position, const QString& token);

private:
    int FCode;
    int FLine;
    int FPosition;
    QString FToken;
};

// A loop of the scanner or parser that did not get on; reported as "General parsing
// error".
class EPassCountError : public EQBParserError {
public:
    EPassCountError(int line, int position, const QString& token)
        : EQBParserError(qbeGeneral, line, position, token)
    {
    }
};

class TQBScanner {
public:
    TQBScanner();
    virtual ~TQBScanner() = default;
    TQBScanner(const TQBScanner&) = delete;
    TQBScanner& operator=(const TQBScanner&) = delete;

    QString Text;
    int BaseOffset = 0;
    int Position = 1;
    int TextLength = 0;
    QString Token;
    int BracketLevel = 0;
    bool InQuote = false;
    QChar QuoteChar;

    virtual bool IsLetter(QChar ch) const;
    virtual bool IsDelimiter(QChar ch) const;
    virtual bool IsDigit(QChar ch) const;
    virtual bool IsQuote(QChar ch) const;
    virtual bool IsBlank(QChar ch) const;
    virtual void PeekToken(QString& text);
    virtual bool IsOpenBracket(QChar ch) const;
    virtual bool IsCloseBracket(QChar ch) const;
    virtual void Reset();
    virtual void FirstToken(QString& text);
    virtual void NextToken(QString& text) = 0;
    virtual QChar ClosingQuote(QChar ch) const;
    virtual void Skip(int count);

    void SetText(const QString& text);

protected:
    // The character at the 1-based position, 0 outside the text.
    QChar CharAt(int position) const
    {
        return position >= 1 && position <= TextLength ? Text[position - 1] : QChar();
    }
    // Quote test used by Skip.
    virtual bool IsSkipQuote(QChar ch) const { return IsQuote(ch); }
};

class TQBSQLScanner : public TQBScanner {
public:
    TQBSQLScanner();
    // Fills the word lists from the text getters; a dialect's constructor calls it
    // again after its own getters are in place.
    void LoadLists();

    TQBTokenKinds Kind;
    TQBTokenKinds PeekedKind;
    QStringList Keywords;
    QStringList Functions;
    QStringList ExtraOperators;
    QStringList ComparisonOperators;
    QStringList ComparisonOperators2;
    QStringList ArithmeticOperators;
    QStringList Quantifiers;
    QStringList ExistsWords;
    int Line = 1;
    int Column = 1;
    int LineOffset = 1;
    int ColumnOffset = 1;
    int BlanksBefore = 0;
    bool EmptyQuotePending = false;
    bool QuoteIdentifiers = true;
    bool ConvertFieldNames = false;
    QString TrueText;
    QString FalseText;

    // Where the token last returned begins: 1-based index into Text, and the line and
    // column (offsets included).
    int TokenStart = 1;
    int TokenLine = 1;
    int TokenColumn = 1;

    // What reading a token changes: restored, the scanner continues from the token it was
    // saved at as if nothing had been read after it.
    using TState = std::tuple<QString, int, int, bool, QChar, TQBTokenKinds, int, int, int, bool,
                              int, int, int>;
    TState SaveState() const;
    void RestoreState(const TState& state);

    void PeekToken(QString& text) override;
    void Reset() override;
    void NextToken(QString& text) override;
    void Skip(int count) override;

    virtual bool IsArithmeticOperator(const QString& text) const;
    virtual bool IsExtraOperator(const QString& text) const;
    virtual bool IsComparisonOperator(const QString& text) const;
    virtual bool IsIdentChar(QChar ch) const;
    virtual bool IsIdentifier(const QString& text) const;
    virtual bool IsNumber(const QString& text) const;
    virtual bool IsBooleanConstant(const QString& text) const;
    virtual bool IsKeyword(const QString& text) const;
    virtual bool IsFunctionName(const QString& text) const;
    virtual bool IsClosingQuoteAt(QChar ch, const QString& contents, QChar nextCh,
                                  QChar quoteCh) const;
    virtual QChar IdentQuoteChar() const;
    virtual bool GetConvertFieldNames() const;
    virtual bool GetQuoteIdentifiers() const;
    virtual QChar StringQuoteChar() const;
    virtual QString GetKeywordsText() const;
    virtual QString GetFunctionsText() const;
    virtual QString GetArithmeticOperatorsText() const;
    virtual QString GetExtraOperatorsText() const;
    virtual QString GetComparisonOperatorsText() const;
    virtual QString GetComparisonOperators2Text() const;
    virtual QString GetQuantifiersText() const;
    virtual QString GetExistsWordsText() const;
    virtual void UnquoteIdentifier(const QString& text, QString& result) const;
    virtual void LoadKeywords();
    virtual void LoadFunctions();
    virtual void LoadArithmeticOperators();
    virtual void LoadExtraOperators();
    virtual void LoadComparisonOperators();
    virtual void LoadComparisonOperators2();
    virtual void SetBooleanTexts();
    virtual void LoadQuantifiers();
    virtual void LoadExistsWords();
    virtual void RequoteDottedIdentifier(const QString& text, bool wasQuoted,
                                         QString& result) const;
    virtual bool NeedsQuotes(const QString& text) const;
    virtual void QuoteQualifiedName(const QString& text, QString& result) const;
    virtual void QuoteNamePart(const QString& text, QString& result) const;
    virtual void QuoteString(const QString& text, QString& result) const;
    virtual bool IsIdentQuote(QChar ch) const;
    virtual bool IsComparisonOperator2(const QString& text) const;

    TQBTokenKinds GetPeekKind();
    QString GetBooleanText(bool value) const;
    void SetBooleanText(bool value, const QString& text);

    // Returning forms of the quoting operations.
    QString QuotedNamePart(const QString& text) const;
    QString QuotedQualifiedName(const QString& text) const;
    QString QuotedString(const QString& text) const;
    QString UnquotedIdentifier(const QString& text) const;

    // A comma text of a word list split on commas and blanks; a double-quoted item
    // keeps its blanks.
    static QStringList SplitWordList(const QString& text);
    // Bisection over a list sorted without regard to case.
    static bool InSortedList(const QStringList& list, const QString& text);
    static bool SortedListHasPrefix(const QStringList& list, const QString& prefix);
    // CR and LF: alone or as a CR LF pair, each ends a line.
    static bool IsLineEnd(QChar ch);

protected:
    // Characters of the line end at the 1-based position: 2 for CR LF, 1 for a lone CR
    // or LF, 0 for anything else.
    int LineEndLength(int position) const;
    // Past the end of a number with an exponent at the 1-based position, else 0.
    int ExponentNumberEnd(int position) const;

    bool IsSkipQuote(QChar ch) const override { return IsQuote(ch) || IsIdentQuote(ch); }

private:
    static void FillSorted(QStringList& list, const QString& text);
    // The fields of a TState, in its order.
    template <class TSelf> static auto StateFields(TSelf& s)
    {
        return std::tie(s.Token, s.Position, s.BracketLevel, s.InQuote, s.QuoteChar, s.Kind, s.Line,
                        s.Column, s.BlanksBefore, s.EmptyQuotePending, s.TokenStart, s.TokenLine,
                        s.TokenColumn);
    }
    // Longest operator of the list at Position, or empty.
    QString MatchOperator(const QStringList& list, bool upperCase) const;
    void SkipBlockComment();
};

} // namespace harlock
