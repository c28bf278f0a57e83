/*
 * Validates a database and offers related repair jobs such as a sweep, mending or a list of limbo
 * transactions. The check boxes are gathered by Choice() into a plain structure, which
 * ValidationOptionBits turns into the service's option bits when the thread fills the service. Two
 * boxes, for checking without repair and for record fragments, only count together with the
 * structure validation, and this rule is kept in the controls, in Choice() and in the bits. Since
 * that validation needs the database to itself, aNextExecute has the connection closed before
 * leaving the options page.
 */
#include "services/DatabaseValidationF.h"

#include "services/ServiceTemplates.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/IniFiles.h"
#include "foundation/util/Exception.h"
#include "ibmodel/services/IFMaintenanceServices.h"
#include "shell/controls/cxDvsEdit.h"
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

// Repeats the dependency on ValidateDB instead of relying on the caller. With CheckDB and Sweep
// set but ValidateDB clear, only the sweep bit comes out; with ValidateDB set too, all three do.
uint8_t ValidationOptionBits(const TValidationChoice& c)
{
    uint8_t bits = 0;
    // The options are collected in a single byte, so a bit above the eighth would be lost in the
    // cast.
    auto set = [&bits](bool on, int bit) {
        if (on)
            bits |= uint8_t(OptionBit(bit));
    };
    set(c.Limbo, voLimboTransactions);
    set(c.CheckDB && c.ValidateDB, voCheckDB);
    set(c.IgnoreCheckSum, voIgnoreChecksum);
    set(c.KillShadows, voKillShadows);
    set(c.Mend, voMendDB);
    set(c.Sweep, voSweepDB);
    set(c.ValidateDB, voValidateDB);
    set(c.ValidateFull && c.ValidateDB, voValidateFull);
    return bits;
}

// ---------------------------------------------------------------------------------------
// Thread

TDatabaseValidationThread::TDatabaseValidationThread(TfmDatabaseValidationService* wizard,
                                                     TProgressFrame* frame, const QString& logFile)
    : TMaintenanceThread(wizard, frame, logFile)
{
}

TCoreService* TDatabaseValidationThread::CreateService()
{
    auto* service = new TIFValidationService;
    // Nothing is requested until FillService sets the options from the boxes.
    service->SetOptions(0);
    // No global action on limbo transactions.
    service->SetGlobalAction(gaNone);
    return service;
}

void TDatabaseValidationThread::FillService()
{
    auto* service = CommonService<TIFValidationService>("sNoDatabaseToValidate",
                                                        "There is no database to validate.");
    // The whole option set is replaced, not added to, so a box that is clear leaves no bit behind.
    service->SetOptions(ValidationOptionBits(static_cast<TfmDatabaseValidationService*>(Wizard)->Choice()));
    Filled = true;
}

// ---------------------------------------------------------------------------------------
// Wizard

TfmDatabaseValidationService::TfmDatabaseValidationService(QWidget* parent) : TfmIBServiceWizard(parent)
{
    SetWizardNames("fmDatabaseValidationService", QStringLiteral("Database Validation Wizard"),
                   QStringLiteral("Database Validation"), QStringLiteral("dialog-ok"),
                   QStringLiteral("vmt"));
    laWill->setText(QStringLiteral("The wizard will validate the specified database."));
    laWelcome->setText(QStringLiteral("Welcome to the Database Validation Wizard!\nThis wizard allows you to "
                                      "validate the specified database."));
    laReady->setText(QStringLiteral("Click \"Run\" to validate the specified database."));
    SetPageComments(1, {QStringLiteral("Specify the database to validate"),
                        QStringLiteral("Validation options"),
                        QStringLiteral("Click \"Run\" to start validation")});
    chUseServiceManager->hide();

    gbOptions = Named("gbOptions", new QGroupBox(QStringLiteral(" Options "), tsOption));
    auto* options = new QVBoxLayout(gbOptions);
    chLimbo = NewNamedCheck(gbOptions, "chLimbo", "Return a list of limbo transactions");
    chCheckDB = NewNamedCheck(gbOptions, "chCheckDB", "Validate the database, but don\u2019t repair it");
    chIgnoreCheckSum = NewNamedCheck(gbOptions, "chIgnoreCheckSum", "Ignore all checksum errors");
    chKillShadows = NewNamedCheck(gbOptions, "chKillShadows", "Kill all unavailable shadow files");
    chMend = NewNamedCheck(gbOptions, "chMend", "Prepare a corrupt database for backup");
    chSweep = NewNamedCheck(gbOptions, "chSweep", "Perform a database sweep");
    chValidateDB = NewNamedCheck(gbOptions, "chValidateDB", "Validate the database structure (shutdown is required)");
    chValidateFull = NewNamedCheck(gbOptions, "chValidateFull", "Validate record fragments");
    // The default run is therefore a structure validation, the one that requires a shutdown. It is
    // set before the signal is connected, so the dependent boxes are updated by the direct call at
    // the end of the constructor.
    chValidateDB->setChecked(true);
    for (QCheckBox* box : {chLimbo, chCheckDB, chIgnoreCheckSum, chKillShadows, chMend, chSweep, chValidateDB,
                           chValidateFull})
        options->addWidget(box);
    LogFile = new TLogFileGroup(tsOption, QStringLiteral("Log file options"));
    auto* page = static_cast<QVBoxLayout*>(tsOption->layout());
    // Position 0 keeps the widget already at the top of the page; the options and the log file
    // group follow it.
    page->insertWidget(1, gbOptions);
    page->insertWidget(2, LogFile->gbLogFile);

    // The server holds the database for the whole validation.
    laStopNote =
        Named("laStopNote",
              new QLabel(LocalizeString(
                             QStringLiteral("sValidationCannotStop"),
                             QStringLiteral("A validation holds the database exclusively and the "
                                            "server cannot stop it: Stop ends the run only once "
                                            "the server has finished.")),
                         tsFinish));
    // Without wrapping, the label would ask for the width of the whole text on one line and
    // stretch the page.
    laStopNote->setWordWrap(true);
    static_cast<QVBoxLayout*>(tsFinish->layout())->insertWidget(0, laStopNote);

    connect(chValidateDB, &QCheckBox::toggled, this, [this] { ValidateDBChanged(); });
    // Brings the dependent boxes in line with the initial tick, which no signal has reported.
    ValidateDBChanged();
}

