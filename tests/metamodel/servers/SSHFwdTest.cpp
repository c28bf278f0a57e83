/*
 * Runs SSH port forwarding against a test sshd and checks host key confirmation, tunnel sharing,
 * private key checks and service names. Before each fixture test the engine is pointed at a
 * known-hosts file in a new temporary directory, so a key accepted by one test is unknown to the
 * next. A test fills a TestTunnel, hands it to StartSSHForward, reads the local port from it and
 * passes that port to ReleaseSSHTunnel once per successful start. Tests that need sshd skip
 * themselves when the environment does not describe one.
 */
#include "metamodel/servers/SSHFwd.h"
#include "platform/SshForward.h"

#include "tests/support/FbTestEnv.h"
#include "tests/support/IscTestDb.h"
#include "tests/support/SshTestEnv.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace harlock {
namespace {

// In-memory settings record: the accessors work on public fields, so a test can fill them directly
// and read back what the forwarding code stored through the setters.
class TestTunnel : public ISSHTunnel {
public:
    QString login, password, host, keyFile, passPhrase;
    // localPort starts at 0, so a value above 0 after StartSSHForward shows that the call stored a
    // port.
    int32_t port = 22, localPort = 0;
    bool inUse = true, useKey = false;

    QString GetSSHLogin() const override { return login; }
    void SetSSHLogin(const QString& v) override { login = v; }
    QString GetSSHPassword() const override { return password; }
    void SetSSHPassword(const QString& v) override { password = v; }
    QString GetSSHHost() const override { return host; }
    void SetSSHHost(const QString& v) override { host = v; }
    int32_t GetSSHPort() const override { return port; }
    void SetSSHPort(int32_t v) override { port = v; }
    QString GetSSHKeyFile() const override { return keyFile; }
    void SetSSHKeyFile(const QString& v) override { keyFile = v; }
    QString GetSSHKeyPassphrase() const override { return passPhrase; }
    void SetSSHKeyPassphrase(const QString& v) override { passPhrase = v; }
    int32_t GetSSHLocalPort() const override { return localPort; }
    void SetSSHLocalPort(int32_t v) override { localPort = v; }
    bool GetTunnelInUse() const override { return inUse; }
    void SetTunnelInUse(bool v) override { inUse = v; }
    bool GetSSHUseKeyFile() const override { return useKey; }
    void SetSSHUseKeyFile(bool v) override { useKey = v; }
};

using SshEnv = test::SshTestEnv;

// This has to be a macro: GTEST_SKIP returns from the function it stands in, and inside a helper
// function it would leave only the helper while the test ran on.
#define REQUIRE_SSHD()                                                                             \
    do {                                                                                           \
        if (!SshEnv().available())                                                                 \
            GTEST_SKIP() << "HARLOCK_TEST_SSH_* not set: no test sshd";                          \
    } while (0)

class SSHFwdTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A fatal failure here keeps the test body from running, so no test works with a
        // known-hosts path in a directory that does not exist.
        ASSERT_TRUE(dir.isValid());
        knownHosts = dir.filePath(QStringLiteral("known_hosts"));
        sshfwd::SetKnownHostsFile(knownHosts);
        // The prompt is set through a free function and outlasts a test. Clearing it here matters
        // because a prompt may capture a test's locals by reference, as the one that fills asked
        // does.
        sshfwd::SetHostKeyPrompt({});
        SSHInitEngine(QStringLiteral("HKEY_CURRENT_USER"), QStringLiteral("\\Software\\Tolv\\Fenwold4\\SSH"));
    }

    void trustHostKey(const QByteArray& publicKeyLine)
    {
        QFile f(knownHosts);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QList<QByteArray> parts = publicKeyLine.trimmed().split(' ');
        f.write("[127.0.0.1]:" + QByteArray::number(env.port) + ' ' + parts[0] + ' ' + parts[1] + '\n');
    }

    // Uses EXPECT because ASSERT works only in functions returning void; an unreadable file
    // records a failure and yields an empty array.
    QByteArray hostKeyLine()
    {
        QFile f(env.hostPub);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll();
    }

    // Each call returns a separate object with equal settings, which is how the sharing test plays
    // two independent users of one tunnel.
    TestTunnel keyTunnel()
    {
        TestTunnel t;
        t.host = QStringLiteral("127.0.0.1");
        t.port = env.port;
        t.login = env.user;
        t.useKey = true;
        t.keyFile = env.key;
        return t;
    }

    // ssh-keygen writes the private key to the returned path and the public key next to it with
    // ".pub" added. An empty passPhrase leaves the key unencrypted. The name must be new within
    // dir, because ssh-keygen asks before it overwrites a file.
    QString makeKey(const QString& name, const QString& passPhrase)
    {
        const QString path = dir.filePath(name);
        QProcess p;
        p.start(QStringLiteral("ssh-keygen"),
                {"-q", "-t", "ed25519", "-N", passPhrase, "-f", path});
        p.waitForFinished();
        return path;
    }

    SshEnv env;
    QTemporaryDir dir;
    QString knownHosts;
};

