/*
 * Rewrites the query element of a stored report line into the current form, and registers two
 * creators: one makes the report window, the other opens a stored report by name. The conversion
 * works on one line of text at a time and keeps no state between calls. The creators stay
 * registered until the matching removal runs.
 */
#include "reports/IBViewReportF.h"

#include "ibmodel/IBReports.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "shell/TolvBaseF.h"

#include <QHash>
#include <QStringList>

namespace harlock {

QString ConvertStoredReportLine(const QString& line)
{
    static const QString opening = QStringLiteral("<TfrxFIBQuery ");
    const qsizetype start = line.indexOf(opening);
    if (start < 0)
        return line;
    // The element's text runs up to "/>", or to the end of the line when that closing is not
    // there.
    const qsizetype from = start + opening.size();
    const qsizetype end = line.indexOf(QLatin1String("/>"), from);
    const QString body = end < 0 ? line.mid(from) : line.mid(from, end - from);

    // A double quote followed by a blank ends an attribute; the quote stays with it.
    QStringList attributes;
    qsizetype begin = 0;
    // Splitting at quote plus blank, not at blanks alone, keeps a value such as "select 1" whole.
    // With Name="Q1" SQL.text="select 1" the pieces are Name="Q1" and SQL.text="select 1".
    for (qsizetype i = 0; i + 1 < body.size(); ++i)
        if (body.at(i) == QLatin1Char('"') && body.at(i + 1) == QLatin1Char(' ')) {
            attributes << body.mid(begin, i + 1 - begin);
            begin = i + 2;
            ++i;
        }
    attributes << body.mid(begin);

    QHash<QString, QString> values;
    for (const QString& attribute : attributes) {
        // The first equals sign parts name from value, so further ones inside an SQL text stay in
        // the value. The value keeps its quotes, which is why the rebuilt element below adds none.
        const qsizetype equals = attribute.indexOf(QLatin1Char('='));
        if (equals > 0)
            values.insert(attribute.left(equals).trimmed(), attribute.mid(equals + 1));
    }
    const QString name = values.value(QStringLiteral("Name"));
    return QStringLiteral("<TfrxFIBQuery Tag=\"5\" Name=") + name + QStringLiteral(" UserName=") + name +
           QStringLiteral(" CloseDataSource=\"True\" ecSQL=") + values.value(QStringLiteral("SQL.text")) +
           QStringLiteral(" Database=") + values.value(QStringLiteral("Database")) +
           QStringLiteral(" PropData=") + values.value(QStringLiteral("Propdata")) + QStringLiteral("/>");
}

void InstallReportViewWindows()
{
    RegisterFormCreator(creators::kCreateReportView,
                        [](QObject*) -> QObject* { return CreateForm<TfmIBViewReport>(); });
    // Kind: the storage kind; another value finds a report of any kind.
    RegisterFormCreator(creators::kOpenReportViewer, [](TObjectRequest& request) -> QObject* {
        int kind = request.Kind;
        if (kind != rkTableRow && kind != rkFileFr3 && kind != rkFileFrf)
            kind = -1;
        // The view is opened here directly, so the creator has no object to hand back.
        OpenReportView(request.Name, kind, request.Database);
        return nullptr;
    });
}

void RemoveReportViewWindows()
{
    UnregisterFormCreator(creators::kCreateReportView);
    UnregisterFormCreator(creators::kOpenReportViewer);
}

} // namespace harlock
