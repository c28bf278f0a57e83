#pragma once

// The style frame of the editor options: edits one highlighting or completion-list style
// (format type, alignment, case, font style, borders, colours).

#include "shell/dialogs/LocFm.h"

#include <QPointer>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;

namespace harlock {

class TColorBox;
class TEditorColorAttribute;
class TFont;

class TStyleEditFrame : public TLocalizedFrame {
    Q_OBJECT
public:
    explicit TStyleEditFrame(QWidget* parent = nullptr);

    // The frame shows and edits that style (none: everything is disabled).
    void SetStyle(TEditorColorAttribute* style);
    TEditorColorAttribute* Style() const { return FStyle; }
    // The Default element; the colour boxes' "Default" take its colours.
    TEditorColorAttribute* DefaultStyle = nullptr;
    // The font dialog shared with the dialog: true with a chosen font.
    std::function<bool(TFont& font)> FontChooser;
    // After every change the frame makes to the style.
    std::function<void(TStyleEditFrame* sender)> OnChange;

    QLabel* laStyle = nullptr;
    QComboBox* cbStyle = nullptr;
    QComboBox* cbVertAlignment = nullptr;
    QComboBox* cbCapitalization = nullptr;
    QPushButton* buCustomFont = nullptr;
    QCheckBox* chBold = nullptr;
    QCheckBox* chItalic = nullptr;
    QCheckBox* chUnderline = nullptr;
    QCheckBox* chStrikeOut = nullptr;
    QCheckBox* chHidden = nullptr;
    QCheckBox* chReadOnly = nullptr;
    // Left, top, right, bottom.
    QComboBox* cbBorderType[4] = {};
    TColorBox* cbBorderColor[4] = {};
    QCheckBox* chMultiLineBorder = nullptr;
    QCheckBox* chDefForeground = nullptr;
    TColorBox* cbForeground = nullptr;
    QCheckBox* chDefBackground = nullptr;
    TColorBox* cbBackground = nullptr;

private:
    void ShowStyle();
    void UpdateEnabling();
    void Changed();
    void FontStyleClicked();
    void RebuildFormatFlags();
    void CustomFontClicked();
    bool Editing() const { return FStyle && !FLoading; }

    TEditorColorAttribute* FStyle = nullptr;
    bool FLoading = false;
};

} // namespace harlock
