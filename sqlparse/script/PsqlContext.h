#pragma once

#include "sqlparse/script/PrecompilerError.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace harlock {

// Client-side analysis of an InterBase/Firebird routine (procedure, trigger, function,
// EXECUTE BLOCK) or a plain statement: precompiler checks with exact positions, the
// routine's declarations and trigger header, and a statement tree for stepping.

class TStatement;

// One declared name: parameter, local variable, cursor or implicit context variable.
class TCtxVariable {
public:
    virtual ~TCtxVariable() = default;

    enum : int16_t { dtDomain = -1, dtCursor = -2, dtTypeOfColumn = -3 };

    QString Name;          // normalised: unquoted as written, or upper case
    int16_t DataType = 0;  // RDB$FIELD_TYPE code, or one of the negative kinds above
    // A local variable, or a parameter of the block or routine.
    enum : int32_t { vdLocal = 0, vdInput = 1, vdOutput = 2 };
    int32_t Direction = vdLocal;
    QString Comment;
    QString WrittenName;
    int16_t Length = 0; // length, or segment size of a BLOB
    int16_t Precision = 0;
    int16_t Scale = 0;
    int16_t SubType = 0;
    QString Source; // domain or TYPE OF source; "table.column" for TYPE OF COLUMN
    QString Default;
    QString Collation;
    QString CharSet;
    bool Implicit = false;
    bool NotNull = false;
    bool TypeOf = false;
    TStatement* CursorStatement = nullptr;
    QString CursorText;
    uint32_t UsageFlags = 0; // bit 0 read, bit 1 written
};

class TIbCtxVariable : public TCtxVariable {};

class TWhenDo;

class TStatement {
public:
    virtual ~TStatement() = default;

    enum TKind : int32_t {
        skSql = 1,
        skBlock = 2,
        skOther = 3,
        skException = 4,
        skExecProc = 5,
        skExit = 6,
        skForSelect = 7,
        skOneArg = 8,
        skIf = 9,
        skOtherExpr = 10,
        skSelectInto = 11,
        skSuspend = 12,
        skOtherSql = 13,
        skWhile = 14,
        skExecStmt = 15,
        skLeave = 16,
        skOpen = 17,
        skClose = 18,
        skFetch = 19,
        skForExecStmt = 20,
        skAutonomous = 21,
        skReturn = 22
    };

    QList<TCtxVariable*> InputVars;
    int32_t Kind = 0;
    TStatement* Next = nullptr;
    TStatement* Parent = nullptr;
    TStatement* FirstChild = nullptr;
    TStatement* SecondChild = nullptr;
    TWhenDo* Handlers = nullptr; // of a block
    int32_t StartPos = 0;        // 1-based in the analysed text
    int32_t Length = 0;
    QString Name;    // exception name; cursor name of OPEN, FETCH, CLOSE
    QString SqlText; // with "?" for every variable reference
    QList<TCtxVariable*> OutputVars;
    QStringList ObjectNames;
    QString Label;
    uint32_t Flags = 0;
};

class TIFStatement : public TStatement {
public:
    void* PreparedQuery = nullptr; // attached by the debugger
};

class TSubStatement {
public:
    uint8_t Kind = 11; // 11 a sub-select
    int32_t StartPos = 0;
    int32_t Length = 0;
};

class TWhenDo {
public:
    TWhenDo* Next = nullptr;
    TStatement* Statement = nullptr;
    int32_t SqlCode = 0;
    QString GdsCode;
    QString ExceptionName;
    QString SqlState;
    bool Any = false;
};

// Declared names in declaration order, looked up by normalised name. A cursor and a
// variable may share a name (the server keeps them apart).
class TCtxVariables {
public:
    void Clear();
    void Add(std::unique_ptr<TCtxVariable> variable);
    // Hands every name over to the store (statements keep pointing at them).
    void MoveTo(std::vector<std::unique_ptr<TCtxVariable>>& store);
    int Count() const { return int(FItems.size()); }
    TCtxVariable* Item(int index) const { return FItems[size_t(index)].get(); }
    TCtxVariable* FindVariable(const QString& name) const; // not a cursor
    TCtxVariable* FindCursor(const QString& name) const;

private:
    std::vector<std::unique_ptr<TCtxVariable>> FItems;
    QMultiHash<QString, int> FIndex;
};

struct TPsqlToken;

// Called for every token the analysis reads: user data, state (0), token text.
using TTokenObserver = std::function<void(void* data, int state, const QString& text)>;
// Per-thread hook told of every complete statement: text position, line, the statement.
using TStatementObserver = std::function<void(int32_t pos, int32_t line, const TStatement*)>;
void SetStatementObserver(TStatementObserver observer);

class TSqlParserCtx {
public:
    TSqlParserCtx();
    virtual ~TSqlParserCtx();

    virtual void Reset();
    virtual bool Analyze();

    // Analyses the first length characters of the text (all when negative) with a statement
    // terminator that may follow the routine's last END.
    bool AnalyzeText(const QString& text, int length = -1, bool variableAnalysis = true,
                     const QString& terminator = QStringLiteral(";"));

    QString ErrorText;
    int32_t ErrorPos = 0;
    int32_t ErrorLength = 0;
    int32_t ErrorLine = 0;
    int32_t ErrorColumn = 0;
    TCtxVariables Variables;
    TStatement* Body = nullptr;
    std::vector<TSubStatement> SubStatements;
    QString ObjectName;
    bool VariableAnalysis = true;

    TPrecompilerError GetPrecompilerError() const { return {ErrorText, ErrorColumn, ErrorLine}; }
    // The text the last analysis read.
    const QString& Text() const { return FText; }

protected:
    QString FText;
    QString FTerminator;
};

class TIbSqlParserCtx : public TSqlParserCtx {
public:
    TIbSqlParserCtx();
    ~TIbSqlParserCtx() override;

    void Reset() override;
    bool Analyze() override;
    // Puts the names declared so far out of scope (the next routine of a package body).
    void RetireVariables() { Variables.MoveTo(FRetired); }

    TTokenObserver TokenObserver;
    void* TokenObserverData = nullptr;
    int32_t Dialect = 3;
    bool HasParameters = false;
    bool IsFirebird = true;
    bool HasSuspend = false;
    bool TriggerActive = true;
    int32_t TriggerPosition = 0;
    QString TriggerRelation;
    int64_t TriggerType = 0;
    double ServerVersion = 0;
    QString LeadingComment;
    int32_t BodyOffset = 0;
    bool IsTrigger = false;

private:
    friend class TPsqlAnalyzer;
    std::vector<std::unique_ptr<TStatement>> FStatements;
    std::vector<std::unique_ptr<TWhenDo>> FHandlers;
    std::vector<std::unique_ptr<TCtxVariable>> FRetired;
};

struct TAnalyzeOptions {
    bool Firebird = true;
    TTokenObserver TokenObserver;
    void* TokenObserverData = nullptr;
    bool VariableAnalysis = true;
    QString Terminator = QStringLiteral(";");
    double Version = 0;
    int32_t Dialect = 3;
};

// A new context after analysing the text; nothing for no text.
std::unique_ptr<TIbSqlParserCtx> CreateAndAnalyze(const QString& text, int length = -1,
                                                  const TAnalyzeOptions& options = {});

// Throws EPrecompilerError when the analysis finds a fault.
void PrecompileCheck(const QString& text, const TAnalyzeOptions& options = {});

// The contents of the line and block comments of a text, joined by CR LF, trimmed.
QString ExtractComments(const QString& text);

} // namespace harlock
