#pragma once

// "Host Login": the user name, password and tunnel settings of a host, with a connection
// test that runs in a worker and a menu that copies a registered database's login.

#include "shell/dialogs/DialogF.h"

#include <QByteArray>

#include <functional>
#include <memory>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;

namespace harlock {

class TConnectHTTPFrame;
class TConnectSSHFrame;
class THost;
class TLoadConnectInfoFrame;
class TMetaDatabase;

// Logs in to a host's service manager ("server" is a host name, with "/port" when one is
// given) and logs out again; throws when the server refuses. Runs in a worker.
using THostLoginProbe =
    std::function<void(const QString& server, const QByteArray& user, const QByteArray& password)>;
// The probe of Test Connection; the service-manager login unless a test replaces it.
THostLoginProbe& HostLoginProbe();

class TfmBaseHostLogin : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmBaseHostLogin(QWidget* parent = nullptr);
    ~TfmBaseHostLogin() override;

    void InitHelpContext() override { HelpContext = 32; }

    // Loads the host, shows the dialog and on OK saves into the host; true for OK.
    bool Execute(THost* host);

    virtual void LoadFromHost(THost* host);
    virtual void SaveToHost(THost* host);
    virtual bool IsInputValid() const;
    // The port text of a host; none here.
    virtual QString GetHostPort(THost* host) const;
    virtual void ApplyTestPort(THost* host, const QString& port);
    // A new object of the server's host class.
    virtual std::unique_ptr<THost> CreateHost() const;

    // Enables OK and Test Connection as the input allows.
    void UpdateActions();
    void aTestConnectExecute();
    void LoadConnectInfoChosen(TMetaDatabase* database);
    bool TestRunning() const { return FTestRunning; }

    bool SSHSupported = false;
    bool HTTPSupported = false;
    QString HostNameText;
    QString PortText;

    QLabel* laHost = nullptr;
    QLabel* laHostName = nullptr;
    QLineEdit* edUserName = nullptr;
    QLineEdit* edPassword = nullptr;
    QTabWidget* pcTunnels = nullptr;
    QWidget* tsSSH = nullptr;
    QCheckBox* cbSSHTunneling = nullptr;
    TConnectSSHFrame* frmConnectSSH = nullptr;
    QWidget* tsHTTP = nullptr;
    QCheckBox* cbHTTPTunneling = nullptr;
    TConnectHTTPFrame* frmConnectHTTP = nullptr;
    QPushButton* buTestConnect = nullptr;
    TLoadConnectInfoFrame* frmLoadConnectInfo = nullptr;
    QPushButton* buOK = nullptr;
    QPushButton* buCancel = nullptr;
    QPushButton* buHelp = nullptr;

protected:
    void FormCreate() override;
    void showEvent(QShowEvent* event) override;

private:
    void SSHTunnelingClick();
    void HTTPTunnelingClick();
    void TestFinished(std::exception_ptr error);

    bool FTestRunning = false;
};

// Shows the dialog through the factory's "CreateHostLogin" creator.
bool ShowHostLogin(THost* host);
// Installs the creator and the factory's host-login runner, and removes them.
void InstallHostLoginCreator();
void RemoveHostLoginCreator();

} // namespace harlock
