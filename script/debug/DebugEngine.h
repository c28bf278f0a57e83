#pragma once
// The PSQL debugger's interpreter: steps a procedure, trigger or block on the client over
// its parse tree and sends the server single statements with the values written in.

#include "script/debug/DebugVars.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QThread>
#include <QStringList>

#include <atomic>
#include <functional>
#include <memory>

namespace harlock {

class TpFIBDatabase;
class TFIBTransaction;
class TFIBQuery;
class TFIBXSQLVAR;
class TIFDatabase;
class EFIBError;

// What the engine tells its window. Called on the main thread.
class IDebugHost {
public:
    virtual ~IDebugHost() = default;
    enum TMessageKind { mkException = 0, mkError = 1, mkEvent = 4 };
    virtual void DebugMessage(int kind, const QString& caption, const QString& text, int position)
    {
        (void)kind, (void)caption, (void)text, (void)position;
    }
    // The information box of an EXCEPTION statement.
    virtual void ExceptionNotice(const QString& text) { (void)text; }
    virtual void RefreshValues() {}
    virtual void LastStatementChanged(const QString& text) { (void)text; }
};

enum TStepMode { smStepOver, smTraceInto, smRun };

// A failed step: the server's error or the engine's own.
struct TDebugFailure {
    bool Failed = false;
    QString Message;
    int SqlCode = 0;
    int IBErrorNumber = 0;
    QString ExceptionName;
    QString SqlState;
    // The statement that failed: its object and source position (-1 when none).
    QString Context;
    int Position = -1;
    QString ErrorCodeText() const;
    QString Details() const; // "…SQL Code: n\r\nIB Error Number: n" for server errors
};

// The outcome of a breakpoint's condition and eval expression run on a worker.
struct TBreakpointEvaluation {
    struct TFailure {
        bool Failed = false;
        bool Breakpoint = false; // the text is no condition or no assignment
        QString Message;
        QString ErrorText;
    };
    bool Holds = false;
    TFailure Condition;
    TFailure Expression;
};

// An invalid breakpoint condition or eval expression, with the parser's error record.
class EBPException : public Exception {
public:
    EBPException(const QString& message, const TPrecompilerError& error)
        : Exception(message), Error(error)
    {
    }
    TPrecompilerError Error;
};

// The model reads a load needs, over the database's object model.
class TIFDebugModel : public IDebugModel {
public:
    explicit TIFDebugModel(TIFDatabase* database) : FDatabase(database) {}
    QString ProcedureSource(const QString& name) override;
    // The definition text of a procedure, trigger or database trigger (debug kinds); empty
    // when there is none.
    QString ObjectSource(int32_t kind, const QString& name);
    bool TypeFromDomain(const QString& domain, TVarInfo& variable) override;
    bool TypeFromColumn(const QString& table, const QString& column, TVarInfo& variable) override;

private:
    TIFDatabase* FDatabase;
};

class TDebugEngine : public QObject {
    Q_OBJECT
public:
    explicit TDebugEngine(QObject* parent = nullptr);
    ~TDebugEngine() override;

    // The attachment and the debug transaction's parameters.
    void SetConnection(TpFIBDatabase* database, const QStringList& transactionParams, int dialect,
                       bool firebird3 = true);
    // Binds to the model database: its attachment, metadata transaction and model.
    void SetDatabase(TIFDatabase* database);
    void SetModel(IDebugModel* model) { FStack.Model = model; }
    void SetHost(IDebugHost* host) { FHost = host; }

    bool TraceEmbedded = true;
    // Runs every blob statement through a temporary procedure instead of EXECUTE BLOCK.
    bool ForceTemporaryProcedure = false;
    TValueFormat Format;
    // When set, every statement text sent with its values written in is appended.
    QStringList* SqlLog = nullptr;

    // Loads (parsing on first use) and starts an object; inputs by variable name, trigger
    // events for a trigger. Throws EPrecompilerError.
    void Start(const QString& name, const QString& source, int32_t kind,
               const QVariantMap& inputs = {}, TTriggerEvents events = 0);
    // An input of the started object; false when it has none of the name.
    bool SetInput(const QString& name, const QVariant& value);
    // A stored procedure loaded (or found loaded) for display; null when the model has no
    // source for it or the source does not parse. Main thread, between steps.
    TIFObjectSaveContext* LoadForDisplay(const QString& name);
    // A stored procedure by name, its source from the model.
    void StartProcedure(const QString& name, const QVariantMap& inputs = {});

