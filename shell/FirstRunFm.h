#pragma once

// The first-run dialog: program language, window style and the bar style of child windows.

#include "shell/BaseF.h"

class QButtonGroup;
class QDialogButtonBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QRadioButton;

namespace harlock {

class TfmEnvPrefs : public TBaseForm {
    Q_OBJECT
public:
    explicit TfmEnvPrefs(QWidget* parent = nullptr);
    ~TfmEnvPrefs() override;

    void InitHelpContext() override { HelpContext = 2100; }
    // Writes the choices into the settings (OK).
    void StoreChoices() const;

    QLabel* laWelcome = nullptr;
    QLabel* laCapt = nullptr;
    QLabel* laHint = nullptr;
    QGroupBox* rgEnvStyle = nullptr;
    QRadioButton* rbMDI = nullptr;
    QRadioButton* rbFloating = nullptr;
    QGroupBox* gbBars = nullptr;
    QRadioButton* rbNavBar = nullptr;
    QRadioButton* rbToolBar = nullptr;
    QRadioButton* rbBothBars = nullptr;
    QLabel* imWindow = nullptr;
    QLabel* tpLangs = nullptr;
    QListWidget* lbLangs = nullptr;
    QDialogButtonBox* buttons = nullptr;

protected:
    void rbNavBarClick();
};

// Shows the dialog modally; on OK the choices go into the settings. True on OK.
bool ShowEnvPrefs();

} // namespace harlock
