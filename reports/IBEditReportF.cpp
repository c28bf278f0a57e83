/*
 * Connects the report editor to InterBase and Firebird queries and registers the creators that
 * open the editor, the preview and the designer. The editor keeps SQL in the query component's
 * text property, with CRLF line ends on writing and either kind accepted on reading. Installing
 * and removing have to name the same creators, and the designer hook set at install is cleared on
 * removal.
 */
#include "reports/IBEditReportF.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/ServerKind.h"
#include "reports/BaseReportToolDm.h"
#include "reports/BaseReportViewerF.h"
#include "reports/BaseViewReportF.h"
#include "reports/ReportQueries.h"
#include "shell/TolvBaseF.h"
#include "reports/engine/frxDocument.h"
#include "reports/engine/frxEngine.h"
#include "reports/engine/frxFIBComponents.h"

#include <QRegularExpression>

namespace harlock {

namespace {

const QString sSQLText = QStringLiteral("SQL.Text");

} // namespace

void TfmIBEditReport::SetQuerySQL(TfrxComponent* query, const QString& sql)
{
    if (!query)
        return;
    QString text = sql;
    // CRLF is first reduced to LF; replacing LF directly would turn an existing CRLF into CR CR
    // LF.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    query->SetProp(sSQLText, text.replace(QLatin1Char('\n'), QLatin1String("\r\n")));
}

std::optional<QStringList> TfmIBEditReport::GetQuerySQL(TfrxComponent* query) const
{
    if (!query)
        return std::nullopt;
    return query->Prop(sSQLText).split(QRegularExpression(QStringLiteral("\r?\n")));
}

bool TfmIBEditReport::CanEditQuery() const
{
    return CanEditReportQuery();
}

bool TfmIBEditReport::EditQuerySQL(TMetaDatabase* database, QString& sql)
{
    return EditReportQuerySQL(database, sql);
}

void TfmIBEditReport::RefreshQueryFields(TfrxComponent* query)
{
    // The cast gives null for a database of another server type.
    RefreshReportQueryFields(query, qobject_cast<TIFDatabase*>(GetDatabase()));
}

void InstallReportEditWindows()
{
    RegisterFormCreator(creators::kCreateReportEditor,
                        [](QObject*) -> QObject* { return new TfmIBEditReport(); });
    RegisterFormCreator(creators::kCreateReportViewer,
                        [](QObject*) -> QObject* { return new TfmBaseReportViewer(); });
    RegisterFormCreator(creators::kCreateReportTool,
                        [](QObject*) -> QObject* { return CreateForm<TdmIBReportTool>(); });
    // Tools > Report Designer, and a caller's report to design.
    RegisterFormCreator(creators::kReportDesigner, [](TReportDesignRequest& request) -> QObject* {
        // The window is shown even without a report; one is loaded only if the caller gave it and
        // the window exists.
        TdmBaseReportTool* window = ShowReportDesigner();
        if (window && request.Report)
            window->DesignReport(*request.Report, request.FileName, request.SaveFileName);
        return nullptr;
    });
    ReportEditorRunner() = [](TMetaDatabase* database, TfrxReport& report) {
        return EditReportInDesigner(database, &report);
    };
}

void RemoveReportEditWindows()
{
    UnregisterFormCreator(creators::kCreateReportEditor);
    UnregisterFormCreator(creators::kCreateReportViewer);
    UnregisterFormCreator(creators::kCreateReportTool);
    UnregisterFormCreator(creators::kReportDesigner);
    // This leaves an empty function, so callers have to test the runner before calling it.
    ReportEditorRunner() = nullptr;
}

} // namespace harlock
