/*
 * Collects statistics of a database, with one radio item deciding how much is retrieved. The
 * item's number is the shared key: it is the button's id in the group, the value saved in a
 * template and the index that StatisticsOptionBits turns into service options. DatabaseChanged
 * adapts the choices to the server, taking away local execution or the log pages item where they
 * cannot work. On Run, the wizard prepares the log's font and creates the thread, whose
 * FillService passes the option bits to the statistical service.
 */
#include "services/DatabaseStatisticsF.h"

#include "services/ServiceTemplates.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/IniFiles.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBHostMeta.h"
#include "ibmodel/IBMeta.h"
#include "ibmodel/services/IFMaintenanceServices.h"
#include "shell/controls/cxDvsEdit.h"
#include "shell/wizards/dnWInfoPanel.h"
#include "widgets/core/Controls.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSpinBox>

namespace harlock {

// Maps one radio item to one option bit. Item 3, for example, gives the bit of stoIndexPages,
// while item 0 and numbers outside the table give 0, which stands for all statistics.
uint8_t StatisticsOptionBits(int item)
{
    // Items 1..5: header, log pages, user indices, data tables, system tables.
    static const int bits[] = {-1, stoHeaderPages, stoDbLog, stoIndexPages, stoDataPages, stoSystemRelations};
    // Also keeps the -1 placeholder at index 0 from reaching OptionBit.
    if (item <= 0 || item >= int(std::size(bits)))
        return 0;
    return uint8_t(OptionBit(bits[item]));
}

// ---------------------------------------------------------------------------------------
// Thread

TDatabaseStatisticsThread::TDatabaseStatisticsThread(TfmDatabaseStatisticsService* wizard,
                                                     TProgressFrame* frame, const QString& logFile)
    : TMaintenanceThread(wizard, frame, logFile)
{
}

TCoreService* TDatabaseStatisticsThread::CreateService()
{
    auto* service = new TIFStatisticalService;
    // Starts without options; FillService puts in the chosen ones.
    service->SetOptions(0);
    return service;
}

void TDatabaseStatisticsThread::FillService()
{
    auto* service = CommonService<TIFStatisticalService>(
        "sNoDatabaseForStatistics", "There is no database to collect statistics of.");
    auto* w = static_cast<TfmDatabaseStatisticsService*>(Wizard);
    service->SetOptions(StatisticsOptionBits(w->OptionIndex()));
    // Replaced only when the server is known to be InterBase; otherwise the service keeps its own
    // way of telling the server kind.
    if (w->ServerIsInterBase())
        service->IsFirebirdServer = [] { return false; };
    Filled = true;
}

// ---------------------------------------------------------------------------------------
// Wizard

TfmDatabaseStatisticsService::TfmDatabaseStatisticsService(QWidget* parent) : TfmIBServiceWizard(parent)
{
    SetWizardNames("fmDatabaseStatisticsService", QStringLiteral("Database Statistics Wizard"),
                   QStringLiteral("Database Statistics"), QStringLiteral("x-office-spreadsheet"),
                   QStringLiteral("smt"));
    laWill->setText(QStringLiteral("The wizard will prepare the database statistics."));
    laWelcome->setText(QStringLiteral("Welcome to the Database Statistics Wizard!\nThis wizard allows you to "
                                      "collect statistics of the specified database."));
    laReady->setText(QStringLiteral("Click \"Run\" to collect statistics of the specified database."));
    SetPageComments(1, {QStringLiteral("Specify the database to collect statistics"),
                        QStringLiteral("Specify the statistics collection options"),
                        QStringLiteral("Click \"Run\" to start operation")});
    chUseServiceManager->hide();

    rgOptions = Named("rgOptions", new QGroupBox(QStringLiteral(" Options "), tsOption));
    auto* options = new QVBoxLayout(rgOptions);
    FOptions = new QButtonGroup(this);
    // The order is fixed by the table in StatisticsOptionBits and by kLogPagesItem. A new item
    // needs its caption, its table entry and a higher kOptionCount together, and inserting one in
    // the middle would shift the numbers in saved templates.
    static const char* const captions[kOptionCount] = {
        "Retrieve all statistics",
        "Stop retrieving after header page statistics",
        "Stop retrieving after log pages statistics",
        "Stop retrieving after user indices statistics",
        "Stop retrieving after data tables statistics",
        "Stop retrieving after system tables and indices statistics",
    };
    for (int i = 0; i < kOptionCount; ++i) {
        auto* radio = new QRadioButton(QString::fromLatin1(captions[i]), rgOptions);
        radio->setObjectName(QStringLiteral("rgOptions%1").arg(i));
        // The explicit id makes checkedId() return the item number directly.
        FOptions->addButton(radio, i);
        options->addWidget(radio);
    }
    FOptions->button(0)->setChecked(true);
    LogFile = new TLogFileGroup(tsOption, QStringLiteral(" Log file options "));
    auto* page = static_cast<QVBoxLayout*>(tsOption->layout());
    page->insertWidget(1, rgOptions);
    page->insertWidget(2, LogFile->gbLogFile);
}

TfmDatabaseStatisticsService::~TfmDatabaseStatisticsService() = default;

QString TfmDatabaseStatisticsService::GetWindowText() const
{
    return LocalizeString(QStringLiteral("sStatisticWizard"), QStringLiteral("Database Statistics Wizard"));
}

bool TfmDatabaseStatisticsService::UtilityExists(const QString& binDirectory) const
{
    return UtilityInFolder(binDirectory, {"gstat", "fbstat"});
}

bool TfmDatabaseStatisticsService::CanGoNext() const
{
    if (!TfmIBServiceWizard::CanGoNext())
        return false;
    // Only page 1 needs a database chosen; on other pages the base wizard's answer stands.
    return ActivePageIndex() != 1 || GetDatabase();
}

bool TfmDatabaseStatisticsService::HostAllowsTCP() const
{
    TIFHost* host = HostOf(GetDatabase());
    if (!host)
        return true;
    // An unidentified host counts as allowing TCP, as does a missing one, so local execution is
    // refused only on a definite no.
    return host->IsIdentified() ? host->GetIsTCPAllowed() : true;
}

bool TfmDatabaseStatisticsService::ServerIsInterBase() const
{
    TIFDatabase* db = IFDatabase();
    if (!db)
        return false;
    // A live connection gives the most direct answer. Without one, the host is consulted only if
    // already identified, and an unknown server counts as not InterBase.
    if (db->GetConnected())
        return db->GetServerKind() == skInterBase;
    TIFHost* host = HostOf(db);
    return host && host->IsIdentified() && host->GetServerKind() == skInterBase;
}

void TfmDatabaseStatisticsService::DatabaseChanged()
{
    // Local utilities reach the server over TCP.
    if (!HostAllowsTCP()) {
        rbUseService->setChecked(true);
        rbUseLocal->setEnabled(false);
        // Checking a button from code emits no clicked signal, so the handler is called directly.
        ExecutionModeClicked();
    }
    // Firebird has no log pages.
    QAbstractButton* logPages = FOptions->button(kLogPagesItem);
    logPages->setEnabled(ServerIsInterBase());
    // A disabled item must not stay chosen. With item 2 checked, moving from an InterBase database
    // to a Firebird one disables it and selects item 0, so the run asks for all statistics.
    if (logPages->isChecked() && !logPages->isEnabled())
        FOptions->button(0)->setChecked(true);
}

int TfmDatabaseStatisticsService::OptionIndex() const
{
    // checkedId() is -1 when no button is checked; that is read as item 0.
    return qMax(0, FOptions->checkedId());
}

void TfmDatabaseStatisticsService::SetOptionIndex(int index)
{
    // An unknown id yields no button, and a disabled item is refused; in both cases the current
    // choice stays.
    if (QAbstractButton* button = FOptions->button(index); button && button->isEnabled())
        button->setChecked(true);
}

TServiceThread* TfmDatabaseStatisticsService::CreateServiceThread()
{
    // The statistics come as text aligned in columns, which a proportional font would break up.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setFixedPitch(true);
    ProgressFrame->smmLog->setFont(fixed);
    // The log file is settled here, when the thread is made, and handed over as a plain path.
    return new TDatabaseStatisticsThread(this, ProgressFrame, LogFile->ChosenFile());
}

void TfmDatabaseStatisticsService::WriteTemplateKeys(TMemIniFile& ini)
{
    const QByteArray g = "General";
    WriteTemplateExecution(this, ini);
    ini.WriteInteger(g, "Option", OptionIndex());
    ini.WriteString(g, "WriteLogToFile", TemplateBool(LogFile->chWriteLog->isChecked()));
    ini.WriteString(g, "LogFileName", LogFile->feLogFileName->text().toUtf8());
}

void TfmDatabaseStatisticsService::ReadTemplateKeys(TMemIniFile& ini)
{
    const QByteArray g = "General";
    const int option = ini.ReadInteger(g, "Option", OptionIndex());
    // Accepts 0 to 5; a number such as 6 leaves the current option in place. A missing key does
    // the same, since the current option is the default.
    if (option >= 0 && option < kOptionCount)
        SetOptionIndex(option);
    ReadTemplateDatabase(this, ini);
    ReadTemplateExecution(this, ini);
    // Unlike the option, the log settings do not fall back on the current ones: a template without
    // these keys switches the log file off and empties its name.
    LogFile->chWriteLog->setChecked(ReadTemplateBool(ini, g, "WriteLogToFile", false));
    LogFile->feLogFileName->setText(QString::fromUtf8(ini.ReadString(g, "LogFileName", {})));
    UpdateButtons();
}

TfmDatabaseStatisticsService* ShowDatabaseStatisticsWizard(TMetaDatabase* database)
{
    return ShowFreeWizard<TfmDatabaseStatisticsService>(database);
}

} // namespace harlock
