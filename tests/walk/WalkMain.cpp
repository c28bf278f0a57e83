// The walk's entry point: a private home for everything the program stores (settings
// store, runtime folder, config and data folders), the application as `main` makes it, the
// program's wiring, then the steps in their order.
#include "app/AppWiring.h"
#include "tests/walk/Road.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home(QDir::tempPath() + QStringLiteral("/harlock-walk.XXXXXX"));
    if (!home.isValid())
        return 3;
    const QString runtime = home.filePath(QStringLiteral("runtime"));
    QDir().mkpath(runtime);
    QFile::setPermissions(runtime, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(home.filePath(QStringLiteral("registry.sqlite"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
    qputenv("HOME", QFile::encodeName(home.path()));

    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Harlock"));
    QCoreApplication::setApplicationVersion(QStringLiteral(HARLOCK_VERSION));
    ::testing::InitGoogleTest(&argc, argv);

    int result = 0;
    {
        const harlock::TProgramWiring wiring;
        harlock::walk::TRoad road;
        road.ShotDir = QStringLiteral(HARLOCK_WALK_SHOT_DIR);
        QDir().mkpath(road.ShotDir);
        harlock::walk::SetRoad(&road);
        result = RUN_ALL_TESTS();
        road.StartUp.reset();
        harlock::walk::SetRoad(nullptr);
    }
    return result;
}
