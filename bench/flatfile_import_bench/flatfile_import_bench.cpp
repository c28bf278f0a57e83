// flatfile_import_bench DB ROWS [--strict]: the text and DBF imports, median of three runs.
// (a) A CSV of ROWS rows (integer, VARCHAR(40) with quotes and commas inside,
//     NUMERIC(18,2), DATE, TIMESTAMP) imported with the text import through the server's
//     dataset, committing every 1,000 rows, beside "isql-fb -q -i" running the same
//     INSERTs with a COMMIT every 1,000 rows on the emptied table; goal: at least 3 times
//     isql's rows/s.
// (b) The peak memory of that import at ROWS/10 and ROWS rows, each in a child process:
//     within 1.2 times.
// (c) A DBF table into a counting handler at ROWS/10 and ROWS rows: the time per row
//     within 1.25 times.
// With --strict a missed goal exits 1.
#include "bench/common/BenchDb.h"
#include "bench/common/BenchTiming.h"
#include "importkit/readers/Sorrel3ASCII.h"
#include "importkit/readers/Sorrel3DBF.h"
#include "platform/db/FIBDataSet.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtEndian>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <vector>

using namespace harlock;
using namespace harlock::bench;

namespace {

// Shared by the import's commit interval and the generated isql script, so both sides commit
// equally often; a different value on one side would make the rate ratio meaningless.
constexpr int kCommitEvery = 1000;
constexpr double kRateGoal = 3.0;
constexpr double kMemoryGoal = 1.2;
constexpr double kDbfGoal = 1.25;
const QString kTable = QStringLiteral("FLAT_IMPORT");

// One row as plain text, without quoting or escaping. Each writer adds what its own format needs,
// so the CSV, the script and the DBF carry the same data.
struct TRowText {
    QString Name;
    QString Amount;
    QString Day;
    QString Stamp;
};

// The row depends on i alone, so the separately written files agree row by row. For i = 125 it
// gives 125.25, 2026-03-14 (125 % 28 + 1) and 10:05:02 (125 % 60 minutes, 125 / 60 % 60 seconds).
TRowText rowText(int64_t i)
{
    TRowText r;
    // 21 characters plus the digits of i, so it stays within the 40 of the NAME column.
    r.Name = QStringLiteral("name %1, \"quoted\", more").arg(i);
    r.Amount = QStringLiteral("%1.%2").arg(i % 100000).arg(i % 100, 2, 10, QLatin1Char('0'));
    // Runs from 1 to 28, so the date is valid for every i.
    const int day = int(i % 28) + 1;
    r.Day = QStringLiteral("2026-03-%1").arg(day, 2, 10, QLatin1Char('0'));
    r.Stamp = r.Day + QStringLiteral(" 10:%1:%2").arg(int(i % 60), 2, 10, QLatin1Char('0')).arg(int(i / 60 % 60), 2, 10, QLatin1Char('0'));
    return r;
}

void writeCsv(const QString& path, int64_t rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the CSV");
    QByteArray block;
    for (int64_t i = 1; i <= rows; ++i) {
        const TRowText r = rowText(i);
        QString name = r.Name;
        // A quote inside a quoted CSV field is written twice: name 1, "quoted", more becomes "name
        // 1, ""quoted"", more".
        name.replace(QLatin1Char('"'), QStringLiteral("\"\""));
        block += (QString::number(i) + QLatin1String(",\"") + name + QLatin1String("\",") + r.Amount +
                  QLatin1Char(',') + r.Day + QLatin1Char(',') + r.Stamp + QLatin1String("\r\n"))
                     .toUtf8();
        // Writing out at about 1 MB keeps the buffer small whatever the row count; the rest goes
        // out after the loop.
        if (block.size() > (1 << 20)) {
            f.write(block);
            block.clear();
        }
    }
    f.write(block);
}

void writeIsqlScript(const QString& path, const QString& dbName, int64_t rows)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the script");
    // The script connects by itself, since runIsql passes no database. SET NAMES comes first
    // because it applies to connections made after it.
    QByteArray block = "SET NAMES UTF8;\nCONNECT '" + dbName.toUtf8() + "';\n";
    for (int64_t i = 1; i <= rows; ++i) {
        const TRowText r = rowText(i);
        QString name = r.Name;
        name.replace(QLatin1Char('\''), QStringLiteral("''"));
        // VALUES has no column list, so this order must match the columns in recreate. The one
        // call with all strings fills the places in a single pass, so a percent sign inside a
        // value would not be taken for a place.
        block += QStringLiteral("INSERT INTO %1 VALUES (%2, '%3', %4, '%5', '%6');\n")
                     .arg(kTable, QString::number(i), name, r.Amount, r.Day, r.Stamp)
                     .toUtf8();
        if (i % kCommitEvery == 0)
            block += "COMMIT;\n";
        if (block.size() > (1 << 20)) {
            f.write(block);
            block.clear();
        }
    }
    // Commits the last partial batch: 2,500 rows commit after 1,000 and 2,000, and the remaining
    // 500 here.
    block += "COMMIT;\n";
    f.write(block);
}

