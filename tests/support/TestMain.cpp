// Test entry point: a QApplication (offscreen in CI) around GoogleTest.
//
// Every test process works in a private folder of its own: its runtime folder (locks, use
// counts, broadcast sockets), its settings store, its home and user folders (documents,
// quick saves) and its SQL monitor channel (shared memory). Test processes that run side
// by side (ctest -j) or alone from the build folder share nothing through them, nor with
// the user's own program; a helper copy that a test starts inherits its parent's folders
// (its locks are the point).
#include "platform/DeferredDeleteHold.h"
#include "platform/Quit.h"
#include "platform/RuntimeDir.h"
#include "platform/SharedMapping.h"
#include "tests/support/FailureDigest.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QUuid>

#include <gtest/gtest.h>

#include <memory>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    std::unique_ptr<QTemporaryDir> home;
    if (qEnvironmentVariableIsEmpty("HARLOCK_TEST_HOME")) {
        home = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/harlock-test-XXXXXX"));
        if (!home->isValid()) {
            fprintf(stderr, "no private test folder: %s\n", qPrintable(home->errorString()));
            return 2;
        }
        const auto folder = [&home](const char* name) {
            const QString path = home->filePath(QLatin1String(name));
            QDir().mkpath(path);
            QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            return QFile::encodeName(path);
        };
        qputenv("HARLOCK_TEST_HOME", QFile::encodeName(home->path()));
        qputenv("XDG_RUNTIME_DIR", folder("runtime"));
        qputenv("XDG_CONFIG_HOME", folder("config"));
        qputenv("XDG_DATA_HOME", folder("data"));
        qputenv("XDG_CACHE_HOME", folder("cache"));
        qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(home->filePath(QStringLiteral("registry.sqlite"))));
        qputenv("HOME", folder("home"));
    }
    // The monitor's shared memory is named after the channel: one of the process's own,
    // removed at the end.
    QString monitorChannel;
    if (qEnvironmentVariableIsEmpty("HARLOCK_SQL_MONITOR_CHANNEL")) {
        monitorChannel = QStringLiteral("harlock-test-") + QUuid::createUuid().toString(QUuid::Id128);
        qputenv("HARLOCK_SQL_MONITOR_CHANNEL", monitorChannel.toUtf8());
    }
    int result = 0;
    {
        QApplication app(argc, argv);
        // Deferred deletions as in the program.
        harlock::TDeferredDeleteHold::Install();
        ::testing::InitGoogleTest(&argc, argv);
        harlock::test::TFailureDigest::Install();
        result = RUN_ALL_TESTS();
        // Counted workers (reads over attachments of their own) end before the client
        // library and the application go, as at the program's end.
        if (!harlock::WaitForWorkers(30000))
            fprintf(stderr, "%d worker threads still ran at the end of the tests\n", harlock::RunningWorkers());
    }
    harlock::RemoveProgramTempDir();
    if (!monitorChannel.isEmpty())
        for (const char* part : {".SharedMem", ".Sync"})
            harlock::SharedMapping::Unlink(monitorChannel + QLatin1Char('.') + QString::number(::getuid()) +
                                           QLatin1String(part));
    return result;
}
