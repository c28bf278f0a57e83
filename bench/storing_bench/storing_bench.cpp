// Saves and loads objects of 60 published properties through the registry store.
// Usage: storing_bench [registry file] [object count]
// Prints the milliseconds of the save and of the load.
#include "bench/storing_bench/BenchTypes.h"
#include "foundation/storing/PropStorage.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace harlock;
using namespace harlock::bench;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The directory and its contents go when main returns, so the default registry lasts for one
    // run, while a file named on the command line stays.
    QTemporaryDir dir;
    const QString file = argc > 1 ? QString::fromLocal8Bit(argv[1])
                                  : dir.filePath(QStringLiteral("bench-registry.sqlite"));
    const int count = argc > 2 ? std::atoi(argv[2]) : 1000;
    // atoi returns 0 for text that is not a number, so "abc" ends here just as "0" does. Past this
    // point count - 1 is a valid index.
    if (count <= 0) {
        std::fprintf(stderr, "usage: storing_bench [registry file] [object count]\n");
        return 2;
    }

    TBenchItems saved;
    for (int i = 0; i < count; ++i) {
        auto* item = static_cast<TBenchItem*>(saved.Add());
        item->Int00 = i;
        item->Text00 = "item " + QByteArray::number(i);
    }
    TRegistryStorage storage(&saved);
    storage.RegistryFile = file;
    storage.RegistryKey = QStringLiteral("Software\\Tolv\\Bench\\Objects");

    QElapsedTimer timer;
    timer.start();
    storage.Save();
    const qint64 saveMs = timer.elapsed();

    TBenchItems loaded;
    // The same storage object, with its file and key unchanged, now points at an empty collection,
    // so what Load puts there comes from the store.
    storage.Owner = &loaded;
    timer.restart();
    storage.Load();
    const qint64 loadMs = timer.elapsed();

    // The count is compared first, so GetItem is not reached with an index past the end. For 1000
    // objects, item 999 must hold 999.
    if (loaded.Count() != count ||
        static_cast<TBenchItem*>(loaded.GetItem(count - 1))->Int00 != count - 1) {
        std::fprintf(stderr, "loaded objects differ from the saved ones\n");
        return 1;
    }
    std::printf("objects %d properties 60\n", count);
    std::printf("save_ms %lld\n", static_cast<long long>(saveMs));
    std::printf("load_ms %lld\n", static_cast<long long>(loadMs));
    return 0;
}
