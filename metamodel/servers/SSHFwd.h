#pragma once

#include "foundation/util/Exception.h"

#include <QString>

#include <functional>

namespace harlock {

// The SSH settings of a host, database or service object as the tunnel reads them.
class ISSHTunnel {
public:
    virtual ~ISSHTunnel() = default;
    virtual QString GetSSHLogin() const = 0;
    virtual void SetSSHLogin(const QString& value) = 0;
    virtual QString GetSSHPassword() const = 0;
    virtual void SetSSHPassword(const QString& value) = 0;
    virtual QString GetSSHHost() const = 0;
    virtual void SetSSHHost(const QString& value) = 0;
    virtual int32_t GetSSHPort() const = 0;
    virtual void SetSSHPort(int32_t value) = 0;
    virtual QString GetSSHKeyFile() const = 0;
    virtual void SetSSHKeyFile(const QString& value) = 0;
    virtual QString GetSSHKeyPassphrase() const = 0;
    virtual void SetSSHKeyPassphrase(const QString& value) = 0;
    // Local port of the open tunnel; 0 when none.
    virtual int32_t GetSSHLocalPort() const = 0;
    virtual void SetSSHLocalPort(int32_t value) = 0;
    virtual bool GetTunnelInUse() const = 0;
    virtual void SetTunnelInUse(bool value) = 0;
    virtual bool GetSSHUseKeyFile() const = 0;
    virtual void SetSSHUseKeyFile(bool value) = 0;
};

// A tunnel whose settings its object holds; whether the tunnel is in use is the object's.
class TSSHTunnelSettings : public ISSHTunnel {
public:
    QString GetSSHLogin() const override { return FSSHLogin; }
    void SetSSHLogin(const QString& value) override { FSSHLogin = value; }
    QString GetSSHPassword() const override { return FSSHPassword; }
    void SetSSHPassword(const QString& value) override { FSSHPassword = value; }
    QString GetSSHHost() const override { return FSSHHost; }
    void SetSSHHost(const QString& value) override { FSSHHost = value; }
    int32_t GetSSHPort() const override { return FSSHPort; }
    void SetSSHPort(int32_t value) override { FSSHPort = value; }
    QString GetSSHKeyFile() const override { return FSSHKeyFile; }
    void SetSSHKeyFile(const QString& value) override { FSSHKeyFile = value; }
    QString GetSSHKeyPassphrase() const override { return FSSHKeyPassphrase; }
    void SetSSHKeyPassphrase(const QString& value) override { FSSHKeyPassphrase = value; }
    int32_t GetSSHLocalPort() const override { return FSSHLocalPort; }
    void SetSSHLocalPort(int32_t value) override { FSSHLocalPort = value; }
    bool GetSSHUseKeyFile() const override { return FSSHUseKeyFile; }
    void SetSSHUseKeyFile(bool value) override { FSSHUseKeyFile = value; }

protected:
    explicit TSSHTunnelSettings(int32_t port = 0) : FSSHPort(port) {}

    QString FSSHLogin, FSSHPassword, FSSHHost, FSSHKeyFile, FSSHKeyPassphrase;
    int32_t FSSHPort;
    int32_t FSSHLocalPort = 0;
    bool FSSHUseKeyFile = false;
};

class ESSHException : public Exception {
public:
    using Exception::Exception;
};

// Asks the user for the pass phrase of the key file of a tunnel; the server
// kind installs the prompt. Empty text when no prompt is installed.
using TSSHPassphraseHook = std::function<QString(ISSHTunnel* sender)>;
void SetSSHPassphraseHook(TSSHPassphraseHook hook);
QString RequestSSHKeyPassphrase(ISSHTunnel* sender);

// Where the SSH settings live; must be called before the first tunnel opens.
void SSHInitEngine(const QString& rootKey, const QString& keyPath);
// Opens (or shares) a tunnel to remoteHost:remoteService (a port number or a
// service name) and stores its local port in the tunnel settings. A running
// tunnel is shared only with a caller that gives the same server, target,
// login and credentials.
void StartSSHForward(ISSHTunnel* tunnel, const QString& remoteHost, const QString& remoteService);
// True when the key file needs a pass phrase; false when no check is needed
// (the tunnel is open already) or the key has none. Raises for a missing or
// unreadable key.
bool CheckSSHKey(ISSHTunnel* tunnel);
// Gives back one use of the tunnel on localPort; the last use closes it.
void ReleaseSSHTunnel(int32_t localPort);
bool SameSSHSettings(const ISSHTunnel* a, const ISSHTunnel* b);
// Number of users of the tunnel on localPort (0 when there is none).
int SSHTunnelUseCount(int32_t localPort);

} // namespace harlock
