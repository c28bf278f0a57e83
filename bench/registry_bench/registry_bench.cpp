// Registry store throughput.
// Usage: registry_bench <store file> [objects=1000] [values per object=60]
// Prints ms for: writing every object in one update, reading them back with a
// registry object and a read section per object, and 1000 single-commit writes.
#include "platform/Registry.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>

#include <cstdio>

using namespace harlock;

// Times a bulk write in one update, a full read back and a series of single writes on a registry
// store kept in a file. The order matters, as the second phase reads the keys the first one wrote.
// Each phase keeps its registry objects in a block of its own, so their destruction is part of the
// time printed after it. A key that cannot be opened ends the run with 1.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: registry_bench <store file> [objects] [values]\n");
        return 2;
    }
    const QString file = QString::fromLocal8Bit(argv[1]);
    const int objects = argc > 2 ? atoi(argv[2]) : 1000;
    const int values = argc > 3 ? atoi(argv[3]) : 60;
    // Deletes the file named on the command line and its two companions, so that no data of an
    // earlier run is measured.
    for (const char* suffix : {"", "-wal", "-shm"})
        QFile::remove(file + QLatin1String(suffix));

    QElapsedTimer timer;
    timer.start();
    {
        TRegistry reg(file);
        // Opened before the first change and committed after the last, so the whole phase is one
        // update.
        TRegistryUpdate update(reg);
        reg.DeleteKey(QStringLiteral("\\Bench"));
        for (int o = 0; o < objects; ++o) {
            if (!reg.OpenKey(QStringLiteral("\\Bench\\Coll\\Item%1").arg(o), true))
                return 1;
            for (int v = 0; v < values; ++v) {
                const QString name = QStringLiteral("Property%1").arg(v);
                if (v % 3 == 0)
                    reg.WriteInteger(name, v);
                else if (v % 3 == 1)
                    reg.WriteString(name, QByteArray("some text value"));
                else
                    reg.WriteFloat(name, v * 0.5);
            }
        }
        update.Commit();
    }
    std::printf("write %d objects x %d values in one update: %lld ms\n", objects, values,
                timer.elapsed());

    timer.restart();
    // Makes use of each value read and lets runs be compared. With 60 values an object adds 570
    // from the integers, 300 from the string lengths and 300 from the truncated floats, 1,170 in
    // all.
    int64_t sum = 0;
    {
        TRegistry top(file);
        if (!top.OpenKeyReadOnly(QStringLiteral("\\Bench\\Coll")))
            return 1;
        const QStringList items = top.GetKeyNames();
        for (const QString& item : items) {
            TRegistry reg(file);
            TRegistryRead snapshot(reg);
            if (!reg.OpenKeyReadOnly(QStringLiteral("\\Bench\\Coll\\") + item))
                return 1;
            for (const QString& name : reg.GetValueNames()) {
                switch (reg.GetDataType(name)) {
                case rdInteger:
                    sum += reg.ReadInteger(name);
                    break;
                case rdString:
                    sum += reg.ReadString(name).size();
                    break;
                default:
                    sum += int64_t(reg.ReadFloat(name));
                }
            }
        }
    }
    std::printf("read %d objects x %d values: %lld ms (checksum %lld)\n", objects, values,
                timer.elapsed(), static_cast<long long>(sum));

    timer.restart();
    {
        // No TRegistryUpdate here, unlike in the first phase, so the writes are not grouped.
        TRegistry reg(file);
        if (!reg.OpenKey(QStringLiteral("\\Bench\\Single"), true))
            return 1;
        for (int i = 0; i < 1000; ++i)
            reg.WriteInteger(QStringLiteral("V%1").arg(i), i);
    }
    std::printf("1000 single-commit writes: %lld ms\n", timer.elapsed());
    return 0;
}