TEST_F(SSHFwdTest, UnknownHostKeyIsRefusedUnlessConfirmedThenStored)
{
    REQUIRE_SSHD();
    TestTunnel t = keyTunnel();
    try {
        StartSSHForward(&t, QStringLiteral("127.0.0.1"), QStringLiteral("3050"));
        FAIL() << "an unknown host key must not be accepted silently";
    } catch (const ESSHException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("not known"))) << e.what();
    }
    QString asked;
    // Returning true accepts the key; asked keeps the fingerprint so that the test can tell the
    // prompt was really called.
    sshfwd::SetHostKeyPrompt([&](const QString& host, int, const QString& fingerprint) {
        asked = host + QLatin1Char(' ') + fingerprint;
        return true;
    });
    StartSSHForward(&t, QStringLiteral("127.0.0.1"), QStringLiteral("3050"));
    EXPECT_TRUE(asked.contains(QStringLiteral("SHA256:"))) << asked.toStdString();
    EXPECT_GT(t.localPort, 0);
    // Released before the second start, which would otherwise join the open tunnel and never look
    // at the stored key.
    ReleaseSSHTunnel(t.localPort);

    // Known now: no question asked.
    sshfwd::SetHostKeyPrompt({});
    TestTunnel again = keyTunnel();
    StartSSHForward(&again, QStringLiteral("127.0.0.1"), QStringLiteral("3050"));
    ReleaseSSHTunnel(again.localPort);
}

TEST_F(SSHFwdTest, ChangedHostKeyIsRefused)
{
    REQUIRE_SSHD();
    // The public half of an unrelated key is recorded for the sshd's address, so the server then
    // presents a key that differs from the stored one.
    const QString other = makeKey(QStringLiteral("other_host"), QString());
    QFile pub(other + QStringLiteral(".pub"));
    ASSERT_TRUE(pub.open(QIODevice::ReadOnly));
    trustHostKey(pub.readAll());
    // This prompt agrees to everything, so the exception shows that consent does not help when the
    // stored key differs.
    sshfwd::SetHostKeyPrompt([](const QString&, int, const QString&) { return true; });
    TestTunnel t = keyTunnel();
    try {
        StartSSHForward(&t, QStringLiteral("127.0.0.1"), QStringLiteral("3050"));
        FAIL() << "a changed host key must be refused";
    } catch (const ESSHException& e) {
        EXPECT_TRUE(e.Message().contains(QStringLiteral("changed"))) << e.what();
    }
}

