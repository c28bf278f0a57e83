// The Duplicate Object Wizard copying a table with its rows, next to the bare work:
//
//   duplicate_bench <DB1> <DB2> <ROWS> [--create] [rounds]
//
// DB1 holds DUP_SRC (ID primary key, NAME, AMOUNT, CREATED and an INTEGER[5] array in
// every row); --create makes it with ROWS rows when it has another count. Per round:
//   - the wizard copies DUP_SRC with its data into DB1 (INSERT ... SELECT and COPY BLOBDATA
//     through the compile dialog), beside the bare CREATE TABLE, INSERT ... SELECT and
//     CopyBlobData of the array column on the DAL;
//   - the wizard copies DUP_SRC into DB2 (the extractor's statements and BLOB file run by
//     the compile dialog), beside the extractor writing the data script (arrays left out:
//     isql cannot load them) and "isql-fb -i" running it.
// The copies are dropped after each round. The login comes from ISC_USER and ISC_PASSWORD.
// Prints the medians in seconds, the ratios to the references and the time per row.

#include "bench/common/BenchDb.h"
#include "bench/common/BenchModel.h"
#include "bench/common/BenchTiming.h"
#include "ddl/IBExtractMetadata.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBScriptStatements.h"
#include "ibmodel/IBTables.h"
#include "metamodel/servers/NodeKinds.h"
#include "objeditors/CompileF.h"
#include "objeditors/IBDuplicateWizardF.h"
#include "servers/ClassFactory.h"
#include "servers/IFServer.h"
#include "settings/IBOptions.h"
#include "shell/TolvBaseF.h"
#include "shell/dialogs/dnDialogs.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <stdexcept>

using namespace harlock;
using namespace harlock::bench;

