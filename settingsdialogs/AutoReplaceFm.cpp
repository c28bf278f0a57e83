/*
 * Edits the words of an automatic correction list on a settings page, together with each word's
 * misprints, the checker mode and the case rules. The page works on its own object, FWorking:
 * LoadSettings copies External into it, the click handlers change its words and misprints at once,
 * and SaveSettings reads the mode and check boxes and copies the whole back. The lists are views
 * of FWorking whose rows carry 1-based positions, so a handler that adds or deletes an entry must
 * refill its list before a row is used again. Selecting a word drives the rest: its misprints are
 * split over two lists by their Ignore flag, and UpdateButtons then enables what can be used.
 */
#include "settingsdialogs/AutoReplaceFm.h"

#include "foundation/locale/LanguageSource.h"
#include "foundation/storing/AnsiText.h"
#include "foundation/storing/PropStorage.h"
#include "settingsdialogs/OptionsControls.h"
#include "shell/dialogs/dnDialogs.h"
#include "widgets/core/Controls.h"
#include "widgets/editors/Editors.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace harlock {

namespace {

// The row of the list whose 1-based position is carried in the row.
constexpr int PositionRole = Qt::UserRole + 0x51;

} // namespace

// Works on a fresh copy of the word for each pair, so the swaps never add up: "from" gives "rfom",
// "form" and "frmo". An empty or one-letter word has no pair and gives an empty list.
QStringList TranspositionMisprints(const QString& word)
{
    QStringList result;
    // The bound is written as i + 1 < size so that the second letter of the pair always exists,
    // also for an empty word, where size - 1 would be negative.
    for (qsizetype i = 0; i + 1 < word.size(); ++i) {
        // Swapping equal letters would give the word itself back. In "book" the middle pair is
        // skipped, which leaves "obok" and "boko". A pair that differs in case alone, such as
        // "Aa", is skipped too.
        if (word.at(i).toUpper() == word.at(i + 1).toUpper())
            continue;
        QString swapped = word;
        swapped[i] = word.at(i + 1);
        swapped[i + 1] = word.at(i);
        result.append(swapped);
    }
    return result;
}

