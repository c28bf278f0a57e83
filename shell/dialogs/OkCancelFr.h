#pragma once

// The OK / Cancel / Help button row of the dialogs.

#include "shell/dialogs/LocFm.h"

class QBoxLayout;
class QPushButton;

namespace harlock {

class TOkCancelFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    static constexpr int ButtonWidth = 75;
    static constexpr int ButtonHeight = 24;
    static constexpr int ButtonGap = 8;

    explicit TOkCancelFrame(QWidget* parent = nullptr);

    QPushButton* buOK = nullptr;
    QPushButton* buCancel = nullptr;
    QPushButton* buHelp = nullptr;

private:
    void ButtonClick(int modalResult);
    void HelpClick();
};

struct TDialogButtons {
    QPushButton* OK = nullptr;
    QPushButton* Cancel = nullptr;
    QPushButton* Help = nullptr;
};
// "OK" (the default), "Cancel" and, with help, "&Help" (buOK, buCancel, buHelp), right-aligned
// in a row added to the dialog's layout; the caller connects them.
TDialogButtons AddDialogButtonRow(QWidget* dialog, QBoxLayout* layout, bool help);

} // namespace harlock
