// import_base_bench DB ROWS [--strict]: the import base writing through the server's
// dataset, median of three runs each.
// (a) insert-all of ROWS rows from an in-memory source, beside a bare prepared single-row
//     INSERT loop in the same run; goal at 1,000,000 rows: at least 1.5 times the loop's
//     rows/s.
// (b) update-or-insert against a table holding half of the keys: the time per row at
//     200,000 rows within 1.3 times that at 20,000.
// (c) insert-new and delete against a table holding half of the keys, at 10,000 and
//     100,000 rows: the time per row at the larger size within 1.3 times that at the
//     smaller.
// With --strict a missed goal exits 1.
#include "bench/common/BenchDb.h"
#include "bench/common/BenchTiming.h"
#include "importkit/base/Sorrel3.h"
#include "platform/db/FIBDataSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryFile>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

using namespace harlock;
using namespace harlock::bench;

namespace {

// Measures how fast rows made in memory reach a Firebird table through the import base and a
// dataset, against a plain insert loop or a smaller run. main prepares the table before each timed
// run, takes the median of three times and gathers missed goals in one flag, which sets the exit
// code under --strict. recreate and fillHalf finish their work before viaImport or viaBareLoop
// starts its own transaction and timer, so setup stays out of the figures. The import and the bare
// loop write the same values and commit at the same interval.
constexpr int kCommitEvery = 10000;
constexpr double kInsertGoal = 1.5;
constexpr double kScaleGoal = 1.3;
// In both pairs the larger size is ten times the smaller. A keyed import that scanned the table
// for each row would therefore take about ten times as long per row and miss the 1.3 limit
// clearly.
constexpr int kSmallRows = 20000;
constexpr int kLargeRows = 200000;
constexpr int kKeyedSmallRows = 10000;
constexpr int kKeyedLargeRows = 100000;

// Rows made as they are read: ID, a code and an amount with a decimal comma.
class TGeneratedReader : public TSorrel3 {
public:
    explicit TGeneratedReader(int64_t rows) : FRows(rows)
    {
        // A QTemporaryFile has no name until it is opened, so open comes before fileName. Nothing
        // is written to it: the rows come from FCurrent, and the file is removed along with the
        // reader.
        FSource.open();
        SetFileName(FSource.fileName());
        SetMap({QStringLiteral("ID=1"), QStringLiteral("CODE=2"), QStringLiteral("AMOUNT=3")});
        // The separators must match the text made in FillImportRow, where 234,25 means 234.25.
        Formats().SetDecimalSeparator(QLatin1Char(','));
        Formats().SetThousandSeparator(QLatin1Char(' '));
        SetAddType(qatAppend);
    }

protected:
    // Resetting the counter here lets a second start of the same reader begin at the first row
    // again.
    void StartImport() override { FCurrent = 0; }
    bool HasMoreRows() override { return FCurrent < FRows; }
    bool SkipRow() override { return false; }
    void FillImportRow() override
    {
        Row().ClearValues();
        // FCurrent counts from 0 and the keys from 1. With FCurrent at 1234 the row is ID 1235,
        // "code 1235" and 234,25, which is what viaBareLoop writes for i = 1234.
        Row().SetValue(QStringLiteral("ID"), QString::number(FCurrent + 1));
        Row().SetValue(QStringLiteral("CODE"), QStringLiteral("code %1").arg(FCurrent + 1));
        Row().SetValue(QStringLiteral("AMOUNT"), QStringLiteral("%1,25").arg(FCurrent % 1000));
        SetRowIsEmpty(false);
    }
    int ImportRow() override { return StandardImportRow(); }
    void NextRow() override { ++FCurrent; }
    void FinishImport() override { StandardFinishImport(); }

private:
    QTemporaryFile FSource;
    int64_t FRows;
    int64_t FCurrent = 0;
};

// The table, empty (made on first use; later runs delete its rows).
void recreate(TpFIBDatabase& db, const QString& table)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    const bool exists = tableExists(db, tr, table);
    tr.Commit();
    // The lookup's transaction is committed by now, so tr reaches executeStatements with none open
    // from here.
    if (exists)
        executeStatements(db, tr, {QStringLiteral("delete from ") + table});
    else
        executeStatements(db, tr,
                          {QStringLiteral("create table %1 (ID integer not null primary key, "
                                          "CODE varchar(20), AMOUNT numeric(18,2))")
                               .arg(table)});
}

