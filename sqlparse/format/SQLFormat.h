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
#include <string>
#include <vector>

namespace harlock {

// An ASCII word the formatter compares token texts with; compared inline, since every
// token meets many of them.
struct TFormatWord {
    constexpr explicit TFormatWord(const char* text) : Text(text), Size(qsizetype(std::char_traits<char>::length(text))) {}
    operator QLatin1String() const { return QLatin1String(Text, Size); }
    const char* Text;
    qsizetype Size;
};

inline bool operator==(QStringView text, TFormatWord word) noexcept
{
    if (text.size() != word.Size)
        return false;
    const char16_t* t = text.utf16();
    for (qsizetype i = 0; i < word.Size; ++i)
        if (t[i] != char16_t(uchar(word.Text[i])))
            return false;
    return true;
}
inline bool operator==(const QString& text, TFormatWord word) noexcept { return QStringView(text) == word; }
inline bool operator!=(QStringView text, TFormatWord word) noexcept { return !(text == word); }
inline bool operator!=(const QString& text, TFormatWord word) noexcept { return !(QStringView(text) == word); }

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

class TSimpleSqlParser;

// Output lines of a run, kept in one buffer (lines joined by CR LF); wraps at Margin.
class TStringBuilder {
public:
    void Clear();
    void Reserve(qsizetype size) { Grow(size_t(size)); }
    void Append(const QString& text);
    // Appends the pieces as one text.
    void Append(QStringView a, QStringView b, QStringView c = {});
    // The same as Append of one CR LF (two for breaks of 2 or more) and the blanks, which
    // hold no line break or bracket.
    void AppendLineBreaks(int breaks, QStringView blanks1, QStringView blanks2);
    int LastOpenBracket() const;
    void BreakPending() { FPending = true; }
    bool Pending() const { return FPending; }
    int LastLineSize() const { return FPending || FStarts.empty() ? 0 : int(LastLine().size()); }
    int LineCount() const { return int(FStarts.size()); }
    void InsertLine(int index, const QString& text);
    // The output, taken from the builder, which is cleared before its next use.
    QString TakeText();
    // Length of the last line that is not blank, trailing blanks removed.
    int LastLineLength() const;
    // Output so far ends a line (or is empty).
    bool AtLineStart() const;
    // The line being written holds nothing but spaces.
    bool LastLineBlank() const;
    bool Empty() const { return FStarts.empty() && !FPending; }
    bool HoldsLine() const { return FStarts.size() > 1 || FPending; }
    QChar LastChar() const
    {
        if (FPending || FStarts.empty() || FSize == FStarts.back())
            return QChar(u'\n');
        return QChar(FBuf[FSize - 1]);
    }

    QString WrapIndent;
    bool ExtraIndent = true;
    // The formatter's right margin, set by it whenever the margin can change.
    int Margin = 0;

private:
    QStringView View(size_t from, size_t length) const
    {
        return QStringView(FBuf + from, qsizetype(length));
    }
    QStringView Line(size_t index) const;
    QStringView LastLine() const { return View(FStarts.back(), FSize - FStarts.back()); }
    size_t Size() const { return FSize; }
    // Room for more characters after FSize.
    void Grow(size_t more)
    {
        if (FSize + more > FCapacity)
            Reallocate(FSize + more);
    }
    void Reallocate(size_t size);
    // The text appended last, as it was given.
    QString LastAppended() const;
    void Put(QStringView s)
    {
        Grow(size_t(s.size()));
        std::char_traits<char16_t>::copy(FBuf + FSize, s.utf16(), size_t(s.size()));
        FSize += size_t(s.size());
    }
    void StartLine();
    // Adds a text's pieces between line breaks; the first piece goes on the last line
    // unless newFirst. A break that ends the text waits as a pending break.
    void Write(QStringView s, bool newFirst);
    // Writes the pieces straight into the buffer when, joined, they are line breaks (CR LF),
    // a text without breaks that fits the line and at most one more CR LF; false otherwise.
    bool AppendPlain(QStringView a, QStringView b, QStringView c);
    // The same for texts that hold a line break.
    Q_NEVER_INLINE bool AppendBreaks(QStringView a, QStringView b, QStringView c);
    void AppendText(const QString& text);
    // Append with a wrap at the margin.
    void AppendWrapped(const QString& text, qsizetype first);
    void TrackBracket(QStringView text);

