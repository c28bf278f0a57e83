// import_bench DB [ROWS] [--strict]: a five-column CSV file of ROWS rows (default
// 1,000,000) into a table, in one run:
// - isql-fb -i on the equivalent INSERT script, and a bare prepared single-row INSERT loop;
// - the import worker in each import type (universal, single commands, batches), at
//   250,000 rows and at ROWS, with the longest GUI-thread stall and the peak memory.
// Goals: each import type at least 3 times isql's rows/s; the time per row and the memory at
// ROWS within 1.15 and 1.25 times those at 250,000 rows; no stall over 100 ms.
// With --wizard the same rows also go through the offscreen import wizard: its first page,
// the CSV page's Auto Fill and Run with its own worker (TIBImportDataThread), in each import
// type; then each type again, stopped at ROWS / 2 (or --stop-at N rows): the wizard idle
// within 1 s of Stop (a goal), and the table holding exactly the committed blocks (a wrong
// count always fails).
// import_bench --xls ROWS: a 20-column Excel 97-2003 workbook of ROWS rows (soffice writes
// it from a CSV) read by the bare workbook reader and shown on the import wizard's XLS page,
// median of three; goals: the page ready within 1.3 times the bare load, no GUI-thread stall
// over 100 ms while it reads (the workbook is read in the wizard's reading worker).
// Then the keyed modes insert-new and delete (universal, key ID) against a table holding the
// even keys, at N and 10 N rows (N 10,000, or --keyed N alone): the time per row at 10 N
// within 1.3 times that at N.
// With --strict a missed goal exits 1.
#include "bench/common/BenchDb.h"
#include "bench/common/BenchProgram.h"
#include "bench/common/BenchRegistration.h"
#include "bench/common/BenchTiming.h"
#include "dataio/import/CustomImportF.h"
#include "dataio/import/IBDataImportF.h"
#include "dataio/import/IBImportEngine.h"
#include "dataio/import/ImportProgressFm.h"
#include "importkit/xls/XlsFile.h"
#include "platform/db/MemData.h"
#include "platform/db/FIBDataSet.h"
#include "shell/dialogs/dnDialogs.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QProcess>
#include <QTableView>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>

using namespace harlock;

namespace {

// Times a CSV file's way into a Firebird table through isql, a bare insert loop, the import worker
// thread and, on request, the import wizard, and apart from these the loading of an Excel
// workbook. main takes one of three paths: the workbook test, the keyed modes alone, or the full
// run, where isql's and the bare loop's rates become the yardsticks for the worker. The CSV and
// the script hold the same values, and the table is made anew before each load. Worker and
// WizardRun pump events while the import thread works, so stalls and progress show as in the real
// program.
constexpr int64_t kSmallRows = 250000;
constexpr int64_t kKeyedRows = 10000;
constexpr double kKeyedScaleGoal = 1.3;
// Shared by the isql script, the bare loop and the import types other than batches, so that their
// commit costs are alike.
constexpr int kCommitEvery = 10000;
const QString kTable = QStringLiteral("IMPORT_BENCH");

// The resident memory of the process in KB (sampled during a run: its peak).
int64_t ResidentKb()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    // A line such as "VmRSS:    51234 kB" gives 51234: mid(6) drops the label, trimmed the
    // padding, and the first word left is the number. A file that cannot be read, or has no such
    // line, gives 0.
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// Writes the same rows twice, as CSV for the import and as INSERT statements for isql. The CSV has
// no heading line, and its column order is the one the map in Worker relies on.
void WriteFiles(const QString& csv, const QString& script, const QString& connection, int64_t rows)
{
    QFile c(csv), s(script);
    if (!c.open(QIODevice::WriteOnly) || !s.open(QIODevice::WriteOnly))
        throw std::runtime_error("cannot write the input files");
    // The script makes its own connection, since Isql passes no database on the command line. It
    // only connects, so the database has to exist before the script runs.
    s.write(QStringLiteral("CONNECT '%1';\nSET AUTODDL OFF;\n").arg(connection).toUtf8());
    for (int64_t i = 1; i <= rows; ++i) {
        const QByteArray id = QByteArray::number(i);
        const QByteArray amount = QByteArray::number(i % 1000) + ".25";
        // Month and day are not padded. Row 30 gives 30 % 12 + 1 = 7 and 30 % 28 + 1 = 3, so
        // 2026-7-3. Days stop at 28, which keeps each date valid in February too.
        const QByteArray date =
            "2026-" + QByteArray::number(i % 12 + 1) + "-" + QByteArray::number(i % 28 + 1);
        c.write(id + ";code " + id + ";" + amount + ";" + date + ";note of row " + id + "\n");
        s.write("INSERT INTO IMPORT_BENCH (ID, CODE, AMOUNT, STAMP, NOTE) VALUES (" + id +
                ", 'code " + id + "', " + amount + ", '" + date + "', 'note of row " + id +
                "');\n");
        if (i % kCommitEvery == 0)
            s.write("COMMIT;\n");
    }
    // Covers the rows after the last full block. When rows is a multiple of 10,000 it commits an
    // empty transaction, which does no harm.
    s.write("COMMIT;\n");
}

// Drops and creates the table, so each load starts without rows or old record versions from the
// load before. It must run between loads: the keys start at 1 each time and would clash with the
// primary key.
void Recreate(TpFIBDatabase& db)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    const bool exists = bench::tableExists(db, tr, kTable);
    tr.Commit();
    if (exists)
        bench::executeStatements(db, tr, {QStringLiteral("drop table ") + kTable});
    bench::executeStatements(
        db, tr,
        {QStringLiteral("create table %1 (ID integer not null primary key, CODE varchar(20), "
                        "AMOUNT numeric(18,2), STAMP date, NOTE varchar(40))")
             .arg(kTable)});
}

