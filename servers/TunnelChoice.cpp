/*
 * Provides the tunnel part that connection windows share: the controls that choose between SSH and
 * HTTP, the page with the parameters of both, and the functions that carry the choice and the
 * parameters to the tunnel objects and save the input histories. The two build methods fill
 * different members and don't depend on each other.
 */
#include "servers/TunnelChoice.h"

#include "servers/BaseConnectFm.h"
#include "servers/ConnectHTTPFm.h"
#include "servers/ConnectSSHFm.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/servers/SSHFwd.h"
#include "metamodel/servers/TunnelClasses.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace harlock {

void TTunnelControls::AddTunnelControls(QWidget* parent, QBoxLayout* layout)
{
    cbUseTunneling =
        Named("cbUseTunneling", new QCheckBox(QStringLiteral("Use &tunneling"), parent));
    gbTunneling = Named("gbTunneling", new QGroupBox(QStringLiteral(" Tunneling "), parent));
    auto* group = new QHBoxLayout(gbTunneling);
    rbSSHTunneling =
        Named("rbSSHTunneling", new QRadioButton(QStringLiteral("&SSH tunneling"), gbTunneling));
    // SSH is the initial choice. No signals are connected here, so the check box doesn't enable or
    // disable the group by itself.
    rbSSHTunneling->setChecked(true);
    rbHTTPTunneling =
        Named("rbHTTPTunneling", new QRadioButton(QStringLiteral("&HTTP tunneling"), gbTunneling));
    group->addWidget(rbSSHTunneling);
    group->addWidget(rbHTTPTunneling);
    layout->addWidget(cbUseTunneling);
    layout->addWidget(gbTunneling);
}

void TTunnelControls::BuildTunnelPage()
{
    // Created without a parent: the caller has to insert the page into its window, which then owns
    // it.
    tsTunneling = new QWidget;
    tsTunneling->setObjectName(QStringLiteral("tsTunneling"));
    auto* layout = new QVBoxLayout(tsTunneling);
    // Each panel gets its layout here, which the paSSH->layout() and paHTTP->layout() calls below
    // rely on.
    auto panel = [this, layout](const char* name) {
        auto* w = Named(name, new QWidget(tsTunneling));
        (new QVBoxLayout(w))->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(w);
        return w;
    };
    paSSH = panel("paSSH");
    frmConnectSSH = new TConnectSSHFrame(paSSH);
    paSSH->layout()->addWidget(frmConnectSSH);
    paHTTP = panel("paHTTP");
    frmConnectHTTP = new TConnectHTTPFrame(paHTTP);
    paHTTP->layout()->addWidget(frmConnectHTTP);
    layout->addStretch();
}

QString TunnelParamsComment(bool ssh)
{
    return ssh ? LocalizeString(QStringLiteral("sSpecifySSHTunnelParams"),
                                QStringLiteral("Specify the Secure Shell (SSH) tunnel parameters"))
               : LocalizeString(QStringLiteral("sSpecifyHTTPTunnelParams"),
                                QStringLiteral("Specify the HTTP tunnel parameters"));
}

void WriteTunnelChoice(ISSHTunnel* ssh, IHTTPTunnel* http, bool useSSH, bool useHTTP,
                       const TConnectSSHFrame* sshFrame, const TConnectHTTPFrame* httpFrame)
{
    // Tunnels not chosen are switched off before the chosen one is switched on, so a change from
    // SSH to HTTP never has both in use in between.
    if (ssh && !useSSH)
        ssh->SetTunnelInUse(false);
    if (http && !useHTTP)
        http->SetUseHTTP(false);
    // A null tunnel is skipped; for any other, its frame must not be null. The parameters are
    // saved even when the tunnel is off, so the input isn't lost.
    if (ssh) {
        if (useSSH)
            ssh->SetTunnelInUse(true);
        sshFrame->SaveToParams(ssh);
    }
    if (http) {
        if (useHTTP)
            http->SetUseHTTP(true);
        httpFrame->SaveToParams(http);
    }
}

void SaveConnectHistories(TBaseConnectFrame* connect, TConnectSSHFrame* ssh, bool sshOffered,
                          TConnectHTTPFrame* http, bool httpOffered)
{
    if (connect)
        connect->SaveHistory();
    // A frame may be null only when its flag is false.
    if (sshOffered)
        ssh->SaveHistory();
    if (httpOffered)
        http->SaveHistory();
}

} // namespace harlock
