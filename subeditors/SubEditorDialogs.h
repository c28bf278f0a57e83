#pragma once

// The questions and messages of the sub-object editors; the defaults are the program's
// message boxes, tests replace them.

#include <QString>

#include <functional>

namespace harlock {

struct TSubEditorDialogs {
    // Yes, No or Cancel with a check box (checked in and out): QMessageBox::Yes, No or Cancel.
    std::function<int(const QString& text, const QString& checkText, bool& checked)>
        YesNoCancelWithCheck;
    std::function<bool(const QString& text)> YesNo;
    std::function<void(const QString& text)> Error;
    // An error box with a details text.
    std::function<void(const QString& text, const QString& details)> ErrorWithDetails;
    std::function<void(const QString& text)> Information;
    std::function<void(const QString& text)> Warning;
    // The error box of an exception, with the component path stripped from its message.
    std::function<void(const std::exception& error, const QString& prefix)> DatabaseError;
    // The input box of a rename: caption, prompt, text in and out; false on cancel.
    std::function<bool(const QString& caption, const QString& prompt, QString& text)> InputText;
};
// The installed set; a hook left empty falls back to the program's own dialog.
TSubEditorDialogs& SubEditorDialogs();

int AskYesNoCancelWithCheck(const QString& text, const QString& checkText, bool& checked);
bool AskYesNo(const QString& text);
void ShowSubEditorError(const QString& text);
void ShowSubEditorErrorWithDetails(const QString& text, const QString& details);
void ShowSubEditorInformation(const QString& text);
void ShowSubEditorWarning(const QString& text);
void ShowSubEditorDatabaseError(const std::exception& error, const QString& prefix);
bool InputSubEditorText(const QString& caption, const QString& prompt, QString& text);

} // namespace harlock
