// dataset_bench DB ROWS: opens a 10-column table of ROWS rows through
// TpFIBDataSet and walks it to the end, and fetches the same rows with a bare
// isc_dsql_fetch loop; prints rows/s of each, their ratio, and the memory the
// dataset holds per row against the raw row size.
#include "bench/dataset_bench/DsBenchTable.h"
#include "platform/db/FIBDataSet.h"

#include <QCoreApplication>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

using namespace harlock;

namespace {

double viaBareLoop(TpFIBDatabase& db, int64_t rows, int64_t& fetched, int& rawRowSize)
{
    return bench::bareFetch(db, bench::dsBenchSelect(rows), fetched, &rawRowSize);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: dataset_bench DB ROWS\n");
        return 2;
    }
    const QString dbName = QString::fromLocal8Bit(argv[1]);
    const int64_t rows = std::atoll(argv[2]);
    try {
        TpFIBDatabase db;
        bench::openOrCreate(db, dbName);
        bench::prepareDsBenchTable(db, rows);
        int64_t a = 0, b = 0;
        int raw = 0;
        double perRow = 0;
        viaBareLoop(db, rows, b, raw); // warm the page cache
        double bare = 1e300, dataset = 1e300, bestPerRow = 1e300;
        for (int run = 0; run < 3; ++run) {
            bare = std::min(bare, viaBareLoop(db, rows, b, raw));
            dataset = std::min(dataset, bench::walkDsBenchTable(db, rows, a, perRow));
            bestPerRow = std::min(bestPerRow, perRow);
        }
        std::printf("rows: %lld\n", static_cast<long long>(a));
        std::printf("TpFIBDataSet rows/s: %.0f\n", double(a) / dataset);
        std::printf("isc_dsql_fetch rows/s: %.0f\n", double(b) / bare);
        std::printf("ratio: %.3f\n", (double(a) / dataset) / (double(b) / bare));
        std::printf("raw row bytes: %d\n", raw);
        std::printf("dataset bytes per row: %.1f\n", bestPerRow);
        std::printf("memory ratio: %.2f\n", raw ? bestPerRow / raw : 0.0);
        db.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
