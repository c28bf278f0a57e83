#pragma once

#include "foundation/util/ServerTypes.h"

#include <QByteArray>
#include <QColor>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

namespace harlock {

// The token rules of the SQL analyser, in the order they are tried at each position.
enum TSQLTokenRule : int8_t {
    trNone = -1,
    trString,
    trComment,
    trQuotedName,
    trAnyName,
    trDirective,
    trFloat,
    trInteger,
    trLineComment,
    trSymbol,
    trOperator,
    trEndOfStatement,
    trEndOfFile,
    trCount
};

// Token types of the analyser, by number.
enum TSQLTokenType : int8_t {
    ttUnknown = 0,
    ttComment = 1,
    ttIdentifier = 2,
    ttSymbol = 3,
    ttString = 4,
    ttInteger = 5,
    ttFloat = 6,
    ttOperator = 7,
    ttKeyword = 8,
    ttEOF = 9,
    ttEOS = 10,
    ttAlias = 11,
    ttFunctionName = 12,
    ttFunctionEnd = 13,
    ttNested1Start = 14,
    ttNested1End = 15,
    ttNested2End = 16,
    ttSelectKey = 17,
    ttFromKey = 18,
    ttFieldKey = 19,
    ttJoinTypeKey = 20,
    ttJoinUsingKey = 21,
    ttJoinUsingOnKey = 22,
    ttUnionWhenKey = 23,
    ttTriggerTypeKey = 24,
    ttUpdateKey = 25,
    ttMergeIntoKey = 26,
    ttProcTrigStart = 27,
    ttExBlockStart = 28,
    ttInParameter = 29,
    ttOutParameter = 30,
    ttVariable = 31,
    ttCharacterSetKey = 32,
    ttCursor = 33,
    ttDirective = 34,
};

// Styles of the analyser: the 24 shared style names first, then the lexer's own.
enum TSQLStyle : int8_t {
    ssNone = -1,
    ssDefault = 0,
    ssString,
    ssNumber,
    ssSQLKeyword,
    ssSymbol,
    ssComment,
    ssIdentifierLink,
    ssHighlightedLink,
    ssTableAlias,
    ssSQLDatatype,
    ssSQLVariable,
    ssSQLFunction,
    ssWrongSymbol,
    ssException,
    ssParenthesisMatching,
    ssCurrentLine,
    ssSelectedText,
    ssSearchMark,
    ssBreakpoint,
    ssDisabledBreakpoint,
    ssAvailableBreakpoint,
    ssDebugLine,
    ssConditionalDirective,
    ssCollation,
    ssFieldAlias,
    ssSeparator,
    ssCount
};

// The names of the styles, indexed by TSQLStyle.
const QStringList& SQLStyleNames();

// The look the SQL editor gives a token style.
struct TSQLStyleLook {
    TSQLStyle Style;
    QColor Color;
    bool Bold = false;
};
// The editor's default looks of the token styles it colours.
const std::vector<TSQLStyleLook>& DefaultSQLStyleLooks();
// The names of the token types, indexed by TSQLTokenType.
const QStringList& SQLTokenTypeNames();
// The names of the token rules, indexed by TSQLTokenRule.
const QStringList& SQLTokenRuleNames();

// The InterBase/Firebird server types (codes 1-10).
inline bool IsInterbaseServer(TServerType t)
{
    return t >= TServerTypes::sqlInterbase6 && t <= TServerTypes::sqlFirebird21;
}

// Token type a token rule gives before the block pass.
int8_t SQLRuleTokenType(TSQLTokenRule rule);

// Length in bytes of the token `rule` would take at `pos` of `text` (UTF-8), 0 when it does not match.
int ScanSQLTokenRule(TSQLTokenRule rule, const char* text, int64_t length, int64_t pos);

// The next token at or after `pos` (white space and characters no rule takes are skipped):
// its start in `pos`, its rule and length; false at the end of the text.
bool NextSQLToken(const char* text, int64_t length, int64_t& pos, TSQLTokenRule& rule, int64_t& tokenLength);

// One token of an analysed text; positions are byte offsets into the UTF-8 text.
struct TSQLSyntToken {
    int64_t StartPos = 0;
    int64_t EndPos = 0;
    TSQLTokenRule Rule = trNone;
    int8_t TokenType = ttUnknown;
    int8_t Style = ssNone;
    int32_t StatementStart = -1; // index of the first token of the token's statement
    int32_t NextStatement = 0;   // for a statement's first token: the next statement's first token
};

enum TSQLRangeKind : int8_t {
    rkStatement,
    rkFieldList,
    rkTableList,
    rkReturns,
    rkProcTrigBlock,
    rkNested,
    rkBeginEnd,
    rkBracket,
    rkDirective,
};

// A text range found by the block pass, from its first to its last token (both included).
struct TSQLTextRange {
    TSQLRangeKind Kind = rkStatement;
    int32_t StartToken = 0;
    int32_t EndToken = 0;
    bool Closed = false;
    // Background style name ("bS", "bA", "bL", "bY") or empty.
    QString Background() const;
    bool Foldable() const { return Kind == rkStatement || Kind == rkDirective; }
};

// Ranges and typed tokens the analyser offers to completion and the editor.
class ISQLRuleRanges {
public:
    virtual ~ISQLRuleRanges() = default;
    virtual const std::vector<TSQLSyntToken>& Tokens() const = 0;
    virtual const std::vector<TSQLTextRange>& Ranges() const = 0;
    // The token at a byte offset: the last token that starts at or before it, -1 when none.
    virtual int32_t TokenAt(int64_t offset) const = 0;
};

// Sorted list of link names with an update bracket; raises Changed when an update ends
// or a single change happens outside an update.
class TLinkNameList {
public:
    void BeginUpdate() { ++FUpdateCount; }
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }
    void Clear();
    void Add(const QString& name);
    int Count() const { return int(FNames.size()); }
    const QStringList& Names() const { return FNames; }
    bool CaseSensitive() const { return FCaseSensitive; }
    void SetCaseSensitive(bool value) { FCaseSensitive = value; }
    void Sort();
    bool Contains(const QString& name, bool caseSensitive) const;
    void SetNames(const QStringList& names) { FNames = names; }

