// dataset_bench DB ROWS: opens a 10-column table of ROWS rows through
// TpFIBDataSet and walks it to the end, and fetches the same rows with a bare
// isc_dsql_fetch loop; prints rows/s of each, their ratio, and the memory the
// dataset holds per row against the raw row size.
#include "bench/dataset_bench/DsBenchTable.h"
#include "platform/db/FIBDataSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

using namespace harlock;

namespace {

double viaBareLoop(TpFIBDatabase& db, int64_t rows, int64_t& fetched, int& rawRowSize)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.SetTRParams({QStringLiteral("read"), QStringLiteral("concurrency")});
    tr.StartTransaction();
    ISC_STATUS_ARRAY status{};
    isc_stmt_handle stmt = 0;
    isc_dsql_allocate_statement(status, db.Handle(), &stmt);
    XSQLDA* out = static_cast<XSQLDA*>(std::calloc(1, XSQLDA_LENGTH(10)));
    out->version = SQLDA_VERSION1;
    out->sqln = 10;
    const QByteArray sql = bench::dsBenchSelect(rows).toUtf8();
    isc_dsql_prepare(status, tr.Handle(), &stmt, 0, sql.constData(), 3, out);
    if (status[0] == 1 && status[1]) {
        std::fprintf(stderr, "prepare failed\n");
        std::exit(1);
    }
    std::vector<std::vector<char>> buffers(size_t(out->sqld));
    std::vector<short> nulls(size_t(out->sqld));
    rawRowSize = 0;
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR& v = out->sqlvar[i];
        const int size = v.sqllen + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
        rawRowSize += size;
        buffers[size_t(i)].resize(size_t(size));
        v.sqldata = buffers[size_t(i)].data();
        v.sqlind = &nulls[size_t(i)];
    }
    QElapsedTimer timer;
    timer.start();
    isc_dsql_execute(status, tr.Handle(), &stmt, 3, nullptr);
    fetched = 0;
    while (isc_dsql_fetch(status, &stmt, 3, out) == 0)
        ++fetched;
    const double secs = double(timer.nsecsElapsed()) / 1e9;
    isc_dsql_free_statement(status, &stmt, DSQL_drop);
    std::free(out);
    tr.Commit();
    return secs;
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
