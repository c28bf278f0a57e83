#pragma once

// The editor of a user stored in one database under embedded user authentication: names,
// password with its confirmation, system user and group, UID, GID, default role, active
// state and the user's roles in that database.

#include "ibmodel/IBMeta.h"
#include "servers/UserEditParts.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;

namespace harlock {

class TIFEmbeddedUser;
class TIFEmbeddedUsers;
class TIFRoles;
class TTabSheet;

class TIBEmbeddedUserEdit : public TBaseUserEdit {
    Q_OBJECT
public:
    explicit TIBEmbeddedUserEdit(QWidget* parent = nullptr);

    void SetDatabase(TIFDatabase* database) { FDatabase = database; }
    TIFDatabase* Database() const { return FDatabase; }
    // New mode: the name from the template, unique among the database's embedded users;
    // the user is always created active.
    void SetupNew();
    // Edit mode on the user of that name; false when the database holds none.
    bool SetupEdit(const QString& name);
    // The user name: the proposed or edited one, after a save the saved one.
    QString UserName() const { return FUserName; }
    bool IsNew() const { return FNew; }

    // The database's roles as available roles and default-role entries.
    void LoadRoles();
    // The user's values and role memberships.
    void LoadUser(TIFEmbeddedUser* user);
    void AddRoles(const QStringList& names) override;
    void RemoveRoles(const QStringList& names) override;
    // Writes the user and its role memberships in one run of statements; false keeps the
    // dialog open (a rollback silently, another failure with its message).
    bool Save();

    TTabSheet* tsUser = nullptr;
    QLineEdit* edSystemUserName = nullptr;
    QLineEdit* edGroupName = nullptr;
    QSpinBox* seGID = nullptr;
    QSpinBox* seUID = nullptr;
    QComboBox* icbDefaultRole = nullptr;
    QCheckBox* chHasPrivilege = nullptr;
    QCheckBox* chActive = nullptr;

    void done(int result) override;

private:
    TIFEmbeddedUsers* Users() const;
    TIFRoles* Roles() const;
    QPointer<TIFDatabase> FDatabase;
    QString FUserName;
};

// Edits a new embedded user of the database; true when it was created. name: the new
// user's name (empty on failure).
bool NewEmbeddedUser(TIFDatabase* database);
bool AddEmbeddedUser(TIFDatabase* database, QString& name);
// Edits the embedded user of that name; false without showing anything when there is none.
bool EditEmbeddedUser(const QString& name, TIFDatabase* database);
// Runs the dialog instead of the modal loop when set (tests); answers the dialog result.
std::function<int(TIBEmbeddedUserEdit* dialog)>& EmbeddedUserEditRunner();
// Registers the explorer's "NewEmbeddedUser" and "EditEmbeddedUser".
void RegisterEmbeddedUserCreators();
void RemoveEmbeddedUserCreators();

} // namespace harlock
