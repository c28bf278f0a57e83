/*
 * Checks which tunnel settings a database registration takes over from its host. With an SSH host
 * the type, address, login and key settings are copied, while the local port stays the database's
 * own. With a direct host the connection type alone is copied.
 */
#include "servers/HostTunnel.h"

#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/core/MetaRepository.h"

#include <gtest/gtest.h>

#include <memory>

namespace harlock {
namespace {

TEST(HostTunnel, ADatabaseTakesATunnelledHostsSettingsButNeverItsOpenPort)
{
    std::unique_ptr<TIFHost> host{CreateMetaObject<TIFHost>(nullptr)};
    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    host->SetConnectionType(TMetaEnums::dbctSSH);
    host->SetSSHHost(QStringLiteral("gate.example"));
    host->SetSSHPort(2222);
    host->SetSSHLogin(QStringLiteral("tunnel"));
    host->SetSSHPassword(QStringLiteral("secret"));
    host->SetSSHUseKeyFile(true);
    host->SetSSHKeyFile(QStringLiteral("/keys/id"));
    host->SetSSHKeyPassphrase(QStringLiteral("phrase"));
    host->SetSSHLocalPort(40001);
    // The two local ports differ, 40001 and 40002, so a copied port would be seen. It belongs to
    // one open tunnel and not to the settings.
    db->SetSSHLocalPort(40002);

    TakeHostTunnel(db.get(), host.get());
    EXPECT_EQ(db->DBConnectionType, TMetaEnums::dbctSSH);
    EXPECT_EQ(db->GetSSHHost(), QStringLiteral("gate.example"));
    EXPECT_EQ(db->GetSSHPort(), 2222);
    EXPECT_EQ(db->GetSSHLogin(), QStringLiteral("tunnel"));
    EXPECT_EQ(db->GetSSHPassword(), QStringLiteral("secret"));
    EXPECT_TRUE(db->GetSSHUseKeyFile());
    EXPECT_EQ(db->GetSSHKeyFile(), QStringLiteral("/keys/id"));
    EXPECT_EQ(db->GetSSHKeyPassphrase(), QStringLiteral("phrase"));
    EXPECT_EQ(db->GetSSHLocalPort(), 40002);

    // A direct host gives its connection type and leaves the database's tunnel values.
    host->SetConnectionType(TMetaEnums::dbctDirect);
    // Changed only to show that it is not copied: the database must still name the first gate
    // after the second call.
    host->SetSSHHost(QStringLiteral("other.example"));
    TakeHostTunnel(db.get(), host.get());
    EXPECT_EQ(db->DBConnectionType, TMetaEnums::dbctDirect);
    EXPECT_EQ(db->GetSSHHost(), QStringLiteral("gate.example"));
}

} // namespace
} // namespace harlock
