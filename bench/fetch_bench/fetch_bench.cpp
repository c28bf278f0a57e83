// fetch_bench DB ROWS: fetches ROWS rows of a 10-column table through
// TFIBQuery and through a bare isc_dsql_fetch loop; prints rows/s of each and
// their ratio. The table is created and filled when it has fewer rows.
#include "bench/common/FetchBench10.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <vector>

using namespace harlock;
using namespace harlock::bench;

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: fetch_bench DB ROWS\n");
        return 2;
    }
    const QString dbName = QString::fromLocal8Bit(argv[1]);
    const int64_t rows = std::atoll(argv[2]);
    try {
        TpFIBDatabase db;
        bench::openOrCreate(db, dbName);
        prepareTable(db, rows);
        int64_t a = 0, b = 0;
        // Warm the page cache once, then measure both ways in turn; the best run of each counts.
        viaBareLoop(db, rows, b);
        double bare = 1e300, query = 1e300;
        for (int run = 0; run < 3; ++run) {
            bare = std::min(bare, viaBareLoop(db, rows, b));
            query = std::min(query, viaQuery(db, rows, a));
        }
        std::printf("rows: %lld\n", static_cast<long long>(a));
        std::printf("TFIBQuery rows/s: %.0f\n", double(a) / query);
        std::printf("isc_dsql_fetch rows/s: %.0f\n", double(b) / bare);
        std::printf("ratio: %.3f\n", (double(a) / query) / (double(b) / bare));
        db.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
