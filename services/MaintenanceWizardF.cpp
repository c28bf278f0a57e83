#include "services/MaintenanceWizardF.h"

#include "services/ServiceTemplates.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/IniFiles.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/services/IFServices.h"
#include "shell/controls/cxDvsEdit.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace harlock {

TLogFileGroup::TLogFileGroup(QWidget* parent, const QString& title) : QObject(parent)
{
    gbLogFile = Named("gbLogFile", new QGroupBox(title, parent));
    auto* grid = new QGridLayout(gbLogFile);
    chWriteLog = NewNamedCheck(gbLogFile, "chWriteLog", "Write log information to file");
    laFileName = new QLabel(QStringLiteral("File name"), gbLogFile);
    feLogFileName = new TcxFilenameEdit(gbLogFile, QStringLiteral("feLogFileName"));
    feLogFileName->SetKind(dkSave);
    feLogFileName->SetFilter(QStringLiteral("All files (*.*)|*.*|Log files (*.log)|*.log"));
    feLogFileName->SetTitle(QStringLiteral("Log file name"));
    laFileName->setBuddy(feLogFileName);
    grid->addWidget(chWriteLog, 0, 0, 1, 2);
    grid->addWidget(laFileName, 1, 0);
    grid->addWidget(feLogFileName, 1, 1);
    connect(chWriteLog, &QCheckBox::toggled, this, [this] { Update(); });
    Update();
}

void TLogFileGroup::Update()
{
    laFileName->setEnabled(chWriteLog->isChecked());
    feLogFileName->setEnabled(chWriteLog->isChecked());
}

QString TLogFileGroup::ChosenFile() const
{
    return chWriteLog->isChecked() ? feLogFileName->text().trimmed() : QString();
}

void ReadTemplateDatabase(TfmIBServiceWizard* w, TMemIniFile& ini)
{
    const QString database = QString::fromUtf8(ini.ReadString("General", "Database", w->cbDatabase->currentText().toUtf8()));
    if (!w->SelectDatabaseByCaption(database))
        throw Exception(LocalizeString(QStringLiteral("sUnknownDatabaseInTemplate"),
                                       QStringLiteral("Unknown database name '%s' in the template file."))
                            .replace(QStringLiteral("%s"), database));
}

void ReadTemplateShutdown(TfmIBServiceWizard* w, TMemIniFile& ini)
{
    const int mode = ini.ReadInteger("General", "ShutdownMode", w->ShutdownModeIndex());
    if (mode >= 0 && mode < 3)
        w->SetShutdownModeIndex(mode);
    w->edShWait->setValue(ini.ReadInteger("General", "WaitInterval", w->edShWait->value()));
}

void ReadTemplateServiceMode(TfmIBServiceWizard* w, TMemIniFile& ini)
{
    if (ReadTemplateBool(ini, "General", "UseServiceMgr", true) || !w->rbUseLocal->isEnabled())
        w->rbUseService->setChecked(w->rbUseService->isEnabled());
    else
        w->rbUseLocal->setChecked(true);
}

void ReadTemplateExecution(TfmIBServiceWizard* w, TMemIniFile& ini)
{
    w->chShutdownBefore->setChecked(ReadTemplateBool(ini, "General", "ShutdownBefore", false));
    w->chBringOnlineAfter->setChecked(ReadTemplateBool(ini, "General", "BringOnlineAfter", false));
    ReadTemplateServiceMode(w, ini);
    ReadTemplateShutdown(w, ini);
}

void WriteTemplateExecution(TfmIBServiceWizard* w, TMemIniFile& ini)
{
    const QByteArray g = "General";
    ini.WriteString(g, "Database", w->cbDatabase->currentText().toUtf8());
    ini.WriteString(g, "ShutdownBefore", TemplateBool(w->chShutdownBefore->isChecked()));
    ini.WriteString(g, "BringOnlineAfter", TemplateBool(w->chBringOnlineAfter->isChecked()));
    ini.WriteString(g, "UseServiceMgr", TemplateBool(w->rbUseService->isChecked()));
    ini.WriteInteger(g, "ShutdownMode", w->ShutdownModeIndex());
    ini.WriteInteger(g, "WaitInterval", w->edShWait->value());
}

void ShowFreeWizard(TfmIBServiceWizard* wizard, TMetaDatabase* database)
{
    wizard->setAttribute(Qt::WA_DeleteOnClose);
    if (database)
        wizard->SetDatabase(database);
    else if (wizard->cbDatabase->count() > 0)
        wizard->cbDatabase->setCurrentIndex(0);
    wizard->show();
}

TMaintenanceThread::TMaintenanceThread(TfmIBServiceWizard* wizard, TProgressFrame* frame,
                                       const QString& logFile)
    : TServiceThread(wizard, frame)
{
    FLog.setFileName(logFile);
}

TfmIBServiceWizard* TMaintenanceThread::IBWizard() const
{
    return static_cast<TfmIBServiceWizard*>(Wizard);
}

void TMaintenanceThread::Message(const QString& text, int32_t kind)
{
    TServiceThread::Message(text, kind);
    if (FLog.fileName().isEmpty() || FLogFailed || kind < 0 || kind > 4)
        return;
    if (!FLogOpened) {
        FLogOpened = true;
        if (!FLog.open(QIODevice::WriteOnly | QIODevice::Truncate | QIODevice::Text)) {
            FLogFailed = true;
            Progress(FFrame, pmError, 0,
                     LocalizeString(QStringLiteral("sCannotWriteLog"), QStringLiteral("Cannot write the log file %s"))
                         .replace(QStringLiteral("%s"), FLog.fileName()));
            return;
        }
    }
    FLog.write(text.toUtf8());
    FLog.write("\n");
}

void TMaintenanceThread::AfterRun()
{
    FLog.close();
    FLogFailed = true;
}

void TMaintenanceThread::RequireDatabaseCopy(const char* noDatabaseId,
                                             const char* noDatabaseText) const
{
    if (!DatabaseCopy)
        throw Exception(Loc(noDatabaseId, noDatabaseText));
}

void TMaintenanceThread::FillCommon(TIFBaseService* service)
{
    TfmIBServiceWizard* w = IBWizard();
    if (w->chShutdownBefore->isChecked()) {
        service->ShutdownBefore = w->chShutdownBefore->isChecked();
        service->ShutdownMode = TShutdownMode(w->ShutdownModeIndex());
        service->ShutdownWait = w->edShWait->value();
    }
    service->BringOnlineAfter = w->chBringOnlineAfter->isChecked();
    const bool local = w->rbUseLocal->isEnabled() && w->rbUseLocal->isChecked();
    service->UseLocalUtility = local;
    service->SetBinDirectory(local ? w->BinDirectory : QString());
    service->SetParams(DatabaseParamLines(DatabaseCopy.get()));
}

} // namespace harlock
