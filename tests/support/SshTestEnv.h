#pragma once

#include "platform/SshForward.h"

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QString>
#include <QtGlobal>

namespace harlock::test {

// The private sshd the test command started, as its environment tells (tools/sshd.sh).
struct SshTestEnv {
    int port = qEnvironmentVariableIntValue("HARLOCK_TEST_SSH_PORT");
    QString user = qEnvironmentVariable("HARLOCK_TEST_SSH_USER");
    QString key = qEnvironmentVariable("HARLOCK_TEST_SSH_KEY");
    QString hostPub = qEnvironmentVariable("HARLOCK_TEST_SSH_HOST_PUB");
    bool available() const { return port > 0 && !key.isEmpty(); }
};

// Trusts the test sshd's host key through a known_hosts file of its own, written to
// fileName; false when the key cannot be read or the file written.
inline bool TrustTestSshd(const SshTestEnv& ssh, const QString& fileName)
{
    QFile pub(ssh.hostPub);
    if (!pub.open(QIODevice::ReadOnly))
        return false;
    const QList<QByteArray> parts = pub.readAll().trimmed().split(' ');
    QFile known(fileName);
    if (parts.size() < 2 || !known.open(QIODevice::WriteOnly))
        return false;
    known.write("[127.0.0.1]:" + QByteArray::number(ssh.port) + ' ' + parts[0] + ' ' + parts[1] + '\n');
    known.close();
    sshfwd::SetKnownHostsFile(fileName);
    sshfwd::SetHostKeyPrompt({});
    return true;
}

} // namespace harlock::test
