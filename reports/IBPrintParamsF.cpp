/*
 * Asks which categories of a single object to print, then builds its report in a job and previews
 * or prints it. ShowPrintOptionsDialog() fills in the database, name and kind; SetObjectType()
 * limits the category boxes to that kind, and Run() packs the checked ones into flags for the
 * report module. When the job ends, JobFinished() frees the buttons and shows the outcome while
 * the dialog stays open. The paper size, message and category box helpers are also written for use
 * outside this dialog.
 */
#include "reports/IBPrintParamsF.h"

#include "ibmodel/IBMeta.h"
#include "metamodel/servers/CreatorNames.h"
#include "metamodel/servers/NodeKinds.h"
#include "metamodel/servers/ServerKind.h"
#include "reports/BaseReportToolF.h"
#include "reports/IBFRModule.h"
#include "reports/PrintMetadataRun.h"
#include "reports/ReportLayout.h"
#include "settings/IBOptions.h"
#include "shell/dialogs/WaitingFm.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>

namespace harlock {

// When set, it is called in place of exec() with the dialog already filled in. The dialog lives on
// the caller's stack, so its pointer must not be kept after the call.
std::function<void(TfmIbPrintParams* dialog)> PrintOptionsDialogRunner;

// Gives 0 when the settings or their report options are not there.
int ReportPaperSize()
{
    TIBAppSettings* settings = GetAppSettings();
    const TBaseReportOptions* reports = settings ? settings->GetReports() : nullptr;
    return reports ? reports->PaperSize : 0;
}

// A failure takes precedence and the collected errors are then not shown. When both are empty no
// message appears.
void ShowReportMessages(const QStringList& errors, const QString& failure)
{
    if (!failure.isEmpty())
        ErrorMessage(failure);
    else if (!errors.isEmpty())
        WarningMessage(errors.join(QStringLiteral("\n")));
}

void TPrintCategoryBoxes::CreateCategoryBoxes(QGroupBox* group, const QString& fieldsCaption,
                                              const QString& foreignKeysCaption)
{
    auto* grid = new QGridLayout(group);
    // Each box carries its category's bit number in the "Tag" property, which CategoryBox() and
    // CollectFlags() read back. The bit is independent of the place in the grid: foreign keys are
    // bit 4 but stand in row 2.
    const auto box = [&](QCheckBox*& target, const char* name, const QString& caption, int bit,
                         int row, int column) {
        target = Named(name, new QCheckBox(caption, group));
        target->setProperty("Tag", bit);
        grid->addWidget(target, row, column);
    };
    box(chFields, "chFields", fieldsCaption, 0, 0, 0);
    box(chIndices, "chIndices", QStringLiteral("&Indices"), 1, 1, 0);
    box(chForeignKeys, "chForeignKeys", foreignKeysCaption, 4, 2, 0);
    box(chChecks, "chChecks", QStringLiteral("&Checks"), 5, 3, 0);
    box(chDescription, "chDescription", QStringLiteral("Descr&iption"), 2, 0, 1);
    box(chDDL, "chDDL", QStringLiteral("DD&L"), 3, 1, 1);
    box(chTriggers, "chTriggers", QStringLiteral("&Triggers"), 6, 2, 1);
}

QList<QCheckBox*> TPrintCategoryBoxes::CategoryBoxes() const
{
    return {chFields, chIndices, chDescription, chDDL, chForeignKeys, chChecks, chTriggers};
}

QCheckBox* TPrintCategoryBoxes::CategoryBox(int bit) const
{
    // Boxes that have not been created yet are null and are skipped; an unknown bit gives null.
    for (QCheckBox* box : CategoryBoxes())
        if (box && box->property("Tag").toInt() == bit)
            return box;
    return nullptr;
}

TfmIbPrintParams::TfmIbPrintParams(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("fmIbPrintParams"));
    setWindowTitle(QStringLiteral("Printing options"));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    setProperty("HelpContext", HelpContext);
    auto* layout = new QHBoxLayout(this);
    gbCategories = new QGroupBox(QStringLiteral(" Categories for printing "), this);
    CreateCategoryBoxes(gbCategories, QStringLiteral("&Fields"), QStringLiteral("Foreign &keys"));
    for (QCheckBox* box : CategoryBoxes())
        box->setChecked(true);
    layout->addWidget(gbCategories, 1);
    auto* buttons = new QVBoxLayout;
    const auto button = [&](QPushButton*& target, const char* name, const char* caption) {
        target = Named(name, new QPushButton(QLatin1String(caption), this));
        buttons->addWidget(target);
    };
    button(buOk, "buOk", "Pre&view");
    button(buDesign, "buDesign", "&Design");
    button(buPrint, "buPrint", "&Print");
    button(buCancel, "buCancel", "Cancel");
    buttons->addStretch();
    layout->addLayout(buttons);
    // The report designer is not part of this program.
    buDesign->hide();
    buPrint->setDefault(true);
    connect(buOk, &QPushButton::clicked, this, [this] { Run(true); });
    connect(buPrint, &QPushButton::clicked, this, [this] { Run(false); });
    connect(buDesign, &QPushButton::clicked, this, [this] { Design(); });
    // The button has two roles: during a job it stops the job and keeps the dialog open, otherwise
    // it closes the dialog.
    connect(buCancel, &QPushButton::clicked, this, [this] {
        if (FJob && FJob->Running())
            FJob->Cancel();
        else
            reject();
    });
    FWaiting = new TWaitingFrame(this);
    FWaiting->SetCancelVisible(true);
    FWaiting->OnCancel = [this](TWaitingFrame*) {
        if (FJob)
            FJob->Cancel();
    };
    // Comes last so that the size hint takes in all the boxes and buttons.
    setFixedSize(sizeHint());
}

