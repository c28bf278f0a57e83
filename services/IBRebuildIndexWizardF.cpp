/*
 * Collects a mode, its options and a list of index names, and hands them to a service thread. The
 * option controls drive the rest: ModeChanged keeps them consistent, IndicesSql turns them into
 * the query for the list, and CanGoNext holds the user on a page until its choices are usable.
 * Leaving the options page starts reading the list, so that the index page offers names that fit
 * the options. FillService copies the choices from the wizard's controls into the service, while
 * the template methods store and restore the same choices.
 */
#include "services/IBRebuildIndexWizardF.h"

#include "services/ServiceTemplates.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/IniFiles.h"
#include "foundation/util/Exception.h"
#include "ibmodel/services/IFMaintenanceServices.h"
#include "shell/controls/dnDualList.h"
#include "shell/wizards/dnWInfoPanel.h"
#include "widgets/core/Controls.h"
#include "widgets/treelist/TreeList.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>

namespace harlock {

namespace {

constexpr int kUniqueImage = 22;
constexpr int kIndexImage = 5;

} // namespace

// ---------------------------------------------------------------------------------------
// Thread

void TIBRebuildIndexThread::FillService()
{
    auto* service = CommonService<TIBRebuildIndexService>(
        "sNoDatabaseForIndices", "There is no database to rebuild indices of.");
    // The cast is unchecked: it relies on CreateServiceThread passing a wizard of this class to
    // the thread.
    auto* w = static_cast<TfmIBRebuildIndexWizard*>(Wizard);
    service->Rebuild = w->rbRebuild->isChecked();
    // Both boxes are passed as they stand in recompute mode too, since disabling them leaves their
    // ticks in place.
    service->Deactivate = w->chDeactivate->isChecked();
    service->Activate = w->chActivate->isChecked();
    service->Indices = w->SelectedIndices();
    Filled = true;
}

// ---------------------------------------------------------------------------------------
// Wizard

TfmIBRebuildIndexWizard::TfmIBRebuildIndexWizard(QWidget* parent) : TfmIBServiceWizard(parent)
{
    SetWizardNames("fmIBRebuildIndexWizard", QStringLiteral("Rebuild Indices Wizard"),
                   QStringLiteral("Rebuild Indices"), QStringLiteral("view-refresh"),
                   QStringLiteral("imt"));
    laWill->setText(QStringLiteral("The wizard will recompute the selectivity of a specified index or "
                                   "activates/deactivates an index (reactivating a deactivated index rebuilds "
                                   "and rebalances an index)."));
    laWelcome->setText(QStringLiteral("Welcome to the Rebuild Indices Wizard!\nThis wizard allows you to rebuild "
                                      "or recompute the specified indices."));
    laReady->setText(QStringLiteral("Click \"Run\" to start recompute or rebuild indices"));
    chUseServiceManager->hide();

    gbOptions = Named("gbOptions", new QGroupBox(QStringLiteral(" Options "), tsOption));
    auto* options = new QVBoxLayout(gbOptions);
    rbRecompute = NewNamedRadio(gbOptions, "rbRecompute", "Recompute indices");
    rbRebuild = NewNamedRadio(gbOptions, "rbRebuild", "Rebuild indices");
    chDeactivate = NewNamedCheck(gbOptions, "chDeactivate", "Deactivate indices");
    chActivate = NewNamedCheck(gbOptions, "chActivate", "Activate indices");
    chIncludeSystem = NewNamedCheck(gbOptions, "chIncludeSystem", "Include system indices");
    // The defaults are set before the toggled signals are connected, so ModeChanged does not run
    // while the index page and its list are still to be created.
    rbRecompute->setChecked(true);
    chDeactivate->setChecked(true);
    chActivate->setChecked(true);
    options->addWidget(rbRecompute);
    options->addWidget(rbRebuild);
    auto* boxes = new QVBoxLayout;
    boxes->setContentsMargins(20, 0, 0, 0);
    boxes->addWidget(chDeactivate);
    boxes->addWidget(chActivate);
    options->addLayout(boxes);
    options->addWidget(chIncludeSystem);
    static_cast<QVBoxLayout*>(tsOption->layout())->insertWidget(1, gbOptions);

    const TNameListPage indices = AddNameListPage(
        this, QStringLiteral("tsIndices"), QStringLiteral("dlIndices"),
        LocalizeString(QStringLiteral("sAvailableIndices"), QStringLiteral("Available indices")),
        LocalizeString(QStringLiteral("sSelectedIndices"), QStringLiteral("Selected indices")));
    tsIndices = indices.Page;
    dlIndices = indices.List;
    Indices = indices.Picker;
    // Flag1 carries the unique flag, the second column of IndicesSql.
    Indices->AddRow = [](TExtraDualList* list, const TNamedObject& row) {
        list->AddSourceItem(row.Name, row.Flag1 ? kUniqueImage : kIndexImage, 0);
    };

    SetPageComments(1, {QStringLiteral("Specify the database to recompute or rebuild indices"),
                        QStringLiteral("Specify options"),
                        QStringLiteral("Select indices to recompute or rebuild"),
                        QStringLiteral("Click \"Run\" to start recompute or rebuild indices")});

    // The system box is left out because neither the enabled states nor CanGoNext depend on it.
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{rbRecompute, rbRebuild, chDeactivate, chActivate})
        connect(b, &QAbstractButton::toggled, this, [this] { ModeChanged(); });
    // The defaults sent no signal to this handler, so the first run is made by hand: recompute is
    // chosen, which disables the two rebuild boxes.
    ModeChanged();
}

