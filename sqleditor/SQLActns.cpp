/*
 * Implements the actions behind the SQL editor's menus and buttons. Run settles which editor is
 * the target, either the bound one or the focused one, holds it in FTarget while DoExecute works,
 * and clears it afterwards; subclasses read it through CurrentTarget. Refresh asks the same
 * GetTarget whether the action should be enabled. Command actions pass an id to the editor and
 * take their shortcuts from the command table or a key mapping, while word wrap and printing work
 * on the editor directly.
 */
#include "sqleditor/SQLActns.h"

#include "sqleditor/control/KeyMapping.h"
#include "sqleditor/control/SQLUniMemo.h"
#include "widgets/print/PrintPreview.h"

#include <QApplication>
#include <QPrintDialog>
#include <QPrinter>

namespace harlock {

// A single mark is dropped and a doubled one leaves one ampersand: "Save && E&xit" becomes "Save &
// Exit". A lone mark at the very end is dropped too.
QString ActionShortHint(const QString& caption)
{
    QString hint;
    hint.reserve(caption.size());
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&')) {
            // "&&" stands for one ampersand.
            if (i + 1 < caption.size() && caption.at(i + 1) == QLatin1Char('&'))
                hint += caption.at(++i);
            continue;
        }
        hint += caption.at(i);
    }
    return hint;
}

TsqlBaseAction::TsqlBaseAction(QObject* parent, const QString& name) : TAction(parent, name) {}

// Keeps all the texts for display, but registers as real shortcuts just those that parse to a
// single key. A chord of several keys or a text that gives no key is therefore shown without
// triggering this action.
void TsqlBaseAction::SetSecondaryShortCutTexts(const QStringList& texts)
{
    FSecondaryTexts = texts;
    QList<TShortCut> words;
    for (const QString& text : texts) {
        const TShortKeys keys = TextToShortKeys(text);
        if (keys.size() == 1)
            words << KeyToShortCut(keys.front());
    }
    SetSecondaryShortCuts(words);
}

void TsqlBaseAction::AddSecondaryShortCutText(const QString& text)
{
    if (!text.isEmpty())
        SetSecondaryShortCutTexts(FSecondaryTexts + QStringList{text});
}

void TsqlBaseAction::ClearSecondaryShortCuts()
{
    SetSecondaryShortCutTexts({});
}

void TsqlBaseAction::DoExecute()
{
    if (OnExecuteOK)
        OnExecuteOK(this);
}

TsqlBaseMemoAction::TsqlBaseMemoAction(QObject* parent, const QString& name)
    : TsqlBaseAction(parent, name)
{
    OnExecute = [this](TAction*) { Run(); };
    OnUpdate = [this](TAction*) { Refresh(); };
}

// Looks at the focused widget and its direct parent, no further up. A child deeper inside a memo,
// or a focused widget elsewhere, gives nullptr.
TSQLUniMemo* TsqlBaseMemoAction::FocusedMemo()
{
    QWidget* focus = QApplication::focusWidget();
    while (focus) {
        if (auto* memo = qobject_cast<TSQLUniMemo*>(focus))
            return memo;
        focus = focus->parentWidget(); // the viewport of the memo has the focus at times
        if (focus && !qobject_cast<TSQLUniMemo*>(focus))
            return nullptr;
    }
    return nullptr;
}

// An unbound action goes through ExecuteTarget, which binds the focused memo for the moment and
// calls Run again, so that second pass takes the bound path below. The result tells whether
// DoExecute was reached, not whether the command had an effect.
bool TsqlBaseMemoAction::Run()
{
    if (!FSyntMemo && !FTarget) {
        // Unbound: the focused editor is the target.
        TSQLUniMemo* focused = FocusedMemo();
        return focused && HandlesTarget(focused) && ExecuteTarget(focused);
    }
    // A target is already set when DoExecute or one of its handlers runs the same action again;
    // the inner run shares that target and leaves the clearing to the outer one.
    if (FTarget) {
        DoExecute();
        return true;
    }
    TSQLUniMemo* target = GetTarget(FSyntMemo);
    if (!target)
        return false;
    FTarget = target;
    // Clears the target on every way out, exceptions included. A target left behind would make
    // later runs skip GetTarget and HandlesTarget refuse the focused editor.
    struct TClear {
        QPointer<TSQLUniMemo>& Target;
        ~TClear() { Target = nullptr; }
    } clear{FTarget};
    DoExecute();
    return true;
}

bool TsqlBaseMemoAction::HandlesTarget(QObject* target) const
{
    auto* memo = qobject_cast<TSQLUniMemo*>(target);
    return !FSyntMemo && !FTarget && memo && (memo->hasFocus() || memo->viewport()->hasFocus());
}

