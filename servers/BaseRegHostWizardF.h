#pragma once

// The server-independent register-host wizard: the connection step with the choice of a
// tunnel, the SSH or HTTP tunnel step, and the options step. A server kind's wizard adds
// its connection frame, its options and the duplicate check.

#include "servers/TunnelChoice.h"
#include "shell/wizards/WizardF.h"

class QCheckBox;

namespace harlock {

class TBaseConnectFrame;
class TMetaHost;

class TfmBaseRegHostWizard : public TfmWizard, public TTunnelControls {
    Q_OBJECT
public:
    explicit TfmBaseRegHostWizard(QWidget* parent = nullptr);
    ~TfmBaseRegHostWizard() override;

    void InitHelpContext() override { HelpContext = 4100; }
    void UpdateButtons() override;
    void InitWizard() override;

    virtual void HostInfoChange(QObject* sender) {}
    virtual TBaseConnectFrame* GetConnectFrame() const = 0;
    virtual void LoadFromHost(TMetaHost* host);
    virtual void SaveToHost(TMetaHost* host);

    // Runs the wizard for a host; on OK the host takes the settings and createTab tells
    // whether a tab is wanted for it.
    bool Execute(TMetaHost* host, bool& createTab);
    template <class TWizard>
    static bool RegisterHost(TMetaHost* host, bool& createTab)
    {
        std::unique_ptr<TWizard> wizard(CreateForm<TWizard>());
        return wizard->Execute(host, createTab);
    }

    // The tunnel the controls choose, as far as the host kind offers it.
    bool UsesSSH() const;
    bool UsesHTTP() const;

    bool SSHOffered = false;
    bool HTTPOffered = false;

    QWidget* paTunneling = nullptr;
    QCheckBox* chLoginPrompt = nullptr;
    QCheckBox* chAutoConnect = nullptr;
    QCheckBox* cbCreateTab = nullptr;

protected:
    void aNextExecute() override;
    void aReadyExecute() override;
    void PageChanged() override;
    void done(int result) override;
    virtual void cbUseTunnelingPropertiesChange();
    // A new, free host of the server kind, for the tunnel kinds when no host is given.
    virtual std::unique_ptr<TMetaHost> NewHostOfKind() const = 0;
    // Which tunnels the host's class offers, and the tunnel controls that follow.
    void SetTunnelKinds(TMetaHost* host);
    // A check box on the finish page, above its closing stretch.
    QCheckBox* AddFinishCheck(const char* name, const QString& text);
    void AddFinishWidget(QWidget* widget);
};

} // namespace harlock