namespace {

const QString Source = QStringLiteral("DUP_SRC");
// Shared by CreateSource, RunBareSame and the script in RunBareOther, so that the source and both
// reference copies have the same columns. The primary key is left to each CREATE TABLE, which
// names the constraint after its own table. A column added here must also go into the INSERT lists
// of CreateSource and RunBareSame, which spell the names out.
const QString Columns = QStringLiteral("ID integer not null, NAME varchar(40), AMOUNT numeric(18, 2), "
                                       "CREATED timestamp, ARR integer[5]");

// The lookup has a transaction of its own that ends before the answer is returned, so it is not
// still open when CreateSource goes on to drop the table.
bool SourceExists(TpFIBDatabase& db)
{
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    const bool exists = tableExists(db, tr, Source);
    tr.Commit();
    return exists;
}

// -1 stands for no table and differs from the 0 of an empty one, so with ROWS 0 a missing table
// still counts as a mismatch in main.
long SourceRows(const QString& connection)
{
    TpFIBDatabase db;
    openOrCreate(db, connection);
    return SourceExists(db) ? countRows(db, Source) : -1;
}

// Builds the table anew in two passes: the server makes the rows with their plain columns, then
// the client fills ARR row by row. The second pass finds its rows by ID, so it relies on the first
// numbering them from 0 to rows - 1 without gaps.
void CreateSource(const QString& connection, long rows)
{
    TpFIBDatabase db;
    openOrCreate(db, connection);
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    // Reached also when the table is there with another row count; the CREATE below would fail on
    // the taken name.
    if (SourceExists(db))
        executeStatements(db, tr, {QStringLiteral("drop table DUP_SRC")});
    executeStatements(db, tr,
                      {QStringLiteral("create table DUP_SRC (%1, constraint PK_DUP_SRC primary key (ID))").arg(Columns)});
    // One statement makes all rows on the server, without a round trip per row. Row 90, for
    // example, gets 'name 90', 112.50 and 2020-01-01 00:01:30. ARR is not in the list and stays
    // null until the loop below.
    executeStatements(db, tr,
                      {QStringLiteral("execute block as declare i integer = 0; begin"
                                      " while (i < %1) do begin"
                                      " insert into DUP_SRC (ID, NAME, AMOUNT, CREATED)"
                                      " values (:i, 'name ' || :i, :i * 1.25, dateadd(:i second to timestamp '2020-01-01'));"
                                      " i = i + 1; end end")
                           .arg(rows)});
    // The arrays go through the client one row at a time.
    tr.StartTransaction();
    // The text is set once before the loop; each pass changes only the two parameters.
    TFIBQuery update;
    update.SetDatabase(&db);
    update.SetTransaction(&tr);
    update.SetSQLText(QStringLiteral("update DUP_SRC set ARR = :A where ID = :I"));
    for (long i = 0; i < rows; ++i) {
        // Five values for the five elements of ARR: row 23 gets 23, 24, 25, 2 (23 % 7) and 1 (23 %
        // 11).
        update.ParamByName(QStringLiteral("A")).SetAsArray(
            QVariantList{int(i), int(i + 1), int(i + 2), int(i % 7), int(i % 11)});
        update.ParamByName(QStringLiteral("I")).SetAsInteger(int(i));
        update.ExecQuery();
        update.Close();
        // i counts from 0, so 19999 is the 20,000th row. The retaining commit keeps the
        // transaction going for the next updates; the rows after the last full 20,000 are
        // committed by the Commit below the loop.
        if (i % 20000 == 19999) {
            tr.CommitRetaining();
            std::fprintf(stderr, "arrays: %ld rows\n", i + 1);
        }
    }
    update.FreeHandle();
    tr.Commit();
    std::fprintf(stderr, "made DUP_SRC with %ld rows\n", rows);
}

// A statement on the model's internal transaction, committed.
void Execute(TIFDatabase* db, const QString& sql)
{
    db->AcquireConnection();
    db->StartTransaction(true);
    try {
        TFIBQuery query;
        query.SetDatabase(db->GetFIBDatabase());
        query.SetTransaction(db->GetInternalTransaction());
        query.SetSQLText(sql);
        query.ExecQuery();
        query.Close();
        query.FreeHandle();
    } catch (...) {
        // The internal transaction is shared with Rows and RunBareSame, so a failed statement ends
        // it and gives the connection back before the exception goes on to the caller.
        db->RollbackTransaction(false);
        db->ReleaseConnection();
        throw;
    }
    db->CommitTransaction(false);
    db->ReleaseConnection();
}

// Test and drop are one block, so a missing table is no error. The drop goes through EXECUTE
// STATEMENT because PSQL takes no DDL of its own. The name is compared as text with the system
// table but stands unquoted in the DROP, so it must be given in upper case.
void DropIfExists(TIFDatabase* db, const QString& table)
{
    Execute(db, QStringLiteral("execute block as begin if (exists(select * from rdb$relations where "
                               "rdb$relation_name = '%1')) then execute statement 'drop table %1'; end")
                    .arg(table));
    // The model forgets the table, so that the next wizard sees the name free.
    if (TIFTables* tables = db->GetTables())
        tables->RefreshNames();
}

// The count starts a new transaction after the copies were committed, so it also sees the rows
// that isql-fb wrote over its own connection.
long Rows(TIFDatabase* db, const QString& table)
{
    long n = -1;
    db->AcquireConnection();
    db->StartTransaction(true);
    TFIBQuery query;
    query.SetDatabase(db->GetFIBDatabase());
    query.SetTransaction(db->GetInternalTransaction());
    query.SetSQLText(QStringLiteral("select count(*), count(ARR) from %1").arg(table));
    query.ExecQuery();
    n = long(query.Fields(0).AsInt64());
    query.Close();
    query.FreeHandle();
    db->CommitTransaction(false);
    db->ReleaseConnection();
    return n;
}

// The wizard from the new-name page to Run; seconds of the run.
double RunWizard(const QList<TIFDatabase*>& databases, TIFDatabase* source, TIFDatabase* target)
{
    std::unique_ptr<TfmIBDuplicateWizard> wizard(CreateForm<TfmIBDuplicateWizard>());
    wizard->SetDatabases(databases);
    // No new name is given here: the wizard proposes it. main expects DUP_SRC_NEW when source and
    // target are the same database, and DUP_SRC when they differ.
    wizard->Preset(source, nkTable, target, Source);
    wizard->chCopyData->setChecked(true);
    wizard->cbOpenObject->setChecked(false);
    // At most four steps, so a page that refuses to go on ends in the exception below and not in
    // an endless loop.
    for (int i = 0; i < 4 && wizard->ActivePage() != wizard->tsFinish; ++i)
        wizard->Next();
    if (wizard->ActivePage() != wizard->tsFinish)
        throw std::runtime_error("the wizard did not reach its finish page");
    // Started only now, so that creating the form and walking through its pages stay out of the
    // figure.
    QElapsedTimer t;
    t.start();
    // The run has to be over when click() returns, as the time and Success() are read right after
    // it. The compile dialog is answered by the hook that main installs, so nobody has to press a
    // button.
    wizard->RunButton()->click();
    const double seconds = ms(t) / 1000;
    if (!wizard->Success())
        throw std::runtime_error("the wizard's run failed");
    return seconds;
}

// CREATE TABLE, INSERT ... SELECT of the plain columns and CopyBlobData of the array.
double RunBareSame(TIFDatabase* db, const QString& table)
{
    QElapsedTimer t;
    t.start();
    // Execute commits the CREATE before the insert starts, as Firebird lets statements use a new
    // table only after its DDL is committed.
    Execute(db, QStringLiteral("create table %1 (%2, constraint PK_%1 primary key (ID))").arg(table, Columns));
    db->AcquireConnection();
    db->StartTransaction(true);
    TFIBQuery insert;
    insert.SetDatabase(db->GetFIBDatabase());
    insert.SetTransaction(db->GetInternalTransaction());
    insert.SetSQLText(QStringLiteral("insert into %1 (ID, NAME, AMOUNT, CREATED) select ID, NAME, AMOUNT, CREATED "
                                     "from DUP_SRC")
                          .arg(table));
    insert.ExecQuery();
    insert.Close();
    insert.FreeHandle();
    // Runs in the transaction of the insert: the new rows are not committed yet and no other
    // transaction could see them. The commit below then covers rows and arrays together, and its
    // time is part of the figure.
    CopyBlobData(db, Source.toUtf8(), table.toUtf8(), false, "ARR", "ARR", db->GetInternalTransaction());
    db->CommitTransaction(false);
    db->ReleaseConnection();
    return ms(t) / 1000;
}

// The extractor's data script of DUP_SRC under the table name, arrays left out, run by isql.
double RunBareOther(TIFDatabase* source, const QString& target, const QString& table)
{
    // The directory and the script in it are removed when the function returns or throws, so
    // isql-fb must have finished by then.
    QTemporaryDir dir;
    const QString scriptName = dir.filePath(QStringLiteral("data.sql"));
    QElapsedTimer t;
    t.start();
    {
        // The inner block ends the life of the file, which flushes and closes it before isql-fb
        // reads it.
        QFile script(scriptName);
        if (!script.open(QIODevice::WriteOnly))
            throw std::runtime_error("cannot write the script");
        // With AUTODDL off the CREATE waits for the explicit COMMIT, which has to come before the
        // first INSERT into the new table.
        script.write(QStringLiteral("SET AUTODDL OFF;\ncreate table %1 (%2, constraint PK_%1 primary key (ID));\n"
                                    "COMMIT;\n")
                         .arg(table, Columns)
                         .toUtf8());
        TIFMetaData extractor;
        extractor.SetDatabase(source);
        extractor.Charset = ctUtf8;
        extractor.WriteByteOrderMark = false;
        extractor.IncludeDescriptions = false;
        extractor.SetGenerators = false;
        extractor.AddComments = false;
        extractor.RecordsInBlock = 500;
        extractor.CommitAfterBlock = false;
        extractor.AddToSequence = false;
        extractor.DataTables.Add()->TableName = Source.toUtf8();
        // The extractor reads DUP_SRC but writes its statements for the other name: the entry
        // reads DUP_SRC=DUP_REF, the table the script has just created.
        extractor.TargetTableNames << Source + QLatin1Char('=') + table;
        extractor.ExtractMetadata(&script);
        script.write("\nCOMMIT;\n");
    }
    QProcess isql;
    isql.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    isql.setStandardOutputFile(QProcess::nullDevice());
    // No user or password is passed; the child inherits ISC_USER and ISC_PASSWORD from the
    // environment.
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-ch"), QStringLiteral("UTF8"), QStringLiteral("-i"), scriptName,
                target});
    // Waits without a time limit. A program that could not be started, a crash and a non-zero exit
    // code all end as the same exception.
    if (!isql.waitForFinished(-1) || isql.exitStatus() != QProcess::NormalExit || isql.exitCode() != 0)
        throw std::runtime_error("isql-fb failed");
    return ms(t) / 1000;
}

} // namespace

