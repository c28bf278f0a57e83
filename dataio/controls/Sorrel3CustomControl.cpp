/*
 * Runs one paint cycle for a control: paintEvent calls PaintTo on the widget itself, which binds
 * the canvas to a painter and calls PaintClient.
 */
#include "dataio/controls/Sorrel3CustomControl.h"

#include <QPainter>
#include <QtDebug>

#include <exception>

namespace harlock {

TTolvCustomControl::TTolvCustomControl(QWidget* parent) : QWidget(parent) {}

void TTolvCustomControl::PaintTo(QPaintDevice* device)
{
    QPainter painter(device);
    painter.setFont(font());
    FCanvas.Lock();
    FCanvas.SetHandle(&painter, layoutDirection() == Qt::RightToLeft);
    // Declared after painter, so it is destroyed first: the canvas lets go of the painter while
    // that still exists.
    struct Release {
        TTolvWideStringCanvas& Canvas;
        ~Release()
        {
            Canvas.SetHandle(nullptr);
            Canvas.Unlock();
        }
    } release{FCanvas};
    PaintClient();
}

void TTolvCustomControl::paintEvent(QPaintEvent*)
{
    // An exception must not cross the event loop.
    try {
        PaintTo(this);
    } catch (const std::exception& e) {
        qWarning("%s: %s", metaObject()->className(), e.what());
    }
}

} // namespace harlock
