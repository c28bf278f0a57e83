// Extracting a whole database (definitions, data, privileges) into a script,
// against the time `isql -x` takes to extract the same database.
//
//   extract_bench <host:/database path> <output script> [--create | --small]
//                 [--runs N] [--roundtrip <host:/path of a new database>]
//
// The extraction and isql -x run in turn N times (default 3); the last line gives the
// medians, their ratio and the goal (at most isql's time).
//
// With --roundtrip the script is run by isql into a new database, that one is
// extracted too, and the line "round trip equal" tells whether both scripts
// are the same (the names the server gives unnamed keys' indices aside).
//
// With --small a database without tables gets a schema the size of a classic
// example database: 10 tables, 4 views, 4 procedures, 4 triggers, 3
// generators, 3 exceptions, 3 domains, 2 roles with grants (about 40 objects)
// and 265 rows.
//
// The extraction is timed from connecting to disconnecting (isql -x is timed
// as a whole process), and the attachments of the process are counted while
// the extraction runs.
//
// With --create a database without tables gets 500 tables with 2 indices, a
// foreign key and a trigger each (1,000 indices besides the keys, 500 foreign
// keys, 500 triggers) and a few rows. The login comes from ISC_USER and ISC_PASSWORD (isql reads
// the same variables).

#include "bench/common/BenchDb.h"
#include "bench/common/BenchRegistration.h"
#include "bench/common/ExtractSchema.h"
#include "ddl/IBExtractMetadata.h"
#include "ibmodel/IBMeta.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <algorithm>
#include <cstdio>
#include <vector>

using namespace harlock;
using namespace harlock::bench;

