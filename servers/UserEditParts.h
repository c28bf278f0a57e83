#pragma once

// What the server-user and embedded-user editors share: the name and password edits, the
// dual role list with its four buttons, and the password confirmation check.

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

} // namespace harlock
