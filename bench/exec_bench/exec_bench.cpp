// exec_bench DB N: N single-row INSERTs through one prepared TFIBQuery in one
// transaction, and the same N rows through "isql-fb -i" of an N-line script;
// prints rows/s of each.
#include "bench/common/BenchDb.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

using namespace harlock;

// Runs the same inserts twice against one table and compares the times. The first run goes through
// the client classes in this process and is timed from after the prepare to the end of the commit.
// The second writes a script, hands it to a child process and is timed from its start to its exit.
// The table is emptied before each run, and the connection is closed before the child starts. An
// exception ends in the catch block with exit code 1, and missing arguments give 2.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: exec_bench DB N\n");
        return 2;
    }
    const QString dbName = QString::fromLocal8Bit(argv[1]);
    const int n = std::atoi(argv[2]);
    try {
        TpFIBDatabase db;
        bench::openOrCreate(db, dbName);
        {
            // The table is made in a transaction of its own and committed, so the statements
            // further down find it.
            TFIBTransaction tr;
            tr.SetDefaultDatabase(&db);
            tr.StartTransaction();
            if (!bench::tableExists(db, tr, QStringLiteral("EXEC_BENCH")))
                db.ExecuteImmediate(
                    QStringLiteral("create table EXEC_BENCH (id integer, name varchar(30), "
                                   "amount numeric(18,2), ts timestamp)"),
                    &tr);
            tr.Commit();
        }
        // Clears what an earlier run left: the rows isql commits below are not deleted at the end.
        db.ExecuteImmediate(QStringLiteral("delete from EXEC_BENCH")); // autocommitted

        TFIBTransaction tr;
        tr.SetDefaultDatabase(&db);
        tr.StartTransaction();
        TFIBQuery q;
        q.SetDatabase(&db);
        q.SetTransaction(&tr);
        q.SetSQLText(QStringLiteral("insert into EXEC_BENCH values (:id, :name, :amount, :ts)"));
        q.Prepare();
        // The parameters are looked up once, ahead of the timer, so the loop sets values without a
        // search by name.
        TFIBXSQLVAR& id = q.ParamByName(QStringLiteral("id"));
        TFIBXSQLVAR& name = q.ParamByName(QStringLiteral("name"));
        TFIBXSQLVAR& amount = q.ParamByName(QStringLiteral("amount"));
        TFIBXSQLVAR& ts = q.ParamByName(QStringLiteral("ts"));
        const TFIBTimeStamp stamp =
            *TFIBTimeStamp::fromString(QStringLiteral("2024-01-02 03:04:05.1234"));
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < n; ++i) {
            id.SetAsInteger(i);
            name.SetAsString(QStringLiteral("name %1").arg(i));
            // The value is i * 101 hundredths: i = 7 gives 707 with exponent -2, that is 7.07. The
            // cast comes before the product, which would overflow a 32-bit int from about 21
            // million rows on.
            amount.SetAsDecimal(TFIBDecimal{int64_t(i) * 101, -2});
            ts.SetAsTimeStamp(stamp);
            q.ExecQuery();
        }
        // The commit counts in the measured time because the script below ends with one too.
        tr.Commit();
        const double ours = double(timer.nsecsElapsed()) / 1e9;
        db.ExecuteImmediate(QStringLiteral("delete from EXEC_BENCH"));
        db.Close();

        QTemporaryDir dir;
        const QString script = dir.filePath(QStringLiteral("inserts.sql"));
        {
            // The block ends the life of the file object, which flushes and closes the script
            // before isql reads it.
            QFile f(script);
            if (!f.open(QIODevice::WriteOnly))
                throw std::runtime_error("cannot write the script");
            // Gives the same amounts as the first run, split into whole and fraction: i = 5 makes
            // 505, written as 5.05. Without the padding to two digits it would read 5.5.
            for (int i = 0; i < n; ++i)
                f.write(QStringLiteral("insert into EXEC_BENCH values (%1, 'name %1', %2.%3, "
                                       "'2024-01-02 03:04:05.1234');\n")
                            .arg(i)
                            .arg(int64_t(i) * 101 / 100)
                            .arg(int64_t(i) * 101 % 100, 2, 10, QLatin1Char('0'))
                            .toUtf8());
            f.write("commit;\n");
        }
        QProcess isql;
        isql.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        QElapsedTimer isqlTimer;
        isqlTimer.start();
        // The login reaches isql through ISC_USER and ISC_PASSWORD in its environment.
        isql.start(QStringLiteral("isql-fb"),
                   {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"),
                    QStringLiteral("-i"), script, dbName});
        // -1 waits without a limit; the default of 30 seconds could cut off a long script.
        if (!isql.waitForFinished(-1) || isql.exitCode() != 0) {
            std::fprintf(stderr, "isql-fb failed: %s\n", isql.readAllStandardOutput().constData());
            return 1;
        }
        const double theirs = double(isqlTimer.nsecsElapsed()) / 1e9;
        std::printf("rows: %d\n", n);
        std::printf("TFIBQuery rows/s: %.0f\n", double(n) / ours);
        std::printf("isql-fb rows/s: %.0f\n", double(n) / theirs);
        // This divides times, not rates: 4 s for isql against 2 s here prints 2.000, so above 1
        // means TFIBQuery was faster.
        std::printf("ratio: %.3f\n", theirs / ours);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