TEST_F(SSHFwdTest, DatabaseIsReachedThroughASharedTunnel)
{
    REQUIRE_SSHD();
    HARLOCK_REQUIRE_FB_SERVER();
    trustHostKey(hostKeyLine());
    TestTunnel first = keyTunnel();
    StartSSHForward(&first, QStringLiteral("127.0.0.1"), QStringLiteral("gds_db"));
    ASSERT_GT(first.localPort, 0);
    EXPECT_EQ(SSHTunnelUseCount(first.localPort), 1);

    // The first start named the service "gds_db" and this one gives "3050". Getting the same local
    // port shows that the name is resolved to its number before tunnels are compared.
    TestTunnel second = keyTunnel();
    StartSSHForward(&second, QStringLiteral("127.0.0.1"), QStringLiteral("3050"));
    EXPECT_EQ(second.localPort, first.localPort);
    EXPECT_EQ(SSHTunnelUseCount(first.localPort), 2);

    // Other credentials get a tunnel of their own.
    TestTunnel otherKey = keyTunnel();
    // Joining the open tunnel would succeed without a login, so the exception shows that the key
    // file is part of the match. The failed start must also leave the use count of the first
    // tunnel at 2.
    otherKey.keyFile = makeKey(QStringLiteral("unauthorized"), QString());
    EXPECT_THROW(StartSSHForward(&otherKey, QStringLiteral("127.0.0.1"), QStringLiteral("3050")),
                 ESSHException);
    EXPECT_EQ(SSHTunnelUseCount(first.localPort), 2);

    const auto& fb = test::FbTestEnv::get();
    const QString path = fb.newDatabasePath(QStringLiteral("ssh"));
    const QString viaTunnel = QStringLiteral("127.0.0.1/%1:%2").arg(first.localPort).arg(path);
    {
        // The inner scope ends the database connection before the tunnel under it is released.
        test::IscTestDb db;
        ASSERT_TRUE(db.create(viaTunnel)) << db.error().toStdString();
        QList<QStringList> rows;
        ASSERT_TRUE(db.query(QStringLiteral("SELECT MON$REMOTE_PROTOCOL FROM MON$ATTACHMENTS "
                                            "WHERE MON$ATTACHMENT_ID = CURRENT_CONNECTION"),
                             &rows))
            << db.error().toStdString();
        ASSERT_EQ(rows.size(), 1);
        // Compares only the start, since the server may append the IP version, as in "TCPv4".
        EXPECT_TRUE(rows[0][0].startsWith(QStringLiteral("TCP")));
        EXPECT_TRUE(db.drop()) << db.error().toStdString();
    }

    // The count goes from 2 to 1 to 0. The tunnel closes with the last release, after which the
    // same connection string must fail.
    ReleaseSSHTunnel(second.localPort);
    EXPECT_EQ(SSHTunnelUseCount(first.localPort), 1);
    ReleaseSSHTunnel(first.localPort);
    EXPECT_EQ(SSHTunnelUseCount(first.localPort), 0);
    test::IscTestDb gone;
    EXPECT_FALSE(gone.attach(viaTunnel));
}

TEST_F(SSHFwdTest, KeyChecksAndServiceNames)
{
    TestTunnel t;
    t.keyFile = makeKey(QStringLiteral("protected"), QStringLiteral("secret phrase"));
    // The result tells whether the key needs a passphrase: true for the protected key, false for
    // the plain one. A missing file throws instead of returning false.
    EXPECT_TRUE(CheckSSHKey(&t));
    t.keyFile = makeKey(QStringLiteral("plain"), QString());
    EXPECT_FALSE(CheckSSHKey(&t));
    t.keyFile = dir.filePath(QStringLiteral("missing"));
    EXPECT_THROW(CheckSSHKey(&t), ESSHException);

    // The tunnel still has no host and names a missing key file, yet the error is about the
    // service, so the name is checked before either is used.
    try {
        StartSSHForward(&t, QStringLiteral("127.0.0.1"), QStringLiteral("no-such-service-xyz"));
        FAIL();
    } catch (const ESSHException& e) {
        EXPECT_TRUE(e.Message().startsWith(QStringLiteral("Invalid service name: no-such-service-xyz\r")));
    }
}

TEST(SSHFwd, SameSettingsComparesLoginHostPortPasswordAndUse)
{
    TestTunnel a, b;
    a.host = b.host = QStringLiteral("h");
    a.login = b.login = QStringLiteral("u");
    EXPECT_TRUE(SameSSHSettings(&a, &b));
    // A null second argument counts as equal settings.
    EXPECT_TRUE(SameSSHSettings(&a, nullptr));
    b.password = QStringLiteral("x");
    EXPECT_FALSE(SameSSHSettings(&a, &b));
    // Each difference is undone before the next is made, so each check depends on one field alone.
    b.password.clear();
    b.port = 2222;
    EXPECT_FALSE(SameSSHSettings(&a, &b));
    b.port = a.port;
    b.inUse = false;
    EXPECT_FALSE(SameSSHSettings(&a, &b));
}

} // namespace
} // namespace harlock