    // One statement. False when the step failed (LastFailure) or nothing was left.
    bool Step(TStepMode mode = smStepOver);
    // The same on a worker; StepFinished follows on the main thread. Nothing else of the
    // engine is called until then, but CancelStatement.
    void StartStep(TStepMode mode = smStepOver);
    bool Stepping() const { return FStepping; }
    // Where a Run on a worker returns to the main thread before it would run the statement.
    struct TRunLimits {
        QSet<const TStatement*> Stops;
        // Returns once the stack is shallower (0: never).
        int ReturnDepth = 0;
        // Returns after this long, so that the caller sees changes made meanwhile.
        int SliceMs = 50;
    };
    // Steps on one worker until a limit, the end, a failure or RequestStop; StepFinished
    // follows on the main thread as after one step.
    void StartRun(TStepMode mode, TRunLimits limits);
    // Ends a StartRun after the statement in progress (any thread).
    void RequestStop() { FStopRequested = true; }
    // A request of the step is on the server now.
    bool RequestRunning() const { return FRunning.load() != nullptr; }
    // Stops the request that runs (any thread). On a server that does not answer the cancel
    // (a silent network) the attachment is ended after the cancel bound.
    void CancelStatement();
    // Steps until the end, a failure or the step limit; answers the steps taken.
    int RunToEnd(int limit = 1000000, TStepMode mode = smRun);
    // Steps until a statement with a breakpoint whose condition holds is next (its eval
    // expression evaluated), the end, a failure or the limit; answers the steps taken.
    int RunToBreakpoint(int limit = 1000000);
    // Breakpoint conditions and eval expressions over the top activation's variables.
    // Throw EBPException for a text that is no condition or no assignment.
    bool EvaluateCondition(const QString& condition);
    void EvaluateExpression(const QString& expression);
    // Both on a worker, the expression only when the condition holds (a blank condition
    // holds, a failing one does not); EvaluationFinished follows on the main thread. The
    // same contract as StartStep: Stepping() meanwhile, CancelStatement stops it.
    void StartEvaluation(const QString& condition, const QString& expression);
    // Whether the server accepts them; a blank text is valid.
    bool ValidateCondition(const QString& condition);
    bool ValidateExpression(const QString& expression);
    // Rolls the debug transaction back and empties the stack and the results.
    void Reset();
    // Only the rollback of Reset: the server's part, for a worker (nothing else of the
    // engine is used meanwhile).
    void Rollback();
    void CommitRetaining();
    bool InDebugTransaction() const;

    bool Finished() const;
    TCallStack& CallStack() { return FStack; }
    const TCallStack& CallStack() const { return FStack; }
    TActivation* Top() const { return FStack.Top(); }
    TStatement* CurrentStatement() const;
    // 1-based line of the current statement in its source; 0 without one.
    int CurrentLine() const;
    TVarInfo* Variable(const QString& name) const;
    QVariant Value(const QString& name) const;

    const QStringList& ResultColumns() const { return FResultColumns; }
    const QList<QStringList>& Results() const { return FResults; }
    const QString& LastStatement() const { return FLastStatement; }
    const TDebugFailure& LastFailure() const { return FFailure; }
    TTriggerEvents TriggerEvents() const { return FEvents; }
    // New trigger events for the started trigger: INSERTING, UPDATING and DELETING follow.
    void SetTriggerEvents(TTriggerEvents events);

    // The text shown as Last Statement.
    static QString LastStatementText(const QString& sql, const QString& plan, int64_t ms);
    // A temporary procedure name: WYB$ and 27 hexadecimal digits.
    static QString MakeTemporaryName();
    // The statement's text with the "?" marks replaced, constants where it can; false and
    // named parameters once a BLOB variable is met.
    bool SubstituteVariables(TStatement* statement, const QString& text, QString& result,
                             bool cast = true, TActivation* activation = nullptr) const;
    // The EXECUTE BLOCK or CREATE PROCEDURE text that runs a statement with parameters.
    QString BuildBlockText(TStatement* statement, const QString& sql, bool procedure,
                           const QString& procedureName, QStringList* outputs = nullptr) const;

signals:
    void StepFinished(bool ok);
    void EvaluationFinished(const TBreakpointEvaluation& result);

private:
    bool DoStep(TStepMode mode);
    // Runs work on a worker (Stepping() meanwhile); finished follows on the main thread after
    // the messages are delivered.
    void StartWorker(std::function<void()> work, std::function<void()> finished);
    // The statement needs the main thread first (a procedure to load for tracing).
    bool NeedsPreparation(const TStatement* s, TStepMode mode) const;
    void PrepareStep(TStepMode mode);
    void Deliver();
    void ExecuteStatement(TStatement* s, TStepMode mode);
    bool HandleError(const TDebugFailure& failure);
    TDebugFailure FailureOf(const EFIBError& e) const;

