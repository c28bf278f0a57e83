#pragma once

// The service wizards under the creator names their callers use.

namespace harlock {

void InstallServiceWizardCreators();
void RemoveServiceWizardCreators();

} // namespace harlock
