#pragma once

#include "settings/EnvOptions.h"

// The options the child windows and the window manager follow, read from the settings
// object (its defaults while none exists).

namespace harlock {

struct TChildWindowOptions {
    bool MDIStyle = true;
    TBaseWindows::TWindowState MDIChildState = TBaseWindows::wsMaximized;
    bool EditorsRestricted = false;
    int EditorsCount = 10;
    TBaseWindows::TZoomOptions ZoomOptions = TBaseWindows::zooMainInspector;
    TBaseWindows::TDNBarType BarType = TBaseWindows::dnbtBoth;
    bool FloatingBars = true;
    bool ShowConnectedDBs = false;
    bool ShowHosts = false;
    bool SaveDesktop = true;
    bool NotRestoreDesktopIfNoRefresh = false;
};

TChildWindowOptions ChildWindowOptions();

} // namespace harlock
