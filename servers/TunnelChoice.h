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

// The tunnel controls of a registration wizard, named as its members.
struct TTunnelControls {
    // The "Use tunneling" box and the group (SSH checked), added to the layout.
    void AddTunnelControls(QWidget* parent, QBoxLayout* layout);
    QCheckBox* cbUseTunneling = nullptr;
    QGroupBox* gbTunneling = nullptr;
    QRadioButton* rbSSHTunneling = nullptr;
    QRadioButton* rbHTTPTunneling = nullptr;

    // The tunnel page "tsTunneling", to be inserted: the SSH panel "paSSH" and the HTTP
    // panel "paHTTP", above a stretch.
    void BuildTunnelPage();
    QWidget* tsTunneling = nullptr;
    QWidget* paSSH = nullptr;
    TConnectSSHFrame* frmConnectSSH = nullptr;
    QWidget* paHTTP = nullptr;
    TConnectHTTPFrame* frmConnectHTTP = nullptr;
};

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