    // The output: FSize characters of FOut, which is sized to its capacity.
    QString FOut;
    char16_t* FBuf = nullptr;
    size_t FSize = 0;
    size_t FCapacity = 0;
    std::vector<size_t> FStarts; // where each line begins in FOut
    bool FPending = false;
    std::vector<int> FBrackets;
    bool FBracketsBroken = false;
    bool FWrapIndentAdded = false;
    // The text appended last: FOut from FLastStart and a CR LF when FLastBreak, or
    // FLastAppended when it was not written as given.
    QString FLastAppended;
    size_t FLastStart = npos;
    bool FLastBreak = false;
    // LastAppended() is ".".
    bool LastAppendedIsDot() const;
    // Texts put together by Append and AppendWrapped, kept for their room.
    QString FJoined[2];
    int FJoinedTurn = 0;
    QString FWrapped;
    QString FWrapLine;
    static constexpr size_t npos = size_t(-1);
};

// A token's text as placed: what goes before it and the token.
struct TTokenText {
    TTokenText() = default;
    TTokenText(QString lead, QStringView text) : Lead(std::move(lead)), Text(text) {}
    QString Lead;
    QStringView Text; // the token's text, or Own
    QString Own;
    bool IsEmpty() const { return Lead.isEmpty() && Text.isEmpty(); }
    QString Joined() const
    {
        QString joined = Lead;
        joined += Text;
        return joined;
    }
    void SetText(QString text)
    {
        Own = std::move(text);
        Text = Own;
    }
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
    virtual bool IsIndentOpener(const QString& w) const { return w == TFormatWord("BEGIN"); }
    virtual bool IsIndentCloser(const QString& w) const { return w == TFormatWord("END"); }
    virtual bool IsBlockOpener(const QString& w) const { return w == TFormatWord("BEGIN"); }
    virtual bool IsBlockCloser(const QString& w) const { return w == TFormatWord("END"); }
    virtual bool IsStatementTerminator(const QString& w) const { return w == TFormatWord(";"); }
    virtual int GetObjectWordWindow() const { return 4; }
    virtual void TrackStatement();
    // Ends the CREATE context when no object word came within the window.
    void CloseObjectWindow();
    virtual void DetectObjectKind(const QString& w);
    virtual void UpdateColumnListState();
    virtual bool KeepsLineBreaks() const { return true; }
    virtual QString GetTokenSeparator() const;
    virtual TTokenText GetTokenText();
    virtual bool IsOptionWord(const QString&) const { return false; }
    virtual bool IsGluedPair(const QString& p, const QString& w) const;
    virtual bool IsPrecisionType() const;

