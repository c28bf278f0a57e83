#pragma once

// The options the child windows and the window manager follow, read from the settings
// object (its defaults while none exists).

namespace harlock {

struct TChildWindowOptions {
    bool MDIStyle = true;
    // 0 normal, 1 minimized, 2 maximized.
    int MDIChildState = 2;
    bool EditorsRestricted = false;
    int EditorsCount = 10;
    // 0 full screen, 1 main form, 2 main and inspector, 3 justified.
    int ZoomOptions = 2;
    // 0 toolbars, 1 navigation bar only, 2 both.
    int BarType = 2;
    bool FloatingBars = true;
    bool ShowConnectedDBs = false;
    bool ShowHosts = false;
    bool SaveDesktop = true;
    bool NotRestoreDesktopIfNoRefresh = false;
};

TChildWindowOptions ChildWindowOptions();
void SetMDIChildStateOption(int state);

} // namespace harlock