// A dBASE III table of the same columns (numbers and dates as the format writes them).
void writeDbf(const QString& path, int64_t rows)
{
    struct TField {
        const char* Name;
        char Type;
        uint8_t Length;
    };
    const TField fields[] = {{"ID", 'N', 10}, {"NAME", 'C', 40}, {"AMOUNT", 'N', 12}, {"DAY", 'D', 8}};
    QByteArray head(32, '\0');
    head[0] = 0x03;
    const int headerSize = 32 + 32 * int(std::size(fields)) + 1;
    // Starts at 1 for the deletion flag before the fields: 1 + 10 + 40 + 12 + 8 = 71 bytes a
    // record.
    int recordSize = 1;
    for (const TField& fd : fields)
        recordSize += fd.Length;
    // Row count, header size and record size, little-endian at fixed offsets. A reader finds
    // record n from the two sizes, so they must equal the bytes written below; here the header is
    // 32 + 4 * 32 + 1 = 161.
    qToLittleEndian<quint32>(quint32(rows), head.data() + 4);
    qToLittleEndian<quint16>(quint16(headerSize), head.data() + 8);
    qToLittleEndian<quint16>(quint16(recordSize), head.data() + 10);
    for (const TField& fd : fields) {
        QByteArray d(32, '\0');
        // Copies no terminator; the zero-filled descriptor supplies it.
        std::memcpy(d.data(), fd.Name, std::strlen(fd.Name));
        d[11] = fd.Type;
        d[16] = char(fd.Length);
        head += d;
    }
    // Ends the field descriptors; this is the + 1 in headerSize.
    head += '\r';
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw std::runtime_error("cannot write the DBF");
    f.write(head);
    QByteArray block;
    for (int64_t i = 1; i <= rows; ++i) {
        const TRowText r = rowText(i);
        // A blank flag marks the record as not deleted.
        block += ' ';
        // Pads but does not cut, so an ID of more than 10 digits would shift all later fields. The
        // name below is cut as well as padded.
        block += QByteArray::number(qlonglong(i)).rightJustified(10, ' ');
        block += r.Name.toLatin1().leftJustified(40, ' ', true);
        block += r.Amount.toLatin1().rightJustified(12, ' ');
        // 2026-03-14 becomes 20260314, exactly the 8 bytes of the date field.
        block += r.Day.toLatin1().replace('-', "");
        if (block.size() > (1 << 20)) {
            f.write(block);
            block.clear();
        }
    }
    block += '\x1a';
    f.write(block);
}

// Leaves an empty table, whether or not one existed. The import and the script both insert IDs
// from 1, so rows left from an earlier run would break the primary key.
void recreate(TpFIBDatabase& db)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    const bool exists = tableExists(db, tr, kTable);
    tr.Commit();
    if (exists)
        executeStatements(db, tr, {QStringLiteral("drop table ") + kTable});
    executeStatements(db, tr,
                      {QStringLiteral("create table %1 (ID integer not null primary key, "
                                      "NAME varchar(40), AMOUNT numeric(18,2), BORN date, "
                                      "STAMP timestamp)")
                           .arg(kTable)});
}

// ru_maxrss is in kilobytes on Linux and is a high-water mark that never falls within a process,
// which is why each measured import needs its own process.
double peakRssMB()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return double(usage.ru_maxrss) / 1024.0;
}

