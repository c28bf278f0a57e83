/*
 * Links a report's query component to the server: its SQL goes through the modal builder by way of
 * the creator table, and its column names come back from a described statement.
 */
#include "reports/ReportQueries.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "reports/engine/frxFIBComponents.h"
#include "shell/TolvBaseF.h"

#include <QStringList>
#include <QVariant>

namespace harlock {

namespace {

const QString sFieldAliases = QStringLiteral("FieldAliases.Text");

} // namespace

bool CanEditReportQuery()
{
    return HasFormCreator(creators::kModalSQLBuilder);
}

bool EditReportQuerySQL(TMetaDatabase* database, QString& sql)
{
    if (!database)
        return false;
    TQueryRequest request;
    request.Database = database;
    request.SQL = sql;
    if (!CallCreator(creators::kModalSQLBuilder, request) || !request.Accepted)
        return false;
    // Written only after acceptance, so a refused or failed call leaves the caller's text as it
    // was.
    sql = request.SQL;
    return true;
}

void RefreshReportQueryFields(TfrxComponent* query, TIFDatabase* database)
{
    if (!query || !database)
        return;
    TfrxFIBQueryDataSet dataSet(*query, *database);
    const QStringList names = dataSet.DescribeFieldNames();
    if (dataSet.Cancelled())
        return;
    QStringList lines;
    // A column ID gives the line ID=ID; the designer's data tree reads the part before the equals
    // sign.
    for (const QString& name : names)
        lines << name + QLatin1Char('=') + name;
    query->SetProp(sFieldAliases, lines.join(QLatin1String("\r\n")));
}

} // namespace harlock
