#pragma once

// The program's message, question and input boxes. Each routine builds a TMessageForm at
// run time, shows it modally and frees it before returning; the boxes keep no state.

#include <QDialog>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QCheckBox;

namespace harlock {

enum TMsgDlgType { mtWarning, mtError, mtInformation, mtConfirmation, mtCustom };

enum TMsgDlgBtn {
    mbYes,
    mbNo,
    mbOK,
    mbCancel,
    mbAbort,
    mbRetry,
    mbIgnore,
    mbAll,
    mbNoToAll,
    mbYesToAll,
    mbHelp,
    mbDetails
};

// A set of buttons: bit n stands for TMsgDlgBtn n (3 = Yes, No; 4 = OK; 11 = Yes, No,
// Cancel; 12 = OK, Cancel; 523 = Yes, No, Cancel, Yes for all; 2051 = Yes, No, Details;
// 2052 = OK, Details).
using TMsgDlgButtons = uint32_t;
constexpr TMsgDlgButtons MsgButton(TMsgDlgBtn button)
{
    return TMsgDlgButtons(1) << button;
}

enum : int {
    mrNone = 0,
    mrOk = 1,
    mrCancel = 2,
    mrAbort = 3,
    mrRetry = 4,
    mrIgnore = 5,
    mrYes = 6,
    mrNo = 7,
    mrAll = 8,
    mrNoToAll = 9,
    mrYesToAll = 10,
    // The first caller caption of a buttons dialog; the next ones follow.
    mrFirstCaption = 101,
};

// Every form built here gets it as its show handler (the global data module applies the
// user's fonts and appearance through it).
extern std::function<void(QWidget* form)> MessageFormShowHook;

// The box of a message: icon "Image", label "ALabel", optional check box "chBox", buttons
// named after their kind and the details memo "Memo" that the "Details" button folds out.
class TMessageForm : public QDialog {
    Q_OBJECT
public:
    explicit TMessageForm(QWidget* parent = nullptr);

    bool WordWrap = false;
    bool DetailsExpanded = false;
    int DetailsHeight = 0;
    int HelpContext = 0;

    QLabel* MessageLabel() const { return FLabel; }
    QCheckBox* CheckBox() const { return FCheck; }
    QPlainTextEdit* DetailsMemo() const { return FMemo; }
    QPushButton* DefaultButton() const { return FDefault; }
    QPushButton* CancelButton() const { return FCancel; }
    // Folds the details out or in.
    void ToggleDetails();
    // The client size of the folded form.
    QSize ClientSize() const { return FClientSize; }
    void SetButtons(QPushButton* defaultButton, QPushButton* cancelButton);
    void SetClientSize(const QSize& size);

    void reject() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    friend class TMessageFormBuilder;
    QLabel* FLabel = nullptr;
    QCheckBox* FCheck = nullptr;
    QPlainTextEdit* FMemo = nullptr;
    QPushButton* FDefault = nullptr;
    QPushButton* FCancel = nullptr;
    QSize FClientSize;
};

// Builders: the caller shows the form modally and frees it.
TMessageForm* CreateMessageDialog(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                                  const QString& checkCaption = {}, const QString& details = {});
TMessageForm* CreateButtonsDialog(const QString& msg, TMsgDlgType kind, const QStringList& captions,
                                  const QString& checkCaption = {});

int ShowMessageDialogPosHelp(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                             int helpContext, int x, int y, const QString& details,
                             bool expandDetails);
int ShowMessageDialog(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                      int helpContext = 0, const QString& details = {}, bool expandDetails = false);
int ShowMessageDialogWithCheck(const QString& msg, TMsgDlgType kind, TMsgDlgButtons buttons,
                               int helpContext, const QString& checkCaption, bool& checkState,
                               const QString& details = {});
int ShowButtonsDialog(const QString& msg, TMsgDlgType kind, const QStringList& captions);
int ShowButtonsDialogWithCheck(const QString& msg, TMsgDlgType kind, const QStringList& captions,
                               const QString& checkCaption, bool& checkState);

void ShowMessageText(const QString& msg, const QString& details = {});
void ErrorMessage(const QString& msg, const QString& details = {}, bool expandDetails = false);
void WarningMessage(const QString& msg, const QString& details = {});
void InformationMessage(const QString& msg, const QString& details = {});
bool ConfirmMessage(const QString& msg);
// A Yes/No question whose default button (Enter) is No.
bool ConfirmMessageDefaultNo(const QString& msg);
bool ConfirmWarning(const QString& msg);
int ConfirmYesNoCancel(const QString& msg);
bool ConfirmOkCancel(const QString& msg);

// The input box, built: prompt, edit "Edit", buttons "OK" and "Cancel".
TMessageForm* CreateInputDialog(const QString& caption, const QString& prompt, const QString& value,
                                QChar passwordChar = QChar());
// A prompt with a one-line edit (at most 255 characters; passwordChar other than the null
// character hides the text). True and the text in value when OK was pressed.
bool InputQueryText(const QString& caption, const QString& prompt, QString& value,
                    QChar passwordChar = QChar());
// value := the entered text after OK, else defaultValue.
void InputBoxText(const QString& caption, const QString& prompt, const QString& defaultValue,
                  QChar passwordChar, QString& value);

// The table of replaced texts: a built-in caption for which a replacement is registered
// shows the replacement.
void RegisterReplacedText(const QString& builtIn, const QString& replacement);
QString ReplacedText(const QString& text);
// Registers the active language's texts of the kind captions and button captions (the
// language file's text under each key, else its default).
void LocalizeDialogTexts();

} // namespace harlock