// Seconds for isql to run the script, with the start of the process and its connection included.
// Against a long script these are small, but with few rows they weigh on the rate.
double Isql(const QString& script)
{
    QElapsedTimer timer;
    timer.start();
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"), script});
    // -1 waits without a time limit, as a million statements may take long. waitForFinished is
    // also false when isql-fb could not be started, so a missing program ends here as well.
    if (!isql.waitForFinished(-1) || isql.exitCode() != 0)
        throw std::runtime_error("isql failed: " + isql.readAllStandardError().toStdString());
    return double(timer.nsecsElapsed()) / 1e9;
}

// Seconds for one prepared INSERT executed row by row. The single-command import type is held
// against this figure, as both send a statement for each row.
double BareLoop(TpFIBDatabase& db, int64_t rows)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    TFIBQuery q;
    q.SetDatabase(&db);
    q.SetTransaction(&tr);
    q.SetSQLText(
        QStringLiteral("insert into %1 (ID, CODE, AMOUNT, STAMP, NOTE) values (?, ?, ?, ?, ?)")
            .arg(kTable));
    QElapsedTimer timer;
    timer.start();
    q.Prepare();
    for (int64_t i = 1; i <= rows; ++i) {
        // The markers have no names, so the indexes 0 to 4 must follow the column order in the
        // INSERT text.
        q.Params(0).SetAsInt64(i);
        q.Params(1).SetAsString(QStringLiteral("code %1").arg(i));
        q.Params(2).SetAsDouble(double(i % 1000) + 0.25);
        // The same unpadded date text as in WriteFiles, so that the loop stores what isql stores.
        q.Params(3).SetAsTextLiteral(QStringLiteral("2026-%1-%2").arg(i % 12 + 1).arg(i % 28 + 1));
        q.Params(4).SetAsString(QStringLiteral("note of row %1").arg(i));
        q.ExecQuery();
        // The transaction stays open after CommitRetaining, so the prepared statement can be
        // executed again straight away.
        if (i % kCommitEvery == 0)
            tr.CommitRetaining();
    }
    tr.Commit();
    return double(timer.nsecsElapsed()) / 1e9;
}

// The table with the even keys of 1..rows.
void FillEven(TpFIBDatabase& db, int64_t rows)
{
    Recreate(db);
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    TFIBQuery q;
    q.SetDatabase(&db);
    q.SetTransaction(&tr);
    q.SetSQLText(QStringLiteral("insert into %1 (ID, CODE) values (?, 'old')").arg(kTable));
    q.Prepare();
    // For rows = 10 the keys are 2, 4, 6, 8 and 10. A CSV with keys 1 to 10 then finds half of
    // them present, so insert-new has five rows to add and delete has five to remove. The columns
    // not named in the INSERT stay null.
    for (int64_t i = 2; i <= rows; i += 2) {
        q.Params(0).SetAsInt64(i);
        q.ExecQuery();
    }
    tr.Commit();
}

// The rows of one committed block in an import type.
int BlockRows(TImportModeType type)
{
    return type == imtBatchInsert ? 1000 : kCommitEvery;
}

