/*
 * Runs the wizard that registers a host, from connection values through an optional tunnel step to
 * the finishing options. SetTunnelKinds finds out which tunnels the host's class offers and adapts
 * the controls; InitWizard calls it with a probe host, and Execute again with the real one.
 * Leaving the first page shows or hides the tunnel page according to those controls. Acceptance
 * goes through done, which saves the histories, and Execute then writes the tunnel choice to the
 * host.
 */
#include "servers/BaseRegHostWizardF.h"

#include "servers/BaseConnectFm.h"
#include "servers/ConnectHTTPFm.h"
#include "servers/ConnectSSHFm.h"
#include "servers/TunnelChoice.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/core/MetaRepository.h"
#include "metamodel/servers/SSHFwd.h"
#include "metamodel/servers/TunnelClasses.h"
#include "shell/wizards/dnWInfoPanel.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace harlock {

TfmBaseRegHostWizard::TfmBaseRegHostWizard(QWidget* parent) : TfmWizard(parent)
{
    setObjectName(QStringLiteral("fmBaseRegHostWizard"));
    setWindowTitle(QStringLiteral("Register Host Wizard"));
    wipWizard->SetCaption(QStringLiteral("Register Host"));
    laWelcome->setText(QStringLiteral(
        "Welcome to the Register Host Wizard!\r\nThis wizard allows you to set the connection "
        "parameters for the selected host only once, giving you the possibility to connect them "
        "quickly afterwards."));
    laWill->setText(QStringLiteral("This wizard will guide you through the process of setting the "
                                   "connection parameters and customizing specific options."));
    auto* begin = static_cast<QVBoxLayout*>(tsBegin->layout());
    paTunneling = Named("paTunneling", new QWidget(tsBegin));
    auto* tunnelLayout = Unpadded(new QVBoxLayout(paTunneling));
    AddTunnelControls(paTunneling, tunnelLayout);
    // Position 2 places the tunnel controls after the first two items of the page's layout.
    begin->insertWidget(2, paTunneling);

    BuildTunnelPage();
    InsertPage(tsTunneling);

    laReady->hide();
    // The stretch has to be in place before the check boxes are added, because AddFinishWidget
    // inserts in front of the last item.
    static_cast<QVBoxLayout*>(tsFinish->layout())->addStretch();
    chLoginPrompt = AddFinishCheck("chLoginPrompt", QStringLiteral("Login &prompt before connection"));
    chAutoConnect = AddFinishCheck("chAutoConnect", QStringLiteral("Autoconnect at &startup"));
    cbCreateTab = AddFinishCheck("cbCreateTab", QStringLiteral("&Create new tab for this host"));

    wipWizard->SetComments({QStringLiteral("Specify the connection parameters"),
                            QStringLiteral("Specify the Secure Shell (SSH) tunnel parameters"),
                            QStringLiteral("Set some specific options for registered host and click "
                                           "the \"Finish\" button")});
    SetPageHelpContext(0, 4110);
    SetPageHelpContext(2, 4130);

    frmConnectSSH->OnChange = [this](QObject*) { UpdateButtons(); };
    frmConnectHTTP->OnChange = [this](QObject*, QObject*) { UpdateButtons(); };
    connect(cbUseTunneling, &QCheckBox::toggled, this, [this] {
        cbUseTunnelingPropertiesChange();
        UpdateButtons();
    });
    // One radio button is enough to watch: UpdateButtons reads rbSSHTunneling and not
    // rbHTTPTunneling.
    connect(rbSSHTunneling, &QRadioButton::toggled, this, [this] { UpdateButtons(); });
}

TfmBaseRegHostWizard::~TfmBaseRegHostWizard() = default;

QCheckBox* TfmBaseRegHostWizard::AddFinishCheck(const char* name, const QString& text)
{
    auto* box = Named(name, new QCheckBox(text, tsFinish));
    AddFinishWidget(box);
    return box;
}

// Inserts before the layout's last item, which must be the closing stretch. With 4 items the
// widget goes to index 3 and the stretch moves to 4, so widgets appear in the order of the calls.
void TfmBaseRegHostWizard::AddFinishWidget(QWidget* widget)
{
    auto* finish = static_cast<QVBoxLayout*>(tsFinish->layout());
    finish->insertWidget(finish->count() - 1, widget);
}

// The defaults are set before OnChange is connected, so HostInfoChange is not called for them. The
// probe is needed only during SetTunnelKinds, which keeps the two flags and no pointer to it.
void TfmBaseRegHostWizard::InitWizard()
{
    TfmWizard::InitWizard();
    if (TBaseConnectFrame* frame = GetConnectFrame()) {
        frame->SetDefaultsQuiet();
        frame->OnChange = [this](QObject* sender, QObject*) { HostInfoChange(sender); };
    }
    std::unique_ptr<TMetaHost> probe = NewHostOfKind();
    SetTunnelKinds(probe.get());
}

// A null host casts to null for both interfaces, so no tunnel is offered and the tunnel panel is
// hidden. Calling it again resets the offered frames to their defaults, so it belongs before
// LoadFromHost, not after it.
void TfmBaseRegHostWizard::SetTunnelKinds(TMetaHost* host)
{
    SSHOffered = dynamic_cast<ISSHTunnel*>(host) != nullptr;
    HTTPOffered = dynamic_cast<IHTTPTunnel*>(host) != nullptr;
    if (SSHOffered)
        frmConnectSSH->InitDefaults();
    if (HTTPOffered)
        frmConnectHTTP->InitDefaults();
    paTunneling->setVisible(SSHOffered || HTTPOffered);
    // The choice between SSH and HTTP makes sense only when both are offered. With one kind the
    // group is hidden and the check box itself names the tunnel.
    gbTunneling->setVisible(SSHOffered && HTTPOffered);
    if (SSHOffered != HTTPOffered)
        cbUseTunneling->setText(
            HTTPOffered ? LocalizeString(QStringLiteral("sUseHTTPTunneling"),
                                         QStringLiteral("Use HTTP tunneling"))
                        : LocalizeString(QStringLiteral("sUseSSHTunneling"),
                                         QStringLiteral("Use Secure Shell (SSH) tunneling")));
    else
        cbUseTunneling->setText(QStringLiteral("Use &tunneling"));
    cbUseTunnelingPropertiesChange();
}