TfmIbPrintParams::~TfmIbPrintParams() = default;

void TfmIbPrintParams::SetObjectType(int kind)
{
    FObjectType = kind;
    // Design needs the report editor and a kind with a template.
    buDesign->setVisible(HasFormCreator(creators::kReportDesigner) && !TdmIBFastRep().TemplateBaseName(kind).isEmpty());
    const bool table = kind == nkTable;
    // A box that does not apply is unchecked as well as disabled, because CollectFlags() looks
    // only at the check mark.
    const auto apply = [](QCheckBox* box, bool enabled) {
        box->setEnabled(enabled);
        box->setChecked(enabled);
    };
    apply(chFields, table);
    apply(chIndices, table);
    apply(chForeignKeys, table);
    apply(chChecks, table);
    apply(chTriggers, table || kind == nkView);
    apply(chDescription, kind != nkRole && kind != nkGenerator);
    // DDL applies to each kind, so its check mark is left as it stands, which is checked after
    // construction.
    chDDL->setEnabled(true);
}

// For a view with its default boxes, description (bit 2), DDL (bit 3) and triggers (bit 6) give 4
// + 8 + 64 = 76.
uint16_t TfmIbPrintParams::CollectFlags() const
{
    uint16_t flags = 0;
    for (QCheckBox* box : CategoryBoxes())
        if (box->isChecked())
            flags |= uint16_t(1u << box->property("Tag").toInt());
    return flags;
}

void TfmIbPrintParams::Design()
{
    TdmIBFastRep module;
    module.SetPaperSize(ReportPaperSize());
    module.DesignReport(FObjectType, FDatabase);
}

// The boxes are read once, before the job starts, so changing them during the job does not affect
// the report being built.
void TfmIbPrintParams::Run(bool preview)
{
    if (FJob && FJob->Running())
        return;
    auto module = std::make_unique<TdmIBFastRep>();
    module->SetPaperSize(ReportPaperSize());
    module->AddObjectToPrint(FObjectName, FObjectType, CollectFlags());
    FJob = std::make_unique<TMetadataReportJob>(std::move(module), FDatabase);
    // Connected before Start(), so that the job cannot finish unnoticed.
    connect(FJob.get(), &TMetadataReportJob::Finished, this,
            [this, preview](bool made) { JobFinished(made, preview); });
    buOk->setEnabled(false);
    buPrint->setEnabled(false);
    FWaiting->ShowWaiting();
    FJob->Start();
}

void TfmIbPrintParams::JobFinished(bool made, bool preview)
{
    FWaiting->HideWaiting();
    buOk->setEnabled(true);
    buPrint->setEnabled(true);
    // Messages do not rule out a report: whether one is shown depends on made alone.
    ShowReportMessages(FJob->Errors(), FJob->Failure());
    if (made)
        ShowJobReport(FJob.get(), preview, this);
}

void ShowPrintOptionsDialog(const QString& name, int kind, TIFDatabase* database, QWidget* parent)
{
    TfmIbPrintParams dialog(parent);
    dialog.SetDatabase(database);
    dialog.SetObjectName(name);
    dialog.SetObjectType(kind);
    if (PrintOptionsDialogRunner)
        PrintOptionsDialogRunner(&dialog);
    else
        dialog.exec();
}

} // namespace harlock
