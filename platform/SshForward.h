#pragma once

#include <QString>

#include <functional>

namespace harlock::sshfwd {

// Local port forwarding over SSH: connections to 127.0.0.1:<local port> are
// carried to <remote host>:<remote port> as seen from the SSH server.
// A handle is an open tunnel; 0 is none.
using SshHandle = void*;

// Opens a tunnel. localPort 0 picks a free port and returns it. Key file in
// use: keyFile and passPhrase; otherwise the password. rootKey and keyPath name
// where the caller keeps its SSH settings; host keys are checked against the
// known-hosts file (SetKnownHostsFile). Answers an error text, empty when the
// tunnel runs.
QString SshForwardConnect(SshHandle& handle, const QString& sshHost, int sshPort, int& localPort,
                          const QString& remoteHost, int remotePort, const QString& login,
                          const QString& password, const QString& keyFile,
                          const QString& passPhrase, const QString& rootKey,
                          const QString& keyPath);
// 1: the key needs a pass phrase; 0: a readable key without one; -1: not found
// or of an unknown format.
int SshCheckKey(const QString& keyFile);
bool SshIsAlive(SshHandle handle);
void SshDisconnect(SshHandle handle);

// The known-hosts file host keys are checked against; default ~/.ssh/known_hosts.
void SetKnownHostsFile(const QString& path);
QString KnownHostsFile();

// Asked when the server's host key is not yet known (host, port, SHA-256
// fingerprint); true accepts the key and stores it. Without a prompt unknown
// keys are refused. A changed key is always refused.
using HostKeyPrompt = std::function<bool(const QString& host, int port, const QString& fingerprint)>;
void SetHostKeyPrompt(HostKeyPrompt prompt);

} // namespace harlock::sshfwd