TAutoReplaceFrame::TAutoReplaceFrame(QWidget* parent)
    : TLocalizedFrame(parent), FWorking(std::make_unique<TEditorAutoCorrection>())
{
    setObjectName(QStringLiteral("AutoReplaceFrame"));
    auto* layout = Unpadded(new QGridLayout(this));

    // The words fill column 0 over both grid rows; the misprints take the upper right cell and the
    // case rules with the mode the lower right one.
    auto* substBox = new QGroupBox(Loc("sSubstitutions", "Substitutions"), this);
    auto* substLayout = new QVBoxLayout(substBox);
    lbSubstitutions = Named("lbSubstitutions", new QListWidget(substBox));
    substLayout->addWidget(lbSubstitutions);
    auto* substButtons = new QHBoxLayout;
    substLayout->addLayout(substButtons);
    buAddSubst =
        AddPushButton(substBox, substButtons, QStringLiteral("buAddSubst"),
                      Loc("sAddDots", "Add..."), Loc("sAddSubstitution", "Add Substitution"));
    buEditSubst =
        AddPushButton(substBox, substButtons, QStringLiteral("buEditSubst"),
                      Loc("sEditDots", "Edit..."), Loc("sEditSubstitution", "Edit Substitution"));
    buDeleteSubst =
        AddPushButton(substBox, substButtons, QStringLiteral("buDeleteSubst"),
                      Loc("sDelete", "Delete"), Loc("sDeleteSubstitution", "Delete Substitution"));
    layout->addWidget(substBox, 0, 0, 2, 1);

    auto* misprints = Named("gbMisprints", new QGroupBox(Loc("sMisprints", " Misprints"), this));
    auto* misprintLayout = new QGridLayout(misprints);
    lbMisprints = Named("lbMisprints", new QListWidget(misprints));
    lbIgnored = Named("lbIgnored", new QListWidget(misprints));
    auto* moves = new QVBoxLayout;
    buIgnore = AddPushButton(misprints, moves, QStringLiteral("buIgnore"), QStringLiteral(">"),
                             Loc("sRemoveSelected", "Remove selected"));
    buUse = AddPushButton(misprints, moves, QStringLiteral("buUse"), QStringLiteral("<"),
                          Loc("sAddSelected", "Add selected"));
    moves->addStretch(1);
    misprintLayout->addWidget(lbMisprints, 1, 0);
    misprintLayout->addLayout(moves, 1, 1);
    misprintLayout->addWidget(new QLabel(Loc("sIgnore", "Ignore"), misprints), 0, 2);
    misprintLayout->addWidget(lbIgnored, 1, 2);
    auto* misprintButtons = new QHBoxLayout;
    misprintLayout->addLayout(misprintButtons, 2, 0, 1, 3);
    buAddMisprint = AddPushButton(misprints, misprintButtons, QStringLiteral("buAddMisprint"),
                                  Loc("sAddDots", "Add..."),
                                  Loc("sAddMisprintHint", "Add Misprint to Selected Substitution"));
    buEditMisprint =
        AddPushButton(misprints, misprintButtons, QStringLiteral("buEditMisprint"),
                      Loc("sEditDots", "Edit..."), Loc("sEditMisprintHint", "Edit Misprint"));
    buDeleteMisprint =
        AddPushButton(misprints, misprintButtons, QStringLiteral("buDeleteMisprint"),
                      Loc("sDelete", "Delete"), Loc("sDeleteMisprintHint", "Delete Misprint"));
    buClear =
        AddPushButton(misprints, misprintButtons, QStringLiteral("buClear"), Loc("sClear", "Clear"),
                      Loc("sClearMisprintsHint", "Clear Misprints for Selected Substitution"));
    buAuto = AddPushButton(
        misprints, misprintButtons, QStringLiteral("buAuto"), Loc("sAuto", "Auto"),
        Loc("sAutoMisprintsHint", "Autogenerate Misprints for Selected Substitution"));
    layout->addWidget(misprints, 0, 1);

    auto* cases = new QGroupBox(Loc("sCaseSensitivity", " Case sensitivity "), this);
    auto* caseLayout = new QVBoxLayout(cases);
    auto check = [cases, caseLayout](const char* name, const QString& caption) {
        auto* box = Named(name, new QCheckBox(caption, cases));
        caseLayout->addWidget(box);
        return box;
    };
    chCaseConsistancy = check("chCaseConsistancy", Loc("sCaseConsistancy", "Support case consistency with substitution"));
    chMaintainCase = check("chMaintainCase", Loc("sMaintainCase", "Keep the misprint case when replacing"));
    chIgnoreCase = check("chIgnoreCase", Loc("sIgnoreCaseSpell", "Ignore case while spell checking"));
    // SaveSettings and Fill convert between item index and Mode by a plain cast, so the captions
    // must stay in the order of the enumeration's values.
    rgMode = new TcxRadioGroup(this, QStringLiteral("rgMode"), Loc("sSpellCheckerMode", "Spell checker mode "));
    rgMode->SetItems({Loc("sHighlighting", "Highlighting"), Loc("sAutocorrection", "Autocorrection"), Loc("sNone", "None")});
    auto* lower = new QHBoxLayout;
    lower->addWidget(cases, 1);
    lower->addWidget(rgMode);
    layout->addLayout(lower, 1, 1);

    // A new current word changes what both misprint lists show, so they are refilled first;
    // UpdateButtons then counts their new rows.
    connect(lbSubstitutions, &QListWidget::currentRowChanged, this, [this] {
        FillMisprints();
        UpdateButtons();
    });
    // Either misprint list can change which misprint counts as focused, so both lead to the same
    // refresh.
    for (QListWidget* list : {lbMisprints, lbIgnored})
        connect(list, &QListWidget::currentRowChanged, this, [this] { UpdateButtons(); });
    connect(buAddSubst, &QPushButton::clicked, this, &TAutoReplaceFrame::AddSubstitutionClick);
    connect(buEditSubst, &QPushButton::clicked, this, &TAutoReplaceFrame::EditSubstitutionClick);
    connect(buDeleteSubst, &QPushButton::clicked, this, &TAutoReplaceFrame::DeleteSubstitutionClick);
    connect(buAddMisprint, &QPushButton::clicked, this, &TAutoReplaceFrame::AddMisprintClick);
    connect(buEditMisprint, &QPushButton::clicked, this, &TAutoReplaceFrame::EditMisprintClick);
    connect(buDeleteMisprint, &QPushButton::clicked, this, &TAutoReplaceFrame::DeleteMisprintClick);
    connect(buClear, &QPushButton::clicked, this, &TAutoReplaceFrame::ClearMisprintsClick);
    connect(buAuto, &QPushButton::clicked, this, &TAutoReplaceFrame::AutoClick);
    connect(buIgnore, &QPushButton::clicked, this, [this] { MoveMisprint(true); });
    connect(buUse, &QPushButton::clicked, this, [this] { MoveMisprint(false); });
    // The default prompt. Handlers reach it through Ask, which also copes with an Input that has
    // been set to nothing.
    Input = [](const QString& caption, QString& value) {
        return InputQueryText(caption, Loc("sSubstString", "Name"), value);
    };
    // No word is listed yet, so this disables everything that needs one. The button for adding a
    // word is not touched and stays usable on an empty page.
    UpdateButtons();
}