bool TsqlBaseMemoAction::ExecuteTarget(QObject* target)
{
    auto* memo = qobject_cast<TSQLUniMemo*>(target);
    if (FSyntMemo || !memo)
        return false;
    FSyntMemo = memo;
    // Undoes the temporary binding even if Run throws; otherwise the action would stay tied to
    // this memo and stop following the focus.
    struct TUnbind {
        QPointer<TSQLUniMemo>& Memo;
        ~TUnbind() { Memo = nullptr; }
    } unbind{FSyntMemo};
    return Run();
}

void TsqlBaseMemoAction::UpdateTarget(QObject* target)
{
    UpdateState(qobject_cast<TSQLUniMemo*>(target));
}

// A bound memo decides first, wherever the focus is. During a run on the focused editor the action
// stays enabled; with neither, the focused editor decides, and without one the action is disabled.
void TsqlBaseMemoAction::Refresh()
{
    if (FSyntMemo) {
        UpdateState(FSyntMemo);
        return;
    }
    if (FTarget) {
        setEnabled(true);
        return;
    }
    TSQLUniMemo* focused = FocusedMemo();
    if (focused)
        UpdateTarget(focused);
    else
        setEnabled(false);
}

TSQLUniMemo* TsqlBaseMemoAction::GetTarget(TSQLUniMemo* memo)
{
    return memo;
}

void TsqlBaseMemoAction::UpdateState(TSQLUniMemo* memo)
{
    setEnabled(memo && GetTarget(memo) != nullptr);
}

bool IsKnownCommand(int id)
{
    return id != 0 && DefaultCommands().IndexOfCommand(id) >= 0;
}

TsqlCustomCommandAction::TsqlCustomCommandAction(QObject* parent, const QString& name, int command)
    : TsqlBaseMemoAction(parent, name)
{
    // An unknown id is ignored here, which leaves FCommand at 0, and GetTarget then finds no
    // target.
    TsqlCustomCommandAction::SetCommand(command);
}

void TsqlCustomCommandAction::SetCommand(int id)
{
    if (IsKnownCommand(id))
        FCommand = id;
}

void TsqlCustomCommandAction::DoExecute()
{
    if (TSQLUniMemo* memo = CurrentTarget())
        memo->ExecCommand(FCommand);
    TsqlBaseAction::DoExecute();
}

// Serves both Run and Refresh, so with key mapping sync on, each of them also copies the current
// bindings onto the action. The table is asked anew each time: an id it does not hold gives no
// target.
TSQLUniMemo* TsqlCustomCommandAction::GetTarget(TSQLUniMemo* memo)
{
    if (!memo || FCommand == 0 || !IsKnownCommand(FCommand))
        return nullptr;
    if (FKeyMappingSync)
        CopyCommandKeys(this, FCommand, EditorKeyMapping());
    return memo->IsCommandEnabled(FCommand) ? memo : nullptr;
}

// The first binding becomes the shortcut and the rest the secondary texts, so three bindings give
// one shortcut and two texts. With no binding the shortcut is set to 0 and the list emptied, which
// removes keys left from an earlier copy. A mapping without an active scheme falls back to the
// default table, where rows without keys are skipped.
void CopyCommandKeys(TsqlBaseAction* action, int command, TKeyMapping* mapping)
{
    std::vector<TShortKeys> bindings;
    if (mapping && mapping->ActiveScheme()) {
        const TKeyMappingScheme* scheme = mapping->ActiveScheme();
        for (int i = scheme->IndexOfCommand(command); i >= 0; i = scheme->IndexOfCommand(command, i + 1))
            bindings.push_back(scheme->GetKeyMap(i)->Keys);
    } else {
        const TsqlCommands& table = DefaultCommands();
        for (int i = table.IndexOfCommand(command); i >= 0; i = table.IndexOfCommand(command, i + 1))
            if (!table.GetItem(i)->KeyMap.Keys.empty())
                bindings.push_back(table.GetItem(i)->KeyMap.Keys);
    }
    action->SetShortCut(bindings.empty() ? 0 : ShortKeysToShortCut(bindings.front()));
    QStringList texts;
    for (size_t i = 1; i < bindings.size(); ++i)
        texts << TKeyMap(bindings[i], command).GetKeysText();
    action->SetSecondaryShortCutTexts(texts);
}

void SyncCommandAction(TsqlCustomCommandAction* action)
{
    if (!action)
        return;
    const TsqlCommands& table = DefaultCommands();
    const int index = table.IndexOfCommand(action->Command());
    if (index < 0)
        return;
    const TsqlCommand* command = table.GetItem(index);
    if (action->Caption().isEmpty()) {
        action->SetCaption(command->Name);
        action->SetHint(ActionShortHint(command->Name) + QLatin1Char('|') + command->Description);
    }
    // Passing no mapping takes the keys from the default table, whatever scheme is active.
    CopyCommandKeys(action, action->Command(), nullptr);
    action->SetTag(action->Command());
}