// The child: one CSV import into the table; "seconds rows rss" on stdout.
int runChild(const QString& dbName, const QString& csv)
{
    TpFIBDatabase db;
    openOrCreate(db, dbName);
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.SetTRParams({QStringLiteral("write"), QStringLiteral("nowait"),
                    QStringLiteral("read_committed"), QStringLiteral("rec_version")});
    tr.StartTransaction();
    TpFIBDataSet ds;
    ds.SetDatabase(&db);
    ds.SetTransaction(&tr);
    ds.SetSelectSQLText(QStringLiteral("select * from ") + kTable);
    ds.AutoUpdateOptions().UpdateTableName = kTable;
    TSorrel3ASCII r;
    r.SetFileName(csv);
    r.SetDataSet(&ds);
    r.SetComma(QLatin1Char(','));
    r.SetQuote(QLatin1Char('"'));
    r.SetEncoding(TSlCharsetEnums::ctUtf8);
    // Pairs a table column with a CSV field counted from 1, in the order writeCsv puts them.
    r.SetMap({QStringLiteral("ID=1"), QStringLiteral("NAME=2"), QStringLiteral("AMOUNT=3"),
              QStringLiteral("BORN=4"), QStringLiteral("STAMP=5")});
    // These formats mirror rowText, so parsing does not hang on the machine's locale; a change to
    // the texts there needs one here.
    r.Formats().SetDecimalSeparator(QLatin1Char('.'));
    r.Formats().SetThousandSeparator(QLatin1Char(' '));
    r.Formats().SetShortDateFormat(QStringLiteral("yyyy-mm-dd"));
    r.Formats().SetDateSeparator(QLatin1Char('-'));
    r.Formats().SetShortTimeFormat(QStringLiteral("hh:nn:ss"));
    r.SetCommitRecCount(kCommitEvery);
    // Keeps the transaction context, so the open dataset survives each batch; a plain Commit would
    // close its cursor.
    r.OnNeedCommit = [&tr](TSorrel3&) { tr.CommitRetaining(); };
    // Setup and connecting stay outside the time; opening the dataset, the import and the last
    // commit are inside.
    QElapsedTimer timer;
    timer.start();
    ds.Open();
    r.Execute();
    tr.Commit();
    const double secs = double(timer.nsecsElapsed()) / 1e9;
    // Failed rows do not change the exit code; main notices them by comparing the row counts.
    if (r.ErrorRecs() > 0)
        std::fprintf(stderr, "%d rows failed: %s\n", r.ErrorRecs(), qPrintable(r.LastErrorMessage()));
    std::printf("%.6f %d %.1f\n", secs, r.ImportedRecs(), peakRssMB());
    return 0;
}

// Filled by position from the child's line, so the member order must follow the printf in
// runChild.
struct TChildResult {
    double Seconds = 0;
    int64_t Rows = 0;
    double RssMB = 0;
};

// Starts this same program with --child, so the peak memory is that of one import and not of the
// parent's file writing. Messages on stderr pass through, while stdout is kept for the result.
TChildResult importInChild(const QString& dbName, const QString& csv)
{
    QProcess child;
    child.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--child"), dbName, csv});
    // Waits without a time limit; a child that cannot be started also ends up in the throw.
    if (!child.waitForFinished(-1) || child.exitCode() != 0)
        throw std::runtime_error("the import child failed");
    const QStringList parts =
        QString::fromLocal8Bit(child.readAllStandardOutput()).simplified().split(QLatin1Char(' '));
    if (parts.size() != 3)
        throw std::runtime_error("the import child printed no result");
    return {parts[0].toDouble(), parts[1].toLongLong(), parts[2].toDouble()};
}

// The time covers the whole process, including its start and connection.
double runIsql(const QString& script)
{
    QProcess isql;
    isql.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    isql.setStandardOutputFile(QProcess::nullDevice());
    QElapsedTimer timer;
    timer.start();
    isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-q"), QStringLiteral("-i"), script});
    if (!isql.waitForFinished(-1) || isql.exitCode() != 0)
        throw std::runtime_error("isql-fb failed");
    return double(timer.nsecsElapsed()) / 1e9;
}