// Stands in for the wizard as the owner of the import thread, answering its questions without any
// dialog. GetImportEngine hands out the address of a member, so the owner must outlive the thread
// that uses it.
class TBenchOwner : public IImportThreadOwner {
public:
    TImportEngine* GetImportEngine() override { return &Engine; }
    std::unique_ptr<TImportEngine> CreateImportEngine() override
    {
        return std::make_unique<TIBImportEngine>();
    }
    TMetaDatabase* GetImportDatabase() override { return Database; }
    // Nothing to build: Worker writes the map into the engine itself before the thread starts.
    void BuildEngineMap(TImportEngine&) override {}
    TSlCharsetType GetCharsetIndex(TImportType) override { return TSlCharsetEnums::ctUtf8; }
    // Worker reads this flag after it has waited for the thread, so the thread's write is complete
    // by then.
    void SetRunFailed() override { Failed = true; }
    bool AskCommitTransaction() override { return true; }
    TIBImportEngine Engine;
    TMetaDatabase* Database = nullptr;
    bool Failed = false;
};

// Supplies the import thread with a destination dataset and with commit and rollback on the
// database's internal transaction. The casts in Ib need the owner's database to be a TIFDatabase,
// which Worker's parameter type ensures.
class TBenchThread : public TImportDataThread {
public:
    using TImportDataThread::TImportDataThread;

protected:
    TIFDatabase* Ib() const { return qobject_cast<TIFDatabase*>(Database()); }
    void CreateDestination() override
    {
        FDestination.reset(Ib()->CreateDataSet(QStringLiteral("SELECT * FROM ") + kTable));
    }
    // Ends the current block and, when block is set, opens a transaction for the next one. This is
    // a full commit and not a retaining one, hence the new StartTransaction. Checking Active first
    // lets it be called when no transaction is open.
    void CommitWork(bool block) override
    {
        TFIBTransaction* tr = Ib()->GetInternalTransaction();
        if (tr->Active())
            tr->Commit();
        if (block)
            tr->StartTransaction();
    }
    // Undoes the open block and starts no new transaction. Blocks already committed stay in the
    // table.
    void RollbackWork() override
    {
        TFIBTransaction* tr = Ib()->GetInternalTransaction();
        if (tr->Active())
            tr->Rollback();
    }
};

struct TRun {
    double Seconds = 0;
    // In milliseconds, as the limit of 100 in main expects, whereas Seconds is in seconds.
    double Stall = 0;
    int64_t PeakKb = 0;
    int Inserted = 0;
    double StopToIdleMs = -1; // from Stop to the wizard's idle state; -1 without a Stop
};

// Imports the first rows lines of the CSV on a worker thread while this thread plays the GUI
// thread. The destination table must be ready beforehand. Throws if the owner was told of a
// failure or the frame counted errors, so a returned TRun stands for a run without reported
// errors.
TRun Worker(TIFDatabase* db, TImportModeType type, const QString& csv, int64_t rows,
            TSorrelMode mode = qimInsertAll)
{
    TBenchOwner owner;
    owner.Database = db;
    TIBImportEngine& e = owner.Engine;
    e.SetImportType(itCSV);
    e.FileName = csv;
    e.Delimiter = QLatin1Char(';');
    e.TableName = kTable;
    e.ImportModeType = type;
    // Each entry ties a table field to a CSV column counted from 1, in the order WriteFiles uses.
    e.Map = {QStringLiteral("ID=1"), QStringLiteral("CODE=2"), QStringLiteral("AMOUNT=3"),
             QStringLiteral("STAMP=4"), QStringLiteral("NOTE=5")};
    e.Formats()->DecimalSeparator = QLatin1Char('.');
    e.Formats()->ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    e.Formats()->DateSeparator = QLatin1Char('-');
    e.Options()->CommitRecCount = BlockRows(type);
    // With this off the record count applies, so one large CSV serves the smaller sizes too: the
    // 250,000-row run reads the start of the same file.
    e.Options()->ImportAllRecords = false;
    e.Options()->ImportRecCount = int(rows);
    e.Options()->ImportMode = mode;
    // The key is set for insert-all as well, though it matters to the modes that look rows up.
    e.Options()->KeyColumns = {QStringLiteral("ID")};
    TImportProgressFrame frame;
    frame.show();
    // Lets the frame finish showing before the meter and the timer start, so its first painting
    // does not count as a stall of the import.
    QCoreApplication::processEvents();
    // Declared after owner and frame, so it is destroyed before either of the objects it points
    // to.
    TBenchThread thread(&owner, &frame);
    bench::TStallMeter probe;
    QElapsedTimer timer;
    QElapsedTimer sample;
    probe.Start();
    timer.start();
    sample.start();
    TRun run;
    thread.start();
    while (!thread.isFinished()) {
        // The thread's progress reaches the frame through this event loop, and the stall meter
        // observes the same loop. A plain wait here would block both for the whole run.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        // Reading /proc on each turn would add load of its own, so memory is sampled about ten
        // times a second. A run shorter than 100 ms gets its one sample after the loop.
        if (sample.elapsed() >= 100) {
            run.PeakKb = std::max(run.PeakKb, ResidentKb());
            sample.restart();
        }
    }
    thread.wait();
    run.Seconds = double(timer.nsecsElapsed()) / 1e9;
    // The last progress events may still be queued when the thread ends. They are delivered now,
    // so that the counts read from the frame below are final.
    QCoreApplication::sendPostedEvents();
    run.Stall = probe.Stop();
    run.PeakKb = std::max(run.PeakKb, ResidentKb());
    run.Inserted = frame.Inserted();
    if (owner.Failed || frame.Errors() > 0)
        throw std::runtime_error("the import failed: " +
                                 frame.ErrorLines().join(u'\n').toStdString());
    return run;
}

