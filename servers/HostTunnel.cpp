#include "servers/HostTunnel.h"

#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"

namespace harlock {

void TakeHostTunnel(TIFDatabase* database, TIFHost* host)
{
    if (!database || !host)
        return;
    database->DBConnectionType = host->GetConnectionType();
    if (!host->IsSSHConnection())
        return;
    database->SetSSHHost(host->GetSSHHost());
    database->SetSSHPort(host->GetSSHPort());
    database->SetSSHLogin(host->GetSSHLogin());
    database->SetSSHPassword(host->GetSSHPassword());
    database->SetSSHUseKeyFile(host->GetSSHUseKeyFile());
    database->SetSSHKeyFile(host->GetSSHKeyFile());
    database->SetSSHKeyPassphrase(host->GetSSHKeyPassphrase());
}

} // namespace harlock
