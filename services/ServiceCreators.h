#pragma once

// The service wizards and the security and message tools under the creator names their
// callers use.

namespace harlock {

void InstallServiceWizardCreators();
void RemoveServiceWizardCreators();

// The monitor windows (SQL, database, event and table altering monitors) under every name
// their commands use, and the main window's SQL monitor hooks.
void InstallMonitorCreators();
void RemoveMonitorCreators();

} // namespace harlock
