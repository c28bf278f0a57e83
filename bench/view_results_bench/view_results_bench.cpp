// view_results_bench DB ROWS: a view over the dataset_bench table opened in the view
// editor, its select changed, then the time from showing the Results tab to the first
// rows painted in the grid, beside a bare prepare, execute and first fetch of the
// rewritten select in the same run. Prints the seconds of each and the ratio to
// (bare + 0.15 s).
#include "bench/common/BenchRegistration.h"
#include "bench/dataset_bench/DsBenchTable.h"
#include "dataview/grid/BaseDataFm.h"
#include "dataview/results/ResultsFm.h"
#include "dataview/run/IBDataFm.h"
#include "ibmodel/IBMeta.h"
#include "objeditors/ViewViewF.h"
#include "servers/ServerStartup.h"
#include "sqleditor/EditFm.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTabWidget>
#include <QTemporaryDir>

#include <cstdio>
#include <memory>

using namespace harlock;

namespace {

// Returns true as soon as the condition holds, and false once the limit has passed. The condition
// is tested before the clock, so one that already holds succeeds without running any events.
bool PumpUntil(const std::function<bool()>& done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > ms)
            return false;
        // Without this call the queued work and paints that the condition waits for would never
        // run. The 5 ms cap brings control back often enough to test it again.
        QApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Runs the statement on the editor's own connection but in a transaction of its own, read-only and
// with a stable snapshot. Everything up to setting the text happens before the clock starts.
double Bare(TIFDatabase* db, const QString& sql)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(db->GetFIBDatabase());
    tr.SetTRParams({QStringLiteral("read"), QStringLiteral("concurrency")});
    tr.StartTransaction();
    TFIBQuery query;
    query.SetDatabase(db->GetFIBDatabase());
    query.SetTransaction(&tr);
    query.SetSQLText(sql);
    QElapsedTimer timer;
    timer.start();
    query.Prepare();
    query.ExecQuery();
    // Read before the close and the commit, so cleaning up is not part of the figure.
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    query.Close();
    tr.Commit();
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen")
                                                                     : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    int64_t rows = 0;
    {
        // This block has its own connection, closed before the editor's is opened. The commit
        // makes a newly created view visible to that later connection.
        TpFIBDatabase fib;
        if (!bench::openDsBench(argc, argv, "view_results_bench", fib, rows))
            return 2;
        TFIBTransaction tr;
        tr.SetDefaultDatabase(&fib);
        tr.StartTransaction();
        // A view left by an earlier run is reused. Its columns K, N and T rename id, i and v.
        if (!bench::tableExists(fib, tr, QStringLiteral("DS_BENCH10_VIEW")))
            fib.ExecuteImmediate(QStringLiteral("create view DS_BENCH10_VIEW (K, N, T) as select id, i, v from DS_BENCH10"),
                                 &tr);
        tr.Commit();
        fib.Close();
    }
    QTemporaryDir home;
    qputenv("HARLOCK_REGISTRY_FILE", QFile::encodeName(home.filePath("registry.sqlite")));
    TServerKindStartup startup;
    if (!startup.LoadRepository())
        return 1;
    const QString connection = QString::fromLocal8Bit(argv[1]);
    TIFDatabase* db = startup.Repository()->AddIFDatabase();
    db->SetAlias("Bench");
    bench::describeRegistration(db, connection);
    db->ClearModifications(false);
    if (!db->Connect()) {
        std::fprintf(stderr, "cannot connect\n");
        return 1;
    }
    // Must be in place before the editor asks for a data frame, so that the grid it gets is the
    // TIBDataFrame the wait below looks at.
    SetDataFrameFactory([](QWidget* owner, TManagerDatabase*) -> TBaseDataFrame* { return new TIBDataFrame(owner); });
    auto editor = std::make_unique<TfmViewView>();
    editor->AfterConstruction();
    editor->SetSkipConnectCheck(true);
    editor->resize(900, 700);
    editor->show();
    if (!editor->OpenObject(QStringLiteral("DS_BENCH10_VIEW"), db)) {
        std::fprintf(stderr, "cannot open the view\n");
        return 1;
    }
    // For 1000 rows the text becomes "select first 1000 id, i, v from DS_BENCH10". The change is
    // made before the clock starts, so the timing begins with the switch of tab.
    editor->frmEdit->SetText(QStringLiteral("select first %1 id, i, v from DS_BENCH10").arg(rows));
    QElapsedTimer timer;
    timer.start();
    editor->Pages->setCurrentWidget(editor->tsResults);
    const bool shown = PumpUntil([&] {
        // The pane, its grid and the data set may not exist yet on early rounds, so each is tested
        // before use. The wait ends when the data set is open, holds a row and the pane is no
        // longer busy.
        TResultsFrame* pane = editor->ExistingResultsPane();
        TIBDataFrame* grid = pane ? pane->Grid() : nullptr;
        return grid && grid->qData() && grid->qData()->Active() && grid->qData()->RecordCount() > 0 &&
               !pane->IsResultsBusy();
    }, 120000);
    // One more round lets the paint queued by the arriving rows run before the clock is read.
    QApplication::processEvents();
    const double window = double(timer.nsecsElapsed()) / 1e9;
    if (!shown) {
        std::fprintf(stderr, "no rows shown: %s\n", qPrintable(editor->ErrorText()));
        return 1;
    }
    // The pane's own last statement is used, so both figures time the same SQL; that is why the
    // bare run has to come second.
    const double bare = Bare(db, editor->LastResultsSQL());
    std::printf("rows %lld\n", static_cast<long long>(rows));
    std::printf("results tab to first rows: %.3f s\n", window);
    std::printf("bare prepare, execute, first fetch: %.3f s\n", bare);
    // A window time of 0.30 s against a bare 0.05 s gives 0.30 / 0.20 = 1.50.
    std::printf("ratio to bare + 0.15 s: %.2f\n", window / (bare + 0.15));
    // The editor is destroyed while its database is still connected, and the factory is cleared
    // once no editor can call it.
    editor.reset();
    db->Disconnect();
    SetDataFrameFactory({});
    return 0;
}
