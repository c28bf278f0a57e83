#pragma once

// The "Find Option" child window: the option search over every option dialog, with the
// "Show Option" command on its toolbar and navigation bar.

#include "shell/BaseChildWithNavBarF.h"

namespace harlock {

class TAction;
class TBarManager;
class TFindOptionFrame;

class TfmFindOption : public TfmBaseChildWithNavBar {
    Q_OBJECT
public:
    static constexpr int ObjectKind = 147;

    explicit TfmFindOption(QWidget* parent = nullptr);
    ~TfmFindOption() override;
    static TfmFindOption* Instance();

    int32_t GetObjectKind() const override { return ObjectKind; }
    TBarManager* GetToolbars() const override { return FBars; }
    void InitHelpContext() override { HelpContext = 11400; }

    TFindOptionFrame* frmFindOption = nullptr;
    TAction* aFind = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    TBarManager* FBars = nullptr;
};

// Brings the open window to the front, else opens one.
TfmFindOption* ShowFindOptionWindow();

// The "FindOptionWindow" creator, the option search page of the category dialogs and the
// "CreateOptionsDialog" creator the index and the environment options use.
void InstallFindOption();
void RemoveFindOption();

} // namespace harlock
