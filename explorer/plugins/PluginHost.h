#pragma once

namespace harlock {

// Installs the plug-in host into the main window: the Plugins menu and bar hooks and the
// creator of the plug-in list dialog. The list is read from the server kind's plug-ins key
// when the main window first builds its commands; no library is loaded then.
void InstallPluginHost();

} // namespace harlock
