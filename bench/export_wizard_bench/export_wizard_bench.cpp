// export_wizard_bench DB ROWS [--strict]: ROWS rows of a 10-column table exported to CSV
// through the export wizard's worker (its own connection, the progress frame, the balancer)
// and, in the same run, through the bare CSV component on an open forward-only data set of
// the same query. Each way runs three times and the median counts. Prints the seconds of
// both, their ratio, the progress posts per second once the step is calibrated (after the
// first three seconds) and the longest stall of the GUI thread. Goals at 1,000,000 rows: at
// most 1.15x the bare time, no stall over 100 ms, at most two posts a second once
// calibrated; with --strict a missed goal exits 1.
#include "bench/common/BenchProgram.h"
#include "bench/common/BenchRegistration.h"
#include "bench/common/BenchTiming.h"
#include "bench/common/TenColumnTable.h"
#include "dataio/export/CustomExportF.h"
#include "dataio/export/ExportProgressFm.h"
#include "exportkit/Halvane4ASCII.h"
#include "platform/Messages.h"
#include "platform/db/FIBDataSet.h"
#include "platform/fib/FibTransaction.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <stdexcept>
#include <vector>

using namespace harlock;

namespace {

// Names both the table that main prepares and the one its query reads.
const QString kTable = QStringLiteral("EXPORT_WIZARD_BENCH");

// Hands the wizard whatever query was put into SQL, so SQL has to be set before Run.
class TBenchExportWizard : public TfmCustomExport {
public:
    void GetSourceSQL(QString& sql) override { sql = SQL; }
    QString SQL;
};

// Counts the frame's progress posts, with the time of each.
class TPostCounter : public QObject {
public:
    // The clock is kept by reference and may be started later, but it must outlive the counter.
    explicit TPostCounter(QElapsedTimer& clock) : FClock(clock) {}
    // Seconds on the clock at which each post arrived.
    std::vector<double> Times;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // The message number is tested first: the cast to TMessageEvent holds only for events of
        // that type, and the && keeps it from being reached for others.
        if (EventTypeMessage(event->type()) == WM_EXPORTPROGRESS &&
            static_cast<TMessageEvent*>(event)->WParam == epExportedRecords)
            Times.push_back(bench::ms(FClock) / 1000.0);
        // The base filter returns false, so the counted post still reaches the progress frame.
        return QObject::eventFilter(watched, event);
    }

private:
    QElapsedTimer& FClock;
};

// Only the bare export is set up here; the wizard works with the settings of its own engine.
void UseCsvSettings(THalvane4ASCII& csv)
{
    csv.SetExportType(THalvane4ASCII::etCSV);
    csv.SetAutoCalcColWidth(false);
}

// Returns the seconds of the whole path, from creating the data set to the rollback, since the
// wizard's worker also has to open its query within its time.
double Bare(TIFDatabase* db, const QString& sql, const QString& file)
{
    QElapsedTimer timer;
    timer.start();
    std::unique_ptr<TpFIBDataSet> ds(db->CreateDataSet(sql));
    ds->SetUnidirectional(true);
    // The transaction may already be active, and is started only when it is not. The rollback
    // below ends it in both cases, so each round begins anew; the query only reads, so nothing is
    // lost.
    if (!db->GetInternalTransaction()->InTransaction())
        db->GetInternalTransaction()->StartTransaction();
    ds->Open();
    THalvane4ASCII csv;
    UseCsvSettings(csv);
    csv.SetDataSet(ds.get());
    csv.SetFileName(file);
    csv.Execute();
    ds->Close();
    db->GetInternalTransaction()->Rollback();
    return double(timer.nsecsElapsed()) / 1e9;
}

// Seconds is in seconds but Stall is in milliseconds. PostsPerSecond stays 0 when the run is too
// short to judge.
struct TWizardRun {
    double Seconds = 0;
    double Stall = 0;
    double PostsPerSecond = 0;
    int Exported = 0;
};

