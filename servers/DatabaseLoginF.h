#pragma once

// The plain login of the server-independent database model: user name, password and, for a
// tunnelled database, the SSH user name and password.

#include "shell/BaseF.h"

#include <functional>

class QLabel;
class QLineEdit;

namespace harlock {

class TMetaDatabase;

class TfmDatabaseLogin : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmDatabaseLogin(QWidget* parent = nullptr);

    void SetSSHRowsVisible(bool visible);

    QLabel* laDatabaseName = nullptr;
    QLineEdit* edUserName = nullptr;
    QLineEdit* edPassword = nullptr;
    QLabel* laSSHUserName = nullptr;
    QLineEdit* edSSHUserName = nullptr;
    QLabel* laSSHPassword = nullptr;
    QLineEdit* edSSHPassword = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// Runs the dialog; the stored password is never shown (the password edit starts empty).
bool ShowDatabaseLogin(const QString& name, bool useSSH, QString& login, QString& password,
                       QString& sshLogin, QString& sshPassword);
// The model's database-login hook.
bool AskModelDatabaseLogin(TMetaDatabase* database);
// Runs every plain login dialog (tests drive the dialog through it).
extern std::function<int(TfmDatabaseLogin*)> DatabaseLoginRunHook;

} // namespace harlock
