#pragma once

// The spell checking page of the editor options: the correct words, their misprints (in
// use on the left, ignored on the right), the checker's mode and its case rules.

#include "foundation/util/CommonClasses.h"
#include "shell/dialogs/LocFm.h"

#include <functional>
#include <memory>

class QCheckBox;
class QListWidget;
class QPushButton;

namespace harlock {

class TcxRadioGroup;

// The misprints the "Auto" button makes of a word: each pair of neighbouring characters
// that differ in upper case swapped, in pair order, each on the unchanged word.
QStringList TranspositionMisprints(const QString& word);

class TAutoReplaceFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TAutoReplaceFrame(QWidget* parent = nullptr);
    ~TAutoReplaceFrame() override;

    // The dialog's group: loaded from, saved into.
    TEditorAutoCorrection* External = nullptr;
    TEditorAutoCorrection* Working() const { return FWorking.get(); }

    void LoadSettings();
    void SaveSettings();
    // The stored lists replaced by the defaults at once; the page shows the words with
    // their misprints.
    void ResetToDefaults();

    void AddSubstitutionClick();
    void EditSubstitutionClick();
    void DeleteSubstitutionClick();
    void AddMisprintClick();
    void EditMisprintClick();
    void DeleteMisprintClick();
    void ClearMisprintsClick();
    void AutoClick();
    // Moves the focused misprint between the lists (ignore = to the right list).
    void MoveMisprint(bool ignore);
    void SelectSubstitution(int index);

    // The input box, replaceable for tests: true with the entered text.
    std::function<bool(const QString& caption, QString& value)> Input;

    QListWidget* lbSubstitutions = nullptr;
    QListWidget* lbMisprints = nullptr;
    QListWidget* lbIgnored = nullptr;
    QPushButton* buAddSubst = nullptr;
    QPushButton* buEditSubst = nullptr;
    QPushButton* buDeleteSubst = nullptr;
    QPushButton* buIgnore = nullptr;
    QPushButton* buUse = nullptr;
    QPushButton* buAddMisprint = nullptr;
    QPushButton* buEditMisprint = nullptr;
    QPushButton* buDeleteMisprint = nullptr;
    QPushButton* buClear = nullptr;
    QPushButton* buAuto = nullptr;
    QCheckBox* chCaseConsistancy = nullptr;
    QCheckBox* chMaintainCase = nullptr;
    QCheckBox* chIgnoreCase = nullptr;
    TcxRadioGroup* rgMode = nullptr;

private:
    void Fill();
    void FillMisprints();
    void UpdateButtons();
    TSubstitution* Focused() const;
    // The misprint list with the focused misprint: the right list when it has the focus.
    QListWidget* MisprintList() const;
    TMisprint* FocusedMisprint() const;
    // Selects the row that shows text and says so; false when none does.
    bool RefuseDuplicate(QListWidget* list, const QString& text);
    bool Ask(const QString& caption, QString& value);
    // Asks a new name for the focused row of list, stored in name; a name unchanged or
    // already in the list changes nothing.
    void RenameFocused(QListWidget* list, QByteArray& name, const QString& caption);

    std::unique_ptr<TEditorAutoCorrection> FWorking;
};

} // namespace harlock
