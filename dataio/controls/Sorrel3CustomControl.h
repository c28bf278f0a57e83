#pragma once

// A control that paints its client area through a wide-string canvas.

#include "dataio/controls/Sorrel3WideStringCanvas.h"

#include <QWidget>

class QPaintDevice;

namespace harlock {

class TTolvCustomControl : public QWidget {
    Q_OBJECT
public:
    explicit TTolvCustomControl(QWidget* parent = nullptr);

    TTolvWideStringCanvas* Canvas() { return &FCanvas; }
    // One paint cycle onto the device: the canvas is bound for PaintClient and released
    // afterwards, also when PaintClient raises (which then goes on to the caller).
    void PaintTo(QPaintDevice* device);

protected:
    virtual void PaintClient() {}
    void paintEvent(QPaintEvent* event) override;

private:
    TTolvWideStringCanvas FCanvas;
};

} // namespace harlock