    void SetKind(int kind)
    {
        if (kind != FKind)
            ChangeKind(kind);
    }
    QString BlockIndent(const QString& w) const;
    QString BracketIndent() const;
    QString NewLineIndent(const QString& w) const;
    void LayoutContextToken();
    void LayoutDmlToken();
    // Steps of a run: false when the text is blank.
    bool BeginRun();
    bool CancelRequested();
    // Steps to the next token: false at the end of the text (tail: the whitespace after the
    // last token) or when the run is cancelled.
    bool StepRun(QString& tail);
    // Block depth where DECLARE opens a level.
    void UpdateBlockDepthWithDeclare(const QString& w);
    // Run state of a dialect, cleared at the start of every run.
    virtual void ResetDialect() {}
    // Column and first line of a DML statement inside a statement context.
    virtual int ContextBaseColumn() const { return FBlockDepth * 2; }
    virtual void BeginContextStatement(const QString& w, bool breakBefore);
    // Text of a context token for the declaration section of a routine.
    TTokenText DeclarationText() const;
    bool IsDmlVerb() const;
    void Reset();
    void NextToken();
    void AppendToken(const QString& text) { AppendToken(QStringView(), text); }
    void AppendToken(QStringView lead, QStringView text);
    QString FinishText(const QString& tail);
    // Last step of a run, before the result is taken from the builder.
    virtual void FinishRun() {}
    void StartStatement();
    void EndStatement();
    uint8_t AdvanceClassify();
    // The text placed for the current token; valid until the next call.
    const QString& Place(uint8_t cls, bool layout);
    QString CaseName(const QString& s, TCaseWord mode);
    // Appends a placed DML text; wrapped lines of an in-line clause take no extra indent.
    void AppendPlaced(const QString& text);

    // Set by dialects that keep every hook of this class (the word hooks, GetTokenText and
    // UpdateColumnListState): a token whose word none of the hooks names skips them.
    bool FPlainHooks = false;
    // The current token's word is one the hooks of this class name (always true without
    // FPlainHooks).
    bool FHookWord = true;

    std::unique_ptr<TSimpleSqlParser> FParser;
    // Reads again, for its case, a name that holds quotes or comment marks.
    std::unique_ptr<TSimpleSqlParser> FCaseParser;
    int FCaseParserType = -1;
    QStringList FStopWords;
    TStringBuilder FBuilder;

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

    QString FSource;
    const std::atomic<bool>* FCancel = nullptr;
    bool FCancelled = false;
    // The token stepped from last: a literal left open at the end keeps its trailing
    // blanks and breaks.
    QString FLastText;
    uint8_t FLastKind = 0;
    bool FInStatement = false;
    QString FBaseIndent;
    // Upper-case texts of the parser's previous, current and next token.
    const QString& PrevUpper() const;
    const QString& CurUpper() const;
    const QString& NextUpper() const;

private:
    void ChangeKind(int kind);
    int PopKind();
    QString Separator() const;
    QString BreakText() const;
    void LayoutSubQuery();
    void ReadClauseFlags();
    QString ContinuationIndent() const;
    QString CaseKw(const QString& t) const { return ApplyCase(t, Options.CaseReservedWord); }
    bool PrevIsComment() const;
    int KeywordColumn() const;

    int FSelColumn = 0;

