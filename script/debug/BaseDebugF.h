#pragma once
// The PSQL debugger window: the source of the context on display with its breakpoints and
// execution line, the value pages, and the stepping commands over TDebugEngine. A Run is a
// chain of worker steps: each step's completion starts the next unless the window is paused,
// closing or at a stop, so the window stays responsive throughout.

#include "metamodel/servers/NodeKinds.h"
#include "script/debug/BreakpointPropsF.h"
#include "script/debug/DebugEngine.h"
#include "shell/BaseDBDependF.h"

#include <QPointer>

#include <functional>
#include <map>
#include <memory>

class QMenu;
class QTabBar;
class QTimer;
class QPlainTextEdit;

namespace harlock {

class TEditFrame;
class TBaseEditFrame;
class TBarManager;
class TBar;
class TBarDockControl;
class TcxTreeList;
class TcxTreeListNode;
class TPageControl;
class TTabSheet;
class TStatusBar;
class TIFDatabase;
class TIFParameters;
class TBreakpoints;
struct TBreakpoint;

// One Messages row.
struct TExceptionWithContext {
    QString Title;
    QString Message;
    QString Details;
    int Line = -1;
    int Column = -1;
    QString ContextName;
    int32_t ContextKind = -1;
    int32_t EntryKind = IDebugHost::mkError;
};

class TfmBaseDebug : public TfmBaseDBDepend, public IBreakpointChecker, private IDebugHost {
    Q_OBJECT
public:
    enum TState : uint8_t { dsReady = 0, dsBusy = 1, dsFinished = 2, dsPaused = 3, dsError = 4, dsClosing = 5 };

    explicit TfmBaseDebug(QWidget* parent = nullptr);
    ~TfmBaseDebug() override;

    TBarManager* GetToolbars() const override { return bm; }
    int32_t GetObjectKind() const override { return ogFuncDebugger; }
    void SetDatabase(TMetaDatabase* database) override;
    void UpdateCaption() override;
    bool FormCloseQuery() override;
    QString GetBarsStoragePath() const override;
    bool CanCompile() const override { return false; }

    virtual QString GetKindCaption() const;
    virtual bool IsSupportedKind(int32_t kind) const { return kind == dokProcedure || kind == dokScriptBlock; }

    // The debugged object; set before StartDebugging.
    void SetDebugged(int32_t kind, const QString& name, const QString& source);
    void SetInputValues(const QVariantMap& values) { FInputs = values; }
    const QVariantMap& InputValues() const { return FInputs; }
    void SetTriggerEventsToRun(TTriggerEvents events) { FEvents = events; }
    QString DebuggedName() const { return FName; }
    int32_t DebuggedKind() const { return FKind; }

    // Starts (or restarts) the debugged object; false when it could not start, or the user
    // kept the session running.
    bool StartDebugging();

    // ---- Commands ----
    void Run();
    void Pause();
    bool Reset();
    void StepOver();
    void TraceInto();
    void RunUntilReturn();
    void RunToCursor();
    void ToggleBreakpointAtCaret();
    void AddWatchAtCaret();
    // The Modify Variable dialog for the focused Parameters row.
    void ModifyFocusedVariable();
    // The variable under the caret focused on its page, then its Modify Variable dialog.
    void EvaluateAtCaret();
    // The input values (and a trigger's event) in the input parameters dialog.
    void EditParameters();

    // A pending move of the display: to a context (an activation of the call stack by its
    // index, else the innermost of the name, else a loaded one), a caret position, the
    // error mark, the values refreshed, a breakpoint's properties. Requests come together
    // in the 100 ms timer, so that no context loads inside the handler that asked.
    struct TNavigation {
        QString Name;
        int32_t Kind = -1;
        int Activation = -1;
        int Line = -1;
        int Column = -1;
        bool ErrorMark = false;
        bool Refresh = false;
        TBreakpoint* Breakpoint = nullptr;
    };
    void RequestNavigation(const TNavigation& target);
    bool NavigationPending() const;
    // The activation on display; null for a loaded context that is not on the stack.
    TActivation* DisplayedActivation() const;

    // Breakpoint list commands on the focused Breakpoints row, or on every row.
    void ToggleFocusedBreakpointEnabled();
    void DeleteFocusedBreakpoint();
    void DeleteAllBreakpoints();
    void SetAllBreakpoints(bool enabled);
    // Closes a source page (never the debugged object's own).
    void CloseSourcePage(int index);
    void CloseOtherSourcePages();

