#pragma once

// What the server-user and embedded-user editors share: the name and password edits, the
// dual role list with its four buttons, and the password confirmation check.

#include "shell/dialogs/DialogTreeF.h"

#include <QString>
#include <QStringList>

#include <functional>

class QFormLayout;
class QGridLayout;
class QLineEdit;
class QListWidget;
class QPushButton;
class QWidget;

namespace harlock {

class TIFRoles;
class TTabSheet;

struct TUserNameEdits {
    QLineEdit* Name = nullptr;
    QLineEdit* Password = nullptr;
    QLineEdit* Confirm = nullptr;
    QLineEdit* First = nullptr;
    QLineEdit* Middle = nullptr;
    QLineEdit* Last = nullptr;
};
// "Name" (upper case as typed), the masked password and its confirmation, first, middle and
// last name.
TUserNameEdits AddUserNameEdits(QFormLayout* form);
QLineEdit* AddUserEdit(QFormLayout* form, const char* name, const QString& caption, bool masked = false);

struct TRoleLists {
    QListWidget* Available = nullptr;
    QListWidget* Selected = nullptr;
    QPushButton* AddAll = nullptr;
    QPushButton* Add = nullptr;
    QPushButton* Remove = nullptr;
    QPushButton* RemoveAll = nullptr;
};
// The captions on row, the lists and the buttons between them on the next row; the buttons
// hand the names they move to add and remove.
TRoleLists AddRoleLists(QWidget* page, QGridLayout* grid, int row, const QString& availableCaption,
                        const QString& selectedCaption, const std::function<void(const QStringList&)>& add,
                        const std::function<void(const QStringList&)>& remove);
// The texts of a list's items (only the selected ones when asked).
QStringList ListTexts(const QListWidget* list, bool selectedOnly);

// False, with the error shown, the password selected and the confirmation cleared, when the
// two differ; showPage brings the password's page to the front first.
bool PasswordConfirmed(QLineEdit* password, QLineEdit* confirm, const std::function<void()>& showPage);
// The roles take back the members they were read with: memberships recorded but not written.
void ForgetRecordedMembers(TIFRoles* roles);

// What both user editors hold: the user page's name and password edits, the roles page with
// its two lists and buttons, and the password check of OK.
class TBaseUserEdit : public TfmDialogTree {
    Q_OBJECT
public:
    // Moves roles between the lists.
    virtual void AddRoles(const QStringList& names) = 0;
    virtual void RemoveRoles(const QStringList& names) = 0;
    // The close check of OK: the password must match its confirmation.
    bool PasswordsMatch();

    TTabSheet* tsRoles = nullptr;
    QLineEdit* edName = nullptr;
    QLineEdit* edPassword = nullptr;
    QLineEdit* edPasswordConfirm = nullptr;
    QLineEdit* edFirstName = nullptr;
    QLineEdit* edMiddleName = nullptr;
    QLineEdit* edLastName = nullptr;
    QListWidget* lbAvailable = nullptr;
    QListWidget* lbSelected = nullptr;
    QPushButton* buAddAll = nullptr;
    QPushButton* buAdd = nullptr;
    QPushButton* buRemove = nullptr;
    QPushButton* buRemoveAll = nullptr;

protected:
    using TfmDialogTree::TfmDialogTree;
    // The name edits first on the user page's form; the role lists on the roles page's grid
    // from row on.
    void AddUserParts(TTabSheet* userPage, QFormLayout* form, QGridLayout* roles, int row,
                      const QString& availableCaption, const QString& selectedCaption);
    // A new user's proposed name is selected, so typing replaces it.
    void showEvent(QShowEvent* event) override;

    // A new user is entered, not an existing one edited.
    bool FNew = false;

private:
    TTabSheet* FUserPage = nullptr;
};

} // namespace harlock
