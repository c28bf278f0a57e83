// The start-up call up to the shown main window with many registered databases.
// Usage: startup_bench [COUNT=500]
// Prints ms from the start-up call to the shown main window (settings load, data
// modules with the repository of COUNT databases, splash) (goal: under 1000 ms).
#include "bench/common/BenchServerKind.h"
#include "ibmodel/IBMeta.h"
#include "metamodel/servers/ServerKind.h"
#include "settings/EnvOptions.h"
#include "settings/IBOptions.h"
#include "shell/GlobalDm.h"
#include "shell/StartUp.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace harlock;

namespace {

using bench::TBenchServerKind;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 500;
    QTemporaryDir dir;
    qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(dir.filePath("bench.sqlite")));
    SetProgramBaseName(QStringLiteral("startup_bench%1").arg(QCoreApplication::applicationPid()));

    TBenchServerKind kind;
    IClassFactory factory;
    TServerKindInstaller installed(&kind, &factory);
    CreateAppSettings();
    {
        TIBAppSettings* settings = GetAppSettings();
        settings->Load();
        settings->Ver3BeenRun = true;
        settings->GetEnvPreferences()->MultiInstances = true;
        settings->GetEnvPreferences()->ShowSplash = true;
        settings->Save();
        TIFRepository repository;
        repository.SetRegistryKey(kind.GetRepositoryKey());
        repository.InstallPropertyHooks();
        for (int i = 0; i < count; ++i) {
            TIFDatabase* db = repository.AddIFDatabase();
            db->SetAlias("Database " + QByteArray::number(i));
            db->SetName("/data/db" + QByteArray::number(i) + ".fdb");
            db->SetHost("server" + QByteArray::number(i % 7));
            db->SetLogin("SYSDBA");
        }
        repository.Save();
    }
    FreeAppSettings();
    CreateAppSettings();

    QElapsedTimer timer;
    timer.start();
    int loaded = 0;
    {
        TStartUp startUp({});
        startUp.Start();
        const qint64 ms = timer.elapsed();
        loaded = dmGlobal() ? dmGlobal()->GetDatabases()->Count() : -1;
        std::printf("startup_to_main_window_ms %lld (databases %d)\n", (long long)ms, loaded);
    }
    FreeAppSettings();
    return loaded == count ? 0 : 1;
}
