#pragma once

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

} // namespace harlock::test
