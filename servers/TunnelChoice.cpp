#include "servers/TunnelChoice.h"

#include "servers/BaseConnectFm.h"
#include "servers/ConnectHTTPFm.h"
#include "servers/ConnectSSHFm.h"

#include "foundation/locale/LanguageSource.h"
#include "metamodel/servers/SSHFwd.h"
#include "metamodel/servers/TunnelClasses.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QRadioButton>
#include <QVBoxLayout>

namespace harlock {

TTunnelChoice AddTunnelChoice(QWidget* parent, QBoxLayout* layout)
{
    TTunnelChoice c;
    c.Use = new QCheckBox(QStringLiteral("Use &tunneling"), parent);
    c.Use->setObjectName(QStringLiteral("cbUseTunneling"));
    c.Group = new QGroupBox(QStringLiteral(" Tunneling "), parent);
    c.Group->setObjectName(QStringLiteral("gbTunneling"));
    auto* group = new QHBoxLayout(c.Group);
    c.SSH = new QRadioButton(QStringLiteral("&SSH tunneling"), c.Group);
    c.SSH->setObjectName(QStringLiteral("rbSSHTunneling"));
    c.SSH->setChecked(true);
    c.HTTP = new QRadioButton(QStringLiteral("&HTTP tunneling"), c.Group);
    c.HTTP->setObjectName(QStringLiteral("rbHTTPTunneling"));
    group->addWidget(c.SSH);
    group->addWidget(c.HTTP);
    layout->addWidget(c.Use);
    layout->addWidget(c.Group);
    return c;
}

TTunnelPanels AddTunnelPanels(QWidget* page)
{
    auto* layout = new QVBoxLayout(page);
    auto panel = [page, layout](const char* name) {
        auto* w = new QWidget(page);
        w->setObjectName(QLatin1String(name));
        (new QVBoxLayout(w))->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(w);
        return w;
    };
    TTunnelPanels p;
    p.SSHPanel = panel("paSSH");
    p.SSH = new TConnectSSHFrame(p.SSHPanel);
    p.SSHPanel->layout()->addWidget(p.SSH);
    p.HTTPPanel = panel("paHTTP");
    p.HTTP = new TConnectHTTPFrame(p.HTTPPanel);
    p.HTTPPanel->layout()->addWidget(p.HTTP);
    layout->addStretch();
    return p;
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
    if (ssh && !useSSH)
        ssh->SetTunnelInUse(false);
    if (http && !useHTTP)
        http->SetUseHTTP(false);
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
    if (sshOffered)
        ssh->SaveHistory();
    if (httpOffered)
        http->SaveHistory();
}

} // namespace harlock
