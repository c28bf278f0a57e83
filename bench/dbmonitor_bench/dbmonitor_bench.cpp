// dbmonitor_bench DB [N]: opens N attachments (default 200), each with a transaction, one
// prepared and one executing statement, then refreshes every page of the offscreen database
// monitor 20 times and runs the same queries on a bare connection. Prints ms per refresh and
// page, the ratio to the bare queries and the longest GUI-thread stall.
#include "bench/common/BenchDb.h"
#include "bench/common/BenchRegistration.h"
#include "bench/common/BenchProgram.h"
#include "bench/common/BenchTiming.h"
#include "servers/IFServer.h"
#include "services/DBInfoF.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"

#include <QApplication>
#include <QTemporaryDir>

#include <cstdio>

using namespace harlock;
using namespace harlock::dbinfo;

namespace {

// Members are destroyed in reverse order, so both queries go before the transaction they use, and
// the transaction before its database. Keep Db first and Tr second when adding members.
struct TLoad {
    std::unique_ptr<TpFIBDatabase> Db;
    std::unique_ptr<TFIBTransaction> Tr;
    std::unique_ptr<TFIBQuery> Prepared;
    std::unique_ptr<TFIBQuery> Open;
};

constexpr int kRounds = 20;

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: dbmonitor_bench DB [N]\n");
        return 2;
    }
    const QString dbName = QString::fromLocal8Bit(argv[1]);
    // A count that is not a number reads as 0 and is raised to 1, so at least one attachment is
    // opened.
    const int n = argc > 2 ? std::max(1, std::atoi(argv[2])) : 200;
    try {
        bench::TBenchProgram program;
        {
            // Runs before the load because the attachments below only open the database; this is
            // the step that creates it when it is absent.
            TpFIBDatabase created;
            bench::openOrCreate(created, dbName);
            created.Close();
        }
        std::vector<TLoad> load(static_cast<size_t>(n));
        for (TLoad& l : load) {
            l.Db = std::make_unique<TpFIBDatabase>();
            l.Db->SetDBName(dbName);
            l.Db->SetDBParams(bench::loginParams());
            l.Db->Open();
            l.Tr = std::make_unique<TFIBTransaction>();
            l.Tr->SetDefaultDatabase(l.Db.get());
            l.Tr->StartTransaction();
            l.Prepared = std::make_unique<TFIBQuery>();
            l.Prepared->SetDatabase(l.Db.get());
            l.Prepared->SetTransaction(l.Tr.get());
            l.Prepared->SetSQLText(QStringLiteral("select count(*) from rdb$relations"));
            // Prepared but not executed, so this statement stays idle for the whole run and has no
            // cursor to close at the end.
            l.Prepared->Prepare();
            l.Open = std::make_unique<TFIBQuery>();
            l.Open->SetDatabase(l.Db.get());
            l.Open->SetTransaction(l.Tr.get());
            l.Open->SetSQLText(QStringLiteral("select rdb$relation_name from rdb$relations"));
            // Executed without reading a row and left open until the cleanup, which keeps a
            // started statement on each attachment while the pages are measured.
            l.Open->ExecQuery();
        }
        std::unique_ptr<TIFDatabase> database = bench::connectedRegistration(dbName);
        TfmDBInfo* window = CreateForm<TfmDBInfo>();
        window->SetPaused(true);
        window->show();
        window->Bind(database.get());
        // The first load is waited out here, and the one after each page switch below, so neither
        // falls into the timed rounds.
        window->WaitForRefresh();
        QCoreApplication::processEvents();
        TpFIBDatabase bare;
        bare.SetDBName(dbName);
        bare.SetDBParams(bench::loginParams());
        bare.Open();
        // The two arrays run in parallel and the loop bound of 5 is their length; a page added to
        // one needs its name in the other and a new bound.
        const int pages[] = {pgDatabase, pgTransactions, pgStatements, pgUsers, pgProcedures};
        const char* names[] = {"Database", "Transactions", "Statements", "Users", "Call stack"};
        bench::TStallMeter stall;
        double worst = 0;
        for (int i = 0; i < 5; ++i) {
            const int page = pages[i];
            window->SetActivePage(page);
            window->WaitForRefresh();
            std::vector<double> monitor, direct;
            stall.Start();
            for (int r = 0; r < kRounds; ++r) {
                // The count is taken before the request, so a refresh that finishes inside
                // Refresh() is noticed too. The wait pumps events in slices of up to 5 ms, which
                // keeps the GUI thread serving the window until the count moves.
                const int before = window->RefreshCount();
                QElapsedTimer t;
                t.start();
                window->Refresh();
                while (window->RefreshCount() == before)
                    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                monitor.push_back(bench::ms(t));
            }
            // Stopped before the bare queries, which run on this same thread without an event loop
            // and would otherwise be counted as stalls of the monitor.
            const double pageStall = stall.Stop();
            worst = std::max(worst, pageStall);
            // The text comes from PageSQL for the same page and the window's server kind, so both
            // sides are compared on matching queries.
            const QString sql = PageSQL(page, window->ServerKind(), QStringLiteral("MON$DATABASE"));
            for (int r = 0; r < kRounds; ++r) {
                QElapsedTimer t;
                t.start();
                ReadRows(bare, sql);
                direct.push_back(bench::ms(t));
            }
            const double m = bench::median(monitor), d = bench::median(direct);
            // With medians of 6.0 ms and 4.0 ms the line shows 1.50x. The floor of 0.001 ms keeps
            // the division defined when the bare time is about zero.
            std::printf("%s: %.1f ms per refresh, bare queries %.1f ms (%.2fx, goal <= 1.5), %d rows, stall %.1f ms\n",
                        names[i], m, d, m / std::max(d, 0.001), window->Models[page]->rowCount(), pageStall);
        }
        std::printf("attachments: %d; longest GUI stall: %.1f ms (goal < 50)\n", n, worst);
        // The window is bound to the registration held by database, so it is deleted while that
        // object still lives; database itself goes at the end of the block.
        delete window;
        bare.Close();
        for (TLoad& l : load) {
            // Each attachment is wound down from the inside out: the open cursor, then its
            // transaction, then the connection.
            l.Open->Close();
            l.Tr->Commit();
            l.Db->Close();
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "failed: %s\n", e.what());
        return 1;
    }
    return 0;
}
