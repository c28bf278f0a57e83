#pragma once

// The register-host wizard: connection parameters with the choice of a tunnel, the tunnel
// parameters, and the host's options.

#include "shell/wizards/WizardF.h"

class QCheckBox;
class QLineEdit;

namespace harlock {

class TConnectSSHFrame;
class TIFConnectFrame;
class TIFHost;
struct THostOptionControls;

class TfmIBRegHostWizard : public TfmWizard {
    Q_OBJECT
public:
    explicit TfmIBRegHostWizard(QWidget* parent = nullptr);

    void InitHelpContext() override { HelpContext = 4100; }
    void UpdateButtons() override;
    void LoadFromHost(TIFHost* host);
    void SaveToHost(TIFHost* host);
    // Runs the wizard for a host; on OK the host takes the settings.
    bool Execute(TIFHost* host, bool& createTab);

    TIFConnectFrame* frmConnect = nullptr;
    QWidget* paTunneling = nullptr;
    QCheckBox* cbUseTunneling = nullptr;
    QWidget* tsTunneling = nullptr;
    TConnectSSHFrame* frmConnectSSH = nullptr;
    QCheckBox* chLoginPrompt = nullptr;
    QCheckBox* chAutoConnect = nullptr;
    QCheckBox* cbCreateTab = nullptr;
    QLineEdit* edUtilites = nullptr;
    QCheckBox* cbDbToHostConnecting = nullptr;
    QCheckBox* cbDontShowLibraryWarnings = nullptr;

protected:
    void aNextExecute() override;
    void aReadyExecute() override;
    void PageChanged() override;
    void done(int result) override;

private:
    THostOptionControls OptionControls() const;
    void edUtilitesPropertiesChange();
    void ServerVersionChange(const QString& serverString);
    // Made by the creator: on OK the wizard adds the host to the repository itself.
    bool RegistersItself() const { return !FHost; }
    TIFHost* FHost = nullptr;
};

bool RegisterHostWizard(TIFHost* host, bool& createTab);

} // namespace harlock
