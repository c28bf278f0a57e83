#include "services/DatabasePurgeF.h"

#include "services/ServiceTemplates.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/IniFiles.h"
#include "foundation/util/Exception.h"
#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBTables.h"
#include "ibmodel/services/IFMaintenanceServices.h"
#include "metamodel/servers/ServerKind.h"
#include "objeditors/TruncOptionsFm.h"
#include "shell/TolvBaseF.h"
#include "shell/controls/dnDualList.h"
#include "shell/wizards/dnWInfoPanel.h"
#include "widgets/treelist/TreeList.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>

namespace harlock {

namespace {

constexpr int kTableImage = 2;
const char* const kTablesSql = "select rdb$relation_name from rdb$relations where rdb$view_blr is null and "
                               "coalesce(rdb$system_flag, 0) = 0 order by rdb$relation_name";

} // namespace

// ---------------------------------------------------------------------------------------
// Thread

void TIBPurgeThread::FillService()
{
    // The local utilities serve only the closing sweep.
    auto* service = CommonService<TIBPurgeService>("sNoDatabaseToPurge",
                                                   "There is no database to purge tables of.");
    auto* w = static_cast<TfmDatabasePurge*>(Wizard);
    service->Flags = w->frmOptions->PurgeFlags();
    service->FKAction =
        (service->Flags & TIFTable::poChangeDeleteRule) ? uint8_t(w->frmOptions->DeleteRule()) : uint8_t(0);
    service->SweepAfter = w->frmOptions->SweepAfterDeletion();
    service->Tables = w->SelectedTables();
    Filled = true;
}

// ---------------------------------------------------------------------------------------
// Wizard

TfmDatabasePurge::TfmDatabasePurge(QWidget* parent) : TfmIBServiceWizard(parent)
{
    SetWizardNames("fmDatabasePurge", GetWindowText(), Loc("sDatabasePurge", "Database Purge"),
                   QStringLiteral("edit-clear"), QStringLiteral("pmt"));
    laWill->setText(Loc("sPurgeWill",
                        "The wizard will purge the data of specified tables, so make sure that you have the actual "
                        "backup of your database to be able to recover your tables data in case of undesirable "
                        "using of this wizard"));
    laWelcome->setText(Loc("sPurgeWelcome", "Welcome to the Database Purge Wizard!\nThis wizard allows you to empty "
                                            "the specified tables data."));
    laReady->setText(Loc("sPurgeReady", "Click Finish to start tables data deletion"));
    chShutdownBefore->hide();
    chBringOnlineAfter->hide();
    chUseServiceManager->hide();

    frmOptions = CreateForm<TTruncOptionsFrame>(tsOption);
    static_cast<QVBoxLayout*>(tsOption->layout())->insertWidget(1, frmOptions);

    const TNameListPage tables = AddNameListPage(
        this, QStringLiteral("tsTables"), QStringLiteral("dlTables"),
        Loc("sAvailableTables", "Available tables"), Loc("sSelectedTables", "Selected tables"));
    tsTables = tables.Page;
    dlTables = tables.List;
    Tables = tables.Picker;
    Tables->AddRow = [this](TExtraDualList* list, const TNamedObject& row) {
        const IServerKind* server = GetServerKind();
        if (!server || !server->IsServiceObjectName(row.Name))
            list->AddSourceItem(row.Name, kTableImage, 0);
    };

    SetPageComments(1, {Loc("sPurgeComment1", "Specify the database to purge tables data"),
                        Loc("sPurgeComment2", "Specify options"),
                        Loc("sPurgeComment3", "Select tables to purge data"),
                        Loc("sPurgeComment4", "Click Finish to start tables data deletion")});
    const int helpContexts[] = {9280110, 9280110, 9280120, 9280130, 9280140};
    for (int i = 0; i < PageCount() && i < 5; ++i)
        SetPageHelpContext(i, helpContexts[i]);

    connect(frmOptions->chFKAction, &QCheckBox::toggled, this, [this] { UpdateButtons(); });
    connect(frmOptions->cbFKAction, &QComboBox::currentIndexChanged, this, [this] { UpdateButtons(); });
}

TfmDatabasePurge::~TfmDatabasePurge() = default;

QString TfmDatabasePurge::GetWindowText() const
{
    return Loc("sPurgeWizard", "Database Purge Wizard");
}

bool TfmDatabasePurge::CanGoNext() const
{
    if (!CanGoNextWithDatabase())
        return false;
    const QWidget* page = ActivePage();
    // A rule box ticked without a rule (a template's RESTRICT, say) would change nothing.
    if (page == tsOption)
        return !frmOptions->ChangeDeleteRules() || frmOptions->DeleteRule() != 0;
    if (page == tsTables)
        return !IsLoading() && dlTables->SelectedList()->Count() > 0;
    return true;
}

void TfmDatabasePurge::aNextExecute()
{
    if (ActivePageIndex() == 1)
        FillTableLists();
    TfmIBServiceWizard::aNextExecute();
}

void TfmDatabasePurge::FillTableLists()
{
    Tables->Fill(GetDatabase(), QString::fromLatin1(kTablesSql));
}

TServiceThread* TfmDatabasePurge::CreateServiceThread()
{
    return new TIBPurgeThread(this, ProgressFrame);
}

void TfmDatabasePurge::WriteTemplateKeys(TMemIniFile& ini)
{
    const QByteArray g = "General";
    ini.WriteString(g, "Database", cbDatabase->currentText().toUtf8());
    // Stored files name the local utilities "ExecutionMode" here.
    ini.WriteString(g, "ExecutionMode", TemplateBool(rbUseLocal->isChecked()));
    ini.WriteString(g, "Recompute", TemplateBool(frmOptions->RecomputeStatistics()));
    ini.WriteString(g, "Deactivate", TemplateBool(frmOptions->DeactivateTriggers()));
    ini.WriteString(g, "Sweep", TemplateBool(frmOptions->SweepAfterDeletion()));
    ini.WriteString(g, "FKActionChange", TemplateBool(frmOptions->ChangeDeleteRules()));
    if (frmOptions->ChangeDeleteRules())
        ini.WriteString(g, "FKAction", ForeignKeyRuleToClause(TIFRIAction(frmOptions->DeleteRule())).toUtf8());
    WriteTemplateNames(ini, "Tables", "TableCount", Tables->Chosen());
}

void TfmDatabasePurge::ReadTemplateKeys(TMemIniFile& ini)
{
    const QByteArray g = "General";
    ReadTemplateDatabase(this, ini);
    if (ReadTemplateBool(ini, g, "ExecutionMode", false) && rbUseLocal->isEnabled())
        rbUseLocal->setChecked(true);
    else
        rbUseService->setChecked(rbUseService->isEnabled());
    frmOptions->SetRecomputeStatistics(ReadTemplateBool(ini, g, "Recompute", true));
    frmOptions->SetDeactivateTriggers(ReadTemplateBool(ini, g, "Deactivate", true));
    frmOptions->SetSweepAfterDeletion(ReadTemplateBool(ini, g, "Sweep", true));
    frmOptions->SetChangeDeleteRules(ReadTemplateBool(ini, g, "FKActionChange", false));
    if (frmOptions->ChangeDeleteRules() && ini.ValueExists(g, "FKAction"))
        frmOptions->SetDeleteRule(
            ParseForeignKeyRule(QString::fromUtf8(ini.ReadString(g, "FKAction", {})).trimmed()));
    // The names are chosen once the list has been read; a table no longer there is skipped.
    Tables->FillChoosing(GetDatabase(), QString::fromLatin1(kTablesSql),
                         ReadTemplateNames(ini, "Tables", "TableCount"));
    UpdateButtons();
}

TfmDatabasePurge* ShowDatabasePurgeWizard(TMetaDatabase* database)
{
    return ShowFreeWizard<TfmDatabasePurge>(database);
}

} // namespace harlock
