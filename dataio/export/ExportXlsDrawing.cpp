/*
 * Draws list cells in the wizard's selection colours and shifts swatches along with their buttons.
 * The cell drawing takes its focused selection colour from LightSelectionColor and everything else
 * from the list's palette.
 */
#include "dataio/export/ExportXlsDrawing.h"

#include "widgets/treelist/TreeList.h"

#include <QApplication>
#include <QPainter>
#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace harlock {

// The shift is relative to the current position, so each press needs exactly one ReleaseBox or the
// swatch drifts.
void PressBox(QWidget* box)
{
    if (box)
        box->move(box->pos() + QPoint(1, 1));
}

void ReleaseBox(QWidget* box)
{
    if (box)
        box->move(box->pos() - QPoint(1, 1));
}

QColor LightSelectionColor(const QColor& buttonFace, const QColor& highlight, const QColor& window)
{
    // The mask drops the alpha byte, which would otherwise keep black from comparing equal to 0.
    const QRgb face = buttonFace.rgb() & 0xFFFFFF;
    if (face == 0 || face == 0xFFFFFF)
        return highlight;
    // With face 240, highlight 120 and window 255 this gives (-480 + 3600 + 18360) / 100 = 214.
    // Face 0 with both others 255 would give 260, hence the clamp.
    auto mix = [](int a, int b, int c) {
        return std::clamp((-2 * a + 30 * b + 72 * c) / 100, 0, 255);
    };
    return QColor(mix(buttonFace.red(), highlight.red(), window.red()),
                  mix(buttonFace.green(), highlight.green(), window.green()),
                  mix(buttonFace.blue(), highlight.blue(), window.blue()));
}

void TreeListCustomDrawCell(TcxTreeList* list, QPainter* painter, TcxTreeListCustomDrawInfo& info)
{
    const QPalette& p = list->palette();
    QColor background = p.color(QPalette::Base);
    if (info.Selected)
        background = list->hasFocus()
                         ? LightSelectionColor(p.color(QPalette::Button), p.color(QPalette::Highlight),
                                               p.color(QPalette::Base))
                         : p.color(QPalette::Inactive, QPalette::Mid);
    painter->fillRect(info.Bounds, background);
    painter->setFont(info.Font);
    painter->setPen(p.color(QPalette::Text));
    painter->drawText(info.Bounds.adjusted(4, 0, -2, 0), Qt::AlignLeft | Qt::AlignVCenter, info.Text);
    info.Done = true;
}

} // namespace harlock
