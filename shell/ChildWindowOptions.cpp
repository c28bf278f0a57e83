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
        o.MDIChildState = w->MDIChildState;
        o.EditorsRestricted = w->EditorsRestricted;
        o.EditorsCount = w->EditorsCount;
        o.ZoomOptions = w->ZoomOptions;
        o.BarType = w->BarType;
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

} // namespace harlock
