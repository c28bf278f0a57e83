#pragma once

// SQL text formatter: DML statements laid out clause by clause, statement contexts
// (CREATE, ALTER, DROP, GRANT, BEGIN...END) re-indented, everything else copied. Only
// whitespace, line breaks and the case of keywords and unquoted names change.

#include <QString>
#include <QStringList>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace harlock {

enum TCaseWord : uint8_t { cwDefault, cwUpper, cwLower, cwUpperLower };

// Bits of TSQLFormatOptions::InLine and ::CRLFFirstElement, one per clause.
enum TClauseOption : uint16_t {
    coSelect = 0x1,
    coWhere = 0x2,
    coGroupBy = 0x4,
    coOrderBy = 0x8,
    coInsert = 0x10,
    coValues = 0x20,
    coUpdate = 0x40,
    coFrom = 0x80,
    coHaving = 0x100,
    coSet = 0x200,
    coDelete = 0x400,
    coExecute = 0x800,
    coOther = 0x1000,
    coInto = 0x2000,
};

// Bits of TSQLFormatOptions::Option.
enum TFormatOption : uint8_t {
    opFormatSubQuery = 0x1,
    opSpaceBeforeBracket = 0x2,
    opFormatQuery = 0x4,
    opFormatBeginEnd = 0x8, // kept with the settings; the layout does not read it
    opSpaceIntoBracket = 0x10,
    opFormatSelection = 0x20, // set by the formatter while it formats a selection
};

enum TOrAndOption : uint8_t { opOrAndFull, opOrAndLeft, opOrAndRight };

struct TSQLFormatOptions {
    TCaseWord CaseReservedWord = cwDefault;
    TCaseWord CaseIdentifier = cwDefault;
    uint16_t CRLFFirstElement = 8191; // every clause but INTO
    uint16_t InLine = 0;
    uint8_t Option = opFormatSubQuery | opFormatQuery;
    TOrAndOption OrAnd = opOrAndRight;
    int32_t ListIndent = 2;
    int32_t RightMargin = 150;
    int32_t TabWidth = 0; // spaces for a tab outside quotes; at least one
    int32_t ServerType = 0;
};

QString ApplyCase(const QString& text, TCaseWord mode);

class TSQLFormat;
class TSimpleSqlParser;

// Output lines of a run; wraps at the formatter's right margin.
class TStringBuilder {
public:
    explicit TStringBuilder(TSQLFormat* owner) : FOwner(owner) {}
    void Clear();
    void Append(const QString& text);
    int LastOpenBracket() const;
    void BreakPending() { FPending = true; }
    int LineCount() const { return int(FLines.size()); }
    void InsertLine(int index, const QString& text);
    QString Text() const;
    // Length of the last line that is not blank, trailing blanks removed.
    int LastLineLength() const;
    // Output so far ends a line (or is empty).
    bool AtLineStart() const;
    bool Empty() const { return FLines.isEmpty() && !FPending; }
    bool HoldsLine() const { return FLines.size() > 1 || FPending; }
    QChar LastChar() const;

    QString WrapIndent;
    bool ExtraIndent = true;

private:
    TSQLFormat* FOwner;
    QStringList FLines;
    bool FPending = false;
    std::vector<int> FBrackets;
    bool FBracketsBroken = false;
    bool FWrapIndentAdded = false;
    QString FLastAppended;
};

class TSQLFormat {
public:
    virtual ~TSQLFormat();

    void SetSQLText(const QString& text) { FSource = text; }
    QString FormatText();
    // StartColumn: 0-based column of the selection's start in the editor.
    QString FormatSelection(int startColumn);
    virtual QString Format();
    // Checked between tokens; a set flag ends the run with an empty result.
    void SetCancelFlag(const std::atomic<bool>* flag) { FCancel = flag; }
    bool Cancelled() const { return FCancelled; }

    TSQLFormatOptions Options;
    // Called with the old and the new kind whenever the statement kind changes.
    std::function<void(int, int)> OnKindChange;

