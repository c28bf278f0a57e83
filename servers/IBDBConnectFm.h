/*
 * Declares a pane that keeps host name and port as plain strings, with boxes only for login,
 * password and role. Three public fields, set from the host on loading, decide whether the login
 * and the port count at all, so a host has to be loaded before the getters reflect it.
 */
#pragma once

// The InterBase/Firebird connection pane of a database on a registered host: user,
// password and role; host and port come from the host.

#include "servers/BaseConnectFm.h"

#include "metamodel/servers/TolvServerIdent.h"

class QLabel;
class QLineEdit;

namespace harlock {

class TIFHost;

class TIFDBConnectFrame : public TBaseConnectFrame {
    Q_OBJECT
public:
    explicit TIFDBConnectFrame(QWidget* parent = nullptr);

    QString GetHostName() const override { return FHostName; }
    void SetHostName(const QString& text) override { FHostName = text; }
    QString GetLogin() const override;
    void SetLogin(const QString& text) override;
    QString GetPassword() const override;
    void SetPassword(const QString& text) override;
    // While PortUsed is false the port reads as empty and SetPort drops its text, so FPort keeps
    // the value it had.
    QString GetPort() const override { return PortUsed ? FPort : QString(); }
    void SetPort(const QString& text) override
    {
        if (PortUsed)
            FPort = text;
    }
    bool IsValid() const override;
    void SetDefaults() override;
    void LoadFromDatabase(TMetaDatabase* database) override;
    void SaveToDatabase(TMetaDatabase* database) override;
    void LoadFromHost(TIFHost* host);
    QString GetRole() const;
    void SetRole(const QString& text);

    TIFAuthType AuthType = atNormal;
    // True for atNormal and atMixed once a host is loaded; false blanks the login and password
    // getters.
    bool LoginNeeded = true;
    bool PortUsed = true;

    QLabel* laLogin = nullptr;
    QLineEdit* edLogin = nullptr;
    QLabel* laPassword = nullptr;
    QLineEdit* edPassword = nullptr;
    QLabel* laRole = nullptr;
    QLineEdit* edRole = nullptr;

private:
    void TakeHost(TIFHost* host);
    void UpdateEnabled();
    QString FHostName, FPort;
};

} // namespace harlock
