// A second running copy for the repository tests.
//   repo_helper register <registry file> <alias>   loads, registers a database, saves
//   repo_helper hold <alias>                       takes use counts, prints "held", waits
#include "tests/metamodel/core/MetaTestTypes.h"

#include <QCoreApplication>
#include <QThread>

#include <cstdio>
#include <cstring>

using namespace harlock;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc >= 4 && std::strcmp(argv[1], "register") == 0) {
        test::TTestRepository repository;
        repository.SetRegistryFile(QString::fromLocal8Bit(argv[2]));
        if (!repository.Load())
            return 3;
        TMetaDatabase* database = repository.AddDatabase();
        database->SetAlias(argv[3]);
        database->SetName(argv[3]);
        if (!repository.Save())
            return 4;
        std::printf("saved %d\n", repository.Databases()->Count());
        return 0;
    }
    if (argc >= 3 && std::strcmp(argv[1], "hold") == 0) {
        test::TTestRepository repository;
        auto* database = static_cast<TManagerDatabase*>(repository.AddDatabase());
        database->SetAlias(argv[2]);
        for (int i = 0; i < 3; ++i)
            if (!database->AcquireSync())
                return 5;
        std::printf("held\n");
        std::fflush(stdout);
        for (;;)
            QThread::sleep(1);
    }
    return 2;
}
