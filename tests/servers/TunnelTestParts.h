#pragma once

// Tunnel settings for test host and database classes of a made-up server kind, and its
// database and database-listing host.

#include "servers/BaseConnectFm.h"

#include "metamodel/core/MetaDatabases.h"
#include "metamodel/core/MetaEnums.h"
#include "metamodel/core/MetaRepository.h"
#include "metamodel/servers/SSHFwd.h"
#include "metamodel/servers/TunnelClasses.h"
#include "platform/db/DBTypes.h"

#include <QLineEdit>
#include <QVBoxLayout>

namespace harlock::test {

// The SSH settings of a test host or database (THostClass gives TunnelType and
// SetTunnelType); the tunnel is in use while the type is SSH, and switching it off resets
// only an SSH type.
template <class THostClass>
class TSSHPart : public ISSHTunnel {
public:
    QString GetSSHLogin() const override { return Login; }
    void SetSSHLogin(const QString& v) override { Login = v; }
    QString GetSSHPassword() const override { return Password; }
    void SetSSHPassword(const QString& v) override { Password = v; }
    QString GetSSHHost() const override { return Host; }
    void SetSSHHost(const QString& v) override { Host = v; }
    int32_t GetSSHPort() const override { return Port; }
    void SetSSHPort(int32_t v) override { Port = v; }
    QString GetSSHKeyFile() const override { return {}; }
    void SetSSHKeyFile(const QString&) override {}
    QString GetSSHKeyPassphrase() const override { return {}; }
    void SetSSHKeyPassphrase(const QString&) override {}
    int32_t GetSSHLocalPort() const override { return 0; }
    void SetSSHLocalPort(int32_t) override {}
    bool GetTunnelInUse() const override { return Self()->TunnelType() == dbctSSH; }
    void SetTunnelInUse(bool on) override
    {
        if (on)
            Self()->SetTunnelType(dbctSSH);
        else if (Self()->TunnelType() == dbctSSH)
            Self()->SetTunnelType(dbctDirect);
    }
    bool GetSSHUseKeyFile() const override { return false; }
    void SetSSHUseKeyFile(bool) override {}

    QString Login, Password, Host;
    int32_t Port = 0;

private:
    THostClass* Self() { return static_cast<THostClass*>(this); }
    const THostClass* Self() const { return static_cast<const THostClass*>(this); }
};

template <class THostClass>
class THTTPPart : public IHTTPTunnel {
public:
    QString GetURL() const override { return URL; }
    void SetURL(const QString& v) override { URL = v; }
    bool GetUseHTTP() const override { return Self()->TunnelType() == dbctHTTP; }
    void SetUseHTTP(bool on) override
    {
        if (on)
            Self()->SetTunnelType(dbctHTTP);
        else if (Self()->TunnelType() == dbctHTTP)
            Self()->SetTunnelType(dbctDirect);
    }
    QString URL;

private:
    THostClass* Self() { return static_cast<THostClass*>(this); }
    const THostClass* Self() const { return static_cast<const THostClass*>(this); }
};

// Hosts start direct (a host outside a repository has no connection type yet).
template <class... TParts>
class TTestHost : public TMetaHost, public TParts... {
public:
    TTestHost() { SetConnectionType(dbctDirect); }
    TDBConnectionType TunnelType() const { return GetConnectionType(); }
    void SetTunnelType(TDBConnectionType value) { SetConnectionType(value); }
};
class TSSHHost : public TTestHost<TSSHPart<TSSHHost>> {};
class THTTPHost : public TTestHost<THTTPPart<THTTPHost>> {};
class TBothHost : public TTestHost<TSSHPart<TBothHost>, THTTPPart<TBothHost>> {};

// A connection pane of the made-up server kind: the host name only.
class TTestConnectFrame : public TBaseConnectFrame {
public:
    explicit TTestConnectFrame(QWidget* parent) : TBaseConnectFrame(parent)
    {
        auto* layout = new QVBoxLayout(this);
        edHost = new QLineEdit(this);
        layout->addWidget(edHost);
        connect(edHost, &QLineEdit::textChanged, this, &TBaseConnectFrame::PropertiesChange);
    }
    QString GetHostName() const override { return edHost->text().trimmed(); }
    void SetHostName(const QString& text) override { edHost->setText(text); }
    QString GetLogin() const override { return {}; }
    void SetLogin(const QString&) override {}
    QString GetPassword() const override { return {}; }
    void SetPassword(const QString&) override {}
    void SetDefaults() override { edHost->setText(QStringLiteral("db.example")); }
    QLineEdit* edHost = nullptr;
};

// A database of the made-up server kind offering both tunnels.
class TTestDatabase : public TManagerDatabase,
                      public TSSHPart<TTestDatabase>,
                      public THTTPPart<TTestDatabase> {
public:
    // The flavour's part of a copied registration: the tunnel settings.
    void AssignSettings(TMetaDatabase* database) override
    {
        TManagerDatabase::AssignSettings(database);
        if (auto* other = dynamic_cast<TTestDatabase*>(database)) {
            Type = other->Type;
            TSSHPart::Host = other->TSSHPart::Host;
            TSSHPart::Port = other->TSSHPart::Port;
            URL = other->URL;
        }
    }
    TDBConnectionType TunnelType() const { return Type; }
    void SetTunnelType(TDBConnectionType value) { Type = value; }
    QByteArray GetPort() const override { return FPort; }
    void SetPort(const QByteArray& value) override { FPort = value; }
    TDBConnectionType Type = dbctDirect;
    QByteArray FPort;
};

// Lists the names it was given; refuses with the message when there is one.
class TTestListingHost : public THost {
public:
    TTestListingHost(QStringList names, QString refusal) : FNames(std::move(names)), FRefusal(std::move(refusal)) {}
    TCollection* CreateDatabaseList() override { return nullptr; }
    bool ListsWithoutAddress() override { return true; }
    void AbstractHook() override {}
    void SetAddress(const QByteArray&) override {}
    QByteArray GetAddress() const override { return {}; }
    void FillDatabaseList(QStringList& list) override
    {
        if (!FRefusal.isEmpty())
            throw EDatabaseError(FRefusal);
        list = FNames;
    }

private:
    QStringList FNames;
    QString FRefusal;
};

} // namespace harlock::test
