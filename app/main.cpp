#include "app/StartServerKind.h"
#include "settings/IBOptions.h"
#include "shell/SplashFm.h"
#include "shell/StartUp.h"
#include "widgets/core/Controls.h"

#include <QApplication>
#include <QTextStream>

#include <cstdio>

using namespace harlock;

namespace {

bool HasDisplay()
{
    return !qEnvironmentVariableIsEmpty("DISPLAY") ||
           !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           !qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM");
}

} // namespace

int main(int argc, char** argv)
{
    if (!HasDisplay()) {
        std::fputs("Harlock needs a display: start it in a desktop session, or run "
                   "`xvfb-run -a tools/run.sh` (QT_QPA_PLATFORM=offscreen for no window at all).\n",
                   stderr);
        return 2;
    }
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Harlock"));
    QCoreApplication::setApplicationVersion(QStringLiteral(HARLOCK_VERSION));

    // Process initialization, in dependency order: the control layer, the server kind and
    // the class factory, then the settings bound to the product's branch.
    InitControlLayer();
    // Install point of the server kind: the InterBase/Firebird server object and its class
    // factory take the place of these two once their library is linked.
    TStartServerKind serverKind;
    TStartClassFactory classFactory;
    TServerKindInstaller installed(&serverKind, &classFactory);
    RegisterFormCreator(QStringLiteral("CreateSplash"),
                        [](QObject*) -> QObject* { return new TfmSplash; });
    CreateAppSettings();

    int result = 0;
    {
        TStartUpOptions options;
        options.Parameters = QCoreApplication::arguments().mid(1);
        TStartUp startUp(std::move(options));
        result = startUp.Run();
    }
    FreeAppSettings();
    return result;
}
