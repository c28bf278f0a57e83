/*
 * Ties the change callbacks of a palette and a style to the repainting of the control that shows
 * them. The callbacks ask the owner at the moment of a change whether it may repaint and which
 * widgets exist, so panels created later are found too. They hold the owner as a plain pointer:
 * connect again with a null owner before the owner goes if the palette or style lives on.
 */
#include "querybuilder/QBStyleOwner.h"

#include <QWidget>

namespace harlock {

namespace {

void RepaintWorkArea(TQBStyleOwner* owner)
{
    if (QWidget* area = owner->StyleWorkArea())
        area->update();
}

void RepaintConditionPanels(TQBStyleOwner* owner)
{
    for (QWidget* panel : owner->StyleConditionPanels())
        if (panel)
            panel->update();
}

} // namespace

void ConnectQBPalette(TQBPalette* palette, TQBStyleOwner* owner)
{
    if (!palette)
        return;
    if (!owner) {
        palette->OnColorChanged = nullptr;
        return;
    }
    palette->OnColorChanged = [owner](TQBPalette::TQBPaletteColor which) {
        if (!owner->CanRepaintStyle())
            return;
        switch (which) {
        case TQBPalette::qpcActiveCondition:
        case TQBPalette::qpcConditionText:
        case TQBPalette::qpcConditionItemText:
            RepaintConditionPanels(owner);
            break;
        // Colours not listed above, new ones included, fall to the work area.
        default:
            RepaintWorkArea(owner);
            break;
        }
    };
}

void ConnectQBStyle(TQBStyle* style, TQBStyleOwner* owner)
{
    if (!style)
        return;
    if (!owner) {
        style->OnStyleChanged = nullptr;
        return;
    }
    style->OnStyleChanged = [owner](TQBStyle::TQBStyleProperty which) {
        if (!owner->CanRepaintStyle())
            return;
        switch (which) {
        case TQBStyle::qspButtonStyle:
            RepaintConditionPanels(owner);
            break;
        case TQBStyle::qspObjectStyle:
        case TQBStyle::qspTableStyle:
            RepaintWorkArea(owner);
            break;
        // This property changes how the pages are laid out, which a repaint cannot show.
        case TQBStyle::qspOldStyleLook:
            owner->StyleLayoutChanged();
            break;
        }
    };
}

} // namespace harlock