    virtual int GetRightMargin() const { return Options.RightMargin; }

protected:
    TSQLFormat();
    // Creates the dialect's parser and fills the stop words; run by the constructor.
    void Init();
    virtual void InitDialect() = 0;
    virtual bool IsStatementEnd();
    virtual bool CanFormatQuery() const { return FKind != 10 && FKind != 27; }
    virtual void UpdateBlockDepth(const QString& w);
    virtual bool IsAlterWord(const QString& w) const;
    virtual bool IsIndentOpener(const QString& w) const { return w == u"BEGIN"; }
    virtual bool IsIndentCloser(const QString& w) const { return w == u"END"; }
    virtual bool IsBlockOpener(const QString& w) const { return w == u"BEGIN"; }
    virtual bool IsBlockCloser(const QString& w) const { return w == u"END"; }
    virtual bool IsStatementTerminator(const QString& w) const { return w == u";"; }
    virtual int GetObjectWordWindow() const { return 4; }
    virtual void TrackStatement();
    virtual void DetectObjectKind(const QString& w);
    virtual void UpdateColumnListState();
    virtual bool KeepsLineBreaks() const { return true; }
    virtual QString GetTokenSeparator() const;
    virtual QString GetTokenText();
    virtual bool IsOptionWord(const QString&) const { return false; }
    virtual bool IsGluedPair(const QString& p, const QString& w) const;
    virtual bool IsPrecisionType() const;

    void SetKind(int kind);
    QString BlockIndent(const QString& w) const;
    QString BracketIndent() const;
    QString NewLineIndent(const QString& w) const;
    void LayoutContextToken();
    void LayoutDmlToken();

    std::unique_ptr<TSimpleSqlParser> FParser;
    QStringList FStopWords;
    TStringBuilder FBuilder{this};

    // statement contexts
    int FKind = 0;
    int FPrevKind = 0;
    int FPendingKind = 0;
    std::vector<int> FKindStack;
    int FKindCount = 0;
    int FBlockDepth = 0;
    int FBracketDepth = 0;
    bool FKeepInline = false;
    int FColumnState = 0;

private:
    void Reset();
    int PopKind();
    void NextToken();
    void AppendToken(const QString& text);
    // DML layout
    void StartStatement();
    void EndStatement();
    uint8_t AdvanceClassify();
    QString Place(uint8_t cls, bool layout);
    QString Separator() const;
    QString BreakText() const;
    void LayoutSubQuery();
    void ReadClauseFlags();
    QString ContinuationIndent() const;
    QString CaseKw(const QString& t) const { return ApplyCase(t, Options.CaseReservedWord); }
    bool PrevIsComment() const;
    int KeywordColumn() const;

    QString FSource;
    const std::atomic<bool>* FCancel = nullptr;
    bool FCancelled = false;
    int FSelColumn = 0;

    bool FInStatement = false;
    bool FVerbSeen = false;
    int FStmtDepth = 0;
    int FClause = 0;
    QString FClauseText;
    bool FFirstElement = false;
    bool FInLine = false;
    int FBaseColumn = 0;
    QString FBaseIndent;
    QString FContIndent;
    bool FLineStart = false;
    int FSubDepth = 0;
    bool FSubPending = false;
    int FCaseDepth = 0;
    int FCaseColumn = 0;
    std::vector<int> FCaseStack;
    uint8_t FPrevClass = 0;
    uint8_t FPrevPrevClass = 0;
    uint8_t FCurClass = 0;
    int32_t FCurClassPos = -1; // start of the token FCurClass belongs to
    uint8_t FNextClass = 0;
    QString FNextText;
    QString FPlaced1; // text placed for the last token
    QString FPlaced2; // and for the one before
};

class TIBSQLFormat : public TSQLFormat {
public:
    TIBSQLFormat();

protected:
    void InitDialect() override;
    bool CanFormatQuery() const override { return true; }
};

// The formatter of a server-type code (low 7 bits); none for the codes without one.
std::unique_ptr<TSQLFormat> CreateSQLFormat(int serverType);
bool HasSQLFormat(int serverType);

} // namespace harlock
