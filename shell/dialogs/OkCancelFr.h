#pragma once

// The OK / Cancel / Help button row of the dialogs.

#include "shell/dialogs/LocFm.h"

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

} // namespace harlock
