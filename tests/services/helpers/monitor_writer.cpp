// A second running copy on the SQL monitor channel named by argv[1]: writes one execute
// record with the statement argv[2] on the database argv[3], waits until it is in the
// shared block, and ends.
#include "metamodel/monitor/TolvFIBMonitor.h"
#include "platform/fib/FibSQLMonitor.h"

#include <QCoreApplication>

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 4)
        return 2;
    qputenv("HARLOCK_SQL_MONITOR_CHANNEL", argv[1]);
    harlock::InstallTolvMonitorHook();
    auto* hook = dynamic_cast<harlock::TTolvFIBSQLMonitorHook*>(harlock::MonitorHook());
    if (!hook || !hook->IsFlagWanted(harlock::tfExecute))
        return 3;
    hook->WriteSQLData(QStringLiteral("-- qry: [Execute] ") + QString::fromUtf8(argv[2]), harlock::tfExecute,
                       QString::fromUtf8(argv[3]));
    hook->Flush(10000);
    return 0;
}
