// Reads the SQL monitor channel named by argv[1] and prints one line per record:
// "<flag> <bytes>", then "ready" once it listens.
#include "metamodel/monitor/TolvFIBMonitor.h"

#include <QCoreApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2)
        return 2;
    qputenv("HARLOCK_SQL_MONITOR_CHANNEL", argv[1]);
    harlock::InstallTolvMonitorHook();
    harlock::TTolvSQLMonitor monitor(nullptr, 0x1FFFFF);
    QObject::connect(&monitor, &harlock::TFIBCustomSQLMonitor::SQLText,
                     [](const QString& text, int flag, const QDateTime&) {
                         std::printf("%d %d\n", flag, int(text.size() * 2));
                         std::fflush(stdout);
                     });
    std::printf("ready\n");
    std::fflush(stdout);
    return app.exec();
}
