#pragma once

// The 10-column table of fetch_bench (FETCH_BENCH10) and the bare isc_dsql_fetch loop
// over it, shared by the benches that compare against the client library's own speed.
#include "bench/common/BenchDb.h"
#include "bench/common/TenColumnTable.h"

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace harlock::bench {

const QString kTable = QStringLiteral("FETCH_BENCH10");

inline void prepareTable(TpFIBDatabase& db, int64_t rows)
{
    prepareTenColumnTable(db, kTable, rows);
}

inline double viaQuery(TpFIBDatabase& db, int64_t rows, int64_t& fetched)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.SetTRParams({QStringLiteral("read"), QStringLiteral("concurrency")});
    tr.StartTransaction();
    TFIBQuery q;
    q.SetDatabase(&db);
    q.SetTransaction(&tr);
    q.SetSQLText(QStringLiteral("select first %1 * from FETCH_BENCH10").arg(rows));
    q.Prepare();
    QElapsedTimer timer;
    timer.start();
    q.ExecQuery();
    fetched = 0;
    while (!q.Eof()) {
        ++fetched;
        q.Next();
    }
    const double secs = double(timer.nsecsElapsed()) / 1e9;
    q.Close();
    tr.Commit();
    return secs;
}

inline double viaBareLoop(TpFIBDatabase& db, int64_t rows, int64_t& fetched)
{
    return bareFetch(db, QStringLiteral("select first %1 * from FETCH_BENCH10").arg(rows), fetched);
}

} // namespace harlock::bench
