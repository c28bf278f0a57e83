// sqleditor_run_bench DB ROWS [named]: the Firebird SQL editor running "select *" (or, with
// named, a select naming every column) over the 10-column table of dataset_bench (made and
// filled when asked). Prints the ms from Execute to the first painted rows in the results
// grid, and, in the same run, a bare prepare, execute and first fetch of the same statement.
#include "bench/common/BenchTiming.h"
#include "bench/common/SQLEditorRun.h"
#include "bench/dataset_bench/DsBenchTable.h"
#include "dataview/run/IBDataFm.h"
#include "dataview/sqleditor/IBSQLEditorF.h"
#include "foundation/util/Classes.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBMetaItems.h"
#include "platform/fib/FibQuery.h"
#include "settings/IBOptions.h"
#include "sqleditor/BaseEditFm.h"
#include "bench/common/BenchModel.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>
#include <functional>

using namespace harlock;

namespace {

// Prepare, execute and the first row on a transaction of its own.
double BareFirstFetch(TpFIBDatabase& db, const QString& sql)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    TFIBQuery query;
    query.SetDatabase(&db);
    query.SetTransaction(&tr);
    QElapsedTimer t;
    t.start();
    tr.StartTransaction();
    query.SetSQLText(sql);
    query.Prepare();
    query.ExecQuery();
    const bool row = !query.Eof();
    const double elapsed = bench::ms(t);
    query.Close();
    tr.Commit();
    return row ? elapsed : -1;
}

} // namespace

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    try {
        int64_t rows = 0;
        TpFIBDatabase db;
        if (!bench::openDsBench(argc, argv, "sqleditor_run_bench", db, rows))
            return 2;
        std::unique_ptr<TIFDatabase> model = bench::StartEditorModel(argv[1]);
        if (!model)
            return 1;
        // "named": the statement names every column, so that which table its rows are
        // edited through is looked up before the run (a select * needs no look-up).
        const bool named = argc > 3 && QByteArray(argv[3]) == "named";
        const QString sql = named
                                ? QStringLiteral("select first %1 id, i, s, n, d, v, c, ts, dt, b "
                                                 "from DS_BENCH10")
                                      .arg(rows)
                                : bench::dsBenchSelect(rows);
        std::vector<double> bare, editor, stalls;
        BareFirstFetch(db, sql);
        bench::EditorFirstRows(*model, sql, rows); // warm-up
        // A text not run before: its columns and update table are read before its run.
        double firstStall = 0;
        bench::EditorFirstRows(*model, QStringLiteral("/* new */ ") + sql, rows, &firstStall);
        for (int run = 0; run < 3; ++run) {
            bare.push_back(BareFirstFetch(db, sql));
            double stall = 0;
            editor.push_back(bench::EditorFirstRows(*model, sql, rows, &stall));
            stalls.push_back(stall);
        }
        std::printf("rows: %lld\n", static_cast<long long>(rows));
        std::printf("bare prepare, execute and first fetch ms: %.1f\n", bench::median(bare));
        std::printf("execute to first painted rows ms: %.1f\n", bench::median(editor));
        std::printf("over the bare fetch ms: %.1f\n", bench::median(editor) - bench::median(bare));
        std::printf("longest event-loop stall ms: %.1f\n", *std::max_element(stalls.begin(), stalls.end()));
        std::printf("longest event-loop stall of a new statement's first run ms: %.1f\n", firstStall);
        model->Disconnect();
        FreeAppSettings();
    } catch (const Exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
