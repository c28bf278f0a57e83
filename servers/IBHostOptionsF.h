#pragma once

// The InterBase/Firebird host registration dialog: the registered host's connection
// parameters, its login and start-up options and its SSH tunnel, on the server-independent
// dialog's pages and rules.

#include "servers/BaseRegHostOptionsF.h"

class QLineEdit;

namespace harlock {

class TIFConnectFrame;
class TIFHost;

// True when two hosts are reached differently (credentials are not compared; "gds_db",
// "3050" and an empty port are the same port).
bool HostConnectionDiffers(TIFHost* a, TIFHost* b);

// The InterBase/Firebird host options that the register-host wizard and the host dialog
// share (the tunnel settings are their base classes').
struct THostOptionControls {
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

class TfmIBRegHostOptions : public TfmBaseRegHostOptions {
    Q_OBJECT
public:
    explicit TfmIBRegHostOptions(QWidget* parent = nullptr);

    bool NeedsReconnect() override;
    TBaseConnectFrame* GetConnectFrame() const override;
    void LoadFromHost(TMetaHost* host) override;
    void SaveToHost(TMetaHost* host) override;
    bool CheckUniqueHost() override;
    // Without an edited host (made by the creator) the dialog edits the registered host
    // named by its "HostName" property and saves the repository itself.
    int exec() override;

    TIFConnectFrame* frmConnect = nullptr;
    QLineEdit* edUtilites = nullptr;
    QCheckBox* cbDbToHostConnecting = nullptr;
    QCheckBox* cbDontShowLibraryWarnings = nullptr;

protected:
    void FormCreate() override;
    void done(int result) override;
    std::unique_ptr<TMetaHost> NewHostOfKind() const override;
    void ActionListUpdate() override;
    void aTestConnectExecute() override;

private:
    THostOptionControls OptionControls() const;
    void edUtilitesPropertiesChange();
    void ServerVersionChange(const QString& serverString);
};

bool ShowHostRegistrationDialog(TIFHost* host, bool& reconnect);
// The same, opened at the page and control of a found option.
bool ShowHostRegistrationDialogAt(TIFHost* host, bool& reconnect, const TFoundOption& option);

} // namespace harlock
