/*
 * Routes the editors' questions and messages through one shared set of replaceable hooks. Each
 * function tests its own hook at the time of the call and otherwise opens the program's dialog, so
 * hooks can be set singly and in any order.
 */
#include "subeditors/SubEditorDialogs.h"

#include "servers/IFErrors.h"
#include "shell/dialogs/dnDialogs.h"

#include <QMessageBox>

namespace harlock {

TSubEditorDialogs& SubEditorDialogs()
{
    // One set serves the whole process: a hook stays in force for every later caller until it is
    // emptied.
    static TSubEditorDialogs dialogs;
    return dialogs;
}

int AskYesNoCancelWithCheck(const QString& text, const QString& checkText, bool& checked)
{
    // The hook's answer is returned unchanged, so it must already be a QMessageBox value, not an
    // mr code.
    if (SubEditorDialogs().YesNoCancelWithCheck)
        return SubEditorDialogs().YesNoCancelWithCheck(text, checkText, checked);
    const int answer = ShowMessageDialogWithCheck(
        text, mtConfirmation, MsgButton(mbYes) | MsgButton(mbNo) | MsgButton(mbCancel), 0,
        checkText, checked);
    // Callers compare with QMessageBox values, so the dialog's result is translated. Anything but
    // mrYes and mrNo counts as Cancel, which covers a box closed without an answer.
    return answer == mrYes ? QMessageBox::Yes : answer == mrNo ? QMessageBox::No : QMessageBox::Cancel;
}

bool AskYesNo(const QString& text)
{
    if (SubEditorDialogs().YesNo)
        return SubEditorDialogs().YesNo(text);
    return ConfirmMessage(text);
}

void ShowSubEditorError(const QString& text)
{
    if (SubEditorDialogs().Error)
        SubEditorDialogs().Error(text);
    else
        ErrorMessage(text);
}

void ShowSubEditorErrorWithDetails(const QString& text, const QString& details)
{
    if (SubEditorDialogs().ErrorWithDetails)
        SubEditorDialogs().ErrorWithDetails(text, details);
    else
        ErrorMessage(text, details);
}

void ShowSubEditorInformation(const QString& text)
{
    if (SubEditorDialogs().Information)
        SubEditorDialogs().Information(text);
    else
        ShowMessageDialog(text, mtInformation, MsgButton(mbOK));
}

void ShowSubEditorWarning(const QString& text)
{
    if (SubEditorDialogs().Warning)
        SubEditorDialogs().Warning(text);
    else
        ShowMessageDialog(text, mtWarning, MsgButton(mbOK));
}

void ShowSubEditorDatabaseError(const std::exception& error, const QString& prefix)
{
    if (SubEditorDialogs().DatabaseError)
        SubEditorDialogs().DatabaseError(error, prefix);
    else
        ShowDatabaseError(error, prefix);
}

bool InputSubEditorText(const QString& caption, const QString& prompt, QString& text)
{
    if (SubEditorDialogs().InputText)
        return SubEditorDialogs().InputText(caption, prompt, text);
    return InputQueryText(caption, prompt, text);
}

} // namespace harlock
