/*
 * Builds the controls for the commit mode, the record limit and the action on a failing row, and
 * moves their values to and from a TImportOptions. LoadFrom and StoreInto copy the whole set at
 * once, while the handlers connected in the constructor write each single change into the bound
 * options as long as Live() holds. LoadFrom sets off some of these handlers itself, so an owner
 * that does not want the loaded values written back must let quiet() answer true during the call.
 */
#include "dataio/import/ImportOptionsPage.h"

#include "dataio/import/CustomImportParts.h"
#include "dataio/import/ImportEngine.h"
#include "foundation/locale/LanguageSource.h"
#include "widgets/core/Controls.h"

#include <QButtonGroup>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace harlock {

using namespace importparts;

namespace {

// Rollback wins when both flags are set, and with neither flag set the row is skipped.
TImportOptionsPage::TErrorAction ErrorActionOf(const TImportOptions& options)
{
    return options.RollbackOnError ? TImportOptionsPage::ieaRollback
           : options.StopOnError   ? TImportOptionsPage::ieaStop
                                   : TImportOptionsPage::ieaSkipRow;
}

// Both flags are written each time, so at most one of them is set afterwards. Options that came in
// with both set leave with RollbackOnError alone once the action is stored.
void SetErrorAction(TImportOptions& options, int action)
{
    options.StopOnError = action == TImportOptionsPage::ieaStop;
    options.RollbackOnError = action == TImportOptionsPage::ieaRollback;
}

} // namespace

TImportOptionsPage::TImportOptionsPage(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("tsOptions"));
    auto* layout = new QVBoxLayout(this);
    auto* commit = new QGroupBox(Loc("sCommit", "Commit"), this);
    auto* commitLayout = new QGridLayout(commit);
    rgCommit = new QButtonGroup(commit);
    rgCommit->setObjectName(QStringLiteral("rgCommit"));
    const QStringList commits = {Loc("sCommitWhenDone", "Commit when done"),
                                 Loc("sCommitEachBlock", "Commit after each block"),
                                 Loc("sCommitManually", "Commit changes manually")};
    // The index becomes the button id, which the click handler and StoreInto cast to TCommitType.
    // The order of the captions therefore has to follow the values of that enum.
    for (int i = 0; i < commits.size(); ++i) {
        auto* radio = new QRadioButton(commits[i], commit);
        rgCommit->addButton(radio, i);
        commitLayout->addWidget(radio, i, 0);
    }
    // Grid row 1 is the row of the second radio button, so the block size stands beside "Commit
    // after each block".
    commitLayout->addWidget(new QLabel(Loc("sBlockSize", "Block size"), commit), 1, 1);
    edCommitRecCount = NewSpin(commit, "edCommitRecCount", 1);
    commitLayout->addWidget(edCommitRecCount, 1, 2);
    layout->addWidget(commit);
    auto* count = new QGroupBox(Loc("sRecordCount", "Record count"), this);
    auto* countLayout = new QGridLayout(count);
    rbImportAll = Named(count, "rbImportAll",
                        new QRadioButton(Loc("sImportAllRecords", "Import all records")));
    rbImportOnly =
        Named(count, "rbImportOnly", new QRadioButton(Loc("sImportOnly", "Import only")));
    edImportRecCount = NewSpin(count, "edImportRecCount", 1);
    countLayout->addWidget(rbImportAll, 0, 0, 1, 3);
    countLayout->addWidget(rbImportOnly, 1, 0);
    countLayout->addWidget(edImportRecCount, 1, 1);
    countLayout->addWidget(new QLabel(Loc("sRecords", "record(s)"), count), 1, 2);
    layout->addWidget(count);
    // What a row that fails (a value that does not convert, a server error) does.
    auto* errors = new QGroupBox(Loc("sOnError", "A row that fails"), this);
    auto* errorsLayout = new QVBoxLayout(errors);
    rgOnError = new QButtonGroup(errors);
    rgOnError->setObjectName(QStringLiteral("rgOnError"));
    const QStringList actions = {
        Loc("sErrorSkipRow", "Is left out and logged; the import goes on"),
        Loc("sErrorStop", "Stops the import; the rows before it stay"),
        Loc("sErrorRollback", "Stops the import and rolls all of it back")};
    // The ids have to equal TErrorAction: 0 skips the row, 1 stops, 2 rolls back. Reordering the
    // captions alone would store the wrong action.
    for (int i = 0; i < actions.size(); ++i) {
        auto* radio = new QRadioButton(actions[i], errors);
        rgOnError->addButton(radio, i);
        errorsLayout->addWidget(radio);
    }
    layout->addWidget(errors);
    layout->addStretch();

    // idClicked comes from a click and not from setChecked, so LoadFrom does not reach this
    // handler, while valueChanged and toggled below also fire for changes made in code.
    connect(rgCommit, &QButtonGroup::idClicked, this, [this](int id) {
        if (Live())
            Bound()->CommitType = TCommitType(id);
    });
    connect(edCommitRecCount, &QSpinBox::valueChanged, this, [this](int value) {
        if (Live())
            Bound()->CommitRecCount = value;
    });
    connect(rbImportAll, &QRadioButton::toggled, this, [this](bool all) {
        // Done outside the Live() check, so the count box follows the radio button even while the
        // owner fills the page or nothing is bound.
        edImportRecCount->setEnabled(!all);
        if (Live())
            Bound()->ImportAllRecords = all;
    });
    connect(edImportRecCount, &QSpinBox::valueChanged, this, [this](int value) {
        if (Live())
            Bound()->ImportRecCount = value;
    });
    connect(rgOnError, &QButtonGroup::idClicked, this, [this](int id) {
        if (Live())
            SetErrorAction(*Bound(), id);
    });
}

void TImportOptionsPage::LoadFrom(const TImportOptions& options)
{
    // A commit type without a button leaves the group's selection as it was.
    if (QAbstractButton* b = rgCommit->button(int(options.CommitType)))
        b->setChecked(true);
    // A count below 1 is shown as 1, so a loaded 0 comes back from StoreInto as 1.
    edCommitRecCount->setValue(std::max(1, options.CommitRecCount));
    rbImportAll->setChecked(options.ImportAllRecords);
    rbImportOnly->setChecked(!options.ImportAllRecords);
    // toggled is not emitted when the button already has the wanted state, so the count box is
    // enabled or disabled here as well.
    edImportRecCount->setEnabled(!options.ImportAllRecords);
    edImportRecCount->setValue(std::max(1, options.ImportRecCount));
    rgOnError->button(ErrorActionOf(options))->setChecked(true);
}

void TImportOptionsPage::StoreInto(TImportOptions& options) const
{
    // checkedId() is -1 while no button is checked; the commit type in options is then kept.
    if (rgCommit->checkedId() >= 0)
        options.CommitType = TCommitType(rgCommit->checkedId());
    options.CommitRecCount = edCommitRecCount->value();
    options.ImportAllRecords = rbImportAll->isChecked();
    options.ImportRecCount = edImportRecCount->value();
    if (rgOnError->checkedId() >= 0)
        SetErrorAction(options, rgOnError->checkedId());
}

} // namespace harlock
