#pragma once

// The 10-column table of the dataset benchmarks, created and filled up to the
// rows asked for.
#include "bench/common/BenchDb.h"
#include "bench/common/TenColumnTable.h"
#include "platform/db/FIBDataSet.h"

#include <QElapsedTimer>

#include <cstdlib>
#include <malloc.h>

namespace harlock::bench {

inline const QString DsBenchTable = QStringLiteral("DS_BENCH10");

inline void prepareDsBenchTable(TpFIBDatabase& db, int64_t rows)
{
    if (const int64_t added = prepareTenColumnTable(db, DsBenchTable, rows))
        std::fprintf(stderr, "filled %lld rows\n", static_cast<long long>(added));
}

// The DB ROWS arguments of a benchmark on the table: opens (or creates) the
// database and fills the table; false, with the usage line, when they are missing.
inline bool openDsBench(int argc, char** argv, const char* name, TpFIBDatabase& db, int64_t& rows)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s DB ROWS\n", name);
        return false;
    }
    rows = std::atoll(argv[2]);
    openOrCreate(db, QString::fromLocal8Bit(argv[1]));
    prepareDsBenchTable(db, rows);
    return true;
}

inline QString dsBenchSelect(int64_t rows)
{
    return QStringLiteral("select first %1 * from DS_BENCH10").arg(rows);
}

inline size_t heapInUse()
{
    const struct mallinfo2 m = mallinfo2();
    return m.uordblks + m.hblkhd;
}

// Opens the table's first `rows` rows through TpFIBDataSet and walks them to the
// end: seconds taken, records walked and heap bytes held per record.
inline double walkDsBenchTable(TpFIBDatabase& db, int64_t rows, int64_t& walked, double& bytesPerRow)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.SetTRParams({QStringLiteral("read"), QStringLiteral("concurrency")});
    tr.StartTransaction();
    TpFIBDataSet ds;
    ds.SetName(QStringLiteral("BenchDS"));
    ds.SetDatabase(&db);
    ds.SetTransaction(&tr);
    ds.SetSelectSQLText(dsBenchSelect(rows));
    ds.Prepare();
    malloc_trim(0);
    const size_t before = heapInUse();
    QElapsedTimer timer;
    timer.start();
    ds.Open();
    walked = 0;
    while (!ds.Eof()) {
        ++walked;
        ds.Next();
    }
    const double secs = double(timer.nsecsElapsed()) / 1e9;
    const size_t after = heapInUse();
    bytesPerRow = walked ? double(after > before ? after - before : 0) / double(walked) : 0;
    ds.Close();
    tr.Commit();
    return secs;
}

} // namespace harlock::bench