namespace {

// Fills a database that has no COUNTRY table yet: one list of definitions is executed first, then
// one list of inserts that depends on them. Both lists are ordered by dependency, so a new table
// or row has to go after everything it references.
void CreateSmallSchema(const QString& connection)
{
    TpFIBDatabase db;
    openOrCreate(db, connection);
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    // COUNTRY stands for the whole schema here. If it exists, the function returns without adding
    // or changing anything, so passing --small again on the same database does not insert
    // duplicate keys.
    const bool exists = tableExists(db, tr, QStringLiteral("COUNTRY"));
    tr.Commit();
    if (exists)
        return;
    // The order matters: domains and generators come before the tables, procedures and triggers
    // that use them, COUNTRY before JOB, JOB and DEPARTMENT before EMPLOYEE, and views and
    // procedures before their grants. Adjacent literals without a comma form one statement, so a
    // dropped comma would silently join two of them.
    QStringList statements{
        "create domain D_NAME as varchar(40) not null",
        "create domain D_MONEY as numeric(15, 2) default 0 check (value >= 0)",
        "create domain D_FLAG as smallint default 0 check (value in (0, 1))",
        "create generator GEN_EMP",
        "create generator GEN_CUST",
        "create sequence GEN_ORDER start with 100 increment by 1",
        "create exception E_NO_EMP 'No such employee'",
        "create exception E_BAD_AMOUNT 'Bad amount'",
        "create exception E_LOCKED 'Locked'",
        "create role R_READER",
        "create role R_CLERK",
        "create table COUNTRY (CODE char(3) not null primary key, NAME D_NAME, CURRENCY "
        "varchar(10))",
        "create table DEPARTMENT (DEPT_NO integer not null primary key, NAME D_NAME, HEAD_DEPT "
        "integer references DEPARTMENT, BUDGET D_MONEY, LOCATION varchar(30))",
        "create table JOB (JOB_CODE varchar(5) not null primary key, TITLE D_NAME, MIN_SALARY "
        "D_MONEY, MAX_SALARY D_MONEY, COUNTRY char(3) references COUNTRY)",
        "create table EMPLOYEE (EMP_NO integer not null primary key, FIRST_NAME varchar(20), "
        "LAST_NAME D_NAME, DEPT_NO integer references DEPARTMENT, JOB_CODE varchar(5) "
        "references JOB, HIRE_DATE date default current_date, SALARY D_MONEY, FULL_NAME "
        "computed by (LAST_NAME || ', ' || FIRST_NAME))",
        "create table PROJECT (PROJ_ID char(5) not null primary key, NAME D_NAME, LEADER integer "
        "references EMPLOYEE, DESCRIPTION blob sub_type 1)",
        "create table EMP_PROJECT (EMP_NO integer not null references EMPLOYEE, PROJ_ID char(5) "
        "not null references PROJECT, primary key (EMP_NO, PROJ_ID))",
        "create table CUSTOMER (CUST_NO integer not null primary key, NAME D_NAME, COUNTRY "
        "char(3) references COUNTRY, ON_HOLD D_FLAG)",
        "create table SALES (PO_NUMBER integer not null primary key, CUST_NO integer references "
        "CUSTOMER, SALES_REP integer references EMPLOYEE, ORDER_DATE timestamp, TOTAL D_MONEY, "
        "PAID boolean default false)",
        "create table SALARY_HISTORY (EMP_NO integer not null references EMPLOYEE, CHANGE_DATE "
        "timestamp not null, OLD_SALARY D_MONEY, NEW_SALARY D_MONEY, primary key (EMP_NO, "
        "CHANGE_DATE))",
        "create table LOG (ID integer not null primary key, MSG varchar(100))",
        "create index IX_EMP_NAME on EMPLOYEE (LAST_NAME, FIRST_NAME)",
        "create descending index IX_SALES_DATE on SALES (ORDER_DATE)",
        "create view V_EMP as select EMP_NO, FULL_NAME, DEPT_NO from EMPLOYEE",
        "create view V_DEPT_BUDGET as select DEPT_NO, NAME, BUDGET from DEPARTMENT where BUDGET > "
        "0",
        "create view V_SALES_CUST as select s.PO_NUMBER, c.NAME, s.TOTAL from SALES s join "
        "CUSTOMER c on c.CUST_NO = s.CUST_NO",
        "create view V_PROJ as select p.PROJ_ID, p.NAME, e.FULL_NAME from PROJECT p left join "
        "EMPLOYEE e on e.EMP_NO = p.LEADER",
        "create procedure GET_EMP (N integer) returns (NAME varchar(70)) as begin select "
        "FULL_NAME from EMPLOYEE where EMP_NO = :N into :NAME; if (NAME is null) then exception "
        "E_NO_EMP; suspend; end",
        "create procedure DEPT_TOTAL (D integer) returns (TOTAL numeric(18, 2)) as begin select "
        "sum(SALARY) from EMPLOYEE where DEPT_NO = :D into :TOTAL; suspend; end",
        "create procedure ADD_LOG (M varchar(100)) as begin insert into LOG values "
        "(gen_id(GEN_EMP, "
        "0) + (select count(*) from LOG) + 1, :M); end",
        "create procedure RAISE_SALARY (N integer, P numeric(5, 2)) as begin update EMPLOYEE set "
        "SALARY = SALARY * (1 + :P / 100) where EMP_NO = :N; end",
        "create trigger T_EMP_BI for EMPLOYEE before insert as begin if (new.EMP_NO is null) then "
        "new.EMP_NO = gen_id(GEN_EMP, 1); end",
        "create trigger T_CUST_BI for CUSTOMER before insert as begin if (new.CUST_NO is null) "
        "then "
        "new.CUST_NO = gen_id(GEN_CUST, 1); end",
        "create trigger T_SALES_BU for SALES before update as begin if (new.TOTAL < 0) then "
        "exception E_BAD_AMOUNT; end",
        "create trigger T_SAL_AU for EMPLOYEE after update as begin if (old.SALARY <> new.SALARY) "
        "then insert into SALARY_HISTORY values (new.EMP_NO, current_timestamp, old.SALARY, "
        "new.SALARY); end",
        "grant select on V_EMP to R_READER",
        "grant select on V_DEPT_BUDGET to R_READER",
        "grant select, insert, update on SALES to R_CLERK",
        "grant execute on procedure GET_EMP to R_READER",
        "grant R_READER to R_CLERK",
        "comment on table EMPLOYEE is 'The employees'",
    };
    executeStatements(db, tr, statements);
    // 265 rows.
    QStringList rows;
    // The countries go first because JOB and CUSTOMER reference them. The loops add 5 + 10 + 10 +
    // 50 + 10 + 40 + 30 + 60 + 40 + 10 = 265 rows; changing a bound changes the size of the
    // benchmark's data.
    for (const char* c : {"USA", "GBR", "FRA", "DEU", "ITA"})
        rows << QStringLiteral("insert into COUNTRY values ('%1', 'Country %1', 'CUR')").arg(c);
    // Department 1 has no head and the others name it as theirs, so it has to be inserted first.
    // For d = 2 the row is 2, 'Dept 2', head 1, budget 2000.50, 'Floor 2'.
    for (int d = 1; d <= 10; ++d)
        rows << QStringLiteral(
                    "insert into DEPARTMENT values (%1, 'Dept %1', %2, %3.50, 'Floor %1')")
                    .arg(d)
                    .arg(d == 1 ? QStringLiteral("null") : QStringLiteral("1"))
                    .arg(d * 1000);
    // Codes run from J1 to J10, the range the employees pick from below. J3, for example, gets the
    // salary limits 3000 and 3900.
    for (int j = 1; j <= 10; ++j)
        rows << QStringLiteral("insert into JOB values ('J%1', 'Job %1', %2, %3, 'USA')")
                    .arg(j)
                    .arg(j * 1000)
                    .arg(j * 1000 + 900);
    // The remainders keep references and dates valid: e % 10 + 1 stays within 1 to 10, like the
    // departments and jobs, and e % 28 + 1 within 1 to 28, days that January has. Employee 30 gets
    // department 1, job J1, day 3 and salary 30234.5.
    for (int e = 1; e <= 50; ++e)
        rows << QStringLiteral("insert into EMPLOYEE (EMP_NO, FIRST_NAME, LAST_NAME, DEPT_NO, "
                               "JOB_CODE, HIRE_DATE, SALARY) values (%1, 'First%1', 'Last%1', %2, "
                               "'J%3', '2020-01-%4', %5)")
                    .arg(e)
                    .arg(e % 10 + 1)
                    .arg(e % 10 + 1)
                    .arg(e % 28 + 1)
                    .arg(e * 1000 + 234.5);
    // The project number doubles as the leader's EMP_NO, so employees 1 to 10 must exist already.
    for (int p = 1; p <= 10; ++p)
        rows << QStringLiteral("insert into PROJECT values ('P%1', 'Project %1', %1, 'About "
                               "project %1')")
                    .arg(p);
    // Each employee from 1 to 40 appears once, which keeps the two-column primary key unique; the
    // projects repeat, P2 to P10 and then P1.
    for (int e = 1; e <= 40; ++e)
        rows << QStringLiteral("insert into EMP_PROJECT values (%1, 'P%2')").arg(e).arg(e % 10 + 1);
    // c % 2 yields 0 or 1, the two values the check of D_FLAG admits.
    for (int c = 1; c <= 30; ++c)
        rows << QStringLiteral("insert into CUSTOMER values (%1, 'Customer %1', 'GBR', %2)")
                    .arg(c)
                    .arg(c % 2);
    // Customers wrap after 30 and sales representatives after 50, matching the rows inserted
    // above. Order 60 goes to customer 1 and representative 11, with a total of 60.25 and PAID
    // false.
    for (int o = 1; o <= 60; ++o)
        rows << QStringLiteral("insert into SALES values (%1, %2, %3, '2021-03-04 05:06:07', "
                               "%1.25, %4)")
                    .arg(o)
                    .arg(o % 30 + 1)
                    .arg(o % 50 + 1)
                    .arg(o % 2 ? QStringLiteral("true") : QStringLiteral("false"));
    // These rows are inserted directly, as the trigger that writes this table fires on updates of
    // EMPLOYEE and the list has none. The seconds are padded to two digits: h = 7 gives employee 8
    // at 00:00:07.
    for (int h = 1; h <= 40; ++h)
        rows << QStringLiteral("insert into SALARY_HISTORY values (%1, '2022-01-01 00:00:%2', "
                               "1000, 1100)")
                    .arg(h % 50 + 1)
                    .arg(h, 2, 10, QLatin1Char('0'));
    for (int l = 1; l <= 10; ++l)
        rows << QStringLiteral("insert into LOG values (%1, 'Message %1')").arg(l);
    // Each statement inserts a single row, which is why the length of the list can be reported as
    // the row count.
    executeStatements(db, tr, rows);
    std::fprintf(stderr, "created the small schema (%lld rows)\n",
                 static_cast<long long>(rows.size()));
}

// Everything of the database, privileges included, as UTF-8 without a byte order mark.
void SetUpExtractor(TIFMetaData& extractor, TIFDatabase& db)
{
    // The timed runs and the round trip's second extraction share these settings. Setting an
    // option in just one of those places could make the two scripts differ even when the databases
    // are equal.
    extractor.SetDatabase(&db);
    extractor.ExtractAll = true;
    extractor.IncludePrivileges = true;
    extractor.Charset = ctUtf8;
    extractor.WriteByteOrderMark = false;
    extractor.AddToSequence = false;
}

// The whole database as a UTF-8 script file for isql.
int64_t Extract(TIFDatabase& db, const QString& output)
{
    // Truncating matters when the path already holds a longer script, whose tail would otherwise
    // remain after the new text.
    QFile file(output);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("cannot write ") + output);
    TIFMetaData extractor;
    SetUpExtractor(extractor, db);
    extractor.SelectAllObjects(true);
    extractor.ExtractMetadata(&file);
    // QFile flushes its buffer before reporting the size, so the count covers text not yet on
    // disk. The file closes when the function returns, and the caller can then read it whole.
    return file.size();
}

