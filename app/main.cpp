#include "app/AppWiring.h"
#include "platform/RuntimeDir.h"
#include "platform/Thread.h"
#include "widgets/core/ProgramApplication.h"

#include <QApplication>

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
        std::fputs("Harlock found no display (neither DISPLAY nor WAYLAND_DISPLAY is set): start it in "
                   "a desktop session, over `ssh -X`, or for a look without a screen with "
                   "`xvfb-run -a tools/run.sh`.\n",
                   stderr);
        return 2;
    }
    TProgramApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Harlock"));
    QCoreApplication::setApplicationVersion(QStringLiteral(HARLOCK_VERSION));
    // Temporary folders of copies that died (a kill, a crash) go now.
    RemoveStaleProgramTempDirs();

    const TProgramWiring wiring;
    const TProgramQuit quit;
    int result = 0;
    {
        TStartUp startUp(ProgramStartUpOptions(QCoreApplication::arguments().mid(1)));
        result = startUp.Run();
        // The windows are gone or hidden; the workers end before what they use.
        TProgramQuit::AwaitWorkers(result);
    }
    RemoveProgramTempDir();
    // A worker that synchronizes now is not waited for.
    TThread::EndSynchronize();
    return result;
}