    TState State() const { return FState; }
    bool Running() const { return FRunning; }
    TDebugEngine& Engine() { return FEngine; }
    // IBreakpointChecker: through the engine's server checks.
    bool CheckBreakpointCondition(const QString& condition) override { return FEngine.ValidateCondition(condition); }
    bool CheckBreakpointExpression(const QString& expression) override { return FEngine.ValidateExpression(expression); }
    TEditFrame* SourceFrame() const { return frmEdit; }
    // 0-based line of the execution mark; -1 without one.
    int ExecutionLine() const;
    QString DisplayedName() const { return FDisplayedName; }
    // The breakpoint on a 0-based line of the context on display (null when not a marker line).
    TBreakpoint* BreakpointAt(int line) const;
    // A breakpoint of the context on display whose properties changed: its row follows.
    void BreakpointChanged(TBreakpoint* breakpoint) { UpdateBreakpointRow(breakpoint, FDisplayedName); }
    // The text of a breakpoint's Passes cell.
    static QString PassesText(const TBreakpoint& breakpoint);

    // Confirmations (true: Yes); a test or caller may answer them.
    std::function<bool(const QString& text)> OnConfirm;
    std::function<void(const QString& text)> OnShowError;

    TPageControl* Pages = nullptr;
    TTabSheet* tsParams = nullptr;
    TTabSheet* tsWatches = nullptr;
    TTabSheet* tsResult = nullptr;
    TTabSheet* tsLastStmt = nullptr;
    TTabSheet* tsBreakpoints = nullptr;
    TTabSheet* tsMessages = nullptr;
    TTabSheet* tsStack = nullptr;
    TcxTreeList* tlParams = nullptr;
    TcxTreeList* tlWatches = nullptr;
    TcxTreeList* tlResults = nullptr;
    TcxTreeList* tlBreakpoints = nullptr;
    TcxTreeList* tlMessages = nullptr;
    TcxTreeList* tlStack = nullptr;
    QPlainTextEdit* mmMessages = nullptr;
    TEditFrame* frmLastStatement = nullptr;
    QTabBar* tcEdit = nullptr;

    TAction* aRun = nullptr;
    TAction* aPause = nullptr;
    TAction* aReset = nullptr;
    TAction* aTraceInto = nullptr;
    TAction* aStepOver = nullptr;
    TAction* aUntilReturn = nullptr;
    TAction* aRunToCursor = nullptr;
    TAction* aToggleBreakpoint = nullptr;
    TAction* aCommit = nullptr;
    TAction* aTraceEmbedded = nullptr;
    TAction* aAddWatch = nullptr;
    TAction* aDeleteWatch = nullptr;
    TAction* aWatchSelection = nullptr;
    TAction* aDeleteAllWatches = nullptr;
    TAction* aCloseDebugger = nullptr;
    TAction* aParameters = nullptr;
    TAction* aEvaluate = nullptr;
    TAction* aToggleBreakpointStyle = nullptr;
    TAction* aBreakpointProperties = nullptr;
    TAction* aDeleteBreakpoint = nullptr;
    TAction* aDeleteAllBreakpoints = nullptr;
    TAction* aEnableAllBreakpoints = nullptr;
    TAction* aDisableAllBreakpoints = nullptr;
    TAction* aClosePage = nullptr;
    TAction* aCloseOther = nullptr;
    QMenu* pmBreakpoints = nullptr;
    QMenu* pmPages = nullptr;
    // Runs instead of the input parameters dialog (tests answer it): the parameters and the
    // trigger events, true for OK.
    std::function<bool(TIFParameters* parameters, TTriggerEvents& events)> OnEditParameters;

    const QList<TExceptionWithContext>& Messages() const { return FMessageRecords; }

protected:
    void FormCreate() override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // IDebugHost
    void DebugMessage(int kind, const QString& caption, const QString& text, int position) override;
    void RefreshValues() override;

    void BuildControls();
    void BuildActions();
    void BuildBars();
    void UpdateActions();
    bool Confirm(const QString& text);
    // Runs a call on the debug transaction in a worker behind the waiting frame, with
    // Cancel; a server that leaves the cancel unanswered for the bound loses the attachment.
    // False when cancelled; the call's error is raised again.
    bool RunTransactionWork(const std::function<void()>& work);
    // Ends the debug transaction with work, an error shown; false when not done.
    bool EndTransaction(const std::function<void()>& work);
    // The enabled action a key stands for; null for other keys.
    TAction* KeyAction(const QKeyEvent* key) const;