TAutoReplaceFrame::~TAutoReplaceFrame() = default;

// Copies instead of editing External directly, so changes made here can be dropped by simply not
// calling SaveSettings. Without an External the page shows what FWorking already holds.
void TAutoReplaceFrame::LoadSettings()
{
    if (External)
        FWorking->Assign(External);
    Fill();
}

// The words and misprints are already up to date in FWorking, as the handlers write them at once;
// only the mode and the three check boxes have to be read here before the copy.
void TAutoReplaceFrame::SaveSettings()
{
    // With no mode chosen the index is -1, and the range test then keeps the earlier Mode instead
    // of casting a value outside the enumeration.
    const int mode = rgMode->ItemIndex();
    if (mode >= 0 && mode <= int(TEditorAutoCorrection::scmdNone))
        FWorking->Mode = TEditorAutoCorrection::TSubstCorrectionMode(mode);
    FWorking->CaseConsistancy = chCaseConsistancy->isChecked();
    FWorking->IgnoreCase = chIgnoreCase->isChecked();
    FWorking->MaintainCase = chMaintainCase->isChecked();
    if (External)
        External->Assign(FWorking.get());
}

// First resets FWorking and the stored lists, then reads the lists back from storage into a
// temporary object and takes over just its substitutions. The mode and case rules therefore stay
// as ResetStoredDefaults left them. If reading throws, the page is still filled from FWorking.
void TAutoReplaceFrame::ResetToDefaults()
{
    FWorking->ResetStoredDefaults();
    // The words come back with the misprints just stored.
    TEditorAutoCorrection stored;
    TRegistryStorage storage(&stored);
    storage.RegistryKey = TSubstitutions::RegistryKey();
    try {
        storage.Load();
        FWorking->Substitutions.Assign(&stored.Substitutions);
    } catch (const std::exception&) {
        // The words stay without their misprints.
    }
    Fill();
}

// Rebuilds the page from FWorking. It overwrites the check boxes and the mode as well, so choices
// there that have not been saved are lost when a word is added or deleted.
void TAutoReplaceFrame::Fill()
{
    rgMode->SetItemIndex(int(FWorking->Mode));
    chCaseConsistancy->setChecked(FWorking->CaseConsistancy);
    chMaintainCase->setChecked(FWorking->MaintainCase);
    chIgnoreCase->setChecked(FWorking->IgnoreCase);
    // Read before clear, which drops the current row. The clamp below turns -1 into 0 and pulls a
    // row past the end back: row 4 in a list that now has 3 words becomes row 2.
    const int row = lbSubstitutions->currentRow();
    lbSubstitutions->clear();
    for (int i = 0; i < FWorking->GetCount(); ++i) {
        auto* item = new QListWidgetItem(AnsiToWide(FWorking->GetSubstitution(i)->Name), lbSubstitutions);
        item->setData(PositionRole, i + 1);
    }
    if (lbSubstitutions->count() > 0)
        lbSubstitutions->setCurrentRow(std::clamp(row, 0, lbSubstitutions->count() - 1));
    // Called directly because an empty list selects no row and so sends no signal; the misprints
    // of the last word would otherwise stay on screen.
    FillMisprints();
    UpdateButtons();
}

// Turns the current row into its object through the stored position: a row carrying 3 leads to
// index 2. The pointer belongs to FWorking and must not be used after the word is deleted or the
// list replaced. Null when no row is current.
TSubstitution* TAutoReplaceFrame::Focused() const
{
    QListWidgetItem* item = lbSubstitutions->currentItem();
    return item ? FWorking->GetSubstitution(item->data(PositionRole).toInt() - 1) : nullptr;
}

void TAutoReplaceFrame::SelectSubstitution(int index)
{
    lbSubstitutions->setCurrentRow(index);
}

