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
    const TFormCreator* creator = FindFormCreator(creators::kModalSQLBuilder);
    return creator && *creator;
}

bool EditReportQuerySQL(TMetaDatabase* database, QString& sql)
{
    const TFormCreator* creator = FindFormCreator(creators::kModalSQLBuilder);
    if (!database || !creator || !*creator)
        return false;
    QObject request;
    request.setProperty("Database", QVariant::fromValue<QObject*>(database));
    request.setProperty("SQL", sql);
    (*creator)(&request);
    if (!request.property("Accepted").toBool())
        return false;
    sql = request.property("SQL").toString();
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
    for (const QString& name : names)
        lines << name + QLatin1Char('=') + name;
    query->SetProp(sFieldAliases, lines.join(QLatin1String("\r\n")));
}

} // namespace harlock
