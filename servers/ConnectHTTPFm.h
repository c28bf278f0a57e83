#pragma once

// The URL of an HTTP tunnel script on a web server.

#include "shell/dialogs/LocFm.h"

#include <functional>

class QComboBox;
class QLabel;

namespace harlock {

class IHTTPTunnel;

class TConnectHTTPFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TConnectHTTPFrame(QWidget* parent = nullptr);

    // The URL shown when the history holds none.
    static QString DefaultURL();

    std::function<void(QObject* sender, QObject* control)> OnChange;
    bool Loading = false;

    void InitDefaults();
    // Puts the URL at the top of the "HTTPUrls" list unless it is empty or the default.
    void SaveHistory();
    bool IsValid() const;
    QString GetURL() const;
    void SaveToParams(IHTTPTunnel* params) const;
    void LoadFromParams(IHTTPTunnel* params);

    QLabel* laURL = nullptr;
    QComboBox* cbURL = nullptr;

public slots:
    void PropertiesChange();
};

} // namespace harlock