// Deals the misprints of the focused word out to the two lists. Neither list has a current row
// afterwards, so a caller that wants a selection must set it, and should then call UpdateButtons.
void TAutoReplaceFrame::FillMisprints()
{
    lbMisprints->clear();
    lbIgnored->clear();
    TSubstitution* subst = Focused();
    if (!subst)
        return;
    for (int i = 0; i < subst->Misprints.Count(); ++i) {
        const TMisprint* misprint = subst->Misprints.GetItem(i);
        auto* item = new QListWidgetItem(AnsiToWide(misprint->Name), misprint->Ignore ? lbIgnored : lbMisprints);
        // The position counts within the whole Misprints collection, not within the visible list.
        // If the second of three misprints is ignored, the left list holds positions 1 and 3 and
        // the right one holds 2.
        item->setData(PositionRole, i + 1);
    }
}

QListWidget* TAutoReplaceFrame::MisprintList() const
{
    return lbIgnored->hasFocus() && lbIgnored->currentItem() ? lbIgnored : lbMisprints;
}

// Null when no word or no misprint is current. The stored position works the same for both lists,
// since it refers to the word's one collection.
TMisprint* TAutoReplaceFrame::FocusedMisprint() const
{
    TSubstitution* subst = Focused();
    QListWidgetItem* item = MisprintList()->currentItem();
    if (!subst || !item)
        return nullptr;
    return subst->Misprints.GetItem(item->data(PositionRole).toInt() - 1);
}

// Derives all states from the current selection and keeps none of its own, so it can be called at
// any time after a change. The move buttons need just a word; MoveMisprint itself returns when no
// row is current.
void TAutoReplaceFrame::UpdateButtons()
{
    const bool subst = Focused() != nullptr;
    for (QWidget* control : {static_cast<QWidget*>(lbMisprints), static_cast<QWidget*>(lbIgnored),
                             static_cast<QWidget*>(buEditSubst), static_cast<QWidget*>(buDeleteSubst),
                             static_cast<QWidget*>(buAddMisprint), static_cast<QWidget*>(buAuto),
                             static_cast<QWidget*>(buIgnore), static_cast<QWidget*>(buUse)})
        control->setEnabled(subst);
    // Both lists count, because clearing removes ignored misprints as well.
    buClear->setEnabled(subst && lbMisprints->count() + lbIgnored->count() > 0);
    const bool misprint = subst && MisprintList()->currentItem();
    buEditMisprint->setEnabled(misprint);
    buDeleteMisprint->setEnabled(misprint);
}

// Compares the shown text exactly, so "Teh" and "teh" count as different entries. On a match it
// moves the selection to the existing row, tells the user and gives that list the focus.
bool TAutoReplaceFrame::RefuseDuplicate(QListWidget* list, const QString& text)
{
    for (int i = 0; i < list->count(); ++i)
        if (list->item(i)->text() == text) {
            list->setCurrentRow(i);
            InformationMessage(Loc("sItemExists", "Such item already exists!"));
            list->setFocus();
            return true;
        }
    return false;
}

// False on cancel, on blank input and when no Input is set. The trim serves the test only: the
// caller gets the text with its spaces as entered.
bool TAutoReplaceFrame::Ask(const QString& caption, QString& value)
{
    return Input && Input(caption, value) && !value.trimmed().isEmpty();
}

// The entry is appended to the collection, so after the refill it is the last row, which is then
// selected and shows its still empty misprint lists.
void TAutoReplaceFrame::AddSubstitutionClick()
{
    QString name;
    if (!Ask(Loc("sAddSubstitution", "Add Substitution"), name) || RefuseDuplicate(lbSubstitutions, name))
        return;
    FWorking->Substitutions.Add()->Name = WideToAnsi(name);
    Fill();
    lbSubstitutions->setCurrentRow(lbSubstitutions->count() - 1);
}

// The name must be a reference to the one behind the list's current row, because the new text is
// written to both without a refill. The row keeps its position data, as neither order nor count
// changes.
void TAutoReplaceFrame::RenameFocused(QListWidget* list, QByteArray& name, const QString& caption)
{
    const QString current = AnsiToWide(name);
    QString text = current;
    // The test for an unchanged text has to come before the duplicate search, which would
    // otherwise find the row being renamed and refuse it.
    if (!Ask(caption, text) || text == current || RefuseDuplicate(list, text))
        return;
    name = WideToAnsi(text);
    list->currentItem()->setText(text);
}

void TAutoReplaceFrame::EditSubstitutionClick()
{
    TSubstitution* subst = Focused();
    if (!subst)
        return;
    RenameFocused(lbSubstitutions, subst->Name, Loc("sEditSubstitution", "Edit Substitution"));
}

