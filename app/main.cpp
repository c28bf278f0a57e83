#include "app/AppWiring.h"
#include "platform/Registry.h"
#include "platform/RuntimeDir.h"
#include "platform/Thread.h"
#include "widgets/core/ProgramApplication.h"

#include <QApplication>
#include <QFileInfo>

#include <cstdio>

using namespace harlock;

namespace {

// The store file when it is large enough that reading it on a worker beside the application's
// start gains: a smaller one reads in about the time the worker costs the threads beside it.
QString ReadAheadStore()
{
    constexpr qint64 kReadAheadBytes = qint64(2) << 20;
    const QString file = RegistryFileName();
    return QFileInfo(file).size() >= kReadAheadBytes ? file : QString();
}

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
    // A large store of settings and registrations is read while the application starts.
    const TRegistryReadAhead readAhead(ReadAheadStore());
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