    void BeginRun(TStepMode mode);
    void SingleStep(TStepMode mode);
    // The activation of the debugged object itself (the bottom of the stack).
    bool IsOutermost(const TActivation* activation) const;
    void NextStep();
    void StartOneStep(TStepMode mode);
    // A restart asked for while a statement ran starts once the statement has ended.
    bool RestartIfResetPending();
    void StepDone(bool ok);
    void EndRun();
    // Tests the breakpoint of the current statement, on a worker when it has a condition or
    // an eval expression, then goes on with whether the run stops there.
    void CheckBreakpoint(std::function<void(bool stop)> next);
    void BreakpointEvaluated(const TBreakpointEvaluation& result);
    bool FinishBreakpoint(TBreakpoint* b, const QString& context);
    void ReportBreakpointFailure(const TBreakpointEvaluation::TFailure& failure, int line);
    void Navigate();
    void ShowContextOf(TIFObjectSaveContext* object, TActivation* activation);
    // The object's source on its page with the activation's execution line (none without one).
    void ShowContextSource(TIFObjectSaveContext* object, TActivation* activation);
    // Back to the top of the stack when another context is on display.
    void ReturnToTop();
    // state: the breakpoint state to set (1 removes the breakpoint).
    void BreakpointRowCommand(TBreakpoint* b, const QString& context, int state);
    TBreakpoint* FocusedBreakpoint(QString* context = nullptr) const;
    // Shows the focused breakpoint's line; with properties, its properties dialog too.
    void GoToFocusedBreakpoint(bool properties);
    void SourcePageChanged(int index);
    void SelectSourcePage(const QString& name, int32_t kind);
    TDebugEngine::TRunLimits RunLimits() const;
    void ModifyFocusedWatch();
    // The modify dialog for the variable v of owner; the pages show what it changed.
    void ModifyVariable(const TActivation* owner, TVarInfo* v);
    TState FCheckState = dsReady;
    void AddDebugMessage(int32_t entryKind, const QString& title, const QString& message, int line,
                         int column, const QString& details = {});

    void ShowDisplayedContext();
    void ShowSource(TIFObjectSaveContext* object);
    void MarkStatementLines(TIFObjectSaveContext* object);
    TBreakpoints* BreakpointsOf(const QString& name);
    void FillVariablesPage();
    void FillWatchesPage();
    void FillResults();
    void FillCallStack();
    void UpdateBreakpointRow(TBreakpoint* b, const QString& context);
    void RemoveBreakpointRow(TBreakpoint* b);
    QString VariableUnderCaret() const;
    // The variable of the context on display named at a (column, line) of the source.
    QString VariableAt(const QPoint& position) const;
    int CurrentStatementLine(TActivation* a, int* column = nullptr) const;

    TDebugEngine FEngine;
    int32_t FKind = dokProcedure;
    QString FName;
    QString FSource;
    QVariantMap FInputs;
    TTriggerEvents FEvents = 0;
    QString FDisplayedName;
    QString FShownSourceOf;
    TState FState = dsFinished;
    bool FRunning = false;
    bool FStopHere = false;
    bool FResetPending = false;
    bool FPauseRequested = false;
    bool FWaitCursor = false;
    int FStepLine = -1;
    int FStepColumn = -1;
    TStepMode FRunMode = smRun;
    int FReturnDepth = 0;
    bool FUntilReturn = false;
    QString FCursorContext;
    int FCursorLine = -1;
    QString FLastError;
    std::map<QString, std::unique_ptr<TBreakpoints>> FBreakpoints;
    // The 0-based source line of every statement, by context.
    std::map<QString, std::vector<std::pair<int, const TStatement*>>> FStatementLines;
    const TStatement* FStoppedAt = nullptr;
    // The breakpoint under evaluation and what follows it.
    TBreakpoint* FEvaluated = nullptr;
    QString FEvaluatedContext;
    std::function<void(bool)> FAfterBreakpoint;
    // The activation on display when it is not the top; FShownObject for a context that
    // is loaded but not on the stack.
    TActivation* FShown = nullptr;
    TIFObjectSaveContext* FShownObject = nullptr;
    TNavigation FNavigation;
    QList<QAction*> FEditorMenuItems;
    QTimer* Timer = nullptr;
    QList<TExceptionWithContext> FMessageRecords;

    TEditFrame* frmEdit = nullptr;
    TStatusBar* stStatus = nullptr;
    TBarManager* bm = nullptr;
    TBarDockControl* dcTop = nullptr;
    TBar* barDebug = nullptr;
};

// The Firebird debugger window: kind captions of triggers and database triggers.
class TfmDebug : public TfmBaseDebug {
    Q_OBJECT
public:
    using TfmBaseDebug::TfmBaseDebug;
    QString GetKindCaption() const override;
    bool IsSupportedKind(int32_t kind) const override;
};

// The debugger window of the object, brought to the front when one is open; null when the
// source does not start. inputs: values by input name.
TfmBaseDebug* OpenDebugWindow(TMetaDatabase* database, int32_t kind, const QString& name,
                              const QVariantMap& inputs, const QString& source);
QList<TfmBaseDebug*> DebugWindows();

// The creators "CreateDebugger" / "DebugWindow".
void InstallDebugWindows();
void RemoveDebugWindows();

} // namespace harlock
