#pragma once

// The shortcut edit dialog: the user presses the keys, the field shows their text.

#include "foundation/util/ShortCuts.h"
#include "shell/dialogs/DialogF.h"

class QLineEdit;

namespace harlock {

class TOkCancelFrame;

// The shortcut of a key pressed in a shortcut field; scNone for modifiers or lock keys
// alone and for any key held with Meta.
TShortCut CapturedShortCut(int qtKey, Qt::KeyboardModifiers modifiers);

class TfmShortCutEdit : public TfmDialog {
    Q_OBJECT
public:
    explicit TfmShortCutEdit(QWidget* parent = nullptr);

    void InitHelpContext() override;
    TShortCut ShortCut() const;
    void SetShortCut(TShortCut shortCut);
    // A key press in the field: modifiers and lock keys alone change nothing, a key held
    // with Meta is refused; any other key replaces the text. True when the text changed.
    bool KeyPressed(int qtKey, Qt::KeyboardModifiers modifiers);

    QLineEdit* edShortCut = nullptr;
    TOkCancelFrame* frmOkCancel = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

// Runs the dialog on the shortcut; on OK the shortcut takes the entered one. True for OK.
bool EditShortCut(TShortCut& shortCut);

} // namespace harlock
