/*
 * Fills the login, password and role boxes from a database or its host and reads them back. Both
 * load methods run TakeHost first, which turns the host's protocol and authentication type into
 * flags that the getters and UpdateEnabled then rely on. Edits are reported through
 * PropertiesChange, and saving lets the base class go first before login and role are written.
 */
#include "servers/IBDBConnectFm.h"

#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "widgets/core/Controls.h"

#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace harlock {

TIFDBConnectFrame::TIFDBConnectFrame(QWidget* parent) : TBaseConnectFrame(parent)
{
    setObjectName(QStringLiteral("frmDBConnect"));
    auto* form = Unpadded(new QFormLayout(this));
    auto row = [this, form](const char* labelName, const QString& caption, const char* name,
                            QLabel*& label, QLineEdit*& edit) {
        label = Named(labelName, new QLabel(caption, this));
        edit = Named(name, new QLineEdit(this));
        label->setBuddy(edit);
        form->addRow(label, edit);
        connect(edit, &QLineEdit::textChanged, this, &TBaseConnectFrame::PropertiesChange);
    };
    row("laLogin", QStringLiteral("&User name"), "edLogin", laLogin, edLogin);
    row("laPassword", QStringLiteral("&Password"), "edPassword", laPassword, edPassword);
    row("laRole", QStringLiteral("&Role"), "edRole", laRole, edRole);
    edPassword->setEchoMode(QLineEdit::Password);
    // textEdited fires only for the user's own edits, so the setText below does not call this
    // handler again. setText also moves the cursor to the end, so the position is put back: typing
    // b after the A of AC gives ABC with the cursor at 2.
    connect(edLogin, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (text != text.toUpper()) {
            const int pos = edLogin->cursorPosition();
            edLogin->setText(text.toUpper());
            edLogin->setCursorPosition(pos);
        }
    });
}

QString TIFDBConnectFrame::GetLogin() const { return LoginNeeded ? edLogin->text() : QString(); }
void TIFDBConnectFrame::SetLogin(const QString& text) { edLogin->setText(text.toUpper()); }

QString TIFDBConnectFrame::GetPassword() const
{
    return LoginNeeded ? edPassword->text() : QString();
}

void TIFDBConnectFrame::SetPassword(const QString& text) { edPassword->setText(text); }

// Normal authentication needs a user name that is more than blanks; atWin32 and atMixed pass
// without one, and any other type is refused.
bool TIFDBConnectFrame::IsValid() const
{
    return (AuthType == atNormal && !GetLogin().trimmed().isEmpty()) || AuthType == atWin32 ||
           AuthType == atMixed;
}

void TIFDBConnectFrame::SetDefaults()
{
    SetLogin(QStringLiteral("SYSDBA"));
    SetPassword({});
    SetRole({});
}

QString TIFDBConnectFrame::GetRole() const { return edRole->text().trimmed(); }
void TIFDBConnectFrame::SetRole(const QString& text) { edRole->setText(text); }

// With atWin32, for example, LoginNeeded becomes false, and GetLogin and GetPassword return empty
// strings whatever the boxes hold.
void TIFDBConnectFrame::TakeHost(TIFHost* host)
{
    PortUsed = host->GetProtocol() != Embedded;
    AuthType = host->GetAuthType();
    LoginNeeded = AuthType == atNormal || AuthType == atMixed;
}

void TIFDBConnectFrame::LoadFromDatabase(TMetaDatabase* database)
{
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (!db)
        return;
    TIFHost* host = FindDatabaseHost(db);
    if (!host)
        return;
    // Filling the boxes fires textChanged into PropertiesChange, so the flag is held from here
    // until the method returns. TakeHost must come next, because FPort depends on the PortUsed it
    // sets.
    TFlagScope loading(Loading);
    TakeHost(host);
    FHostName = QString::fromUtf8(db->GetHost());
    FPort = PortUsed ? QString::fromUtf8(db->GetPort()) : QString();
    SetLogin(QString::fromUtf8(db->GetLogin()));
    SetPassword(db->StorePasswords() ? QString::fromUtf8(db->GetPassword()) : QString());
    SetRole(QString::fromUtf8(db->GetRole()));
    UpdateEnabled();
}

void TIFDBConnectFrame::LoadFromHost(TIFHost* host)
{
    if (!host)
        return;
    TFlagScope loading(Loading);
    TakeHost(host);
    FHostName = QString::fromUtf8(host->GetName());
    FPort = PortUsed ? QString::fromUtf8(host->GetPort()) : QString();
    SetLogin(host->GetLogin());
    SetPassword(host->StorePasswords ? host->GetPassword() : QString());
    SetRole(host->GetRole());
    UpdateEnabled();
}

void TIFDBConnectFrame::UpdateEnabled()
{
    laLogin->setEnabled(LoginNeeded);
    edLogin->setEnabled(LoginNeeded);
    laPassword->setEnabled(LoginNeeded);
    edPassword->setEnabled(LoginNeeded && PortUsed);
    laRole->setEnabled(true);
    edRole->setEnabled(true);
}

void TIFDBConnectFrame::SaveToDatabase(TMetaDatabase* database)
{
    TBaseConnectFrame::SaveToDatabase(database);
    if (auto* db = qobject_cast<TIFDatabase*>(database)) {
        // When LoginNeeded is false this stores an empty login, since GetLogin ignores the box.
        db->SetLogin(GetLogin().trimmed().toUtf8());
        db->SetRole(GetRole().toUtf8());
    }
}

} // namespace harlock
