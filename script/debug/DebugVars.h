#pragma once
// Bookkeeping of the PSQL debugger: the parsed objects it has loaded, the activations of the
// call stack with their variables and positions, the rule of the next statement, and the
// texts of variable values.

#include "foundation/util/Exception.h"
#include "ibmodel/IBPsqlBuilders.h"
#include "platform/db/RdbFieldTypes.h"
#include "sqlparse/script/PsqlContext.h"

#include <QHash>
#include <QSet>
#include <QList>
#include <QString>
#include <QVariant>

#include <map>
#include <memory>
#include <vector>

namespace harlock {

class TFIBQuery;

// Object kinds the debugger steps.
enum TDebugObjectKind : int32_t {
    dokProcedure = 8,
    dokTrigger = 39,
    dokDatabaseTrigger = 77,
    dokScriptBlock = 111
};

// How a step goes on from a statement: into its body (a condition that holds, a loop that runs),
// on to the next one (the ELSE branch too), or out of it (a loop that ends).
enum TStepDirection : int { sdLeave = -1, sdStep = 0, sdEnter = 1 };

// One parameter or variable of an activation.
struct TVarInfo {
    bool Watched = false;
    QString Name;
    int32_t FieldType = 0; // a TRdbFieldType (BOOLEAN as rftBoolean)
    int32_t Size = 0;
    int32_t Precision = 0;
    int32_t Scale = 0; // zero or negative
    int32_t SubType = 0;
    QString Declaration;
    QString CharacterSet;
    QVariant Value;   // null when unset
    // A local variable or a parameter, as the context's directions have it.
    enum : int32_t { vkVariable = TCtxVariable::vdLocal, vkInput = TCtxVariable::vdInput, vkOutput = TCtxVariable::vdOutput };
    int32_t Kind = vkVariable;
    bool IsContextVariable = false;
    QString Default; // the declared default text of a parameter
};

class EEmptyContext : public Exception {
public:
    EEmptyContext() : Exception(QStringLiteral("Empty context")) {}
};
class EOutOfStack : public Exception {
public:
    EOutOfStack() : Exception(QStringLiteral("Out of stack")) {}
};

// The name of the cursor-position variable.
inline const QString DbKeyVariable = QStringLiteral("&&&db_key");

// One loaded object: its parse tree, statements in source order, variable templates and
// breakpoints. Shared by every activation of the object.
class TIFObjectSaveContext {
public:
    QString Name;
    int32_t Kind = dokProcedure;
    QString SourceText;
    std::unique_ptr<TIbSqlParserCtx> ParserContext;
    QList<TStatement*> Statements;
    std::vector<TVarInfo> Templates;
    TTriggerEvents TriggerEvents = 0;
    struct TBreakpoint {
        TStatement* Statement = nullptr;
        QString Condition;
        QString Expression;
        bool Enabled = true;
    };
    QList<TBreakpoint> Breakpoints;
    TBreakpoint* BreakpointAt(const TStatement* statement);

    // The first statement to run: the root, a block entered.
    TStatement* FirstStatement() const;
    int VariableIndex(const QString& name) const;
};
using TObjectSaveContext = TIFObjectSaveContext;
// The loaded objects, owned by the call stack.
using TContextCache = std::vector<std::unique_ptr<TIFObjectSaveContext>>;

// One running call of an object: its own variables, position and open cursors.
class TActivation {
public:
    explicit TActivation(TIFObjectSaveContext* object);
    ~TActivation();

    TIFObjectSaveContext* Object;
    std::vector<TVarInfo> Variables;
    TStatement* Current = nullptr;
    // Open cursors by the statement that owns them (loop or cursor declaration).
    std::map<const TStatement*, std::unique_ptr<TFIBQuery>> Cursors;
    bool ContextVariablesPending = false;

    TVarInfo* FindVariable(const QString& name);
    TVarInfo& EnsureVariable(const QString& name, int32_t fieldType, int32_t size);
    void CloseCursors();
};

// Supplies what a load needs of the database model. Called on the main thread.
class IDebugModel {
public:
    virtual ~IDebugModel() = default;
    // The definition text of a stored procedure; empty when there is none.
    virtual QString ProcedureSource(const QString& name) = 0;
    // Types a variable from a domain or a table column; false when not found.
    virtual bool TypeFromDomain(const QString& domain, TVarInfo& variable) = 0;
    virtual bool TypeFromColumn(const QString& table, const QString& column,
                                TVarInfo& variable) = 0;
};

// The loaded objects and the stack of activations (index 0 is the top).
class TCallStack {
public:
    TCallStack() = default;
    TCallStack(const TCallStack&) = delete;
    TCallStack& operator=(const TCallStack&) = delete;

    IDebugModel* Model = nullptr;
    int32_t Dialect = 3;
    bool Firebird = true;

    // The cached object of the name (exact comparison), parsed and typed when new. Throws
    // EPrecompilerError for a source that does not parse; nothing is cached then.
    TIFObjectSaveContext* LoadContext(const QString& name, const QString& source, int32_t kind);
    TIFObjectSaveContext* FindByName(const QString& name) const;
    // A new activation of the object on top; variables start null.
    TActivation* Push(TIFObjectSaveContext* object);
    // Removes the top activation; the caller gets the outputs and moves on. Answers the
    // new top (null when the stack is empty).
    TActivation* Pop();
    // Removes the top activation without copying anything.
    void Discard();
    void Clear();

    int Count() const { return int(FStack.size()); }
    TActivation* Top() const { return FStack.empty() ? nullptr : FStack.back().get(); }
    TActivation* At(int index) const { return FStack[FStack.size() - 1 - size_t(index)].get(); }
    bool HasCaller() const { return FStack.size() > 1; }
    int CacheCount() const { return int(FCache.size()); }

    // Moves the top activation on by the next-statement rule.
    void Advance(int direction = sdStep);

private:
    // Appends the statements of a chain and of its children, each once.
    void CollectStatements(TIFObjectSaveContext* object, TStatement* statement, QSet<TStatement*>& seen);
    TContextCache FCache;
    std::vector<std::unique_ptr<TActivation>> FStack;
};
using TIFCallStack = TCallStack;

// The statement that follows in the direction.
TStatement* NextStatement(TStatement* statement, int direction);

// The loop of a LEAVE / BREAK (its label, or the innermost), null outside loops.
TStatement* FindLeaveTarget(TStatement* statement);

// Texts of values.
struct TValueFormat {
    int32_t Dialect = 3;
    int32_t FractionDigits = 3;
    bool Firebird3 = true; // BOOLEAN written TRUE / FALSE
    // Shown values follow the grid's patterns (d, m, yyyy, h, n, s, z as in the grid options);
    // constants for the server never do.
    QString DateFormat = QStringLiteral("dd.mm.yyyy");
    QString TimeFormat = QStringLiteral("h:n:s");
    QString DateTimeFormat = QStringLiteral("dd.mm.yyyy hh:nn:ss");
    QChar DecimalSeparator = QLatin1Char('.');
};

QString FormatVariableValue(const TVarInfo& variable, const TValueFormat& format);
QString GetVariableTypeText(const TVarInfo& variable, int32_t dialect);
// The value as an SQL constant; with cast, wrapped in CAST(… AS type) (not for BLOB and
// hexadecimal strings).
QString ValueToConstant(const TVarInfo& variable, bool cast, const TValueFormat& format);
QString GetVariableKindText(int32_t kind);

} // namespace harlock
