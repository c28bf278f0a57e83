/*
 * Edits the settings of an SSH tunnel and moves them between the widgets and an ISSHTunnel. Every
 * editing signal runs into PropertiesChange, which first adjusts which fields are enabled and then
 * reports through DoChange, unless Loading is set. The private key check box decides between the
 * password field and the key file fields; UpdateEnabledState is where that choice is applied.
 * InitDefaults or LoadFromParams fills the form, IsValid and SaveToParams read it back, and
 * SaveHistory stores the host.
 */
#include "servers/ConnectSSHFm.h"

#include "servers/IFServerHelpers.h"

#include "metamodel/servers/SSHFwd.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSpinBox>
#include <QToolButton>

namespace harlock {

namespace {
const QString kSSHHosts = QStringLiteral("SSHHosts");
}

TConnectSSHFrame::TConnectSSHFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("frmConnectSSH"));
    auto* grid = Unpadded(new QGridLayout(this));
    auto label = [this](const char* name, const QString& text) { return Named(this, name, new QLabel(text)); };
    laSSHHost = label("laSSHHost", QStringLiteral("SSH &host name"));
    cbSSHHost = Named("cbSSHHost", new QComboBox(this));
    cbSSHHost->setEditable(true);
    laSSHPort = label("laSSHPort", QStringLiteral("SSH &port "));
    edSSHPort = Named("edSSHPort", new QSpinBox(this));
    // Zero can be entered but IsValid rejects it. The spin box clamps values outside the range, so
    // 70000 becomes 65535.
    edSSHPort->setRange(0, 65535);
    edSSHPort->setValue(22);
    edSSHPort->setAlignment(Qt::AlignRight);
    laSSHLogin = label("laSSHLogin", QStringLiteral("SSH &user name"));
    edSSHLogin = Named("edSSHLogin", new QLineEdit(this));
    laSSHPassword = label("laSSHPassword", QStringLiteral("SSH pa&ssword"));
    edSSHPassword = Named("edSSHPassword", new QLineEdit(this));
    edSSHPassword->setEchoMode(QLineEdit::Password);
    cbUsePrivKey = Named("cbUsePrivKey",
                         new QCheckBox(QStringLiteral("Use Private Key for authentication"), this));
    laSSHKeyFile = label("laSSHKeyFile", QStringLiteral("SSH &key file"));
    auto* keyRow = new QWidget(this);
    auto* keyLayout = Unpadded(new QHBoxLayout(keyRow));
    edSSHKeyFile = Named("edSSHKeyFile", new QLineEdit(keyRow));
    buSSHKeyFile = new QToolButton(keyRow);
    buSSHKeyFile->setText(QStringLiteral("..."));
    keyLayout->addWidget(edSSHKeyFile, 1);
    keyLayout->addWidget(buSSHKeyFile);
    laSSHHost->setBuddy(cbSSHHost);
    laSSHPort->setBuddy(edSSHPort);
    laSSHLogin->setBuddy(edSSHLogin);
    laSSHPassword->setBuddy(edSSHPassword);
    laSSHKeyFile->setBuddy(edSSHKeyFile);
    int row = 0;
    grid->addWidget(laSSHHost, row, 0);
    grid->addWidget(cbSSHHost, row, 1);
    grid->addWidget(laSSHPort, row, 2);
    grid->addWidget(edSSHPort, row++, 3);
    grid->addWidget(laSSHLogin, row, 0);
    grid->addWidget(edSSHLogin, row++, 1, 1, 3);
    grid->addWidget(laSSHPassword, row, 0);
    grid->addWidget(edSSHPassword, row++, 1, 1, 3);
    grid->addWidget(cbUsePrivKey, row++, 0, 1, 4);
    grid->addWidget(laSSHKeyFile, row, 0);
    grid->addWidget(keyRow, row++, 1, 1, 3);
    grid->setColumnStretch(1, 1);
    // Matches the unchecked private key box; no signal is connected yet that would set this state.
    laSSHKeyFile->setEnabled(false);
    edSSHKeyFile->setEnabled(false);
    buSSHKeyFile->setEnabled(false);

    // Connected last, so the values set above do not run PropertiesChange on a half-built form.
    connect(cbSSHHost, &QComboBox::editTextChanged, this, &TConnectSSHFrame::PropertiesChange);
    connect(edSSHPort, &QSpinBox::valueChanged, this, &TConnectSSHFrame::PropertiesChange);
    connect(edSSHLogin, &QLineEdit::textChanged, this, &TConnectSSHFrame::PropertiesChange);
    connect(edSSHPassword, &QLineEdit::textChanged, this, &TConnectSSHFrame::PropertiesChange);
    connect(edSSHKeyFile, &QLineEdit::textChanged, this, &TConnectSSHFrame::PropertiesChange);
    connect(cbUsePrivKey, &QCheckBox::toggled, this, &TConnectSSHFrame::PropertiesChange);
    connect(buSSHKeyFile, &QToolButton::clicked, this, [this] {
        const QString file = QFileDialog::getOpenFileName(
            this, QStringLiteral("Browse"), edSSHKeyFile->text(), QStringLiteral("All files (*)"));
        // A cancelled dialog returns an empty name, and the path already entered is kept.
        if (!file.isEmpty())
            edSSHKeyFile->setText(file);
    });
}