    std::function<void()> OnChange;

private:
    void Changed();

    QStringList FNames;
    int FUpdateCount = 0;
    bool FCaseSensitive = true;
};

class TSQLClientSyntAnalyzer;

// The word lists of the block pass, upper case.
struct TSQLWordLists {
    QSet<QString> Keywords, NonReserved, DataTypes, Functions, Collations;
};

// The SQL syntax analyser that every SQL editor control is attached to: word lists, statement
// settings, link names and the client analysers of the attached texts.
class TSQLUniSyn : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool AdjustEndOfStatement MEMBER FAdjustEndOfStatement STORED false)
    Q_PROPERTY(bool CapitalizeLinks MEMBER FCapitalizeLinks STORED false)
    Q_PROPERTY(harlock::TServerType ServerType READ ServerType WRITE SetServerType STORED false)
    Q_PROPERTY(int SQLDialect READ SQLDialect WRITE SetSQLDialect STORED false)

public:
    explicit TSQLUniSyn(QObject* parent = nullptr);
    ~TSQLUniSyn() override;

    TServerType ServerType() const { return FServerType; }
    void SetServerType(TServerType value);
    void AssignServerType(TServerType value);
    int SQLDialect() const { return FSQLDialect; }
    void SetSQLDialect(int value) { FSQLDialect = value; }
    bool CapitalizeLinks() const { return FCapitalizeLinks; }
    void SetCapitalizeLinks(bool value) { FCapitalizeLinks = value; }
    bool AdjustEndOfStatement() const { return FAdjustEndOfStatement; }
    QChar QuoteChar() const { return FQuoteChar; }

    TLinkNameList& GetLinkNames() { return FLinkNames; }
    bool IsLinkName(const QString& name, bool caseSensitive);

    // Reads the word lists for the current server type (the lexer load) and recomputes the
    // statement settings.
    void Loaded();
    bool StatementsEnabled() const { return FStatementsEnabled; }
    const QSet<QString>& StatementStartWords() const { return FStatementStartWords; }
    const QSet<int>& StatementRules() const { return FStatementRules; }

    // Word lists of the block pass, upper case; the server kind replaces the first three.
    void SetKeywords(const QStringList& words);
    void SetDataTypes(const QStringList& words);
    void SetFunctions(const QStringList& words);
    bool IsKeyword(const QString& upper) const { return WordLists().Keywords.contains(upper); }
    bool IsNonReserved(const QString& upper) const { return WordLists().NonReserved.contains(upper); }
    bool IsDataType(const QString& upper) const { return WordLists().DataTypes.contains(upper); }
    bool IsFunction(const QString& upper) const { return WordLists().Functions.contains(upper); }
    bool IsCollation(const QString& upper) const { return WordLists().Collations.contains(upper); }
    // A copy of the word lists; callable from the analysers' workers while the lists change.
    TSQLWordLists WordLists() const;

    std::function<bool(TSQLUniSyn*, const QString&, bool)> OnLinkCheck;
    std::function<void(TSQLUniSyn*, TServerType, int)> OnInitLexer;

    void Attach(TSQLClientSyntAnalyzer* client);
    void Detach(TSQLClientSyntAnalyzer* client);

signals:
    // The analyser changed: attached texts are analysed again.
    void AnalyserChanged();

private:
    void LinkNamesChanged();
    void ApplyLinkCase();

    bool FAdjustEndOfStatement = false;
    bool FCapitalizeLinks = false;
    TServerType FServerType = TServerTypes::sqlMySQL;
    int FSQLDialect = 0;
    QChar FQuoteChar = QLatin1Char('"');
    TLinkNameList FLinkNames;
    QStringList FPreviousLinkNames;
    bool FLinksDirty = true;
    QSet<int> FStatementRules;
    QSet<QString> FStatementStartWords;
    bool FStatementsEnabled = false;
    mutable std::mutex FWordsMutex;
    TSQLWordLists FWords;
    std::vector<TSQLClientSyntAnalyzer*> FClients;
};

