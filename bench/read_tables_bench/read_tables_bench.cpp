// Reading every table of a database (columns, indices, constraints) and writing
// its definition, against the time `isql -x` takes to extract the same database.
//
//   read_tables_bench <host:/database path> [--create]
//
// With --create the database gets 500 tables of 20 columns, 3 indices and 2
// constraints each when it has none yet. The login comes from ISC_USER and
// ISC_PASSWORD (isql reads the same variables).

#include "bench/common/BenchDb.h"
#include "bench/common/BenchRegistration.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBTables.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <cstdio>

using namespace harlock;
using namespace harlock::bench;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: read_tables_bench <host:/database path> [--create]\n");
        return 2;
    }
    const QString connection = QString::fromLocal8Bit(argv[1]);
    try {
        if (argc > 2 && QByteArray(argv[2]) == "--create")
            createBenchTables(connection, 500);
        std::unique_ptr<TIFDatabase> owned = registration(connection);
        TIFDatabase& db = *owned;
        if (!db.Connect()) {
            std::fprintf(stderr, "cannot connect\n");
            return 1;
        }
        // The whole-database refresh of the tables: one query for the tables
        // and one per kind of their columns, indices and constraints.
        QElapsedTimer timer;
        timer.start();
        db.RefreshObjects(1u << ifobTable, 0, false);
        qsizetype chars = 0;
        qsizetype count = 0;
        TIFTables* tables = db.GetTables();
        for (int32_t i = 0; i < tables->Count(); ++i) {
            TIFTable* table = tables->GetItem(i);
            if (table->GetSystem())
                continue;
            ++count;
            chars += table->GetCreateSQL().size();
        }
        const double refresh = timer.nsecsElapsed() / 1e9;
        db.Disconnect();
        std::printf("tables %lld\n", static_cast<long long>(count));
        std::printf("definition characters %lld\n", static_cast<long long>(chars));
        std::printf("refresh seconds %.3f\n", refresh);

        QProcess isql;
        timer.restart();
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-x"), connection});
        isql.waitForFinished(600000);
        const double extract = timer.nsecsElapsed() / 1e9;
        std::printf("isql -x seconds %.3f (exit %d, %lld bytes)\n", extract, isql.exitCode(),
                    static_cast<long long>(isql.readAllStandardOutput().size()));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
