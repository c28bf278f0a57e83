#pragma once

// The service wizards and the security and message tools under the creator names their
// callers use.

namespace harlock {

void InstallServiceWizardCreators();
void RemoveServiceWizardCreators();

} // namespace harlock