// Insert-new and delete at keyed and 10 keyed rows, median of three each; whether the
// time per row at the larger size is within the goal.
bool KeyedModes(TpFIBDatabase& fib, TIFDatabase* db, const QString& csv, int64_t keyed)
{
    bool met = true;
    const std::pair<TSorrelMode, const char*> modes[] = {{qimInsertNew, "insert-new"},
                                                         {qimDelete, "delete"}};
    for (const auto& [mode, name] : modes) {
        double perRow[2] = {0, 0};
        const int64_t sizes[2] = {keyed, keyed * 10};
        for (int s = 0; s < 2; ++s) {
            std::vector<double> times;
            for (int run = 0; run < 3; ++run) {
                // Refilled before each run, because insert-new leaves no key missing and delete
                // leaves no matching key behind. A second run on the same table would measure
                // different work.
                FillEven(fib, sizes[s]);
                times.push_back(Worker(db, imtUniversal, csv, sizes[s], mode).Seconds);
            }
            perRow[s] = bench::median(times) / double(sizes[s]);
            std::printf("%s: us/row at %lld rows %.2f\n", name, static_cast<long long>(sizes[s]),
                        perRow[s] * 1e6);
        }
        // With 10,000 rows in 0.4 s (40 us each) and 100,000 in 4.8 s (48 us each) the scale is
        // 1.2, inside the goal of 1.3.
        const double scale = perRow[1] / perRow[0];
        std::printf("%s: per-row time at %lld vs %lld rows %.2fx (goal %.1fx)\n", name,
                    static_cast<long long>(sizes[1]), static_cast<long long>(sizes[0]), scale,
                    kKeyedScaleGoal);
        met = met && scale <= kKeyedScaleGoal;
    }
    return met;
}

