// Saving and loading the settings object with many key templates and user schemes.
// Usage: settings_bench [COUNT=1000] [store file]
// Prints ms for one save and one load of the whole settings tree holding COUNT
// key templates and COUNT user appearance schemes (goal: under 300 ms each).
#include "foundation/util/CommonClasses.h"
#include "settings/IBOptions.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace harlock;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int count = argc > 1 ? std::atoi(argv[1]) : 1000;
    QTemporaryDir dir;
    const QString file = argc > 2 ? QString::fromLocal8Bit(argv[2]) : dir.filePath("bench.sqlite");
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));
    qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(file));

    std::unique_ptr<TIBAppSettings> settings(NewAppSettings());
    for (int i = 0; i < count; ++i) {
        TKeyTemplate* item = settings->GetKeyTemplates()->Add();
        item->Active = true;
        item->Name = "tpl" + QByteArray::number(i);
        item->Value = "SELECT * FROM T" + QByteArray::number(i) + "\r\nWHERE ID = ?";
        TAppearanceScheme* scheme = settings->GetAppearance()->Schemes.Add();
        scheme->SchemeName = "Scheme " + QByteArray::number(i);
    }

    QElapsedTimer timer;
    timer.start();
    const bool saved = settings->Save();
    const qint64 saveMs = timer.elapsed();

    std::unique_ptr<TIBAppSettings> loaded(NewAppSettings());
    timer.restart();
    const bool read = loaded->Load();
    const qint64 loadMs = timer.elapsed();

    if (!saved || !read || loaded->GetKeyTemplates()->Count() != count ||
        loaded->GetAppearance()->Schemes.Count() != count + TAppearanceOptions::kBuiltInSchemes) {
        std::fprintf(stderr, "settings did not round-trip\n");
        return 1;
    }
    std::printf("save with %d key templates and %d schemes: %lld ms\n", count, count, saveMs);
    std::printf("load with %d key templates and %d schemes: %lld ms\n", count, count, loadMs);
    return 0;
}
