/*
 * Fills in the report creation wizard for InterBase and Firebird databases: it builds the database
 * and query components of the new report and moves SQL text and field names between them and the
 * wizard. That state lives in component properties, so a query's SQL and fields are read back from
 * the component alone. The database component has to be on the data page before a query is made,
 * as the query looks it up there by tag. ShowCreateReportWizard runs the dialog and then passes
 * the result to the explorer and the report window.
 */
#include "reports/IBCreateReportF.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "reports/BaseViewReportF.h"
#include "reports/ReportQueries.h"
#include "reports/ReportRepository.h"
#include "reports/engine/frxFIBComponents.h"
#include "servers/IFExplorerActions.h"
#include "servers/IFObjectPaths.h"
#include "servers/IFServer.h"
#include "services/ServiceWizardF.h"
#include "settings/IBOptions.h"
#include "settings/Templates.h"
#include "shell/TolvBaseF.h"

#include <QRegularExpression>

namespace harlock {

namespace {

const QString sSQLText = QStringLiteral("SQL.Text");
const QString sFieldAliases = QStringLiteral("FieldAliases.Text");
const QString sCRLF = QStringLiteral("\r\n");

} // namespace

TfmIBCreateReport::TfmIBCreateReport(QWidget* parent) : TfmBaseCreateReport(parent)
{
    setObjectName(QStringLiteral("fmIBCreateReport"));
}

TIFDatabase* TfmIBCreateReport::IFDatabase() const
{
    // Null when no database is chosen or the chosen one is of another server type; the methods
    // here test for that or pass it on.
    return qobject_cast<TIFDatabase*>(Database());
}

void TfmIBCreateReport::CreateRepository()
{
    // The namespace qualifier picks the free function; without it the name would find this method.
    harlock::CreateRepository(IFDatabase());
    TfmBaseCreateReport::CreateRepository();
}

bool TfmIBCreateReport::RepositoryExists()
{
    return harlock::RepositoryExists(IFDatabase());
}

QList<TMetaDatabase*> TfmIBCreateReport::ConnectedDatabases() const
{
    return ConnectedIFDatabases();
}

QString TfmIBCreateReport::ReportFolder() const
{
    TIFDatabase* database = IFDatabase();
    return database ? QString::fromUtf8(database->ReportDir) : QString();
}

bool TfmIBCreateReport::CanEditQuerySQL() const
{
    return CanEditReportQuery();
}

TfrxComponent* TfmIBCreateReport::CreateReportDatabase(TMetaDatabase* database,
                                                       TfrxComponent* owner)
{
    // A database of another type leaves db null, and the component then keeps only its name and
    // position.
    auto* db = qobject_cast<TIFDatabase*>(database);
    if (!owner)
        return nullptr;
    TIFServer* server = GetIFServer();
    TfrxComponent* component = owner->AddObject(QStringLiteral("TfrxFIBDatabase"),
                                                server ? server->GetReportDatabaseName()
                                                       : QStringLiteral("RuvkDatabase_0"));
    component->SetPropFloat(QStringLiteral("Left"), 0);
    component->SetPropFloat(QStringLiteral("Top"), 0);
    if (!db)
        return component;
    component->SetProp(QStringLiteral("LibraryName"), QString::fromUtf8(db->GetLibraryName()));
    component->SetProp(QStringLiteral("DatabaseName"), db->GetConnectString());
    // One name=value pair per line; role and character set are left out when empty, so a login
    // with neither gives the single line "user_name=" plus the login.
    QStringList params = {QStringLiteral("user_name=") + QString::fromUtf8(db->GetLogin())};
    if (!db->GetRole().isEmpty())
        params << QStringLiteral("sql_role_name=") + QString::fromUtf8(db->GetRole());
    if (!db->GetCharSet().isEmpty())
        params << QStringLiteral("lc_ctype=") + QString::fromUtf8(db->GetCharSet());
    component->SetProp(QStringLiteral("Params.Text"), params.join(sCRLF));
    component->SetPropInt(QStringLiteral("SQLDialect"), db->GetSQLDialect(), 3);
    component->SetPropBool(QStringLiteral("LoginPrompt"), true);
    // The SSH settings are stored even for a direct connection; SSHEnabled records whether the
    // connection uses them.
    component->SetProp(QStringLiteral("SSHHost"), db->GetSSHHost());
    component->SetPropInt(QStringLiteral("SSHPort"), db->GetSSHPort());
    component->SetProp(QStringLiteral("SSHLogin"), db->GetSSHLogin());
    component->SetProp(QStringLiteral("SSHKeyFile"), db->GetSSHKeyFile());
    component->SetPropBool(QStringLiteral("SSHUseKeyFile"), db->GetSSHUseKeyFile());
    component->SetPropBool(QStringLiteral("SSHEnabled"), db->IsSSHConnection());
    return component;
}

TfrxComponent* TfmIBCreateReport::CreateReportQuery(TfrxComponent* dataPage, int kind)
{
    if (!dataPage)
        return nullptr;
    TIFServer* server = GetIFServer();
    const QString name =
        server ? server->GetReportQueryName() : QStringLiteral("RuvkQuery_%1").arg(kind);
    TfrxComponent* query = dataPage->AddObject(QStringLiteral("TfrxFIBQuery"), name);
    query->SetProp(QStringLiteral("UserName"), name);
    query->SetPropInt(QStringLiteral("Tag"), kind);
    // Links the query to the first object on the page that carries the database tag; with none
    // there, the Database property isn't set.
    for (const auto& object : dataPage->Objects)
        if (object->PropInt(QStringLiteral("Tag")) == DatabaseComponentTag) {
            query->SetProp(QStringLiteral("Database"), object->Name());
            break;
        }
    // The report's dataset list.
    TfrxComponent& root = *dataPage->Parent;
    // Ends up as the last Datasets child if there are several; a new one is made only when the
    // report has none.
    TfrxComponent* list = nullptr;
    for (const auto& object : root.Objects)
        if (object->ClassName == QLatin1String("Datasets"))
            list = object.get();
    if (!list)
        list = root.AddObject(QStringLiteral("Datasets"));
    list->AddObject(QStringLiteral("item"))->SetProp(QStringLiteral("DataSetName"), name);
    return query;
}

void TfmIBCreateReport::SetQuerySQL(TfrxComponent* query, const QStringList& sql)
{
    if (query)
        query->SetProp(sSQLText, sql.join(sCRLF));
}

std::optional<QStringList> TfmIBCreateReport::GetQuerySQL(TfrxComponent* query) const
{
    if (!query)
        return std::nullopt;
    const QString text = query->Prop(sSQLText);
    // Splitting an empty string would give one empty line, so empty SQL is returned as an empty
    // list; a null query gives no value at all.
    return text.isEmpty() ? QStringList() : text.split(QRegularExpression(QStringLiteral("\r?\n")));
}

bool TfmIBCreateReport::EditQuerySQL(TMetaDatabase* database, QString& sql)
{
    return EditReportQuerySQL(database, sql);
}

void TfmIBCreateReport::RefreshQueryFields(TfrxComponent* query)
{
    RefreshReportQueryFields(query, IFDatabase());
}

std::optional<QStringList> TfmIBCreateReport::GetQueryFieldDefs(TfrxComponent* query) const
{
    if (!query)
        return std::nullopt;
    QStringList fields;
    for (const QString& line :
         query->Prop(sFieldAliases).split(QRegularExpression(QStringLiteral("\r?\n")))) {
        // Takes the part before the first equals sign: "ID=Number" gives "ID", and a line without
        // the sign is taken whole. Blank lines are dropped.
        const QString name = line.section(QLatin1Char('='), 0, 0);
        if (!name.isEmpty())
            fields << name;
    }
    return fields;
}

bool ShowCreateReportWizard(TMetaDatabase* database, bool open)
{
    QString nameTemplate = QStringLiteral("New_Report[num_for_dup]");
    if (TIBAppSettings* settings = GetAppSettings())
        if (TTemplates* templates = settings->GetObjTemplates())
            nameTemplate = QString::fromUtf8(templates->GetReports()->GetName());
    auto wizard = std::make_unique<TfmIBCreateReport>();
    const bool ok = wizard->Execute(database, nameTemplate, ogReports);
    // The results are copied out first because the wizard is destroyed before the explorer and the
    // report window are called.
    const QString name = wizard->ReportName();
    TMetaDatabase* chosen = wizard->Database();
    const int kind = wizard->StorageKind();
    const bool openBox = wizard->OpenReport();
    wizard.reset();
    if (!ok)
        return false;
    // The hook may be unset; then the explorer isn't told of the new report.
    if (ExplorerActionHooks().RefreshObjects)
        ExplorerActionHooks().RefreshObjects(ogReports, chosen, {name});
    if (open && openBox)
        OpenReportView(name, kind, chosen);
    return true;
}

void InstallCreateReportCreator()
{
    RegisterFormCreator(creators::kCreateReportWizard, [](TObjectRequest& request) -> QObject* {
        // The wizard has finished by the time this returns, so there is no form to hand back;
        // Changed carries the outcome.
        request.Changed = ShowCreateReportWizard(request.Database, true);
        return nullptr;
    });
}

void RemoveCreateReportCreator()
{
    UnregisterFormCreator(creators::kCreateReportWizard);
}

} // namespace harlock