// Puts the form in its starting state: localhost, port 22, password login with empty fields. The
// stored hosts only fill the drop-down list. With a history of just "gate", the list holds "gate"
// and "localhost" while the text shows "localhost".
void TConnectSSHFrame::InitDefaults()
{
    QStringList hosts = LoadMRUList(kSSHHosts);
    if (!hosts.contains(QStringLiteral("localhost")))
        hosts << QStringLiteral("localhost");
    // Silences OnChange while the setters below fire their change signals; PropertiesChange still
    // runs and keeps the enabled state current.
    Loading = true;
    cbSSHHost->clear();
    cbSSHHost->addItems(hosts);
    SetHost(QStringLiteral("localhost"));
    SetPort(QStringLiteral("22"));
    SetLogin({});
    SetPassword({});
    SetKeyFile({});
    SetUseKeyFile(false);
    Loading = false;
}

void TConnectSSHFrame::SaveHistory()
{
    const QString host = GetHost();
    if (host.isEmpty())
        return;
    QStringList list = LoadMRUList(kSSHHosts);
    SaveMRUList(kSSHHosts, list, host);
}

// Checks only host and port. An empty user name, password or key file still counts as valid.
// GetPort returns the spin box number as text, so a port of zero arrives as "0".
bool TConnectSSHFrame::IsValid() const
{
    const QString port = GetPort();
    return !port.isEmpty() && port != QStringLiteral("0") && !GetHost().isEmpty();
}

QString TConnectSSHFrame::GetHost() const { return cbSSHHost->currentText().trimmed(); }
QString TConnectSSHFrame::GetPort() const { return QString::number(edSSHPort->value()); }
QString TConnectSSHFrame::GetKeyFile() const { return edSSHKeyFile->text().trimmed(); }
// User name and password are returned exactly as typed, while host and key file lose surrounding
// blanks; a blank may be part of a password.
QString TConnectSSHFrame::GetLogin() const { return edSSHLogin->text(); }
QString TConnectSSHFrame::GetPassword() const { return edSSHPassword->text(); }
bool TConnectSSHFrame::GetUseKeyFile() const { return cbUsePrivKey->isChecked(); }
void TConnectSSHFrame::SetHost(const QString& value) { cbSSHHost->setEditText(value); }
// Text that is not a number becomes 0, which IsValid then rejects.
void TConnectSSHFrame::SetPort(const QString& value) { edSSHPort->setValue(value.toInt()); }
void TConnectSSHFrame::SetLogin(const QString& value) { edSSHLogin->setText(value); }
void TConnectSSHFrame::SetPassword(const QString& value) { edSSHPassword->setText(value); }
void TConnectSSHFrame::SetKeyFile(const QString& value) { edSSHKeyFile->setText(value); }
void TConnectSSHFrame::SetUseKeyFile(bool value) { cbUsePrivKey->setChecked(value); }

// Writes both the password and the key file whichever is enabled; the flag written last tells
// which one was chosen.
void TConnectSSHFrame::SaveToParams(ISSHTunnel* params) const
{
    if (!params)
        return;
    params->SetSSHHost(GetHost());
    params->SetSSHPort(GetPort().toInt());
    params->SetSSHLogin(GetLogin());
    params->SetSSHPassword(GetPassword());
    params->SetSSHKeyFile(GetKeyFile());
    params->SetSSHUseKeyFile(GetUseKeyFile());
}

void TConnectSSHFrame::LoadFromParams(ISSHTunnel* params)
{
    if (!params)
        return;
    // The earlier value is restored at the end, so a load nested in another one does not switch
    // OnChange back on too soon.
    const bool wasLoading = Loading;
    Loading = true;
    const QString host = params->GetSSHHost();
    // A tunnel without a host or with port 0 is shown with the defaults localhost and 22, and
    // SaveToParams would then write those back.
    SetHost(host.isEmpty() ? QStringLiteral("localhost") : host);
    const int port = params->GetSSHPort();
    SetPort(port == 0 ? QStringLiteral("22") : QString::number(port));
    SetLogin(params->GetSSHLogin());
    SetPassword(params->GetSSHPassword());
    SetKeyFile(params->GetSSHKeyFile());
    SetUseKeyFile(params->GetSSHUseKeyFile());
    Loading = wasLoading;
    // Needed because the check box emits toggled only when its value really changes; loading an
    // equal value would otherwise leave the enabled state as it was.
    UpdateEnabledState();
}

// With the frame enabled, a checked key box enables the key file fields and disables the password,
// and an unchecked one does the reverse. With the frame disabled, both groups are switched off
// explicitly, so they do not come back by themselves when the frame is enabled again.
void TConnectSSHFrame::UpdateEnabledState()
{
    const bool on = isEnabled();
    const bool key = cbUsePrivKey->isChecked();
    laSSHPassword->setEnabled(on && !key);
    edSSHPassword->setEnabled(on && !key);
    laSSHKeyFile->setEnabled(on && key);
    edSSHKeyFile->setEnabled(on && key);
    buSSHKeyFile->setEnabled(on && key);
}

void TConnectSSHFrame::PropertiesChange()
{
    if (edSSHPort->value() < 0)
        edSSHPort->setValue(0);
    // While the check box is disabled, as in a disabled frame, the enabled states stay untouched;
    // the change is still reported.
    if (cbUsePrivKey->isEnabled())
        UpdateEnabledState();
    DoChange();
}

void TConnectSSHFrame::DoChange()
{
    if (!Loading && OnChange)
        OnChange(this);
}

void TConnectSSHFrame::changeEvent(QEvent* event)
{
    TLocalizedFrame::changeEvent(event);
    // Enabling the frame does not revive children that were disabled explicitly, so the right
    // group has to be switched on here.
    if (event->type() == QEvent::EnabledChange)
        UpdateEnabledState();
}

} // namespace harlock