    void Assignment(TStatement* s, TVarInfo* target);
    static bool IsWanted(const TStatement* s, bool condition);
    static QString ConditionSql(const TStatement* s);
    QString AssignmentSql(const TStatement* s, const TVarInfo* target) const;
    bool ConditionHolds(TStatement* s);
    void AssignValue(TStatement* s, TVarInfo* target);
    bool Validate(const QString& text, bool condition);
    void Condition(TStatement* s);
    void SingletonSelect(TStatement* s);
    void DataStatement(TStatement* s);
    void EffectCall(TStatement* s);
    void UserException(TStatement* s);
    void ProcedureCall(TStatement* s, TStepMode mode);
    void CursorLoop(TStatement* s);
    void Suspend(TStatement* s);
    void DynamicStatement(TStatement* s);
    void OpenCursor(TStatement* s);
    void FetchCursor(TStatement* s);
    void CloseCursor(TStatement* s);
    void InitContextVariables(TActivation* a);
    void ApplyTriggerEvents(TActivation* a);
    // The callee's input values from a call's argument list, on the caller's variables.
    QVariantList ArgumentValues(TStatement* s, const QString& call, bool constants, TIFObjectSaveContext* callee);
    void PassArguments(const QVariantList& values, TActivation* callee);
    void DropTemporary(const QString& name);
    void DropPending();

    // Runs sql (with the statement's variables) and answers the query positioned on its first
    // row; through EXECUTE BLOCK or a temporary procedure when it has parameters.
    TFIBQuery& Run(TStatement* s, const QString& sql, bool allConstant, TFIBQuery* query = nullptr);
    // Runs the text, with the statement's variables bound as parameters when given.
    void Exec(TFIBQuery& query, const QString& sql, TStatement* bind = nullptr);
    void CopyResultToTargets(TStatement* s, TFIBQuery& query);
    QVariant FieldToValue(const TFIBXSQLVAR& field, const TVarInfo& variable) const;
    QVariant TextToValue(const QString& text, const TVarInfo& variable);
    void SetRowCount(int64_t count);
    TVarInfo* TargetOf(TStatement* s, int index) const;
    bool IsCursorStatement(const TStatement* s) const;
    QString CursorSelect(TStatement* s, const QString& sql) const;
    void BindParameters(TStatement* s, TFIBQuery& query) const;
    std::unique_ptr<TFIBQuery> NewQuery();
    void EnsureTransaction();
    TIFObjectSaveContext* LoadProcedure(const QString& name);
    // The text parsed as a statement inside the top object's source, so that it sees its
    // declarations; null with the error when it does not parse.
    std::unique_ptr<TIbSqlParserCtx> EmbedInSource(const QString& text, TStatement*& statement,
                                                   TPrecompilerError& error) const;

    TCallStack FStack;
    IDebugHost* FHost = nullptr;
    TpFIBDatabase* FDatabase = nullptr;
    std::unique_ptr<TIFDebugModel> FOwnModel;
    std::unique_ptr<TFIBTransaction> FTransaction;
    std::unique_ptr<TFIBQuery> FQuery;
    std::atomic<TFIBQuery*> FRunning{nullptr};
    std::atomic<bool> FStepping{false};
    std::atomic<bool> FStopRequested{false};
    std::atomic<bool> FCancelRequested{false};
    QPointer<QThread> FWorker;
    QStringList FResultColumns;
    QList<QStringList> FResults;
    QString FLastStatement;
    TDebugFailure FFailure;
    TTriggerEvents FEvents = 0;
    struct TMessage {
        int Kind;
        QString Caption, Text;
        int Position;
    };
    QList<TMessage> FMessages;
    QStringList FPendingDrops;
    QString FPrepareFailure;
    QStringList FNotices;
    bool FLastStatementChanged = false;
    bool FRefresh = false; // values changed since the host last refreshed
    // The error a WHEN handler took, for a bare EXCEPTION inside it.
    TDebugFailure FHandled;
};

} // namespace harlock
