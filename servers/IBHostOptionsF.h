#pragma once

// The host registration dialog: a registered host's connection parameters, its login and
// start-up options and its SSH tunnel. It refuses to save while another running copy uses
// the host or one of its databases, and asks before saving changes that need a reconnect.

#include "shell/BaseF.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QStackedWidget;

namespace harlock {

class TConnectSSHFrame;
class TIFConnectFrame;
class TIFHost;

// True when two hosts are reached differently (credentials are not compared; "gds_db",
// "3050" and an empty port are the same port).
bool HostConnectionDiffers(TIFHost* a, TIFHost* b);

// The host options that the register-host wizard and the host dialog share.
struct THostOptionControls {
    QCheckBox* UseSSH = nullptr;
    TConnectSSHFrame* SSHFrame = nullptr;
    TIFConnectFrame* ConnectFrame = nullptr;
    QCheckBox* LoginPrompt = nullptr;
    QCheckBox* AutoConnect = nullptr;
    QCheckBox* DbToHostConnecting = nullptr;
    QCheckBox* DontShowLibraryWarnings = nullptr;
    QLineEdit* Utilities = nullptr;
};
// Writes the controls into the host; an embedded host stores passwords and asks no login.
void SaveHostOptions(const THostOptionControls& controls, TIFHost* host);
void LoadHostOptions(const THostOptionControls& controls, TIFHost* host);

class TfmIBRegHostOptions : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmIBRegHostOptions(QWidget* parent = nullptr);

    void InitHelpContext() override { HelpContext = 4700; }
    void LoadFromHost(TIFHost* host);
    void SaveToHost(TIFHost* host);
    bool CanSave() const;
    bool CheckUniqueHost();
    bool NeedsReconnect();
    // The close check of OK; false keeps the dialog open.
    bool CloseQuery();
    // Without an edited host (made by the creator) the dialog edits the registered host
    // named by its "HostName" property and saves the repository itself.
    int exec() override;

    TIFHost* EditedHost = nullptr;
    bool Reconnect = false;

    QListWidget* tvCategories = nullptr;
    QStackedWidget* pcPages = nullptr;
    QWidget* tsConnection = nullptr;
    QWidget* tsOptions = nullptr;
    QWidget* tsSSHTunneling = nullptr;
    TIFConnectFrame* frmConnect = nullptr;
    QLineEdit* edUtilites = nullptr;
    QCheckBox* chLoginPrompt = nullptr;
    QCheckBox* chAutoConnect = nullptr;
    QCheckBox* cbDbToHostConnecting = nullptr;
    QCheckBox* cbDontShowLibraryWarnings = nullptr;
    QCheckBox* cbSSHTunneling = nullptr;
    TConnectSSHFrame* frmConnectSSH = nullptr;
    QPushButton* buTestConnect = nullptr;
    QPushButton* buOK = nullptr;
    QPushButton* buCancel = nullptr;

protected:
    void done(int result) override;

private:
    THostOptionControls OptionControls() const;
    void edUtilitesPropertiesChange();
    void ServerVersionChange(const QString& serverString);
    void UpdateActions();
    bool FInExec = false;
};

// Shows the dialog for a registered host under one count of its sync semaphore. On OK,
// when a reconnect is needed, the explorer disconnects the host first (false when it
// refuses); then the host takes the settings.
bool ShowHostRegistrationDialog(TIFHost* host, bool& reconnect);

} // namespace harlock
