/*
 * Builds the SQL for the report table and runs it. CreateRepository takes its text from the two
 * statement functions, strips each closing semicolon and executes the pieces one by one in a
 * transaction of its own. The description comes last, since it needs the table to exist.
 */
#include "reports/ReportRepository.h"

#include "ibmodel/IBMeta.h"
#include "ibmodel/IBReports.h"
#include "ibmodel/IBSourceUtils.h"
#include "platform/fib/FibDatabase.h"
#include "platform/fib/FibQuery.h"
#include "platform/fib/FibTransaction.h"

namespace harlock {

namespace {

const QString sCrLf = QStringLiteral("\r\n");

// The separator goes between lines only; finalBreak adds the one after the last line.
QString Joined(const QStringList& lines, bool finalBreak)
{
    QString text = lines.join(sCrLf);
    if (finalBreak)
        text += sCrLf;
    return text;
}

// The statement as the server takes it: without the closing semicolon.
QString Executable(QString sql)
{
    // Trimming comes first because the statements end with CR LF, which would hide the semicolon.
    // Only the last one goes: the trigger's "END;" becomes "END" while the semicolon inside its
    // body stays.
    sql = sql.trimmed();
    if (sql.endsWith(QLatin1Char(';')))
        sql.chop(1);
    return sql;
}

} // namespace

QStringList RepositoryStatements()
{
    return {
        Joined({QStringLiteral("CREATE TABLE WYB$REPORTS("), QStringLiteral("ID INTEGER NOT NULL,"),
                QStringLiteral("REPALIAS VARCHAR(100) NOT NULL,"), QStringLiteral("REPNAME VARCHAR(100) NOT NULL,"),
                QStringLiteral("SOURCE BLOB SUB_TYPE 1 SEGMENT SIZE 100,"), QStringLiteral("COMMENT VARCHAR(350),"),
                QStringLiteral("PRIMARY KEY (ID));")},
               true),
        QStringLiteral("CREATE GENERATOR WYB$REPORTS_ID_GEN;") + sCrLf,
        Joined({QStringLiteral("CREATE TRIGGER AI_WYB$REPORTS_ID FOR WYB$REPORTS ACTIVE"),
                QStringLiteral("BEFORE INSERT POSITION 0"), QStringLiteral("AS BEGIN"),
                QStringLiteral("IF (NEW.ID IS NULL) THEN NEW.ID = GEN_ID(WYB$REPORTS_ID_GEN, 1);"),
                QStringLiteral("END;")},
               true),
    };
}

QString RepositoryDescriptionStatement(bool commentOn, const QString& description)
{
    // Both names and the text are filled in by one arg call, so a "%1" inside the description is
    // not taken for a place marker.
    if (commentOn)
        return QStringLiteral("COMMENT ON %1 %2 IS '%3';")
            .arg(QStringLiteral("TABLE"), QStringLiteral("WYB$REPORTS"), EscapeWideScriptLiteral(description));
    return Joined({QStringLiteral("UPDATE RDB$RELATIONS SET"), QStringLiteral("RDB$DESCRIPTION = :DESC"),
                   QStringLiteral("WHERE (RDB$RELATION_NAME = 'WYB$REPORTS') AND (RDB$VIEW_SOURCE IS NULL);")},
                  false);
}

bool RepositoryExists(TIFDatabase* database)
{
    if (!database || !database->GetReports())
        return false;
    return database->GetReports()->HasReportTable();
}

void CreateRepository(TIFDatabase* database, const QString& description)
{
    // A null database and a closed connection end in the same exception, before a transaction is
    // started.
    TpFIBDatabase* connection = database ? database->GetFIBDatabase() : nullptr;
    if (!connection || !connection->Connected())
        throw Exception(QStringLiteral("The database is not connected."));
    TFIBTransaction transaction;
    transaction.SetDefaultDatabase(connection);
    if (TFIBTransaction* meta = database->GetInternalTransaction())
        transaction.SetTRParams(meta->TRParams());
    TFIBQuery query;
    query.SetDatabase(connection);
    query.SetTransaction(&transaction);
    transaction.StartTransaction();
    try {
        // The order matters: the trigger names both the table and the generator.
        for (const QString& statement : RepositoryStatements()) {
            query.SetSQLText(Executable(statement));
            query.ExecQuery();
            query.Close();
        }
        query.SetSQLText(Executable(RepositoryDescriptionStatement(database->IsFirebird21Capable(), description)));
        query.Prepare();
        // The COMMENT ON form carries its text as a literal and has no parameter; the system-table
        // update has one, DESC.
        if (query.ParamCount() > 0)
            query.Params(0).SetAsString(description);
        query.ExecQuery();
        query.Close();
    } catch (...) {
        // What ran so far stays.
        try {
            // A failing commit is swallowed here so that the caller gets the statement's own
            // error.
            transaction.Commit();
        } catch (const Exception&) {
        }
        throw;
    }
    transaction.Commit();
}

} // namespace harlock