    bool FVerbSeen = false;
    int FStmtDepth = 0;
    int FClause = 0;
    QString FClauseText;
    bool FFirstElement = false;
    bool FInLine = false;
    int FBaseColumn = 0;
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
    bool FNextEndsItem = false; // the next token is "," or ")"
    QString FPlacedText;
    bool FPlacedBetween1 = false; // the text placed for the last token is BETWEEN
    bool FPlacedBetween2 = false; // and for the one before
};

class TIBSQLFormat : public TSQLFormat {
public:
    TIBSQLFormat();

protected:
    void InitDialect() override;
    bool CanFormatQuery() const override { return true; }
};

class TDB2SQLFormat : public TSQLFormat {
public:
    TDB2SQLFormat();

protected:
    void InitDialect() override;
    bool CanFormatQuery() const override { return true; }
};

class TMSSQLFormat : public TSQLFormat {
public:
    TMSSQLFormat();
    int GetRightMargin() const override;

protected:
    void InitDialect() override;
    void ResetDialect() override { FParamsSeen = false; }
    bool CanFormatQuery() const override;
    void UpdateBlockDepth(const QString& w) override;
    bool IsIndentOpener(const QString& w) const override;
    bool IsIndentCloser(const QString& w) const override;
    bool IsBlockOpener(const QString& w) const override;
    bool IsBlockCloser(const QString& w) const override { return w == TFormatWord("GO"); }
    bool IsStatementTerminator(const QString& w) const override { return w == TFormatWord("GO") || w == TFormatWord(";"); }
    bool IsPrecisionType() const override;
    TTokenText GetTokenText() override;
    void DetectObjectKind(const QString& w) override;
    void UpdateColumnListState() override;
    bool IsGluedPair(const QString& p, const QString& w) const override;
    bool IsOptionWord(const QString& w) const override;

private:
    bool FParamsSeen = false; // a routine's parameters are written without brackets
};

class TOraSQLFormat : public TSQLFormat {
public:
    TOraSQLFormat();

protected:
    void InitDialect() override;
    void UpdateBlockDepth(const QString& w) override;
    bool IsAlterWord(const QString& w) const override;
    bool IsIndentOpener(const QString& w) const override;
    bool IsIndentCloser(const QString& w) const override { return w == TFormatWord("END"); }
    bool IsBlockOpener(const QString& w) const override;
    bool IsBlockCloser(const QString& w) const override;
    bool IsStatementTerminator(const QString& w) const override;
    bool IsPrecisionType() const override;
    int GetObjectWordWindow() const override { return 5; }
    TTokenText GetTokenText() override;
    void DetectObjectKind(const QString& w) override;
    bool IsGluedPair(const QString& p, const QString& w) const override;
    bool IsOptionWord(const QString& w) const override;
};

class TPgSQLFormat : public TSQLFormat {
public:
    // dollarQuoting: a dollar-quoted text is one string token (a routine body).
    explicit TPgSQLFormat(bool dollarQuoting = true);

protected:
    void InitDialect() override;
    void ResetDialect() override;
    void UpdateBlockDepth(const QString& w) override;
    bool IsAlterWord(const QString& w) const override;
    bool IsIndentOpener(const QString& w) const override;
    bool IsIndentCloser(const QString& w) const override;
    bool IsStatementTerminator(const QString& w) const override;
    bool KeepsLineBreaks() const override;
    void TrackStatement() override;
    void DetectObjectKind(const QString& w) override;
    void UpdateColumnListState() override;
    TTokenText GetTokenText() override;
    bool IsGluedPair(const QString& p, const QString& w) const override;
    bool IsOptionWord(const QString& w) const override;
    void FinishRun() override;

private:
    bool IsRoutineBody() const;
    void KindChanged(int from, int to);
    void InsertBody();

    bool FDollarQuoting;
    int FSquareDepth = 0;
    bool FPlPgSQL = false;
    bool FHasBody = false;
    QString FBody;
    int FBodyLine = 0;
    bool FBreakAfterBody = false;
};

class TMySQLFormat : public TSQLFormat {
public:
    TMySQLFormat();
    QString Format() override;

protected:
    void InitDialect() override;
    void ResetDialect() override;
    bool CanFormatQuery() const override { return true; }
    bool IsStatementEnd() override { return false; }
    int ContextBaseColumn() const override;
    void BeginContextStatement(const QString& w, bool breakBefore) override;

private:
    enum { mbIf = 1, mbRepeat, mbBegin, mbCharacteristics, mbParameters, mbCase, mbLoop, mbWhile, mbReturns };
    static constexpr int MaxBlocks = 200;
    int Top() const { return FBlocks.empty() ? 0 : FBlocks.back(); }
    void Push(int code);
    void Pop();
    bool ClosesTop() const;
    QString BlockText(bool closing);
    QString TokenText();
    QString BlockKeywordText(const QString& t, const QString& u);
    QString KindText(const QString& t, const QString& u);
    QString RoutineHeaderText(const QString& t, const QString& u);
    bool EndsStatement() const;

    std::vector<uint8_t> FBlocks;
    int FAlterCount = 0;
    bool FBodySeen = false;
};

// The formatter of a server-type code (low 7 bits); none for the codes without one.
std::unique_ptr<TSQLFormat> CreateSQLFormat(int serverType);
bool HasSQLFormat(int serverType);

} // namespace harlock
