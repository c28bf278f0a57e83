// A second running copy that holds the use count of a registered host or database.
//   sync_holder host <name> <port>   holds the host's count, prints "held", waits
//   sync_holder database <alias>     holds the database's count, prints "held", waits
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstring>
#include <memory>

using namespace harlock;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::unique_ptr<TIFHost> host;
    std::unique_ptr<TIFDatabase> database;
    if (argc >= 4 && std::strcmp(argv[1], "host") == 0) {
        host.reset(CreateMetaObject<TIFHost>(nullptr));
        host->SetName(argv[2]);
        host->SetPort(argv[3]);
        if (!host->AcquireSync())
            return 5;
    } else if (argc >= 3 && std::strcmp(argv[1], "database") == 0) {
        database.reset(CreateMetaObject<TIFDatabase>(nullptr));
        database->SetAlias(argv[2]);
        if (!database->AcquireSync())
            return 5;
    } else {
        return 2;
    }
    std::printf("held\n");
    std::fflush(stdout);
    for (;;)
        QThread::sleep(1);
}
