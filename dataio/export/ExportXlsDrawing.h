#pragma once

// Painting of the workbook formats on the export wizard's XLS pages: palette swatches,
// border-style and pattern samples, the sample cell, and the list drawing of the wizard's
// style and font lists.

#include "exportkit/Halvane4XLSFormat.h"

#include <QColor>
#include <QRect>
#include <QString>

#include <array>
#include <cstdint>

class QPainter;
class QWidget;

namespace harlock {

class TcxTreeList;
struct TcxTreeListCustomDrawInfo;

// The screen colour of a palette index (0..55).
QColor XlsColorOf(int index);
// The 4 x 4 tile of a fill pattern: bit 3 of a row is its left pixel, a set bit takes
// the foreground colour.
std::array<uint8_t, 4> XlsPatternTile(TxlsPattern pattern);
// The tile at (x, y), pixels set in the pen colour.
void DrawXlsPatternTile(QPainter& painter, int x, int y, TxlsPattern pattern, const QColor& pen);
// The sample of a border style across the box: "None" centred for bstNone.
void DrawBorderStyleSample(QPainter& painter, const QRect& box, TxlsBorderStyle style,
                           const QColor& color);
// A pattern item: "None" in black on white for ptNone, else the background with the
// pattern's tiles in the foreground colour.
void DrawXlsPatternSample(QPainter& painter, const QRect& box, TxlsPattern pattern,
                          TxlsColor background, TxlsColor foreground);
// "Aa Zz" (or text) in the format: fill, borders, font and alignment.
void DrawXlsFormatSample(QPainter& painter, const QRect& box, const TxlsFormat& format,
                         const QString& text = QStringLiteral("Aa Zz"));
// A swatch of a palette colour with a dark frame.
void FillBoxXlsColor(QPainter& painter, const QRect& box, TxlsColor color);
// A swatch of a free colour with a dark frame.
void FillBoxColor(QPainter& painter, const QRect& box, const QColor& color);
// Moves a swatch with the face of its pressed button and back.
void PressBox(QWidget* box);
void ReleaseBox(QWidget* box);
// Sets or clears a flag of a font style set.
void SetStyleFlag(TxlsFontStyles& styles, TxlsFontStyle flag, bool on);

// The light selection colour of the control library: button face, highlight and window
// mixed -2 %, 30 % and 72 %, or the highlight itself over a black or white button face.
QColor LightSelectionColor(const QColor& buttonFace, const QColor& highlight, const QColor& window);
// The cell drawing of the wizard's lists: the window colour, the light selection colour
// while the list has the focus, the inactive-border colour without it; window text.
void TreeListCustomDrawCell(TcxTreeList* list, QPainter* painter, TcxTreeListCustomDrawInfo& info);

} // namespace harlock
