/*
 * Keeps the program's single notifier, built on first use, and emits its signal.
 */
#include "settings/SettingsNotifier.h"

namespace harlock {

TSettingsNotifier* SettingsNotifier()
{
    static TSettingsNotifier notifier;
    return &notifier;
}

void NotifySettingsApplied()
{
    emit SettingsNotifier()->Applied();
}

} // namespace harlock