// Reads a script back as text for comparison, with the numbers of server-named key indices
// removed, since the two databases may number them differently.
QString Normalized(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    QString text = QString::fromUtf8(f.readAll());
    // The captured word is kept and the digits become the letter n: RDB$PRIMARY12 turns into
    // RDB$PRIMARYn and RDB$FOREIGN7 into RDB$FOREIGNn. Other names stay as they are, so a
    // difference in them still counts.
    text.replace(QRegularExpression(QStringLiteral("RDB\\$(PRIMARY|FOREIGN)\\d+")),
                 QStringLiteral("RDB$\\1n"));
    return text;
}

// Replays the script into the target and extracts that database again. False covers a failed isql
// run and a failed connection as well as differing scripts, so a "no" needs a look at the error
// output.
bool RoundTrip(const QString& script, const QString& target)
{
    {
        // The inner block makes sure the target exists and ends this connection before isql
        // attaches to it.
        TpFIBDatabase db;
        openOrCreate(db, target);
        db.Close();
    }
    QProcess isql;
    // The -b switch makes isql stop at the first error and report it through its exit code, which
    // is tested below. The character set has to match the UTF-8 the extractor writes, or non-ASCII
    // text would be read wrongly.
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"),
                QStringLiteral("UTF8"), QStringLiteral("-i"), script, target});
    // Waits up to 10 minutes; Qt's default of 30 seconds could be too short for a large script.
    isql.waitForFinished(600000);
    if (isql.exitCode() != 0) {
        std::fprintf(stderr, "%s\n", isql.readAllStandardError().constData());
        return false;
    }
    auto copy = registration(target);
    if (!copy->Connect())
        return false;
    // The second script is written beside the first and left there, so the two can be compared by
    // hand after a "no".
    const QString second = script + QStringLiteral(".copy");
    Extract(*copy, second);
    copy->Disconnect();
    return Normalized(script) == Normalized(second);
}

