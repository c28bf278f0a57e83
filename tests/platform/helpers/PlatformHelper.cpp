// Second process for the platform tests. Modes:
//   reg-update-hold <file>         rewrites \Coll inside an update, says "ready", waits
//   reg-write <file> <tag> <n>     writes n values <tag><i> into \Shared, one commit each
//   mutex-inc <name> <file> <n>    n times: under the mutex, Counter := Counter + 1
//   mutex-hold <name>              takes the mutex, says "ready", waits
//   sync-hold <name>               takes a use count, says "ready", waits
#include "platform/NamedMutex.h"
#include "platform/Registry.h"
#include "platform/UseCounter.h"

#include <QCoreApplication>
#include <QString>

#include <cstdio>
#include <cstring>

#include <unistd.h>

using namespace harlock;

namespace {

[[noreturn]] void ready()
{
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;)
        ::pause();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments().mid(1);
    if (args.isEmpty())
        return 2;
    const QString mode = args[0];
    try {
        if (mode == QLatin1String("reg-update-hold") && args.size() == 2) {
            TRegistry reg(args[1]);
            reg.BeginUpdate();
            reg.DeleteKey(QStringLiteral("\\Coll"));
            for (int i = 0; i < 10; ++i) {
                if (!reg.OpenKey(QStringLiteral("\\Coll\\Item%1").arg(i), true))
                    return 3;
                reg.WriteString(QStringLiteral("Name"), "new");
            }
            ready();
        }
        if (mode == QLatin1String("reg-write") && args.size() == 4) {
            TRegistry reg(args[1]);
            if (!reg.OpenKey(QStringLiteral("\\Shared"), true))
                return 3;
            const int n = args[3].toInt();
            for (int i = 0; i < n; ++i)
                reg.WriteInteger(args[2] + QString::number(i), i);
            std::printf("done\n");
            return 0;
        }
        if (mode == QLatin1String("mutex-inc") && args.size() == 4) {
            NamedMutex mutex(args[1]);
            TRegistry reg(args[2]);
            if (!reg.OpenKey(QStringLiteral("\\Shared"), true))
                return 3;
            const int n = args[3].toInt();
            for (int i = 0; i < n; ++i) {
                NamedMutexLocker lock(mutex);
                const int value = reg.ValueExists(QStringLiteral("Counter"))
                                      ? reg.ReadInteger(QStringLiteral("Counter"))
                                      : 0;
                reg.WriteInteger(QStringLiteral("Counter"), value + 1);
            }
            return 0;
        }
        if (mode == QLatin1String("mutex-hold") && args.size() == 2) {
            NamedMutex mutex(args[1]);
            if (!mutex.Lock())
                return 3;
            ready();
        }
        if (mode == QLatin1String("sync-hold") && args.size() == 2) {
            UseCounter counter(args[1]);
            if (!counter.AcquireSync())
                return 3;
            ready();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 2;
}
