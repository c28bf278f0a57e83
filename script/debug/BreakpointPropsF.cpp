/*
 * Edits one breakpoint's condition, pass count, eval expression and break flag in a modal dialog.
 * ShowBreakpointProps creates the form, connects the owner's checks if it has them, fills the
 * controls through SetBreakpoint and runs the dialog. Closing goes through done, which calls Store
 * on OK and keeps the dialog open when Store refuses a text. The breakpoint is held as a plain
 * pointer and written in place, so it must outlive the dialog. Typed texts join the registry
 * histories only after an accepted OK.
 */
#include "script/debug/BreakpointPropsF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/TolvCommonFunx.h"
#include "metamodel/servers/ServerKind.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/OkCancelFr.h"
#include "shell/dialogs/dnDialogs.h"
#include "sqleditor/control/SQLUniMemo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QVBoxLayout>

namespace harlock {

namespace {

constexpr int kHistorySize = 14;

// Empty when there is no server kind or its key is empty; LoadHistory and SaveHistory both take
// that as having no place to keep a history.
QString MRUKey()
{
    IServerKind* kind = GetServerKind();
    return kind ? kind->GetMRUKey() : QString();
}

void LoadHistory(QComboBox* box, const QString& key)
{
    QStringList items;
    // Tests the prefix rather than key, because key is never empty: without a prefix it would
    // still be "\BreakpointProps".
    if (!MRUKey().isEmpty())
        LoadHistoryFromRegistry(items, key);
    box->addItems(items);
}

void SaveHistory(QComboBox* box, const QString& key)
{
    if (MRUKey().isEmpty())
        return;
    // The entries already in the list go along with the new text, so saving keeps the earlier
    // history.
    QStringList items;
    for (int i = 0; i < box->count(); ++i)
        items << box->itemText(i);
    SaveHistoryToRegistry(items, box->currentText().trimmed(), key, QString(), kHistorySize);
}

} // namespace

// One hook shared by all dialogs, returned by reference so that callers can assign it. While it is
// empty, Store shows ErrorMessage instead.
std::function<void(const QString& text)>& TfmBreakpointProps::ErrorHook()
{
    static std::function<void(const QString& text)> hook;
    return hook;
}

QString TfmBreakpointProps::ConditionHistoryKey()
{
    return MRUKey() + QStringLiteral("\\BreakpointProps");
}

QString TfmBreakpointProps::EvalHistoryKey()
{
    return MRUKey() + QStringLiteral("\\BreakpointEvals");
}

TfmBreakpointProps::TfmBreakpointProps(QWidget* parent) : TfmDialog(parent)
{
    setObjectName(QStringLiteral("fmBreakpointProps"));
    setWindowTitle(QStringLiteral("Breakpoint Properties"));
    HelpContext = 5523;
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(8, 8, 8, 8);
    auto* top = new QFormLayout;
    edAddress = new QLineEdit(this);
    edAddress->setObjectName(QStringLiteral("edAddress"));
    edAddress->setReadOnly(true);
    edLine = new QLineEdit(this);
    edLine->setObjectName(QStringLiteral("edLine"));
    edLine->setReadOnly(true);
    top->addRow(QStringLiteral("&Address"), edAddress);
    top->addRow(QStringLiteral("&Line"), edLine);
    outer->addLayout(top);

    auto* conditions = new QGroupBox(QStringLiteral(" Conditions "), this);
    auto* conditionsForm = new QFormLayout(conditions);
    meCondition = new QComboBox(conditions);
    meCondition->setObjectName(QStringLiteral("meCondition"));
    meCondition->setEditable(true);
    // Enter in the box must not add the text to the list; SaveHistory passes the current text
    // separately.
    meCondition->setInsertPolicy(QComboBox::NoInsert);
    sePasses = new QSpinBox(conditions);
    sePasses->setObjectName(QStringLiteral("sePasses"));
    // The spin box clamps to this range, so a stored count of 2000000 would show as 1000000 and be
    // written back as that on OK.
    sePasses->setRange(0, 1000000);
    conditionsForm->addRow(QStringLiteral("&Condition"), meCondition);
    conditionsForm->addRow(QStringLiteral("&Pass count"), sePasses);
    outer->addWidget(conditions);

    auto* actions = new QGroupBox(QStringLiteral(" Actions "), this);
    auto* actionsForm = new QFormLayout(actions);
    meEval = new QComboBox(actions);
    meEval->setObjectName(QStringLiteral("meEval"));
    meEval->setEditable(true);
    meEval->setInsertPolicy(QComboBox::NoInsert);
    chBreak = new QCheckBox(QStringLiteral("&Break"), actions);
    chBreak->setObjectName(QStringLiteral("chBreak"));
    actionsForm->addRow(QStringLiteral("&Eval expression"), meEval);
    actionsForm->addRow(QString(), chBreak);
    outer->addWidget(actions);
    outer->addStretch(1);
    frmOkCancel = CreateForm<TOkCancelFrame>(this);
    frmOkCancel->setObjectName(QStringLiteral("frmOkCancel"));
    outer->addWidget(frmOkCancel);
    resize(420, 300);
}

void TfmBreakpointProps::SetBreakpoint(TBreakpoint* breakpoint, const QString& context)
{
    FBreakpoint = breakpoint;
    // The histories load before the texts are set: filling an empty combo box selects its first
    // entry, which would otherwise replace the breakpoint's own text.
    LoadHistory(meCondition, ConditionHistoryKey());
    LoadHistory(meEval, EvalHistoryKey());
    edAddress->setText(context.toUpper());
    edLine->setText(QString::number(breakpoint->Line + 1));
    meCondition->setCurrentText(breakpoint->Condition);
    sePasses->setValue(breakpoint->PassCount);
    chBreak->setChecked(breakpoint->Break != 0);
    meEval->setCurrentText(breakpoint->EvalExpression);
}

bool TfmBreakpointProps::Store()
{
    auto refuse = [](const QString& text) {
        if (ErrorHook())
            ErrorHook()(text);
        else
            ErrorMessage(text);
        return false;
    };
    const QString condition = meCondition->currentText().trimmed();
    // A blank condition skips the check and is stored as empty, which is how a condition is
    // removed. An unset validator accepts any text.
    if (!condition.isEmpty() && ValidateCondition && !ValidateCondition(condition))
        return refuse(Loc("sInvalidCondition",
                          "Breakpoint condition '%s' is invalid. It should be a boolean SQL expression.")
                          .replace(QStringLiteral("%s"), condition));
    FBreakpoint->Condition = condition;
    const QString eval = meEval->currentText().trimmed();
    if (!eval.isEmpty() && ValidateExpression && !ValidateExpression(eval))
        return refuse(Loc("sInvalidEvaluation",
                          "Eval expression '%s' is invalid. It should be a SQL assignment operation.")
                          .replace(QStringLiteral("%s"), eval));
    FBreakpoint->EvalExpression = eval;
    FBreakpoint->PassCount = sePasses->value();
    // Any non-zero Break shows as checked but comes back as 1, so a value of 2 becomes 1 after OK.
    FBreakpoint->Break = chBreak->isChecked() ? 1 : 0;
    SaveHistory(meCondition, ConditionHistoryKey());
    SaveHistory(meEval, EvalHistoryKey());
    return true;
}

// Accepting and rejecting a QDialog both arrive here. Returning without the base call leaves the
// dialog open with the user's texts; Cancel skips Store.
void TfmBreakpointProps::done(int result)
{
    if (result == QDialog::Accepted && FBreakpoint && !Store())
        return;
    TfmDialog::done(result);
}

bool ShowBreakpointProps(TBreakpoint* breakpoint, QWidget* owner, const QString& context)
{
    if (!breakpoint)
        return false;
    std::unique_ptr<TfmBreakpointProps> form(CreateForm<TfmBreakpointProps>(owner));
    // A cross-cast from the widget to the interface. A null owner or one without the interface
    // gives null, and the texts are then stored unchecked. The lambdas keep the raw pointer, so
    // the owner must live until exec returns.
    if (auto* checker = dynamic_cast<IBreakpointChecker*>(owner)) {
        form->ValidateCondition = [checker](const QString& text) { return checker->CheckBreakpointCondition(text); };
        form->ValidateExpression = [checker](const QString& text) {
            return checker->CheckBreakpointExpression(text);
        };
    }
    form->SetBreakpoint(breakpoint, context);
    return form->exec() == QDialog::Accepted;
}

} // namespace harlock
