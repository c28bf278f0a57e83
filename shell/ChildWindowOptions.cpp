#include "shell/ChildWindowOptions.h"

#include "settings/IBOptions.h"

namespace harlock {

TChildWindowOptions ChildWindowOptions()
{
    TChildWindowOptions o;
    TIBAppSettings* settings = GetAppSettings();
    if (!settings)
        return o;
    if (TBaseWindows* w = settings->GetWindows()) {
        o.MDIStyle = w->MDIStyle;
        o.MDIChildState = int(w->MDIChildState);
        o.EditorsRestricted = w->EditorsRestricted;
        o.EditorsCount = w->EditorsCount;
        o.ZoomOptions = int(w->ZoomOptions);
        o.BarType = int(w->BarType);
        o.FloatingBars = w->FloatingBars;
    }
    if (TBaseToolOptions* t = settings->GetTools())
        o.ShowConnectedDBs = t->ShowConnectedDBs;
    if (TBaseEnvPreferences* p = settings->GetEnvPreferences()) {
        o.SaveDesktop = p->SaveDesktop;
        o.NotRestoreDesktopIfNoRefresh = p->NotRestoreDesktopIfNoRefresh;
    }
    if (TBaseDBExplorerOptions* e = settings->GetDBExplorer())
        o.ShowHosts = e->ShowHosts;
    return o;
}

void SetMDIChildStateOption(int state)
{
    if (TIBAppSettings* settings = GetAppSettings())
        if (TBaseWindows* w = settings->GetWindows())
            w->MDIChildState = TBaseWindows::TWindowState(state);
}

} // namespace harlock
