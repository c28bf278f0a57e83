#pragma once

// Tells the open windows that the program-wide settings were applied (OK or Apply of the
// options dialog), so that they follow the new values at once.

#include <QObject>

namespace harlock {

class TSettingsNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

signals:
    // The global settings object holds the applied values.
    void Applied();
};

// The one notifier of the program (GUI thread).
TSettingsNotifier* SettingsNotifier();
void NotifySettingsApplied();

} // namespace harlock