// The same run from the wizard's first page: the file read on Next, Auto Fill, Run. With
// stopAt the run is stopped as the Stop button does it (the question answered Yes) once the
// progress shows that many rows inserted.
TRun WizardRun(TIFDatabase* db, TImportModeType type, const QString& csv, int64_t rows,
               int64_t stopAt = 0)
{
    TfmIBDataImport wizard;
    wizard.AfterConstruction();
    wizard.Prepare(db, kTable, {});
    // The type is set before the file name and Next, because the page that Next opens depends on
    // it.
    wizard.ImportTypeChanged(itCSV);
    wizard.edFileName->setText(csv);
    TImportEngine* e = wizard.Engine();
    e->Delimiter = QLatin1Char(';');
    e->ImportModeType = type;
    e->Formats()->DecimalSeparator = QLatin1Char('.');
    e->Formats()->ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    e->Formats()->DateSeparator = QLatin1Char('-');
    e->Options()->CommitRecCount = BlockRows(type);
    // Committing block by block is what makes the row count after a Stop predictable: main expects
    // whole blocks in the table.
    e->Options()->CommitType = ctCommitEachBlock;
    e->Options()->ImportAllRecords = false;
    e->Options()->ImportRecCount = int(rows);
    wizard.show();
    QCoreApplication::processEvents();
    wizard.Next();
    // Landing on another page means Next did not accept the file. Without this check AutoFill
    // would work on a page with nothing read.
    if (wizard.ActivePageIndex() != ipCSVOptions)
        throw std::runtime_error("the wizard did not read the file");
    wizard.CSVPage->AutoFill();
    // Steps through the remaining pages with their current settings. Reading and mapping are done
    // here, ahead of the timer, so Seconds covers the run itself.
    while (wizard.ActivePageIndex() < ipFinish)
        wizard.Next();
    bench::TStallMeter probe;
    QElapsedTimer timer;
    QElapsedTimer sample;
    TRun run;
    probe.Start();
    timer.start();
    sample.start();
    QElapsedTimer stopping;
    wizard.Run();
    // Both conditions are needed for idle: the thread has to be finished and the wizard must have
    // left its processing state. The time after a Stop is measured to this point.
    while (!wizard.ThreadFinished || wizard.IsProcessing()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (sample.elapsed() >= 100) {
            run.PeakKb = std::max(run.PeakKb, ResidentKb());
            sample.restart();
        }
        // stopping is valid once started, so the Stop is issued a single time. The count is looked
        // at between event turns and may already be past stopAt, which is why main works from the
        // rows inserted and not from stopAt.
        if (stopAt > 0 && !stopping.isValid() && wizard.ImportProgressFrame->Inserted() >= stopAt) {
            const auto previous = MessageFormShowHook;
            // Answers the question box with Yes. The zero timer fires from the event loop the box
            // runs, after it is shown; calling done directly in the hook would come too early.
            // With box as the context, the call is dropped if the box is gone.
            MessageFormShowHook = [](QWidget* form) {
                if (auto* box = qobject_cast<TMessageForm*>(form))
                    QTimer::singleShot(0, box, [box] { box->done(mrYes); });
            };
            // Started before Stop, so the time for the question and its answer counts toward the
            // one-second goal.
            stopping.start();
            wizard.Stop();
            // Put back at once, so that later message forms are not answered by this hook.
            MessageFormShowHook = previous;
        }
    }
    if (stopping.isValid())
        run.StopToIdleMs = bench::ms(stopping);
    run.Seconds = double(timer.nsecsElapsed()) / 1e9;
    QCoreApplication::sendPostedEvents();
    run.Stall = probe.Stop();
    run.Inserted = wizard.ImportProgressFrame->Inserted();
    // Happens when the rows run out before the count is seen at stopAt, for example when --stop-at
    // is larger than ROWS. The figures would then say nothing about stopping.
    if (stopAt > 0 && !stopping.isValid())
        throw std::runtime_error("the wizard's import ended before it could be stopped");
    if (wizard.RunFailed || wizard.ImportProgressFrame->Errors() > 0)
        throw std::runtime_error(
            "the wizard's import failed: " +
            wizard.ImportProgressFrame->ErrorLines().join(u'\n').toStdString());
    return run;
}

constexpr int kXlsCols = 20;
constexpr double kXlsPageGoal = 1.3;

// A workbook of rows x 20 columns: numbers, texts and dates.
QString WriteWorkbook(const QTemporaryDir& dir, int rows)
{
    const QString csv = dir.filePath(QStringLiteral("sheet.csv"));
    QFile f(csv);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the CSV");
    QByteArray block;
    for (int r = 1; r <= rows; ++r) {
        // The kinds of value repeat every four columns. Row 3 starts 3, text 3/1, 2.75 (3 * 0.25 +
        // 2) and 2026-03-04, and column 4 is a number again: 3 * 5 = 15. No value contains a
        // comma, so nothing needs quoting.
        for (int c = 0; c < kXlsCols; ++c) {
            if (c > 0)
                block += ',';
            switch (c % 4) {
            case 0:
                block += QByteArray::number(r * (c + 1));
                break;
            case 1:
                block += "text " + QByteArray::number(r) + "/" + QByteArray::number(c);
                break;
            case 2:
                block += QByteArray::number(r * 0.25 + c);
                break;
            default:
                block += "2026-03-" + QByteArray::number(r % 28 + 1).rightJustified(2, '0');
                break;
            }
        }
        block += '\n';
        // Writes in pieces of a little over 1 MiB, which keeps memory flat for many rows. The
        // remainder is written after the loop.
        if (block.size() > (1 << 20)) {
            f.write(block);
            block.clear();
        }
    }
    f.write(block);
    // Closing flushes the file. soffice runs as another process and would otherwise see a CSV cut
    // short.
    f.close();
    QProcess soffice;
    // A profile inside the temporary directory keeps this soffice apart from one the user has
    // open, which would otherwise lock the shared profile or take over the request.
    soffice.start(
        QStringLiteral("soffice"),
        {QStringLiteral("-env:UserInstallation=file://") + dir.filePath(QStringLiteral("profile")),
         QStringLiteral("--headless"), QStringLiteral("--convert-to"),
         QStringLiteral("xls:MS Excel 97"), QStringLiteral("--outdir"), dir.path(), csv});
    // Waits up to ten minutes. Running out of time and failing to start both give false here.
    if (!soffice.waitForFinished(600000) || soffice.exitCode() != 0)
        throw std::runtime_error("soffice did not convert the CSV");
    const QString out = dir.filePath(QStringLiteral("sheet.xls"));
    // The exit code alone does not prove a conversion, so the file itself is looked for. soffice
    // names it after the CSV, hence sheet.xls.
    if (!QFile::exists(out))
        throw std::runtime_error("soffice wrote no workbook");
    return out;
}

