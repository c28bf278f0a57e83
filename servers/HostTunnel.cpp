/*
 * Carries connection values from one owner to another, field by field through their setters.
 */
#include "servers/HostTunnel.h"

#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/SSHFwd.h"

namespace harlock {

void TakeHostTunnel(TIFDatabase* database, TIFHost* host)
{
    if (!database || !host)
        return;
    database->DBConnectionType = host->GetConnectionType();
    // The connection type is already taken here, so it changes for hosts without SSH too; the
    // database's own SSH values then stay as they were.
    if (!host->IsSSHConnection())
        return;
    CopySSHSettings(host, database);
}

void CopySSHSettings(const ISSHTunnel* from, ISSHTunnel* to)
{
    to->SetSSHHost(from->GetSSHHost());
    to->SetSSHPort(from->GetSSHPort());
    to->SetSSHLogin(from->GetSSHLogin());
    to->SetSSHPassword(from->GetSSHPassword());
    to->SetSSHUseKeyFile(from->GetSSHUseKeyFile());
    to->SetSSHKeyFile(from->GetSSHKeyFile());
    to->SetSSHKeyPassphrase(from->GetSSHKeyPassphrase());
}

} // namespace harlock
