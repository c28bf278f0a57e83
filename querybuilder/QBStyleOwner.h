#pragma once

// How a query control's palette and style repaint what shows them. The control keeps
// no copy of the colours or the look: painters read the palette and the style directly.

#include "settings/QBStyles.h"

#include <QList>

class QWidget;

namespace harlock {

// What a query control (or the multi-query builder) offers its palette and style.
class TQBStyleOwner {
public:
    virtual ~TQBStyleOwner() = default;
    // False while the control is loaded or destroyed: changes then repaint nothing.
    virtual bool CanRepaintStyle() const = 0;
    // The diagram surface; none when the control has no work area.
    virtual QWidget* StyleWorkArea() const = 0;
    // The WHERE and HAVING panels that exist.
    virtual QList<QWidget*> StyleConditionPanels() const { return {}; }
    // The multi-query builder rebuilds its page layout (OldStyleLook changed).
    virtual void StyleLayoutChanged() {}
};

// The owner must outlive the palette or style it is connected to (it owns them).
// Installs the repaint rules: condition colours repaint the condition panels, every
// other colour the work area. Repaints are update() calls, so an Assign that changes
// many colours paints once. The palette's OnChange stays the caller's.
void ConnectQBPalette(TQBPalette* palette, TQBStyleOwner* owner);
// Frame, object and table style repaint the work area, the button style the condition
// panels; OldStyleLook asks for a new page layout.
void ConnectQBStyle(TQBStyle* style, TQBStyleOwner* owner);

} // namespace harlock
