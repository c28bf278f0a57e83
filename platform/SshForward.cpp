#include "platform/SshForward.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

#include <libssh/libssh.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <list>
#include <memory>
#include <thread>
#include <vector>

namespace harlock::sshfwd {

namespace {

QMutex settingsMutex;
QString knownHosts;
HostKeyPrompt hostKeyPrompt;

QString defaultKnownHosts()
{
    return QDir::home().filePath(QStringLiteral(".ssh/known_hosts"));
}

QString sessionError(ssh_session s)
{
    return QString::fromUtf8(ssh_get_error(s));
}

struct Forward {
    int client = -1;
    ssh_channel channel = nullptr;
    QByteArray toChannel; // read from the client, not yet written to the channel
};

// One SSH session and the local listening socket; a single thread owns both,
// since a libssh session must not be used from two threads.
class Tunnel {
public:
    ~Tunnel() { stop(); }

    QString open(const QString& sshHost, int sshPort, int& localPort, const QString& remoteHost,
                 int remotePort, const QString& login, const QString& password,
                 const QString& keyFile, const QString& passPhrase);
    bool alive() const { return FRunning.load() && !FFailed.load(); }
    void stop();

private:
    QString connectSession(const QString& host, int port, const QString& login,
                           const QString& password, const QString& keyFile,
                           const QString& passPhrase);
    QString verifyHost(const QString& host, int port);
    QString listen(int& localPort);
    void loop();
    bool pump(Forward& f);
    void closeForward(Forward& f);

    ssh_session FSession = nullptr;
    int FListen = -1;
    int FWakeRead = -1, FWakeWrite = -1;
    QByteArray FRemoteHost;
    int FRemotePort = 0;
    std::list<Forward> FForwards;
    std::thread FThread;
    std::atomic<bool> FRunning{false};
    std::atomic<bool> FFailed{false};
};

QString Tunnel::open(const QString& sshHost, int sshPort, int& localPort, const QString& remoteHost,
                     int remotePort, const QString& login, const QString& password,
                     const QString& keyFile, const QString& passPhrase)
{
    FRemoteHost = remoteHost.toUtf8();
    FRemotePort = remotePort;
    QString error = connectSession(sshHost, sshPort, login, password, keyFile, passPhrase);
    if (error.isEmpty())
        error = listen(localPort);
    if (!error.isEmpty())
        return error;
    int pipeFds[2];
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    FWakeRead = pipeFds[0];
    FWakeWrite = pipeFds[1];
    FRunning = true;
    FThread = std::thread([this] { loop(); });
    return {};
}

QString Tunnel::connectSession(const QString& host, int port, const QString& login,
                               const QString& password, const QString& keyFile,
                               const QString& passPhrase)
{
    FSession = ssh_new();
    if (!FSession)
        return QStringLiteral("Cannot create an SSH session");
    const QByteArray h = host.toUtf8(), u = login.toUtf8();
    unsigned int p = port > 0 ? unsigned(port) : 22u;
    long timeout = 15;
    const int noConfig = 0;
    ssh_options_set(FSession, SSH_OPTIONS_HOST, h.constData());
    ssh_options_set(FSession, SSH_OPTIONS_PORT, &p);
    if (!u.isEmpty())
        ssh_options_set(FSession, SSH_OPTIONS_USER, u.constData());
    ssh_options_set(FSession, SSH_OPTIONS_TIMEOUT, &timeout);
    ssh_options_set(FSession, SSH_OPTIONS_PROCESS_CONFIG, &noConfig);
    const QByteArray kh = KnownHostsFile().toUtf8();
    ssh_options_set(FSession, SSH_OPTIONS_KNOWNHOSTS, kh.constData());
    if (ssh_connect(FSession) != SSH_OK)
        return sessionError(FSession);
    QString error = verifyHost(host, int(p));
    if (!error.isEmpty())
        return error;

    int rc;
    if (!keyFile.isEmpty()) {
        ssh_key key = nullptr;
        const QByteArray kf = keyFile.toUtf8(), pp = passPhrase.toUtf8();
        if (ssh_pki_import_privkey_file(kf.constData(), pp.isEmpty() ? nullptr : pp.constData(),
                                        nullptr, nullptr, &key) != SSH_OK)
            return QStringLiteral("Cannot read the private key %1").arg(keyFile);
        rc = ssh_userauth_publickey(FSession, nullptr, key);
        ssh_key_free(key);
    } else {
        const QByteArray pw = password.toUtf8();
        rc = ssh_userauth_password(FSession, nullptr, pw.constData());
    }
    if (rc != SSH_AUTH_SUCCESS)
        return QStringLiteral("SSH authentication failed: %1").arg(sessionError(FSession));
    return {};
}

QString Tunnel::verifyHost(const QString& host, int port)
{
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(FSession, &key) != SSH_OK)
        return sessionError(FSession);
    unsigned char* hash = nullptr;
    size_t hashLen = 0;
    QString fingerprint;
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &hashLen) == 0) {
        char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, hashLen);
        fingerprint = QString::fromLatin1(text);
        ssh_string_free_char(text);
        ssh_clean_pubkey_hash(&hash);
    }
    ssh_key_free(key);

    switch (ssh_session_is_known_server(FSession)) {
    case SSH_KNOWN_HOSTS_OK:
        return {};
    case SSH_KNOWN_HOSTS_CHANGED:
        return QStringLiteral("The host key of %1 has changed (now %2). The connection is refused; "
                              "if the change is expected, remove the old key from %3.")
            .arg(host, fingerprint, KnownHostsFile());
    case SSH_KNOWN_HOSTS_OTHER:
        return QStringLiteral("The host %1 sent a key of another type than the one known for it. "
                              "The connection is refused.")
            .arg(host);
    case SSH_KNOWN_HOSTS_NOT_FOUND:
    case SSH_KNOWN_HOSTS_UNKNOWN: {
        HostKeyPrompt prompt;
        {
            QMutexLocker lock(&settingsMutex);
            prompt = hostKeyPrompt;
        }
        if (!prompt || !prompt(host, port, fingerprint))
            return QStringLiteral("The host key of %1 (%2) is not known; the connection is refused.")
                .arg(host, fingerprint);
        QDir().mkpath(QFileInfo(KnownHostsFile()).absolutePath());
        if (ssh_session_update_known_hosts(FSession) != SSH_OK)
            return QStringLiteral("Cannot store the host key: %1").arg(sessionError(FSession));
        return {};
    }
    case SSH_KNOWN_HOSTS_ERROR:
    default:
        return sessionError(FSession);
    }
}

