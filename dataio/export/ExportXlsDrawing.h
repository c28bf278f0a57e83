#pragma once

// The export wizard's own drawing beside the export pack's style previews: pressed
// swatches and the list drawing of the wizard's style and font lists.

#include "exportkit/Halvane4Common.h"
#include "exportkit/Halvane4XLSFormat.h"

#include <QColor>

class QPainter;
class QWidget;

namespace harlock {

class TcxTreeList;
struct TcxTreeListCustomDrawInfo;

// Moves a swatch with the face of its pressed button and back.
void PressBox(QWidget* box);
void ReleaseBox(QWidget* box);

// The light selection colour of the control library: button face, highlight and window
// mixed -2 %, 30 % and 72 %, or the highlight itself over a black or white button face.
QColor LightSelectionColor(const QColor& buttonFace, const QColor& highlight, const QColor& window);
// The cell drawing of the wizard's lists: the window colour, the light selection colour
// while the list has the focus, the inactive-border colour without it; window text.
void TreeListCustomDrawCell(TcxTreeList* list, QPainter* painter, TcxTreeListCustomDrawInfo& info);

} // namespace harlock
