// The walk's entry point: a private home for everything the program stores (settings
// store, runtime folder, config and data folders), the application as `main` makes it, the
// program's wiring, then the steps in their order.
#include "app/AppWiring.h"
#include "platform/RuntimeDir.h"
#include "platform/fib/FibServerCallGuard.h"
#include "tests/support/FailureDigest.h"
#include "tests/support/PrivateTemp.h"
#include "tests/walk/Road.h"
#include "widgets/core/ProgramApplication.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTime>

#include <cstdio>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    // A step that runs the program in a process of its own starts this executable again for
    // its other half: in the walk's home, and with the signal handling `main` installs.
    if (!qEnvironmentVariableIsEmpty("HARLOCK_WALK_CHILD")) {
        harlock::TProgramApplication app(argc, argv);
        QCoreApplication::setApplicationName(QStringLiteral("Harlock"));
        QCoreApplication::setApplicationVersion(QStringLiteral(HARLOCK_VERSION));
        ::testing::InitGoogleTest(&argc, argv);
        const harlock::TProgramWiring wiring;
        const harlock::TProgramQuit quit;
        harlock::walk::TRoad road;
        road.ShotDir = QStringLiteral(HARLOCK_WALK_SHOT_DIR);
        harlock::walk::SetRoad(&road);
        const int result = RUN_ALL_TESTS();
        road.StartUp.reset();
        harlock::walk::SetRoad(nullptr);
        harlock::RemoveProgramTempDir();
        return result;
    }
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/harlock-walk.XXXXXX"));
    if (!home.isValid())
        return 3;
    // Everything the walk and the program put in the temporary folder goes with the home (one
    // level only: the runtime folder's socket paths have a length limit).
    harlock::test::PointTempInto(home.filePath(QStringLiteral("tmp")));
    // Offscreen, one screen of a desktop's size, so that the windows have room as they would.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") || qgetenv("QT_QPA_PLATFORM") == "offscreen") {
        const QString screens = home.filePath(QStringLiteral("screens.json"));
        QFile file(screens);
        if (file.open(QIODevice::WriteOnly))
            file.write(R"({"screens": [{"name": "walk", "x": 0, "y": 0, "width": 1440, "height": 900,)"
                       R"( "logicalDpi": 96, "logicalBaseDpi": 96, "dpr": 1}]})");
        file.close();
        qputenv("QT_QPA_PLATFORM", "offscreen:configfile=" + QFile::encodeName(screens));
    }
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(home.filePath(QStringLiteral("registry.sqlite"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("HOME", QFile::encodeName(home.path()));

    harlock::TProgramApplication app(argc, argv);
    // Steps that stop the server's network check that the window's thread makes no server
    // call meanwhile: every client library loaded from here on is routed through the check.
    harlock::TFIBServerCallGuard::Arm(true);
    QCoreApplication::setApplicationName(QStringLiteral("Harlock"));
    QCoreApplication::setApplicationVersion(QStringLiteral(HARLOCK_VERSION));
    ::testing::InitGoogleTest(&argc, argv);
    harlock::test::TFailureDigest::Install();
    // Each step's start time, to place what the server shows (attachments, statements) at a step.
    struct TStepClock : testing::EmptyTestEventListener {
        void OnTestStart(const testing::TestInfo& info) override
        {
            std::printf("[ %s ] %s\n", qPrintable(QTime::currentTime().toString(QStringLiteral("HH:mm:ss.zzz"))),
                        info.name());
        }
    };
    testing::UnitTest::GetInstance()->listeners().Append(new TStepClock);

    int result = 0;
    {
        const harlock::TProgramWiring wiring;
        harlock::walk::TRoad road;
        road.ShotDir = QStringLiteral(HARLOCK_WALK_SHOT_DIR);
        QDir shots(road.ShotDir);
        shots.mkpath(road.ShotDir);
        // Only this walk's pictures stay there.
        for (const QString& old : shots.entryList({QStringLiteral("*.png")}, QDir::Files))
            shots.remove(old);
        harlock::walk::SetRoad(&road);
        // Every window is numbered as it first shows, from the start on.
        harlock::walk::ShownMark();
        const harlock::walk::TStrayModalWatch watch;
        result = RUN_ALL_TESTS();
        road.StartUp.reset();
        harlock::walk::SetRoad(nullptr);
    }
    harlock::RemoveProgramTempDir();
    return result;
}
