#pragma once

// Installs the registration windows in the creator table ("RegisterDatabaseWizard",
// "RegisterHostWizard", "HostRegistrationDialog": creator(owner) gives a dialog the caller
// exec()s; presets as dynamic properties "HostName", "DatabaseFile", "Alias"; the dialog
// saves to the repository itself) and the login dialogs as the model's login hooks.

namespace harlock {

void InstallRegistrationCreators();
void RemoveRegistrationCreators();

} // namespace harlock
