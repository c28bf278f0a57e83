/*
 * Runs one of two opposite jobs on a database, shutting it down or bringing it online. A pair of
 * radio buttons holds the choice: Operation() reads them, and the visible pages, the text of the
 * last page, the disconnect step, the template and the service settings follow its answer. For a
 * shutdown, aNextExecute first has the wizard's own side disconnected and stays on the page if
 * that fails. The run's thread then copies the operation, mode and wait from the controls into the
 * configuration service.
 */
#include "services/DatabaseStartStopF.h"

#include "services/ServiceTemplates.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/IniFiles.h"
#include "foundation/util/Exception.h"
#include "ibmodel/services/IFServices.h"
#include "shell/wizards/dnWInfoPanel.h"
#include "widgets/core/Controls.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace harlock {

// ---------------------------------------------------------------------------------------
// Thread

void TDatabaseStartStopThread::FillService()
{
    // The two strings are a text key and its default wording, for the case where the wizard has no
    // database to work on.
    auto* service = CommonService<TIFConfigService>(
        "sNoDatabaseToShutdown", "There is no database to shut down or bring online.");
    auto* w = static_cast<TfmDatabaseStartStop*>(Wizard);
    // The job itself shuts down or brings online; nothing before or after it.
    service->ShutdownBefore = false;
    service->BringOnlineAfter = false;
    service->SetOperation(w->Operation() != TfmDatabaseStartStop::kOnline ? TIFConfigService::coShutdown
                                                                          : TIFConfigService::coOnline);
    // The index of the chosen mode is cast straight to the enumeration, so the order of the modes
    // in the wizard has to match the order of TShutdownMode.
    service->ShutdownMode = TShutdownMode(w->ShutdownModeIndex());
    service->ShutdownWait = w->edShWait->value();
    // Set last: if an earlier step leaves by an exception, the service is not marked as filled.
    Filled = true;
}

// ---------------------------------------------------------------------------------------
// Wizard

TfmDatabaseStartStop::TfmDatabaseStartStop(QWidget* parent) : TfmIBServiceWizard(parent)
{
    SetWizardNames("fmDatabaseStartStop", QStringLiteral("Start/Stop Database Wizard"),
                   QStringLiteral("Bring Online or Shutdown Database"),
                   QStringLiteral("media-playback-start"), QStringLiteral("hmt"));
    laWill->setText(QStringLiteral("The wizard will execute the operation selected below within the database "
                                   "you've specified."));
    laWelcome->setText(QStringLiteral("Welcome to the Start/Stop Database Wizard!\nThis wizard allows you to "
                                      "bring online or shutdown specified database."));
    // The comments are assigned from page 1 on, so the one about shutdown options belongs to page
    // 2, the page OperationChanged hides for the online job.
    SetPageComments(1, {QStringLiteral("Specify the database for bring online or shutdown operation"),
                        QStringLiteral("Specify the shutdown operation options"),
                        QStringLiteral("Click \"Run\" to start operation")});
    // A shutdown before the job or an online step after it would undo or double the job itself;
    // FillService also forces both flags to false.
    chShutdownBefore->hide();
    chBringOnlineAfter->hide();
    chUseServiceManager->hide();

    rgOperation = Named("rgOperation", new QGroupBox(QStringLiteral(" Operations "), tsPrefs));
    auto* operations = new QVBoxLayout(rgOperation);
    rbOnline = NewNamedRadio(rgOperation, "rbOnline", "Bring database online");
    rbShutdown = NewNamedRadio(rgOperation, "rbShutdown", "Shutdown database");
    rbOnline->setChecked(true);
    operations->addWidget(rbOnline);
    operations->addWidget(rbShutdown);
    static_cast<QVBoxLayout*>(tsPrefs->layout())->insertWidget(0, rgOperation);
    paShutdown->show();
    SetShutdownModeIndex(0);

    // One connection covers both directions: the buttons exclude each other, so choosing either
    // one toggles rbShutdown.
    connect(rbShutdown, &QRadioButton::toggled, this, [this] { OperationChanged(); });
    // rbShutdown has not toggled yet, so the page and the ready text for the default online job
    // are set by hand.
    OperationChanged();
}

TfmDatabaseStartStop::~TfmDatabaseStartStop() = default;

QString TfmDatabaseStartStop::GetWindowText() const
{
    return LocalizeString(QStringLiteral("sStartStopWizard"), QStringLiteral("Start\\Stop Database Wizard"));
}

int TfmDatabaseStartStop::Operation() const
{
    return rbShutdown->isChecked() ? kShutdown : kOnline;
}

// A value other than kShutdown selects online, which is why ReadTemplateKeys checks the number
// before it calls this.
void TfmDatabaseStartStop::SetOperation(int operation)
{
    (operation == kShutdown ? rbShutdown : rbOnline)->setChecked(true);
}

void TfmDatabaseStartStop::OperationChanged()
{
    const bool shutdown = Operation() != kOnline;
    // Bringing a database online takes no mode or wait, so its run goes without the options page.
    SetTabVisible(2, shutdown);
    laReady->setText(shutdown ? QStringLiteral("Click \"Run\" to shut database down.")
                              : QStringLiteral("Click \"Run\" to bring database online."));
    UpdateButtons();
}

bool TfmDatabaseStartStop::CanGoNext() const
{
    return CanGoNextWithDatabase();
}

void TfmDatabaseStartStop::aNextExecute()
{
    // Checked on leaving page 1, where the database is given. A refused disconnect keeps the user
    // there; the online job skips the question.
    if (ActivePageIndex() == 1 && Operation() != kOnline && !DisconnectForShutdown())
        return;
    TfmIBServiceWizard::aNextExecute();
}

TServiceThread* TfmDatabaseStartStop::CreateServiceThread()
{
    return new TDatabaseStartStopThread(this, ProgressFrame);
}

void TfmDatabaseStartStop::WriteTemplateKeys(TMemIniFile& ini)
{
    const QByteArray g = "General";
    ini.WriteString(g, "Database", cbDatabase->currentText().toUtf8());
    // Saved as the enumeration's number, 0 for online and 1 for shutdown, so renumbering the
    // constants would change the meaning of saved templates.
    ini.WriteInteger(g, "Operation", Operation());
    ini.WriteInteger(g, "ShutdownMode", ShutdownModeIndex());
    ini.WriteInteger(g, "WaitInterval", edShWait->value());
    ini.WriteString(g, "UseServiceMgr", TemplateBool(rbUseService->isChecked()));
}

void TfmDatabaseStartStop::ReadTemplateKeys(TMemIniFile& ini)
{
    ReadTemplateDatabase(this, ini);
    // The current choice is the default, so a template without the key changes nothing. A stored 5
    // matches neither constant and is ignored as well.
    const int operation = ini.ReadInteger("General", "Operation", Operation());
    if (operation == kOnline || operation == kShutdown)
        SetOperation(operation);
    ReadTemplateShutdown(this, ini);
    ReadTemplateServiceMode(this, ini);
    UpdateButtons();
}

TfmDatabaseStartStop* ShowDatabaseStartStopWizard(TMetaDatabase* database)
{
    return ShowFreeWizard<TfmDatabaseStartStop>(database);
}

} // namespace harlock
