#pragma once

// The server-independent base of the connection panes: host name, port, login and password
// as virtual operations, and one change event.

#include "shell/dialogs/LocFm.h"

#include <functional>

namespace harlock {

class THost;
class TMetaDatabase;

class TBaseConnectFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TBaseConnectFrame(QWidget* parent = nullptr);

    // (sender, control that changed)
    std::function<void(QObject* sender, QObject* control)> OnChange;
    bool Loading = false;

    virtual void Changed(QObject* control);
    virtual QString GetHostName() const = 0;
    virtual void SetHostName(const QString& text) = 0;
    virtual QString GetLogin() const = 0;
    virtual void SetLogin(const QString& text) = 0;
    virtual QString GetPassword() const = 0;
    virtual void SetPassword(const QString& text) = 0;
    virtual QString GetPort() const { return {}; }
    virtual void SetPort(const QString&) {}
    virtual bool IsValid() const { return !GetHostName().isEmpty(); }
    virtual void SetDefaults() {}
    virtual void LoadFromDatabase(TMetaDatabase* database);
    virtual void SaveHistory() {}
    virtual void SaveToHostObject(THost* host);
    virtual void LoadFromHostObject(THost* host);
    void LoadFromDatabaseQuiet(TMetaDatabase* database);
    virtual void SaveToDatabase(TMetaDatabase* database);
    void SetDefaultsQuiet();

public slots:
    void PropertiesChange();
};

// Sets a flag for the life of the scope and restores it at every exit.
class TFlagScope {
public:
    TFlagScope(bool& flag, bool value = true) : FFlag(flag), FOld(flag) { flag = value; }
    ~TFlagScope() { FFlag = FOld; }
    TFlagScope(const TFlagScope&) = delete;
    TFlagScope& operator=(const TFlagScope&) = delete;

private:
    bool& FFlag;
    bool FOld;
};

} // namespace harlock
