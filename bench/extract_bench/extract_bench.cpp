// Extracting a whole database (definitions, data, privileges) into a script,
// against the time `isql -x` takes to extract the same database.
//
//   extract_bench <host:/database path> <output script> [--create]
//                 [--roundtrip <host:/path of a new database>]
//
// With --roundtrip the script is run by isql into a new database, that one is
// extracted too, and the line "round trip equal" tells whether both scripts
// are the same (the names the server gives unnamed keys' indices aside).
//
// With --create a database without tables gets 500 tables with 2 indices, a
// foreign key and a trigger each (1,000 indices besides the keys, 500 foreign
// keys, 500 triggers) and a few rows. The login comes from ISC_USER and ISC_PASSWORD (isql reads
// the same variables).

#include "bench/common/BenchDb.h"
#include "bench/common/BenchRegistration.h"
#include "ddl/IBExtractMetadata.h"
#include "ibmodel/IBMeta.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>

#include <cstdio>

using namespace harlock;
using namespace harlock::bench;

namespace {

bool TriggerExists(TpFIBDatabase& db, TFIBTransaction& tr, const QString& name)
{
    TFIBQuery q;
    q.SetDatabase(&db);
    q.SetTransaction(&tr);
    q.SetSQLText(QStringLiteral("select count(*) from rdb$triggers where rdb$trigger_name = :t"));
    q.ParamByName(QStringLiteral("t")).SetAsString(name);
    q.ExecQuery();
    const bool exists = q.Fields(0).AsInteger() > 0;
    q.Close();
    return exists;
}

// One trigger per table, added to a database made before triggers were extracted.
void CreateTriggers(TpFIBDatabase& db, TFIBTransaction& tr)
{
    tr.StartTransaction();
    const bool exists = TriggerExists(db, tr, QStringLiteral("TR_XT_0"));
    tr.Commit();
    if (exists)
        return;
    for (int t = 0; t < 500; ++t)
        executeStatements(db, tr,
                {QStringLiteral("create trigger TR_XT_%1 for XT_%1 active before insert "
                                "position 0 as begin if (new.AMOUNT is null) then new.AMOUNT = "
                                "0; end")
                     .arg(t)});
    std::fprintf(stderr, "created 500 triggers\n");
}

void CreateTables(const QString& connection)
{
    TpFIBDatabase db;
    openOrCreate(db, connection);
    TFIBTransaction tr;
    tr.SetDefaultDatabase(&db);
    tr.StartTransaction();
    if (tableExists(db, tr, QStringLiteral("XT_0"))) {
        tr.Commit();
        CreateTriggers(db, tr);
        return;
    }
    tr.Commit();
    for (int t = 0; t < 500; ++t) {
        QStringList statements{
            QStringLiteral(
                "create table XT_%1 (ID integer not null, UP integer, NAME varchar(40), "
                "AMOUNT numeric(15, 2) default 0, STAMP timestamp, NOTE blob sub_type 1, "
                "constraint PK_XT_%1 primary key (ID))")
                .arg(t),
            QStringLiteral("create index IX_XT_%1_A on XT_%1 (NAME)").arg(t),
            QStringLiteral("create descending index IX_XT_%1_B on XT_%1 (STAMP, AMOUNT)").arg(t),
            QStringLiteral("alter table XT_%1 add constraint FK_XT_%1 foreign key (UP) "
                           "references XT_%2 (ID)")
                .arg(t)
                .arg(t == 0 ? 0 : t - 1),
            QStringLiteral("comment on table XT_%1 is 'table %1'").arg(t),
        };
        executeStatements(db, tr, statements);
        tr.StartTransaction();
        for (int r = 1; r <= 3; ++r) {
            TFIBQuery q;
            q.SetDatabase(&db);
            q.SetTransaction(&tr);
            q.SetSQLText(QStringLiteral("insert into XT_%1 (ID, NAME, AMOUNT, STAMP, NOTE) values "
                                        "(%2, 'row''%2', %2.25, current_timestamp, 'note %2')")
                             .arg(t)
                             .arg(r));
            q.ExecQuery();
        }
        tr.Commit();
    }
    std::fprintf(stderr, "created 500 tables\n");
    CreateTriggers(db, tr);
}

// The whole database as a UTF-8 script file for isql.
int64_t Extract(TIFDatabase& db, const QString& output)
{
    QFile file(output);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception(QStringLiteral("cannot write ") + output);
    TIFMetaData extractor;
    extractor.SetDatabase(&db);
    extractor.ExtractAll = true;
    extractor.IncludePrivileges = true;
    extractor.Charset = ctUtf8;
    extractor.WriteByteOrderMark = false;
    extractor.AddToSequence = false;
    extractor.SelectAllObjects(true);
    extractor.ExtractMetadata(&file);
    return file.size();
}

QString Normalized(const QString& file)
{
    QFile f(file);
    f.open(QIODevice::ReadOnly);
    QString text = QString::fromUtf8(f.readAll());
    text.replace(QRegularExpression(QStringLiteral("RDB\\$(PRIMARY|FOREIGN)\\d+")),
                 QStringLiteral("RDB$\\1n"));
    return text;
}

bool RoundTrip(const QString& script, const QString& target)
{
    {
        TpFIBDatabase db;
        openOrCreate(db, target);
        db.Close();
    }
    QProcess isql;
    isql.start(QStringLiteral("isql-fb"),
               {QStringLiteral("-q"), QStringLiteral("-b"), QStringLiteral("-ch"),
                QStringLiteral("UTF8"), QStringLiteral("-i"), script, target});
    isql.waitForFinished(600000);
    if (isql.exitCode() != 0) {
        std::fprintf(stderr, "%s\n", isql.readAllStandardError().constData());
        return false;
    }
    auto copy = registration(target);
    if (!copy->Connect())
        return false;
    const QString second = script + QStringLiteral(".copy");
    Extract(*copy, second);
    copy->Disconnect();
    return Normalized(script) == Normalized(second);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc < 3) {
        std::fprintf(stderr, "usage: extract_bench <host:/database path> <output script> "
                             "[--create]\n");
        return 2;
    }
    const QString connection = QString::fromLocal8Bit(argv[1]);
    const QString output = QString::fromLocal8Bit(argv[2]);
    try {
        for (int i = 3; i < argc; ++i)
            if (QByteArray(argv[i]) == "--create")
                CreateTables(connection);
        std::unique_ptr<TIFDatabase> owned = registration(connection);
        TIFDatabase& db = *owned;
        if (!db.Connect()) {
            std::fprintf(stderr, "cannot connect\n");
            return 1;
        }
        QFile file(output);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            std::fprintf(stderr, "cannot write %s\n", argv[2]);
            return 1;
        }
        QElapsedTimer timer;
        timer.start();
        TIFMetaData extractor;
        extractor.SetDatabase(&db);
        extractor.ExtractAll = true;
        extractor.IncludePrivileges = true;
        extractor.Charset = ctUtf8;
        extractor.WriteByteOrderMark = false;
        extractor.AddToSequence = false;
        extractor.SelectAllObjects(true);
        const double selected = timer.nsecsElapsed() / 1e9;
        double dataStart = -1, dataEnd = -1;
        extractor.OnBeforeTableData = [&](TAbstractMetaData*, const QString&) {
            if (dataStart < 0)
                dataStart = timer.nsecsElapsed() / 1e9;
        };
        extractor.OnAfterTableData = [&](TAbstractMetaData*, const QString&) {
            dataEnd = timer.nsecsElapsed() / 1e9;
        };
        extractor.ExtractMetadata(&file);
        const double extract = timer.nsecsElapsed() / 1e9;
        const qint64 bytes = file.size();
        file.close();
        db.Disconnect();
        std::printf("tables %lld\n", static_cast<long long>(extractor.Tables.size()));
        std::printf("script bytes %lld\n", static_cast<long long>(bytes));
        std::printf("extract seconds %.3f\n", extract);
        std::printf("  listing objects seconds %.3f\n", selected);
        std::printf("  definitions seconds %.3f\n", dataStart - selected);
        std::printf("  data seconds %.3f\n", dataEnd - dataStart);
        std::printf("  keys and privileges seconds %.3f\n", extract - dataEnd);

        QProcess isql;
        timer.restart();
        isql.start(QStringLiteral("isql-fb"), {QStringLiteral("-x"), connection});
        isql.waitForFinished(600000);
        const double isqlSeconds = timer.nsecsElapsed() / 1e9;
        std::printf("isql -x seconds %.3f (exit %d, %lld bytes)\n", isqlSeconds, isql.exitCode(),
                    static_cast<long long>(isql.readAllStandardOutput().size()));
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