// View of an editor for GetAnalysisBounds: first and last visible lines and line offsets.
struct TSQLAnalysisView {
    int TopLine = 0;
    int BottomLine = 0;
    std::function<int64_t(int line)> LineOffset; // byte offset of a line, clamped to the text
};

// The analysis of one attached text: tokens with statement links, the block pass and the
// span that re-analysis covers.
//
// Two ways of use: Tokenize splits a whole text into tokens; or the analyser keeps a text of
// its own (SetText, ApplyEdit) with an index of the token boundaries where analysis may
// restart (statement starts, and checkpoints inside long statements), and AnalyseWindow
// tokenizes only whole statements around a span, so that large texts stay fast.
class TSQLClientSyntAnalyzer : public ISQLRuleRanges {
public:
    explicit TSQLClientSyntAnalyzer(TSQLUniSyn* owner);
    ~TSQLClientSyntAnalyzer() override;

    // A restart point of the index: a token start, at a statement start or a checkpoint.
    struct TSyncPoint {
        int64_t Pos = 0;
        bool Statement = false;
    };
    // Checkpoints are kept at most this many bytes apart inside a statement.
    static constexpr int64_t CheckpointBytes = 16384;

    // The kept text (UTF-8); the index starts empty and grows with IndexTo.
    void SetText(QByteArray text);
    // A view of the kept text, valid until the next SetText or ApplyEdit: do not keep a copy.
    const QByteArray& Text() const { return FText; }
    // Replaces `removed` bytes at `pos` by `inserted`; the index is scanned again from the
    // restart point before the change until it meets its old boundaries.
    void ApplyEdit(int64_t pos, int64_t removed, const QByteArray& inserted);
    // Extends the index scan to at least `pos` (and the next statement start after it, at most
    // a checkpoint further); `stop`, asked every checkpoint, may end it early (answer false).
    bool IndexTo(int64_t pos, const std::function<bool()>& stop = {});
    int64_t IndexedTo() const { return FIndexedTo; }
    bool IndexComplete() const { return FIndexedTo >= FText.size(); }
    int SyncPointCount() const { return int(FPoints.size()); }
    TSyncPoint SyncPoint(int index) const { return {FPoints[size_t(index)] >> 1, bool(FPoints[size_t(index)] & 1)}; }
    // Tokens and block rules of whole statements around the bytes start..end of the kept
    // text: up to 8 statements before, to the end of the statement at `end`. Tokens() then
    // holds the window's tokens only, with text positions.
    void AnalyseWindow(int64_t start, int64_t end);
    int64_t WindowStart() const { return FWindowStart; }
    int64_t WindowEnd() const { return FWindowEnd; }

    bool StatementsEnabled() const { return FStatementsEnabled; }

    // Splits the whole text into tokens with statement links.
    void Tokenize(const QByteArray& text);
    // Token-added step: statement links of the token just appended.
    void TokenAdded(const QByteArray& text, int32_t index);
    // The token span to re-apply block rules to; false when it cannot be given.
    bool GetAnalysisBounds(int32_t& first, int32_t& last, const TSQLAnalysisView* view) const;
    // The block pass over the statements of tokens first..last: token types, styles and ranges.
    void ApplyBlockRules(const QByteArray& text, int32_t first, int32_t last);

    const std::vector<TSQLSyntToken>& Tokens() const override { return FTokens; }
    const std::vector<TSQLTextRange>& Ranges() const override { return FRanges; }
    int32_t TokenAt(int64_t offset) const override;

    // Folded text of a foldable range.
    QString FoldText(const QByteArray& text, const TSQLTextRange& range) const;

    TSQLUniSyn* Owner() const { return FOwner; }
    void OwnerGone() { FOwner = nullptr; }

private:
    void BlockPass(const QByteArray& text, int32_t first, int32_t last);
    // Appends the token to FTokens with its statement links.
    void AddToken(const QByteArray& text, int64_t start, int64_t length, TSQLTokenRule rule);
    bool StartsStatement(const char* text, TSQLTokenRule rule, int64_t start, int64_t length) const;
    // Index of the last sync point at or before pos, -1 when none.
    int PointBefore(int64_t pos) const;
    // Replaces the bytes in the kept text, moving the shorter side of it.
    void ReplaceText(int64_t pos, int64_t removed, const QByteArray& inserted);

    TSQLUniSyn* FOwner;
    TSQLWordLists FWords; // the owner's, taken at each block pass
    // The kept text lies at FFront in FStore, with room before and after it; FText views it.
    QByteArray FStore;
    int64_t FFront = 0;
    QByteArray FText;
    std::vector<int64_t> FPoints; // sync points: position * 2 + statement flag
    int64_t FIndexedTo = 0;       // the index holds every sync point before this
    int64_t FWindowStart = 0;
    int64_t FWindowEnd = 0;
    QSet<int> FStatementRules;
    QSet<QString> FStatementStartWords;
    QSet<QByteArray> FStartWordBytes; // the same words, upper-case UTF-8
    bool FStatementsEnabled = false;
    int64_t FTextLength = 0;
    std::vector<TSQLSyntToken> FTokens;
    std::vector<TSQLTextRange> FRanges;
};

} // namespace harlock