QString Tunnel::listen(int& localPort)
{
    FListen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (FListen < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const int yes = 1;
    ::setsockopt(FListen, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(uint16_t(localPort > 0 ? localPort : 0));
    if (::bind(FListen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(FListen, 16) != 0)
        return QStringLiteral("Cannot listen on local port %1: %2")
            .arg(localPort)
            .arg(QString::fromLocal8Bit(std::strerror(errno)));
    socklen_t len = sizeof addr;
    ::getsockname(FListen, reinterpret_cast<sockaddr*>(&addr), &len);
    localPort = ntohs(addr.sin_port);
    return {};
}

void Tunnel::closeForward(Forward& f)
{
    if (f.channel) {
        ssh_channel_send_eof(f.channel);
        ssh_channel_close(f.channel);
        ssh_channel_free(f.channel);
        f.channel = nullptr;
    }
    if (f.client >= 0) {
        ::close(f.client);
        f.client = -1;
    }
}

// Moves what is waiting in both directions; false when the pair has ended.
bool Tunnel::pump(Forward& f)
{
    char buffer[32768];
    for (;;) {
        const int n = ssh_channel_read_nonblocking(f.channel, buffer, sizeof buffer, 0);
        if (n == SSH_ERROR)
            return false;
        if (n <= 0)
            break;
        for (int sent = 0; sent < n;) {
            const ssize_t w = ::send(f.client, buffer + sent, size_t(n - sent), MSG_NOSIGNAL);
            if (w < 0) {
                if (errno == EAGAIN || errno == EINTR) {
                    pollfd p{f.client, POLLOUT, 0};
                    ::poll(&p, 1, 100);
                    continue;
                }
                return false;
            }
            sent += int(w);
        }
    }
    if (ssh_channel_is_eof(f.channel) || ssh_channel_is_closed(f.channel))
        return false;
    for (;;) {
        const ssize_t r = ::recv(f.client, buffer, sizeof buffer, MSG_DONTWAIT);
        if (r == 0)
            return false;
        if (r < 0) {
            if (errno == EAGAIN || errno == EINTR)
                break;
            return false;
        }
        f.toChannel.append(buffer, int(r));
    }
    while (!f.toChannel.isEmpty()) {
        const int w = ssh_channel_write(f.channel, f.toChannel.constData(), uint32_t(f.toChannel.size()));
        if (w == SSH_ERROR)
            return false;
        if (w == 0)
            break;
        f.toChannel.remove(0, w);
    }
    return true;
}

void Tunnel::loop()
{
    while (FRunning.load()) {
        std::vector<pollfd> fds;
        fds.push_back({FWakeRead, POLLIN, 0});
        fds.push_back({FListen, POLLIN, 0});
        fds.push_back({ssh_get_fd(FSession), POLLIN, 0});
        for (const Forward& f : FForwards)
            fds.push_back({f.client, POLLIN, 0});
        ::poll(fds.data(), nfds_t(fds.size()), 50);
        if (!FRunning.load())
            break;
        if (fds[1].revents & POLLIN) {
            const int client = ::accept4(FListen, nullptr, nullptr, SOCK_CLOEXEC);
            if (client >= 0) {
                Forward f;
                f.client = client;
                f.channel = ssh_channel_new(FSession);
                if (f.channel && ssh_channel_open_forward(f.channel, FRemoteHost.constData(),
                                                          FRemotePort, "127.0.0.1", 0) == SSH_OK)
                    FForwards.push_back(f);
                else
                    closeForward(f);
            }
        }
        for (auto it = FForwards.begin(); it != FForwards.end();) {
            if (!pump(*it)) {
                closeForward(*it);
                it = FForwards.erase(it);
            } else {
                ++it;
            }
        }
        if (!ssh_is_connected(FSession)) {
            FFailed = true;
            break;
        }
    }
    for (Forward& f : FForwards)
        closeForward(f);
    FForwards.clear();
}

void Tunnel::stop()
{
    if (FRunning.exchange(false) && FWakeWrite >= 0) {
        const char c = 0;
        [[maybe_unused]] ssize_t ignored = ::write(FWakeWrite, &c, 1);
    }
    if (FThread.joinable())
        FThread.join();
    if (FListen >= 0)
        ::close(FListen);
    FListen = -1;
    for (int* fd : {&FWakeRead, &FWakeWrite})
        if (*fd >= 0) {
            ::close(*fd);
            *fd = -1;
        }
    if (FSession) {
        ssh_disconnect(FSession);
        ssh_free(FSession);
        FSession = nullptr;
    }
}

} // namespace

void SetKnownHostsFile(const QString& path)
{
    QMutexLocker lock(&settingsMutex);
    knownHosts = path;
}

QString KnownHostsFile()
{
    QMutexLocker lock(&settingsMutex);
    return knownHosts.isEmpty() ? defaultKnownHosts() : knownHosts;
}

void SetHostKeyPrompt(HostKeyPrompt prompt)
{
    QMutexLocker lock(&settingsMutex);
    hostKeyPrompt = std::move(prompt);
}

QString SshForwardConnect(SshHandle& handle, const QString& sshHost, int sshPort, int& localPort,
                          const QString& remoteHost, int remotePort, const QString& login,
                          const QString& password, const QString& keyFile,
                          const QString& passPhrase, const QString& rootKey, const QString& keyPath)
{
    Q_UNUSED(rootKey);
    Q_UNUSED(keyPath);
    handle = nullptr;
    auto tunnel = std::make_unique<Tunnel>();
    const QString error = tunnel->open(sshHost, sshPort, localPort, remoteHost, remotePort, login,
                                       password, keyFile, passPhrase);
    if (!error.isEmpty())
        return error;
    handle = tunnel.release();
    return {};
}

int SshCheckKey(const QString& keyFile)
{
    const QByteArray path = keyFile.toUtf8();
    if (path.isEmpty() || !QFileInfo::exists(keyFile))
        return -1;
    ssh_key key = nullptr;
    // An empty pass phrase opens an unprotected key; a protected one then fails
    // to decrypt, which tells the two apart.
    if (ssh_pki_import_privkey_file(path.constData(), "", nullptr, nullptr, &key) == SSH_OK) {
        ssh_key_free(key);
        return 0;
    }
    QFile file(keyFile);
    if (file.open(QIODevice::ReadOnly)) {
        const QByteArray head = file.read(4096);
        if (head.contains("-----BEGIN") && head.contains("PRIVATE KEY"))
            return 1;
    }
    return -1;
}

bool SshIsAlive(SshHandle handle)
{
    return handle && static_cast<Tunnel*>(handle)->alive();
}

void SshDisconnect(SshHandle handle)
{
    delete static_cast<Tunnel*>(handle);
}

} // namespace harlock::sshfwd