// Rows go to the counting handler instead of a dataset, so no database takes part. The count is
// returned through rows.
double dbfSeconds(const QString& path, int64_t& rows)
{
    TSorrel3DBF r;
    r.SetFileName(path);
    r.SetImportDestination(qidUserDefined);
    r.SetMap({QStringLiteral("ID=ID"), QStringLiteral("NAME=NAME"), QStringLiteral("AMOUNT=AMOUNT"),
              QStringLiteral("DAY=DAY")});
    r.SetCommitRecCount(0);
    int64_t counted = 0;
    r.OnUserDefinedImport = [&counted](TSorrel3&, TSorrelRow&) { ++counted; };
    QElapsedTimer timer;
    timer.start();
    r.Execute();
    rows = counted;
    return double(timer.nsecsElapsed()) / 1e9;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QStringList args = app.arguments().mid(1);
    // Tested before the usage check; DB ROWS --strict also has three arguments, so the first one
    // decides.
    if (args.size() == 3 && args[0] == QLatin1String("--child")) {
        try {
            return runChild(args[1], args[2]);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: flatfile_import_bench DB ROWS [--strict]\n");
        return 2;
    }
    const QString dbName = args[0];
    const int64_t rows = args[1].toLongLong();
    const bool strict = args.size() > 2 && args[2] == QLatin1String("--strict");
    bool missed = false;
    try {
        QTemporaryDir dir;
        const QString csv = dir.filePath(QStringLiteral("rows.csv"));
        const QString tenthCsv = dir.filePath(QStringLiteral("tenth.csv"));
        const QString script = dir.filePath(QStringLiteral("rows.sql"));
        writeCsv(csv, rows);
        writeCsv(tenthCsv, rows / 10);
        writeIsqlScript(script, dbName, rows);
        TpFIBDatabase db;
        openOrCreate(db, dbName);

        std::vector<double> imported, isql;
        double rss = 0;
        // Import and isql alternate, so a slow spell on the machine tends to touch both medians.
        for (int run = 0; run < 3; ++run) {
            recreate(db);
            const TChildResult child = importInChild(dbName, csv);
            if (child.Rows != rows)
                std::fprintf(stderr, "imported %lld of %lld rows\n", static_cast<long long>(child.Rows),
                             static_cast<long long>(rows));
            imported.push_back(child.Seconds);
            // The highest peak of the three runs is set against a single run at a tenth of the
            // rows.
            rss = std::max(rss, child.RssMB);
            std::fprintf(stderr, "run %d: import %.2f s\n", run, imported.back());
            recreate(db);
            isql.push_back(runIsql(script));
            std::fprintf(stderr, "run %d: isql %.2f s\n", run, isql.back());
        }
        const double importRate = double(rows) / bench::median(imported);
        const double isqlRate = double(rows) / bench::median(isql);
        std::printf("csv import rows: %lld\n", static_cast<long long>(rows));
        std::printf("csv import rows/s: %.0f\n", importRate);
        std::printf("isql rows/s: %.0f\n", isqlRate);
        std::printf("csv import ratio: %.3f (goal >= %.1f)\n", importRate / isqlRate, kRateGoal);
        missed |= importRate / isqlRate < kRateGoal;

        // The last isql run left its rows, whose IDs the smaller file repeats.
        recreate(db);
        const double tenthRss = importInChild(dbName, tenthCsv).RssMB;
        std::printf("peak MB at %lld rows: %.1f\n", static_cast<long long>(rows / 10), tenthRss);
        std::printf("peak MB at %lld rows: %.1f\n", static_cast<long long>(rows), rss);
        std::printf("peak memory ratio: %.3f (goal <= %.1f)\n", rss / tenthRss, kMemoryGoal);
        missed |= rss / tenthRss > kMemoryGoal;

        const QString dbf = dir.filePath(QStringLiteral("rows.dbf"));
        const QString tenthDbf = dir.filePath(QStringLiteral("tenth.dbf"));
        writeDbf(dbf, rows);
        writeDbf(tenthDbf, rows / 10);
        double perRow[2] = {0, 0};
        const QString files[2] = {tenthDbf, dbf};
        for (int s = 0; s < 2; ++s) {
            std::vector<double> times;
            int64_t counted = 0;
            for (int run = 0; run < 3; ++run)
                times.push_back(dbfSeconds(files[s], counted));
            // The lower bound of 1 avoids a division by zero when no row was delivered.
            perRow[s] = bench::median(times) / double(std::max<int64_t>(1, counted));
            std::printf("dbf us/row at %lld: %.3f\n", static_cast<long long>(counted), perRow[s] * 1e6);
        }
        // Linear reading gives about 1: 2.0 us at a tenth and 2.4 us at full size give 1.2, which
        // passes.
        std::printf("dbf scale: %.3f (goal <= %.2f)\n", perRow[1] / perRow[0], kDbfGoal);
        missed |= perRow[1] / perRow[0] > kDbfGoal;
        db.Close();
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    // Without --strict a missed goal shows only in the printed figures.
    return strict && missed ? 1 : 0;
}
