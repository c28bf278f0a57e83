/*
 * Adds the choice of an SSH or HTTP tunnel to the register-database wizard. InitWizard asks a
 * probe database which tunnels it implements and sets the two availability flags; until then both
 * are false and no tunnel counts as used. The Uses methods combine these flags with the check box
 * and radio buttons, and their answers steer the tunnel page and what ApplyToDatabase writes.
 * LoadTunnel goes the other way and sets the controls from a database.
 */
#include "servers/RegTunnelDBWizardF.h"

#include "servers/BaseConnectFm.h"
#include "servers/ConnectHTTPFm.h"
#include "servers/ConnectSSHFm.h"
#include "servers/TunnelChoice.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/core/MetaDatabases.h"
#include "metamodel/servers/SSHFwd.h"
#include "metamodel/servers/TunnelClasses.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>

namespace harlock {

TfmRegTunnelDBWizard::TfmRegTunnelDBWizard(QWidget* parent) : TfmBaseRegDBWizard(parent)
{
    connect(cbUseTunneling, &QCheckBox::toggled, this, [this](bool on) {
        for (QWidget* w : std::initializer_list<QWidget*>{gbTunneling, rbSSHTunneling, rbHTTPTunneling})
            w->setEnabled(on);
        frmConnectSSH->setEnabled(on);
        frmConnectHTTP->setEnabled(on);
        ConnectionChanged();
    });
    // One connection is enough for the pair: choosing HTTP unchecks the SSH button, which fires
    // this signal too.
    connect(rbSSHTunneling, &QRadioButton::toggled, this, [this] { ConnectionChanged(); });
}

void TfmRegTunnelDBWizard::InitWizard()
{
    TfmBaseRegDBWizard::InitWizard();
    DetectTunnelKinds();
}

std::unique_ptr<TManagerDatabase> TfmRegTunnelDBWizard::CreateTunnelProbe() const
{
    return CreateRegistrationDatabase();
}

// A tunnel is available if the probe implements its interface. The radio group shows only when
// there is a real choice; with a single tunnel the check box names it instead, and with none the
// check box is hidden.
void TfmRegTunnelDBWizard::DetectTunnelKinds()
{
    std::unique_ptr<TManagerDatabase> probe = CreateTunnelProbe();
    SSHAvailable = dynamic_cast<ISSHTunnel*>(probe.get()) != nullptr;
    HTTPAvailable = dynamic_cast<IHTTPTunnel*>(probe.get()) != nullptr;
    cbUseTunneling->setVisible(SSHAvailable || HTTPAvailable);
    gbTunneling->setVisible(SSHAvailable && HTTPAvailable);
    if (HTTPAvailable && !SSHAvailable)
        cbUseTunneling->setText(LocalizeString(QStringLiteral("sUseHTTPTunneling"),
                                               QStringLiteral("Use HTTP tunneling")));
    else if (SSHAvailable && !HTTPAvailable)
        cbUseTunneling->setText(LocalizeString(QStringLiteral("sUseSSHTunneling"),
                                               QStringLiteral("Use Secure Shell (SSH) tunneling")));
    // The toggled signal fires only on a change, so the starting state has to be set by hand.
    for (QWidget* w : std::initializer_list<QWidget*>{gbTunneling, rbSSHTunneling, rbHTTPTunneling,
                                                      frmConnectSSH, frmConnectHTTP})
        w->setEnabled(cbUseTunneling->isChecked());
    if (SSHAvailable) {
        frmConnectSSH->InitDefaults();
        frmConnectSSH->OnChange = [this](QObject*) { ConnectionChanged(); };
    }
    if (HTTPAvailable) {
        frmConnectHTTP->InitDefaults();
        frmConnectHTTP->OnChange = [this](QObject*, QObject*) { ConnectionChanged(); };
    }
}

// The radio button counts only if both tunnels are available. With SSH alone, the ticked check box
// is enough, whatever the hidden button says.
bool TfmRegTunnelDBWizard::UsesSSH() const
{
    return SSHAvailable && cbUseTunneling->isChecked() && (!HTTPAvailable || rbSSHTunneling->isChecked());
}

bool TfmRegTunnelDBWizard::UsesHTTP() const
{
    return HTTPAvailable && cbUseTunneling->isChecked() && (!SSHAvailable || rbHTTPTunneling->isChecked());
}

bool TfmRegTunnelDBWizard::UsesTunnel() const
{
    return (SSHAvailable || HTTPAvailable) && cbUseTunneling->isChecked();
}

// 0 means no tunnel, 1 SSH and 2 HTTP.
int TfmRegTunnelDBWizard::GetTunnelKind() const { return UsesHTTP() ? 2 : UsesSSH() ? 1 : 0; }

// Leaves the check box out on purpose of the answer: this picks the panel, while UsesTunnel tells
// whether a tunnel is wanted.
bool TfmRegTunnelDBWizard::ShowsSSHPanel() const
{
    return SSHAvailable && (!HTTPAvailable || rbSSHTunneling->isChecked());
}

// The base runs first, so that on the tunnel page the validity of the visible frame has the last
// word on the Next button.
void TfmRegTunnelDBWizard::UpdateButtons()
{
    TfmBaseRegDBWizard::UpdateButtons();
    if (tsTunneling && ActivePage() == tsTunneling)
        buNext->setEnabled(ShowsSSHPanel() ? frmConnectSSH->IsValid() : frmConnectHTTP->IsValid());
}

void TfmRegTunnelDBWizard::aNextExecute()
{
    // The tunnel page is prepared while the first page is still active, before the base moves on,
    // so it opens with the panel, comment and help that fit the choice.
    if (ActivePage() == tsBegin && UsesTunnel()) {
        const bool ssh = ShowsSSHPanel();
        paSSH->setVisible(ssh);
        paHTTP->setVisible(!ssh);
        const int page = pcWizard->indexOf(tsTunneling);
        SetPageComment(page, TunnelParamsComment(ssh));
        SetPageHelpContext(page, ssh ? 4010 : 4020);
    }
    TfmBaseRegDBWizard::aNextExecute();
}

void TfmRegTunnelDBWizard::ApplyToDatabase(TManagerDatabase* database, bool multi)
{
    TfmBaseRegDBWizard::ApplyToDatabase(database, multi);
    // A tunnel that is not available is passed as null, even if the database implements its
    // interface.
    WriteTunnelChoice(SSHAvailable ? dynamic_cast<ISSHTunnel*>(database) : nullptr,
                      HTTPAvailable ? dynamic_cast<IHTTPTunnel*>(database) : nullptr, UsesSSH(),
                      UsesHTTP(), frmConnectSSH, frmConnectHTTP);
}

void TfmRegTunnelDBWizard::LoadFromDatabase(TManagerDatabase* database)
{
    TfmBaseRegDBWizard::LoadFromDatabase(database);
    LoadTunnel(database);
}

// Each frame is loaded if the database has that interface, even when its tunnel is off, so stored
// settings stay visible. If both tunnels are in use HTTP wins; if neither is, the SSH button is
// checked and the check box is cleared.
void TfmRegTunnelDBWizard::LoadTunnel(TManagerDatabase* database)
{
    auto* ssh = dynamic_cast<ISSHTunnel*>(database);
    auto* http = dynamic_cast<IHTTPTunnel*>(database);
    if (ssh)
        frmConnectSSH->LoadFromParams(ssh);
    if (http)
        frmConnectHTTP->LoadFromParams(http);
    const bool usesHTTP = http && http->GetUseHTTP();
    cbUseTunneling->setChecked((ssh && ssh->GetTunnelInUse()) || usesHTTP);
    (usesHTTP ? rbHTTPTunneling : rbSSHTunneling)->setChecked(true);
}

void TfmRegTunnelDBWizard::done(int result)
{
    // Only an accepted wizard adds to the connection histories; cancelling leaves them as they
    // were.
    if (result == QDialog::Accepted) {
        SaveConnectHistories(GetConnectFrame(), frmConnectSSH, SSHAvailable, frmConnectHTTP,
                             HTTPAvailable);
    }
    TfmBaseRegDBWizard::done(result);
}

} // namespace harlock