// The object is deleted directly, and Fill then relies on it having left its collection. Refilling
// also renumbers the rows behind it, whose stored positions would otherwise be one too high.
void TAutoReplaceFrame::DeleteSubstitutionClick()
{
    TSubstitution* subst = Focused();
    if (!subst)
        return;
    // Remembered so that the word which moves up becomes current. After deleting row 2 of 3 words,
    // two are left and min(2, 1) selects row 1.
    const int row = lbSubstitutions->currentRow();
    if (!ConfirmMessage(Loc("sDelSubstitution", "Remove substitution '%s'?").replace(QStringLiteral("%s"),
                                                                                    AnsiToWide(subst->Name))))
        return;
    delete subst;
    Fill();
    if (lbSubstitutions->count() > 0)
        lbSubstitutions->setCurrentRow(std::min(row, lbSubstitutions->count() - 1));
}

// Both lists are searched, since an ignored misprint still belongs to the word. The tests run from
// left to right, so the user is asked just when a word is focused, and at most one duplicate
// message appears.
void TAutoReplaceFrame::AddMisprintClick()
{
    TSubstitution* subst = Focused();
    QString name;
    if (!subst || !Ask(Loc("sAddMisprint", "Add Misprint"), name) || RefuseDuplicate(lbMisprints, name) ||
        RefuseDuplicate(lbIgnored, name))
        return;
    subst->Misprints.Add()->Name = WideToAnsi(name);
    FillMisprints();
    UpdateButtons();
}

void TAutoReplaceFrame::EditMisprintClick()
{
    TMisprint* misprint = FocusedMisprint();
    if (!misprint)
        return;
    // Only the misprint's own list is searched.
    RenameFocused(MisprintList(), misprint->Name, Loc("sEditMisprint", "Edit Misprint"));
}

void TAutoReplaceFrame::DeleteMisprintClick()
{
    TMisprint* misprint = FocusedMisprint();
    if (!misprint)
        return;
    // The list and its row are noted before the message box opens, because the choice of list
    // depends on the keyboard focus. The refill also clears both current rows, so they could not
    // be read afterwards.
    QListWidget* list = MisprintList();
    const bool ignored = list == lbIgnored;
    const int row = list->currentRow();
    if (!ConfirmMessage(Loc("sDelMisprint", "Remove misprint '%s'?").replace(QStringLiteral("%s"),
                                                                            AnsiToWide(misprint->Name))))
        return;
    delete misprint;
    FillMisprints();
    QListWidget* same = ignored ? lbIgnored : lbMisprints;
    if (same->count() > 0)
        same->setCurrentRow(std::min(row, same->count() - 1));
    UpdateButtons();
}

void TAutoReplaceFrame::ClearMisprintsClick()
{
    TSubstitution* subst = Focused();
    if (!subst || !ConfirmMessage(Loc("sClearMisprint", "Remove all misprints?")))
        return;
    // Empties the one collection behind both lists, so ignored misprints go as well; the word
    // itself stays.
    subst->Misprints.Clear();
    FillMisprints();
    UpdateButtons();
}

// Adds the swapped spellings of the focused word that are not yet known. Running it again adds
// nothing new, as the earlier results are then found by name.
void TAutoReplaceFrame::AutoClick()
{
    TSubstitution* subst = Focused();
    if (!subst)
        return;
    for (const QString& candidate : TranspositionMisprints(AnsiToWide(subst->Name))) {
        const QByteArray bytes = WideToAnsi(candidate);
        // The first test also finds ignored misprints, so one the user has set aside is not
        // brought back. The second keeps correct words out: with both "from" and "form" in the
        // list, "form" is not made a misprint of "from".
        if (subst->Misprints.IndexOfName(bytes) >= 0 || FWorking->Substitutions.IndexOfName(bytes) >= 0)
            continue;
        subst->Misprints.Add()->Name = bytes;
    }
    FillMisprints();
    UpdateButtons();
}

// The misprint stays where it is in the collection and just changes its flag; the refill then
// shows it in the other list. No row is current afterwards, so a second click does nothing until a
// misprint is selected.
void TAutoReplaceFrame::MoveMisprint(bool ignore)
{
    TSubstitution* subst = Focused();
    QListWidget* from = ignore ? lbMisprints : lbIgnored;
    QListWidgetItem* item = from->currentItem();
    if (!subst || !item)
        return;
    subst->Misprints.GetItem(item->data(PositionRole).toInt() - 1)->Ignore = ignore;
    FillMisprints();
    UpdateButtons();
}

} // namespace harlock