// Runs one export through the wizard while this thread keeps handling events, and gathers its
// figures once the worker has finished. A failed or endless run throws, which ends the bench
// through main's handler.
TWizardRun Wizard(TIFDatabase* db, const QString& sql, const QString& file)
{
    TBenchExportWizard wizard;
    wizard.SQL = sql;
    wizard.SetDatabase(db);
    wizard.SetExportTypeIndex(aeCSV);
    wizard.GetEngine()->FileName = file;
    wizard.show();
    QCoreApplication::processEvents();
    QElapsedTimer timer;
    // Declared after the timer it refers to and so destroyed before it. The filter is installed
    // before Run, so the first posts are seen too.
    TPostCounter counter(timer);
    wizard.ExportProgressFrame->installEventFilter(&counter);
    bench::TStallMeter probe;
    probe.Start();
    timer.start();
    wizard.Run();
    // The worker's posts are delivered by this loop; without it the frame would not advance.
    // WaitForMoreEvents sleeps between events instead of spinning.
    while (!wizard.ThreadFinished) {
        // 1,200,000 ms is 20 minutes. The limit is checked whenever an event wakes the loop.
        if (timer.elapsed() > 1200000)
            throw std::runtime_error("the run did not end");
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    // Delivers posts still queued when the flag was seen, so the frame's count and error state are
    // read complete.
    QCoreApplication::sendPostedEvents();
    TWizardRun result;
    result.Seconds = double(timer.nsecsElapsed()) / 1e9;
    result.Stall = probe.Stop();
    if (wizard.RunFailed || wizard.ExportProgressFrame->HasError())
        throw std::runtime_error("the wizard's run failed: " +
                                 wizard.ExportProgressFrame->LogLines().join(u'\n').toStdString());
    result.Exported = wizard.ExportProgressFrame->Exported();
    int calibrated = 0;
    for (double t : counter.Times)
        if (t >= 3.0)
            ++calibrated;
    const double span = result.Seconds - 3.0;
    // With 12 posts from second 3 on in a 10-second run the rate is 12 / 7 = 1.71. A run of 4
    // seconds or less reports 0, as its remainder is too short for a rate.
    result.PostsPerSecond = span > 1.0 ? calibrated / span : 0;
    return result;
}

} // namespace

int main(int argc, char** argv)
{
    // Must be set before QApplication is built, which picks the platform then. A value from the
    // caller is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    bool strict = false;
    std::vector<QString> args;
    // The option may stand anywhere; the remaining arguments keep their order as DB and ROWS.
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--strict")
            strict = true;
        else
            args.push_back(QString::fromLocal8Bit(argv[i]));
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: export_wizard_bench DB ROWS [--strict]\n");
        return 2;
    }
    const QString connection = args[0];
    // Text that is not a number converts to 0 and is raised to 1, so the query always asks for at
    // least one row.
    const int64_t rows = std::max<int64_t>(1, args[1].toLongLong());
    bool met = true;
    try {
        {
            // The table is prepared on a connection of its own, closed at the end of this block
            // before the measured ones open.
            TpFIBDatabase fib;
            bench::openOrCreate(fib, connection);
            bench::prepareTenColumnTable(fib, kTable, rows);
            fib.Close();
        }
        bench::TBenchProgram program;
        const QTemporaryDir& dir = program.Dir();
        std::unique_ptr<TIFDatabase> db = bench::connectedRegistration(connection);
        const QString sql = QStringLiteral("select first %1 * from %2").arg(rows).arg(kTable);
        std::vector<double> bare, wizard, posts;
        double stall = 0;
        int exported = 0;
        // Bare and wizard runs alternate, and with three rounds a single slow one, such as a first
        // run on a cold cache, cannot set the median.
        for (int round = 0; round < 3; ++round) {
            bare.push_back(Bare(db.get(), sql, dir.filePath(QStringLiteral("bare.csv"))));
            const TWizardRun run = Wizard(db.get(), sql, dir.filePath(QStringLiteral("wizard.csv")));
            wizard.push_back(run.Seconds);
            posts.push_back(run.PostsPerSecond);
            // The longest stall of all rounds counts, not the median: one freeze in any round is
            // enough to miss the goal.
            stall = std::max(stall, run.Stall);
            exported = run.Exported;
        }
        const double bareSeconds = bench::median(bare);
        const double wizardSeconds = bench::median(wizard);
        const double ratio = wizardSeconds / bareSeconds;
        const double postRate = bench::median(posts);
        std::printf("rows %lld, exported by the wizard %d\n", static_cast<long long>(rows), exported);
        std::printf("bare CSV component seconds %.3f\n", bareSeconds);
        std::printf("wizard worker seconds %.3f (%.2fx bare, goal 1.15x)\n", wizardSeconds, ratio);
        std::printf("progress posts per second once calibrated %.2f (goal at most 2)\n", postRate);
        std::printf("longest GUI-thread stall %.0f ms (goal under 100 ms)\n", stall);
        // The row count is part of the goal, so a fast run that exported too few rows in the last
        // round does not pass.
        met = ratio <= 1.15 && stall < 100 && postRate <= 2.0 && exported == rows;
        std::printf("goals %s\n", met ? "met" : "missed");
        db->Disconnect();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "export_wizard_bench: %s\n", e.what());
        return 1;
    }
    return strict && !met ? 1 : 0;
}
