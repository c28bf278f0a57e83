// A service operation over a registration's SSH tunnel, against the test sshd.
#include "ibmodel/IBMeta.h"
#include "ibmodel/services/IFMaintenanceServices.h"
#include "metamodel/servers/SSHFwd.h"
#include "platform/SshForward.h"
#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/SshTestEnv.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

using test::FbTestEnv;
using test::IscTestDb;

TEST(ServicesTunnelLive, StatisticsRunThroughTheTunnelWhichClosesAfterwards)
{
    HARLOCK_REQUIRE_FB_SERVER();
    const test::SshTestEnv ssh;
    if (!ssh.available())
        GTEST_SKIP() << "HARLOCK_TEST_SSH_* not set: no test sshd";
    QTemporaryDir dir;
    const QString knownHosts = dir.filePath(QStringLiteral("known_hosts"));
    {
        QFile pub(ssh.hostPub);
        ASSERT_TRUE(pub.open(QIODevice::ReadOnly));
        const QList<QByteArray> parts = pub.readAll().trimmed().split(' ');
        QFile f(knownHosts);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[127.0.0.1]:" + QByteArray::number(ssh.port) + ' ' + parts[0] + ' ' + parts[1] + '\n');
    }
    sshfwd::SetKnownHostsFile(knownHosts);
    // With an empty callback nobody can be asked about a host key during the run.
    sshfwd::SetHostKeyPrompt({});
    SSHInitEngine(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("\\Software\\Tolv\\Fenwold4\\SSH"));

    const FbTestEnv& env = FbTestEnv::get();
    IscTestDb server;
    const QString path = env.newDatabasePath(QStringLiteral("svc_tunnel"));
    ASSERT_TRUE(server.create(env.remote(path))) << server.error().toStdString();
    server.detach();

    std::unique_ptr<TIFDatabase> db{CreateMetaObject<TIFDatabase>(nullptr)};
    db->SetAlias("Tunnelled");
    db->SetHost("127.0.0.1");
    db->SetPort("3050");
    db->SetName(path.toUtf8());
    // SetHost and SetPort name the database server and the SSH setters name the sshd; the end of
    // the test expects the first pair back.
    db->DBConnectionType = TMetaEnums::dbctSSH;
    db->SetSSHHost(QStringLiteral("127.0.0.1"));
    db->SetSSHPort(ssh.port);
    db->SetSSHLogin(ssh.user);
    db->SetSSHUseKeyFile(true);
    db->SetSSHKeyFile(ssh.key);

    TIFStatisticalService stats;
    stats.SetDatabase(db.get());
    stats.SetParams({QStringLiteral("user_name=") + env.user,
                     QStringLiteral("password=") + env.password});
    stats.SetOptions(1u << 2);
    stats.IsFirebirdServer = [] { return true; };
    QStringList lines;
    int32_t tunnelPort = 0;
    // The port is read while Run is still working, and the first non-zero value is kept for the
    // check afterwards.
    stats.OnMessage = [&](TCoreService*, const QString& text, int32_t) {
        lines << text;
        if (!tunnelPort)
            tunnelPort = stats.GetSSHLocalPort();
    };
    stats.Run();
    EXPECT_TRUE(stats.Success) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines.join('\n').contains(QStringLiteral("Database header page information")))
        << lines.join('\n').toStdString();
    // Had no port been seen, a use count of 0 would prove nothing.
    ASSERT_GT(tunnelPort, 0);
    EXPECT_EQ(SSHTunnelUseCount(tunnelPort), 0);
    EXPECT_EQ(stats.ServerName(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(stats.Port(), QStringLiteral("3050"));

    // The attachment was given up before the run, so drop needs a new one.
    ASSERT_TRUE(server.attach(env.remote(path)));
    server.drop();
}

} // namespace
} // namespace harlock
