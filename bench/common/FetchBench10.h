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
    const QByteArray sql =
        QStringLiteral("select first %1 * from FETCH_BENCH10").arg(rows).toUtf8();
    isc_dsql_prepare(status, tr.Handle(), &stmt, 0, sql.constData(), 3, out);
    if (status[0] == 1 && status[1]) {
        std::fprintf(stderr, "prepare failed\n");
        std::exit(1);
    }
    std::vector<std::vector<char>> buffers(size_t(out->sqld));
    std::vector<short> nulls(size_t(out->sqld));
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR& v = out->sqlvar[i];
        buffers[size_t(i)].resize(size_t(v.sqllen + 2));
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

} // namespace harlock::bench
