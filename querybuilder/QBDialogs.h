#pragma once

// The query builder's own message box, its Yes/No confirmation and its one-line input
// box. Sizes are in dialog units of the dialog's font; button widths measured once are
// kept for the rest of the run.

#include "shell/dialogs/dnDialogs.h"

#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace harlock {

namespace qbdialogs {

// The builder's message box: icon "Image", label "Message" and buttons named after
// their kind ("Yes", "No", "OK" ...). Closing it answers the cancel button's result.
class TMessageForm : public QDialog {
    Q_OBJECT
public:
    explicit TMessageForm(QWidget* parent = nullptr);

    int HelpContext = 0;
    QString HelpFile;

    QPushButton* DefaultButton() const { return FDefault; }
    QPushButton* CancelButton() const { return FCancel; }
    void SetButtons(QPushButton* defaultButton, QPushButton* cancelButton);

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    QPushButton* FDefault = nullptr;
    QPushButton* FCancel = nullptr;
};

} // namespace qbdialogs

// Given to every dialog of this unit as its show handler; the query-builder window sets
// it so that the dialogs take the program's appearance settings.
extern std::function<void(QWidget* form)> DialogShowHandler;

// The message box, built and not shown; the caller frees it.
qbdialogs::TMessageForm* CreateQBMessageDialog(const QString& message, TMsgDlgType kind,
                                               TMsgDlgButtons buttons);
// Shows the message box modally with its left edge at x (x >= 0) and its top at y
// (y >= 0), centred on the screen otherwise; the modal result.
int QBMessageDlgPos(const QString& message, TMsgDlgType kind, TMsgDlgButtons buttons,
                    int helpContext, int x, int y, const QString& helpFile = {});
int QBMessageDlg(const QString& message, TMsgDlgType kind, TMsgDlgButtons buttons,
                 int helpContext = 0);
// "Question" with "&Yes" (default) and "&No" (cancel): true exactly on Yes.
bool ConfirmDialog(const QString& message);

// The input box, built and not shown: label "Prompt", edit "Edit" (at most 255
// characters), buttons "OK" (default) and "Cancel". passwordChar other than the null
// character hides the text.
QDialog* CreateQBInputDialog(const QString& caption, const QString& prompt, const QString& text,
                             QChar passwordChar = QChar());
// True and the edited text after OK; text stays otherwise.
bool QBInputQuery(const QString& caption, const QString& prompt, QString& text,
                  QChar passwordChar = QChar());

} // namespace harlock
