#pragma once
// The Breakpoint Properties dialog: condition, pass count, break flag and eval expression
// of one breakpoint, checked by the server when the owner is the debugger window.

#include "shell/dialogs/DialogF.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;

namespace harlock {

struct TBreakpoint;
class TOkCancelFrame;

// An owner window that checks a breakpoint's texts on the server (the debugger window).
class IBreakpointChecker {
public:
    virtual ~IBreakpointChecker() = default;
    virtual bool CheckBreakpointCondition(const QString& condition) = 0;
    virtual bool CheckBreakpointExpression(const QString& expression) = 0;
};

class TfmBreakpointProps : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmBreakpointProps(QWidget* parent = nullptr);

    // Fills the controls from the breakpoint of the context; OK stores into it.
    void SetBreakpoint(TBreakpoint* breakpoint, const QString& context);
    void done(int result) override;

    // Whether a trimmed, non-empty text is accepted; true when unset.
    std::function<bool(const QString& condition)> ValidateCondition;
    std::function<bool(const QString& expression)> ValidateExpression;
    // The error box of a refused OK; tests answer it.
    static std::function<void(const QString& text)>& ErrorHook();
    // The histories' keys: "<MRU key>\BreakpointProps" and "<MRU key>\BreakpointEvals".
    static QString ConditionHistoryKey();
    static QString EvalHistoryKey();

    QLineEdit* edAddress = nullptr;
    QLineEdit* edLine = nullptr;
    QComboBox* meCondition = nullptr;
    QSpinBox* sePasses = nullptr;
    QComboBox* meEval = nullptr;
    QCheckBox* chBreak = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;

private:
    bool Store();
    TBreakpoint* FBreakpoint = nullptr;
};

// The dialog for a breakpoint; false without one or on Cancel. With the debugger window as
// owner the condition and the eval expression are checked by the server.
bool ShowBreakpointProps(TBreakpoint* breakpoint, QWidget* owner, const QString& context = {});

} // namespace harlock
