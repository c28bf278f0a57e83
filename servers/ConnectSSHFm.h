/*
 * Declares a form whose widgets are the only store for the tunnel settings: getters read them
 * directly and setters write them, with no second copy to keep in step. The owner fills the form,
 * listens to OnChange, asks IsValid and finally saves to an ISSHTunnel.
 */
#pragma once

// The settings of an SSH tunnel: host, port, user, and password or private key file.

#include "shell/dialogs/LocFm.h"

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QSpinBox;
class QToolButton;

namespace harlock {

class ISSHTunnel;

class TConnectSSHFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TConnectSSHFrame(QWidget* parent = nullptr);

    // May be left empty. It receives the frame itself, not the widget that changed.
    std::function<void(QObject* sender)> OnChange;
    // While true, edits do not reach OnChange; the enabled states are still updated.
    bool Loading = false;

    void InitDefaults();
    void SaveHistory();
    bool IsValid() const;
    QString GetHost() const;
    // The port travels as text here but as a number in ISSHTunnel.
    QString GetPort() const;
    QString GetKeyFile() const;
    QString GetLogin() const;
    QString GetPassword() const;
    bool GetUseKeyFile() const;
    void SetHost(const QString& value);
    void SetPort(const QString& value);
    void SetLogin(const QString& value);
    void SetPassword(const QString& value);
    void SetKeyFile(const QString& value);
    void SetUseKeyFile(bool value);
    void SaveToParams(ISSHTunnel* params) const;
    void LoadFromParams(ISSHTunnel* params);
    void UpdateEnabledState();

    // The widgets belong to the frame through Qt's parent tree, so these pointers must not be
    // deleted by hand.
    QLabel* laSSHHost = nullptr;
    QComboBox* cbSSHHost = nullptr;
    QLabel* laSSHPort = nullptr;
    QSpinBox* edSSHPort = nullptr;
    QLabel* laSSHLogin = nullptr;
    QLineEdit* edSSHLogin = nullptr;
    QLabel* laSSHPassword = nullptr;
    QLineEdit* edSSHPassword = nullptr;
    QCheckBox* cbUsePrivKey = nullptr;
    QLabel* laSSHKeyFile = nullptr;
    QLineEdit* edSSHKeyFile = nullptr;
    QToolButton* buSSHKeyFile = nullptr;

public slots:
    void PropertiesChange();

protected:
    void changeEvent(QEvent* event) override;

private:
    void DoChange();
};

} // namespace harlock
