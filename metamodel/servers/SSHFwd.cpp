#include "metamodel/servers/SSHFwd.h"

#include "platform/SshForward.h"

#include <QMutex>

#include <netdb.h>

#include <vector>

namespace harlock {

namespace {

struct TunnelEntry {
    sshfwd::SshHandle handle = nullptr;
    QString sshHost;
    int sshPort = 0;
    QString remoteHost;
    int remotePort = 0;
    QString login;
    QString password;
    QString keyFile;
    QString passPhrase;
    int localPort = 0;
    int useCount = 0;

    bool sameTarget(const TunnelEntry& o) const
    {
        return sshHost == o.sshHost && sshPort == o.sshPort && remoteHost == o.remoteHost &&
               remotePort == o.remotePort && login == o.login && password == o.password &&
               keyFile == o.keyFile && passPhrase == o.passPhrase;
    }
};

struct Engine {
    QMutex mutex;
    bool initialized = false;
    QString rootKey, keyPath;
    std::vector<TunnelEntry> tunnels;

    ~Engine()
    {
        for (TunnelEntry& t : tunnels)
            sshfwd::SshDisconnect(t.handle);
    }
};

Engine& engine()
{
    static Engine e;
    return e;
}

int resolvePort(const QString& service)
{
    bool numeric = false;
    const int port = service.trimmed().toInt(&numeric);
    if (numeric)
        return port;
    const QByteArray name = service.trimmed().toLatin1();
    servent result{};
    servent* found = nullptr;
    char buffer[1024];
    if (getservbyname_r(name.constData(), "tcp", &result, buffer, sizeof buffer, &found) != 0 ||
        !found)
        throw ESSHException(QStringLiteral("Invalid service name: %1\rError: %2")
                                .arg(service, QStringLiteral("no such TCP service")));
    return ntohs(uint16_t(found->s_port));
}

QMutex hookMutex;
TSSHPassphraseHook& passphraseHook()
{
    static TSSHPassphraseHook hook;
    return hook;
}

} // namespace

void SetSSHPassphraseHook(TSSHPassphraseHook hook)
{
    QMutexLocker lock(&hookMutex);
    passphraseHook() = std::move(hook);
}

QString RequestSSHKeyPassphrase(ISSHTunnel* sender)
{
    TSSHPassphraseHook hook;
    {
        QMutexLocker lock(&hookMutex);
        hook = passphraseHook();
    }
    return hook ? hook(sender) : QString();
}

void SSHInitEngine(const QString& rootKey, const QString& keyPath)
{
    Engine& e = engine();
    QMutexLocker lock(&e.mutex);
    e.rootKey = rootKey;
    e.keyPath = keyPath;
    e.initialized = true;
}

void StartSSHForward(ISSHTunnel* tunnel, const QString& remoteHost, const QString& remoteService)
{
    Engine& e = engine();
    QMutexLocker lock(&e.mutex);
    if (!e.initialized)
        throw ESSHException(QStringLiteral(
            "You should initialize the SSH Engine to use the SSH tunneling.\r\n"
            "Use SSHFwd.SSHInitEngine function for this purpose."));
    TunnelEntry wanted;
    wanted.sshHost = tunnel->GetSSHHost();
    wanted.sshPort = tunnel->GetSSHPort();
    wanted.remoteHost = remoteHost;
    wanted.remotePort = resolvePort(remoteService);
    wanted.login = tunnel->GetSSHLogin();
    if (tunnel->GetSSHUseKeyFile()) {
        wanted.keyFile = tunnel->GetSSHKeyFile();
        wanted.passPhrase = tunnel->GetSSHKeyPassphrase();
    } else {
        wanted.password = tunnel->GetSSHPassword();
    }

    for (auto it = e.tunnels.begin(); it != e.tunnels.end(); ++it) {
        if (!it->sameTarget(wanted))
            continue;
        if (sshfwd::SshIsAlive(it->handle)) {
            ++it->useCount;
            tunnel->SetSSHLocalPort(it->localPort);
            return;
        }
        // A dead tunnel is dropped for good; its users see port -1 as gone.
        sshfwd::SshDisconnect(it->handle);
        e.tunnels.erase(it);
        break;
    }

    int localPort = 0;
    sshfwd::SshHandle handle = nullptr;
    const QString error = sshfwd::SshForwardConnect(
        handle, wanted.sshHost, wanted.sshPort, localPort, wanted.remoteHost, wanted.remotePort,
        wanted.login, wanted.password, wanted.keyFile, wanted.passPhrase, e.rootKey, e.keyPath);
    if (!error.isEmpty())
        throw ESSHException(error);
    wanted.handle = handle;
    wanted.localPort = localPort;
    wanted.useCount = 1;
    e.tunnels.push_back(wanted);
    tunnel->SetSSHLocalPort(localPort);
}

bool CheckSSHKey(ISSHTunnel* tunnel)
{
    Engine& e = engine();
    QMutexLocker lock(&e.mutex);
    for (const TunnelEntry& t : e.tunnels)
        if (t.localPort == tunnel->GetSSHLocalPort())
            return false;
    switch (sshfwd::SshCheckKey(tunnel->GetSSHKeyFile())) {
    case 1:
        return true;
    case -1:
        throw ESSHException(QStringLiteral(
            "The private key is not found or has unknown format. Please convert the key into "
            "OPENSSH, SSHCOM or PUTTY format!"));
    default:
        return false;
    }
}

void ReleaseSSHTunnel(int32_t localPort)
{
    Engine& e = engine();
    QMutexLocker lock(&e.mutex);
    for (auto it = e.tunnels.begin(); it != e.tunnels.end(); ++it)
        if (it->localPort == localPort) {
            if (--it->useCount <= 0) {
                sshfwd::SshDisconnect(it->handle);
                e.tunnels.erase(it);
            }
            return;
        }
}

int SSHTunnelUseCount(int32_t localPort)
{
    Engine& e = engine();
    QMutexLocker lock(&e.mutex);
    for (const TunnelEntry& t : e.tunnels)
        if (t.localPort == localPort)
            return t.useCount;
    return 0;
}

bool SameSSHSettings(const ISSHTunnel* a, const ISSHTunnel* b)
{
    if (!a || !b)
        return true;
    return a->GetSSHPassword() == b->GetSSHPassword() && a->GetSSHHost() == b->GetSSHHost() &&
           a->GetSSHLogin() == b->GetSSHLogin() && a->GetSSHPort() == b->GetSSHPort() &&
           a->GetTunnelInUse() == b->GetTunnelInUse();
}

} // namespace harlock
