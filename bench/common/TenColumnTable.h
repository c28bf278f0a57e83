#pragma once

// The 10-column table the fetch, dataset and export benchmarks read, under a name of
// their own.
#include "bench/common/BenchDb.h"

#include <QElapsedTimer>
#include <QString>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace harlock::bench {

// Creates the 10-column table of that name unless it exists and fills it up to rows;
// the number of rows added.
inline int64_t prepareTenColumnTable(TpFIBDatabase& db, const QString& table, int64_t rows)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    if (!bench::tableExists(db, tr, table)) {
        db.ExecuteImmediate(
            QStringLiteral("create table %1 (id bigint, i integer, s smallint, n numeric(18,4), "
                           "d double precision, v varchar(30), c char(10), ts timestamp, dt date, b boolean)")
                .arg(table),
            &tr);
        tr.CommitRetaining();
    }
    TFIBQuery count;
    count.SetDatabase(&db);
    count.SetTransaction(&tr);
    count.SetSQLText(QStringLiteral("select count(*) from %1").arg(table));
    count.ExecQuery();
    const int64_t have = count.Fields(0).AsInt64();
    count.Close();
    if (have < rows) {
        TFIBQuery fill;
        fill.SetDatabase(&db);
        fill.SetTransaction(&tr);
        fill.SetSQLText(QStringLiteral("execute block (first_id bigint = :f, last_id bigint = :l) "
                                       "as declare k bigint; begin k = first_id; "
                                       "while (k <= last_id) do begin insert into %1 "
                                       "values (:k, :k * 3, mod(:k, 30000), :k / 7.0, "
                                       ":k * 1.5, 'row ' || :k, 'c', current_timestamp, "
                                       "current_date, mod(:k, 2) = 0); k = k + 1; end end")
                            .arg(table));
        fill.ParamByName(QStringLiteral("f")).SetAsInt64(have + 1);
        fill.ParamByName(QStringLiteral("l")).SetAsInt64(rows);
        fill.ExecQuery();
    }
    tr.Commit();
    return have < rows ? rows - have : 0;
}

// The bare client-library loop over a select: prepared, then executed and every row
// fetched into fixed buffers; the seconds of the execute and fetch. rawRowSize, when
// given, takes the bytes of one row as the server sends it.
inline double bareFetch(TpFIBDatabase& db, const QString& select, int64_t& fetched, int* rawRowSize = nullptr)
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
    const QByteArray sql = select.toUtf8();
    isc_dsql_prepare(status, tr.Handle(), &stmt, 0, sql.constData(), 3, out);
    if (status[0] == 1 && status[1]) {
        std::fprintf(stderr, "prepare failed\n");
        std::exit(1);
    }
    std::vector<std::vector<char>> buffers(size_t(out->sqld));
    std::vector<short> nulls(size_t(out->sqld));
    int raw = 0;
    for (int i = 0; i < out->sqld; ++i) {
        XSQLVAR& v = out->sqlvar[i];
        const int size = v.sqllen + ((v.sqltype & ~1) == SQL_VARYING ? 2 : 0);
        raw += size;
        buffers[size_t(i)].resize(size_t(size));
        v.sqldata = buffers[size_t(i)].data();
        v.sqlind = &nulls[size_t(i)];
    }
    if (rawRowSize)
        *rawRowSize = raw;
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
