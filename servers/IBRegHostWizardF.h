#pragma once

// The InterBase/Firebird register-host wizard: the server-independent steps with the
// InterBase/Firebird connection frame and options and the duplicate check.

#include "servers/BaseRegHostWizardF.h"

class QLineEdit;

namespace harlock {

class TIFConnectFrame;
class TIFHost;
struct THostOptionControls;

class TfmIBRegHostWizard : public TfmBaseRegHostWizard {
    Q_OBJECT
public:
    explicit TfmIBRegHostWizard(QWidget* parent = nullptr);

    void UpdateButtons() override;
    void InitWizard() override;
    TBaseConnectFrame* GetConnectFrame() const override;
    void LoadFromHost(TMetaHost* host) override;
    void SaveToHost(TMetaHost* host) override;
    // Runs the wizard for a host; on OK the host takes the settings.
    bool Execute(TIFHost* host, bool& createTab);

    TIFConnectFrame* frmConnect = nullptr;
    QLineEdit* edUtilites = nullptr;
    QCheckBox* cbDbToHostConnecting = nullptr;
    QCheckBox* cbDontShowLibraryWarnings = nullptr;

protected:
    void aReadyExecute() override;
    void done(int result) override;
    void cbUseTunnelingPropertiesChange() override;
    std::unique_ptr<TMetaHost> NewHostOfKind() const override;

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
