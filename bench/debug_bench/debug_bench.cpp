// debug_bench DB N: steps a summing procedure of N loop turns to its end through the debugger
// engine, then sends the same statement texts straight through TFIBQuery; prints both times,
// their ratio, and the time per statement at N and at N/10.
#include "bench/common/BenchDb.h"
#include "bench/common/DebugBenchData.h"
#include "script/debug/DebugEngine.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>

using namespace harlock;

namespace {


// Engine and Bare are total seconds for the same list of statements, and Statements is the length
// of that list.
struct TFigures {
    double Engine = 0;
    double Bare = 0;
    int Statements = 0;
};

// The engine run has to come first: it fills the log with the statement texts that the second half
// replays one by one on a single query.
TFigures Measure(TpFIBDatabase& db, int n)
{
    TFigures f;
    QStringList log;
    f.Engine = bench::RunDebugSum(db, n, log);
    f.Statements = int(log.size());
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    // With nowait a lock conflict raises an error at once instead of adding waiting time to the
    // bare figure.
    tr.SetTRParams({QStringLiteral("concurrency"), QStringLiteral("nowait")});
    TFIBQuery q;
    q.SetDatabase(&db);
    q.SetTransaction(&tr);
    QElapsedTimer timer;
    timer.start();
    tr.StartTransaction();
    for (const QString& sql : log) {
        q.SetSQLText(sql);
        q.ExecQuery();
        // Reads one value of the first row, so the bare side includes fetching a result. The
        // checks skip statements that return no row or have no columns.
        if (!q.Eof() && q.FieldCount() > 0)
            (void)q.Fields(0).AsString();
        q.Close();
    }
    // The replay's changes are undone, and since the timer is read afterwards, Bare covers the
    // start and the end of the transaction as well.
    tr.Rollback();
    f.Bare = double(timer.nsecsElapsed()) / 1e9;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: debug_bench DB N\n");
        return 2;
    }
    const QString dbName = QString::fromLocal8Bit(argv[1]);
    // The minimum of 10 keeps n / 10 at 1 or more; the division drops the remainder, so 25 gives a
    // small run of 2 turns.
    const int n = std::max(10, std::atoi(argv[2]));
    try {
        TpFIBDatabase db;
        bench::openOrCreate(db, dbName);
        const TFigures small = Measure(db, n / 10);
        const TFigures large = Measure(db, n);
        std::printf("statements %d\n", large.Statements);
        std::printf("engine %.3f s\n", large.Engine);
        std::printf("bare calls %.3f s\n", large.Bare);
        std::printf("engine/bare %.2f (goal <= 1.5)\n", large.Engine / large.Bare);
        // Microseconds per statement: 0.5 s over 2000 statements is 250. If the small run gives
        // 240, the ratio is 1.04; a value near 1 means the cost of a statement does not grow with
        // the length of the run.
        const double perLarge = large.Engine / large.Statements * 1e6;
        const double perSmall = small.Engine / small.Statements * 1e6;
        std::printf("per statement at N=%d %.1f us, at N=%d %.1f us, ratio %.2f (goal <= 1.2)\n", n,
                    perLarge, n / 10, perSmall, perLarge / perSmall);
        db.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "debug_bench: %s\n", e.what());
        return 1;
    }
    return 0;
}
