#pragma once

// The "Visual Options" dialog around the appearance frame, the appearance hook of the
// forms and its creator.

#include "shell/dialogs/DialogF.h"

class QAction;
class QMenu;
class QPushButton;
class QToolButton;

namespace harlock {

class TAppearFrame;
class TOkCancelFrame;
struct TFoundOption;

class TfmVisualOpts : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmVisualOpts(QWidget* parent = nullptr);

    void InitHelpContext() override { HelpContext = 11130; }
    // The frame saves, then the settings go to the registry; every open form takes the
    // appearance.
    void Apply();
    // Selects the page and makes the frame's control of that name the pending control.
    void GoToControl(int pageIndex, const QString& controlName);

    TAppearFrame* frmAppear = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;
    QPushButton* buApply = nullptr;
    QToolButton* buDefaults = nullptr;
    QMenu* pmDefaults = nullptr;
    QAction* bbCurrent = nullptr;
    QAction* bbAll = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// Modal; true when closed with OK.
bool ShowVisualOptions();
// The dialog at a found option.
bool ShowVisualOptionsAt(const TFoundOption& option);
// The current appearance scheme onto a form and everything in it.
void ApplyAppearanceScheme(QObject* component);
// Every open form takes the current appearance.
void ApplyAppearanceToOpenForms();

// "VisualOptionsDialog" and the forms' appearance hook.
void InstallVisualOptions();
void RemoveVisualOptions();

} // namespace harlock