// The bare reader and the XLS page over the same workbook.
bool XlsRows(int rows)
{
    // Owns the directory that holds the CSV, the workbook and the soffice profile, so it has to
    // live until the last run has read the workbook.
    bench::TBenchProgram program;
    const QString book = WriteWorkbook(program.Dir(), rows);
    std::vector<double> bare, page;
    double stall = 0;
    int gridRows = 0;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        auto file = std::make_unique<sorrel::TxlsFile>();
        file->SetFileName(book);
        file->Load();
        bare.push_back(bench::ms(timer));
        if (!file->Loaded() || file->Workbook().WorkSheetCount() < 1)
            throw std::runtime_error("the workbook did not load");
        // Freed outside the timing, as the page keeps its workbook.
        file.reset();

        // An in-memory target with text fields F1 to F20, one for each workbook column, so this
        // test needs no database.
        TdxMemData destination;
        for (int c = 1; c <= kXlsCols; ++c)
            destination.AddField(QStringLiteral("F%1").arg(c), ftString, 40);
        destination.Open();
        TfmIBDataImport wizard;
        wizard.AfterConstruction();
        wizard.UseDestination(&destination, false, kTable);
        wizard.ImportTypeChanged(itXLS);
        wizard.edFileName->setText(book);
        wizard.resize(1000, 640);
        wizard.show();
        QCoreApplication::processEvents();
        bench::TStallMeter probe;
        probe.Start();
        // Restarted after the wizard is built and shown, so the page time covers Next, the reading
        // and the first painting.
        timer.restart();
        wizard.Next();
        if (wizard.ActivePageIndex() != ipXLSOptions || !wizard.XLSPage->ActiveGrid())
            throw std::runtime_error("the wizard did not show the workbook");
        // Ready once the first sheet is painted.
        wizard.XLSPage->ActiveGrid()->viewport()->repaint();
        page.push_back(bench::ms(timer));
        // Keeps the worst stall of the three runs, since a median would hide a single long freeze.
        stall = std::max(stall, probe.Stop());
        gridRows = wizard.XLSPage->ActiveGrid()->model()->rowCount();
    }
    // The lower bound of 0.001 ms keeps the division defined if the bare load measures as zero.
    const double ratio = bench::median(page) / std::max(0.001, bench::median(bare));
    std::printf("xls rows %d, columns %d, grid rows %d\n", rows, kXlsCols, gridRows);
    std::printf("xls: bare workbook load %.0f ms (median of 3)\n", bench::median(bare));
    std::printf("xls: XLS page ready %.0f ms, %.2fx the bare load (goal %.1fx)\n",
                bench::median(page), ratio, kXlsPageGoal);
    std::printf("xls: longest GUI-thread stall %.0f ms (goal under 100 ms)\n", stall);
    return ratio <= kXlsPageGoal && stall < 100;
}

} // namespace