TfmDatabaseValidationService::~TfmDatabaseValidationService() = default;

QString TfmDatabaseValidationService::GetWindowText() const
{
    return LocalizeString(QStringLiteral("sValidationWizard"), QStringLiteral("Database Validation Wizard"));
}

void TfmDatabaseValidationService::aNextExecute()
{
    // Only the structure validation needs the connection closed; the other options go on without
    // asking. If the disconnect does not succeed, the wizard stays on this page and nothing is
    // started.
    if (ActivePage() == tsOption && chValidateDB->isChecked() && !DisconnectForShutdown())
        return;
    TfmIBServiceWizard::aNextExecute();
}

// Disables the dependent boxes but leaves their ticks, so switching the validation off and on
// again brings back the earlier choice. Readers of these boxes must therefore look at the enabled
// state as well as the tick.
void TfmDatabaseValidationService::ValidateDBChanged()
{
    chValidateFull->setEnabled(chValidateDB->isChecked());
    chCheckDB->setEnabled(chValidateDB->isChecked());
}

bool TfmDatabaseValidationService::UtilityExists(const QString& binDirectory) const
{
    // gfix is the command-line tool that does validation, mending and sweeping, so a folder
    // without it is no use for a local run.
    return UtilityInFolder(binDirectory, {"gfix"});
}

// Takes a snapshot of the boxes as they take effect, not just as they are ticked. If record
// fragments is ticked and the structure validation is then cleared, ValidateFull comes out false
// although the box still shows its tick.
TValidationChoice TfmDatabaseValidationService::Choice() const
{
    TValidationChoice c;
    c.Limbo = chLimbo->isChecked();
    c.CheckDB = chCheckDB->isChecked() && chCheckDB->isEnabled();
    c.IgnoreCheckSum = chIgnoreCheckSum->isChecked();
    c.KillShadows = chKillShadows->isChecked();
    c.Mend = chMend->isChecked();
    c.Sweep = chSweep->isChecked();
    c.ValidateDB = chValidateDB->isChecked();
    c.ValidateFull = chValidateFull->isChecked() && chValidateFull->isEnabled();
    return c;
}

TServiceThread* TfmDatabaseValidationService::CreateServiceThread()
{
    // The thread receives the log file's path as it stands when the run is created.
    return new TDatabaseValidationThread(this, ProgressFrame, LogFile->ChosenFile());
}

namespace {

// The option boxes, in the order a template holds them.
std::vector<TTemplateBox> OptionBoxes(const TfmDatabaseValidationService* w)
{
    // "DatabaseFilename" is kept for the files that hold it: it stands for the checksum box.
    return {{w->chCheckDB, "CheckDB"},
            {w->chLimbo, "Limbo"},
            {w->chKillShadows, "KillShadows"},
            {w->chIgnoreCheckSum, "DatabaseFilename"},
            {w->chMend, "Mend"},
            {w->chSweep, "Sweep"},
            {w->chValidateDB, "ValidateDB"},
            {w->chValidateFull, "ValidateFull"}};
}

} // namespace

void TfmDatabaseValidationService::WriteTemplateKeys(TMemIniFile& ini)
{
    const QByteArray g = "General";
    WriteTemplateExecution(this, ini);
    // Writing and reading go through the same list of boxes and keys, so a new option has to be
    // added only there to be both saved and loaded.
    WriteTemplateBoxes(ini, g, OptionBoxes(this));
    ini.WriteString(g, "WriteLogToFile", TemplateBool(LogFile->chWriteLog->isChecked()));
    // The name is stored even when logging is off, so the template remembers it for later use.
    ini.WriteString(g, "LogFileName", LogFile->feLogFileName->text().toUtf8());
}

void TfmDatabaseValidationService::ReadTemplateKeys(TMemIniFile& ini)
{
    const QByteArray g = "General";
    // The list holds CheckDB before ValidateDB. The order does not matter for the ticks, because a
    // disabled check box can still be ticked from code, and the enabled state follows when
    // chValidateDB toggles.
    ReadTemplateBoxes(ini, g, OptionBoxes(this));
    ReadTemplateDatabase(this, ini);
    ReadTemplateExecution(this, ini);
    // A template without this key turns the log file off, and one without the name empties the
    // field, whatever was set before.
    LogFile->chWriteLog->setChecked(ReadTemplateBool(ini, g, "WriteLogToFile", false));
    LogFile->feLogFileName->setText(QString::fromUtf8(ini.ReadString(g, "LogFileName", {})));
    // Comes last, so the buttons are judged by the database and settings just loaded.
    UpdateButtons();
}

TfmDatabaseValidationService* ShowDatabaseValidationWizard(TMetaDatabase* database)
{
    return ShowFreeWizard<TfmDatabaseValidationService>(database);
}

} // namespace harlock
