// plugin_host_bench DB ROWS: ROWS inserts through the plug-in host routines (a prepared
// query with four typed parameters, as a plug-in runs it) and the same ROWS through a bare
// prepared query of the data-access layer, in one run; prints rows/s of each and the ratio.
#include "bench/common/BenchDb.h"
#include "bench/common/BenchRegistration.h"
#include "explorer/plugins/PluginsProcs.h"
#include "ibmodel/IBMeta.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"
#include "servers/IFServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

using namespace harlock;

// Inserts the same values twice over one connection, first through the host's function table with
// opaque handles, then through the query classes directly. A separate setup connection first makes
// sure that the table exists and is empty, and it is closed before the registered database
// connects. Each side runs all its inserts in one transaction, and its time covers creation,
// preparation, the inserts, the commit and the release. The rows of the bare side are added after
// those of the host side, so it starts with a table that already holds them.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: plugin_host_bench DB ROWS\n");
        return 2;
    }
    const QString connection = QString::fromLocal8Bit(argv[1]);
    const int rows = std::atoi(argv[2]);
    try {
        {
            TpFIBDatabase setup;
            bench::openOrCreate(setup, connection);
            TFIBTransaction tr;
            tr.SetDefaultDatabase(&setup);
            tr.StartTransaction();
            // Created only when missing, so the same database can serve many runs.
            if (!bench::tableExists(setup, tr, QStringLiteral("PLUGIN_BENCH")))
                setup.ExecuteImmediate(QStringLiteral("create table PLUGIN_BENCH (id integer, name varchar(30), "
                                                      "amount double precision, big bigint)"),
                                       &tr);
            // A new table can take data statements only after its creation is committed, so this
            // comes before the delete.
            tr.Commit();
            setup.ExecuteImmediate(QStringLiteral("delete from PLUGIN_BENCH"));
        }
        TIFServer server;
        TIFRepository repository;
        server.SetupRepository(&repository);
        TIFDatabase* db = repository.AddIFDatabase();
        db->SetAlias("Bench");
        bench::describeRegistration(db, connection);
        if (!db->Connect()) {
            std::fprintf(stderr, "cannot connect\n");
            return 1;
        }
        // Both loops bind by position, 0 to 3, in the order in which the names stand here. A
        // change of this order has to be made in both.
        const char* insert = "insert into PLUGIN_BENCH values (:id, :name, :amount, :big)";

        const TPluginHostApi& host = PluginHostApi();
        QElapsedTimer timer;
        // The clock starts before the handles are made, so their creation and the prepare are part
        // of the host's time, as they are of the bare side's.
        timer.start();
        void* tr = host.HostCreateTransaction(0, nullptr);
        void* q = host.HostCreateQuery(0, tr);
        host.HostSetQuerySQL(q, insert);
        host.HostSetParamCheck(q, 1);
        host.HostPrepareQuery(q);
        for (int i = 0; i < rows; ++i) {
            // The value below holds a bare pointer into this array, so the array has to live until
            // HostExecQuery has run. Being local to the loop body, it does.
            const QByteArray name = "name " + QByteArray::number(i);
            const TPluginValue id{pvInteger, 0, i, 0, nullptr, nullptr, 0};
            const TPluginValue text{pvText, 0, 0, 0, name.constData(), nullptr, name.size()};
            const TPluginValue amount{pvDouble, 0, 0, i * 0.5, nullptr, nullptr, 0};
            // The base 2^40 is 1099511627776, so row 3 sends 1099511627779. Such a value does not
            // fit in 32 bits and exercises the 64-bit path.
            const TPluginValue big{pvInteger, 0, (int64_t(1) << 40) + i, 0, nullptr, nullptr, 0};
            host.HostSetParamValueByType(q, 0, 8, &id);
            host.HostSetParamValueByType(q, 1, 37, &text);
            host.HostSetParamValueByType(q, 2, 27, &amount);
            host.HostSetParamValueByType(q, 3, 16, &big);
            if (!host.HostExecQuery(q)) {
                std::fprintf(stderr, "insert %d failed\n", i);
                return 1;
            }
        }
        host.HostCommitTransaction(tr);
        host.HostFreeQuery(q);
        host.HostFreeTransaction(tr);
        // The gathered errors are looked at before any figure is printed, so a run that left one
        // ends with exit code 1.
        const QStringList errors = TakePluginHostErrors();
        if (!errors.isEmpty()) {
            std::fprintf(stderr, "%s\n", qPrintable(errors.join(QLatin1Char('\n'))));
            return 1;
        }
        const double hostMs = double(timer.nsecsElapsed()) / 1e6;

        timer.restart();
        {
            TFIBTransaction bare;
            // Uses the connection the registration already opened, so connecting weighs on neither
            // side.
            bare.SetDefaultDatabase(db->GetFIBDatabase());
            bare.StartTransaction();
            TFIBQuery query;
            query.SetDatabase(db->GetFIBDatabase());
            query.SetTransaction(&bare);
            query.SetSQLText(QString::fromLatin1(insert));
            query.Prepare();
            for (int i = 0; i < rows; ++i) {
                query.Params(0).SetAsInteger(i);
                query.Params(1).SetAsString(QStringLiteral("name %1").arg(i));
                query.Params(2).SetAsDouble(i * 0.5);
                query.Params(3).SetAsInt64((int64_t(1) << 40) + i);
                query.ExecQuery();
            }
            bare.Commit();
        }
        // Read after the block has ended, so the query and the transaction are already destroyed,
        // and that happens before the disconnect too.
        const double bareMs = double(timer.nsecsElapsed()) / 1e6;
        db->Disconnect();
        // Milliseconds are turned into seconds first: 10000 rows in 500 ms are 10000 / 0.5 = 20000
        // rows/s.
        std::printf("host routines: %d rows in %.1f ms, %.0f rows/s\n", rows, hostMs, rows / (hostMs / 1000));
        std::printf("bare query: %d rows in %.1f ms, %.0f rows/s\n", rows, bareMs, rows / (bareMs / 1000));
        std::printf("host / bare: %.2f (goal: at most 1.20)\n", hostMs / bareMs);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
