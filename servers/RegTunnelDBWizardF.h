#pragma once

// The tunnel layer of the register-database wizard: which tunnels the server kind's
// databases offer, the tunnel choice and page, and the tunnel settings of the databases.

#include "servers/BaseRegDBWizardF.h"

namespace harlock {

class TfmRegTunnelDBWizard : public TfmBaseRegDBWizard {
    Q_OBJECT
public:
    explicit TfmRegTunnelDBWizard(QWidget* parent = nullptr);

    void InitWizard() override;
    void UpdateButtons() override;
    void ApplyToDatabase(TManagerDatabase* database, bool multi) override;
    bool UsesTunnel() const override;
    void LoadFromDatabase(TManagerDatabase* database) override;
    int GetTunnelKind() const override;
    bool UsesSSH() const;
    bool UsesHTTP() const;
    // The tunnel frames read the database's settings; the choice follows its tunnel.
    void LoadTunnel(TManagerDatabase* database);

    bool SSHAvailable = false;
    bool HTTPAvailable = false;

protected:
    // A throw-away database of the server kind, asked which tunnels it offers.
    virtual std::unique_ptr<TManagerDatabase> CreateTunnelProbe() const;
    void aNextExecute() override;
    void done(int result) override;
    void DetectTunnelKinds();
    // The SSH panel shows (else the HTTP panel) on the tunnel page.
    bool ShowsSSHPanel() const;
};

} // namespace harlock
