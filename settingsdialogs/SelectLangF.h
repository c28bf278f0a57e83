#pragma once

// The program-language choice among the languages the settings know, or none.

#include "shell/dialogs/DialogF.h"

class QListWidget;

namespace harlock {

class TAppLocalization;
class TOkCancelFrame;

class TfmSelectLanguage : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmSelectLanguage(QWidget* parent = nullptr);

    void InitHelpContext() override;
    // The default item, then one per language; the active one selected (the default when
    // the active index lies outside the list).
    void Fill(TAppLocalization* localization);
    // The chosen language index, -1 for no localization.
    int ChosenLanguage() const;

    QListWidget* lbLangs = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;
};

// The chosen language becomes the active one and the running program switches to it.
// False when the choice lies outside the languages.
bool ApplyLanguageChoice(TAppLocalization* localization, int index);
// Runs the dialog on the settings' languages; true when a choice was applied.
bool SelectLanguage();

// The "SelectLanguageDialog" creator: the dialog on the settings, applied on OK.
void InstallSelectLanguageDialog();
void RemoveSelectLanguageDialog();

} // namespace harlock
