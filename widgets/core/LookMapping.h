#pragma once

// The look of the control layer's controls as a scheme chooses it, mapped onto what Qt
// can show. Every choice falls back to the control's design look, which is remembered the
// first time a look is applied; a control whose (Tag div 1000) has bit 2 set keeps it.

class QWidget;

namespace harlock {

struct TControlLook {
    enum TKind { lkStandard, lkFlat, lkUltraFlat, lkOffice11 };
    enum TBorder { lbNone, lbSingle, lbThick, lbFlat, lb3D, lbUltraFlat, lbOffice11 };

    // Trees and lists: the frame (standard sunken, flat a plain box, ultra-flat a plain
    // line); a hidden selection drops its colours while the view has no focus.
    TKind TreeKind = lkUltraFlat;
    bool TreeHideSelection = false;
    // Page controls: "buttons" tabs (lkFlat) draw in document mode.
    TKind TabKind = lkUltraFlat;
    // Loose tool buttons raise only under the mouse unless the kind is standard.
    TKind ButtonKind = lkUltraFlat;
    // Edit boxes lose their frame with no border.
    TBorder EditBorder = lbUltraFlat;
    // Group boxes draw only their title line with no border.
    TBorder GroupBorder = lbUltraFlat;
    // The splitters' hot-zone style (0 task bar … 4 none).
    int SplitterHotZone = 0;
};

// Applies the look to the widget and every widget inside it (a control that keeps its
// design look keeps it for its contents as well).
void ApplyControlLook(QWidget* root, const TControlLook& look);
// The widget keeps its design look whatever the scheme says.
bool KeepsDesignLook(const QWidget* widget);

} // namespace harlock
