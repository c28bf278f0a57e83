/*
 * Asks for a database login and, for a tunnelled database, the SSH login along with it.
 * AskModelDatabaseLogin takes the stored values from the model, ShowDatabaseLogin carries them
 * through the dialog in its reference arguments, and the model is written after the dialog was
 * accepted. A cancel therefore leaves both the caller's strings and the model as they were. The
 * SSH rows are built in any case and merely hidden, so their edits can be filled whether or not a
 * tunnel is in use.
 */
#include "servers/DatabaseLoginF.h"

#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/SSHFwd.h"
#include "widgets/core/Controls.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

namespace harlock {

// When set, it runs instead of exec() and its return value counts as the dialog's result, so it
// must return QDialog::Accepted for the edits to be read back.
std::function<int(TfmDatabaseLogin*)> DatabaseLoginRunHook;

TfmDatabaseLogin::TfmDatabaseLogin(QWidget* parent) : TBaseForm(parent)
{
    setObjectName(QStringLiteral("fmDatabaseLogin"));
    setWindowTitle(QStringLiteral("Database Login"));
    auto* grid = new QGridLayout(this);
    auto edit = [this](const char* name, bool masked) {
        auto* e = Named(name, new QLineEdit(this));
        if (masked)
            e->setEchoMode(QLineEdit::Password);
        return e;
    };
    grid->addWidget(new QLabel(QStringLiteral("Database"), this), 0, 0);
    laDatabaseName = Named("laDatabaseName", new QLabel(this));
    grid->addWidget(laDatabaseName, 0, 1);
    edUserName = edit("edUserName", false);
    edPassword = edit("edPassword", true);
    edSSHUserName = edit("edSSHUserName", false);
    edSSHPassword = edit("edSSHPassword", true);
    auto* laUser = new QLabel(QStringLiteral("&User name"), this);
    auto* laPassword = new QLabel(QStringLiteral("Pa&ssword"), this);
    laSSHUserName = new QLabel(QStringLiteral("SSH &user name"), this);
    laSSHPassword = new QLabel(QStringLiteral("SSH pa&ssword"), this);
    laUser->setBuddy(edUserName);
    laPassword->setBuddy(edPassword);
    laSSHUserName->setBuddy(edSSHUserName);
    laSSHPassword->setBuddy(edSSHPassword);
    grid->addWidget(laUser, 1, 0);
    grid->addWidget(edUserName, 1, 1);
    grid->addWidget(laPassword, 2, 0);
    grid->addWidget(edPassword, 2, 1);
    grid->addWidget(laSSHUserName, 3, 0);
    grid->addWidget(edSSHUserName, 3, 1);
    grid->addWidget(laSSHPassword, 4, 0);
    grid->addWidget(edSSHPassword, 4, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    grid->addWidget(buttons, 5, 0, 1, 2);
    resize(320, 179);
}

// Labels and edits are hidden in pairs; hidden widgets take no room in the grid, so the height
// goes from 179 to 130 while the current width is kept.
void TfmDatabaseLogin::SetSSHRowsVisible(bool visible)
{
    for (QWidget* w : {static_cast<QWidget*>(laSSHUserName), static_cast<QWidget*>(edSSHUserName),
                       static_cast<QWidget*>(laSSHPassword), static_cast<QWidget*>(edSSHPassword)})
        w->setVisible(visible);
    resize(width(), visible ? 179 : 130);
}

void TfmDatabaseLogin::showEvent(QShowEvent* event)
{
    TBaseForm::showEvent(event);
    // The focus is set at each show, after the base class has done its part. Selecting the text
    // lets typing replace what a dialog shown again may still hold.
    edPassword->setFocus();
    edPassword->selectAll();
}

bool ShowDatabaseLogin(const QString& name, bool useSSH, QString& login, QString& password,
                       QString& sshLogin, QString& sshPassword)
{
    TfmDatabaseLogin dialog;
    dialog.SetSSHRowsVisible(useSSH);
    dialog.laDatabaseName->setText(name);
    dialog.edUserName->setText(login);
    dialog.edPassword->clear();
    dialog.edSSHUserName->setText(sshLogin);
    dialog.edSSHPassword->setText(sshPassword);
    const int result = DatabaseLoginRunHook ? DatabaseLoginRunHook(&dialog) : dialog.exec();
    if (result != QDialog::Accepted)
        return false;
    login = dialog.edUserName->text();
    password = dialog.edPassword->text();
    // Without a tunnel in use the SSH strings are not touched, so the caller keeps what it passed
    // in.
    if (useSSH) {
        sshPassword = dialog.edSSHPassword->text();
        sshLogin = dialog.edSSHUserName->text();
    }
    return true;
}

bool AskModelDatabaseLogin(TMetaDatabase* database)
{
    if (!database)
        return false;
    QString login = QString::fromUtf8(database->GetLogin());
    QString password = QString::fromUtf8(database->GetPassword());
    QString sshLogin, sshPassword;
    bool useSSH = false;
    // The tunnel is an optional interface: for a database class without it the cast gives null and
    // useSSH stays false.
    auto* tunnel = dynamic_cast<ISSHTunnel*>(database);
    if (tunnel) {
        useSSH = tunnel->GetTunnelInUse();
        sshLogin = tunnel->GetSSHLogin();
        sshPassword = tunnel->GetSSHPassword();
    }
    if (!ShowDatabaseLogin(QString::fromUtf8(database->GetName()), useSSH, login, password,
                           sshLogin, sshPassword))
        return false;
    database->SetLogin(login.toUtf8());
    database->SetPassword(password.toUtf8());
    if (useSSH && tunnel) {
        tunnel->SetSSHLogin(sshLogin);
        tunnel->SetSSHPassword(sshPassword);
    }
    return true;
}

} // namespace harlock