TfmIBRebuildIndexWizard::~TfmIBRebuildIndexWizard() = default;

QString TfmIBRebuildIndexWizard::GetWindowText() const
{
    return LocalizeString(QStringLiteral("sRebuildIndexWizard"), QStringLiteral("Rebuild Indices Wizard"));
}

// Choosing rebuild also clears the system box, and going back to recompute does not restore its
// tick.
void TfmIBRebuildIndexWizard::ModeChanged()
{
    const bool rebuild = rbRebuild->isChecked();
    chDeactivate->setEnabled(rebuild);
    chActivate->setEnabled(rebuild);
    chIncludeSystem->setEnabled(!rebuild);
    if (rebuild)
        chIncludeSystem->setChecked(false);
    UpdateButtons();
}

bool TfmIBRebuildIndexWizard::IncludeSystem() const
{
    // A disabled box counts as unticked, whatever it shows.
    return chIncludeSystem->isChecked() && chIncludeSystem->isEnabled();
}

bool TfmIBRebuildIndexWizard::CanGoNext() const
{
    if (!CanGoNextWithDatabase())
        return false;
    const QWidget* page = ActivePage();
    // Recompute may go on whatever the two boxes hold; rebuild needs at least one of them, as with
    // both cleared there would be nothing to do.
    if (page == tsOption)
        return rbRecompute->isChecked() || chDeactivate->isChecked() || chActivate->isChecked();
    // The list is filled by a worker, so a selection does not count until the reading has ended.
    if (page == tsIndices)
        return !IsLoading() && dlIndices->SelectedList()->Count() > 0;
    return true;
}

void TfmIBRebuildIndexWizard::aNextExecute()
{
    // Runs before the base class handles the step. Going back to the options and forward again
    // reads the list anew, because the system box may have changed in between.
    if (ActivePage() == tsOption)
        FillIndexLists();
    TfmIBServiceWizard::aNextExecute();
}

QString TfmIBRebuildIndexWizard::IndicesSql() const
{
    // The column order is a contract with the code that fills the rows. The coalesce calls turn a
    // null flag into 0; without the one in the filter below, an index with a null system flag
    // would drop out, as null = 0 is not true in SQL.
    QString sql = QStringLiteral("select rdb$index_name, coalesce(rdb$unique_flag, 0), coalesce(rdb$system_flag, 0) "
                                 "from rdb$indices");
    if (!IncludeSystem())
        sql += QStringLiteral(" where coalesce(rdb$system_flag, 0) = 0");
    return sql + QStringLiteral(" order by rdb$relation_name, rdb$index_name");
}

void TfmIBRebuildIndexWizard::FillIndexLists()
{
    Indices->Fill(GetDatabase(), IndicesSql());
}

TServiceThread* TfmIBRebuildIndexWizard::CreateServiceThread()
{
    return new TIBRebuildIndexThread(this, ProgressFrame);
}

void TfmIBRebuildIndexWizard::WriteTemplateKeys(TMemIniFile& ini)
{
    const QByteArray g = "General";
    WriteTemplateExecution(this, ini);
    ini.WriteString(g, "Rebuild", TemplateBool(rbRebuild->isChecked()));
    ini.WriteString(g, "Deactivate", TemplateBool(chDeactivate->isChecked()));
    ini.WriteString(g, "Activate", TemplateBool(chActivate->isChecked()));
    // Stores the effective value rather than the tick, so a template saved in rebuild mode holds
    // false here.
    ini.WriteString(g, "IncludeSysIdxs", TemplateBool(IncludeSystem()));
    WriteTemplateNames(ini, "Indices", "IndexCount", Indices->Chosen());
}

void TfmIBRebuildIndexWizard::ReadTemplateKeys(TMemIniFile& ini)
{
    const QByteArray g = "General";
    // The database comes first because the list query at the end runs on GetDatabase().
    ReadTemplateDatabase(this, ini);
    ReadTemplateExecution(this, ini);
    (ReadTemplateBool(ini, g, "Rebuild", false) ? rbRebuild : rbRecompute)->setChecked(true);
    // A template without these keys gives ticked boxes, the same defaults as in the constructor.
    chDeactivate->setChecked(ReadTemplateBool(ini, g, "Deactivate", true));
    chActivate->setChecked(ReadTemplateBool(ini, g, "Activate", true));
    // The mode must be set by now. With Rebuild and IncludeSysIdxs both true in the template, the
    // box stays clear and the query below leaves the system indices out.
    chIncludeSystem->setChecked(rbRecompute->isChecked() && ReadTemplateBool(ini, g, "IncludeSysIdxs", false));
    // The names are chosen once the list has been read; a name no longer there is skipped.
    Indices->FillChoosing(GetDatabase(), IndicesSql(), ReadTemplateNames(ini, "Indices", "IndexCount"));
    UpdateButtons();
}

TfmIBRebuildIndexWizard* ShowRebuildIndexWizard(TMetaDatabase* database)
{
    return ShowFreeWizard<TfmIBRebuildIndexWizard>(database);
}

} // namespace harlock