void TsqlCommandAction::SetCommand(int id)
{
    if (!IsKnownCommand(id))
        return;
    // An empty caption makes SyncCommandAction fill in the new command's name and hint. Setting
    // the same id again keeps a custom caption but still refreshes keys and tag. The inherited
    // constructor does not come through this override, so a command given there is not synced.
    if (id != Command())
        SetCaption(QString());
    TsqlCustomCommandAction::SetCommand(id);
    SyncCommandAction(this);
}

TsqlGotoLine::TsqlGotoLine(QObject* parent, const QString& name) : TsqlCustomCommandAction(parent, name)
{
    // Bypasses the table check in SetCommand, which would drop an id the table does not hold yet.
    SetCommandDirectly(564);
}

TsqlCommentLines::TsqlCommentLines(QObject* parent, const QString& name)
    : TsqlCustomCommandAction(parent, name)
{
    SetCommandDirectly(560);
}

TsqlUnCommentLines::TsqlUnCommentLines(QObject* parent, const QString& name)
    : TsqlCustomCommandAction(parent, name)
{
    SetCommandDirectly(561);
}

// -- word wrap and print ------------------------------------------------------------------

TsqlToggleWordWrap::TsqlToggleWordWrap(QObject* parent, const QString& name) : TsqlBaseMemoAction(parent, name)
{
    setCheckable(true);
}

void TsqlToggleWordWrap::DoExecute()
{
    if (TSQLUniMemo* memo = CurrentTarget()) {
        memo->setWrapMode(memo->wrapMode() == QsciScintilla::WrapNone ? QsciScintilla::WrapWord
                                                                       : QsciScintilla::WrapNone);
        // Read back from the editor, so the check mark follows its real mode and not the toggling
        // a checkable action does by itself.
        setChecked(memo->wrapMode() != QsciScintilla::WrapNone);
    }
    TsqlBaseMemoAction::DoExecute();
}

void TsqlToggleWordWrap::UpdateState(TSQLUniMemo* memo)
{
    TsqlBaseMemoAction::UpdateState(memo);
    setChecked(memo && memo->wrapMode() != QsciScintilla::WrapNone);
}

TsqlBasePrintAction::TsqlBasePrintAction(QObject* parent, const QString& name) : TsqlBaseMemoAction(parent, name) {}

QPrinter* TsqlBasePrintAction::CurrentPrinter()
{
    QPrinter* printer = FPrinter;
    if (OnGetPrinter)
        OnGetPrinter(this, printer);
    return printer;
}

TsqlPrintAction::TsqlPrintAction(QObject* parent, const QString& name) : TsqlBasePrintAction(parent, name) {}

TsqlPrintAction::~TsqlPrintAction() = default;

void TsqlPrintAction::DoExecute()
{
    FPrinted = 0;
    // The handler runs before the target and printer are read, so what it changes on them counts
    // for this run.
    TsqlBaseAction::DoExecute();
    TSQLUniMemo* memo = CurrentTarget();
    if (!memo)
        return;
    QPrinter* printer = CurrentPrinter();
    if (!printer) {
        // Created on first need and kept with the action for later runs.
        if (!FOwnPrinter)
            FOwnPrinter = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer = FOwnPrinter.get();
    }
    // The page count the dialog offers: the lines over the lines that fit a page.
    const int perPage = std::max(1, int(printer->pageLayout().paintRectPixels(printer->resolution()).height() /
                                        std::max(1, memo->textHeight(0))));
    // Rounds up: 120 lines at 50 a page give (120 + 49) / 50 = 3 pages. The lower bounds of 1
    // avoid a division by zero and offer one page even for an empty text.
    const int pageCount = std::max(1, (memo->lines() + perPage - 1) / perPage);
    // Clears a page range left on the printer by an earlier run; 0 to 0 means the whole document
    // in Qt.
    printer->setFromTo(0, 0);
    bool accepted = false;
    if (OnPrintDialog) {
        accepted = OnPrintDialog(printer, pageCount);
    } else {
        QPrintDialog dialog(printer, memo->window());
        dialog.setMinMax(1, pageCount);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        accepted = dialog.exec() == QDialog::Accepted;
    }
    if (!accepted)
        return;
    FPrinted = memo->Print(*printer);
    // No pages from an empty text is not a failure, so the message needs text in the editor.
    if (FPrinted == 0 && memo->length() > 0) {
        ShowPrintFailure(memo->window(), PrintFailureText(*printer));
        return;
    }
    TsqlBaseAction::DoExecute();
}

} // namespace harlock