// Seconds of one import into table, committing every kCommitEvery rows.
double viaImport(TpFIBDatabase& db, const QString& table, int64_t rows, TSorrelMode mode)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    // With nowait a lock conflict is reported at once instead of blocking, so a run's time holds
    // no waiting for another transaction's locks.
    tr.SetTRParams({QStringLiteral("write"), QStringLiteral("nowait"),
                    QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    tr.StartTransaction();
    TpFIBDataSet ds;
    ds.SetDatabase(&db);
    ds.SetTransaction(&tr);
    ds.SetSelectSQLText(QStringLiteral("select * from ") + table);
    // The dataset is given a select and a table name here but no insert, update or delete text, so
    // it has to derive those statements from this name.
    ds.AutoUpdateOptions().UpdateTableName = table;
    // With this option left on, each posted row would be read back from the server, a cost the
    // bare loop does not have.
    ds.SetOptions(ds.Options() & ~TpFIBDataSetOptions(poRefreshAfterPost));
    QElapsedTimer timer;
    // The time takes in opening the dataset, building the reader and the last commit, as the bare
    // loop's takes in Prepare and its last commit.
    timer.start();
    ds.Open();
    TGeneratedReader reader(rows);
    reader.SetDataSet(&ds);
    reader.SetImportMode(mode);
    reader.SetKeyColumns({QStringLiteral("ID")});
    reader.SetCommitRecCount(kCommitEvery);
    // Retaining keeps the transaction and the open dataset usable across the block boundary. The
    // lambda holds tr by reference, which is sound because tr is declared before reader and so
    // outlives it.
    reader.OnNeedCommit = [&tr](TSorrel3&) { tr.CommitRetaining(); };
    reader.Execute();
    // Commits the rows after the last full block: with 25,000 rows, the final 5,000.
    tr.Commit();
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    if (reader.ErrorRecs() > 0)
        std::fprintf(stderr, "%d rows failed: %s\n", reader.ErrorRecs(),
                     qPrintable(reader.LastErrorMessage()));
    return seconds;
}

// Seconds for the same rows through one prepared INSERT, the yardstick for the insert-all goal. It
// bypasses both the import base and the dataset.
double viaBareLoop(TpFIBDatabase& db, const QString& table, int64_t rows)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    TFIBQuery q;
    q.SetDatabase(&db);
    q.SetTransaction(&tr);
    q.SetSQLText(QStringLiteral("insert into %1 (ID, CODE, AMOUNT) values (:ID, :CODE, :AMOUNT)")
                     .arg(table));
    QElapsedTimer timer;
    timer.start();
    q.Prepare();
    for (int64_t i = 0; i < rows; ++i) {
        q.Params(0).SetAsInt64(i + 1);
        q.Params(1).SetAsString(QStringLiteral("code %1").arg(i + 1));
        q.Params(2).SetAsDouble(double(i % 1000) + 0.25);
        q.ExecQuery();
        // i counts from 0, so the first commit follows row 10,000, at i = 9999. CommitRetaining
        // leaves the transaction running, and the prepared statement goes on without a new start.
        if ((i + 1) % kCommitEvery == 0)
            tr.CommitRetaining();
    }
    tr.Commit();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The even keys of 1..rows.
void fillHalf(TpFIBDatabase& db, const QString& table, int64_t rows)
{
    recreate(db, table);
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    TFIBQuery q;
    q.SetDatabase(&db);
    q.SetTransaction(&tr);
    q.SetSQLText(QStringLiteral("insert into %1 (ID, CODE, AMOUNT) values (:ID, 'old', 0)").arg(table));
    q.Prepare();
    // For rows = 5 this writes 2 and 4. The import then brings 1 to 5, so the odd keys are new and
    // the even ones are already there.
    for (int64_t id = 2; id <= rows; id += 2) {
        q.Params(0).SetAsInt64(id);
        q.ExecQuery();
    }
    tr.Commit();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 3) {
        std::fprintf(stderr, "usage: import_base_bench DB ROWS [--strict]\n");
        return 2;
    }
    const QString dbName = QString::fromLocal8Bit(argv[1]);
    const int64_t rows = std::atoll(argv[2]);
    const bool strict = argc > 3 && std::strcmp(argv[3], "--strict") == 0;
    bool missed = false;
    try {
        TpFIBDatabase db;
        openOrCreate(db, dbName);
        std::vector<double> imported, bare;
        // Import and bare loop alternate within each run, so a slow spell of the machine tends to
        // touch both sides instead of one.
        for (int run = 0; run < 3; ++run) {
            recreate(db, QStringLiteral("IMP_A"));
            imported.push_back(viaImport(db, QStringLiteral("IMP_A"), rows, qimInsertAll));
            std::fprintf(stderr, "run %d: import %.2f s\n", run, imported.back());
            recreate(db, QStringLiteral("IMP_B"));
            bare.push_back(viaBareLoop(db, QStringLiteral("IMP_B"), rows));
            std::fprintf(stderr, "run %d: bare loop %.2f s\n", run, bare.back());
        }
        const double importRate = double(rows) / bench::median(imported);
        const double bareRate = double(rows) / bench::median(bare);
        // At 1,000,000 rows, medians of 4 s for the import and 7 s for the loop give 250,000 and
        // 142,857 rows/s, a ratio of 1.75, which meets the goal.
        const double ratio = importRate / bareRate;
        std::printf("insert-all rows: %lld\n", static_cast<long long>(rows));
        std::printf("insert-all rows/s: %.0f\n", importRate);
        std::printf("bare insert rows/s: %.0f\n", bareRate);
        std::printf("insert-all ratio: %.3f (goal >= %.1f)\n", ratio, kInsertGoal);
        missed |= ratio < kInsertGoal;

        double perRow[2] = {0, 0};
        const int sizes[2] = {kSmallRows, kLargeRows};
        for (int s = 0; s < 2; ++s) {
            std::vector<double> times;
            for (int run = 0; run < 3; ++run) {
                // The half-filled table is needed afresh for each run, because the import before
                // it has changed which keys exist.
                fillHalf(db, QStringLiteral("IMP_U"), sizes[s]);
                times.push_back(viaImport(db, QStringLiteral("IMP_U"), sizes[s], qimUpdateOrInsert));
                std::fprintf(stderr, "run %d: update-or-insert of %d: %.2f s\n", run, sizes[s],
                             times.back());
            }
            perRow[s] = bench::median(times) / sizes[s];
            std::printf("update-or-insert us/row at %d: %.2f\n", sizes[s], perRow[s] * 1e6);
        }
        // 0.5 s for 20,000 rows is 25 us a row and 6 s for 200,000 is 30 us, so the scale is 1.2
        // and within the goal.
        const double scale = perRow[1] / perRow[0];
        std::printf("update-or-insert scale: %.3f (goal <= %.1f)\n", scale, kScaleGoal);
        missed |= scale > kScaleGoal;

        const std::pair<const char*, TSorrelMode> keyed[] = {{"insert-new", qimInsertNew},
                                                             {"delete", qimDelete}};
        const int keyedSizes[2] = {kKeyedSmallRows, kKeyedLargeRows};
        for (const auto& [name, mode] : keyed) {
            double keyedPerRow[2] = {0, 0};
            for (int s = 0; s < 2; ++s) {
                std::vector<double> times;
                for (int run = 0; run < 3; ++run) {
                    fillHalf(db, QStringLiteral("IMP_K"), keyedSizes[s]);
                    times.push_back(viaImport(db, QStringLiteral("IMP_K"), keyedSizes[s], mode));
                    std::fprintf(stderr, "run %d: %s of %d: %.2f s\n", run, name, keyedSizes[s],
                                 times.back());
                }
                keyedPerRow[s] = bench::median(times) / keyedSizes[s];
                std::printf("%s us/row at %d: %.2f\n", name, keyedSizes[s], keyedPerRow[s] * 1e6);
            }
            const double keyedScale = keyedPerRow[1] / keyedPerRow[0];
            std::printf("%s scale: %.3f (goal <= %.1f)\n", name, keyedScale, kScaleGoal);
            missed |= keyedScale > kScaleGoal;
        }
        db.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // Without --strict a missed goal shows in the printed figures alone and the exit code stays 0.
    return strict && missed ? 1 : 0;
}
