// The Export as SQL Script wizard: each page of the InterBase/Firebird flavour, the MySQL
// options page, a running export and one that ended with errors.
#include "tests/gallery/Gallery.h"

#include "ddl/TargetDialects.h"
#include "ibmodel/IBMeta.h"
#include "reports/sqlscript/ExportSQLScriptF.h"
#include "shell/controls/dnDualList.h"
#include "shell/dialogs/ScriptDestinationFm.h"
#include "shell/wizards/ProgressFm.h"
#include "sqleditor/EditFm.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QStackedWidget>

namespace harlock {
namespace {

TIFDatabase* ScriptDatabase()
{
    static TIFDatabase* db = [] {
        auto* d = CreateMetaObject<TIFDatabase>(nullptr);
        d->SetAlias("Employee");
        d->SetHost("localhost");
        d->SetName("/var/lib/firebird/data/employee.fdb");
        d->SetLogin("SYSDBA");
        return d;
    }();
    return db;
}

class TGalleryExportScript : public TfmIBExportSQLScriptWizard {
public:
    bool CanOpenScripts() const override { return true; }
};

TfmIBExportSQLScriptWizard* ExportScript(const char* page, int destination = tdcInterBase)
{
    auto* wizard = new TGalleryExportScript;
    wizard->AfterConstruction();
    wizard->SetDatabase(ScriptDatabase());
    wizard->SetSourceTableName(QStringLiteral("COUNTRY"));
    wizard->SetDestination(destination);
    wizard->chCreateTable->setChecked(true);
    wizard->edTableName->setText(QStringLiteral("COUNTRY"));
    wizard->frmScriptDest->SetIsScript(false);
    wizard->frmScriptDest->SetFileName(QStringLiteral("/home/user/scripts/COUNTRY.sql"));
    wizard->dlFieldsList->AddSourceItem(QStringLiteral("CURRENCY"), -1, 1);
    wizard->dlFieldsList->AddSelectedItem(QStringLiteral("COUNTRY"), -1, 0);
    wizard->frmEditTable->SetText(QStringLiteral("CREATE TABLE COUNTRY (\n  COUNTRY VARCHAR(15) NOT NULL,\n"
                                                 "  CURRENCY VARCHAR(10) NOT NULL);\n"));
    if (destination == tdcMySQL) {
        wizard->chMultiInsert->setEnabled(true);
        wizard->chMultiInsert->setChecked(true);
    } else {
        wizard->chMultiInsert->setEnabled(false);
        wizard->chMultiInsert->setChecked(false);
    }
    QWidget* target = wizard->pcWizard->findChild<QWidget*>(QString::fromLatin1(page));
    wizard->SetActivePage(wizard->pcWizard->indexOf(target));
    return wizard;
}

QWidget* Running()
{
    TfmIBExportSQLScriptWizard* wizard = ExportScript("tsFinish");
    TProgressFrame* frame = wizard->ProgressFrame;
    frame->ProgressMessage(pmStart, 0, {});
    frame->ProgressMessage(pmStatusAndLog, 0, QStringLiteral("Preparing..."));
    frame->ProgressMessage(pmMaximum, 101, {});
    frame->ProgressMessage(pmStatusAndLog, 0, QStringLiteral("Completed"));
    frame->ProgressMessage(pmStatusAndLog, 0, QStringLiteral("Extracting data for COUNTRY..."));
    for (int i = 0; i < 40; ++i)
        frame->ProgressMessage(pmStep, -1, {});
    return wizard;
}

QWidget* FailedRun()
{
    TfmIBExportSQLScriptWizard* wizard = ExportScript("tsFinish");
    TProgressFrame* frame = wizard->ProgressFrame;
    frame->ProgressMessage(pmStart, 0, {});
    frame->ProgressMessage(pmStatusAndLog, 0, QStringLiteral("Preparing..."));
    frame->ProgressMessage(pmMaximum, 11, {});
    frame->ProgressMessage(pmError, 0,
                           QStringLiteral("Failed: Cannot create the folder '/home/user/readonly/scripts'."));
    frame->ProgressMessage(pmFailed, 0, {});
    return wizard;
}

HARLOCK_GALLERY_PAGE("ExportSQLScriptWizard", "destination-server", [] { return ExportScript("tsBegin"); });
HARLOCK_GALLERY_PAGE("ExportSQLScriptWizard", "script-destination", [] { return ExportScript("tsDest"); });
HARLOCK_GALLERY_PAGE("ExportSQLScriptWizard", "script-destination-mssql",
                     [] { return ExportScript("tsDest", tdcMSSQL); });
HARLOCK_GALLERY_PAGE("ExportSQLScriptWizard", "blobs", [] { return ExportScript("tsBlob"); });
HARLOCK_GALLERY_PAGE("ExportSQLScriptWizard", "fields", [] { return ExportScript("tsFields"); });
HARLOCK_GALLERY_PAGE("ExportSQLScriptWizard", "edit-table", [] { return ExportScript("tsEditTable"); });
HARLOCK_GALLERY_PAGE("ExportSQLScriptWizard", "options", [] { return ExportScript("tsOptions"); });
HARLOCK_GALLERY_PAGE("ExportSQLScriptWizard", "options-mysql", [] { return ExportScript("tsOptions", tdcMySQL); });
HARLOCK_GALLERY_PAGE("ExportSQLScriptWizard", "finish", [] { return ExportScript("tsFinish"); });
HARLOCK_GALLERY_PAGE("ExportSQLScriptWizard", "running", [] { return Running(); });
HARLOCK_GALLERY_PAGE("ExportSQLScriptWizard", "completed-with-errors", [] { return FailedRun(); });

} // namespace
} // namespace harlock
