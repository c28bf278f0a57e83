// Gallery pages of the start: splash window, about box, first-run dialog.
#include "Gallery.h"

#include "foundation/locale/ProductConsts.h"
#include "shell/AboutFm.h"
#include "shell/FirstRunFm.h"
#include "shell/SplashFm.h"

#include <QLabel>
#include <QProgressBar>
#include <QRadioButton>

using namespace harlock;

HARLOCK_GALLERY_PAGE("Splash", "building", [] {
    auto* splash = new TfmSplash;
    splash->laVersionNum->setText(ProgramSplashVersionText());
    // Two of five steps, so the bar stands at 40 percent.
    splash->gaCaption->setMaximum(5);
    splash->gaCaption->setValue(2);
    splash->laGauge->setText(QStringLiteral("Creating the explorer..."));
    return splash;
});

HARLOCK_GALLERY_PAGE("About", "default", [] {
    auto* about = new TfmManagerAbout;
    // Assigned before the window is returned, so the constants are there by the time it is shown.
    about->AppConsts = GetIBAppConsts();
    return about;
});

HARLOCK_GALLERY_PAGE("FirstRun", "proposed", [] { return new TfmEnvPrefs; });

HARLOCK_GALLERY_PAGE("FirstRun", "toolbar-floating", [] {
    auto* form = new TfmEnvPrefs;
    // setChecked changes the state without a clicked signal, whereas click() below also emits it
    // and so runs what is connected. The floating choice is therefore already made when the tool
    // bar button reacts.
    form->rbFloating->setChecked(true);
    form->rbToolBar->click();
    return form;
});