int main(int argc, char** argv)
{
    // Qt reads the variable while QApplication is constructed, so it must be set before that. A
    // platform chosen by the caller is respected.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Line buffering makes results appear as they come when stdout goes to a file or a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    bool strict = false;
    bool throughWizard = false;
    int64_t stopRows = 0;
    int64_t keyedOnly = 0;
    std::vector<QString> args;
    int xlsRows = 0;
    // Options may stand anywhere, and what is left over becomes DB and ROWS in that order. Counts
    // are raised to at least 1, so text that is not a number, which converts to 0, turns into 1
    // and still selects its mode.
    for (int i = 1; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--strict")
            strict = true;
        else if (QByteArray(argv[i]) == "--xls" && i + 1 < argc)
            xlsRows = std::max(1, QByteArray(argv[++i]).toInt());
        else if (QByteArray(argv[i]) == "--keyed" && i + 1 < argc)
            keyedOnly = std::max<int64_t>(1, QByteArray(argv[++i]).toLongLong());
        else if (QByteArray(argv[i]) == "--wizard")
            throughWizard = true;
        else if (QByteArray(argv[i]) == "--stop-at" && i + 1 < argc)
            stopRows = std::max<int64_t>(1, QByteArray(argv[++i]).toLongLong());
        else
            args.push_back(QString::fromLocal8Bit(argv[i]));
    }
    // Handled ahead of the check for DB, because the workbook test uses no database.
    if (xlsRows > 0) {
        try {
            const bool xlsMet = XlsRows(xlsRows);
            std::printf("goals %s\n", xlsMet ? "met" : "missed");
            return strict && !xlsMet ? 1 : 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "import_bench: %s\n", e.what());
            return 1;
        }
    }
    if (args.empty()) {
        std::fprintf(
            stderr,
            "usage: import_bench DB [ROWS] [--wizard [--stop-at N]] [--strict] | DB --keyed N "
            "[--strict] | --xls ROWS [--strict]\n");
        return 2;
    }
    const QString connection = args[0];
    if (keyedOnly > 0) {
        try {
            bench::TBenchProgram program;
            const QString csv = program.Dir().filePath(QStringLiteral("rows.csv"));
            // Sized for the larger of the two runs, ten times N; the smaller run stops after N
            // rows of it.
            WriteFiles(csv, program.Dir().filePath(QStringLiteral("rows.sql")), connection,
                       keyedOnly * 10);
            TpFIBDatabase fib;
            // Opened first, so the database exists when the registration connects to it.
            bench::openOrCreate(fib, connection);
            std::unique_ptr<TIFDatabase> db = bench::connectedRegistration(connection);
            const bool keyedMet = KeyedModes(fib, db.get(), csv, keyedOnly);
            std::printf("goals %s\n", keyedMet ? "met" : "missed");
            db->Disconnect();
            return strict && !keyedMet ? 1 : 0;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "import_bench: %s\n", e.what());
            return 1;
        }
    }
    const int64_t rows = args.size() > 1 ? std::max<int64_t>(1, args[1].toLongLong()) : 1000000;
    // With ROWS at 250,000 or less both sizes are equal, and the two ratios then compare runs of
    // the same length.
    const int64_t small = std::min(rows, kSmallRows);
    bool met = true;
    bool countsRight = true;
    try {
        bench::TBenchProgram program;
        const QString csv = program.Dir().filePath(QStringLiteral("rows.csv"));
        const QString script = program.Dir().filePath(QStringLiteral("rows.sql"));
        WriteFiles(csv, script, connection, rows);
        TpFIBDatabase fib;
        // This has to come before Isql, whose script connects to the database but does not create
        // it.
        bench::openOrCreate(fib, connection);
        Recreate(fib);
        const double isqlRate = double(rows) / Isql(script);
        Recreate(fib);
        const double bareRate = double(rows) / BareLoop(fib, rows);
        std::printf("rows %lld\n", static_cast<long long>(rows));
        std::printf("isql -i rows/s %.0f\n", isqlRate);
        std::printf("bare prepared insert rows/s %.0f (%.2fx isql)\n", bareRate,
                    bareRate / isqlRate);
        // A second connection, used by the import, while fib goes on preparing and counting the
        // table between runs.
        std::unique_ptr<TIFDatabase> db = bench::connectedRegistration(connection);
        const std::pair<TImportModeType, const char*> types[] = {
            {imtUniversal, "universal"},
            {imtSingleCommands, "single commands"},
            {imtBatchInsert, "batches"}};
        for (const auto& [type, name] : types) {
            Recreate(fib);
            const TRun atSmall = Worker(db.get(), type, csv, small);
            Recreate(fib);
            const TRun atRows = Worker(db.get(), type, csv, rows);
            const double rate = double(rows) / atRows.Seconds;
            // 1,000,000 rows in 10 s are 10 us a row and 250,000 in 2.4 s are 9.6 us, which gives
            // 1.04 against the limit of 1.15.
            const double timeRatio =
                (atRows.Seconds / double(rows)) / (atSmall.Seconds / double(small));
            // The figures are those of the whole process, so the small run goes first to give the
            // base the large one is compared with. Raising both to at least 1 avoids dividing by
            // zero.
            const double memoryRatio = double(std::max<int64_t>(1, atRows.PeakKb)) /
                                       double(std::max<int64_t>(1, atSmall.PeakKb));
            const double stall = std::max(atSmall.Stall, atRows.Stall);
            // One round trip a row is the single-command mode's limit: its goal is the bare
            // prepared-insert loop of this run, the others' three times isql.
            const bool single = type == imtSingleCommands;
            std::printf("%s: rows/s %.0f (%.2fx isql%s), inserted %d\n", name, rate,
                        rate / isqlRate, single ? "" : ", goal 3x", atRows.Inserted);
            if (single)
                std::printf("%s: %.2fx the bare prepared insert loop's rows/s (goal 0.9x)\n", name,
                            rate / bareRate);
            std::printf("%s: per-row time at %lld vs %lld rows %.2fx (goal 1.15x)\n", name,
                        static_cast<long long>(rows), static_cast<long long>(small), timeRatio);
            std::printf(
                "%s: peak memory %lld KB at %lld rows, %lld KB at %lld rows, %.2fx (goal 1.25x)\n",
                name, static_cast<long long>(atSmall.PeakKb), static_cast<long long>(small),
                static_cast<long long>(atRows.PeakKb), static_cast<long long>(rows), memoryRatio);
            std::printf("%s: longest GUI-thread stall %.0f ms (goal under 100 ms)\n", name, stall);
            // The row count is part of the goal, so a fast run that inserted too few rows is a
            // miss.
            met = met && (single ? rate >= 0.9 * bareRate : rate >= 3 * isqlRate) &&
                  timeRatio <= 1.15 && memoryRatio <= 1.25 && stall < 100 &&
                  atRows.Inserted == rows;
        }
        {
            QString keyedCsv = csv;
            // The keyed modes need 100,000 rows. A shorter main CSV would end early and make the
            // larger size look faster than it is, so a longer file is written for them.
            if (rows < kKeyedRows * 10) {
                keyedCsv = program.Dir().filePath(QStringLiteral("keyed.csv"));
                WriteFiles(keyedCsv, program.Dir().filePath(QStringLiteral("keyed.sql")),
                           connection, kKeyedRows * 10);
            }
            // KeyedModes stands on the left so that it runs and prints its figures even after an
            // earlier miss; the other way round && would skip it.
            met = KeyedModes(fib, db.get(), keyedCsv, kKeyedRows) && met;
        }
        if (throughWizard)
            for (const auto& [type, name] : types) {
                Recreate(fib);
                const TRun run = WizardRun(db.get(), type, csv, rows);
                const double rate = double(rows) / run.Seconds;
                std::printf("wizard, %s: rows/s %.0f (%.2fx isql, goal 3x), inserted %d, longest "
                            "GUI-thread "
                            "stall %.0f ms (goal under 100 ms)\n",
                            name, rate, rate / isqlRate, run.Inserted, run.Stall);
                met = met && rate >= 3 * isqlRate && run.Stall < 100 && run.Inserted == rows;
            }
        if (throughWizard)
            for (const auto& [type, name] : types) {
                // Stop halfway: the wizard is idle within a second, and the table holds the
                // blocks committed before the Stop, the open block rolled back.
                Recreate(fib);
                // Without --stop-at the Stop comes at half of the rows, and at 1 when ROWS is 1.
                const int64_t stopAt = stopRows > 0 ? stopRows : std::max<int64_t>(1, rows / 2);
                const TRun run = WizardRun(db.get(), type, csv, rows, stopAt);
                const int64_t block = BlockRows(type);
                const int64_t inTable = bench::countRows(fib, kTable);
                // Integer division drops the open block. With 504,321 rows inserted, blocks of
                // 10,000 give 500,000 and batches of 1,000 give 504,000.
                const int64_t committed = run.Inserted / block * block;
                std::printf("wizard, %s, Stop at %lld rows: idle %.0f ms after Stop (goal under "
                            "1000 ms), inserted %d, in the table %lld, committed blocks of %lld "
                            "rows %lld\n",
                            name, static_cast<long long>(stopAt), run.StopToIdleMs, run.Inserted,
                            static_cast<long long>(inTable), static_cast<long long>(block),
                            static_cast<long long>(committed));
                // A difference means that rows of a rolled-back block remained or that committed
                // ones were lost. It is kept apart from met, as it concerns correctness and not
                // speed.
                if (inTable != committed) {
                    std::fprintf(stderr,
                                 "import_bench: after Stop the table holds %lld rows, not the "
                                 "%lld of the committed blocks\n",
                                 static_cast<long long>(inTable),
                                 static_cast<long long>(committed));
                    countsRight = false;
                }
                met = met && run.StopToIdleMs < 1000;
            }
        std::printf("goals %s\n", met ? "met" : "missed");
        db->Disconnect();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "import_bench: %s\n", e.what());
        return 1;
    }
    // Checked ahead of strict, so a wrong count fails the program with or without that option.
    if (!countsRight)
        return 1;
    return strict && !met ? 1 : 0;
}