// With SSH alone on offer the ticked box is enough; with both on offer the radio button decides.
// For example, a ticked box with HTTP selected gives false here and true in UsesHTTP.
bool TfmBaseRegHostWizard::UsesSSH() const
{
    return SSHOffered && cbUseTunneling->isChecked() && (!HTTPOffered || rbSSHTunneling->isChecked());
}

bool TfmBaseRegHostWizard::UsesHTTP() const
{
    return HTTPOffered && cbUseTunneling->isChecked() && (!SSHOffered || rbHTTPTunneling->isChecked());
}

void TfmBaseRegHostWizard::cbUseTunnelingPropertiesChange()
{
    const bool on = cbUseTunneling->isChecked();
    for (QWidget* w : std::initializer_list<QWidget*>{rbSSHTunneling, rbHTTPTunneling, gbTunneling})
        w->setEnabled(on);
}

// The text is set after the base call, so the base class cannot overwrite it during this page
// change.
void TfmBaseRegHostWizard::PageChanged()
{
    TfmWizard::PageChanged();
    if (ActivePage() == tsFinish)
        buNext->setText(QStringLiteral("&Finish"));
}

// The base class decides first; the page rules then override the Next button. The tunnel page uses
// the same SSH or HTTP condition as aNextExecute, so the frame being validated is the one on view.
void TfmBaseRegHostWizard::UpdateButtons()
{
    TfmWizard::UpdateButtons();
    TBaseConnectFrame* frame = GetConnectFrame();
    if (!frame)
        return;
    if (ActivePage() == tsBegin)
        buNext->setEnabled(frame->IsValid());
    else if (ActivePage() == tsTunneling)
        buNext->setEnabled(SSHOffered && (!HTTPOffered || rbSSHTunneling->isChecked())
                               ? frmConnectSSH->IsValid()
                               : frmConnectHTTP->IsValid());
}

// The tunnel page is shown or hidden before the base call moves on, and only when leaving the
// first page, where the choice is made. Page comment 1 belongs to the tunnel page and is rewritten
// to suit the chosen kind.
void TfmBaseRegHostWizard::aNextExecute()
{
    if (ActivePage() == tsBegin) {
        const bool tunnel = (SSHOffered || HTTPOffered) && cbUseTunneling->isChecked();
        SetTabVisible(pcWizard->indexOf(tsTunneling), tunnel);
        if (tunnel) {
            const bool ssh = SSHOffered && (!HTTPOffered || rbSSHTunneling->isChecked());
            paSSH->setVisible(ssh);
            paHTTP->setVisible(!ssh);
            SetPageComment(1, TunnelParamsComment(ssh));
        }
    }
    TfmWizard::aNextExecute();
}

void TfmBaseRegHostWizard::aReadyExecute() { done(QDialog::Accepted); }

void TfmBaseRegHostWizard::done(int result)
{
    if (result == QDialog::Accepted) {
        SaveConnectHistories(GetConnectFrame(), frmConnectSSH, SSHOffered, frmConnectHTTP, HTTPOffered);
    }
    TfmWizard::done(result);
}

// The kinds are taken again from the host to be registered, which replaces the result of the
// probe. On cancel neither the host nor createTab is changed.
bool TfmBaseRegHostWizard::Execute(TMetaHost* host, bool& createTab)
{
    SetTunnelKinds(host);
    if (exec() != QDialog::Accepted)
        return false;
    SaveToHost(host);
    createTab = cbCreateTab->isChecked();
    return true;
}

// A tunnel kind that is not offered is passed as null, and at most one of UsesSSH and UsesHTTP is
// meant to be true, by way of the radio buttons.
void TfmBaseRegHostWizard::SaveToHost(TMetaHost* host)
{
    WriteTunnelChoice(SSHOffered ? dynamic_cast<ISSHTunnel*>(host) : nullptr,
                      HTTPOffered ? dynamic_cast<IHTTPTunnel*>(host) : nullptr, UsesSSH(), UsesHTTP(),
                      frmConnectSSH, frmConnectHTTP);
}

// The main check box is only ever ticked here, not cleared: with SSH in use and HTTP not, the SSH
// part ticks it and the HTTP part leaves it ticked.
void TfmBaseRegHostWizard::LoadFromHost(TMetaHost* host)
{
    if (auto* ssh = SSHOffered ? dynamic_cast<ISSHTunnel*>(host) : nullptr) {
        rbSSHTunneling->setChecked(ssh->GetTunnelInUse());
        if (ssh->GetTunnelInUse())
            cbUseTunneling->setChecked(true);
        frmConnectSSH->LoadFromParams(ssh);
    }
    if (auto* http = HTTPOffered ? dynamic_cast<IHTTPTunnel*>(host) : nullptr) {
        rbHTTPTunneling->setChecked(http->GetUseHTTP());
        if (http->GetUseHTTP())
            cbUseTunneling->setChecked(true);
        frmConnectHTTP->LoadFromParams(http);
    }
}

} // namespace harlock
