#pragma once

// The choice between a registered host and a new host for a database.

#include "shell/dialogs/LocFm.h"

class QComboBox;
class QLabel;
class QRadioButton;

namespace harlock {

class TIFHost;
class TIFHosts;

class TDBPlacementFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    // hosts: the registered hosts (the global repository's when nullptr).
    explicit TDBPlacementFrame(QWidget* parent = nullptr, TIFHosts* hosts = nullptr);

    bool IsValid() const;
    TIFHost* GetSelectedHost() const;
    void SelectHost(TIFHost* host);

    QRadioButton* rbExistingHost = nullptr;
    QRadioButton* rbNewHost = nullptr;
    QLabel* laHostName = nullptr;
    QComboBox* cbHostName = nullptr;
    std::function<void()> OnChange;

private:
    void UpdateEnabled();
};

// The text of a host in lists: its name, ":" and the port when not empty, " (SSH)" or
// " (HTTP)" for a tunnelled host.
QString HostItemCaption(TIFHost* host);
// The registered hosts of the global data module's repository; nullptr without one.
TIFHosts* RegisteredHosts();

} // namespace harlock
