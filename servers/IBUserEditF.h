#pragma once

// The editor of a server user of a host: names, password with its confirmation, and the
// user's roles in the host's registered databases.

#include "servers/UserEditParts.h"

#include <QPointer>

#include <functional>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace harlock {

class TIFAbstractUser;
class TIFDatabase;
class TIFRoles;
class TIFUser;
class TTabSheet;

class TfmUserEdit : public TBaseUserEdit {
    Q_OBJECT
public:
    explicit TfmUserEdit(QWidget* parent = nullptr);

    // New mode: the user of a host's users that the caller just added.
    void SetupNewUser(TIFUser* user);
    // Edit mode: the name is fixed, the password edits start empty.
    void SetupEditUser(TIFUser* user);
    // The host whose registered databases the Roles page lists.
    void SetHostName(const QString& host);
    QString HostName() const { return FHostName; }
    // Shows the roles of the database at that entry of cbDatabase (asking to connect it
    // through the explorer when it is not connected).
    void ChooseDatabase(int index);
    // Moves roles between the lists; the memberships are recorded on the role objects.
    void AddRoles(const QStringList& names) override;
    void RemoveRoles(const QStringList& names) override;
    // The chosen database's roles, nullptr when none.
    TIFRoles* ChosenRoles() const;
    // Takes the edits into the user (name trimmed, names trimmed, password as typed).
    void SaveToUser();

    TTabSheet* tsProperty = nullptr;
    QComboBox* cbDatabase = nullptr;

    void done(int result) override;

private:
    void FillDatabases();
    QPointer<TIFUser> FUser;
    QString FMemberName;
    QString FHostName;
};

// Edits a server user the caller just added to a host's users; true when it was created
// (on false the caller frees it). The user is written in a worker behind the waiting frame
// over waitOn (a window of its own without one); cancelled is set when the user cancelled
// that write, which the server may still make.
bool NewUser(TIFUser* user, QWidget* waitOn = nullptr, bool* cancelled = nullptr);
// Edits an existing server user, written as by NewUser; "PUBLIC" is never edited.
bool EditUser(TIFUser* user, QWidget* waitOn = nullptr, bool* cancelled = nullptr);
// Writes the user's pending creation, alteration or drop in a worker behind the waiting frame
// over waitOn; false when the user cancelled the wait (the server may still make the change).
bool WriteUserInWorker(TIFUser* user, QWidget* waitOn);
// Writes the role memberships recorded on the roles of the connected databases, each
// database's in a worker behind the waiting frame over waitOn with Cancel; the roles written
// take their new members as read. False when the user cancelled: what was not written is
// forgotten (the server may still make the cancelled call).
bool ApplyRoleMembershipsInWorker(QWidget* waitOn);
// Reads the database's roles again in a worker behind the waiting frame over waitOn with
// Cancel; false when the user cancelled.
bool RefreshRolesInWorker(TIFDatabase* database, TIFRoles* roles, QWidget* waitOn);
// Runs the dialog instead of the modal loop when set (tests); answers the dialog result.
std::function<int(TfmUserEdit* dialog)>& UserEditRunner();

} // namespace harlock
