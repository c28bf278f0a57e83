#pragma once

// The 10-column table the fetch, dataset and export benchmarks read, under a name of
// their own.
#include "bench/common/BenchDb.h"

#include <QString>

#include <cstdint>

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

} // namespace harlock::bench