int main(int argc, char** argv)
{
    // Both variables are set before the code that reads them: the platform before QApplication is
    // made, the registry file before CreateAppSettings.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir store;
    qputenv("HARLOCK_REGISTRY_FILE", store.filePath(QStringLiteral("registry.sqlite")).toLocal8Bit());
    QApplication app(argc, argv);
    if (argc < 4) {
        std::fprintf(stderr, "usage: duplicate_bench <DB1> <DB2> <ROWS> [--create] [rounds]\n");
        return 2;
    }
    const QString first = QString::fromLocal8Bit(argv[1]);
    const QString second = QString::fromLocal8Bit(argv[2]);
    const long rows = std::atol(argv[3]);
    bool create = false;
    int rounds = 1;
    // Anything but --create is taken as the number of rounds and the last one wins; a word that is
    // no number gives 0 and is raised to 1.
    for (int i = 4; i < argc; ++i) {
        if (QByteArray(argv[i]) == "--create")
            create = true;
        else
            rounds = std::max(1, atoi(argv[i]));
    }
    try {
        const long have = SourceRows(first);
        if (have != rows) {
            if (!create) {
                std::fprintf(stderr, "DUP_SRC has %ld rows, not %ld: run with --create\n", have, rows);
                return 1;
            }
            CreateSource(first, rows);
        }
        // Held only to the end of the try block, before the model connects to the same database.
        TpFIBDatabase made;
        openOrCreate(made, second);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "cannot prepare the databases: %s\n", e.what());
        return 1;
    }

    TIFServer server;
    TIBClassFactory factory;
    // Declared after the server and the factory it points to, so it is destroyed before them.
    TServerKindInstaller installer(&server, &factory);
    CreateAppSettings();
    InstallCompileDialog();
    // Presses commit after a successful run and rollback after a failed one, in place of the user.
    TfmCompile::RunFinishedHook() = [](TfmCompile* dialog) {
        (dialog->Success() ? dialog->buCommit : dialog->buRollback)->click();
    };
    int boxes = 0;
    MessageFormShowHook = [&boxes](QWidget* form) {
        if (auto* label = form->findChild<QLabel*>(QStringLiteral("ALabel")))
            std::fprintf(stderr, "box: %s\n", qPrintable(label->text()));
        ++boxes;
        // The close is queued for the event loop rather than done inside the hook. With form as
        // its context, the call is dropped if the form is deleted first.
        QTimer::singleShot(0, form, [form] { form->close(); });
    };
    int failures = 0;
    {
        TIFRepository repository;
        TIFDatabase* db1 = repository.AddIFDatabase();
        db1->SetAlias("bench-duplicate-1");
        registerModel(*db1, first);
        TIFDatabase* db2 = repository.AddIFDatabase();
        db2->SetAlias("bench-duplicate-2");
        registerModel(*db2, second);
        if (!db1->Connect() || !db2->Connect()) {
            std::fprintf(stderr, "cannot connect\n");
            return 1;
        }
        const QList<TIFDatabase*> databases{db1, db2};
        const QString copy = Source + QStringLiteral("_NEW");
        const QString reference = QStringLiteral("DUP_REF");
        // These hold seconds in spite of their names, as RunWizard, RunBareSame and RunBareOther
        // divide by 1000.
        std::vector<double> sameMs, bareSameMs, otherMs, bareOtherMs;
        try {
            for (int round = 0; round < rounds; ++round) {
                // Clears what the previous round or a broken-off run left, before any timer
                // starts; the wizard also needs its names free.
                DropIfExists(db1, copy);
                DropIfExists(db1, reference);
                DropIfExists(db2, Source);
                DropIfExists(db2, reference);
                // Each pair in both orders over the rounds, so that neither always runs on a
                // warmer cache.
                const bool wizardFirst = round % 2 == 0;
                double same = 0, bareSame = 0, other = 0, bareOther = 0;
                // Round 0 starts with the wizard, round 1 with the reference. The default single
                // round therefore has the wizard first in both pairs; an even number of rounds
                // balances them.
                if (!wizardFirst)
                    bareSame = RunBareSame(db1, reference);
                same = RunWizard(databases, db1, db1);
                if (wizardFirst)
                    bareSame = RunBareSame(db1, reference);
                if (!wizardFirst)
                    bareOther = RunBareOther(db1, second, reference);
                other = RunWizard(databases, db1, db2);
                if (wizardFirst)
                    bareOther = RunBareOther(db1, second, reference);
                // A wrong count makes the exit code 1, but the round's times still enter the
                // medians.
                for (const auto& [on, table] : {std::pair{db1, copy}, std::pair{db1, reference},
                                                std::pair{db2, Source}, std::pair{db2, reference}})
                    if (const long n = Rows(on, table); n != rows) {
                        std::fprintf(stderr, "%s: %ld rows\n", qPrintable(table), n);
                        ++failures;
                    }
                sameMs.push_back(same);
                bareSameMs.push_back(bareSame);
                otherMs.push_back(other);
                bareOtherMs.push_back(bareOther);
                std::fprintf(stderr, "round %d: %.2f / %.2f s, %.2f / %.2f s\n", round + 1, same, bareSame, other,
                             bareOther);
            }
            DropIfExists(db1, copy);
            DropIfExists(db1, reference);
            DropIfExists(db2, Source);
            DropIfExists(db2, reference);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "%s\n", e.what());
            ++failures;
        }
        // No message box is expected, so even one that was closed by the hook fails the bench.
        if (boxes > 0)
            ++failures;
        // Rounds finished before an exception are still reported; without any there is no median
        // to take.
        if (!sameMs.empty()) {
            // Turns seconds into microseconds per row: with 100,000 rows the factor is 10, so 2.5
            // s prints as 25.0 us. The lower bound of 1 keeps ROWS 0 from dividing by zero.
            const double perRow = 1e6 / double(std::max(1L, rows));
            std::printf("rows: %ld\n", rows);
            std::printf("same database, wizard: %.2f s\n", median(sameMs));
            std::printf("same database, INSERT ... SELECT and CopyBlobData: %.2f s\n", median(bareSameMs));
            std::printf("same database, wizard over its reference: %.2fx\n",
                        median(sameMs) / std::max(1e-6, median(bareSameMs)));
            std::printf("other database, wizard: %.2f s\n", median(otherMs));
            std::printf("other database, extractor and isql-fb -i: %.2f s\n", median(bareOtherMs));
            std::printf("other database, wizard over its reference: %.2fx\n",
                        median(otherMs) / std::max(1e-6, median(bareOtherMs)));
            std::printf("same database, wizard per row: %.1f us\n", median(sameMs) * perRow);
            std::printf("other database, wizard per row: %.1f us\n", median(otherMs) * perRow);
        }
        db1->Disconnect();
        db2->Disconnect();
    }
    // The hook refers to the local boxes, so it is taken out before main returns.
    MessageFormShowHook = nullptr;
    TfmCompile::RunFinishedHook() = nullptr;
    RemoveCompileDialog();
    FreeAppSettings();
    return failures ? 1 : 0;
}
