/*
 * Builds an options panel for emptying a table and turns its check boxes into purge flags. The
 * constructor creates the controls, and the foreign key check box drives the rule list through a
 * toggle handler, so the list has a selection by default only while that box is on. The getters
 * and setters work directly on the widgets, which hold the whole state. PurgeFlags combines the
 * choices through those getters, while the sweep choice and the rule code are read separately.
 */
#include "objeditors/TruncOptionsFm.h"

#include "foundation/locale/LanguageSource.h"
#include "ibmodel/IBGlobal.h"
#include "ibmodel/IBObjectCodes.h"
#include "ibmodel/IBTables.h"
#include "widgets/core/Controls.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace harlock {

namespace {

QCheckBox* NewCheck(QWidget* parent, const char* name, const QString& caption, bool checked)
{
    auto* box = Named(name, new QCheckBox(caption, parent));
    box->setChecked(checked);
    return box;
}

} // namespace

TTruncOptionsFrame::TTruncOptionsFrame(QWidget* parent) : TLocalizedFrame(parent)
{
    setObjectName(QStringLiteral("frmOptions"));
    auto* outer = Unpadded(new QVBoxLayout(this));
    gbOptions = Named("gbOptions", new QGroupBox(Loc("sTruncOptions", " Options "), this));
    outer->addWidget(gbOptions);
    auto* box = new QVBoxLayout(gbOptions);
    chDeactivate = NewCheck(gbOptions, "chDeactivate",
                            Loc("sTruncDeactivate", "Temporarily deactivate table triggers before data deletion"), true);
    chRecompute = NewCheck(gbOptions, "chRecompute",
                           Loc("sTruncRecompute", "Recompute statistics of table indices after data deletion"), true);
    chSweep = NewCheck(gbOptions, "chSweep", Loc("sTruncSweep", "Sweep database after data deletion"), true);
    chFKAction = NewCheck(
        gbOptions, "chFKAction",
        Loc("sTruncFKAction", "Temporarily change delete rules of foreign keys referring to the purging table"), false);
    for (QCheckBox* check : {chDeactivate, chRecompute, chSweep, chFKAction})
        box->addWidget(check);
    auto* rule = new QHBoxLayout;
    rule->setContentsMargins(20, 0, 0, 0);
    laFKAction =
        Named("laFKAction", new QLabel(Loc("sTruncSetRules", "Set delete rules to"), gbOptions));
    cbFKAction = Named("cbFKAction", new QComboBox(gbOptions));
    // Each item carries its rule code as item data, so DeleteRule and SetDeleteRule do not depend
    // on the list order.
    cbFKAction->setEditable(false);
    // NO ACTION and RESTRICT would keep the deletion failing: they are not offered.
    for (TIFRIAction code : {ibriSetNull, ibriSetDefault, ibriCascade})
        cbFKAction->addItem(ForeignKeyRuleToClause(code), int(code));
    laFKAction->setBuddy(cbFKAction);
    rule->addWidget(laFKAction);
    rule->addWidget(cbFKAction, 1);
    box->addLayout(rule);
    box->addStretch(1);
    connect(chFKAction, &QCheckBox::toggled, this, [this] { chFKActionPropertiesChange(); });
    // The box starts unchecked and has emitted no toggle, so this call sets the matching state:
    // rule row disabled and the selection Qt made on the first insertion cleared.
    chFKActionPropertiesChange();
}

void TTruncOptionsFrame::chFKActionPropertiesChange()
{
    const bool on = chFKAction->isChecked();
    laFKAction->setEnabled(on);
    cbFKAction->setEnabled(on);
    // Each toggle discards the earlier choice: on selects the first rule, set null, and off
    // selects nothing.
    cbFKAction->setCurrentIndex(on ? 0 : -1);
}

bool TTruncOptionsFrame::DeactivateTriggers() const
{
    return chDeactivate->isChecked();
}

void TTruncOptionsFrame::SetDeactivateTriggers(bool value)
{
    chDeactivate->setChecked(value);
}

bool TTruncOptionsFrame::RecomputeStatistics() const
{
    return chRecompute->isChecked();
}

void TTruncOptionsFrame::SetRecomputeStatistics(bool value)
{
    chRecompute->setChecked(value);
}

bool TTruncOptionsFrame::SweepAfterDeletion() const
{
    return chSweep->isChecked();
}

void TTruncOptionsFrame::SetSweepAfterDeletion(bool value)
{
    chSweep->setChecked(value);
}

bool TTruncOptionsFrame::ChangeDeleteRules() const
{
    return chFKAction->isChecked();
}

void TTruncOptionsFrame::SetChangeDeleteRules(bool value)
{
    // A real change of state runs the toggle handler, which resets the rule, so call this before
    // SetDeleteRule.
    chFKAction->setChecked(value);
}

int TTruncOptionsFrame::DeleteRule() const
{
    const int index = cbFKAction->currentIndex();
    // Zero means that no rule is selected.
    return index < 0 ? 0 : cbFKAction->itemData(index).toInt();
}

void TTruncOptionsFrame::SetDeleteRule(int code)
{
    // A code that is not offered gives index -1, which clears the selection, and DeleteRule then
    // returns 0.
    cbFKAction->setCurrentIndex(cbFKAction->findData(code));
}

uint8_t TTruncOptionsFrame::PurgeFlags() const
{
    // With the constructor's defaults the result holds the recompute and deactivate bits; sweeping
    // adds no bit.
    uint8_t flags = 0;
    if (RecomputeStatistics())
        flags |= TIFTable::poRecomputeStatistics;
    if (DeactivateTriggers())
        flags |= TIFTable::poDeactivateTriggers;
    // Without a chosen rule the keys keep theirs.
    if (ChangeDeleteRules() && DeleteRule() != 0)
        flags |= TIFTable::poChangeDeleteRule;
    return flags;
}

} // namespace harlock
