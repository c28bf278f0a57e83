/*
 * Opens the export wizard for a table, a query text, a data set or a control, and supplies the
 * SELECT text it exports. Requests from outside go through the two Open functions, which check
 * them and turn exceptions into a message. The Show functions below them create the wizard, fill
 * in its fields, call SetupSource and only then show the window.
 */
#include "dataio/export/IBDataExportF.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/IBNames.h"
#include "shell/dialogs/dnDialogs.h"

#include <memory>

namespace harlock {

TfmIBDataExport::TfmIBDataExport(QWidget* parent) : TfmDataExport(parent)
{
    setObjectName(QStringLiteral("fmIBDataExport"));
}

void TfmIBDataExport::GetSelectSQL(bool stripLimit, QString& sql)
{
    if (!TableName.isEmpty()) {
        auto* database = qobject_cast<TIFDatabase*>(GetDatabase());
        // A table name takes precedence over SQLText, and stripLimit has no effect on this path.
        // The name is quoted by the rules of the database.
        sql = QStringLiteral("SELECT * FROM %1;").arg(QuoteName(static_cast<const IIBNameRules*>(database), TableName));
        return;
    }
    sql = SQLText;
    if (!stripLimit)
        return;
    QString upper = sql.toUpper();
    // A line break becomes a space, so " FROM " is also found when the keyword starts a line. One
    // character replaces one, so this shifts no positions.
    upper.replace(QLatin1Char('\r'), QLatin1Char(' '));
    upper.replace(QLatin1Char('\n'), QLatin1Char(' '));
    const qsizetype select = upper.indexOf(QStringLiteral("SELECT "));
    const qsizetype from = upper.indexOf(QStringLiteral(" FROM "));
    // Text without a SELECT followed by a FROM is returned unchanged.
    if (select < 0 || from < 0 || from < select)
        return;
    const qsizetype limit = upper.indexOf(QStringLiteral(" LIMIT "), from + 1);
    // Everything from the first LIMIT after FROM is cut: in "SELECT A FROM T LIMIT 5" it is found
    // at 15, which leaves "SELECT A FROM T".
    if (limit >= 0) {
        sql.truncate(limit);
        return;
    }
    // Without a LIMIT only trailing blanks and semicolons go, so "SELECT A FROM T ;" becomes
    // "SELECT A FROM T".
    qsizetype end = sql.size();
    while (end > 0 && QStringView(u"\t\n\r ;").contains(sql.at(end - 1)))
        --end;
    sql.truncate(end);
}

namespace {

bool IsQueryResultName(const QString& name)
{
    // Compares with the localized text, so a name made under another language does not match.
    return name == LocalizeString(QStringLiteral("sQueryResult"), QStringLiteral("Query_Result"));
}

// The caller owns the result, which has no parent. AfterConstruction runs before the database is
// set, and a null database is simply not set.
TfmDataExport* NewWizard(TMetaDatabase* database)
{
    auto* wizard = new TfmIBDataExport;
    wizard->AfterConstruction();
    if (database)
        wizard->SetDatabase(database);
    return wizard;
}

TfmDataExport* Show(std::unique_ptr<TfmDataExport> wizard)
{
    wizard->show();
    wizard->raise();
    wizard->activateWindow();
    // Ownership is given up only after the window is shown; an exception before that still deletes
    // the wizard.
    return wizard.release();
}

// Runs open at once, so the callers' lambdas can capture locals by reference. An error is shown to
// the user and gives null.
QObject* ShowingErrors(const std::function<TfmDataExport*()>& open)
{
    try {
        return open();
    } catch (const std::exception& error) {
        const auto* own = dynamic_cast<const Exception*>(&error);
        ErrorMessage(own ? own->Message() : QString::fromUtf8(error.what()));
        return nullptr;
    }
}

} // namespace

TfmDataExport* ShowDataExportWizard(const TDataExportRequest& request)
{
    std::unique_ptr<TfmDataExport> wizard(NewWizard(request.Database));
    wizard->RecordCount = request.RecordCount;
    // Without the flag the engine keeps its own field list, so an empty list in the request is not
    // mistaken for a choice.
    if (request.HasExportedFields)
        wizard->GetEngine()->ExportedFields = request.ExportedFields;
    wizard->OpenAsIs = request.OpenAsIs;
    wizard->TableName = request.TableName;
    wizard->SQLText = request.SQLText;
    wizard->GetEngine()->QueryText = request.SQLText;
    if (request.Source) {
        // The flag forces even a data set to be treated as a control; without it, an object that
        // is no TDataSet still ends up as the control.
        if (request.SourceIsControl)
            wizard->SourceControl = request.Source;
        else if (auto* dataSet = qobject_cast<TDataSet*>(request.Source))
            wizard->SourceDataSet = dataSet;
        else
            wizard->SourceControl = request.Source;
    }
    wizard->SetIsQueryResult(IsQueryResultName(request.FileStem) || IsQueryResultName(request.TableName));
    wizard->FileStem = request.FileStem;
    wizard->RecordLimit = request.RecordLimit;
    wizard->Params = request.Params;
    // Comes after all the assignments above, so the setup sees the complete request.
    wizard->SetupSource();
    return Show(std::move(wizard));
}

TfmDataExport* ShowDataExportWizardForControl(TMetaDatabase* database, QObject* control, int recordCount,
                                              bool exportAllNodes, const QString& caption, const QString& fileStem)
{
    std::unique_ptr<TfmDataExport> wizard(NewWizard(database));
    wizard->RecordCount = recordCount;
    wizard->SourceControl = control;
    wizard->ExportAllNodes = exportAllNodes;
    wizard->FileStem = fileStem;
    // Holds while SetupSource runs and is replaced afterwards.
    wizard->setWindowTitle(caption);
    wizard->SetupSource();
    // The wizard's own caption is the one shown.
    wizard->setWindowTitle(wizard->GetWindowText());
    return Show(std::move(wizard));
}

QObject* OpenDataExportWizard(const TDataToolRequest& request)
{
    TMetaDatabase* database = request.Database;
    // A control wins over a table name and needs no database here; it is opened with record count
    // 0 and all nodes.
    if (QObject* control = request.Control)
        return ShowingErrors([&] {
            return ShowDataExportWizardForControl(database, control, 0, true, request.Caption, request.FileName);
        });
    // Name stands in when TableName is empty. If both are empty, or there is no database, the
    // result is null without a message.
    const QString table = request.TableName.isEmpty() ? request.Name : request.TableName;
    if (!database || table.isEmpty())
        return nullptr;
    return ShowingErrors([&] {
        TDataExportRequest r;
        r.Database = database;
        r.TableName = table;
        return ShowDataExportWizard(r);
    });
}

QObject* OpenQueryDataExport(const TObjectRequest& request)
{
    TMetaDatabase* database = request.Database;
    const QString& text = request.Text;
    // Text of blanks alone counts as empty, but accepted text is passed on untrimmed.
    if (!database || text.trimmed().isEmpty())
        return nullptr;
    return ShowingErrors([&] {
        TDataExportRequest r;
        r.Database = database;
        r.SQLText = text;
        r.FileStem = request.Name;
        return ShowDataExportWizard(r);
    });
}

} // namespace harlock