// Takes its own copy, so sorting leaves the caller's order alone. With an even count it picks the
// upper of the two middle values: 1, 2, 3, 5 gives 3. The list must not be empty, which main
// ensures by doing at least one run.
double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

// Prepares the database, times both programs in each run, prints the medians and then does the
// round trip. It returns 2 for missing arguments and 1 for an error; a missed goal or an unequal
// round trip is just printed and still returns 0.
int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: extract_bench <host:/database path> <output script> "
                             "[--create | --small] [--runs N] [--roundtrip <host:/path>]\n");
        return 2;
    }
    const QString connection = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    try {
        // The schema options get a pass of their own, so the objects exist before the first timed
        // run wherever the option stands on the command line.
        for (int i = 3; i < argc; ++i) {
            if (QByteArray(argv[i]) == "--create")
                createExtractSchema(connection, 500);
            if (QByteArray(argv[i]) == "--small")
                CreateSmallSchema(connection);
        }
        int runs = 3;
        // The loop stops one short of the end because the option needs a value after it. Text that
        // is not a number converts to 0 and is raised to 1, so "--runs abc" means one run.
        for (int i = 3; i + 1 < argc; ++i)
            if (QByteArray(argv[i]) == "--runs")
                runs = std::max(1, QByteArray(argv[i + 1]).toInt());
        std::vector<double> ours;
        std::vector<double> theirs;
        for (int run = 0; run < runs; ++run) {
            std::printf("run %d\n", run + 1);
            // Two clocks run: this one includes connecting and disconnecting and is compared with
            // isql, while the later one starts after connecting and splits the extraction into
            // phases.
            QElapsedTimer whole;
            whole.start();
            // Each run makes a new registration, so no run starts with an object that an earlier
            // one has already used.
            std::unique_ptr<TIFDatabase> owned = registration(connection);
            TIFDatabase& db = *owned;
            if (!db.Connect()) {
                std::fprintf(stderr, "cannot connect\n");
                return 1;
            }
            // Every run overwrites the same script; the round trip at the end therefore works on
            // the last run's output.
            QFile file(output);
            if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
                std::fprintf(stderr, "cannot write %s\n", argv[2]);
                return 1;
            }
            QElapsedTimer timer;
            timer.start();
            TIFMetaData extractor;
            SetUpExtractor(extractor, db);
            // With --profile the names of each object kind are fetched and timed one kind at a
            // time; kinds without a source are skipped. This happens while both clocks run, so it
            // counts towards the listing time and the totals.
            for (int i = 3; i < argc; ++i)
                if (QByteArray(argv[i]) == "--profile")
                    for (int kind = 0; kind < 32; ++kind)
                        if (TIFExtractKindSource* source = extractor.Source(TIFDBObject(kind))) {
                            QElapsedTimer step;
                            step.start();
                            const qsizetype names = source->ObjectNames().size();
                            std::printf("  kind %d: %lld names, %.3f seconds\n", kind,
                                        static_cast<long long>(names), step.nsecsElapsed() / 1e9);
                        }
            extractor.SelectAllObjects(true);
            const double selected = timer.nsecsElapsed() / 1e9;
            // A negative start means that no table's data has begun yet; the callback below relies
            // on it to recognise its first call.
            double dataStart = -1, dataEnd = -1;
            // The attachments of this process while the extraction runs, counted
            // when the data starts (a count outside the timed span).
            int64_t attachments = -1;
            double countSeconds = 0;
            // Later tables return at once, so the attachments are counted a single time per run.
            // The variables are captured by reference and must stay alive until ExtractMetadata
            // has returned.
            extractor.OnBeforeTableData = [&](TAbstractMetaData*, const QString&) {
                if (dataStart >= 0)
                    return;
                QElapsedTimer count;
                count.start();
                extractor.RunQuery(QStringLiteral("select count(*) from mon$attachments where "
                                                  "mon$remote_pid = %1")
                                       .arg(QCoreApplication::applicationPid()),
                                   [&](TFIBQuery& q) { attachments = q.Fields(0).AsInt64(); });
                // The count's duration is stored before the data's start is taken, so the query
                // falls before the data phase and can be subtracted from the definitions.
                countSeconds = count.nsecsElapsed() / 1e9;
                dataStart = timer.nsecsElapsed() / 1e9;
            };
            // Each table overwrites the value, which leaves the end of the last table's data.
            extractor.OnAfterTableData = [&](TAbstractMetaData*, const QString&) {
                dataEnd = timer.nsecsElapsed() / 1e9;
            };
            extractor.ExtractMetadata(&file);
            const double extract = timer.nsecsElapsed() / 1e9 - countSeconds;
            const qint64 bytes = file.size();
            file.close();
            // Disconnecting belongs to the measured span, and it also means this connection is
            // closed before isql starts on the same database.
            db.Disconnect();
            const double wholeSeconds = whole.nsecsElapsed() / 1e9 - countSeconds;
            std::printf("tables %lld\n", static_cast<long long>(extractor.Tables.size()));
            std::printf("script bytes %lld\n", static_cast<long long>(bytes));
            std::printf("extract seconds %.3f\n", extract);
            std::printf("  listing objects seconds %.3f\n", selected);
            // The clock also ran during the listing and the attachment count, so both are taken
            // off. With the listing done at 0.2, a count of 0.1 and data starting at 1.3, the
            // definitions took 1.0 seconds.
            std::printf("  definitions seconds %.3f\n", dataStart - selected - countSeconds);
            std::printf("  data seconds %.3f\n", dataEnd - dataStart);
            std::printf("  keys and privileges seconds %.3f\n", extract - dataEnd);

            std::printf("connect to disconnect seconds %.3f\n", wholeSeconds);
            std::printf("attachments %lld\n", static_cast<long long>(attachments));

            QProcess isql;
            // Restarted before the process is launched, so isql's time includes its start-up and
            // its own connecting.
            timer.restart();
            isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-x"), connection});
            isql.waitForFinished(600000);
            // Taken before the output is fetched and measured, which keeps that work out of isql's
            // time.
            const double isqlSeconds = timer.nsecsElapsed() / 1e9;
            std::printf("isql -x seconds %.3f (exit %d, %lld bytes)\n", isqlSeconds,
                        isql.exitCode(),
                        static_cast<long long>(isql.readAllStandardOutput().size()));
            // Below 1 means the extraction was faster: 1.5 seconds against 2.0 gives 0.75.
            std::printf("extraction to isql -x ratio %.2f\n", wholeSeconds / isqlSeconds);
            ours.push_back(wholeSeconds);
            theirs.push_back(isqlSeconds);
        }
        // The two medians are taken independently and may come from different runs, so their ratio
        // need not equal any ratio printed above.
        const double median = Median(ours);
        const double reference = Median(theirs);
        std::printf("median of %d: extraction %.3f s, isql -x %.3f s, ratio %.2f (goal <= 1: %s)\n",
                    runs, median, reference, median / reference,
                    median <= reference ? "met" : "not met");
        // The round trip waits until the timed runs are over, so its load on the server cannot
        // affect the medians.
        for (int i = 3; i + 1 < argc; ++i)
            if (QByteArray(argv[i]) == "--roundtrip")
                std::printf("round trip equal %s\n",
                            RoundTrip(output, QString::fromLocal8Bit(argv[i + 1])) ? "yes" : "no");
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
