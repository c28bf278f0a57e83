#pragma once

// The tunnel choice that the registration wizards share: the "Use tunneling" box with the
// SSH/HTTP group on the connection page, the tunnel page with one panel per tunnel, and
// the writing of the chosen tunnel into a host or database.

#include <QString>

class QBoxLayout;
class QCheckBox;
class QGroupBox;
class QRadioButton;
class QWidget;

namespace harlock {

class IHTTPTunnel;
class ISSHTunnel;
class TBaseConnectFrame;
class TConnectHTTPFrame;
class TConnectSSHFrame;

struct TTunnelChoice {
    QCheckBox* Use = nullptr;
    QGroupBox* Group = nullptr;
    QRadioButton* SSH = nullptr;
    QRadioButton* HTTP = nullptr;
};
// The box and the group (SSH checked), added to the layout.
TTunnelChoice AddTunnelChoice(QWidget* parent, QBoxLayout* layout);

struct TTunnelPanels {
    QWidget* SSHPanel = nullptr;
    TConnectSSHFrame* SSH = nullptr;
    QWidget* HTTPPanel = nullptr;
    TConnectHTTPFrame* HTTP = nullptr;
};
// The SSH panel "paSSH" and the HTTP panel "paHTTP" on the page, above a stretch.
TTunnelPanels AddTunnelPanels(QWidget* page);

// The tunnel page's comment line.
QString TunnelParamsComment(bool ssh);

// Writes the tunnel settings of the frames and turns the chosen tunnel on; the one not
// chosen is turned off first, so that it cannot reset the chosen one. Either target may be
// null (the object does not offer that tunnel).
void WriteTunnelChoice(ISSHTunnel* ssh, IHTTPTunnel* http, bool useSSH, bool useHTTP,
                       const TConnectSSHFrame* sshFrame, const TConnectHTTPFrame* httpFrame);

// The most-recently-used lists of the connection frame and of the offered tunnels' frames.
void SaveConnectHistories(TBaseConnectFrame* connect, TConnectSSHFrame* ssh, bool sshOffered,
                          TConnectHTTPFrame* http, bool httpOffered);

} // namespace harlock
